// The product list the till loads at every start: generated products (50,000
// then 200,000 by default) read into CdsArticulos by TListaArticulos::Cargar,
// beside bare fetches of the same statement in the same embedded engine and
// read-committed station transaction: the rows fetched into nothing (the
// engine's own fetch through platform/Firebird.h), the rows with every value
// read by its typed reader and dropped, and the rows read into a plain array
// of structs. Each is timed three times, alternating, and the best kept. The
// memory the loaded list holds per product is the growth of the bytes malloc
// hands out across the first Cargar of each size. Then 100,000
// BuscarArticulo calls on barcodes (sorted by barcode) at the last size,
// beside lower_bound on a sorted array of the same barcodes.
//   bench_listas [PRODUCTS[,PRODUCTS...] [LOOKUPS]]
// The till is a copy of the test run's shared install (tests/support), made
// in a temporary folder and removed at the end.
#include "till/core/CapturaVenta.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/lists/ListasBusqueda.h"

#include "bench/CajaBench.h"
#include "bench/TiendaBench.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include <malloc.h>

using Reloj = std::chrono::steady_clock;

namespace {

double Segundos(Reloj::time_point desde) { return std::chrono::duration<double>(Reloj::now() - desde).count(); }

// Bytes malloc has handed out and not taken back.
double EnUso() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

QString Barras(int n) {
    return QStringLiteral("77%1").arg((quint64(n) * 7919u) % 100000000u, 11, 10, QLatin1Char('0'));
}

// One row of the catalogue statement as plain values.
struct Fila {
    qint32 codigo, subcodigo;
    QString barras, nombre, referencia, clasificacion, unidad;
    double precio, precio1, precio2;
    QString iva, iva1, iva2;
    double tarifa;
    QString excluido, claseConsumo;
    double valorConsumo;
    QString consumoIncluido, tipo, pesable;
    double peso;
    QString ubicacion;
    qint32 voviri;
    QString serial, empaque;
    double dtoTran;
    QString superar;
    qint32 topeUvt;
    double porcentaje;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> tamanos;
    for (const QString& t : QString::fromLocal8Bit(argc > 1 ? argv[1] : "50000,200000").split(u','))
        tamanos.push_back(std::max(1, t.toInt()));
    std::sort(tamanos.begin(), tamanos.end());
    const int busquedas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    bench::CajaBench caja;
    if (!caja.Iniciar())
        return 1;
    TDMPrincipal& dm = caja.DM();
    {
        fb::Transaction tr(dm.IBDtbEstacion);
        dm.IBDtbEstacion.ExecuteImmediate(
            tr, QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'VARIOS', 1)"));
        if (!bench::Hay(dm.IBDtbEstacion, QStringLiteral("SELECT 1 FROM UNIDAD WHERE CODIGO = 1")))
            dm.IBDtbEstacion.ExecuteImmediate(
                tr, QStringLiteral(
                        "INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA, TIPO) VALUES (1, 'UNIDAD', 'UND', 'Unidad')"));
        tr.Commit();
    }
    int hechos = 0;
    auto generar = [&](int hasta) {
        fb::Transaction tr(dm.IBDtbEstacion);
        fb::Query q(dm.IBDtbEstacion, tr,
                    QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, CODIGO_BARRAS, "
                                   "REFERENCIA, TIPO, PESABLE, PRECIO_UNITARIO, TARIFA_IVA, FACTURABLE, UBICACION) "
                                   "VALUES (:C, 1, :N, '01', :B, :R, 'N', 'N', :P, 19, 'S', 'PASILLO 4')"));
        for (int n = hechos + 1; n <= hasta; ++n) {
            q.ParamByName(QStringLiteral("C")).SetInteger(n);
            q.ParamByName(QStringLiteral("N")).SetString(QStringLiteral("PRODUCTO DE PRUEBA NUMERO %1").arg(n));
            q.ParamByName(QStringLiteral("B")).SetString(Barras(n));
            q.ParamByName(QStringLiteral("R")).SetString(QStringLiteral("REF-%1").arg(n));
            q.ParamByName(QStringLiteral("P")).SetDouble(100.0 + n % 5000);
            q.ExecQuery();
        }
        tr.Commit();
        hechos = hasta;
    };

    // The statement's rows fetched and nothing read out of them.
    auto soloFetch = [&] {
        fb::Transaction& tr = dm.IBTranEstacion;
        tr.StartTransaction();
        fb::Query q(dm.IBDtbEstacion, tr, ConsultaCatalogoArticulos());
        int n = 0;
        for (q.ExecQuery(); !q.Eof(); q.Next())
            ++n;
        q.Close();
        tr.Commit();
        return n;
    };
    // Every value read by its typed reader and dropped.
    auto leidos = [&] {
        fb::Transaction& tr = dm.IBTranEstacion;
        tr.StartTransaction();
        fb::Query q(dm.IBDtbEstacion, tr, ConsultaCatalogoArticulos());
        double suma = 0;
        const char tipos[] = "eesssssdddsssdssdsssdsessdsedds";  // the statement's 31 columns
        for (q.ExecQuery(); !q.Eof(); q.Next())
            for (int i = 0; tipos[i]; ++i)
                suma += tipos[i] == 's'   ? double(q.FieldAt(i).AsString().size())
                        : tipos[i] == 'd' ? q.FieldAt(i).AsDouble()
                                          : double(q.FieldAt(i).AsInteger());
        q.Close();
        tr.Commit();
        return suma;
    };
    auto enArreglo = [&] {
        std::vector<Fila> filas;
        filas.reserve(size_t(hechos));
        fb::Transaction& tr = dm.IBTranEstacion;
        tr.StartTransaction();
        fb::Query q(dm.IBDtbEstacion, tr, ConsultaCatalogoArticulos());
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            Fila f;
            int i = 0;
            auto s = [&] { return q.FieldAt(i++).AsString(); };
            auto d = [&] { return q.FieldAt(i++).AsDouble(); };
            auto e = [&] { return qint32(q.FieldAt(i++).AsInteger()); };
            f.codigo = e(), f.subcodigo = e();
            f.barras = s(), f.nombre = s(), f.referencia = s(), f.clasificacion = s(), f.unidad = s();
            f.precio = d(), f.precio1 = d(), f.precio2 = d();
            f.iva = s(), f.iva1 = s(), f.iva2 = s();
            f.tarifa = d();
            f.excluido = s(), f.claseConsumo = s();
            f.valorConsumo = d();
            f.consumoIncluido = s(), f.tipo = s(), f.pesable = s();
            f.peso = d();
            f.ubicacion = s();
            f.voviri = e();
            f.serial = s(), f.empaque = s();
            f.dtoTran = d();
            f.superar = s();
            f.topeUvt = e();
            f.porcentaje = d();
            filas.push_back(std::move(f));
        }
        q.Close();
        tr.Commit();
        return filas;
    };

    TCapturaVenta captura;
    captura.Crear();
    std::unique_ptr<TListaArticulos> lista;
    std::vector<Fila> filas;
    for (int productos : tamanos) {
        generar(productos);
        lista.reset();
        filas.clear();
        // Warm the engine's cache with one bare read first.
        soloFetch();
        double tFetch = 1e300, tLeidos = 1e300, tArreglo = 1e300, tCarga = 1e300;
        double bytes = 0;
        double suma = 0;
        for (int ronda = 0; ronda < 3; ++ronda) {
            Reloj::time_point inicio = Reloj::now();
            const int n = soloFetch();
            tFetch = std::min(tFetch, Segundos(inicio));
            inicio = Reloj::now();
            suma += leidos();
            tLeidos = std::min(tLeidos, Segundos(inicio));
            inicio = Reloj::now();
            filas = enArreglo();
            tArreglo = std::min(tArreglo, Segundos(inicio));
            filas = {};
            lista.reset();
            lista = std::make_unique<TListaArticulos>(captura);
            const double antes = EnUso();
            inicio = Reloj::now();
            lista->Cargar();
            tCarga = std::min(tCarga, Segundos(inicio));
            if (ronda == 0)
                bytes = (EnUso() - antes) / productos;
            if (lista->CdsArticulos.RecordCount() != productos || n != productos) {
                std::fprintf(stderr, "se leyeron %d y %d productos de %d\n", lista->CdsArticulos.RecordCount(), n,
                             productos);
                return 1;
            }
        }
        std::printf("%d productos (suma %.0f)\n", productos, suma);
        std::printf("carga: fetch %.3f s, fetch + read %.3f s, into structs %.3f s, Cargar %.3f s\n", tFetch, tLeidos,
                    tArreglo, tCarga);
        std::printf("  Cargar / fetch %.2f (goal <= 1.5), / fetch + read %.2f, / into structs %.2f\n", tCarga / tFetch,
                    tCarga / tLeidos, tCarga / tArreglo);
        std::printf("  memoria de la lista: %.0f bytes por producto\n", bytes);
    }

    // Lookups: existing barcodes in random order.
    const int productos = hechos;
    std::mt19937 azar(42);
    std::uniform_int_distribution<int> cual(1, productos);
    std::vector<QString> buscadas;
    for (int n = 0; n < busquedas; ++n)
        buscadas.push_back(Barras(cual(azar)));
    lista->OrdenarArticulos(QStringLiteral("CODIGO_BARRAS"));
    const QString campo = QStringLiteral("CODIGO_BARRAS");
    Reloj::time_point inicio = Reloj::now();
    int halladas = 0;
    for (const QString& b : buscadas)
        halladas += lista->BuscarArticulo(campo, campo, b) ? 1 : 0;
    const double tBusqueda = Segundos(inicio);

    std::vector<QString> ordenadas;
    ordenadas.reserve(size_t(productos));
    for (int n = 1; n <= productos; ++n)
        ordenadas.push_back(Barras(n));
    std::sort(ordenadas.begin(), ordenadas.end());
    inicio = Reloj::now();
    int halladasDesnudo = 0;
    for (const QString& b : buscadas) {
        auto it = std::lower_bound(ordenadas.begin(), ordenadas.end(), b);
        halladasDesnudo += it != ordenadas.end() && *it == b ? 1 : 0;
    }
    const double tDesnudoBusqueda = Segundos(inicio);
    if (halladas != busquedas || halladasDesnudo != busquedas) {
        std::fprintf(stderr, "halladas %d y %d de %d\n", halladas, halladasDesnudo, busquedas);
        return 1;
    }
    std::printf("%d búsquedas en %d: sorted array %.4f s, BuscarArticulo %.4f s, ratio %.1f (goal <= 10)\n", busquedas,
                productos, tDesnudoBusqueda, tBusqueda, tBusqueda / tDesnudoBusqueda);
    return 0;
}
