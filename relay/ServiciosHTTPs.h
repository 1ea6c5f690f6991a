#pragma once
// What both relay modes share: the window they report to, the provider's base
// addresses, the HTTPS post with its fixed settings, the login exchange, and
// the text rules of the request bodies and answer files.
#include "common/Formatos.h"  // CadenaJson
#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The window as the request objects see it: status texts and the modal
// information box. Implemented by TFrmServiciosHTTPs, and by tests.
class TFormaProceso {
public:
    virtual ~TFormaProceso() = default;
    virtual void setEstadoProceso(const QString& pEstado) = 0;
    virtual void setErrorApp(const QString& pMensaje) = 0;
};

// A failure that ends the run; the window shows its text in the standard
// error box and writes no answer file.
class ErrorRelay : public plataforma::Error {
public:
    using plataforma::Error::Error;
};

// A failure whose outcome is already in the answer file: the run ends with
// the exit code of a failed call and without a box.
class ErrorSinAviso : public ErrorRelay {
public:
    using ErrorRelay::ErrorRelay;
};

// The login exchange failed (no connection, TLS, error status, an answer that
// is not a JSON object). Mensaje() is the failure's text. Rechazo() tells a
// refused login (the provider answered with a 4xx status) from a provider
// that could not be reached or did not work (no connection, TLS, time-out,
// 5xx, an answer that is not JSON).
class ErrorAutenticacion : public ErrorRelay {
public:
    explicit ErrorAutenticacion(const QString& mensaje, bool rechazo = false)
        : ErrorRelay(mensaje),
          rechazo_(rechazo) {}
    bool Rechazo() const { return rechazo_; }

private:
    bool rechazo_;
};

// The exit code of a run whose call failed (an error box, or a failure
// written to the answer file); 0 otherwise.
inline constexpr int kSalidaFallo = 1;

// Settings of the provider connection. The base addresses are built in; the
// environment may point them elsewhere (DOCRELAY_URL_PRODUCCION,
// DOCRELAY_URL_PRUEBAS), add a CA file (DOCRELAY_CA_FILE, besides the suite's
// QUORVI_CA_FILE) or shorten the read limit (DOCRELAY_TIMEOUT_LECTURA,
// seconds, 1 to 30).
struct ConfiguracionRelay {
    QString urlProduccion;
    QString urlPruebas;
    QString archivoCA;
    long segundosConexion = 10;
    long segundosLectura = 30;

    static ConfiguracionRelay Leer();
};

struct RespuestaHTTPs {
    bool exito = false;    // status 2xx
    long estado = 0;       // HTTP status
    QByteArray contenido;  // the answer body, or the error answer's content
};

// POSTs a JSON body with the common headers (and "Authorization:Bearer
// <token>" when token is given) over the suite's HTTPS settings
// (plataforma::ConexionHttps). Any status comes back; a transport or TLS
// failure or a time-out raises ErrorRelay with a Spanish text, and so does a
// transfer the program is asked to end during (plataforma::TerminacionPedida).
RespuestaHTTPs EnviarPost(const QString& url, const QByteArray& cuerpo, const QString* token = nullptr);

// Login at <base>/api/login/authenticate: the access_token of the answer, or
// an empty text when the answer object has none. Raises ErrorAutenticacion
// when the exchange itself fails.
QString SolicitarToken(const QString& base, const QString& usuario, const QString& clave);

// Arguments after the program name as the relay counts them: empty ones
// (an empty quoted argument of the caller) are dropped.
QStringList ArgumentosRelay(const QStringList& argumentos);

// The answer folder with exactly one separator between parts and at its end.
QString NormalizarRuta(const QString& ruta);

// Leading and trailing characters up to code 32 removed.
QString RecortarBlancos(const QString& texto);

// True when a name taken from the command line would leave the folder once
// used as a file name ("/" or "..").
bool NombreFueraDeCarpeta(const QString& nombre);

// Texts cross files and the wire in the ANSI code page (Latin-1 here).
QByteArray ATextoAnsi(const QString& texto);
QString DeTextoAnsi(const QByteArray& bytes);

// Writes (creates or replaces) a whole file; raises ErrorRelay when it cannot.
void EscribirArchivo(const QString& ruta, const QByteArray& contenido);
QByteArray LeerArchivo(const QString& ruta);
