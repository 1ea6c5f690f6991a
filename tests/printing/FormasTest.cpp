// The mail form and the grid-export dialog, driven as a user drives them.
#include "printing/UntExportarGrilla.h"
#include "printing/UntPsCorreo.h"

#include "common/ClientDataSet.h"
#include "common/ModeloDataSet.h"
#include "tests/printing/ModelosPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/HojaXlsx.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <functional>

namespace {

// Qt widgets can be built only once a QApplication exists, and the tests below build theirs
// without creating one.
QUORVI_ENTORNO(new prueba::EntornoQt);

// Stands in for the desktop's program for "file" addresses.
class Abridor : public QObject {
    Q_OBJECT
public:
    // Qt finds the slot by its name, "Abrir", so renaming the slot means changing this text too.
    // While the handler is set, opening a file address adds to the list and starts no program.
    Abridor() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Abrir"); }
    // Qt keeps a pointer to the handler object, so it must be withdrawn before the object goes
    // away.
    ~Abridor() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> abiertos;

public slots:
    void Abrir(const QUrl& url) { abiertos << url; }
};

// Runs accion on the next modal dialog once it is shown.
void AlAbrirse(std::function<void(QWidget*)> accion) {
    // Must be called before the dialog is executed. The timer waits for an event loop, and the
    // first to run is the dialog's own, by which time it is shown and modal. The action is
    // captured by copy because this function has returned by then.
    QTimer::singleShot(0, [accion] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        accion(modal);
    });
}

// Answers the save dialog with a name under filtro.
void ElegirArchivo(QFileDialog* dialogo, const QString& carpeta, const QString& filtro, const QString& nombre) {
    // Call it before the code that runs the dialog, as with AlAbrirse. The arguments are captured
    // by copy, since the references would no longer be valid when the timer fires.
    QTimer::singleShot(0, [=] {
        ASSERT_TRUE(dialogo->isVisible());
        // Folder and filter come before the name, because a change of filter in a save dialog may
        // alter the suffix of a name already typed. An empty filter leaves the current one
        // selected.
        dialogo->setDirectory(carpeta);
        if (!filtro.isEmpty())
            dialogo->selectNameFilter(filtro);
        // Typed into the name box, as the user does.
        dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(nombre);
        // QFileDialog makes accept protected, so it is called through the meta-object; the direct
        // connection runs it at once and closes the dialog.
        QMetaObject::invokeMethod(dialogo, "accept", Qt::DirectConnection);
    });
}

// Each byte becomes one character, so accented letters compare well only for files written in
// Latin-1. The file is not opened in text mode, which keeps its \r\n line ends visible to the
// tests.
QString LeerArchivo(const QString& ruta) {
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
    return QString::fromLatin1(f.readAll());
}

// ---- TFrmPsCorreo ------------------------------------------------------------

TEST(FrmPsCorreo, TextosDelFormulario) {
    TFrmPsCorreo f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Correo"));
    EXPECT_EQ(f.BtnAceptar()->text(), QStringLiteral("Enviar"));
    EXPECT_EQ(f.BtnCancelar()->text(), QStringLiteral("Cancelar"));
    // The comparison is exact, including the space that ends the first line.
    EXPECT_EQ(f.LineasMensaje(),
              QStringList({QStringLiteral("Adjunto encontrará un informe generado por el programa QUORVI "),
                           QStringLiteral("Voviri de Venta.")}));
    EXPECT_EQ(f.SvDlgEnviar()->windowTitle(), QStringLiteral("Enviar el informe por Correo Electrónico"));
    EXPECT_EQ(f.Tag(), 0);
}

TEST(FrmPsCorreo, EnviarYCancelarDanSuTagYSoloOcultan) {
    // The caller learns the choice from the tag: 1 to send, 0 to cancel. It is set to 7 beforehand
    // because a form starts at 0, and a cancel that wrote nothing would otherwise look right.
    for (const auto& [boton, tag] : {std::pair{"BtnAceptar", 1}, std::pair{"BtnCancelar", 0}}) {
        auto* f = new TFrmPsCorreo;
        // The guarded pointer turns null if the form is destroyed, which allows asking about it
        // without touching freed memory.
        QPointer<TFrmPsCorreo> vivo(f);
        f->SetTag(7);
        AlAbrirse([boton](QWidget* modal) { modal->findChild<QPushButton*>(QLatin1String(boton))->click(); });
        f->exec();
        EXPECT_EQ(f->Tag(), tag) << boton;
        ASSERT_FALSE(vivo.isNull()) << boton;
        EXPECT_TRUE(f->isHidden()) << boton;
        f->close();
        // A form that frees itself on closing does so through a deferred delete event. No event
        // loop is running here, so the event is delivered by hand; without this the check below
        // could not notice it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(vivo.isNull()) << "cerrar libera el formulario";
        delete f;
    }
}

TEST(FrmPsCorreo, ElTipoElegidoPoneLaExtensionQueFalta) {
    const QString carpeta = prueba::CarpetaPrueba();
    // The second value is the position in the dialog's list of filters. A name without a suffix
    // gets that of the chosen filter, so "informe" with filter 1 becomes "informe.xlsx". In
    // "informe.v2" the part after the dot already counts as an extension and nothing is added.
    const struct {
        const char* nombre;
        int tipo;
        const char* resultado;
    } casos[] = {
        {"informe", 1, "informe.xlsx"}, {"informe", 3, "informe.txt"},   {"informe", 0, "informe.qrp"},
        {"informe", 2, "informe.html"}, {"informe.v2", 5, "informe.v2"},
    };
    TFrmPsCorreo f;
    QFileDialog* dialogo = f.SvDlgEnviar();
    const QStringList filtros = dialogo->nameFilters();
    ASSERT_EQ(filtros.size(), 6);
    for (const auto& c : casos) {
        // The answer is queued first because the click handler on the next line stays inside the
        // dialog until it is accepted.
        ElegirArchivo(dialogo, carpeta, filtros[c.tipo], QString::fromLatin1(c.nombre));
        f.BtnRutaArchivoClick();
        EXPECT_EQ(f.EdtRuta()->text(), carpeta + u'/' + QString::fromLatin1(c.resultado)) << c.nombre << " " << c.tipo;
    }
}

// ---- TFrmExportarGrilla --------------------------------------------------------

// The dialog over a table grid of the flat products.
class ExportarGrillaTest : public prueba::PruebaConMensajes {
protected:
    // The base class prepares the folder and the message list that the tests use, so its SetUp
    // runs first.
    void SetUp() override {
        PruebaConMensajes::SetUp();
        grilla_.setModel(plano_.get());
        d_.SetGrilla(&grilla_);
    }
    QLineEdit* Archivo() { return d_.findChild<QLineEdit*>(QStringLiteral("EdtArchivo")); }
    QCheckBox* Casilla(const char* nombre) { return d_.findChild<QCheckBox*>(QLatin1String(nombre)); }
    // "Aceptar" with the name typed under the test's folder.
    void Exportar(FormatoExportacion formato, const QString& nombre) {
        // The format is set before the click because it decides both the content and the missing
        // extension. The export is over when click() returns, so a test can read the file straight
        // away.
        d_.SetFormato(formato);
        Archivo()->setText(carpeta_ + u'/' + nombre);
        d_.findChild<QPushButton*>(QStringLiteral("BtnAceptar"))->click();
    }

    // Members are destroyed in reverse order: the dialog, then the grid, then the model. Each goes
    // before what it points to.
    std::unique_ptr<QStandardItemModel> plano_ = prueba::ModeloPlano();
    QTableView grilla_;
    TFrmExportarGrilla d_;
};

TEST_F(ExportarGrillaTest, TextosYValoresIniciales) {
    EXPECT_EQ(d_.windowTitle(), QStringLiteral("Exportar datos"));
    EXPECT_EQ(d_.Formato(), FormatoExportacion::Hoja);
    EXPECT_EQ(d_.findChild<QRadioButton*>(QStringLiteral("RbHoja"))->text(), QStringLiteral("Archivo *.xlsx"));
    EXPECT_EQ(Casilla("ChkAbrir")->text(), QStringLiteral("Abrir archivo"));
    EXPECT_EQ(Casilla("ChkExpandir")->text(), QStringLiteral("Expandir todo"));
    // The box starts with the current folder and no file name.
    EXPECT_EQ(Archivo()->text(), QDir::currentPath());
}

TEST_F(ExportarGrillaTest, ElNombreSinExtensionTomaLaDelFormatoYConExtensionQuedaIgual) {
    // Any text after a dot counts as an extension, so "ventas.2024" stays as typed, yet its
    // content is still that of the text format.
    for (const auto& [nombre, archivo] : {std::pair{"ventas", "ventas.txt"}, std::pair{"ventas.2024", "ventas.2024"}}) {
        Exportar(FormatoExportacion::Texto, QLatin1String(nombre));
        EXPECT_EQ(Archivo()->text(), carpeta_ + u'/' + QLatin1String(archivo));
        EXPECT_TRUE(LeerArchivo(carpeta_ + u'/' + QLatin1String(archivo)).startsWith(QStringLiteral("Código")))
            << archivo;
    }
    // The listing is sorted by name and also shows that no stray "ventas" or "ventas.2024.txt" was
    // left behind.
    EXPECT_EQ(QDir(carpeta_).entryList(QDir::Files),
              QStringList({QStringLiteral("ventas.2024"), QStringLiteral("ventas.txt")}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ExportarGrillaTest, ExportaLasColumnasComoLasMuestraLaGrilla) {
    // Column 1 is hidden and column 2 is dragged to the front, so the file should hold Valor and
    // then Código: the order on screen and not that of the model.
    grilla_.setColumnHidden(1, true);
    grilla_.horizontalHeader()->moveSection(2, 0);
    Exportar(FormatoExportacion::Xml, QStringLiteral("columnas"));
    const QString xml = LeerArchivo(carpeta_ + QStringLiteral("/columnas.xml"));
    // The searched texts stop just before the accented letters, so the check does not depend on
    // the encoding of the XML.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Columna>Valor</Columna>\n  <Columna>C")));
    EXPECT_FALSE(xml.contains(QStringLiteral("Descripci")));
}

// The grids of the screens: a data set through its item model.
TEST_F(ExportarGrillaTest, UnaGrillaDeDatosGuardaSusNumerosYCallaSusColumnasOcultas) {
    datos::TClientDataSet ds;
    ds.AddField(QStringLiteral("CODIGO"), datos::ftInteger);
    ds.AddField(QStringLiteral("NOMBRE"), datos::ftString, 40);
    ds.AddField(QStringLiteral("VALOR"), datos::ftCurrency).SetDisplayFormat(QStringLiteral("#,##0.00"));
    ds.AddField(QStringLiteral("COSTO"), datos::ftFloat);
    ds.CreateDataSet();
    ds.AppendRecord({7, QStringLiteral("Arroz Diana 500 g"), QVariant::fromValue(Moneda::DesdeDouble(1234.5)), 900.25});
    ds.AppendRecord({12, QStringLiteral("Panela"), QVariant::fromValue(Moneda::DesdeDouble(2100)), 1500.0});
    // Declared after the data set it points to, so it is destroyed before it.
    datos::TModeloDataSet modelo;
    modelo.SetDataSet(&ds);
    const auto columna = [](const char* campo, const QString& titulo) {
        datos::TColumna c;
        c.FieldName = QString::fromLatin1(campo);
        c.Titulo = titulo;
        return c;
    };
    modelo.SetColumnas({columna("CODIGO", QStringLiteral("Código")), columna("NOMBRE", QStringLiteral("Nombre")),
                        columna("VALOR", QStringLiteral("Valor"))});
    // This column is hidden through the model's own Visible flag and not through the grid's
    // header, and the export has to leave it out as well.
    datos::TColumna costo = columna("COSTO", QStringLiteral("Costo"));
    costo.Visible = false;
    modelo.AgregarColumna(costo);
    grilla_.setModel(&modelo);
    // Makes sure the grid shows a formatted text that differs from the stored 1234.5; otherwise
    // the sheet check below would prove nothing.
    ASSERT_EQ(modelo.data(modelo.index(0, 2)).toString(), QStringLiteral("1,234.50"));

    Exportar(FormatoExportacion::Hoja, QStringLiteral("productos"));
    // The header and two records make three rows. The sheet receives the values themselves,
    // "1234.5" and "2100", without the thousands separator or fixed decimals of the grid.
    const QList<prueba::FilaXlsx> filas = prueba::LeerHojaXlsx(carpeta_ + QStringLiteral("/productos.xlsx"));
    ASSERT_EQ(filas.size(), 3);
    EXPECT_EQ(filas[0].celdas,
              QStringList({QStringLiteral("Código"), QStringLiteral("Nombre"), QStringLiteral("Valor")}));
    EXPECT_EQ(filas[1].celdas,
              QStringList({QStringLiteral("7"), QStringLiteral("Arroz Diana 500 g"), QStringLiteral("1234.5")}));
    EXPECT_EQ(filas[2].celdas, QStringList({QStringLiteral("12"), QStringLiteral("Panela"), QStringLiteral("2100")}));

    // The text formats take what the grid shows.
    Exportar(FormatoExportacion::Texto, QStringLiteral("productos"));
    // Each column is as wide as its longest text, 6, 17 and 8 characters here, with one space
    // between. Numbers and their titles are set to the right, other text to the left.
    EXPECT_EQ(LeerArchivo(carpeta_ + QStringLiteral("/productos.txt")),
              QStringLiteral("Código Nombre               Valor\r\n"
                             "     7 Arroz Diana 500 g 1,234.50\r\n"
                             "    12 Panela            2,100.00\r\n"));
    // The model and its data set are local and end with this test, while the grid lives on in the
    // fixture, so the grid gets its first model back.
    grilla_.setModel(plano_.get());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Groups the user left collapsed are written whole, "Expandir todo" or not.
TEST_F(ExportarGrillaTest, GruposCerradosSeExportanConTodasSusFilas) {
    const auto modelo = prueba::ModeloAgrupado();
    QTreeView arbol;
    arbol.setModel(modelo.get());
    arbol.collapseAll();
    d_.SetGrilla(&arbol);
    // The unchecked round has to come first, because the checked one leaves the tree open.
    for (const bool expandirTodo : {false, true}) {
        Casilla("ChkExpandir")->setChecked(expandirTodo);
        const QString nombre = QStringLiteral("grupos%1.xlsx").arg(int(expandirTodo));
        Exportar(FormatoExportacion::Hoja, nombre);
        QStringList codigos;
        for (const prueba::FilaXlsx& f : prueba::LeerHojaXlsx(carpeta_ + u'/' + nombre))
            codigos << f.celdas.value(0);
        // Group rows are written with their counts ahead of their records: Bebidas (3) covers 101
        // and 102 inside Gaseosas, plus 110 directly under it.
        EXPECT_EQ(codigos, QStringList({QStringLiteral("Código"), QStringLiteral("Bebidas (3)"),
                                        QStringLiteral("Gaseosas (2)"), QStringLiteral("101"), QStringLiteral("102"),
                                        QStringLiteral("110"), QStringLiteral("Aseo (1)"), QStringLiteral("201")}));
        // With the box unchecked the closed groups are written but stay closed on screen; with it
        // checked they are opened in the tree too.
        EXPECT_EQ(arbol.isExpanded(modelo->index(0, 0)), expandirTodo);
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ExportarGrillaTest, AbrirArchivoLoEntregaAlEscritorio) {
    const Abridor abridor;
    // First round with the box unchecked: the file is written but nothing is handed to the
    // desktop.
    Exportar(FormatoExportacion::Html, QStringLiteral("ventas"));
    EXPECT_TRUE(abridor.abiertos.isEmpty());
    Casilla("ChkAbrir")->setChecked(true);
    Exportar(FormatoExportacion::Html, QStringLiteral("ventas"));
    EXPECT_EQ(abridor.abiertos, QList<QUrl>{QUrl::fromLocalFile(carpeta_ + QStringLiteral("/ventas.html"))});
}

TEST_F(ExportarGrillaTest, ElBotonDelArchivoOfreceSoloElTipoDelFormato) {
    d_.SetFormato(FormatoExportacion::Texto);
    // The empty filter keeps the dialog's own, since the format leaves just one to choose from.
    ElegirArchivo(d_.SvArchivo(), carpeta_, {}, QStringLiteral("resumen"));
    d_.EdtArchivoBotonClick();
    EXPECT_EQ(d_.SvArchivo()->nameFilters(), QStringList{QStringLiteral("Archivo de texto (*.txt)")});
    // Picking a file only fills the box, still without an extension; that is added when the export
    // is accepted.
    EXPECT_EQ(Archivo()->text(), carpeta_ + QStringLiteral("/resumen"));
}

TEST_F(ExportarGrillaTest, UnArchivoQueNoSePuedeEscribirSeAvisa) {
    // The folders in this name do not exist, so the file cannot be created. The failure reaches
    // the user as one message and no exception leaves the click.
    Exportar(FormatoExportacion::Hoja, QStringLiteral("no/hay/ventas"));
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | No se pudo escribir el archivo ") + carpeta_))
        << mensajes_[0].toStdString();
    // The list is emptied so that the second case, an empty file name, is judged by its own
    // message.
    mensajes_.clear();
    Archivo()->clear();
    d_.BtnAceptarClick();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | Digite el nombre del archivo.")});
}

TEST_F(ExportarGrillaTest, ExportarGrillaEsModalSobreLaVentanaYSeLibera) {
    const auto modelo = prueba::ModeloPlano();
    QWidget ventana;
    auto* grilla = new QTableView(&ventana);
    grilla->setModel(modelo.get());
    ventana.show();
    QPointer<QWidget> dialogo;
    // Capturing by reference is fine here, because the dialog opens and closes inside the
    // ExportarGrilla call below, while these locals still exist.
    AlAbrirse([&](QWidget* modal) {
        dialogo = modal;
        EXPECT_NE(qobject_cast<TFrmExportarGrilla*>(modal), nullptr);
        // The dialog's parent is the window that holds the grid, not the grid itself.
        EXPECT_EQ(modal->parentWidget(), &ventana);
        EXPECT_EQ(qobject_cast<TFrmExportarGrilla*>(modal)->Grilla(), grilla);
        modal->findChild<QPushButton*>(QStringLiteral("BtnCancelar"))->click();
    });
    EXPECT_EQ(ExportarGrilla(grilla), int(QDialog::Rejected));
    // The pointer set while the dialog was open is null again, so the dialog was destroyed by the
    // time the call returned.
    EXPECT_TRUE(dialogo.isNull());
}

}  // namespace

#include "FormasTest.moc"
