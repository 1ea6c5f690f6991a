#include "tests/database/objetos/BaseTienda.h"

#include "database/BasesDatos.h"
#include "platform/FirebirdScript.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace prueba {

namespace {

// The catalog rows the tests build on: two tills, two shifts, three users,
// payment means 1 to 6, classification levels of 1, 2 and 3 digits with the
// branch 5 / 501 / 502, three products (VAT 0, 19 and none), a service and
// the inventory document types the installer seeds.
const char* const kCatalogos = R"(
UPDATE ALMACEN SET TIEMPO_VIGENCIA = 30;
INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (1, 'CAJA UNO');
INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (2, 'CAJA DOS');
INSERT INTO TURNO (CODIGO, NOMBRE, HORA_INICIAL, HORA_FINAL) VALUES (1, 'MAÑANA', '2024-01-01 07:00:00', '2024-01-01 13:00:00');
INSERT INTO TURNO (CODIGO, NOMBRE, HORA_INICIAL, HORA_FINAL) VALUES (3, 'NOCHE', '2024-01-01 18:00:00', '2024-01-01 23:00:00');
INSERT INTO USUARIO (CODIGO, USUARIO, NOMBRES, APELLIDOS, CARGO) VALUES (1, 'ADMINISTRADOR', 'ADMIN', '', 'Administrador');
INSERT INTO USUARIO (CODIGO, USUARIO, NOMBRES, APELLIDOS) VALUES (2, 'CAJERO', 'ANA', 'PÉREZ');
INSERT INTO USUARIO (CODIGO, USUARIO, NOMBRES, APELLIDOS) VALUES (4, 'LUIS', 'LUIS', 'GÓMEZ');
INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (1, 'Efectivo');
INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (2, 'Tarjeta Débito');
INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (3, 'Tarjeta Crédito');
INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (4, 'Cheque');
INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (5, 'Bonos');
INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (6, 'Credito');
INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 1);
INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (2, 2);
INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (3, 3);
INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('5', 'ALIMENTOS');
INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('501', 'GRANOS');
INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('502', 'BEBIDAS');
INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA, TIPO) VALUES (1, 'UNIDAD', 'UND', 'Unidad');
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TARIFA_IVA) VALUES (10, 1, 'ARROZ', '501', 0);
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TARIFA_IVA) VALUES (11, 1, 'CAFE', '501', 19);
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TARIFA_IVA) VALUES (12, 1, 'GASEOSA', '502', NULL);
INSERT INTO SERVICIO (CODIGO, NOMBRE, TARIFA_IVA) VALUES (1, 'DOMICILIO', 19);
INSERT INTO DOCUMENTO (TIPO, CONSECUTIVO, NOMBRE, CLASE) VALUES ('EB', '00000001', 'ENTRADA DE BODEGA', 'E');
INSERT INTO DOCUMENTO (TIPO, CONSECUTIVO, NOMBRE, CLASE) VALUES ('SB', '00000001', 'SALIDA DE BODEGA', 'S');
INSERT INTO DOCUMENTO (TIPO, CONSECUTIVO, NOMBRE, CLASE) VALUES ('SC', '00000001', 'SALIDA POR CAJA', 'S');
INSERT INTO DOCUMENTO (TIPO, CONSECUTIVO, NOMBRE, CLASE) VALUES ('IF', '00000001', 'AJUSTE POR INVENTARIO FISICO', ' ');
INSERT INTO DOCUMENTO (TIPO, CONSECUTIVO, NOMBRE, CLASE) VALUES ('AC', '00000001', 'AJUSTE AL COSTO', NULL);
INSERT INTO DOCUMENTO (TIPO, CONSECUTIVO, NOMBRE, CLASE) VALUES ('ST', '00000001', 'SALIDA POR TRASLADO', 'S');
INSERT INTO DOCUMENTO (TIPO, CONSECUTIVO, NOMBRE, CLASE) VALUES ('ET', '00000001', 'ENTRADA POR TRASLADO', 'E');
INSERT INTO DOCUMENTO (TIPO, CONSECUTIVO, NOMBRE, CLASE) VALUES ('EC', '00000001', 'ENTRADA POR CAJA', 'E');
INSERT INTO DOCUMENTO (TIPO, CONSECUTIVO, NOMBRE, CLASE) VALUES ('RC', '00000001', 'RECIBO DE CAJA', NULL);
INSERT INTO DOCUMENTO (TIPO, CONSECUTIVO, NOMBRE, CLASE) VALUES ('CE', '00000001', 'COMPROBANTE DE EGRESO', NULL);
)";

// The store database as the creation builds it (tables, numbered changes,
// external functions, procedures, objects) plus the catalog rows; made once.
QString Plantilla() {
    static QString ruta;
    static QString error;
    if (ruta.isEmpty() && error.isEmpty()) {
        QString base = qEnvironmentVariable("QUORVI_TEST_TMP");
        if (base.isEmpty())
            base = QDir::tempPath() + QStringLiteral("/quorvi-tests");
        const QString carpeta = base + QStringLiteral("/objetos-plantilla-%1").arg(QCoreApplication::applicationPid());
        QDir(carpeta).removeRecursively();
        QDir().mkpath(carpeta);
        const QString archivo = carpeta + QStringLiteral("/tienda.fdb");
        try {
            const QString scripts = CarpetaBaseDatos();
            basedatos::DatosAlmacen almacen;
            almacen.descripcion = QStringLiteral("TIENDA CENTRO");
            almacen.identificacion = QStringLiteral("900123456");
            almacen.verificacion = QStringLiteral("1");
            basedatos::CrearBaseTienda(ConexionLocal(archivo), almacen, scripts);
            fb::Database db;
            db.Open(ConexionLocal(archivo));
            fb::Script script(db);
            for (const char* nombre : {"funciones", "procedimientos", "objetos"})
                script.EjecutarArchivo(scripts + QStringLiteral("/sql/%1.sql").arg(QLatin1String(nombre)));
            script.Ejecutar(QString::fromUtf8(kCatalogos));
            db.Close();
            ruta = archivo;
        } catch (const fb::Error& e) {
            error = e.Mensaje();
        }
    }
    if (!error.isEmpty())
        throw fb::Error(error);
    return ruta;
}

}  // namespace

QString CarpetaBaseDatos() { return QStringLiteral(QUORVI_FUENTE "/database"); }

void EjecutarScript(fb::Database& db, const QString& sql) { fb::Script(db).Ejecutar(sql); }

QStringList Filas(fb::Database& db, const QString& sql) {
    fb::Transaction tr(db);
    fb::Query q(db, tr, sql);
    q.ExecQuery();
    QStringList filas;
    for (; !q.Eof(); q.Next()) {
        QStringList valores;
        for (int i = 0; i < q.FieldCount(); ++i)
            valores << q.FieldAt(i).AsString();
        filas << valores.join(u'|');
    }
    q.Close();
    tr.Commit();
    return filas;
}

void Tienda::SetUp() {
    if (qEnvironmentVariableIsEmpty("FIREBIRD"))
        GTEST_SKIP() << "sin raíz privada de Firebird (FIREBIRD): la carpeta de UDF no está permitida";
    QString plantilla;
    try {
        plantilla = Plantilla();
    } catch (const fb::Error& e) {
        FAIL() << "no se pudo crear la base de la tienda: " << e.Mensaje().toStdString();
    }
    carpeta_ = CarpetaPrueba();
    const QString ruta = carpeta_ + QStringLiteral("/tienda.fdb");
    ASSERT_TRUE(QFile::copy(plantilla, ruta));
    db_.Open(ConexionLocal(ruta));
}

void Tienda::TearDown() {
    if (db_.Connected())
        db_.Close();
}

QString Tienda::Valor(const QString& sql) {
    const QStringList filas = Filas(sql);
    return filas.isEmpty() ? QString() : filas.first().section(u'|', 0, 0);
}

QString Tienda::Error(const QString& sql) {
    return prueba::MensajeDeError([&] {
        if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            Filas(sql);
        else
            Ejecutar(sql);
    });
}

}  // namespace prueba
