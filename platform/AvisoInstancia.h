#pragma once
// The message a second start of a program sends to its running copy, beside
// the single-instance mark (InstanciaUnica.h): the copy that holds the mark
// listens on a local socket named after it, the one that finds the mark held
// hands it a message number and ends. Only this machine's user can connect.
#include <QObject>
#include <QString>

class QLocalServer;

namespace plataforma {

// The running copy's side.
class ReceptorAvisos : public QObject {
    Q_OBJECT
public:
    explicit ReceptorAvisos(QString nombre, QObject* padre = nullptr);
    ~ReceptorAvisos() override;

    // Starts listening; a socket left by a copy that died is replaced (the
    // caller holds the mark, so no other copy listens). False when the
    // socket cannot be made.
    bool Escuchar();

    // The socket file of a mark's messages, beside its lock file.
    static QString ArchivoSocket(const QString& nombre);

signals:
    void AvisoRecibido(quint32 mensaje);

private:
    void NuevaConexion();

    QString nombre_;
    QLocalServer* servidor_ = nullptr;
};

// The second start's side: sends the message to the copy listening under the
// mark's name. False when none answers within espera milliseconds.
bool EnviarAviso(const QString& nombre, quint32 mensaje, int espera = 3000);

}  // namespace plataforma
