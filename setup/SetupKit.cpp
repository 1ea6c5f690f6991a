// Entry point of SetupKit, the installer: its window TFrmInstalacionPOS
// installs the back office or a till from the packages in its own folder.
#include "platform/DialogoQt.h"
#include "platform/Senales.h"
#include "setup/FrmInstalacionPOS.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Before any thread exists.
    plataforma::InstalarTerminacion();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("SetupKit"));
    QApplication::setApplicationDisplayName(actualizacion::kTituloInstalador);
    plataforma::InstalarDialogoQt();
    TFrmInstalacionPOS ventana;
    ventana.show();
    const int codigo = plataforma::TerminacionPedida() ? plataforma::kSalidaTerminacion : QApplication::exec();
    return plataforma::TerminacionPedida() ? plataforma::kSalidaTerminacion : codigo;
}
