#pragma once
// TFrmPsEInvoicingCatalog (option 6205, "Catálogos para Facturación
// Electrónica"): the e-invoicing standard catalogs. The list "Categoria"
// switches between the products' and services' codes ("Articulos/Servicios":
// UNSPSC, GTIN, tariff headings, units of measure) and the invoice capture's
// ("Captura de Factura": the payment means, read-only). On a standard page
// "Activo" is a check box posted as it is clicked; the popup creates and
// modifies a code (TFrmPsEInvoicingCatalogInsertModify), exports the page's
// list (ExportarGrilla) and imports a file into the page's catalog
// (TFrmPsDetalleImportacionCatalogos), after which the page is read again.
// Everything runs in the screen's own transaction, committed as the screen
// closes (pending edits posted first) and after each code accepted in the
// dialog. The screen frees itself when closed.
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ModeloDataSet.h"

#include <QWidget>

#include <array>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QTabWidget;
class TGrillaCartilla;

namespace Ui {
class TFrmPsEInvoicingCatalog;
}

class TFrmPsEInvoicingCatalog : public QWidget {
    Q_OBJECT
public:
    // The payment means' page, after the four standard ones.
    static constexpr int kPaginaMediosPago = 4;

    TFrmPsEInvoicingCatalog();
    ~TFrmPsEInvoicingCatalog() override;

    Ui::TFrmPsEInvoicingCatalog& Controles() { return *ui_; }
    TTransaccionPantalla& Datos() { return *datos_; }
    // The page shown: 0 to 3 the standard catalogs, kPaginaMediosPago.
    int PaginaActual() const;
    void MostrarPagina(int pagina);
    TGrillaCartilla* Grilla(int pagina) const;
    TTablaBD* Tabla(int pagina) const { return tablas_.at(size_t(pagina)); }
    datos::TModeloDataSet& Modelo(int pagina) { return *modelos_.at(size_t(pagina)); }
    QMenu* PumCatalogo() const { return pumCatalogo_; }
    QAction* MnuCrear() const { return mnuCrear_; }
    QAction* MnuModificar() const { return mnuModificar_; }
    QAction* MnuExportar() const { return mnuExportar_; }
    QAction* MnuImportar() const { return mnuImportar_; }

    void CmbCategoriaChange();
    void PumCatalogoPopup();
    void MnuCrearClick();
    void MnuModificarClick();
    void MnuExportarClick();
    void MnuImportarClick();
    void Cerrar();

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void AbrirDialogo(int modo);

    std::unique_ptr<Ui::TFrmPsEInvoicingCatalog> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    std::array<TTablaBD*, 5> tablas_{};
    std::array<std::unique_ptr<datos::TModeloDataSet>, 5> modelos_;
    QMenu* pumCatalogo_ = nullptr;
    QAction* mnuCrear_ = nullptr;
    QAction* mnuModificar_ = nullptr;
    QAction* mnuExportar_ = nullptr;
    QAction* mnuImportar_ = nullptr;
    bool cerrada_ = false;
};
