// The import files' readers and the reading step into a data set: the same
// rows from every kind of file, the error list's lines, the formats of the
// "Formatos" tab and files that cannot be read.
#include "backoffice/interchange/Importacion.h"
#include "common/ResponsabilidadFiscal.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// DATOS_DIR must be a string literal defined by the build, because QStringLiteral joins it to the
// "/" at compile time; a run-time path would not compile here.
QString RutaDato(const char* nombre) { return QStringLiteral(DATOS_DIR "/") + QLatin1String(nombre); }

// WriteOnly truncates, so an earlier file of that name is replaced whole. The ASSERT leaves only
// this helper, not the test that called it. The bytes are on disk when it returns, because the
// QFile closes as it goes out of scope.
void Escribir(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The small import of the tests: a code with a unique index, a name, a
// quantity, a price and a date; the check refuses a row without a price.
struct Conjunto {
    // The handlers set on this data set capture the address of the Conjunto, so a Conjunto has to
    // stay where it was built: copying one would leave the copy's handler writing to the original.
    datos::TClientDataSet cds;
    QStringList errores;
    // LlenarImportacion moves this counter as it goes through the rows, while the check and the
    // error handler read it in the middle of that work. Both need this very variable, not a copy
    // taken at the start.
    int numeroLinea = 1;
    QList<int> lineasVistas;

    // The fields are declared in the order of the files' columns, since cells reach them by
    // position: in "40;Grande;99999999999;1;01/01/2024" the third cell goes to CANTIDAD. The
    // fields come before CreateDataSet and the index after it.
    Conjunto() {
        cds.AddField(QStringLiteral("CODIGO"), datos::ftString, 10);
        cds.AddField(QStringLiteral("NOMBRE"), datos::ftString, 40);
        cds.AddField(QStringLiteral("CANTIDAD"), datos::ftInteger);
        cds.AddField(QStringLiteral("PRECIO"), datos::ftCurrency);
        cds.AddField(QStringLiteral("FECHA"), datos::ftDate);
        cds.CreateDataSet();
        cds.AddIndex(QStringLiteral("IxCodigo"), QStringLiteral("CODIGO"), datos::ixUnique);
        // An exception thrown here stops the post, so the row stays out of the set and its message
        // goes to the error list.
        cds.BeforePost = [this](datos::TDataSet& ds) {
            // The line is noted before the price is judged, so a refused row leaves its number
            // too.
            lineasVistas << numeroLinea;
            if (ds.FieldByName(QStringLiteral("PRECIO")).IsNull())
                throw plataforma::Error(QStringLiteral("El campo PRECIO no puede quedar vacío: '%1'")
                                            .arg(ds.FieldByName(QStringLiteral("PRECIO")).AsString()));
        };
    }

    // The reader is chosen by the file's extension. Tests that need a file read as something other
    // than what its name says use the overload with an explicit origin.
    TResultadoLectura Leer(const QString& ruta, const TFormatosImportacion& f = {}) {
        return Leer(ruta, OrigenPorExtension(ruta), f);
    }
    // The file is read completely while the arguments are evaluated, before LlenarImportacion
    // starts. A file that cannot be read therefore throws with the data set still untouched. The
    // counter goes back to 1 on each call, but the messages in errores pile up from one call to
    // the next.
    TResultadoLectura Leer(const QString& ruta, TOrigenImportacion origen, const TFormatosImportacion& f = {}) {
        numeroLinea = 1;
        TEventosLectura ev;
        ev.Error = [this](const QString& m) { errores << LineaErrorImportacion(numeroLinea, m); };
        return LlenarImportacion(cds, LeerArchivoImportacion(ruta, origen), f, numeroLinea, ev);
    }

    // Each row as "CODIGO|NOMBRE|CANTIDAD|PRECIO|FECHA", in reading order.
    QStringList Filas() {
        // The walk moves the data set's own cursor and leaves it past the last row, so a test that
        // wants a current record afterwards has to position it again. A null field shows as an
        // empty cell.
        QStringList filas;
        for (cds.First(); !cds.Eof(); cds.Next()) {
            QStringList celdas;
            for (int i = 0; i < cds.FieldCount(); ++i)
                celdas << cds.Fields(i).AsString();
            filas << celdas.join(u'|');
        }
        return filas;
    }
};

// The values are picked to expose a reader's mistakes: a comma inside a name, accented letters, a
// quantity of zero that must not turn into an empty cell, and a leap day. 31/12/2023 cannot be
// read with day and month exchanged, while 05/03/2024 would silently become another date.
const QStringList kCincoFilas = {
    QStringLiteral("1|Arroz, blanco|10|1234.5|05/03/2024"), QStringLiteral("2|Núñez café|3|2.25|31/12/2023"),
    QStringLiteral("3|Panela|0|1500|01/01/2024"),           QStringLiteral("4|Azúcar|7|0.5|29/02/2024"),
    QStringLiteral("5|Sal|12|999.99|15/08/2024"),
};

// ---- The same five rows from every kind of file ------------------------------------

class LectoresTest : public ::testing::TestWithParam<const char*> {};

// The error list is compared first, and against an empty list rather than by its size, so that a
// failing file prints its messages before the differing rows.
TEST_P(LectoresTest, LlenanElMismoConjunto) {
    Conjunto c;
    const TResultadoLectura r = c.Leer(RutaDato(GetParam()));
    EXPECT_EQ(c.errores, QStringList());
    EXPECT_EQ(r.Aceptadas, 5);
    EXPECT_EQ(c.Filas(), kCincoFilas);
}

INSTANTIATE_TEST_SUITE_P(Archivos, LectoresTest,
                         ::testing::Values("cinco.txt", "cinco.csv", "cinco.html", "cinco.xml", "cinco.dbf",
                                           "cinco.xls", "cinco_mini.xls", "cinco.xlsx", "cinco.ods"),
                         [](const auto& info) {
                             // Test names admit only letters, digits and underscores, so
                             // "cinco.xls" becomes "cinco_xls". The extension has to stay in the
                             // name, since without it most of these files would share the name
                             // "cinco".
                             return prueba::NombreDeFila(QString::fromLatin1(info.param).replace(u'.', u'_'));
                         });

// ---- Rows that fail, rows that go on ---------------------------------------------------

class RepetidaTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RepetidaTest, ListadaPorSuLineaFisica) {
    Conjunto c;
    c.Leer(RutaDato(GetParam()));
    EXPECT_EQ(c.errores, QStringList{QStringLiteral("Linea No 4: Este registro ya se encuentra en el archivo")});
    EXPECT_EQ(c.Filas(),
              (QStringList{QStringLiteral("10|Uno|1|1|01/01/2024"), QStringLiteral("11|Tres|3|3|03/01/2024")}));
    // The check saw the numbers of the rows it judged; the counter ends past the last.
    EXPECT_EQ(c.lineasVistas, (QList<int>{3, 4, 5}));
    EXPECT_EQ(c.numeroLinea, 6);
}

INSTANTIATE_TEST_SUITE_P(Archivos, RepetidaTest, ::testing::Values("repetida.txt", "repetida.csv"),
                         [](const auto& info) {
                             return prueba::NombreDeFila(QString::fromLatin1(info.param).replace(u'.', u'_'));
                         });

// The middle row fails while its cells are being converted, before any post. One failure must cost
// just that row: the first and third are accepted, and the counts add up to the three rows read.
TEST(LecturaImportacion, FilaMalaEnMedioSeListaYLasDemasLlegan) {
    Conjunto c;
    const TResultadoLectura r = c.Leer(RutaDato("mala.txt"));
    ASSERT_EQ(c.errores.size(), 1);
    // Only the fixed parts of the message are compared, so the test does not depend on which cell
    // of the row is the bad one.
    EXPECT_TRUE(c.errores[0].startsWith(QStringLiteral("Linea No 2: No se pudo convertir el tipo de dato ingresado ")))
        << c.errores[0].toStdString();
    EXPECT_TRUE(c.errores[0].contains(QStringLiteral(" a un tipo "))) << c.errores[0].toStdString();
    // The list is shown to the user in Spanish, so the English wording of a conversion error must
    // not come through.
    EXPECT_FALSE(c.errores[0].contains(QStringLiteral("into type")));
    EXPECT_EQ(r.Aceptadas, 2);
    EXPECT_EQ(r.Rechazadas, 1);
    EXPECT_EQ(c.Filas(),
              (QStringList{QStringLiteral("20|Uno|1|1|01/01/2024"), QStringLiteral("22|Tres|3|3|03/01/2024")}));
}

// A row shorter than the field list is not an error in itself: the missing cells leave their
// fields null, and the check decides. Here that means a refusal for the empty price.
TEST(LecturaImportacion, TresColumnasDejanVaciosLosCamposYLaRevisionLosJuzga) {
    Conjunto c;
    bool vacios = false;
    // The original check is kept and called from the new handler; replacing it outright would
    // accept the row and leave nothing to list.
    auto revision = c.cds.BeforePost;
    c.cds.BeforePost = [&](datos::TDataSet& ds) {
        // The fields are looked at before the check is called, because the check throws on this
        // row and nothing after it would run. CANTIDAD = 4 proves that the cells present did
        // arrive.
        vacios = ds.FieldByName(QStringLiteral("PRECIO")).IsNull() &&
                 ds.FieldByName(QStringLiteral("FECHA")).IsNull() &&
                 ds.FieldByName(QStringLiteral("CANTIDAD")).AsInteger() == 4;
        revision(ds);
    };
    c.Leer(RutaDato("tres_columnas.txt"));
    EXPECT_TRUE(vacios);
    EXPECT_EQ(c.errores, QStringList{QStringLiteral("Linea No 1: El campo PRECIO no puede quedar vacío: ''")});
    EXPECT_TRUE(c.cds.IsEmpty());
}

// The cell is a well-formed whole number, so its conversion succeeds, but 99999999999 lies above
// 2147483647, the top of a 32-bit integer, and the field refuses it. That is why the message names
// the field and the value instead of speaking of types.
TEST(LecturaImportacion, ValorQueElCampoNoAdmite) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("grande.txt"));
    Escribir(ruta, QByteArray("40;Grande;99999999999;1;01/01/2024\r\n"));
    Conjunto c;
    c.Leer(ruta);
    ASSERT_EQ(c.errores.size(), 1);
    EXPECT_EQ(c.errores[0], QStringLiteral("Linea No 1: Valor no válido para el campo CANTIDAD (\"99999999999\")"));
}

TEST(LecturaImportacion, NunezIgualDesdeWindows1252YUtf8) {
    // The same name is stored in different bytes: "ú" is FA in Windows-1252 and C3 BA in UTF-8.
    // The test gives no encoding, so the reader has to tell them apart from the file itself.
    for (const char* archivo : {"nunez_1252.txt", "nunez_utf8.txt"}) {
        Conjunto c;
        c.Leer(RutaDato(archivo));
        EXPECT_EQ(c.Filas(), QStringList{QStringLiteral("7|Núñez|1|1|01/01/2024")}) << archivo;
    }
}

// ---- Files that cannot be read -------------------------------------------------------

TEST(LecturaImportacion, ArchivoIlegibleNoLeeNada) {
    // The origin is stated for each file instead of being taken from its extension, which lets the
    // good text file cinco.txt be handed to the Ods, DBase and Xml readers.
    struct Caso {
        const char* archivo;
        TOrigenImportacion origen;
    };
    for (const Caso& caso :
         {Caso{"no_es_libro.xlsx", TOrigenImportacion::Xlsx}, Caso{"truncado.xls", TOrigenImportacion::Xls},
          Caso{"cinco.txt", TOrigenImportacion::Ods}, Caso{"cinco.txt", TOrigenImportacion::DBase},
          Caso{"cinco.txt", TOrigenImportacion::Xml}, Caso{"inexistente.txt", TOrigenImportacion::Texto},
          // Regression: this damaged compound file was once read past its buffer.
          Caso{"desborde_freexl.xls", TOrigenImportacion::Xls},
          // Regression: a sheet's text declared longer than its record was copied.
          Caso{"texto_largo_freexl.xls", TOrigenImportacion::Xls},
          // Regression: a cell written twice lost a text and read slowly.
          Caso{"celda_repetida.xls", TOrigenImportacion::Xls},
          // Regression: a sheet cut short before its end lost its texts.
          Caso{"hoja_sin_fin.xls", TOrigenImportacion::Xls},
          // Regression: a sheet that declared two ranges had its cells freed twice.
          Caso{"dos_rangos.xls", TOrigenImportacion::Xls}}) {
        const QString ruta = RutaDato(caso.archivo);
        Conjunto c;
        // A try block is used instead of EXPECT_THROW because the message is examined too.
        // ADD_FAILURE does not stop the loop, so the remaining files are still tried after one
        // that was wrongly read.
        try {
            c.Leer(ruta, caso.origen);
            ADD_FAILURE() << "se leyó " << caso.archivo;
        } catch (const ErrorLecturaImportacion& e) {
            EXPECT_TRUE(
                e.Mensaje().startsWith(QStringLiteral("No se pudo leer el archivo ") + ruta + QStringLiteral(": ")))
                << e.Mensaje().toStdString();
            // 29 is the length of the fixed text around the path: 27 characters in "No se pudo
            // leer el archivo " and 2 in ": ". A longer message therefore carries at least one
            // character of reason.
            EXPECT_GT(e.Mensaje().size(), ruta.size() + 29) << "sin motivo";
        }
        EXPECT_TRUE(c.cds.IsEmpty()) << caso.archivo;
    }
}

// The cells of a workbook as its records hold them, each shown with its type.
TEST(LecturaImportacion, XlsCeldasSegunSusRegistros) {
    // This goes straight to the reader, with no data set and no formats, so it shows the cells
    // before any conversion. The type name keeps a number apart from a text with the same digits:
    // "double=7" against "QString=7". A cell without a value appears as "QString=".
    const auto filas = [](const char* archivo) {
        QStringList salida;
        for (const TFilaImportacion& f : LeerArchivoImportacion(RutaDato(archivo), TOrigenImportacion::Xls).Filas) {
            QStringList celdas;
            for (const QVariant& v : f.Celdas)
                celdas << QString::fromLatin1(v.typeName()) + u'=' + v.toString();
            salida << QString::number(f.Linea) + u':' + celdas.join(u'|');
        }
        return salida;
    };
    // Shared strings continued in a CONTINUE record, RK and MULRK values (in
    // hundredths too), a formula's text and number, a boolean, an error
    // (nothing), a date of the 1904 system by a custom format.
    EXPECT_EQ(filas("varios.xls"), (QStringList{QStringLiteral("1:QString=Código|QString=Muñequitos|QString=Fin"),
                                                QStringLiteral("2:QString=|double=7|double=12.5|QString=|double=-3"),
                                                QStringLiteral("3:QString=de fórmula|double=2.25|bool=true"),
                                                QStringLiteral("4:QDate=2020-06-18|QString=|double=99.5")}));
    // BIFF5: 8-bit labels in the workbook's code page.
    EXPECT_EQ(filas("varios_biff5.xls"),
              (QStringList{QStringLiteral("1:QString=Núñez|double=42"), QStringLiteral("2:QString=|QString=dos")}));
}

// A damaged xml document in its middle: nothing of its first rows is kept.
TEST(LecturaImportacion, XmlCortadoNoEntregaFilas) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("cortado.xml"));
    QFile original(RutaDato("cinco.xml"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Only a copy in the temporary folder is cut. The 500 bytes must stay below the size of
    // cinco.xml, because left() returns everything when the file is shorter and the document would
    // then be whole.
    Escribir(ruta, original.readAll().left(500));
    EXPECT_THROW(LeerArchivoImportacion(ruta, TOrigenImportacion::Xml), ErrorLecturaImportacion);
}

// ---- Formats ---------------------------------------------------------------------------

struct CasoFormato {
    // It becomes the name of the test, so it has to be unique and made of plain letters, digits
    // and underscores, with no accents.
    const char* nombre;
    int orden;
    // A null QChar means that the date has no separator and is split by digit positions: 05032024
    // is read as 05, 03 and 2024.
    QChar sepFecha;
    QChar decimal;
    QChar miles;
    const char* texto;
    TTipoImportacion tipo;
    QVariant esperado;  // invalid: does not convert
};

class FormatosTest : public ::testing::TestWithParam<CasoFormato> {};

// Only the date order, the date separator and the two number signs come from the case; the other
// formats keep their defaults. The cell is always passed as text, as a text file would give it.
TEST_P(FormatosTest, Convierte) {
    const CasoFormato& c = GetParam();
    TFormatosImportacion f;
    f.OrdenFecha = c.orden;
    f.SeparadorFecha = c.sepFecha;
    f.Decimal = c.decimal;
    f.Miles = c.miles;
    const QVariant celda = QString::fromUtf8(c.texto);
    // An invalid expected value asks for the exception. Returning an invalid QVariant would not
    // do, since that is the answer for a blank cell.
    if (!c.esperado.isValid()) {
        EXPECT_THROW(ConvertirCeldaImportacion(celda, c.tipo, f), ErrorConversionImportacion);
        return;
    }
    EXPECT_EQ(ConvertirCeldaImportacion(celda, c.tipo, f), c.esperado);
}

// Day and month are both below 13 and different, so mixing up DMA and MDA gives 3 May, a valid but
// wrong date that the comparison catches.
const QDate k5Marzo(2024, 3, 5);

// The same sign changes meaning with the formats: "1.234,5" is 1234.5 when the comma is the
// decimal sign, while "1234,5" with the comma for thousands is refused, as its groups are not of
// three digits. A fraction is refused for an integer, not rounded, and 30/02/2024 is not moved
// into March. The currency result is expected as a text, so its four decimals are compared
// exactly.
INSTANTIATE_TEST_SUITE_P(
    Casos, FormatosTest,
    ::testing::Values(
        CasoFormato{"AMD", TFormatosImportacion::AMD, u'/', u'.', u',', "2024/03/05", TTipoImportacion::Date, k5Marzo},
        CasoFormato{"DMA", TFormatosImportacion::DMA, u'/', u'.', u',', "05/03/2024", TTipoImportacion::Date, k5Marzo},
        CasoFormato{"MDA", TFormatosImportacion::MDA, u'/', u'.', u',', "03/05/2024", TTipoImportacion::Date, k5Marzo},
        CasoFormato{"DMA_sin_separador", TFormatosImportacion::DMA, QChar(), u'.', u',', "05032024",
                    TTipoImportacion::Date, k5Marzo},
        CasoFormato{"DMA_sin_ceros", TFormatosImportacion::DMA, u'/', u'.', u',', "5/3/2024", TTipoImportacion::Date,
                    k5Marzo},
        CasoFormato{"ano_de_dos_digitos", TFormatosImportacion::DMA, u'-', u'.', u',', "05-03-24",
                    TTipoImportacion::Date, k5Marzo},
        CasoFormato{"fecha_con_hora", TFormatosImportacion::DMA, u'/', u'.', u',', "05/03/2024 14:30",
                    TTipoImportacion::DateTime, QDateTime(k5Marzo, QTime(14, 30))},
        CasoFormato{"otro_separador_no", TFormatosImportacion::DMA, u'/', u'.', u',', "05-03-2024",
                    TTipoImportacion::Date, QVariant()},
        CasoFormato{"dia_imposible", TFormatosImportacion::DMA, u'/', u'.', u',', "30/02/2024", TTipoImportacion::Date,
                    QVariant()},
        CasoFormato{"coma_decimal", TFormatosImportacion::DMA, u'/', u',', u'.', "1.234,5", TTipoImportacion::Float,
                    1234.5},
        CasoFormato{"punto_decimal", TFormatosImportacion::DMA, u'/', u'.', u',', "$ 1,234.5", TTipoImportacion::Float,
                    1234.5},
        CasoFormato{"negativo_entre_parentesis", TFormatosImportacion::DMA, u'/', u'.', u',', "(12.5)",
                    TTipoImportacion::Float, -12.5},
        CasoFormato{"miles_mal_agrupados", TFormatosImportacion::DMA, u'/', u'.', u',', "1234,5",
                    TTipoImportacion::Float, QVariant()},
        CasoFormato{"moneda_exacta", TFormatosImportacion::DMA, u'/', u',', u'.', "1.234,5678",
                    TTipoImportacion::Currency, QStringLiteral("1234.5678")},
        CasoFormato{"entero", TFormatosImportacion::DMA, u'/', u'.', u',', "1,000", TTipoImportacion::Integer,
                    qlonglong(1000)},
        CasoFormato{"entero_con_fraccion", TFormatosImportacion::DMA, u'/', u'.', u',', "2.5",
                    TTipoImportacion::Integer, QVariant()},
        CasoFormato{"texto_no_numero", TFormatosImportacion::DMA, u'/', u'.', u',', "doce", TTipoImportacion::Float,
                    QVariant()},
        CasoFormato{"verdadero", TFormatosImportacion::DMA, u'/', u'.', u',', "True", TTipoImportacion::Boolean, true},
        CasoFormato{"falso", TFormatosImportacion::DMA, u'/', u'.', u',', "false", TTipoImportacion::Boolean, false},
        CasoFormato{"si_no_es_logico", TFormatosImportacion::DMA, u'/', u'.', u',', "Si", TTipoImportacion::Boolean,
                    QVariant()}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Cells from a workbook arrive with a type. A date becomes text by the chosen order and separator,
// and 1001.0 loses its fraction, so a numeric code reads like a typed one. The serial number
// counts days from 30/12/1899: 45292 is 01/01/2024, and 64 days more give 45356, 05/03/2024. A
// cell of blanks yields an invalid value, without an exception.
TEST(FormatosImportacion, CeldasConTipoHaciaTexto) {
    TFormatosImportacion f;
    f.OrdenFecha = TFormatosImportacion::AMD;
    f.SeparadorFecha = u'-';
    EXPECT_EQ(ConvertirCeldaImportacion(QDate(2024, 3, 5), TTipoImportacion::String, f), QStringLiteral("2024-03-05"));
    EXPECT_EQ(ConvertirCeldaImportacion(1001.0, TTipoImportacion::String, f), QStringLiteral("1001"));
    EXPECT_EQ(ConvertirCeldaImportacion(true, TTipoImportacion::String, f), QStringLiteral("True"));
    // A sheet's serial number into a date field.
    EXPECT_EQ(ConvertirCeldaImportacion(45356.0, TTipoImportacion::Date, f), QVariant(QDate(2024, 3, 5)));
    EXPECT_FALSE(ConvertirCeldaImportacion(QStringLiteral("  "), TTipoImportacion::Integer, f).isValid());
}

TEST(FormatosImportacion, MensajeDeConversionEnEspanol) {
    try {
        // 31 February does not exist, so the cell fails although its shape is right. The message
        // names the type of the cell, its text and the type wanted.
        ConvertirCeldaImportacion(QStringLiteral("31/02/2024"), TTipoImportacion::Date, TFormatosImportacion{});
        FAIL();
    } catch (const ErrorConversionImportacion& e) {
        EXPECT_EQ(
            TextoErrorImportacion(e),
            QStringLiteral("No se pudo convertir el tipo de dato ingresado (Texto \"31/02/2024\") a un tipo (Fecha)"));
    }
}

// The customer import accepts exactly the sixteen texts the picker can give.
TEST(ResponsabilidadesFiscales, LasDieciseisDelSelector) {
    // Sixteen is every combination of the four "O-" codes, 4 + 6 + 4 + 1 = 15, plus R-99-PN, which
    // stands only by itself. The codes are in ascending order, joined by ";".
    const QStringList validas = {
        QStringLiteral("O-13"),           QStringLiteral("O-15"),           QStringLiteral("O-23"),
        QStringLiteral("O-47"),           QStringLiteral("R-99-PN"),        QStringLiteral("O-13;O-15"),
        QStringLiteral("O-13;O-23"),      QStringLiteral("O-13;O-47"),      QStringLiteral("O-13;O-15;O-23"),
        QStringLiteral("O-13;O-15;O-47"), QStringLiteral("O-13;O-23;O-47"), QStringLiteral("O-13;O-15;O-23;O-47"),
        QStringLiteral("O-15;O-23"),      QStringLiteral("O-15;O-47"),      QStringLiteral("O-15;O-23;O-47"),
        QStringLiteral("O-23;O-47"),
    };
    for (const QString& v : validas)
        EXPECT_TRUE(ResponsabilidadFiscalValida(v)) << v.toStdString();
    // Each text breaks one rule: order, repetition, R-99-PN beside another code, an empty element,
    // lower case or a trailing space. Nothing is trimmed, reordered or changed in case before
    // comparing.
    for (const char* v : {"O-15;O-13", "O-13;O-13", "O-13;R-99-PN", "R-99-PN;O-13", "", ";", "O-13;", "o-13", "O-13 "})
        EXPECT_FALSE(ResponsabilidadFiscalValida(QLatin1String(v))) << v;
}

}  // namespace
