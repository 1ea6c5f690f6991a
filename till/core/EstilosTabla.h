#pragma once
// The one look of the till's grids: a view takes a style sheet of the data
// module (DMPrincipal->cxEstiloTablaMaestro, cxEstiloTablaDetalle).
#include "till/core/UntPsEstDMPrincipal.h"

class QAbstractItemView;

void AplicarEstiloTabla(QAbstractItemView& vista, const TEstiloTabla& estilo);
