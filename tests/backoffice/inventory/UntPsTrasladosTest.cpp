// The transfer screens offscreen through the menu on copies of the shared
// install: the transfer out (option 1271) typed through the picker, finished
// with each transfer setting (no file, the file only, the file and its mail
// to a loopback SMTP sink), refused without a directory, a line the
// database refuses said, leaving without a trace, lines imported from its
// pop-up; the transfer receipt (option 1272) read and stored, refused
// without an ET type, and rolled back whole on a database error with its
// progress window gone.
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/interchange/UntGuardarProgreso.h"
#include "backoffice/interchange/UntPsImportacionEntradaTraslado.h"
#include "backoffice/inventory/UntPsCapturaDocumentosSalidaTraslado.h"
#include "backoffice/inventory/UntPsDatosParaCorreo.h"
#include "backoffice/inventory/UntPsImportacionSalidaTraslado.h"
#include "common/DBCaptura.h"
#include "tests/backoffice/inventory/PruebaCaptura.h"
#include "tests/printing/CorreoPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ServiciosPrueba.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace datos;

namespace {

using prueba::Esperar;

QUORVI_ENTORNO(new prueba::EntornoQt);

// Shared ground for the transfer screens. Recepcion and MetodosTraslado derive from it, so the
// directory, the stock and the helpers below serve the receipt tests too, and a change in SetUp
// reaches all of them.
class Traslado : public prueba::PruebaCaptura {
protected:
    void SetUp() override {
        PruebaCaptura::SetUp();
        // Codes 1 to 3 are the only destinations these tests can use; 1 is the store the lines
        // leave from. The import test depends on 9 being absent, so adding that code would break
        // its refusal.
        for (const char* s : {"INSERT INTO DIRECTORIO (CODIGO, DESCRIPCION) VALUES (1, 'CENTRO')",
                              "INSERT INTO DIRECTORIO (CODIGO, DESCRIPCION) VALUES (2, 'NORTE')",
                              "INSERT INTO DIRECTORIO (CODIGO, DESCRIPCION) VALUES (3, 'SUR')",
                              "UPDATE ALMACEN SET CONTROL_EXISTENCIA = 'N'"})
            Ejecutar(QString::fromLatin1(s));
        // Ten units of PANELA at 100 ten days ago.
        Ejecutar(prueba::EntradaDirecta(QStringLiteral("EB  00000090"),
                                        QDate::currentDate().addDays(-10).toString(Qt::ISODate), 10));
    }
    // Callers assert on the result, because a screen that fails to open comes back null.
    TFrmPsCapturaDocumentosSalidaTraslado* Abrir() {
        auto* f = AbrirCaptura<TFrmPsCapturaDocumentosSalidaTraslado>(1271, QStringLiteral("ST"));
        // Replaces the save dialog, which would otherwise wait for a user. The lambda captures the
        // fixture and reads archivo_ when it is called, so the name only has to be set before the
        // document is finished.
        if (f)
            f->ElegirArchivo = [this] { return archivo_; };
        return f;
    }
    // A line typed as a user types it: the product through the picker, its
    // quantity and destination (a code of the directory).
    void Linea(TFrmPsCapturaDocumentosSalidaTraslado* f, int codigo, const QString& cantidad, const QString& destino) {
        // No column is selected between the three entries: each relies on the grid having moved on
        // to the next cell by itself. The order product, quantity, destination must therefore
        // follow the grid's own.
        TDBCaptura* g = f->ViewCaptura();
        ProductoGrilla(g, codigo);
        Escribir(g, cantidad);
        Escribir(g, destino);
    }
    void Terminar(TFrmPsCapturaDocumentosSalidaTraslado* f) {
        // The answers have to be in place before the Enter below, since the questions come up
        // while that key is being handled.
        ResponderSegun({{QStringLiteral("¿Termino"), mrYes}, {QStringLiteral("Esta seguro"), mrYes}});
        TDBCaptura* g = f->ViewCaptura();
        TClientDataSet& c = f->Documento().CdsCaptura;
        // A line already in insert is the one to finish from; in any other state the cursor first
        // goes to the last line, so the Enter does not land on an earlier one.
        if (c.State() != dsInsert)
            c.Last();
        // Finishing starts from the first column: Enter there with nothing typed brings up the two
        // questions answered above.
        g->SetSelectedIndex(0);
        g->EntrarCelda();
        Tecla(g, Qt::Key_Return);
    }
    // Reads through the screen's own connection and transaction, so it sees lines that are not
    // committed yet. Use it while the form is open; Guardadas is for what remains afterwards.
    QStringList Propias(TFrmPsCapturaDocumentosSalidaTraslado* f, const QString& sql) {
        fb::Query q(f->Datos().Base(), f->Datos().Transaccion(), sql);
        QStringList r;
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            QStringList v;
            // Trimming drops the blanks that pad CHAR columns, so a row reads as 101|-5|2. A
            // column without a value leaves an empty place between two bars, as the VAT rate does
            // in the import test.
            for (int i = 0; i < q.FieldCount(); ++i)
                v << q.FieldAt(i).AsString().trimmed();
            r << v.join(u'|');
        }
        q.Close();
        return r;
    }
    // Called once the document has been finished or abandoned, to tell what really stayed in the
    // database. Ordering by CONSECUTIVO keeps the lines in the order they were typed.
    QStringList Guardadas() {
        return Filas(
            QStringLiteral("SELECT CODIGO, CANTIDAD, ALMACEN_DESTINO FROM TRANSACCIONES_INVENTARIO WHERE "
                           "TIPO = 'ST' ORDER BY CONSECUTIVO"));
    }
    // Name handed back in place of the save dialog's; empty means that no name was chosen.
    QString archivo_;
};

TEST_F(Traslado, LasOpcionesAbrenSusPantallas) {
    // QPointer turns null when the widget is destroyed, which is how these tests find out that a
    // screen has closed itself.
    QPointer<TFrmPsCapturaDocumentosSalidaTraslado> s = AbrirPantalla<TFrmPsCapturaDocumentosSalidaTraslado>(1271);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->windowTitle(), u"Salida de productos");
    EXPECT_EQ(s->CmbTipo()->count(), 1);
    EXPECT_EQ(s->CmbTipo()->itemText(0), u"ST");
    prueba::Capturar(s->window(), QStringLiteral("salida_traslado.png"));
    s->Cerrar();
    QPointer<TFrmPsImportacionEntradaTraslado> e = AbrirPantalla<TFrmPsImportacionEntradaTraslado>(1272);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->windowTitle(), u"Importación entrada por traslado entre almacenes");
    EXPECT_TRUE(e->Disponible());
    prueba::Capturar(e->window(), QStringLiteral("entrada_traslado.png"));
    // allWidgets also returns child widgets, so a pending screen embedded in another window would
    // be found as well as a separate one.
    for (QWidget* w : QApplication::allWidgets())
        EXPECT_EQ(qobject_cast<TFrmPantallaPendiente*>(w), nullptr);
}

// One row of the parameterised test below. The nombre becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores.
struct CasoMetodoPantalla {
    const char* nombre;
    // Pasted into the UPDATE as it stands, so it has to be a complete SQL literal: NULL bare, a
    // value with its own quotes, as in '2'.
    const char* parametro;
    bool elegido;  // a name is chosen in the save dialog
    bool archivo;  // the file is there afterwards
    // Expected message; when empty, messages are not checked at all.
    const char* aviso = "";
};

class MetodosTraslado : public Traslado, public ::testing::WithParamInterface<CasoMetodoPantalla> {};

TEST_P(MetodosTraslado, SeGuardaComoDiceElParametro) {
    const CasoMetodoPantalla& c = GetParam();
    // Set before the screen opens, so the whole document is captured and finished under the same
    // setting.
    Ejecutar(
        QStringLiteral("UPDATE PARAMETROS_GENERALES SET PARAMETROS_TRASFERENCIA = %1").arg(QLatin1String(c.parametro)));
    // The name has no extension, yet trasl.txt is looked for at the end: the screen is expected to
    // add it.
    archivo_ = c.elegido ? carpeta_ + QStringLiteral("/trasl") : QString();
    QPointer<TFrmPsCapturaDocumentosSalidaTraslado> f = Abrir();
    ASSERT_TRUE(f);
    // The two lines take 5 + 2 = 7 of the ten units entered in SetUp. Quantities are typed
    // positive and stored negative, as they leave the store.
    Linea(f, 101, QStringLiteral("5"), QStringLiteral("2"));
    Linea(f, 101, QStringLiteral("2"), QStringLiteral("3"));
    // Each line shows what the database stored.
    EXPECT_EQ(Propias(f, QStringLiteral("SELECT CODIGO, CANTIDAD, ALMACEN_DESTINO FROM TRANSACCIONES_INVENTARIO "
                                        "WHERE TIPO = 'ST' ORDER BY CONSECUTIVO")),
              (QStringList{QStringLiteral("101|-5|2"), QStringLiteral("101|-2|3")}));
    // The screen's own copy must show -5 too, not the 5 that was typed: the line is refreshed from
    // the database after it is saved.
    TClientDataSet& lineas = f->Documento().CdsCaptura;
    lineas.First();
    EXPECT_EQ(lineas.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), -5);
    Terminar(f);
    EXPECT_TRUE(f.isNull()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Guardadas(), (QStringList{QStringLiteral("101|-5|2"), QStringLiteral("101|-2|3")}));
    // The cases vacio and dos do have a name chosen, so a missing file there is due to the setting
    // and not to a cancelled dialog.
    EXPECT_EQ(QFile::exists(carpeta_ + QStringLiteral("/trasl.txt")), c.archivo);
    if (*c.aviso) {
        EXPECT_TRUE(mensajes_.contains(QString::fromUtf8(c.aviso))) << mensajes_.join(u'\n').toStdString();
    }
    // No mail offered without setting 1.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TFrmPsDatosParaCorreo*>(w), nullptr);
    // The finished document has used up its number, so the counter stands at the next one.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'ST'")), u"00000002");
}

INSTANTIATE_TEST_SUITE_P(
    Traslado, MetodosTraslado,
    ::testing::Values(CasoMetodoPantalla{"vacio", "NULL", true, false}, CasoMetodoPantalla{"dos", "'2'", true, false},
                      CasoMetodoPantalla{"solo_archivo", "'3'", true, true},
                      CasoMetodoPantalla{"uno_sin_nombre", "'1'", false, false,
                                         "Información | No guardo el archivo de la salida por "
                                         "traslado para que pudiera ser enviado a través de correo."}),
    [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(Traslado, ConParametroUnoElArchivoSeEnvia) {
    // The sink speaks STARTTLS with the test certificate, which the client can verify only if it
    // is given this file as its authority. It is set before anything connects.
    qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
    const prueba::SumideroSmtp sumidero(carpeta_ + QStringLiteral("/sumidero"), prueba::SumideroSmtp::Tls::StartTls);
    ASSERT_TRUE(sumidero.Listo());
    {
        // The inner scope destroys this connection before the screen opens its own.
        fb::Database db;
        db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        prueba::AjustesCorreo ajustes;
        // The sink's port is known only once it is listening, so the settings are written after it
        // has started.
        ajustes.puerto = sumidero.Puerto();
        prueba::ConfigurarCorreo(db, ajustes);
    }
    Ejecutar(QStringLiteral("UPDATE PARAMETROS_GENERALES SET PARAMETROS_TRASFERENCIA = '1'"));
    // This name already ends in .txt, and the path shown in the mail dialog must equal it, so the
    // extension must not be added twice.
    archivo_ = carpeta_ + QStringLiteral("/salida.txt");
    QPointer<TFrmPsCapturaDocumentosSalidaTraslado> f = Abrir();
    ASSERT_TRUE(f);
    Linea(f, 101, QStringLiteral("4"), QStringLiteral("2"));
    QString asunto, ruta, mensaje;
    // Registered before Terminar because the dialog is modal and opens inside that call. Its texts
    // are copied to locals, since the dialog is gone by the time they are compared.
    prueba::EnModalDe<TFrmPsDatosParaCorreo>([&](TFrmPsDatosParaCorreo* d) {
        prueba::Capturar(d, QStringLiteral("datos_para_correo.png"));
        asunto = d->EdtAsunto()->text();
        ruta = d->EdtRuta()->text();
        mensaje = d->MemMensaje()->toPlainText();
        EXPECT_FALSE(d->EdtRuta()->isEnabled());
        d->EdtPara()->setText(QStringLiteral("norte@tienda.example"));
        d->BtnEnviar()->click();
    });
    Terminar(f);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(asunto, u"Archivo de salida por traslado.");
    EXPECT_EQ(ruta, archivo_);
    EXPECT_TRUE(mensaje.startsWith(QStringLiteral("Adjunto encontrará el archivo de salida por traslado")));
    QFile correo(sumidero.EsperarCorreo());
    ASSERT_TRUE(correo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(correo.readAll().contains("Subject: Archivo de salida por traslado."));
    qunsetenv("QUORVI_CA_FILE");
}

TEST_F(Traslado, SinHostSeDiceYElDocumentoQuedaGuardado) {
    {
        fb::Database db;
        db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        prueba::AjustesCorreo ajustes;
        // Only the host is emptied; the other settings keep their defaults, so the refusal can be
        // put down to it.
        ajustes.host.clear();
        prueba::ConfigurarCorreo(db, ajustes);
    }
    Ejecutar(QStringLiteral("UPDATE PARAMETROS_GENERALES SET PARAMETROS_TRASFERENCIA = '1'"));
    archivo_ = carpeta_ + QStringLiteral("/salida.txt");
    QPointer<TFrmPsCapturaDocumentosSalidaTraslado> f = Abrir();
    ASSERT_TRUE(f);
    Linea(f, 101, QStringLiteral("1"), QStringLiteral("2"));
    prueba::EnModalDe<TFrmPsDatosParaCorreo>([](TFrmPsDatosParaCorreo* d) {
        d->EdtPara()->setText(QStringLiteral("norte@tienda.example"));
        d->BtnEnviar()->click();
    });
    Terminar(f);
    EXPECT_TRUE(mensajes_.contains(
        QStringLiteral("Error | No ha realizado la configuración para envio de correo. Por favor verifique.")))
        << mensajes_.join(u'\n').toStdString();
    // The failed mail comes after the saving: neither the document nor its file may be undone by
    // it.
    EXPECT_EQ(Guardadas(), QStringList{QStringLiteral("101|-1|2")});
    EXPECT_TRUE(QFile::exists(archivo_));
}

TEST_F(Traslado, ElDestinoSeEligeDeLaLista) {
    QPointer<TFrmPsCapturaDocumentosSalidaTraslado> f = Abrir();
    ASSERT_TRUE(f);
    TDBCaptura* g = f->ViewCaptura();
    ProductoGrilla(g, 101);
    Escribir(g, QStringLiteral("2"));
    QStringList nombres;
    // Queued before F4 is pressed, because the menu runs its own event loop and the key press does
    // not return until a choice is made. The timer fires inside that loop.
    QTimer::singleShot(0, [&nombres] {
        auto* lista = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(lista, nullptr);
        for (QAction* a : lista->actions())
            nombres << a->text();
        // From the line's store down to the third, as a user chooses it.
        QTest::keyClick(lista, Qt::Key_Down);
        // Starting on CENTRO, the first Down reaches NORTE and this one SUR, whose code 3 is what
        // the line stores.
        QTest::keyClick(lista, Qt::Key_Down);
        QTest::keyClick(lista, Qt::Key_Return);
    });
    Tecla(g, Qt::Key_F4);
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("CENTRO"), QStringLiteral("NORTE"), QStringLiteral("SUR")}));
    // Saved as soon as chosen, and shown by its name.
    EXPECT_EQ(
        Propias(f, QStringLiteral("SELECT CANTIDAD, ALMACEN_DESTINO FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'ST'")),
        QStringList{QStringLiteral("-2|3")});
    // The column is looked up by field, so the test survives a change in the grid's layout. The
    // cell shows the name SUR while the database holds 3.
    const int columna = f->ViewCaptura()->Modelo()->ColumnaDeCampo(QStringLiteral("ALMACEN_DESTINO"));
    EXPECT_EQ(f->ViewCaptura()->Modelo()->index(0, columna).data().toString(), u"SUR");
    prueba::Capturar(f->window(), QStringLiteral("salida_traslado_lineas.png"));
}

TEST_F(Traslado, SinDirectorioNoSeAbre) {
    Ejecutar(QStringLiteral("DELETE FROM DIRECTORIO"));
    TFrmPsPrincipal* p = Principal();
    OpcionSeleccionada = 1271;
    // Opened directly instead of through Abrir, since this screen is expected to close itself. The
    // type is checked before Esperar: once events are processed the pointer is null.
    QPointer<QWidget> f = p->AbrirOpcion(1271);
    EXPECT_NE(qobject_cast<TFrmPsCapturaDocumentosSalidaTraslado*>(f.data()), nullptr);
    Esperar();
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(mensajes_.contains(QStringLiteral(
        "Información | No posee almacenes en el directorio. Por favor verifique la cartilla de directorio")))
        << mensajes_.join(u'\n').toStdString();
}

// A line the database refused stayed in edit without a message.
TEST_F(Traslado, UnaLineaRechazadaSeDice) {
    // The exception must exist before the trigger that names it.
    Ejecutar(QStringLiteral("CREATE EXCEPTION TRASLADO_RECHAZADO 'Linea rechazada por la prueba'"));
    // The trigger fires on INSERT alone, yet it is a change of quantity that sets it off: the
    // screen saves a changed line by inserting it again. It compares with the 7 as typed, not with
    // -7.
    Ejecutar(
        QStringLiteral("CREATE TRIGGER TRASLADO_RECHAZO FOR TRANSACCIONES_INVENTARIO BEFORE INSERT AS BEGIN "
                       "IF (NEW.TIPO = 'ST' AND NEW.CANTIDAD = 7) THEN EXCEPTION TRASLADO_RECHAZADO; END"));
    QPointer<TFrmPsCapturaDocumentosSalidaTraslado> f = Abrir();
    ASSERT_TRUE(f);
    TDBCaptura* g = f->ViewCaptura();
    ProductoGrilla(g, 101);
    // Forgets whatever opening and picking the product said, so that the count below covers only
    // the refused quantity.
    mensajes_.clear();
    Escribir(g, QStringLiteral("7"));
    EXPECT_EQ(mensajes_.size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_.value(0).contains(QStringLiteral("Linea rechazada por la prueba")))
        << mensajes_.join(u'\n').toStdString();
    // The line keeps what was typed, in edit, and the database the earlier one.
    EXPECT_EQ(f->Documento().CdsCaptura.State(), dsEdit);
    EXPECT_EQ(f->Documento().CdsCaptura.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), 7);
    // Picking the product had already stored the line with quantity 1, hence -1. The refused save
    // must not take that row with it.
    EXPECT_EQ(Propias(f, QStringLiteral("SELECT CANTIDAD FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'ST'")),
              QStringList{QStringLiteral("-1")});
}

TEST_F(Traslado, SalirSinTerminarNoDejaLineas) {
    QPointer<TFrmPsCapturaDocumentosSalidaTraslado> f = Abrir();
    ASSERT_TRUE(f);
    Linea(f, 101, QStringLiteral("3"), QStringLiteral("2"));
    // Shows that the line had reached the database inside the open transaction; without this, the
    // empty result at the end would prove nothing about undoing it.
    EXPECT_EQ(Propias(f, QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'ST'")),
              QStringList{QStringLiteral("1")});
    ResponderSegun({{QStringLiteral("Esta seguro"), mrYes}});
    Tecla(f->ViewCaptura(), Qt::Key_Escape);
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(Guardadas().isEmpty());
}

TEST_F(Traslado, LineasImportadasDesdeElMenu) {
    const QString ruta = carpeta_ + QStringLiteral("/lineas.txt");
    {
        QFile a(ruta);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write("101;1;PANELA DEL ARCHIVO;;;-3;3\r\n100;1;ARROZ;;;2;9\r\n");
    }
    QPointer<TFrmPsCapturaDocumentosSalidaTraslado> f = Abrir();
    ASSERT_TRUE(f);
    Linea(f, 101, QStringLiteral("1"), QStringLiteral("2"));
    QString errores;
    QString boton;
    prueba::EnModalDe<TFrmPsImportacionSalidaTraslado>([&](TFrmPsImportacionSalidaTraslado* d) {
        EXPECT_EQ(d->windowTitle(), u"Importación de Salidas por Traslado ");
        // Nested inside the outer handler and registered before the click, as the file dialog
        // opens modally while the button is being handled.
        prueba::EnModalDe<QFileDialog>([ruta](QFileDialog* fd) {
            fd->selectNameFilter(QStringLiteral("Todos los archivos (*)"));
            fd->selectFile(ruta);
            // QFileDialog makes accept protected, while it is public in QDialog. The cast allows
            // the call, and as the function is virtual the file dialog's version still runs.
            static_cast<QDialog*>(fd)->accept();
        });
        d->BtBtnAceptar()->click();
        Esperar();
        boton = d->BtBtnAceptar()->text();
        errores = d->TextoErrores();
        prueba::Capturar(d, QStringLiteral("importacion_salida_traslado.png"));
        // The same button does both steps: the first press reads and checks the file, and this
        // one, now labelled Cargar, loads the good lines.
        d->BtBtnAceptar()->click();
    });
    f->ImportarSalida();
    Esperar();
    EXPECT_EQ(boton, u"Cargar");
    EXPECT_TRUE(errores.contains(
        QStringLiteral("Linea No 2: El codigo del almacen destino no esta creado en la cartilla directorio  '9'")))
        << errores.toStdString();
    // The typed line stays; the file's -3 leaves 3 at the cost of the date, without VAT.
    EXPECT_EQ(Propias(f, QStringLiteral("SELECT NOMBRE, CANTIDAD, PRECIO_UNITARIO, TARIFA_IVA, ALMACEN_DESTINO FROM "
                                        "TRANSACCIONES_INVENTARIO WHERE TIPO = 'ST' ORDER BY CONSECUTIVO")),
              (QStringList{QStringLiteral("PANELA|-1|100|19|2"), QStringLiteral("PANELA DEL ARCHIVO|-3|100||3")}));
}

// ---- The receipt ---------------------------------------------------------------------------------

class Recepcion : public Traslado {
protected:
    // Does only the first half of a receipt: reads the file and leaves the button at Guardar, for
    // the caller to press. The assertions here return from this helper alone, so a failure does
    // not stop the calling test.
    void Leer(TFrmImportaciones* f, const QByteArray& contenido) {
        const QString ruta = carpeta_ + QStringLiteral("/ImportaTraslado.txt");
        {
            QFile a(ruta);
            ASSERT_TRUE(a.open(QIODevice::WriteOnly));
            a.write(contenido);
        }
        prueba::EnModalDe<QFileDialog>([ruta](QFileDialog* d) {
            d->selectNameFilter(QStringLiteral("Todos los archivos (*)"));
            d->selectFile(ruta);
            static_cast<QDialog*>(d)->accept();
        });
        f->BtBtnAceptar()->click();
        Esperar();
        ASSERT_EQ(f->BtBtnAceptar()->text(), u"Guardar");
    }
    // Two records sent by store 2: to this store and to store 3.
    static QByteArray Envio() {
        // The adjoining literals join into one record that starts with ST, two blanks and the
        // number. The third field is the sending store and the last the destination: 1 for the
        // first record, 3 for the second.
        return "ST  "
               "00000004;05/03/2024;2;PANELA;R-101;7700101;TRASLADO;101;1;S;-6;100;100;600;1;ST;00000004;19;114;1\r\n"
               "ST  00000004;05/03/2024;2;ARROZ;R-100;7700100;TRASLADO;100;1;S;-2;50;50;100;2;ST;00000004;19;19;3\r\n";
    }
};

TEST_F(Recepcion, SeLeeYSeGuarda) {
    QPointer<TFrmPsImportacionEntradaTraslado> f = AbrirPantalla<TFrmPsImportacionEntradaTraslado>(1272);
    ASSERT_TRUE(f);
    Leer(f, Envio());
    EXPECT_TRUE(f->TextoErrores().contains(QStringLiteral("Linea No 2: El registro pertenece a otro almacen  '3'")))
        << f->TextoErrores().toStdString();
    // A record for another store does not block the receipt; the button still offers to store the
    // remaining one.
    f->BtBtnAceptar()->click();
    Esperar();
    EXPECT_TRUE(f.isNull());
    // The sender's -6 comes in as 6, under a new ET number, and the row keeps the ST document and
    // store 2 as its origin.
    EXPECT_EQ(Filas(QStringLiteral("SELECT DOCUMENTO, CONSECUTIVO, CODIGO, CANTIDAD, DOCUMENTO_ORIGEN, ALMACEN_ORIGEN "
                                   "FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'ET'")),
              QStringList{QStringLiteral("ET  00000001|1|101|6|ST  00000004|2")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'ET'")), u"00000002");
}

TEST_F(Recepcion, SinTipoEntradaPorTrasladoNoSeAbre) {
    // Removed before the screen opens, since the check is made on opening and the screen then
    // closes itself.
    Ejecutar(QStringLiteral("DELETE FROM LISTA_DOCUMENTOS WHERE TIPO_DOCUMENTO = 'ET'"));
    TFrmPsPrincipal* p = Principal();
    OpcionSeleccionada = 1272;
    QPointer<QWidget> f = p->AbrirOpcion(1272);
    EXPECT_NE(qobject_cast<TFrmPsImportacionEntradaTraslado*>(f.data()), nullptr);
    Esperar();
    EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(
        mensajes_.contains(QStringLiteral("Error | No se ha definido documentos de clase entrada por traslado")))
        << mensajes_.join(u'\n').toStdString();
}

TEST_F(Recepcion, UnErrorDeLaBaseDevuelveTodoElRecibo) {
    Ejecutar(QStringLiteral("CREATE EXCEPTION RECIBO_RECHAZADO 'Recibo rechazado por la prueba'"));
    // Refuses only product 100, the second record. Product 101 goes in first, so there is
    // something to roll back.
    Ejecutar(
        QStringLiteral("CREATE TRIGGER RECIBO_RECHAZO FOR TRANSACCIONES_INVENTARIO BEFORE INSERT AS BEGIN "
                       "IF (NEW.TIPO = 'ET' AND NEW.CODIGO = 100) THEN EXCEPTION RECIBO_RECHAZADO; END"));
    QPointer<TFrmPsImportacionEntradaTraslado> f = AbrirPantalla<TFrmPsImportacionEntradaTraslado>(1272);
    ASSERT_TRUE(f);
    QByteArray envio = Envio();
    // Sends the second record to this store as well; otherwise it would be left out on reading and
    // never reach the trigger. The first record ends in ;19;114;1, so the replacement does not
    // touch it.
    envio.replace(";19;19;3\r\n", ";19;19;1\r\n");
    Leer(f, envio);
    mensajes_.clear();
    f->BtBtnAceptar()->click();
    Esperar();
    // After a failed save the form stays open, unlike after a good one.
    ASSERT_FALSE(f.isNull());
    EXPECT_TRUE(mensajes_.join(u'\n').contains(QStringLiteral("Recibo rechazado por la prueba")))
        << mensajes_.join(u'\n').toStdString();
    // Zero includes the line of product 101 that had been accepted, so the receipt is undone as a
    // whole.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TRANSACCIONES_INVENTARIO WHERE TIPO = 'ET'")), u"0");
    // The number is given back too: it stays at 00000001, where a stored receipt leaves 00000002.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CONSECUTIVO FROM LISTA_DOCUMENTOS WHERE TIPO = 'ET'")), u"00000001");
    // The progress window is gone and the other windows work again.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfrmGuardarProgreso*>(w), nullptr);
    EXPECT_TRUE(Principal()->isEnabled());
    EXPECT_TRUE(f->isEnabled());
}

}  // namespace
