#pragma once
// The cheques received in payment (MOVIMIENTO_MODPAGOS rows of payment mode
// 4, every store) as the cheque control screen lists and changes them: the
// table bound to the screen's own transaction, its bank, authoriser and
// state texts, the filter by state, and the two writes the screen makes, a
// cheque's state and its note, each posted and committed at once. A row
// another screen or user holds is refused with kMensajeBloqueo and left as
// it was.
#include "backoffice/core/TransaccionPantalla.h"

#include <map>
#include <memory>

// The states of a cheque (ESTADO_CHEQUE).
inline const QString kChequePorConsignar = QStringLiteral("C");
inline const QString kChequeDevuelto = QStringLiteral("D");
inline const QString kChequeIncobrable = QStringLiteral("I");
inline const QString kChequePago = QStringLiteral("P");

// "Por Consignar", "Devuelto", "Incobrable", "Pago"; empty for any other.
QString NombreEstadoCheque(const QString& estado);
// The table's filter: "(MODALIDAD_PAGO=4) AND (ESTADO_CHEQUE = 'C' )" for a
// state, "(MODALIDAD_PAGO=4)" for none (every cheque). Only the four states
// above reach it (plataforma::Error otherwise).
QString FiltroCheques(const QString& estado);

class TControlCheques {
public:
    // Raises fb::Error when the table cannot be described.
    explicit TControlCheques(TTransaccionPantalla& datos);

    TTablaBD& Tabla() { return *tabla_; }
    // Reads the banks' and users' names and opens the cheques "Por Consignar".
    void Abrir();
    // The cheques of a state; empty: every cheque.
    void Filtrar(const QString& estado);
    const QString& Estado() const { return estado_; }

    // The cheque of the visible row into that state, committed, and the
    // list read again (it leaves a list of another state). False when the
    // table refused the write (its message shown) or there is no such row.
    bool CambiarEstado(int fila, const QString& estado);
    // The note (up to 100 characters) of the cheque of the visible row, committed.
    bool CambiarObservacion(int fila, const QString& observacion);

private:
    bool Escribir(int fila, const QString& campo, const QString& valor);

    TTransaccionPantalla& datos_;
    std::unique_ptr<TTablaBD> tabla_;
    std::map<qint64, QString> bancos_;
    std::map<qint64, std::pair<QString, QString>> usuarios_;
    QString estado_ = kChequePorConsignar;
};
