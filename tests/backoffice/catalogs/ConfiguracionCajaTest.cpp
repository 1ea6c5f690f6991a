// The till settings the back office keeps, offscreen through the menu on
// copies of the shared install: the capture-screen layout (5238), the
// function keys (5239), the discount rule (5248) and the print variables'
// formats (5242), printed through the layout renderer to a PDF read back
// with pdftotext.
#include "backoffice/catalogs/ConfiguracionCaja.h"
#include "backoffice/catalogs/UntCreaFormatoVariables.h"
#include "backoffice/catalogs/UntPsConfiguraTeclas.h"
#include "backoffice/catalogs/UntPsConfiguracionPantalla.h"
#include "backoffice/catalogs/UntPsReglasDescuento.h"
#include "printing/Colores.h"
#include "printing/PaginasImpresas.h"
#include "printing/UntImpresorFormas.h"
#include "printing/UntPsDMImpresion.h"
#include "printing/UntPsPreviewInformes.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// Drives the settings screens with keys, clicks and direct calls, then reads the tables back with
// queries of its own, so that what a screen shows and what it stored are checked apart. Most
// fixture tests open a screen by its menu number; the layout editor is also built directly.
// Messages shown on the way gather in mensajes_, and answers to questions are queued with
// Responder before the action that asks. The plain TEST cases run tables of values through text
// functions, with no screen. ConfiguracionPantalla extends the first fixture with three views of
// one layout: the stored rows, the till's query and the editor's memory.
QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Esperar;

class ConfiguracionCaja : public prueba::PruebaBackroom {
protected:
    // The grid row of a function by its description; -1 when absent.
    static int Fila(TFrmPsConfiguraTeclas* t, const QString& funcion) {
        // The shown text is trimmed before comparing, so padding in a description does not matter;
        // the first match wins.
        for (int f = 0; f < t->Modelo().rowCount(); ++f)
            if (t->Modelo().index(f, 0).data().toString().trimmed() == funcion)
                return f;
        return -1;
    }
    static void IrA(TFrmPsConfiguraTeclas* t, const QString& funcion, int columna = 1) {
        const int f = Fila(t, funcion);
        // A failed ASSERT here leaves only this helper, not the test that called it: the test goes
        // on with whatever cell was current before.
        ASSERT_GE(f, 0) << funcion.toStdString();
        t->Grilla()->setCurrentIndex(t->Modelo().index(f, columna));
        Esperar();
    }
    QString Tecla(int codigo) {
        // Gives one function as "combination,key,state". Ctrl + C reads "1,67,A" and Alt + Q
        // "3,81,A", where 67 and 81 are the character codes of C and Q. It asks the database and
        // not the screen's data set, so a change shows up here only once it has been stored.
        return Valor(QStringLiteral("SELECT TECLA_COMBINACION || ',' || TECLA_PRINCIPAL || ',' || ESTADO "
                                    "FROM FUNCIONXTECLA WHERE CODIGO = %1")
                         .arg(codigo));
    }
};

TEST_F(ConfiguracionCaja, LasTeclasSeNombranYUnaTeclaOcupadaSeRechaza) {
    auto* t = AbrirPantalla<TFrmPsConfiguraTeclas>(5239);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), u"Configuración de teclas");
    EXPECT_EQ(t->Modelo().headerData(0, Qt::Horizontal).toString(), u"FUNCIÓN");
    EXPECT_EQ(t->Modelo().headerData(1, Qt::Horizontal).toString(), u"TECLAS");
    EXPECT_EQ(t->Modelo().rowCount(), Valor(QStringLiteral("SELECT COUNT(*) FROM FUNCIONXTECLA")).toInt());
    // Sorted by the function's description.
    QStringList funciones;
    for (int f = 0; f < t->Modelo().rowCount(); ++f)
        funciones << t->Modelo().index(f, 0).data().toString();
    // The expected order is left to the database, so accented descriptions are compared by its
    // collation and not by a sort in Qt.
    QStringList ordenadas = Filas(QStringLiteral("SELECT DESCRIPCION_FUNCION FROM FUNCIONXTECLA ORDER BY 1"));
    EXPECT_EQ(funciones, ordenadas);
    // The cases cover a letter with Ctrl, a letter with Alt, a bare letter and two named keys. The
    // texts are UTF-8 literals with accents, hence fromUtf8 below.
    const struct {
        const char* funcion;
        const char* tecla;
    } nombres[] = {{"Abonar a Crédito", "Ctrl + C"},
                   {"Totalizar/Avanzar", "Enter"},
                   {"Limpiar Captura", "Alt + H"},
                   {"Asignar Valor Completo para Pago", "T"},
                   {"Eliminar Factura en Espera", "Supr"}};
    for (const auto& n : nombres)
        EXPECT_EQ(t->Modelo().index(Fila(t, QString::fromUtf8(n.funcion)), 1).data().toString(),
                  QString::fromUtf8(n.tecla))
            << n.funcion;

    // Another function's key: refused with its name, the old key stays.
    IrA(t, QStringLiteral("Buscar por Nombre"));
    // "Buscar por Nombre" is function 4 and holds Ctrl + N, stored as 1,78. Ctrl + C belongs to
    // function 1, so the call returns false, gives one message with the owner's name put into
    // kTeclaOcupada, and leaves row 4 as it was.
    EXPECT_FALSE(t->AsignarTecla(QStringLiteral("Ctrl + C")));
    EXPECT_EQ(mensajes_,
              QStringList{QStringLiteral("Información | ") + kTeclaOcupada.arg(QStringLiteral("Abonar a Crédito"))});
    EXPECT_EQ(Tecla(4), u"1,78,A");
    // Its own key again is accepted.
    mensajes_.clear();
    // The messages were emptied just before, so the check at the end of the test covers everything
    // from here on: neither this assignment nor the preview may say anything.
    IrA(t, QStringLiteral("Abonar a Crédito"));
    // The search for an occupied key has to leave out the function being edited, or confirming an
    // unchanged key would be refused.
    EXPECT_TRUE(t->AsignarTecla(QStringLiteral("Ctrl + C")));
    EXPECT_EQ(Tecla(1), u"1,67,A");
    // A free key chosen in the drop-down is stored and committed at once.
    IrA(t, QStringLiteral("Buscar por Nombre"));
    const QModelIndex celda = t->Grilla()->currentIndex();
    t->Grilla()->edit(celda);
    Esperar();
    // Qt's item views parent a cell's editor to the viewport, which is why the drop-down is looked
    // for there, and only after edit() and a turn of the event loop.
    auto* lista = t->Grilla()->viewport()->findChild<QComboBox*>();
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->currentText(), u"Ctrl + N");
    // The entry is given with two spaces after Alt, while the grid below reads "Alt + Q" with one.
    // In a drop-down that is not editable, setCurrentText picks only an item with exactly this
    // text and otherwise leaves the selection alone.
    lista->setCurrentText(QStringLiteral("Alt  + Q"));
    // Return makes the delegate commit the editor's value to the model; setting the text alone
    // would leave the cell unchanged.
    QTest::keyClick(lista, Qt::Key_Return);
    Esperar();
    EXPECT_EQ(Tecla(4), u"3,81,A");
    EXPECT_EQ(t->Modelo().index(Fila(t, QStringLiteral("Buscar por Nombre")), 1).data().toString(), u"Alt + Q");

    // "Vista preliminar": the grid under the heading, in the report preview.
    t->Grilla()->setFocus();
    QTest::keyClick(t->Grilla(), Qt::Key_P, Qt::ControlModifier);
    Esperar();
    TFrmPreviewQuorvi* vista = nullptr;
    // The preview may be a window of its own or a child of the screen, so both places are
    // searched. With several open, the last one in the list is taken.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<TFrmPreviewQuorvi*>(w))
            vista = v;
    if (!vista)
        vista = t->findChild<TFrmPreviewQuorvi*>();
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(vista->Informe().NumeroPaginas(), 1);
    EXPECT_GT(vista->Informe().Buscar(QStringLiteral("Configuración de teclas")), 0);
    EXPECT_GT(vista->Informe().Buscar(QStringLiteral("Alt + Q")), 0);
    vista->close();
    Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ConfiguracionCaja, DesmarcarElEstadoGuardaIYConservaLaTecla) {
    auto* t = AbrirPantalla<TFrmPsConfiguraTeclas>(5239);
    ASSERT_NE(t, nullptr);
    IrA(t, QStringLiteral("Comentarios"), 2);
    // visualRect answers in viewport coordinates, so the click is sent to the viewport and not to
    // the grid itself. The cell must be current first, as IrA leaves it, with column 2 holding the
    // state.
    const QRect celda = t->Grilla()->visualRect(t->Grilla()->currentIndex());
    QTest::mouseClick(t->Grilla()->viewport(), Qt::LeftButton, {}, celda.center());
    Esperar();
    // This reads the screen's data set, where the click has already put I. The table itself is
    // checked after Cerrar.
    EXPECT_EQ(t->Tabla().FieldByName(QStringLiteral("ESTADO")).AsString(), u"I");
    // Committed when the screen closes.
    t->Cerrar();
    Esperar();
    // Only the state has turned to I: combination 0 and key 114 are still there, so a function
    // switched off keeps its key for later.
    EXPECT_EQ(Tecla(17), u"0,114,I");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST(OrdenEscalonado, LosTresTiposDesdeElValorGuardado) {
    // The first three characters of the stored value are skipped and each name counts only when a
    // colon closes it. "abcCantidad:" gives Cantidad first, then the missing types in their
    // default order, Promocion and Cliente. "abcCliente" has no colon and falls back to the
    // default order, and text after the third name is ignored.
    const struct {
        const char* guardado;
        QStringList items;
    } casos[] = {
        {"", {"Promocion", "Cantidad", "Cliente"}},
        {"    ", {"Promocion", "Cantidad", "Cliente"}},
        {"0;1Cliente:Promocion:  ", {"Cliente", "Promocion", "Cantidad"}},
        {"abcCantidad:", {"Cantidad", "Promocion", "Cliente"}},
        {"abcCliente", {"Promocion", "Cantidad", "Cliente"}},
        {"abcCliente:Cantidad:Promocion:resto", {"Cliente", "Cantidad", "Promocion"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(configuracioncaja::OrdenEscalonado(QLatin1String(c.guardado)), c.items) << c.guardado;
}

TEST_F(ConfiguracionCaja, LaReglaDeDescuentoSoloOfrecePorPromocion) {
    // The rule starts at 1, which the only option offered does not stand for (it stores 4), so the
    // button must open unmarked. A null ESCALONADO gives the list its default order.
    Ejecutar(QStringLiteral("UPDATE PARAMETROS_GENERALES SET REGLA_DESCUENTO = 1, ESCALONADO = NULL"));
    // Cancelling comes first on purpose of the checks: the second pass again expects an unmarked
    // button and the default list, which holds only if Cancel stored neither the 4 nor the swapped
    // items.
    for (const bool aceptar : {false, true}) {
        auto* r = AbrirPantalla<TFrmPsReglasDescuento>(5248);
        ASSERT_NE(r, nullptr);
        using prueba::H;
        auto* grupo = H<QGroupBox>(r, "RgAplicarDescuento");
        auto* escalonado = H<QGroupBox>(r, "GbEscalonado");
        auto* lista = H<TListaEscalonado>(r, "ChkEscalonado");
        ASSERT_TRUE(grupo && escalonado && lista);
        EXPECT_EQ(r->windowTitle(), u"Reglas para descuento");
        EXPECT_EQ(grupo->title(), u"Aplicar descuento");
        const auto opciones = grupo->findChildren<QRadioButton*>();
        ASSERT_EQ(opciones.size(), 1);
        EXPECT_EQ(opciones.front()->text(), u"Por promoción");
        EXPECT_FALSE(opciones.front()->isChecked());
        EXPECT_FALSE(escalonado->isVisible());
        EXPECT_FALSE(escalonado->isEnabled());
        QStringList items;
        for (int i = 0; i < lista->count(); ++i)
            items << lista->item(i)->text();
        EXPECT_EQ(items, configuracioncaja::TiposEscalonado());
        // The group is hidden and disabled, yet its list is filled and can be reordered from code.
        // Swapping the ends turns Promocion, Cantidad, Cliente into Cliente, Cantidad, Promocion.
        lista->IntercambiarItems(0, 2);
        EXPECT_EQ(lista->item(0)->text(), u"Cliente");
        EXPECT_EQ(lista->item(2)->text(), u"Promocion");
        opciones.front()->click();
        EXPECT_TRUE(opciones.front()->isChecked());
        // The click reaches the data set at once; whether 4 or the old 1 ends up in the table
        // depends on the button pressed next.
        EXPECT_EQ(r->Tabla().FieldByName(QStringLiteral("REGLA_DESCUENTO")).AsInteger(), 4);
        if (aceptar)
            r->cxBtnAceptarClick();
        else
            r->cxBtnCancelarClick();
        Esperar();
        EXPECT_EQ(Valor(QStringLiteral("SELECT REGLA_DESCUENTO FROM PARAMETROS_GENERALES")), aceptar ? u"4" : u"1");
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST(FormatosVariables, ClasesYTextosDeLosFormatos) {
    using configuracioncaja::TClaseVariable;
    // For numbers and dates the format code picks the pattern, while for texts it is the separate
    // text format that decides: "1" gives Mayusculas and blank gives Normal. A code without a
    // pattern comes back as it is, such as 6 for type V, and so does the code of a type that is
    // none of the three classes.
    const struct {
        const char* tipo;
        TClaseVariable clase;
        const char *formato, *formatoTexto, *texto;
    } casos[] = {
        {"1", TClaseVariable::Numero, "5", "0", "###,###,##0.00"},
        {"V", TClaseVariable::Numero, "0", "", "###,###,###"},
        {"5", TClaseVariable::Fecha, "5", "", "aaaa/mm/dd"},
        {"F", TClaseVariable::Fecha, "4", "", "aay/mm/dd"},
        {"0", TClaseVariable::Texto, "0", "1", "Mayusculas"},
        {"T", TClaseVariable::Texto, "0", "", "Normal"},
        {"2", TClaseVariable::Otra, "0", "", "0"},
        {"V", TClaseVariable::Numero, "6", "", "6"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(configuracioncaja::ClaseVariable(QLatin1String(c.tipo)), c.clase) << c.tipo;
        EXPECT_EQ(configuracioncaja::TextoFormato(QLatin1String(c.tipo), QLatin1String(c.formato),
                                                  QLatin1String(c.formatoTexto)),
                  QLatin1String(c.texto))
            << c.tipo << c.formato;
    }
}

TEST_F(ConfiguracionCaja, LosFormatosSeGuardanAlElegirlosYSeImprimen) {
    // Type 2 falls in the class Otra, so this row stands for a variable with nothing to choose. It
    // has to exist before the screen opens and loads its grid.
    Ejecutar(
        QStringLiteral("INSERT INTO VARIABLES (CLASIFICACION, CODIGO, NOMBRE, TIPO, FORMATO) "
                       "VALUES (0, 950, 'Año de prueba', '2', '0')"));
    auto* f = AbrirPantalla<TFrmCreaFormatoVariables>(5242);
    ASSERT_NE(f, nullptr);
    using prueba::H;
    EXPECT_EQ(f->windowTitle(), u"Formato de las Variables");
    auto* panel = H<QWidget>(f, "PnlFormato");
    // Moves the grid to a variable by the code in column 0 and returns the format text from column
    // 3. A missing variable is reported with ADD_FAILURE because the ASSERT macros cannot be used
    // in a function that returns a value.
    const auto ir = [&](int variable) {
        for (int r = 0; r < f->Modelo().rowCount(); ++r)
            if (f->Modelo().index(r, 0).data().toInt() == variable) {
                f->Grilla()->setCurrentIndex(f->Modelo().index(r, 0));
                Esperar();
                return f->Modelo().index(r, 3).data().toString();
            }
        ADD_FAILURE() << "sin variable " << variable;
        return QString();
    };
    const auto variable = [&](int codigo) {
        // Reads "FORMATO|FORMATOTEXTO|DECIMALES|CONTENIDO". In SQL one null makes the whole
        // concatenation null, so the three optional columns are turned into empty text first.
        return Valor(QStringLiteral("SELECT FORMATO || '|' || COALESCE(FORMATOTEXTO, '') || '|' || "
                                    "COALESCE(DECIMALES, '') || '|' || COALESCE(CONTENIDO, '') "
                                    "FROM VARIABLES WHERE CODIGO = %1")
                         .arg(codigo));
    };
    // A year has no format.
    ir(950);
    f->MnuModificarClick();
    EXPECT_FALSE(f->MnuModificar()->isEnabled());
    EXPECT_FALSE(panel->isVisible());

    // A number: "###,###,##0.00" with 3 decimals.
    EXPECT_EQ(ir(31), u"###,###,##0");
    QTest::keyClick(f->Grilla(), Qt::Key_Return);
    Esperar();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(H<QWidget>(f, "RgNumerico")->isVisible());
    EXPECT_FALSE(H<QWidget>(f, "RgFechas")->isVisible());
    EXPECT_EQ(f->GrupoNumerico()->checkedId(), 1);
    // The button ids are the format codes themselves: 1 was marked for "###,###,##0", and clicking
    // 5 stores 5.
    f->GrupoNumerico()->button(5)->click();
    EXPECT_TRUE(H<QSpinBox>(f, "SpnDecimales")->isVisible());
    H<QSpinBox>(f, "SpnDecimales")->setValue(3);
    // The pattern and its decimals are in the table before Aceptar is pressed. The grid text
    // checked below still ends in ".00", since it names the pattern; the 3 decimals show in the
    // printed amount.
    EXPECT_EQ(variable(31), u"5|0|3|");
    H<QAbstractButton>(f, "BtnAceptar")->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(f->Modelo().index(f->Grilla()->currentIndex().row(), 3).data().toString(), u"###,###,##0.00");

    // A date opens with no pattern marked.
    EXPECT_EQ(ir(24), u"dd/mm/aaaa");
    f->MnuModificarClick();
    // QButtonGroup answers -1 when no button is checked, although the grid already names a pattern
    // for this variable.
    EXPECT_EQ(f->GrupoFechas()->checkedId(), -1);
    f->GrupoFechas()->button(5)->click();
    EXPECT_EQ(variable(24).section(u'|', 0, 0), u"5");
    f->BtnAceptarClick();

    // A text in capitals; the amounts in words also take a closing text.
    ir(7);
    f->MnuModificarClick();
    EXPECT_FALSE(H<QLineEdit>(f, "EdtContenido")->isVisible());
    // For texts the id goes to FORMATOTEXTO and not to FORMATO, so choosing capitals leaves
    // variable 7 as "0|1||" further down.
    EXPECT_EQ(f->GrupoTexto()->checkedId(), 0);
    f->GrupoTexto()->button(1)->click();
    f->BtnAceptarClick();
    ir(301);
    f->MnuModificarClick();
    auto* contenido = H<QLineEdit>(f, "EdtContenido");
    ASSERT_TRUE(contenido->isVisible());
    EXPECT_TRUE(H<QLabel>(f, "LblContenido")->isVisible());
    contenido->setText(QStringLiteral("PESOS M/CTE"));
    f->BtnAceptarClick();
    EXPECT_EQ(variable(7), u"0|1||");
    EXPECT_EQ(variable(301), u"0|0||PESOS M/CTE");
    // Any other key in the grid hides the panel.
    ir(31);
    f->MnuModificarClick();
    // A disabled widget ignores key events, so the grid is enabled by hand to make sure that Down
    // reaches it while the panel is open.
    f->Grilla()->setEnabled(true);
    QTest::keyClick(f->Grilla(), Qt::Key_Down);
    EXPECT_FALSE(panel->isVisible());
    f->Cerrar();
    Esperar();

    // Printed through the layout renderer, with no printer: a PDF.
    ASSERT_NE(DMImpresion, nullptr);
    // The list of printers is empty, so the job sent to kDestinoImpresora below has nowhere to go
    // but a file.
    prueba::ImpresoraInstalada ninguna(
        std::make_unique<prueba::ImpresoraFalsa>(std::vector<prueba::ImpresoraFalsa::Datos>{}, -1));
    impresion::Formato formato;
    formato.codigo = 870;
    formato.nombre = QStringLiteral("FORMATOS DE VARIABLES");
    formato.ancho = 500;
    formato.alto = 200;
    // The four fields are stacked 30 apart, at 10, 40, 70 and 100. With a height of 14 they do not
    // overlap, and the last ends at 114 of the 200 available.
    int arriba = 10;
    for (int v : {31, 24, 7, 301}) {
        impresion::ObjetoFormato o{.clase = impresion::ClaseObjeto::Campo,
                                   .nombre = QStringLiteral("Campo%1").arg(v),
                                   .arriba = arriba,
                                   .izquierda = 10,
                                   .ancho = 480,
                                   .alto = 14,
                                   .color = impresion::kBlanco};
        o.fuente = {QStringLiteral("Arial"), 8, impresion::kTextoVentana, {}};
        o.variable = v;
        formato.objetos.push_back(o);
        arriba += 30;
    }
    // The layout has to be stored before printing, because ImprimirFormato is given only its code.
    DMImpresion->GrabarFormato(formato);
    datos::TClientDataSet datos;
    // The columns are named after the variable codes, which is how a field finds its value.
    // Variable 24 has none: its date comes from the document date handed to the renderer.
    // AppendRecord fills by position, so its values follow this same order.
    for (const char* campo : {"31", "7", "301"})
        datos.AddField(QLatin1String(campo), datos::ftString, 250);
    datos.CreateDataSet();
    datos.AppendRecord({QStringLiteral("1234.5"), QStringLiteral("tienda centro"), QStringLiteral("2000")});
    impresion::TFrmImpresorFormas r;
    r.FechaDocumento = QDateTime(QDate(2024, 3, 7), QTime());
    ASSERT_TRUE(r.ImprimirFormato(formato.codigo, &datos, &datos, nullptr, impresion::kDestinoImpresora, false, false,
                                  QString(), 1, QDateTime(QDate(2024, 3, 7), QTime()), false, carpeta_ + u'/',
                                  QStringLiteral("formatos"), 0, 0));
    const QString texto = prueba::TextoPaginaPdf(r.ArchivoPdf(), 1);
    // Each text proves one stored choice: 1234.5 with 3 decimals, 7 March 2024 in pattern 5
    // (aaaa/mm/dd), the shop name in capitals, and 2000 in words followed by the closing text
    // saved for variable 301.
    EXPECT_TRUE(texto.contains(QStringLiteral("1,234.500"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("2024/03/07"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("TIENDA CENTRO"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("DOS MIL PESOS M/CTE"))) << texto.toStdString();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// ---- Capture-screen layout ------------------------------------------------------------------

class ConfiguracionPantalla : public ConfiguracionCaja {
protected:
    // The cashier's rows as "POSICION:CAMPO:TAMANO:VISIBLE", in position order.
    QStringList Filas2() {
        return Filas(
            QStringLiteral("SELECT POSICION || ':' || TRIM(NOMBRE_CAMPO) || ':' || TAMANO || ':' || VISIBLE "
                           "FROM CONFIGURACION WHERE USUARIO = 2 ORDER BY POSICION"));
    }
    // The columns the till lays out: its query, the visible rows in order.
    QStringList DeLaCaja() {
        QStringList r;
        // A row arrives as its columns joined with bars, so "0|TEXTO|327|S" becomes "TEXTO:327";
        // rows whose fourth part is not S are dropped.
        for (const QString& f : Filas(QStringLiteral(" Select Posicion,Nombre_Campo,Tamano,Visible From Configuracion "
                                                     "Where Usuario = 2 Order By Posicion ")))
            if (f.section(u'|', 3, 3).trimmed() == u"S")
                r << f.section(u'|', 1, 1).trimmed() + u':' + f.section(u'|', 2, 2);
        return r;
    }
    static QStringList Visibles(const TFrmPsConfiguracionPantalla& e) {
        QStringList r;
        // Reads the editor's own columns, saved or not, in the order it holds them.
        for (const auto& c : e.Columnas())
            if (c.visible)
                r << c.campo;
        return r;
    }
};

TEST_F(ConfiguracionPantalla, UnCajeroSinFilasRecibeLas25AunqueSalgaSinGuardar) {
    // With no rows left for anyone, opening the editor has to create the cashier's defaults.
    Ejecutar(QStringLiteral("DELETE FROM CONFIGURACION"));
    auto* l = AbrirPantalla<TFrmPsEntradaConfiguracionPantalla>(5238);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Configuracion pantalla de captura");
    EXPECT_EQ(l->Modelo().headerData(0, Qt::Horizontal).toString(), u"NOMBRE DE USUARIO");
    int fila = -1;
    for (int f = 0; f < l->Modelo().rowCount(); ++f)
        if (l->Modelo().index(f, 0).data().toString().trimmed() == u"CAJERO")
            fila = f;
    ASSERT_GE(fila, 0);
    l->Grilla()->setCurrentIndex(l->Modelo().index(fila, 0));
    Responder(QStringLiteral("&No"));
    QString titulo, cajero;
    int filasAlAbrir = -1;
    // The timer is set before the key press because the editor is modal: the key press does not
    // return until it closes. The zero timer fires inside the editor's own event loop, reads what
    // is needed and closes it with Esc.
    QTimer::singleShot(0, [&] {
        auto* e = qobject_cast<TFrmPsConfiguracionPantalla*>(QApplication::activeModalWidget());
        // Without an editor the captured values stay empty and -1, and the checks after the key
        // press fail instead of the test crashing here.
        if (!e)
            return;
        titulo = e->windowTitle();
        cajero = e->findChild<QLabel*>(QStringLiteral("LblCajero"))->text();
        // Counted while the editor is still open, so the 25 rows are known to come from opening it
        // and not from the answer given on leaving.
        filasAlAbrir = Valor(QStringLiteral("SELECT COUNT(*) FROM CONFIGURACION WHERE USUARIO = 2")).toInt();
        QTest::keyClick(e, Qt::Key_Escape);
    });
    l->Grilla()->setFocus();
    QTest::keyClick(l->Grilla(), Qt::Key_Return);
    Esperar();
    EXPECT_EQ(titulo, u"Parametrización de la captura para usuario CAJERO");
    EXPECT_EQ(cajero, u"CAJERO : CAJERO");
    EXPECT_EQ(filasAlAbrir, 25);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Confirmación | ") + kPreguntaGuardarConfiguracion});
    const QStringList filas = Filas2();
    // An ASSERT, as the lines below index into the list. Positions run from 0 to 24.
    ASSERT_EQ(filas.size(), 25);
    EXPECT_EQ(filas.front(), u"0:TEXTO:228:S");
    EXPECT_EQ(filas.at(4), u"4:TF_DESCUENTO:58:N");
    EXPECT_EQ(filas.back(), u"24:VR_UNIDAD_EMPAQUE:64:N");
}

TEST_F(ConfiguracionPantalla, LasFijasVuelvenElAnchoSeAjustaYLoGuardadoLeeLaCaja) {
    Ejecutar(QStringLiteral("DELETE FROM CONFIGURACION"));
    ASSERT_NE(Principal(), nullptr);
    {
        TFrmPsConfiguracionPantalla e(2, QStringLiteral("CAJERO"));
        const QHeaderView* h = e.Banda()->horizontalHeader();
        QStringList titulos;
        // Moving a header section changes its visual place but not its logical index, so the
        // titles are fetched through logicalIndex to get them as seen on screen.
        for (int v = 0; v < h->count(); ++v)
            titulos << e.Banda()->horizontalHeaderItem(h->logicalIndex(v))->text();
        EXPECT_EQ(titulos.mid(0, 13),
                  (QStringList{QStringLiteral("DESCRIPCIÓN"), QStringLiteral("CANTIDAD"), QStringLiteral("VR. UNIDAD"),
                               QStringLiteral("VR. TOTAL"), QStringLiteral("% DESC."), QStringLiteral("% IVA"),
                               QStringLiteral("% CONS."), QStringLiteral("VR. DESC."), QStringLiteral("VR. IVA"),
                               QStringLiteral("VR. CONS."), QStringLiteral("VR. BASE"), QStringLiteral("VR. NETO"),
                               QStringLiteral("COD. INT.")}));
        EXPECT_EQ(e.Banda()->item(0, 0)->text(), u"NOMBRE DEL ARTICULO");
        // CANTIDAD hidden or moved, and TEXTO moved: back where they stand.
        e.MostrarColumna(QStringLiteral("CANTIDAD"), false);
        e.MoverColumna(QStringLiteral("CANTIDAD"), 3);
        e.MoverColumna(QStringLiteral("TEXTO"), 5);
        EXPECT_EQ(Visibles(e).mid(0, 2), (QStringList{QStringLiteral("TEXTO"), QStringLiteral("CANTIDAD")}));
        EXPECT_EQ(e.Columnas().at(1).campo, u"CANTIDAD");
        // Narrower than 520: the description makes up the difference.
        EXPECT_EQ(e.Columnas().at(0).tamano, 228);
        e.MostrarColumna(QStringLiteral("VR_TOTAL"), false);
        // VR_TOTAL is 100 wide, but only 99 is added: the columns left come to 421, and TEXTO
        // takes what is lacking up to 520, going from 228 to 327.
        EXPECT_EQ(e.Columnas().at(0).tamano, 228 + 99);
        EXPECT_EQ(e.Banda()->columnWidth(0), 327);
        // Showing the column again does not give the width back: TEXTO is still 327 when saved.
        // The saved widths add up to 672, as 520 is a minimum and not a fixed total.
        e.MostrarColumna(QStringLiteral("VR_TOTAL"), true);
        // Position 2 is the first one behind the two fixed columns, so VR_TOTAL now comes before
        // VR_UNITARIO.
        e.MoverColumna(QStringLiteral("VR_TOTAL"), 2);
        e.MostrarColumna(QStringLiteral("VR_IVA"), true);
        e.AnchoColumna(QStringLiteral("VR_UNITARIO"), 95);
        ASSERT_TRUE(e.Guardar());
        EXPECT_EQ(DeLaCaja(), (QStringList{QStringLiteral("TEXTO:327"), QStringLiteral("CANTIDAD:80"),
                                           QStringLiteral("VR_TOTAL:100"), QStringLiteral("VR_UNITARIO:95"),
                                           QStringLiteral("VR_IVA:70")}));
    }
    // Read again, the editor shows what was saved; Esc and "No" keep it.
    const QStringList guardadas = Filas2();
    Responder(QStringLiteral("&No"));
    {
        // The first editor is gone by now, so this one can only know the layout from the stored
        // rows.
        TFrmPsConfiguracionPantalla e(2, QStringLiteral("CAJERO"));
        EXPECT_EQ(Visibles(e),
                  (QStringList{QStringLiteral("TEXTO"), QStringLiteral("CANTIDAD"), QStringLiteral("VR_TOTAL"),
                               QStringLiteral("VR_UNITARIO"), QStringLiteral("VR_IVA")}));
        // An unsaved change, so that answering "No" has something to discard. This editor is shown
        // without being modal, so the key can be sent directly, with no timer.
        e.MostrarColumna(QStringLiteral("SERIAL"), true);
        e.show();
        QTest::keyClick(&e, Qt::Key_Escape);
        EXPECT_FALSE(e.isVisible());
    }
    EXPECT_EQ(Filas2(), guardadas);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Confirmación | ") + kPreguntaGuardarConfiguracion});
}

// A save the database refused was rolled back without a word: the editor
// showed a layout the cashier did not have.
TEST_F(ConfiguracionPantalla, UnaGrabacionRechazadaSeMuestraYDejaLasFilas) {
    ASSERT_NE(Principal(), nullptr);
    TFrmPsConfiguracionPantalla e(2, QStringLiteral("CAJERO"));
    // Taken after the editor is built, since building it may add the default rows.
    const QStringList antes = Filas2();
    ASSERT_EQ(antes.size(), 25);
    // Another client holds the cashier's rows.
    fb::Database otra;
    otra.Open(prueba::ConexionLocal(inst_.BaseTienda()));
    // Declared after the connection it uses, so it is destroyed before it.
    fb::Transaction tr(otra);
    tr.StartTransaction();
    // Setting the width to itself changes no value, but in Firebird it still writes a new version
    // of each row, which bars other transactions from updating them until this one ends.
    otra.ExecuteImmediate(tr, QStringLiteral("UPDATE CONFIGURACION SET TAMANO = TAMANO WHERE USUARIO = 2"));
    e.MostrarColumna(QStringLiteral("SERIAL"), true);
    mensajes_.clear();
    EXPECT_FALSE(e.Guardar());
    // Must be an ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.front().startsWith(QStringLiteral("Error | "))) << mensajes_.front().toStdString();
    // Ending this transaction releases the rows; the save further down depends on it.
    tr.Rollback();
    EXPECT_EQ(Filas2(), antes);
    // The editor can save once the rows are free.
    mensajes_.clear();
    // The refused save left the editor's changes in place: SERIAL is still marked visible and is
    // stored now without being set again.
    EXPECT_TRUE(e.Guardar());
    EXPECT_TRUE(Filas2().contains(QStringLiteral("20:SERIAL:211:S"))) << Filas2().join(u' ').toStdString();
}

}  // namespace
