#include "till/core/UntPsEstDMPrincipal.h"

#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "database/CambiosNumerados.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/FirebirdScript.h"
#include "platform/PuertoSerie.h"
#include "platform/Registro.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "platform/Senales.h"
#include "till/core/TeclasFuncion.h"
#include "till/printing/DatosImpresionCaja.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>

TRegRutas RegRutas;
QString CajaPruebasFE;
QString CajaPruebasFEE;
bool BaseDiariaEncontrada = false;
bool IniciandoCaja = false;
QChar TipoNumeracion;
TDMPrincipal* DMPrincipal = nullptr;

using plataforma::Registro;
using plataforma::Ruta;

namespace {

std::atomic<bool> gCierrePorCambioFecha{false};

const QString kPlantilla = QStringLiteral("QVESTPS.PJQ");
const QString kComun = QStringLiteral("QUORVIXX.ZVQ");
const QString kPruebas = QStringLiteral("PRUEBASFE.PJQ");

// The e-invoicing tables in the order the script creates them.
const char* const kTablasFE[] = {"FEL_CONTROL_DOCS",   "FEL_DATOS_ADICIONALES", "FEL_DOCUMENTOS",
                                 "FEL_NOTIFICACIONES", "FEL_PAR_CONEXION",      "FEL_PARAMETROS"};

void PuertoDeFabrica(QSerialPort& puerto) {
    plataforma::ConfigurarPuertoSerie(puerto, plataforma::ParametrosSerie{});
    puerto.setReadBufferSize(1024);
}

// The date of a transfer file's name HT<dd><mm><yy>...; invalid when the
// name is not one or its date does not exist.
QDate FechaTransferencia(const QString& nombre) {
    static const QRegularExpression patron(QStringLiteral("^HT(\\d\\d)(\\d\\d)(\\d\\d)"));
    const QRegularExpressionMatch m = patron.match(nombre);
    if (!m.hasMatch())
        return {};
    // Two-digit years are of this century, as the back office names them.
    return QDate(2000 + m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

}  // namespace

TDMPrincipal::TDMPrincipal(CrearInicio crearInicio, QObject* propietario)
    : QObject(propietario),
      crearInicio_(std::move(crearInicio)) {
    // The login form made at the end of the start already reaches the
    // module through the global.
    DMPrincipal = this;
    // Bindings kept from another session's files are not this one's.
    OlvidarTeclasFuncion();
    // The station file's shared statements go through a few texts in turn at
    // every line of a sale (catalogue, taxes, promotions): each is prepared
    // once. Not the store's: a kept statement holds its table in use, and the
    // store's definitions change under other programs (updates, the back
    // office) while the tills stay attached.
    for (fb::Query* q : {&IBSql, &IBQySql, &QryRetenciones})
        q->GuardarPreparadas(16);
    PuertoDeFabrica(CmPrtBascula);
    PuertoDeFabrica(PuertoBascula);
    PuertoDeFabrica(CmPrtDisplay);
    connect(&CmPrtBascula, &QSerialPort::readyRead, this,
            [this] { CmPrtBasculaRxChar(&CmPrtBascula, CmPrtBascula.bytesAvailable()); });
    connect(&CmPrtDisplay, &QSerialPort::readyRead, this,
            [this] { CmPrtBasculaRxChar(&CmPrtDisplay, CmPrtDisplay.bytesAvailable()); });

    TmrFechas.setInterval(10000);
    connect(&TmrFechas, &QTimer::timeout, this, &TDMPrincipal::TmrFechasTimer);

    cxEstiloTablaMaestro = {
        QStringLiteral("Roboto"), 10, true, 0x575756, 0xFFFFFF, 0xF2F6EC, 0xFFFFFF, 0x7F9654, 0xFFFFFF, 0x54967F};
    cxEstiloTablaDetalle = {
        QStringLiteral("Roboto"), 10, false, 0x575756, 0xFFFFFF, 0xF7F7F7, 0x000000, 0xDDE8CF, 0x575756, 0xE6E6E6};

    for (datos::TClientDataSet* impuestos : {&CdsImpImpuestos, &CdsImpImpuestosDist, &CdsImpImpDev, &CdsImpImpNae,
                                             &CdsImpImpuestosCot, &CdsImpImpuestosSep, &CdsImpImpuestosCen}) {
        DefinirCdsImpuestosImpresion(*impuestos);
        impuestos->CreateDataSet();
    }
    TblCiudad.AddField(QStringLiteral("CIU_CODIGO"), datos::ftString, 5);
    TblCiudad.AddField(QStringLiteral("CIU_NOMBRE"), datos::ftString, 60);
    TblCiudad.AddField(QStringLiteral("CIU_CODIGO_DANE"), datos::ftString, 5);
    TblCiudad.AddField(QStringLiteral("CIU_CODIGO_DEPARTAMENTO"), datos::ftString, 2);
    TblCiudad.AddField(QStringLiteral("CIU_NOMBRE_DEPARTAMENTO"), datos::ftString, 60);
    DscCiudad.SetDataSet(&TblCiudad);

    DataModuleCreate();
}

void TDMPrincipal::AbrirTblCiudad() {
    fb::Transaction tr(IBDtbEstacion, fb::Transaction::Modo::SoloLectura);
    fb::Query q(IBDtbEstacion, tr,
                QStringLiteral("SELECT CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE, CIU_CODIGO_DEPARTAMENTO, "
                               "CIU_NOMBRE_DEPARTAMENTO FROM CIUDAD ORDER BY CIU_NOMBRE"));
    q.ExecQuery();
    TblCiudad.CreateDataSet();
    TblCiudad.CargarConsulta(q);
    TblCiudad.First();
}

TDMPrincipal::~TDMPrincipal() {
    TmrFechas.stop();
    for (QSerialPort* p : {&CmPrtBascula, &PuertoBascula, &CmPrtDisplay})
        if (p->isOpen())
            p->close();
    if (DMPrincipal == this)
        DMPrincipal = nullptr;
    OlvidarTeclasFuncion();
}

bool TDMPrincipal::EnModoPruebas() const {
    return CajaPruebasFE == QLatin1String("S") || CajaPruebasFEE == QLatin1String("S");
}

fb::Conexion TDMPrincipal::ConexionArchivoLocal(const QString& archivo) const {
    return basedatos::ConexionAdministrador(RegRutas.ServidorEstacion, Ruta({RegRutas.BaseDatos, archivo}));
}

void TDMPrincipal::Abrir(fb::Database& base, const fb::Conexion& conexion) {
    // Before the first transaction: a sale saved into both databases that
    // stopped between the two phases is settled in both.
    fb::ResolverTransaccionesEnLimbo(conexion);
    base.Open(conexion);
}

void TDMPrincipal::DataModuleCreate() {
    // Numbers are read and written with '.' decimals whatever the
    // machine's locale says.
    FijarFormatoNumerico();
    IniciandoCaja = true;
    mensajeInicio_.clear();
    iniciado_ = false;
    CajaPruebasFE.clear();
    CajaPruebasFEE.clear();
    BaseDiariaEncontrada = false;

    // The day the files are named after.
    dia_ = plataforma::Hoy();
    const QString ddmmyy = TextoDiaArchivo(dia_);

    try {
        // The till key; a settings store that cannot be read ends the
        // start with its message. The codes name database files: digits only.
        RegRutas = LeerRegRutas(dia_);
        if (!RegRutas.Tipo.isNull()) {
            RegRutas.Usuario = basedatos::NombreCuenta(basedatos::CuentaBaseDatos::Administrador);
            basedatos::ArchivoBaseCaja(RegRutas.BaseDatos, RegRutas.Caja, dia_);
            if (RegRutas.Tipo == u'C')
                basedatos::ArchivoBaseTienda(RegRutas.RutaAdmin, RegRutas.Almacen);
        }
        const bool sinRed = RegRutas.Tipo == u'L';
        if (sinRed && !QFileInfo::exists(Ruta({RegRutas.RutaAdmin, RegRutas.ArchivoAdmin}))) {
            const QString anterior = BuscarArchivoTransferencia(RegRutas.RutaAdmin, dia_);
            if (!anterior.isEmpty())
                RegRutas.ArchivoAdmin = anterior;
        }

        // The store database or the transfer file; without a key there is
        // no path to try.
        conexionAdmin_ =
            basedatos::ConexionAdministrador(RegRutas.ServidorAdmin, Ruta({RegRutas.RutaAdmin, RegRutas.ArchivoAdmin}));
        const QString fallo = sinRed ? kNoExisteTransferencia : kNoExisteBaseServidor;
        if (RegRutas.RutaAdmin.isEmpty() || RegRutas.ArchivoAdmin.isEmpty()) {
            mensajeInicio_ = fallo;
        } else {
            try {
                Abrir(IBDtbAdmin, conexionAdmin_);
            } catch (const fb::Error& e) {
                // A file another program holds is there: saying it is
                // missing would send the user looking for it.
                mensajeInicio_ = fb::EsBaseEnUso(e) ? kBaseServidorEnUso : fallo;
            }
        }

        if (mensajeInicio_.isEmpty()) {
            // The till's e-invoicing test switches.
            {
                fb::Query q(IBDtbAdmin, IBTranAdmin,
                            QStringLiteral("SELECT PRUEBAS_FE, PRUEBAS_FEE FROM CAJA WHERE CODIGO =:CODIGO"));
                q.ParamByName(QStringLiteral("CODIGO")).SetInteger(RegRutas.Caja.toInt());
                q.ExecQuery();
                if (!q.Eof()) {
                    CajaPruebasFE = q.FieldByName(QStringLiteral("PRUEBAS_FE")).AsString();
                    CajaPruebasFEE = q.FieldByName(QStringLiteral("PRUEBAS_FEE")).AsString();
                }
            }

            // The station file, copied from the template the first time.
            const QString estacion = EnModoPruebas() ? kPruebas : RegRutas.Caja + ddmmyy + QStringLiteral(".PJQ");
            const QString rutaEstacion = Ruta({RegRutas.BaseDatos, estacion});
            BaseDiariaEncontrada = QFileInfo::exists(rutaEstacion);
            // A failed copy shows as the station connection failing below.
            if (!BaseDiariaEncontrada)
                QFile::copy(Ruta({RegRutas.BaseDatos, kPlantilla}), rutaEstacion);

            // The name the day's station file is kept under.
            RegRutas.ArchivoDiario = RegRutas.Caja + ddmmyy + QStringLiteral(".PJQ");

            // The station file and the common database through this
            // machine's server when the till names none.
            conexionEstacion_ = ConexionArchivoLocal(estacion);
            Abrir(IBDtbEstacion, conexionEstacion_);
            conexionXX_ = ConexionArchivoLocal(kComun);
            Abrir(IBDtbXX, conexionXX_);

            // The clock that watches for the change of day (not in test mode).
            if (!EnModoPruebas())
                TmrFechas.start();

            // Screens open the template when they need it.
            conexionPlantilla_ = ConexionArchivoLocal(kPlantilla);

            // An offline till is the store of its transfer file.
            if (sinRed) {
                fb::Query q(IBDtbAdmin, IBTranAdmin, QStringLiteral("Select Codigo From Almacen"));
                q.ExecQuery();
                RegRutas.Almacen = q.Eof() ? QString() : q.FieldAt(0).AsString().left(2);
                CrearRegistroConsecutivo();
            }
        }
    } catch (const plataforma::Error& e) {
        // A station, common or store read that fails ends the start with the
        // engine's own text.
        TmrFechas.stop();
        mensajeInicio_ = e.Mensaje();
    }

    // Asked to end (SIGTERM), the start stops without a box.
    if (!mensajeInicio_.isEmpty()) {
        if (!plataforma::TerminacionPedida())
            MensajeDlg(mensajeInicio_, {}, mtError, mbOK);
        return;
    }
    iniciado_ = true;
    if (crearInicio_)
        crearInicio_();
}

void TDMPrincipal::CmPrtBasculaRxChar(QSerialPort* emisor, qint64 cantidad) {
    Q_UNUSED(emisor);
    // Both ports deliver here and the scale's port is read, as the scale
    // routines expect.
    if (!CmPrtBascula.isOpen() || cantidad <= 0)
        return;
    const QByteArray leido = CmPrtBascula.read(cantidad);
    LecturasBascula = QString::fromLatin1(leido) + LecturasBascula;
}

bool TDMPrincipal::CierrePorCambioFecha() { return gCierrePorCambioFecha; }

void TDMPrincipal::TmrFechasTimer() {
    const QString hoy = TextoDiaArchivo(plataforma::Hoy());
    // The station file's own name carries its day: <Caja><ddmmyy>.PJQ.
    const QString nombre = conexionEstacion_.ruta;
    if (nombre.right(10).left(6) == hoy)
        return;
    TmrFechas.stop();
    gCierrePorCambioFecha = true;
    MensajeDlg(kFechaCambiada, {}, mtWarning, mbOK);
    // exit(), not quit(): no window gets a close event, so the capture
    // screen's closing (which deletes the crash-safe copy) does not run.
    QCoreApplication::exit(0);
}

QString TDMPrincipal::BuscarArchivoTransferencia(const QString& carpeta, const QDate& dia) {
    QString elegido;
    QDate fechaElegida;
    for (const QString& nombre : QDir(carpeta).entryList(QDir::Files, QDir::Name)) {
        if (!nombre.startsWith(QLatin1String("HT")) || !nombre.endsWith(QLatin1String(".pjq"), Qt::CaseInsensitive))
            continue;
        // Real dates, not day counts of 30-day months: 31 January comes
        // before 1 February. A file dated after the day is never the day's.
        const QDate fecha = FechaTransferencia(nombre);
        if (!fecha.isValid() || fecha > dia)
            continue;
        if (elegido.isEmpty() || fecha > fechaElegida) {
            elegido = nombre;
            fechaElegida = fecha;
        }
    }
    return elegido;
}

void TDMPrincipal::CrearRegistroConsecutivo() {
    Registro r;
    if (!r.AbrirClave(kClaveRegistroCajas, false))
        return;
    if (r.LeerCadena(QStringLiteral("Consecutivo")).isEmpty())
        r.EscribirCadena(QStringLiteral("Consecutivo"), QString());
}

QString TDMPrincipal::ScptTablasFE() {
    QString script;
    const std::vector<basedatos::CambioNumerado> cambios = basedatos::LeerCambios();
    for (const char* tabla : kTablasFE) {
        const QRegularExpression crea(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+%1\\b").arg(QLatin1String(tabla)),
                                      QRegularExpression::CaseInsensitiveOption);
        for (const basedatos::CambioNumerado& c : cambios)
            if (crea.match(c.sentencia).hasMatch()) {
                script += c.sentencia.trimmed() + QStringLiteral(";\n");
                break;
            }
    }
    // The later changes of those tables too (the DIAN standard and invoice
    // class of a definition, the enciphered password's width), so a file
    // given the tables this way has the layout the e-invoice engine reads.
    for (const basedatos::CambioNumerado& c : cambios)
        for (const char* tabla : kTablasFE) {
            const QRegularExpression altera(QStringLiteral("^\\s*ALTER\\s+TABLE\\s+%1\\b").arg(QLatin1String(tabla)),
                                            QRegularExpression::CaseInsensitiveOption);
            if (altera.match(c.sentencia).hasMatch())
                script += c.sentencia.trimmed() + QStringLiteral(";\n");
        }
    return script;
}

void TDMPrincipal::EjecutarScptTablasFE(fb::Database& base) {
    try {
        fb::Script(base).Ejecutar(ScptTablasFE(), QStringLiteral("ScptTablasFE"));
    } catch (const fb::Error&) {
        // The tables are there already: the script stops at its first one and
        // the file goes on as it was.
    }
}
