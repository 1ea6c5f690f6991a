#pragma once
// The QApplication of a test program with windows: it lives for the whole
// run and goes before exit() runs, which Qt's input devices do not survive.
// A source whose tests need it registers it: QUORVI_ENTORNO(new prueba::EntornoQt).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <functional>
#include <memory>

namespace prueba {

class EntornoQt : public ::testing::Environment {
public:
    // A program run whole (every source of its folder) may hold two sources
    // that ask for it: the first one makes it.
    void SetUp() override {
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char nombre_[8] = "prueba";
    char* argv_[2] = {nombre_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// An environment that serves the tests of one source: a folder's test
// program holds several sources (tests/CMakeLists.txt), and it is set up
// only when a test of that source is to run.
class EntornoDeFuente : public ::testing::Environment {
public:
    EntornoDeFuente(const char* fuente, ::testing::Environment* entorno) : fuente_(fuente), entorno_(entorno) {}
    void SetUp() override {
        auto* pruebas = ::testing::UnitTest::GetInstance();
        for (int i = 0; i < pruebas->total_test_suite_count() && !activo_; ++i) {
            const auto* grupo = pruebas->GetTestSuite(i);
            for (int j = 0; j < grupo->total_test_count() && !activo_; ++j) {
                const auto* info = grupo->GetTestInfo(j);
                activo_ = info->should_run() && std::strcmp(info->file(), fuente_) == 0;
            }
        }
        if (activo_)
            entorno_->SetUp();
    }
    void TearDown() override {
        if (activo_)
            entorno_->TearDown();
    }

private:
    const char* fuente_;
    std::unique_ptr<::testing::Environment> entorno_;
    bool activo_ = false;
};

#define QUORVI_ENTORNO_UNIR_(a, b) a##b
#define QUORVI_ENTORNO_UNIR(a, b) QUORVI_ENTORNO_UNIR_(a, b)
// Registers entorno for the tests of the source that writes it, at file scope.
#define QUORVI_ENTORNO(entorno)                                                     \
    [[maybe_unused]] const auto* const QUORVI_ENTORNO_UNIR(kEntorno, __COUNTER__) = \
        ::testing::AddGlobalTestEnvironment(new ::prueba::EntornoDeFuente(__FILE__, entorno))

// The window as a PNG in the folder QUORVI_CAPTURAS names, when it is set
// (to look at a screen under an X server).
inline void Capturar(QWidget* w, const QString& archivo) {
    if (qEnvironmentVariableIsSet("QUORVI_CAPTURAS"))
        w->grab().save(qEnvironmentVariable("QUORVI_CAPTURAS") + u'/' + archivo);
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
