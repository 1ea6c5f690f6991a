// The sale-capture screen on a started till (embedded engine): what it
// shows when it opens, the clock's shift-end warning and closing, the 5-UVT
// warning after the post, the crash-safe copy restored or set aside, and
// what closing removes.
#include "till/CopiaCaptura.h"
#include "till/FrmPsEstAutorizacionAdmin.h"
#include "till/FrmPsEstDocReferencia.h"
#include "till/FrmPsEstSerialArticulo.h"
#include "till/FrmPsEstSinExistencia.h"
#include "till/FrmPsEstCaptura.h"
#include "till/FrmPsEstMensajes.h"
#include "till/IngresoCaja.h"
#include "till/UntPsEstFunciones.h"

#include "platform/Reloj.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/CajaPrueba.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QFile>

namespace {

// Registered during static initialisation, so GoogleTest sets the environment up before the first
// test; it also owns the object. The pointer is kept only to make the call happen.
[[maybe_unused]] const auto* const kEntorno = ::testing::AddGlobalTestEnvironment(new prueba::EntornoQt);

// Must match the screen's wording, or the checks that expect zero warnings would pass without
// proving anything.
const QString kAvisoFinTurno = QStringLiteral("¡Faltan cinco minutos para terminar el turno!");

// Prepares a till with invoice number 41, cashier 2 and a shift ending just past midnight, under a
// fixed clock. The screen takes this from globals, so SetUp assigns the shift and cashier afresh;
// otherwise a value such as ExtraTurno would leak from one test into the next.
class Pantalla : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        // Fixed before the base SetUp, so that whatever reads the clock while the till starts
        // already sees 10:00.
        plataforma::FijarReloj(QDateTime(QDate::currentDate(), QTime(10, 0)));
        CajaIniciada::SetUp();
        Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = '41'"));
        TipoNumeracion = u'C';
        DatosTurno = TTurno();
        DatosTurno.Codigo = 1;
        DatosTurno.Nombre = QStringLiteral("MAÑANA");
        // An end at 00:02 puts the five-minute warning at 23:57, on the other side of midnight,
        // which is the wrap the clock test needs.
        DatosTurno.HoraFinal = QDateTime(QDate::currentDate(), QTime(0, 2));
        DatosCajero = TCajero();
        DatosCajero.Codigo = 2;
    }
    void TearDown() override {
        // The screen is destroyed while the base fixture and the fixed clock are still in place;
        // the real clock returns last.
        pantalla_.reset();
        CajaIniciada::TearDown();
        plataforma::LiberarReloj();
    }
    // A second call builds the new screen before the assignment destroys the old one, and
    // references from earlier calls are invalid afterwards. The callback only counts closings, so
    // cierres_ adds up across screens until a test resets it.
    TFrmPsEstCaptura& Abrir() {
        pantalla_ = std::make_unique<TFrmPsEstCaptura>(nullptr);
        pantalla_->CerrarTurnoCaptura = [this] { ++cierres_; };
        pantalla_->show();
        return *pantalla_;
    }
    // Thirty seconds into the minute, so the screen has to recognise the minute and not its exact
    // start.
    static void Hora(int h, int m) { plataforma::FijarReloj(QDateTime(QDate::currentDate(), QTime(h, m, 30))); }
    // Fills the trailing empty row and then appends a new one, so the detail holds one row more
    // than the lines entered. With taxes and withholdings at zero, the net total grows by exactly
    // valor.
    static void Linea(TCapturaVenta& c, double valor) {
        datos::TClientDataSet& d = c.CdsDetalle;
        d.Last();
        d.Edit();
        d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).SetAsInteger(1);
        for (const char* n : {"VR_BRUTO", "VR_BASE"})
            d.FieldByName(QString::fromLatin1(n)).SetAsFloat(valor);
        for (const char* n : {"VR_IVA", "VR_CONSUMO", "VR_RETEICA", "VR_RETEIVA", "VR_RETEFUENTE"})
            d.FieldByName(QString::fromLatin1(n)).SetAsFloat(0);
        d.Post();
        c.AgregarLineaVacia();
    }
    static QString Texto(TFrmPsEstCaptura& p, const char* nombre) {
        auto* l = p.findChild<QLabel*>(QString::fromLatin1(nombre));
        // A missing label gives a text naming it, so the comparison fails readably instead of
        // dereferencing null.
        return l ? l->text() : QStringLiteral("<sin %1>").arg(QString::fromLatin1(nombre));
    }
    // Counts the kept messages that contain texto, so the caption in front of it does not matter.
    int Veces(const QString& texto) const { return int(mensajes_.filter(texto).size()); }

    std::unique_ptr<TFrmPsEstCaptura> pantalla_;
    int cierres_ = 0;
};

TEST_F(Pantalla, AbreConElNumeroSiguienteYLosDatosDeLaCaja) {
    TFrmPsEstCaptura& p = Abrir();
    EXPECT_EQ(Texto(p, "Label1"), QStringLiteral("Factura No."));
    EXPECT_EQ(Texto(p, "LblNumero"), QStringLiteral("41"));
    EXPECT_EQ(p.findChild<QLineEdit*>(QStringLiteral("EdtCliente"))->placeholderText(), QStringLiteral("Identidad del cliente"));
    EXPECT_EQ(Texto(p, "LbMensaje2"), QStringLiteral("(Captura Productos)"));
    EXPECT_EQ(Texto(p, "LbMensaje1"), QStringLiteral("Transacción 1 de 1"));
    EXPECT_TRUE(Texto(p, "LbCajero").startsWith(QStringLiteral("Cajero: "))) << Texto(p, "LbCajero").toStdString();
    EXPECT_EQ(Texto(p, "LbHoraFinal"), QStringLiteral("Turno Finaliza: 12:02 am"));
    EXPECT_EQ(Texto(p, "LbHoraActual"), QStringLiteral("Hora: 10:00 am"));
    EXPECT_TRUE(p.windowFlags() & Qt::WindowStaysOnTopHint);
    TCapturaVenta& c = p.Captura();
    EXPECT_EQ(c.CdsMaestro.RecordCount(), 1);
    // The single row is the empty line waiting for input.
    EXPECT_EQ(c.CdsDetalle.RecordCount(), 1);
    EXPECT_EQ(c.CdsMaestro.FieldByName(QStringLiteral("NOMBRE_TURNO")).AsString(), QStringLiteral("MAÑANA"));
    EXPECT_EQ(c.CdsAdditionalData.RecordCount(), 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(DatosAlmacen.CodigoFormaPago[size_t(i)].isEmpty()) << i;
    EXPECT_EQ(Texto(p, "LbTotalNeto"), QStringLiteral("0"));
    Linea(c, 1500);
    EXPECT_EQ(Texto(p, "LbTotalNeto"), QStringLiteral("1,500"));
    // The line just entered is the first; the screen now stands on the empty second one.
    EXPECT_EQ(Texto(p, "LbMensaje1"), QStringLiteral("Transacción 2 de 2"));
}

TEST_F(Pantalla, ElRelojAvisaYCierraElTurno) {
    // Shift ending at 00:02: one warning at 23:57 however many ticks.
    TFrmPsEstCaptura& p = Abrir();
    Hora(23, 56);
    p.TmQuorviTimer();
    EXPECT_EQ(Veces(kAvisoFinTurno), 0);
    Hora(23, 57);
    p.TmQuorviTimer();
    // A second tick within the same minute must not repeat the warning.
    p.TmQuorviTimer();
    EXPECT_EQ(Veces(kAvisoFinTurno), 1);
    // The end minute with lines on screen: closed at the next clearing.
    Linea(p.Captura(), 100);
    // With a line on screen the tick only raises FinTurnoAlcanzado; the closing waits for
    // LimpiarCaptura, so a sale in progress is not cut off.
    Hora(0, 2);
    p.TmQuorviTimer();
    EXPECT_TRUE(p.Captura().FinTurnoAlcanzado);
    EXPECT_EQ(cierres_, 0);
    p.LimpiarCaptura();
    EXPECT_EQ(cierres_, 1);

    // On an empty capture: at once.
    Hora(10, 0);
    // From here on p refers to a destroyed screen. The count restarts because the first part
    // already closed once.
    TFrmPsEstCaptura& vacia = Abrir();
    cierres_ = 0;
    Hora(0, 2);
    vacia.TmQuorviTimer();
    // The second tick falls in the same end minute and must not ask for another closing.
    vacia.TmQuorviTimer();
    EXPECT_EQ(cierres_, 1);

    // Extra time: neither warning nor closing.
    mensajes_.clear();
    Hora(10, 0);
    TFrmPsEstCaptura& extra = Abrir();
    // Set after the screen opened, so the timer has to consult the cashier's current data at the
    // tick.
    DatosCajero.ExtraTurno = true;
    cierres_ = 0;
    Hora(23, 57);
    extra.TmQuorviTimer();
    Hora(0, 2);
    extra.TmQuorviTimer();
    EXPECT_EQ(Veces(kAvisoFinTurno), 0);
    EXPECT_EQ(cierres_, 0);
}

TEST_F(Pantalla, ElAvisoDeCincoUvtSaleDespuesDelRegistro) {
    TFrmPsEstCaptura& p = Abrir();
    TCapturaVenta& c = p.Captura();
    // With a UVT of 1000 the limit is 5000, and the line of 5001 passes it by one.
    c.ValorUvt = 1000;
    Linea(c, 5001);
    // Not from inside the data set: once the event loop runs.
    EXPECT_EQ(Veces(QStringLiteral("El valor de la factura supera el tope de las 5 UVT")), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Veces(QStringLiteral("El valor de la factura supera el tope de las 5 UVT")), 1);
    // The total is now 5101, still over the limit, yet the same invoice is not warned about again.
    Linea(c, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(Veces(QStringLiteral("El valor de la factura supera el tope de las 5 UVT")), 1);
}

TEST_F(Pantalla, RecuperaLaCopiaYCerrarLaBorra) {
    const QString carpeta = RegRutas.Programa;
    ASSERT_FALSE(carpeta.isEmpty());
    {
        // Plays the session that was cut short: it saves its copy and is gone before the screen
        // opens.
        TCapturaVenta anterior;
        anterior.LeerConsecutivo = [] { return QStringLiteral("41"); };
        anterior.Crear();
        anterior.NuevoDocumento();
        Linea(anterior, 100);
        Linea(anterior, 200);
        Linea(anterior, 300);
        // The 2 is the cashier code given in SetUp; the copy is looked up by it, so both must
        // agree.
        ASSERT_TRUE(GuardarTemporal(anterior, carpeta, 2));
    }
    TFrmPsEstCaptura& p = Abrir();
    // Three lines plus the trailing empty one make 4 rows, and 100 + 200 + 300 gives the 600 shown
    // below.
    EXPECT_EQ(p.Captura().CdsDetalle.RecordCount(), 4);
    EXPECT_EQ(p.Captura().UltimoConsecutivoLinea, 4);
    EXPECT_EQ(Texto(p, "LbTotalNeto"), QStringLiteral("600"));
    // An empty file is enough, since only its removal on closing is checked. It is closed first,
    // as Windows does not delete a file that is held open.
    QFile bat(QDir(carpeta).filePath(QStringLiteral("AbrirCajon.bat")));
    ASSERT_TRUE(bat.open(QIODevice::WriteOnly));
    bat.close();
    p.reject();
    EXPECT_FALSE(QFile::exists(bat.fileName()));
    EXPECT_FALSE(QFile::exists(ArchivoTemporal(carpeta, QStringLiteral("PsM"), 2)));
    // Restoring a good copy and closing must both happen without a message box.
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Pantalla, AvisaDefinicionesSinEstandarYCierraConLosContadores) {
    // Both statements run before Abrir, because the screen has to find the blank standard and the
    // counters when it opens.
    Estacion(QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, "
                            "FDO_ESTANDAR_DIAN) VALUES ('FV', 1, 1, 1, '')"));
    Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_DEVOLUCION = '7', CONSECUTIVO_NOTA_AJUSTE = '9'"));
    TFrmPsEstCaptura& p = Abrir();
    // Lets work queued during opening run before the message window is looked for.
    QCoreApplication::processEvents();
    ASSERT_NE(p.Mensajes(), nullptr);
    EXPECT_TRUE(p.Mensajes()->isVisible());
    EXPECT_EQ(p.Mensajes()->Texto(), kMensajeSinEstandarDian);
    EXPECT_EQ(p.Mensajes()->windowTitle(), QStringLiteral("Mensajes QUORVI POS"));
    p.Mensajes()->accept();
    p.reject();
    // Read after closing: both counters must stand in the row of CAJA, joined by Filas' separator
    // as "7|9".
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT CONSECUTIVO_DEVOLUCION, CONSECUTIVO_NOTA_AJUSTE FROM CAJA WHERE "
                                         "CODIGO = 1")),
              QStringList{QStringLiteral("7|9")});
}

TEST_F(Pantalla, UnaCopiaDanadaSeAvisaUnaVezYAbreVacia) {
    const QString carpeta = RegRutas.Programa;
    // All four files of cashier 2's copy are spoilt. Each QFile closes at the end of its turn, so
    // the bytes are written before the screen reads them.
    for (const char* prefijo : {"PsM", "PsD", "PsK", "PsB"}) {
        QFile f(ArchivoTemporal(carpeta, QString::fromLatin1(prefijo), 2));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("basura");
    }
    TFrmPsEstCaptura& p = Abrir();
    EXPECT_EQ(Veces(kMensajeCopiaDanada), 1);
    EXPECT_EQ(p.Captura().CdsDetalle.RecordCount(), 1);
    p.reject();
    // The count stays at 1 after this second opening, so the damaged copy was not found again.
    Abrir();
    EXPECT_EQ(Veces(kMensajeCopiaDanada), 1);
}

}  // namespace

// ---- The prompts created once with the screen ----------------------------------------

TEST_F(Pantalla, CreaUnaVezLosDialogosDeAutorizacionYDeLinea) {
    TFrmPsEstCaptura& p = Abrir();
    // The vector copies the global pointers for the loop. After the screen is destroyed those
    // copies dangle, which is why the final checks read the globals.
    const std::vector<QDialog*> dialogos{FrmPsEstAutorizacionAdmin, FrmPsEstSerialArticulo, FrmPsEstSinExistencia,
                                         FrmPsEstDocReferencia};
    for (QDialog* d : dialogos) {
        ASSERT_NE(d, nullptr);
        // Being children of the screen, the dialogs are deleted with it by Qt's ownership.
        EXPECT_EQ(d->parent(), &p) << d->metaObject()->className();
        EXPECT_FALSE(d->isVisible()) << d->metaObject()->className();
    }
    // Destroying the screen must also null the globals, so that later code can test them instead
    // of reaching a deleted dialog.
    pantalla_.reset();
    EXPECT_EQ(FrmPsEstAutorizacionAdmin, nullptr);
    EXPECT_EQ(FrmPsEstSerialArticulo, nullptr);
    EXPECT_EQ(FrmPsEstSinExistencia, nullptr);
    EXPECT_EQ(FrmPsEstDocReferencia, nullptr);
}
