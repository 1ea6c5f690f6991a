// The documents of a chosen day: the day file's name and texts alone; then,
// on a started networked till (embedded engine) with the clock on 7 March
// 2024, the opening of past and today's files (update, grants, e-invoicing
// tables, test mode), the reload of saved documents into a real capture
// screen, the reprint and filing screens with the capture's print recorded,
// and function codes 27 and 40 from the capture screen; the unsent
// e-documents resent to the loopback fake provider and code 41; last, the grants
// through the loopback server.
#include "till/capture/FrmPsEstCaptura.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/documents/DocumentosDia.h"
#include "till/documents/FrmPsEstImpresion.h"
#include "till/documents/FrmPsEstRadicarPdf.h"
#include "till/einvoice/FrmPsEstDocumentosSinEnviar.h"
#include "till/einvoice/ServicioFE.h"
#include "till/einvoice/TimbradoFE.h"
#include "till/printing/DatosImpresionCaja.h"
#include "till/returns/FrmPsEstFechaFacturaDevolucion.h"

#include "common/ClavesRegistro.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "common/UntFechasQuorvi.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Registro.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "printing/ImpresionDocumentos.h"
#include "tests/printing/FormatosPrueba.h"
#include "tests/printing/ImpresoraFalsa.h"
#include "tests/printing/LectorPdf.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/CajaPrueba.h"
#include "tests/till/core/TimbradoPrueba.h"
#include "tests/till/core/VentasGeneradas.h"
#include "till/tender/GrabacionDocumento.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The fixtures below build real windows, and Qt needs its application object before the first
// widget exists. So this stands at file level, outside any single fixture.
QUORVI_ENTORNO(new prueba::EntornoQt);

// ---- Names and texts -----------------------------------------------------------------------------

TEST(DocumentosDiaTextos, NombresFechasYClases) {
    // The name is the till's number followed by day, month and two-digit year: till 01 on 31
    // December 1999 gives 01, 31, 12, 99. The third row, 2 January 2005, shows that one-digit
    // days, months and years are padded with zeros.
    const struct {
        QDate fecha;
        const char* archivo;
    } archivos[] = {{QDate(2024, 3, 7), "01070324.PJQ"},
                    {QDate(1999, 12, 31), "01311299.PJQ"},
                    {QDate(2005, 1, 2), "01020105.PJQ"}};
    for (const auto& c : archivos)
        EXPECT_EQ(NombreArchivoDia(QStringLiteral("01"), c.fecha), QLatin1String(c.archivo));
    // A till number holding a slash would turn the file name into a path with a folder in it. The
    // function has to throw rather than return such a name.
    EXPECT_THROW(NombreArchivoDia(QStringLiteral("0/"), QDate(2024, 3, 7)), plataforma::Error);

    // "mar" reads the same in Spanish and English, so this row alone would pass with either month
    // table.
    EXPECT_EQ(TextoFechaArchivo(QDate(2024, 3, 7)), QStringLiteral("07/mar/2024"));
    // "dic" is the row that proves the Spanish abbreviations.
    EXPECT_EQ(TextoFechaArchivo(QDate(2024, 12, 25)), QStringLiteral("25/dic/2024"));
    // The text opens with a space, and that space is part of what the status bar shows. The
    // opening and date box tests further down compare against the same wording.
    EXPECT_EQ(MensajeArchivoFaltante(QDate(2024, 3, 7), QStringLiteral("01070324.PJQ")),
              QStringLiteral(" No existe el archivo con los datos de la fecha - 07/mar/2024 (01070324.PJQ)."));

    QString mensaje;
    // A day past today is brought back to today, and the reason goes into mensaje for the caller
    // to show. The function itself does not throw.
    EXPECT_EQ(ValidarFechaElegida(QDate(2024, 3, 8), QDate(2024, 3, 7), mensaje), QDate(2024, 3, 7));
    EXPECT_EQ(mensaje, QStringLiteral("La fecha no puede ser mayor al dia actual"));
    // The same mensaje is passed again while it still holds the refusal above. An accepted date
    // therefore has to empty it, or a caller reusing the variable would show an old refusal.
    EXPECT_EQ(ValidarFechaElegida(QDate(2024, 3, 6), QDate(2024, 3, 7), mensaje), QDate(2024, 3, 6));
    EXPECT_TRUE(mensaje.isEmpty());

    // The number alone decides the class. DEV- and NAE- numbers are notes (tag 2), with note kind
    // 1 for a return and 2 for an adjustment note. Anything else, bare digits such as "41"
    // included, is an invoice with tag 1 and note kind 0. The last column is the standard used
    // when the definition passed in names none.
    const struct {
        const char* numero;
        int tag, nota;
        const char* estandar;
    } clases[] = {
        {"DEV-01-00000005", 2, 1, "02"}, {"NAE-01-00000002", 2, 2, "94"}, {"FE1234", 1, 0, "01"}, {"41", 1, 0, "01"}};
    for (const auto& c : clases) {
        const QString n = QLatin1String(c.numero);
        EXPECT_EQ(TagDocumento(n), c.tag) << c.numero;
        EXPECT_EQ(TipoNotaDocumento(n), c.nota) << c.numero;
        EXPECT_EQ(EstandarDianDocumento(n, {}), QLatin1String(c.estandar)) << c.numero;
    }
    // The definition's own standard wins.
    EXPECT_EQ(EstandarDianDocumento(QStringLiteral("DEV-01-00000005"), QStringLiteral("91")), QStringLiteral("91"));

    EXPECT_EQ(TextoTipoFactura(QStringLiteral("1")), QStringLiteral("Factura Electrónica POS"));
    EXPECT_EQ(TextoTipoFactura(QStringLiteral("2")), QStringLiteral("Factura Electrónica de Venta"));
    EXPECT_EQ(TextoTipoFactura(QStringLiteral("3")), QStringLiteral("Contingencia Factura de Venta"));
    EXPECT_EQ(TextoTipoFactura(QStringLiteral("4")), QStringLiteral("Contingencia Factura POS"));
    // A code outside 1 to 4 comes back as it is, so an unknown type still shows something the user
    // can report.
    EXPECT_EQ(TextoTipoFactura(QStringLiteral("7")), QStringLiteral("7"));
}

// ---- A started till --------------------------------------------------------------------------------

const QDate kHoyDia(2024, 3, 7);

// A started till with a real capture screen whose print step is replaced by a recorder. Tests
// write documents into today's file by SQL, load them through a TBaseFecha or one of its screens,
// and then read three things: the capture through C(), M() and R(), the print calls in impresos_,
// and the messages in mensajes_.
class DocumentosDia : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        IniciarVentaEl(kHoyDia);
        // A fatal assertion inside a called function leaves only that function. Without this check
        // the set-up would go on and build the capture screen on a till that never started.
        if (HasFatalFailure())
            return;
        // The screen needs the started till, so it is built after it. TearDown destroys it in the
        // reverse order.
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        // A sales invoice in test mode without its test series would end the
        // program's event loops.
        pantalla_->TerminarPrograma = [] {};
        // A store with an adjustment-note layout too (the shared one names a
        // missing one, which leaves the return print sets unprepared).
        DatosAlmacen.FormatoNotaCredito = DatosAlmacen.FormatoDevolucion;
        // Has to follow the layout change above, because the print sets are prepared from the
        // layouts DatosAlmacen names at the moment of this call. A test that changes the layouts
        // later must call it again.
        PrepararImpresionCaptura(DatosAlmacen);
        // Message boxes are answered by script and their texts land in mensajes_, so no modal box
        // stops a test. A test can then demand an empty list, or filter it for one expected text.
        prueba::ResponderConGuion(mensajes_, respuestas_);
        // Each print request becomes one line: kind, electronic, PDF only, number, standard, note
        // kind, prefix and past day's file. "D|1|1|DEV-01-00000005|02|1|NC|" is a return, filed as
        // PDF only, standard 02, note kind 1, prefix NC, with no past file set. The fields are
        // read from the capture during the call, so a line shows what was loaded when printing was
        // asked for, even if the capture is cleared right after.
        pantalla_->ImprimirRecargado = [this](QChar clase, int electronico, bool soloPdf) {
            const datos::TClientDataSet& m = C().CdsMaestro;
            auto t = [&m](const char* n) { return m.FieldByName(QString::fromLatin1(n)).AsString(); };
            impresos_ << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                             .arg(clase)
                             .arg(electronico)
                             .arg(soloPdf ? 1 : 0)
                             .arg(t("NUMERO_FACTURA"), t("ESTANDARDIAN"),
                                  clase == u'D' ? t("TIPO_NOTA") : QStringLiteral("-"), C().PrefijoDocumentoFE,
                                  C().ArchivoDiaAnterior);
            return true;
        };
        // The card entities that the payments below refer to by number. The reload has to turn 901
        // and 902 back into these names when it lists the vouchers.
        Estacion(QStringLiteral("INSERT INTO ENTIDAD (CODIGO, DESCRIPCION) VALUES (901, 'VISA')"));
        Estacion(QStringLiteral("INSERT INTO ENTIDAD (CODIGO, DESCRIPCION) VALUES (902, 'MASTER')"));
    }
    // The screen goes first, as it works on the till that the base class takes down last. The
    // globals between are process-wide: a test that sets the till to 'L', or a test mode to S,
    // would otherwise pass that on to the next test.
    void TearDown() override {
        pantalla_.reset();
        RegRutas.Tipo = u'C';
        DatosCaja.PruebasFE = QStringLiteral("N");
        DatosCaja.PruebasFEE = QStringLiteral("N");
        plataforma::LiberarReloj();
        CajaIniciada::TearDown();
    }
    TCapturaVenta& C() { return pantalla_->Captura(); }
    QString M(const char* campo) { return C().CdsMaestro.FieldByName(QString::fromLatin1(campo)).AsString(); }
    double R(const char* campo) { return C().CdsMaestro.FieldByName(QString::fromLatin1(campo)).AsFloat(); }

    QString Ruta(const QString& archivo) const { return plataforma::Ruta({RegRutas.BaseDatos, archivo}); }
    // A past day's file: a copy of today's (with its catalog and change level).
    QString DiaAnterior(const QDate& fecha) {
        // The copy takes today's file as it stands. Documents saved before this call are in it
        // too, still dated today, so tests that need past dates shift them afterwards. Documents
        // saved later are not in it.
        const QString ruta = Ruta(NombreArchivoDia(RegRutas.Caja, fecha));
        // QFile::copy does not overwrite, so a second call for the same date in one test fails
        // here.
        EXPECT_TRUE(QFile::copy(Ruta(RegRutas.ArchivoDiario), ruta));
        return ruta;
    }
    // As the engine administrator, embedded.
    static void En(const QString& ruta, const QString& sql) { Ejecutar(prueba::ConexionLocal(ruta), sql); }

    // A saved document of today: header, payments (means, value, entity).
    struct Pago {
        // Going by the fields the reload tests read, 1 comes back as cash, 2 as debit card, 3 as
        // credit card, 4 as cheque and 8 as voucher.
        int medio;
        double valor;
        // Zero stands for no entity and is stored as NULL, not as an entity numbered 0.
        int entidad = 0;
    };
    // Writes the rows directly instead of going through the save, so a test controls each column,
    // including combinations the save might not produce. neto is signed: returns pass it negative.
    // The single line has quantity 2 and total neto, so 9000 reloads with a unit price of 4500.
    void Documento(const QString& numero, int tipo, double neto, const std::vector<Pago>& pagos = {},
                   double vueltas = 0, const QString& prefijo = {}, const QString& hora = QStringLiteral("10:00:00"),
                   const QString& cufe = {}, int modulo = 0) {
        // Chained arg calls fill the lowest placeholder still left, so the calls below must keep
        // the order of the numbers. %4 fills both the gross and the net total. The QR text is
        // written only together with a CUFE; with neither, the document counts as not stamped.
        Estacion(
            QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, FECHA, HORA, CAJA, TURNO, USUARIO, "
                           "TIPO_FACTURA, TOTAL_BRUTO, TOTAL_NETO, TOTAL_VUELTAS, PREFIJO_FE, MODULO_FE, CLASE_FE, "
                           "CUFE_ORIGEN, QR_ORIGEN) VALUES (1, '%1', '2024-03-07', '2024-03-07 %2', 1, 1, 2, %3, "
                           "%4, %4, %5, '%6', %7, 0, '%8', '%9')")
                .arg(numero, hora)
                .arg(tipo)
                .arg(neto)
                .arg(vueltas)
                .arg(prefijo)
                .arg(modulo)
                .arg(cufe, cufe.isEmpty() ? QString() : QStringLiteral("QR-") + cufe));
        // Numbers the payments from 1 in the order given, so two payments by the same means stay
        // two separate rows. The reload of F50 depends on that.
        int item = 1;
        for (const Pago& p : pagos)
            Estacion(QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, "
                                    "VALOR, ENTIDAD, TIPO_FACTURA) VALUES (1, '%1', %2, %3, %4, %5, %6)")
                         .arg(numero)
                         .arg(p.medio)
                         .arg(item++)
                         .arg(p.valor)
                         .arg(p.entidad == 0 ? QStringLiteral("NULL") : QString::number(p.entidad))
                         .arg(tipo));
        Estacion(QStringLiteral("INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, "
                                "SUBCODIGO, CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_TOTAL, VALOR_TOTAL_CAPTURA, "
                                "TIPO_FACTURA) VALUES (1, '%1', 1, 900, 1, 1, 'ARTICULO', 2, %2, %2, %3)")
                     .arg(numero)
                     .arg(neto)
                     .arg(tipo));
        // Splits neto into a 19 % base and its tax: 1190 gives 1000.00 and 190.00, and 2000 gives
        // 1680.67 and 319.33. The sign follows neto, so a return gets a negative base and tax.
        Estacion(QStringLiteral("INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TARIFA, BASE, VALOR, "
                                "TIPO_FACTURA) VALUES (1, '%1', 19, %2, %3, %4)")
                     .arg(numero)
                     .arg(neto / 1.19, 0, 'f', 2)
                     .arg(neto - neto / 1.19, 0, 'f', 2)
                     .arg(tipo));
    }
    // The row of numero loaded into the capture as a screen of those options.
    void Cargar(TBaseFecha& base, const QString& numero) {
        // CargarDocumento works on the current row of the list, so the list must be open and hold
        // numero. The assertion leaves only this helper: after a miss the calling test runs on
        // with an unloaded capture, and its later failures follow from this one.
        ASSERT_TRUE(base.CdsFacturas.Locate(QStringLiteral("NUMERO_FACTURA"), {numero})) << numero.toStdString();
        // Tag, 1 for an invoice and 2 for a note, and the till's date are set by hand, because
        // this load does not go through a screen's double click.
        base.Tag = TagDocumento(numero);
        base.FechaCaja = kHoyDia;
        base.CargarDocumento(C());
    }
    // Every function code active, code 27 among them.
    void ActivarFunciones() {
        Estacion(QStringLiteral("UPDATE FUNCIONXTECLA SET ESTADO = 'A'"));
        // Adds code 27 only when the table lacks it, so the helper works whichever state the
        // template left and cannot produce a second row for the code.
        if (FilasEstacion(QStringLiteral("SELECT CODIGO FROM FUNCIONXTECLA WHERE CODIGO = 27")).isEmpty())
            Estacion(
                QStringLiteral("INSERT INTO FUNCIONXTECLA (CODIGO, TECLA_COMBINACION, TECLA_PRINCIPAL, "
                               "DESCRIPCION_FUNCION, CLASE, ESTADO) VALUES (27, 1, 82, 'Reimprimir', 1, 'A')"));
    }
    QStringList Numeros(TBaseFecha& base) {
        // Reads the list in its own order, which several tests compare. The walk leaves the cursor
        // at the end, so a test that wants one row must locate it afterwards.
        QStringList r;
        for (base.CdsFacturas.First(); !base.CdsFacturas.Eof(); base.CdsFacturas.Next())
            r << base.CdsFacturas.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
        return r;
    }
    void Marcar(TBaseFecha& base, const QStringList& numeros) {
        for (const QString& n : numeros) {
            ASSERT_TRUE(base.CdsFacturas.Locate(QStringLiteral("NUMERO_FACTURA"), {n}));
            // The tick is an ordinary field of the list, with S for ticked. Each edit is posted
            // before the next Locate moves the cursor away.
            base.CdsFacturas.Edit();
            base.CdsFacturas.FieldByName(QStringLiteral("MARCA")).SetAsString(QStringLiteral("S"));
            base.CdsFacturas.Post();
        }
    }

    prueba::ImpresionCaja impresion_;
    std::deque<int> respuestas_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    QStringList impresos_;
};

TEST_F(DocumentosDia, AperturaDeArchivos) {
    TBaseFecha base(TOpcionesBaseFecha::Radicacion());
    int actualizaciones = 0;
    // The real update is replaced by a counter, so the file's change level is not raised. A file
    // put one change behind stays behind, and for that reason the reprint screen further down
    // counts a second update on the same file.
    base.Actualizar = [&actualizaciones](fb::Database&) { ++actualizaciones; };

    // A day without its file.
    base.AbrirBaseFecha(QDate(2024, 3, 5), &C());
    // A missing file is an expected case: it gives a status text and no exception or message box.
    EXPECT_EQ(base.MensajeEstado(),
              QStringLiteral(" No existe el archivo con los datos de la fecha - 05/mar/2024 (01050324.PJQ)."));
    // The list stays closed, so documents of a date opened earlier cannot be mistaken for those of
    // this one.
    EXPECT_FALSE(base.CdsFacturas.Active());
    EXPECT_FALSE(base.UltimaApertura().Existe);

    // Today's file: no change levels, ArchivoDiaAnterior untouched; the
    // template gave it neither the grants nor (maybe) the tables.
    base.AbrirBaseFecha(kHoyDia, &C());
    EXPECT_TRUE(base.MensajeEstado().isEmpty());
    EXPECT_TRUE(base.CdsFacturas.Active());
    EXPECT_FALSE(base.UltimaApertura().Actualizado);
    EXPECT_FALSE(base.UltimaApertura().DiaAnterior);
    EXPECT_TRUE(C().ArchivoDiaAnterior.isEmpty());
    // Browsing the same date again grants and scripts nothing.
    base.AbrirBaseFecha(kHoyDia, &C());
    EXPECT_FALSE(base.UltimaApertura().PermisosOtorgados);
    EXPECT_FALSE(base.UltimaApertura().TablasCreadas);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();

    // A past file at today's level is not updated; one a change behind is.
    const QString anterior = DiaAnterior(QDate(2024, 3, 6));
    base.AbrirBaseFecha(QDate(2024, 3, 6), &C());
    EXPECT_EQ(actualizaciones, 0);
    // The filing screen notes the past file's name in the capture, where later steps can find the
    // day a document came from. For today's file, above, the name stays empty.
    EXPECT_EQ(C().ArchivoDiaAnterior, QStringLiteral("01060324.PJQ"));
    // Lets go of the file before a second connection changes its level, so the next opening has to
    // read the level afresh.
    base.IBDatabase.Close();
    En(anterior, QStringLiteral("UPDATE VERSION SET CAMBIO = CAMBIO - 1"));
    base.AbrirBaseFecha(QDate(2024, 3, 6), &C());
    EXPECT_EQ(actualizaciones, 1);
    EXPECT_TRUE(base.UltimaApertura().Actualizado);

    // The reprint screen leaves ArchivoDiaAnterior alone.
    C().ArchivoDiaAnterior.clear();
    TBaseFecha reimpresion(TOpcionesBaseFecha::Reimpresion());
    reimpresion.Actualizar = base.Actualizar;
    reimpresion.AbrirBaseFecha(QDate(2024, 3, 6), &C());
    // The level is still one behind, since the counter changed nothing in the file. This second
    // count also shows that the reprint options check the level just as the filing options do.
    EXPECT_EQ(actualizaciones, 2);
    EXPECT_TRUE(C().ArchivoDiaAnterior.isEmpty());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(DocumentosDia, ArchivoSinTablasFE) {
    const QString anterior = DiaAnterior(QDate(2024, 3, 4));
    // These six tables are the ones the opening has to create again, and the count further down
    // expects exactly six.
    for (const char* t : {"FEL_CONTROL_DOCS", "FEL_DATOS_ADICIONALES", "FEL_DOCUMENTOS", "FEL_NOTIFICACIONES",
                          "FEL_PAR_CONEXION", "FEL_PARAMETROS"})
        En(anterior, QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
    TBaseFecha base(TOpcionesBaseFecha::Reimpresion());
    base.AbrirBaseFecha(QDate(2024, 3, 4), &C());
    EXPECT_TRUE(base.UltimaApertura().TablasCreadas);
    // Only the tables were missing here. The grants are reported by a flag of their own, so
    // creating tables must not set it.
    EXPECT_FALSE(base.UltimaApertura().PermisosOtorgados);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // Asks the engine's own catalogue through another connection, so the result does not rest on
    // the flag the opening sets about itself.
    EXPECT_EQ(Leer(prueba::ConexionLocal(anterior),
                   QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'FEL_'")),
              QStringList{QStringLiteral("6")});
    // The second opening finds the tables and must not run the script again.
    base.AbrirBaseFecha(QDate(2024, 3, 4), &C());
    EXPECT_FALSE(base.UltimaApertura().TablasCreadas);

    // A grant the engine refuses is said, not hidden: the file made read-only
    // takes no grant.
    En(anterior, QStringLiteral("REVOKE RDB$ADMIN FROM QUORVIADMON"));
    // gfix needs the file to itself to change its mode, so the screen's connection has to be
    // closed first.
    base.IBDatabase.Close();
    QProcess gfix;
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-mode"), QStringLiteral("read_only"), anterior});
    ASSERT_TRUE(gfix.waitForFinished(60000)) << gfix.errorString().toStdString();
    // A failed mode change would leave a writable file, in which the grant succeeds and the checks
    // below test nothing. So the test stops here.
    ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString();
    // Both effects are required: the exception stops the opening, and one message names the file
    // for the user.
    EXPECT_THROW(base.AbrirBaseFecha(QDate(2024, 3, 4), &C()), plataforma::Error);
    EXPECT_EQ(mensajes_.filter(QStringLiteral("No fue posible otorgar los permisos del archivo 01040324.PJQ")).size(),
              1)
        << mensajes_.join(u'\n').toStdString();
}

TEST_F(DocumentosDia, ModoPruebas) {
    // Copied before document 41 is saved, so the test file is empty and the day's file holds
    // exactly one document. From then on the list itself tells which of the two files was opened.
    QFile::copy(Ruta(RegRutas.ArchivoDiario), Ruta(kArchivoPruebasFE));
    Documento(QStringLiteral("41"), 1, 1000);
    TBaseFecha radicacion(TOpcionesBaseFecha::Radicacion());
    radicacion.ModoPruebas = true;
    // Whatever the date, even one without its file.
    radicacion.AbrirBaseFecha(QDate(2024, 1, 2), &C());
    EXPECT_EQ(radicacion.UltimaApertura().Archivo, kArchivoPruebasFE);
    EXPECT_TRUE(radicacion.MensajeEstado().isEmpty());
    EXPECT_TRUE(Numeros(radicacion).isEmpty());
    // The test file is not a past day, even though the date asked for is one, so the capture gets
    // no past file name.
    EXPECT_TRUE(C().ArchivoDiaAnterior.isEmpty());
    TBaseFecha sinEnviar(TOpcionesBaseFecha::SinEnviar());
    sinEnviar.ModoPruebas = true;
    sinEnviar.AbrirBaseFecha(kHoyDia, &C());
    EXPECT_EQ(sinEnviar.UltimaApertura().Archivo, kArchivoPruebasFE);
    // The reprint lists the day's own file.
    TBaseFecha reimpresion(TOpcionesBaseFecha::Reimpresion());
    reimpresion.ModoPruebas = true;
    reimpresion.AbrirBaseFecha(kHoyDia, &C());
    EXPECT_EQ(reimpresion.UltimaApertura().Archivo, QStringLiteral("01070324.PJQ"));
    EXPECT_EQ(Numeros(reimpresion), QStringList{QStringLiteral("41")});

    // The filing screen: PRUEBAS_FE disables the date box, PRUEBAS_FEE alone
    // leaves it; the test file either way.
    for (const bool fe : {true, false}) {
        // The order of the loop matters after it ends: its last round leaves PRUEBAS_FE at N and
        // PRUEBAS_FEE at S, and that is the state the reprint batch below needs.
        DatosCaja.PruebasFE = fe ? QStringLiteral("S") : QStringLiteral("N");
        DatosCaja.PruebasFEE = fe ? QStringLiteral("N") : QStringLiteral("S");
        TFrmPsEstRadicarPdf dlg(pantalla_->Captura(), *pantalla_, 1);
        dlg.show();
        EXPECT_EQ(dlg.QvFecha().isEnabled(), !fe);
        EXPECT_EQ(dlg.Base().UltimaApertura().Archivo, kArchivoPruebasFE);
    }
    // After a reprint batch with PRUEBAS_FEE alone the capture restarts as a
    // sales invoice.
    TFrmPsEstImpresion dlg(pantalla_->Captura(), *pantalla_, DatosAlmacen);
    dlg.show();
    dlg.MarcarTodos(true);
    // The third entry of the menu runs the batch over the ticked rows. The tests below reach it by
    // this position too, so a new entry placed before it would make them trigger something else.
    dlg.PumImpresion().actions().at(2)->trigger();
    EXPECT_EQ(impresos_, QStringList{QStringLiteral("S|0|0|41||-||")});
    // Type 2 is the sales invoice. The capture restarts with it although document 41, the one just
    // reprinted, was of type 1.
    EXPECT_EQ(C().CdsMaestro.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger(), 2);
}

TEST_F(DocumentosDia, RecargaDePagos) {
    Documento(QStringLiteral("DEV-01-00000005"), 1, -30000, {{1, 10000}, {3, 20000, 901}}, 0, {},
              QStringLiteral("09:00:00"));
    // The hours rise from one document to the next, so the expected list, latest first, is the
    // reverse of the order they are saved in.
    Documento(QStringLiteral("F45"), 1, 40000, {{1, 45000}}, 5000, {}, QStringLiteral("09:10:00"));
    // Regression: two rows of one means kept only the last one's amount.
    Documento(QStringLiteral("F50"), 1, 50000, {{1, 20000}, {1, 30000}}, 0, {}, QStringLiteral("09:20:00"));
    Documento(QStringLiteral("FTD"), 1, 7000, {{2, 7000, 901}}, 0, {}, QStringLiteral("09:30:00"));
    Documento(QStringLiteral("FTC"), 1, 9000, {{3, 4000, 901}, {3, 5000, 902}}, 0, {}, QStringLiteral("09:40:00"));
    TBaseFecha base(TOpcionesBaseFecha::Radicacion());
    base.AbrirBaseFecha(kHoyDia, &C());
    // Latest first.
    EXPECT_EQ(Numeros(base), (QStringList{QStringLiteral("FTC"), QStringLiteral("FTD"), QStringLiteral("F50"),
                                          QStringLiteral("F45"), QStringLiteral("DEV-01-00000005")}));

    Cargar(base, QStringLiteral("DEV-01-00000005"));
    // The payment is stored as 10000 and comes back as -10000, since a return gives money back.
    // The 20000 by card must show up neither as a voucher (DEV_BONO) nor as credit, which the next
    // two lines check.
    EXPECT_EQ(R("DEV_EFECTIVO"), -10000);
    EXPECT_EQ(R("DEV_BONO"), 0);
    EXPECT_EQ(R("DEV_CREDITO"), 0);
    EXPECT_EQ(M("NUMERO_FACTURA"), QStringLiteral("DEV-01-00000005"));
    // The detail set read next belongs to the return layout. If that was not prepared, its count
    // would say nothing about the reload, so the test stops here.
    ASSERT_TRUE(FormatosPreparados.Devolucion);
    EXPECT_GT(DMPrincipal->CdsImpDetDev.RecordCount(), 0);
    // The lines end in the empty entry row, in edit state.
    EXPECT_EQ(C().CdsDetalle.RecordCount(), 2);
    EXPECT_EQ(C().CdsDetalle.State(), datos::dsEdit);
    // Empties the capture between loads, so an amount that one document does not set cannot be
    // left over from the one before.
    pantalla_->LimpiarCaptura();

    Cargar(base, QStringLiteral("F45"));
    // The amount tendered is rebuilt as the stored payment plus the change: 45000 + 5000.
    EXPECT_EQ(R("MODALIDAD1"), 50000);
    pantalla_->LimpiarCaptura();
    Cargar(base, QStringLiteral("F50"));
    // Both cash rows are added up, 20000 + 30000. There was no change to add this time.
    EXPECT_EQ(R("MODALIDAD1"), 50000);
    EXPECT_FALSE(M("CADENA_MODALIDAD").startsWith(u'\r'));
    // The two rows also appear as one sum in the printed text, not as two amounts.
    EXPECT_TRUE(M("CADENA_MODALIDAD").endsWith(QStringLiteral("50,000.00"))) << M("CADENA_MODALIDAD").toStdString();
    pantalla_->LimpiarCaptura();
    Cargar(base, QStringLiteral("FTD"));
    // Without cash the text opens with a carriage return, while the cash-only invoice above must
    // not.
    EXPECT_TRUE(M("CADENA_MODALIDAD").startsWith(u'\r')) << M("CADENA_MODALIDAD").toStdString();
    pantalla_->LimpiarCaptura();
    Cargar(base, QStringLiteral("FTC"));
    // One entry per voucher, entity name and amount, each closed by a carriage return. The total
    // by card, 4000 + 5000, is checked apart on the next line.
    EXPECT_EQ(M("CADENA_MODALIDAD_TARJETA"), QStringLiteral("VISA:4,000.00\rMASTER:5,000.00\r"));
    EXPECT_EQ(R("MODALIDAD3"), 9000);
    // The line: its unit price from the captured total, its bases.
    C().CdsDetalle.First();
    // The line's total of 9000 over its quantity of 2.
    EXPECT_EQ(C().CdsDetalle.FieldByName(QStringLiteral("VR_UNITARIO")).AsFloat(), 4500);
    EXPECT_EQ(C().CdsBases.RecordCount(), 1);
}

TEST_F(DocumentosDia, VariantesDeCarga) {
    // Four means adding up to 9000, the amount of the return. Each is given in its own field by
    // the unsent screen's load, while the other two kinds of load leave out part of them.
    Documento(QStringLiteral("DEV-01-00000009"), 1, -9000, {{2, 1000, 901}, {3, 2000, 902}, {4, 3000}, {8, 3000}});
    // A payment row without its TIPO_FACTURA: only the unsent screen's copy,
    // which reads the payments by number alone, takes it.
    Estacion(QStringLiteral("UPDATE MOVIMIENTO_MODPAGOS SET TIPO_FACTURA = NULL WHERE MODALIDAD_PAGO = 8"));
    Estacion(QStringLiteral("INSERT INTO SERVICIO (CODIGO, NOMBRE, CODIGO_BARRAS) VALUES (77, 'MONTAJE', '9977')"));
    // A second line that is awkward on purpose: it is a service, its stored number 7 leaves a gap
    // after 1, and its quantity is 0.
    Estacion(
        QStringLiteral("INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, "
                       "CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_TOTAL, VALOR_TOTAL_CAPTURA, TIPO_FACTURA) VALUES "
                       "(1, 'DEV-01-00000009', 7, 77, 0, 2, 'MONTAJE', 0, 500, 500, 1)"));
    // One text per line with its number, text, barcode and unit price. The empty entry row at the
    // end of the capture is skipped by its missing text.
    auto lineas = [this] {
        QStringList r;
        datos::TClientDataSet& d = C().CdsDetalle;
        for (d.First(); !d.Eof(); d.Next())
            if (!d.FieldByName(QStringLiteral("TEXTO")).AsString().isEmpty())
                r << QStringLiteral("%1|%2|%3|%4")
                         .arg(d.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger())
                         .arg(d.FieldByName(QStringLiteral("TEXTO")).AsString(),
                              d.FieldByName(QStringLiteral("CODIGO_BARRAS")).AsString())
                         .arg(d.FieldByName(QStringLiteral("VR_UNITARIO")).AsFloat());
        return r;
    };
    // The reprint: the stored line numbers in their order, the service's barcode,
    // a quantity of 0 with no unit price.
    TBaseFecha reimpresion(TOpcionesBaseFecha::Reimpresion());
    reimpresion.AbrirBaseFecha(kHoyDia, &C());
    Cargar(reimpresion, QStringLiteral("DEV-01-00000009"));
    // The gap between 1 and 7 is kept, so the copy on paper matches the original. The first price
    // is -9000 / 2; the second line's quantity of 0 gives a price of 0 where a division would
    // fail.
    EXPECT_EQ(lineas(), (QStringList{QStringLiteral("1|ARTICULO||-4500"), QStringLiteral("7|MONTAJE|9977|0")}));
    EXPECT_EQ(R("TIPO_NOTA"), 1);
    // The row for means 8 has lost its TIPO_FACTURA, and this load matches payments by number and
    // type, so its 3000 is not found.
    EXPECT_EQ(R("MODALIDAD8"), 0);
    pantalla_->LimpiarCaptura();

    // The unsent documents: every means given back, the vouchers listed
    // (listed as an e-document sent and not approved).
    Estacion(QStringLiteral("UPDATE MOVIMIENTOM SET PREFIJO_FE = 'NC' WHERE NUMERO_FACTURA = 'DEV-01-00000009'"));
    Estacion(QStringLiteral("INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_CLASE, FCD_APROBADO, "
                            "FCD_TIPO_DOC, FECHA_DOCUMENTO, NUMERO_FACTURA, TIPO_FACTURA) VALUES ('NCR9', %1, 2, 0, 4, "
                            "'2024-03-07', 'DEV-01-00000009', 1)")
                 .arg(FechaAPeriodo(kHoyDia)));
    TBaseFecha sinEnviar(TOpcionesBaseFecha::SinEnviar());
    sinEnviar.AbrirBaseFecha(kHoyDia, &C());
    Cargar(sinEnviar, QStringLiteral("DEV-01-00000009"));
    EXPECT_EQ(R("DEV_TDEBITO"), -1000);
    EXPECT_EQ(R("DEV_TCREDITO"), -2000);
    EXPECT_EQ(R("DEV_CHEQUE"), -3000);
    // The same row is found here, because the unsent screen reads payments by number alone.
    EXPECT_EQ(R("DEV_VALE"), -3000);
    EXPECT_TRUE(M("CADENA_MODALIDAD").contains(QStringLiteral("3,000.00"))) << M("CADENA_MODALIDAD").toStdString();
    // One carriage return for each of the four means, so none was dropped or merged with another.
    EXPECT_EQ(M("CADENA_MODALIDAD").count(u'\r'), 4) << M("CADENA_MODALIDAD").toStdString();
    // The filing: the capture's own line numbers.
    pantalla_->LimpiarCaptura();
    TBaseFecha radicacion(TOpcionesBaseFecha::Radicacion());
    radicacion.AbrirBaseFecha(kHoyDia, &C());
    Cargar(radicacion, QStringLiteral("DEV-01-00000009"));
    // Only the count is compared, because this load numbers the lines anew and the stored 1 and 7
    // do not apply.
    EXPECT_EQ(lineas().size(), 2);
    EXPECT_EQ(R("MODALIDAD8"), 0);
}

TEST_F(DocumentosDia, ReimpresionDeUnaFecha) {
    // A day file without documents.
    TFrmPsEstImpresion vacia(pantalla_->Captura(), *pantalla_, DatosAlmacen);
    vacia.show();
    // The signal is emitted by hand with an empty index. The screens take the document from the
    // current row of their list, not from the index, which is why later tests call Locate before
    // the same signal. Here there is no row at all, and the answer must be a message.
    emit vacia.Grilla().doubleClicked(QModelIndex());
    EXPECT_EQ(mensajes_.filter(kMensajeSinDocumentosReimprimir).size(), 1) << mensajes_.join(u'\n').toStdString();
    vacia.hide();
    mensajes_.clear();

    Documento(QStringLiteral("NAE-01-00000002"), 1, -1000, {{1, 1000}}, 0, {}, QStringLiteral("09:00:00"));
    Documento(QStringLiteral("FP1"), 1, 2000, {{1, 2000}}, 0, {}, QStringLiteral("09:10:00"));
    // The CUFE only in the store's control log: read for a prefixed invoice.
    Documento(QStringLiteral("FE7"), 2, 3000, {{1, 3000}}, 0, QStringLiteral("FE"), QStringLiteral("09:20:00"), {}, 1);
    // FE7 was saved with no CUFE of its own, so the value checked below can come only from the
    // UUID in this stored answer. It is written to the store's database, not to the till's file.
    Tienda(
        QStringLiteral("INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_CLASE, FCD_RESPUESTA, "
                       "FCD_ENVIO, FCD_APROBADO, FCD_TIPO_DOC, NUMERO_FACTURA, TIPO_FACTURA) VALUES ('FE7', %1, 0, "
                       "'<RESPUESTA><CFDTimbre UUID=\"cufe-7\" FechaTimbrado=\"2024-03-07T09:20:00\"/></RESPUESTA>', "
                       "'<FACTURA><E01 Subtotal=\"3000\" Descuento=\"0\" Fecha=\"2024-03-07 09:20:00\" "
                       "TipoDeComprobante=\"01\"/><E02 NIT=\"222\" Nombre=\"X\"/></FACTURA>', 1, 1, 'FE7', 2)")
            .arg(FechaAPeriodo(kHoyDia)));
    TFrmPsEstImpresion dlg(pantalla_->Captura(), *pantalla_, DatosAlmacen);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Re-imprimir factura/devolución/nota ajuste"));
    TBaseFecha& base = dlg.Base();
    ASSERT_EQ(Numeros(base).size(), 3);
    Cargar(base, QStringLiteral("FE7"));
    EXPECT_EQ(M("VALOR_CUFE"), QStringLiteral("cufe-7"));
    pantalla_->LimpiarCaptura();
    Cargar(base, QStringLiteral("FP1"));
    // FP1 has no prefix and is therefore no e-document, so no code may be looked up or carried
    // over from FE7, loaded just before.
    EXPECT_TRUE(M("VALOR_CUFE").isEmpty());
    pantalla_->LimpiarCaptura();

    // The batch: the adjustment note with kind D and TIPO_NOTA 2, on paper.
    dlg.MarcarTodos(true);
    // FP1 is unticked after everything was ticked, so its absence from the printed list shows that
    // the batch obeys the ticks and does not run over the whole list.
    base.CdsFacturas.Locate(QStringLiteral("NUMERO_FACTURA"), {QStringLiteral("FP1")});
    base.CdsFacturas.Edit();
    base.CdsFacturas.FieldByName(QStringLiteral("MARCA")).SetAsString(QStringLiteral("N"));
    base.CdsFacturas.Post();
    dlg.PumImpresion().actions().at(2)->trigger();
    // Latest first: FE7 of 09:20 comes before the note of 09:00. The two zeros after the kind mean
    // not electronic and not PDF only, so these are paper copies.
    EXPECT_EQ(impresos_, (QStringList{QStringLiteral("S|0|0|FE7||-||"), QStringLiteral("D|0|0|NAE-01-00000002||2||")}));
    EXPECT_EQ(dlg.Tag, 0);
    EXPECT_FALSE(dlg.isVisible());
    // Left empty in the default mode.
    EXPECT_EQ(C().CdsDetalle.RecordCount(), 1);
}

TEST_F(DocumentosDia, RadicacionDePdf) {
    // Gives the document type NC the e-document prefix NCR. The names checked at the end of this
    // test are built from this row.
    Estacion(
        QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, FDO_MODULO, "
                       "FDO_CLASE_FACTURA, FDO_ESTANDAR_DIAN, FDO_PREFIJO) VALUES ('NC', 1, 1, 2, 2, 0, '', 'NCR')"));
    TFrmPsEstRadicarPdf vacia(pantalla_->Captura(), *pantalla_, 1);
    vacia.show();
    emit vacia.Grilla().doubleClicked(QModelIndex());
    EXPECT_EQ(mensajes_.filter(kMensajeSinDocumentosRadicar).size(), 1) << mensajes_.join(u'\n').toStdString();
    vacia.hide();

    // An invoice without prefix, saved only to show that the filing list leaves it out.
    Documento(QStringLiteral("FP1"), 1, 2000, {{1, 2000}}, 0, {}, QStringLiteral("09:00:00"));
    Documento(QStringLiteral("DEV-01-00000005"), 1, -1000, {{1, 1000}}, 0, QStringLiteral("NC"),
              QStringLiteral("09:10:00"), {}, 2);
    Documento(QStringLiteral("NAE-01-00000002"), 1, -500, {{1, 500}}, 0, QStringLiteral("NA"),
              QStringLiteral("09:20:00"), {}, 2);
    Documento(QStringLiteral("FE7"), 2, 3000, {{1, 3000}}, 0, QStringLiteral("FE"), QStringLiteral("09:30:00"),
              QStringLiteral("cufe-7"), 1);
    TFrmPsEstRadicarPdf dlg(pantalla_->Captura(), *pantalla_, 1);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Radicar Pdf"));
    // Only the prefixed documents, the numbers descending; the batch goes
    // by the time, latest first.
    EXPECT_EQ(Numeros(dlg.Base()), (QStringList{QStringLiteral("NAE-01-00000002"), QStringLiteral("FE7"),
                                                QStringLiteral("DEV-01-00000005")}));
    dlg.MarcarTodos(true);
    dlg.PumImpresion().actions().at(2)->trigger();
    // The batch runs by time, 09:30, 09:20 and 09:10, unlike the list, which is by number. Each
    // entry carries its own standard and each note its own prefix, so nothing passes from one
    // document to the next.
    EXPECT_EQ(impresos_,
              (QStringList{QStringLiteral("S|1|1|FE7|01|-||"), QStringLiteral("D|1|1|NAE-01-00000002|94|2|NA|"),
                           QStringLiteral("D|1|1|DEV-01-00000005|02|1|NC|")}));
    // The screen stays open; the capture is empty.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(C().PrefijoDocumentoFE.isEmpty());

    // The note's e-document name from its definition.
    fb::Transaction tr(DMPrincipal->IBDtbEstacion);
    tr.StartTransaction();
    // The definition's prefix followed by the number without its leading zeros: 00000005 becomes
    // NCR5.
    EXPECT_EQ(NombreDocumentoNota(QStringLiteral("DEV-01-00000005"), QStringLiteral("NC"), 2, false, tr),
              QStringLiteral("NCR5"));
    // With this flag set the definition is left aside and the full number comes back unchanged.
    EXPECT_EQ(NombreDocumentoNota(QStringLiteral("DEV-01-00000005"), QStringLiteral("NC"), 2, true, tr),
              QStringLiteral("DEV-01-00000005"));
    // A type without definition gives the bare number. Only leading zeros go: 00000100 becomes
    // 100, not 1.
    EXPECT_EQ(NombreDocumentoNota(QStringLiteral("DEV-01-00000100"), QStringLiteral("XX"), 2, false, tr),
              QStringLiteral("100"));
}

TEST_F(DocumentosDia, CodigosDesdeLaCaptura) {
    Documento(QStringLiteral("DEV-01-00000005"), 1, -1000, {{1, 1000}}, 0, QStringLiteral("NC"),
              QStringLiteral("09:10:00"), {}, 2);
    Documento(QStringLiteral("FE7"), 2, 3000, {{1, 3000}}, 0, QStringLiteral("FE"), QStringLiteral("09:30:00"),
              QStringLiteral("cufe-7"), 1);
    ActivarFunciones();
    // Kept to check, after each function code, that the capture returns to the same number and
    // does not use up a new one.
    const QString numero = M("NUMERO_FACTURA");
    // Picks the row numero of the screen that opens next, after checking its setup.
    auto elegir = [this](const QString& elegido, const char* clase) {
        // Arranged before the function is called, because the modal screen holds the call until it
        // is closed. The double click at the end both picks the document and lets the caller go
        // on.
        prueba::EnModal([this, elegido, clase](QWidget* w) {
            auto* d = qobject_cast<TFrmPsEstDocumentosDia*>(w);
            ASSERT_TRUE(d);
            // The two screens share a base class but hold the store differently, one as the whole
            // record and the other as its code, so each is compared in its own way.
            if (auto* r = qobject_cast<TFrmPsEstImpresion*>(w))
                EXPECT_EQ(r->Almacen.Codigo, DatosAlmacen.Codigo);
            else
                EXPECT_EQ(qobject_cast<TFrmPsEstRadicarPdf*>(w)->Almacen, DatosAlmacen.Codigo);
            EXPECT_EQ(w->objectName(), QLatin1String(clase));
            EXPECT_TRUE(C().AvisoUvtDado);
            // The number on screen has already been set aside when the new screen opens. That is
            // what allows the capture to restart with it once the picked document has replaced
            // everything on screen.
            EXPECT_FALSE(C().NumeroPendiente(1).isEmpty());
            ASSERT_TRUE(d->Base().CdsFacturas.Locate(QStringLiteral("NUMERO_FACTURA"), {elegido}));
            emit d->Grilla().doubleClicked(QModelIndex());
        });
    };

    // Options item 4 runs code 27.
    elegir(QStringLiteral("DEV-01-00000005"), "TFrmPsEstImpresion");
    pantalla_->ElegirOpcion(4);
    EXPECT_EQ(impresos_, QStringList{QStringLiteral("D|0|0|DEV-01-00000005||1||")});
    // Restarted with the number that was on screen.
    EXPECT_EQ(M("NUMERO_FACTURA"), numero);
    EXPECT_EQ(C().CdsDetalle.RecordCount(), 1);

    // Options item 13 runs code 40.
    impresos_.clear();
    elegir(QStringLiteral("FE7"), "TFrmPsEstRadicarPdf");
    pantalla_->ElegirOpcion(13);
    // A single pick still has the prefix FE in the capture when it is filed, while the batch of
    // the filing test hands over an invoice with that field empty.
    EXPECT_EQ(impresos_, QStringList{QStringLiteral("S|1|1|FE7|01|-|FE|")});
    EXPECT_EQ(M("NUMERO_FACTURA"), numero);

    // Offline: loaded, not filed, left as the screen left it.
    impresos_.clear();
    RegRutas.Tipo = u'L';
    elegir(QStringLiteral("DEV-01-00000005"), "TFrmPsEstRadicarPdf");
    pantalla_->EjecutarFuncion(40);
    EXPECT_TRUE(impresos_.isEmpty());
    // Offline there is no restart: the picked document stays in the capture with its standard and
    // prefix, and the number set aside is not put back.
    EXPECT_EQ(M("NUMERO_FACTURA"), QStringLiteral("DEV-01-00000005"));
    EXPECT_EQ(M("ESTANDARDIAN"), QStringLiteral("02"));
    EXPECT_EQ(C().PrefijoDocumentoFE, QStringLiteral("NC"));
    EXPECT_TRUE(mensajes_.filter(QStringLiteral("no disponible")).isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Code 27 with a document on screen refuses before its screen opens and
// leaves the document as it was.
TEST_F(DocumentosDia, ReimpresionConLineasSeRechaza) {
    ActivarFunciones();
    datos::TClientDataSet& d = C().CdsDetalle;
    // Builds what a cashier has after entering one article: a posted line, then the empty entry
    // row in edit state. These two rows are what the checks at the end must find untouched.
    d.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("ARTICULO"));
    d.Post();
    C().AgregarLineaVacia();
    d.Edit();
    const QString numero = M("NUMERO_FACTURA");
    mensajes_.clear();
    pantalla_->EjecutarFuncion(27);
    // Comparing the whole list also shows that no second message followed and that no screen had
    // anything to say.
    EXPECT_EQ(mensajes_, QStringList{kTituloCaja + QStringLiteral(" | Debe terminar la factura que esta realizando o "
                                                                  "enviarla a espera antes de llamar la re-impresión "
                                                                  "de factura.")});
    EXPECT_EQ(d.RecordCount(), 2);
    EXPECT_EQ(M("NUMERO_FACTURA"), numero);
    // The refusal comes before the number is set aside. A number left pending here would be picked
    // up by a later restart.
    EXPECT_TRUE(C().NumeroPendiente(1).isEmpty());
    EXPECT_TRUE(impresos_.isEmpty());
    EXPECT_TRUE(pantalla_->findChild<QWidget*>(QStringLiteral("GrdCaptura"))->isEnabled());
}

TEST_F(DocumentosDia, FechaDelSelector) {
    // The past day's file a change behind: the screen's update brings it to
    // today's level before it is read.
    const QString anterior = DiaAnterior(QDate(2024, 3, 6));
    // The level is read before it is lowered, so the comparison at the end needs no fixed version
    // number in the test.
    const QStringList nivel = Leer(prueba::ConexionLocal(anterior), QStringLiteral("SELECT CAMBIO FROM VERSION"));
    En(anterior, QStringLiteral("UPDATE VERSION SET CAMBIO = CAMBIO - 1"));
    // The update step is not replaced in this test, so the screen's own one runs and really
    // changes the file.
    TFrmPsEstImpresion dlg(pantalla_->Captura(), *pantalla_, DatosAlmacen);
    dlg.show();
    EXPECT_EQ(dlg.Fecha(), kHoyDia);
    // A step past today is refused and the box stays on today.
    dlg.CambiarFecha(1);
    EXPECT_EQ(mensajes_.filter(kMensajeFechaMayor).size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(dlg.Fecha(), kHoyDia);
    // A typed later date too.
    mensajes_.clear();
    // The date box takes a day as a number, not as a QDate, hence the conversion. Typing a date
    // and stepping to one must go through the same check.
    dlg.QvFecha().SetFecha(FechaAPeriodo(QDate(2024, 3, 9)));
    EXPECT_EQ(mensajes_.filter(kMensajeFechaMayor).size(), 1);
    EXPECT_EQ(dlg.Fecha(), kHoyDia);
    dlg.CambiarFecha(-1);
    EXPECT_EQ(dlg.Base().UltimaApertura().Archivo, QStringLiteral("01060324.PJQ"));
    EXPECT_TRUE(dlg.Base().UltimaApertura().Actualizado);
    // Read through a connection of its own, so it shows the level stored in the file and not what
    // the screen believes it did.
    EXPECT_EQ(Leer(prueba::ConexionLocal(anterior), QStringLiteral("SELECT CAMBIO FROM VERSION")), nivel);
    EXPECT_TRUE(dlg.StatusBar().currentMessage().isEmpty());
    dlg.CambiarFecha(-1);
    // Going back from a day with a file to one without must also empty the grid, as the row count
    // below checks. Otherwise the documents of 6 March would stand under 5 March.
    EXPECT_EQ(dlg.StatusBar().currentMessage(),
              QStringLiteral(" No existe el archivo con los datos de la fecha - 05/mar/2024 (01050324.PJQ)."));
    EXPECT_EQ(dlg.Grilla().model()->rowCount(), 0);
}

// ---- The printed output ------------------------------------------------------------------------------

// Documents of the day before printed for real: the reprint on a fake
// printer that writes each job as a PDF, read back with pdftotext; the
// filing rendered by the capture's print routine and sent to the loopback
// fake provider, whose PDFs are read back with pdfinfo, pdfimages and
// pdftoppm (the filed PDF holds its pages as images, no text).
const QDate kAyer(2024, 3, 6);
// 8 characters and 88 zeros make 96, the length of a real CUFE. A shorter code would not show
// whether the layout cuts off a long one.
const QString kCufe = QStringLiteral("9a3c5e7f") + QString(88, u'0');

// The same till, but with real printing: paper jobs go to a fake printer that writes PDFs, and
// filings go to a fake provider on the loopback. Every document is moved into the file of 6 March
// and today's file is emptied, so whatever comes out can only have been read from the past day.
class DocumentosImpresos : public DocumentosDia {
protected:
    void SetUp() override {
        DocumentosDia::SetUp();
        if (HasFatalFailure())
            return;
        // Removes the recorder the base fixture installed, so the capture's own print routine
        // runs.
        pantalla_->ImprimirRecargado = {};
        auto falsa = std::make_unique<prueba::ImpresoraFalsa>();
        // The raw pointer is taken before ownership moves to the installed printer on the next
        // lines. It is good only while instalada_ lives.
        impresora_ = falsa.get();
        impresora_->carpetaPdf = carpeta_;
        instalada_ = std::make_unique<prueba::ImpresoraInstalada>(std::move(falsa));
        // Answers the choice of output in place of its dialog, which would otherwise wait for a
        // user.
        impresion::InstalarElegirSalida([](impresion::TSalidaImpresion& s) {
            s = impresion::TSalidaImpresion{true, false, 0};
            return true;
        });
        DatosAlmacen.Columnas.insert(QStringLiteral("IMPRESION_LINEA"), QStringLiteral("S"));
        // Layouts of the number with the CUFE (invoices) or the CUDE (notes),
        // their variables as wide as the codes (a store that prints them
        // has their rows; without one a variable is 40 characters wide).
        for (const char* v : {"118, 'Cufe'", "121, 'Cude'"})
            Estacion(
                QStringLiteral("INSERT INTO VARIABLES (CLASIFICACION, CODIGO, NOMBRE, TIPO, FORMATO, CODIGO_USUARIO, "
                               "TAM) VALUES (0, %1, 'T', '0', 1, 96)")
                    .arg(QLatin1String(v)));
        Formato(9510, 118);
        Formato(9511, 121);
        DatosAlmacen.FormatoImpresion = DatosAlmacen.FormatoImpresionD = QStringLiteral("9510");
        DatosAlmacen.FormatoDevolucion = DatosAlmacen.FormatoNotaCredito = QStringLiteral("9511");
        // The base set-up has already prepared the store's earlier layouts. This second call is
        // needed for 9510 and 9511 to take their place.
        PrepararImpresionCaptura(DatosAlmacen);

        // Three e-document types with the prefixes SETP, NCR and NAJ. The filed names of the
        // notes, NCR5 and NAJ2, come from the last two, while an invoice goes under its own
        // number.
        prueba::PrepararTimbrado(dm_->ConexionEstacion(), dm_->ConexionXX(),
                                 {QStringLiteral("('FE', 1, 1, 1, 1, 'SETP', 1, '01', 0)"),
                                  QStringLiteral("('NC', 1, 1, 4, 1, 'NCR', 2, '', 0)"),
                                  QStringLiteral("('NA', 1, 1, 4, 1, 'NAJ', 2, '', 0)")});
        prueba::PrepararRadicacion(dm_->ConexionXX());
        // Four numbered answers for the four filings of one test. Their texts reach the till's
        // log, so the log shows which call received which answer.
        falso_ = std::make_unique<prueba::ProveedorFalso>(
            carpeta_ + QStringLiteral("/falso"),
            QMap<QString, std::vector<prueba::RespuestaSoap>>{
                {kEspacioNombresFE + QStringLiteral("RadicaPDF"),
                 {prueba::ResultadoSoap("Radicado 1"), prueba::ResultadoSoap("Radicado 2"),
                  prueba::ResultadoSoap("Radicado 3"), prueba::ResultadoSoap("Radicado 4")}}});
        // Written to today's file before it is copied below, so the past day's file carries the
        // provider's address too. The filing test then deletes the settings from today's file and
        // still expects to reach the provider.
        prueba::ApuntarProveedor(dm_->ConexionEstacion(), falso_->Base(QStringLiteral("cofidi4_ws_co.asmx")));

        // A POS invoice on paper only, an electronic sales invoice, a return
        // and an adjustment note, stamped.
        Documento(QStringLiteral("FP1"), 1, 2000, {{1, 2000}}, 0, {}, QStringLiteral("09:00:00"));
        Documento(QStringLiteral("DEV-01-00000005"), 1, -1000, {{1, 1000}}, 0, QStringLiteral("NC"),
                  QStringLiteral("09:10:00"), {}, 2);
        Documento(QStringLiteral("NAE-01-00000002"), 1, -500, {{1, 500}}, 0, QStringLiteral("NA"),
                  QStringLiteral("09:20:00"), {}, 2);
        Documento(QStringLiteral("FE7"), 2, 3000, {{1, 3000}}, 0, QStringLiteral("FE"), QStringLiteral("09:30:00"),
                  kCufe, 1);
        // Only the notes have a dash in their number, so this gives them a CUDE and leaves FP1 and
        // FE7 alone.
        Estacion(
            QStringLiteral("UPDATE MOVIMIENTOM SET CUDE = 'cude-' || NUMERO_FACTURA WHERE NUMERO_FACTURA "
                           "CONTAINING '-'"));
        // All of it in the file of the day before; today's holds none.
        anterior_ = DiaAnterior(kAyer);
        // One less on a date or a timestamp is one day in Firebird, so the hours, and with them
        // the order of the batch, stay the same.
        En(anterior_, QStringLiteral("UPDATE MOVIMIENTOM SET FECHA = FECHA - 1, HORA = HORA - 1"));
        // The header table goes last, after the rows that belong to it.
        for (const char* t : {"MOVIMIENTO_MODPAGOS", "MOVIMIENTO_BASES", "MOVIMIENTOD", "MOVIMIENTOM"})
            Estacion(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
    // The screen goes before the printer and the provider it may still use, and impresora_ points
    // to nothing once instalada_ is reset. The environment variable is process-wide, so it is
    // removed before another test can see it.
    void TearDown() override {
        pantalla_.reset();
        impresion::InstalarElegirSalida({});
        instalada_.reset();
        falso_.reset();
        qunsetenv("QUORVI_CA_FILE");
        DocumentosDia::TearDown();
    }
    // Layout codigo: the number (16) and variable below it, wide enough for
    // a CUFE of 96 characters.
    void Formato(int codigo, int variable) {
        impresion::Formato f;
        f.codigo = codigo;
        f.nombre = QStringLiteral("REIMPRESION");
        f.ancho = 800;
        f.alto = 200;
        f.objetos.push_back(prueba::CampoDePrueba(16, 20));
        f.objetos.push_back(prueba::CampoDePrueba(variable, 40, 10, 780));
        impresion_.Modulo().GrabarFormato(f);
    }
    // What the fake provider was sent to file, one "<NoDocumento>|<TipoDocumento>"
    // each, the PDFs written as carpeta_/radicado_<n>.pdf.
    QStringList Radicados(QStringList* pdfs = nullptr) {
        // Walks every request received since the provider started, so the list grows during a test
        // and the fourth filing is at index 3.
        QStringList r;
        for (const prueba::PeticionRecibida& p : falso_->Peticiones())
            if (p.operacion == u"RadicaPDF") {
                r << p.parametros.value(QStringLiteral("NoDocumento")) + u'|' +
                         p.parametros.value(QStringLiteral("TipoDocumento"));
                // Without a list for the PDFs only the names are collected, and no file is
                // written.
                if (!pdfs)
                    continue;
                const QString pdf = carpeta_ + QStringLiteral("/radicado_%1.pdf").arg(r.size());
                QFile f(pdf);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                // The PDF travels as Base64 text inside the request and is decoded here, so the
                // PDF tools can read the file as it was sent.
                f.write(QByteArray::fromBase64(p.parametros.value(QStringLiteral("ArchivoBase64")).toLatin1()));
                *pdfs << pdf;
            }
        return r;
    }
    QStringList Registro() const {
        QFile f(RegRutas.Programa + QStringLiteral("/tmp/QvSendDocs.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Each entry ends with a line break, so the split leaves one empty text at the end, which
        // is dropped. A log that does not exist yet reads as no entries.
        QStringList r = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        if (!r.isEmpty() && r.last().isEmpty())
            r.removeLast();
        return r;
    }

    std::unique_ptr<prueba::ImpresoraInstalada> instalada_;
    prueba::ImpresoraFalsa* impresora_ = nullptr;
    std::unique_ptr<prueba::ProveedorFalso> falso_;
    QString anterior_;
};

TEST_F(DocumentosImpresos, ReimpresionDeUnDiaAnteriorEnPapel) {
    ActivarFunciones();
    const QString numero = M("NUMERO_FACTURA");
    // Code 27: the invoice of the day before picked in its screen.
    prueba::EnModal([this](QWidget* w) {
        auto* d = qobject_cast<TFrmPsEstImpresion*>(w);
        ASSERT_TRUE(d);
        // The screen opens on today, whose file is empty, so the step back has to come before the
        // document can be located.
        d->CambiarFecha(-1);
        ASSERT_TRUE(d->Base().CdsFacturas.Locate(QStringLiteral("NUMERO_FACTURA"), {QStringLiteral("FE7")}))
            << Numeros(d->Base()).join(u' ').toStdString();
        emit d->Grilla().doubleClicked(QModelIndex());
    });
    pantalla_->ElegirOpcion(4);
    ASSERT_EQ(impresora_->archivosPdf.size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(prueba::LeerInfoPdf(impresora_->archivosPdf[0]).paginas, 1);
    QString texto = prueba::TextoPaginaPdf(impresora_->archivosPdf[0], 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("FE7"))) << texto.toStdString();
    // The whole 96 characters must come back as one run of text, which needs both the wide
    // variable row and the wide field of the layout.
    EXPECT_TRUE(texto.contains(kCufe)) << texto.toStdString();
    EXPECT_EQ(M("NUMERO_FACTURA"), numero);
    // A reprint stays on paper: the provider received no filing.
    EXPECT_TRUE(Radicados().isEmpty());

    // The batch: the two notes ticked, one job each, latest first.
    TFrmPsEstImpresion dlg(pantalla_->Captura(), *pantalla_, DatosAlmacen);
    dlg.show();
    dlg.CambiarFecha(-1);
    Marcar(dlg.Base(), {QStringLiteral("DEV-01-00000005"), QStringLiteral("NAE-01-00000002")});
    dlg.PumImpresion().actions().at(2)->trigger();
    // Three in all, the first from code 27 above. The check must stop the test here because the
    // loop below indexes the second and third jobs.
    ASSERT_EQ(impresora_->archivosPdf.size(), 3) << mensajes_.join(u'\n').toStdString();
    // Job 1 is the note of 09:20 and job 2 that of 09:10, since the batch prints the latest first.
    for (const auto& [pdf, nota] : {std::pair{1, "NAE-01-00000002"}, std::pair{2, "DEV-01-00000005"}}) {
        texto = prueba::TextoPaginaPdf(impresora_->archivosPdf[pdf], 1);
        EXPECT_TRUE(texto.contains(QLatin1String(nota))) << nota << "\n" << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("cude-") + QLatin1String(nota))) << nota << "\n"
                                                                                   << texto.toStdString();
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(DocumentosImpresos, RadicacionDeTresDocumentosDelDiaAnterior) {
    // Regression: the filing read the e-invoicing settings of today's file,
    // not of the day's the documents were reloaded from (here today's has
    // no provider in force).
    Estacion(QStringLiteral("DELETE FROM FEL_PARAMETROS"));
    TFrmPsEstRadicarPdf dlg(pantalla_->Captura(), *pantalla_, 1);
    dlg.show();
    dlg.CambiarFecha(-1);
    ASSERT_EQ(Numeros(dlg.Base()), (QStringList{QStringLiteral("NAE-01-00000002"), QStringLiteral("FE7"),
                                                QStringLiteral("DEV-01-00000005")}));
    dlg.MarcarTodos(true);
    dlg.PumImpresion().actions().at(2)->trigger();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // Regression: the notes went under the prefix of the till's own document
    // type, and every document under the standard of the till's last
    // stamping, not the reloaded document's.
    QStringList pdfs;
    // Name and standard of each filing, in time order. NAE-01-00000002 goes as NAJ2 under 94 and
    // DEV-01-00000005 as NCR5 under 02, each by its own type. The PDFs are written out on the way
    // for the checks below.
    EXPECT_EQ(Radicados(&pdfs),
              (QStringList{QStringLiteral("FE7|01"), QStringLiteral("NAJ2|94"), QStringLiteral("NCR5|02")}));
    // The stamp in the log is the till's fixed clock, 7 March at 10:00, and not the day of the
    // documents.
    EXPECT_EQ(Registro(), (QStringList{QStringLiteral("FE7 2024/03/07 10:00:00 Respuesta: Radicado 1"),
                                       QStringLiteral("NAJ2 2024/03/07 10:00:00 Respuesta: Radicado 2"),
                                       QStringLiteral("NCR5 2024/03/07 10:00:00 Respuesta: Radicado 3")}));
    // Each a page of the layout drawn as one image, something on it.
    for (const QString& pdf : pdfs) {
        EXPECT_EQ(prueba::LeerInfoPdf(pdf).paginas, 1) << pdf.toStdString();
        QProcess imagenes;
        imagenes.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        ASSERT_TRUE(imagenes.waitForFinished(prueba::kEsperaMaxima));
        // The listing of pdfimages gives type, width and height in columns, so this asks for one
        // page image of 979 by 1266 pixels.
        EXPECT_TRUE(QString::fromUtf8(imagenes.readAllStandardOutput())
                        .contains(QRegularExpression(QStringLiteral("image\\s+979\\s+1266"))))
            << pdf.toStdString();
        EXPECT_TRUE(prueba::TextoPaginaPdf(pdf, 1).trimmed().isEmpty());
        // A page kept as an image has no text to search, so the page is rendered small and
        // compared with a white one of the same size. Any difference means the layout was really
        // drawn.
        const QImage pagina = prueba::PaginaPdfGris(pdf, 20, pdf + QStringLiteral(".pagina"));
        QImage blanca(pagina.size(), QImage::Format_RGB32);
        blanca.fill(Qt::white);
        EXPECT_GT(prueba::DiferenciaPaginas(pagina, blanca), 0) << pdf.toStdString();
    }
    // No paper; no PDF left in the program folder; the capture empty.
    EXPECT_TRUE(impresora_->archivosPdf.isEmpty());
    EXPECT_TRUE(QDir(RegRutas.Programa).entryList({QStringLiteral("*.pdf")}).isEmpty());
    // The past file's name must be gone after the batch. Left in place, later work in the capture
    // would be taken for that of 6 March.
    EXPECT_TRUE(C().ArchivoDiaAnterior.isEmpty());

    // Code 40: the document picked by a double click in its screen.
    dlg.close();
    ActivarFunciones();
    auto elegir = [](const QString& numero) {
        prueba::EnModal([numero](QWidget* w) {
            auto* d = qobject_cast<TFrmPsEstRadicarPdf*>(w);
            ASSERT_TRUE(d);
            d->CambiarFecha(-1);
            ASSERT_TRUE(d->Base().CdsFacturas.Locate(QStringLiteral("NUMERO_FACTURA"), {numero}));
            emit d->Grilla().doubleClicked(QModelIndex());
        });
    };
    const QString numero = M("NUMERO_FACTURA");
    elegir(QStringLiteral("DEV-01-00000005"));
    pantalla_->EjecutarFuncion(40);
    // The fourth filing overall, after the three of the batch, with the same name and standard as
    // there.
    EXPECT_EQ(Radicados().value(3), QStringLiteral("NCR5|02"));
    EXPECT_EQ(Registro().value(3), QStringLiteral("NCR5 2024/03/07 10:00:00 Respuesta: Radicado 4"));
    EXPECT_EQ(M("NUMERO_FACTURA"), numero);
    // On a till without network it loads the document and files nothing.
    RegRutas.Tipo = u'L';
    elegir(QStringLiteral("FE7"));
    pantalla_->EjecutarFuncion(40);
    EXPECT_EQ(M("NUMERO_FACTURA"), QStringLiteral("FE7"));
    // Still four filings, and four log entries below: the offline load neither called the provider
    // nor wrote to the log.
    EXPECT_EQ(Radicados().size(), 4);
    EXPECT_EQ(Registro().size(), 4);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// ---- The unsent e-documents ---------------------------------------------------------------------------

class DocumentosSinEnviar : public DocumentosDia {
protected:
    void SetUp() override {
        DocumentosDia::SetUp();
        if (HasFatalFailure())
            return;
        // Prepares the definitions but starts no provider. A test that expects a request, or wants
        // to prove there was none, has to call Falso first.
        prueba::PrepararTimbrado(dm_->ConexionEstacion(), dm_->ConexionXX(),
                                 {QStringLiteral("('FE', 1, 1, 1, 1, 'SETP', 1, '01', 0)"),
                                  QStringLiteral("('NC', 1, 1, 4, 1, 'NCR', 2, '02', 0)")});
    }
    void TearDown() override {
        falso_.reset();
        qunsetenv("QUORVI_CA_FILE");
        DocumentosDia::TearDown();
    }
    // Starts a provider that gives these answers to the stamping requests, in order. An empty list
    // suits tests in which no request may arrive. The counter in the folder name keeps the files
    // of one provider apart from the next.
    void Falso(const std::vector<prueba::RespuestaSoap>& genera) {
        falso_ =
            std::make_unique<prueba::ProveedorFalso>(carpeta_ + QStringLiteral("/falso%1").arg(++falsos_),
                                                     QMap<QString, std::vector<prueba::RespuestaSoap>>{
                                                         {kEspacioNombresFE + QStringLiteral("GeneraCFD"), genera}});
        prueba::ApuntarProveedor(dm_->ConexionEstacion(), falso_->Base(QStringLiteral("cofidi4_ws_co.asmx")));
    }
    // A control row of numero sent and not approved (or approved), in the
    // file of ruta (today's station file by default).
    void Control(const QString& numero, const QString& documento, int tipo, qint32 dia, int aprobado = 0,
                 const QString& ruta = {}, const QString& respuesta = {}) {
        // dia fills two columns: the day as a number and the same day as a date. An empty ruta
        // means today's file. With aprobado at 0 the row makes its document appear in the unsent
        // list.
        En(ruta.isEmpty() ? Ruta(RegRutas.ArchivoDiario) : ruta,
           QStringLiteral("INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_CLASE, FCD_APROBADO, "
                          "FCD_TIPO_DOC, CAJA, FECHA_DOCUMENTO, NUMERO_FACTURA, TIPO_FACTURA, FCD_RESPUESTA) VALUES "
                          "('%1', %2, 2, %3, 1, 1, '%4', '%5', %6, '%7')")
               .arg(documento)
               .arg(dia)
               .arg(aprobado)
               .arg(PeriodoAFecha(dia).toString(Qt::ISODate), numero)
               .arg(tipo)
               .arg(respuesta));
    }
    // An invoice of today sent and not approved.
    void Pendiente(const QString& numero, const QString& hora, const QString& cufe = {}) {
        // The screen needs both rows, the document and its control row. 1190 is 1000 plus 19 %.
        // With a cufe the document is already stamped although its control row still says pending.
        Documento(numero, 1, 1190, {{1, 1190}}, 0, QStringLiteral("FE"), hora, cufe, 1);
        Control(numero, numero, 1, FechaAPeriodo(kHoyDia));
    }
    // A return of FE7 sent and not approved, REASON_DN razon.
    void NotaPendiente(const QString& numero, const QString& razon, const QString& factura = QStringLiteral("FE7")) {
        Documento(numero, 1, -1190, {{1, -1190}}, 0, QStringLiteral("NC"), QStringLiteral("11:00:00"), {}, 2);
        // DOC_RELACION names the invoice returned and REASON_DN holds its date as day/month/year,
        // which tells the screen which day's file to search. An empty razon makes the screen ask
        // for the date.
        Estacion(QStringLiteral("UPDATE MOVIMIENTOM SET DOC_RELACION = '%1', REASON_DN = '%2' WHERE NUMERO_FACTURA "
                                "= '%3'")
                     .arg(factura, razon, numero));
        // Drops the seven characters "DEV-01-" and reads the rest as a number, so 00000005 gives
        // NCR5, the name the stamping will build.
        Control(numero, QStringLiteral("NCR") + QString::number(numero.mid(7).toInt()), 1, FechaAPeriodo(kHoyDia));
    }
    QString Fila(const QString& numero, const char* columnas) {
        // The columns come back in one text separated by bars. A missing row gives an empty text,
        // which splits into a single part, so the size checks in the tests catch it.
        return FilasEstacion(QStringLiteral("SELECT %1 FROM MOVIMIENTOM WHERE NUMERO_FACTURA = '%2'")
                                 .arg(QLatin1String(columnas), numero))
            .value(0);
    }
    QString Aprobado(const QString& documento) {
        // Two control rows for one document would read as "0,1", so comparing with "1" also proves
        // there is only one.
        return FilasEstacion(QStringLiteral("SELECT FCD_APROBADO FROM FEL_CONTROL_DOCS WHERE FCD_DOCUMENTO = '%1'")
                                 .arg(documento))
            .join(u',');
    }
    // The XML sent and the answer of documento's approved control row, as
    // the stamping stored them.
    struct Intercambio {
        QByteArray envio, respuesta;
    };
    Intercambio Aprobacion(const QString& documento) {
        fb::Database db;
        db.Open(dm_->ConexionEstacion());
        // A connection and a read-only transaction of its own, so only what the screen has
        // committed is seen.
        fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
        tr.StartTransaction();
        fb::Query q(db, tr,
                    QStringLiteral("SELECT FCD_ENVIO, FCD_RESPUESTA FROM FEL_CONTROL_DOCS WHERE FCD_DOCUMENTO = :DOC "
                                   "AND FCD_APROBADO = 1"));
        q.ParamByName(QStringLiteral("DOC")).SetString(documento);
        q.ExecQuery();
        // Taken as bytes, so the exchange can be stored again unchanged. Both parts are empty when
        // no approved row exists.
        return q.Eof() ? Intercambio{} : Intercambio{q.FieldAt(0).AsBytes(), q.FieldAt(1).AsBytes()};
    }
    // An approved control row of invoice numero of the day dia with that
    // exchange, in the database of conexion.
    static void ControlAprobado(const fb::Conexion& conexion, const QString& numero, qint32 dia,
                                const Intercambio& intercambio) {
        // Uses parameters instead of text put into the statement, because the exchange is XML with
        // quotes of its own. :DOC serves for both the e-document name and the document number.
        prueba::EjecutarEn(conexion,
                           QStringLiteral("INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_CLASE, "
                                          "FCD_APROBADO, FCD_TIPO_DOC, CAJA, FECHA_DOCUMENTO, NUMERO_FACTURA, "
                                          "TIPO_FACTURA, FCD_ENVIO, FCD_RESPUESTA) VALUES (:DOC, :DIA, 2, 1, 1, 1, "
                                          ":FECHA, :DOC, 1, :ENVIO, :RESPUESTA)"),
                           {{QStringLiteral("DOC"), numero},
                            {QStringLiteral("DIA"), dia},
                            {QStringLiteral("FECHA"), PeriodoAFecha(dia)},
                            {QStringLiteral("ENVIO"), QVariant(intercambio.envio)},
                            {QStringLiteral("RESPUESTA"), QVariant(intercambio.respuesta)}});
    }
    int EnviosGenera() {
        int n = 0;
        // Counts stamping requests only; other operations the till may call do not enter.
        for (const prueba::PeticionRecibida& p : falso_->Peticiones())
            n += p.operacion == u"GeneraCFD" ? 1 : 0;
        return n;
    }
    // The send run over every listed document of today.
    void EnviarTodos(TFrmPsEstDocumentosSinEnviar& dlg) {
        dlg.show();
        dlg.MarcarTodos(true);
        dlg.PumImpresion().actions().at(2)->trigger();
    }

    std::unique_ptr<prueba::ProveedorFalso> falso_;
    int falsos_ = 0;
};

TEST_F(DocumentosSinEnviar, ListaVaciaYDocumentoConDosFilasPendientes) {
    TFrmPsEstDocumentosSinEnviar dlg(pantalla_->Captura(), *pantalla_, 1, {});
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Documentos electrónicos sin enviar"));
    EXPECT_EQ(dlg.Grilla().model()->rowCount(), 0);
    emit dlg.Grilla().doubleClicked(QModelIndex());
    EXPECT_EQ(mensajes_.filter(kMensajeSinDocumentosEnviar).size(), 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(dlg.isVisible());
    // Regression: a document with two pending control rows was listed (and
    // sent) twice.
    Pendiente(QStringLiteral("FE7"), QStringLiteral("10:00:00"));
    // A second pending row of the same document, one day older. The list must join on the document
    // and not yield one line per control row.
    Control(QStringLiteral("FE7"), QStringLiteral("FE7"), 1, FechaAPeriodo(kHoyDia) - 1);
    // Approved, or of another class: not listed.
    Documento(QStringLiteral("FE8"), 1, 1190, {{1, 1190}}, 0, QStringLiteral("FE"), QStringLiteral("10:05:00"), {}, 1);
    Control(QStringLiteral("FE8"), QStringLiteral("FE8"), 1, FechaAPeriodo(kHoyDia), 1);
    // The list was read when the screen was shown, before these rows existed, so the day is opened
    // again.
    dlg.AbrirBaseFecha(kHoyDia);
    EXPECT_EQ(Numeros(dlg.Base()), QStringList{QStringLiteral("FE7")});
}

TEST_F(DocumentosSinEnviar, FacturaAprobadaGuardaSuCufeYSeRadicaEnRed) {
    // One approval for FE7 and one for the offline FE9.
    Falso({prueba::AprobacionSoap(), prueba::AprobacionSoap()});
    Pendiente(QStringLiteral("FE7"), QStringLiteral("10:00:00"));
    {
        TFrmPsEstDocumentosSinEnviar dlg(pantalla_->Captura(), *pantalla_, 1, {});
        EnviarTodos(dlg);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.Tag, 0);
    }
    const QStringList f = Fila(QStringLiteral("FE7"), "CUFE_ORIGEN, QR_ORIGEN, FECHA_TIMBRADO").split(u'|');
    ASSERT_EQ(f.size(), 3) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(f[0].size(), 96) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(f[1].contains(f[0]));
    // The stamping time comes from the provider's answer, 15 March, and not from the till's clock,
    // which stands on 7 March.
    EXPECT_EQ(f[2], QStringLiteral("2024-03-15 10:31:02"));
    EXPECT_EQ(Aprobado(QStringLiteral("FE7")), QStringLiteral("1"));
    EXPECT_EQ(falso_->Aprobaciones(QStringLiteral("FE7")), 1);
    // An approved document is filed in the same run, electronic and as PDF only, with standard 01.
    EXPECT_EQ(impresos_, QStringList{QStringLiteral("S|1|1|FE7|01|-||")});
    // Listed no more.
    TFrmPsEstDocumentosSinEnviar otra(pantalla_->Captura(), *pantalla_, 1, {});
    otra.show();
    EXPECT_TRUE(Numeros(otra.Base()).isEmpty());
    otra.close();

    // Offline: approved and stored, not filed.
    impresos_.clear();
    RegRutas.Tipo = u'L';
    Pendiente(QStringLiteral("FE9"), QStringLiteral("10:10:00"));
    TFrmPsEstDocumentosSinEnviar dlg(pantalla_->Captura(), *pantalla_, 1, {});
    EnviarTodos(dlg);
    // Offline concerns only the filing here: the invoice was still sent, and its 96-character code
    // was stored.
    EXPECT_EQ(Fila(QStringLiteral("FE9"), "CHAR_LENGTH(CUFE_ORIGEN)"), QStringLiteral("96"));
    EXPECT_TRUE(impresos_.isEmpty());
}

TEST_F(DocumentosSinEnviar, YaTimbradaNoSeEnviaPeroSeRadica) {
    // No answers are prepared, because no request is expected; the last check confirms that none
    // came.
    Falso({});
    // Carrying its CUFE: filed, not sent.
    Pendiente(QStringLiteral("FE7"), QStringLiteral("10:00:00"), QStringLiteral("cufe-7"));
    TFrmPsEstDocumentosSinEnviar dlg(pantalla_->Captura(), *pantalla_, 1, {});
    EnviarTodos(dlg);
    EXPECT_EQ(impresos_, QStringList{QStringLiteral("S|1|1|FE7|01|-||")}) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(falso_->Peticiones().empty());
}

TEST_F(DocumentosSinEnviar, DevolucionConSuFacturaYFacturaDespues) {
    Falso({prueba::AprobacionSoap(), prueba::AprobacionSoap()});
    // The returned invoice is already stamped and has no control row, so it is not listed itself.
    // It is there only for the note to find its CUFE and stamping time.
    Documento(QStringLiteral("FE7"), 1, 1190, {{1, 1190}}, 0, QStringLiteral("FE"), QStringLiteral("09:00:00"),
              QStringLiteral("cufe-7"), 1);
    Estacion(
        QStringLiteral("UPDATE MOVIMIENTOM SET FECHA_TIMBRADO = '2024-03-07 09:00:05' WHERE NUMERO_FACTURA = 'FE7'"));
    NotaPendiente(QStringLiteral("DEV-01-00000005"), QStringLiteral("07/03/2024"));
    // An invoice sent after the note, in the same run.
    Pendiente(QStringLiteral("FE8"), QStringLiteral("12:00:00"));
    TFrmPsEstDocumentosSinEnviar dlg(pantalla_->Captura(), *pantalla_, 1, {});
    EnviarTodos(dlg);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // A note keeps its own code in CUDE, while CUFE_ORIGEN holds the code of the invoice it
    // returns. The reference joins that invoice's number and its stamping time.
    const QStringList f =
        Fila(QStringLiteral("DEV-01-00000005"), "CUDE, FECHA_TIMBRADO, DOCUMENTO_REFERENCIA, CUFE_ORIGEN").split(u'|');
    ASSERT_EQ(f.size(), 4);
    EXPECT_EQ(f[0].size(), 96);
    EXPECT_EQ(f[1], QStringLiteral("2024-03-15 10:31:02"));
    EXPECT_EQ(f[2], QStringLiteral("FE7 2024-03-07 09:00:05"));
    EXPECT_EQ(f[3], QStringLiteral("cufe-7"));
    EXPECT_EQ(Aprobado(QStringLiteral("NCR5")), QStringLiteral("1"));
    EXPECT_EQ(falso_->Aprobaciones(QStringLiteral("NCR5")), 1);
    // Regression: the invoice after the note carried the note's related invoice.
    EXPECT_EQ(Fila(QStringLiteral("FE8"), "CHAR_LENGTH(CUFE_ORIGEN)"), QStringLiteral("96"));
    EXPECT_TRUE(M("DOC_ORIGEN").isEmpty());
    // The send run goes oldest first, the note of 11:00 and then the invoice of 12:00, the reverse
    // of the filing batch.
    EXPECT_EQ(impresos_,
              (QStringList{QStringLiteral("D|1|1|DEV-01-00000005|02|1|NC|"), QStringLiteral("S|1|1|FE8|01|-||")}));
}

// The provider approved two invoices of 6 March, but only today's station
// control log holds the approval (a stamping whose day file was not
// written): both get their codes in the day file without a call; the control
// row of the day file takes the store's word (answer and approval) when the
// store has one, else an empty answer and 0.
TEST_F(DocumentosSinEnviar, AprobacionTardiaDelRegistroDeControl) {
    // One approval, for FE5 alone. FE7 and FE8 must be settled without a request.
    Falso({prueba::AprobacionSoap()});
    // A real stored exchange (the XML sent, read for the QR text, and the
    // answer): FE5 stamped through the screen today.
    Pendiente(QStringLiteral("FE5"), QStringLiteral("09:00:00"));
    {
        TFrmPsEstDocumentosSinEnviar dlg(pantalla_->Captura(), *pantalla_, 1, {});
        EnviarTodos(dlg);
    }
    // This exchange is stored below for FE7 and FE8 as well, which is why both are expected to end
    // up with the code of FE5.
    const Intercambio fe5 = Aprobacion(QStringLiteral("FE5"));
    const QString cufe = Fila(QStringLiteral("FE5"), "CUFE_ORIGEN");
    ASSERT_EQ(cufe.size(), 96) << mensajes_.join(u'\n').toStdString();
    ASSERT_TRUE(fe5.respuesta.contains(cufe.toLatin1()));
    // The day file of 6 March with FE7 and FE8 sent and not approved.
    Pendiente(QStringLiteral("FE7"), QStringLiteral("10:00:00"));
    Pendiente(QStringLiteral("FE8"), QStringLiteral("10:05:00"));
    const QDate ayer = kHoyDia.addDays(-1);
    const qint32 diaAyer = FechaAPeriodo(ayer);
    const QString archivo = DiaAnterior(ayer);
    // Only the rows of FE7 and FE8 may remain in the past file's control log, as the final
    // comparison lists the whole table.
    En(archivo, QStringLiteral("DELETE FROM FEL_CONTROL_DOCS WHERE FCD_DOCUMENTO = 'FE5'"));
    En(archivo, QStringLiteral("UPDATE MOVIMIENTOM SET FECHA = '2024-03-06', HORA = '2024-03-06 10:00:00'"));
    En(archivo,
       QStringLiteral("UPDATE FEL_CONTROL_DOCS SET FCD_FECHA = %1, FECHA_DOCUMENTO = '2024-03-06'").arg(diaAyer));
    // Today's control log holds both approvals; the store only FE7's.
    for (const char* n : {"FE7", "FE8"})
        ControlAprobado(dm_->ConexionEstacion(), QLatin1String(n), diaAyer, fe5);
    // The difference between the two invoices: the store knows FE7, so its control row in the day
    // file ends approved and with the answer, while that of FE8 ends with 0 and no answer.
    ControlAprobado(dm_->ConexionAdmin(), QStringLiteral("FE7"), diaAyer, fe5);
    impresos_.clear();
    // FE5 has already caused a request, so the check is that the count does not rise from here,
    // not that it is zero.
    const int envios = EnviosGenera();
    {
        TFrmPsEstDocumentosSinEnviar dlg(pantalla_->Captura(), *pantalla_, 1, {});
        dlg.show();
        dlg.CambiarFecha(-1);
        ASSERT_EQ(Numeros(dlg.Base()), (QStringList{QStringLiteral("FE8"), QStringLiteral("FE7")}));
        dlg.MarcarTodos(true);
        dlg.PumImpresion().actions().at(2)->trigger();
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(EnviosGenera(), envios);
    // Reads the file of 6 March, not today's, since that is where the codes have to be written.
    const auto enArchivo = [&archivo](const QString& sql) { return Leer(prueba::ConexionLocal(archivo), sql); };
    for (const char* n : {"FE7", "FE8"}) {
        const QStringList f =
            enArchivo(QStringLiteral("SELECT CUFE_ORIGEN, QR_ORIGEN FROM MOVIMIENTOM WHERE NUMERO_FACTURA = '%1'")
                          .arg(QLatin1String(n)))
                .value(0)
                .split(u'|');
        ASSERT_EQ(f.size(), 2) << n;
        EXPECT_EQ(f[0], cufe) << n;
        EXPECT_TRUE(f[1].contains(cufe)) << n;
    }
    EXPECT_EQ(enArchivo(QStringLiteral("SELECT FCD_DOCUMENTO, FCD_APROBADO, FCD_RESPUESTA CONTAINING '%1' FROM "
                                       "FEL_CONTROL_DOCS ORDER BY 1")
                            .arg(cufe)),
              (QStringList{QStringLiteral("FE7|1|True"), QStringLiteral("FE8|0|False")}));
    // Both filed as stamped documents.
    EXPECT_EQ(impresos_.size(), 2) << impresos_.join(u'\n').toStdString();
}

TEST_F(DocumentosSinEnviar, FacturaRelacionadaPorFechaPreguntadaONoEncontrada) {
    Falso({});
    NotaPendiente(QStringLiteral("DEV-01-00000005"), {});
    // The date dialog, cancelled.
    QString etiqueta;
    // Looks for the date dialog and, until it is visible, calls itself again every 10 ms. It
    // captures itself by reference for that, so it must stay a named variable that outlives the
    // wait. It notes the label, rejects the dialog and then stops.
    std::function<void()> cancelar = [&etiqueta, &cancelar] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TFrmPsEstFechaFacturaDevolucion*>(w); d && d->isVisible()) {
                for (QLabel* l : d->findChildren<QLabel*>())
                    if (l->text().startsWith(kEtiquetaFechaFactura))
                        etiqueta = l->text();
                d->reject();
                return;
            }
        QTimer::singleShot(10, cancelar);
    };
    // Started before the double click, because the modal dialog blocks the test and only its event
    // loop can run the timer.
    QTimer::singleShot(0, cancelar);
    {
        TFrmPsEstDocumentosSinEnviar dlg(pantalla_->Captura(), *pantalla_, 1, {});
        dlg.show();
        emit dlg.Grilla().doubleClicked(QModelIndex());
        EXPECT_EQ(dlg.Tag, 0);
    }
    EXPECT_EQ(etiqueta, kEtiquetaFechaFactura + QStringLiteral("FE7"));
    EXPECT_EQ(mensajes_.filter(kMensajeCufeRequerido).size(), 1) << mensajes_.join(u'\n').toStdString();
    // The date given, the invoice not in that day's file.
    mensajes_.clear();
    // Now the date is known and the dialog is skipped. FE7 was never saved in this test, so the
    // file of that day exists but the invoice is not in it.
    Estacion(QStringLiteral("UPDATE MOVIMIENTOM SET REASON_DN = '07/03/2024'"));
    {
        TFrmPsEstDocumentosSinEnviar dlg(pantalla_->Captura(), *pantalla_, 1, {});
        dlg.show();
        emit dlg.Grilla().doubleClicked(QModelIndex());
        EXPECT_EQ(dlg.Tag, 0);
    }
    EXPECT_EQ(mensajes_.filter(kMensajeFacturaNoEncontrada).size(), 1) << mensajes_.join(u'\n').toStdString();
    // In both cases the note stays unsent: without the CUFE of its invoice no request is made.
    EXPECT_TRUE(falso_->Peticiones().empty());
}

TEST_F(DocumentosSinEnviar, RechazoYSilencioNoDetienenLaCorrida) {
    // The answers go out in the order of sending: FE7 is rejected with a reason, FE8 gets an empty
    // reply and FE9 is approved. The approval comes last to show that the two failures did not
    // stop the run.
    Falso({prueba::ResultadoSoap("<CFD><INVOICE status=\"99\" error_message=\"NIT invalido\"/></CFD>"),
           prueba::CrudoSoap(200, QByteArray(), 4), prueba::AprobacionSoap()});
    Pendiente(QStringLiteral("FE7"), QStringLiteral("10:00:00"));
    Pendiente(QStringLiteral("FE8"), QStringLiteral("10:01:00"));
    Pendiente(QStringLiteral("FE9"), QStringLiteral("10:02:00"));
    TFrmPsEstDocumentosSinEnviar dlg(pantalla_->Captura(), *pantalla_, 1, {});
    EnviarTodos(dlg);
    EXPECT_EQ(
        mensajes_.filter(QStringLiteral("Error en el timbrado del documento electrónico FE7. NIT invalido.")).size(), 1)
        << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(mensajes_.filter(QStringLiteral("Error en la comunicación con el proveedor tecnológico.")).size(), 1);
    // The three approvals joined, FE7, FE8 and FE9, with a single digit for each. That also shows
    // that no document gained a second control row.
    EXPECT_EQ(Aprobado(QStringLiteral("FE7")) + Aprobado(QStringLiteral("FE8")) + Aprobado(QStringLiteral("FE9")),
              QStringLiteral("001"));
    EXPECT_EQ(impresos_, QStringList{QStringLiteral("S|1|1|FE9|01|-||")});
    // The rejected one keeps its answer and the XML sent.
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT CHAR_LENGTH(FCD_ENVIO) > 0, FCD_RESPUESTA CONTAINING 'NIT invalido' "
                                           "FROM FEL_CONTROL_DOCS WHERE FCD_DOCUMENTO = 'FE7'")),
              QStringList{QStringLiteral("True|True")});
    TFrmPsEstDocumentosSinEnviar otra(pantalla_->Captura(), *pantalla_, 1, {});
    otra.show();
    // The two that failed stay listed for another run, the higher number first.
    EXPECT_EQ(Numeros(otra.Base()), (QStringList{QStringLiteral("FE8"), QStringLiteral("FE7")}));
}

TEST_F(DocumentosSinEnviar, ReconstruccionDeLosConjuntos) {
    Estacion(
        QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, "
                       "FDO_MODO_TRANSMISION, FDO_PREFIJO, FDO_MODULO, FDO_ESTANDAR_DIAN, FDO_CLASE_FACTURA) "
                       "VALUES ('F3', 1, 1, 1, 1, 'SETT', 1, '03', 0)"));
    // An invoice on a definition "03": a paid line with a 5 % line discount
    // and an additional one at rate 0, a free line, instalments and no
    // instalment count in TOTAL_VOVIRI.
    Documento(QStringLiteral("FE7"), 1, 1190, {{1, 1190}}, 0, QStringLiteral("F3"), QStringLiteral("10:00:00"), {}, 1);
    Control(QStringLiteral("FE7"), QStringLiteral("FE7"), 1, FechaAPeriodo(kHoyDia));
    Estacion(
        QStringLiteral("UPDATE MOVIMIENTOD SET VALOR_DESCUENTO = 50, TARIFA_DESCUENTO = 5, DTO_TRAN_ADICIONAL = 10, "
                       "TF_DTO_TRAN_ADICIONAL = 0, VALOR_UNITARIO = 595 WHERE NUMERO_FACTURA = 'FE7'"));
    Estacion(
        QStringLiteral("INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, "
                       "CLASE_CONCEPTO, TEXTO, CANTIDAD, VALOR_TOTAL, VALOR_TOTAL_CAPTURA, VALOR_UNITARIO_OFE, "
                       "TARIFA_IVA, IVA_EXCLUIDO, DTO_TOTAL_TRAN, TF_DTO_TOTAL_TRAN, TIPO_FACTURA) VALUES (1, "
                       "'FE7', 2, 900, 1, 1, 'OBSEQUIO', 2, 0, 0, 500, 19, 'N', 7, 3, 1)"));
    Estacion(QStringLiteral("UPDATE MOVIMIENTOM SET TOTAL_VOVIRI = 0 WHERE NUMERO_FACTURA = 'FE7'"));
    // Two instalments in the store's database, due 30 and 60 days after the invoice. The days
    // checked below come from these due dates.
    for (int c = 1; c <= 2; ++c)
        Tienda(QStringLiteral("INSERT INTO CARTERAD (CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_IDENTIDAD, CAD_CUOTA, "
                              "CAD_FECHA_VENCIMIENTO, CAD_VR_SINT, CAD_POR_INTCTE, CAD_VR_INTCTE, CAD_VR_TOTAL_CUOTA, "
                              "CAD_ESTADO, CAD_ALMACEN, CAD_CAJA, CAD_TURNO, CAD_USUARIO) VALUES (1, 'FE7', '1', %1, "
                              "'%2', 500, 0, 0, 595, 'P', 1, 1, 1, 2)")
                   .arg(c)
                   .arg(kHoyDia.addDays(30 * c).toString(Qt::ISODate)));
    // A note of a document type without definition, paid on means 9, and
    // one numbered all zeros.
    NotaPendiente(QStringLiteral("DEV-01-00000005"), QStringLiteral("07/03/2024"));
    Estacion(QStringLiteral("UPDATE MOVIMIENTOM SET PREFIJO_FE = 'XX' WHERE NUMERO_FACTURA = 'DEV-01-00000005'"));
    Estacion(
        QStringLiteral("UPDATE MOVIMIENTO_MODPAGOS SET MODALIDAD_PAGO = 9 WHERE NUMERO_FACTURA = 'DEV-01-00000005'"));
    // The note's line discount stored negative, as returns are.
    Estacion(
        QStringLiteral("UPDATE MOVIMIENTOD SET VALOR_DESCUENTO = -60, TARIFA_DESCUENTO = -5 WHERE NUMERO_FACTURA "
                       "= 'DEV-01-00000005'"));
    NotaPendiente(QStringLiteral("DEV-01-00000000"), QStringLiteral("07/03/2024"));
    Documento(QStringLiteral("FE6"), 1, 1190, {{1, 1190}}, 0, QStringLiteral("ZZ"), QStringLiteral("08:00:00"), {}, 1);
    Control(QStringLiteral("FE6"), QStringLiteral("FE6"), 1, FechaAPeriodo(kHoyDia));

    TFrmPsEstDocumentosSinEnviar dlg(pantalla_->Captura(), *pantalla_, 1, {});
    dlg.show();
    TReenvioDocumentos& r = dlg.Reenvio();
    TDocumentoElectronico& d = r.Documento;
    // Takes the steps of the resend up to filling the data sets and stops before sending, so the
    // sets can be read. The row is located first because Preparar works on the current one. Two
    // transactions are passed, one on the day's file and one on the store, as the instalments are
    // only in the store.
    auto llenar = [&](const QString& numero) {
        ASSERT_TRUE(dlg.Base().CdsFacturas.Locate(QStringLiteral("NUMERO_FACTURA"), {numero}));
        r.Preparar(kHoyDia);
        fb::Transaction tienda(DMPrincipal->IBDtbAdmin);
        tienda.StartTransaction();
        d.LlenarReenvio(r.Tag == 2, r.Origen(), dlg.Base().IBTransaction, tienda);
    };
    auto v = [](datos::TDataSet& ds, const char* campo) { return ds.FieldByName(QLatin1String(campo)).AsString(); };

    llenar(QStringLiteral("FE7"));
    // The definition says "03", but the document goes out as "06", and the capture is changed to
    // match.
    EXPECT_EQ(v(d.CdsFAMA, "TIPO_FACT_ELECT"), QStringLiteral("06"));
    EXPECT_EQ(M("ESTANDARDIAN"), QStringLiteral("06"));
    ASSERT_EQ(d.CdsFATR.RecordCount(), 2);
    d.CdsFATR.Last();
    EXPECT_EQ(v(d.CdsFATR, "IGRATUITO").trimmed(), QStringLiteral("TRUE"));
    // The free line has a total of 0, so its price and tax come from the offer price: 2 x 500 at
    // 19 % is 190.
    EXPECT_EQ(d.CdsFATR.FieldByName(QStringLiteral("VALOR_UNITARIO")).AsFloat(), 500);
    EXPECT_EQ(d.CdsFATR.FieldByName(QStringLiteral("VALOR_IVA")).AsFloat(), 190);
    const auto descuentosDe = [&] {
        QStringList r;
        for (d.CdsDiscount.First(); !d.CdsDiscount.Eof(); d.CdsDiscount.Next())
            r << v(d.CdsDiscount, "CONSECUTIVO") + u' ' + v(d.CdsDiscount, "TIPOFACTOR") + u' ' +
                     v(d.CdsDiscount, "PORCENTAJECD") + u' ' + v(d.CdsDiscount, "IMPORTECD") + u' ' +
                     v(d.CdsDiscount, "MONTOBASE");
        return r;
    };
    const QStringList descuentos = descuentosDe();
    // Each entry gives number, kind of factor, rate, amount and base. The 5 % line discount is a
    // rate, T; the additional one has rate 0 and goes as a fixed amount, C. The free line's
    // discount keeps its rate of 3 and stands on a base of 0, the line's total.
    EXPECT_EQ(descuentos, (QStringList{QStringLiteral("1 T 5 50 1190"), QStringLiteral("2 C 0 10 1190"),
                                       QStringLiteral("3 T 3 7 0")}));
    QStringList dias;
    for (d.CdsFees.First(); !d.CdsFees.Eof(); d.CdsFees.Next())
        dias << v(d.CdsFees, "DIAS");
    // Regression: the days hung on TOTAL_VOVIRI (loyalty points elsewhere).
    EXPECT_EQ(dias, (QStringList{QStringLiteral("30"), QStringLiteral("60")}));

    llenar(QStringLiteral("DEV-01-00000005"));
    // The type XX has no definition, so the standard comes from the number, and DEV- gives 02.
    EXPECT_EQ(v(d.CdsFAMA, "TIPO_FACT_ELECT"), QStringLiteral("02"));
    EXPECT_EQ(v(d.CdsFAMA, "CONDICION_PAGO").trimmed(), QStringLiteral("10"));
    EXPECT_EQ(v(d.CdsFAMA, "DOC_ORIGEN"), QStringLiteral("FE7"));
    // Stored as -1190 and sent as 1190: a note goes out with positive amounts.
    EXPECT_EQ(d.CdsFAMA.FieldByName(QStringLiteral("TOTAL_BRUTO")).AsFloat(), 1190);
    // A note's discounts are sent as positive amounts and rates.
    EXPECT_EQ(descuentosDe(), QStringList{QStringLiteral("1 T 5 60 1190")});

    // Taking the leading zeros off 00000000 leaves nothing, so the name is the prefix alone.
    EXPECT_EQ(NombreDocumentoNota(QStringLiteral("DEV-01-00000000"), QStringLiteral("NC"), 2, false,
                                  dlg.Base().IBTransaction),
              QStringLiteral("NCR"));
    // An invoice with no definition sends "01".
    llenar(QStringLiteral("FE6"));
    EXPECT_EQ(v(d.CdsFAMA, "TIPO_FACT_ELECT"), QStringLiteral("01"));
    // FE6 is filled right after a note, so this shows that the note's related invoice was cleared.
    EXPECT_TRUE(v(d.CdsFAMA, "DOC_ORIGEN").isEmpty());
    d.CerrarConjuntos();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// Regression: a resent POS document carried the till and cashier resending
// it, not its own.
TEST_F(DocumentosSinEnviar, DocumentoPosLlevaSuPropiaCajaYCajero) {
    Falso({prueba::AprobacionSoap()});
    Estacion(
        QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, "
                       "FDO_MODO_TRANSMISION, FDO_PREFIJO, FDO_MODULO, FDO_ESTANDAR_DIAN, FDO_CLASE_FACTURA) "
                       "VALUES ('FP', 1, 1, 1, 1, 'SETP', 1, '20', 0)"));
    // User 2 and till 1 are the ones Documento writes into the header, so these names belong to
    // the sale itself.
    Estacion(QStringLiteral("UPDATE USUARIO SET NOMBRES = 'ANA', APELLIDOS = 'PEREZ' WHERE CODIGO = 2"));
    Estacion(QStringLiteral("UPDATE CAJA SET DESCRIPCION = 'CAJA UNO' WHERE CODIGO = 1"));
    Documento(QStringLiteral("FP3"), 1, 1190, {{1, 1190}}, 0, QStringLiteral("FP"), QStringLiteral("10:00:00"), {}, 1);
    Control(QStringLiteral("FP3"), QStringLiteral("FP3"), 1, FechaAPeriodo(kHoyDia));
    // Puts the resending till and cashier into the capture, where a careless fill would take them
    // from. Both names contain REENVIA, so one search at the end rules out either of them.
    datos::TClientDataSet& adicional = C().CdsAdditionalData;
    adicional.EmptyDataSet();
    adicional.AppendRecord(
        {QString(), QString(), QStringLiteral("CAJA QUE REENVIA"), QString(), QStringLiteral("CAJERO QUE REENVIA")});
    TFrmPsEstDocumentosSinEnviar dlg(pantalla_->Captura(), *pantalla_, 1, {});
    EnviarTodos(dlg);
    QString enviado;
    for (const prueba::PeticionRecibida& p : falso_->Peticiones())
        if (p.operacion == u"GeneraCFD")
            enviado = p.parametros.value(QStringLiteral("Archivo"));
    EXPECT_TRUE(enviado.contains(QStringLiteral("ANA PEREZ"))) << enviado.toStdString();
    EXPECT_TRUE(enviado.contains(QStringLiteral("CAJA UNO"))) << enviado.toStdString();
    EXPECT_FALSE(enviado.contains(QStringLiteral("REENVIA"))) << enviado.toStdString();
    EXPECT_EQ(Fila(QStringLiteral("FP3"), "CHAR_LENGTH(CUFE_ORIGEN)"), QStringLiteral("96"));
}

TEST_F(DocumentosSinEnviar, CodigoCuarentaYUnoDesdeLaCaptura) {
    Falso({prueba::AprobacionSoap(), prueba::AprobacionSoap()});
    Pendiente(QStringLiteral("FE7"), QStringLiteral("10:00:00"));
    Estacion(QStringLiteral("UPDATE FUNCIONXTECLA SET ESTADO = 'A'"));
    const QString numero = M("NUMERO_FACTURA");
    prueba::EnModal([](QWidget* w) {
        auto* d = qobject_cast<TFrmPsEstDocumentosSinEnviar*>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->Almacen, DatosAlmacen.Codigo);
        ASSERT_TRUE(d->Base().CdsFacturas.Locate(QStringLiteral("NUMERO_FACTURA"), {QStringLiteral("FE7")}));
        emit d->Grilla().doubleClicked(QModelIndex());
    });
    // Options item 14 runs code 41.
    pantalla_->ElegirOpcion(14);
    // A single pick is filed with its prefix FE still in the capture, unlike the documents of a
    // send run.
    EXPECT_EQ(impresos_, QStringList{QStringLiteral("S|1|1|FE7|01|-|FE|")}) << mensajes_.join(u'\n').toStdString();
    EXPECT_EQ(Fila(QStringLiteral("FE7"), "CHAR_LENGTH(CUFE_ORIGEN)"), QStringLiteral("96"));
    // Restarted with the number that was on screen.
    EXPECT_EQ(M("NUMERO_FACTURA"), numero);
    EXPECT_EQ(C().CdsDetalle.RecordCount(), 1);

    // Offline: sent and loaded, nothing printed, left as the screen left it.
    impresos_.clear();
    RegRutas.Tipo = u'L';
    Pendiente(QStringLiteral("FE9"), QStringLiteral("10:10:00"));
    prueba::EnModal([](QWidget* w) {
        auto* d = qobject_cast<TFrmPsEstDocumentosSinEnviar*>(w);
        ASSERT_TRUE(d);
        ASSERT_TRUE(d->Base().CdsFacturas.Locate(QStringLiteral("NUMERO_FACTURA"), {QStringLiteral("FE9")}));
        emit d->Grilla().doubleClicked(QModelIndex());
    });
    pantalla_->EjecutarFuncion(41);
    EXPECT_TRUE(impresos_.isEmpty()) << impresos_.join(u'\n').toStdString();
    // Approved and stored although the till is offline; only the filing is left out, and the
    // document stays on screen.
    EXPECT_EQ(Fila(QStringLiteral("FE9"), "CHAR_LENGTH(CUFE_ORIGEN)"), QStringLiteral("96"));
    EXPECT_EQ(M("NUMERO_FACTURA"), QStringLiteral("FE9"));
}

// ---- Reliability of the stamping and the resend ------------------------------------------------------

// Two hundred generated sales (one in ten a credit note returning an earlier
// invoice) saved and stamped through the save's own steps against a fake
// provider that refuses, stalls past the answer time-out or
// cuts its answer after approving in a random third of its calls (a seeded
// draw, so a failure repeats), then the unsent screen run until it lists
// nothing: every document ends with one approved control row and the UUID
// the provider first gave it, and nothing is sent again once an approval
// reached the till.
class DocumentosSinEnviarConfiabilidad : public DocumentosSinEnviar {};

TEST_F(DocumentosSinEnviarConfiabilidad, DoscientasVentasAprobadasUnaVez) {
    constexpr int kVentas = 200;
    // The same seed drives the provider's failures and the generated sales, so a failed run can be
    // repeated exactly.
    constexpr int kSemilla = 54;
    // Answers wait two seconds at most; a stall holds three.
    {
        plataforma::Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, true));
        r.EscribirCadena(kValorEsperaRespuestaFE, QStringLiteral("2"));
    }
    falso_ = std::make_unique<prueba::ProveedorFalso>(
        carpeta_ + QStringLiteral("/azar"),
        QMap<QString, std::vector<prueba::RespuestaSoap>>{
            {kEspacioNombresFE + QStringLiteral("GeneraCFD"), {prueba::AprobacionAlAzar(kSemilla, 3)}}});
    prueba::ApuntarProveedor(dm_->ConexionEstacion(), falso_->Base(QStringLiteral("cofidi4_ws_co.asmx")));
    // Store-numbered POS invoices of the definition "FE"; the generated
    // sales' products.
    if (FilasTienda(QStringLiteral("SELECT COUNT(*) FROM ESTRUCTURA_CLASIFICACION")).value(0) == u"0")
        Tienda(QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)"));
    Tienda(
        QStringLiteral("UPDATE OR INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('01', 'VARIOS', 1) "
                       "MATCHING (CODIGO)"));
    // The products go into both databases, as the sales are made on the station while the store
    // keeps its own catalogue.
    for (const char* p : {"(10, 1, 'ARROZ', '01', 'N', 2500, 19)", "(13, 1, 'DULCE', '01', 'N', 500, 19)"}) {
        const QString producto = QStringLiteral(
                                     "UPDATE OR INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, "
                                     "CLASIFICACION, TIPO, PRECIO_UNITARIO, TARIFA_IVA) VALUES %1 "
                                     "MATCHING (CODIGO, SUBCODIGO)")
                                     .arg(QLatin1String(p));
        Tienda(producto);
        Estacion(producto);
    }
    // The save gives each invoice its final number from this sequence, so the numbers passed to
    // the generator below are only provisional.
    const QString almacen = QStringLiteral(
        "UPDATE ALMACEN SET CONSECUTIVO_FACTURA = '100', CONSECUTIVOXPARTES = 'S', PREFIJO_FACTURA = 'FE'");
    Tienda(almacen);
    Estacion(almacen);
    // The till's credit notes are electronic too.
    Estacion(
        QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, "
                       "FDO_MODO_TRANSMISION, FDO_PREFIJO, FDO_MODULO, FDO_ESTANDAR_DIAN, FDO_CLASE_FACTURA) "
                       "VALUES ('DEV1', 1, 1, 4, 1, 'NCP', 2, '02', 0)"));
    prueba::RegistrosCaja registros;
    registros.Preparar(u'A');
    registros.Caja.PruebasFE = QStringLiteral("N");
    registros.Caja.PruebasFEE = QStringLiteral("N");

    // The stamping works in the context of the save and is hooked into its steps, so the save is
    // declared first and destroyed last.
    TGrabacionDocumento grabacion(C(), registros.Contexto(*dm_));
    TDocumentoElectronico documento(C(), grabacion.Contexto());
    InstalarPasosDocumento(grabacion, documento);
    // Reports every print as done, because only the stamping matters here.
    grabacion.Avisos.Imprimir = [](QChar, int, bool) { return true; };
    grabacion.Avisos.Avisar = MostrarAviso;
    QRandomGenerator azar(kSemilla);
    QStringList numeros;
    for (int i = 0; i < kVentas; ++i) {
        // Each tenth sale, i = 9, 19 and so on up to 199, is a note, which makes 20. It returns
        // the document five places before it: for 9 that is index 4, and an index ending in 4 is
        // always an invoice.
        const bool nota = i % 10 == 9;
        if (nota) {
            const QString factura = numeros.at(i - 5);
            prueba::GenerarDevolucion(C(), registros.Venta, QStringLiteral("DEV-01-%1").arg(i, 8, 10, QChar(u'0')),
                                      factura, Fila(factura, "CUFE_ORIGEN"), 1, azar);
        } else {
            prueba::GenerarVenta(C(), registros.Venta, QStringLiteral("M%1").arg(i), 1 + i % 3, azar);
        }
        // A refused or stalled stamping must not fail the save. The sale is kept and its control
        // row stays pending for the screen.
        ASSERT_TRUE(grabacion.Grabar(nota ? u'D' : u'S')) << i << ": " << grabacion.Error().toStdString();
        numeros << grabacion.NumeroFinal();
    }
    // Counted before the screen runs, as the final checks need proof that it had work to do.
    const int pendientesTrasGrabar =
        FilasEstacion(QStringLiteral("SELECT COUNT(*) FROM FEL_CONTROL_DOCS WHERE FCD_APROBADO = 0")).value(0).toInt();

    int vueltas = 0;
    // Each round opens a new screen and resends what is still listed. With about a third of the
    // calls failing, the list should shrink quickly; 30 rounds is a limit that turns an endless
    // list into a failure and not a hang.
    for (; vueltas < 30; ++vueltas) {
        TFrmPsEstDocumentosSinEnviar dlg(pantalla_->Captura(), *pantalla_, 1, {});
        dlg.show();
        if (Numeros(dlg.Base()).isEmpty())
            break;
        dlg.MarcarTodos(true);
        dlg.PumImpresion().actions().at(2)->trigger();
    }
    EXPECT_LT(vueltas, 30) << "la pantalla sigue listando documentos";

    // One approved control row per document.
    const QStringList control = FilasEstacion(QStringLiteral(
        "SELECT NUMERO_FACTURA, COUNT(*), SUM(FCD_APROBADO), MAX(FCD_DOCUMENTO) FROM FEL_CONTROL_DOCS GROUP BY "
        "NUMERO_FACTURA"));
    EXPECT_EQ(control.size(), kVentas);
    QMap<QString, QString> nombres;  // document number -> e-document name
    for (const QString& f : control) {
        // One row and a sum of approvals of 1: every document has a single control row and that
        // row is approved.
        EXPECT_EQ(f.section(u'|', 1, 2), QStringLiteral("1|1")) << f.toStdString();
        nombres.insert(f.section(u'|', 0, 0), f.section(u'|', 3));
    }
    // What the provider did, per document.
    QMap<QString, QString> primerUuid;
    QMap<QString, int> entregadas, enviosTrasEntrega;
    QMap<QString, int> estropeadas;
    for (const prueba::PeticionRecibida& p : falso_->Peticiones()) {
        if (p.operacion != u"GeneraCFD")
            continue;
        const QString d = p.parametros.value(QStringLiteral("Referencia"));
        // Checked before this request's own delivery is counted further down. In the other order
        // each delivered approval would count itself as a needless resend.
        if (entregadas.value(d) > 0)
            ++enviosTrasEntrega[d];
        if (!p.aprobacion.isEmpty())
            primerUuid[d] = p.uuid;
        if (p.entregada)
            ++entregadas[d];
        if (!p.azar.isEmpty())
            ++estropeadas[p.azar];
    }
    // The CUFE of an invoice, the CUDE of a note.
    const QStringList codigos = FilasEstacion(QStringLiteral(
        "SELECT NUMERO_FACTURA, IIF(NUMERO_FACTURA STARTING WITH 'DEV', CUDE, CUFE_ORIGEN) FROM MOVIMIENTOM"));
    ASSERT_EQ(codigos.size(), kVentas);
    for (const QString& f : codigos) {
        const QString numero = f.section(u'|', 0, 0);
        const QString nombre = nombres.value(numero);
        EXPECT_TRUE(numeros.contains(numero)) << f.toStdString();
        ASSERT_FALSE(nombre.isEmpty()) << numero.toStdString();
        // The code kept by the till must be the one the provider issued. This matters most where
        // an answer was cut after the approval, because the till learns the code only on a later
        // attempt.
        EXPECT_EQ(f.section(u'|', 1), primerUuid.value(nombre)) << numero.toStdString();
        EXPECT_EQ(falso_->Aprobaciones(nombre), 1) << nombre.toStdString();
        EXPECT_EQ(entregadas.value(nombre), 1) << nombre.toStdString();
        // Once an approval has reached the till, the document must not be sent again, whatever
        // happened to the others.
        EXPECT_EQ(enviosTrasEntrega.value(nombre), 0) << nombre.toStdString();
    }
    EXPECT_EQ(codigos.filter(QStringLiteral("DEV-")).size(), kVentas / 10);
    // Every kind of failure happened, and left work for the screen.
    for (const char* k : {"rechazo", "espera", "corte"})
        EXPECT_GT(estropeadas.value(QLatin1String(k)), 0) << k;
    EXPECT_GT(pendientesTrasGrabar, 0);
    // The cashier was told of the failures only: no other error came up.
    for (const QString& m : mensajes_)
        EXPECT_TRUE(m.contains(QStringLiteral("Rechazo de prueba.")) ||
                    m.contains(QStringLiteral("Error en la comunicación con el proveedor tecnológico.")) ||
                    m.contains(QStringLiteral("No pudo ser finalizado el proceso de timbrado")) ||
                    m.contains(QStringLiteral("se registró correctamente en las bases de datos")))
            << m.toStdString();
    std::printf("%d pendientes tras grabar, %d vueltas, rechazos %d, esperas %d, cortes %d\n", pendientesTrasGrabar,
                vueltas, estropeadas.value(QStringLiteral("rechazo")), estropeadas.value(QStringLiteral("espera")),
                estropeadas.value(QStringLiteral("corte")));
}

// ---- The grants through the loopback server -----------------------------------------------------------

const QString kClave = QStringLiteral("clave-dia-51");

// A till that reaches its files through the server and not through the embedded engine. Here the
// account's rights count, so this is where the granting on opening a past file can be seen. No
// capture screen is built.
class DocumentosDiaServidor : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        QUORVI_REQUIERE_SERVIDOR();
        // The clock is set before the till starts, because today's file is opened, and named, by
        // the date.
        plataforma::FijarReloj(QDateTime(kHoyDia, QTime(10, 0)));
        instalacion_ = prueba::InstalacionPorServidor(carpeta_, kClave);
        dm_ = std::make_unique<TDMPrincipal>();
        ASSERT_TRUE(dm_->Iniciado()) << mensajes_.join(u'\n').toStdString();
        // Ends the transaction the start left open on the store's database, so it does not stay
        // active behind the tests.
        if (dm_->IBTranAdmin.InTransaction())
            dm_->IBTranAdmin.Commit();
    }
    void TearDown() override {
        dm_.reset();
        qunsetenv("QUORVI_SERVIDOR_LOCAL");
        plataforma::LiberarReloj();
        PruebaConMensajes::TearDown();
    }
    // The administrator role taken from the account on the file, as SYSDBA
    // through the server.
    static void Revocar(const QString& ruta) {
        fb::Database db;
        db.Open(prueba::ConexionServidor(ruta));
        try {
            db.ExecuteImmediate(QStringLiteral("REVOKE RDB$ADMIN FROM QUORVIADMON"));
        } catch (const fb::Error&) {
            // Never granted.
        }
    }

    prueba::Instalacion instalacion_;
    std::unique_ptr<TDMPrincipal> dm_;
};

TEST_F(DocumentosDiaServidor, PermisosSoloCuandoFaltanYSuFalloSeMuestra) {
    const QString ruta = plataforma::Ruta({RegRutas.BaseDatos, QStringLiteral("01060324.PJQ")});
    ASSERT_TRUE(QFile::copy(plataforma::Ruta({RegRutas.BaseDatos, RegRutas.ArchivoDiario}), ruta));
    // The copy may have inherited the role from today's file. Taking it away makes sure there is
    // something to grant.
    Revocar(ruta);
    TBaseFecha base(TOpcionesBaseFecha::Reimpresion());
    // With an empty server name the file would be opened by the embedded engine, and the checks on
    // the grants would say nothing.
    ASSERT_FALSE(base.Servidor.isEmpty());
    // No capture is passed this time; the opening can do without one.
    base.AbrirBaseFecha(QDate(2024, 3, 6));
    EXPECT_TRUE(base.UltimaApertura().PermisosOtorgados);
    EXPECT_TRUE(base.CdsFacturas.Active());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // The role is stored in the file itself, so the second opening finds it there and grants
    // nothing.
    base.AbrirBaseFecha(QDate(2024, 3, 6));
    EXPECT_FALSE(base.UltimaApertura().PermisosOtorgados);

    // The engine refuses the administrator's password: said, not hidden.
    base.IBDatabase.Close();
    Revocar(ruta);
    // Replaces the stored password of the engine's account with a wrong one, so the attempt to
    // grant fails at the login.
    basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Motor, QStringLiteral("no-es-la-clave"));
    try {
        base.AbrirBaseFecha(QDate(2024, 3, 6));
    } catch (const plataforma::Error&) {
        // Without its rights the account cannot read the file afterwards.
    }
    EXPECT_FALSE(base.UltimaApertura().PermisosOtorgados);
    // Exactly one message naming the file, whether or not the opening went on to throw.
    EXPECT_EQ(mensajes_.filter(QStringLiteral("No fue posible otorgar los permisos del archivo 01060324.PJQ")).size(),
              1)
        << mensajes_.join(u'\n').toStdString();
}

}  // namespace
