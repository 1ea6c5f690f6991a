// The entry and count import screens offscreen through the menu on copies of
// the shared install, with small files chosen in the screens' file dialog:
// the entries of two documents numbered apart, their eight-digit numbers and
// VAT, a number already used, a database error that keeps nothing beside
// another screen's pending work, the full count lines against the stock,
// the barcode and count screen's tabs, document and numbering over two runs,
// the barcode tally, the screens without a count type, and the progress
// window while the rows are written.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/interchange/UntGuardarProgreso.h"
#include "backoffice/inventory/UntPsImportacionInventario.h"
#include "printing/UntImpresorFormas.h"
#include "tests/backoffice/inventory/PruebaCaptura.h"
#include "tests/support/EntornoQt.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <set>

using namespace datos;

namespace {

using prueba::Esperar;

QUORVI_ENTORNO(new prueba::EntornoQt);

// A run has two steps on the same button: Leer presses it while it says "Importar", and Guardar
// presses it again once it says "Guardar". The stock laid down in SetUp is what every count is
// measured against, so the expected differences depend on it.
class Importar : public prueba::PruebaCaptura {
protected:
    void SetUp() override {
        // The base goes first because the entry below needs the database it prepares.
        PruebaCaptura::SetUp();
        // Five units of PANELA at 100 ten days ago; ARROZ has none.
        Ejecutar(prueba::EntradaDirecta(QStringLiteral("EB  00000090"), Dia(-10), 5));
    }
    // Dates are taken relative to today, so the tests do not age; a negative number gives a past
    // day.
    static QString Dia(int dias) { return QDate::currentDate().addDays(dias).toString(Qt::ISODate); }

    // The file is closed, and so flushed, when QFile goes out of scope on return, before any
    // screen reads it. The text is written as UTF-8, and the same name overwrites the earlier
    // content.
    QString Archivo(const QString& nombre, const QString& contenido) {
        const QString ruta = carpeta_ + u'/' + nombre;
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido.toUtf8());
        return ruta;
    }
    // "Importar" with the file chosen in the screen's dialog (its filters kept).
    void Leer(TFrmImportaciones* f, const QString& ruta) {
        // The timer is queued before the click because the file dialog is modal and click() does
        // not return until it closes; the lambda runs inside the dialog's own event loop. A failed
        // ASSERT there leaves only the lambda, not the test.
        QTimer::singleShot(0, [this, ruta] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // The filters are copied now, since the dialog may be gone after it is accepted.
            filtros_ = d->nameFilters();
            d->setDirectory(QFileInfo(ruta).absolutePath());
            // fileNameEdit is the object name of the name field in Qt's own file dialog; a native
            // dialog has no such child. The directory is set first and the bare name is then
            // resolved against it.
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(ruta).fileName());
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object, and directly, so that the dialog closes before the lambda ends.
            QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        });
        f->BtBtnAceptar()->click();
        Esperar();
        // The changed caption shows that the reading is over and that the next click will write.
        ASSERT_EQ(f->BtBtnAceptar()->text(), u"Guardar");
    }
    // To be called after Leer only: while the button still says "Importar" the same click would
    // open the file dialog, with nothing arranged to answer it.
    void Guardar(TFrmImportaciones* f) {
        f->BtBtnAceptar()->click();
        Esperar();
    }
    // The error list's lines about rows.
    static QStringList Errores(TFrmImportaciones* f) {
        QStringList lineas;
        // Whatever comes before "Linea No " is cut off and lines without it are dropped, so the
        // tests compare only the row messages, in the order they were listed.
        for (const QString& l : f->TextoErrores().split(u'\n'))
            if (l.contains(QStringLiteral("Linea No ")))
                lineas << l.mid(l.indexOf(QStringLiteral("Linea No ")));
        return lineas;
    }
    // donde is put into the statement as it is, as an SQL condition. The fixed order by document
    // and line lets the tests compare whole lists; each row comes back as its fields joined by
    // '|'.
    QStringList Lineas(const QString& donde) {
        return Filas(QStringLiteral("SELECT DOCUMENTO, CONSECUTIVO, CODIGO, CANTIDAD, CLASE, TIPO, VALOR_TOTAL FROM "
                                    "TRANSACCIONES_INVENTARIO WHERE ") +
                     donde + QStringLiteral(" ORDER BY DOCUMENTO, CONSECUTIVO"));
    }

    // The name filters of the dialog that Leer answered last.
    QStringList filtros_;
};

// A line of an import file: its cells separated by ';' (for the entry and
// count files DOCUMENTO;FECHA;CODIGO;SUBCODIGO;CANTIDAD;PRECIO_UNITARIO;
// CONCEPTO;NOMBRE;REFERENCIA;CODIGO_BARRAS;TARIFA_IVA;TIPO;NUMERO), '@'
// standing for the date dias from today.
QString Fila(const char* celdas, int dias = 0) {
    // Every '@' is replaced, so no other cell may contain one. Markers such as %1 pass through
    // untouched, which lets callers fill in cells with arg() afterwards.
    return QString::fromUtf8(celdas).replace(
               u'@', QDate::currentDate().addDays(dias).toString(QStringLiteral("dd/MM/yyyy"))) +
           QStringLiteral("\r\n");
}

TEST_F(Importar, CadaOpcionAbreSuPantallaConSuTituloYSuArchivo) {
    struct Caso {
        int opcion;
        const char* clase;
        const char* titulo;
        const char* archivo;
    };
    // The concrete class is compared by name because all four screens are opened through their
    // common base; a menu option wired to the wrong screen would otherwise go unnoticed.
    const Caso casos[] = {
        {1257, "TFrmPsImportacionEntradas", "Importación de entradas de bodega", "ImportaTraslado.txt"},
        {1258, "TFrmPsImportacionAjusteFisico", "Importación de ajustes por inventario físico", "ImportaTraslado.txt"},
        {1259, "TFrmPsImportacionAjusteFisicoAutomatica",
         "Importación de ajustes por inventario físico (Código de barras/cantidad)", "AjusteAutomatico.txt"},
        {1260, "TFrmPsImportacionAjusteFisicoXCodBarras",
         "Importación de ajustes de inventario físico por código de barras", "AjusteAutomaticoBarras.txt"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opcion);
        QPointer<TFrmImportacionInventario> f = AbrirPantalla<TFrmImportacionInventario>(c.opcion);
        ASSERT_TRUE(f);
        EXPECT_STREQ(f->metaObject()->className(), c.clase);
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(f->ArchivoOmision, QLatin1String(c.archivo));
        EXPECT_EQ(f->BtBtnAceptar()->text(), u"Importar");
        // The barcode and count screen reads with the default formats: its data tab shows.
        QTabWidget* tabs = f->PCTransferencias();
        const bool automatica = c.opcion == 1259;
        // Option 1259 hides its first tab, so it has to start on tab 1; the others start on tab 0.
        EXPECT_EQ(tabs->isTabVisible(0), !automatica);
        EXPECT_EQ(tabs->currentIndex(), automatica ? 1 : 0);
        prueba::Capturar(marco_.get(), QStringLiteral("importacion_%1.png").arg(c.opcion));
        f->BtBtnCancelar()->click();
        Esperar();
        // Cancelling must destroy the screen, not just hide it, before the next option is opened.
        EXPECT_TRUE(f.isNull());
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Importar, EntradasDeDosDocumentosNumeradasAparteConSuNumeroDeOchoDigitos) {
    // The rows of D1 and D2 are interleaved to show that lines are numbered by document and not by
    // file order. Row 1 brings a name, barcode and VAT that differ from the product's; row 3 has
    // no code and is found by its reference R-101; row 4 names a product that does not exist.
    const QString ruta =
        Archivo(QStringLiteral("entradas.txt"),
                Fila("D1;@;100;1;1;1000;COMPRA;;OTRA;X;5;EN;1", -1) + Fila("D2;@;101;1;2;500;COMPRA;;;;;EN;2", -1) +
                    Fila("D1;@;;;3;100;COMPRA;;R-101;;;EN;1", -1) + Fila("D9;@;555;1;1;10;COMPRA;;;;;EN;3", -1));
    QPointer<TFrmPsImportacionEntradas> f = AbrirPantalla<TFrmPsImportacionEntradas>(1257);
    ASSERT_TRUE(f);
    Leer(f, ruta);
    // Three of the four rows are accepted; the unknown product is listed and does not hold back
    // the rest.
    EXPECT_EQ(f->CdsImportacion.RecordCount(), 3);
    EXPECT_EQ(
        Errores(f),
        QStringList{QStringLiteral("Linea No 4: El artículo no se encuentra creado en la base de datos '555  1'")});
    f->PCTransferencias()->setCurrentIndex(1);
    prueba::Capturar(marco_.get(), QStringLiteral("importacion_1257_datos.png"));
    f->PCTransferencias()->setCurrentIndex(2);
    prueba::Capturar(marco_.get(), QStringLiteral("importacion_1257_errores.png"));
    Guardar(f);
    EXPECT_TRUE(f.isNull()) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // The file's NUMERO gives the document number, padded to eight digits, and the lines start
    // from 1 in each: D1 has 1 x 1000 = 1000 and 3 x 100 = 300, D2 has 2 x 500 = 1000. The
    // STARTING condition leaves out the EB entry made in SetUp, which has the same TIPO.
    EXPECT_EQ(
        Lineas(QStringLiteral("TIPO = 'EB' AND DOCUMENTO STARTING 'EN'")),
        (QStringList{QStringLiteral("EN  00000001|1|100|1|E|EB|1000"), QStringLiteral("EN  00000001|2|101|3|E|EB|300"),
                     QStringLiteral("EN  00000002|1|101|2|E|EB|1000")}));
    // The product's reference, barcode and VAT, whatever the file said; 19 % of 1000.00.
    EXPECT_EQ(Filas(QStringLiteral("SELECT REFERENCIA, CODIGO_BARRAS, TARIFA_IVA, VALOR_IVA, NOMBRE, CONCEPTO FROM "
                                   "TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = 'EN  00000001' AND CONSECUTIVO = 1 "
                                   "AND FECHA = '%1'")
                        .arg(Dia(-1))),
              QStringList{QStringLiteral("R-100|7700100|19|190|ARROZ|COMPRA")});
    // No consecutive moves on.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'EN'")), u"00000001");

    // The same number again: every row of its document is refused.
    f = AbrirPantalla<TFrmPsImportacionEntradas>(1257);
    ASSERT_TRUE(f);
    Leer(f, ruta);
    // Both documents are now in the movement, so their three rows are refused one by one. Row 4
    // keeps its product error, since its document was never stored.
    EXPECT_EQ(Errores(f),
              (QStringList{QStringLiteral("Linea No 1: El documento ya está registrado en el movimiento 'D1'"),
                           QStringLiteral("Linea No 2: El documento ya está registrado en el movimiento 'D2'"),
                           QStringLiteral("Linea No 3: El documento ya está registrado en el movimiento 'D1'"),
                           QStringLiteral("Linea No 4: El artículo no se encuentra creado en la base de "
                                          "datos '555  1'")}));
    EXPECT_EQ(f->CdsImportacion.RecordCount(), 0);
    f->BtBtnCancelar()->click();
    Esperar();
}

TEST_F(Importar, UnErrorDeLaBaseAlGrabarNoDejaNadaYLaPantallaSigueAbierta) {
    Principal();
    // Another screen's work, not yet committed.
    TTransaccionPantalla otra(DMGlobal());
    // Left pending on purpose: the failed writing rolls back and the retry commits, and neither
    // may carry this row with it.
    fb::Query(otra.Base(), otra.Transaccion(),
              QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, TIPO) VALUES (77, 'CAJA', 'Unidad')"))
        .ExecQuery();
    // PANELA's lines are refused while unit 99 exists.
    Ejecutar(QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, TIPO) VALUES (99, 'BLOQUEO', 'Unidad')"));
    Ejecutar(QStringLiteral("CREATE EXCEPTION E_IMPORTACION_PRUEBA 'linea rechazada'"));
    // The refusal hangs on a row of UNIDAD so that it can be lifted later by deleting that row,
    // without dropping the trigger while the screen is open.
    Ejecutar(
        QStringLiteral("CREATE TRIGGER T_IMPORTACION_PRUEBA FOR TRANSACCIONES_INVENTARIO BEFORE INSERT AS "
                       "BEGIN IF (NEW.CODIGO = 101 AND EXISTS (SELECT 1 FROM UNIDAD WHERE CODIGO = 99)) THEN "
                       "EXCEPTION E_IMPORTACION_PRUEBA; END"));
    // The product that is accepted goes first. One line has therefore been written when the second
    // is refused, and finding none afterwards proves the rollback.
    const QString ruta = Archivo(QStringLiteral("conteo.txt"),
                                 Fila("D1;@;100;1;4;50;CONTEO;;;;;IF;7") + Fila("D1;@;101;1;1;100;CONTEO;;;;;IF;7"));
    QPointer<TFrmPsImportacionAjusteFisico> f = AbrirPantalla<TFrmPsImportacionAjusteFisico>(1258);
    ASSERT_TRUE(f);
    Leer(f, ruta);
    ASSERT_EQ(f->CdsImportacion.RecordCount(), 2);
    Guardar(f);
    // After the error the screen stays open with its rows read and its button still on "Guardar",
    // ready for another try.
    ASSERT_FALSE(f.isNull());
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | ")) && mensajes_[0].contains(u"linea rechazada"))
        << mensajes_[0].toStdString();
    EXPECT_EQ(f->BtBtnAceptar()->text(), u"Guardar");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")), u"0");
    // The product's running total of entries has to go back together with the line that raised it.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COALESCE(ENTRADAS, 0) FROM PRODUCTO WHERE CODIGO = 100")), u"0");
    // Once the database takes it, the same screen stores the run.
    Ejecutar(QStringLiteral("DELETE FROM UNIDAD WHERE CODIGO = 99"));
    mensajes_.clear();
    // The retry uses the rows already in memory; the file is not read again.
    Guardar(f);
    EXPECT_TRUE(f.isNull()) << mensajes_.join(u'\n').toStdString();
    // Each count becomes a difference: ARROZ 4 - 0 = 4, an entry of 4 x 50 = 200; PANELA 1 - 5 =
    // -4, an exit of -4 x 100 = -400.
    EXPECT_EQ(Lineas(QStringLiteral("TIPO = 'IF'")), (QStringList{QStringLiteral("IF  00000007|1|100|4|E|IF|200"),
                                                                  QStringLiteral("IF  00000007|2|101|-4|S|IF|-400")}));
    // The other screen's row is still its own to commit.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO = 77")), u"0");
    otra.Confirmar();
    // The row appears only with its own commit, so the import neither committed it nor undid it.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO = 77")), u"1");
}

TEST_F(Importar, ElConteoCompletoQuedaComoDiferenciaConLaExistencia) {
    // A count of 0 is valid and a negative one is not: the first two rows are kept and the third
    // is refused, although its product was accepted in row 2.
    const QString ruta = Archivo(QStringLiteral("conteo.txt"), Fila("C1;@;101;1;0;100;CONTEO;;;;;IF;3") +
                                                                   Fila("C1;@;100;1;0;100;CONTEO;;;;;IF;3") +
                                                                   Fila("C1;@;100;1;-2;100;CONTEO;;;;;IF;3"));
    QPointer<TFrmPsImportacionAjusteFisico> f = AbrirPantalla<TFrmPsImportacionAjusteFisico>(1258);
    ASSERT_TRUE(f);
    Leer(f, ruta);
    EXPECT_EQ(Errores(f),
              QStringList{QStringLiteral("Linea No 3: El valor del campo cantidad no debe ser menor que cero '-2'")});
    Guardar(f);
    EXPECT_TRUE(f.isNull()) << mensajes_.join(u'\n').toStdString();
    // PANELA gives 0 - 5 = -5, worth -500. ARROZ gives 0 - 0 = 0 and still gets its line, with
    // class E: a difference of zero counts as an entry.
    EXPECT_EQ(Lineas(QStringLiteral("TIPO = 'IF'")), (QStringList{QStringLiteral("IF  00000003|1|101|-5|S|IF|-500"),
                                                                  QStringLiteral("IF  00000003|2|100|0|E|IF|0")}));
    // The count itself is not stored; the stock is the count now.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF' AND "
                                   "COALESCE(CONTEO, 0) <> 0")),
              u"0");
    // The balance at the end of today is the count itself: the 5 units of stock less the 5 of the
    // adjustment.
    EXPECT_EQ(Valor(QStringLiteral("SELECT EXISTENCIA FROM SALDOSALDIA(101, 1, '%1')").arg(Dia(0))), u"0");
    // The number 3 came from the file, so the type's own consecutive does not move.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'IF'")), u"00000001");
}

// The barcode and count file: the count in the fifth column, the barcode in the tenth.
QString BarrasCantidad(const QString& barras, const QString& conteo) {
    // The count fills %1 and the barcode %2. The code, date, type and number are left blank, and
    // the screen has to supply them by itself.
    return Fila(";;;;%1;;CONTEO DE BODEGA;;;%2").arg(conteo).arg(barras);
}

// Each run used the type's stored consecutive and never moved it: a second
// run the same day collided with the first.
TEST_F(Importar, DosCorridasDeBarrasYCantidadGuardanDosDocumentosConsecutivos) {
    // An unknown barcode sits between two good ones, to show that it neither stops the reading nor
    // takes a line number.
    const QString ruta =
        Archivo(QStringLiteral("automatico.txt"), BarrasCantidad(QStringLiteral("7700101"), QStringLiteral("3")) +
                                                      BarrasCantidad(QStringLiteral("999"), QStringLiteral("1")) +
                                                      BarrasCantidad(QStringLiteral("7700100"), QStringLiteral("2")));
    // Both passes read the same file in a new screen. The second can only get number 2 if the
    // first moved the consecutive on.
    for (const char* numero : {"IF  00000001", "IF  00000002"}) {
        SCOPED_TRACE(numero);
        QPointer<TFrmPsImportacionAjusteFisicoAutomatica> f =
            AbrirPantalla<TFrmPsImportacionAjusteFisicoAutomatica>(1259);
        ASSERT_TRUE(f);
        Leer(f, ruta);
        EXPECT_EQ(Errores(f), QStringList{QStringLiteral("Linea No 2: El artículo no está creado no esta creado en la "
                                                         "base de datos. Código de barras '999'")});
        Guardar(f);
        EXPECT_TRUE(f.isNull()) << mensajes_.join(u'\n').toStdString();
        EXPECT_EQ(Lineas(QStringLiteral("DOCUMENTO = '%1'").arg(QLatin1String(numero))).size(), 2);
    }
    // Today's date, the product's cost, the file's concept; the second run
    // counted against the first one's result.
    EXPECT_EQ(
        Lineas(QStringLiteral("TIPO = 'IF'")),
        (QStringList{QStringLiteral("IF  00000001|1|101|-2|S|IF|-200"), QStringLiteral("IF  00000001|2|100|2|E|IF|0"),
                     QStringLiteral("IF  00000002|1|101|0|E|IF|0"), QStringLiteral("IF  00000002|2|100|0|E|IF|0")}));
    // Two runs of two accepted rows make four lines.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF' AND FECHA = "
                                   "'%1' AND CONCEPTO = 'CONTEO DE BODEGA'")
                        .arg(Dia(0))),
              u"4");
    // From 1 to 3: one step for each run, not one for each line.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'IF'")), u"00000003");
}

TEST_F(Importar, UnCodigoDeBarrasPorLineaSeCuentaPorCodigo) {
    // The file holds bare barcodes, with PANELA's three readings split by an unknown code, so the
    // tally has to work on rows that are not next to each other.
    const QString ruta =
        Archivo(QStringLiteral("barras.txt"), QStringLiteral("7700101\r\n7700101\r\n999\r\n7700101\r\n7700100\r\n"));
    QPointer<TFrmPsImportacionAjusteFisicoXCodBarras> f = AbrirPantalla<TFrmPsImportacionAjusteFisicoXCodBarras>(1260);
    ASSERT_TRUE(f);
    Leer(f, ruta);
    // Text files only.
    EXPECT_EQ(filtros_, QStringList{QStringLiteral("Texto separado por punto y coma (*.txt *.prn)")});
    EXPECT_EQ(
        Errores(f),
        QStringList{QStringLiteral("Linea No 3: El artículo no está creado en la base de datos. Código de barras")});
    // Two known codes leave two tallied rows, and only these become import lines; the unknown 999
    // is not tallied.
    EXPECT_EQ(f->Conteo().CdsAcumulado.RecordCount(), 2);
    ASSERT_EQ(f->CdsImportacion.RecordCount(), 2);
    f->PCTransferencias()->setCurrentIndex(1);
    prueba::Capturar(marco_.get(), QStringLiteral("importacion_1260_datos.png"));
    Guardar(f);
    EXPECT_TRUE(f.isNull()) << mensajes_.join(u'\n').toStdString();
    // Three lines of PANELA are one count of 3 against its stock of 5.
    EXPECT_EQ(Lineas(QStringLiteral("TIPO = 'IF'")), (QStringList{QStringLiteral("IF  00000001|1|101|-2|S|IF|-200"),
                                                                  QStringLiteral("IF  00000001|2|100|1|E|IF|0")}));
    // The file has no concept of its own, so the lines carry the screen's fixed text, and the name
    // comes from the product.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF' AND CONCEPTO = "
                                   "'AJUSTE POR INVENTARIO FISICO POR IMPORTACION' AND NOMBRE = 'PANELA'")),
              u"1");
    // The automatic type moves on with the lines, in their commit.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'IF'")), u"00000002");
}

// The barcode screen moved its type's consecutive on after its commit, on
// the global transaction: a failed writing still took a number.
TEST_F(Importar, ElConsecutivoDeLasBarrasVaConLasLineasAunAlFallar) {
    Ejecutar(QStringLiteral("CREATE EXCEPTION E_IMPORTACION_PRUEBA 'linea rechazada'"));
    // Only ARROZ is refused. Its barcode is second in the file, so PANELA's line goes in first and
    // has to be undone.
    Ejecutar(
        QStringLiteral("CREATE TRIGGER T_IMPORTACION_PRUEBA FOR TRANSACCIONES_INVENTARIO BEFORE INSERT AS "
                       "BEGIN IF (NEW.CODIGO = 100) THEN EXCEPTION E_IMPORTACION_PRUEBA; END"));
    QPointer<TFrmImportacionInventario> f = AbrirPantalla<TFrmImportacionInventario>(1260);
    ASSERT_TRUE(f);
    Leer(f, Archivo(QStringLiteral("barras.txt"), QStringLiteral("7700101\r\n7700100\r\n")));
    ASSERT_EQ(f->CdsImportacion.RecordCount(), 2);
    Guardar(f);
    ASSERT_FALSE(f.isNull());
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].contains(u"linea rechazada")) << mensajes_[0].toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")), u"0");
    // The number is still 1 because the consecutive moves in the same transaction as the lines and
    // is rolled back with them.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'IF'")), u"00000001");
    f->BtBtnCancelar()->click();
    Esperar();
    EXPECT_TRUE(f.isNull());
    // Checked again after closing, since leaving the screen must not commit a leftover change of
    // the number either.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'IF'")), u"00000001");
}

TEST_F(Importar, SinTipoDeInventarioFisicoLasPantallasDeBarrasListanElRechazo) {
    // Without any type of this kind neither barcode screen can find a document to number its
    // lines, and each must list the refusal in place of raising a message.
    Ejecutar(QStringLiteral("DELETE FROM LISTA_DOCUMENTOS WHERE TIPO_DOCUMENTO = 'IF'"));
    QPointer<TFrmImportacionInventario> f = AbrirPantalla<TFrmImportacionInventario>(1259);
    ASSERT_TRUE(f);
    Leer(f, Archivo(QStringLiteral("automatico.txt"), BarrasCantidad(QStringLiteral("7700101"), QStringLiteral("3"))));
    EXPECT_EQ(Errores(f), QStringList{QStringLiteral("Linea No 1: No existe un documento de tipo Inventario Fisico. "
                                                     "Por favor verifique. ''")});
    f->BtBtnCancelar()->click();
    Esperar();

    f = AbrirPantalla<TFrmImportacionInventario>(1260);
    ASSERT_TRUE(f);
    Leer(f, Archivo(QStringLiteral("barras.txt"), QStringLiteral("7700101\r\n7700100\r\n")));
    EXPECT_EQ(Errores(f),
              (QStringList{
                  QStringLiteral("Linea No 3: No existe un documento de tipo Inventario Fisico. Por favor verifique. "),
                  QStringLiteral("Linea No 3: El campo TIPO debe tener un valor."),
                  QStringLiteral("Linea No 3: No existe un documento de tipo Inventario Fisico. Por favor verifique. "),
                  QStringLiteral("Linea No 3: El campo TIPO debe tener un valor.")}));
    EXPECT_EQ(f->CdsImportacion.RecordCount(), 0);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // With no accepted row the button still works: the screen closes and nothing is written.
    Guardar(f);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'IF'")), u"0");
}

TEST_F(Importar, ElProgresoCuentaYSePintaMientrasSeGrabanLasFilas) {
    // Enough rows for the progress window to be seen at several values while they are written.
    constexpr int kFilas = 120;
    QString contenido;
    // All rows are of one product and one document, with counts from 0 to 119; arg() fills the %1
    // that Fila left in place.
    for (int i = 0; i < kFilas; ++i)
        contenido += Fila("P1;@;101;1;%1;100;CONTEO;;;;;IF;9").arg(QString::number(i));
    QPointer<TFrmPsImportacionAjusteFisico> f = AbrirPantalla<TFrmPsImportacionAjusteFisico>(1258);
    ASSERT_TRUE(f);
    Leer(f, Archivo(QStringLiteral("conteo.txt"), contenido));
    ASSERT_EQ(f->CdsImportacion.RecordCount(), kFilas);
    // What the progress window shows each time the program gets to its events.
    std::set<int> barras;
    // Sets keep each distinct value once, so their size tells how many different states of the
    // window were seen.
    std::set<QString> adicionados;
    std::set<int> maximos;
    int pintadas = 0;
    QTimer muestreo;
    QObject::connect(&muestreo, &QTimer::timeout, [&] {
        // The window belongs to the screen and exists only for a while, so each tick looks for it
        // among the top-level widgets and does nothing when it is not there.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TfrmGuardarProgreso*>(w); p && p->isVisible()) {
                barras.insert(p->PbProgreso()->value());
                adicionados.insert(p->Contador(QStringLiteral("Adicionados:"))->text());
                maximos.insert(p->PbProgreso()->maximum());
                // One picture at half way, when the bar stands at 60 of 120.
                if (p->PbProgreso()->value() == kFilas / 2)
                    prueba::Capturar(p, QStringLiteral("importacion_progreso.png"));
                ++pintadas;
            }
    });
    // A timer of 0 ms fires whenever events are processed. It can sample during the writing only
    // if the program goes back to its events between rows; a run that blocked throughout would
    // leave the sets empty.
    muestreo.start(0);
    Guardar(f);
    muestreo.stop();
    EXPECT_TRUE(f.isNull()) << mensajes_.join(u'\n').toStdString();
    // More than two samples and more than two distinct values show that both the bar and the
    // counter moved, not just that the window appeared.
    EXPECT_GT(pintadas, 2);
    EXPECT_GT(barras.size(), 2u);
    EXPECT_GT(adicionados.size(), 2u);
    // At some moment the bar's maximum was the number of rows, so its value can be read as rows
    // done.
    EXPECT_EQ(maximos.count(kFilas), 1u);
    // The count and the highest line number must both be 120, which would differ if a number were
    // skipped. A single arg() fills both %1 markers.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) || '|' || MAX(CONSECUTIVO) FROM TRANSACCIONES_INVENTARIO WHERE "
                                   "DOCUMENTO = 'IF  00000009'")),
              QStringLiteral("%1|%1").arg(kFilas));
}

}  // namespace
