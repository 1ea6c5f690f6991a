/*
 * Free helpers for 1-based text handling, number reading and rounding, message boxes, calls into
 * outside libraries, amounts in Spanish words, and a calendar of fourteen periods per year. Most
 * functions keep no state; the few that carry a position or date from call to call do so through a
 * reference argument of the caller. Boxes funnel into MensajeConEtiquetas, library calls go
 * through a BibliotecaExterna that lives for one call, and dates travel as a single day number
 * that Codificar builds and DecodificarFechaPeriodo takes apart. Bad input yields an empty, zero
 * or default value in some routines and an exception in others, so check each one before relying
 * on it.
 */
#include "common/FncQuorvi.h"

#include "common/Formatos.h"

#include "platform/Mensajes.h"
#include "platform/Reloj.h"
#include "platform/Senales.h"
#include "platform/ZvqEncripta/ClaveCifrado.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QVariant>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// ASCII digits alone count, unlike QChar::isDigit, because callers subtract u'0' to get the
// digit's value.
bool EsDigito(QChar c) { return c >= u'0' && c <= u'9'; }

[[noreturn]] void NoEsEntero(const QString& texto) {
    throw ErrorConversion(QStringLiteral("'%1' no es un valor entero válido").arg(texto));
}

}  // namespace

// ---- Text routines ---------------------------------------------------------

QString Izquierda(const QString& texto, qint16 cantidad) { return cantidad <= 0 ? QString() : texto.left(cantidad); }

QString Derecha(const QString& texto, qint16 cantidad) { return cantidad <= 0 ? QString() : texto.right(cantidad); }

// Positions are 1-based as in the other text routines; anything below 1 counts as 1 and a position
// past the end gives an empty text.
QString CopiarDesde(const QString& texto, qint16 posicion) { return texto.mid(qMax<qint16>(posicion, 1) - 1); }

// Returns a 1-based position counted from the start of texto, not from inicio, and 0 when nothing
// is found. An empty texto therefore gives 0 whatever is sought.
qint16 PosicionDesde(const QString& texto, const QString& subTexto, qint16 inicio) {
    inicio = qMax<qint16>(inicio, 1);
    if (inicio > texto.size())
        return 0;
    const qsizetype p = texto.indexOf(subTexto, inicio - 1);
    // A match past what a 16-bit position can name is not reported as a
    // wrapped, negative position.
    if (p < 0 || p >= std::numeric_limits<qint16>::max())
        return 0;
    return qint16(p + 1);
}

// Walks a separated list, one field per call, with posicion as the caller's cursor: start it at 0
// and stop when it turns negative. For "A;B" the calls give "A" (cursor 3), "B" (cursor 5), then
// an empty text with cursor -1. An empty result alone does not mean the end, since a field may
// itself be empty.
QString ExtraerCampo(const QString& texto, const QString& separador, qint16& posicion) {
    // Once the list is exhausted it stays so, instead of starting over.
    if (posicion < 0)
        return QString();
    // Closing the list with a separator lets the last field be found like the others; "A" and "A;"
    // both hold one field.
    const QString lista = texto.endsWith(separador) ? texto : texto + separador;
    if (posicion == 0)
        posicion = 1;
    const qint16 siguiente = PosicionDesde(lista, separador, posicion);
    if (siguiente == 0) {
        posicion = -1;
        return QString();
    }
    const QString campo = lista.mid(posicion - 1, siguiente - posicion);
    posicion = qint16(posicion + campo.size() + separador.size());
    return campo;
}

// The position is 1-based and the replaced stretch need not be as long as nuevo. If texto ends
// before the position, nuevo is appended directly, with no padding between.
QString ReemplazarDesde(const QString& texto, const QString& nuevo, quint8 posicion, quint8 cantidad) {
    const int desde = qMax<int>(posicion, 1) - 1;
    return texto.left(desde) + nuevo + texto.mid(desde + cantidad);
}

// The result has exactly ancho characters: 45 in width 4 gives "0045", while 12345 in width 3
// keeps the last three digits, "345".
QString RellenarCeros(qint32 numero, int ancho) {
    if (ancho <= 0)
        return QString();
    return QString::number(numero).rightJustified(ancho, u'0').right(ancho);
}

// Adds one to the number formed by all digits of the code and writes it back into the same digit
// places, leaving other characters alone: "A-099" becomes "A-100". The length does not change, so
// a carry beyond the first digit place is dropped and "99" goes on to "00".
QString IncrementarCodigo(const QString& codigo) {
    QString digitos;
    for (QChar c : codigo)
        if (EsDigito(c))
            digitos += c;
    qsizetype ceros = 0;
    while (ceros < digitos.size() && digitos[ceros] == u'0')
        ++ceros;
    const QString significativos = digitos.mid(ceros);
    bool ok = true;
    const qint64 valor = significativos.isEmpty() ? 0 : significativos.toLongLong(&ok);
    // Leading zeros are already gone, so the limit applies to the value and not to the length of
    // the code; a value above 2147483647 raises ErrorConversion.
    if (!ok || significativos.size() > 10 || valor > std::numeric_limits<qint32>::max())
        NoEsEntero(digitos);

    // The increment is taken in 64 bits: 2147483647 goes on to 2147483648
    // instead of wrapping to a negative number whose sign would become a digit.
    const QString relleno = QString(12, u'0') + QString::number(valor + 1);
    QString resultado = codigo;
    // Digits are taken from the right end of relleno while the code is walked from its right end.
    // A code with more digit places than relleno has characters gets zeros in the places left
    // over.
    qsizetype siguiente = relleno.size();
    for (qsizetype i = resultado.size() - 1; i >= 0; --i)
        if (EsDigito(resultado[i]))
            resultado[i] = siguiente > 0 ? relleno[--siguiente] : u'0';
    return resultado;
}

// ---- Number routines -------------------------------------------------------

double LeerNumeroTecleado(const QString& texto, bool& ok) {
    ok = false;
    QString limpio = texto.trimmed();
    // A comma is accepted only as a thousands mark in its proper place: "1,234.5" reads as 1234.5,
    // while "12,34" is refused with ok false rather than guessed at.
    if (limpio.contains(u',')) {
        static const QRegularExpression kMiles(QStringLiteral("^-?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
        if (!kMiles.match(limpio).hasMatch())
            return 0;
        limpio.remove(u',');
    }
    const double valor = limpio.toDouble(&ok);
    ok = ok && std::isfinite(valor);
    return ok ? valor : 0;
}

// Lenient reading that drops every character outside the kept set and never reports failure; what
// still cannot be read gives 0. An opening parenthesis in front marks a negative: "$ (1,250.75)"
// is kept as "(1250.75" and read as -1250.75.
double CadenaANumero(const QString& texto) {
    const QString fuente = texto.trimmed().isEmpty() ? QStringLiteral("0") : texto;
    QString conservado;
    for (QChar c : fuente)
        if (EsDigito(c) || c == u'(' || c == u'-' || c == u'E' || c == u'e' || c == u'.')
            conservado += c;
    if (conservado.startsWith(u'('))
        conservado[0] = u'-';
    bool ok = false;
    const double valor = conservado.toDouble(&ok);
    return ok && std::isfinite(valor) ? valor : 0.0;
}

Moneda VariantAMoneda(const QVariant& valor) {
    if (valor.isNull())
        return Moneda();
    const int tipo = valor.typeId();
    // Floating values are written with 15 significant digits, so binary
    // noise such as 0.30000000000000004 never reaches the conversion.
    QString texto = tipo == QMetaType::Double || tipo == QMetaType::Float ? QString::number(valor.toDouble(), 'g', 15)
                                                                          : valor.toString();
    // Here a comma stands for the decimal point, so "12,5" is handed on as "12.5";
    // LeerNumeroTecleado and CadenaANumero treat it differently.
    texto.replace(u',', u'.');
    return Moneda(texto);
}

// digito is a power of ten, not a count of decimals: -2 rounds to hundredths, 0 to units and 2 to
// hundreds.
double RedondearA(qint8 digito, double valor) {
    // An extended-precision quotient stays on the side of the decimal tie
    // where the double lies (8.345 gives 8.35); a double quotient can be
    // rounded onto the tie itself and then go to even.
    long double potencia = 1.0L;
    long double base = 10.0L;
    // Power by repeated squaring: for -2 the exponent is 2, its low bit is clear so base becomes
    // 100, and the next bit multiplies potencia to 100. Negating happens in int, so even -128 has
    // a positive counterpart.
    for (unsigned e = unsigned(digito < 0 ? -digito : digito); e != 0; e >>= 1) {
        if (e & 1u)
            potencia *= base;
        base *= base;
    }
    if (digito < 0)
        potencia = 1.0L / potencia;
    // Under the default rounding mode an exact tie goes to the even neighbour: with digito 0, 2.5
    // gives 2 and 3.5 gives 4.
    const long double cociente = std::nearbyintl(static_cast<long double>(valor) / potencia);
    return static_cast<double>(cociente * potencia);
}

qint32 RedondearArriba(double valor) {
    const double entero = std::trunc(valor);
    const double resultado = valor != entero ? entero + 1.0 : entero;
    // The test is written as a negated "in range" because every comparison with NaN is false; this
    // way NaN raises too instead of reaching the cast.
    if (!(resultado >= std::numeric_limits<qint32>::min() && resultado <= std::numeric_limits<qint32>::max()))
        throw ErrorConversion(
            QStringLiteral("%1 no cabe en un entero de 32 bits").arg(QString::number(valor, 'g', 17)).toStdString());
    return qint32(resultado);
}

// Judges a key before it enters an edit box, against the text as it would be once the selection is
// removed. A refused key is set to 0 through the reference. The returned text is the one the key
// is to be applied to: normally texto unchanged, but empty when a digit is typed over a lone "0",
// so that "05" does not arise.
QString ValidarTeclaNumerica(const QString& texto, QChar& tecla, qint16 inicioSeleccion, qint16 longitudSeleccion,
                             qint16 digitosEnteros, qint16 decimales) {
    const qsizetype inicio = qBound<qsizetype>(0, qsizetype(inicioSeleccion), texto.size());
    const QString restante = QString(texto).remove(inicio, qMax<qint16>(longitudSeleccion, 0));
    const qsizetype largo = restante.size();
    const qsizetype punto = restante.indexOf(u'.');
    const qsizetype enteros = punto < 0 ? largo : punto;

    bool aceptada = false;
    bool digito = false;
    if (tecla == QChar(8) || tecla == QChar(13)) {
        aceptada = true;
    } else if (tecla == u'-') {
        aceptada = inicio == 0 && !restante.contains(u'-');
    } else if (tecla == u'.') {  // "," is never the decimal separator here
        // The point may split existing digits, so both sides are checked: in "1234" with two
        // decimals it is accepted before the "3", giving "12.34", but not before the "2", which
        // would leave three decimals.
        aceptada = decimales > 0 && punto < 0 && inicio <= digitosEnteros && largo - inicio <= decimales;
    } else if (EsDigito(tecla)) {
        digito = true;
        // A cursor right before the point still belongs to the integer part. A minus sign is
        // counted in enteros and so uses up one of digitosEnteros, and no digit may go in front of
        // it.
        if (inicio <= enteros)
            aceptada = enteros < digitosEnteros && restante.indexOf(u'-') + 1 <= inicio;
        else
            aceptada = largo - enteros - 1 < decimales;
    }
    if (!aceptada) {
        tecla = QChar(0);
        return texto;
    }
    return digito && restante == u"0" ? QString() : texto;
}

// ---- Small conversions, dates and files ------------------------------------

qint32 CadenaAEntero(const QString& texto) {
    bool ok = false;
    const qint32 valor = texto.toInt(&ok);
    return ok ? valor : 0;
}

QChar PrimerCaracter(const QString& texto) { return texto.isEmpty() ? QChar(u' ') : texto.front(); }

double Dividir(double dividendo, double divisor) { return divisor == 0 ? 0.0 : dividendo / divisor; }

// Compares the numbers inside two codes, ignoring letters, punctuation and leading zeros: "A-0012"
// is above "B9" because 12 has more digits than 9. Working on text keeps it free of any integer
// limit. Use only the sign of the result; codes with no significant digit are equal to each other.
int CompararCodigos(const QString& a, const QString& b) {
    // The significant digits of each: the longer number is the larger, and
    // numbers of one length compare digit by digit.
    const auto cifras = [](const QString& codigo) {
        QString d;
        for (QChar c : codigo)
            if (EsDigito(c) && !(d.isEmpty() && c == u'0'))
                d += c;
        return d;
    };
    const QString x = cifras(a), y = cifras(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

QDateTime SoloFecha(const QDateTime& fecha) { return QDateTime(fecha.date(), QTime(0, 0)); }

// The day is fixed at 30 December 1899, day zero of the usual day-count dates, so two results
// differ only in their time of day.
QDateTime HoraActual() { return QDateTime(QDate(1899, 12, 30), plataforma::Ahora().time()); }

// An invalid moment or a start after the end gives 0, never a negative. Spans over 2147483647
// seconds, some 68 years, stay at that maximum.
qint32 DiferenciaSegundos(const QDateTime& inicio, const QDateTime& fin) {
    if (!inicio.isValid() || !fin.isValid() || inicio > fin)
        return 0;
    // Whole seconds of the full moments: a span across midnight counts its
    // days, not the difference of the two times of day.
    const qint64 segundos = (fin.toMSecsSinceEpoch() - inicio.toMSecsSinceEpoch()) / 1000;
    return qint32(std::min<qint64>(segundos, std::numeric_limits<qint32>::max()));
}

void BorrarArchivo(const QString& archivo) {
    if (QFile::exists(archivo))
        QFile::remove(archivo);
}

// ---- Message box -----------------------------------------------------------

namespace {

struct BotonDlg {
    quint16 bit;
    const char16_t* texto;
    int resultado;
};

// In the order the platform's dialog lays its buttons out.
constexpr BotonDlg kBotonesDlg[] = {
    {mbYes, u"&Si", mrYes},
    {mbNo, u"&No", mrNo},
    {mbOK, u"&Aceptar", mrOk},
    {mbCancel, u"&Cancelar", mrCancel},
    {mbAbort, u"A&bortar", mrAbort},
    {mbRetry, u"&Reintentar", mrRetry},
    {mbIgnore, u"&Ignorar", mrIgnore},
    {mbAll, u"&Todo", mrAll},
    {mbNoToAll, u"No a todo", mrNoToAll},
    {mbYesToAll, u"Si a todo", mrYesToAll},
    {mbHelp, u"A&yuda", 0},
};

// The message type itself is the index, so the titles must follow the order of the constants from
// mtWarning up to, but not including, mtCustom.
constexpr const char16_t* kTitulosDlg[] = {u"Advertencia", u"Error", u"Información", u"Confirmación"};

}  // namespace

// Builds the box from a mask of mb bits and returns the mr code of the chosen button. The function
// etiqueta may be empty; if given, it receives each button's bit and usual label and returns the
// label to show.
qint16 MensajeConEtiquetas(const QString& mensaje, const QString& titulo, int tipo, quint16 botones,
                           const std::function<QString(quint16, const QString&)>& etiqueta) {
    // Once the program has been asked to end (SIGTERM, SIGINT) nobody is
    // there to answer and the loops that would show the box are ending: what
    // the box reports (mostly the cancelled work itself) is not shown, and
    // the caller gets the answer that goes no further.
    if (plataforma::TerminacionPedida())
        return botones & mbCancel ? mrCancel : botones & mbNo ? mrNo : botones & mbAbort ? mrAbort : mrOk;
    plataforma::Mensaje m;
    m.texto = mensaje;
    m.tipo = tipo >= mtWarning && tipo < mtCustom ? tipo : mtCustom;
    m.titulo = titulo;
    // Help does not close the box: without another button it could never
    // be answered.
    if ((botones & ~quint16(mbHelp)) == 0)
        botones |= mbOK;
    // These are places in m.botones, not bits, because the default button is named by its place
    // among the buttons actually shown. The labels and m.resultados must grow together, entry by
    // entry.
    int porOk = -1, porSi = -1;
    for (const BotonDlg& b : kBotonesDlg) {
        if (!(botones & b.bit))
            continue;
        if (b.bit == mbOK)
            porOk = int(m.botones.size());
        if (b.bit == mbYes)
            porSi = int(m.botones.size());
        const QString usual = QString::fromUtf16(b.texto);
        m.botones << (etiqueta ? etiqueta(b.bit, usual) : usual);
        m.resultados << b.resultado;
    }
    // OK is preferred, then Yes, then the first button. With No and OK in the mask the table order
    // puts OK second, so the default is 1.
    m.porDefecto = porOk >= 0 ? porOk : porSi >= 0 ? porSi : 0;
    return qint16(plataforma::MostrarMensaje(m));
}

// The caller's title counts only for types outside the known four; for those the fixed title
// replaces it. The last argument is ignored.
qint16 MensajeDlg(const QString& mensaje, const QString& titulo, int tipo, quint16 botones, int) {
    const bool conocido = tipo >= mtWarning && tipo < mtCustom;
    return MensajeConEtiquetas(mensaje, conocido ? QString::fromUtf16(kTitulosDlg[tipo]) : titulo, tipo, botones, {});
}

void MostrarError(const plataforma::Error& e) { MensajeDlg(e.Mensaje(), {}, mtError, mbOK); }

// ---- Outside libraries -----------------------------------------------------

namespace {

// One load of an outside library for one call; unloaded on every way out.
class BibliotecaExterna {
public:
    // RTLD_NOW resolves all symbols at load time, so a library with unmet dependencies fails here
    // and not in the middle of a call. Failure does not raise: check Cargada before asking for an
    // export.
    explicit BibliotecaExterna(const char* nombre) : manejador_(dlopen(nombre, RTLD_NOW)) {}
    ~BibliotecaExterna() {
        if (manejador_)
            dlclose(manejador_);
    }
    // A copy would share the handle and close it twice.
    BibliotecaExterna(const BibliotecaExterna&) = delete;
    BibliotecaExterna& operator=(const BibliotecaExterna&) = delete;

    bool Cargada() const { return manejador_ != nullptr; }

    // The cast cannot check the signature, so Funcion has to match what the library really
    // exports. The pointer is good only while this object lives, since its destructor unloads the
    // library.
    template <typename Funcion>
    Funcion* Exportacion(const char* nombre) {
        // Clears any earlier error, so that the text read after dlsym belongs to this look-up.
        dlerror();
        void* simbolo = dlsym(manejador_, nombre);
        if (!simbolo) {
            const char* error = dlerror();
            throw ErrorBiblioteca(QString::fromLocal8Bit(error ? error : nombre));
        }
        return reinterpret_cast<Funcion*>(simbolo);
    }

private:
    void* manejador_;
};

// Length byte followed by up to 255 Latin-1 characters.
using CadenaCorta = std::array<unsigned char, 256>;

// Text past 255 characters is cut silently, which keeps the length within its single byte and the
// copy inside the array.
CadenaCorta ACadenaCorta(const QString& texto) {
    const QByteArray latin1 = texto.left(255).toLatin1();
    CadenaCorta c{};
    c[0] = static_cast<unsigned char>(latin1.size());
    std::memcpy(c.data() + 1, latin1.constData(), size_t(latin1.size()));
    return c;
}

QString DeCadenaCorta(const CadenaCorta& c) {
    return QString::fromLatin1(reinterpret_cast<const char*>(c.data() + 1), c[0]);
}

// The pointer leads into the string's own buffer, so texto must outlive the call that uses it and
// stay unchanged meanwhile.
const char16_t* TextoAncho(const QString& texto) { return reinterpret_cast<const char16_t*>(texto.utf16()); }

constexpr const char* kBibliotecaCifrado = "libZvqEncripta.so";

}  // namespace

namespace fncquorvi_detalle {

// A library that cannot be loaded gives an empty text, while a missing export raises
// ErrorBiblioteca. The library writes into resultado, which has room for the length byte and 255
// characters and no more.
QString LlamarCifrado(const char* biblioteca, const char* exportacion, const QString& texto) {
    BibliotecaExterna lib(biblioteca);
    if (!lib.Cargada())
        return QString();
    auto* funcion = lib.Exportacion<void(unsigned char*, const unsigned char*)>(exportacion);
    const CadenaCorta entrada = ACadenaCorta(texto);
    CadenaCorta resultado{};
    funcion(resultado.data(), entrada.data());
    return DeCadenaCorta(resultado);
}

// True means that the library was loaded and called; EnvioEmail returns nothing, so the result
// says nothing about delivery.
bool LlamarEmail(const char* biblioteca, const QString& remitente, const QString& destinatario, const QString& mensaje,
                 const QString& host, const QString& clave, const QString& usuario, qint32 puerto,
                 const QString& texto1, const QString& texto2) {
    BibliotecaExterna lib(biblioteca);
    if (!lib.Cargada())
        return false;
    using EnvioEmail = void(const unsigned char*, const unsigned char*, const unsigned char*, const unsigned char*,
                            const unsigned char*, const unsigned char*, std::int32_t, const char16_t*, const char16_t*);
    auto* funcion = lib.Exportacion<EnvioEmail>("EnvioEmail");
    const CadenaCorta c[] = {ACadenaCorta(remitente), ACadenaCorta(destinatario), ACadenaCorta(mensaje),
                             ACadenaCorta(host),      ACadenaCorta(clave),        ACadenaCorta(usuario)};
    funcion(c[0].data(), c[1].data(), c[2].data(), c[3].data(), c[4].data(), c[5].data(), puerto, TextoAncho(texto1),
            TextoAncho(texto2));
    return true;
}

// Unlike the cipher and mail calls, a library that cannot be loaded raises here, so no caller can
// go on with an unsigned request.
QString LlamarFirma(const char* biblioteca, const QByteArray& claveHex, const QByteArray& datos) {
    BibliotecaExterna lib(biblioteca);
    if (!lib.Cargada())
        throw ErrorBiblioteca(QStringLiteral("Falta la biblioteca de firma %1: no se puede firmar el envío.")
                                  .arg(QLatin1String(biblioteca)));
    using Firma = const char*(const char*, const char*, int, int, const char*);
    auto* funcion = lib.Exportacion<Firma>("getHMACWithHexKey");
    // The key travels zero-terminated, as the library's callers always gave it.
    QByteArray clave = claveHex;
    const char* resultado =
        funcion(clave.constData(), datos.constData(), int(clave.size()), int(datos.size()), "SHA256");
    // The text is copied while lib is still loaded, as the returned pointer may lead into the
    // library's own memory. A null and an empty result end in the same error.
    const QString firma = resultado ? QString::fromLatin1(resultado) : QString();
    clave.fill('\0');
    if (firma.isEmpty())
        throw plataforma::Error(QStringLiteral("No se pudo firmar el envío: la clave no es un texto hexadecimal."));
    return firma;
}

}  // namespace fncquorvi_detalle

QString FirmarConClaveHex(const QByteArray& claveHex, const QByteArray& datos) {
    return fncquorvi_detalle::LlamarFirma(fncquorvi_detalle::kBibliotecaFirma, claveHex, datos);
}

// Gives an empty text when the library cannot be loaded and cuts texto at 255 characters;
// CifrarClave checks for both.
QString Encriptar(const QString& texto) {
    return fncquorvi_detalle::LlamarCifrado(kBibliotecaCifrado, "EncriptarCadena", texto);
}

QString DesEncriptar(const QString& texto) {
    return fncquorvi_detalle::LlamarCifrado(kBibliotecaCifrado, "DesEncriptarCadena", texto);
}

// Encrypts a password for storage, raising an error that names it through deQue whenever it could
// not be stored whole. largoMaximo is the room for the encrypted text; 0 or less means no such
// limit.
QString CifrarClave(const QString& clave, const QString& deQue, int largoMaximo) {
    // The library takes Latin-1 text: any other character would be stored
    // as "?" and the password could never be typed again.
    for (const QChar c : clave)
        if (c.unicode() > 0xFF)
            throw plataforma::Error(QStringLiteral("La clave %1 tiene un carácter no permitido («%2»): solo se admiten "
                                                   "letras, números y signos del alfabeto latino.")
                                        .arg(deQue, QString(c)));
    // Looks for the longest password whose encrypted form still fits, walking down from the
    // cipher's own maximum. If not even one character fits, maximo ends at 0 and any non-empty
    // password is refused.
    int maximo = plataforma::kTextoMaximoCifrado;
    while (largoMaximo > 0 && maximo > 0 && plataforma::LargoCifrado(maximo) > largoMaximo)
        --maximo;
    if (clave.size() > maximo)
        throw plataforma::Error(
            QStringLiteral("La clave %1 es demasiado larga: admite hasta %2 caracteres.").arg(deQue).arg(maximo));
    if (clave.isEmpty())
        return {};
    // The key first, so that a store that cannot be written is told as such.
    try {
        QByteArray llave = plataforma::LeerClaveCifrado(true);
        llave.fill('\0');
    } catch (const plataforma::Error& e) {
        throw plataforma::Error(QStringLiteral("No se pudo cifrar la clave %1: %2").arg(deQue, e.Mensaje()));
    }
    const QString cifrada = Encriptar(clave);
    // An empty result must not be returned, because it would look the same as the empty password
    // accepted above.
    if (cifrada.isEmpty())
        throw plataforma::Error(
            QStringLiteral("No se pudo cifrar la clave %1: falta la biblioteca de cifrado libZvqEncripta.so.")
                .arg(deQue));
    return cifrada;
}

bool EnviarEmailDll(const QString& remitente, const QString& destinatario, const QString& mensaje, const QString& host,
                    const QString& clave, const QString& usuario, qint32 puerto, const QString& texto1,
                    const QString& texto2) {
    return fncquorvi_detalle::LlamarEmail(fncquorvi_detalle::kBibliotecaEmail, remitente, destinatario, mensaje, host,
                                          clave, usuario, puerto, texto1, texto2);
}

// ---- Amounts and numbers in Spanish words ----------------------------------

namespace {

// In these three tables the digit is the index and zero is an empty text. Each word carries its
// trailing space, which the joining, the chop(3) in NumeroALetras and the endings tested in
// ValorEnLetras count on.
constexpr const char16_t* kUnidades[] = {u"",       u"UN ",   u"DOS ",   u"TRES ", u"CUATRO ",
                                         u"CINCO ", u"SEIS ", u"SIETE ", u"OCHO ", u"NUEVE "};
constexpr const char16_t* kDecenas[] = {u"",           u"DIEZ ",    u"VEINTE ",  u"TREINTA ", u"CUARENTA ",
                                        u"CINCUENTA ", u"SESENTA ", u"SETENTA ", u"OCHENTA ", u"NOVENTA "};
constexpr const char16_t* kCentenas[] = {u"",
                                         u"CIENTO ",
                                         u"DOSCIENTOS ",
                                         u"TRESCIENTOS ",
                                         u"CUATROCIENTOS ",
                                         u"QUINIENTOS ",
                                         u"SEISCIENTOS ",
                                         u"SETECIENTOS ",
                                         u"OCHOCIENTOS ",
                                         u"NOVECIENTOS "};

struct Reemplazo {
    const char16_t* buscado;
    const char16_t* nuevo;
};

// Turns the regular "tens Y units" wording into the contracted forms: "DIEZ Y SEIS " becomes
// "DIECISEIS ". The unit's trailing space is left out of the sought text, so it survives the
// change.
constexpr Reemplazo kReemplazos[] = {
    {u"VEINTE Y ", u"VEINTI"},        {u"DIEZ Y UN", u"ONCE"},          {u"DIEZ Y DOS", u"DOCE"},
    {u"DIEZ Y TRES", u"TRECE"},       {u"DIEZ Y CUATRO", u"CATORCE"},   {u"DIEZ Y CINCO", u"QUINCE"},
    {u"DIEZ Y SEIS", u"DIECISEIS"},   {u"DIEZ Y SIETE", u"DIECISIETE"}, {u"DIEZ Y OCHO", u"DIECIOCHO"},
    {u"DIEZ Y NUEVE", u"DIECINUEVE"},
};

}  // namespace

// Reads the digits from the left, with lugar as the place counted from the right, and closes each
// group of three with its scale word. "1250000" gives "UN MILLON DOSCIENTOS CINCUENTA MIL ",
// trailing space included. Zero gives an empty text, and any character other than a digit after an
// optional minus raises ErrorConversion.
QString NumeroALetras(const QString& digitosEntrada) {
    QString resultado;
    QString digitos = digitosEntrada;
    if (digitos.startsWith(u'-')) {
        resultado = QStringLiteral("MENOS ");
        digitos.remove(0, 1);
    }
    const qsizetype largo = digitos.size();
    int i = 0, j = 0, k = 0;  // non-zero digits since the billions, the millions, the group start
    for (qsizetype pos = 0; pos < largo; ++pos) {
        const QChar c = digitos[pos];
        if (!EsDigito(c))
            NoEsEntero(QString(c));
        const int d = c.unicode() - u'0';
        const qsizetype lugar = largo - pos;
        if (d != 0)
            ++i, ++j, ++k;
        switch (lugar % 3) {
        case 0: resultado += digitos.mid(pos, 3) == u"100" ? u"CIEN " : kCentenas[d]; break;
        case 2:
            resultado += kDecenas[d];
            // A tens place always has a units place after it, so pos + 1 exists.
            if (d != 0 && digitos[pos + 1] != u'0')
                resultado += u"Y ";
            break;
        default:
            resultado += kUnidades[d];
            if (lugar == 13)
                resultado += i == 1 && d == 1 ? u"BILLON " : u"BILLONES ";
            // j also counts the thousands of millions, so the singular needs both tests: in
            // "2000000000" j is 1 but this digit is 0, giving "DOS MIL MILLONES ". With j at 0, as
            // in an exact billion, the word is left out.
            if (lugar == 7 && j > 0)
                resultado += j == 1 && d == 1 ? u"MILLON " : u"MILLONES ";
            if ((lugar == 4 || lugar == 10 || lugar == 16) && k > 0) {
                // 1000 to 1999 read "MIL", a lone thousand further up keeps "UN".
                if (k == 1 && d == 1 && largo < 5)
                    resultado.chop(3);
                resultado += u"MIL ";
            }
            if (lugar == 13)
                i = 0;
            if (lugar == 7 || lugar == 13)
                j = 0;
            k = 0;
        }
    }
    for (const Reemplazo& r : kReemplazos) {
        const QString buscado = QString::fromUtf16(r.buscado);
        // No replacement contains the text it replaces, so the loop ends.
        for (qsizetype p; (p = resultado.indexOf(buscado)) >= 0;)
            resultado.replace(p, buscado.size(), QString::fromUtf16(r.nuevo));
    }
    return resultado;
}

QString ValorEnLetras(const QString& importe, const QString& moneda, const QString& centavos, bool centavosEnLetras) {
    QString texto = importe;
    if (texto.contains(u'.'))
        texto = Moneda::DesdeDouble(RedondearA(-2, Moneda(texto).ADouble())).ATexto();
    QString entero = texto;
    QString textoCentavos;
    if (const qsizetype punto = texto.indexOf(u'.'); punto >= 0) {
        entero = texto.left(punto);
        // Padding before the cut makes a single decimal count as tens of cents: "1234.5" gives
        // "50", not "5".
        const QString cifras = (texto.mid(punto + 1) + QStringLiteral("00")).left(2);
        textoCentavos =
            QStringLiteral(" CON ") +
            (centavosEnLetras ? NumeroALetras(QString::number(cifras.toInt())) + centavos : cifras + u' ' + centavos);
    }
    QString resultado = NumeroALetras(entero);
    // Spanish puts "DE" between a round number of millions and the noun: "UN MILLON DE PESOS", but
    // "UN MILLON DOSCIENTOS MIL PESOS".
    if (resultado.endsWith(u"MILLONES ") || resultado.endsWith(u"MILLON "))
        resultado += u"DE ";
    return resultado + moneda + textoCentavos;
}

// ---- Fourteen-period calendar ----------------------------------------------

namespace {

// Twelve calendar months plus two extra periods of 31 days, 427 days in a common year. PrimerDia,
// kDiasCiclo and the day-stepping routines have these lengths built into their constants.
constexpr int kDiasPorPeriodo[14] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 31, 31};
constexpr int kDiasCiclo = 400 * 427 + 97;  // any 400 years hold 97 leap years

bool Bisiesto(int ano) { return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0; }
int Dias(int ano, int periodo) {
    if (periodo < 1 || periodo > 14)
        return 0;
    return kDiasPorPeriodo[periodo - 1] + (periodo == 2 && Bisiesto(ano) ? 1 : 0);
}

// Day number of period 1, day 1 of the year (2 for 1900).
qint64 PrimerDia(qint64 ano) {
    const qint64 e = ano - 1;
    return e * 427 + e / 4 - e / 100 + e / 400 + 1 - 811332;
}

// Day number of a date, or 0 if any part is out of range. Period 3, day 15 of 2024 is 52980 + 14 +
// 31 + 29 = 53054. Years before 1900 give numbers that DecodificarFechaPeriodo does not turn back
// into the same date.
qint32 Codificar(int ano, int periodo, int dia) {
    if (ano < 1 || ano > 9999 || periodo < 1 || periodo > 14 || dia < 1 || dia > Dias(ano, periodo))
        return 0;
    qint64 n = PrimerDia(ano) + dia - 1;
    for (int p = 1; p < periodo; ++p)
        n += Dias(ano, p);
    return qint32(n);
}

}  // namespace

bool EsBisiesto(quint16 ano) { return Bisiesto(ano); }

quint16 DiasPeriodo(quint16 ano, quint16 periodo) { return quint16(Dias(ano, periodo)); }

// Width 0 gives the full name; any other width pads or cuts to exactly that many characters, so
// September in width 3 is "SEP".
QString NombrePeriodo(qint16 periodo, qint16 ancho) {
    static constexpr const char16_t* kNombres[] = {u"ENERO",     u"FEBRERO",   u"MARZO",   u"ABRIL",      u"MAYO",
                                                   u"JUNIO",     u"JULIO",     u"AGOSTO",  u"SEPTIEMBRE", u"OCTUBRE",
                                                   u"NOVIEMBRE", u"DICIEMBRE", u"AJUSTES", u"CANCELACION"};
    if (periodo < 1 || periodo > 14 || ancho < 0)
        return QString();
    const QString nombre = QString::fromUtf16(kNombres[periodo - 1]);
    return ancho == 0 ? nombre : nombre.leftJustified(ancho, u' ', true);
}

qint32 CodificarFechaPeriodo(quint16 ano, quint16 periodo, quint16 dia) { return Codificar(ano, periodo, dia); }

// Lowers A to Z, then raises the first a to z at the start and after each full stop: "HOLA. ADIOS"
// gives "Hola. Adios". Accented letters are left as they come.
QString TipoOracion(const QString& texto) {
    if (texto.trimmed().isEmpty())
        return QString();
    QString r = texto;
    for (QChar& c : r)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    bool mayuscula = true;
    for (QChar& c : r) {
        if (mayuscula && c >= u'a' && c <= u'z') {
            c = QChar(c.unicode() - (u'a' - u'A'));
            mayuscula = false;
        }
        if (c == u'.')
            mayuscula = true;
    }
    return r;
}

// Width 2 selects the period's number instead of a two-letter name: 53054 gives "15/03/2024" with
// width 2 and "15/MAR/2024" with width 3. Numbers of 0 or less show as day 1 of period 1 of 1900.
QString FechaPeriodoTexto(qint32 numero, qint16 ancho) {
    quint16 ano = 1900, periodo = 1, dia = 1;
    if (numero > 0)
        DecodificarFechaPeriodo(numero, ano, periodo, dia);
    const QString medio =
        ancho == 2 ? QStringLiteral("%1").arg(periodo, 2, 10, QLatin1Char('0')) : NombrePeriodo(qint16(periodo), ancho);
    return QStringLiteral("%1/%2/%3").arg(dia, 2, 10, QLatin1Char('0')).arg(medio).arg(ano);
}

// Inverse of Codificar from 1900 on. Zero and negatives give 1900, period 1, day 1; the number 1
// gives day 0, which PeriodoAFecha rejects.
void DecodificarFechaPeriodo(qint32 numero, quint16& ano, quint16& periodo, quint16& dia) {
    int a = 1900, p = 1;
    qint64 m = 1;
    if (numero > 0) {
        // The year whose days hold the number, found from the mean year
        // length instead of walking year by year from 1900.
        m = qint64(numero) - 1;
        if (m > 0) {
            // Only an estimate, set right by the two loops below. For 53054 it is 1900 + 53052 *
            // 400 / 170897 = 2024, and m becomes 75, the day within that year.
            a = int(1900 + (m - 1) * 400 / kDiasCiclo);
            while (a > 1900 && PrimerDia(a) > numero)
                --a;
            while (PrimerDia(a + 1) <= numero)
                ++a;
            m = numero - PrimerDia(a) + 1;
        }
        // Takes off whole periods: 75 - 31 - 29 leaves day 15 of period 3. Since m lies within the
        // year found, p cannot pass 14.
        while (m > Dias(a, p))
            m -= Dias(a, p++);
    }
    ano = quint16(a);
    periodo = quint16(p);
    dia = quint16(m);
}

PartesFecha PartesFechaPeriodo(qint32 numero) {
    PartesFecha f;
    DecodificarFechaPeriodo(numero, f.ano, f.periodo, f.dia);
    return f;
}

// The two extra periods sit between December and January, so numbers are not plain day counts: 31
// December 2023 and 1 January 2024 are 63 apart.
qint32 FechaAPeriodo(const QDate& fecha) {
    if (!fecha.isValid())
        return 0;
    return Codificar(fecha.year(), fecha.month(), fecha.day());
}

QDate PeriodoAFecha(qint32 numero) {
    const PartesFecha f = PartesFechaPeriodo(numero);
    if (f.dia == 0)
        throw ErrorConversion(QStringLiteral("Argumento no válido para codificar la fecha"));
    // Both extra periods fall on the same day of December, which always exists since all three
    // have 31 days. The way back through FechaAPeriodo then gives period 12.
    return QDate(f.ano, qMin<int>(f.periodo, 12), f.dia);
}

// Returns 0 for Saturday up to 6 for Friday. An extra period takes the weekday of the same day in
// December, and 62 days per year since 1900 are removed to get a continuous count: 53054 - 62 *
// 124 = 45366, which leaves 6, a Friday.
int DiaSemanaPeriodo(qint32 numero) {
    const PartesFecha f = PartesFechaPeriodo(numero);
    qint64 n = numero;
    if (f.periodo > 12)
        n -= 31 * (f.periodo - 12);
    const qint64 r = (n - 62 * qint64(f.ano) + 117800) % 7;
    return int(r < 0 ? r + 7 : r);
}

void SumarDiaPeriodo(qint32& numero, int paso, int periodosMostrados) {
    if (paso != 1 && paso != -1)
        return;
    const PartesFecha f = PartesFechaPeriodo(numero);
    // Holds for 12 to 14 periods shown, as each period that can be hidden then has 31 days. With
    // 12 shown, 62 days are skipped between 31 December and 1 January, in either direction.
    const int ocultos = 434 - 31 * periodosMostrados;  // days of the periods not shown
    if (paso == 1 && f.dia == 31 && f.periodo == periodosMostrados)
        paso += ocultos;
    else if (paso == -1 && f.dia == 1 && f.periodo == 1)
        paso -= ocultos;
    numero += paso;
}

void SumarPeriodo(qint32& numero, int paso, int periodosMostrados) {
    if (paso != 1 && paso != -1)
        return;
    const PartesFecha f = PartesFechaPeriodo(numero);
    int ano = f.ano;
    int periodo = f.periodo + paso;
    if (periodo < 1) {
        periodo = periodosMostrados;
        --ano;
    } else if (periodo > periodosMostrados) {
        periodo = 1;
        ++ano;
    }
    // The day is cut to the length of the new period: one step on from 31 January 2024 lands on 29
    // February. A year outside 1 to 9999 leaves numero at 0.
    numero = Codificar(ano, periodo, qMin<int>(f.dia, Dias(ano, periodo)));
}

void SumarAnoPeriodo(qint32& numero, int paso) {
    if (paso != 1 && paso != -1)
        return;
    const PartesFecha f = PartesFechaPeriodo(numero);
    const int ano = f.ano + paso;
    // Stays in the same period; 29 February 2024 plus one year becomes 28 February 2025.
    numero = Codificar(ano, f.periodo, qMin<int>(f.dia, Dias(ano, f.periodo)));
}

QString FechaPeriodoACadena(const QString& formato, qint32 numero) {
    const PartesFecha f = PartesFechaPeriodo(numero);
    formatos_detalle::Momento m;
    m.ano = f.ano;
    m.mes = f.periodo;
    m.dia = f.dia;
    // DiaSemanaPeriodo starts its week on Saturday, so Sunday's 1 becomes 0 and Friday's 6 becomes
    // 5.
    m.diaSemana = (DiaSemanaPeriodo(numero) + 6) % 7;  // 0 Sunday, as the name tables
    return formatos_detalle::FormatearMomento(formato, m, formatos_detalle::Calendario::Periodos);
}
