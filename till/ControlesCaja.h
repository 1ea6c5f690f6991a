#pragma once
// Enabling the entry controls of a till panel at once.
#include "common/DataSet.h"

#include <QWidget>

// Enables or disables the edits, memos, push buttons and capture grids
// (TDBCaptura) placed directly on contenedor. When enabling, the header set
// maestro (the capture screen's CdsMaestro; may be null) stops calculating
// its fields on every change, and with enfocarGrilla the last capture grid
// of the panel takes the focus and re-enters its current cell.
void HabilitarControles(QWidget* contenedor, bool habilitar, bool enfocarGrilla, datos::TDataSet* maestro);
