/*
 * Checks that a Mensaje given to plataforma::MostrarMensaje appears as a real QMessageBox and that
 * the way it is closed comes back as the right number. A test builds the message with Caja and
 * passes it to MostrarYActuar along with an action made by Pulsar or Tecla. MostrarYActuar
 * installs the Qt hook and starts a timer before the blocking call; the timer's callback copies
 * the visible box into a Visto and runs the action that closes it. The tests then compare the
 * returned number and the Visto with what they expect.
 */
#include "platform/DialogoQt.h"
#include "platform/Mensajes.h"

#include <gtest/gtest.h>

#include "tests/support/EntornoQt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using plataforma::Mensaje;

using prueba::EntornoQt;

QUORVI_ENTORNO(new EntornoQt);

// What the test saw of the box on screen.
struct Visto {
    QString titulo;
    QString texto;
    QMessageBox::Icon icono = QMessageBox::NoIcon;
    QStringList botones;
    QString porDefecto;
    Qt::TextFormat formato = Qt::AutoText;
};

// Shows the box through the hook; once it is on screen, records it and lets
// actuar press something.
int MostrarYActuar(const Mensaje& m, Visto& visto, const std::function<void(QMessageBox*)>& actuar) {
    plataforma::InstalarDialogoQt();
    // MostrarMensaje does not return while the box is open, so the code that reads and closes it
    // has to be running already. The timer fires inside the box's own event loop, every 10 ms
    // until the box is found.
    auto* temporizador = new QTimer;
    temporizador->setInterval(10);
    QObject::connect(temporizador, &QTimer::timeout, [&, temporizador] {
        auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caja || !caja->isVisible())
            return;
        // Stopped before acting, so that a later tick cannot append the same captions to botones
        // again.
        temporizador->stop();
        visto.titulo = caja->windowTitle();
        visto.texto = caja->text();
        visto.icono = caja->icon();
        visto.formato = caja->textFormat();
        for (QAbstractButton* b : caja->buttons())
            visto.botones << b->text();
        // Without a default button porDefecto stays empty.
        if (caja->defaultButton())
            visto.porDefecto = caja->defaultButton()->text();
        actuar(caja);
    });
    temporizador->start();
    // The callback holds visto and actuar by reference; both outlive it, because this frame waits
    // here until the box is closed.
    const int resultado = plataforma::MostrarMensaje(m);
    delete temporizador;
    plataforma::InstalarRespondedor({});
    return resultado;
}

// The caption must match exactly, mnemonic included: "&No", not "No". When no button matches, the
// test is marked as failed and the box is rejected, since otherwise the modal loop would never end
// and the run would hang.
auto Pulsar(const QString& caption) {
    return [caption](QMessageBox* caja) {
        for (QAbstractButton* b : caja->buttons())
            if (b->text() == caption)
                return b->click();
        ADD_FAILURE() << "no hay botón " << caption.toStdString();
        caja->reject();
    };
}

auto Tecla(Qt::Key tecla) {
    return [tecla](QMessageBox* caja) { QTest::keyClick(caja, tecla); };
}

// botones and resultados run in parallel: with {"&Si", "&No"} and {6, 7}, pressing No returns 7.
// porDefecto is an index into them, counted from 0. The text has CRLF breaks, which the box is
// expected to show as plain LF.
Mensaje Caja(int tipo, QStringList botones, QList<int> resultados, int porDefecto = 0) {
    Mensaje m;
    m.texto = QStringLiteral("El Cliente no existe en la base de datos.\r\n\r\n¿Desea crear el Cliente?");
    m.titulo = QStringLiteral("Caja Punto de Venta");
    m.tipo = tipo;
    m.botones = std::move(botones);
    m.resultados = std::move(resultados);
    m.porDefecto = porDefecto;
    return m;
}

TEST(DialogoQt, LosTextosLleganALaCajaReal) {
    const Mensaje m = Caja(3, {QStringLiteral("&Si"), QStringLiteral("&No")}, {6, 7}, 1);
    Visto visto;
    EXPECT_EQ(MostrarYActuar(m, visto, Pulsar(QStringLiteral("&Si"))), 6);
    EXPECT_EQ(visto.titulo, QStringLiteral("Caja Punto de Venta"));
    EXPECT_EQ(visto.texto, QStringLiteral("El Cliente no existe en la base de datos.\n\n¿Desea crear el Cliente?"));
    EXPECT_EQ(visto.icono, QMessageBox::Question);
    EXPECT_EQ(visto.botones.size(), 2);
    EXPECT_TRUE(visto.botones.contains(QStringLiteral("&Si")));
    EXPECT_TRUE(visto.botones.contains(QStringLiteral("&No")));
    EXPECT_EQ(visto.porDefecto, QStringLiteral("&No"));
}

TEST(DialogoQt, ResultadoSegunBotonTeclaEIcono) {
    struct Caso {
        const char* descripcion;
        Mensaje mensaje;
        std::function<void(QMessageBox*)> actuar;
        int esperado;
        QMessageBox::Icon icono;
    };
    const QString si = QStringLiteral("&Si"), no = QStringLiteral("&No"), aceptar = QStringLiteral("&Aceptar"),
                  cancelar = QStringLiteral("&Cancelar"), reintentar = QStringLiteral("&Reintentar");
    // The rows fix the icon of each tipo: 0 warning, 1 critical, 2 information, 3 question, 4
    // none. They also fix what Escape returns: 2 when a button carries it, even beside a 7; 7 when
    // the choice is between 6 and 7; and the only button's number when there is just one.
    const Caso casos[] = {
        {"pulsa No", Caja(3, {si, no}, {6, 7}), Pulsar(no), 7, QMessageBox::Question},
        {"Escape con Si y No da No", Caja(3, {si, no}, {6, 7}), Tecla(Qt::Key_Escape), 7, QMessageBox::Question},
        {"Escape con Cancelar da Cancelar", Caja(0, {aceptar, cancelar}, {1, 2}), Tecla(Qt::Key_Escape), 2,
         QMessageBox::Warning},
        {"Escape prefiere Cancelar a No", Caja(3, {si, no, cancelar}, {6, 7, 2}), Tecla(Qt::Key_Escape), 2,
         QMessageBox::Question},
        {"Escape con solo Aceptar da Aceptar", Caja(1, {aceptar}, {1}), Tecla(Qt::Key_Escape), 1,
         QMessageBox::Critical},
        {"Enter da el botón por defecto", Caja(2, {si, no}, {6, 7}, 0), Tecla(Qt::Key_Return), 6,
         QMessageBox::Information},
        {"pulsa Reintentar", Caja(1, {reintentar, cancelar}, {4, 2}), Pulsar(reintentar), 4, QMessageBox::Critical},
        {"tipo propio sin icono", Caja(4, {aceptar}, {1}), Pulsar(aceptar), 1, QMessageBox::NoIcon},
    };
    for (const auto& c : casos) {
        Visto visto;
        EXPECT_EQ(MostrarYActuar(c.mensaje, visto, c.actuar), c.esperado) << c.descripcion;
        EXPECT_EQ(visto.icono, c.icono) << c.descripcion;
        EXPECT_EQ(visto.botones.size(), c.mensaje.botones.size()) << c.descripcion;
    }
}

TEST(DialogoQt, ElTextoNoSeInterpretaComoHtml) {
    Mensaje m = Caja(2, {QStringLiteral("&Aceptar")}, {1});
    m.texto = QStringLiteral("<b>Total</b> < 5 & > 2");
    Visto visto;
    MostrarYActuar(m, visto, Pulsar(QStringLiteral("&Aceptar")));
    EXPECT_EQ(visto.formato, Qt::PlainText);
    EXPECT_EQ(visto.texto, m.texto);
}

}  // namespace
