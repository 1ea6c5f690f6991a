/*
 * Turns the promotion data into the forms that the screens and the database exchange: weekdays to
 * digits and back, picked items to JSON and back, and a source's rows to a data set without the
 * items already taken. LeerFuente runs one of three queries and then uses ItemDeFila to compare
 * each row with the extra items. An item is identified by kind, code and subcode throughout; the
 * description is only carried along. Nothing here commits: the database routines read in the
 * caller's transaction.
 */
#include "backoffice/catalogs/Promociones.h"

#include "backoffice/core/RutinasCartilla.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace promociones {

QString NombreConcepto(int tipo) {
    switch (tipo) {
    case kProducto: return QStringLiteral("Producto");
    case kServicio: return QStringLiteral("Servicio");
    case kClasificacion: return QStringLiteral("Clasificacion");
    default: return {};
    }
}

// Services never block by themselves: counts of 2, 5 and 0 pass. With services only (0, 0, 3) the
// first message does not apply, and the classifications are asked for before the products.
QString Prerrequisito(int clasificaciones, int productos, int servicios) {
    if (clasificaciones == 0 && productos == 0 && servicios == 0)
        return kSinCatalogos;
    if (clasificaciones > 0 && productos > 0)
        return {};
    return clasificaciones > 0 ? kSinProductos : kSinClasificaciones;
}

// Walking the days instead of the list gives the order, drops repeats and ignores values out of
// range: 5, 1, 5, 9 gives "1,5".
QString TextoDias(const QList<int>& dias) {
    QStringList partes;
    for (int d = 0; d <= 6; ++d)
        if (dias.contains(d))
            partes << QString::number(d);
    return partes.join(QLatin1Char(','));
}

// Reads character by character, so separators are optional and "10,2" gives 0, 1, 2.
QList<int> DiasDeTexto(const QString& texto) {
    QList<int> dias;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'6' && !dias.contains(c.unicode() - u'0'))
            dias << c.unicode() - u'0';
    std::sort(dias.begin(), dias.end());
    return dias;
}

QByteArray CodificarItems(const std::vector<TItem>& items) {
    QJsonArray lista;
    for (const TItem& i : items)
        lista.append(QJsonObject{{QStringLiteral("tipo"), i.tipo},
                                 {QStringLiteral("codigo"), i.codigo},
                                 {QStringLiteral("subcodigo"), i.subcodigo},
                                 {QStringLiteral("descripcion"), i.descripcion}});
    return QJsonDocument(lista).toJson(QJsonDocument::Compact);
}

// Text that is not a JSON array gives no items. An entry with an unknown kind or an empty code is
// dropped, and a missing kind reads as 0, which is out of range.
std::vector<TItem> DecodificarItems(const QByteArray& datos) {
    std::vector<TItem> items;
    for (const QJsonValue& v : QJsonDocument::fromJson(datos).array()) {
        const QJsonObject o = v.toObject();
        TItem i{o.value(QStringLiteral("tipo")).toInt(), o.value(QStringLiteral("codigo")).toString(),
                o.value(QStringLiteral("subcodigo")).toInt(), o.value(QStringLiteral("descripcion")).toString()};
        if (i.tipo >= kProducto && i.tipo <= kClasificacion && !i.codigo.isEmpty())
            items.push_back(i);
    }
    return items;
}

namespace {

// The code is cast to text to match CODIGO_CONCEPTO. The join with UNIDAD leaves out a product
// whose SUBCODIGO has no unit.
const QString kProductos = QStringLiteral(
    "SELECT PD.CODIGO , PD.SUBCODIGO, PD.NOMBRE, PD.CODIGO_BARRAS, PD.REFERENCIA, TARIFA_IVA, UN.NOMBRE UNIDAD "
    "FROM PRODUCTO PD, UNIDAD UN WHERE UN.CODIGO = PD.SUBCODIGO AND NOT EXISTS (SELECT 1 FROM APLICAR_PROMOCION AP "
    "WHERE AP.CODIGO_PROMOCION = :CODIGO AND AP.TIPO_CONCEPTO = 1 AND AP.CODIGO_CONCEPTO = CAST(PD.CODIGO AS "
    "VARCHAR(40)) AND AP.SUBCODIGO = PD.SUBCODIGO) ORDER BY PD.NOMBRE, PD.CODIGO, PD.SUBCODIGO");
const QString kServicios = QStringLiteral(
    "SELECT SE.CODIGO, SE.NOMBRE, SE.CODIGO_BARRAS FROM SERVICIO SE WHERE NOT EXISTS (SELECT 1 FROM "
    "APLICAR_PROMOCION AP WHERE AP.CODIGO_PROMOCION = :CODIGO AND AP.TIPO_CONCEPTO = 2 AND AP.SUBCODIGO = 0 AND "
    "AP.CODIGO_CONCEPTO = CAST(SE.CODIGO AS VARCHAR(40))) ORDER BY SE.NOMBRE, SE.CODIGO");
const QString kClasificaciones = QStringLiteral(
    "SELECT CL.CODIGO, CL.DESCRIPCION FROM CLASIFICACION CL WHERE NOT EXISTS (SELECT 1 FROM APLICAR_PROMOCION AP "
    "WHERE AP.CODIGO_PROMOCION = :CODIGO AND AP.TIPO_CONCEPTO = 3 AND AP.SUBCODIGO = 0 AND AP.CODIGO_CONCEPTO = "
    "CL.CODIGO) ORDER BY CL.CODIGO");

}  // namespace

TItem ItemDeFila(TFuente fuente, const datos::TDataSet& ds, int fila) {
    const auto valor = [&](const char* campo) { return ds.ValorVisible(fila, ds.IndiceCampo(QLatin1String(campo))); };
    TItem i;
    i.tipo = fuente;
    i.codigo = valor("CODIGO").toString().trimmed();
    // Only the product rows have SUBCODIGO; the 0 of the others matches the AP.SUBCODIGO = 0 in
    // their queries.
    i.subcodigo = fuente == kProducto ? valor("SUBCODIGO").toInt() : 0;
    i.descripcion = valor(fuente == kClasificacion ? "DESCRIPCION" : "NOMBRE").toString();
    return i;
}

void LeerFuente(fb::Transaction& tr, TFuente fuente, qint64 promocion, const std::vector<TItem>& tambien,
                datos::TClientDataSet& destino) {
    destino.Close();
    destino.SetReadOnly(false);
    fb::Query q(tr.DB(), tr, fuente == kProducto ? kProductos : fuente == kServicio ? kServicios : kClasificaciones);
    q.ParamByName(QStringLiteral("CODIGO")) = promocion;
    q.ExecQuery();
    destino.CargarConsulta(q);
    q.Close();
    // Goes from the last row to the first, so that a deletion does not shift the rows still to be
    // checked.
    for (int f = destino.RecordCount() - 1; f >= 0; --f)
        if (std::find(tambien.begin(), tambien.end(), ItemDeFila(fuente, destino, f)) != tambien.end()) {
            destino.IrAFila(f);
            destino.Delete();
        }
    destino.First();
}

std::array<bool, 3> TiposConItems(fb::Transaction& tr, qint64 promocion) {
    std::array<bool, 3> hay{};
    // Kinds start at 1 and the array at 0: classifications, kind 3, go to hay[2].
    for (int tipo = kProducto; tipo <= kClasificacion; ++tipo)
        hay[size_t(tipo - 1)] =
            fb::Contar(tr,
                       QStringLiteral("SELECT COUNT(*) REGISTROS FROM APLICAR_PROMOCION WHERE CODIGO_PROMOCION "
                                      "= :CODIGO AND TIPO_CONCEPTO = :TIPO"),
                       {{QStringLiteral("CODIGO"), promocion}, {QStringLiteral("TIPO"), tipo}}) > 0;
    return hay;
}

}  // namespace promociones
