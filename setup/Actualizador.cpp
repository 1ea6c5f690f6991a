/*
 * Brings an installed back office or till database up to date from dbupdate.aqw. Iniciar lists the
 * programs that can be chosen, Seleccionar opens the chosen program's database (destino_) and the
 * update database (actualizacion_), and Actualizar then runs the pending numbered changes,
 * followed by the fixed steps of the back office or the networked till. The methods share
 * servidor_, programa_, both connections and fallos_, so Seleccionar must succeed before
 * Actualizar, EjecutarCambio or UsarBaseEnUso can do anything. Failed changes and scripts are
 * logged and counted and the run goes on; errors outside them end it.
 */
#include "setup/Actualizador.h"

#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "database/BasesDatos.h"
#include "database/CambiosNumerados.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/FirebirdScript.h"
#include "platform/Registro.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "platform/Senales.h"
#include "setup/MotorFirebird.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ibase.h>

namespace actualizacion {

using basedatos::Cambio;
using basedatos::TextoCambio;
using plataforma::Registro;

namespace {

// Account that OtorgarPermisos gives rights to, and that Seleccionar looks for on the server
// before it creates the users.
const QString kCuentaAdministrador = QStringLiteral("QUORVIADMON");
// The updater works on this machine's files through the local server
// (plataforma::ServidorLocal), also on a networked till whose "Servidor"
// names the back office's machine.
using plataforma::Ruta;
using plataforma::ServidorLocal;
const QString kNoHayAdministrador = QStringLiteral("No esta instalado el modulo administrador. ");
const QString kNoHayCaja = QStringLiteral("No esta instalado el modulo cajero. ");

// The default print layouts, by range of codes: a range with none of its
// codes in FORMATOS gets its script.
struct FormatoSugerido {
    // Both ends belong to the range, since FormatosSugeridos compares with BETWEEN; 1014 to 1014
    // is a range of one code.
    int desde;
    int hasta;
    const char* archivo;
};
// Each range is tested on its own. When FORMATOS holds only code 1012, the 1012 to 1013 script is
// not run, so layouts already in a range are not touched.
constexpr FormatoSugerido kFormatosSugeridos[] = {
    {1000, 1009, "formatos_1000_1009.sql"}, {1010, 1011, "formatos_1010_1011.sql"},
    {1012, 1013, "formatos_1012_1013.sql"}, {1014, 1014, "formatos_1014.sql"},
    {1015, 1015, "formatos_1015.sql"},
};

// Withholding codes without a CREE rate, kept whatever the reloaded list says.
struct ActividadSinCree {
    // Key in RETE_CREE. ParteFija writes these rows with a rate of 0.
    int codigo;
    const char16_t* nombre;
};
// Names are UTF-16 literals because ParteFija turns them into QString with fromUtf16; the accents
// depend on that pairing.
constexpr ActividadSinCree kActividadesSinCree[] = {
    {10, u"Asalariados"},
    {81, u"Personas Naturales sin Actividad Económica"},
    {82, u"Personas Naturales Subsidiadas por Terceros"},
    {90, u"Rentistas de Capital, solo para personas naturales"},
};

// A consecutive number of the store kept as text is written again as the
// integer it holds ("0012" becomes "12"); rows already in that form are left
// alone.
QString NormalizarConsecutivo(const QString& columna) {
    // For "0012" the inner cast gives 12 and the outer one "12"; as the two texts differ, the row
    // is written. Blank and NULL values fail the WHERE and stay as they are. Text that is not a
    // number makes the cast fail, and since Sentencia does not catch errors, that ends ParteFija.
    const QString entero = QStringLiteral("CAST(CAST(TRIM(%1) AS INTEGER) AS VARCHAR(40))").arg(columna);
    return QStringLiteral("UPDATE ALMACEN SET %1 = %2 WHERE TRIM(%1) <> '' AND %1 <> %2").arg(columna, entero);
}

}  // namespace

// The ":/" prefix is Qt's resource system: the default scripts are read from inside the program,
// not from a folder on disk.
QString CarpetaScripts() { return QStringLiteral(":/actualiza/scripts"); }

// Builds the error and returns it; the caller throws it. A network code names the server, or
// "local" when servidor is empty, while any other failure names only the file. Both keep the
// engine's error as the cause, so its codes can still be examined further up.
fb::Error ErrorDeApertura(const fb::Error& e, const QString& descripcion, const QString& ruta, const QString& servidor,
                          bool crear) {
    const QString archivo = plataforma::LeerDireccion(ruta).archivo;
    const QString verbo = crear ? QStringLiteral("crear") : QStringLiteral("abrir");
    // The engine's own text goes after ours: it tells what the engine saw.
    if (e.TieneCodigo(isc_network_error) || e.TieneCodigo(isc_net_connect_err))
        return fb::Error(
            QStringLiteral("No se pudo conectar con el servidor de bases de datos %1 para %2 %3 %4.\r%5")
                .arg(servidor.isEmpty() ? QStringLiteral("local") : servidor, verbo, descripcion, archivo, e.Mensaje()),
            e);
    return fb::Error(QStringLiteral("No se pudo %1 %2 %3.\r%4").arg(verbo, descripcion, archivo, e.Mensaje()), e);
}

// An empty carpetaScripts selects the built-in scripts; a given one replaces the whole set,
// because LeerScript looks nowhere else.
Actualizador::Actualizador(QString carpetaPrograma, QString carpetaScripts)
    : carpetaPrograma_(std::move(carpetaPrograma)),
      carpetaScripts_(carpetaScripts.isEmpty() ? CarpetaScripts() : std::move(carpetaScripts)) {}

// Cerrar swallows fb::Error on closing, so a connection the server has dropped does not throw out
// of the destructor.
Actualizador::~Actualizador() { Cerrar(); }

// The progress callback is optional; without one the line is dropped.
void Actualizador::Proceso(const QString& linea) {
    if (proceso_)
        proceso_(linea);
}

void Actualizador::Errores(const QString& linea, const QString& causa) {
    if (errores_)
        errores_(linea, causa);
}

// Logs before showing the box, so the text is already recorded while the box waits for an answer.
void Actualizador::MostrarError(const QString& texto) {
    Errores(texto);
    MensajeDlg(texto, {}, mtError, mbOK);
}

// Fills programas_ from the install keys. False means the user has already been told why; true can
// still come with an empty list, when neither key is there. An unreadable registry is thrown on,
// not reported here.
bool Actualizador::Iniciar(const QString& argumento) {
    programas_.clear();
    // Checked before the registry, because without the update database no program could be
    // updated. The result stays in hayBaseActualizacion_ after the return.
    hayBaseActualizacion_ = QFileInfo::exists(carpetaPrograma_ + QStringLiteral("/dbupdate.aqw"));
    if (!hayBaseActualizacion_) {
        MostrarError(
            QStringLiteral("No se encontro base de datos para la actualización. Verifique la ubicación del archivo"));
        return false;
    }
    try {
        const Registro registro;
        const bool hayAdministrador = registro.ExisteClave(kClaveRegistroAdministrador);
        const bool hayCaja = registro.ExisteClave(kClaveRegistroCajas);
        if (hayCaja) {
            const QString programa = Registro::Leer(kClaveRegistroCajas, QStringLiteral("Programa"));
            // Looks in the folder the till's key names. A till without this library there stops
            // the whole start, even when a back office is installed too.
            if (!QFileInfo::exists(programa + QStringLiteral("/libZvqEncripta.so"))) {
                MostrarError(
                    QStringLiteral("Este programa solo corre en el directorio de instalación.\rPor favor "
                                   "dirijase a este directorio y ejecutese de nuevo"));
                return false;
            }
        }
        // With "C" the till is always the second item.
        if (hayAdministrador || argumento == QLatin1String("C"))
            programas_ << kAdministrador;
        // A Tipo other than "C" or "L" adds no till. With argument "C", no back office and a till
        // of type "L", the list is kAdministrador, kCajaSinRed: the first item is there only to
        // keep the till in second place.
        if (hayCaja) {
            const QString tipo = Registro::Leer(kClaveRegistroCajas, QStringLiteral("Tipo"));
            if (tipo == QLatin1String("C"))
                programas_ << kCajaEnRed;
            else if (tipo == QLatin1String("L"))
                programas_ << kCajaSinRed;
        }
    } catch (const plataforma::ErrorRegistro&) {
        // An unreadable settings store ends the program at its entry.
        programas_.clear();
        throw;
    }
    return true;
}

// The guard of Actualizar and EjecutarCambio: both databases must be open, as changes are read
// from one and applied to the other.
bool Actualizador::Conectado() const {
    return destino_ && destino_->Connected() && actualizacion_ && actualizacion_->Connected();
}

// Can be called in any state, with either pointer empty or already closed. Each connection is
// closed inside its own try, so a failure on the first does not keep the second open. Afterwards
// both pointers are empty and Conectado gives false.
void Actualizador::Cerrar() {
    for (auto* db : {destino_.get(), actualizacion_.get()}) {
        if (!db || !db->Connected())
            continue;
        try {
            db->Close();
        } catch (const fb::Error&) {
            // A connection the server already dropped has nothing to keep.
        }
    }
    destino_.reset();
    actualizacion_.reset();
}

// Replaces destino_, closing the earlier connection first. It uses servidor_, so callers set that
// before. rutaDestino_ changes only once the open has succeeded; a failed open leaves it with its
// earlier value.
void Actualizador::Conectar(const QString& ruta, const QString& descripcion) {
    if (destino_ && destino_->Connected())
        destino_->Close();
    destino_ = std::make_unique<fb::Database>();
    Abrir(*destino_, basedatos::ConexionAdministrador(servidor_, ruta), descripcion);
    rutaDestino_ = ruta;
}

// Turns the engine's error into one that names the database in the user's terms, with the server
// and file it was tried on.
void Actualizador::Abrir(fb::Database& db, const fb::Conexion& conexion, const QString& descripcion) {
    try {
        db.Open(conexion);
    } catch (const fb::Error& e) {
        throw ErrorDeApertura(e, descripcion, conexion.ruta, servidor_);
    }
}

// Tells a requested stop from a real failure. The catch blocks ask it before showing a box or
// counting a failure, so ending the program does not look like a broken update.
bool Actualizador::Interrumpido() { return fb::Cancelado() || plataforma::TerminacionPedida(); }

// Called before Conectar on the till's files, which opens them afterwards. A refusal is logged at
// most and does not stop the caller.
void Actualizador::OtorgarPermisos(const QString& ruta) {
    const bool otorgados = basedatos::OtorgarPermisosUsuario(servidor_, ruta, kUsuarioMotor, kCuentaAdministrador,
                                                             basedatos::ClaveMotor());
    // The embedded engine (a developer's setting, QUORVI_SERVIDOR_LOCAL
    // empty) keeps the database-wide rights in the security database, which
    // a server running beside it holds: there a refusal is expected and the
    // connection that follows tells whether the rights are missing.
    if (!otorgados && !servidor_.isEmpty())
        Errores(QStringLiteral("No se pudieron otorgar los permisos de %1 en %2").arg(kCuentaAdministrador, ruta));
}

// Without the old folder it returns silently, which makes later runs do nothing. A failed rename,
// for instance because the new name already exists, is shown and logged, but the selection goes
// on.
void Actualizador::RenombrarCarpeta(const QString& carpeta, const QString& antigua, const QString& nueva) {
    const QString vieja = carpeta + u'/' + antigua;
    const QString nuevaRuta = carpeta + u'/' + nueva;
    if (!QFileInfo(vieja).isDir())
        return;
    MensajeDlg(QStringLiteral("Se cambiará el directorio de transferencia"), {}, mtInformation, mbOK);
    if (QDir().rename(vieja, nuevaRuta))
        MensajeDlg(QStringLiteral("Cambio exitoso"), {}, mtInformation, mbOK);
    else
        MostrarError(
            QStringLiteral("Error al intentar cambiar el directorio\rRenombre: %1\rPor:%2").arg(vieja, nuevaRuta));
}

// Only the file is wanted here: the database is created with the engine's account and closed at
// once, with no tables made.
void Actualizador::CrearBaseVacia(const QString& ruta) {
    fb::Database db;
    try {
        db.Create(basedatos::ConexionMotor(servidor_, ruta));
    } catch (const fb::Error& e) {
        throw ErrorDeApertura(e, QStringLiteral("la base de datos auxiliar"), ruta, servidor_, true);
    }
    db.Close();
}

// Opens everything for one program and leaves it ready for Actualizar. It starts by closing the
// previous selection and clearing its paths. On an error the catch falls through to Cerrar, so a
// false return leaves no half-open pair of connections.
bool Actualizador::Seleccionar(const QString& programa) {
    Cerrar();
    seleccionado_ = programa;
    rutaDestino_.clear();
    rutaPlantilla_.clear();
    try {
        if (!EsCaja()) {
            programa_ = Registro::Leer(kClaveRegistroAdministrador, QStringLiteral("Programa"));
            if (programa_.isEmpty()) {
                MostrarError(kNoHayAdministrador);
                return false;
            }
            // Set before the steps below, since CrearBaseVacia, Conectar and the error texts all
            // read servidor_.
            servidor_ = ServidorLocal();
            const QString almacen =
                DesEncriptar(Registro::Leer(kClaveRegistroAdministrador, QStringLiteral("Almacen")));
            RenombrarCarpeta(programa_, QStringLiteral("TransfiereSer"), QStringLiteral("TSer"));
            const QString copias = Ruta({programa_, u"BaseDeDatos", u"QVCOPS.PJQ"});
            if (!QFileInfo::exists(copias))
                CrearBaseVacia(copias);
            // The store code names the file: it is checked before it is used.
            Conectar(basedatos::ArchivoBaseTienda(Ruta({programa_, u"BaseDeDatos"}), almacen),
                     QStringLiteral("la base de datos de la tienda"));
            // Comes right after connecting because LeerVersion, below, and the change log work on
            // what this prepares.
            basedatos::CrearVersionYCambios(*destino_);
        } else {
            programa_ = Registro::Leer(kClaveRegistroCajas, QStringLiteral("Programa"));
            if (programa_.isEmpty()) {
                MostrarError(kNoHayCaja);
                return false;
            }
            servidor_ = ServidorLocal();
            RenombrarCarpeta(programa_, QStringLiteral("TransfiereCaja"), QStringLiteral("TCaja"));
            caja_ = DesEncriptar(Registro::Leer(kClaveRegistroCajas, QStringLiteral("Caja")));
            const QString usuarios = Ruta({programa_, u"BaseDeDatos", u"QVUSPS.PJQ"});
            if (!QFileInfo::exists(usuarios)) {
                CrearBaseVacia(usuarios);
                // Users are created only when the users file was missing and the server does not
                // accept the account yet, so an account that already works is left alone.
                if (!basedatos::VerificarUsuarioServidor(servidor_, kCuentaAdministrador,
                                                         basedatos::ClaveAdministrador()))
                    basedatos::CrearUsuariosBaseDatos(servidor_, usuarios, kUsuarioMotor, basedatos::ClaveMotor());
            }
            // Kept in a member so that UsarBaseEnUso(false) can come back to the template after
            // working on the day's file.
            rutaPlantilla_ = Ruta({programa_, u"BaseDeDatos", u"QVESTPS.PJQ"});
            OtorgarPermisos(rutaPlantilla_);
            Conectar(rutaPlantilla_, QStringLiteral("la plantilla de la caja"));
        }
        actualizacion_ = std::make_unique<fb::Database>();
        Abrir(*actualizacion_, basedatos::ConexionMotor(servidor_, carpetaPrograma_ + QStringLiteral("/dbupdate.aqw")),
              QStringLiteral("la base de datos de actualización"));
        // The value is not used: the read makes the selection fail here, with its message, when
        // the version cannot be read, instead of halfway through an update.
        LeerVersion();
        return true;
    } catch (const plataforma::Error& e) {
        if (!Interrumpido())
            MostrarError(e.Mensaje());
    }
    Cerrar();
    return false;
}

// Moves a selected till between its template and today's database, while actualizacion_ stays
// open. For the back office, or before a selection, it returns false and changes nothing. A
// failure closes both connections, so Seleccionar has to be called again before going on.
bool Actualizador::UsarBaseEnUso(bool enUso) {
    if (!EsCaja() || !actualizacion_)
        return false;
    try {
        const QString ruta =
            enUso ? basedatos::ArchivoBaseCaja(Ruta({programa_, u"BaseDeDatos"}), caja_, plataforma::Hoy())
                  : rutaPlantilla_;
        // The old file is released before the rights are granted on the new one; Conectar alone
        // would close it only after that.
        if (destino_ && destino_->Connected())
            destino_->Close();
        OtorgarPermisos(ruta);
        Conectar(ruta, enUso ? QStringLiteral("la base de datos del día de la caja")
                             : QStringLiteral("la plantilla de la caja"));
        LeerVersion();
        return true;
    } catch (const plataforma::Error& e) {
        if (!Interrumpido())
            MostrarError(e.Mensaje());
        Cerrar();
        return false;
    }
}

// Needs an open destino_. The read-only transaction ends with the method, so no lock is left for
// the updates that follow.
basedatos::VersionDestino Actualizador::LeerVersion() {
    fb::Transaction tr(*destino_, fb::Transaction::Modo::SoloLectura);
    return basedatos::LeerVersion(*destino_, tr);
}

std::vector<basedatos::FilaCambios> Actualizador::LeerCambios() {
    fb::Transaction tr(*destino_, fb::Transaction::Modo::SoloLectura);
    return basedatos::LeerRegistros(*destino_, tr);
}

// Runs one change and records the outcome. True means done now, or a duplicate row from a change
// already recorded as done; false means the failure was recorded and counted. avanzarVersion says
// whether VERSION may move to this change, and reejecucion only alters how a failure is logged. A
// requested stop is rethrown with nothing recorded.
bool Actualizador::AplicarCambio(const Cambio& c, bool avanzarVersion, bool reejecucion) {
    const QString version = c.version.Texto();
    const QString numero = TextoCambio(c.numero);
    try {
        if (basedatos::AplicarCambio(*destino_, c, avanzarVersion) > 0)
            Proceso(QStringLiteral("Cambio %1: se descartaron los restos de una creación interrumpida").arg(numero));
        Proceso(QStringLiteral("Cambio %1 %2 Hecho").arg(numero, c.descripcion));
        return true;
    } catch (const fb::Error& e) {
        // Cancelled, it is no failure: it runs again next time.
        if (Interrumpido())
            throw;
        // A fresh transaction for the log, separate from the change that failed, so the outcome
        // can be committed on its own.
        fb::Transaction registro(*destino_);
        // A duplicate row is the change's own only when the change is
        // recorded as done already; any other duplicate is a failure.
        if (fb::EsDuplicado(e) && basedatos::CambioHecho(*destino_, registro, c.numero)) {
            if (avanzarVersion)
                basedatos::AvanzarVersion(*destino_, registro, c);
            basedatos::RegistrarCambio(*destino_, registro, version, c.numero, basedatos::kHecho);
            registro.Commit();
            Errores(QStringLiteral("Cambio %1 %2. Actualizado ").arg(numero, c.descripcion));
            return true;
        }
        // Committed as a failure before returning, so the record stays even if the run ends at a
        // later change.
        basedatos::RegistrarCambio(*destino_, registro, version, c.numero, basedatos::kFallo);
        registro.Commit();
        ++fallos_;
        // A rerun puts the cause in the log line itself; a normal run passes it to the callback
        // apart.
        if (reejecucion)
            Errores(QStringLiteral("Fallo cambio %1 %2. Causa: %3").arg(numero, c.descripcion, e.Mensaje()));
        else
            Errores(QStringLiteral("Fallo cambio %1 %2").arg(numero, c.descripcion), e.Mensaje());
        return false;
    }
}

// Carries VERSION over changes already done once a gap is filled. With VERSION at 5, change 6 just
// rerun, 7 and 8 done earlier and 9 not, it moves to 6, 7 and 8 and stops at 9. Stopping at the
// first one not done keeps VERSION from passing a missing change.
void Actualizador::AvanzarSobreHechos() {
    const auto lista = EsCaja() ? basedatos::Lista::Caja : basedatos::Lista::Tienda;
    std::vector<Cambio> pendientes;
    {
        // The list is copied out in its own block, so both read transactions have ended before the
        // loop starts writing.
        fb::Transaction trDestino(*destino_, fb::Transaction::Modo::SoloLectura);
        fb::Transaction tr(*actualizacion_, fb::Transaction::Modo::SoloLectura);
        pendientes =
            basedatos::CambiosPendientes(*actualizacion_, tr, lista, basedatos::CambioActual(*destino_, trDestino));
    }
    for (const Cambio& c : pendientes) {
        // One transaction per change: if a later one fails, VERSION keeps the steps already
        // committed. Returning before the commit writes nothing.
        fb::Transaction tr(*destino_);
        if (!basedatos::CambioHechoEn(*destino_, tr, c.version.Texto(), c.numero))
            return;
        basedatos::AvanzarVersion(*destino_, tr, c);
        tr.Commit();
    }
}

// The whole run: suggested layouts for the back office, then the pending changes, then the fixed
// steps. True only when nothing failed. It may log "Proceso terminado" and still return false,
// because failures counted in fallos_ do not stop it.
bool Actualizador::Actualizar() {
    if (!Conectado())
        return false;
    // Reset on each run, so the result speaks of this run alone.
    fallos_ = 0;
    const auto lista = EsCaja() ? basedatos::Lista::Caja : basedatos::Lista::Tienda;
    try {
        if (!EsCaja())
            FormatosSugeridos();
        std::vector<Cambio> pendientes;
        {
            // The current change is read from the database being updated and the list from the
            // update database, hence two transactions on two connections.
            fb::Transaction trDestino(*destino_, fb::Transaction::Modo::SoloLectura);
            const double actual = basedatos::CambioActual(*destino_, trDestino);
            fb::Transaction tr(*actualizacion_, fb::Transaction::Modo::SoloLectura);
            pendientes = basedatos::CambiosPendientes(*actualizacion_, tr, lista, actual);
        }
        QString enMano = pendientes.empty() ? QString() : pendientes.front().version.Texto();
        // VERSION follows the changes only while every one of them applied:
        // it names the last change below which nothing is missing, so a
        // failed change is run again by the next run, and the later ones that
        // applied are skipped then.
        bool seguidos = true;
        // With 11, 12 and 13 pending and 12 failing, VERSION stays at 11 although 13 is applied.
        // The next run starts again from 12 and finds 13 already done.
        for (const Cambio& c : pendientes) {
            {
                fb::Transaction tr(*destino_);
                if (basedatos::CambioHechoEn(*destino_, tr, enMano, c.numero)) {
                    // After a failure, even a change found done must not move VERSION, or it would
                    // pass over the failed one.
                    if (seguidos)
                        basedatos::AvanzarVersion(*destino_, tr, c);
                    tr.Commit();
                    continue;
                }
            }
            enMano = c.version.Texto();
            // A failure is logged and counted in fallos_; the run goes on.
            if (!AplicarCambio(c, seguidos, false))
                seguidos = false;
        }
        // The fixed steps come after the numbered changes. A till without network (kCajaSinRed)
        // gets none of them.
        if (!EsCaja())
            ParteFija();
        else if (seleccionado_ == kCajaEnRed)
            Territorial();
        Proceso(QStringLiteral("Proceso terminado"));
    } catch (const plataforma::Error& e) {
        // Only logged, with no box that would hold up the program's end.
        if (Interrumpido()) {
            // Asked to end: what was running rolled back; no box.
            Errores(QStringLiteral("Actualización interrumpida: el programa recibió la orden de terminar."));
            return false;
        }
        MostrarError(QStringLiteral("No se pudo terminar la actualización de la base de datos.\r%1").arg(e.Mensaje()));
        return false;
    }
    // Changes and scripts that failed without stopping the run show up here.
    return fallos_ == 0;
}

// Runs one change by number, whether or not it was done before, on the open database. A number
// missing from the list is logged and gives false. AplicarCambio is told not to move VERSION;
// AvanzarSobreHechos then moves it as far as the changes done allow.
bool Actualizador::EjecutarCambio(basedatos::NumeroCambio numero) {
    if (!Conectado())
        return false;
    fallos_ = 0;
    const auto lista = EsCaja() ? basedatos::Lista::Caja : basedatos::Lista::Tienda;
    try {
        Cambio c;
        bool hallado = false;
        {
            fb::Transaction tr(*actualizacion_, fb::Transaction::Modo::SoloLectura);
            hallado = basedatos::BuscarCambio(*actualizacion_, tr, lista, numero, c);
        }
        if (!hallado) {
            Errores(QStringLiteral("Fallo cambio %1. Causa: no está en la base de datos de actualización")
                        .arg(TextoCambio(numero)));
            return false;
        }
        // VERSION moves only over changes with none missing below them.
        if (!AplicarCambio(c, false, true))
            return false;
        AvanzarSobreHechos();
        return true;
    } catch (const plataforma::Error& e) {
        if (!Interrumpido())
            MostrarError(e.Mensaje());
        return false;
    }
}

// ---- The back office's fixed part -------------------------------------------

QString Actualizador::LeerScript(const QString& archivo) {
    // A script that cannot be read raises an error. Its callers run inside Guardado, so this
    // counts as one failed script and does not end the update.
    QFile f(carpetaScripts_ + u'/' + archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw fb::Error(QStringLiteral("No se pudo leer el script %1: %2").arg(archivo, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

// Runs a step and turns its error into a count, a log line and the returned message; an empty
// result means success. A requested stop is rethrown, so Actualizar ends instead of going on to
// the next script.
QString Actualizador::Guardado(const QString& archivo, const std::function<void()>& paso) {
    try {
        paso();
        return {};
    } catch (const plataforma::Error& e) {
        if (Interrumpido())
            throw;
        ++fallos_;
        Errores(QStringLiteral("Fallo script %1").arg(archivo), e.Mensaje());
        return e.Mensaje();
    }
}

// The returned message is dropped: the failure is already logged and counted.
void Actualizador::Script(const QString& archivo) {
    Guardado(archivo, [&] { fb::Script(*destino_).Ejecutar(LeerScript(archivo), archivo); });
}

// Like Script, but a failure is also shown to the user in a box, and the run then goes on.
void Actualizador::Reparacion(const QString& archivo) {
    const QString error = Guardado(archivo, [&] { fb::Script(*destino_).Ejecutar(LeerScript(archivo), archivo); });
    if (!error.isEmpty())
        MensajeDlg(error, {}, mtError, mbOK);
}

// Creates or replaces a stored procedure from its file. nombre must be written as the catalogue
// keeps it, in capitals for an unquoted Firebird name: the lookup is exact, and a miss would
// choose CREATE for a procedure that exists.
void Actualizador::Procedimiento(const QString& nombre, const QString& archivo) {
    Guardado(archivo, [&] {
        // The file holds the procedure's text after its name; an empty one
        // leaves the procedure as it is.
        const QString texto = LeerScript(archivo);
        if (fb::DividirScript(texto).empty())
            return;
        fb::Transaction tr(*destino_);
        fb::Query q(*destino_, tr,
                    QStringLiteral("SELECT COUNT(*) AS FILAS FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :NOMBRE"));
        q.ParamByName(QStringLiteral("NOMBRE")).SetString(nombre);
        q.ExecQuery();
        const QString orden =
            q.FieldByName(QStringLiteral("FILAS")).AsInteger() > 0 ? QStringLiteral("ALTER") : QStringLiteral("CREATE");
        q.Close();
        // One arg call fills the three places together, so a "%1" inside the procedure's own text
        // is not taken for a placeholder.
        destino_->ExecuteImmediate(tr, QStringLiteral("%1 PROCEDURE %2 %3").arg(orden, nombre, texto.trimmed()));
        tr.Commit();
    });
}

// Not wrapped in Guardado: an error here leaves ParteFija, skips its remaining steps and ends
// Actualizar with a box, unlike a failed script.
void Actualizador::Sentencia(const QString& sql) { destino_->ExecuteImmediate(sql); }

// Expects a query giving a single count. As with Sentencia, its errors go up to the caller.
int Actualizador::Contar(const QString& sql) {
    fb::Transaction tr(*destino_, fb::Transaction::Modo::SoloLectura);
    return fb::Contar(*destino_, tr, sql);
}

// Runs before the numbered changes. A range is filled only when it is wholly empty, so a store
// that kept a single layout of a range does not get that range's script.
void Actualizador::FormatosSugeridos() {
    for (const FormatoSugerido& f : kFormatosSugeridos)
        if (Contar(QStringLiteral("SELECT COUNT(*) FROM FORMATOS WHERE CODIGO BETWEEN %1 AND %2")
                       .arg(f.desde)
                       .arg(f.hasta)) == 0)
            Script(QString::fromLatin1(f.archivo));
}

// Used by both the back office and the networked till. Once the data is there, the check makes it
// do nothing.
void Actualizador::Territorial() {
    // DEPARTAMENTO without rows is a run cut short: its rows come last.
    if (basedatos::FaltaDivisionTerritorial(*destino_))
        Guardado(QStringLiteral("territorial.sql"), [&] { basedatos::CrearDivisionTerritorial(*destino_); });
}

// The order matters: RETE_CREE is loaded before the rates are copied from it, and the menu is
// renumbered before the low options are deleted. Scripts and procedures that fail are counted and
// passed over; a failing Sentencia or Contar stops the rest.
void Actualizador::ParteFija() {
    // Every step leaves a database it already went over as it is, so a second
    // run changes nothing.
    Script(QStringLiteral("rete_cree.sql"));
    // IS DISTINCT FROM also treats a NULL rate as different, so an empty PORCENTAJE_CREE gets
    // filled, while rows that already match are not rewritten. EXISTS keeps a store whose activity
    // is not in the list from having its rate set to NULL.
    Sentencia(QStringLiteral(
        "UPDATE ALMACEN A SET A.PORCENTAJE_CREE = (SELECT R.TARIFA_CREE FROM RETE_CREE R "
        "WHERE R.CODIGO_ACT_ECONOMICA = A.ACTIVIDAD_CREE) "
        "WHERE A.ACTIVIDAD_CREE > 0 AND EXISTS (SELECT 1 FROM RETE_CREE R WHERE R.CODIGO_ACT_ECONOMICA = "
        "A.ACTIVIDAD_CREE AND R.TARIFA_CREE IS DISTINCT FROM A.PORCENTAJE_CREE)"));

    Procedimiento(QStringLiteral("GENERA_ASIENTO_DETALLADO"), QStringLiteral("genera_asiento_detallado.sql"));
    Procedimiento(QStringLiteral("GENERA_ASIENTO_DETALLADO_NIIF"), QStringLiteral("genera_asiento_detallado_niif.sql"));

    // The old menu numbering has its options under parents below 199.
    if (Contar(QStringLiteral("SELECT COUNT(*) FROM MENUPRINCIPAL WHERE OPCION_PADRE < 199")) > 8)
        Script(QStringLiteral("menu_renumeracion.sql"));
    // Must follow the renumbering: options still numbered below 200 at this point are removed,
    // from the users' menus first and then from the main one.
    Sentencia(QStringLiteral("DELETE FROM MENUUSR WHERE NUMERO_OPCION < 200"));
    Sentencia(QStringLiteral("DELETE FROM MENUPRINCIPAL WHERE NUMERO_OPCION < 200"));

    Territorial();

    Script(QStringLiteral("inv_briva.sql"));
    Script(QStringLiteral("movimiento_ventas.sql"));
    {
        // One transaction for the four codes, so either all are written or none.
        fb::Transaction tr(*destino_);
        fb::Query q(*destino_, tr,
                    QStringLiteral("UPDATE OR INSERT INTO RETE_CREE (CODIGO_ACT_ECONOMICA, NOMBRE_ACT_ECONOMICA, "
                                   "TARIFA_CREE) VALUES (:CODIGO, :NOMBRE, 0) MATCHING (CODIGO_ACT_ECONOMICA)"));
        // MATCHING on the code updates a row that is already there instead of adding a second one,
        // and sets its rate back to 0 whatever rete_cree.sql loaded.
        for (const ActividadSinCree& a : kActividadesSinCree) {
            q.ParamByName(QStringLiteral("CODIGO")).SetInteger(a.codigo);
            q.ParamByName(QStringLiteral("NOMBRE")).SetString(QString::fromUtf16(a.nombre));
            q.ExecQuery();
        }
        tr.Commit();
    }

    // Gives the 1015 layout only to stores whose credit note format is 0; another number, or NULL,
    // is left as it is.
    Sentencia(QStringLiteral("UPDATE ALMACEN SET FORMATO_NOTA_CREDITO = 1015 WHERE FORMATO_NOTA_CREDITO = 0"));

    // Photos stay: the old step that emptied PRODUCTO.FOTO on every run lost
    // every picture the users had loaded.

    Script(QStringLiteral("procedimientos_inventario.sql"));
    // These two go through Reparacion, so the user sees a failure at once and not only in the log.
    Reparacion(QStringLiteral("clientes_ciudad.sql"));
    Reparacion(QStringLiteral("cuenta_documento.sql"));
    Script(QStringLiteral("reafectacion.sql"));

    // A number already in plain form, such as "12", equals its converted text and is not written
    // again on later runs.
    Sentencia(NormalizarConsecutivo(QStringLiteral("CONSECUTIVO_COTIZACION")));
    Sentencia(NormalizarConsecutivo(QStringLiteral("CONSECUTIVO_SEPARACION")));

    Script(QStringLiteral("procedimientos_consultas.sql"));
}

}  // namespace actualizacion
