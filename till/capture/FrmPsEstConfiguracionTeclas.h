#pragma once
// TFrmPsEstConfiguracionTeclas ("Teclas rápidas"): the list of the
// function codes a screen has keys for, with the keys' names, from the
// station file's FUNCIONXTECLA (LeerListaFunciones, TeclasFuncion.h). The
// capture screen (ClaseFunciones 1) and the tender (2) create it for one
// use, show it modally, read Tag and FuncionElegida and free it. Keys go
// through the station's bindings: function 12 picks the focused row
// (Tag 1), function 14 closes (Tag 0). The window is 19 pixels a row plus 48
// high.
#include "common/ClientDataSet.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstConfiguracionTeclas;
}

class TFrmPsEstConfiguracionTeclas : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstConfiguracionTeclas(QWidget* propietario = nullptr);
    ~TFrmPsEstConfiguracionTeclas() override;

    qint16 ClaseFunciones = 1;
    qint16 FuncionElegida = 0;
    int Tag = 0;
    datos::TClientDataSet IBQyFunciones;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void FormShow();
    bool Tecla(QKeyEvent* evento);

    std::unique_ptr<Ui::TFrmPsEstConfiguracionTeclas> ui_;
};
