// Time of the query procedures over a store with a year of sales, each
// beside the plain SELECT ... GROUP BY it was first compared with and beside
// its fair set-based bound: the plain SQL that reads the same rows and
// returns the same row count. Then the time per line of a day's sale lines
// (the RESUMEND trigger numbers each line in the day's document): the first
// and the last 100 of a 20,000-line day, the last ones posted in turn with
// the first of the next day.
//   bench_consultas FOLDER [PRODUCTS [SALES_PER_DAY [LINES_PER_SALE]]]
// defaults 50,000 products, 150 sales a day of 3 lines, all of 2024. The
// generated store is kept as FOLDER/consultas-*.fdb and reused by later runs
// with the same sizes and the same database scripts; the lines go into a
// copy, taken away at the end. Needs the private Firebird root
// (scripts/fbroot) for the external functions.
#include "bench/TiendaBench.h"
#include "bench/TiendaGenerada.h"
#include "database/BasesDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Firebird.h"
#include "platform/FirebirdScript.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>

using bench::Conexion;
using bench::Hay;
using bench::Reloj;
using bench::Segundos;
using bench::Tamano;

namespace {

// Seconds to fetch every row of the statement, and the row count.
double Tiempo(fb::Database& db, const QString& sql, int& filas) {
    const auto t0 = Reloj::now();
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    fb::Query q(db, tr, sql);
    filas = 0;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        ++filas;
    q.Close();
    tr.Commit();
    return Segundos(t0);
}

// The best of a few runs after a first one that warms the page cache: on a
// shared machine the best run is the one least slowed by the others.
constexpr int kCorridas = 3;

double Mejor(fb::Database& db, const QString& sql, int& filas) {
    Tiempo(db, sql, filas);
    double mejor = Tiempo(db, sql, filas);
    for (int i = 1; i < kCorridas; ++i)
        mejor = std::min(mejor, Tiempo(db, sql, filas));
    return mejor;
}

// The fair bounds. CONSULTA_INVENTARIO and TOTALES_INVENTARIO_A_LA_FECHA:
// every product with its stored balance of the year and every movement
// (those before the period's month count in the accumulated stock only),
// grouped per product, then the product's names and limits.
QString SaldosPorProducto(const QString& desde, const QString& inicioMes, const QString& hasta) {
    return QStringLiteral(R"(
(SELECT CODIGO, SUBCODIGO, SUM(SI), SUM(CI), SUM(CE), SUM(CS), SUM(E), SUM(S), SUM(ACUM)
 FROM (SELECT P.CODIGO, P.SUBCODIGO,
              COALESCE(S.SALDO_INICIAL, 0)
              + IIF(EXTRACT(MONTH FROM CAST('%1' AS DATE)) > 1, COALESCE(S.ENTRADAS1, 0) - COALESCE(S.SALIDAS1, 0), 0)
              + IIF(EXTRACT(MONTH FROM CAST('%1' AS DATE)) > 2, COALESCE(S.ENTRADAS2, 0) - COALESCE(S.SALIDAS2, 0), 0),
              COALESCE(S.COSTO_INICIAL, 0)
              + IIF(EXTRACT(MONTH FROM CAST('%1' AS DATE)) > 1, COALESCE(S.COSTO_ENTRADAS1, 0) - COALESCE(S.COSTO_SALIDAS1, 0), 0)
              + IIF(EXTRACT(MONTH FROM CAST('%1' AS DATE)) > 2, COALESCE(S.COSTO_ENTRADAS2, 0) - COALESCE(S.COSTO_SALIDAS2, 0), 0),
              0, 0, 0, 0, COALESCE(S.SALDO_INICIAL, 0)
       FROM PRODUCTO P
       LEFT JOIN SALDOS_INVENTARIO S ON S.CODIGO = P.CODIGO AND S.SUBCODIGO = P.SUBCODIGO AND S.PERIODO = 2024
       UNION ALL
       SELECT T.CODIGO, T.SUBCODIGO,
              IIF(T.FECHA >= '%2' AND T.FECHA < '%1', T.CANTIDAD, 0),
              IIF(T.FECHA >= '%2' AND T.FECHA < '%1', IIF(T.CANTIDAD > 0, T.CANTIDAD * T.PRECIO_UNITARIO, 0)
                  + IIF(T.CANTIDAD < 0, T.CANTIDAD * T.COSTO_UNITARIO, 0) + IIF(T.TIPO = 'AC', T.PRECIO_UNITARIO, 0), 0),
              IIF(T.FECHA >= '%1', IIF(T.CANTIDAD > 0, T.CANTIDAD * T.PRECIO_UNITARIO, 0)
                  + IIF(T.TIPO = 'AC', T.PRECIO_UNITARIO, 0), 0),
              IIF(T.FECHA >= '%1' AND T.CANTIDAD < 0, -T.CANTIDAD * T.COSTO_UNITARIO, 0),
              IIF(T.FECHA >= '%1' AND T.CANTIDAD > 0, T.CANTIDAD, 0),
              IIF(T.FECHA >= '%1' AND T.CANTIDAD < 0, -T.CANTIDAD, 0),
              T.CANTIDAD
       FROM TRANSACCIONES_INVENTARIO T WHERE T.FECHA >= '2024-01-01' AND T.FECHA < '%3'
      ) U (CODIGO, SUBCODIGO, SI, CI, CE, CS, E, S, ACUM)
 GROUP BY CODIGO, SUBCODIGO) G (CODIGO, SUBCODIGO, SI, CI, CE, CS, E, S, ACUM)
)")
        .arg(desde, inicioMes, hasta);
}

QString CotaInventario() {
    return QStringLiteral(R"(
SELECT P.CODIGO, P.SUBCODIGO, P.NOMBRE, P.REFERENCIA, P.CODIGO_BARRAS, P.CLASIFICACION, G.SI, G.CI, G.CE, G.CS,
       G.E, G.S, IIF(G.SI + G.E - G.S = 0, 0, (G.CI + G.CE - G.CS) / (G.SI + G.E - G.S)), G.CI + G.CE - G.CS,
       G.SI + G.E - G.S, P.CAR1, P.CAR2, P.CAR3, P.CAR4, P.CAR5, P.CAR6, P.CAR7, P.CAR8, P.CAR9, P.CAR10, G.ACUM
FROM %1
JOIN PRODUCTO P ON P.CODIGO = G.CODIGO AND P.SUBCODIGO = G.SUBCODIGO
ORDER BY P.NOMBRE, P.CODIGO, P.SUBCODIGO
)")
        .arg(SaldosPorProducto(QStringLiteral("2024-03-15"), QStringLiteral("2024-03-01"),
                               QStringLiteral("2025-01-01")));
}

QString CotaTotales() {
    return QStringLiteral(R"(
SELECT SUM(IIF(P.TOPE_MAXIMO > 0 AND X.EX > 0 AND X.EX > P.TOPE_MAXIMO, X.EX * X.CU, 0)),
       SUM(IIF(P.TOPE_MINIMO > 0 AND X.EX > 0 AND X.EX < P.TOPE_MINIMO, X.EX * X.CU, 0)),
       SUM(IIF(P.TOPE_MAXIMO > 0 AND X.EX < P.TOPE_MAXIMO, (P.TOPE_MAXIMO - X.EX) * X.CU, 0)),
       SUM(IIF(X.EX > 0, X.EX * X.CU, 0)), SUM(IIF(X.EX > 0, X.EX * P.PRECIO_UNITARIO, 0))
FROM (SELECT G.CODIGO, G.SUBCODIGO, G.SI + G.E - G.S,
             IIF(G.SI + G.E - G.S = 0, 0, (G.CI + G.CE - G.CS) / (G.SI + G.E - G.S)) FROM %1) X (CODIGO, SUBCODIGO, EX, CU)
JOIN PRODUCTO P ON P.CODIGO = X.CODIGO AND P.SUBCODIGO = X.SUBCODIGO
)")
        .arg(SaldosPorProducto(QStringLiteral("2024-12-31"), QStringLiteral("2024-12-01"),
                               QStringLiteral("2025-01-01")));
}

// VENTAS_POR_CLASIF: the product lines with their stock movement, summed
// per classification, and every classification listed.
const char* const kCotaClasificacion = R"(
SELECT U.CODIGO, MAX(U.DESCRIPCION), SUM(U.BRUTO), SUM(U.DESCUENTO), SUM(U.BASE), SUM(U.IVA), SUM(U.CONSUMO),
       SUM(U.CANTIDAD), SUM(U.COSTO)
FROM (SELECT K.CODIGO, K.DESCRIPCION, 0, 0, 0, 0, 0, 0, 0 FROM CLASIFICACION K
      UNION ALL
      SELECT R.CLASIFICACION, NULL, R.VR_TOTAL, R.VR_DESCUENTO, R.VR_BASE, R.VR_IVA, R.VR_CONSUMO, R.CANTIDAD,
             -T.CANTIDAD * T.COSTO_UNITARIO
      FROM RESUMEND R
      LEFT JOIN TRANSACCIONES_INVENTARIO T
        ON T.ALMACEN = R.ALMACEN AND T.CONSECUTIVO = R.ITEM_INVENTA AND T.DOCUMENTO = R.DOCUMENTO
       AND T.FECHA = R.FECHA AND T.CODIGO = R.CODIGO_CONCEPTO AND T.SUBCODIGO = R.SUBCODIGO
      WHERE R.ALMACEN = 1 AND R.CLASE_CONCEPTO = 1 AND R.FECHA >= '2024-01-01' AND R.FECHA < '2025-01-01'
     ) U (CODIGO, DESCRIPCION, BRUTO, DESCUENTO, BASE, IVA, CONSUMO, CANTIDAD, COSTO)
GROUP BY U.CODIGO
)";

// GENERA_ASIENTO_DETALLADO: the payments grouped per document and means,
// the sale lines grouped per document and accounts with one row per amount
// that is not 0, and two rows per stock movement, each with its accounts,
// third party and detail.
const char* const kCotaAsiento = R"(
SELECT G.NUMERO_FACTURA, G.FECHA, G.CLIENTE, C.NOMBRES, G.CUENTA, G.VALOR,
       'VENTA ' || TRIM(MP.DESCRIPCION) || ' FACTURA No. ' || G.NUMERO_FACTURA
FROM (SELECT M.NUMERO_FACTURA, M.FECHA, M.CLIENTE, P.MODALIDAD_PAGO, A.CUENTA_CONTABLE, SUM(P.VALOR)
      FROM MOVIMIENTOM M
      JOIN MOVIMIENTO_MODPAGOS P ON P.ALMACEN = M.ALMACEN AND P.NUMERO_FACTURA = M.NUMERO_FACTURA
      LEFT JOIN ALMACENXMODALIDAD_PAGO A ON A.ALMACEN = M.ALMACEN AND A.MODALIDAD_PAGO = P.MODALIDAD_PAGO
      WHERE M.FECHA >= '2024-01-01' AND M.FECHA < '2025-01-01'
      GROUP BY M.ALMACEN, M.NUMERO_FACTURA, M.FECHA, M.CLIENTE, P.MODALIDAD_PAGO, A.CUENTA_CONTABLE)
     G (NUMERO_FACTURA, FECHA, CLIENTE, MODALIDAD, CUENTA, VALOR)
LEFT JOIN MODALIDAD_PAGO MP ON MP.CODIGO = G.MODALIDAD
LEFT JOIN CLIENTE C ON C.IDENTIFICACION = G.CLIENTE
UNION ALL
SELECT G.NUMERO_FACTURA, G.FECHA, G.CLIENTE, C.NOMBRES, DECODE(K.I, 1, G.C1, 2, G.C2, 3, G.C3, G.C4),
       DECODE(K.I, 1, G.V1, 2, G.V2, 3, G.V3, 4, G.V4, 5, G.V5, 6, G.V6, G.V7),
       DECODE(K.I, 1, 'VENTA', 2, 'DESCUENTO', 3, 'IVA', 4, 'CONSUMO', 5, 'RETE ICA', 6, 'RETE IVA', 'RETE FUENTE')
       || ' FACTURA No. ' || G.NUMERO_FACTURA
FROM (SELECT M.NUMERO_FACTURA, M.FECHA, M.CLIENTE, K.CUENTA_VENTA, K.CUENTA_DESCUENTO, P.CUENTA_IVA,
             P.CUENTA_CONSUMO, SUM(D.VALOR_TOTAL),
             SUM(COALESCE(D.VALOR_DESCUENTO, 0) + COALESCE(D.DTO_TRAN_ADICIONAL, 0) + COALESCE(D.DTO_TOTAL_TRAN, 0)),
             SUM(D.VALOR_IVA), SUM(D.VALOR_CONSUMO), SUM(D.VALOR_RETEICA), SUM(D.VALOR_RETEIVA),
             SUM(D.VALOR_RETEFUENTE)
      FROM MOVIMIENTOM M
      JOIN MOVIMIENTOD D ON D.ALMACEN = M.ALMACEN AND D.NUMERO_FACTURA = M.NUMERO_FACTURA
      LEFT JOIN PRODUCTO P ON P.CODIGO = D.CODIGO_CONCEPTO AND P.SUBCODIGO = D.SUBCODIGO
      LEFT JOIN CLASIFICACION K ON K.CODIGO = D.CLASIFICACION
      WHERE M.FECHA >= '2024-01-01' AND M.FECHA < '2025-01-01'
      GROUP BY M.ALMACEN, M.NUMERO_FACTURA, M.FECHA, M.CLIENTE, K.CUENTA_VENTA, K.CUENTA_DESCUENTO, P.CUENTA_IVA,
               P.CUENTA_CONSUMO)
     G (NUMERO_FACTURA, FECHA, CLIENTE, C1, C2, C3, C4, V1, V2, V3, V4, V5, V6, V7)
LEFT JOIN CLIENTE C ON C.IDENTIFICACION = G.CLIENTE
LEFT JOIN (SELECT 1 FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM RDB$DATABASE
           UNION ALL SELECT 4 FROM RDB$DATABASE UNION ALL SELECT 5 FROM RDB$DATABASE
           UNION ALL SELECT 6 FROM RDB$DATABASE UNION ALL SELECT 7 FROM RDB$DATABASE) K (I) ON 1 = 1
WHERE DECODE(K.I, 1, G.V1, 2, G.V2, 3, G.V3, 4, G.V4, 5, G.V5, 6, G.V6, G.V7) <> 0
UNION ALL
SELECT T.DOCUMENTO, T.FECHA, T.NIT, T.BENEFICIARIO, IIF(N.I = 1, T.DEBITO, T.CREDITO), T.VALOR,
       'CONTABLIZACION DOCUMENTO INVENTARIO' || T.DOCUMENTO
FROM (SELECT T.DOCUMENTO, T.FECHA, COALESCE(DP.DOP_PROVEEDOR, A.IDENTIFICACION), A.DESCRIPCION, CD.DEBITO,
             CD.CREDITO, ROUND(ABS(T.CANTIDAD) * IIF(T.CLASE = 'E', T.PRECIO_UNITARIO, T.COSTO_UNITARIO), 2)
      FROM TRANSACCIONES_INVENTARIO T
      LEFT JOIN PRODUCTO P ON P.CODIGO = T.CODIGO AND P.SUBCODIGO = T.SUBCODIGO
      LEFT JOIN CUENTA_DOCUMENTO CD
        ON CD.CLASIFICACION = P.CLASIFICACION AND CD.TIPO = TRIM(SUBSTRING(T.DOCUMENTO FROM 1 FOR 4))
      LEFT JOIN ALMACEN A ON A.CODIGO = T.ALMACEN
      LEFT JOIN DOCUMENTO_PROVEEDOR DP ON T.TIPO = 'EB' AND DP.DOP_DOCUMENTO = T.DOCUMENTO AND DP.DOP_FECHA = T.FECHA
      WHERE T.FECHA >= '2024-01-01' AND T.FECHA < '2025-01-01'
      ORDER BY T.DOCUMENTO, T.FECHA, T.CONSECUTIVO) T (DOCUMENTO, FECHA, NIT, BENEFICIARIO, DEBITO, CREDITO, VALOR)
LEFT JOIN (SELECT 1 FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE) N (I) ON 1 = 1
)";

struct Medida {
    const char* nombre;
    QString procedimiento;
    QString plano;  // the plain GROUP BY of the first figures; empty when there was none
    QString cota;
};

// Till sale lines posted to the store, each in its own transaction, as the
// per-sale copy leaves them: the RESUMEND trigger moves the stock under the
// day's document and numbers the movement after the largest line of that
// document. Line I of a day is the product I * 7919 + 17 (every product at
// most once a day), 1 to 3 units.
class Lineas {
public:
    Lineas(fb::Database& db, const Tamano& t)
        : t_(t),
          tr_(db),
          q_(db, tr_,
             QStringLiteral(
                 "INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, "
                 "SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, "
                 "VR_DESCUENTO, VR_BASE, DOCUMENTO, NUMERO_FACTURA) VALUES (1, :FECHA, 1, 2, 1, '', 2, :CODIGO, 1, 1, "
                 "'V', :CANTIDAD, :PRECIO, :TOTAL, 0, 0, 0, :TOTAL, :DOCUMENTO, :NUMERO)")) {}

    // Seconds of line I of the day's document.
    double Una(const QString& documento, const QDate& dia, int i) {
        const int codigo = 1 + static_cast<int>((static_cast<qint64>(i) * 7919 + 17) % t_.productos);
        const int cantidad = 1 + i % 3;
        const double precio = 100 + codigo % 900;
        const auto t0 = Reloj::now();
        q_.ParamByName(QStringLiteral("FECHA")).SetDate(dia);
        q_.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
        q_.ParamByName(QStringLiteral("CANTIDAD")).SetDouble(cantidad);
        q_.ParamByName(QStringLiteral("PRECIO")).SetDouble(precio);
        q_.ParamByName(QStringLiteral("TOTAL")).SetDouble(cantidad * precio);
        q_.ParamByName(QStringLiteral("DOCUMENTO")).SetString(documento);
        q_.ParamByName(QStringLiteral("NUMERO")).SetString(QStringLiteral("LIN%1").arg(i / t_.lineasVenta));
        q_.ExecQuery();
        tr_.Commit();
        return Segundos(t0);
    }

private:
    const Tamano& t_;
    fb::Transaction tr_;
    fb::Query q_;
};

// Milliseconds per line of the first and of the last 100 lines of a day of
// LINEAS lines, in a copy of the store, after 100 lines of the day before
// that load the triggers and procedures. The day's last 100 lines go in
// turn with the first 100 of the next day, so that both meet the same load
// of a shared machine, whose speed drifts by a fifth and more within a
// minute; the first 100 of the long day itself, posted a minute earlier,
// are given too. The copy runs without forced writes: the flush of every
// commit to disk (tens of milliseconds on a shared disk) would hide the
// statement's own work.
struct TiempoLineas {
    double primerasDelDia = 0;
    double primeras = 0;
    double ultimas = 0;
};

TiempoLineas LineasDelDia(const QString& ruta, const Tamano& t, int lineas) {
    const QString copia = ruta + QStringLiteral(".lineas");
    QFile::remove(copia);
    if (!QFile::copy(ruta, copia))
        throw fb::Error(QStringLiteral("No se pudo copiar %1 a %2").arg(ruta, copia));
    constexpr int kVentana = 100;
    TiempoLineas r;
    try {
        fb::Conexion conexion = Conexion(copia);
        conexion.escrituraForzada = 0;
        fb::Database db;
        db.Open(conexion);
        {
            Lineas l(db, t);
            const QString largo = QStringLiteral("SC  90000002");
            const QString siguiente = QStringLiteral("SC  90000003");
            for (int i = 0; i < kVentana; ++i)
                l.Una(QStringLiteral("SC  90000001"), QDate(2025, 1, 1), i);
            for (int i = 0; i < lineas - kVentana; ++i) {
                const double s = l.Una(largo, QDate(2025, 1, 2), i);
                if (i < kVentana)
                    r.primerasDelDia += s;
            }
            for (int i = 0; i < kVentana; ++i) {
                r.ultimas += l.Una(largo, QDate(2025, 1, 2), lineas - kVentana + i);
                r.primeras += l.Una(siguiente, QDate(2025, 1, 3), i);
            }
        }
        db.Close();
        for (double* v : {&r.primerasDelDia, &r.primeras, &r.ultimas})
            *v *= 1000.0 / kVentana;
    } catch (...) {
        QFile::remove(copia);
        throw;
    }
    QFile::remove(copia);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("Uso: bench_consultas CARPETA [PRODUCTOS [VENTAS_DIA [LINEAS_VENTA]]]\n", stderr);
        return 2;
    }
    Tamano t;
    if (argc > 2)
        t.productos = std::atoi(argv[2]);
    if (argc > 3)
        t.ventasDia = std::atoi(argv[3]);
    if (argc > 4)
        t.lineasVenta = std::atoi(argv[4]);
    if (t.productos < 1 || t.ventasDia < 1 || t.lineasVenta < 1) {
        std::fputs("Los tamaños deben ser números enteros mayores que cero.\n", stderr);
        return 2;
    }
    const QString carpeta = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(carpeta);
    try {
        const QString ruta = bench::TiendaGenerada(carpeta, t);
        fb::Database db;
        db.Open(Conexion(ruta));
        const Medida medidas[] = {
            {"CONSULTA_INVENTARIO", QStringLiteral("SELECT * FROM CONSULTA_INVENTARIO('2024-03-15', '2024-12-31')"),
             QStringLiteral(
                 "SELECT CODIGO, SUBCODIGO, SUM(IIF(CANTIDAD > 0, CANTIDAD, 0)), "
                 "SUM(IIF(CANTIDAD < 0, -CANTIDAD, 0)), SUM(IIF(CANTIDAD > 0, CANTIDAD * PRECIO_UNITARIO, 0)), "
                 "SUM(IIF(CANTIDAD < 0, -CANTIDAD * COSTO_UNITARIO, 0)) FROM TRANSACCIONES_INVENTARIO "
                 "WHERE FECHA >= '2024-03-15' AND FECHA < '2025-01-01' GROUP BY CODIGO, SUBCODIGO"),
             CotaInventario()},
            {"VENTAS_POR_CLASIF", QStringLiteral("SELECT * FROM VENTAS_POR_CLASIF('1', '2024-01-01', '2024-12-31')"),
             QStringLiteral("SELECT R.CLASIFICACION, SUM(R.VR_TOTAL), SUM(R.VR_DESCUENTO), SUM(R.VR_BASE), "
                            "SUM(R.VR_IVA), SUM(R.VR_CONSUMO), SUM(R.CANTIDAD), SUM(-T.CANTIDAD * T.COSTO_UNITARIO) "
                            "FROM RESUMEND R LEFT JOIN TRANSACCIONES_INVENTARIO T ON T.ALMACEN = R.ALMACEN "
                            "AND T.CONSECUTIVO = R.ITEM_INVENTA AND T.DOCUMENTO = R.DOCUMENTO AND T.FECHA = R.FECHA "
                            "WHERE R.ALMACEN = 1 AND R.CLASE_CONCEPTO = 1 AND R.FECHA >= '2024-01-01' "
                            "AND R.FECHA < '2025-01-01' GROUP BY R.CLASIFICACION"),
             QString::fromLatin1(kCotaClasificacion)},
            {"GENERA_ASIENTO_DETALLADO",
             QStringLiteral("SELECT * FROM GENERA_ASIENTO_DETALLADO('2024-01-01', '2024-12-31', 0, '222222222222', "
                            "'CLIENTE OCASIONAL', '')"),
             QStringLiteral("SELECT M.NUMERO_FACTURA, K.CUENTA_VENTA, K.CUENTA_DESCUENTO, P.CUENTA_IVA, "
                            "SUM(D.VALOR_TOTAL), SUM(D.VALOR_DESCUENTO), SUM(D.VALOR_IVA) FROM MOVIMIENTOM M "
                            "JOIN MOVIMIENTOD D ON D.ALMACEN = M.ALMACEN AND D.NUMERO_FACTURA = M.NUMERO_FACTURA "
                            "LEFT JOIN PRODUCTO P ON P.CODIGO = D.CODIGO_CONCEPTO AND P.SUBCODIGO = D.SUBCODIGO "
                            "LEFT JOIN CLASIFICACION K ON K.CODIGO = D.CLASIFICACION "
                            "WHERE M.FECHA >= '2024-01-01' AND M.FECHA < '2025-01-01' GROUP BY 1, 2, 3, 4"),
             QString::fromLatin1(kCotaAsiento)},
            {"TOTALES_INVENTARIO_A_LA_FECHA",
             QStringLiteral("SELECT * FROM TOTALES_INVENTARIO_A_LA_FECHA('2024-12-31')"), QString(), CotaTotales()},
        };
        std::printf("Mejor de %d corridas, tras una que calienta la caché.\n", kCorridas);
        std::printf("%-30s %9s %7s | %10s %7s %6s | %8s %7s %6s\n", "procedimiento", "s", "filas", "GROUP BY s",
                    "filas", "razon", "cota s", "filas", "razon");
        for (const Medida& m : medidas) {
            int filasProc = 0;
            int filasPlano = 0;
            int filasCota = 0;
            const double proc = Mejor(db, m.procedimiento, filasProc);
            const double cota = Mejor(db, m.cota, filasCota);
            std::printf("%-30s %9.3f %7d | ", m.nombre, proc, filasProc);
            if (m.plano.isEmpty()) {
                std::printf("%10s %7s %6s | ", "-", "-", "-");
            } else {
                const double plano = Mejor(db, m.plano, filasPlano);
                std::printf("%10.3f %7d %6.2f | ", plano, filasPlano, plano > 0 ? proc / plano : 0.0);
            }
            std::printf("%8.3f %7d %6.2f\n", cota, filasCota, cota > 0 ? proc / cota : 0.0);
            std::fflush(stdout);
        }
        db.Close();
        constexpr int kLineasDia = 20000;
        const TiempoLineas l = LineasDelDia(ruta, t, kLineasDia);
        std::printf(
            "Líneas de venta de un día de %d, ms por línea: las 100 primeras %.3f (al empezar el día), "
            "las 100 últimas %.3f contra las 100 primeras del día siguiente %.3f, a la vez: razón %.2f\n",
            kLineasDia, l.primerasDelDia, l.ultimas, l.primeras, l.primeras > 0 ? l.ultimas / l.primeras : 0.0);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", e.Mensaje().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
