// The till's login on a store of N generated products, through the loopback
// server: the catalog copy into the station file and the capture's product
// list, the first login of a day (a station file made from the template) and
// the second (the same file again), beside the read of the product list's
// statement alone in the same run (the bare work every list stands on).
// Two ways:
//   - whole: every catalog table emptied and copied again, as the login did
//     before it kept a record of its copies (the template's catalogs empty),
//     the list the statement's read;
//   - by changes: TransferirCatalogosIngreso with the template kept current
//     by the previous day's first login (ActualizarCatalogosPlantilla and its
//     list image, timed apart: the login runs it once the capture closes),
//     after a day of store changes (100 products changed, 20 new, 10
//     deleted) before the first login and 10 changed before the second; the
//     list made by the copy's
//     changes from the template's image (first login) or the station's
//     (second login, a new program: nothing kept in memory) and taken into
//     the capture's data set (TArticulosGuardados), beside the list read
//     whole into the same data set as the login did before.
//   bench_ingreso FOLDER [PRODUCTS...]   (default 50000 200000)
// Needs the server of scripts/fbroot (QUORVI_TEST_SERVIDOR "host/port",
// ISC_PASSWORD of SYSDBA): the copy reads the store as an external data
// source.
#include "bench/TiendaBench.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/lists/ArticulosGuardados.h"
#include "till/lists/ListasBusqueda.h"
#include "till/transfer/ActualizacionCatalogos.h"
#include "till/transfer/TablasTransferencia.h"
#include "till/transfer/TransferirTabla.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const QString kClave = QStringLiteral("bench-ingreso");

fb::Conexion PorServidor(const QString& ruta) {
    return basedatos::ConexionCuenta(qEnvironmentVariable("QUORVI_TEST_SERVIDOR"), ruta, QStringLiteral("SYSDBA"),
                                     qEnvironmentVariable("ISC_PASSWORD"));
}

void Copiar(const QString& origen, const QString& destino) {
    QFile::remove(destino);
    if (!QFile::copy(origen, destino))
        throw fb::Error(QStringLiteral("No se pudo copiar %1").arg(origen));
}

// The login's copy before it kept a record: every table emptied when the
// file existed, then copied whole, in one station transaction.
void CopiaEntera(fb::Database& tienda, fb::Database& estacion, bool vaciar) {
    fb::Transaction tr(estacion);
    if (vaciar)
        BorrarTablasTransferencia(estacion, 1, tr);
    const QStringList& tablas = TablasCatalogo();
    for (qsizetype i = 0; i < tablas.size(); ++i) {
        const TCondicionTransferencia condicion =
            i == 0 || tablas[i] == QLatin1String("CAJA") ? CondicionCodigo(1) : TCondicionTransferencia();
        TransferirTabla(tienda, estacion, tablas[i], 1, condicion, QStringLiteral("I"), &tr);
    }
    tr.Commit();
}

void PorCambios(fb::Database& tienda, fb::Database& estacion, bool vaciar, TBajasCatalogos* bajas,
                TCambiosCatalogos* cambios) {
    QString error;
    if (!TransferirCatalogosIngreso(tienda, estacion, vaciar, false, 1, 1, error, {}, bajas, cambios))
        throw fb::Error(error);
}

// The product list's statement read whole: the bare work of every login.
int LeerLista(fb::Database& estacion) {
    fb::Transaction tr(estacion);
    fb::Query q(estacion, tr, ConsultaCatalogoArticulos());
    int filas = 0;
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i)
            (void)q.FieldAt(i).AsString();
        ++filas;
    }
    q.Close();
    tr.Commit();
    return filas;
}

struct Medida {
    double copia = 0, lista = 0;
    int filas = 0;
    double listaEntera = -1;  // the list read whole into its data set, as before
};

// The capture's list as the login makes it now: from the kept list by the
// copy's changes, taken into the capture's data set.
int ListaPorCambios(TArticulosGuardados& guardados, fb::Database& estacion, const TCambiosCatalogos& cambios,
                    const QString& imagen, const QString& imagenPlantilla) {
    guardados.Preparar(estacion, cambios, imagen, imagenPlantilla);
    datos::TDataSetCompacto d;
    DefinirCamposArticulos(d);
    fb::Transaction tr(estacion);
    QStringList errores;
    if (!guardados.Tomar(estacion, tr, d, errores))
        throw fb::Error(QStringLiteral("La lista preparada no se pudo tomar"));
    tr.Commit();
    return d.RecordCount();
}

// The capture's list read whole, as the login did before.
double ListaEntera(fb::Database& estacion) {
    const auto t0 = bench::Reloj::now();
    datos::TDataSetCompacto d;
    DefinirCamposArticulos(d);
    fb::Transaction tr(estacion);
    QStringList errores;
    LeerArticulos(estacion, tr, d, errores);
    tr.Commit();
    d.SetOrden(QStringLiteral("CODIGO_BARRAS"));
    d.SetOrden(QStringLiteral("NOMBRE"));
    return bench::Segundos(t0);
}

// Times trabajo (the copy) and then lista (the list, by default the
// statement's read) on the station at ruta.
// With aparte, the list read whole as before is timed too, afterwards.
template <class F, class L>
Medida Ingreso(const QString& ruta, F trabajo, L lista, bool aparte = false) {
    fb::Database estacion;
    estacion.Open(PorServidor(ruta));
    Medida m;
    const auto t0 = bench::Reloj::now();
    trabajo(estacion);
    m.copia = bench::Segundos(t0);
    const auto t1 = bench::Reloj::now();
    m.filas = lista(estacion);
    m.lista = bench::Segundos(t1);
    if (aparte)
        m.listaEntera = ListaEntera(estacion);
    estacion.Close();
    return m;
}
template <class F>
Medida Ingreso(const QString& ruta, F trabajo) {
    return Ingreso(ruta, trabajo, [](fb::Database& e) { return LeerLista(e); });
}

void Cambios(fb::Database& tienda, int desde, int cambiados, int nuevos, int borrados) {
    tienda.ExecuteImmediate(QStringLiteral("UPDATE PRODUCTO SET NOMBRE = NOMBRE || ' *', PRECIO_UNITARIO = "
                                           "PRECIO_UNITARIO + 1 WHERE CODIGO BETWEEN %1 AND %2")
                                .arg(desde)
                                .arg(desde + cambiados - 1));
    if (nuevos > 0)
        tienda.ExecuteImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN INSERT INTO "
                           "PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, TIPO, CLASIFICACION, CODIGO_BARRAS, FACTURABLE) "
                           "VALUES (%2 + :I, 1, 'NUEVO ' || :I, 'N', '01', 'N' || (%2 + :I), 'S'); I = I + 1; END "
                           "END")
                .arg(nuevos)
                .arg(10000000 + desde));
    if (borrados > 0)
        tienda.ExecuteImmediate(QStringLiteral("DELETE FROM PRODUCTO WHERE CODIGO BETWEEN %1 AND %2")
                                    .arg(desde + cambiados)
                                    .arg(desde + cambiados + borrados - 1));
}

void Imprimir(const char* caso, const Medida& m, double desnudo) {
    std::printf("  %-34s copia %6.3f s + lista %6.3f s = %6.3f s  (÷ lista sola %5.2f)", caso, m.copia, m.lista,
                m.copia + m.lista, (m.copia + m.lista) / desnudo);
    if (m.listaEntera >= 0)
        std::printf("  [lista leída entera %6.3f s: %6.3f s]", m.listaEntera, m.copia + m.listaEntera);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || qEnvironmentVariableIsEmpty("QUORVI_TEST_SERVIDOR")) {
        std::fputs("Uso: bench_ingreso CARPETA [PRODUCTOS...], con el servidor de scripts/fbroot\n", stderr);
        return 2;
    }
    std::vector<int> tamanos;
    for (int i = 2; i < argc; ++i)
        tamanos.push_back(std::max(1, std::atoi(argv[i])));
    if (tamanos.empty())
        tamanos = {50000, 200000};
    const QString carpeta = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(carpeta);
    qputenv("QUORVI_REGISTRY", (carpeta + QStringLiteral("/registro.ini")).toUtf8());
    const QString tienda = carpeta + QStringLiteral("/tienda.fdb");
    const QString plantillaVacia = carpeta + QStringLiteral("/plantilla-vacia.pjq");
    const QString plantilla = carpeta + QStringLiteral("/QVESTPS.PJQ");
    const QString dia = carpeta + QStringLiteral("/01171226.PJQ");
    try {
        for (int productos : tamanos) {
            for (const QString& f : {tienda, plantillaVacia, plantilla, dia})
                QFile::remove(f);
            const auto t0 = bench::Reloj::now();
            basedatos::CrearPlantillaCaja(bench::Conexion(plantillaVacia));
            basedatos::DatosAlmacen almacen;
            almacen.descripcion = QStringLiteral("TIENDA DE PRUEBA");
            almacen.identificacion = QStringLiteral("900123456");
            basedatos::CrearBaseTienda(bench::Conexion(tienda), almacen);
            {
                fb::Database db;
                db.Open(bench::Conexion(tienda));
                bench::CompletarTienda(db);
                fb::Script(db).Ejecutar(QStringLiteral(
                    "INSERT INTO USUARIO (CODIGO, USUARIO, NOMBRES) VALUES (2, 'CAJERO', 'CAJERO');\n"
                    "INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (1, 'CAJA');\n"
                    "INSERT INTO TURNO (CODIGO, NOMBRE) VALUES (1, 'TURNO');\n"
                    "INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2);\n"
                    "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('01', 'VARIOS');\n"
                    "UPDATE OR INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA, TIPO) VALUES (1, 'UNIDAD', 'UND', 'Unidad') "
                    "MATCHING (CODIGO);\n"));
                db.ExecuteImmediate(
                    QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, "
                                   "CODIGO_BARRAS, REFERENCIA, TIPO, PESABLE, PRECIO_UNITARIO, TARIFA_IVA, "
                                   "FACTURABLE, UBICACION) VALUES (:I, 1, 'PRODUCTO DE PRUEBA NUMERO ' || :I, "
                                   "'01', '77' || LPAD(:I, 11, '0'), 'REF-' || :I, 'N', 'N', 100 + MOD(:I, "
                                   "5000), 19, 'S', 'PASILLO 4'); I = I + 1; END END")
                        .arg(productos));
            }
            basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Administrador, kClave);
            fb::Database almacenDb;
            almacenDb.Open(PorServidor(tienda));
            almacenDb.ExecuteImmediate(QStringLiteral("CREATE OR ALTER USER QUORVIADMON PASSWORD '%1'").arg(kClave));
            almacenDb.ExecuteImmediate(QStringLiteral("GRANT RDB$ADMIN TO QUORVIADMON"));
            std::printf("%d productos (bases creadas en %.1f s)\n", productos, bench::Segundos(t0));

            // Whole copies, as before: the first login on a copy of the empty
            // template, the second on the same file.
            Copiar(plantillaVacia, dia);
            const Medida entera1 = Ingreso(dia, [&](fb::Database& e) { CopiaEntera(almacenDb, e, false); });
            const Medida entera2 = Ingreso(dia, [&](fb::Database& e) { CopiaEntera(almacenDb, e, true); });

            // By changes: yesterday's first login left the template current,
            // with its list's image.
            const QString imagenPlantilla = carpeta + QStringLiteral("/QVESTPS.LST");
            const QString imagenCaja = carpeta + QStringLiteral("/01.LST");
            QFile::remove(imagenPlantilla);
            QFile::remove(imagenCaja);
            Copiar(plantillaVacia, plantilla);
            {
                fb::Database p;
                p.Open(PorServidor(plantilla));
                QString error;
                TCambiosCatalogos cambios;
                if (!ActualizarCatalogosPlantilla(almacenDb, p, 1, 1, error, {}, &cambios))
                    throw fb::Error(error);
                TArticulosGuardados ayer;
                ayer.Preparar(p, cambios, imagenPlantilla);
            }
            Cambios(almacenDb, 1000, 100, 20, 10);
            Medida cambios1;
            {
                // The start copies the template; the login copies into the
                // new file, makes the list, then brings the template and its
                // image up to date.
                TArticulosGuardados guardados;
                const auto t1 = bench::Reloj::now();
                Copiar(plantilla, dia);
                const double archivo = bench::Segundos(t1);
                TBajasCatalogos bajas;
                TCambiosCatalogos cambios;
                cambios1 = Ingreso(
                    dia, [&](fb::Database& e) { PorCambios(almacenDb, e, false, &bajas, &cambios); },
                    [&](fb::Database& e) {
                        return ListaPorCambios(guardados, e, cambios, imagenCaja, imagenPlantilla);
                    },
                    true);
                const auto t2 = bench::Reloj::now();
                fb::Database p;
                p.Open(PorServidor(plantilla));
                QString error;
                TCambiosCatalogos cambiosPlantilla;
                if (!ActualizarCatalogosPlantilla(almacenDb, p, 1, 1, error, bajas, &cambiosPlantilla))
                    throw fb::Error(error);
                if (!guardados.GuardarParaPlantilla(p, cambiosPlantilla, imagenPlantilla))
                    throw fb::Error(QStringLiteral("La imagen de la plantilla no se hizo"));
                const double plantillaAlDia = bench::Segundos(t2);
                std::printf(
                    "  (primer ingreso por cambios: archivo del día %.3f s, sumado a la copia; plantilla y su imagen "
                    "al día %.3f s, al cerrar la captura)\n",
                    archivo, plantillaAlDia);
                cambios1.copia += archivo;
            }
            Cambios(almacenDb, 5000, 10, 0, 0);
            Medida cambios2;
            {
                // Another start of the program: the station's image only.
                TArticulosGuardados guardados;
                TCambiosCatalogos cambios;
                cambios2 = Ingreso(
                    dia, [&](fb::Database& e) { PorCambios(almacenDb, e, true, nullptr, &cambios); },
                    [&](fb::Database& e) {
                        return ListaPorCambios(guardados, e, cambios, imagenCaja, imagenPlantilla);
                    },
                    true);
            }
            QFile::remove(imagenPlantilla);
            QFile::remove(imagenCaja);
            double desnudo = entera1.lista;
            {
                // The statement's read again, on the day's file.
                fb::Database e;
                e.Open(PorServidor(dia));
                const auto t = bench::Reloj::now();
                LeerLista(e);
                desnudo = std::min(desnudo, bench::Segundos(t));
            }
            if (entera1.filas != productos || entera2.filas != productos || cambios1.filas != productos + 10 ||
                cambios2.filas != productos + 10)
                std::fprintf(stderr, "filas de la lista: %d %d %d %d\n", entera1.filas, entera2.filas, cambios1.filas,
                             cambios2.filas);
            std::printf("  lista sola (la mejor de dos lecturas de la sentencia): %.3f s\n", desnudo);
            Imprimir("entera, primer ingreso del día", entera1, desnudo);
            Imprimir("entera, segundo ingreso", entera2, desnudo);
            Imprimir("por cambios, primer ingreso del día", cambios1, desnudo);
            Imprimir("por cambios, segundo ingreso", cambios2, desnudo);
            almacenDb.Close();
        }
        for (const QString& f : {tienda, plantillaVacia, plantilla, dia})
            QFile::remove(f);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
