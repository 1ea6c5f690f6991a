// Regression: two tills saving debit notes at once both stored the number read when the notes were opened.
// Two tills, each a process of its own on one store database through the
// loopback server, with debit notes opened on the same counter value: the
// one that saves second waits for the first and stores the next number; a
// counter row another till holds past the wait ends the bounded tries in
// the message with nothing stored.
#include "till/core/CapturaVenta.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/returns/NotaDebito.h"
#include "till/tender/GrabacionDocumento.h"

#include "platform/Mensajes.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"
#include "tests/till/core/CajasServidor.h"
#include "tests/till/core/VentasGeneradas.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <iostream>
#include <string>

namespace {

const char* const kVariableHijo = "QUORVI_NOTA_DEBITO_CARRERA";
const QString kClaveAdministrador = QStringLiteral("clave-nota-debito");

void Responder(const QString& linea) { std::cout << "ND " << linea.toStdString() << std::endl; }

// One till: reads commands from its input and answers on its output with
// lines starting "ND ":
//   ABRIR                     a note of one line numbered as code 39 does
//                             -> "ABIERTA <number>"
//   GRABAR <wait> <pause>     the note saved with that lock wait; with pause
//                             1 it stops inside the save's transaction, the
//                             rows written ("DENTRO"), until "SEGUIR"
//                             -> "EMPEZANDO", then "GUARDADA <number>" or
//                             "FALLO <tries> <header number>|<message>";
//                             a number other than the one shown also gives
//                             "AVISO <text>".
TEST(NotaDebitoCarreraHijo, Graba) {
    if (qEnvironmentVariable(kVariableHijo).isEmpty())
        GTEST_SKIP() << "solo como proceso de la carrera";
    QString mensaje;
    plataforma::InstalarRespondedor([&mensaje](const plataforma::Mensaje& m) {
        mensaje = m.texto;
        return m.resultados.value(m.porDefecto);
    });
    TDMPrincipal dm;
    ASSERT_TRUE(dm.Iniciado());
    if (dm.IBTranAdmin.InTransaction())
        dm.IBTranAdmin.Commit();
    prueba::RegistrosCaja registros;
    registros.Preparar(u'A');
    registros.Caja.PruebasFE = QStringLiteral("N");
    registros.Caja.PruebasFEE = QStringLiteral("N");
    TCapturaVenta captura;
    captura.Crear();
    captura.AgregarEncabezado();
    TGrabacionDocumento grabacion(captura, registros.Contexto(dm));
    grabacion.Avisos.AvisoConsecutivo = [](const QString& texto) { Responder(QStringLiteral("AVISO ") + texto); };
    grabacion.Avisos.Avisar = MostrarAviso;
    QRandomGenerator azar(39);
    bool pausa = false;
    grabacion.DespuesDeEscribir = [&pausa](const TBasesDocumento&) {
        if (!pausa)
            return;
        Responder(QStringLiteral("DENTRO"));
        std::string seguir;
        std::getline(std::cin, seguir);
    };
    Responder(QStringLiteral("LISTA"));
    std::string orden;
    while (std::getline(std::cin, orden)) {
        const QStringList partes = QString::fromStdString(orden).split(u' ');
        datos::TClientDataSet& m = captura.CdsMaestro;
        if (partes[0] == QLatin1String("ABRIR")) {
            QString numero;
            {
                fb::Transaction tr(dm.IBDtbAdmin, fb::Transaction::Modo::SoloLectura);
                numero = NumeroNotaDebito(tr, registros.Almacen.Codigo);
            }
            prueba::GenerarVenta(captura, registros.Venta, numero, 1, azar);
            m.Edit();
            m.FieldByName(QStringLiteral("TIPO_FACTURA")).SetAsInteger(3);
            m.FieldByName(QStringLiteral("DOC_ORIGEN")).SetAsString(QStringLiteral("FE1"));
            m.Post();
            Responder(QStringLiteral("ABIERTA ") + numero);
        } else if (partes[0] == QLatin1String("GRABAR") && partes.size() == 3) {
            grabacion.EsperaBloqueo = partes[1].toInt();
            pausa = partes[2] == QLatin1String("1");
            mensaje.clear();
            Responder(QStringLiteral("EMPEZANDO"));
            // As the capture screen does: what the save ended with is told.
            const TResultadoGrabacion resultado = grabacion.Grabar(u'N');
            AvisarResultado(resultado);
            if (resultado)
                Responder(QStringLiteral("GUARDADA ") + grabacion.NumeroFinal());
            else
                Responder(QStringLiteral("FALLO %1 %2|%3")
                              .arg(grabacion.Intentos())
                              .arg(m.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(), mensaje));
        }
    }
}

// The child's next "ND " line without its mark (empty when it ended first).
QString Respuesta(QProcess& p) {
    for (;;) {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(60000))
                return {};
        const QString linea = QString::fromUtf8(p.readLine()).trimmed();
        if (linea.startsWith(QLatin1String("ND ")))
            return linea.mid(3);
    }
}

void Orden(QProcess& p, const char* orden) {
    p.write(QByteArray(orden) + '\n');
    p.waitForBytesWritten(prueba::kEsperaMaxima);
}

class NotaDebitoCarrera : public ::testing::Test {
protected:
    void SetUp() override {
        QUORVI_REQUIERE_SERVIDOR();
        const QString carpeta = prueba::CarpetaPrueba();
        prueba::Instalacion a, b;
        prueba::DosCajasEnServidor(carpeta, kClaveAdministrador, a, b);
        tienda_.Open(prueba::ConexionServidor(a.BaseTienda()));
        tienda_.ExecuteImmediate(
            QStringLiteral("UPDATE ALMACEN SET PREFIJO_NOTADEBITO_FE = 'ND', CONSECUTIVO_NOTADEBITO_FE = 7 WHERE "
                           "CODIGO = 1"));
        const QString programa = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        const prueba::Instalacion* instalaciones[2] = {&a, &b};
        for (int i = 0; i < 2; ++i) {
            QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
            entorno.insert(QStringLiteral("QUORVI_REGISTRY"),
                           instalaciones[i]->carpeta + QStringLiteral("/registro.ini"));
            entorno.insert(QString::fromLatin1(kVariableHijo), QStringLiteral("1"));
            cajas_[i].setProcessEnvironment(entorno);
            cajas_[i].start(programa, {QStringLiteral("--gtest_filter=NotaDebitoCarreraHijo.*")});
        }
        for (QProcess& c : cajas_)
            ASSERT_EQ(Respuesta(c), QStringLiteral("LISTA")) << c.readAllStandardError().toStdString();
    }
    void TearDown() override {
        for (QProcess& c : cajas_) {
            c.closeWriteChannel();
            if (!c.waitForFinished(60000))
                c.kill();
            EXPECT_EQ(c.exitCode(), 0) << c.readAllStandardError().toStdString();
        }
    }
    QString Valor(const QString& sql) { return prueba::Valor(tienda_, sql); }
    QString Contador() {
        return Valor(QStringLiteral("SELECT CONSECUTIVO_NOTADEBITO_FE FROM ALMACEN WHERE CODIGO = 1"));
    }
    QString NotasEnTienda() {
        return Valor(
            QStringLiteral("SELECT LIST(NUMERO_FACTURA, ' ') FROM (SELECT NUMERO_FACTURA FROM MOVIMIENTOM "
                           "WHERE TIPO_FACTURA = 3 ORDER BY NUMERO_FACTURA)"));
    }

    fb::Database tienda_;
    QProcess cajas_[2];
};

TEST_F(NotaDebitoCarrera, LaSegundaCajaEsperaYTomaElNumeroSiguiente) {
    for (QProcess& c : cajas_) {
        Orden(c, "ABRIR");
        ASSERT_EQ(Respuesta(c), QStringLiteral("ABIERTA ND7"));
    }
    // The first till stops inside its save; the second saves meanwhile.
    Orden(cajas_[0], "GRABAR 30 1");
    ASSERT_EQ(Respuesta(cajas_[0]), QStringLiteral("EMPEZANDO"));
    ASSERT_EQ(Respuesta(cajas_[0]), QStringLiteral("DENTRO"));
    Orden(cajas_[1], "GRABAR 30 0");
    ASSERT_EQ(Respuesta(cajas_[1]), QStringLiteral("EMPEZANDO"));
    Orden(cajas_[0], "SEGUIR");
    EXPECT_EQ(Respuesta(cajas_[0]), QStringLiteral("GUARDADA ND7"));
    EXPECT_EQ(Respuesta(cajas_[1]),
              QStringLiteral("AVISO ") + kMensajeConsecutivoUsado.arg(QStringLiteral("ND7"), QStringLiteral("ND8")));
    EXPECT_EQ(Respuesta(cajas_[1]), QStringLiteral("GUARDADA ND8"));
    EXPECT_EQ(NotasEnTienda(), QStringLiteral("ND7 ND8"));
    EXPECT_EQ(Contador(), QStringLiteral("9"));
}

TEST_F(NotaDebitoCarrera, ContadorRetenidoPorOtraCajaNoGuardaNada) {
    Orden(cajas_[0], "ABRIR");
    ASSERT_EQ(Respuesta(cajas_[0]), QStringLiteral("ABIERTA ND7"));
    {
        // The other till's save holding the counter row.
        fb::Transaction otra(tienda_);
        otra.StartTransaction();
        fb::Query q(tienda_, otra,
                    QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_NOTADEBITO_FE = CONSECUTIVO_NOTADEBITO_FE WHERE "
                                   "CODIGO = 1"));
        q.ExecQuery();
        Orden(cajas_[0], "GRABAR 0 0");
        ASSERT_EQ(Respuesta(cajas_[0]), QStringLiteral("EMPEZANDO"));
        EXPECT_EQ(Respuesta(cajas_[0]),
                  QStringLiteral("FALLO %1 ND7|").arg(kIntentosGrabacion + 1) + kMensajeSinConsecutivo);
        EXPECT_EQ(NotasEnTienda(), QString());
        otra.Rollback();
    }
    EXPECT_EQ(Contador(), QStringLiteral("7"));
    // Once the row is free the same note is stored.
    Orden(cajas_[0], "GRABAR 30 0");
    ASSERT_EQ(Respuesta(cajas_[0]), QStringLiteral("EMPEZANDO"));
    EXPECT_EQ(Respuesta(cajas_[0]), QStringLiteral("GUARDADA ND7"));
    EXPECT_EQ(NotasEnTienda(), QStringLiteral("ND7"));
    EXPECT_EQ(Contador(), QStringLiteral("8"));
}

}  // namespace
