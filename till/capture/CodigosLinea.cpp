/*
 * Decides, from the current row of the detail set, whether an operation on a sale line may go on,
 * and carries out the comment, deletion and return operations. The refusal functions only read and
 * give back a message, empty when nothing stands in the way. The others work through the cursor of
 * CdsDetalle, so the caller must have it on the right line first. A return runs in steps: the
 * line's values are taken, put into the current line, the source line is marked, and then the rest
 * is recomputed. Deletion and return both empty CdsBases before the recomputing pass.
 */
#include "till/capture/CodigosLinea.h"

#include "till/core/CapturaVenta.h"

using namespace datos;

namespace {

bool Nulo(const TDataSet& ds, const char* campo) { return ds.FieldByName(QString::fromLatin1(campo)).IsNull(); }

// True only for the line marked by MarcarLineaDevuelta; negative quantities are tested apart by
// the callers.
bool Devuelta(const TDataSet& linea) { return TextoRecortado(linea, "DEVUELTO") == QLatin1String("S"); }

// Deletes the rows of ds whose fields hold the values given.
void BorrarFilas(TClientDataSet& ds, const QStringList& campos, const QVariantList& valores) {
    // The cursor does not advance after a Delete, because the following row takes the deleted
    // one's place and a Next would skip it.
    for (ds.First(); !ds.Eof();) {
        bool igual = true;
        // campos and valores run in parallel, and the first mismatch ends the comparison. With no
        // fields at all every row would count as equal and be deleted.
        for (int i = 0; i < campos.size() && igual; ++i)
            igual = ds.FieldByName(campos.at(i)).Value() == valores.at(i);
        if (igual)
            ds.Delete();
        else
            ds.Next();
    }
}

// Every line with a code that cual takes, recomputed (its VAT bases built
// again from the emptied set).
template <typename F>
void RecalcularLineas(TCapturaVenta& c, const TRecalcularLinea& recalcular, F cual) {
    TClientDataSet& l = c.CdsDetalle;
    // Moves the cursor through the whole set and leaves it at the end, so callers must place it
    // again afterwards.
    for (l.First(); !l.Eof(); l.Next()) {
        if (Nulo(l, "CODIGO_CONCEPTO") || !cual(l))
            continue;
        l.Edit();
        recalcular(ArgumentosRecalculo(c, true));
        // The callback may already have posted the line; Post is called only if the edit is still
        // open.
        if (l.State() == dsEdit)
            l.Post();
    }
}

}  // namespace

bool LineaAbierta(const TDataSet& linea) {
    return TextoRecortado(linea, "FIRME") == QLatin1String("N") && Entero(linea, "CLASE") != 3;
}

bool LineaConArticulo(const TDataSet& linea) {
    // The subcode matters only for CLASE 1: with a code and a null SUBCODIGO, a CLASE 1 line gives
    // false and a CLASE 2 line gives true. Comments (CLASE 3) give false.
    switch (Entero(linea, "CLASE")) {
    case 1: return !Nulo(linea, "CODIGO_CONCEPTO") && !Nulo(linea, "SUBCODIGO");
    case 2: return !Nulo(linea, "CODIGO_CONCEPTO");
    default: return false;
    }
}

QString RechazoDescuentoTransaccion(const TCapturaVenta& c, const QString& descuentoTran) {
    // The document and the permission are tested before the line, so a quote gets its own message
    // whatever line is current.
    if (c.EnCotizacion)
        return QStringLiteral("No se pueden realizar descuentos en la cotización.");
    if (descuentoTran.trimmed() != QLatin1String("S"))
        return QStringLiteral("No tiene permiso para realizar descuentos por transacción.");
    const TDataSet& l = c.CdsDetalle;
    if (!LineaConArticulo(l))
        return QStringLiteral("Debe seleccionar un artículo o servicio antes de aplicar un descuento por transacción.");
    if (Real(l, "CANTIDAD") < 0)
        return QStringLiteral("No es posible hacer descuento por transacción sobre una devolución.");
    if (Devuelta(l))
        return QStringLiteral("No es posible hacer descuento por transacción sobre un artículo que ya fue devuelto.");
    return {};
}

QString RechazoCantidad(const TCapturaVenta& c) {
    const TDataSet& l = c.CdsDetalle;
    if (Nulo(l, "CODIGO_CONCEPTO") || TextoRecortado(l, "TEXTO").isEmpty())
        return QStringLiteral("Debe seleccionar un artículo antes de cambiar la cantidad.");
    if (TextoRecortado(c.CdsMaestro, "OPERATION_TYPE") == QLatin1String("10") && Real(l, "VR_UNITARIO") == 0)
        return QStringLiteral(
            "En facturación electrónica No puede cambiar la cantidad del artículo cuando el precio "
            "de venta es cero.");
    if (Devuelta(l) || Real(l, "CANTIDAD") < 0)
        return QStringLiteral("No puede cambiar la cantidad de un artículo que ya se devolvio.");
    return {};
}

QString RechazoPrecio(const TCapturaVenta& c) {
    const TDataSet& l = c.CdsDetalle;
    if (Nulo(l, "CODIGO_CONCEPTO") || TextoRecortado(l, "TEXTO").isEmpty())
        return QStringLiteral("Debe seleccionar un artículo antes de cambiar el precio.");
    // Stricter than RechazoCantidad, which refuses only below 0: a line of quantity 0 may pass
    // there but is refused here.
    if (Devuelta(l) || Real(l, "CANTIDAD") <= 0)
        return QStringLiteral("No puede cambiar el precio de un artículo que ya se devolvio.");
    return {};
}

QString RechazoComentario(const TCapturaVenta& c, bool& vacio) {
    // Reset first, so that vacio is false on every refusal.
    vacio = false;
    if (c.EnCotizacion)
        return QStringLiteral(
            "No se pueden realizar comentarios en la cotización. Por favor utilice las "
            "observaciones.");
    if (c.EnSeparacion)
        return QStringLiteral(
            "No se pueden realizar comentarios en la separación de articulos. Por favor utilice "
            "las observaciones.");
    const int filas = c.CdsDetalle.RecordCount();
    if (filas == 1)
        return QStringLiteral("No puede incluir comentarios antes de seleccionar un artículo y/o servicio.");
    // An empty text alone is not enough for the caller: 0 rows give an empty text with vacio true,
    // 2 rows an empty text with vacio false.
    vacio = filas == 0;
    return {};
}

bool MarcarComentario(TCapturaVenta& c) {
    TClientDataSet& l = c.CdsDetalle;
    if (TextoRecortado(l, "FIRME") != QLatin1String("N"))
        return false;
    c.FijarModoCaptura(5);
    l.Edit();
    l.FieldByName(QStringLiteral("CLASE")).SetAsInteger(3);
    // The quantity becomes null rather than 0.
    l.FieldByName(QStringLiteral("CANTIDAD")).Clear();
    l.Post();
    return true;
}

void EliminarLineaCaptura(TCapturaVenta& c, const TRecalcularLinea& recalcular) {
    TClientDataSet& l = c.CdsDetalle;
    const int clase = Entero(l, "CLASE");
    if (LineaConArticulo(l)) {
        // Key values are copied before Cancel and the deletions, which can drop the row or move
        // the cursor away from it.
        const QVariant codigo = l.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).Value();
        const QVariant subcodigo = l.FieldByName(QStringLiteral("SUBCODIGO")).Value();
        const int consecutivo = Entero(l, "CONSECUTIVO");
        const bool kit = TextoRecortado(l, "TIPO") == QLatin1String("K");
        l.Cancel();
        c.CdsBases.EmptyDataSet();
        const QStringList claves{QStringLiteral("CODIGO"), QStringLiteral("SUBCODIGO"), QStringLiteral("CONSECUTIVO")};
        const QVariantList valores{codigo, subcodigo, consecutivo};
        BorrarFilas(c.CdsReteFuente, claves, valores);
        BorrarFilas(c.CdsReteIca, claves, valores);
        BorrarFilas(c.CdsProdExencion, claves, valores);
        // Kit rows refer to their line through CONSECUTIVO_M, not through the three keys used
        // above.
        if (kit)
            BorrarFilas(c.CdsKit, {QStringLiteral("CONSECUTIVO_M")}, {consecutivo});
        // Found again by number, since a line that was never posted may be gone after Cancel; then
        // there is nothing to delete.
        if (l.Locate(QStringLiteral("CONSECUTIVO"), {consecutivo}))
            l.Delete();
        // Its gifts go with it.
        for (l.First(); !l.Eof();) {
            if (!Nulo(l, "CONSECUTIVO_ORIGEN") && Entero(l, "CONSECUTIVO_ORIGEN") == consecutivo)
                l.Delete();
            else
                l.Next();
        }
    } else {
        l.Cancel();
        if (clase == 1 || clase == 2)
            c.CdsBases.EmptyDataSet();
    }
    // Every line left with a code, recomputed into bases built again.
    RecalcularLineas(c, recalcular, [](const TDataSet& linea) { return LineaConArticulo(linea); });
    l.Last();
}

// Copies the values out, so they stay usable once the cursor leaves the line.
TLineaDevuelta TomarLineaDevuelta(const TDataSet& l) {
    TLineaDevuelta d;
    d.Consecutivo = Entero(l, "CONSECUTIVO");
    d.Clase = Entero(l, "CLASE");
    d.Codigo = l.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).Value();
    d.Subcodigo = l.FieldByName(QStringLiteral("SUBCODIGO")).Value();
    d.Cantidad = Real(l, "CANTIDAD");
    d.VrUnitario = Real(l, "VR_UNITARIO");
    d.TfDescuento = Real(l, "TF_DESCUENTO");
    d.VrDescuento = Real(l, "VR_DESCUENTO");
    d.TfDtoTran = Real(l, "TF_DTO_TRAN_ADICIONAL");
    d.DtoTran = Real(l, "DTO_TRAN_ADICIONAL");
    d.Exenta = Entero(l, "EXENCION_IVA") != 0;
    d.ServicioCambioPrecio = TextoRecortado(l, "SERVICIO_CAMBIO_PRECIO");
    d.Serial = TextoRecortado(l, "SERIAL");
    return d;
}

void PrepararLineaDevuelta(TDataSet& l, const TLineaDevuelta& d) {
    // The line is left in edit state; nothing here posts it.
    l.Edit();
    const auto poner = [&l](const char* campo, const QVariant& valor) {
        l.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    };
    poner("CANTIDAD", d.Cantidad);
    poner("TF_DESCUENTO", d.TfDescuento);
    // A taken discount of 500 is written as -500, while the quantity and the rate keep their sign.
    poner("VR_DESCUENTO", -d.VrDescuento);
    // Services end here, so the transaction discount and exemption fields are written only for
    // other lines.
    if (d.Clase == 2) {
        poner("CLASE", 2);
        poner("VR_UNITARIO", d.VrUnitario);
        poner("SERVICIO_CAMBIO_PRECIO", d.ServicioCambioPrecio);
        return;
    }
    poner("TF_DTO_TRAN_ADICIONAL", d.TfDtoTran);
    poner("DTO_TRAN_ADICIONAL", -d.DtoTran);
    if (d.Exenta)
        poner("EXENCION_IVA_DEV", 1);
}

bool MarcarLineaDevuelta(TCapturaVenta& c, const TLineaDevuelta& d) {
    TClientDataSet& l = c.CdsDetalle;
    // The pending line, normally the copy, is posted before Locate moves the cursor.
    if (l.State() == dsEdit || l.State() == dsInsert)
        l.Post();
    if (!l.Locate(QStringLiteral("CONSECUTIVO"), {d.Consecutivo}))
        return false;
    l.Edit();
    l.FieldByName(QStringLiteral("PUNTUAL")).SetAsString(QStringLiteral("S"));
    l.FieldByName(QStringLiteral("DEVUELTO")).SetAsString(QStringLiteral("S"));
    if (d.Clase == 1)
        l.FieldByName(QStringLiteral("EXENCION_IVA")).SetAsInteger(0);
    l.Post();
    if (d.Clase == 1) {
        // Without this test an empty serial could match rows whose SERIAL is empty.
        if (!d.Serial.isEmpty())
            BorrarFilas(c.CdsSeriales, {QStringLiteral("SERIAL")}, {d.Serial});
        BorrarFilas(c.CdsProdExencion,
                    {QStringLiteral("CODIGO"), QStringLiteral("SUBCODIGO"), QStringLiteral("CONSECUTIVO")},
                    {d.Codigo, d.Subcodigo, d.Consecutivo});
    }
    return true;
}

void RecalcularTrasDevolucion(TCapturaVenta& c, const TRecalcularLinea& recalcular) {
    TClientDataSet& l = c.CdsDetalle;
    if (l.State() == dsEdit || l.State() == dsInsert)
        l.Post();
    c.CdsBases.EmptyDataSet();
    RecalcularLineas(c, recalcular,
                     [](const TDataSet& linea) { return Real(linea, "CANTIDAD") > 0 && !Devuelta(linea); });
    // The pass above ended past the last row, so the cursor must return to a line before Edit.
    l.Last();
    l.Edit();
}
