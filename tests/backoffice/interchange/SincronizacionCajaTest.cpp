// The synchronisation of the tills' day files: names, addresses, the files
// of TSer and their tree alone; the copy of a day into the store through the
// loopback server (the store reads the day file as an external data source),
// on a copy of the shared install whose day files a fixture fills.
#include "backoffice/interchange/SincronizacionCaja.h"
#include "backoffice/interchange/UntPsSinCajaAdmin.h"
#include "backoffice/interchange/UntPsSinCajaAdminArchivos.h"

#include "backoffice/catalogs/UntPsCartilla.h"
#include "common/UntQvcxDBTreeList.h"
#include "common/UtilidadesBaseDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"
#include "ui_UntPsSinCajaAdmin.h"
#include "ui_UntPsSinCajaAdminArchivos.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Esperar;

// A Thursday, written 050326 in the day files' names. PantallasSincronizacion fixes the clock on
// this date, so for the screens it is today, and k2Marzo, the Monday before, stands for an earlier
// day taken again.
const QDate k5MarzoCaja(2026, 3, 5);
const QDate k2Marzo(2026, 3, 2);

TEST(SincronizacionCaja, NombreYDireccionDelArchivoDelDia) {
    // The fixture further down sets this variable and its TearDown leaves it set but empty; the
    // addresses expected here are those with the variable absent, whatever test ran before in the
    // same process.
    qunsetenv("QUORVI_SERVIDOR_LOCAL");
    struct Caso {
        qint32 caja;
        QDate dia;
        const char* archivo;
    };
    // The name is the till's code padded to two digits, then day, month and two-digit year: till 7
    // on 5 March 2026 gives 07 + 050326, while 123 keeps its three digits. The third case has a
    // day above 12, so swapping day and month would give 01121426 and fail.
    for (const Caso& c : {Caso{7, k5MarzoCaja, "07050326.PJQ"}, Caso{123, k5MarzoCaja, "123050326.PJQ"},
                          Caso{1, QDate(2026, 12, 14), "01141226.PJQ"}}) {
        SCOPED_TRACE(c.archivo);
        EXPECT_EQ(ArchivoDiaCaja(c.caja, c.dia), QLatin1String(c.archivo));
        // The folder is given with a final slash here and without one in the Windows case below;
        // both must reach BaseDeDatos with a single slash between.
        const fb::Conexion red =
            ConexionDiaRed(QStringLiteral("127.0.0.1"), QStringLiteral("/opt/caja/"), c.caja, c.dia);
        EXPECT_EQ(red.ruta, QStringLiteral("127.0.0.1:/opt/caja/BaseDeDatos/") + QLatin1String(c.archivo));
        EXPECT_EQ(red.usuario, QStringLiteral("QUORVIADMON"));
    }
    // Another machine is reached by its name; a Windows folder is mapped.
    EXPECT_EQ(ConexionDiaRed(QStringLiteral("caja2"), QStringLiteral("C:\\Quorvi\\Caja"), 2, k5MarzoCaja).ruta,
              QStringLiteral("caja2:") + plataforma::MontajeUnidad(u'C') +
                  QStringLiteral("/Quorvi/Caja/BaseDeDatos/02050326.PJQ"));
}

TEST(SincronizacionCaja, TextosDeLosMensajesYDelAvance) {
    // Each cause in the list goes on its own line after "* ", in the order given, with no line
    // break after the last one.
    EXPECT_EQ(MensajeVerifique(QStringLiteral("CAJA 7"), {kVerificarHost, kVerificarRutaBase}),
              QStringLiteral("Para CAJA 7. Verifique:\n* Host/Dirección IP de la caja\n* La ruta de base de datos en "
                             "la caja"));
    EXPECT_EQ(MensajeErrorSincronizacion(QStringLiteral("x")),
              QStringLiteral("Error inesperado transfiriendo datos al Administrador. Descripción del error:(x)"));
    EXPECT_EQ(TextoAvanceRed(QStringLiteral("CAJA 7"), 35), QStringLiteral("Sincronizando datos ... CAJA 7 35%"));
    // The date is spelled out with a two-digit day and the month in capitals; the percentage
    // follows the date on the second line, whereas TextoAvanceRed puts everything on one line.
    EXPECT_EQ(TextoAvanceArchivo(QStringLiteral("CAJA 7"), k5MarzoCaja, 100),
              QStringLiteral("Sincronizando datos ... CAJA 7\nFecha: jueves 05 de MARZO de 2026 100%"));
}

// Till 12's files are its own code and six digits of a real day: 123's and
// the movement files left beside them are not.
TEST(SincronizacionCaja, ArchivosDeUnaCajaYSuArbolDeDias) {
    const QString carpeta = prueba::CarpetaPrueba();
    // For till 12, 123050326 leaves seven digits after the code, 12993126 holds day 99 of month
    // 31, and 1205032 has one digit too few, so those are refused; 12010126.pjq is accepted
    // despite its lower-case extension. HT050326 begins with no till code.
    for (const char* n : {"12050326.PJQ", "123050326.PJQ", "12_MOVVENTAS_050326.PJQ", "12993126.PJQ", "12010126.pjq",
                          "1205032.PJQ", "01141226.PJQ", "01151226.PJQ", "01020127.PJQ", "HT050326.PJQ"}) {
        QFile f(carpeta + u'/' + QLatin1String(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The count takes in every file of the folder, whether or not its name is that of a day file:
    // the ten just created.
    EXPECT_EQ(ContarArchivos(carpeta), 10);
    // Joins a till's files as name=date in the order ArchivosDiaCaja returns them, so each
    // comparison checks the selection, the date read from the name and the sorting at once.
    const auto dias = [&](qint32 caja) {
        QStringList r;
        for (const TArchivoDia& a : ArchivosDiaCaja(carpeta, caja))
            r << QFileInfo(a.Ruta).fileName() + u'=' + a.Fecha.toString(Qt::ISODate);
        return r.join(u',');
    };
    EXPECT_EQ(dias(12), QStringLiteral("12010126.pjq=2026-01-01,12050326.PJQ=2026-03-05"));
    EXPECT_EQ(dias(123), QStringLiteral("123050326.PJQ=2026-03-05"));
    // The order is by date and not by name: 01020127 would come first as text, but it is 2 January
    // 2027 and goes after the two December files of 2026.
    EXPECT_EQ(dias(1), QStringLiteral("01141226.PJQ=2026-12-14,01151226.PJQ=2026-12-15,01020127.PJQ=2027-01-02"));
    EXPECT_EQ(dias(5), QString());

    // The tree comes as flat rows linked by Indice and Padre, with -1 as the parent of the years.
    // Reading them from First() to Eof() checks the order of the rows too.
    datos::TClientDataSet arbol;
    CargarArbolDias(ArchivosDiaCaja(carpeta, 1), arbol);
    QStringList filas;
    for (arbol.First(); !arbol.Eof(); arbol.Next()) {
        QStringList f;
        for (const char* c : {"Indice", "Padre", "Nombre", "Ano", "Mes", "Dia"})
            f << arbol.FieldByName(QLatin1String(c)).AsString();
        f << QFileInfo(arbol.FieldByName(QStringLiteral("Ruta")).AsString()).fileName();
        filas << f.join(u'|');
    }
    // A year or month gets one row when its first file appears, and later files hang from it: 14
    // and 15 December both have parent 2. The new year opens row 5 and its own month, row 6. Only
    // the day rows carry a Ruta, and the unused Mes and Dia of the upper levels are 0.
    EXPECT_EQ(filas,
              (QStringList{"1|-1|2026|2026|0|0|", "2|1|DICIEMBRE|2026|12|0|", "3|2|lunes 14|2026|12|14|01141226.PJQ",
                           "4|2|martes 15|2026|12|15|01151226.PJQ", "5|-1|2027|2027|0|0|", "6|5|ENERO|2027|1|0|",
                           "7|6|sábado 02|2027|1|2|01020127.PJQ"}));
}

// ---- A day copied into the store through the loopback server ------------------------

// The rows of one day of a till in its day file: a sale with its lines,
// payment, bases, a product's summary line, a kit line, card commission,
// e-invoice control and receivable; a withdrawal, a cash income, a notebook payment, the shift
// and its count; a new customer and one the store already has.
QString GuionDia(qint32 caja, const QDate& dia, const QString& factura) {
    // Here %1 is the till, %2 the ISO date and %3 the invoice number. Llenar() splits the text at
    // line breaks and drops the last character of each line, so a statement must stay on one line
    // and end with its semicolon. The amounts and keys are relied on elsewhere: the quantity 2 of
    // product 10/1 becomes the -2 that kFilasDelDia looks for, and the income at 12:00 is the row
    // that the failing copy collides with.
    return QStringLiteral(R"(
INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, FECHA, TOTAL_NETO) VALUES (1, '%3', %1, 1, 2, '%2', 3000);
INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) VALUES (1, '%3', 1, 1, 3000);
INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TARIFA) VALUES (1, '%3', 19);
INSERT INTO RETIRO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, USUARIO_RETIRO) VALUES (1, %1, 1, '%2 11:00', 2, 1);
INSERT INTO RETIRO_PARCIALD (ALMACEN, CAJA, TURNO, FECHA_HORA, MODALIDAD_PAGO, VALOR) VALUES (1, %1, 1, '%2 11:00', 1, 500);
INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, NUMERO_FACTURA) VALUES (1, '%2', %1, 2, 1, 'NUEVO%1', 0, 10, 1, 1, 'S', 2, 1000, '%3');
INSERT INTO RESUMEND_KIT (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, CODIGO_CONCEPTO_KIT, SUBCODIGO_KIT, CLASE_CONCEPTO_KIT, CLASE_MOVIMIENTO, CANTIDAD) VALUES (1, '%2', %1, 2, 1, 'NUEVO%1', 0, 5, 0, 2, 6, 0, 2, 'S', 1);
INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('NUEVO%1', 'DE LA CAJA');
INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('VIEJO', 'DE LA CAJA');
INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, HORA_INICIO, ESTADO) VALUES (1, '%2', 2, %1, 1, '1899-12-30 08:00', 'P');
INSERT INTO ABONO_PARCIALM (ALMACEN, CAJA, TURNO, FECHA_HORA, USUARIO, USUARIO_ABONO) VALUES (1, %1, 1, '%2 12:00', 2, 1);
INSERT INTO ABONO_PARCIALD (ALMACEN, CAJA, TURNO, FECHA_HORA, MODALIDAD_PAGO, VALOR) VALUES (1, %1, 1, '%2 12:00', 1, 700);
INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, CAJA, TURNO, USUARIO, DOCUMENTO, CREDITO) VALUES (1, 'NUEVO%1', '%2 13:00', %1, 1, 2, 'R%3', 100);
INSERT INTO BITACORA_TURNOSD (ALMACEN, FECHA, USUARIO, CAJA, TURNO, CLASE, DENOMINACION, ARQUEO) VALUES (1, '%2', 2, %1, 1, 'P', 1, 2500);
INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO) VALUES (1, '%3', 1, 1, 0, 2);
INSERT INTO COMISION_TARJETA (COT_NUMERO_FACTURA, COT_TIPO_FACTURA, COT_FECHA, COT_CAJA, COT_VALOR_PAGADO) VALUES ('%3', 1, '%2', %1, 3000);
INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_APROBADO, FCD_TIPO_DOC, CAJA, NUMERO_FACTURA, TIPO_FACTURA) VALUES ('%3', 1, 0, 1, %1, '%3', 1);
INSERT INTO CARTERAM (CAM_TIPO_FACTURA, CAM_NUMERO_FACTURA, CAM_FECHA_FACTURA, CAM_IDENTIDAD, CAM_ALMACEN, CAM_CAJA) VALUES (1, '%3', '%2', 'NUEVO%1', 1, %1);
INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_CUOTA, CAD_IDENTIDAD, CAD_VR_TOTAL_CUOTA) VALUES (1, '%3', 1, 'NUEVO%1', 3000);
)")
        .arg(caja)
        .arg(dia.toString(Qt::ISODate), factura);
}

// Per table of the movement list, how many of its rows the store holds for
// the till (the table's own columns naming it).
const char* const kFilasDelDia[] = {
    "SELECT COUNT(*) FROM MOVIMIENTOM WHERE CAJA = %1",
    "SELECT COUNT(*) FROM MOVIMIENTO_MODPAGOS WHERE NUMERO_FACTURA STARTING WITH 'F%1-'",
    "SELECT COUNT(*) FROM MOVIMIENTO_BASES WHERE NUMERO_FACTURA STARTING WITH 'F%1-'",
    "SELECT COUNT(*) FROM RETIRO_PARCIALD WHERE CAJA = %1",
    "SELECT COUNT(*) FROM RETIRO_PARCIALM WHERE CAJA = %1",
    "SELECT COUNT(*) FROM RESUMEND WHERE CAJA = %1 AND DOCUMENTO STARTING WITH 'SC'",
    "SELECT COUNT(*) FROM RESUMEND_KIT WHERE CAJA = %1",
    "SELECT COUNT(*) FROM CLIENTE WHERE IDENTIFICACION = 'NUEVO%1'",
    "SELECT COUNT(*) FROM BITACORA_TURNOS WHERE CAJA = %1",
    "SELECT COUNT(*) FROM ABONO_PARCIALD WHERE CAJA = %1",
    "SELECT COUNT(*) FROM ABONO_PARCIALM WHERE CAJA = %1",
    "SELECT COUNT(*) FROM CUADERNO_CLIENTES WHERE CAJA = %1",
    "SELECT COUNT(*) FROM BITACORA_TURNOSD WHERE CAJA = %1",
    "SELECT COUNT(*) FROM MOVIMIENTOD WHERE NUMERO_FACTURA STARTING WITH 'F%1-'",
    "SELECT COUNT(*) FROM COMISION_TARJETA WHERE COT_CAJA = %1",
    "SELECT COUNT(*) FROM FEL_CONTROL_DOCS WHERE CAJA = %1",
    "SELECT COUNT(*) FROM CARTERAM WHERE CAM_CAJA = %1",
    "SELECT COUNT(*) FROM CARTERAD WHERE CAD_NUMERO_FACTURA STARTING WITH 'F%1-'",
    // The summary line's stock exit, under its inventory document.
    "SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO T WHERE T.CANTIDAD = -2 AND EXISTS (SELECT 1 FROM RESUMEND R "
    "WHERE R.CAJA = %1 AND R.DOCUMENTO = T.DOCUMENTO)",
};

// The store of a copy of the shared install reached through the loopback
// server, with tills 7 and 123 whose install folder is the install's till.
class SincronizacionTienda : public prueba::PruebaBackroom {
protected:
    // Without a server the setup stops here and leaves rutaCaja_ empty; each test of the fixture
    // then begins with QUORVI_REQUIERE_SERVIDOR(). Servir() is kept apart because
    // SincronizacionSoloAdministrador calls it on an install it builds itself.
    void SetUp() override {
        PruebaBackroom::SetUp();
        if (!prueba::HayServidor())
            return;
        Servir();
    }
    // The install's "127.0.0.1" is the test's server, whose QUORVIADMON
    // takes the install's password.
    void Servir() {
        // CAJA.RUTA_BASE_DATOS holds 80 characters: the till's folder by a
        // short link.
        static int links = 0;
        // The process id keeps test programs running at the same time apart, and the counter does
        // the same for the tests of one process, for example /tmp/qvs4321_1 and then
        // /tmp/qvs4321_2.
        rutaCaja_ = QDir::tempPath() + QStringLiteral("/qvs%1_%2").arg(QCoreApplication::applicationPid()).arg(++links);
        // QFile::link does not overwrite, so a link left under this name by an interrupted run
        // with the same process id would make the next line fail.
        QFile::remove(rutaCaja_);
        // An ASSERT here leaves Servir() alone, but a fatal failure during SetUp makes GoogleTest
        // skip the test's body and go on to TearDown, so no test runs on a half-prepared store.
        ASSERT_TRUE(QFile::link(inst_.caja, rutaCaja_));
        // The code under test reads one variable and the tests another; copying the value makes
        // both reach the same server.
        qputenv("QUORVI_SERVIDOR_LOCAL", qgetenv("QUORVI_TEST_SERVIDOR"));
        basedatos::GenerarClavesFaltantes();
        ASSERT_TRUE(basedatos::CrearUsuariosBaseDatos(servidor_, inst_.BaseTienda(), QStringLiteral("SYSDBA"),
                                                      basedatos::ClaveMotor()));
        // Both tills start at number 00000050 and return counter 5, below the 00000060 and 6 that
        // most day files carry, so a rise in the store can only come from the synchronisation.
        // Code 123 has three digits and takes the longer file name through the whole path. %1
        // appears three times in the statement and one arg() fills them all.
        for (qint32 caja : {7, 123})
            EjecutarTienda(QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION, DIRECCION_IP, RUTA_BASE_DATOS, "
                                          "TIPO_DOCUMENTO, NUMERO_DOCUMENTO, CONSECUTIVO_DEVOLUCION) VALUES (%1, "
                                          "'CAJA %1', '127.0.0.1', '%2', 'RC  ', '00000050', 5)")
                               .arg(caja)
                               .arg(rutaCaja_));
        // The same identification as in GuionDia() with another name: if the copy overwrote
        // existing customers, NOMBRES would turn into DE LA CAJA.
        EjecutarTienda(
            QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('VIEJO', 'DE LA TIENDA')"));
        // The product the day's summary line sells.
        for (const char* sql :
             {"UPDATE OR INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 1) MATCHING (NIVEL)",
              "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('9', 'GRANOS', 1)",
              "UPDATE OR INSERT INTO UNIDAD (CODIGO, NOMBRE, TIPO) VALUES (1, 'UNIDAD', 'Unidad') MATCHING (CODIGO)",
              "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CLASIFICACION, TIPO) VALUES (10, 1, "
              "'ARROZ', 'R10', '9', 'N')"})
            EjecutarTienda(QLatin1String(sql));
    }
    void TearDown() override {
        // The steps of SetUp are undone in reverse: the connection to the store is closed before
        // the base fixture takes down its part.
        tienda_.reset();
        // The path is empty when Servir() did not run. Removing a symbolic link takes away the
        // link itself and leaves the till's folder behind it untouched.
        if (!rutaCaja_.isEmpty())
            QFile::remove(rutaCaja_);
        PruebaBackroom::TearDown();
        qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray());
    }

    fb::Database& Tienda() {
        // Opened at the first use and kept for the following queries. Tests call tienda_.reset()
        // around changes made through other connections, and the next call here then opens a fresh
        // one, so a reference obtained earlier must not be kept across a reset.
        if (!tienda_) {
            tienda_ = std::make_unique<fb::Database>();
            tienda_->Open(basedatos::ConexionAdministrador(servidor_, inst_.BaseTienda()));
        }
        return *tienda_;
    }
    void EjecutarTienda(const QString& sql) {
        // Opens and closes a connection of its own for each statement, through ConexionServidor()
        // instead of the administrator's connection of Tienda(), so preparing data does not depend
        // on the connection the synchronisation uses.
        fb::Database db;
        db.Open(prueba::ConexionServidor(inst_.BaseTienda()));
        db.ExecuteImmediate(sql);
    }
    // Flattens a result into one text: columns separated by a bar, rows by a comma. Two invoices
    // read F7-0203,F7-0503 and the two counters of a till read 00000060|6.
    QString ValorTienda(const QString& sql) { return prueba::Filas(Tienda(), sql).join(u','); }
    // Gives the counts as text in the order of kFilasDelDia. Tests use positions in this list (10
    // is ABONO_PARCIALM), so a query inserted in the middle shifts them.
    QStringList FilasDelDia(qint32 caja) {
        QStringList r;
        for (const char* sql : kFilasDelDia)
            r << ValorTienda(QString::fromLatin1(sql).arg(caja));
        return r;
    }

    // A day file of the till in its BaseDeDatos folder: a copy of the
    // till's template filled by Llenar.
    QString ArchivoDia(qint32 caja, const QDate& dia, const QString& numero, int devolucion) {
        // The file is written through the real folder, while Sincronizar() reaches it through the
        // short link in rutaCaja_; both paths lead to the same file.
        const QString ruta = RutaDia(caja, dia);
        prueba::CopiarBase(prueba::Base::PlantillaCompleta, ruta);
        Llenar(ruta, caja, dia, numero, devolucion);
        return ruta;
    }
    QString RutaDia(qint32 caja, const QDate& dia) const {
        return inst_.caja + QStringLiteral("/BaseDeDatos/") + ArchivoDiaCaja(caja, dia);
    }
    // The store's catalog rows the day's movement refers to, the till's row
    // with the counters given, and the day's rows.
    void Llenar(const QString& ruta, qint32 caja, const QDate& dia, const QString& numero, int devolucion) {
        fb::Database origen, destino;
        // The catalogs come from the store's database and go into the day file, the opposite
        // direction to the synchronisation itself.
        origen.Open(prueba::ConexionServidor(inst_.BaseTienda()));
        destino.Open(prueba::ConexionServidor(ruta));
        // The template's own rows are deleted first, so that the copied ones neither collide with
        // them nor mix with them. The day's rows name user 2, shift 1 and payment mode 1, which
        // must mean the same in both databases.
        for (const char* t : {"USUARIO", "TURNO", "MODALIDAD_PAGO"}) {
            destino.ExecuteImmediate(QStringLiteral("DELETE FROM ") + QLatin1String(t));
            CopiarTablaRaw(origen, destino, QLatin1String(t));
        }
        destino.ExecuteImmediate(QStringLiteral("DELETE FROM CAJA"));
        destino.ExecuteImmediate(QStringLiteral("DELETE FROM ALMACEN"));
        CopiarTablaRaw(origen, destino, QStringLiteral("ALMACEN"), QStringLiteral("CODIGO = 1"));
        // Leaves this till as the single row of CAJA in the day file. The UPDATE that follows, and
        // those the tests run on a day file, have no WHERE and count on that.
        CopiarTablaRaw(origen, destino, QStringLiteral("CAJA"), QStringLiteral("CODIGO = %1").arg(caja));
        destino.ExecuteImmediate(
            QStringLiteral(
                "UPDATE CAJA SET TIPO_DOCUMENTO = 'RC  ', NUMERO_DOCUMENTO = '%1', CONSECUTIVO_DEVOLUCION = %2")
                .arg(numero)
                .arg(devolucion));
        // Till and day make the number unique: till 7 on 5 March gives F7-0503, and on 2 March
        // F7-0203. The hyphen matters to the prefix queries of kFilasDelDia, since F7- cannot
        // match an invoice of a till 71.
        const QString factura = QStringLiteral("F%1-%2").arg(caja).arg(dia.toString(QStringLiteral("ddMM")));
        // The empty pieces are those around the raw string's first and last line breaks.
        // chopped(1) takes off the semicolon, which separates statements in a script and is not
        // part of the statement sent to the server.
        for (const QString& s : GuionDia(caja, dia, factura).split(u'\n', Qt::SkipEmptyParts))
            destino.ExecuteImmediate(s.trimmed().chopped(1));
    }

    // The day of the till through the network address, as the screen runs it.
    bool Sincronizar(qint32 caja, const QDate& dia, QString& error, std::vector<int>* avance = nullptr) {
        // The counters are read before the store's transaction begins, and a failure there returns
        // at once with a text of its own, so a test can tell an unreadable day file from an error
        // of SincronizarDia().
        TContadoresCaja contadores;
        const fb::Conexion conexion = ConexionDiaRed(QStringLiteral("127.0.0.1"), rutaCaja_, caja, dia);
        if (!LeerContadores(conexion, contadores, 2)) {
            error = QStringLiteral("sin contadores");
            return false;
        }
        fb::Database archivo;
        archivo.Open(conexion);
        // One transaction on the store is handed to SincronizarDia() for the whole day; that is
        // what lets a failure halfway give back the rows cleared at the start.
        fb::Transaction tr(Tienda());
        return SincronizarDia(
            archivo, tr, 1, caja, dia, contadores,
            [&](int p) {
                // Callers that do not look at the progress pass no vector. The others get one
                // entry per report, so the size tells how many tables were finished.
                if (avance)
                    avance->push_back(p);
            },
            error);
    }

    // The same variable that Servir() hands on to the code under test, so the fixture's own
    // connections and the synchronisation meet on one server.
    QString servidor_ = qEnvironmentVariable("QUORVI_TEST_SERVIDOR");
    QString rutaCaja_;
    std::unique_ptr<fb::Database> tienda_;
};

// One "1" for each of the 19 queries of kFilasDelDia: the 18 tables and the stock exit. They are
// texts because FilasDelDia() returns texts, and both lists must grow together.
const QStringList kUnaVezCadaTabla = {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1",
                                      "1", "1", "1", "1", "1", "1", "1", "1", "1"};

TEST_F(SincronizacionTienda, ElDiaDeLaCajaLlegaEnteroYUnaSolaVez) {
    QUORVI_REQUIERE_SERVIDOR();
    // Till 123 follows till 7 in the same store, so its counts also show that one till's rows are
    // not taken for the other's.
    for (qint32 caja : {7, 123}) {
        SCOPED_TRACE(caja);
        const QString ruta = ArchivoDia(caja, k5MarzoCaja, QStringLiteral("00000060"), 6);
        EXPECT_TRUE(ruta.endsWith(caja == 7 ? QStringLiteral("/07050326.PJQ") : QStringLiteral("/123050326.PJQ")));
        // The second pass must clear what the first one brought: if it only added rows, the counts
        // would become 2 or a repeated key would stop the copy. The last query covers the stock
        // exit, which must not be taken twice either.
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez);
            QString error;
            std::vector<int> avance;
            ASSERT_TRUE(Sincronizar(caja, k5MarzoCaja, error, &avance)) << error.toStdString();
            // One report for each of the 18 tables. The percentage reaches 100 at the fourteenth,
            // index 13, and is still 100 at the last, so a value of 100 alone does not mean that
            // the copy is over.
            ASSERT_EQ(avance.size(), 18u);
            EXPECT_EQ(avance[13], 100);
            EXPECT_EQ(avance.back(), 100);
            EXPECT_EQ(FilasDelDia(caja), kUnaVezCadaTabla);
        }
        // The store began at 00000050 and 5, so the file's higher counters replaced both.
        EXPECT_EQ(ValorTienda(QStringLiteral("SELECT NUMERO_DOCUMENTO, CONSECUTIVO_DEVOLUCION FROM CAJA WHERE CODIGO "
                                             "= %1")
                                  .arg(caja)),
                  QStringLiteral("00000060|6"));
    }
    // The customer the store had keeps its data.
    EXPECT_EQ(ValorTienda(QStringLiteral("SELECT NOMBRES FROM CLIENTE WHERE IDENTIFICACION = 'VIEJO'")),
              QStringLiteral("DE LA TIENDA"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// The clearing of the day was committed before the copy: a copy failing
// midway lost the good copy the store held.
TEST_F(SincronizacionTienda, UnaTablaQueFallaDejaLaTiendaComoEstaba) {
    QUORVI_REQUIERE_SERVIDOR();
    // A complete first synchronisation gives the store a good copy of the day, which the failing
    // second one has to leave in place.
    ArchivoDia(7, k5MarzoCaja, QStringLiteral("00000090"), 9);
    QString error;
    ASSERT_TRUE(Sincronizar(7, k5MarzoCaja, error)) << error.toStdString();
    const QStringList antes = FilasDelDia(7);
    // A cash income row the store holds without its header: the clearing
    // leaves it, and the day file's same row (table 10) is refused.
    tienda_.reset();
    EjecutarTienda(QStringLiteral("DELETE FROM ABONO_PARCIALM WHERE CAJA = 7"));
    // Same ALMACEN, till, shift, time and payment mode as the income line in GuionDia(), so the
    // key is the same; VALOR is 1 instead of 700.
    EjecutarTienda(
        QStringLiteral("INSERT INTO ABONO_PARCIALD (ALMACEN, CAJA, TURNO, FECHA_HORA, MODALIDAD_PAGO, "
                       "VALOR) VALUES (1, 7, 1, '2026-03-05 12:00', 1, 1)"));
    // The store goes down to 70 and the day file below goes up to 95. The values differ so that a
    // counter written by the failed attempt would show in the last check.
    EjecutarTienda(QStringLiteral("UPDATE CAJA SET NUMERO_DOCUMENTO = '00000070' WHERE CODIGO = 7"));
    {
        // The block closes the day file before Sincronizar() opens it again.
        fb::Database archivo;
        archivo.Open(ConexionDiaRed(QStringLiteral("127.0.0.1"), rutaCaja_, 7, k5MarzoCaja));
        archivo.ExecuteImmediate(QStringLiteral("UPDATE CAJA SET NUMERO_DOCUMENTO = '00000095'"));
    }
    std::vector<int> avance;
    EXPECT_FALSE(Sincronizar(7, k5MarzoCaja, error, &avance));
    // Nine tables finished and reported; the tenth, ABONO_PARCIALD, failed before its report.
    EXPECT_EQ(avance.size(), 9u);
    // The outer text is the one of MensajeErrorSincronizacion(), with the copy's own error inside
    // its brackets, hence the check for the closing bracket.
    EXPECT_TRUE(error.startsWith(QStringLiteral(
        "Error inesperado transfiriendo datos al Administrador. Descripción del error:(Error transfiriendo datos a la "
        "caja:")))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith(u')'));
    // Everything equals the state before the attempt except the header the test removed. Position
    // 9 is still 1, because the row planted above counts in place of the day's own. If the
    // clearing had survived the failure, the other tables would read 0.
    QStringList esperado = antes;
    esperado[10] = QStringLiteral("0");  // the header deleted above
    EXPECT_EQ(FilasDelDia(7), esperado);
    // Still 70 and not 95: the counters go back together with the rows.
    EXPECT_EQ(ValorTienda(QStringLiteral("SELECT NUMERO_DOCUMENTO FROM CAJA WHERE CODIGO = 7")),
              QStringLiteral("00000070"));
}

// Re-synchronising an older day wound the till's numbering back to the
// file's; the counters keep the higher value, by number ("10" after "9").
TEST_F(SincronizacionTienda, RetomarUnDiaAnteriorSoloReemplazaEseDiaYNoBajaLosContadores) {
    QUORVI_REQUIERE_SERVIDOR();
    ArchivoDia(7, k5MarzoCaja, QStringLiteral("00000120"), 15);
    QString error;
    ASSERT_TRUE(Sincronizar(7, k5MarzoCaja, error)) << error.toStdString();
    // The older file carries lower counters than the ones just brought in, 90 against 120 and 9
    // against 15.
    ArchivoDia(7, k2Marzo, QStringLiteral("00000090"), 9);
    // An older copy of 2 March in the store, which the day replaces.
    tienda_.reset();
    // An invoice of 2 March that the day file does not have. Copying alone would leave it there,
    // so its absence below proves that the day was cleared first, while F7-0503 proves that the
    // clearing stopped at that date.
    EjecutarTienda(
        QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, FECHA) "
                       "VALUES (1, 'F7-VIEJA', 7, 1, 2, '2026-03-02')"));
    ASSERT_TRUE(Sincronizar(7, k2Marzo, error)) << error.toStdString();
    EXPECT_EQ(ValorTienda(QStringLiteral("SELECT NUMERO_FACTURA FROM MOVIMIENTOM WHERE CAJA = 7 ORDER BY 1")),
              QStringLiteral("F7-0203,F7-0503"));
    EXPECT_EQ(ValorTienda(QStringLiteral("SELECT NUMERO_DOCUMENTO, CONSECUTIVO_DEVOLUCION FROM CAJA WHERE CODIGO = 7")),
              QStringLiteral("00000120|15"));

    struct Caso {
        const char* tienda;
        int devolucionTienda;
        const char* archivo;
        int devolucionArchivo;
        const char* queda;
    };
    // Each counter is compared on its own. With 9 in the store and 10 in the file the result is
    // 10, although as text "9" is the greater, and the second case swaps the sides. In the third
    // the number comes from the file and the return counter from the store, giving RC000100|3; it
    // also shows a number with letters in front.
    for (const Caso& c : {Caso{"9", 9, "10", 10, "10|10"}, Caso{"10", 10, "9", 9, "10|10"},
                          Caso{"RC000099", 3, "RC000100", 2, "RC000100|3"}}) {
        SCOPED_TRACE(c.tienda);
        tienda_.reset();
        EjecutarTienda(QStringLiteral("UPDATE CAJA SET NUMERO_DOCUMENTO = '%1', CONSECUTIVO_DEVOLUCION = %2 WHERE "
                                      "CODIGO = 7")
                           .arg(QLatin1String(c.tienda))
                           .arg(c.devolucionTienda));
        {
            // Changes the counters of the 2 March file already in place, without filling it again,
            // so each case differs in the counters alone.
            fb::Database archivo;
            archivo.Open(ConexionDiaRed(QStringLiteral("127.0.0.1"), rutaCaja_, 7, k2Marzo));
            archivo.ExecuteImmediate(
                QStringLiteral("UPDATE CAJA SET NUMERO_DOCUMENTO = '%1', CONSECUTIVO_DEVOLUCION = %2")
                    .arg(QLatin1String(c.archivo))
                    .arg(c.devolucionArchivo));
        }
        ASSERT_TRUE(Sincronizar(7, k2Marzo, error)) << error.toStdString();
        EXPECT_EQ(
            ValorTienda(QStringLiteral("SELECT NUMERO_DOCUMENTO, CONSECUTIVO_DEVOLUCION FROM CAJA WHERE CODIGO = 7")),
            QLatin1String(c.queda));
    }
}

TEST_F(SincronizacionTienda, UnaCajaInalcanzableNoSeLee) {
    QUORVI_REQUIERE_SERVIDOR();
    TContadoresCaja c;
    // Nothing has created the day file yet, so the server is reachable but the database is not.
    // The call must return false and leave Leidos false, without throwing.
    EXPECT_FALSE(LeerContadores(ConexionDiaRed(QStringLiteral("127.0.0.1"), rutaCaja_, 7, k5MarzoCaja), c, 2));
    EXPECT_FALSE(c.Leidos);
    // Once the file exists the same address works with the same object, which shows that the
    // missing file was the reason for the first result.
    ArchivoDia(7, k5MarzoCaja, QStringLiteral("00000060"), 6);
    EXPECT_TRUE(LeerContadores(ConexionDiaRed(QStringLiteral("127.0.0.1"), rutaCaja_, 7, k5MarzoCaja), c));
    EXPECT_TRUE(c.Leidos);
    EXPECT_EQ(c.Numero.toString(), QStringLiteral("00000060"));
}

// A back-office machine without a till brings an old day file up to the
// till's last change with its own dbupdate.aqw, then synchronises it.
class SincronizacionSoloAdministrador : public SincronizacionTienda {
protected:
    void SetUp() override {
        // Calls the base further up on purpose and passes over the SetUp of SincronizacionTienda
        // and PruebaBackroom. TearDown is still the inherited one, so servidor_, tienda_ and
        // rutaCaja_ are handled as in the other tests.
        PruebaConMensajes::SetUp();  // no shared install: the back office alone
        if (!prueba::HayServidor())
            return;
        inst_ = prueba::Instalar(carpeta_ + QStringLiteral("/maquina"), true, {});
        prueba::CopiarBase(prueba::Base::Tienda, inst_.BaseTienda());
        // The update database goes into the administrator's folder, because this install has no
        // till folder of its own to take it from.
        prueba::CopiarBase(prueba::Base::Actualizacion, inst_.administrador + QStringLiteral("/dbupdate.aqw"));
        // Must be set before Servir(), which links to this folder and stores that link as the path
        // of both tills. It lies outside the machine's folder, as the till of another machine
        // would.
        inst_.caja = carpeta_ + QStringLiteral("/otra/Caja");
        Servir();
    }
};

TEST_F(SincronizacionSoloAdministrador, ElArchivoViejoSeActualizaYSeSincroniza) {
    QUORVI_REQUIERE_SERVIDOR();
    // Starts from another template than ArchivoDia() uses, one whose last change is lower than the
    // one the update reaches. Only the file is copied here; its rows come later.
    const QString ruta = prueba::CopiarBase(prueba::Base::PlantillaNueva, RutaDia(7, k5MarzoCaja));
    // Opens a new connection at each call, so the second reading sees what the update left in the
    // file and not the view of an older connection.
    const auto cambio = [&] {
        fb::Database db;
        db.Open(prueba::ConexionServidor(ruta));
        return prueba::Valor(db, QStringLiteral("SELECT MAX(CAMBIO) FROM VERSION")).toDouble();
    };
    const double antes = cambio();
    {
        // The archive is closed at the end of the block, before the version is read again and
        // Llenar() opens the file. ultimo starts at -1, so an update that reported nothing would
        // fail the check for 100.
        fb::Database archivo;
        archivo.Open(ConexionDiaLocal(ruta));
        int ultimo = -1;
        EXPECT_TRUE(ActualizarArchivoDia(archivo, [&](int p, const QString&) { ultimo = p; }));
        EXPECT_EQ(ultimo, 100);
    }
    EXPECT_GT(cambio(), antes);
    // The day's rows go in after the update, when the file has the tables and columns they are
    // written for.
    Llenar(ruta, 7, k5MarzoCaja, QStringLiteral("00000060"), 6);
    QString error;
    ASSERT_TRUE(Sincronizar(7, k5MarzoCaja, error)) << error.toStdString();
    EXPECT_EQ(FilasDelDia(7), kUnaVezCadaTabla);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// ---- The two screens through the menu ------------------------------------------------

class PantallasSincronizacion : public SincronizacionTienda {
protected:
    void SetUp() override {
        SincronizacionTienda::SetUp();
        // At 10:00 on 5 March the network screen looks for the file 07050326.PJQ of till 7.
        // Without a fixed clock these tests would depend on the day they run.
        reloj_ = std::make_unique<plataforma::RelojFijo>(QDateTime(k5MarzoCaja, QTime(10, 0)));
    }
    void TearDown() override {
        SincronizacionTienda::TearDown();
        // The fixed clock stays in force until the base's TearDown has finished.
        reloj_.reset();
    }
    // Makes the grid's row of the till the current one.
    static void Elegir(TGrillaCartilla* g, const QString& descripcion) {
        // Looks the till up by the text of the first column, trimmed on the grid's side. Esperar()
        // then lets pending events run before the caller looks at the controls.
        for (int f = 0; f < g->model()->rowCount(); ++f)
            if (g->model()->index(f, 0).data().toString().trimmed() == descripcion) {
                g->setCurrentIndex(g->model()->index(f, 0));
                Esperar();
                return;
            }
        // Records the failure without stopping the test, which goes on with whatever row was
        // current.
        ADD_FAILURE() << "sin caja " << descripcion.toStdString();
    }
    // The bar's last value and the label's text when the bar reached it.
    struct Avance {
        // Stays at -1 if the bar never moves, so a check for 100 cannot pass by accident.
        int ultimo = -1;
        QString texto;
    };
    static std::shared_ptr<Avance> Seguir(QProgressBar* barra, QLabel* etiqueta) {
        // The connection and the caller share the record, so it can still be read once the screen
        // has closed and destroyed its bar.
        auto a = std::make_shared<Avance>();
        // The label is read inside the signal, so the screen has to write the text before it moves
        // the bar; a label updated afterwards would show the previous percentage. QProgressBar
        // emits this signal just when the value changes, so repeated reports of 100 leave the
        // first one's text.
        QObject::connect(barra, &QProgressBar::valueChanged, barra, [a, etiqueta](int v) {
            a->ultimo = v;
            a->texto = etiqueta->text();
        });
        return a;
    }
    std::unique_ptr<plataforma::RelojFijo> reloj_;
};

TEST_F(PantallasSincronizacion, SinCajasAmbasPantallasLoDicenYSeCierran) {
    QUORVI_REQUIERE_SERVIDOR();
    // Takes out every till, the two added by Servir() included, so both screens open on an empty
    // list.
    EjecutarTienda(QStringLiteral("DELETE FROM CAJA"));
    // Each screen closes itself once its message is answered.
    QPointer<QWidget> red = Principal()->AbrirOpcion(5235);
    EXPECT_TRUE(qobject_cast<TFrmPsSinCajaAdmin*>(red.data()));
    Esperar();
    QPointer<QWidget> archivos = Principal()->AbrirOpcion(5236);
    EXPECT_TRUE(qobject_cast<TFrmPsSinCajaAdminArchivos*>(archivos.data()));
    Esperar();
    // A QPointer becomes null when its widget is destroyed, so this checks that the screens were
    // deleted and not merely hidden.
    EXPECT_TRUE(red.isNull());
    EXPECT_TRUE(archivos.isNull());
    EXPECT_EQ(mensajes_, (QStringList{QStringLiteral("Información | ") + kMensajeSinCajasRed,
                                      QStringLiteral("Información | ") + kMensajeSinCajasArchivos}));
}

TEST_F(PantallasSincronizacion, ModificarPideHostYRutaYGuardaLaCaja) {
    QUORVI_REQUIERE_SERVIDOR();
    auto* f = AbrirPantalla<TFrmPsSinCajaAdmin>(5235);
    ASSERT_NE(f, nullptr);
    auto& u = f->Controles();
    Elegir(u.GrdCajas, QStringLiteral("CAJA 7"));
    // Choosing the row already fills the fields, but the panel is locked until the edit begins.
    EXPECT_EQ(u.EdtDireccionIp->text(), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(u.PnlEdicion->isEnabled());
    f->MnuModificarClick();
    // The grid is locked during an edit, so the till cannot change under the fields; the
    // synchronisation panel gives way to the accept button.
    EXPECT_FALSE(u.GrdCajas->isEnabled());
    EXPECT_TRUE(u.PnlEdicion->isEnabled());
    EXPECT_TRUE(u.BtnAceptar->isVisible());
    EXPECT_FALSE(u.PnlSincronizacion->isVisible());
    struct Caso {
        const char* host;
        const char* ruta;
        QString mensaje;
        QWidget* foco;
    };
    // A host of blanks counts as empty. Each refusal gives one message, puts the focus on the
    // field at fault and keeps the edit open, which the locked grid shows. The second case leaves
    // caja7 in the host field, and the valid save below uses it.
    for (const Caso& c : {Caso{"  ", "/cajas/7", kMensajeSinHost, u.EdtDireccionIp},
                          Caso{"caja7", "", kMensajeSinRuta, u.EdtRutaBaseDatos}}) {
        mensajes_.clear();
        u.EdtDireccionIp->setText(QLatin1String(c.host));
        u.EdtRutaBaseDatos->setText(QLatin1String(c.ruta));
        f->BtnAceptarClick();
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + c.mensaje});
        EXPECT_EQ(QApplication::focusWidget(), c.foco);
        EXPECT_FALSE(u.GrdCajas->isEnabled());
    }
    u.EdtRutaBaseDatos->setText(QStringLiteral("/cajas/7"));
    mensajes_.clear();
    f->BtnAceptarClick();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(u.GrdCajas->isEnabled());
    // Reads the saved row through a new connection, as the screen wrote it through its own.
    tienda_.reset();
    EXPECT_EQ(ValorTienda(QStringLiteral("SELECT DIRECCION_IP, RUTA_BASE_DATOS FROM CAJA WHERE CODIGO = 7")),
              QStringLiteral("caja7|/cajas/7"));
    // "Cancelar" leaves the row as it was.
    f->MnuModificarClick();
    u.EdtDireccionIp->setText(QStringLiteral("otra"));
    f->BtnCancelarClick();
    EXPECT_EQ(u.EdtDireccionIp->text(), QStringLiteral("caja7"));
    tienda_.reset();
    EXPECT_EQ(ValorTienda(QStringLiteral("SELECT DIRECCION_IP FROM CAJA WHERE CODIGO = 7")), QStringLiteral("caja7"));
}

TEST_F(PantallasSincronizacion, UnaCajaInalcanzableSeIntentaDosVecesYNoCambiaNada) {
    QUORVI_REQUIERE_SERVIDOR();
    ArchivoDia(7, k2Marzo, QStringLiteral("00000090"), 9);  // another day: today's file is missing
    const QStringList antes = FilasDelDia(7);
    tienda_.reset();
    auto* f = AbrirPantalla<TFrmPsSinCajaAdmin>(5235);
    ASSERT_NE(f, nullptr);
    Elegir(f->Controles().GrdCajas, QStringLiteral("CAJA 7"));
    f->cxButton1Click();
    const QString verifique = QStringLiteral("Advertencia | Para CAJA 7. Verifique:\n");
    // One message alone: the till's folder can be seen from this machine, so the installation path
    // is not in question. Compare the second till below.
    EXPECT_EQ(mensajes_, QStringList{verifique + kVerificarHost + u'\n' + kVerificarRutaBase});
    // A till folder this machine does not see either.
    EjecutarTienda(QStringLiteral("UPDATE CAJA SET RUTA_BASE_DATOS = '/no/existe' WHERE CODIGO = 123"));
    // The path was changed behind the screen's back, so the screen is closed and opened again to
    // load the new row.
    f->close();
    Esperar();
    f = AbrirPantalla<TFrmPsSinCajaAdmin>(5235);
    ASSERT_NE(f, nullptr);
    Elegir(f->Controles().GrdCajas, QStringLiteral("CAJA 123"));
    mensajes_.clear();
    f->cxButton1Click();
    // With a folder that does not exist here, a second message asks for the installation path,
    // after the one for the network attempt.
    EXPECT_EQ(mensajes_,
              (QStringList{QStringLiteral("Advertencia | Para CAJA 123. Verifique:\n") + kVerificarHost + u'\n' +
                               kVerificarRutaBase,
                           QStringLiteral("Advertencia | Para CAJA 123. Verifique:\n") + kVerificarRutaInstalacion}));
    EXPECT_EQ(FilasDelDia(7), antes);
    mensajes_.clear();
    // The connection check uses the selected till, still CAJA 123, and must fail for the same
    // path.
    f->MnuVerificarConexionClick();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kMensajeConexionFallida});
}

TEST_F(PantallasSincronizacion, SincronizarHoyYRetomarOtroDia) {
    QUORVI_REQUIERE_SERVIDOR();
    // Today's file carries the higher counters and the one of 2 March the lower, so taking the
    // earlier day again must leave 00000060 and 6.
    ArchivoDia(7, k5MarzoCaja, QStringLiteral("00000060"), 6);
    ArchivoDia(7, k2Marzo, QStringLiteral("00000050"), 5);
    tienda_.reset();
    auto* f = AbrirPantalla<TFrmPsSinCajaAdmin>(5235);
    ASSERT_NE(f, nullptr);
    auto& u = f->Controles();
    Elegir(u.GrdCajas, QStringLiteral("CAJA 7"));
    f->MnuVerificarConexionClick();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kMensajeConexionExitosa});
    mensajes_.clear();
    // Connected before the click, since the bar reaches 100 while the click is being handled.
    const auto avance = Seguir(u.PrgSincronizacion, u.LblProgreso);
    f->cxButton1Click();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kSincronizacionTerminada});
    EXPECT_EQ(avance->ultimo, 100);
    // This is the text at the moment the bar reached 100; by the time the click returns, the label
    // already shows kProcesoTerminado.
    EXPECT_EQ(avance->texto, QStringLiteral("Sincronizando datos ... CAJA 7 100%"));
    EXPECT_EQ(u.LblProgreso->text(), kProcesoTerminado);
    EXPECT_EQ(FilasDelDia(7), kUnaVezCadaTabla);
    // An edit of the till after the day came in kept the counters it brought.
    f->MnuModificarClick();
    f->BtnAceptarClick();
    EXPECT_EQ(ValorTienda(QStringLiteral("SELECT NUMERO_DOCUMENTO, CONSECUTIVO_DEVOLUCION FROM CAJA WHERE CODIGO = 7")),
              QStringLiteral("00000060|6"));
    tienda_.reset();

    // "Retomar datos" on 2 March: the date box and its day's file.
    u.cxChkRetomarDatos->click();
    EXPECT_TRUE(u.PnlFecha->isVisible());
    EXPECT_FALSE(u.PnlEdicion->isVisible());
    u.DtpFecha->setDate(k2Marzo);
    mensajes_.clear();
    f->cxButton1Click();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kSincronizacionTerminada});
    // Both days are present, so taking 2 March again did not disturb the 5 March invoice.
    EXPECT_EQ(ValorTienda(QStringLiteral("SELECT NUMERO_FACTURA FROM MOVIMIENTOM WHERE CAJA = 7 ORDER BY 1")),
              QStringLiteral("F7-0203,F7-0503"));
    EXPECT_EQ(ValorTienda(QStringLiteral("SELECT NUMERO_DOCUMENTO, CONSECUTIVO_DEVOLUCION FROM CAJA WHERE CODIGO = 7")),
              QStringLiteral("00000060|6"));
    u.cxChkRetomarDatos->click();
    EXPECT_FALSE(u.PnlFecha->isVisible());
    EXPECT_TRUE(u.PnlEdicion->isVisible());
}

TEST_F(PantallasSincronizacion, LosArchivosDeTSerPorDiaYUnoRotoSeSalta) {
    QUORVI_REQUIERE_SERVIDOR();
    const QString tser = inst_.administrador + QStringLiteral("/TSer");
    QDir().mkpath(tser);
    const QString bueno = tser + u'/' + ArchivoDiaCaja(7, k5MarzoCaja);
    prueba::CopiarBase(prueba::Base::PlantillaCompleta, bueno);
    Llenar(bueno, 7, k5MarzoCaja, QStringLiteral("00000060"), 6);
    {
        // A valid name for an earlier day with contents no server can open. It comes before the
        // good file in date order, so the good one arrives only if the run goes on after an error.
        QFile roto(tser + u'/' + ArchivoDiaCaja(7, k2Marzo));
        ASSERT_TRUE(roto.open(QIODevice::WriteOnly));
        roto.write("no es una base de datos");
    }
    // Neither belongs to till 7: one starts with another code and the other has text between the
    // code and the date. They count towards the folder's total of 4 but not towards the 2 of the
    // chosen till.
    for (const char* otro : {"123050326.PJQ", "07_MOVVENTAS_050326.PJQ"}) {
        QFile f(tser + u'/' + QLatin1String(otro));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    tienda_.reset();
    // The screen closes itself when the run ends, hence the QPointer. The reference u dies with it
    // and must not be used after the click.
    QPointer<TFrmPsSinCajaAdminArchivos> f = AbrirPantalla<TFrmPsSinCajaAdminArchivos>(5236);
    ASSERT_TRUE(f);
    auto& u = f->Controles();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Sincronización Caja - Administrador \"Sin red\""));
    EXPECT_EQ(u.LblTotal->text(), QStringLiteral("Total de archivos: 4"));
    Elegir(u.GrdCajas, QStringLiteral("CAJA 7"));
    f->TvCajasCellClick();
    EXPECT_EQ(u.LblTotal->text(), QStringLiteral("Total de archivos: 2"));
    EXPECT_TRUE(u.BtnSincronizar->isEnabled());
    TQvcxDBTreeList* arbol = u.TrvDias;
    ASSERT_EQ(arbol->topLevelItemCount(), 1);
    QTreeWidgetItem* ano = arbol->topLevelItem(0);
    EXPECT_EQ(ano->text(0), QStringLiteral("2026"));
    ASSERT_EQ(ano->childCount(), 1);
    EXPECT_EQ(ano->child(0)->text(0), QStringLiteral("MARZO"));
    ASSERT_EQ(ano->child(0)->childCount(), 2);
    EXPECT_EQ(ano->child(0)->child(0)->text(0), QStringLiteral("lunes 02"));
    EXPECT_EQ(ano->child(0)->child(1)->text(0), QStringLiteral("jueves 05"));
    // Marking the year marks what hangs from it. Of the four nodes, NodosMarcados(true) gives back
    // two, the days, which are the ones with a file.
    arbol->setCurrentItem(ano);
    arbol->InvertirMarca();
    ASSERT_EQ(arbol->NodosMarcados(true).size(), 2);
    const auto avance = Seguir(u.PrgSincronizacion, u.LblProgreso);
    f->BtnSincronizarClick();
    Esperar();
    // One error for the broken file and one closing message; the good file adds none of its own.
    ASSERT_EQ(mensajes_.size(), 2) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_[0].startsWith(
        QStringLiteral("Error | No fue posible abrir, actualizar o leer el archivo 07020326.PJQ.")))
        << mensajes_[0].toStdString();
    EXPECT_EQ(mensajes_[1], QStringLiteral("Información | ") + kSincronizacionTerminada);
    EXPECT_EQ(avance->ultimo, 100);
    // Read from the shared record, since the label is gone with the screen. The text belongs to 5
    // March, the last day processed.
    EXPECT_EQ(avance->texto, QStringLiteral("Sincronizando datos ... CAJA 7\nFecha: jueves 05 de MARZO de 2026 100%"));
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(FilasDelDia(7), kUnaVezCadaTabla);
}

// Till 12 lists neither till 123's files nor the movement files of TSer.
TEST_F(PantallasSincronizacion, LaCaja12SoloVeSusArchivos) {
    QUORVI_REQUIERE_SERVIDOR();
    EjecutarTienda(QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (12, 'CAJA 12')"));
    const QString tser = inst_.administrador + QStringLiteral("/TSer");
    QDir().mkpath(tser);
    // Both names begin with 12, so a comparison of the prefix alone would list them for this till.
    for (const char* otro : {"123050326.PJQ", "12_MOVVENTAS_050326.PJQ"}) {
        QFile f(tser + u'/' + QLatin1String(otro));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto* f = AbrirPantalla<TFrmPsSinCajaAdminArchivos>(5236);
    ASSERT_NE(f, nullptr);
    auto& u = f->Controles();
    Elegir(u.GrdCajas, QStringLiteral("CAJA 12"));
    f->TvCajasCellClick();
    EXPECT_EQ(u.LblTotal->text(), QStringLiteral("Total de archivos: 0"));
    EXPECT_EQ(u.TrvDias->topLevelItemCount(), 0);
    EXPECT_FALSE(u.BtnSincronizar->isEnabled());
    // Only the current row changes here, with no call to TvCajasCellClick(): the button is
    // expected enabled for till 123, which has a file in TSer, while the tree is still empty.
    Elegir(u.GrdCajas, QStringLiteral("CAJA 123"));
    EXPECT_TRUE(u.BtnSincronizar->isEnabled());
    EXPECT_EQ(u.TrvDias->topLevelItemCount(), 0);
}

}  // namespace
