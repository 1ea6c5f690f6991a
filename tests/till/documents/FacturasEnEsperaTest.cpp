// Invoices on hold on a started networked till (embedded engine) with a
// real capture screen: parking (numbers, kits, refusals, a failed write),
// recalling (customer, seller, catalogue flags, consumption tax, bases, the
// entry row, a claim another till holds, a load that fails), deleting,
// reassigning, the offline till's station file, and codes 6 and 7 from the
// capture screen.
#include "till/capture/FrmPsEstCaptura.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/documents/FacturasEnEspera.h"
#include "till/documents/FrmPsEstDocEnEspera.h"
#include "till/lists/FrmPsEstArticulos.h"
#include "till/lists/ListasBusqueda.h"
#include "till/login/IngresoCaja.h"

#include "common/DBCaptura.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/ArticulosPrueba.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <tuple>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// The hold number for the typed name MESA 4. NumeroEspera puts FAC_ESP and a blank before the
// name, and the rows are stored under that longer text, so queries use this constant while the
// dialog is given just the name.
const QString kMesa = QStringLiteral("FAC_ESP MESA 4");

// Fixture with a real capture screen and the application's own held-invoice dialog. Tests work at
// two levels: Aparcar, Elegir and Recuperar call the logic directly, while Pantalla opens the
// dialog and drives it with key presses. Both levels share one TFacturasEnEspera, the one inside
// FrmPsEstDocEnEspera, so a list loaded or positioned through E() is the list the dialog shows.
// Results are read back from the capture's data sets and from the store or station database.
class FacturasEnEspera : public prueba::CajaConArticulos {
protected:
    void SetUp() override {
        CajaConArticulos::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before dm_ and the capture are used.
        if (HasFatalFailure())
            return;
        PrepararCaptura();
        // Held headers refer to their shift.
        DatosTurno.Codigo = 1;
        // The shift row is looked up on each connection separately and added just where it is
        // missing, so a database that already has shift 1 does not get a second one.
        for (const auto& base : {dm_->ConexionAdmin(), dm_->ConexionEstacion()})
            if (Leer(base, QStringLiteral("SELECT CODIGO FROM TURNO WHERE CODIGO = 1")).isEmpty())
                Ejecutar(base, QStringLiteral("INSERT INTO TURNO (CODIGO, NOMBRE) VALUES (1, 'DIA')"));
        Estacion(QStringLiteral("UPDATE FUNCIONXTECLA SET ESTADO = 'A'"));
        // Seller 7 exists so that a recall can turn the bare code in a held header into a name.
        // LineasDesdeElCatalogo stores just the 7 and expects ANA PEREZ back.
        Estacion(
            QStringLiteral("INSERT INTO USUARIO (CODIGO, USUARIO, NOMBRES, APELLIDOS) VALUES (7, 'VEND', "
                           "'ANA', 'PEREZ')"));
        DatosCajero.Codigo = 12;
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        // The screen is built with cashier 12. From here the globals and the header row both say
        // shift 1 and cashier 1, so the header that gets parked refers to the shift row ensured
        // above.
        DatosTurno.Codigo = 1;
        DatosCajero.Codigo = 1;
        FijarMaestro("TURNO", 1);
        FijarMaestro("USUARIO", 1);
        // From here message boxes do not wait for a person: their text is appended to mensajes_
        // and their answer comes from respuestas_. A test fills respuestas_ just before the step
        // that will ask.
        prueba::ResponderConGuion(mensajes_, respuestas_);
        DatosVenta.ControlExistencia = QStringLiteral("N");
        // Linea types barcodes, so the search column has to be the barcode one. The current column
        // is cleared and then reset so that the entry picks up this default.
        C().ColumnaBusquedaDefecto = QStringLiteral("CODIGO_BARRAS");
        C().ColumnaBusquedaActual.clear();
        pantalla_->Entrada().RestablecerColumnaBusqueda();
        // The dialog is a global that this fixture does not create. E() dereferences it without a
        // check, so a null has to stop the test here.
        ASSERT_NE(FrmPsEstDocEnEspera, nullptr);
    }
    void TearDown() override {
        // The screen goes before the base TearDown runs. Left to the member's destructor, it would
        // outlive that call, because members are destroyed only with the fixture object.
        pantalla_.reset();
        CajaConArticulos::TearDown();
    }
    TCapturaVenta& C() { return pantalla_->Captura(); }
    datos::TClientDataSet& D() { return C().CdsDetalle; }
    TFacturasEnEspera& E() { return FrmPsEstDocEnEspera->Espera(); }
    // Types a barcode into the entry and returns the CONSECUTIVO of the line it made, which the
    // tests keep to find that line again after others are added or deleted.
    int Linea(const char* barras) { return prueba::LineaTecleada(pantalla_->Entrada(), C(), barras); }
    QString Maestro(const char* campo) { return C().CdsMaestro.FieldByName(QString::fromLatin1(campo)).AsString(); }
    void FijarMaestro(const char* campo, const QVariant& valor) {
        C().CdsMaestro.Edit();
        C().CdsMaestro.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        C().CdsMaestro.Post();
    }
    // The lines as CONSECUTIVO:TEXTO, the entry row included.
    QStringList LineasCaptura() {
        // Reads through the live detail set, not a copy, so the cursor moves. Code that needs a
        // particular line afterwards has to locate it again.
        QStringList r;
        for (D().First(); !D().Eof(); D().Next())
            r << D().FieldByName(QStringLiteral("CONSECUTIVO")).AsString() + u':' +
                     D().FieldByName(QStringLiteral("TEXTO")).AsString();
        return r;
    }
    // The line numero made a kit of two components (10 and 13), as a kit
    // line's rows hold them; its number.
    int Kit(int numero) {
        prueba::IrALinea(C(), numero);
        D().FieldByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("K"));
        D().Post();
        int i = 0;
        // Each tuple is component code, base and tax at 19 percent: 4000 gives 760 and a total of
        // 4760, 420 gives 79.8 and a total of 499.8.
        for (const auto& [codigo, base, iva] : {std::tuple{10, 4000.0, 760.0}, std::tuple{13, 420.0, 79.8}}) {
            datos::TClientDataSet& k = C().CdsKit;
            k.Append();
            // CONSECUTIVO_M ties a component to its kit line by number. When parking renumbers the
            // lines, this value has to follow, or the component would point at another line.
            k.FieldByName(QStringLiteral("CONSECUTIVO_M")).SetAsInteger(numero);
            k.FieldByName(QStringLiteral("CONSECUTIVO_KIT")).SetAsInteger(++i);
            k.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).SetAsInteger(codigo);
            k.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(1);
            k.FieldByName(QStringLiteral("CLASE")).SetAsInteger(1);
            k.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1);
            k.FieldByName(QStringLiteral("TF_IVA")).SetAsFloat(19);
            k.FieldByName(QStringLiteral("VR_BASE")).SetAsFloat(base);
            k.FieldByName(QStringLiteral("VR_IVA")).SetAsFloat(iva);
            k.FieldByName(QStringLiteral("VR_TOTAL")).SetAsFloat(base + iva);
            k.Post();
        }
        // Back to the entry row, which is the last one, so that the next Linea types there and not
        // over the kit line.
        D().Last();
        return numero;
    }
    QStringList KitCaptura() {
        QStringList r;
        datos::TClientDataSet& k = C().CdsKit;
        for (k.First(); !k.Eof(); k.Next())
            r << k.FieldByName(QStringLiteral("CONSECUTIVO_M")).AsString() + u'/' +
                     k.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsString();
        return r;
    }
    // Tax bases as rate|base|value, so rate 19 with base 4000 and value 760 reads
    // 19|4000.00|760.00. Amounts are fixed to two decimals so that tiny floating point differences
    // do not make equal bases look different.
    QStringList Bases() {
        QStringList r;
        datos::TClientDataSet& b = C().CdsBases;
        for (b.First(); !b.Eof(); b.Next())
            r << QStringLiteral("%1|%2|%3")
                     .arg(b.FieldByName(QStringLiteral("TARIFA")).AsFloat())
                     .arg(b.FieldByName(QStringLiteral("BASE")).AsFloat(), 0, 'f', 2)
                     .arg(b.FieldByName(QStringLiteral("VALOR")).AsFloat(), 0, 'f', 2);
        return r;
    }
    // Row counts of a held invoice as M (header), D (lines) and K (kit components). The header is
    // matched by NUMERO_ESPERA, the other two by NUMERO_FACTURA, because a parked invoice carries
    // its hold number there too. COUNT gives a row even for nothing, so the result has three
    // entries, for example M|0, D|0, K|0 once the invoice is gone.
    QStringList Retenidas(const QString& numero) {
        return FilasTienda(QStringLiteral("SELECT 'M', COUNT(*) FROM MOVIMIENTOM WHERE NUMERO_ESPERA = '%1' UNION ALL "
                                          "SELECT 'D', COUNT(*) FROM MOVIMIENTOD WHERE NUMERO_FACTURA = '%1' UNION ALL "
                                          "SELECT 'K', COUNT(*) FROM MOVIMIENTO_KIT WHERE NUMERO_FACTURA = '%1'")
                               .arg(numero));
    }
    // The sale parked under nombre by the logic; the capture then starts a new document.
    void Aparcar(const QString& nombre) {
        // Goes straight to the logic without opening the dialog. A failed ASSERT here ends this
        // helper, not the calling test, which then continues with nothing parked.
        QString error;
        ASSERT_TRUE(E().GuardarEnEspera(C(), 1, TFacturasEnEspera::NumeroEspera(nombre), error)) << error.toStdString();
        pantalla_->ReiniciarDocumento();
    }
    // Selects the held invoice numero in the list.
    void Elegir(const QString& numero) {
        // HayFacturasEnEspera does more than answer: it also fills CdsLista. It has to run before
        // Locate, and the row left current by Locate is the one Recuperar takes.
        ASSERT_TRUE(E().HayFacturasEnEspera());
        ASSERT_TRUE(E().CdsLista.Locate(QStringLiteral("NUMERO_ESPERA"), {numero}));
    }
    TResultadoEspera Recuperar(TCargaEspera carga = {}) {
        // A recall may ask whether to keep the customer on screen. Tests that do not care get the
        // answer no, which means the held invoice's customer.
        if (!carga.MantenerCliente)
            carga.MantenerCliente = [] { return false; };
        return E().RecuperarEnEspera(C(), carga);
    }
    // The held-invoice screen in mode modo, driven by accion once shown;
    // the boxes it showed.
    QStringList Pantalla(const QString& modo, std::function<void(QWidget*)> accion) {
        // Order matters: the list is reloaded for the chosen mode, accion is queued, and only then
        // does exec run, since exec does not return until the dialog closes. Boxes are cleared
        // before and after, so the returned ones belong to this showing and the next check starts
        // empty. What the dialog achieved is read from its Tag: 1 when done, 0 when refused or
        // left.
        mensajes_.clear();
        FrmPsEstDocEnEspera->Modo = modo;
        FrmPsEstDocEnEspera->Almacen = 1;
        FrmPsEstDocEnEspera->HayFacturasEnEspera();
        prueba::EnModal(std::move(accion));
        FrmPsEstDocEnEspera->exec();
        QStringList r = mensajes_;
        mensajes_.clear();
        return r;
    }
    // The same edit serves two modes: it takes the invoice name in Enviar and the till code in
    // Reasignar. Lookup is by object name, so renaming the widget makes this return null.
    static QLineEdit* Nombre(QWidget* w) { return w->findChild<QLineEdit*>(QStringLiteral("EdtNombre")); }
    static datos::TDBLista* Lista(QWidget* w) {
        return w->findChild<datos::TDBLista*>(QStringLiteral("DbtFacturaEnEspera"));
    }
    // Types texto into the name and presses Enter (function 12); Esc
    // (function 14) when the screen is still open afterwards.
    static std::function<void(QWidget*)> Teclear(const QString& texto) {
        // The text is captured by value because the function runs later, inside exec. setText sets
        // it in one go, trailing blanks included and without key presses, so a test about which
        // keys are accepted has to use keyClicks instead.
        return [texto](QWidget* w) {
            Nombre(w)->setText(texto);
            QTest::keyClick(Nombre(w), Qt::Key_Return);
            // A refused name leaves the dialog open. Without this Esc, exec would not return and
            // the test would hang.
            if (w->isVisible())
                QTest::keyClick(Nombre(w), Qt::Key_Escape);
        };
    }
    // The form in which a dialog's box is recorded, such as Error | text. fromUtf8 is needed
    // because types like Confirmación have accents. Boxes raised by the capture screen carry
    // kTituloCaja in place of the type.
    static QString Dlg(const char* tipo, const QString& texto) {
        return QString::fromUtf8(tipo) + QStringLiteral(" | ") + texto;
    }

    prueba::ImpresionCaja impresion_;
    // Answers for the coming boxes, first one first. SetUp hands this deque over once and tests
    // assign to it later, so it has to live as long as the boxes can appear.
    std::deque<int> respuestas_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
};

// Deleting two lines leaves a gap that parking must close. With lines numbered 1 to 5 and 3 and 4
// deleted, the kit on 5 is stored as 3 and its components move from 5/10 and 5/13 to 3 as well.
// The blank entry row is not stored.
TEST_F(FacturasEnEspera, AparcarNumeraLineasYKits) {
    Linea("7701");
    Linea("7703");
    const int tres = Linea("7701");
    const int cuatro = Linea("7703");
    const int kit = Kit(Linea("7701"));
    // The kit has to start above 3, the number it ends with. Otherwise the check on its stored
    // components would pass even without renumbering.
    ASSERT_GT(kit, 3);
    for (int n : {tres, cuatro}) {
        ASSERT_TRUE(D().Locate(QStringLiteral("CONSECUTIVO"), {n}));
        D().Delete();
    }
    // Deleting other lines does not touch the numbers on screen: the components still point at the
    // old number, so the change seen later comes from parking.
    ASSERT_EQ(KitCaptura(), (QStringList{QStringLiteral("%1/10").arg(kit), QStringLiteral("%1/13").arg(kit)}));
    EXPECT_TRUE(Pantalla(QStringLiteral("Enviar"), Teclear(QStringLiteral("MESA 4"))).isEmpty());
    EXPECT_EQ(FrmPsEstDocEnEspera->Tag, 1);
    // The held header has the hold number in NUMERO_FACTURA too, ESTADO 2 and the till that parked
    // it.
    EXPECT_EQ(
        FilasTienda(QStringLiteral("SELECT NUMERO_FACTURA, ESTADO, CAJA FROM MOVIMIENTOM WHERE NUMERO_ESPERA = '") +
                    kMesa + u'\''),
        QStringList{kMesa + QStringLiteral("|2|1")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT CONSECUTIVO, TEXTO FROM MOVIMIENTOD WHERE NUMERO_FACTURA = '") +
                          kMesa + QStringLiteral("' ORDER BY CONSECUTIVO")),
              (QStringList{QStringLiteral("1|ARROZ"), QStringLiteral("2|DULCE"), QStringLiteral("3|ARROZ")}));
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT CONSECUTIVO_M, CODIGO_CONCEPTO FROM MOVIMIENTO_KIT WHERE "
                                         "NUMERO_FACTURA = '") +
                          kMesa + QStringLiteral("' ORDER BY CODIGO_CONCEPTO")),
              (QStringList{QStringLiteral("3|10"), QStringLiteral("3|13")}));
    // Nothing of the payments or bases goes with it.
    EXPECT_EQ(
        FilasTienda(QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTO_BASES WHERE NUMERO_FACTURA = '") + kMesa + u'\''),
        QStringList{QStringLiteral("0")});
}

TEST_F(FacturasEnEspera, NombresRechazados) {
    Linea("7701");
    Aparcar(QStringLiteral("1"));
    Linea("7703");
    // With 1 already held, a trailing blank does not make a new name, though the message repeats
    // the name as typed, blank included. A name of blanks alone counts as empty.
    struct Caso {
        const char* tecleado;
        QString mensaje;
    } casos[] = {
        {"1", kMensajeNombreExiste + QStringLiteral("1")},
        {"1 ", kMensajeNombreExiste + QStringLiteral("1 ")},
        {"   ", kMensajeNombreVacio},
    };
    for (const Caso& k : casos) {
        EXPECT_EQ(Pantalla(QStringLiteral("Enviar"), Teclear(QString::fromLatin1(k.tecleado))),
                  QStringList{Dlg("Error", k.mensaje)})
            << k.tecleado;
        // A refusal leaves the sale on screen, which is why one typed sale is enough for the three
        // refusals and for the accepted name after them.
        EXPECT_EQ(FrmPsEstDocEnEspera->Tag, 0);
    }
    // The comparison is exact: another case is another name.
    EXPECT_EQ(Pantalla(QStringLiteral("Enviar"), Teclear(QStringLiteral("mesa"))), QStringList{});
    EXPECT_EQ(FrmPsEstDocEnEspera->Tag, 1);
}

// A failed write left the hold number and ESTADO 2 in the header and the
// lines renumbered, so the sale on screen was no longer the one typed.
TEST_F(FacturasEnEspera, ErrorAlAparcarDejaLaVenta) {
    // The deleted middle line leaves a gap, so parking has something to renumber in both the lines
    // and the kit. If that were not undone after the failure, the comparisons below would show it.
    Linea("7701");
    const int borrada = Linea("7703");
    Kit(Linea("7701"));
    ASSERT_TRUE(D().Locate(QStringLiteral("CONSECUTIVO"), {borrada}));
    D().Delete();
    // The exception has to exist before the trigger that names it. The trigger refuses kit rows
    // alone, so header and lines would go in without trouble, and the zero counts at the end prove
    // that they were rolled back together with the kit.
    Tienda(QStringLiteral("CREATE EXCEPTION E_KIT_ESPERA 'kit rechazado'"));
    Tienda(
        QStringLiteral("CREATE TRIGGER T_KIT_ESPERA FOR MOVIMIENTO_KIT BEFORE INSERT AS BEGIN EXCEPTION "
                       "E_KIT_ESPERA; END"));
    const QString numero = Maestro("NUMERO_FACTURA");
    // Snapshots with line numbers, taken after the deletion, so the gap itself must survive the
    // failed attempt.
    const QStringList lineas = LineasCaptura(), kit = KitCaptura();
    const QStringList boxes = Pantalla(QStringLiteral("Enviar"), Teclear(QStringLiteral("MESA 4")));
    ASSERT_EQ(boxes.size(), 1);
    // The database adds wording of its own around the exception text, so just the fixed start, the
    // trigger's text and the closing bracket are compared.
    EXPECT_TRUE(boxes[0].startsWith(Dlg("Error", kMensajeErrorGuardar))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QLatin1String("kit rechazado")));
    EXPECT_TRUE(boxes[0].endsWith(u')'));
    EXPECT_EQ(FrmPsEstDocEnEspera->Tag, 0);
    EXPECT_EQ(Maestro("NUMERO_FACTURA"), numero);
    EXPECT_EQ(Maestro("NUMERO_ESPERA"), QString());
    EXPECT_EQ(Maestro("ESTADO"), QStringLiteral("1"));
    EXPECT_EQ(LineasCaptura(), lineas);
    EXPECT_EQ(KitCaptura(), kit);
    EXPECT_EQ(Retenidas(kMesa), (QStringList{QStringLiteral("M|0"), QStringLiteral("D|0"), QStringLiteral("K|0")}));
}

TEST_F(FacturasEnEspera, ClienteDeLaFacturaOElActual) {
    // Held customer 111, customer on screen 222: answering no gives 111, yes gives 222. The name A
    // can be parked again in the second pass because the first recall removed its rows.
    for (const bool mantener : {false, true}) {
        Linea("7701");
        FijarMaestro("CLIENTE", QStringLiteral("111"));
        Aparcar(QStringLiteral("A"));
        FijarMaestro("CLIENTE", QStringLiteral("222"));
        Elegir(TFacturasEnEspera::NumeroEspera(QStringLiteral("A")));
        int preguntas = 0;
        TCargaEspera carga;
        // Counting the calls shows that the question is put exactly once per recall, whatever the
        // answer.
        carga.MantenerCliente = [&] {
            ++preguntas;
            return mantener;
        };
        ASSERT_EQ(Recuperar(carga), TResultadoEspera::Recuperada);
        EXPECT_EQ(preguntas, 1);
        EXPECT_EQ(Maestro("CLIENTE"), mantener ? QStringLiteral("222") : QStringLiteral("111"));
        // A recalled invoice must be an ordinary open one again: ESTADO goes from 2 back to 1 and
        // the hold number is emptied, in contrast to what parking wrote.
        EXPECT_EQ(Maestro("ESTADO"), QStringLiteral("1"));
        EXPECT_EQ(Maestro("NUMERO_ESPERA"), QString());
        pantalla_->ReiniciarDocumento();
    }
}

TEST_F(FacturasEnEspera, LineasDesdeElCatalogo) {
    // Consumption tax: ARROZ by value, DULCE by percentage (8).
    Estacion(
        QStringLiteral("UPDATE PRODUCTO SET CLASE_CONSUMO = 'V', VALOR_CONSUMO = 150, IVA_INCLUIDO = 'N', "
                       "REFERENCIA = 'NUEVA' WHERE CODIGO = 10"));
    Estacion(QStringLiteral("UPDATE PRODUCTO SET CLASE_CONSUMO = 'P', VALOR_CONSUMO = 8 WHERE CODIGO = 13"));
    Tienda(QStringLiteral("UPDATE PRODUCTO SET IVA_INCLUIDO = 'N', REFERENCIA = 'NUEVA' WHERE CODIGO = 10"));
    const QString n = QStringLiteral("FAC_ESP LIBRE");
    // The held invoice is written by hand so that its stored values can differ from the catalogue.
    // The header has seller code 7 without a name, and TODAY is the engine's own word for the
    // current date.
    Tienda(QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, CAJA, TURNO, USUARIO, ESTADO, "
                          "NUMERO_ESPERA, VENDEDOR, CLIENTE) VALUES (1, '%1', 'TODAY', 1, 1, 1, 2, '%1', 7, '')")
               .arg(n));
    const char* linea =
        "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, "
        "CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_TOTAL_CAPTURA, VALOR_CONSUMO, TARIFA_CONSUMO, "
        "VALOR_BASE, TARIFA_IVA, VALOR_IVA, IVA_EXCLUIDO) VALUES (1, '%1', %2)";
    for (const char* valores :
         {"1, 10, 1, 1, 'ARROZ', 2, 5000, 300, 99, 4000, 19, 760, 'N'",
          "2, 0, 0, 3, 'UNA NOTA', 1, 0, 0, 0, 0, 0, 0, 'N'", "4, 13, 1, 1, 'DULCE', 0, 0, 40, 0, 0, 19, 0, 'N'"})
        Tienda(QString::fromLatin1(linea).arg(n, QString::fromLatin1(valores)));
    Elegir(n);
    ASSERT_EQ(Recuperar(), TResultadoEspera::Recuperada);
    // The entry row after the last line, ready for typing.
    EXPECT_EQ(D().State(), datos::dsEdit);
    EXPECT_EQ(D().FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), 5);
    EXPECT_EQ(C().UltimoConsecutivoLinea, 5);
    EXPECT_EQ(Maestro("VENDEDOR"), QStringLiteral("7"));
    EXPECT_EQ(Maestro("NOMBRE_VENDEDOR"), QStringLiteral("ANA PEREZ"));
    // Looks the field up at each call, so it reads whichever line the latest Locate made current.
    auto campo = [this](const char* c) { return D().FieldByName(QString::fromLatin1(c)); };
    ASSERT_TRUE(D().Locate(QStringLiteral("CONSECUTIVO"), {1}));
    // The unit price is not stored but derived from the line total: 5000 for quantity 2 gives
    // 2500.
    EXPECT_DOUBLE_EQ(campo("VR_UNITARIO").AsFloat(), 2500);
    // ARROZ is now taxed by value, so it has no percentage and the stored 99 is dropped.
    // IVA_INCLUIDO and REFERENCIA below also come from the catalogue, since the held row was
    // inserted without them.
    EXPECT_DOUBLE_EQ(campo("TF_CONSUMO").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(campo("VR_CONSUMO").AsFloat(), 300);
    EXPECT_DOUBLE_EQ(campo("VR_CONSUMO_UND").AsFloat(), 300);
    EXPECT_EQ(campo("IVA_INCLUIDO").AsString(), QStringLiteral("N"));
    EXPECT_EQ(campo("REFERENCIA").AsString(), QStringLiteral("NUEVA"));
    EXPECT_EQ(campo("FIRME").AsString(), QStringLiteral("S"));
    // The comment line: its text and class, no quantity.
    ASSERT_TRUE(D().Locate(QStringLiteral("CONSECUTIVO"), {2}));
    EXPECT_EQ(campo("TEXTO").AsString(), QStringLiteral("UNA NOTA"));
    EXPECT_EQ(campo("CLASE").AsInteger(), 3);
    EXPECT_TRUE(campo("CANTIDAD").IsNull());
    // Quantity 0: unit price 0; consumption by percentage at today's rate.
    ASSERT_TRUE(D().Locate(QStringLiteral("CONSECUTIVO"), {4}));
    // The total is divided by the quantity to get the unit price, so quantity 0 needs a case of
    // its own. The rate 8 comes from the catalogue, not the stored 0, while the amount stays the
    // stored 40: 8 percent of a zero total would give 0.
    EXPECT_DOUBLE_EQ(campo("VR_UNITARIO").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(campo("TF_CONSUMO").AsFloat(), 8);
    EXPECT_DOUBLE_EQ(campo("VR_CONSUMO").AsFloat(), 40);
    EXPECT_EQ(Retenidas(n), (QStringList{QStringLiteral("M|0"), QStringLiteral("D|0"), QStringLiteral("K|0")}));
}

// The recall added every line to the bases and again through the
// recomputation; now one row a rate, each line counted once.
TEST_F(FacturasEnEspera, BasesComoAntesDeAparcar) {
    // Two rates: DULCE at 5 in the product list the screen loaded.
    auto& articulos = pantalla_->ListaArticulos()->Lista().CdsArticulos;
    ASSERT_TRUE(articulos.Locate(QStringLiteral("CODIGO"), {13}));
    // The product list is read-only on screen. It is opened just long enough to change the rate,
    // then closed again, so that the lines typed next are taxed at 5 for DULCE.
    articulos.SetReadOnly(false);
    articulos.Edit();
    articulos.FieldByName(QStringLiteral("TARIFA_IVA")).SetAsFloat(5);
    articulos.Post();
    articulos.SetReadOnly(true);
    // The rates come in the order 19, 5, 5, 19, so lines of one rate are not all adjacent. Two
    // rows in the bases show that a line is added to the existing row for its rate.
    Linea("7701");
    Linea("7703");
    Linea("7703");
    Linea("7701");
    const QStringList antes = Bases();
    ASSERT_EQ(antes.size(), 2);
    const QStringList kit = KitCaptura();
    Aparcar(QStringLiteral("BASES"));
    // The bases must be empty before the recall. Otherwise rows left over from the typed sale
    // could make the comparison below pass.
    EXPECT_TRUE(Bases().isEmpty());
    Elegir(TFacturasEnEspera::NumeroEspera(QStringLiteral("BASES")));
    ASSERT_EQ(Recuperar(), TResultadoEspera::Recuperada);
    EXPECT_EQ(Bases(), antes);
    EXPECT_EQ(KitCaptura(), kit);
}

TEST_F(FacturasEnEspera, OtraCajaYaLaTomo) {
    Linea("7701");
    Aparcar(QStringLiteral("DOBLE"));
    const QString n = TFacturasEnEspera::NumeroEspera(QStringLiteral("DOBLE"));
    // A second till on an attachment of its own claims it while this one
    // holds it: told at once, nothing loaded.
    fb::Database otraBase;
    // A separate attachment gives the second till transactions of its own, so its claim on the row
    // really conflicts with the first one's.
    otraBase.Open(dm_->ConexionAdmin());
    TFacturasEnEspera otra(otraBase, false);
    // A capture without a screen has to be prepared by hand: create the data sets, add the header,
    // then the blank entry row that the count of 1 below refers to.
    TCapturaVenta otraCaptura;
    otraCaptura.Crear();
    otraCaptura.AgregarEncabezado();
    otraCaptura.AgregarLineaVacia();
    Elegir(n);
    // The second till loads its list before the first one claims, so both show the invoice. It is
    // the only one held, so no Locate is needed here.
    ASSERT_TRUE(otra.HayFacturasEnEspera());
    // Starts at the opposite of the expected result, so the test fails if the callback never runs.
    TResultadoEspera segunda = TResultadoEspera::Recuperada;
    TCargaEspera carga;
    // AntesDeConfirmar runs inside the first recall, when the row is claimed but not yet
    // committed. That makes the overlap of the two tills certain without threads or timing.
    carga.AntesDeConfirmar = [&] { segunda = otra.RecuperarEnEspera(otraCaptura, {}); };
    ASSERT_EQ(Recuperar(carga), TResultadoEspera::Recuperada);
    EXPECT_EQ(segunda, TResultadoEspera::YaLlamada);
    // It was told at once: its claim does not wait for the row.
    EXPECT_EQ(otra.EsperaBloqueo(), fb::Transaction::kSinEspera);
    EXPECT_EQ(otraCaptura.CdsDetalle.RecordCount(), 1);
    // Once it is gone the second one finds nothing either.
    otra.CdsLista.First();
    // The second till's list has not been reloaded and still shows the invoice, although its rows
    // are deleted. A stale list must give the same answer as a lost claim.
    EXPECT_EQ(otra.RecuperarEnEspera(otraCaptura, {}), TResultadoEspera::YaLlamada);
    EXPECT_EQ(Retenidas(n), (QStringList{QStringLiteral("M|0"), QStringLiteral("D|0"), QStringLiteral("K|0")}));
}

// The recall deleted the held rows only after loading, but a load that
// failed half way must leave the invoice held and the capture empty.
TEST_F(FacturasEnEspera, CargaFallidaLaDejaEnEspera) {
    Linea("7701");
    Kit(Linea("7701"));
    // Counts the entry row as well, so it can be compared directly with the count after the
    // successful recall.
    const int filas = D().RecordCount();
    Aparcar(QStringLiteral("FALLA"));
    const QString n = TFacturasEnEspera::NumeroEspera(QStringLiteral("FALLA"));
    const QStringList retenidas = Retenidas(n);
    const QString numero = Maestro("NUMERO_FACTURA");
    Elegir(n);
    TCargaEspera carga;
    // Throws at the last point before the commit, with the loading already under way, so both the
    // database and the capture have something to undo.
    carga.AntesDeConfirmar = [] { throw plataforma::Error(QStringLiteral("falla de prueba")); };
    EXPECT_EQ(prueba::MensajeDeError([&] { Recuperar(carga); }), QStringLiteral("falla de prueba"));
    EXPECT_EQ(Retenidas(n), retenidas);
    // One row means just the entry row. The document on screen also keeps the number it had before
    // the failed recall.
    EXPECT_EQ(D().RecordCount(), 1);
    EXPECT_TRUE(C().CdsKit.IsEmpty());
    EXPECT_TRUE(C().CdsBases.IsEmpty());
    EXPECT_EQ(Maestro("NUMERO_FACTURA"), numero);
    // And it can be recalled afterwards.
    Elegir(n);
    EXPECT_EQ(Recuperar(), TResultadoEspera::Recuperada);
    EXPECT_EQ(D().RecordCount(), filas);
    EXPECT_EQ(C().CdsKit.RecordCount(), 2);
}

TEST_F(FacturasEnEspera, EliminarConLaTeclaSupr) {
    Linea("7701");
    Aparcar(QStringLiteral("BORRAR"));
    Linea("7703");
    Aparcar(QStringLiteral("QUEDA"));
    // The first pass answers no, the second yes. That the second pass can still locate BORRAR
    // proves that no deleted nothing.
    for (const int respuesta : {mrNo, mrYes}) {
        respuestas_ = {respuesta};
        const QStringList boxes = Pantalla(QStringLiteral("Traer"), [this](QWidget* w) {
            // The row is chosen with the dialog already open, because Pantalla reloads the list
            // before showing it and an earlier position would be lost.
            ASSERT_TRUE(E().CdsLista.Locate(QStringLiteral("NUMERO_ESPERA"),
                                            {TFacturasEnEspera::NumeroEspera(QStringLiteral("BORRAR"))}));
            QTest::keyClick(Lista(w), Qt::Key_Delete);
            QTest::keyClick(Lista(w), Qt::Key_Escape);
        });
        EXPECT_EQ(boxes, QStringList{Dlg("Confirmación", kPreguntaEliminarEspera)});
    }
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT NUMERO_ESPERA FROM MOVIMIENTOM WHERE NUMERO_ESPERA <> ''")),
              QStringList{TFacturasEnEspera::NumeroEspera(QStringLiteral("QUEDA"))});
    EXPECT_EQ(Retenidas(TFacturasEnEspera::NumeroEspera(QStringLiteral("BORRAR"))),
              (QStringList{QStringLiteral("M|0"), QStringLiteral("D|0"), QStringLiteral("K|0")}));
}

TEST_F(FacturasEnEspera, SalirDeEliminarConFacturas) {
    Linea("7701");
    Aparcar(QStringLiteral("X"));
    // Two ways out, two questions: Esc is answered no and the dialog stays open, then Enter is
    // answered yes and it closes. In this mode Enter leaves the screen and does not recall the
    // selected invoice.
    respuestas_ = {mrNo, mrYes};
    int tagAlNo = -1;
    const QStringList boxes = Pantalla(QStringLiteral("Eliminar"), [&tagAlNo](QWidget* w) {
        QTest::keyClick(Lista(w), Qt::Key_Escape);
        // Read while the dialog is still open, because the second exit sets it to 1. A refused
        // exit must leave it at 0.
        tagAlNo = FrmPsEstDocEnEspera->Tag;
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(Lista(w), Qt::Key_Return);
    });
    EXPECT_EQ(boxes,
              (QStringList{Dlg("Confirmación", kPreguntaSalirEliminar), Dlg("Confirmación", kPreguntaSalirEliminar)}));
    EXPECT_EQ(tagAlNo, 0);
    EXPECT_EQ(FrmPsEstDocEnEspera->Tag, 1);
    EXPECT_TRUE(FrmPsEstDocEnEspera->windowTitle().startsWith(QStringLiteral("Clic Supr")))
        << FrmPsEstDocEnEspera->windowTitle().toStdString();
}

TEST_F(FacturasEnEspera, ReasignarAOtraCaja) {
    Linea("7701");
    Aparcar(QStringLiteral("R1"));
    Linea("7703");
    Aparcar(QStringLiteral("R2"));
    // The target till has to be in CAJA. Till 2 is added here, while 77, tried first, has no row
    // and is refused.
    Tienda(QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (2, 'CAJA 2')"));
    // Letters do not reach the code.
    EXPECT_EQ(Pantalla(QStringLiteral("Reasignar"),
                       [](QWidget* w) {
                           // Real key presses, since the filtering of letters is what is being
                           // tested: of 7a7 just 77 remains.
                           QTest::keyClicks(Nombre(w), QStringLiteral("7a7"));
                           EXPECT_EQ(Nombre(w)->text(), QStringLiteral("77"));
                           QTest::keyClick(Nombre(w), Qt::Key_Return);
                           QTest::keyClick(Nombre(w), Qt::Key_Escape);
                       }),
              QStringList{Dlg("Información", kMensajeCajaNoExiste)});
    EXPECT_EQ(FrmPsEstDocEnEspera->Tag, 0);
    EXPECT_EQ(Pantalla(QStringLiteral("Reasignar"), Teclear(QStringLiteral("2"))),
              QStringList{Dlg("Información", kMensajeReasignadas + QStringLiteral("2)"))});
    EXPECT_EQ(FrmPsEstDocEnEspera->Tag, 1);
    // One group, till 2 with 2 invoices. An invoice left behind on till 1 would add a second row.
    EXPECT_EQ(
        FilasTienda(QStringLiteral("SELECT CAJA, COUNT(*) FROM MOVIMIENTOM WHERE NUMERO_ESPERA <> '' GROUP BY CAJA")),
        QStringList{QStringLiteral("2|2")});
}

TEST_F(FacturasEnEspera, CajaSinRedEnSuArchivoDelDia) {
    // A held invoice of the store database is not the offline till's.
    Linea("7701");
    Aparcar(QStringLiteral("TIENDA"));
    // Built with L, this instance works on the station's file, as the query below confirms. It has
    // to answer no here although the store database holds TIENDA.
    TFacturasEnEspera local(u'L');
    EXPECT_FALSE(local.HayFacturasEnEspera());
    Linea("7703");
    QString error;
    // Aparcar is not used because it parks through the dialog's instance, which writes to the
    // store database.
    ASSERT_TRUE(local.GuardarEnEspera(C(), 1, TFacturasEnEspera::NumeroEspera(QStringLiteral("LOCAL")), error))
        << error.toStdString();
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT NUMERO_ESPERA, ESTADO FROM MOVIMIENTOM WHERE NUMERO_ESPERA <> ''")),
              QStringList{QStringLiteral("FAC_ESP LOCAL|2")});
    ASSERT_TRUE(local.HayFacturasEnEspera());
    EXPECT_EQ(local.CdsLista.RecordCount(), 1);
    // And the store's list does not show the station file's.
    ASSERT_TRUE(E().HayFacturasEnEspera());
    EXPECT_EQ(E().CdsLista.RecordCount(), 1);
    EXPECT_EQ(E().CdsLista.FieldByName(QStringLiteral("NUMERO_ESPERA")).AsString(), QStringLiteral("FAC_ESP TIENDA"));
}

// ---- From the capture screen --------------------------------------------------------------

TEST_F(FacturasEnEspera, F7AparcaYF8LaTrae) {
    Linea("7701");
    Kit(Linea("7701"));
    FijarMaestro("VENDEDOR", 7);
    FijarMaestro("NOMBRE_VENDEDOR", QStringLiteral("ANA PEREZ"));
    const QString numero = Maestro("NUMERO_FACTURA");
    const QStringList lineas = LineasCaptura(), kit = KitCaptura();
    mensajes_.clear();
    // Queued first because EjecutarFuncion opens the dialog modally and returns only after it has
    // closed. Code 6 parks and code 7 recalls.
    prueba::EnModal(Teclear(QStringLiteral("F7")));
    pantalla_->EjecutarFuncion(6);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(D().RecordCount(), 1);
    EXPECT_TRUE(C().CdsKit.IsEmpty());
    // The new document has the same invoice number as before: the parked one was stored under its
    // hold number, so parking does not use up an invoice number.
    EXPECT_EQ(Maestro("NUMERO_FACTURA"), numero);
    EXPECT_EQ(Retenidas(QStringLiteral("FAC_ESP F7")),
              (QStringList{QStringLiteral("M|1"), QStringLiteral("D|2"), QStringLiteral("K|2")}));

    // When recalling there is nothing to type, so the name is hidden and Enter on the list takes
    // the current row.
    prueba::EnModal([](QWidget* w) {
        EXPECT_FALSE(Nombre(w)->isVisibleTo(w));
        QTest::keyClick(Lista(w), Qt::Key_Return);
    });
    pantalla_->EjecutarFuncion(7);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // The lines had no gap when parked, so renumbering changes nothing and the whole list, numbers
    // included, must come back equal.
    EXPECT_EQ(LineasCaptura(), lineas);
    EXPECT_EQ(KitCaptura(), kit);
    EXPECT_EQ(Maestro("VENDEDOR"), QStringLiteral("7"));
    EXPECT_EQ(pantalla_->findChild<QLabel*>(QStringLiteral("LbVendedor"))->text(),
              QStringLiteral("Vendedor: ANA PEREZ"));
    // The net total is a header value that has to be worked out again from the recalled lines. A
    // zero would mean they were loaded without recomputing.
    EXPECT_GT(C().CdsMaestro.FieldByName(QStringLiteral("TOTAL_NETO")).AsFloat(), 0);
    EXPECT_EQ(Retenidas(QStringLiteral("FAC_ESP F7")),
              (QStringList{QStringLiteral("M|0"), QStringLiteral("D|0"), QStringLiteral("K|0")}));
}

TEST_F(FacturasEnEspera, F8SinFacturasYF7SinLineas) {
    mensajes_.clear();
    pantalla_->EjecutarFuncion(7);
    EXPECT_EQ(mensajes_, QStringList{kTituloCaja + QStringLiteral(" | ") + kMensajeSinEspera});
    EXPECT_EQ(D().RecordCount(), 1);
    // An empty document is not parked: nothing opens.
    mensajes_.clear();
    // The document has just its blank entry row, so code 6 returns without a box and without
    // opening the dialog. No action is queued here because none should be needed.
    pantalla_->EjecutarFuncion(6);
    EXPECT_TRUE(mensajes_.isEmpty());
    EXPECT_FALSE(E().HayFacturasEnEspera());
}

// Codes 6 and 7 refused before their screen opens: nothing held, nothing
// recalled, the document as it was.
TEST_F(FacturasEnEspera, F7YF8RechazadosSinAbrirLaPantalla) {
    struct Caso {
        int codigo;
        bool cotizacion, separacion, devuelto;
        QString mensaje;
    };
    // The last case sets no flag at all: one typed line is enough for code 7 to refuse, because
    // recalling would replace the sale in progress.
    const std::vector<Caso> casos = {
        {6, true, false, false, QStringLiteral("No se pueden enviar documentos a espera en la cotización")},
        {6, false, true, false,
         QStringLiteral("No se pueden enviar documentos a espera en la separación de articulos")},
        {6, false, false, true,
         QStringLiteral("No se puede enviar la factura a espera ya que esta contiene productos devueltos.")},
        {7, true, false, false, QStringLiteral("No se pueden llamar documentos en espera en la cotización")},
        {7, false, true, false,
         QStringLiteral("No se pueden llamar documentos en espera en la separación de articulos")},
        {7, false, false, false,
         QStringLiteral("Debe terminar la factura que esta realizando o enviarla a espera antes de llamar una factura "
                        "en espera.")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensaje.toStdString());
        pantalla_->ReiniciarDocumento();
        const int linea = Linea("7701");
        if (caso.devuelto) {
            prueba::IrALinea(C(), linea);
            D().FieldByName(QStringLiteral("DEVUELTO")).SetAsString(QStringLiteral("S"));
            D().Post();
            // Back to the entry row and into edit, the state in which the capture waits for
            // typing. Posting the changed line left the cursor elsewhere.
            D().Last();
            D().Edit();
        }
        C().EnCotizacion = caso.cotizacion;
        C().EnSeparacion = caso.separacion;
        const QStringList lineas = LineasCaptura();
        mensajes_.clear();
        pantalla_->EjecutarFuncion(caso.codigo);
        EXPECT_EQ(mensajes_, QStringList{kTituloCaja + QStringLiteral(" | ") + caso.mensaje});
        EXPECT_EQ(LineasCaptura(), lineas);
        EXPECT_FALSE(E().HayFacturasEnEspera());
        // These flags belong to the capture, so they are cleared by hand, or one case's mode would
        // lead to the wrong refusal in the next.
        C().EnCotizacion = C().EnSeparacion = false;
    }
    // The returned line no longer returned: the sale is held.
    prueba::IrALinea(C(), 1);
    D().FieldByName(QStringLiteral("DEVUELTO")).SetAsString(QStringLiteral("N"));
    D().Post();
    D().Last();
    D().Edit();
    mensajes_.clear();
    prueba::EnModal(Teclear(QStringLiteral("DEV")));
    pantalla_->EjecutarFuncion(6);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(D().RecordCount(), 1);
    EXPECT_EQ(Retenidas(QStringLiteral("FAC_ESP DEV")).first(), QStringLiteral("M|1"));
}

TEST_F(FacturasEnEspera, F8TraeElClienteYElAvisoSigueLasFacturas) {
    Estacion(QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('9001', 'LUZ', 'MAR')"));
    auto* aviso = pantalla_->findChild<QLabel*>(QStringLiteral("LbMensaje4"));
    auto* cliente = pantalla_->findChild<QLineEdit*>(QStringLiteral("EdtCliente"));
    // isVisibleTo tells whether the label would show if the screen did, so the check holds even
    // when the screen itself is not on display. isVisible would then be false in either case.
    EXPECT_FALSE(aviso->isVisibleTo(pantalla_.get()));
    Linea("7701");
    FijarMaestro("CLIENTE", QStringLiteral("9001"));
    prueba::EnModal(Teclear(QStringLiteral("LUZ")));
    pantalla_->EjecutarFuncion(6);
    EXPECT_TRUE(C().FacturasEnEspera);
    EXPECT_TRUE(aviso->isVisibleTo(pantalla_.get()));
    EXPECT_EQ(Maestro("CLIENTE"), QString());

    // The held customer, not the empty one on screen.
    respuestas_ = {mrNo};
    mensajes_.clear();
    prueba::EnModal([](QWidget* w) { QTest::keyClick(Lista(w), Qt::Key_Return); });
    pantalla_->EjecutarFuncion(7);
    EXPECT_EQ(mensajes_.size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Maestro("CLIENTE"), QStringLiteral("9001"));
    // The full name is compared between the header, the label and the edit without fixing its
    // format. The check that it is not empty stops three blanks from passing as equal.
    EXPECT_EQ(Maestro("NOMBRECOMPLETO"), pantalla_->findChild<QLabel*>(QStringLiteral("LblNombreCliente"))->text());
    EXPECT_FALSE(Maestro("NOMBRECOMPLETO").isEmpty());
    EXPECT_EQ(cliente->text(), Maestro("NOMBRECOMPLETO"));
    // It was the last held invoice, so both the flag and the notice have to go off again after the
    // recall.
    EXPECT_FALSE(C().FacturasEnEspera);
    EXPECT_FALSE(aviso->isVisibleTo(pantalla_.get()));
}

TEST_F(FacturasEnEspera, F9CancelaElDocumento) {
    auto* cliente = pantalla_->findChild<QLineEdit*>(QStringLiteral("EdtCliente"));
    const QString pregunta = kTituloCaja + QStringLiteral(" | ¿Desea cancelar el documento que esta realizando?");
    struct Caso {
        const char* nombre;
        int respuesta;
        int busqueda;  // RgCliente: 0 identity, 1 name
        bool cotizacion;
        QString aviso;
    };
    const std::vector<Caso> casos = {
        {"No", mrNo, 0, false, {}},
        {"Si por identidad", mrYes, 0, false, QStringLiteral("Identidad del cliente")},
        {"Si por nombre", mrYes, 1, false, QStringLiteral("Nombre del cliente")},
        // Cancelling a quote once gave the next invoice the quote's number.
        {"Si en cotizacion", mrYes, 1, true, QStringLiteral("Nombre del cliente")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        pantalla_->ReiniciarDocumento();
        // Chosen before cancelling, because the customer box must come back with the hint of the
        // search in use, identity or name, and not with a fixed one.
        pantalla_->ElegirBusquedaCliente(caso.busqueda);
        Linea("7701");
        // A quote is imitated by the flag and a number of its own, so numero below is COT-77 and
        // the document after cancelling must show a different one.
        if (caso.cotizacion) {
            C().EnCotizacion = true;
            FijarMaestro("NUMERO_FACTURA", QStringLiteral("COT-77"));
        }
        const QString numero = Maestro("NUMERO_FACTURA");
        const QStringList lineas = LineasCaptura();
        respuestas_ = {caso.respuesta};
        mensajes_.clear();
        pantalla_->EjecutarFuncion(9);
        EXPECT_EQ(mensajes_, QStringList{pregunta});
        // Answering no must leave the lines as they were. The checks after this are about a fresh
        // document and do not apply.
        if (caso.respuesta == mrNo) {
            EXPECT_EQ(LineasCaptura(), lineas);
            continue;
        }
        EXPECT_EQ(D().RecordCount(), 1);
        EXPECT_EQ(cliente->placeholderText(), caso.aviso);
        EXPECT_TRUE(cliente->isEnabled());
        EXPECT_FALSE(C().EnCotizacion);
        EXPECT_FALSE(C().EnSeparacion);
        // The invoice keeps its number; a quote's is not carried over.
        if (caso.cotizacion)
            EXPECT_NE(Maestro("NUMERO_FACTURA"), numero);
        else
            EXPECT_EQ(Maestro("NUMERO_FACTURA"), numero);
    }
}

}  // namespace
