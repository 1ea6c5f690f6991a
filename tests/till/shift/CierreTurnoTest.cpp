// The shift closing's routines: the lists, periods and texts alone, then the
// closing of a networked till through the loopback server (the copy reads
// the station file as an external data source) and of an offline till.
#include "common/ClavesRegistro.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Mensajes.h"
#include "platform/Registro.h"
#include "platform/Reloj.h"
#include "printing/UntSendMail.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/support/ServidorPropio.h"
#include "tests/support/TestSupport.h"
#include "tests/till/core/CajaPrueba.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/shift/CierreTurno.h"
#include "till/shift/FrmPsEstCierraTurno.h"
#include "till/transfer/TablasTransferencia.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

QDateTime Hora(int h, int m, int s = 0) { return QDateTime(QDate(1899, 12, 30), QTime(h, m, s)); }

TEST(CierreTurno, AvanceYTablasDelRecorrido) {
    int total = 0;
    for (int i = 1; i <= 18; ++i) {
        total += PasoAvanceMovimiento(i);
        if (i == 14) {
            EXPECT_EQ(total, 100);
        }
    }
    EXPECT_EQ(total, 100);
    EXPECT_EQ(PasoAvanceMovimiento(1), 15);
    EXPECT_EQ(PasoAvanceMovimiento(6), 10);
    EXPECT_EQ(PasoAvanceMovimiento(8), 10);
    EXPECT_EQ(PasoAvanceMovimiento(15), 0);
    EXPECT_EQ(TablasCierre(false), TablasMovimiento());
    const QStringList doce = TablasCierre(true);
    EXPECT_EQ(doce.size(), 12);
    for (const QString& t : TablasVenta())
        EXPECT_FALSE(doce.contains(t)) << t.toStdString();
    EXPECT_EQ(ModoTablaCierre(QStringLiteral("CLIENTE")), QStringLiteral("C"));
    EXPECT_EQ(ModoTablaCierre(QStringLiteral("RESUMEND")), QStringLiteral("R"));
    EXPECT_EQ(ModoTablaCierre(QStringLiteral("RESUMEND_KIT")), QStringLiteral("I"));
}

// A start later than the closing gave minus the suspended seconds as worked time.
TEST(CierreTurno, TiempoTrabajadoNuncaNegativo) {
    EXPECT_EQ(TiempoTrabajado(Hora(8, 0), Hora(10, 30), 600), 2 * 3600 + 1800 - 600);
    EXPECT_EQ(TiempoTrabajado(Hora(22, 0), Hora(6, 0), 300), 0);
    EXPECT_EQ(TiempoTrabajado(Hora(8, 0), Hora(8, 5), 600), 0);
}

TEST(CierreTurno, DiasDeCorreo) {
    const struct {
        QDate cierre;
        int desdeResumen;  // 0: no summary
        int desdeDetalle;  // 0: no file
    } casos[] = {
        {QDate(2024, 3, 7), 1, 0},    {QDate(2024, 3, 15), 8, 1},   {QDate(2024, 3, 23), 16, 0},
        {QDate(2024, 3, 31), 24, 16}, {QDate(2023, 2, 28), 24, 16}, {QDate(2024, 2, 29), 24, 16},
        {QDate(2024, 2, 28), 0, 0},   {QDate(2024, 4, 30), 24, 16}, {QDate(2024, 3, 30), 0, 0},
        {QDate(2024, 3, 16), 0, 0},   {QDate(2024, 3, 1), 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cierre.toString(Qt::ISODate).toStdString());
        const auto r = PeriodoResumen(c.cierre);
        const auto d = PeriodoDetalle(c.cierre);
        ASSERT_EQ(r.has_value(), c.desdeResumen != 0);
        ASSERT_EQ(d.has_value(), c.desdeDetalle != 0);
        if (r) {
            EXPECT_EQ(r->first, QDate(c.cierre.year(), c.cierre.month(), c.desdeResumen));
            EXPECT_EQ(r->second, c.cierre);
        }
        if (d) {
            EXPECT_EQ(d->first, QDate(c.cierre.year(), c.cierre.month(), c.desdeDetalle));
        }
    }
    EXPECT_EQ(TextoPeriodo(QDate(2024, 3, 8), QDate(2024, 3, 15)),
              QStringLiteral("8 de MARZO de 2024 a 15 de MARZO de 2024"));
    EXPECT_EQ(NombreArchivoDetalle(QDate(2024, 3, 5)), QStringLiteral("DetVta5_3_2024.txt"));
    EXPECT_EQ(
        LineasDetalleVentas(QDate(2024, 3, 15), {{QStringLiteral("2"), QStringLiteral("1190.5"), QStringLiteral("2"),
                                                  QStringLiteral("7"), QStringLiteral("77")}}),
        (QStringList{
            QStringLiteral("FECHA;CANTIDAD;VR_UNITARIO;TIPO_CONCEPTO;CODIGO_BODEGA;CODIGO_BARRAS;LISTA_PRECIO"),
            QStringLiteral("15/3/2024;2;1190.5;2;7;77;1")}));
    EXPECT_EQ(MensajeFacturasEnEspera(1, false),
              QStringLiteral("Hay 1 factura en espera. ¿Le gustaria ELIMINARLA o dejarla en la MISMA CAJA para el "
                             "proximo turno?"));
    EXPECT_EQ(MensajeFacturasEnEspera(3, true),
              QStringLiteral("Hay 3 facturas en espera. ¿Le gustaria asignarlas a OTRA CAJA o dejarlas en la MISMA "
                             "CAJA para el proximo turno?"));
}

// ---- A till closing its shift -------------------------------------------------------

const QString kClave = QStringLiteral("clave-cierre-58");

class CierreCaja : public prueba::PruebaConMensajes {
protected:
    void Iniciar(bool enRed) {
        instalacion_ = prueba::InstalacionPorServidor(carpeta_, kClave);
        dm_ = std::make_unique<TDMPrincipal>();
        ASSERT_TRUE(dm_->Iniciado()) << mensajes_.join(u'\n').toStdString();
        if (dm_->IBTranAdmin.InTransaction())
            dm_->IBTranAdmin.Commit();
        prueba::CopiarCatalogo(*dm_);
        if (!enRed)
            RegRutas.Tipo = u'L';  // the station file alone is used
        hoy_ = plataforma::Hoy().toString(Qt::ISODate);
        // The shift opened at 08:00 with ten suspended minutes, in both.
        const QString turno = QStringLiteral(
                                  "INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, HORA_INICIO, "
                                  "TIEMPO_SUSPENSIONES, ESTADO) VALUES (1, '%1', 2, 1, 1, '1899-12-30 %2', 600, 'A')")
                                  .arg(hoy_);
        Estacion(turno.arg(inicio_));
        if (enRed)
            Tienda(turno.arg(inicio_));
        // A sale of the day in the station, and the same sale already in the store.
        Estacion(Venta(QStringLiteral("F1")));
        Estacion(Resumen(QStringLiteral("F1")));
    }
    void TearDown() override {
        RegRutas.Tipo = u'C';
        dm_.reset();
        servidor_.reset();
        qunsetenv("QUORVI_SERVIDOR_LOCAL");
        PruebaConMensajes::TearDown();
    }
    QString Venta(const QString& f) const {
        return QStringLiteral(
                   "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, FECHA, "
                   "TOTAL_NETO) VALUES (1, '%1', 1, 1, 2, '%2', 3000)")
            .arg(f, hoy_);
    }
    QString Resumen(const QString& f) const {
        return QStringLiteral(
                   "INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, "
                   "CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, "
                   "NUMERO_FACTURA) VALUES (1, '%2', 1, 2, 1, '222', 0, 1, 0, 2, 'S', 2, 1000, '%1')")
            .arg(f, hoy_);
    }
    void Estacion(const QString& sql) { Ejecutar(dm_->ConexionEstacion(), sql); }
    void Tienda(const QString& sql) { Ejecutar(dm_->ConexionAdmin(), sql); }
    QString ValorTienda(const QString& sql) { return Leer(dm_->ConexionAdmin(), sql).join(u','); }
    QString ValorEstacion(const QString& sql) { return Leer(dm_->ConexionEstacion(), sql).join(u','); }
    static void Ejecutar(const fb::Conexion& c, const QString& sql) { prueba::EjecutarEn(c, sql); }
    static QStringList Leer(const fb::Conexion& c, const QString& sql) { return prueba::FilasDe(c, sql); }
    QString Turno(bool tienda) {
        const QString sql = QStringLiteral(
            "SELECT ESTADO, TIEMPO_TRABAJO, HORA_FINAL IS NOT NULL FROM BITACORA_TURNOS "
            "WHERE USUARIO = 2 AND TURNO = 1");
        return tienda ? ValorTienda(sql) : ValorEstacion(sql);
    }

    prueba::Instalacion instalacion_;
    // The server of a test of its own, when it has one; it outlives dm_.
    std::unique_ptr<prueba::ServidorPropio> servidor_;
    std::unique_ptr<TDMPrincipal> dm_;
    QString hoy_;
    QString inicio_ = QStringLiteral("08:00:00");
    TDatosCierre datos_{2, QStringLiteral("Cajero"), 1, u'C', QStringLiteral("N")};
};

TEST_F(CierreCaja, LaCajaEnRedEnviaElDiaYCierraElTurnoEnAmbas) {
    QUORVI_REQUIERE_SERVIDOR();
    plataforma::RelojFijo reloj(QDateTime(plataforma::Hoy(), QTime(10, 0)));
    Iniciar(true);
    // A copy of the sale the store already holds, which the clearing removes.
    Tienda(Venta(QStringLiteral("F1")));
    std::vector<int> posiciones;
    QStringList etiquetas;
    QString error;
    ASSERT_TRUE(TransferirYCerrarTurno(
        datos_,
        [&](int p, const QString& e) {
            posiciones.push_back(p);
            etiquetas << e;
        },
        error))
        << error.toStdString();
    EXPECT_EQ(posiciones.size(), 18u);
    EXPECT_EQ(posiciones[13], 100);
    EXPECT_EQ(etiquetas.front(),
              QStringLiteral("Transfiriendo datos de caja hacia administrador: Movimiento Maestro Ventas"));
    EXPECT_EQ(ValorTienda(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM WHERE NUMERO_FACTURA = 'F1'")),
              QStringLiteral("1"));
    EXPECT_EQ(ValorTienda(QStringLiteral("SELECT COUNT(*) FROM RESUMEND WHERE CAJA = 1 AND FECHA = '%1'").arg(hoy_)),
              QStringLiteral("1"));
    // 08:00 to 10:00 less ten minutes.
    const QString cerrado = QStringLiteral("C|6600|True");
    EXPECT_EQ(Turno(false), cerrado);
    EXPECT_EQ(Turno(true), cerrado);
    // A second closing of the same day leaves it there once.
    ASSERT_TRUE(TransferirYCerrarTurno(datos_, {}, error)) << error.toStdString();
    EXPECT_EQ(ValorTienda(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTOM WHERE NUMERO_FACTURA = 'F1'")),
              QStringLiteral("1"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// A failed table showed an error while the store had lost its day and the shift was logged closed.
TEST_F(CierreCaja, UnaTablaQueFallaDejaAmbasBasesComoEstaban) {
    QUORVI_REQUIERE_SERVIDOR();
    Iniciar(true);
    Tienda(Venta(QStringLiteral("F1")));
    Tienda(Venta(QStringLiteral("F0")));  // already sent, of this till and day
    for (const bool control : {false, true}) {
        SCOPED_TRACE(control);
        datos_.ControlExistencia = control ? QStringLiteral("S") : QStringLiteral("N");
        QString error;
        int ultima = -1;
        EXPECT_FALSE(TransferirYCerrarTurno(
            datos_, [&](int p, const QString&) { ultima = p; }, error, QStringLiteral("CUADERNO_CLIENTES")));
        EXPECT_TRUE(
            error.startsWith(QStringLiteral("Error inesperado transfiriendo datos al Administrador. Descripción del "
                                            "error: (Error transfiriendo datos a "
                                            "la caja:")))
            << error.toStdString();
        EXPECT_EQ(ultima, 0);
        EXPECT_EQ(ValorTienda(QStringLiteral("SELECT NUMERO_FACTURA FROM MOVIMIENTOM ORDER BY 1")),
                  QStringLiteral("F0,F1"));
        EXPECT_EQ(ValorTienda(QStringLiteral("SELECT COUNT(*) FROM RESUMEND")), QStringLiteral("0"));
        EXPECT_EQ(Turno(false).left(1), QStringLiteral("A"));
        EXPECT_EQ(Turno(true).left(1), QStringLiteral("A"));
    }
}

TEST_F(CierreCaja, LaCajaFueraDeLineaSoloCierraSuTurno) {
    QUORVI_REQUIERE_SERVIDOR();
    // Started after the closing's time of day: no worked time.
    inicio_ = QStringLiteral("11:00:00");
    plataforma::RelojFijo reloj(QDateTime(plataforma::Hoy(), QTime(10, 0)));
    Iniciar(false);
    std::vector<int> posiciones;
    QString error;
    ASSERT_TRUE(TransferirYCerrarTurno(
        datos_, [&](int p, const QString&) { posiciones.push_back(p); }, error))
        << error.toStdString();
    EXPECT_EQ(posiciones, std::vector<int>{100});
    EXPECT_EQ(Turno(false), QStringLiteral("C|0|True"));
    // An administrator keeps no shift log.
    Estacion(QStringLiteral("UPDATE BITACORA_TURNOS SET ESTADO = 'A'"));
    datos_.Cargo = QStringLiteral("Administrador");
    ASSERT_TRUE(TransferirYCerrarTurno(datos_, {}, error)) << error.toStdString();
    EXPECT_EQ(Turno(false).left(1), QStringLiteral("A"));
}

TEST_F(CierreCaja, LaFormaPideUnAdministradorYCierra) {
    QUORVI_REQUIERE_SERVIDOR();
    plataforma::RelojFijo reloj(QDateTime(plataforma::Hoy(), QTime(10, 0)));
    Iniciar(true);
    plataforma::InstalarRespondedor([this](const plataforma::Mensaje& m) {
        mensajes_ << m.titulo + QStringLiteral(" | ") + m.texto;
        return m.resultados.value(m.porDefecto);
    });
    int actualizaciones = 0;
    InstalarActualizacionTienda([&](QWidget*) { return ++actualizaciones > 0; });
    TFrmPsEstCierraTurno cierre;
    cierre.AsignarDatos(datos_);
    cierre.Obligatorio = true;
    cierre.EstadoFinal = u'P';
    cierre.show();
    EXPECT_EQ(cierre.windowTitle(), QStringLiteral("  Cierre de Turno"));
    auto* nombre = cierre.findChild<QLineEdit*>(QStringLiteral("EdtNombre"));
    auto* clave = cierre.findChild<QLineEdit*>(QStringLiteral("EdtClave"));
    EXPECT_EQ(clave->echoMode(), QLineEdit::Password);
    EXPECT_EQ(cierre.findChild<QLabel*>(QStringLiteral("LbProgreso1"))->text(),
              QStringLiteral("Trasfiriendo datos...."));
    cierre.grab().save(carpeta_ + QStringLiteral("/CierraTurno.png"));

    nombre->setText(QStringLiteral("CAJERO"));
    EXPECT_FALSE(cierre.EdtNombreExit());
    EXPECT_EQ(mensajes_.value(0).section(QStringLiteral(" | "), 1), QStringLiteral("Usuario Administrador no existe"));
    mensajes_.clear();
    // A mandatory closing is not dismissed with code 14.
    QTest::keyClick(nombre, Qt::Key_Escape);
    EXPECT_TRUE(cierre.isVisible());
    QTest::keyClick(nombre, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(nombre->text(), QStringLiteral("ADMINISTRADOR"));
    clave->setText(QStringLiteral("mala"));
    QTest::keyClick(clave, Qt::Key_Return);
    EXPECT_EQ(mensajes_.value(0).section(QStringLiteral(" | "), 1), QStringLiteral("Contraseña incorrecta"));
    EXPECT_EQ(cierre.Tag(), 0);
    EXPECT_EQ(Turno(false).left(1), QStringLiteral("A"));
    mensajes_.clear();
    clave->setText(prueba::kClaveAdministrador);
    QTest::keyClick(clave, Qt::Key_Return);
    EXPECT_EQ(cierre.Tag(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_FALSE(cierre.isVisible());
    EXPECT_EQ(actualizaciones, 1);
    EXPECT_EQ(Turno(false).left(1), QStringLiteral("P"));
    EXPECT_EQ(Turno(true).left(1), QStringLiteral("P"));
    InstalarActualizacionTienda([](QWidget*) { return true; });
}

// ---- The sales mails of a closing day, to the loopback SMTP sink -------------------

TEST_F(CierreCaja, El15DeMarzoEnviaElResumenYElArchivoDeVentas) {
    QUORVI_REQUIERE_SERVIDOR();
    plataforma::RelojFijo reloj(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    Iniciar(true);
    qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
    auto sinCa = qScopeGuard([] { qunsetenv("QUORVI_CA_FILE"); });
    prueba::SumideroSmtp sumidero(carpeta_ + QStringLiteral("/buzon"), prueba::SumideroSmtp::Tls::StartTls);
    ASSERT_TRUE(sumidero.Listo());
    {
        fb::Transaction tr(dm_->IBDtbAdmin);
        tr.StartTransaction();
        for (const QString& sql : {
                 QStringLiteral("DELETE FROM MAIL_PARAMETROS"),
                 QStringLiteral("INSERT INTO MAIL_PARAMETROS (HOST, PUERTO, USUARIO, DIRECCION, ES_SSL, METODO, AUTOR, "
                                "TLS, MODO) VALUES ('localhost', %1, '', 'Tienda <ventas@tienda.example>', 'N', 3, 0, "
                                "2, 'M')")
                     .arg(sumidero.Puerto()),
                 QStringLiteral("UPDATE CAJA SET MAIL_REPORTE = 'resumen@tienda.example', MAIL_REPORTE_DET = "
                                "'detalle@tienda.example', COD_BODEGA = '7' WHERE CODIGO = 1"),
                 QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"),
                 QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'VARIOS', 1)"),
                 QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, ES_PROPIO, "
                                "CODIGO_BARRAS) VALUES (1, 0, 'PROPIO', '01', 'S', '77')"),
                 QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, ES_PROPIO, "
                                "CODIGO_BARRAS) VALUES (2, 0, 'AJENO', '01', 'N', '88')"),
             })
            dm_->IBDtbAdmin.ExecuteImmediate(tr, sql);
        GuardarClaveCorreo(tr, QStringLiteral("x"));
        tr.Commit();
    }
    // Today's own product (from F1) and a product of another maker, and an
    // earlier own sale of the period already in the store.
    Estacion(QStringLiteral("UPDATE RESUMEND SET VR_TOTAL = 2000, VR_IVA = 100"));
    Estacion(
        QStringLiteral("INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, "
                       "CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, NUMERO_FACTURA) VALUES "
                       "(1, '2024-03-15', 1, 2, 1, 2, 0, 1, 'S', 5, 10, 50, 'F1')"));
    Tienda(
        QStringLiteral("INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, "
                       "CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, NUMERO_FACTURA) "
                       "VALUES (1, '2024-03-08', 1, 2, 1, 1, 0, 1, 'S', 1, 1000, 1000, 0, 'F0')"));
    QString error;
    ASSERT_TRUE(TransferirYCerrarTurno(datos_, {}, error)) << error.toStdString();

    const QDate hoy = plataforma::Hoy();
    EXPECT_TRUE(EnviarResumenVentas(hoy));
    const QString carpeta = carpeta_ + QStringLiteral("/BaseDeDatos58");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    EXPECT_TRUE(EnviarDetalleVentas(hoy, carpeta));
    EXPECT_FALSE(QFile::exists(carpeta + QStringLiteral("/DetVta15_3_2024.txt")));
    for (int i = 0; i < 100 && sumidero.Correos().size() < 2; ++i)
        QTest::qWait(100);
    ASSERT_EQ(sumidero.Correos().size(), 2);
    QJsonObject resumen, detalle;
    for (const QString& archivo : sumidero.Correos()) {
        const QJsonObject c = prueba::LeerCorreo(archivo);
        (c[QStringLiteral("subject")].toString() == QStringLiteral("Resumen de ventas") ? resumen : detalle) = c;
    }
    EXPECT_EQ(resumen[QStringLiteral("rcptto")].toString(), QStringLiteral("resumen@tienda.example"));
    const QStringList cuerpo =
        resumen[QStringLiteral("body")].toString().split(QRegularExpression(QStringLiteral("\r?\n")));
    EXPECT_EQ(cuerpo.value(0), QStringLiteral("Resumen de ventas de 8 de MARZO de 2024 a 15 de MARZO de 2024"));
    EXPECT_EQ(cuerpo.value(1), QString());
    // Own products only: 2 + 1 units, 2000 + 1000 gross.
    EXPECT_TRUE(cuerpo.contains(QStringLiteral("UNIDADES_VENDIDAS: 3"))) << cuerpo.join(u'|').toStdString();
    EXPECT_TRUE(cuerpo.contains(QStringLiteral("VR_BRUTO: 3000"))) << cuerpo.join(u'|').toStdString();

    EXPECT_EQ(detalle[QStringLiteral("subject")].toString(), QStringLiteral("Archivo de ventas"));
    EXPECT_EQ(detalle[QStringLiteral("rcptto")].toString(), QStringLiteral("detalle@tienda.example"));
    EXPECT_EQ(detalle[QStringLiteral("body")].toString().trimmed(),
              QStringLiteral("Archivo de ventas de 1 de MARZO de 2024 a 15 de MARZO de 2024"));
    const QJsonArray adjuntos = detalle[QStringLiteral("adjuntos")].toArray();
    ASSERT_EQ(adjuntos.size(), 1);
    EXPECT_EQ(adjuntos[0][QStringLiteral("nombre")].toString(), QStringLiteral("DetVta15_3_2024.txt"));
    const QByteArray datos = QByteArray::fromHex(adjuntos[0][QStringLiteral("datos")].toString().toLatin1());
    QList<QByteArray> lineas = datos.split('\n');
    EXPECT_EQ(lineas.takeLast(), QByteArray());
    EXPECT_EQ(lineas.takeFirst(),
              QByteArray("FECHA;CANTIDAD;VR_UNITARIO;TIPO_CONCEPTO;CODIGO_BODEGA;CODIGO_BARRAS;LISTA_PRECIO\r"));
    std::sort(lineas.begin(), lineas.end());
    EXPECT_EQ(lineas, (QList<QByteArray>{"15/3/2024;1;1000;1;7;77;1\r", "15/3/2024;2;1100;2;7;77;1\r"}));

    // Without the till's addresses nothing is sent and no file is left.
    Tienda(QStringLiteral("UPDATE CAJA SET MAIL_REPORTE = NULL, MAIL_REPORTE_DET = NULL"));
    EXPECT_FALSE(EnviarResumenVentas(hoy));
    EXPECT_FALSE(EnviarDetalleVentas(hoy, carpeta));
    EXPECT_TRUE(QDir(carpeta).isEmpty());
    EXPECT_EQ(sumidero.Correos().size(), 2);
}

// ---- A closing killed at a random moment ------------------------------------------------

// The closing process dies with SIGKILL anywhere between the start of the
// copy and the end of its commit, 50 times for a store without stock control
// (eighteen tables) and 50 for one with it (twelve). The store then holds the
// day as it was or complete, never a part; both shift logs agree with it once
// a transaction left between the two phases is settled; and a closing run
// afterwards completes with the day there once. The store and the station
// file are served by a server of the test's own: its engine has crashed
// while it cleaned a killed closing's attachments up, and is then started
// again, one more crash the day must survive.
TEST_F(CierreCaja, UnCierreMatadoDejaElDiaEnteroONada) {
    servidor_ = std::make_unique<prueba::ServidorPropio>(QStringLiteral("fbroot-cierre-muerte"));
    ASSERT_GT(servidor_->Pid(), 0);
    servidor_->Apuntar();
    servidor_->AdmitirMuertes();
    QUORVI_REQUIERE_SERVIDOR();
    Iniciar(true);
    Estacion(QStringLiteral("INSERT INTO RETIRO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, USUARIO_RETIRO, "
                            "VALOR) VALUES (1, 1, 1, '%1 12:00:00', 2, 1, 5000)")
                 .arg(hoy_));
    const fb::Conexion tienda = dm_->ConexionAdmin();
    const fb::Conexion estacion = dm_->ConexionEstacion();
    // Each round's statements and reads share one attachment per database
    // (each statement committed on its own, each read a transaction of its
    // own): every attachment is a login through the server.
    auto reiniciar = [&] {
        servidor_->ConMotorVivo([&] {
            fb::Database t;
            t.Open(tienda);
            for (const char* sql : {"DELETE FROM RESUMEND", "DELETE FROM MOVIMIENTOM", "DELETE FROM RETIRO_PARCIALM",
                                    "UPDATE BITACORA_TURNOS SET ESTADO = 'A'"})
                t.ExecuteImmediate(QString::fromLatin1(sql));
            t.ExecuteImmediate(Venta(QStringLiteral("F0")));
            Estacion(QStringLiteral("UPDATE BITACORA_TURNOS SET ESTADO = 'A'"));
        });
    };
    auto estado = [&] {
        QString leido;
        servidor_->ConMotorVivo([&] {
            // A closing that died between the two phases is settled first, as
            // the next program to start does.
            fb::ResolverTransaccionesEnLimbo(tienda, {estacion});
            fb::ResolverTransaccionesEnLimbo(estacion, {tienda});
            fb::Database t;
            t.Open(tienda);
            const auto valorTienda = [&](const QString& sql) { return prueba::Filas(t, sql).join(u','); };
            leido = valorTienda(QStringLiteral("SELECT NUMERO_FACTURA FROM MOVIMIENTOM ORDER BY 1")) + u'|' +
                    valorTienda(QStringLiteral("SELECT COUNT(*) FROM RESUMEND")) + u'|' +
                    valorTienda(QStringLiteral("SELECT COUNT(*) FROM RETIRO_PARCIALM")) + u'|' +
                    valorTienda(QStringLiteral("SELECT LIST(ESTADO) FROM BITACORA_TURNOS")) + u'|' +
                    ValorEstacion(QStringLiteral("SELECT LIST(ESTADO) FROM BITACORA_TURNOS"));
        });
        return leido;
    };
    int vez = 0;
    // Starts the closing; kills it after espera ms from its start of the copy
    // (a negative wait lets it end). Its exit code, or -1 when killed;
    // caido tells whether the engine died meanwhile (it was started again).
    bool caido = false;
    auto cerrar = [&](const QString& control, int espera, qint64* duracion = nullptr) {
        const int reinicios = servidor_->Reinicios();
        QProcess hijo;
        QProcessEnvironment entorno = prueba::EntornoAislado(carpeta_ + QStringLiteral("/raiz"),
                                                             carpeta_ + QStringLiteral("/bloqueo%1").arg(++vez));
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        hijo.setProcessEnvironment(entorno);
        hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        hijo.start(QStringLiteral(CIERRE_HIJO), {control});
        EXPECT_TRUE(hijo.waitForStarted(prueba::kEsperaMaxima));
        const qint64 pid = hijo.processId();
        while (!hijo.canReadLine() && hijo.state() == QProcess::Running)
            hijo.waitForReadyRead(50);
        QElapsedTimer reloj;
        reloj.start();
        bool antesDeMorir = false;
        if (espera >= 0) {
            QThread::msleep(espera);
            if (hijo.state() == QProcess::Running)
                ::kill(pid_t(hijo.processId()), SIGKILL);
            else
                antesDeMorir = true;
        }
        EXPECT_TRUE(hijo.waitForFinished(prueba::kEsperaMaxima));
        // The server notices a killed client's end by itself. Until it has
        // dropped the client's attachments, a transaction left between the
        // two phases still has an owner and is not settled; and the engine
        // has crashed while such clients were being cleaned up (it is then
        // started again). A closing that failed may have lost its engine.
        EXPECT_EQ(servidor_->EsperarFinDeCliente(pid, {tienda, estacion}), QString());
        if (hijo.exitStatus() != QProcess::CrashExit && hijo.exitCode() != 0)
            servidor_->ReanudarSiMurio(5000);
        caido = servidor_->Reinicios() != reinicios;
        // A closing that ended before the kill took at most the wait.
        if (duracion && !caido && (espera < 0 || antesDeMorir))
            *duracion = espera < 0 ? reloj.elapsed() : espera;
        return hijo.exitStatus() == QProcess::CrashExit ? -1 : hijo.exitCode();
    };
    // A closing let end: run again while its engine died under it.
    auto completar = [&](const QString& control, qint64* duracion = nullptr) {
        int codigo = cerrar(control, -1, duracion);
        for (int i = 0; i < 5 && caido; ++i)
            codigo = cerrar(control, -1, duracion);
        return codigo;
    };
    QRandomGenerator azar(58);
    for (const QString& control : {QStringLiteral("N"), QStringLiteral("S")}) {
        SCOPED_TRACE(control.toStdString());
        const int reiniciosAntes = servidor_->Reinicios();
        reiniciar();
        const QString antes = estado();
        ASSERT_EQ(antes, QStringLiteral("F0|0|0|A|A"));
        qint64 duracion = 0;
        ASSERT_EQ(completar(control, &duracion), 0);
        const QString completo = estado();
        EXPECT_EQ(completo, control == u"N" ? QStringLiteral("F1|1|1|C|C") : QStringLiteral("F0|0|1|C|C"));
        // Fifty kills; a closing that ends before its kill narrows the
        // window to the time it took (the machine may be faster than at
        // the first closing).
        int muertos = 0, enteros = 0, intactos = 0;
        for (int i = 0; i < 150 && muertos < 50; ++i) {
            reiniciar();
            const int espera = int(azar.bounded(duracion + 1));
            if (cerrar(control, espera, &duracion) == -1)
                ++muertos;
            const QString despues = estado();
            EXPECT_TRUE(despues == antes || despues == completo)
                << i << " a los " << espera << " ms: " << despues.toStdString();
            enteros += despues == completo;
            intactos += despues == antes;
        }
        // Kills fell before the commit and after it.
        EXPECT_EQ(muertos, 50);
        EXPECT_GT(intactos, 0);
        EXPECT_GT(enteros, 0);
        std::printf("control %s: %d muertos, %d intactos, %d enteros, cierre de %lld ms, %d reinicios del motor\n",
                    qPrintable(control), muertos, intactos, enteros, duracion, servidor_->Reinicios() - reiniciosAntes);
        // A closing run again completes, with the day there once.
        ASSERT_EQ(completar(control), 0);
        EXPECT_EQ(estado(), completo);
    }
}

// The kill test's server has kept a killed closing's attachment past the
// whole wait for its clean-up, and the wait failed the test: an engine that
// holds a client's attachments after the wait is taken for crashed, killed
// and started again, and it answers afterwards. A stopped client holds its
// attachment as that engine did.
TEST(ServidorDeLaPrueba, UnMotorQueNoSueltaAlClienteSeArrancaDeNuevo) {
    prueba::ServidorPropio servidor(QStringLiteral("fbroot-cierre-cliente"));
    ASSERT_GT(servidor.Pid(), 0);
    servidor.Apuntar();
    QUORVI_REQUIERE_SERVIDOR();
    const QString ruta =
        prueba::CopiarBase(prueba::Base::TiendaNueva, prueba::CarpetaPrueba() + QStringLiteral("/cliente.fdb"));
    const fb::Conexion base = servidor.Conexion(ruta);
    // isql reads its account from the environment Apuntar set, and waits
    // on its input once attached.
    QProcess cliente;
    cliente.start(QStringLiteral("isql-fb"),
                  {QStringLiteral("-user"), QStringLiteral("SYSDBA"), servidor.Servidor() + u':' + ruta});
    ASSERT_TRUE(cliente.waitForStarted(prueba::kEsperaMaxima));
    const qint64 pid = cliente.processId();
    auto fin = qScopeGuard([&] {
        ::kill(pid_t(pid), SIGKILL);
        cliente.waitForFinished(prueba::kEsperaMaxima);
    });
    const QString contar = QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1").arg(pid);
    {
        fb::Database db;
        db.Open(base);
        const QDeadlineTimer plazo(prueba::kEsperaMaxima);
        while (prueba::Valor(db, contar) != u"1" && !plazo.hasExpired())
            QThread::msleep(50);
        ASSERT_EQ(prueba::Valor(db, contar), u"1");
    }
    ::kill(pid_t(pid), SIGSTOP);
    EXPECT_EQ(servidor.EsperarFinDeCliente(pid, {base}), QString());
    EXPECT_EQ(servidor.Reinicios(), 1);
    fb::Database db;
    db.Open(base);
    EXPECT_EQ(prueba::Valor(db, contar), u"0");
}

}  // namespace
