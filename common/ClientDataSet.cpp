/*
 * Keeps a data set's rows in memory and writes them to a binary format. The rows live in an
 * Almacen that a data set shares with its clones; each set has its own view, vista_, with pointers
 * to the rows its filter passes, in its own order. GrabarRegistro and BorrarRegistro update the
 * store, its unique keys and search hashes, and the view and totals of each cursor; Cargar stores
 * many rows and rebuilds the views once. Order, filter and aggregates are compiled against the
 * fields before a store is attached, which AbrirAlmacen does.
 */
#include "common/ClientDataSet.h"

#include "common/ExpresionDataSet.h"
#include "common/Formatos.h"
#include "platform/Firebird.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include <openssl/evp.h>
#include <zlib.h>

namespace datos {

namespace detalle {

// The id stays with the row for life and serves as its bookmark, while orden is a sorting position
// that Renumerar may change. Ids start at 1, so 0 is free to mean no row.
struct RegistroCds {
    quint64 id = 0;
    qint64 orden = 0;
    std::vector<QVariant> valores;
    // The row's data fields in the file format, kept by AnexarDatos and
    // dropped when the row changes; empty until then.
    std::string codificada;
};

// A unique key of the shared rows: the text of the key's values per row.
struct Unico {
    QString nombre;
    std::vector<int> campos;
    bool sinMayusculas = false;
    // From the key's text to the id of the row that holds it. The id lets ComprobarUnicos accept a
    // row posted again with its own key.
    QHash<QString, quint64> claves;
};

// The rows by the values of a Locate's fields (integers and texts), kept
// at every change like the unique keys, so that finding a line's row in a
// set of thousands does not pass over them.
struct Busqueda {
    std::vector<int> campos;
    std::vector<bool> fijos;  // fixed-length texts compare without their trailing blanks
    QMultiHash<QString, RegistroCds*> filas;

    // Makes one text from the fields' values. The character 0x1f closes each field, so that "AB"
    // and "C" do not give the same text as "A" and "BC", and the character 1 stands for a null,
    // which keeps it apart from an empty text. The values come through a callable, so stored rows
    // and the values being sought are turned into text by the same code.
    template <typename Valor>
    QString Clave(Valor valor) const {
        QString k;
        for (size_t i = 0; i < campos.size(); ++i) {
            const QVariant& v = valor(i);
            if (v.isNull() || !v.isValid()) {
                k += QChar(1);
            } else {
                QString t = v.toString();
                if (fijos[i])
                    while (t.endsWith(u' '))
                        t.chop(1);
                k += t;
            }
            k += QChar(0x1f);
        }
        return k;
    }
    QString ClaveFila(const RegistroCds& r) const {
        return Clave([&](size_t i) -> const QVariant& { return r.valores[size_t(campos[i])]; });
    }
    void Agregar(RegistroCds* r) { filas.insert(ClaveFila(*r), r); }
    // The entry is found through the row's present values, so this must run before they are
    // replaced; afterwards the old entry would stay in the hash.
    void Quitar(RegistroCds* r) { filas.remove(ClaveFila(*r), r); }
};

// The rows that one data set and its clones share.
struct Almacen {
    // The gap between neighbouring rows, 1,048,576. Inserting again and again before the same row
    // halves it each time, so about twenty insertions fit before Renumerar is needed.
    static constexpr qint64 kPaso = qint64(1) << 20;

    // Owns the rows. The views, porId and the search hashes hold plain pointers, which stay good
    // while the vector grows or shifts because each row has its own allocation.
    std::vector<std::unique_ptr<RegistroCds>> filas;  // in insertion order (by orden)
    QHash<quint64, RegistroCds*> porId;
    quint64 siguienteId = 1;
    // The open data sets on these rows, not owned: each enters in Conectar and leaves in
    // Desconectar, and every change to the rows is passed on to all of them.
    std::vector<TClientDataSet*> cursores;
    std::vector<Unico> unicos;
    std::vector<Busqueda> busquedas;
    // The file's field list, kept by AnexarDatos (the fields do not change
    // while the rows exist), and its CRC-32.
    std::string cabecera;
    quint32 crcCabecera = 0;
    // The data fields the field list names, with their types, in its order.
    std::vector<std::pair<int, TFieldType>> camposDatos;
    // Joins the CRC over the rows' bytes (their length mostly stays from
    // one writing to the next).
    TUnionCrc32 unionFilas;
    // Per row of the last AnexarDatos, in order: the row and the CRC-32 of
    // the rows' bytes up to it, so that a writing reads again only the
    // bytes from its first row changed or moved since.
    std::vector<std::pair<const RegistroCds*, quint32>> crcFilas;

    // Binary search for the first row whose orden is not below the one given; for the orden of a
    // stored row that is the row's own index. It relies on filas being sorted by orden, so
    // insertions must go to the place it returns.
    qsizetype Lugar(qint64 orden) const {
        return std::lower_bound(filas.begin(), filas.end(), orden,
                                [](const std::unique_ptr<RegistroCds>& r, qint64 o) { return r->orden < o; }) -
               filas.begin();
    }
    // Spreads the rows evenly again without changing their sequence, so the views sorted by Menor,
    // which uses orden to break ties, remain in order.
    void Renumerar() {
        for (size_t i = 0; i < filas.size(); ++i)
            filas[i]->orden = qint64(i + 1) * kPaso;
    }
    // A place in the insertion order before the row antes (at the end when null).
    qint64 OrdenAntes(const RegistroCds* antes) {
        // An empty store starts at kPaso rather than 0, which leaves room to insert before its
        // first row.
        if (!antes)
            return filas.empty() ? kPaso : filas.back()->orden + kPaso;
        qsizetype i = Lugar(antes->orden);
        qint64 previo = i == 0 ? 0 : filas[size_t(i - 1)]->orden;
        // Two positions less than 2 apart have no whole number between them. Renumbering changes
        // both ends, so they are read again.
        if (antes->orden - previo < 2) {
            Renumerar();
            i = Lugar(antes->orden);
            previo = i == 0 ? 0 : filas[size_t(i - 1)]->orden;
        }
        // The middle of the gap: between 1048576 and 2097152 the new row gets 1572864, and before
        // a first row at 1048576 it gets 524288.
        return previo + (antes->orden - previo) / 2;
    }
};

// The text by which two rows count as repeated. Trailing blanks are dropped, so "A" and "A  "
// collide, and so do two nulls in the same field. Insertion, change and removal must all go
// through here with the same Unico, or the entries in claves would not be found again.
QString ClaveUnica(const Unico& u, const std::vector<QVariant>& valores) {
    QString k;
    for (int c : u.campos) {
        const QVariant& v = valores[size_t(c)];
        if (v.isNull()) {
            k += QChar(1);
        } else if (v.typeId() == QMetaType::Double) {
            // Seventeen significant digits tell any two different doubles apart; the shorter
            // default text could make distinct values look repeated.
            k += QString::number(v.toDouble(), 'g', 17);
        } else {
            QString t = v.toString();
            while (t.endsWith(u' '))
                t.chop(1);
            k += u.sinMayusculas ? t.toUpper() : t;
        }
        k += QChar(0x1f);
    }
    return k;
}

}  // namespace detalle

using detalle::Almacen;
using detalle::RegistroCds;

namespace {

const char kMagia[] = "QUORVI-CDS";
// Leaves out the terminating zero of the literal, which is not written to the file.
constexpr int kLargoMagia = 10;
constexpr int kLargoHash = 32;

// The SHA-256 of a file's contents.
QByteArray Resumen(QByteArrayView datos) {
    QByteArray resumen(kLargoHash, Qt::Uninitialized);
    unsigned int largo = 0;
    // OpenSSL reports success with 1; the length is checked too, since callers count on exactly
    // kLargoHash bytes at the end of a file.
    if (EVP_Digest(datos.data(), size_t(datos.size()), reinterpret_cast<unsigned char*>(resumen.data()), &largo,
                   EVP_sha256(), nullptr) != 1 ||
        largo != unsigned(kLargoHash))
        throw ErrorDatos(ErrorDatos::Tipo::ArchivoEscritura,
                         QStringLiteral("No se pudo calcular el resumen de los datos."));
    return resumen;
}

ErrorDatos ArchivoNoValido(const QString& nombre, const QString& motivo) {
    return ErrorDatos(ErrorDatos::Tipo::ArchivoNoValido, nombre.isEmpty()
                                                             ? QStringLiteral("Los datos %1.").arg(motivo)
                                                             : QStringLiteral("El archivo %1 %2.").arg(nombre, motivo));
}

// zlib's CRC-32 of n bytes at b, continuing crc.
quint32 Crc32(quint32 crc, const char* b, size_t n) {
    // Calls can be chained: the result for a first piece, passed as crc with a second piece, gives
    // the CRC of both together. AnexarDatos builds its running values this way.
    return quint32(crc32_z(crc, reinterpret_cast<const Bytef*>(b), n));
}

// ---- Writing and reading the file's pieces ---------------------------------------------

// The bytes of a file being made, appended to plain memory.
class Escritor {
public:
    explicit Escritor(std::string& datos) : datos_(datos) {}
    void Byte(quint8 v) { datos_.push_back(char(v)); }
    void Crudo(const char* b, size_t n) { datos_.append(b, n); }
    template <typename T>
    void Entero(T v) {
        // Numbers go out most significant byte first whatever the machine, and
        // LectorArchivo::Entero turns them back.
        char b[sizeof(T)];
        qToBigEndian(v, b);
        datos_.append(b, sizeof(T));
    }
    void Real(double v) {
        quint64 bits;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof v);
        Entero<quint64>(bits);
    }
    // A length of four bytes goes before the contents, so the text "AB" takes six bytes: 00 00 00
    // 02 41 42.
    void Bytes(const QByteArray& b) {
        Entero<quint32>(quint32(b.size()));
        datos_.append(b.constData(), size_t(b.size()));
    }
    // UTF-8; a text of ASCII characters alone (nearly every one) goes
    // without a converted copy.
    void Texto(const QString& s) {
        const ushort* u = s.utf16();
        const qsizetype n = s.size();
        // The first character beyond ASCII sends the whole text through toUtf8. Nothing has been
        // written at that point, and for ASCII both ways give the same bytes, so the reader needs
        // no distinction.
        for (qsizetype i = 0; i < n; ++i)
            if (u[i] >= 0x80) {
                Bytes(s.toUtf8());
                return;
            }
        Entero<quint32>(quint32(n));
        const size_t inicio = datos_.size();
        datos_.resize(inicio + size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            datos_[inicio + size_t(i)] = char(u[i]);
    }

private:
    std::string& datos_;
};

// Takes the pieces back in the order Escritor wrote them. Each read is checked by Exigir against
// fin_, which in a saved file lies before the closing hash. It keeps references to the bytes and
// to the name, so both must outlive it.
class LectorArchivo {
public:
    LectorArchivo(const QByteArray& datos, qsizetype fin, const QString& nombre)
        : datos_(datos),
          fin_(fin),
          nombre_(nombre) {}
    void Exigir(qsizetype n) const {
        if (n < 0 || pos_ + n > fin_)
            throw ArchivoNoValido(nombre_, QStringLiteral("está incompleto o dañado"));
    }
    quint8 Byte() {
        Exigir(1);
        return quint8(datos_[pos_++]);
    }
    template <typename T>
    T Entero() {
        Exigir(sizeof(T));
        const T v = qFromBigEndian<T>(datos_.constData() + pos_);
        pos_ += sizeof(T);
        return v;
    }
    double Real() {
        const quint64 bits = Entero<quint64>();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    QByteArray Bytes() {
        const quint32 n = Entero<quint32>();
        // The length comes from the file, so it is checked before the bytes are taken; mid alone
        // would quietly return a shorter piece.
        Exigir(qsizetype(n));
        QByteArray r = datos_.mid(pos_, qsizetype(n));
        pos_ += qsizetype(n);
        return r;
    }
    QString Texto() { return QString::fromUtf8(Bytes()); }
    qsizetype Restante() const { return fin_ - pos_; }
    qsizetype Posicion() const { return pos_; }
    void Saltar(qsizetype n) {
        Exigir(n);
        pos_ += n;
    }

private:
    const QByteArray& datos_;
    qsizetype fin_;
    qsizetype pos_ = 0;
    const QString& nombre_;
};

// One byte tells whether there is a value, and the value follows in the form of its type: the
// integer 5 is 01 00 00 00 05, a null just 00. The type itself is not written here but in the
// field list, so this switch and the one in LeerValor must stay in step, case by case.
void EscribirValor(Escritor& e, TFieldType tipo, const QVariant& v) {
    if (v.isNull()) {
        e.Byte(0);
        return;
    }
    e.Byte(1);
    // A value of its field's own type (nearly every one) is read in place,
    // without QVariant's conversion.
    const int tipoValor = v.typeId();
    auto entero = [&] { return tipoValor == QMetaType::Int ? *static_cast<const int*>(v.constData()) : v.toInt(); };
    switch (tipo) {
    case ftSmallint: e.Entero<qint16>(qint16(entero())); break;
    case ftInteger: e.Entero<qint32>(qint32(entero())); break;
    case ftLargeint: e.Entero<qint64>(v.toLongLong()); break;
    // The scaled whole number is stored, so an amount returns without a rounding step.
    case ftCurrency: e.Entero<qint64>(v.value<Moneda>().Escalado()); break;
    case ftFloat:
        e.Real(tipoValor == QMetaType::Double ? *static_cast<const double*>(v.constData()) : v.toDouble());
        break;
    case ftString:
    case ftFixedChar:
    case ftMemo:
        if (tipoValor == QMetaType::QString)
            e.Texto(*static_cast<const QString*>(v.constData()));
        else
            e.Texto(v.toString());
        break;
    case ftBlob: e.Bytes(v.toByteArray()); break;
    case ftDate: e.Entero<qint64>(v.toDate().toJulianDay()); break;
    // Day and time are kept apart, as a Julian day of eight bytes and the milliseconds since
    // midnight in four.
    case ftDateTime: {
        const QDateTime d = v.toDateTime();
        e.Entero<qint64>(d.date().toJulianDay());
        e.Entero<qint32>(d.time().msecsSinceStartOfDay());
        break;
    }
    case ftBoolean: e.Byte(v.toBool() ? 1 : 0); break;
    case ftUnknown: break;
    }
}

// Undoes EscribirValor. An invalid QVariant stands for null, and the small integers return as int,
// the type EscribirValor reads in place.
QVariant LeerValor(LectorArchivo& l, TFieldType tipo, int tamano, const QString& nombre) {
    if (l.Byte() == 0)
        return {};
    switch (tipo) {
    case ftSmallint: return int(l.Entero<qint16>());
    case ftInteger: return int(l.Entero<qint32>());
    case ftLargeint: return qlonglong(l.Entero<qint64>());
    case ftCurrency: return Moneda::DesdeEscalado(l.Entero<qint64>()).AVariant();
    case ftFloat: return l.Real();
    case ftString:
    case ftFixedChar:
    case ftMemo: {
        const QString s = l.Texto();
        // A fixed-length text must have exactly its field's size, a variable one may be shorter,
        // and a memo has no limit to check.
        if ((tipo == ftString && s.size() > tamano) || (tipo == ftFixedChar && s.size() != tamano))
            throw ArchivoNoValido(nombre, QStringLiteral("tiene un texto más largo que su campo"));
        return s;
    }
    case ftBlob: return l.Bytes();
    case ftDate: {
        const QDate d = QDate::fromJulianDay(l.Entero<qint64>());
        if (!d.isValid())
            throw ArchivoNoValido(nombre, QStringLiteral("tiene una fecha no válida"));
        return d;
    }
    case ftDateTime: {
        const QDate d = QDate::fromJulianDay(l.Entero<qint64>());
        const QTime t = QTime::fromMSecsSinceStartOfDay(l.Entero<qint32>());
        if (!d.isValid() || !t.isValid())
            throw ArchivoNoValido(nombre, QStringLiteral("tiene una fecha no válida"));
        return QDateTime(d, t);
    }
    case ftBoolean: return l.Byte() != 0;
    case ftUnknown: break;
    }
    throw ArchivoNoValido(nombre, QStringLiteral("tiene un campo de tipo desconocido"));
}

struct CampoArchivo {
    QString nombre;
    TFieldType tipo;
    int tamano;
};

}  // namespace

// Returns -1, 0 or 1. A null comes before a value and equals another null, so in ascending order
// the nulls stand first. The field's type picks the comparison: 9 comes before 10 in an integer
// field, while the texts "9" and "10" sort the other way round. sinMayusculas matters for texts
// alone.
int CompararValores(const QVariant& a, const QVariant& b, TFieldType tipo, bool sinMayusculas) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    auto signo = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (tipo) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint: return signo(a.toLongLong(), b.toLongLong());
    case ftCurrency: return signo(a.value<Moneda>(), b.value<Moneda>());
    case ftFloat: return signo(a.toDouble(), b.toDouble());
    case ftBoolean: return signo(a.toBool(), b.toBool());
    case ftDate: return signo(a.toDate(), b.toDate());
    case ftDateTime: return signo(a.toDateTime(), b.toDateTime());
    case ftBlob: return signo(a.toByteArray(), b.toByteArray());
    default: {
        const Qt::CaseSensitivity cs = sinMayusculas ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // Stored texts are compared in place: an ordered set compares them
        // at every move of its cursor.
        const int texto = QMetaType::QString;
        const int c =
            a.metaType().id() == texto && b.metaType().id() == texto
                ? static_cast<const QString*>(a.constData())->compare(*static_cast<const QString*>(b.constData()), cs)
                : a.toString().compare(b.toString(), cs);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

// ---- TAggregate -----------------------------------------------------------------------------

TAggregate::TAggregate(TClientDataSet* ds, const QString& nombre, const QString& expresion, bool activo)
    : ds_(ds),
      nombre_(nombre),
      expresion_(expresion),
      activo_(activo) {}

TAggregate::~TAggregate() = default;

// Decides whether the total follows the rows. While it is false the changes pass the accumulators
// by, and Resultado gives a null.
bool TAggregate::Mantenido() const { return activo_ && ds_->agregadosActivos_ && ds_->Active() && compilada_; }

void TAggregate::Compilar() {
    // Gathers the fields the expression reads while it compiles; Cambiar uses the list to skip
    // changes that do not concern this total.
    std::vector<int> campos;
    auto resolver = [this, &campos](const QString& n) -> std::optional<detalle::InfoCampo> {
        TField* f = ds_->FindField(n);
        if (!f)
            return std::nullopt;
        campos.push_back(f->Index());
        // GuardarCalculados stores calculated values without telling the aggregates, so a total
        // over such a field would not follow it.
        if (f->Calculated())
            throw ErrorDatos(
                ErrorDatos::Tipo::ExpresionNoValida,
                QStringLiteral("El agregado %1 no puede usar el campo calculado %2.").arg(nombre_, f->FieldName()));
        return detalle::InfoCampo{f->Index(), f->DataType()};
    };
    auto e = std::make_unique<detalle::Expresion>(detalle::Expresion::Compilar(expresion_, resolver, true, false));
    std::vector<detalle::Acumulador> acumuladores;
    for (const auto& a : e->Agregados())
        acumuladores.emplace_back(a.funcion, a.tipo);
    // The members are replaced here, after the steps that can refuse the expression, so a failed
    // compilation leaves the earlier one in place.
    compilada_ = std::move(e);
    acumuladores_ = std::move(acumuladores);
    std::sort(campos.begin(), campos.end());
    campos.erase(std::unique(campos.begin(), campos.end()), campos.end());
    campos_ = std::move(campos);
    // Two flags rule the reading. calculado_ says that the accumulators already cover the view;
    // vigente_ says that resultado_ still matches the accumulators. A new expression invalidates
    // both.
    calculado_ = false;
    vigente_ = false;
}

void TAggregate::Vaciar() {
    for (auto& a : acumuladores_)
        a.Vaciar();
    calculado_ = true;
    vigente_ = false;
}

// A null argument leaves its accumulator, and so the result, as it was:
// the capture's empty entry line adds nulls to most of the line totals.
void TAggregate::Agregar(const std::vector<QVariant>& fila) {
    for (size_t i = 0; i < acumuladores_.size(); ++i)
        if (const detalle::Valor v = compilada_->EvaluarArgumento(i, fila); !v.EsNulo()) {
            vigente_ = false;
            acumuladores_[i].Agregar(v);
        }
}

// Expects the values with which the row was added. Given the new values of a changed row, it would
// subtract something that was never counted.
void TAggregate::Quitar(const std::vector<QVariant>& fila) {
    for (size_t i = 0; i < acumuladores_.size(); ++i)
        if (const detalle::Valor v = compilada_->EvaluarArgumento(i, fila); !v.EsNulo()) {
            vigente_ = false;
            acumuladores_[i].Quitar(v);
        }
}

void TAggregate::Cambiar(const std::vector<QVariant>& viejos, const std::vector<QVariant>& nuevos) {
    // With a total over IMPORTE, a change of IMPORTE from 100 to 150 takes out 100 and adds 150,
    // while a change in a field the expression does not read ends here and keeps the cached
    // result.
    if (std::all_of(campos_.begin(), campos_.end(),
                    [&](int c) { return ValoresIdenticos(viejos[size_t(c)], nuevos[size_t(c)]); }))
        return;
    Quitar(viejos);
    Agregar(nuevos);
}

// Counts the whole view from nothing. Vaciar also sets calculado_, so later changes are applied
// one by one.
void TAggregate::Recorrer() {
    Vaciar();
    for (const RegistroCds* r : ds_->vista_)
        Agregar(r->valores);
}

void TAggregate::SetActive(bool v) {
    if (v == activo_)
        return;
    activo_ = v;
    vigente_ = false;
    // Changes made while the total was inactive were not counted, so it starts over from the view.
    if (Mantenido())
        Recorrer();
    ds_->NotificarAgregados();
}

detalle::Valor TAggregate::Resultado() const {
    if (!Mantenido())
        return {};
    // Reading a total repeatedly without a change in between costs no more than copying the stored
    // value.
    if (calculado_ && vigente_)
        return *resultado_;
    // Totals are worked out on the first reading, and reading is const for the callers; the cast
    // lets that first reading fill the accumulators.
    auto* yo = const_cast<TAggregate*>(this);
    if (!calculado_)
        yo->Recorrer();
    std::vector<detalle::Valor> resultados;
    for (size_t i = 0; i < acumuladores_.size(); ++i) {
        // Such an accumulator cannot answer from its running state and asks for its argument in
        // each row of the view, in view order. This happens on reading, so a series of changes
        // pays for one pass.
        if (acumuladores_[i].NecesitaRecorrido()) {
            std::vector<detalle::Valor> valores;
            valores.reserve(ds_->vista_.size());
            for (const RegistroCds* r : ds_->vista_)
                valores.push_back(compilada_->EvaluarArgumento(i, r->valores));
            yo->acumuladores_[i].Recorrido(valores);
        }
        resultados.push_back(acumuladores_[i].Resultado());
    }
    // The expression may combine several aggregates. It receives one result for each accumulator,
    // in the order Compilar created them.
    detalle::Valor r = compilada_->EvaluarAgregados(resultados);
    if (resultado_)
        *resultado_ = r;
    else
        resultado_ = std::make_unique<detalle::Valor>(r);
    vigente_ = true;
    return r;
}

QVariant TAggregate::Value() const { return Resultado().AVariant(); }

bool TAggregate::IsNull() const { return Resultado().EsNulo(); }

double TAggregate::AsFloat() const { return Resultado().AReal(); }

Moneda TAggregate::AsCurrency() const {
    const detalle::Valor r = Resultado();
    // An amount is already scaled and is taken as it is, a whole number is multiplied by Escala
    // first, and a real is converted. A null total falls to the default and gives an empty Moneda.
    switch (r.tipo) {
    case detalle::Valor::Tipo::Moneda: return Moneda::DesdeEscalado(r.entero);
    case detalle::Valor::Tipo::Entero: return Moneda::DesdeEscalado(r.entero * Moneda::Escala);
    case detalle::Valor::Tipo::Real: return Moneda::DesdeDouble(r.real);
    default: return {};
    }
}

qint64 TAggregate::AsLargeInt() const {
    const detalle::Valor r = Resultado();
    switch (r.tipo) {
    case detalle::Valor::Tipo::Entero: return r.entero;
    case detalle::Valor::Tipo::Nulo: return 0;
    // Rounds to the nearest whole number, with halves away from zero: 2.5 gives 3 and -2.5 gives
    // -3.
    default: return qint64(std::llround(r.AReal()));
    }
}

QString TAggregate::AsString() const {
    const detalle::Valor r = Resultado();
    if (r.tipo == detalle::Valor::Tipo::Real)
        return FloatToStr(r.real);
    return r.ATexto();
}

// ---- TClientDataSet: life ------------------------------------------------------------------------

TClientDataSet::TClientDataSet() = default;

TClientDataSet::~TClientDataSet() { Desconectar(); }

QString TClientDataSet::Nombre() const { return Name.isEmpty() ? QString() : u' ' + Name; }

// Leaves the former store first, so that a data set is never listed in two stores at once.
void TClientDataSet::Conectar(const std::shared_ptr<Almacen>& almacen) {
    Desconectar();
    almacen_ = almacen;
    almacen_->cursores.push_back(this);
}

void TClientDataSet::Desconectar() {
    if (!almacen_)
        return;
    auto& c = almacen_->cursores;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    // The store and its rows go with the last data set that holds them. The view is emptied as
    // well, because its pointers would not outlive the rows.
    almacen_.reset();
    vista_.clear();
}

void TClientDataSet::CreateDataSet() {
    Close();
    Open();
}

// Everything that can be wrong in an index, the filter or an aggregate is compiled before a store
// is attached, so a bad definition raises while the set still has no rows. The view is built last,
// since it needs the order, the filter and the store.
void TClientDataSet::AbrirAlmacen() {
    CompilarOrden();
    CompilarFiltro();
    for (auto& a : agregados_)
        a->Compilar();
    // CloneCursor leaves the origin's store in clonDe_. It is used up here, so a later opening of
    // this set makes a store of its own.
    if (clonDe_) {
        Conectar(clonDe_);
        clonDe_.reset();
    } else {
        auto almacen = std::make_shared<Almacen>();
        // Only a new store gets its unique keys from the indexes; a clone works with the keys the
        // shared store already has.
        for (const TIndexDef& d : indices_)
            if (d.Options & (ixUnique | ixPrimary)) {
                detalle::Unico u;
                u.nombre = d.Name;
                for (const Clave& c : ClavesDe(d.Fields, d.Options, d.DescFields))
                    u.campos.push_back(c.campo);
                u.sinMayusculas = d.Options & ixCaseInsensitive;
                almacen->unicos.push_back(std::move(u));
            }
        Conectar(almacen);
    }
    ReconstruirVista();
}

void TClientDataSet::CerrarAlmacen() {
    Desconectar();
    // The rows are gone, so the next reading or rebuild has to count again.
    for (auto& a : agregados_)
        a->calculado_ = false;
}

void TClientDataSet::EmptyDataSet() {
    ExigirActivo();
    // A pending edit is dropped before the rows disappear; it would otherwise refer to a row that
    // no longer exists.
    Cancel();
    Almacen& al = *almacen_;
    // The views of all the cursors point into filas, so they are emptied before the rows are
    // destroyed. siguienteId is not reset, which keeps an old bookmark from matching a row added
    // later.
    for (TClientDataSet* c : al.cursores)
        c->vista_.clear();
    al.filas.clear();
    al.porId.clear();
    for (auto& u : al.unicos)
        u.claves.clear();
    for (auto& b : al.busquedas)
        b.filas.clear();
    // Walks a copy of the list, so that a cursor joining or leaving during the notices does not
    // disturb the loop. The same is done wherever notices are sent from the shared list.
    for (TClientDataSet* c : std::vector<TClientDataSet*>(al.cursores))
        c->AlReemplazar();
}

void TClientDataSet::AlReemplazar() {
    ReconstruirVista();
    DatosReemplazados(0);
}

// ---- Order and filter ---------------------------------------------------------------------------------

std::vector<TClientDataSet::Clave> TClientDataSet::ClavesDe(const QString& campos, TIndexOptions opciones,
                                                            const QString& descendentes) const {
    // The descending fields are kept in capitals and looked up in capitals, so the case in which
    // they are written does not matter.
    QStringList desc;
    for (const QString& d : SepararCampos(descendentes))
        desc << d.toUpper();
    std::vector<Clave> r;
    for (const QString& n : SepararCampos(campos)) {
        const TField* f = FindField(n);
        if (!f)
            throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida,
                             QStringLiteral("El índice usa el campo %1, que no existe.").arg(n));
        // GuardarCalculados changes calculated values without moving the row, and the binary
        // searches need a view that is truly in order.
        if (f->Calculated())
            throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida,
                             QStringLiteral("El índice no puede usar el campo calculado %1.").arg(n));
        // ixDescending turns every field of the index round, while descendentes turns just those
        // it names: for FECHA and NUMERO with NUMERO in descendentes, dates rise and the numbers
        // within a date fall.
        r.push_back({f->Index(), bool(opciones & ixDescending) || desc.contains(n.toUpper()),
                     bool(opciones & ixCaseInsensitive)});
    }
    if (r.empty())
        throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida, QStringLiteral("Un índice necesita campos."));
    return r;
}

void TClientDataSet::CompilarOrden() {
    orden_.clear();
    // A field list wins over a named index. With neither, orden_ stays empty and the rows keep
    // their insertion order.
    if (!camposIndice_.isEmpty()) {
        orden_ = ClavesDe(camposIndice_, 0, {});
        return;
    }
    if (indiceActivo_.isEmpty())
        return;
    for (const TIndexDef& d : indices_)
        if (d.Name.compare(indiceActivo_, Qt::CaseInsensitive) == 0) {
            orden_ = ClavesDe(d.Fields, d.Options, d.DescFields);
            return;
        }
    throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida,
                     QStringLiteral("No existe el índice %1%2.")
                         .arg(indiceActivo_, Nombre().isEmpty() ? QString() : QStringLiteral(" en") + Nombre()));
}

void TClientDataSet::CompilarFiltro() {
    // Compiled even while filtering is off; Pasa decides at each row whether it applies.
    filtro_ = std::make_unique<detalle::Expresion>(detalle::CompilarFiltro(*this, TextoFiltro()));
}

bool TClientDataSet::Menor(const RegistroCds* a, const RegistroCds* b) const {
    for (const Clave& k : orden_) {
        const int c = CompararValores(a->valores[size_t(k.campo)], b->valores[size_t(k.campo)],
                                      Fields(k.campo).DataType(), k.sinMayusculas);
        if (c != 0)
            return k.descendente ? c > 0 : c < 0;
    }
    // Rows with equal keys fall back on insertion order, also in a descending index. As no two
    // rows share an orden, this comparison separates any two rows, and Posicion can find one exact
    // row by binary search.
    return a->orden < b->orden;
}

// A row is in the view when it passes both the filter text and the filter event; with filtering
// off neither is asked.
bool TClientDataSet::Pasa(const RegistroCds& r) const {
    if (!Filtered())
        return true;
    if (filtro_ && !filtro_->Cumple(r.valores))
        return false;
    return PasaFiltroEvento(r.valores);
}

int TClientDataSet::Posicion(const RegistroCds* r) const {
    // Searches with the row's present values, so for a row about to change it must be called
    // beforehand. The result is -1 when the filter keeps the row out of this view.
    auto it = std::lower_bound(vista_.begin(), vista_.end(), r,
                               [this](const RegistroCds* x, const RegistroCds* y) { return Menor(x, y); });
    if (it != vista_.end() && *it == r)
        return int(it - vista_.begin());
    return -1;
}

int TClientDataSet::PosicionNueva(const RegistroCds* r, int pista) const {
    // A row appended after the others, or changed without leaving its
    // place, is placed without a search: a document's lines and components
    // come in order, and a search per posted row made a document's time grow
    // faster than its lines.
    const int n = int(vista_.size());
    if (n == 0 || Menor(vista_.back(), r))
        return n;
    // pista is the place the row had, and the row has already been taken out. Place 3 still serves
    // if vista_[2] comes before it and vista_[3] after it; at either end one neighbour is enough.
    if (pista >= 0 && pista <= n && (pista == 0 || Menor(vista_[size_t(pista - 1)], r)) &&
        (pista == n || Menor(r, vista_[size_t(pista)])))
        return pista;
    auto it = std::lower_bound(vista_.begin(), vista_.end(), r,
                               [this](const RegistroCds* x, const RegistroCds* y) { return Menor(x, y); });
    return int(it - vista_.begin());
}

void TClientDataSet::ReconstruirVista() {
    vista_.clear();
    if (almacen_) {
        for (const auto& r : almacen_->filas)
            if (Pasa(*r))
                vista_.push_back(r.get());
        // The store is already in insertion order, so the sort is needed only when there are key
        // fields.
        if (!orden_.empty())
            std::stable_sort(vista_.begin(), vista_.end(),
                             [this](const RegistroCds* x, const RegistroCds* y) { return Menor(x, y); });
    }
    RecalcularAgregados();
}

void TClientDataSet::RecalcularAgregados() {
    for (auto& a : agregados_)
        if (a->Mantenido())
            a->Recorrer();
}

void TClientDataSet::SumarAgregados(const std::vector<QVariant>& fila, bool quitar) {
    for (auto& a : agregados_)
        if (a->Mantenido() && a->calculado_) {
            if (quitar)
                a->Quitar(fila);
            else
                a->Agregar(fila);
        }
}

void TClientDataSet::CambiarAgregados(const std::vector<QVariant>& viejos, const std::vector<QVariant>& nuevos) {
    for (auto& a : agregados_)
        if (a->Mantenido() && a->calculado_)
            a->Cambiar(viejos, nuevos);
}

void TClientDataSet::FiltroCambiado() {
    // On a closed set the filter is compiled just to find errors early, and only if there are
    // fields to resolve its names; AbrirAlmacen compiles it again.
    if (!Active()) {
        if (FieldCount() > 0)
            CompilarFiltro();
        return;
    }
    CheckBrowseMode();
    // The bookmark is taken before the view is rebuilt, as row numbers change with the filter. A
    // filter that does not compile raises before the view is touched.
    const TBookmark marca = MarcaActual();
    CompilarFiltro();
    ReconstruirVista();
    DatosReemplazados(marca);
}

// ---- Indexes ----------------------------------------------------------------------------------------------

void TClientDataSet::AddIndex(const QString& nombre, const QString& campos, TIndexOptions opciones,
                              const QString& camposDescendentes) {
    if (nombre.trimmed().isEmpty())
        throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida, QStringLiteral("Un índice necesita un nombre."));
    TIndexDef def{nombre.trimmed(), campos, opciones, camposDescendentes};
    std::vector<Clave> claves;
    if (FieldCount() > 0)
        claves = ClavesDe(campos, opciones, camposDescendentes);
    // On an open set the existing rows are checked first. The key table is built aside, so a
    // repetition raises with the indexes and the store as they were.
    if (Active() && (opciones & (ixUnique | ixPrimary))) {
        detalle::Unico u;
        u.nombre = def.Name;
        for (const Clave& c : claves)
            u.campos.push_back(c.campo);
        u.sinMayusculas = opciones & ixCaseInsensitive;
        for (const auto& r : almacen_->filas) {
            const QString k = detalle::ClaveUnica(u, r->valores);
            if (u.claves.contains(k))
                throw ErrorDatos(
                    ErrorDatos::Tipo::ClaveRepetida,
                    QStringLiteral("El índice %1 no puede ser único: hay registros con la misma clave.").arg(def.Name));
            u.claves.insert(k, r->id);
        }
        // The keys belong to the shared store: from here on the rule binds the clones too,
        // whatever indexes they list themselves. A key of the same name is replaced.
        auto& unicos = almacen_->unicos;
        unicos.erase(std::remove_if(
                         unicos.begin(), unicos.end(),
                         [&](const detalle::Unico& x) { return x.nombre.compare(def.Name, Qt::CaseInsensitive) == 0; }),
                     unicos.end());
        unicos.push_back(std::move(u));
    }
    auto it = std::find_if(indices_.begin(), indices_.end(),
                           [&](const TIndexDef& d) { return d.Name.compare(def.Name, Qt::CaseInsensitive) == 0; });
    if (it != indices_.end())
        *it = def;
    else
        indices_.push_back(def);
    // Redefining the index in use has to sort the view again.
    if (Active() && indiceActivo_.compare(def.Name, Qt::CaseInsensitive) == 0)
        SetIndexName(def.Name);
}

void TClientDataSet::DeleteIndex(const QString& nombre) {
    indices_.erase(std::remove_if(indices_.begin(), indices_.end(),
                                  [&](const TIndexDef& d) { return d.Name.compare(nombre, Qt::CaseInsensitive) == 0; }),
                   indices_.end());
    // Drops the uniqueness for every data set on the store, not just for this one.
    if (almacen_) {
        auto& unicos = almacen_->unicos;
        unicos.erase(
            std::remove_if(unicos.begin(), unicos.end(),
                           [&](const detalle::Unico& u) { return u.nombre.compare(nombre, Qt::CaseInsensitive) == 0; }),
            unicos.end());
    }
    // Removing the index in use returns the rows to insertion order.
    if (indiceActivo_.compare(nombre, Qt::CaseInsensitive) == 0)
        SetIndexName({});
}

void TClientDataSet::ClearIndexes() {
    while (!indices_.empty())
        DeleteIndex(indices_.front().Name);
    SetIndexFieldNames({});
}

void TClientDataSet::SetIndexName(const QString& nombre) { CambiarOrden(nombre.trimmed(), {}); }

void TClientDataSet::SetIndexFieldNames(const QString& campos) { CambiarOrden({}, campos.trimmed()); }

// Either a named index or a field list orders the rows; a definition that
// does not compile leaves the order as it was.
void TClientDataSet::CambiarOrden(const QString& nombre, const QString& campos) {
    // Kept so that a definition that fails can be undone below.
    const QString anteriorNombre = indiceActivo_;
    const QString anteriorCampos = camposIndice_;
    const TBookmark marca = Active() ? MarcaActual() : 0;
    if (Active())
        CheckBrowseMode();
    indiceActivo_ = nombre;
    camposIndice_ = campos;
    // A closed set just notes the names; they are checked when it opens.
    if (!Active())
        return;
    try {
        CompilarOrden();
    } catch (...) {
        indiceActivo_ = anteriorNombre;
        camposIndice_ = anteriorCampos;
        // The failed attempt had already emptied orden_, so the earlier definition is compiled
        // again to match the view, which has not been touched.
        CompilarOrden();
        throw;
    }
    ReconstruirVista();
    DatosReemplazados(marca ? marca : MarcaActual());
}

// ---- Incremental search ---------------------------------------------------------------------------------

bool TClientDataSet::LocalizarInicio(const QString& campo, const QString& texto) {
    ExigirActivo();
    // The field is resolved before the empty text is dealt with, so a wrong name raises in either
    // case.
    const int k = FieldByName(campo).Index();
    if (texto.isEmpty())
        return false;
    CheckBrowseMode();
    // Texts are compared where they are stored, without a copy per row.
    const QString vacio;
    // Holds the text of a value that is not stored as one. The lambda returns a reference to it,
    // so a returned text lasts until the next conversion.
    QString convertido;
    auto valor = [&](const RegistroCds* r) -> const QString& {
        const QVariant& v = r->valores[size_t(k)];
        if (!v.isValid())  // a stored null
            return vacio;
        if (v.metaType().id() == QMetaType::QString)
            return *static_cast<const QString*>(v.constData());
        convertido = v.toString();
        return convertido;
    };
    int fila = -1;
    // A binary search needs the rows sorted by this very field first, ascending and without regard
    // to case. In other orders the rows are passed one by one; either way the first match in view
    // order wins.
    if (!orden_.empty() && orden_.front().campo == k && orden_.front().sinMayusculas && !orden_.front().descendente) {
        // The rows that begin with texto stand together from the first row not
        // below it.
        auto it = std::lower_bound(vista_.begin(), vista_.end(), texto, [&](const RegistroCds* r, const QString& t) {
            return valor(r).compare(t, Qt::CaseInsensitive) < 0;
        });
        if (it != vista_.end() && valor(*it).startsWith(texto, Qt::CaseInsensitive))
            fila = int(it - vista_.begin());
    } else {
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

// ---- Aggregates -------------------------------------------------------------------------------------------

TAggregate& TClientDataSet::AddAggregate(const QString& nombre, const QString& expresion, bool activo) {
    if (FindAggregate(nombre))
        throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida,
                         QStringLiteral("El agregado %1 está definido dos veces.").arg(nombre));
    auto a = std::unique_ptr<TAggregate>(new TAggregate(this, nombre.trimmed(), expresion, activo));
    // Without fields there is nothing to resolve the names against, and compilation waits for the
    // opening.
    if (FieldCount() > 0)
        a->Compilar();
    // Added after compiling, so an expression that raises leaves no half-made aggregate. The
    // returned reference stays good as more are added, since the list holds pointers.
    agregados_.push_back(std::move(a));
    TAggregate& r = *agregados_.back();
    if (r.Mantenido()) {
        r.Recorrer();
        NotificarAgregados();
    }
    return r;
}

void TClientDataSet::ClearAggregates() {
    agregados_.clear();
    NotificarAgregados();
}

TAggregate* TClientDataSet::FindAggregate(const QString& nombre) const {
    // Names are nearly always written as defined: that pass compares no case.
    for (const auto& a : agregados_)
        if (a->AggregateName() == nombre)
            return a.get();
    const QString buscado = nombre.trimmed();
    for (const auto& a : agregados_)
        if (a->AggregateName().compare(buscado, Qt::CaseInsensitive) == 0)
            return a.get();
    return nullptr;
}

TAggregate& TClientDataSet::AggregateByName(const QString& nombre) const {
    if (TAggregate* a = FindAggregate(nombre))
        return *a;
    throw ErrorDatos(ErrorDatos::Tipo::CampoNoExiste, QStringLiteral("El agregado %1 no existe.").arg(nombre));
}

TAggregate* TClientDataSet::FindAggregate(const char* nombre) const {
    const QLatin1StringView buscado(nombre);
    for (const auto& a : agregados_)
        if (a->AggregateName() == buscado)
            return a.get();
    // The exact pass above makes no QString; the slower overload then trims the name and ignores
    // case.
    return FindAggregate(QString(buscado));
}

TAggregate& TClientDataSet::AggregateByName(const char* nombre) const {
    if (TAggregate* a = FindAggregate(nombre))
        return *a;
    // Searches once more through the other overload, which raises the error with its message.
    return AggregateByName(QString::fromLatin1(nombre));
}

void TClientDataSet::SetAggregatesActive(bool v) {
    if (v == agregadosActivos_)
        return;
    agregadosActivos_ = v;
    // The totals did not follow the rows while switched off, so they are counted anew. When
    // switching off this does nothing, because Mantenido is already false.
    RecalcularAgregados();
    NotificarAgregados();
}

// ---- Rows ---------------------------------------------------------------------------------------------------

int TClientDataSet::NumeroRegistros() const { return int(vista_.size()); }

const std::vector<QVariant>& TClientDataSet::Registro(int fila) const { return vista_.at(size_t(fila))->valores; }

TBookmark TClientDataSet::MarcaDe(int fila) const { return vista_.at(size_t(fila))->id; }

int TClientDataSet::FilaDeMarca(TBookmark marca) const {
    if (!almacen_)
        return -1;
    const RegistroCds* r = almacen_->porId.value(marca, nullptr);
    // -1 covers both a row that is gone and one that this set's filter hides.
    return r ? Posicion(r) : -1;
}

int TClientDataSet::BuscarFila(const std::vector<int>& campos, const QVariantList& valores,
                               TLocateOptions opciones) const {
    // Every hash has to be updated at each change of a row, so the store keeps at most eight; a
    // ninth field list is searched row by row.
    constexpr size_t kMaximoBusquedas = 8;
    if (!almacen_ || !BusquedaConIndice(campos, opciones, vista_.size()))
        return TDataSet::BuscarFila(campos, valores, opciones);
    Almacen& al = *almacen_;
    // The order of the fields counts: a search by fields 1 and 2 and one by 2 and 1 keep separate
    // hashes.
    auto b = std::find_if(al.busquedas.begin(), al.busquedas.end(),
                          [&campos](const detalle::Busqueda& x) { return x.campos == campos; });
    if (b == al.busquedas.end()) {
        if (al.busquedas.size() >= kMaximoBusquedas)
            return TDataSet::BuscarFila(campos, valores, opciones);
        detalle::Busqueda nueva;
        nueva.campos = campos;
        for (int c : campos)
            nueva.fijos.push_back(Fields(c).DataType() == ftFixedChar);
        // Built at the first search, from all the rows of the store and not just this view,
        // because the clones use the same hash with other filters.
        nueva.filas.reserve(qsizetype(al.filas.size()));
        for (const auto& r : al.filas)
            nueva.Agregar(r.get());
        al.busquedas.push_back(std::move(nueva));
        // Taken again, since push_back may have moved the elements.
        b = al.busquedas.end() - 1;
    }
    std::vector<QVariant> buscados;
    if (!PrepararBuscados(campos, valores, buscados))
        return -1;
    const QString clave = b->Clave([&buscados](size_t i) -> const QVariant& { return buscados[i]; });
    // A candidate is compared as a pass would compare it, so the hash only
    // narrows the rows down.
    int primera = -1;
    for (auto [it, fin] = b->filas.equal_range(clave); it != fin; ++it) {
        // A candidate outside this view gives a negative position and is skipped. Among the rest
        // the lowest position wins, as in a pass from the first row; the hash itself returns them
        // in no useful order.
        const int p = Posicion(it.value());
        if (p >= 0 && (primera < 0 || p < primera) && Coincide(campos, buscados, opciones, p))
            primera = p;
    }
    return primera;
}

ErrorDatos TClientDataSet::ClaveRepetida(const detalle::Unico& u, const std::vector<QVariant>& valores) const {
    QStringList partes;
    for (int c : u.campos)
        partes << Fields(c).FieldName() + u'=' + Fields(c).TextoDe(valores[size_t(c)]);
    return ErrorDatos(
        ErrorDatos::Tipo::ClaveRepetida,
        QStringLiteral("Clave repetida en el índice %1 (%2).").arg(u.nombre, partes.join(QStringLiteral(", "))));
}

// Raises on the first unique key that another row already holds. excepto is the id of the row
// being changed, which may keep its key; an insertion passes 0, an id no row has.
void TClientDataSet::ComprobarUnicos(const std::vector<QVariant>& valores, quint64 excepto) const {
    for (const detalle::Unico& u : almacen_->unicos) {
        const auto it = u.claves.constFind(detalle::ClaveUnica(u, valores));
        if (it != u.claves.constEnd() && it.value() != excepto)
            throw ClaveRepetida(u, valores);
    }
}

int TClientDataSet::AlInsertar(RegistroCds* r, bool propio) {
    // A row the filter rejects never enters this view, so neither its totals nor its listeners are
    // touched.
    if (!Pasa(*r))
        return -1;
    const int p = PosicionNueva(r);
    vista_.insert(vista_.begin() + p, r);
    SumarAgregados(r->valores, false);
    // The set that does the writing sends no notice here and gets the position returned instead;
    // the other cursors are told at once.
    if (!propio) {
        RegistroInsertado(p);
        NotificarAgregados();
    }
    return p;
}

int TClientDataSet::AlCambiar(RegistroCds* r, int anterior, const std::vector<QVariant>& viejos, bool propio) {
    // Taken out by its earlier position. The row already carries its new values, so a search for
    // it could miss.
    if (anterior >= 0)
        vista_.erase(vista_.begin() + anterior);
    int nueva = -1;
    if (Pasa(*r)) {
        nueva = PosicionNueva(r, anterior);
        vista_.insert(vista_.begin() + nueva, r);
    }
    // A row that stays in the view changes only the aggregates that read
    // a field it changed.
    if (anterior >= 0 && nueva >= 0) {
        CambiarAgregados(viejos, r->valores);
    } else {
        if (anterior >= 0)
            SumarAgregados(viejos, true);
        if (nueva >= 0)
            SumarAgregados(r->valores, false);
    }
    if (!propio) {
        // The listeners hear what happened in their own view: the same change can be a move in one
        // cursor, a removal in a second whose filter now rejects the row, and nothing in a third
        // that never showed it.
        if (anterior >= 0 && nueva >= 0)
            anterior == nueva ? RegistroCambiado(nueva) : RegistroMovido(anterior, nueva);
        else if (anterior >= 0)
            RegistroQuitado(anterior);
        else if (nueva >= 0)
            RegistroInsertado(nueva);
        if (anterior >= 0 || nueva >= 0)
            NotificarAgregados();
    }
    return nueva;
}

void TClientDataSet::AlBorrar(RegistroCds* r, int anterior, bool propio) {
    if (anterior < 0)
        return;
    vista_.erase(vista_.begin() + anterior);
    // Reads the values of the row, so it must still exist; BorrarRegistro frees it after every
    // cursor has been through here.
    SumarAgregados(r->valores, true);
    if (!propio) {
        RegistroQuitado(anterior);
        NotificarAgregados();
    }
}

int TClientDataSet::GrabarRegistro(std::vector<QVariant>&& buffer, int fila) {
    Almacen& al = *almacen_;
    if (fila < 0) {
        // Checked before anything is stored, so a repeated key leaves the store and the views
        // unchanged.
        ComprobarUnicos(buffer, 0);
        auto nuevo = std::make_unique<RegistroCds>();
        RegistroCds* r = nuevo.get();
        r->id = al.siguienteId++;
        r->valores = std::move(buffer);
        const int p = FilaActual();
        // The new row goes just before the current one in insertion order, or at the end when
        // there is no current row. In a sorted view the place still depends on the keys.
        r->orden = al.OrdenAntes(p >= 0 && p < int(vista_.size()) ? vista_[size_t(p)] : nullptr);
        al.filas.insert(al.filas.begin() + al.Lugar(r->orden), std::move(nuevo));
        al.porId.insert(r->id, r);
        for (auto& u : al.unicos)
            u.claves.insert(detalle::ClaveUnica(u, r->valores), r->id);
        for (auto& b : al.busquedas)
            b.Agregar(r);
        int propia = -1;
        for (TClientDataSet* c : std::vector<TClientDataSet*>(al.cursores)) {
            const int p2 = c->AlInsertar(r, c == this);
            if (c == this)
                propia = p2;
        }
        // -1 tells that the row was stored but that this set's own filter hides it.
        return propia;
    }
    RegistroCds* r = vista_.at(size_t(fila));
    ComprobarUnicos(buffer, r->id);
    // The position in each cursor is found now, while the row still has the values by which the
    // views are sorted.
    std::vector<std::pair<TClientDataSet*, int>> antes;
    for (TClientDataSet* c : al.cursores)
        antes.emplace_back(c, c == this ? fila : c->Posicion(r));
    // Old keys and search entries are worked out from the old values, so they leave before the
    // values are replaced and the new ones enter afterwards.
    for (auto& u : al.unicos)
        u.claves.remove(detalle::ClaveUnica(u, r->valores));
    for (auto& b : al.busquedas)
        b.Quitar(r);
    // The old values are kept for the totals, which subtract them in AlCambiar.
    std::vector<QVariant> viejos = std::move(r->valores);
    r->valores = std::move(buffer);
    // An empty text makes AnexarDatos encode the row again; without this the next writing would
    // carry the old values.
    r->codificada.clear();
    for (auto& u : al.unicos)
        u.claves.insert(detalle::ClaveUnica(u, r->valores), r->id);
    for (auto& b : al.busquedas)
        b.Agregar(r);
    int propia = -1;
    for (const auto& [c, p] : antes) {
        const int q = c->AlCambiar(r, p, viejos, c == this);
        if (c == this)
            propia = q;
    }
    return propia;
}

void TClientDataSet::BorrarRegistro(int fila) {
    Almacen& al = *almacen_;
    RegistroCds* r = vista_.at(size_t(fila));
    // Looked up for all cursors before the first removal, whose notices come in between.
    std::vector<std::pair<TClientDataSet*, int>> antes;
    for (TClientDataSet* c : al.cursores)
        antes.emplace_back(c, c == this ? fila : c->Posicion(r));
    // The views and totals go first, then the keys and the search entries, and the row itself
    // last, since each of those steps still reads its values.
    for (const auto& [c, p] : antes)
        c->AlBorrar(r, p, c == this);
    for (auto& u : al.unicos)
        u.claves.remove(detalle::ClaveUnica(u, r->valores));
    for (auto& b : al.busquedas)
        b.Quitar(r);
    al.porId.remove(r->id);
    // The row is destroyed here, so r must not be used after this line.
    al.filas.erase(al.filas.begin() + al.Lugar(r->orden));
}

// Writes the calculated fields straight into the row. Indexes and aggregates refuse those fields
// and the file format leaves them out, so the order, the totals and the encoded bytes need no
// update.
void TClientDataSet::GuardarCalculados(int fila, const std::vector<QVariant>& buffer) {
    RegistroCds* r = vista_.at(size_t(fila));
    for (int i = 0; i < FieldCount(); ++i)
        if (Fields(i).Calculated())
            r->valores[size_t(i)] = buffer[size_t(i)];
}

// Spreads a row of data fields over all the fields: with A, a calculated B and C, the values 1 and
// 2 become 1, null and 2. datos must hold one value for each data field, in field order.
std::vector<QVariant> TClientDataSet::Completar(const std::vector<QVariant>& datos) const {
    std::vector<QVariant> r(static_cast<size_t>(FieldCount()));
    size_t j = 0;
    for (int i = 0; i < FieldCount(); ++i)
        if (!Fields(i).Calculated())
            r[size_t(i)] = datos[j++];
    return r;
}

// Puts whole rows (every field) in after the existing ones: the unique keys
// are checked for all of them before any is stored.
void TClientDataSet::Cargar(std::vector<std::vector<QVariant>> filas) {
    Almacen& al = *almacen_;
    // Works on copies of the key tables, to which each new row is added in turn. That way
    // repetitions within the loaded rows are caught as well as those against stored ones, and an
    // error leaves the real tables as they were.
    std::vector<QHash<QString, quint64>> nuevas(al.unicos.size());
    for (size_t u = 0; u < al.unicos.size(); ++u)
        nuevas[u] = al.unicos[u].claves;
    // Foretells the ids that the second loop hands out; both count from siguienteId in the same
    // order, so the keys point to the right rows.
    quint64 id = al.siguienteId;
    for (const auto& f : filas) {
        for (size_t u = 0; u < al.unicos.size(); ++u) {
            const QString k = detalle::ClaveUnica(al.unicos[u], f);
            if (nuevas[u].contains(k))
                throw ClaveRepetida(al.unicos[u], f);
            nuevas[u].insert(k, id);
        }
        ++id;
    }
    for (auto& f : filas) {
        // Fills the calculated fields before the row is stored, so that the filters of the rebuilt
        // views find them.
        CalcularEn(f);
        auto r = std::make_unique<RegistroCds>();
        r->id = al.siguienteId++;
        // Takes the last row's orden plus kPaso, so each row must be in filas before the next one
        // asks.
        r->orden = al.OrdenAntes(nullptr);
        r->valores = std::move(f);
        al.porId.insert(r->id, r.get());
        for (auto& b : al.busquedas)
            b.Agregar(r.get());
        al.filas.push_back(std::move(r));
    }
    for (size_t u = 0; u < al.unicos.size(); ++u)
        al.unicos[u].claves = std::move(nuevas[u]);
    for (TClientDataSet* c : std::vector<TClientDataSet*>(al.cursores)) {
        const TBookmark marca = c->MarcaActual();
        // One rebuild per cursor replaces a placement per row. The bookmark, taken beforehand,
        // brings the cursor back to its row.
        c->ReconstruirVista();
        c->DatosReemplazados(marca);
    }
}

// ---- Copies ------------------------------------------------------------------------------------------------------

void TClientDataSet::CopiarEstructura(const TDataSet& origen) {
    ClearFields();
    for (int i = 0; i < origen.FieldCount(); ++i) {
        const TField& o = origen.Fields(i);
        TField& f = AddField(o.FieldName(), o.DataType(), o.Size(), o.FieldKind(), o.Required());
        f.SetReadOnly(o.ReadOnly());
        f.SetVisible(o.Visible());
        // A label equal to the name is passed on as empty, meaning that none was set.
        f.SetDisplayLabel(o.DisplayLabel() == o.FieldName() ? QString() : o.DisplayLabel());
        f.SetDisplayFormat(o.DisplayFormat());
        f.SetEditFormat(o.EditFormat());
    }
}

void TClientDataSet::CloneCursor(TClientDataSet& origen) {
    origen.ExigirActivo();
    // Cloning a set onto itself would clear the very fields it is copying.
    if (&origen == this)
        return;
    CopiarEstructura(origen);
    indices_ = origen.indices_;
    indiceActivo_ = origen.indiceActivo_;
    camposIndice_ = origen.camposIndice_;
    SetFilterOptions(origen.FilterOptions());
    SetFilter(origen.Filter());
    SetFiltered(origen.Filtered());
    // Hands the shared rows to AbrirAlmacen, which attaches this set to them instead of making a
    // new store. Fields, indexes and filter were copied before and can differ later; the
    // aggregates are not copied.
    clonDe_ = origen.almacen_;
    try {
        Open();
    } catch (...) {
        // A failed opening must not leave the store waiting here: it would keep the rows alive,
        // and the next Open would become a clone.
        clonDe_.reset();
        throw;
    }
}

void TClientDataSet::CopiarRegistros(const TDataSet& origen) {
    ExigirActivo();
    if (!origen.Active())
        throw ErrorDatos(ErrorDatos::Tipo::EstadoNoValido,
                         QStringLiteral("No se pueden copiar los registros de un conjunto de datos cerrado."));
    CheckBrowseMode();
    // Fields are paired by name. One that the source lacks stays null, and calculated ones are
    // left for Cargar to work out.
    std::vector<std::pair<int, int>> mapa;  // this field, source field
    for (int i = 0; i < FieldCount(); ++i)
        if (!Fields(i).Calculated())
            if (const TField* o = origen.FindField(Fields(i).FieldName()))
                mapa.emplace_back(i, o->Index());
    // All rows are read out before the first is stored, so reading does not depend on a view that
    // the load will rebuild.
    std::vector<std::vector<QVariant>> filas;
    for (int r = 0; r < origen.RecordCount(); ++r) {
        std::vector<QVariant> v(static_cast<size_t>(FieldCount()));
        for (const auto& [d, o] : mapa) {
            v[size_t(d)] = Fields(d).Convertir(origen.ValorRegistro(r, o));
        }
        filas.push_back(std::move(v));
    }
    Cargar(std::move(filas));
}

TFieldType TipoDeColumna(const fb::DescripcionCampo& c, int& tamano) {
    tamano = 0;
    // Firebird stores a NUMERIC as a whole number with a negative scale: NUMERIC(15,2) has -2. If
    // the decimals fit in Moneda the column becomes an exact currency field, with more of them a
    // float, and with none a plain integer.
    const bool escalado = c.escala < 0;
    switch (c.tipo) {
    // A size of at least 1 is given even when the column reports no length.
    case fb::TipoCampo::Char: tamano = std::max(1, int(c.longitud)); return ftFixedChar;
    case fb::TipoCampo::Varchar: tamano = std::max(1, int(c.longitud)); return ftString;
    case fb::TipoCampo::Smallint:
        return escalado ? (c.escala >= -Moneda::Decimales ? ftCurrency : ftFloat) : ftSmallint;
    case fb::TipoCampo::Integer: return escalado ? (c.escala >= -Moneda::Decimales ? ftCurrency : ftFloat) : ftInteger;
    case fb::TipoCampo::Bigint: return escalado ? (c.escala >= -Moneda::Decimales ? ftCurrency : ftFloat) : ftLargeint;
    case fb::TipoCampo::Float:
    case fb::TipoCampo::Double: return ftFloat;
    case fb::TipoCampo::Fecha: return ftDate;
    // A time alone shares the type of a date with time, as there is no field type for it here.
    case fb::TipoCampo::Hora:
    case fb::TipoCampo::FechaHora: return ftDateTime;
    // Subtype 1 is Firebird's text blob; the others are kept as raw bytes.
    case fb::TipoCampo::Blob: return c.subtipo == 1 ? ftMemo : ftBlob;
    case fb::TipoCampo::Booleano: return ftBoolean;
    default: return ftMemo;
    }
}

void TClientDataSet::CargarConsulta(fb::Query& consulta) {
    const std::vector<fb::DescripcionCampo> columnas = consulta.Columnas();
    std::vector<std::pair<int, int>> mapa;  // field, column
    // A closed set without fields takes its structure from the query. Otherwise the fields stay as
    // they are and the columns are matched to them by alias, or by name when there is no alias.
    if (!Active() && FieldCount() == 0) {
        for (size_t c = 0; c < columnas.size(); ++c) {
            const QString base = (columnas[c].alias.isEmpty() ? columnas[c].nombre : columnas[c].alias).trimmed();
            QString nombre = base.isEmpty() ? QStringLiteral("CAMPO") : base;
            // Repeated names get a number: three columns called TOTAL become TOTAL, TOTAL_1 and
            // TOTAL_2.
            for (int n = 1; FindField(nombre); ++n)
                nombre = (base.isEmpty() ? QStringLiteral("CAMPO") : base) + QStringLiteral("_%1").arg(n);
            int tamano = 0;
            const TFieldType tipo = TipoDeColumna(columnas[c], tamano);
            mapa.emplace_back(AddField(nombre, tipo, tamano).Index(), int(c));
        }
    } else {
        for (size_t c = 0; c < columnas.size(); ++c) {
            const TField* f = FindField(columnas[c].alias.isEmpty() ? columnas[c].nombre : columnas[c].alias);
            // A column without a field is ignored, and when two columns match the same field the
            // first one supplies the value.
            if (f && !f->Calculated() &&
                std::none_of(mapa.begin(), mapa.end(), [&](const auto& m) { return m.first == f->Index(); }))
                mapa.emplace_back(f->Index(), int(c));
        }
    }
    std::vector<std::vector<QVariant>> filas;
    // Row by row: the query's values are converted as they come, never all held twice.
    for (; !consulta.Eof(); consulta.Next()) {
        const QVariantList fila = consulta.Fila();
        std::vector<QVariant> v(static_cast<size_t>(FieldCount()));
        for (const auto& [f, c] : mapa)
            v[size_t(f)] = Fields(f).Convertir(fila.value(c));
        filas.push_back(std::move(v));
    }
    // Opened after the reading, so an error while fetching leaves a closed set closed.
    if (!Active())
        Open();
    CheckBrowseMode();
    Cargar(std::move(filas));
}

// ---- Files ----------------------------------------------------------------------------------------------------------

namespace {

// The file's field list of the data fields datos.
void EscribirCabecera(const TDataSet& ds, const std::vector<int>& datos, std::string& destino) {
    // The layout is the mark, two bytes of version and four with the number of fields, then for
    // each field its name, one byte of type and four of size. LeerDatos reads the same sequence,
    // so both change together, along with VersionFormato.
    Escritor e(destino);
    e.Crudo(kMagia, kLargoMagia);
    e.Entero<quint16>(TClientDataSet::VersionFormato);
    e.Entero<quint32>(quint32(datos.size()));
    for (int i : datos) {
        e.Texto(ds.Fields(i).FieldName());
        // The numeric value of the enumeration goes into the file, so renumbering TFieldType would
        // change what stored files mean.
        e.Byte(ds.Fields(i).DataType());
        e.Entero<qint32>(ds.Fields(i).Size());
    }
}

}  // namespace

std::vector<int> TClientDataSet::CamposDatos() const {
    std::vector<int> datos;
    for (int i = 0; i < FieldCount(); ++i)
        if (!Fields(i).Calculated())
            datos.push_back(i);
    return datos;
}

void TClientDataSet::EscribirDatos(std::string& destino) {
    ExigirActivo();
    CheckBrowseMode();
    const Almacen& al = *almacen_;
    const std::vector<int> datos = CamposDatos();
    EscribirCabecera(*this, datos, destino);
    Escritor e(destino);
    // The rows come from the store and not from the view: those hidden by the filter are written
    // too, in insertion order.
    e.Entero<quint64>(quint64(al.filas.size()));
    for (const auto& r : al.filas)
        for (int i : datos)
            EscribirValor(e, Fields(i).DataType(), r->valores[size_t(i)]);
}

// Gives the CRC of two stretches in a row from the CRC of each and the length of the second,
// without reading their bytes. zlib's operator depends on that length alone, so it is made anew
// only when the length changes.
quint32 TUnionCrc32::Unir(quint32 crc, quint32 crcSiguientes, qint64 largoSiguientes) {
    if (largo_ != largoSiguientes) {
        largo_ = largoSiguientes;
        operador_ = crc32_combine_gen(z_off_t(largoSiguientes));
    }
    return quint32(crc32_combine_op(crc, crcSiguientes, operador_));
}

// Appends the bytes that EscribirDatos would write and returns their CRC-32. There is no closing
// hash, so CargarDatos is the method that reads them back. What makes it quick is what it keeps
// between calls: the field list, each row's encoded bytes and the running CRC after each row.
quint32 TClientDataSet::AnexarDatos(QByteArray& destino) {
    ExigirActivo();
    // A pending change is posted first; an edit that changed nothing stays
    // open, as the rows written are the stored ones either way (the open
    // sale's copy is written with its line in edit: cancelled and edited
    // again, the line told its views of a change twice at every writing).
    if (State() == dsEdit || State() == dsInsert) {
        UpdateRecord();
        if (Modified())
            Post();
        else if (State() == dsInsert)
            Cancel();
    }
    Almacen& al = *almacen_;
    if (al.cabecera.empty()) {
        const std::vector<int> campos = CamposDatos();
        EscribirCabecera(*this, campos, al.cabecera);
        al.crcCabecera = Crc32(quint32(crc32_z(0, nullptr, 0)), al.cabecera.data(), al.cabecera.size());
        al.camposDatos.clear();
        for (int i : campos)
            al.camposDatos.push_back({i, Fields(i).DataType()});
    }
    const auto& datos = al.camposDatos;
    // The rows changed since the last writing are encoded first, so that
    // the bytes go to destino in one piece.
    al.crcFilas.resize(al.filas.size(), {nullptr, 0});
    quint32 crcFilas = quint32(crc32_z(0, nullptr, 0));
    size_t largoFilas = 0;
    bool comoAntes = true;  // every row so far as the last writing had it
    for (size_t n = 0; n < al.filas.size(); ++n) {
        const RegistroCds* r = al.filas[n].get();
        std::string& bytes = al.filas[n]->codificada;
        // Empty means not encoded since the last change, because an encoded row has at least one
        // byte for each field.
        const bool nueva = bytes.empty();
        if (nueva) {
            // Nulls take a byte, numbers nine: one allocation for nearly every row.
            bytes.reserve(datos.size() * 9);
            Escritor fila(bytes);
            for (const auto& [i, tipo] : datos)
                EscribirValor(fila, tipo, r->valores[size_t(i)]);
        }
        largoFilas += bytes.size();
        auto& guardado = al.crcFilas[n];
        // With 1000 rows and the 600th changed, the first 599 reuse their stored CRC, the 600th is
        // encoded again, and from there on the bytes are read again, since each running value
        // builds on the one before. A row created at the address of a deleted one is noticed too,
        // as it has no encoded bytes yet.
        comoAntes = comoAntes && !nueva && guardado.first == r;
        if (!comoAntes)
            guardado = {r, Crc32(crcFilas, bytes.data(), bytes.size())};
        crcFilas = guardado.second;
    }
    char numero[sizeof(quint64)];
    qToBigEndian(quint64(al.filas.size()), numero);
    // One reservation for the field list, the row count and all the rows, so the appends that
    // follow do not reallocate.
    destino.reserve(destino.size() + qsizetype(al.cabecera.size() + sizeof numero + largoFilas));
    destino.append(al.cabecera.data(), qsizetype(al.cabecera.size()));
    destino.append(numero, qsizetype(sizeof numero));
    for (const auto& r : al.filas)
        destino.append(r->codificada.data(), qsizetype(r->codificada.size()));
    // The row count stands before the rows and changes with each insertion. The rows' CRC is
    // therefore kept separately, starting from zero, and joined here to that of the field list and
    // the count; otherwise a new count would spoil all the stored values.
    return al.unionFilas.Unir(Crc32(al.crcCabecera, numero, sizeof numero), crcFilas, qint64(largoFilas));
}

void TClientDataSet::SaveToStream(QIODevice& destino) {
    std::string datos;
    EscribirDatos(datos);
    Escritor e(datos);
    // The hash covers everything from the mark to the last row, so it is taken before being
    // appended itself.
    const QByteArray resumen = Resumen(QByteArrayView(datos.data(), qsizetype(datos.size())));
    e.Crudo(resumen.constData(), size_t(resumen.size()));
    if (destino.write(datos.data(), qint64(datos.size())) != qint64(datos.size()))
        throw ErrorDatos(
            ErrorDatos::Tipo::ArchivoEscritura,
            QStringLiteral("No se pudieron escribir los datos de%1: %2").arg(Nombre(), destino.errorString()));
}

void TClientDataSet::SaveToFile(const QString& ruta) {
    // QSaveFile writes to a temporary file and puts it in place at commit, so an error on the way,
    // even one raised by SaveToStream, leaves the earlier file as it was.
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly))
        throw ErrorDatos(ErrorDatos::Tipo::ArchivoEscritura,
                         QStringLiteral("No se pudo escribir el archivo %1: %2").arg(ruta, archivo.errorString()));
    SaveToStream(archivo);
    if (!archivo.commit())
        throw ErrorDatos(ErrorDatos::Tipo::ArchivoEscritura,
                         QStringLiteral("No se pudo escribir el archivo %1: %2").arg(ruta, archivo.errorString()));
}

void TClientDataSet::LoadFromFile(const QString& ruta) {
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw ErrorDatos(ErrorDatos::Tipo::ArchivoLectura,
                         QStringLiteral("No se pudo abrir el archivo %1: %2").arg(ruta, archivo.errorString()));
    LoadFromStream(archivo, ruta);
}

namespace {

// Raises unless datos begins as a data-set file of this format's version.
void ComprobarMarca(const QByteArray& datos, const QString& nombre) {
    // The length is checked first, so that the two bytes of the version are there to be read.
    if (datos.size() < kLargoMagia + 2 || !datos.startsWith(QByteArray(kMagia, kLargoMagia)))
        throw ArchivoNoValido(nombre, QStringLiteral("no es un conjunto de datos guardado por el programa"));
    const quint16 version = qFromBigEndian<quint16>(datos.constData() + kLargoMagia);
    if (version != TClientDataSet::VersionFormato)
        throw ArchivoNoValido(nombre,
                              QStringLiteral("tiene la versión %1 del formato, que este programa no lee").arg(version));
}

}  // namespace

void TClientDataSet::LoadFromStream(QIODevice& origen, const QString& nombre) {
    const QByteArray datos = origen.readAll();
    ComprobarMarca(datos, nombre);
    // The mark and version were checked first, so a foreign file gets its own message instead of
    // being called damaged. A file needs at least 10 + 2 + 32 = 44 bytes to hold them and the
    // hash.
    if (datos.size() < kLargoMagia + 2 + kLargoHash)
        throw ArchivoNoValido(nombre, QStringLiteral("está incompleto o dañado"));
    const qsizetype fin = datos.size() - kLargoHash;
    if (Resumen(QByteArrayView(datos.constData(), fin)) != datos.mid(fin))
        throw ArchivoNoValido(nombre, QStringLiteral("está incompleto o dañado"));
    LeerDatos(datos, fin, nombre);
}

void TClientDataSet::CargarDatos(const QByteArray& datos, const QString& nombre) {
    ComprobarMarca(datos, nombre);
    // These bytes carry no hash, so the data run to the very end, and the format checks in
    // LeerDatos are the ones that apply.
    LeerDatos(datos, datos.size(), nombre);
}

// Works in two halves. The bytes are first read completely into local vectors, with the data set
// untouched, so damage found there costs nothing. After that the fields are made if needed, the
// set is opened, and a new store takes the place of the old one.
void TClientDataSet::LeerDatos(const QByteArray& datos, qsizetype fin, const QString& nombre) {
    LectorArchivo l(datos, fin, nombre);
    l.Saltar(kLargoMagia + 2);
    const quint32 nCampos = l.Entero<quint32>();
    // A field takes more than one byte, so a count above the bytes that remain can only be damage.
    if (nCampos == 0 || qsizetype(nCampos) > l.Restante())
        throw ArchivoNoValido(nombre, QStringLiteral("está incompleto o dañado"));
    std::vector<CampoArchivo> campos;
    for (quint32 i = 0; i < nCampos; ++i) {
        CampoArchivo c;
        c.nombre = l.Texto();
        const quint8 tipo = l.Byte();
        // Relies on ftBoolean having the highest value; a type added after it has to be admitted
        // here and in LeerValor.
        if (tipo == ftUnknown || tipo > ftBoolean)
            throw ArchivoNoValido(nombre, QStringLiteral("tiene un campo de tipo desconocido"));
        c.tipo = TFieldType(tipo);
        c.tamano = l.Entero<qint32>();
        campos.push_back(c);
    }

    // The file's fields must be this data set's data fields, in order.
    const bool tomarCampos = !Active() && FieldCount() == 0;
    // Names may differ in case, but type, size and order must agree, because the rows hold nothing
    // but values in that order. A closed set without fields takes those of the file.
    if (!tomarCampos) {
        std::vector<const TField*> propios;
        for (int i = 0; i < FieldCount(); ++i)
            if (!Fields(i).Calculated())
                propios.push_back(&Fields(i));
        bool iguales = propios.size() == campos.size();
        for (size_t i = 0; iguales && i < campos.size(); ++i)
            iguales = propios[i]->FieldName().compare(campos[i].nombre, Qt::CaseInsensitive) == 0 &&
                      propios[i]->DataType() == campos[i].tipo && propios[i]->Size() == campos[i].tamano;
        if (!iguales)
            throw ArchivoNoValido(nombre,
                                  QStringLiteral("tiene otros campos que%1")
                                      .arg(Name.isEmpty() ? QStringLiteral(" el conjunto de datos") : Nombre()));
    }

    const quint64 nFilas = l.Entero<quint64>();
    // Each value takes at least one byte, so with 5 fields and 100 bytes left there can be no more
    // than 20 rows. The check comes before the reserve, which would otherwise ask for memory by a
    // damaged number.
    if (nFilas > quint64(l.Restante()) / nCampos)
        throw ArchivoNoValido(nombre, QStringLiteral("está incompleto o dañado"));
    std::vector<std::vector<QVariant>> filas;
    filas.reserve(size_t(nFilas));
    for (quint64 f = 0; f < nFilas; ++f) {
        std::vector<QVariant> v;
        v.reserve(campos.size());
        for (const CampoArchivo& c : campos)
            v.push_back(LeerValor(l, c.tipo, c.tamano, nombre));
        filas.push_back(std::move(v));
    }
    // Bytes left over mean that the counts and the contents do not agree.
    if (l.Restante() != 0)
        throw ArchivoNoValido(nombre, QStringLiteral("está incompleto o dañado"));

    const bool estabaActivo = Active();
    try {
        if (tomarCampos)
            for (const CampoArchivo& c : campos)
                AddField(c.nombre, c.tipo, c.tamano);
        if (!estabaActivo)
            Open();
        else
            Cancel();
    } catch (...) {
        // Leaves the set as it was found: closed, and without the fields it had taken from the
        // file.
        if (!estabaActivo) {
            Close();
            if (tomarCampos)
                ClearFields();
        }
        throw;
    }
    std::vector<std::vector<QVariant>> completas;
    completas.reserve(filas.size());
    for (const auto& f : filas)
        completas.push_back(Completar(f));
    // Replaces the rows: the old ones go only once the new ones are checked.
    std::shared_ptr<Almacen> anterior = almacen_;
    auto nuevo = std::make_shared<Almacen>();
    // The new store keeps the definitions of unique keys and searches without their entries, which
    // Cargar fills in.
    nuevo->unicos = anterior->unicos;
    for (auto& u : nuevo->unicos)
        u.claves.clear();
    nuevo->busquedas = anterior->busquedas;
    for (auto& b : nuevo->busquedas)
        b.filas.clear();
    std::vector<TClientDataSet*> cursores = anterior->cursores;
    // All the data sets on the old rows move together, so the clones go on sharing. Their views
    // are emptied because they point to rows of the old store.
    for (TClientDataSet* c : cursores) {
        c->vista_.clear();
        c->almacen_ = nuevo;
    }
    nuevo->cursores = cursores;
    anterior->cursores.clear();
    try {
        Cargar(std::move(completas));
    } catch (...) {
        // A repeated key in the file ends here. The cursors return to the old store, whose rows
        // and keys were not altered, and each view is rebuilt from it.
        for (TClientDataSet* c : cursores)
            c->almacen_ = anterior;
        anterior->cursores = cursores;
        // The new store is about to disappear and must not go on listing data sets that have left
        // it.
        nuevo->cursores.clear();
        for (TClientDataSet* c : cursores)
            c->AlReemplazar();
        if (!estabaActivo) {
            Close();
            if (tomarCampos)
                ClearFields();
        }
        throw;
    }
}

void VaciarActivos(std::initializer_list<TClientDataSet*> conjuntos) {
    for (TClientDataSet* ds : conjuntos)
        if (ds->Active())
            ds->EmptyDataSet();
}

}  // namespace datos
