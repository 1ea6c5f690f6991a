#pragma once
// TFrmPsImportacionClientes ("Importación de clientes", option 2203): the
// customers' import on the base import screen, default file
// "CartillaClientes.txt". Its "Formatos" tab adds ChkUpdate with the 34
// update boxes GrpUpdate ("Edt" + field). The rows, the checks and the
// writing are TImportacionClientes's
// (backoffice/interchange/ImportacionClientes.h). Closing the screen shows
// the customers module of the main menu.
#include "backoffice/interchange/ImportacionClientes.h"
#include "backoffice/interchange/UntImportaciones.h"

#include <memory>

namespace Ui {
class TFrmPsImportacionClientes;
}

class TFrmPsImportacionClientes : public TFrmImportacionConActualizacion {
    Q_OBJECT
public:
    TFrmPsImportacionClientes();
    ~TFrmPsImportacionClientes() override;

    void FormClose() override;

private:
    std::unique_ptr<Ui::TFrmPsImportacionClientes> opciones_;
};

extern TFrmPsImportacionClientes* FrmPsImportacionClientes;
