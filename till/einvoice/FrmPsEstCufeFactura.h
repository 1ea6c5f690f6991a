#pragma once
// TFrmPsEstCufeFactura, "CUFE Factura": asks for the CUFE of an invoice
// whose CUFE is neither stored nor in the send log. Created per use and shown
// modally; "  Aceptar  " closes with Accepted when the box holds text (taken
// as typed, of any length), else says it is required; "  Cancelar  " closes
// with Rejected. The caller reads Cufe().
#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TFrmPsEstCufeFactura;
}
namespace datos {
class TQvLabel;
}

// The link-style "  Aceptar  " and "  Cancelar  " labels of the return
// dialogs: styled, a press on aceptar runs alAceptar, one on cancelar
// rejects the dialog.
void EnlazarEtiquetasDialogo(QDialog& dialogo, datos::TQvLabel* aceptar, datos::TQvLabel* cancelar,
                             std::function<void()> alAceptar);

inline const QString kCufeRequerido =
    QStringLiteral("Debe digitar el valor del CUFE que corresponde a la factura que intenta devolver.");

class TFrmPsEstCufeFactura : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstCufeFactura(QWidget* propietario = nullptr);
    ~TFrmPsEstCufeFactura() override;

    QString Cufe() const;
    void LblAceptarClick();

private:
    std::unique_ptr<Ui::TFrmPsEstCufeFactura> ui_;
};
