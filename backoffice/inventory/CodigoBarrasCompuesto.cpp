/*
 * Turns the ordered field widths of a composite barcode layout into character ranges and keeps the
 * stored ranges in step with them. RecalcularPosiciones collects the widths from the dataset, has
 * PosicionesCompuestas work out the ranges, and writes them back by row index, so both passes must
 * see the rows in the same order. The other routines check a field's width, list products free to
 * join a layout and delete a layout's details in the caller's transaction.
 */
#include "backoffice/inventory/CodigoBarrasCompuesto.h"

#include "backoffice/core/RutinasCartilla.h"

QString NombreConceptoCompuesto(int concepto) {
    switch (concepto) {
    case kConceptoBarras: return QStringLiteral("Código de barras");
    case kConceptoCantidad: return QStringLiteral("Cantidad");
    case kConceptoPrecioUnitario: return QStringLiteral("Precio unitario");
    case kConceptoPrecioTotal: return QStringLiteral("Precio Total");
    default: return {};
    }
}

// Widths 13, 5 and 6 give 1-13, 14-18 and 19-24. A width of 0 gives a range whose end is one below
// its start and leaves the next field's start unmoved.
std::vector<TPosicionCompuesta> PosicionesCompuestas(const std::vector<int>& anchos) {
    std::vector<TPosicionCompuesta> posiciones;
    int fin = 0;
    for (int ancho : anchos) {
        posiciones.push_back({fin + 1, fin + ancho});
        fin += ancho;
    }
    return posiciones;
}

void RecalcularPosiciones(datos::TDataSet& campos) {
    if (!campos.Active())
        return;
    // The walks below move the cursor, so the current row is remembered; 0 stands for an empty
    // dataset, which has no row to return to.
    const datos::TBookmark marca = campos.RecordCount() > 0 ? campos.GetBookmark() : 0;
    std::vector<int> anchos;
    for (campos.First(); !campos.Eof(); campos.Next())
        anchos.push_back(campos.FieldByName(QStringLiteral("CCD_ANCHO")).AsInteger());
    const std::vector<TPosicionCompuesta> posiciones = PosicionesCompuestas(anchos);
    size_t i = 0;
    for (campos.First(); !campos.Eof(); campos.Next(), ++i) {
        datos::TField& inicio = campos.FieldByName(QStringLiteral("CCD_POSICIONI"));
        datos::TField& fin = campos.FieldByName(QStringLiteral("CCD_POSICIONF"));
        // A row already holding its range is left unedited, so only real changes are posted; a
        // null in either column always counts as a change.
        if (!inicio.IsNull() && !fin.IsNull() && inicio.AsInteger() == posiciones[i].inicio &&
            fin.AsInteger() == posiciones[i].fin)
            continue;
        campos.Edit();
        inicio.SetAsInteger(posiciones[i].inicio);
        fin.SetAsInteger(posiciones[i].fin);
        campos.Post();
    }
    if (marca && campos.BookmarkValid(marca))
        campos.GotoBookmark(marca);
}

TRevisionCampo RevisarCampoCompuesto(int ancho, int decimales) {
    // Tested first because width 0 with 0 decimals would also meet the next condition and get the
    // wrong message. Width 2 with 2 decimals is refused, with 1 it passes.
    if (ancho == 0)
        return TRevisionCampo::AnchoCero;
    if (decimales >= ancho)
        return TRevisionCampo::DecimalesMayores;
    return TRevisionCampo::Valido;
}

void LeerProductosSinCompuesto(fb::Transaction& tr, datos::TClientDataSet& destino) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT PRO.CODIGO, PRO.SUBCODIGO, PRO.NOMBRE, PRO.REFERENCIA, PRO.CODIGO_BARRAS, "
                               "CAST('N' AS CHAR(1)) MARCA FROM PRODUCTO PRO WHERE PRO.CODIGO NOT IN (SELECT "
                               "CCA.CCA_CODIGO_ARTICULO FROM CODIGO_COMPUESTO_ART CCA) ORDER BY 1,2"));
    q.ExecQuery();
    destino.Close();
    destino.CargarConsulta(q);
    // The fields are locked once the load has filled the dataset; MARCA is left out so that it can
    // still be edited.
    for (const char* campo : {"CODIGO", "SUBCODIGO", "NOMBRE", "REFERENCIA", "CODIGO_BARRAS"})
        destino.FieldByName(QLatin1String(campo)).SetReadOnly(true);
    destino.First();
}

void BorrarDetallesCompuesto(fb::Transaction& tr, qint64 codigo) {
    const QVariantMap p{{QStringLiteral("CODIGO"), codigo}};
    fb::Ejecutar(tr, QStringLiteral("DELETE FROM CODIGO_COMPUESTO_ART WHERE CCA_CODIGO =:CODIGO"), p);
    fb::Ejecutar(tr, QStringLiteral("DELETE FROM CODIGO_COMPUESTO_DET WHERE CCD_CODIGO =:CODIGO"), p);
}
