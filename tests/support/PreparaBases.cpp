// quorvi_bases: the test run's shared databases (tests/support/BasesCompartidas.h),
// built when the database scripts changed since the last run and kept
// otherwise. The test command runs it first, as the CTest fixture "bases".
#include "tests/support/BasesCompartidas.h"

#include "platform/Error.h"

#include <QElapsedTimer>

#include <cstdio>

int main() {
    QElapsedTimer reloj;
    reloj.start();
    try {
        const QString carpeta = prueba::CarpetaBases();
        std::printf("Bases de prueba en %s (%.1f s)\n", carpeta.toUtf8().constData(), double(reloj.elapsed()) / 1000.0);
        return 0;
    } catch (const plataforma::Error& e) {
        std::fprintf(stderr, "quorvi_bases: %s\n", e.Mensaje().toUtf8().constData());
        return 1;
    }
}
