#pragma once
// TFrmPsAcercaDe: the back office's about box, shown modally from the frame's
// tools: the program's version, the database's change number and the store
// the program is licensed to.
#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsAcercaDe;
}

class TFrmPsAcercaDe : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsAcercaDe(QWidget* propietario = nullptr);
    ~TFrmPsAcercaDe() override;

private:
    std::unique_ptr<Ui::TFrmPsAcercaDe> ui_;
};
