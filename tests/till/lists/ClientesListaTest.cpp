// The till's customer dialog: its rules alone (document classes, the
// identification's normalisation, the name split of a DIAN answer, the
// shared files folder, the relay's arguments, the fiscal responsibilities);
// then on a started till (embedded engine): the search by name and by
// identification, the creation, the DIAN buyer lookup through the built
// DocRelay against the loopback fake provider, and the photo from a fake
// camera.
#include "common/AdquirienteDian.h"
#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "common/FrmPsCodeResponsibility.h"
#include "common/ResponsabilidadFiscal.h"
#include "common/UtilidadesBaseDatos.h"
#include "common/cxMaDBComboBox.h"
#include "database/BasesDatos.h"
#include "platform/ClaveEntorno.h"
#include "platform/Mensajes.h"
#include "platform/ParTransaccion.h"
#include "platform/Registro.h"
#include "platform/Rutas.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ClientesCaja.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/lists/FrmPsEstCapturarFoto.h"
#include "till/lists/FrmPsEstLstClientes.h"
#include "till/lists/LstClientes.h"

#include "tests/relay/ProveedorFalso.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/CajaPrueba.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <deque>
#include <thread>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// ---- Alone ------------------------------------------------------------------------------

TEST(ClientesReglas, IdentificacionPorClase) {
    // Under C and N what is not a digit is dropped, so 12.345-6 a becomes 123456. Under P, F and
    // S, and with no class at all, these texts are kept as they are.
    const struct {
        char clase;
        const char* id;
        const char* normal;
    } casos[] = {{'C', "12.345-6 a", "123456"}, {'N', "900 123", "900123"}, {'P', "AB12345", "AB12345"},
                 {'F', "x-9", "x-9"},           {'S', "Z1", "Z1"},          {0, "1.2", "1.2"},
                 {'C', "AB12345", "12345"}};
    for (const auto& c : casos)
        EXPECT_EQ(NormalizarIdentificacion(QString::fromLatin1(c.id), QChar::fromLatin1(c.clase)),
                  QString::fromLatin1(c.normal))
            << c.clase << c.id;
    // The key filter: digits always, letters under P, F and S only, no point ever.
    for (QChar clase : {QChar(), QChar(u'C'), QChar(u'N'), QChar(u'P'), QChar(u'F'), QChar(u'S')}) {
        // Letters here means the plain ones, A to Z in both cases. The accented n further down is
        // refused even under the classes that take letters.
        const bool letras = clase == u'P' || clase == u'F' || clase == u'S';
        EXPECT_TRUE(CaracterIdentificacionPermitido(clase, u'7'));
        EXPECT_EQ(CaracterIdentificacionPermitido(clase, u'A'), letras);
        EXPECT_EQ(CaracterIdentificacionPermitido(clase, u'z'), letras);
        EXPECT_FALSE(CaracterIdentificacionPermitido(clase, u'.'));
        EXPECT_FALSE(CaracterIdentificacionPermitido(clase, u'/'));
        EXPECT_FALSE(CaracterIdentificacionPermitido(clase, u'\u00f1'));
    }
    EXPECT_EQ(PosicionClaseDocumento(u'N'), 5);
    EXPECT_EQ(PosicionClaseDocumento(u'W'), 11);
    // The check digit is joined with a dash. A blank one counts as missing, so no loose dash is
    // left behind.
    EXPECT_EQ(IdentificacionCompleta(QStringLiteral("123"), QStringLiteral("7")), QStringLiteral("123-7"));
    EXPECT_EQ(IdentificacionCompleta(QStringLiteral("123"), QStringLiteral(" ")), QStringLiteral("123"));
    // These texts would lead out of a folder if used as a file name: both kinds of slash and two
    // points in a row are refused. The single point of 900.123 is allowed.
    for (const char* malo : {"12/3", "..", "a\\b", "1..2"})
        EXPECT_FALSE(IdentificacionParaArchivo(QString::fromLatin1(malo))) << malo;
    EXPECT_TRUE(IdentificacionParaArchivo(QStringLiteral("900.123")));
    // Only a to z change case.
    EXPECT_EQ(MinusculasAscii(QStringLiteral("ÁNA Ñu")), QStringLiteral("Ána Ñu"));
    EXPECT_EQ(MayusculasAscii(QStringLiteral("ána ñu")), QStringLiteral("áNA ñU"));
}

TEST(ClientesReglas, NombreDeLaDian) {
    // 16 characters and 54 more make 70, ten over the first limit, so this name goes through both
    // cuts.
    const QString setenta = QStringLiteral("ALFA BETA GAMMA ") + QString(54, u'X');
    const struct {
        QString nombre, nombres, apellidos;
    } casos[] = {
        {QStringLiteral("JUAN CARLOS PEREZ GOMEZ"), QStringLiteral("JUAN CARLOS"), QStringLiteral("PEREZ GOMEZ")},
        {QStringLiteral("ANA PEREZ"), QStringLiteral("ANA"), QStringLiteral("PEREZ")},
        {QStringLiteral("EMPRESA"), QString(), QStringLiteral("EMPRESA")},
        {QStringLiteral("A B C D E"), QStringLiteral("A B"), QStringLiteral("C D E")},
        // Cut to 60 before the split, each part to 30.
        {setenta, QStringLiteral("ALFA BETA"), QStringLiteral("GAMMA ") + QString(24, u'X')},
    };
    for (const auto& c : casos) {
        // From four words on, the first two are names and the rest surnames; two words are shared
        // out one and one, and a single word is a surname. The long name is cut to 60, and then
        // GAMMA, its blank and 24 letters fill the 30 of the surname.
        const TNombreAdquiriente n = DividirNombreAdquiriente(c.nombre);
        EXPECT_EQ(n.Nombres, c.nombres) << c.nombre.toStdString();
        EXPECT_EQ(n.Apellidos, c.apellidos) << c.nombre.toStdString();
    }
    // The till's document classes with the codes sent in the lookup: C gives 13 and N gives 31.
    // Class O has no code and gives an empty text.
    const struct {
        char clase;
        const char* codigo;
    } codigos[] = {{'C', "13"}, {'N', "31"}, {'P', "41"}, {'W', "48"}, {'X', "22"}, {'O', ""}};
    for (const auto& c : codigos)
        EXPECT_EQ(CodigoTipoIdentidadDian(QChar::fromLatin1(c.clase)), QString::fromLatin1(c.codigo)) << c.clase;
}

// Regression: the relay was started from one command string holding the
// provider password, visible on its command line.
TEST(ClientesReglas, ArgumentosDelRelay) {
    // The folder ends in two slashes and the user holds a quote. The folder must come out with one
    // slash, and the user as a single argument, without escaping.
    const TLlamadaRelay l =
        LlamadaAdquiriente(QStringLiteral("/opt/caja//"), QStringLiteral("us\"er"), QStringLiteral("s3cr3t0"),
                           QStringLiteral("31"), QStringLiteral("900 1"));
    EXPECT_EQ(l.Programa, QStringLiteral("/opt/caja/DocRelay"));
    // The place of the password in the list is taken by a marker; the password itself goes in the
    // environment variable checked below.
    EXPECT_EQ(l.Argumentos,
              (QStringList{QStringLiteral("-adquiriente"), QStringLiteral("/opt/caja/"), QStringLiteral("us\"er"),
                           plataforma::kMarcadorClave, QStringLiteral("31"), QStringLiteral("900 1")}));
    EXPECT_FALSE(l.Argumentos.join(u' ').contains(QStringLiteral("s3cr3t0")));
    EXPECT_EQ(l.Entorno.value(plataforma::kVariableClaveRelay), QStringLiteral("s3cr3t0"));
}

TEST(ClientesReglas, CarpetaDeArchivosYReinicio) {
    const QString bds = QStringLiteral("/srv/quorvi");
    for (const char* local : {"localhost", "LocalHost", "LOCALHOST"})
        EXPECT_EQ(CarpetaArchivosCompartidos(QString::fromLatin1(local), bds), QStringLiteral("/srv/quorvi/Archivos"));
    // Another server's files are looked for under the network mount, in a folder named after the
    // server, and the database folder plays no part.
    EXPECT_EQ(CarpetaArchivosCompartidos(QStringLiteral("tienda1"), bds),
              plataforma::MontajeRed() + QStringLiteral("/tienda1/Archivos"));
    EXPECT_EQ(NombreFotoCliente(QStringLiteral("900")), QStringLiteral("FC900.jpg"));
    // With both flags at N and no default kind the answer is no. Default D turns it to yes, and so
    // does PruebasFEE at S, even with default P.
    TCaja caja;
    caja.PruebasFE = caja.PruebasFEE = QStringLiteral("N");
    EXPECT_FALSE(ReiniciaComoFacturaVenta(caja));
    caja.DefectoFactura = QStringLiteral("D");
    EXPECT_TRUE(ReiniciaComoFacturaVenta(caja));
    caja.DefectoFactura = QStringLiteral("P");
    caja.PruebasFEE = QStringLiteral("S");
    EXPECT_TRUE(ReiniciaComoFacturaVenta(caja));
}

TEST(ClientesReglas, ResponsabilidadesFiscales) {
    // The codes follow the rows of the selector: 0 is O-13, 1 is O-15, 3 is O-47 and 4 is R-99-PN.
    // The last one excludes the others, and accepting joins the ticked codes with semicolons.
    TFrmPsCodeResponsibility selector;
    EXPECT_EQ(selector.windowTitle(), QStringLiteral("Código de responsabilidad fiscal"));
    selector.MarcarFila(0, true);  // O-13
    selector.MarcarFila(3, true);  // O-47
    selector.BtnAceptarClick();
    EXPECT_EQ(selector.result(), QDialog::Accepted);
    EXPECT_EQ(selector.CodigosSeleccionados(), QStringLiteral("O-13;O-47"));
    // Ticking R-99-PN clears O-13 and O-47, so the list holds that code alone.
    selector.MarcarFila(4, true);
    selector.BtnAceptarClick();
    EXPECT_EQ(selector.CodigosSeleccionados(), QStringLiteral("R-99-PN"));
    // The rule works the other way too: ticking O-15 removes R-99-PN. The data set is then
    // expected to stand on the R-99-PN row, not on the one that was ticked.
    selector.MarcarFila(1, true);
    EXPECT_EQ(selector.CdsCodeResponsibility.FieldByName(QStringLiteral("CODIGO")).AsString(),
              QStringLiteral("R-99-PN"));
    selector.BtnAceptarClick();
    EXPECT_EQ(selector.CodigosSeleccionados(), QStringLiteral("O-15"));
    // Unticking R-99-PN changes nothing else; nothing ticked gives nothing.
    selector.MarcarFila(4, true);
    selector.MarcarFila(4, false);
    selector.BtnAceptarClick();
    EXPECT_EQ(selector.CodigosSeleccionados(), QString());
}

// ---- On a started till --------------------------------------------------------------------

class Clientes : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        CajaIniciada::SetUp();
        // The boxes shown are recorded in mensajes_ and their questions answered from respuestas_.
        // A test that expects a question fills the queue first.
        prueba::ResponderConGuion(mensajes_, respuestas_);
        // The consecutive is given by a function of the test, set before the document is created.
        c_.LeerConsecutivo = [] { return QStringLiteral("1"); };
        c_.Crear();
        c_.NuevoDocumento();
        // DatosCaja and DatosVenta are shared by the whole program, so they are put at known
        // values here and again in TearDown.
        DatosCaja = TCaja{};
        DatosVenta.ClienteObligatorio = false;
        // Four spellings of one name, to show which ones a search finds, and two names with P for
        // the list of matches. These are the six customers counted later.
        for (const char* fila : {"('11', 'ana', 'UNO')", "('12', 'ANA', 'DOS')", "('13', 'Ana', 'TRES')",
                                 "('14', 'aNa', 'CUATRO')", "('20', 'PEDRO', 'ZETA')", "('21', 'PABLO', 'ALFA')"})
            Estacion(QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ") +
                     QString::fromLatin1(fila));
        // The dialog works on c_, so TearDown destroys it first.
        d_ = std::make_unique<TFrmPsEstLstClientes>(c_);
        // The calls back to the capture screen are written down in the order they come. POS and
        // VENTA are the document kinds it restarts with; 21 is the function called once a customer
        // is set.
        d_->Enlace.ModoFacturaPos = [this] { modos_ << QStringLiteral("POS"); };
        d_->Enlace.ModoFacturaVenta = [this] { modos_ << QStringLiteral("VENTA"); };
        d_->Enlace.Funcion21 = [this] { modos_ << QStringLiteral("21"); };
    }
    void TearDown() override {
        d_.reset();
        DatosCaja = TCaja{};
        DatosVenta.ClienteObligatorio = false;
        CajaIniciada::TearDown();
    }
    // As with a plain lookup, a missing control gives a failure and a null pointer, which the
    // tests then use without a further check.
    template <class T>
    T* Control(const char* nombre) {
        T* c = d_->findChild<T*>(QString::fromLatin1(nombre));
        EXPECT_NE(c, nullptr) << nombre;
        return c;
    }
    // Runs accion on the modal window that shows next.
    static void EnModal(std::function<void(QWidget*)> accion) { prueba::EnModal(std::move(accion)); }
    QString Campo(const char* nombre) { return d_->CdsClientes.FieldByName(QString::fromLatin1(nombre)).AsString(); }
    void Elegir(const char* combo, const char* valor) {
        // As the cashier picks it: the index changes, then the choice is made.
        auto* c = Control<datos::TcxMaDBComboBox>(combo);
        // The list is searched by the stored code, not by the text shown. A code that is not there
        // gives -1, which leaves the box without a choice.
        const int i = int(c->Properties().Items().indexOf(QString::fromLatin1(valor)));
        c->setCurrentIndex(i);
        // Qt emits activated for a choice made by the user and not for setCurrentIndex, so without
        // this line what the dialog does on a choice would not run.
        emit c->activated(i);
    }
    void Escribir(const char* edit, const QString& texto) {
        auto* e = Control<QLineEdit>(edit);
        e->setFocus();
        e->selectAll();
        // The old text is deleted and the new one typed key by key, so the filters and the
        // handlers for typed text run as they do at the till. setText would go round the key
        // handling.
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }

    TCapturaVenta c_;
    std::unique_ptr<TFrmPsEstLstClientes> d_;
    std::deque<int> respuestas_;
    QStringList modos_;
};

TEST_F(Clientes, BusquedaPorNombre) {
    // A text matches as typed, in capitals and in small letters, and no other mixture. So ana
    // finds ANA and ana but not Ana, while Ana finds all three. Capitals sort before small
    // letters, which puts 12 first.
    const struct {
        const char* texto;
        QStringList ids;
    } casos[] = {
        {"ana", {QStringLiteral("12"), QStringLiteral("11")}},
        {"Ana", {QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("11")}},
        {"aNa", {QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("11")}},
        {"P", {QStringLiteral("21"), QStringLiteral("20")}},
        // Quotes and LIKE signs are data, never statement text.
        {"' OR ''='", {}},
    };
    for (const auto& c : casos) {
        datos::TClientDataSet lista;
        QStringList ids;
        {
            TParTransaccion tr(dm_->IBTranEstacion);
            // The rows are read after the transaction's block has ended, so the list has to hold
            // them itself.
            BuscarClientesPorNombre(dm_->IBDtbEstacion, dm_->IBTranEstacion, QString::fromLatin1(c.texto), lista);
        }
        for (lista.First(); !lista.Eof(); lista.Next())
            ids << lista.FieldByName(QStringLiteral("IDENTIFICACION")).AsString();
        EXPECT_EQ(ids, c.ids) << c.texto;
    }
    // Two matches listed by NOMBRES; Enter on the second loads the second.
    d_->PrepararBusqueda(QStringLiteral("P"), 1);
    // This has to be prepared before the key below, because that call does not return until the
    // list of matches has closed.
    EnModal([](QWidget* w) {
        auto* vista = w->findChild<QTableView*>(QStringLiteral("VstLstNombres"));
        ASSERT_NE(vista, nullptr);
        EXPECT_EQ(vista->model()->rowCount(), 2);
        EXPECT_EQ(vista->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("IDENTIFICACIÓN"));
        w->grab().save(prueba::CarpetaTemporal() + QStringLiteral("/ClientesNombres.png"));
        // The list starts on PABLO, number 21, so one step down chooses PEDRO, number 20.
        QTest::keyClick(vista, Qt::Key_Down);
        QTest::keyClick(vista, Qt::Key_Return);
    });
    d_->EdtBuscarIdentidadKeyDown(Qt::Key_Return);
    EXPECT_TRUE(d_->ClienteSeleccionado);
    EXPECT_EQ(Campo("ID"), QStringLiteral("20"));
    // NOMBRE is put together by the dialog from names and surnames with a blank between them.
    EXPECT_EQ(Campo("NOMBRE"), QStringLiteral("PEDRO ZETA"));
    EXPECT_EQ(modos_, QStringList{QStringLiteral("21")});
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // No match restarts the document.
    modos_.clear();
    d_->PrepararBusqueda(QStringLiteral("zzz"), 1);
    // With no match there is no list to choose from: the message repeats the text searched for,
    // and the document restarts as a POS invoice.
    d_->EdtBuscarIdentidadKeyDown(Qt::Key_Return);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral(
                             "Información | No existe ninguna coincidencia con el nombre: zzz en la base de datos")});
    EXPECT_EQ(modos_, QStringList{QStringLiteral("POS")});
}

TEST_F(Clientes, BusquedaPorIdentificacion) {
    // Signs and blanks typed reach the statement as data only.
    for (const char* texto : {"11 - 1", "-- 11", "11' OR '1'='1", " 11"}) {
        mensajes_.clear();
        modos_.clear();
        // Without this right a missing customer ends in a plain refusal. With it the dialog would
        // ask whether to create the customer.
        d_->PuedeCrear = false;
        d_->PrepararBusqueda(QString::fromLatin1(texto), 0);
        d_->EdtBuscarIdentidadKeyDown(Qt::Key_Return);
        // Customer 11 exists, so a text that was trimmed, cut to its digits or read as part of the
        // statement could have found it. None of the four may.
        EXPECT_FALSE(d_->ClienteSeleccionado) << texto;
        EXPECT_EQ(mensajes_,
                  QStringList{QStringLiteral(
                      "Información | El Cliente no existe en la base de datos.\n\nNo tiene permiso para crear "
                      "nuevos Clientes. Por favor contacte al administrador")})
            << texto;
        EXPECT_EQ(modos_, QStringList{QStringLiteral("POS")});
    }
    // The six customers of SetUp are still there after the four searches, none added and none
    // lost.
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), QStringList{QStringLiteral("6")});
    // Found: loaded, function 21; lookup only: no 21, and a missing one is reported.
    mensajes_.clear();
    modos_.clear();
    d_->PrepararBusqueda(QStringLiteral("14"), 0);
    d_->EdtBuscarIdentidadKeyDown(Qt::Key_Return);
    EXPECT_EQ(Campo("NOMBRES"), QStringLiteral("aNa"));
    EXPECT_EQ(modos_, QStringList{QStringLiteral("21")});
    modos_.clear();
    // In this mode the dialog merely checks whether the customer exists: a missing one sets
    // NoEncontrado and the message asks for the number again, with no offer to create it.
    d_->SoloVerificar = true;
    d_->PrepararBusqueda(QStringLiteral("99"), 0);
    d_->EdtBuscarIdentidadKeyDown(Qt::Key_Return);
    EXPECT_TRUE(d_->NoEncontrado);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | No existe ningun Cliente con este número de "
                                                    "identificación.\n\nPor favor digitelo nuevamente.")});
    // Empty text.
    mensajes_.clear();
    d_->PrepararBusqueda({}, 0);
    d_->EdtBuscarIdentidadKeyDown(Qt::Key_Return);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | Debe digitar la identidad del Cliente.")});
    // Esc while the store requires a customer restarts as a POS invoice, then
    // the till's default kind (here the sales invoice).
    modos_.clear();
    DatosVenta.ClienteObligatorio = true;
    // D is a value for which ReiniciaComoFacturaVenta answers yes, hence the change to the sales
    // invoice after the POS one.
    DatosCaja.DefectoFactura = QStringLiteral("D");
    // Set so that the last check can see Esc take the quotation mark away.
    c_.EnCotizacion = true;
    d_->EdtBuscarIdentidadKeyDown(Qt::Key_Escape);
    EXPECT_EQ(modos_, (QStringList{QStringLiteral("POS"), QStringLiteral("VENTA")}));
    EXPECT_FALSE(c_.EnCotizacion);
}

TEST_F(Clientes, Creacion) {
    d_->PuedeCrear = true;
    // The creation question declined restarts the document.
    respuestas_ = {mrCancel};
    d_->PrepararBusqueda(QStringLiteral("123"), 0);
    d_->EdtBuscarIdentidadKeyDown(Qt::Key_Return);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | El Cliente no existe en la base de datos.\n\n¿Desea "
                                                    "crear el Cliente?")});
    EXPECT_EQ(modos_, QStringList{QStringLiteral("POS")});
    modos_.clear();
    mensajes_.clear();
    auto* id = Control<QLineEdit>("EdtId");
    auto* crear = Control<QPushButton>("BtnAceptar");
    d_->show();
    // The button stays disabled until the data below is in. After number, class and name it must
    // be enabled.
    EXPECT_FALSE(crear->isEnabled());
    Escribir("EdtId", QStringLiteral("123"));
    EXPECT_EQ(id->text(), QStringLiteral("123"));
    EXPECT_EQ(Campo("ID"), QStringLiteral("123"));
    // The class N is what makes the check digit necessary. The button of the DIAN lookup is also
    // expected to be visible with it.
    Elegir("CbxClase", "N");
    EXPECT_EQ(Campo("CLASE"), QStringLiteral("N"));
    Escribir("EdtNombres", QStringLiteral("JUAN"));
    EXPECT_EQ(Campo("NOMBRES"), QStringLiteral("JUAN"));
    EXPECT_TRUE(crear->isEnabled());
    EXPECT_TRUE(Control<QPushButton>("BtnAdquiriente")->isVisible());
    d_->grab().save(prueba::CarpetaTemporal() + QStringLiteral("/ClientesCreacion.png"));
    // A NIT needs its check digit.
    crear->click();
    // The creation stops at the missing check digit, and the dialog stays open with what was
    // typed, so that digit alone has to be added.
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kMensajeFaltaVerificacion});
    EXPECT_TRUE(d_->isVisible());
    Escribir("EdtVerificacion", QStringLiteral("7"));
    crear->click();
    EXPECT_FALSE(d_->isVisible());
    EXPECT_TRUE(d_->ClienteCreado);
    // The saved identification carries the check digit, while the ID field held 123 without it
    // while typing.
    EXPECT_EQ(Campo("IDENTIFICACION"), QStringLiteral("123-7"));
    // The trailing blank belongs to the expected value: the surname is empty, and the blank that
    // separates it stays.
    EXPECT_EQ(Campo("NOMBRE"), QStringLiteral("JUAN "));
    EXPECT_EQ(Campo("TIPO_CLIENTE"), QStringLiteral("F"));
    EXPECT_EQ(modos_, QStringList{QStringLiteral("21")});

    // Passports keep letters; a citizen's card keeps the digits.
    d_->show();
    id->setFocus();
    id->clear();
    Elegir("CbxClase", "P");
    // The class is chosen before typing because it decides which keys are let through. Here the
    // letters enter and the point does not.
    QTest::keyClicks(id, QStringLiteral("AB1.2345"));
    EXPECT_EQ(id->text(), QStringLiteral("AB12345"));
    // A change of class normalises the text already in the box: AB12345 loses its letters and the
    // record follows.
    Elegir("CbxClase", "C");
    EXPECT_EQ(id->text(), QStringLiteral("12345"));
    EXPECT_EQ(Campo("ID"), QStringLiteral("12345"));
    // Regression: the class showed its stored code, "C".
    EXPECT_EQ(Control<datos::TcxMaDBComboBox>("CbxClase")->currentText(), QStringLiteral("Cédula de ciudadanía"));
    EXPECT_EQ(Campo("CLASE"), QStringLiteral("C"));
    // An identification naming a path (taken from the screen's customer box) is refused.
    for (const char* malo : {"a/b", "x..y"}) {
        mensajes_.clear();
        d_->hide();
        // A slash cannot be typed into the box, so the text comes in by the other way, the capture
        // screen's customer box. The function is set while the dialog is hidden, for the next show
        // to read.
        d_->Enlace.TextoCliente = [malo] { return QString::fromLatin1(malo); };
        d_->show();
        // Class P keeps letters and signs, so the text reaches the check on creation unchanged.
        // Under C it would have been reduced to its digits.
        Elegir("CbxClase", "P");
        Escribir("EdtNombres", QStringLiteral("X"));
        crear->click();
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kMensajeIdentificacionNoValida}) << malo;
        EXPECT_TRUE(d_->isVisible());
    }
    Control<QPushButton>("BtnCancelar")->click();
    EXPECT_FALSE(d_->isVisible());
}

// The cities of the station file, as the shipped template brings them: the
// list shows every municipality with its department, accents and all, and a
// new customer keeps the DIVIPOLA code of the one picked.
TEST_F(Clientes, LasCiudadesSonLosMunicipiosYSeGuardaSuCodigoDane) {
    // The cities are created before the dialog is shown, so that its city box can be filled with
    // them.
    basedatos::CrearDivisionTerritorial(dm_->IBDtbEstacion);
    d_->PuedeCrear = true;
    d_->show();
    auto* ciudad = Control<datos::TcxMaDBComboBox>("CbxCiudad");
    // Two parallel lists: the codes that are stored and the names that are shown. An index found
    // in one is used in the other, which is why their sizes are compared first.
    const QStringList codigos = ciudad->Properties().Items();
    const QStringList nombres = ciudad->Properties().ItemsLista();
    EXPECT_EQ(codigos.size(), 1122);
    ASSERT_EQ(nombres.size(), codigos.size());
    // Should the code be absent, indexOf gives -1 and value an empty string, so the check fails
    // without reading outside the list.
    EXPECT_EQ(nombres.value(int(codigos.indexOf(QStringLiteral("05001")))), u"MEDELLÍN - ANTIOQUIA");
    EXPECT_EQ(nombres.value(int(codigos.indexOf(QStringLiteral("23682")))), u"SAN JOSÉ DE URÉ - CÓRDOBA");
    Escribir("EdtId", QStringLiteral("321"));
    Elegir("CbxClase", "C");
    Escribir("EdtNombres", QStringLiteral("ANA"));
    Elegir("CbxCiudad", "05001");
    EXPECT_EQ(ciudad->Valor(), u"05001");
    d_->grab().save(prueba::CarpetaTemporal() + QStringLiteral("/ClientesCiudad.png"));
    // The list is opened for the picture alone; the city stays the one picked before.
    ciudad->showPopup();
    ciudad->view()->window()->grab().save(prueba::CarpetaTemporal() + QStringLiteral("/ClientesCiudadLista.png"));
    ciudad->hidePopup();
    Control<QPushButton>("BtnAceptar")->click();
    // Fatal, with the messages shown: without a created customer the city check below would say
    // nothing useful.
    ASSERT_TRUE(d_->ClienteCreado) << mensajes_.join(u'\n').toStdString();
    // The record the capture screen saves keeps the code.
    EXPECT_EQ(Campo("CIUDAD"), u"05001");
    // The sale's header takes the customer's city name from that code.
    EXPECT_EQ(NombreCiudadDane(QStringLiteral("05001")), u"MEDELLÍN");
}

// The DIAN lookup through the built relay against the fake provider.
class ClientesDian : public Clientes {
protected:
    void SetUp() override {
        Clientes::SetUp();
        relay_ = carpeta_ + QStringLiteral("/relay");
        QDir().mkpath(relay_);
        // The built program is linked under the name DocRelay in a folder of this test, since that
        // is the name LlamadaAdquiriente puts after the folder.
        QFile::link(QStringLiteral(QUORVI_DOCRELAY), relay_ + QStringLiteral("/DocRelay"));
        d_->CarpetaRelay = relay_;
        TParTransaccion tr(dm_->IBTranEstacion);
        // The user holds a quote on purpose: it has to arrive whole as one argument of the relay
        // and be escaped in the body of the login.
        GrabarParametroConexion(1, 2, QStringLiteral("us\"uario"), dm_->IBTranEstacion);
        GrabarParametroConexion(1, kParametroClave, QStringLiteral("s3cr3t0-clave"), dm_->IBTranEstacion);
        // Without this confirmation the two parameters would not be kept, and the lookup, which
        // can use another connection, would not find them.
        tr.Confirmar();
    }
    void TearDown() override {
        // The variables belong to the whole process and are inherited by the programs it starts,
        // so a relay of a later test would still see them.
        for (const char* v :
             {"DOCRELAY_URL_PRODUCCION", "DOCRELAY_CA_FILE", "DOCRELAY_TIMEOUT_LECTURA", "QUORVI_MENSAJES"})
            qunsetenv(v);
        Clientes::TearDown();
    }
    void Proveedor(const QMap<QString, std::vector<prueba::RespuestaFalsa>>& guion) {
        // The script gives for each route its answers in the order they are handed out, so it must
        // hold as many as the test will ask for.
        proveedor_ = std::make_unique<prueba::ProveedorFalso>(carpeta_ + QStringLiteral("/proveedor"), guion);
        // The relay is a separate process and learns of the fake provider through these variables.
        // They must be set before it is started.
        qputenv("DOCRELAY_URL_PRODUCCION", proveedor_->Base(QStringLiteral("produccion")).toUtf8());
        qputenv("DOCRELAY_CA_FILE", prueba::CertificadoPrueba().toUtf8());
        qputenv("DOCRELAY_TIMEOUT_LECTURA", "5");
        // The relay's boxes, were there any, answered unattended.
        qputenv("QUORVI_MENSAJES", (carpeta_ + QStringLiteral("/relay-mensajes.txt")).toUtf8());
    }
    static prueba::RespuestaFalsa Respuesta(const QString& nombre) {
        return {200,
                "{\"ReceiverName\":\"" + nombre.toLatin1() +
                    "\",\"ReceiverEmail\":\"juan@correo.co\",\"ErrorMessage\":null}",
                0};
    }
    QStringList MensajesRelay() {
        QFile f(carpeta_ + QStringLiteral("/relay-mensajes.txt"));
        // A missing file gives an empty list, the same as a relay that showed no box.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }
    void Estado(int estado) {
        // Creates the row of provider 1 or changes the one there is, so it can be called several
        // times in one test. 1 stands for active and 0 for not active.
        Estacion(QStringLiteral("UPDATE OR INSERT INTO FEL_PARAMETROS (FPA_COD_PROVEEDOR, FPA_ESTADO) VALUES (1, %1) "
                                "MATCHING (FPA_COD_PROVEEDOR)")
                     .arg(estado));
    }
    const QString kLogin = QStringLiteral("/produccion/api/login/authenticate");
    const QString kConsulta = QStringLiteral("/produccion/api/ConsultaAdquirente");
    const prueba::RespuestaFalsa kToken{200, "{\"access_token\":\"tok-1\"}", 0};
    QString relay_;
    std::unique_ptr<prueba::ProveedorFalso> proveedor_;
};

TEST_F(ClientesDian, ConsultaDesdeElDialogo) {
    // 11 characters and 59 more, 70 in all: over the limits of 60 and 30 that the split applies.
    const QString setenta = QStringLiteral("MARIA JOSE ") + QString(59, u'Z');
    // Three lookups are planned, and each logs in again, so there are three tokens and three
    // answers. The last answer has an error and no name.
    Proveedor(
        {{kLogin, {kToken, kToken, kToken}},
         {kConsulta,
          {Respuesta(QStringLiteral("JUAN CARLOS PEREZ GOMEZ")),
           Respuesta(setenta),
           {200, "{\"ReceiverName\":null,\"ReceiverEmail\":null,\"ErrorMessage\":\"Acceso no autorizado\"}", 0}}}});
    auto* boton = Control<QPushButton>("BtnAdquiriente");
    Estado(0);
    d_->show();
    Elegir("CbxClase", "C");
    Escribir("EdtId", QStringLiteral("1020"));
    EXPECT_TRUE(boton->isVisible());
    // Not while the provider is not active.
    boton->click();
    // The click with the provider not active must not even reach the login.
    EXPECT_TRUE(proveedor_->Rutas().isEmpty());
    Estado(1);
    // After the change the dialog is hidden and shown again, and class and number are entered
    // anew, before the lookup is repeated.
    d_->hide();
    d_->show();
    Elegir("CbxClase", "C");
    Escribir("EdtId", QStringLiteral("1020"));
    boton->click();
    // The fields are filled as soon as click returns: the dialog waits for the relay and loads its
    // answer within the click.
    EXPECT_EQ(Campo("NOMBRES"), QStringLiteral("JUAN CARLOS"));
    EXPECT_EQ(Campo("APELLIDOS"), QStringLiteral("PEREZ GOMEZ"));
    EXPECT_EQ(Campo("BUSINESS_NAME"), QStringLiteral("JUAN CARLOS PEREZ GOMEZ"));
    EXPECT_EQ(Campo("CORREO_CONTACTO"), QStringLiteral("juan@correo.co"));
    // The file named after the identification, with the ending rta, must be gone from the relay's
    // folder once the lookup is over.
    EXPECT_FALSE(QFile::exists(relay_ + QStringLiteral("/1020.rta")));
    Elegir("CbxClase", "N");
    boton->click();
    // The business name keeps its 70 characters. The name and surname come from the text cut to
    // 60, which leaves 49 letters Z, cut again to 30 for the surname.
    EXPECT_EQ(Campo("BUSINESS_NAME"), setenta);
    EXPECT_EQ(Campo("NOMBRES"), QStringLiteral("MARIA JOSE"));
    EXPECT_EQ(Campo("APELLIDOS"), QString(30, u'Z'));
    // No name: the provider's error is not shown.
    QFile::remove(carpeta_ + QStringLiteral("/relay-mensajes.txt"));
    boton->click();
    const QStringList m = MensajesRelay();
    ASSERT_EQ(m.size(), 1) << m.join(u'\n').toStdString();
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Caja Punto de Venta | El adquiriente no fue encontrado |")))
        << m[0].toStdString();
    // The identity codes C and N; the user with its quote as one argument;
    // the password only in the login.
    const auto p = proveedor_->Peticiones();
    // Two requests for each of the three lookups: the even positions are the logins and the odd
    // ones the queries. The loop below steps by two to go through the queries.
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0].cuerpo, QByteArray("{\"Username\" : \"us\\\"uario\",\"Password\" : \"s3cr3t0-clave\"}"));
    EXPECT_EQ(p[1].cuerpo, QByteArray("{\"identificationType\":\"13\",\"identificationNumber\":\"1020\"}"));
    // The same number as before, now under code 31, because the class was changed to N and nothing
    // was typed again.
    EXPECT_EQ(p[3].cuerpo, QByteArray("{\"identificationType\":\"31\",\"identificationNumber\":\"1020\"}"));
    for (size_t i = 1; i < p.size(); i += 2)
        EXPECT_FALSE(p[i].cuerpo.contains("s3cr3t0")) << i;
}

// The relay's command line holds no password: it travels in its environment.
TEST_F(ClientesDian, ClaveFueraDeLaLineaDeComandos) {
    Proveedor({{kLogin, {{200, "{\"access_token\":\"tok-1\"}", 3}}}, {kConsulta, {Respuesta(QStringLiteral("ANA"))}}});
    TRestAdquiriente r;
    // The lookup waits for the relay, so it runs in a thread of its own while this one looks for
    // the process. It opens its own connection to the station file. The result r is not read here
    // before the join.
    std::thread consulta([&] {
        fb::Database db;
        db.Open(dm_->ConexionEstacion());
        ConsultarAdquiriente(db, relay_ + u'/', QStringLiteral("P"), r, QStringLiteral("AB12"));
    });
    QByteArray linea, entorno;
    // Up to 100 rounds of 50 milliseconds, about five seconds. The search ends at the first round
    // that finds the relay, and it has to be caught while it is still running.
    for (int i = 0; i < 100 && linea.isEmpty(); ++i) {
        QThread::msleep(50);
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmd(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
            // A process can end between the listing and the opening, and some entries are no
            // processes at all; both are passed over.
            if (!cmd.open(QIODevice::ReadOnly))
                continue;
            const QByteArray texto = cmd.readAll();
            // The folder of this test in the command line tells its relay from one that another
            // test may have running at the same time.
            if (texto.contains("-adquiriente") && texto.contains(relay_.toUtf8())) {
                linea = texto;
                QFile env(QStringLiteral("/proc/") + pid + QStringLiteral("/environ"));
                if (env.open(QIODevice::ReadOnly))
                    entorno = env.readAll();
            }
        }
    }
    // The join comes before the first fatal check: leaving the function with the thread still
    // joinable would end the whole program.
    consulta.join();
    ASSERT_FALSE(linea.isEmpty());
    // The system separates the arguments with zero bytes. Position 0 is the program, 1 the option
    // and 2 the folder, so the user is 3, the password's marker 4 and the identity code 5.
    const QList<QByteArray> argumentos = linea.split('\0');
    EXPECT_EQ(argumentos.value(3), QByteArray("us\"uario"));
    EXPECT_EQ(argumentos.value(4), QByteArray("-"));
    EXPECT_EQ(argumentos.value(5), QByteArray("41"));
    EXPECT_FALSE(linea.contains("s3cr3t0"));
    // The password is compared as a complete entry of the environment, name included, so the relay
    // received it by this way and unchanged.
    EXPECT_TRUE(entorno.split('\0').contains("DOCRELAY_CLAVE=s3cr3t0-clave"));
    EXPECT_EQ(r.Nombre, QStringLiteral("ANA"));
    EXPECT_EQ(r.Identificacion, QStringLiteral("AB12"));
    const auto p = proveedor_->Peticiones();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(p[0].cuerpo.contains("\"Password\" : \"s3cr3t0-clave\""));
    // An identification naming a path starts no relay.
    ConsultarAdquiriente(dm_->IBDtbEstacion, relay_, QStringLiteral("C"), r, QStringLiteral("../x"));
    // The name of the earlier lookup must not survive: r is emptied although no relay ran. The
    // count of requests stays at two.
    EXPECT_EQ(r.Nombre, QString());
    EXPECT_EQ(proveedor_->Peticiones().size(), 2u);
}

// A camera that gives one fixed frame, or none.
class CamaraFalsa : public TFuenteImagen {
public:
    explicit CamaraFalsa(bool hay) : hay_(hay) {}
    // With false the connection fails before an image is asked for, which is the case without a
    // camera.
    bool Conectar(QWidget*) override { return hay_; }
    QImage Capturar() override {
        // The unusual size is what the test looks for afterwards in the saved file.
        QImage i(64, 48, QImage::Format_RGB32);
        i.fill(Qt::darkCyan);
        return i;
    }
    void Desconectar() override {}

private:
    bool hay_;
};

TEST_F(Clientes, FotoDelCliente) {
    plataforma::Registro registro;
    ASSERT_TRUE(registro.AbrirClave(kClaveRegistroCajas, true));
    // With this server name the shared files folder is the local one, Archivos under the database
    // folder, which the test can create and read. The mixed case also counts as local.
    registro.EscribirCadena(QStringLiteral("Servidor"), QStringLiteral("LocalHost"));
    const QString bds = registro.LeerCadena(QStringLiteral("BaseDatosServidor"));
    QDir().mkpath(bds + QStringLiteral("/Archivos"));
    d_->show();
    Elegir("CbxClase", "C");
    Escribir("EdtId", QStringLiteral("5566"));
    Escribir("EdtNombres", QStringLiteral("LUZ"));
    InstalarFuenteImagen([] { return std::make_unique<CamaraFalsa>(true); });
    // Prepared before the click below, which opens the capture window and waits for it. The inner
    // button takes the picture.
    EnModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Capturar imagen"));
        w->findChild<QPushButton*>(QStringLiteral("BtnCapturar"))->click();
    });
    Control<QPushButton>("BtnCapturar")->click();
    // The record keeps the bare file name, made of FC, the identification and jpg. The folder is
    // not stored with it.
    EXPECT_EQ(Campo("FOTO"), QStringLiteral("FC5566.jpg"));
    const QImage guardada(bds + QStringLiteral("/Archivos/FC5566.jpg"));
    // JPEG changes the colours slightly, so the size is compared and not the pixels. A file that
    // is missing or unreadable would give an empty size.
    EXPECT_EQ(guardada.size(), QSize(64, 48));
    // Without a camera.
    InstalarFuenteImagen([] { return std::make_unique<CamaraFalsa>(false); });
    mensajes_.clear();
    // No action is prepared for a window this time: the failed connection has to end in the
    // message alone.
    Control<QPushButton>("BtnCapturar")->click();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Caja Punto de Venta | No se pudo hacer conexión con la cámara.")});
    // The source is installed for the whole program, so it is taken away again before other tests
    // run.
    InstalarFuenteImagen({});
    d_->grab().save(prueba::CarpetaTemporal() + QStringLiteral("/ClientesFoto.png"));
}

}  // namespace
