// The customers, suppliers and payment entities catalogs offscreen through
// the main menu on copies of the shared install (embedded engine): the
// identification's rules, the movement guards, the e-invoicing data, the
// photo, and the buyer lookup through the built DocRelay against the
// loopback fake provider.
#include "backoffice/catalogs/Clientes.h"
#include "backoffice/catalogs/UntPsCartillaClientes.h"
#include "backoffice/catalogs/UntPsCartillaEntidades.h"
#include "backoffice/catalogs/UntPsCartillaProveedores.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "common/FrmPsCodeResponsibility.h"
#include "common/RutasRegistro.h"
#include "common/UtilidadesBaseDatos.h"
#include "common/caja/ReglasClientes.h"
#include "common/cxMaDBComboBox.h"
#include "database/BasesDatos.h"
#include "platform/Mensajes.h"
#include "platform/Rutas.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/relay/ProveedorFalso.h"
#include "tests/support/EntornoQt.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The screen tests need the Qt application that this environment provides. After the rules tested
// alone, the shared base opens a catalog by its menu option, finds rows in its grid, opens the
// detail and types, pastes or chooses as a user would. Each catalog then has a fixture that
// inserts rows with and without movement before its screen is opened. Results are checked in three
// places: the editors, the record being edited, and the store after "Aceptar". The lookup tests
// add a provider and a relay process steered by environment variables.
QUORVI_ENTORNO(new prueba::EntornoQt);

using prueba::Esperar;
using prueba::H;

// ---- The rules alone --------------------------------------------------------------------------

TEST(ClientesReglas, NombreDeLaDianEnNombresYApellidos) {
    // 11 characters plus 59 make 70. Cutting to 60 leaves 49 of the Z, and the second part is then
    // cut to 30, so both limits are exercised.
    const QString setenta = QStringLiteral("MARIA JOSE ") + QString(59, u'Z');
    // With four words or more the first two are the names and the rest the surnames. Three words
    // give two and one. One or two words all go to the names. Repeated spaces count as one, as in
    // "A  B C D E".
    const struct {
        QString nombre, nombres, apellidos;
    } casos[] = {
        {QStringLiteral("JUAN CARLOS PEREZ GOMEZ"), QStringLiteral("JUAN CARLOS"), QStringLiteral("PEREZ GOMEZ")},
        {QStringLiteral("JUAN PEREZ GOMEZ"), QStringLiteral("JUAN PEREZ"), QStringLiteral("GOMEZ")},
        {QStringLiteral("ANA MARIA"), QStringLiteral("ANA MARIA"), QString()},
        {QStringLiteral("EMPRESA"), QStringLiteral("EMPRESA"), QString()},
        {QStringLiteral("A  B C D E"), QStringLiteral("A B"), QStringLiteral("C D E")},
        // Cut to 60 before the split, each part to its 30 characters.
        {setenta, QStringLiteral("MARIA JOSE"), QString(30, u'Z')},
        {QString(), QString(), QString()},
    };
    for (const auto& c : casos) {
        const TNombreAdquiriente n = DividirNombreCliente(c.nombre);
        EXPECT_EQ(n.Nombres, c.nombres) << c.nombre.toStdString();
        EXPECT_EQ(n.Apellidos, c.apellidos) << c.nombre.toStdString();
    }
    // The question is compared character by character, with its leading spaces and its line
    // breaks, because the lookup tests build their expected box with the same function.
    TRestAdquiriente r;
    r.Nombre = QStringLiteral("JUAN PEREZ");
    r.Correo = QStringLiteral("juan@correo.co");
    EXPECT_EQ(PreguntaGuardarAdquiriente(r),
              QStringLiteral("            ¿Desea guardar la información recuperada de la DIAN?\r\nNOMBRE O RAZÓN "
                             "SOCIAL: JUAN PEREZ\r\n   CORREO ELECTRÓNICO: juan@correo.co"));
}

// ---- The screens ----------------------------------------------------------------------------------

class Catalogos : public prueba::PruebaBackroom {
protected:
    // Opens a catalog through the main window by its option number. The cast gives null when the
    // option opens a screen of another class, so callers check the result before using it.
    template <class T>
    T* Abrir(int opcion) {
        TFrmPsPrincipal* p = Principal();
        // Set before the option is opened, so the screen finds the same selection as when it is
        // chosen from the menu.
        OpcionSeleccionada = opcion;
        auto* l = qobject_cast<T*>(p->AbrirOpcion(opcion));
        Esperar();
        EXPECT_NE(l, nullptr) << opcion;
        if (l) {
            l->Grilla()->setFocus();
            Esperar();
        }
        return l;
    }
    template <class T>
    static T* Detalle(TFrmPsCartilla* l) {
        // Null unless there is exactly one open detail of that class, which also lets a test check
        // that a detail has closed.
        const auto d = l->findChildren<T*>(Qt::FindDirectChildrenOnly);
        return d.size() == 1 ? d.front() : nullptr;
    }
    // The grid's cursor to the row whose first column shows texto.
    static void IrA(TFrmPsCartilla* l, const QString& texto) {
        // Compares the shown text of the first column. A missing row is reported as a failure but
        // the test goes on with the cursor where it was.
        for (int f = 0; f < l->Modelo().rowCount(); ++f)
            if (l->Modelo().index(f, 0).data().toString() == texto) {
                l->Grilla()->setCurrentIndex(l->Modelo().index(f, 0));
                Esperar();
                return;
            }
        ADD_FAILURE() << "sin fila " << texto.toStdString();
    }
    // Triggers a menu action of the list and returns the detail it opens. With fila the cursor is
    // moved first, as modifying needs; without it the action runs as it is, as for inserting.
    template <class T>
    static T* Abrir(TFrmPsCartilla* l, QAction* accion, const QString& fila = {}) {
        if (!fila.isEmpty())
            IrA(l, fila);
        accion->trigger();
        Esperar();
        auto* d = Detalle<T>(l);
        EXPECT_NE(d, nullptr);
        return d;
    }
    // An entry of the combo's list by its text or by the code a list combo
    // stores for it, chosen as the user does.
    static void Elegir(QComboBox* c, const QString& valor) {
        // The visible text is tried first. If it is not there and the combo is a list combo, the
        // value is looked up among its stored codes, whose positions match those of the visible
        // list.
        auto* lista = qobject_cast<datos::TcxMaDBComboBox*>(c);
        int i = c->findText(valor);
        if (i < 0 && lista)
            i = int(lista->Properties().Items().indexOf(valor));
        ASSERT_GE(i, 0) << valor.toStdString();
        c->setCurrentIndex(i);
        // Qt emits activated() only when the user chooses, not on setCurrentIndex(), so it is
        // emitted by hand for the screen to react. The combo does not take the focus here, which
        // some tests depend on.
        emit c->activated(i);
        Esperar();
    }
    // Key by key, so the editor's filter sees each character, and over the previous text. Taking
    // the focus also makes the editor left behind run its checks.
    static void Escribir(QLineEdit* e, const QString& texto) {
        e->setFocus();
        Esperar();
        e->selectAll();
        QTest::keyClicks(e, texto);
        Esperar();
    }
    // Goes through the clipboard because pasted text arrives whole and is not stopped by the
    // filter for typed keys; several tests need such a text in the editor.
    static void Pegar(QLineEdit* e, const QString& texto) {
        QApplication::clipboard()->setText(texto);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        Esperar();
    }
    // The answer to the confirmation is prepared before the action runs. Messages are cleared
    // after moving the cursor, so the list holds just those of the deletion.
    void Borrar(TFrmPsCartilla* l, const QString& fila) {
        Responder(QStringLiteral("&Si"));
        IrA(l, fila);
        mensajes_.clear();
        l->MnuBorrar()->trigger();
        Esperar();
    }
    static QStringList Titulos(TFrmPsCartilla* l) {
        QStringList t;
        for (int c = 0; c < l->Modelo().columnCount(); ++c)
            t << l->Modelo().headerData(c, Qt::Horizontal).toString();
        return t;
    }
};

class Clientes : public Catalogos {
protected:
    void SetUp() override {
        Catalogos::SetUp();
        // Each customer has a role: 800 has full data and no movement, 700 has an invoice, 701 has
        // a ledger entry, and 702 has nothing attached and can be deleted. The two cities are
        // written without accents.
        for (const char* sql : {
                 "INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE, CIU_CODIGO_DEPARTAMENTO, "
                 "CIU_NOMBRE_DEPARTAMENTO) VALUES ('05001', '05001', 'MEDELLIN', '05001', '05', 'ANTIOQUIA')",
                 "INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE, CIU_CODIGO_DEPARTAMENTO, "
                 "CIU_NOMBRE_DEPARTAMENTO) VALUES ('11001', '11001', 'BOGOTA', '11001', '11', 'BOGOTA D.C.')",
                 "INSERT INTO CLIENTE (IDENTIFICACION, CLASE, NOMBRES, APELLIDOS, CODIGO_BARRAS, TIPO_CLIENTE, "
                 "CODE_RESPONSIBILITY) VALUES ('800', 'C', 'MARIA', 'ROJAS', '7701', 'O', 'O-23')",
                 "INSERT INTO CLIENTE (IDENTIFICACION, CLASE, NOMBRES, CODE_RESPONSIBILITY) "
                 "VALUES ('700', 'C', 'CON VENTAS', 'R-99-PN')",
                 "INSERT INTO CLIENTE (IDENTIFICACION, CLASE, NOMBRES) VALUES ('701', 'C', 'CON CUADERNO')",
                 "INSERT INTO CLIENTE (IDENTIFICACION, CLASE, NOMBRES) VALUES ('702', 'C', 'LIBRE')",
                 "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, CLIENTE) "
                 "VALUES (1, 'F-1', 1, 1, 1, '700')",
                 "INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA) VALUES (1, '701', '2026-01-05')",
             })
            Ejecutar(QLatin1String(sql));
    }
    TFrmPsCartillaClientes* Lista() { return Abrir<TFrmPsCartillaClientes>(2201); }
    static QLineEdit* Id(QWidget* d) { return H<QLineEdit>(d, "EdtIdentificacion"); }
};

TEST_F(Clientes, LaListaMuestraLosClientesConSuTipo) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Directorio de clientes");
    EXPECT_EQ(l->TituloImpresion(), u"Cartilla de clientes");
    EXPECT_EQ(Titulos(l),
              (QStringList{QStringLiteral("IDENTIFICACIÓN"), QStringLiteral("NOMBRES"), QStringLiteral("APELLIDOS"),
                           QStringLiteral("FIDELIZACIÓN"), QStringLiteral("TIPO CLIENTE")}));
    IrA(l, QStringLiteral("800"));
    // The row is taken from the cursor that IrA placed, so the check does not depend on the order
    // of the list.
    const int fila = l->Grilla()->currentIndex().row();
    EXPECT_EQ(l->Modelo().index(fila, 3).data().toString(), u"7701");
    // The stored "O" is shown as a word; the column before it shows the bar code under the heading
    // "FIDELIZACIÓN".
    EXPECT_EQ(l->Modelo().index(fila, 4).data().toString(), u"Ocasional");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Clientes, LaIdentificacionSigueSuClase) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Abrir<TFrmPsDetalleCartillaClientes>(l, l->MnuInsertar());
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    EXPECT_TRUE(Id(d)->hasFocus());
    // The lookup button stays hidden until a class that can be looked up is chosen.
    EXPECT_TRUE(H<QPushButton>(d, "BtnAdquiriente")->isHidden());
    // A list opens only once its editor keeps the focus: with the
    // identification empty, a click on "Clase" goes back to it.
    auto* clase = H<QComboBox>(d, "CmbClase");
    QTest::mouseClick(clase, Qt::LeftButton);
    Esperar();
    EXPECT_TRUE(Id(d)->hasFocus());
    EXPECT_FALSE(clase->view()->isVisible());
    // No class yet: digits only; a passport takes letters and keeps them.
    QTest::keyClicks(Id(d), QStringLiteral("12ab-"));
    // The letters and the hyphen are dropped one by one as they are typed.
    EXPECT_EQ(Id(d)->text(), u"12");
    Elegir(H<QComboBox>(d, "CmbClase"), QStringLiteral("P"));
    // Typed after the "12" already there, without selecting it. With the passport class the
    // letters stay and the point is dropped, which gives "12Ab3".
    QTest::keyClicks(Id(d), QStringLiteral("Ab.3"));
    EXPECT_EQ(Id(d)->text(), u"12Ab3");
    EXPECT_TRUE(H<QPushButton>(d, "BtnAdquiriente")->isHidden());
    // The identification is no longer empty, so the combo keeps the focus this time and its list
    // opens.
    QTest::mouseClick(clase, Qt::LeftButton);
    Esperar();
    EXPECT_TRUE(clase->view()->isVisible());
    clase->hidePopup();
    // Pasted with dots and a hyphen, then a citizen's card: its digits.
    Pegar(Id(d), QStringLiteral("12.345.678-9"));
    EXPECT_EQ(Id(d)->text(), u"12.345.678-9");
    // Changing the class cleans what is already in the editor: "12.345.678-9" becomes "123456789".
    // The lookup button appears with this class.
    Elegir(H<QComboBox>(d, "CmbClase"), QStringLiteral("C"));
    EXPECT_EQ(Id(d)->text(), u"123456789");
    EXPECT_FALSE(H<QPushButton>(d, "BtnAdquiriente")->isHidden());
    // The identification and the class are not enough; "Aceptar" waits for the name too.
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    Escribir(H<QLineEdit>(d, "EdtNombres"), QStringLiteral("ANA"));
    EXPECT_TRUE(d->CxBtnAceptar()->isEnabled());
    // What is pasted after the class is chosen loses its other characters at "Aceptar".
    Pegar(Id(d), QStringLiteral("98.765-4"));
    // The pasted text came after the change of class, so nothing has cleaned it yet. Saving does:
    // "98.765-4" is stored as 987654.
    d->cxBtnAceptarClick();
    Esperar();
    // The "F" in TIPO_CLIENTE was not chosen by the test; it is the value a new customer starts
    // with.
    EXPECT_EQ(Valor(QStringLiteral("SELECT IDENTIFICACION || '|' || CLASE || '|' || TIPO_CLIENTE FROM CLIENTE "
                                   "WHERE NOMBRES = 'ANA'")),
              u"987654|C|F");
    EXPECT_EQ(Detalle<TFrmPsDetalleCartillaClientes>(l), nullptr);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// The store as the updater leaves it (the fixture's two cities become the
// published rows): the detail lists every municipality with its department,
// accents and all, and keeps the DIVIPOLA code of the one picked.
TEST_F(Clientes, LasCiudadesSonLosMunicipiosYSeGuardaSuCodigoDane) {
    {
        // The block closes this connection before the screen opens its own.
        fb::Database db;
        db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        basedatos::CrearDivisionTerritorial(db);
    }
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Abrir<TFrmPsDetalleCartillaClientes>(l, l->MnuInsertar());
    ASSERT_NE(d, nullptr);
    auto* ciudad = H<datos::TcxMaDBComboBox>(d, "CmbCiudad");
    const QStringList codigos = ciudad->Properties().Items();
    const QStringList nombres = ciudad->Properties().ItemsLista();
    EXPECT_EQ(codigos.size(), 1122);
    // The codes and the names are two lists read by the same position, so a different length would
    // pair a code with the wrong city.
    ASSERT_EQ(nombres.size(), codigos.size());
    // A code missing from the list gives position -1, for which value() returns an empty string:
    // the check fails instead of the test crashing.
    EXPECT_EQ(nombres.value(int(codigos.indexOf(QStringLiteral("05001")))), u"MEDELLÍN - ANTIOQUIA");
    EXPECT_EQ(nombres.value(int(codigos.indexOf(QStringLiteral("76001")))), u"CALI - VALLE DEL CAUCA");
    Elegir(H<QComboBox>(d, "CmbClase"), QStringLiteral("C"));
    Escribir(Id(d), QStringLiteral("555"));
    Escribir(H<QLineEdit>(d, "EdtNombres"), QStringLiteral("ANA"));
    Elegir(ciudad, QStringLiteral("MEDELLÍN - ANTIOQUIA"));
    // Chosen by its visible text, but the value the combo holds is the code.
    EXPECT_EQ(ciudad->Valor(), u"05001");
    d->grab().save(prueba::CarpetaTemporal() + QStringLiteral("/CartillaClientesCiudad.png"));
    ciudad->showPopup();
    Esperar();
    // The open list is a window of its own, so it is captured through the window of its view and
    // not through the detail.
    ciudad->view()->window()->grab().save(prueba::CarpetaTemporal() +
                                          QStringLiteral("/CartillaClientesCiudadLista.png"));
    ciudad->hidePopup();
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // The join shows that the stored code matches a municipality. The name now has its accent,
    // although the fixture inserted it as "MEDELLIN".
    EXPECT_EQ(Valor(QStringLiteral("SELECT C.CIUDAD || '|' || M.CIU_NOMBRE FROM CLIENTE C JOIN CIUDAD M ON "
                                   "M.CIU_CODIGO_DANE = C.CIUDAD WHERE C.IDENTIFICACION = '555'")),
              u"05001|MEDELLÍN");
}

TEST_F(Clientes, UnNitSinDigitoDeVerificacionNoSeGuarda) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Abrir<TFrmPsDetalleCartillaClientes>(l, l->MnuInsertar());
    ASSERT_NE(d, nullptr);
    // Typed before choosing the class, when digits are accepted, so the number stays the same
    // after the class becomes "N".
    QTest::keyClicks(Id(d), QStringLiteral("900123"));
    Elegir(H<QComboBox>(d, "CmbClase"), QStringLiteral("N"));
    Escribir(H<QLineEdit>(d, "EdtNombres"), QStringLiteral("COMERCIAL SAS"));
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kFaltaDigitoVerificacion});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CLIENTE WHERE IDENTIFICACION = '900123'")), u"0");
    // The detail is still open for creating, so the missing digit can be added without typing the
    // rest again.
    EXPECT_EQ(d->Tag(), kModoCrear);
    // The check digit takes only what the class allows, and then it saves.
    Escribir(H<QLineEdit>(d, "EdtVerificacion"), QStringLiteral("x7"));
    d->cxBtnAceptarClick();
    Esperar();
    // The "x" was dropped while typing and the "7" was stored.
    EXPECT_EQ(Valor(QStringLiteral("SELECT VERIFICACION FROM CLIENTE WHERE IDENTIFICACION = '900123'")), u"7");
}

TEST_F(Clientes, UnaIdentificacionGuardadaAbreEseCliente) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Abrir<TFrmPsDetalleCartillaClientes>(l, l->MnuInsertar());
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(Id(d), QStringLiteral("800"));
    // Leaving the editor is what starts the search for a stored customer; typing alone does not.
    QTest::keyClick(Id(d), Qt::Key_Tab);
    Esperar();
    EXPECT_EQ(d->Tag(), kModoModificar);
    // The list's table went from inserting to editing the stored record, so "Aceptar" will update
    // 800 and not add a second one.
    EXPECT_EQ(l->Tabla().State(), datos::dsEdit);
    EXPECT_EQ(H<QLineEdit>(d, "EdtNombres")->text(), u"MARIA");
    EXPECT_EQ(H<QLineEdit>(d, "EdtResponsabilidad")->text(), u"O-23");
    EXPECT_TRUE(d->CxBtnAceptar()->isEnabled());
    d->cxBtnCancelarClick();
    Esperar();
    // In modify mode, a changed identification that belongs to another customer.
    d = Abrir<TFrmPsDetalleCartillaClientes>(l, l->MnuModificar(), QStringLiteral("702"));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(Id(d)->hasFocus());
    // The record being edited is 702. Typing the identification of 800 must not rename it: the
    // detail leaves 702 and opens 800.
    Escribir(Id(d), QStringLiteral("800"));
    QTest::keyClick(Id(d), Qt::Key_Tab);
    Esperar();
    EXPECT_EQ(H<QLineEdit>(d, "EdtNombres")->text(), u"MARIA");
    EXPECT_EQ(l->Tabla().FieldByName(QStringLiteral("IDENTIFICACION")).AsString(), u"800");
    d->cxBtnAceptarClick();
    Esperar();
    // Both rows are as they were: 702 did not take the number of 800 and 800 did not take the name
    // of 702.
    EXPECT_EQ(Filas(QStringLiteral("SELECT IDENTIFICACION, NOMBRES FROM CLIENTE WHERE IDENTIFICACION IN ('702', "
                                   "'800') ORDER BY 1")),
              (QStringList{QStringLiteral("702|LIBRE"), QStringLiteral("800|MARIA")}));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Clientes, UnClienteConMovimientoNoSeBorraYGuardaSuIdentificacion) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    // 700 is held by an invoice and 701 by a ledger entry: two different tables, the same refusal
    // and the same message.
    for (const char* id : {"700", "701"}) {
        Borrar(l, QLatin1String(id));
        EXPECT_EQ(mensajes_, (QStringList{QStringLiteral("Confirmación | Esta seguro que desea borrar el registro"),
                                          QStringLiteral("Error | ") + kClienteConMovimiento}))
            << id;
    }
    // The customer without movement shows that the deletion does work when nothing blocks it.
    Borrar(l, QStringLiteral("702"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT IDENTIFICACION FROM CLIENTE WHERE IDENTIFICACION IN ('700', '701', "
                                   "'702') ORDER BY 1")),
              (QStringList{QStringLiteral("700"), QStringLiteral("701")}));
    mensajes_.clear();
    for (const char* id : {"700", "701"}) {
        auto* d = Abrir<TFrmPsDetalleCartillaClientes>(l, l->MnuModificar(), QLatin1String(id));
        ASSERT_NE(d, nullptr);
        // The movement rows refer to the customer by this value, so it is locked and the focus
        // starts on the names instead.
        EXPECT_FALSE(Id(d)->isEnabled()) << id;
        EXPECT_TRUE(H<QLineEdit>(d, "EdtNombres")->hasFocus()) << id;
        d->cxBtnCancelarClick();
        Esperar();
    }
    auto* d = Abrir<TFrmPsDetalleCartillaClientes>(l, l->MnuModificar(), QStringLiteral("800"));
    ASSERT_NE(d, nullptr);
    // 800 has no movement, so its identification can still be changed.
    EXPECT_TRUE(Id(d)->isEnabled());
    d->cxBtnCancelarClick();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Clientes, DatosDeFacturacionElectronicaYFoto) {
    // The photo the till took of customer 800.
    const QString archivos = LeerRutasPos().Archivos;
    // The folder may not exist yet in a fresh copy, and saving the image would then fail.
    QDir().mkpath(archivos);
    QImage foto(8, 8, QImage::Format_RGB32);
    foto.fill(Qt::red);
    // The file name holds the identification, which is how the detail finds the photo of customer
    // 800.
    ASSERT_TRUE(foto.save(plataforma::Ruta({archivos, u"FC800.jpg"})));
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Abrir<TFrmPsDetalleCartillaClientes>(l, l->MnuModificar(), QStringLiteral("800"));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(H<QLabel>(d, "ImgCliente")->pixmap().isNull());
    // The contact city brings its name and department.
    auto* pestanas = H<QTabWidget>(d, "PagClientes");
    // The city combo is on an inner tab, so both tab controls are moved first, as a user would
    // have to do.
    pestanas->setCurrentIndex(3);
    H<QTabWidget>(d, "PagFacturacion")->setCurrentIndex(1);
    Esperar();
    Elegir(H<QComboBox>(d, "CmbCityCode"), QStringLiteral("MEDELLIN - ANTIOQUIA"));
    // The picker's choice lands in the responsibility editor, and in the row on "Aceptar".
    QTimer::singleShot(0, [] {
        // Runs while the picker is open. The timer has to be set before the click, because the
        // click does not return until the modal picker closes. An ASSERT here leaves just this
        // function, not the test.
        auto* selector = qobject_cast<TFrmPsCodeResponsibility*>(QApplication::activeModalWidget());
        ASSERT_NE(selector, nullptr);
        selector->MarcarFila(0, true);
        selector->MarcarFila(1, true);
        selector->BtnAceptarClick();
    });
    H<QToolButton>(d, "BtnResponsabilidad")->click();
    Esperar();
    EXPECT_EQ(H<QLineEdit>(d, "EdtResponsabilidad")->text(), u"O-13;O-15");
    // The editor already shows the new codes but the store still has the old one: the choice
    // belongs to the record being edited until "Aceptar".
    EXPECT_EQ(Valor(QStringLiteral("SELECT CODE_RESPONSIBILITY FROM CLIENTE WHERE IDENTIFICACION = '800'")), u"O-23");
    d->cxBtnAceptarClick();
    Esperar();
    // Only the city was chosen. Its name, the department code and the department name were filled
    // in from the CIUDAD row.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CODE_RESPONSIBILITY || '|' || CITY_CODE || '|' || CITY || '|' || "
                                   "STATE_CODE || '|' || STATE FROM CLIENTE WHERE IDENTIFICACION = '800'")),
              u"O-13;O-15|05001|MEDELLIN|05|ANTIOQUIA");
    // The docked detail follows the grid: the codes and the photo of each row.
    l->MnuDetalle()->trigger();
    Esperar();
    // This is another detail of the same class, docked in the list. The one used above was closed
    // by "Aceptar", so there is exactly one to find.
    auto* acoplado = Detalle<TFrmPsDetalleCartillaClientes>(l);
    ASSERT_NE(acoplado, nullptr);
    IrA(l, QStringLiteral("700"));
    EXPECT_EQ(H<QLineEdit>(acoplado, "EdtResponsabilidad")->text(), u"R-99-PN");
    // 700 has no photo file. The picture of 800 must not stay on screen when the cursor moves to
    // it.
    EXPECT_TRUE(H<QLabel>(acoplado, "ImgCliente")->pixmap().isNull());
    IrA(l, QStringLiteral("800"));
    EXPECT_EQ(H<QLineEdit>(acoplado, "EdtResponsabilidad")->text(), u"O-13;O-15");
    EXPECT_FALSE(H<QLabel>(acoplado, "ImgCliente")->pixmap().isNull());
    // The docked detail is for viewing: its page is disabled.
    EXPECT_FALSE(H<QTabWidget>(acoplado, "PagClientes")->widget(0)->isEnabled());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Clientes, CondicionesComercialesYListas) {
    // One seller and one economic activity, so the two combos below can be checked by their number
    // of entries.
    for (const char* sql : {
             "INSERT INTO USUARIO (CODIGO, IDENTIFICACION, CLASE, USUARIO, CLAVE, NOMBRES, APELLIDOS, CARGO) "
             "VALUES (7, '7', 'C', 'VENDE', 'x', 'LUIS', 'GOMEZ', 'Vendedor')",
             "INSERT INTO RETE_CREE (CODIGO_ACT_ECONOMICA, NOMBRE_ACT_ECONOMICA) VALUES (4711, 'COMERCIO')",
         })
        Ejecutar(QLatin1String(sql));
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Abrir<TFrmPsDetalleCartillaClientes>(l, l->MnuModificar(), QStringLiteral("800"));
    ASSERT_NE(d, nullptr);
    // The seller list holds the sellers only; the activities come from RETE_CREE.
    auto* vendedor = H<QComboBox>(d, "CmbVendedor");
    EXPECT_EQ(vendedor->count(), 1);
    EXPECT_EQ(H<QComboBox>(d, "CmbActividadEconomica")->count(), 1);
    auto* pestanas = H<QTabWidget>(d, "PagClientes");
    pestanas->setCurrentIndex(1);
    Esperar();
    auto* cupo = H<QLineEdit>(d, "EdtCupoCredito");
    // Changing to this tab puts the focus on its first editor, the credit limit.
    EXPECT_TRUE(cupo->hasFocus());
    // Pasted below 0 or past its NUMERIC(15,2) it was kept (the second one
    // refused by the engine when saved).
    for (const auto& [texto, mensaje] :
         {std::pair{"-5", kValorNegativo}, std::pair{"10000000000000", MensajeValorMayor(2)}}) {
        mensajes_.clear();
        cupo->setText(QLatin1String(texto));
        // setText() does not emit editingFinished(), the signal on which the value is checked, so
        // it is emitted by hand.
        emit cupo->editingFinished();
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + mensaje}) << texto;
        EXPECT_EQ(cupo->text(), u"0") << texto;
    }
    mensajes_.clear();
    cupo->clear();
    Escribir(cupo, QStringLiteral("15a00"));
    EXPECT_EQ(cupo->text(), u"1500");
    // Chosen by the seller's code, 7, which is what the row stores; the list shows something else.
    Elegir(vendedor, QStringLiteral("7"));
    Elegir(H<QComboBox>(d, "CmbActividadEconomica"), QStringLiteral("4711"));
    auto* mora = H<QLineEdit>(d, "EdtSugeridoIntmora");
    // One decimal point, six decimals at most.
    Escribir(mora, QStringLiteral("2.1,2.5x67"));
    // From "2.1,2.5x67" the comma, the second point and the letter are dropped, which leaves 2.1
    // followed by 2, 5, 6 and 7.
    EXPECT_EQ(mora->text(), u"2.12567");
    Escribir(mora, QStringLiteral("2.125"));
    Escribir(H<QLineEdit>(d, "EdtIntcorriente"), QStringLiteral("1.505"));
    // This rate takes two decimals, so the last 5 of "1.505" is not accepted. The value is cut
    // while typing, not rounded.
    EXPECT_EQ(H<QLineEdit>(d, "EdtIntcorriente")->text(), u"1.50");
    H<QCheckBox>(d, "ChkReteica")->click();
    pestanas->setCurrentIndex(2);
    Esperar();
    auto* nacimiento = H<QDateEdit>(d, "EdtFechaNacimiento");
    EXPECT_TRUE(nacimiento->hasFocus());
    // A customer without a date of birth shows a blank and not some default day.
    EXPECT_EQ(nacimiento->text(), u" ");
    nacimiento->setDate(QDate(1990, 3, 5));
    H<QPlainTextEdit>(d, "MemObservaciones")->setPlainText(QStringLiteral("PAGA\nPUNTUAL"));
    d->cxBtnAceptarClick();
    Esperar();
    // Reads the saved row back in one string. The late-payment rate has six decimals in its
    // column, so 2.125 comes back as 2.125000, and the checkbox is stored as "S".
    EXPECT_EQ(Valor(QStringLiteral("SELECT CUPO_CREDITO || '|' || VENDEDOR || '|' || ECONOMIC_ACTIVITY || '|' || "
                                   "SUGERIDO_INTMORA || '|' || RETEICA || '|' || FECHA_NACIMIENTO FROM CLIENTE "
                                   "WHERE IDENTIFICACION = '800'")),
              u"1500.00|7|4711|2.125000|S|05-MAR-1990");
    EXPECT_EQ(Valor(QStringLiteral("SELECT OBSERVACIONES FROM CLIENTE WHERE IDENTIFICACION = '800'")),
              u"PAGA\nPUNTUAL");
    EXPECT_EQ(Valor(QStringLiteral("SELECT INTCORRIENTE FROM CLIENTE WHERE IDENTIFICACION = '800'")), u"1.5");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // A tab left while a required field is empty goes back to the first.
    d = Abrir<TFrmPsDetalleCartillaClientes>(l, l->MnuInsertar());
    ASSERT_NE(d, nullptr);
    H<QTabWidget>(d, "PagClientes")->setCurrentIndex(2);
    Esperar();
    // The new customer has no identification yet, so the change of tab is undone.
    EXPECT_EQ(H<QTabWidget>(d, "PagClientes")->currentIndex(), 0);
}

// Regression: an identification holding a path separator would name the
// photo and the DIAN's answer outside their folder.
TEST_F(Clientes, UnaIdentificacionConRutaSeRechaza) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Abrir<TFrmPsDetalleCartillaClientes>(l, l->MnuInsertar());
    ASSERT_NE(d, nullptr);
    // The passport class is the one to test with: it accepts letters, and its text is not reduced
    // to digits as with a citizen's card, which would remove the separators before the check.
    Elegir(H<QComboBox>(d, "CmbClase"), QStringLiteral("P"));
    // Pasted because the filter for typed keys would not let these characters through.
    Pegar(Id(d), QStringLiteral("../AB1"));
    Escribir(H<QLineEdit>(d, "EdtNombres"), QStringLiteral("X"));
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kMensajeIdentificacionNoValida});
    // The refusal comes before anything is written, so no row with that name exists.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CLIENTE WHERE NOMBRES = 'X'")), u"0");
}

// The buyer lookup through the built relay against the fake provider.
class ClientesDian : public Clientes {
protected:
    void SetUp() override {
        Clientes::SetUp();
        // The lookup runs a separate program, looked for in the administrator's folder, so the
        // built relay is linked there.
        QFile::link(QStringLiteral(QUORVI_DOCRELAY), inst_.administrador + QStringLiteral("/DocRelay"));
        fb::Database db;
        db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        fb::Transaction tr(db);
        tr.StartTransaction();
        // The user and the password of provider 1, the same provider that Estado() switches on and
        // off.
        GrabarParametroConexion(1, 2, QStringLiteral("usuario"), tr);
        GrabarParametroConexion(1, kParametroClave, QStringLiteral("s3cr3t0"), tr);
        // Committed before Estado() runs, because Estado() writes to the store outside this
        // transaction.
        tr.Commit();
        Estado(1);
    }
    // Environment variables belong to the whole process, so a value left here would reach the
    // tests that follow. Removing one that was not set does no harm.
    void TearDown() override {
        for (const char* v : {"DOCRELAY_URL_PRODUCCION", "DOCRELAY_CA_FILE", "DOCRELAY_TIMEOUT_LECTURA",
                              "QUORVI_MENSAJES", "QUORVI_RESPUESTAS"})
            qunsetenv(v);
        Clientes::TearDown();
    }
    // Inserts the row the first time and updates it afterwards, so a test can switch the provider
    // off and on again.
    void Estado(int estado) {
        Ejecutar(QStringLiteral("UPDATE OR INSERT INTO FEL_PARAMETROS (FPA_COD_PROVEEDOR, FPA_ESTADO) VALUES (1, %1) "
                                "MATCHING (FPA_COD_PROVEEDOR)")
                     .arg(estado));
    }
    // Starts the fake provider with one answer per expected lookup, used in order. Call it before
    // the first lookup: the relay gets its address from the variables set here.
    void Proveedor(const std::vector<prueba::RespuestaFalsa>& consultas) {
        // Each lookup logs in again, so the token answer is repeated as many times as there are
        // queries.
        const prueba::RespuestaFalsa token{200, "{\"access_token\":\"tok-1\"}", 0};
        proveedor_ = std::make_unique<prueba::ProveedorFalso>(
            carpeta_ + QStringLiteral("/proveedor"),
            QMap<QString, std::vector<prueba::RespuestaFalsa>>{
                {QStringLiteral("/produccion/api/login/authenticate"),
                 std::vector<prueba::RespuestaFalsa>(consultas.size(), token)},
                {QStringLiteral("/produccion/api/ConsultaAdquirente"), consultas}});
        // The relay is a child process and inherits these variables: where to connect, which
        // certificate to accept and how long to wait for an answer.
        qputenv("DOCRELAY_URL_PRODUCCION", proveedor_->Base(QStringLiteral("produccion")).toUtf8());
        qputenv("DOCRELAY_CA_FILE", prueba::CertificadoPrueba().toUtf8());
        qputenv("DOCRELAY_TIMEOUT_LECTURA", "5");
        // The relay's own boxes, were there any, and this program's are
        // answered unattended (the relay inherits the setting).
        qputenv("QUORVI_MENSAJES", ArchivoMensajes().toUtf8());
    }
    QString ArchivoMensajes() const { return carpeta_ + QStringLiteral("/mensajes.txt"); }
    // The answers of the boxes to come, by caption, in order.
    void Respuestas(const QStringList& respuestas) {
        // The counter gives each call a file of its own, so a new list of answers does not
        // overwrite an earlier one.
        const QString archivo = carpeta_ + QStringLiteral("/respuestas-%1.txt").arg(++respuestas_);
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((respuestas.join(u'\n') + u'\n').toUtf8());
        qputenv("QUORVI_RESPUESTAS", archivo.toUtf8());
    }
    // The boxes shown since the last call, as "title | text".
    QStringList Mensajes() {
        // Without a file there were no boxes and the list is empty. The file is removed after
        // reading, so a test must call this after each step to keep one step's boxes out of the
        // next.
        QFile f(ArchivoMensajes());
        QStringList mensajes;
        if (f.open(QIODevice::ReadOnly))
            for (const QString& linea : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
                const QStringList partes = linea.split(QStringLiteral(" | "));
                // A box takes one line in the file, with its line breaks written as a backslash
                // and an n. They are turned back into real ones to compare with the original text.
                mensajes << partes.value(0) + QStringLiteral(" | ") +
                                QString(partes.value(1)).replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
            }
        f.remove();
        return mensajes;
    }
    // An answer of the provider for a buyer that exists; the mail is the same in all of them and
    // the name is what changes.
    static prueba::RespuestaFalsa Encontrado(const QString& nombre) {
        return {200,
                "{\"ReceiverName\":\"" + nombre.toLatin1() +
                    "\",\"ReceiverEmail\":\"juan@correo.co\",\"ErrorMessage\":null}",
                0};
    }
    // Reads the record being edited in the list, not the store, so it shows what a lookup filled
    // in before "Aceptar". It needs Nuevo() to have set lista_.
    QString Campo(const char* campo) { return lista_->Tabla().FieldByName(QLatin1String(campo)).AsString(); }
    // A new customer of that class and identification, typed.
    TFrmPsDetalleCartillaClientes* Nuevo(const char* clase, const char* id) {
        lista_ = Lista();
        if (!lista_)
            return nullptr;
        auto* d = Abrir<TFrmPsDetalleCartillaClientes>(lista_, lista_->MnuInsertar());
        if (d) {
            // The class goes first because the identification is filtered by it: without a class
            // the letters of "AB12" would be dropped.
            Elegir(H<QComboBox>(d, "CmbClase"), QLatin1String(clase));
            Escribir(Id(d), QLatin1String(id));
        }
        return d;
    }
    std::unique_ptr<prueba::ProveedorFalso> proveedor_;
    TFrmPsCartillaClientes* lista_ = nullptr;
    int respuestas_ = 0;
};

TEST_F(ClientesDian, AceptarLlenaNombresApellidosRazonSocialYCorreo) {
    // Five answers for five lookups: three that are accepted, one that is cancelled and one for a
    // buyer that does not exist.
    Proveedor({Encontrado(QStringLiteral("JUAN CARLOS PEREZ GOMEZ")),
               Encontrado(QStringLiteral("JUAN PEREZ GOMEZ")),
               Encontrado(QStringLiteral("EMPRESA")),
               Encontrado(QStringLiteral("OTRO NOMBRE")),
               {200, "{\"ReceiverName\":null,\"ReceiverEmail\":null,\"ErrorMessage\":\"No existe\"}", 0}});
    auto* d = Nuevo("C", "1020");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->EstadoProveedor(), 1);
    // One caption for each of the four lookups that find a buyer and ask whether to save the data.
    Respuestas(
        {QStringLiteral("Aceptar"), QStringLiteral("Aceptar"), QStringLiteral("Aceptar"), QStringLiteral("Cancelar")});
    const struct {
        const char *nombres, *apellidos, *razon;
    } casos[] = {
        {"JUAN CARLOS", "PEREZ GOMEZ", "JUAN CARLOS PEREZ GOMEZ"},
        {"JUAN PEREZ", "GOMEZ", "JUAN PEREZ GOMEZ"},
        {"EMPRESA", "", "EMPRESA"},
    };
    // The lookups are repeated on the same detail, so each one must replace what the previous one
    // wrote. In the last case "EMPRESA" has no surnames and the "GOMEZ" from before has to be
    // cleared.
    for (const auto& c : casos) {
        H<QPushButton>(d, "BtnAdquiriente")->click();
        Esperar();
        // Builds the expected question from the full name as the provider sent it, not from the
        // two parts.
        TRestAdquiriente r;
        r.Nombre = QLatin1String(c.razon);
        r.Correo = QStringLiteral("juan@correo.co");
        EXPECT_EQ(Mensajes(), QStringList{QStringLiteral("Confirmación | ") + PreguntaGuardarAdquiriente(r)});
        EXPECT_EQ(Campo("NOMBRES"), QLatin1String(c.nombres));
        EXPECT_EQ(Campo("APELLIDOS"), QLatin1String(c.apellidos));
        EXPECT_EQ(Campo("BUSINESS_NAME"), QLatin1String(c.razon));
        EXPECT_EQ(Campo("CORREO_CONTACTO"), u"juan@correo.co");
        // The record is checked above and the editor here, since both have to show the new name.
        EXPECT_EQ(H<QLineEdit>(d, "EdtNombres")->text(), QLatin1String(c.nombres));
        EXPECT_TRUE(H<QLineEdit>(d, "EdtNombres")->hasFocus());
    }
    // The answer file is named after the identification and must be gone once it has been read.
    EXPECT_FALSE(QFile::exists(inst_.administrador + QStringLiteral("/1020.rta")));
    // "Cancelar" writes nothing.
    H<QPushButton>(d, "BtnAdquiriente")->click();
    Esperar();
    // The fourth answer was "OTRO NOMBRE". The record still has the values accepted in the third
    // lookup.
    EXPECT_EQ(Campo("NOMBRES"), u"EMPRESA");
    EXPECT_EQ(Campo("BUSINESS_NAME"), u"EMPRESA");
    // Not found: the plain box, nothing written.
    EXPECT_EQ(Mensajes().size(), 1);
    // The fifth answer has no name, so there is nothing to offer and no question is asked.
    H<QPushButton>(d, "BtnAdquiriente")->click();
    Esperar();
    EXPECT_EQ(Mensajes(), QStringList{kTituloBackroom + QStringLiteral(" | ") + kAdquirienteNoEncontrado});
    EXPECT_EQ(Campo("NOMBRES"), u"EMPRESA");
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMBRES || '|' || APELLIDOS || '|' || BUSINESS_NAME || '|' || "
                                   "CORREO_CONTACTO FROM CLIENTE WHERE IDENTIFICACION = '1020'")),
              u"EMPRESA||EMPRESA|juan@correo.co");
    // The citizen's card went as DIAN code 13, the password only in the login.
    const auto p = proveedor_->Peticiones();
    // Five lookups of two requests each, a login and then a query. Even positions are therefore
    // logins and odd ones queries.
    ASSERT_EQ(p.size(), 10u);
    EXPECT_EQ(p[1].cuerpo, QByteArray("{\"identificationType\":\"13\",\"identificationNumber\":\"1020\"}"));
    EXPECT_TRUE(p[0].cuerpo.contains("s3cr3t0"));
    EXPECT_FALSE(p[1].cuerpo.contains("s3cr3t0"));
}

TEST_F(ClientesDian, SinProveedorActivoOConPasaporteNoConsulta) {
    Proveedor({Encontrado(QStringLiteral("JUAN PEREZ"))});
    // Switched off before the detail is opened, so the detail works with an inactive provider from
    // the start.
    Estado(0);
    auto* d = Nuevo("C", "1020");
    ASSERT_NE(d, nullptr);
    // Called directly and not through the button, to show that the function itself refuses even
    // when it is reached some other way.
    d->BtnAdquirienteClick();
    Esperar();
    d->cxBtnCancelarClick();
    Esperar();
    Estado(1);
    d = Nuevo("P", "AB12");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(H<QPushButton>(d, "BtnAdquiriente")->isHidden());
    d->BtnAdquirienteClick();
    Esperar();
    // No request was made in either case, not even the login, and no box was shown.
    EXPECT_TRUE(proveedor_->Rutas().isEmpty()) << proveedor_->Rutas().join(u' ').toStdString();
    EXPECT_EQ(Campo("NOMBRES"), QString());
    EXPECT_EQ(Mensajes(), QStringList());
}

// ---- Suppliers --------------------------------------------------------------------------------------

class Proveedores : public Catalogos {
protected:
    void SetUp() override {
        Catalogos::SetUp();
        // 900 has a ledger entry and cannot be deleted; 901 has none and can.
        for (const char* sql : {
                 "INSERT INTO PROVEEDOR (IDENTIFICACION, VERIFICACION, CLASE, NOMBRE, CONTACTO) "
                 "VALUES ('900', '1', 'N', 'ACME', 'PEDRO')",
                 "INSERT INTO PROVEEDOR (IDENTIFICACION, CLASE, NOMBRE) VALUES ('901', 'C', 'LIBRE')",
                 "INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA) VALUES (1, '900', '2026-01-05')",
             })
            Ejecutar(QLatin1String(sql));
    }
    TFrmPsCartillaProveedores* Lista() { return Abrir<TFrmPsCartillaProveedores>(3231); }
};

TEST_F(Proveedores, ConCuadernoNoSeBorraYSoloCambiaSuNombreYContacto) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Directorio de proveedores");
    EXPECT_EQ(l->TituloImpresion(), u"Cartilla de proveedores");
    EXPECT_EQ(Titulos(l),
              (QStringList{QStringLiteral("IDENTIFICACIÓN"), QStringLiteral("D.V."), QStringLiteral("NOMBRE")}));
    Borrar(l, QStringLiteral("900"));
    EXPECT_EQ(mensajes_, (QStringList{QStringLiteral("Confirmación | Esta seguro que desea borrar el registro"),
                                      QStringLiteral("Error | ") + kProveedorConMovimiento}));
    Borrar(l, QStringLiteral("901"));
    // The same action is refused for the first supplier and works for the second.
    EXPECT_EQ(Filas(QStringLiteral("SELECT IDENTIFICACION FROM PROVEEDOR")), QStringList{QStringLiteral("900")});
    mensajes_.clear();
    auto* d = Abrir<TFrmPsDetalleCartillaProveedores>(l, l->MnuModificar(), QStringLiteral("900"));
    ASSERT_NE(d, nullptr);
    // With a ledger entry the identification is locked and the focus goes to the name, which can
    // still be changed.
    EXPECT_FALSE(H<QLineEdit>(d, "EdtIdentificacion")->isEnabled());
    EXPECT_TRUE(H<QLineEdit>(d, "EdtNombre")->hasFocus());
    EXPECT_TRUE(H<QLineEdit>(d, "EdtCodigoProveedor")->isHidden());
    EXPECT_FALSE(H<QLineEdit>(d, "EdtCodigoProveedor")->isEnabled());
    Escribir(H<QLineEdit>(d, "EdtNombre"), QStringLiteral("ACME SAS"));
    Escribir(H<QLineEdit>(d, "EdtContacto"), QStringLiteral("LUISA"));
    d->cxBtnAceptarClick();
    Esperar();
    // Needs no condition because 900 is the one supplier left after the deletion above.
    EXPECT_EQ(Valor(QStringLiteral("SELECT IDENTIFICACION || '|' || NOMBRE || '|' || CONTACTO FROM PROVEEDOR")),
              u"900|ACME SAS|LUISA");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Proveedores, UnaIdentificacionRepetidaAbreElProveedorOSeRechaza) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    // Reaching "Clase" with a stored identification: that supplier.
    auto* d = Abrir<TFrmPsDetalleCartillaProveedores>(l, l->MnuInsertar());
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    // The letter and the hyphen are dropped while typing, which leaves 901, a stored supplier.
    QTest::keyClicks(H<QLineEdit>(d, "EdtIdentificacion"), QStringLiteral("9a0-1"));
    EXPECT_EQ(H<QLineEdit>(d, "EdtIdentificacion")->text(), u"901");
    // Here the search runs when the focus reaches the class; the detail then changes from creating
    // to modifying.
    H<QComboBox>(d, "CmbClase")->setFocus();
    Esperar();
    EXPECT_EQ(d->Tag(), kModoModificar);
    EXPECT_EQ(H<QLineEdit>(d, "EdtNombre")->text(), u"LIBRE");
    EXPECT_TRUE(d->CxBtnAceptar()->isEnabled());
    d->cxBtnCancelarClick();
    Esperar();
    // Saved without passing through "Clase": the database refuses it, the row stays in edit.
    d = Abrir<TFrmPsDetalleCartillaProveedores>(l, l->MnuInsertar());
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(H<QLineEdit>(d, "EdtIdentificacion"), QStringLiteral("900"));
    // Elegir() changes the combo without giving it the focus, so the search for a stored supplier
    // does not run and the repeated number gets as far as the save.
    Elegir(H<QComboBox>(d, "CmbClase"), QStringLiteral("N"));
    Escribir(H<QLineEdit>(d, "EdtNombre"), QStringLiteral("OTRO"));
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_EQ(mensajes_,
              QStringList{QStringLiteral(
                  "Error | Ya existe un proveedor creado con ese número de identificación. Por favor verifique.")});
    // The refused record is still being inserted and its detail is still open, so the number can
    // be corrected.
    EXPECT_EQ(l->Tabla().State(), datos::dsInsert);
    EXPECT_EQ(Detalle<TFrmPsDetalleCartillaProveedores>(l), d);
    EXPECT_EQ(Filas(QStringLiteral("SELECT NOMBRE FROM PROVEEDOR ORDER BY 1")),
              (QStringList{QStringLiteral("ACME"), QStringLiteral("LIBRE")}));
}

// ---- Payment entities -------------------------------------------------------------------------------

class Entidades : public Catalogos {
protected:
    void SetUp() override {
        Catalogos::SetUp();
        // The table is emptied first so that the codes and the row counts are known. Entity 1 has
        // a payment and cannot be deleted; entity 2 manages cards and has no commission.
        for (const char* sql : {
                 "DELETE FROM ENTIDAD",
                 "INSERT INTO ENTIDAD (CODIGO, DESCRIPCION, TIPO) VALUES (1, 'BANCO UNO', 'B')",
                 "INSERT INTO ENTIDAD (CODIGO, DESCRIPCION, TIPO, CLASE_TARJETA, TIPO_TARJETA, MANEJA_COMISION) "
                 "VALUES (2, 'REDES', 'T', 'C', 'V', 'N')",
                 "INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, ENTIDAD) "
                 "VALUES (1, 'F-1', 2, 1, 10, 1)",
             })
            Ejecutar(QLatin1String(sql));
    }
    TFrmPsCartillaEntidades* Lista() { return Abrir<TFrmPsCartillaEntidades>(4237); }
};

TEST_F(Entidades, ConPagosNoSeBorraYSinComisionCompletaNoSeGuarda) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), u"Cartilla de entidades");
    EXPECT_EQ(l->TituloImpresion(), u"Cartilla de entidades");
    EXPECT_EQ(Titulos(l),
              (QStringList{QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIPCIÓN"), QStringLiteral("TIPO")}));
    // Row 1 is entity 2; its stored type "T" is shown as words.
    EXPECT_EQ(l->Modelo().index(1, 2).data().toString(), u"Administrador de tarjetas");
    Borrar(l, QStringLiteral("1"));
    EXPECT_EQ(mensajes_, (QStringList{QStringLiteral("Confirmación | Esta seguro que desea borrar el registro"),
                                      QStringLiteral("Error | ") + kEntidadConMovimiento}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ENTIDAD")), u"2");
    mensajes_.clear();
    auto* d = Abrir<TFrmPsDetalleCartillaEntidades>(l, l->MnuModificar(), QStringLiteral("2"));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(H<QLineEdit>(d, "EdtDescripcion")->hasFocus());
    // The commission sheet and the card lists are enabled because this entity is of the card type.
    EXPECT_TRUE(H<QWidget>(d, "TabComisiones")->isEnabled());
    EXPECT_TRUE(H<QComboBox>(d, "CmbTipoTarjeta")->isEnabled());
    // The entity was stored without commission, so the click turns it on. The percentage is left
    // empty on purpose.
    H<QCheckBox>(d, "ChkManejaComision")->click();
    Escribir(H<QLineEdit>(d, "EdtNitBanco"), QStringLiteral("8600"));
    Escribir(H<QLineEdit>(d, "EdtCuentaBancaria"), QStringLiteral("12-34x"));
    Escribir(H<QLineEdit>(d, "EdtCuentaContable"), QStringLiteral("1110"));
    d->cxBtnAceptarClick();
    Esperar();
    // The bank, the account and the ledger account are filled in, yet the missing percentage is
    // enough to refuse the save.
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kComisionIncompleta});
    // The refusal wrote nothing, and the detail is still open for modifying, so adding the
    // percentage completes it.
    EXPECT_EQ(Valor(QStringLiteral("SELECT MANEJA_COMISION FROM ENTIDAD WHERE CODIGO = 2")), u"N");
    EXPECT_EQ(d->Tag(), kModoModificar);
    mensajes_.clear();
    Escribir(H<QLineEdit>(d, "EdtPorcentajeComision"), QStringLiteral("1.2345"));
    d->cxBtnAceptarClick();
    Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // In the bank account the hyphen is kept and the letter dropped: "12-34x" is stored as
    // "12-34". The percentage keeps its four decimals.
    EXPECT_EQ(Valor(QStringLiteral("SELECT MANEJA_COMISION || '|' || CUENTA_BANCARIA || '|' || PORCENTAJE_COMISION "
                                   "FROM ENTIDAD WHERE CODIGO = 2")),
              u"S|12-34|1.2345");
}

TEST_F(Entidades, OtroTipoPierdeLaClaseYElTipoDeTarjeta) {
    auto* l = Lista();
    ASSERT_NE(l, nullptr);
    auto* d = Abrir<TFrmPsDetalleCartillaEntidades>(l, l->MnuInsertar());
    ASSERT_NE(d, nullptr);
    // The code is proposed by the screen: with 1 and 2 stored, the next one is 3.
    EXPECT_EQ(H<QLineEdit>(d, "EdtCodigo")->text(), u"3");
    EXPECT_FALSE(d->CxBtnAceptar()->isEnabled());
    // A new entity has no type yet, so what belongs to cards stays disabled.
    EXPECT_FALSE(H<QWidget>(d, "TabComisiones")->isEnabled());
    EXPECT_FALSE(H<QComboBox>(d, "CmbClaseTarjeta")->isEnabled());
    d->cxBtnCancelarClick();
    Esperar();
    d = Abrir<TFrmPsDetalleCartillaEntidades>(l, l->MnuModificar(), QStringLiteral("2"));
    ASSERT_NE(d, nullptr);
    // Entity 2 had card class "C" and card type "V". Changing it to "B" disables those lists, and
    // saving must also clear what they held.
    Elegir(H<QComboBox>(d, "CmbTipo"), QStringLiteral("B"));
    EXPECT_FALSE(H<QWidget>(d, "TabComisiones")->isEnabled());
    EXPECT_FALSE(H<QComboBox>(d, "CmbClaseTarjeta")->isEnabled());
    d->cxBtnAceptarClick();
    Esperar();
    // In SQL, joining a null with || makes the whole result null, so COALESCE puts a "-" in its
    // place. The two dashes show that both card columns are now null.
    EXPECT_EQ(Valor(QStringLiteral("SELECT TIPO || '|' || COALESCE(CLASE_TARJETA, '-') || '|' || "
                                   "COALESCE(TIPO_TARJETA, '-') FROM ENTIDAD WHERE CODIGO = 2")),
              u"B|-|-");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

}  // namespace
