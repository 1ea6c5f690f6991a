#pragma once
// The table-transfer engine: copies the rows of one table from a source
// database into a target database with one EXECUTE BLOCK run in the target,
// whose loop reads the source through EXECUTE STATEMENT ... ON EXTERNAL DATA
// SOURCE as QUORVIADMON and writes each row there. No row passes through the
// program. The till's login and catalog refresh copy the catalogs of the
// store into the station file with it, shift closing and the back office's
// synchronisation the day's movements the other way.
//
// The columns are the table's fixed list (ColumnasTransferencia.h); a null
// number becomes 0 (a null TARIFA_IVA stays null), a null date or timestamp
// 17 November 1858 12:00:00, a null text or blob ''. The source's address,
// the account's password and the values of the condition travel as the
// block's parameters: nothing a caller or a setting supplies is pasted into
// the statement but the condition's own text, which the caller writes.
#include "platform/Error.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <utility>
#include <vector>

// A failed copy of one table: Mensaje() is "Error transfiriendo datos a la
// caja:" followed directly by the engine's (or the routine's) text, the words
// the user sees whichever way the data flows. Nothing of the table was
// written.
class ErrorTransferencia : public plataforma::Error {
public:
    using plataforma::Error::Error;
};

// What a failed copy's message starts with, to the till and from it.
inline const QString kErrorHaciaCaja = QStringLiteral("Error transfiriendo datos a la caja:");
inline const QString kErrorDesdeCaja = QStringLiteral("Error transfiriendo datos desde la caja:");

// The search condition of a copy (without WHERE). Its text names each value
// as :NAME (a plain identifier); the values are bound, never pasted.
struct TCondicionTransferencia {
    TCondicionTransferencia() = default;
    TCondicionTransferencia(const QString& t) : texto(t) {}  // NOLINT: a condition without values
    TCondicionTransferencia(const QString& t, std::vector<std::pair<QString, QVariant>> v)
        : texto(t),
          valores(std::move(v)) {}
    QString texto;
    std::vector<std::pair<QString, QVariant>> valores;
};

// "CODIGO = :CODIGO" with the code: the condition of a store's or a till's row.
TCondicionTransferencia CondicionCodigo(qint32 codigo);

// The local machine's IPv4 address as dotted text: QUORVI_IP_LOCAL when set,
// else the first IPv4 address of the host name, "LocalHost" when it has none.
QString DireccionIPLocal();

// The address the target's server opens the source by. tipo 1: the source
// connection's own name (which carries its server); tipo 2: DireccionIPLocal,
// "/<port>" when this machine's server (plataforma::ServidorLocal) listens on
// another port than 3050, ':' and the source's file path.
QString DireccionOrigen(const fb::Database& origen, qint16 tipo);

// Copies tabla (upper case, one with a column list) from origen into destino.
// modo "I" inserts every row; "C" inserts a row only when no row of the same
// IDENTIFICACION is there (CLIENTE); "R" inserts with an inventory document
// number in DOCUMENTO: all rows of negative CANTIDAD share one "EC  " number
// and all rows of positive CANTIDAD one "SC  " number, both from
// RETORNA_CONSECUTIVO of the target, a row of 0 keeps DOCUMENTO empty
// (RESUMEND); "A" updates the target's rows that meet the condition with the
// row's values (CAJA, the till's own row). FEL_CONTROL_DOCS, CARTERAM and
// CARTERAD are upserted: an existing control row gets only its sending,
// answer and approval, an existing receivables row every column but the
// co-debtors. Only CAJA is filtered by condicion (in the source's select and,
// in mode "A", the target's update); every other table is copied whole.
// CLIENTE, outside mode "C", is read from CLIENTE_SALDO_DESCUENTO for the
// current month when the source's ALMACEN.CALCULO_BONO is "S" and the source
// is not a transfer file (its name's last 12 characters hold no "HT").
//
// The block runs in transaccion (a transaction of destino) when one is given,
// so its caller commits every table or none together with its own rows;
// without one it runs in a transaction of its own that is committed. Raises
// ErrorTransferencia when the table has no list, the source cannot be
// reached, a row fails..., with nothing of the table written (a transaction
// of its own is rolled back; a caller's stays active for the caller to end).
void TransferirTabla(fb::Database& origen, fb::Database& destino, const QString& tabla, qint16 tipo,
                     const TCondicionTransferencia& condicion, const QString& modo,
                     fb::Transaction* transaccion = nullptr);

// Whether TransferirTabla reads CLIENTE in mode "I" from the bonus
// procedure (the source's ALMACEN.CALCULO_BONO "S" and the source no
// transfer file, addressed as tipo says): its rows then depend on the month
// and on other tables, not on CLIENTE's rows alone.
bool ClienteDesdeBono(fb::Database& origen, qint16 tipo);

// The block TransferirTabla runs, with the names of its parameters (the
// source's address QV_FUENTE, the password QV_CLAVE, then QVP_<name> for each
// value of the condition). bono: CLIENTE is read from the bonus procedure;
// inicioMes/finMes its dates.
QString TextoTransferencia(const QString& tabla, const TCondicionTransferencia& condicion, const QString& modo,
                           bool bono = false, const QDate& inicioMes = {}, const QDate& finMes = {});
