/*
 * Answers the current moment from one shared optional state: empty means the machine's clock,
 * otherwise a base moment that stands still or advances with an elapsed timer. The state is first
 * filled from the environment. Actual() does no locking, so its callers take Cerrojo() first.
 */
#include "platform/Reloj.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <mutex>
#include <optional>

namespace plataforma {

namespace {

struct Estado {
    QDateTime base;
    bool corre = false;
    QElapsedTimer desde;
};

std::mutex& Cerrojo() {
    static std::mutex m;
    return m;
}

// The moment the program was started with, read once.
std::optional<Estado> DelEntorno() {
    const QDateTime inicio = QDateTime::fromString(qEnvironmentVariable("QUORVI_RELOJ"), Qt::ISODateWithMs);
    if (!inicio.isValid())
        return std::nullopt;
    Estado e;
    e.base = inicio;
    e.corre = true;
    e.desde.start();
    return e;
}

std::optional<Estado>& Actual() {
    static std::optional<Estado> estado = DelEntorno();
    return estado;
}

}  // namespace

QDateTime Ahora() {
    std::lock_guard bloqueo(Cerrojo());
    const std::optional<Estado>& e = Actual();
    if (!e)
        return QDateTime::currentDateTime();
    return e->corre ? e->base.addMSecs(e->desde.elapsed()) : e->base;
}

QDate Hoy() { return Ahora().date(); }

void FijarReloj(const QDateTime& momento, bool corre) {
    std::lock_guard bloqueo(Cerrojo());
    Estado e;
    e.base = momento;
    e.corre = corre;
    e.desde.start();
    Actual() = e;
}

void LiberarReloj() {
    std::lock_guard bloqueo(Cerrojo());
    // The variable is parsed again and its timer starts anew, so the clock returns to the starting
    // moment, not to where it had run.
    Actual() = DelEntorno();
}

}  // namespace plataforma
