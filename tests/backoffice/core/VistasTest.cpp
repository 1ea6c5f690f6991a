// Saved grid views offscreen, with the files folder in the test's own
// folder: the file names and the listing, the dialog's buttons and its name
// prompt, the saved file against its golden copy, the default layout.
#include "backoffice/core/UntConfiguracion.h"
#include "backoffice/core/UntGuardar.h"
#include "backoffice/core/VistasGuardadas.h"

#include "common/ClavesRegistro.h"
#include "common/ClientDataSet.h"
#include "common/ModeloDataSet.h"
#include "platform/Registro.h"
#include "tests/support/ArchivosPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using namespace vistas;

QStringList Items(const QListWidget* lista) {
    QStringList items;
    for (int i = 0; i < lista->count(); ++i)
        items << lista->item(i)->text();
    return items;
}

// The file's lines as Latin-1 text (a golden file shows a change as a diff).
QStringList Lineas(const QString& archivo) {
    // A file that cannot be opened fails the test without stopping it, and its content then counts
    // as one empty line.
    QFile f(archivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << archivo.toStdString();
    // A newline at the end of the file yields a last empty entry, which expected lists have to
    // include. The file is opened without text mode, so carriage returns would show up as
    // differences.
    return QString::fromLatin1(f.readAll()).split(u'\n');
}

// Runs paso once the window given by ventana() is shown (the modal loop of
// the dialog is running then).
void Cuando(std::function<QWidget*()> ventana, std::function<void()> paso) {
    // The call that opens a dialog blocks in its modal loop, so the step has to be queued before
    // it. This timer fires inside that loop and asks for the window on every tick, since the
    // window does not exist yet when the step is queued. If it never appears, the step never runs.
    auto* reloj = new QTimer;
    reloj->setInterval(10);
    QObject::connect(reloj, &QTimer::timeout, [reloj, ventana, paso] {
        QWidget* w = ventana();
        if (!w || !w->isVisible())
            return;
        // The timer stops before the step runs. A step may open a further modal loop, in which a
        // running timer would fire again and repeat the step.
        reloj->stop();
        // Deletion is deferred because the timer is still emitting its signal, and the function
        // being run belongs to that connection.
        reloj->deleteLater();
        paso();
    });
    reloj->start();
}

void EnDialogo(std::function<void(TFrmConfiguracion&)> paso) {
    // The global pointer is read on each tick and again when the step starts, never at the time of
    // queuing, when it may still be null.
    Cuando([] { return FrmConfiguracion; }, [paso] { paso(*FrmConfiguracion); });
}

void EnPrompt(std::function<void(TFrmGuardar&)> paso) {
    Cuando([] { return FrmGuardar; }, [paso] { paso(*FrmGuardar); });
}

// A screen with a sales grid over an in-memory set, a grid that is not bound
// to a data set, and the designed layout of the sales grid.
class Pantalla : public QWidget {
public:
    Pantalla() {
        setObjectName(QStringLiteral("FrmPsConsultaVentas"));
        // The order of the fields gives the logical column numbers used below: 0 is CODIGO, 1 is
        // NOMBRE and 2 is VALOR.
        ventas_.AddField(QStringLiteral("CODIGO"), datos::ftInteger);
        ventas_.AddField(QStringLiteral("NOMBRE"), datos::ftString, 40);
        ventas_.AddField(QStringLiteral("VALOR"), datos::ftFloat);
        ventas_.CreateDataSet();
        ventas_.AppendRecord({1, QStringLiteral("Café"), 1200.5});
        ventas_.AppendRecord({2, QStringLiteral("Arroz"), 800.0});
        modelo_.SetDataSet(&ventas_);
        vista_ = new QTableView(this);
        vista_->setObjectName(QStringLiteral("VstVentas"));
        vista_->setModel(&modelo_);
        // This grid gets no model. It is among the names the fixture passes on, so each call there
        // also meets a grid without columns.
        auto* libre = new QTableView(this);
        libre->setObjectName(QStringLiteral("VstLibre"));
        resize(400, 200);
    }
    QTableView* Vista() const { return vista_; }
    QHeaderView* Titulos() const { return vista_->horizontalHeader(); }
    // Visual order of the fields, with the hidden ones in brackets.
    QStringList Orden() const {
        QStringList orden;
        for (int v = 0; v < Titulos()->count(); ++v) {
            // The loop runs over visual positions, while the model and the hidden flag go by
            // logical column. After Cambiar, visual 0 is logical 1, so the list starts with
            // NOMBRE.
            const int l = Titulos()->logicalIndex(v);
            const QString campo = modelo_.Columna(l).FieldName;
            orden << (vista_->isColumnHidden(l) ? u'[' + campo + u']' : campo);
        }
        return orden;
    }
    QString Orden(int) const = delete;
    // "<field> asc|desc", or empty.
    QString Ordenado() const {
        // Both conditions are needed: the indicator can be switched on while no column is sorted,
        // which Disenado leaves as section -1.
        if (!Titulos()->isSortIndicatorShown() || Titulos()->sortIndicatorSection() < 0)
            return {};
        return modelo_.Columna(Titulos()->sortIndicatorSection()).FieldName +
               (Titulos()->sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral(" asc")
                                                                      : QStringLiteral(" desc"));
    }
    // NOMBRE first, VALOR hidden, sorted by CODIGO downwards.
    void Cambiar() {
        // moveSection takes visual positions, but hiding and sorting take logical columns, so 2
        // and 0 below still mean VALOR and CODIGO after the move.
        Titulos()->moveSection(1, 0);
        vista_->setColumnHidden(2, true);
        Titulos()->setSortIndicatorShown(true);
        Titulos()->setSortIndicator(0, Qt::DescendingOrder);
    }
    void Disenado() {
        for (int l = 0; l < Titulos()->count(); ++l) {
            // Column l moves from wherever it stands to visual position l. Going upwards, the
            // columns before l are already in place and are not disturbed. From NOMBRE, CODIGO,
            // VALOR the first pass brings CODIGO from 1 to 0, and the rest then fits.
            Titulos()->moveSection(Titulos()->visualIndex(l), l);
            vista_->setColumnHidden(l, false);
        }
        // Section -1 means no sorted column, so Ordenado gives an empty text afterwards even
        // though the indicator may stay switched on.
        Titulos()->setSortIndicator(-1, Qt::AscendingOrder);
    }

private:
    // Members are destroyed in reverse order, so the model goes before the set it was given. The
    // view belongs to its parent widget and is not deleted here.
    datos::TClientDataSet ventas_;
    datos::TModeloDataSet modelo_;
    QTableView* vista_;
};

class Vistas : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        // The variable is set before the Registro below is created, so the key and its values go
        // to the test's own file.
        qputenv("QUORVI_REGISTRY", (carpeta_ + QStringLiteral("/registro.ini")).toLocal8Bit());
        plataforma::Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroAdministrador, true));
        r.EscribirCadena(QStringLiteral("Programa"), carpeta_);
        r.EscribirCadena(QStringLiteral("Tipo"), QStringLiteral("S"));
        // The folder is only named here, not created. Tests that place files in it beforehand have
        // to make it first.
        carpetaVistas_ = carpeta_ + QStringLiteral("/Archivos/Configuraciones");
        pantalla_.show();
    }
    void TearDown() override {
        // A dialog left standing by one test would be picked up by the steps of the next, which
        // wait for this pointer. After a normal run it is null, and deleting null does nothing.
        delete FrmConfiguracion;
        PruebaConMensajes::TearDown();
    }
    QString Archivo(const QString& nombre) const { return carpetaVistas_ + u'/' + nombre; }
    // Runs one mode for the screen: "S" writes the default layout, "E" loads it and "C" opens the
    // dialog, returning only once that is closed. Steps for the dialog must therefore be queued
    // first. The defaults of user 1 and option 231 give the prefix 00100231.
    void Defectos(const QString& modo, int usuario = 1, int opcion = 231) {
        // The callee takes the list by reference, so it gets a copy, which is compared with the
        // original afterwards.
        QStringList nombres = nombres_;
        TFrmConfiguracion::Defectos(usuario, opcion, &pantalla_, nombres, modo);
        EXPECT_EQ(nombres, nombres_) << "la lista del llamador cambió";
    }
    // Opens the dialog and saves the layout as nombre, leaving by "Cancelar".
    void GuardarComo(const QString& nombre) {
        EnDialogo([nombre](TFrmConfiguracion& d) {
            // The prompt's step is queued before the click on BtnGuardar, because that click does
            // not return until the prompt has closed. Only then is the dialog itself cancelled.
            EnPrompt([nombre](TFrmGuardar& g) {
                g.EdtNomConf()->setText(nombre);
                g.BtnAceptar()->click();
            });
            d.BtnGuardar()->click();
            d.BtnCancelar()->click();
        });
        Defectos(QStringLiteral("C"));
    }

    Pantalla pantalla_;
    QString carpetaVistas_;
    // A grid with data, a grid without a model and a name that no widget has: every call through
    // Defectos covers all three.
    const QStringList nombres_{QStringLiteral("VstVentas"), QStringLiteral("VstLibre"), QStringLiteral("NoExiste")};
};

TEST(NombresVistas, ElPrefijoTomaLasUltimasCifrasDelUsuarioYLaOpcion) {
    struct Caso {
        int usuario, opcion;
        const char* prefijo;
    };
    // The prefix is the last three digits of the user and the last five of the option, padded with
    // zeros. User 12345 and option 1234567 give 345 and 34567, so "34534567". Users 1 and 1001
    // both give 001 and share a prefix.
    for (const Caso& c : {Caso{1, 231, "00100231"}, Caso{1001, 231, "00100231"}, Caso{12345, 1234567, "34534567"},
                          Caso{0, 0, "00000000"}, Caso{999, 99999, "99999999"}})
        EXPECT_EQ(PrefijoConfiguracion(c.usuario, c.opcion), QString::fromLatin1(c.prefijo)) << c.usuario;
}

TEST(NombresVistas, SoloSeAceptanNombresQuePuedenSerUnArchivoDeLaCarpeta) {
    // Inner blanks, brackets, a dot inside the name and Latin-1 letters such as "ñ" are accepted.
    for (const char* bueno : {"Ventas Mes", "a", "Informe 2024 (1)", "año.ini", "x-y_z"})
        EXPECT_TRUE(NombreConfiguracionValido(QString::fromUtf8(bueno))) << bueno;
    // Refused are empty or blank names, path separators, wildcards and other characters reserved
    // in file names, a final dot, control characters, and "€", which Latin-1 does not contain.
    for (const char* malo : {"", " ", "..\\otro", "a/b", "..", "../x", "a\\b", "a:b", "a*", "a?", "a|b", "<a>", "\"a\"",
                             "fin.", "tab\t", "€uro"})
        EXPECT_FALSE(NombreConfiguracionValido(QString::fromUtf8(malo))) << malo;
}

TEST(ArchivoVistas, LosValoresVuelvenConSuTipoYLasSeccionesSinDistinguirMayusculas) {
    // Quotes mark a value as text and are removed. Without them the type follows from the form, as
    // integer, real number or ISO date, and what fits none of these stays text.
    EXPECT_EQ(LeerValor(QStringLiteral("\"soAscending\"")), QVariant(QStringLiteral("soAscending")));
    EXPECT_EQ(LeerValor(QStringLiteral("-1")), QVariant(qint64(-1)));
    EXPECT_EQ(LeerValor(QStringLiteral("2.5")), QVariant(2.5));
    EXPECT_EQ(LeerValor(QStringLiteral("2024-03-07T10:00:00")).typeId(), QMetaType::QDateTime);
    EXPECT_EQ(LeerValor(QStringLiteral("texto suelto")), QVariant(QStringLiteral("texto suelto")));
    EXPECT_EQ(LeerValor(QStringLiteral("\"\"")), QVariant(QString()));

    const QString archivo = prueba::CarpetaPrueba() + QStringLiteral("/v.ini");
    TArchivoVistas a;
    // A section title is the component's path, a colon and a class name. The lookups below give
    // only the path, in any case, and still find the section.
    a.Secciones().push_back({QStringLiteral("VstVentas: TcxPropertiesStoreComponent"), {}});
    a.Secciones().back().Agregar(QStringLiteral("OptionsView.Footer"), ValorBooleano(true));
    a.Secciones().push_back({QStringLiteral("VstVentas/FilterBox: TcxGridFilterBox"), {}});
    a.Secciones().back().Agregar(QStringLiteral("Visible"), ValorTexto(QStringLiteral("fvAlways")));
    a.Grabar(archivo);
    TArchivoVistas b;
    ASSERT_TRUE(b.Leer(archivo));
    ASSERT_NE(b.Seccion(QStringLiteral("vstventas")), nullptr);
    EXPECT_TRUE(EsVerdadero(b.Seccion(QStringLiteral("VSTVENTAS"))->Valor(QStringLiteral("optionsview.footer"))));
    EXPECT_EQ(b.Seccion(QStringLiteral("VstVentas/filterbox"))->Valor(QStringLiteral("Visible")).toString(),
              QStringLiteral("fvAlways"));
    // A missing property gives an invalid QVariant, which tells it apart from a stored empty text.
    EXPECT_EQ(b.Seccion(QStringLiteral("VstVentas"))->Valor(QStringLiteral("Falta")), QVariant());
    EXPECT_FALSE(TArchivoVistas().Leer(archivo + QStringLiteral(".no")));
}

// An item that writes one section named after its component.
class ElementoPrueba : public TElementoAlmacen {
public:
    // The name is copied on construction, so Guardar works without reading the component.
    explicit ElementoPrueba(QObject* o) : o_(o), nombre_(o->objectName()) {}
    QObject* Componente() const override { return o_; }
    void Guardar(std::vector<TSeccionVista>& s) const override {
        s.push_back({nombre_ + QStringLiteral(": TcxPropertiesStoreComponent"), {}});
    }
    void Cargar(const TArchivoVistas&) override {}

private:
    QObject* o_;
    QString nombre_;
};

TEST(AlmacenPropiedades, UnElementoCuyoComponenteSeDestruyoSeDescarta) {
    auto* a = new QObject;
    a->setObjectName(QStringLiteral("A"));
    QObject b;
    b.setObjectName(QStringLiteral("B"));
    // The store is declared after b and is therefore destroyed before it, while its element still
    // points to a living object.
    TAlmacenPropiedades almacen;
    almacen.Agregar(std::make_unique<ElementoPrueba>(a));
    almacen.Agregar(std::make_unique<ElementoPrueba>(&b));
    EXPECT_EQ(almacen.Elementos(), 2);
    delete a;
    // Nothing was called on the store in between: the destruction of the component alone takes its
    // element out of the count.
    EXPECT_EQ(almacen.Elementos(), 1);
    const QString archivo = prueba::CarpetaPrueba() + QStringLiteral("/a.ini");
    almacen.Guardar(archivo);
    // A section without properties is its title, a line with "=" and an empty line. The fourth
    // entry comes from the final newline.
    EXPECT_EQ(Lineas(archivo), (QStringList{"[B: TcxPropertiesStoreComponent]", "=", "", ""}));
    // Loading a file that does not exist changes nothing and raises nothing.
    almacen.Cargar(archivo + QStringLiteral(".no"));
}

TEST_F(Vistas, ElListadoTomaSoloArchivosSimplesDelPrefijoSinElDeDefecto) {
    ASSERT_TRUE(QDir().mkpath(carpetaVistas_));
    // Each name tests one rule. The bare prefix is the default layout and is left out, as are
    // other prefixes and a name without extension. The extension matches in any case, and only the
    // last one is cut, so "a.ini.ini" is listed as "A.INI".
    for (const char* nombre :
         {"00100231.ini", "00100231Ventas Mes.ini", "00100231zeta.INI", "00100231a.ini.ini", "00200231Otro usuario.ini",
          "00100232Otra opcion.ini", "00100231.punto.ini", "00100231Solo lectura.ini", "00100231sin extension"})
        ASSERT_TRUE(prueba::Escribir(Archivo(QString::fromLatin1(nombre)), QByteArray("=\n")));
    // A read-only file is not listed, and neither is the folder created next, although both names
    // fit the pattern.
    QFile::setPermissions(Archivo(QStringLiteral("00100231Solo lectura.ini")), QFileDevice::ReadOwner);
    ASSERT_TRUE(QDir().mkpath(Archivo(QStringLiteral("00100231Carpeta.ini"))));
    EXPECT_EQ(ListarConfiguraciones(carpetaVistas_, QStringLiteral("00100231")),
              (QStringList{QStringLiteral(".PUNTO"), QStringLiteral("A.INI"), QStringLiteral("VENTAS MES"),
                           QStringLiteral("ZETA")}));
    // Names are matched without regard to case.
    EXPECT_EQ(ArchivoConfiguracion(carpetaVistas_, QStringLiteral("00100231"), QStringLiteral("VENTAS MES")),
              Archivo(QStringLiteral("00100231Ventas Mes.ini")));
    // Without a match the name is used as given, which yields the path for a new layout.
    EXPECT_EQ(ArchivoConfiguracion(carpetaVistas_, QStringLiteral("00100231"), QStringLiteral("Nueva")),
              Archivo(QStringLiteral("00100231Nueva.ini")));
}

TEST_F(Vistas, ConSoloElArchivoDeDefectoSeVeElAvisoYNoSePuedeCargarNiEliminar) {
    // The default file exists after this call, so the notice below appears although the folder is
    // not empty.
    Defectos(QStringLiteral("S"));
    EXPECT_TRUE(QFile::exists(Archivo(QStringLiteral("00100231.ini"))));
    // The expectations in the step run only if the dialog appears, so this flag proves that they
    // did.
    bool visto = false;
    EnDialogo([&](TFrmConfiguracion& d) {
        visto = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Configuracion de consultas"));
        // The notice is an entry of the list itself and no layout, which is why loading and
        // deleting have to be disabled.
        EXPECT_EQ(Items(d.LstBxArchivos()), QStringList{kSinConfiguraciones});
        EXPECT_FALSE(d.BtnCargar()->isEnabled());
        EXPECT_FALSE(d.BtnEliminar()->isEnabled());
        EXPECT_TRUE(d.BtnGuardar()->isEnabled());
        // The focus the dialog gives the list (the window may not be active yet under load).
        EXPECT_EQ(d.focusWidget(), d.LstBxArchivos());
        EXPECT_EQ(d.LstBxArchivos()->selectionMode(), QAbstractItemView::ExtendedSelection);
        d.BtnCancelar()->click();
    });
    Defectos(QStringLiteral("c"));  // the mode is compared upper-cased
    EXPECT_TRUE(visto);
    EXPECT_EQ(FrmConfiguracion, nullptr) << "el diálogo no se liberó";
}

TEST_F(Vistas, UnaVistaGuardadaDevuelveElOrdenLaColumnaOcultaYElOrdenamiento) {
    pantalla_.Cambiar();
    EXPECT_EQ(pantalla_.Orden(), (QStringList{"NOMBRE", "CODIGO", "[VALOR]"}));
    GuardarComo(QStringLiteral("Ventas Mes"));
    const QString archivo = Archivo(QStringLiteral("00100231Ventas Mes.ini"));
    ASSERT_TRUE(QFile::exists(archivo));
    // The whole file is compared, so a change to the screen's fields, to Cambiar or to the written
    // format also needs a new golden copy.
    EXPECT_EQ(Lineas(archivo), Lineas(QStringLiteral(ESPERADO_DIR "/00100231Ventas Mes.ini")));

    pantalla_.Disenado();
    // Sorting by another column makes sure that the "CODIGO desc" expected below comes from the
    // file and is not left over from before.
    pantalla_.Titulos()->setSortIndicator(1, Qt::AscendingOrder);
    EnDialogo([](TFrmConfiguracion& d) {
        // Reopened: the name typed in lower case shows upper-cased.
        EXPECT_EQ(Items(d.LstBxArchivos()), QStringList{QStringLiteral("VENTAS MES")});
        EXPECT_TRUE(d.BtnCargar()->isEnabled());
        prueba::Capturar(&d, "configuracion.png");
        // Loading also closes the dialog, so this step needs no click on "Cancelar".
        d.BtnCargar()->click();
    });
    Defectos(QStringLiteral("C"));
    EXPECT_EQ(pantalla_.Orden(), (QStringList{"NOMBRE", "CODIGO", "[VALOR]"}));
    EXPECT_EQ(pantalla_.Ordenado(), QStringLiteral("CODIGO desc"));

    // Deleting the last layout shows the notice again; a new one replaces it.
    EnDialogo([this](TFrmConfiguracion& d) {
        // No row is chosen beforehand here or for the load above: the dialog has to open with an
        // entry already selected.
        d.BtnEliminar()->click();
        EXPECT_EQ(Items(d.LstBxArchivos()), QStringList{kSinConfiguraciones});
        EXPECT_FALSE(d.BtnCargar()->isEnabled());
        EXPECT_FALSE(d.BtnEliminar()->isEnabled());
        EXPECT_FALSE(QFile::exists(Archivo(QStringLiteral("00100231Ventas Mes.ini"))));
        EnPrompt([](TFrmGuardar& g) {
            EXPECT_EQ(g.windowTitle(), QStringLiteral("Guardar configuración como..."));
            // An empty name cannot be accepted. The button becomes available once a text is set.
            EXPECT_FALSE(g.BtnAceptar()->isEnabled());
            prueba::Capturar(&g, "guardar.png");
            g.EdtNomConf()->setText(QStringLiteral("cierre"));
            EXPECT_TRUE(g.BtnAceptar()->isEnabled());
            g.BtnAceptar()->click();
        });
        d.BtnGuardar()->click();
        // A layout just saved shows as it was typed. Upper case comes only with the listing made
        // when the dialog is opened again.
        EXPECT_EQ(Items(d.LstBxArchivos()), QStringList{QStringLiteral("cierre")});
        EXPECT_TRUE(d.BtnCargar()->isEnabled());
        EXPECT_TRUE(d.BtnEliminar()->isEnabled());
        d.BtnCancelar()->click();
    });
    Defectos(QStringLiteral("C"));
    EXPECT_TRUE(QFile::exists(Archivo(QStringLiteral("00100231cierre.ini"))));
    // No message may have been raised on the whole way through saving, loading, deleting and
    // saving again.
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Vistas, UnNombreEscritoEnMinusculasSeCargaYSeEliminaAlReabrir) {
    pantalla_.Cambiar();
    GuardarComo(QStringLiteral("semana"));
    pantalla_.Disenado();
    EnDialogo([](TFrmConfiguracion& d) {
        // The entry reads "SEMANA" while the file is 00100231semana.ini. Loading and deleting must
        // find the file regardless of case, which matters where the file system tells the two
        // apart.
        EXPECT_EQ(Items(d.LstBxArchivos()), QStringList{QStringLiteral("SEMANA")});
        d.BtnCargar()->click();
    });
    Defectos(QStringLiteral("C"));
    EXPECT_EQ(pantalla_.Orden(), (QStringList{"NOMBRE", "CODIGO", "[VALOR]"}));
    EnDialogo([](TFrmConfiguracion& d) {
        d.BtnEliminar()->click();
        EXPECT_EQ(Items(d.LstBxArchivos()), QStringList{kSinConfiguraciones});
        d.BtnCancelar()->click();
    });
    Defectos(QStringLiteral("C"));
    EXPECT_FALSE(QFile::exists(Archivo(QStringLiteral("00100231semana.ini"))));
    // Other users and options never see it.
    EXPECT_TRUE(ListarConfiguraciones(carpetaVistas_, PrefijoConfiguracion(2, 231)).isEmpty());
}

TEST_F(Vistas, UnNombreQueSaleDeLaCarpetaSeRechazaYElPromptSigueAbierto) {
    for (const QString& nombre : {QStringLiteral("..\\otro"), QStringLiteral("a/b")}) {
        // Messages gather over the whole test, so they are cleared to check each name on its own.
        mensajes_.clear();
        bool seguiaAbierto = false;
        EnDialogo([&](TFrmConfiguracion& d) {
            EnPrompt([&](TFrmGuardar& g) {
                g.EdtNomConf()->setText(nombre);
                g.BtnAceptar()->click();
                // The state is noted before "Cancelar" closes the prompt and is checked after
                // everything has closed.
                seguiaAbierto = g.isVisible();
                // Without this click the prompt's modal loop would go on, and the click on
                // BtnGuardar below would never return.
                g.BtnCancelar()->click();
            });
            d.BtnGuardar()->click();
            EXPECT_EQ(Items(d.LstBxArchivos()), QStringList{kSinConfiguraciones});
            EXPECT_FALSE(d.BtnCargar()->isEnabled());
            d.BtnCancelar()->click();
        });
        Defectos(QStringLiteral("C"));
        EXPECT_TRUE(seguiaAbierto) << nombre.toStdString();
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kNombreConfiguracionInvalido});
    }
    // Mode "C" writes no default layout, so the folder must be empty after the refusals.
    EXPECT_EQ(QDir(carpetaVistas_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    // The level above is checked as well, since a name with ".." could have put a file there.
    EXPECT_EQ(QDir(carpeta_ + QStringLiteral("/Archivos")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Configuraciones")});
}

// Regression: a layout whose file could not be deleted was reported as gone.
TEST_F(Vistas, UnArchivoQueNoSePuedeEliminarSigueEnLaListaConUnMensaje) {
    GuardarComo(QStringLiteral("Fija"));
    GuardarComo(QStringLiteral("Otra"));
    const QString archivo = Archivo(QStringLiteral("00100231Fija.ini"));
    EnDialogo([&](TFrmConfiguracion& d) {
        // Once listed, the file becomes something that cannot be removed.
        ASSERT_TRUE(QFile::remove(archivo));
        // A folder with content cannot be removed as a file, whatever rights the test runs with,
        // so the deletion is sure to fail.
        ASSERT_TRUE(QDir().mkpath(archivo + QStringLiteral("/dentro")));
        // The list is sorted, so row 0 is FIJA.
        d.LstBxArchivos()->setCurrentRow(0);
        d.BtnEliminar()->click();
        EXPECT_EQ(Items(d.LstBxArchivos()), (QStringList{QStringLiteral("FIJA"), QStringLiteral("OTRA")}));
        d.BtnCancelar()->click();
    });
    Defectos(QStringLiteral("C"));
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | No se pudo eliminar la configuración FIJA.")});
}

TEST_F(Vistas, ElModoEDejaElDisenoSinArchivoYCargaElQueGuardoS) {
    Defectos(QStringLiteral("E"));
    EXPECT_EQ(pantalla_.Orden(), (QStringList{"CODIGO", "NOMBRE", "VALOR"}));
    EXPECT_TRUE(pantalla_.Ordenado().isEmpty());
    EXPECT_TRUE(QDir(carpetaVistas_).exists()) << "la carpeta se crea cuando falta";

    pantalla_.Cambiar();
    // The footer option is a dynamic property of the view and has to travel through the file along
    // with the columns.
    pantalla_.Vista()->setProperty("OptionsView.Footer", true);
    Defectos(QStringLiteral("S"));
    pantalla_.Disenado();
    // The footer is switched off after saving, so the true value expected below can only come from
    // loading.
    pantalla_.Vista()->setProperty("OptionsView.Footer", false);
    Defectos(QStringLiteral("X"));  // another mode does nothing
    EXPECT_EQ(pantalla_.Orden(), (QStringList{"CODIGO", "NOMBRE", "VALOR"}));
    Defectos(QStringLiteral("e"));
    EXPECT_EQ(pantalla_.Orden(), (QStringList{"NOMBRE", "CODIGO", "[VALOR]"}));
    EXPECT_EQ(pantalla_.Ordenado(), QStringLiteral("CODIGO desc"));
    EXPECT_TRUE(pantalla_.Vista()->property("OptionsView.Footer").toBool());
    // User 1001 shares user 1's files.
    pantalla_.Disenado();
    Defectos(QStringLiteral("E"), 1001, 231);
    EXPECT_EQ(pantalla_.Orden(), (QStringList{"NOMBRE", "CODIGO", "[VALOR]"}));
    EXPECT_EQ(FrmConfiguracion, nullptr);
}

TEST_F(Vistas, UnaSeccionOPropiedadQueFaltaDejaElValorActual) {
    ASSERT_TRUE(QDir().mkpath(carpetaVistas_));
    // The section titles join grid and field names in mixed case. NOMBRE has only a position and
    // VALOR only its visibility, while CODIGO has no section at all.
    ASSERT_TRUE(prueba::Escribir(Archivo(QStringLiteral("00100231.ini")),
                                 QByteArray("[vstventasVALOR: TcxPropertiesStoreComponent]\n=\nVisible=\"False\"\n"
                                            "[VSTVENTASNOMBRE: TcxPropertiesStoreComponent]\n=\nPosition=2\n")));
    pantalla_.Titulos()->setSortIndicatorShown(true);
    Defectos(QStringLiteral("E"));
    // Moving NOMBRE to position 2 pushes VALOR to 1, where it is hidden. CODIGO stays first and
    // visible, and NOMBRE stays visible, because the file says nothing about either.
    EXPECT_EQ(pantalla_.Orden(), (QStringList{"CODIGO", "[VALOR]", "NOMBRE"}));
}

}  // namespace
