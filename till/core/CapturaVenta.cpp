/*
 * Keeps the sale being captured in memory data sets and derives its numbers, totals and payment
 * state. Crear must run once before NuevoDocumento, which empties the sets and adds the header
 * first and the empty line second, since a line copies its document type from the header. The
 * sets' handlers fill new rows and calculated fields; TotalizarDocumento copies the lines' sums
 * into the header, from which CalcularMaestro works out what is owed. The functions that query the
 * database share one query per connection, so each closes it on leaving.
 */
#include "till/core/CapturaVenta.h"

#include "common/FncQuorvi.h"
#include "common/Moneda.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/ParTransaccion.h"
#include "platform/Reloj.h"
#include "till/core/ConjuntosVenta.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"
#include "till/tender/NumeracionCaja.h"

#include <QScopeGuard>

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

using namespace datos;

TAlmacen DatosAlmacen;
TDatosVenta DatosVenta;

const QString kMensajeTopeUvt = QStringLiteral(
    "El valor de la factura supera el tope de las 5 UVT, artículo 13 de la Ley 2155\n\n"
    "Si desea cambiar el tipo de doumento por electrónico, podrá dejar la factura\n"
    "en espera, seleccionar la factura electrónica y recupere el documento en espera.\n\n"
    "...O continuar con la factura tipo POS.");

// ---- Store record -------------------------------------------------------------

QString TAlmacen::Texto(const QString& columna) const { return Columnas.value(columna).toString(); }

// Only an exact "S" counts as yes; a column that is null or was not read counts as no.
bool TAlmacen::Si(const QString& columna) const { return Texto(columna) == QLatin1String("S"); }

QString CodigoFormaPagoDefecto(int medio) {
    static const char* const kCodigos[] = {"10", "49", "48", "20", "71", "ZZZ", "34", "72"};
    // The numbers start at 1, the table at 0: 4 gives "20". Outside 1 to 8 the result is empty.
    return medio >= 1 && medio <= 8 ? QString::fromLatin1(kCodigos[medio - 1]) : QString();
}

void LeerFormasPago(TAlmacen& a) {
    for (int i = 1; i <= 8; ++i) {
        a.NombreFormaPago[size_t(i - 1)] = a.Texto(QStringLiteral("NOMBRE_FORMA_PAGO_%1").arg(i));
        // Trimmed so that a column of blanks also falls back on the default: a blank
        // CODIGO_FORMA_PAGO_2 gives "49".
        const QString codigo = a.Texto(QStringLiteral("CODIGO_FORMA_PAGO_%1").arg(i)).trimmed();
        a.CodigoFormaPago[size_t(i - 1)] = codigo.isEmpty() ? CodigoFormaPagoDefecto(i) : codigo;
    }
}

void CargarAlmacen(qint32 codigo, const QString& tipoInstalacion, const TCaja& caja, TAlmacen& a) {
    // Starts from an empty record so nothing of a store loaded earlier survives. If the code has
    // no row, the texts below come out empty and the numbers 0, without an error.
    a = TAlmacen{};
    a.Codigo = codigo;
    {
        // The inner block closes the query and ends the transaction guard before the fields are
        // derived; from there on only the copied columns are used.
        TParTransaccion par(DMPrincipal->IBTranEstacion);
        fb::Query& q = DMPrincipal->IBSql;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(
            QStringLiteral("SELECT ALMACEN.*, CIUDAD.CIU_NOMBRE AS NOMBRE_CIUDAD_ALMACEN\nFROM ALMACEN\n"
                           "LEFT JOIN CIUDAD ON (ALMACEN.CIUDAD = CIUDAD.CIU_CODIGO)\nWHERE ALMACEN.CODIGO = :CODIGO"));
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
        q.ExecQuery();
        if (!q.Eof()) {
            const QVariantList fila = q.Fila();
            // Each column is kept under the name the query reports, and the lookups below must use
            // that same spelling. A column absent from the table reads as an empty value, not as
            // an error.
            for (int i = 0; i < q.FieldCount() && i < fila.size(); ++i)
                a.Columnas.insert(q.FieldAt(i).Name(), fila.at(i));
        }
    }
    a.Descripcion = a.Texto(QStringLiteral("DESCRIPCION"));
    a.Nit = a.Texto(QStringLiteral("IDENTIFICACION")) + u'-' + a.Texto(QStringLiteral("VERIFICACION"));
    a.Direccion = a.Texto(QStringLiteral("DIRECCION"));
    a.Telefonos = a.Texto(QStringLiteral("TELEFONOS"));
    a.NombreCiudad = a.Texto(QStringLiteral("NOMBRE_CIUDAD_ALMACEN"));
    a.ResolucionFactura = a.Texto(QStringLiteral("RESOLUCION_FACTURA"));
    // The till's own print format wins over the store's when it has one.
    a.FormatoImpresion =
        caja.FormatoImpresion.isEmpty() ? a.Texto(QStringLiteral("FORMATO_IMPRESION")) : caja.FormatoImpresion;
    a.FormatoImpresionD = a.Texto(QStringLiteral("FORMATO_IMPRESIOND"));
    a.FormatoControl = a.Texto(QStringLiteral("FORMATO_CONTROL"));
    a.FormatoSeparacion = a.Texto(QStringLiteral("FORMATO_SEPARACION_ARTICULOS"));
    a.FormatoCotizacion = a.Texto(QStringLiteral("FORMATO_COTIZACION"));
    a.FormatoDevolucion = a.Texto(QStringLiteral("FORMATO_DEVOLUCION"));
    a.FormatoNotaCredito = a.Texto(QStringLiteral("FORMATO_NOTA_CREDITO"));
    a.FormatoBono = a.Texto(QStringLiteral("FORMATO_BONO"));
    a.FormatoRetiroParcial = a.Texto(QStringLiteral("FORMATO_RETIRO_PARCIAL"));
    // An installation of type "L" never demands a customer, whatever the store's row says.
    a.ClienteObligatorio = a.Si(QStringLiteral("CLIENTE_OBLIGATORIO")) && tipoInstalacion != QLatin1String("L");
    a.NumeroDecCantidad = qint16(a.Columnas.value(QStringLiteral("NUMERO_DEC_CANTIDAD")).toInt());
    a.NumeroDecValores = qint16(a.Columnas.value(QStringLiteral("NUMERO_DEC_VALORES")).toInt());
    // The column holds the rate multiplied by 10000: a stored 80 becomes 0.008.
    a.PorcentajeCree = a.Columnas.value(QStringLiteral("PORCENTAJE_CREE")).toDouble() / 10000.0;
    a.TiempoVigencia = a.Columnas.value(QStringLiteral("TIEMPO_VIGENCIA")).toInt();
    LeerFormasPago(a);
}

// ---- Numbers ------------------------------------------------------------------

QString SiguienteNumero(const QString& numero) {
    bool ok = false;
    // The result is a plain number, so leading zeros are lost: "0099" gives "100". Text with a
    // prefix, or empty text, raises ErrorConversion.
    const qlonglong n = numero.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw ErrorConversion(QStringLiteral("'%1' no es un valor entero válido").arg(numero));
    return QString::number(n + 1);
}

// Joins all the digits wherever they stand: "FV-0123" gives 123 and "A1B2" gives 12. Text without
// digits, or digits beyond 32 bits, gives 0, which ConsecutivoVigente takes as no number.
qint32 DigitosNumero(const QString& numero) {
    QString digitos;
    for (QChar c : numero)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    bool ok = false;
    const qint32 n = digitos.toInt(&ok, 10);
    return ok ? n : 0;
}

QString TextoEstadoPago(TEstadoPago estado) {
    // An exact payment shares the text for an amount still missing; only Devolver has its own.
    return estado == TEstadoPago::Devolver ? QStringLiteral("VALOR A DEVOLVER:") : QStringLiteral("FALTA POR PAGAR:");
}

// ---- The document -------------------------------------------------------------

TCapturaVenta::TCapturaVenta() {
    // A replaceable reader. The store's code is looked up at each call, not here, so the object
    // may be built before the store is loaded.
    LeerConsecutivo = [] { return LeerConsecutivoFactura(*DMPrincipal, DatosAlmacen.Codigo); };
}

void TCapturaVenta::Crear() {
    // Each set gets its columns, then its extra fields and handlers, and CreateDataSet comes last
    // for all of them. A field added later would not be part of the created set.
    DefinirCdsMaestro(CdsMaestro);
    for (const char* n : {"TotalCancelado", "FaltaPorCancelar", "TOTAL_VUELTAS", "SUBTOTAL", "TOTAL_DEVUELTO"})
        CdsMaestro.AddField(QString::fromLatin1(n), ftFloat, 0, fkCalculated);
    CdsMaestro.AddField(QStringLiteral("FaltaPorDevolver"), ftCurrency, 0, fkCalculated);
    // The handlers capture this object, so it must stay at the same address while its data sets
    // are in use.
    CdsMaestro.OnNewRecord = [this](TDataSet& ds) { NuevoMaestro(ds); };
    CdsMaestro.OnCalcFields = [this](TDataSet& ds) { CalcularMaestro(ds); };

    DefinirCdsDetalle(CdsDetalle);
    CdsDetalle.AddField(QStringLiteral("Vr_Neto"), ftFloat, 0, fkCalculated);
    CdsDetalle.OnNewRecord = [this](TDataSet& ds) { NuevaLinea(ds); };
    CdsDetalle.OnCalcFields = [this](TDataSet& ds) { CalcularLinea(ds); };

    DefinirCdsKit(CdsKit);
    CdsKit.OnNewRecord = [this](TDataSet& ds) {
        // A kit row takes the document type from the header's current row, so the header must
        // exist before a kit row is added.
        ds.FieldByName(QStringLiteral("TIPO_FACTURA"))
            .SetValue(CdsMaestro.FieldByName(QStringLiteral("TIPO_FACTURA")).Value());
    };
    DefinirCdsBases(CdsBases);
    DefinirCdsModalidadPago(CdsModalidadPago);
    CdsModalidadPago.OnNewRecord = [](TDataSet& ds) {
        ds.FieldByName(QStringLiteral("FECHA_CONSIGNACION")).SetAsDate(plataforma::Hoy());
        ds.FieldByName(QStringLiteral("BONO_INTERNO")).SetAsString(QStringLiteral("N"));
    };
    DefinirCdsCredito(CdsCredito);
    DefinirCdsSeriales(CdsSeriales);
    DefinirCdsNoExistencias(CdsNoExistencias);
    CdsNoExistencias.OnNewRecord = [](TDataSet& ds) { ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1); };
    DefinirCdsExistencias(CdsExistencias);
    CdsExistencias.OnNewRecord = [](TDataSet& ds) { ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1); };
    DefinirCdsRetencion(CdsReteFuente, QStringLiteral("CdsReteFuente"), QStringLiteral("VR_RETEFUENTE"));
    DefinirCdsRetencion(CdsReteIca, QStringLiteral("CdsReteIca"), QStringLiteral("VR_RETEICA"));
    DefinirCdsReteFactura(CdsReteFactura, QStringLiteral("CdsReteFactura"), QStringLiteral("VRT_RETEFUENTE"));
    DefinirCdsReteFactura(CdsReteFacturaIca, QStringLiteral("CdsReteFacturaIca"), QStringLiteral("VRT_RETEICA"));
    DefinirCdsClasificacion(CdsClasificacion);
    DefinirCdsServicios(CdsServicios);
    DefinirCdsProdExencion(CdsProdExencion);
    DefinirCdsAdditionalData(CdsAdditionalData);
    for (TClientDataSet* ds :
         {&CdsMaestro, &CdsDetalle, &CdsKit, &CdsBases, &CdsModalidadPago, &CdsCredito, &CdsSeriales, &CdsNoExistencias,
          &CdsExistencias, &CdsReteFuente, &CdsReteIca, &CdsReteFactura, &CdsReteFacturaIca, &CdsClasificacion,
          &CdsServicios, &CdsProdExencion, &CdsAdditionalData})
        ds->CreateDataSet();
}

void TCapturaVenta::NuevoDocumento(TDatosVenta& venta) {
    for (TClientDataSet* ds :
         {&CdsMaestro, &CdsDetalle, &CdsKit, &CdsBases, &CdsModalidadPago, &CdsCredito, &CdsSeriales, &CdsNoExistencias,
          &CdsExistencias, &CdsReteFuente, &CdsReteIca, &CdsReteFactura, &CdsReteFacturaIca, &CdsClasificacion,
          &CdsServicios, &CdsProdExencion}) {
        // A row still being edited is dropped first, so emptying the set does not meet a
        // half-finished edit.
        ds->Cancel();
        ds->EmptyDataSet();
    }
    FijarModoCaptura(0);
    SignoCantidad = 1;
    EnAbono = false;
    // Cleared before the header is added below, because NuevoMaestro chooses the invoice
    // resolution by these two values.
    EsContingencia = false;
    TipoContingencia = QStringLiteral("N");
    EsDocumentoElectronico = false;
    ElectronicoAlIdentificar = false;
    DevolucionEnCurso = false;
    LecturaPesoPendiente = false;
    MarcaDevolucionParcial = false;
    MarcaDevolucionCompleta = false;
    ArchivoDiaAnterior.clear();
    PrefijoDocumentoFE.clear();
    ModuloDocumentoFE = 0;
    PlanFinanciacion = false;
    DiasEntreCuotas = 0;
    // Both this and ConservarConsecutivo are reset before the empty line is added, so that line
    // gets number 1.
    UltimoConsecutivoLinea = 0;
    ConservarConsecutivo = false;
    // Lets the notice about the UVT limit appear again, once, for the new document.
    AvisoUvtDado = false;
    avisoUvtPendiente_ = false;
    ColumnaBusquedaActual = ColumnaBusquedaDefecto;
    venta.PrefijoDocumento.clear();
    venta.ModuloDocumento = 0;
    venta.ClaseDocumento = 0;
    venta.DocumentoElectronico.clear();
    // Adding the header uses up a pending number if one was set; otherwise the number is computed.
    AgregarEncabezado();
    // A new document is a POS invoice, no credit return, no note.
    CdsMaestro.Edit();
    CdsMaestro.FieldByName(QStringLiteral("TIPO_FACTURA")).SetAsInteger(1);
    CdsMaestro.FieldByName(QStringLiteral("DEV_CARTERA")).SetAsInteger(0);
    CdsMaestro.FieldByName(QStringLiteral("TIPO_NOTA")).SetAsInteger(0);
    CdsMaestro.Post();
    // Comes after the header's type is posted, since NuevaLinea copies TIPO_FACTURA from it and
    // would otherwise copy an unset value.
    AgregarLineaVacia();
}

void TCapturaVenta::AgregarEncabezado() {
    // Append runs NuevoMaestro, which fills the row; the Post right after makes it a stored row
    // that can be edited later.
    CdsMaestro.Append();
    CdsMaestro.Post();
}

void TCapturaVenta::AgregarLineaVacia() {
    // NuevaLinea fills the row during Append. This is the empty entry line that TotalizarDocumento
    // later takes out of the quantity.
    CdsDetalle.Append();
    CdsDetalle.Post();
}

void TCapturaVenta::NuevoMaestro(TDataSet& ds) {
    auto f = [&ds](const char* n) -> TField& { return ds.FieldByName(n); };
    // This call consumes the pending numbers, so adding a header has a side effect: a second
    // header would get a computed number.
    f("NUMERO_FACTURA").SetAsString(NumeroSiguienteDocumento());
    f("VERIFICACION").SetAsString(QString());
    f("TURNO").SetAsInteger(DatosTurno.Codigo);
    f("CAJA").SetAsInteger(CadenaAEntero(RegRutas.Caja));
    f("ESTADO").SetAsInteger(1);
    f("FECHA").SetAsDate(plataforma::Hoy());
    f("HORA").SetAsDateTime(plataforma::Ahora());
    f("NUMERO_ESPERA").SetAsString(QString());
    f("USUARIO").SetAsInteger(DatosCajero.Codigo);
    for (int i = 1; i <= 9; ++i) {
        ds.FieldByName(QStringLiteral("MODALIDAD%1").arg(i)).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("ABONO%1").arg(i)).SetAsFloat(0);
    }
    for (const char* n : {"TOTAL_PAGO", "TOTAL_DONACION", "TOTAL_ABONOS", "VALOR_CREDITO", "TOTAL_NETO", "DEV_BONO",
                          "DEV_CREDITO", "DEV_EFECTIVO", "DESCUENTO_CLIENTE"})
        f(n).SetAsFloat(0);
    for (const char* n : {"VOVIRI_ACTUAL", "TOTAL_VOVIRI_RED", "NUM_ITEMS_DEV", "NUM_ITEMS_FAC", "NUM_ART_FAC",
                          "NUM_ABONOS", "COD_ART_SEP"})
        f(n).SetAsInteger(0);
    f("TIEMPO_VOVIRI").SetAsInteger(DatosAlmacen.TiempoVigencia);
    f("TIPO_CLIENTE").SetAsString(QStringLiteral("S"));
    // The names are cut here to fixed lengths, so a longer one loses its end in the header; the
    // telephones keep only 10 characters.
    f("NOMBRE_TURNO").SetAsString(DatosTurno.Nombre.left(40));
    f("NOMBRE_CAJA").SetAsString(DatosCaja.Descripcion.left(60));
    f("NOMBRE_CAJERO").SetAsString(DatosCajero.Nombre.left(60));
    f("NOMBRE_ALMACEN").SetAsString(DatosAlmacen.Descripcion.left(60));
    f("NIT_ALMACEN").SetAsString(DatosAlmacen.Nit.left(20));
    f("DIRECCION_ALMACEN").SetAsString(DatosAlmacen.Direccion.left(60));
    f("CIUDAD_ALMACEN").SetAsString(DatosAlmacen.NombreCiudad.left(60));
    f("TELEFONO_ALMACEN").SetAsString(DatosAlmacen.Telefonos.left(10));
    f("CLASE_DESC_CLIENTE").SetAsString(QStringLiteral("N"));
    f("DOC_ORIGEN").SetAsString(QString());
    f("PORCREE").SetAsFloat(DatosAlmacen.PorcentajeCree);
    // The numbering type picks the store's resolution for 'A' and the till's otherwise. In
    // contingency the types P, V and C replace it; another type, such as the "N" a new document
    // starts with, keeps the first choice.
    QString resolucion = TipoNumeracion == u'A' ? DatosAlmacen.ResolucionFactura : DatosCaja.ResolucionFactura;
    if (EsContingencia) {
        if (TipoContingencia == QLatin1String("P"))
            resolucion = DatosAlmacen.Texto(QStringLiteral("RESOLUCION_FACTURA_FE"));
        else if (TipoContingencia == QLatin1String("V"))
            resolucion = DatosAlmacen.Texto(QStringLiteral("RESOLUCION_FACTURAD_FE"));
        else if (TipoContingencia == QLatin1String("C"))
            resolucion = DatosCaja.ResolucionFacturaFE;
    }
    f("RESOLUCION_FACTURA").SetAsString(resolucion.left(60));
    f("TIPO_FACT_ELECT").SetAsString(QStringLiteral("00"));
    f("VALOR_UVT").SetAsInteger(ValorUvt);
}

void TCapturaVenta::NuevaLinea(TDataSet& ds) {
    auto f = [&ds](const char* n) -> TField& { return ds.FieldByName(n); };
    for (const char* n : {"TIPO", "PESABLE", "CLASE_CONSUMO", "FIRME", "DOBLE_PUNTO", "ES_DEVOLUCION", "DEVUELTO"})
        f(n).SetAsString(QStringLiteral("N"));
    f("PUNTUAL").SetAsString(QStringLiteral("S"));
    f("CLASE").SetAsInteger(1);
    for (const char* n : {"VOVIRI", "VOVIRI_REDIMIR", "ITEMS_DEV", "ITEMS_FAC", "ART_FAC", "ES_ART_SEP"})
        f(n).SetAsInteger(0);
    f("ART_SEPARADO").SetAsCurrency(Moneda());
    f("CANTIDAD").SetAsFloat(1);
    f("PORCINCREMENTO").SetAsFloat(1);
    // A line can be added while the header set is closed or empty; the type is then left null
    // instead of being read from a row that does not exist.
    f("TIPO_FACTURA")
        .SetValue(CdsMaestro.Active() && CdsMaestro.RecordCount() > 0
                      ? CdsMaestro.FieldByName(QStringLiteral("TIPO_FACTURA")).Value()
                      : QVariant());
    f("PORCREE").SetAsFloat(DatosAlmacen.PorcentajeCree);
    if (!ConservarConsecutivo) {
        // The largest number in use, not the row count: after a deletion
        // the count would give a number a line still has.
        UltimoConsecutivoLinea = std::max(UltimoConsecutivoLinea, MayorConsecutivo()) + 1;
        f("CONSECUTIVO").SetAsInteger(UltimoConsecutivoLinea);
    }
}

int TCapturaVenta::MayorConsecutivo() const {
    const int campo = CdsDetalle.IndiceCampo(QStringLiteral("CONSECUTIVO"));
    int mayor = 0;
    // Reads the records by index and leaves the current row alone, which matters because
    // NuevaLinea calls this while a new row is being filled. Without lines the result is 0, so
    // numbering starts at 1.
    for (int i = 0; i < CdsDetalle.RecordCount(); ++i)
        mayor = std::max(mayor, CdsDetalle.ValorRegistro(i, campo).toInt());
    return mayor;
}

namespace {

// A sum without a value comes out as 0 here. Where the difference between 0 and no value matters,
// TotalizarDocumento tests IsNull itself.
double Agregado(const TClientDataSet& ds, const char* nombre) { return ds.AggregateByName(nombre).Value().toDouble(); }

}  // namespace

void TCapturaVenta::TotalizarDocumento() {
    const TClientDataSet& d = CdsDetalle;
    TClientDataSet& m = CdsMaestro;
    auto f = [&m](const char* n) -> TField& { return m.FieldByName(n); };
    // The header's calculated fields and its views follow the totals once.
    datos::TActualizacion lote(m);
    m.Edit();
    const double bruto = Agregado(d, "TOTAL_BRUTO"), descuento = Agregado(d, "TOTAL_DESCUENTO");
    f("TOTAL_BRUTO").SetAsFloat(bruto);
    f("TOTAL_DESCUENTO").SetAsFloat(descuento);
    for (const char* n : {"TOTAL_IVA", "TOTAL_CONSUMO", "TOTAL_NETO", "TOTAL_BRUTO_OFE"})
        f(n).SetAsFloat(Agregado(d, n));
    // These header fields are whole numbers, so the sums are rounded to the nearest, not
    // truncated.
    for (const char* n : {"TOTAL_VOVIRI", "TOTAL_VOVIRI_RED", "NUM_ITEMS_FAC", "NUM_ITEMS_DEV", "NUM_ART_FAC"})
        f(n).SetAsInteger(qint64(std::llround(Agregado(d, n))));
    // The taxable base: gross 1000 less discount 100 less an additional discount of 50 leaves 850.
    // The last two discounts come off further down, when they have a value.
    double base = bruto - descuento;
    // Each pair is the header's field and the lines' aggregate that feeds it; the two names are
    // not always the same.
    static constexpr const char* kOpcionales[][2] = {
        {"TOTAL_RETEICA", "TOTAL_RETEICA"},
        {"TOTAL_RETEIVA", "TOTAL_RETEIVA"},
        {"TOTAL_RETEFUENTE", "TOTAL_RETEFUENTE"},
        {"DTO_TOTAL_ADICIONAL", "TOTAL_DTO_ADICIONAL"},
        {"DTO_TOTAL", "TOTAL_DTO_TRANS"},
        {"TOTAL_CREE", "TOTAL_CREE"},
        {"TOTAL_PESO", "TOTAL_PESO"},
        {"EXENCION_IVA", "TOTAL_EXENCION_IVA"},
        {"TOTAL_IVA_EXENCION", "TOTAL_IVA_EXENCION"},
    };
    // Where the additional and the transaction discounts stand above: they
    // come off the base.
    constexpr size_t kDtoAdicional = 3, kDtoTransaccion = 4;
    // Stops the build if the table is reordered without moving the two indexes, which would
    // subtract the wrong totals from the base.
    static_assert(std::string_view(kOpcionales[kDtoAdicional][1]) == "TOTAL_DTO_ADICIONAL" &&
                  std::string_view(kOpcionales[kDtoTransaccion][1]) == "TOTAL_DTO_TRANS");
    // The optional totals, read once.
    std::array<std::optional<double>, std::size(kOpcionales)> opcionales;
    // An aggregate without a value stays unset, and its header field is then left as it was
    // instead of being overwritten with 0.
    for (size_t i = 0; i < std::size(kOpcionales); ++i) {
        const datos::TAggregate& a = d.AggregateByName(kOpcionales[i][1]);
        if (!a.IsNull())
            opcionales[i] = a.Value().toDouble();
    }
    for (size_t i : {kDtoAdicional, kDtoTransaccion})
        if (opcionales[i])
            base -= *opcionales[i];
    f("TOTALAIMPUESTOS").SetAsFloat(base);
    for (size_t i = 0; i < std::size(kOpcionales); ++i)
        if (opcionales[i]) {
            // The column's own type decides: small integer fields take the rounded sum, the others
            // the sum as it is.
            TField& campo = f(kOpcionales[i][0]);
            if (campo.DataType() == ftSmallint)
                campo.SetAsInteger(qint64(std::llround(*opcionales[i])));
            else
                campo.SetAsFloat(*opcionales[i]);
        }
    // The empty entry line counts 1 in the quantity sum.
    const double neto = f("TOTAL_NETO").AsFloat();
    // Three sold units and the empty line sum 4, and 4 - 1 = 3. Three returned units sum -3 + 1 =
    // -2, and 2 + 1 = 3. With a net of exactly 0 the header keeps the quantity it had.
    const double cantidad = Agregado(d, "TOTAL_CANTIDAD");
    if (neto > 0)
        f("TOTAL_CANTIDAD").SetAsFloat(cantidad - 1);
    else if (neto < 0)
        f("TOTAL_CANTIDAD").SetAsFloat(std::fabs(cantidad) + 1);
    m.Post();
}

QString TCapturaVenta::NumeroCalculado() const {
    // Without a reader the consecutive is empty, and the result is then empty or just the prefix.
    const QString consecutivo = LeerConsecutivo ? LeerConsecutivo() : QString();
    // The prefix is added only when the numbering is kept in parts: prefix "FV" and consecutive
    // "120" give "FV120". Otherwise the consecutive is returned exactly as read.
    if (TipoNumeracion == u'A' && DatosAlmacen.Si(QStringLiteral("CONSECUTIVOXPARTES")))
        return DatosAlmacen.Texto(QStringLiteral("PREFIJO_FACTURA")) + consecutivo;
    if (TipoNumeracion == u'C' && DatosCaja.ConsecutivoXPartes == QLatin1String("S"))
        return DatosCaja.PrefijoFactura + consecutivo;
    return consecutivo;
}

QString TCapturaVenta::NumeroSiguienteDocumento() {
    // Slot 1 wins over slot 0. Both are cleared even though one is used, so neither can reach a
    // later document.
    QString numero = !pendientes_[1].isEmpty() ? pendientes_[1] : pendientes_[0];
    pendientes_[0].clear();
    pendientes_[1].clear();
    return numero.isEmpty() ? NumeroCalculado() : numero;
}

bool TCapturaVenta::ConsecutivoVigente() const {
    // The same order of preference as NumeroSiguienteDocumento, but without clearing anything, so
    // asking does not use up the number. Keep the two in step, or this would check a number other
    // than the one the document gets.
    const QString numero = !pendientes_[1].isEmpty()   ? pendientes_[1]
                           : !pendientes_[0].isEmpty() ? pendientes_[0]
                                                       : NumeroCalculado();
    return DigitosNumero(numero) != 0;
}

// A slot outside the container makes at throw std::out_of_range.
void TCapturaVenta::FijarNumeroPendiente(int slot, const QString& numero) { pendientes_.at(size_t(slot)) = numero; }

void TCapturaVenta::FijarModoCaptura(int modo) {
    // Only modes 0 and 1 set the sign. The others keep it, so passing from a return (1) to the
    // quantity mode (6) still captures with -1.
    ModoCaptura = modo;
    if (modo == 0)
        SignoCantidad = 1;
    else if (modo == 1)
        SignoCantidad = -1;
}

QString TCapturaVenta::TextoModoCaptura() const {
    switch (ModoCaptura) {
    case 0:
        return CapturaConValores ? QStringLiteral("(Captura Productos y valores)")
                                 : QStringLiteral("(Captura Productos)");
    case 1: return QStringLiteral("(Devolución Productos)");
    case 2: return QStringLiteral("(Búsqueda de Registros)");
    case 3: return QStringLiteral("Clientes Frecuentes - Digite la cédula del cliente:");
    case 4: return QStringLiteral("(Redimir Voviri)");
    case 5: return QStringLiteral("(Comentarios)");
    case 6: return QStringLiteral("(Cantidad diferente de uno)");
    case 7: return QStringLiteral("(Cambio de precio unitario)");
    case 8: return QStringLiteral("(Separación de Artículo)");
    default: return QString();
    }
}

bool TCapturaVenta::TomarAvisoUvt() {
    // Reading the mark clears it, so one crossing of the limit gives one box. AvisoUvtDado stays
    // set and prevents another until the next document.
    const bool pendiente = avisoUvtPendiente_;
    avisoUvtPendiente_ = false;
    return pendiente;
}

void TCapturaVenta::CalcularLinea(TDataSet& ds) {
    auto f = [&ds](const char* n) -> TField& { return ds.FieldByName(n); };
    f("Vr_Neto").SetAsFloat(f("VR_BASE").AsFloat() + f("VR_IVA").AsFloat() + f("VR_CONSUMO").AsFloat());
    // The return ends by itself once the lines' gross turns positive: a returned 5000 followed by
    // a sold 8000 sums 3000. From then on FiltrarFuncionCaptura, given this flag, goes by the
    // label's sets.
    if (DevolucionEnCurso && Agregado(CdsDetalle, "TOTAL_BRUTO") > 0)
        DevolucionEnCurso = false;
    // A box here could re-enter the data set: only mark it due; the screen
    // shows it once the post is over.
    if (!AvisoUvtDado && EtiquetaDocumento == kEtiquetaFactura && !ElectronicoAlIdentificar && ValorUvt > 0 &&
        Agregado(CdsDetalle, "TOTAL_NETO") > 5.0 * ValorUvt) {
        // The limit is strict: with a UVT of 40000 a net of exactly 200000 gives no notice. A UVT
        // of 0, which LeerValorUvt returns without a row, turns the notice off. Setting this first
        // keeps later recalculations from marking it again.
        AvisoUvtDado = true;
        avisoUvtPendiente_ = true;
    }
}

void TCapturaVenta::CalcularMaestro(TDataSet& ds) {
    auto f = [&ds](const char* n) -> TField& { return ds.FieldByName(n); };
    double cancelado = 0;
    for (const char* n : {"MODALIDAD1", "MODALIDAD2", "MODALIDAD3", "MODALIDAD4", "MODALIDAD5", "MODALIDAD6",
                          "MODALIDAD7", "MODALIDAD8", "MODALIDAD9"})
        cancelado += f(n).AsFloat();
    const double neto = f("TOTAL_NETO").AsFloat();
    // Positive means money still missing, negative means change due: a net of 50000 paid with
    // 60000 gives -10000. Donations and the header's payments on account are added to what has to
    // be covered.
    const double falta = neto - cancelado + f("TOTAL_DONACION").AsFloat() + f("TOTAL_ABONOS").AsFloat();
    f("TotalCancelado").SetAsFloat(cancelado);
    f("FaltaPorCancelar").SetAsFloat(falta);
    f("SUBTOTAL").SetAsFloat(neto + f("TOTAL_ABONOS").AsFloat() + f("TOTAL_DONACION").AsFloat());
    double devuelto = 0;
    for (const char* n :
         {"DEV_BONO", "DEV_CREDITO", "DEV_EFECTIVO", "DEV_TDEBITO", "DEV_TCREDITO", "DEV_CHEQUE", "DEV_VALE"})
        devuelto += f(n).AsFloat();
    f("TOTAL_DEVUELTO").SetAsFloat(devuelto);
    // What TOTAL_VUELTAS holds depends on the screen that is open; with neither the payment nor
    // the refund screen open, this handler does not assign it.
    if (PagoEnPantalla) {
        double vueltas = 0;
        TEstadoPago estado = TEstadoPago::Exacto;
        // The field holds the size of the difference and EstadoPago its direction: -10000 shows
        // 10000 with Devolver, and 0 stays Exacto.
        if (falta > 0) {
            vueltas = falta;
            estado = TEstadoPago::FaltaPorPagar;
        } else if (falta < 0) {
            vueltas = std::fabs(falta);
            estado = TEstadoPago::Devolver;
        }
        f("TOTAL_VUELTAS").SetAsFloat(vueltas);
        EstadoPago = estado;
        // Both callbacks are optional. They run inside the header's calculation, so they fire at
        // each recalculation and not only when the amount changes.
        if (OnEstadoPago)
            OnEstadoPago(estado);
        if (OnTotalVisor)
            OnTotalVisor(vueltas);
    } else if (ReembolsoEnPantalla) {
        // A refund only looks at a negative balance; otherwise the amount to return is not set
        // here.
        if (falta < 0) {
            f("TOTAL_VUELTAS").SetAsFloat(std::fabs(falta));
            if (OnTotalVisor)
                OnTotalVisor(std::fabs(falta));
        }
        const int tipoDev = f("TIPO_DEV").AsInteger();
        const double abonos = f("VR_DEV_ABONOS").AsFloat();
        // Read after the assignment above, so it already holds the new amount.
        const double vueltas = f("TOTAL_VUELTAS").AsFloat();
        // Types 0 to 2, and 3 without payments on account, measure against the change: 10000 due
        // with 4000 given back leaves 6000. Type 3 with such payments measures against them
        // instead. For another type, or a negative amount, the field is not assigned.
        if ((tipoDev >= 0 && tipoDev <= 2) || (tipoDev == 3 && abonos == 0))
            f("FaltaPorDevolver").SetAsCurrency(Moneda::DesdeDouble(vueltas - devuelto));
        else if (tipoDev == 3 && abonos > 0)
            f("FaltaPorDevolver").SetAsCurrency(Moneda::DesdeDouble(abonos - devuelto));
    }
}

QString ColumnaBusquedaCaja(QChar orden) {
    if (orden == u'N')
        return QStringLiteral("NOMBRE");
    if (orden == u'R')
        return QStringLiteral("REFERENCIA");
    // A letter other than N or R, in lower case too, searches by bar code.
    return QStringLiteral("CODIGO_BARRAS");
}

qint32 LeerValorUvt() {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("SELECT FIRST 1 VALOR_UVT FROM PARAMETROS_GENERALES"));
    q.ExecQuery();
    // 0 stands for no row, and CalcularLinea treats it as no limit to watch.
    return q.Eof() ? 0 : q.FieldByName(QStringLiteral("VALOR_UVT")).AsInteger();
}

bool EsDiaExencionIva(const QDate& dia) {
    // Opened before the table check because the check works inside this same transaction.
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    // A station file without the table simply has no exempt days; querying it directly would raise
    // an error instead.
    if (!fb::ExisteTabla(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, QStringLiteral("FECHA_EXENCION_IVA")))
        return false;
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM FECHA_EXENCION_IVA WHERE FEI_FECHA = :FECHA"));
    q.ParamByName(QStringLiteral("FECHA")).SetDate(dia);
    q.ExecQuery();
    // A count returns one row even when nothing matches, so no Eof test is needed.
    return q.FieldAt(0).AsInteger() > 0;
}

qint32 LeerComandoPole(qint32 caja) {
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query& q = DMPrincipal->IBSqlAdm;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    // Selects every column instead of naming COMANDO_POLE, because a database without that column
    // would reject the query. HasField then tells the two cases apart, and both a missing column
    // and a missing row give 0.
    q.SetSQL(QStringLiteral("SELECT * FROM CAJA WHERE CODIGO = :CAJA"));
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(caja);
    q.ExecQuery();
    if (q.Eof() || !q.HasField(QStringLiteral("COMANDO_POLE")))
        return 0;
    return q.FieldByName(QStringLiteral("COMANDO_POLE")).AsInteger();
}

int DefinicionesSinEstandarDian() {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    // As with the exemption dates, a station file without the table counts as 0 instead of
    // failing.
    if (!fb::ExisteTabla(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, QStringLiteral("FEL_DOCUMENTOS")))
        return 0;
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(
        QStringLiteral("SELECT COUNT(*) SINESTANDAR FROM FEL_DOCUMENTOS WHERE FDO_ACTIVO = 1 AND FDO_CLASE NOT "
                       "IN(2,3) AND FDO_ESTANDAR_DIAN =:ESTANDAR_DIAN"));
    q.ParamByName(QStringLiteral("ESTANDAR_DIAN")).SetString(QString());
    q.ExecQuery();
    return q.FieldAt(0).AsInteger();
}

void ActualizarConsecutivosNotas(qint32 caja) {
    // Held as variants so the values pass from one database to the other as read, without going
    // through an integer.
    QVariant devolucion, notaAjuste;
    {
        // The station's query and transaction guard end with this block, before the store database
        // is opened for the update.
        TParTransaccion par(DMPrincipal->IBTranEstacion);
        fb::Query& q = DMPrincipal->IBSql;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(
            QStringLiteral("SELECT CONSECUTIVO_DEVOLUCION, CONSECUTIVO_NOTA_AJUSTE FROM CAJA WHERE CODIGO = :CAJA"));
        q.ParamByName(QStringLiteral("CAJA")).SetInteger(caja);
        q.ExecQuery();
        // Without a row for this till nothing is written, so the store's numbers are not
        // overwritten with unset values.
        if (q.Eof())
            return;
        devolucion = q.FieldAt(0).AsVariant();
        notaAjuste = q.FieldAt(1).AsVariant();
    }
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query& q = DMPrincipal->IBSqlAdm;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(
        QStringLiteral("UPDATE CAJA SET CONSECUTIVO_DEVOLUCION =:DEVOLUCION, CONSECUTIVO_NOTA_AJUSTE=:NOTAAJUSTE WHERE "
                       "CODIGO =:CAJA"));
    q.ParamByName(QStringLiteral("DEVOLUCION")) = devolucion;
    q.ParamByName(QStringLiteral("NOTAAJUSTE")) = notaAjuste;
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(caja);
    q.ExecQuery();
    // Confirmed only once the update has run; an error in it leaves by exception before reaching
    // this line.
    par.Confirmar();
}
