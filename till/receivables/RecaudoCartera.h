#pragma once
// The collection of a customer's credit instalments (TFrmPsEstRecaudoCartera,
// "Recaudo de cartera") without its window: the instalment rows with what
// remains of capital, interest and arrears, the editing rules of a row, the
// receipt's amounts by payment means, and the save, which writes one
// CARTERAP row per instalment paid and one MOVIMIENTO_MODPAGOS row per means
// used under one cash receipt ("RC").
//
// The save runs in one transaction: at the till it spans the store database
// (receivables, counter, and the payment rows again when the store controls
// stock) and the station file (payment rows); in the back office it is a
// transaction of the store database alone. On any error nothing of the
// receipt stays and the counter is unchanged.
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QString>

inline const QString kMensajeRecaudoNoNumerico = QStringLiteral("En campo solo permite valores numericos");
inline const QString kMensajeRecaudoNegativo = QStringLiteral("En campo solo permite valores numericos positivos");
inline const QString kMensajeRecaudoDiferente = QStringLiteral("El valor pagado no es igual al total a pagar.");
inline const QString kMensajeRecaudoSinRecibo = QStringLiteral(
    "No se encuentra creado un documento del tipo recibo de caja.\n"
    "Por favor creelo en la lista de documentos del Administrador de QUORVI POS");
inline const QString kMensajeRecaudoSinFormato = QStringLiteral(
    "No es posible imprimir el recibo de caja del recaudo cartera.\n"
    "Lige un formato en la cartilla de almacenes del Administrador POS.");
inline const QString kPreguntaImprimirRecibo = QStringLiteral("¿Le gustaria imprimir el recibo?");

// The payment header of the payment screens: one row, MODALIDAD1 to
// MODALIDAD9 (currency), FaltaPorCancelar, MODALIDAD_PAGO, ListaDeCodigos.
void DefinirCdsMayorPago(datos::TClientDataSet& ds);
// Its one row, created afresh: Indice 1, every amount 0, MODALIDAD_PAGO 5,
// ListaDeCodigos "1,2,3,4,5".
void NuevaFilaMayorPago(datos::TClientDataSet& ds);
// MODALIDAD1 + ... + MODALIDAD9 of its row (0 for an empty field).
Moneda TotalMayorPago(const datos::TDataSet& ds);

// "TIPO" of the grid: the invoice kind's name.
QString NombreTipoFactura(qint32 tipo);

// The customer's balance in receivables as the openers show it: the
// instalments' totals, less what the collections in state 'P' paid beyond
// arrears, less the refunds in state 'A' of instalment 0 or more.
Moneda SaldoCarteraCliente(const QString& cliente, fb::Transaction& tienda);

// What the till's function 1 reads of a customer before the collection:
// the balance (SaldoCarteraCliente), the name (NOMBRES and APELLIDOS), the
// arrears rate and the days of grace. False when the customer has no
// instalment rows (CARTERAD), whatever their state.
struct TCarteraCliente {
    Moneda Saldo;
    QString Nombre;
    double TasaMora = 0;
    qint32 Tolerancia = 0;
};
bool LeerCarteraCliente(const QString& cliente, fb::Transaction& tienda, TCarteraCliente& cartera);

class TRecaudoCartera {
public:
    TRecaudoCartera();
    TRecaudoCartera(const TRecaudoCartera&) = delete;
    TRecaudoCartera& operator=(const TRecaudoCartera&) = delete;

    // Inputs, set by the opener.
    QChar Modo = u'A';  // 'C' till, 'A' back office
    QString Cliente;
    QString NombreCliente;
    double Saldo = 0;
    double TasaMora = 0;  // CLIENTE.SUGERIDO_INTMORA
    qint32 Almacen = 0, Caja = 0, Usuario = 0, Turno = 0;
    QString NombreAlmacen, Nit, Direccion, Ciudad, Telefonos, CiudadCliente;
    qint32 Formato = 0;
    bool ControlExistencia = false;  // till only: the store keeps the stock

    // CdsRecaudo: the instalments; CdsMayor: the payment header.
    datos::TClientDataSet CdsRecaudo;
    datos::TClientDataSet CdsMayor;

    // The opener's rows: every instalment of Cliente in the store database,
    // what remains of capital and interest (0 for an invoice refunded by a
    // "DEV" or "NAE" receipt) and the arrears due today (the clock's date),
    // the customer's rate and grace days read from CLIENTE. The header row
    // is created.
    void CargarCuotas(fb::Transaction& tienda);

    // Rules of the current row after a column changed (the field's name):
    // PAGO_CAPITAL, PAGO_INTCTE, PAGO_MORA, TOTAL_PAGO, COND_INTCTE,
    // COND_INTMORA. The row stays in edit.
    void CambioColumna(const QString& campo);
    // What a cell typed in a payment (pago) or waiver column may hold: empty
    // message when it is a number of 0 or more; otherwise the message (the
    // value becomes 0).
    static QString ValidarValor(const QString& texto, bool pago);

    Moneda ValorARecaudar() const;  // sum TOTAL_PAGO - sum COND_INTCTE - sum COND_INTMORA
    Moneda ValorRecibido() const;   // MODALIDAD1 + ... + MODALIDAD5
    QString TextoValorARecaudar() const;
    bool Imprimible() const { return Formato != 0; }

    struct TResultado {
        bool Grabado = false;
        QString Mensaje;  // the refusal, when not saved
        QString Recibo;
    };
    // Saving: the amount check, the receipt number, the rows. tr is the one
    // transaction of the save (the caller starts and commits or rolls it
    // back): over the store database cartera and the station file pagos at
    // the till, over the store database alone (pagos == cartera) in the back
    // office. Refusals come back in the result; database errors are raised.
    TResultado Grabar(fb::Transaction& tr, fb::Database& cartera, fb::Database& pagos);
    // The same, in a transaction of its own, committed when everything was
    // written and rolled back otherwise.
    TResultado GrabarTodo(fb::Database& cartera, fb::Database& pagos);

    // The print sets: master variables 7-11, 14, 15, 82, 89, 304-311 and 442
    // of the layout, detail 83-88 and 100 (one row per instalment paid).
    datos::TClientDataSet CdsImpMaestro;
    datos::TClientDataSet CdsImpDetalle;
    // Builds both for Formato from the layout's variables (widths
    // VARIABLES.TAM, 40 when missing); false when the layout has none.
    bool PrepararImpresion(fb::Transaction& tienda);
    void LlenarImpresion(const QString& recibo);

private:
    void Llenar();
    Moneda V(const char* campo) const;
    void Fijar(const char* campo, Moneda valor);
};
