#include "platform/Senales.h"

#include "platform/Firebird.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace plataforma {

namespace {

std::atomic<int> gSenal{0};
int gTuberia[2] = {-1, -1};

// Only async-signal-safe calls here: the flag and one byte to the watcher.
void AlRecibir(int senal) {
    int esperada = 0;
    if (!gSenal.compare_exchange_strong(esperada, senal))
        _exit(kSalidaTerminacion);  // asked twice: the first request hangs somewhere
    const char byte = static_cast<char>(senal);
    [[maybe_unused]] const ssize_t escrito = write(gTuberia[1], &byte, 1);
}

void Vigilar() {
    char byte = 0;
    while (read(gTuberia[0], &byte, 1) < 0) {
    }
    fb::CancelarTodo();
    // Every running event loop ends, the modal ones too, and none starts again.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(kSalidaTerminacion); }, Qt::QueuedConnection);
}

}  // namespace

void InstalarTerminacion() {
    static std::once_flag hecho;
    std::call_once(hecho, [] {
        fb::RehusarApagadoPorSenal();
        if (pipe(gTuberia) != 0)
            return;
        std::thread(Vigilar).detach();
        struct sigaction accion = {};
        accion.sa_handler = AlRecibir;
        sigemptyset(&accion.sa_mask);
        accion.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &accion, nullptr);
        sigaction(SIGINT, &accion, nullptr);
    });
}

bool TerminacionPedida() { return gSenal.load() != 0; }

int SenalDeTerminacion() { return gSenal.load(); }

}  // namespace plataforma
