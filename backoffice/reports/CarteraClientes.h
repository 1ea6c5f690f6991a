#pragma once
// The customer receivables of the credit sales (instalments in CARTERAD,
// receipts in CARTERAP) as the back office reads and repairs them, without
// windows:
//   - the list of the collection picker (TFrmPsClienteCartera), each
//     customer's balance as SaldoCarteraCliente (till/receivables/RecaudoCartera.h)
//     works it out;
//   - the account statement (TFrmPsConsultaEstadoCartera): every customer's
//     capital and interest balance, and the chosen customer's instalments
//     ("ESTADO") and charges and receipts ("MOVIMIENTO");
//   - the review after returns (TFrmPsRevisarAjustarCartera): the refund
//     receipts of returns ("DEV") and adjustment notes ("NAE") brought into
//     line with their credit invoice, customer by customer.
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

inline const QString kMensajeSinClientesSaldo = QStringLiteral("No existen clientes con saldo.");

// ---- The collection picker --------------------------------------------------------

// One row per customer with instalment rows, by name: IDENTIDAD, SALDO
// (SaldoCarteraCliente), NOMBRE (60 characters), INTMORA (CLIENTE.SUGERIDO_INTMORA)
// and TOLERANCIA (CLIENTE.TOLERANCIA_MORA). Raises fb::Error.
void LeerClientesCartera(fb::Transaction& tr, datos::TClientDataSet& ds);

// ---- The account statement ------------------------------------------------------

class TConsultaEstadoCartera {
public:
    TConsultaEstadoCartera();
    TConsultaEstadoCartera(const TConsultaEstadoCartera&) = delete;
    TConsultaEstadoCartera& operator=(const TConsultaEstadoCartera&) = delete;

    // IDENTIDAD, SALDO_CAPITAL, SALDO_INTERESES, NOMBRE and SALDO_TOTAL (the
    // two balances added), by name.
    datos::TClientDataSet CdsClientes;
    // The current customer's instalments: CAD_TIPO_FACTURA (shown by the
    // kind's name), CAD_NUMERO_FACTURA, CAD_CUOTA, CAD_FECHA_VENCIMIENTO,
    // VR_CAPITAL and VR_INTCTE (what remains of a pending instalment; 0 for
    // any other, and for every instalment of an invoice with a "DEV" or
    // "NAE" receipt).
    datos::TClientDataSet QryEstado;
    // Its instalments, then its receipts: TIPO, TIPO_DOCUMENTO (the kind's
    // name, "Recibo Caja", "Nota Crédito", "Nota Ajuste" or empty),
    // NUMERO_DOCUMENTO, CUOTA, FECHA_VENCIMIENTO, FECHA_DOCUMENTO, VR_CUOTA,
    // VR_INTCTE, VR_PAGADO_CUOTA, VR_PAGADO_INTCTE, VR_CONDONACION_INTCTE,
    // VR_CONDONACION_MORA, DOCUMENTO_AFECTADO, CUOTA_AFECTADA.
    datos::TClientDataSet QryMovimiento;

    static const QStringList kValoresClientes, kValoresEstado, kValoresMovimiento;

    // Raises fb::Error.
    void AbrirClientes(fb::Transaction& tr);
    // Both tabs for the customer (emptied for none). Raises fb::Error.
    void AbrirDetalle(fb::Transaction& tr, const QString& identidad);
    void Cerrar();
};

// The title of a printed tab: "Estado de Cuenta a " (or "Movimiento de
// Cuenta a ") and the month as "mmm-yyyy", the customer's name and "Nit: "
// with the identification on lines of their own.
QString TituloDetalleCartera(bool movimiento, const QDate& hoy, const QString& nombre, const QString& identidad);

// ---- The review after returns ------------------------------------------------------

inline const QString kPreguntaRevisarCartera = QStringLiteral(
    "Antes de iniciar el proceso el movimiento debe estar completamente sincronizado entre la caja y el "
    "administrador.\r\n\r¿Desea iniciar el proceso de revisión y ajuste?");
QString MensajeErrorRevision(const QString& cliente);

// IDENTIDAD, NOMBRE (61) and MARCA ("N"), one row per customer with
// instalment rows, by name. Raises fb::Error.
void LeerClientesRevision(fb::Transaction& tr, datos::TClientDataSet& ds);

// The review of one customer's refund receipts in tr (the caller commits):
// the refund rows set to "A", then each of them walked against its credit
// invoice (total or partial return), the invoice's instalments and cash
// receipts closed, and the cash receipts the return made void marked -2.
// Amounts are compared in cents. Raises fb::Error; what it wrote is then the
// caller's to roll back.
void RevisarCarteraCliente(fb::Transaction& tr, const QString& cliente);

// Every marked customer of the list (MARCA "S"), in its order, each in one
// unit of work on tr: committed (retaining) when its review ends, rolled back
// (retaining) whole when it fails, and the next one still reviewed. avance
// hears each customer after its review, with its place among the marked
// ones, their count and the error's text (empty when it went through).
struct TResultadoRevision {
    int Revisados = 0;
    QStringList Fallidos;  // identifications
};
TResultadoRevision RevisarCarteraMarcados(
    fb::Transaction& tr, datos::TDataSet& clientes,
    const std::function<void(int hecho, int total, const QString& cliente, const QString& error)>& avance = {});
