#pragma once
// Puts one of the module's style sheets (backoffice/core/EstilosGrid.h) on a Qt
// grid or tree: the rows' ground, text and font, the selected row, and the
// column titles. The sheet's name stays on the view as the property
// "hojaEstilos", for the parts a view draws itself (footers, found text).
#include "backoffice/core/EstilosGrid.h"

#include <QColor>
#include <QFont>

class QAbstractItemView;

QColor ColorEstilo(quint32 rgb);
QFont FuenteEstilo(const TEstiloGrid& estilo);

// Raises plataforma::Error for an unknown sheet.
void AplicarHojaEstilos(QAbstractItemView* vista, const QString& hoja);
