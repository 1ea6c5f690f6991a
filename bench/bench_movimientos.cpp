// The stock triggers as one product's movements accumulate: MOVIMIENTOS
// movements of one product (default 100,000) posted the way a till's sale
// lines post them (MOVIMIENTO_CAJA: the stock of the day, the movement, its
// triggers), ten to a transaction like a sale, with an entry of the back
// office every tenth line; 500 a day over consecutive days ending today, so
// that they cross months as a store's do. Prints the
// milliseconds per movement of the first 1,000 and of the last 1,000, and of
// the last 1,000 posted in turn with the first 1,000 of another product, so
// that both meet the same load of a shared machine. A store made by the
// database scripts, embedded engine, forced writes off; needs the private
// Firebird root (scripts/fbroot) for the external functions.
//   bench_movimientos FOLDER [MOVIMIENTOS]
#include "bench/TiendaBench.h"
#include "database/BasesDatos.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

using bench::Reloj;
using bench::Segundos;

namespace {

constexpr int kVentana = 1000;
constexpr int kPorDia = 500;
constexpr int kPorVenta = 10;

class Movimientos {
public:
    Movimientos(fb::Database& db, int total)
        : tr_(db),
          caja_(db, tr_,
                QStringLiteral("EXECUTE PROCEDURE MOVIMIENTO_CAJA(:DOCUMENTO, :FECHA, 1, :LINEA, "
                               ":CODIGO, 1, :CANTIDAD, 2500, 'PRODUCTO', 'Entrada por caja', "
                               "'Salida por caja', NULL, NULL, 0)")),
          entrada_(db, tr_,
                   QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, "
                                  "CODIGO, SUBCODIGO, TIPO, CLASE, CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL) VALUES "
                                  "(:DOCUMENTO, :FECHA, 1, :LINEA, :CODIGO, 1, 'EB', 'E', 12, :PRECIO, :VALOR)")),
          primerDia_(QDate::currentDate().addDays(-(total / kPorDia))) {}

    // Seconds for movement i of product codigo (its i-th), committed with
    // its sale's last line.
    double Uno(int codigo, int i) {
        const auto t0 = Reloj::now();
        if (!tr_.InTransaction())
            tr_.StartTransaction();
        // The till posts its lines under the day's document and date.
        const QDate dia = primerDia_.addDays(i / kPorDia);
        fb::Query& q = i % 10 == 9 ? entrada_ : caja_;
        q.ParamByName(QStringLiteral("DOCUMENTO"))
            .SetString(QStringLiteral("%1%2")
                           .arg(i % 10 == 9 ? QStringLiteral("EB  ") : QStringLiteral("SC  "))
                           .arg(codigo * 1000 + i / kPorDia, 8, 10, QLatin1Char('0')));
        q.ParamByName(QStringLiteral("FECHA")).SetDate(dia);
        q.ParamByName(QStringLiteral("LINEA")).SetInteger(i % kPorDia + 1);
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
        if (i % 10 == 9) {
            const double precio = 1800 + (i % 7) * 25;
            q.ParamByName(QStringLiteral("PRECIO")).SetDouble(precio);
            q.ParamByName(QStringLiteral("VALOR")).SetDouble(12 * precio);
        } else {
            q.ParamByName(QStringLiteral("CANTIDAD")).SetDouble(i % 13 == 0 ? -1 : 1);
        }
        q.ExecQuery();
        if (i % kPorVenta == kPorVenta - 1)
            tr_.Commit();
        return Segundos(t0);
    }
    void Terminar() {
        if (tr_.InTransaction())
            tr_.Commit();
    }

private:
    fb::Transaction tr_;
    fb::Query caja_;
    fb::Query entrada_;
    QDate primerDia_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_movimientos CARPETA [MOVIMIENTOS]\n");
        return 2;
    }
    const int total = argc > 2 ? std::atoi(argv[2]) : 100000;
    if (total < 2 * kVentana) {
        std::fprintf(stderr, "MOVIMIENTOS debe ser al menos %d\n", 2 * kVentana);
        return 2;
    }
    const QString ruta = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("movimientos.fdb"));
    QFile::remove(ruta);
    try {
        fb::Conexion conexion = bench::Conexion(ruta);
        basedatos::CrearBaseTienda(conexion, basedatos::DatosAlmacen{1, QStringLiteral("BENCH"), {}, {}});
        conexion.escrituraForzada = 0;
        fb::Database db;
        db.Open(conexion);
        bench::CompletarTienda(db);
        {
            fb::Transaction tr(db);
            for (const char* sql :
                 {"INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)",
                  "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'VARIOS', 1)",
                  "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO) VALUES (10, 1, 'ARROZ', "
                  "'01', 'N')",
                  "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO) VALUES (11, 1, 'CAFE', "
                  "'01', 'N')"})
                db.ExecuteImmediate(tr, QString::fromLatin1(sql));
            tr.Commit();
        }
        double primeras = 0, ultimas = 0, otras = 0;
        {
            Movimientos m(db, total);
            for (int i = 0; i < total - kVentana; ++i) {
                const double s = m.Uno(10, i);
                if (i < kVentana)
                    primeras += s;
            }
            // The last ones in turn with the first of another product.
            for (int i = 0; i < kVentana; ++i) {
                ultimas += m.Uno(10, total - kVentana + i);
                otras += m.Uno(11, i);
            }
            m.Terminar();
        }
        db.Close();
        QFile::remove(ruta);
        const double f = 1000.0 / kVentana;
        std::printf("%d movimientos de un producto (MOVIMIENTO_CAJA, una entrada cada 10), ms por movimiento\n", total);
        std::printf("primeros %d                 %8.3f\n", kVentana, primeras * f);
        std::printf("últimos %d                  %8.3f\n", kVentana, ultimas * f);
        std::printf("primeros %d de otro, a la par %6.3f\n", kVentana, otras * f);
        std::printf("últimos / primeros          %8.2f\n", ultimas / primeras);
        std::printf("últimos / primeros a la par %8.2f (meta: a lo sumo 1.2)\n", ultimas / otras);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Mensaje()));
        QFile::remove(ruta);
        return 1;
    }
    return 0;
}
