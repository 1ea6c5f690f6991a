#pragma once
// What the till's login does without its form: the user looked up by name,
// the store's name and NIT, the invoice-resolution status of the till, the
// stock-date check, the choice of the cashier's shift, the shift log
// BITACORA_TURNOS (open, resume, reopen), and the invoice-numbering check.
// They work on DMPrincipal's connections and shared statements inside the
// transaction pairs (TransaccionesCaja.h); database errors reach the caller
// unless a routine says otherwise. The login form TFrmPsEstInicio
// (till/login/FrmPsEstInicio.h) calls them and shows what they answer.
//
// The catalog copy of the login is TransferirCatalogosIngreso
// (ActualizacionCatalogos.h).
#include "common/IntentosIngreso.h"
#include "platform/Error.h"
#include "till/core/ContextoCaja.h"
#include "till/transfer/CopiaCatalogos.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>

// ---- The shift being worked ------------------------------------------------

// The shift the login chose (TTurno, till/core/ContextoCaja.h).
extern TTurno DatosTurno;

// The caption of the till's boxes.
inline const QString kTituloCaja = QStringLiteral("Caja Punto de Venta");
// The program's version, shown in the login's caption and the about box.
inline const QString kVersionCaja = QStringLiteral("6.14.1.0");

// ---- Errors of the database at login -------------------------------------------

inline const QString kErrorBaseIngreso =
    QStringLiteral("La caja no pudo completar el ingreso por un error de la base de datos.");
inline const QString kSinPermisosIngreso = QStringLiteral(
    "La cuenta QUORVIADMON, con la que la caja se conecta, no tiene permisos sobre la base de datos. Ejecute el "
    "actualizador (Actualiza) en esta caja para que se los otorgue.");
// What the login shows for an error: the engine's (fb::Error with the
// engine's codes) as kErrorBaseIngreso, or kSinPermisosIngreso for a missing
// right, followed by "\r\nDetalle: " and the engine's text; the suite's own
// messages as they are.
QString MensajeErrorIngreso(const plataforma::Error& error);

// ---- The user typed --------------------------------------------------------

// USUARIO of the store database for a user name; never its password, which
// only ComprobarClaveUsuario (UntPsEstFunciones.h) reads.
struct TUsuarioIngreso {
    qint32 Codigo = 0;  // 0: no user of that name
    QString Cargo;
    bool ExtraTurno = false;
    bool CambiarMonto = false;
    double MontoInicial = 0;  // MONTO_INICIAL_TURNO
    bool EsAdministrador() const { return Cargo == kCargoAdministrador; }
};
// The user of that name in the store database; a user with Codigo 0 when
// there is none.
TUsuarioIngreso BuscarUsuarioIngreso(const QString& usuario);

// ALMACEN.DESCRIPCION and ALMACEN.IDENTIFICACION (+ " - " + VERIFICACION
// when it is not empty) of the store database's first row.
void LeerEmpresa(QString& empresa, QString& nit);

// ---- The invoice resolution ------------------------------------------------

// The numbering columns of a CAJA or ALMACEN row.
struct TValoresResolucion {
    QString ConsecutivoXPartes;
    QString ConsecutivoFactura;
    QString ConsecutivoFacturaF;
    QString ResolucionFactura;
    QDateTime FechaVenceFactura;  // null: not set
};

// What the login's resolution panel shows: every text empty when there is
// nothing to show.
struct TResolucion {
    bool Visible = false;  // a resolution number is known
    QString Resolucion;
    QString Consecutivo1;             // the current number
    QString Consecutivo2;             // the final number
    QString Consecutivo3;             // numbers left: final minus current
    bool ConsecutivosEnRojo = false;  // 95 % of the range used
    QString Dia, Mes, Ano;            // of the expiry
    QString Dias;                     // whole days from today to the expiry
    bool DiasEnRojo = false;          // 5 days or fewer
};

// The panel for the till's values when its CONSECUTIVOXPARTES is "S", else
// the store's when its is, else nothing. Numbers that are not whole, or a
// final number of 0 or less, are shown as they are without the count left
// and without red; an expiry dated in 1899 (or none) shows no date.
TResolucion CalcularResolucion(const TValoresResolucion& caja, const TValoresResolucion& almacen, const QDate& hoy);
// The same from this till's CAJA row and the first ALMACEN row of the store
// database, for today.
TResolucion LeerResolucion();

// ---- The stock-date check ------------------------------------------------------

inline const QString kFechaInferiorInventario = QStringLiteral(
    "En el administrador de QUORVI POS tiene habilitada la opción 'Controlar existencias' y esta intentando abrir la "
    "caja con una fecha inferior al ultimo movimiento de salida. Por favor verifique.");
// True when a networked till whose store controls stock
// (ALMACEN.CONTROL_EXISTENCIA "S") starts on a day before the store's last
// open stock exit (TRANSACCIONES_INVENTARIO, CLASE "S", not posted): the
// program must not go on.
bool FechaAnteriorAlInventario();

// ---- Wrong passwords -----------------------------------------------------------

// The store's count of wrong passwords (common/IntentosIngreso.h) in a
// transaction of its own on the store database, committed at once; a till
// connected by files counts nothing there.
int MinutosBloqueoIngreso(qint32 usuario, const QDateTime& ahora);
void RegistrarIngresoFallido(qint32 usuario, const QDateTime& ahora);
void RegistrarIngresoCorrecto(qint32 usuario);

// ---- The clock check -----------------------------------------------------------

// The clock before the last document the store holds, a year or more
// after it, or outside 2000 to 2099: the login warns before anything is
// sold, since every document takes the clock's date (%1 the clock, %2 the
// last document's date).
inline const QString kAvisoRelojAtrasado = QStringLiteral(
    "La fecha del equipo (%1) es anterior a la del último documento de la tienda (%2).\rRevise la fecha y la hora del "
    "equipo antes de vender: los documentos quedarían con esa fecha.");
inline const QString kAvisoRelojLejano = QStringLiteral(
    "La fecha del equipo (%1) está a más de un año de la del último documento de la tienda (%2).\rRevise la fecha y "
    "la hora del equipo antes de vender: los documentos quedarían con esa fecha.");
inline const QString kAvisoRelojInvalido = QStringLiteral(
    "La fecha del equipo (%1) no es válida para vender.\rRevise la fecha y la hora del equipo antes de vender: los "
    "documentos quedarían con esa fecha.");
// The warning for the clock's moment ahora given the last document's
// moment (invalid when there is none); empty when the clock looks right.
QString AvisoReloj(const QDateTime& ahora, const QDateTime& ultimoDocumento);
// The same for plataforma::Ahora() and the latest FECHA of MOVIMIENTOM in
// the store database (on a networked till: the transfer file of a till
// without network holds no documents) and the station file. Database
// errors are raised.
QString AvisoRelojCaja();

// ---- The shift choice ----------------------------------------------------------
// Times compare by their seconds of the day, strictly: a shift that ends
// before it starts (across midnight) is never found by time. Each routine
// that finds a shift fills DatosTurno and clears Reanudado.

// The shift the user already works today at this till (station file,
// ESTADO 'A' or 'S'), else the store's shift assigned to the user at this
// till (CAJAXUSUARIOXTURNO) running now. False: none.
bool BuscarTurnoUsuario(qint32 usuario);
// The store's first shift running now; none: BuscarTurnoSiguiente fills
// DatosTurno and the answer is false.
bool BuscarTurnoActual();
// The store's first shift starting after now in order of start, else the
// first of all; false with DatosTurno unchanged when there is no shift.
bool BuscarTurnoSiguiente();
// True when today's row of the user's chosen shift is not suspended; a
// suspended row gives its MONTO_INICIAL in montoInicial.
bool TurnoSinSuspender(qint32 usuario, double& montoInicial);

// ---- The shift log ----------------------------------------------------------------

inline const QString kTurnoSinDerecho = QStringLiteral(
    "Usuario no tiene derecho a este turno, a esta caja o a este horario.\r\nPor favor verifique la programación de "
    "turnos en el Administrador de QUORVI POS.");
inline const QString kPreguntaReabrir =
    QStringLiteral("¿Turno ya fue cerrado o esta pendiente de arqueo. ¿Desea reabrirlo?");

// Today's row of the user's shift at this till exists in the store database;
// an error while asking counts as no row.
bool ExisteTurnoAdmin(qint32 usuario, qint32 turno);

// Asks an administrator to authorise the reopening of a closed shift (the
// dialog TFrmPsEstReabreTurno in the program); true when authorised.
using TAutorizarReapertura = std::function<bool()>;

// Opens, resumes or reopens today's row of the user's shift (DatosTurno) at
// this till in the station file, and mirrors it in the store database of a
// networked till: no row is inserted with ESTADO 'A', the opening time and
// montoInicial (in the store too when it has no row); 'A' counts one
// suspension more; 'S' opens again adding the suspended seconds; 'C' and 'P'
// ask kPreguntaReabrir and, on Yes and autorizar's consent, open again with
// montoInicial; any other letter is left alone. Each statement is committed
// at once, the station file first. An administrator keeps no shift log:
// true at once. False when a closed shift stays closed.
bool RegistrarTurno(qint32 usuario, bool administrador, double montoInicial, const TAutorizarReapertura& autorizar);

// ---- The numbering check --------------------------------------------------------------

inline const QString kSinConsecutivoRed = QStringLiteral(
    "No se ha definido el consecutivo de factura.\r\nPor favor verifique la cartilla de almacén o la de cajas según "
    "corresponda en el Administrador de QUORVI POS.");
inline const QString kSinConsecutivoLocal = QStringLiteral(
    "No se ha definido el consecutivo de factura.\r\nPor favor verifique la cartilla de cajas en el Administrador de "
    "QUORVI POS.");
// Sets TipoNumeracion: 'C' when the till's CAJA.CONSECUTIVO_FACTURA is set,
// else 'A' when the store's ALMACEN.CONSECUTIVO_FACTURA is (a networked till
// reads the store database, an offline one its station file and the till
// only). False, with the message to show in mensaje, when neither is.
bool VerificarConsecutivo(QString& mensaje);

// ---- The product list after the catalog copy -----------------------------------

// After the login's copy into the station file (cambios: what it did): the
// capture's product list made now (TArticulosGuardados::Preparar) from the
// list kept in memory or in the image files of the databases' folder (the
// till's <Caja>.LST, the template's QVESTPS.LST; none in e-invoicing test
// mode). A failure is not the login's: the capture then reads the whole
// catalogue.
void PrepararListaArticulos(const TCambiosCatalogos& cambios);
// After the copy into the template (plantilla, open): the template's image
// made from the station's list (TArticulosGuardados::GuardarParaPlantilla),
// for tomorrow's first login. A failure leaves no image.
void GuardarListaPlantilla(fb::Database& plantilla, const TCambiosCatalogos& cambios);
