#pragma once
// The till's login form TFrmPsEstInicio (global FrmPsEstInicio), the
// program's main form: the data module has it created once the databases
// are open, and the program ends when it closes.
#include <QWidget>

#include <memory>

namespace Ui {
class TFrmPsEstInicio;
}

class TFrmPsEstInicio : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsEstInicio(QWidget* propietario = nullptr);
    ~TFrmPsEstInicio() override;

private:
    std::unique_ptr<Ui::TFrmPsEstInicio> ui_;
};

extern TFrmPsEstInicio* FrmPsEstInicio;
