/*
 * Ties the tender's payment on account to the sale header row. Preparing copies customer, till and
 * date and keeps a pointer to the header, which must outlive the dialog; opening reads the
 * balances and accepting writes the amount back.
 */
#include "till/receivables/AbonoCuaderno.h"

#include "common/Formatos.h"
#include "platform/Error.h"
#include "till/core/ClientesCaja.h"

namespace {
const QString kTotalAbonos = QStringLiteral("TOTAL_ABONOS");
}

void TAbonoCuaderno::PrepararDesdeVenta(datos::TDataSet& maestro, qint32 almacen) {
    Maestro = &maestro;
    Almacen = almacen;
    NombreCliente = maestro.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString();
    Cliente = maestro.FieldByName(QStringLiteral("CLIENTE")).AsString();
    Caja = maestro.FieldByName(QStringLiteral("CAJA")).AsInteger();
    FechaCorte = maestro.FieldByName(QStringLiteral("FECHA")).AsDate().addDays(1);
}

bool TAbonoCuaderno::HayCliente(const datos::TDataSet& maestro) {
    return !maestro.FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed().isEmpty();
}

Moneda TAbonoCuaderno::Abrir() {
    if (!Maestro)
        throw plataforma::Error(QStringLiteral("El abono no tiene la venta."));
    Saldos = SaldoCliente(Almacen, Cliente, FechaCorte);
    const Moneda abonos = Maestro->FieldByName(kTotalAbonos).AsCurrency();
    if (abonos > Moneda())
        return abonos;
    // A zero or negative amount becomes an explicit 0 in the row, so header and editor start
    // equal; 20.00 was returned above untouched.
    Maestro->Edit();
    Maestro->FieldByName(kTotalAbonos).SetAsCurrency(Moneda());
    Maestro->Post();
    return Moneda();
}

QString TAbonoCuaderno::TextoPendiente() const { return FormatearImporte(Saldos.Pendiente); }

QString TAbonoCuaderno::TextoEnMora() const { return FormatearImporte(Saldos.EnMora); }

// Replaces the earlier amount, never adds to it: 50 accepted after 20 leaves 50.
void TAbonoCuaderno::AceptarAbono(Moneda valor) {
    Maestro->Edit();
    Maestro->FieldByName(kTotalAbonos).SetAsCurrency(valor);
    Maestro->Post();
}
