#pragma once
// The back office's frame as its window tests start it, and the base of the
// window tests on a copy of the shared install.
#include "backoffice/core/CopiaDiaria.h"
#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/core/UntPsInicio.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "common/cxMaDBComboBox.h"
#include "platform/Mensajes.h"
#include "platform/Reloj.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

// Chooses the value of a data-aware combo as the user closes its list.
inline void Elegir(datos::TcxMaDBComboBox* c, const QString& valor) {
    const int i = int(c->Properties().Items().indexOf(valor));
    ASSERT_GE(i, 0) << valor.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
    Esperar();
}

// Types texto into the editor (replacing it) and leaves it with Tab.
inline void TeclearYSalir(QLineEdit* e, const QString& texto) {
    e->setFocus();
    Esperar();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, texto);
    QTest::keyClick(e, Qt::Key_Tab);
    Esperar();
}

// A new frame, shown, active and past its activation (the events it posts
// as it shows have run).
inline std::unique_ptr<TFrmPsInicio> MarcoMostrado() {
    auto marco = std::make_unique<TFrmPsInicio>();
    marco->show();
    marco->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(marco.get(), prueba::kEsperaMaxima));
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

// A control of a form by its name in the form's layout.
template <class T>
T* H(QWidget* forma, const char* nombre) {
    T* w = forma->findChild<T*>(QLatin1String(nombre));
    EXPECT_NE(w, nullptr) << nombre;
    return w;
}

// Today's daily copy of the install's store, as the day's first login left
// it in the program folder's cpseg: a later login does not make it again.
// The copy itself (a backup, a restore and a zip of the store) is the
// business of the tests of the login and of the copy; a screen's test that
// made it at each login would spend most of its time there.
inline void CopiaDiariaYaHecha(const Instalacion& inst) {
    // A clock a previous case left without a moment names no day.
    if (!plataforma::Ahora().isValid())
        return;
    const QString carpeta = inst.administrador + QStringLiteral("/cpseg");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    QFile copia(carpeta + u'/' + NombreCopiaDiaria(plataforma::Hoy()));
    ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
    ASSERT_TRUE(copia.setFileTime(plataforma::Ahora(), QFileDevice::FileModificationTime));
}

// A window test on its own copy of the shared install (inst_), with SQL on
// its store database; the frame (marco_), the data module and the logged-in
// user go when the test ends. The day's copy is there already, at the
// set-up and at the login by the clock of that moment (CopiaDiariaYaHecha):
// a test of the copy at the login logs in through the frame's own fields.
class PruebaBackroom : public PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        inst_ = CopiarInstalacion(carpeta_ + QStringLiteral("/maquina"));
        CopiaDiariaYaHecha(inst_);
        OpcionSeleccionada = 0;
    }
    void TearDown() override {
        marco_.reset();
        LiberarDMGlobal();
        UsuarioSystema = {};
        PruebaConMensajes::TearDown();
    }

    // The main window after the administrator's login, made on first use.
    TFrmPsPrincipal* Principal() {
        if (!marco_) {
            CrearDMGlobal();
            marco_ = MarcoMostrado();
            // The day the test's clock names at the login, which may not be
            // the one of the set-up.
            CopiaDiariaYaHecha(inst_);
            IngresarAdministrador(*marco_);
        }
        return marco_->Principal();
    }
    // The screen of a menu option as the menu opens it (null when none).
    template <class T>
    T* AbrirPantalla(int opcion) {
        TFrmPsPrincipal* p = Principal();
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        OpcionSeleccionada = opcion;
        auto* w = qobject_cast<T*>(p->AbrirOpcion(opcion));
        Esperar();
        EXPECT_NE(w, nullptr) << opcion;
        return w;
    }

    void Ejecutar(const QString& sql) { prueba::Ejecutar(inst_.BaseTienda(), sql); }
    QString Valor(const QString& sql) { return prueba::Valor(inst_.BaseTienda(), sql); }
    QStringList Filas(const QString& sql) { return prueba::Filas(inst_.BaseTienda(), sql); }

    Instalacion inst_;
    std::unique_ptr<TFrmPsInicio> marco_;
};

}  // namespace prueba
