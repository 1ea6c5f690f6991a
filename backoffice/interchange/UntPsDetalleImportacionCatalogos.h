#pragma once
// TFrmPsDetalleImportacionCatalogos ("Detalle Importacion Catálogos"): the
// import of a two-column file (code; description) into one e-invoicing
// standard catalog (TImportacionEstandar). The file is chosen and read as the
// screen is made, with the import screens' readers and dialog: the accepted
// rows show on "Datos a transfereir", the refused ones on "Lista de errores"
// under the heading "Errores generados al importar la información del
// archivo". "  Aceptar  " (enabled with at least one accepted row) writes
// them with the import screens' progress window in the screen's own
// transaction, committed once, and closes; a row the database refuses is
// reported with its code and the others are written. "  Cancelar  " closes
// without writing.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/interchange/ImportacionEstandar.h"
#include "common/ClientDataSet.h"

#include <QDialog>

#include <memory>

class QPushButton;
class QTabWidget;
class QTextEdit;

namespace Ui {
class TFrmPsDetalleImportacionCatalogos;
}

namespace datos {
class TDBLista;
}

class TFrmPsDetalleImportacionCatalogos : public QDialog {
    Q_OBJECT
public:
    // pagina: 0 UNSPSC, 1 GTIN, 2 tariff headings, 3 units.
    explicit TFrmPsDetalleImportacionCatalogos(int pagina, QWidget* padre = nullptr);
    ~TFrmPsDetalleImportacionCatalogos() override;

    datos::TClientDataSet& CdsImportacion() { return cds_; }
    QPushButton* BtnAceptar() const;
    QPushButton* BtnCancelar() const;
    QTabWidget* PgcDetalle() const;
    datos::TDBLista* ViewImportacion() const;
    QTextEdit* ReListaErrores() const;
    QString TextoErrores() const;

    void BtnAceptarClick();

private:
    void Leer();

    std::unique_ptr<Ui::TFrmPsDetalleImportacionCatalogos> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    std::unique_ptr<TImportacionEstandar> importacion_;
    datos::TClientDataSet cds_;
    int numeroLinea_ = 1;
};
