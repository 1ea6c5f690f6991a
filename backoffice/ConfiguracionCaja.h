#pragma once
// The till settings the back office keeps, without their windows: the order
// of the staggered discounts (PARAMETROS_GENERALES.ESCALONADO) as the
// discount-rule screen lists it.
#include <QString>
#include <QStringList>

namespace configuracioncaja {

// The discount rule the screen offers: "Por promoción".
inline constexpr int kReglaPorPromocion = 4;
// The three kinds of staggered discount, in their default order.
const QStringList& TiposEscalonado();

// The three items of the staggered-discount list from ESCALONADO: the
// default order for an empty value; otherwise the text right-trimmed, less
// its first three characters, cut at each ":" (a piece is the text before
// its ":"; what follows the last one is no piece), the pieces in order, and
// the kinds not met filling the items left empty, in the default order.
QStringList OrdenEscalonado(const QString& escalonado);

}  // namespace configuracioncaja
