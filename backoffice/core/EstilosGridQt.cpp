/*
 * Turns the named styles into Qt colours and fonts and puts a sheet on a view. The rows are
 * coloured through the palette and the column titles through a Qt style sheet on the header.
 */
#include "backoffice/core/EstilosGridQt.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

// Adds full opacity to the 0xRRGGBB value: 0x1F4E79 becomes 0xFF1F4E79.
QColor ColorEstilo(quint32 rgb) { return QColor::fromRgb(QRgb(0xFF000000u | rgb)); }

QFont FuenteEstilo(const TEstiloGrid& estilo) {
    QFont f(estilo.Fuente);
    f.setPointSize(estilo.Tamano);
    f.setBold(estilo.Negrita);
    return f;
}

namespace {

// Null for a view that is neither table nor tree; the caller then styles the rows only.
QHeaderView* Titulos(QAbstractItemView* vista) {
    if (auto* t = qobject_cast<QTableView*>(vista))
        return t->horizontalHeader();
    if (auto* a = qobject_cast<QTreeView*>(vista))
        return a->header();
    return nullptr;
}

}  // namespace

void AplicarHojaEstilos(QAbstractItemView* vista, const QString& hoja) {
    // The lookups come before the first change, so an unknown name throws with the view still
    // untouched.
    const THojaEstilos& h = HojaEstilos(hoja);
    const TEstiloGrid& contenido = EstiloGrid(h.Contenido);
    const TEstiloGrid& seleccion = EstiloGrid(h.Seleccion);
    const TEstiloGrid& titulo = EstiloGrid(h.Titulo);
    QPalette p = vista->palette();
    // Both groups get the same colours, so the selection looks alike without focus; the disabled
    // group keeps its own.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Base, ColorEstilo(contenido.Fondo));
        p.setColor(g, QPalette::Text, ColorEstilo(contenido.Texto));
        p.setColor(g, QPalette::Highlight, ColorEstilo(seleccion.Fondo));
        p.setColor(g, QPalette::HighlightedText, ColorEstilo(seleccion.Texto));
    }
    vista->setPalette(p);
    vista->setFont(FuenteEstilo(contenido));
    vista->setProperty("hojaEstilos", hoja);
    if (QHeaderView* t = Titulos(vista)) {
        t->setFont(FuenteEstilo(titulo));
        t->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; color: %2; "
                                        "border: 1px solid %3; padding: 2px; }")
                             .arg(ColorEstilo(titulo.Fondo).name(), ColorEstilo(titulo.Texto).name(),
                                  ColorEstilo(titulo.Fondo).darker(130).name()));
    }
}
