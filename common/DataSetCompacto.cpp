/*
 * Holds a data set's rows in memory, a column per field, with texts and bytes in one shared arena
 * to which the columns keep places. A row is known by its stored number; vista_ lists the stored
 * rows that are live and pass the filter, in the current order, and callers' positions are indexes
 * into it. Sorted orders, search hashes and value copies derive from the columns, so each change
 * must update, drop or forget them. Loads append rows, sort them into arrival order if one is set,
 * then rebuild the view; a load that throws is undone.
 */
#include "common/DataSetCompacto.h"

#include "common/ClientDataSet.h"
#include "common/ExpresionDataSet.h"
#include "platform/Firebird.h"

#include <QMultiHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace datos {

namespace detalle {

namespace {

// Latin-1 characters folded as QString::compare folds them without regard
// to case, so that two Latin-1 texts compare where they are stored.
struct Plegado {
    // Sixteen bits an entry because a folded character may leave Latin-1: the micro sign U+00B5
    // folds to the Greek mu U+03BC.
    char16_t c[256];
    Plegado() {
        for (int i = 0; i < 256; ++i)
            c[i] = QChar(char16_t(i)).toCaseFolded().unicode();
    }
};
// Built on the first call and shared from then on; the language makes the initialisation of a
// local static happen once even between threads.
const Plegado& TablaPlegado() {
    static const Plegado tabla;
    return tabla;
}

// Columns of these types hold a 4-byte place instead of a value, so their bytes mean nothing
// without the arena.
bool EnArena(TFieldType t) { return t == ftString || t == ftFixedChar || t == ftMemo || t == ftBlob; }

// The widths must agree with what AlmacenCompacto::Escribir writes and Leer reads. The raw buffers
// there have 12 bytes, so a wider type needs them enlarged.
int Ancho(TFieldType t) {
    switch (t) {
    case ftSmallint: return 2;
    case ftInteger: return 4;
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftDate: return 8;
    // Eight bytes of Julian day, then four of milliseconds since midnight.
    case ftDateTime: return 12;
    case ftBoolean: return 1;
    default: return 4;  // a place in the arena
    }
}

}  // namespace

// A column's short texts already in the arena, kept once while they are few
// (codes, flags, unit names, places); a column of mostly distinct ones
// (names, barcodes) stops looking them up. Found by a hash of the text and
// checked against the arena.
class Repetidos {
public:
    // In bytes. A longer text goes straight to the arena, with no lookup and no entry here.
    static constexpr quint32 kLargoMaximo = 32;
    // The 1025th different text makes the column give up looking for repeats.
    static constexpr size_t kMaximo = 1024;

    // FNV-1a over the bytes, seeded with the length and the encoding, so that equal bytes held
    // once as Latin-1 and once as UTF-8 get different keys.
    static quint64 Clave(const char* b, quint32 n, bool utf8) {
        quint64 h = 1469598103934665603ull ^ (quint64(n) << 1) ^ quint64(utf8);
        for (quint32 i = 0; i < n; ++i) {
            h ^= static_cast<unsigned char>(b[i]);
            h *= 1099511628211ull;
        }
        return h | (quint64(1) << 63);  // never 0, the empty slot
    }
    // False once the column has had too many different texts; only Vaciar turns it on again.
    bool Activo() const { return activo_; }
    // The place of a text whose key is clave and that mismo says is the one
    // sought, or -1.
    template <typename Mismo>
    qint64 Buscar(quint64 clave, Mismo mismo) const {
        // Nothing has been added yet. Without this the mask would wrap round to its largest value
        // and the probe would read outside the table.
        if (claves_.empty())
            return -1;
        // Sizes are powers of two, so the mask does the work of a modulo.
        const size_t mascara = claves_.size() - 1;
        // Ends because Agregar keeps the table at most half full, so an empty slot lies ahead. An
        // equal key isn't enough, as two texts may share one: mismo compares the bytes themselves.
        for (size_t i = Hash(clave) & mascara; claves_[i] != 0; i = (i + 1) & mascara)
            if (claves_[i] == clave && mismo(lugares_[i]))
                return lugares_[i];
        return -1;
    }
    // The text must not be in the table already, since it would take a second slot and count
    // twice; Guardar calls this after Buscar has found nothing.
    void Agregar(quint64 clave, quint32 lugar) {
        if (++cuantos_ > kMaximo) {
            Soltar();
            return;
        }
        // cuantos_ already counts the new text. The first one makes 16 slots; the ninth gives 18 >
        // 16 and doubles them to 32. With at most 1024 texts the table stops at 2048.
        if (cuantos_ * 2 > claves_.size()) {
            std::vector<quint64> claves(std::max<size_t>(16, claves_.size() * 2), 0);
            std::vector<quint32> lugares(claves.size(), 0);
            // After the swaps the locals hold the old entries, which are placed again because
            // their slots depend on the new mask.
            claves_.swap(claves);
            lugares_.swap(lugares);
            for (size_t i = 0; i < claves.size(); ++i)
                if (claves[i] != 0)
                    Poner(claves[i], lugares[i]);
        }
        Poner(clave, lugar);
    }
    // Forgets the texts at or past that place of the arena.
    void Cortar(quint32 largo) {
        // The table is made again from the entries that remain. Emptying slots in place would cut
        // the probe chains that pass through them, and later entries would no longer be found.
        std::vector<quint64> claves;
        std::vector<quint32> lugares;
        claves.swap(claves_);
        lugares.swap(lugares_);
        // Vaciar sets activo_ to true, so the state is carried over; otherwise a column that had
        // given up would start looking up texts again.
        const bool activo = activo_;
        Vaciar();
        activo_ = activo;
        for (size_t i = 0; i < claves.size(); ++i)
            if (claves[i] != 0 && lugares[i] < largo)
                Agregar(claves[i], lugares[i]);
    }
    void Vaciar() {
        claves_ = {};
        lugares_ = {};
        cuantos_ = 0;
        activo_ = true;
    }
    size_t Bytes() const { return claves_.capacity() * 8 + lugares_.capacity() * 4; }

private:
    // The product's upper half is used because its bits depend on more of the key than the lowest
    // ones do.
    static size_t Hash(quint64 k) { return size_t((k * 0x9e3779b97f4a7c15ull) >> 32); }
    // Needs a table with a free slot; Agregar makes room before calling it.
    void Poner(quint64 clave, quint32 lugar) {
        const size_t mascara = claves_.size() - 1;
        size_t i = Hash(clave) & mascara;
        while (claves_[i] != 0)
            i = (i + 1) & mascara;
        claves_[i] = clave;
        lugares_[i] = lugar;
    }
    // cuantos_ is left as it is, since with activo_ false neither Buscar nor Agregar is called
    // until Vaciar resets the count.
    void Soltar() {
        claves_ = {};
        lugares_ = {};
        activo_ = false;
    }

    std::vector<quint64> claves_;
    std::vector<quint32> lugares_;
    size_t cuantos_ = 0;
    bool activo_ = true;
};

// A text or bytes value as the arena holds it.
struct TextoArena {
    // Points into the arena and owns nothing, so it stops being valid as soon as another text is
    // stored and the arena moves.
    const char* datos = nullptr;
    quint32 largo = 0;
    bool utf8 = false;

    // The bytes are copied, so the result outlives changes to the arena.
    QString AQString() const {
        return utf8 ? QString::fromUtf8(datos, qsizetype(largo)) : QString::fromLatin1(datos, qsizetype(largo));
    }
    // The length without trailing blanks (fixed-length texts compare so).
    quint32 SinBlancos() const {
        // Counts bytes: "ab  " gives 2, and a text of blanks alone gives 0.
        quint32 n = largo;
        while (n > 0 && datos[n - 1] == ' ')
            --n;
        return n;
    }
};

// A field's values. While a column holds at most 256 distinct values (flags,
// rates, unit names, a text kept once), a row holds one byte, the value's
// number among them; past that every row holds its value. The first of the
// distinct values is all zero bytes, what a null or a row not yet written
// holds.
struct ColumnaCompacta {
    // As many as the numbers an unsigned char can tell apart.
    static constexpr size_t kCodigos = 256;

    TFieldType tipo = ftUnknown;
    int ancho = 4;  // bytes of a value
    // Goes from true to false when the 257th distinct value arrives, and back only through
    // Reiniciar.
    bool codificada = true;
    std::vector<unsigned char> datos;      // a byte a row while codificada, else ancho bytes
    std::vector<unsigned char> distintos;  // ancho bytes each
    std::vector<quint16> porValor;         // open addressing: number + 1, 0 empty
    unsigned char ultimo = 0;              // the number last stored
    // -1 when there is none. Truncar must clear it when the arena is cut before that place.
    qint64 ultimoTexto = -1;               // the place of the text last stored
    std::vector<quint64> nulos;            // a bit a row, set when null
    Repetidos repetidos;

    void Reiniciar(TFieldType t) {
        tipo = t;
        // ancho has to be set before the distinct values and the slots are made, as both are
        // worked out from it.
        ancho = Ancho(t);
        codificada = true;
        ultimo = 0;
        ultimoTexto = -1;
        datos = {};
        // Number 0 is the all-zero value from the start, so new rows, whose byte is 0, already
        // point at it.
        distintos.assign(size_t(ancho), 0);
        // 512 slots for at most 256 values: the table stays half empty and each probe comes to an
        // end.
        porValor.assign(2 * kCodigos, 0);
        // Registers the zero value, stored as its number plus one. porValor must have its size by
        // now, because Ranura takes the mask from it.
        porValor[Ranura(distintos.data())] = 1;
        nulos = {};
        repetidos.Vaciar();
    }
    size_t AnchoFila() const { return codificada ? 1 : size_t(ancho); }
    // Row 70 is bit 6 of word 1. The row must lie within the capacity reserved.
    bool EsNulo(quint32 f) const { return (nulos[f >> 6] >> (f & 63)) & 1u; }
    void FijarNulo(quint32 f, bool nulo) {
        const quint64 bit = quint64(1) << (f & 63);
        nulos[f >> 6] = nulo ? (nulos[f >> 6] | bit) : (nulos[f >> 6] & ~bit);
    }
    // Where row f's value lies (among the distinct ones while codificada).
    const unsigned char* En(quint32 f) const {
        // With values of 8 bytes and a row byte of 3, the value starts at byte 24 of distintos.
        // The pointer lasts until a new distinct value or more rows make the vectors grow.
        return codificada ? distintos.data() + size_t(datos[f]) * size_t(ancho)
                          : datos.data() + size_t(f) * size_t(ancho);
    }
    // The row's own bytes, be they a number or a value; Reordenar moves these without decoding
    // them.
    const unsigned char* Fila(quint32 f) const { return datos.data() + size_t(f) * AnchoFila(); }
    template <typename T>
    T Leer(quint32 f, int desplazamiento = 0) const {
        // Copied out rather than read through a cast pointer, since 12-byte values don't keep the
        // alignment of a 64-bit type. T must not be wider than the column, counting
        // desplazamiento.
        T v;
        std::memcpy(&v, En(f) + desplazamiento, sizeof v);
        return v;
    }
    template <typename T>
    void Escribir(quint32 f, T v) {
        static_assert(sizeof v <= 8);
        // Zeroed beforehand so that bytes beyond those of T are defined when Poner compares them.
        // Values are told apart by their bytes: -0.0 and 0.0 count as two.
        unsigned char crudo[12] = {};
        std::memcpy(crudo, &v, sizeof v);
        Poner(f, crudo);
    }
    // Row f holds the ancho bytes of crudo.
    void Poner(quint32 f, const unsigned char* crudo) {
        if (!codificada) {
            std::memcpy(datos.data() + size_t(f) * size_t(ancho), crudo, size_t(ancho));
            return;
        }
        // Rows read in a row often repeat the value before.
        if (std::memcmp(distintos.data() + size_t(ultimo) * size_t(ancho), crudo, size_t(ancho)) == 0) {
            datos[f] = ultimo;
            return;
        }
        const size_t mascara = porValor.size() - 1;
        size_t i = Ranura(crudo);
        // Leaves with i at the empty slot where the value belongs, which is where it's registered
        // below.
        for (; porValor[i] != 0; i = (i + 1) & mascara) {
            const size_t n = porValor[i] - 1u;
            if (std::memcmp(distintos.data() + n * size_t(ancho), crudo, size_t(ancho)) == 0) {
                datos[f] = ultimo = static_cast<unsigned char>(n);
                return;
            }
        }
        const size_t n = distintos.size() / size_t(ancho);
        // There is no number left for one more value. After Descodificar the second call takes the
        // plain path at the top, so it doesn't go deeper.
        if (n == kCodigos) {
            Descodificar();
            Poner(f, crudo);
            return;
        }
        distintos.insert(distintos.end(), crudo, crudo + ancho);
        porValor[i] = quint16(n + 1);
        datos[f] = ultimo = static_cast<unsigned char>(n);
    }

    // The lookups made again for the distinct values an image gave.
    void Reindexar() {
        // Number 0 exists in a coded column, so it's a valid starting point for the comparison in
        // Poner. The texts of the image are not looked up again: an equal one stored later takes a
        // new place.
        ultimo = 0;
        ultimoTexto = -1;
        repetidos.Vaciar();
        if (!codificada) {
            // A plain column has no numbers, hence nothing to look up.
            porValor = {};
            return;
        }
        porValor.assign(2 * kCodigos, 0);
        const size_t mascara = porValor.size() - 1;
        for (size_t n = 0; n < distintos.size() / size_t(ancho); ++n) {
            size_t i = Ranura(distintos.data() + n * size_t(ancho));
            while (porValor[i] != 0)
                i = (i + 1) & mascara;
            porValor[i] = quint16(n + 1);
        }
    }

private:
    // The slot where the search for a value starts. The shift discards the lowest bits, and the
    // mask keeps the rest inside the table.
    size_t Ranura(const unsigned char* crudo) const {
        quint64 h = 1469598103934665603ull;
        for (int i = 0; i < ancho; ++i) {
            h ^= crudo[i];
            h *= 1099511628211ull;
        }
        return size_t(h >> 20) & (porValor.size() - 1);
    }
    // Every row its own value from now on.
    void Descodificar() {
        // A coded column has one byte a row, so this counts the reserved rows too; their number 0
        // turns into zero bytes, as they must stay.
        const size_t filas = datos.size();
        std::vector<unsigned char> planos(filas * size_t(ancho));
        for (size_t f = 0; f < filas; ++f)
            std::memcpy(planos.data() + f * size_t(ancho), distintos.data() + size_t(datos[f]) * size_t(ancho),
                        size_t(ancho));
        datos.swap(planos);
        codificada = false;
        // Emptied last, since the loop above still reads the values through their numbers.
        // CargarImagen expects a plain column to have no distinct values.
        distintos = {};
        porValor = {};
    }
};

// The rows by the values of a Locate's fields: an open-addressing table of
// stored rows + 1 (0 empty). A deleted row's entry stays and is passed over.
struct HashCompacto {
    // Field indexes in the order the search gave them; the same fields in another order make a
    // different table.
    std::vector<int> campos;
    std::vector<quint32> tabla;
    // Slots taken, those of deleted rows included, because they lengthen the probes just the same.
    quint32 entradas = 0;
    // False when the table no longer matches the rows. BuscarFila then builds it again before
    // using it.
    bool vigente = false;
};

// The rows themselves and what is derived from them. The columns, borradas, filas and capacidad
// must change together; orders and hashes name stored rows by number, so renumbering the rows
// means translating or dropping them.
struct AlmacenCompacto {
    std::vector<ColumnaCompacta> columnas;
    // Grows at the end only. A text replaced by an edit keeps its bytes here until the data set is
    // emptied or closed.
    std::vector<char> arena;
    std::vector<quint64> borradas;
    // Stored rows, deleted ones included; the live ones are those whose bit in borradas is 0.
    quint32 filas = 0;
    // Rows for which the columns and bit sets already have room; filas does not exceed it.
    quint32 capacidad = 0;
    // Every live row sorted by a field, for each order asked for.
    std::vector<std::pair<int, std::vector<quint32>>> ordenes;
    std::vector<HashCompacto> hashes;

    bool Borrada(quint32 f) const { return (borradas[f >> 6] >> (f & 63)) & 1u; }

    // A new row, every value null. Rows past the last one are kept null and
    // zero, so that a new row needs nothing written.
    quint32 AgregarFila() {
        if (filas == capacidad) {
            // Stopping at 2147483647 rows keeps the growth by half below within 32 bits, and
            // leaves row + 1 and the 0xFFFFFFFF mark free for their uses.
            if (filas >= std::numeric_limits<quint32>::max() / 2)
                throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida,
                                 QStringLiteral("El conjunto de datos no admite más registros."));
            // From empty the steps are 1024, 1536, 2304 and so on, so a long load copies the
            // columns few times.
            Reservar(std::max<quint32>(1024, capacidad + capacidad / 2));
        }
        return filas++;
    }
    void Reservar(quint32 n) {
        // Words of 64 bits, rounded up: 1024 rows take 16, 1025 take 17.
        const size_t palabras = (size_t(n) + 63) / 64;
        for (auto& c : columnas) {
            c.datos.resize(size_t(n) * c.AnchoFila());
            // Only added words are filled. The spare bits of the last old word are already set,
            // because Reordenar and Truncar leave rows past the end null.
            c.nulos.resize(palabras, ~quint64(0));
        }
        borradas.resize(palabras, 0);
        capacidad = n;
    }

    // Back to n rows and an arena of largo bytes (a load that failed).
    void Truncar(quint32 n, size_t largo) {
        for (auto& c : columnas) {
            // Must run while filas still has the old count. Together with the zero fill it
            // restores what AgregarFila expects of unused rows.
            for (quint32 f = n; f < filas; ++f)
                c.FijarNulo(f, true);
            std::fill(c.datos.begin() + std::ptrdiff_t(size_t(n) * c.AnchoFila()), c.datos.end(), 0);
            // Entries past the cut would name bytes that are about to go, and later texts would be
            // taken for whatever came to lie there.
            c.repetidos.Cortar(quint32(largo));
            if (c.ultimoTexto >= qint64(largo))
                c.ultimoTexto = -1;
        }
        filas = n;
        arena.resize(largo);
    }

    // Memory held to the rows there are.
    void Ajustar() {
        // Leaves no spare room, so the next row added makes all the columns grow. Hence it's for
        // the end of a load, not for single edits.
        const size_t palabras = (size_t(filas) + 63) / 64;
        for (auto& c : columnas) {
            c.datos.resize(size_t(filas) * c.AnchoFila());
            c.datos.shrink_to_fit();
            c.nulos.resize(palabras);
            c.nulos.shrink_to_fit();
        }
        borradas.resize(palabras);
        borradas.shrink_to_fit();
        arena.shrink_to_fit();
        capacidad = filas;
    }

    // The place in the arena of a value: a length (shifted left, the low bit
    // set for UTF-8) in 7-bit groups, then the bytes.
    quint32 Guardar(ColumnaCompacta& c, const char* b, quint32 n, bool utf8) {
        const bool repetible = c.repetidos.Activo() && n <= Repetidos::kLargoMaximo;
        quint64 clave = 0;
        auto mismo = [&](quint32 l) {
            const TextoArena t = TextoEn(l);
            return t.largo == n && t.utf8 == utf8 && std::memcmp(t.datos, b, n) == 0;
        };
        if (repetible) {
            // The last text is tried first, which spares the hash when consecutive rows repeat it.
            if (c.ultimoTexto >= 0 && mismo(quint32(c.ultimoTexto)))
                return quint32(c.ultimoTexto);
            clave = Repetidos::Clave(b, n, utf8);
            const qint64 lugar = c.repetidos.Buscar(clave, mismo);
            if (lugar >= 0)
                return quint32(c.ultimoTexto = lugar);
        }
        const size_t lugar = arena.size();
        // Checked before a byte is written, so a refusal leaves the arena as it was. The 5 is the
        // longest header: a 32-bit length and its flag are 33 bits, five groups of 7.
        if (lugar + n + 5 > std::numeric_limits<quint32>::max())
            throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida,
                             QStringLiteral("Los textos del conjunto de datos no caben en memoria."));
        quint64 cabeza = (quint64(n) << 1) | (utf8 ? 1u : 0u);
        // Lowest group first, the top bit telling that another follows. Length 5 in Latin-1 gives
        // 10, the single byte 0x0A; length 100 gives 200, the bytes 0xC8 0x01. Up to 63 bytes of
        // text one header byte is enough.
        do {
            const unsigned char byte = cabeza & 0x7f;
            cabeza >>= 7;
            arena.push_back(char(byte | (cabeza ? 0x80 : 0)));
        } while (cabeza);
        arena.insert(arena.end(), b, b + n);
        if (repetible) {
            // May be the text that makes the table give up; ultimoTexto is then set but no longer
            // consulted.
            c.repetidos.Agregar(clave, quint32(lugar));
            c.ultimoTexto = qint64(lugar);
        }
        return quint32(lugar);
    }

    // The row must not be null: a null holds place 0, which is some other text's or lies in an
    // empty arena.
    TextoArena Texto(const ColumnaCompacta& c, quint32 f) const { return TextoEn(c.Leer<quint32>(f)); }
    // Undoes the header written by Guardar. It checks no bounds, so the place must be one that
    // Guardar returned or CargarImagen has verified.
    TextoArena TextoEn(quint32 lugar) const {
        const char* p = arena.data() + lugar;
        quint64 cabeza = 0;
        int corrimiento = 0;
        unsigned char byte;
        do {
            byte = static_cast<unsigned char>(*p++);
            cabeza |= quint64(byte & 0x7f) << corrimiento;
            corrimiento += 7;
        } while (byte & 0x80);
        return {p, quint32(cabeza >> 1), bool(cabeza & 1)};
    }

    // A text into a column: Latin-1 when every character is one.
    void EscribirTexto(ColumnaCompacta& c, quint32 f, const QString& s) {
        // Most of the code can then treat one byte as one character; UTF-8 is kept for texts that
        // need it.
        bool latin1 = true;
        for (QChar ch : s)
            if (ch.unicode() > 0xff) {
                latin1 = false;
                break;
            }
        const QByteArray b = latin1 ? s.toLatin1() : s.toUtf8();
        c.Escribir<quint32>(f, Guardar(c, b.constData(), quint32(b.size()), !latin1));
        c.FijarNulo(f, false);
    }

    // Narrowing casts here don't check the range, so the value must already suit the field's type.
    // Rewriting a text stores it again unless the repeats find it.
    void Escribir(int campo, quint32 f, const QVariant& v) {
        ColumnaCompacta& c = columnas[size_t(campo)];
        if (v.isNull() || !v.isValid()) {
            // The zeros give a null the first distinct value, so nulls don't use up a number of
            // their own. Twelve bytes cover the widest type.
            const unsigned char ceros[12] = {};
            c.Poner(f, ceros);
            c.FijarNulo(f, true);
            return;
        }
        switch (c.tipo) {
        case ftSmallint: c.Escribir<qint16>(f, qint16(v.toInt())); break;
        case ftInteger: c.Escribir<qint32>(f, qint32(v.toInt())); break;
        case ftLargeint: c.Escribir<qint64>(f, v.toLongLong()); break;
        case ftFloat: c.Escribir<double>(f, v.toDouble()); break;
        case ftCurrency: c.Escribir<qint64>(f, v.value<Moneda>().Escalado()); break;
        case ftDate: c.Escribir<qint64>(f, v.toDate().toJulianDay()); break;
        case ftDateTime: {
            // Only day and time of day are stored, not the time zone; Leer rebuilds the value as
            // local time.
            const QDateTime d = v.toDateTime();
            const qint64 dia = d.date().toJulianDay();
            const qint32 ms = d.time().msecsSinceStartOfDay();
            unsigned char crudo[12];
            std::memcpy(crudo, &dia, 8);
            std::memcpy(crudo + 8, &ms, 4);
            c.Poner(f, crudo);
            break;
        }
        case ftBoolean: c.Escribir<quint8>(f, v.toBool() ? 1 : 0); break;
        case ftBlob: {
            const QByteArray b = v.toByteArray();
            c.Escribir<quint32>(f, Guardar(c, b.constData(), quint32(b.size()), false));
            break;
        }
        case ftString:
        case ftFixedChar:
        // Returns at once because EscribirTexto has already cleared the null bit.
        case ftMemo: EscribirTexto(c, f, v.toString()); return;
        // Nothing is stored and the null bit isn't touched, so a row of an unknown type stays
        // null.
        case ftUnknown: return;
        }
        c.FijarNulo(f, false);
    }

    // A null comes back as an invalid QVariant. Texts and bytes are copied out of the arena, so
    // the result doesn't depend on later changes to it.
    QVariant Leer(int campo, quint32 f) const {
        const ColumnaCompacta& c = columnas[size_t(campo)];
        if (c.EsNulo(f))
            return {};
        switch (c.tipo) {
        case ftSmallint: return int(c.Leer<qint16>(f));
        case ftInteger: return int(c.Leer<qint32>(f));
        case ftLargeint: return qlonglong(c.Leer<qint64>(f));
        case ftFloat: return c.Leer<double>(f);
        case ftCurrency: return Moneda::DesdeEscalado(c.Leer<qint64>(f)).AVariant();
        case ftDate: return QDate::fromJulianDay(c.Leer<qint64>(f));
        case ftDateTime:
            // The milliseconds lie at offset 8, behind the day, as Escribir laid them out.
            return QDateTime(QDate::fromJulianDay(c.Leer<qint64>(f)),
                             QTime::fromMSecsSinceStartOfDay(c.Leer<qint32>(f, 8)));
        case ftBoolean: return c.Leer<quint8>(f) != 0;
        case ftBlob: {
            const TextoArena t = Texto(c, f);
            return QByteArray(t.datos, qsizetype(t.largo));
        }
        case ftString:
        case ftFixedChar:
        case ftMemo: return Texto(c, f).AQString();
        case ftUnknown: break;
        }
        return {};
    }

    // The integer of an integer column.
    qint64 Entero(const ColumnaCompacta& c, quint32 f) const {
        switch (c.tipo) {
        case ftSmallint: return c.Leer<qint16>(f);
        case ftInteger: return c.Leer<qint32>(f);
        default: return c.Leer<qint64>(f);
        }
    }

    // The live rows in the order of filas (stored rows), the deleted ones
    // gone: where each stored row went, -1 for those left out. The kept
    // orders follow when conservar, and are dropped otherwise.
    std::vector<quint32> Reordenar(const std::vector<quint32>& orden, bool conservar) {
        // With five rows, row 1 deleted and orden {3, 0, 4, 2}, the result is {1, -1, 3, 0, 2}:
        // row 3 becomes row 0, row 0 becomes row 1. Bookmarks taken earlier no longer name the
        // same rows.
        std::vector<quint32> nuevo(filas, 0xFFFFFFFFu);
        for (size_t i = 0; i < orden.size(); ++i)
            nuevo[orden[i]] = quint32(i);
        const quint32 n = quint32(orden.size());
        const size_t palabras = (size_t(n) + 63) / 64;
        for (auto& c : columnas) {
            const size_t ancho = c.AnchoFila();
            std::vector<unsigned char> datos(size_t(n) * ancho);
            std::vector<quint64> nulos(palabras, ~quint64(0));  // rows past the last are null
            for (quint32 i = 0; i < n; ++i) {
                // Coded columns move only their numbers; distintos and the arena stay put, so
                // places remain valid.
                std::memcpy(datos.data() + size_t(i) * ancho, c.Fila(orden[i]), ancho);
                if (!c.EsNulo(orden[i]))
                    nulos[i >> 6] &= ~(quint64(1) << (i & 63));
            }
            c.datos.swap(datos);
            c.nulos.swap(nulos);
        }
        // Deleted rows weren't copied, so no bit remains to be set.
        borradas.assign(palabras, 0);
        filas = capacidad = n;
        // Orders break ties by row number. They can be kept only if the rows already there haven't
        // changed their relative sequence; otherwise equal values would stand in the wrong order
        // for binary searches.
        if (!conservar)
            ordenes.clear();
        for (auto& o : ordenes) {
            std::vector<quint32> m;
            m.reserve(o.second.size());
            for (quint32 f : o.second)
                if (nuevo[f] != 0xFFFFFFFFu)
                    m.push_back(nuevo[f]);
            o.second.swap(m);
        }
        for (auto& h : hashes)
            h.vigente = false;
        return nuevo;
    }

    // Two stored values of a field in the arrival order: texts by their
    // bytes, the shorter one taken as padded with blanks.
    int CompararLlegada(int campo, quint32 a, quint32 b) const {
        const ColumnaCompacta& c = columnas[size_t(campo)];
        if (c.tipo != ftString && c.tipo != ftFixedChar && c.tipo != ftMemo)
            return Comparar(campo, a, b);
        // Nulls come first and are equal to each other, as in Comparar.
        const bool na = c.EsNulo(a), nb = c.EsNulo(b);
        if (na || nb)
            return na == nb ? 0 : (na ? -1 : 1);
        const TextoArena x = Texto(c, a), y = Texto(c, b);
        // One UTF-8 text is enough to compare both as QString, by UTF-16 units and with case,
        // since its bytes don't match Latin-1 ones.
        if (x.utf8 || y.utf8) {
            QString u = x.AQString(), v = y.AQString();
            while (u.endsWith(u' '))
                u.chop(1);
            while (v.endsWith(u' '))
                v.chop(1);
            const int r = u.compare(v);
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        const quint32 n = std::min(x.largo, y.largo);
        const int r = n == 0 ? 0 : std::memcmp(x.datos, y.datos, n);
        if (r != 0)
            return r < 0 ? -1 : 1;
        // The common part is equal, so what is left of the longer text is compared with blanks.
        // "ab" equals "ab  ", comes before "abc", and comes after "ab" followed by a tab, which is
        // below a blank.
        const bool xLarga = x.largo > y.largo;
        const TextoArena& larga = xLarga ? x : y;
        for (quint32 i = n; i < larga.largo; ++i) {
            const unsigned char ch = static_cast<unsigned char>(larga.datos[i]);
            if (ch != ' ')
                return (ch > ' ') == xLarga ? 1 : -1;
        }
        return 0;
    }

    // CompararValores of two stored values of a field, texts without regard to case.
    int Comparar(int campo, quint32 a, quint32 b) const {
        // Gives -1, 0 or 1. Unlike CompararLlegada, trailing blanks count here: of two texts equal
        // up to the shorter one's end, the shorter goes first.
        const ColumnaCompacta& c = columnas[size_t(campo)];
        const bool na = c.EsNulo(a), nb = c.EsNulo(b);
        if (na || nb)
            return na == nb ? 0 : (na ? -1 : 1);
        auto signo = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
        switch (c.tipo) {
        case ftSmallint:
        case ftInteger:
        case ftLargeint:
        case ftCurrency:
        // Money and dates are stored as integers whose order is that of the values, so they need
        // no conversion.
        case ftDate: return signo(Entero(c, a), Entero(c, b));
        case ftFloat: return signo(c.Leer<double>(a), c.Leer<double>(b));
        case ftBoolean: return signo(c.Leer<quint8>(a), c.Leer<quint8>(b));
        case ftDateTime: {
            // The time of day decides only between equal days.
            const int d = signo(c.Leer<qint64>(a), c.Leer<qint64>(b));
            return d != 0 ? d : signo(c.Leer<qint32>(a, 8), c.Leer<qint32>(b, 8));
        }
        case ftBlob: {
            const TextoArena x = Texto(c, a), y = Texto(c, b);
            const int r = std::memcmp(x.datos, y.datos, std::min(x.largo, y.largo));
            return r != 0 ? (r < 0 ? -1 : 1) : signo(x.largo, y.largo);
        }
        default: {
            const TextoArena x = Texto(c, a), y = Texto(c, b);
            if (x.utf8 || y.utf8) {
                const int r = x.AQString().compare(y.AQString(), Qt::CaseInsensitive);
                return r < 0 ? -1 : (r > 0 ? 1 : 0);
            }
            // Both texts are Latin-1, so they are compared without building a QString.
            const char16_t* plegado = TablaPlegado().c;
            const quint32 n = std::min(x.largo, y.largo);
            for (quint32 i = 0; i < n; ++i) {
                const char16_t p = plegado[static_cast<unsigned char>(x.datos[i])];
                const char16_t q = plegado[static_cast<unsigned char>(y.datos[i])];
                if (p != q)
                    return p < q ? -1 : 1;
            }
            return signo(x.largo, y.largo);
        }
        }
    }
};

namespace {

// FNV-1a over the UTF-16 units of a text, or over an integer.
constexpr quint64 kSemilla = 1469598103934665603ull;
constexpr quint64 kPrimo = 1099511628211ull;
// Takes the integer as four 16-bit units, the same step size used for characters.
inline quint64 Mezclar(quint64 h, quint64 v) {
    for (int i = 0; i < 4; ++i) {
        h ^= (v >> (16 * i)) & 0xffff;
        h *= kPrimo;
    }
    return h;
}
// The length goes in at the end to mark where a field stops; without it "ab" and "c" would hash as
// "a" and "bc" do.
inline quint64 MezclarTexto(quint64 h, QStringView s) {
    for (QChar c : s) {
        h ^= c.unicode();
        h *= kPrimo;
    }
    return Mezclar(h, quint64(s.size()));
}
// Stands for a null on both sides, in HashFila and in HashBuscado, so that a sought null finds
// stored ones.
constexpr quint64 kNulo = 0x9e3779b97f4a7c15ull;

// Must give the same number as HashBuscado for equal values, or searches would miss rows. If one
// changes, the other has to change with it.
quint64 HashFila(const AlmacenCompacto& al, const std::vector<int>& campos, quint32 f) {
    quint64 h = kSemilla;
    for (int campo : campos) {
        const ColumnaCompacta& c = al.columnas[size_t(campo)];
        if (c.EsNulo(f)) {
            h = Mezclar(h, kNulo);
            continue;
        }
        if (!EnArena(c.tipo)) {
            // Sign-extended to 64 bits, which matches toLongLong on the sought value.
            h = Mezclar(h, quint64(al.Entero(c, f)));
            continue;
        }
        const TextoArena t = al.Texto(c, f);
        if (t.utf8) {
            QString s = t.AQString();
            if (c.tipo == ftFixedChar)
                while (s.endsWith(u' '))
                    s.chop(1);
            h = MezclarTexto(h, s);
            continue;
        }
        // Fixed-length texts are stored padded, so the blanks are left out; the sought value has
        // to come without them too.
        const quint32 n = c.tipo == ftFixedChar ? t.SinBlancos() : t.largo;
        for (quint32 i = 0; i < n; ++i) {
            // A Latin-1 byte equals its UTF-16 unit, so this yields what MezclarTexto yields for
            // the same text, without making a QString.
            h ^= static_cast<unsigned char>(t.datos[i]);
            h *= kPrimo;
        }
        h = Mezclar(h, quint64(n));
    }
    return h;
}

// The values must be in the order of the fields given to HashFila, as the hash depends on it.
quint64 HashBuscado(const std::vector<QVariant>& buscados) {
    quint64 h = kSemilla;
    for (const QVariant& v : buscados) {
        if (!v.isValid() || v.isNull())
            h = Mezclar(h, kNulo);
        else if (v.typeId() == QMetaType::QString)
            h = MezclarTexto(h, *static_cast<const QString*>(v.constData()));
        else
            h = Mezclar(h, quint64(v.toLongLong()));
    }
    return h;
}

// Needs an empty slot. Both callers keep the table at most three quarters full, which also keeps
// the probes ending.
void AgregarAlHash(const AlmacenCompacto& al, HashCompacto& h, quint32 f) {
    const size_t mascara = h.tabla.size() - 1;
    size_t i = size_t(HashFila(al, h.campos, f)) & mascara;
    while (h.tabla[i] != 0)
        i = (i + 1) & mascara;
    h.tabla[i] = f + 1;
    ++h.entradas;
}

void ConstruirHash(const AlmacenCompacto& al, HashCompacto& h) {
    size_t tamano = 64;
    // Doubles until rows + 1 fill no more than three quarters. For 100 rows the goal is 404: 128 *
    // 3 = 384 falls short, so the table gets 256 slots.
    while (tamano * 3 < size_t(al.filas) * 4 + 4)
        tamano *= 2;
    h.tabla.assign(tamano, 0);
    h.entradas = 0;
    for (quint32 f = 0; f < al.filas; ++f)
        if (!al.Borrada(f))
            AgregarAlHash(al, h, f);
    h.vigente = true;
}

}  // namespace

}  // namespace detalle

using detalle::AlmacenCompacto;
using detalle::ColumnaCompacta;

TDataSetCompacto::TDataSetCompacto() = default;

TDataSetCompacto::~TDataSetCompacto() = default;

void TDataSetCompacto::CreateDataSet() {
    Close();
    Open();
}

void TDataSetCompacto::AbrirAlmacen() {
    // The order's field is looked up again by name at each opening, because SetOrden on a closed
    // data set keeps only the name.
    indiceOrden_ = -1;
    if (!campoOrden_.isEmpty()) {
        indiceOrden_ = IndiceCampo(campoOrden_);
        if (indiceOrden_ < 0 || Fields(indiceOrden_).Calculated()) {
            indiceOrden_ = -1;
            throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida,
                             QStringLiteral("El orden usa el campo %1, que no existe.").arg(campoOrden_));
        }
    }
    CompilarFiltro();
    // Filled before it replaces almacen_, and after the checks on order and filter, so an error in
    // those leaves the member as it was.
    auto al = std::make_unique<AlmacenCompacto>();
    al->columnas.resize(size_t(FieldCount()));
    for (int i = 0; i < FieldCount(); ++i) {
        al->columnas[size_t(i)].Reiniciar(Fields(i).DataType());
    }
    almacen_ = std::move(al);
    OlvidarCopias();
    ReconstruirVista();
}

void TDataSetCompacto::CerrarAlmacen() {
    almacen_.reset();
    vista_ = {};
    // Copies are recognised by row number alone; one left behind would pass for a row of the next
    // store.
    OlvidarCopias();
}

void TDataSetCompacto::EmptyDataSet() {
    ExigirActivo();
    // Done first, while the rows that a pending edit refers to still exist.
    Cancel();
    AlmacenCompacto& al = *almacen_;
    for (auto& c : al.columnas)
        c.Reiniciar(c.tipo);
    al.arena = {};
    al.borradas = {};
    al.filas = 0;
    // Must go to 0 together with the columns' data, so that the first new row reserves space
    // again.
    al.capacidad = 0;
    al.ordenes.clear();
    // The tables keep their fields and are filled again when next searched.
    for (auto& h : al.hashes)
        h.vigente = false;
    OlvidarCopias();
    ReconstruirVista();
    DatosReemplazados(0);
}

size_t TDataSetCompacto::BytesOcupados() const {
    if (!almacen_)
        return 0;
    const AlmacenCompacto& al = *almacen_;
    // Counts capacities, not sizes, so spare room shows up. The value copies in copias_ are not
    // included.
    size_t n = al.arena.capacity() + al.borradas.capacity() * 8 + vista_.capacity() * 4;
    for (const auto& c : al.columnas)
        n += c.datos.capacity() + c.distintos.capacity() + c.porValor.capacity() * 2 + c.nulos.capacity() * 8 +
             c.repetidos.Bytes();
    for (const auto& o : al.ordenes)
        n += o.second.capacity() * 4;
    for (const auto& h : al.hashes)
        n += h.tabla.capacity() * 4;
    return n;
}

// ---- Rows made into values ------------------------------------------------------------

const std::vector<QVariant>& TDataSetCompacto::Copiar(quint32 fisica) const {
    // The same row is often asked for several times running. The reference returned lasts until
    // its slot is used again, after as many other rows as there are copies, so callers that write
    // in between must copy the values.
    for (const Copia& c : copias_)
        if (c.fila == fisica)
            return c.valores;
    Copia& c = copias_[siguienteCopia_];
    // Slots are taken in turn, the oldest filled being replaced.
    siguienteCopia_ = (siguienteCopia_ + 1) % copias_.size();
    c.fila = fisica;
    const AlmacenCompacto& al = *almacen_;
    const int n = FieldCount();
    // A row's values lie in a column each: their places are asked for all
    // at once, then the texts', so that the memory is waited for twice, not
    // once a value.
    for (int i = 0; i < n; ++i) {
        const ColumnaCompacta& col = al.columnas[size_t(i)];
        __builtin_prefetch(col.Fila(fisica));
        __builtin_prefetch(&col.nulos[fisica >> 6]);
    }
    for (int i = 0; i < n; ++i) {
        const ColumnaCompacta& col = al.columnas[size_t(i)];
        // The place is read here, which is why the column bytes were requested in an earlier loop.
        // Nulls are skipped, as they have no text.
        if (detalle::EnArena(col.tipo) && !col.EsNulo(fisica))
            __builtin_prefetch(al.arena.data() + col.Leer<quint32>(fisica));
    }
    c.valores.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        c.valores[size_t(i)] = al.Leer(i, fisica);
    return c.valores;
}

void TDataSetCompacto::OlvidarCopia(quint32 fisica) const {
    // The mark is a number no stored row can have, given the limit in AgregarFila. Must follow
    // each write to a row, or readers would get the old values.
    for (Copia& c : copias_)
        if (c.fila == fisica)
            c.fila = 0xFFFFFFFFu;
}

void TDataSetCompacto::OlvidarCopias() const {
    for (Copia& c : copias_)
        c.fila = 0xFFFFFFFFu;
}

int TDataSetCompacto::NumeroRegistros() const { return int(vista_.size()); }

const std::vector<QVariant>& TDataSetCompacto::Registro(int fila) const { return Copiar(vista_.at(size_t(fila))); }

// ---- Order and filter --------------------------------------------------------------------

bool TDataSetCompacto::Menor(int campo, quint32 a, quint32 b) const {
    // A negative field means arrival order, where the row number alone decides.
    if (campo >= 0) {
        const int c = almacen_->Comparar(campo, a, b);
        if (c != 0)
            return c < 0;
    }
    // Ties go to the lower row number, so no two rows are equal and a binary search ends at one
    // exact row.
    return a < b;
}

// Binary search in the view, valid only while vista_ is sorted by the values now stored. Gives -1
// for a row the filter leaves out.
int TDataSetCompacto::Posicion(quint32 fisica) const {
    const int k = indiceOrden_;
    auto it = std::lower_bound(vista_.begin(), vista_.end(), fisica,
                               [this, k](quint32 x, quint32 y) { return Menor(k, x, y); });
    return it != vista_.end() && *it == fisica ? int(it - vista_.begin()) : -1;
}

// Where the row would be inserted. It must not be in the view when its values have changed, since
// a row out of place would mislead the search.
int TDataSetCompacto::PosicionNueva(quint32 fisica) const {
    const int k = indiceOrden_;
    return int(std::lower_bound(vista_.begin(), vista_.end(), fisica,
                                [this, k](quint32 x, quint32 y) { return Menor(k, x, y); }) -
               vista_.begin());
}

std::vector<quint32>& TDataSetCompacto::OrdenDe(int campo) {
    AlmacenCompacto& al = *almacen_;
    // Made on first demand and kept. The reference returned lasts only until another field's order
    // is added, as that may move the vector's elements.
    for (auto& o : al.ordenes)
        if (o.first == campo)
            return o.second;
    std::vector<quint32> filas;
    filas.reserve(al.filas);
    for (quint32 f = 0; f < al.filas; ++f)
        if (!al.Borrada(f))
            filas.push_back(f);
    auto menor = [this, campo](quint32 x, quint32 y) { return Menor(campo, x, y); };
    // Rows read by a statement that sorted them already take one pass.
    if (!std::is_sorted(filas.begin(), filas.end(), menor))
        std::sort(filas.begin(), filas.end(), menor);
    al.ordenes.emplace_back(campo, std::move(filas));
    return al.ordenes.back().second;
}

bool TDataSetCompacto::Pasa(quint32 fisica) const {
    // Without a filter the row's values aren't copied at all, which keeps rebuilding a large view
    // cheap.
    if (!Filtered())
        return true;
    const std::vector<QVariant>& fila = Copiar(fisica);
    // The expression is tried first; the filter event is asked only about rows that meet it.
    if (filtro_ && !filtro_->Vacia() && !filtro_->Cumple(fila))
        return false;
    return PasaFiltroEvento(fila);
}

void TDataSetCompacto::ReconstruirVista() {
    vista_.clear();
    if (!almacen_)
        return;
    const AlmacenCompacto& al = *almacen_;
    if (indiceOrden_ >= 0) {
        const std::vector<quint32>& orden = OrdenDe(indiceOrden_);
        if (!Filtered()) {
            // The view takes a copy, because the kept order must go on listing all live rows when
            // the view loses some.
            vista_ = orden;
            return;
        }
        for (quint32 f : orden)
            if (Pasa(f))
                vista_.push_back(f);
    } else {
        for (quint32 f = 0; f < al.filas; ++f)
            if (!al.Borrada(f) && Pasa(f))
                vista_.push_back(f);
    }
    vista_.shrink_to_fit();
}

void TDataSetCompacto::CompilarFiltro() {
    filtro_ = std::make_unique<detalle::Expresion>(detalle::CompilarFiltro(*this, TextoFiltro()));
}

void TDataSetCompacto::FiltroCambiado() {
    // While closed there are no rows to filter; AbrirAlmacen compiles the expression again on
    // opening.
    if (!Active()) {
        if (FieldCount() > 0)
            CompilarFiltro();
        return;
    }
    CheckBrowseMode();
    // Taken before the view changes, since it's read from the current position. It names a stored
    // row, so it's still good after the rebuild.
    const TBookmark marca = MarcaActual();
    CompilarFiltro();
    ReconstruirVista();
    DatosReemplazados(marca);
}

void TDataSetCompacto::SetOrden(const QString& campo) {
    // -1 is arrival order, chosen with an empty name. The field is checked before members change,
    // so a refused order leaves the current one in place.
    int indice = -1;
    if (!campo.isEmpty()) {
        const TField& f = FieldByName(campo);
        if (f.Calculated())
            throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida,
                             QStringLiteral("El orden no puede usar el campo calculado %1.").arg(campo));
        indice = f.Index();
    }
    // The name is enough; AbrirAlmacen finds the index.
    if (!Active()) {
        campoOrden_ = campo;
        return;
    }
    CheckBrowseMode();
    const TBookmark marca = MarcaActual();
    campoOrden_ = campo;
    indiceOrden_ = indice;
    ReconstruirVista();
    DatosReemplazados(marca);
}

// ---- Search ------------------------------------------------------------------------------------

bool TDataSetCompacto::LocalizarInicio(const QString& campo, const QString& texto) {
    ExigirActivo();
    const int k = FieldByName(campo).Index();
    if (texto.isEmpty())
        return false;
    CheckBrowseMode();
    const AlmacenCompacto& al = *almacen_;
    const ColumnaCompacta& c = al.columnas[size_t(k)];
    const bool esTexto = c.tipo == ftString || c.tipo == ftFixedChar || c.tipo == ftMemo;
    // A stored null reads as an empty text.
    auto valor = [&](quint32 f) -> QString {
        if (c.EsNulo(f))
            return {};
        if (esTexto)
            return al.Texto(c, f).AQString();
        return al.Leer(k, f).toString();
    };
    int fila = -1;
    // Binary search works only if the view is sorted by this very column; otherwise the rows are
    // tried one by one.
    if (esTexto && indiceOrden_ == k) {
        // The rows that begin with texto stand together from the first row not
        // below it. Latin-1 texts are compared where they are stored.
        bool sustitutos = false;
        std::u16string plegado;
        plegado.reserve(size_t(texto.size()));
        for (QChar ch : texto) {
            // Folding unit by unit can't handle a character made of two surrogates, so such a text
            // is compared through QString instead.
            sustitutos = sustitutos || ch.isSurrogate();
            plegado.push_back(ch.toCaseFolded().unicode());
        }
        const char16_t* tabla = detalle::TablaPlegado().c;
        // <0, 0 or >0 as the row's text compares with texto; *prefijo tells
        // whether it begins with it.
        auto comparar = [&](quint32 f, bool* prefijo) {
            // A null counts as an empty text and is below texto, which isn't empty here. That
            // agrees with nulls standing first in the view.
            const detalle::TextoArena t = c.EsNulo(f) ? detalle::TextoArena{} : al.Texto(c, f);
            if (t.utf8 || sustitutos) {
                const QString v = t.AQString();
                if (prefijo)
                    *prefijo = v.startsWith(texto, Qt::CaseInsensitive);
                return v.compare(texto, Qt::CaseInsensitive);
            }
            const size_t m = std::min(size_t(t.largo), plegado.size());
            for (size_t i = 0; i < m; ++i) {
                const char16_t a = tabla[static_cast<unsigned char>(t.datos[i])];
                if (a != plegado[i]) {
                    if (prefijo)
                        *prefijo = false;
                    return a < plegado[i] ? -1 : 1;
                }
            }
            if (prefijo)
                *prefijo = size_t(t.largo) >= plegado.size();
            // With the common part equal, the longer is the greater: "Marta" against "mar" gives 5
            // - 3 = 2, so it's not below.
            return int(t.largo) - int(plegado.size());
        };
        auto it =
            std::lower_bound(vista_.begin(), vista_.end(), 0, [&](quint32 f, int) { return comparar(f, nullptr) < 0; });
        bool prefijo = false;
        if (it != vista_.end()) {
            // Testing this row is enough: if it doesn't begin with texto, no later one does.
            comparar(*it, &prefijo);
            if (prefijo)
                fila = int(it - vista_.begin());
        }
    } else {
        // Without the matching order the first row of the view that fits is taken, at the cost of
        // reading each row before it.
        for (size_t i = 0; i < vista_.size(); ++i)
            if (valor(vista_[i]).startsWith(texto, Qt::CaseInsensitive)) {
                fila = int(i);
                break;
            }
    }
    if (fila < 0)
        return false;
    IrAFila(fila);
    return true;
}

std::vector<int> TDataSetCompacto::FilasQueEmpiezan(const QString& campo, const QString& prefijo) const {
    // Case counts here and nulls are left out, unlike LocalizarInicio. The result holds view
    // positions in ascending order; an empty prefix gives all rows with a value.
    ExigirActivo();
    const int k = FieldByName(campo).Index();
    const AlmacenCompacto& al = *almacen_;
    const ColumnaCompacta& c = al.columnas[size_t(k)];
    const bool esTexto = c.tipo == ftString || c.tipo == ftFixedChar || c.tipo == ftMemo;
    const QByteArray latin1 = prefijo.toLatin1();
    // toLatin1 replaces characters it can't hold, so only a text that survives the round trip may
    // be compared by bytes.
    const bool soloLatin1 = QString::fromLatin1(latin1) == prefijo;
    std::vector<int> filas;
    for (size_t i = 0; i < vista_.size(); ++i) {
        const quint32 f = vista_[i];
        if (c.EsNulo(f))
            continue;
        bool empieza = false;
        if (!esTexto) {
            empieza = al.Leer(k, f).toString().startsWith(prefijo);
        } else {
            const detalle::TextoArena t = al.Texto(c, f);
            // A UTF-8 row or a prefix outside Latin-1 goes through QString. In the other case the
            // length is checked first, so memcmp doesn't read past the text.
            empieza = t.utf8 || !soloLatin1 ? t.AQString().startsWith(prefijo)
                                            : t.largo >= quint32(latin1.size()) &&
                                                  std::memcmp(t.datos, latin1.constData(), size_t(latin1.size())) == 0;
        }
        if (empieza)
            filas.push_back(int(i));
    }
    return filas;
}

int TDataSetCompacto::BuscarFila(const std::vector<int>& campos, const QVariantList& valores,
                                 TLocateOptions opciones) const {
    // Limits memory and the work of keeping tables up to date on each new row; further field sets
    // fall back to the base class's search.
    constexpr size_t kMaximoHashes = 8;
    if (!almacen_ || !BusquedaConIndice(campos, opciones, vista_.size()))
        return TDataSet::BuscarFila(campos, valores, opciones);
    AlmacenCompacto& al = *almacen_;
    auto h = std::find_if(al.hashes.begin(), al.hashes.end(),
                          [&campos](const detalle::HashCompacto& x) { return x.campos == campos; });
    if (h == al.hashes.end()) {
        if (al.hashes.size() >= kMaximoHashes)
            return TDataSet::BuscarFila(campos, valores, opciones);
        al.hashes.emplace_back();
        h = al.hashes.end() - 1;
        h->campos = campos;
    }
    // Built only when a search needs it, so a run of edits costs one rebuild at most.
    if (!h->vigente)
        detalle::ConstruirHash(al, *h);
    std::vector<QVariant> buscados;
    if (!PrepararBuscados(campos, valores, buscados))
        return -1;
    const quint64 hash = detalle::HashBuscado(buscados);
    // A candidate is compared as a pass would compare it, so the table only
    // narrows the rows down.
    const size_t mascara = h->tabla.size() - 1;
    int primera = -1;
    for (size_t i = size_t(hash) & mascara; h->tabla[i] != 0; i = (i + 1) & mascara) {
        // Slots hold the row plus one. Neighbours in the probe chain may belong to other hashes,
        // so the full hash is compared before the dearer steps.
        const quint32 f = h->tabla[i] - 1;
        if (al.Borrada(f) || detalle::HashFila(al, campos, f) != hash)
            continue;
        const int p = Posicion(f);
        // The table has no useful order, so all matches are examined and the lowest view position
        // kept, the row a pass from the top would find. Rows outside the view have position -1.
        if (p >= 0 && (primera < 0 || p < primera) && Coincide(campos, buscados, opciones, p))
            primera = p;
    }
    return primera;
}

// ---- Storage -------------------------------------------------------------------------------------

int TDataSetCompacto::GrabarRegistro(std::vector<QVariant>&& buffer, int fila) {
    AlmacenCompacto& al = *almacen_;
    // Negative means a new row, otherwise fila is a view position. The result is the row's
    // position afterwards, or -1 when the filter hides it.
    if (fila < 0) {
        const quint32 f = al.AgregarFila();
        for (int i = 0; i < FieldCount(); ++i)
            al.Escribir(i, f, buffer[size_t(i)]);
        for (auto& [campo, orden] : al.ordenes) {
            // Copied to a plain variable because, before C++20, a lambda can't capture a
            // structured binding.
            const int k = campo;
            orden.insert(std::lower_bound(orden.begin(), orden.end(), f,
                                          [this, k](quint32 x, quint32 y) { return Menor(k, x, y); }),
                         f);
        }
        for (auto& h : al.hashes) {
            // The row is added only if the table stays at most three quarters full. With 64 slots
            // the 48th entry fits (192 <= 192); the 49th makes the table stale, to be rebuilt
            // larger.
            if (h.vigente && (size_t(h.entradas) + 1) * 4 <= h.tabla.size() * 3)
                detalle::AgregarAlHash(al, h, f);
            else
                h.vigente = false;
        }
        if (!Pasa(f))
            return -1;
        const int p = PosicionNueva(f);
        vista_.insert(vista_.begin() + p, f);
        return p;
    }
    const quint32 f = vista_.at(size_t(fila));
    // Copied by value, since the reference from Copiar wouldn't hold once the slot is used again.
    const std::vector<QVariant> viejos = Copiar(f);
    std::vector<bool> cambiados(size_t(FieldCount()), false);
    for (int i = 0; i < FieldCount(); ++i)
        if (!ValoresIdenticos(viejos[size_t(i)], buffer[size_t(i)])) {
            al.Escribir(i, f, buffer[size_t(i)]);
            cambiados[size_t(i)] = true;
        }
    // Must come before Pasa, which would otherwise filter by the old values.
    OlvidarCopia(f);
    for (auto& [campo, orden] : al.ordenes) {
        if (!cambiados[size_t(campo)])
            continue;
        // Searched one by one because the row already has its new value and so stands out of
        // order, where a binary search could miss it. It's there, as each order lists all live
        // rows.
        orden.erase(std::find(orden.begin(), orden.end(), f));
        const int k = campo;
        orden.insert(
            std::lower_bound(orden.begin(), orden.end(), f, [this, k](quint32 x, quint32 y) { return Menor(k, x, y); }),
            f);
    }
    for (auto& h : al.hashes)
        for (int c : h.campos)
            if (cambiados[size_t(c)])
                h.vigente = false;
    const bool mueve = indiceOrden_ >= 0 && cambiados[size_t(indiceOrden_)];
    // The row keeps its place when its sort value is the same and no filter could hide it.
    if (!mueve && !Filtered())
        return fila;
    // Taken out before PosicionNueva, which needs the rest of the view sorted.
    vista_.erase(vista_.begin() + fila);
    if (!Pasa(f))
        return -1;
    const int p = PosicionNueva(f);
    vista_.insert(vista_.begin() + p, f);
    return p;
}

void TDataSetCompacto::BorrarRegistro(int fila) {
    AlmacenCompacto& al = *almacen_;
    const quint32 f = vista_.at(size_t(fila));
    // The row is only marked: its bytes stay until Reordenar leaves it out, the other rows keep
    // their numbers, and hash tables need no change because searches check the mark.
    al.borradas[f >> 6] |= quint64(1) << (f & 63);
    vista_.erase(vista_.begin() + fila);
    for (auto& o : al.ordenes)
        o.second.erase(std::find(o.second.begin(), o.second.end(), f));
    OlvidarCopia(f);
}

void TDataSetCompacto::GuardarCalculados(int fila, const std::vector<QVariant>& buffer) {
    const quint32 f = vista_.at(size_t(fila));
    for (int i = 0; i < FieldCount(); ++i)
        if (Fields(i).Calculated())
            almacen_->Escribir(i, f, buffer[size_t(i)]);
    OlvidarCopia(f);
}

// The stored row plus one, which leaves 0 to mean no bookmark. Being independent of the view, it
// survives a change of order or filter, but not a renumbering of the rows.
TBookmark TDataSetCompacto::MarcaDe(int fila) const { return TBookmark(vista_.at(size_t(fila))) + 1; }

int TDataSetCompacto::FilaDeMarca(TBookmark marca) const {
    // Bookmarks from before the data set was emptied may lie past the last row. One of a deleted
    // or filtered row also gives -1.
    if (!almacen_ || marca == 0 || marca > almacen_->filas)
        return -1;
    const quint32 f = quint32(marca - 1);
    return almacen_->Borrada(f) ? -1 : Posicion(f);
}

// ---- Arrival order and refresh ------------------------------------------------------------

void TDataSetCompacto::SetLlegada(const QStringList& campos) {
    // Gathered apart so that a refused field leaves the previous order of arrival. The new one
    // takes effect at the next load; rows already held aren't moved now.
    std::vector<int> indices;
    for (const QString& campo : campos) {
        const TField& f = FieldByName(campo);
        if (f.Calculated())
            throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida,
                             QStringLiteral("El orden no puede usar el campo calculado %1.").arg(campo));
        indices.push_back(f.Index());
    }
    llegada_ = std::move(indices);
}

std::vector<quint32> TDataSetCompacto::OrdenarLlegada(quint32 primera, bool* ordenesVigentes) {
    *ordenesVigentes = true;
    AlmacenCompacto& al = *almacen_;
    // No arrival order is set, so rows stay as they came. An empty result means throughout that no
    // row changed its number.
    if (llegada_.empty())
        return {};
    auto menor = [&al, this](quint32 a, quint32 b) {
        for (int campo : llegada_) {
            const int c = al.CompararLlegada(campo, a, b);
            if (c != 0)
                return c < 0;
        }
        // Equal rows keep the sequence in which they were stored.
        return a < b;
    };
    std::vector<quint32> orden;
    orden.reserve(al.filas);
    for (quint32 f = 0; f < al.filas; ++f)
        if (!al.Borrada(f))
            orden.push_back(f);
    // orden is still ascending by row number here, so the first new row can be found by binary
    // search.
    const auto nuevas = std::lower_bound(orden.begin(), orden.end(), primera);
    // The rows already kept stand in the order: the new ones are merged in.
    if (std::is_sorted(orden.begin(), nuevas, menor)) {
        std::sort(nuevas, orden.end(), menor);
        std::inplace_merge(orden.begin(), nuevas, orden.end(), menor);
    } else {
        // Edits or a change of arrival fields may have left the kept rows unsorted. A full sort
        // can change their relative sequence, on which ties in the kept orders rest, hence the
        // false.
        std::sort(orden.begin(), orden.end(), menor);
        *ordenesVigentes = false;
    }
    // True when nothing was deleted and each row is already in its place; copying the columns
    // would then change nothing.
    bool quietas = orden.size() == al.filas;
    for (size_t i = 0; quietas && i < orden.size(); ++i)
        quietas = orden[i] == quint32(i);
    if (quietas)
        return {};
    OlvidarCopias();
    return al.Reordenar(orden, *ordenesVigentes);
}

void TDataSetCompacto::Reemplazar(const QStringList& campos, const std::vector<QVariantList>& claves,
                                  fb::Query& consulta) {
    ExigirActivo();
    CheckBrowseMode();
    std::vector<int> indices;
    for (const QString& campo : campos)
        indices.push_back(FieldByName(campo).Index());
    AlmacenCompacto& al = *almacen_;
    // The stored rows of the keys, found by a hash of their values.
    std::vector<std::vector<QVariant>> buscados;
    // Each hash leads to the indexes in buscados of the keys that have it, so the rows are passed
    // over once however many keys there are.
    QMultiHash<quint64, size_t> porHash;
    for (const QVariantList& valores : claves) {
        std::vector<QVariant> b;
        // A key that PrepararBuscados turns down takes no row away.
        if (PrepararBuscados(indices, valores, b)) {
            porHash.insert(detalle::HashBuscado(b), buscados.size());
            buscados.push_back(std::move(b));
        }
    }
    // Equal hashes don't prove equal values, so the fields are compared. Fixed-length texts lose
    // their padding first, as they did in HashFila.
    auto iguales = [&](quint32 f, const std::vector<QVariant>& b) {
        for (size_t i = 0; i < indices.size(); ++i) {
            QVariant v = al.Leer(indices[i], f);
            if (Fields(indices[i]).DataType() == ftFixedChar && !v.isNull()) {
                QString t = v.toString();
                while (t.endsWith(u' '))
                    t.chop(1);
                v = t;
            }
            if (!ValoresIdenticos(v, b[i]))
                return false;
        }
        return true;
    };
    std::vector<quint32> quitadas;
    if (!buscados.empty())
        for (quint32 f = 0; f < al.filas; ++f) {
            if (al.Borrada(f))
                continue;
            const quint64 h = detalle::HashFila(al, indices, f);
            for (auto it = porHash.constFind(h); it != porHash.cend() && it.key() == h; ++it)
                if (iguales(f, buscados[*it])) {
                    quitadas.push_back(f);
                    // Lists a row once even if two equal keys match it.
                    break;
                }
        }
    auto marcar = [&al, &quitadas](bool borrada) {
        for (quint32 f : quitadas) {
            const quint64 bit = quint64(1) << (f & 63);
            al.borradas[f >> 6] = borrada ? (al.borradas[f >> 6] | bit) : (al.borradas[f >> 6] & ~bit);
        }
    };
    // Rows from this number on will be the ones the query brings.
    const quint32 primera = al.filas;
    // Marked before the load but without touching the orders, so that if it fails, clearing the
    // marks is enough to bring the rows back; Anexar removes its own rows.
    marcar(true);
    try {
        Anexar(consulta, MapaColumnas(consulta));
    } catch (...) {
        marcar(false);
        throw;
    }
    // Only after the load has succeeded. The orders have to be rid of deleted rows before new ones
    // are merged in.
    for (auto& o : al.ordenes)
        o.second.erase(std::remove_if(o.second.begin(), o.second.end(), [&al](quint32 f) { return al.Borrada(f); }),
                       o.second.end());
    bool vigentes = false;
    const std::vector<quint32> nuevo = OrdenarLlegada(primera, &vigentes);
    // Reordenar already leaves the columns at their exact size.
    if (nuevo.empty())
        al.Ajustar();
    // The new rows merged into every order still kept.
    std::vector<quint32> nuevas;
    // After a reordering al.filas no longer counts the old numbers, so nuevo.size() sets the end.
    // With 10 rows, 2 replaced and 2 new, primera is 10, nuevo has 12 entries, and the new rows
    // are nuevo[10] and nuevo[11].
    for (quint32 f = primera; f < quint32(nuevo.empty() ? al.filas : nuevo.size()); ++f)
        nuevas.push_back(nuevo.empty() ? f : nuevo[f]);
    for (auto& [campo, orden] : al.ordenes) {
        const int k = campo;
        auto menor = [this, k](quint32 x, quint32 y) { return Menor(k, x, y); };
        // Sorted again for each field. Merging two sorted lists avoids sorting the whole order,
        // which matters when few rows are replaced among many.
        std::sort(nuevas.begin(), nuevas.end(), menor);
        std::vector<quint32> unidas;
        unidas.reserve(orden.size() + nuevas.size());
        std::merge(orden.begin(), orden.end(), nuevas.begin(), nuevas.end(), std::back_inserter(unidas), menor);
        orden.swap(unidas);
    }
    for (auto& h : al.hashes)
        h.vigente = false;
    OlvidarCopias();
    ReconstruirVista();
    // 0 because row numbers may have changed, so an earlier bookmark could name another row.
    DatosReemplazados(0);
}

// ---- Image ----------------------------------------------------------------------------------------

namespace {

// Carries the pointer size and the byte order, because the vectors are written as they lie in
// memory and an image made with others couldn't be read.
constexpr char kMarcaImagen[8] = {
    'Q', 'V', 'D', 'S', 'C', '1', char(sizeof(void*)), char(Q_BYTE_ORDER == Q_LITTLE_ENDIAN)};

// Appends values in the machine's own layout, with lengths before texts and vectors. It writes no
// names or tags, so the reader must ask for the same things in the same sequence.
class EscritorImagen {
public:
    explicit EscritorImagen(QByteArray& b) : b_(b) {}
    void Bytes(const void* p, size_t n) { b_.append(static_cast<const char*>(p), qsizetype(n)); }
    void U32(quint32 v) { Bytes(&v, sizeof v); }
    void U64(quint64 v) { Bytes(&v, sizeof v); }
    void Texto(const QString& t) {
        const QByteArray u = t.toUtf8();
        U32(quint32(u.size()));
        Bytes(u.constData(), size_t(u.size()));
    }
    template <typename T>
    void Vector(const std::vector<T>& v) {
        // Counts elements, not bytes; the reader multiplies by the size of the same T.
        U64(v.size());
        Bytes(v.data(), v.size() * sizeof(T));
    }

private:
    QByteArray& b_;
};

// Reads in sequence what EscritorImagen wrote, checking each length against the bytes left and
// throwing when they don't suffice. It refers to the byte array without copying it, so that must
// outlive it.
class LectorImagen {
public:
    explicit LectorImagen(const QByteArray& b) : b_(b) {}
    [[noreturn]] static void Fallar() {
        throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida,
                         QStringLiteral("La imagen del conjunto de datos no es válida."));
    }
    void Bytes(void* p, size_t n) {
        // lugar_ doesn't pass the size, so the subtraction can't wrap; comparing lugar_ + n
        // instead could overflow.
        if (n > size_t(b_.size()) - lugar_)
            Fallar();
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (n > 0)
            std::memcpy(p, b_.constData() + lugar_, n);
        lugar_ += n;
    }
    quint32 U32() {
        quint32 v;
        Bytes(&v, sizeof v);
        return v;
    }
    quint64 U64() {
        quint64 v;
        Bytes(&v, sizeof v);
        return v;
    }
    QString Texto() {
        const quint32 n = U32();
        if (n > size_t(b_.size()) - lugar_)
            Fallar();
        const QString t = QString::fromUtf8(b_.constData() + lugar_, qsizetype(n));
        lugar_ += n;
        return t;
    }
    template <typename T>
    std::vector<T> Vector() {
        const quint64 n = U64();
        // Dividing avoids the overflow that n * sizeof(T) could have, and the test comes before
        // memory is asked for.
        if (n > (size_t(b_.size()) - lugar_) / sizeof(T))
            Fallar();
        std::vector<T> v(static_cast<size_t>(n));
        Bytes(v.data(), size_t(n) * sizeof(T));
        return v;
    }
    bool AlFinal() const { return lugar_ == size_t(b_.size()); }

private:
    const QByteArray& b_;
    size_t lugar_ = 0;
};

}  // namespace

QByteArray TDataSetCompacto::Imagen() const {
    ExigirActivo();
    const AlmacenCompacto& al = *almacen_;
    QByteArray b;
    EscritorImagen e(b);
    // The sequence from here to the end is the format, and CargarImagen follows it step by step; a
    // change in one needs the same change in the other.
    e.Bytes(kMarcaImagen, sizeof kMarcaImagen);
    e.U32(quint32(FieldCount()));
    for (int i = 0; i < FieldCount(); ++i) {
        e.Texto(Fields(i).FieldName());
        e.U32(quint32(Fields(i).DataType()));
        e.U32(quint32(Fields(i).Size()));
        e.U32(Fields(i).Calculated() ? 1 : 0);
    }
    e.U32(al.filas);
    for (const ColumnaCompacta& c : al.columnas) {
        e.U32(c.codificada ? 1 : 0);
        // Spare capacity is left out. Deleted rows are written with their marks, so row numbers,
        // and the orders that use them, stay as they are. Hashes and lookups aren't written, as
        // they can be made again.
        std::vector<unsigned char> datos(c.datos.begin(), c.datos.begin() + std::ptrdiff_t(al.filas * c.AnchoFila()));
        e.Vector(datos);
        e.Vector(c.distintos);
        std::vector<quint64> nulos(c.nulos.begin(), c.nulos.begin() + std::ptrdiff_t((al.filas + 63) / 64));
        e.Vector(nulos);
    }
    e.Vector(al.arena);
    std::vector<quint64> borradas(al.borradas.begin(), al.borradas.begin() + std::ptrdiff_t((al.filas + 63) / 64));
    e.Vector(borradas);
    e.U32(quint32(al.ordenes.size()));
    for (const auto& [campo, orden] : al.ordenes) {
        e.U32(quint32(campo));
        e.Vector(orden);
    }
    return b;
}

void TDataSetCompacto::CargarImagen(const QByteArray& imagen) {
    // Everything is read into a separate store and checked there, so a refused image leaves the
    // rows in memory untouched.
    LectorImagen l(imagen);
    char marca[sizeof kMarcaImagen];
    l.Bytes(marca, sizeof marca);
    if (std::memcmp(marca, kMarcaImagen, sizeof marca) != 0 || l.U32() != quint32(FieldCount()))
        LectorImagen::Fallar();
    for (int i = 0; i < FieldCount(); ++i)
        if (l.Texto() != Fields(i).FieldName() || l.U32() != quint32(Fields(i).DataType()) ||
            l.U32() != quint32(Fields(i).Size()) || l.U32() != (Fields(i).Calculated() ? 1u : 0u))
            LectorImagen::Fallar();
    auto al = std::make_unique<AlmacenCompacto>();
    const quint32 filas = l.U32();
    const size_t palabras = (size_t(filas) + 63) / 64;
    al->columnas.resize(size_t(FieldCount()));
    for (int i = 0; i < FieldCount(); ++i) {
        ColumnaCompacta& c = al->columnas[size_t(i)];
        // Sets the type and width that the checks and AnchoFila rely on; the vectors are then
        // replaced by those of the image.
        c.Reiniciar(Fields(i).DataType());
        c.codificada = l.U32() != 0;
        c.datos = l.Vector<unsigned char>();
        c.distintos = l.Vector<unsigned char>();
        c.nulos = l.Vector<quint64>();
        const size_t distintos = c.distintos.size() / size_t(c.ancho);
        // The sizes must fit the row count, as later reads check no bounds. A coded column needs
        // from 1 to 256 whole values, a plain one none: 500 rows of 8 bytes need 500 bytes coded
        // or 4000 plain.
        if (c.datos.size() != size_t(filas) * c.AnchoFila() || c.nulos.size() != palabras ||
            (c.codificada
                 ? distintos == 0 || distintos > ColumnaCompacta::kCodigos || c.distintos.size() % size_t(c.ancho) != 0
                 : !c.distintos.empty()))
            LectorImagen::Fallar();
        // Number 0 has to be the all-zero value, since nulls and new rows are given it without
        // being written.
        if (c.codificada &&
            std::any_of(c.distintos.begin(), c.distintos.begin() + c.ancho, [](unsigned char b) { return b != 0; }))
            LectorImagen::Fallar();
        // A number without a value would make En point past distintos.
        if (c.codificada)
            for (unsigned char n : c.datos)
                if (n >= distintos)
                    LectorImagen::Fallar();
        c.Reindexar();
    }
    al->arena = l.Vector<char>();
    al->borradas = l.Vector<quint64>();
    if (al->borradas.size() != palabras)
        LectorImagen::Fallar();
    al->filas = al->capacidad = filas;
    // Every text place must lie in the arena, its length too.
    for (const ColumnaCompacta& c : al->columnas) {
        if (!detalle::EnArena(c.tipo))
            continue;
        for (quint32 f = 0; f < filas; ++f) {
            if (c.EsNulo(f))
                continue;
            // Walks the header as TextoEn does, but with limits: it must not run past the arena
            // nor beyond six groups, and the text must fit in what remains. Null rows are skipped,
            // as their place isn't read.
            size_t p = c.Leer<quint32>(f);
            quint64 cabeza = 0;
            int corrimiento = 0;
            unsigned char byte = 0x80;
            while (byte & 0x80) {
                if (p >= al->arena.size() || corrimiento > 35)
                    LectorImagen::Fallar();
                byte = static_cast<unsigned char>(al->arena[p++]);
                cabeza |= quint64(byte & 0x7f) << corrimiento;
                corrimiento += 7;
            }
            if ((cabeza >> 1) > al->arena.size() - p)
                LectorImagen::Fallar();
        }
    }
    quint32 vivas = 0;
    for (quint32 f = 0; f < filas; ++f)
        vivas += al->Borrada(f) ? 0 : 1;
    const quint32 ordenes = l.U32();
    for (quint32 i = 0; i < ordenes; ++i) {
        const quint32 campo = l.U32();
        std::vector<quint32> orden = l.Vector<quint32>();
        // Having as many entries as live rows, none repeated and none deleted, means that each
        // live row is listed exactly once. GrabarRegistro and BorrarRegistro count on finding
        // their row there.
        if (campo >= quint32(FieldCount()) || Fields(int(campo)).Calculated() || orden.size() != vivas)
            LectorImagen::Fallar();
        std::vector<bool> vista(filas, false);
        for (quint32 f : orden) {
            if (f >= filas || al->Borrada(f) || vista[f])
                LectorImagen::Fallar();
            vista[f] = true;
        }
        al->ordenes.emplace_back(int(campo), std::move(orden));
    }
    // Bytes left over mean that the image isn't what was expected.
    if (!l.AlFinal())
        LectorImagen::Fallar();
    // Opening makes an empty store and resolves the order and filter; that store is then replaced
    // by the one from the image.
    if (!Active())
        Open();
    CheckBrowseMode();
    almacen_ = std::move(al);
    OlvidarCopias();
    ReconstruirVista();
    DatosReemplazados(0);
}

// ---- Loading ---------------------------------------------------------------------------------------

std::vector<std::pair<int, int>> TDataSetCompacto::MapaColumnas(fb::Query& consulta) const {
    const std::vector<fb::DescripcionCampo> columnas = consulta.Columnas();
    std::vector<std::pair<int, int>> mapa;  // field, column
    for (size_t c = 0; c < columnas.size(); ++c) {
        // The alias goes before the column's own name. Columns without a field are ignored, and of
        // two that name the same field the first is used. Calculated fields take nothing from the
        // query.
        const TField* f = FindField(columnas[c].alias.isEmpty() ? columnas[c].nombre : columnas[c].alias);
        if (f && !f->Calculated() &&
            std::none_of(mapa.begin(), mapa.end(), [&](const auto& m) { return m.first == f->Index(); }))
            mapa.emplace_back(f->Index(), int(c));
    }
    return mapa;
}

void TDataSetCompacto::CargarConsulta(fb::Query& consulta) {
    std::vector<std::pair<int, int>> mapa;  // field, column
    // With no fields defined, the query's columns define them, one each, and the map is made
    // directly instead of by name.
    if (!Active() && FieldCount() == 0) {
        const std::vector<fb::DescripcionCampo> columnas = consulta.Columnas();
        for (size_t c = 0; c < columnas.size(); ++c) {
            const QString base = (columnas[c].alias.isEmpty() ? columnas[c].nombre : columnas[c].alias).trimmed();
            QString nombre = base.isEmpty() ? QStringLiteral("CAMPO") : base;
            // Repeated names get a number: three unnamed columns become CAMPO, CAMPO_1 and
            // CAMPO_2.
            for (int n = 1; FindField(nombre); ++n)
                nombre = (base.isEmpty() ? QStringLiteral("CAMPO") : base) + QStringLiteral("_%1").arg(n);
            int tamano = 0;
            const TFieldType tipo = TipoDeColumna(columnas[c], tamano);
            mapa.emplace_back(AddField(nombre, tipo, tamano).Index(), int(c));
        }
    } else {
        mapa = MapaColumnas(consulta);
    }
    // After the fields exist, because AbrirAlmacen creates a column for each of them.
    if (!Active())
        Open();
    CheckBrowseMode();
    AlmacenCompacto& al = *almacen_;
    // Rows already held are kept and the query's are added behind them.
    const quint32 primera = al.filas;
    Anexar(consulta, mapa);
    bool vigentes = false;
    const bool movidas = !OrdenarLlegada(primera, &vigentes).empty();
    al.Ajustar();
    // The kept orders and hashes are made again for the new rows when next used.
    al.ordenes.clear();
    for (auto& h : al.hashes)
        h.vigente = false;
    // Read before the view is rebuilt. If rows were renumbered, the old bookmark would name a
    // different one, so the position is given up.
    const TBookmark marca = movidas ? 0 : MarcaActual();
    OlvidarCopias();
    ReconstruirVista();
    DatosReemplazados(marca);
}

void TDataSetCompacto::Anexar(fb::Query& consulta, const std::vector<std::pair<int, int>>& mapa) {
    const std::vector<fb::DescripcionCampo> columnas = consulta.Columnas();
    // How each column is read: texts as the bytes the row holds, integers and
    // doubles as they are, the rest as CargarConsulta of a TClientDataSet
    // reads it (the column's value converted by the field).
    enum class Lectura { Texto, Entero, Real, General };
    struct Plan {
        int campo, columna;
        Lectura lectura;
        bool moneda;
    };
    std::vector<Plan> planes;
    // How to read each column is decided once for the whole query, which leaves only a switch for
    // each value.
    for (const auto& [campo, columna] : mapa) {
        const fb::DescripcionCampo& d = columnas[size_t(columna)];
        const TFieldType tipo = Fields(campo).DataType();
        const bool entera =
            d.tipo == fb::TipoCampo::Smallint || d.tipo == fb::TipoCampo::Integer || d.tipo == fb::TipoCampo::Bigint;
        Lectura l = Lectura::General;
        if ((tipo == ftString || tipo == ftFixedChar || tipo == ftMemo) &&
            (d.tipo == fb::TipoCampo::Char || d.tipo == fb::TipoCampo::Varchar))
            l = Lectura::Texto;
        else if ((tipo == ftSmallint || tipo == ftInteger || tipo == ftLargeint) && entera && d.escala == 0)
            l = Lectura::Entero;
        else if (tipo == ftFloat && d.tipo == fb::TipoCampo::Double)
            l = Lectura::Real;
        // Whole numbers with a scale of up to Moneda::Decimales decimals are read as Moneda; the
        // rest of the general ones as a plain variant.
        planes.push_back({campo, columna, l, entera && d.escala < 0 && -d.escala <= Moneda::Decimales});
    }

    AlmacenCompacto& al = *almacen_;
    // What the catch needs to undo a load that fails halfway, even after many rows.
    const quint32 filasAntes = al.filas;
    const size_t arenaAntes = al.arena.size();
    std::vector<QVariant> calculo;
    try {
        // Reads from the query's current row, so rows already consumed are not loaded.
        for (; !consulta.Eof(); consulta.Next()) {
            const quint32 f = al.AgregarFila();
            for (const Plan& p : planes) {
                const fb::Field campo = consulta.FieldAt(p.columna);
                // AgregarFila gives rows that are null already, so there's nothing to write.
                if (campo.IsNull())
                    continue;
                ColumnaCompacta& c = al.columnas[size_t(p.campo)];
                const TField& destino = Fields(p.campo);
                switch (p.lectura) {
                case Lectura::Texto: {
                    // Latin-1 bytes, a character each: cut and padded as Convertir does.
                    QByteArray b = campo.AsBytes();
                    // Size counts characters, which here are bytes. Memos have no limit; with Size
                    // 5 a fixed-length "ab" becomes "ab" and three blanks.
                    if (c.tipo != ftMemo && b.size() > destino.Size())
                        b.truncate(destino.Size());
                    if (c.tipo == ftFixedChar && b.size() < destino.Size())
                        b.append(destino.Size() - b.size(), ' ');
                    c.Escribir<quint32>(f, al.Guardar(c, b.constData(), quint32(b.size()), false));
                    c.FijarNulo(f, false);
                    break;
                }
                case Lectura::Entero: {
                    const qint64 n = campo.AsInt64();
                    // Checked before the narrowing cast, which would silently turn 40000 into a
                    // negative smallint.
                    const bool cabe = c.tipo == ftSmallint ? n >= std::numeric_limits<qint16>::min() &&
                                                                 n <= std::numeric_limits<qint16>::max()
                                      : c.tipo == ftInteger ? n >= std::numeric_limits<qint32>::min() &&
                                                                  n <= std::numeric_limits<qint32>::max()
                                                            : true;
                    if (!cabe)
                        destino.Convertir(QVariant(qlonglong(n)));  // raises ValorNoValido
                    if (c.tipo == ftSmallint)
                        c.Escribir<qint16>(f, qint16(n));
                    else if (c.tipo == ftInteger)
                        c.Escribir<qint32>(f, qint32(n));
                    else
                        c.Escribir<qint64>(f, n);
                    c.FijarNulo(f, false);
                    break;
                }
                case Lectura::Real: {
                    const double d = campo.AsDouble();
                    // Infinities and NaN are refused. A NaN would also break the sorting, as it's
                    // neither below nor above other numbers.
                    if (!std::isfinite(d))
                        destino.Convertir(QVariant(d));  // raises ValorNoValido
                    c.Escribir<double>(f, d);
                    c.FijarNulo(f, false);
                    break;
                }
                case Lectura::General:
                    al.Escribir(p.campo, f,
                                destino.Convertir(p.moneda ? campo.AsMoneda().AVariant() : campo.AsVariant()));
                    break;
                }
            }
            // Done once the row's other fields are stored, since the calculation takes them from
            // there. The buffer is reused from row to row, and only the calculated fields are
            // written back.
            if (HayCalculados()) {
                calculo.resize(size_t(FieldCount()));
                for (int i = 0; i < FieldCount(); ++i)
                    calculo[size_t(i)] = al.Leer(i, f);
                CalcularEn(calculo);
                for (int i = 0; i < FieldCount(); ++i)
                    if (Fields(i).Calculated())
                        al.Escribir(i, f, calculo[size_t(i)]);
            }
        }
    } catch (...) {
        // Removes the new rows and their texts. Distinct values they added to a column stay, and a
        // column that turned plain remains plain; both are still correct for the rows that are
        // left.
        al.Truncar(filasAntes, arenaAntes);
        throw;
    }
}

}  // namespace datos
