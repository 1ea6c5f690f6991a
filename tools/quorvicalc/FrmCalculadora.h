#pragma once
// The calculator's window: the display, the operation under way and the
// keys; the keyboard works as the buttons do.
#include "tools/quorvicalc/Calculadora.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TFrmCalculadora;
}

class TFrmCalculadora : public QWidget {
    Q_OBJECT
public:
    explicit TFrmCalculadora(QWidget* parent = nullptr);
    ~TFrmCalculadora() override;

    const plataforma::Calculadora& Estado() const { return calculadora_; }

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void Mostrar();

    std::unique_ptr<Ui::TFrmCalculadora> ui_;
    plataforma::Calculadora calculadora_;
};
