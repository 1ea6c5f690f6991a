// The administrator's authorisation and the sale-line prompts: the mode
// texts, the package arithmetic, the field checks and the reference
// document alone; the dialogs offscreen on a started till (embedded
// engine), whose station file holds the store's administrator and key
// bindings, and whose store database holds the serials sold.
#include "till/capture/CalculoLinea.h"
#include "till/capture/DialogosLinea.h"
#include "till/capture/FrmPsEstCalculoEmpaque.h"
#include "till/capture/FrmPsEstPrecioLinea.h"
#include "till/capture/FrmPsEstSerialArticulo.h"
#include "till/core/CapturaVenta.h"
#include "till/core/FrmPsEstAutorizacionAdmin.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/einvoice/FrmPsEstDocReferencia.h"
#include "till/tender/FrmPsEstSinExistencia.h"

#include "common/DBCaptura.h"
#include "common/EdicionNumerica.h"
#include "common/FncQuorvi.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Mensajes.h"
#include "platform/Reloj.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/TestSupport.h"
#include "tests/till/core/Lineas.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <deque>
#include <optional>

namespace {

// Checks the administrator's authorisation and the sale-line prompts in two layers: free functions
// fed with tables of inputs, then the dialogs driven by key presses and clicks. The dialog tests
// share one fixture, which fixes the clock, opens a document in its own capture object and gathers
// the message boxes as text in mensajes_. A test compares that list whole and clears it before the
// next step, because an entry left over would break the next comparison. Dialogs are mostly shown
// without a modal loop, so the test can read Tag, the result and the datasets right after a click.
QUORVI_ENTORNO(new prueba::EntornoQt);

// ---- Alone --------------------------------------------------------------------------

TEST(Autorizacion, LineasPorModo) {
    // The shared sentence comes second in modes C, D, M and U, after an empty line or a reason,
    // but first in R, which has two lines only. X and the lower-case d expect an empty list, so
    // the mode letter is case-sensitive.
    const QString digite = QStringLiteral("Digite el usuario y contraseña del Administrador");
    const struct {
        char modo;
        QStringList lineas;
    } casos[] = {
        {'C', {QString(), digite, QStringLiteral("para autorizar el cierre del turno.")}},
        {'D',
         {QStringLiteral("El valor a devolver es mayor que el tope permitido."), digite,
          QStringLiteral("para autorizar la devolución.")}},
        {'M', {QString(), digite, QStringLiteral("para modificar valores y cantidades.")}},
        {'R', {digite, QStringLiteral("para autorizar valores de vueltas superior al tope permitido.")}},
        {'U', {QString(), digite, QStringLiteral("para acceder a los Utilitarios de facturación electrónica.")}},
        {'X', {}},
        {'d', {}},
    };
    // Whole lists are compared, so the number and order of lines count too: a lost leading empty
    // line would fail.
    for (const auto& c : casos)
        EXPECT_EQ(LineasAutorizacion(QChar::fromLatin1(c.modo)), c.lineas) << c.modo;
}

TEST(Empaque, UnidadesPorEmpaque) {
    // The message stems stop before the numbers, which each case appends. For 30 units in packages
    // of 12 those are the multiples on either side, 2 × 12 = 24 and 3 × 12 = 36.
    const QString noCorresponde =
        QStringLiteral("La cantidad digitada no corresponde a la de las unidades de empaque. La cantidad puede ser: ");
    const QString inferior =
        QStringLiteral("La cantidad digitada es inferior a la de la unidad de empaque. La cantidad debe ser: ");
    const struct {
        // Optional because nothing typed and a typed 0 end differently: the first gives
        // SinCantidad with a warning, the second Inferior with the package size.
        std::optional<double> unidades;
        double porEmpaque;
        TEstadoEmpaque estado;
        // cantidad is in packages and vendidas in units: 24 units at 12 a package give 2 and 24.
        // Refused cases expect 0 in both, so a refusal carries no quantity.
        double cantidad, vendidas;
        QString mensaje;
        int tipo;
    } casos[] = {
        {12, 12, TEstadoEmpaque::Aceptada, 1, 12, {}, 0},
        {24, 12, TEstadoEmpaque::Aceptada, 2, 24, {}, 0},
        {30, 12, TEstadoEmpaque::NoCorresponde, 0, 0, noCorresponde + QStringLiteral("24 ó : 36"), mtInformation},
        {5, 12, TEstadoEmpaque::Inferior, 0, 0, inferior + QStringLiteral("12"), mtInformation},
        {0, 12, TEstadoEmpaque::Inferior, 0, 0, inferior + QStringLiteral("12"), mtInformation},
        {std::nullopt, 12, TEstadoEmpaque::SinCantidad, 0, 0, QStringLiteral("Debe digitar la cantidad"), mtWarning},
        {12, 0, TEstadoEmpaque::SinEmpaque, 0, 0, QStringLiteral("No ha definido la cantidad por unidad de empaque"),
         mtError},
        // 1 / 0.333333 = 3.000003: three packages leave 0.000001 over.
        {1, 0.333333, TEstadoEmpaque::NoCorresponde, 0, 0, noCorresponde + QStringLiteral("0.999999 ó : 1.333332"),
         mtInformation},
        // Binary noise of 3 × 0.2 is no unit left over.
        {0.6, 0.2, TEstadoEmpaque::Aceptada, 3, 0.6, {}, 0},
        {1.5, 0.5, TEstadoEmpaque::Aceptada, 3, 1.5, {}, 0},
    };
    for (const auto& c : casos) {
        // 0.6 / 0.2 comes out just under 3 in binary, so plain truncation would give 2 packages.
        // The tolerance has to absorb that and still notice the 0.000001 left over in the 0.333333
        // case.
        const TCalculoEmpaque r = CalcularEmpaque(c.unidades, c.porEmpaque);
        // The -1 marks an empty quantity in the failure text only; no case types -1.
        const std::string caso = std::to_string(c.unidades.value_or(-1)) + " / " + std::to_string(c.porEmpaque);
        EXPECT_EQ(r.Estado, c.estado) << caso;
        // EXPECT_DOUBLE_EQ allows 4 units in the last place: enough for 3 × 0.2 against 0.6, far
        // too little to hide a wrong count.
        EXPECT_DOUBLE_EQ(r.Cantidad, c.cantidad) << caso;
        EXPECT_DOUBLE_EQ(r.Unidades, c.vendidas) << caso;
        EXPECT_EQ(r.Mensaje, c.mensaje) << caso;
        EXPECT_EQ(r.Tipo, c.tipo) << caso;
    }
}

TEST(CampoPrompt, VacioYNegativo) {
    const QString vacio = QStringLiteral("En campo solo permite valores numericos");
    // Emptiness is judged before the value and gives the same text for both fields. The 0 passed
    // with it would be accepted by itself, as the not-empty 0 further down shows.
    EXPECT_EQ(ValidarCampoPrompt(true, 0, TCampoPrompt::Cantidad), vacio);
    EXPECT_EQ(ValidarCampoPrompt(true, 0, TCampoPrompt::Valor), vacio);
    EXPECT_EQ(ValidarCampoPrompt(false, -1, TCampoPrompt::Cantidad),
              QStringLiteral("La cantidad no puede ser negativa"));
    EXPECT_EQ(ValidarCampoPrompt(false, -0.01, TCampoPrompt::Valor), QStringLiteral("La valor no puede ser negativo"));
    EXPECT_EQ(ValidarCampoPrompt(false, 0, TCampoPrompt::Valor), QString());
    EXPECT_EQ(ValidarCampoPrompt(false, 3, TCampoPrompt::Cantidad), QString());
}

TEST(DocumentoReferencia, PrefijoMasNumero) {
    TCapturaVenta c;
    // The callback is assigned before the document is opened and gives its number without a
    // started till or a database.
    c.LeerConsecutivo = [] { return QStringLiteral("1"); };
    c.Crear();
    c.NuevoDocumento();
    datos::TClientDataSet& m = c.CdsMaestro;
    const QDate fecha(2025, 12, 31);
    // Both parts are trimmed before they are joined: " FC " and "123 " make FC123, with no blank
    // in between.
    EXPECT_TRUE(AsignarDocumentoReferencia(m, QStringLiteral(" FC "), QStringLiteral("123 "), fecha));
    EXPECT_EQ(m.FieldByName(QStringLiteral("REFERENCE_DOCUMENT")).AsString(), QStringLiteral("FC123"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("REFERENCE_DATE")).AsDate(), fecha);
    // dsBrowse shows that the routine posts its own change and leaves no edit pending on the
    // master record.
    EXPECT_EQ(m.State(), datos::dsBrowse);
    // One blank part is enough to refuse: three spaces with 123, FC with nothing, or both blank.
    // Each refusal must leave the reference already stored untouched, so FC123 is read again every
    // time.
    for (const auto& [prefijo, numero] : {std::pair{"   ", "123"}, std::pair{"FC", ""}, std::pair{"", " "}}) {
        EXPECT_FALSE(AsignarDocumentoReferencia(m, QString::fromLatin1(prefijo), QString::fromLatin1(numero), {}));
        EXPECT_EQ(m.FieldByName(QStringLiteral("REFERENCE_DOCUMENT")).AsString(), QStringLiteral("FC123"));
    }
}

// ---- The dialogs on a started till ------------------------------------------------------

class Dialogos : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        // Fixed before the base SetUp, so the till already starts on this date. The package and
        // reference-document tests expect 10 March 2026 as today.
        plataforma::FijarReloj(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        CajaIniciada::SetUp();
        // From here on message boxes add their text to mensajes_ and take their answer from
        // respuestas_, so none waits for a person. A test fills the queue where the answer decides
        // what happens next.
        prueba::ResponderConGuion(mensajes_, respuestas_);
        // DatosRedondeo is global: it is reset here and again in TearDown so that rounding
        // settings cannot pass from one test to another and change the amounts.
        DatosRedondeo = TRedondeo{};
        c_.LeerConsecutivo = [] { return QStringLiteral("1"); };
        c_.Crear();
        c_.NuevoDocumento();
    }
    void TearDown() override {
        // The globals go back to their defaults while the till is still up, and the clock is
        // released last. EquivalenciaVoviri is the one the package test sets to 100.
        DatosRedondeo = TRedondeo{};
        DatosVenta.EquivalenciaVoviri = 0;
        CajaIniciada::TearDown();
        plataforma::LiberarReloj();
    }
    template <class T>
    static T* Control(QWidget& w, const char* nombre) {
        // Controls are found by type and object name, so renaming one in a dialog breaks the tests
        // here. A missing control records a failure with its name and gives back null.
        T* c = w.findChild<T*>(QString::fromLatin1(nombre));
        EXPECT_NE(c, nullptr) << nombre;
        return c;
    }
    // The entry line as a product line of the values given, left in edit.
    void Linea(const QVariantMap& valores) {
        datos::TClientDataSet& d = c_.CdsDetalle;
        d.Last();
        d.Edit();
        // Three layers, the later over the earlier: the product defaults, concept 7 with subcode
        // 0, then the caller's values. A test can therefore replace the subcode, as the serial
        // test does with 3.
        prueba::Lineas::Fijar(d, prueba::Lineas::DefectosProducto());
        prueba::Lineas::Fijar(d, {{QStringLiteral("CODIGO_CONCEPTO"), 7}, {QStringLiteral("SUBCODIGO"), 0}});
        prueba::Lineas::Fijar(d, valores);
    }
    // Shown as the active window, as the till shows a prompt.
    static void Mostrar(QWidget& w) {
        w.show();
        w.activateWindow();
        // The wait matters for the focus checks that follow: hasFocus is true only in an active
        // window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w, prueba::kEsperaMaxima));
    }
    // Reads the current record, so it means something only while the cursor stands on the line
    // under test.
    double Detalle(const char* campo) { return c_.CdsDetalle.FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    // Leaves a picture of the dialog in the test's folder. Nothing compares it, and a failed save
    // does not fail the test.
    void Captura(QWidget& w, const char* archivo) { w.grab().save(carpeta_ + u'/' + QString::fromLatin1(archivo)); }

    TCapturaVenta c_;
    std::deque<int> respuestas_;
};

TEST_F(Dialogos, LaAutorizacionPideUnAdministrador) {
    TFrmPsEstAutorizacionAdmin a;
    auto* nombre = Control<QLineEdit>(a, "EdtNombre");
    auto* clave = Control<QLineEdit>(a, "EdtClave");
    auto* memo = Control<QPlainTextEdit>(a, "Memo");
    // Read before the first showing, to prove that an unknown mode leaves the memo alone. Writing
    // the empty list that LineasAutorizacion gives for X would blank it.
    const QString disenio = memo->toPlainText();
    EXPECT_TRUE(disenio.startsWith(QStringLiteral("El valor a devolver es mayor que el "))) << disenio.toStdString();

    // An unknown mode without a message keeps the memo.
    a.Modo = u'X';
    Mostrar(a);
    EXPECT_EQ(a.windowTitle(), QStringLiteral("  Autorización Administrador"));
    EXPECT_EQ(memo->toPlainText(), disenio);
    a.close();

    // A tender's message applies to its showing only: the return text after it.
    a.Modo = u'R';
    a.Mensaje = QStringLiteral("Vueltas superiores al tope.");
    Mostrar(a);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Vueltas superiores al tope."));
    QTest::keyClick(nombre, Qt::Key_Escape);
    EXPECT_FALSE(a.isVisible());
    EXPECT_EQ(a.Tag(), 0);
    EXPECT_TRUE(a.Mensaje.isEmpty());
    a.Modo = u'D';
    Mostrar(a);
    EXPECT_EQ(memo->toPlainText(), LineasAutorizacion(u'D').join(u'\n'));
    Captura(a, "Autorizacion.png");

    // A name of no administrator.
    nombre->setText(QStringLiteral("CAJERO"));
    // Called directly, so the name check is tested apart from focus changes. It answers false with
    // a message of its own, not the one for a wrong password.
    EXPECT_FALSE(a.EdtNombreExit());
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | Usuario Administrador no existe")});
    mensajes_.clear();
    // A name of no administrator and an empty password; then a
    // password differing only in letter case; then an empty one.
    for (const auto& [usuario, texto] :
         {std::pair{"NADIE", ""}, std::pair{"ADMINISTRADOR", "ADMINISTRADOR-1"}, std::pair{"ADMINISTRADOR", ""}}) {
        // These three failures stay under the limit of five for one showing, so the dialog is
        // still open for the right password afterwards.
        nombre->setText(QString::fromLatin1(usuario));
        clave->setText(QString::fromLatin1(texto));
        QTest::keyClick(clave, Qt::Key_Return);
        // An unknown name gets the same message as a wrong password here, and comparing the whole
        // list shows that the name's own message is not added to it.
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | Contraseña incorrecta")}) << usuario << texto;
        EXPECT_TRUE(a.isVisible());
        EXPECT_EQ(a.Tag(), 0);
        mensajes_.clear();
    }
    // Ctrl+A writes the administrator and moves to the password; the right one authorises.
    nombre->clear();
    nombre->setFocus();
    QTest::keyClick(nombre, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(nombre->text(), QStringLiteral("ADMINISTRADOR"));
    clave->setText(prueba::kClaveAdministrador);
    QTest::keyClick(clave, Qt::Key_Return);
    EXPECT_EQ(a.Tag(), 1);
    EXPECT_EQ(a.result(), QDialog::Accepted);
    EXPECT_TRUE(a.NombreAdministrador().startsWith(QStringLiteral("(ADMINISTRADOR) ")))
        << a.NombreAdministrador().toStdString();
    EXPECT_NE(a.CodigoAdministrador(), 0);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();

    // The fifth wrong password of one showing closes it unauthorised; the next showing counts again.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        Mostrar(a);
        // The showing before the first round ended authorised, with Tag 1 and a name. Showing the
        // dialog again has to drop both, or a caller could read the old grant as a new one.
        EXPECT_EQ(a.Tag(), 0);
        EXPECT_TRUE(a.NombreAdministrador().isEmpty());
        nombre->setText(QStringLiteral("ADMINISTRADOR"));
        for (int i = 0; i < 5; ++i) {
            // Checked before each try: the dialog stays open through four wrong passwords. A count
            // carried over from the first round would close it early in the second, and this line
            // would fail.
            EXPECT_TRUE(a.isVisible()) << vuelta << i;
            clave->setText(QStringLiteral("mala"));
            a.ValidarClave();
        }
        EXPECT_FALSE(a.isVisible());
        EXPECT_EQ(a.Tag(), 0);
        EXPECT_EQ(a.result(), QDialog::Rejected);
    }

    // Shown modally by a caller, through the routines' interface too.
    QTimer::singleShot(0, &a, [&] {
        // Runs inside Autorizar, which blocks in the dialog's event loop. The zero timer has to be
        // queued before that call: queued after it, nobody would type the password.
        nombre->setText(QStringLiteral("ADMINISTRADOR"));
        clave->setText(prueba::kClaveAdministrador);
        QTest::keyClick(clave, Qt::Key_Return);
    });
    TAutorizacionAdmin& rutinas = a;
    EXPECT_TRUE(rutinas.Autorizar(QStringLiteral("Precio fuera del margen.")));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Precio fuera del margen."));
    QTimer::singleShot(0, &a, [&] { QTest::keyClick(nombre, Qt::Key_Escape); });
    // The previous showing left a caller's message in the memo, so this one also proves that a
    // call by mode letter writes its own lines again. Escape is answered with false.
    EXPECT_FALSE(a.Autorizar(u'U'));
    EXPECT_EQ(memo->toPlainText(), LineasAutorizacion(u'U').join(u'\n'));
}

TEST_F(Dialogos, ElEmpaqueVendePaquetesEnterosYRecalculaLaLinea) {
    // A price of 11900 with 19 % VAT inside is 10000 of base and 1900 of tax. Two packages
    // therefore give exact figures: total 23800, base 20000, tax 3800.
    Linea({{QStringLiteral("CANTIDAD_EMPAQUE"), 12},
           {QStringLiteral("VR_UNITARIO"), 11900},
           {QStringLiteral("PESO"), 1.5},
           {QStringLiteral("TF_IVA"), 19},
           {QStringLiteral("IVA_INCLUIDO"), QStringLiteral("S")},
           {QStringLiteral("CONSUMO_INCLUIDO"), QStringLiteral("N")}});
    // These customer values reappear in the arguments of the recomputation checked below: type F
    // as ClienteFrecuente, then customer 8001 and the discount of 5.
    c_.CdsMaestro.Edit();
    c_.CdsMaestro.FieldByName(QStringLiteral("TIPO_CLIENTE")).SetAsString(QStringLiteral("F"));
    c_.CdsMaestro.FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("8001"));
    c_.CdsMaestro.FieldByName(QStringLiteral("DESCUENTO_CLIENTE")).SetAsFloat(5);
    c_.CdsMaestro.Post();
    DatosVenta.EquivalenciaVoviri = 100;

    // The recomputation the capture screen hands: the line engine with the arguments given.
    std::vector<TRecalculoLinea> llamadas;
    // Keeps a copy of the arguments and then runs the real line engine, so the test can check both
    // what the dialog asks for and the amounts that come of it.
    TRecalcularLinea recalcular = [&](const TRecalculoLinea& a) {
        llamadas.push_back(a);
        CalcularLinea(*a.Lineas, *a.Kit, *a.Bases, c_.CdsMaestro, c_.CdsReteFuente, c_.CdsReteIca, c_.CdsProdExencion,
                      false, a.ConsumoIncluido, a.IvaIncluido, QStringLiteral("A"), a.AcumularBases, false, false,
                      false);
    };
    datos::TModeloDataSet modelo;
    modelo.SetDataSet(&c_.CdsDetalle);
    datos::TColumna columna;
    columna.FieldName = QStringLiteral("CODIGO_BARRAS");
    datos::TColumna segunda = columna;
    segunda.FieldName = QStringLiteral("CANTIDAD");
    // Starts read-only so that the change is visible: accepting the dialog has to unlock this
    // column, which is index 1 in the model.
    segunda.ReadOnly = true;
    datos::TColumna tercera = columna;
    tercera.FieldName = QStringLiteral("VR_UNITARIO");
    modelo.SetColumnas({columna, segunda, tercera});
    datos::TDBCaptura grilla;
    grilla.SetModelo(&modelo);
    grilla.SetOptions(datos::dgEditing | datos::dgAlwaysShowEditor | datos::dgTitles);
    grilla.show();

    TFrmPsEstCalculoEmpaque e(c_, recalcular, &grilla);
    Mostrar(e);
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Cálculo de unidades por empaque"));
    auto* campo = Control<datos::TEdicionNumerica>(e, "EdtCantidad");
    auto* aceptar = Control<QPushButton>(e, "BtnAceptar");
    EXPECT_TRUE(campo->hasFocus());
    EXPECT_TRUE(campo->text().isEmpty());
    Captura(e, "Empaque.png");

    // Nothing typed; typed and erased; negative; 30 units.
    aceptar->click();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | Debe digitar la cantidad")});
    mensajes_.clear();
    campo->setFocus();
    // Typing and erasing takes another path than never typing. Leaving the box runs the field
    // check and gives its error, and the box then holds 0 and no longer counts as empty.
    QTest::keyClicks(campo, QStringLiteral("5"));
    QTest::keyClick(campo, Qt::Key_Backspace);
    QTest::keyClick(campo, Qt::Key_Return);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | En campo solo permite valores numericos")});
    EXPECT_EQ(campo->Valor(), Moneda());
    EXPECT_FALSE(campo->Vacio());
    mensajes_.clear();
    campo->selectAll();
    QTest::keyClicks(campo, QStringLiteral("-5"));
    QTest::keyClick(campo, Qt::Key_Return);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | La cantidad no puede ser negativa")});
    EXPECT_EQ(campo->Valor(), Moneda());
    mensajes_.clear();
    campo->selectAll();
    // 30 passes the field check, so Return moves on to Aceptar. Only the package arithmetic behind
    // the button refuses it, before the line engine has been called.
    QTest::keyClicks(campo, QStringLiteral("30"));
    QTest::keyClick(campo, Qt::Key_Return);
    EXPECT_TRUE(aceptar->hasFocus());
    aceptar->click();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | La cantidad digitada no corresponde a la de las "
                                                    "unidades de empaque. La cantidad puede ser: 24 ó : 36")});
    EXPECT_TRUE(e.isVisible());
    EXPECT_TRUE(llamadas.empty());
    mensajes_.clear();

    // 24 units: two packages, the line recomputed once, the grid moved on.
    campo->setFocus();
    campo->selectAll();
    QTest::keyClicks(campo, QStringLiteral("24"));
    aceptar->click();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(e.result(), QDialog::Accepted);
    // CANTIDAD holds packages and CANTIDADVEN_EMPAQUE units. Price and weight are per package: 2 ×
    // 11900 = 23800 and 2 × 1.5 = 3.
    EXPECT_DOUBLE_EQ(Detalle("CANTIDAD"), 2);
    EXPECT_DOUBLE_EQ(Detalle("CANTIDADVEN_EMPAQUE"), 24);
    EXPECT_DOUBLE_EQ(Detalle("VR_TOTAL"), 23800);
    EXPECT_DOUBLE_EQ(Detalle("PESO_PRODUCTO"), 3);
    EXPECT_DOUBLE_EQ(Detalle("VR_BASE"), 20000);
    EXPECT_DOUBLE_EQ(Detalle("VR_IVA"), 3800);
    // An ASSERT because front() below needs an entry. Exactly one call also shows that the refused
    // tries recomputed nothing.
    ASSERT_EQ(llamadas.size(), 1u);
    const TRecalculoLinea& a = llamadas.front();
    EXPECT_TRUE(a.ClienteFrecuente);
    EXPECT_FALSE(a.ConsumoIncluido);
    EXPECT_TRUE(a.IvaIncluido);
    // Compared by address: the arguments must point at the sale's own datasets, since the engine
    // writes the amounts into them.
    EXPECT_EQ(a.Lineas, &c_.CdsDetalle);
    EXPECT_EQ(a.Kit, &c_.CdsKit);
    EXPECT_EQ(a.Bases, &c_.CdsBases);
    EXPECT_EQ(a.Fecha, QDate(2026, 3, 10));
    EXPECT_DOUBLE_EQ(a.DescuentoCliente, 5);
    EXPECT_EQ(a.Cliente, QStringLiteral("8001"));
    EXPECT_EQ(a.ClaseDescuentoCliente, QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(a.EquivalenciaVoviri, 100);
    EXPECT_FALSE(a.AcumularBases);
    EXPECT_FALSE(modelo.Columna(1).ReadOnly);
    EXPECT_NE(grilla.SelectedIndex(), 0);

    // Cancelar leaves the line as it was.
    TFrmPsEstCalculoEmpaque otra(c_, recalcular, nullptr);
    Mostrar(otra);
    // 12 units would be a valid single package, so only the cancel explains that the quantity
    // stays 2 and the call count 1.
    QTest::keyClicks(Control<datos::TEdicionNumerica>(otra, "EdtCantidad"), QStringLiteral("12"));
    Control<QPushButton>(otra, "BtnCancelar")->click();
    EXPECT_EQ(otra.result(), QDialog::Rejected);
    EXPECT_DOUBLE_EQ(Detalle("CANTIDAD"), 2);
    EXPECT_EQ(llamadas.size(), 1u);
}

TEST_F(Dialogos, ElSerialNoSeRepiteEnLaTiendaNiEnLaFactura) {
    // Sold at till 2 of the store.
    Tienda(
        QStringLiteral("INSERT INTO SERIALES (SER_CONSECUTIVO, SER_CODIGO, SER_SUBCODIGO, SER_SERIAL, SER_ESTADO) "
                       "VALUES (1, 7, 0, 'SN-100', 'V')"));
    // The line has subcode 3 while the serial sold is stored under subcode 0 of the same product.
    // It is still refused below, so the store look-up does not tell subcodes apart.
    Linea({{QStringLiteral("CONSECUTIVO"), 1}, {QStringLiteral("SUBCODIGO"), 3}});
    TFrmPsEstSerialArticulo s(c_);
    Mostrar(s);
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Serial Artículo"));
    auto* campo = Control<QLineEdit>(s, "EdtSerial");
    auto* aceptar = Control<QPushButton>(s, "BtnAceptar");
    EXPECT_TRUE(campo->hasFocus());
    EXPECT_EQ(campo->maxLength(), 50);
    Captura(s, "Serial.png");

    QTest::keyClicks(campo, QStringLiteral("SN-100"));
    QTest::keyClick(campo, Qt::Key_Return);
    EXPECT_TRUE(aceptar->hasFocus());
    aceptar->click();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kSerialAsignado});
    EXPECT_TRUE(campo->hasFocus());
    mensajes_.clear();

    // Answered "Cancelar": typed again and accepted.
    campo->setText(QStringLiteral("SN-200"));
    // The confirmation comes once the serial has passed the store look-up. Answering Cancel keeps
    // the dialog open and adds no row to CdsSeriales.
    respuestas_ = {mrCancel};
    aceptar->click();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | ") + kConfirmarSerial});
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(c_.CdsSeriales.RecordCount(), 0);
    // No way out but a serial.
    QTest::keyClick(campo, Qt::Key_Escape);
    s.close();
    EXPECT_TRUE(s.isVisible());
    respuestas_ = {mrOk};
    aceptar->click();
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(s.result(), QDialog::Accepted);
    ASSERT_EQ(c_.CdsSeriales.RecordCount(), 1);
    c_.CdsSeriales.First();
    QStringList fila;
    for (const char* f : {"CODIGO", "SUBCODIGO", "CONSECUTIVO", "SERIAL"})
        fila << c_.CdsSeriales.FieldByName(QString::fromLatin1(f)).AsString();
    EXPECT_EQ(fila,
              (QStringList{QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("SN-200")}));
    EXPECT_EQ(c_.CdsDetalle.FieldByName(QStringLiteral("SERIAL")).AsString(), QStringLiteral("SN-200"));
    // The look-up in the store must not leave its transaction open once the dialog has closed.
    EXPECT_FALSE(DMPrincipal->IBTranAdmin.InTransaction());

    // Another line of the sale with the same serial.
    c_.CdsDetalle.Post();
    // The second line needs its own record, and Linea always fills the last one. Without the new
    // record it would overwrite the line that holds SN-200.
    c_.AgregarLineaVacia();
    Linea({{QStringLiteral("CONSECUTIVO"), 2}});
    mensajes_.clear();
    Mostrar(s);
    EXPECT_TRUE(campo->text().isEmpty());
    campo->setText(QStringLiteral("SN-200"));
    aceptar->click();
    // SN-200 was never written to the store's SERIALES, so only the sale's own CdsSeriales can
    // refuse it, and it does so with a different message.
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kSerialEnFactura});
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(c_.CdsSeriales.RecordCount(), 1);
}

TEST_F(Dialogos, LosPreciosDeServicioYDeVentaElectronica) {
    TFrmPsEstPrecioServicio servicio;
    Mostrar(servicio);
    EXPECT_EQ(servicio.windowTitle(), QStringLiteral("Precio del servicio"));
    auto* campo = Control<datos::TEdicionNumerica>(servicio, "EdtPrecio");
    EXPECT_TRUE(campo->hasFocus());
    Captura(servicio, "PrecioServicio.png");
    // A price of 0 is a service's.
    Control<QPushButton>(servicio, "BtnAceptar")->click();
    // Nothing was typed: the untouched box counts as 0 and is accepted, whereas the
    // electronic-sale prompt below answers 0 with a warning.
    EXPECT_EQ(servicio.result(), QDialog::Accepted);
    EXPECT_EQ(servicio.Valor(), Moneda());
    Mostrar(servicio);
    campo->setFocus();
    QTest::keyClicks(campo, QStringLiteral("-3"));
    QTest::keyClick(campo, Qt::Key_Return);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | La valor no puede ser negativo")});
    mensajes_.clear();
    campo->selectAll();
    // A valid amount, so the Rejected result can only come from the Cancelar button.
    QTest::keyClicks(campo, QStringLiteral("2500.456"));
    Control<QPushButton>(servicio, "BtnCancelar")->click();
    EXPECT_EQ(servicio.result(), QDialog::Rejected);

    TFrmPsEstPrecioVentaFE fe;
    Mostrar(fe);
    EXPECT_EQ(fe.windowTitle(), QStringLiteral("Precio de venta para facturación electrónica"));
    auto* precio = Control<datos::TEdicionNumerica>(fe, "EdtPrecio");
    auto* aceptar = Control<QPushButton>(fe, "BtnAceptar");
    Captura(fe, "PrecioVentaFE.png");
    // 0 passes the field check, which refuses only empty and negative input. The refusal comes
    // from Aceptar, which keeps the dialog open and returns the focus to the box.
    QTest::keyClicks(precio, QStringLiteral("0"));
    aceptar->click();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kPrecioCero});
    EXPECT_TRUE(fe.isVisible());
    EXPECT_TRUE(precio->hasFocus());
    precio->selectAll();
    QTest::keyClicks(precio, QStringLiteral("1500.5"));
    aceptar->click();
    EXPECT_EQ(fe.result(), QDialog::Accepted);
    EXPECT_EQ(fe.Valor(), Moneda(QStringLiteral("1500.5")));
    EXPECT_EQ(precio->text(), QStringLiteral("1,500.50"));
    Mostrar(fe);
    Control<QPushButton>(fe, "BtnCancelar")->click();
    EXPECT_EQ(fe.result(), QDialog::Rejected);
}

TEST_F(Dialogos, ElDocumentoReferenciaPideElPrefijoYElNumero) {
    TFrmPsEstDocReferencia r(c_);
    Mostrar(r);
    auto* prefijo = Control<QLineEdit>(r, "EdtPreRerencia");
    auto* numero = Control<QLineEdit>(r, "EdtNumRerencia");
    auto* fecha = Control<datos::TQvFecha>(r, "QvFecha");
    EXPECT_TRUE(prefijo->hasFocus());
    EXPECT_EQ(PeriodoAFecha(fecha->Fecha()), QDate(2026, 3, 10));
    EXPECT_EQ(prefijo->maxLength(), 4);
    EXPECT_EQ(numero->maxLength(), 36);
    Captura(r, "DocReferencia.png");

    // Blanks get past the prefix box on Return. They count as missing only when Aceptar is
    // pressed, which sends the focus back here.
    QTest::keyClicks(prefijo, QStringLiteral("   "));
    QTest::keyClick(prefijo, Qt::Key_Return);
    EXPECT_TRUE(numero->hasFocus());
    // The letter is dropped as it is typed, which leaves 123.
    QTest::keyClicks(numero, QStringLiteral("12a3"));
    EXPECT_EQ(numero->text(), QStringLiteral("123"));
    Control<QPushButton>(r, "BtnAceptar")->click();
    // An ASSERT because front() needs an entry. Only the end of the message is compared, which
    // leaves its kind open.
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_.front().endsWith(QStringLiteral(" | ") + kReferenciaRequerida))
        << mensajes_.front().toStdString();
    EXPECT_TRUE(r.isVisible());
    EXPECT_TRUE(prefijo->hasFocus());
    // No way to cancel.
    QTest::keyClick(prefijo, Qt::Key_Escape);
    EXPECT_TRUE(r.isVisible());

    // The number 123 typed earlier is still in its box, so only the prefix was missing.
    prefijo->setText(QStringLiteral("FC"));
    // A date other than today's, so the stored value cannot be the one the dialog starts with.
    fecha->SetFecha(FechaAPeriodo(QDate(2026, 2, 27)));
    Control<QPushButton>(r, "BtnAceptar")->click();
    EXPECT_FALSE(r.isVisible());
    EXPECT_EQ(c_.CdsMaestro.FieldByName(QStringLiteral("REFERENCE_DOCUMENT")).AsString(), QStringLiteral("FC123"));
    EXPECT_EQ(c_.CdsMaestro.FieldByName(QStringLiteral("REFERENCE_DATE")).AsDate(), QDate(2026, 2, 27));

    // Each showing starts empty, on today.
    Mostrar(r);
    EXPECT_TRUE(prefijo->text().isEmpty());
    EXPECT_TRUE(numero->text().isEmpty());
    EXPECT_EQ(PeriodoAFecha(fecha->Fecha()), QDate(2026, 3, 10));
}

TEST_F(Dialogos, LaListaSinExistenciaMuestraArticuloYCantidad) {
    // Values go in by field position: the fourth is the article's text and the fifth its quantity,
    // the two of the six that the grid shows.
    c_.CdsNoExistencias.AppendRecord({3, 7, 0, QStringLiteral("ARROZ DIANA 500 G"), 1234.5, QStringLiteral("N")});
    c_.CdsNoExistencias.AppendRecord({4, 8, 1, QStringLiteral("KIT ESCOLAR"), 2, QStringLiteral("K")});
    TFrmPsEstSinExistencia s(c_);
    Mostrar(s);
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Articulos sin existencia"));
    auto* grilla = Control<QTableView>(s, "GrdNoExistencias");
    QAbstractItemModel* m = grilla->model();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ARTICULO"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("CANTIDAD"));
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), QStringLiteral("ARROZ DIANA 500 G"));
    // 1234.5 exercises both parts of the display format: the thousands separator and the two fixed
    // decimals.
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("1,234.50"));
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    Captura(s, "SinExistencia.png");
    Control<QPushButton>(s, "BtnAceptar")->click();
    EXPECT_FALSE(s.isVisible());
}

}  // namespace
