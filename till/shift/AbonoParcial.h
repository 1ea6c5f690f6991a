#pragma once
// A cash income during a shift (TFrmPsEstAbonoParcial, "  Ingreso de
// Valores"), without widgets: what the shift holds of cash and vouchers
// (payment means 1 and 5, TotalArqueoModalidad), the amounts typed, and the
// save (GrabarIngreso) of one ABONO_PARCIALM header with one ABONO_PARCIALD
// row per means with an amount, in the station file, all or nothing. The
// shift closing copies them to the store and the cash audit counts them.
#include "common/ClientDataSet.h"
#include "common/Moneda.h"

#include <QDate>
#include <QDateTime>
#include <QString>

inline const QString kTituloIngreso = QStringLiteral("  Ingreso de Valores");
inline const QString kIngresoSinValor =
    QStringLiteral("No fue asignado ningún valor de ingreso. ¿Desea salir de la opción?");

// "¿Confirma el ingreso de $" + the total ("0,.00") + " pesos?".
QString ConfirmacionIngreso(const Moneda& total);

class TAbonoParcial {
public:
    TAbonoParcial();

    // Inputs: the store (registry), the sale header's till, shift, cashier
    // and date.
    qint32 Almacen = 0, Caja = 0, Turno = 0, Cajero = 0;
    QDate FechaVenta;
    // The administrator who authorises (USUARIO_ABONO).
    qint32 UsuarioAbono = 0;

    // MODALIDAD_PAGO, NOMBRE, CAJA, VALOR and the aggregate TOTAL_VALOR.
    datos::TClientDataSet CdsAbonoParcial;
    qint32 UltimaModalidad = 0;

    // The inputs from the sale header maestro (CAJA, TURNO, USUARIO, FECHA)
    // and the store code of the till's registry key.
    void PrepararDesdeVenta(const datos::TDataSet& maestro);
    // The rows of cash and vouchers, VALOR 0. Database errors reach the caller.
    void Crear();
    Moneda Total() const;

    // The header (VALOR the total) and one row per means with a VALOR above
    // 0, at one instant, as one unit of work of the station transaction:
    // all of it is stored or, on an error (raised), none of it. The instant.
    QDateTime GrabarIngreso();
};
