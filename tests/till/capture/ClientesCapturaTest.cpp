// Customer entry on a real capture screen of a started networked till
// (embedded engine): the customer box's keys and refusals, the customer
// list run without showing it in a sale, a payment on credit and a quote,
// the chosen customer copied into the header with its points and city and
// greeted on the pole display (a pseudo-terminal pair), the emptying of the
// customer, the discount caps of an electronic sale, the reference document
// of a contingency sale and the box left for the grid.
#include "till/capture/FrmPsEstCaptura.h"
#include "till/capture/VisorBascula.h"
#include "till/core/ClientesCaja.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/einvoice/FrmPsEstDocReferencia.h"
#include "till/lists/FrmPsEstLstClientes.h"
#include "till/login/IngresoCaja.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "platform/Registro.h"
#include "platform/Reloj.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/till/core/CajaPrueba.h"

#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSerialPort>
#include <QTest>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// The identity as stored, without separators. Typing 900-123 must find the same customer.
const QString kAna = QStringLiteral("900123");

// Typed key by key, letters outside ASCII included.
void Escribir(QWidget* w, const QString& texto) {
    // QTest::keyClick with a char serves ASCII only. Other characters are sent as a bare key press
    // that carries the character as its text and no known key.
    for (const QChar c : texto) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
            continue;
        }
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &tecla);
    }
}

class ClientesCaptura : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        CajaIniciada::SetUp();
        // A fatal assertion only leaves the function it is in, so the failure has to be checked
        // here to keep from opening a screen on a till that did not start.
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        // The city's own code X1 differs from its CIU_CODIGO_DANE. The customer below stores
        // 05001, so the name can only be found through the latter.
        Estacion(
            QStringLiteral("INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE) VALUES ('X1', "
                           "'X1', 'MEDELLIN', '05001')"));
        Estacion(
            QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, VERIFICACION, CLASE, NOMBRES, APELLIDOS, "
                           "DIRECCION, TELEFONOS, CIUDAD, CLASE_DESCUENTO, VALOR_DESCUENTO, EMAIL, "
                           "FECHA_NACIMIENTO, NATURALEZA) VALUES ('900123', '7', 'N', 'ANA', 'PEREZ', 'CALLE 1', "
                           "'555', '05001', 'P', 5.25, 'ana@correo.co', '1990-05-04', NULL)"));
        // A second customer with neither city nor discount, for the values the header takes when
        // those are absent.
        Estacion(
            QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('77', 'LUIS', "
                           "'ROJAS')"));
        // The customer's points: 30 less 5 leaves the 25 expected in the header. The date is the
        // end of next year, so the row does not expire as time passes.
        Tienda(QStringLiteral("INSERT INTO MOVIMIENTO_VOVIRI VALUES (1, '900123', '%1-12-31', 30, 5)")
                   .arg(QDate::currentDate().year() + 1));
        AntesDeAbrir();
        if (HasFatalFailure())
            return;
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        prueba::ResponderConGuion(mensajes_, respuestas_);
        // Set after the constructor, so nothing that opening the screen loads can overwrite them.
        // Tests start with an optional customer and no right to create one.
        DatosAlmacen.ClienteObligatorio = false;
        DatosCajero.CrearClientes = false;
        FrmPsEstLstClientes->PuedeCrear = false;
        // Code 21 (the customer list's last step) stands in here: the copy
        // and the name shown in place of the box.
        pantalla_->InstalarFuncion(21, [this] {
            ++funcion21_;
            pantalla_->CopiarClienteSeleccionado();
            Caja()->hide();
            Caja()->setEnabled(false);
            Nombre()->show();
        });
        pantalla_->InstalarFuncion(1, [this] { ++funcion1_; });
    }
    void TearDown() override {
        pantalla_.reset();
        // VentaElectronica writes this into the global store data, which outlives the screen, so
        // it is taken out for the tests that follow.
        DatosAlmacen.Columnas.remove(QStringLiteral("PREFIJO_FACTURAD"));
        CajaIniciada::TearDown();
    }
    // Runs with the station file ready and the screen not yet created. SetUp checks for fatal
    // failures right after it.
    virtual void AntesDeAbrir() {}

    TCapturaVenta& C() { return pantalla_->Captura(); }
    datos::TClientDataSet& M() { return C().CdsMaestro; }
    QString Encabezado(const char* campo) { return M().FieldByName(QString::fromLatin1(campo)).AsString(); }
    QLineEdit* Caja() { return pantalla_->findChild<QLineEdit*>(QStringLiteral("EdtCliente")); }
    QLabel* Nombre() { return pantalla_->findChild<QLabel*>(QStringLiteral("LblNombreCliente")); }
    datos::TDBCaptura* Grilla() { return pantalla_->findChild<datos::TDBCaptura*>(QStringLiteral("GrdCaptura")); }
    void Mostrar() {
        pantalla_->show();
        QApplication::processEvents();
        // Drops what opening and showing the screen raised, so that a test sees only its own
        // messages.
        mensajes_.clear();
    }
    // The text typed into the customer box and Enter; the boxes shown.
    QStringList Teclear(const QString& texto) {
        // Cleared before typing and again after copying, so the result holds exactly the messages
        // of this one entry and callers can compare the whole list.
        mensajes_.clear();
        Caja()->clear();
        QTest::keyClicks(Caja(), texto);
        QTest::keyClick(Caja(), Qt::Key_Return);
        QStringList r = mensajes_;
        mensajes_.clear();
        return r;
    }
    // A MensajeDlg box carries the caption of its kind.
    static QString Informacion(const QString& texto) { return QStringLiteral("Información | ") + texto; }
    // An electronic sales invoice: its definition in the station file.
    void VentaElectronica() {
        // The definition's type FV, the store's PREFIJO_FACTURAD and the header's TIPO_FACTURA of
        // 2 are set together. Tests call this once the screen is open, as it edits the open
        // header.
        Estacion(
            QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, "
                           "FDO_MODULO, FDO_CLASE_FACTURA) VALUES ('FV', 1, 1, 1, 1, 0)"));
        DatosAlmacen.Columnas[QStringLiteral("PREFIJO_FACTURAD")] = QStringLiteral("FV");
        M().Edit();
        M().FieldByName(QStringLiteral("TIPO_FACTURA")).SetAsInteger(2);
        M().Post();
    }

    prueba::ImpresionCaja impresion_;
    std::deque<int> respuestas_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    int funcion21_ = 0, funcion1_ = 0;
};

TEST_F(ClientesCaptura, UnAdministradorNoPuedeTeclearNingunaTecla) {
    Mostrar();
    C().UsuarioAdministrador = true;
    // A digit, a letter, Enter and Esc must each be stopped with exactly one warning. For an
    // administrator, even Esc does not reach code 14.
    for (int tecla : {int(Qt::Key_5), int(Qt::Key_A), int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        mensajes_.clear();
        QTest::keyClick(Caja(), Qt::Key(tecla));
        EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kMensajeAdministradorCaja}) << tecla;
    }
    EXPECT_EQ(Caja()->text(), QString());
    EXPECT_EQ(funcion21_, 0);
    // Anyone else's Esc is code 14.
    C().UsuarioAdministrador = false;
    // Code 14 is replaced by a counter, so the Esc below is seen without running the real closing.
    int funcion14 = 0;
    pantalla_->InstalarFuncion(14, [&funcion14] { ++funcion14; });
    QTest::keyClick(Caja(), Qt::Key_Escape);
    EXPECT_EQ(funcion14, 1);
}

TEST_F(ClientesCaptura, LoQueAdmiteLaCajaPorIdentidadYPorNombre) {
    Mostrar();
    // By identity the separators never reach the box; letters do.
    Escribir(Caja(), QStringLiteral("90-0 12.3ñA"));
    EXPECT_EQ(Caja()->text(), QStringLiteral("900123A"));
    // Mode 1 searches by name and mode 0 by identity. By name the same kinds of characters all get
    // in.
    pantalla_->ElegirBusquedaCliente(1);
    Caja()->clear();
    Escribir(Caja(), QStringLiteral("Ana-ñ 1."));
    EXPECT_EQ(Caja()->text(), QStringLiteral("Ana-ñ 1."));
    // What a pasted text searches.
    const struct {
        const char* texto;
        bool identidad;
        const char* busca;
    } casos[] = {{"900-123 45", true, "90012345"},
                 {"Identidad del cliente", true, ""},
                 {"Nombre del cliente", false, ""},
                 {"123456789012345678901234", true, "12345678901234567890"},
                 {"ana maria-lopez", false, "ana maria-lopez"},
                 {"x", false, "x"}};
    for (const auto& k : casos)
        EXPECT_EQ(TextoBusquedaCliente(QString::fromUtf8(k.texto), k.identidad), QString::fromUtf8(k.busca)) << k.texto;
    EXPECT_EQ(TextoBusquedaCliente(QString(40, u'n'), false).size(), 28);
}

TEST_F(ClientesCaptura, ElClienteObligatorioSePideSegunElDocumento) {
    Mostrar();
    // Not mandatory: the sale goes on without one, in the grid.
    Caja()->setFocus();
    EXPECT_EQ(Teclear(QString()), QStringList{});
    // The grid may pass the focus on to a cell editor inside it, so a focused child of the grid
    // counts as well.
    EXPECT_TRUE(Grilla()->hasFocus() || Grilla()->isAncestorOf(QApplication::focusWidget()));
    // Mandatory by the store.
    DatosAlmacen.ClienteObligatorio = true;
    EXPECT_EQ(Teclear(QString()), QStringList{Informacion(kMensajeClienteDocumento)});
    EXPECT_EQ(QApplication::focusWidget(), Caja());
    // The untouched hint is an empty box.
    pantalla_->ElegirBusquedaCliente(1);
    // Written as real text, not as the placeholder, to see that it is taken as empty and wiped
    // from the box.
    Caja()->setText(kIndicacionNombreCliente);
    QTest::keyClick(Caja(), Qt::Key_Return);
    EXPECT_EQ(mensajes_.last(), Informacion(kMensajeClienteDocumento));
    EXPECT_EQ(Caja()->text(), QString());
    // Mandatory by the electronic document.
    pantalla_->ElegirBusquedaCliente(0);
    // The store's own demand is switched off so that only the electronic document can ask for the
    // customer.
    DatosAlmacen.ClienteObligatorio = false;
    VentaElectronica();
    // Three spaces count as an empty box, and the message is the one for electronic invoices.
    EXPECT_EQ(Teclear(QStringLiteral("   ")), QStringList{Informacion(kMensajeClienteFacturaElectronica)});
    EXPECT_TRUE(C().ElectronicoAlIdentificar);
    EXPECT_EQ(funcion21_, 0);
    // A quote asks for one too, and takes it through the list.
    C().EnCotizacion = true;
    EXPECT_EQ(Teclear(QString()), QStringList{Informacion(kMensajeClienteDocumento)});
    EXPECT_EQ(Teclear(kAna), QStringList{});
    EXPECT_EQ(funcion21_, 1);
    EXPECT_EQ(Encabezado("CLIENTE"), kAna);
}

TEST_F(ClientesCaptura, UnClienteConocidoLlenaElEncabezadoYSeVacia) {
    Mostrar();
    // Typed with a hyphen, which the box refuses, so the search is made for 900123.
    EXPECT_EQ(Teclear(QStringLiteral("900-123")), QStringList{});
    EXPECT_EQ(funcion21_, 1);
    EXPECT_EQ(Encabezado("CLIENTE"), kAna);
    EXPECT_EQ(Encabezado("VERIFICACION"), QStringLiteral("7"));
    EXPECT_EQ(Encabezado("TIPO_DOC"), QStringLiteral("N"));
    EXPECT_EQ(Encabezado("NOMBRECOMPLETO"), QStringLiteral("ANA PEREZ"));
    EXPECT_EQ(Encabezado("DIRECCION_CLIENTE"), QStringLiteral("CALLE 1"));
    EXPECT_EQ(Encabezado("TELEFONOS"), QStringLiteral("555"));
    EXPECT_EQ(Encabezado("CIUDAD_CLIENTE"), QStringLiteral("MEDELLIN"));
    // The header keeps the city as a number, so the stored 05001 becomes 5001 without its leading
    // zero.
    EXPECT_EQ(M().FieldByName(QStringLiteral("CIUDAD")).AsInteger(), 5001);
    EXPECT_EQ(Encabezado("CLASE_DESC_CLIENTE"), QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(M().FieldByName(QStringLiteral("VALOR_DESCUENTO")).AsFloat(), 5.25);
    EXPECT_DOUBLE_EQ(M().FieldByName(QStringLiteral("DESCUENTO_CLIENTE")).AsFloat(), 5.25);
    EXPECT_EQ(M().FieldByName(QStringLiteral("VOVIRI_ACTUAL")).AsInteger(), 25);
    // The customer's NATURALEZA is NULL in the table and is written to the header as -1.
    EXPECT_EQ(M().FieldByName(QStringLiteral("NATURALEZA")).AsInteger(), -1);
    EXPECT_EQ(Nombre()->text(), QStringLiteral("ANA PEREZ"));
    EXPECT_EQ(C().ModoCaptura, 0);

    // The name clicked: the box again, to change the customer.
    QTest::mouseClick(Nombre(), Qt::LeftButton);
    EXPECT_FALSE(Nombre()->isVisible());
    EXPECT_TRUE(Caja()->isVisible());
    EXPECT_TRUE(Caja()->isEnabled());
    // Emptied and Enter: the customer leaves the header; the birth date and
    // the contact stay.
    EXPECT_EQ(Teclear(QString()), QStringList{});
    EXPECT_EQ(Encabezado("CLIENTE"), QString());
    EXPECT_EQ(Encabezado("NOMBRECOMPLETO"), QString());
    EXPECT_EQ(Encabezado("CIUDAD_CLIENTE"), QString());
    EXPECT_EQ(M().FieldByName(QStringLiteral("VOVIRI_ACTUAL")).AsInteger(), 0);
    EXPECT_EQ(M().FieldByName(QStringLiteral("VALOR_DESCUENTO")).AsFloat(), 0);
    // Emptying treats the two discount fields differently: VALOR_DESCUENTO goes to zero and
    // DESCUENTO_CLIENTE to null.
    EXPECT_TRUE(M().FieldByName(QStringLiteral("DESCUENTO_CLIENTE")).IsNull());
    EXPECT_EQ(M().FieldByName(QStringLiteral("FECHA_NACIMIENTO")).AsDate(), QDate(1990, 5, 4));
    EXPECT_EQ(M().FieldByName(QStringLiteral("NATURALEZA")).AsInteger(), -1);
    // Still one: emptying the customer must not go through code 21.
    EXPECT_EQ(funcion21_, 1);

    // A customer without city keeps the header's and names none.
    M().Edit();
    // A city unlike the previous customer's 5001, so that finding it afterwards proves it was kept
    // and not left over.
    M().FieldByName(QStringLiteral("CIUDAD")).SetAsInteger(11001);
    M().Post();
    EXPECT_EQ(Teclear(QStringLiteral("77")), QStringList{});
    EXPECT_EQ(funcion21_, 2);
    EXPECT_EQ(M().FieldByName(QStringLiteral("CIUDAD")).AsInteger(), 11001);
    EXPECT_EQ(Encabezado("CIUDAD_CLIENTE"), QString());
    // A customer stored without a discount class gets N in the header.
    EXPECT_EQ(Encabezado("CLASE_DESC_CLIENTE"), QStringLiteral("N"));
}

TEST_F(ClientesCaptura, UnClienteDesconocidoSinPermisoReiniciaElDocumento) {
    Mostrar();
    // 555 exists only as a telephone number, so a search by identity finds nobody. With no right
    // to create customers, the entry ends in a single message.
    const QStringList m = Teclear(QStringLiteral("555"));
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m.first().contains(QStringLiteral("no existe en la base de datos"))) << m.first().toStdString();
    EXPECT_EQ(funcion21_, 0);
    EXPECT_EQ(Encabezado("CLIENTE"), QString());
}

TEST_F(ClientesCaptura, ElAbonoVerificaElClienteYSigueAlCodigoUno) {
    Mostrar();
    // Option 9 starts a payment on credit. There the customer list only verifies the customer and
    // the screen goes on to code 1, without copying into the header through code 21.
    pantalla_->ElegirOpcion(9);
    ASSERT_TRUE(C().EnAbono);
    EXPECT_EQ(Teclear(QString()), QStringList{Informacion(kMensajeClienteAbono)});
    EXPECT_EQ(funcion1_, 0);
    EXPECT_EQ(Teclear(kAna), QStringList{});
    EXPECT_EQ(funcion1_, 1);
    // Loaded, not copied by code 21.
    EXPECT_EQ(funcion21_, 0);
    EXPECT_EQ(FrmPsEstLstClientes->CdsClientes.FieldByName(QStringLiteral("ID")).AsString(), kAna);
    // The list's check-only mode must be switched off again, or the next sale would not take its
    // customer.
    EXPECT_FALSE(FrmPsEstLstClientes->SoloVerificar);
    // Unknown: the list says so and code 1 does not run.
    pantalla_->ElegirOpcion(9);
    const QStringList m = Teclear(QStringLiteral("404"));
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m.first().contains(QStringLiteral("con este número de identificación"))) << m.first().toStdString();
    // Unchanged since the known customer, so the unknown one did not go on.
    EXPECT_EQ(funcion1_, 1);
}

TEST_F(ClientesCaptura, LosTopesDeDescuento) {
    // The caps a known customer brings, after those of the screen's creation.
    const struct {
        bool electronico;
        double cajero, antes, despues;
    } casos[] = {{false, 150, 10, 150}, {false, 40, 10, 40}, {true, 150, 10, 10},
                 {true, 100, 10, 100},  {true, 40, 10, 40},  {true, 100.01, 10, 10}};
    for (const auto& k : casos) {
        TCajero cajero;
        cajero.TopeMaxDtoTran = k.cajero;
        cajero.TopeMaxDtoTotal = k.cajero;
        TDatosVenta venta;
        venta.TopeDescuentoTransaccion = k.antes;
        venta.TopeDescuentoTotal = k.antes;
        TomarTopesDescuento(cajero, k.electronico, venta);
        EXPECT_DOUBLE_EQ(venta.TopeDescuentoTransaccion, k.despues) << k.electronico << " " << k.cajero;
        EXPECT_DOUBLE_EQ(venta.TopeDescuentoTotal, k.despues) << k.electronico << " " << k.cajero;
    }
    // On the screen: an electronic sale and a cashier allowed 150 %.
    Mostrar();
    VentaElectronica();
    DatosVenta.TopeDescuentoTransaccion = 12;
    DatosVenta.TopeDescuentoTotal = 8;
    // Each cap is decided on its own: 150 is over 100, so the transaction cap stays at 12, while
    // 60 is allowed and replaces the 8.
    DatosCajero.TopeMaxDtoTran = 150;
    DatosCajero.TopeMaxDtoTotal = 60;
    EXPECT_EQ(Teclear(kAna), QStringList{});
    EXPECT_DOUBLE_EQ(DatosVenta.TopeDescuentoTransaccion, 12);
    EXPECT_DOUBLE_EQ(DatosVenta.TopeDescuentoTotal, 60);
    EXPECT_EQ(Encabezado("OPERATION_TYPE"), QStringLiteral("10"));
    EXPECT_EQ(M().FieldByName(QStringLiteral("FECHA_VENCIMIENTO_RES")).AsDate(), C().FinResolucion);
    EXPECT_EQ(C().FinResolucion, plataforma::Hoy());
}

TEST_F(ClientesCaptura, LaContingenciaPideElDocumentoDeReferencia) {
    Mostrar();
    Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA_FE = '55'"));
    Estacion(
        QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, FDO_MODULO, "
                       "FDO_CLASE_FACTURA) VALUES ('CT', 1, 1, 1, 2, 1)"));
    // These two have to be in place before ModoContingenciaPos, which the assertion after it
    // expects to turn contingency on.
    DatosCaja.ContingenciaFEP = QStringLiteral("S");
    DatosCaja.PrefijoFacturaFE = QStringLiteral("CT");
    pantalla_->ModoContingenciaPos();
    ASSERT_TRUE(C().EsContingencia);
    mensajes_.clear();
    int veces = 0;
    std::function<void(QWidget*)> responder = [&veces](QWidget* w) {
        // Makes sure the modal window is the reference document and not some other box. On a
        // mismatch the fields are left alone.
        ASSERT_EQ(w, FrmPsEstDocReferencia);
        ++veces;
        w->findChild<QLineEdit*>(QStringLiteral("EdtPreRerencia"))->setText(QStringLiteral("PF"));
        w->findChild<QLineEdit*>(QStringLiteral("EdtNumRerencia"))->setText(QStringLiteral("12"));
        // Accepting ends the modal window. Without it the typed Enter below would not return.
        FrmPsEstDocReferencia->BtnAceptarClick();
    };
    // Installed before typing, since Teclear stays inside the modal window until someone answers
    // it.
    prueba::EnModal(responder);
    Caja()->setFocus();
    EXPECT_EQ(Teclear(kAna), QStringList{});
    EXPECT_EQ(veces, 1);
    // Prefix and number are joined without a separator: PF and 12 give PF12.
    EXPECT_EQ(Encabezado("REFERENCE_DOCUMENT"), QStringLiteral("PF12"));
    EXPECT_EQ(Encabezado("OPERATION_TYPE"), QStringLiteral("10"));
    EXPECT_EQ(funcion21_, 1);
}

TEST_F(ClientesCaptura, SalirDeLaCajaHaciaLaGrillaTomaElCliente) {
    Mostrar();
    // Qt gives the keyboard focus only within the active window, and this test works by moving the
    // focus and not by pressing Enter.
    pantalla_->activateWindow();
    Caja()->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(Caja(), kAna);
    // Another control than the grid: nothing.
    auto* grupo = pantalla_->findChild<QWidget*>(QStringLiteral("RgCliente"));
    // Shown first because a hidden control cannot take the focus, and then the box would not
    // really be left.
    grupo->show();
    grupo->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(funcion21_, 0);
    Caja()->setFocus();
    QApplication::processEvents();
    Grilla()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(funcion21_, 1);
    EXPECT_EQ(Encabezado("CLIENTE"), kAna);
    // An administrator leaving it: refused, and the document starts again.
    QTest::mouseClick(Nombre(), Qt::LeftButton);
    QApplication::processEvents();
    C().UsuarioAdministrador = true;
    // Set directly, because typed keys would already be refused to an administrator and here the
    // leaving itself is tested.
    Caja()->setText(QStringLiteral("77"));
    mensajes_.clear();
    Grilla()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Advertencia | ") + kMensajeAdministradorCaja});
    EXPECT_EQ(funcion21_, 1);
    EXPECT_EQ(Caja()->text(), QString());
}

// A till whose pole display is on COM3, one end of a pseudo-terminal pair.
class ClientesConVisor : public ClientesCaptura {
protected:
    void AntesDeAbrir() override {
        // The pair is made before the screen opens, so the till finds its port. One end is
        // connected as COM3 and the test reads the other.
        par_ = std::make_unique<prueba::ParSerie>(carpeta_);
        ASSERT_TRUE(par_->Listo()) << "socat no creó el par";
        ASSERT_TRUE(par_->Conectar(3));
        otro_.setPortName(par_->B());
        ASSERT_TRUE(otro_.open(QIODevice::ReadWrite)) << otro_.errorString().toStdString();
        PuertoLibre = 1;
        Estacion(QStringLiteral("UPDATE CAJA SET VISOR = 'S', PARAMETROS_VISOR = '2;6;3;2;0;3;'"));
    }
    void TearDown() override {
        // The test's end and the till's port are closed before the screen goes, and the pair they
        // run over is removed last.
        otro_.close();
        // Null if the base class failed before creating it, and TearDown runs even then.
        if (dm_)
            dm_->CmPrtDisplay.close();
        ClientesCaptura::TearDown();
        par_.reset();
    }
    QByteArray Recibido(const QByteArray& esperado) {
        QByteArray r;
        const QDeadlineTimer plazo(prueba::kEsperaMaxima);
        // The bytes may arrive in pieces, so they are gathered until the expected text is complete
        // or the time is up. Whatever came is returned, and the caller checks it.
        while (!r.contains(esperado) && !plazo.hasExpired())
            if (otro_.waitForReadyRead(50))
                r += otro_.readAll();
        return r;
    }
    std::unique_ptr<prueba::ParSerie> par_;
    QSerialPort otro_;
};

TEST_F(ClientesConVisor, ElVisorSaludaAlCliente) {
    Mostrar();
    // Throws away what opening the screen has already sent, so the check below looks at the
    // customer's greeting.
    otro_.readAll();
    ASSERT_TRUE(C().VisorActivo);
    EXPECT_EQ(Teclear(kAna), QStringList{});
    // Each text left-aligned in its half of the line.
    const QByteArray saludo =
        (QStringLiteral("BIENVENIDO").leftJustified(20) + QStringLiteral("ANA PEREZ").leftJustified(20)).toLatin1();
    // Forty characters in all: BIENVENIDO with ten spaces after it, then ANA PEREZ with eleven.
    EXPECT_TRUE(Recibido(saludo).contains(saludo));
}

}  // namespace
