/*
 * Passes 32-bit message numbers between two processes of one user over a local socket. Both sides
 * derive the socket path from the same mark name, so they meet without further setup. The receiver
 * emits a signal per number; the sender connects, writes one number and disconnects.
 */
#include "platform/AvisoInstancia.h"

#include "platform/InstanciaUnica.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>

namespace plataforma {

ReceptorAvisos::ReceptorAvisos(QString nombre, QObject* padre) : QObject(padre), nombre_(std::move(nombre)) {}

ReceptorAvisos::~ReceptorAvisos() = default;

QString ReceptorAvisos::ArchivoSocket(const QString& nombre) {
    QString archivo = InstanciaUnica::ArchivoMarca(nombre);
    // Relies on the mark's path ending in ".lock": caja.lock gives caja.aviso.
    archivo.chop(int(qstrlen(".lock")));
    return archivo + QStringLiteral(".aviso");
}

bool ReceptorAvisos::Escuchar() {
    if (servidor_ && servidor_->isListening())
        return true;
    const QString archivo = ArchivoSocket(nombre_);
    // On Unix a leftover socket file would make listen fail. Removing it is right only while the
    // caller holds the mark.
    QLocalServer::removeServer(archivo);
    servidor_ = new QLocalServer(this);
    // Must be set before listen, which applies the access restriction when it creates the socket.
    servidor_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(servidor_, &QLocalServer::newConnection, this, &ReceptorAvisos::NuevaConexion);
    return servidor_->listen(archivo);
}

void ReceptorAvisos::NuevaConexion() {
    while (QLocalSocket* s = servidor_->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            // Four bytes per message; anything else a client writes is dropped.
            while (s->bytesAvailable() >= 4) {
                // QDataStream is big-endian by default on both sides, so 1 travels as 00 00 00 01.
                // Fewer than four bytes stay buffered until more arrive.
                QDataStream d(s);
                quint32 mensaje = 0;
                d >> mensaje;
                emit AvisoRecibido(mensaje);
            }
        });
    }
}

bool EnviarAviso(const QString& nombre, quint32 mensaje, int espera) {
    QLocalSocket s;
    s.connectToServer(ReceptorAvisos::ArchivoSocket(nombre));
    if (!s.waitForConnected(espera))
        return false;
    QByteArray datos;
    QDataStream(&datos, QIODevice::WriteOnly) << mensaje;
    s.write(datos);
    // True means the bytes were written, not that the receiver has handled them. espera limits
    // each wait separately.
    const bool enviado = s.waitForBytesWritten(espera);
    s.disconnectFromServer();
    if (s.state() != QLocalSocket::UnconnectedState)
        s.waitForDisconnected(espera);
    return enviado;
}

}  // namespace plataforma
