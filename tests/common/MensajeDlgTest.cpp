/*
 * Tests how MensajeDlg turns a message type and a mask of buttons into a box, and what it returns.
 * A responder installed in the platform layer takes the place of the screen: it keeps the Mensaje
 * it receives and answers with a code the test chose beforehand. The last test runs in a child
 * process, because it ends the program with SIGTERM to see that no box is raised from then on.
 */
#include "common/FncQuorvi.h"
#include "platform/Mensajes.h"
#include "platform/Senales.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

// Records the box it is shown and answers with a chosen code.
class MensajeDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        plataforma::InstalarRespondedor([this](const plataforma::Mensaje& m) {
            visto = m;
            ++mostrados;
            return respuesta;
        });
    }
    // The responder captures this fixture by pointer, so it must be removed before the object is
    // destroyed.
    void TearDown() override { plataforma::InstalarRespondedor({}); }

    plataforma::Mensaje visto;
    int mostrados = 0;
    int respuesta = 0;
};

}  // namespace

TEST_F(MensajeDlgTest, ConfirmacionSiNoIgnoraElTitulo) {
    for (const char* titulo : {"Caja Punto de Venta", "QUORVI POS", ""}) {
        respuesta = mrNo;
        EXPECT_EQ(
            MensajeDlg(QStringLiteral("¿Desea continuar?"), QString::fromUtf8(titulo), mtConfirmation, mbYes | mbNo),
            mrNo);
        EXPECT_EQ(visto.titulo, u"Confirmación");
        EXPECT_EQ(visto.texto, u"¿Desea continuar?");
        EXPECT_EQ(visto.tipo, mtConfirmation);
        EXPECT_EQ(visto.botones, QStringList({"&Si", "&No"}));
        // The captions and result codes are parallel lists: the code at a position is the answer
        // of the button at that position. porDefecto is an index into the same lists.
        EXPECT_EQ(visto.resultados, QList<int>({mrYes, mrNo}));
        EXPECT_EQ(visto.porDefecto, 0);
    }
    respuesta = mrYes;
    // The fifth argument, 17 here, does not alter the answer.
    EXPECT_EQ(MensajeDlg(QStringLiteral("x"), QString(), mtConfirmation, mbYes | mbNo, 17), mrYes);
    // Three boxes from the loop and one after it.
    EXPECT_EQ(mostrados, 4);
}

// Only mtCustom shows the caller's title; the other types replace it with their own.
TEST_F(MensajeDlgTest, TituloPorTipo) {
    const std::pair<int, QString> casos[] = {
        {mtWarning, "Advertencia"},       {mtError, "Error"},      {mtInformation, "Información"},
        {mtConfirmation, "Confirmación"}, {mtCustom, "Mi título"},
    };
    for (const auto& [tipo, titulo] : casos) {
        MensajeDlg(QStringLiteral("x"), QStringLiteral("Mi título"), tipo, mbOK);
        EXPECT_EQ(visto.titulo, titulo) << tipo;
        EXPECT_EQ(visto.tipo, tipo);
    }
}

// Buttons come out in a fixed order, whatever the order in the mask. 0x7FF sets the eleven low
// bits and so asks for all eleven buttons; the default then is index 2, Aceptar, not the first
// one. Help has result 0.
TEST_F(MensajeDlgTest, BotonesYPorDefecto) {
    struct {
        quint16 botones;
        QStringList captions;
        QList<int> resultados;
        int porDefecto;
    } casos[] = {
        {mbOK, {"&Aceptar"}, {mrOk}, 0},
        {mbOK | mbCancel, {"&Aceptar", "&Cancelar"}, {mrOk, mrCancel}, 0},
        {mbYes | mbNo | mbCancel, {"&Si", "&No", "&Cancelar"}, {mrYes, mrNo, mrCancel}, 0},
        {mbAbort | mbRetry | mbIgnore, {"A&bortar", "&Reintentar", "&Ignorar"}, {mrAbort, mrRetry, mrIgnore}, 0},
        {0x7FF,
         {"&Si", "&No", "&Aceptar", "&Cancelar", "A&bortar", "&Reintentar", "&Ignorar", "&Todo", "No a todo",
          "Si a todo", "A&yuda"},
         {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll, 0},
         2},
        {mbNo | mbYesToAll, {"&No", "Si a todo"}, {mrNo, mrYesToAll}, 0},
        // A box with no button, or with Help alone, could never be answered.
        {0, {"&Aceptar"}, {mrOk}, 0},
        {mbHelp, {"&Aceptar", "A&yuda"}, {mrOk, 0}, 0},
    };
    for (const auto& c : casos) {
        // Some of these boxes have no Cancel button, so the check also shows that the responder's
        // code is returned unchanged.
        respuesta = mrCancel;
        EXPECT_EQ(MensajeDlg(QStringLiteral("x"), QString(), mtInformation, c.botones), mrCancel);
        EXPECT_EQ(visto.botones, c.captions) << c.botones;
        EXPECT_EQ(visto.resultados, c.resultados) << c.botones;
        EXPECT_EQ(visto.porDefecto, c.porDefecto) << c.botones;
    }
}

// Regression: a box raised by the work the termination request cancelled
// ("operation was cancelled") was still shown while the program was ending.
TEST(MensajeDlgTerminacion, PedidaLaTerminacionNingunaCajaSeMuestra) {
    // In this style the child runs the test binary afresh instead of continuing from a bare fork,
    // which matters when threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The loop waits because the request may be noticed some time after the signal is sent. Each
    // box must then answer by itself with its least committing code: OK alone gives mrOk, Yes/No
    // gives mrNo, and mrCancel wins where present. The responder would answer mrYes, which matches
    // none of them. _Exit skips destructors and exit handlers, so the status reports only the
    // result: 0 or 3.
    EXPECT_EXIT(
        {
            plataforma::InstalarTerminacion();
            int mostrados = 0;
            plataforma::InstalarRespondedor([&mostrados](const plataforma::Mensaje&) {
                ++mostrados;
                return int(mrYes);
            });
            kill(getpid(), SIGTERM);
            while (!plataforma::TerminacionPedida())
                std::this_thread::yield();
            const bool bien =
                MensajeDlg(QStringLiteral("x"), {}, mtError, mbOK) == mrOk &&
                MensajeDlg(QStringLiteral("x"), {}, mtConfirmation, mbYes | mbNo) == mrNo &&
                MensajeDlg(QStringLiteral("x"), {}, mtConfirmation, mbYes | mbNo | mbCancel) == mrCancel &&
                mostrados == 0;
            std::_Exit(bien ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}
