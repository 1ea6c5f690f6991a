#include "platform/Senales.h"

#include "platform/Firebird.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace plataforma {

namespace {

std::atomic<int> gSenal{0};

sigset_t SenalesDeTerminacion() {
    sigset_t senales;
    sigemptyset(&senales);
    sigaddset(&senales, SIGTERM);
    sigaddset(&senales, SIGINT);
    return senales;
}

// Every thread keeps the signals blocked and this one takes them with
// sigwait: a handler interrupting a thread of the database engine in the
// middle of a wait leaves the engine spinning when it detaches, and the
// client library's own handler would shut every connection down.
void Vigilar(sigset_t senales) {
    for (int senal = 0;;) {
        if (sigwait(&senales, &senal) != 0)
            continue;
        int antes = 0;
        if (!gSenal.compare_exchange_strong(antes, senal))
            _exit(kSalidaTerminacion);  // asked twice: the first request hangs somewhere
        fb::CancelarTodo();
        // Every running event loop ends, the modal ones too, and none starts again.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { QCoreApplication::exit(kSalidaTerminacion); }, Qt::QueuedConnection);
    }
}

}  // namespace

void InstalarTerminacion() {
    static std::once_flag hecho;
    std::call_once(hecho, [] {
        // Blocked before the client library loads: a thread it starts with
        // the signals open would take them into its own handler.
        const sigset_t senales = SenalesDeTerminacion();
        pthread_sigmask(SIG_BLOCK, &senales, nullptr);
        std::thread(Vigilar, senales).detach();
        fb::RehusarApagadoPorSenal();
    });
}

void DesbloquearTerminacion() {
    const sigset_t senales = SenalesDeTerminacion();
    pthread_sigmask(SIG_UNBLOCK, &senales, nullptr);
}

bool TerminacionPedida() { return gSenal.load() != 0; }

int SenalDeTerminacion() { return gSenal.load(); }

}  // namespace plataforma
