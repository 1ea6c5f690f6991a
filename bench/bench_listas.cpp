// The product list the till loads at every start: N generated products
// (200,000 by default) read into CdsArticulos by TListaArticulos::Cargar,
// beside a bare fetch of the same statement into a plain array of structs
// (same embedded engine, same read-committed station transaction); then
// 100,000 BuscarArticulo calls on barcodes (sorted by barcode), beside
// lower_bound on a sorted array of the same barcodes. Prints both times, the
// ratios and the memory the loaded list holds per product (resident size
// before and after).
//   bench_listas [PRODUCTS [LOOKUPS]]
// The till is a copy of the test run's shared install (tests/support), made
// in a temporary folder and removed at the end.
#include "till/core/CapturaVenta.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/lists/ListasBusqueda.h"

#include "bench/CajaBench.h"
#include "bench/TiendaBench.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include <unistd.h>

using Reloj = std::chrono::steady_clock;

namespace {

double Segundos(Reloj::time_point desde) { return std::chrono::duration<double>(Reloj::now() - desde).count(); }

// Resident memory of this process in bytes.
double Residente() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> partes = f.readAll().split(' ');
    return partes.size() > 1 ? partes[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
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
    const int productos = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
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
        fb::Query q(dm.IBDtbEstacion, tr,
                    QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, CODIGO_BARRAS, "
                                   "REFERENCIA, TIPO, PESABLE, PRECIO_UNITARIO, TARIFA_IVA, FACTURABLE, UBICACION) "
                                   "VALUES (:C, 1, :N, '01', :B, :R, 'N', 'N', :P, 19, 'S', 'PASILLO 4')"));
        for (int n = 1; n <= productos; ++n) {
            q.ParamByName(QStringLiteral("C")).SetInteger(n);
            q.ParamByName(QStringLiteral("N")).SetString(QStringLiteral("PRODUCTO DE PRUEBA NUMERO %1").arg(n));
            q.ParamByName(QStringLiteral("B")).SetString(Barras(n));
            q.ParamByName(QStringLiteral("R")).SetString(QStringLiteral("REF-%1").arg(n));
            q.ParamByName(QStringLiteral("P")).SetDouble(100.0 + n % 5000);
            q.ExecQuery();
        }
        tr.Commit();
    }

    // Warm the engine's cache with one bare read first.
    auto desnudo = [&] {
        std::vector<Fila> filas;
        filas.reserve(size_t(productos));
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
    desnudo();
    Reloj::time_point inicio = Reloj::now();
    std::vector<Fila> filas = desnudo();
    const double tDesnudo = Segundos(inicio);

    TCapturaVenta captura;
    captura.Crear();
    TListaArticulos lista(captura);
    const double antes = Residente();
    inicio = Reloj::now();
    lista.Cargar();
    const double tCarga = Segundos(inicio);
    const double despues = Residente();
    if (lista.CdsArticulos.RecordCount() != productos || int(filas.size()) != productos) {
        std::fprintf(stderr, "se leyeron %d y %zu productos de %d\n", lista.CdsArticulos.RecordCount(), filas.size(),
                     productos);
        return 1;
    }

    // Lookups: existing barcodes in random order.
    std::mt19937 azar(42);
    std::uniform_int_distribution<int> cual(1, productos);
    std::vector<QString> buscadas;
    for (int n = 0; n < busquedas; ++n)
        buscadas.push_back(Barras(cual(azar)));
    lista.OrdenarArticulos(QStringLiteral("CODIGO_BARRAS"));
    const QString campo = QStringLiteral("CODIGO_BARRAS");
    inicio = Reloj::now();
    int halladas = 0;
    for (const QString& b : buscadas)
        halladas += lista.BuscarArticulo(campo, campo, b) ? 1 : 0;
    const double tBusqueda = Segundos(inicio);

    std::vector<QString> ordenadas;
    ordenadas.reserve(filas.size());
    for (const Fila& f : filas)
        ordenadas.push_back(f.barras);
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

    std::printf("%d productos\n", productos);
    std::printf("carga: bare fetch %.3f s, Cargar %.3f s, ratio %.2f (goal <= 2)\n", tDesnudo, tCarga,
                tCarga / tDesnudo);
    std::printf("%d búsquedas: sorted array %.4f s, BuscarArticulo %.4f s, ratio %.1f (goal <= 10)\n", busquedas,
                tDesnudoBusqueda, tBusqueda, tBusqueda / tDesnudoBusqueda);
    std::printf("memoria de la lista: %.0f bytes por producto\n", (despues - antes) / productos);
    return 0;
}
