#include "common/AplicacionQuorvi.h"
#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "platform/Mensajes.h"
#include "tests/support/EntornoQt.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// The program's application object for the whole run.
class EntornoAplicacion : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<TAplicacionQuorvi>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char nombre_[8] = "prueba";
    char* argv_[2] = {nombre_, nullptr};
    std::unique_ptr<TAplicacionQuorvi> app_;
};

QUORVI_ENTORNO(new EntornoAplicacion);

const QEvent::Type kEventoLanza = QEvent::Type(QEvent::User + 1);
const QEvent::Type kEventoSigue = QEvent::Type(QEvent::User + 2);

// An object whose handler of kEventoLanza runs the given code (one that
// raises), and that counts the kEventoSigue it receives.
class Receptor : public QObject {
public:
    explicit Receptor(std::function<void()> lanzar) : lanzar_(std::move(lanzar)) {}
    int seguidos = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == kEventoLanza) {
            lanzar_();
            return true;
        }
        if (e->type() == kEventoSigue) {
            ++seguidos;
            return true;
        }
        return QObject::event(e);
    }

private:
    std::function<void()> lanzar_;
};

struct CasoAplicacion {
    const char* nombre;
    std::function<void()> lanzar;
    QString texto;
};

class AplicacionQuorviTest : public ::testing::TestWithParam<CasoAplicacion> {
protected:
    void SetUp() override {
        plataforma::InstalarRespondedor([this](const plataforma::Mensaje& m) {
            vistos << m;
            return 1;
        });
    }
    void TearDown() override { plataforma::InstalarRespondedor({}); }
    QList<plataforma::Mensaje> vistos;
};

}  // namespace

// An error that escaped an event handler ended the program from Qt's event
// loop without a word.
TEST_P(AplicacionQuorviTest, ElErrorDeUnManejadorSeMuestraYElProgramaSigue) {
    Receptor receptor(GetParam().lanzar);
    QCoreApplication::postEvent(&receptor, new QEvent(kEventoLanza));
    QCoreApplication::postEvent(&receptor, new QEvent(kEventoSigue));
    // The loop still runs after the error: the next event and a later timer
    // reach their receivers.
    QTimer::singleShot(50, [&receptor] {
        QCoreApplication::postEvent(&receptor, new QEvent(kEventoSigue));
        QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
    });
    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_EQ(receptor.seguidos, 2);
    ASSERT_EQ(vistos.size(), 1);
    EXPECT_EQ(vistos[0].texto, GetParam().texto);
    EXPECT_EQ(vistos[0].titulo, u"Error");
    EXPECT_EQ(vistos[0].tipo, mtError);
    EXPECT_EQ(vistos[0].botones, QStringList{QStringLiteral("&Aceptar")});
}

INSTANTIATE_TEST_SUITE_P(
    Errores, AplicacionQuorviTest,
    ::testing::Values(CasoAplicacion{"ErrorPropio",
                                     [] { throw plataforma::Error(QStringLiteral("Function unknown VALOR")); },
                                     QStringLiteral("Ocurrió un error inesperado: Function unknown VALOR")},
                      CasoAplicacion{"ExcepcionEstandar", [] { throw std::out_of_range("índice 36 fuera de rango"); },
                                     QStringLiteral("Ocurrió un error inesperado: índice 36 fuera de rango")},
                      CasoAplicacion{"OtraCosa", [] { throw 36; },
                                     QStringLiteral("Ocurrió un error inesperado: Excepción desconocida.")}),
    [](const ::testing::TestParamInfo<CasoAplicacion>& info) { return info.param.nombre; });

// A window that raises each time it is handled, again while its box is open
// (a paint under the box), gets one box, not one inside the other.
TEST(AplicacionQuorvi, UnErrorMientrasSuCajaEstaAbiertaNoAbreOtra) {
    int mostrados = 0;
    Receptor receptor([] { throw plataforma::Error(QStringLiteral("otra vez")); });
    plataforma::InstalarRespondedor([&](const plataforma::Mensaje&) {
        ++mostrados;
        // Delivered while the box is open, as the events a modal box's loop runs.
        QEvent evento(kEventoLanza);
        EXPECT_FALSE(QCoreApplication::sendEvent(&receptor, &evento));
        return 1;
    });
    QEvent evento(kEventoLanza);
    EXPECT_FALSE(QCoreApplication::sendEvent(&receptor, &evento));
    EXPECT_EQ(mostrados, 1);
    // Once answered, the next error has its box again.
    EXPECT_FALSE(QCoreApplication::sendEvent(&receptor, &evento));
    EXPECT_EQ(mostrados, 2);
    plataforma::InstalarRespondedor({});
}
