#pragma once
// TFrmPsEstDocReferencia (global FrmPsEstDocReferencia), "Documento
// referencia para contingencia factura electrónica": the prefix, number
// and date of the document that stood in for an electronic invoice made in
// contingency. Created once by the capture screen and shown modally while
// such a document is made; "Aceptar" writes REFERENCE_DOCUMENT (prefix and
// number, without blanks around either, joined) and REFERENCE_DATE into
// the sale header and closes, or says both are required. It cannot be
// cancelled.
#include "till/core/ControlesCaja.h"

#include <memory>

class TCapturaVenta;
namespace Ui {
class TFrmPsEstDocReferencia;
}

class TFrmPsEstDocReferencia : public TDialogoObligatorio {
    Q_OBJECT
public:
    explicit TFrmPsEstDocReferencia(TCapturaVenta& captura, QWidget* propietario = nullptr);
    ~TFrmPsEstDocReferencia() override;

    void FormShow() override;
    void BtnAceptarClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstDocReferencia> ui_;
    TCapturaVenta& captura_;
};

extern TFrmPsEstDocReferencia* FrmPsEstDocReferencia;
