// The stock routines that move the stored balances by each new movement,
// against the ones that summed the product's movements again
// (saldos_anteriores.sql): one generated history of two products over two
// years run through both, on two copies of one store, and every yearly
// balance, movement, product counter and day's stock compared row by row.
#include "database/CambiosNumerados.h"
#include "tests/database/objetos/BaseTienda.h"

#include <QDate>
#include <QFile>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Every day from before the first movement to after the last, for each product.
const char* const kDias =
    "WITH RECURSIVE DIAS AS (SELECT CAST('2023-12-30' AS DATE) D FROM RDB$DATABASE "
    "UNION ALL SELECT D + 1 FROM DIAS WHERE D < '2026-01-02') "
    "SELECT P.CODIGO, DIAS.D, S.EXISTENCIA, S.COSTO_UNITARIO, S.COSTO_TOTAL FROM DIAS "
    "CROSS JOIN (SELECT 10 CODIGO FROM RDB$DATABASE UNION ALL SELECT 11 FROM RDB$DATABASE) P "
    "CROSS JOIN SALDOSALDIA(P.CODIGO, 1, DIAS.D) S ORDER BY 1, 2";

// The rows are compared by position, so each query needs an ORDER BY that puts the same row in the
// same place on both copies. Without it two equal stores could be reported as different.
const char* const kTablas[] = {
    "SELECT * FROM SALDOS_INVENTARIO ORDER BY CODIGO, SUBCODIGO, PERIODO",
    "SELECT DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, CLASE, TIPO, CANTIDAD, PRECIO_UNITARIO, "
    "COSTO_UNITARIO, VALOR_TOTAL FROM TRANSACCIONES_INVENTARIO ORDER BY DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO",
    "SELECT CODIGO, SUBCODIGO, ENTRADAS, SALIDAS FROM PRODUCTO ORDER BY CODIGO, SUBCODIGO"};

// The history test switches these off to write movements exactly as given, and on again before the
// balances are worked out anew. A trigger missing here would still act on those raw lines.
const char* const kDisparadores[] = {"TRANSACCIONES_INVENTARIO_BI0", "TRANSACCIONES_INVENTARIO_BIU0",
                                     "TRANSACCIONES_INVENTARIO_AIU0", "TRANSACCIONES_INVENTARIO_AD0"};

// Each call opens and commits its own transaction, so no old snapshot stays open between the
// statements under test. The commit also keeps what a selected procedure writes, which the
// REAFECTACION call counts on. The rows are taken out before the query closes.
std::vector<QVariantList> Leer(fb::Database& db, const QString& sql) {
    fb::Transaction tr(db);
    fb::Query q(db, tr, sql);
    q.ExecQuery();
    std::vector<QVariantList> filas = q.Filas();
    q.Close();
    tr.Commit();
    return filas;
}

// Both sides sum the same doubles, in another grouping where a month's
// amounts are kept apart: equal to the last digits a double holds. A null
// against a value is a difference.
bool Iguales(const QVariant& a, const QVariant& b) {
    // An invalid variant stands for null here: null equals null and nothing else, so a zero on one
    // copy does not hide a null on the other.
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    // One double is enough to compare both as numbers, so an integer 5 and a double 5.0 are equal.
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        // The tolerance is a billionth of the larger magnitude, but never less than 1e-9. Around
        // 250000 it allows a difference of 0.00025; around zero the 1.0 keeps it at 1e-9, so 0 and
        // 1e-12 still count as equal instead of failing on a purely relative test.
        return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)});
    }
    return a == b;
}

// Seventeen significant digits tell any two different doubles apart, so a reported difference is
// visible in the text. NULL is spelled out to keep it distinct from an empty string.
QString Texto(const QVariantList& fila) {
    QStringList t;
    for (const QVariant& v : fila)
        t << (v.isValid() ? (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString())
                          : QStringLiteral("NULL"));
    return t.join(u'|');
}

// Holds the two copies: db_ with the store's current routines, anterior_ with the routines of
// saldos_anteriores.sql put over the same data. Statements have to reach both through Ambas in the
// same order; one sent to a single copy makes the later comparisons meaningless.
class HistoriaSaldos : public prueba::Tienda {
protected:
    void SetUp() override {
        prueba::Tienda::SetUp();
        // A FAIL or skip inside the base SetUp returns from that function alone, so control comes
        // back here. Going on would copy a store that was not made.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The store is closed while its file is copied and both are opened afterwards, so the two
        // start from the same bytes.
        db_.Close();
        const QString nueva = carpeta_ + QStringLiteral("/tienda.fdb");
        const QString anterior = carpeta_ + QStringLiteral("/anterior.fdb");
        ASSERT_TRUE(QFile::copy(nueva, anterior));
        db_.Open(prueba::ConexionLocal(nueva));
        anterior_.Open(prueba::ConexionLocal(anterior));
        QFile f(QStringLiteral(QUORVI_FUENTE "/tests/database/objetos/saldos_anteriores.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The script runs on anterior_ alone; this is the one intended difference between the two
        // copies.
        prueba::EjecutarScript(anterior_, QString::fromUtf8(f.readAll()));
    }
    void TearDown() override {
        // anterior_ may not be open when SetUp stopped early. The base TearDown then closes db_
        // under the same kind of check.
        if (anterior_.Connected())
            anterior_.Close();
        prueba::Tienda::TearDown();
    }

    void Ambas(const QString& sql) {
        prueba::EjecutarScript(anterior_, sql);
        prueba::EjecutarScript(db_, sql);
    }

    // Rows and values of sql on both copies; the first differences are shown.
    void Comparar(const QString& momento, const QString& sql) {
        const std::vector<QVariantList> antes = Leer(anterior_, sql), ahora = Leer(db_, sql);
        // A different row count ends this comparison, since rows paired by position would no
        // longer match. The assertion returns from Comparar alone; the test itself goes on until
        // it looks at HasFailure.
        ASSERT_EQ(antes.size(), ahora.size()) << momento.toStdString() << ": " << sql.toStdString();
        int diferencias = 0;
        for (size_t i = 0; i < antes.size(); ++i) {
            ASSERT_EQ(antes[i].size(), ahora[i].size());
            bool igual = true;
            for (qsizetype j = 0; j < antes[i].size(); ++j)
                igual = igual && Iguales(antes[i][j], ahora[i][j]);
            // The counter goes up only for unequal rows, because of the short circuit, and the
            // first five are printed. Further ones are still counted and show in the total below.
            if (!igual && ++diferencias <= 5)
                ADD_FAILURE() << momento.toStdString() << ", " << sql.left(40).toStdString()
                              << "...\n  antes: " << Texto(antes[i]).toStdString()
                              << "\n  ahora: " << Texto(ahora[i]).toStdString();
            // Counts compared rows over the whole test, equal or not, for the line printed at the
            // end.
            filas_ += 1;
        }
        EXPECT_EQ(diferencias, 0) << momento.toStdString();
    }
    // The day query calls SALDOSALDIA for two products on each of the 735 days from 2023-12-30 to
    // 2026-01-02, 1470 calls per copy. The flag lets the frequent checks leave it out and keeps it
    // for the turning points.
    void CompararTodo(const QString& momento, bool dias) {
        for (const char* sql : kTablas)
            Comparar(momento, QLatin1String(sql));
        if (dias)
            Comparar(momento, QLatin1String(kDias));
    }

    fb::Database anterior_;
    size_t filas_ = 0;
};

// Pads to two digits, so March 5 at hour 7 and minute 9 gives "2024-03-05 07:09:00".
QString Fecha(const QDate& d, int hora, int minuto) {
    return d.toString(Qt::ISODate) +
           QStringLiteral(" %1:%2:00").arg(hora, 2, 10, QLatin1Char('0')).arg(minuto, 2, 10, QLatin1Char('0'));
}

// Fifteen digits write the amounts of these tests without loss: quantities go in halves and prices
// in steps of 12.5, so a product such as 0.5 * 1012.5 is sent as 506.25.
QString N(double v) { return QString::number(v, 'g', 15); }

TEST_F(HistoriaSaldos, LaHistoriaDaLosMismosSaldosYCostos) {
    // The seed is fixed, so a failure comes back on the next run. The engine's numbers are set by
    // the C++ standard but the distribution's mapping is not, so another standard library may
    // build another history. One more draw anywhere changes what follows it. Both copies get the
    // same text whatever is drawn.
    std::mt19937 azar(20240102);
    auto entre = [&azar](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    struct Hecho {
        QString documento;
        bool caja;
    };
    std::vector<Hecho> hechos;
    int numero = 0;
    bool anioAbierto = false, primerAnioComparado = false;
    int movimientos = 0;
    const QDate inicio(2024, 1, 2), fin(2025, 12, 29);
    // Steps of one to four days, with the end date excluded.
    for (QDate dia = inicio; dia < fin; dia = dia.addDays(entre(1, 4))) {
        // Runs once, on the first generated day of 2025. The closed year is compared before
        // INICIALIZA_INVENTARIO touches the stores, so a difference found here comes from the
        // movements and not from the opening of the new year.
        if (dia.year() == 2025 && !anioAbierto) {
            CompararTodo(QStringLiteral("fin de 2024"), true);
            primerAnioComparado = true;
            Ambas(QStringLiteral("EXECUTE PROCEDURE INICIALIZA_INVENTARIO(2025);"));
            anioAbierto = true;
        }
        for (int codigo : {10, 11}) {
            for (int k = entre(1, 4); k > 0; --k) {
                QDate fecha = dia;
                // About one movement in ten is dated back by up to 80 days, so balances already
                // stored for later months have to be corrected. Dates are held at the start:
                // January 10 less 30 days becomes January 2. Early in 2025 such a date can fall in
                // 2024, after the new year was opened.
                if (entre(1, 100) <= 10)  // dated in an earlier month, or the year before
                    fecha = std::max(inicio, dia.addDays(-entre(1, 80)));
                const QString cuando = Fecha(fecha, entre(7, 20), entre(0, 59));
                // One roll of 1 to 100 picks the operation: 1 to 40 back office, 41 to 85 the
                // till, 86 to 88 a cost adjustment, 89 to 94 an annulment and 95 to 100 a
                // deletion.
                const int r = entre(1, 100);
                QString sql;
                if (r <= 40) {
                    // Entries ("EB", a few transfers "ET") and exits ("SB", "ST") of the back office.
                    const bool entrada = r <= 20;
                    // Within the entries rolls 1 and 2 are ET and 3 to 20 are EB; within the exits
                    // 21 and 22 are ST and 23 to 40 are SB.
                    const char* tipo = entrada ? (r <= 2 ? "ET" : "EB") : (r <= 22 ? "ST" : "SB");
                    // Entries run from 0.5 to 20 and exits from 0.5 to 8. An exit is sent with a
                    // positive quantity here, since the triggers are on and give it its sign.
                    const double cantidad = entre(1, entrada ? 40 : 16) / 2.0;
                    const double precio = 1000 + entre(0, 400) * 12.5;
                    // Type, two blanks and eight digits make twelve characters, such as "EB
                    // 00000007". The number is shared by all the types and never reused, so a
                    // document names a single movement and the annulments and deletions below hit
                    // just that one.
                    const QString documento =
                        QStringLiteral("%1  %2").arg(QLatin1String(tipo)).arg(++numero, 8, 10, QLatin1Char('0'));
                    sql = QStringLiteral(
                              "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
                              "SUBCODIGO, TIPO, CLASE, CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL) VALUES ('%1', '%2', 1, "
                              "1, %3, 1, '%4', '%5', %6, %7, %8);")
                              .arg(documento, cuando)
                              .arg(codigo)
                              .arg(QLatin1String(tipo), entrada ? QStringLiteral("E") : QStringLiteral("S"),
                                   N(cantidad), N(precio), N(cantidad * precio));
                    hechos.push_back({documento, false});
                } else if (r <= 85) {
                    // The till's sales and returns (a negative quantity).
                    const int cantidad = r <= 77 ? entre(1, 6) : -entre(1, 3);
                    const QString documento = QStringLiteral("%1%2")
                                                  .arg(cantidad > 0 ? QStringLiteral("SC  ") : QStringLiteral("EC  "))
                                                  .arg(++numero, 8, 10, QLatin1Char('0'));
                    sql = QStringLiteral(
                              "EXECUTE PROCEDURE MOVIMIENTO_CAJA('%1', '%2', 1, 1, %3, 1, %4, %5, 'PRODUCTO', "
                              "'Entrada por caja', 'Salida por caja', NULL, NULL, 0);")
                              .arg(documento, cuando)
                              .arg(codigo)
                              .arg(cantidad)
                              .arg(N(2000 + entre(0, 100) * 25.0));
                    hechos.push_back({documento, true});
                } else if (r <= 88) {
                    // A cost adjustment, whose value counts as an entry's cost.
                    const QString documento = QStringLiteral("AC  %1").arg(++numero, 8, 10, QLatin1Char('0'));
                    // Quantity 0 with a value between -1000 and 2000: the stock stays as it is
                    // while the cost moves, downwards too.
                    sql = QStringLiteral(
                              "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
                              "SUBCODIGO, TIPO, CANTIDAD, PRECIO_UNITARIO, AJUSTE_COSTO, CONTEO) VALUES ('%1', '%2', "
                              "1, 1, %3, 1, 'AC', 0, %4, 42, 0);")
                              .arg(documento, cuando)
                              .arg(codigo)
                              .arg(N(entre(-40, 80) * 25.0));
                    hechos.push_back({documento, false});
                } else if (!hechos.empty()) {
                    // An annulment (the lines zeroed, as the documents' maintenance does) or a deletion.
                    const size_t i = std::uniform_int_distribution<size_t>(0, hechos.size() - 1)(azar);
                    sql = r <= 94 ? QStringLiteral(
                                        "UPDATE TRANSACCIONES_INVENTARIO SET CANTIDAD = 0, PRECIO_UNITARIO = 0, "
                                        "COSTO_UNITARIO = 0, VALOR_TOTAL = 0, CONTABILIZADO = 'ANULADO', CONCEPTO = "
                                        "'ANULADO' WHERE DOCUMENTO = '%1';")
                                        .arg(hechos[i].documento)
                                  : QStringLiteral("DELETE FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = '%1';")
                                        .arg(hechos[i].documento);
                    // Taken off the list in both cases, so a document is annulled or deleted once
                    // and never picked again. The statement already holds its number by now.
                    hechos.erase(hechos.begin() + static_cast<std::ptrdiff_t>(i));
                }
                if (!sql.isEmpty()) {
                    Ambas(sql);
                    ++movimientos;
                }
            }
        }
        // Days 1 to 4 of March, June, September and December. As the steps are at most four days
        // long, at least one generated day falls in each of those windows, and sometimes several
        // do.
        if (dia.day() <= 4 && dia.month() % 3 == 0) {
            CompararTodo(dia.toString(Qt::ISODate), false);
            // Stops at the first check that fails, because later balances build on the wrong ones
            // and would repeat the same difference.
            if (HasFailure())
                return;
        }
    }
    ASSERT_TRUE(primerAnioComparado);
    CompararTodo(QStringLiteral("fin de la historia"), true);

    // Movements written with the triggers off, then the re-posting: each
    // month's balances from the movements, the running average cost, the
    // years carried forward.
    QString apagar, encender;
    for (const char* t : kDisparadores) {
        apagar += QStringLiteral("ALTER TRIGGER %1 INACTIVE;\n").arg(QLatin1String(t));
        encender += QStringLiteral("ALTER TRIGGER %1 ACTIVE;\n").arg(QLatin1String(t));
    }
    Ambas(apagar);
    for (int i = 0; i < 30; ++i) {
        const bool entrada = entre(0, 1) == 1;
        const QString documento = QStringLiteral("%1  %2")
                                      .arg(entrada ? QStringLiteral("EB") : QStringLiteral("SB"))
                                      .arg(++numero, 8, 10, QLatin1Char('0'));
        // 720 days after the start is 2025-12-22, so the raw lines stay within the two years
        // recalculated below.
        const QString cuando = Fecha(inicio.addDays(entre(0, 720)), entre(7, 20), entre(0, 59));
        const double cantidad = entre(1, 10) * (entrada ? 1.0 : -1.0);
        const double precio = 1000 + entre(0, 400) * 12.5;
        // With the triggers off the line is stored as written. The document's header therefore has
        // to be inserted by hand, an exit carries its own negative quantity, the unit cost is
        // given (the price, used twice) and the total stays positive.
        Ambas(QStringLiteral(
                  "INSERT INTO DOCUMENTO_TRANSACCION (DOCUMENTO, FECHA, ALMACEN) VALUES ('%1', '%2', 1);\n"
                  "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, "
                  "TIPO, CLASE, CANTIDAD, PRECIO_UNITARIO, COSTO_UNITARIO, VALOR_TOTAL) VALUES ('%1', '%2', 1, 1, %3, "
                  "1, '%4', '%5', %6, %7, %7, %8);")
                  .arg(documento, cuando)
                  .arg(10 + i % 2)
                  .arg(entrada ? QStringLiteral("EB") : QStringLiteral("SB"),
                       entrada ? QStringLiteral("E") : QStringLiteral("S"), N(cantidad), N(precio),
                       N(std::abs(cantidad) * precio)));
    }
    Ambas(encender);
    // One call per product and month, 48 in all, from January 2024 to December 2025, so a month is
    // worked out after those before it.
    QString saldos;
    for (int codigo : {10, 11})
        for (int anio : {2024, 2025})
            for (int mes = 1; mes <= 12; ++mes)
                saldos +=
                    QStringLiteral("EXECUTE PROCEDURE SALDOS(%1, 1, '%2-%3-01');\n").arg(codigo).arg(anio).arg(mes);
    Ambas(saldos);
    // The procedure runs by being selected from; COUNT(*) makes the engine go through all of its
    // rows. The single row expected shows just that it ran to the end, and the balances are
    // checked afterwards.
    for (fb::Database* db : {&anterior_, &db_})
        EXPECT_EQ(Leer(*db, QStringLiteral("SELECT COUNT(*) FROM REAFECTACION(0, 0, '2024-01-01', 0)")).size(), 1u);
    Ambas(
        QStringLiteral("EXECUTE PROCEDURE SALDOS_ANUAL(10, 1, '2024-01-01');\n"
                       "EXECUTE PROCEDURE SALDOS_ANUAL(11, 1, '2024-01-01');"));
    CompararTodo(QStringLiteral("tras la reafectación"), true);
    // A floor against a history that ends early. About 290 days with five rolls on average give
    // some 1450 operations, far above it.
    EXPECT_GT(movimientos, 600);
    std::printf("%d operaciones, %zu filas comparadas\n", movimientos, filas_);
}

// The routines and the index of a store, as the tests compare them.
QStringList Rutinas(fb::Database& db) {
    // Describes the objects as text, one line each, so two stores can be compared as lists. A
    // trigger's line carries its inactive flag, sequence and type besides its source, so one left
    // switched off or moved in the firing order shows as a difference. Indexes are compared by
    // name alone.
    QStringList l = prueba::Filas(
        db, QStringLiteral(
                "SELECT 'P ' || TRIM(RDB$PROCEDURE_NAME) || ' ' || RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                "WHERE RDB$PROCEDURE_NAME IN ('SALDOS', 'SALDOSALDIA') "
                "UNION ALL SELECT 'T ' || TRIM(RDB$TRIGGER_NAME) || ' ' || COALESCE(RDB$TRIGGER_INACTIVE, 0) || ' ' "
                "|| RDB$TRIGGER_SEQUENCE || ' ' || RDB$TRIGGER_TYPE || ' ' || RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
                "WHERE RDB$TRIGGER_NAME STARTING WITH 'TRANSACCIONES_INVENTARIO_' "
                "UNION ALL SELECT 'I ' || TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN "
                "('TRANSACCIONES_INVENTARIO', 'SALDOS_MES_COSTO_NEGATIVO', 'DOCUMENTO_TRANSACCION')"));
    // The union has no order of its own, so the lines are sorted before they are compared.
    l.sort();
    return l;
}

// Follows the path of an existing store: the copy with the earlier routines receives the numbered
// changes and must end with the same routines, and the same results, as the store that had them
// from the start.
TEST_F(HistoriaSaldos, LaActualizacionDejaLasRutinasDeUnaTiendaNueva) {
    // A month that already holds an exit at a negative average cost.
    const QString movimientos = QStringLiteral(
        "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, TIPO, CLASE, "
        "CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL) VALUES ('SB  00000001', '2024-03-02', 1, 1, 10, 1, 'SB', 'S', 5, 100, "
        "500);\n"
        "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, TIPO, CLASE, "
        "CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL) VALUES ('EB  00000001', '2024-03-03', 1, 1, 10, 1, 'EB', 'E', 2, 900, "
        "1800);\n"
        "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, TIPO, CLASE, "
        "CANTIDAD, PRECIO_UNITARIO, VALOR_TOTAL) VALUES ('SB  00000002', '2024-03-04', 1, 1, 10, 1, 'SB', 'S', 1, 100, "
        "100);");
    Ambas(movimientos);
    // Checks that the movements do produce the listed month on db_. Otherwise the comparison of
    // this table at the end could pass on two empty tables.
    ASSERT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM SALDOS_MES_COSTO_NEGATIVO")),
              QStringLiteral("1"));
    const QStringList nuevas = Rutinas(db_);
    // The copies must differ before the update, or finding them equal afterwards would prove
    // nothing.
    ASSERT_NE(nuevas, Rutinas(anterior_));
    int aplicados = 0;
    for (const basedatos::CambioNumerado& c : basedatos::LeerCambios(prueba::CarpetaBaseDatos())) {
        // Just changes 1210 to 1239 are applied, both ends included; the rest of the list is
        // passed over.
        if (c.numero < 1210 || c.numero > 1239)
            continue;
        // Each change is committed on its own, since Firebird puts a structure change into effect
        // at commit and a later change may need it.
        fb::Transaction tr(anterior_);
        basedatos::EjecutarSentencia(anterior_, tr, c);
        tr.Commit();
        ++aplicados;
    }
    // Pins how many changes the range holds. Adding or removing one between 1210 and 1239 means
    // changing this number as well, and a folder read without them cannot pass unnoticed.
    EXPECT_EQ(aplicados, 8);
    EXPECT_EQ(Rutinas(anterior_), nuevas);
    // The month the old routines wrote is listed, and both read it alike.
    Comparar(QStringLiteral("actualizada"), QStringLiteral("SELECT * FROM SALDOS_MES_COSTO_NEGATIVO"));
    CompararTodo(QStringLiteral("actualizada"), true);
}

}  // namespace
