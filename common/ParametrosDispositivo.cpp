/*
 * Converts a serial device's settings between their stored ";"-separated string and
 * TParametrosDispositivo, and supplies the six lists of choices that the stored indexes point
 * into. Reading goes by position: the six indexes, then the scale's two extra fields, then the
 * write string. Writing emits the same order, so both functions must change together.
 */
#include "common/ParametrosDispositivo.h"

#include <QStringList>

namespace {

// A list field: digits only, an optional sign, nothing else.
int Indice(const QString& texto) {
    // An empty field fails here, which is also how a string with too few fields is refused, since
    // items.value gives empty text past the end. A lone sign fails too, and toInt clears ok for a
    // number beyond int.
    bool ok = !texto.isEmpty();
    for (qsizetype i = 0; ok && i < texto.size(); ++i)
        ok = texto[i].isDigit() || (i == 0 && texto.size() > 1 && (texto[i] == u'-' || texto[i] == u'+'));
    const int valor = ok ? texto.toInt(&ok) : 0;
    if (!ok)
        throw ErrorConversion(QStringLiteral("'%1' no es un valor entero válido").arg(texto));
    return valor;
}

}  // namespace

const std::array<QStringList, 6>& ListasDispositivo() {
    // The stored string holds positions, so an item inserted before "9600" would change what a
    // saved speed index of 6 means.
    static const std::array<QStringList, 6> listas{
        QStringList{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4"),
                    QStringLiteral("COM5")},
        QStringList{QStringLiteral("110"), QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                    QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("14400"),
                    QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
                    QStringLiteral("115200")},
        QStringList{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")},
        QStringList{QStringLiteral("Par"), QStringLiteral("Impar"), QStringLiteral("Ninguno"), QStringLiteral("Marca"),
                    QStringLiteral("Espacio")},
        QStringList{QStringLiteral("1"), QStringLiteral("1,5"), QStringLiteral("2")},
        QStringList{QStringLiteral("Xon  / Xoff"), QStringLiteral("Hardware (Rts/Cts)"),
                    QStringLiteral("Hardware (Dtr/Dsr)"), QStringLiteral("Ninguno")}};
    return listas;
}

TParametrosDispositivo LeerParametrosDispositivo(const QString& texto, bool bascula) {
    QString cadena = texto.isEmpty() ? (bascula ? kParametrosBasculaDefecto : kParametrosVisorDefecto) : texto;
    if (!cadena.endsWith(u';'))
        cadena += u';';
    // The write string is what follows the last field's ";" once the string
    // is closed: a closed string's last item is the write string.
    const QStringList items = cadena.split(u';');
    TParametrosDispositivo p;
    p.bascula = bascula;
    for (int i = 0; i < 6; ++i)
        p.indices[size_t(i)] = Indice(items.value(i));
    // A display's write string is item 6, a scale's is item 8. "0;6;3;2;0;3;P" is closed and
    // splits into the six indexes, "P" and a trailing empty item that is not read.
    int siguiente = 6;
    if (bascula) {
        p.separador = items.value(6);
        p.factor = items.value(7);
        siguiente = 8;
    }
    p.escritura = items.value(siguiente);
    return p;
}

QString EscribirParametrosDispositivo(const TParametrosDispositivo& p) {
    QString texto;
    for (int indice : p.indices)
        texto += QString::number(indice) + u';';
    if (p.bascula)
        texto += p.separador + u';' + p.factor + u';';
    return texto + p.escritura;
}
