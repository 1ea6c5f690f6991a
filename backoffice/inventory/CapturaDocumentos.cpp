/*
 * Holds the lines of an inventory entry or exit while they are typed, and stores them in
 * TRANSACCIONES_INVENTARIO. CdsCaptura has the lines and CdsPrecioVenta the sale price chosen for
 * each, tied by CODIGO, SUBCODIGO and CONSECUTIVO. A new document begins with IniciarLineas; a
 * change loads the stored lines with CargarModificacion first. Every post passes through
 * AntesDePost, which corrects the line, works out its values and, in a change, collects the audit
 * texts that Guardar writes. Nothing here commits: each routine works in the caller's transaction,
 * so a document's steps stand or fall together.
 */
#include "backoffice/inventory/CapturaDocumentos.h"

#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/inventory/NumeracionInventario.h"
#include "common/Formatos.h"
#include "platform/PuertoSerie.h"

#include <map>
#include <utility>

using namespace datos;

namespace {

// CargarModificacion looks up every field of CdsCaptura by name in this SELECT, so a field added
// to the dataset has to be added here too.
const QString kCampos = QStringLiteral(
    "DOCUMENTO, FECHA, ALMACEN, NOMBRE, REFERENCIA, CODIGO_BARRAS, CONCEPTO, CODIGO, SUBCODIGO, CLASE, CANTIDAD, "
    "PRECIO_UNITARIO, COSTO_UNITARIO, VALOR_TOTAL, CONSECUTIVO, TIPO, TARIFA_IVA, VALOR_IVA");

// A quantity as the four-decimal amount the values and the database take.
Moneda Cantidad4(const TField& f) { return f.IsNull() ? Moneda() : Moneda::DesdeDouble(f.AsFloat()); }

// The program's default writing of a number in the audit texts.
QString Numero(const QVariant& v) {
    // A missing number is written as 0 so that the audit sentence still reads whole.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("0");
    return FloatToStr(v.metaType() == QMetaType::fromType<Moneda>() ? v.value<Moneda>().ADouble() : v.toDouble());
}

}  // namespace

// Without a row in ALMACEN the result is a default TAlmacenInventario.
TAlmacenInventario LeerAlmacenInventario(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT FIRST 1 CONTROL_EXISTENCIA, NUM_DEC_CANTIDAD_INV, NUM_DEC_VALORES_INV "
                               "FROM ALMACEN"));
    q.ExecQuery();
    TAlmacenInventario a;
    if (!q.Eof()) {
        // Only "S" switches stock control on; a null or any other letter leaves it off.
        a.ControlExistencia =
            q.FieldByName(QStringLiteral("CONTROL_EXISTENCIA")).AsString().trimmed() == QLatin1String("S");
        const fb::Field c = q.FieldByName(QStringLiteral("NUM_DEC_CANTIDAD_INV"));
        const fb::Field v = q.FieldByName(QStringLiteral("NUM_DEC_VALORES_INV"));
        // -1 marks a number of decimals that was never set, which is not the same as 0 decimals.
        a.DecimalesCantidad = c.IsNull() ? -1 : c.AsInteger();
        a.DecimalesValores = v.IsNull() ? -1 : v.AsInteger();
    }
    q.Close();
    return a;
}

// Enough stock has no message, so an empty text means there is nothing to show.
QString MensajeExistencia(TExistencia resultado) {
    switch (resultado) {
    case TExistencia::Insuficiente: return kMensajeSinExistenciasSalida;
    case TExistencia::NegativaPosterior: return kMensajeNegativasSalida;
    case TExistencia::Suficiente: break;
    }
    return {};
}

// Builds both datasets and hooks up the line events. The handlers capture this, so the object must
// stay at the address where it was made. The line's class comes from the direction: "EB" for an
// entry, "SB" for an exit.
TCapturaDocumentos::TCapturaDocumentos(bool entrada) : entrada_(entrada) {
    Clase = entrada ? QStringLiteral("EB") : QStringLiteral("SB");
    TClientDataSet& c = CdsCaptura;
    c.Name = QStringLiteral("CdsCaptura");
    c.AddField(QStringLiteral("DOCUMENTO"), ftString, 12);
    c.AddField(QStringLiteral("FECHA"), ftDate);
    c.AddField(QStringLiteral("ALMACEN"), ftInteger);
    c.AddField(QStringLiteral("NOMBRE"), ftString, 256);
    c.AddField(QStringLiteral("REFERENCIA"), ftString, 40);
    c.AddField(QStringLiteral("CODIGO_BARRAS"), ftString, 128);
    c.AddField(QStringLiteral("CONCEPTO"), ftString, 80);
    c.AddField(QStringLiteral("CODIGO"), ftInteger);
    c.AddField(QStringLiteral("SUBCODIGO"), ftInteger);
    c.AddField(QStringLiteral("CLASE"), ftString, 1);
    c.AddField(QStringLiteral("CANTIDAD"), ftFloat).SetDisplayFormat(QStringLiteral(",0.000000;(,0.000000)"));
    c.AddField(QStringLiteral("PRECIO_UNITARIO"), ftCurrency).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    c.AddField(QStringLiteral("COSTO_UNITARIO"), ftCurrency);
    c.AddField(QStringLiteral("VALOR_TOTAL"), ftCurrency).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    c.AddField(QStringLiteral("CONSECUTIVO"), ftInteger);
    c.AddField(QStringLiteral("TIPO"), ftString, 4);
    c.AddField(QStringLiteral("TARIFA_IVA"), ftSmallint);
    c.AddField(QStringLiteral("VALOR_IVA"), ftCurrency).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    // These sums are what TotalDocumento and TotalIva read, so no one has to walk the lines for a
    // total.
    c.AddAggregate(QStringLiteral("TOTAL_CANTIDAD"), QStringLiteral("SUM(CANTIDAD)"));
    c.AddAggregate(QStringLiteral("TOTAL_DOCUMENTO"), QStringLiteral("SUM(VALOR_TOTAL)"));
    c.AddAggregate(QStringLiteral("TOTAL_IVA"), QStringLiteral("SUM(VALOR_IVA)"));
    c.OnNewRecord = [this](TDataSet& ds) {
        // Lines being loaded bring their own stored values; the defaults below would use up line
        // numbers for nothing.
        if (cargando_)
            return;
        ds.FieldByName(QStringLiteral("DOCUMENTO")).SetAsString(NumeroDocumento());
        ds.FieldByName(QStringLiteral("FECHA")).SetAsDate(Fecha);
        ds.FieldByName(QStringLiteral("ALMACEN")).SetAsInteger(Almacen);
        ds.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(++contador_);
        ds.FieldByName(QStringLiteral("CLASE")).SetAsString(ClaseLinea());
        ds.FieldByName(QStringLiteral("TIPO")).SetAsString(Clase);
        ds.FieldByName(QStringLiteral("CONCEPTO")).SetAsString(Concepto);
        ds.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("TARIFA_IVA")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1);
        ds.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetAsCurrency(Moneda());
    };
    c.BeforePost = [this](TDataSet&) { AntesDePost(); };
    c.CreateDataSet();

    // One row per line, with its sale price and the way it was worked out. CopiarProducto fills it
    // by position, so the order of these fields matters.
    TClientDataSet& p = CdsPrecioVenta;
    p.Name = QStringLiteral("CdsPrecioVenta");
    p.AddField(QStringLiteral("CODIGO"), ftInteger);
    p.AddField(QStringLiteral("SUBCODIGO"), ftInteger);
    p.AddField(QStringLiteral("CONSECUTIVO"), ftInteger);
    p.AddField(QStringLiteral("PRECIO_VENTA"), ftCurrency);
    p.AddField(QStringLiteral("PORC_INC_VENTA"), ftFloat);
    p.AddField(QStringLiteral("TIPO_INCREMENTO"), ftSmallint);
    p.AddField(QStringLiteral("REDONDEAR"), ftSmallint);
    p.CreateDataSet();
}

QString TCapturaDocumentos::Texto(const char* campo) const {
    return CdsCaptura.FieldByName(QLatin1String(campo)).AsString();
}

// A code or subcode of 0 marks a line whose product has not been chosen yet.
bool TCapturaDocumentos::LineaConProducto() const {
    return CdsCaptura.Active() && !CdsCaptura.IsEmpty() &&
           CdsCaptura.FieldByName(QStringLiteral("CODIGO")).AsInteger() != 0 &&
           CdsCaptura.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger() != 0;
}

// Loads a stored document for change. Its original number, date, value and concept are kept apart
// from the editable ones, because the old rows must still be found after the user changes the
// date. The number splits at four characters: "AB  00000012" gives type "AB" and consecutive
// "00000012".
void TCapturaDocumentos::CargarModificacion(fb::Transaction& tr, Moneda valor, const QDate& fecha,
                                            const QString& concepto, const QString& documento) {
    documentoModificado_ = documento;
    fechaModificada_ = fecha;
    valorModificado_ = valor;
    conceptoModificado_ = concepto;
    Tipo = documento.left(4).trimmed();
    Consecutivo = documento.mid(4);
    Fecha = fecha;
    Concepto = concepto;
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT ") + kCampos +
                    QStringLiteral(" FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO =:DOCMOFIFICACION AND "
                                   "FECHA =:FECMODIFICACION ORDER BY CONSECUTIVO DESC"));
    q.ParamByName(QStringLiteral("DOCMOFIFICACION")).SetString(documento);
    q.ParamByName(QStringLiteral("FECMODIFICACION")).SetDate(fecha);
    q.ExecQuery();
    // While this is set, OnNewRecord and AntesDePost do nothing, so stored values are neither
    // replaced nor recalculated and loading leaves no audit texts.
    cargando_ = true;
    CdsCaptura.EmptyDataSet();
    auditoria_.clear();
    contador_ = 0;
    try {
        TActualizacion lote(CdsCaptura);
        for (; !q.Eof(); q.Next()) {
            CdsCaptura.Append();
            for (int i = 0; i < CdsCaptura.FieldCount(); ++i) {
                TField& f = CdsCaptura.Fields(i);
                const fb::Field v = q.FieldByName(f.FieldName());
                if (v.IsNull())
                    f.Clear();
                else if (f.DataType() == ftCurrency)
                    f.SetAsCurrency(v.AsMoneda());
                else if (f.DataType() == ftFloat)
                    f.SetAsFloat(v.AsMoneda().ADouble());
                else if (f.DataType() == ftDate)
                    f.SetAsDate(v.AsDate());
                else
                    f.SetValue(v.AsVariant());
            }
            // Exit lines come back negated by the database; an entry is never one.
            CdsCaptura.Post();
            contador_ = std::max(contador_, CdsCaptura.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger());
        }
    } catch (...) {
        // If the flag stayed set after a failed load, later lines would be posted without
        // defaults, checks or values.
        cargando_ = false;
        throw;
    }
    cargando_ = false;
    q.Close();
}

// In a change the loaded lines and their counter are kept, and the blank line is added after them.
void TCapturaDocumentos::IniciarLineas() {
    if (!Modificacion()) {
        CdsCaptura.EmptyDataSet();
        CdsPrecioVenta.EmptyDataSet();
        contador_ = 0;
    }
    CdsCaptura.Append();
}

// Runs before each post, in an order that matters: quantity and price are corrected first, then
// the values are worked out from them, and the audit text comes last so that it quotes what is
// really kept.
void TCapturaDocumentos::AntesDePost() {
    TClientDataSet& c = CdsCaptura;
    if (cargando_)
        return;
    TField& cantidad = c.FieldByName(QStringLiteral("CANTIDAD"));
    TField& precio = c.FieldByName(QStringLiteral("PRECIO_UNITARIO"));
    // No line is stored with a quantity of 0 or less: an exit of -3 would
    // otherwise pass the stock check and be stored as an exit of negative value.
    if (cantidad.IsNull() || cantidad.AsFloat() <= 0)
        cantidad.SetAsFloat(1);
    // A missing or negative price becomes 0.
    if (precio.IsNull() || precio.AsCurrency() < Moneda())
        precio.SetAsCurrency(Moneda());
    // The quantity is brought to four decimals before multiplying, so the value agrees with the
    // quantity that is stored: 2.5 at 1000 gives 2500.
    const Moneda valor = Cantidad4(cantidad) * precio.AsCurrency();
    c.FieldByName(QStringLiteral("VALOR_TOTAL")).SetAsCurrency(valor);
    // The rate is a whole percentage, scaled up to a Moneda. It is multiplied before dividing by
    // 100, so small amounts are not lost early: 2500 at 19 gives 47500 and then 475.
    c.FieldByName(QStringLiteral("VALOR_IVA"))
        .SetAsCurrency(valor *
                       Moneda::DesdeEscalado(c.FieldByName(QStringLiteral("TARIFA_IVA")).AsInteger() * Moneda::Escala) /
                       Moneda::DesdeEscalado(100 * Moneda::Escala));

    // Only changes to a stored document are audited, and a line without a product has nothing to
    // report.
    if (!Modificacion() || c.FieldByName(QStringLiteral("CODIGO")).AsInteger() == 0)
        return;
    const TField& codigo = c.FieldByName(QStringLiteral("CODIGO"));
    const TField& subcodigo = c.FieldByName(QStringLiteral("SUBCODIGO"));
    const TField& nombre = c.FieldByName(QStringLiteral("NOMBRE"));
    // A blank line may be posted first and given its product later. Its old code is then null or
    // 0, and it counts as new although the dataset is in edit.
    const bool nueva = c.State() == dsInsert || codigo.OldValue().isNull() || codigo.OldValue().toInt() == 0;
    if (nueva) {
        auditoria_ << QStringLiteral("Nuevo registro: Articulo: ") + nombre.AsString() + QStringLiteral(" Cantidad: ") +
                          Numero(cantidad.Value()) + QStringLiteral(" Precio unitario: ") + Numero(precio.Value());
        return;
    }
    // The three parts of the sentence: product, quantity and unit price. Each stays empty if its
    // value did not change.
    QString a, b, cc;
    if (codigo.OldValue() != codigo.Value() || subcodigo.OldValue() != subcodigo.Value())
        a = QStringLiteral("Se cambio el artículo ") + nombre.OldValue().toString() +
            QStringLiteral(" por el artículo ") + nombre.AsString();
    if (cantidad.OldValue().toDouble() != cantidad.AsFloat())
        b = QStringLiteral("Se cambio la cantidad de ") + Numero(cantidad.OldValue()) + QStringLiteral(" a ") +
            Numero(cantidad.Value());
    if (Moneda::DesdeVariant(precio.OldValue()) != precio.AsCurrency())
        cc = QStringLiteral("Se cambio el precio unitario de ") + Numero(precio.OldValue()) + QStringLiteral(" a ") +
             Numero(precio.Value());
    // When the product stayed the same the text still has to name it. Going from 2 to 5 gives "En
    // el artículo:X - Se cambio la cantidad de 2 a 5 - ", the last part being empty.
    if ((!b.isEmpty() || !cc.isEmpty()) && a.isEmpty())
        a = QStringLiteral("En el artículo:") + nombre.AsString();
    // A line posted again without changes adds nothing to the audit.
    if (!a.isEmpty())
        auditoria_ << a + QStringLiteral(" - ") + b + QStringLiteral(" - ") + cc;
}

// Removes the current line. One still being inserted is just cancelled: it was never part of the
// document, so it leaves no audit text.
void TCapturaDocumentos::EliminarLinea() {
    TClientDataSet& c = CdsCaptura;
    if (c.IsEmpty())
        return;
    if (c.State() == dsInsert) {
        c.Cancel();
        return;
    }
    // Typed but unposted changes are dropped first, so the audit text and the key below are those
    // of the line as last posted.
    if (c.State() == dsEdit)
        c.Cancel();
    if (Modificacion() && c.FieldByName(QStringLiteral("CODIGO")).AsInteger() != 0)
        auditoria_ << QStringLiteral("Se elimino el registro: Articulo: ") + Texto("NOMBRE") +
                          QStringLiteral(" Cantidad: ") + Numero(c.FieldByName(QStringLiteral("CANTIDAD")).Value()) +
                          QStringLiteral(" Precio unitario: ") +
                          Numero(c.FieldByName(QStringLiteral("PRECIO_UNITARIO")).Value());
    // The key is taken before the delete, since afterwards the cursor stands on another record.
    const QVariantList clave{c.FieldByName(QStringLiteral("CODIGO")).Value(),
                             c.FieldByName(QStringLiteral("SUBCODIGO")).Value(),
                             c.FieldByName(QStringLiteral("CONSECUTIVO")).Value()};
    c.Delete();
    if (CdsPrecioVenta.Locate(QStringLiteral("CODIGO;SUBCODIGO;CONSECUTIVO"), clave))
        CdsPrecioVenta.Delete();
}

// Puts the product chosen in lista on the current line. Its unit cost on the document's date is
// proposed as the price as well, so Fecha must be set before this is called. The line is left in
// edit for the user to go on.
void TCapturaDocumentos::CopiarProducto(fb::Transaction& tr, const TDataSet& lista) {
    TClientDataSet& c = CdsCaptura;
    const auto [codigo, subcodigo] = CopiarProductoLinea(c, lista);
    // The rate is read as a float and cut to a whole number to fit the line's small integer field.
    c.FieldByName(QStringLiteral("TARIFA_IVA"))
        .SetAsInteger(qint64(lista.FieldByName(QStringLiteral("TARIFA_IVA")).AsFloat()));
    const Moneda costo = SaldoAlDia(tr, codigo, subcodigo, Fecha).CostoUnitario;
    c.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetAsCurrency(costo);
    c.FieldByName(QStringLiteral("COSTO_UNITARIO")).SetAsCurrency(costo);
    const QVariantList clave{codigo, subcodigo, c.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger()};
    // The price row starts at 0, which ActualizarSaldosYPrecios takes as leaving the product's
    // price alone. If the line already has a row for this product, the price entered there is
    // kept.
    if (!CdsPrecioVenta.Locate(QStringLiteral("CODIGO;SUBCODIGO;CONSECUTIVO"), clave))
        CdsPrecioVenta.AppendRecord({clave[0], clave[1], clave[2], Moneda().AVariant(), 0.0, 0, -2});
}

// Stock and cost of a product at a date, from the database's SALDOSALDIA procedure. Without a
// product, or when no row comes back, the result is a default TSaldoDia.
TSaldoDia SaldoAlDia(fb::Transaction& tr, qint64 codigo, qint64 subcodigo, const QDate& fecha) {
    TSaldoDia s;
    if (codigo == 0 || subcodigo == 0)
        return s;
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT EXISTENCIA, COSTO_UNITARIO, COSTO_TOTAL FROM SALDOSALDIA(:CODIGO, :SUBCODIGO, "
                               ":FECHA)"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
    q.ParamByName(QStringLiteral("FECHA")).SetDate(fecha);
    q.ExecQuery();
    if (!q.Eof()) {
        s.Existencia = q.FieldByName(QStringLiteral("EXISTENCIA")).AsDouble();
        s.CostoUnitario = q.FieldByName(QStringLiteral("COSTO_UNITARIO")).AsMoneda();
        s.CostoTotal = q.FieldByName(QStringLiteral("COSTO_TOTAL")).AsMoneda();
    }
    q.Close();
    return s;
}

// Tells whether cantidad can leave stock on fecha. For today the day's balance is enough; for
// another date, the later movements already stored must not be driven below zero either, so the
// whole stretch up to the last movement is looked at.
TExistencia ValidarExistencia(fb::Transaction& tr, qint64 codigo, qint64 subcodigo, Moneda cantidad, const QDate& fecha,
                              const QDate& hoy) {
    // The last date is that of any product's movement, which reaches at least as far as this
    // product's own.
    fb::Query u(tr.DB(), tr, QStringLiteral("SELECT MAX(FECHA) FECHA FROM TRANSACCIONES_INVENTARIO"));
    u.ExecQuery();
    QDate ultimo = u.Eof() ? QDate() : u.FieldByName(QStringLiteral("FECHA")).AsDate();
    u.Close();
    if (fecha == hoy) {
        const Moneda existencia = Moneda::DesdeDouble(SaldoAlDia(tr, codigo, subcodigo, fecha).Existencia);
        // Using up the stock exactly is allowed: 10 out of 10 leaves 0 and passes, 10.5 does not.
        return existencia - cantidad >= Moneda() ? TExistencia::Suficiente : TExistencia::Insuficiente;
    }
    // With an empty table, or a document later than every movement, the stretch is just the day
    // itself. A document of the 5th with a last movement on the 20th is checked from the 5th to
    // the 20th.
    if (!ultimo.isValid() || ultimo < fecha)
        ultimo = fecha;
    return PresentaExistenciasNegativas(tr, codigo, subcodigo, cantidad, fecha, ultimo) ? TExistencia::NegativaPosterior
                                                                                        : TExistencia::Suficiente;
}

// Each entry is checked by itself, so a product must come in once with its full quantity: two
// entries of 6 against a stock of 10 would both pass. The result keeps the order of sumas.
QList<TArticuloSinExistencia> ArticulosSinExistencia(fb::Transaction& tr, const QList<TArticuloSinExistencia>& sumas,
                                                     const QDate& fecha, const QDate& hoy) {
    QList<TArticuloSinExistencia> faltan;
    for (const TArticuloSinExistencia& a : sumas)
        if (ValidarExistencia(tr, a.Codigo, a.Subcodigo, a.Cantidad, fecha, hoy) != TExistencia::Suficiente)
            faltan << a;
    return faltan;
}

// Copies the product's key and texts to the current line, opening it for edit if needed. It does
// not post, so the caller can fill in the rest, and it returns the key to save reading it again.
std::pair<qint64, qint64> CopiarProductoLinea(TDataSet& c, const TDataSet& lista) {
    if (c.State() != dsEdit && c.State() != dsInsert)
        c.Edit();
    const qint64 codigo = lista.FieldByName(QStringLiteral("CODIGO")).AsLargeInt();
    const qint64 subcodigo = lista.FieldByName(QStringLiteral("SUBCODIGO")).AsLargeInt();
    c.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(codigo);
    c.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(subcodigo);
    for (const char* campo : {"NOMBRE", "REFERENCIA", "CODIGO_BARRAS"})
        c.FieldByName(QLatin1String(campo)).SetAsString(lista.FieldByName(QLatin1String(campo)).AsString());
    return {codigo, subcodigo};
}

// A line being inserted counts even when no record has been posted yet, so the first line of a
// document is recognised while it is typed.
bool LineaConProductoEn(const TDataSet& lineas) {
    return lineas.Active() && (!lineas.IsEmpty() || lineas.State() == dsInsert) &&
           lineas.FieldByName(QStringLiteral("CODIGO")).AsInteger() != 0 &&
           lineas.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger() != 0;
}

int SiguienteLineaDocumento(fb::Transaction& tr, const QString& documento) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT MAX(CONSECUTIVO) CONSECUTIVO FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO "
                               "=:DOCUMENTO"));
    q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(documento);
    q.ExecQuery();
    const int mayor = q.Eof() ? 0 : q.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
    q.Close();
    return mayor + 1;
}

// For a single product. The statement is made anew at each call, so a loop over many is better
// served by one TSaldosAnuales.
void SaldosAnual(fb::Transaction& tr, qint64 codigo, qint64 subcodigo, const QDate& fecha) {
    TSaldosAnuales(tr).Actualizar(codigo, subcodigo, fecha);
}

// The statement is made once and run again with other parameters at each Actualizar. It is tied to
// tr, which has to outlive this object.
TSaldosAnuales::TSaldosAnuales(fb::Transaction& tr)
    : q_(tr.DB(), tr, QStringLiteral("execute procedure saldos_anual(:cod,:sub,:fecha)")) {}

void TSaldosAnuales::Actualizar(qint64 codigo, qint64 subcodigo, const QDate& fecha) {
    q_.ParamByName(QStringLiteral("cod")).SetInteger(codigo);
    q_.ParamByName(QStringLiteral("sub")).SetInteger(subcodigo);
    q_.ParamByName(QStringLiteral("fecha")).SetDate(fecha);
    q_.ExecQuery();
}

TExistencia TCapturaDocumentos::ValidarExistencia(fb::Transaction& tr, qint64 codigo, qint64 subcodigo, Moneda cantidad,
                                                  const QDate& hoy) const {
    // The leading :: is needed: inside the class the plain name finds this member and hides the
    // free function.
    return ::ValidarExistencia(tr, codigo, subcodigo, cantidad, Fecha, hoy);
}

// Adds up the lines by product before checking, because stock is shared between them: two lines of
// 6 fit a stock of 10 one by one, but their 12 do not.
QList<TArticuloSinExistencia> TCapturaDocumentos::ArticulosSinExistencia(fb::Transaction& tr, const QDate& hoy) const {
    std::map<std::pair<qint64, qint64>, TArticuloSinExistencia> suma;
    // The map sorts by code; this list remembers the order in which products first appear, so that
    // shortages are listed as the user typed them.
    std::vector<std::pair<qint64, qint64>> orden;
    const TClientDataSet& c = CdsCaptura;
    const int iCodigo = c.IndiceCampo(QStringLiteral("CODIGO"));
    const int iSub = c.IndiceCampo(QStringLiteral("SUBCODIGO"));
    const int iNombre = c.IndiceCampo(QStringLiteral("NOMBRE"));
    const int iCantidad = c.IndiceCampo(QStringLiteral("CANTIDAD"));
    // Rows are read by position, so the user's current line does not move.
    for (int fila = 0; fila < c.RecordCount(); ++fila) {
        const qint64 codigo = c.ValorRegistro(fila, iCodigo).toLongLong();
        if (codigo <= 0)
            continue;
        const std::pair clave{codigo, c.ValorRegistro(fila, iSub).toLongLong()};
        auto [it, nuevo] = suma.try_emplace(clave);
        if (nuevo) {
            it->second.Codigo = clave.first;
            it->second.Subcodigo = clave.second;
            it->second.Nombre = c.ValorRegistro(fila, iNombre).toString();
            orden.push_back(clave);
        }
        // Each quantity becomes a Moneda before it is added, which keeps binary fractions such as
        // 0.1 from piling up an error in the sum.
        it->second.Cantidad += Moneda::DesdeDouble(c.ValorRegistro(fila, iCantidad).toDouble());
    }
    QList<TArticuloSinExistencia> sumas;
    for (const auto& clave : orden)
        sumas << suma.at(clave);
    return ::ArticulosSinExistencia(tr, sumas, Fecha, hoy);
}

// The quantity the database holds for the current line, searched under the document's original
// number and date. It is 0 for a line added during the change, and also after its product was
// replaced, since the product is part of the search.
Moneda TCapturaDocumentos::CantidadAlmacenada(fb::Transaction& tr) const {
    const TClientDataSet& c = CdsCaptura;
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT CANTIDAD CANTIDAD FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO =:DOCUMENTO AND "
                               "FECHA =:FECHA AND CODIGO =:CODIGO AND SUBCODIGO =:SUBCODIGO AND "
                               "CONSECUTIVO =:CONSECUTIVO"));
    q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(documentoModificado_);
    q.ParamByName(QStringLiteral("FECHA")).SetDate(fechaModificada_);
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(c.FieldByName(QStringLiteral("CODIGO")).AsInteger());
    q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(c.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger());
    q.ParamByName(QStringLiteral("CONSECUTIVO")).SetInteger(c.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger());
    q.ExecQuery();
    const Moneda cantidad = q.Eof() ? Moneda() : q.FieldByName(QStringLiteral("CANTIDAD")).AsMoneda();
    q.Close();
    return cantidad;
}

// VALOR_TOTAL is worked out in AntesDePost, so a quantity or price being typed counts here only
// once the line is posted.
Moneda TCapturaDocumentos::TotalDocumento() const {
    return CdsCaptura.AggregateByName(QStringLiteral("TOTAL_DOCUMENTO")).AsCurrency();
}

Moneda TCapturaDocumentos::TotalIva() const {
    return CdsCaptura.AggregateByName(QStringLiteral("TOTAL_IVA")).AsCurrency();
}

// Stores the whole document. The checks come first and return before any line is written: stock,
// then whether the number is free. After them a change deletes its old rows, the lines are
// inserted, and either the audit or the type's counter is brought up to date. Unless the result is
// Guardado, the document has not been stored.
TCapturaDocumentos::TGuardado TCapturaDocumentos::Guardar(fb::Transaction& tr, bool controlExistencia,
                                                          const QDate& hoy) {
    TClientDataSet& c = CdsCaptura;
    // The line still being typed is posted first, so that it is corrected, valued and included
    // like the others.
    if (c.State() == dsEdit || c.State() == dsInsert)
        c.Post();
    faltantes_.clear();
    // An entry only adds stock, so it is not checked; nor is an exit when the store keeps no stock
    // control.
    if (!entrada_ && controlExistencia) {
        faltantes_ = ArticulosSinExistencia(tr, hoy);
        if (!faltantes_.isEmpty())
            return TGuardado::SinExistencia;
    }
    // The type's row is held from here to the commit: a second user
    // finishing a document of the type waits, then finds this number taken.
    BloquearNumeracion(tr, Tipo);
    const QString numero = NumeroDocumento();
    // The original number and date go along so that a document under change is not taken for a
    // duplicate of itself.
    if (ConsecutivoRegistrado(tr, numero, documentoModificado_, fechaModificada_))
        return TGuardado::ConsecutivoEnUso;
    // A change replaces all the lines, which covers edited, added and removed ones alike. The
    // delete goes by the original date, since Fecha may be another by now.
    if (Modificacion()) {
        fb::Query d(tr.DB(), tr,
                    QStringLiteral("DELETE FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO =:DOCMOFIFICACION AND "
                                   "FECHA =:FECMODIFICACION"));
        d.ParamByName(QStringLiteral("DOCMOFIFICACION")).SetString(documentoModificado_);
        d.ParamByName(QStringLiteral("FECMODIFICACION")).SetDate(fechaModificada_);
        d.ExecQuery();
    }
    fb::Query ins(
        tr.DB(), tr,
        QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO(ALMACEN, CANTIDAD, CLASE, CODIGO, CODIGO_BARRAS, "
                       "CONCEPTO, CONSECUTIVO, COSTO_UNITARIO, DOCUMENTO, FECHA, NOMBRE, PRECIO_UNITARIO, "
                       "REFERENCIA, SUBCODIGO, TARIFA_IVA, TIPO, VALOR_IVA, VALOR_TOTAL) VALUES (:ALMACEN, "
                       ":CANTIDAD, :CLASE, :CODIGO, :CODIGO_BARRAS, :CONCEPTO, :CONSECUTIVO, "
                       ":COSTO_UNITARIO, :DOCUMENTO, :FECHA, :NOMBRE, :PRECIO_UNITARIO, :REFERENCIA, "
                       ":SUBCODIGO, :TARIFA_IVA, :TIPO, :VALOR_IVA, :VALOR_TOTAL)"));
    const int iCodigo = c.IndiceCampo(QStringLiteral("CODIGO"));
    const int iSub = c.IndiceCampo(QStringLiteral("SUBCODIGO"));
    for (int fila = 0; fila < c.RecordCount(); ++fila) {
        // Lines without a product, such as the blank one that IniciarLineas adds, are not stored.
        if (c.ValorRegistro(fila, iCodigo).toLongLong() == 0 || c.ValorRegistro(fila, iSub).toLongLong() == 0)
            continue;
        auto v = [&](const char* campo) { return c.ValorRegistro(fila, c.IndiceCampo(QLatin1String(campo))); };
        auto m = [&](const char* campo) { return Moneda::DesdeVariant(v(campo)); };
        // Store, class, number, date and type come from the document and not from the line, so a
        // header changed after typing the lines holds for all of them.
        ins.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Almacen);
        ins.ParamByName(QStringLiteral("CANTIDAD")).SetMoneda(Moneda::DesdeDouble(v("CANTIDAD").toDouble()));
        ins.ParamByName(QStringLiteral("CLASE")).SetString(ClaseLinea());
        ins.ParamByName(QStringLiteral("CODIGO")).SetInteger(v("CODIGO").toLongLong());
        ins.ParamByName(QStringLiteral("CODIGO_BARRAS")).SetString(v("CODIGO_BARRAS").toString());
        // In a change the document's concept replaces that of every line; in a new document each
        // line keeps the one it was given.
        ins.ParamByName(QStringLiteral("CONCEPTO")).SetString(Modificacion() ? Concepto : v("CONCEPTO").toString());
        ins.ParamByName(QStringLiteral("CONSECUTIVO")).SetInteger(v("CONSECUTIVO").toLongLong());
        ins.ParamByName(QStringLiteral("COSTO_UNITARIO")).SetMoneda(m("COSTO_UNITARIO"));
        ins.ParamByName(QStringLiteral("DOCUMENTO")).SetString(numero);
        ins.ParamByName(QStringLiteral("FECHA")).SetDate(Fecha);
        ins.ParamByName(QStringLiteral("NOMBRE")).SetString(v("NOMBRE").toString());
        ins.ParamByName(QStringLiteral("PRECIO_UNITARIO")).SetMoneda(m("PRECIO_UNITARIO"));
        ins.ParamByName(QStringLiteral("REFERENCIA")).SetString(v("REFERENCIA").toString());
        ins.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(v("SUBCODIGO").toLongLong());
        ins.ParamByName(QStringLiteral("TARIFA_IVA")).SetInteger(v("TARIFA_IVA").toLongLong());
        ins.ParamByName(QStringLiteral("TIPO")).SetString(Clase);
        ins.ParamByName(QStringLiteral("VALOR_IVA")).SetMoneda(m("VALOR_IVA"));
        ins.ParamByName(QStringLiteral("VALOR_TOTAL")).SetMoneda(m("VALOR_TOTAL"));
        ins.ExecQuery();
    }
    // The audit is filed under the number, date and value the document had before the change, one
    // row for each text.
    if (Modificacion() && !auditoria_.isEmpty()) {
        fb::Query a(tr.DB(), tr,
                    QStringLiteral("INSERT INTO BORRADO_ANULADO(DOCUMENTO, FECHA, VALOR, MOTIVO, USUARIO, OPERACION) "
                                   "VALUES(:DOCUMENTO, :FECHA, :VALOR,:MOTIVO, :USUARIO, :OPERACION)"));
        for (const QString& motivo : std::as_const(auditoria_)) {
            a.ParamByName(QStringLiteral("DOCUMENTO")).SetString(documentoModificado_);
            a.ParamByName(QStringLiteral("FECHA")).SetDate(fechaModificada_);
            a.ParamByName(QStringLiteral("VALOR")).SetMoneda(valorModificado_);
            a.ParamByName(QStringLiteral("MOTIVO")).SetString(motivo);
            a.ParamByName(QStringLiteral("USUARIO")).SetInteger(Usuario);
            a.ParamByName(QStringLiteral("OPERACION")).SetString(QStringLiteral("M"));
            a.ExecQuery();
        }
    } else if (!Modificacion()) {
        // Only a new document uses up a number. The counter moves in the same transaction as the
        // lines, so a rollback gives the number back.
        IncrementarConsecutivo(tr, Tipo, Consecutivo);
    }
    return TGuardado::Guardado;
}

// Takes the type's current consecutive and writes the resulting number on all the lines, as needed
// when Guardar answers ConsecutivoEnUso.
void TCapturaDocumentos::RenumerarDesdeTipo(fb::Transaction& tr) {
    Consecutivo = LeerTipoDocumento(tr, Tipo).Consecutivo;
    const QString numero = NumeroDocumento();
    TClientDataSet& c = CdsCaptura;
    TActualizacion lote(c);
    // 0 stands for no saved position, so an empty dataset skips the return at the end.
    const TBookmark marca = c.IsEmpty() ? 0 : c.GetBookmark();
    for (c.First(); !c.Eof(); c.Next()) {
        // These posts also pass through AntesDePost; as quantity, price and product stay the same,
        // values come out equal and no audit text is added.
        c.Edit();
        c.FieldByName(QStringLiteral("DOCUMENTO")).SetAsString(numero);
        c.Post();
    }
    if (marca && c.BookmarkValid(marca))
        c.GotoBookmark(marca);
}

// Refreshes the yearly balances of each product in the document and passes on the sale prices
// entered with the lines. A product on two lines gets the price of the later row if both have one.
void TCapturaDocumentos::ActualizarSaldosYPrecios(fb::Transaction& tr) {
    fb::Query precio(tr.DB(), tr,
                     QStringLiteral("UPDATE PRODUCTO SET PRECIO_UNITARIO =:PRECIO WHERE CODIGO =:CODIGO AND "
                                    "SUBCODIGO =:SUBCODIGO"));
    const TClientDataSet& c = CdsCaptura;
    const int iCodigo = c.IndiceCampo(QStringLiteral("CODIGO"));
    const int iSub = c.IndiceCampo(QStringLiteral("SUBCODIGO"));
    const int iLinea = c.IndiceCampo(QStringLiteral("CONSECUTIVO"));
    for (int fila = 0; fila < c.RecordCount(); ++fila) {
        const qint64 codigo = c.ValorRegistro(fila, iCodigo).toLongLong();
        const qint64 subcodigo = c.ValorRegistro(fila, iSub).toLongLong();
        if (codigo == 0 || subcodigo == 0)
            continue;
        SaldosAnual(tr, codigo, subcodigo, Fecha);
        // The line number is part of the key, because the same product may stand on several lines
        // with different prices.
        const QVariant venta =
            CdsPrecioVenta.Lookup(QStringLiteral("CODIGO;SUBCODIGO;CONSECUTIVO"),
                                  {codigo, subcodigo, c.ValorRegistro(fila, iLinea)}, QStringLiteral("PRECIO_VENTA"));
        const Moneda nuevo = Moneda::DesdeVariant(venta);
        // A price of 0 means that none was entered, and the product keeps the one it has.
        if (nuevo == Moneda())
            continue;
        precio.ParamByName(QStringLiteral("PRECIO")).SetMoneda(nuevo);
        precio.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
        precio.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
        precio.ExecQuery();
    }
}

// The scale settings are those of till 1. The default applies only when that till has no row; a
// row's own text is returned even if empty.
QString ParametrosBasculaInventario(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT PARAMETROS_BASCULA PARAM FROM CAJA WHERE CODIGO =:CAJA"));
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(1);
    q.ExecQuery();
    return q.Eof() ? plataforma::kParametrosBascula : q.FieldByName(QStringLiteral("PARAM")).AsString();
}

// Sale price from a cost and a percentage. With tipo 1 the percentage is a margin on the sale
// price, otherwise an increase on the cost: a cost of 80 at 20 gives 80 * 100 / 80 = 100 in the
// first case and 16 + 80 = 96 in the second.
Moneda PrecioVentaCalculado(Moneda costo, double porcentaje, int tipo, int redondear) {
    const double c = costo.ADouble();
    // A margin of 100 would divide by zero and a larger one would give a negative price, so the
    // answer is 0.
    if (tipo == 1 && porcentaje >= 100)
        return Moneda();
    const double precio = tipo == 1 ? c * 100 / (100 - porcentaje) : porcentaje * c / 100 + c;
    return Moneda::DesdeDouble(RedondearA(qint8(redondear), precio));
}

// An unknown product gives 0, which the caller cannot tell from a product priced at 0.
Moneda PrecioProducto(fb::Transaction& tr, qint64 codigo, qint64 subcodigo) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT PRECIO_UNITARIO FROM PRODUCTO WHERE CODIGO =:CODIGO AND SUBCODIGO =:SUBCODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
    q.ExecQuery();
    return q.Eof() ? Moneda() : q.FieldByName(QStringLiteral("PRECIO_UNITARIO")).AsMoneda();
}
