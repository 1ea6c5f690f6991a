#pragma once
// TFrmPsClasificacionTopeUVT (option 1273, "Clasificaciones y topes "): the
// limit in UVT of each product classification, edited in an in-memory copy
// (CdsClasifiTopes, backoffice/interchange/TopesUVT.h) so nothing is written
// until "  Aceptar  ", which stores the limits above 0 with their products'
// in the screen's own transaction, commits it and closes; "  Cancelar  "
// closes without storing. While a limit is being typed, Up, Down and Tab
// ask for Enter. The screen frees itself when it closes.
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ClientDataSet.h"
#include "common/ModeloDataSet.h"

#include <QWidget>

#include <memory>

class TGrillaCartilla;

namespace Ui {
class TFrmPsClasificacionTopeUVT;
}

class TFrmPsClasificacionTopeUVT : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsClasificacionTopeUVT(QWidget* padre = nullptr);
    ~TFrmPsClasificacionTopeUVT() override;

    datos::TClientDataSet& CdsClasifiTopes() { return cds_; }
    TGrillaCartilla* VstClasifiTopes() const;
    TTransaccionPantalla& Datos() { return *datos_; }

    void cxLblOkClick();
    void cxLblCancelClick();
    void Cerrar();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // The limit being typed goes into the copy.
    void PostarEdicion();

    std::unique_ptr<Ui::TFrmPsClasificacionTopeUVT> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    datos::TClientDataSet cds_;
    datos::TModeloDataSet modelo_;
};
