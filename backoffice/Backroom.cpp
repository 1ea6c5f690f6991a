// Entry point of Backroom, the back office. One copy runs per machine: a
// second start hands the running copy the message to show itself and ends,
// making no window and opening no database. Otherwise the process's number
// format and title are set, the global data module opens the store, and the
// login frame, the program's main form, runs until it closes. No arguments.
#include "backoffice/UntPsDmglobal.h"
#include "backoffice/forms/UntPsInicio.h"
#include "platform/AvisoInstancia.h"
#include "platform/InstanciaUnica.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    plataforma::InstanciaUnica marca(kMarcaBackroom);
    if (!marca.Tomar()) {
        QCoreApplication app(argc, argv);
        plataforma::EnviarAviso(kMarcaBackroom, kMensajeMostrar);
        return 0;
    }

    QApplication app(argc, argv);
    PrepararAplicacionBackroom();
    plataforma::ReceptorAvisos avisos(kMarcaBackroom);
    avisos.Escuchar();

    CrearDMGlobal();
    // The install is missing: its message has been shown.
    if (DMGlobal().TerminacionSolicitada()) {
        LiberarDMGlobal();
        return 0;
    }
    auto* inicio = new TFrmPsInicio;
    QObject::connect(&avisos, &plataforma::ReceptorAvisos::AvisoRecibido, inicio, &TFrmPsInicio::AvisoRecibido);
    inicio->show();
    const int codigo = QApplication::exec();
    delete inicio;
    LiberarDMGlobal();
    return codigo;
}
