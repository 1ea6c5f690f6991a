#pragma once
// The screens the main window's dispatcher (TFrmPsPrincipal::AbrirOpcion)
// makes, by form class name as the option table (backoffice/core/MenuPrincipal.h,
// TablaOpciones) names them.
//
// A screen joins by one line in RegistrarPantallasBackroom
// (PantallasBackroom.cpp): its class name and a maker that returns a new
// instance without parent and without any property set; the screen sets its
// own global variable (FrmPsCartillaProductos = this) in its constructor and
// reads the option that opened it from OpcionSeleccionada when it serves
// several. The dispatcher shows a modal option's screen with exec() when it
// is a QDialog (shown window-modal otherwise) and adds every other one to the
// frame's MDI area, freed when it closes.
//
// A class with no maker opens TFrmPantallaPendiente, which says which screen
// the option stands for: nothing crashes and nothing is left half made.
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace Ui {
class TFrmPantallaPendiente;
}

using TFabricaPantalla = std::function<QWidget*()>;

// Adds or replaces the maker of a form class.
void RegistrarPantalla(const QString& clase, TFabricaPantalla fabrica);
// The maker of a class; empty when the screen is not built yet.
TFabricaPantalla FabricaPantalla(const QString& clase);
// Registers every screen the back office has (once per process).
void RegistrarPantallasBackroom();

// The stand-in of a screen not built yet: its caption is the option's menu
// caption and its text names the option by that caption (by its number when
// it has none); the class it stands for is Clase(), for the tests.
class TFrmPantallaPendiente : public QDialog {
    Q_OBJECT
public:
    TFrmPantallaPendiente(const QString& clase, int opcion, const QString& titulo);
    ~TFrmPantallaPendiente() override;
    const QString& Clase() const { return clase_; }
    // The option it was opened for (OpcionSeleccionada as it was made).
    int Opcion() const { return opcion_; }
    QString Texto() const;
    // Its "Cerrar" button: closes it, with its MDI window when it has one.
    void Cerrar();

private:
    std::unique_ptr<Ui::TFrmPantallaPendiente> ui_;
    QString clase_;
    int opcion_;
};
