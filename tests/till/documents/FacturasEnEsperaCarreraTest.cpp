// Two tills, each a process of its own, recalling the same held invoice of
// one store database at the same moment through the loopback server, round
// after round: each time exactly one of them holds the sale, the other is
// told at once that it is gone, and no held row is left behind.
#include "till/core/CapturaVenta.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/documents/FacturasEnEspera.h"

#include "common/FncQuorvi.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"
#include "tests/till/core/CajasServidor.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Also the total number of wins expected at the end, since each round must have one winner.
constexpr int kRondas = 100;
// Tells the two roles of this one binary apart. The parent sets it only in the children's
// environment, so in an ordinary run the child test skips itself instead of blocking on standard
// input.
const char* const kVariableHijo = "QUORVI_ESPERA_CARRERA";
const QString kClaveAdministrador = QStringLiteral("clave-espera-55");

// Parent and child both build the number here, so the text the parent inserts for a round is the
// text the child looks up.
QString Numero(int ronda) { return TFacturasEnEspera::NumeroEspera(QStringLiteral("R%1").arg(ronda)); }

// One till of the race, started from its own install (QUORVI_REGISTRY): for
// each round number read from its input it recalls that round's held
// invoice and answers "<round> TOMADA <lines> <ms>" or "<round> OTRA <ms>".
TEST(EsperaCarreraHijo, Recupera) {
    if (qEnvironmentVariable(kVariableHijo).isEmpty())
        GTEST_SKIP() << "solo como proceso de la carrera";
    TDMPrincipal dm;
    ASSERT_TRUE(dm.Iniciado());
    TCapturaVenta captura;
    captura.Crear();
    TFacturasEnEspera espera(u'C');
    std::string linea;
    // Sent only once the setup above is done, and flushed by endl because the parent is waiting on
    // a pipe.
    std::cout << "LISTA" << std::endl;
    // Ends at end of input, when the parent closes its write channel; the test then finishes
    // normally.
    while (std::getline(std::cin, linea)) {
        const int ronda = std::stoi(linea);
        captura.NuevoDocumento();
        // The starting value covers a till that lists so late that the row is already gone. Locate
        // then fails, no claim is made, and the round is still answered as OTRA.
        TResultadoEspera r = TResultadoEspera::YaLlamada;
        if (espera.HayFacturasEnEspera() && espera.CdsLista.Locate(QStringLiteral("NUMERO_ESPERA"), {Numero(ronda)}))
            r = espera.RecuperarEnEspera(captura, {});
        // The loser is told at once: its claim does not wait for the row.
        const int ms = espera.EsperaBloqueo();
        // The detail set holds one record more than the lines recalled: for the two lines the
        // parent inserts, the count is 3 and the answer says 2.
        if (r == TResultadoEspera::Recuperada)
            std::cout << ronda << " TOMADA " << captura.CdsDetalle.RecordCount() - 1 << ' ' << ms << std::endl;
        else
            std::cout << ronda << " OTRA " << ms << std::endl;
    }
}

// The child's next answer, past the test framework's own lines.
QString LeerLinea(QProcess& p) {
    for (;;) {
        // Data may arrive in pieces, so it waits for a whole line. On a timeout or a dead child it
        // returns whatever is left, which the callers' checks then reject.
        while (!p.canReadLine())
            if (!p.waitForReadyRead(prueba::kEsperaMaxima))
                return QString::fromUtf8(p.readAll());
        const QString linea = QString::fromUtf8(p.readLine()).trimmed();
        if (linea.startsWith(QLatin1String("LISTA")) || (!linea.isEmpty() && linea.at(0).isDigit()))
            return linea;
    }
}

TEST(EsperaCarrera, DosCajasNuncaLlamanLaMismaFactura) {
    QUORVI_REQUIERE_SERVIDOR();
    const QString carpeta = prueba::CarpetaPrueba();
    prueba::Instalacion a, b;
    prueba::DosCajasEnServidor(carpeta, kClaveAdministrador, a, b);
    fb::Database tienda;
    tienda.Open(prueba::ConexionServidor(a.BaseTienda()));
    // The held invoices below carry TURNO 1; MATCHING updates that row if it already exists.
    tienda.ExecuteImmediate(
        QStringLiteral("UPDATE OR INSERT INTO TURNO (CODIGO, NOMBRE) VALUES (1, 'DIA') MATCHING (CODIGO)"));

    const QString programa = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QProcess cajas[2];
    const prueba::Instalacion* instalaciones[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        // Each child inherits the parent's environment but gets its own registry file, which makes
        // it a separate till.
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QUORVI_REGISTRY"), instalaciones[i]->carpeta + QStringLiteral("/registro.ini"));
        entorno.insert(QString::fromLatin1(kVariableHijo), QStringLiteral("1"));
        cajas[i].setProcessEnvironment(entorno);
        cajas[i].start(programa, {QStringLiteral("--gtest_filter=EsperaCarreraHijo.*")});
    }
    // Both tills must be ready before round 1, or the first one up would win without a race.
    for (QProcess& c : cajas)
        ASSERT_EQ(LeerLinea(c), QStringLiteral("LISTA")) << c.readAllStandardError().toStdString();

    int tomadas[2] = {0, 0};
    for (int ronda = 1; ronda <= kRondas; ++ronda) {
        const QString n = Numero(ronda);
        // A single arg fills both %1 markers, so invoice number and held number are the same text
        // and the later count can search by NUMERO_FACTURA.
        tienda.ExecuteImmediate(QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, "
                                               "USUARIO, ESTADO, NUMERO_ESPERA, CLIENTE) VALUES (1, '%1', 'TODAY', "
                                               "1, 1, 1, 2, '%1', '')")
                                    .arg(n));
        for (int consecutivo : {1, 2})
            tienda.ExecuteImmediate(QStringLiteral("INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, "
                                                   "CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO, CANTIDAD, "
                                                   "VALOR_TOTAL_CAPTURA) VALUES (1, '%1', %2, 0, 0, 3, 'LINEA', 1, 0)")
                                        .arg(n)
                                        .arg(consecutivo));
        const QByteArray orden = QByteArray::number(ronda) + '\n';
        // Both orders are queued before either wait. No event loop runs here, so the waits below
        // are what push the bytes out.
        for (QProcess& c : cajas)
            c.write(orden);
        for (QProcess& c : cajas)
            c.waitForBytesWritten(prueba::kEsperaMaxima);
        int ganadores = 0;
        for (int i = 0; i < 2; ++i) {
            const QStringList partes = LeerLinea(cajas[i]).split(u' ');
            // A win has four parts, as in "7 TOMADA 2 <ms>", and a loss three, as in "7 OTRA
            // <ms>".
            ASSERT_GE(partes.size(), 3) << partes.join(u' ').toStdString();
            // Fatal, because an answer to another round would leave every later reading out of
            // step.
            ASSERT_EQ(partes[0].toInt(), ronda);
            if (partes[1] == QLatin1String("TOMADA")) {
                ++ganadores;
                ++tomadas[i];
                EXPECT_EQ(partes[2], QStringLiteral("2")) << "ronda " << ronda;
            } else {
                ASSERT_EQ(partes[1], QStringLiteral("OTRA"));
                EXPECT_EQ(partes[2].toInt(), fb::Transaction::kSinEspera) << "ronda " << ronda;
            }
        }
        EXPECT_EQ(ganadores, 1) << "ronda " << ronda;
        // Headers and detail lines are added into one figure, so a leftover of either kind fails
        // the round. RDB$DATABASE is Firebird's one-row table.
        EXPECT_EQ(prueba::Valor(tienda, QStringLiteral("SELECT (SELECT COUNT(*) FROM MOVIMIENTOM WHERE NUMERO_FACTURA "
                                                       "= '%1') + (SELECT COUNT(*) FROM MOVIMIENTOD WHERE "
                                                       "NUMERO_FACTURA = '%1') FROM RDB$DATABASE")
                                            .arg(n)),
                  QStringLiteral("0"))
            << "ronda " << ronda;
    }
    for (QProcess& c : cajas) {
        c.closeWriteChannel();
        ASSERT_TRUE(c.waitForFinished(prueba::kEsperaMaxima));
        EXPECT_EQ(c.exitCode(), 0) << c.readAllStandardError().toStdString();
    }
    // Only the sum is fixed; how the wins split depends on timing, so 60 and 40 pass just as 100
    // and 0 do.
    EXPECT_EQ(tomadas[0] + tomadas[1], kRondas);
    EXPECT_EQ(prueba::Valor(tienda, QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM WHERE NUMERO_ESPERA <> ''")),
              QStringLiteral("0"));
}

}  // namespace
