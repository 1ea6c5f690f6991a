/*
 * Gives each test its own Firebird store database by copying files in three stages: the shared
 * store with catalog rows, one file per data set, and a private copy in the test's folder. SetUp
 * asks BaseConjunto for the second stage, which draws on BaseComun the first time, and opens the
 * private copy in db_, which TearDown closes. Function statics keep the first two stages for the
 * whole program, so a test can write to its copy without changing what later tests start from. The
 * remaining methods run SQL on db_ and turn results into plain text or numbers that tests can
 * compare.
 */
#include "tests/database/consultas/BaseConsultas.h"

#include "platform/FirebirdScript.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QMap>

#include <cmath>

namespace consultas {

namespace {

// The folder of the program's data sets, made fresh for it.
QString CarpetaPlantillas() {
    // BaseComun and BaseConjunto both write here. The common base takes the name tienda.fdb, so no
    // data set may be called "tienda": its file would replace the base it is copied from.
    static const QString carpeta = prueba::CarpetaCompartida(QStringLiteral("consultas.plantillas"));
    return carpeta;
}

// Catalog rows every data set builds on, over the installation's seed rows
// (payment means 1 to 6, unit 1, till 1, shift 1, cashier 2): the store's
// and payment means' accounts, a classification tree 5 / 501 / 502 and 6
// with its accounts, products, a service, customers, a supplier, a
// foundation and the withholding and CREE taxes.
const char* const kCatalogos = R"(
UPDATE ALMACEN SET CUENTA_INTCTE = '41500501', CUENTA_CAR_INTCTE = '13050501', CUENTA_INTMORA = '42100501',
  CUENTA_ANTICIPOS = '28050501', CUENTA_INTCTE_NIIF = 'N41500501', CUENTA_CAR_INTCTE_NIIF = 'N13050501',
  CUENTA_INTMORA_NIIF = 'N42100501', CUENTA_ANTICIPOS_NIIF = 'N28050501';
UPDATE CAJA SET DESCRIPCION = 'CAJA UNO' WHERE CODIGO = 1;
UPDATE TURNO SET NOMBRE = 'MAÑANA' WHERE CODIGO = 1;
UPDATE USUARIO SET NOMBRES = 'ANA', APELLIDOS = 'PÉREZ', DIRECCION = 'CALLE 1', TELEFONOS = '3001',
  EMAIL = 'ana@tienda.co' WHERE CODIGO = 2;
INSERT INTO ALMACENXMODALIDAD_PAGO VALUES (1, 1, '11050501', 'N11050501');
INSERT INTO ALMACENXMODALIDAD_PAGO VALUES (1, 2, '11100501', 'N11100501');
INSERT INTO ALMACENXMODALIDAD_PAGO VALUES (1, 3, '11100502', 'N11100502');
INSERT INTO ALMACENXMODALIDAD_PAGO VALUES (1, 4, '11100503', 'N11100503');
INSERT INTO ALMACENXMODALIDAD_PAGO VALUES (1, 6, '13050505', 'N13050505');
INSERT INTO IMPUESTOS (IMP_CODIGO, IMP_DESCRIPCION, IMP_TIPOIMP, IMP_CLASE, IMP_TARIFA, IMP_BASE,
  IMP_CUENTA_DEBITO, IMP_CUENTA_CREDITO, IMP_CUENTA_DEBITO_NIIF, IMP_CUENTA_CREDITO_NIIF)
  VALUES (1, 'RETEFUENTE', 1, 1, 2.5, 0, '13551501', '23650501', 'N13551501', 'N23650501');
INSERT INTO IMPUESTOS (IMP_CODIGO, IMP_DESCRIPCION, IMP_TIPOIMP, IMP_CLASE, IMP_TARIFA, IMP_BASE,
  IMP_CUENTA_DEBITO, IMP_CUENTA_CREDITO, IMP_CUENTA_DEBITO_NIIF, IMP_CUENTA_CREDITO_NIIF)
  VALUES (3, 'RETEICA', 3, 1, 0.69, 0, '13551801', '23680501', 'N13551801', 'N23680501');
INSERT INTO IMPUESTOS (IMP_CODIGO, IMP_DESCRIPCION, IMP_TIPOIMP, IMP_CLASE, IMP_TARIFA, IMP_BASE,
  IMP_CUENTA_DEBITO, IMP_CUENTA_CREDITO, IMP_CUENTA_DEBITO_DEV, IMP_CUENTA_CREDITO_DEV,
  IMP_CUENTA_DEBITO_NIIF, IMP_CUENTA_CREDITO_NIIF, IMP_CUENTA_DEBITO_DEV_NIIF, IMP_CUENTA_CREDITO_DEV_NIIF)
  VALUES (4, 'AUTORRETENCION CREE', 4, 1, 0.4, 0, '13559501', '23657501', '23657502', '13559502',
          'N13559501', 'N23657501', 'N23657502', 'N13559502');
INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 1);
INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (2, 2);
INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('5', 'ALIMENTOS');
INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, CUENTA_VENTA, CUENTA_DESCUENTO, CUENTA_DEVOLUCION, RETEICA,
  RETEFUENTE, CUENTA_VENTA_NIIF, CUENTA_DESCUENTO_NIIF, CUENTA_DEVOLUCION_NIIF)
  VALUES ('501', 'GRANOS', '41350501', '53053501', '41750501', 3, 1, 'N41350501', 'N53053501', 'N41750501');
INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, CUENTA_VENTA, CUENTA_DESCUENTO, CUENTA_DEVOLUCION,
  CUENTA_VENTA_NIIF, CUENTA_DESCUENTO_NIIF, CUENTA_DEVOLUCION_NIIF)
  VALUES ('502', 'BEBIDAS', '41350502', '53053599', '41750502', 'N41350502', 'N53053599', 'N41750502');
INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('6', 'ASEO');
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CLASIFICACION, TIPO, PESABLE, PRECIO_UNITARIO,
  TARIFA_IVA, IVA_INCLUIDO, CONSUMO_INCLUIDO, TOPE_MINIMO, TOPE_MAXIMO, PUNTO_REORDEN, CUENTA_IVA,
  CUENTA_CONSUMO, CUENTA_IVA_NIIF, CUENTA_CONSUMO_NIIF, CAR1)
  VALUES (100, 1, 'ARROZ', 'R100', '501', 'N', 'N', 1190, 19, 'S', 'N', 5, 50, 10, '24080501', '24950501',
          'N24080501', 'N24950501', 'BLANCO');
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PRECIO_UNITARIO, TARIFA_IVA, IVA_INCLUIDO,
  CUENTA_IVA, CUENTA_IVA_NIIF)
  VALUES (112, 1, 'GASEOSA', '502', 'N', 300, 0, 'N', '24080501', 'N24080501');
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PRECIO_UNITARIO, TARIFA_IVA, IVA_INCLUIDO,
  CUENTA_IVA, CUENTA_IVA_NIIF)
  VALUES (114, 1, 'LENTEJA', '501', 'N', 1000, 19, 'N', '24080503', 'N24080503');
INSERT INTO SERVICIO (CODIGO, NOMBRE, TARIFA_IVA, CUENTA_VENTA, CUENTA_DESCUENTO, CUENTA_IVA, RETEFUENTE,
  CUENTA_VENTA_NIIF, CUENTA_DESCUENTO_NIIF, CUENTA_IVA_NIIF)
  VALUES (1, 'DOMICILIO', 19, '41550501', '53053502', '24080502', 1, 'N41550501', 'N53053502', 'N24080502');
INSERT INTO CIUDAD (CODIGO, NOMBRE, CODIGO_DANE, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE)
  VALUES ('001', 'MEDELLIN', '05001000', '001', 'MEDELLIN', '05001');
INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS, SEXO, TIPO_CLIENTE, CIUDAD, TOLERANCIA_MORA, EMAIL)
  VALUES ('1001', 'MARIA', 'LOPEZ', 'F', 'F', '001', 5, 'maria@correo.co');
INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS, SEXO, TIPO_CLIENTE, TOLERANCIA_MORA)
  VALUES ('1002', 'PEDRO', NULL, 'M', 'F', 0);
INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS, SEXO, TIPO_CLIENTE, TOLERANCIA_MORA)
  VALUES ('1003', 'ANA', 'RUIZ', NULL, 'F', 3);
INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS, SEXO, TIPO_CLIENTE) VALUES ('1004', 'LUIS', 'MESA', 'O', 'C');
INSERT INTO PROVEEDOR (IDENTIFICACION, NOMBRE, CLASE, DIRECCION, CIUDAD, TELEFONOS, EMAIL)
  VALUES ('800100', 'DISTRIBUIDORA ANDINA', 'J', 'CARRERA 50', '001', '6044440000', 'ventas@andina.co');
INSERT INTO FUNDACION (CODIGO, DESCRIPCION, IDENTIFICACION, CUENTA_CONTABLE, CUENTA_CONTABLE_NIIF)
  VALUES (1, 'FUNDACION NIÑOS', '800999', '28150501', 'N28150501');
)";

// The shared store database (tests/support/BasesCompartidas.h) plus the
// catalog rows; made once per program.
QString BaseComun() {
    // The lambda runs on the first call only. If it throws, the static stays unset and the next
    // call tries again; BaseConjunto is what remembers a failure, per data set.
    static const QString ruta = [] {
        const QString archivo =
            prueba::CopiarBase(prueba::Base::Tienda, CarpetaPlantillas() + QStringLiteral("/tienda.fdb"));
        fb::Database db;
        db.Open(prueba::ConexionLocal(archivo));
        // Read as UTF-8 because the rows hold accented text such as MAÑANA; Latin-1 would turn
        // each accented letter into two wrong characters.
        fb::Script(db).Ejecutar(QString::fromUtf8(kCatalogos));
        // Closed before the path is handed out, since BaseConjunto copies the file byte by byte
        // and a database still in use could be caught half written.
        db.Close();
        return archivo;
    }();
    return ruta;
}

// The common base with one data set, made on first use.
QString BaseConjunto(const char* conjunto, const char* datos) {
    // Maps a data set's name to its finished file. The name alone is the key: a second set with
    // the same name would get the first one's file and its own statements would not run.
    static QMap<QString, QString> hechas;
    // Holds the error message of sets that could not be built, so later tests of the same suite
    // fail at once with the same reason instead of repeating the build. Neither map is locked, so
    // calls must come from one thread.
    static QMap<QString, QString> fallidas;
    const QString nombre = QString::fromLatin1(conjunto);
    if (fallidas.contains(nombre))
        throw plataforma::Error(fallidas.value(nombre));
    if (!hechas.contains(nombre))
        try {
            const QString archivo = CarpetaPlantillas() + u'/' + nombre + QStringLiteral(".fdb");
            // QFile::copy refuses to overwrite, so a file already under this name has to go first.
            QFile::remove(archivo);
            if (!QFile::copy(BaseComun(), archivo))
                throw plataforma::Error(QStringLiteral("No se pudo copiar la base de prueba a %1").arg(archivo));
            fb::Database db;
            db.Open(prueba::ConexionLocal(archivo));
            fb::Script(db).Ejecutar(QString::fromUtf8(datos), nombre);
            db.Close();
            // Recorded only after the script has run and the connection is closed, so a partly
            // filled file is not handed to a test.
            hechas.insert(nombre, archivo);
        } catch (const plataforma::Error& e) {
            fallidas.insert(nombre, e.Mensaje());
            throw;
        }
    return hechas.value(nombre);
}

// Gives one spelling per value so that rows can be compared as text. Null is tested before the
// type and becomes "-", which a text column holding "-" would also give.
QString Texto(const fb::Field& f) {
    if (f.IsNull())
        return QStringLiteral("-");
    const QVariant v = f.AsVariant();
    switch (v.typeId()) {
    case QMetaType::Double: {
        // Rounds to four decimals, so 50/240*100 = 20.83333... becomes 20.8333.
        const double x = std::round(v.toDouble() * 10000.0) / 10000.0;
        // A tiny negative such as -0.00001 rounds to negative zero, which would print with a minus
        // sign; the comparison with 0 swaps it for plain zero.
        QString s = QString::number(x == 0 ? 0.0 : x, 'f', 4);
        // The text has a decimal point at this stage, so trimming stops there: "100.0000" becomes
        // "100." and then "100", while "62.5000" becomes "62.5".
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
        return s;
    }
    // Timestamps lose their time of day here: 2024-06-15 10:00:00 reads as 2024-06-15.
    case QMetaType::QDateTime:
    case QMetaType::QDate: return f.AsDate().toString(QStringLiteral("yyyy-MM-dd"));
    default: return f.AsString();
    }
}

}  // namespace

void BaseConsultas::SetUp() {
    QUORVI_REQUIERE_RAIZ_FIREBIRD();
    QString origen;
    try {
        origen = BaseConjunto(conjunto_.nombre, conjunto_.datos);
    } catch (const plataforma::Error& e) {
        // FAIL returns from SetUp, so the test body does not run and db_ stays closed.
        FAIL() << "no se pudo preparar la base de prueba: " << e.Mensaje().toStdString();
    }
    const QString ruta = prueba::CarpetaPrueba() + QStringLiteral("/tienda.fdb");
    // Stops before Open if the copy fails, which includes the case of a file already being there.
    ASSERT_TRUE(QFile::copy(origen, ruta));
    db_.Open(prueba::ConexionLocal(ruta));
}

void BaseConsultas::TearDown() {
    // TearDown also runs after a SetUp that failed before opening db_, hence the check.
    if (db_.Connected())
        db_.Close();
}

void BaseConsultas::Ejecutar(const QString& sql) { fb::Script(db_).Ejecutar(sql); }

QStringList BaseConsultas::Filas(const QString& sql) { return prueba::Filas(db_, sql, Texto); }

double BaseConsultas::Numero(const QString& sql) {
    fb::Transaction tr(db_);
    fb::Query q(db_, tr, sql);
    q.ExecQuery();
    // An empty result gives 0, the same as a stored zero, so a test that must tell them apart
    // should use Filas.
    const double valor = q.Eof() ? 0 : q.FieldAt(0).AsDouble();
    // The query is closed before the commit that ends the transaction it reads in.
    q.Close();
    tr.Commit();
    return valor;
}

// Selects go through Filas because a procedure may raise its error only while rows are being
// fetched. Other text, including a query that starts with WITH or a comment, runs as a script.
QString BaseConsultas::Error(const QString& sql) {
    return prueba::MensajeDeError([&] {
        if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            Filas(sql);
        else
            Ejecutar(sql);
    });
}

}  // namespace consultas
