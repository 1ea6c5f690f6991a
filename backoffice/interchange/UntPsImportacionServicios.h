#pragma once
// TFrmPsImportacionServicios ("Importacion de cartilla de servicios",
// option 1256): the services catalog's import on the base import screen.
// Its "Formatos" tab adds RdGrpImportar (one key: "Código") and ChkUpdate
// with the update boxes GrpUpdate ("Edt" + column). The rows, the checks and
// the writing are TImportacionServicios's
// (backoffice/interchange/ImportacionCatalogos.h). Closing the screen shows
// the products module of the main menu.
#include "backoffice/interchange/ImportacionCatalogos.h"
#include "backoffice/interchange/UntImportaciones.h"

#include <memory>

namespace Ui {
class TFrmPsImportacionServicios;
}

class TFrmPsImportacionServicios : public TFrmImportacionConActualizacion {
    Q_OBJECT
public:
    TFrmPsImportacionServicios();
    ~TFrmPsImportacionServicios() override;

    void FormClose() override;

private:
    std::unique_ptr<Ui::TFrmPsImportacionServicios> opciones_;
};

extern TFrmPsImportacionServicios* FrmPsImportacionServicios;
