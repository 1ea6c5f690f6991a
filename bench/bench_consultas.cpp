// Time of the query procedures over a store with a year of sales, beside the
// plain SELECT ... GROUP BY over the same rows.
//   bench_consultas FOLDER [PRODUCTS [SALES_PER_DAY [LINES_PER_SALE]]]
// defaults 50,000 products, 150 sales a day of 3 lines, all of 2024. The
// generated store is kept as FOLDER/consultas.fdb and reused by later runs
// with the same sizes. Needs the private Firebird root (scripts/fbroot) for
// the external functions.
#include "database/BasesDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Firebird.h"
#include "platform/FirebirdScript.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <cstdio>

using Reloj = std::chrono::steady_clock;

namespace {

struct Tamano {
    int productos = 50000;
    int ventasDia = 150;
    int lineasVenta = 3;
};

double Segundos(Reloj::time_point desde) { return std::chrono::duration<double>(Reloj::now() - desde).count(); }

// The embedded engine as SYSDBA, through the suite's one connection factory.
fb::Conexion Conexion(const QString& ruta) { return basedatos::ConexionCuenta({}, ruta, QStringLiteral("SYSDBA"), {}); }

bool Hay(fb::Database& db, const QString& sql) {
    fb::Transaction tr(db);
    fb::Query q(db, tr, sql);
    q.ExecQuery();
    return !q.Eof();
}

QStringList Disparadores(fb::Database& db) {
    fb::Transaction tr(db);
    fb::Query q(db, tr, QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 "
                                       "AND RDB$RELATION_NAME IN ('TRANSACCIONES_INVENTARIO', 'RESUMEND', "
                                       "'MOVIMIENTOM')"));
    QStringList nombres;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        nombres << q.FieldAt(0).AsString();
    return nombres;
}

// Catalogs: a three-level classification tree (5 x 10 x 10) with its
// accounts, the products spread over its 500 leaves, 1,000 customers.
QString Catalogos(const Tamano& t) {
    return QStringLiteral(R"(
INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 1);
INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (2, 2);
INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (3, 2);
INSERT INTO MODALIDAD_PAGO (CODIGO, DESCRIPCION) VALUES (1, 'Efectivo');
INSERT INTO ALMACENXMODALIDAD_PAGO (ALMACEN, MODALIDAD_PAGO, CUENTA_CONTABLE, CUENTA_CONTABLE_NIIF)
  VALUES (1, 1, '11050501', '11050501');
INSERT INTO USUARIO (CODIGO, USUARIO, NOMBRES) VALUES (2, 'CAJERO', 'CAJERO');
INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (1, 'CAJA');
INSERT INTO TURNO (CODIGO, NOMBRE) VALUES (1, 'TURNO');
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE A INTEGER = 1;
DECLARE B INTEGER;
DECLARE C INTEGER;
DECLARE I INTEGER = 0;
BEGIN
  WHILE (A <= 5) DO
  BEGIN
    INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES (:A, 'GRUPO ' || :A);
    B = 1;
    WHILE (B <= 10) DO
    BEGIN
      INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES (:A || LPAD(:B, 2, '0'), 'LINEA ' || :A || '-' || :B);
      C = 1;
      WHILE (C <= 10) DO
      BEGIN
        INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, CUENTA_VENTA, CUENTA_DESCUENTO, CUENTA_DEVOLUCION,
          CUENTA_VENTA_NIIF, CUENTA_DESCUENTO_NIIF, CUENTA_DEVOLUCION_NIIF)
        VALUES (:A || LPAD(:B, 2, '0') || LPAD(:C, 2, '0'), 'SUBLINEA ' || :I, '41350501', '53053501', '41750501',
                '41350501', '53053501', '41750501');
        I = I + 1;
        C = C + 1;
      END
      B = B + 1;
    END
    A = A + 1;
  END
  I = 0;
  WHILE (I < 1000) DO
  BEGIN
    INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('C' || :I, 'CLIENTE', :I);
    I = I + 1;
  END
END^
EXECUTE BLOCK AS
DECLARE P INTEGER = 1;
DECLARE R INTEGER;
DECLARE A INTEGER;
DECLARE B INTEGER;
DECLARE C INTEGER;
BEGIN
  WHILE (P <= %1) DO
  BEGIN
    /* Leaf R of the 500: group, line and subline. */
    R = MOD(P, 500);
    A = MOD(R, 5) + 1;
    B = MOD(CAST(FLOOR(R / 5) AS INTEGER), 10) + 1;
    C = CAST(FLOOR(R / 50) AS INTEGER) + 1;
    INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PRECIO_UNITARIO, TARIFA_IVA, IVA_INCLUIDO,
      TOPE_MINIMO, TOPE_MAXIMO, CUENTA_IVA, CUENTA_IVA_NIIF)
    VALUES (:P, 1, 'PRODUCTO ' || LPAD(:P, 6, '0'),
            :A || LPAD(:B, 2, '0') || LPAD(:C, 2, '0'),
            'N', 100 + MOD(:P, 900), 19, 'N', 10, 900, '24080501', '24080501');
    P = P + 1;
  END
END^
SET TERM ; ^
INSERT INTO CUENTA_DOCUMENTO (CLASIFICACION, TIPO, DEBITO, CREDITO, DEBITO_NIIF, CREDITO_NIIF)
  SELECT CODIGO, 'EB', '14350501', '22050501', '14350501', '22050501' FROM CLASIFICACION WHERE NIVEL = 3;
INSERT INTO CUENTA_DOCUMENTO (CLASIFICACION, TIPO, DEBITO, CREDITO, DEBITO_NIIF, CREDITO_NIIF)
  SELECT CODIGO, 'SC', '61350501', '14350501', '61350501', '14350501' FROM CLASIFICACION WHERE NIVEL = 3;
)")
        .arg(t.productos);
}

// One entry of 1,000 units of every product on 2 January, then every day of
// 2024 the sales (pseudo-random products and quantities) with their lines,
// payment, day-summary row and stock exit, as the tills and the posting
// leave them; the triggers are off meanwhile and the yearly balances are
// built in one statement afterwards.
QString Movimientos(const Tamano& t) {
    return QStringLiteral(R"(
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE P INTEGER = 1;
BEGIN
  INSERT INTO DOCUMENTO_TRANSACCION (DOCUMENTO, FECHA, ALMACEN) VALUES ('EB  00000001', '2024-01-02', 1);
  WHILE (P <= %1) DO
  BEGIN
    INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, CANTIDAD,
      PRECIO_UNITARIO, COSTO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE)
    VALUES ('EB  00000001', '2024-01-02', 1, :P, :P, 1, 'E', 1000, 10 + MOD(:P, 90), 10 + MOD(:P, 90),
            1000 * (10 + MOD(:P, 90)), 'EB', 'PRODUCTO');
    P = P + 1;
  END
END^
EXECUTE BLOCK AS
DECLARE D INTEGER = 0;
DECLARE K INTEGER;
DECLARE L INTEGER;
DECLARE N INTEGER = 0;
DECLARE LINEA INTEGER;
DECLARE P INTEGER;
DECLARE Q INTEGER;
DECLARE DIA DATE;
DECLARE DOC VARCHAR(12);
DECLARE NUMERO VARCHAR(40);
DECLARE CLIENTE VARCHAR(20);
DECLARE CLASIFICACION VARCHAR(40);
DECLARE PRECIO DOUBLE PRECISION;
DECLARE TOTAL DOUBLE PRECISION;
DECLARE X DOUBLE PRECISION = 12345;
BEGIN
  WHILE (D < 366) DO
  BEGIN
    DIA = CAST('2024-01-01' AS DATE) + D;
    DOC = 'SC  ' || LPAD(D + 1, 8, '0');
    INSERT INTO DOCUMENTO_TRANSACCION (DOCUMENTO, FECHA, ALMACEN) VALUES (:DOC, :DIA, 1);
    LINEA = 0;
    K = 0;
    WHILE (K < %2) DO
    BEGIN
      N = N + 1;
      NUMERO = 'POS' || LPAD(N, 8, '0');
      CLIENTE = IIF(MOD(N, 3) = 0, '', 'C' || MOD(N, 1000));
      INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, CLIENTE, VENDEDOR, TIPO_FACTURA,
        NUM_ITEMS_FAC) VALUES (1, :NUMERO, :DIA, 1, 1, 2, :CLIENTE, 2, 1, %3);
      TOTAL = 0;
      L = 1;
      WHILE (L <= %3) DO
      BEGIN
        /* Park-Miller generator, exact in double precision. */
        X = X * 16807;
        X = X - FLOOR(X / 2147483647) * 2147483647;
        P = 1 + CAST(X - FLOOR(X / %1) * %1 AS INTEGER);
        Q = 1 + CAST(X - FLOOR(X / 3) * 3 AS INTEGER);
        SELECT CLASIFICACION, PRECIO_UNITARIO FROM PRODUCTO WHERE CODIGO = :P AND SUBCODIGO = 1
        INTO :CLASIFICACION, :PRECIO;
        LINEA = LINEA + 1;
        INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO,
          TEXTO, VALOR_UNITARIO, CANTIDAD, VALOR_TOTAL, VALOR_IVA, VALOR_BASE, CLASIFICACION, TIPO_FACTURA)
        VALUES (1, :NUMERO, :L, :P, 1, 1, 'PRODUCTO', :PRECIO, :Q, :Q * :PRECIO, 0.19 * :Q * :PRECIO, :Q * :PRECIO,
                :CLASIFICACION, 1);
        INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO,
          CLASE_CONCEPTO, CLASE_MOVIMIENTO, CLASIFICACION, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO,
          VR_DESCUENTO, VR_BASE, DOCUMENTO, ITEM_INVENTA, NUMERO_FACTURA)
        VALUES (1, :DIA, 1, 2, 1, :CLIENTE, 2, :P, 1, 1, 'V', :CLASIFICACION, :Q, :PRECIO, :Q * :PRECIO,
                0.19 * :Q * :PRECIO, 0, 0, :Q * :PRECIO, :DOC, :LINEA, :NUMERO);
        INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE,
          CANTIDAD, PRECIO_UNITARIO, COSTO_UNITARIO, VALOR_TOTAL, TIPO, NOMBRE)
        VALUES (:DOC, :DIA, 1, :LINEA, :P, 1, 'S', -:Q, :PRECIO, 10 + MOD(:P, 90), :Q * :PRECIO, 'SC', 'PRODUCTO');
        TOTAL = TOTAL + 1.19 * :Q * :PRECIO;
        L = L + 1;
      END
      UPDATE MOVIMIENTOM SET TOTAL_NETO = :TOTAL, TOTAL_PAGO = :TOTAL WHERE ALMACEN = 1 AND NUMERO_FACTURA = :NUMERO;
      INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, TIPO_FACTURA)
      VALUES (1, :NUMERO, 1, 1, :TOTAL, 1);
      K = K + 1;
    END
    D = D + 1;
  END
END^
SET TERM ; ^
)")
        .arg(t.productos)
        .arg(t.ventasDia)
        .arg(t.lineasVenta);
}

QString SaldosDelAno() {
    QStringList columnas{QStringLiteral("CODIGO"), QStringLiteral("SUBCODIGO"), QStringLiteral("PERIODO"),
                         QStringLiteral("SALDO_INICIAL"), QStringLiteral("COSTO_INICIAL")};
    QStringList valores{QStringLiteral("CODIGO"), QStringLiteral("SUBCODIGO"), QStringLiteral("2024"),
                        QStringLiteral("0"), QStringLiteral("0")};
    for (int m = 1; m <= 12; ++m) {
        const QString mes = QStringLiteral("EXTRACT(MONTH FROM FECHA) = %1").arg(m);
        columnas << QStringLiteral("ENTRADAS%1").arg(m) << QStringLiteral("SALIDAS%1").arg(m)
                 << QStringLiteral("COSTO_ENTRADAS%1").arg(m) << QStringLiteral("COSTO_SALIDAS%1").arg(m);
        valores << QStringLiteral("SUM(IIF(%1 AND CANTIDAD > 0, CANTIDAD, 0))").arg(mes)
                << QStringLiteral("SUM(IIF(%1 AND CANTIDAD < 0, -CANTIDAD, 0))").arg(mes)
                << QStringLiteral("SUM(IIF(%1 AND CANTIDAD > 0, CANTIDAD * PRECIO_UNITARIO, 0))").arg(mes)
                << QStringLiteral("SUM(IIF(%1 AND CANTIDAD < 0, -CANTIDAD * COSTO_UNITARIO, 0))").arg(mes);
    }
    return QStringLiteral("INSERT INTO SALDOS_INVENTARIO (%1) SELECT %2 FROM TRANSACCIONES_INVENTARIO "
                          "GROUP BY CODIGO, SUBCODIGO;")
        .arg(columnas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
}

// Builds the store under a temporary name, so that an interrupted run
// leaves nothing a later one would reuse.
void CrearTienda(const QString& destino, const Tamano& t) {
    const auto t0 = Reloj::now();
    const QString ruta = destino + QStringLiteral(".tmp");
    QFile::remove(ruta);
    basedatos::DatosAlmacen almacen;
    almacen.descripcion = QStringLiteral("TIENDA DE PRUEBA");
    almacen.identificacion = QStringLiteral("900123456");
    basedatos::CrearBaseTienda(Conexion(ruta), almacen);
    fb::Database db;
    db.Open(Conexion(ruta));
    fb::Script script(db);
    // The creation routine may already run these; they are run only when
    // their objects are missing.
    const QString base = basedatos::CarpetaScripts() + QStringLiteral("/sql/");
    if (!Hay(db, QStringLiteral("SELECT 1 FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'VALOR'")))
        script.EjecutarArchivo(base + QStringLiteral("funciones.sql"));
    if (!Hay(db, QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'SALDOSALDIA'")))
        script.EjecutarArchivo(base + QStringLiteral("procedimientos.sql"));
    if (!Hay(db, QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TRANSACCIONES_INVENTARIO_BI0'")))
        script.EjecutarArchivo(base + QStringLiteral("objetos.sql"));
    if (!Hay(db, QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'ASIENTO_DETALLADO'")))
        script.EjecutarArchivo(base + QStringLiteral("consultas.sql"));
    script.Ejecutar(Catalogos(t));
    const QStringList disparadores = Disparadores(db);
    for (const QString& d : disparadores)
        db.ExecuteImmediate(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(d));
    script.Ejecutar(Movimientos(t));
    script.Ejecutar(SaldosDelAno());
    for (const QString& d : disparadores)
        db.ExecuteImmediate(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(d));
    db.Close();
    if (!QFile::rename(ruta, destino))
        throw fb::Error(QStringLiteral("No se pudo renombrar %1 a %2").arg(ruta, destino));
    std::printf("Tienda creada en %.1f s: %d productos, %d ventas de %d lineas\n", Segundos(t0), t.productos,
                366 * t.ventasDia, t.lineasVenta);
}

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

struct Medida {
    const char* nombre;
    QString procedimiento;
    QString plano;
};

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
    const QString ruta = QDir(carpeta).absoluteFilePath(
        QStringLiteral("consultas-%1-%2-%3.fdb").arg(t.productos).arg(t.ventasDia).arg(t.lineasVenta));
    try {
        if (!QFile::exists(ruta))
            CrearTienda(ruta, t);
        fb::Database db;
        db.Open(Conexion(ruta));
        const Medida medidas[] = {
            {"CONSULTA_INVENTARIO", QStringLiteral("SELECT * FROM CONSULTA_INVENTARIO('2024-03-15', '2024-12-31')"),
             QStringLiteral("SELECT CODIGO, SUBCODIGO, SUM(IIF(CANTIDAD > 0, CANTIDAD, 0)), "
                            "SUM(IIF(CANTIDAD < 0, -CANTIDAD, 0)), SUM(IIF(CANTIDAD > 0, CANTIDAD * PRECIO_UNITARIO, 0)), "
                            "SUM(IIF(CANTIDAD < 0, -CANTIDAD * COSTO_UNITARIO, 0)) FROM TRANSACCIONES_INVENTARIO "
                            "WHERE FECHA >= '2024-03-15' AND FECHA < '2025-01-01' GROUP BY CODIGO, SUBCODIGO")},
            {"VENTAS_POR_CLASIF", QStringLiteral("SELECT * FROM VENTAS_POR_CLASIF('1', '2024-01-01', '2024-12-31')"),
             QStringLiteral("SELECT R.CLASIFICACION, SUM(R.VR_TOTAL), SUM(R.VR_DESCUENTO), SUM(R.VR_BASE), "
                            "SUM(R.VR_IVA), SUM(R.VR_CONSUMO), SUM(R.CANTIDAD), SUM(-T.CANTIDAD * T.COSTO_UNITARIO) "
                            "FROM RESUMEND R LEFT JOIN TRANSACCIONES_INVENTARIO T ON T.ALMACEN = R.ALMACEN "
                            "AND T.CONSECUTIVO = R.ITEM_INVENTA AND T.DOCUMENTO = R.DOCUMENTO AND T.FECHA = R.FECHA "
                            "WHERE R.ALMACEN = 1 AND R.CLASE_CONCEPTO = 1 AND R.FECHA >= '2024-01-01' "
                            "AND R.FECHA < '2025-01-01' GROUP BY R.CLASIFICACION")},
            {"GENERA_ASIENTO_DETALLADO",
             QStringLiteral("SELECT * FROM GENERA_ASIENTO_DETALLADO('2024-01-01', '2024-12-31', 0, '222222222222', "
                            "'CLIENTE OCASIONAL', '')"),
             QStringLiteral("SELECT M.NUMERO_FACTURA, K.CUENTA_VENTA, K.CUENTA_DESCUENTO, P.CUENTA_IVA, "
                            "SUM(D.VALOR_TOTAL), SUM(D.VALOR_DESCUENTO), SUM(D.VALOR_IVA) FROM MOVIMIENTOM M "
                            "JOIN MOVIMIENTOD D ON D.ALMACEN = M.ALMACEN AND D.NUMERO_FACTURA = M.NUMERO_FACTURA "
                            "LEFT JOIN PRODUCTO P ON P.CODIGO = D.CODIGO_CONCEPTO AND P.SUBCODIGO = D.SUBCODIGO "
                            "LEFT JOIN CLASIFICACION K ON K.CODIGO = D.CLASIFICACION "
                            "WHERE M.FECHA >= '2024-01-01' AND M.FECHA < '2025-01-01' GROUP BY 1, 2, 3, 4")},
        };
        std::printf("%-26s %12s %8s %12s %8s %8s\n", "procedimiento", "s", "filas", "GROUP BY s", "filas", "razon");
        for (const Medida& m : medidas) {
            int filasPlano = 0;
            int filasProc = 0;
            Tiempo(db, m.plano, filasPlano);   // warms the page cache for both
            const double plano = Tiempo(db, m.plano, filasPlano);
            const double proc = Tiempo(db, m.procedimiento, filasProc);
            std::printf("%-26s %12.3f %8d %12.3f %8d %8.1f\n", m.nombre, proc, filasProc, plano, filasPlano,
                        plano > 0 ? proc / plano : 0.0);
        }
        db.Close();
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", e.Mensaje().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
