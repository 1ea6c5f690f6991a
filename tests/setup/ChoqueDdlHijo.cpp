// For the leftover test: runs one statement on a database (embedded engine)
// and, while its commit is under way, dies with SIGKILL after the given
// milliseconds, as an engine does when its machine fails. Exit code 0 when
// the commit ended first.
//   quorvi_choque_ddl RUTA MILISEGUNDOS SENTENCIA
#include "platform/Firebird.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "uso: %s RUTA MILISEGUNDOS SENTENCIA\n", argv[0]);
        return 2;
    }
    try {
        fb::Database db;
        fb::Conexion c;
        c.ruta = QString::fromLocal8Bit(argv[1]);
        db.Open(c);
        fb::Transaction tr(db);
        db.ExecuteImmediate(tr, QString::fromUtf8(argv[3]));
        const auto espera = std::chrono::milliseconds(std::atol(argv[2]));
        std::thread([espera] {
            std::this_thread::sleep_for(espera);
            kill(getpid(), SIGKILL);
        }).detach();
        tr.Commit();
        std::puts("confirmada");
        return 0;
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
