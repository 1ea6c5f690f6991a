/*
 * Turns one prepared document on disk into a request to the provider, and the reply into an answer
 * file. Ejecutar drives the steps in order: login, zipping and encoding the files into a JSON
 * body, the POST, reading the reply, writing the answer and, for a stamped document, deleting its
 * sources. The answer gathers in FJsonRespuesta through AddRespuesta and EscribirRespuesta writes
 * it in one go, so an exception on the way leaves no partial answer. Input files are named by
 * Documento, the answer by FReferencia.
 */
#include "relay/DocElectronicosATEB.h"

#include "platform/ArchivoZip.h"
#include "relay/ServiciosHTTPs.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>
#include <zip.h>

namespace {

using Json = nlohmann::ordered_json;

// Closes FMensaje as plain text and is not used as a format: MostrarPaso cuts off this many
// characters and appends the real numbers.
const char* const kSufijoPaso = " (Paso %d de %d ) ...";

// Opens an archive or raises with libzip's reason after the given text.
zip_t* AbrirZip(const QString& ruta, int banderas, const QString& fallo) {
    int codigo = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), banderas, &codigo);
    if (!z) {
        // With no archive open there is only a bare code to go by; the error object turns it into
        // text, which is copied before zip_error_fini releases it.
        zip_error_t error;
        zip_error_init_with_code(&error, codigo);
        const QString texto = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw ErrorRelay(fallo + texto);
    }
    return z;
}

// Deletes a temporary file however the step ends.
struct Temporal {
    QString ruta;
    ~Temporal() { QFile::remove(ruta); }
};

// A zip archive at destino with the one file origen, deflated, stored under
// its own name without the folder.
void CrearZip(const QString& origen, const QString& destino) {
    try {
        plataforma::CrearZip(origen, destino);
    } catch (const plataforma::ErrorZip& e) {
        throw ErrorRelay(e.Mensaje());
    }
}

// The bytes of the archive's first entry, read into memory: nothing named
// inside a foreign archive becomes a path on this machine. False when the
// archive holds no entry.
bool LeerPrimeraEntrada(const QString& archivo, QByteArray& contenido) {
    zip_t* z = AbrirZip(archivo, ZIP_RDONLY,
                        QStringLiteral("El archivo devuelto por el proveedor (%1) no se pudo abrir: ").arg(archivo));
    const bool hayEntrada = zip_get_num_entries(z, 0) > 0;
    if (hayEntrada) {
        // A null f skips the loop with n still 0, so leido carries that failure; a read error
        // leaves n negative, and the end of the entry leaves it at 0.
        zip_file_t* f = zip_fopen_index(z, 0, 0);
        bool leido = f != nullptr;
        char bloque[65536];
        zip_int64_t n = 0;
        while (leido && (n = zip_fread(f, bloque, sizeof bloque)) > 0)
            contenido.append(bloque, static_cast<qsizetype>(n));
        if (n < 0)
            leido = false;
        // The reason is copied before zip_fclose and zip_discard, which free the objects that hold
        // it.
        const QString texto = QString::fromUtf8(f ? zip_file_strerror(f) : zip_strerror(z));
        if (f)
            zip_fclose(f);
        if (!leido) {
            zip_discard(z);
            throw ErrorRelay(
                QStringLiteral("No se pudo leer el documento devuelto por el proveedor (%1): %2").arg(archivo, texto));
        }
    }
    zip_discard(z);
    return hayEntrada;
}

// Lets ResponseCode arrive as text or number: "0" and 0 both give 0, while 0.0 stays 0.0 and does
// not match.
QString TextoDe(const Json& valor) {
    return QString::fromStdString(valor.is_string() ? valor.get<std::string>() : valor.dump());
}

}  // namespace

TDocElectronicosATEB::TDocElectronicosATEB(const TSolicitud& pSolicitud, TFormaProceso& pForma, bool pRadicar)
    : FForma(pForma),
      FPasos(5),
      FSolicitud(pSolicitud),
      FRadicar(pRadicar) {
    FSolicitud.Ruta = NormalizarRuta(pSolicitud.Ruta);
    // The name goes in unchanged: a '%' in it is no placeholder.
    FMensaje = QStringLiteral("... Enviando el documento ") + FSolicitud.Documento + QString::fromLatin1(kSufijoPaso);
    MostrarPaso(1);
    // Inner spaces go too: "FE 12" becomes "FE12". The input files keep the name as given.
    FReferencia = RecortarBlancos(FSolicitud.Documento).remove(QLatin1Char(' '));
}

QString TDocElectronicosATEB::Archivo(const QString& extension) const {
    return FSolicitud.Ruta + FSolicitud.Documento + extension;
}

void TDocElectronicosATEB::MostrarPaso(int pPaso) {
    const QString sufijo = QString::fromLatin1(kSufijoPaso);
    // arg works on the new suffix alone, so a document named "A%1" is shown unchanged.
    FForma.setEstadoProceso(FMensaje.chopped(sufijo.size()) +
                            QStringLiteral(" (Paso %1 de %2 ) ...").arg(pPaso).arg(FPasos));
}

QString TDocElectronicosATEB::getToken() {
    return SolicitarToken(ConfiguracionRelay::Leer().urlPruebas, FSolicitud.Usuario, FSolicitud.Clave);
}

QString TDocElectronicosATEB::getArchivoZip(const QString& pArchivo) {
    const QFileInfo origen(pArchivo);
    const QString rutaZip = origen.path() + QLatin1Char('/') + origen.completeBaseName() + QStringLiteral(".zip");
    if (QFileInfo::exists(rutaZip) && !QFile::remove(rutaZip))
        throw ErrorRelay(QStringLiteral("No se pudo borrar el archivo %1").arg(rutaZip));
    // Set before CrearZip, so a half-made archive is removed too when that raises. The return
    // value is built before the destructor deletes the file.
    const Temporal temporal{rutaZip};
    CrearZip(pArchivo, rutaZip);
    return QString::fromLatin1(LeerArchivo(rutaZip).toBase64());
}

QString TDocElectronicosATEB::getJsonEnvio() {
    // Done in its own statement before the XML, because both archives get the same name: FE12.json
    // and FE12.xml each become FE12.zip, and the first is deleted before the second is made.
    // Without FRadicar the field is a bare JSON null.
    const QString pdf = FRadicar ? CadenaJson(getArchivoZip(Archivo(QStringLiteral(".json")))) : QStringLiteral("null");
    return QStringLiteral("{\"empresaId\": ") + CadenaJson(FSolicitud.EmpresaId) + QStringLiteral(",\"archivoZip\": ") +
           CadenaJson(getArchivoZip(Archivo(QStringLiteral(".xml")))) + QStringLiteral(",\"archivoPdfZip\": ") + pdf +
           QStringLiteral(",\"generarPdf\": false,\"referencia\": ") + CadenaJson(FReferencia) + QLatin1Char('}');
}

bool TDocElectronicosATEB::ProcesarRespuesta(const QString& pRespuesta) {
    // With exceptions off, text that is not JSON gives a discarded value, which is_object rejects.
    // The structure checks come before the first AddRespuesta, so a reply failing them adds
    // nothing.
    const Json respuesta = Json::parse(pRespuesta.toStdString(), nullptr, false);
    const auto invalida = [](const char* causa) {
        return ErrorRelay(QStringLiteral("La respuesta del proveedor no es válida: %1.").arg(QString::fromUtf8(causa)));
    };
    if (!respuesta.is_object())
        throw invalida("no es un objeto JSON");
    const auto codigo = respuesta.find("ResponseCode");
    if (codigo == respuesta.end() || !(codigo->is_string() || codigo->is_number()))
        throw invalida("falta ResponseCode o no es un texto");
    const auto comprobante = respuesta.find("Comprobante");
    if (comprobante == respuesta.end() || !comprobante->is_object())
        throw invalida("falta Comprobante o no es un objeto");
    const auto xmlEnZip = comprobante->find("XmlenZip");
    if (xmlEnZip == comprobante->end() || !xmlEnZip->is_string())
        throw invalida("falta Comprobante.XmlenZip o no es un texto");

    const std::string& base64 = xmlEnZip->get_ref<const std::string&>();
    if (!base64.empty()) {
        // Removed at the end of this block, after LeerPrimeraEntrada has closed the archive.
        const Temporal devuelto{FSolicitud.Ruta + FReferencia + QStringLiteral("-rta.zip")};
        EscribirArchivo(devuelto.ruta, QByteArray::fromBase64(QByteArray::fromStdString(base64)));
        QByteArray documento;
        if (LeerPrimeraEntrada(devuelto.ruta, documento))
            AddRespuesta(QStringLiteral("H-000"), DeTextoAnsi(documento));
    }
    // The verdict does not depend on the archive: ResponseCode 5 with a document inside adds
    // H-000, then H-001, and returns false.
    const bool timbrado = TextoDe(*codigo) == QLatin1String("0");
    if (!timbrado)
        AddRespuesta(QStringLiteral("H-001"), pRespuesta, true);
    return timbrado;
}

// Values are stored as finished JSON texts because EscribirRespuesta joins them without quoting.
// With pEsArray, pDescripcion is the provider's whole reply: a fixed sentence becomes the
// description and the Errores list follows as a further member.
void TDocElectronicosATEB::AddRespuesta(const QString& pCodigo, const QString& pDescripcion, bool pEsArray) {
    FJsonRespuesta.emplace_back(QStringLiteral("qvCodigo"), CadenaJson(pCodigo));
    if (!pEsArray) {
        FJsonRespuesta.emplace_back(QStringLiteral("qvDescripcion"), CadenaJson(pDescripcion));
        return;
    }
    FJsonRespuesta.emplace_back(QStringLiteral("qvDescripcion"),
                                CadenaJson(QStringLiteral("No se realizo el timbrado del documento")));
    const Json descripcion = Json::parse(pDescripcion.toStdString(), nullptr, false);
    const auto errores = descripcion.is_object() ? descripcion.find("Errores") : descripcion.end();
    // Members were already added by now, but the exception leaves Ejecutar before it writes, so
    // they do not reach the disk.
    if (!descripcion.is_object() || errores == descripcion.end() || !errores->is_array())
        throw ErrorRelay(QStringLiteral("La respuesta del proveedor no es válida: no trae la lista Errores."));
    FJsonRespuesta.emplace_back(QStringLiteral("Errores"), QString::fromStdString(errores->dump()));
}

void TDocElectronicosATEB::EscribirRespuesta() {
    QString texto = QStringLiteral("{");
    for (const auto& [nombre, valor] : FJsonRespuesta) {
        // A size above 1 means a member already follows the brace, so the comma precedes each one
        // but the first.
        if (texto.size() > 1)
            texto += QLatin1Char(',');
        texto += CadenaJson(nombre) + QLatin1Char(':') + valor;
    }
    texto += QStringLiteral("}\r\n");
    EscribirArchivo(FSolicitud.Ruta + FReferencia + QStringLiteral(".rta"), ATextoAnsi(texto));
}

void TDocElectronicosATEB::Ejecutar() {
    MostrarPaso(2);
    QString token;
    QString fallo;  // a provider that could not be reached or failed
    try {
        token = getToken();
    } catch (const ErrorAutenticacion& e) {
        FForma.setErrorApp(QStringLiteral("Error de autenticación: ") + e.Mensaje());
        // A refusal leaves fallo empty and ends in the fixed text and a normal return; another
        // failure keeps its own text, which is written to the answer first and then raised.
        if (!e.Rechazo())
            fallo = e.Mensaje();
    }
    // Without a token the provider can only refuse: nothing is sent, and the
    // document stays for another attempt.
    if (RecortarBlancos(token).isEmpty()) {
        AddRespuesta(QStringLiteral("A-001"),
                     fallo.isEmpty() ? QStringLiteral("No se concedio autorización por parte del servidor") : fallo);
        EscribirRespuesta();
        if (!fallo.isEmpty())
            throw ErrorSinAviso(fallo);
        return;
    }

    MostrarPaso(3);
    const QByteArray cuerpo = ATextoAnsi(getJsonEnvio());
    // The very bytes that are posted, written before the call so that they are on disk even when
    // EnviarPost raises.
    EscribirArchivo(Archivo(QStringLiteral(".envio")), cuerpo);
    const RespuestaHTTPs r =
        EnviarPost(ConfiguracionRelay::Leer().urlPruebas + QStringLiteral("/api/GeneraFE"), cuerpo, &token);

    bool timbrado = false;
    if (r.exito) {
        MostrarPaso(4);
        timbrado = ProcesarRespuesta(DeTextoAnsi(r.contenido));
    } else {
        AddRespuesta(QStringLiteral("A-002"), DeTextoAnsi(r.contenido));
    }

    MostrarPaso(5);
    EscribirRespuesta();
    // Only a stamped document leaves the folder; a refused one stays to be
    // sent again. The answer is on disk first, so a failed write loses nothing.
    if (timbrado) {
        QFile::remove(Archivo(QStringLiteral(".xml")));
        QFile::remove(Archivo(QStringLiteral(".json")));
    }
}
