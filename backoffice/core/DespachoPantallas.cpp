/*
 * Keeps a table from form class name to the function that makes the screen, and provides the
 * window shown for an option that has no screen. Makers must be registered before they are looked
 * up.
 */
#include "backoffice/core/DespachoPantallas.h"

#include "ui_UntPantallaPendiente.h"

#include <QHash>
#include <QMdiSubWindow>

namespace {

// The table is built on first use, so registering does not depend on the order in which static
// objects are initialised.
QHash<QString, TFabricaPantalla>& Fabricas() {
    static QHash<QString, TFabricaPantalla> fabricas;
    return fabricas;
}

}  // namespace

void RegistrarPantalla(const QString& clase, TFabricaPantalla fabrica) { Fabricas().insert(clase, std::move(fabrica)); }

// An unknown class gives an empty function; the caller must test it, since calling it throws
// std::bad_function_call.
TFabricaPantalla FabricaPantalla(const QString& clase) { return Fabricas().value(clase); }

TFrmPantallaPendiente::TFrmPantallaPendiente(const QString& clase, int opcion, const QString& titulo)
    : ui_(std::make_unique<Ui::TFrmPantallaPendiente>()),
      clase_(clase),
      opcion_(opcion) {
    ui_->setupUi(this);
    setObjectName(clase);
    // A title of blanks counts as none: option 1200 is then captioned "Opción 1200".
    setWindowTitle(titulo.trimmed().isEmpty() ? QStringLiteral("Opción %1").arg(opcion) : titulo);
    // The user knows the option by its menu caption, not by its form.
    ui_->LblPantalla->setText(
        titulo.trimmed().isEmpty()
            ? QStringLiteral("La opción %1 aún no está disponible en esta versión.").arg(opcion)
            : QStringLiteral("La opción \"%1\" aún no está disponible en esta versión.").arg(titulo.trimmed()));
    connect(ui_->BtnCerrar, &QPushButton::clicked, this, &TFrmPantallaPendiente::Cerrar);
}

void TFrmPantallaPendiente::Cerrar() {
    // In the MDI area the window around it closes (and frees both).
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

TFrmPantallaPendiente::~TFrmPantallaPendiente() = default;

QString TFrmPantallaPendiente::Texto() const { return ui_->LblPantalla->text(); }
