/*
 * Builds and keeps the database that the timed programs measure against, filled with made-up but
 * repeatable data. TiendaGenerada is the way in: it derives the file name from the sizes and from
 * Huella, and calls CrearTienda only when that file is missing. CrearTienda then works in a fixed
 * order, since each step reads what the one before wrote: the empty store, its routines,
 * Catalogos, Movimientos and last SaldosDelAno, which sums the movements. Catalogos, Movimientos
 * and SaldosDelAno only return SQL text, and it is CrearTienda that runs it. Failures surface as
 * exceptions, so a path that is returned belongs to a store that was finished.
 */
#pragma once
// The timed programs' generated store: 50,000 products (by default) in a
// three-level classification, 1,000 customers and a year of sales with their
// stock exits and yearly balances, made once by the suite's own scripts and
// kept as FOLDER/consultas-<sizes>-<fingerprint>.fdb for every later run
// with the same sizes and the same database scripts (bench_consultas,
// bench_importacion). Needs the private Firebird root (scripts/fbroot) for
// the external functions.
#include "bench/TiendaBench.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace bench {

// The sizes go both into the generated SQL and into the file name, so a new field that changes the
// data must also join the prefix in TiendaGenerada. productos must be at least 1, because
// Movimientos divides by it when it picks a product. The defaults give 366 x 150 = 54,900 sales
// and 164,700 sale lines.
struct Tamano {
    int productos = 50000;
    int ventasDia = 150;
    int lineasVenta = 3;
};

// Names of the user-defined triggers on the three tables that Movimientos fills in bulk.
// CrearTienda keeps the list and uses it twice, to switch them off and on again. The names are
// copied out so that the query and its transaction are gone before the ALTER TRIGGER statements
// run. TRIM matters because the system tables pad names with blanks.
inline QStringList Disparadores(fb::Database& db) {
    fb::Transaction tr(db);
    fb::Query q(db, tr,
                QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 "
                               "AND RDB$RELATION_NAME IN ('TRANSACCIONES_INVENTARIO', 'RESUMEND', "
                               "'MOVIMIENTOM')"));
    QStringList nombres;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        nombres << q.FieldAt(0).AsString();
    return nombres;
}

// Catalogs: a three-level classification tree (5 x 10 x 10) with its
// accounts, the products spread over its 500 leaves, 1,000 customers.
inline QString Catalogos(const Tamano& t) {
    // The blocks contain semicolons, hence the change of terminator around them. Leaf codes have 1
    // + 2 + 2 digits, as ESTRUCTURA_CLASIFICACION declares, and the product block must compose
    // them exactly as the tree block does. Product 1234 gives R = 234, A = 5, B = 7 and C = 5, so
    // its class is '50705' and its price 100 + 334 = 434. Each R from 0 to 499 reaches a different
    // leaf. The inserts never set NIVEL, so the final selects on level 3 depend on the database
    // filling it.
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
inline QString Movimientos(const Tamano& t) {
    // The seed is fixed, so the same sizes give the same sales. X stays below 2^31, and times
    // 16807 it stays below 2^53, where doubles hold integers exactly. The first X is 12345 x 16807
    // = 207482415; with 50,000 products that picks product 32416 (price 116) and quantity 1. P
    // never leaves 1 to productos, so the price lookup finds its row. LINEA runs through the whole
    // day, because a day has a single exit document, and RESUMEND repeats it as ITEM_INVENTA.
    // Exits carry a negative CANTIDAD, which SaldosDelAno relies on.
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

// One INSERT that makes a balance row for each product out of its movements, with conditional sums
// spreading them over the twelve months. The months are told apart without looking at the year,
// and the period is the literal 2024, so the movements must all belong to 2024.
inline QString SaldosDelAno() {
    QStringList columnas{QStringLiteral("CODIGO"), QStringLiteral("SUBCODIGO"), QStringLiteral("PERIODO"),
                         QStringLiteral("SALDO_INICIAL"), QStringLiteral("COSTO_INICIAL")};
    QStringList valores{QStringLiteral("CODIGO"), QStringLiteral("SUBCODIGO"), QStringLiteral("2024"),
                        QStringLiteral("0"), QStringLiteral("0")};
    // Both lists must grow in the same order, since the INSERT pairs them by position: 5 fixed
    // columns and 4 for each month, 53 in all.
    for (int m = 1; m <= 12; ++m) {
        const QString mes = QStringLiteral("EXTRACT(MONTH FROM FECHA) = %1").arg(m);
        columnas << QStringLiteral("ENTRADAS%1").arg(m) << QStringLiteral("SALIDAS%1").arg(m)
                 << QStringLiteral("COSTO_ENTRADAS%1").arg(m) << QStringLiteral("COSTO_SALIDAS%1").arg(m);
        // The sign of CANTIDAD separates entries from exits, and exits are turned positive.
        // Entries are valued at PRECIO_UNITARIO but exits at COSTO_UNITARIO, because in an exit
        // row PRECIO_UNITARIO is the selling price. One unit of product 32416 sold in January adds
        // 1 to SALIDAS1 and 10 + 16 = 26 to COSTO_SALIDAS1.
        valores << QStringLiteral("SUM(IIF(%1 AND CANTIDAD > 0, CANTIDAD, 0))").arg(mes)
                << QStringLiteral("SUM(IIF(%1 AND CANTIDAD < 0, -CANTIDAD, 0))").arg(mes)
                << QStringLiteral("SUM(IIF(%1 AND CANTIDAD > 0, CANTIDAD * PRECIO_UNITARIO, 0))").arg(mes)
                << QStringLiteral("SUM(IIF(%1 AND CANTIDAD < 0, -CANTIDAD * COSTO_UNITARIO, 0))").arg(mes);
    }
    return QStringLiteral(
               "INSERT INTO SALDOS_INVENTARIO (%1) SELECT %2 FROM TRANSACCIONES_INVENTARIO "
               "GROUP BY CODIGO, SUBCODIGO;")
        .arg(columnas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
}

// Builds the store under a temporary name, so that an interrupted run
// leaves nothing a later one would reuse.
inline void CrearTienda(const QString& destino, const Tamano& t) {
    const auto t0 = Reloj::now();
    const QString ruta = destino + QStringLiteral(".tmp");
    // Clears what an interrupted run may have left, so that the creation starts without a file.
    QFile::remove(ruta);
    basedatos::DatosAlmacen almacen;
    almacen.descripcion = QStringLiteral("TIENDA DE PRUEBA");
    almacen.identificacion = QStringLiteral("900123456");
    basedatos::CrearBaseTienda(Conexion(ruta), almacen);
    fb::Database db;
    db.Open(Conexion(ruta));
    // The creation routine may already run these.
    bench::CompletarTienda(db);
    fb::Script script(db);
    script.Ejecutar(Catalogos(t));
    // Read after CompletarTienda, which may itself add triggers to these tables.
    const QStringList disparadores = Disparadores(db);
    for (const QString& d : disparadores)
        db.ExecuteImmediate(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(d));
    script.Ejecutar(Movimientos(t));
    script.Ejecutar(SaldosDelAno());
    // Must come before the file takes its final name: a kept store is reused as it stands, and
    // later runs expect its triggers to work.
    for (const QString& d : disparadores)
        db.ExecuteImmediate(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(d));
    // The embedded engine holds the file open, and Windows refuses to rename an open file.
    db.Close();
    // The last step that can fail. QFile::rename does not overwrite, so destino must not exist,
    // which TiendaGenerada has checked.
    if (!QFile::rename(ruta, destino))
        throw fb::Error(QStringLiteral("No se pudo renombrar %1 a %2").arg(ruta, destino));
    std::printf("Tienda creada en %.1f s: %d productos, %d ventas de %d lineas\n", Segundos(t0), t.productos,
                366 * t.ventasDia, t.lineasVenta);
}

// A fingerprint of the database scripts built into the program: a store made
// by other scripts is not reused.
inline QString Huella() {
    // Only the script files are hashed. The SQL written in this header is not, so after changing
    // it the kept stores must be deleted by hand to be made again.
    QStringList archivos;
    QDirIterator it(basedatos::CarpetaScripts(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        archivos << it.next();
    // QDirIterator promises no order; without sorting, the same scripts could give different
    // fingerprints.
    archivos.sort();
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const QString& a : archivos) {
        QFile f(a);
        if (!f.open(QIODevice::ReadOnly))
            throw fb::Error(QStringLiteral("No se pudo leer %1").arg(a));
        // The path is hashed along with the content, so renaming a script also changes the
        // fingerprint.
        h.addData(a.toUtf8());
        h.addData(f.readAll());
    }
    // Eight hex digits, the first 32 bits of the hash, keep the file name short.
    return QString::fromLatin1(h.result().toHex().left(8));
}

// The kept store of the sizes under carpeta, made when missing (a store of
// the same sizes made by other scripts is taken away first).
inline QString TiendaGenerada(const QString& carpeta, const Tamano& t) {
    QDir().mkpath(carpeta);
    const QString prefijo = QStringLiteral("consultas-%1-%2-%3").arg(t.productos).arg(t.ventasDia).arg(t.lineasVenta);
    // An absolute path, so the result does not depend on the working directory. With the default
    // sizes the name starts with consultas-50000-150-3, followed by the fingerprint.
    const QString ruta = QDir(carpeta).absoluteFilePath(prefijo + u'-' + Huella() + QStringLiteral(".fdb"));
    // Existence is enough as a test, because CrearTienda gives a store this name only once it is
    // filled and closed.
    if (!QFile::exists(ruta)) {
        for (const QString& vieja : QDir(carpeta).entryList({prefijo + QStringLiteral("*.fdb")}, QDir::Files))
            QFile::remove(QDir(carpeta).absoluteFilePath(vieja));
        CrearTienda(ruta, t);
    }
    return ruta;
}

}  // namespace bench
