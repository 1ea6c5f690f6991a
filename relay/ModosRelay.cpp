/*
 * Turns the command line into one relay request. EjecutarSolicitud drops empty arguments, picks
 * the mode from the first one left and hands the list to that mode's function. Each function
 * checks the argument count, the folder and the credentials in that order, showing a message and
 * returning at the first check that fails. Only after the checks does it build the request object
 * and run it; exceptions from there pass through to the caller.
 */
#include "relay/ModosRelay.h"

#include "relay/ConsultaAdquiriente.h"
#include "relay/DocElectronicosATEB.h"
#include "relay/ServiciosHTTPs.h"

#include "platform/ClaveEntorno.h"

#include <QFileInfo>

namespace {

const char* const kVerificando = "... Verificado información ...";
const char* const kRutaInvalida = "La ruta especificada no es valida.";
const char* const kInformacionInsuficiente = "La información no es suficiente para la transmisión del documento.";

bool Blanco(const QString& texto) { return RecortarBlancos(texto).isEmpty(); }

// The password argument, or the one the caller put in our environment when
// the argument is the placeholder (empty when the variable is missing).
QString Clave(const QString& argumento) {
    // The placeholder keeps the real password off the command line; any other argument is used as
    // it stands.
    return argumento == plataforma::kMarcadorClave ? qEnvironmentVariable(qPrintable(plataforma::kVariableClaveRelay))
                                                   : argumento;
}

void Timbrar(const QStringList& a, TFormaProceso& forma) {
    // The mode itself counts, so six means a[0] plus five values. Empty arguments were dropped
    // earlier: a call with one empty value arrives with five entries and stops here, before any
    // index is read.
    if (a.size() != 6) {
        forma.setErrorApp(QStringLiteral("Datos insuficientes para la transmisión del documento"));
        return;
    }
    forma.setEstadoProceso(QString::fromUtf8(kVerificando));
    const TSolicitud solicitud{a[1], a[2], a[3], a[4], Clave(a[5])};
    if (!QFileInfo(solicitud.Ruta).isDir()) {
        forma.setErrorApp(QString::fromUtf8(kRutaInvalida));
        return;
    }
    // A document named with a path would be read and answered outside the
    // folder: it is refused like a missing one.
    const QString base = NormalizarRuta(solicitud.Ruta) + solicitud.Documento;
    // NormalizarRuta leaves a separator at the end, so the name is appended directly: folder
    // "/out" and document "FE1" give "/out/FE1.xml". The name is tested first, so the disk is not
    // asked about a refused one.
    if (NombreFueraDeCarpeta(solicitud.Documento) || !QFileInfo(base + QStringLiteral(".xml")).isFile()) {
        forma.setErrorApp(QString::fromUtf8(kInformacionInsuficiente));
        return;
    }
    // Checked after Clave has resolved the placeholder, so a missing environment variable ends
    // here too. A text of blanks counts as missing.
    if (Blanco(solicitud.Usuario) || Blanco(solicitud.Clave)) {
        forma.setErrorApp(QStringLiteral("No se encontró la autorización requerida"));
        return;
    }
    // The .json file is optional: its presence beside the XML is passed on as a flag and its
    // absence is no error.
    TDocElectronicosATEB documento(solicitud, forma, QFileInfo(base + QStringLiteral(".json")).isFile());
    documento.Ejecutar();
}

void ConsultarAdquiriente(const QStringList& a, TFormaProceso& forma) {
    if (a.size() != 6) {
        forma.setErrorApp(QString::fromUtf8(kInformacionInsuficiente));
        return;
    }
    forma.setEstadoProceso(QString::fromUtf8(kVerificando));
    if (!QFileInfo(a[1]).isDir()) {
        forma.setErrorApp(QString::fromUtf8(kRutaInvalida));
        return;
    }
    const QString clave = Clave(a[3]);
    if (Blanco(a[2]) || Blanco(clave)) {
        forma.setErrorApp(QStringLiteral("No se encontró la autorización requerida ---"));
        return;
    }
    TConsultaAdquiriente consulta(forma, a[1], a[2], clave, a[4], a[5]);
    consulta.Ejecutar();
}

}  // namespace

void EjecutarSolicitud(const QStringList& argumentos, TFormaProceso& forma) {
    const QStringList a = ArgumentosRelay(argumentos);
    // value(0) gives an empty text for an empty list, so a call without arguments matches no mode
    // and returns quietly.
    const QString modo = a.value(0);
    if (modo == QLatin1String("-timbrar"))
        Timbrar(a, forma);
    else if (modo == QLatin1String("-adquiriente"))
        ConsultarAdquiriente(a, forma);
}
