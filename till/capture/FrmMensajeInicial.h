#pragma once
// TFrmMensajeInicial: the splash the capture screen shows while it creates
// its dialogs and data sets, a borderless always-on-top window centred on
// the screen with a progress bar of the start-up steps. Not modal; the
// screen advances it after each step and closes it at the end, also after
// an error.
#include <QDialog>

#include <memory>

namespace Ui {
class TFrmMensajeInicial;
}

class TFrmMensajeInicial : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMensajeInicial(QWidget* padre = nullptr);
    ~TFrmMensajeInicial() override;

    // Shows the splash centred with the bar at 0 of pasos.
    void Iniciar(int pasos);
    // One step more, painted at once.
    void Avanzar();
    int Posicion() const;
    int Pasos() const;

private:
    std::unique_ptr<Ui::TFrmMensajeInicial> ui_;
};
