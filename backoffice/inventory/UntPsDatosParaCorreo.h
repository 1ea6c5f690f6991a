#pragma once
// TFrmPsDatosParaCorreo ("Datos para correo"): who the transfer file goes
// to, its subject, the file's path (fixed) and the message, with "Enviar"
// and "Cancelar"; cancelling asks first, since the file then goes by no
// mail. The transfer-out screen shows it modally after its document is stored.
#include <QDialog>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class TFrmPsDatosParaCorreo;
}

class TFrmPsDatosParaCorreo : public QDialog {
    Q_OBJECT
public:
    // ruta: the file the mail takes.
    explicit TFrmPsDatosParaCorreo(const QString& ruta, QWidget* padre = nullptr);
    ~TFrmPsDatosParaCorreo() override;

    QLineEdit* EdtPara() const;
    QLineEdit* EdtAsunto() const;
    QLineEdit* EdtRuta() const;
    QPlainTextEdit* MemMensaje() const;
    QPushButton* BtnEnviar() const;
    QPushButton* BtnCancelar() const;

    void BtnEnviarClick();
    // Asks whether to give the mail up: OK closes (Rejected), Cancel goes
    // back to "Para:".
    void BtnCancelarClick();

    void reject() override;

private:
    std::unique_ptr<Ui::TFrmPsDatosParaCorreo> ui_;
    bool preguntado_ = false;
};
