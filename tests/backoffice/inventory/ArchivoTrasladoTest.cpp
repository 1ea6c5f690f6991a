// The transfer file between stores: its bytes against a golden file, its
// dates, numbers and texts, reading it back, and the file kept under a
// temporary name until the document is stored.
#include "backoffice/interchange/LectoresImportacion.h"
#include "backoffice/inventory/ArchivoTraslado.h"
#include "printing/ExportacionGrilla.h"
#include "tests/backoffice/reports/Esperados.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using datos::TClientDataSet;

// Fills a dataset with transfer lines, has EscribirArchivoTraslado write it, and checks the raw
// bytes, so that line endings and Latin-1 letters are compared undecoded. Other tests feed a file
// to LeerArchivoTraslado, either one just written or a damaged one, and look at the resulting
// dataset or message. The last test follows TArchivoTrasladoPendiente from its temporary name to
// the published one. The fixture must define the dataset's fields before Linea can append to it,
// and the files go to the folder in carpeta_.
QByteArray Bytes(const QString& ruta) {
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
    return f.readAll();
}

// Written without text mode, so the "\r\n" in the cases reaches the disk untouched. A failed
// ASSERT leaves this function only; the calling test goes on.
void Escribir(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A line of a transfer out as the finishing step records it.
void Linea(TClientDataSet& c, int linea, int codigo, const QString& nombre, double cantidad, const char* costo,
           int destino, const QVariant& tarifa = {}) {
    c.Append();
    auto f = [&c](const char* n) -> datos::TField& { return c.FieldByName(QLatin1String(n)); };
    f("DOCUMENTO").SetAsString(QStringLiteral("ST  00000007"));
    // Day 5 and month 3 are both valid as a month, so a swapped order gives another real date
    // instead of an error.
    f("FECHA").SetAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    f("ALMACEN").SetAsInteger(1);
    f("NOMBRE").SetAsString(nombre);
    f("REFERENCIA").SetAsString(QStringLiteral("R-%1").arg(codigo));
    f("CODIGO_BARRAS").SetAsString(QStringLiteral("770%1").arg(codigo));
    f("CONCEPTO").SetAsString(QStringLiteral("TRASLADO A SUCURSAL"));
    f("CODIGO").SetAsInteger(codigo);
    f("SUBCODIGO").SetAsInteger(1);
    f("CLASE").SetAsString(QStringLiteral("S"));
    f("CANTIDAD").SetAsFloat(cantidad);
    f("PRECIO_UNITARIO").SetAsCurrency(Moneda(QString::fromLatin1(costo)));
    f("COSTO_UNITARIO").SetAsCurrency(Moneda(QString::fromLatin1(costo)));
    // Quantities of a transfer out come in negative, so the sign is turned to get a positive
    // total: -5 at 1250.5 gives 6252.5.
    f("VALOR_TOTAL").SetAsCurrency(Moneda(QString::fromLatin1(costo)) * Moneda::DesdeDouble(-cantidad));
    f("CONSECUTIVO").SetAsInteger(linea);
    f("TIPO").SetAsString(QStringLiteral("ST"));
    f("NUMERO").SetAsString(QStringLiteral("00000007"));
    // Without a rate both VAT fields stay null, which is not the same as a rate of 0.
    if (tarifa.isValid()) {
        f("TARIFA_IVA").SetAsInteger(tarifa.toInt());
        f("VALOR_IVA").SetAsCurrency(Moneda());
    }
    f("ALMACEN_DESTINO").SetAsInteger(destino);
    c.Post();
}

class ArchivoTraslado : public ::testing::Test {
protected:
    // Gives cds_ its fields; Linea looks them up by name and needs them in place.
    void SetUp() override {
        DefinirArchivoTraslado(cds_);
        carpeta_ = prueba::CarpetaPrueba();
    }
    TClientDataSet cds_;
    QString carpeta_;
};

TEST_F(ArchivoTraslado, SusBytesSonLosDelArchivoEsperado) {
    // The three lines cover a rate of 19, a rate of 0 and no rate, plus a letter outside ASCII, a
    // four-decimal cost and a fractional quantity.
    Linea(cds_, 1, 100, QStringLiteral("ARROZ DIANA"), -5, "1250.5", 2, 19);
    Linea(cds_, 2, 101, QStringLiteral("PANELA ÑAME"), -2, "12.3456", 3, 0);
    Linea(cds_, 3, 102, QStringLiteral("AZUCAR"), -0.25, "0", 2);
    const QString ruta = carpeta_ + QStringLiteral("/traslado.txt");
    EscribirArchivoTraslado(cds_, ruta);
    const QByteArray bytes = Bytes(ruta);
    // Latin-1, CR LF after every record, nothing after the last.
    EXPECT_TRUE(
        bytes.contains("PANELA \xD1"
                       "AME"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 3);
    // fromLatin1 turns each byte into one character, so the comparison with the golden file is
    // still byte by byte.
    prueba::CompararConEsperado(QString::fromLatin1(bytes), QStringLiteral("traslado.txt"));
}

// The date followed the machine's or the last import's pattern, so the
// receiving store could misread it.
TEST_F(ArchivoTraslado, LaFechaSiempreDiaMesAnio) {
    // A month-first locale: if the writer followed it, the date would come out as 03/05/2024.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Linea(cds_, 1, 100, QStringLiteral("ARROZ"), -5, "10", 2);
    const QString ruta = carpeta_ + QStringLiteral("/fecha.txt");
    EscribirArchivoTraslado(cds_, ruta);
    // The default locale belongs to the whole process, so it is set to C before the check and does
    // not carry over to later tests.
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(Bytes(ruta).startsWith("ST  00000007;05/03/2024;1;ARROZ;"));
}

// A ';' or a line break in a name or a concept broke the record.
TEST_F(ArchivoTraslado, UnPuntoYComaOSaltoEnUnTextoEsUnBlanco) {
    Linea(cds_, 1, 100, QStringLiteral("ARROZ;PREMIUM\r\nX"), -5, "10", 2);
    // Linea has already posted the record and it is still the current one, so Edit reopens it to
    // change the concept.
    cds_.Edit();
    cds_.FieldByName(QStringLiteral("CONCEPTO")).SetAsString(QStringLiteral("A;B\nC"));
    cds_.Post();
    const QString ruta = carpeta_ + QStringLiteral("/textos.txt");
    EscribirArchivoTraslado(cds_, ruta);
    const QByteArray bytes = Bytes(ruta);
    EXPECT_EQ(bytes.count('\n'), 1);
    // Twenty fields need 19 separators, with none after the last field; one more would mean that a
    // ';' from a text got through.
    EXPECT_EQ(bytes.count(';'), 19);
    // Each bad character becomes one blank, so CR and LF leave two before the X.
    EXPECT_TRUE(bytes.contains(";ARROZ PREMIUM  X;"));
    EXPECT_TRUE(bytes.contains(";A B C;"));
}

// A text that ended in blanks (or other white space) was written as it was
// and read back without them: the file then said something else than read.
TEST_F(ArchivoTraslado, LosTextosSeEscribenComoSeLeen) {
    // Blanks in front are dropped as well as the form feeds and the blank at the end.
    Linea(cds_, 1, 100, QStringLiteral("  ARROZ\f\f "), -5, "10", 2);
    const QString ruta = carpeta_ + QStringLiteral("/blancos.txt");
    EscribirArchivoTraslado(cds_, ruta);
    EXPECT_TRUE(Bytes(ruta).contains(";1;ARROZ;R-100;"));
}

struct CasoNumero {
    // Becomes part of the test's name, where GoogleTest takes letters, digits and underscores.
    const char* nombre;
    double cantidad;
    const char* costo;
    const char* texto;  // CANTIDAD;PRECIO_UNITARIO;COSTO_UNITARIO
};

// The dataset and folder come from ArchivoTraslado, the case from the second base.
class NumerosTraslado : public ArchivoTraslado, public ::testing::WithParamInterface<CasoNumero> {};

TEST_P(NumerosTraslado, EnSuFormaMasCorta) {
    const CasoNumero& c = GetParam();
    Linea(cds_, 1, 100, QStringLiteral("ARROZ"), c.cantidad, c.costo, 2);
    const QString ruta = carpeta_ + QStringLiteral("/numeros.txt");
    EscribirArchivoTraslado(cds_, ruta);
    // trimmed() takes off the closing CR LF, which would otherwise stay stuck to the last field.
    const QList<QByteArray> campos = Bytes(ruta).trimmed().split(';');
    ASSERT_EQ(campos.size(), 20);
    // Counting from 0, these are the quantity, the unit price and the unit cost; Linea gives the
    // last two the same value.
    EXPECT_EQ(campos[10] + ';' + campos[11] + ';' + campos[12], QByteArray(c.texto));
}

// Numbers carry no padding zeros and no exponent, and at most 15 significant digits:
// 123456789012.3456 has 12 before the point, which leaves three decimals, so .3456 is rounded to
// .346.
INSTANTIATE_TEST_SUITE_P(ArchivoTraslado, NumerosTraslado,
                         ::testing::Values(CasoNumero{"entero", -5, "1250", "-5;1250;1250"},
                                           CasoNumero{"decimal", -12.5, "12.5", "-12.5;12.5;12.5"},
                                           CasoNumero{"cuatro_decimales", -0.0001, "0.1234", "-0.0001;0.1234;0.1234"},
                                           CasoNumero{"quince_cifras", -1, "123456789012.3456",
                                                      "-1;123456789012.346;123456789012.346"},
                                           CasoNumero{"cero", 0, "0", "0;0;0"}),
                         [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(ArchivoTraslado, SeLeeComoSeEscribio) {
    Linea(cds_, 1, 100, QStringLiteral("PANELA ÑAME"), -5, "1250.5", 2, 19);
    Linea(cds_, 2, 101, QStringLiteral("ARROZ"), -2, "12.3456", 3);
    const QString ruta = carpeta_ + QStringLiteral("/ida_vuelta.txt");
    EscribirArchivoTraslado(cds_, ruta);
    // Read into a second dataset, defined in the same way, so the original stays intact for the
    // comparison.
    TClientDataSet leido;
    DefinirArchivoTraslado(leido);
    LeerArchivoTraslado(ruta, leido);
    const QStringList campos = {QStringLiteral("DOCUMENTO"),      QStringLiteral("FECHA"),
                                QStringLiteral("NOMBRE"),         QStringLiteral("CANTIDAD"),
                                QStringLiteral("COSTO_UNITARIO"), QStringLiteral("TARIFA_IVA"),
                                QStringLiteral("ALMACEN_DESTINO")};
    EXPECT_EQ(prueba::FilasDe(leido, campos), prueba::FilasDe(cds_, campos));
    leido.First();
    EXPECT_TRUE(leido.FieldByName(QStringLiteral("VALOR_IVA")).IsNull() == false);
    leido.Last();
    // The line written without a rate must come back null; a 0 here would turn "no rate" into a
    // real rate.
    EXPECT_TRUE(leido.FieldByName(QStringLiteral("TARIFA_IVA")).IsNull());
}

struct CasoIlegible {
    const char* nombre;
    const char* bytes;
    // Just a fragment of the message. It is decoded as UTF-8 because of its accented letters.
    const char* motivo;
};

class ArchivoIlegible : public ArchivoTraslado, public ::testing::WithParamInterface<CasoIlegible> {};

TEST_P(ArchivoIlegible, SeRechazaSinLeerNada) {
    const QString ruta = carpeta_ + QStringLiteral("/malo.txt");
    Escribir(ruta, GetParam().bytes);
    // The reader reports by throwing; the helper hands back the text of the error.
    const QString mensaje = prueba::MensajeDeError([&] { LeerArchivoTraslado(ruta, cds_); });
    EXPECT_TRUE(mensaje.startsWith(QStringLiteral("No se pudo leer el archivo ") + ruta + QStringLiteral(": ")))
        << mensaje.toStdString();
    EXPECT_TRUE(mensaje.contains(QString::fromUtf8(GetParam().motivo))) << mensaje.toStdString();
    // Rejection is all or nothing: in "truncado" the first line is good, yet it must not stay in
    // the dataset.
    EXPECT_EQ(cds_.RecordCount(), 0);
}

// The second line of "truncado" stops after its sixth field. "ajeno" has no ';' at all, so its
// whole line counts as one field, and "fecha_mala" has its 20 fields but puts the year first.
INSTANTIATE_TEST_SUITE_P(
    ArchivoTraslado, ArchivoIlegible,
    ::testing::Values(CasoIlegible{"truncado",
                                   "ST  00000007;05/03/2024;1;ARROZ;R;77;C;100;1;S;-5;10;10;50;1;ST;00000007;0;0;2\r\n"
                                   "ST  00000007;05/03/2024;1;PANELA;R;7",
                                   "la línea 2 tiene 6 campos, no 20"},
                      CasoIlegible{"fecha_mala",
                                   "ST  00000007;2024-03-05;1;ARROZ;R;77;C;100;1;S;-5;10;10;50;1;ST;00000007;0;0;2\r\n",
                                   "Linea No 1: "},
                      CasoIlegible{"ajeno", "PK\x03\x04 no es un traslado\r\n", "la línea 1 tiene 1 campos"}),
    [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(ArchivoTraslado, PendienteNoApareceHastaPublicarlo) {
    Linea(cds_, 1, 100, QStringLiteral("ARROZ"), -5, "10", 2);
    const QString ruta = carpeta_ + QStringLiteral("/trasl.txt");
    {
        TArchivoTrasladoPendiente archivo;
        // Writes under the temporary name only; the final name appears with Publicar, which also
        // makes the temporary one disappear.
        archivo.Escribir(cds_, ruta);
        EXPECT_FALSE(QFile::exists(ruta));
        EXPECT_TRUE(QFile::exists(archivo.RutaTemporal()));
        archivo.Publicar();
        EXPECT_TRUE(QFile::exists(ruta));
        EXPECT_FALSE(QFile::exists(archivo.RutaTemporal()));
    }
    // The destructor has run by now and must leave a published file alone.
    EXPECT_TRUE(QFile::exists(ruta));
    // Clears the first half's result, so that finding ruta later could only mean that the second
    // file was published.
    QFile::remove(ruta);
    QString temporal;
    {
        TArchivoTrasladoPendiente archivo;
        archivo.Escribir(cds_, ruta);
        // The path is copied out because the object is destroyed at the end of the block.
        temporal = archivo.RutaTemporal();
    }
    // Never published (the commit failed): nothing is left.
    EXPECT_FALSE(QFile::exists(ruta));
    EXPECT_FALSE(QFile::exists(temporal));
    // Catches a leftover under some other name too; it needs a folder that held no files when the
    // test began.
    EXPECT_EQ(QDir(carpeta_).entryList(QDir::Files).size(), 0);
}

}  // namespace
