// The demo store as scripts/run-demo makes it (demo::CrearDemo, which
// `qvdb demo` runs), then sold on as a newcomer does: CashDesk started
// offscreen with a cashier by script (tests/support/GuionTeclas.cpp) logs in
// as CAJERO, scans three of the demo's barcodes, totals with code 12 and pays
// cash; the sale is looked for in the station file, in the store database and
// in the PDF the print left in the demo folder. Then Backroom logs in as
// ADMINISTRADOR and opens the products catalog.
#include "database/demo/TiendaDemo.h"

#include "database/UntQuorvi_FB_Utilidades.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/ProgramasPrueba.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <csignal>

namespace {

// The three lines of the scripted sale: VAT 0 % included, 5 % added to the
// price, 19 % included.
const QStringList kBarras = {QStringLiteral("7709900000013"), QStringLiteral("7709900000082"),
                             QStringLiteral("7709900000303")};

class Demo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("FIREBIRD"))
            return;
        carpeta_ = new QString(prueba::CarpetaTemporal() + QStringLiteral("/demo-venta"));
        QDir(*carpeta_).removeRecursively();
        const QString programas = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
        try {
            resumen_ = demo::CrearDemo(*carpeta_, programas);
        } catch (const plataforma::Error& e) {
            *error_ = e.Mensaje();
        }
    }
    static void TearDownTestSuite() {
        delete carpeta_;
        carpeta_ = nullptr;
    }
    void SetUp() override {
        QUORVI_REQUIERE_RAIZ_FIREBIRD();
        ASSERT_TRUE(error_->isEmpty()) << error_->toStdString();
        d_.carpeta = *carpeta_;
        carpetaPrueba_ = prueba::CarpetaPrueba();
        temporal_ = carpetaPrueba_ + QStringLiteral("/tmp");
        QDir().mkpath(temporal_);
        QFile(temporal_).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dia_ = QDate::currentDate();
    }

    // The environment run-demo starts the programs with (the demo's
    // settings, the embedded engine, no printer), offscreen, their boxes
    // written to a file, and the script's cashier.
    QProcessEnvironment Entorno(const QStringList& guion) const {
        const QString archivoGuion = carpetaPrueba_ + QStringLiteral("/guion.txt");
        EXPECT_TRUE(prueba::Escribir(archivoGuion, guion.join(u'\n').toUtf8()));
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("QUORVI_REGISTRY"), d_.Registro());
        e.insert(QStringLiteral("QUORVI_SERVIDOR_LOCAL"), QString());
        e.insert(QStringLiteral("QUORVI_MENSAJES"), Mensajes());
        e.remove(QStringLiteral("QUORVI_RESPUESTAS"));
        e.insert(QStringLiteral("CUPS_SERVER"), carpetaPrueba_ + QStringLiteral("/sin-cups"));
        e.insert(QStringLiteral("TMPDIR"), temporal_);
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), temporal_);
        e.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(GUION_LIB));
        e.insert(QStringLiteral("QUORVI_GUION"), archivoGuion);
        e.insert(QStringLiteral("QUORVI_GUION_REGISTRO"), Registro());
        // The programs' clock at ten today: a run across midnight keeps its
        // day's file and its shift.
        e.insert(QStringLiteral("QUORVI_RELOJ"), dia_.toString(Qt::ISODate) + QStringLiteral("T10:00:00"));
        return e;
    }
    // Started in the demo folder, as run-demo starts it; killed at the end
    // when it still runs.
    QProcess& IniciarEn(const QString& programa, const QProcessEnvironment& e) {
        propios_.push_back(std::make_unique<QProcess>());
        QProcess& p = *propios_.back();
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(d_.carpeta);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(programa, {});
        EXPECT_TRUE(p.waitForStarted(prueba::kEsperaMaxima)) << programa.toStdString();
        return p;
    }
    void TearDown() override {
        for (auto& p : propios_)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    QString Mensajes() const { return carpetaPrueba_ + QStringLiteral("/mensajes.txt"); }
    QString Registro() const { return carpetaPrueba_ + QStringLiteral("/registro-guion.txt"); }
    QStringList LineasRegistro() const { return prueba::LineasArchivo(Registro()); }
    // Waits for the script's "fin"; false when the program ended or the time
    // ran out first.
    bool EsperarFin(QProcess& p) const {
        const QDeadlineTimer plazo(prueba::kEsperaMaxima);
        while (!LineasRegistro().contains(QStringLiteral("fin")) && !plazo.hasExpired() &&
               p.state() == QProcess::Running)
            QThread::msleep(100);
        return LineasRegistro().contains(QStringLiteral("fin"));
    }
    // SIGTERM, as a user's Ctrl+C: exit code 1, the work under way rolled back.
    static void Terminar(QProcess& p) {
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(prueba::kEsperaMaxima));
        EXPECT_EQ(p.exitCode(), 1);
    }
    std::string Diagnostico() const {
        return (QStringLiteral("guion:\n") + LineasRegistro().join(u'\n') + QStringLiteral("\nmensajes:\n") +
                prueba::LineasArchivo(Mensajes()).join(u'\n'))
            .toStdString();
    }
    QStringList FilasTienda(const QString& sql) const { return prueba::Filas(d_.BaseTienda(), sql); }
    // The steps of a login form, the till's and the back office's alike.
    static QStringList Ingreso(const QString& usuario, const QString& clave) {
        return {QStringLiteral("espera-foco EdtNombre"), QStringLiteral("teclea ") + usuario,
                QStringLiteral("tecla Return"),          QStringLiteral("espera-foco EdtClave"),
                QStringLiteral("teclea ") + clave,       QStringLiteral("tecla Return")};
    }

    static QString* carpeta_;
    static QString* error_;
    static demo::ResumenDemo resumen_;
    demo::CarpetaDemo d_;
    QString carpetaPrueba_;
    QString temporal_;
    QDate dia_;
    std::vector<std::unique_ptr<QProcess>> propios_;
};

QString* Demo::carpeta_ = nullptr;
QString* Demo::error_ = new QString;
demo::ResumenDemo Demo::resumen_;

TEST(Ean13, DigitoDeControl) {
    const struct {
        const char* codigo;
        bool valido;
    } casos[] = {
        {"7709900000013", true}, {"7702004003508", true},   {"4006381333931", true},  {"7709900000014", false},
        {"770990000001", false}, {"77099000000133", false}, {"77099000O0013", false}, {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(demo::EsEan13(QString::fromLatin1(c.codigo)), c.valido) << c.codigo;
}

// What the issue asks of the stock: a tree, ~60 products with valid EAN-13
// barcodes, the three VAT rates with and without VAT in the price, one with
// consumption tax, one weighed, a kit, a service, an active promotion,
// customers with their document types and cities, the numbering, the
// cashier's shift for the whole day, the layouts and denominations.
TEST_F(Demo, LaTiendaQuedaSurtidaYAlDia) {
    EXPECT_EQ(resumen_.cambio, resumen_.ultimoCambio);
    EXPECT_EQ(resumen_.versionDatos, QStringLiteral("0.0.5.0"));
    EXPECT_EQ(resumen_.formatosFaltantes, 0);
    EXPECT_GE(resumen_.formatos, 21);
    EXPECT_EQ(resumen_.denominaciones, 11);
    EXPECT_EQ(resumen_.municipios, 1122);
    EXPECT_EQ(resumen_.productos, 60);
    EXPECT_GE(resumen_.servicios, 1);

    QSet<QString> barras;
    for (const QString& b : FilasTienda(
             QStringLiteral("SELECT CODIGO_BARRAS FROM PRODUCTO UNION ALL SELECT CODIGO_BARRAS FROM SERVICIO"))) {
        EXPECT_TRUE(demo::EsEan13(b)) << b.toStdString();
        barras.insert(b);
    }
    EXPECT_EQ(barras.size(), resumen_.productos + resumen_.servicios) << "códigos de barras repetidos";

    // Products hang from leaves of a tree of two levels.
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM CLASIFICACION WHERE NIVEL = 1")),
              QStringList{QStringLiteral("4")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM PRODUCTO P WHERE EXISTS (SELECT 1 FROM "
                                         "SUBCLASIFICACIONES S WHERE S.PADRE = P.CLASIFICACION)")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT DISTINCT CAST(TARIFA_IVA AS INTEGER) || IVA_INCLUIDO FROM PRODUCTO "
                                         "WHERE TIPO = 'N' ORDER BY 1")),
              (QStringList{QStringLiteral("0S"), QStringLiteral("19N"), QStringLiteral("19S"), QStringLiteral("5N"),
                           QStringLiteral("5S")}));
    EXPECT_EQ(
        FilasTienda(QStringLiteral("SELECT NOMBRE FROM PRODUCTO WHERE CLASE_CONSUMO = 'P' AND VALOR_CONSUMO > 0")),
        QStringList{QStringLiteral("EMPANADA DE CARNE")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT NOMBRE || ' ' || SUBCODIGO FROM PRODUCTO WHERE PESABLE = 'S'")),
              QStringList{QStringLiteral("BANANO 3")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT P.NOMBRE, COUNT(*) FROM PRODUCTO P JOIN KIT_PLANTILLA K ON "
                                         "K.CODIGO_KIT = P.CODIGO WHERE P.TIPO = 'K' GROUP BY P.NOMBRE")),
              QStringList{QStringLiteral("ANCHETA DESAYUNO|4")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM PROMOCION WHERE CAST('NOW' AS DATE) BETWEEN "
                                         "FECHA_INICIAL AND FECHA_FINAL")),
              QStringList{QStringLiteral("1")});
    // Every product the till sells has stock.
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM PRODUCTO P WHERE TIPO = 'N' AND NOT EXISTS (SELECT 1 "
                                         "FROM SALDOS_INVENTARIO S WHERE S.CODIGO = P.CODIGO AND S.SUBCODIGO = "
                                         "P.SUBCODIGO)")),
              QStringList{QStringLiteral("0")});

    // Customers: several document types, each with a municipality of the
    // published list.
    EXPECT_GE(FilasTienda(QStringLiteral("SELECT DISTINCT CLASE FROM CLIENTE")).size(), 4);
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT COUNT(*) FROM CLIENTE C WHERE NOT EXISTS (SELECT 1 FROM CIUDAD U "
                                         "WHERE U.CODIGO = C.CIUDAD)")),
              QStringList{QStringLiteral("0")});

    // The store's and the till's numbering with their resolutions, the till
    // not in e-invoicing test mode, and the cashier's shift.
    EXPECT_EQ(
        FilasTienda(QStringLiteral("SELECT CONSECUTIVO_FACTURA, PREFIJO_FACTURA, RESOLUCION_FACTURA FROM ALMACEN")),
        QStringList{QStringLiteral("1|TD|18764000001234")});
    // Till 01 stands installed, as the installer leaves it.
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT CONSECUTIVO_FACTURA, PREFIJO_FACTURA, PRUEBAS_FE, "
                                         "PRUEBAS_PREF_FACT_FE, INSTALADA FROM CAJA WHERE CODIGO = 1")),
              QStringList{QStringLiteral("1|POS|N|SETP|S")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT EXTRACT(HOUR FROM T.HORA_INICIAL) || '-' || EXTRACT(HOUR FROM "
                                         "T.HORA_FINAL) FROM CAJAXUSUARIOXTURNO C JOIN TURNO T ON T.CODIGO = C.TURNO "
                                         "JOIN USUARIO U ON U.CODIGO = C.USUARIO WHERE U.USUARIO = 'CAJERO' AND "
                                         "C.CAJA = 1")),
              QStringList{QStringLiteral("0-23")});
}

TEST_F(Demo, CajeroVendeTresLineasEnEfectivoYLaVentaQuedaEnAmbasBasesYEnElPdf) {
    // The capture screen, on the customer: Enter goes to the lines.
    QStringList guion = Ingreso(demo::kUsuarioCajero, demo::kClaveCajeroDemo)
                        << QStringLiteral("espera-foco EdtCliente") << QStringLiteral("tecla Return");
    for (const QString& b : kBarras)
        guion << QStringLiteral("espera-foco GrdCaptura") << QStringLiteral("teclea ") + b
              << QStringLiteral("tecla Return");
    guion << QStringLiteral("espera-foco GrdCaptura")
          << QStringLiteral("foto ") + carpetaPrueba_ + QStringLiteral("/captura.png")
          // Code 12 on the empty line: the tender, cash received.
          << QStringLiteral("tecla Return") << QStringLiteral("espera-foco TFrmPsEstResumenFinal")
          << QStringLiteral("teclea 30000") << QStringLiteral("tecla Return")
          << QStringLiteral("espera-archivo ") + d_.DocumentoPdf(QStringLiteral("S_POS1"))
          << QStringLiteral("foto ") + carpetaPrueba_ + QStringLiteral("/pago.png")
          // The next sale.
          << QStringLiteral("tecla Return") << QStringLiteral("espera-foco EdtCliente") << QStringLiteral("fin");
    QProcess& caja = IniciarEn(QStringLiteral(CASHDESK_EXE), Entorno(guion));
    ASSERT_TRUE(EsperarFin(caja)) << Diagnostico();
    EXPECT_TRUE(prueba::LineasArchivo(Mensajes()).isEmpty()) << Diagnostico();
    Terminar(caja);

    // The total the catalog gives: each price, with its VAT added where the
    // price does not include it.
    double esperado = 0;
    QStringList nombres;
    for (const QString& b : kBarras) {
        const QStringList f =
            FilasTienda(QStringLiteral("SELECT NOMBRE, PRECIO_UNITARIO, TARIFA_IVA, IVA_INCLUIDO FROM PRODUCTO WHERE "
                                       "CODIGO_BARRAS = '%1'")
                            .arg(b));
        ASSERT_EQ(f.size(), 1) << b.toStdString();
        const QStringList c = f[0].split(u'|');
        nombres << c[0];
        const double precio = c[1].toDouble();
        esperado += c[3] == u"S" ? precio : std::round(precio * (1 + c[2].toDouble() / 100));
    }
    const QString total = QString::number(esperado, 'f', 0);
    const QString venta = QStringLiteral("POS1|1|") + total + QStringLiteral("|3");
    const QString consulta = QStringLiteral(
        "SELECT M.NUMERO_FACTURA, M.TIPO_FACTURA, CAST(M.TOTAL_NETO AS INTEGER), (SELECT COUNT(*) FROM MOVIMIENTOD D "
        "WHERE D.NUMERO_FACTURA = M.NUMERO_FACTURA AND D.CLASE_MOVIMIENTO = 'S') FROM MOVIMIENTOM M");
    EXPECT_EQ(prueba::Filas(d_.ArchivoDiario(dia_), consulta), QStringList{venta});
    EXPECT_EQ(FilasTienda(consulta), QStringList{venta});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT MODALIDAD_PAGO, CAST(VALOR AS INTEGER) FROM MOVIMIENTO_MODPAGOS")),
              QStringList{QStringLiteral("1|") + total});

    // The receipt, as the print without a printer left it.
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), d_.DocumentoPdf(QStringLiteral("S_POS1")), QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(prueba::kEsperaMaxima));
    const QString pdf = QString::fromUtf8(texto.readAllStandardOutput());
    for (const QString& s : QStringList{demo::kNombreTienda, QStringLiteral("POS1")} + nombres)
        EXPECT_TRUE(pdf.contains(s)) << s.toStdString() << " no está en el PDF:\n" << pdf.toStdString();
}

// The back office beside it: the administrator opens the products catalog,
// which lists the demo's products, and the customers catalog, whose first
// customer shows the city.
TEST_F(Demo, AdministradorAbreLosCatalogosDeProductosYClientes) {
    const QStringList guion = Ingreso(demo::kUsuarioAdministrador, demo::kClaveAdministradorDemo) +
                              QStringList{
                                  QStringLiteral("espera-foco TFrmPsPrincipal"),
                                  QStringLiteral("clic BtnProductos"),
                                  QStringLiteral("espera-foco MenuModulo"),
                                  QStringLiteral("elige Productos"),
                                  QStringLiteral("espera-foco TFrmPsCartillaProductos"),
                                  QStringLiteral("foto ") + carpetaPrueba_ + QStringLiteral("/productos.png"),
                                  QStringLiteral("vuelca cxGrid1DBTableView1"),
                                  QStringLiteral("clic BtnClientes"),
                                  QStringLiteral("espera-foco MenuModulo"),
                                  QStringLiteral("elige Directorio de clientes"),
                                  QStringLiteral("espera-foco TFrmPsCartillaClientes"),
                                  // Enter opens the current customer, the final consumer, in Medellín.
                                  QStringLiteral("tecla Return"),
                                  QStringLiteral("espera-foco TFrmPsDetalleCartillaClientes"),
                                  QStringLiteral("foto ") + carpetaPrueba_ + QStringLiteral("/cliente.png"),
                                  QStringLiteral("texto CmbCiudad"),
                                  QStringLiteral("fin"),
                              };
    QProcess& backroom = IniciarEn(QStringLiteral(BACKROOM_EXE), Entorno(guion));
    ASSERT_TRUE(EsperarFin(backroom)) << Diagnostico();
    EXPECT_TRUE(prueba::LineasArchivo(Mensajes()).isEmpty()) << Diagnostico();
    Terminar(backroom);
    const QStringList registro = LineasRegistro();
    EXPECT_TRUE(registro.contains(QStringLiteral("filas %1").arg(resumen_.productos))) << Diagnostico();
    for (const QString& nombre : FilasTienda(QStringLiteral("SELECT NOMBRE FROM PRODUCTO")))
        EXPECT_TRUE(std::any_of(
            registro.cbegin(), registro.cend(),
            [&nombre](const QString& l) { return l.startsWith(QLatin1String("fila ")) && l.contains(nombre); }))
            << nombre.toStdString() << "\n"
            << Diagnostico();
    EXPECT_TRUE(registro.contains(QStringLiteral("texto CmbCiudad = MEDELLÍN - ANTIOQUIA"))) << Diagnostico();
}

}  // namespace
