/*
 * Turns a grid style record into one Qt style sheet and puts it on a view, so rows, selection and
 * header share one source of colours and font.
 */
#include "till/core/EstilosTabla.h"

#include <QAbstractItemView>

namespace {

// Only the low 24 bits count, padded to six hex digits: 0xFF gives "#0000ff".
QString Color(quint32 rgb) { return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QChar(u'0')); }

}  // namespace

void AplicarEstiloTabla(QAbstractItemView& vista, const TEstiloTabla& e) {
    // Without a font name the size is left out too; a size of 0 or less becomes 10 points.
    const QString fuente =
        e.fuente.isEmpty()
            ? QString()
            : QStringLiteral("font-family: \"%1\"; font-size: %2pt; ").arg(e.fuente).arg(e.tamano > 0 ? e.tamano : 10);
    const QString peso = e.negrita ? QStringLiteral("font-weight: bold; ") : QString();
    vista.setAlternatingRowColors(e.fondoAlterno != e.fondo);
    vista.setStyleSheet(
        QStringLiteral("QAbstractItemView { %1color: %2; background-color: %3; alternate-background-color: %4; "
                       "selection-color: %5; selection-background-color: %6; } "
                       "QHeaderView::section { %1%7color: %8; background-color: %9; }")
            .arg(fuente, Color(e.texto), Color(e.fondo), Color(e.fondoAlterno), Color(e.textoSeleccion),
                 Color(e.fondoSeleccion), peso, Color(e.textoTitulo), Color(e.fondoTitulo)));
}
