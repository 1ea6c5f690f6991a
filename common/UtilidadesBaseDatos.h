#pragma once
// Database routines the till and the back office share: copying a table's
// rows from one database to another (in bulk through a staging file, or row
// by row for CAJA and FORMAS), the balance of a customer's or supplier's
// notebook (CUADERNO_CLIENTES, CUADERNO_PROVEEDORES), a payment recorded on
// such a notebook, and a layaway item. They work on the connections and
// transactions their callers give them; database errors reach the caller.
#include "common/DataSet.h"
#include "common/Moneda.h"
#include "platform/Firebird.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

// A notebook's balance: amount pending, amount overdue and days overdue; all
// zero when the notebook has nothing.
struct TSaldoCuaderno {
    double Pendiente = 0;
    double EnMora = 0;
    qint32 DiasMora = 0;
};

// The layaway item a notebook payment belongs to.
struct TArticuloSeparado {
    qint32 Codigo = 0;
    qint32 Subcodigo = 0;
    QDateTime Fecha;  // when it was laid away
};

// Copies the rows of tabla that meet condicion (a WHERE clause without the
// keyword; empty: every row) from origen to destino and commits in destino.
// A select and an insert text (both or neither) replace the statements built
// from the table's columns; the insert's parameters take the selected
// columns of the same names. The tables named exactly "Caja" and "Formas"
// are copied by CopiarTablaRegistros. The rows pass through the staging file
// <tabla>.RAW in carpeta (when empty, a folder of this copy's own under the
// system's temporary folder, removed with it), which is deleted afterwards,
// also after a failure; when one is there and cannot be deleted, "No se pudo
// borrar el archivo" is shown as a warning and the copy overwrites it. Each
// side works in a transaction of its own; the callers' transactions are left
// alone, except that the rows are written in transaccionDestino (a
// transaction of destino, left uncommitted for its owner to end) when one is
// given.
void CopiarTablaRaw(fb::Database& origen, fb::Database& destino, const QString& tabla, const QString& condicion = {},
                    const QString& select = {}, const QString& insert = {}, bool conservarMayores = false,
                    const QString& carpeta = {}, fb::Transaction* transaccionDestino = nullptr);

// Row by row, every column type as it is. "Caja": when destino has the row
// of condicion it is updated (every column but the till's code), its return
// counter CONSECUTIVO_DEVOLUCION never goes down and, with conservarMayores,
// neither do the invoice counter CONSECUTIVO_FACTURA and the receipt counter
// NUMERO_DOCUMENTO (compared by the numbers in them, CompararCodigos, each
// keeping its own text); otherwise, and always for any other table, the rows
// are inserted.
void CopiarTablaRegistros(fb::Database& origen, fb::Database& destino, const QString& tabla, const QString& condicion,
                          bool conservarMayores);

// The notebook's balance through SALDO_CUADERNO_CLIENTE (tipo 'C') or
// SALDO_CUADERNO_PROVEEDOR (any other letter) of the transaction's database:
// modo 'R' asks the procedure's mode 0, any other letter mode 1. The
// transaction is started when it is not active and then ended again. Raises
// the database's error (a balance that cannot be read is never zero).
TSaldoCuaderno SaldoCuaderno(qint32 almacen, QChar tipo, const QString& tercero, const QDate& desde, const QDate& hasta,
                             const QDate& corte, QChar modo, fb::Transaction& tr);

// Records a payment of credito on the notebook of tercero (tipo 'C' a
// customer, 'P' a supplier, whose 12-character document holds the type in
// its first four and the number in the next eight): documento is made
// unique (advanced with IncrementarCodigo while it exists; the caller gets
// the final number); the lines of pagos whose VALOR is not zero go to
// MOVIMIENTO_MODPAGOS (customers, except in modo 'F', whose sale stored
// them) or CUADERNO_PROVEEDORESD (suppliers); then the notebook row, with
// the layaway item when separado. Commits when it started the transaction,
// else commits retaining it; with confirmar false it commits nothing, for a
// save that writes more in the same transaction (which may span two
// databases) and commits or rolls back all of it itself. True when written;
// database errors are raised.
bool GrabarAbonoCuaderno(QChar modo, qint32 almacen, QChar tipo, const QString& tercero,
                         const QDateTime& fechaMovimiento, const QString& concepto, qint32 caja, qint32 turno,
                         qint32 usuario, const QDateTime& fecha, Moneda credito, QString& documento,
                         datos::TDataSet* pagos, const TArticuloSeparado& articulo, bool separado, fb::Transaction& tr,
                         bool confirmar = true);

// Records the current line of linea (Codigo_Concepto, Subcodigo, Cantidad,
// Vr_Bruto, the rates and values) as a layaway item of cliente in
// ARTICULOS_SEPARADOS, dated now (fecha receives the moment). Commits as
// GrabarAbonoCuaderno does (confirmar alike); true when written.
bool GrabarArticuloSeparado(qint32 almacen, const QString& cliente, QDateTime& fecha, const datos::TDataSet& linea,
                            qint32 caja, qint32 turno, qint32 usuario, fb::Transaction& tr, bool confirmar = true);

// ---- E-invoicing provider's connection parameters (FEL_PAR_CONEXION) ----------
// Parameter -1 is the address of the provider's service; 3 its password,
// stored enciphered (FncQuorvi.h Encriptar).
inline constexpr qint16 kParametroDireccion = -1;
inline constexpr qint16 kParametroClave = 3;

// FPC_VALOR of the provider's parameter; empty when none. The password comes
// back deciphered (empty when it does not decipher).
QString LeerParametroConexion(qint32 proveedor, qint16 parametro, fb::Transaction& tr);
// Writes (inserts or updates) the provider's parameter; the password goes in
// enciphered (CifrarClave: raises plataforma::Error when it cannot be, and
// nothing is written). Every screen that keeps connection data writes
// through it.
void GrabarParametroConexion(qint32 proveedor, qint16 parametro, const QString& valor, fb::Transaction& tr);
