#pragma once
// TFrmPsImportacionUsuarios ("Importación de usuarios", option 4243): the
// users' import on the base import screen, default file "Exportacion de
// usuarios.XLSX". Its "Formatos" tab adds ChkUpdate with the 21 update boxes
// GrpUpdate ("Edt" + field; never the password). The rows, the checks and
// the writing are TImportacionUsuarios's
// (backoffice/interchange/ImportacionClientes.h). Closing the screen shows
// the tools module of the main menu.
#include "backoffice/interchange/ImportacionClientes.h"
#include "backoffice/interchange/UntImportaciones.h"

#include <memory>

namespace Ui {
class TFrmPsImportacionUsuarios;
}

class TFrmPsImportacionUsuarios : public TFrmImportacionConActualizacion {
    Q_OBJECT
public:
    TFrmPsImportacionUsuarios();
    ~TFrmPsImportacionUsuarios() override;

    void FormClose() override;

private:
    std::unique_ptr<Ui::TFrmPsImportacionUsuarios> opciones_;
};

extern TFrmPsImportacionUsuarios* FrmPsImportacionUsuarios;
