// The sale-capture screen on a started till (embedded engine): what it
// shows when it opens, the clock's shift-end warning and closing, the 5-UVT
// warning after the post, the crash-safe copy restored or set aside, and
// what closing removes.
#include "till/capture/CopiaCaptura.h"
#include "till/capture/FrmMensajeInicial.h"
#include "till/capture/FrmPsEstCaptura.h"
#include "till/capture/FrmPsEstMensajes.h"
#include "till/capture/FrmPsEstSerialArticulo.h"
#include "till/capture/VisorBascula.h"
#include "till/core/FrmPsEstAutorizacionAdmin.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/einvoice/FrmPsEstDocReferencia.h"
#include "till/login/IngresoCaja.h"
#include "till/printing/DatosImpresionCaja.h"
#include "till/tender/FrmPsEstSinExistencia.h"
#include "till/transfer/FrmPsEstActualizaDatos.h"

#include "platform/Reloj.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/till/core/CajaPrueba.h"
#include "tests/till/core/CierresPrueba.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QThread>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// Looked up through Veces, which matches it as a part of each collected message, so a caption in
// front of it does not matter.
const QString kAvisoFinTurno = QStringLiteral("¡Faltan cinco minutos para terminar el turno!");

// A product line typed into the entry line, and a new entry line.
void LineaVenta(TCapturaVenta& c, double valor) {
    // The last row is the empty entry line, so the values go into it. AgregarLineaVacia then adds
    // the next one, and a document holds one row more than it has sales: three calls on a new
    // document leave four rows.
    datos::TClientDataSet& d = c.CdsDetalle;
    d.Last();
    d.Edit();
    d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).SetAsInteger(1);
    // Gross and base take the same value and the taxes and withholdings below are zero, so the net
    // total on screen is the plain sum of the values passed.
    for (const char* n : {"VR_BRUTO", "VR_BASE"})
        d.FieldByName(QString::fromLatin1(n)).SetAsFloat(valor);
    for (const char* n : {"VR_IVA", "VR_CONSUMO", "VR_RETEICA", "VR_RETEIVA", "VR_RETEFUENTE"})
        d.FieldByName(QString::fromLatin1(n)).SetAsFloat(0);
    d.Post();
    c.AgregarLineaVacia();
}

// Fixture of a started till with a fixed clock, a shift and a cashier. The screen is not opened in
// SetUp: each test calls Abrir once it has prepared the station file, the program folder or the
// display that opening has to find.
class Pantalla : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        // Fixed before the base class starts the till, so the start already runs at 10:00 and the
        // screen's texts can be compared exactly.
        plataforma::FijarReloj(QDateTime(QDate::currentDate(), QTime(10, 0)));
        CajaIniciada::SetUp();
        Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = '41'"));
        TipoNumeracion = u'C';
        DatosTurno = TTurno();
        DatosTurno.Codigo = 1;
        DatosTurno.Nombre = QStringLiteral("MAÑANA");
        // Two minutes past midnight of the current date. The tests expect the warning at 23:57 of
        // that same date, so only the time of day can count, and the five minutes before the end
        // reach back over midnight.
        DatosTurno.HoraFinal = QDateTime(QDate::currentDate(), QTime(0, 2));
        DatosCajero = TCajero();
        // The cashier's code also names the crash-safe copy: the tests save, look up and recover
        // it with the same 2, as in PsV00002.tmp.
        DatosCajero.Codigo = 2;
    }
    void TearDown() override {
        // The screen goes while the started till it works on still exists, and the clock is
        // released last so that closing still sees the fixed time.
        pantalla_.reset();
        CajaIniciada::TearDown();
        plataforma::LiberarReloj();
    }
    TFrmPsEstCaptura& Abrir() {
        // On a second call the new screen is constructed first and the old one is destroyed by the
        // assignment. A reference from an earlier Abrir must not be used after that.
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        pantalla_->show();
        return *pantalla_;
    }
    // Thirty seconds into the minute, so the warning and the closing have to work anywhere in
    // their minute and not just on its first second. The date stays today's, even for 00:02.
    static void Hora(int h, int m) { plataforma::FijarReloj(QDateTime(QDate::currentDate(), QTime(h, m, 30))); }
    static void Linea(TCapturaVenta& c, double valor) { LineaVenta(c, valor); }
    static QString Texto(TFrmPsEstCaptura& p, const char* nombre) {
        // A label that is not found gives "<sin name>" in place of a null access, so the failed
        // comparison says which one is absent.
        auto* l = p.findChild<QLabel*>(QString::fromLatin1(nombre));
        return l ? l->text() : QStringLiteral("<sin %1>").arg(QString::fromLatin1(nombre));
    }
    int Veces(const QString& texto) const { return int(mensajes_.filter(texto).size()); }
    // Closed as after a suspension: without function code 14's question.
    static void CerrarSuspendida(TFrmPsEstCaptura& p) {
        // Has to be set before reject, which would otherwise ask its question.
        p.Captura().TurnoTerminado = true;
        p.reject();
    }

    // Provides the printing module behind DMImpresion. The screen's constructor throws when that
    // pointer is null, as one test below relies on.
    prueba::ImpresionCaja impresion_;
    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    // Its member veces counts the shift closings asked for. Tests set it back to zero when they go
    // on to another screen.
    prueba::CierresTurno cierres_;
};

TEST_F(Pantalla, AbreConElNumeroSiguienteYLosDatosDeLaCaja) {
    TFrmPsEstCaptura& p = Abrir();
    EXPECT_EQ(Texto(p, "Label1"), QStringLiteral("Factura No."));
    EXPECT_EQ(Texto(p, "LblNumero"), QStringLiteral("41"));
    EXPECT_EQ(p.findChild<QLineEdit*>(QStringLiteral("EdtCliente"))->placeholderText(),
              QStringLiteral("Identidad del cliente"));
    EXPECT_EQ(Texto(p, "LbMensaje2"), QStringLiteral("(Captura Productos)"));
    // The entry line counts as a transaction, so an empty sale reads 1 of 1 and a sale with one
    // product reads 2 of 2.
    EXPECT_EQ(Texto(p, "LbMensaje1"), QStringLiteral("Transacción 1 de 1"));
    EXPECT_TRUE(Texto(p, "LbCajero").startsWith(QStringLiteral("Cajero: "))) << Texto(p, "LbCajero").toStdString();
    EXPECT_EQ(Texto(p, "LbHoraFinal"), QStringLiteral("Turno Finaliza: 12:02 am"));
    EXPECT_EQ(Texto(p, "LbHoraActual"), QStringLiteral("Hora: 10:00 am"));
    EXPECT_TRUE(p.windowFlags() & Qt::WindowStaysOnTopHint);
    TCapturaVenta& c = p.Captura();
    EXPECT_EQ(c.CdsMaestro.RecordCount(), 1);
    EXPECT_EQ(c.CdsDetalle.RecordCount(), 1);
    EXPECT_EQ(c.CdsMaestro.FieldByName(QStringLiteral("NOMBRE_TURNO")).AsString(), QStringLiteral("MAÑANA"));
    EXPECT_EQ(c.CdsAdditionalData.RecordCount(), 1);
    // Opening the screen must leave a code in each of the eight payment form slots.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(DatosAlmacen.CodigoFormaPago[size_t(i)].isEmpty()) << i;
    EXPECT_EQ(Texto(p, "LbTotalNeto"), QStringLiteral("0"));
    Linea(c, 1500);
    // Checked without running the event loop: the total follows the data set as soon as the line
    // is posted.
    EXPECT_EQ(Texto(p, "LbTotalNeto"), QStringLiteral("1,500"));
    EXPECT_EQ(Texto(p, "LbMensaje1"), QStringLiteral("Transacción 2 de 2"));
}

TEST_F(Pantalla, ElRelojAvisaYCierraElTurno) {
    // Shift ending at 00:02: one warning at 23:57 however many ticks.
    TFrmPsEstCaptura& p = Abrir();
    // Six minutes before the end at 00:02, one too early for the warning.
    Hora(23, 56);
    p.TmQuorviTimer();
    EXPECT_EQ(Veces(kAvisoFinTurno), 0);
    Hora(23, 57);
    p.TmQuorviTimer();
    // A second tick within the same minute, which must not warn again.
    p.TmQuorviTimer();
    EXPECT_EQ(Veces(kAvisoFinTurno), 1);
    // The end minute with lines on screen: closed at the next clearing.
    Linea(p.Captura(), 100);
    Hora(0, 2);
    p.TmQuorviTimer();
    // With a sale under way the tick only records that the end was reached. LimpiarCaptura below
    // then does the closing, so the sale on screen is not cut off.
    EXPECT_TRUE(p.Captura().FinTurnoAlcanzado);
    EXPECT_EQ(cierres_.veces, 0);
    p.LimpiarCaptura();
    EXPECT_EQ(cierres_.veces, 1);

    // On an empty capture: at once.
    Hora(10, 0);
    TFrmPsEstCaptura& vacia = Abrir();
    // Zeroed after Abrir, which has just destroyed the previous screen, so only closings of the
    // new one are counted.
    cierres_.veces = 0;
    Hora(0, 2);
    vacia.TmQuorviTimer();
    // The end minute is still running at the second tick, yet the shift must close once.
    vacia.TmQuorviTimer();
    EXPECT_EQ(cierres_.veces, 1);

    // Extra time: neither warning nor closing.
    mensajes_.clear();
    Hora(10, 0);
    TFrmPsEstCaptura& extra = Abrir();
    // Set with the screen already open, so the clock has to look at the cashier on each tick and
    // not only at creation.
    DatosCajero.ExtraTurno = true;
    cierres_.veces = 0;
    Hora(23, 57);
    extra.TmQuorviTimer();
    Hora(0, 2);
    extra.TmQuorviTimer();
    EXPECT_EQ(Veces(kAvisoFinTurno), 0);
    EXPECT_EQ(cierres_.veces, 0);
}

TEST_F(Pantalla, ElAvisoDeCincoUvtSaleDespuesDelRegistro) {
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    // Five times 1000 is 5000, so a line of 5001 is just over the limit.
    c.ValorUvt = 1000;
    Linea(c, 5001);
    // Not from inside the data set: once the event loop runs.
    EXPECT_EQ(Veces(QStringLiteral("El valor de la factura supera el tope de las 5 UVT")), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Veces(QStringLiteral("El valor de la factura supera el tope de las 5 UVT")), 1);
    // The total rises to 5101, still over the limit, but the same sale is not warned about twice.
    Linea(c, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(Veces(QStringLiteral("El valor de la factura supera el tope de las 5 UVT")), 1);
}

TEST_F(Pantalla, RecuperaLaCopiaYCerrarLaBorra) {
    const QString carpeta = RegRutas.Programa;
    ASSERT_FALSE(carpeta.isEmpty());
    // A sale layout printing the line total: the restored lines are in the
    // print lines, without the entry line's.
    Estacion(QStringLiteral("UPDATE CAJA SET FORMATO_IMPRESION = NULL"));
    Estacion(QStringLiteral("UPDATE ALMACEN SET FORMATO_IMPRESION = 901"));
    // Adds two rows to layout 901, with keys 900007 and 900057 made from the value each one
    // carries in VALOR11.
    for (int v : {7, 57})
        Estacion(QStringLiteral("INSERT INTO FORMAS (INDICE_PRIMARIO, CODIGO, VALOR11, CODIGO_USUARIO) VALUES "
                                "(%1, 901, %2, 1)")
                     .arg(900000 + v)
                     .arg(v));
    {
        // The earlier sale lives in its own block: it is destroyed before the screen opens, and
        // only the copy on disk is left to restore from.
        TCapturaVenta anterior;
        anterior.LeerConsecutivo = [] { return QStringLiteral("41"); };
        anterior.Crear();
        anterior.NuevoDocumento();
        Linea(anterior, 100);
        Linea(anterior, 200);
        Linea(anterior, 300);
        ASSERT_TRUE(GuardarTemporal(anterior, carpeta, 2));
    }
    TFrmPsEstCaptura& p = Abrir();
    // Three sales and the entry line make four rows, numbered up to 4. The total is 100 + 200 +
    // 300 = 600, and the print lines below number three because the entry line is left out.
    EXPECT_EQ(p.Captura().CdsDetalle.RecordCount(), 4);
    EXPECT_EQ(p.Captura().UltimoConsecutivoLinea, 4);
    EXPECT_EQ(Texto(p, "LbTotalNeto"), QStringLiteral("600"));
    EXPECT_TRUE(FormatosPreparados.Venta);
    EXPECT_EQ(DMPrincipal->CdsImpDetalle.RecordCount(), 3);
    // An empty file by this name is planted in the program folder to see that closing the screen
    // deletes it.
    QFile bat(QDir(carpeta).filePath(QStringLiteral("AbrirCajon.bat")));
    ASSERT_TRUE(bat.open(QIODevice::WriteOnly));
    bat.close();
    CerrarSuspendida(p);
    EXPECT_FALSE(QFile::exists(bat.fileName()));
    EXPECT_FALSE(QFile::exists(ArchivoTemporal(carpeta, QStringLiteral("PsM"), 2)));
    EXPECT_FALSE(QFile::exists(ArchivoCopia(carpeta, 2)));
    // Neither the recovery nor the closing may raise a message box.
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // Closing put the print sets away.
    EXPECT_FALSE(FormatosPreparados.Venta);
    EXPECT_FALSE(DMPrincipal->CdsImpDetalle.Active());
}

TEST_F(Pantalla, LaCreacionCierraElAvisoInicialTambienTrasUnError) {
    TFrmPsEstCaptura& p = Abrir();
    QCoreApplication::processEvents();
    for (auto* inicial : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFrmMensajeInicial*>(inicial) && inicial->isVisible());
    // The data update window is created along with the screen but must stay hidden.
    ASSERT_NE(p.ActualizaDatos(), nullptr);
    EXPECT_FALSE(p.ActualizaDatos()->isVisible());
    pantalla_.reset();

    // An error while the dialogs are made: "Error:" and its text, the
    // splash closed.
    DMImpresion = nullptr;
    try {
        TFrmPsEstCaptura fallida(nullptr);
        ADD_FAILURE() << "sin error";
    } catch (const plataforma::Error& e) {
        EXPECT_TRUE(e.Mensaje().startsWith(QStringLiteral("Error:\n"))) << e.Mensaje().toStdString();
    }
    // Put back before anything else needs it, since the pointer is global and outlives the failed
    // screen.
    DMImpresion = &impresion_.Modulo();
    QCoreApplication::processEvents();
    for (auto* inicial : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TFrmMensajeInicial*>(inicial) && inicial->isVisible());
}

TEST_F(Pantalla, AvisaDefinicionesSinEstandarYCierraConLosContadores) {
    Estacion(
        QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, "
                       "FDO_ESTANDAR_DIAN) VALUES ('FV', 1, 1, 1, '')"));
    Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_DEVOLUCION = '7', CONSECUTIVO_NOTA_AJUSTE = '9'"));
    TFrmPsEstCaptura& p = Abrir();
    QCoreApplication::processEvents();
    ASSERT_NE(p.Mensajes(), nullptr);
    // Abrir has already returned, so this window stands open beside the capture and does not block
    // it as a modal box would.
    EXPECT_TRUE(p.Mensajes()->isVisible());
    EXPECT_EQ(p.Mensajes()->Texto(), kMensajeSinEstandarDian);
    EXPECT_EQ(p.Mensajes()->windowTitle(), QStringLiteral("Mensajes QUORVI POS"));
    p.Mensajes()->accept();
    CerrarSuspendida(p);
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT CONSECUTIVO_DEVOLUCION, CONSECUTIVO_NOTA_AJUSTE FROM CAJA WHERE "
                                         "CODIGO = 1")),
              QStringList{QStringLiteral("7|9")});
}

TEST_F(Pantalla, UnaCopiaDanadaSeAvisaUnaVezYAbreVacia) {
    const QString carpeta = RegRutas.Programa;
    // Four unreadable files, one per prefix, all for cashier 2. Together they are a single damaged
    // copy and give one message, not four.
    for (const char* prefijo : {"PsM", "PsD", "PsK", "PsB"}) {
        QFile f(ArchivoTemporal(carpeta, QString::fromLatin1(prefijo), 2));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("basura");
    }
    TFrmPsEstCaptura& p = Abrir();
    EXPECT_EQ(Veces(kMensajeCopiaDanada), 1);
    EXPECT_EQ(p.Captura().CdsDetalle.RecordCount(), 1);
    CerrarSuspendida(p);
    Abrir();
    // The messages were not cleared, so a count still at one means the second opening found
    // nothing damaged to report.
    EXPECT_EQ(Veces(kMensajeCopiaDanada), 1);
}

TEST_F(Pantalla, ElVisorSaludaAlAbrirYDespideAlCerrar) {
    // The pole display on COM3, a pseudo-terminal pair.
    prueba::VisorEnCable visor(carpeta_);
    ASSERT_TRUE(visor.Listo()) << visor.Error().toStdString();
    Estacion(QStringLiteral("UPDATE CAJA SET VISOR = 'S', PARAMETROS_VISOR = '2;6;3;2;0;3;'"));
    TFrmPsEstCaptura& p = Abrir();
    // The text is centred in 40 characters. Only its presence is checked, so other bytes sent
    // around it do no harm.
    const QByteArray bienvenido = CentrarTexto(QStringLiteral("BIENVENIDO"), 40).toLatin1();
    EXPECT_TRUE(visor.Recibido(bienvenido).contains(bienvenido));
    CerrarSuspendida(p);
    const QByteArray despedida = CentrarTexto(QStringLiteral("HASTA PRONTO"), 40).toLatin1();
    EXPECT_TRUE(visor.Recibido(despedida).contains(despedida));
    // Closed here, while the other end held by visor still exists.
    dm_->CmPrtDisplay.close();
}

// The child of the next test: a sale of three lines whose copy it keeps
// rewriting, as while typing, until it is killed. Runs only when started so.
TEST(CopiaHijo, EscribeHastaQueLoMaten) {
    const QString carpeta = qEnvironmentVariable("QUORVI_COPIA_HIJO");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "solo como proceso hijo";
    // No fixture runs in the child process, so it sets the same value as Pantalla's SetUp by
    // itself.
    TipoNumeracion = u'C';
    TCapturaVenta c;
    c.LeerConsecutivo = [] { return QStringLiteral("41"); };
    c.Crear();
    c.NuevoDocumento();
    for (double valor : {100, 200, 300})
        LineaVenta(c, valor);
    ASSERT_TRUE(GuardarTemporal(c, carpeta, 2));
    // Created only after a first complete save. The parent waits for this file, so it does not
    // kill the child before there is a whole copy to recover.
    QFile lista(QDir(carpeta).filePath(QStringLiteral("lista")));
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
    lista.close();
    for (int i = 0;; ++i) {
        c.CdsDetalle.Last();
        c.CdsDetalle.Edit();
        // New text on each round makes each rewriting differ from the last. The row is left in
        // edit, as it is while someone types.
        c.CdsDetalle.FieldByName(QStringLiteral("TEXTO")).SetAsString(QString::number(i));
        GuardarTemporal(c, carpeta, 2);
    }
}

TEST_F(Pantalla, UnaVentaMatadaSeRecuperaAlVolverAEntrar) {
    // Regression: a till killed between two of the four files lost the sale (a mixed set was set aside).
    // Killed outright (SIGKILL) while it rewrites the copy, at moments from
    // its first rewriting on, each next start finds a whole one and leaves
    // the single file alone.
    const QString carpeta = RegRutas.Programa;
    const QString lista = QDir(carpeta).filePath(QStringLiteral("lista"));
    const QStringList copias{QStringLiteral("PsV*")};
    // Milliseconds between the child's signal and its killing, so that the rewriting is cut at
    // different points.
    for (int espera : {0, 3, 17, 60, 150}) {
        SCOPED_TRACE(espera);
        // The signal left by the previous round would end the wait below before the new child had
        // saved anything.
        QFile::remove(lista);
        QProcess hijo;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QUORVI_COPIA_HIJO"), carpeta);
        hijo.setProcessEnvironment(entorno);
        hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The test program starts itself again, limited to the child test, with the folder passed
        // in the environment.
        hijo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CopiaHijo.*")});
        ASSERT_TRUE(hijo.waitForStarted());
        const QDeadlineTimer plazo(prueba::kEsperaMaxima);
        // Also ends when the child dies early or the time runs out. The assertion after it then
        // shows the child's output.
        while (!QFile::exists(lista) && !plazo.hasExpired() && hijo.state() == QProcess::Running)
            QThread::msleep(1);
        ASSERT_TRUE(QFile::exists(lista)) << hijo.readAllStandardOutput().toStdString();
        QThread::msleep(espera);
        hijo.kill();
        ASSERT_TRUE(hijo.waitForFinished(prueba::kEsperaMaxima));
        // Shows that the child was really killed and did not end by itself, for example by a
        // failed assertion.
        EXPECT_EQ(hijo.exitStatus(), QProcess::CrashExit);
        // The copy of the last round is not read here. It stays for the real screen opened below.
        if (espera == 150)
            break;
        TCapturaVenta leida;
        leida.LeerConsecutivo = [] { return QStringLiteral("41"); };
        leida.Crear();
        ASSERT_EQ(RecuperarTemporal(leida, carpeta, 2), TRecuperacion::Recuperada);
        EXPECT_EQ(leida.CdsDetalle.RecordCount(), 4);
        EXPECT_EQ(leida.UltimoConsecutivoLinea, 4);
        // The name is PsV and the cashier's 2 padded to five digits. No other PsV file may be left
        // behind by the interrupted rewriting.
        EXPECT_EQ(QDir(carpeta).entryList(copias, QDir::Files), QStringList{QStringLiteral("PsV00002.tmp")});
    }

    TFrmPsEstCaptura& p = Abrir();
    EXPECT_EQ(Veces(kMensajeCopiaDanada), 0);
    TCapturaVenta& c = p.Captura();
    EXPECT_EQ(c.CdsDetalle.RecordCount(), 4);
    EXPECT_EQ(c.UltimoConsecutivoLinea, 4);
    EXPECT_EQ(Texto(p, "LbTotalNeto"), QStringLiteral("600"));
    // The next line continues the numbering.
    Linea(c, 50);
    c.CdsDetalle.Last();
    // The recovered entry line, number 4, takes the sale of 50, and the entry line added after it
    // gets number 5.
    EXPECT_EQ(c.CdsDetalle.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), 5);
}

}  // namespace

// ---- The prompts created once with the screen ----------------------------------------

TEST_F(Pantalla, CreaUnaVezLosDialogosDeAutorizacionYDeLinea) {
    TFrmPsEstCaptura& p = Abrir();
    const std::vector<QDialog*> dialogos{FrmPsEstAutorizacionAdmin, FrmPsEstSerialArticulo, FrmPsEstSinExistencia,
                                         FrmPsEstDocReferencia};
    for (QDialog* d : dialogos) {
        ASSERT_NE(d, nullptr);
        // The screen is their parent, so destroying it destroys the four dialogs too. The global
        // pointers must then be null, or later code would use dead windows.
        EXPECT_EQ(d->parent(), &p) << d->metaObject()->className();
        EXPECT_FALSE(d->isVisible()) << d->metaObject()->className();
    }
    pantalla_.reset();
    EXPECT_EQ(FrmPsEstAutorizacionAdmin, nullptr);
    EXPECT_EQ(FrmPsEstSerialArticulo, nullptr);
    EXPECT_EQ(FrmPsEstSinExistencia, nullptr);
    EXPECT_EQ(FrmPsEstDocReferencia, nullptr);
}
