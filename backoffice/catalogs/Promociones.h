#pragma once
// The plain parts of the promotions catalog (PROMOCION and the items it
// applies to, APLICAR_PROMOCION): the weekdays' text, the rows of the item
// picker (only what a promotion does not have yet), the items a drag
// carries, and the item kinds a promotion holds. The screens are in
// backoffice/catalogs/UntPsCartillaPromociones.h.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <vector>

namespace promociones {

inline const QString kSinCatalogos = QStringLiteral("Debe definir primero clasificaciones, productos y servicios.");
inline const QString kSinProductos = QStringLiteral("Debe definir primero productos.");
inline const QString kSinClasificaciones = QStringLiteral("Debe definir primero clasificaciones.");
inline const QString kSinServicios = QStringLiteral("Debe definir primero servicios.");

// APLICAR_PROMOCION.TIPO_CONCEPTO of an item, and the picker's page.
enum TFuente : int { kProducto = 1, kServicio = 2, kClasificacion = 3 };

// "Producto", "Servicio", "Clasificacion"; empty for any other kind.
QString NombreConcepto(int tipo);

// The message of a missing catalog, from the counts of classifications,
// products and services; empty when the promotions can be kept.
QString Prerrequisito(int clasificaciones, int productos, int servicios);

// DIA_SEMANA: the ticked weekdays, 0 Lunes to 6 Domingo, ascending and
// joined by ","; no day gives an empty text (every day for the till, which
// looks for each day's digit in the text).
QString TextoDias(const QList<int>& dias);
// The days a stored text names: each digit 0 to 6 once, ascending.
QList<int> DiasDeTexto(const QString& texto);

// An item as the picker offers it and a drop adds it.
struct TItem {
    int tipo = 0;  // TFuente
    QString codigo;
    int subcodigo = 0;  // the product's unit; 0 for services and classifications
    QString descripcion;
    bool operator==(const TItem& otro) const {
        return tipo == otro.tipo && codigo == otro.codigo && subcodigo == otro.subcodigo;
    }
};

// The picker's drag: the MIME type and its payload.
inline const QString kFormatoItems = QStringLiteral("application/x-quorvi-aplicar-promocion");
QByteArray CodificarItems(const std::vector<TItem>& items);
std::vector<TItem> DecodificarItems(const QByteArray& datos);

// The picker's rows of one source that promotion lacks, read in tr (the
// picker's own), ordered by the first column shown:
//   products: CODIGO, SUBCODIGO, NOMBRE, CODIGO_BARRAS, REFERENCIA,
//             TARIFA_IVA, UNIDAD (the unit's name);
//   services: CODIGO, NOMBRE, CODIGO_BARRAS;
//   classifications: CODIGO, DESCRIPCION.
// The items in tambien are left out too: the ones the detail has posted and
// not yet committed, which a transaction of its own cannot see.
void LeerFuente(fb::Transaction& tr, TFuente fuente, qint64 promocion, const std::vector<TItem>& tambien,
                datos::TClientDataSet& destino);
// The item a picker row stands for.
TItem ItemDeFila(TFuente fuente, const datos::TDataSet& ds, int fila);

// Whether the promotion has items of kinds 1, 2 and 3 (APLICAR_PRODUCTO,
// APLICAR_SERVICIO, APLICAR_CLASIFICACION), counted in tr.
std::array<bool, 3> TiposConItems(fb::Transaction& tr, qint64 promocion);

}  // namespace promociones
