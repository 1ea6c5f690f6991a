#pragma once
// TFrmPsEstructuraClasificacion ("Estructutra clasificación"): the code
// structure of the classifications (ESTRUCTURA_CLASIFICACION) edited in
// place in one data-entry grid: "NIVEL" (not editable, ascending) and
// "DIGITOS" (digits only); the editor is always shown, Enter goes to the
// next cell and past the last row adds a level; an empty structure starts
// with level 1. Once a product exists the structure cannot change: the grid
// and "Aceptar" are disabled. "Aceptar" posts and commits the screen's work,
// "Cancelar" and Esc in the grid leave it rolled back; a structure over 40
// digits or a changed level that has classifications is refused with its
// message and the row stays in edit.
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ModeloDataSet.h"

#include <QWidget>

#include <memory>

class QPushButton;

namespace datos {
class TDBCaptura;
}
namespace Ui {
class TFrmPsEstructuraClasificacion;
}

class TFrmPsEstructuraClasificacion : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsEstructuraClasificacion(QWidget* padre = nullptr);
    ~TFrmPsEstructuraClasificacion() override;

    TTransaccionPantalla& Datos() { return *datos_; }
    TTablaBD& Tabla() { return *tabla_; }
    datos::TDBCaptura* Grilla() const;
    QPushButton* CxBtnAceptar() const;
    QPushButton* CxBtnCancelar() const;

    // Posts a pending row and commits; a refused row keeps the form open.
    void cxBtnAceptarClick();
    // Rolls the screen's work back and closes.
    void cxBtnCancelarClick();
    // Closes the form (with its MDI window).
    void Cerrar();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstructuraClasificacion> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    TTablaBD* tabla_ = nullptr;
    datos::TModeloDataSet modelo_;
    bool mostrado_ = false;
    QString errorPendiente_;
};
