// Two tills, each a process of its own, reserving invoice numbers of one
// store database at the same time through the loopback server: every
// number ends up held by exactly one till, and a number both register is
// stored once without an error. The same for quotes and layaways saved by
// both tills at once.
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/documents/CotizacionSeparacion.h"
#include "till/tender/NumeracionCaja.h"

#include "common/FncQuorvi.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"
#include "tests/till/core/CajasServidor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

namespace {

constexpr int kNumeros = 40;
constexpr int kReservados = 20;
const char* const kVariableHijo = "QUORVI_CARRERA_SALIDA";
const char* const kVariableReservados = "QUORVI_CARRERA_RESERVADOS";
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
        numero = NumeroFacturaLibre(dm, RegRutas, numero);
        if (ReservarConsecutivo(dm, RegRutas.Caja.toInt(), numero, 2, 1))
            reservados << numero;
        numero = IncrementarCodigo(numero);
        RegistrarConsecutivo(dm, RegRutas.Caja.toInt(), registrado, 2, 1);
        registrado = IncrementarCodigo(registrado);
    }
    QFile f(salida);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reservados.join(u'\n').toUtf8());
}

// One till of the quote race: kReservados documents of one line, quotes and
// layaways in turn, written as "<Z|P> <number>" lines to the file named.
TEST(CarreraHijo, GuardaCotizacionesYSeparaciones) {
    const QString salida = qEnvironmentVariable(kVariableReservados);
    if (salida.isEmpty())
        GTEST_SKIP() << "solo como proceso de la carrera";
    TDMPrincipal dm;
    ASSERT_TRUE(dm.Iniciado());
    if (dm.IBTranAdmin.InTransaction())
        dm.IBTranAdmin.Commit();
    TipoNumeracion = u'C';
    TCapturaVenta c;
    c.LeerConsecutivo = [] { return QStringLiteral("1"); };
    c.Crear();
    c.NuevoDocumento();
    datos::TClientDataSet& d = c.CdsDetalle;
    d.Last();
    d.Edit();
    for (const char* n : {"CODIGO_CONCEPTO", "SUBCODIGO", "CLASE", "CANTIDAD"})
        d.FieldByName(QString::fromLatin1(n)).SetAsInteger(1);
    d.FieldByName(QStringLiteral("VR_BRUTO")).SetAsFloat(1000);
    d.Post();
    QStringList guardados;
    for (int i = 0; i < kReservados; ++i) {
        const bool cotizacion = i % 2 == 0;
        ASSERT_EQ(GrabarReservado(cotizacion ? TDocumentoReservado::Cotizacion : TDocumentoReservado::Separacion, c,
                                  dm.IBDtbAdmin, 1, 2, 1),
                  TResultadoReservado::Guardado)
            << i;
        guardados << (cotizacion ? QStringLiteral("Z ") : QStringLiteral("P ")) +
                         c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
    }
    QFile f(salida);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(guardados.join(u'\n').toUtf8());
}

// Two tills sharing the first one's store database on the test server, each
// started as a process of this program running filtro with variable naming
// its output file carpeta/caja<n>.txt; waits for both (two minutes at most).
// The store stays open in tienda.
void Correr(const QString& carpeta, const QString& filtro, const char* variable, fb::Database& tienda) {
    prueba::Instalacion a, b;
    prueba::DosCajasEnServidor(carpeta, kClaveAdministrador, a, b);
    tienda.Open(prueba::ConexionServidor(a.BaseTienda()));
    tienda.ExecuteImmediate(
        QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_COTIZACION = '1', CONSECUTIVO_SEPARACION = '1'"));

    const QString programa = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QProcess cajas[2];
    const prueba::Instalacion* instalaciones[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QUORVI_REGISTRY"), instalaciones[i]->carpeta + QStringLiteral("/registro.ini"));
        entorno.insert(QString::fromLatin1(variable), carpeta + QStringLiteral("/caja%1.txt").arg(i + 1));
        cajas[i].setProcessEnvironment(entorno);
        cajas[i].setProcessChannelMode(QProcess::MergedChannels);
        cajas[i].start(programa, {QStringLiteral("--gtest_filter=") + filtro});
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(cajas[i].waitForFinished(120000));
        const QByteArray salida = cajas[i].readAll();
        ASSERT_EQ(cajas[i].exitCode(), 0) << salida.toStdString();
    }
}

// The lines till n (1 or 2) wrote.
QStringList Salida(const QString& carpeta, int n) {
    QFile f(carpeta + QStringLiteral("/caja%1.txt").arg(n));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n') : QStringList();
}

TEST(Carrera, DosCajasNuncaTienenElMismoNumero) {
    QUORVI_REQUIERE_SERVIDOR();
    const QString carpeta = prueba::CarpetaPrueba();
    fb::Database tienda;
    Correr(carpeta, QStringLiteral("CarreraHijo.ReservaNumeros"), kVariableHijo, tienda);
    if (HasFatalFailure())
        return;
    QSet<QString> todos;
    for (int i = 0; i < 2; ++i) {
        const QStringList numeros = Salida(carpeta, i + 1);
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

TEST(Carrera, DosCajasGuardanCotizacionesYSeparacionesSinRepetirNumero) {
    QUORVI_REQUIERE_SERVIDOR();
    const QString carpeta = prueba::CarpetaPrueba();
    fb::Database tienda;
    Correr(carpeta, QStringLiteral("CarreraHijo.GuardaCotizacionesYSeparaciones"), kVariableReservados, tienda);
    if (HasFatalFailure())
        return;
    // Quotes and layaways share the reservations: no number twice.
    QSet<QString> numeros;
    int mayor[2] = {0, 0};
    for (int n = 1; n <= 2; ++n) {
        const QStringList guardados = Salida(carpeta, n);
        EXPECT_EQ(guardados.size(), kReservados);
        for (const QString& g : guardados) {
            const QString numero = g.mid(2);
            EXPECT_FALSE(numeros.contains(numero)) << "guardado dos veces: " << numero.toStdString();
            numeros.insert(numero);
            int& m = mayor[g.startsWith(u'Z') ? 0 : 1];
            m = qMax(m, numero.toInt());
        }
    }
    auto valor = [&tienda](const char* sql) { return prueba::Valor(tienda, QString::fromLatin1(sql)); };
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONSECUTIVO"), QString::number(2 * kReservados));
    // Each stored with its line.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM COTIZACIONM"), QString::number(kReservados));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM COTIZACIOND"), QString::number(kReservados));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM SEPARACIONM"), QString::number(kReservados));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM SEPARACIOND"), QString::number(kReservados));
    // The counters stand past the largest number of their kind.
    EXPECT_EQ(valor("SELECT CONSECUTIVO_COTIZACION FROM ALMACEN WHERE CODIGO = 1").toInt(), mayor[0] + 1);
    EXPECT_EQ(valor("SELECT CONSECUTIVO_SEPARACION FROM ALMACEN WHERE CODIGO = 1").toInt(), mayor[1] + 1);
}

}  // namespace
