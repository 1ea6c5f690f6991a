// DocRelay: performs the one request its command line names against the
// e-invoicing provider, leaves the answer in a file and ends: exit code 0, or
// 1 when the call failed (a provider that cannot be reached or fails, a file
// that cannot be written) or the program was asked to end (SIGTERM, SIGINT).
#include "platform/DialogoQt.h"
#include "platform/Senales.h"
#include "relay/FrmServiciosHTTPs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Before any thread exists.
    plataforma::InstalarTerminacion();
    // Taken before Qt sees them, and Qt is given none: a password such as
    // "-reverse" is a provider credential, not a Qt option.
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    int argcQt = 1;
    QApplication app(argcQt, argv);
    plataforma::InstalarDialogoQt();

    TFrmServiciosHTTPs forma(argumentos);
    forma.show();
    // A request that came before the loop ran ends it too.
    const int codigo = plataforma::TerminacionPedida() ? plataforma::kSalidaTerminacion : app.exec();
    if (plataforma::TerminacionPedida())
        return plataforma::kSalidaTerminacion;
    return codigo != 0 ? codigo : forma.CodigoSalida();
}
