#pragma once
// The posting of the detailed accounting export (AsientoDetallado.h) to the
// online accounting service Quorvi NIIF, without its widgets: the store's
// settings (ALMACEN.EN_LINEA, EN_LINEA_ID, EN_LINEA_KEY enciphered,
// EN_LINEA_URL), the JSON texts of a third party and of a document written
// by hand in the service's key order, the signed form posts to
// /ZarvelWS/get/thirdParty, /ZarvelWS/set/thirdParty and
// /ZarvelWS/set/document, and the reading of a document's answer.
//
// The posts go to "https://" + EN_LINEA_URL (never plain http) through the
// suite's HTTPS settings (plataforma::ConexionHttps: TLS 1.2 at least, the
// peer verified, QUORVI_CA_FILE), one connection for a screen with its
// cookies kept, redirects followed only to https and at most five times,
// 10 s to connect and 30 s without a byte. Each request runs on a thread of
// its own while the caller's events go on, so the screen keeps painting;
// the run may be stopped between requests. The signing key is deciphered
// only to sign and is never written anywhere.
#include "backoffice/interchange/AsientoDetallado.h"
#include "platform/ClienteHttps.h"
#include "platform/Error.h"
#include "platform/Firebird.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A failure that ends a posting run; Mensaje() is the text to show.
class ErrorEnLinea : public plataforma::Error {
public:
    using plataforma::Error::Error;
};

inline const QString kRevisarParametrosEnLinea = QStringLiteral("Por favor revisar parametros de configuración");
inline const QString kDocumentoExistenteEnLinea = QStringLiteral("Documento existente en Quorvi NIIF");

// The store's settings of the service.
struct TConfiguracionEnLinea {
    QString EnLinea;  // "S" when documents are posted
    QString Id;
    QString ClaveCifrada;  // EN_LINEA_KEY as stored
    QString Url;           // host, port and path prefix, without scheme
    // "S" and the three texts filled: "En Linea" may be used.
    bool Disponible() const;
    friend bool operator==(const TConfiguracionEnLinea&, const TConfiguracionEnLinea&) = default;
};
// The first ALMACEN row's settings, read in tr.
TConfiguracionEnLinea LeerConfiguracionEnLinea(fb::Transaction& tr);

// The service's base address: "https://" + the setting without a trailing
// "/" (a setting that already says "https://" is taken as it is). Raises
// ErrorEnLinea for a setting that names another scheme (plain http is never
// used).
QString BaseEnLinea(const QString& url);

// ---- The texts ----------------------------------------------------------------------------

// A JSON string of the service: CadenaJson with '/' escaped too, in UTF-8.
QByteArray CadenaJsonEnLinea(const QString& texto);
// The compact JSON of a third party, keys in the service's order.
QByteArray JsonTercero(const TTerceroContable& t, int anio);
// The compact JSON of one document: its date and type and number from the
// first row, one transaction per row; a row without bank account takes
// cuentaBancaria.
QByteArray JsonDocumento(const std::vector<const TFilaContable*>& filas, const QString& centro,
                         const QString& cuentaBancaria);
// name=value pairs joined by '&', each value percent-encoded.
QByteArray CuerpoFormulario(const std::vector<std::pair<QByteArray, QByteArray>>& campos);

// The warning a set/document answer calls for: nothing for an empty answer
// and for one that says the document exists; otherwise the detail lines of
// the failed fields, the answer's message and "Por favor revise.", each on
// its own line. An answer of another shape (not a JSON object of objects,
// or "fields" that are neither an object nor a list of objects) is told
// with its text. Nothing is kept from one answer to the next.
std::optional<QString> AvisoRespuestaDocumento(const QByteArray& cuerpo);

// ---- The run ------------------------------------------------------------------------------

// One HTTPS connection to the service, with its cookies, for as long as it
// lives.
class TClienteEnLinea {
public:
    struct Respuesta {
        long Estado = 0;
        QByteArray Cuerpo;
        bool Exito() const { return Estado >= 200 && Estado < 300; }
    };

    // base: BaseEnLinea's address.
    TClienteEnLinea(const QString& base, const plataforma::AjustesHttps& ajustes);
    ~TClienteEnLinea();
    // POSTs the form to base + ruta, waiting on a thread of its own while
    // the caller's events go on. Any status comes back; a transport or TLS
    // failure or a time-out raises ErrorEnLinea with the client's message.
    Respuesta Enviar(const QString& ruta, const QByteArray& formulario);

private:
    QString base_;
    std::unique_ptr<plataforma::ConexionHttps> conexion_;
};

// What a run tells its screen.
struct TEventosEnLinea {
    std::function<void(const QString&)> Progreso;  // the label's text
    std::function<void(const QString&)> Aviso;     // a warning box
    std::function<bool()> Detener;                 // asked before each request
};

// The data of a run: the export's lists, its initial date's year, the
// dialog's cost centre and bank account.
struct TDatosEnLinea {
    const TAsientoDetallado* Asiento = nullptr;
    int Anio = 0;
    QString Centro;
    QString CuentaBancaria;
};

// The posting runs of one screen: what they keep between runs is the year
// last decoded from a document.
class TPublicacionEnLinea {
public:
    // The settings, with the key deciphered only to sign.
    TPublicacionEnLinea(const TConfiguracionEnLinea& configuracion, const plataforma::AjustesHttps& ajustes = {});
    ~TPublicacionEnLinea();

    // Every third party looked up (and created when the service does not
    // know it), then every document recorded with its warning when refused.
    // An error status on a look-up is told (kRevisarParametrosEnLinea) and
    // ends the run without creating anything; any other failure raises
    // ErrorEnLinea. False when the run was stopped or ended by a look-up.
    bool Ejecutar(const TDatosEnLinea& datos, const TEventosEnLinea& eventos);
    const TConfiguracionEnLinea& Configuracion() const { return configuracion_; }

    // The signature of datos with the store's key. Raises what
    // FirmarConClaveHex raises, and ErrorEnLinea when the key cannot be
    // deciphered.
    QString Firmar(const QByteArray& datos) const;

private:
    TConfiguracionEnLinea configuracion_;
    plataforma::AjustesHttps ajustes_;
    std::unique_ptr<TClienteEnLinea> cliente_;
    int anioEnUso_ = 0;
};

inline constexpr long kRedireccionesEnLinea = 5;
