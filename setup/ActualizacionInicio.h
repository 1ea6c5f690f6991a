#pragma once
// The start-up update of the back office and the till: the pending numbered
// changes of dbupdate.aqw applied to one open database, each recorded in its
// CAMBIOS table, its VERSION row moved past each change that ran or was
// skipped as long as none before it failed: a failed change is tried again at
// the next start. Kind 'A' (back-office
// login) and 'S' (networked till's shift closing) apply the store list to
// the store database; kind 'C' applies the till list to a till database and
// then gives it the territorial division when it lacks it.
#include "platform/Firebird.h"

#include <QChar>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace actualizacion {

// The install paths of this run, from the registry key of the kind (the
// back office's for 'A', read by LeerRutasPos; the till's otherwise, read by
// LeerRegRutas); all empty when the key is missing.
struct TRutas {
    QString BaseDatos;  // "Base de datos"
    QString Programa;
    QString Servidor;  // the server the update database is opened through; empty: embedded
    QString Tipo;
    QString BaseDatosServidor;  // kinds 'C' and 'S' only
    bool ConServidor = false;   // the till key names a server: its copy of the changes is used
};

TRutas LeerRutas(QChar tipo);

// The back office's own install as kind 'C' takes it: a back-office machine
// brings a till's day file up to date with the till list of its own
// dbupdate.aqw (through the back office's server), with or without a till
// installed beside it. Programa is empty when the back office is not
// installed.
TRutas RutasCajaDelAdministrador();

class ActualizacionInicio {
public:
    // Progress in per cent and the text to show.
    using Progreso = std::function<void(int porcentaje, const QString& texto)>;

    // destino must stay open while this object lives. Without rutas the
    // install is read from the kind's registry key (LeerRutas).
    ActualizacionInicio(fb::Database& destino, QChar tipo);
    ActualizacionInicio(fb::Database& destino, QChar tipo, const TRutas& rutas);
    ~ActualizacionInicio();
    ActualizacionInicio(const ActualizacionInicio&) = delete;
    ActualizacionInicio& operator=(const ActualizacionInicio&) = delete;

    // Reads the install and opens the update database. False when there is
    // nothing to do: the module or the update database is missing (its error
    // box has been shown) or the database is at the last change. Raises
    // fb::Error when the update database cannot be opened or read.
    [[nodiscard]] bool Preparar();

    // Applies the pending changes, telling the progress after each. Raises
    // fb::Error when the update database or the bookkeeping fails, or when the
    // program is asked to end (fb::Cancelado()); a failing change statement
    // does not raise.
    void Ejecutar(const Progreso& progreso);

private:
    fb::Database& destino_;
    QChar tipo_;
    std::optional<TRutas> rutas_;
    std::unique_ptr<fb::Database> actualizacion_;
};

}  // namespace actualizacion

class QWidget;

// Applies the pending numbered changes of kind 'A' (store database at the
// back-office login), 'C' (a till database) or 'S' (the store database at a
// networked till's shift closing) to the open database, showing the progress
// window modally over propietario; shows nothing when no change is pending.
// The window is TFrmPsActualizacion of setup_forms, which defines this entry
// (its callers link setup_forms). texto is not read. A failure of the run itself is shown in an error box and
// gives false (a failing change statement does not: it is recorded and the
// run goes on). Raises fb::Error when the update database cannot be opened.
bool ActualizarBaseDatos(QWidget* propietario, fb::Database& base, QChar tipo, const QString& texto);
