/*
 * Posts accounting rows to a web service as signed JSON forms and turns its answers into warnings
 * for the screen. Ejecutar drives the run: it looks up each third party, creates those for which
 * the service answers blank, and only then sends the documents, whose transactions refer to them.
 * Each request gets its signature from Firmar, its body from CuerpoFormulario and its transfer
 * from Enviar. The connection and the year in use outlive a run. An HTTP error ends the run with a
 * notice on a look-up and with an exception on a recording post, while a refused document only
 * warns.
 */
#include "backoffice/interchange/ContabilidadEnLinea.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

const QString kPorFavorRevise = QStringLiteral("Por favor revise.");
// Must stay equal to the translation of "Incorrect data fields" in the table below, because
// Recorrido compares translated messages with it. The translation of "Already exists" is tied to
// kDocumentoExistenteEnLinea in the same way.
const QString kContenidoIncorrecto = QStringLiteral("Contenido de datos incorrecto");

// The answer texts in Spanish, in this order, each replacing its first
// occurrence.
const std::pair<const char*, const char*> kTraducciones[] = {
    {"transaction", "Registro"},
    {"bankAccount", "Cuenta bancaria"},
    {"originDocument", "Documento origen"},
    {"costCenter", "Centro de costo"},
    {"businessCode", "Codigo de negocio"},
    {"account", "Cuenta"},
    {"Already exists", "Documento existente en Quorvi NIIF"},
    {"Incorrect data fields", "Contenido de datos incorrecto"},
    {"value", "Valor"},
    {"name", "Campo"},
    {"date", "Fecha"},
    {"month", "Mes"},
    {"day", "Día"},
    {"year", "Año"},
};

// Matching is case-sensitive and each entry replaces one occurrence per call, so a text that
// repeats a word needs a second call: "account account" gives "Cuenta account" first and "Cuenta
// Cuenta" after it.
QString Traducir(QString texto) {
    for (const auto& [ingles, espanol] : kTraducciones) {
        const QString de = QString::fromUtf8(ingles);
        const qsizetype i = texto.indexOf(de);
        if (i >= 0)
            texto.replace(i, de.size(), QString::fromUtf8(espanol));
    }
    return texto;
}

// A JSON string gives its bare text; anything else gives its compact JSON, so the number 10 and
// the string "10" both read 10. The replace handler puts a substitute for invalid UTF-8 where dump
// would otherwise throw.
QString TextoDe(const Json& v) {
    return QString::fromStdString(v.is_string() ? v.get<std::string>()
                                                : v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The walk of an answer's objects: the current message and the detail lines
// of the objects that failed; forma goes false at a part of another shape.
struct Recorrido {
    QString mensaje;
    QString detalle;
    bool forma = true;

    // Keys are taken in the order they arrive, which ordered_json preserves, because a "value"
    // completes the message left by the key before it. For a "name" of "costCenter" followed by a
    // "value" of "10", the message becomes "Centro de costo" and then "Centro de costo No existe
    // Valor [10]", which is added to detalle. mensaje is shared by nested objects and carries on
    // from one to the next, while fallo belongs to a single object.
    void Objeto(const Json& o) {
        bool fallo = false;
        for (auto it = o.begin(); it != o.end() && forma; ++it) {
            const Json& v = it.value();
            if (it.key() == "fields") {
                // The emptiness test comes before front(), which is undefined on an empty array.
                // An empty list therefore counts as another shape.
                if (v.is_array() && !v.empty() && v.front().is_object()) {
                    for (const Json& e : v) {
                        if (!e.is_object()) {
                            forma = false;
                            return;
                        }
                        Objeto(e);
                    }
                } else if (v.is_object()) {
                    Objeto(v);
                } else {
                    forma = false;
                }
            } else if (it.key() == "value") {
                // A null value reports nothing. Neither does a value that comes while the message
                // is still the general text for incorrect content, which names no field to attach
                // it to.
                if (!v.is_null() && mensaje != kContenidoIncorrecto) {
                    mensaje = Traducir(mensaje) + QStringLiteral(" No existe Valor [") + TextoDe(v) + u']';
                    fallo = true;
                }
            } else {
                mensaje = Traducir(Traducir(TextoDe(v)));
            }
        }
        // Any message about a date is reduced to one fixed text, which drops the value just added:
        // "Fecha No existe Valor [x]" ends as "Fecha invalida".
        if (mensaje.contains(QStringLiteral("Fecha")))
            mensaje = QStringLiteral("Fecha invalida");
        if (fallo)
            detalle += u'\r' + mensaje;
    }
};

// Runs trabajo on a thread of its own; the calling thread's events go on
// until it ends.
void EjecutarAparte(const std::function<void()>& trabajo) {
    // Without an application object there is no event loop to keep running, so the work is done
    // directly on the calling thread.
    if (!QCoreApplication::instance()) {
        trabajo();
        return;
    }
    std::unique_ptr<QThread> hilo(QThread::create(trabajo));
    QEventLoop bucle;
    // The queued connection matters: if the work ends before exec() starts, the quit waits in the
    // queue and is handled once the loop runs. A direct call would be lost and the loop would
    // never end.
    QObject::connect(hilo.get(), &QThread::finished, &bucle, &QEventLoop::quit, Qt::QueuedConnection);
    hilo->start();
    // User input is handled here too, so the caller's own handlers can be entered again while the
    // work is pending.
    bucle.exec();
    // The thread must have ended before its QThread is destroyed and before the caller's locals
    // that trabajo refers to go out of scope.
    hilo->wait();
}

QByteArray Numero(qint64 n) { return QByteArray::number(n); }

}  // namespace

// ---- Settings ----------------------------------------------------------------------------------

bool TConfiguracionEnLinea::Disponible() const {
    // The flag has to be a capital S, blanks around it aside. The key is only checked for being
    // present; whether it can be deciphered shows when Firmar uses it.
    return EnLinea.trimmed() == u"S" && !Id.trimmed().isEmpty() && !ClaveCifrada.trimmed().isEmpty() &&
           !Url.trimmed().isEmpty();
}

TConfiguracionEnLinea LeerConfiguracionEnLinea(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT FIRST 1 EN_LINEA, EN_LINEA_ID, EN_LINEA_KEY, EN_LINEA_URL FROM ALMACEN"));
    q.ExecQuery();
    TConfiguracionEnLinea c;
    // With no ALMACEN row the settings stay empty, and Disponible is then false.
    if (q.Eof())
        return c;
    c.EnLinea = q.FieldByName(QStringLiteral("EN_LINEA")).AsString();
    c.Id = q.FieldByName(QStringLiteral("EN_LINEA_ID")).AsString().trimmed();
    c.ClaveCifrada = q.FieldByName(QStringLiteral("EN_LINEA_KEY")).AsString().trimmed();
    c.Url = q.FieldByName(QStringLiteral("EN_LINEA_URL")).AsString().trimmed();
    return c;
}

QString BaseEnLinea(const QString& url) {
    QString base = url.trimmed();
    const qsizetype esquema = base.indexOf(QStringLiteral("://"));
    // The scheme is compared without regard to case, so "HTTPS" passes and stays as written. Text
    // that starts with "://" has an empty scheme and is refused like any other.
    if (esquema >= 0 && base.left(esquema).compare(u"https", Qt::CaseInsensitive) != 0)
        throw ErrorEnLinea(QStringLiteral("La dirección de Quorvi NIIF del almacén (%1) no es https: los documentos "
                                          "solo se envían por https. Escríbala sin esquema en la cartilla de "
                                          "almacenes.")
                               .arg(base));
    if (esquema < 0)
        base.prepend(QStringLiteral("https://"));
    // The paths given to Enviar start with "/", so trailing ones are removed here, however many
    // there are, to avoid a double slash where the two join.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

// ---- Texts ----------------------------------------------------------------------------------------

QByteArray CadenaJsonEnLinea(const QString& texto) { return CadenaJson(texto, true).toUtf8(); }

QByteArray JsonTercero(const TTerceroContable& t, int anio) {
    const QString clase = t.Clase.trimmed();
    // Class X is sent as E and N as A; any other class goes as it is. The nature value below
    // follows the resulting tag: 1 for A, 0 for the rest.
    const QString etiqueta = clase == u"X" ? QStringLiteral("E") : clase == u"N" ? QStringLiteral("A") : clase;
    // A filled Descripcion wins. Otherwise the name is Nombres, a space and Apellidos, where a
    // Nombres of exactly 30 characters gives up its last one and any other length is used whole.
    const QString nombre = !t.Descripcion.trimmed().isEmpty()
                               ? t.Descripcion
                               : (t.Nombres.size() == 30 ? t.Nombres.left(29) : t.Nombres) + u' ' + t.Apellidos;
    const auto c = CadenaJsonEnLinea;
    return "{\"thirdParty\":{\"secondLastName\":\"\",\"cree\":false,\"firstName\":" + c(t.Nombres) +
           ",\"documentType\":{\"tag\":" + c(etiqueta) + "},\"year\":" + Numero(anio) +
           ",\"nature\":{\"value\":" + (etiqueta == u"A" ? "1" : "0") + "},\"firstLastName\":" + c(t.Apellidos) +
           ",\"name\":" + c(nombre) + ",\"id\":" + c(t.Nit.trimmed()) +
           ",\"checkDigit\":" + c(t.Verificacion.trimmed()) +
           ",\"regimen\":{\"tag\":\"C\"},\"secondName\":\"\",\"userCode\":1}}";
}

QByteArray JsonDocumento(const std::vector<const TFilaContable*>& filas, const QString& centro,
                         const QString& cuentaBancaria) {
    const auto c = CadenaJsonEnLinea;
    QByteArray json = "{\"document\":{";
    // With no rows the date and the number are left out and the result is a document with an empty
    // transactions list. Otherwise the first row speaks for the whole document, so the rows passed
    // should belong to the same one.
    if (!filas.empty()) {
        const TFilaContable& primera = *filas.front();
        const QDate fecha = primera.Fecha.date();
        json += "\"date\":{\"day\":" + Numero(fecha.day()) + ",\"month\":" + Numero(fecha.month()) +
                ",\"year\":" + Numero(fecha.year()) + "},\"document\":{\"type\":" + c(primera.Tipo) +
                ",\"number\":" + c(primera.Numero) + "},";
    }
    json += "\"transactions\":[";
    bool primera = true;
    for (const TFilaContable* f : filas) {
        if (!primera)
            json += ',';
        primera = false;
        const QString clase = f->ClaseConta.trimmed();
        // Class F gives 0 and N gives 1; any other class sends an empty object, so the key is
        // present in every transaction.
        const QByteArray contable = clase == u"F"   ? QByteArray("{\"value\":0}")
                                    : clase == u"N" ? QByteArray("{\"value\":1}")
                                                    : QByteArray("{}");
        // The amount goes through Moneda and is written without quotes, as a JSON number. A row's
        // own bank account is sent as stored; only a blank one is replaced by cuentaBancaria.
        json += "{\"originDocument\":" + c(f->NumeroFactura) + ",\"nature\":{\"tag\":" + c(f->Naturaleza) +
                "},\"costCenter\":" + c(centro) + ",\"concept\":" + c(f->Detalle) + ",\"accountingClass\":" + contable +
                ",\"value\":" + Moneda::DesdeDouble(f->Valor).ATexto().toLatin1() + ",\"idThirdParty\":" + c(f->Nit) +
                ",\"account\":" + c(f->Cuenta) + ",\"userCode\":1,\"bankAccount\":" +
                c(f->CuentaBancaria.trimmed().isEmpty() ? cuentaBancaria : f->CuentaBancaria) + '}';
    }
    json += "]}}";
    return json;
}

QByteArray CuerpoFormulario(const std::vector<std::pair<QByteArray, QByteArray>>& campos) {
    QByteArray cuerpo;
    for (const auto& [nombre, valor] : campos) {
        // Each pair adds at least its "=", so an empty body means the first pair. Names are
        // written as they are and must need no encoding; a value "x&y" becomes "x%26y", which
        // keeps its "&" from ending the field.
        if (!cuerpo.isEmpty())
            cuerpo += '&';
        cuerpo += nombre + '=' + valor.toPercentEncoding();
    }
    return cuerpo;
}

std::optional<QString> AvisoRespuestaDocumento(const QByteArray& cuerpo) {
    if (cuerpo.trimmed().isEmpty())
        return std::nullopt;
    // Parsing with exceptions turned off gives a discarded value for invalid JSON. That value is
    // not an object, so such text takes the same path as an answer of another shape.
    const Json respuesta = Json::parse(cuerpo.constData(), cuerpo.constData() + cuerpo.size(), nullptr, false);
    Recorrido r;
    r.forma = respuesta.is_object();
    for (auto it = respuesta.begin(); r.forma && it != respuesta.end(); ++it) {
        if (!it.value().is_object())
            r.forma = false;
        else
            r.Objeto(it.value());
    }
    if (!r.forma)
        return QStringLiteral("La respuesta de Quorvi NIIF no se pudo interpretar:\r") +
               QString::fromUtf8(cuerpo.left(1000)) + u'\r' + kPorFavorRevise;
    // The comparison is with the last message of the walk, after translation. Since an existing
    // document gives no warning, a run can be repeated after a stop without a notice for each one
    // the service reports as existing.
    if (r.mensaje == kDocumentoExistenteEnLinea)
        return std::nullopt;
    return r.detalle + u'\r' + r.mensaje + u'\r' + kPorFavorRevise;
}

// ---- The connection -------------------------------------------------------------------------------

TClienteEnLinea::TClienteEnLinea(const QString& base, const plataforma::AjustesHttps& ajustes) : base_(base) {
    plataforma::AjustesHttps a = ajustes;
    // Zero or a negative count takes the default of this service; a positive one from the caller
    // is kept.
    if (a.redirecciones <= 0)
        a.redirecciones = kRedireccionesEnLinea;
    conexion_ = std::make_unique<plataforma::ConexionHttps>(a);
    if (CURL* h = conexion_->Curl()) {
        // The cookie engine on, nothing read from a file: they last as long as the connection.
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
        // A redirected post stays a post with its fields.
        curl_easy_setopt(h, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
    }
}

TClienteEnLinea::~TClienteEnLinea() = default;

// The connection's handle is in use on the worker thread until the request ends, and libcurl lets
// only one thread use a handle at a time. As events go on meanwhile, no handler may call Enviar on
// the same client until it returns.
TClienteEnLinea::Respuesta TClienteEnLinea::Enviar(const QString& ruta, const QByteArray& formulario) {
    CURL* h = conexion_->Curl();
    if (!h)
        throw ErrorEnLinea(QStringLiteral("No fue posible preparar la conexión con Quorvi NIIF."));
    const QString url = base_ + ruta;
    // The "Expect:" entry with no value removes the header libcurl may add by itself to larger
    // posts, which would make it wait for the server's go-ahead before sending the body.
    conexion_->PrepararPost(
        url.toUtf8(), formulario,
        {"Content-Type: application/x-www-form-urlencoded", "Content-Encoding: UTF8", "Accept: text/html, */*",
         "User-Agent: Mozilla/3.0 (compatible; Indy Library)", "Expect:"});
    plataforma::DetenerAlTerminar(h);
    CURLcode codigo = CURLE_OK;
    EjecutarAparte([&] { codigo = curl_easy_perform(h); });
    if (codigo != CURLE_OK)
        throw ErrorEnLinea(plataforma::TextoFalloHttps(h, codigo, conexion_->Detalle(), QStringLiteral("Quorvi NIIF"),
                                                       url, conexion_->Ajustes()));
    Respuesta r;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.Estado);
    r.Cuerpo = conexion_->Recibido();
    return r;
}

// ---- The run ----------------------------------------------------------------------------------------

TPublicacionEnLinea::TPublicacionEnLinea(const TConfiguracionEnLinea& configuracion,
                                         const plataforma::AjustesHttps& ajustes)
    : configuracion_(configuracion),
      ajustes_(ajustes) {}

TPublicacionEnLinea::~TPublicacionEnLinea() = default;

// The deciphered key is held in two buffers, clave and hex. clave is overwritten as soon as hex is
// filled, and hex after signing, on the error path too, which is why the exception is caught and
// thrown on.
QString TPublicacionEnLinea::Firmar(const QByteArray& datos) const {
    QString clave = DesEncriptar(configuracion_.ClaveCifrada);
    if (clave.trimmed().isEmpty())
        throw ErrorEnLinea(
            QStringLiteral("No se pudo descifrar la clave de Quorvi NIIF del almacén: escríbala de "
                           "nuevo en la cartilla de almacenes."));
    QByteArray hex = clave.trimmed().toLatin1();
    clave.fill(u'\0');
    QString firma;
    try {
        firma = FirmarConClaveHex(hex, datos);
    } catch (...) {
        hex.fill('\0');
        throw;
    }
    hex.fill('\0');
    return firma;
}

// datos.Asiento must be set, since it is used without a test, and its lists must stay unchanged
// during the run because events are handled between and during requests. What was recorded before
// a stop or an error stays recorded; nothing here takes it back.
bool TPublicacionEnLinea::Ejecutar(const TDatosEnLinea& datos, const TEventosEnLinea& eventos) {
    // Created on the first run and kept, so later runs reuse the connection and its cookies. An
    // address that BaseEnLinea refuses raises here, before any request, and the next run tries
    // again.
    if (!cliente_)
        cliente_ = std::make_unique<TClienteEnLinea>(BaseEnLinea(configuracion_.Url), ajustes_);
    // Zero means that no year has been taken yet. Later runs keep the year of the last document
    // handled, and third parties are created with it, while the look-ups use datos.Anio.
    if (anioEnUso_ == 0)
        anioEnUso_ = datos.Anio;
    const auto detener = [&] { return eventos.Detener && eventos.Detener(); };
    const auto progreso = [&](const QString& texto) {
        if (eventos.Progreso)
            eventos.Progreso(texto);
    };
    const QByteArray id = configuracion_.Id.toUtf8();
    const auto enviar = [&](const char* ruta, const QByteArray& formulario) {
        return cliente_->Enviar(QLatin1String(ruta), formulario);
    };
    // The same json bytes are signed and sent, so the signature matches the field once the form is
    // decoded. A status outside 200 to 299 raises and so ends the run.
    const auto grabar = [&](const char* ruta, const QByteArray& json) {
        const TClienteEnLinea::Respuesta r =
            enviar(ruta, CuerpoFormulario({{"json", json}, {"id", id}, {"sign", Firmar(json).toLatin1()}}));
        if (!r.Exito())
            throw ErrorEnLinea(QStringLiteral("Quorvi NIIF respondió con el estado HTTP %1 a %2.")
                                   .arg(r.Estado)
                                   .arg(QLatin1String(ruta)));
        return r;
    };
    const TAsientoDetallado& asiento = *datos.Asiento;
    for (const TTerceroContable& t : asiento.Terceros()) {
        if (detener())
            return false;
        progreso(QStringLiteral("Verificando y/o creando tercero: ") + t.Nit);
        const QByteArray anio = Numero(datos.Anio);
        const QByteArray identidad = t.Nit.trimmed().toUtf8();
        const QByteArray fecha = "123456";
        // The signature covers the year, the identity and the date field joined by "|", before
        // percent-encoding: identity 900 gives the year, then "|900|123456". Signing the same
        // variables that fill the form keeps the two alike.
        const TClienteEnLinea::Respuesta r =
            enviar("/ZarvelWS/get/thirdParty",
                   CuerpoFormulario({{"year", anio},
                                     {"identity", identidad},
                                     {"id", id},
                                     {"date", fecha},
                                     {"sign", Firmar(anio + '|' + identidad + '|' + fecha).toLatin1()}}));
        if (!r.Exito()) {
            // Wrong settings: nothing is created blind.
            if (eventos.Aviso)
                eventos.Aviso(kRevisarParametrosEnLinea);
            return false;
        }
        // Any text in a successful answer means the service knows the third party, so nothing is
        // created for it.
        if (!r.Cuerpo.trimmed().isEmpty())
            continue;
        // Asked again because creating the third party is a second request within the same turn.
        if (detener())
            return false;
        grabar("/ZarvelWS/set/thirdParty", JsonTercero(t, anioEnUso_));
    }
    for (const TDocumentoContable& d : asiento.Documentos()) {
        if (detener())
            return false;
        progreso(QStringLiteral("Verificando y/o insertando documento: ") + d.NumeroFactura);
        const std::vector<const TFilaContable*> filas = asiento.FilasDocumento(d.NumeroFactura);
        // A document without rows is passed over; the next line needs a first row to take the year
        // from.
        if (filas.empty())
            continue;
        anioEnUso_ = filas.front()->Fecha.date().year();
        const TClienteEnLinea::Respuesta r =
            grabar("/ZarvelWS/set/document", JsonDocumento(filas, datos.Centro, datos.CuentaBancaria));
        // A refused document is reported and the loop goes on with the next one. Without an Aviso
        // callback the warning is dropped.
        if (const std::optional<QString> aviso = AvisoRespuestaDocumento(r.Cuerpo); aviso && eventos.Aviso)
            eventos.Aviso(*aviso);
    }
    return true;
}
