// Time of the count import of option 1258 beside its bare work, on the
// generated store of 50,000 products with a year of movements
// (bench/TiendaGenerada.h): a count file of ROWS lines (default 5,000) read
// into the import table, every row checked against the store (the stock of
// its date from the stock-limits procedure, once for the date), and the
// lines written with their numbers and each product's yearly balances, in
// one transaction committed once; beside it, in the same run, bare prepared
// inserts of the same lines in one transaction. Each side works on a fresh
// copy of the store without forced writes; the two go in turn twice and the
// better of each counts. Goal: the import within 3 times the bare inserts.
//   bench_importacion FOLDER [ROWS]
// Needs the private Firebird root (scripts/fbroot) for the external functions.
#include "backoffice/interchange/Importacion.h"
#include "backoffice/inventory/CatalogoImportacion.h"
#include "backoffice/inventory/ImportacionInventario.h"
#include "bench/TiendaBench.h"
#include "bench/TiendaGenerada.h"

#include <QDir>
#include <QFile>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using bench::Reloj;
using bench::Segundos;

namespace {

const QDate kFecha(2024, 12, 31);

// The program's processor seconds, the embedded engine's threads included:
// what a loaded machine does not stretch.
double Procesador() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The count file: products spread over the catalog, one document.
QString ArchivoConteo(const QString& carpeta, int filas, int productos) {
    const QString ruta = QDir(carpeta).absoluteFilePath(QStringLiteral("conteo-%1.txt").arg(filas));
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw fb::Error(QStringLiteral("No se pudo escribir %1").arg(ruta));
    for (int i = 0; i < filas; ++i) {
        const int codigo = 1 + int((qint64(i) * 7919) % productos);
        f.write(QStringLiteral("C1;31/12/2024;%1;1;%2;%3;CONTEO ANUAL;;;;;IF;1\r\n")
                    .arg(codigo)
                    .arg(900 + i % 200)
                    .arg(10 + codigo % 90)
                    .toLatin1());
    }
    return ruta;
}

// A copy of the store without forced writes, with what the count needs of
// the seed rows: the unit, the count type.
QString Copia(const QString& ruta, const QString& nombre) {
    const QString copia = ruta + u'.' + nombre;
    QFile::remove(copia);
    if (!QFile::copy(ruta, copia))
        throw fb::Error(QStringLiteral("No se pudo copiar %1 a %2").arg(ruta, copia));
    fb::Database db;
    db.Open(bench::Conexion(copia));
    db.ExecuteImmediate(
        QStringLiteral("UPDATE OR INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA, TIPO) VALUES (1, 'UNIDAD', 'UND', "
                       "'Unidad') MATCHING (CODIGO)"));
    db.ExecuteImmediate(
        QStringLiteral("UPDATE OR INSERT INTO LISTA_DOCUMENTOS (TIPO, NOMBRE, CONSECUTIVO, TIPO_DOCUMENTO, AUTOMATICO) "
                       "VALUES ('IF', 'AJUSTE POR INVENTARIO FISICO', '00000001', 'IF', 'S') MATCHING (TIPO)"));
    db.Close();
    return copia;
}

fb::Conexion SinEscrituraForzada(const QString& ruta) {
    fb::Conexion c = bench::Conexion(ruta);
    c.escrituraForzada = 0;
    return c;
}

// Wall and processor seconds since a start.
struct Reloj2 {
    Reloj::time_point pared = Reloj::now();
    double cpu = Procesador();
};
struct Tiempo {
    double pared = 0;
    double cpu = 0;
};
Tiempo Desde(const Reloj2& inicio) { return {Segundos(inicio.pared), Procesador() - inicio.cpu}; }
Tiempo operator-(Tiempo a, Tiempo b) { return {a.pared - b.pared, a.cpu - b.cpu}; }

struct Importado {
    Tiempo total;
    Tiempo existencias;  // the stock of the date
    Tiempo lectura;      // read and checked, the stock included
    int aceptadas = 0;
    int consultas = 0;
    std::vector<TLineaImportada> lineas;
};

// The import's work: read, checked, written, committed.
Importado Importar(const QString& ruta, const QString& archivo) {
    Importado r;
    fb::Database db;
    db.Open(SinEscrituraForzada(ruta));
    {
        const Reloj2 t0;
        fb::Transaction tr(db, fb::Transaction::Modo::LecturaConfirmada, fb::Transaction::kSinEspera);
        tr.StartTransaction();
        TCatalogoImportacionBD catalogo(tr, 1);
        // The first check would read the date's stock; read here to be timed apart.
        (void)catalogo.Existencia(1, 1, kFecha);
        r.existencias = Desde(t0);
        datos::TClientDataSet cds;
        const TTipoImportacionInventario tipo = TTipoImportacionInventario::AjusteFisico;
        DefinirImportacionInventario(cds, tipo);
        cds.BeforePost = [&](datos::TDataSet& fila) { RevisarFilaImportacion(fila, tipo, catalogo, kFecha); };
        cds.CreateDataSet();
        int linea = 0;
        QStringList errores;
        const TEventosLectura eventos{[&errores](const QString& m) { errores << m; }, {}};
        r.aceptadas = LlenarImportacion(cds, LeerArchivoImportacion(archivo, TOrigenImportacion::Texto),
                                        TFormatosImportacion(), linea, eventos)
                          .Aceptadas;
        if (!errores.isEmpty())
            throw fb::Error(errores.constFirst());
        r.lectura = Desde(t0);
        TGrabacionImportacion grabacion(tr, 1, tipo);
        grabacion.Iniciar();
        for (cds.First(); !cds.Eof(); cds.Next())
            grabacion.Grabar(cds);
        grabacion.Terminar();
        tr.Commit();
        r.total = Desde(t0);
        r.consultas = catalogo.Existencias().Consultas();
        for (cds.First(); !cds.Eof(); cds.Next())
            r.lineas.push_back(LineaImportada(cds, tipo));
    }
    db.Close();
    return r;
}

// The same lines by bare prepared inserts in one transaction.
Tiempo Insertar(const QString& ruta, const std::vector<TLineaImportada>& lineas) {
    fb::Database db;
    db.Open(SinEscrituraForzada(ruta));
    Tiempo t;
    {
        const Reloj2 t0;
        fb::Transaction tr(db);
        fb::Query q(db, tr, kInsercionLineaImportada);
        int consecutivo = 0;
        for (const TLineaImportada& l : lineas) {
            EnlazarLineaImportada(q, l, 1, ++consecutivo);
            q.ExecQuery();
        }
        tr.Commit();
        t = Desde(t0);
    }
    db.Close();
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("Uso: bench_importacion CARPETA [FILAS]\n", stderr);
        return 2;
    }
    const int filas = argc > 2 ? std::atoi(argv[2]) : 5000;
    if (filas < 1) {
        std::fputs("FILAS debe ser un número entero mayor que cero.\n", stderr);
        return 2;
    }
    const QString carpeta = QString::fromLocal8Bit(argv[1]);
    try {
        const bench::Tamano tamano;
        const QString tienda = bench::TiendaGenerada(carpeta, tamano);
        const QString archivo = ArchivoConteo(carpeta, filas, tamano.productos);
        Tiempo mejorImportacion{1e300, 1e300};
        Tiempo mejorInserciones{1e300, 1e300};
        Tiempo mejorSinExistencias{1e300, 1e300};
        const auto menor = [](Tiempo& m, Tiempo t) {
            m.pared = std::min(m.pared, t.pared);
            m.cpu = std::min(m.cpu, t.cpu);
        };
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            const QString a = Copia(tienda, QStringLiteral("importacion"));
            const Importado r = Importar(a, archivo);
            QFile::remove(a);
            const QString b = Copia(tienda, QStringLiteral("inserciones"));
            const Tiempo s = Insertar(b, r.lineas);
            QFile::remove(b);
            const Tiempo lectura = r.lectura - r.existencias;
            const Tiempo grabacion = r.total - r.lectura;
            std::printf("vuelta %d, %d filas, %d consulta de existencias (pared s / procesador s):\n", vuelta + 1,
                        r.aceptadas, r.consultas);
            std::printf("  existencias %.2f / %.2f, lectura y comprobación %.2f / %.2f, grabación %.2f / %.2f\n",
                        r.existencias.pared, r.existencias.cpu, lectura.pared, lectura.cpu, grabacion.pared,
                        grabacion.cpu);
            std::printf("  importación %.2f / %.2f, inserciones %.2f / %.2f, razón %.2f / %.2f\n", r.total.pared,
                        r.total.cpu, s.pared, s.cpu, r.total.pared / s.pared, r.total.cpu / s.cpu);
            std::fflush(stdout);
            menor(mejorImportacion, r.total);
            menor(mejorInserciones, s);
            menor(mejorSinExistencias, r.total - r.existencias);
        }
        std::printf(
            "mejor: importación %.2f / %.2f s, inserciones %.2f / %.2f s, razón %.2f / %.2f (meta: 3); "
            "sin la consulta de existencias, razón %.2f / %.2f\n",
            mejorImportacion.pared, mejorImportacion.cpu, mejorInserciones.pared, mejorInserciones.cpu,
            mejorImportacion.pared / mejorInserciones.pared, mejorImportacion.cpu / mejorInserciones.cpu,
            mejorSinExistencias.pared / mejorInserciones.pared, mejorSinExistencias.cpu / mejorInserciones.cpu);
    } catch (const plataforma::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
