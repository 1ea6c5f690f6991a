#pragma once
// TFrmPsConCuaderno ("Consulta de clientes", option 2234) and its twin
// TFrmPsConCuadernoProv ("Consulta Proveedores", option 3233): the account
// notebooks of customers or suppliers for the checked stores and the dates,
// in six kinds picked on the tree "Predefinidos": balances with ageing,
// balances between the dates and the notebook movements in the main grid;
// the party list with the account statement, the balance by month or the
// record card beside it. The data is TConsultaCuaderno's
// (backoffice/reports/CuentasTerceros.h). Nothing is written.
#include "backoffice/reports/CuentasTerceros.h"
#include "backoffice/reports/FrmConsultaBase.h"

#include <memory>

class QSplitter;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TQVChComboBox;

namespace Ui {
class TFrmPsConCuaderno;
}

class TFrmPsConCuaderno : public TFrmConsultaBase {
    Q_OBJECT
public:
    TFrmPsConCuaderno();
    ~TFrmPsConCuaderno() override;

    TConsultaCuaderno& Consulta() { return consulta_; }
    TQVChComboBox* CbAlmacen() const;
    QTreeWidget* DxTvConsultas() const;
    QSplitter* PnlResultados() const;
    QStackedWidget* CxGridConsulta() const;
    // The main grid of a kind (kinds 3, 5 and 6 share the party list).
    TGrillaConsulta* Grilla(int tipo) const;
    TGrillaConsulta* GrillaDetalle() const;
    TModeloConsulta& Modelo(int tipo);
    TModeloConsulta* ModeloDetalle(int tipo);
    QTreeWidgetItem* Nodo(int tipo) const;
    // The kind shown last (1 before any).
    int TipoActual() const { return tipo_; }
    QAction* MnuVistaPreliminarColor() const { return mnuColor_; }
    QMenu* PumDetalle() const { return pumDetalle_; }

    // Runs a kind (1 to 6) as a click on its tree node does.
    void EjecutarConsulta(int tipo);
    // The detail of the party list's current row.
    void CargarDetalleTercero(int tipo);
    void MnuVistaPreliminarColorClick();

protected:
    // Suppliers: TFrmPsConCuadernoProv.
    TFrmPsConCuaderno(QChar tercero, const QString& titulo);

    void EjecutarConsultas(fb::Transaction& tr) override;
    void DespuesDeConsultar() override;
    TGrillaConsulta* GrillaActiva() const override;
    QString TituloImpresion() const override { return QStringLiteral("Consulta resumen"); }
    QStringList VistasGuardadas() const override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void FormCreate();
    void PrepararVistas();
    void ConstruirArbol();
    void PrepararPopups();
    int TipoSeleccionado() const;
    TParametrosCuaderno Parametros() const;
    void Leer(fb::Transaction& tr, int tipo);
    void MostrarTipo(int tipo);
    void TituloSaldo();
    void TerceroCambiado(const QModelIndex& actual);
    static void Ajustar(TGrillaConsulta* grilla);

    std::unique_ptr<Ui::TFrmPsConCuaderno> ui_;
    QWidget* partes_ = nullptr;
    TConsultaCuaderno consulta_;
    TModeloConsulta general_, detallado_, movimiento_, terceros_, estado_, resumen_, hojaVida_;
    QAction *mnuColor_ = nullptr, *mnuExpandir_ = nullptr;
    QMenu* pumDetalle_ = nullptr;
    int tipo_ = kEstadoGeneral;
    bool ajustada_ = false;
};

class TFrmPsConCuadernoProv : public TFrmPsConCuaderno {
    Q_OBJECT
public:
    TFrmPsConCuadernoProv();
    ~TFrmPsConCuadernoProv() override;
};

extern TFrmPsConCuaderno* FrmPsConCuaderno;
extern TFrmPsConCuadernoProv* FrmPsConCuadernoProv;
