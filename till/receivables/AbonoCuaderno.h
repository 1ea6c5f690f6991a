#pragma once
// A payment on account at the tender: while paying a sale, the customer also
// pays towards their store-credit notebook. TAbonoCuaderno (behind
// TFrmPsEstCuadernoAbonoF) shows the customer's balances as of the day after
// the sale and puts the amount in the header's TOTAL_ABONOS, which enters
// FaltaPorCancelar; the capture screen books it when the sale is saved.
#include "common/DataSet.h"
#include "common/Moneda.h"
#include "common/UtilidadesBaseDatos.h"

#include <QDate>
#include <QString>

inline const QString kMensajeAbonoSinCliente =
    QStringLiteral("Para abonar valores a crédito hay que seleccionar un cliente.");

class TAbonoCuaderno {
public:
    // Inputs, set before Abrir (PrepararDesdeVenta sets all but Almacen
    // from the sale header).
    qint32 Almacen = 0;
    QString NombreCliente;
    QString Cliente;
    qint32 Caja = 0;
    QDate FechaCorte;                    // the sale's FECHA + 1 day
    datos::TDataSet* Maestro = nullptr;  // the sale header (CdsMaestro)

    // NOMBRECOMPLETO, CLIENTE, CAJA and FECHA + 1 of the header's row.
    void PrepararDesdeVenta(datos::TDataSet& maestro, qint32 almacen);
    // The header carries a customer (the tender opens the dialog only then).
    static bool HayCliente(const datos::TDataSet& maestro);

    // Reads the balances (SaldoCliente at FechaCorte) and returns the
    // amount the edit starts with: TOTAL_ABONOS when above 0 (the one typed
    // before while the tender stays open), else 0 with TOTAL_ABONOS set to 0.
    // Database errors reach the caller.
    Moneda Abrir();
    TSaldoCuaderno Saldos;
    QString TextoCliente() const { return QStringLiteral("CLIENTE : ") + NombreCliente; }
    QString TextoPendiente() const;
    QString TextoEnMora() const;

    // TOTAL_ABONOS := valor, posted.
    void AceptarAbono(Moneda valor);
};
