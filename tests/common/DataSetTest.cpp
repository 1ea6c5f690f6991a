/*
 * Exercises TClientDataSet in memory and on disk: aggregates, filters, events, calculated fields,
 * indexes, searches, bookmarks, clones, notices to linked views, and files. A typical test defines
 * fields, calls CreateDataSet, posts rows through Linea or AppendRecord and compares what the set
 * shows with values worked out by hand. Fields have to be defined while the set is closed, and
 * rows need it open. DefinirLineas and Linea give many of the tests a common line layout, Filas
 * and Leer turn sets and files into comparable values, and TDataLink subclasses record the notices
 * sent to views.
 */
#include "common/ClientDataSet.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using namespace datos;

namespace {

// The capture lines with the fields the totals read.
void DefinirLineas(TClientDataSet& ds) {
    // Call this on a closed set, before CreateDataSet, because AddField is refused once the set is
    // open. Vr_Neto has to stay the twelfth field: IdaYVueltaIdentica drops column 11 from its row
    // lists by number. The aggregates sum the stored amounts, since an expression over the
    // calculated field is refused.
    ds.Name = QStringLiteral("CdsDetalle");
    ds.AddField(QStringLiteral("CONSECUTIVO"), ftInteger);
    ds.AddField(QStringLiteral("TEXTO"), ftString, 256);
    ds.AddField(QStringLiteral("CANTIDAD"), ftFloat);
    ds.AddField(QStringLiteral("VR_BASE"), ftFloat);
    ds.AddField(QStringLiteral("VR_IVA"), ftFloat);
    ds.AddField(QStringLiteral("VR_CONSUMO"), ftFloat);
    ds.AddField(QStringLiteral("VR_RETEICA"), ftFloat);
    ds.AddField(QStringLiteral("VR_RETEIVA"), ftFloat);
    ds.AddField(QStringLiteral("VR_RETEFUENTE"), ftFloat);
    ds.AddField(QStringLiteral("ART_SEPARADO"), ftCurrency);
    ds.AddField(QStringLiteral("DEVUELTO"), ftString, 1);
    ds.AddField(QStringLiteral("Vr_Neto"), ftFloat, 0, fkCalculated);
    ds.AddAggregate(QStringLiteral("TOTAL_NETO"),
                    QStringLiteral("SUM(VR_BASE) + SUM(VR_IVA) + SUM(VR_CONSUMO) - SUM(VR_RETEICA) - "
                                   "SUM(VR_RETEIVA) - SUM(VR_RETEFUENTE)"));
    ds.AddAggregate(QStringLiteral("TOTAL_CANTIDAD"), QStringLiteral("SUM(CANTIDAD)"));
    ds.AddAggregate(QStringLiteral("LINEAS"), QStringLiteral("COUNT(*)"));
    ds.AddAggregate(QStringLiteral("TOTAL_SEPARADO"), QStringLiteral("SUM(ART_SEPARADO)"));
}

// zlib's CRC-32 of the bytes.
quint32 Crc32(const QByteArray& b) {
    // The inner call with a null buffer returns zlib's starting value, and the outer one runs over
    // the bytes from there. An empty array therefore gives that starting value.
    return quint32(crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(b.constData()), size_t(b.size())));
}

// The set's file without its closing SHA-256 (written as SaveToStream writes it).
QByteArray ArchivoSinResumen(TClientDataSet& ds) {
    QByteArray archivo;
    QBuffer buffer(&archivo);
    buffer.open(QIODevice::WriteOnly);
    ds.SaveToStream(buffer);
    // A SHA-256 digest is 32 bytes long, so dropping the last 32 leaves the part that AnexarDatos
    // is expected to produce.
    return archivo.left(archivo.size() - 32);
}

// Appends one line and posts it, which leaves the cursor on the new row. The retencion argument
// goes into VR_RETEICA and is subtracted in TOTAL_NETO: base 1000, iva 190 and retencion 10 give
// 1180. Each line puts 0.1 in ART_SEPARADO. Vr_Neto is left out because a calculated field can be
// written only during the calculation.
void Linea(TClientDataSet& ds, int consecutivo, double cantidad, double base, double iva, double retencion = 0,
           const char* devuelto = "N") {
    ds.Append();
    ds.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(consecutivo);
    ds.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("Línea %1").arg(consecutivo));
    ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(cantidad);
    ds.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(base);
    ds.FieldByName(QStringLiteral("VR_IVA")).SetAsFloat(iva);
    ds.FieldByName(QStringLiteral("VR_CONSUMO")).SetAsFloat(0);
    ds.FieldByName(QStringLiteral("VR_RETEICA")).SetAsFloat(retencion);
    ds.FieldByName(QStringLiteral("VR_RETEIVA")).SetAsFloat(0);
    ds.FieldByName(QStringLiteral("VR_RETEFUENTE")).SetAsFloat(0);
    ds.FieldByName(QStringLiteral("ART_SEPARADO")).SetAsCurrency(Moneda(QStringLiteral("0.1")));
    ds.FieldByName(QStringLiteral("DEVUELTO")).SetAsString(QString::fromLatin1(devuelto));
    ds.Post();
}

QByteArray Leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs the void return type, and on failure it ends this helper but not the calling
// test. Truncating keeps the tail of a longer earlier file out of the new content. The file is
// flushed and closed when f goes out of scope, so the caller can read it at once.
void Escribir(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

// Renders the rows as text so that two sets can be compared with one EXPECT_EQ. Nulls become
// <null>, which keeps them apart from empty texts; other values are formatted by their field's
// TextoDe.
std::vector<QStringList> Filas(TDataSet& ds) {
    std::vector<QStringList> r;
    for (int i = 0; i < ds.RecordCount(); ++i) {
        QStringList fila;
        for (int c = 0; c < ds.FieldCount(); ++c)
            fila << (ds.ValorRegistro(i, c).isNull() ? QStringLiteral("<null>")
                                                     : ds.Fields(c).TextoDe(ds.ValorRegistro(i, c)));
        r.push_back(fila);
    }
    return r;
}

}  // namespace

// ---- Aggregates -------------------------------------------------------------------

TEST(DataSetAgregados, SumasYCuentasConYSinFilas) {
    TClientDataSet ds;
    DefinirLineas(ds);
    ds.CreateDataSet();
    auto& neto = ds.AggregateByName(QStringLiteral("TOTAL_NETO"));
    auto& lineas = ds.AggregateByName(QStringLiteral("LINEAS"));
    auto& cantidad = ds.AggregateByName(QStringLiteral("TOTAL_CANTIDAD"));
    // Over no rows every aggregate is null, the expression too.
    EXPECT_TRUE(neto.IsNull());
    EXPECT_TRUE(lineas.IsNull());
    EXPECT_TRUE(cantidad.IsNull());
    // A null aggregate still reads as 0 through AsFloat, so IsNull is what tells no rows from a
    // sum of zero.
    EXPECT_EQ(neto.AsFloat(), 0);

    // The lines net to 1180 (1000 + 190 - 10), 0.3 and 595, in total 1775.3, and the quantities 3,
    // 1 and -2 add up to 2. The third is marked S so that a filter can leave it out.
    Linea(ds, 1, 3, 1000, 190, 10);
    Linea(ds, 2, 1, 0.1, 0.2);
    Linea(ds, 3, -2, 500, 95, 0, "S");

    struct Caso {
        const char* filtro;
        qint64 lineas;
        double cantidad;
        double neto;
    } casos[] = {
        {"", 3, 2, 1000 + 190 - 10 + 0.1 + 0.2 + 500 + 95},
        {"CONSECUTIVO = 2", 1, 1, 0.3},
        {"DEVUELTO <> 'S'", 2, 4, 1180.3},
        {"CONSECUTIVO > 5", 0, 0, 0},
        {"CANTIDAD > 0 AND DEVUELTO = 'N' AND TEXTO LIKE 'L%a 1'", 1, 3, 1180},
    };
    for (const Caso& c : casos) {
        ds.SetFilter(QString::fromLatin1(c.filtro));
        ds.SetFiltered(true);
        SCOPED_TRACE(c.filtro);
        EXPECT_EQ(ds.RecordCount(), c.lineas);
        EXPECT_EQ(lineas.IsNull(), c.lineas == 0);
        EXPECT_EQ(lineas.AsLargeInt(), c.lineas);
        EXPECT_DOUBLE_EQ(cantidad.AsFloat(), c.cantidad);
        EXPECT_DOUBLE_EQ(neto.AsFloat(), c.neto);
        ds.SetFiltered(false);
        EXPECT_EQ(lineas.AsLargeInt(), 3);
    }
    // Sums are exact: 0.1 + 0.2 shows as 0.3, and taking a row out restores
    // the sum before it.
    ds.SetFilter(QStringLiteral("CONSECUTIVO = 2"));
    ds.SetFiltered(true);
    // The comparison is exact: adding the doubles 0.1 and 0.2 gives 0.30000000000000004, which
    // would fail here.
    EXPECT_EQ(neto.AsFloat(), 0.3);
    ds.SetFiltered(false);
    EXPECT_EQ(ds.AggregateByName(QStringLiteral("TOTAL_SEPARADO")).AsCurrency(), Moneda(QStringLiteral("0.3")));
    ds.Last();
    ds.Delete();
    EXPECT_DOUBLE_EQ(neto.AsFloat(), 1180.3);
    ds.First();
    ds.Delete();
    EXPECT_EQ(neto.AsFloat(), 0.3);
    ds.Delete();
    EXPECT_TRUE(neto.IsNull());
    EXPECT_TRUE(lineas.IsNull());
}

TEST(DataSetAgregados, SeMantienenAlEditarYAlVaciar) {
    TClientDataSet ds;
    DefinirLineas(ds);
    ds.CreateDataSet();
    auto& neto = ds.AggregateByName(QStringLiteral("TOTAL_NETO"));
    // Counts the AggregatesChanged notices. The link's pointer to it is set before SetDataSet
    // attaches the link, because a notice dereferences it.
    int avisos = 0;
    struct Enlace : TDataLink {
        int* n;
        void AggregatesChanged() override { ++*n; }
    } enlace;
    enlace.n = &avisos;
    enlace.SetDataSet(&ds);

    Linea(ds, 1, 1, 100, 19);
    EXPECT_DOUBLE_EQ(neto.AsFloat(), 119);
    ds.Edit();
    ds.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(200);
    // Only posted values count.
    EXPECT_DOUBLE_EQ(neto.AsFloat(), 119);
    ds.Post();
    EXPECT_DOUBLE_EQ(neto.AsFloat(), 219);
    EXPECT_GE(avisos, 2);
    ds.EmptyDataSet();
    EXPECT_TRUE(neto.IsNull());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ds.Active());
}

TEST(DataSetAgregados, UnaFilaEditadaCambiaLosQueLeenLoQueCambio) {
    TClientDataSet ds;
    DefinirLineas(ds);
    ds.AddAggregate(QStringLiteral("MAYOR"), QStringLiteral("MAX(VR_BASE)"));
    ds.CreateDataSet();
    auto& neto = ds.AggregateByName(QStringLiteral("TOTAL_NETO"));
    auto& cantidad = ds.AggregateByName(QStringLiteral("TOTAL_CANTIDAD"));
    auto& lineas = ds.AggregateByName(QStringLiteral("LINEAS"));
    auto& mayor = ds.AggregateByName(QStringLiteral("MAYOR"));
    // The two lines net to 119 and 59.5, together 178.5, with a quantity of 5 and a greatest base
    // of 100. After the First below nothing moves the cursor, so the edits that follow change that
    // same row.
    Linea(ds, 1, 2, 100, 19);
    Linea(ds, 2, 3, 50, 9.5);
    EXPECT_DOUBLE_EQ(neto.AsFloat(), 178.5);
    EXPECT_DOUBLE_EQ(mayor.AsFloat(), 100);

    // A field no expression reads.
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("Otra"));
    ds.Post();
    EXPECT_DOUBLE_EQ(neto.AsFloat(), 178.5);
    EXPECT_DOUBLE_EQ(cantidad.AsFloat(), 5);
    EXPECT_EQ(lineas.AsLargeInt(), 2);
    EXPECT_DOUBLE_EQ(mayor.AsFloat(), 100);

    // The quantity: only its sum moves.
    ds.Edit();
    ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(4);
    ds.Post();
    EXPECT_DOUBLE_EQ(cantidad.AsFloat(), 7);
    EXPECT_DOUBLE_EQ(neto.AsFloat(), 178.5);

    // The greatest base goes down: the maximum is looked for again.
    ds.Edit();
    // The net falls by 90, from 178.5 to 88.5. A sum can be corrected by the difference, but a
    // maximum cannot: once the 100 is gone, the 50 of the second line has to be found among the
    // rows.
    ds.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(10);
    ds.Post();
    EXPECT_DOUBLE_EQ(neto.AsFloat(), 88.5);
    EXPECT_DOUBLE_EQ(mayor.AsFloat(), 50);
    EXPECT_EQ(lineas.AsLargeInt(), 2);

    // Back to null and to a value again.
    ds.Edit();
    // A null adds nothing to the sum: 7 loses the 4 and leaves the second line's 3, and the later
    // 1 makes 4.
    ds.FieldByName(QStringLiteral("CANTIDAD")).Clear();
    ds.Post();
    EXPECT_DOUBLE_EQ(cantidad.AsFloat(), 3);
    ds.Edit();
    ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1);
    ds.Post();
    EXPECT_DOUBLE_EQ(cantidad.AsFloat(), 4);
}

TEST(DataSetAgregados, ExpresionesNoValidas) {
    TClientDataSet ds;
    DefinirLineas(ds);
    // The refused forms include a field outside an aggregate function, an unknown field, a sum of
    // text, a nested sum, a missing parenthesis, a calculated field and an operator without a
    // right side. The error comes from AddAggregate itself, before the set is opened.
    for (const char* e : {"VR_BASE", "SUM(NO_EXISTE)", "SUM(TEXTO)", "SUM(SUM(VR_BASE))", "SUM(VR_BASE", "",
                          "SUM(Vr_Neto)", "SUM(VR_BASE) +"}) {
        SCOPED_TRACE(e);
        try {
            ds.AddAggregate(QStringLiteral("X"), QString::fromLatin1(e));
            ADD_FAILURE() << "aceptó la expresión";
        } catch (const ErrorDatos& error) {
            EXPECT_EQ(error.TipoError(), ErrorDatos::Tipo::ExpresionNoValida) << error.what();
        }
    }
    // A refused expression must not leave an aggregate behind under the name, which also lets the
    // loop reuse X.
    EXPECT_EQ(ds.FindAggregate(QStringLiteral("X")), nullptr);
}

TEST(DataSetAgregados, ImportesConAritmeticaDeMoneda) {
    TClientDataSet ds;
    ds.AddField(QStringLiteral("VALOR"), ftCurrency);
    ds.AddField(QStringLiteral("CANTIDAD"), ftInteger);
    // SUM(VALOR) is 1000.0501, and times 0.19 that is 190.009519, which Moneda keeps as 190.0095.
    // UNIDADES multiplies within each row before adding: 1000.05 * 3 + 0.0001 * 2 = 3000.1502.
    ds.AddAggregate(QStringLiteral("IVA"), QStringLiteral("SUM(VALOR) * 0.19"));
    ds.AddAggregate(QStringLiteral("MEDIO"), QStringLiteral("(SUM(VALOR) + COUNT(*)) / 2"));
    ds.AddAggregate(QStringLiteral("UNIDADES"), QStringLiteral("SUM(VALOR * CANTIDAD)"));
    ds.CreateDataSet();
    ds.AppendRecord({Moneda(QStringLiteral("1000.05")).AVariant(), 3});
    ds.AppendRecord({QStringLiteral("0.0001"), 2});
    EXPECT_EQ(ds.AggregateByName(QStringLiteral("IVA")).AsCurrency(), Moneda(QStringLiteral("190.0095")));
    EXPECT_EQ(ds.AggregateByName(QStringLiteral("IVA")).Value().value<Moneda>(), Moneda(QStringLiteral("190.0095")));
    // 1002.0501 / 2 in Moneda: four decimals, the tie to even.
    EXPECT_EQ(ds.AggregateByName(QStringLiteral("MEDIO")).AsString(), QStringLiteral("501.025"));
    EXPECT_EQ(ds.AggregateByName(QStringLiteral("UNIDADES")).AsCurrency(), Moneda(QStringLiteral("3000.1502")));
}

// ---- Filters ------------------------------------------------------------------------

TEST(DataSetFiltros, Gramatica) {
    TClientDataSet ds;
    ds.AddField(QStringLiteral("CODIGO_CONCEPTO"), ftInteger);
    ds.AddField(QStringLiteral("CANTIDAD"), ftFloat);
    ds.AddField(QStringLiteral("DEVUELTO"), ftFixedChar, 1);
    ds.AddField(QStringLiteral("NOMBRE"), ftString, 40);
    ds.AddField(QStringLiteral("FECHA"), ftDate);
    // The field is named by digits, so the filter below writes it in brackets, [47] = 19, to tell
    // it from the number 47.
    ds.AddField(QStringLiteral("47"), ftFloat);
    ds.CreateDataSet();
    // The third row has a null NOMBRE and FECHA, so comparisons on them skip it whichever way they
    // point: FECHA >= finds two rows and FECHA < finds one, three of the four.
    ds.AppendRecord({1, 2.5, QStringLiteral("N"), QStringLiteral("Arroz"), QDate(2024, 1, 5), 19.0});
    ds.AppendRecord({0, 1.0, QStringLiteral("S"), QStringLiteral("arepa"), QDate(2024, 2, 1), 5.0});
    ds.AppendRecord({2, -1.0, QStringLiteral("N"), QVariant(), QVariant(), 0.0});
    ds.AppendRecord({3, 4.0, QStringLiteral("N"), QStringLiteral("Café's"), QDate(2023, 12, 31), 19.0});

    // Worked from the rows: CANTIDAD * 2 > CODIGO_CONCEPTO + 3 holds for 5 > 4 and 8 > 6 but not
    // for 2 > 3 or -2 > 5. LIKE minds the case, so 'Ar%' finds Arroz alone until UPPER brings in
    // arepa. A doubled quote stands for one inside a text, and a text compared with a number or a
    // date is converted first.
    struct Caso {
        const char* filtro;
        int filas;
    } casos[] = {
        {"CODIGO_CONCEPTO > 0 AND CANTIDAD > 0 AND DEVUELTO <> 'S'", 2},
        {"(CODIGO_CONCEPTO=1) OR (DEVUELTO = 'S' )", 2},
        {"codigo_concepto in (1, 3)", 2},
        {"CODIGO_CONCEPTO NOT IN (1, 3)", 2},
        {"NOMBRE IS NULL", 1},
        {"NOMBRE IS NOT NULL", 3},
        {"NOMBRE LIKE 'Ar%'", 1},
        {"UPPER(NOMBRE) LIKE 'AR%'", 2},
        {"NOMBRE = 'Café''s'", 1},
        {"NOT (NOMBRE = 'Arroz')", 2},  // null stays unknown
        {"FECHA >= '2024-01-01'", 2},
        {"FECHA < '01/01/2024'", 1},
        {"[47] = 19", 2},
        {"CANTIDAD * 2 > CODIGO_CONCEPTO + 3", 2},
        {"CODIGO_CONCEPTO = '2'", 1},
        {"", 4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filtro);
        ds.SetFilter(QString::fromUtf8(c.filtro));
        ds.SetFiltered(true);
        EXPECT_EQ(ds.RecordCount(), c.filas);
    }
    // With case ignored, 'AR%' finds Arroz and arepa without UPPER. This filter stays in force for
    // the refusals below, which is why they expect two rows.
    ds.SetFilterOptions(foCaseInsensitive);
    ds.SetFilter(QStringLiteral("NOMBRE LIKE 'AR%'"));
    EXPECT_EQ(ds.RecordCount(), 2);

    for (const char* malo : {"CODIGO_CONCEPTO >", "NO_EXISTE = 1", "NOMBRE = 'abierto", "(CANTIDAD > 1",
                             "CANTIDAD > 1 )", "SUM(CANTIDAD) > 1", "CANTIDAD ! 2", "NOMBRE * 2 > 1"}) {
        SCOPED_TRACE(malo);
        // A text that does not parse, or whose types do not fit, has to be refused before it
        // replaces anything: both the filter text and the rows in view stay.
        const QString antes = ds.Filter();
        try {
            ds.SetFilter(QString::fromLatin1(malo));
            ADD_FAILURE() << "aceptó el filtro";
        } catch (const ErrorDatos& e) {
            EXPECT_EQ(e.TipoError(), ErrorDatos::Tipo::ExpresionNoValida);
        }
        EXPECT_EQ(ds.Filter(), antes);
        EXPECT_EQ(ds.RecordCount(), 2);
    }
}

// A row posted so that it no longer passes leaves the view; the filter is
// applied to new rows as they are posted.
TEST(DataSetFiltros, RegistroQueDejaDePasar) {
    TClientDataSet ds;
    ds.AddField(QStringLiteral("CONSECUTIVO_M"), ftInteger);
    ds.AddField(QStringLiteral("VR_TOTAL"), ftFloat);
    ds.AddAggregate(QStringLiteral("SUMA"), QStringLiteral("SUM(VR_TOTAL)"));
    ds.CreateDataSet();
    for (int i = 1; i <= 4; ++i)
        ds.AppendRecord({i % 2 + 1, i * 10.0});  // 2, 1, 2, 1
    ds.SetFilter(QStringLiteral("CONSECUTIVO_M = 2"));
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_DOUBLE_EQ(ds.AggregateByName(QStringLiteral("SUMA")).AsFloat(), 40);
    ds.First();
    ds.Edit();
    // The post takes the row with 10 out of the view, and the cursor lands on the next one shown,
    // the row with 30, without a move by the caller.
    ds.FieldByName(QStringLiteral("CONSECUTIVO_M")).SetAsInteger(1);
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VR_TOTAL")).AsFloat(), 30);
    EXPECT_DOUBLE_EQ(ds.AggregateByName(QStringLiteral("SUMA")).AsFloat(), 30);
    // The row with key 2 joins the view and its 5 makes 35. The one with key 1 is stored but
    // hidden, and counts once the filter is off: 10 + 20 + 30 + 40 + 5 + 7 = 112.
    ds.AppendRecord({2, 5.0});
    ds.AppendRecord({1, 7.0});
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_DOUBLE_EQ(ds.AggregateByName(QStringLiteral("SUMA")).AsFloat(), 35);
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_DOUBLE_EQ(ds.AggregateByName(QStringLiteral("SUMA")).AsFloat(), 112);
}

// ---- Events and calculated fields -------------------------------------------------------

TEST(DataSetEventos, ValoresPorDefectoYCalculados) {
    TClientDataSet ds;
    DefinirLineas(ds);
    int ultimo = 0;
    int calculos = 0;
    QStringList eventos;
    ds.OnNewRecord = [&](TDataSet& d) {
        d.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1);
        d.FieldByName(QStringLiteral("DEVUELTO")).SetAsString(QStringLiteral("N"));
        d.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(++ultimo);
    };
    ds.OnCalcFields = [&](TDataSet& d) {
        ++calculos;
        d.FieldByName(QStringLiteral("Vr_Neto"))
            .SetAsFloat(d.FieldByName(QStringLiteral("VR_BASE")).AsFloat() +
                        d.FieldByName(QStringLiteral("VR_IVA")).AsFloat());
    };
    ds.BeforePost = [&](TDataSet&) { eventos << QStringLiteral("BeforePost"); };
    ds.AfterPost = [&](TDataSet&) { eventos << QStringLiteral("AfterPost"); };
    ds.AfterScroll = [&](TDataSet& d) { eventos << QStringLiteral("AfterScroll %1").arg(d.RecNo()); };
    ds.CreateDataSet();

    ds.Append();
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DEVUELTO")).AsString(), QStringLiteral("N"));
    ds.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(100);
    ds.FieldByName(QStringLiteral("VR_IVA")).SetAsFloat(19);
    // AutoCalcFields: the calculated field follows while editing.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Vr_Neto")).AsFloat(), 119);
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Vr_Neto")).AsFloat(), 119);

    // With the automatic calculation off, writing VR_BASE leaves Vr_Neto at 0 during the edit.
    // Post still calculates, and the unset VR_IVA counts as 0, so the result is 50.
    ds.SetAutoCalcFields(false);
    ds.Append();
    ds.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(50);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Vr_Neto")).AsFloat(), 0);
    ds.Post();  // computed on post
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Vr_Neto")).AsFloat(), 50);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), 2);

    // On scroll: a handler that reads something outside the row sees it
    // again whenever the cursor reaches the row.
    double extra = 0;
    // extra is captured by reference, so changing it alters the result without a write to the row.
    // Moving to a row calculates it again (100 + 1000, then 50 + 1000), while staying on it takes
    // a call to Recalcular to see extra back at 0.
    ds.OnCalcFields = [&](TDataSet& d) {
        d.FieldByName(QStringLiteral("Vr_Neto")).SetAsFloat(d.FieldByName(QStringLiteral("VR_BASE")).AsFloat() + extra);
    };
    extra = 1000;
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Vr_Neto")).AsFloat(), 1100);
    ds.Next();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Vr_Neto")).AsFloat(), 1050);
    extra = 0;
    ds.Recalcular();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Vr_Neto")).AsFloat(), 50);
    EXPECT_EQ(eventos.filter(QStringLiteral("Post")).size(), 4);
    EXPECT_TRUE(eventos.contains(QStringLiteral("AfterScroll 2")));

    // A calculated field cannot be written outside the calculation, nor a
    // data field inside it.
    ds.Edit();
    EXPECT_THROW(ds.FieldByName(QStringLiteral("Vr_Neto")).SetAsFloat(1), ErrorDatos);
    ds.Cancel();
    ds.OnCalcFields = [](TDataSet& d) { d.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(1); };
    // Prior moves to the first row and calculates it there, so the handler's forbidden write
    // surfaces from the move. The set must be found in browse afterwards.
    EXPECT_THROW(ds.Prior(), ErrorDatos);
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST(DataSetEventos, EstadosYErrores) {
    TClientDataSet ds;
    ds.Name = QStringLiteral("CdsPrueba");
    ds.AddField(QStringLiteral("CODIGO"), ftSmallint, 0, fkData, true);
    ds.AddField(QStringLiteral("NOMBRE"), ftString, 5);
    ds.AddField(QStringLiteral("CLASE"), ftFixedChar, 3);
    ds.AddField(QStringLiteral("VALOR"), ftCurrency);
    EXPECT_THROW(ds.AddField(QStringLiteral("codigo"), ftInteger), ErrorDatos);
    EXPECT_THROW(ds.AddField(QStringLiteral("SIN_TAMANO"), ftString), ErrorDatos);
    EXPECT_THROW(ds.First(), ErrorDatos);
    ds.CreateDataSet();
    // The open set refuses a new field. It also refuses Delete when there is no row, and a write
    // to a field without an Edit or Insert first.
    EXPECT_THROW(ds.AddField(QStringLiteral("OTRO"), ftInteger), ErrorDatos);
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof() && ds.Eof());
    EXPECT_THROW(ds.Delete(), ErrorDatos);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(1), ErrorDatos);

    // Edit on an empty data set inserts; an unmodified new row is dropped by a move.
    ds.Edit();
    EXPECT_EQ(ds.State(), dsInsert);
    // The untouched insertion disappears on the move without the required CODIGO being asked for.
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 0);

    // Required fields are checked at post and the buffer stays.
    ds.Append();
    // CODIGO, the required field, is still unset when Post is called. The failed post leaves the
    // insertion open, and the checks from here to the next Post work on that same buffer.
    ds.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("abcdefgh"));
    try {
        ds.Post();
        ADD_FAILURE();
    } catch (const ErrorDatos& e) {
        EXPECT_EQ(e.TipoError(), ErrorDatos::Tipo::CampoRequerido);
        EXPECT_EQ(e.Mensaje(), QStringLiteral("El campo CODIGO debe tener un valor."));
    }
    EXPECT_EQ(ds.State(), dsInsert);
    // Texts are cut to their size; fixed texts are padded.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOMBRE")).AsString(), QStringLiteral("abcde"));
    ds.FieldByName(QStringLiteral("CLASE")).SetAsString(QStringLiteral("A"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CLASE")).AsString(), QStringLiteral("A  "));

    // Integer fields take a text only if it is a whole number within range, so '12.5' is refused,
    // whereas the double 7.5 is rounded to 8. ftSmallint ends at 32767, so 32768 is refused.
    // Currency keeps four decimals, 1234.56789 becoming 1234.5679, and SetValue takes no thousands
    // separator.
    struct Caso {
        const char* campo;
        QVariant valor;
        const char* texto;  // nullptr: refused
    } casos[] = {
        {"CODIGO", 32767, "32767"},
        {"CODIGO", 32768, nullptr},
        {"CODIGO", QStringLiteral("-32768"), "-32768"},
        {"CODIGO", QStringLiteral("12.5"), nullptr},
        {"CODIGO", QStringLiteral("doce"), nullptr},
        {"CODIGO", 7.5, "8"},
        {"VALOR", QStringLiteral("1234.56789"), "1234.5679"},
        {"VALOR", QStringLiteral("1,234.5"), nullptr},
        {"VALOR", 0.1, "0.1"},
        {"VALOR", QStringLiteral(""), ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        TField& f = ds.FieldByName(QString::fromLatin1(c.campo));
        // The field starts each case at 1, so a refused value can be seen to have left it alone.
        f.SetAsString(QStringLiteral("1"));
        if (c.texto) {
            f.SetValue(c.valor);
            EXPECT_EQ(f.AsString(), QString::fromLatin1(c.texto)) << c.valor.toString().toStdString();
        } else {
            EXPECT_THROW(f.SetValue(c.valor), ErrorDatos) << c.valor.toString().toStdString();
            EXPECT_EQ(f.AsString(), QStringLiteral("1"));
        }
    }
    ds.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(5);
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);

    // Insert puts the new row before the current one; Cancel drops it.
    ds.Insert();
    EXPECT_EQ(ds.FilasVisibles(), 2);
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 5);
    ds.Insert();
    ds.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(4);
    ds.Post();
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 4);

    // Moving while editing posts the change.
    ds.Edit();
    ds.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("cuatro"));
    ds.Next();
    EXPECT_EQ(ds.State(), dsBrowse);
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOMBRE")).AsString(), QStringLiteral("cuatr"));

    // A BeforePost that raises keeps the buffer; Abort stops silently.
    ds.BeforePost = [](TDataSet& d) {
        if (d.FieldByName(QStringLiteral("CODIGO")).AsInteger() == 0)
            Abort();
    };
    ds.Edit();
    ds.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(0);
    // Abort raises Abortado, which passes through Post to the caller. The set stays in edit with
    // the 0 in its buffer until Cancel brings the 4 back.
    EXPECT_THROW(ds.Post(), Abortado);
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 4);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("NO_HAY")), ErrorDatos);
}

// Display masks go through the suite's formatter; the edit text takes the
// display mask when there is no edit mask, and its thousands separators are
// read back.
TEST(DataSetEventos, MascarasDeVisualizacion) {
    TClientDataSet ds;
    // The references returned by AddField are used after more fields are added and the set is
    // opened, so they must stay valid through both.
    TField& valor = ds.AddField(QStringLiteral("VR_TOTAL"), ftFloat);
    TField& importe = ds.AddField(QStringLiteral("VALOR"), ftCurrency);
    TField& fecha = ds.AddField(QStringLiteral("FECHA"), ftDate);
    TField& hora = ds.AddField(QStringLiteral("HORA"), ftDateTime);
    valor.SetDisplayFormat(QStringLiteral("#,##0.00"));
    importe.SetDisplayFormat(QStringLiteral("$0,.00"));
    fecha.SetDisplayFormat(QStringLiteral("dd/mmm/yyyy"));
    ds.CreateDataSet();
    ds.AppendRecord({1234.5, QStringLiteral("1250"), QDate(2024, 3, 7), QDateTime(QDate(2024, 3, 7), QTime(23, 57))});
    // DisplayText applies the mask and AsString does not, so 1234.5 and 07/03/2024 come out plain.
    // Without a mask a date with time shows its seconds too.
    EXPECT_EQ(valor.DisplayText(), QStringLiteral("1,234.50"));
    EXPECT_EQ(valor.Text(), QStringLiteral("1,234.50"));
    EXPECT_EQ(valor.AsString(), QStringLiteral("1234.5"));
    EXPECT_EQ(importe.DisplayText(), QStringLiteral("$1,250.00"));
    EXPECT_EQ(fecha.DisplayText(), QStringLiteral("07/MAR/2024"));
    EXPECT_EQ(fecha.AsString(), QStringLiteral("07/03/2024"));
    EXPECT_EQ(hora.AsString(), QStringLiteral("07/03/2024 23:57:00"));
    valor.SetEditFormat(QStringLiteral("0.00"));
    EXPECT_EQ(valor.Text(), QStringLiteral("1234.50"));
    ds.Edit();
    // SetText drops the separator and stores 2500.25, unlike SetValue in EstadosYErrores, which
    // refuses a text with one.
    valor.SetText(QStringLiteral("2,500.25"));
    EXPECT_EQ(valor.AsFloat(), 2500.25);
    ds.Post();
}

// ---- Indexes, search and bookmarks ---------------------------------------------------------

TEST(DataSetIndices, OrdenPorTarifaYClaves) {
    // The print tax set: four float fields named by variable number, on "47".
    TClientDataSet ds;
    for (const char* n : {"45", "46", "47", "48"})
        ds.AddField(QString::fromLatin1(n), ftFloat);
    ds.AddIndex(QStringLiteral("Tarifa"), QStringLiteral("47"));
    ds.SetIndexName(QStringLiteral("Tarifa"));
    ds.CreateDataSet();
    for (double tarifa : {19.0, 0.0, 5.0, 19.0, 8.0})
        ds.AppendRecord({100 + tarifa, 100.0, tarifa, tarifa});
    std::vector<double> tarifas;
    for (ds.First(); !ds.Eof(); ds.Next())
        tarifas.push_back(ds.FieldByName(QStringLiteral("47")).AsFloat());
    EXPECT_EQ(tarifas, (std::vector<double>{0, 5, 8, 19, 19}));

    // Back to insertion order, then descending.
    ds.SetIndexName({});
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("47")).AsFloat(), 19);
    ds.AddIndex(QStringLiteral("Desc"), QStringLiteral("47;45"), ixDescending);
    ds.SetIndexName(QStringLiteral("Desc"));
    ds.Last();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("47")).AsFloat(), 0);
    EXPECT_THROW(ds.SetIndexFieldNames(QStringLiteral("NO_EXISTE")), ErrorDatos);
    EXPECT_EQ(ds.IndexName(), QStringLiteral("Desc"));
}

TEST(DataSetIndices, UnicoLocateYMarcas) {
    TClientDataSet ds;
    ds.AddField(QStringLiteral("CODIGO"), ftInteger);
    ds.AddField(QStringLiteral("SUBCODIGO"), ftInteger);
    ds.AddField(QStringLiteral("NOMBRE"), ftString, 30);
    // The unique index is enforced although SetIndexName is not called for it, so uniqueness does
    // not depend on the order in use.
    ds.AddIndex(QStringLiteral("Clave"), QStringLiteral("CODIGO;SUBCODIGO"), ixUnique);
    ds.CreateDataSet();
    ds.AppendRecord({1, 0, QStringLiteral("Arroz")});
    ds.AppendRecord({1, 1, QStringLiteral("Arroz integral")});
    ds.AppendRecord({2, 0, QStringLiteral("Café")});
    try {
        // The key 1, 1 is taken by the second row. AppendRecord has to drop the refused row as
        // well, leaving three rows and the set in browse.
        ds.AppendRecord({1, 1, QStringLiteral("Otro")});
        ADD_FAILURE();
    } catch (const ErrorDatos& e) {
        EXPECT_EQ(e.TipoError(), ErrorDatos::Tipo::ClaveRepetida);
    }
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.State(), dsBrowse);

    EXPECT_TRUE(ds.Locate(QStringLiteral("CODIGO;SUBCODIGO"), {2, 0}));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOMBRE")).AsString(), QStringLiteral("Café"));
    const TBookmark cafe = ds.GetBookmark();
    // With loPartialKey the value need only begin the field: 'arroz i' passes over Arroz and finds
    // Arroz integral, case aside. The failed search after it leaves the cursor on that row.
    EXPECT_TRUE(ds.Locate(QStringLiteral("NOMBRE"), {QStringLiteral("arroz i")}, loCaseInsensitive | loPartialKey));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(ds.Locate(QStringLiteral("NOMBRE"), {QStringLiteral("Té")}));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.Lookup(QStringLiteral("CODIGO"), {2}, QStringLiteral("NOMBRE")).toString(), QStringLiteral("Café"));

    // A bookmark survives order and filter changes while its row is there.
    ds.SetIndexFieldNames(QStringLiteral("NOMBRE"));
    ds.GotoBookmark(cafe);
    EXPECT_EQ(ds.RecNo(), 3);
    ds.SetFilter(QStringLiteral("CODIGO = 1"));
    ds.SetFiltered(true);
    // The filter hides the marked row, and a bookmark to a hidden row is not valid, though it
    // works again once the filter is off. Deleting the row ends it.
    EXPECT_FALSE(ds.BookmarkValid(cafe));
    EXPECT_THROW(ds.GotoBookmark(cafe), ErrorDatos);
    ds.SetFiltered(false);
    ds.GotoBookmark(cafe);
    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(cafe));
}

// Rows inserted again and again before one row keep their order (the
// insertion order is renumbered when it runs out of room), and a filter
// handler sees each row it decides on.
TEST(DataSetIndices, InsercionesYFiltroPorEvento) {
    TClientDataSet ds;
    ds.AddField(QStringLiteral("N"), ftInteger);
    ds.CreateDataSet();
    ds.AppendRecord({1000});
    // Each new row goes before the one posted last, so the set reads 59, 58, down to 0, and then
    // 1000. The checks below look at both ends and at the row next to 1000.
    for (int i = 0; i < 60; ++i) {
        ds.Insert();
        ds.FieldByName(QStringLiteral("N")).SetAsInteger(i);
        ds.Post();  // stays on the new row: the next one goes before it
    }
    ASSERT_EQ(ds.RecordCount(), 61);
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("N")).AsInteger(), 59);
    ds.Last();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("N")).AsInteger(), 1000);
    ds.Prior();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("N")).AsInteger(), 0);

    ds.OnFilterRecord = [](TDataSet& d, bool& aceptar) {
        // The handler reads the row under decision through the ordinary fields, so the set is in
        // dsFilter while it runs and must be back in dsBrowse afterwards.
        EXPECT_EQ(d.State(), dsFilter);
        aceptar = d.FieldByName(QStringLiteral("N")).AsInteger() % 10 == 0;
    };
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 7);  // 0, 10, ... 50 and 1000
    EXPECT_EQ(ds.State(), dsBrowse);
}

// ---- Views --------------------------------------------------------------------------------

TEST(DataSetIndices, CadaFilaGrabadaQuedaEnSuLugar) {
    // Rows appended in the order's direction, changed in place, or moved by
    // a change of their key, in an index and in the insertion order: after
    // every post the rows read in key order, equal keys by insertion.
    for (const char* indice : {"CLAVE", ""}) {
        SCOPED_TRACE(indice);
        TClientDataSet ds;
        ds.AddField(QStringLiteral("CLAVE"), ftInteger);
        ds.AddField(QStringLiteral("ALTA"), ftInteger);
        ds.AddField(QStringLiteral("VALOR"), ftInteger);
        ds.CreateDataSet();
        ds.SetIndexFieldNames(QString::fromLatin1(indice));
        int alta = 0;
        std::vector<std::pair<int, int>> esperadas;  // key and insertion, in insertion order
        // Builds the expected list from esperadas and reads the set from start to end against it.
        // The sort is stable, so equal keys stay in insertion order, the rule the index must keep
        // as well. The walk leaves the cursor at the end, so cambiar has to look its row up
        // afresh.
        auto comprobar = [&] {
            std::vector<std::pair<int, int>> orden = esperadas;
            if (*indice)
                std::stable_sort(orden.begin(), orden.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<std::pair<int, int>> leidas;
            for (ds.First(); !ds.Eof(); ds.Next())
                leidas.emplace_back(ds.FieldByName(QStringLiteral("CLAVE")).AsInteger(),
                                    ds.FieldByName(QStringLiteral("ALTA")).AsInteger());
            EXPECT_EQ(leidas, orden);
        };
        // alta numbers the rows as they are added and is stored with them, which gives cambiar a
        // key that does not change when CLAVE does.
        auto agregar = [&](int clave) {
            ds.AppendRecord({clave, alta, 0});
            esperadas.emplace_back(clave, alta++);
            comprobar();
        };
        // ASSERT_TRUE leaves the lambda, not the test. The calls below pass a VALOR other than the
        // stored 0, so the post writes a changed row even when CLAVE stays the same.
        auto cambiar = [&](int altaBuscada, int clave, int valor) {
            ASSERT_TRUE(ds.Locate(QStringLiteral("ALTA"), {altaBuscada}));
            ds.Edit();
            ds.FieldByName(QStringLiteral("CLAVE")).SetAsInteger(clave);
            ds.FieldByName(QStringLiteral("VALOR")).SetAsInteger(valor);
            ds.Post();
            for (auto& e : esperadas)
                if (e.second == altaBuscada)
                    e.first = clave;
            comprobar();
        };
        // These rows get ALTA 0 to 29 and keys 0 to 9, and the next two get ALTA 30 and 31. So
        // ALTA 12 has key 12 / 3 = 4, ALTA 31 is the row with key -1, and ALTA 15, moved from key
        // 5 to 3, belongs after ALTA 9, 10 and 11.
        for (int i = 0; i < 30; ++i)
            agregar(i / 3);  // ascending, each key three times
        agregar(5);          // before the end
        agregar(-1);         // first
        cambiar(12, 4, 1);   // the same key: stays
        cambiar(0, 0, 2);    // the first, the same key
        cambiar(29, 9, 3);   // the last, the same key
        cambiar(3, 20, 4);   // to the end
        cambiar(31, 6, 5);   // from the front to the middle
        cambiar(20, -5, 6);  // to the front
        cambiar(15, 3, 7);   // among another key's rows, by its insertion
    }
}

TEST(DataSetVistas, ClonYControlesSuspendidos) {
    TClientDataSet ds;
    DefinirLineas(ds);
    ds.CreateDataSet();
    Linea(ds, 1, 1, 10, 0);
    Linea(ds, 2, 2, 20, 0);
    Linea(ds, 3, 0, 30, 0);

    TClientDataSet clon;
    clon.CloneCursor(ds);
    clon.SetFilter(QStringLiteral("CANTIDAD > 0"));
    clon.SetFiltered(true);
    // The clone keeps aggregates of its own.
    clon.AddAggregate(QStringLiteral("TOTAL_NETO"), QStringLiteral("SUM(VR_BASE) + SUM(VR_IVA)"));
    EXPECT_EQ(clon.RecordCount(), 2);
    EXPECT_DOUBLE_EQ(clon.AggregateByName(QStringLiteral("TOTAL_NETO")).AsFloat(), 30);
    // Changes through either are seen by both.
    clon.Last();
    clon.Edit();
    clon.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(25);
    clon.Post();
    ds.Locate(QStringLiteral("CONSECUTIVO"), {2});
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VR_BASE")).AsFloat(), 25);
    EXPECT_DOUBLE_EQ(ds.AggregateByName(QStringLiteral("TOTAL_NETO")).AsFloat(), 65);
    Linea(ds, 4, 5, 40, 0);
    EXPECT_EQ(clon.RecordCount(), 3);
    EXPECT_DOUBLE_EQ(clon.AggregateByName(QStringLiteral("TOTAL_NETO")).AsFloat(), 75);
    ds.First();
    ds.Delete();
    EXPECT_EQ(clon.RecordCount(), 2);

    struct Enlace : TDataLink {
        QStringList avisos;
        void DataSetChanged() override { avisos << QStringLiteral("cambio"); }
        void RecordInserted(int f) override { avisos << QStringLiteral("insertada %1").arg(f); }
        void RecordChanged(int f, const TField*) override { avisos << QStringLiteral("fila %1").arg(f); }
        void DataSetScrolled(int, int a) override { avisos << QStringLiteral("actual %1").arg(a); }
    } enlace;
    enlace.SetDataSet(&clon);
    Linea(ds, 5, 1, 1, 0);
    EXPECT_TRUE(enlace.avisos.contains(QStringLiteral("insertada 2"))) << enlace.avisos.join(u',').toStdString();
    enlace.avisos.clear();
    // The calls nest. The first EnableControls undoes the second DisableControls and stays silent;
    // the last one sends a single DataSetChanged in place of the moves made meanwhile.
    clon.DisableControls();
    clon.First();
    clon.Next();
    clon.DisableControls();
    clon.EnableControls();
    EXPECT_TRUE(enlace.avisos.isEmpty());
    clon.EnableControls();
    EXPECT_EQ(enlace.avisos, QStringList{QStringLiteral("cambio")});
}

// A batch (what the till's line filling holds): the views hear each changed
// row once and in order with the rows added, the calculated fields read
// inside it are those of the values already set, and it ends with every
// field and aggregate as without it.
TEST(DataSetVistas, UnLoteAvisaCadaFilaUnaVez) {
    TClientDataSet ds;
    DefinirLineas(ds);
    int calculos = 0;
    ds.OnCalcFields = [&](TDataSet& d) {
        ++calculos;
        d.FieldByName(QStringLiteral("Vr_Neto"))
            .SetAsFloat(d.FieldByName(QStringLiteral("VR_BASE")).AsFloat() +
                        d.FieldByName(QStringLiteral("VR_IVA")).AsFloat());
    };
    ds.CreateDataSet();
    Linea(ds, 1, 1, 10, 0);
    struct Enlace : TDataLink {
        QStringList avisos;
        void DataSetChanged() override { avisos << QStringLiteral("cambio"); }
        void RecordInserted(int f) override { avisos << QStringLiteral("insertada %1").arg(f); }
        // A change told with a field logs its name after the row number, and one told without a
        // field logs the row alone. Checks that filter by 'fila 0' match both forms.
        void RecordChanged(int f, const TField* c) override {
            avisos << (c ? QStringLiteral("fila %1 %2").arg(f).arg(c->FieldName()) : QStringLiteral("fila %1").arg(f));
        }
        void EditingChanged() override { avisos << QStringLiteral("edicion"); }
        void AggregatesChanged() override { avisos << QStringLiteral("agregados"); }
    } enlace;
    enlace.SetDataSet(&ds);

    ds.First();
    ds.Edit();
    enlace.avisos.clear();
    calculos = 0;
    {
        // TActualizacion holds the notices back for as long as it lives. The inner one ends
        // without releasing them, since the outer is still alive, as the check for an empty log
        // shows.
        TActualizacion lote(ds);
        ds.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(100);
        {
            TActualizacion dentro(ds);
            ds.FieldByName(QStringLiteral("VR_IVA")).SetAsFloat(19);
        }
        ds.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("LECHE"));
        EXPECT_TRUE(enlace.avisos.isEmpty()) << enlace.avisos.join(u',').toStdString();
        EXPECT_EQ(calculos, 0);
        // Reading the calculated field forces the calculation still due, 100 + 19 = 119. The
        // second read, through ValorVisible, reuses it, so the counter stands at 1. The later
        // write to VR_IVA makes it due again.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Vr_Neto")).AsFloat(), 119);
        EXPECT_EQ(ds.ValorVisible(0, ds.IndiceCampo(QStringLiteral("Vr_Neto"))).toDouble(), 119);
        EXPECT_EQ(calculos, 1);
        ds.FieldByName(QStringLiteral("VR_IVA")).SetAsFloat(0);
        EXPECT_EQ(ds.TextoVisible(0, ds.IndiceCampo(QStringLiteral("Vr_Neto")), false), QStringLiteral("100"));
        // A row added inside the batch is heard at once, after the change held before it.
        ds.Post();
        ds.Append();
        EXPECT_EQ(enlace.avisos.mid(0, 3),
                  (QStringList{QStringLiteral("fila 0"), QStringLiteral("edicion"), QStringLiteral("insertada 1")}))
            << enlace.avisos.join(u',').toStdString();
        ds.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(5);
        ds.Post();
        EXPECT_FALSE(enlace.avisos.contains(QStringLiteral("agregados")));
    }
    // Row 0 was written several times and row 1 was both inserted and changed, yet each row's
    // change is told once, with the totals last. TOTAL_NETO is 100 + 0 from the first row plus 5
    // from the second.
    EXPECT_EQ(enlace.avisos.filter(QStringLiteral("fila 0")).size(), 1) << enlace.avisos.join(u',').toStdString();
    EXPECT_EQ(enlace.avisos.filter(QStringLiteral("fila 1")).size(), 1) << enlace.avisos.join(u',').toStdString();
    EXPECT_EQ(enlace.avisos.filter(QStringLiteral("agregados")).size(), 1);
    EXPECT_EQ(enlace.avisos.last(), QStringLiteral("agregados"));
    EXPECT_DOUBLE_EQ(ds.AggregateByName(QStringLiteral("TOTAL_NETO")).AsFloat(), 105);
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Vr_Neto")).AsFloat(), 100);
    ds.Last();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Vr_Neto")).AsFloat(), 5);

    // A batch left by an error ends too, and the record left in edit gets its calculated fields.
    ds.Edit();
    enlace.avisos.clear();
    try {
        // The destructor ends the batch while the exception unwinds, ahead of the catch block. The
        // row is left in edit with VR_IVA at 1, so Vr_Neto is 5 + 1 = 6, and Cancel drops that
        // afterwards.
        TActualizacion lote(ds);
        ds.FieldByName(QStringLiteral("VR_IVA")).SetAsFloat(1);
        throw ErrorDatos(ErrorDatos::Tipo::ValorNoValido, QStringLiteral("prueba"));
    } catch (const ErrorDatos&) {
    }
    EXPECT_FALSE(ds.Updating());
    EXPECT_EQ(enlace.avisos, QStringList{QStringLiteral("fila 1")});
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Vr_Neto")).AsFloat(), 6);
    ds.Cancel();

    // Under DisableControls the batch holds nothing: one change at the end.
    enlace.avisos.clear();
    ds.DisableControls();
    {
        // With controls disabled the end of the batch stays silent as well, and EnableControls
        // opens with one DataSetChanged and sends no row notices.
        TActualizacion lote(ds);
        ds.Edit();
        ds.FieldByName(QStringLiteral("VR_IVA")).SetAsFloat(2);
        ds.Post();
    }
    EXPECT_TRUE(enlace.avisos.isEmpty());
    ds.EnableControls();
    EXPECT_EQ(enlace.avisos.first(), QStringLiteral("cambio")) << enlace.avisos.join(u',').toStdString();
    EXPECT_EQ(enlace.avisos.filter(QStringLiteral("fila")).size(), 0);
}

TEST(DataSetVistas, CopiarRegistros) {
    TClientDataSet origen;
    DefinirLineas(origen);
    origen.CreateDataSet();
    Linea(origen, 1, 1, 10, 1.9);
    Linea(origen, 2, 2, 20, 3.8);
    TClientDataSet destino;
    // The target has some of the source's fields with other types: VR_BASE goes from float to
    // currency and ART_SEPARADO from currency to float. Fields are matched by name, so OTRO, which
    // the source lacks, stays null.
    destino.AddField(QStringLiteral("CONSECUTIVO"), ftInteger);
    destino.AddField(QStringLiteral("VR_BASE"), ftCurrency);
    destino.AddField(QStringLiteral("ART_SEPARADO"), ftFloat);
    destino.AddField(QStringLiteral("OTRO"), ftString, 5);
    destino.CreateDataSet();
    destino.CopiarRegistros(origen);
    ASSERT_EQ(destino.RecordCount(), 2);
    destino.Last();
    EXPECT_EQ(destino.FieldByName(QStringLiteral("VR_BASE")).AsCurrency(), Moneda(QStringLiteral("20")));
    EXPECT_EQ(destino.FieldByName(QStringLiteral("ART_SEPARADO")).AsFloat(), 0.1);
    EXPECT_TRUE(destino.FieldByName(QStringLiteral("OTRO")).IsNull());
}

// ---- Files ----------------------------------------------------------------------------------

class DataSetArchivos : public ::testing::Test {
protected:
    // Fills ds_ with three lines that give each added field type a value in one row and a null in
    // others. The tests rely on this content: three rows, the last with nothing but its number.
    void SetUp() override {
        carpeta_ = prueba::CarpetaPrueba();
        DefinirLineas(ds_);
        ds_.AddField(QStringLiteral("FECHA"), ftDate);
        ds_.AddField(QStringLiteral("HORA"), ftDateTime);
        ds_.AddField(QStringLiteral("FOTO"), ftBlob);
        ds_.AddField(QStringLiteral("FIRME"), ftBoolean);
        ds_.AddField(QStringLiteral("TIPO"), ftFixedChar, 2);
        ds_.AddField(QStringLiteral("GRANDE"), ftLargeint);
        ds_.CreateDataSet();
        Linea(ds_, 1, 3, 1000.125, 190.02375);
        Linea(ds_, 2, -1, 0.1, 0, 5);
        // Linea leaves the cursor on the row it posted, so this Edit completes the second line;
        // the first keeps nulls in the extra fields.
        ds_.Edit();
        ds_.FieldByName(QStringLiteral("FECHA")).SetAsDate(QDate(2024, 1, 5));
        ds_.FieldByName(QStringLiteral("HORA")).SetAsDateTime(QDateTime(QDate(2024, 1, 5), QTime(13, 45, 7, 250)));
        // The length is passed because the bytes begin with a zero, at which a plain C string
        // would end.
        ds_.FieldByName(QStringLiteral("FOTO")).SetAsBytes(QByteArray("\x00\x01\xff", 3));
        ds_.FieldByName(QStringLiteral("FIRME")).SetAsBoolean(true);
        ds_.FieldByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("S"));
        ds_.FieldByName(QStringLiteral("GRANDE")).SetAsInteger(Q_INT64_C(-9000000000000000000));
        ds_.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("Ñandú «con» tildes ü"));
        ds_.Post();
        ds_.Append();  // the empty entry line, nulls everywhere but its number
        ds_.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(3);
        ds_.Post();
    }
    QString Ruta(const char* nombre) const { return carpeta_ + u'/' + QString::fromLatin1(nombre); }

    QString carpeta_;
    TClientDataSet ds_;
};

TEST_F(DataSetArchivos, IdaYVueltaIdentica) {
    ds_.SaveToFile(Ruta("PsD00007.tmp"));
    TClientDataSet leido;
    DefinirLineas(leido);
    leido.AddField(QStringLiteral("FECHA"), ftDate);
    leido.AddField(QStringLiteral("HORA"), ftDateTime);
    leido.AddField(QStringLiteral("FOTO"), ftBlob);
    leido.AddField(QStringLiteral("FIRME"), ftBoolean);
    leido.AddField(QStringLiteral("TIPO"), ftFixedChar, 2);
    leido.AddField(QStringLiteral("GRANDE"), ftLargeint);
    // The handler sets Vr_Neto to VR_BASE + 1, a value ds_ does not have, so 1000.125 + 1 =
    // 1001.125 shows that the field was calculated here and not read from the file.
    leido.OnCalcFields = [](TDataSet& d) {
        d.FieldByName(QStringLiteral("Vr_Neto")).SetAsFloat(d.FieldByName(QStringLiteral("VR_BASE")).AsFloat() + 1);
    };
    leido.LoadFromFile(Ruta("PsD00007.tmp"));
    EXPECT_TRUE(leido.Active());
    EXPECT_EQ(Filas(leido).size(), 3u);
    // Same rows (calculated fields are computed again on the loaded rows).
    auto a = Filas(ds_), b = Filas(leido);
    for (size_t i = 0; i < a.size(); ++i) {
        // Column 11 is Vr_Neto, which ds_ leaves uncalculated and leido fills through its handler;
        // the other columns must match.
        a[i].removeAt(11);
        b[i].removeAt(11);
    }
    EXPECT_EQ(a, b);
    leido.First();
    EXPECT_EQ(leido.FieldByName(QStringLiteral("Vr_Neto")).AsFloat(), 1001.125);
    EXPECT_DOUBLE_EQ(leido.AggregateByName(QStringLiteral("TOTAL_NETO")).AsFloat(),
                     ds_.AggregateByName(QStringLiteral("TOTAL_NETO")).AsFloat());
    // Saving the loaded rows again gives the same bytes, although this set calculates Vr_Neto and
    // ds_ does not: calculated values are not part of the file. Nor is the field itself, hence one
    // field fewer in libre.
    leido.SaveToFile(Ruta("otra.tmp"));
    EXPECT_EQ(Leer(Ruta("otra.tmp")), Leer(Ruta("PsD00007.tmp")));

    // A closed data set without fields takes the file's.
    TClientDataSet libre;
    libre.LoadFromFile(Ruta("PsD00007.tmp"));
    EXPECT_EQ(libre.FieldCount(), ds_.FieldCount() - 1);
    EXPECT_EQ(libre.FieldByName(QStringLiteral("TIPO")).Size(), 2);
    libre.SaveToFile(Ruta("libre.tmp"));
    EXPECT_EQ(Leer(Ruta("libre.tmp")), Leer(Ruta("PsD00007.tmp")));
}

TEST_F(DataSetArchivos, LosDatosAnexadosSiguenCadaCambio) {
    // The bytes kept per row are those of the row as it is after every kind
    // of change: what AnexarDatos gives is always the file less its SHA-256,
    // with the CRC-32 of those bytes, and it loads back into the same rows.
    TClientDataSet clon;
    clon.CloneCursor(ds_);
    // The steps run in this order on the same set and build on one another, so each starts from
    // the rows the one before left. EditadaSinGrabar leaves an edit open, which AnexarDatos has to
    // post before it writes.
    const struct {
        const char* nombre;
        std::function<void(TClientDataSet&, TClientDataSet&)> cambio;
    } pasos[] = {
        {"SinCambios", [](TClientDataSet&, TClientDataSet&) {}},
        {"UnaFilaEditada",
         [](TClientDataSet& ds, TClientDataSet&) {
             ds.First();
             ds.Edit();
             ds.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("otra"));
             ds.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(7);
             ds.Post();
         }},
        {"EditadaPorElClon",
         [](TClientDataSet&, TClientDataSet& c) {
             c.Last();
             c.Edit();
             c.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(9);
             c.Post();
         }},
        {"EditadaSinGrabar",
         [](TClientDataSet& ds, TClientDataSet&) {
             ds.First();
             ds.Edit();
             ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(4);
         }},
        {"InsertadaEnMedio",
         [](TClientDataSet& ds, TClientDataSet&) {
             ds.First();
             ds.Next();
             ds.Insert();
             ds.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(9);
             ds.Post();
         }},
        {"UnaBorrada",
         [](TClientDataSet& ds, TClientDataSet&) {
             ds.First();
             ds.Delete();
         }},
        {"AgregadaAlFinalYEditadaLaAnterior",
         [](TClientDataSet& ds, TClientDataSet&) {
             ds.Last();
             ds.Edit();
             ds.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("penúltima"));
             ds.Post();
             Linea(ds, 8, 2, 20, 1.5);
         }},
        {"VaciadaYConOtra",
         [](TClientDataSet& ds, TClientDataSet&) {
             ds.EmptyDataSet();
             Linea(ds, 1, 2, 3, 4);
         }},
        {"CargadaDeArchivo",
         [this](TClientDataSet& ds, TClientDataSet&) {
             TClientDataSet otro;
             otro.CopiarEstructura(ds);
             otro.CreateDataSet();
             Linea(otro, 5, 1, 50, 9.5);
             Linea(otro, 6, 1, 60, 11.4);
             otro.SaveToFile(Ruta("otro.tmp"));
             ds.LoadFromFile(Ruta("otro.tmp"));
         }},
    };
    for (const auto& paso : pasos) {
        SCOPED_TRACE(paso.nombre);
        QByteArray anterior;
        // The rows' bytes and CRCs kept before the change.
        const quint32 crcAnterior = ds_.AnexarDatos(anterior);
        EXPECT_EQ(crcAnterior, Crc32(anterior));
        paso.cambio(ds_, clon);
        // AnexarDatos appends, so the seven letters already in the array must survive, and the CRC
        // it returns covers the appended bytes alone. The prefix is taken off before the bytes are
        // compared.
        QByteArray anexados = "prefijo";
        const quint32 crc = ds_.AnexarDatos(anexados);
        ASSERT_TRUE(anexados.startsWith("prefijo"));
        anexados.remove(0, 7);
        EXPECT_EQ(crc, Crc32(anexados));
        EXPECT_EQ(anexados, ArchivoSinResumen(ds_));
        TClientDataSet leido;
        leido.CopiarEstructura(ds_);
        leido.CargarDatos(anexados);
        EXPECT_EQ(Filas(leido), Filas(ds_));
    }
    // Cut short or not a data set: rejected, the set left as it was.
    QByteArray anexados;
    ds_.AnexarDatos(anexados);
    TClientDataSet leido;
    leido.CopiarEstructura(ds_);
    leido.CreateDataSet();
    EXPECT_THROW(leido.CargarDatos(anexados.left(anexados.size() - 1)), ErrorDatos);
    EXPECT_THROW(leido.CargarDatos(QByteArrayLiteral("QVCOPIA3")), ErrorDatos);
    EXPECT_EQ(leido.RecordCount(), 0);
}

TEST_F(DataSetArchivos, LosDatosAnexadosDejanAbiertaUnaEdicionSinCambios) {
    // An edit that changed nothing was cancelled by every writing of the
    // open sale's copy (its views told of a change) and edited again.
    struct Avisos : TDataLink {
        int cambios = 0, ediciones = 0;
        void RecordChanged(int, const TField*) override { ++cambios; }
        void EditingChanged() override { ++ediciones; }
    };
    // An edit without changes stays open and goes unannounced. One with changes is posted and an
    // insertion without values is dropped, so both end in browse with three rows and a notice. In
    // plain browsing nothing is told.
    const struct {
        const char* nombre;
        std::function<void(TClientDataSet&)> abrir;
        TDataSetState estado;  // after the writing
        int filas;
        bool avisada;  // the views heard of the edit's end
    } casos[] = {
        {"EdicionSinCambios",
         [](TClientDataSet& ds) {
             ds.First();
             ds.Edit();
         },
         dsEdit, 3, false},
        {"EdicionConCambios",
         [](TClientDataSet& ds) {
             ds.First();
             ds.Edit();
             ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(4);
         },
         dsBrowse, 3, true},
        {"InsercionVacia", [](TClientDataSet& ds) { ds.Append(); }, dsBrowse, 3, true},
        {"Navegando", [](TClientDataSet& ds) { ds.First(); }, dsBrowse, 3, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QByteArray antes;
        ds_.AnexarDatos(antes);
        caso.abrir(ds_);
        // The text before and after must agree in each case. The edited quantity of 4 is posted
        // and stays 4; the dropped insertion had a null, and so has the last line, where the
        // cursor ends up.
        const QString cantidad = ds_.FieldByName(QStringLiteral("CANTIDAD")).AsString();
        Avisos avisos;
        avisos.SetDataSet(&ds_);
        QByteArray anexados;
        const quint32 crc = ds_.AnexarDatos(anexados);
        // The link is detached here so that the checks that follow, which write the set again, add
        // nothing to its counts.
        avisos.SetDataSet(nullptr);
        EXPECT_EQ(ds_.State(), caso.estado);
        EXPECT_EQ(ds_.RecordCount(), caso.filas);
        EXPECT_EQ(avisos.ediciones > 0, caso.avisada);
        if (!caso.avisada) {
            EXPECT_EQ(avisos.cambios, 0);
        }
        EXPECT_EQ(ds_.FieldByName(QStringLiteral("CANTIDAD")).AsString(), cantidad);
        // What was written is the stored rows, as the file holds them.
        EXPECT_EQ(crc, Crc32(anexados));
        EXPECT_EQ(anexados, ArchivoSinResumen(ds_));
        ds_.CheckBrowseMode();
    }
}

TEST_F(DataSetArchivos, ArchivosRechazados) {
    ds_.SaveToFile(Ruta("bueno.tmp"));
    const QByteArray bueno = Leer(Ruta("bueno.tmp"));
    // Two damaged copies of the good file. The first alters the byte at position 11 and is listed
    // as another version; the second flips one bit in the middle and keeps the length, so its size
    // gives nothing away.
    QByteArray otraVersion = bueno;
    otraVersion[11] = 9;
    QByteArray volteado = bueno;
    volteado[bueno.size() / 2] = char(volteado[bueno.size() / 2] ^ 0x40);
    const std::pair<const char*, QByteArray> casos[] = {
        {"vacío", QByteArray()},
        {"texto", QByteArray("CONSECUTIVO;TEXTO\n1;Arroz\n")},
        {"otra versión", otraVersion},
        {"cortado en la cabecera", bueno.left(20)},
        {"cortado en las filas", bueno.left(bueno.size() / 2)},
        {"sin el final", bueno.left(bueno.size() - 1)},
        {"con basura al final", bueno + "x"},
        {"un byte cambiado", volteado},
    };
    for (const auto& [caso, datos] : casos) {
        SCOPED_TRACE(caso);
        Escribir(Ruta("malo.tmp"), datos);
        TClientDataSet destino;
        // The set has the right fields and one row, so the refusal is due to the file, and the
        // surviving 42 shows that nothing was replaced. The single value goes into the first
        // field, CONSECUTIVO.
        destino.CopiarEstructura(ds_);
        destino.CreateDataSet();
        destino.AppendRecord({42});
        try {
            destino.LoadFromFile(Ruta("malo.tmp"));
            ADD_FAILURE() << "aceptó el archivo";
        } catch (const ErrorDatos& e) {
            EXPECT_EQ(e.TipoError(), ErrorDatos::Tipo::ArchivoNoValido) << e.what();
            EXPECT_TRUE(e.Mensaje().startsWith(QStringLiteral("El archivo ") + Ruta("malo.tmp"))) << e.what();
        }
        // The data set keeps what it had.
        EXPECT_EQ(destino.RecordCount(), 1);
        EXPECT_EQ(destino.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), 42);
    }

    // Another field list: one field more, one of another size, another order.
    auto otros = {
        std::function<void(TClientDataSet&)>([](TClientDataSet& d) { d.AddField(QStringLiteral("EXTRA"), ftInteger); }),
        std::function<void(TClientDataSet&)>([](TClientDataSet& d) {
            d.ClearFields();
            d.AddField(QStringLiteral("CONSECUTIVO"), ftInteger);
        }),
    };
    for (const auto& cambiar : otros) {
        TClientDataSet otro;
        // The file is intact here, so the refusal comes from the differing field list, and the
        // set, closed before the load, must stay closed.
        otro.CopiarEstructura(ds_);
        cambiar(otro);
        try {
            otro.LoadFromFile(Ruta("bueno.tmp"));
            ADD_FAILURE();
        } catch (const ErrorDatos& e) {
            EXPECT_EQ(e.TipoError(), ErrorDatos::Tipo::ArchivoNoValido);
            EXPECT_TRUE(e.Mensaje().contains(QStringLiteral("otros campos"))) << e.what();
        }
        EXPECT_FALSE(otro.Active());
    }
    TClientDataSet falta;
    try {
        falta.LoadFromFile(Ruta("no-existe.tmp"));
        ADD_FAILURE();
    } catch (const ErrorDatos& e) {
        EXPECT_EQ(e.TipoError(), ErrorDatos::Tipo::ArchivoLectura);
    }
    EXPECT_EQ(falta.FieldCount(), 0);
}

// A copy killed while it writes leaves the previous complete file.
TEST_F(DataSetArchivos, MuerteDuranteLaEscritura) {
    const QString ruta = Ruta("PsM00001.tmp");
    ds_.SaveToFile(ruta);
    const QByteArray previo = Leer(ruta);
    // With 2003 rows a save takes longer, which gives the signal more chance to land inside it,
    // and the count tells the new file from the old one with its 3 rows.
    for (int i = 0; i < 2000; ++i)
        Linea(ds_, 10 + i, 1, i, 0);

    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    // The child has its own copy of ds_ and saves in an endless loop that SIGKILL ends, so it does
    // not run on into the rest of the test. Its first save goes to another path, and the byte on
    // the pipe is sent before the child touches ruta, so the parent starts its wait just ahead of
    // the first replacement.
    if (hijo == 0) {
        close(tubo[0]);
        bool avisado = false;
        for (;;) {
            ds_.SaveToFile(ruta + QStringLiteral(".otro"));
            if (!avisado) {
                avisado = true;
                (void)write(tubo[1], "x", 1);
            }
            ds_.SaveToFile(ruta);
        }
    }
    // The parent closes its write end, so read returns 0 instead of blocking if the child dies
    // without sending the byte.
    close(tubo[1]);
    char c;
    ASSERT_EQ(read(tubo[0], &c, 1), 1);
    close(tubo[0]);
    usleep(3000);
    kill(hijo, SIGKILL);
    int estado = 0;
    waitpid(hijo, &estado, 0);
    ASSERT_TRUE(WIFSIGNALED(estado));

    const QByteArray despues = Leer(ruta);
    TClientDataSet leido;
    ASSERT_NO_THROW(leido.LoadFromFile(ruta));
    // Where the signal lands varies from run to run, so both outcomes are accepted: the previous
    // bytes with 3 rows or a finished save with 2003. A partly written file would already have
    // failed in LoadFromFile.
    EXPECT_TRUE(despues == previo || leido.RecordCount() == ds_.RecordCount());
    EXPECT_TRUE(leido.RecordCount() == 3 || leido.RecordCount() == ds_.RecordCount());
}

// ---- Search by typing ------------------------------------------------------------

// The same answers whether the order lets it halve its way (the field first,
// case ignored) or not (insertion order, a case-sensitive or descending one).
TEST(DataSetBusqueda, LocalizarInicioEnCadaOrden) {
    TClientDataSet ds;
    ds.AddField(QStringLiteral("N"), ftInteger);
    ds.AddField(QStringLiteral("T"), ftString, 20);
    ds.CreateDataSet();
    int n = 0;
    for (const char* t : {"pera", "Manzana", "mango", "", "MANDARINA", "uva", "@sin"})
        ds.AppendRecord({++n, QString::fromLatin1(t)});
    const struct {
        const char* texto;
        const char* esperado;  // nullptr: not found
    } casos[] = {{"man", nullptr}, {"mang", "mango"}, {"MANZ", "Manzana"},
                 {"x", nullptr},   {"", nullptr},     {"@", "@sin"}};
    // Round 0 keeps the insertion order, 1 sorts without regard to case, 2 minds the case and 3 is
    // descending. LocalizarInicio has to ignore case in the four of them.
    for (int orden = 0; orden < 4; ++orden) {
        if (orden == 1) {
            ds.AddIndex(QStringLiteral("I"), QStringLiteral("T"), ixCaseInsensitive);
            ds.SetIndexName(QStringLiteral("I"));
        } else if (orden == 2) {
            ds.SetIndexFieldNames(QStringLiteral("T"));
        } else if (orden == 3) {
            ds.AddIndex(QStringLiteral("D"), QStringLiteral("T"), ixCaseInsensitive | ixDescending);
            ds.SetIndexName(QStringLiteral("D"));
        }
        for (const auto& c : casos) {
            ds.First();
            const int antes = ds.FieldByName(QStringLiteral("N")).AsInteger();
            const QString texto = QString::fromLatin1(c.texto);
            if (!c.esperado) {
                // "man" begins three names: the first in the set's order.
                if (texto == QLatin1String("man")) {
                    // Which of the three names comes first depends on the order, so the check asks
                    // only for one with that beginning. For this text the nullptr in the table
                    // does not mean a failed search.
                    ASSERT_TRUE(ds.LocalizarInicio(QStringLiteral("T"), texto)) << orden;
                    EXPECT_TRUE(ds.FieldByName(QStringLiteral("T")).AsString().startsWith(texto, Qt::CaseInsensitive));
                    continue;
                }
                EXPECT_FALSE(ds.LocalizarInicio(QStringLiteral("T"), texto)) << orden << c.texto;
                EXPECT_EQ(ds.FieldByName(QStringLiteral("N")).AsInteger(), antes);
            } else {
                EXPECT_TRUE(ds.LocalizarInicio(QStringLiteral("T"), texto)) << orden << c.texto;
                EXPECT_EQ(ds.FieldByName(QStringLiteral("T")).AsString(), QString::fromLatin1(c.esperado)) << orden;
            }
        }
    }
    // Sorted without regard to case, "man" finds the first of the three.
    ds.SetIndexName(QStringLiteral("I"));
    ASSERT_TRUE(ds.LocalizarInicio(QStringLiteral("T"), QStringLiteral("man")));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("T")).AsString(), QStringLiteral("MANDARINA"));
    EXPECT_THROW(ds.LocalizarInicio(QStringLiteral("X"), QStringLiteral("a")), ErrorDatos);
}

// The first row a pass over the set finds for a key, by its N; 0 when none.
int PrimeraPorRecorrido(TClientDataSet& ds, const QVariant& a, const QString& b) {
    // The slow reference that Locate is held against. A null key matches null fields and no
    // others, and B is compared trimmed because a fixed text comes back padded to its size. The
    // walk moves the cursor, stopping on the row found or at the end. N starts at 1, which leaves
    // 0 free for no match.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const TField& fa = ds.FieldByName(QStringLiteral("A"));
        const bool coincideA = a.isNull() ? fa.IsNull() : (!fa.IsNull() && fa.AsInteger() == a.toInt());
        if (coincideA && ds.FieldByName(QStringLiteral("B")).AsString().trimmed() == b.trimmed())
            return ds.FieldByName(QStringLiteral("N")).AsInteger();
    }
    return 0;
}

TEST(DataSetBusqueda, LocateSobreMuchasFilasSigueCadaCambio) {
    // Locate over a set of hundreds of rows answers from a hash of the rows
    // kept at every change: it must find what a pass over the rows finds
    // after appends, key changes, deletions, filters, orders, clones and
    // emptying.
    TClientDataSet ds;
    ds.AddField(QStringLiteral("N"), ftInteger);
    ds.AddField(QStringLiteral("A"), ftInteger);
    ds.AddField(QStringLiteral("B"), ftFixedChar, 4);
    ds.CreateDataSet();
    TClientDataSet clon;
    clon.CloneCursor(ds);
    int n = 0;
    const auto agregar = [&](int filas) {
        // n runs on from call to call, so N stays unique. A is null on one row in seven and
        // otherwise n % 37, and B alternates: n = 5 gives N 6, A 5 and B x, while n = 7 gives a
        // null A.
        for (int i = 0; i < filas; ++i, ++n)
            ds.AppendRecord({n + 1, n % 7 == 0 ? QVariant() : QVariant(n % 37),
                             n % 2 ? QStringLiteral("x") : QStringLiteral("y ")});
    };
    const auto comprobar = [&](const char* paso) {
        SCOPED_TRACE(paso);
        // The keys include a null, values in use and 99, which no row holds until the change of
        // keys below. The text y is asked for with and without trailing blanks, which must not
        // matter for a fixed text.
        for (const QVariant& a : {QVariant(), QVariant(0), QVariant(5), QVariant(36), QVariant(99)})
            for (const QString& b : {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("y  ")}) {
                // The walk comes first and may leave the cursor on the row or at the end, so
                // Locate must not depend on where it stands. Lookup has to agree, and its result
                // reads as 0 when nothing is found.
                const int esperada = PrimeraPorRecorrido(ds, a, b);
                const bool hallada = ds.Locate(QStringLiteral("A;B"), {a, b});
                EXPECT_EQ(hallada, esperada != 0) << a.toInt() << b.toStdString();
                if (hallada) {
                    EXPECT_EQ(ds.FieldByName(QStringLiteral("N")).AsInteger(), esperada) << a.toInt();
                }
                EXPECT_EQ(ds.Lookup(QStringLiteral("A;B"), {a, b}, QStringLiteral("N")).toInt(), esperada);
            }
        // A value of another type is converted once; one that does not convert finds nothing.
        EXPECT_EQ(ds.Locate(QStringLiteral("A;B"), {QStringLiteral("5"), QStringLiteral("x")}),
                  PrimeraPorRecorrido(ds, 5, QStringLiteral("x")) != 0);
        EXPECT_FALSE(ds.Locate(QStringLiteral("A;B"), {QStringLiteral("cinco"), QStringLiteral("x")}));
    };
    agregar(300);
    comprobar("filas agregadas");
    // No order is set yet, so changing A does not move the row and the walk reaches the rows whose
    // N is a multiple of five, 60 of the 300. They end up with the key 99.
    for (ds.First(); !ds.Eof(); ds.Next())
        if (ds.FieldByName(QStringLiteral("N")).AsInteger() % 5 == 0) {
            ds.Edit();
            ds.FieldByName(QStringLiteral("A")).SetAsInteger(99);
            ds.Post();
        }
    comprobar("claves cambiadas");
    // Of the 60 rows with 99, half hold x and half y. The loop deletes the 30 with x first and
    // then 10 with y, searching again after each deletion, so the 20 left still have to be found.
    for (int borradas = 0; borradas < 40; ++borradas) {
        if (!ds.Locate(QStringLiteral("A;B"), {99, QStringLiteral("x")}) &&
            !ds.Locate(QStringLiteral("A;B"), {99, QStringLiteral("y")}))
            break;
        ds.Delete();
    }
    comprobar("filas borradas");
    clon.Last();
    clon.Edit();
    clon.FieldByName(QStringLiteral("A")).SetAsInteger(36);
    clon.FieldByName(QStringLiteral("B")).SetAsString(QStringLiteral("x"));
    clon.Post();
    comprobar("cambio por un clon");
    // From here the first match is the first in the view: the order decides between matching rows,
    // and one hidden by the filter must not be found.
    ds.SetIndexFieldNames(QStringLiteral("B;N"));
    comprobar("otro orden");
    ds.SetFilter(QStringLiteral("N > 150"));
    ds.SetFiltered(true);
    comprobar("filtradas");
    ds.SetFiltered(false);
    // The emptied set must find nothing, and the rows added afterwards, with N from 301 on, must
    // not be confused with entries for the removed ones.
    ds.SetIndexFieldNames(QString());
    ds.EmptyDataSet();
    comprobar("vaciado");
    agregar(50);
    comprobar("agregadas tras vaciar");
}

TEST(DataSetLectores, CamposDeLaFilaActual) {
    TClientDataSet ds;
    ds.AddField(QStringLiteral("CLAVE"), ftString, 10);
    ds.AddField(QStringLiteral("N"), ftInteger);
    ds.AddField(QStringLiteral("GRANDE"), ftLargeint);
    ds.AddField(QStringLiteral("CANTIDAD"), ftFloat);
    ds.AddField(QStringLiteral("VALOR"), ftCurrency);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("CLAVE")).SetAsString(QStringLiteral(" AB  "));
    ds.FieldByName(QStringLiteral("N")).SetAsInteger(7);
    ds.FieldByName(QStringLiteral("GRANDE")).SetAsInteger(5000000000LL);
    ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(3.75);
    ds.FieldByName(QStringLiteral("VALOR")).SetAsCurrency(Moneda(QStringLiteral("1234.5")));
    ds.Post();

    // The readers take the name as a Latin-1 literal or as a QString, and lower case finds the
    // field too. Texto keeps the blanks of the stored value, while TextoRecortado takes them off
    // at both ends.
    EXPECT_EQ(Texto(ds, "CLAVE"), QStringLiteral(" AB  "));
    EXPECT_EQ(Texto(ds, QStringLiteral("clave")), QStringLiteral(" AB  "));
    EXPECT_EQ(TextoRecortado(ds, "CLAVE"), QStringLiteral("AB"));
    EXPECT_EQ(Entero(ds, "N"), 7);
    EXPECT_EQ(EnteroLargo(ds, "GRANDE"), 5000000000LL);
    EXPECT_EQ(EnteroTruncado(ds, "CANTIDAD"), 3);  // the fraction dropped, not rounded
    EXPECT_DOUBLE_EQ(Real(ds, "CANTIDAD"), 3.75);
    EXPECT_EQ(Dinero(ds, "VALOR"), Moneda(QStringLiteral("1234.5")));
    // A field the set lacks: raised by the plain readers, empty for the others.
    EXPECT_EQ(TextoSiExiste(ds, "OTRO"), QString());
    EXPECT_EQ(RealSiExiste(ds, QStringLiteral("OTRO")), 0.0);
    EXPECT_EQ(TextoSiExiste(ds, "CLAVE"), QStringLiteral(" AB  "));
    EXPECT_EQ(EnteroSiExiste(ds, "OTRO"), 0);
    EXPECT_EQ(EnteroSiExiste(ds, QStringLiteral("N")), 7);
    // The tolerant readers answer a missing field with an empty text, 0 or a null variant, so a
    // caller that must tell absence from an empty value has to check for the field itself.
    EXPECT_TRUE(ValorSiExiste(ds, QStringLiteral("OTRO")).isNull());
    EXPECT_EQ(ValorSiExiste(ds, QStringLiteral("N")), QVariant(7));
    EXPECT_EQ(ValorSiExiste(ds, QStringLiteral("VALOR")).value<Moneda>(), Moneda(QStringLiteral("1234.5")));
    try {
        Texto(ds, "OTRO");
        ADD_FAILURE() << "a missing field was read";
    } catch (const ErrorDatos& e) {
        EXPECT_EQ(e.TipoError(), ErrorDatos::Tipo::CampoNoExiste);
    }
    EXPECT_THROW(Dinero(ds, "OTRO"), ErrorDatos);

    // Editar puts a browsed row into edit and leaves an edit or a closed set alone.
    Editar(ds);
    EXPECT_EQ(ds.State(), dsEdit);
    ds.FieldByName(QStringLiteral("N")).SetAsInteger(8);
    Editar(ds);
    EXPECT_EQ(Entero(ds, "N"), 8);
    ds.Post();
    ds.Close();
    Editar(ds);
    EXPECT_EQ(ds.State(), dsInactive);
}

// A name found once is found again by where its characters lie; the same
// place holding another name, another letter case or no field at all
// must still give that name's field.
TEST(DataSetCampos, NombreEnElMismoLugarConOtroTexto) {
    TClientDataSet ds;
    DefinirLineas(ds);
    ds.CreateDataSet();
    // One buffer is rewritten in place, so the lookups share an address while the name in it
    // changes. An answer remembered by address alone would return VR_BASE for VR_IVA.
    char nombre[16] = "VR_BASE";
    EXPECT_EQ(ds.FindField(nombre), &ds.FieldByName(QStringLiteral("VR_BASE")));
    std::strcpy(nombre, "VR_IVA");
    EXPECT_EQ(ds.FindField(nombre), &ds.FieldByName(QStringLiteral("VR_IVA")));
    std::strcpy(nombre, "vr_neto");
    EXPECT_EQ(ds.FindField(nombre), &ds.FieldByName(QStringLiteral("Vr_Neto")));
    std::strcpy(nombre, "OTRO");
    EXPECT_EQ(ds.FindField(nombre), nullptr);
    EXPECT_THROW(ds.FieldByName(nombre), ErrorDatos);

    // A QString whose characters change in place.
    QString texto = QString::fromLatin1("CANTIDAD");
    EXPECT_EQ(ds.IndiceCampo(texto), ds.FieldByName(QStringLiteral("CANTIDAD")).Index());
    const QChar* lugar = texto.constData();
    // The replacement has the same length and the string is not shared, so its characters can stay
    // in the same storage. The ASSERT confirms it, since a moved string would not test the lookup
    // by place.
    texto.replace(0, 8, QStringLiteral("DEVUELTO"));
    ASSERT_EQ(texto.constData(), lugar);
    EXPECT_EQ(ds.IndiceCampo(texto), ds.FieldByName(QStringLiteral("DEVUELTO")).Index());

    // Fields defined anew are found by the names looked up before.
    ds.Close();
    // The set was closed first because an open one refuses changes to its fields. The new list has
    // VR_IVA at 0 and DEVUELTO at 1, so an index remembered from the old list would be wrong, and
    // nombre still holds OTRO.
    ds.ClearFields();
    ds.AddField(QStringLiteral("VR_IVA"), ftFloat);
    ds.AddField(QStringLiteral("DEVUELTO"), ftString, 1);
    EXPECT_EQ(ds.IndiceCampo(texto), 1);
    EXPECT_EQ(ds.FindField(nombre), nullptr);
    std::strcpy(nombre, "VR_IVA");
    EXPECT_EQ(ds.FindField(nombre), &ds.Fields(0));

    // Aggregates by a Latin-1 name, in any letter case.
    TClientDataSet lineas;
    DefinirLineas(lineas);
    lineas.CreateDataSet();
    std::strcpy(nombre, "lineas");
    EXPECT_EQ(lineas.FindAggregate(nombre), &lineas.AggregateByName(QStringLiteral("LINEAS")));
    EXPECT_EQ(lineas.FindAggregate("OTRO"), nullptr);
    EXPECT_THROW(lineas.AggregateByName("OTRO"), ErrorDatos);
}

// A row posted as it is stored (the capture grid posts again the line its
// exit posted) tells the views only that the edit ended, keeps the totals
// and still runs AfterPost; a row whose calculated field comes out
// otherwise, or a changed one, is written and told.
TEST(DataSetVistas, UnaFilaSinCambiosSeGrabaSinAvisarCambio) {
    TClientDataSet ds;
    DefinirLineas(ds);
    double extra = 0;
    ds.OnCalcFields = [&](TDataSet& d) {
        d.FieldByName("Vr_Neto").SetAsFloat(d.FieldByName("VR_BASE").AsFloat() + extra);
    };
    int despues = 0;
    ds.AfterPost = [&](TDataSet&) { ++despues; };
    ds.CreateDataSet();
    Linea(ds, 1, 1, 10, 0);
    Linea(ds, 2, 2, 20, 0);
    struct Enlace : TDataLink {
        QStringList avisos;
        void RecordChanged(int f, const TField*) override { avisos << QStringLiteral("fila %1").arg(f); }
        void EditingChanged() override { avisos << QStringLiteral("edicion"); }
        void AggregatesChanged() override { avisos << QStringLiteral("agregados"); }
    } enlace;
    enlace.SetDataSet(&ds);
    auto& neto = ds.AggregateByName("TOTAL_NETO");
    const int antes = despues;

    // The notices from the Edit to the end of the Post, in order.
    struct Caso {
        const char* nombre;
        std::function<void()> cambio;
        const char* avisos;
        double neto, vrNeto;
    };
    // Edit and the end of the Post each give an edicion. Assigning a field gives a fila 0 at once,
    // even for an equal value, and the row then counts as changed, so Post adds another fila 0 and
    // the aggregates. With extra at 5 there is no assignment, so the single fila 0 comes from the
    // Post, whose calculation turns 10 into 15.
    const Caso casos[] = {
        {"sin cambios", [] {}, "edicion,edicion", 30, 10},
        {"el mismo valor escrito", [&] { ds.FieldByName("VR_BASE").SetAsFloat(10); },
         "edicion,fila 0,fila 0,edicion,agregados", 30, 10},
        {"otro calculado", [&] { extra = 5; }, "edicion,fila 0,edicion,agregados", 30, 15},
        {"otro valor", [&] { ds.FieldByName("VR_BASE").SetAsFloat(40); }, "edicion,fila 0,fila 0,edicion,agregados", 60,
         45},
    };
    int n = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // First runs before the log is cleared and before the case changes anything, so the
        // notices belong to the Edit and Post that follow. The changes carry over between cases:
        // extra stays at 5, hence 40 + 5 = 45 in the last.
        ds.First();
        enlace.avisos.clear();
        ds.Edit();
        caso.cambio();
        ds.Post();
        EXPECT_EQ(enlace.avisos.join(u','), QLatin1String(caso.avisos));
        EXPECT_EQ(ds.State(), dsBrowse);
        EXPECT_EQ(despues, antes + ++n);
        EXPECT_DOUBLE_EQ(neto.AsFloat(), caso.neto);
        EXPECT_DOUBLE_EQ(ds.FieldByName("Vr_Neto").AsFloat(), caso.vrNeto);
        EXPECT_EQ(ds.FieldByName("CONSECUTIVO").AsInteger(), 1);
    }
    // The aggregate read again after each kind of change.
    ds.Last();
    ds.Delete();
    EXPECT_DOUBLE_EQ(neto.AsFloat(), 40);
    Linea(ds, 3, 1, 7, 0);
    EXPECT_DOUBLE_EQ(neto.AsFloat(), 47);
    // An inactive aggregate reads as null, and activating it again has to give the sum of the rows
    // at hand, 40 + 7.
    neto.SetActive(false);
    EXPECT_TRUE(neto.IsNull());
    neto.SetActive(true);
    EXPECT_DOUBLE_EQ(neto.AsFloat(), 47);
    // A filter is asked again at the post of a row left as it was.
    bool mostrar = true;
    ds.OnFilterRecord = [&](TDataSet& d, bool& aceptar) {
        aceptar = mostrar || d.FieldByName("CONSECUTIVO").AsInteger() != 1;
    };
    ds.SetFiltered(true);
    ASSERT_EQ(ds.RecordCount(), 2);
    ds.First();
    ASSERT_EQ(ds.FieldByName("CONSECUTIVO").AsInteger(), 1);
    mostrar = false;
    ds.Edit();
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(neto.AsFloat(), 7);
    ds.Close();
    EXPECT_TRUE(neto.IsNull());
}
