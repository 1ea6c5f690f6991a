// Rows per second of the table-transfer engine: a day of generated sales
// (the six sale tables, 20 rows a sale) copied from a station file into a
// store database through the loopback server with TransferirTabla, beside a
// bare INSERT INTO ... SELECT of the same rows (held in staging tables of a
// second copy of the store) through the same server in the same run.
//   bench_transferencia FOLDER [SALES [ROUNDS]]
// default 5,000 sales (100,000 rows), the best of 5 rounds. Needs the server of scripts/fbroot
// (QUORVI_TEST_SERVIDOR "host/port", ISC_PASSWORD of SYSDBA): the engine
// reads the station file as an external data source, which the embedded
// engine cannot share with a server.
#include "bench/TiendaBench.h"
#include "till/transfer/ColumnasTransferencia.h"
#include "till/transfer/TablasTransferencia.h"
#include "till/transfer/TransferirTabla.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Used twice in main, in GuardarClaveCuenta and in the CREATE OR ALTER USER statement, so the
// saved password and the server's agree. It is pasted between single quotes in that SQL, so it
// must hold no quote.
const QString kClave = QStringLiteral("bench-transferencia");

// The day's sales into the six tables named prefijo + table.
QString Ventas(const QString& prefijo, int ventas) {
    // %1 takes the table prefix and %2 the number of sales. A sale gives one row in each of
    // MOVIMIENTOM, MOVIMIENTO_MODPAGOS and MOVIMIENTO_BASES, six in RESUMEND, six in MOVIMIENTOD
    // and five in RESUMEND_KIT, which J = 6 skips: 3 + 6 + 6 + 5 = 20, so 5,000 sales make 100,000
    // rows. An empty prefix writes to the real sale tables.
    return QStringLiteral(R"(EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
DECLARE J INTEGER;
DECLARE F VARCHAR(40);
BEGIN
  WHILE (I <= %2) DO
  BEGIN
    F = 'F' || I;
    INSERT INTO %1MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, HORA, CAJA, TURNO, USUARIO, CLIENTE, TOTAL_NETO,
      TIPO_FACTURA) VALUES (1, :F, '2026-12-16', '2026-12-16 10:00', 1, 1, 2, '222', :I, 1);
    INSERT INTO %1MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, TIPO_FACTURA)
      VALUES (1, :F, 1, 1, :I, 1);
    INSERT INTO %1MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TARIFA, BASE, VALOR, TIPO_FACTURA)
      VALUES (1, :F, 19, :I, 0, 1);
    J = 1;
    WHILE (J <= 6) DO
    BEGIN
      INSERT INTO %1RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO,
        CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL)
        VALUES (1, '2026-12-16', 1, 2, 1, '222', 0, :J, 0, 2, IIF(:J = 6, 'E', 'S'), IIF(:J = 6, -1, :J), 100,
        100 * :J);
      INSERT INTO %1MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO,
        TEXTO, CANTIDAD, VALOR_UNITARIO, VALOR_TOTAL, TARIFA_IVA, TIPO_FACTURA)
        VALUES (1, :F, :J, :J, 0, 2, 'SERVICIO', :J, 100, 100 * :J, 19, 1);
      IF (J <= 5) THEN
        INSERT INTO %1RESUMEND_KIT (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO,
          SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CODIGO_CONCEPTO_KIT, SUBCODIGO_KIT, CLASE_CONCEPTO_KIT,
          CANTIDAD, VR_UNITARIO) VALUES (1, '2026-12-16', 1, 2, 1, '222', 0, :J, 0, 2, 'S', 100 + :J, 0, 2, 1, 10);
      J = J + 1;
    END
    I = I + 1;
  END
END)")
        .arg(prefijo)
        .arg(ventas);
}

// Column names in the order ColumnasTransferencia gives them. The bare copy uses this one list for
// both its INSERT and its SELECT, so values pair up by name even if the two tables order their
// columns differently.
QStringList Nombres(const QString& tabla) {
    QStringList nombres;
    for (const TColumnaTransferencia& c : ColumnasTransferencia(tabla))
        nombres << c.nombre;
    return nombres;
}

// Connects through the server named in the environment. The timed work uses this for both sides,
// so they share the same route; the set-up opens its files with bench::Conexion instead.
fb::Conexion PorServidor(const QString& ruta) {
    return basedatos::ConexionCuenta(qEnvironmentVariable("QUORVI_TEST_SERVIDOR"), ruta, QStringLiteral("SYSDBA"),
                                     qEnvironmentVariable("ISC_PASSWORD"));
}

// Puts the first column of the first row into filas. It doesn't test for an empty result, so the
// statement must return a row, as SELECT COUNT(*) does even on an empty table.
void Seleccionar(fb::Database& db, const QString& sql, int& filas) {
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    fb::Query q(db, tr, sql);
    q.ExecQuery();
    filas = q.FieldAt(0).AsInteger();
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means a wrong call and 1 a failure during the run. A variable that is set but
    // empty counts as missing.
    if (argc < 2 || qEnvironmentVariableIsEmpty("QUORVI_TEST_SERVIDOR")) {
        std::fputs("Uso: bench_transferencia CARPETA [VENTAS [RONDAS]], con el servidor de scripts/fbroot\n", stderr);
        return 2;
    }
    const int ventas = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int rondas = argc > 3 ? std::atoi(argv[3]) : 5;
    // atoi gives 0 for text that is no number, so that ends here too. With no rounds the best
    // times would keep their starting 1e9 and the rates would mean nothing.
    if (ventas < 1 || rondas < 1) {
        std::fputs("Las ventas y las rondas deben ser números enteros mayores que cero.\n", stderr);
        return 2;
    }
    // The path must be absolute because it is also sent to the server, a separate process that
    // doesn't share this program's working directory.
    const QString carpeta = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(carpeta);
    // Set before the first call into basedatos, so none of them runs with a value inherited from
    // the caller's environment.
    qputenv("QUORVI_REGISTRY", (carpeta + QStringLiteral("/registro.ini")).toUtf8());
    const QString estacion = carpeta + QStringLiteral("/01161226.PJQ");
    const QString tienda = carpeta + QStringLiteral("/tienda.fdb");
    const QString desnuda = carpeta + QStringLiteral("/tienda-desnuda.fdb");
    try {
        // A run that failed leaves its files behind, and QFile::copy refuses to overwrite, so an
        // old tienda-desnuda.fdb would stop the copy below.
        for (const QString& f : {estacion, tienda, desnuda})
            QFile::remove(f);
        const auto t0 = bench::Reloj::now();
        basedatos::CrearPlantillaCaja(bench::Conexion(estacion));
        {
            fb::Database db;
            db.Open(bench::Conexion(estacion));
            // The station file gets the sales in its real tables, as the source TransferirTabla
            // reads in every round.
            db.ExecuteImmediate(Ventas({}, ventas));
        }
        basedatos::DatosAlmacen almacen;
        almacen.descripcion = QStringLiteral("TIENDA DE PRUEBA");
        almacen.identificacion = QStringLiteral("900123456");
        basedatos::CrearBaseTienda(bench::Conexion(tienda), almacen);
        {
            fb::Database db;
            db.Open(bench::Conexion(tienda));
            bench::CompletarTienda(db);
            // These codes are the ones the generated sales carry: payment type 1, user 2, till 1
            // and shift 1. Change them together with Ventas.
            fb::Script(db).Ejecutar(
                QStringLiteral("INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (1, 'Efectivo');\n"
                               "INSERT INTO USUARIO (CODIGO, USUARIO, NOMBRES) VALUES (2, 'CAJERO', 'CAJERO');\n"
                               "INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (1, 'CAJA');\n"
                               "INSERT INTO TURNO (CODIGO, NOMBRE) VALUES (1, 'TURNO');\n"));
        }
        // Copied after the block above has let go of the database, and before the staging tables
        // exist, so the engine's store never holds them.
        if (!QFile::copy(tienda, desnuda))
            throw fb::Error(QStringLiteral("No se pudo copiar %1").arg(tienda));
        {
            // The same rows, in staging tables of the bare copy's own database.
            fb::Database db;
            db.Open(bench::Conexion(desnuda));
            // Each staging table has just the names and types of the transfer columns, with no
            // keys or indexes. Ventas writes to these tables too, so ColumnasTransferencia must
            // list every column it fills.
            for (const QString& tabla : TablasVenta()) {
                QStringList columnas;
                for (const TColumnaTransferencia& c : ColumnasTransferencia(tabla))
                    columnas << c.nombre + u' ' + c.tipo;
                db.ExecuteImmediate(QStringLiteral("CREATE TABLE QVB_%1 (%2)").arg(tabla, columnas.join(u',')));
            }
            // The same generator and count as for the station file, so both sides start from equal
            // rows.
            db.ExecuteImmediate(Ventas(QStringLiteral("QVB_"), ventas));
        }
        std::printf("Bases creadas en %.1f s\n", bench::Segundos(t0));

        basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Administrador, kClave);
        fb::Database origen;
        origen.Open(PorServidor(estacion));
        // CREATE OR ALTER lets the bench run again on a server that already has the account, whose
        // password is then set anew.
        origen.ExecuteImmediate(QStringLiteral("CREATE OR ALTER USER QUORVIADMON PASSWORD '%1'").arg(kClave));
        // As the installation leaves a station file: the account reads it through the administrator role.
        origen.ExecuteImmediate(QStringLiteral("GRANT RDB$ADMIN TO QUORVIADMON"));

        // The machine is shared: each round copies into fresh files, the two
        // ways in turn, and the best round of each counts.
        double motor = 1e9, desnudo = 1e9;
        // Overwritten in each round, so after the loop they hold the last round's counts.
        int filas = 0, filasDesnudas = 0;
        for (int ronda = 1; ronda <= rondas; ++ronda) {
            const QString copia = carpeta + QStringLiteral("/ronda.fdb");
            const QString copiaDesnuda = carpeta + QStringLiteral("/ronda-desnuda.fdb");
            // Fresh copies give each round empty sale tables; otherwise its rows would pile onto
            // those of the round before. The copying stays outside both timings.
            QFile::remove(copia);
            QFile::remove(copiaDesnuda);
            if (!QFile::copy(tienda, copia) || !QFile::copy(desnuda, copiaDesnuda))
                throw fb::Error(QStringLiteral("No se pudo copiar la tienda"));
            fb::Database destino, directo;
            destino.Open(PorServidor(copia));
            directo.Open(PorServidor(copiaDesnuda));
            // The clock starts once both connections are open, so connecting isn't charged to
            // either side.
            const auto t1 = bench::Reloj::now();
            for (const QString& tabla : TablasVenta())
                TransferirTabla(origen, destino, tabla, 1, {},
                                tabla == QLatin1String("RESUMEND") ? QStringLiteral("R") : QStringLiteral("I"));
            const double m = bench::Segundos(t1);
            const auto t2 = bench::Reloj::now();
            // The same tables in the same order as the engine's loop. Each has its own
            // transaction, and its commit falls inside the timed stretch.
            for (const QString& tabla : TablasVenta()) {
                fb::Transaction tr(directo);
                const QString columnas = Nombres(tabla).join(QStringLiteral(", "));
                directo.ExecuteImmediate(
                    tr, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM QVB_%1").arg(tabla, columnas));
                tr.Commit();
            }
            const double d = bench::Segundos(t2);
            // Counted after both clocks have been read. Printing the two totals shows whether both
            // ways left the same number of rows.
            filas = filasDesnudas = 0;
            for (const QString& tabla : TablasVenta()) {
                int n = 0;
                Seleccionar(destino, QStringLiteral("SELECT COUNT(*) FROM ") + tabla, n);
                filas += n;
                Seleccionar(directo, QStringLiteral("SELECT COUNT(*) FROM ") + tabla, n);
                filasDesnudas += n;
            }
            std::printf("ronda %d: TransferirTabla %.2f s, INSERT ... SELECT %.2f s\n", ronda, m, d);
            motor = std::min(motor, m);
            desnudo = std::min(desnudo, d);
            // Closed first, so the server has let go of the two files before they are deleted.
            destino.Close();
            directo.Close();
            QFile::remove(copia);
            QFile::remove(copiaDesnuda);
        }
        std::printf("%d ventas, %d filas (%d sin el motor), la mejor de %d rondas\n", ventas, filas, filasDesnudas,
                    rondas);
        // The last round's rows over the best round's time, which holds because each round copies
        // the same rows.
        std::printf("TransferirTabla: %.2f s, %.0f filas/s\n", motor, filas / motor);
        std::printf("INSERT ... SELECT: %.2f s, %.0f filas/s\n", desnudo, filasDesnudas / desnudo);
        // Above 1 the engine is the faster one. With 100,000 rows on both sides, 4 s against 2 s
        // is 25,000 / 50,000 = 0.50.
        std::printf("motor / desnudo (filas/s): %.2f\n", (filas / motor) / (filasDesnudas / desnudo));
        origen.Close();
        for (const QString& f : {estacion, tienda, desnuda})
            QFile::remove(f);
    } catch (const std::exception& e) {
        // The files stay in the folder on this path; the next run deletes them before it creates
        // or copies its own.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
