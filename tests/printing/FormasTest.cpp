// The mail form and the grid-export dialog, driven as a user drives them.
#include "printing/FrmExportarGrilla.h"
#include "printing/FrmPsCorreo.h"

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

[[maybe_unused]] const auto* const kEntorno = ::testing::AddGlobalTestEnvironment(new prueba::EntornoQt);

// Stands in for the desktop's program for "file" addresses.
class Abridor : public QObject {
    Q_OBJECT
public:
    Abridor() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Abrir"); }
    ~Abridor() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> abiertos;

public slots:
    void Abrir(const QUrl& url) { abiertos << url; }
};

// Runs accion on the next modal dialog once it is shown.
void AlAbrirse(std::function<void(QWidget*)> accion) {
    QTimer::singleShot(0, [accion] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        accion(modal);
    });
}

// Answers the save dialog with a name under filtro.
void ElegirArchivo(QFileDialog* dialogo, const QString& carpeta, const QString& filtro, const QString& nombre) {
    QTimer::singleShot(0, [=] {
        ASSERT_TRUE(dialogo->isVisible());
        dialogo->setDirectory(carpeta);
        if (!filtro.isEmpty())
            dialogo->selectNameFilter(filtro);
        // Typed into the name box, as the user does.
        dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(nombre);
        QMetaObject::invokeMethod(dialogo, "accept", Qt::DirectConnection);
    });
}

QString Leer(const QString& ruta) {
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
    EXPECT_EQ(f.LineasMensaje(),
              QStringList({QStringLiteral("Adjunto encontrará un informe generado por el programa QUORVI "),
                           QStringLiteral("Voviri de Venta.")}));
    EXPECT_EQ(f.SvDlgEnviar()->windowTitle(), QStringLiteral("Enviar el informe por Correo Electrónico"));
    EXPECT_EQ(f.Tag(), 0);
}

TEST(FrmPsCorreo, EnviarYCancelarDanSuTagYSoloOcultan) {
    for (const auto& [boton, tag] : {std::pair{"BtnAceptar", 1}, std::pair{"BtnCancelar", 0}}) {
        auto* f = new TFrmPsCorreo;
        QPointer<TFrmPsCorreo> vivo(f);
        f->SetTag(7);
        AlAbrirse([boton](QWidget* modal) { modal->findChild<QPushButton*>(QLatin1String(boton))->click(); });
        f->exec();
        EXPECT_EQ(f->Tag(), tag) << boton;
        ASSERT_FALSE(vivo.isNull()) << boton;
        EXPECT_TRUE(f->isHidden()) << boton;
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(vivo.isNull()) << "cerrar libera el formulario";
        delete f;
    }
}

TEST(FrmPsCorreo, ElTipoElegidoPoneLaExtensionQueFalta) {
    const QString carpeta = prueba::CarpetaPrueba();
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
        ElegirArchivo(dialogo, carpeta, filtros[c.tipo], QString::fromLatin1(c.nombre));
        f.BtnRutaArchivoClick();
        EXPECT_EQ(f.EdtRuta()->text(), carpeta + u'/' + QString::fromLatin1(c.resultado)) << c.nombre << " " << c.tipo;
    }
}

// ---- TFrmExportarGrilla --------------------------------------------------------

class ExportarGrillaTest : public prueba::PruebaConMensajes {};

TEST_F(ExportarGrillaTest, TextosYValoresIniciales) {
    TFrmExportarGrilla d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Exportar datos"));
    EXPECT_EQ(d.Formato(), FormatoExportacion::Hoja);
    EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("RbHoja"))->text(), QStringLiteral("Archivo *.xlsx"));
    EXPECT_EQ(d.findChild<QCheckBox*>(QStringLiteral("ChkAbrir"))->text(), QStringLiteral("Abrir archivo"));
    EXPECT_EQ(d.findChild<QCheckBox*>(QStringLiteral("ChkExpandir"))->text(), QStringLiteral("Expandir todo"));
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EdtArchivo"))->text(), QDir::currentPath());
}

TEST_F(ExportarGrillaTest, ElNombreSinExtensionTomaLaDelFormatoYConExtensionQuedaIgual) {
    const auto modelo = prueba::ModeloPlano();
    QTableView grilla;
    grilla.setModel(modelo.get());
    TFrmExportarGrilla d;
    d.SetGrilla(&grilla);
    d.SetFormato(FormatoExportacion::Texto);
    auto* edit = d.findChild<QLineEdit*>(QStringLiteral("EdtArchivo"));
    for (const auto& [nombre, archivo] : {std::pair{"ventas", "ventas.txt"}, std::pair{"ventas.2024", "ventas.2024"}}) {
        edit->setText(carpeta_ + u'/' + QLatin1String(nombre));
        d.findChild<QPushButton*>(QStringLiteral("BtnAceptar"))->click();
        EXPECT_EQ(edit->text(), carpeta_ + u'/' + QLatin1String(archivo));
        EXPECT_TRUE(Leer(carpeta_ + u'/' + QLatin1String(archivo)).startsWith(QStringLiteral("Código"))) << archivo;
    }
    EXPECT_EQ(QDir(carpeta_).entryList(QDir::Files),
              QStringList({QStringLiteral("ventas.2024"), QStringLiteral("ventas.txt")}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ExportarGrillaTest, ExportaLasColumnasComoLasMuestraLaGrilla) {
    const auto modelo = prueba::ModeloPlano();
    QTableView grilla;
    grilla.setModel(modelo.get());
    grilla.setColumnHidden(1, true);
    grilla.horizontalHeader()->moveSection(2, 0);
    TFrmExportarGrilla d;
    d.SetGrilla(&grilla);
    d.SetFormato(FormatoExportacion::Xml);
    d.findChild<QLineEdit*>(QStringLiteral("EdtArchivo"))->setText(carpeta_ + QStringLiteral("/columnas"));
    d.BtnAceptarClick();
    const QString xml = Leer(carpeta_ + QStringLiteral("/columnas.xml"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Columna>Valor</Columna>\n  <Columna>C")));
    EXPECT_FALSE(xml.contains(QStringLiteral("Descripci")));
}

// Groups the user left collapsed are written whole, "Expandir todo" or not.
TEST_F(ExportarGrillaTest, GruposCerradosSeExportanConTodasSusFilas) {
    const auto modelo = prueba::ModeloAgrupado();
    QTreeView grilla;
    grilla.setModel(modelo.get());
    grilla.collapseAll();
    TFrmExportarGrilla d;
    d.SetGrilla(&grilla);
    auto* expandir = d.findChild<QCheckBox*>(QStringLiteral("ChkExpandir"));
    for (const bool expandirTodo : {false, true}) {
        expandir->setChecked(expandirTodo);
        const QString ruta = carpeta_ + QStringLiteral("/grupos%1.xlsx").arg(int(expandirTodo));
        d.findChild<QLineEdit*>(QStringLiteral("EdtArchivo"))->setText(ruta);
        d.BtnAceptarClick();
        const QList<prueba::FilaXlsx> filas = prueba::LeerHojaXlsx(ruta);
        QStringList codigos;
        for (const prueba::FilaXlsx& f : filas)
            codigos << f.celdas.value(0);
        EXPECT_EQ(codigos, QStringList({QStringLiteral("Código"), QStringLiteral("Bebidas (3)"),
                                        QStringLiteral("Gaseosas (2)"), QStringLiteral("101"), QStringLiteral("102"),
                                        QStringLiteral("110"), QStringLiteral("Aseo (1)"), QStringLiteral("201")}));
        EXPECT_EQ(grilla.isExpanded(modelo->index(0, 0)), expandirTodo);
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ExportarGrillaTest, AbrirArchivoLoEntregaAlEscritorio) {
    const Abridor abridor;
    const auto modelo = prueba::ModeloPlano();
    QTableView grilla;
    grilla.setModel(modelo.get());
    TFrmExportarGrilla d;
    d.SetGrilla(&grilla);
    d.SetFormato(FormatoExportacion::Html);
    d.findChild<QLineEdit*>(QStringLiteral("EdtArchivo"))->setText(carpeta_ + QStringLiteral("/ventas"));
    d.BtnAceptarClick();
    EXPECT_TRUE(abridor.abiertos.isEmpty());
    d.findChild<QCheckBox*>(QStringLiteral("ChkAbrir"))->setChecked(true);
    d.BtnAceptarClick();
    EXPECT_EQ(abridor.abiertos, QList<QUrl>{QUrl::fromLocalFile(carpeta_ + QStringLiteral("/ventas.html"))});
}

TEST_F(ExportarGrillaTest, ElBotonDelArchivoOfreceSoloElTipoDelFormato) {
    TFrmExportarGrilla d;
    d.SetFormato(FormatoExportacion::Texto);
    ElegirArchivo(d.SvArchivo(), carpeta_, {}, QStringLiteral("resumen"));
    d.EdtArchivoBotonClick();
    EXPECT_EQ(d.SvArchivo()->nameFilters(), QStringList{QStringLiteral("Archivo de texto (*.txt)")});
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EdtArchivo"))->text(), carpeta_ + QStringLiteral("/resumen"));
}

TEST_F(ExportarGrillaTest, UnArchivoQueNoSePuedeEscribirSeAvisa) {
    const auto modelo = prueba::ModeloPlano();
    QTableView grilla;
    grilla.setModel(modelo.get());
    TFrmExportarGrilla d;
    d.SetGrilla(&grilla);
    d.findChild<QLineEdit*>(QStringLiteral("EdtArchivo"))->setText(carpeta_ + QStringLiteral("/no/hay/ventas"));
    d.BtnAceptarClick();
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | No se pudo escribir el archivo ") + carpeta_))
        << mensajes_[0].toStdString();
    mensajes_.clear();
    d.findChild<QLineEdit*>(QStringLiteral("EdtArchivo"))->clear();
    d.BtnAceptarClick();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | Digite el nombre del archivo.")});
}

TEST_F(ExportarGrillaTest, ExportarGrillaEsModalSobreLaVentanaYSeLibera) {
    const auto modelo = prueba::ModeloPlano();
    QWidget ventana;
    auto* grilla = new QTableView(&ventana);
    grilla->setModel(modelo.get());
    ventana.show();
    QPointer<QWidget> dialogo;
    AlAbrirse([&](QWidget* modal) {
        dialogo = modal;
        EXPECT_NE(qobject_cast<TFrmExportarGrilla*>(modal), nullptr);
        EXPECT_EQ(modal->parentWidget(), &ventana);
        EXPECT_EQ(qobject_cast<TFrmExportarGrilla*>(modal)->Grilla(), grilla);
        modal->findChild<QPushButton*>(QStringLiteral("BtnCancelar"))->click();
    });
    EXPECT_EQ(ExportarGrilla(grilla), int(QDialog::Rejected));
    EXPECT_TRUE(dialogo.isNull());
}

}  // namespace

#include "FormasTest.moc"
