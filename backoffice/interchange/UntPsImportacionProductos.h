#pragma once
// TFrmPsImportacionProductos ("Importación de cartilla de productos", option
// 1255): the products catalog's import on the base import screen. Its
// "Formatos" tab adds RdGrpImportar (the key that tells an existing
// product: "Código y subcódigo", "Referencia", "Código de barras") and
// ChkUpdate with the update boxes GrpUpdate ("Edt" + column); choosing the
// barcode key unticks the "Código de barras" box, and ticking that box
// while the key is the barcode sets the key back to code and subcode. The
// rows, the checks and the writing are TImportacionProductos's
// (backoffice/interchange/ImportacionCatalogos.h). Closing the screen shows
// the products module of the main menu.
#include "backoffice/interchange/ImportacionCatalogos.h"
#include "backoffice/interchange/UntImportaciones.h"

#include <memory>

namespace Ui {
class TFrmPsImportacionProductos;
}

class TFrmPsImportacionProductos : public TFrmImportacionConActualizacion {
    Q_OBJECT
public:
    TFrmPsImportacionProductos();
    ~TFrmPsImportacionProductos() override;

    void FormClose() override;
    void RdGrpImportarClick();
    void EdtCodigo_barrasClick();

    // The key chosen in RdGrpImportar.
    TLlaveProducto Llave() const;
    void SetLlave(TLlaveProducto llave);

protected:
    TOpcionesImportacion Opciones() const override;
    QString ClaveFila() override;

private:
    std::unique_ptr<Ui::TFrmPsImportacionProductos> opciones_;
    QCheckBox* casillaBarras_ = nullptr;
};

extern TFrmPsImportacionProductos* FrmPsImportacionProductos;
