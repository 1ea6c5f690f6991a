#pragma once
// TFrmPsCodeResponsibility, "Código de responsabilidad fiscal": the
// customer's fiscal responsibility codes ticked in a list (the rules are
// common/ResponsabilidadFiscal.h). Shown modally and freed by its caller (the
// till's customer dialog, the back office's customer detail): accepted with
// "  Aceptar  ", CodigosSeleccionados() holds the ticked codes joined by
// ";"; "  Cancelar  " rejects it. It always starts with nothing ticked.
#include "common/ClientDataSet.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsCodeResponsibility;
}

class TFrmPsCodeResponsibility : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsCodeResponsibility(QWidget* propietario = nullptr);
    ~TFrmPsCodeResponsibility() override;

    datos::TClientDataSet CdsCodeResponsibility;
    const QString& CodigosSeleccionados() const { return codigos_; }
    // The tick of a row (0 to 4) changed, as a click on its check box does.
    void MarcarFila(int fila, bool marcada);
    void BtnAceptarClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Mostrar();

    std::unique_ptr<Ui::TFrmPsCodeResponsibility> ui_;
    QString codigos_;
    bool mostrando_ = false;
};
