/*
 * Gives a database test a store of its own without building one from scratch each time. Plantilla
 * makes one template file per program out of the shared store plus the catalog rows; SetUp copies
 * that file into the test's folder and opens the copy as db_. What a test writes therefore stays
 * in its copy and does not reach the template. The statement helpers need db_ open, so they work
 * between SetUp and TearDown.
 */
#include "tests/database/objetos/BaseTienda.h"

#include "platform/FirebirdScript.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <QFile>

namespace prueba {

namespace {

// The catalog rows the tests build on, over the installation's seed rows
// (payment means 1 to 6, units, the inventory document types, user 1, and
// shift 1, till 1 and cashier 2 of the completion): two tills, two shifts,
// three users, classification levels of 1, 2 and 3 digits with the branch
// 5 / 501 / 502, three products (VAT 0, 19 and none) and a service.
const char* const kCatalogos = R"(
UPDATE ALMACEN SET TIEMPO_VIGENCIA = 30;
UPDATE CAJA SET DESCRIPCION = 'CAJA UNO' WHERE CODIGO = 1;
INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (2, 'CAJA DOS');
UPDATE TURNO SET NOMBRE = 'MAÑANA', HORA_INICIAL = '2024-01-01 07:00:00', HORA_FINAL = '2024-01-01 13:00:00' WHERE CODIGO = 1;
INSERT INTO TURNO (CODIGO, NOMBRE, HORA_INICIAL, HORA_FINAL) VALUES (3, 'NOCHE', '2024-01-01 18:00:00', '2024-01-01 23:00:00');
UPDATE USUARIO SET NOMBRES = 'ADMIN', APELLIDOS = '' WHERE CODIGO = 1;
UPDATE USUARIO SET NOMBRES = 'ANA', APELLIDOS = 'PÉREZ', CARGO = NULL WHERE CODIGO = 2;
INSERT INTO USUARIO (CODIGO, USUARIO, NOMBRES, APELLIDOS) VALUES (4, 'LUIS', 'LUIS', 'GÓMEZ');
INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 1);
INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (2, 2);
INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (3, 3);
INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('5', 'ALIMENTOS');
INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('501', 'GRANOS');
INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('502', 'BEBIDAS');
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TARIFA_IVA) VALUES (10, 1, 'ARROZ', '501', 0);
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TARIFA_IVA) VALUES (11, 1, 'CAFE', '501', 19);
INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TARIFA_IVA) VALUES (12, 1, 'GASEOSA', '502', NULL);
INSERT INTO SERVICIO (CODIGO, NOMBRE, TARIFA_IVA) VALUES (1, 'DOMICILIO', 19);
)";

// The shared store database with the catalog rows; made once per program.
QString Plantilla() {
    // Both outcomes are remembered for the life of the program: a path means the template is
    // ready, a message means making it failed. A failed creation is not tried again; later tests
    // get the same message at once.
    static QString ruta;
    static QString error;
    if (ruta.isEmpty() && error.isEmpty()) {
        try {
            const QString archivo = CopiarBase(
                Base::Tienda, CarpetaCompartida(QStringLiteral("objetos.plantilla")) + QStringLiteral("/tienda.fdb"));
            fb::Database db;
            db.Open(ConexionLocal(archivo));
            fb::Script(db).Ejecutar(QString::fromUtf8(kCatalogos));
            // Closed before the path is stored, since callers copy the file itself and need it
            // complete on disk with no connection holding it.
            db.Close();
            ruta = archivo;
        } catch (const plataforma::Error& e) {
            error = e.Mensaje();
        }
    }
    if (!error.isEmpty())
        throw plataforma::Error(error);
    return ruta;
}

}  // namespace

QString CarpetaBaseDatos() { return QStringLiteral(QUORVI_FUENTE "/database"); }

void EjecutarScript(fb::Database& db, const QString& sql) { fb::Script(db).Ejecutar(sql); }

void Tienda::SetUp() {
    QUORVI_REQUIERE_RAIZ_FIREBIRD();
    QString plantilla;
    try {
        plantilla = Plantilla();
    } catch (const plataforma::Error& e) {
        // FAIL leaves SetUp at once, so the test body does not run and db_ stays closed.
        FAIL() << "no se pudo crear la base de la tienda: " << e.Mensaje().toStdString();
    }
    carpeta_ = CarpetaPrueba();
    const QString ruta = carpeta_ + QStringLiteral("/tienda.fdb");
    // QFile::copy refuses to overwrite, so a tienda.fdb already in the folder stops the test here.
    ASSERT_TRUE(QFile::copy(plantilla, ruta));
    db_.Open(ConexionLocal(ruta));
}

void Tienda::TearDown() {
    // TearDown runs even when SetUp stopped before Open, hence the check.
    if (db_.Connected())
        db_.Close();
}

QString Tienda::Error(const QString& sql) {
    return prueba::MensajeDeError([&] {
        // The first word after leading blanks decides: a select goes through Filas so that its
        // rows are fetched, anything else goes to the script runner.
        if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            Filas(sql);
        else
            Ejecutar(sql);
    });
}

}  // namespace prueba
