// The print entry routines on a copy of the shared store with one posted
// entry document (three lines) of type EB, whose document type names the
// seeded inventory layout 11: the inventory print sets built from a layout's
// variables, their rows, the messages, printing without asking and the
// document printed to a PDF through the fake printer.
#include "printing/ImpresionDocumentos.h"

#include "printing/UntImpresorFormas.h"
#include "printing/UntPsDMImpresion.h"
#include "tests/printing/FormatosPrueba.h"
#include "tests/printing/LectorPdf.h"
#include "tests/printing/TiendaImpresion.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "tests/support/EntornoQt.h"

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using namespace impresion;

// The type, two spaces and the eight-digit number. SetUp stores the three lines under this exact
// text, and variable 413 is expected to print only the number part.
const QString kDocumento = QStringLiteral("EB  00000001");
// Must stay equal to the '2024-03-07' written in the inserts of SetUp, as the document is looked
// up with its date.
const QDate kFecha(2024, 3, 7);

// Seeds the document for each test and offers helpers to make layouts, tie a document type to one
// and answer the output dialog. Tests that print need ElegirImpresora or a dialog hook of their
// own first, because without a hook the choice counts as cancelled.
class Documentos : public prueba::TiendaImpresion {
protected:
    void SetUp() override {
        // The base goes first: it provides the database that the statements below are run on.
        TiendaImpresion::SetUp();
        QStringList sentencias{
            QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 1)"),
            QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (2, 2)"),
            QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('5', 'ALIMENTOS')"),
            QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('501', 'GRANOS')"),
            QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO) VALUES (100, 1, "
                           "'ARROZ', '501', 'N')"),
            QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO) VALUES (101, 1, "
                           "'PANELA', '501', 'N')"),
            QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO) VALUES (102, 1, "
                           "'SAL', '501', 'N')"),
            QStringLiteral("UPDATE ALMACEN SET DIRECCION = 'CALLE 1', TELEFONOS = '5551234' WHERE CODIGO = 1")};
        // Line number, product and quantity. The products are out of code order on purpose of the
        // checks: sorting by code would put 100 before 101, while the document's order is 101,
        // 100, 102. At a unit cost of 100 the quantities 12 + 5 + 30 = 47 give a total of 4700.
        const char* lineas[][3] = {{"1", "101", "12"}, {"2", "100", "5"}, {"3", "102", "30"}};
        for (const auto& l : lineas)
            sentencias << QStringLiteral(
                              "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
                              "SUBCODIGO, CLASE, CANTIDAD, COSTO_UNITARIO, VALOR_TOTAL, TIPO, CONCEPTO) VALUES "
                              "('%1', '2024-03-07', 1, %2, %3, 1, 'E', %4, 100, %4 * 100, 'EB', 'COMPRA')")
                              .arg(kDocumento, QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2]));
        // A document whose type has no layout.
        sentencias << QStringLiteral(
            "INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO, "
            "CLASE, CANTIDAD, TIPO) VALUES ('CE  00000001', '2024-03-07', 1, 1, 100, 1, 'S', 1, 'CE')");
        prueba::Ejecutar(db_, sentencias);
    }
    void TearDown() override {
        // The hook set by ElegirImpresora captures this fixture, so it has to be removed before
        // the fixture is destroyed.
        InstalarElegirSalida({});
        TiendaImpresion::TearDown();
    }

    // A layout of code codigo whose objects use the variables (no geometry:
    // for the print sets only).
    void Variables(int codigo, const std::vector<int>& variables) {
        QStringList s{QStringLiteral("INSERT INTO FORMATOS (CODIGO, NOMBRE, MODULO, CLASE, ANCHO, ALTO, "
                                     "CODIGO_USUARIO) VALUES (%1, 'PRUEBA', 0, 0, 800, 1050, 1)")
                          .arg(codigo)};
        // The list already holds the FORMATOS insert, so its size starts at 1 and serves as the
        // counter of the key: layout 900 gets 90001, 90002 and so on. Up to 100 variables stay
        // clear of the keys of layout 901.
        for (int v : variables)
            s << QStringLiteral(
                     "INSERT INTO FORMAS (INDICE_PRIMARIO, CODIGO, CLASE, VALOR11, CODIGO_USUARIO) "
                     "VALUES (%1, %2, 2, %3, 1)")
                     .arg(codigo * 100 + int(s.size()))
                     .arg(codigo)
                     .arg(v);
        prueba::Ejecutar(db_, s);
    }

    // Layout 11's objects as layout codigo, those that filtro keeps.
    void CopiarFormato11(int codigo, const QString& filtro) {
        // Takes the column names from the table object, so the copy carries over whatever columns
        // it lists. The key and the code are removed because the copy gives them new values.
        QStringList resto = dm_.TblFormas.Campos();
        resto.removeAll(QStringLiteral("INDICE_PRIMARIO"));
        resto.removeAll(QStringLiteral("CODIGO"));
        // Keys move up by codigo * 1000, for instance by 901000 for layout 901, to keep them apart
        // from those of layout 11. The column list fills %1 in both the insert and the select. The
        // filter stands in brackets so that an OR inside it cannot reach other layouts, and it is
        // substituted last so that a percent sign in it is left alone.
        prueba::Ejecutar(
            db_, {QStringLiteral("INSERT INTO FORMATOS (CODIGO, NOMBRE, MODULO, CLASE, ANCHO, ALTO, CODIGO_USUARIO) "
                                 "SELECT %1, NOMBRE, MODULO, CLASE, ANCHO, ALTO, 1 FROM FORMATOS WHERE CODIGO = 11")
                      .arg(codigo),
                  QStringLiteral("INSERT INTO FORMAS (INDICE_PRIMARIO, CODIGO, %1) SELECT INDICE_PRIMARIO + %2, %3, "
                                 "%1 FROM FORMAS WHERE CODIGO = 11 AND (%4)")
                      .arg(resto.join(u','))
                      .arg(codigo * 1000)
                      .arg(codigo)
                      .arg(filtro)});
    }

    void TipoConFormato(const QString& tipo, int formato) {
        prueba::Ejecutar(db_, {QStringLiteral("UPDATE LISTA_DOCUMENTOS SET FORMATO_IMPRESION = %1 WHERE TIPO = '%2'")
                                   .arg(formato)
                                   .arg(tipo)});
    }

    // Every choice of the output dialog goes to the printer.
    void ElegirImpresora() {
        // Returning true accepts the dialog, false would cancel it. The counter lets a test tell
        // whether the user was asked at all.
        InstalarElegirSalida([this](TSalidaImpresion& s) {
            ++dialogos_;
            s = {true, false, kDestinoImpresora};
            return true;
        });
    }

    int dialogos_ = 0;
};

TEST(VariablesInventario, MaestroYDetalle) {
    // Each variable is put to both rules, since a variable claimed by both would become a field of
    // the master set and of the detail set.
    for (int v : {7, 8, 9, 10, 11, 24, 410, 411, 412, 413, 414, 415, 430, 431, 439, 453, 454}) {
        EXPECT_TRUE(EsVariableMaestroInventario(v)) << v;
        EXPECT_FALSE(EsVariableDetalleInventario(v)) << v;
    }
    for (int v : {400, 405, 409, 416, 423, 429, 455}) {
        EXPECT_TRUE(EsVariableDetalleInventario(v)) << v;
        EXPECT_FALSE(EsVariableMaestroInventario(v)) << v;
    }
    // Mostly neighbours of the accepted values, such as 399 before 400, 438 and 440 around 439,
    // and 456 after 455, to catch a range that is one too wide.
    for (int v : {0, 6, 12, 23, 399, 432, 438, 440, 456})
        EXPECT_FALSE(EsVariableMaestroInventario(v) || EsVariableDetalleInventario(v)) << v;
}

TEST_F(Documentos, ColumnasDeMayorAMenorYTamanos) {
    // Variable 400 is given twice and 7 belongs to the master, so the detail should get one field
    // for 400, one for 416 and none for 7.
    Variables(900, {400, 416, 7, 400});
    // One variable gets a size of its own and the other loses its VARIABLES row, which makes it
    // fall back to the size of 40 checked below.
    prueba::Ejecutar(db_, {QStringLiteral("UPDATE VARIABLES SET TAM = 12 WHERE CODIGO = 416"),
                           QStringLiteral("DELETE FROM VARIABLES WHERE CODIGO = 400")});
    QString formato = QStringLiteral("900");
    QString columnas;
    PrepararImpresionInventario(formato, columnas);
    // The names follow the variable codes downwards, 416 then 400. Consecutivo closes the list
    // although no object of the layout asks for it.
    EXPECT_EQ(columnas, QStringLiteral("Cantidad,Codigo_articulo,Consecutivo"));
    EXPECT_EQ(formato, QStringLiteral("900"));
    ASSERT_TRUE(dm_.CdsInvMaestro.Active());
    ASSERT_TRUE(dm_.CdsInvDetalle.Active());
    EXPECT_EQ(dm_.CdsInvMaestro.FieldCount(), 1);
    EXPECT_EQ(dm_.CdsInvDetalle.FieldCount(), 3);  // a variable used twice makes one field
    EXPECT_EQ(dm_.CdsInvDetalle.FieldByName(QStringLiteral("Cantidad")).Size(), 12);
    EXPECT_EQ(dm_.CdsInvDetalle.FieldByName(QStringLiteral("Codigo_articulo")).Size(), 40);
    // The print sets' transaction is left as it was found.
    EXPECT_FALSE(tr_.InTransaction());
    EXPECT_EQ(TamanoVariable(416), 12);
    EXPECT_EQ(TamanoVariable(400), 40);

    QString vacio;
    // The list still holds the three names of the first call, so an empty result shows that an
    // empty layout code clears it.
    PrepararImpresionInventario(vacio, columnas);
    EXPECT_TRUE(columnas.isEmpty());
}

TEST_F(Documentos, FilasDelDocumento) {
    Variables(900, {7, 8, 9, 24, 412, 413, 414, 415, 430, 439, 453, 400, 402, 416});
    QString formato = QStringLiteral("900");
    QString columnas;
    PrepararImpresionInventario(formato, columnas);
    // Has to follow the preparation, which creates the two sets and gives the column list that
    // this call takes.
    LlenarImpresionInventario(kDocumento, 1, columnas, kFecha);
    datos::TClientDataSet& m = dm_.CdsInvMaestro;
    ASSERT_EQ(m.RecordCount(), 1);
    // Master fields are named by the number of their variable, while the detail fields further
    // down have names in words.
    auto valor = [&](const char* campo) { return m.FieldByName(QLatin1String(campo)).AsString(); };
    EXPECT_EQ(valor("7"), QStringLiteral("TIENDA CENTRO"));
    EXPECT_EQ(valor("8"), QStringLiteral("900123456-1"));
    EXPECT_EQ(valor("24"), QStringLiteral("07/03/2024"));
    EXPECT_EQ(valor("412"), QStringLiteral("ENTRADA DE BODEGA"));
    EXPECT_EQ(valor("413"), QStringLiteral("00000001"));
    EXPECT_EQ(valor("414"), QStringLiteral("(Sin definir)"));
    EXPECT_EQ(valor("415"), QStringLiteral("COMPRA"));
    // The total and the quantity are compared as numbers, so the count of decimals in the text
    // does not matter: 1200 + 500 + 3000 = 4700, and 12 + 5 + 30 = 47.
    EXPECT_EQ(valor("430").toDouble(), 4700);
    EXPECT_EQ(valor("439").toDouble(), 47);
    EXPECT_EQ(valor("453"), QString());

    datos::TClientDataSet& d = dm_.CdsInvDetalle;
    ASSERT_EQ(d.RecordCount(), 3);
    QStringList filas;
    // The quantity goes through a double and back so that a text such as "12.00" compares as 12.
    // The rows are joined in the order of the set, which must be that of the document's lines.
    for (d.First(); !d.Eof(); d.Next())
        filas << d.FieldByName(QStringLiteral("Consecutivo")).AsString() + u'|' +
                     d.FieldByName(QStringLiteral("Codigo_articulo")).AsString() + u'|' +
                     d.FieldByName(QStringLiteral("Nombre_articulo")).AsString() + u'|' +
                     QString::number(d.FieldByName(QStringLiteral("Cantidad")).AsString().toDouble());
    EXPECT_EQ(filas, (QStringList{QStringLiteral("1|101|PANELA|12"), QStringLiteral("2|100|ARROZ|5"),
                                  QStringLiteral("3|102|SAL|30")}));
}

TEST_F(Documentos, TipoSinFormatoAvisaYNoImprime) {
    ElegirImpresora();
    ImprimirDocumentoInventario(QStringLiteral("CE  00000001"), 1, kFecha);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral(
                             "Información | No existe el formato de impresion. Verifique en la lista de documentos.")});
    // The missing layout is noticed before the output dialog, so the user is not asked where to
    // send something that cannot be printed.
    EXPECT_EQ(dialogos_, 0);
    EXPECT_TRUE(impresora_->trabajos.isEmpty());
    // A document that is not there: nothing at all.
    ImprimirDocumentoInventario(QStringLiteral("EB  00000099"), 1, kFecha);
    // Still the one message of the first call: an unknown document adds none.
    EXPECT_EQ(mensajes_.size(), 1);
}

// A layout with detail variables and no master variable left both print
// sets uncreated, and the print failed on a missing data set.
TEST_F(Documentos, FormatoSoloConDetalleImprime) {
    // Dropping class 2 removes the single fields and keeps the grid, so the layout asks for detail
    // values and no master ones. That is why the store's name must be absent from the page.
    CopiarFormato11(901, QStringLiteral("CLASE <> 2"));
    TipoConFormato(QStringLiteral("EB"), 901);
    ElegirImpresora();
    ImprimirDocumentoInventario(kDocumento, 1, kFecha);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(dialogos_, 1);
    ASSERT_EQ(impresora_->archivosPdf.size(), 1);
    const QString texto = prueba::TextoPaginaPdf(impresora_->archivosPdf.front(), 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("PANELA"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("TIENDA CENTRO")));
}

TEST_F(Documentos, FormatoSinVariablesAvisa) {
    // Class 1 is plain text, so no object of this layout names a variable and there is nothing to
    // fill the print sets with.
    CopiarFormato11(902, QStringLiteral("CLASE = 1"));
    TipoConFormato(QStringLiteral("EB"), 902);
    ElegirImpresora();
    ImprimirDocumentoInventario(kDocumento, 1, kFecha);
    EXPECT_EQ(mensajes_,
              QStringList{QStringLiteral("Advertencia | No se pudo generar la impresión del detalle del documento.")});
    EXPECT_TRUE(impresora_->trabajos.isEmpty());
}

TEST_F(Documentos, ElDocumentoSaleEnPdf) {
    ElegirImpresora();
    ImprimirDocumentoInventario(kDocumento, 1, kFecha);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    ASSERT_EQ(impresora_->archivosPdf.size(), 1);
    const QString texto = prueba::TextoPaginaPdf(impresora_->archivosPdf.front(), 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("TIENDA CENTRO"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("00000001")));
    // One line per document line, in the document's order.
    const qsizetype panela = texto.indexOf(QStringLiteral("PANELA"));
    const qsizetype arroz = texto.indexOf(QStringLiteral("ARROZ"));
    // Word boundaries keep a longer word that contains these three letters from being taken for
    // the product.
    const qsizetype sal = texto.indexOf(QRegularExpression(QStringLiteral("\\bSAL\\b")));
    // indexOf gives -1 for a text that is missing. Testing panela against 0 and then chaining the
    // comparisons also proves that the other two were found.
    EXPECT_TRUE(panela >= 0 && panela < arroz && arroz < sal) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("PANELA")), 1);
}

TEST_F(Documentos, CanceladoNoImprime) {
    InstalarElegirSalida([](TSalidaImpresion&) { return false; });
    ImprimirDocumentoInventario(kDocumento, 1, kFecha);
    EXPECT_TRUE(impresora_->trabajos.isEmpty());
    // Without a dialog installed the choice counts as cancelled.
    InstalarElegirSalida({});
    // The last argument asks for the dialog; with none installed the call returns false, just as
    // after a cancel.
    EXPECT_FALSE(ImprimirConFormato(11, &dm_.CdsInvDetalle, &dm_.CdsInvMaestro, {}, nullptr, true));
}

TEST_F(Documentos, SinPreguntarVaALaImpresoraEnFormaContinua) {
    ElegirImpresora();
    QString formato = QStringLiteral("11");
    QString columnas;
    PrepararImpresionInventario(formato, columnas);
    LlenarImpresionInventario(kDocumento, 1, columnas, kFecha);
    // With false as last argument the dialog is skipped even though one is installed, and the
    // output goes to the printer. The sets must be prepared and filled beforehand, because this
    // routine receives them ready.
    EXPECT_TRUE(ImprimirConFormato(11, &dm_.CdsInvDetalle, &dm_.CdsInvMaestro, QDateTime(kFecha, QTime()),
                                   &dm_.CdsInvMaestro, false));
    EXPECT_EQ(dialogos_, 0);
    ASSERT_EQ(impresora_->trabajos.size(), 1);
    EXPECT_EQ(impresora_->Indice(), 0);
    ASSERT_FALSE(impresora_->asignados.empty());
    const TAjustesImpresora& a = impresora_->asignados.back();
    // Paper sizes are in tenths of a millimetre, so this is 210 mm wide. The length is not a
    // standard sheet but follows the layout's height: 1050 / 96 * 254 = 2778.
    EXPECT_EQ(a.anchoPapel, 2100);
    EXPECT_TRUE(a.largoFijado && a.anchoFijado);
    // 1050 design pixels at 96 per inch: 277.8 mm.
    EXPECT_NEAR(a.largoPapel, 2778, 1);
    EXPECT_FALSE(a.horizontal);
}

}  // namespace
