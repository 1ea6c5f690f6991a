// For the limbo test: writes one row in each of two databases inside one
// transaction, runs the first phase of its two-phase commit, says so on
// standard output and waits to be killed before the second phase. A
// database through a server is reached as SYSDBA with ISC_PASSWORD.
//   quorvi_limbo_hijo PRIMERA SEGUNDA NUMERO
#include "platform/Firebird.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "uso: %s PRIMERA SEGUNDA NUMERO\n", argv[0]);
        return 2;
    }
    try {
        fb::Database bases[2];
        for (int i = 0; i < 2; ++i) {
            fb::Conexion c;
            c.ruta = QString::fromLocal8Bit(argv[1 + i]);
            c.clave = qEnvironmentVariable("ISC_PASSWORD");
            bases[i].Open(c);
        }
        fb::Transaction tr(bases[0], bases[1]);
        for (fb::Database& db : bases) {
            fb::Query q(db, tr, QStringLiteral("INSERT INTO DOC (NUMERO, TEXTO) VALUES (:N, 'limbo')"));
            q.ParamByName(QStringLiteral("N")).SetInteger(QByteArray(argv[3]).toLongLong());
            q.ExecQuery();
        }
        tr.Prepare();
        std::printf("preparada\n");
        std::fflush(stdout);
        sleep(120);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 3;
}
