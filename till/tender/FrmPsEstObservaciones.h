#pragma once
// TFrmPsEstObservaciones ("Observaciones al documento"): the remarks of a
// sale (the header's OBSERVACIONES_FACTURA), asked for when the capture
// screen totals a sale and the store's OBSERVACIONES_FACTURA is "S"; the
// delivery data are its sibling TFrmPsEstInfoDomicilio. Both are
// created once by the capture screen (CrearDialogosCaptura) over its header
// and hidden between uses; the caller shows them modally. What is typed goes
// into the header as it is typed (the header is put in edit when shown):
// "Aceptar" posts it, "Cancelar" leaves the change pending for the header's
// next post.
#include "common/DataSet.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstObservaciones;
}

class TFrmPsEstObservaciones : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstObservaciones(datos::TDataSet& maestro, QWidget* propietario = nullptr);
    ~TFrmPsEstObservaciones() override;
    void BtnAceptarClick();
    void BtnCancelarClick();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstObservaciones> ui_;
    datos::TDataSet& maestro_;
    bool mostrando_ = false;
};

extern TFrmPsEstObservaciones* FrmPsEstObservaciones;

// The header in edit for the notes: a header that is only browsed is edited.
void EditarEncabezado(datos::TDataSet& maestro);
// The header posted when it is being edited or inserted.
void PostearEncabezado(datos::TDataSet& maestro);
