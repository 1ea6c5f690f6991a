// The base import screen offscreen on copies of the shared install, through a
// small derived screen of units: its creation, a reading with failed rows,
// the formats of its tab, the writing step with its progress window, the
// error list's printing, and what closing without saving leaves.
#include "backoffice/interchange/UntGuardarProgreso.h"
#include "backoffice/interchange/UntImportaciones.h"
#include "common/DBLista.h"
#include "printing/UntPsPreviewInformes.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

namespace {

using prueba::Esperar;

QUORVI_ENTORNO(new prueba::EntornoQt);

// Units as a derived screen declares them: a code with a unique index, a
// name, an abbreviation the check requires, and a date and a value that
// only the formats read.
class TFrmImportacionUnidades : public TFrmImportaciones {
public:
    // ElegirOrigen hands this path over in place of asking a user, so it has to be set before the
    // button that reads is clicked.
    QString archivo;
    bool cancelar = false;
    QStringList grabadas;

    // The fields follow the order of the columns in the test files. CrearConjunto needs them
    // declared already, and the index is added to the set it creates. SIGLA takes 5 characters and
    // NOMBRE 20, so the rows of the tests have to fit in them.
    TFrmImportacionUnidades() {
        CdsImportacion.AddField(QStringLiteral("CODIGO"), datos::ftInteger);
        CdsImportacion.AddField(QStringLiteral("NOMBRE"), datos::ftString, 20);
        CdsImportacion.AddField(QStringLiteral("SIGLA"), datos::ftString, 5);
        CdsImportacion.AddField(QStringLiteral("FECHA"), datos::ftDate);
        CdsImportacion.AddField(QStringLiteral("VALOR"), datos::ftFloat);
        CrearConjunto();
        CdsImportacion.AddIndex(QStringLiteral("IxCodigo"), QStringLiteral("CODIGO"), datos::ixUnique);
        // A row that ends before its third cell leaves SIGLA null, as "903;SIN SIGLA" does.
        // Throwing keeps the row out of the set and gives the error list its text.
        CdsImportacion.BeforePost = [](datos::TDataSet& ds) {
            const datos::TField& sigla = ds.FieldByName(QStringLiteral("SIGLA"));
            if (sigla.IsNull())
                throw plataforma::Error(
                    QStringLiteral("El campo SIGLA no puede quedar vacío: '%1'").arg(sigla.AsString()));
        };
    }

protected:
    // False stands for a user who gave up choosing, and leaves both output arguments as they were.
    // Otherwise the origin follows from the extension, so a test selects the reader through the
    // name of the file.
    bool ElegirOrigen(QString& ruta, TOrigenImportacion& origen) override {
        if (cancelar)
            return false;
        ruta = archivo;
        origen = OrigenPorExtension(archivo);
        return true;
    }
    // It writes the current record of CdsImportacion and nothing else: moving through the records
    // belongs to the caller. The insert runs in the transaction received and does not confirm it.
    // An error of the database leaves through ExecQuery, and the screen turns it into a warning
    // for that row.
    void GrabarFila(TTransaccionPantalla& tr) override {
        fb::Query q(tr.Base(), tr.Transaccion(),
                    QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA) VALUES (:CODIGO, :NOMBRE, :SIGLA)"));
        q.ParamByName(QStringLiteral("CODIGO")) = CdsImportacion.FieldByName(QStringLiteral("CODIGO")).AsInteger();
        q.ParamByName(QStringLiteral("NOMBRE")) = CdsImportacion.FieldByName(QStringLiteral("NOMBRE")).AsString();
        q.ParamByName(QStringLiteral("SIGLA")) = CdsImportacion.FieldByName(QStringLiteral("SIGLA")).AsString();
        q.ExecQuery();
        // The code is noted after ExecQuery, so a row that the database refuses does not appear
        // here.
        grabadas << CdsImportacion.FieldByName(QStringLiteral("CODIGO")).AsString();
    }
};

// Watches the progress windows that show.
class VigiaProgreso : public QObject {
public:
    // A filter on the application object sees the events of its widgets, so the progress window
    // can be noticed although the screen creates it internally. Only windows shown during the life
    // of this object are counted.
    VigiaProgreso() { qApp->installEventFilter(this); }
    ~VigiaProgreso() override { qApp->removeEventFilter(this); }
    int mostradas = 0;
    // It starts as true, so a test that expects false passes only if a progress window was shown
    // and the main window was already disabled at that moment.
    bool principalHabilitada = true;
    // Optional and not owned: while it is null the windows are counted and principalHabilitada is
    // left alone.
    QWidget* principal = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<TfrmGuardarProgreso*>(o)) {
            ++mostradas;
            if (principal)
                principalHabilitada = principal->isEnabled();
        }
        // False lets the event go on to its receiver; returning true would swallow it.
        return false;
    }
};

class ImportacionesTest : public prueba::PruebaBackroom {
protected:
    // Writes the file, then opens a screen that will read it. The default name is the same for
    // each call, so a second call replaces the first file. Screens destroy themselves when they
    // close: the pointer returned is good only until then, and tests that go further keep a
    // QPointer.
    TFrmImportacionUnidades* Abrir(const QByteArray& contenido = {}, const QString& nombre = QStringLiteral("u.txt")) {
        Principal();
        auto* f = new TFrmImportacionUnidades;
        f->archivo = carpeta_ + u'/' + nombre;
        QFile archivo(f->archivo);
        // EXPECT is used because an ASSERT can only stand in a function that returns nothing.
        EXPECT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(contenido);
        archivo.close();
        marco_->AgregarPantalla(f);
        Esperar();
        return f;
    }
    // Tests compare this with the count taken at their start, so they do not depend on how many
    // units the installation brings.
    int Unidades() { return Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD")).toInt(); }
};

const QByteArray kUnidades =
    "901;CAJA;CJ\r\n"
    "902;PAQUETE;PQ\r\n"
    "902;DOBLE;DB\r\n"
    "903;SIN SIGLA\r\n"
    "1;REPETIDA EN LA BASE;RB\r\n";

TEST_F(ImportacionesTest, AlCrearseMuestraLosFormatosPorOmision) {
    TFrmImportacionUnidades* f = Abrir();
    QTabWidget* tabs = f->PCTransferencias();
    EXPECT_EQ(tabs->currentIndex(), 0);
    QStringList titulos;
    for (int i = 0; i < tabs->count(); ++i)
        titulos << tabs->tabText(i);
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Formatos"), QStringLiteral("Datos a transferir"),
                                    QStringLiteral("Lista de errores")}));
    auto* cb = prueba::H<QComboBox>(f, "CbFormatoFecha");
    EXPECT_EQ(cb->currentText(), u"DMA");
    EXPECT_EQ(cb->count(), 6);
    struct Caja {
        const char* nombre;
        const char* valor;
    };
    // Each box takes a single character, because the formats hold one sign for each of these
    // roles.
    for (const Caja& c : {Caja{"EdtSepFecha", "/"}, Caja{"EdtSepHora", ":"}, Caja{"EdtDecimal", "."},
                          Caja{"EdtMiles", ","}, Caja{"EdtMoneda", "$"}}) {
        auto* e = prueba::H<QLineEdit>(f, c.nombre);
        EXPECT_EQ(e->text(), QLatin1String(c.valor)) << c.nombre;
        EXPECT_EQ(e->maxLength(), 1) << c.nombre;
    }
    EXPECT_TRUE(prueba::H<QCheckBox>(f, "cbDigAnos")->isChecked());
    EXPECT_TRUE(prueba::H<QCheckBox>(f, "cbCerosFecha")->isChecked());
    EXPECT_FALSE(prueba::H<QWidget>(f, "PnlCalendario")->isVisible());
    EXPECT_EQ(f->ViewImportacion()->property("hojaEstilos").toString(), u"cxEstiloTablaMaestro");
    EXPECT_EQ(f->ViewImportacion()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(f->BtBtnAceptar()->text(), u"Importar");
    EXPECT_EQ(f->EstadoPantalla(), TFrmImportaciones::Estado::Creada);
    // Headings centred, bold, dark magenta, five points above the 10-point text.
    const QTextBlock primero = f->ReListaErrores()->document()->firstBlock();
    EXPECT_EQ(primero.text(), u"Importación de datos");
    EXPECT_EQ(primero.next().text(), u"Lista de errores");
    // The format is taken from the first fragment of text in the block, which exists because the
    // block was just seen to hold the heading.
    const QTextCharFormat titulo = primero.begin().fragment().charFormat();
    EXPECT_EQ(titulo.fontWeight(), QFont::Bold);
    EXPECT_EQ(titulo.foreground().color(), QColor(148, 11, 88));
    EXPECT_EQ(titulo.fontPointSize(), 15);
    // The mask drops the vertical flags, which an alignment value may also carry and which would
    // spoil the comparison.
    EXPECT_EQ(primero.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The screen is an MDI child without border.
    auto* ventana = qobject_cast<QMdiSubWindow*>(f->parentWidget());
    // This has to be an ASSERT, since the next line uses the pointer.
    ASSERT_NE(ventana, nullptr);
    EXPECT_TRUE(ventana->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(ImportacionesTest, LeeListaLosErroresYGuardaLoDemasUnaVez) {
    const int antes = Unidades();
    TFrmImportacionUnidades* f = Abrir(kUnidades);
    // The second click closes and destroys the screen, after which f dangles. The QPointer turns
    // null at that moment, and that is how the test learns of the closing.
    QPointer<TFrmImportaciones> vigilada = f;
    // One button serves both steps: the first click reads the file and changes the caption to
    // "Guardar", the second writes the rows.
    f->BtBtnAceptar()->click();
    Esperar();
    EXPECT_EQ(f->BtBtnAceptar()->text(), u"Guardar");
    EXPECT_EQ(f->CdsImportacion.RecordCount(), 3);
    // Five lines were read, so the counter stands at 6, one past the last, whether or not their
    // rows were accepted.
    EXPECT_EQ(f->NumeroLinea, 6);
    const QString errores = f->TextoErrores();
    EXPECT_TRUE(errores.contains(QStringLiteral("Linea No 3: Este registro ya se encuentra en el archivo")))
        << errores.toStdString();
    EXPECT_TRUE(errores.contains(QStringLiteral("Linea No 4: El campo SIGLA no puede quedar vacío: ''")))
        << errores.toStdString();
    EXPECT_TRUE(errores.contains(QStringLiteral("Errores generados al guardar la información")));
    // Each error line bulleted.
    for (QTextBlock b = f->ReListaErrores()->document()->firstBlock(); b.isValid(); b = b.next())
        if (b.text().startsWith(QStringLiteral("Linea No"))) {
            // A block belongs to a list only if textList() is not null, and that is what draws its
            // bullet.
            EXPECT_NE(b.textList(), nullptr) << b.text().toStdString();
        }
    // Rows that fail while reading go to the list alone; a message box for each would stop the
    // user at every bad line.
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();

    // Installed only now, so that it counts just the window of the writing step.
    VigiaProgreso vigia;
    vigia.principal = marco_.get();
    f->BtBtnAceptar()->click();
    Esperar();
    // Unit 1 is in the store already: one warning with its key, the others written.
    ASSERT_EQ(mensajes_.size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Advertencia | No se pudo guardar el registro 1: ")))
        << mensajes_[0].toStdString();
    EXPECT_EQ(vigia.mostradas, 1);
    EXPECT_FALSE(vigia.principalHabilitada);
    EXPECT_TRUE(marco_->isEnabled());
    EXPECT_TRUE(vigilada.isNull()) << "la pantalla sigue abierta";
    // 901 and 902 are added. The failure of code 1 neither stops the others nor undoes them.
    EXPECT_EQ(Unidades(), antes + 2);
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO || ' ' || NOMBRE || ' ' || SIGLA FROM UNIDAD WHERE CODIGO > 900 "
                                   "ORDER BY CODIGO")),
              (QStringList{QStringLiteral("901 CAJA CJ"), QStringLiteral("902 PAQUETE PQ")}));
}

// The file does have rows, so an empty set proves that nothing was read after the cancelled
// choice. The button moves on to "Guardar" all the same, and writing no rows still shows the
// progress window once and closes the screen without a message.
TEST_F(ImportacionesTest, LecturaCanceladaYGuardarNoEscribeNada) {
    const int antes = Unidades();
    TFrmImportacionUnidades* f = Abrir(kUnidades);
    QPointer<TFrmImportaciones> vigilada = f;
    f->cancelar = true;
    f->BtBtnAceptar()->click();
    Esperar();
    EXPECT_EQ(f->BtBtnAceptar()->text(), u"Guardar");
    EXPECT_TRUE(f->CdsImportacion.IsEmpty());
    VigiaProgreso vigia;
    f->BtBtnAceptar()->click();
    Esperar();
    EXPECT_EQ(vigia.mostradas, 1);
    EXPECT_TRUE(vigilada.isNull());
    EXPECT_EQ(Unidades(), antes);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ImportacionesTest, CerrarSinGuardarNoEscribeNada) {
    const int antes = Unidades();
    // The screen can be left by its Cancel button or by the Escape key. Both rounds first read
    // three acceptable rows, so there is something pending that could be written by mistake.
    for (bool conEscape : {false, true}) {
        TFrmImportacionUnidades* f = Abrir(kUnidades);
        QPointer<TFrmImportaciones> vigilada = f;
        f->BtBtnAceptar()->click();
        Esperar();
        ASSERT_EQ(f->CdsImportacion.RecordCount(), 3);
        if (conEscape) {
            // The key is sent to the button, not to the screen, so this also proves that Escape
            // gets from a focused control to the code that closes the screen.
            f->BtBtnAceptar()->setFocus();
            QTest::keyClick(f->BtBtnAceptar(), Qt::Key_Escape);
        } else {
            f->BtBtnCancelar()->click();
        }
        Esperar();
        EXPECT_TRUE(vigilada.isNull()) << conEscape;
    }
    EXPECT_EQ(Unidades(), antes);
}

TEST_F(ImportacionesTest, OtraPantallaConservaSuTrabajoPendiente) {
    Principal();
    // This stands for another open screen with work not yet confirmed. The imports below must end
    // their own transactions, one by saving and one by cancelling, and leave this one alone.
    TTransaccionPantalla otra(DMGlobal());
    {
        // The inner block ends the query before the transaction is used for anything else.
        fb::Query q(otra.Base(), otra.Transaccion(),
                    QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA) VALUES (950, 'PENDIENTE', 'PE')"));
        q.ExecQuery();
    }
    // Saving one import, cancelling another.
    TFrmImportacionUnidades* f = Abrir("901;CAJA;CJ\r\n");
    f->BtBtnAceptar()->click();
    Esperar();
    f->BtBtnAceptar()->click();
    Esperar();
    TFrmImportacionUnidades* g = Abrir("904;OTRA;OT\r\n");
    g->BtBtnAceptar()->click();
    Esperar();
    g->BtBtnCancelar()->click();
    Esperar();
    {
        // The row is looked for inside the same transaction, which sees its own unconfirmed
        // insert. Had either import rolled this work back, the count would be 0.
        fb::Query q(otra.Base(), otra.Transaccion(), QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO = 950"));
        q.ExecQuery();
        EXPECT_EQ(q.FieldAt(0).AsInteger(), 1);
    }
    // Once confirmed, 950 stands beside 901, which the first import saved. 904 is missing because
    // its screen was cancelled after reading.
    otra.Confirmar();
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO FROM UNIDAD WHERE CODIGO > 900 ORDER BY CODIGO")),
              (QStringList{QStringLiteral("901"), QStringLiteral("950")}));
}

// Each case: the format controls as the user leaves them, then one row read.
TEST_F(ImportacionesTest, LosFormatosDeLaPestanaLeenLaFila) {
    struct Caso {
        const char* nombre;
        const char* orden;
        const char* sepFecha;
        const char* decimal;
        const char* miles;
        QByteArray fila;
    };
    // The three rows write the same date and value in different ways, so one expected pair serves
    // them all. In the last, the empty separator makes 05032024 split by positions, and the
    // exchanged signs make "1.234,5" mean 1234.5.
    for (const Caso& c : {Caso{"AMD", "AMD", "/", ".", ",", "911;A;A;2024/03/05;1,234.5\r\n"},
                          Caso{"DMA", "DMA", "/", ".", ",", "912;B;B;05/03/2024;1234.5\r\n"},
                          Caso{"sin_separador", "DMA", "", ",", ".", "913;C;C;05032024;1.234,5\r\n"}}) {
        TFrmImportacionUnidades* f = Abrir(c.fila);
        auto* cb = prueba::H<QComboBox>(f, "CbFormatoFecha");
        cb->setCurrentIndex(cb->findText(QLatin1String(c.orden)));
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it itself to reach the code that listens for that choice.
        emit cb->activated(cb->currentIndex());
        prueba::TeclearYSalir(prueba::H<QLineEdit>(f, "EdtSepFecha"), QLatin1String(c.sepFecha));
        prueba::TeclearYSalir(prueba::H<QLineEdit>(f, "EdtDecimal"), QLatin1String(c.decimal));
        prueba::TeclearYSalir(prueba::H<QLineEdit>(f, "EdtMiles"), QLatin1String(c.miles));
        f->BtBtnAceptar()->click();
        Esperar();
        EXPECT_EQ(f->TextoErrores().count(QStringLiteral("Linea No")), 0)
            << c.nombre << f->TextoErrores().toStdString();
        // An ASSERT, because the fields read below need a current record.
        ASSERT_EQ(f->CdsImportacion.RecordCount(), 1) << c.nombre;
        f->CdsImportacion.First();
        EXPECT_EQ(f->CdsImportacion.FieldByName(QStringLiteral("FECHA")).AsDate(), QDate(2024, 3, 5)) << c.nombre;
        EXPECT_EQ(f->CdsImportacion.FieldByName(QStringLiteral("VALOR")).AsFloat(), 1234.5) << c.nombre;
        // Leaving without saving keeps these units out of the database, and the next case opens a
        // screen of its own with the default formats.
        f->BtBtnCancelar()->click();
        Esperar();
    }
    // Regression: the import's date order once stayed in force for every later conversion.
    datos::TClientDataSet otro;
    // This data set has nothing to do with the screen, so it must read the text by the program's
    // usual day-month-year order, not by what the last case left in the tab, where the date had no
    // separator.
    otro.AddField(QStringLiteral("FECHA"), datos::ftDate);
    otro.CreateDataSet();
    otro.Append();
    otro.FieldByName(QStringLiteral("FECHA")).SetAsString(QStringLiteral("05/03/2024"));
    EXPECT_EQ(otro.FieldByName(QStringLiteral("FECHA")).AsDate(), QDate(2024, 3, 5));
}

TEST_F(ImportacionesTest, ArchivoIlegibleSeAvisaYNoLeeNada) {
    // The extension sends this plain text to the workbook reader, which cannot open it. The
    // failure concerns the whole file, so it is told in a message box and not in the list of
    // lines.
    TFrmImportacionUnidades* f = Abrir("esto no es un libro", QStringLiteral("libro.xlsx"));
    f->BtBtnAceptar()->click();
    Esperar();
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | No se pudo leer el archivo ") + f->archivo + u':'))
        << mensajes_[0].toStdString();
    EXPECT_TRUE(f->CdsImportacion.IsEmpty());
    EXPECT_EQ(f->BtBtnAceptar()->text(), u"Guardar");
}

TEST_F(ImportacionesTest, ListaDeErroresSeImprimePorSuMenuYCtrlP) {
    TFrmImportacionUnidades* f = Abrir(kUnidades);
    f->BtBtnAceptar()->click();
    Esperar();
    f->PCTransferencias()->setCurrentIndex(2);
    Esperar();
    for (bool conTeclas : {false, true}) {
        // Declared inside the loop so that the second round cannot pass with the title and texts
        // gathered in the first.
        QString titulo;
        QStringList textos;
        // The preview is modal and holds the program until it closes, so the callback has to be in
        // place before printing is asked for. It gathers what it needs and then calls reject();
        // without that, the trigger or key press below would not return.
        prueba::EnModalDe<TFrmPreviewQuorvi>([&](TFrmPreviewQuorvi* vista) {
            titulo = vista->windowTitle();
            // Pages are numbered from 1.
            for (int n = 1; n <= vista->Informe().NumeroPaginas(); ++n)
                for (const impresion::TTextoPagina& t : vista->Informe().Pagina(n).textos)
                    textos << t.texto;
            vista->reject();
        });
        if (conTeclas) {
            // The shortcut is tried from the list itself, so the list needs the focus first; its
            // tab was brought to the front before the loop for the same reason.
            f->ReListaErrores()->setFocus();
            Esperar();
            QTest::keyClick(f->ReListaErrores(), Qt::Key_P, Qt::ControlModifier);
        } else {
            f->MnuImprimir()->trigger();
        }
        Esperar();
        EXPECT_TRUE(titulo.contains(QStringLiteral("Lista de errores"))) << titulo.toStdString() << conTeclas;
        // The page holds its text in separate pieces, so they are joined with spaces before
        // looking for whole sentences.
        const QString todo = textos.join(u' ');
        EXPECT_TRUE(todo.contains(QStringLiteral("Lista de errores"))) << todo.toStdString();
        EXPECT_TRUE(todo.contains(QStringLiteral("Este registro ya se encuentra en el archivo"))) << todo.toStdString();
    }
    EXPECT_EQ(f->MnuImprimir()->text(), u"Imprimir");
    EXPECT_EQ(f->MnuImprimir()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

TEST_F(ImportacionesTest, VentanaDeProgreso) {
    Principal();
    // The window has a parent as well as this owner. Destroying it through the pointer first
    // removes it from the parent's children, so it is not deleted twice.
    auto progreso = std::make_unique<TfrmGuardarProgreso>(marco_.get());
    EXPECT_EQ(progreso->windowTitle(), u"Guardando información... por favor espere");
    EXPECT_EQ(progreso->BtnCancel()->text(), u"&Cancel");
    for (const char* t : {"Procesados:", "Adicionados:", "Borrados:", "Actualizados:", "Errores:"}) {
        ASSERT_NE(progreso->Contador(QLatin1String(t)), nullptr) << t;
        EXPECT_EQ(progreso->Contador(QLatin1String(t))->text(), u"0") << t;
    }
    progreso->IniciarProgreso();
    EXPECT_TRUE(progreso->isVisible());
    EXPECT_FALSE(marco_->isEnabled());
    // Disabling a widget reaches its children too, and only a child that is a window can be
    // enabled while its parent is not. The progress window has to be such a case, or its own
    // button would be dead.
    EXPECT_TRUE(progreso->isEnabled());
    // A click on the main window reaches nothing while the progress shows.
    bool pulsado = false;
    // Created under a parent already disabled, the button is disabled as well, so the click must
    // not reach the lambda.
    auto* boton = new QPushButton(QStringLiteral("x"), marco_.get());
    QObject::connect(boton, &QPushButton::clicked, [&] { pulsado = true; });
    boton->show();
    QTest::mouseClick(boton, Qt::LeftButton);
    EXPECT_FALSE(pulsado);
    // The values show the order of the arguments: the first goes to "Adicionados:", the fourth to
    // "Errores:" and the fifth to "Procesados:", here 3 + 1 = 4. The counters start as "0" but
    // show two decimals once they are updated.
    progreso->ActualizarValores(3, 0, 0, 1, 4);
    EXPECT_EQ(progreso->Contador(QStringLiteral("Adicionados:"))->text(), u"3.00");
    EXPECT_EQ(progreso->Contador(QStringLiteral("Actualizados:"))->text(), u"0.00");
    EXPECT_EQ(progreso->Contador(QStringLiteral("Borrados:"))->text(), u"0.00");
    EXPECT_EQ(progreso->Contador(QStringLiteral("Errores:"))->text(), u"1.00");
    EXPECT_EQ(progreso->Contador(QStringLiteral("Procesados:"))->text(), u"4.00");
    const int cuadro = progreso->CuadroAnimacion();
    // qWait keeps the event loop running, so the timer of the animation can fire; a plain sleep
    // would leave it on the same frame.
    QTest::qWait(300);
    EXPECT_NE(progreso->CuadroAnimacion(), cuadro) << "la animación no corre";
    // Destroying the window is enough to give the main window back, so the program does not stay
    // disabled when the window goes away without another call.
    progreso.reset();
    EXPECT_TRUE(marco_->isEnabled());
    delete boton;
}

}  // namespace
