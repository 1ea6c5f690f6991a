#include "relay/ConsultaAdquiriente.h"

#include "relay/ServiciosHTTPs.h"

namespace {
const char* const kNoAutorizado = "Acceso no autorizado";
const char* const kNoEncontrado = "El adquiriente no fue encontrado";
}  // namespace

QByteArray RespuestaRechazo(const QString& mensaje) {
    return ATextoAnsi(QStringLiteral("{\"ReceiverEmail\": null, \"ReceiverName\": null, \"ErrorMessage\": ") +
                      CadenaJson(mensaje) + QLatin1Char('}'));
}

TConsultaAdquiriente::TConsultaAdquiriente(TFormaProceso& pForma, const QString& pRuta, const QString& pUsuario,
                                           const QString& pClave, const QString& pTipo, const QString& pIdentidad)
    : FForma(pForma),
      FRuta(NormalizarRuta(pRuta)),
      FUsuario(pUsuario),
      FClave(pClave),
      FTipo(pTipo),
      FIdentidad(RecortarBlancos(pIdentidad)) {}

QString TConsultaAdquiriente::getToken() {
    try {
        return SolicitarToken(ConfiguracionRelay::Leer().urlProduccion, FUsuario, FClave);
    } catch (const ErrorAutenticacion& e) {
        if (!e.Rechazo())
            throw;
        return {};  // the lookup answers "Acceso no autorizado" instead
    }
}

void TConsultaAdquiriente::EscribirRespuesta(const QByteArray& contenido) {
    // An identity naming another folder is never used as a path: its refusal
    // stays in the answer folder, under the name with the separators replaced.
    QString nombre = FIdentidad;
    nombre.replace(QLatin1Char('/'), QLatin1Char('_'));
    EscribirArchivo(FRuta + nombre + QStringLiteral(".rta"), contenido);
}

void TConsultaAdquiriente::Ejecutar() {
    FForma.setEstadoProceso(QStringLiteral(" ...Solicitando autorización... "));
    if (NombreFueraDeCarpeta(FIdentidad)) {
        EscribirRespuesta(RespuestaRechazo(QString::fromLatin1(kNoEncontrado)));
        return;
    }
    // A provider that cannot be reached or does not work is told as such in
    // the answer, not as a refused login.
    QString token;
    try {
        token = getToken();
    } catch (const ErrorAutenticacion& e) {
        EscribirRespuesta(RespuestaRechazo(e.Mensaje()));
        throw ErrorSinAviso(e.Mensaje());
    }
    if (RecortarBlancos(token).isEmpty()) {
        EscribirRespuesta(RespuestaRechazo(QString::fromLatin1(kNoAutorizado)));
        return;
    }

    FForma.setEstadoProceso(QStringLiteral(" ...Consultando información... "));
    const QString cuerpo = QStringLiteral("{\"identificationType\":") + CadenaJson(FTipo) +
                           QStringLiteral(",\"identificationNumber\":") + CadenaJson(FIdentidad) + QLatin1Char('}');
    RespuestaHTTPs r;
    try {
        r = EnviarPost(ConfiguracionRelay::Leer().urlProduccion + QStringLiteral("/api/ConsultaAdquirente"),
                       ATextoAnsi(cuerpo), &token);
    } catch (const ErrorRelay& e) {
        // The caller finds the failure in the answer; the box tells the user.
        EscribirRespuesta(RespuestaRechazo(e.Mensaje()));
        throw;
    }
    EscribirRespuesta(r.exito ? r.contenido : RespuestaRechazo(QString::fromLatin1(kNoEncontrado)));
}
