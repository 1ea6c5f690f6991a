#pragma once
// TFrmPsControlCheques ("Control de cheques", option 237): the cheques
// received in payment at every store, by state (the tree "Estado"), with
// their note ("OBSERVACIÓN", the one column typed into, committed when the
// cell is left). The grid's popup changes the focused cheque's state ("Por
// consignar", "Devueltos", "Incobrables", "Pagados"), groups every cheque by
// state ("Discriminar", Ctrl+D) and prints the list ("Imprimir", Ctrl+I).
// Changes are committed at once in the screen's own transaction; the data
// is TControlCheques's (backoffice/reports/ControlCheques.h).
#include "backoffice/reports/ControlCheques.h"
#include "backoffice/reports/FrmConsultaBase.h"

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class TFrmPsControlCheques;
}

class TFrmPsControlCheques : public TFrmConsultaBase {
    Q_OBJECT
public:
    TFrmPsControlCheques();
    ~TFrmPsControlCheques() override;

    TControlCheques* Cheques() const { return cheques_.get(); }
    QTreeWidget* DxTvEstado() const;
    TGrillaConsulta* TvCheques() const;
    TModeloConsulta& Modelo() { return modelo_; }
    QAction* MnuPorConsignar() const { return mnuEstados_[0]; }
    QAction* MnuDevueltos() const { return mnuEstados_[1]; }
    QAction* MnuIncobrables() const { return mnuEstados_[2]; }
    QAction* MnuPagados() const { return mnuEstados_[3]; }
    QAction* MnuDiscriminar() const { return mnuDiscriminar_; }
    // The tree's node of a state ("" for "(Todos)"); the root is "Estado".
    QTreeWidgetItem* Nodo(const QString& estado) const;

    // The tree's choice: the cheques of that node's state.
    void dxTvEstadoClick(QTreeWidgetItem* nodo);
    // The focused cheque into the state.
    void CambiarEstado(const QString& estado);
    void MnuDiscriminarClick();

protected:
    void EjecutarConsultas(fb::Transaction&) override {}
    TGrillaConsulta* GrillaActiva() const override;
    QString TituloImpresion() const override { return QStringLiteral("Control de cheques"); }

private:
    std::unique_ptr<Ui::TFrmPsControlCheques> ui_;
    QWidget* partes_ = nullptr;
    std::unique_ptr<TTransaccionPantalla> datos_;
    std::unique_ptr<TControlCheques> cheques_;
    TModeloConsulta modelo_;
    QAction* mnuEstados_[4] = {};
    QAction* mnuDiscriminar_ = nullptr;
};

extern TFrmPsControlCheques* FrmPsControlCheques;
