// Debit notes to e-invoices through function code 39 of a real capture
// screen on a started networked till (embedded engine, the clock on 7 March
// 2024): the invoices a note can go to, the missing day file, the CUFE
// steps, the header and lines loaded, and how the screen ends (its Tag).
#include "till/capture/FrmPsEstCaptura.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/returns/FrmPsEstNotaDebitoFactura.h"
#include "till/returns/NotaDebito.h"

#include "common/DBLista.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Reloj.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/CajaPrueba.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// Factura writes this same day as literal text in its SQL, so both have to change together.
const QDate kHoy(2024, 3, 7);

// Invoices are seeded with SQL, code 39 is run on the real capture screen, and the results are
// read back from the capture's datasets and from both databases. Estacion writes to the station
// file and Tienda to the store database. What the dialog did during a run is left in the members
// (tag_, pedidos_, elegidas_, lineas_) for the test to check afterwards.
class NotaDebito : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        IniciarVentaEl(kHoy);
        // A fatal failure inside IniciarVentaEl only ends that call; without this check the screen
        // would be built on a till that did not start.
        if (HasFatalFailure())
            return;
        // There is no WHERE, so every function row gets state 'A', the one for code 39 included.
        Estacion(QStringLiteral("UPDATE FUNCIONXTECLA SET ESTADO = 'A'"));
        // The store's debit-note definition and counter.
        Estacion(
            QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, "
                           "FDO_PREFIJO, FDO_MODULO) VALUES ('ND', 1, 1, 3, 'ND', 1)"));
        // Prefix and counter together give the number the tests expect for the first note, ND7.
        Tienda(
            QStringLiteral("UPDATE ALMACEN SET PREFIJO_NOTADEBITO_FE = 'ND', CONSECUTIVO_NOTADEBITO_FE = 7 "
                           "WHERE CODIGO = 1"));
        // RegRutas outlives the test and one test changes its Tipo, so the value is kept here for
        // TearDown to put back.
        tipo_ = RegRutas.Tipo;
        Estacion(
            QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, APELLIDOS) VALUES ('800', 'ANA', "
                           "'RUIZ')"));
        // Built last, when the note definition, the counter and the customer are already in the
        // databases. TerminarPrograma is replaced by an empty function so that the screen cannot
        // end the test process through it.
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        pantalla_->TerminarPrograma = [] {};
        prueba::ResponderConGuion(mensajes_, respuestas_);
    }
    void TearDown() override {
        // The screen goes first, while the till it works on is still up; the base class takes that
        // down last.
        pantalla_.reset();
        RegRutas.Tipo = tipo_;
        plataforma::LiberarReloj();
        CajaIniciada::TearDown();
    }
    TCapturaVenta& C() { return pantalla_->Captura(); }
    // Gives the field as text, which is why numeric fields such as TIPO_FACTURA are compared with
    // strings like "3".
    QString M(const char* campo) { return C().CdsMaestro.FieldByName(QString::fromLatin1(campo)).AsString(); }
    // Reading also empties the list. Called on its own it drops the earlier messages, so that the
    // next call returns just those of the step under test.
    QStringList Mensajes() {
        QStringList r = mensajes_;
        mensajes_.clear();
        return r;
    }
    // An invoice of today with one line of 3 units (300) and one of 1 (50).
    void Factura(const QString& numero, const QString& prefijo = QStringLiteral("FE"), const QString& relacion = {},
                 const QString& cufe = QStringLiteral("CUFE-1"), int tipo = 1) {
        // The first two arg calls fill %1 and %2; the last one fills %3 to %5 in a single pass.
        // The net total of 350 is the sum of the two lines below, 300 and 50.
        Estacion(QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, HORA, CAJA, TURNO, USUARIO, "
                                "TIPO_FACTURA, CLIENTE, TOTAL_NETO, PREFIJO_FE, MODULO_FE, OPERATION_TYPE, "
                                "DOC_RELACION, CUFE_ORIGEN, FECHA_TIMBRADO) VALUES (1, '%1', '2024-03-07', "
                                "'2024-03-07 10:00:00', 1, 1, 2, %2, '800', 350, '%3', 1, '10', '%4', '%5', "
                                "'2024-03-07 10:01:00')")
                     .arg(numero)
                     .arg(tipo)
                     .arg(prefijo, relacion, cufe));
        // Each text is a ready piece of SQL for six columns, from CONSECUTIVO to
        // VALOR_TOTAL_CAPTURA. The last two amounts differ on purpose (300 and 330 on the first
        // line), so a test can tell which of them was loaded.
        for (const char* valores : {"1, 900, 'CAMISA', 3, 300, 330", "2, 901, 'GORRA', 1, 50, 55"})
            Estacion(QStringLiteral("INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, "
                                    "CODIGO_CONCEPTO, TEXTO, CANTIDAD, VALOR_TOTAL, VALOR_TOTAL_CAPTURA, "
                                    "CLASE_CONCEPTO, SUBCODIGO) VALUES (1, '%1', %2, %3, 1, 1)")
                         .arg(numero)
                         .arg(tipo)
                         .arg(QString::fromLatin1(valores)));
    }
    // Runs code 39 with accion on its screen, shown.
    void Codigo39(const std::function<void(TFrmPsEstNotaDebitoFactura&)>& accion) {
        bool mostrada = false;
        // Takes the place of showing the dialog and waiting for a user: the action runs inside the
        // hook and control then goes back to code 39. The hook refers to locals of this call, so
        // every run of code 39 has to install its own.
        pantalla_->MostrarDialogoCodigo = [&](QDialog& d) {
            mostrada = true;
            // The cast to a reference throws if code 39 brings up some other dialog, which fails
            // the test at once.
            auto& nota = dynamic_cast<TFrmPsEstNotaDebitoFactura&>(d);
            // Answers with cufeTecleado_ and counts the call, so a test can also show that nobody
            // was asked. An empty text stands for a CUFE not given.
            nota.PedirCufe = [this] {
                ++pedidos_;
                return cufeTecleado_;
            };
            // Replaces the choice of lines: it notes what was offered as "line:balance", for
            // example "1:2", and accepts it unchanged.
            nota.ElegirLineas = [this](datos::TClientDataSet& lineas) {
                ++elegidas_;
                lineas_ = {};
                for (lineas.First(); !lineas.Eof(); lineas.Next())
                    lineas_ << lineas.FieldByName(QStringLiteral("CONSECUTIVO")).AsString() + QLatin1Char(':') +
                                   lineas.FieldByName(QStringLiteral("SALDO")).AsString();
                return true;
            };
            nota.show();
            accion(nota);
            // Copied while the dialog is certain to exist; the tests read it after code 39 has
            // finished.
            tag_ = nota.Tag;
            return 0;
        };
        pantalla_->EjecutarFuncion(39);
        EXPECT_TRUE(mostrada);
    }
    static QStringList Numeros(TFrmPsEstNotaDebitoFactura& n) {
        QStringList r;
        auto& ds = n.Nota().Base.CdsFacturas;
        // With no file for the chosen day the dataset is not open, and the list is then empty
        // rather than an error.
        if (!ds.Active())
            return r;
        for (ds.First(); !ds.Eof(); ds.Next())
            r << ds.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
        // The loop leaves the cursor past the end; it goes back to the first invoice because the
        // dialog works on this same dataset.
        ds.First();
        return r;
    }
    static void Elegir(TFrmPsEstNotaDebitoFactura& n, const QString& numero) {
        // The double-click handler takes no argument and works on the current record, so the
        // cursor has to be on the invoice first. If the number is not listed, only this helper is
        // left and no click is made.
        ASSERT_TRUE(n.Nota().Base.CdsFacturas.Locate(QStringLiteral("NUMERO_FACTURA"), {numero}));
        n.VstFacturaDblClick();
    }

    prueba::ImpresionCaja impresion_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    std::deque<int> respuestas_;
    QString cufeTecleado_;
    // -1 is none of the Tag values the tests expect (0, 1 and 2), so a run that never reached the
    // dialog cannot pass for one of them.
    int pedidos_ = 0, elegidas_ = 0, tag_ = -1;
    QStringList lineas_;
    QChar tipo_;
};

TEST_F(NotaDebito, SoloFacturasElectronicasConLineasSinDevolver) {
    Factura(QStringLiteral("FE1"));
    Factura(QStringLiteral("FE2"));
    // Marks both lines of FE2 as returned, which leaves nothing for a note to go to.
    Estacion(QStringLiteral("UPDATE MOVIMIENTOD SET DEV_PARCIAL = 'S' WHERE NUMERO_FACTURA = 'FE2'"));
    // FE3 and FE5 differ from FE1 in their related document: the number of a whole return takes
    // FE3 off the list, while the mark DEV-PARCIAL leaves FE5 on it.
    Factura(QStringLiteral("FE3"), QStringLiteral("FE"), QStringLiteral("DEV-01-00000001"));
    Factura(QStringLiteral("FE5"), QStringLiteral("FE"), QStringLiteral("DEV-PARCIAL"));
    // The other two exclusions: P4 has no e-invoice prefix, and the last one has the prefix but
    // its own number is that of a return.
    Factura(QStringLiteral("P4"), QString());
    Factura(QStringLiteral("DEV-01-00000002"));
    Codigo39([&](TFrmPsEstNotaDebitoFactura& n) {
        // The order counts too: FE5 is expected before FE1, although FE1 was stored first.
        EXPECT_EQ(Numeros(n), (QStringList{QStringLiteral("FE5"), QStringLiteral("FE1")}));
        EXPECT_EQ(n.CmbBxDiscrepancy().currentText(), QStringLiteral("Intereses"));
        EXPECT_EQ(n.CmbBxDiscrepancy().count(), 4);
    });
}

TEST_F(NotaDebito, FechaSinArchivo) {
    Codigo39([&](TFrmPsEstNotaDebitoFactura& n) {
        // One step back from the fixed day lands on 6 March, for which the test has no day file.
        n.CambiarFecha(-1);
        const QDate ayer = kHoy.addDays(-1);
        EXPECT_EQ(n.StatusBar().currentMessage(), MensajeArchivoFaltante(ayer, NombreArchivoDia(RegRutas.Caja, ayer)));
        EXPECT_TRUE(Numeros(n).isEmpty());
        Mensajes();
        // Called directly, not through Elegir, because there is no invoice to stand on; the dialog
        // has to answer with the message and keep its Tag at 0.
        n.VstFacturaDblClick();
        EXPECT_EQ(Mensajes(), QStringList{QStringLiteral("Información | ") + kMensajeNotaDebitoSinFacturas});
    });
    EXPECT_EQ(tag_, 0);
}

TEST_F(NotaDebito, LineaParcialmenteDevueltaConSuSaldo) {
    // Type 2 instead of the usual 1, so that the header check below can show where the invoice's
    // own type goes.
    Factura(QStringLiteral("FE5"), QStringLiteral("FE"), QStringLiteral("DEV-PARCIAL"), QStringLiteral("CUFE-5"), 2);
    Estacion(
        QStringLiteral("INSERT INTO DEV_PARCIAL (DEP_NUMERO_DEVOLUCION, DEP_NUMERO_FACTURA, DEP_TIPO_FACTURA, "
                       "DEP_CONSECUTIVO, DEP_CODIGO, DEP_SUBCODIGO, DEP_CANTIDAD) VALUES ('DEV-01-00000003', "
                       "'FE5', 2, 1, 900, 1, 1)"));
    Codigo39([&](TFrmPsEstNotaDebitoFactura& n) {
        // Index 2 is the third reason, which reaches the header as DEVOLUCION_TAG 3 with the text
        // "Cambio del valor".
        n.CmbBxDiscrepancy().setCurrentIndex(2);
        Elegir(n, QStringLiteral("FE5"));
    });
    EXPECT_EQ(tag_, 1);
    EXPECT_EQ(pedidos_, 0);  // a stored CUFE never asks
    EXPECT_EQ(lineas_, (QStringList{QStringLiteral("1:2"), QStringLiteral("2:1")}));
    // TIPO_FACTURA becomes 3 for the note, while the invoice's type 2 moves to FUNDACION. The
    // stored CUFE fills both CUFE fields, and the number is the store's prefix plus its counter,
    // not that of the invoice.
    const struct {
        const char* campo;
        const char* valor;
    } cabecera[] = {{"TIPO_FACTURA", "3"},
                    {"FUNDACION", "2"},
                    {"OPERATION_TYPE", "30"},
                    {"DEVOLUCION_TAG", "3"},
                    {"DEVOLUCION_DESC", "Cambio del valor"},
                    {"NUMERO_FACTURA", "ND7"},
                    {"DOC_ORIGEN", "FE5"},
                    {"CUFE_ORIGEN", "CUFE-5"},
                    {"VALOR_CUFE", "CUFE-5"},
                    {"CLIENTE", "800"},
                    {"NOMBRECOMPLETO", "ANA RUIZ"}};
    for (const auto& c : cabecera)
        EXPECT_EQ(M(c.campo), QString::fromUtf8(c.valor)) << c.campo;
    auto& d = C().CdsDetalle;
    // The two lines, then the note's entry line in edit, in sub-mode 10.
    ASSERT_EQ(d.RecordCount(), 3);
    EXPECT_EQ(d.State(), datos::dsEdit);
    EXPECT_TRUE(d.FieldByName(QStringLiteral("TEXTO")).AsString().isEmpty());
    EXPECT_EQ(d.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), 3);
    EXPECT_EQ(C().UltimoConsecutivoLinea, 3);
    EXPECT_EQ(C().ModoCaptura, 10);
    // Moves off the entry line, so the checks that read the current record, such as its state and
    // empty text, have to come before this.
    ASSERT_TRUE(d.Locate(QStringLiteral("CONSECUTIVO"), {1}));
    // The remaining quantity with the whole invoice line's total.
    EXPECT_EQ(d.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(), 2);
    EXPECT_EQ(d.FieldByName(QStringLiteral("VR_TOTAL")).AsFloat(), 330);
    // The unit value comes from the whole line, 330 / 3 = 110. Dividing by the remaining quantity
    // would give 165.
    EXPECT_EQ(d.FieldByName(QStringLiteral("VR_UNITARIO")).AsFloat(), 110);
    EXPECT_EQ(d.FieldByName(QStringLiteral("VR_BRUTO")).AsFloat(), 300);
    auto* titulo = pantalla_->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->text(), kEtiquetaNotaDebito);
}

TEST_F(NotaDebito, SinCufeNoCargaNada) {
    // No related document and no CUFE, so the dialog has to ask for one.
    Factura(QStringLiteral("FE1"), QStringLiteral("FE"), QString(), QString());
    cufeTecleado_.clear();
    Codigo39([&](TFrmPsEstNotaDebitoFactura& n) {
        Mensajes();
        Elegir(n, QStringLiteral("FE1"));
        EXPECT_EQ(Mensajes(), QStringList{QStringLiteral("Información | ") + kMensajeNotaDebitoSinCufe});
    });
    // Asked once and no lines offered: the CUFE step comes before the choice of lines, and a
    // refusal there stops everything after it.
    EXPECT_EQ(pedidos_, 1);
    EXPECT_EQ(elegidas_, 0);
    EXPECT_EQ(tag_, 0);
    EXPECT_NE(M("TIPO_FACTURA"), QStringLiteral("3"));
    // A typed CUFE goes into the header.
    cufeTecleado_ = QStringLiteral("CUFE-TECLEADO");
    // Runs on the same screen and invoice, which also shows that the refused attempt left both
    // usable.
    Codigo39([&](TFrmPsEstNotaDebitoFactura& n) { Elegir(n, QStringLiteral("FE1")); });
    EXPECT_EQ(tag_, 1);
    EXPECT_EQ(M("CUFE_ORIGEN"), QStringLiteral("CUFE-TECLEADO"));
}

TEST_F(NotaDebito, EscapeSegunDondeSeOprime) {
    Factura(QStringLiteral("FE1"));
    // The same key ends with different tags: 2 from the invoice list, 0 from the reason box or the
    // date. The next test shows what leaving from the list does to the capture.
    Codigo39([&](TFrmPsEstNotaDebitoFactura& n) { QTest::keyClick(&n.VstFactura(), Qt::Key_Escape); });
    EXPECT_EQ(tag_, 2);
    Codigo39([&](TFrmPsEstNotaDebitoFactura& n) { QTest::keyClick(&n.CmbBxDiscrepancy(), Qt::Key_Escape); });
    EXPECT_EQ(tag_, 0);
    Codigo39([&](TFrmPsEstNotaDebitoFactura& n) { QTest::keyClick(n.QvFecha().Edicion(), Qt::Key_Escape); });
    EXPECT_EQ(tag_, 0);
}

// Code 39 refuses before its screen without a debit-note definition, and
// after it on a networked till without a counter; a till connected by file
// keeps the loaded number; Esc in the list restarts the capture.
TEST_F(NotaDebito, RechazosYFinalesDelCodigo39) {
    Factura(QStringLiteral("FE1"));
    auto* titulo = pantalla_->findChild<QLabel*>(QStringLiteral("Label1"));
    auto* cliente = pantalla_->findChild<QLineEdit*>(QStringLiteral("EdtCliente"));
    ASSERT_TRUE(titulo && cliente);
    // A second store row, needed by the case "solo otro almacen": store 0 keeps its counter at 7
    // while store 1 has none, and that must still count as having no counter.
    Tienda(
        QStringLiteral("INSERT INTO ALMACEN (CODIGO, DESCRIPCION, IDENTIFICACION) VALUES (0, 'TIENDA NORTE', "
                       "'900123457')"));
    // The letter and colon at the start of preparar choose the database and are cut off before the
    // SQL runs; an empty text prepares nothing. An empty numero means the capture has to end
    // restarted, any other is the number the note must show.
    const struct Caso {
        const char* nombre;
        const char* preparar;  // on the station file (E) or the store (T)
        QChar tipo;            // RegRutas.Tipo
        bool escape;           // Esc in the invoice list
        bool mostrada;
        QString mensaje;  // the one box shown
        QString numero;   // of the note left on screen; empty: restarted
    } casos[] = {
        {"sin definicion", "E:DELETE FROM FEL_DOCUMENTOS WHERE FDO_CLASE = 3", u'C', false, false,
         QStringLiteral("Error | ") + kMensajeNotaDebitoSinDefinicion, QString()},
        {"definicion inactiva", "E:UPDATE FEL_DOCUMENTOS SET FDO_ACTIVO = 0", u'C', false, true, QString(),
         QStringLiteral("ND7")},
        {"sin consecutivo", "T:UPDATE ALMACEN SET CONSECUTIVO_NOTADEBITO_FE = NULL", u'C', false, true,
         QStringLiteral("Error | ") + kMensajeNotaDebitoSinConsecutivo, QString()},
        // Another store's counter is not this store's.
        {"solo otro almacen", "T:UPDATE ALMACEN SET CONSECUTIVO_NOTADEBITO_FE = NULL WHERE CODIGO = 1", u'C', false,
         true, QStringLiteral("Error | ") + kMensajeNotaDebitoSinConsecutivo, QString()},
        {"caja por archivos", "T:UPDATE ALMACEN SET CONSECUTIVO_NOTADEBITO_FE = NULL", u'L', false, true, QString(),
         QStringLiteral("FE1")},
        {"escape en la lista", "", u'C', true, true, QString(), QString()},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        // A case may delete or change the definition or the counter, so both are restored before
        // the next one is prepared. The update has no WHERE and sets the counter of both stores to
        // 7.
        Estacion(QStringLiteral("DELETE FROM FEL_DOCUMENTOS"));
        Estacion(
            QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, "
                           "FDO_PREFIJO, FDO_MODULO) VALUES ('ND', 1, 1, 3, 'ND', 1)"));
        Tienda(QStringLiteral("UPDATE ALMACEN SET PREFIJO_NOTADEBITO_FE = 'ND', CONSECUTIVO_NOTADEBITO_FE = 7"));
        const QString preparar = QString::fromLatin1(k.preparar);
        if (preparar.startsWith(u'E'))
            Estacion(preparar.mid(2));
        else if (preparar.startsWith(u'T'))
            Tienda(preparar.mid(2));
        // Set before the restart, so the new document and code 39 both run under the same kind of
        // till.
        RegRutas.Tipo = k.tipo;
        pantalla_->ReiniciarDocumento();
        // The number of the fresh document. A refused or abandoned note has to end with this same
        // number on screen.
        const QString antes = M("NUMERO_FACTURA");
        bool mostrada = false;
        pantalla_->MostrarDialogoCodigo = [&](QDialog& d) {
            mostrada = true;
            auto& nota = dynamic_cast<TFrmPsEstNotaDebitoFactura&>(d);
            nota.ElegirLineas = [](datos::TClientDataSet&) { return true; };
            nota.show();
            if (k.escape)
                QTest::keyClick(&nota.VstFactura(), Qt::Key_Escape);
            else
                Elegir(nota, QStringLiteral("FE1"));
            return 0;
        };
        Mensajes();
        pantalla_->EjecutarFuncion(39);
        // Tells the two kinds of refusal apart: a missing definition stops code 39 before its
        // dialog, a missing counter only once the invoice has been chosen.
        EXPECT_EQ(mostrada, k.mostrada);
        EXPECT_EQ(Mensajes(), k.mensaje.isEmpty() ? QStringList() : QStringList{k.mensaje});
        if (k.numero.isEmpty()) {
            // A new document of the till's kind, the customer box back.
            EXPECT_EQ(C().EtiquetaDocumento, kEtiquetaFactura);
            EXPECT_EQ(titulo->text(), kEtiquetaFactura);
            EXPECT_NE(M("TIPO_FACTURA"), QStringLiteral("3"));
            EXPECT_NE(C().ModoCaptura, 10);
            // A restarted capture has just its entry line; a loaded note has three, the two of the
            // invoice plus the entry line.
            EXPECT_EQ(C().CdsDetalle.RecordCount(), 1);
            EXPECT_TRUE(cliente->isEnabled());
            EXPECT_EQ(M("NUMERO_FACTURA"), antes);
        } else {
            EXPECT_EQ(M("NUMERO_FACTURA"), k.numero);
            EXPECT_EQ(M("DOC_ORIGEN"), QStringLiteral("FE1"));
            EXPECT_EQ(C().EtiquetaDocumento, kEtiquetaNotaDebito);
            EXPECT_EQ(titulo->text(), kEtiquetaNotaDebito);
            EXPECT_EQ(C().ModoCaptura, 10);
            EXPECT_EQ(C().CdsDetalle.RecordCount(), 3);
            EXPECT_FALSE(cliente->isEnabled());
            EXPECT_EQ(cliente->text(), QStringLiteral("ANA RUIZ"));
        }
        // A loaded note leaves the capture in sub-mode 10; going back to 0 keeps that from
        // reaching the next case.
        C().ModoCaptura = 0;
    }
}

// Two debit notes saved one after the other take consecutive numbers of the
// store's counter.
TEST_F(NotaDebito, DosNotasTomanNumerosSeguidos) {
    Factura(QStringLiteral("FE1"));
    QStringList impresas;
    // Takes the place of printing and reports success. The number is read at the moment of
    // printing, so the list shows what the paper would carry: 'N' plus "ND7" is noted as "NND7".
    pantalla_->Grabacion().Avisos.Imprimir = [&](QChar clase, int, bool) {
        impresas << QString(clase) + M("NUMERO_FACTURA");
        return true;
    };
    for (const char* numero : {"ND7", "ND8"}) {
        SCOPED_TRACE(numero);
        // Every note starts from a fresh document; the same invoice FE1 can take both, since the
        // first note does not remove it from the list.
        pantalla_->ReiniciarDocumento();
        Codigo39([&](TFrmPsEstNotaDebitoFactura& n) { Elegir(n, QStringLiteral("FE1")); });
        ASSERT_EQ(tag_, 1);
        EXPECT_EQ(M("NUMERO_FACTURA"), QString::fromLatin1(numero));
        ASSERT_TRUE(pantalla_->GrabarDocumento(u'N'))
            << pantalla_->Grabacion().Error().toStdString() << Mensajes().join(u'\n').toStdString();
    }
    EXPECT_EQ(impresas, (QStringList{QStringLiteral("NND7"), QStringLiteral("NND8")}));
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT NUMERO_FACTURA FROM MOVIMIENTOM WHERE TIPO_FACTURA = 3 ORDER BY "
                                           "NUMERO_FACTURA")),
              (QStringList{QStringLiteral("ND7"), QStringLiteral("ND8")}));
    // Each save moves the counter by one, 7 to 8 and 8 to 9, so it ends one past the last number
    // stored.
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT CONSECUTIVO_NOTADEBITO_FE FROM ALMACEN WHERE CODIGO = 1")),
              QStringList{QStringLiteral("9")});
}

// Regression: a debit note kept the number read when it was opened, so two tills stored one number.
// The screen's note opened as ND7 while another till stored ND7 (the
// counter now 8) is stored as ND8, says so and moves the counter to 9;
// with the counter row held by another till past the wait, the bounded
// tries end in the message and nothing changes.
TEST_F(NotaDebito, LaGrabacionNumeraConElContadorDeEseMomento) {
    Factura(QStringLiteral("FE1"));
    auto* numero = pantalla_->findChild<QLabel*>(QStringLiteral("LblNumero"));
    ASSERT_NE(numero, nullptr);
    QStringList avisos;
    TGrabacionDocumento& g = pantalla_->Grabacion();
    g.Avisos.Imprimir = [](QChar, int, bool) { return true; };
    g.Avisos.AvisoConsecutivo = [&](const QString& texto) { avisos << texto; };
    // The assertions leave only this lambda. The number is checked both in the header and on the
    // label, because a save has to keep the two equal.
    const auto abrir = [&] {
        pantalla_->ReiniciarDocumento();
        Codigo39([&](TFrmPsEstNotaDebitoFactura& n) { Elegir(n, QStringLiteral("FE1")); });
        ASSERT_EQ(tag_, 1);
        ASSERT_EQ(M("NUMERO_FACTURA"), QStringLiteral("ND7"));
        ASSERT_EQ(numero->text(), QStringLiteral("ND7"));
    };
    const auto notas = [&] {
        return FilasEstacion(QStringLiteral("SELECT NUMERO_FACTURA FROM MOVIMIENTOM WHERE TIPO_FACTURA = 3"));
    };
    const auto contador = [&] {
        return FilasTienda(QStringLiteral("SELECT CONSECUTIVO_NOTADEBITO_FE FROM ALMACEN WHERE CODIGO = 1"));
    };

    // The counter row held by another till's open save.
    abrir();
    // A connection of its own, so that its open transaction competes with the screen's save as
    // another till's would.
    fb::Database otra;
    otra.Open(dm_->ConexionAdmin());
    fb::Transaction retenida(otra);
    retenida.StartTransaction();
    // Setting the counter to itself changes no value but makes this transaction the holder of the
    // row until it ends.
    fb::Query q(otra, retenida,
                QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_NOTADEBITO_FE = CONSECUTIVO_NOTADEBITO_FE WHERE "
                               "CODIGO = 1"));
    q.ExecQuery();
    // With no wait each try fails at once on the held row, so the test runs through all of them
    // without delay.
    g.EsperaBloqueo = fb::Transaction::kSinEspera;
    Mensajes();
    EXPECT_FALSE(pantalla_->GrabarDocumento(u'N'));
    EXPECT_EQ(Mensajes(), QStringList{kTituloCaja + QStringLiteral(" | ") + kMensajeSinConsecutivo});
    // The count ends one above the limit, which shows that the tries were used up and not cut
    // short by some other error.
    EXPECT_EQ(g.Intentos(), kIntentosGrabacion + 1);
    EXPECT_TRUE(notas().isEmpty());
    EXPECT_EQ(contador(), QStringList{QStringLiteral("7")});
    // The note stays on screen with its number, so the second save below can use it without
    // opening it again.
    EXPECT_EQ(M("NUMERO_FACTURA"), QStringLiteral("ND7"));
    EXPECT_EQ(numero->text(), QStringLiteral("ND7"));
    EXPECT_TRUE(avisos.isEmpty());
    // Frees the row; the update that follows needs it, and the counter is still 7 at this point.
    retenida.Rollback();

    // Another till stored ND7 while this note was on screen.
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_NOTADEBITO_FE = 8 WHERE CODIGO = 1"));
    g.EsperaBloqueo = fb::Transaction::kEsperaPredeterminada;
    ASSERT_TRUE(pantalla_->GrabarDocumento(u'N')) << g.Error().toStdString() << Mensajes().join(u'\n').toStdString();
    EXPECT_EQ(g.NumeroFinal(), QStringLiteral("ND8"));
    EXPECT_EQ(numero->text(), QStringLiteral("ND8"));
    EXPECT_EQ(avisos, QStringList{kMensajeConsecutivoUsado.arg(QStringLiteral("ND7"), QStringLiteral("ND8"))});
    // A single row: the failed save left nothing behind, and the second stored the note just once,
    // under its new number.
    EXPECT_EQ(notas(), QStringList{QStringLiteral("ND8")});
    EXPECT_EQ(contador(), QStringList{QStringLiteral("9")});
}

}  // namespace
