#pragma once
// TFrmPsEstReabreTurno (unit UntPsEstReabreTurno), "  Reapertura de turno":
// before a closed or audit-pending shift is opened again, an administrator
// of the station file types name and password. The login creates it for each
// question, shows it modally and reads Tag(): 1 authorised, 0 not. Keys go
// to the form first; function codes come from the station file's bindings.
// The fifth wrong password of one showing closes it refusing the reopening.
#include "till/core/UntPsEstFunciones.h"

#include <QDialog>

#include <memory>

class QKeyEvent;

namespace Ui {
class TFrmPsEstReabreTurno;
}

class TFrmPsEstReabreTurno : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstReabreTurno(QWidget* propietario = nullptr);
    ~TFrmPsEstReabreTurno() override;

    int Tag() const { return tag_; }

    void FormShow();
    // Each answers whether it used the key.
    bool FormKeyDown(QKeyEvent* evento);
    // False when the name is no administrator's (the message shown).
    bool EdtNombreExit();
    void MemoEnter();
    // The password typed, checked: Tag 1 and closed when right.
    void AutorizarReapertura();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstReabreTurno> ui_;
    int tag_ = 0;
    TIntentosClave intentos_;
};
