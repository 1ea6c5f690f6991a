#pragma once
// The QApplication of a test program with windows: it lives for the whole
// run and goes before exit() runs, which Qt's input devices do not survive.
// Register it once: ::testing::AddGlobalTestEnvironment(new prueba::EntornoQt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace prueba {

class EntornoQt : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char nombre_[8] = "prueba";
    char* argv_[2] = {nombre_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// The window as a PNG in the folder QUORVI_CAPTURAS names, when it is set
// (to look at a screen under an X server).
inline void Capturar(QWidget* w, const char* archivo) {
    if (qEnvironmentVariableIsSet("QUORVI_CAPTURAS"))
        w->grab().save(qEnvironmentVariable("QUORVI_CAPTURAS") + u'/' + QString::fromLatin1(archivo));
}

// Runs accion on the modal window that shows next (a dialog a handler
// opens with exec()).
inline void EnModal(std::function<void(QWidget*)> accion) {
    QTimer::singleShot(0, [accion] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            EnModal(accion);
            return;
        }
        accion(w);
    });
}

// The same for the next visible modal window of type T (a box or a dialog
// closing before it is passed over).
template <typename T>
void EnModalDe(std::function<void(T*)> accion) {
    QTimer::singleShot(0, [accion] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible()) {
            EnModalDe<T>(accion);
            return;
        }
        accion(w);
    });
}

}  // namespace prueba
