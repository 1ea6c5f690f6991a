#pragma once
// What the tests of the posting to Quorvi NIIF share: the signing key of the
// tests (64 hexadecimal digits) and its signature, the fields of a form body
// as the fake service recorded it, and the service's three paths.
#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QMessageAuthenticationCode>
#include <QString>

#include <utility>

namespace prueba {

inline const QByteArray kClaveEnLinea = QByteArray(32, '\x5a').toHex();

// The HMAC-SHA256 of datos under kClaveEnLinea, in lower-case hexadecimal.
inline QString FirmaEnLinea(const QByteArray& datos) {
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(datos, QByteArray::fromHex(kClaveEnLinea), QCryptographicHash::Sha256)
            .toHex());
}

// The fields of a form body, in order, decoded.
inline QList<std::pair<QString, QString>> CamposFormulario(const QByteArray& cuerpo) {
    QList<std::pair<QString, QString>> campos;
    for (const QByteArray& par : cuerpo.split('&')) {
        const qsizetype igual = par.indexOf('=');
        campos.append({QString::fromLatin1(par.left(igual)),
                       QString::fromUtf8(QByteArray::fromPercentEncoding(par.mid(igual + 1)))});
    }
    return campos;
}

inline QString CampoFormulario(const QByteArray& cuerpo, const char* nombre) {
    for (const auto& [n, v] : CamposFormulario(cuerpo))
        if (n == QLatin1String(nombre))
            return v;
    return {};
}

inline const QString kRutaTercero = QStringLiteral("/ZarvelWS/get/thirdParty");
inline const QString kRutaCrearTercero = QStringLiteral("/ZarvelWS/set/thirdParty");
inline const QString kRutaDocumento = QStringLiteral("/ZarvelWS/set/document");

}  // namespace prueba
