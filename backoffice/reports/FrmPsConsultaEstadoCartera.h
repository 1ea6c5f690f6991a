#pragma once
// TFrmPsConsultaEstadoCartera ("Consulta Estado de Cuenta", option 2232):
// every customer with credit instalments and his capital, interest and
// total balance, and below it, on a panel the splitter opens, the current
// customer's instalments ("ESTADO") and charges and receipts ("MOVIMIENTO").
// Each grid prints and exports from its popup. The data is
// TConsultaEstadoCartera's (backoffice/reports/CarteraClientes.h); nothing
// is written. Built on the query base without its date panel.
#include "backoffice/reports/CarteraClientes.h"
#include "backoffice/reports/FrmConsultaBase.h"

#include <memory>

class QSplitter;
class QTabWidget;

namespace Ui {
class TFrmPsConsultaEstadoCartera;
}

class TFrmPsConsultaEstadoCartera : public TFrmConsultaBase {
    Q_OBJECT
public:
    TFrmPsConsultaEstadoCartera();
    ~TFrmPsConsultaEstadoCartera() override;

    TConsultaEstadoCartera& Consulta() { return consulta_; }
    TGrillaConsulta* VstClientes() const;
    TGrillaConsulta* VstEstado() const;
    TGrillaConsulta* VstMovimiento() const;
    QTabWidget* PgcDetalle() const;
    QSplitter* SplCartera() const;
    TModeloConsulta& ModeloClientes() { return clientes_; }
    TModeloConsulta& ModeloEstado() { return estado_; }
    TModeloConsulta& ModeloMovimiento() { return movimiento_; }
    QMenu* PumClientes() const { return pumClientes_; }
    QMenu* PumDetalle() const { return pumDetalle_; }

    // The grid of the shown tab and its printed title.
    TGrillaConsulta* GrillaDetalle() const;
    QString TituloDetalle() const;
    void ImprimirDetalle();
    void ImprimirClientes();

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;
    TGrillaConsulta* GrillaActiva() const override;
    QString TituloImpresion() const override { return QStringLiteral("Consulta Estado de Cuenta"); }
    void showEvent(QShowEvent* evento) override;

private:
    void PrepararVistas();
    void ClienteCambiado(const QModelIndex& actual);
    QString IdentidadActual() const;

    std::unique_ptr<Ui::TFrmPsConsultaEstadoCartera> ui_;
    QWidget* partes_ = nullptr;
    TConsultaEstadoCartera consulta_;
    TModeloConsulta clientes_, estado_, movimiento_;
    QMenu *pumClientes_ = nullptr, *pumDetalle_ = nullptr;
    bool plegado_ = false;
};

extern TFrmPsConsultaEstadoCartera* FrmPsConsultaEstadoCartera;
