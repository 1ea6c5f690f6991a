#pragma once
// The client of the e-invoicing provider's SOAP service (service
// cofidi4_ws_co, port cofidi4_ws_coSoap, document style, SOAP 1.1): the two
// operations the till calls, GeneraCFD (stamping) and RadicaPDF (PDF
// filing), and the back office's DescargaAcuse (acknowledgement download).
// Every call is one HTTPS POST through the suite's HTTPS settings
// (platform/ClienteHttps.h: https only, TLS 1.2 or later, peer and host
// verified, no redirects, QUORVI_CA_FILE), bounded by the connect and answer
// time-outs below; the SOAPAction is the namespace followed by the operation.
//
// Settings, values of the program's registry key (the till's
// kClaveRegistroCajas, the back office's kClaveRegistroAdministrador), read at
// every call:
//   EspacioNombresFE     the service's namespace; default kEspacioNombresFE
//   DireccionServicioFE  the address used when the till has none (neither a
//                        test address nor connection parameter -1); default
//                        kDireccionServicioFE
//   EsperaConexionFE     seconds to connect, TLS included; default 10
//   EsperaRespuestaFE    seconds for the answer once connected; default 30
#include "common/ClavesRegistro.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>

inline const QString kValorEspacioNombresFE = QStringLiteral("EspacioNombresFE");
inline const QString kValorDireccionServicioFE = QStringLiteral("DireccionServicioFE");
inline const QString kValorEsperaConexionFE = QStringLiteral("EsperaConexionFE");
inline const QString kValorEsperaRespuestaFE = QStringLiteral("EsperaRespuestaFE");
// The namespace the provider's ASMX service declares by default.
inline const QString kEspacioNombresFE = QStringLiteral("http://tempuri.org/");
// The provider's production service; an install points elsewhere through
// parameter -1 of FEL_PAR_CONEXION or DireccionServicioFE.
inline const QString kDireccionServicioFE = QStringLiteral("https://cofidi4.cofidi.com.co/cofidi4_ws_co.asmx");
inline constexpr long kEsperaConexionFE = 10;
inline constexpr long kEsperaRespuestaFE = 30;

// A call that did not give a result: no connection, TLS refused, time-out,
// an HTTP status other than 200, a SOAP fault, an answer that is not the
// operation's envelope.
class ErrorServicioFE : public plataforma::Error {
public:
    using plataforma::Error::Error;
};

struct AjustesServicioFE {
    QString espacioNombres;
    QString direccion;  // the default address
    long segundosConexion = kEsperaConexionFE;
    long segundosRespuesta = kEsperaRespuestaFE;
};
// The settings under the program's key as the registry gives them now
// (non-positive or non-numeric waits take the defaults).
AjustesServicioFE LeerAjustesServicioFE(const QString& clave = kClaveRegistroCajas);

class ClienteServicioFE {
public:
    // direccion empty: the settings' default address.
    explicit ClienteServicioFE(const QString& direccion, const AjustesServicioFE& ajustes = LeerAjustesServicioFE());

    QString GeneraCFD(const QString& empresa, const QString& usuario, const QString& clave, const QString& archivo,
                      const QString& tipo, const QString& referencia);
    QString RadicaPDF(const QString& empresa, const QString& usuario, const QString& clave, const QString& noDocumento,
                      const QString& tipoDocumento, qint32 periodo, const QString& archivoBase64);
    // The acknowledgements of one document, or of every pending one when
    // noDocumento is empty.
    QString DescargaAcuse(const QString& empresa, const QString& usuario, const QString& clave,
                          const QString& noDocumento, const QString& tipoDocumento, qint32 periodo);

    const QString& Direccion() const { return direccion_; }

    // The request body of an operation (parameters as name, text pairs), and
    // the result text read from an answer body (raises ErrorServicioFE).
    QByteArray Sobre(const QString& operacion, const QList<std::pair<QString, QString>>& parametros) const;
    static QString LeerResultado(const QByteArray& respuesta, const QString& operacion);

private:
    QString Llamar(const QString& operacion, const QList<std::pair<QString, QString>>& parametros);

    QString direccion_;
    AjustesServicioFE ajustes_;
};
