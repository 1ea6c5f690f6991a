#pragma once
// Promotions, loyalty points and the donation of the till's sales. Before a
// line's taxes are computed (CalculoLinea.h), AplicarPromocion turns the
// promotion of the line's product, service or classification that applies
// today, at this hour and for this customer into the line's discount, or
// leaves a pending gift for the capture screen to add; CalcularVoviriLinea
// gives the line its points; VoviriCliente tells a customer's points left;
// CalcularDonacion proposes the amount that rounds a sale up for the
// active foundation (CargarFundacion, UntPsEstFunciones.h).
#include "common/DataSet.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The gift a promotion leaves for the capture grid: a free product or
// service ("O"), or the same product again at a reduced price ("S", Tipo 4).
// Codigo 0 is no gift.
struct TObsequioPendiente {
    qint32 Codigo = 0;
    qint32 Subcodigo = 0;
    double Cantidad = 0;
    qint32 Clase = 0;              // 1 product, 2 service
    qint32 ConsecutivoOrigen = 0;  // CONSECUTIVO of the line that earned it
    double PrecioUnitario = 0;
    qint32 Tipo = 0;  // 4: a second product at PrecioUnitario
};

// The promotion of the current line (put in edit state when browsing); a
// line with a discount gets none. The first PROMOCION row that names the
// line's product (or its classification) or service, or applies to all of
// them, and whose dates, weekday (DIA_SEMANA, 0 Monday to 6 Sunday),
// customers (APLICA_CLIENTES "S": frequent ones only) and hours hold for
// fecha: "O" fills obsequio (Codigo 0 when sinObsequios), "S" leaves the
// second product, "V" (value per unit) and "P" (per cent) become the line's
// discount under the store's discount rule 4 (DatosRedondeo.ReglaDescuento).
// Then VR_DESCUENTO is rounded by class "D", DOBLE_PUNTO := "N" and a line
// with a discount gets CLASE_DESCUENTO "P".
void AplicarPromocion(bool clienteFrecuente, const QDateTime& fecha, datos::TDataSet& linea,
                      TObsequioPendiente& obsequio, bool sinObsequios);

// PORCENTAJE of the first DESCUENTO_LOTE range of the product that holds the
// quantity (read with four decimals); 0 when none does.
double PorcentajeDescuentoLote(qint32 codigo, qint32 subcodigo, double cantidad);

// VOVIRI of the current line: VR_TOTAL / valorPunto rounded to the nearest
// whole number (ties to even), doubled when DOBLE_PUNTO is "S"; only for a
// frequent customer, a line that redeems no points and a point worth
// something.
void CalcularVoviriLinea(bool clienteFrecuente, datos::TDataSet& linea, double valorPunto);

// The customer's points left on the day: earned less used of the rows not
// expired before fecha, in the station file and, on a networked till, in the
// store database.
qint32 VoviriCliente(const QString& cliente, const QDateTime& fecha);

// The donation that rounds the sale's whole part up: "Decena" to the ten,
// "Centena" to the hundred, "Millar" to the thousand, "Multiplo" to the
// next multiple of 50; the new amount less the sale amount, 0 when the
// amount is already round, for any other method and for a sale below 0.
double CalcularDonacion(const QString& metodo, double monto);

// Adds one to the decimal digit at the 1-based posicion, a 9 becoming 0 and
// carrying into the digit on its left (a carry past the first is lost).
void IncrementarDigito(qint16 posicion, QString& digitos);
