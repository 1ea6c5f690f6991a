// The capture screen's code-to-line time: N generated products (1,000,000 by
// default) in the station file of a started till, the capture screen opened
// offscreen (its product list loaded), then S scanned barcodes (5,000 by
// default) typed into the grid's description cell; each Return (the cell's
// exit: the code resolved, the line filled from the catalogue, recomputed
// and posted, the document totalled, the next entry line) is timed alone,
// and within it the grid's cell exit on its own (from leaving the cell to
// the finished, recomputed and totalled line) and the entry into the next
// line (its crash-safe copy).
// Beside it, in the same run, the bare indexed lookup of the same codes: a
// prepared SELECT of the product row by CODIGO_BARRAS (ascending index) on
// the station file, in the till's read-committed station transaction.
// And, scan by scan just before each Return, the line's fair baseline: the
// work a scanned line needs whatever the screen does, on plain statements
// and a plain file: a read transaction on the station file and one on the
// store, the product row by barcode, its classification's name and its
// promotions (the line engine's statement), committed, then the crash-safe
// copy's bytes as the last Return left them written to one file with one
// sync and moved over it. Prints the mean and the 50th, 95th and 99th
// percentiles of each, the Return's percentiles over the baseline's and the
// percentiles of each scan's Return over its own baseline.
// With --carga a writer thread keeps the till's disk busy the whole run:
// blocks of KIB KiB (256 by default) appended to a file of the till's folder
// and synced, over and over (the file starts again past 64 MiB); its syncs
// and megabytes a second are printed.
//   bench_codigolinea [PRODUCTS [SCANS]] [--carga[=KIB]]
// Needs the test run's shared databases and the private Firebird root (as
// the tests); the till is a copy in a temporary folder, removed at the end.
#include "till/capture/CopiaCaptura.h"
#include "till/capture/FrmPsEstCaptura.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/login/IngresoCaja.h"
#include "till/tender/NumeracionCaja.h"

#include "bench/CajaBench.h"
#include "bench/TiendaBench.h"
#include "common/DBCaptura.h"
#include "tests/till/core/CajaPrueba.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Product n's barcode, as the generating block writes it.
QString Barras(int n) { return QStringLiteral("77%1").arg(n, 11, 10, QLatin1Char('0')); }

struct Medida {
    double media = 0, p50 = 0, p95 = 0, p99 = 0;
};

Medida Medir(std::vector<double> ms) {
    Medida m;
    if (ms.empty())
        return m;
    for (double x : ms)
        m.media += x;
    m.media /= double(ms.size());
    std::sort(ms.begin(), ms.end());
    auto percentil = [&](double p) { return ms[std::min(ms.size() - 1, size_t(double(ms.size()) * p))]; };
    m.p50 = percentil(0.50);
    m.p95 = percentil(0.95);
    m.p99 = percentil(0.99);
    return m;
}

// The parallel load on the till's disk: blocks appended and synced one
// after another until the end of the run.
class CargaDisco {
public:
    CargaDisco(const QString& carpeta, int kib)
        : ruta_(QFile::encodeName(carpeta + QStringLiteral("/carga.bin"))),
          bloque_(size_t(kib) * 1024, 'x') {
        hilo_ = std::thread([this] { Escribir(); });
    }
    ~CargaDisco() {
        fin_ = true;
        hilo_.join();
        ::unlink(ruta_.constData());
    }
    double SincronizacionesPorSegundo() const {
        return double(sincronizaciones_) / std::chrono::duration<double>(bench::Reloj::now() - inicio_).count();
    }
    double MegabytesPorSegundo() const { return SincronizacionesPorSegundo() * double(bloque_.size()) / 1048576; }

private:
    void Escribir() {
        const int fd = ::open(ruta_.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return;
        off_t largo = 0;
        while (!fin_) {
            if (largo >= off_t(64) * 1024 * 1024) {
                if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
                    break;
                largo = 0;
            }
            if (::write(fd, bloque_.data(), bloque_.size()) != ssize_t(bloque_.size()) || ::fdatasync(fd) != 0)
                break;
            largo += off_t(bloque_.size());
            ++sincronizaciones_;
        }
        ::close(fd);
    }
    QByteArray ruta_;
    std::vector<char> bloque_;
    std::atomic<bool> fin_{false};
    std::atomic<long> sincronizaciones_{0};
    bench::Reloj::time_point inicio_ = bench::Reloj::now();
    std::thread hilo_;
};

double Ms(bench::Reloj::time_point desde) {
    return std::chrono::duration<double, std::milli>(bench::Reloj::now() - desde).count();
}

// The baseline of one scanned line: its reads in two read transactions of
// their own, then the copy's bytes to one file, synced once and moved.
class LineaDesnuda {
public:
    LineaDesnuda(TDMPrincipal& dm, const QString& copia)
        : estacion_(dm.IBDtbEstacion, fb::Transaction::Modo::LecturaConfirmada, fb::Transaction::kSinEspera),
          tienda_(dm.IBDtbAdmin, fb::Transaction::Modo::LecturaConfirmada, fb::Transaction::kSinEspera),
          producto_(dm.IBDtbEstacion, estacion_,
                    QStringLiteral("SELECT CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, PRECIO_UNITARIO, TARIFA_IVA FROM "
                                   "PRODUCTO WHERE CODIGO_BARRAS = :B")),
          clasificacion_(dm.IBDtbEstacion, estacion_,
                         QStringLiteral("SELECT DESCRIPCION FROM CLASIFICACION WHERE CODIGO =:CODIGO")),
          promocion_(dm.IBDtbEstacion, estacion_,
                     QStringLiteral("SELECT P.TIPO, P.VALOR, P.CODIGO_CONCEPTO, P.SUBCODIGO, P.TIPO_CONCEPTO, "
                                    "P.HORA_INICIAL, P.HORA_FINAL FROM PROMOCION P LEFT JOIN APLICAR_PROMOCION A ON "
                                    "(A.CODIGO_PROMOCION = P.CODIGO) WHERE ((P.APLICAR_PRODUCTOS = 'S') OR "
                                    "(A.CODIGO_CONCEPTO = :CODIGO AND A.SUBCODIGO = :SUBCODIGO AND A.TIPO_CONCEPTO = "
                                    "1) OR (A.CODIGO_CONCEPTO = :CLASIFICACION AND A.TIPO_CONCEPTO = 3)) AND "
                                    "(P.FECHA_INICIAL <= :FECHA) AND (P.FECHA_FINAL >= :FECHA)")),
          copia_(copia),
          destino_(copia + QStringLiteral(".desnuda")) {}
    ~LineaDesnuda() {
        QFile::remove(destino_);
        QFile::remove(destino_ + QStringLiteral("~"));
    }

    // False when the product is not found or the file cannot be written.
    bool Correr(const QString& barras) {
        QFile leida(copia_);
        const QByteArray bytes = leida.open(QIODevice::ReadOnly) ? leida.readAll() : QByteArray();
        const bench::Reloj::time_point inicio = bench::Reloj::now();
        estacion_.StartTransaction();
        tienda_.StartTransaction();
        producto_.ParamByName(QStringLiteral("B")).SetString(barras);
        producto_.ExecQuery();
        if (producto_.Eof())
            return false;
        const qint32 codigo = producto_.FieldAt(0).AsInteger(), subcodigo = producto_.FieldAt(1).AsInteger();
        const QString clasificacion = producto_.FieldAt(3).AsString();
        producto_.Close();
        clasificacion_.ParamByName(QStringLiteral("CODIGO")).SetString(clasificacion);
        clasificacion_.ExecQuery();
        clasificacion_.Close();
        promocion_.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
        promocion_.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
        promocion_.ParamByName(QStringLiteral("CLASIFICACION")).SetString(clasificacion);
        promocion_.ParamByName(QStringLiteral("FECHA")).SetDate(QDate::currentDate());
        for (promocion_.ExecQuery(); !promocion_.Eof(); promocion_.Next()) {
        }
        promocion_.Close();
        estacion_.Commit();
        tienda_.Commit();
        QFile archivo(destino_ + QStringLiteral("~"));
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || archivo.write(bytes) != bytes.size() ||
            !archivo.flush() || ::fdatasync(archivo.handle()) != 0)
            return false;
        archivo.close();
        if (std::rename(QFile::encodeName(archivo.fileName()).constData(), QFile::encodeName(destino_).constData()) !=
            0)
            return false;
        ms.push_back(Ms(inicio));
        return true;
    }
    std::vector<double> ms;

private:
    fb::Transaction estacion_, tienda_;
    fb::Query producto_, clasificacion_, promocion_;
    QString copia_, destino_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<const char*> numeros;
    bool conCarga = false;
    int kibCarga = 256;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--carga", 7) == 0) {
            conCarga = true;
            if (argv[i][7] == '=')
                kibCarga = std::max(1, std::atoi(argv[i] + 8));
        } else {
            numeros.push_back(argv[i]);
        }
    const int productos = numeros.size() > 0 ? std::max(1, std::atoi(numeros[0])) : 1000000;
    const int lecturas = numeros.size() > 1 ? std::max(1, std::atoi(numeros[1])) : 5000;
    bench::CajaBench caja;
    if (!caja.Iniciar())
        return 1;
    TDMPrincipal& dm = caja.DM();
    if (dm.IBTranAdmin.InTransaction())
        dm.IBTranAdmin.Commit();
    prueba::CopiarCatalogo(dm);

    // The catalogue, made inside the engine in one statement.
    bench::Reloj::time_point inicio = bench::Reloj::now();
    {
        fb::Transaction tr(dm.IBDtbEstacion);
        fb::Database& db = dm.IBDtbEstacion;
        db.ExecuteImmediate(tr, QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = '41'"));
        if (!bench::Hay(db, QStringLiteral("SELECT 1 FROM CLASIFICACION WHERE CODIGO = '01'")))
            db.ExecuteImmediate(
                tr,
                QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'VARIOS', 1)"));
        if (!bench::Hay(db, QStringLiteral("SELECT 1 FROM UNIDAD WHERE CODIGO = 1")))
            db.ExecuteImmediate(
                tr, QStringLiteral(
                        "INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA, TIPO) VALUES (1, 'UNIDAD', 'UND', 'Unidad')"));
        db.ExecuteImmediate(
            tr, QStringLiteral("EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= %1) DO BEGIN "
                               "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, CODIGO_BARRAS, "
                               "REFERENCIA, TIPO, PESABLE, PRECIO_UNITARIO, TARIFA_IVA, FACTURABLE, UBICACION) "
                               "VALUES (:N, 1, 'PRODUCTO DE PRUEBA NUMERO ' || :N, '01', '77' || "
                               "LPAD(:N, 11, '0'), 'REF-' || :N, 'N', 'N', "
                               "100 + MOD(:N, 5000), 19, 'S', 'PASILLO 4'); N = N + 1; END END")
                    .arg(productos));
        tr.Commit();
        fb::Transaction ddl(db);
        db.ExecuteImmediate(ddl, QStringLiteral("CREATE INDEX IDX_BENCH_BARRAS ON PRODUCTO (CODIGO_BARRAS)"));
        ddl.Commit();
    }
    const double tCatalogo = Ms(inicio) / 1000;

    // The screen, as a cashier finds it after the login.
    TipoNumeracion = u'C';
    DatosTurno = TTurno();
    DatosTurno.Codigo = 1;
    DatosTurno.HoraFinal = QDateTime(QDate::currentDate(), QTime(23, 59));
    DatosCajero = TCajero();
    DatosCajero.Codigo = 2;
    prueba::ImpresionCaja impresion;
    inicio = bench::Reloj::now();
    TFrmPsEstCaptura pantalla(nullptr);
    pantalla.show();
    QCoreApplication::processEvents();
    const double tPantalla = Ms(inicio) / 1000;
    TCapturaVenta& c = pantalla.Captura();
    c.ColumnaBusquedaActual = c.ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
    auto* g = pantalla.findChild<datos::TDBCaptura*>(QStringLiteral("GrdCaptura"));
    if (!g) {
        std::fprintf(stderr, "sin grilla de captura\n");
        return 1;
    }

    // The grid's own handlers, timed inside the Return.
    double msSalida = 0, msEntrada = 0;
    auto cronometrado = [](auto manejador, double& ms) {
        return [manejador, &ms](auto&&... argumentos) {
            const bench::Reloj::time_point desde = bench::Reloj::now();
            manejador(std::forward<decltype(argumentos)>(argumentos)...);
            ms += Ms(desde);
        };
    };
    g->OnCellExit = cronometrado(g->OnCellExit, msSalida);
    g->OnCellEnter = cronometrado(g->OnCellEnter, msEntrada);

    std::mt19937 azar(42);
    std::uniform_int_distribution<int> cual(1, productos);
    std::vector<QString> codigos;
    for (int n = 0; n < lecturas; ++n)
        codigos.push_back(Barras(cual(azar)));

    // Code to line. A document holds 20 lines; the next starts untimed.
    std::vector<double> linea, primeras, salidas, entradas, lineasJustas, razones;
    linea.reserve(codigos.size());
    LineaDesnuda justa(dm, ArchivoCopia(pantalla.CarpetaCopia(), DatosCajero.Codigo));
    std::optional<CargaDisco> carga;
    if (conCarga)
        carga.emplace(pantalla.CarpetaCopia(), kibCarga);
    int lineas = 0;
    for (size_t i = 0; i < codigos.size(); ++i) {
        if (i % 20 == 0) {
            pantalla.LimpiarCaptura();
            QCoreApplication::processEvents();
            g->setFocus();
            QCoreApplication::processEvents();
        }
        if (!g->SelectedField() || g->SelectedField()->FieldName() != QLatin1String("TEXTO") || !g->InplaceEditor()) {
            std::fprintf(stderr, "la grilla no está en la descripción (lectura %zu)\n", i);
            return 1;
        }
        QTest::keyClicks(g->InplaceEditor(), codigos[i]);
        // The baseline just before its Return; the first of a document has no copy to write yet.
        if (i % 20 != 0 && !justa.Correr(codigos[i])) {
            std::fprintf(stderr, "la línea desnuda %zu (%s) falló\n", i, qPrintable(codigos[i]));
            return 1;
        }
        msSalida = msEntrada = 0;
        inicio = bench::Reloj::now();
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
        linea.push_back(Ms(inicio));
        if (i % 20 == 0) {
            primeras.push_back(linea.back());
        } else {
            lineasJustas.push_back(linea.back());
            razones.push_back(linea.back() / justa.ms.back());
            salidas.push_back(msSalida);
            entradas.push_back(msEntrada);
        }
        lineas = c.CdsDetalle.RecordCount() - 1;
        if (lineas != int(i % 20) + 1) {
            std::fprintf(stderr, "la lectura %zu (%s) no dio su línea\n", i, qPrintable(codigos[i]));
            return 1;
        }
    }

    // The bare lookup of the same codes.
    std::vector<double> desnudo;
    desnudo.reserve(codigos.size());
    {
        fb::Transaction& tr = dm.IBTranEstacion;
        if (!tr.InTransaction())
            tr.StartTransaction();
        fb::Query q(dm.IBDtbEstacion, tr,
                    QStringLiteral("SELECT CODIGO, SUBCODIGO, NOMBRE, PRECIO_UNITARIO, TARIFA_IVA FROM PRODUCTO "
                                   "WHERE CODIGO_BARRAS = :B"));
        int halladas = 0;
        for (const QString& b : codigos) {
            inicio = bench::Reloj::now();
            q.ParamByName(QStringLiteral("B")).SetString(b);
            q.ExecQuery();
            halladas += q.Eof() ? 0 : 1;
            q.Close();
            desnudo.push_back(Ms(inicio));
        }
        tr.Commit();
        if (halladas != int(codigos.size())) {
            std::fprintf(stderr, "halladas %d de %zu\n", halladas, codigos.size());
            return 1;
        }
    }
    const double sincronizaciones = carga ? carga->SincronizacionesPorSegundo() : 0;
    const double megabytes = carga ? carga->MegabytesPorSegundo() : 0;
    carga.reset();
    pantalla.hide();

    const Medida l = Medir(linea), d = Medir(desnudo), p = Medir(primeras), s = Medir(salidas), e = Medir(entradas);
    const Medida lj = Medir(lineasJustas), j = Medir(justa.ms), r = Medir(razones);
    std::printf("%d productos (catálogo %.1f s, pantalla abierta en %.1f s), %d lecturas\n", productos, tCatalogo,
                tPantalla, lecturas);
    if (conCarga)
        std::printf(
            "carga paralela en el disco de la caja: bloques de %d KiB, %.0f escrituras sincronizadas y %.1f MB "
            "por segundo\n",
            kibCarga, sincronizaciones, megabytes);
    std::printf("búsqueda indexada: media %.3f ms, p95 %.3f ms\n", d.media, d.p95);
    std::printf("código a línea:    media %.3f ms, p95 %.3f ms\n", l.media, l.p95);
    std::printf("  la primera de cada documento: media %.3f ms, p95 %.3f ms\n", p.media, p.p95);
    std::printf("  las demás, salida de la celda: media %.3f ms, p95 %.3f ms\n", s.media, s.p95);
    std::printf("  las demás, entrada a la línea siguiente: media %.3f ms, p95 %.3f ms\n", e.media, e.p95);
    std::printf("línea desnuda justa:          media %.3f ms, p50 %.3f ms, p95 %.3f ms, p99 %.3f ms\n", j.media, j.p50,
                j.p95, j.p99);
    std::printf("código a línea sin la primera: media %.3f ms, p50 %.3f ms, p95 %.3f ms, p99 %.3f ms\n", lj.media,
                lj.p50, lj.p95, lj.p99);
    std::printf("razón a la línea justa: p50 %.2f, p95 %.2f, p99 %.2f (meta <= 2 en p50 y p95)\n", lj.p50 / j.p50,
                lj.p95 / j.p95, lj.p99 / j.p99);
    std::printf("razón lectura a lectura: p50 %.2f, p95 %.2f, p99 %.2f\n", r.p50, r.p95, r.p99);
    return 0;
}
