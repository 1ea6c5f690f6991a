#pragma once
// The back office's frame as its window tests start it.
#include "backoffice/forms/UntPsInicio.h"
#include "tests/support/BasesCompartidas.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace prueba {

// Runs the posted events and the deferred deletes a few rounds (what a
// window's handlers leave for after they return).
inline void Esperar() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A new frame, shown, active and past its activation (the events it posts
// as it shows have run).
inline std::unique_ptr<TFrmPsInicio> MarcoMostrado() {
    auto marco = std::make_unique<TFrmPsInicio>();
    marco->show();
    marco->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(marco.get()));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    return marco;
}

// Logs in as ADMINISTRADOR with the shared store's password, typed as a
// user types it.
inline void IngresarAdministrador(TFrmPsInicio& marco) {
    for (const auto& [campo, texto] : {std::pair{marco.EdtNombre(), QStringLiteral("ADMINISTRADOR")},
                                       std::pair{marco.EdtClave(), kClaveAdministrador}}) {
        campo->setFocus();
        Esperar();
        QTest::keyClicks(campo, texto);
        QTest::keyClick(campo, Qt::Key_Return);
        Esperar();
    }
}

}  // namespace prueba
