/*
 * Turns numbers, dates, times and strings into text with fixed separators and names instead of the
 * machine's. A number goes through Digitos and Redondear as decimal digits; General then writes it
 * plainly, while FormatFloat picks one of the mask's sections, has LeerSeccion measure it and
 * Aplicacion fill its placeholders. A date or time becomes a Momento, which FormatoMomento renders
 * letter by letter, calling itself for patterns that stand for other patterns. Aplicacion and
 * FormatoMomento gather their output in fields that are not reset, so each object serves one call.
 * FijarFormatoNumerico instead changes process-wide state.
 */
#include "common/Formatos.h"

#include "common/FncQuorvi.h"

#include <QByteArray>
#include <QLocale>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// ---- Numbers ---------------------------------------------------------------

namespace {

// A value as decimal digits: 0.d1d2d3... x 10^exponente, without trailing
// zeros; no digits is zero.
struct Decimal {
    QByteArray digitos;
    // Counts the integer digits when positive: 1234.5 is 12345 with exponente 4, and 0.05 is 5
    // with exponente -1.
    int exponente = 0;
    bool negativo = false;
};

// The value's 18 significant digits, the precision the mask rules work with.
Decimal Digitos(double valor) {
    Decimal d;
    if (valor == 0)
        return d;
    // As printf's "%.17e" writes it (the standard defines to_chars so),
    // without printf's cost: "d.ddddddddddddddddde+XX".
    char texto[40];
    const auto fin =
        std::to_chars(texto, texto + sizeof texto - 1, std::fabs(valor), std::chars_format::scientific, 17);
    *fin.ptr = '\0';
    // Seventeen decimals fix the layout: first digit at 0, point at 1, decimals from 2 to 18, 'e'
    // at 19 and the exponent's sign at 20. The 1 added to the exponent moves from d.ddd to 0.dddd
    // form. Trailing zeros stay here until Redondear drops them.
    d.digitos.append(texto[0]);
    d.digitos.append(texto + 2, 17);
    d.exponente = std::atoi(texto + 20) + 1;
    d.negativo = valor < 0;
    return d;
}

// Rounded half away from zero to its first conservar digits (none when
// conservar < 0; one when conservar is 0 and the first digit rounds up).
Decimal Redondear(Decimal d, int conservar) {
    if (conservar < d.digitos.size()) {
        const bool arriba = conservar >= 0 && d.digitos[conservar] >= '5';
        d.digitos.truncate(qMax(conservar, 0));
        if (arriba) {
            // The carry runs left through the nines. 9.99 kept to two digits becomes "00", so a 1
            // goes in front and the exponent grows: 10. With conservar 0 nothing is left to raise,
            // and 0.5 becomes 1 the same way.
            qsizetype i = d.digitos.size() - 1;
            while (i >= 0 && d.digitos[i] == '9')
                d.digitos[i--] = '0';
            if (i >= 0) {
                ++d.digitos[i];
            } else {
                d.digitos.prepend('1');
                ++d.exponente;
            }
        }
    }
    while (d.digitos.endsWith('0'))
        d.digitos.chop(1);
    // A value rounded away loses its sign and exponent too, so callers recognise zero by the empty
    // digits alone.
    if (d.digitos.isEmpty())
        return {};
    return d;
}

QString Especial(double valor) {
    // NaN goes first because it compares false with everything and would come out as "INF".
    if (std::isnan(valor))
        return QStringLiteral("NAN");
    return valor < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// What one section of a mask asks for.
struct Seccion {
    qsizetype inicio = 0;
    qsizetype fin = 0;
    int digitos = 0;        // placeholders '0' and '#'
    int indiceDecimal = 0;  // placeholders before the decimal point
    // For "#,##0.00" digitos is 6, indiceDecimal 4, primero 1 and ultimo -2: one integer place and
    // two decimals are written even when the value has no digits there.
    int primero = 0;        // integer places that are always written
    int ultimo = 0;         // minus the decimal places always written
    bool miles = false;
    bool Vacia() const { return fin == inicio; }
};

// Start of section n (0 positive, 1 negative, 2 zero); -1 when the mask has
// no such section. Quoted text never ends a section.
qsizetype InicioSeccion(QStringView m, int n) {
    qsizetype i = 0;
    for (int s = 0; s < n; ++s) {
        while (i < m.size() && m[i] != u';') {
            if (m[i] == u'"' || m[i] == u'\'') {
                const QChar comilla = m[i++];
                while (i < m.size() && m[i] != comilla)
                    ++i;
            }
            // Steps over a closing quote or an ordinary character; the test keeps an unclosed
            // quote from moving past the end.
            if (i < m.size())
                ++i;
        }
        if (i >= m.size())
            return -1;
        // May land on the mask's end, as in "0;": that section exists but is empty, and
        // FormatFloat then treats it like an absent one.
        ++i;
    }
    return i;
}

// Measures the section from inicio up to its ';' or the mask's end. Only the first '.' counts, and
// a ',' anywhere outside quotes turns on the thousands separators.
Seccion LeerSeccion(QStringView m, qsizetype inicio) {
    Seccion s;
    s.inicio = inicio;
    int decimal = -1, primero = 32767, ultimo = 0;
    qsizetype i = inicio;
    while (i < m.size() && m[i] != u';') {
        switch (m[i].unicode()) {
        case u',': s.miles = true; break;
        case u'.':
            if (decimal == -1)
                decimal = s.digitos;
            break;
        case u'"':
        case u'\'': {
            const QChar comilla = m[i++];
            while (i < m.size() && m[i] != comilla)
                ++i;
            // An unclosed quote already left i at the end; the increment below would put fin one
            // past the mask, where Aplicacion would read.
            if (i == m.size())
                continue;
            break;
        }
        case u'#': ++s.digitos; break;
        case u'0':
            primero = qMin(primero, s.digitos);
            ultimo = ++s.digitos;
            break;
        default: break;
        }
        ++i;
    }
    s.fin = i;
    s.indiceDecimal = decimal == -1 ? s.digitos : decimal;
    // Without a '0' placeholder primero is still 32767 and ultimo 0, so both limits clamp to 0 and
    // no place is forced.
    s.primero = qMax(s.indiceDecimal - primero, 0);
    s.ultimo = qMin(s.indiceDecimal - ultimo, 0);
    return s;
}

// Writes the digits into the section's placeholders.
class Aplicacion {
public:
    // Keeps references to the section and the digits and a view of the mask, so all three must
    // outlive the object.
    Aplicacion(QStringView mascara, const Seccion& s, const Decimal& d) : m_(mascara), s_(s), d_(d) {}

    QString Texto(bool conSigno) {
        if (conSigno)
            salida_ += u'-';
        // delta_ above 0 counts integer digits the mask has no place for; below 0, places before
        // the value's first digit. lugar_ is the number of integer places still to write. With
        // "#,##0.00", 1234567 starts with delta_ 3 and lugar_ 7, and 5 with delta_ -3 and lugar_
        // 4.
        delta_ = d_.exponente - s_.indiceDecimal;
        lugar_ = delta_ > 0 ? d_.exponente : s_.indiceDecimal;
        for (qsizetype i = s_.inicio; i < s_.fin; ++i) {
            const QChar c = m_[i];
            if (c == u'0' || c == u'#') {
                Lugar();
            } else if (c == u'"' || c == u'\'') {
                const qsizetype cierre = m_.indexOf(c, i + 1);
                const qsizetype hasta = cierre < 0 || cierre > s_.fin ? s_.fin : cierre;
                salida_ += m_.mid(i + 1, hasta - i - 1);
                // The mask's own '.' and ',' are skipped: Escribir places both by position, so a
                // ',' need not stand where the separators go.
                i = hasta;
            } else if (c != u'.' && c != u',') {
                salida_ += c;
            }
        }
        return salida_;
    }

private:
    // One digit at the current place; the decimal point goes before the
    // first decimal and a separator after each group of three integer places.
    void Escribir(char digito) {
        // The point is written only together with a decimal, so 5 under "0.##" gives "5" and not
        // "5.".
        if (lugar_ == 0)
            salida_ += u'.';
        salida_ += QLatin1Char(digito);
        --lugar_;
        // Lets 1234 become "1,234", as lugar_ is 3 after the 1. The lower limit is needed because
        // 0 and the negative decimal places can also be multiples of 3.
        if (s_.miles && lugar_ > 1 && lugar_ % 3 == 0)
            salida_ += u',';
    }
    void Siguiente() {
        if (usados_ < d_.digitos.size())
            Escribir(d_.digitos[usados_++]);
        else if (lugar_ <= s_.ultimo)
            --lugar_;
        else
            Escribir('0');
    }
    void Lugar() {
        if (delta_ < 0) {
            // A place before the value's first digit.
            ++delta_;
            // 0.05 under "0.00" has two such places, the units and the tenths, and both are
            // written as '0' before the 5.
            if (lugar_ <= s_.primero)
                Escribir('0');
            else
                --lugar_;
        } else {
            // The first placeholder takes every integer digit the mask has
            // no place for.
            for (; delta_ > 0; --delta_)
                Siguiente();
            Siguiente();
        }
    }

    QStringView m_;
    const Seccion& s_;
    const Decimal& d_;
    QString salida_;
    int delta_ = 0;
    int lugar_ = 0;
    qsizetype usados_ = 0;
};

QString General(double valor, int precision) {
    if (!std::isfinite(valor))
        return Especial(valor);
    // Rounding to precision digits hides binary noise: 0.1 + 0.2 comes out as "0.3".
    const Decimal d = Redondear(Digitos(valor), precision);
    if (d.digitos.isEmpty())
        return QStringLiteral("0");
    QString r = d.negativo ? QStringLiteral("-") : QString();
    const QString digitos = QString::fromLatin1(d.digitos);
    // With precision 15, 0.0001 (exponente -3) is still written out, but 0.00001 becomes "1E-5"
    // and 1E15 (exponente 16) becomes "1E15".
    if (d.exponente > precision || d.exponente < -3) {
        r += digitos.left(1);
        if (digitos.size() > 1)
            r += u'.' + digitos.mid(1);
        return r + u'E' + QString::number(d.exponente - 1);
    }
    if (d.exponente <= 0)
        return r + QStringLiteral("0.") + QString(-d.exponente, u'0') + digitos;
    if (digitos.size() <= d.exponente)
        return r + digitos + QString(d.exponente - digitos.size(), u'0');
    return r + digitos.left(d.exponente) + u'.' + digitos.mid(d.exponente);
}

}  // namespace

QString FloatToStr(double valor) { return General(valor, 15); }

QString FormatFloat(const QString& mascara, double valor) {
    if (!std::isfinite(valor))
        return Especial(valor);
    const QStringView m(mascara);
    const auto seccion = [m](int n) {
        const qsizetype inicio = InicioSeccion(m, n);
        return inicio < 0 ? Seccion{} : LeerSeccion(m, inicio);
    };
    const Seccion positiva = seccion(0);
    if (positiva.Vacia())
        return FloatToStr(valor);
    Seccion s = valor > 0 ? positiva : seccion(valor < 0 ? 1 : 2);
    // A missing or empty negative or zero section falls back to the first one.
    if (s.Vacia())
        s = positiva;
    Decimal d = Digitos(valor);
    // Keeps the integer digits plus one digit per decimal placeholder. For 1234.567 under "0.00"
    // that is 4 + 3 - 1 = 6 digits, giving 1234.57.
    d = Redondear(d, d.exponente + s.digitos - s.indiceDecimal);
    // Values that reach 1E18 after rounding ignore the mask, as their integer part outgrows the 18
    // digits held.
    if (d.exponente > 18)
        return FloatToStr(valor);
    if (d.digitos.isEmpty()) {
        // Written as the zero it rounds to, never "-0.00" or "(0.00)".
        const Seccion cero = seccion(2);
        s = cero.Vacia() ? positiva : cero;
    }
    // Only the first section starts at 0, so the minus is added just when a negative value falls
    // back to it. A negative section of its own, such as "(0.00)", carries its own marks.
    const bool signo = d.negativo && !d.digitos.isEmpty() && s.inicio == 0;
    return Aplicacion(m, s, d).Texto(signo);
}

QString FormatearImporte(double valor) { return FormatFloat(kMascaraImporte, valor); }

QString FormatearImporte(Moneda valor) { return FormatFloat(kMascaraImporte, valor.ADouble()); }

// ---- Dates and times -------------------------------------------------------

namespace {

using formatos_detalle::Calendario;
using formatos_detalle::Momento;

// Spanish (Colombia) names, fixed so that no machine's locale changes a
// printed date. Weekday names start on Sunday; month names are the period
// names of the fourteen-period calendar.
constexpr const char16_t* kDiasCortos[7] = {u"dom", u"lun", u"mar", u"mié", u"jue", u"vie", u"sáb"};
constexpr const char16_t* kDiasLargos[7] = {u"domingo", u"lunes",   u"martes", u"miércoles",
                                            u"jueves",  u"viernes", u"sábado"};
constexpr char16_t kSeparadorFecha = u'/';
constexpr char16_t kSeparadorHora = u':';
constexpr const char16_t* kManana = u"a. m.";
constexpr const char16_t* kTarde = u"p. m.";

class FormatoMomento {
public:
    FormatoMomento(const Momento& m, Calendario c) : m_(m), calendario_(c) {}

    QString Formatear(const QString& patron) {
        Agregar(patron.isEmpty() ? QStringLiteral("C") : patron);
        return salida_;
    }

private:
    // Longest output, in characters, for the period calendar; Gregorian output has no limit.
    static constexpr qsizetype kLargoPeriodos = 256;
    // The caller's pattern is level 1 and a standard format it names is level 2. Anything deeper
    // writes nothing, so a format that names itself cannot recurse without end.
    static constexpr int kNivelesMaximos = 2;

    void Texto(QStringView texto) {
        // Every append passes through here, so salida_ never exceeds the limit and the count never
        // goes negative.
        if (calendario_ == Calendario::Periodos)
            texto = texto.left(kLargoPeriodos - salida_.size());
        salida_ += texto;
    }
    void Texto(const char16_t* texto) { Texto(QStringView(texto)); }
    // cifras is a minimum: 5 with two digits gives "05", but 12 with one still gives "12".
    void Numero(int valor, qsizetype cifras) { Texto(QString::number(valor).rightJustified(cifras, u'0')); }
    // One or two letters give the number. Beyond that the period calendar takes the letter count
    // as the name's width, while the Gregorian one gives three letters or the whole name.
    void Mes(qsizetype letras) {
        if (letras <= 2)
            Numero(m_.mes, letras);
        else if (calendario_ == Calendario::Periodos)
            Texto(NombrePeriodo(qint16(m_.mes), qint16(qMin(letras, kLargoPeriodos))));
        else
            Texto(NombrePeriodo(qint16(m_.mes), letras == 3 ? 3 : 0));
    }

    void Agregar(const QString& patron);

    Momento m_;
    Calendario calendario_;
    QString salida_;
    int nivel_ = 0;
};

void FormatoMomento::Agregar(const QString& f) {
    if (nivel_ >= kNivelesMaximos)
        return;
    ++nivel_;
    const qsizetype largo = f.size();
    char16_t ultimo = u' ';
    qsizetype i = 0;
    // Looks from the current letter, which i has already passed; call it before anything else
    // moves i.
    auto sigue = [&](QStringView patron) { return QStringView(f).mid(i - 1).startsWith(patron, Qt::CaseInsensitive); };
    while (i < largo) {
        const QChar inicial = f[i++];
        // Counts and consumes the run of the same character. Case matters here, so "dD" is two
        // runs of one.
        auto contar = [&] {
            qsizetype n = 1;
            for (; i < largo && f[i] == inicial; ++i)
                ++n;
            return n;
        };
        char16_t token = inicial.unicode();
        if (token >= u'a' && token <= u'z')
            token -= 32;
        if (token >= u'A' && token <= u'Z') {
            // An M is minutes when the last letter seen was an H. Separators leave ultimo alone,
            // so "hh:mm" reads as hours and minutes, and "dd/mm" as day and month.
            if (token == u'M' && ultimo == u'H')
                token = u'N';
            ultimo = token;
        }
        switch (token) {
        case u'Y': contar() <= 2 ? Numero(m_.ano % 100, 2) : Numero(m_.ano, 4); break;
        case u'G':
        case u'E':
            // The run must still be consumed, or its letters would be handled one by one.
            contar();  // no alternative calendar: no era
            break;
        case u'M': Mes(contar()); break;
        case u'D': {
            const qsizetype n = contar();
            if (n <= 2)
                Numero(m_.dia, n);
            else if (n == 3)
                Texto(kDiasCortos[m_.diaSemana]);
            else if (n == 4)
                Texto(kDiasLargos[m_.diaSemana]);
            else
                Agregar(QString::fromUtf16(n == 5 ? kFormatoFechaCorta : kFormatoFechaLarga));
            break;
        }
        case u'H': {
            const qsizetype n = contar();
            // A 12-hour clock when an AM/PM pattern follows before the next hour.
            bool reloj12 = false;
            bool entreComillas = false;
            for (qsizetype p = i; p < largo; ++p) {
                const QChar c = f[p];
                if ((c == u'A' || c == u'a') && !entreComillas) {
                    const QStringView resto = QStringView(f).mid(p);
                    reloj12 = resto.startsWith(u"AM/PM", Qt::CaseInsensitive) ||
                              resto.startsWith(u"A/P", Qt::CaseInsensitive) ||
                              resto.startsWith(u"AMPM", Qt::CaseInsensitive);
                    break;
                }
                if (c == u'H' || c == u'h')
                    break;
                if (c == u'\'' || c == u'"')
                    entreComillas = !entreComillas;
            }
            int hora = m_.hora;
            // Midnight shows as 12, 13 as 1, and noon stays 12.
            if (reloj12)
                hora = hora == 0 ? 12 : hora > 12 ? hora - 12 : hora;
            Numero(hora, qMin<qsizetype>(n, 2));
            break;
        }
        case u'N': Numero(m_.minuto, qMin<qsizetype>(contar(), 2)); break;
        case u'S': Numero(m_.segundo, qMin<qsizetype>(contar(), 2)); break;
        case u'Z': Numero(m_.milisegundo, qMin<qsizetype>(contar(), 3)); break;
        case u'T': Agregar(QString::fromUtf16(contar() == 1 ? kFormatoHoraCorta : kFormatoHoraLarga)); break;
        case u'A': {
            const bool tarde = m_.hora >= 12;
            if (sigue(u"AM/PM")) {
                // Copies the half from the pattern itself and so keeps its case: "am/pm" gives
                // "pm" at 15:00. Each advance of i is one less than the pattern's length, since
                // its first letter is already consumed.
                Texto(QStringView(f).mid(i - 1 + (tarde ? 3 : 0), 2));
                i += 4;
            } else if (sigue(u"A/P")) {
                Texto(QStringView(f).mid(i - 1 + (tarde ? 2 : 0), 1));
                i += 2;
            } else if (sigue(u"AMPM")) {
                Texto(tarde ? kTarde : kManana);
                // AAAA has to be tested before AAA, which would match its first three letters.
                i += 3;
            } else if (sigue(u"AAAA")) {
                Texto(kDiasLargos[m_.diaSemana]);
                i += 3;
            } else if (sigue(u"AAA")) {
                Texto(kDiasCortos[m_.diaSemana]);
                i += 2;
            } else {
                Texto(QStringView(&inicial, 1));
            }
            break;
        }
        case u'C':
            contar();
            Agregar(QString::fromUtf16(kFormatoFechaCorta));
            // Midnight prints the date alone; milliseconds by themselves do not bring the time in.
            if (m_.hora || m_.minuto || m_.segundo) {
                Texto(u" ");
                Agregar(QString::fromUtf16(kFormatoHoraLarga));
            }
            break;
        case u'/': Texto(QStringView(&kSeparadorFecha, 1)); break;
        case u':': Texto(QStringView(&kSeparadorHora, 1)); break;
        case u'\'':
        case u'"': {
            // Quoted text is copied uninterpreted, and an unclosed quote runs to the end of the
            // pattern.
            const qsizetype desde = i;
            while (i < largo && f[i] != inicial)
                ++i;
            Texto(QStringView(f).mid(desde, i - desde));
            if (i < largo)
                ++i;
            break;
        }
        default: Texto(QStringView(&inicial, 1));
        }
    }
    --nivel_;
}

Momento MomentoDe(const QDate& fecha, const QTime& hora) {
    Momento m;
    // An invalid date or time leaves its part at Momento's defaults.
    if (fecha.isValid()) {
        m.ano = fecha.year();
        m.mes = fecha.month();
        m.dia = fecha.day();
        // Qt numbers Monday 1 to Sunday 7; the remainder makes Sunday 0, the index of the weekday
        // tables, which are read without a range check.
        m.diaSemana = fecha.dayOfWeek() % 7;
    }
    if (hora.isValid()) {
        m.hora = hora.hour();
        m.minuto = hora.minute();
        m.segundo = hora.second();
        m.milisegundo = hora.msec();
    }
    return m;
}

}  // namespace

namespace formatos_detalle {

QString FormatearMomento(const QString& patron, const Momento& momento, Calendario calendario) {
    return FormatoMomento(momento, calendario).Formatear(patron);
}

}  // namespace formatos_detalle

QString FormatDateTime(const QString& patron, const QDateTime& momento) {
    return formatos_detalle::FormatearMomento(patron, MomentoDe(momento.date(), momento.time()),
                                              Calendario::Gregoriano);
}

QString FormatDateTime(const QString& patron, const QDate& fecha) {
    return formatos_detalle::FormatearMomento(patron, MomentoDe(fecha, QTime(0, 0)), Calendario::Gregoriano);
}

QString FormatDateTime(const QString& patron, const QTime& hora) {
    // A bare time gets 30 December 1899, the platform's day zero, in case the pattern asks for
    // date parts.
    return formatos_detalle::FormatearMomento(patron, MomentoDe(QDate(1899, 12, 30), hora), Calendario::Gregoriano);
}

QString FechaACadena(const QDate& fecha) { return FormatDateTime(QString::fromUtf16(kFormatoFechaCorta), fecha); }

QString HoraACadena(const QTime& hora) { return FormatDateTime(QString::fromUtf16(kFormatoHoraLarga), hora); }

QString FechaHoraACadena(const QDateTime& momento) { return FormatDateTime(QStringLiteral("c"), momento); }

// Call it once QApplication exists, since an earlier call would be undone. It affects the whole
// process, so it belongs at startup, before other threads convert numbers.
void FijarFormatoNumerico() {
    // The C locale has exactly these separators; the C library follows the
    // same rule (QApplication took the machine's at its creation).
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, "C");
}

// Returns the text as a JSON string, quotes included. escaparBarra writes '/' as "\/", which JSON
// readers take as the same character.
QString CadenaJson(const QString& texto, bool escaparBarra) {
    QString r;
    r.reserve(texto.size() + 2);
    r += QLatin1Char('"');
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case '"': r += QLatin1String("\\\""); break;
        case '\\': r += QLatin1String("\\\\"); break;
        case '\b': r += QLatin1String("\\b"); break;
        case '\f': r += QLatin1String("\\f"); break;
        case '\n': r += QLatin1String("\\n"); break;
        case '\r': r += QLatin1String("\\r"); break;
        case '\t': r += QLatin1String("\\t"); break;
        case '/': r += escaparBarra ? QLatin1String("\\/") : QLatin1String("/"); break;
        default:
            if (c.unicode() < 0x20)
                r += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                r += c;
        }
    }
    r += QLatin1Char('"');
    return r;
}
