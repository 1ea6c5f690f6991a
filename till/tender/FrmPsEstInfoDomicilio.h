#pragma once
// TFrmPsEstInfoDomicilio ("Información del domicilio"): the messenger
// (MENSAJERO) and delivery address (DIR_ENTREGA) of a sale, asked for when
// the capture screen totals a sale that is no quote and the store's
// INFO_DOMICILIO is "S". Created once like TFrmPsEstObservaciones and bound
// the same way; the focus starts on the messenger and Enter moves from
// field to field.
#include "common/DataSet.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstInfoDomicilio;
}
namespace datos {
class TEnlaceEditores;
}

class TFrmPsEstInfoDomicilio : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstInfoDomicilio(datos::TDataSet& maestro, QWidget* propietario = nullptr);
    ~TFrmPsEstInfoDomicilio() override;
    void BtnAceptarClick();
    void BtnCancelarClick();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstInfoDomicilio> ui_;
    datos::TDataSet& maestro_;
    datos::TEnlaceEditores* enlace_ = nullptr;
};

extern TFrmPsEstInfoDomicilio* FrmPsEstInfoDomicilio;
