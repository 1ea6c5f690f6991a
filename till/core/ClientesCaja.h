#pragma once
// The till's small database routines around the customer and the shift that
// the sale screens share: a customer created at the till stored in the
// station file (and the store database on a networked till), the customer's
// notebook balance, a city's name by its DANE code, the cash a payment means
// should hold in the shift, documents on hold, a product's or service's
// column, and whether a payment entity is the store itself. Station work
// runs on DMPrincipal's IBSql and IBTranEstacion, store work on IBSqlAdm and
// IBTranAdmin (an offline till's transfer file stands in for the store);
// each transaction is started when not active and ended when started here.
// Database errors reach the caller.
#include "common/DataSet.h"
#include "common/Moneda.h"
#include "common/UtilidadesBaseDatos.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Inserts the customer of the current row of origen into CLIENTE: the
// header's customer fields (IDENTIFICACION from CLIENTE, CLASE from
// TIPO_DOC); the withholding flags from RETEICA, RETEIVA and RETEFUENTE when
// origen is named "CdsClientes", from CAL_RETEICA, CAL_RETEIVA and
// CAL_RETEFUENTE when it is "CdsMaestro" (null otherwise); NATURALEZA -1 is
// null. A customer already there fails with the database's duplicate error.
void GrabarCliente(const datos::TDataSet& origen);

// The customer's balances on the day: the store's notebook (networked till)
// or the station's CLIENTE balances (any other), plus the station notebook's
// movements not yet in the store; the overdue amount is never below 0 and
// the days overdue are the first part's.
TSaldoCuaderno SaldoCliente(qint32 almacen, const QString& cliente, const QDate& fecha);
// SALDO_PENDIENTE, SALDO_EN_MORA and DIAS_EN_MORA of the station's CLIENTE
// row; zero when there is none.
TSaldoCuaderno SaldoClienteEstacion(const QString& cliente);

// What a customer has already paid on a layaway article (code, subcode and
// the moment it was laid away): ARTICULOS_SEPARADOS.TOTAL_ABONADO where the
// layout has it, plus the station's CUADERNO_CLIENTES credits of that
// article and date, plus the store's for a networked till (registry Tipo
// 'C') unless tipo is 'L' (local only).
Moneda TotalAbonadoSeparado(const QString& cliente, qint32 codigo, qint32 subcodigo, const QDateTime& fecha,
                            QChar tipo);
// The same parts on one database: the layaway row's amount (when it has
// the column) and the notebook's credits there.
Moneda TotalAbonadoSeparado(fb::Transaction& tr, const QString& cliente, qint32 codigo, qint32 subcodigo,
                            const QDateTime& fecha, bool conArticulo);

// CIU_NOMBRE of the station's CIUDAD row with that CIU_CODIGO_DANE; empty
// when none has it.
QString NombreCiudadDane(const QString& codigo);

// What the shift should hold of one payment means (ARQUEO_CAJA_ESP of the
// station file); 0 without a row.
Moneda TotalArqueoModalidad(qint32 almacen, qint32 turno, qint32 caja, qint32 cajero, qint32 modalidad,
                            const QDate& fecha);
// The same on any database and transaction: common/caja/ArqueoCaja.h.

// Invoices on hold of the till caja (its code as text; 0 when not a number):
// in the store database for tipo 'C', in the station file otherwise.
bool HayFacturasEnEsperaCaja(QChar tipo, const QString& caja);
// Deletes one invoice on hold (its kit, line and header rows) from the
// store database, or from the station file on an offline till (registry
// Tipo 'L'), and says "Factura en espera eliminada.".
void EliminarFacturaEnEspera(const QString& numero, qint32 almacen);
// The rows of invoice numero of store almacen (kit, lines, header, in the
// order their keys allow) deleted in tr; the header rows deleted.
int BorrarFilasEnEspera(fb::Database& db, fb::Transaction& tr, const QString& numero, qint32 almacen);

// A column of the station's PRODUCTO (clase 1, by code and subcode) or
// SERVICIO (clase 2, by code) row as text; empty without a row. The column
// name comes from the program, never from a user; one that is not a plain
// identifier raises plataforma::Error.
QString LeerCampoConcepto(qint32 codigo, qint32 subcodigo, qint16 clase, const QString& columna);

// A payment entity (ENTIDAD) bears the store's own description.
bool ExisteEntidadAlmacen();

// ---- The customer box of the capture screen -------------------------------------------

struct TCajero;
struct TDatosVenta;
class TCapturaVenta;

inline const QString kMensajeAdministradorCaja = QStringLiteral(
    "El usuario con el que ingreso a la caja es un usuario con perfil ADMINISTRADOR, por lo tanto no puede realizar "
    "ningun tipo de documento");
inline const QString kMensajeClienteAbono =
    QStringLiteral("Debe digitar la identidad del cliente para realizar el abono.");
inline const QString kMensajeClienteDocumento =
    QStringLiteral("Debe digitar la identidad o el nombre del cliente, es obligatorio para elaborar el documento.");
inline const QString kMensajeClienteFacturaElectronica = QStringLiteral(
    "Debe digitar la identidad o el nombre del cliente, es obligatorio para elaborar una factura electrónica.");
// The hints the box shows while empty, by search kind.
inline const QString kIndicacionIdentidadCliente = QStringLiteral("Identidad del cliente");
inline const QString kIndicacionNombreCliente = QStringLiteral("Nombre del cliente");

// A character typed into the box: by identity only the digits and the
// letters A to Z and a to z; by name anything.
bool CaracterClientePermitido(QChar caracter, bool porIdentidad);
// What the box's text searches: a hint is nothing; by identity without "-"
// and blanks, at most 20 characters; by name as typed, at most 28.
QString TextoBusquedaCliente(const QString& texto, bool porIdentidad);

// The header's customer fields emptied (texts empty, numbers 0); the birth
// date, the contact, NATURALEZA and the electronic-invoice fields stay. The
// header is posted.
void LimpiarDatosCliente(datos::TDataSet& maestro);
// The current customer of the customer list's CdsClientes copied into the
// header: its fields, the city's name by its DANE code (NombreCiudadDane),
// the points left at the header's FECHA (VoviriCliente) and a null
// NATURALEZA (none chosen) as -1; CIUDAD only when the list has one. The
// header is posted.
void CopiarDatosCliente(const datos::TDataSet& clientes, datos::TDataSet& maestro);
// The discount caps of a customer found by identity: the cashier's caps;
// on an electronic document a cap above 100 leaves the one the sale holds.
void TomarTopesDescuento(const TCajero& cajero, bool electronico, TDatosVenta& venta);
// An electronic sale of a known customer: OPERATION_TYPE "10" and the
// resolution's dates (InicioResolucion, FinResolucion), posted.
void MarcarVentaElectronica(TCapturaVenta& captura);
