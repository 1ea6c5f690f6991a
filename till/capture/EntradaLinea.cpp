/*
 * Turns what the cashier types, scans or weighs into a filled and recomputed sale line. Resolver
 * leaves the product or service list on the match, the Llenar methods copy that row into the
 * current line of CdsDetalle, and RecalcularLinea applies promotions and taxes. Editing a cell
 * goes through an Entrar method, which decides whether the grid may edit it, and a Salida method,
 * which validates the value and recomputes. The decoded barcode values and the pending gift are
 * shared state: they are set in one step, consumed in a later one and must be cleared before the
 * next line. Refusals that must stop the whole entry leave through datos::Abort().
 */
#include "till/capture/EntradaLinea.h"

#include "till/capture/CodigosLinea.h"

#include "till/capture/CalculoLinea.h"
#include "till/capture/RecalculoLinea.h"
#include "till/capture/VisorBascula.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ClientesCaja.h"
#include "till/core/Redondeo.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/lists/ListasBusqueda.h"
#include "till/login/IngresoCaja.h"
#include "till/printing/DatosImpresionCaja.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Moneda.h"
#include "platform/ParTransaccion.h"
#include "platform/PuertoSerie.h"
#include "platform/Reloj.h"

#include <QDeadlineTimer>

#include <QScopeGuard>
#include <QSerialPort>
#include <algorithm>

using datos::TDataSet;
using datos::TField;

namespace {

TField& Campo(const TDataSet& ds, const char* nombre) { return ds.FieldByName(nombre); }

void Poner(TDataSet& ds, const char* nombre, const QVariant& valor) { Campo(ds, nombre).SetValue(valor); }

// Flags are compared by their first letter; an empty field gives an empty string, which matches no
// flag.
QString Letra(const TDataSet& ds, const char* nombre) { return Texto(ds, nombre).left(1); }

// The number of a part, '.' as the decimal point.
double Numero(const QString& texto) {
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    if (!ok)
        throw ErrorConversion(QStringLiteral("'") + texto + QStringLiteral("' no es un valor numérico válido"));
    return v;
}

// Both arrays are indexed by the price list number, 0 to 2, so a price and its VAT-included flag
// must stay at the same position.
const char* const kPrecios[] = {"PRECIO", "PRECIO_UNITARIO1", "PRECIO_UNITARIO2"};
const char* const kIvaIncluido[] = {"IVA_INCLUIDO", "IVA_INCLUIDO1", "IVA_INCLUIDO2"};

}  // namespace

// ---- Pure pieces ---------------------------------------------------------------------------

double ValorParteCompuesta(const QString& parte, int decimales) {
    // A negative number of decimals means the part carries no value.
    if (decimales < 0)
        return 0;
    // The part holds digits without a point. With 3 decimals "01250" becomes "01.250", that is
    // 1.25; "25" is shorter than its decimals, is padded to "025" and gives 0.025; with 0 decimals
    // "0012" is 12.
    if (decimales == 0 || parte.size() <= decimales)
        return decimales == 0 ? Numero(parte) : Numero(QStringLiteral("0.") + parte.rightJustified(decimales, u'0'));
    return Numero(parte.left(parte.size() - decimales) + u'.' + parte.right(decimales));
}

// Extracts the weight from the scale's raw answer. A normal answer keeps its digits and points and
// drops the rest, so "+ 1.250kg" gives 1.25; an inverted one is turned round first. The result is
// -1 when no number can be formed, and a negative weight becomes 0, so callers can take any
// negative result as "not read".
double PesoBascula(const QString& lectura, bool invertido) {
    QString texto;
    if (!invertido) {
        // A '-' just before the first digit or point is the weight's sign:
        // without it "-0.500" would read as half a kilo.
        for (qsizetype i = 0; i < lectura.size(); ++i) {
            const QChar ch = lectura[i];
            if (ch.isDigit() || ch == u'.')
                texto += ch;
            else if (ch == u'-' && texto.isEmpty() && i + 1 < lectura.size() &&
                     (lectura[i + 1].isDigit() || lectura[i + 1] == u'.'))
                texto = QStringLiteral("-");
        }
    } else {
        // An inverted answer sends the last digit first. "=052.100" stands for 1.250: the piece
        // before the point, "052", reversed gives the decimals "250", and the piece after it,
        // "100", read backwards without its leading zeros gives "1".
        const qsizetype igual = lectura.indexOf(u'=');
        QString r = igual >= 0 ? lectura.mid(igual + 1) : lectura;
        const qsizetype blanco = r.indexOf(u' ');
        if (blanco >= 0)
            r = r.left(blanco + 1);
        const qsizetype punto = r.indexOf(u'.');
        const QString a = punto >= 0 ? r.left(punto) : r;
        const QString b = punto >= 0 ? r.mid(punto + 1) : QString();
        QString fraccion;
        for (qsizetype i = a.size() - 1; i >= 0; --i)
            fraccion += a[i];
        QString entero;
        // Padding to three places makes the indexes 0 to 2 exist even for a short piece. The last
        // character is the hundreds: "210" drops the '0', then adds '1' and '2' to make 12. Blanks
        // from the padding do get added and are trimmed afterwards.
        const QString b3 = b.leftJustified(3, u' ').left(3);
        if (b3[2] != u'0')
            entero += b3[2];
        // A zero in the tens is dropped only while nothing precedes it: "501" must give 105, not
        // 15.
        if (b3[1] != u'0' || !entero.isEmpty())
            entero += b3[1];
        entero += b3[0];
        texto = entero.trimmed() + u'.' + fraccion.trimmed();
    }
    bool ok = false;
    const double v = texto.toDouble(&ok);
    if (!ok || texto.isEmpty())
        return -1;
    return v < 0 ? 0 : v;
}

TTopeDevolucion EvaluarTopeDevolucion(bool puedeDevolver, double tope, double precio, double cantidad) {
    if (!puedeDevolver)
        return TTopeDevolucion::SinPermiso;
    // Compared in cents: 100.00 passes a limit of 100, 100.01 does not.
    const qint64 valor = qRound64(RedondearA(-2, cantidad * precio) * 100);
    // The sign of tope chooses the rule: positive is a limit, negative means no limit, and 0 means
    // no limit was defined, so the cashier is asked.
    if (tope > 0)
        return valor > qRound64(tope * 100) ? TTopeDevolucion::Autorizar : TTopeDevolucion::Permitida;
    if (tope < 0)
        return TTopeDevolucion::Permitida;
    return TTopeDevolucion::Preguntar;
}

// ---- TEntradaLinea -----------------------------------------------------------------------------

TEntradaLinea::TEntradaLinea(TCapturaVenta& captura, TListaArticulos& articulos, TListaServicios& servicios)
    : c_(captura),
      articulos_(articulos),
      servicios_(servicios) {}

// Finds what the typed text names, trying the product list first. In the barcode column a miss
// goes on to the services and then to composite barcodes, and ends in NoEncontrado; in another
// column a non-empty text opens the list instead. The row the search stops on is the one
// LlenarLineaProducto or LlenarLineaServicio will read.
TEntradaLinea::TResultado TEntradaLinea::Resolver(const QString& texto) {
    const QString columna = c_.ColumnaBusquedaActual;
    const bool barras = columna == QLatin1String("CODIGO_BARRAS");
    // The search by typing halves its way down the column the list is
    // sorted by: the searched one.
    if (articulos_.CampoOrden != columna)
        articulos_.OrdenarArticulos(columna);
    if (articulos_.BuscarArticulo(c_.ColumnaBusquedaDefecto, columna, texto))
        return TResultado::Producto;
    if (barras) {
        if (servicios_.IBQyServicios.Locate(QStringLiteral("CODIGO_BARRAS"), {texto}))
            return TResultado::Servicio;
        if (DatosVenta.ManejaCompuesto == QLatin1String("S") && DecodificarCompuesto(texto))
            return TResultado::Producto;
        return TResultado::NoEncontrado;
    }
    return texto.isEmpty() ? TResultado::NoEncontrado : TResultado::Lista;
}

// Splits a barcode that carries quantity, price or total along with the product's code. True means
// the product list stands on the product and the three Compuesto members hold the decoded values;
// the line filling uses them and clears them with LimpiarCompuesto.
bool TEntradaLinea::DecodificarCompuesto(const QString& texto) {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBQySql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    // A text that is a product's or a service's barcode is never decoded.
    for (const char* tabla : {"PRODUCTO", "SERVICIO"}) {
        q.SetSQL(QStringLiteral("SELECT COUNT(*) EXISTE FROM %1 WHERE CODIGO_BARRAS =:CBARRAS")
                     .arg(QString::fromLatin1(tabla)));
        q.ParamByName(QStringLiteral("CBARRAS")).SetString(texto);
        q.ExecQuery();
        const int existe = q.FieldByName(QStringLiteral("EXISTE")).AsInteger();
        q.Close();
        if (existe > 0)
            return false;
    }
    q.SetSQL(
        QStringLiteral("SELECT CCA.CCA_CODIGO, CCA.CCA_CODIGO_ARTICULO, CCA.CCA_SUBCODIGO, PRO.CODIGO_BARRAS FROM "
                       "CODIGO_COMPUESTO_ART CCA INNER JOIN PRODUCTO PRO ON(CCA.CCA_CODIGO_ARTICULO = PRO.CODIGO AND "
                       "CCA.CCA_SUBCODIGO =  PRO.SUBCODIGO)"));
    q.ExecQuery();
    QVariant definicion;
    for (; !q.Eof(); q.Next()) {
        const QString b = q.FieldByName(QStringLiteral("CODIGO_BARRAS")).AsString().trimmed();
        // The first definition whose product barcode appears anywhere in the text is used. Blank
        // barcodes are skipped because contains() is true for an empty string, which would match
        // every text.
        if (!b.isEmpty() && texto.contains(b)) {
            definicion = q.FieldByName(QStringLiteral("CCA_CODIGO")).AsInteger();
            break;
        }
    }
    // The same query object runs the next statement, so the definitions are closed before it gets
    // new SQL.
    q.Close();
    if (!definicion.isValid())
        return false;
    q.SetSQL(
        QStringLiteral("SELECT CCD_CONCEPTO, CCD_POSICIONI, CCD_ANCHO, CCD_POSICIONF, CCD_FORMATO FROM "
                       "CODIGO_COMPUESTO_DET WHERE CCD_CODIGO =:CODIGO ORDER BY CCD_POSICIONF"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(definicion.toInt());
    q.ExecQuery();
    // Without a barcode part in the definition, the product is searched by the whole text.
    QString barras = texto;
    double cantidad = 0, precio = 0, total = 0;
    for (; !q.Eof(); q.Next()) {
        const int inicio = q.FieldByName(QStringLiteral("CCD_POSICIONI")).AsInteger();
        // Positions in the table start at 1 and QString::mid counts from 0: start 3 with width 5
        // takes the third to the seventh character. A start of 0 is read as 1.
        const QString parte = texto.mid(qMax(0, inicio - 1), q.FieldByName(QStringLiteral("CCD_ANCHO")).AsInteger());
        const int formato = q.FieldByName(QStringLiteral("CCD_FORMATO")).AsInteger();
        // The concept says which value the part holds: 1 barcode, 2 quantity, 3 price, 4 total.
        // The format is its number of decimals, and a negative one leaves the value as it was.
        switch (q.FieldByName(QStringLiteral("CCD_CONCEPTO")).AsInteger()) {
        case 1: barras = parte; break;
        case 2: cantidad = formato < 0 ? cantidad : ValorParteCompuesta(parte, formato); break;
        case 3: precio = formato < 0 ? precio : ValorParteCompuesta(parte, formato); break;
        case 4: total = formato < 0 ? total : ValorParteCompuesta(parte, formato); break;
        default: break;
        }
    }
    q.Close();
    articulos_.OrdenarArticulos(QStringLiteral("CODIGO_BARRAS"));
    if (!articulos_.BuscarArticulo(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("CODIGO_BARRAS"), barras))
        return false;
    // Stored once the product is found, so a text that fails to decode leaves these members
    // untouched.
    CantidadCompuesta = cantidad;
    PrecioCompuesto = precio;
    TotalCompuesto = total;
    return true;
}

// ---- Filling ---------------------------------------------------------------------------------------

void TEntradaLinea::LlenarComun(const TDataSet& p, bool componente) {
    // Fills what product lines and kit components have in common. CANTIDAD and VR_UNITARIO must
    // already be in the line, since the total comes from them, and p may be the product list or
    // the row of LeerComponenteKit, so both have to offer the same column names.
    TDataSet& l = c_.CdsDetalle;
    // The grid and the calculated fields follow the filled line once.
    datos::TActualizacion lote(l);
    const double cantidad = Real(l, "CANTIDAD");
    // Rounded to cents first and by the sale-value rule afterwards; the second rounding works on
    // the cents, not on the raw product.
    const double total = RedondearA(-2, cantidad * Real(l, "VR_UNITARIO"));
    Poner(l, "VR_TOTAL", RedondearValor(u'V', total));
    Poner(l, "VR_IVA", 0);
    Poner(l, "FIRME", QStringLiteral("S"));
    Poner(l, "REFERENCIA", Campo(p, "REFERENCIA").Value());
    Poner(l, "TF_IVA", Real(p, "TARIFA_IVA"));
    const QString claseConsumo = Letra(p, "CLASE_CONSUMO");
    Poner(l, "CLASE_CONSUMO", claseConsumo);
    // Class 'P' makes VALOR_CONSUMO a rate. For other classes it is an amount, stored both as the
    // line's consumption and as the consumption per unit.
    if (claseConsumo == QLatin1String("P")) {
        Poner(l, "TF_CONSUMO", Real(p, "VALOR_CONSUMO"));
    } else {
        Poner(l, "TF_CONSUMO", 0);
        Poner(l, "VR_CONSUMO", Real(p, "VALOR_CONSUMO"));
        Poner(l, "VR_CONSUMO_UND", Real(p, "VALOR_CONSUMO"));
    }
    Poner(l, "TIPO", Texto(p, "TIPO"));
    Poner(l, "CLASE", 1);
    Poner(l, "PESABLE", Texto(p, "PESABLE"));
    const QString clasificacion = Texto(p, "CLASIFICACION");
    Poner(l, "CLASIFICACION", clasificacion);
    {
        // The block has its own scope so that the store query and its transaction pair end before
        // the rest of the line is written. A classification that is not in the table leaves an
        // empty name.
        TParTransaccion par(DMPrincipal->IBTranAdmin);
        fb::Query& q = DMPrincipal->IBSqlAdm;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(QStringLiteral("SELECT DESCRIPCION FROM CLASIFICACION WHERE CODIGO =:CODIGO"));
        q.ParamByName(QStringLiteral("CODIGO")).SetString(clasificacion);
        q.ExecQuery();
        Poner(l, "CLASIFICACION_NOM", q.Eof() ? QString() : q.FieldByName(QStringLiteral("DESCRIPCION")).AsString());
    }
    Poner(l, "CONSUMO_INCLUIDO", Texto(p, "CONSUMO_INCLUIDO"));
    Poner(l, "ART_FAC", 1);
    Poner(l, "NOMBRE_UNIDAD", Texto(p, "UNIDAD"));
    Poner(l, "PORCINCREMENTO", Real(p, "PORCENTAJE"));
    // A sale starts without additional discounts; a return keeps the ones its line already
    // carries.
    if (c_.SignoCantidad > 0)
        for (const char* f : {"DTO_TRAN_ADICIONAL", "TF_DTO_TRAN_ADICIONAL", "DTO_TOTAL_TRAN", "TF_DTO_TOTAL_TRAN"})
            Poner(l, f, 0);
    Poner(l, "DTOTRAN_SUGERIDO", RedondearA(-4, Real(p, "DTOTRAN_SUGERIDO")));
    Poner(l, "SUPERAR_DTOTRAN", Texto(p, "SUPERAR_DTOTRAN"));
    Poner(l, "PESO", Real(p, "PESO_PRODUCTO"));
    Poner(l, "PESO_PRODUCTO", Real(p, "PESO_PRODUCTO"));
    Poner(l, "TOPE_UVT", Campo(p, "TOPE_UVT").Value());
    Poner(l, "VR_BRUTO_OFE", 0);
    // A kit component skips these fields: the row read by LeerComponenteKit has no VOVIRI_COMPRA
    // or IVA_EXCLUIDO column.
    if (!componente) {
        Poner(l, "ES_DEVOLUCION", c_.SignoCantidad < 0 ? QStringLiteral("S") : QStringLiteral("N"));
        Poner(l, "VOVIRI_COMPRA", Campo(p, "VOVIRI_COMPRA").Value());
        Poner(l, "MANEJA_SERIAL", Texto(p, "MANEJA_SERIAL"));
        Poner(l, "IVA_EXCLUIDO", Texto(p, "IVA_EXCLUIDO"));
    }
    Retenciones(QStringLiteral("SELECT * FROM IMPO_RETENCIONES(:CODIGO)"), clasificacion, false);
}

// Writes the withholding rates and classes of the current line from the given procedure. The line
// is reset first and filled afterwards, and a withholding takes effect when the procedure returns
// its type and the header's flag for it is "S".
void TEntradaLinea::Retenciones(const QString& consulta, const QVariant& codigo, bool servicio) {
    TDataSet& l = c_.CdsDetalle;
    struct Impuesto {
        int tipo;
        const char *tarifa, *clase, *marca, *valor;
        datos::TClientDataSet* filas;
    };
    // Maps each IMP_TIPOIMP to its rate field, class field, header flag, amount field and dataset
    // of withholding rows. RETEIVA has no dataset, so for it just the rate and class are written.
    const Impuesto impuestos[] = {
        {3, "TF_RETEICA", "TIPO_RETEICA", "CAL_RETEICA", "VR_RETEICA", &c_.CdsReteIca},
        {2, "TF_RETEIVA", "TIPO_RETEIVA", "CAL_RETEIVA", nullptr, nullptr},
        {1, "TF_RETEFUENTE", "TIPO_RETEFUENTE", "CAL_RETEFUENTE", "VR_RETEFUENTE", &c_.CdsReteFuente}};
    // Done even when withholdings are switched off, so that a line whose product changed does not
    // keep the rates of the former one.
    for (const Impuesto& i : impuestos) {
        Poner(l, i.tarifa, 0);
        Poner(l, i.clase, 2);
    }
    // A withholding left empty would empty the net total of the lines.
    for (const char* f : {"VR_RETEICA", "VR_RETEIVA", "VR_RETEFUENTE"})
        if (Campo(l, f).IsNull())
            Poner(l, f, 0);
    if (DatosVenta.CalcularRetenciones != QLatin1String("S"))
        return;
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBQySql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(consulta);
    // Services are looked up by a numeric code and products by their classification, which is
    // text; the flag selects the matching parameter type.
    if (servicio)
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo.toInt());
    else
        q.ParamByName(QStringLiteral("CODIGO")).SetString(codigo.toString());
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        const int tipo = q.FieldByName(QStringLiteral("IMP_TIPOIMP")).AsInteger();
        for (const Impuesto& i : impuestos) {
            if (i.tipo != tipo || Letra(c_.CdsMaestro, i.marca) != QLatin1String("S"))
                continue;
            const double tarifa = q.FieldByName(QStringLiteral("IMP_TARIFA")).AsDouble();
            Poner(l, i.tarifa, tarifa);
            Poner(l, i.clase, q.FieldByName(QStringLiteral("IMP_CLASE")).AsInteger());
            if (i.filas)
                AgregarFilaRetencion(*i.filas, QString::fromLatin1(i.valor), l, tarifa,
                                     q.FieldByName(QStringLiteral("IMP_BASE")).AsDouble(), Real(l, i.valor));
        }
    }
}

// Reloads the withholdings of a line that is already filled, taking the code from the line itself:
// the service code for CLASE 2, otherwise the product's classification.
void TEntradaLinea::RetencionesLinea() {
    const TDataSet& l = c_.CdsDetalle;
    if (Entero(l, "CLASE") == 2)
        Retenciones(QStringLiteral("SELECT * FROM IMPO_RETENCIONES_SERVICIOS(:CODIGO)"), Entero(l, "CODIGO_CONCEPTO"),
                    true);
    else
        Retenciones(QStringLiteral("SELECT * FROM IMPO_RETENCIONES(:CODIGO)"), Texto(l, "CLASIFICACION"), false);
}

// The kit's KIT_PLANTILLA rows: each component's code, subcode and quantity
// per kit.
QList<std::array<QVariant, 3>> TEntradaLinea::PlantillaKit(qint32 kit, qint32 subKit) {
    // The rows are copied into a list because LeerComponenteKit and Retenciones use the same
    // IBQySql while the kit's lines are being filled; an open cursor on it would be lost.
    QList<std::array<QVariant, 3>> componentes;
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBQySql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(
        QStringLiteral("SELECT CODIGO_CONCEPTO, SUBCODIGO, CLASE, CANTIDAD FROM KIT_PLANTILLA WHERE "
                       "CODIGO_KIT =:CODIGO_KIT AND SUBCODIGO_KIT =:SUBCODIGO_KIT"));
    q.ParamByName(QStringLiteral("CODIGO_KIT")).SetInteger(kit);
    q.ParamByName(QStringLiteral("SUBCODIGO_KIT")).SetInteger(subKit);
    q.ExecQuery();
    for (; !q.Eof(); q.Next())
        componentes.append({q.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger(),
                            q.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger(),
                            q.FieldByName(QStringLiteral("CANTIDAD")).AsDouble()});
    return componentes;
}

// The catalogue row of a kit's component with its unit's name, into producto
// (empty when the product is gone).
void TEntradaLinea::LeerComponenteKit(qint32 codigo, qint32 subcodigo, datos::TClientDataSet& producto) {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBQySql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    // The aliases UNIDAD, PESO_PRODUCTO and PORCENTAJE supply the names LlenarComun reads. Joining
    // with UNIDAD also means that a component whose unit is missing returns no row and is left out
    // of the kit.
    q.SetSQL(
        QStringLiteral("SELECT P.CODIGO, P.SUBCODIGO, P.CLASIFICACION, CODIGO_BARRAS, P.NOMBRE, P.REFERENCIA, P.TIPO, "
                       "P.PRECIO_UNITARIO, P.CLASE_CONSUMO, P.VALOR_CONSUMO, P.CONSUMO_INCLUIDO, P.PRECIO_UNITARIO1, "
                       "P.PRECIO_UNITARIO2, P.TARIFA_IVA, P.IVA_INCLUIDO, P.IVA_INCLUIDO1, P.IVA_INCLUIDO2, "
                       "P.DTOTRAN_SUGERIDO, P.SUPERAR_DTOTRAN, P.PESABLE, P.MANEJA_SERIAL, P.UTILIZA_EMPAQUE, P.PESO "
                       "PESO_PRODUCTO, U.NOMBRE UNIDAD, 1.00 PORCENTAJE, P.TOPE_UVT FROM PRODUCTO P, UNIDAD U WHERE "
                       "P.SUBCODIGO = U.CODIGO AND (P.CODIGO =:CODIGO AND P.SUBCODIGO =:SUBCODIGO)"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
    q.ExecQuery();
    // Loaded into producto because the guard closes the query on return, before the caller reads
    // the row.
    producto.CargarConsulta(q);
}

// A kit of the list into the lines: one line per component still in the
// catalogue, its quantity the template's times the typed quantity of kits,
// each recomputed.
bool TEntradaLinea::LlenarLineasKit(bool electronica) {
    const TDataSet& p = articulos_.CdsArticulos;
    TDataSet& l = c_.CdsDetalle;
    // Checked before the line is touched, so a kit without a price leaves no component behind in
    // an electronic document.
    if (electronica && Real(p, "PRECIO") <= 0) {
        LimpiarCompuesto();
        MensajeDlg(kMensajePrecioFEProducto, kTituloCaja, mtWarning, mbOK);
        datos::Abort();
    }
    l.Edit();
    // Read before the loop, because the first component overwrites CANTIDAD in this same line.
    // Zero or a negative quantity counts as one kit.
    double kits = Real(l, "CANTIDAD");
    if (kits <= 0)
        kits = 1;
    const qint32 kit = Entero(p, "CODIGO"), subKit = Entero(p, "SUBCODIGO");
    bool primero = true;
    for (const auto& comp : PlantillaKit(kit, subKit)) {
        datos::TClientDataSet producto;
        LeerComponenteKit(comp[0].toInt(), comp[1].toInt(), producto);
        if (producto.IsEmpty())
            continue;
        // The first component found takes the open line and the following ones append theirs.
        // Missing components are skipped before this point, so they leave no blank line.
        if (!primero)
            l.Append();
        l.Edit();
        primero = false;
        Poner(l, "CODIGO_KIT", kit);
        Poner(l, "SUBCODIGO_KIT", subKit);
        Poner(l, "CODIGO_CONCEPTO", Entero(producto, "CODIGO"));
        Poner(l, "SUBCODIGO", Entero(producto, "SUBCODIGO"));
        Poner(l, "TEXTO", Texto(producto, "NOMBRE"));
        Poner(l, "CODIGO_BARRAS", Campo(producto, "CODIGO_BARRAS").Value());
        // With 0.5 units per kit and 3 kits typed this gives 1.5 on a sale and -1.5 on a return.
        Poner(l, "CANTIDAD", RedondearA(-6, comp[2].toDouble() * kits) * c_.SignoCantidad);
        Poner(l, "VR_UNITARIO", Real(producto, "PRECIO_UNITARIO"));
        Poner(l, "VR_UNITARIO_ORIGEN", Real(producto, "PRECIO_UNITARIO"));
        Poner(l, "VR_DESCUENTO", 0);
        Poner(l, "IVA_INCLUIDO", Texto(producto, "IVA_INCLUIDO"));
        LlenarComun(producto, true);
        LimpiarCompuesto();
        // Must run inside the loop: it works on the current line, and the next component moves on
        // to another one.
        RecalcularLinea();
    }
    LimpiarCompuesto();
    MostrarLineaVisor();
    return true;
}

// The product's code, text, quantity and price of the price list in use
// into the line: a composite barcode's quantity and price, or a return's
// price, before the list's.
void TEntradaLinea::LlenarPrecioProducto() {
    const TDataSet& p = articulos_.CdsArticulos;
    TDataSet& l = c_.CdsDetalle;
    // An out-of-range list number falls to the nearest valid one, -1 to 0 and 5 to 2, so the
    // arrays are not read past their ends.
    const int lista = qBound(0, c_.ListaPrecio, 2);
    const double precioLista = Real(p, kPrecios[lista]);
    datos::TActualizacion lote(l);
    Poner(l, "CODIGO_CONCEPTO", Entero(p, "CODIGO"));
    Poner(l, "SUBCODIGO", Entero(p, "SUBCODIGO"));
    Poner(l, "TEXTO", Texto(p, "NOMBRE"));
    Poner(l, "CODIGO_BARRAS", Campo(p, "CODIGO_BARRAS").Value());
    // A quantity typed before the product is kept; an untouched 0 becomes 1.
    double cantidad = Real(l, "CANTIDAD");
    if (cantidad == 0)
        cantidad = 1;
    Poner(l, "CANTIDAD", CantidadCompuesta != 0 ? CantidadCompuesta : cantidad * c_.SignoCantidad);
    double precio = precioLista;
    if (c_.SignoCantidad < 0)
        precio = PrecioDevolucion != 0 ? PrecioDevolucion : precioLista;
    else if (PrecioCompuesto != 0)
        precio = PrecioCompuesto;
    Poner(l, "VR_UNITARIO", precio);
    if (c_.SignoCantidad > 0)
        Poner(l, "VR_DESCUENTO", 0);
    // The list price is stored even when the line sells at another one, because SalidaPrecio
    // measures the cashier's margin from it.
    Poner(l, "VR_UNITARIO_ORIGEN", precioLista);
    Poner(l, "IVA_INCLUIDO", Texto(p, kIvaIncluido[lista]));
}

// Package units, read from the store on a networked till: the product's
// package code and units, and the unit price of a package.
void TEntradaLinea::LlenarEmpaqueProducto() {
    const TDataSet& p = articulos_.CdsArticulos;
    TDataSet& l = c_.CdsDetalle;
    const bool red = DatosVenta.TipoInstalacion == QLatin1String("C");
    // A till that is not networked marks the line "N" and stops here, since the package table is
    // read from the store database.
    const QString empaque = red ? Texto(p, "UTILIZA_EMPAQUE") : QStringLiteral("N");
    Poner(l, "UTILIZA_EMPAQUE", empaque);
    if (!red || empaque != QLatin1String("S"))
        return;
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query& q = DMPrincipal->IBSqlAdm;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(
        QStringLiteral("SELECT VALOR(CUE_CODIGO_EMPAQUE) CODEMPAQUE, VALOR(CUE_CANTIDAD_EMPAQUE) CANEMPAQUE "
                       "FROM CANTIDADXUNIDAD_EMPAQUE WHERE CUE_CODIGO_ARTICULO =:CODIGO  AND CUE_SUBCODIGO "
                       "=:SUBCODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(Entero(p, "CODIGO"));
    q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(Entero(p, "SUBCODIGO"));
    q.ExecQuery();
    if (q.Eof())
        return;
    const double unidades = RedondearA(-6, q.FieldByName(QStringLiteral("CANEMPAQUE")).AsDouble());
    Poner(l, "CODIGO_EMPAQUE", q.FieldByName(QStringLiteral("CODEMPAQUE")).AsInteger());
    Poner(l, "CANTIDAD_EMPAQUE", unidades);
    // A package of 0 units sets no sold units, and the test below keeps it from being a divisor.
    if (unidades != 0)
        Poner(l, "CANTIDADVEN_EMPAQUE", unidades);
    // VR_UNITARIO is the price of the package here, so it must already be in the line: 12000 with
    // 12 units gives 1000 per unit before the sale-value rounding.
    if (unidades > 0)
        Poner(l, "VR_UNIDAD_EMPAQUE", RedondearValor(u'V', RedondearA(-2, Real(l, "VR_UNITARIO") / unidades)));
}

// Fills the current line from the product list's current row; kits take their own path and may
// produce several lines. The order matters: the price comes first because LlenarComun computes the
// total from it and LlenarEmpaqueProducto divides it, and the composite values are cleared at the
// end so the next line does not inherit them.
bool TEntradaLinea::LlenarLineaProducto() {
    TDataSet& l = c_.CdsDetalle;
    const bool electronica = Texto(c_.CdsMaestro, "OPERATION_TYPE") == QLatin1String("10");
    if (Texto(articulos_.CdsArticulos, "TIPO").startsWith(u'K'))
        return LlenarLineasKit(electronica);
    l.Edit();
    LlenarPrecioProducto();
    // An electronic document takes no line at price 0: the cashier types
    // one, or the line is abandoned.
    if (electronica && Real(l, "VR_UNITARIO") == 0) {
        MensajeDlg(kMensajePrecioFEProducto, kTituloCaja, mtWarning, mbOK);
        double nuevo = 0;
        // Without a price prompt connected the answer counts as a refusal. The line's changes are
        // then cancelled and it is put back in edit state, ready for another entry.
        if (!PedirPrecioFE || !PedirPrecioFE(nuevo)) {
            LimpiarCompuesto();
            l.Cancel();
            l.Edit();
            datos::Abort();
        }
        Poner(l, "VR_UNITARIO", nuevo);
    }
    LlenarComun(articulos_.CdsArticulos, false);
    LlenarEmpaqueProducto();
    LimpiarCompuesto();
    MostrarLineaVisor();
    return true;
}

// Fills the line from the current service. Services have subcode 0, CLASE 2 and a fixed
// classification, which is how the later stock and withholding steps tell them from products.
bool TEntradaLinea::LlenarLineaServicio() {
    const TDataSet& s = servicios_.IBQyServicios;
    TDataSet& l = c_.CdsDetalle;
    l.Edit();
    Poner(l, "CODIGO_CONCEPTO", Entero(s, "CODIGO"));
    Poner(l, "SUBCODIGO", 0);
    Poner(l, "CLASIFICACION", QStringLiteral("0"));
    Poner(l, "TEXTO", QStringLiteral("     ") + Texto(s, "NOMBRE"));
    Poner(l, "CODIGO_BARRAS", Campo(s, "CODIGO_BARRAS").Value());
    double cantidad = Real(l, "CANTIDAD");
    if (cantidad == 0)
        cantidad = 1;
    Poner(l, "CANTIDAD", cantidad * c_.SignoCantidad);
    const double precio = Real(s, "PRECIO_UNITARIO");
    if (c_.SignoCantidad > 0) {
        // A price already in the line of a sale is kept; the service's own price fills in when
        // there is none.
        if (Real(l, "VR_UNITARIO") == 0)
            Poner(l, "VR_UNITARIO", precio);
        Poner(l, "VR_DESCUENTO", 0);
    } else {
        Poner(l, "VR_UNITARIO", PrecioDevolucion != 0 ? PrecioDevolucion : precio);
        Poner(l, "ES_DEVOLUCION", QStringLiteral("S"));
    }
    // SERVICIO_CAMBIO_PRECIO makes the price question appear once per line: it is set after asking
    // even when the cashier declines, so filling the line again does not repeat it.
    if (Letra(s, "CAMBIAR_PRECIO") == QLatin1String("S") && Letra(l, "SERVICIO_CAMBIO_PRECIO") != QLatin1String("S")) {
        double nuevo = Real(l, "VR_UNITARIO");
        if (PedirPrecioServicio && PedirPrecioServicio(nuevo))
            Poner(l, "VR_UNITARIO", nuevo);
        Poner(l, "SERVICIO_CAMBIO_PRECIO", QStringLiteral("S"));
    }
    // Taken after the question, so a price the cashier chose becomes the reference for later
    // margin checks.
    Poner(l, "VR_UNITARIO_ORIGEN", Real(l, "VR_UNITARIO"));
    Poner(l, "TF_IVA", Real(s, "TARIFA_IVA"));
    if (Texto(c_.CdsMaestro, "OPERATION_TYPE") == QLatin1String("10") && Real(l, "VR_UNITARIO") == 0) {
        MensajeDlg(kMensajePrecioFEServicio, kTituloCaja, mtWarning, mbOK);
        double nuevo = 0;
        if (!PedirPrecioFE || !PedirPrecioFE(nuevo)) {
            l.Cancel();
            l.Edit();
            datos::Abort();
        }
        Poner(l, "VR_UNITARIO", nuevo);
    }
    Poner(l, "VR_TOTAL", RedondearA(-2, Real(l, "CANTIDAD") * Real(l, "VR_UNITARIO")));
    Poner(l, "VR_IVA", 0);
    Poner(l, "FIRME", QStringLiteral("S"));
    Poner(l, "TIPO", QStringLiteral("N"));
    Poner(l, "CLASE", 2);
    Poner(l, "PESABLE", QStringLiteral("N"));
    Poner(l, "IVA_INCLUIDO", Texto(s, "IVA_INCLUIDO"));
    Poner(l, "CONSUMO_INCLUIDO", QStringLiteral("N"));
    Poner(l, "VR_BRUTO_OFE", 0);
    Poner(l, "IVA_EXCLUIDO", Texto(s, "IVA_EXCLUIDO"));
    Retenciones(QStringLiteral("SELECT * FROM IMPO_RETENCIONES_SERVICIOS(:CODIGO)"), Entero(s, "CODIGO"), true);
    if (c_.SignoCantidad > 0)
        for (const char* f : {"DTO_TRAN_ADICIONAL", "TF_DTO_TRAN_ADICIONAL", "DTO_TOTAL_TRAN", "TF_DTO_TOTAL_TRAN"})
            Poner(l, f, 0);
    // A service given away costs what the gift says (0, or the second
    // product's price).
    if (Entero(l, "CONSECUTIVO_ORIGEN") > 0 && ObsequioPendiente.PrecioUnitario >= 0) {
        // The gift's price is used once and then set to 0. The total is computed again because the
        // one above used the earlier price: 2 units at 500 must give 1000.
        Poner(l, "VR_UNITARIO", ObsequioPendiente.PrecioUnitario);
        ObsequioPendiente.PrecioUnitario = 0;
        Poner(l, "VR_TOTAL", RedondearA(-2, Real(l, "CANTIDAD") * Real(l, "VR_UNITARIO")));
    }
    MostrarLineaVisor();
    return true;
}

void TEntradaLinea::RecalcularLinea() { RecalcularLinea(ArgumentosRecalculo(c_, true)); }

// Recomputes one line with the given arguments; a null dataset pointer means the capture's own.
// Promotions run first because the taxes must be worked out on the line as the promotion leaves
// it, and the points and item marks follow from the calculated line. ObsequioPendiente is handed
// to the promotion step and read later by OfrecerObsequio.
void TEntradaLinea::RecalcularLinea(const TRecalculoLinea& a) {
    datos::TClientDataSet& l = a.Lineas ? *a.Lineas : c_.CdsDetalle;
    datos::TActualizacion lote(l);
    const bool conRetenciones = DatosVenta.CalcularRetenciones == QLatin1String("S");
    // The date comes from the arguments and the time of day from the clock, so a promotion is
    // judged at the current hour of the requested date.
    AplicarPromocion(a.ClienteFrecuente, QDateTime(a.Fecha, plataforma::Ahora().time()), l, ObsequioPendiente,
                     c_.ElectronicoAlIdentificar);
    CalcularLinea(l, a.Kit ? *a.Kit : c_.CdsKit, a.Bases ? *a.Bases : c_.CdsBases, c_.CdsMaestro, c_.CdsReteFuente,
                  c_.CdsReteIca, c_.CdsProdExencion, conRetenciones, a.ConsumoIncluido, a.IvaIncluido,
                  DatosVenta.DescuentosAdIva, a.AcumularBases, c_.DiaExencionIva, c_.EsDocumentoElectronico,
                  DatosAlmacen.Si(QStringLiteral("CALCULAR_AUTORRETENCION")));
    CalcularVoviriLinea(a.ClienteFrecuente, l, a.EquivalenciaVoviri);
    MarcarItemsLinea(l);
    // The print line of a quote or a layaway follows the line.
    if (c_.EnCotizacion && !DatosAlmacen.FormatoCotizacion.trimmed().isEmpty())
        LlenarImpDetalleCot(*DMPrincipal, l, QStringLiteral("S"));
    else if (c_.EnSeparacion && !DatosAlmacen.FormatoSeparacion.trimmed().isEmpty())
        LlenarImpDetalleSep(*DMPrincipal, l, QStringLiteral("S"));
}

// Carries out the verdict of EvaluarTopeDevolucion. A permitted return passes at once; without a
// limit the cashier must confirm and an authorisation is still required; above the limit the
// authorisation is asked for directly. A refused or unconnected authorisation returns the capture
// to mode 0, while cancelling the question leaves the mode as it was.
bool TEntradaLinea::ValidarTopeDevolucion(double precio, double cantidad) {
    switch (EvaluarTopeDevolucion(DatosCajero.Anulacion != u'N', DatosCajero.TopeDevolucion, precio, cantidad)) {
    case TTopeDevolucion::Permitida: return true;
    case TTopeDevolucion::SinPermiso:
        MensajeOpciones(kMensajeSinPermisoDevolver, QString(), mtWarning, mbOK);
        return false;
    case TTopeDevolucion::Preguntar:
        if (MensajeOpciones(kMensajeSinTopeDevolucion, QString(), mtWarning, mbOK | mbCancel) != mrOk)
            return false;
        break;
    case TTopeDevolucion::Autorizar: break;
    }
    if (AutorizarDevolucion && AutorizarDevolucion())
        return true;
    c_.FijarModoCaptura(0);
    return false;
}

// Stock is controlled on networked tills with the setting on. Quotes and layaways are exempt.
bool TEntradaLinea::ControlaExistencias() const {
    return DatosVenta.ControlExistencia == QLatin1String("S") && DatosVenta.TipoInstalacion == QLatin1String("C") &&
           !c_.EnCotizacion && !c_.EnSeparacion;
}

bool TEntradaLinea::ValidarExistenciasProducto() {
    const TDataSet& p = articulos_.CdsArticulos;
    const QString tipo = Texto(p, "TIPO");
    // A kit is charged as many times as typed (one line per component,
    // LlenarLineaProducto), so its components must hold that many; a
    // product needs some stock.
    double cantidad = 0;
    if (tipo.startsWith(u'K')) {
        cantidad = Real(c_.CdsDetalle, "CANTIDAD");
        if (cantidad <= 0)
            cantidad = 1;
    }
    // For anything but a kit the quantity stays 0, which asks ValidarExistencias just for stock
    // above zero; the typed quantity is checked on leaving the cell, through ValidarLineaCambiada.
    return ValidarExistenciasItem(Entero(p, "CODIGO"), Entero(p, "SUBCODIGO"), tipo, cantidad);
}

// Called after each completed cell; leaving early when the column is already the default spares
// sorting the list again. Column and order change together so that the list shown matches the
// column searched.
void TEntradaLinea::RestablecerColumnaBusqueda() {
    if (c_.ColumnaBusquedaActual == c_.ColumnaBusquedaDefecto)
        return;
    c_.ColumnaBusquedaActual = c_.ColumnaBusquedaDefecto;
    articulos_.OrdenarArticulos(c_.ColumnaBusquedaDefecto);
}

// ---- Scale -----------------------------------------------------------------------------------

namespace {

// One answer of the scale: the command sent, then what arrives until 19
// characters are in, a pause after the first ones, the wait for the first
// one, or the deadline.
QString RespuestaBascula(QSerialPort& puerto, const QString& comando, const QDeadlineTimer& plazo, int espera) {
    if (!puerto.open(QIODevice::ReadWrite))
        throw plataforma::ErrorPuertoSerie(puerto.errorString());
    // The port is closed on every way out, including the exceptions, so the next attempt can open
    // it again.
    auto cerrar = qScopeGuard([&puerto] { puerto.close(); });
    // Drops bytes left from an earlier answer, which would otherwise be read as part of this
    // weight.
    puerto.clear();
    if (!comando.trimmed().isEmpty()) {
        const QByteArray datos = comando.toLatin1();
        // Both a short write and a write that does not finish in time are errors. The wait is cut
        // to what remains of the overall deadline.
        if (puerto.write(datos) != datos.size() ||
            !puerto.waitForBytesWritten(
                int(qMin<qint64>(plazo.remainingTime(), TDMPrincipal::EsperaEscritura(datos.size())))))
            throw plataforma::ErrorPuertoSerie(puerto.errorString());
    }
    QByteArray leido;
    while (leido.size() < 19 && !plazo.hasExpired()) {
        const qint64 resto = plazo.remainingTime();
        // The first byte may take up to espera milliseconds; once data has started, a silence of
        // 100 ms ends the answer. Both are capped by the deadline, and the floor of 1 below keeps
        // the value from reaching -1, which Qt takes as no timeout.
        const int ms = int(leido.isEmpty() ? qMin<qint64>(resto, espera) : qMin<qint64>(resto, 100));
        if (!puerto.waitForReadyRead(qMax(1, ms)))
            break;
        leido += puerto.read(19 - leido.size());
    }
    return QString::fromLatin1(leido);
}

}  // namespace

// Asks the scale until an answer contains digits, within the allowed attempts. The result is -1
// when nothing usable arrived or the port failed, which leaves 0 free to mean a real reading of
// zero.
double PesoPuerto(QSerialPort& puerto, const TLecturaBascula& lectura) {
    auto cerrar = qScopeGuard([&puerto] {
        if (puerto.isOpen())
            puerto.close();
    });
    double peso = -1;
    try {
        // One deadline covers all the attempts together, so retrying does not lengthen the total
        // wait.
        const QDeadlineTimer plazo(lectura.PlazoMs);
        for (int intento = 0; intento < lectura.Intentos && peso < 0 && !plazo.hasExpired(); ++intento) {
            const QString respuesta = RespuestaBascula(puerto, lectura.Comando, plazo, lectura.EsperaMs);
            if (respuesta.isEmpty())
                break;  // a silent scale is not asked again
            // An answer without digits is read again; digits that make no
            // number weigh 0.
            if (std::any_of(respuesta.begin(), respuesta.end(), [](QChar ch) { return ch.isDigit(); }))
                peso = qMax(0.0, PesoBascula(respuesta, lectura.Invertido));
        }
    } catch (const plataforma::Error&) {
        return -1;
    }
    if (peso < 0)
        return -1;
    // A factor of 0 means no scaling; otherwise 2500 with factor 1000 gives 2.5.
    return lectura.Factor != 0 ? Dividir(peso, lectura.Factor) : peso;
}

// Reads the weight with the till's scale settings. Failing to configure the port is handled like a
// silent scale: a message is shown and 0 is returned, so the caller cannot tell a failure from an
// empty scale by the value alone.
double LeerPeso() {
    QSerialPort& puerto = DMPrincipal->PuertoBascula;
    double peso = -1;
    try {
        TLecturaBascula lectura;
        ConfigurarPuerto(false, lectura.Comando, DatosCaja.ParametrosBascula);
        lectura.Invertido = DatosCaja.PesoInverso.trimmed() == QLatin1String("S");
        lectura.Factor = FactorBascula;
        peso = PesoPuerto(puerto, lectura);
    } catch (const plataforma::Error&) {
        peso = -1;
    }
    if (peso < 0) {
        MensajeDlg(kMensajeSinPeso, kTituloCaja, mtInformation, mbOK);
        return 0;
    }
    return peso;
}

// ---- Pole display -----------------------------------------------------------------------------

void TEntradaLinea::MostrarLineaVisor() {
    // Reads the text and total from the line, so it has to be called once VR_TOTAL is written.
    if (!c_.VisorActivo)
        return;
    const TDataSet& l = c_.CdsDetalle;
    const QString texto = Texto(l, "TEXTO");
    const QString total = FormatFloat(QStringLiteral("$0,.00"), Real(l, "VR_TOTAL"));
    if (DatosAlmacen.ComandoPole == 1)
        EnviarDisplay(c_.VisorActivo, texto, u'I', total, u'D', DatosCaja.ParametrosVisor, 40, false);
    else
        EnviarDisplayAlineado(c_.VisorActivo, texto, u'I', total, u'D', DatosCaja.ParametrosVisor, 40);
}

// ---- Stock ------------------------------------------------------------------------------------

bool TEntradaLinea::ValidarExistencias(qint32 codigo, qint32 subcodigo, double comprometida, double porKit, QChar tipo,
                                       double cantidad, bool mostrar) {
    // False here means "not checked", not "no stock". ValidarExistenciasItem asks
    // ControlaExistencias first for that reason, and another caller must do the same.
    if (!ControlaExistencias())
        return false;
    // Stock is taken at the document's date, or at today's when the header has no FECHA or it is
    // empty.
    const TField* fecha = c_.CdsMaestro.FindField(QStringLiteral("FECHA"));
    const QDate dia = fecha && !fecha->IsNull() ? fecha->AsDate() : plataforma::Hoy();
    const double x = RedondearA(-5, ExistenciasPeriodo(codigo, subcodigo, dia, true));
    TDataSet& l = c_.CdsDetalle;
    auto cantidadUno = [&l] {
        l.Edit();
        Poner(l, "CANTIDAD", 1);
    };
    if (tipo != u'K') {
        if (x <= 0) {
            if (mostrar)
                MensajeDlg(kMensajeSinExistencias, kTituloCaja, mtInformation, mbOK);
            return false;
        }
        // With 3 in stock and 5 asked, the message tells the 3 available, CANTIDAD goes back to 1
        // and the check fails. A quantity of 0 skips this test, so some stock is enough.
        if (cantidad > 0 && x < cantidad) {
            if (mostrar) {
                MensajeDlg(kMensajeExistenciasInsuficientes + FormatFloat(QStringLiteral("0.####"), x), kTituloCaja,
                           mtInformation, mbOK);
                cantidadUno();
            }
            return false;
        }
        return true;
    }
    if (x <= 0 || cantidad < 0)
        return false;
    // A quantity of 0 checks the component for a single kit.
    if (cantidad == 0) {
        if (x < porKit + comprometida) {
            cantidadUno();
            return false;
        }
        return true;
    }
    // The component must cover the kits asked plus what is already committed: 4 kits of 2 units
    // with 1 committed need 9, so a stock of 8 fails.
    if (x < cantidad * porKit + comprometida) {
        if (mostrar)
            cantidadUno();
        return false;
    }
    return true;
}

// Checks a product, or a kit through its components, before it is sold. Items without a positive
// subcode, such as services, and types other than 'K' and 'N' pass without looking at stock.
bool TEntradaLinea::ValidarExistenciasItem(qint32 codigo, qint32 subcodigo, const QString& tipo, double cantidad) {
    if (!ControlaExistencias() || subcodigo <= 0)
        return true;
    if (tipo.startsWith(u'K')) {
        // Stops at the first component that falls short. In each call k.cantidad is the amount per
        // kit and cantidad the number of kits.
        for (const TComponenteKit& k : ComponentesKit(codigo, subcodigo))
            if (!ValidarExistencias(k.codigo, k.subcodigo, 0, k.cantidad, u'K', cantidad, true)) {
                MensajeDlg(kMensajeKitSinExistencias, kTituloCaja, mtInformation, mbOK);
                return false;
            }
        return true;
    }
    if (tipo.startsWith(u'N'))
        return ValidarExistencias(codigo, subcodigo, 0, 0, u'N', cantidad, true);
    return true;
}

// ---- Lines, cells and permissions --------------------------------------------------------------

bool TEntradaLinea::LineaAbierta() const { return ::LineaAbierta(c_.CdsDetalle); }

void TEntradaLinea::IrUltimaLinea() {
    TDataSet& l = c_.CdsDetalle;
    l.Last();
    l.Edit();
}

bool TEntradaLinea::AutorizarCambiosValores() {
    if (!AutorizarCambios || !AutorizarCambios())
        return false;
    // The cashier's own permissions are saved on the first authorisation alone. Saving them again
    // while the temporary one is active would store the raised values, and
    // RestablecerPermisoTemporal would then leave them raised.
    if (!PermisoTemporal) {
        afectarPuedePropio_ = DatosCajero.AfectarPuede0;
        precioEditablePropio_ = c_.PrecioEditable;
    }
    PermisoTemporal = true;
    DatosCajero.AfectarPuede0 = true;
    c_.PrecioEditable = true;
    return true;
}

// Gives the cashier back the permissions saved by AutorizarCambiosValores. The result tells
// whether there was a temporary permission to withdraw.
bool TEntradaLinea::RestablecerPermisoTemporal() {
    if (!PermisoTemporal)
        return false;
    PermisoTemporal = false;
    DatosCajero.AfectarPuede0 = afectarPuedePropio_;
    c_.PrecioEditable = precioEditablePropio_;
    return true;
}

// Prepares the current line for the checks made on leaving a cell. False means there is nothing to
// recompute, because it is a return document or the line has no product yet; in the second case
// the line's number is kept in LineaEditada. An empty value becomes 1 with a warning.
bool TEntradaLinea::ValorDigitado(const char* campo, const QString& aviso) {
    if (c_.EtiquetaDocumento == kEtiquetaDevolucion)
        return false;
    TDataSet& l = c_.CdsDetalle;
    if (Entero(l, "CODIGO_CONCEPTO") == 0) {
        LineaEditada = Entero(l, "CONSECUTIVO");
        return false;
    }
    l.Edit();
    TField& valor = Campo(l, campo);
    if (valor.IsNull()) {
        valor.SetAsFloat(1);
        MensajeOpciones(aviso, kTituloCaja, mtWarning, mbOK);
    }
    return true;
}

// Settles a typed quantity: the sign is fixed first, then the total and weight follow from it, the
// discounts are dropped and the line is checked and recomputed. A shortage of stock aborts before
// the recomputation.
bool TEntradaLinea::SalidaCantidad() {
    if (!ValorDigitado("CANTIDAD", kMensajeCantidadNoValida))
        return true;
    TDataSet& l = c_.CdsDetalle;
    TField& cantidad = Campo(l, "CANTIDAD");
    if (cantidad.AsFloat() == 0)
        cantidad.SetAsFloat(1);
    // A returned line is typed positive and stays a return, also when its
    // quantity was made 1.
    if (Letra(l, "ES_DEVOLUCION") == QLatin1String("S") && cantidad.AsFloat() > 0)
        cantidad.SetAsFloat(-cantidad.AsFloat());
    const double q = cantidad.AsFloat();
    if (!Campo(l, "VR_UNITARIO").IsNull()) {
        Poner(l, "VR_TOTAL", RedondearA(-2, q * Real(l, "VR_UNITARIO")));
        // PESO holds the weight of one unit and PESO_PRODUCTO that of the line: 3 units of 0.5
        // weigh 1.5.
        Poner(l, "PESO_PRODUCTO", q * Real(l, "PESO"));
        // An additional discount was granted for the earlier quantity, so changing the quantity
        // removes both its amount and its rate.
        if (Real(l, "DTO_TRAN_ADICIONAL") > 0) {
            Poner(l, "DTO_TRAN_ADICIONAL", 0);
            Poner(l, "TF_DTO_TRAN_ADICIONAL", 0);
        }
    }
    Poner(l, "VR_DESCUENTO", 0);
    ValidarLineaCambiada();
    RecalcularLinea();
    RestablecerColumnaBusqueda();
    return true;
}

// Settles a typed price: stock and margin are checked first, then the total, gift mark and weight
// are written and the line recomputed. False means the price was refused; the caller gets it also
// after the line has been given another price.
bool TEntradaLinea::SalidaPrecio() {
    if (!ValorDigitado("VR_UNITARIO", kMensajeValorNoValido))
        return true;
    TDataSet& l = c_.CdsDetalle;
    TField& unitario = Campo(l, "VR_UNITARIO");
    double precio = unitario.AsFloat();
    ValidarLineaCambiada();
    // Within the cashier's margin around the list price, or an
    // administrator's word; refused, the list price comes back.
    struct TSinAutorizacion : TAutorizacionAdmin {
        bool Autorizar(const QString&) override { return false; }
    } sinAutorizacion;
    // Without an administrator object connected, sinAutorizacion answers no, so a price outside
    // the cashier's margin is refused instead of accepted.
    if (!ValidarMargenNegociacion(precio, DatosCajero.DisminuirPrecio, DatosCajero.IncrementarPrecio,
                                  Real(l, "VR_UNITARIO_ORIGEN"), Autorizacion ? *Autorizacion : sinAutorizacion)) {
        unitario.SetAsFloat(precio);
        return false;
    }
    const double q = Real(l, "CANTIDAD");
    if (Texto(c_.CdsMaestro, "OPERATION_TYPE") == QLatin1String("10") && unitario.AsFloat() == 0) {
        // A zero price of an electronic sale makes the line a gift.
        if (Letra(l, "OBSEQUIO_FE") != QLatin1String("S"))
            Poner(l, "OBSEQUIO_FE", QStringLiteral("C"));
    } else {
        // Any other price clears the gift mark, so a line that was given away becomes a normal
        // sale when a price is typed on it.
        Poner(l, "VR_TOTAL", RedondearA(-2, q * unitario.AsFloat()));
        Poner(l, "OBSEQUIO_FE", QStringLiteral("N"));
    }
    Poner(l, "PESO_PRODUCTO", Real(l, "PESO") * q);
    Poner(l, "VR_DESCUENTO", 0);
    RecalcularLinea();
    RestablecerColumnaBusqueda();
    return true;
}

// Rechecks packages and stock after a quantity or price changed. Lines without a positive subcode,
// services among them, need neither check. A shortage aborts, so the caller's remaining steps do
// not run.
void TEntradaLinea::ValidarLineaCambiada() {
    TDataSet& l = c_.CdsDetalle;
    if (Entero(l, "SUBCODIGO") <= 0)
        return;
    const double cantidad = Real(l, "CANTIDAD");
    if (Letra(l, "UTILIZA_EMPAQUE") == QLatin1String("S"))
        ValidarEmpaque(cantidad);
    // The line's own product (a kit: its components), for its quantity. A
    // returned line brings stock back and needs none.
    if (cantidad > 0 &&
        !ValidarExistenciasItem(Entero(l, "CODIGO_CONCEPTO"), Entero(l, "SUBCODIGO"), Texto(l, "TIPO"), cantidad))
        datos::Abort();
}

// Tells the grid what to do when the quantity cell is entered: go back while the line is still
// open, skip a returned or non-positive line, stop on an electronic gift, or edit in mode 6.
// Without the cashier's permission the answer is Nada.
TEntradaLinea::TEntradaCelda TEntradaLinea::EntrarCantidad() {
    TDataSet& l = c_.CdsDetalle;
    TEntradaCelda r = TEntradaCelda::Nada;
    if (c_.CapturaConValores) {
        if (LineaAbierta())
            return TEntradaCelda::Retroceder;
        if (DatosCajero.AfectarPuede0) {
            const double q = Real(l, "CANTIDAD");
            if (Letra(l, "DEVUELTO") == QLatin1String("S") || q <= 0)
                r = TEntradaCelda::Saltar;
            else if (Letra(l, "OBSEQUIO_FE") == QLatin1String("S")) {
                MensajeOpciones(kMensajeCantidadObsequioFE, kTituloCaja, mtInformation, mbOK);
                return TEntradaCelda::Terminar;
            } else {
                // The bases are updated before the edit because RecalcularLinea adds the line to
                // them again on leaving the cell; without this step the line would count twice.
                ActualizarBasesLinea(QStringLiteral("R"), l, c_.CdsBases, c_.CdsKit);
                c_.FijarModoCaptura(6);
                r = TEntradaCelda::Editar;
            }
        }
    }
    if (Letra(l, "ES_DEVOLUCION") == QLatin1String("S")) {
        l.Edit();
        // A returned quantity is shown positive while it is edited, and SalidaCantidad turns it
        // negative again: -3 is edited as 3 and stored as -3.
        Poner(l, "CANTIDAD", qAbs(Real(l, "CANTIDAD")));
        if (c_.CapturaConValores && Letra(l, "PUNTUAL") == QLatin1String("S"))
            r = TEntradaCelda::Saltar;
    }
    return r;
}

// The counterpart of EntrarCantidad for the price cell, with mode 7. The conditions that need no
// change run first, so the bases and the mode are touched only once the line is a current,
// positive one and the price may be edited.
TEntradaLinea::TEntradaCelda TEntradaLinea::EntrarPrecio() {
    if (!c_.CapturaConValores)
        return TEntradaCelda::Nada;
    if (LineaAbierta())
        return TEntradaCelda::Retroceder;
    if (!c_.PrecioEditable)
        return TEntradaCelda::Saltar;
    TDataSet& l = c_.CdsDetalle;
    if (Letra(l, "DEVUELTO") == QLatin1String("S") || Real(l, "CANTIDAD") <= 0)
        return TEntradaCelda::Saltar;
    // A line marked as an electronic gift is not taken through the bases here, unlike a priced
    // one.
    if (Letra(l, "OBSEQUIO_FE") != QLatin1String("S"))
        ActualizarBasesLinea(QStringLiteral("R"), l, c_.CdsBases, c_.CdsKit);
    c_.FijarModoCaptura(7);
    if (Letra(l, "ES_DEVOLUCION") == QLatin1String("S") && Letra(l, "PUNTUAL") == QLatin1String("S"))
        return TEntradaCelda::Saltar;
    return TEntradaCelda::Editar;
}

void TEntradaLinea::EntrarDescripcion() {
    // Modes 6 and 7 are the ones set by EntrarCantidad and EntrarPrecio; reaching the description
    // ends that edit, and other modes are left alone.
    if (c_.ModoCaptura == 6 || c_.ModoCaptura == 7)
        c_.FijarModoCaptura(0);
}

// ---- Gifts ------------------------------------------------------------------------------------

bool TEntradaLinea::OfrecerObsequio() {
    // Works on a copy because filling and recomputing the line change ObsequioPendiente along the
    // way. Without a pending gift SalidaCeldaActiva is turned on and there is nothing to offer; a
    // declined gift is cleared so it is not offered again.
    const TObsequioPendiente o = ObsequioPendiente;
    if (o.Codigo == 0) {
        SalidaCeldaActiva = true;
        return false;
    }
    if (OmitirPreguntaObsequio)
        return false;
    if (MensajeDlg(kPreguntaObsequio, kTituloCaja, mtConfirmation, mbYes | mbNo) != mrYes) {
        LimpiarObsequio();
        return false;
    }
    TDataSet& l = c_.CdsDetalle;
    // Accepting again rewrites the earning line's gift line.
    if (l.State() == datos::dsEdit || l.State() == datos::dsInsert)
        l.Post();
    // The position is remembered because the search for an existing gift line may move it. When
    // none exists, a finished current line gets a new one after it, and an unfinished one is used
    // for the gift.
    const int actual = l.RecNo();
    if (!l.Locate(QStringLiteral("CONSECUTIVO_ORIGEN"), {o.ConsecutivoOrigen})) {
        l.SetRecNo(actual);
        if (Letra(l, "FIRME") == QLatin1String("S"))
            l.Append();
    }
    l.Edit();
    Poner(l, "CODIGO_CONCEPTO", o.Codigo);
    // Type 4 keeps the quantity the line already has, or 1 when it has none; other types bring
    // their own.
    if (o.Tipo != 4)
        Poner(l, "CANTIDAD", o.Cantidad);
    else if (Real(l, "CANTIDAD") == 0)
        Poner(l, "CANTIDAD", 1);
    Poner(l, "CLASE", o.Clase);
    const qint16 clase = qint16(o.Clase);
    if (o.Clase == 1) {
        Poner(l, "SUBCODIGO", o.Subcodigo);
        Poner(l, "REFERENCIA", LeerCampoConcepto(o.Codigo, o.Subcodigo, clase, QStringLiteral("REFERENCIA")));
    }
    Poner(l, "VR_UNITARIO", 0);
    Poner(l, "VR_TOTAL", 0);
    Poner(l, "TEXTO", LeerCampoConcepto(o.Codigo, o.Subcodigo, clase, QStringLiteral("NOMBRE")) + kSufijoObsequio);
    const QString barras = LeerCampoConcepto(o.Codigo, o.Subcodigo, clase, QStringLiteral("CODIGO_BARRAS"));
    Poner(l, "CODIGO_BARRAS", barras.isEmpty() ? QVariant() : QVariant(barras));
    Poner(l, "TIPO", QStringLiteral("N"));
    Poner(l, "CONSECUTIVO_ORIGEN", o.ConsecutivoOrigen);
    l.Post();
    l.Edit();
    // The gift's own product, for its quantity.
    if (o.Clase == 1 && o.Subcodigo > 0 &&
        !ValidarExistenciasItem(o.Codigo, o.Subcodigo,
                                LeerCampoConcepto(o.Codigo, o.Subcodigo, clase, QStringLiteral("TIPO")),
                                Real(l, "CANTIDAD")))
        datos::Abort();
    // Reads the gift price from ObsequioPendiente, so LimpiarObsequio has to wait until the line
    // is filled. Subcode 0 sends it down the service path.
    LlenarLineaObsequio(o.Codigo, o.Clase == 1 ? o.Subcodigo : 0);
    // The recomputation adds the line to the VAT bases.
    RecalcularLinea();
    l.Edit();
    Poner(l, "FIRME", QStringLiteral("S"));
    SalidaCeldaActiva = false;
    // Cleared after the recomputation, which may write to the pending gift again; otherwise the
    // gift line could bring up another question.
    LimpiarObsequio();
    return true;
}

void TEntradaLinea::LlenarLineaObsequio(qint32 codigo, qint32 subcodigo) {
    TDataSet& l = c_.CdsDetalle;
    // A service is filled by LlenarLineaServicio, which applies the gift price itself. If the
    // service is not in the list the line keeps what OfrecerObsequio wrote.
    if (subcodigo == 0) {
        TDataSet& s = servicios_.IBQyServicios;
        s.First();
        if (s.Locate(QStringLiteral("CODIGO"), {codigo}))
            LlenarLineaServicio();
        return;
    }
    // Billable products only, as the product list holds them; one that is no
    // longer there keeps the code, name and quantity already written.
    TDataSet& p = articulos_.CdsArticulos;
    if (!p.Locate(QStringLiteral("CODIGO;SUBCODIGO"), {codigo, subcodigo}))
        return;
    l.Edit();
    Poner(l, "CODIGO_CONCEPTO", codigo);
    Poner(l, "SUBCODIGO", subcodigo);
    Poner(l, "TEXTO", Texto(p, "NOMBRE") + kSufijoObsequio);
    Poner(l, "CODIGO_BARRAS", Campo(p, "CODIGO_BARRAS").Value());
    Poner(l, "CANTIDAD", Real(l, "CANTIDAD") * c_.SignoCantidad);
    const double lista = Real(p, "PRECIO");
    if (c_.SignoCantidad > 0) {
        Poner(l, "VR_DESCUENTO", 0);
        // A gift on a sale starts at price 0, so LlenarComun computes a total of 0; a gift with
        // its own price replaces both below.
        Poner(l, "VR_UNITARIO", 0);
    } else {
        Poner(l, "VR_UNITARIO", PrecioDevolucion != 0 ? PrecioDevolucion : lista);
    }
    Poner(l, "VR_UNITARIO_ORIGEN", lista);
    Poner(l, "IVA_INCLUIDO", Texto(p, "IVA_INCLUIDO"));
    LlenarComun(p, false);
    // Applied after LlenarComun, whose total came from the earlier price: 2 units at 500 give
    // 1000. Setting the pending price to 0 makes it count once.
    if (ObsequioPendiente.PrecioUnitario > 0) {
        Poner(l, "VR_UNITARIO", ObsequioPendiente.PrecioUnitario);
        ObsequioPendiente.PrecioUnitario = 0;
        Poner(l, "VR_TOTAL", RedondearA(-2, Real(l, "CANTIDAD") * Real(l, "VR_UNITARIO")));
    }
    MostrarLineaVisor();
}
