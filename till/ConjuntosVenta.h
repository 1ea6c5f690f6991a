#pragma once
// The field lists of the sale's in-memory line sets, shared by the capture
// screen, the returns, notes and quotes screens and the line engine
// (CalculoLinea.h), which reads and writes them by name. Each routine names
// the data set, adds its fields, order and aggregates to a closed data set
// and leaves it closed: a screen adds its own calculated fields and
// handlers, then opens it with CreateDataSet.
#include "common/ClientDataSet.h"

// CdsDetalle: the document lines, ordered by CONSECUTIVO, with the totals
// the header copies (TOTAL_NETO and the rest).
void DefinirCdsDetalle(datos::TClientDataSet& ds);
// CdsKit: the components of kit lines, ordered by CONSECUTIVO_M and
// CONSECUTIVO_KIT.
void DefinirCdsKit(datos::TClientDataSet& ds);
// CdsBases: one row per VAT rate (TARIFA, BASE, VALOR), ordered by TARIFA.
void DefinirCdsBases(datos::TClientDataSet& ds);
// CdsReteFuente (campoValor "VR_RETEFUENTE") and CdsReteIca ("VR_RETEICA"):
// one row per line that bears the withholding.
void DefinirCdsRetencion(datos::TClientDataSet& ds, const QString& nombre, const QString& campoValor);
// CdsProdExencion: the VAT-exempt quantities per line, with the aggregate
// CANTIDAD_TOTAL (the rows seen through the filter).
void DefinirCdsProdExencion(datos::TClientDataSet& ds);
