/*
 * Reads and writes a till's few registry values, opening the key anew in each call through
 * ClaveCaja, so no handle or copy is kept between calls. The receipt, return and invoice numbers
 * are plain texts. The capture styles of all cashiers share one text, which is read whole, changed
 * at one pair and written back whole.
 */
#include "till/core/RegistroCaja.h"

#include "common/ClavesRegistro.h"
#include "platform/Registro.h"

#include <optional>

using plataforma::Registro;

namespace {

const QString kRecibo = QStringLiteral("Recibo");
const QString kDevolucion = QStringLiteral("Devolucion");
const QString kConsecutivo = QStringLiteral("Consecutivo");
const QString kCaptura = QStringLiteral("Captura");

// The till's key, or nothing when the machine has none.
std::optional<Registro> ClaveCaja() {
    Registro r;
    if (!r.AbrirClave(kClaveRegistroCajas, false))
        return std::nullopt;
    return r;
}

QString Leer(const QString& valor) {
    const auto r = ClaveCaja();
    return r ? r->LeerCadena(valor) : QString();
}

void Grabar(const QString& valor, const QString& texto) {
    if (auto r = ClaveCaja())
        r->EscribirCadena(valor, texto);
}

void Crear(const QString& valor) {
    auto r = ClaveCaja();
    // An empty value is what creating would write.
    if (r && !r->ExisteValor(valor))
        r->EscribirCadena(valor, QString());
}

// The key of a cashier's pair: ";NN," with at least two digits.
QString Par(qint32 cajero) { return u';' + QStringLiteral("%1").arg(cajero, 2, 10, QChar(u'0')) + u','; }

// The pair codes of three digits or more shared before: their first two.
QString ParAntiguo(qint32 cajero) { return u';' + Par(cajero).mid(1, 2) + u','; }

}  // namespace

void CrearRegistroRecibo() { Crear(kRecibo); }
void CrearRegistroDevolucion() { Crear(kDevolucion); }
void CrearRegistroCaptura() { Crear(kCaptura); }

QString LeerRegistroRecibo() { return Leer(kRecibo); }
QString LeerRegistroConsecutivo() { return Leer(kConsecutivo); }
void GrabarRegistroConsecutivo(const QString& consecutivo) { Grabar(kConsecutivo, consecutivo); }
void GrabarRegistroDevolucion(const QString& devolucion) { Grabar(kDevolucion, devolucion); }

qint32 LeerRegistroDevolucion() {
    bool ok = false;
    // The conversion also fails on an empty text, which is what Leer gives without a key.
    const qint32 numero = Leer(kDevolucion).toInt(&ok);
    return ok ? numero : 0;
}

// This look-up can write: a cashier without a pair gets one stored, so the next call finds it.
bool ColumnaCapturaMarcada(qint32 cajero) {
    auto r = ClaveCaja();
    if (!r)
        return false;
    const QString captura = r->LeerCadena(kCaptura);
    // The semicolon and comma belong to the search text, so cashier 12 (";12,") doesn't match
    // inside ";123,".
    const QString par = Par(cajero);
    qsizetype i = captura.indexOf(par);
    if (i >= 0)
        return captura.mid(i + par.size(), 1) == QLatin1String("1");
    QString marca = QStringLiteral("0");
    // The old pair is four characters long, hence i + 4 for its flag. For cashier 123 and ";12,1"
    // the flag "1" is taken over and ";12,1;123,1" is stored; the old pair stays, as it is cashier
    // 12's own.
    if (cajero >= 100 && (i = captura.indexOf(ParAntiguo(cajero))) >= 0) {
        const QString anterior = captura.mid(i + 4, 1);
        if (!anterior.isEmpty())
            marca = anterior;
    }
    r->EscribirCadena(kCaptura, captura + par + marca);
    return marca == QLatin1String("1");
}

void GuardarColumnaCaptura(qint32 cajero, QChar marca) {
    auto r = ClaveCaja();
    if (!r)
        return;
    QString captura = r->LeerCadena(kCaptura);
    const QString par = Par(cajero);
    const qsizetype i = captura.indexOf(par);
    if (i < 0) {
        captura += par + marca;
    } else {
        // The flag is the one character after the pair's comma: it is replaced in place, or
        // appended when the text ends at the comma.
        const qsizetype posicion = i + par.size();
        if (posicion < captura.size())
            captura[posicion] = marca;
        else
            captura += marca;
    }
    r->EscribirCadena(kCaptura, captura);
}
