// A till closing its shift in a process of its own, for the test that kills
// it: starts the till's data module from the install the parent set up (its
// registry store and server in the environment), writes "TRANSFIRIENDO" on
// standard output and sends the day.
//   quorvi_cierre_hijo CONTROL_EXISTENCIA
// Exit status 0 when the closing succeeded, 1 when it failed, 2 when the
// data module did not start.
#include "platform/Mensajes.h"
#include "platform/Senales.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/shift/CierreTurno.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    plataforma::InstalarTerminacion();
    QApplication app(argc, argv);
    plataforma::InstalarRespondedor([](const plataforma::Mensaje& m) {
        std::fprintf(stderr, "%s\n", m.texto.toUtf8().constData());
        return m.resultados.value(m.porDefecto);
    });
    TDMPrincipal dm;
    if (!dm.Iniciado())
        return 2;
    if (dm.IBTranAdmin.InTransaction())
        dm.IBTranAdmin.Commit();
    const TDatosCierre datos{2, QStringLiteral("Cajero"), 1, u'C',
                             argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("N")};
    std::fputs("TRANSFIRIENDO\n", stdout);
    std::fflush(stdout);
    QString error;
    if (!TransferirYCerrarTurno(datos, {}, error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
