// Entry point of Actualiza: without argument the window lets the user pick
// the database; "A" (back office) or "C" (till) runs once without showing and
// ends with exit code 0 when everything was applied, 1 otherwise. Any other
// argument ends the program at once. SIGTERM or SIGINT ends it with exit
// code 1 after the change under way rolled back.
#include "common/FncQuorvi.h"
#include "platform/DialogoQt.h"
#include "platform/Senales.h"
#include "setup/FrmPsPrincipalAct.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    // Before any thread exists.
    plataforma::InstalarTerminacion();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Actualiza"));
    QApplication::setApplicationDisplayName(QStringLiteral("Actualizador QUORVI Voviri de Venta"));
    const QString argumento = QApplication::arguments().value(1);
    if (!argumento.isEmpty() && argumento != QLatin1String("A") && argumento != QLatin1String("C")) {
        std::fprintf(stderr, "Actualiza: argumento desconocido \"%s\"; se espera A o C.\n",
                     argumento.toUtf8().constData());
        return 2;
    }
    plataforma::InstalarDialogoQt();
    try {
        TFrmPsPrincipalAct ventana(argumento, QApplication::applicationDirPath());
        if (!argumento.isEmpty())
            return ventana.EjecutarConArgumento();
        ventana.show();
        // A request that came before the loop ran ends it too.
        const int codigo = plataforma::TerminacionPedida() ? plataforma::kSalidaTerminacion : QApplication::exec();
        return plataforma::TerminacionPedida() ? plataforma::kSalidaTerminacion : codigo;
    } catch (const plataforma::Error& e) {
        // What the window did not catch (the settings store, the engine).
        if (!argumento.isEmpty())
            std::fprintf(stderr, "%s\n", QString(e.Mensaje()).replace(u'\r', u'\n').toUtf8().constData());
        if (!plataforma::TerminacionPedida())
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return 1;
    }
}
