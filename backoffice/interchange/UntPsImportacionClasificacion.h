#pragma once
// TFrmPsImportacionClasificacion ("Importación de clasificación", option
// 1254): the classifications' import on the base import screen, with the
// base's default file. Its "Formatos" tab adds ChkUpdate with the update
// boxes GrpUpdate ("Edt" + column). The rows, the checks (the code against
// the classification structure read as the screen opens) and the writing,
// parents before children, are TImportacionClasificacion's
// (backoffice/interchange/ImportacionCatalogos.h). After "Guardar" it says
// "Proceso concluido con exito."; closing the screen shows the products
// module of the main menu.
#include "backoffice/interchange/ImportacionCatalogos.h"
#include "backoffice/interchange/UntImportaciones.h"

#include <memory>

namespace Ui {
class TFrmPsImportacionClasificacion;
}

class TFrmPsImportacionClasificacion : public TFrmImportacionConActualizacion {
    Q_OBJECT
public:
    TFrmPsImportacionClasificacion();
    ~TFrmPsImportacionClasificacion() override;

    void FormClose() override;

protected:
    void ImportacionGuardada() override;

private:
    std::unique_ptr<Ui::TFrmPsImportacionClasificacion> opciones_;
};

extern TFrmPsImportacionClasificacion* FrmPsImportacionClasificacion;
