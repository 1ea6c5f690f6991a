#pragma once
// A Firebird server of a test's own: a second root of scripts/fbroot under
// the build folder (its own firebird.conf, security database, SYSDBA
// password and lock files) on a loopback port of its own, started and
// stopped by the test. A test that kills the engine, or whose killed clients
// may crash it, runs against one, so that the test command's server is never
// touched by it.
#include "platform/Firebird.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QProcess;

namespace prueba {

class ServidorPropio {
public:
    // Starts the server of the root raiz, a folder name under the build
    // folder used by one test program or part at a time.
    explicit ServidorPropio(const QString& raiz);
    // Stops it (Parar) and gives back what Apuntar changed.
    ~ServidorPropio();
    ServidorPropio(const ServidorPropio&) = delete;
    ServidorPropio& operator=(const ServidorPropio&) = delete;

    // Starts the engine (again): on puerto when given (a restart keeps the
    // address its clients hold; while another process holds the port it
    // tries again, up to kEsperaMaxima), else on the first free port from a
    // free one. A dead engine's lock files go first: it may have died holding
    // their mutexes, and no other process uses this root. False, with a
    // failure of the test saying why, when it did not start (there).
    bool Arrancar(int puerto = 0);
    // The engine dies as a crashed machine's would.
    void Matar();
    // The stop of the test command's own server: it fails the test when
    // the engine had died, crashed on the way out or had to be killed (see
    // AdmitirMuertes).
    void Parar();
    // The same stop: its exit code and what it said.
    std::pair<int, QString> Detener();

    // Whether the engine runs (it is not the test's child: a process that
    // ended and waits to be reaped counts as gone).
    bool Vivo() const;

    // ---- An engine that may die under the test --------------------------------
    // Debian's Firebird 3.0 engine has crashed (SIGSEGV) while it cleaned a
    // killed client's attachments up: for a test that kills clients, a dead
    // engine is one more crash its data must survive.

    // From now on a stop that finds the engine died or crashed on the way
    // out (the test's checks are over) says so on standard output instead of
    // failing the test; one that had to be killed still fails it.
    void AdmitirMuertes() { admitirMuertes_ = true; }
    // When the engine has died (given up to espera ms to end, for a client
    // that just saw its connection go), notes its end, says it on standard
    // output and starts it again on its port; true when it had died.
    // Raises plataforma::Error when it cannot be started there again.
    bool ReanudarSiMurio(int espera = 0);
    // The restarts so far.
    int Reinicios() const { return reinicios_; }
    // Runs accion; when it raised a database error because the engine died
    // (or met an internal consistency check, after which it lets nobody
    // attach: it is killed), starts it again (ReanudarSiMurio) and runs
    // accion again. Any other error goes on.
    void ConMotorVivo(const std::function<void()>& accion);
    // After a client of this server (process pid) was killed: waits, up to
    // kEsperaMaxima, until the server has dropped its attachments to the
    // databases of bases. Until then a transaction it left between two
    // phases still has an owner and cannot be settled. An engine that dies
    // meanwhile is started again, and the attachments went with it; so is
    // one that still holds them at the end of the wait (killed first: its
    // clean-up is stuck). "" when they went, else the server's last error.
    QString EsperarFinDeCliente(qint64 pid, const std::vector<fb::Conexion>& bases);

    // Points this process, and the processes it starts from then on, at this
    // server instead of the test command's (QUORVI_TEST_SERVIDOR and
    // ISC_PASSWORD): HayServidor, ConexionServidor and the installs served
    // through it then use it. What they were comes back when the object goes.
    void Apuntar();

    qint64 Pid() const { return pid_; }
    const QString& Servidor() const { return servidor_; }
    const QString& Clave() const { return clave_; }
    fb::Conexion Conexion(const QString& ruta) const;

private:
    // Runs the shell command with the root's functions loaded ($4: argumento).
    void Fbroot(QProcess& bash, const QString& comando, const QString& argumento = {}) const;
    bool IniciarEn(int puerto, QString& dicho);
    // ReanudarSiMurio after the error e, killing first an engine that e says
    // met an internal consistency check.
    bool ReanudarSiInservible(const plataforma::Error& e, int espera);
    int Puerto() const;
    void Esperar();

    QString raiz_;
    qint64 pid_ = 0;
    QString servidor_;
    QString clave_;
    bool admitirMuertes_ = false;
    int reinicios_ = 0;
    bool apuntado_ = false;
    QByteArray servidorAntes_, claveAntes_;
    bool habiaServidor_ = false, habiaClave_ = false;
};

// The environment of a program the test may kill, from entorno: lock files
// of its own in the folder bloqueo (an embedded engine killed while it holds
// a mutex of the shared ones leaves every later process of the root waiting
// forever; a new folder each time, since a killed one poisons its own), and
// an engine root of its own in the folder raiz, made on first use from the
// test command's (FIREBIRD) with a copy of its security database. Engine
// instances of other lock files must not open one security database at
// once: each refuses the other's logins ("Error occurred during login").
// Programs that run at the same time take roots of their own; programs run
// one after another may share one.
QProcessEnvironment EntornoAislado(const QString& raiz, const QString& bloqueo,
                                   QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment());

}  // namespace prueba
