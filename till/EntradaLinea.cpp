/*
 * Turns the text entered for a sale or return into a filled line of CdsDetalle. Resolver makes a
 * product or service the current record of its list, and the fill methods then copy that record,
 * its price and its withholdings into the current line. A composite barcode takes a detour: its
 * decoded quantity and price wait in members until the next product fill uses and clears them.
 * SignoCantidad runs through all of this, since its sign decides between sale and return for
 * quantities, prices and discounts. Kit components are recalculated as they are added, while a
 * single product or a service is filled without a call to RecalcularLinea. The queries are shared
 * objects of DMPrincipal, so a method has to finish with one before calling another that uses it.
 */
#include "till/EntradaLinea.h"

#include "till/CalculoLinea.h"
#include "till/CapturaVenta.h"
#include "till/IngresoCaja.h"
#include "till/ListasBusqueda.h"
#include "till/RecalculoLinea.h"
#include "till/Redondeo.h"
#include "till/TransaccionesCaja.h"
#include "till/UntPsEstDMPrincipal.h"
#include "till/UntPsEstFunciones.h"

#include "common/FncQuorvi.h"
#include "platform/Moneda.h"
#include "platform/ParTransaccion.h"
#include "platform/Reloj.h"

#include <QScopeGuard>

using datos::TDataSet;
using datos::TField;

namespace {

TField& Campo(const TDataSet& ds, const char* nombre) { return ds.FieldByName(QString::fromLatin1(nombre)); }

void Poner(TDataSet& ds, const char* nombre, const QVariant& valor) { Campo(ds, nombre).SetValue(valor); }

// Compares flags by their first character, so "S" and a longer value starting with S count alike.
// An empty field gives an empty string, which equals no letter.
QString Letra(const TDataSet& ds, const char* nombre) { return Campo(ds, nombre).AsString().left(1); }

// A line already in edit or insert state is left as it is; calling Edit is needed only when the
// record is merely being browsed.
void Editar(TDataSet& ds) {
    if (ds.State() != datos::dsEdit && ds.State() != datos::dsInsert)
        ds.Edit();
}

// The number of a part, '.' as the decimal point.
double Numero(const QString& texto) {
    // Blanks around the number are accepted, but an empty text fails the conversion and raises,
    // with the text as received quoted in the message.
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    if (!ok)
        throw ErrorConversion(QStringLiteral("'") + texto + QStringLiteral("' no es un valor numérico válido"));
    return v;
}

// Both tables are indexed by the same price list number, 0 to 2, so the entries must stay in step:
// a price read from one position needs the tax-included flag of that same position.
const char* const kPrecios[] = {"PRECIO", "PRECIO_UNITARIO1", "PRECIO_UNITARIO2"};
const char* const kIvaIncluido[] = {"IVA_INCLUIDO", "IVA_INCLUIDO1", "IVA_INCLUIDO2"};

}  // namespace

// ---- Pure pieces ---------------------------------------------------------------------------

double ValorParteCompuesta(const QString& parte, int decimales) {
    if (decimales < 0)
        return 0;
    // A part no longer than its decimals is all fraction and is padded on the left: "5" with 2
    // decimals becomes "0.05", not 0.5. An empty part therefore gives 0 when decimales is above 0,
    // but raises when it is 0.
    if (decimales == 0 || parte.size() <= decimales)
        return decimales == 0 ? Numero(parte) : Numero(QStringLiteral("0.") + parte.rightJustified(decimales, u'0'));
    return Numero(parte.left(parte.size() - decimales) + u'.' + parte.right(decimales));
}

double PesoBascula(const QString& lectura, bool invertido) {
    QString texto;
    if (!invertido) {
        for (QChar ch : lectura)
            if (ch.isDigit() || ch == u'.')
                texto += ch;
    } else {
        // Without "=" the whole reading is used. The text is cut at the first blank after it, so
        // whatever follows the number is dropped; a blank directly after "=" leaves no digits and
        // the result is -1.
        const qsizetype igual = lectura.indexOf(u'=');
        QString r = igual >= 0 ? lectura.mid(igual + 1) : lectura;
        const qsizetype blanco = r.indexOf(u' ');
        if (blanco >= 0)
            r = r.left(blanco + 1);
        const qsizetype punto = r.indexOf(u'.');
        const QString a = punto >= 0 ? r.left(punto) : r;
        const QString b = punto >= 0 ? r.mid(punto + 1) : QString();
        // The part before the point holds the fraction with its last digit first, so it is copied
        // from the end: "543" becomes "345".
        QString fraccion;
        for (qsizetype i = a.size() - 1; i >= 0; --i)
            fraccion += a[i];
        QString entero;
        // Padding to three characters makes the three index reads below valid even when there are
        // fewer digits or no point at all; the padding blanks are trimmed off afterwards.
        const QString b3 = b.leftJustified(3, u' ').left(3);
        // The integer part is also stored backwards, and its leading zeros are dropped without
        // losing inner ones. "=005.010" gives "10" and then 10.5, "=005.001" gives "100" and then
        // 100.5. The last digit is added unconditionally, so "=5.000" still reads as 0.5.
        if (b3[2] != u'0')
            entero += b3[2];
        if (b3[1] != u'0' || !entero.isEmpty())
            entero += b3[1];
        entero += b3[0];
        texto = entero.trimmed() + u'.' + fraccion.trimmed();
    }
    // Negative values are raised to 0, which keeps -1 free to mean that nothing could be read.
    bool ok = false;
    const double v = texto.toDouble(&ok);
    if (!ok || texto.isEmpty())
        return -1;
    return v < 0 ? 0 : v;
}

// Permission is tested before the limit, so a cashier without it is refused whatever the limit
// says. A negative limit means no limit, and 0 means none was defined. The quantity is expected as
// a magnitude: 3 × 50 is measured as 150, whereas -3 × 50 would be -150 and lie below any positive
// limit.
TTopeDevolucion EvaluarTopeDevolucion(bool puedeDevolver, double tope, double precio, double cantidad) {
    if (!puedeDevolver)
        return TTopeDevolucion::SinPermiso;
    // Compared in cents: 100.00 passes a limit of 100, 100.01 does not.
    const qint64 valor = qRound64(RedondearA(-2, cantidad * precio) * 100);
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

// The order of the searches is the order of precedence: product, then service, then composite
// barcode. The last two are tried only when the search column is the barcode, and that column
// never answers Lista. In the other columns an unmatched text asks for the list, unless it is
// empty, which is NoEncontrado.
TEntradaLinea::TResultado TEntradaLinea::Resolver(const QString& texto) {
    const QString columna = c_.ColumnaBusquedaActual;
    const bool barras = columna == QLatin1String("CODIGO_BARRAS");
    if (articulos_.BuscarArticulo(c_.ColumnaBusquedaDefecto, columna, texto))
        return TResultado::Producto;
    if (barras) {
        // Locate leaves the service as the current record, and LlenarLineaServicio reads it from
        // there.
        if (servicios_.IBQyServicios.Locate(QStringLiteral("CODIGO_BARRAS"), {texto}))
            return TResultado::Servicio;
        if (DatosVenta.ManejaCompuesto == QLatin1String("S") && DecodificarCompuesto(texto))
            return TResultado::Producto;
        return TResultado::NoEncontrado;
    }
    return texto.isEmpty() ? TResultado::NoEncontrado : TResultado::Lista;
}

bool TEntradaLinea::DecodificarCompuesto(const QString& texto) {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBQySql;
    // Declared after par, so on any exit, including an exception, the query is closed before the
    // transaction pair goes out of scope. The other query blocks here follow the same order.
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
    // An invalid QVariant stands for "no definition found", so a definition whose code is 0 can
    // still be used.
    QVariant definicion;
    for (; !q.Eof(); q.Next()) {
        const QString b = q.FieldByName(QStringLiteral("CODIGO_BARRAS")).AsString().trimmed();
        // The first row whose barcode occurs anywhere in the text wins. The empty check matters
        // because contains() is true for an empty string, and a product without a barcode would
        // otherwise match every text.
        if (!b.isEmpty() && texto.contains(b)) {
            definicion = q.FieldByName(QStringLiteral("CCA_CODIGO")).AsInteger();
            break;
        }
    }
    q.Close();
    if (!definicion.isValid())
        return false;
    q.SetSQL(
        QStringLiteral("SELECT CCD_CONCEPTO, CCD_POSICIONI, CCD_ANCHO, CCD_POSICIONF, CCD_FORMATO FROM "
                       "CODIGO_COMPUESTO_DET WHERE CCD_CODIGO =:CODIGO ORDER BY CCD_POSICIONF"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(definicion.toInt());
    q.ExecQuery();
    // If the definition has no barcode part, the complete text is searched as the barcode.
    QString barras = texto;
    double cantidad = 0, precio = 0, total = 0;
    for (; !q.Eof(); q.Next()) {
        // Start positions count from 1 and mid() counts from 0: start 3 with width 5 takes the
        // characters at indexes 2 to 6. A start of 0 is treated as 1.
        const int inicio = q.FieldByName(QStringLiteral("CCD_POSICIONI")).AsInteger();
        const QString parte = texto.mid(qMax(0, inicio - 1), q.FieldByName(QStringLiteral("CCD_ANCHO")).AsInteger());
        const int formato = q.FieldByName(QStringLiteral("CCD_FORMATO")).AsInteger();
        // Concept 1 is the product barcode, 2 the quantity, 3 the price and 4 the total. For the
        // numeric ones the format is the number of decimals: a quantity part "01250" with format 3
        // is 1.25. A negative format keeps the value held so far, and other concepts are ignored.
        switch (q.FieldByName(QStringLiteral("CCD_CONCEPTO")).AsInteger()) {
        case 1: barras = parte; break;
        case 2: cantidad = formato < 0 ? cantidad : ValorParteCompuesta(parte, formato); break;
        case 3: precio = formato < 0 ? precio : ValorParteCompuesta(parte, formato); break;
        case 4: total = formato < 0 ? total : ValorParteCompuesta(parte, formato); break;
        default: break;
        }
    }
    q.Close();
    if (!articulos_.BuscarArticulo(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("CODIGO_BARRAS"), barras))
        return false;
    // The members are assigned only after all parts have been converted and the product found, so
    // neither a conversion error nor an unknown product leaves a half-decoded barcode behind.
    CantidadCompuesta = cantidad;
    PrecioCompuesto = precio;
    TotalCompuesto = total;
    return true;
}

// ---- Filling ---------------------------------------------------------------------------------------

void TEntradaLinea::LlenarComun(const TDataSet& p, bool componente) {
    // CANTIDAD and VR_UNITARIO must already be in the line, because the total is computed from
    // them here. The origin can be the product list or a loaded kit component, so any column read
    // outside the componente test has to exist in both.
    TDataSet& l = c_.CdsDetalle;
    const double cantidad = Campo(l, "CANTIDAD").AsFloat();
    const double total = RedondearA(-2, cantidad * Campo(l, "VR_UNITARIO").AsFloat());
    Poner(l, "VR_TOTAL", RedondearValor(u'V', total));
    Poner(l, "VR_IVA", 0);
    Poner(l, "FIRME", QStringLiteral("S"));
    Poner(l, "REFERENCIA", Campo(p, "REFERENCIA").Value());
    Poner(l, "TF_IVA", Campo(p, "TARIFA_IVA").AsFloat());
    const QString claseConsumo = Letra(p, "CLASE_CONSUMO");
    Poner(l, "CLASE_CONSUMO", claseConsumo);
    // VALOR_CONSUMO has two readings. With class P it is a rate: 8 goes to TF_CONSUMO. With any
    // other class it is an amount: 500 goes to VR_CONSUMO and VR_CONSUMO_UND, and the rate becomes
    // 0.
    if (claseConsumo == QLatin1String("P")) {
        Poner(l, "TF_CONSUMO", Campo(p, "VALOR_CONSUMO").AsFloat());
    } else {
        Poner(l, "TF_CONSUMO", 0);
        Poner(l, "VR_CONSUMO", Campo(p, "VALOR_CONSUMO").AsFloat());
        Poner(l, "VR_CONSUMO_UND", Campo(p, "VALOR_CONSUMO").AsFloat());
    }
    Poner(l, "TIPO", Campo(p, "TIPO").AsString());
    Poner(l, "CLASE", 1);
    Poner(l, "PESABLE", Campo(p, "PESABLE").AsString());
    const QString clasificacion = Campo(p, "CLASIFICACION").AsString();
    Poner(l, "CLASIFICACION", clasificacion);
    {
        // The inner block ends this query and its transaction pair before Retenciones opens its
        // own. An unknown classification leaves an empty name.
        TParTransaccion par(DMPrincipal->IBTranAdmin);
        fb::Query& q = DMPrincipal->IBSqlAdm;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(QStringLiteral("SELECT DESCRIPCION FROM CLASIFICACION WHERE CODIGO =:CODIGO"));
        q.ParamByName(QStringLiteral("CODIGO")).SetString(clasificacion);
        q.ExecQuery();
        Poner(l, "CLASIFICACION_NOM", q.Eof() ? QString() : q.FieldByName(QStringLiteral("DESCRIPCION")).AsString());
    }
    Poner(l, "CONSUMO_INCLUIDO", Campo(p, "CONSUMO_INCLUIDO").AsString());
    Poner(l, "ART_FAC", 1);
    Poner(l, "NOMBRE_UNIDAD", Campo(p, "UNIDAD").AsString());
    Poner(l, "PORCINCREMENTO", Campo(p, "PORCENTAJE").AsFloat());
    // Only a sale starts with these discounts at zero; on a return, the values already in the line
    // are kept.
    if (c_.SignoCantidad > 0)
        for (const char* f : {"DTO_TRAN_ADICIONAL", "TF_DTO_TRAN_ADICIONAL", "DTO_TOTAL_TRAN", "TF_DTO_TOTAL_TRAN"})
            Poner(l, f, 0);
    Poner(l, "DTOTRAN_SUGERIDO", RedondearA(-4, Campo(p, "DTOTRAN_SUGERIDO").AsFloat()));
    Poner(l, "SUPERAR_DTOTRAN", Campo(p, "SUPERAR_DTOTRAN").AsString());
    Poner(l, "PESO", Campo(p, "PESO_PRODUCTO").AsFloat());
    Poner(l, "PESO_PRODUCTO", Campo(p, "PESO_PRODUCTO").AsFloat());
    Poner(l, "TOPE_UVT", Campo(p, "TOPE_UVT").Value());
    Poner(l, "VR_BRUTO_OFE", 0);
    // The component query in LlenarLineaProducto does not select VOVIRI_COMPRA or IVA_EXCLUIDO, so
    // these fields can be filled only from the product list.
    if (!componente) {
        Poner(l, "ES_DEVOLUCION", c_.SignoCantidad < 0 ? QStringLiteral("S") : QStringLiteral("N"));
        Poner(l, "VOVIRI_COMPRA", Campo(p, "VOVIRI_COMPRA").Value());
        Poner(l, "MANEJA_SERIAL", Campo(p, "MANEJA_SERIAL").AsString());
        Poner(l, "IVA_EXCLUIDO", Campo(p, "IVA_EXCLUIDO").AsString());
    }
    Retenciones(QStringLiteral("SELECT * FROM IMPO_RETENCIONES(:CODIGO)"), clasificacion, false);
}

// Sets the three withholding rates and classes of the current line from the rows of consulta. It
// uses IBQySql, so no caller may still be reading from that query.
void TEntradaLinea::Retenciones(const QString& consulta, const QVariant& codigo, bool servicio) {
    TDataSet& l = c_.CdsDetalle;
    // marca is the CdsMaestro column that switches the withholding on for this document. valor and
    // filas go together: where filas is null no detail row is added and valor is not read.
    struct Impuesto {
        int tipo;
        const char *tarifa, *clase, *marca, *valor;
        datos::TClientDataSet* filas;
    };
    const Impuesto impuestos[] = {
        {3, "TF_RETEICA", "TIPO_RETEICA", "CAL_RETEICA", "VR_RETEICA", &c_.CdsReteIca},
        {2, "TF_RETEIVA", "TIPO_RETEIVA", "CAL_RETEIVA", nullptr, nullptr},
        {1, "TF_RETEFUENTE", "TIPO_RETEFUENTE", "CAL_RETEFUENTE", "VR_RETEFUENTE", &c_.CdsReteFuente}};
    // The defaults come before the early return below, so a line refilled with another article
    // does not keep the previous rates, even when withholdings are not calculated.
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
    // Services are looked up by their numeric code and products by the text of their
    // classification, hence the two parameter types.
    if (servicio)
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo.toInt());
    else
        q.ParamByName(QStringLiteral("CODIGO")).SetString(codigo.toString());
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        const int tipo = q.FieldByName(QStringLiteral("IMP_TIPOIMP")).AsInteger();
        // A row counts only if its type is in the table and the document has that withholding
        // marked S. If several rows share a type, the last one sets the rate and class of the
        // line, while each is passed on to AgregarFilaRetencion.
        for (const Impuesto& i : impuestos) {
            if (i.tipo != tipo || Letra(c_.CdsMaestro, i.marca) != QLatin1String("S"))
                continue;
            const double tarifa = q.FieldByName(QStringLiteral("IMP_TARIFA")).AsDouble();
            Poner(l, i.tarifa, tarifa);
            Poner(l, i.clase, q.FieldByName(QStringLiteral("IMP_CLASE")).AsInteger());
            if (i.filas)
                AgregarFilaRetencion(*i.filas, QString::fromLatin1(i.valor), l, tarifa,
                                     q.FieldByName(QStringLiteral("IMP_BASE")).AsDouble(), Campo(l, i.valor).AsFloat());
        }
    }
}

// A TIPO starting with K takes the kit path, which may add lines; any other product fills just the
// current one. Both paths return true, and a refused line leaves through datos::Abort() instead.
// The composite values are cleared on each way out, refusals included.
bool TEntradaLinea::LlenarLineaProducto() {
    const TDataSet& p = articulos_.CdsArticulos;
    TDataSet& l = c_.CdsDetalle;
    const bool electronica = Campo(c_.CdsMaestro, "OPERATION_TYPE").AsString() == QLatin1String("10");
    // Kept within the price tables above: list 5 is read as 2 and -1 as 0.
    const int lista = qBound(0, c_.ListaPrecio, 2);
    if (Campo(p, "TIPO").AsString().startsWith(u'K')) {
        if (electronica && Campo(p, "PRECIO").AsFloat() <= 0) {
            LimpiarCompuesto();
            MensajeDlg(kMensajePrecioFEProducto, kTituloCaja, mtWarning, mbOK);
            datos::Abort();
        }
        // The typed quantity of kits: each component × the template quantity.
        Editar(l);
        // Read before the loop, because the first component is written over this same line and
        // replaces CANTIDAD. An empty, zero or negative quantity counts as one kit.
        double kits = Campo(l, "CANTIDAD").AsFloat();
        if (kits <= 0)
            kits = 1;
        const qint32 kit = Campo(p, "CODIGO").AsInteger(), subKit = Campo(p, "SUBCODIGO").AsInteger();
        // The template is read completely first, because the loop below reuses IBQySql for each
        // component and again inside Retenciones.
        QList<std::array<QVariant, 3>> componentes;
        {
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
        }
        bool primero = true;
        for (const auto& comp : componentes) {
            // A local copy of the component, so the shared query can be closed before LlenarComun
            // needs it.
            datos::TClientDataSet producto;
            {
                TParTransaccion par(DMPrincipal->IBTranEstacion);
                fb::Query& q = DMPrincipal->IBQySql;
                auto cerrar = qScopeGuard([&q] { q.Close(); });
                q.SetSQL(QStringLiteral(
                    "SELECT P.CODIGO, P.SUBCODIGO, P.CLASIFICACION, CODIGO_BARRAS, P.NOMBRE, P.REFERENCIA, P.TIPO, "
                    "P.PRECIO_UNITARIO, P.CLASE_CONSUMO, P.VALOR_CONSUMO, P.CONSUMO_INCLUIDO, P.PRECIO_UNITARIO1, "
                    "P.PRECIO_UNITARIO2, P.TARIFA_IVA, P.IVA_INCLUIDO, P.IVA_INCLUIDO1, P.IVA_INCLUIDO2, "
                    "P.DTOTRAN_SUGERIDO, P.SUPERAR_DTOTRAN, P.PESABLE, P.MANEJA_SERIAL, P.UTILIZA_EMPAQUE, P.PESO "
                    "PESO_PRODUCTO, U.NOMBRE UNIDAD, 1.00 PORCENTAJE, P.TOPE_UVT FROM PRODUCTO P, UNIDAD U WHERE "
                    "P.SUBCODIGO = U.CODIGO AND (P.CODIGO =:CODIGO AND P.SUBCODIGO =:SUBCODIGO)"));
                q.ParamByName(QStringLiteral("CODIGO")).SetInteger(comp[0].toInt());
                q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(comp[1].toInt());
                q.ExecQuery();
                producto.CargarConsulta(q);
            }
            // A component without a product, or without a matching unit since the query joins
            // both, is skipped. primero stays true in that case, so the current line goes to the
            // first component found and is not left blank.
            if (producto.IsEmpty())
                continue;
            if (!primero) {
                l.Append();
            }
            Editar(l);
            primero = false;
            Poner(l, "CODIGO_KIT", kit);
            Poner(l, "SUBCODIGO_KIT", subKit);
            Poner(l, "CODIGO_CONCEPTO", Campo(producto, "CODIGO").AsInteger());
            Poner(l, "SUBCODIGO", Campo(producto, "SUBCODIGO").AsInteger());
            Poner(l, "TEXTO", Campo(producto, "NOMBRE").AsString());
            Poner(l, "CODIGO_BARRAS", Campo(producto, "CODIGO_BARRAS").Value());
            // Rounded to six decimals before the sign is applied: 2 kits with 0.5 in the template
            // give 1 on a sale and -1 on a return.
            Poner(l, "CANTIDAD", RedondearA(-6, comp[2].toDouble() * kits) * c_.SignoCantidad);
            Poner(l, "VR_UNITARIO", Campo(producto, "PRECIO_UNITARIO").AsFloat());
            Poner(l, "VR_UNITARIO_ORIGEN", Campo(producto, "PRECIO_UNITARIO").AsFloat());
            Poner(l, "VR_DESCUENTO", 0);
            Poner(l, "IVA_INCLUIDO", Campo(producto, "IVA_INCLUIDO").AsString());
            LlenarComun(producto, true);
            LimpiarCompuesto();
            RecalcularLinea();
        }
        LimpiarCompuesto();
        return true;
    }

    Editar(l);
    Poner(l, "CODIGO_CONCEPTO", Campo(p, "CODIGO").AsInteger());
    Poner(l, "SUBCODIGO", Campo(p, "SUBCODIGO").AsInteger());
    Poner(l, "TEXTO", Campo(p, "NOMBRE").AsString());
    Poner(l, "CODIGO_BARRAS", Campo(p, "CODIGO_BARRAS").Value());
    double cantidad = Campo(l, "CANTIDAD").AsFloat();
    // An empty quantity also reads as 0 and becomes 1. With no composite quantity pending, a typed
    // 3 on a return is stored as -3.
    if (cantidad == 0)
        cantidad = 1;
    Poner(l, "CANTIDAD", CantidadCompuesta != 0 ? CantidadCompuesta : cantidad * c_.SignoCantidad);
    const double precioLista = Campo(p, kPrecios[lista]).AsFloat();
    double precio = precioLista;
    // On a return the price of the original line comes first, then the list price, and a composite
    // price is not used. On a sale the composite price comes first. VR_UNITARIO_ORIGEN keeps the
    // list price either way: with 1000 in the list and 950 decoded, the line holds 950 and the
    // origin 1000.
    if (c_.SignoCantidad < 0)
        precio = PrecioDevolucion != 0 ? PrecioDevolucion : precioLista;
    else if (PrecioCompuesto != 0)
        precio = PrecioCompuesto;
    Poner(l, "VR_UNITARIO", precio);
    if (c_.SignoCantidad > 0)
        Poner(l, "VR_DESCUENTO", 0);
    Poner(l, "VR_UNITARIO_ORIGEN", precioLista);
    Poner(l, "IVA_INCLUIDO", Campo(p, kIvaIncluido[lista]).AsString());
    // This has to come before LlenarComun, which computes VR_TOTAL from VR_UNITARIO; a price
    // confirmed later would not reach the total.
    if (electronica && Campo(l, "VR_UNITARIO").AsFloat() == 0) {
        MensajeDlg(kMensajePrecioFEProducto, kTituloCaja, mtWarning, mbOK);
        double nuevo = 0;
        if (!PedirPrecioFE || !PedirPrecioFE(nuevo)) {
            // Abort skips the clearing at the end of the method, so it is done here. Cancel
            // discards the fields written so far, and Edit reopens the line for another entry.
            LimpiarCompuesto();
            l.Cancel();
            l.Edit();
            datos::Abort();
        }
        Poner(l, "VR_UNITARIO", nuevo);
    }
    LlenarComun(p, false);
    // Package units, read from the store on a networked till.
    const bool red = DatosVenta.TipoInstalacion == QLatin1String("C");
    const QString empaque = red ? Campo(p, "UTILIZA_EMPAQUE").AsString() : QStringLiteral("N");
    Poner(l, "UTILIZA_EMPAQUE", empaque);
    if (red && empaque == QLatin1String("S")) {
        TParTransaccion par(DMPrincipal->IBTranAdmin);
        fb::Query& q = DMPrincipal->IBSqlAdm;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(
            QStringLiteral("SELECT VALOR(CUE_CODIGO_EMPAQUE) CODEMPAQUE, VALOR(CUE_CANTIDAD_EMPAQUE) CANEMPAQUE "
                           "FROM CANTIDADXUNIDAD_EMPAQUE WHERE CUE_CODIGO_ARTICULO =:CODIGO  AND CUE_SUBCODIGO "
                           "=:SUBCODIGO"));
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(Campo(p, "CODIGO").AsInteger());
        q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(Campo(p, "SUBCODIGO").AsInteger());
        q.ExecQuery();
        // With no package row, the package fields keep what they had. The unit value is computed
        // only for a positive count, which avoids dividing by zero: 6000 with 12 units per package
        // gives 500 before RedondearValor.
        if (!q.Eof()) {
            const double unidades = RedondearA(-6, q.FieldByName(QStringLiteral("CANEMPAQUE")).AsDouble());
            Poner(l, "CODIGO_EMPAQUE", q.FieldByName(QStringLiteral("CODEMPAQUE")).AsInteger());
            Poner(l, "CANTIDAD_EMPAQUE", unidades);
            if (unidades != 0)
                Poner(l, "CANTIDADVEN_EMPAQUE", unidades);
            if (unidades > 0)
                Poner(l, "VR_UNIDAD_EMPAQUE",
                      RedondearValor(u'V', RedondearA(-2, Campo(l, "VR_UNITARIO").AsFloat() / unidades)));
        }
    }
    LimpiarCompuesto();
    return true;
}

// Follows the product fill with fixed values where a service has no counterpart, such as subcode
// 0, classification 0 and CLASE 2 instead of 1. It neither reads nor clears the composite values.
bool TEntradaLinea::LlenarLineaServicio() {
    const TDataSet& s = servicios_.IBQyServicios;
    TDataSet& l = c_.CdsDetalle;
    Editar(l);
    Poner(l, "CODIGO_CONCEPTO", Campo(s, "CODIGO").AsInteger());
    Poner(l, "SUBCODIGO", 0);
    Poner(l, "CLASIFICACION", QStringLiteral("0"));
    Poner(l, "TEXTO", QStringLiteral("     ") + Campo(s, "NOMBRE").AsString());
    Poner(l, "CODIGO_BARRAS", Campo(s, "CODIGO_BARRAS").Value());
    double cantidad = Campo(l, "CANTIDAD").AsFloat();
    if (cantidad == 0)
        cantidad = 1;
    Poner(l, "CANTIDAD", cantidad * c_.SignoCantidad);
    const double precio = Campo(s, "PRECIO_UNITARIO").AsFloat();
    if (c_.SignoCantidad > 0) {
        // On a sale, a price already in the line is respected and the service's own price only
        // fills a zero. A return overwrites it with PrecioDevolucion or, if that is 0, the service
        // price.
        if (Campo(l, "VR_UNITARIO").AsFloat() == 0)
            Poner(l, "VR_UNITARIO", precio);
        Poner(l, "VR_DESCUENTO", 0);
    } else {
        Poner(l, "VR_UNITARIO", PrecioDevolucion != 0 ? PrecioDevolucion : precio);
        Poner(l, "ES_DEVOLUCION", QStringLiteral("S"));
    }
    // The mark is set even when the dialog is declined, so filling the same line again does not
    // ask twice.
    if (Letra(s, "CAMBIAR_PRECIO") == QLatin1String("S") && Letra(l, "SERVICIO_CAMBIO_PRECIO") != QLatin1String("S")) {
        double nuevo = Campo(l, "VR_UNITARIO").AsFloat();
        if (PedirPrecioServicio && PedirPrecioServicio(nuevo))
            Poner(l, "VR_UNITARIO", nuevo);
        Poner(l, "SERVICIO_CAMBIO_PRECIO", QStringLiteral("S"));
    }
    Poner(l, "VR_UNITARIO_ORIGEN", Campo(l, "VR_UNITARIO").AsFloat());
    Poner(l, "TF_IVA", Campo(s, "TARIFA_IVA").AsFloat());
    // Checked after the service price dialog, since a price entered there may already have settled
    // the zero.
    if (Campo(c_.CdsMaestro, "OPERATION_TYPE").AsString() == QLatin1String("10") &&
        Campo(l, "VR_UNITARIO").AsFloat() == 0) {
        MensajeDlg(kMensajePrecioFEServicio, kTituloCaja, mtWarning, mbOK);
        double nuevo = 0;
        if (!PedirPrecioFE || !PedirPrecioFE(nuevo)) {
            l.Cancel();
            l.Edit();
            datos::Abort();
        }
        Poner(l, "VR_UNITARIO", nuevo);
    }
    // Computed after both dialogs so that it includes whichever price was confirmed last.
    Poner(l, "VR_TOTAL", RedondearA(-2, Campo(l, "CANTIDAD").AsFloat() * Campo(l, "VR_UNITARIO").AsFloat()));
    Poner(l, "VR_IVA", 0);
    Poner(l, "FIRME", QStringLiteral("S"));
    Poner(l, "TIPO", QStringLiteral("N"));
    Poner(l, "CLASE", 2);
    Poner(l, "PESABLE", QStringLiteral("N"));
    Poner(l, "IVA_INCLUIDO", Campo(s, "IVA_INCLUIDO").AsString());
    Poner(l, "CONSUMO_INCLUIDO", QStringLiteral("N"));
    Poner(l, "VR_BRUTO_OFE", 0);
    Poner(l, "IVA_EXCLUIDO", Campo(s, "IVA_EXCLUIDO").AsString());
    Retenciones(QStringLiteral("SELECT * FROM IMPO_RETENCIONES_SERVICIOS(:CODIGO)"), Campo(s, "CODIGO").AsInteger(),
                true);
    if (c_.SignoCantidad > 0)
        for (const char* f : {"DTO_TRAN_ADICIONAL", "TF_DTO_TRAN_ADICIONAL", "DTO_TOTAL_TRAN", "TF_DTO_TOTAL_TRAN"})
            Poner(l, f, 0);
    return true;
}

void TEntradaLinea::RecalcularLinea() { RecalcularLinea(ArgumentosRecalculo(c_, true)); }

// The promotion is applied first, so CalcularLinea works on the line as the promotion left it;
// points and item marks follow from the computed line. Lineas, Kit and Bases fall back to the
// capture's own datasets when null, but the master, withholding and exemption data come from the
// capture in either case.
void TEntradaLinea::RecalcularLinea(const TRecalculoLinea& a) {
    datos::TClientDataSet& l = a.Lineas ? *a.Lineas : c_.CdsDetalle;
    const bool conRetenciones = DatosVenta.CalcularRetenciones == QLatin1String("S");
    AplicarPromocion(a.ClienteFrecuente, QDateTime(a.Fecha, plataforma::Ahora().time()), l, ObsequioPendiente,
                     c_.ElectronicoAlIdentificar);
    CalcularLinea(l, a.Kit ? *a.Kit : c_.CdsKit, a.Bases ? *a.Bases : c_.CdsBases, c_.CdsMaestro, c_.CdsReteFuente,
                  c_.CdsReteIca, c_.CdsProdExencion, conRetenciones, a.ConsumoIncluido, a.IvaIncluido,
                  DatosVenta.DescuentosAdIva, a.AcumularBases, c_.DiaExencionIva, c_.EsDocumentoElectronico,
                  DatosAlmacen.Si(QStringLiteral("CALCULAR_AUTORRETENCION")));
    CalcularVoviriLinea(a.ClienteFrecuente, l, a.EquivalenciaVoviri);
    MarcarItemsLinea(l);
}

// A missing permission or a declined question just returns false. Once authorisation is requested,
// a refusal also sets the capture mode to 0, and an empty hook counts as a refusal. Accepting the
// question is not enough by itself: it continues to the same authorisation as a passed limit.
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

// Stock is checked only for real sales on an installation of type C; quotations and separations
// are exempt.
bool TEntradaLinea::ControlaExistencias() const {
    return DatosVenta.ControlExistencia == QLatin1String("S") && DatosVenta.TipoInstalacion == QLatin1String("C") &&
           !c_.EnCotizacion && !c_.EnSeparacion;
}

// Products with a subcode of 0 or less pass unchecked, as do types other than K and N. For type N
// the test is whether any stock is left: 0.5 passes and 0 is refused, without comparing it to the
// quantity typed.
bool TEntradaLinea::ValidarExistenciasProducto() {
    const TDataSet& p = articulos_.CdsArticulos;
    if (!ControlaExistencias() || Campo(p, "SUBCODIGO").AsInteger() <= 0)
        return true;
    const qint32 codigo = Campo(p, "CODIGO").AsInteger(), subcodigo = Campo(p, "SUBCODIGO").AsInteger();
    if (Campo(p, "TIPO").AsString().startsWith(u'K')) {
        if (!articulos_.KitConExistencias(codigo, subcodigo)) {
            MensajeDlg(kMensajeKitSinExistencias, kTituloCaja, mtInformation, mbOK);
            return false;
        }
        return true;
    }
    if (Campo(p, "TIPO").AsString().startsWith(u'N') && articulos_.ExistenciasArticulo(codigo, subcodigo) <= 0) {
        MensajeDlg(kMensajeSinExistencias, kTituloCaja, mtInformation, mbOK);
        return false;
    }
    return true;
}

void TEntradaLinea::RestablecerColumnaBusqueda() {
    // Returning early also avoids sorting the product list again when the default column is
    // already active.
    if (c_.ColumnaBusquedaActual == c_.ColumnaBusquedaDefecto)
        return;
    c_.ColumnaBusquedaActual = c_.ColumnaBusquedaDefecto;
    articulos_.OrdenarArticulos(c_.ColumnaBusquedaDefecto);
}
