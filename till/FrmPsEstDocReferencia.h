#pragma once
// TFrmPsEstDocReferencia (global FrmPsEstDocReferencia), "Documento
// referencia para contingencia factura electrónica": the prefix, number
// and date of the document that stood in for an electronic invoice made in
// contingency. Created once by the capture screen and shown modally while
// such a document is made; "Aceptar" writes REFERENCE_DOCUMENT (prefix and
// number, without blanks around either, joined) and REFERENCE_DATE into
// the sale header and closes, or says both are required. It cannot be
// cancelled.
#include <QDialog>

#include <memory>

class TCapturaVenta;
namespace Ui {
class TFrmPsEstDocReferencia;
}

class TFrmPsEstDocReferencia : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstDocReferencia(TCapturaVenta& captura, QWidget* propietario = nullptr);
    ~TFrmPsEstDocReferencia() override;

    void FormShow();
    void BtnAceptarClick();
    // Esc and closing the window do nothing.
    void reject() override {}

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstDocReferencia> ui_;
    TCapturaVenta& captura_;
};

extern TFrmPsEstDocReferencia* FrmPsEstDocReferencia;
