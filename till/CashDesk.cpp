// Entry point of CashDesk, the till. One copy runs per machine: a second
// start ends at once, showing nothing. The till's data module opens the
// databases and has the login form made; the program runs until that form
// closes or a screen (the date watchdog) ends it. No arguments. SIGTERM or
// SIGINT ends it with exit code 1, the database work under way rolled back.
#include "common/AplicacionQuorvi.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/DialogoQt.h"
#include "platform/InstanciaUnica.h"
#include "platform/Senales.h"
#include "platform/TraduccionQt.h"
#include "printing/Impresora.h"
#include "printing/ImpresoraSistema.h"
#include "printing/UntImpresorFormas.h"
#include "printing/UntPrintPreview.h"
#include "printing/UntPsDMImpresion.h"
#include "printing/UntSeleccionarImpresora.h"
#include "till/capture/FrmPsEstCaptura.h"
#include "till/core/ClientesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/login/FrmPsEstInicio.h"
#include "till/printing/ImpresionVenta.h"

#include <QApplication>
#include <QPointer>

namespace {

const QString kMarcaCajero = QStringLiteral("Punto de venta (Módulo Cajero)");

}  // namespace

int main(int argc, char* argv[]) {
    // Before any thread exists.
    plataforma::InstalarTerminacion();
    plataforma::InstanciaUnica marca(kMarcaCajero);
    if (!marca.Tomar())
        return 0;

    // An error no handler caught is shown and the till goes on.
    TAplicacionQuorvi app(argc, argv);
    FijarFormatoNumerico();
    QApplication::setApplicationName(QStringLiteral("CashDesk"));
    QApplication::setApplicationDisplayName(QStringLiteral("QUORVI Caja Voviri de Venta"));
    plataforma::InstalarDialogoQt();
    plataforma::InstalarTraduccionQt();
    // The login form is the main form, hidden while the capture runs: the
    // program ends when it closes, not when the last window on the screen
    // (a box, the preview) does.
    QApplication::setQuitOnLastWindowClosed(false);
    // The system's printers, the own print preview and the output dialog of
    // the stored-layout documents.
    impresion::InstalarImpresora(std::make_unique<TImpresoraSistema>());
    InstalarPrintPreview();
    InstalarSeleccionarImpresora();
    // The login hands over to the capture screen.
    TFrmPsEstInicio::InstalarCaptura(&MostrarCapturaDesdeInicio);

    // What the start does not catch itself (a settings store that cannot be
    // read) ends the program with its message.
    try {
        QPointer<TFrmPsEstInicio> inicio;
        // The data module (it becomes DMPrincipal) and the print data module
        // belong to the application and go with it. The login form is made
        // while the data module starts, before the print data module exists.
        new TDMPrincipal(
            [&inicio] {
                FrmPsEstInicio = new TFrmPsEstInicio;
                FrmPsEstInicio->setAttribute(Qt::WA_DeleteOnClose);
                QObject::connect(FrmPsEstInicio, &QObject::destroyed, [] { QCoreApplication::exit(0); });
                inicio = FrmPsEstInicio;
                FrmPsEstInicio->show();
            },
            &app);
        DMImpresion = new TDMImpresion(&app);
        // What prints without a printer goes to the till's output folder.
        impresion::InstalarCarpetaSalida(CarpetaSalidaCaja(RegRutas));
        // The customer balance the layouts print (variable 303).
        impresion::InstalarSaldoCliente(&SaldoCliente);
        // Without the login form the loop would have nothing to run: the start's
        // message has been shown.
        if (!DMPrincipal->Iniciado())
            return 1;
        const int codigo = plataforma::TerminacionPedida() ? plataforma::kSalidaTerminacion : QApplication::exec();
        // Ended by a screen (the date watchdog) with the form still open: it
        // goes without a close event.
        delete inicio.data();
        return plataforma::TerminacionPedida() ? plataforma::kSalidaTerminacion : codigo;
    } catch (const plataforma::Error& e) {
        if (!plataforma::TerminacionPedida())
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return 1;
    }
}
