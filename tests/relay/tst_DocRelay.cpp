// DocRelay run as the callers run it: a separate process with its arguments,
// waited for, offscreen, its message boxes answered unattended, against the
// loopback fake provider. Answer files are compared byte for byte.
#include "platform/Procesos.h"
#include "tests/relay/ProveedorFalso.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

using prueba::PeticionRecibida;
using prueba::RespuestaFalsa;

namespace {

using namespace plataforma;

// The build passes both folders as macros. Input files and provider answers come from this one and
// goldens from kEsperado. The two must be siblings, because some rows name the golden
// "../datos/adquiriente.json" to reach a data file from the golden folder.
const QString kDatos = QStringLiteral(QUORVI_RELAY_DATOS);
constexpr int kDeflate = 8;  // zip compression method
const QString kEsperado = QStringLiteral(QUORVI_RELAY_ESPERADO);

// These paths are the keys of the fake's script and also the values expected from Rutas(). Lookups
// go to the base address ending in /produccion and stamping to the one ending in /pruebas, so a
// relay that mixed up the two addresses would show the wrong path.
const QString kLoginProd = QStringLiteral("/produccion/api/login/authenticate");
const QString kConsulta = QStringLiteral("/produccion/api/ConsultaAdquirente");
const QString kLoginPruebas = QStringLiteral("/pruebas/api/login/authenticate");
const QString kGeneraFE = QStringLiteral("/pruebas/api/GeneraFE");

// The body goes out exactly as given and is not checked to be JSON; RespuestaNoJson sends an HTML
// text through it.
RespuestaFalsa Json(const QByteArray& cuerpo, int estado = 200, int espera = 0) { return {estado, cuerpo, espera}; }
// An error status with a fixed body, which Login500 finds again in the failure text. With 302 no
// Location is given, so the fake points to /otra, and a relay that followed it would add a third
// path to Rutas().
RespuestaFalsa Estado(int estado) { return {estado, QByteArray("{\"Message\":\"rechazado\"}"), 0}; }
// A stalled answer, held back far longer than the test waits for the relay:
// a relay that waited for it instead of its read timeout would not end.
constexpr int kDetenido = 600;
// The token comes back in the checks of the second request, which must carry "Bearer tok-123".
const RespuestaFalsa kTokenRelay = Json("{\"access_token\":\"tok-123\",\"expires_in\":3600}");

QByteArray Dato(const char* nombre) { return prueba::LeerBytes(kDatos + u'/' + QLatin1String(nombre)); }

// A GeneraFE answer; the stamped document is zipped under entrada.
QByteArray RespuestaGeneraFE(const char* codigo, const QByteArray& zip, bool conErrores = true) {
    // An empty zip gives an empty XmlenZip, which is how a refusal without a document is scripted.
    // Bytes that are no archive are encoded just the same, so "no es zip" arrives as valid Base64
    // and fails only when the relay opens it.
    QByteArray r = "{\"ResponseCode\":\"" + QByteArray(codigo) + "\",\"Comprobante\":{\"XmlenZip\":\"" +
                   zip.toBase64() + "\",\"Cufe\":\"9f1c\"}";
    // The escapes are the Latin-1 bytes of ú and í, not UTF-8, so the goldens also check how the
    // relay decodes the provider's text. The list is added for code "0" too unless conErrores is
    // false.
    if (conErrores)
        r += ",\"Errores\":[{\"Codigo\":\"FAD06\",\"Descripcion\":\"N\xfamero de factura inv\xe1lido\"}]";
    return r + "}";
}
// Only the entry's name varies, never the content. That lets the row with "../../fuera.xml" share
// the golden timbrado.rta with the plain row: the name inside the archive must make no difference
// to the answer.
QByteArray Timbrado(const char* codigo, const QByteArray& entrada = "FAC001.xml") {
    return RespuestaGeneraFE(codigo, prueba::ZipConEntrada(entrada, Dato("timbrado.xml")));
}

// One row of the table: how the relay is called, what the provider answers, and what must be left
// behind. Rows fill the fields by position, so a new field belongs at the end, and a row that
// needs a late field has to spell out the ones before it, as in "false, 0, 1, ...".
struct Caso {
    const char* nombre;
    QStringList argumentos;  // after the program; {c} is the answer folder
    QMap<QString, std::vector<RespuestaFalsa>> guion;
    QMap<QString, QString> entrada;    // folder file <- datos file
    // Compared by Coincide in the order the boxes appeared. A text that starts with "Error | "
    // also makes the test expect exit code 1, whatever codigo says.
    QStringList mensajes;              // "caption | text"; {prod} {pruebas}: base addresses, {c}: the folder
    QStringList rutas;                 // paths the fake received, in order
    // Compared byte for byte. A file named here must be listed in carpeta as well, since that list
    // is checked for the whole folder.
    QMap<QString, QString> esperados;  // folder file -> esperado golden
    QStringList carpeta;               // every file in the folder afterwards
    bool sinCA = false;                // the relay is not told the test CA
    int lectura = 0;                   // DOCRELAY_TIMEOUT_LECTURA, 0: unset
    int codigo = 0;                    // DocRelay's exit code (1 whenever an error box shows)
    // For failures whose text holds the run's port or the system's words, which no golden could
    // fix in advance. Only this text and a few members of the answer are checked then, and a final
    // '*' is allowed as in mensajes.
    QString fallo{};                   // the failure text the answer file holds ({prod}, {pruebas})
    // The fake runs all the same, so an empty rutas still shows that nothing reached it.
    bool sinProveedor = false;         // the base addresses name a port nobody listens on
    QMap<QString, QString> entorno{};  // variables added to the relay's environment
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Caso.
// Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

// The folder after a refusal: the sources stay so the document can be sent again, next to the body
// that was sent (.envio) and the answer (.rta). The answer's name loses the blank of "FAC 001",
// the .envio keeps it.
const QStringList kDocumento = {QStringLiteral("FAC 001.envio"), QStringLiteral("FAC 001.json"),
                                QStringLiteral("FAC 001.xml"), QStringLiteral("FAC001.rta")};
// The key is the name in the answer folder, the value the data file copied there. The blank in the
// name is deliberate: it has to survive the arguments and the zip entry but not the reference.
const QMap<QString, QString> kFactura = {{QStringLiteral("FAC 001.xml"), QStringLiteral("factura.xml")},
                                         {QStringLiteral("FAC 001.json"), QStringLiteral("factura.json")}};
// The order is the relay's: switch, folder, document, company, user, password. The password comes
// last, so mid(0, 5) gives the call that is one argument short.
QStringList Timbrar(const QString& usuario = QStringLiteral("usuario"),
                    const QString& clave = QStringLiteral("clave")) {
    return {QStringLiteral("-timbrar"),
            QStringLiteral("{c}"),
            QStringLiteral("FAC 001"),
            QStringLiteral("900123456"),
            usuario,
            clave};
}
// The password sits at index 3, where ClaveDelEntorno replaces it. The folder ends in a slash by
// default; other rows pass it with none or with two and expect the same answer file.
QStringList Consultar(const QString& identidad = QStringLiteral("900123"),
                      const QString& ruta = QStringLiteral("{c}/")) {
    return {QStringLiteral("-adquiriente"), ruta,     QStringLiteral("usuario"), QStringLiteral("clave"),
            QStringLiteral("31"),           identidad};
}

// Builds the table, lookups first and stamping after. Lookup rows that must stop before any
// request still script good answers, so a call made by mistake would succeed and show up in rutas
// instead of passing as a connection error.
std::vector<Caso> Casos() {
    const QString info = QStringLiteral("Información | ");
    // The two goldens keep the failures apart. A login answered with 401, 403 or no usable token
    // gives noAutorizado; a lookup answered with 401, 404, 500 or a redirect gives noEncontrado,
    // as does an identity with a path, which sends no request at all.
    const QString noEncontrado = QStringLiteral("adquiriente-no-encontrado.rta");
    const QString noAutorizado = QStringLiteral("acceso-no-autorizado.rta");
    // The successful rows use the scripted body itself as golden, so the relay must write the
    // provider's answer to the file unchanged.
    const QMap<QString, std::vector<RespuestaFalsa>> consultaOk = {{kLoginProd, {kTokenRelay}},
                                                                   {kConsulta, {Json(Dato("adquiriente.json"))}}};
    const QStringList loginYConsulta = {kLoginProd, kConsulta};
    // In the stamping rows the files left behind tell how far the relay got. Code "0" leaves
    // .envio and .rta, and a refusal keeps the sources too. A failed login leaves the sources and
    // .rta but no .envio, and an answer that is unusable or does not come leaves the sources and
    // .envio but no .rta.
    const QStringList loginYEnvio = {kLoginPruebas, kGeneraFE};
    // The first two rows expect silence: without arguments, or with the switch in capitals, there
    // is no box, request or file, and the exit code is 0. In IdentidadConRuta the identity
    // "../fuera" must become the file name ".._fuera.rta", with the separator replaced, so that it
    // stays inside the folder.
    return {
        {"SinArgumentos", {}, consultaOk, {}, {}, {}, {}, {}},
        {"SwitchEnMayusculas",
         {QStringLiteral("-ADQUIRIENTE"), QStringLiteral("{c}/"), QStringLiteral("u"), QStringLiteral("p"),
          QStringLiteral("31"), QStringLiteral("900123")},
         consultaOk,
         {},
         {},
         {},
         {},
         {}},
        {"ClaveVaciaEntreComillas",
         {QStringLiteral("-adquiriente"), QStringLiteral("{c}/"), QStringLiteral("usuario"), QString(),
          QStringLiteral("31"), QStringLiteral("900123")},
         consultaOk,
         {},
         {info + QStringLiteral("La información no es suficiente para la transmisión del documento.")},
         {},
         {},
         {}},
        {"CarpetaInexistente",
         Consultar(QStringLiteral("900123"), QStringLiteral("{c}/no-existe/")),
         consultaOk,
         {},
         {info + QStringLiteral("La ruta especificada no es valida.")},
         {},
         {},
         {}},
        {"UsuarioEnBlanco",
         {QStringLiteral("-adquiriente"), QStringLiteral("{c}"), QStringLiteral("  "), QStringLiteral("clave"),
          QStringLiteral("31"), QStringLiteral("900123")},
         consultaOk,
         {},
         {info + QStringLiteral("No se encontró la autorización requerida ---")},
         {},
         {},
         {}},
        {"ConsultaExitosaIdentidadConBlancos",
         Consultar(QStringLiteral(" 900123 ")),
         consultaOk,
         {},
         {},
         loginYConsulta,
         {{QStringLiteral("900123.rta"), QStringLiteral("../datos/adquiriente.json")}},
         {QStringLiteral("900123.rta")}},
        {"CarpetaConSeparadoresDobles",
         Consultar(QStringLiteral("900123"), QStringLiteral("{c}//")),
         consultaOk,
         {},
         {},
         loginYConsulta,
         {{QStringLiteral("900123.rta"), QStringLiteral("../datos/adquiriente.json")}},
         {QStringLiteral("900123.rta")}},
        {"RespuestaAnteriorReemplazada",
         Consultar(QStringLiteral("900123"), QStringLiteral("{c}")),
         consultaOk,
         {{QStringLiteral("900123.rta"), QStringLiteral("factura.json")}},
         {},
         loginYConsulta,
         {{QStringLiteral("900123.rta"), QStringLiteral("../datos/adquiriente.json")}},
         {QStringLiteral("900123.rta")}},
        {"LoginSinAccessToken",
         Consultar(),
         {{kLoginProd, {Json("{\"token_type\":\"bearer\"}")}}},
         {},
         {},
         {kLoginProd},
         {{QStringLiteral("900123.rta"), noAutorizado}},
         {QStringLiteral("900123.rta")}},
        {"LoginConTokenEnBlanco",
         Consultar(),
         {{kLoginProd, {Json("{\"access_token\":\"   \"}")}}},
         {},
         {},
         {kLoginProd},
         {{QStringLiteral("900123.rta"), noAutorizado}},
         {QStringLiteral("900123.rta")}},
        {"LoginRechazado",
         Consultar(),
         {{kLoginProd, {Estado(401)}}},
         {},
         {},
         {kLoginProd},
         {{QStringLiteral("900123.rta"), noAutorizado}},
         {QStringLiteral("900123.rta")}},
        {"LoginProhibido",
         Consultar(),
         {{kLoginProd, {Estado(403)}}},
         {},
         {},
         {kLoginProd},
         {{QStringLiteral("900123.rta"), noAutorizado}},
         {QStringLiteral("900123.rta")}},
        // Regression: a provider that could not be reached or failed was
        // reported as a refused login, with a successful exit code.
        // An unverified peer gets no request at all.
        {"CertificadoNoConfiable",
         Consultar(),
         consultaOk,
         {},
         {},
         {},
         {},
         {QStringLiteral("900123.rta")},
         true,
         0,
         1,
         QStringLiteral(
             "Error de comunicación con el proveedor ({prod}/api/login/authenticate): SSL certificate problem*")},
        {"ProveedorInalcanzable",
         Consultar(),
         consultaOk,
         {},
         {},
         {},
         {},
         {QStringLiteral("900123.rta")},
         false,
         0,
         1,
         QStringLiteral("Error de comunicación con el proveedor ({prod}/api/login/authenticate): Failed to connect*"),
         true},
        {"Login500",
         Consultar(),
         {{kLoginProd, {Estado(500)}}},
         {},
         {},
         {kLoginProd},
         {},
         {QStringLiteral("900123.rta")},
         false,
         0,
         1,
         QStringLiteral("el servidor respondió con el estado 500: {\"Message\":\"rechazado\"}")},
        {"LoginDetenido",
         Consultar(),
         {{kLoginProd, {Json("{}", 200, kDetenido)}}},
         {},
         {},
         {kLoginProd},
         {},
         {QStringLiteral("900123.rta")},
         false,
         2,
         1,
         QStringLiteral(
             "Tiempo de espera agotado: el proveedor ({prod}/api/login/authenticate) no respondió en 2 segundos.")},
        {"Consulta401",
         Consultar(),
         {{kLoginProd, {kTokenRelay}}, {kConsulta, {Estado(401)}}},
         {},
         {},
         loginYConsulta,
         {{QStringLiteral("900123.rta"), noEncontrado}},
         {QStringLiteral("900123.rta")}},
        {"Consulta404",
         Consultar(),
         {{kLoginProd, {kTokenRelay}}, {kConsulta, {Estado(404)}}},
         {},
         {},
         loginYConsulta,
         {{QStringLiteral("900123.rta"), noEncontrado}},
         {QStringLiteral("900123.rta")}},
        {"Consulta500",
         Consultar(),
         {{kLoginProd, {kTokenRelay}}, {kConsulta, {Estado(500)}}},
         {},
         {},
         loginYConsulta,
         {{QStringLiteral("900123.rta"), noEncontrado}},
         {QStringLiteral("900123.rta")}},
        // A redirect is an error status, never followed.
        {"ConsultaRedirigida",
         Consultar(),
         {{kLoginProd, {kTokenRelay}}, {kConsulta, {Estado(302)}}},
         {},
         {},
         loginYConsulta,
         {{QStringLiteral("900123.rta"), noEncontrado}},
         {QStringLiteral("900123.rta")}},
        // Regression: an identity with a path wrote its answer outside the folder.
        {"IdentidadConRuta",
         Consultar(QStringLiteral("../fuera")),
         consultaOk,
         {},
         {},
         {},
         {{QStringLiteral(".._fuera.rta"), noEncontrado}},
         {QStringLiteral(".._fuera.rta")}},
        // Regression: a silent provider held the caller for ever.
        {"ConsultaDetenida",
         Consultar(),
         {{kLoginProd, {kTokenRelay}}, {kConsulta, {Json("{}", 200, kDetenido)}}},
         {},
         {QStringLiteral("Error | Tiempo de espera agotado: el proveedor ({prod}/api/ConsultaAdquirente) no respondió "
                         "en 2 segundos.")},
         loginYConsulta,
         {},
         {QStringLiteral("900123.rta")},
         false,
         2,
         1,
         QStringLiteral(
             "Tiempo de espera agotado: el proveedor ({prod}/api/ConsultaAdquirente) no respondió en 2 segundos.")},

        {"TimbrarCincoArgumentos",
         Timbrar().mid(0, 5),
         {},
         kFactura,
         {info + QStringLiteral("Datos insuficientes para la transmisión del documento")},
         {},
         {},
         {QStringLiteral("FAC 001.json"), QStringLiteral("FAC 001.xml")}},
        {"TimbrarSinDocumento",
         Timbrar(),
         {},
         {},
         {info + QStringLiteral("La información no es suficiente para la transmisión del documento.")},
         {},
         {},
         {}},
        {"TimbrarClaveEnBlanco",
         Timbrar(QStringLiteral("usuario"), QStringLiteral(" ")),
         {},
         kFactura,
         {info + QStringLiteral("No se encontró la autorización requerida")},
         {},
         {},
         {QStringLiteral("FAC 001.json"), QStringLiteral("FAC 001.xml")}},
        // Regression: a document name with a path was read outside the folder.
        {"TimbrarDocumentoConRuta",
         {QStringLiteral("-timbrar"), QStringLiteral("{c}"), QStringLiteral("../FAC 001"), QStringLiteral("900123456"),
          QStringLiteral("usuario"), QStringLiteral("clave")},
         {{kLoginPruebas, {kTokenRelay}}},
         kFactura,
         {info + QStringLiteral("La información no es suficiente para la transmisión del documento.")},
         {},
         {},
         {QStringLiteral("FAC 001.json"), QStringLiteral("FAC 001.xml")}},
        {"TimbradoConBlancosEnElNombre",
         Timbrar(),
         {{kLoginPruebas, {kTokenRelay}}, {kGeneraFE, {Json(Timbrado("0"))}}},
         kFactura,
         {},
         loginYEnvio,
         {{QStringLiteral("FAC001.rta"), QStringLiteral("timbrado.rta")}},
         {QStringLiteral("FAC 001.envio"), QStringLiteral("FAC001.rta")}},
        // Regression: the returned archive's entry named a path and was extracted there.
        {"EntradaDevueltaConRuta",
         Timbrar(),
         {{kLoginPruebas, {kTokenRelay}}, {kGeneraFE, {Json(Timbrado("0", "../../fuera.xml"))}}},
         kFactura,
         {},
         loginYEnvio,
         {{QStringLiteral("FAC001.rta"), QStringLiteral("timbrado.rta")}},
         {QStringLiteral("FAC 001.envio"), QStringLiteral("FAC001.rta")}},
        {"TimbradoYRechazado",
         Timbrar(),
         {{kLoginPruebas, {kTokenRelay}}, {kGeneraFE, {Json(Timbrado("1"))}}},
         kFactura,
         {},
         loginYEnvio,
         {{QStringLiteral("FAC001.rta"), QStringLiteral("timbrado-rechazado.rta")}},
         kDocumento},
        {"RechazadoSinArchivo",
         Timbrar(),
         {{kLoginPruebas, {kTokenRelay}}, {kGeneraFE, {Json(RespuestaGeneraFE("1", {}))}}},
         kFactura,
         {},
         loginYEnvio,
         {{QStringLiteral("FAC001.rta"), QStringLiteral("rechazado-sin-documento.rta")}},
         kDocumento},
        {"ArchivoDevueltoSinEntradas",
         Timbrar(),
         {{kLoginPruebas, {kTokenRelay}}, {kGeneraFE, {Json(RespuestaGeneraFE("0", prueba::ZipVacio()))}}},
         kFactura,
         {},
         loginYEnvio,
         {{QStringLiteral("FAC001.rta"), QStringLiteral("vacio.rta")}},
         {QStringLiteral("FAC 001.envio"), QStringLiteral("FAC001.rta")}},
        // Regression: a refused document was deleted and could not be sent again.
        {"GeneraFE500",
         Timbrar(),
         {{kLoginPruebas, {kTokenRelay}}, {kGeneraFE, {Json(Dato("error-generafe.txt"), 500)}}},
         kFactura,
         {},
         loginYEnvio,
         {{QStringLiteral("FAC001.rta"), QStringLiteral("a002.rta")}},
         kDocumento},
        // Regression: a failed login still sent the document with an empty token.
        {"TimbrarLoginRechazado",
         Timbrar(),
         {{kLoginPruebas, {Json("{\"Message\":\"clave errada\"}", 401)}}},
         kFactura,
         {info +
          QStringLiteral(
              "Error de autenticación: el servidor respondió con el estado 401: {\"Message\":\"clave errada\"}")},
         {kLoginPruebas},
         {{QStringLiteral("FAC001.rta"), QStringLiteral("a001.rta")}},
         {QStringLiteral("FAC 001.json"), QStringLiteral("FAC 001.xml"), QStringLiteral("FAC001.rta")}},
        {"TimbrarLoginSinToken",
         Timbrar(),
         {{kLoginPruebas, {Json("{}")}}},
         kFactura,
         {},
         {kLoginPruebas},
         {{QStringLiteral("FAC001.rta"), QStringLiteral("a001.rta")}},
         {QStringLiteral("FAC 001.json"), QStringLiteral("FAC 001.xml"), QStringLiteral("FAC001.rta")}},
        // A-001 says why: the provider could not be reached, not a refusal.
        {"TimbrarSinProveedor",
         Timbrar(),
         {},
         kFactura,
         {info + QStringLiteral("Error de autenticación: Error de comunicación con el proveedor "
                                "({pruebas}/api/login/authenticate): Failed to connect*")},
         {},
         {},
         {QStringLiteral("FAC 001.json"), QStringLiteral("FAC 001.xml"), QStringLiteral("FAC001.rta")},
         false,
         0,
         1,
         QStringLiteral(
             "Error de comunicación con el proveedor ({pruebas}/api/login/authenticate): Failed to connect*"),
         true},
        {"RespuestaNoJson",
         Timbrar(),
         {{kLoginPruebas, {kTokenRelay}}, {kGeneraFE, {Json("<html>error</html>")}}},
         kFactura,
         {QStringLiteral("Error | La respuesta del proveedor no es válida: no es un objeto JSON.")},
         loginYEnvio,
         {},
         {QStringLiteral("FAC 001.envio"), QStringLiteral("FAC 001.json"), QStringLiteral("FAC 001.xml")}},
        {"RespuestaSinComprobante",
         Timbrar(),
         {{kLoginPruebas, {kTokenRelay}}, {kGeneraFE, {Json("{\"ResponseCode\":\"0\"}")}}},
         kFactura,
         {QStringLiteral("Error | La respuesta del proveedor no es válida: falta Comprobante o no es un objeto.")},
         loginYEnvio,
         {},
         {QStringLiteral("FAC 001.envio"), QStringLiteral("FAC 001.json"), QStringLiteral("FAC 001.xml")}},
        {"ArchivoDevueltoDanado",
         Timbrar(),
         {{kLoginPruebas, {kTokenRelay}}, {kGeneraFE, {Json(RespuestaGeneraFE("0", "no es zip"))}}},
         kFactura,
         {QStringLiteral(
             "Error | El archivo devuelto por el proveedor ({c}/FAC001-rta.zip) no se pudo abrir: Not a zip archive")},
         loginYEnvio,
         {},
         {QStringLiteral("FAC 001.envio"), QStringLiteral("FAC 001.json"), QStringLiteral("FAC 001.xml")}},
        {"RechazoSinListaDeErrores",
         Timbrar(),
         {{kLoginPruebas, {kTokenRelay}}, {kGeneraFE, {Json(RespuestaGeneraFE("1", {}, false))}}},
         kFactura,
         {QStringLiteral("Error | La respuesta del proveedor no es válida: no trae la lista Errores.")},
         loginYEnvio,
         {},
         {QStringLiteral("FAC 001.envio"), QStringLiteral("FAC 001.json"), QStringLiteral("FAC 001.xml")}},
        {"TimbrarDetenido",
         Timbrar(),
         {{kLoginPruebas, {kTokenRelay}}, {kGeneraFE, {Json("{}", 200, kDetenido)}}},
         kFactura,
         {QStringLiteral(
             "Error | Tiempo de espera agotado: el proveedor ({pruebas}/api/GeneraFE) no respondió en 2 segundos.")},
         loginYEnvio,
         {},
         {QStringLiteral("FAC 001.envio"), QStringLiteral("FAC 001.json"), QStringLiteral("FAC 001.xml")},
         false,
         2},
    };
}

// The sorted names of everything in the folder, subfolders included, so that a stray folder fails
// a comparison as a stray file does. Callers that compare with a literal list must write it in
// sorted order.
QStringList Archivos(const QString& carpeta) {
    // Hidden is needed because an expected name can begin with a dot: ".._fuera.rta" would be left
    // out on Unix without it.
    QStringList r = QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    r.sort();
    return r;
}

// "caption | text" of each box the run showed.
QStringList Mensajes(const QString& archivo) {
    // Each line ends in one more field after the text, which is cut at the last " | ", so a text
    // that contains the separator itself stays whole. A line without any separator is kept entire,
    // since left(-1) returns the full string.
    QStringList r;
    for (const QString& linea : QString::fromUtf8(prueba::LeerBytes(archivo)).split(u'\n', Qt::SkipEmptyParts))
        r << linea.left(linea.lastIndexOf(QStringLiteral(" | ")));
    return r;
}

// What one run of the relay left for the checks. The base addresses are kept because their port
// changes from run to run and the expected texts need it.
struct Corrida {
    QString prueba;   // the test's folder
    QString carpeta;  // the answer folder inside it
    QStringList mensajes;
    int codigo = -1;
    QString produccion;  // the base addresses the relay was given
    QString pruebas;
};

// The expected text with the run's places filled in; a final '*' lets the
// rest be anything (the system's own words after ours).
bool Coincide(const QString& real, QString esperado, const Corrida& r) {
    esperado.replace(QStringLiteral("{c}"), r.carpeta)
        .replace(QStringLiteral("{prod}"), r.produccion)
        .replace(QStringLiteral("{pruebas}"), r.pruebas);
    // The star is cut off and the rest compared as a prefix: "Failed to connect*" accepts whatever
    // host, port or time follows. Without a star the whole text has to match.
    if (esperado.endsWith(u'*'))
        return real.startsWith(esperado.chopped(1));
    return real == esperado;
}

// Starts DocRelay with the arguments, waits for it (bounded only so a hung
// relay fails the test) and collects the boxes it showed.
Corrida Ejecutar(const Caso& c, const prueba::ProveedorFalso& proveedor, const QString& dir) {
    // The code starts at -1, which no row expects, and the addresses are filled in below. The
    // answer folder lies one level inside dir so that anything written beside it can be noticed.
    Corrida r{dir, dir + QStringLiteral("/carpeta"), {}, -1, {}, {}};
    // Nobody listens on the port of a provider that cannot be reached.
    const QString nadie = QStringLiteral("https://127.0.0.1:%1").arg(prueba::PuertoLibre());
    // The two addresses end in the same words as the scripted paths, so what the relay appends has
    // to complete a key of the script.
    r.produccion =
        c.sinProveedor ? nadie + QStringLiteral("/produccion") : proveedor.Base(QStringLiteral("produccion"));
    r.pruebas = c.sinProveedor ? nadie + QStringLiteral("/pruebas") : proveedor.Base(QStringLiteral("pruebas"));
    // QFile::copy creates no folders, so this must come first. Only this level is made; the row
    // that names {c}/no-existe/ depends on that.
    QDir().mkpath(r.carpeta);
    // QFile::copy does not overwrite, so each run needs a folder of its own for its files to be
    // the ones listed in entrada.
    for (auto it = c.entrada.cbegin(); it != c.entrada.cend(); ++it)
        QFile::copy(kDatos + u'/' + it.value(), r.carpeta + u'/' + it.key());
    QStringList argumentos;
    // The loop takes a copy because replace() changes the string in place and the row is const.
    for (QString a : c.argumentos)
        argumentos << a.replace(QStringLiteral("{c}"), r.carpeta);

    // Starts from the test's own environment, so that the relay still finds its libraries, and
    // then sets or removes the variables the checks depend on. Values left in the developer's
    // shell would otherwise change the outcome.
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Names the file where the relay records its boxes; Mensajes reads it after the run. It lies
    // outside the answer folder so that it does not disturb that listing.
    entorno.insert(QStringLiteral("QUORVI_MENSAJES"), dir + QStringLiteral("/mensajes.txt"));
    entorno.remove(QStringLiteral("QUORVI_RESPUESTAS"));
    entorno.insert(QStringLiteral("DOCRELAY_URL_PRODUCCION"), r.produccion);
    entorno.insert(QStringLiteral("DOCRELAY_URL_PRUEBAS"), r.pruebas);
    // Removed and not just left unset, because the inherited environment may already name a
    // certificate, and then the untrusted peer would be accepted.
    if (c.sinCA)
        entorno.remove(QStringLiteral("DOCRELAY_CA_FILE"));
    else
        entorno.insert(QStringLiteral("DOCRELAY_CA_FILE"), prueba::CertificadoPrueba());
    if (c.lectura)
        entorno.insert(QStringLiteral("DOCRELAY_TIMEOUT_LECTURA"), QString::number(c.lectura));
    // Removed before the row's own variables are added, so the relay sees a password in the
    // environment only when the test put it there. The other order would delete the value
    // ClaveDelEntorno sets.
    entorno.remove(QStringLiteral("DOCRELAY_CLAVE"));
    for (auto it = c.entorno.cbegin(); it != c.entorno.cend(); ++it)
        entorno.insert(it.key(), it.value());

    QProcess relay;
    relay.setProcessEnvironment(entorno);
    // The relay's output goes straight to the test's log, where it helps to explain a failure, and
    // no pipe has to be read while waiting.
    relay.setProcessChannelMode(QProcess::ForwardedChannels);
    relay.start(QStringLiteral(QUORVI_DOCRELAY), argumentos);
    // The 90 seconds lie between the 2-second read timeout of the stalled rows and the 600 seconds
    // the fake holds its answer. A relay that waits for the answer fails here, and a slow machine
    // still has room.
    EXPECT_TRUE(relay.waitForFinished(90000)) << "DocRelay no terminó";
    EXPECT_EQ(relay.exitStatus(), QProcess::NormalExit);
    // A crash gives -1, so it cannot pass for exit code 0 or 1, the two values the rows expect.
    r.codigo = relay.exitStatus() == QProcess::NormalExit ? relay.exitCode() : -1;
    // No file means no box was recorded; the list then stays empty, as the silent rows expect.
    if (QFile::exists(dir + QStringLiteral("/mensajes.txt")))
        r.mensajes = Mensajes(dir + QStringLiteral("/mensajes.txt"));
    return r;
}

// Carries only the parameter type; all state lives in the test body, so rows share nothing through
// the fixture.
class DocRelay : public ::testing::TestWithParam<Caso> {};

// Runs one row: the fake starts, the relay runs to its end, and then boxes, exit code, requests,
// failure text, goldens and folder listings are compared. The checks do not stop at the first
// difference, so one run shows everything that changed.
TEST_P(DocRelay, Caso) {
    const Caso& c = GetParam();
    const QString dir = prueba::CarpetaPrueba();
    // It must exist before Ejecutar, which asks it for the base addresses, and stay alive until
    // Rutas() is read. Its folder is one of the two entries expected in the listing of dir below.
    prueba::ProveedorFalso proveedor(dir + QStringLiteral("/proveedor"), c.guion);
    const Corrida r = Ejecutar(c, proveedor, dir);

    EXPECT_EQ(r.mensajes.size(), c.mensajes.size()) << r.mensajes.join(u'\n').toStdString();
    // Stops at the shorter list, so a missing or extra box is reported by the size check above and
    // the ones both lists have are still compared.
    for (qsizetype i = 0; i < std::min(r.mensajes.size(), c.mensajes.size()); ++i)
        EXPECT_TRUE(Coincide(r.mensajes[i], c.mensajes[i], r)) << r.mensajes[i].toStdString();
    // The standard error box is a failed call too.
    const bool cajaDeError = std::any_of(c.mensajes.begin(), c.mensajes.end(),
                                         [](const QString& m) { return m.startsWith(QLatin1String("Error | ")); });
    // Rows with an error box may leave codigo at 0, as RespuestaNoJson does. TimbrarSinProveedor
    // shows only an information box and fails all the same, so it sets 1 itself.
    EXPECT_EQ(r.codigo, cajaDeError ? 1 : c.codigo);
    // The whole sequence has to match: a repeated request, a followed redirect or a document sent
    // after a failed login would each add a path.
    EXPECT_EQ(proveedor.Rutas(), c.rutas);
    if (!c.fallo.isEmpty()) {
        // The failure's own text, in the answer the caller reads.
        const QString archivo = c.argumentos.value(0) == QLatin1String("-timbrar") ? QStringLiteral("/FAC001.rta")
                                                                                   : QStringLiteral("/900123.rta");
        // Answer files are Latin-1.
        const auto respuesta =
            QJsonDocument::fromJson(QString::fromLatin1(prueba::LeerBytes(r.carpeta + archivo)).toUtf8()).object();
        // The two modes write different answers: a lookup puts its failure in ErrorMessage,
        // stamping in qvDescripcion.
        const QString texto = respuesta.contains(QStringLiteral("ErrorMessage"))
                                  ? respuesta.value(QStringLiteral("ErrorMessage")).toString()
                                  : respuesta.value(QStringLiteral("qvDescripcion")).toString();
        EXPECT_TRUE(Coincide(texto, c.fallo, r)) << texto.toStdString();
        // The code is present only in a stamping answer, and A-001 is the one for a failed login.
        if (respuesta.contains(QStringLiteral("qvCodigo"))) {
            EXPECT_EQ(respuesta.value(QStringLiteral("qvCodigo")).toString(), QStringLiteral("A-001"));
        } else {
            // The member has to be there with a null value. For a missing one value() gives
            // Undefined, and isNull() is false for that.
            EXPECT_TRUE(respuesta.value(QStringLiteral("ReceiverName")).isNull());
        }
    }
    for (auto it = c.esperados.cbegin(); it != c.esperados.cend(); ++it)
        EXPECT_EQ(prueba::LeerBytes(r.carpeta + u'/' + it.key()), prueba::LeerBytes(kEsperado + u'/' + it.value()))
            << it.key().toStdString();
    // Sorted here so that rows can list the files in whatever order reads best; Archivos sorts its
    // side in the same way.
    QStringList carpeta = c.carpeta;
    carpeta.sort();
    EXPECT_EQ(Archivos(r.carpeta), carpeta);
    // Nothing lands beside the answer folder, nor above it.
    QStringList fuera = Archivos(r.prueba);
    // The file exists only when a box was shown, so it is taken out and rows with and without
    // boxes compare with the same list.
    fuera.removeAll(QStringLiteral("mensajes.txt"));
    // The parentheses keep the macro from taking the commas inside the braces as separators of its
    // arguments. This is where an answer written to "../fuera" would show.
    EXPECT_EQ(fuera, (QStringList{QStringLiteral("carpeta"), QStringLiteral("proveedor")}));
    // The entry "../../fuera.xml" taken from the answer folder would land here: one step up is the
    // test's folder, the second its parent, which the listing above does not cover.
    EXPECT_FALSE(QFile::exists(r.prueba + QStringLiteral("/../fuera.xml")));
}

// The row's name becomes the end of the test's name, as in Relay/DocRelay.Caso/LoginRechazado.
// GoogleTest needs these names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Relay, DocRelay, ::testing::ValuesIn(Casos()),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

// Returns the first matching line whole, so callers can check the spacing after the colon. The
// colon is part of the search, so "Accept" does not match "Accept-Encoding". A missing header
// gives a null string, which compares equal to QString().
QString Cabecera(const PeticionRecibida& p, const char* nombre) {
    for (const QString& linea : p.cabeceras)
        if (linea.startsWith(QLatin1String(nombre) + u':', Qt::CaseInsensitive))
            return linea;
    return {};
}

// The requests of a lookup, byte for byte: escapes in the login, the trimmed
// identity, the headers with the bearer line written without a blank.
TEST(DocRelayPeticiones, ConsultaEnviaCuerposExactos) {
    const QString dir = prueba::CarpetaPrueba();
    prueba::ProveedorFalso proveedor(dir + QStringLiteral("/proveedor"),
                                     {{kLoginProd, {kTokenRelay}}, {kConsulta, {Json(Dato("adquiriente.json"))}}});
    // Only the arguments matter here: the script went to the fake directly and the checks are
    // written out below. The values hold a letter outside ASCII, a quote, a backslash and blanks
    // around the identity.
    Caso c{"",
           {QStringLiteral("-adquiriente"), QStringLiteral("{c}"), QStringLiteral("tienda\u00f1a"),
            QStringLiteral("cl\"a\\ve"), QStringLiteral("13"), QStringLiteral(" 900123 ")},
           {},
           {},
           {},
           {},
           {},
           {}};
    Ejecutar(c, proveedor, dir);
    const auto p = proveedor.Peticiones();
    // Fatal, since the lines below index both requests.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].metodo, QStringLiteral("POST"));
    // The ñ travels as the single Latin-1 byte F1, and cl"a\ve is escaped to cl\"a\\ve. The
    // literal is split after \xf1 because the following a would be read as another hex digit.
    EXPECT_EQ(p[0].cuerpo, QByteArray("{\"Username\" : \"tienda\xf1"
                                      "a\",\"Password\" : \"cl\\\"a\\\\ve\"}"));
    // The login goes out before there is a token, so it must carry no Authorization header.
    EXPECT_EQ(Cabecera(p[0], "Authorization"), QString());
    EXPECT_EQ(p[1].metodo, QStringLiteral("POST"));
    EXPECT_EQ(p[1].cuerpo, QByteArray("{\"identificationType\":\"13\",\"identificationNumber\":\"900123\"}"));
    for (const auto& peticion : p) {
        EXPECT_EQ(Cabecera(peticion, "Accept"), QStringLiteral("Accept: application/json"));
        EXPECT_EQ(Cabecera(peticion, "Content-Type"), QStringLiteral("Content-Type: application/json"));
    }
    EXPECT_EQ(Cabecera(p[1], "Authorization"), QStringLiteral("Authorization:Bearer tok-123"));
}

// The GeneraFE body: member order and spacing, the two archives with one
// deflated entry each, the reference without blanks; it is also the .envio.
TEST(DocRelayPeticiones, TimbrarEnviaCuerpoExacto) {
    for (const bool conJson : {true, false}) {
        SCOPED_TRACE(conJson ? "con .json" : "sin .json");
        // Each round has its own folder, so the files of the first cannot count in the listing of
        // the second.
        const QString dir = prueba::CarpetaPrueba() + (conJson ? QStringLiteral("/con") : QStringLiteral("/sin"));
        prueba::ProveedorFalso proveedor(dir + QStringLiteral("/proveedor"),
                                         {{kLoginPruebas, {kTokenRelay}}, {kGeneraFE, {Json(Timbrado("0"))}}});
        // The old .zip holds JSON text and is no archive, so a relay that sent it or added to it,
        // in place of building a new one, would fail the entry checks below.
        QMap<QString, QString> entrada = {
            {QStringLiteral("FAC 001.xml"), QStringLiteral("factura.xml")},
            {QStringLiteral("FAC 001.zip"), QStringLiteral("factura.json")}};  // left from an earlier run
        if (conJson)
            entrada.insert(QStringLiteral("FAC 001.json"), QStringLiteral("factura.json"));
        Caso c{"", Timbrar(), {}, entrada, {}, {}, {}, {}};
        const Corrida r = Ejecutar(c, proveedor, dir);
        const auto p = proveedor.Peticiones();
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(p[0].cuerpo, QByteArray("{\"Username\" : \"usuario\",\"Password\" : \"clave\"}"));
        EXPECT_EQ(Cabecera(p[1], "Authorization"), QStringLiteral("Authorization:Bearer tok-123"));

        const QByteArray cuerpo = p[1].cuerpo;
        // The saved copy must equal what the provider received, byte for byte.
        EXPECT_EQ(prueba::LeerBytes(r.carpeta + QStringLiteral("/FAC 001.envio")), cuerpo);
        // Group 1 is the Base64 text of the XML archive, group 2 the whole value of archivoPdfZip,
        // and group 3 its Base64 text when it is not null. The anchors rule out extra members, and
        // the fixed text holds the order and the blanks.
        const QRegularExpression forma(
            QStringLiteral("^\\{\"empresaId\": \"900123456\",\"archivoZip\": \"([A-Za-z0-9+/=]+)\",\"archivoPdfZip\": "
                           "(null|\"([A-Za-z0-9+/=]+)\"),"
                           "\"generarPdf\": false,\"referencia\": \"FAC001\"\\}$"));
        const auto m = forma.match(QString::fromLatin1(cuerpo));
        ASSERT_TRUE(m.hasMatch()) << cuerpo.toStdString();
        const auto xml = prueba::EntradasZip(QByteArray::fromBase64(m.captured(1).toLatin1()));
        ASSERT_EQ(xml.size(), 1u);
        // The entry keeps the blank of the document's name, while the reference in the same body
        // is "FAC001".
        EXPECT_EQ(xml[0].nombre, QByteArray("FAC 001.xml"));
        EXPECT_EQ(xml[0].metodo, kDeflate);
        EXPECT_EQ(xml[0].contenido, Dato("factura.xml"));
        // The .json travels in the member archivoPdfZip, as a second archive; without the file
        // that member is a bare null, not an empty string.
        if (conJson) {
            const auto json = prueba::EntradasZip(QByteArray::fromBase64(m.captured(3).toLatin1()));
            ASSERT_EQ(json.size(), 1u);
            EXPECT_EQ(json[0].nombre, QByteArray("FAC 001.json"));
            EXPECT_EQ(json[0].metodo, kDeflate);
            EXPECT_EQ(json[0].contenido, Dato("factura.json"));
        } else {
            EXPECT_EQ(m.captured(2), QStringLiteral("null"));
        }
        // The stale archive went with the encoding; the stamped document left.
        EXPECT_EQ(Archivos(r.carpeta), (QStringList{QStringLiteral("FAC 001.envio"), QStringLiteral("FAC001.rta")}));
    }
}

// The password handed in the environment: the placeholder "-" stands for
// DOCRELAY_CLAVE in both modes, and the login carries the variable's value;
// without the variable the placeholder is a blank password.
TEST(DocRelayPeticiones, ClaveDelEntorno) {
    const QString info = QStringLiteral("Información | ");
    const QString marcador = QStringLiteral("-");
    const struct {
        bool timbrar;
        bool conVariable;
    } casos[] = {{false, true}, {false, false}, {true, true}, {true, false}};
    // Both modes run with and without the variable. Ejecutar drops any inherited DOCRELAY_CLAVE
    // first, so the rounds without it really have none.
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.timbrar ? "timbrar" : "adquiriente") +
                     (k.conVariable ? " con variable" : " sin variable"));
        // The two flags print as 0 or 1, giving "11" for stamping with the variable and "00" for a
        // lookup without it, so the four rounds get four folders.
        const QString dir =
            prueba::CarpetaPrueba() + u'/' + QString::number(k.timbrar) + QString::number(k.conVariable);
        const QMap<QString, std::vector<RespuestaFalsa>> guion =
            k.timbrar ? QMap<QString, std::vector<RespuestaFalsa>>{{kLoginPruebas, {kTokenRelay}},
                                                                   {kGeneraFE, {Json(Timbrado("0"))}}}
                      : QMap<QString, std::vector<RespuestaFalsa>>{{kLoginProd, {kTokenRelay}},
                                                                   {kConsulta, {Json(Dato("adquiriente.json"))}}};
        prueba::ProveedorFalso proveedor(dir + QStringLiteral("/proveedor"), guion);
        QStringList argumentos = k.timbrar ? Timbrar(QStringLiteral("usuario"), marcador) : Consultar();
        // Consultar has no parameter for the password, so its place in the list, index 3, is
        // overwritten.
        if (!k.timbrar)
            argumentos[3] = marcador;
        Caso c{"", argumentos, {}, k.timbrar ? kFactura : QMap<QString, QString>{}, {}, {}, {}, {}};
        // The quote and the blank show that the value reaches the login whole and is escaped
        // there: cl"a ve becomes cl\"a ve.
        if (k.conVariable)
            c.entorno.insert(QStringLiteral("DOCRELAY_CLAVE"), QStringLiteral("cl\"a ve"));
        const Corrida r = Ejecutar(c, proveedor, dir);
        const auto p = proveedor.Peticiones();
        // With the variable the run must be a normal one: two requests, no box and an answer file.
        // Without it the relay stops before any request and shows the box for a blank password,
        // whose text ends in "---" only for a lookup.
        if (k.conVariable) {
            ASSERT_EQ(p.size(), 2u);
            EXPECT_EQ(p[0].cuerpo, QByteArray("{\"Username\" : \"usuario\",\"Password\" : \"cl\\\"a ve\"}"));
            EXPECT_TRUE(r.mensajes.isEmpty()) << r.mensajes.join(u'\n').toStdString();
            EXPECT_TRUE(
                QFile::exists(r.carpeta + (k.timbrar ? QStringLiteral("/FAC001.rta") : QStringLiteral("/900123.rta"))));
        } else {
            EXPECT_TRUE(p.empty());
            EXPECT_EQ(r.mensajes,
                      QStringList{info + (k.timbrar ? QStringLiteral("No se encontró la autorización requerida")
                                                    : QStringLiteral("No se encontró la autorización requerida ---"))});
        }
    }
}

// The callers' own way: one command line with every argument in double
// quotes, run and waited for by the platform's process runner.
TEST(DocRelayLlamadores, LineaDeComandoEntreComillas) {
    // The second row passes the password as "", which must still arrive as an empty argument. It
    // then gets the same box as ClaveVaciaEntreComillas, with no request and no file.
    const struct {
        const char* clave;
        QStringList mensajes;
        QStringList rutas;
        QStringList carpeta;
    } casos[] = {
        {"clave", {}, {kLoginProd, kConsulta}, {QStringLiteral("900123.rta")}},
        {"",
         {QStringLiteral("Información | La información no es suficiente para la transmisión del documento.")},
         {},
         {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.clave);
        // The number of expected boxes, 0 or 1, doubles as the folder's name. A further row with
        // the same count would need another way to tell the folders apart.
        const QString dir = prueba::CarpetaPrueba() + u'/' + QString::number(c.mensajes.size());
        prueba::ProveedorFalso proveedor(dir + QStringLiteral("/proveedor"),
                                         {{kLoginProd, {kTokenRelay}}, {kConsulta, {Json(Dato("adquiriente.json"))}}});
        const QString carpeta = dir + QStringLiteral("/carpeta");
        QDir().mkpath(carpeta);
        // The runner takes only a command line, so the settings go into the test's own environment
        // for the relay to inherit. They are removed after the call so that later tests in the
        // process do not see them.
        qputenv("QUORVI_MENSAJES", (dir + QStringLiteral("/mensajes.txt")).toUtf8());
        qputenv("DOCRELAY_URL_PRODUCCION", proveedor.Base(QStringLiteral("produccion")).toUtf8());
        qputenv("DOCRELAY_CA_FILE", prueba::CertificadoPrueba().toUtf8());
        // All three values are filled in by one arg() call, so a percent sign with a digit in a
        // path is not taken for another placeholder. The blanks inside the quotes must reach the
        // relay and are trimmed there.
        const QString linea = QStringLiteral("\"%1\" -adquiriente \"%2/\" \"usuario\" \"%3\" \"31\" \" 900123 \"")
                                  .arg(QStringLiteral(QUORVI_DOCRELAY), carpeta, QString::fromUtf8(c.clave));
        // Both rows expect 0, since the box for missing data is an information box and not a
        // failure.
        EXPECT_EQ(EjecutarYEsperar(linea), 0);
        qunsetenv("QUORVI_MENSAJES");
        qunsetenv("DOCRELAY_URL_PRODUCCION");
        qunsetenv("DOCRELAY_CA_FILE");

        EXPECT_EQ(QFile::exists(dir + QStringLiteral("/mensajes.txt")) ? Mensajes(dir + QStringLiteral("/mensajes.txt"))
                                                                       : QStringList(),
                  c.mensajes);
        EXPECT_EQ(proveedor.Rutas(), c.rutas);
        EXPECT_EQ(Archivos(carpeta), c.carpeta);
        // Only the row with a password leaves a file, and it has to be the provider's body
        // unchanged.
        if (!c.carpeta.isEmpty()) {
            EXPECT_EQ(prueba::LeerBytes(carpeta + QStringLiteral("/900123.rta")), Dato("adquiriente.json"));
        }
    }
}

}  // namespace
