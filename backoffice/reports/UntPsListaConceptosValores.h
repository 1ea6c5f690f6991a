#pragma once
// TFrmPsListaConceptosValores ("Valores"): the monthly values of the expense
// concepts. Enter in the month-and-year edit lists every concept but the
// three fixed ones with its value of that month (kept on the month's last
// day); "Valor" takes amounts of 0 or more, a refused text gives its message
// in its cell and is not kept. "Aceptar" writes the values changed (a 0
// too) in the concept screen's transaction and commits it; "Cancelar" and
// Escape in the grid close without writing.
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ClientDataSet.h"
#include "common/ModeloDataSet.h"

#include <QDialog>

#include <memory>

class QPushButton;
namespace datos {
class TDBCaptura;
class TQvFecha;
}  // namespace datos

namespace Ui {
class TFrmPsListaConceptosValores;
}

class TFrmPsListaConceptosValores : public QDialog {
    Q_OBJECT
public:
    TFrmPsListaConceptosValores(TTransaccionPantalla& datos, QWidget* propietario);
    ~TFrmPsListaConceptosValores() override;

    datos::TClientDataSet CdsValores;
    datos::TQvFecha* CxFecha() const;
    datos::TDBCaptura* GrdValores() const;
    QPushButton* BtnAceptar() const;
    QPushButton* BtnCancelar() const;
    // The day the chosen month's values are kept on.
    QDate FechaValores() const;

    // Enter in the date edit: the concepts with their values of the month.
    void CargarValores();
    void BtnAceptarClick();
    void BtnCancelarClick();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsListaConceptosValores> ui_;
    TTransaccionPantalla& datos_;
    datos::TModeloDataSet modelo_;
    QDate cargada_;
};
