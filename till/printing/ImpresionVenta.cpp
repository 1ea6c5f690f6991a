#include "till/printing/ImpresionVenta.h"

#include "common/RutasRegistro.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"

QString CarpetaSalidaCaja(const TRegRutas& rutas) {
    if (rutas.Programa.trimmed().isEmpty())
        return {};
    return plataforma::Ruta({rutas.Programa, u"Archivos"});
}

QString NombreDocumentoImpreso(QChar clase, const QString& numero) {
    const QString parte =
        numero.trimmed().isEmpty() ? plataforma::Ahora().toString(QStringLiteral("yyyyMMdd_HHmmss")) : numero.trimmed();
    return QString(clase) + u'_' + parte;
}
