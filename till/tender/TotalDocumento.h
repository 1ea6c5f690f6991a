#pragma once
// What function code 12 (total and tender) decides on the open document
// without widgets: the lines that may not be sold at price zero, the
// document's withholding groups and the lines they apply to, and the
// payment columns of an accepted refund. The screen's part is
// TFrmPsEstCaptura::CodigoTotalizar (CapturaTotalPagos.cpp).
#include "common/ClientDataSet.h"

class TCapturaVenta;

// A line with a text, CLASE other than 3 (a comment) and VR_UNITARIO 0; the
// lines' cursor is left where it was.
bool HayPrecioCero(datos::TClientDataSet& lineas);

// The document's groups of one withholding: the line rows (CdsReteFuente
// with VR_RETEFUENTE, or CdsReteIca with VR_RETEICA) summed into one group a
// pair of TARIFA_CADENA and BASE_CADENA (CdsReteFactura VRT_RETEFUENTE, or
// CdsReteFacturaIca VRT_RETEICA, and VRT_TOTAL), then the line rows of each
// group that reaches its base given to their lines (found by CODIGO_CONCEPTO,
// SUBCODIGO, CONSECUTIVO and CLASE). The income group reaches its base when
// BASE is at most the lines' gross total (TOTAL_BRUTO); the ICA group when
// BASE is at most its own VRT_TOTAL. The ICA groups are made afresh on each
// run (so a second total of the same document does not count its lines
// twice); the income groups add to what is there, which the tender empties
// when it is left without paying. A group below its base leaves its lines'
// withholding as it was. Nothing happens without line rows.
enum class TRetencionDocumento { Fuente, Ica };
void AplicarRetencionesDocumento(TCapturaVenta& captura, TRetencionDocumento clase);

// The header of an accepted refund: MODALIDAD1, 6, 5, 2, 3, 4 and 8 minus
// DEV_EFECTIVO, DEV_CREDITO, DEV_BONO, DEV_TDEBITO, DEV_TCREDITO, DEV_CHEQUE
// and DEV_VALE, ListaDeCodigos "1,2,3,4,5,6,", MODALIDAD_PAGO 6 and, with
// DEV_CREDITO above 0, TOTAL_ABONOS DEV_CREDITO; posted.
inline const QString kListaModalidadesReembolso = QStringLiteral("1,2,3,4,5,6,");
void PagosReembolso(datos::TClientDataSet& maestro);
