#pragma once
// The run of the database updater Actualiza: which databases the install
// has, the connection to the chosen one and to the update database
// dbupdate.aqw beside the program, the pending numbered changes applied in
// order with their bookkeeping, the re-run of a failed change, and the back
// office's fixed part (default print layouts, withholding rates, procedures,
// menu, territorial codes and data repairs).
//
// The install's folders and codes come from the registry store (keys
// "Software Voviri De Venta Administrador" and "... Cajas"); the files are
// opened through this machine's server, plataforma::ServidorLocal()
// ("127.0.0.1" unless QUORVI_SERVIDOR_LOCAL says otherwise; empty for the
// embedded engine).
#include "database/CambiosNumerados.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace actualizacion {

inline const QString kAdministrador = QStringLiteral("Administrador");
inline const QString kCajaEnRed = QStringLiteral("Caja en red");
inline const QString kCajaSinRed = QStringLiteral("Caja sin red");

// The fixed part's scripts built into the program.
QString CarpetaScripts();

// The engine's error of opening (or, with crear, creating) the file at ruta
// (a connection path) through servidor, after our Spanish words on what was
// opened ("la base de datos de actualización") and where, or on the server
// that could not be reached; the engine's codes stay.
fb::Error ErrorDeApertura(const fb::Error& error, const QString& descripcion, const QString& ruta,
                          const QString& servidor, bool crear = false);

class Actualizador {
public:
    // Lines for the "Proceso" memo.
    using SalidaProceso = std::function<void(const QString& linea)>;
    // Lines for the "Errores" memo, with the engine's message when the line
    // does not carry it.
    using SalidaErrores = std::function<void(const QString& linea, const QString& causa)>;

    // carpetaPrograma holds dbupdate.aqw; carpetaScripts the fixed part's
    // scripts (the built-in ones when empty).
    explicit Actualizador(QString carpetaPrograma, QString carpetaScripts = {});
    ~Actualizador();
    Actualizador(const Actualizador&) = delete;
    Actualizador& operator=(const Actualizador&) = delete;

    void AlProceso(SalidaProceso salida) { proceso_ = std::move(salida); }
    void AlErrores(SalidaErrores salida) { errores_ = std::move(salida); }

    // The start: the update database and the installation are checked and
    // the list of programs is filled. False when the start stops (its message
    // has been shown). argumento is the command line's "A", "C" or empty.
    // Raises plataforma::ErrorRegistro when the settings store cannot be read
    // (the program's entry shows it and ends).
    [[nodiscard]] bool Iniciar(const QString& argumento);
    bool HayBaseActualizacion() const { return hayBaseActualizacion_; }
    const QStringList& Programas() const { return programas_; }

    // Opens the program's database and the update database. False when one
    // could not be opened (the error box has been shown): nothing is offered.
    [[nodiscard]] bool Seleccionar(const QString& programa);
    const QString& Seleccionado() const { return seleccionado_; }
    bool EsCaja() const { return seleccionado_ == kCajaEnRed || seleccionado_ == kCajaSinRed; }
    bool Conectado() const;
    // Till only: today's station database in place of the till template.
    [[nodiscard]] bool UsarBaseEnUso(bool enUso);
    // The database the run changes, as its path.
    const QString& RutaDestino() const { return rutaDestino_; }

    basedatos::VersionDestino LeerVersion();
    std::vector<basedatos::FilaCambios> LeerCambios();

    // Applies the pending changes and, for the back office, the fixed part.
    // True when nothing failed. VERSION ends at the last change below which
    // every change applied; the failed ones run again next time.
    [[nodiscard]] bool Actualizar();
    // Runs one change again (a failed one, from the grid). True when it is
    // now applied.
    [[nodiscard]] bool EjecutarCambio(basedatos::NumeroCambio numero);

private:
    void Proceso(const QString& linea);
    void Errores(const QString& linea, const QString& causa = {});
    // An error box, also logged among the errors.
    void MostrarError(const QString& texto);

    void Cerrar();
    // Opens the target; descripcion ("la base de datos de la tienda") goes
    // into the message of a failure.
    void Conectar(const QString& ruta, const QString& descripcion);
    void Abrir(fb::Database& db, const fb::Conexion& conexion, const QString& descripcion);
    // The program was asked to end: the run stops without boxes.
    static bool Interrumpido();
    void RenombrarCarpeta(const QString& carpeta, const QString& antigua, const QString& nueva);
    void CrearBaseVacia(const QString& ruta);
    // Grants QUORVIADMON every right on the file as SYSDBA; a server's
    // refusal is logged among the errors (the connection that follows may
    // still work).
    void OtorgarPermisos(const QString& ruta);
    // One change and its bookkeeping (basedatos::AplicarCambio); a failure is
    // recorded "Fallo" and logged. VERSION moves to it with avanzarVersion.
    bool AplicarCambio(const basedatos::Cambio& cambio, bool avanzarVersion, bool reejecucion);
    // Moves VERSION over the changes after it that are recorded "Hecho".
    void AvanzarSobreHechos();

    void FormatosSugeridos();
    void ParteFija();
    void Territorial();
    QString LeerScript(const QString& archivo);
    // Runs a step of the fixed part; a failure is logged and counted and the
    // run goes on. Returns the engine's message of the failure, else empty.
    QString Guardado(const QString& archivo, const std::function<void()>& paso);
    // A guarded script: on failure its work is rolled back, the failure is
    // logged and the run goes on.
    void Script(const QString& archivo);
    void Procedimiento(const QString& nombre, const QString& archivo);
    // A repair whose failure is also shown in an error box.
    void Reparacion(const QString& archivo);
    // A plain statement: its failure ends the run.
    void Sentencia(const QString& sql);
    int Contar(const QString& sql);

    QString carpetaPrograma_;
    QString carpetaScripts_;
    SalidaProceso proceso_;
    SalidaErrores errores_;
    bool hayBaseActualizacion_ = false;
    QStringList programas_;
    QString seleccionado_;
    QString programa_;  // the chosen program's folder
    QString servidor_;
    QString caja_;
    QString rutaDestino_;
    QString rutaPlantilla_;
    int fallos_ = 0;
    std::unique_ptr<fb::Database> destino_;
    std::unique_ptr<fb::Database> actualizacion_;
};

}  // namespace actualizacion
