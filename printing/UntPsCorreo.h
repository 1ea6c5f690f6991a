#pragma once
// TFrmPsCorreo: the small form in which the user types the recipient,
// subject and message of a mail and names the report file to attach. Its
// Tag tells the caller the outcome (1 "Enviar", 0 "Cancelar"); closing only
// hides it (no Qt::WA_DeleteOnClose), so the caller reads the fields
// afterwards. The report launcher
// embeds it in its mail page, hides its two buttons and uses the edits, the
// browse button and the save dialog directly.
#include <QDialog>
#include <QStringList>

#include <memory>

class QFileDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace Ui {
class TFrmPsCorreo;
}

class TFrmPsCorreo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsCorreo(QWidget* parent = nullptr);
    ~TFrmPsCorreo() override;

    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    QLineEdit* EdtPara() const;
    QLineEdit* EdtAsunto() const;
    QLineEdit* EdtRuta() const;
    QPlainTextEdit* MemMensaje() const;
    QToolButton* BtnRutaArchivo() const;
    QPushButton* BtnAceptar() const;
    QPushButton* BtnCancelar() const;
    // "Enviar el informe por Correo Electrónico": saved report, spreadsheet
    // (xlsx), HTML, text, CSV and PDF, in that order.
    QFileDialog* SvDlgEnviar() const { return svDlgEnviar_; }

    // The message's lines, as the senders take them.
    QStringList LineasMensaje() const;

    // The extension of each file type of the save dialog, in its order.
    static const QStringList& ExtensionesInforme();

    void BtnAceptarClick();
    void BtnCancelarClick();
    // Names the report file: the chosen name goes to the path edit, with the
    // chosen type's extension when its file name has no "."; the caller
    // saves the report to it.
    void BtnRutaArchivoClick();

private:
    std::unique_ptr<Ui::TFrmPsCorreo> ui_;
    QFileDialog* svDlgEnviar_;
    int tag_ = 0;
};
