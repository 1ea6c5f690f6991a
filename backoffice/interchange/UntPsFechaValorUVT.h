#pragma once
// TFrmPsFechaValorUVT (option 1274, "Fechas y valor UVT"): the value of one
// UVT (PARAMETROS_GENERALES.VALOR_UVT, whole pesos) and the VAT-exemption
// days (FECHA_EXENCION_IVA). The grid's popup creates a day through the
// panel below it (a day already stored is refused) and deletes the chosen
// one at once, each committed as it is done; "  Aceptar  " stores a changed
// UVT value and closes, "  Cancelar  " closes without it. Everything works in
// the screen's own transaction. The screen frees itself when it closes.
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ModeloDataSet.h"

#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class TGrillaCartilla;

namespace Ui {
class TFrmPsFechaValorUVT;
}

class TFrmPsFechaValorUVT : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsFechaValorUVT(QWidget* padre = nullptr);
    ~TFrmPsFechaValorUVT() override;

    Ui::TFrmPsFechaValorUVT& Controles() { return *ui_; }
    TTransaccionPantalla& Datos() { return *datos_; }
    TTablaBD& Fechas() { return *fechas_; }
    QMenu* PumFehcas() const { return pumFechas_; }
    QAction* MnuCrear() const { return mnuCrear_; }
    QAction* MnuEliminar() const { return mnuEliminar_; }

    void PumFehcasPopup();
    void MnuCrearClick();
    void MnuEliminarClick();
    void cxLblCrearClick();
    void cxLblCancelarClick();
    void cxLblOkClick();
    void cxLblCancelClick();
    void Cerrar();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsFechaValorUVT> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    TTablaBD* parametros_ = nullptr;
    TTablaBD* fechas_ = nullptr;
    datos::TModeloDataSet modelo_;
    QMenu* pumFechas_ = nullptr;
    QAction* mnuCrear_ = nullptr;
    QAction* mnuEliminar_ = nullptr;
    bool valorEditado_ = false;
    bool mostrada_ = false;
};
