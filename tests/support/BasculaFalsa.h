#pragma once
// A scale on the other end of a serial cable (prueba::ParSerie's end B),
// answering from a thread of its own.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace prueba {

// Each request is answered with the next scripted text (an empty one is no answer, and so is every request
// past the script).
class BasculaFalsa {
public:
    BasculaFalsa(const QString& dispositivo, QStringList respuestas) : respuestas_(std::move(respuestas)) {
        fd_ = ::open(dispositivo.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        hilo_ = std::thread([this] { Atender(); });
    }
    ~BasculaFalsa() {
        fin_ = true;
        hilo_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Abierta() const { return fd_ >= 0; }
    int Pedidos() const { return pedidos_; }
    QByteArray Recibido() const { return recibido_; }

private:
    void Atender() {
        while (!fin_ && fd_ >= 0) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
                continue;
            char b[64];
            const ssize_t n = ::read(fd_, b, sizeof b);
            if (n <= 0)
                continue;
            // The request arrives whole within a moment.
            ::usleep(20000);
            while (::read(fd_, b, sizeof b) > 0) {
            }
            if (recibido_.isEmpty())
                recibido_ = QByteArray(b, int(n));
            const int i = pedidos_++;
            if (i < respuestas_.size() && !respuestas_.at(i).isEmpty()) {
                const QByteArray r = respuestas_.at(i).toLatin1();
                if (::write(fd_, r.constData(), size_t(r.size())) != r.size())
                    return;
            }
        }
    }

    int fd_ = -1;
    QStringList respuestas_;
    std::atomic<bool> fin_ = false;
    std::atomic<int> pedidos_ = 0;
    QByteArray recibido_;
    std::thread hilo_;
};

}  // namespace prueba
