/*
 * Turns stored till settings into the texts the back office shows, and holds the fixed lists those
 * texts come from. ClaseVariable picks a list and TextoFormato uses the stored digit as an index
 * into it, so moving an entry changes what saved rows mean.
 */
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
    // Three empty items from the start, so the result has three entries even when the text holds
    // fewer pieces and the loop stops early.
    QStringList items(3);
    const QString resto = texto.mid(3);
    qsizetype desde = 0;
    // "12:Cliente:Promocion:" is "Cliente:Promocion:" after the cut; the loop takes Cliente and
    // Promocion and leaves the third item empty, and the fill below puts Cantidad there.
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

TClaseVariable ClaseVariable(const QString& tipo) {
    const QString t = tipo.trimmed().toUpper();
    if (t == u"0" || t == u"T")
        return TClaseVariable::Texto;
    if (t == u"1" || t == u"V")
        return TClaseVariable::Numero;
    if (t == u"5" || t == u"F")
        return TClaseVariable::Fecha;
    return TClaseVariable::Otra;
}

const QStringList& PatronesNumericos() {
    static const QStringList p = {QStringLiteral("###,###,###"),    QStringLiteral("###,###,##0"),
                                  QStringLiteral("###,###,###.##"), QStringLiteral("###,###,###.00"),
                                  QStringLiteral("###,###,##0.##"), QStringLiteral("###,###,##0.00")};
    return p;
}

const QStringList& PatronesFecha() {
    static const QStringList p = {QStringLiteral("dd/mm/aa"), QStringLiteral("dd/mm/aaaa"),
                                  QStringLiteral("mm/dd/aa"), QStringLiteral("mm/dd/aaaa"),
                                  QStringLiteral("aay/mm/dd"), QStringLiteral("aaaa/mm/dd")};
    return p;
}

const QStringList& FormatosTexto() {
    static const QStringList p = {QStringLiteral("Normal"), QStringLiteral("Mayusculas"),
                                  QStringLiteral("Minusculas")};
    return p;
}

QString TextoFormato(const QString& tipo, const QString& formato, const QString& formatoTexto) {
    const auto de = [](const QStringList& lista, const QString& digito) {
        bool ok = false;
        const int i = digito.trimmed().toInt(&ok);
        // For a number, "3" gives "###,###,###.00"; "9" or a text that is no number comes back as
        // stored.
        return ok && i >= 0 && i < lista.size() ? lista.at(i) : digito;
    };
    switch (ClaseVariable(tipo)) {
    case TClaseVariable::Numero: return de(PatronesNumericos(), formato);
    case TClaseVariable::Fecha: return de(PatronesFecha(), formato);
    // A blank text case counts as "0" and shows Normal. A blank number or date format has no such
    // default and stays blank.
    case TClaseVariable::Texto: return de(FormatosTexto(), formatoTexto.trimmed().isEmpty() ? QStringLiteral("0") : formatoTexto);
    case TClaseVariable::Otra: break;
    }
    return formato;
}

// These are the positions in PatronesNumericos whose pattern has a decimal point; change the two
// together.
bool PatronConDecimales(int indice) { return indice >= 2 && indice <= 5; }

bool ConTextoFinal(int variable) { return variable == 301 || variable == 311 || variable == 313; }

}  // namespace configuracioncaja
