// DocRelay: performs the one request its command line names against the
// e-invoicing provider, leaves the answer in a file and ends.
#include "platform/DialogoQt.h"
#include "relay/FrmServiciosHTTPs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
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
    return app.exec();
}
