#pragma once
// The till's data module TDMPrincipal (one instance, DMPrincipal, for the
// life of the program): the four database connections with their
// transactions and shared statements, the serial ports of the scale and the
// pole display, the station-file date watchdog, the print data sets and the
// grid styles. Its creation reads the till key (RegRutas), opens the store
// database (or the offline transfer file), today's station file (copied
// from the template when missing), the common database, sets up the
// template's connection, and then has the login form created, or shows why
// the till cannot start.
//
// Every connection uses the administrator account through
// basedatos::ConexionAdministrador; this machine's files are opened through
// this machine's server when the till names none (RegRutas.ServidorEstacion).
#include "common/ClientDataSet.h"
#include "common/ModeloDataSet.h"
#include "common/RutasRegistro.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <functional>

// ---- Globals of the unit ---------------------------------------------------

// The till's install settings, read once at start.
extern TRegRutas RegRutas;
// CAJA.PRUEBAS_FE and CAJA.PRUEBAS_FEE of this till as the store database
// held them at start; the till is in e-invoicing test mode when either is "S".
extern QString CajaPruebasFE;
extern QString CajaPruebasFEE;
// The station file in use existed before the start copied anything.
extern bool BaseDiariaEncontrada;
// Set at start; the capture screen clears it while closing.
extern bool IniciandoCaja;
// 'C': invoice numbers from the till's CAJA row, 'A': from ALMACEN (set by
// the login's numbering check).
extern QChar TipoNumeracion;

// The start-up failures.
inline const QString kNoExisteBaseServidor = QStringLiteral("No existe base de datos servidor.");
// The embedded engine keeps a file for one program at a time.
inline const QString kBaseServidorEnUso = QStringLiteral(
    "La base de datos servidor está abierta por otro programa de este equipo. Ciérrelo, o conecte "
    "los programas por el servidor de bases de datos.");
inline const QString kNoExisteTransferencia =
    QStringLiteral("El archivo de transferencia no existe o tiene fecha incorrecta.");
inline const QString kFechaCambiada = QStringLiteral(
    "La fecha del sistema de la caja ha sido cambiada.\rEl programa se va a cerrar para evitar errores en la captura "
    "de datos.\rLa factura actual sera almacenada temporalmente y se cargara la proxima vez que inicie el programa.");

// How a grid of the till looks: the style sheets cxEstiloTablaMaestro and
// cxEstiloTablaDetalle, applied to a view by AplicarEstiloTabla
// (till/forms/EstilosTabla.h). Colours are 0xRRGGBB.
struct TEstiloTabla {
    QString fuente;
    int tamano = 0;
    bool negrita = false;
    quint32 texto = 0;
    quint32 fondo = 0xFFFFFF;
    quint32 fondoAlterno = 0xFFFFFF;
    quint32 textoSeleccion = 0xFFFFFF;
    quint32 fondoSeleccion = 0;
    quint32 textoTitulo = 0;
    quint32 fondoTitulo = 0xFFFFFF;
};

class TDMPrincipal : public QObject {
    Q_OBJECT
public:
    // Makes the login form (the program's main form); called at the end of
    // a start that opened the databases.
    using CrearInicio = std::function<void()>;

    // Becomes DMPrincipal, then runs DataModuleCreate.
    explicit TDMPrincipal(CrearInicio crearInicio = {}, QObject* propietario = nullptr);
    ~TDMPrincipal() override;

    // The start, in its fixed order; see the unit's comment. A failure is
    // shown (MensajeDlg) and leaves the login form uncreated.
    void DataModuleCreate();
    // Empty when the databases opened; else the message the start showed.
    const QString& MensajeInicio() const { return mensajeInicio_; }
    // True when the start got as far as creating the login form.
    bool Iniciado() const { return iniciado_; }
    // The day the start named the files after.
    QDate DiaInicio() const { return dia_; }
    bool EnModoPruebas() const;

    // ---- Databases -----------------------------------------------------------
    fb::Database IBDtbAdmin;      // store database, or the offline transfer file
    fb::Database IBDtbEstacion;   // today's station file (PRUEBASFE.PJQ in test mode)
    fb::Database IBDtbXX;         // the common database QUORVIXX.ZVQ
    fb::Database IBDtbPlantilla;  // the template QVESTPS.PJQ: set up, left closed

    // Connection data of each (the template: to open it when a screen needs
    // it), and of any other file in the till's database folder (another
    // day's station file) through the same server.
    const fb::Conexion& ConexionAdmin() const { return conexionAdmin_; }
    const fb::Conexion& ConexionEstacion() const { return conexionEstacion_; }
    const fb::Conexion& ConexionXX() const { return conexionXX_; }
    const fb::Conexion& ConexionPlantilla() const { return conexionPlantilla_; }
    fb::Conexion ConexionArchivoLocal(const QString& archivo) const;

    // ---- Transactions (read committed, record versions) --------------------------
    fb::Transaction IBTranAdmin{IBDtbAdmin, fb::Transaction::Modo::LecturaConfirmada, fb::Transaction::kSinEspera};
    // The one that waits for a row another till holds.
    fb::Transaction IBTranAdminEsp{IBDtbAdmin, fb::Transaction::Modo::LecturaConfirmada,
                                   fb::Transaction::kEsperaPredeterminada};
    fb::Transaction IBTranEstacion{IBDtbEstacion, fb::Transaction::Modo::LecturaConfirmada,
                                   fb::Transaction::kSinEspera};
    fb::Transaction IBTranCartillas{IBDtbEstacion, fb::Transaction::Modo::LecturaConfirmada,
                                    fb::Transaction::kSinEspera};
    fb::Transaction IBTranBusqueda{IBDtbEstacion, fb::Transaction::Modo::LecturaConfirmada,
                                   fb::Transaction::kSinEspera};
    fb::Transaction IBTranXX{IBDtbXX, fb::Transaction::Modo::LecturaConfirmada, fb::Transaction::kSinEspera};
    fb::Transaction IBTraPlantilla{IBDtbPlantilla, fb::Transaction::Modo::LecturaConfirmada,
                                   fb::Transaction::kSinEspera};

    // ---- Shared statements of the till's routines ----------------------------------
    fb::Query IBSql{IBDtbEstacion, IBTranEstacion};
    fb::Query IBQySql{IBDtbEstacion, IBTranEstacion};
    fb::Query IBSqlAdm{IBDtbAdmin, IBTranAdmin};
    fb::Query IBQySqlAdm{IBDtbAdmin, IBTranAdmin};
    fb::Query IBSqlFunXTecA{IBDtbAdmin, IBTranAdmin};        // key bindings of the store
    fb::Query IBSqlFunXTecE{IBDtbEstacion, IBTranEstacion};  // key bindings of the station file
    fb::Query IBSqlArticulo{IBDtbEstacion, IBTranBusqueda};  // product look-up
    // The components of a kit (:Codigo_Kit, :Subcodigo_Kit).
    fb::Query IBQyKit{IBDtbEstacion, IBTranEstacion,
                      QStringLiteral("SELECT Codigo_Concepto,Subcodigo,Clase,Cantidad,Valor FROM Kit_Plantilla "
                                     "WHERE Codigo_Kit = :Codigo_Kit AND Subcodigo_Kit = :Subcodigo_Kit")};
    fb::Query QryRetenciones{IBDtbEstacion, IBTranEstacion};  // withholding look-ups

    // The cities of the station file (CIUDAD: CIU_CODIGO, CIU_NOMBRE,
    // CIU_CODIGO_DANE, CIU_CODIGO_DEPARTAMENTO, CIU_NOMBRE_DEPARTAMENTO),
    // loaded by AbrirTblCiudad, and the model the views bind to.
    datos::TClientDataSet TblCiudad;
    datos::TModeloDataSet DscCiudad;
    // Raises fb::Error when the station file cannot be read.
    void AbrirTblCiudad();

    // ---- Print data sets ---------------------------------------------------------
    // Header and line sets get one text field per print variable when a
    // layout is prepared; the tax sets are open with the double fields "45"
    // (base plus VAT), "46" (base), "47" (rate) and "48" (VAT), ordered by
    // "47".
    datos::TClientDataSet CdsImpMayor, CdsImpDetalle, CdsImpImpuestos;              // counter invoice
    datos::TClientDataSet CdsImpMayorDist, CdsImpDetalleDist, CdsImpImpuestosDist;  // sales invoice
    datos::TClientDataSet CdsImpMayDev, CdsImpDetDev, CdsImpImpDev;                 // return, credit note
    datos::TClientDataSet CdsImpMayNae, CdsImpDetNae, CdsImpImpNae;                 // adjustment note
    datos::TClientDataSet CdsImpMayorCot, CdsImpDetalleCot, CdsImpImpuestosCot;     // quote
    datos::TClientDataSet CdsImpMayorSep, CdsImpDetalleSep, CdsImpImpuestosSep;     // layaway
    datos::TClientDataSet CdsImpMayorCen, CdsImpDetalleCen, CdsImpImpuestosCen;     // delivery control
    datos::TClientDataSet CdsImpBono, CdsImpDetalleBono;                            // voucher
    datos::TClientDataSet CdsImpRetiroMaestro, CdsImpRetiroDetalle;                 // cash withdrawal

    // The e-invoicing tables (FEL_CONTROL_DOCS, FEL_DATOS_ADICIONALES,
    // FEL_DOCUMENTOS, FEL_NOTIFICACIONES, FEL_PAR_CONEXION, FEL_PARAMETROS)
    // for a station file older than them, with the later changes of their
    // columns; on a file that has them it fails at its first statement,
    // which rolls back, and nothing else happens.
    static QString ScptTablasFE();
    static void EjecutarScptTablasFE(fb::Database& base);

    // ---- Serial devices ---------------------------------------------------------
    // Built with COM1, 9600 baud, 8 data bits, no parity, one stop bit, no
    // flow control and 1024-byte buffers; the scale and display routines
    // configure them from the till's device strings.
    QSerialPort CmPrtBascula;   // the scale's listening port
    QSerialPort PuertoBascula;  // the scale's reading port
    QSerialPort CmPrtDisplay;   // the pole display
    // What the scale sent, newest first.
    QString LecturasBascula;
    // The receive handler of CmPrtBascula and CmPrtDisplay: reads up to
    // cantidad characters from CmPrtBascula and puts them in front of
    // LecturasBascula.
    void CmPrtBasculaRxChar(QSerialPort* emisor, qint64 cantidad);
    // Milliseconds a write of that many characters may take (1000 plus 100
    // a character), and a read of the scale (1000 plus 1 a character).
    static int EsperaEscritura(qint64 caracteres) { return int(1000 + 100 * caracteres); }
    static int EsperaLecturaBascula(qint64 caracteres) { return int(1000 + caracteres); }

    // ---- Date watchdog ---------------------------------------------------------
    // Every 10 s outside test mode: when the day has changed under the
    // station file, warns and ends the program (without closing its windows,
    // so the capture screen keeps its crash-safe copy of the open sale).
    QTimer TmrFechas;
    void TmrFechasTimer();
    // True once the watchdog has asked the program to end; the capture
    // screen's closing keeps the crash-safe copy then.
    static bool CierrePorCambioFecha();

    // ---- Grid styles -----------------------------------------------------------
    TEstiloTabla cxEstiloTablaMaestro;
    TEstiloTabla cxEstiloTablaDetalle;

    // ---- Helpers of the start ------------------------------------------------------
    // The newest transfer file HT<ddmmyy>.PJQ of the folder dated no later
    // than the day (names whose date is not a real date are skipped); empty
    // when there is none.
    static QString BuscarArchivoTransferencia(const QString& carpeta, const QDate& dia);
    // Writes the till key's "Consecutivo" as an empty string when it is
    // missing or empty.
    static void CrearRegistroConsecutivo();

private:
    // The store's, the station file's and the common database's connection
    // at the start, opened after its transactions in limbo are settled.
    static void Abrir(fb::Database& base, const fb::Conexion& conexion);

    CrearInicio crearInicio_;
    QString mensajeInicio_;
    bool iniciado_ = false;
    QDate dia_;
    fb::Conexion conexionAdmin_;
    fb::Conexion conexionEstacion_;
    fb::Conexion conexionXX_;
    fb::Conexion conexionPlantilla_;
};

extern TDMPrincipal* DMPrincipal;
