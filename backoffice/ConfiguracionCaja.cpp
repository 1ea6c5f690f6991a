#include "backoffice/ConfiguracionCaja.h"

namespace configuracioncaja {

const QStringList& TiposEscalonado() {
    static const QStringList tipos = {QStringLiteral("Promocion"), QStringLiteral("Cantidad"),
                                      QStringLiteral("Cliente")};
    return tipos;
}

QStringList OrdenEscalonado(const QString& escalonado) {
    QString texto = escalonado;
    while (!texto.isEmpty() && texto.back().isSpace())
        texto.chop(1);
    if (texto.isEmpty())
        return TiposEscalonado();
    QStringList items(3);
    const QString resto = texto.mid(3);
    qsizetype desde = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype fin = resto.indexOf(u':', desde);
        if (fin < 0)
            break;
        items[i] = resto.mid(desde, fin - desde);
        desde = fin + 1;
    }
    QStringList faltan;
    for (const QString& t : TiposEscalonado())
        if (!items.contains(t))
            faltan << t;
    for (QString& item : items)
        if (item.isEmpty() && !faltan.isEmpty())
            item = faltan.takeFirst();
    return items;
}

}  // namespace configuracioncaja
