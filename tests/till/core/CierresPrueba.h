#pragma once
// Modal dialogs a screen opens, seen from outside for the scope of a test:
// each one that shows is handed to an action (which closes it); CierresTurno
// counts the shift closings (the cash audit or the closing dialog showing)
// and leaves each unconfirmed (also a mandatory one), so the screen carries
// on.
#include "common/caja/UntPsEstArqueoCaja.h"
#include "till/shift/FrmPsEstCierraTurno.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace prueba {

class VigiaModal {
public:
    explicit VigiaModal(std::function<void(QDialog*)> accion) : accion_(std::move(accion)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible() || w == visto_)
                return;
            visto_ = w;
            accion_(w);
        });
        timer_.start();
    }

private:
    std::function<void(QDialog*)> accion_;
    QPointer<QDialog> visto_;
    QTimer timer_;
};

class CierresTurno {
public:
    int veces = 0;

private:
    VigiaModal vigia_{[this](QDialog* w) {
        if (!qobject_cast<TFrmPsEstArqueoCaja*>(w) && !qobject_cast<TFrmPsEstCierraTurno*>(w))
            return;
        ++veces;
        w->done(QDialog::Rejected);
    }};
};

}  // namespace prueba
