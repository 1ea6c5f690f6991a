// Two tills, each a process of its own, reserving invoice numbers of one
// store database at the same time through the loopback server: every
// number ends up held by exactly one till, and a number both register is
// stored once without an error.
#include "till/NumeracionCaja.h"
#include "till/UntPsEstDMPrincipal.h"

#include "common/FncQuorvi.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"
#include "tests/till/CajasServidor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

namespace {

constexpr int kNumeros = 40;
const char* const kVariableHijo = "QUORVI_CARRERA_SALIDA";
const QString kClaveAdministrador = QStringLiteral("clave-carrera-16");

// One till of the race: started from its own install (QUORVI_REGISTRY), it
// reserves the first free numbers from R0001 on, kNumeros of them, and
// registers G0001 ... as well, writing the numbers it reserved to the file
// the parent named.
TEST(CarreraHijo, ReservaNumeros) {
    const QString salida = qEnvironmentVariable(kVariableHijo);
    if (salida.isEmpty())
        GTEST_SKIP() << "solo como proceso de la carrera";
    TDMPrincipal dm;
    ASSERT_TRUE(dm.Iniciado());
    QStringList reservados;
    QString numero = QStringLiteral("R0001");
    QString registrado = QStringLiteral("G0001");
    while (reservados.size() < kNumeros) {
        numero = NumeroFacturaLibre(1, numero);
        if (ReservarConsecutivo(numero, 2, 1))
            reservados << numero;
        numero = IncrementarCodigo(numero);
        RegistrarConsecutivo(registrado, 2, 1);
        registrado = IncrementarCodigo(registrado);
    }
    QFile f(salida);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reservados.join(u'\n').toUtf8());
}

TEST(Carrera, DosCajasNuncaTienenElMismoNumero) {
    QUORVI_REQUIERE_SERVIDOR();
    const QString carpeta = prueba::CarpetaPrueba();
    prueba::Instalacion a, b;
    prueba::DosCajasEnServidor(carpeta, kClaveAdministrador, a, b);
    fb::Database tienda;
    tienda.Open(prueba::ConexionServidor(a.BaseTienda()));

    const QString programa = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QProcess cajas[2];
    const prueba::Instalacion* instalaciones[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QUORVI_REGISTRY"), instalaciones[i]->carpeta + QStringLiteral("/registro.ini"));
        entorno.insert(QString::fromLatin1(kVariableHijo), carpeta + QStringLiteral("/caja%1.txt").arg(i + 1));
        cajas[i].setProcessEnvironment(entorno);
        cajas[i].setProcessChannelMode(QProcess::MergedChannels);
        cajas[i].start(programa, {QStringLiteral("--gtest_filter=CarreraHijo.*")});
    }
    QSet<QString> todos;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(cajas[i].waitForFinished(120000));
        const QByteArray salida = cajas[i].readAll();
        ASSERT_EQ(cajas[i].exitCode(), 0) << salida.toStdString();
        QFile f(carpeta + QStringLiteral("/caja%1.txt").arg(i + 1));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << salida.toStdString();
        const QStringList numeros = QString::fromUtf8(f.readAll()).split(u'\n');
        EXPECT_EQ(numeros.size(), kNumeros);
        for (const QString& n : numeros) {
            EXPECT_FALSE(todos.contains(n)) << "reservado por las dos cajas: " << n.toStdString();
            todos.insert(n);
            // Held in the store by the till that said it reserved it.
            EXPECT_EQ(prueba::Valor(
                          tienda, QStringLiteral("SELECT CAJA FROM CONSECUTIVO WHERE NUMERO_FACTURA = '") + n + u'\''),
                      QString::number(i + 1))
                << n.toStdString();
        }
    }
    EXPECT_EQ(prueba::Valor(tienda, QStringLiteral("SELECT COUNT(*) FROM CONSECUTIVO WHERE NUMERO_FACTURA STARTING "
                                                   "WITH 'R'")),
              QString::number(2 * kNumeros));
    // The numbers both registered: one row each.
    EXPECT_EQ(prueba::Valor(tienda, QStringLiteral("SELECT COUNT(*) FROM CONSECUTIVO WHERE NUMERO_FACTURA STARTING "
                                                   "WITH 'G'")),
              prueba::Valor(tienda, QStringLiteral("SELECT COUNT(DISTINCT NUMERO_FACTURA) FROM CONSECUTIVO WHERE "
                                                   "NUMERO_FACTURA STARTING WITH 'G'")));
    EXPECT_GE(prueba::Valor(tienda, QStringLiteral("SELECT COUNT(*) FROM CONSECUTIVO WHERE NUMERO_FACTURA STARTING "
                                                   "WITH 'G'"))
                  .toInt(),
              kNumeros);
}

}  // namespace
