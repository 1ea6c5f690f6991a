// The catalog screens offscreen through the main menu on copies of the
// shared install: the list form and its popup, the docked detail in its
// three modes, delete, export and print, and the services and units
// catalogs with their rules.
#include "backoffice/catalogs/UntPsCartillaServicios.h"
#include "backoffice/catalogs/UntPsCartillaUnidades.h"
#include "backoffice/catalogs/UntPsCartillaUsuarios.h"
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/core/UntPsInicio.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "common/FncQuorvi.h"
#include "common/UntQvcxDBTreeList.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Mensajes.h"
#include "printing/UntExportarGrilla.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/HojaXlsx.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Esperar;

using prueba::H;

// A catalog of the test with a prerequisite (as products and promotions
// have): units must exist.
class TFrmPsCartillaPrueba : public TFrmPsCartilla {
public:
    // Iniciar is called here, in the body of the most derived constructor, because virtual calls
    // made while the base is being built would not reach the overrides below. A further subclass
    // would have its own overrides ignored at this point.
    TFrmPsCartillaPrueba()
        : TFrmPsCartilla(TTablaGlobal::Servicio, QStringLiteral("Prueba"), QStringLiteral("Cartilla de prueba")) {
        Iniciar();
    }

protected:
    // The count runs in the list's own transaction. A non-empty result is the refusal text, which
    // the user hears as "Información | ..." before the screen goes away, and an empty string lets
    // it open: with 0 units it refuses, with 1 it opens.
    QString Prerrequisitos() override {
        return fb::Contar(Tabla().Transaccion(), QStringLiteral("SELECT COUNT(*) FROM UNIDAD")) == 0
                   ? QStringLiteral("Debe definir primero tipos de unidades.")
                   : QString();
    }
    // One column is enough, since the test that uses this class looks at whether the screen opens
    // and closes and not at its rows. CODIGO has to be a field of the table given to the
    // constructor.
    std::vector<datos::TColumna> Columnas() override {
        return {Columna(QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"))};
    }
    // The services' detail fits because this catalog is built on the same Servicio table.
    TFrmPsDetalleCartilla* CrearDetalle() override { return new TFrmPsDetalleCartillaServicios(*this); }
};

// Fixture for the catalog tests. A test seeds rows with SQL, opens a list through its menu option,
// drives it with keys or menu actions, and then compares the database, the grid's model and
// mensajes_. Messages are kept there as "title | text", so a closing check that the list is empty
// proves that no unexpected box appeared since it was last cleared.
class Cartillas : public prueba::PruebaBackroom {
protected:
    // The base goes first because Ejecutar needs its copy of the database. Emptying SERVICIO makes
    // new codes start at 1 and lets the tests compare exact row counts.
    void SetUp() override {
        PruebaBackroom::SetUp();
        Ejecutar(QStringLiteral("DELETE FROM SERVICIO"));
    }
    // Codes 1 to 3 are in the same order as the names, so the tests can expect the cursor to start
    // on ASESORIA and go down to DOMICILIO and EMPAQUE. Call it before opening the list, which
    // then loads the rows.
    void TresServicios() {
        for (const auto& [codigo, nombre] :
             {std::pair{1, "ASESORIA"}, std::pair{2, "DOMICILIO"}, std::pair{3, "EMPAQUE"}})
            Ejecutar(QStringLiteral("INSERT INTO SERVICIO (CODIGO, NOMBRE, TARIFA_IVA) VALUES (%1, '%2', 19)")
                         .arg(codigo)
                         .arg(QLatin1String(nombre)));
    }

    // Opens a menu option and returns its list as T, or null after noting a failure, so callers
    // follow it with ASSERT_NE. It uses EXPECT itself because the ASSERT macros return void and
    // cannot stand in a function with a result. It is meant for screens expected to stay open: the
    // prerequisites test, whose screen is destroyed while waiting, calls AbrirOpcion itself and
    // holds a QPointer.
    template <class T>
    T* Abrir(int opcion) {
        TFrmPsPrincipal* p = Principal();
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        // Set before the call, so that whatever reads this global during the opening finds the
        // option being opened and not the one from an earlier call.
        OpcionSeleccionada = opcion;
        QWidget* w = p->AbrirOpcion(opcion);
        Esperar();
        auto* lista = qobject_cast<T*>(w);
        EXPECT_NE(lista, nullptr);
        if (lista) {
            // Focus starts on the grid, where a user would press the shortcuts; the docked detail
            // test later checks that it is still there.
            lista->Grilla()->setFocus();
            Esperar();
        }
        return lista;
    }
    // Looks at direct children only and returns null unless there is exactly one detail. A null
    // therefore means "none" or "more than one"; a test that must tell these apart counts the
    // children itself.
    static TFrmPsDetalleCartilla* Detalle(TFrmPsCartilla* l) {
        const auto d = l->findChildren<TFrmPsDetalleCartilla*>(Qt::FindDirectChildrenOnly);
        return d.size() == 1 ? d.front() : nullptr;
    }
    // The key goes straight to the given widget, and the wait after it lets queued work, such as
    // the closing of a form, finish before the caller checks the result.
    static void Tecla(QWidget* w, int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QTest::keyClick(w, Qt::Key(tecla), mod);
        Esperar();
    }
    // Puts the grid's cursor on the row whose column shows texto.
    static void IrA(TFrmPsCartilla* l, int columna, const QString& texto) {
        // Stops at the first row whose text is exactly equal. Without a match it records a failure
        // but does not end the test, and the cursor stays where it was, so the next steps would
        // act on the previous row.
        for (int f = 0; f < l->Modelo().rowCount(); ++f)
            if (l->Modelo().index(f, columna).data().toString() == texto) {
                l->Grilla()->setCurrentIndex(l->Modelo().index(f, columna));
                Esperar();
                return;
            }
        ADD_FAILURE() << "sin fila " << texto.toStdString();
    }
    // The popup's handler runs first because it sets the states for the current row; reading the
    // actions without it would give those of an earlier moment. The order is create, modify,
    // delete, detail, export, print, so index 2 is "Borrar".
    static QList<bool> Habilitados(TFrmPsCartilla* l) {
        l->PumDetallePopup();
        return {l->MnuInsertar()->isEnabled(), l->MnuModificar()->isEnabled(), l->MnuBorrar()->isEnabled(),
                l->MnuDetalle()->isEnabled(),  l->MnuExportar()->isEnabled(),  l->MnuImprimir()->isEnabled()};
    }
};

// ---- The framework on the services catalog ----------------------------------------------------

TEST_F(Cartillas, UnCatalogoVacioSoloCreaYCrearTomaElSiguienteCodigo) {
    auto* l = Abrir<TFrmPsCartillaServicios>(1232);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Servicios");
    EXPECT_EQ(l->Grilla()->TextoVacio, u"No hay información disponible");
    // With no rows there is nothing to modify, delete, view, export or print, which leaves "Crear"
    // as the one enabled action.
    EXPECT_EQ(Habilitados(l), (QList<bool>{true, false, false, false, false, false}));
    QStringList textos;
    for (QAction* a : l->PumDetalle()->actions())
        textos << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Crear"), QStringLiteral("Modificar"), QStringLiteral("Borrar"),
                                   QStringLiteral("Detalle"), QStringLiteral("-"),
                                   QStringLiteral("Ver como (Excel, txt, html, xml)"), QStringLiteral("-"),
                                   QStringLiteral("Imprimir")}));
    // Enter and Delete do nothing on an empty list.
    Tecla(l->Grilla(), Qt::Key_Return);
    Tecla(l->Grilla(), Qt::Key_Delete);
    EXPECT_EQ(Detalle(l), nullptr);

    for (const auto& [codigo, nombre] : {std::pair{1, "ASESORIA"}, std::pair{2, "DOMICILIO"}}) {
        // The first round finds an empty table and proposes 1; the second finds code 1 stored and
        // proposes 2. The row saved by the first round is thus what the second depends on.
        Tecla(l->Grilla(), Qt::Key_Insert);
        auto* d = static_cast<TFrmPsDetalleCartillaServicios*>(Detalle(l));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Tag(), kModoCrear);
        // The detail is a child inside the list and not a window of its own. The grid is disabled
        // meanwhile, so the cursor cannot leave the row being edited.
        EXPECT_FALSE(d->isWindow());
        EXPECT_FALSE(l->Grilla()->isEnabled());
        EXPECT_EQ(H<QLineEdit>(d, "EdtCodigo")->text(), QString::number(codigo));  // MAX + 1
        // The code is filled in but the name is still empty, and that alone keeps "Aceptar"
        // disabled; typing the name enables it.
        EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
        EXPECT_TRUE(H<QLineEdit>(d, "EdtNombre")->hasFocus());
        QTest::keyClicks(H<QLineEdit>(d, "EdtNombre"), QLatin1String(nombre));
        EXPECT_TRUE(d->CxBtnAceptar()->isEnabled());
        QTest::mouseClick(d->CxBtnAceptar(), Qt::LeftButton);
        Esperar();
        EXPECT_EQ(Detalle(l), nullptr);
        EXPECT_TRUE(l->Grilla()->isEnabled());
    }
    // The test typed no IVA_INCLUIDO, so the N in both rows shows that a new service gets that
    // value by itself.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, NOMBRE, IVA_INCLUIDO FROM SERVICIO ORDER BY CODIGO")),
              (QStringList{QStringLiteral("1|ASESORIA|N"), QStringLiteral("2|DOMICILIO|N")}));
    // The grid shows both new rows without the list being reopened.
    EXPECT_EQ(l->Modelo().rowCount(), 2);

    // Modify the row under the cursor.
    IrA(l, 1, QStringLiteral("ASESORIA"));
    // On a list with rows, Enter opens the row under the cursor in modify mode; the same key did
    // nothing while the list was empty.
    Tecla(l->Grilla(), Qt::Key_Return);
    auto* d = static_cast<TFrmPsDetalleCartillaServicios*>(Detalle(l));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Tag(), kModoModificar);
    EXPECT_EQ(H<QLineEdit>(d, "EdtNombre")->text(), u"ASESORIA");
    // Selecting the text first makes the typed name replace the old one; otherwise the two would
    // be joined.
    H<QLineEdit>(d, "EdtNombre")->selectAll();
    QTest::keyClicks(H<QLineEdit>(d, "EdtNombre"), QStringLiteral("ASESORIA CONTABLE"));
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRE FROM SERVICIO WHERE CODIGO = 1")), u"ASESORIA CONTABLE");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// ---- Every catalog: the list combos show their texts ------------------------------------------

// Regression: a list combo showed the code it stores ("A", "S", "N", "C" in
// the users' detail, "C" as the customer's class) instead of its text.
TEST_F(Cartillas, CadaComboDeListaMuestraElTextoDelCodigoGuardado) {
    // What the catalogs with prerequisites ask for.
    TresServicios();
    // Rows go in from parent to child: level 1 is declared with two digits, classification '01'
    // has those two digits, and the product then names that classification.
    Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
    Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'ASEO', 1)"));
    Ejecutar(
        QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, REFERENCIA) "
                       "VALUES (10, 1, 'JABON', '01', 'R10')"));
    // The catalog screens of the menu, each with its list and detail forms.
    const int catalogos[] = {1231, 1232, 1233, 1234, 1236, 2201, 3231, 4231, 4232,
                             4234, 4235, 4236, 4237, 4238, 4241, 5243, 5244};
    // Keeps the array in step with the menu table: a new option whose class name starts with
    // TFrmPsCartilla fails here until its number is added above, so its combos cannot be left out
    // unnoticed.
    for (const TOpcionPantalla& o : TablaOpciones()) {
        if (QLatin1String(o.Clase).startsWith(QLatin1String("TFrmPsCartilla"))) {
            EXPECT_NE(std::find(std::begin(catalogos), std::end(catalogos), o.Opcion), std::end(catalogos))
                << o.Opcion << " " << o.Clase;
        }
    }
    int listas = 0;
    for (const int opcion : catalogos) {
        SCOPED_TRACE(opcion);
        auto* l = Abrir<TFrmPsCartilla>(opcion);
        ASSERT_NE(l, nullptr);
        // A refused catalog would have no detail to examine. The trace prints the messages, which
        // name the prerequisite that the rows above do not cover.
        ASSERT_FALSE(l->Rechazada()) << mensajes_.join(u'\n').toStdString();
        // Create mode is used for all the catalogs because it gives the detail a record to write
        // to even where the table is empty.
        l->MnuInsertarClick();
        Esperar();
        TFrmPsDetalleCartilla* d = Detalle(l);
        ASSERT_NE(d, nullptr);
        for (auto* combo : d->findChildren<datos::TcxMaDBComboBox*>()) {
            // The two lists run in parallel: valores[i] is the code stored in the field and
            // textos[i] the text the user should see for it.
            const QStringList valores = combo->Properties().Items();
            const QStringList textos = combo->Properties().ItemsLista();
            datos::TField* campo = combo->Campo();
            ASSERT_NE(campo, nullptr) << combo->objectName().toStdString();
            // A side table opens with its part of the form (products' packaging).
            if (textos.isEmpty() || valores.isEmpty() || !campo->DataSet().Active())
                continue;
            // Counts combos really tested, after the skips above, so the final check cannot pass
            // on a loop that skipped nearly everything.
            ++listas;
            // The first, a middle and the last value of the list.
            for (const int i : {0, int(valores.size()) / 2, int(valores.size()) - 1}) {
                // There may be fewer texts than values, or a blank text; neither gives anything to
                // compare.
                if (i >= textos.size() || textos[i].trimmed().isEmpty())
                    continue;
                datos::TDataSet& ds = campo->DataSet();
                // The catalog's own table is already inserting, but a side table may be just
                // browsing, and a field can be written only while its data set is in an editing
                // state.
                if (ds.State() == datos::dsBrowse)
                    ds.Edit();
                // The value is set through the field and not through the combo, so the path tested
                // is from data to screen. The combo must then show the text while Valor still
                // returns the code.
                campo->SetAsString(valores[i]);
                Esperar();
                EXPECT_EQ(combo->currentText(), textos[i])
                    << combo->objectName().toStdString() << " = " << valores[i].toStdString();
                EXPECT_EQ(combo->Valor(), valores[i]) << combo->objectName().toStdString();
            }
        }
        // The test values are not meant to be stored, so the detail is cancelled. Clearing the
        // messages below keeps those of one catalog out of the next one's failure trace.
        d->cxBtnCancelarClick();
        Esperar();
        l->Cerrar();
        Esperar();
        mensajes_.clear();
    }
    // Dozens of lists, in every catalog that has one.
    EXPECT_GE(listas, 60);
}

// In detail mode the form is a read-only view beside a live grid. The list keeps the focus and the
// cursor, and the form follows it; creating, modifying, deleting, exporting and printing wait
// until the view is closed.
TEST_F(Cartillas, DetalleAcopladoSigueElCursorYBloqueaLasDemasOpciones) {
    TresServicios();
    auto* l = Abrir<TFrmPsCartillaServicios>(1232);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Habilitados(l), (QList<bool>{true, true, true, true, true, true}));
    Tecla(l->Grilla(), Qt::Key_D, Qt::ControlModifier);
    auto* d = static_cast<TFrmPsDetalleCartillaServicios*>(Detalle(l));
    ASSERT_NE(d, nullptr);
    // The list's own pointer and the child found by searching must be the same form, or closing by
    // shortcut could act on another one.
    EXPECT_EQ(d, l->DetalleAcoplado());
    EXPECT_EQ(d->Tag(), kModoDetalle);
    EXPECT_TRUE(l->MnuDetalle()->isChecked());
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->CxBtnAceptar()->isVisible());
    EXPECT_FALSE(d->CxBtnCancelar()->isVisible());
    // The fields are locked through the tab page that holds them: a disabled parent disables its
    // children in Qt. The buttons are hidden too, as there is nothing to accept or cancel.
    EXPECT_FALSE(H<QWidget>(d, "TabGeneralidades")->isEnabled());
    EXPECT_TRUE(l->Grilla()->isEnabled());
    EXPECT_TRUE(l->Grilla()->hasFocus());
    // "Detalle" stays enabled because it is also the way to close the view.
    EXPECT_EQ(Habilitados(l), (QList<bool>{false, false, false, true, false, false}));
    EXPECT_EQ(H<QLineEdit>(d, "EdtNombre")->text(), u"ASESORIA");
    // The name changes with no call to the form, since the detail shows the current record of the
    // list's table and the Down key moves that record.
    Tecla(l->Grilla(), Qt::Key_Down);
    EXPECT_EQ(H<QLineEdit>(d, "EdtNombre")->text(), u"DOMICILIO");
    Tecla(l->Grilla(), Qt::Key_Down);
    EXPECT_EQ(H<QLineEdit>(d, "EdtNombre")->text(), u"EMPAQUE");
    // Insert, Delete and Enter do nothing.
    for (int tecla : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Return})
        Tecla(l->Grilla(), tecla);
    // This search goes through all levels, unlike the Detalle helper, so a second form opened
    // anywhere under the list would be counted.
    EXPECT_EQ(l->findChildren<TFrmPsDetalleCartilla*>().size(), 1);
    EXPECT_EQ(l->Tabla().State(), datos::dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SERVICIO")), u"3");
    // Ctrl+D closes it.
    QPointer<TFrmPsDetalleCartilla> vigilado = d;
    // QPointer turns null when its object is destroyed, so the check below proves that the form is
    // deleted and not just hidden.
    Tecla(l->Grilla(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(vigilado.isNull());
    EXPECT_FALSE(l->MnuDetalle()->isChecked());
    EXPECT_EQ(Habilitados(l), (QList<bool>{true, true, true, true, true, true}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Three deletions: one answered "No", one refused because service 2 has a movement, and one that
// succeeds. Service 3 comes last, which also shows that the list still works after a refusal.
TEST_F(Cartillas, BorrarPreguntaRespetaElMovimientoYConfirma) {
    TresServicios();
    // Service 2 was sold once.
    Ejecutar(
        QStringLiteral("INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CODIGO_CONCEPTO, SUBCODIGO, "
                       "CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_TOTAL) VALUES (1, '2025-03-05', 1, 1, 1, 2, "
                       "0, 2, 'V', 1, 5000)"));
    auto* l = Abrir<TFrmPsCartillaServicios>(1232);
    ASSERT_NE(l, nullptr);
    const QString confirmacion = QStringLiteral("Confirmación | Esta seguro que desea borrar el registro");
    // The answer stays in force until the next Responder: the "&Sí" set further down serves both
    // of the later deletions.
    Responder(QStringLiteral("&No"));
    Tecla(l->Grilla(), Qt::Key_Delete);
    EXPECT_EQ(mensajes_, QStringList{confirmacion});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SERVICIO")), u"3");

    mensajes_.clear();
    Responder(QStringLiteral("&Sí"));
    IrA(l, 0, QStringLiteral("2"));
    Tecla(l->Grilla(), Qt::Key_Delete);
    // The order of the two messages is part of the rule: the question comes first, and the
    // movement is looked up only after a "Sí".
    EXPECT_EQ(mensajes_, (QStringList{confirmacion, QStringLiteral("Error | ") + kServicioConMovimiento}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SERVICIO")), u"3");

    mensajes_.clear();
    IrA(l, 0, QStringLiteral("3"));
    Tecla(l->Grilla(), Qt::Key_Delete);
    EXPECT_EQ(mensajes_, QStringList{confirmacion});
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO FROM SERVICIO ORDER BY CODIGO")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // The row leaves the grid as well as the table, without reopening the list.
    EXPECT_EQ(l->Modelo().rowCount(), 2);
}

TEST_F(Cartillas, VerComoEImprimir) {
    TresServicios();
    auto* l = Abrir<TFrmPsCartillaServicios>(1232);
    ASSERT_NE(l, nullptr);
    // "Ver como" hands the list's grid to the export dialog.
    QPointer<QAbstractItemView> exportada;
    // The timer has to be queued before the action is triggered. The export dialog is modal and
    // runs its own event loop, so code after the trigger would not run until it closed; the timer
    // fires inside that loop, notes the grid and rejects the dialog.
    QTimer::singleShot(0, [&exportada] {
        if (auto* dlg = qobject_cast<TFrmExportarGrilla*>(QApplication::activeModalWidget())) {
            exportada = dlg->Grilla();
            dlg->reject();
        }
    });
    l->MnuExportar()->trigger();
    Esperar();
    EXPECT_EQ(exportada.data(), l->Grilla());
    // What it writes: the three rows under the grid's captions.
    for (const FormatoExportacion formato :
         {FormatoExportacion::Hoja, FormatoExportacion::Texto, FormatoExportacion::Html, FormatoExportacion::Xml}) {
        const QString archivo = carpeta_ + QStringLiteral("/servicios.") + ExtensionExportacion(formato);
        SCOPED_TRACE(archivo.toStdString());
        // As the dialog was rejected, nothing has been written yet. The export function is called
        // directly on the same grid, once for each format.
        ExportarModelo(OrigenDeGrilla(l->Grilla()), formato, archivo);
        QString texto;
        if (formato == FormatoExportacion::Hoja) {
            // The sheet has to be unpacked to be read, so its cells are joined with bars into
            // plain text; the other three formats are searched as the file's own text.
            for (const prueba::FilaXlsx& f : prueba::LeerHojaXlsx(archivo))
                texto += f.celdas.join(u'|') + u'\n';
        } else {
            QFile f(archivo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            // Plain text is decoded as Latin-1 and the other two as UTF-8. The "Ó" of "CÓDIGO"
            // tells them apart: it is one byte in the first and two in the second, so a file in
            // the wrong encoding would not contain the caption.
            texto = formato == FormatoExportacion::Texto ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
        }
        for (const char16_t* esperado : {u"CÓDIGO", u"NOMBRE", u"ASESORIA", u"DOMICILIO", u"EMPAQUE"})
            EXPECT_TRUE(texto.contains(QString::fromUtf16(esperado))) << QString::fromUtf16(esperado).toStdString();
    }

    // "Imprimir" through the print dialog to a PDF.
    auto impresora = std::make_unique<prueba::ImpresoraFalsa>();
    // The reference is taken before the pointer is moved on the next lines. Moving a unique_ptr
    // hands over ownership and leaves the object in place, so falsa stays valid while the
    // installed printer holds it.
    prueba::ImpresoraFalsa& falsa = *impresora;
    falsa.carpetaPdf = carpeta_;
    prueba::ImpresoraInstalada instalada(std::move(impresora));
    l->MnuImprimir()->trigger();  // the dialog cancelled: nothing printed
    EXPECT_TRUE(falsa.archivosPdf.isEmpty());
    // Returning true stands for accepting the print dialog. With no function set, as in the first
    // trigger, the fake printer behaves as if the user had cancelled.
    falsa.alMostrarAjustes = [](impresion::TRangoPaginas*) { return true; };
    l->MnuImprimir()->trigger();
    ASSERT_EQ(falsa.archivosPdf.size(), 1);
    const QString pagina = prueba::TextoPaginaPdf(falsa.archivosPdf.front(), 1);
    // The company name is read from the running data and not written here, so the check holds for
    // whatever name the shared install carries.
    const QString empresa = DMGlobal().DatosVersion().Empresa.trimmed();
    for (const QString& esperado : {empresa, QStringLiteral("Nit:"), QStringLiteral("Cartilla de servicios"),
                                    QStringLiteral("ASESORIA"), QStringLiteral("EMPAQUE")})
        EXPECT_TRUE(pagina.contains(esperado)) << esperado.toStdString() << "\n" << pagina.toStdString();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Option 1233 is made to open the test catalog instead of the real units list, so the prerequisite
// can be switched on and off by emptying or filling UNIDAD. It goes through a refused opening, an
// accepted one closed with Esc, and a refused reopening.
TEST_F(Cartillas, EscCierraLaListaYAlReabrirSePruebanLosRequisitos) {
    RegistrarPantallasBackroom();
    // The real factory is saved before the registration on the next line replaces it, and put back
    // at the end. The registry is shared by the whole program, so later tests would otherwise get
    // the test catalog for units.
    const TFabricaPantalla unidades = FabricaPantalla(QStringLiteral("TFrmPsCartillaUnidades"));
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaUnidades"), [] { return new TFrmPsCartillaPrueba; });
    Ejecutar(QStringLiteral("DELETE FROM UNIDAD"));
    TFrmPsPrincipal* p = Principal();
    ASSERT_NE(p, nullptr);
    QMdiArea* area = marco_->AreaMdi();
    const int antes = int(area->subWindowList().size());
    // A refused screen is destroyed while the test waits, so it is held by a QPointer, which
    // becomes null instead of dangling.
    QPointer<QWidget> w = p->AbrirOpcion(1233);
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | Debe definir primero tipos de unidades.")});
    EXPECT_TRUE(w.isNull());
    // Comparing the number of subwindows shows that the refused screen left no empty frame in the
    // MDI area.
    EXPECT_EQ(area->subWindowList().size(), antes);

    mensajes_.clear();
    Ejecutar(QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, TIPO) VALUES (1, 'UNIDAD', 'Unidad')"));
    // One unit is enough to satisfy the count, so the same option now opens with no message.
    w = p->AbrirOpcion(1233);
    Esperar();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    auto* l = static_cast<TFrmPsCartilla*>(w.data());
    l->Grilla()->setFocus();
    Tecla(l->Grilla(), Qt::Key_Escape);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(area->subWindowList().size(), antes);
    // Reopened, it tests them again.
    Ejecutar(QStringLiteral("DELETE FROM UNIDAD"));
    // The closed screen was destroyed, so this is a new instance that runs the prerequisite again;
    // the success of the previous opening is not remembered.
    w = p->AbrirOpcion(1233);
    Esperar();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | Debe definir primero tipos de unidades.")});
    RegistrarPantalla(QStringLiteral("TFrmPsCartillaUnidades"), unidades);
}

// ---- Services -------------------------------------------------------------------------------------

TEST_F(Cartillas, LaTarifaDelServicio) {
    auto* l = Abrir<TFrmPsCartillaServicios>(1232);
    ASSERT_NE(l, nullptr);
    l->MnuInsertar()->trigger();
    Esperar();
    auto* d = static_cast<TFrmPsDetalleCartillaServicios*>(Detalle(l));
    ASSERT_NE(d, nullptr);
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the grandparent
    // of a page and not its parent.
    EXPECT_EQ(H<QWidget>(d, "TabGeneralidades")->parentWidget()->parentWidget(), H<QTabWidget>(d, "PagDetalle"));
    QStringList pestanas;
    for (int i = 0; i < H<QTabWidget>(d, "PagDetalle")->count(); ++i)
        pestanas << H<QTabWidget>(d, "PagDetalle")->tabText(i);
    EXPECT_EQ(pestanas,
              (QStringList{QStringLiteral("Generalidades"), QStringLiteral("Cuentas contables"),
                           QStringLiteral("Retenciones"), QStringLiteral("Datos para facturación electrónica")}));
    // The tab guard and the entry chain while the name is empty.
    H<QTabWidget>(d, "PagDetalle")->setCurrentIndex(2);
    Esperar();
    // Page 2 was requested, but the form goes back to page 0 because the name is still empty.
    EXPECT_EQ(H<QTabWidget>(d, "PagDetalle")->currentIndex(), 0);
    H<QLineEdit>(d, "EdtTarifa")->setFocus();
    Esperar();
    // The same guard works between fields of one page: focus sent to the rate returns to the name
    // while that is empty.
    EXPECT_TRUE(H<QLineEdit>(d, "EdtNombre")->hasFocus());
    QTest::keyClicks(H<QLineEdit>(d, "EdtNombre"), QStringLiteral("DOMICILIO"));
    Tecla(H<QLineEdit>(d, "EdtNombre"), Qt::Key_Return);  // Enter acts as Tab
    EXPECT_TRUE(H<QLineEdit>(d, "EdtCodigoBarras")->hasFocus());

    // At most two digits, digits only.
    H<QLineEdit>(d, "EdtTarifa")->setFocus();
    Esperar();
    H<QLineEdit>(d, "EdtTarifa")->selectAll();
    // Of "1x-23" the editor takes the 1, drops the x and the minus, takes the 2 and drops the 3 as
    // a third digit, which leaves 12.
    QTest::keyClicks(H<QLineEdit>(d, "EdtTarifa"), QStringLiteral("1x-23"));
    EXPECT_EQ(H<QLineEdit>(d, "EdtTarifa")->text(), u"12");
    // Negative (pasted): the message and 0.
    H<QLineEdit>(d, "EdtTarifa")->setText(QStringLiteral("-5"));
    // setText does not apply the editor's validator and does not emit editingFinished, so the
    // signal is sent by hand. That is how a pasted value reaches the check made on leaving the
    // field.
    emit H<QLineEdit>(d, "EdtTarifa")->editingFinished();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kTarifaNegativa});
    EXPECT_EQ(H<QLineEdit>(d, "EdtTarifa")->text(), u"0");
    // The correction has to reach the field and not just the editor, or accepting would store a
    // rate other than the one on screen.
    EXPECT_EQ(l->Tabla().FieldByName(QStringLiteral("TARIFA_IVA")).AsInteger(), 0);
    // The price (NUMERIC(15,6)) took any pasted value.
    mensajes_.clear();
    // Each case gives the pasted text, the expected message and what remains in the editor. "1,5"
    // is rejected while "2,500.5" is accepted unchanged: the comma is taken as a thousands
    // separator, which needs three digits after it, and the point as the decimal mark.
    for (const auto& [texto, mensaje, queda] :
         {std::tuple{"-5", kValorNegativo, "0"}, std::tuple{"1e15", MensajeValorMayor(6), "0"},
          std::tuple{"1,5", QStringLiteral("El campo solo acepta valores numericos"), "0"},
          std::tuple{"2,500.5", QString(), "2,500.5"}}) {
        SCOPED_TRACE(texto);
        mensajes_.clear();
        auto* precio = H<QLineEdit>(d, "EdtPrecio");
        precio->setText(QLatin1String(texto));
        emit precio->editingFinished();
        // An empty message in the table means that no box may appear at all.
        EXPECT_EQ(mensajes_, mensaje.isEmpty() ? QStringList() : QStringList{QStringLiteral("Error | ") + mensaje});
        EXPECT_EQ(precio->text(), QLatin1String(queda));
    }
    // Empty: stored null, shown "Excluido".
    mensajes_.clear();
    H<QLineEdit>(d, "EdtTarifa")->selectAll();
    // Selecting all and pressing Backspace empties the editor as a user would. An empty rate is a
    // valid value here, different from 0, so no message follows.
    Tecla(H<QLineEdit>(d, "EdtTarifa"), Qt::Key_Backspace);
    emit H<QLineEdit>(d, "EdtTarifa")->editingFinished();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(H<QLineEdit>(d, "EdtTarifa")->placeholderText(), u"Excluido");
    EXPECT_EQ(l->Tabla().FieldByName(QStringLiteral("TARIFA_IVA")).DisplayText(), u"Excluido");
    d->cxBtnAceptarClick();
    Esperar();
    // COALESCE turns a null into the word NULO, so that the comparison cannot mistake it for an
    // empty text or a 0. The CAST is there because both arguments need a common text type.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COALESCE(CAST(TARIFA_IVA AS VARCHAR(20)), 'NULO') FROM SERVICIO")), u"NULO");
    // "Cancelar" does not roll back: the row posted stays.
    l->MnuInsertar()->trigger();
    Esperar();
    ASSERT_NE(Detalle(l), nullptr);
    Detalle(l)->cxBtnCancelarClick();
    Esperar();
    // One row remains: the service accepted before. The cancelled creation added none.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM SERVICIO")), u"1");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// ---- Units ----------------------------------------------------------------------------------------

TEST_F(Cartillas, UnidadesGuardasBloqueosYCodigoExistente) {
    Ejecutar(QStringLiteral("DELETE FROM UNIDAD"));
    // The three units play different parts below: 1 is used by a product, 2 appears in a movement,
    // and 3 is free.
    Ejecutar(QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, TIPO, SIGLA) VALUES (1, 'UNIDAD', 'Unidad', 'UND')"));
    Ejecutar(QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, TIPO, SIGLA) VALUES (2, 'KILO', 'Peso', 'KG')"));
    Ejecutar(QStringLiteral("INSERT INTO UNIDAD (CODIGO, NOMBRE, TIPO, SIGLA) VALUES (3, 'LITRO', 'Volumen', 'LT')"));
    Ejecutar(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
    Ejecutar(QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'GENERAL', 1)"));
    Ejecutar(QStringLiteral(
        "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION) VALUES (10, 1, 'ARROZ', '01')"));
    // Movements of a product gone since (the store's older data).
    Ejecutar(QStringLiteral("ALTER TABLE TRANSACCIONES_INVENTARIO DROP CONSTRAINT FK_TRANSACCIONES_INVENTARIO"));
    Ejecutar(QStringLiteral("ALTER TABLE SALDOS_INVENTARIO DROP CONSTRAINT FK_SALDOS_INVENTARIO_2"));
    // The movement names product 11, which has no row in PRODUCTO; that is why the foreign keys
    // are dropped first. SUBCODIGO holds the unit's code: 2 here blocks KILO, as the 1 in the
    // product above blocks UNIDAD.
    Ejecutar(
        QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO (DOCUMENTO, FECHA, ALMACEN, CODIGO, SUBCODIGO, "
                       "CLASE, CANTIDAD) VALUES ('E1', '2025-03-05', 1, 11, 2, 'E', 4)"));
    auto* l = Abrir<TFrmPsCartillaUnidades>(1233);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Tipos de unidad");
    EXPECT_EQ(l->Modelo().headerData(0, Qt::Horizontal).toString(), u"CÓDIGO");
    EXPECT_EQ(l->Modelo().columnCount(), 3);
    Responder(QStringLiteral("&Sí"));
    const QString confirmacion = QStringLiteral("Confirmación | Esta seguro que desea borrar el registro");
    // Each blocked unit is paired with its own error, so the test checks not just that the
    // deletion is refused but which rule refused it.
    const struct {
        int fila;
        QString error;
    } borrados[] = {{1, kUnidadEnProducto}, {2, kUnidadConMovimiento}};
    for (const auto& b : borrados) {
        mensajes_.clear();
        IrA(l, 0, QString::number(b.fila));
        l->MnuBorrar()->trigger();
        Esperar();
        EXPECT_EQ(mensajes_, (QStringList{confirmacion, QStringLiteral("Error | ") + b.error}));
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM UNIDAD")), u"3");
    mensajes_.clear();

    // A used unit: code and name locked, type and "Sigla" change.
    IrA(l, 0, QStringLiteral("1"));
    l->MnuModificar()->trigger();
    Esperar();
    auto* d = static_cast<TFrmPsDetalleCartillaUnidades*>(Detalle(l));
    ASSERT_NE(d, nullptr);
    // The code and name of a used unit are locked, so focus starts on the first field that can
    // still be changed, the type.
    EXPECT_FALSE(H<QLineEdit>(d, "EdtCodigo")->isEnabled());
    EXPECT_FALSE(H<QLineEdit>(d, "EdtNombre")->isEnabled());
    EXPECT_TRUE(H<QComboBox>(d, "CmbTipo")->hasFocus());
    H<QComboBox>(d, "CmbTipo")->setCurrentIndex(H<QComboBox>(d, "CmbTipo")->findText(QStringLiteral("Peso")));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so it
    // is sent by hand to run what follows such a choice.
    emit H<QComboBox>(d, "CmbTipo")->activated(H<QComboBox>(d, "CmbTipo")->currentIndex());
    H<QLineEdit>(d, "EdtSigla")->setFocus();
    Esperar();
    H<QLineEdit>(d, "EdtSigla")->selectAll();
    QTest::keyClicks(H<QLineEdit>(d, "EdtSigla"), QStringLiteral("U"));
    d->cxBtnAceptarClick();
    Esperar();
    // The three columns are joined into one text, so a single comparison shows the name untouched
    // and the other two changed.
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRE || '|' || TIPO || '|' || SIGLA FROM UNIDAD WHERE CODIGO = 1")),
              u"UNIDAD|Peso|U");

    // A free unit keeps both open.
    IrA(l, 0, QStringLiteral("3"));
    l->MnuModificar()->trigger();
    Esperar();
    d = static_cast<TFrmPsDetalleCartillaUnidades*>(Detalle(l));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(H<QLineEdit>(d, "EdtCodigo")->isEnabled());
    EXPECT_TRUE(H<QLineEdit>(d, "EdtNombre")->isEnabled());
    // Cancelled on purpose: unit 3 must still be called LITRO when it is found by its code further
    // down.
    d->cxBtnCancelarClick();
    Esperar();

    // Create with the code of a stored unit, then the name: modifying it.
    l->MnuInsertar()->trigger();
    Esperar();
    d = static_cast<TFrmPsDetalleCartillaUnidades*>(Detalle(l));
    ASSERT_NE(d, nullptr);
    // The proposed code is the highest stored, 3, plus 1.
    EXPECT_EQ(H<QLineEdit>(d, "EdtCodigo")->text(), u"4");
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    EXPECT_TRUE(H<QLineEdit>(d, "EdtCodigo")->hasFocus());
    H<QLineEdit>(d, "EdtCodigo")->selectAll();
    QTest::keyClicks(H<QLineEdit>(d, "EdtCodigo"), QStringLiteral("3a"));
    EXPECT_EQ(H<QLineEdit>(d, "EdtCodigo")->text(), u"3");
    // Leaving the code field looks the code up. As 3 is stored, the form goes from create to
    // modify, the table from inserting to editing, and the stored name is loaded; accepting then
    // updates that row instead of inserting a second one with the same code.
    Tecla(H<QLineEdit>(d, "EdtCodigo"), Qt::Key_Tab);
    EXPECT_EQ(d->Tag(), kModoModificar);
    EXPECT_EQ(l->Tabla().State(), datos::dsEdit);
    EXPECT_EQ(H<QLineEdit>(d, "EdtNombre")->text(), u"LITRO");
    EXPECT_TRUE(d->CxBtnAceptar()->isEnabled());
    H<QLineEdit>(d, "EdtNombre")->selectAll();
    QTest::keyClicks(H<QLineEdit>(d, "EdtNombre"), QStringLiteral("LITROS"));
    d->cxBtnAceptarClick();
    Esperar();
    // Still three rows: LITRO was renamed and the proposed code 4 was not stored.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CODIGO, NOMBRE FROM UNIDAD ORDER BY CODIGO")),
              (QStringList{QStringLiteral("1|UNIDAD"), QStringLiteral("2|KILO"), QStringLiteral("3|LITROS")}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// ---- Users ----------------------------------------------------------------------------------------

class Usuarios : public Cartillas {
protected:
    // Opens the users list and answers "Sí" to the questions from then on. A null from Abrir is
    // passed on, so callers assert it.
    TFrmPsCartillaUsuarios* Lista() {
        auto* l = Abrir<TFrmPsCartillaUsuarios>(4241);
        if (l)
            Responder(QStringLiteral("&Sí"));
        return l;
    }
    // The detail of the user whose login is usuario, in modify mode.
    TFrmPsDetalleCartillaUsuarios* Modificar(TFrmPsCartillaUsuarios* l, const QString& usuario) {
        // Column 0 of this list shows the login, not the code. If no single detail is open the
        // result is null, since a static_cast keeps a null pointer null, and callers check for it.
        IrA(l, 0, usuario);
        l->MnuModificar()->trigger();
        Esperar();
        return static_cast<TFrmPsDetalleCartillaUsuarios*>(Detalle(l));
    }
    // Replaces the editor's text and then emits editingFinished, so the check on leaving the field
    // runs without moving the focus elsewhere. An empty texto types nothing and leaves the old
    // text merely selected; callers that want an empty field clear it first.
    static void Escribir(QLineEdit* e, const QString& texto) {
        e->setFocus();
        Esperar();
        e->selectAll();
        QTest::keyClicks(e, texto);
        emit e->editingFinished();
        Esperar();
    }
    // Chooses by the visible text and emits activated by hand, because setting the index from code
    // does not. The text has to exist in the list: otherwise findText gives -1 and the combo is
    // left with no choice.
    static void Elegir(QComboBox* c, const QString& texto) {
        c->setCurrentIndex(c->findText(texto));
        emit c->activated(c->currentIndex());
        Esperar();
    }
    // The options of a user's rights, in order.
    QString Derechos(int usuario) {
        // Gives, for example, "4200,4233,4241" in ascending order, or an empty string for a user
        // with no rights, so that a whole set of rights can be compared at once.
        return Filas(QStringLiteral("SELECT NUMERO_OPCION FROM MENUUSR WHERE USUARIO = %1 ORDER BY 1").arg(usuario))
            .join(u',');
    }
    // Logs out and in again as the cashier: the options its menu shows for
    // a module.
    QList<int> MenuCajero(int modulo) {
        // The window is destroyed before the global data module that its screens use, and both are
        // then made anew in the opposite order. Pointers to lists or details obtained earlier are
        // invalid after this call.
        marco_.reset();
        LiberarDMGlobal();
        CrearDMGlobal();
        marco_ = prueba::MarcoMostrado();
        // Login and password are each confirmed with Enter, as a user would do it; the second
        // Enter completes the login.
        for (const auto& [campo, texto] : {std::pair{marco_->EdtNombre(), QStringLiteral("CAJERO")},
                                           std::pair{marco_->EdtClave(), prueba::kClaveCajero}}) {
            campo->setFocus();
            Esperar();
            QTest::keyClicks(campo, texto);
            QTest::keyClick(campo, Qt::Key_Return);
            Esperar();
        }
        TFrmPsPrincipal* p = marco_->Principal();
        // A failed login leaves no main window. The empty list then makes the caller's comparison
        // fail instead of crashing here.
        if (!p)
            return {};
        p->FiltrarMenuModulo(modulo);
        return p->OpcionesArbol();
    }
};

// User 1 is the exception in this list. The same form is opened afterwards for the cashier, as a
// control showing that its locks depend on the user and not on the mode.
TEST_F(Usuarios, ElAdministradorNoSeBorraNiCambiaSuCargoNiMuestraDerechos) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Directorio");
    EXPECT_EQ(l->TituloImpresion(), u"Cartilla de usuarios");
    EXPECT_EQ(l->Modelo().headerData(0, Qt::Horizontal).toString(), u"NOMBRE DE USUARIO");
    EXPECT_EQ(l->Modelo().headerData(1, Qt::Horizontal).toString(), u"CARGO");
    IrA(l, 0, QStringLiteral("ADMINISTRADOR"));
    EXPECT_FALSE(Habilitados(l)[2]);
    // The Delete key is tried as well as the menu, since a disabled action alone would not prove
    // that the shortcut is blocked. No question is asked either: mensajes_ is still empty at the
    // end.
    Tecla(l->Grilla(), Qt::Key_Delete);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM USUARIO WHERE CODIGO = 1")), u"1");
    IrA(l, 0, QStringLiteral("CAJERO"));
    EXPECT_TRUE(Habilitados(l)[2]);

    auto* d = Modificar(l, QStringLiteral("ADMINISTRADOR"));
    ASSERT_NE(d, nullptr);
    auto* pg = H<QTabWidget>(d, "PgUsuarios");
    QStringList pestanas;
    for (int i = 0; i < pg->count(); ++i)
        pestanas << pg->tabText(i);
    EXPECT_EQ(pestanas,
              (QStringList{QStringLiteral("Generalidades"), QStringLiteral("Opciones para caja"),
                           QStringLiteral("Tope máximo para vueltas por modalidad de pago"),
                           QStringLiteral("Opciones para inventario"), QStringLiteral("Opciones por usuario")}));
    EXPECT_FALSE(H<QComboBox>(d, "CmbCargo")->isEnabled());
    EXPECT_FALSE(H<QComboBox>(d, "CmbModalidadArqueo")->isEnabled());
    // The rights tab is hidden, not removed, so the tab count and titles above still include it at
    // index 4.
    EXPECT_FALSE(pg->isTabVisible(4));
    EXPECT_FALSE(H<QLineEdit>(d, "EdtCodigo")->isEnabled());
    // The password never comes back, yet a stored one lets "Aceptar" go.
    EXPECT_TRUE(H<QLineEdit>(d, "EdtClave")->text().isEmpty());
    EXPECT_TRUE(d->CxBtnAceptar()->isEnabled());
    d->cxBtnCancelarClick();
    Esperar();

    d = Modificar(l, QStringLiteral("CAJERO"));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(H<QComboBox>(d, "CmbCargo")->isEnabled());
    EXPECT_TRUE(H<QTabWidget>(d, "PgUsuarios")->isTabVisible(4));
    d->cxBtnCancelarClick();
    Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Usuarios, ElCodigoSeLimitaYUnCodigoOLoginExistenteAbreEseUsuario) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    // Users 1 and 2 exist, so the proposed code is 3. A typed 10000 is cut to 9999, the highest
    // allowed, while an empty code goes back to the proposed 3; both leave the form in create
    // mode.
    const struct {
        QString tecleado, mensaje, queda;
    } casos[] = {
        {QStringLiteral("10000"), kCodigoUsuarioMayor, QStringLiteral("9999")},
        {QStringLiteral(""), kSoloNumericos, QStringLiteral("3")},
    };
    for (const auto& c : casos) {
        l->MnuInsertar()->trigger();
        Esperar();
        auto* d = static_cast<TFrmPsDetalleCartillaUsuarios*>(Detalle(l));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(H<QLineEdit>(d, "EdtCodigo")->text(), u"3");
        mensajes_.clear();
        auto* codigo = H<QLineEdit>(d, "EdtCodigo");
        // The field is cleared beforehand because Escribir types nothing for the empty case and
        // would leave the proposed 3 in place.
        codigo->setFocus();
        codigo->clear();
        Escribir(codigo, c.tecleado);
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + c.mensaje}) << c.tecleado.toStdString();
        EXPECT_EQ(codigo->text(), c.queda);
        EXPECT_EQ(d->Tag(), kModoCrear);
        d->cxBtnCancelarClick();
        Esperar();
    }
    mensajes_.clear();
    // A stored login in create mode: that user is modified.
    l->MnuInsertar()->trigger();
    Esperar();
    auto* d = static_cast<TFrmPsDetalleCartillaUsuarios*>(Detalle(l));
    ASSERT_NE(d, nullptr);
    Escribir(H<QLineEdit>(d, "EdtIdentificacion"), QStringLiteral("77"));
    Elegir(H<QComboBox>(d, "CmbClase"), QStringLiteral("Otro"));
    Escribir(H<QLineEdit>(d, "EdtUsuario"), QStringLiteral("CAJERO"));
    // Leaving the login field found CAJERO stored, so the form dropped the new record and loaded
    // user 2, whose code replaces the proposed one.
    EXPECT_EQ(d->Tag(), kModoModificar);
    EXPECT_EQ(H<QLineEdit>(d, "EdtCodigo")->text(), u"2");
    EXPECT_EQ(H<QLineEdit>(d, "EdtNombres")->text(), u"CAJERO");
    d->cxBtnCancelarClick();
    Esperar();
    // ... and so does a stored code.
    l->MnuInsertar()->trigger();
    Esperar();
    d = static_cast<TFrmPsDetalleCartillaUsuarios*>(Detalle(l));
    ASSERT_NE(d, nullptr);
    H<QLineEdit>(d, "EdtCodigo")->clear();
    Escribir(H<QLineEdit>(d, "EdtCodigo"), QStringLiteral("2"));
    EXPECT_EQ(d->Tag(), kModoModificar);
    EXPECT_EQ(H<QLineEdit>(d, "EdtUsuario")->text(), u"CAJERO");
    d->cxBtnCancelarClick();
    Esperar();
    // Neither opening of a stored user from create mode added a row.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM USUARIO")), u"2");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Usuarios, BorrarRespetaTurnosYPantallaYSeLlevaLosDerechos) {
    // The cashier gets a copy of the administrator's rights, and a limit below, so that the
    // deletion has dependent rows to take along.
    Ejecutar(
        QStringLiteral("INSERT INTO MENUUSR (NUMERO_OPCION, OPCION_PADRE, USUARIO) "
                       "SELECT NUMERO_OPCION, OPCION_PADRE, 2 FROM MENUUSR WHERE USUARIO = 1"));
    Ejecutar(
        QStringLiteral("INSERT INTO USUARIOXMODALIDAD_PAGO (USUARIO, MODALIDAD_PAGO, MONTO_DEVOLUCION) "
                       "VALUES (2, 1, 5000)"));
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    const QString confirmacion = QStringLiteral("Confirmación | Esta seguro que desea borrar el registro");
    // Each case inserts one row that blocks the deletion, tries it, and removes the row again.
    // Without that last step the first guard would also answer in the second round and hide the
    // other error.
    const struct {
        const char* antes;
        const char* despues;
        QString error;
    } guardas[] = {
        {"INSERT INTO CAJAXUSUARIOXTURNO (CAJA, USUARIO, TURNO) VALUES (1, 2, 1)", "DELETE FROM CAJAXUSUARIOXTURNO",
         kUsuarioTurno},
        {"INSERT INTO CONFIGURACION (USUARIO, POSICION, NOMBRE_CAMPO) VALUES (2, 1, 'CODIGO')",
         "DELETE FROM CONFIGURACION", kUsuarioConfiguracion},
    };
    for (const auto& g : guardas) {
        Ejecutar(QLatin1String(g.antes));
        mensajes_.clear();
        IrA(l, 0, QStringLiteral("CAJERO"));
        l->MnuBorrar()->trigger();
        Esperar();
        EXPECT_EQ(mensajes_, (QStringList{confirmacion, QStringLiteral("Error | ") + g.error}));
        Ejecutar(QLatin1String(g.despues));
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM USUARIO WHERE CODIGO = 2")), u"1");
    mensajes_.clear();
    // With both blocking rows gone the same deletion now goes through, after the question and with
    // no error.
    IrA(l, 0, QStringLiteral("CAJERO"));
    l->MnuBorrar()->trigger();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{confirmacion});
    // Its rights and limits went with it: a new user 2 starts without them.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM USUARIO WHERE CODIGO = 2")), u"0");
    EXPECT_EQ(Derechos(2), QString());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOXMODALIDAD_PAGO WHERE USUARIO = 2")), u"0");
}

TEST_F(Usuarios, PorcentajesTopesEnCeroYContrasena) {
    // Kept to prove later that saving with an empty password box leaves the stored value as it
    // was.
    const QString claveAntes = Valor(QStringLiteral("SELECT CLAVE FROM USUARIO WHERE CODIGO = 2"));
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Modificar(l, QStringLiteral("CAJERO"));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(H<QLineEdit>(d, "EdtClave")->text().isEmpty());
    // The change limits were filled on opening, all at 0.
    EXPECT_EQ(d->CdsTopes().RecordCount(), Valor(QStringLiteral("SELECT COUNT(*) FROM MODALIDAD_PAGO")).toInt());
    EXPECT_EQ(l->Modelo().rowCount(), 2);
    // Each case gives the editor, the text, the message and what remains. The cases run on one
    // open form, so the last one for each editor is what gets saved: 40, 0, 50000 and -1.
    const struct {
        const char* editor;
        QString tecleado, mensaje, queda;
    } casos[] = {
        {"EdtTopemaxDtotran", QStringLiteral("150"), QStringLiteral("No se puede superar el 100% de descuento."),
         QStringLiteral("100")},
        {"EdtTopemaxDtototal", QStringLiteral("-5"), QStringLiteral("El descuento no puede ser negativo"),
         QStringLiteral("0")},
        {"EdtTopemaxDtototal", QStringLiteral(""), kSoloNumericos, QStringLiteral("0")},
        {"EdtTopemaxDtotran", QStringLiteral("40"), QString(), QStringLiteral("40")},
        // The opening amount and the return limit took any pasted value;
        // the limit's -1 (any return) stays.
        {"EdtMontoInicialTurno", QStringLiteral("-5"), kValorNegativo, QStringLiteral("0")},
        {"EdtMontoInicialTurno", QStringLiteral("1000000000"), MensajeValorMayor(6), QStringLiteral("0")},
        {"EdtMontoInicialTurno", QStringLiteral("50000"), QString(), QStringLiteral("50000")},
        {"EdtTopeDevolucion", QStringLiteral("-2"), kValorNegativo, QStringLiteral("0")},
        {"EdtTopeDevolucion", QStringLiteral("-1"), QString(), QStringLiteral("-1")},
    };
    // The page is brought to the front first, because a widget on a hidden page cannot take the
    // focus that Escribir asks for.
    H<QTabWidget>(d, "PgUsuarios")->setCurrentIndex(1);
    Esperar();
    for (const auto& c : casos) {
        mensajes_.clear();
        auto* e = H<QLineEdit>(d, c.editor);
        e->clear();
        if (c.tecleado.startsWith(u'-')) {  // pasted: a lone "-" is no number
            e->setText(c.tecleado);
            emit e->editingFinished();
            Esperar();
        } else {
            Escribir(e, c.tecleado);
        }
        EXPECT_EQ(mensajes_, c.mensaje.isEmpty() ? QStringList() : QStringList{QStringLiteral("Error | ") + c.mensaje})
            << c.tecleado.toStdString();
        EXPECT_EQ(e->text(), c.queda);
    }
    // "Variar precio unitario" shows the price limits.
    EXPECT_FALSE(H<QLineEdit>(d, "EdtDisminuirPrecio")->isVisible());
    // Ticking the box shows the price limits at once, and it is also what puts the ;1 in
    // AFECTAR_PUEDE below.
    H<QCheckBox>(d, "ChkAfectar1")->setChecked(true);
    EXPECT_TRUE(H<QLineEdit>(d, "EdtDisminuirPrecio")->isVisible());
    mensajes_.clear();
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Detalle(l), nullptr);
    EXPECT_EQ(Valor(QStringLiteral("SELECT TOPEMAX_DTOTRAN || '|' || TOPEMAX_DTOTOTAL || '|' || AFECTAR_PUEDE "
                                   "FROM USUARIO WHERE CODIGO = 2")),
              u"40.000000|0.000000|;1");
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT MONTO_INICIAL_TURNO || '|' || TOPE_DEVOLUCION FROM USUARIO WHERE CODIGO = 2")),
        u"50000.000000|-1.000000");
    // The form had one limit in memory for each payment method, all at 0. Zeros are not stored, so
    // none of them reached the table.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOXMODALIDAD_PAGO WHERE USUARIO = 2")), u"0");
    // The untouched password was kept.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CLAVE FROM USUARIO WHERE CODIGO = 2")), claveAntes);

    // A typed password replaces it, enciphered; a non-zero limit stays.
    d = Modificar(l, QStringLiteral("CAJERO"));
    ASSERT_NE(d, nullptr);
    Escribir(H<QLineEdit>(d, "EdtClave"), QStringLiteral("nueva-1"));
    H<QTabWidget>(d, "PgUsuarios")->setCurrentIndex(2);
    Esperar();
    ASSERT_GT(d->CdsTopes().RecordCount(), 0);
    // The limit is edited through the data set behind the grid. The Post completes the change in
    // that data set; it reaches the table when "Aceptar" runs.
    d->CdsTopes().First();
    d->CdsTopes().Edit();
    d->CdsTopes().FieldByName(QStringLiteral("MONTO_DEVOLUCION")).SetAsString(QStringLiteral("20000"));
    d->CdsTopes().Post();
    d->cxBtnAceptarClick();
    Esperar();
    const QString claveNueva = Valor(QStringLiteral("SELECT CLAVE FROM USUARIO WHERE CODIGO = 2"));
    // The stored value has to differ from the old one and from the typed text, and deciphering it
    // has to give back exactly what was typed.
    EXPECT_NE(claveNueva, claveAntes);
    EXPECT_NE(claveNueva, u"nueva-1");
    EXPECT_EQ(DesEncriptar(claveNueva), u"nueva-1");
    // One row is stored, for the method that was given 20000; the methods still at 0 are left out
    // as before.
    EXPECT_EQ(Filas(QStringLiteral("SELECT MODALIDAD_PAGO, MONTO_DEVOLUCION FROM USUARIOXMODALIDAD_PAGO "
                                   "WHERE USUARIO = 2")),
              QStringList{QStringLiteral("1|20000")});
}

TEST_F(Usuarios, LosDerechosSeMarcanEnElArbolYCancelarLosDeshace) {
    // An unticked branch for the cashier: LISTAS > Usuarios > Directorio.
    Ejecutar(QStringLiteral("DELETE FROM MENUUSR WHERE USUARIO = 2"));
    // Cancelling goes first because it must leave the rights empty, which is also the starting
    // point the accepting round needs. In the other order the stored rights would spoil the check
    // that the leaf starts unticked.
    for (const bool aceptar : {false, true}) {
        auto* l = Lista();
        ASSERT_NE(l, nullptr);
        auto* d = Modificar(l, QStringLiteral("CAJERO"));
        ASSERT_NE(d, nullptr);
        H<QTabWidget>(d, "PgUsuarios")->setCurrentIndex(4);
        Esperar();
        auto* arbol = H<TQvcxDBTreeList>(d, "QvcxDBTreeList1");
        EXPECT_EQ(arbol->headerItem()->text(0), u"Nombre de la opción");
        // Nodo finds a node by its option number: 4241 is the leaf, 4233 its parent and 4200 the
        // top of the branch.
        QTreeWidgetItem* hoja = arbol->Nodo(4241);
        ASSERT_NE(hoja, nullptr);
        EXPECT_EQ(arbol->Marca(hoja), TQvcxDBTreeList::kSinMarca);
        arbol->setCurrentItem(hoja);
        arbol->setFocus();
        Tecla(arbol, Qt::Key_Space);
        EXPECT_EQ(arbol->Marca(hoja), TQvcxDBTreeList::kMarcado);
        // A parent is fully marked when its children all are, and partial when just some are. The
        // expected mark depends on whether the leaf is an only child, so the test keeps working if
        // that menu branch grows.
        EXPECT_EQ(arbol->Marca(arbol->Nodo(4233)),
                  hoja->parent()->childCount() == 1 ? TQvcxDBTreeList::kMarcado : TQvcxDBTreeList::kParcial);
        EXPECT_EQ(arbol->Marca(arbol->Nodo(4200)), TQvcxDBTreeList::kParcial);
        // The marks are written as they change, in the screen's transaction.
        EXPECT_EQ(d->QryMenu().Lookup(QStringLiteral("NUMERO_OPCION"), {4241}, QStringLiteral("MARCA")).toInt(), 1);
        if (aceptar)
            d->cxBtnAceptarClick();
        else
            d->cxBtnCancelarClick();
        Esperar();
        // The leaf and each ancestor up to the top level.
        const QString esperado = aceptar ? QStringLiteral("4200,4233,4241") : QString();
        // A partial parent is stored as a right too: without 4200 and 4233 the menu would have no
        // path to the leaf.
        EXPECT_EQ(Derechos(2), esperado) << aceptar;
        // The window goes before the data module it uses. The next round then starts from a new
        // session, so what it reads comes from the database and not from a screen still open.
        marco_.reset();
        LiberarDMGlobal();
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // The cashier's next login offers the option.
    EXPECT_EQ(MenuCajero(kModuloHerramientas), (QList<int>{4200, 4233, 4241}));
}

TEST_F(Usuarios, UnDetalleDeSoloLecturaNoCambiaLosDerechos) {
    Ejecutar(QStringLiteral("DELETE FROM MENUUSR WHERE USUARIO = 2"));
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    IrA(l, 0, QStringLiteral("CAJERO"));
    // "Detalle" opens the form read-only, but its rights tree still receives keys and clicks here,
    // so the refusal is tested on the tree itself.
    l->MnuDetalle()->trigger();
    Esperar();
    auto* d = static_cast<TFrmPsDetalleCartillaUsuarios*>(Detalle(l));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->Tag(), kModoDetalle);
    auto* arbol = H<TQvcxDBTreeList>(d, "QvcxDBTreeList1");
    QTreeWidgetItem* hoja = arbol->Nodo(4241);
    ASSERT_NE(hoja, nullptr);
    arbol->setCurrentItem(hoja);
    Tecla(arbol, Qt::Key_Space);
    // The click lands on the centre of the node's mark box; one on the text would only select the
    // node and prove nothing. Together with the space bar this covers both ways of ticking.
    QTest::mouseClick(arbol->viewport(), Qt::LeftButton, {}, arbol->RectanguloMarca(hoja).center());
    Esperar();
    EXPECT_EQ(arbol->Marca(hoja), TQvcxDBTreeList::kSinMarca);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MENUUSR WHERE USUARIO = 2")), u"0");
}

// A store without the rights view got an empty rights tab: the list makes
// the view and its trigger again.
TEST_F(Usuarios, SinLaVistaDePermisosLaListaLaCrea) {
    // The trigger is dropped before the view it belongs to. The rights are emptied as well, so
    // those found at the end can only come from the tick made in this test.
    Ejecutar(QStringLiteral("DROP TRIGGER PERMISOS_USUARIO_AU0"));
    Ejecutar(QStringLiteral("DROP VIEW PERMISOS_USUARIO"));
    Ejecutar(QStringLiteral("DELETE FROM MENUUSR WHERE USUARIO = 2"));
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // RDB$TRIGGERS is the system table where Firebird lists triggers, so this proves that opening
    // the list was enough to bring it back.
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'PERMISOS_USUARIO_AU0'")),
        u"1");
    auto* d = Modificar(l, QStringLiteral("CAJERO"));
    ASSERT_NE(d, nullptr);
    H<QTabWidget>(d, "PgUsuarios")->setCurrentIndex(4);
    Esperar();
    auto* arbol = H<TQvcxDBTreeList>(d, "QvcxDBTreeList1");
    ASSERT_NE(arbol->Nodo(4241), nullptr);
    arbol->setCurrentItem(arbol->Nodo(4241));
    Tecla(arbol, Qt::Key_Space);
    d->cxBtnAceptarClick();
    Esperar();
    // Ticking the leaf stores the whole branch, which shows that the recreated view and trigger
    // can write and not merely be read.
    EXPECT_EQ(Derechos(2), u"4200,4233,4241");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Usuarios, ElCargoAdministradorDaLosDerechosDelUsuario1YCancelarLoDeshace) {
    Ejecutar(QStringLiteral("DELETE FROM MENUUSR WHERE USUARIO = 2"));
    // The administrator's rights are read from the data and must not be empty; otherwise the
    // accepting and cancelling rounds would expect the same result.
    const QString delAdministrador = Derechos(1);
    ASSERT_FALSE(delAdministrador.isEmpty());
    for (const bool aceptar : {false, true}) {
        auto* l = Lista();
        ASSERT_NE(l, nullptr);
        auto* d = Modificar(l, QStringLiteral("CAJERO"));
        ASSERT_NE(d, nullptr);
        auto* cargo = H<QComboBox>(d, "CmbCargo");
        cargo->setFocus();
        Esperar();
        Elegir(cargo, kCargoAdministrador);
        // Focus moves to another field so that the job combo is left, as a user would do, before
        // the form is accepted or cancelled.
        H<QLineEdit>(d, "EdtCodigoBarras")->setFocus();
        Esperar();
        if (aceptar)
            d->cxBtnAceptarClick();
        else
            d->cxBtnCancelarClick();
        Esperar();
        // Accepting gives user 2 exactly the options of user 1; cancelling leaves none, so the
        // copy is undone together with the change of job.
        EXPECT_EQ(Derechos(2), aceptar ? delAdministrador : QString()) << aceptar;
        EXPECT_EQ(Valor(QStringLiteral("SELECT CARGO FROM USUARIO WHERE CODIGO = 2")),
                  aceptar ? kCargoAdministrador : QStringLiteral("Cajero"));
        marco_.reset();
        LiberarDMGlobal();
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// ---- Two screens at once on the loopback server ---------------------------------------------------

class CartillasServidor : public Cartillas {
protected:
    // With no server set for the tests this stops after the usual preparation, so nothing below
    // touches a connection that is not there.
    void SetUp() override {
        Cartillas::SetUp();
        if (!prueba::HayServidor())
            return;
        TresServicios();
        // The install's "127.0.0.1" is this machine's server: the test's.
        qputenv("QUORVI_SERVIDOR_LOCAL", qgetenv("QUORVI_TEST_SERVIDOR"));
        basedatos::GenerarClavesFaltantes();
        basedatos::CrearUsuariosBaseDatos(qEnvironmentVariable("QUORVI_TEST_SERVIDOR"), inst_.BaseTienda(),
                                          QStringLiteral("SYSDBA"), basedatos::ClaveMotor());
    }
    // The base closes its things first, and then the variable is emptied, so later tests in the
    // same process are not sent to this server.
    void TearDown() override {
        Cartillas::TearDown();
        qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray());
    }
    // Reads through the global connection and not through a list's transaction, so it sees what
    // the screens have committed and not what they have merely posted.
    QString ValorServidor(const QString& sql) { return prueba::Valor(DMGlobal().IBDtbGlobal(), sql); }
};

// The two lists work in separate transactions on one database. The test checks that cancelling in
// one does not undo the other, that a row held by one is reported at once in the other, and that
// closing one leaves the other usable.
TEST_F(CartillasServidor, CadaPantallaConfirmaYDeshaceSoloLoSuyo) {
    QUORVI_REQUIERE_SERVIDOR();
    // The same option opened twice must give two separate lists; if the second call returned the
    // first one, nothing below would test two transactions.
    auto* a = Abrir<TFrmPsCartillaServicios>(1232);
    auto* b = Abrir<TFrmPsCartillaServicios>(1232);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    // Makes sure that the connection goes through the server.
    ASSERT_TRUE(DMGlobal().IBDtbGlobal().DatosConexion().ruta.startsWith(qEnvironmentVariable("QUORVI_TEST_SERVIDOR")));

    // A row posted through one, not committed, survives a "Cancelar" in the
    // other and is committed by its own screen.
    TTablaBD& ta = a->Tabla();
    ta.Append();
    ta.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("LAVADO"));
    ta.Post();
    // The test set just the name, so the code was assigned when the row was added. It is read back
    // here to find the row after the commit.
    const QString codigo = ta.FieldByName(QStringLiteral("CODIGO")).AsString();
    b->MnuInsertar()->trigger();
    Esperar();
    ASSERT_NE(Detalle(b), nullptr);
    Detalle(b)->cxBtnCancelarClick();
    Esperar();
    // The row is posted but not committed, so from outside list a it does not exist yet.
    EXPECT_EQ(ValorServidor(QStringLiteral("SELECT COUNT(*) FROM SERVICIO WHERE NOMBRE = 'LAVADO'")), u"0");
    a->Datos().Confirmar();
    EXPECT_EQ(ValorServidor(QStringLiteral("SELECT NOMBRE FROM SERVICIO WHERE CODIGO = ") + codigo), u"LAVADO");

    // The same row edited in both: the second hears the lock at once.
    IrA(a, 0, QStringLiteral("1"));
    // List a changes service 1 and leaves the change uncommitted, which keeps the row locked until
    // Confirmar further down.
    ta.Edit();
    ta.FieldByName(QStringLiteral("NOMBRE")).SetAsString(QStringLiteral("ASESORIA A"));
    ta.Post();
    IrA(b, 0, QStringLiteral("1"));
    b->MnuModificar()->trigger();
    Esperar();
    TFrmPsDetalleCartilla* d = Detalle(b);
    ASSERT_NE(d, nullptr);
    H<QLineEdit>(d, "EdtNombre")->selectAll();
    QTest::keyClicks(H<QLineEdit>(d, "EdtNombre"), QStringLiteral("ASESORIA B"));
    // At once: the screen's transaction does not wait for the row.
    EXPECT_EQ(b->Datos().Transaccion().EsperaBloqueo(), fb::Transaction::kSinEspera);
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kMensajeBloqueo});
    // After the lock message the same detail is still open in modify mode, so the typed text is
    // not lost and the user can try again or cancel.
    ASSERT_EQ(Detalle(b), d);
    EXPECT_EQ(d->Tag(), kModoModificar);
    d->cxBtnCancelarClick();
    Esperar();
    // Once b has cancelled, a commits, and its name is the one stored: the refused change left no
    // trace.
    a->Datos().Confirmar();
    EXPECT_EQ(ValorServidor(QStringLiteral("SELECT NOMBRE FROM SERVICIO WHERE CODIGO = 1")), u"ASESORIA A");

    // Closing one list leaves the other's grid showing its rows.
    a->Cerrar();
    Esperar();
    EXPECT_TRUE(b->Tabla().Active());
    // List b still shows the three rows it loaded, with the old name and without LAVADO, because
    // it was not refreshed after a's commits.
    EXPECT_EQ(b->Modelo().rowCount(), 3);
    EXPECT_EQ(b->Modelo().index(0, 1).data().toString(), u"ASESORIA");
}

}  // namespace
