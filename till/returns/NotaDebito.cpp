/*
 * Prepares a debit note from an existing invoice: it opens a day file filtered to eligible
 * invoices, loads the lines of the current one and copies the ticked lines into the capture
 * screen's sets. The calls follow that order, AbrirFecha, CargarLineas, then CargarEnCaptura, and
 * the last two work on whatever record Base.CdsFacturas stands on, so the position must not move
 * between them. The free functions serve the checks and numbering around the note: whether the
 * station defines such a document, and what the store's counter holds.
 */
#include "till/returns/NotaDebito.h"

#include "common/Moneda.h"
#include "till/core/CapturaVenta.h"
#include "till/returns/CargaDevolucion.h"

using datos::TDataSet;

// Keep the order when adding reasons: the note stores the position + 1, so "Cambio del valor", at
// position 2, is saved as 3.
const QStringList& MotivosNotaDebito() {
    static const QStringList motivos = {QStringLiteral("Intereses"), QStringLiteral("Gastos por cobrar"),
                                        QStringLiteral("Cambio del valor"), QStringLiteral("Otros")};
    return motivos;
}

// A WHERE fragment that expects the invoice header table under the alias M. COALESCE and the IS
// NULL test are needed because a comparison with NULL is not true in SQL: without them an invoice
// with a null DOC_RELACION, or lines with a null DEV_PARCIAL, would drop out.
QString CondicionFacturasNotaDebito() {
    return QStringLiteral(
        "M.NUMERO_FACTURA NOT STARTING WITH 'DEV' "
        "AND (COALESCE(M.DOC_RELACION, '') = '' OR M.DOC_RELACION = 'DEV-PARCIAL') "
        "AND EXISTS (SELECT 1 FROM MOVIMIENTOD D WHERE D.NUMERO_FACTURA = M.NUMERO_FACTURA "
        "AND D.TIPO_FACTURA = M.TIPO_FACTURA AND (D.DEV_PARCIAL <> 'S' OR D.DEV_PARCIAL IS NULL)) "
        "AND COALESCE(M.PREFIJO_FE, '') <> '' AND M.MODULO_FE IS NOT NULL AND COALESCE(M.OPERATION_TYPE, '') <> ''");
}

bool ExisteDefinicionNotaDebito(fb::Transaction& estacion) {
    fb::Query q(estacion.DB(), estacion,
                QStringLiteral("SELECT COUNT (*) EXISTE FROM FEL_DOCUMENTOS WHERE FDO_CLASE = 3"));
    q.ExecQuery();
    // COUNT returns a row even when nothing matches, so the value decides, not the presence of a
    // row.
    return !q.Eof() && q.FieldAt(0).AsInteger() > 0;
}

// Reads without the lock, so two tills capturing at once can show the same number.
QString NumeroNotaDebito(fb::Transaction& tienda, qint32 almacen) {
    return LeerConsecutivoNotaDebito(tienda.DB(), tienda, almacen, false).Numero();
}

TConsecutivoNotaDebito LeerConsecutivoNotaDebito(fb::Database& tienda, fb::Transaction& tr, qint32 almacen,
                                                 bool bloquear) {
    fb::Query q(tienda, tr,
                QStringLiteral("SELECT PREFIJO_NOTADEBITO_FE PREFIJO, CONSECUTIVO_NOTADEBITO_FE CONSECUTIVO FROM "
                               "ALMACEN WHERE CODIGO = :ALMACEN") +
                    (bloquear ? QStringLiteral(" WITH LOCK") : QString()));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    q.ExecQuery();
    // A store without an ALMACEN row gives two empty texts, the same result as a counter not set:
    // Numero() is then empty.
    if (q.Eof())
        return {};
    return {q.FieldAt(0).AsString().trimmed(), q.FieldAt(1).AsString().trimmed()};
}

TNotaDebito::TNotaDebito() : Base(TOpcionesBaseFecha::NotaDebito()) {
    // Set once here, before a day file can be opened through AbrirFecha.
    Base.CondicionLista = CondicionFacturasNotaDebito();
}

void TNotaDebito::AbrirFecha(const QDate& fecha, TCapturaVenta* captura) {
    Base.AbrirBaseFecha(fecha, captura);
    if (Base.CdsFacturas.Active()) {
        // The descending index puts the highest NUMERO_FACTURA first, and First() makes it the
        // current invoice.
        Base.CdsFacturas.AddIndex(QStringLiteral("NUMERO"), QStringLiteral("NUMERO_FACTURA"), datos::ixDescending);
        Base.CdsFacturas.SetIndexName(QStringLiteral("NUMERO"));
        Base.CdsFacturas.First();
    }
    const TAperturaFecha& a = Base.UltimaApertura();
    // Only an existing file that is neither today's nor the test file is recorded. In the other
    // cases ArchivoDiaOrigen keeps the value it had; this method does not clear it.
    if (captura && a.Existe && a.Archivo != Base.ArchivoHoy && a.Archivo != kArchivoPruebasFE)
        captura->ArchivoDiaOrigen = a.Archivo;
}

// Active() is tested first so that a set that was not opened counts as having no invoices.
bool TNotaDebito::HayFacturas() const { return Base.CdsFacturas.Active() && !Base.CdsFacturas.IsEmpty(); }

// Trimmed, so a value made only of blanks counts as no CUFE, both in BuscarCufe and in
// CargarEnCaptura.
QString TNotaDebito::CufeOrigen() const {
    return Base.CdsFacturas.FieldByName(QStringLiteral("CUFE_ORIGEN")).AsString().trimmed();
}

bool TNotaDebito::BuscarCufe() const {
    const TDataSet& f = Base.CdsFacturas;
    return !f.FieldByName(QStringLiteral("PREFIJO_FE")).AsString().trimmed().isEmpty() &&
           f.FieldByName(QStringLiteral("MODULO_FE")).AsInteger() > 0 && CufeOrigen().isEmpty();
}

void TNotaDebito::CargarLineas() {
    // The rows and field definitions of the previously chosen invoice are dropped before the new
    // query is loaded.
    CdsLineas.Close();
    CdsLineas.ClearFields();
    const TDataSet& f = Base.CdsFacturas;
    fb::Transaction tr(Base.IBDatabase);
    tr.StartTransaction();
    // The shared line query is wrapped as a subselect to add the MARCA column without changing it.
    // The constant 'S' makes each line start ticked.
    fb::Query q(Base.IBDatabase, tr,
                QStringLiteral("SELECT L.*, CAST('S' AS CHAR(1)) AS MARCA FROM (") + ConsultaLineasFactura() +
                    QStringLiteral(") L"));
    q.ParamByName(QStringLiteral("FACTURA")).SetString(f.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
    q.ParamByName(QStringLiteral("TIPO")).SetInteger(f.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger());
    q.ExecQuery();
    CdsLineas.CargarConsulta(q);
    // The rows now live in CdsLineas, so the query and its transaction can end before the cashier
    // starts ticking.
    q.Close();
    tr.Commit();
    CdsLineas.First();
}

namespace {}  // namespace

// Replaces the capture's detail with the ticked lines and overwrites the header fields set below;
// other header fields keep their values. Needs a current invoice and CdsLineas loaded for that
// same invoice. With no line ticked the detail ends up empty.
void TNotaDebito::CargarEnCaptura(TCapturaVenta& captura, const QString& cufe) {
    const TDataSet& f = Base.CdsFacturas;
    const auto texto = [&](const char* c) { return f.FieldByName(QString::fromLatin1(c)).AsString().trimmed(); };
    TDataSet& m = captura.CdsMaestro;
    // A header already being inserted or edited is used as it is; Edit() is only for one at rest.
    if (m.State() == datos::dsBrowse)
        m.Edit();
    const auto poner = [&](const char* c, const QVariant& v) { m.FieldByName(QString::fromLatin1(c)).SetValue(v); };
    const QString numero = texto("NUMERO_FACTURA");
    // The CUFE stored with the invoice wins over the one passed in, which only fills the gap.
    const QString cufeOrigen = CufeOrigen().isEmpty() ? cufe : CufeOrigen();
    const QString timbrado = texto("FECHA_TIMBRADO");
    poner("NUMERO_FACTURA", numero);
    poner("CLIENTE", texto("CLIENTE"));
    poner("NOMBRECOMPLETO", texto("NOMBRES") + u' ' + texto("APELLIDOS"));
    poner("DOC_ORIGEN", numero);
    // TIPO_FACTURA becomes the note's own 3 on the next line, so the invoice's type is kept in
    // FUNDACION.
    poner("FUNDACION", f.FieldByName(QStringLiteral("TIPO_FACTURA")).Value());
    poner("TIPO_FACTURA", 3);
    poner("FECHA_ORIGEN", f.FieldByName(QStringLiteral("FECHA")).Value());
    poner("CUFE_ORIGEN", cufeOrigen);
    poner("OPERATION_TYPE", QStringLiteral("30"));
    poner("DEVOLUCION_TAG", Motivo + 1);
    // value() gives an empty text for a position outside the list instead of failing.
    poner("DEVOLUCION_DESC", MotivosNotaDebito().value(Motivo));
    poner("VALOR_CUFE", cufeOrigen);
    poner("FECHA_TIMBRADO", timbrado);
    poner("DOCUMENTO_REFERENCIA", numero + u' ' + timbrado);
    m.Post();
    captura.EtiquetaDocumento = kEtiquetaNotaDebito;

    datos::TClientDataSet& d = captura.CdsDetalle;
    // A line left half edited is abandoned before the set is emptied.
    d.Cancel();
    d.EmptyDataSet();
    captura.CdsKit.EmptyDataSet();
    for (CdsLineas.First(); !CdsLineas.Eof(); CdsLineas.Next()) {
        if (CdsLineas.FieldByName(QStringLiteral("MARCA")).AsString() != QLatin1String("S"))
            continue;
        const int clase = CdsLineas.FieldByName(QStringLiteral("CLASE_CONCEPTO")).AsInteger();
        d.Append();
        CopiarCampo(d, "CONSECUTIVO", CdsLineas, "CONSECUTIVO");
        CopiarCampo(d, "CODIGO_CONCEPTO", CdsLineas, "CODIGO_CONCEPTO");
        CopiarCampo(d, "SUBCODIGO", CdsLineas, "SUBCODIGO");
        d.FieldByName(QStringLiteral("CLASE")).SetAsInteger(clase);
        CopiarCampo(d, "TEXTO", CdsLineas, "TEXTO");
        CopiarCampo(d, "CLASIFICACION", CdsLineas, "CLASIFICACION");
        // Lines of a class other than 1 or 2 go in with texts and codes only: their quantity stays
        // null and no amounts are copied.
        d.FieldByName(QStringLiteral("CANTIDAD")).Clear();
        if (clase == 1 || clase == 2) {
            d.FieldByName(QStringLiteral("ART_FAC")).SetAsInteger(0);
            if (clase == 1) {
                CopiarCampo(d, "REFERENCIA", CdsLineas, "REFERENCIA");
                CopiarCampo(d, "CODIGO_BARRAS", CdsLineas, "CODIGO_BARRAS");
                CopiarCampo(d, "TIPO", CdsLineas, "TIPO");
                CopiarCampo(d, "NOMBRE_UNIDAD", CdsLineas, "NOMBRE_UNIDAD");
                // ART_FAC is 1 only for class 1, which also carries reference, barcode and unit;
                // class 2 keeps the 0 set above.
                d.FieldByName(QStringLiteral("ART_FAC")).SetAsInteger(1);
            }
            const double cantidad = CdsLineas.FieldByName(QStringLiteral("CANTIDAD")).AsFloat();
            const Moneda total = CdsLineas.FieldByName(QStringLiteral("VALOR_TOTAL_CAPTURA")).AsCurrency();
            // The unit price is worked back from the line total: 30000 over a quantity of 3 gives
            // 10000. A zero quantity gives 0 rather than a division by zero, and a negative result
            // is turned positive, so -30000 over 3 also gives 10000.
            Moneda unitario = cantidad == 0 ? Moneda() : total / cantidad;
            if (unitario < Moneda())
                unitario = -unitario;
            // The captured quantity is the line's SALDO, while the price above was divided by its
            // CANTIDAD.
            CopiarCampo(d, "CANTIDAD", CdsLineas, "SALDO");
            d.FieldByName(QStringLiteral("VR_UNITARIO")).SetAsFloat(unitario.ADouble());
            d.FieldByName(QStringLiteral("VR_TOTAL")).SetAsFloat(total.ADouble());
            CopiarCampo(d, "TF_IVA", CdsLineas, "TARIFA_IVA");
            CopiarCampo(d, "TF_CONSUMO", CdsLineas, "TARIFA_CONSUMO");
            CopiarCampo(d, "TF_DESCUENTO", CdsLineas, "TARIFA_DESCUENTO");
            CopiarCampo(d, "VR_IVA", CdsLineas, "VALOR_IVA");
            CopiarCampo(d, "VR_CONSUMO", CdsLineas, "VALOR_CONSUMO");
            CopiarCampo(d, "VR_DESCUENTO", CdsLineas, "VALOR_DESCUENTO");
            CopiarCampo(d, "VR_BASE", CdsLineas, "VALOR_BASE");
            // Two different totals are kept: VR_BRUTO takes VALOR_TOTAL, and VR_TOTAL above takes
            // VALOR_TOTAL_CAPTURA.
            CopiarCampo(d, "VR_BRUTO", CdsLineas, "VALOR_TOTAL");
            d.FieldByName(QStringLiteral("FIRME")).SetAsString(QStringLiteral("S"));
            CopiarCampo(d, "TF_RETEICA", CdsLineas, "TARIFA_RETEICA");
            CopiarCampo(d, "TF_RETEIVA", CdsLineas, "TARIFA_RETEIVA");
            CopiarCampo(d, "TF_RETEFUENTE", CdsLineas, "TARIFA_RETEFUENTE");
            CopiarCampo(d, "VR_RETEICA", CdsLineas, "VALOR_RETEICA");
            CopiarCampo(d, "VR_RETEIVA", CdsLineas, "VALOR_RETEIVA");
            CopiarCampo(d, "VR_RETEFUENTE", CdsLineas, "VALOR_RETEFUENTE");
            CopiarCampo(d, "DTO_TOTAL_TRAN", CdsLineas, "DTO_TOTAL_TRAN");
            CopiarCampo(d, "DTO_TRAN_ADICIONAL", CdsLineas, "DTO_TRAN_ADICIONAL");
            CopiarCampo(d, "TF_DTO_TRAN_ADICIONAL", CdsLineas, "TF_DTO_TRAN_ADICIONAL");
            CopiarCampo(d, "SERIAL", CdsLineas, "SERIAL");
            CopiarCampo(d, "VALOR_CREE", CdsLineas, "VALOR_AUTORETECREE");
        }
        d.Post();
    }
    d.First();
}
