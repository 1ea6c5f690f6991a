#pragma once
// TFrmPsResumenNegocio ("Resumen Negocio", option 236): for one store and a
// date range, the sales by payment mode and VAT rate with the sales figures,
// the inventory movement, the customers' and suppliers' ageing and the
// cheque position, each on its page ("Ventas", "Inventario", "Clientes y
// Proveedores", "Cheques") chosen from the navigation bar, and the printed
// summary ("Imprimir", "Resumen") in the report preview. Nothing is read
// until "Consultar" or "Resumen"; a second run with the same store and
// dates reads nothing. The data is TResumenNegocio's
// (backoffice/reports/ResumenNegocio.h).
#include "backoffice/reports/FrmConsultaBase.h"
#include "backoffice/reports/ResumenNegocio.h"
#include "printing/InformeBandas.h"

#include <QPointer>

#include <memory>
#include <vector>

class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TQVChComboBox;

namespace Ui {
class TFrmPsResumenNegocio;
}

inline const QString kMensajeSinAlmacenResumen = QStringLiteral("Debe seleccionar un almacén. Por favor verifique.");

class TFrmPsResumenNegocio : public TFrmConsultaBase {
    Q_OBJECT
public:
    // The pages, in the navigation bar's order.
    enum Pagina { Ventas, Inventario, ClientesProveedores, Cheques };

    TFrmPsResumenNegocio();
    ~TFrmPsResumenNegocio() override;

    TResumenNegocio& Consulta() { return consulta_; }
    TQVChComboBox* CbAlmacen() const;
    QTreeWidget* DxNavBar() const;
    QStackedWidget* PgcResumen() const;
    TGrillaConsulta* Grilla(const char* nombre) const;
    TModeloConsulta& ModeloModalidad() { return modalidad_; }
    TModeloConsulta& ModeloTarifas() { return tarifas_; }
    // The label of a figure by its name (TCifraResumen::nombre); null when none.
    QLabel* Cifra(const QString& nombre) const;
    // The navigation bar's item of a page or of "Resumen" (Imprimir).
    QTreeWidgetItem* ItemPagina(int pagina) const;
    QTreeWidgetItem* ItemImprimir() const;

    // Shows only that page.
    void MostrarPagina(int pagina);
    // "Resumen": the query (when the store or the dates changed), then the
    // printed summary in the report preview.
    void ImprimirResumen();
    // The last preview of the summary (null when closed or none).
    TFrmPreviewQuorvi* VistaResumen() const { return vistaResumen_; }
    impresion::TInformeBandas& Informe() { return informe_; }

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;
    void DespuesDeConsultar() override;
    TGrillaConsulta* GrillaActiva() const override;

private:
    void FormCreate();
    void PrepararVistas();
    void PrepararCifras();
    void MostrarCifras();
    void NavBarClick(QTreeWidgetItem* item);

    std::unique_ptr<Ui::TFrmPsResumenNegocio> ui_;
    QWidget* partes_ = nullptr;
    TResumenNegocio consulta_;
    TModeloConsulta modalidad_, tarifas_, clientes_, proveedores_;
    std::vector<std::pair<QLabel*, std::function<QString()>>> cifras_;
    impresion::TInformeBandas informe_;
    QPointer<TFrmPreviewQuorvi> vistaResumen_;
};

extern TFrmPsResumenNegocio* FrmPsResumenNegocio;
