#pragma once
// TFrmPsEstAcercaDe (unit UntPsEstAcercaDe), "Acerca de...": the till's
// about box, the program's version (kVersionCaja) and the change number of
// the till template (VERSION.CAMBIO). Esc closes it.
#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstAcercaDe;
}

class TFrmPsEstAcercaDe : public QDialog {
    Q_OBJECT
public:
    // Runs FormCreate: reads the template's change through its connection,
    // opened and closed here.
    explicit TFrmPsEstAcercaDe(QWidget* propietario = nullptr);
    ~TFrmPsEstAcercaDe() override;

    void FormCreate();

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstAcercaDe> ui_;
};
