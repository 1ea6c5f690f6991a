// The grid export's writers: every format against its checked-in file, the
// spreadsheet and the dBase table read back, the cells' own texts, the naming
// rule and the failures.
#include "printing/ExportacionGrilla.h"

#include "tests/printing/ModelosPrueba.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/HojaXlsx.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <shapefil.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

// Runs ExportarModelo on small item models and checks what lands on disk. Text, HTML, XML and CSV
// output is compared byte for byte with checked-in files or literals, while the spreadsheet and
// the dBase table are read back and compared by value. Nearly every test follows the same path: a
// sample model, an origin from Origen, an export into the test folder, then a reading of the file.
// The remaining tests cover how a file name gets its extension and what an export that cannot
// write does: it throws ErrorExportacion and leaves an earlier file as it was.
QByteArray Leer(const QString& ruta) {
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
    return f.readAll();
}

// Holds the address of the model, not a copy, so the model must outlive the origin. Typed values
// are taken from Qt::UserRole; the remaining fields keep their defaults, and a test that needs
// chosen columns or its own cell texts sets them afterwards.
OrigenExportacion Origen(const QStandardItemModel& m) {
    OrigenExportacion o;
    o.modelo = &m;
    o.rolValor = Qt::UserRole;
    return o;
}

// The name in esperado serves three times: as the checked-in file, as the name of the file written
// and, through NombreDeFila, as the name of the test. Two cases therefore cannot share it.
struct CasoArchivo {
    const char* esperado;  // file of esperado/
    bool agrupado;
    FormatoExportacion formato;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoArchivo. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const CasoArchivo& c, std::ostream* os) { *os << c.esperado; }

class ArchivoExportado : public ::testing::TestWithParam<CasoArchivo> {};

// The file written is the checked-in one, byte for byte.
TEST_P(ArchivoExportado, CoincideConElEsperado) {
    const CasoArchivo& c = GetParam();
    const auto modelo = c.agrupado ? prueba::ModeloAgrupado() : prueba::ModeloPlano();
    const QString ruta = prueba::CarpetaPrueba() + u'/' + QString::fromLatin1(c.esperado);
    ExportarModelo(Origen(*modelo), c.formato, ruta);
    // ESPERADO_DIR is joined to "/" by the compiler, so the build has to define it as a quoted
    // string literal.
    const QByteArray esperado = Leer(QStringLiteral(ESPERADO_DIR "/") + QString::fromLatin1(c.esperado));
    const QByteArray real = Leer(ruta);
    // Bytes are compared, not decoded text, so a change of encoding or line ending fails too. The
    // message carries the whole output.
    EXPECT_EQ(real, esperado) << "escrito:\n" << real.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formatos, ArchivoExportado,
                         ::testing::Values(CasoArchivo{"productos.txt", false, FormatoExportacion::Texto},
                                           CasoArchivo{"productos.html", false, FormatoExportacion::Html},
                                           CasoArchivo{"productos.xml", false, FormatoExportacion::Xml},
                                           CasoArchivo{"grupos.txt", true, FormatoExportacion::Texto},
                                           CasoArchivo{"grupos.html", true, FormatoExportacion::Html},
                                           CasoArchivo{"grupos.xml", true, FormatoExportacion::Xml},
                                           CasoArchivo{"productos_separado.txt", false,
                                                       FormatoExportacion::TextoSeparado},
                                           CasoArchivo{"productos.csv", false, FormatoExportacion::Csv},
                                           // Only the data rows are records.
                                           CasoArchivo{"grupos_separado.txt", true, FormatoExportacion::TextoSeparado}),
                         [](const auto& info) { return prueba::NombreDeFila(info.param.esperado); });

// Each row's level is its depth in the tree: "Agua 600 ml" lies directly in Bebidas and gets 1,
// while "Cola 1.5 l" lies in Gaseosas, inside Bebidas, and gets 2. The header and the outermost
// groups have 0. A group row holds a single cell, its caption with the count.
TEST(ExportacionHoja, GuardaCadaFilaDeCadaGrupoConNumerosYNiveles) {
    const auto modelo = prueba::ModeloAgrupado();
    const QString ruta = prueba::CarpetaPrueba() + QStringLiteral("/grupos.xlsx");
    ExportarModelo(Origen(*modelo), FormatoExportacion::Hoja, ruta);
    const QList<prueba::FilaXlsx> filas = prueba::LeerHojaXlsx(ruta);
    const struct {
        int nivel;
        QStringList celdas;
    } esperadas[] = {
        {0, {QStringLiteral("Código"), QStringLiteral("Descripción"), QStringLiteral("Valor")}},
        {0, {QStringLiteral("Bebidas (3)")}},
        {1, {QStringLiteral("Gaseosas (2)")}},
        {2, {QStringLiteral("101"), QStringLiteral("Cola 1.5 l"), QStringLiteral("4200")}},
        {2, {QStringLiteral("102"), QStringLiteral("Limón 400 ml"), QStringLiteral("1800")}},
        {1, {QStringLiteral("110"), QStringLiteral("Agua 600 ml"), QStringLiteral("1500")}},
        {0, {QStringLiteral("Aseo (1)")}},
        {1, {QStringLiteral("201"), QStringLiteral("Jabón de baño"), QStringLiteral("3250.75")}},
    };
    // Must stop the test on a mismatch: the loop runs to filas.size(), and an extra row would
    // index past the end of esperadas.
    ASSERT_EQ(filas.size(), qsizetype(std::size(esperadas)));
    for (qsizetype i = 0; i < filas.size(); ++i) {
        // Rows are numbered from 1 without gaps, group rows included.
        EXPECT_EQ(filas[i].numero, i + 1);
        EXPECT_EQ(filas[i].nivel, esperadas[i].nivel) << "fila " << i + 1;
        EXPECT_EQ(filas[i].celdas, esperadas[i].celdas) << "fila " << i + 1;
    }
}

TEST(ExportacionHoja, ColumnasElegidasEnSuOrdenYTextosSinNumero) {
    const auto modelo = prueba::ModeloPlano();
    OrigenExportacion o = Origen(*modelo);
    // The list gives both the choice and the order: Valor (2) comes out first, Código (0) second,
    // and Descripción is left out.
    o.columnas = {2, 0};
    o.rolValor = Qt::EditRole;  // the display text: no number to keep
    const QString ruta = prueba::CarpetaPrueba() + QStringLiteral("/dos.xlsx");
    ExportarModelo(o, FormatoExportacion::Hoja, ruta);
    const QList<prueba::FilaXlsx> filas = prueba::LeerHojaXlsx(ruta);
    // One header and three data rows.
    ASSERT_EQ(filas.size(), 4);
    EXPECT_EQ(filas[0].celdas, QStringList({QStringLiteral("Valor"), QStringLiteral("Código")}));
    EXPECT_EQ(filas[1].celdas, QStringList({QStringLiteral("12,500.50"), QStringLiteral("001")}));
}

// A file of that name is replaced whole, and nothing else is left beside it.
TEST(ExportacionHoja, ReemplazaElArchivoSinDejarTemporales) {
    const QString carpeta = prueba::CarpetaPrueba();
    const QString ruta = carpeta + QStringLiteral("/ventas.xlsx");
    {
        // The inner block closes the old file before the export starts. Its 100000 bytes are there
        // so that a shorter workbook written over it without truncation would leave a tail of x's.
        QFile viejo(ruta);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write(QByteArray(100000, 'x'));
    }
    const auto modelo = prueba::ModeloPlano();
    ExportarModelo(Origen(*modelo), FormatoExportacion::Hoja, ruta);
    EXPECT_EQ(prueba::LeerHojaXlsx(ruta).size(), 4);
    // QDir::Hidden makes a leftover whose name begins with a dot show up as well.
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ventas.xlsx")});
}

TEST(Exportacion, CarpetaInexistenteDaUnErrorQueLaNombra) {
    const auto modelo = prueba::ModeloPlano();
    // Kept without extension, so the same message prefix fits all seven formats.
    const QString ruta = prueba::CarpetaPrueba() + QStringLiteral("/no/existe/ventas");
    for (const FormatoExportacion f :
         {FormatoExportacion::Hoja, FormatoExportacion::Texto, FormatoExportacion::Html, FormatoExportacion::Xml,
          FormatoExportacion::TextoSeparado, FormatoExportacion::Csv, FormatoExportacion::DBase}) {
        try {
            ExportarModelo(Origen(*modelo), f, ruta + u'.' + ExtensionExportacion(f));
            ADD_FAILURE() << "sin error para " << ExtensionExportacion(f).toStdString();
        } catch (const ErrorExportacion& e) {
            EXPECT_TRUE(e.Mensaje().startsWith(QStringLiteral("No se pudo escribir el archivo ") + ruta)) << e.what();
        }
    }
}

// A name that already has an extension is kept, even one of another format: "ventas.txt" exported
// as a spreadsheet stays "ventas.txt". Any text after the last dot counts, so "ventas.2024" and
// ".ventas" gain nothing.
TEST(Exportacion, NombreDelArchivo) {
    const struct {
        const char* nombre;
        FormatoExportacion formato;
        const char* resultado;
    } casos[] = {
        {"ventas", FormatoExportacion::Texto, "ventas.txt"},
        {"ventas.2024", FormatoExportacion::Texto, "ventas.2024"},
        {"ventas", FormatoExportacion::Hoja, "ventas.xlsx"},
        {"ventas", FormatoExportacion::Html, "ventas.html"},
        {"ventas", FormatoExportacion::Xml, "ventas.xml"},
        {"ventas.txt", FormatoExportacion::Hoja, "ventas.txt"},
        // A name ending in a dot has no extension: its dots go.
        {"v.en.tas.", FormatoExportacion::Texto, "ventas.txt"},
        // The folders keep their dots.
        {"/srv/informes.2024/ventas", FormatoExportacion::Hoja, "/srv/informes.2024/ventas.xlsx"},
        {".ventas", FormatoExportacion::Texto, ".ventas"},
        {"ventas", FormatoExportacion::TextoSeparado, "ventas.txt"},
        {"ventas", FormatoExportacion::Csv, "ventas.csv"},
        {"ventas", FormatoExportacion::DBase, "ventas.dbf"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NombreArchivoExportacion(QString::fromUtf8(c.nombre), c.formato), QString::fromUtf8(c.resultado))
            << c.nombre;
}

// The cells' own texts replace the display texts in the text formats; the
// spreadsheet keeps its numbers.
TEST(Exportacion, TextoDeCadaCeldaPorLaFuncionDelOrigen) {
    const auto modelo = prueba::ModeloPlano();
    OrigenExportacion o = Origen(*modelo);
    // The angle brackets mark what came through this function: the price column gives "<12500.5>",
    // where the display text is "12,500.50".
    o.textoCelda = [](const QModelIndex& i) {
        return i.column() == 2 ? u'<' + i.data(Qt::UserRole).toString() + u'>' : i.data().toString();
    };
    const QString carpeta = prueba::CarpetaPrueba();
    ExportarModelo(o, FormatoExportacion::TextoSeparado, carpeta + QStringLiteral("/a.txt"));
    // One byte per accented letter, CRLF line ends, no header line, and quotes inside a text left
    // as they are; an empty description leaves two separators together. The literal is split after
    // \xf1 because the "a" that follows would be read as another hex digit.
    EXPECT_EQ(Leer(carpeta + QStringLiteral("/a.txt")), QByteArray("001;Caf\xe9 molido <250 g>;<12500.5>\r\n"
                                                                   "002;Jab\xf3n \"A\xf1o\" & \xf1"
                                                                   "apa;<980>\r\n"
                                                                   "10003;;<1234567.25>\r\n"));
    ExportarModelo(o, FormatoExportacion::Hoja, carpeta + QStringLiteral("/a.xlsx"));
    const QList<prueba::FilaXlsx> filas = prueba::LeerHojaXlsx(carpeta + QStringLiteral("/a.xlsx"));
    ASSERT_EQ(filas.size(), 4);
    // No brackets here: the sheet takes the number from rolValor, not from textoCelda.
    EXPECT_EQ(filas[1].celdas.value(2), QStringLiteral("12500.5"));
}

// The dBase table read back through shapelib: names from the origin, typed
// fields, Latin-1 texts, nulls.
TEST(ExportacionDBase, SeLeeConLosMismosValores) {
    // Two columns share a header longer than a dBase field name, to force both the cut and the
    // renaming of a duplicate.
    QStandardItemModel m;
    m.setHorizontalHeaderLabels({QStringLiteral("CÓDIGO"), QStringLiteral("Nombre largo del campo"),
                                 QStringLiteral("Nombre largo del campo"), QStringLiteral("FECHA")});
    // Stores each value twice: as display text and, with its type, under Qt::UserRole. An invalid
    // QVariant stands for null. The model owns the items once appendRow has taken them.
    const auto fila = [&](const QVariant& codigo, const QString& nombre, const QVariant& valor, const QVariant& fecha) {
        QList<QStandardItem*> celdas;
        for (const QVariant& v : {codigo, QVariant(nombre), valor, fecha}) {
            auto* c = new QStandardItem(v.toString());
            c->setData(v, Qt::UserRole);
            celdas << c;
        }
        m.appendRow(celdas);
    };
    fila(qlonglong(7), QStringLiteral("Café"), 1234.5, QDate(2024, 3, 5));
    fila(qlonglong(12), QStringLiteral("Ñame"), QVariant(), QDateTime(QDate(2023, 12, 31), QTime(10, 0)));
    OrigenExportacion o = Origen(m);
    const QString ruta = prueba::CarpetaPrueba() + QStringLiteral("/tabla.dbf");
    ExportarModelo(o, FormatoExportacion::DBase, ruta);

    // The deleter closes the table even when an ASSERT below leaves the test early.
    std::unique_ptr<DBFInfo, decltype(&DBFClose)> dbf(DBFOpen(QFile::encodeName(ruta).constData(), "rb"), DBFClose);
    ASSERT_TRUE(dbf);
    ASSERT_EQ(DBFGetFieldCount(dbf.get()), 4);
    ASSERT_EQ(DBFGetRecordCount(dbf.get()), 2);
    QStringList nombres;
    QByteArray tipos;
    for (int c = 0; c < 4; ++c) {
        // shapelib asks for a buffer of at least 12 bytes for the name, terminator included.
        char nombre[12] = {};
        DBFGetFieldInfo(dbf.get(), c, nombre, nullptr, nullptr);
        nombres << QString::fromLatin1(nombre);
        tipos += DBFGetNativeFieldType(dbf.get(), c);
    }
    // Names are upper-cased, lose their accents, get an underscore for a space and are cut to 10
    // characters. The second "NOMBRE_LAR" gives up its last letter for a 1, which keeps it unique
    // at the same length.
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOMBRE_LAR"),
                                    QStringLiteral("NOMBRE_LA1"), QStringLiteral("FECHA")}));
    // One letter per column: number, character, number, date. The third stays numeric although its
    // second row is null.
    EXPECT_EQ(tipos, QByteArray("NCND"));
    // Arguments are record, then field, both from 0.
    EXPECT_EQ(DBFReadIntegerAttribute(dbf.get(), 1, 0), 12);
    // shapelib returns its own buffer, which a later read may overwrite; QByteArray copies it at
    // once.
    EXPECT_EQ(QByteArray(DBFReadStringAttribute(dbf.get(), 0, 1)).trimmed(), QByteArray("Caf\xe9"));
    EXPECT_EQ(QByteArray(DBFReadStringAttribute(dbf.get(), 1, 1)).trimmed(), QByteArray("\xd1"
                                                                                        "ame"));
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(dbf.get(), 0, 2), 1234.5);
    EXPECT_TRUE(DBFIsAttributeNULL(dbf.get(), 1, 2));
    // Dates are stored as YYYYMMDD, so the 10:00 of the second row's QDateTime is dropped.
    EXPECT_EQ(QByteArray(DBFReadStringAttribute(dbf.get(), 0, 3)), QByteArray("20240305"));
    EXPECT_EQ(QByteArray(DBFReadStringAttribute(dbf.get(), 1, 3)), QByteArray("20231231"));
}

// A folder that cannot be written: the error names the file, and the file
// of that name that was there stays whole.
TEST(Exportacion, CarpetaDeSoloLecturaDejaElArchivoAnterior) {
    // A subfolder of its own, so that the lock does not touch the test folder itself.
    const QString carpeta = prueba::CarpetaPrueba() + QStringLiteral("/solo_lectura");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const auto modelo = prueba::ModeloPlano();
    for (const FormatoExportacion f : {FormatoExportacion::TextoSeparado, FormatoExportacion::Csv,
                                       FormatoExportacion::DBase, FormatoExportacion::Hoja}) {
        const QString ruta = carpeta + QStringLiteral("/viejo.") + ExtensionExportacion(f);
        {
            QFile viejo(ruta);
            ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
            viejo.write("contenido anterior");
        }
        {
            // Declared in an inner block so that its lifetime ends before the next format creates
            // its old file in the same folder.
            const prueba::CarpetaSoloLectura bloqueo(carpeta);
            // GTEST_SKIP returns from the whole test, so the formats still to come are not tried
            // either.
            if (!bloqueo.Valida())
                GTEST_SKIP() << "la carpeta no se puede bloquear";
            try {
                ExportarModelo(Origen(*modelo), f, ruta);
                ADD_FAILURE() << "sin error para " << ExtensionExportacion(f).toStdString();
            } catch (const ErrorExportacion& e) {
                // Unlike the missing-folder test, the prefix includes the extension and the colon,
                // so the complete file name must appear, followed by more text.
                EXPECT_TRUE(e.Mensaje().startsWith(QStringLiteral("No se pudo escribir el archivo ") + ruta + u':'))
                    << e.what();
            }
        }
        // Shows that the failed export neither truncated, replaced nor removed the earlier file.
        EXPECT_EQ(Leer(ruta), QByteArray("contenido anterior")) << ExtensionExportacion(f).toStdString();
    }
}

}  // namespace
