#pragma once
// TFrmPsConfiguraTeclas, "Configuración de teclas" (option 5239): the till's
// function keys (FUNCIONXTECLA), sorted by the function's description. The
// column "TECLAS" names each key ("Ctrl + C", "F5", "Enter") and offers the
// key list in a drop-down; a key another function holds is refused with
// that function's name and the old key stays; a free key is stored and
// committed at once. ESTADO is a check box ("A" ticked, "I" not): the till
// runs only active functions; it is committed when the screen closes. The
// popup shows the grid in the report preview ("Vista preliminar", Ctrl+P),
// exports it ("Guardar como", Ctrl+G) and prints it ("Imprimir", Ctrl+I),
// under the company heading. Esc closes. Only the keys and ESTADO
// change; rows the table gains later show as it holds them.
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ModeloDataSet.h"

#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QTableView;
namespace Ui {
class TFrmPsConfiguraTeclas;
}

inline const QString kTeclaOcupada = QStringLiteral("La función (%1) ya posee esta tecla. Seleccione otra tecla.");

class TFrmPsConfiguraTeclas : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsConfiguraTeclas(QWidget* padre = nullptr);
    ~TFrmPsConfiguraTeclas() override;

    TTablaBD& Tabla() { return *tabla_; }
    datos::TModeloDataSet& Modelo() { return modelo_; }
    QTableView* Grilla() const;
    QMenu* Popup() const { return popup_; }

    // The key chosen for the current row by its name (the key list's text):
    // refused with kTeclaOcupada when another function has it, else stored
    // and committed. False when nothing changed.
    bool AsignarTecla(const QString& nombre);
    // Ticks or unticks ESTADO of the current row.
    void CambiarEstado();
    // The grid under the company heading and "Configuración de teclas": in
    // the report preview, on the printer.
    void MnuVistaPreliminarClick();
    void MnuImprimirClick();
    void MnuGuardarComoClick();
    // Closes the screen (its MDI window too), committing.
    void Cerrar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    static QString TituloImpresion();

    std::unique_ptr<Ui::TFrmPsConfiguraTeclas> ui_;
    TTransaccionPantalla datos_;
    std::unique_ptr<TTablaBD> tabla_;
    datos::TModeloDataSet modelo_;
    QMenu* popup_ = nullptr;
};
