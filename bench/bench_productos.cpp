// The back office's products list over N generated products (100,000 by
// default): the list screen made and opened sorted by name (its table read
// in the screen's transaction into the grid's model), then 1,000 searches by
// typing through the list's grid (its search and the current row moved),
// beside the bare work in the same run: a prepared SELECT ...
// ORDER BY NOMBRE fetched into a plain vector and the same searches with
// lower_bound on it. Prints both times and the ratios (goal: at most 3).
//   bench_productos [PRODUCTS [SEARCHES]]
// The store is a copy of the test run's shared install (tests/support), made
// in a temporary folder and removed at the end; offscreen.
#include "backoffice/catalogs/UntPsCartillaProductos.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "platform/Firebird.h"
#include "platform/Mensajes.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

using Reloj = std::chrono::steady_clock;

namespace {

double Segundos(Reloj::time_point desde) { return std::chrono::duration<double>(Reloj::now() - desde).count(); }

QString Nombre(int n) {
    // Spread over the alphabet so the searches land everywhere.
    static const char* const palabras[] = {"ARROZ",   "BANANO", "CAFE",  "DULCE", "ESPONJA", "FRIJOL",
                                           "GALLETA", "HARINA", "JABON", "LECHE", "MANI",    "PANELA",
                                           "QUESO",   "SAL",    "TE",    "UVA"};
    return QStringLiteral("%1 %2")
        .arg(QLatin1String(palabras[(n * 7) % 16]))
        .arg((n * 7919) % 1000003, 7, 10, QLatin1Char('0'));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int productos = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int busquedas = argc > 2 ? std::atoi(argv[2]) : 1000;
    plataforma::InstalarRespondedor([](const plataforma::Mensaje& m) {
        std::fprintf(stderr, "%s | %s\n", qPrintable(m.titulo), qPrintable(m.texto));
        return m.resultados.value(m.porDefecto);
    });
    QTemporaryDir carpeta;
    const prueba::Instalacion inst = prueba::CopiarInstalacion(carpeta.path());
    {
        fb::Database db;
        db.Open(prueba::ConexionLocal(inst.BaseTienda()));
        fb::Transaction tr(db);
        tr.StartTransaction();
        db.ExecuteImmediate(
            tr, QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
        db.ExecuteImmediate(tr,
                            QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('01', 'GENERAL')"));
        fb::Query q(db, tr,
                    QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CLASIFICACION, "
                                   "PRECIO_UNITARIO, TARIFA_IVA, CODIGO_BARRAS) VALUES (:CODIGO, 1, :NOMBRE, :REF, "
                                   "'01', 1000, 19, :BARRAS)"));
        for (int n = 1; n <= productos; ++n) {
            q.ParamByName(QStringLiteral("CODIGO")) = n;
            q.ParamByName(QStringLiteral("NOMBRE")) = Nombre(n);
            q.ParamByName(QStringLiteral("REF")) = QStringLiteral("R%1").arg(n);
            q.ParamByName(QStringLiteral("BARRAS")) = QStringLiteral("77%1").arg(n, 10, 10, QLatin1Char('0'));
            q.ExecQuery();
        }
        tr.Commit();
    }
    std::mt19937 azar(7);
    std::vector<QString> textos;
    for (int i = 0; i < busquedas; ++i) {
        const QString n = Nombre(int(azar() % unsigned(productos)) + 1);
        textos.push_back(n.left(1 + int(azar() % 9)).toLower());
    }

    CrearDMGlobal();
    // The bare work: the statement fetched into memory, the searches on a
    // sorted vector.
    auto t0 = Reloj::now();
    std::vector<QString> nombres;
    {
        fb::Transaction tr(DMGlobal().IBDtbGlobal());
        tr.StartTransaction();
        fb::Query q(DMGlobal().IBDtbGlobal(), tr, QStringLiteral("SELECT * FROM PRODUCTO ORDER BY NOMBRE"));
        q.Prepare();
        q.ExecQuery();
        for (; !q.Eof(); q.Next())
            nombres.push_back(q.FieldByName(QStringLiteral("NOMBRE")).AsString());
        tr.Commit();
    }
    const double carga = Segundos(t0);
    t0 = Reloj::now();
    long hallados = 0;
    for (const QString& t : textos) {
        const QString buscado = t.toUpper();
        auto it = std::lower_bound(nombres.begin(), nombres.end(), buscado);
        hallados += it != nombres.end() && it->startsWith(buscado);
    }
    const double busquedaDesnuda = Segundos(t0);

    t0 = Reloj::now();
    auto* lista = new TFrmPsCartillaProductos;
    const double apertura = Segundos(t0);
    if (lista->Rechazada() || lista->Modelo().rowCount() != productos) {
        std::fprintf(stderr, "la lista no abrió con %d productos\n", productos);
        return 1;
    }
    t0 = Reloj::now();
    long halladosLista = 0;
    // What each search by typing does: the grid's search and its current row.
    for (const QString& t : textos) {
        const int fila = lista->Grilla()->BuscarFila(t);
        if (fila >= 0) {
            lista->Grilla()->setCurrentIndex(lista->Modelo().index(fila, 0));
            ++halladosLista;
        }
    }
    const double busquedaLista = Segundos(t0);
    delete lista;
    LiberarDMGlobal();

    std::printf("productos %d, búsquedas %d (halladas %ld / %ld)\n", productos, busquedas, halladosLista, hallados);
    std::printf("abrir la lista   %8.3f s   consulta desnuda %8.3f s   razón %.2f\n", apertura, carga,
                apertura / carga);
    std::printf("buscar en lista  %8.4f s   vector ordenado  %8.4f s   razón %.2f\n", busquedaLista, busquedaDesnuda,
                busquedaLista / busquedaDesnuda);
    const double total = (apertura + busquedaLista) / (carga + busquedaDesnuda);
    std::printf("total            %8.3f s   desnudo          %8.3f s   razón %.2f (meta: 3)\n",
                apertura + busquedaLista, carga + busquedaDesnuda, total);
    return 0;
}
