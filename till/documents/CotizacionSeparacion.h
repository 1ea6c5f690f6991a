#pragma once
// The save of the capture screen's open quote (COTIZACIONM/COTIZACIOND) or
// layaway (SEPARACIONM/SEPARACIOND, state "P" pending), straight into the
// store database, where any till of the store can later bring it into a
// sale. Only a networked till stores them.
//
// Numbers come from the store's ALMACEN row (CONSECUTIVO_COTIZACION,
// CONSECUTIVO_SEPARACION: texts holding the next number). The number is
// reserved as the bare number in the store's CONSECUTIVO, so a quote and a
// layaway cannot take the same one: a number another document holds is
// passed over, at most kIntentosReserva times; a save that contends with
// another till for the counter runs again, at most kIntentosGrabacion times.
// The reservation, the header,
// the lines and the advanced counter are one transaction: a save that fails
// anywhere stores nothing and leaves the counter as it was.
#include "till/core/CapturaVenta.h"

#include "platform/Firebird.h"

#include <QString>

enum class TDocumentoReservado { Cotizacion, Separacion };

inline constexpr int kIntentosReserva = 50;

inline const QString kSinConsecutivoCotizacion =
    QStringLiteral("No se puede elaborar la cotización por que no se definido un consecutivo");
inline const QString kSinConsecutivoSeparacion =
    QStringLiteral("No se puede elaborar la separación de artículos por que no se definido un consecutivo");

enum class TResultadoReservado {
    Guardado,        // stored; the header's NUMERO_FACTURA holds the number
    NoEnRed,         // an offline till: nothing stored, nothing changed
    SinConsecutivo,  // the store's counter is empty: nothing stored
    SinReserva,      // no free number within the bound (kMensajeSinConsecutivo): nothing stored
};

// Stores the open document of captura of kind tipo for store almacen, the
// cashier and the shift (the till is the registry's). Reads the header
// CdsMaestro and the lines CdsDetalle: a quote stores every line whose
// CODIGO_CONCEPTO is above 0, a layaway those whose SUBCODIGO is above 0
// too, numbered 1, 2, ... in line order. On Guardado the header's
// NUMERO_FACTURA is the stored number. Database errors raise fb::Error
// (nothing stored); a counter that is not a whole number raises
// ErrorConversion.
TResultadoReservado GrabarReservado(TDocumentoReservado tipo, TCapturaVenta& captura, fb::Database& tienda,
                                    qint32 almacen, qint32 cajero, qint32 turno);

// The message of an empty counter of the kind.
const QString& MensajeSinConsecutivo(TDocumentoReservado tipo);
