#pragma once
// The customer dialog's rules without widgets (TFrmPsEstLstClientes): the
// customer record CdsClientes and its loading from CLIENTE of the station
// file, the search by name (three LIKE patterns, bound as parameters), the
// existence check, the completion of a new customer, the document kind the
// till restarts with, and where a customer's photo goes. The document
// classes and the identification rules the back office shares are
// common/caja/ReglasClientes.h. Statements run on the database and transaction
// given (the till's station file); database errors reach the caller.
#include "common/ClientDataSet.h"
#include "common/caja/ReglasClientes.h"

#include <QChar>
#include <QString>

namespace fb {
class Database;
class Transaction;
}  // namespace fb
struct TCaja;

// ---- The customer record -----------------------------------------------------------

// CdsClientes: the CLIENTE columns (IDENTIFICACION under the name ID) and the
// computed NOMBRE (NOMBRES, one blank, APELLIDOS) and IDENTIFICACION (ID,
// "-", VERIFICACION when the check digit is not blank, else ID). Named
// "CdsClientes" (GrabarCliente reads the withholding flags by that name).
void DefinirCdsClientes(datos::TClientDataSet& cds);
// The identification with its check digit.
QString IdentificacionCompleta(const QString& id, const QString& verificacion);
// The select of the data-model columns with the condition IDENTIFICACION =
// :IDCLIENTE (QryClientes); without conSaldoBono SALDO_BONO reads 0 (a
// CLIENTE table without that column).
QString ConsultaClientes(bool conSaldoBono = true);
// Reopens cds with the customer of that identification (none: empty).
void CargarCliente(fb::Database& db, fb::Transaction& tr, const QString& identificacion, datos::TClientDataSet& cds);
// SqlVerificar: CLIENTE has a row of that identification.
bool ExisteCliente(fb::Database& db, fb::Transaction& tr, const QString& identificacion);

// ---- Search by name -------------------------------------------------------------------

// Only the letters a to z change case; accented letters stay as typed.
QString MinusculasAscii(const QString& texto);
QString MayusculasAscii(const QString& texto);
// QryNombres into lista (reopened with its own fields): IDENTIFICACION,
// NOMBRES, APELLIDOS, DIRECCION, TELEFONOS, CELULAR of the customers whose
// NOMBRES hold the text in lower case, in upper case or as typed, ordered
// by NOMBRES. The three patterns go in as parameters CLIENTEMIN,
// CLIENTEMAY and CLIENTECAP, never into the statement. Returns the rows.
int BuscarClientesPorNombre(fb::Database& db, fb::Transaction& tr, const QString& texto, datos::TClientDataSet& lista);

// ---- A new customer -------------------------------------------------------------------

enum class TResultadoCreacion { Creado, FaltaVerificacion, IdentificacionNoValida };
inline const QString kMensajeFaltaVerificacion = QStringLiteral(
    "La clase del documento del cliente es NIT por lo tanto el digito de verificación es obligatorio. Por favor "
    "revise");
// Completes the record being created in cds ("Crear"): a NIT needs its check
// digit, and an identification that would name a path is refused (both:
// the record stays in edit); otherwise CITY, STATE_CODE and STATE from the
// DANE city of CITY_CODE when there is one, and the record is posted.
TResultadoCreacion CompletarCliente(fb::Database& db, fb::Transaction& tr, datos::TClientDataSet& cds);

// ---- The document the till restarts with ----------------------------------------------

// A till in e-invoicing test mode (PRUEBAS_FE or PRUEBAS_FEE "S") or whose
// default invoice is the sales invoice ("D") restarts as a sales invoice,
// any other as a POS invoice.
bool ReiniciaComoFacturaVenta(const TCaja& caja);

// ---- The customer's photo ---------------------------------------------------------------

// The store's shared files folder as this machine reaches it: the server
// database folder's Archivos when the server is "localhost" in any case,
// else the server's share \\<server>\Archivos through its mount folder.
QString CarpetaArchivosCompartidos(const QString& servidor, const QString& baseDatosServidor);
