// How the exports write a cell: the decimals and separators of numbers, the
// date columns without time in the chosen order, the other kinds by the
// formats, nulls; and the list exports' definitions.
#include "backoffice/interchange/Exportacion.h"
#include "platform/Moneda.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// One row of the table: a column name with its type and value, the formats in force, and the exact
// cell text they must give. The text in esperado is UTF-8, since the rows carry accents.
struct Caso {
    const char* nombre;
    const char* campo;
    datos::TFieldType tipo;
    QVariant valor;
    // Acts on ftFloat values in these rows: the ftInteger row asks for 2 and still expects
    // 1234567, and the ftCurrency row asks for 0 and still expects 1234,5.
    int decimales;
    char decimal;  // 0: none
    char miles;    // 0: none
    int orden;
    char sepFecha;
    const char* esperado;
};

// GoogleTest finds this overload by argument lookup and prints the case name in its reports;
// without it a failing parameter is dumped as raw bytes.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class TextoDeCelda : public ::testing::TestWithParam<Caso> {};

TEST_P(TextoDeCelda, SeEscribeComoPidenLosFormatos) {
    const Caso& c = GetParam();
    TFormatosExportacion f;
    f.Decimales = c.decimales;
    // A 0 in the row becomes a null QChar, the form in which "no separator" reaches the formats;
    // the thousands separator below follows the same rule.
    f.Decimal = c.decimal ? QChar(QLatin1Char(c.decimal)) : QChar();
    f.Miles = c.miles ? QChar(QLatin1Char(c.miles)) : QChar();
    f.OrdenFecha = c.orden;
    f.SeparadorFecha = QChar(QLatin1Char(c.sepFecha));
    // The column name is passed as well as the type because it takes part in the choice: FECHA and
    // FECHA_NACIMIENTO hold the same ftDateTime value, yet the first expects 05/03/2024 and the
    // second keeps 10:30:15.
    EXPECT_EQ(TextoExportado(QLatin1String(c.campo), c.tipo, c.valor, f), QString::fromUtf8(c.esperado));
}

constexpr int DMA = TFormatosImportacion::DMA;
constexpr int AMD = TFormatosImportacion::AMD;
// The time is not midnight, so a row that expects the bare date proves that the time was dropped
// and not just absent.
const QDateTime kMarzo5(QDate(2024, 3, 5), QTime(10, 30, 15));

// Halves round away from zero: 1234.5 without decimals gives 1,235 and 0.25 with one decimal gives
// 0.3, where rounding to even would give 1,234 and 0.2. A blank thousands separator counts as
// none, so 1234.5 stays 1234.50. A null number is written as zero with its decimals (0,00), but a
// null text or date is an empty cell. The names contain spaces, which GoogleTest does not accept
// in test names, so the last argument passes them through NombreDeFila.
INSTANTIATE_TEST_SUITE_P(
    Formatos, TextoDeCelda,
    ::testing::Values(
        Caso{"precio por omision redondeado y agrupado", "PRECIO_UNITARIO", datos::ftFloat, 1234.5, 0, '.', ',', DMA,
             '/', "1,235"},
        Caso{"dos decimales", "PRECIO_UNITARIO", datos::ftFloat, 1234.5, 2, '.', ',', DMA, '/', "1,234.50"},
        Caso{"dos decimales sin miles", "PRECIO_UNITARIO", datos::ftFloat, 1234.5, 2, '.', 0, DMA, '/', "1234.50"},
        Caso{"miles en blanco", "PRECIO_UNITARIO", datos::ftFloat, 1234.5, 2, '.', ' ', DMA, '/', "1234.50"},
        Caso{"coma decimal y punto de miles", "VALOR", datos::ftFloat, 1234567.891, 2, ',', '.', DMA, '/',
             "1.234.567,89"},
        Caso{"negativo redondeado lejos de cero", "VALOR", datos::ftFloat, -2.345, 2, '.', ',', DMA, '/', "-2.35"},
        Caso{"un decimal", "VALOR", datos::ftFloat, 0.25, 1, '.', ',', DMA, '/', "0.3"},
        Caso{"numero nulo como cero", "VALOR", datos::ftFloat, QVariant(), 0, '.', ',', DMA, '/', "0"},
        Caso{"numero nulo con decimales", "VALOR", datos::ftFloat, QVariant(), 2, ',', '.', DMA, '/', "0,00"},
        Caso{"texto nulo vacio", "NOMBRE", datos::ftString, QVariant(), 0, '.', ',', DMA, '/', ""},
        Caso{"texto como esta", "NOMBRE", datos::ftString, QStringLiteral("Café 1,5"), 0, '.', ',', DMA, '/',
             "Café 1,5"},
        Caso{"fecha sin hora", "FECHA", datos::ftDateTime, kMarzo5, 0, '.', ',', DMA, '/', "05/03/2024"},
        Caso{"fecha AMD con guion", "FECHA", datos::ftDateTime, kMarzo5, 0, '.', ',', AMD, '-', "2024-03-05"},
        Caso{"fecha origen", "FECHA_ORIGEN", datos::ftDate, QDate(2024, 3, 5), 0, '.', ',', AMD, '-', "2024-03-05"},
        Caso{"fecha asiento", "FECHA_ASIENTO", datos::ftDateTime, kMarzo5, 0, '.', ',', DMA, '/', "05/03/2024"},
        Caso{"fecha nula", "FECHA", datos::ftDateTime, QVariant(), 0, '.', ',', DMA, '/', ""},
        // Another date-time column keeps its time, under the same formats.
        Caso{"fecha hora de otro nombre", "FECHA_NACIMIENTO", datos::ftDateTime, kMarzo5, 0, '.', ',', AMD, '-',
             "2024-03-05 10:30:15"},
        Caso{"medianoche sin hora", "FECHA_NACIMIENTO", datos::ftDateTime, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), 0,
             '.', ',', DMA, '/', "05/03/2024"},
        Caso{"entero", "CODIGO", datos::ftInteger, 1234567, 2, '.', ',', DMA, '/', "1234567"},
        Caso{"importe exacto con su decimal", "CANTIDAD", datos::ftCurrency,
             Moneda(QStringLiteral("1234.5")).AVariant(), 0, ',', '.', DMA, '/', "1234,5"},
        Caso{"indicador", "ACTIVO", datos::ftBoolean, true, 0, '.', ',', DMA, '/', "True"}),
    [](const auto& info) { return prueba::NombreDeFila(info.param.nombre); });

TEST(ListasExportacion, ColumnasYTextosDeLasDefiniciones) {
    const TDefinicionExportacion& usuarios = DefinicionExportacion(TListaExportacion::Usuarios);
    // Looked up by field name, so the check holds wherever CLAVE stands among the columns.
    const auto clave = std::find_if(usuarios.Columnas.begin(), usuarios.Columnas.end(),
                                    [](const TColumnaExportacion& c) { return c.Campo == u"CLAVE"; });
    // An assertion that stops the test, because the next line dereferences the iterator.
    ASSERT_NE(clave, usuarios.Columnas.end());
    EXPECT_EQ(clave->Visibilidad, TVisibilidadColumna::NuncaVisible);
    const TDefinicionExportacion& productos = DefinicionExportacion(TListaExportacion::Productos);
    EXPECT_EQ(productos.Columnas.size(), size_t(51));
    // Indexes count from 0, so 33 is the 34th column; with the title at 32 this pins the order at
    // that point as well as the total of 51.
    EXPECT_EQ(productos.Columnas[33].Campo, u"UTILIZA_EMPAQUE");
    EXPECT_EQ(productos.Columnas[32].Titulo, u"CARACT. 10");
    EXPECT_EQ(DefinicionExportacion(TListaExportacion::Clasificaciones).Archivo,
              QStringLiteral("Exportación de lista clasificaciones.txt"));
    const TDefinicionExportacion& clientes = DefinicionExportacion(TListaExportacion::Clientes);
    // Three letters have a text of their own; Z has none for SEXO, so the code itself must come
    // back instead of an empty cell.
    for (const auto& [campo, letra, texto] :
         {std::tuple{"SEXO", "F", "Femenino"}, std::tuple{"CLASE", "E", "Tarjeta de extrangeria"},
          std::tuple{"ESTADO_CIVIL", "U", "Union libre"}, std::tuple{"SEXO", "Z", "Z"}}) {
        const auto t = std::find_if(clientes.Textos.begin(), clientes.Textos.end(),
                                    [campo](const TTextosColumna& x) { return x.Campo == QLatin1String(campo); });
        ASSERT_NE(t, clientes.Textos.end()) << campo;
        // The column and letter are streamed into the message because all four rows fail on this
        // same line.
        EXPECT_EQ(TextoCodificado(*t, QLatin1String(letra)), QString::fromUtf8(texto)) << campo << letra;
    }
}

}  // namespace
