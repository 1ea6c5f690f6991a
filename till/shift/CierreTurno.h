#pragma once
// The closing of a cashier's shift at the till, without its window: the
// held invoices left at the till, the day's movements sent to the store
// database, the end of the shift written into the shift log, the periodic
// sales summary and sales file mailed from the store database.
//
// The day reaches the store in one piece: the clearing of the till's day in
// the store, the copy of every movement table, the till's counters and the
// shift-log rows of both databases run in one transaction over the station
// file and the store database (two-phase commit). Any failure rolls both
// back: the store keeps the day it had, the shift stays open and a second
// closing sends the day again. The routines work on DMPrincipal's
// connections and the install's settings (RegRutas).
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <utility>

class TArqueoCaja;

// What the closing needs of the login and of its caller.
struct TDatosCierre {
    qint32 Usuario = 0;         // the logged-in user's code
    QString Cargo;              // its USUARIO.CARGO; "Administrador" keeps no shift log
    qint32 Turno = 0;           // the current shift (DatosTurno.Codigo)
    QChar EstadoFinal = u'C';   // BITACORA_TURNOS.ESTADO written: 'C' closed, 'P' cash audit pending
    QString ControlExistencia;  // ALMACEN.CONTROL_EXISTENCIA of the store: "S" the sales went one by one
};

// Told after each step of the copy: the gauge's position (0 to 100) and the
// label's text (empty: unchanged).
using TAvanceCierre = std::function<void(int posicion, const QString& etiqueta)>;

// The till's counters as its station file holds them (the first row), and
// the statement that writes them into the store's row of the till (:VTIPO,
// :VNUMERO, :VDEVOLUCION, :VCAJA); the back office's synchronisation of day
// files reads and writes them too.
inline const QString kContadoresCaja =
    QStringLiteral("SELECT CODIGO, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, CONSECUTIVO_DEVOLUCION FROM CAJA");
inline const QString kCopiarContadoresCaja = QStringLiteral(
    "UPDATE CAJA SET TIPO_DOCUMENTO =:VTIPO, NUMERO_DOCUMENTO =:VNUMERO, CONSECUTIVO_DEVOLUCION "
    "=:VDEVOLUCION WHERE CODIGO =:VCAJA");

// The gauge's growth after position i (1 to 18) of the movement list.
int PasoAvanceMovimiento(int posicion);

// The movement tables a networked till sends at closing: the twelve that
// are not sent at each sale when the store controls its stock, all eighteen
// otherwise; with the copy mode of each ("C" CLIENTE, "R" RESUMEND, "I").
QStringList TablasCierre(bool controlExistencia);
QString ModoTablaCierre(const QString& tabla);

// The seconds worked from inicio to fin (times of day) less the suspended
// seconds; never below 0.
qint32 TiempoTrabajado(const QDateTime& inicio, const QDateTime& fin, qint32 suspensiones);

// Held invoices of the till: the count (store database for a networked
// till, station file otherwise, in a transaction of its own) and the text of
// the question asked about them.
qint32 ContarFacturasEnEspera();
QString MensajeFacturasEnEspera(qint32 cantidad, bool enRed);
// The number and store of the one held invoice (the first one found).
std::pair<QString, qint32> PrimeraFacturaEnEspera();

// Sends the day and writes the shift's end. A networked till ('C') first
// runs INICIALIZA_INVENTARIO with the year in a transaction of its own, then
// in one two-database transaction: LIMPIA_DATOS_CAJA (or _CONTROL when the
// store controls stock) for today, the CAJA counters, every table of
// TablasCierre, and the shift-log row (non-administrators) in both. An
// offline till sends nothing and writes the station's row alone. False with
// error set to the message shown ("Error inesperado transfiriendo datos al
// Administrador. Descripción del error: (...)") when anything failed; then
// nothing of the closing is kept in either database. falla is for tests: a
// table name whose copy is made to fail.
bool TransferirYCerrarTurno(const TDatosCierre& datos, const TAvanceCierre& avance, QString& error,
                            const QString& falla = {});

// The periods mailed on a closing day: the summary on the 7th, 15th, 23rd
// and the month's last day (from 1, 8, 16 or 24), the sales file on the
// 15th and the last day (from 1 or 16). Empty on other days.
std::optional<std::pair<QDate, QDate>> PeriodoResumen(const QDate& cierre);
std::optional<std::pair<QDate, QDate>> PeriodoDetalle(const QDate& cierre);
// "8 de MARZO de 2024 a 15 de MARZO de 2024".
QString TextoPeriodo(const QDate& inicio, const QDate& fin);
// "DetVta15_3_2024.txt".
QString NombreArchivoDetalle(const QDate& cierre);

// The summary mail ("Resumen de ventas") and the sales file ("Archivo de
// ventas", <carpeta>/DetVtaD_M_YYYY.txt, deleted after sending) of the till
// for the closing day, read in the store database. Nothing without a period
// or an address. The sending's outcome is not looked at; true when a mail
// was handed over.
bool EnviarResumenVentas(const QDate& cierre);
bool EnviarDetalleVentas(const QDate& cierre, const QString& carpeta);
// The file's lines (header first) for the store query's rows.
QStringList LineasDetalleVentas(const QDate& cierre, const QList<QStringList>& filas);

// The cash audit's inputs at the shift closing, on the station database:
// today's shift (UsarFecha false), the keys bound to functions 12, 14 and 15
// (BuscarTeclaFuncion) and the store's layout.
void EntradasArqueoCaja(TArqueoCaja& arqueo, qint32 almacen, qint32 cajero, qint32 caja, qint32 turno,
                        const QDateTime& fecha, const QString& formato);
