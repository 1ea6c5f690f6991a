#pragma once
// Loopback fakes of the network services the suite talks to, for every test
// that needs one: a certificate made for the test run, helper programs
// started and awaited, and SMTP sinks (plain, STARTTLS, implicit TLS, with
// login, refusing, logging what they receive) that file each mail they
// receive.
#include "tests/support/TestSupport.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace prueba {

// Certificate and key of localhost and 127.0.0.1, made once a day under
// the tests' folder (CarpetaTemporal) for every test program; the
// certificate is its own CA (point QUORVI_CA_FILE at it).
QString CertificadoPrueba();
QString LlavePrueba();

// A free TCP port on ip, and whether something accepts connections there.
int PuertoLibre(const char* ip = "127.0.0.1");
bool AceptaConexiones(const char* ip, int puerto);

// A port on 127.0.0.1 that accepts connections (the kernel completes them)
// but never says a word: the server that does not answer.
class ServidorMudo {
public:
    ServidorMudo();
    ~ServidorMudo();
    ServidorMudo(const ServidorMudo&) = delete;
    ServidorMudo& operator=(const ServidorMudo&) = delete;
    int Puerto() const { return puerto_; }  // 0 when the socket could not listen
    // The connections made to it so far (each one is closed once counted).
    int Conexiones();

private:
    int socket_ = -1;
    int puerto_ = 0;
    int conexiones_ = 0;
};

// The Python that has the test modules (aiosmtpd): the system's, not the one
// on PATH.
inline const QString kPython = QStringLiteral("/usr/bin/python3");

// A helper program run for a test, killed when the object goes. It is ready
// once it writes archivoPuerto (its port, as text), or accepts connections
// on ip and puerto; Listo() waits up to espera milliseconds for that.
class ServicioPrueba {
public:
    ServicioPrueba(const QString& programa, const QStringList& argumentos);
    ~ServicioPrueba();
    ServicioPrueba(const ServicioPrueba&) = delete;
    ServicioPrueba& operator=(const ServicioPrueba&) = delete;

    // The port written to archivoPuerto; 0 when none came in time or the
    // program ended.
    int EsperarArchivoPuerto(const QString& archivoPuerto, int espera = kEsperaMaxima);
    bool EsperarConexiones(const char* ip, int puerto, int espera = kEsperaMaxima);
    bool Corriendo() const { return proceso_.state() == QProcess::Running; }

private:
    QProcess proceso_;
};

// A serial cable's two ends: a pair of pseudo-terminals joined by socat, at
// carpeta/ttyA and carpeta/ttyB, for the devices a till drives (pole
// display, scale); socat is stopped when the object goes. Listo() is false
// when the pair did not appear within kEsperaMaxima.
class ParSerie {
public:
    explicit ParSerie(const QString& carpeta);
    ~ParSerie();
    ParSerie(const ParSerie&) = delete;
    ParSerie& operator=(const ParSerie&) = delete;

    bool Listo() const { return listo_; }
    // Points this machine's COM<n> setting at end A; false when the
    // settings store cannot be written.
    bool Conectar(int com) const;
    const QString& A() const { return a_; }
    const QString& B() const { return b_; }

private:
    QProcess socat_;
    QString a_, b_;
    bool listo_ = false;
};

// An SMTP sink on loopback that files each mail in a maildir under carpeta.
class SumideroSmtp {
public:
    enum class Tls {
        Ninguno,    // plain SMTP
        StartTls,   // STARTTLS offered and required
        Implicito,  // TLS from the start (SMTPS)
    };

    // puerto 0 takes a free one.
    SumideroSmtp(const QString& carpeta, Tls tls, const char* ip = "127.0.0.1", int puerto = 0);
    // A STARTTLS sink that requires a login with usuario and clave and
    // writes "ok" or "rechazado" to the line file bitacora for each attempt.
    static SumideroSmtp ConClave(const QString& carpeta, const QString& usuario, const QString& clave,
                                 const QString& bitacora);
    // A sink that logs every connection and every command it receives to
    // the line file bitacora: "conexion" as one is accepted, "sin tls" when
    // a connection to an implicit-TLS sink never makes its handshake (it is
    // closed after a second), then "tls <COMMAND>" or "plano <COMMAND>" for
    // each command, "clave ok" or "clave rechazada" for each login. Tls is
    // Ninguno or Implicito; with a usuario the sink requires that login
    // before MAIL.
    static SumideroSmtp Registrado(const QString& carpeta, Tls tls, const QString& bitacora,
                                   const QString& usuario = {}, const QString& clave = {});
    // A sink that answers every connection with 554 and closes it at once,
    // logging "conexion" to bitacora.
    static SumideroSmtp QueRechaza(const QString& carpeta, const QString& bitacora);
    SumideroSmtp(SumideroSmtp&&) noexcept = default;
    ~SumideroSmtp() = default;

    bool Listo() const { return listo_; }
    int Puerto() const { return puerto_; }
    // Files of the mails received so far.
    QStringList Correos() const;
    // The first mail, waiting up to espera milliseconds; empty when none came.
    QString EsperarCorreo(int espera = kEsperaMaxima) const;
    // The lines of a logging sink's bitacora so far.
    QStringList Bitacora() const;

private:
    SumideroSmtp(const QString& carpeta, const char* ip, int puerto);
    void Iniciar(const QStringList& argumentos);
    // The logging sink in its mode ("plano", "implicito", "rechaza"); ready
    // once it has written its port file (a test connection would be logged).
    static SumideroSmtp Registrador(const QString& carpeta, const QString& modo, const QString& bitacora,
                                    const QString& usuario, const QString& clave);

    const char* ip_;
    int puerto_;
    QString buzon_;
    QString bitacora_;
    std::unique_ptr<ServicioPrueba> servicio_;
    bool listo_ = false;
};

// A received mail as a mail program shows it (Python's own parser): subject,
// from, to, mailfrom and rcptto (the envelope), date, body (the text parts)
// and adjuntos (nombre, datos in hex, codificacion).
QJsonObject LeerCorreo(const QString& archivo);

}  // namespace prueba
