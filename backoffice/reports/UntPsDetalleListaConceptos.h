#pragma once
// TFrmPsDetalleListaConceptos: the name of a new expense concept, docked at
// the bottom of the concept screen. "Nombre del concepto" is the row's
// MAC_DESCRIPCION (at most 60 characters; Enter moves on); "Aceptar",
// enabled only while the name is not blank, and "Cancelar" hand the outcome
// to the screen (OnAceptar, OnCancelar). It frees itself when closed.
#include "common/DataSet.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
namespace datos {
class TEnlaceEditores;
}

namespace Ui {
class TFrmPsDetalleListaConceptos;
}

class TFrmPsDetalleListaConceptos : public QWidget {
    Q_OBJECT
public:
    // tabla: the concepts' table, its new row inserted.
    TFrmPsDetalleListaConceptos(datos::TDataSet& tabla, QWidget* padre);
    ~TFrmPsDetalleListaConceptos() override;

    QLineEdit* EdtNombre() const;
    QPushButton* BtnAceptar() const;
    QPushButton* BtnCancelar() const;

    std::function<void()> OnAceptar;
    std::function<void()> OnCancelar;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsDetalleListaConceptos> ui_;
    datos::TEnlaceEditores* enlace_;
};
