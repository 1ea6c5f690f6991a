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

// CdsMaestro: the document header, one row while a document is open. The
// screen adds the calculated fields TotalCancelado, FaltaPorCancelar,
// TOTAL_VUELTAS, SUBTOTAL, TOTAL_DEVUELTO and FaltaPorDevolver (see
// CapturaVenta.h); this routine defines only the data fields.
void DefinirCdsMaestro(datos::TClientDataSet& ds);
// CdsModalidadPago: the payment details, ordered by MODALIDAD_PAGO and ITEM.
void DefinirCdsModalidadPago(datos::TClientDataSet& ds);
// CdsCredito: the instalment plan, with the sums VRT_INTCTE, VRT_TOTAL and
// VRT_CUOTA.
void DefinirCdsCredito(datos::TClientDataSet& ds);
// CdsSeriales: the serial numbers typed for the lines.
void DefinirCdsSeriales(datos::TClientDataSet& ds);
// CdsNoExistencias (lines without stock) and CdsExistencias (stock asked).
void DefinirCdsNoExistencias(datos::TClientDataSet& ds);
void DefinirCdsExistencias(datos::TClientDataSet& ds);
// CdsReteFactura ("VRT_RETEFUENTE") and CdsReteFacturaIca ("VRT_RETEICA"):
// one row per withholding rate.
void DefinirCdsReteFactura(datos::TClientDataSet& ds, const QString& nombre, const QString& campoValor);
// CdsClasificacion (key CLASIFICACION text 20) and CdsServicios (key
// CODIGO_CONCEPTO): withholding bases per classification or service.
void DefinirCdsClasificacion(datos::TClientDataSet& ds);
void DefinirCdsServicios(datos::TClientDataSet& ds);
// CdsAdditionalData: the one row of the e-invoice additional data.
void DefinirCdsAdditionalData(datos::TClientDataSet& ds);
