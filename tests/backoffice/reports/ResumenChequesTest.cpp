// The business summary (option 236) and the cheque control (option 237)
// offscreen through the menu on copies of the shared install with the
// sales of VentasModalidad.h (stores 1 and 3, 10 and 11 June 2024), their
// VAT bases, an inventory of June, the notebooks of a customer and a
// supplier, and cheques of every state in both stores:
//   store 1: "C" deposited 5 June (100, before the range), 20 June (200,
//            after it) and 10 June (400, F1-2's, within it); "I" 300 and
//            "S" 500 within; "P" 600 and "D" 700 within (numbers CH1nn);
//   store 3: "C" 1,000 and "S" 2,000 within the range, "I" 3,000.
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/reports/FrmPsControlCheques.h"
#include "backoffice/reports/FrmPsResumenNegocio.h"
#include "common/QVChComboBox.h"
#include "platform/Reloj.h"
#include "printing/PreviewInformes.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/backoffice/inventory/TiendaInventario.h"
#include "tests/backoffice/reports/AyudasConsulta.h"
#include "tests/backoffice/reports/VentasModalidad.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {

// Each test opens one of the two screens by its option number, drives it through its buttons,
// menus, trees or keys, and compares the figures, lists, printed text or stored rows with sums
// worked out by hand from the seeded data. The fixture loads that data again before each test, so
// a test may change a cheque without disturbing the next. Messages the program raises collect in
// mensajes_, which the tests compare with the exact text they expect or require to be empty. The
// summary tests also watch a count of readings, since the screen must not read again while its
// inputs stay the same.
QUORVI_ENTORNO(new prueba::EntornoQt);

// A cheque of an invoice: store, invoice, item, value, state, deposit date.
QString Cheque(int almacen, const char* factura, int item, int valor, const char* estado, const char* consignacion) {
    // The number joins store and item, so store 1 with item 10 gives CH110 and store 3 with item
    // 12 gives CH312. Items start at 10 in the calls below, and a store and item pair must not
    // repeat, because the tests find a cheque by its number alone. The payment kind is fixed at 4,
    // the same value the UPDATE in SetUp looks for.
    return QStringLiteral(
               "INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR, "
               "TIPO_FACTURA, ENTIDAD, NUMERO, TITULAR, ESTADO_CHEQUE, FECHA_CONSIGNACION) VALUES (%1, '%2', "
               "4, %3, %4, 1, 903, 'CH%1%3', 'TITULAR %3', '%5', '%6')")
        .arg(almacen)
        .arg(QLatin1String(factura))
        .arg(item)
        .arg(valor)
        .arg(QLatin1String(estado), QLatin1String(consignacion));
}

// The installation, the SQL helpers, the work folder and the message list come from the base
// class, so its SetUp has to run first. What is added here is the data both screens read and short
// helpers to work them.
class ResumenCheques : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        prueba::CargarVentasModalidad(inst_.BaseTienda());
        for (const QString& s : prueba::SentenciasTiendaInventario())
            Ejecutar(s);
        // The statements run in list order, and the UPDATE must stay first. It takes every payment
        // of kind 4 in the table, which at that point means those of the loaded sales; after the
        // inserts it would turn all the added cheques into "C" with one same date. Two dates carry
        // an hour (14:00 on the 10th, 09:00 on the 11th) to show that the range covers the whole
        // of its last day and to fix the order within a day.
        const QStringList datos = {
            // F1-2's cheque is the one within the range.
            QStringLiteral("UPDATE MOVIMIENTO_MODPAGOS SET FECHA_CONSIGNACION = '2024-06-10 14:00:00', "
                           "ESTADO_CHEQUE = 'C' WHERE MODALIDAD_PAGO = 4"),
            Cheque(1, "F1-1", 10, 100, "C", "2024-06-05"),
            Cheque(1, "F1-1", 11, 200, "C", "2024-06-20"),
            Cheque(1, "F1-1", 12, 300, "I", "2024-06-11 09:00:00"),
            Cheque(1, "F1-3", 13, 500, "S", "2024-06-10"),
            Cheque(1, "F1-3", 14, 600, "P", "2024-06-11"),
            Cheque(1, "F1-3", 15, 700, "D", "2024-06-10"),
            Cheque(3, "F3-1", 10, 1000, "C", "2024-06-10"),
            Cheque(3, "F3-1", 11, 2000, "S", "2024-06-11"),
            Cheque(3, "F3-1", 12, 3000, "I", "2024-06-11"),
            QStringLiteral("INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, TARIFA, BASE, VALOR) "
                           "VALUES (1, 'F1-1', 1, 19, 1000, 190)"),
            QStringLiteral("INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, TARIFA, BASE, VALOR) "
                           "VALUES (1, 'F1-2', 2, 0, 2000, 0)"),
            QStringLiteral("INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, TARIFA, BASE, VALOR) "
                           "VALUES (1, 'F1-3', 1, 0, 800, 0)"),
            QStringLiteral("INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, TARIFA, BASE, VALOR) "
                           "VALUES (3, 'F3-1', 1, 5, 1000, 50)"),
            prueba::EntradaDirecta(QStringLiteral("EB  00000001"), QStringLiteral("2024-06-01"), 10),
            prueba::EntradaDirecta(QStringLiteral("EB  00000002"), QStringLiteral("2024-06-10"), 5),
            QStringLiteral("INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, FECHA_VENCE, "
                           "DOCUMENTO, DEBITO, CREDITO) VALUES (1, '8001', '2024-05-01', '2024-05-01', '2024-05-31', "
                           "'F1-0', 500, 0)"),
            QStringLiteral("INSERT INTO CUADERNO_CLIENTES (ALMACEN, CLIENTE, FECHA, FECHA_MOVIMIENTO, FECHA_VENCE, "
                           "DOCUMENTO, DEBITO, CREDITO) VALUES (1, '8001', '2024-06-10', '2024-06-10', '2024-07-20', "
                           "'F1-1', 300, 0)"),
            QStringLiteral("INSERT INTO PROVEEDOR (IDENTIFICACION, NOMBRE) VALUES ('800100', 'PROVEEDOR UNO')"),
            QStringLiteral(
                "INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA, FECHA_MOVIMIENTO, FECHA_VENCE, "
                "DOCUMENTO_ORIGEN, DEBITO, CREDITO) VALUES (1, '800100', '2024-03-01', '2024-03-01', "
                "'2024-03-01', 'EB  00000001', 750.5, 0)"),
        };
        for (const QString& s : datos)
            Ejecutar(s);
        // The tests open screens by option number, so the options have to be registered before the
        // first AbrirPantalla.
        RegistrarPantallasBackroom();
    }

    TFrmPsResumenNegocio* AbrirResumen() { return AbrirPantalla<TFrmPsResumenNegocio>(236); }
    TFrmPsControlCheques* AbrirCheques() { return AbrirPantalla<TFrmPsControlCheques>(237); }
    static void Consultar(TFrmPsResumenNegocio* f, const QDate& desde = QDate(2024, 6, 10),
                          const QDate& hasta = QDate(2024, 6, 11)) {
        // Both dates are set before the click because the query takes its range from the editors
        // when the button is pressed. The defaults are the two days of the sales, so a test names
        // a date just when it wants another range. Messages are left to the caller to check.
        f->CxFechaInicio()->setDate(desde);
        f->CxFechaFinal()->setDate(hasta);
        QTest::mouseClick(f->CxBtnConsultar(), Qt::LeftButton);
        prueba::Esperar();
    }
    static QString Texto(TFrmPsResumenNegocio* f, const char* nombre) {
        // A label that does not exist gives a text no figure can equal, so the comparison fails
        // and shows the cause instead of the test crashing on a null pointer.
        QLabel* l = f->Cifra(QLatin1String(nombre));
        return l ? l->text() : QStringLiteral("<sin etiqueta>");
    }
    static QStringList Textos(TModeloConsulta& m, const char* campo) { return prueba::TextosColumna(m, campo); }
    // Puts the grid's cursor on the cheque of that number.
    static void Enfocar(TFrmPsControlCheques* f, const QString& numero) {
        // The menu actions work on the cheque under the cursor, so a test must call this before it
        // triggers one. The search compares the displayed number. If it is not in the list the
        // test is marked as failed but goes on, with the cursor left where it was.
        TModeloConsulta& m = f->Modelo();
        const int c = m.ColumnaDeCampo(QStringLiteral("NUMERO"));
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.index(r, c).data().toString() == numero) {
                f->TvCheques()->setCurrentIndex(m.index(r, c));
                return;
            }
        ADD_FAILURE() << "sin cheque " << numero.toStdString();
    }
};

// ---- Business summary ------------------------------------------------------------

TEST_F(ResumenCheques, ElResumenAbreEnVentasSinConsultar) {
    TFrmPsResumenNegocio* f = AbrirResumen();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), u"Resumen Negocio");
    EXPECT_EQ(f->CxFechaFinal()->date(), plataforma::Hoy());
    EXPECT_EQ(f->CbAlmacen()->Items(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    // The marked items are positions in the list, not store codes: "0" is the first item, store 1.
    // MarcarItem takes the same positions, so marking item 1 chooses store 3.
    EXPECT_EQ(f->CbAlmacen()->ItemsMarcados(), QStringList{QStringLiteral("0")});
    EXPECT_EQ(f->PgcResumen()->currentIndex(), int(TFrmPsResumenNegocio::Ventas));
    // Opening the screen must not run the query; the count stays at 0 until the user asks for it.
    EXPECT_EQ(f->Consulta().Lecturas(), 0);
    EXPECT_FALSE(f->Consulta().qryModalidadPago.Active());
    // The navigation bar shows one page at a time.
    f->show();
    prueba::Esperar();
    // The signal is emitted directly, which runs the bar's handler without having to find the
    // item's place on the screen.
    emit f->DxNavBar()->itemClicked(f->ItemPagina(TFrmPsResumenNegocio::Cheques), 0);
    EXPECT_EQ(f->PgcResumen()->currentIndex(), int(TFrmPsResumenNegocio::Cheques));
    // Empty means that nothing has been read yet. After a reading, a sum with no cheques shows
    // "0", as store 3 does in the figures test.
    EXPECT_TRUE(Texto(f, "vValorChequesPorConsignar").isEmpty());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ResumenCheques, ConsultarDosVecesConLoMismoLeeUnaVez) {
    TFrmPsResumenNegocio* f = AbrirResumen();
    ASSERT_NE(f, nullptr);
    Consultar(f);
    ASSERT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(f->Consulta().Lecturas(), 1);
    // Same store and same dates, so the second click is answered from what was already read and
    // the count stays at 1.
    Consultar(f);
    EXPECT_EQ(f->Consulta().Lecturas(), 1);
    // Another store or another date reads again.
    f->CbAlmacen()->MarcarItem(0, false);
    f->CbAlmacen()->MarcarItem(1, true);
    Consultar(f);
    EXPECT_EQ(f->Consulta().Lecturas(), 2);
    // Just the first date moves, from the 10th to the 9th; one changed input is enough for a new
    // reading.
    Consultar(f, QDate(2024, 6, 9));
    EXPECT_EQ(f->Consulta().Lecturas(), 3);
    // No store marked: nothing is read.
    f->CbAlmacen()->MarcarItem(1, false);
    // The date is new as well, so the unchanged count of 3 comes from the refusal and not from
    // inputs that match the last reading.
    Consultar(f, QDate(2024, 6, 8));
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kMensajeSinAlmacenResumen});
    EXPECT_EQ(f->Consulta().Lecturas(), 3);
}

TEST_F(ResumenCheques, CifrasDeLaTiendaElegida) {
    TFrmPsResumenNegocio* f = AbrirResumen();
    ASSERT_NE(f, nullptr);
    f->show();
    Consultar(f);
    ASSERT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // Store 1's cheques only, each in its sum.
    EXPECT_EQ(Texto(f, "vValorChequesPorConsignar"), u"400");
    EXPECT_EQ(Texto(f, "vValorChequesFV"), u"200");
    EXPECT_EQ(Texto(f, "vValorChequesFechasV"), u"100");
    EXPECT_EQ(Texto(f, "vValorChequesConsignados"), u"500");
    EXPECT_EQ(Texto(f, "vValorChequesConDificultad"), u"300");
    // Sales of store 1: 3,800 gross, 200 VAT.
    EXPECT_EQ(Texto(f, "LblVrTotal"), u"3,800.00");
    EXPECT_EQ(Texto(f, "LblVrNeto"), u"4,000.00");
    EXPECT_FALSE(f->Cifra(QStringLiteral("LblTotalPagado"))->isVisibleTo(f));
    EXPECT_FALSE(f->Cifra(QStringLiteral("LblTopeMaximo"))->isVisibleTo(f));
    // The two rows at rate 0 (2,000 and 800) fall into one line with a name instead of a
    // percentage, so three bases make two rates.
    EXPECT_EQ(Textos(f->ModeloTarifas(), "NombreTarifa"),
              (QStringList{QStringLiteral("Excentos y excluidos"), QStringLiteral("19 %")}));
    EXPECT_EQ(f->ModeloTarifas().TextoPie(QStringLiteral("NombreTarifa")), u"No tarifas:  2");
    EXPECT_EQ(f->ModeloTarifas().TextoPie(QStringLiteral("BASE")), u"3,800");
    // The payments of the range, the added cheques among them.
    EXPECT_EQ(f->ModeloModalidad().TextoPie(QStringLiteral("VALORNETO")), u"6,400");
    EXPECT_EQ(f->ModeloModalidad().TextoPie(QStringLiteral("PORCENTAJE")), u"100.00 %");
    for (int p : {TFrmPsResumenNegocio::Ventas, TFrmPsResumenNegocio::Inventario,
                  TFrmPsResumenNegocio::ClientesProveedores, TFrmPsResumenNegocio::Cheques}) {
        f->MostrarPagina(p);
        // The page number goes into the capture's name, so the four do not overwrite each other.
        // The temporary QByteArray lives until the end of the statement, which keeps the pointer
        // good during the call.
        prueba::CapturarConsulta(f->window(), QByteArray("resumen_").append(QByteArray::number(p)).constData());
    }
    // Store 3: its own cheques.
    f->CbAlmacen()->MarcarItem(0, false);
    f->CbAlmacen()->MarcarItem(1, true);
    Consultar(f);
    EXPECT_EQ(Texto(f, "vValorChequesPorConsignar"), u"1,000");
    EXPECT_EQ(Texto(f, "vValorChequesConsignados"), u"2,000");
    EXPECT_EQ(Texto(f, "vValorChequesConDificultad"), u"3,000");
    EXPECT_EQ(Texto(f, "vValorChequesFV"), u"0");
    EXPECT_EQ(Textos(f->ModeloTarifas(), "NombreTarifa"), QStringList{QStringLiteral("5 %")});
}

TEST_F(ResumenCheques, ElResumenImpresoComoElEsperado) {
    // The clock is fixed before the screen opens so that any date or hour the report prints agrees
    // with the stored text on whatever day the test runs.
    plataforma::RelojFijo reloj(QDateTime(QDate(2024, 6, 12), QTime(8, 30, 15)));
    TFrmPsResumenNegocio* f = AbrirResumen();
    ASSERT_NE(f, nullptr);
    f->CxFechaInicio()->setDate(QDate(2024, 6, 10));
    f->CxFechaFinal()->setDate(QDate(2024, 6, 11));
    // Printing is asked for without "Consultar" first. The screen has to read by itself, which is
    // the one reading expected below.
    emit f->DxNavBar()->itemClicked(f->ItemImprimir(), 0);
    prueba::Esperar();
    ASSERT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(f->Consulta().Lecturas(), 1);
    ASSERT_NE(f->VistaResumen(), nullptr);
    const QString pdf = carpeta_ + QStringLiteral("/resumen.pdf");
    ASSERT_TRUE(f->VistaResumen()->SalvarInforme(pdf, impresion::FormatoInforme::Pdf));
    // An optional copy for looking at the report by eye. QFile::copy does not replace an existing
    // file, so an older capture has to be deleted to get a new one.
    if (const QString capturas = qEnvironmentVariable("QUORVI_CAPTURAS"); !capturas.isEmpty())
        QFile::copy(pdf, capturas + QStringLiteral("/resumen_negocio.pdf"));
    // The text is put in a steady form before comparing: blank lines go, ends are trimmed and a
    // run of two or more spaces becomes exactly two. "Total       3,800" turns into "Total
    // 3,800", so a small shift in column width does not fail the test, while the gap between
    // columns still shows.
    QStringList lineas;
    for (int n = 1; n <= prueba::LeerInfoPdf(pdf).paginas; ++n)
        for (const QString& l : prueba::TextoPaginaPdf(pdf, n).split(u'\n'))
            if (!l.trimmed().isEmpty())
                lineas << l.trimmed().replace(QRegularExpression(QStringLiteral("\\s{2,}")), QStringLiteral("  "));
    const QString obtenido = lineas.join(u'\n') + u'\n';
    // With this variable set, the run writes the expected file from its own output and then
    // compares against it, so it passes whatever the report says; the new file has to be read by a
    // person. The QFile closes at the end of the block, which puts the text on disk before it is
    // opened again below.
    if (!qEnvironmentVariableIsEmpty("QUORVI_GRABAR_DORADOS")) {
        QFile g(QStringLiteral(ESPERADO_DIR "/resumen_negocio_pdf.txt"));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(obtenido.toUtf8());
    }
    QFile esperado(QStringLiteral(ESPERADO_DIR "/resumen_negocio_pdf.txt"));
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    EXPECT_EQ(obtenido, QString::fromUtf8(esperado.readAll()));
    f->VistaResumen()->close();
    // "Resumen" again with the same inputs reads nothing more.
    f->ImprimirResumen();
    prueba::Esperar();
    EXPECT_EQ(f->Consulta().Lecturas(), 1);
    ASSERT_NE(f->VistaResumen(), nullptr);
    f->VistaResumen()->close();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// ---- Cheque control ---------------------------------------------------------------

TEST_F(ResumenCheques, ChequesPorConsignarYUnDevueltoSaleDeLaLista) {
    TFrmPsControlCheques* f = AbrirCheques();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), u"Control de cheques");
    f->show();
    prueba::Esperar();
    TModeloConsulta& m = f->Modelo();
    // Every store's cheques to deposit.
    EXPECT_EQ(Textos(m, "NUMERO"), (QStringList{QStringLiteral("CH110"), QStringLiteral("CH310"),
                                                QStringLiteral("0012"), QStringLiteral("CH111")}));
    EXPECT_EQ(m.TextoPie(QStringLiteral("NUMERO")), u"No Cheques:  4");
    EXPECT_EQ(m.TextoPie(QStringLiteral("VALOR")), u"1,700");
    EXPECT_TRUE(f->TvCheques()->isColumnHidden(m.ColumnaDeCampo(QStringLiteral("cBanco"))));
    prueba::CapturarConsulta(f->window(), "cheques");
    // Cheque 0012 is the one of F1-2, which came with the sales and was set to "C" in SetUp.
    Enfocar(f, QStringLiteral("0012"));
    f->MnuDevueltos()->trigger();
    prueba::Esperar();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_FALSE(Textos(m, "NUMERO").contains(QStringLiteral("0012")));
    EXPECT_EQ(Textos(m, "NUMERO").size(), 3);
    // The state is read back from the table, since leaving the list would not prove that the
    // change was stored.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTADO_CHEQUE FROM MOVIMIENTO_MODPAGOS WHERE NUMERO = '0012'")), u"D");
    // "(Todos)" lists every state, with its names.
    emit f->DxTvEstado()->itemClicked(f->Nodo(QString()), 0);
    // Ten cheques are the six added to store 1, the three of store 3 and 0012, now returned.
    EXPECT_EQ(Textos(m, "NUMERO").size(), 10);
    QStringList estados = Textos(m, "cNombreEstadoCheque");
    estados.removeDuplicates();
    // Duplicates are dropped and the names sorted, so the check does not depend on the order of
    // the list. The empty name is that of the two "S" cheques, and it sorts first.
    estados.sort();
    EXPECT_EQ(estados, (QStringList{QString(), QStringLiteral("Devuelto"), QStringLiteral("Incobrable"),
                                    QStringLiteral("Pago"), QStringLiteral("Por Consignar")}));
    // The root stands for "Por Consignar".
    emit f->DxTvEstado()->itemClicked(f->DxTvEstado()->topLevelItem(0), 0);
    // Three and not four, because 0012 is in state "D" by now.
    EXPECT_EQ(Textos(m, "NUMERO").size(), 3);
    emit f->DxTvEstado()->itemClicked(f->Nodo(QStringLiteral("I")), 0);
    // Both are of 11 June; the one of store 3 is at midnight and the other at 09:00, so it comes
    // first.
    EXPECT_EQ(Textos(m, "NUMERO"), (QStringList{QStringLiteral("CH312"), QStringLiteral("CH112")}));
}

TEST_F(ResumenCheques, DiscriminarAgrupaPorEstado) {
    TFrmPsControlCheques* f = AbrirCheques();
    ASSERT_NE(f, nullptr);
    TModeloConsulta& m = f->Modelo();
    f->show();
    prueba::Esperar();
    // The shortcut is sent as a key to the grid, which therefore needs the focus; this tests the
    // key binding together with the action.
    f->TvCheques()->setFocus();
    QTest::keyClick(f->TvCheques(), Qt::Key_D, Qt::ControlModifier);
    prueba::Esperar();
    // The list opens with the four cheques to deposit, but grouping by state makes sense over all
    // of them, so turning it on widens the list to the ten. Here 0012 is still "C", as each test
    // starts from fresh data: 2 + 1 + 2 + 1 + 4 = 10.
    ASSERT_TRUE(f->MnuDiscriminar()->isChecked());
    QStringList grupos;
    for (int g = 0; g < m.Grupos(); ++g)
        grupos << m.TextoDeGrupo(g) + u'=' + m.TextoPieGrupo(g, QStringLiteral("NUMERO"));
    // The states "S" no screen sets have no name: their group comes first.
    EXPECT_EQ(
        grupos,
        (QStringList{QStringLiteral("ESTADO : =No Cheques: 2"), QStringLiteral("ESTADO : Devuelto=No Cheques: 1"),
                     QStringLiteral("ESTADO : Incobrable=No Cheques: 2"), QStringLiteral("ESTADO : Pago=No Cheques: 1"),
                     QStringLiteral("ESTADO : Por Consignar=No Cheques: 4")}));
    // The footer of the whole list has two spaces before the count, where those of the groups have
    // one.
    EXPECT_EQ(m.TextoPie(QStringLiteral("NUMERO")), u"No Cheques:  10");
    // "Imprimir" (Ctrl+I): the store's heading and the title over the groups.
    {
        auto impresora = std::make_unique<prueba::ImpresoraFalsa>();
        // The reference is taken before the pointer is moved into the installed printer. It stays
        // valid because the object itself does not move, but it must not be used after this block,
        // where the installed printer ends.
        prueba::ImpresoraFalsa& falsa = *impresora;
        falsa.carpetaPdf = carpeta_;
        // The fake answers the print settings as accepted, so no dialog waits for a person.
        falsa.alMostrarAjustes = [](impresion::TRangoPaginas*) { return true; };
        prueba::ImpresoraInstalada instalada(std::move(impresora));
        // The key has to print once and straight to the printer; the PDF the fake leaves stands
        // for the paper.
        QTest::keyClick(f->TvCheques(), Qt::Key_I, Qt::ControlModifier);
        ASSERT_EQ(falsa.archivosPdf.size(), 1);
        const QString pagina = prueba::TextoPaginaPdf(falsa.archivosPdf.front(), 1);
        for (const char* esperado : {"TIENDA CENTRO", "Control de cheques", "ESTADO : Incobrable", "No Cheques: 2"})
            EXPECT_TRUE(pagina.contains(QLatin1String(esperado))) << esperado << "\n" << pagina.toStdString();
    }
    // Off: no groups, and the list it showed stays.
    f->MnuDiscriminar()->trigger();
    EXPECT_EQ(m.Grupos(), 0);
    // Grouping widened the list from 4 to 10, and turning it off does not narrow it again.
    EXPECT_EQ(Textos(m, "NUMERO").size(), 10);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ResumenCheques, LaObservacionQuedaEnLaBase) {
    TFrmPsControlCheques* f = AbrirCheques();
    ASSERT_NE(f, nullptr);
    f->show();
    prueba::Esperar();
    TModeloConsulta& m = f->Modelo();
    const int obs = m.ColumnaDeCampo(QStringLiteral("OBSERVACION"));
    // The amount must stay read-only; the remark is the column this test goes on to edit.
    EXPECT_FALSE(m.flags(m.index(0, m.ColumnaDeCampo(QStringLiteral("VALOR")))) & Qt::ItemIsEditable);
    Enfocar(f, QStringLiteral("CH110"));
    const QModelIndex celda = m.index(f->TvCheques()->currentIndex().row(), obs);
    f->TvCheques()->setCurrentIndex(celda);
    // The editor is the line edit the view creates as a child while a cell is being edited, so it
    // can be looked up just after this call.
    f->TvCheques()->edit(celda);
    prueba::Esperar();
    auto* editor = f->TvCheques()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->maxLength(), 100);
    QTest::keyClicks(editor, QStringLiteral("Consignar el lunes"));
    // Return ends the editing and hands the text to the model. The table is looked at after the
    // screen has closed, so the test does not say at which of the two steps the text is written.
    QTest::keyClick(editor, Qt::Key_Return);
    prueba::Esperar();
    // The guarded pointer turns null when the widget is destroyed. That proves the screen really
    // closed and was not kept open by a question; from then on f points to nothing and must not be
    // used.
    QPointer<QWidget> w = f;
    f->Cerrar();
    prueba::Esperar();
    ASSERT_TRUE(w.isNull());
    EXPECT_EQ(Valor(QStringLiteral("SELECT OBSERVACION FROM MOVIMIENTO_MODPAGOS WHERE NUMERO = 'CH110'")),
              u"Consignar el lunes");
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(ResumenCheques, UnChequeRetenidoPorOtraPantallaDaElMensaje) {
    TFrmPsControlCheques* f = AbrirCheques();
    ASSERT_NE(f, nullptr);
    // A second transaction changes the same row and stays open, which keeps the row locked for the
    // screen. It has to live until the rollback below; ended earlier, there would be no conflict
    // to test. The count of 1 confirms that a row was really taken.
    TTransaccionPantalla otra(DMGlobal());
    ASSERT_EQ(
        fb::Ejecutar(otra.Transaccion(), QStringLiteral("UPDATE MOVIMIENTO_MODPAGOS SET OBSERVACION = 'otra pantalla' "
                                                        "WHERE NUMERO = 'CH110'")),
        1);
    Enfocar(f, QStringLiteral("CH110"));
    const QStringList antes = Textos(f->Modelo(), "NUMERO");
    f->MnuPagados()->trigger();
    prueba::Esperar();
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Error | ") + kMensajeBloqueo});
    // After the failed change the list must be the same and the dataset back in browse state; left
    // in edit, it would carry the rejected change into the user's next action.
    EXPECT_EQ(Textos(f->Modelo(), "NUMERO"), antes);
    EXPECT_EQ(f->Cheques()->Tabla().State(), datos::dsBrowse);
    // The rollback also discards the other remark. The cheque still in "C" then shows that nothing
    // of the failed payment reached the table.
    otra.Deshacer();
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTADO_CHEQUE FROM MOVIMIENTO_MODPAGOS WHERE NUMERO = 'CH110'")), u"C");
}

TEST_F(ResumenCheques, LasOpcionesAbrenSusPantallas) {
    for (int opcion : {236, 237}) {
        // Both screens are taken through their common base, and each is closed before the next
        // opens, so neither depends on the other.
        TFrmConsultaBase* f = AbrirPantalla<TFrmConsultaBase>(opcion);
        ASSERT_NE(f, nullptr) << opcion;
        EXPECT_FALSE(f->Rechazada());
        f->Cerrar();
        prueba::Esperar();
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

}  // namespace
