/*
 * Gathers a stored sale, credit note or debit note into in-memory sets for header, lines,
 * discounts and instalments, and passes them on to be stamped or sent as XML. Llenar is the common
 * filling path: a first stamping takes the document's type from the current sale, a resend from
 * the origin it is given. Its steps depend on their order, since the standard is fixed before the
 * header and the discount set is created along with the lines. Procesar works in its own station
 * transaction and commits it, while Reenviar leaves that commit to its caller. Both roll the
 * common database back and close the sets on every way out.
 */
#include "till/einvoice/DocumentoElectronicoCaptura.h"

#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/einvoice/ConfiguracionFE.h"
#include "till/einvoice/GeneradorXmlFE.h"
#include "till/einvoice/TimbradoFE.h"

#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>

#include <cmath>

using datos::TClientDataSet;
using datos::TDataSet;

namespace {

// A missing field and a null one both give an invalid date, so callers need only test isValid
// before converting to a day number.
QDate FechaCampo(const TDataSet& ds, const QString& campo) {
    const datos::TField* f = ds.FindField(campo);
    return f && !f->IsNull() ? f->AsDate() : QDate();
}

Moneda Abs(Moneda m) { return m < Moneda() ? -m : m; }

// A column of the query as an exact amount, absolute for a credit note.
Moneda Importe(const fb::Query& q, const char* columna, bool absoluto) {
    // With absoluto set the sign is dropped, so a note stored with negative amounts reaches the
    // sets with positive ones. The sign is taken from the exact amount, without passing through a
    // double.
    const Moneda m = q.FieldByName(QLatin1String(columna)).AsMoneda();
    return absoluto ? Abs(m) : m;
}

void Fijar(TDataSet& ds, const char* campo, const QVariant& valor) {
    ds.FieldByName(QLatin1String(campo)).SetValue(valor);
}
// Money has its own setter so that an exact amount is handed over as it is and not wrapped in a
// variant.
void FijarMoneda(TDataSet& ds, const char* campo, Moneda valor) {
    ds.FieldByName(QLatin1String(campo)).SetAsCurrency(valor);
}

const char* const kMensajeErrorTimbrado = "Se ha presentado el siguiente error:\r";

// Nothing of the common database is kept.
void DeshacerComun(fb::Transaction& comun) {
    // Runs from scope guards, whose destructors may not throw, so a failing rollback has to be
    // swallowed here; letting it out would end the program. The check for an open transaction
    // makes it harmless when the work already closed it.
    try {
        if (comun.InTransaction())
            comun.Rollback();
    } catch (const plataforma::Error&) {
    }
}

}  // namespace

// ---- Sets --------------------------------------------------------------------------------

void DefinirCdsFAMA(TClientDataSet& ds, const TDataSet& maestro) {
    using namespace datos;
    // Closing and clearing first lets the same set be defined again for the next document. The
    // caller still has to call CreateDataSet before adding rows.
    ds.Close();
    ds.ClearFields();
    ds.AddField(QStringLiteral("CODIGO_TERCERO"), ftString, 20);
    ds.AddField(QStringLiteral("BENEFICIARIO"), ftString, 256);
    ds.AddField(QStringLiteral("PREFIJO"), ftString, 4);
    ds.AddField(QStringLiteral("DOCUMENTO"), ftString, 40);
    ds.AddField(QStringLiteral("MODULO"), ftSmallint);
    ds.AddField(QStringLiteral("FECHA_POS"), ftDateTime);
    ds.AddField(QStringLiteral("MODALIDAD_PAGO"), ftFixedChar, 1);
    ds.AddField(QStringLiteral("CONDICION_PAGO"), ftFixedChar, 3);
    // These names are also the column names of MOVIMIENTOM, and LlenarEncabezado copies the
    // amounts by name with the same list. A total added in one place has to be added in the other
    // and in its query.
    for (const char* c : {"TOTAL_RETEFUENTE", "TOTAL_RETEICA", "TOTAL_RETEIVA", "TOTAL_BRUTO", "TOTAL_DESCUENTO",
                          "DTO_TOTAL", "DTO_TOTAL_ADICIONAL", "TOTAL_IVA", "TOTAL_CONSUMO"})
        ds.AddField(QLatin1String(c), ftCurrency);
    ds.AddField(QStringLiteral("TIPO_FACT_ELECT"), ftFixedChar, 2);
    ds.AddField(QStringLiteral("TASA_CAMBIO"), ftInteger);
    ds.AddField(QStringLiteral("CAJA"), ftSmallint);
    ds.AddField(QStringLiteral("FECHA_DOCUMENTO"), ftDateTime);
    ds.AddField(QStringLiteral("NUMERO_FACTURA"), ftString, 40);
    ds.AddField(QStringLiteral("TIPO_FACTURA"), ftSmallint);
    // Calculated fields are filled by the handler below and not by LlenarEncabezado. Reenviar
    // reads this one back as the document's day number.
    ds.AddField(QStringLiteral("FECHA"), ftInteger, 0, fkCalculated);
    ds.AddField(QStringLiteral("FECHA_ORIGEN"), ftInteger, 0, fkCalculated);
    ds.AddField(QStringLiteral("DOC_ORIGEN"), ftString, 40, fkCalculated);
    ds.AddField(QStringLiteral("CUFE_ORIGEN"), ftString, 120, fkCalculated);
    ds.AddField(QStringLiteral("ANTICIPO"), ftInteger);
    ds.AddField(QStringLiteral("CARGOS"), ftInteger);
    ds.AddField(QStringLiteral("ITEMS"), ftSmallint);
    ds.AddField(QStringLiteral("OPERATION_TYPE"), ftString, 10);
    ds.AddField(QStringLiteral("VR_GRABADO"), ftCurrency);
    ds.AddField(QStringLiteral("FECHA_VENCIMIENTO"), ftInteger, 0, fkCalculated);
    ds.AddField(QStringLiteral("DOCREFER"), ftString, 40);
    ds.AddField(QStringLiteral("REFERENCE_DATE"), ftDateTime);
    ds.AddField(QStringLiteral("FECHADOCREFER"), ftInteger, 0, fkCalculated);
    ds.AddField(QStringLiteral("CONSREFER"), ftInteger, 0, fkCalculated);
    ds.AddField(QStringLiteral("IDREFER"), ftString, 30, fkCalculated);
    ds.AddField(QStringLiteral("CLASE"), ftSmallint);
    ds.AddField(QStringLiteral("DIAS_VENCIMIENTO"), ftSmallint, 0, fkCalculated);
    ds.AddField(QStringLiteral("FORMA_PAGO"), ftInteger);
    // The handler keeps this pointer, so the master set has to live as long as the set defined
    // here and must stay on the document being processed while the calculated fields are read.
    const TDataSet* m = &maestro;
    ds.OnCalcFields = [m](TDataSet& f) {
        // FECHA comes from this set's own date, while the origin and due dates come from the
        // master. A date that is missing leaves its day number unset instead of writing a 0.
        const QDate pos = FechaCampo(f, QStringLiteral("FECHA_POS"));
        if (pos.isValid())
            Fijar(f, "FECHA", FechaAPeriodo(pos));
        if (const QDate origen = FechaCampo(*m, QStringLiteral("FECHA_ORIGEN")); origen.isValid())
            Fijar(f, "FECHA_ORIGEN", FechaAPeriodo(origen));
        Fijar(f, "DOC_ORIGEN", datos::TextoSiExiste(*m, QStringLiteral("DOC_ORIGEN")));
        Fijar(f, "CUFE_ORIGEN", datos::TextoSiExiste(*m, QStringLiteral("CUFE_ORIGEN")));
        const QDate vence = FechaCampo(*m, QStringLiteral("FECHA_VENCIMIENTO"));
        if (vence.isValid()) {
            Fijar(f, "FECHA_VENCIMIENTO", FechaAPeriodo(vence));
            const datos::TField* fecha = m->FindField(QStringLiteral("FECHA"));
            if (fecha && !fecha->IsNull())
                Fijar(f, "DIAS_VENCIMIENTO",
                      qint16(std::lround(double(fecha->AsDateTime().secsTo(QDateTime(vence, QTime(0, 0)))) / 86400.0)));
        }
        // The reference fields go together: without a reference document none of them is set, and
        // with one the date is still optional.
        if (!datos::TextoSiExiste(f, QStringLiteral("DOCREFER")).isEmpty()) {
            Fijar(f, "CONSREFER", 1);
            Fijar(f, "IDREFER", QStringLiteral("AdditionalDocumentReference"));
            if (const QDate r = FechaCampo(f, QStringLiteral("REFERENCE_DATE")); r.isValid())
                Fijar(f, "FECHADOCREFER", FechaAPeriodo(r));
        }
    };
}

void DefinirCdsFATR(TClientDataSet& ds, const TDataSet& maestro) {
    using namespace datos;
    ds.Close();
    ds.ClearFields();
    // Supplies the line fields that are not listed here, such as the concept code, the quantity
    // and the taxes that LlenarLinea sets by name.
    AgregarCamposLineasFE(ds);
    for (const char* c : {"VALOR_UNITARIO", "PRECIO_REFERENCIA", "IMPORTE"})
        ds.AddField(QLatin1String(c), ftCurrency);
    ds.AddField(QStringLiteral("REFERENCIA"), ftString, 14);
    ds.AddField(QStringLiteral("IGRATUITO"), ftFixedChar, 5);
    ds.AddField(QStringLiteral("TPRECIO_REFERENCIA"), ftFixedChar, 2);
    ds.AddField(QStringLiteral("UNIDAD_MEDIDA"), ftString, 4);
    ds.AddField(QStringLiteral("SKU"), ftString, 40);
    ds.AddField(QStringLiteral("CUFE_ORIGEN"), ftString, 120, fkCalculated);
    const TDataSet* m = &maestro;
    // The origin's code is the same for every line, so it is read from the master when needed and
    // not stored with each row. As with the header, the master has to outlive this set.
    ds.OnCalcFields = [m](TDataSet& f) {
        Fijar(f, "CUFE_ORIGEN", datos::TextoSiExiste(*m, QStringLiteral("CUFE_ORIGEN")));
    };
}

void DefinirCdsDiscount(TClientDataSet& ds) {
    using namespace datos;
    ds.Close();
    ds.ClearFields();
    // The field names repeat the output columns of the block in LlenarDescuentos, which copies
    // them across by name.
    ds.AddField(QStringLiteral("CONSECUTIVO"), ftSmallint);
    ds.AddField(QStringLiteral("INDICADORCD"), ftString, 8);
    ds.AddField(QStringLiteral("CODIGOCD"), ftString, 2);
    ds.AddField(QStringLiteral("RAZONCD"), ftString, 50);
    ds.AddField(QStringLiteral("PORCENTAJECD"), ftFloat);
    ds.AddField(QStringLiteral("IMPORTECD"), ftCurrency);
    ds.AddField(QStringLiteral("TIPOFACTOR"), ftString, 2);
    ds.AddField(QStringLiteral("MONTOBASE"), ftCurrency);
}

void DefinirCdsFees(TClientDataSet& ds) {
    using namespace datos;
    ds.Close();
    ds.ClearFields();
    ds.AddField(QStringLiteral("NROCUOTA"), ftSmallint);
    ds.AddField(QStringLiteral("DIAS"), ftInteger);
    ds.AddField(QStringLiteral("FECHADEVENCIMIENTO"), ftDateTime);
    ds.AddField(QStringLiteral("VALOR"), ftCurrency);
}

// ---- Small rules ---------------------------------------------------------------------------

QString CondicionPago(const QString& modalidadPago, qint32 formaPago, const TAlmacen& almacen) {
    // Payment means are numbered from 1 and the store's table from 0, hence the subtraction. A
    // blank entry in the table falls back to the default code for the same means, so the argument
    // has to stay within the table.
    const auto codigo = [&almacen](int medio) {
        const QString c = almacen.CodigoFormaPago[size_t(medio - 1)];
        return c.trimmed().isEmpty() ? CodigoFormaPagoDefecto(medio) : c;
    };
    // Credit is decided by the modality alone and wins over the payment form. Form 6 without that
    // modality is therefore not honoured below: modality "1" with form 3 gives the code of means
    // 3, but with form 6, 0 or 9 it gives that of means 1.
    if (modalidadPago == u"2")
        return codigo(6);
    if (formaPago >= 1 && formaPago <= 8 && formaPago != 6)
        return codigo(formaPago);
    return codigo(1);
}

// A blank standard becomes "01" and "03" becomes "06"; any other value passes unchanged, including
// its spaces.
QString EstandarDianFactura(const QString& estandar) {
    if (estandar.trimmed().isEmpty())
        return QStringLiteral("01");
    if (estandar == u"03")
        return QStringLiteral("06");
    return estandar;
}

// A standard in neither list keeps the group the caller already had: with "05" and a current group
// of 2 the answer is 2.
qint16 GrupoDocumentoDian(const QString& estandar, qint16 actual) {
    for (const char* e : {"01", "06", "04", "02"})
        if (estandar == QLatin1String(e))
            return 1;
    for (const char* e : {"20", "07", "08", "94"})
        if (estandar == QLatin1String(e))
            return 2;
    return actual;
}

QString IdentificadorNota(const QString& numero, const QString& prefijo, bool pruebas) {
    if (pruebas)
        return numero;
    // Outside test mode the first seven characters are dropped, then the leading zeros. The number
    // "ABCDEFG000123" with the prefix "NC" becomes "NC123". The zeros go one at a time, so a
    // remainder made only of zeros ends empty and the prefix stands alone.
    QString resto = numero.mid(7);
    while (resto.startsWith(u'0'))
        resto.remove(0, 1);
    return prefijo.trimmed() + resto;
}

QString DocumentoNotaCredito(const QString& numero, const TCaja& caja, const TDatosVenta& venta,
                             fb::Transaction& estacion) {
    const bool pruebas = caja.PruebasFE == u"S" || caja.PruebasFEE == u"S";
    QString prefijo;
    // In test mode the note goes by its full number and the prefix is not used, so the query is
    // spared. Otherwise the prefix is looked up for invoice class 0, whatever class the sale has,
    // and stays empty when no active definition exists.
    if (!pruebas) {
        fb::Query q(estacion.DB(), estacion,
                    QStringLiteral("SELECT FDO_PREFIJO PREFIJO FROM FEL_DOCUMENTOS WHERE FDO_TIPO_DOC =:DOCTYPE AND "
                                   "FDO_MODULO =:MODULE AND FDO_CLASE_FACTURA =:TYPEINVOICE AND FDO_ACTIVO = 1"));
        q.ParamByName(QStringLiteral("DOCTYPE")).SetString(venta.PrefijoDocumento);
        q.ParamByName(QStringLiteral("MODULE")).SetInteger(venta.ModuloDocumento);
        q.ParamByName(QStringLiteral("TYPEINVOICE")).SetInteger(0);
        q.ExecQuery();
        if (!q.Eof())
            prefijo = q.FieldAt(0).AsString();
    }
    return IdentificadorNota(numero, prefijo, pruebas);
}

QString IdentificadorRadicacion(const QString& documento) {
    // The first four characters are a padded prefix: its trailing spaces go, the rest is joined
    // on. "AB  123" becomes "AB123", while a space further along in the number is kept.
    QString cabeza = documento.left(4);
    while (cabeza.endsWith(u' '))
        cabeza.chop(1);
    return cabeza + documento.mid(4, 40);
}

// The line carries no line break of its own; AgregarRegistroRadicacion adds it when writing.
QString LineaRegistroRadicacion(const QString& documento, const QDateTime& cuando, const QString& respuesta) {
    return documento + u' ' + cuando.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + QStringLiteral(" Respuesta: ") +
           respuesta;
}

void AgregarRegistroRadicacion(const QString& programa, const QString& linea) {
    const QString carpeta = plataforma::Ruta({programa, u"tmp"});
    CrearDirectorio(carpeta);
    const QString ruta = plataforma::Ruta({carpeta, u"QvSendDocs.log"});
    QByteArray contenido;
    {
        // A log that does not exist yet leaves the content empty, so the first entry creates the
        // file. The inner block closes the reader before the same path is replaced below.
        QFile f(ruta);
        if (f.open(QIODevice::ReadOnly))
            contenido = f.readAll();
    }
    // Closes a last line that was left without its line break, so that the new entry does not run
    // on from it.
    if (!contenido.isEmpty() && !contenido.endsWith('\n'))
        contenido += "\r\n";
    contenido += linea.toLatin1() + "\r\n";
    // The whole log is written to a temporary file that replaces the old one at commit. If
    // opening, writing or committing fails, the earlier log stays as it was and the caller gets
    // the error.
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size() || !f.commit())
        throw plataforma::Error(QStringLiteral("No se pudo escribir el registro de envíos %1.").arg(ruta));
}

void RadicarYRegistrar(const QString& documento, qint32 dia, const QString& estandarDian, const QString& pdf,
                       fb::Transaction& estacion, fb::Transaction& comun, qint32 caja, const QString& programa) {
    // The common transaction is shared and may already be open, so it is started only when needed.
    if (!comun.InTransaction())
        comun.StartTransaction();
    QString respuesta;
    {
        // The inner block ends the common transaction as soon as the filing returns or throws,
        // before the file is removed and the log is written. The reply is declared outside it
        // because the log still needs it.
        auto deshacer = qScopeGuard([&comun] { DeshacerComun(comun); });
        RadicarPdf(IdentificadorRadicacion(documento), dia, comun, respuesta, pdf, estandarDian, estacion, caja);
    }
    // Reached only when the filing did not throw. After an exception the PDF is still on disk and
    // no line is logged, so the filing can be tried again.
    QFile::remove(pdf);
    AgregarRegistroRadicacion(programa, LineaRegistroRadicacion(documento, plataforma::Ahora(), respuesta));
}

QString IdentificacionEmisor(const TAlmacen& almacen) {
    const QString id = almacen.Texto(QStringLiteral("IDENTIFICACION")).trimmed();
    const QString dv = almacen.Texto(QStringLiteral("VERIFICACION")).trimmed();
    // An identification of 123 with check digit 4 reads "123 - 4"; without a check digit the
    // separator is left out as well.
    return dv.isEmpty() ? id : id + QStringLiteral(" - ") + dv;
}

// Returns 0 for a missing, null or invalid date, so a caller can test for a day without looking at
// the field.
qint32 DiaDe(const TDataSet& ds, const QString& campo) {
    const QDate d = FechaCampo(ds, campo);
    return d.isValid() ? FechaAPeriodo(d) : 0;
}

// ---- The document ------------------------------------------------------------------------

TDocumentoElectronico::TDocumentoElectronico(TCapturaVenta& captura, const TContextoCaja& contexto)
    : captura_(captura),
      contexto_(contexto) {}

void TDocumentoElectronico::CerrarConjuntos() {
    for (TClientDataSet* ds : {&CdsFAMA, &CdsFATR, &CdsDiscount, &CdsFees})
        ds->Close();
}

void TDocumentoElectronico::LlenarFactura(fb::Transaction& estacion, fb::Transaction& tienda) {
    Llenar(Clase::Factura, estacion, &tienda);
}
void TDocumentoElectronico::LlenarNotaCredito(fb::Transaction& estacion, fb::Transaction& tienda) {
    Llenar(Clase::NotaCredito, estacion, &tienda);
}
// The null store transaction is what tells the later steps that a debit note has no receivables to
// read.
void TDocumentoElectronico::LlenarNotaDebito(fb::Transaction& estacion) {
    Llenar(Clase::NotaDebito, estacion, nullptr);
}

// What every step of Llenar reads: the document, its kind and where it is
// stored.
struct TDocumentoElectronico::TLlenado {
    // The members are filled by position in Llenar, so their order matters. Several are
    // references, which limits the object to that one call. The store transaction is null for a
    // debit note and the origin is null for a first stamping.
    Clase clase;
    fb::Transaction& estacion;
    fb::Transaction* tienda;
    const TOrigenReenvio* origen;
    QString tipoDocumento;
    qint16 modulo;
    qint16 claseFactura;
    TClientDataSet& m;
    bool nota;
    QString numero;
    qint64 tipo;

    fb::Database& db() const { return estacion.DB(); }
    // Runs q with the document's number and kind, where it takes them.
    void Consultar(fb::Query& q) const {
        // Asking for each parameter first lets one helper serve statements that filter by number
        // alone and those that also filter by kind. A statement with other parameters must bind
        // them before coming here.
        if (q.HasParam(QStringLiteral("FACTURA")))
            q.ParamByName(QStringLiteral("FACTURA")).SetString(numero);
        if (q.HasParam(QStringLiteral("TIPO")))
            q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        q.ExecQuery();
    }
};

void TDocumentoElectronico::Llenar(Clase clase, fb::Transaction& estacion, fb::Transaction* tienda,
                                   const TOrigenReenvio* origen) {
    TClientDataSet& m = captura_.CdsMaestro;
    // A resend describes a document from the past, so its type, module and class come from the
    // origin; those of the current sale could belong to another document. The number and kind come
    // from the master in both cases.
    const TLlenado l{clase,
                     estacion,
                     tienda,
                     origen,
                     origen ? origen->TipoDocumento : contexto_.Venta.PrefijoDocumento,
                     origen ? origen->Modulo : contexto_.Venta.ModuloDocumento,
                     origen ? origen->Clase : contexto_.Venta.ClaseDocumento,
                     m,
                     clase == Clase::NotaCredito,
                     datos::TextoSiExiste(m, QStringLiteral("NUMERO_FACTURA")),
                     m.FieldByName(QStringLiteral("TIPO_FACTURA")).AsLargeInt()};
    const bool credito = EsCredito(l);
    // Both start at zero because LeerLineasGravadas adds to them. Together they decide whether the
    // header needs its taxed base: one line not excluded from VAT, or any net consumption tax, is
    // enough.
    qint64 excluido = 0;
    Moneda consumo;
    LeerLineasGravadas(l, excluido, consumo);
    // Comes before the header because it settles the standard stored there, and it also posts to
    // the master set for an invoice or a resend.
    const QString estandar = FijarEstandarDian(l);
    // The note's identifier.
    const QString documento = !l.nota  ? l.numero
                              : origen ? origen->NombreNota
                                       : DocumentoNotaCredito(l.numero, contexto_.Caja, contexto_.Venta, estacion);
    DefinirCdsFAMA(CdsFAMA, m);
    CdsFAMA.CreateDataSet();
    // A debit note leaves the header set created but without a row.
    if (clase != Clase::NotaDebito)
        LlenarEncabezado(l, estandar, documento, credito, excluido > 0 || consumo > Moneda());
    // Has to come before the discounts, because it is here that the discount set is created.
    LlenarLineas(l);
    // Discounts (not for a debit note).
    if (clase != Clase::NotaDebito)
        LlenarDescuentos(l.db(), estacion, l.numero, l.tipo, l.nota);
    LlenarCuotas(l);
}

// Whether the document was sold on credit: for a note, the returned invoice's
// receivable; for an invoice, a payment by credit (means 6).
bool TDocumentoElectronico::EsCredito(const TLlenado& l) {
    // Looks for the invoice being returned, not the note, among the store's receivables. This
    // needs the store transaction, which is null only for a debit note. COUNT gives a row even
    // with no match, so the field is read without testing for the end.
    if (l.nota) {
        fb::Query q(l.tienda->DB(), *l.tienda,
                    QStringLiteral("SELECT COUNT(*) ACREDITO FROM CARTERAM WHERE CAM_NUMERO_FACTURA =:FACTURA AND "
                                   "CAM_TIPO_FACTURA =:TIPO"));
        q.ParamByName(QStringLiteral("FACTURA")).SetString(datos::TextoSiExiste(l.m, QStringLiteral("DOC_ORIGEN")));
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(l.tipo);
        q.ExecQuery();
        return q.FieldAt(0).AsInteger() != 0;
    }
    // A debit note is not treated as credit and leaves before any query is run.
    if (l.clase != Clase::Factura)
        return false;
    fb::Query q(l.db(), l.estacion,
                QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTO_MODPAGOS WHERE NUMERO_FACTURA =:FACTURA AND "
                               "MODALIDAD_PAGO = 6"));
    l.Consultar(q);
    return q.FieldAt(0).AsInteger() != 0;
}

// The lines without VAT exclusion, and the consumption tax of all of them.
void TDocumentoElectronico::LeerLineasGravadas(const TLlenado& l, qint64& excluido, Moneda& consumo) {
    fb::Query q(l.db(), l.estacion,
                QStringLiteral("SELECT IVA_EXCLUIDO, VALOR_CONSUMO FROM MOVIMIENTOD WHERE NUMERO_FACTURA =:FACTURA"));
    l.Consultar(q);
    for (; !q.Eof(); q.Next()) {
        // The comparison adds 1 for each line marked "N", so despite its name the counter holds
        // the lines that are not excluded.
        excluido += q.FieldAt(0).AsString() == u"N";
        // A note's tax may be stored as negative; without the absolute value the sum would fail
        // the "greater than zero" test in Llenar.
        consumo += l.nota ? Abs(q.FieldAt(1).AsMoneda()) : q.FieldAt(1).AsMoneda();
    }
}

// The DIAN standard the document goes under, kept in the sale record and, for an
// invoice or a resend, in the header.
QString TDocumentoElectronico::FijarEstandarDian(const TLlenado& l) {
    QString estandar = ObtenerEstandarDian(l.tipoDocumento, l.estacion, l.modulo, l.claseFactura);
    // Keeps the value as the definition has it, before the defaults below replace it.
    EstandarDefinicion = estandar;
    // An invoice passes through its own mapping, a credit note keeps its defined standard and
    // takes "02" only when that is blank, and a debit note is "03" whatever is defined. The result
    // is therefore not blank for any of the three.
    if (l.clase == Clase::Factura)
        estandar = EstandarDianFactura(estandar);
    else if (l.nota && estandar.trimmed().isEmpty())
        estandar = QStringLiteral("02");
    else if (l.clase == Clase::NotaDebito)
        estandar = QStringLiteral("03");
    contexto_.Venta.EstandarDian = estandar;
    // A credit note stamped for the first time leaves the master as it is; its standard goes only
    // to the sale record.
    if (l.clase == Clase::Factura || l.origen) {
        l.m.Edit();
        l.m.FieldByName(QStringLiteral("ESTANDARDIAN")).SetAsString(estandar);
        l.m.Post();
    }
    return estandar;
}

namespace {

// The customer's name as the header carries it: the capture's business name,
// else the customer's names and surnames.
QString Beneficiario(fb::Database& db, fb::Transaction& tr, const TDataSet& m, const QString& cliente) {
    // A business name captured with the sale wins and saves the query. Otherwise the surnames are
    // joined only when they are not null, so a customer with names alone gets no trailing space.
    // An unknown customer gives empty text.
    QString beneficiario = datos::TextoSiExiste(m, QStringLiteral("BUSINESS_NAME"));
    if (!beneficiario.isEmpty())
        return beneficiario;
    fb::Query c(db, tr, QStringLiteral("SELECT NOMBRES, APELLIDOS FROM CLIENTE WHERE IDENTIFICACION =:CLIENTE"));
    c.ParamByName(QStringLiteral("CLIENTE")).SetString(cliente);
    c.ExecQuery();
    if (!c.Eof()) {
        beneficiario = c.FieldAt(0).AsString();
        if (!c.FieldAt(1).IsNull())
            beneficiario += u' ' + c.FieldAt(1).AsString();
    }
    return beneficiario;
}

}  // namespace

void TDocumentoElectronico::LlenarEncabezado(const TLlenado& l, const QString& estandar, const QString& documento,
                                             bool credito, bool conGravado) {
    // The left join keeps a document that has no payment rows, and FIRST 1 holds the header to a
    // single row when there are several payments.
    fb::Query q(
        l.db(), l.estacion,
        QStringLiteral("SELECT FIRST 1 M.CLIENTE, M.FECHA, M.TOTAL_RETEFUENTE, M.TOTAL_RETEICA, M.TOTAL_RETEIVA, "
                       "M.TOTAL_BRUTO, M.TOTAL_DESCUENTO, M.DTO_TOTAL, M.DTO_TOTAL_ADICIONAL, M.TOTAL_IVA, "
                       "M.TOTAL_CONSUMO, M.NUM_ITEMS_FAC, M.OPERATION_TYPE, M.REFERENCE_DOCUMENT, M.REFERENCE_DATE, "
                       "P.MODALIDAD_PAGO FORMA_PAGO FROM MOVIMIENTOM M LEFT JOIN MOVIMIENTO_MODPAGOS P ON "
                       "P.ALMACEN = M.ALMACEN AND P.NUMERO_FACTURA = M.NUMERO_FACTURA WHERE M.NUMERO_FACTURA "
                       "=:FACTURA AND M.TIPO_FACTURA =:TIPO"));
    l.Consultar(q);
    // Raised before anything is appended, so the header set is not left with a half-filled row.
    if (q.Eof())
        throw plataforma::Error(QStringLiteral("El documento %1 no está grabado en la base de datos.").arg(l.numero));
    // An invoice trusts the item count stored with it, while for a note the stored lines are
    // counted.
    qint64 items = q.FieldByName(QStringLiteral("NUM_ITEMS_FAC")).AsInt64();
    if (l.nota) {
        fb::Query n(l.db(), l.estacion,
                    QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOD WHERE NUMERO_FACTURA =:FACTURA"));
        l.Consultar(n);
        items = n.FieldAt(0).AsInt64();
    }
    Moneda grabado;
    if (conGravado) {
        // Adds the bases of the lines not excluded from VAT and of excluded lines that still carry
        // consumption tax. With bases of 100 (not excluded), 20 (excluded, with consumption tax)
        // and 50 (excluded, without it) the result is 120. When no line qualifies, the query is
        // skipped and the amount stays zero.
        fb::Query g(l.db(), l.estacion,
                    QStringLiteral("SELECT SUM(VALOR_BASE), SUM(VALOR_BASE_OFE) FROM MOVIMIENTOD WHERE "
                                   "NUMERO_FACTURA =:FACTURA AND (IVA_EXCLUIDO = 'N' OR (IVA_EXCLUIDO = 'S' AND "
                                   "ABS(VALOR_CONSUMO) > 0))"));
        l.Consultar(g);
        grabado = g.FieldAt(0).AsMoneda() + g.FieldAt(1).AsMoneda();
    }
    const QString cliente = q.FieldByName(QStringLiteral("CLIENTE")).AsString();
    const QString beneficiario = Beneficiario(l.db(), l.estacion, l.m, cliente);
    CdsFAMA.Append();
    Fijar(CdsFAMA, "CODIGO_TERCERO", cliente);
    Fijar(CdsFAMA, "BENEFICIARIO", beneficiario);
    // The field holds four characters, so a longer document type is cut to fit.
    Fijar(CdsFAMA, "PREFIJO", l.tipoDocumento.left(4));
    Fijar(CdsFAMA, "DOCUMENTO", documento);
    Fijar(CdsFAMA, "MODULO", l.modulo);
    Fijar(CdsFAMA, "FECHA_POS", q.FieldByName(QStringLiteral("FECHA")).AsDateTime());
    // Has to be set before the payment-means code, which is worked out further down by reading
    // this field back from the row.
    Fijar(CdsFAMA, "MODALIDAD_PAGO", credito ? QStringLiteral("2") : QStringLiteral("1"));
    for (const char* c : {"TOTAL_RETEFUENTE", "TOTAL_RETEICA", "TOTAL_RETEIVA", "TOTAL_BRUTO", "TOTAL_DESCUENTO",
                          "DTO_TOTAL", "DTO_TOTAL_ADICIONAL", "TOTAL_IVA", "TOTAL_CONSUMO"})
        FijarMoneda(CdsFAMA, c, Importe(q, c, l.nota));
    Fijar(CdsFAMA, "TIPO_FACT_ELECT", estandar);
    Fijar(CdsFAMA, "TASA_CAMBIO", 1);
    Fijar(CdsFAMA, "CAJA", l.m.FieldByName(QStringLiteral("CAJA")).Value());
    Fijar(CdsFAMA, "FECHA_DOCUMENTO", l.m.FieldByName(QStringLiteral("FECHA")).Value());
    Fijar(CdsFAMA, "NUMERO_FACTURA", l.numero);
    Fijar(CdsFAMA, "TIPO_FACTURA", l.tipo);
    Fijar(CdsFAMA, "ANTICIPO", 0);
    Fijar(CdsFAMA, "CARGOS", 0);
    Fijar(CdsFAMA, "ITEMS", items);
    Fijar(CdsFAMA, "OPERATION_TYPE", q.FieldByName(QStringLiteral("OPERATION_TYPE")).AsString());
    FijarMoneda(CdsFAMA, "VR_GRABADO", grabado);
    Fijar(CdsFAMA, "DOCREFER", q.FieldByName(QStringLiteral("REFERENCE_DOCUMENT")).AsString());
    Fijar(CdsFAMA, "REFERENCE_DATE", q.FieldByName(QStringLiteral("REFERENCE_DATE")).AsVariant());
    Fijar(CdsFAMA, "CLASE", l.claseFactura);
    Fijar(CdsFAMA, "FORMA_PAGO", q.FieldByName(QStringLiteral("FORMA_PAGO")).AsInt64());
    // The payment-means code.
    const qint32 formaPago = qint32(q.FieldByName(QStringLiteral("FORMA_PAGO")).AsInt64());
    // A resent note that is not on credit and whose payment form is outside 1 to 8, or is 6, takes
    // the fixed code "10". In the other cases CondicionPago chooses, and there the same form would
    // lead to the store's code for means 1.
    if (l.origen && l.nota && !credito && (formaPago < 1 || formaPago > 8 || formaPago == 6))
        Fijar(CdsFAMA, "CONDICION_PAGO", QStringLiteral("10"));
    else if (!estandar.isEmpty())
        Fijar(CdsFAMA, "CONDICION_PAGO",
              CondicionPago(datos::TextoSiExiste(CdsFAMA, QStringLiteral("MODALIDAD_PAGO")), formaPago,
                            contexto_.Almacen));
    CdsFAMA.Post();
    // Leaves the identifier in the sale record, since for a note it differs from the number the
    // document is stored under outside test mode.
    if (l.nota)
        contexto_.Venta.DocumentoElectronico = documento;
}

void TDocumentoElectronico::LlenarLineas(const TLlenado& l) {
    DefinirCdsFATR(CdsFATR, l.m);
    CdsFATR.CreateDataSet();
    // The discount set is prepared here even when nothing will fill it, so a debit note still has
    // an open, empty set.
    DefinirCdsDiscount(CdsDiscount);
    CdsDiscount.CreateDataSet();
    // Each join is tied to the line's class, so a product line cannot pick up a service with the
    // same code or the other way round. Both are left joins, which keeps lines that match neither
    // table, with nulls in their columns. The order is that of the stored line numbers.
    fb::Query q(
        l.db(), l.estacion,
        QStringLiteral("SELECT D.CODIGO_CONCEPTO, D.SUBCODIGO, D.CLASE_CONCEPTO, D.TEXTO, D.CONSECUTIVO, D.CANTIDAD, "
                       "D.VALOR_UNITARIO, D.VALOR_TOTAL, D.VALOR_TOTAL_CAPTURA, D.VALOR_TOTAL_OFE, "
                       "D.VALOR_UNITARIO_OFE, D.VALOR_IVA, D.TARIFA_IVA, D.IVA_EXCLUIDO, D.VALOR_CONSUMO, "
                       "D.TARIFA_CONSUMO, P.VALOR_CONSUMO CONSUMO_PRODUCTO, D.VALOR_DESCUENTO, D.TARIFA_DESCUENTO, "
                       "D.DTO_TRAN_ADICIONAL, D.TF_DTO_TRAN_ADICIONAL, D.DTO_TOTAL_TRAN, D.TF_DTO_TOTAL_TRAN, "
                       "D.VALOR_RETEIVA, D.TARIFA_RETEIVA, D.VALOR_RETEICA, D.TARIFA_RETEICA, D.VALOR_RETEFUENTE, "
                       "D.TARIFA_RETEFUENTE, D.VALOR_BASE, D.EXENCION_IVA, P.PRODUCT_TYPE, P.CODE_UNSPSC, "
                       "P.CODE_GTIN, P.CODE_TARIFF_HEADING, P.REFERENCIA REFERENCIA_PRODUCTO, P.CODE_UNIT "
                       "UNIDAD_PRODUCTO, S.CODE_UNIT UNIDAD_SERVICIO FROM MOVIMIENTOD D LEFT JOIN PRODUCTO P ON "
                       "D.CLASE_CONCEPTO = 1 AND P.CODIGO = D.CODIGO_CONCEPTO AND P.SUBCODIGO = D.SUBCODIGO LEFT "
                       "JOIN SERVICIO S ON D.CLASE_CONCEPTO = 2 AND S.CODIGO = D.CODIGO_CONCEPTO WHERE "
                       "D.NUMERO_FACTURA =:FACTURA ORDER BY D.CONSECUTIVO"));
    l.Consultar(q);
    for (; !q.Eof(); q.Next())
        LlenarLinea(q, l.clase, l.nota);
}

void TDocumentoElectronico::LlenarLinea(const fb::Query& q, Clase clase, bool absoluto) {
    const auto col = [&q](const char* c) { return q.FieldByName(QLatin1String(c)); };
    // Amounts go through this helper to lose their sign on a note. Rates and codes are read with
    // the plain one above.
    const auto importe = [&](const char* c) { return Importe(q, c, absoluto); };
    const qint64 claseLinea = col("CLASE_CONCEPTO").AsInt64();
    const Moneda captura = importe("VALOR_TOTAL_CAPTURA");
    CdsFATR.Append();
    Fijar(CdsFATR, "CODIGO_CONCEPTO", col("CODIGO_CONCEPTO").AsInt64());
    Fijar(CdsFATR, "SUBCODIGO", col("SUBCODIGO").AsInt64());
    Fijar(CdsFATR, "CLASE", claseLinea);
    Fijar(CdsFATR, "TEXTO", col("TEXTO").AsString());
    Fijar(CdsFATR, "CONSECUTIVO", col("CONSECUTIVO").AsInt64());
    FijarMoneda(CdsFATR, "CANTIDAD", importe("CANTIDAD"));
    // A captured total of zero is what marks a line as a gift. It then shows a unit price of zero,
    // with its total and reference price taken from the offer columns; a sold line does the
    // reverse and has a reference price of zero.
    const bool gratuito = captura == Moneda();
    if (gratuito) {
        FijarMoneda(CdsFATR, "VALOR_UNITARIO", Moneda());
        FijarMoneda(CdsFATR, "VALOR_TOTAL", importe("VALOR_TOTAL_OFE"));
        Fijar(CdsFATR, "IGRATUITO", QStringLiteral("TRUE"));
        Fijar(CdsFATR, "TPRECIO_REFERENCIA", QStringLiteral("01"));
        FijarMoneda(CdsFATR, "PRECIO_REFERENCIA", importe("VALOR_UNITARIO_OFE"));
    } else if (captura > Moneda()) {
        FijarMoneda(CdsFATR, "VALOR_UNITARIO", col("VALOR_UNITARIO").AsMoneda());
        FijarMoneda(CdsFATR, "VALOR_TOTAL", importe("VALOR_TOTAL"));
        FijarMoneda(CdsFATR, "PRECIO_REFERENCIA", Moneda());
    }
    FijarMoneda(CdsFATR, "VALOR_IVA", importe("VALOR_IVA"));
    // A rate of -1 marks a line excluded from VAT, which keeps it apart from a line taxed at 0. A
    // debit note carries the stored rate as it is.
    Fijar(CdsFATR, "TARIFA_IVA",
          clase != Clase::NotaDebito && col("IVA_EXCLUIDO").AsString() == u"S" ? -1.0 : col("TARIFA_IVA").AsDouble());
    const Moneda valorConsumo = importe("VALOR_CONSUMO");
    FijarMoneda(CdsFATR, "VALOR_CONSUMO", valorConsumo);
    // A rate on the line itself gives kind "04" with that rate. Without one, the product's own
    // consumption value takes the rate's place and the kind is "02". A line without this tax
    // leaves both fields unset.
    if (valorConsumo > Moneda()) {
        const double tarifa = col("TARIFA_CONSUMO").AsDouble();
        Fijar(CdsFATR, "TARIFA_CONSUMO", tarifa > 0 ? tarifa : col("CONSUMO_PRODUCTO").AsDouble());
        Fijar(CdsFATR, "TIPO_CONSUMO", tarifa > 0 ? QStringLiteral("04") : QStringLiteral("02"));
    }
    // The names are the same in the query and in the set, so each amount is copied by name; a new
    // one has to exist in both.
    for (const char* c : {"VALOR_DESCUENTO", "DTO_TRAN_ADICIONAL", "DTO_TOTAL_TRAN", "VALOR_RETEIVA", "VALOR_RETEICA",
                          "VALOR_RETEFUENTE"})
        FijarMoneda(CdsFATR, c, importe(c));
    for (const char* c : {"TARIFA_RETEIVA", "TARIFA_RETEICA", "TARIFA_RETEFUENTE"})
        Fijar(CdsFATR, c, col(c).AsDouble());
    IdentificarConcepto(q, claseLinea);
    FijarMoneda(CdsFATR, "IMPORTE", importe("VALOR_BASE"));
    Fijar(CdsFATR, "EXENCION_IVA", col("EXENCION_IVA").AsInt64());
    // A gift without a stored value takes its reference price, and its VAT
    // from it (two decimals).
    if (gratuito && CdsFATR.FieldByName(QStringLiteral("VALOR_TOTAL")).AsCurrency() == Moneda()) {
        // The price, rate and quantity are read back from the row, so this step has to follow the
        // ones that filled them. It concerns only gifts whose offer total was zero.
        const Moneda precio = CdsFATR.FieldByName(QStringLiteral("PRECIO_REFERENCIA")).AsCurrency();
        FijarMoneda(CdsFATR, "VALOR_UNITARIO", precio);
        const double tarifa = CdsFATR.FieldByName(QStringLiteral("TARIFA_IVA")).AsFloat();
        const double cantidad = CdsFATR.FieldByName(QStringLiteral("CANTIDAD")).AsFloat();
        FijarMoneda(CdsFATR, "VALOR_IVA",
                    Moneda::DesdeDouble(RedondearA(-2, cantidad * precio.ADouble() * tarifa / 100)));
    }
    CdsFATR.Post();
}

// The line's product code by the product's kind, its unit and SKU.
void TDocumentoElectronico::IdentificarConcepto(const fb::Query& q, qint64 claseLinea) {
    const auto col = [&q](const char* c) { return q.FieldByName(QLatin1String(c)); };
    if (claseLinea == 1) {
        const QString tipoProducto = col("PRODUCT_TYPE").AsString().trimmed();
        // Starts as a null value and not as empty text, so a product of any other type leaves the
        // reference null.
        QVariant referencia;
        // The product's type picks which of its codes identifies the line; type "999" has no
        // external code and uses the line's own concept code.
        if (tipoProducto == u"001")
            referencia = col("CODE_UNSPSC").AsString();
        else if (tipoProducto == u"010")
            referencia = col("CODE_GTIN").AsString();
        else if (tipoProducto == u"020")
            referencia = col("CODE_TARIFF_HEADING").AsString();
        else if (tipoProducto == u"999")
            referencia = QString::number(col("CODIGO_CONCEPTO").AsInt64());
        Fijar(CdsFATR, "REFERENCIA", referencia);
        Fijar(CdsFATR, "UNIDAD_MEDIDA", col("UNIDAD_PRODUCTO").AsVariant());
        Fijar(CdsFATR, "SKU", col("REFERENCIA_PRODUCTO").AsVariant());
        return;
    }
    // Lines that are not products have an empty reference. A service also gets its unit and its
    // own code as SKU; for any other class those two fields are left untouched.
    Fijar(CdsFATR, "REFERENCIA", QString());
    if (claseLinea == 2) {
        Fijar(CdsFATR, "UNIDAD_MEDIDA", col("UNIDAD_SERVICIO").AsVariant());
        Fijar(CdsFATR, "SKU", QString::number(col("CODIGO_CONCEPTO").AsInt64()));
    }
}

// The instalments (of the returned invoice for a note), with the days from
// the document's date to each due date.
void TDocumentoElectronico::LlenarCuotas(const TLlenado& l) {
    // The set is created before the early return below, so it is open and empty even when there is
    // no store transaction to read from.
    DefinirCdsFees(CdsFees);
    CdsFees.CreateDataSet();
    if (!l.tienda)
        return;
    fb::Query q(l.tienda->DB(), *l.tienda,
                QStringLiteral("SELECT CAD_CUOTA NROCUOTA, 0 DIAS, CAD_FECHA_VENCIMIENTO FECHADEVENCIMIENTO, "
                               "CAD_VR_TOTAL_CUOTA VALOR FROM CARTERAD WHERE CAD_NUMERO_FACTURA =:FACTURA AND "
                               "CAD_TIPO_FACTURA =:TIPO ORDER BY CAD_CUOTA"));
    // A note has no instalments under its own number, so those of the invoice it returns are
    // looked up, and for the same reason the days are counted from that invoice's date.
    q.ParamByName(QStringLiteral("FACTURA"))
        .SetString(l.nota ? datos::TextoSiExiste(l.m, QStringLiteral("DOC_ORIGEN")) : l.numero);
    q.ParamByName(QStringLiteral("TIPO")).SetInteger(l.tipo);
    q.ExecQuery();
    const datos::TField* desde = l.m.FindField(l.nota ? QStringLiteral("FECHA_ORIGEN") : QStringLiteral("FECHA"));
    // A resend counts them whenever there are rows: the count of
    // instalments is not kept with the document.
    const bool conDias = l.nota || l.origen || captura_.DiasEntreCuotas > 0;
    for (; !q.Eof(); q.Next()) {
        CdsFees.Append();
        Fijar(CdsFees, "NROCUOTA", q.FieldAt(0).AsInt64());
        const QDateTime vence = q.FieldAt(2).AsDateTime();
        // Stays 0 when the days are not to be counted or when either date is missing.
        qint64 dias = 0;
        // Counted from midnight of the starting date: from 1 March to 31 March there are 2,592,000
        // seconds, which is 30 days. Rounding instead of cutting keeps the 30 when a clock change
        // makes the span an hour shorter.
        if (conDias && desde && !desde->IsNull() && vence.isValid())
            dias = std::llround(double(QDateTime(desde->AsDate(), QTime(0, 0)).secsTo(vence)) / 86400.0);
        Fijar(CdsFees, "DIAS", dias);
        Fijar(CdsFees, "FECHADEVENCIMIENTO", vence);
        FijarMoneda(CdsFees, "VALOR", q.FieldAt(3).AsMoneda());
        CdsFees.Post();
    }
}

// Up to three rows per line (line discount, additional discount, share of
// the total's discount), numbered on across the document, from one block
// over the stored lines: number, kind and the note's absolute values are its
// input parameters. The amounts and rates are held to two decimals here.
void TDocumentoElectronico::LlenarDescuentos(fb::Database& db, fb::Transaction& estacion, const QString& numero,
                                             qint64 tipo, bool nota) {
    // The row number is set to zero once, before the loop, and so runs on across lines: a first
    // line with two discounts and a second with one give 1, 2 and 3. The line discount is based on
    // the captured total, the other two on VALOR_TOTAL. A rate that rounds to zero at two
    // decimals, such as 0.004, is reported as 0 with factor 'C'; otherwise the factor is 'T'. Each
    // SUSPEND hands out one row, and a discount of zero gives none.
    fb::Query q(db, estacion,
                QStringLiteral(
                    "EXECUTE BLOCK (FACTURA_B VARCHAR(40) = :FACTURA, TIPO_B INTEGER = :TIPO,\n"
                    "  NOTA_B SMALLINT = :NOTA)\n"
                    "RETURNS (CONSECUTIVO INTEGER, INDICADORCD VARCHAR(8), CODIGOCD VARCHAR(2), RAZONCD VARCHAR(50),\n"
                    "  PORCENTAJECD DOUBLE PRECISION, IMPORTECD DOUBLE PRECISION, TIPOFACTOR VARCHAR(2),\n"
                    "  MONTOBASE DOUBLE PRECISION)\n"
                    "AS\n"
                    "DECLARE VARIABLE CAPTURA DOUBLE PRECISION;\n"
                    "DECLARE VARIABLE TOTAL DOUBLE PRECISION;\n"
                    "DECLARE VARIABLE VALOR1 DOUBLE PRECISION;\n"
                    "DECLARE VARIABLE TARIFA1 DOUBLE PRECISION;\n"
                    "DECLARE VARIABLE VALOR2 DOUBLE PRECISION;\n"
                    "DECLARE VARIABLE TARIFA2 DOUBLE PRECISION;\n"
                    "DECLARE VARIABLE VALOR3 DOUBLE PRECISION;\n"
                    "DECLARE VARIABLE TARIFA3 DOUBLE PRECISION;\n"
                    "BEGIN\n"
                    "  CONSECUTIVO = 0;\n"
                    "  INDICADORCD = 'FALSE';\n"
                    "  CODIGOCD = '00';\n"
                    "  RAZONCD = 'Descuento no condicionado';\n"
                    "  FOR SELECT COALESCE(VALOR_TOTAL_CAPTURA, 0), COALESCE(VALOR_TOTAL, 0),\n"
                    "      COALESCE(VALOR_DESCUENTO, 0), COALESCE(TARIFA_DESCUENTO, 0),\n"
                    "      COALESCE(DTO_TRAN_ADICIONAL, 0), COALESCE(TF_DTO_TRAN_ADICIONAL, 0),\n"
                    "      COALESCE(DTO_TOTAL_TRAN, 0), COALESCE(TF_DTO_TOTAL_TRAN, 0)\n"
                    "      FROM MOVIMIENTOD WHERE NUMERO_FACTURA = :FACTURA_B AND TIPO_FACTURA = :TIPO_B\n"
                    "      ORDER BY CONSECUTIVO\n"
                    "      INTO :CAPTURA, :TOTAL, :VALOR1, :TARIFA1, :VALOR2, :TARIFA2, :VALOR3, :TARIFA3 DO\n"
                    "  BEGIN\n"
                    "    IF (NOTA_B = 1) THEN\n"
                    "    BEGIN\n"
                    "      CAPTURA = ABS(CAPTURA);\n"
                    "      TOTAL = ABS(TOTAL);\n"
                    "      VALOR1 = ABS(VALOR1);\n"
                    "      TARIFA1 = ABS(TARIFA1);\n"
                    "      VALOR2 = ABS(VALOR2);\n"
                    "      TARIFA2 = ABS(TARIFA2);\n"
                    "      VALOR3 = ABS(VALOR3);\n"
                    "      TARIFA3 = ABS(TARIFA3);\n"
                    "    END\n"
                    "    IF (VALOR1 > 0) THEN\n"
                    "    BEGIN\n"
                    "      CONSECUTIVO = CONSECUTIVO + 1;\n"
                    "      IF (ROUND(TARIFA1, 2) > 0) THEN BEGIN PORCENTAJECD = TARIFA1; TIPOFACTOR = 'T'; END\n"
                    "      ELSE BEGIN PORCENTAJECD = 0; TIPOFACTOR = 'C'; END\n"
                    "      IMPORTECD = VALOR1;\n"
                    "      MONTOBASE = CAPTURA;\n"
                    "      SUSPEND;\n"
                    "    END\n"
                    "    IF (VALOR2 > 0) THEN\n"
                    "    BEGIN\n"
                    "      CONSECUTIVO = CONSECUTIVO + 1;\n"
                    "      IF (ROUND(TARIFA2, 2) > 0) THEN BEGIN PORCENTAJECD = TARIFA2; TIPOFACTOR = 'T'; END\n"
                    "      ELSE BEGIN PORCENTAJECD = 0; TIPOFACTOR = 'C'; END\n"
                    "      IMPORTECD = VALOR2;\n"
                    "      MONTOBASE = TOTAL;\n"
                    "      SUSPEND;\n"
                    "    END\n"
                    "    IF (VALOR3 > 0) THEN\n"
                    "    BEGIN\n"
                    "      CONSECUTIVO = CONSECUTIVO + 1;\n"
                    "      IF (ROUND(TARIFA3, 2) > 0) THEN BEGIN PORCENTAJECD = TARIFA3; TIPOFACTOR = 'T'; END\n"
                    "      ELSE BEGIN PORCENTAJECD = 0; TIPOFACTOR = 'C'; END\n"
                    "      IMPORTECD = VALOR3;\n"
                    "      MONTOBASE = TOTAL;\n"
                    "      SUSPEND;\n"
                    "    END\n"
                    "  END\n"
                    "END"));
    q.ParamByName(QStringLiteral("FACTURA")).SetString(numero);
    q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
    // The block makes the amounts and rates absolute only when this is 1, so all other documents
    // keep their signs and a negative discount produces no row.
    q.ParamByName(QStringLiteral("NOTA")).SetInteger(nota ? 1 : 0);
    q.ExecQuery();
    // The block works in double precision, so the amounts are brought back to two decimals, halves
    // upwards, before they are stored as money.
    const auto dosDecimales = [&q](const char* c) {
        return q.FieldByName(QLatin1String(c)).AsMoneda().Redondear(2, ModoRedondeo::MitadArriba);
    };
    for (; !q.Eof(); q.Next()) {
        CdsDiscount.Append();
        for (const char* c : {"CONSECUTIVO", "INDICADORCD", "CODIGOCD", "RAZONCD", "TIPOFACTOR"})
            Fijar(CdsDiscount, c, q.FieldByName(QLatin1String(c)).AsVariant());
        Fijar(CdsDiscount, "PORCENTAJECD", RedondearA(-2, q.FieldByName(QStringLiteral("PORCENTAJECD")).AsDouble()));
        FijarMoneda(CdsDiscount, "IMPORTECD", dosDecimales("IMPORTECD"));
        FijarMoneda(CdsDiscount, "MONTOBASE", dosDecimales("MONTOBASE"));
        CdsDiscount.Post();
    }
}

bool TDocumentoElectronico::ProcesarFactura(const TEscritura& escribir) { return Procesar(Clase::Factura, escribir); }
bool TDocumentoElectronico::ProcesarNotaCredito(const TEscritura& escribir) {
    return Procesar(Clase::NotaCredito, escribir);
}
bool TDocumentoElectronico::ProcesarNotaDebito(const TEscritura& escribir) {
    return Procesar(Clase::NotaDebito, escribir);
}

// Returns false only when the engine reports an error code; a message without a code is shown as a
// warning and the document goes on. Exceptions are not caught here, but the guards still close the
// sets and roll the common database back.
bool TDocumentoElectronico::Procesar(Clase clase, const TEscritura& escribir) {
    TClientDataSet& m = captura_.CdsMaestro;
    const auto progreso = [this](const QString& t) { Avisar(t); };
    // The sets and the label, whatever happens.
    auto fin = qScopeGuard([&] {
        CerrarConjuntos();
        progreso(QString());
    });
    fb::Transaction estacion(contexto_.Datos.IBDtbEstacion, fb::Transaction::Modo::LecturaConfirmada,
                             fb::Transaction::kEsperaPredeterminada);
    // The store's database is only read here, for the receivables and instalments, and a debit
    // note does not even start the transaction.
    fb::Transaction tienda(contexto_.Datos.IBDtbAdmin, fb::Transaction::Modo::SoloLectura);
    fb::Transaction& comun = contexto_.Datos.IBTranXX;
    estacion.StartTransaction();
    if (clase != Clase::NotaDebito)
        tienda.StartTransaction();
    Llenar(clase, estacion, clase != Clase::NotaDebito ? &tienda : nullptr);
    // The sets hold everything that was needed from the store, so its transaction ends before the
    // stamping begins and is not kept open during it.
    if (tienda.InTransaction())
        tienda.Commit();
    if (!comun.InTransaction())
        comun.StartTransaction();
    // Declared after the first guard, so it runs before it: the common database is rolled back
    // first, and then the sets are closed and the progress label is cleared.
    auto finComun = qScopeGuard([&comun] { DeshacerComun(comun); });
    qint32 error = 0;
    QString mensaje;
    const qint16 contingencia = captura_.EsContingencia ? 1 : 0;
    if (clase == Clase::Factura) {
        progreso(QStringLiteral("Procesando Factura Electrónica...."));
        TimbrarFactura(CdsFAMA, CdsFATR, captura_.CdsAdditionalData, &CdsDiscount, &CdsFees, XMLSend,
                       TExportInvoiceData{}, contingencia, estacion, comun, error, mensaje);
    } else {
        progreso(clase == Clase::NotaCredito ? QStringLiteral("Procesando Nota Crédito Electrónica....")
                                             : QStringLiteral("Procesando Nota Débito Electrónica...."));
        // The reason for the return comes from the capture. A debit note goes through the same
        // call as a credit note, but with null in place of the discount and instalment sets.
        TECreditNoteInfo info;
        info.Codigo = qint16(m.FieldByName(QStringLiteral("DEVOLUCION_TAG")).AsInteger());
        info.Descripcion = datos::TextoSiExiste(m, QStringLiteral("DEVOLUCION_DESC"));
        TimbrarNotaCredito(CdsFAMA, CdsFATR, contexto_.Venta.PrefijoDocumento,
                           clase == Clase::NotaCredito ? &CdsDiscount : nullptr,
                           clase == Clase::NotaCredito ? &CdsFees : nullptr, XMLSend, info, contingencia, estacion,
                           comun, error, mensaje);
    }
    if (error != 0) {
        // What the engine wrote (the control row) stays.
        estacion.Commit();
        ::Avisar(Avisos,
                 {QString::fromUtf8(kMensajeErrorTimbrado) + mensaje + u'\r', mtError, TAvisoCaja::Caja::Comun});
        // The caller's writing step has not run at this point, so only what the engine stored has
        // been committed.
        return false;
    }
    // Text without an error code does not stop the document; the operator is warned and the
    // writing step still runs.
    if (!mensaje.isEmpty())
        ::Avisar(Avisos,
                 {QString::fromUtf8(kMensajeErrorTimbrado) + mensaje + u'\r', mtWarning, TAvisoCaja::Caja::Comun});
    // Runs in the same transaction as the engine and before its commit, so both sets of changes
    // are kept together. If it throws, the commit below is not reached. It may be empty, in which
    // case only the engine's changes are committed.
    if (escribir)
        escribir(estacion);
    estacion.Commit();
    return true;
}

// ---- The resend of a stored document ---------------------------------------------------------

void TDocumentoElectronico::LlenarReenvio(bool nota, const TOrigenReenvio& origen, fb::Transaction& dia,
                                          fb::Transaction& tienda) {
    // A resend is an invoice or a credit note, so the store transaction is passed in either case.
    // The origin is what makes Llenar take the past document's type and name.
    Llenar(nota ? Clase::NotaCredito : Clase::Factura, dia, &tienda, &origen);
}

// Returns true only for an approved document. The day's transaction is started if needed but not
// committed here, so the control updates at the end last only if the caller commits them.
bool TDocumentoElectronico::Reenviar(bool nota, const TOrigenReenvio& origen, fb::Transaction& dia,
                                     fb::Transaction& tienda) {
    const auto progreso = [this](const QString& t) { Avisar(t); };
    auto fin = qScopeGuard([&] {
        CerrarConjuntos();
        progreso(QString());
    });
    if (!dia.InTransaction())
        dia.StartTransaction();
    // Remembers who opened the store transaction: one started here is closed right after the
    // filling, while one the caller already had open is left as it was.
    const bool tiendaPropia = !tienda.InTransaction();
    if (tiendaPropia)
        tienda.StartTransaction();
    LlenarReenvio(nota, origen, dia, tienda);
    if (tiendaPropia)
        tienda.Commit();
    fb::Transaction& comun = contexto_.Datos.IBTranXX;
    if (!comun.InTransaction())
        comun.StartTransaction();
    auto finComun = qScopeGuard([&comun] { DeshacerComun(comun); });
    progreso(nota ? QStringLiteral("Procesando Nota Crédito Electrónica....")
                  : QStringLiteral("Procesando Factura Electrónica...."));
    // Read from the filled header, so it has to follow LlenarReenvio. The document's own day, not
    // today, decides which provider applies and which control row is updated.
    const qint32 fecha = CdsFAMA.FieldByName(QStringLiteral("FECHA")).AsInteger();
    const QString documento = datos::TextoSiExiste(CdsFAMA, QStringLiteral("DOCUMENTO"));
    const qint32 proveedor = ProveedorActivo(fecha, dia);
    // Without a provider on that day the resend ends without a notice, and the control row is left
    // alone.
    if (proveedor == -1)
        return false;
    // Build.
    QByteArray envio;
    try {
        if (nota) {
            TECreditNoteInfo info;
            // A resent note carries a fixed reason, unlike the first stamping, which takes it from
            // the capture.
            info.Codigo = 2;
            info.Descripcion = QStringLiteral("Anulación de factura electrónica");
            GenerarXmlNota(proveedor, XMLSend, CdsFAMA, CdsFATR, &CdsFees, &CdsDiscount, origen.Contingencia, info, dia,
                           comun);
            FinalizarNota(XMLSend, CdsFAMA);
        } else {
            GenerarXmlFactura(proveedor, XMLSend, CdsFAMA, CdsFATR, &CdsFees, &CdsDiscount, origen.Contingencia,
                              TExportInvoiceData{}, dia, comun);
            // The additional data stored with the original document is used when the origin brings
            // it; otherwise that of the current capture stands in.
            FinalizarFactura(XMLSend, CdsFAMA, origen.DatosCaja ? *origen.DatosCaja : captura_.CdsAdditionalData);
        }
        // Taken once the document is finished and before it is sent, so the control row later
        // receives the text as it was built.
        envio = TextoXml(XMLSend);
    } catch (const fb::Error&) {
        // Database errors go on to the caller, while other build errors become a warning and a
        // false result.
        throw;
    } catch (const plataforma::Error&) {
        ::Avisar(Avisos, {nota ? QStringLiteral("Error en la generación del archivo de la nota crédito electrónica. ") +
                                     documento + u'.'
                               : QStringLiteral("Error en la generación del archivo de la factura electrónica. ") +
                                     datos::TextoSiExiste(CdsFAMA, QStringLiteral("NUMERO_FACTURA")) + u'.',
                          mtWarning, TAvisoCaja::Caja::Comun});
        // Keeps the XML as far as it was built under the document's name. Nothing has been sent at
        // this point, so the control row is not touched.
        GuardarCopiaTmp(XMLSend, documento);
        return false;
    }
    // Send, once.
    QByteArray respuesta;
    // Set to 1 only after a valid answer, so a rejection, a reply that cannot be used and a failed
    // connection all reach the control row as 0.
    qint16 aprobado = 0;
    try {
        QString texto;
        EnviarDocumento(proveedor, documento, XMLSend, texto,
                        datos::TextoSiExiste(CdsFAMA, QStringLiteral("TIPO_FACT_ELECT")), dia, comun,
                        CdsFAMA.FieldByName(QStringLiteral("CAJA")).AsInteger());
        respuesta = RespuestaCompleta(texto);
        QString error;
        // There are three outcomes: a valid answer is an approval, an invalid one with no error
        // text is reported as a communication problem, and an invalid one with text is shown as
        // the provider's rejection.
        const bool valido = LeerRespuestaTimbrado(respuesta, XMLSend, error);
        if (valido || error.isEmpty()) {
            // Approved; the returned file is reported when it cannot be
            // kept, as at the first stamping.
            aprobado = valido ? 1 : 0;
            // Failing to store the returned file only adds a warning; the approval has already
            // been noted and stands.
            if (valido && !GuardarArchivoRespuesta(XMLSend, proveedor, documento, dia))
                ::Avisar(Avisos, {kMensajeArchivoNoAlmacenado.mid(1), mtWarning, TAvisoCaja::Caja::Comun});
            if (!valido)
                ::Avisar(Avisos,
                         {QStringLiteral("Error en la comunicación con el proveedor tecnológico.\rRevise la conexión "
                                         "a internet y/o los parámetros de factura electrónica."),
                          mtWarning, TAvisoCaja::Caja::Comun});
        } else {
            ::Avisar(Avisos, {QStringLiteral("Error en el timbrado del documento electrónico ") + documento +
                                  QStringLiteral(". ") + error + u'.',
                              mtWarning, TAvisoCaja::Caja::Comun});
        }
    } catch (const fb::Error&) {
        // A database error leaves at once, so neither control update below is made for this
        // attempt.
        throw;
    } catch (const plataforma::Error&) {
        ::Avisar(Avisos, {QStringLiteral("Error en la comunicación con el proveedor tecnológico.\rRevise la conexión a "
                                         "internet y/o los parámetros de factura electrónica."),
                          mtWarning, TAvisoCaja::Caja::Comun});
    }
    // Made after every attempt that gets this far, approved or not. When the connection failed
    // before an answer came, the response is recorded as empty with approval 0, next to the XML
    // that was built.
    ActualizarRespuestaControl(documento, fecha, respuesta, aprobado, dia);
    ActualizarEnvioControl(documento, fecha, envio, dia);
    return aprobado == 1;
}
