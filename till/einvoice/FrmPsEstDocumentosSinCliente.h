#pragma once
// TFrmPsEstDocumentosSinCliente ("Documentos Sin Cliente"): the documents of
// the utilities screen's day saved without a customer
// (TUtilitariosFE::CdsDocumentosSc); a double click asks for a customer
// identification (digits only, at most 20) and AsignarCliente writes it into
// the current document. One assignment per opening.
#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstDocumentosSinCliente;
}
class TUtilitariosFE;

class TFrmPsEstDocumentosSinCliente : public QDialog {
    Q_OBJECT
public:
    TFrmPsEstDocumentosSinCliente(TUtilitariosFE& utilitarios, QWidget* padre = nullptr);
    ~TFrmPsEstDocumentosSinCliente() override;

    // The grid's double click.
    void ElegirDocumento();
    // Enter in the identification box.
    void IdentificacionDigitada();
    void AsignarCliente(const QString& identificacion);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstDocumentosSinCliente> ui_;
    TUtilitariosFE& utilitarios_;
};
