#pragma once
// TFrmMailParametros (option 5246, modal, "Datos para correo saliente"): the
// store's one outgoing-mail account in MAIL_PARAMETROS, which every sender
// reads as it sends, and its test message. "Configuración:" "Automática"
// sends through the outside mail library, "Manual" through the programs' own
// SMTP client with the four security settings of the bottom panel (shown,
// with the window 352 pixels high, only then; 218 otherwise), each list
// stored as its position (-1 when none is chosen).
//
// The password box never shows the stored password (kept enciphered): it
// starts empty, a typed password is stored enciphered, an untouched box
// keeps the stored one. "Aceptar" stores and closes; a refused store (a
// password that cannot be enciphered, a database error) is rolled back, its
// message shown, and the screen stays open with what was typed. "Probar"
// sends the test message with the stored settings; in "Manual" it may try
// the 96 combinations of the security settings one after the other
// (ProbarCombinaciones), each stored before it is sent: the first that goes
// through stays stored; when none does the screen closes with the last one
// stored. The screen reads and writes in its own transaction; the senders
// read in it too. Enter acts as Tab, Esc closes.
#include "backoffice/core/TransaccionPantalla.h"

#include <QByteArray>
#include <QDialog>

#include <memory>

struct ParametrosCorreo;

namespace Ui {
class TFrmMailParametros;
}

class TFrmMailParametros : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAltoManual = 352;
    static constexpr int kAltoAutomatico = 218;
    // How a combination search ended.
    enum class TBusqueda { Exito, Fallo, Interrumpida };

    explicit TFrmMailParametros(QWidget* padre = nullptr);
    ~TFrmMailParametros() override;

    Ui::TFrmMailParametros& Controles() { return *ui_; }
    TTransaccionPantalla& Datos() { return *datos_; }
    // The outside mail library the senders load (tests point it elsewhere).
    void SetBibliotecaEmail(const QByteArray& nombre) { biblioteca_ = nombre; }

    // The boxes and lists from the stored row (the password box emptied);
    // without a row nothing is filled and the mode is "Automática".
    void CargarParametros();
    void BtnAceptarClick();
    void BtnCancelarClick();
    void BtnProbarClick();
    // Stores what was typed, then tries the combinations in turn, sending the
    // test message to destinatarios with adjunto attached.
    TBusqueda ProbarCombinaciones(const QStringList& destinatarios, const QString& adjunto);
    // The panel and the height follow the mode.
    void RgConfiguracionClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    ParametrosCorreo Tecleados() const;
    // What was typed stored as "Aceptar" stores it and committed; on an
    // error rolled back and shown: false.
    bool Guardar();

    std::unique_ptr<Ui::TFrmMailParametros> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    QByteArray biblioteca_;
    bool claveEditada_ = false;
};
