// Entry point of Backroom, the back office. One copy runs per machine: a
// second start hands the running copy the message to show itself and ends,
// making no window and opening no database. Otherwise the process's number
// format and title are set, the global data module opens the store, and the
// login frame, the program's main form, runs until it closes. No arguments.
// SIGTERM or SIGINT ends it with exit code 1, the database work under way
// rolled back; a settings store that cannot be read shows its message and
// ends it with exit code 1.
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/core/UntPsInicio.h"
#include "common/AplicacionQuorvi.h"
#include "common/FncQuorvi.h"
#include "platform/AvisoInstancia.h"
#include "platform/InstanciaUnica.h"
#include "platform/Senales.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    // Before any thread exists.
    plataforma::InstalarTerminacion();
    plataforma::InstanciaUnica marca(kMarcaBackroom);
    if (!marca.Tomar()) {
        QCoreApplication app(argc, argv);
        plataforma::EnviarAviso(kMarcaBackroom, kMensajeMostrar);
        return 0;
    }

    // An error no handler caught is shown and the program goes on.
    TAplicacionQuorvi app(argc, argv);
    PrepararAplicacionBackroom();
    plataforma::ReceptorAvisos avisos(kMarcaBackroom);
    avisos.Escuchar();

    try {
        CrearDMGlobal();
        // The install is missing: its message has been shown.
        if (DMGlobal().TerminacionSolicitada()) {
            LiberarDMGlobal();
            return 0;
        }
        auto* inicio = new TFrmPsInicio;
        QObject::connect(&avisos, &plataforma::ReceptorAvisos::AvisoRecibido, inicio, &TFrmPsInicio::AvisoRecibido);
        inicio->show();
        // A request that came before the loop ran ends it too.
        const int codigo = plataforma::TerminacionPedida() ? plataforma::kSalidaTerminacion : QApplication::exec();
        delete inicio;
        LiberarDMGlobal();
        return plataforma::TerminacionPedida() ? plataforma::kSalidaTerminacion : codigo;
    } catch (const plataforma::Error& e) {
        if (!plataforma::TerminacionPedida())
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return 1;
    }
}
