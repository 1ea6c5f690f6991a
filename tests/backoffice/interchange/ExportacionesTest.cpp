// The export base screen and the list exports offscreen through the menu on
// copies of the shared install: the screens of their options, the files of a
// small fixture against their golden files (';' text, CSV, the spreadsheet
// and the dBase table read back), the "Formatos" tab's rules, sorting and
// filtering by the titles, the users' passwords, the round trip through the
// import's ';' reader, what another screen left uncommitted and a folder that
// cannot be written.
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/interchange/GrupoFormatos.h"
#include "backoffice/interchange/LectoresImportacion.h"
#include "backoffice/interchange/UntPsExportacionListas.h"
#include "common/DBLista.h"
#include "common/RutasRegistro.h"
#include "printing/UntExportarGrilla.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/interchange/PantallasExportacion.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/HojaXlsx.h"
#include "tests/support/ProgramasPrueba.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

using prueba::Esperar;

QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Esperado;
using prueba::Leer;

// The fields of each record of a ';' file (Latin-1).
QList<QStringList> Registros(const QString& ruta) {
    // Splits on CRLF and drops the empty piece after the last line end. Empty fields inside a
    // record are kept, so "a;;b" gives three fields and the positions hold. Quotes are not
    // understood: a ';' inside a value would shift the fields after it.
    QList<QStringList> filas;
    const QString texto = QString::fromLatin1(Leer(ruta));
    for (const QString& linea : texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        filas << linea.split(u';');
    return filas;
}

// Three products of one classification: prices with two decimals, a null
// price and a null location, a package unit, UNSPSC codes out of the codes'
// order.
const QStringList kProductos = {
    QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 1)"),
    QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL, CUENTA_VENTA) VALUES ('5', 'ALIMENTOS', 1, "
                   "'413505')"),
    QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, UBICACION, CLASIFICACION, CODIGO_BARRAS, "
                   "REFERENCIA, TIPO, PRECIO_UNITARIO, PRECIO_UNITARIO1, PRECIO_UNITARIO2, TARIFA_IVA, CODE_UNSPSC, "
                   "UTILIZA_EMPAQUE) VALUES (100, 1, 'ARROZ', NULL, '5', '7700100', 'R-100', 'N', 1234.5, 1200.25, "
                   "NULL, 19, '50221101', 'S')"),
    QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, UBICACION, CLASIFICACION, CODIGO_BARRAS, TIPO, "
                   "PRECIO_UNITARIO, PRECIO_UNITARIO1, PRECIO_UNITARIO2, TARIFA_IVA, CODE_UNSPSC) VALUES (101, 1, "
                   "'PANELA', 'PASILLO 2', '5', '7700101', 'N', 2000.75, 1999.99, 1500.01, 5, '10000000')"),
    QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, TIPO, PRECIO_UNITARIO, "
                   "PRECIO_UNITARIO1, PRECIO_UNITARIO2, CODE_UNSPSC) VALUES (102, 1, 'AZUCAR', '5', 'N', 987654.32, "
                   "0.01, 12.5, '30000000')"),
    QStringLiteral("INSERT INTO CANTIDADXUNIDAD_EMPAQUE (CUE_CODIGO_ARTICULO, CUE_SUBCODIGO, CUE_CODIGO_EMPAQUE, "
                   "CUE_CANTIDAD_EMPAQUE) VALUES (100, 1, 2, 12)"),
};

// Three customers, one without surnames, two women; a city.
const QStringList kClientes = {
    QStringLiteral("INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_CODIGO_DANE, CIU_NOMBRE) VALUES ('05001', '05001', "
                   "'05001', 'MEDELLÍN')"),
    QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, VERIFICACION, CLASE, NOMBRES, APELLIDOS, CIUDAD, "
                   "FECHA_NACIMIENTO, SEXO, ESTADO_CIVIL, CLASE_DESCUENTO, VALOR_DESCUENTO, CUPO_CREDITO) VALUES "
                   "('1001', '7', 'C', 'ANA', 'PÉREZ', '05001', '1990-05-02', 'F', 'S', 'P', 5, 100000)"),
    QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, CLASE, NOMBRES, APELLIDOS, SEXO) VALUES ('1002', 'N', "
                   "'LUIS', NULL, 'M')"),
    QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, CLASE, NOMBRES, APELLIDOS, SEXO, FECHA_NACIMIENTO) VALUES "
                   "('1003', 'E', 'MARÍA', 'GÓMEZ', 'F', '2001-12-31')"),
};

// Each test loads its rows with Fixture, opens a screen by its menu option with Abrir, writes
// files into the test's own folder with Exportar and Archivo, and reads them back with Leer or
// Registros. Files that the program opens after exporting end up in direcciones_ instead of on the
// desktop.
class ExportacionesTest : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        // Qt now calls Abrir on direcciones_ for file addresses, so no outside program starts and
        // the tests can see what was opened.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &direcciones_, "Abrir");
    }
    void TearDown() override {
        // The handler is global to the process and points at a member of this fixture, so it has
        // to go before the fixture is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        PruebaBackroom::TearDown();
    }

    // The statements run in list order, and the lists rely on it: the classification comes before
    // its products, the city before its customer.
    void Fixture(const QStringList& sentencias) {
        for (const QString& s : sentencias)
            Ejecutar(s);
    }

    // The result can be null when the option does not give a screen of type T, so the tests assert
    // it before use.
    template <class T = TFrmExportaciones>
    T* Abrir(int opcion) {
        return AbrirPantalla<T>(opcion);
    }

    // Writes to `ruta` but returns the path that the program had proposed, which is how the tests
    // check the default folder and name.
    QString Exportar(TFrmExportaciones* f, FormatoExportacion formato, const QString& ruta = {}) {
        return prueba::ExportarCon(f, formato, ruta);
    }
    QString Archivo(const char* nombre) { return carpeta_ + u'/' + QLatin1String(nombre); }

    // Sends real key presses, since setText does not raise the signals of an edit made by a user.
    // Selecting the old text first matters: the format boxes hold one character, and a full box
    // would refuse another.
    static void Teclear(QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        // Typing an empty text would send no key at all, so the selection is deleted with
        // Backspace.
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, texto);
        Esperar();
    }

    // The action of a menu or its submenus with that text.
    static QAction* Accion(QMenu* menu, const QString& texto) {
        // Searches depth first and compares the whole text. Null means that neither the menu nor
        // its submenus offer the action, a result some tests expect.
        for (QAction* a : menu->actions()) {
            if (a->text() == texto)
                return a;
            if (a->menu())
                if (QAction* b = Accion(a->menu(), texto))
                    return b;
        }
        return nullptr;
    }

    prueba::Direcciones direcciones_;
};

TEST_F(ExportacionesTest, LasOpcionesAbrenSusPantallas) {
    const struct {
        int opcion;
        const char* clase;
        const char* titulo;
        const char* orden;  // the date order box as the screen opens
    } casos[] = {
        {1261, "TFrmPsExportacionClasificacion", "Exportación de lista clasificaciones", "DMA"},
        {1262, "TFrmPsExportacionProductos", "Exportación de lista productos", ""},
        {1263, "TFrmPsExportacionServicios", "Exportación de lista servicios", "DMA"},
        {2202, "TFrmPsExportacionClientes", "Exportación de clientes", "DMA"},
        {4242, "TFrmPsExportacionUsuarios", "Exportación de usuarios", "DMA"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.opcion);
        TFrmExportaciones* f = Abrir(c.opcion);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(QLatin1String(f->metaObject()->className()), QLatin1String(c.clase));
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.titulo));
        QTabWidget* tabs = f->PCTransferencias();
        EXPECT_EQ(tabs->tabText(0), u"Formatos");
        EXPECT_EQ(tabs->tabText(1), u"Datos a transferir");
        TGrupoFormatos* g = f->GbFormat();
        EXPECT_EQ(g->title(), u"Fecha, tiempo y numeros");
        EXPECT_EQ(g->CbFormatoFecha()->currentText(), QLatin1String(c.orden));
        // The products screen opens with an empty order box, yet its formats already say day,
        // month, year, like the others.
        EXPECT_EQ(f->Formatos().OrdenFecha, TFormatosImportacion::DMA);
        for (const auto& [e, valor] :
             {std::pair{g->EdtSepFecha(), "/"}, std::pair{g->EdtSepHora(), ":"}, std::pair{g->EdtDecimal(), "."},
              std::pair{g->EdtMiles(), ","}, std::pair{g->EdtMoneda(), "$"}}) {
            EXPECT_EQ(e->text(), QLatin1String(valor));
            EXPECT_EQ(e->maxLength(), 1);
        }
        EXPECT_TRUE(g->CbDigAnos()->isChecked());
        EXPECT_TRUE(g->CbCerosFecha()->isChecked());
        // isVisibleTo asks whether the control would show if the screen did, so the answer does
        // not depend on the screen's own state.
        EXPECT_TRUE(g->SpinCantidad()->isVisibleTo(f));
        EXPECT_EQ(g->SpinCantidad()->value(), 0);
        EXPECT_EQ(g->SpinCantidad()->maximum(), 2);
        EXPECT_EQ(f->BtBtnAceptar()->text(), u"Aceptar");
        // The empty grid, and Esc closes the screen.
        EXPECT_EQ(f->VistaExportada()->model()->rowCount(), c.opcion == 4242 ? 1 : 0);
        // The QPointer turns null once the screen is destroyed, so the check below proves more
        // than a hidden window.
        QPointer<TFrmExportaciones> vigia(f);
        QTest::keyClick(f, Qt::Key_Escape);
        Esperar();
        EXPECT_TRUE(vigia.isNull());
    }
    EXPECT_TRUE(marco_->findChildren<TFrmPantallaPendiente*>().isEmpty());
}

// The products with the defaults: the ';' file of the fixture byte for byte,
// in the order of CODE_UNSPSC; the CSV file; the spreadsheet and the dBase
// table read back; the file proposed in the files folder, and opened.
TEST_F(ExportacionesTest, ProductosConLosFormatosPorOmision) {
    Fixture(kProductos);
    TFrmExportaciones* f = Abrir(1262);
    ASSERT_NE(f, nullptr);
    // No wait or refresh is needed: the screen has its rows when it opens, so the fixture has to
    // be loaded before.
    EXPECT_EQ(f->VistaExportada()->model()->rowCount(), 3);
    const QString propuesto = Exportar(f, FormatoExportacion::TextoSeparado, Archivo("productos.txt"));
    // The proposed path lies in the configured files folder although the file itself was written
    // to the test's folder.
    EXPECT_EQ(propuesto, QDir(LeerRutasPos().Archivos).filePath(QStringLiteral("ExportaCartillaProductos.txt")));
    EXPECT_EQ(Leer(Archivo("productos.txt")), Esperado("exportacion_productos.txt"));
    EXPECT_EQ(direcciones_.abiertas, QStringList{QUrl::fromLocalFile(Archivo("productos.txt")).toString()});
    EXPECT_TRUE(mensajes_.contains(QStringLiteral("Información | Se exportaron 3 registros al archivo ") +
                                   Archivo("productos.txt") + u'.'))
        << mensajes_.join(u'\n').toStdString();

    Exportar(f, FormatoExportacion::Csv, Archivo("productos.csv"));
    EXPECT_EQ(Leer(Archivo("productos.csv")), Esperado("exportacion_productos.csv"));

    Exportar(f, FormatoExportacion::Hoja, Archivo("productos.xlsx"));
    const QList<prueba::FilaXlsx> hoja = prueba::LeerHojaXlsx(Archivo("productos.xlsx"));
    // One row of titles and three products.
    ASSERT_EQ(hoja.size(), 4);
    EXPECT_EQ(hoja[0].celdas.mid(0, 4), (QStringList{QStringLiteral("CÓDIGO"), QStringLiteral("SUBCODIGO"),
                                                     QStringLiteral("NOMBRE"), QStringLiteral("UBICACIÓN")}));
    // The codes 10000000, 30000000 and 50221101 put PANELA first, AZUCAR second and ARROZ last,
    // whatever the order of the product codes.
    EXPECT_EQ(hoja[1].celdas.mid(0, 4), (QStringList{QStringLiteral("101"), QStringLiteral("1"),
                                                     QStringLiteral("PANELA"), QStringLiteral("PASILLO 2")}));
    // The prices of ARROZ keep their decimals as plain numbers, and its null third price comes out
    // as 0.
    EXPECT_EQ(hoja[3].celdas.mid(8, 3),
              (QStringList{QStringLiteral("1234.5"), QStringLiteral("1200.25"), QStringLiteral("0")}));

    Exportar(f, FormatoExportacion::DBase, Archivo("productos.dbf"));
    const TContenidoImportacion tabla = LeerArchivoImportacion(Archivo("productos.dbf"), TOrigenImportacion::DBase);
    // The ';' file serves as the reference: the table must have the same records in the same
    // order, with as many fields each. It was already compared with its golden file above.
    const QList<QStringList> texto = Registros(Archivo("productos.txt"));
    ASSERT_EQ(tabla.Filas.size(), size_t(3));
    for (size_t r = 0; r < tabla.Filas.size(); ++r) {
        const QVariantList& celdas = tabla.Filas[r].Celdas;
        ASSERT_EQ(celdas.size(), texto[qsizetype(r)].size());
        // Compared as numbers, since the two formats may write the same code differently.
        EXPECT_EQ(celdas[0].toInt(), texto[qsizetype(r)][0].toInt());
        EXPECT_EQ(celdas[2].toString(), texto[qsizetype(r)][2]);
    }
    // The table holds the price as stored, 1234.5, although the default text format has zero
    // decimals. ARROZ is the third record and AZUCAR the second.
    EXPECT_DOUBLE_EQ(tabla.Filas[2].Celdas[8].toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(tabla.Filas[1].Celdas[8].toDouble(), 987654.32);
}

// The tab's rules, each case on a screen of its own: what the boxes do and
// what the file gets.
TEST_F(ExportacionesTest, ReglasDeLosFormatos) {
    Fixture(kProductos);
    struct Caso {
        const char* nombre;
        // Changes the boxes as a user would. The remaining members are the state expected
        // afterwards: the message, the two separators left in the boxes and the price in the file.
        std::function<void(TGrupoFormatos*)> ajustar;
        const char* mensaje;  // empty: none
        const char* decimal;
        const char* miles;
        const char* precio;  // PRECIO DE VENTA 1 of ARROZ in the file
    };
    // The price behind each case is 1234.5. Two decimals without a thousands separator give
    // 1234.50. The two refused entries put the old separator back, so the defaults of no decimals
    // and a comma give 1,235. One decimal with the separators exchanged gives 1.234,5.
    const Caso casos[] = {
        {"dos decimales con punto y sin miles",
         [](TGrupoFormatos* g) {
             g->SpinCantidad()->setValue(2);
             Teclear(g->EdtMiles(), {});
         },
         "", ".", "", "1234.50"},
        {"miles igual a decimales", [](TGrupoFormatos* g) { Teclear(g->EdtMiles(), QStringLiteral(".")); },
         "Error | El separador de miles no puede ser igual al de decimales", ".", ",", "1,235"},
        {"decimal vacio", [](TGrupoFormatos* g) { Teclear(g->EdtDecimal(), {}); },
         "Error | El separador decimales no puede ser vacio", ".", ",", "1,235"},
        {"coma decimal y punto de miles",
         [](TGrupoFormatos* g) {
             g->SpinCantidad()->setValue(1);
             // The order matters: the thousands box starts with a comma, so typing a comma as the
             // decimal would make the two equal. It is emptied first and gets its point once the
             // decimal no longer uses it.
             Teclear(g->EdtMiles(), {});
             Teclear(g->EdtDecimal(), QStringLiteral(","));
             Teclear(g->EdtMiles(), QStringLiteral("."));
         },
         "", ",", ".", "1.234,5"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        mensajes_.clear();
        // A new screen starts from the default formats, so one case does not depend on the boxes
        // left by the one before.
        TFrmExportaciones* f = Abrir(1262);
        ASSERT_NE(f, nullptr);
        c.ajustar(f->GbFormat());
        // The messages were cleared before the screen opened, so opening it must be silent too.
        EXPECT_EQ(mensajes_, *c.mensaje ? QStringList{QString::fromUtf8(c.mensaje)} : QStringList());
        EXPECT_EQ(f->GbFormat()->EdtDecimal()->text(), QLatin1String(c.decimal));
        EXPECT_EQ(f->GbFormat()->EdtMiles()->text(), QLatin1String(c.miles));
        Exportar(f, FormatoExportacion::TextoSeparado, Archivo("formatos.txt"));
        const QList<QStringList> filas = Registros(Archivo("formatos.txt"));
        ASSERT_EQ(filas.size(), 3);
        // ARROZ has the highest CODE_UNSPSC, so it is the last of the three records; the name is
        // checked before trusting the price beside it.
        EXPECT_EQ(filas[2][2], u"ARROZ");
        EXPECT_EQ(filas[2][8], QLatin1String(c.precio));
        f->BtBtnCancelarClick();
        Esperar();
    }
}

// A screen of the tests on the base: a FECHA column and a date-time column
// of another name.
class TFrmExportacionFechas : public TFrmExportaciones {
public:
    TFrmExportacionFechas() {
        FormCreate();
        // RDB$DATABASE is Firebird's system table of one row, so the query gives one record
        // whatever the install holds. Both columns carry the same instant, so a difference between
        // them in the file comes from how each column is treated.
        AbrirConsulta(
            QStringLiteral("SELECT CAST('2024-03-05 10:30:00' AS TIMESTAMP) AS FECHA, "
                           "CAST('2024-03-05 10:30:00' AS TIMESTAMP) AS MOMENTO FROM RDB$DATABASE"));
        SetColumnas({{QStringLiteral("FECHA"), QStringLiteral("FECHA")},
                     {QStringLiteral("MOMENTO"), QStringLiteral("MOMENTO")}});
    }
};

TEST_F(ExportacionesTest, FechasEnElOrdenElegido) {
    Principal();
    auto* f = new TFrmExportacionFechas;
    // This screen has no menu option, so it is put into the main window directly instead of
    // through Abrir.
    marco_->AgregarPantalla(f);
    Esperar();
    struct Caso {
        int orden;
        const char* separador;
        const char* esperado;
    };
    // FECHA loses its time while MOMENTO keeps it, and both follow the chosen order. An empty
    // separator joins the date, as in 03052024, but leaves the colons of the time alone.
    for (const Caso& c : {Caso{TFormatosImportacion::DMA, "/", "05/03/2024;05/03/2024 10:30:00"},
                          Caso{TFormatosImportacion::AMD, "-", "2024-03-05;2024-03-05 10:30:00"},
                          Caso{TFormatosImportacion::MDA, "", "03052024;03052024 10:30:00"}}) {
        TGrupoFormatos* g = f->GbFormat();
        g->CbFormatoFecha()->setCurrentIndex(c.orden);
        // Qt raises activated when a user picks an entry, not when code sets the index, so the
        // signal is sent by hand. The order constant doubles as the position in the box, so the
        // two have to stay in step.
        emit g->CbFormatoFecha()->activated(c.orden);
        Teclear(g->EdtSepFecha(), QLatin1String(c.separador));
        Exportar(f, FormatoExportacion::TextoSeparado, Archivo("fechas.txt"));
        // The comparison is of the whole file: a single record with its line end and no row of
        // titles.
        EXPECT_EQ(Leer(Archivo("fechas.txt")), QByteArray(c.esperado) + "\r\n") << c.orden;
    }
}

// Sorted by CODE_UNSPSC until a title sorts it otherwise; again, the other way.
TEST_F(ExportacionesTest, ElOrdenDeLaGrillaEsElDelArchivo) {
    Fixture(kProductos);
    TFrmExportaciones* f = Abrir(1262);
    ASSERT_NE(f, nullptr);
    // Exports again on each call and reads the names, field 2, from the file, so it is the file
    // that is checked and not just the grid.
    const auto nombres = [&] {
        Exportar(f, FormatoExportacion::TextoSeparado, Archivo("orden.txt"));
        QStringList n;
        for (const QStringList& r : Registros(Archivo("orden.txt")))
            n << r.value(2);
        return n;
    };
    EXPECT_EQ(nombres(), (QStringList{QStringLiteral("PANELA"), QStringLiteral("AZUCAR"), QStringLiteral("ARROZ")}));
    const int columna = f->VistaExportada()->Modelo()->ColumnaDeCampo(QStringLiteral("NOMBRE"));
    // The signal stands in for a click on the title. The first one sorts the names upwards.
    emit f->VistaExportada()->horizontalHeader()->sectionClicked(columna);
    EXPECT_EQ(nombres(), (QStringList{QStringLiteral("ARROZ"), QStringLiteral("AZUCAR"), QStringLiteral("PANELA")}));
    emit f->VistaExportada()->horizontalHeader()->sectionClicked(columna);
    // The same list as at the start, because the fixture's names happen to run downwards in
    // CODE_UNSPSC order. The ascending list in between is what shows that the second click turned
    // the order round.
    EXPECT_EQ(nombres(), (QStringList{QStringLiteral("PANELA"), QStringLiteral("AZUCAR"), QStringLiteral("ARROZ")}));
}

// The customers: the golden file, the full name of one without surnames, a
// filter chosen by its shown text writes the stored letter.
TEST_F(ExportacionesTest, ClientesFiltradosYNombreCompleto) {
    Fixture(kClientes);
    TFrmExportaciones* f = Abrir(2202);
    ASSERT_NE(f, nullptr);
    Exportar(f, FormatoExportacion::TextoSeparado, Archivo("clientes.txt"));
    EXPECT_EQ(Leer(Archivo("clientes.txt")), Esperado("exportacion_clientes.txt"));

    datos::TDBLista* v = f->VistaExportada();
    const int sexo = v->Modelo()->ColumnaDeCampo(QStringLiteral("SEXO"));
    // The grid shows a word where the table stores the letter F; the filter below is picked by the
    // word and the file must carry the letter.
    EXPECT_EQ(v->model()->index(0, sexo).data().toString(), u"Femenino");
    // The hidden columns shown from the titles' menu.
    std::unique_ptr<QMenu> menu(f->CrearMenuTitulos(sexo));
    for (const char* titulo : {"NOMBRE COMPLETO", "NOMBRE CIUDAD"}) {
        QAction* a = Accion(menu.get(), QLatin1String(titulo));
        ASSERT_NE(a, nullptr) << titulo;
        // Unchecked means hidden; triggering the action brings the column into the grid, and with
        // it into the file.
        EXPECT_FALSE(a->isChecked());
        a->trigger();
    }
    // This title is not offered in the menu, so the column cannot be shown from there.
    EXPECT_EQ(Accion(menu.get(), QStringLiteral("NOMBRE CIUDAD CONTACTO")), nullptr);
    // The entry may sit in a submenu, which Accion searches too. Two of the three customers
    // remain.
    Accion(menu.get(), QStringLiteral("Femenino"))->trigger();
    Esperar();
    EXPECT_EQ(v->model()->rowCount(), 2);
    Exportar(f, FormatoExportacion::TextoSeparado, Archivo("mujeres.txt"));
    const QList<QStringList> filas = Registros(Archivo("mujeres.txt"));
    ASSERT_EQ(filas.size(), 2);
    for (const QStringList& r : filas) {
        // The two columns just shown come last, at positions 36 and 37, which makes 38 fields.
        EXPECT_EQ(r.size(), 38);
        EXPECT_EQ(r[13], u"F");
    }
    EXPECT_EQ(filas[0][36], QStringLiteral("ANA PÉREZ"));
    EXPECT_EQ(filas[0][37], QStringLiteral("MEDELLÍN"));

    // A new menu, built while the filter is active, must still offer the entry that removes it.
    std::unique_ptr<QMenu> otro(f->CrearMenuTitulos(sexo));
    Accion(otro.get(), QStringLiteral("(Todos)"))->trigger();
    Esperar();
    Exportar(f, FormatoExportacion::TextoSeparado, Archivo("todos.txt"));
    const QList<QStringList> todos = Registros(Archivo("todos.txt"));
    ASSERT_EQ(todos.size(), 3);
    // LUIS has a null surname. A plain SQL concatenation would make his full name null; the file
    // must have the name alone, without a trailing blank.
    EXPECT_EQ(todos[1][5], u"LUIS");
    EXPECT_EQ(todos[1][36], u"LUIS");
}

TEST_F(ExportacionesTest, LaClasificacionSeOrdenaPeroNoSeFiltra) {
    Fixture(kProductos);
    TFrmExportaciones* f = Abrir(1261);
    ASSERT_NE(f, nullptr);
    std::unique_ptr<QMenu> menu(f->CrearMenuTitulos(0));
    // Column 0 offers neither filters nor columns to show, so the menu comes back empty rather
    // than null.
    EXPECT_TRUE(menu->isEmpty());
    const QString propuesto = Exportar(f, FormatoExportacion::TextoSeparado, Archivo("clasificacion.txt"));
    // Here the proposed name is the screen's title, unlike the products, which have a file name of
    // their own.
    EXPECT_EQ(propuesto,
              QDir(LeerRutasPos().Archivos).filePath(QStringLiteral("Exportación de lista clasificaciones.txt")));
    const QList<QStringList> filas = Registros(Archivo("clasificacion.txt"));
    ASSERT_EQ(filas.size(), 1);
    // The classification's 24 fields are counted, and the four that the fixture fills lead the
    // record.
    EXPECT_EQ(filas[0].size(), 24);
    EXPECT_EQ(filas[0].mid(0, 4), (QStringList{QStringLiteral("5"), QStringLiteral("ALIMENTOS"), QStringLiteral("1"),
                                               QStringLiteral("413505")}));
}

// Every column shown never brings a password; with the administrator
// alone there is nothing to export.
TEST_F(ExportacionesTest, LosUsuariosSinClave) {
    // Gives the new user a recognisable value in CLAVE, so that it can be searched for in the
    // file.
    Ejecutar(
        QStringLiteral("INSERT INTO USUARIO (CODIGO, IDENTIFICACION, CLASE, USUARIO, CLAVE, NOMBRES, SEXO) "
                       "VALUES (7, '79000', 'C', 'VENDEDOR', 'CLAVE-CIFRADA-7', 'PEDRO', 'M')"));
    const QString claveCajero = Valor(QStringLiteral("SELECT CLAVE FROM USUARIO WHERE CODIGO = 2")).trimmed();
    // An empty value would make the search for it in the file meaningless.
    ASSERT_FALSE(claveCajero.isEmpty());
    {
        TFrmExportaciones* f = Abrir(4242);
        ASSERT_NE(f, nullptr);
        datos::TDBLista* v = f->VistaExportada();
        // The field is missing from the model itself, not just hidden, so no menu action could
        // bring it into the grid.
        EXPECT_EQ(v->Modelo()->ColumnaDeCampo(QStringLiteral("CLAVE")), -1);
        std::unique_ptr<QMenu> menu(f->CrearMenuTitulos(0));
        // Turns on each hidden column that the first level of the menu offers, the widest export a
        // user can ask for there.
        for (QAction* a : menu->actions())
            if (a->isCheckable() && !a->isChecked())
                a->trigger();
        EXPECT_EQ(Accion(menu.get(), QStringLiteral("CLAVE")), nullptr);
        Exportar(f, FormatoExportacion::TextoSeparado, Archivo("usuarios.txt"));
        // The raw bytes are searched, so a password would be found in whichever field it appeared.
        const QByteArray archivo = Leer(Archivo("usuarios.txt"));
        EXPECT_FALSE(archivo.contains("CLAVE-CIFRADA-7"));
        EXPECT_FALSE(archivo.contains(claveCajero.toLatin1()));
        const QList<QStringList> filas = Registros(Archivo("usuarios.txt"));
        // The cashier and the new user. The administrator is in the table but not in the list.
        ASSERT_EQ(filas.size(), 2);
        EXPECT_EQ(filas[0].size(), 40);
        EXPECT_EQ(filas[1].mid(0, 4), (QStringList{QStringLiteral("7"), QStringLiteral("79000"), QStringLiteral("C"),
                                                   QStringLiteral("VENDEDOR")}));
        // The screen is closed before the rows are deleted, and a new one then reads what is left.
        f->BtBtnCancelarClick();
        Esperar();
    }
    // Leaves the administrator, code 1, as the sole user, which makes the list empty although the
    // table is not.
    Ejecutar(QStringLiteral("DELETE FROM USUARIO WHERE CODIGO > 1"));
    TFrmExportaciones* f = Abrir(4242);
    ASSERT_NE(f, nullptr);
    mensajes_.clear();
    f->cxButton1Click();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | No existen información que se pueda exportar.")});
}

// Exported with two decimals and read back by the import's ';' reader with
// the same formats, every price comes back as stored.
TEST_F(ExportacionesTest, IdaYVueltaPorElLectorDeImportacion) {
    Fixture(kProductos);
    TFrmExportaciones* f = Abrir(1262);
    ASSERT_NE(f, nullptr);
    TGrupoFormatos* g = f->GbFormat();
    // Two decimals are enough because no price of the fixture has more. With none, 1234.5 would be
    // rounded in the file and could not come back.
    g->SpinCantidad()->setValue(2);
    // Emptied first so that the comma can become the decimal separator without clashing with the
    // thousands one; 987654.32 is then written as 987.654,32.
    Teclear(g->EdtMiles(), {});
    Teclear(g->EdtDecimal(), QStringLiteral(","));
    Teclear(g->EdtMiles(), QStringLiteral("."));
    Exportar(f, FormatoExportacion::TextoSeparado, Archivo("ida.txt"));
    const TContenidoImportacion contenido = LeerArchivoImportacion(Archivo("ida.txt"), TOrigenImportacion::Texto);
    ASSERT_EQ(contenido.Filas.size(), size_t(3));
    // Taken from the same boxes that shaped the file, so the writer and the reader agree on the
    // separators.
    const TFormatosImportacion formatos = g->Formatos();
    for (const TFilaImportacion& fila : contenido.Filas) {
        const QString codigo = fila.Celdas[0].toString();
        // Fields 8, 9 and 10 are the three prices: 8 maps to PRECIO_UNITARIO, 9 to
        // PRECIO_UNITARIO1 and 10 to PRECIO_UNITARIO2.
        for (int c = 8; c <= 10; ++c) {
            const QVariant precio = ConvertirCeldaImportacion(fila.Celdas[c], TTipoImportacion::Float, formatos);
            const QString campo =
                c == 8 ? QStringLiteral("PRECIO_UNITARIO") : QStringLiteral("PRECIO_UNITARIO%1").arg(c - 8);
            // A null price is exported as 0, as with the third price of ARROZ, so the stored null
            // is read as 0 for the comparison.
            const double guardado =
                Valor(QStringLiteral("SELECT COALESCE(%1, 0) FROM PRODUCTO WHERE CODIGO = %2").arg(campo, codigo))
                    .toDouble();
            EXPECT_DOUBLE_EQ(precio.toDouble(), guardado) << codigo.toStdString() << ' ' << campo.toStdString();
        }
    }
}

// What another open screen posted and has not committed is not exported,
// and reading it does not wait for that screen.
TEST_F(ExportacionesTest, LoQueOtraPantallaNoConfirmoNoSeExporta) {
    Fixture(kProductos);
    Principal();
    // Stands for the other screen: a transaction of its own, left open and uncommitted while the
    // products are read.
    TTransaccionPantalla otra(DMGlobal());
    fb::Query q(otra.Base(), otra.Transaccion(),
                QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION) VALUES (555, 1, "
                               "'SIN CONFIRMAR', '5')"));
    q.ExecQuery();
    // If the products query waited for uncommitted rows, the test would hang or fail here, because
    // nothing ends the other transaction in the meantime.
    TFrmExportaciones* f = Abrir(1262);
    ASSERT_NE(f, nullptr);
    Exportar(f, FormatoExportacion::TextoSeparado, Archivo("confirmados.txt"));
    const QByteArray archivo = Leer(Archivo("confirmados.txt"));
    // Three records, not four: the fixture's rows without product 555.
    EXPECT_EQ(Registros(Archivo("confirmados.txt")).size(), 3);
    EXPECT_FALSE(archivo.contains("SIN CONFIRMAR"));
}

// A folder that cannot be written: the writer's message, and the older file
// of that name stays whole.
TEST_F(ExportacionesTest, CarpetaQueNoSePuedeEscribir) {
    Fixture(kProductos);
    TFrmExportaciones* f = Abrir(1262);
    ASSERT_NE(f, nullptr);
    const QString carpeta = Archivo("bloqueada");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString ruta = carpeta + QStringLiteral("/productos.txt");
    // The older file has to exist before the folder is locked, since nothing could be created
    // there afterwards.
    ASSERT_TRUE(prueba::Escribir(ruta, "archivo anterior"));
    {
        // The lock lasts as long as this block, so the folder is writable again before the checks
        // and the cleanup.
        const prueba::CarpetaSoloLectura bloqueo(carpeta);
        // Where the folder cannot be locked the export would succeed, so the test is skipped
        // instead of failing for a reason outside the program.
        if (!bloqueo.Valida())
            GTEST_SKIP() << "la carpeta no se puede bloquear";
        mensajes_.clear();
        Exportar(f, FormatoExportacion::TextoSeparado, ruta);
    }
    ASSERT_EQ(mensajes_.size(), 1);
    // The text up to the colon is fixed; what follows is the reason for the failure and is not
    // compared.
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | No se pudo escribir el archivo ") + ruta + u':'))
        << mensajes_[0].toStdString();
    // The old content must be whole, so a writer that emptied the target before it was sure of
    // writing the new file would fail here.
    EXPECT_EQ(Leer(ruta), QByteArray("archivo anterior"));
    // A failed export must not go on to open the older file as if it were the new one.
    EXPECT_TRUE(direcciones_.abiertas.isEmpty());
}

}  // namespace
