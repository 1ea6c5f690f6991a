// The grid export's writers: every format against its checked-in file, the
// spreadsheet read back, the naming rule and the failures.
#include "printing/ExportacionGrilla.h"

#include "tests/printing/ModelosPrueba.h"
#include "tests/support/HojaXlsx.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

QByteArray Leer(const QString& ruta) {
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
    return f.readAll();
}

OrigenExportacion Origen(const QStandardItemModel& m) {
    OrigenExportacion o;
    o.modelo = &m;
    o.rolValor = Qt::UserRole;
    return o;
}

struct CasoArchivo {
    const char* esperado;  // file of esperado/
    bool agrupado;
    FormatoExportacion formato;
};

void PrintTo(const CasoArchivo& c, std::ostream* os) { *os << c.esperado; }

class ArchivoExportado : public ::testing::TestWithParam<CasoArchivo> {};

// The file written is the checked-in one, byte for byte.
TEST_P(ArchivoExportado, CoincideConElEsperado) {
    const CasoArchivo& c = GetParam();
    const auto modelo = c.agrupado ? prueba::ModeloAgrupado() : prueba::ModeloPlano();
    const QString ruta = prueba::CarpetaPrueba() + u'/' + QString::fromLatin1(c.esperado);
    ExportarModelo(Origen(*modelo), c.formato, ruta);
    const QByteArray esperado = Leer(QStringLiteral(ESPERADO_DIR "/") + QString::fromLatin1(c.esperado));
    const QByteArray real = Leer(ruta);
    EXPECT_EQ(real, esperado) << "escrito:\n" << real.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formatos, ArchivoExportado,
                         ::testing::Values(CasoArchivo{"productos.txt", false, FormatoExportacion::Texto},
                                           CasoArchivo{"productos.html", false, FormatoExportacion::Html},
                                           CasoArchivo{"productos.xml", false, FormatoExportacion::Xml},
                                           CasoArchivo{"grupos.txt", true, FormatoExportacion::Texto},
                                           CasoArchivo{"grupos.html", true, FormatoExportacion::Html},
                                           CasoArchivo{"grupos.xml", true, FormatoExportacion::Xml}),
                         [](const auto& info) { return prueba::NombreDeFila(info.param.esperado); });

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
    ASSERT_EQ(filas.size(), qsizetype(std::size(esperadas)));
    for (qsizetype i = 0; i < filas.size(); ++i) {
        EXPECT_EQ(filas[i].numero, i + 1);
        EXPECT_EQ(filas[i].nivel, esperadas[i].nivel) << "fila " << i + 1;
        EXPECT_EQ(filas[i].celdas, esperadas[i].celdas) << "fila " << i + 1;
    }
}

TEST(ExportacionHoja, ColumnasElegidasEnSuOrdenYTextosSinNumero) {
    const auto modelo = prueba::ModeloPlano();
    OrigenExportacion o = Origen(*modelo);
    o.columnas = {2, 0};
    o.rolValor = Qt::EditRole;  // the display text: no number to keep
    const QString ruta = prueba::CarpetaPrueba() + QStringLiteral("/dos.xlsx");
    ExportarModelo(o, FormatoExportacion::Hoja, ruta);
    const QList<prueba::FilaXlsx> filas = prueba::LeerHojaXlsx(ruta);
    ASSERT_EQ(filas.size(), 4);
    EXPECT_EQ(filas[0].celdas, QStringList({QStringLiteral("Valor"), QStringLiteral("Código")}));
    EXPECT_EQ(filas[1].celdas, QStringList({QStringLiteral("12,500.50"), QStringLiteral("001")}));
}

// A file of that name is replaced whole, and nothing else is left beside it.
TEST(ExportacionHoja, ReemplazaElArchivoSinDejarTemporales) {
    const QString carpeta = prueba::CarpetaPrueba();
    const QString ruta = carpeta + QStringLiteral("/ventas.xlsx");
    {
        QFile viejo(ruta);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write(QByteArray(100000, 'x'));
    }
    const auto modelo = prueba::ModeloPlano();
    ExportarModelo(Origen(*modelo), FormatoExportacion::Hoja, ruta);
    EXPECT_EQ(prueba::LeerHojaXlsx(ruta).size(), 4);
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ventas.xlsx")});
}

TEST(Exportacion, CarpetaInexistenteDaUnErrorQueLaNombra) {
    const auto modelo = prueba::ModeloPlano();
    const QString ruta = prueba::CarpetaPrueba() + QStringLiteral("/no/existe/ventas");
    for (const FormatoExportacion f :
         {FormatoExportacion::Hoja, FormatoExportacion::Texto, FormatoExportacion::Html, FormatoExportacion::Xml}) {
        try {
            ExportarModelo(Origen(*modelo), f, ruta + u'.' + ExtensionExportacion(f));
            ADD_FAILURE() << "sin error para " << ExtensionExportacion(f).toStdString();
        } catch (const ErrorExportacion& e) {
            EXPECT_TRUE(e.Mensaje().startsWith(QStringLiteral("No se pudo escribir el archivo ") + ruta)) << e.what();
        }
    }
}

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
    };
    for (const auto& c : casos)
        EXPECT_EQ(NombreArchivoExportacion(QString::fromUtf8(c.nombre), c.formato), QString::fromUtf8(c.resultado))
            << c.nombre;
}

}  // namespace
