/*
 * Brings stored quotes back into the capture, in two ways. To invoice, CargarCotizaciones loads a
 * customer's quotes with their open lines, the quantity wanted is put in each line's FACTURAR, and
 * Importar replaces the sale in progress with those lines. To reprint, BuscarCotizacionesAbiertas
 * lists a day's open quotes and CargarCotizacion puts one whole quote in the capture and fills the
 * print data. Both ways build their lines in LlenarLineaCotizacion, whose reimpresion flag decides
 * how price and total are derived. Quotes and customers are read from the store database, product
 * data from the station's.
 */
#include "till/documents/Cotizaciones.h"

#include "common/FncQuorvi.h"
#include "platform/ParTransaccion.h"
#include "platform/Reloj.h"
#include "till/core/CapturaVenta.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/login/IngresoCaja.h"
#include "till/printing/DatosImpresionCaja.h"

#include <QScopeGuard>

using namespace datos;

namespace {

void Informar(const QString& texto) { MensajeDlg(texto, kTituloCaja, mtInformation, mbOK); }

// Needs COTIZACIOND under the alias D. The lines to invoice and the reprint share this list, and
// LlenarLineaCotizacion reads its columns by name, so a column dropped here fails in both.
const QString kColumnasDetalle = QStringLiteral(
    "D.ALMACEN, D.NUMERO_COTIZACION, D.CONSECUTIVO, D.CODIGO_CONCEPTO, D.SUBCODIGO, D.CLASE_CONCEPTO, D.TEXTO, "
    "D.VALOR_UNITARIO, D.CANTIDAD, D.CANTIDAD_FACTURADA, D.VALOR_TOTAL, D.TARIFA_IVA, D.TARIFA_CONSUMO, "
    "D.TARIFA_DESCUENTO, D.VALOR_IVA, D.VALOR_CONSUMO, D.VALOR_DESCUENTO, D.VALOR_BASE, D.CLASIFICACION, "
    "D.VALOR_TOTAL_CAPTURA, D.CLASE_MOVIMIENTO, D.CODIGO_EMPAQUE, D.CANTIDAD_EMPAQUE, D.UTILIZA_EMPAQUE");
// In SQL, joining a null gives null, so COALESCE keeps a customer without APELLIDOS from losing
// the whole name: 'A' with null gives "A", with 'B' it gives "A B".
const QString kNombreCompleto = QStringLiteral("C.NOMBRES || COALESCE(' ' || C.APELLIDOS, '') NOMBRECOMPLETO");
// Ends in a comma because kNombreCompleto is always appended after it. It needs the aliases M for
// the quote and C, through that addition, for the customer.
const QString kColumnasMaestro = QStringLiteral(
    "M.ALMACEN, M.NUMERO_COTIZACION, M.FECHA, M.CAJA, M.TURNO, M.USUARIO, M.CLIENTE, M.VENDEDOR, M.TOTAL_BRUTO, "
    "M.TOTAL_DESCUENTO, M.TOTAL_IVA, M.TOTAL_CONSUMO, M.TOTAL_NETO, M.OBSERVACIONES_COTIZACION, ");

// The product's barcode, reference and kind on the station file.
struct TDatosProducto {
    bool Existe = false;
    QString CodigoBarras, Referencia, Tipo;
};
// Runs on a query the caller keeps for all its lines; the guard closes it on every way out so that
// it can take the next SQL. A product the station does not have returns empty texts, and the quote
// line is still filled with them.
TDatosProducto LeerProducto(fb::Query& q, int codigo, int subcodigo) {
    q.SetSQL(
        QStringLiteral("SELECT CODIGO_BARRAS, REFERENCIA, TIPO FROM PRODUCTO "
                       "WHERE CODIGO = :CODIGO AND SUBCODIGO = :SUBCODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
    q.ExecQuery();
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    TDatosProducto p;
    if (!q.Eof()) {
        p.Existe = true;
        p.CodigoBarras = q.FieldAt(0).AsString();
        p.Referencia = q.FieldAt(1).AsString();
        p.Tipo = q.FieldAt(2).AsString();
    }
    return p;
}

// An existing product of an electronic document lacks its unit, its kind or
// its standard code.
bool FaltanDatosElectronicos(fb::Query& q, int codigo, int subcodigo) {
    // Which column is the standard code depends on PRODUCT_TYPE: '010' looks at CODE_GTIN, '999'
    // at the product's own code. A kind outside the four listed gives null.
    q.SetSQL(QStringLiteral(
        "SELECT CODE_UNIT, PRODUCT_TYPE, CASE PRODUCT_TYPE WHEN '001' THEN CODE_UNSPSC WHEN '010' THEN CODE_GTIN "
        "WHEN '020' THEN CODE_TARIFF_HEADING WHEN '999' THEN CAST(CODIGO AS VARCHAR(20)) END STANDARD_CODE "
        "FROM PRODUCTO WHERE CODIGO = :CODIGO AND SUBCODIGO = :SUBCODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
    q.ExecQuery();
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    // A product that is not on the station file is not reported as lacking data.
    if (q.Eof())
        return false;
    // The three columns in the order of the SELECT. Trimming makes a value of blanks count as
    // absent.
    for (int i = 0; i < 3; ++i)
        if (q.FieldAt(i).AsString().trimmed().isEmpty())
            return true;
    return false;
}

// Fills the sale line from the quote line (its quantity cantidad), then
// recomputes it with its bases.
void LlenarLineaCotizacion(TCapturaVenta& c, const TDataSet& d, double cantidad, const TDatosProducto& p,
                           bool reimpresion, const TRecalcularLinea& recalcular) {
    // Always appends at the end of the capture's lines and leaves the new line posted and current,
    // which the reprint relies on when it prints from it.
    TClientDataSet& l = c.CdsDetalle;
    l.Append();
    Campo(l, "CODIGO_CONCEPTO").SetAsInteger(d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger());
    Campo(l, "SUBCODIGO").SetAsInteger(d.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger());
    Campo(l, "CODIGO_BARRAS").SetAsString(p.CodigoBarras);
    Campo(l, "REFERENCIA").SetAsString(p.Referencia);
    Campo(l, "TIPO").SetAsString(p.Tipo.left(1));
    Campo(l, "CLASE").SetAsInteger(d.FieldByName(QStringLiteral("CLASE_CONCEPTO")).AsInteger());
    Campo(l, "TEXTO").SetAsString(Texto(d, "TEXTO"));
    // The quantity of the whole quote line, which differs from cantidad when only part is
    // invoiced. Unit values are divided by this one, so the price does not depend on how much is
    // taken.
    const double cantidadCotizada = Real(d, "CANTIDAD");
    Campo(l, "CANTIDAD").SetAsFloat(cantidad);
    double unitario = 0, total = 0;
    // The reprint starts from the total as captured and finds the price: 11900 for 10 units gives
    // 1190. Its CANTIDAD_COTIZADA receives what has already been invoiced, not the quantity
    // quoted.
    if (reimpresion) {
        Campo(l, "CANTIDAD_COTIZADA").SetAsFloat(Fijo4(Real(d, "CANTIDAD_FACTURADA")));
        unitario = RedondearA(-4, Dividir(Real(d, "VALOR_TOTAL_CAPTURA"), cantidadCotizada));
        total = Fijo4(Real(d, "VALOR_TOTAL_CAPTURA"));
    } else {
        Campo(l, "CANTIDAD_COTIZADA").SetAsFloat(cantidad);
        // The invoice goes the other way, from price to total, adding each unit's share of the
        // VAT: 1000 plus 1900 / 10 gives 1190, and taking 4 of the 10 units gives a total of 4760.
        unitario = Fijo4(Real(d, "VALOR_UNITARIO") + Dividir(Real(d, "VALOR_IVA"), cantidadCotizada));
        total = Fijo4(cantidad * unitario);
    }
    Campo(l, "VR_UNITARIO").SetAsFloat(unitario);
    Campo(l, "VR_TOTAL").SetAsFloat(total);
    // From here to VR_BASE the amounts are those of the whole quote line, even when cantidad is
    // only a part of it. They are the values the line holds before the recompute at the end.
    Campo(l, "VR_BRUTO").SetAsFloat(Fijo4(Real(d, "VALOR_TOTAL")));
    Campo(l, "TF_IVA").SetAsFloat(Fijo4(Real(d, "TARIFA_IVA")));
    Campo(l, "TF_CONSUMO").SetAsFloat(Fijo4(Real(d, "TARIFA_CONSUMO")));
    Campo(l, "TF_DESCUENTO").SetAsFloat(Fijo4(Real(d, "TARIFA_DESCUENTO")));
    Campo(l, "VR_IVA").SetAsFloat(Fijo4(Real(d, "VALOR_IVA")));
    Campo(l, "VR_CONSUMO").SetAsFloat(Fijo4(Real(d, "VALOR_CONSUMO")));
    Campo(l, "VR_DESCUENTO").SetAsFloat(Fijo4(Real(d, "VALOR_DESCUENTO")));
    Campo(l, "VR_BASE").SetAsFloat(Fijo4(Real(d, "VALOR_BASE")));
    Campo(l, "CLASIFICACION").SetAsString(Texto(d, "CLASIFICACION"));
    // The VAT is included unless the total is the gross (the quote) or the
    // base (the reprint) amount.
    const double comparado = reimpresion ? Fijo4(Real(d, "VALOR_BASE")) : Fijo4(Real(d, "VALOR_TOTAL"));
    // Both sides have been through Fijo4, so they can be compared for equality. With all 10 units
    // invoiced, 11900 against a gross of 10000 gives "S"; a line without VAT has 10000 on both
    // sides and gives "N".
    Campo(l, "IVA_INCLUIDO").SetAsString(total == comparado ? QStringLiteral("N") : QStringLiteral("S"));
    Campo(l, "CONSUMO_INCLUIDO").SetAsString(reimpresion ? QStringLiteral("S") : QStringLiteral("N"));
    Campo(l, "COTIZACION_ORIGEN").SetAsString(Texto(d, "NUMERO_COTIZACION"));
    // Together with COTIZACION_ORIGEN this points at the exact quote line a sale line comes from.
    // A reprint sells nothing, so it leaves the field unset.
    if (!reimpresion)
        Campo(l, "COTIZACION_CONSEC").SetAsInteger(d.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger());
    // A quote line stores none of these four discounts, so the sale line starts without them.
    for (const char* n : {"DTO_TRAN_ADICIONAL", "TF_DTO_TRAN_ADICIONAL", "DTO_TOTAL_TRAN", "TF_DTO_TOTAL_TRAN"})
        Campo(l, n).SetAsFloat(0);
    Campo(l, "FIRME").SetAsString(QStringLiteral("S"));
    Campo(l, "CODIGO_EMPAQUE").SetAsInteger(d.FieldByName(QStringLiteral("CODIGO_EMPAQUE")).AsInteger());
    Campo(l, "CANTIDAD_EMPAQUE").SetAsFloat(Real(d, "CANTIDAD_EMPAQUE"));
    Campo(l, "UTILIZA_EMPAQUE").SetAsString(Texto(d, "UTILIZA_EMPAQUE"));
    // The package content times the quantity taken: 0.5 by 4 units gives 2, kept to six decimals.
    Campo(l, "CANTIDADVEN_EMPAQUE").SetAsFloat(RedondearA(-6, Real(d, "CANTIDAD_EMPAQUE") * cantidad));
    l.Post();
    // The line is posted first and then reopened, so the recompute finds a complete record and can
    // write into it.
    l.Edit();
    TRecalculoLinea a = ArgumentosRecalculo(c, true);
    a.ClienteFrecuente = true;
    // Both flags are read back from the line just written, so the recompute treats the taxes as
    // the fields above say.
    a.ConsumoIncluido = Texto(l, "CONSUMO_INCLUIDO") == u"S";
    a.IvaIncluido = Texto(l, "IVA_INCLUIDO") == u"S";
    a.Fecha = plataforma::Hoy();
    a.EquivalenciaVoviri = 0;
    // An empty callback is allowed: the line then keeps the amounts copied from the quote.
    if (recalcular)
        recalcular(a);
    // The recompute may have posted the line itself; only one still open is posted here.
    if (l.State() != dsBrowse)
        l.Post();
}

}  // namespace

// ---- The quote filter -----------------------------------------------------------------------

QDate LimitarFechaFiltro(const QDate& fecha, const QDate& hoy, bool inicio) {
    // Both limits are inclusive. A date that is invalid or out of range is not moved to the
    // nearest limit but to the one of its role: a start date of tomorrow becomes the oldest day
    // allowed, and an end date that is too old becomes today.
    const QDate menor = hoy.addDays(-kDiasFiltroCotizaciones);
    if (fecha.isValid() && fecha >= menor && fecha <= hoy)
        return fecha;
    return inicio ? menor : hoy;
}

QString MensajeSinCotizaciones(int tipoFiltro) { return tipoFiltro == 0 ? kSinCotizacionesRango : kCotizacionNoExiste; }

// Expects the customer's IDENTIFICACION, as COTIZACIONM stores it, since no barcode is looked up
// here. Type 0 counts by date range with both days included; any other type counts by number.
int ContarCotizaciones(const QString& cliente, const TFiltroCotizaciones& filtro) {
    // Declared before the query, so the query is destroyed first and the transaction holder after
    // it.
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query q(DMPrincipal->IBDtbAdmin, DMPrincipal->IBTranAdmin);
    if (filtro.Tipo == 0) {
        q.SetSQL(
            QStringLiteral("SELECT COUNT(*) NREGISTROS FROM COTIZACIONM WHERE CLIENTE = :CLIENTE "
                           "AND FECHA BETWEEN :INICIAL AND :FINAL"));
        q.ParamByName(QStringLiteral("INICIAL")).SetDate(filtro.Inicial);
        q.ParamByName(QStringLiteral("FINAL")).SetDate(filtro.Final);
    } else {
        q.SetSQL(
            QStringLiteral("SELECT COUNT(*) NREGISTROS FROM COTIZACIONM WHERE CLIENTE = :CLIENTE "
                           "AND NUMERO_COTIZACION = :NUMERO"));
        q.ParamByName(QStringLiteral("NUMERO")).SetString(filtro.Numero.trimmed());
    }
    q.ParamByName(QStringLiteral("CLIENTE")).SetString(cliente);
    q.ExecQuery();
    return q.Eof() ? 0 : q.FieldAt(0).AsInteger();
}

// ---- Quotes to invoice ----------------------------------------------------------------------------

double AjustarCantidadFacturar(double valor, double disponible) {
    // With 5 available, 8 becomes 5, 3 stays 3 and -2 becomes 0.
    if (valor > disponible)
        return disponible;
    return valor <= 0 ? 0 : valor;
}

void TCotizacionesFacturar::Cerrar() {
    CdsFacturarDetalle.Close();
    CdsFacturarMaestro.Close();
}

// On true both datasets are open on their first row; on false both are closed. True means that
// quotes were found, not that one of them has open lines. An offline till and an empty customer
// return without a message, while an unknown customer or an empty search is told to the user.
bool TCotizacionesFacturar::CargarCotizaciones(const QString& cliente, int buscarPor,
                                               const TFiltroCotizaciones& filtro) {
    Cerrar();
    if (RegRutas.Tipo != u'C')
        return false;
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    if (cliente.isEmpty())
        return false;
    fb::Query q(DMPrincipal->IBDtbAdmin, DMPrincipal->IBTranAdmin);
    // The text typed may be a barcode, but the quotes are tied to IDENTIFICACION, so the value
    // read back is used from here on and not the one typed.
    q.SetSQL(buscarPor == 1 ? QStringLiteral("SELECT IDENTIFICACION FROM CLIENTE WHERE CODIGO_BARRAS = :BUSCAR")
                            : QStringLiteral("SELECT IDENTIFICACION FROM CLIENTE WHERE IDENTIFICACION = :BUSCAR"));
    q.ParamByName(QStringLiteral("BUSCAR")).SetString(cliente);
    q.ExecQuery();
    if (q.Eof()) {
        q.Close();
        MensajeDlg(kIdentificacionNoExiste, kTituloCaja, mtWarning, mbOK);
        return false;
    }
    const QString identificacion = q.FieldAt(0).AsString();
    q.Close();

    QString sql = QStringLiteral("SELECT ") + kColumnasMaestro + kNombreCompleto +
                  QStringLiteral(
                      " FROM COTIZACIONM M JOIN CLIENTE C ON M.CLIENTE = C.IDENTIFICACION "
                      "WHERE M.CLIENTE = :CLIENTE");
    sql += filtro.Tipo == 0 ? QStringLiteral(" AND M.FECHA BETWEEN :INICIAL AND :FINAL")
                            : QStringLiteral(" AND M.NUMERO_COTIZACION = :NUMERO");
    q.SetSQL(sql + QStringLiteral(" ORDER BY M.FECHA, M.NUMERO_COTIZACION"));
    q.ParamByName(QStringLiteral("CLIENTE")).SetString(identificacion);
    if (filtro.Tipo == 0) {
        q.ParamByName(QStringLiteral("INICIAL")).SetDate(filtro.Inicial);
        q.ParamByName(QStringLiteral("FINAL")).SetDate(filtro.Final);
    } else {
        q.ParamByName(QStringLiteral("NUMERO")).SetString(filtro.Numero.trimmed());
    }
    q.ExecQuery();
    // Drops the field definitions of an earlier load before the query's own are taken.
    CdsFacturarMaestro.ClearFields();
    CdsFacturarMaestro.CargarConsulta(q);
    q.Close();
    if (CdsFacturarMaestro.RecordCount() == 0) {
        Cerrar();
        Informar(MensajeSinCotizaciones(filtro.Tipo));
        return false;
    }

    // The open lines of every quote, FACTURAR 0.
    q.SetSQL(QStringLiteral("SELECT ") + kColumnasDetalle +
             QStringLiteral(", D.CANTIDAD - D.CANTIDAD_FACTURADA CANTIDAD_SALDO FROM COTIZACIOND D "
                            "WHERE D.ALMACEN = :ALMACEN AND D.NUMERO_COTIZACION = :NUMERO ORDER BY D.CONSECUTIVO"));
    CdsFacturarDetalle.ClearFields();
    // The detail's structure comes from the prepared query's columns, so it is built in the first
    // round of the loop and kept for the other quotes.
    bool definido = false;
    for (CdsFacturarMaestro.First(); !CdsFacturarMaestro.Eof(); CdsFacturarMaestro.Next()) {
        q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Campo(CdsFacturarMaestro, "ALMACEN").AsInteger());
        q.ParamByName(QStringLiteral("NUMERO")).SetString(Texto(CdsFacturarMaestro, "NUMERO_COTIZACION"));
        if (!definido) {
            // The query's columns, then the quantity to invoice.
            for (const fb::DescripcionCampo& d : q.Columnas()) {
                const bool numero = d.tipo != fb::TipoCampo::Varchar && d.tipo != fb::TipoCampo::Char;
                // Codes and sequence numbers become integers by name; the other numeric columns
                // become floating fields, so that quantities and amounts keep their decimals.
                if (d.alias == QLatin1String("CODIGO_CONCEPTO") || d.alias == QLatin1String("SUBCODIGO") ||
                    d.alias == QLatin1String("ALMACEN") || d.alias == QLatin1String("CONSECUTIVO") ||
                    d.alias == QLatin1String("CODIGO_EMPAQUE") || d.alias == QLatin1String("CLASE_CONCEPTO"))
                    CdsFacturarDetalle.AddField(d.alias, ftInteger);
                else if (numero)
                    CdsFacturarDetalle.AddField(d.alias, ftFloat);
                else
                    CdsFacturarDetalle.AddField(d.alias, ftString, int(std::max(1u, d.longitud)));
            }
            // Must come after the query's columns: the copy below pairs field i of the dataset
            // with column i of the query, and one inserted earlier would shift the rest.
            CdsFacturarDetalle.AddField(QStringLiteral("FACTURAR"), ftFloat);
            CdsFacturarDetalle.CreateDataSet();
            definido = true;
        }
        q.ExecQuery();
        for (; !q.Eof(); q.Next()) {
            // Fixed before the comparison, so a tiny remainder of the subtraction does not count
            // as open. Quoted 10 and invoiced 10 leaves 0 and the line is left out; invoiced 6
            // leaves 4.
            const double saldo = Fijo4(q.FieldByName(QStringLiteral("CANTIDAD_SALDO")).AsDouble());
            if (saldo <= 0)
                continue;
            CdsFacturarDetalle.Append();
            for (int i = 0; i < q.FieldCount(); ++i) {
                const fb::Field f = q.FieldAt(i);
                // A null column is not assigned, so the field stays null in the new row.
                if (!f.IsNull())
                    CdsFacturarDetalle.Fields(i).SetValue(f.AsVariant());
            }
            // Replaces the raw difference copied by the loop with the fixed one that was compared.
            Campo(CdsFacturarDetalle, "CANTIDAD_SALDO").SetAsFloat(saldo);
            Campo(CdsFacturarDetalle, "FACTURAR").SetAsFloat(0);
            CdsFacturarDetalle.Post();
        }
        q.Close();
    }
    CdsFacturarMaestro.First();
    CdsFacturarDetalle.First();
    return true;
}

// Shows only the lines of the header's current quote, so it has to be called again whenever that
// row changes.
void TCotizacionesFacturar::FiltrarCotizacionActual() {
    if (!CdsFacturarMaestro.Active() || !CdsFacturarDetalle.Active())
        return;
    QString numero = Texto(CdsFacturarMaestro, "NUMERO_COTIZACION");
    // A quote mark inside the number is doubled to remain part of the filter's text: A'1 is
    // written as 'A''1'.
    CdsFacturarDetalle.SetFilter(
        QStringLiteral("NUMERO_COTIZACION = '%1'").arg(numero.replace(u'\'', QLatin1String("''"))));
    CdsFacturarDetalle.SetFiltered(true);
}

void TCotizacionesFacturar::QuitarFiltro() {
    if (CdsFacturarDetalle.Active())
        CdsFacturarDetalle.SetFiltered(false);
}

// Takes every line with FACTURAR above 0, from all the loaded quotes and not just the one on
// screen. Once past the two refusals at the top it discards the current sale's lines, so false
// means the capture was not touched.
bool TCotizacionesFacturar::Importar(TCapturaVenta& c, const TRecalcularLinea& recalcular, bool documentoElectronico) {
    if (!CdsFacturarMaestro.Active() || CdsFacturarMaestro.RecordCount() == 0) {
        Informar(QStringLiteral("No hay Cotizacione(s) para elaborar la factura electrónica. "));
        return false;
    }
    TClientDataSet& m = c.CdsMaestro;
    // An electronic document already has its customer, which must be the quotes' own; any other
    // sale takes the customer from them. The current row is enough to compare, as all the loaded
    // quotes belong to one customer.
    if (documentoElectronico && Texto(m, "CLIENTE") != Texto(CdsFacturarMaestro, "CLIENTE")) {
        Informar(
            QStringLiteral("El cliente de la cotización no corresponde al seleccionado para la factura "
                           "electrónica. "));
        return false;
    }
    // The sale in progress starts again.
    TClientDataSet& l = c.CdsDetalle;
    // A line still being typed is cancelled, not posted, before the dataset is emptied.
    if (l.State() != dsBrowse)
        l.Cancel();
    l.EmptyDataSet();
    // Payments, bases, kits, withholdings, exemptions and serials belong to the lines just
    // removed; left in place, they would be mixed with those of the imported ones.
    for (TClientDataSet* ds : {&c.CdsModalidadPago, &c.CdsBases, &c.CdsKit, &c.CdsReteFuente, &c.CdsReteIca,
                               &c.CdsReteFactura, &c.CdsReteFacturaIca, &c.CdsProdExencion, &c.CdsSeriales})
        ds->EmptyDataSet();
    if (!documentoElectronico) {
        m.Edit();
        Campo(m, "CLIENTE").SetAsString(Texto(CdsFacturarMaestro, "CLIENTE"));
        Campo(m, "NOMBRECOMPLETO").SetAsString(Texto(CdsFacturarMaestro, "NOMBRECOMPLETO"));
        Campo(m, "TIPO_CLIENTE").SetAsString(QStringLiteral("F"));
        m.Post();
    }
    // With the filter on, the loop below would see the lines of a single quote only.
    QuitarFiltro();
    CdsFacturarDetalle.DisableControls();
    auto repintar = qScopeGuard([this] { CdsFacturarDetalle.EnableControls(); });
    // Holds for the length of the import; the default search column is put back after the loop.
    c.ColumnaBusquedaActual = QStringLiteral("NOMBRE");
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query q(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion);
    for (CdsFacturarDetalle.First(); !CdsFacturarDetalle.Eof(); CdsFacturarDetalle.Next()) {
        const double cantidad = Fijo4(Real(CdsFacturarDetalle, "FACTURAR"));
        if (cantidad <= 0)
            continue;
        const int codigo = Campo(CdsFacturarDetalle, "CODIGO_CONCEPTO").AsInteger();
        const int subcodigo = Campo(CdsFacturarDetalle, "SUBCODIGO").AsInteger();
        // Asked before the line is added, so the product named in the message never enters the
        // sale. The loop ends at the first such product, and the lines added before it stay.
        if (documentoElectronico && FaltanDatosElectronicos(q, codigo, subcodigo)) {
            Informar(QStringLiteral("El producto: ") + Texto(CdsFacturarDetalle, "TEXTO") +
                     QStringLiteral("  no tiene todos los datos necesarios para la elaboración del documento "
                                    "electrónico."));
            break;
        }
        LlenarLineaCotizacion(c, CdsFacturarDetalle, cantidad, LeerProducto(q, codigo, subcodigo), false, recalcular);
    }
    c.ColumnaBusquedaActual = c.ColumnaBusquedaDefecto;
    // Leaves the capture ready to go on typing, with an empty line open for editing.
    c.AgregarLineaVacia();
    l.Edit();
    return true;
}

// ---- Reprint of quotes ------------------------------------------------------------------------------

bool ExisteClienteTienda(const QString& identificacion) {
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query q(DMPrincipal->IBDtbAdmin, DMPrincipal->IBTranAdmin);
    q.SetSQL(QStringLiteral("SELECT IDENTIFICACION FROM CLIENTE WHERE IDENTIFICACION = :CLIENTE"));
    q.ParamByName(QStringLiteral("CLIENTE")).SetString(identificacion);
    q.ExecQuery();
    return !q.Eof();
}

std::vector<TCotizacionAbierta> BuscarCotizacionesAbiertas(const QDate& fecha, const QString& cliente) {
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query q(DMPrincipal->IBDtbAdmin, DMPrincipal->IBTranAdmin);
    // The date and the customer are the block's own input parameters. Both
    // quantities to two decimals: in a dialect-1 database a NUMERIC(15,2)
    // is a double, so a cast to it would round nothing.
    q.SetSQL(QStringLiteral(
        "EXECUTE BLOCK (FECHA_BUSCAR DATE = :FECHA, CLIENTE_BUSCAR VARCHAR(20) = :CLIENTE)\n"
        "RETURNS (DOCUMENTO VARCHAR(40), FECHA DATE)\n"
        "AS\n"
        "DECLARE VARIABLE ALMACEN_C INTEGER;\n"
        "DECLARE VARIABLE ABIERTAS INTEGER;\n"
        "BEGIN\n"
        "  FOR SELECT ALMACEN, NUMERO_COTIZACION, FECHA FROM COTIZACIONM\n"
        "      WHERE FECHA = :FECHA_BUSCAR AND (:CLIENTE_BUSCAR = '' OR CLIENTE = :CLIENTE_BUSCAR)\n"
        "      ORDER BY NUMERO_COTIZACION\n"
        "      INTO :ALMACEN_C, :DOCUMENTO, :FECHA DO\n"
        "  BEGIN\n"
        "    SELECT COUNT(*) FROM COTIZACIOND WHERE ALMACEN = :ALMACEN_C AND NUMERO_COTIZACION = :DOCUMENTO\n"
        "      AND ROUND(CANTIDAD_FACTURADA, 2) < ROUND(CANTIDAD, 2)\n"
        "      INTO :ABIERTAS;\n"
        "    IF (ABIERTAS > 0) THEN SUSPEND;\n"
        "  END\n"
        "END"));
    // The two values feed the block's own parameters, which its inner queries then use by name.
    q.ParamByName(QStringLiteral("FECHA")).SetDate(fecha);
    q.ParamByName(QStringLiteral("CLIENTE")).SetString(cliente.trimmed());
    q.ExecQuery();
    std::vector<TCotizacionAbierta> r;
    for (; !q.Eof(); q.Next())
        r.push_back({q.FieldAt(0).AsString(), q.FieldAt(1).AsDate()});
    return r;
}

// Replaces the capture's lines with the whole quote at its full quantities, then fills the print
// data from the capture. The steps are in order: header, lines, totals, and last the print header
// and taxes.
void CargarCotizacion(TCapturaVenta& c, const QString& documento, const QString& cliente,
                      const TRecalcularLinea& recalcular) {
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query q(DMPrincipal->IBDtbAdmin, DMPrincipal->IBTranAdmin);
    // A customer of blanks only counts as none, and then the number alone selects the header.
    const QString buscado = cliente.trimmed();
    q.SetSQL(QStringLiteral("SELECT ") + kColumnasMaestro + kNombreCompleto +
             QStringLiteral(" FROM COTIZACIONM M JOIN CLIENTE C ON M.CLIENTE = C.IDENTIFICACION "
                            "WHERE M.NUMERO_COTIZACION = :NUMERO") +
             (buscado.isEmpty() ? QString() : QStringLiteral(" AND M.CLIENTE = :CLIENTE")));
    q.ParamByName(QStringLiteral("NUMERO")).SetString(documento);
    if (!buscado.isEmpty())
        q.ParamByName(QStringLiteral("CLIENTE")).SetString(buscado);
    q.ExecQuery();
    TClientDataSet& m = c.CdsMaestro;
    // A header edit still open is posted, unlike the lines below, whose pending edit is cancelled.
    if (m.State() != dsBrowse)
        m.Post();
    m.Edit();
    // When no header matches, the capture's header is posted with the values it had.
    if (!q.Eof()) {
        auto texto = [&q](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsString(); };
        auto fijo = [&q](const char* n) { return Fijo4(q.FieldByName(QString::fromLatin1(n)).AsDouble()); };
        Campo(m, "NUMERO_COTIZACION").SetAsString(texto("NUMERO_COTIZACION"));
        Campo(m, "FECHA").SetValue(q.FieldByName(QStringLiteral("FECHA")).AsVariant());
        for (const char* n : {"CAJA", "TURNO", "USUARIO", "VENDEDOR"})
            Campo(m, n).SetAsInteger(q.FieldByName(QString::fromLatin1(n)).AsInteger());
        Campo(m, "CLIENTE").SetAsString(texto("CLIENTE"));
        for (const char* n : {"TOTAL_BRUTO", "TOTAL_DESCUENTO", "TOTAL_IVA", "TOTAL_CONSUMO", "TOTAL_NETO"})
            Campo(m, n).SetAsFloat(fijo(n));
        Campo(m, "OBSERVACIONES_FACTURA").SetAsString(texto("OBSERVACIONES_COTIZACION"));
        Campo(m, "NOMBRECOMPLETO").SetAsString(texto("NOMBRECOMPLETO"));
    }
    m.Post();
    q.Close();

    q.SetSQL(QStringLiteral("SELECT ") + kColumnasDetalle +
             QStringLiteral(" FROM COTIZACIOND D WHERE D.NUMERO_COTIZACION = :NUMERO ORDER BY D.CONSECUTIVO"));
    q.ParamByName(QStringLiteral("NUMERO")).SetString(documento);
    q.ExecQuery();
    // The lines are copied to memory so that the store query can be closed before the products are
    // read from the station, one by one.
    TClientDataSet lineas;
    lineas.CargarConsulta(q);
    q.Close();

    TClientDataSet& l = c.CdsDetalle;
    l.DisableControls();
    auto repintar = qScopeGuard([&l] { l.EnableControls(); });
    if (l.State() != dsBrowse)
        l.Cancel();
    l.EmptyDataSet();
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    fb::Query p(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion);
    for (lineas.First(); !lineas.Eof(); lineas.Next()) {
        const TDatosProducto producto =
            LeerProducto(p, Campo(lineas, "CODIGO_CONCEPTO").AsInteger(), Campo(lineas, "SUBCODIGO").AsInteger());
        LlenarLineaCotizacion(c, lineas, Fijo4(Real(lineas, "CANTIDAD")), producto, true, recalcular);
        // Prints from the line just filled, which is still the current one. It runs inside the
        // loop, so the empty line added afterwards does not reach the print detail.
        LlenarImpDetalleCot(*DMPrincipal, l, QStringLiteral("S"));
    }
    c.AgregarLineaVacia();
    l.Edit();
    // Comes before the two fills below, which take the header and the bases as the capture holds
    // them at that point.
    c.TotalizarDocumento();
    LlenarImpMayorCot(*DMPrincipal, m, QStringLiteral("S"));
    LlenarImpImpuestosCot(*DMPrincipal, c.CdsBases);
}
