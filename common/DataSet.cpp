/*
 * Runs a record cursor with an edit buffer, typed fields, calculated fields, search and change
 * notices over rows held by a storage layer. TField holds no value: it reads through ValorActivo
 * and writes through FijarValorActivo, which choose between a handler's temporary record, the edit
 * buffer and the stored row. Edit or Append fills the buffer, Post hands it to GrabarRegistro and
 * Cancel drops it; cursor moves go through CheckBrowseMode first, which ends a pending edit.
 * Storage reports its own changes through RegistroInsertado and its siblings. Notices pass through
 * Avisar, which may hold or merge them before Enviar calls the links.
 */
#include "common/DataSet.h"

#include "common/Formatos.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace datos {

namespace {

// The readers below return values by reference, so "no value" needs an object that outlives the
// call.
const QVariant kNulo;

// " Total " and "TOTAL" give the same key, which makes field names independent of case and of
// outer blanks.
QString Clave(const QString& nombre) { return nombre.trimmed().toUpper(); }

// " CdsDetalle" for messages that name the data set, "" when it has no name.
QString Sufijo(const QString& nombre) { return nombre.isEmpty() ? QString() : u' ' + nombre; }

// Restores the temporary record of a handler when it ends, also by an error.
struct LecturaTemporal {
    // The initialisers save the three current values before the body overwrites them. Guards
    // therefore nest: a handler that sets off another calculation or filter gets its own record
    // back when the inner guard ends.
    LecturaTemporal(const std::vector<QVariant>*& lectura, std::vector<QVariant>*& escritura, TDataSetState& estado,
                    const std::vector<QVariant>* fila, std::vector<QVariant>* destino, TDataSetState nuevo)
        : lectura_(lectura),
          escritura_(escritura),
          estado_(estado),
          lecturaPrevia_(lectura),
          escrituraPrevia_(escritura),
          estadoPrevio_(estado) {
        lectura_ = fila;
        escritura_ = destino;
        estado_ = nuevo;
    }
    ~LecturaTemporal() {
        lectura_ = lecturaPrevia_;
        escritura_ = escrituraPrevia_;
        estado_ = estadoPrevio_;
    }
    const std::vector<QVariant>*& lectura_;
    std::vector<QVariant>*& escritura_;
    TDataSetState& estado_;
    const std::vector<QVariant>* lecturaPrevia_;
    std::vector<QVariant>* escrituraPrevia_;
    TDataSetState estadoPrevio_;
};

QString NombreTipo(TFieldType t) {
    switch (t) {
    case ftSmallint: return QStringLiteral("entero corto");
    case ftInteger: return QStringLiteral("entero");
    case ftLargeint: return QStringLiteral("entero largo");
    case ftFloat: return QStringLiteral("número");
    case ftCurrency: return QStringLiteral("valor monetario");
    case ftString:
    case ftFixedChar:
    case ftMemo: return QStringLiteral("texto");
    case ftBlob: return QStringLiteral("binario");
    case ftDate: return QStringLiteral("fecha");
    case ftDateTime: return QStringLiteral("fecha y hora");
    case ftBoolean: return QStringLiteral("lógico");
    case ftUnknown: break;
    }
    return QStringLiteral("desconocido");
}

// The formats are tried in order and the first valid one wins. With slashes the day comes first,
// so "03/04/2024" is the 3rd of April. Text that fits none gives an invalid date, which the caller
// must test.
QDate LeerFecha(const QString& texto) {
    const QString t = texto.trimmed();
    for (const char* f : {"yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy", "yyyy/MM/dd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

QDateTime LeerFechaHora(const QString& texto) {
    const QString t = texto.trimmed();
    for (const char* f :
         {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
          "yyyy-MM-dd HH:mm", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "d/M/yyyy H:mm:ss", "d/M/yyyy H:mm"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    // A text holding a date alone is taken as the start of that day.
    const QDate d = LeerFecha(t);
    return d.isValid() ? d.startOfDay() : QDateTime();
}

// Booleans are not counted as integers; ConvertirValor gives them their own branch in the numeric
// cases.
bool EsEntero(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
    }
}

bool EsReal(const QVariant& v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }

bool EsMoneda(const QVariant& v) { return v.typeId() == qMetaTypeId<Moneda>(); }

QString TextoValor(TFieldType tipo_, const QVariant& v) {
    // Null reads as empty text for every type, so a caller that must tell null from an empty
    // string has to ask IsNull.
    if (v.isNull())
        return {};
    switch (tipo_) {
    case ftFloat: return FloatToStr(v.toDouble());
    case ftCurrency: return v.value<Moneda>().ATexto();
    case ftDate: return FechaACadena(v.toDate());
    case ftDateTime: return FechaHoraACadena(v.toDateTime());
    case ftBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftBlob: return QString::fromLatin1(v.toByteArray());
    default: return v.toString();
    }
}

// Brings a value to the type its field stores. It returns an invalid QVariant for null and throws
// ErrorDatos with the field's name for a value that does not fit. The steps are ordered: values
// already right, amounts, blank text, then the conversion for the target type.
QVariant ConvertirValor(TFieldType tipo_, int tamano_, const QString& nombre_, const QVariant& valor) {
    if (!valor.isValid() || valor.isNull())
        return {};
    // A value already of its field's type and within it comes back as it
    // is (what the conversions below would make of it): a line's filling
    // and recomputation set some 130 values, nearly all of these.
    switch (valor.typeId()) {
    case QMetaType::Double:
        // A NaN or an infinity is not let through here; it goes on to the ftFloat case, which
        // refuses it.
        if (tipo_ == ftFloat && std::isfinite(*static_cast<const double*>(valor.constData())))
            return valor;
        break;
    case QMetaType::Int: {
        const int n = *static_cast<const int*>(valor.constData());
        if (tipo_ == ftInteger ||
            (tipo_ == ftSmallint && n >= std::numeric_limits<qint16>::min() && n <= std::numeric_limits<qint16>::max()))
            return valor;
        // Every 32-bit integer has an exact double, so this conversion loses nothing.
        if (tipo_ == ftFloat)
            return QVariant(double(n));
        if (tipo_ == ftLargeint)
            return QVariant(qlonglong(n));
        break;
    }
    case QMetaType::LongLong: {
        const qlonglong n = *static_cast<const qlonglong*>(valor.constData());
        if (tipo_ == ftLargeint)
            return valor;
        // Both smaller integer types are stored as int. A number outside their range falls through
        // to the checks below, which throw.
        if ((tipo_ == ftInteger && n >= std::numeric_limits<qint32>::min() &&
             n <= std::numeric_limits<qint32>::max()) ||
            (tipo_ == ftSmallint && n >= std::numeric_limits<qint16>::min() && n <= std::numeric_limits<qint16>::max()))
            return QVariant(int(n));
        break;
    }
    case QMetaType::QString:
        // ftFixedChar is left out because its text may still need padding, and an ftString longer
        // than its field still has to be cut.
        if ((tipo_ == ftString || tipo_ == ftMemo) &&
            (tipo_ == ftMemo || static_cast<const QString*>(valor.constData())->size() <= tamano_))
            return valor;
        break;
    default: break;
    }
    // This builds the error without throwing it, so each place that uses it shows its own throw.
    auto invalido = [&](const QString& texto) {
        return ErrorDatos(
            ErrorDatos::Tipo::ValorNoValido,
            QStringLiteral("'%1' no es un valor válido para el campo %2 (%3).").arg(texto, nombre_, NombreTipo(tipo_)));
    };
    // An amount goes to numbers as its double, to other types as its text.
    if (EsMoneda(valor) && tipo_ != ftCurrency) {
        // The call below repeats the conversion with a double or a text, neither of which is an
        // amount, so it goes one level deep. An amount of 12.50 for an ftInteger field becomes
        // 12.5 and then, with the default rounding, 12.
        const Moneda m = valor.value<Moneda>();
        const bool numero =
            tipo_ == ftFloat || tipo_ == ftSmallint || tipo_ == ftInteger || tipo_ == ftLargeint || tipo_ == ftBoolean;
        return ConvertirValor(tipo_, tamano_, nombre_, numero ? QVariant(m.ADouble()) : QVariant(m.ATexto()));
    }
    const bool esTexto = valor.typeId() == QMetaType::QString;
    const QString texto = esTexto ? valor.toString() : QString();
    // Blank text means "no value" for numbers, dates, booleans and binaries, so emptying such a
    // cell clears the field and raises no error. Text fields keep the blanks.
    if (esTexto && texto.trimmed().isEmpty() && tipo_ != ftString && tipo_ != ftFixedChar && tipo_ != ftMemo)
        return {};

    switch (tipo_) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint: {
        const qint64 minimo = tipo_ == ftSmallint  ? std::numeric_limits<qint16>::min()
                              : tipo_ == ftInteger ? std::numeric_limits<qint32>::min()
                                                   : std::numeric_limits<qint64>::min();
        const qint64 maximo = tipo_ == ftSmallint  ? std::numeric_limits<qint16>::max()
                              : tipo_ == ftInteger ? std::numeric_limits<qint32>::max()
                                                   : std::numeric_limits<qint64>::max();
        qint64 n = 0;
        if (EsEntero(valor)) {
            // An unsigned value above the limit must be caught before toLongLong, which would turn
            // 2^63 into a negative number and report the wrong value.
            if (valor.typeId() == QMetaType::ULongLong && valor.toULongLong() > quint64(maximo))
                throw invalido(QString::number(valor.toULongLong()));
            n = valor.toLongLong();
        } else if (EsReal(valor)) {
            // With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5
            // gives 4.
            const double d = std::nearbyint(valor.toDouble());
            // Casting a double outside the 64-bit range is undefined in C++. The lower limit
            // itself, -2^63, fits, but 2^63 does not, hence < on one side and >= on the other.
            if (!std::isfinite(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
                throw invalido(FloatToStr(valor.toDouble()));
            n = qint64(d);
        } else if (valor.typeId() == QMetaType::Bool) {
            n = valor.toBool() ? 1 : 0;
        } else {
            bool ok = false;
            // Text must be a whole number: "12.5" is refused, not rounded, although the double
            // 12.5 is accepted.
            n = valor.toString().trimmed().toLongLong(&ok);
            if (!ok)
                throw invalido(valor.toString());
        }
        if (n < minimo || n > maximo)
            throw invalido(QString::number(n));
        // ftSmallint values are stored as int, like those of ftInteger, so the fast comparison in
        // ValoresIdenticos covers both.
        return tipo_ == ftLargeint ? QVariant(qlonglong(n)) : QVariant(int(n));
    }
    case ftFloat: {
        double d = 0;
        if (EsEntero(valor) || EsReal(valor)) {
            d = valor.toDouble();
        } else if (valor.typeId() == QMetaType::Bool) {
            d = valor.toBool() ? 1 : 0;
        } else {
            bool ok = false;
            d = valor.toString().trimmed().toDouble(&ok);
            if (!ok)
                throw invalido(valor.toString());
        }
        if (!std::isfinite(d))
            throw invalido(valor.toString());
        return QVariant(d);
    }
    case ftCurrency: {
        if (EsMoneda(valor))
            return valor;
        // Whatever standard exception the amount type raises comes out as an ErrorDatos naming the
        // field, like the errors of the other types.
        try {
            return Moneda::DesdeVariant(valor).AVariant();
        } catch (const std::exception&) {
            throw invalido(valor.toString());
        }
    }
    case ftString:
    case ftFixedChar:
    case ftMemo: {
        QString s;
        if (esTexto)
            s = texto;
        else if (EsReal(valor))
            s = FloatToStr(valor.toDouble());
        else if (valor.typeId() == QMetaType::QDate)
            s = FechaACadena(valor.toDate());
        else if (valor.typeId() == QMetaType::QDateTime)
            s = TextoValor(ftDateTime, valor);
        else if (valor.typeId() == QMetaType::QByteArray)
            s = QString::fromLatin1(valor.toByteArray());
        else
            s = valor.toString();
        // Text that is too long is cut without an error, whereas a number that is too large
        // throws. ftMemo text keeps its full length.
        if (tipo_ == ftString && s.size() > tamano_)
            s.truncate(tamano_);
        if (tipo_ == ftFixedChar) {
            if (s.size() > tamano_)
                s.truncate(tamano_);
            // Shorter text is filled with blanks on the right: "AB" in a field of 5 is stored as
            // "AB" and three blanks. The search functions take these blanks off again before
            // comparing.
            s = s.leftJustified(tamano_, u' ');
        }
        return QVariant(s);
    }
    case ftBlob:
        if (valor.typeId() == QMetaType::QByteArray)
            return valor;
        return QVariant(valor.toString().toUtf8());
    case ftDate:
    case ftDateTime: {
        QDateTime d;
        switch (valor.typeId()) {
        case QMetaType::QDateTime: d = valor.toDateTime(); break;
        case QMetaType::QDate: d = valor.toDate().startOfDay(); break;
        // A time alone stands on the date serial's day zero.
        case QMetaType::QTime: d = QDateTime(QDate(1899, 12, 30), valor.toTime()); break;
        default:
            d = LeerFechaHora(valor.toString());
            if (!d.isValid())
                throw invalido(valor.toString());
        }
        // An invalid date object counts as no value, while a text that cannot be read as a date
        // has already thrown above.
        if (!d.isValid())
            return {};
        // An ftDate field drops the time of day.
        return tipo_ == ftDate ? QVariant(d.date()) : QVariant(d);
    }
    case ftBoolean: {
        if (valor.typeId() == QMetaType::Bool)
            return valor;
        // Any number other than zero is true.
        if (EsEntero(valor) || EsReal(valor))
            return QVariant(valor.toDouble() != 0);
        // Upper-casing makes "sí", "True" and "s" match, so the text TextoValor writes for a
        // boolean is read back. Any word outside the two lists is an error, not false.
        const QString t = valor.toString().trimmed().toUpper();
        if (t == u"S" || t == u"TRUE" || t == u"1" || t == u"SI" || t == u"SÍ" || t == u"VERDADERO")
            return QVariant(true);
        if (t == u"N" || t == u"FALSE" || t == u"0" || t == u"NO" || t == u"FALSO")
            return QVariant(false);
        throw invalido(valor.toString());
    }
    case ftUnknown: break;
    }
    throw invalido(valor.toString());
}

}  // namespace

// ---- Errors ------------------------------------------------------------------

ErrorDatos::ErrorDatos(Tipo tipo, const QString& mensaje) : plataforma::Error(mensaje), tipo_(tipo) {}

void Abort() { throw Abortado(); }

// "A; B;;" gives A and B: empty parts are dropped and the names are trimmed.
QStringList SepararCampos(const QString& lista) {
    QStringList r;
    for (const QString& p : lista.split(u';', Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            r << p.trimmed();
    return r;
}

// ---- TField --------------------------------------------------------------------

TField::TField(TDataSet* ds, int indice, const QString& nombre, TFieldType tipo, int tamano, TFieldKind clase)
    : ds_(ds),
      indice_(indice),
      nombre_(nombre),
      tipo_(tipo),
      tamano_(tamano),
      clase_(clase) {}

bool TField::EsNumerico() const {
    return tipo_ == ftSmallint || tipo_ == ftInteger || tipo_ == ftLargeint || tipo_ == ftFloat || tipo_ == ftCurrency;
}

bool TField::EsTexto() const { return tipo_ == ftString || tipo_ == ftFixedChar || tipo_ == ftMemo; }

int TField::Alignment() const {
    // Zero means that no alignment was set; then numbers go to the right and everything else to
    // the left.
    if (alineacion_ != 0)
        return alineacion_;
    return EsNumerico() ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
}

bool TField::IsNull() const { return ds_->ValorActivo(indice_).isNull(); }

QVariant TField::Value() const { return ds_->ValorActivo(indice_); }

QString TField::AsString() const { return TextoDe(ds_->ValorActivo(indice_)); }

qint32 TField::AsInteger() const {
    // A null field gives 0, because converting a null value to a number does. A value beyond 32
    // bits throws, so it is not cut silently.
    const qint64 v = AsLargeInt();
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        throw ErrorDatos(ErrorDatos::Tipo::ValorNoValido,
                         QStringLiteral("El valor %1 del campo %2 no cabe en un entero.").arg(v).arg(nombre_));
    return qint32(v);
}

// The active value as another type would store it (null stays null).
QVariant TField::Como(TFieldType tipo) const {
    const QVariant& v = ds_->ValorActivo(indice_);
    // The size passed is 0, which is right as long as callers ask for numbers, amounts, dates or
    // booleans, as the readers below do. A sized text type would come back cut to nothing.
    return v.isNull() || tipo == tipo_ ? v : ConvertirValor(tipo, 0, nombre_, v);
}

qint64 TField::AsLargeInt() const { return Como(ftLargeint).toLongLong(); }
double TField::AsFloat() const { return Como(ftFloat).toDouble(); }
Moneda TField::AsCurrency() const { return Como(ftCurrency).value<Moneda>(); }
QDate TField::AsDate() const { return Como(ftDate).toDate(); }
QDateTime TField::AsDateTime() const { return Como(ftDateTime).toDateTime(); }
bool TField::AsBoolean() const { return Como(ftBoolean).toBool(); }

QByteArray TField::AsBytes() const {
    const QVariant& v = ds_->ValorActivo(indice_);
    if (v.isNull())
        return {};
    if (tipo_ == ftBlob)
        return v.toByteArray();
    return AsString().toUtf8();
}

QVariant TField::OldValue() const {
    // A row being inserted has no earlier value. During an edit the stored row still holds the
    // values from before it, because changes go to the buffer; in other states the old value is
    // the current one.
    if (ds_->estado_ == dsInsert)
        return {};
    if (ds_->estado_ == dsEdit && ds_->fila_ >= 0)
        return ds_->Registro(ds_->fila_)[size_t(indice_)];
    return Value();
}

// The typed setters all come through here, so conversion, validation, events and recalculation
// apply to each of them alike.
void TField::SetValue(const QVariant& valor) { ds_->FijarValorActivo(*this, valor); }
void TField::SetAsString(const QString& v) { SetValue(v); }
void TField::SetAsInteger(qint64 v) { SetValue(QVariant(qlonglong(v))); }
void TField::SetAsFloat(double v) { SetValue(QVariant(v)); }
// An invalid date clears the field.
void TField::SetAsDate(const QDate& v) { SetValue(v.isValid() ? QVariant(v) : QVariant()); }
void TField::SetAsDateTime(const QDateTime& v) { SetValue(v.isValid() ? QVariant(v) : QVariant()); }
void TField::SetAsBoolean(bool v) { SetValue(QVariant(v)); }
void TField::SetAsBytes(const QByteArray& v) { SetValue(QVariant(v)); }

void TField::SetAsCurrency(Moneda v) { SetValue(v.AVariant()); }

QVariant TField::Convertir(const QVariant& valor) const { return ConvertirValor(tipo_, tamano_, nombre_, valor); }

QString TField::TextoDe(const QVariant& v) const { return TextoValor(tipo_, v); }

QString TField::Formatear(const QString& mascara) const {
    switch (tipo_) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftCurrency: return FormatFloat(mascara, AsFloat());
    case ftDate: return FormatDateTime(mascara, AsDate());
    case ftDateTime: return FormatDateTime(mascara, AsDateTime());
    default: return AsString();
    }
}

QString TField::Text() const {
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<TField&>(*this), t, false);
        return t;
    }
    // The edit mask falls back to the display mask. Null is kept away from either mask, since
    // Formatear would read it as 0 and show a number where there is none.
    const QString& mascara = formatoEdicion_.isEmpty() ? formato_ : formatoEdicion_;
    if (!mascara.isEmpty() && !IsNull())
        return Formatear(mascara);
    return AsString();
}

QString TField::DisplayText() const {
    // A handler replaces masks and plain text altogether. Its last argument is true here and false
    // in Text, which lets it answer differently for showing and for editing.
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<TField&>(*this), t, true);
        return t;
    }
    if (!formato_.isEmpty() && !IsNull())
        return Formatear(formato_);
    return AsString();
}

void TField::SetText(const QString& texto) {
    // A handler takes over the whole assignment; the field changes only if the handler sets it.
    if (OnSetText) {
        OnSetText(*this, texto);
        return;
    }
    // An edit text may carry the thousands separators of its display mask.
    if (EsNumerico())
        SetAsString(QString(texto).remove(u','));
    else
        SetAsString(texto);
}

// ---- TDataLink ------------------------------------------------------------------

TDataLink::~TDataLink() { SetDataSet(nullptr); }

// Leaves the old data set's list before joining the new one, then reports through ActiveChanged,
// also when ds is null. Called from the destructor, it reaches TDataLink's own ActiveChanged,
// because the derived part is already gone by then.
void TDataLink::SetDataSet(TDataSet* ds) {
    if (ds == ds_)
        return;
    if (ds_) {
        auto& v = ds_->enlaces_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    ds_ = ds;
    if (ds_)
        ds_->enlaces_.push_back(this);
    ActiveChanged();
}

bool TDataLink::Active() const { return ds_ && ds_->Active(); }

// ---- TDataSet: fields ---------------------------------------------------------------

TDataSet::TDataSet() = default;

// The links let go of a data set that goes, and are told so.
TDataSet::~TDataSet() {
    // The list is moved out first, so a link that reacts by attaching elsewhere does not alter the
    // vector being walked. Each link's ds_ is cleared before it is told, so its Active() already
    // answers false.
    const std::vector<TDataLink*> enlaces = std::move(enlaces_);
    enlaces_.clear();
    for (TDataLink* l : enlaces) {
        l->ds_ = nullptr;
        l->ActiveChanged();
    }
}

// Fields can be added only while the data set is closed, because a field's index is also its
// position in each row and in the edit buffer. The name must be unique without regard to case or
// outer blanks. The reference returned stays good when more fields are added, since each field is
// allocated on its own, and dies with ClearFields.
TField& TDataSet::AddField(const QString& nombre, TFieldType tipo, int tamano, TFieldKind clase, bool requerido) {
    ExigirInactivo();
    const QString clave = Clave(nombre);
    if (clave.isEmpty())
        throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida, QStringLiteral("Un campo necesita un nombre."));
    if (porNombre_.contains(clave))
        throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida,
                         QStringLiteral("El campo %1 está definido dos veces.").arg(nombre.trimmed()));
    if (tipo == ftUnknown || tipo > ftBoolean)
        throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida,
                         QStringLiteral("El campo %1 tiene un tipo desconocido.").arg(nombre.trimmed()));
    if (tipo == ftString || tipo == ftFixedChar) {
        if (tamano < 1)
            throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida,
                             QStringLiteral("El campo de texto %1 necesita un tamaño.").arg(nombre.trimmed()));
    } else {
        // Other types ignore the size given and hold 0.
        tamano = 0;
    }
    const int indice = int(campos_.size());
    campos_.push_back(std::unique_ptr<TField>(new TField(this, indice, nombre.trimmed(), tipo, tamano, clase)));
    campos_.back()->requerido_ = requerido;
    porNombre_.insert(clave, indice);
    porNombreExacto_.insert(nombre.trimmed(), indice);
    // Remembered look-ups are dropped whenever the structure changes, so that none can answer with
    // an index of the old one.
    OlvidarAtajos();
    if (clase == fkCalculated)
        calculados_.push_back(indice);
    hayCalculados_ = !calculados_.empty();
    NotificarEstructura();
    return *campos_.back();
}

void TDataSet::ClearFields() {
    // Closing comes first: no open row may outlast the fields its positions refer to.
    Close();
    campos_.clear();
    porNombre_.clear();
    porNombreExacto_.clear();
    OlvidarAtajos();
    hayCalculados_ = false;
    calculados_.clear();
    NotificarEstructura();
}

// Names are nearly always written as defined: that look-up needs no copy.
int TDataSet::IndiceCampo(const QString& nombre) const {
    // The look-up goes from cheap to costly: the remembered shortcut, the name exactly as defined,
    // then the normalised name. Only exact matches are remembered, so a name in another case takes
    // the long way each time. An unknown name gives -1.
    if (const int i = BuscarAtajo(nombre.constData(), nombre); i >= 0)
        return i;
    const auto exacto = porNombreExacto_.constFind(nombre);
    if (exacto == porNombreExacto_.cend())
        return porNombre_.value(Clave(nombre), -1);
    GuardarAtajo(nombre.constData(), *exacto);
    return *exacto;
}

TField* TDataSet::FindField(const QString& nombre) const {
    const int i = IndiceCampo(nombre);
    return i < 0 ? nullptr : campos_[size_t(i)].get();
}

TField* TDataSet::FindField(const char* nombre) const {
    // The text's address serves as the key, so a call repeated with the same literal finds its
    // field without building a QString.
    if (const int i = BuscarAtajo(nombre, QLatin1StringView(nombre)); i >= 0)
        return campos_[size_t(i)].get();
    const QString texto = QString::fromLatin1(nombre);
    const auto exacto = porNombreExacto_.constFind(texto);
    if (exacto == porNombreExacto_.cend()) {
        const int i = porNombre_.value(Clave(texto), -1);
        return i < 0 ? nullptr : campos_[size_t(i)].get();
    }
    GuardarAtajo(nombre, *exacto);
    return campos_[size_t(*exacto)].get();
}

TField& TDataSet::FieldByName(const char* nombre) const {
    if (TField* f = FindField(nombre))
        return *f;
    // The second look-up fails as well; it is made for the error it throws, which names the field.
    return FieldByName(QString::fromLatin1(nombre));
}

TField& TDataSet::FieldByName(const QString& nombre) const {
    if (TField* f = FindField(nombre))
        return *f;
    throw ErrorDatos(ErrorDatos::Tipo::CampoNoExiste,
                     Name.isEmpty() ? QStringLiteral("El campo %1 no existe.").arg(nombre)
                                    : QStringLiteral("El campo %1 no existe en %2.").arg(nombre, Name));
}

// The indices keep the order of the list, which Locate and Lookup rely on to pair each field with
// its value. The first unknown name throws.
std::vector<int> TDataSet::CamposDe(const QString& lista) const {
    std::vector<int> r;
    for (const QString& n : SepararCampos(lista))
        r.push_back(FieldByName(n).Index());
    return r;
}

// ---- TDataSet: state ---------------------------------------------------------------------

TDataSetState TDataSet::State() const {
    // Inside a calculation or filter handler this answers dsCalcFields or dsFilter, although
    // estado_ has not changed. The methods here test estado_ directly, so they still see the real
    // state.
    if (lecturaTemporal_)
        return estadoTemporal_;
    return estado_;
}

void TDataSet::ExigirActivo() const {
    if (estado_ == dsInactive)
        throw ErrorDatos(ErrorDatos::Tipo::EstadoNoValido,
                         QStringLiteral("El conjunto de datos%1 está cerrado.").arg(Sufijo(Name)));
}

void TDataSet::ExigirInactivo() const {
    if (estado_ != dsInactive)
        throw ErrorDatos(
            ErrorDatos::Tipo::EstadoNoValido,
            QStringLiteral("Cierre el conjunto de datos%1 antes de cambiar su estructura.").arg(Sufijo(Name)));
}

void TDataSet::Disparar(const Evento& evento) {
    if (evento)
        evento(*this);
}

void TDataSet::FijarEstado(TDataSetState estado) {
    if (estado_ == estado)
        return;
    estado_ = estado;
    Avisar(Aviso::Edicion);
}

void TDataSet::Open() {
    if (Active())
        return;
    if (campos_.empty())
        throw ErrorDatos(ErrorDatos::Tipo::EstructuraNoValida,
                         QStringLiteral("El conjunto de datos%1 no tiene campos.").arg(Sufijo(Name)));
    Disparar(BeforeOpen);
    AbrirAlmacen();
    AbrirConDatos();
}

void TDataSet::AbrirConDatos() {
    // The state comes first because CalcularActual works only in dsBrowse. An empty set has fila_
    // at -1 with both bof_ and eof_ true. The links are told before AfterOpen, so its handler
    // finds them up to date.
    estado_ = dsBrowse;
    modificado_ = false;
    fila_ = NumeroRegistros() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = NumeroRegistros() == 0;
    CalcularActual();
    Avisar(Aviso::Activo);
    Disparar(AfterOpen);
    if (fila_ >= 0)
        Disparar(AfterScroll);
}

void TDataSet::Close() {
    if (!Active())
        return;
    // An edit in progress is dropped, not posted: by the time BeforeClose runs, the buffer is gone
    // and the state is dsBrowse. Whoever wants the changes kept must post before closing.
    SoltarBuffer();
    estado_ = dsBrowse;
    Disparar(BeforeClose);
    CerrarAlmacen();
    estado_ = dsInactive;
    modificado_ = false;
    fila_ = -1;
    bof_ = eof_ = true;
    Avisar(Aviso::Activo);
    Disparar(AfterClose);
}

// ---- TDataSet: values ------------------------------------------------------------------

const QVariant& TDataSet::ValorActivo(int campo) const {
    // The order matters: a handler's temporary record hides the buffer, and the buffer hides the
    // stored row. The result is a reference into one of them, so it must not be kept across a
    // change, a post or a close.
    if (lecturaTemporal_)
        return (*lecturaTemporal_)[size_t(campo)];
    switch (estado_) {
    case dsEdit:
    case dsInsert:
        // Calculations put off by BeginUpdate are made here, when a calculated field is really
        // read; the other fields do not depend on them.
        if (calculoPendiente_ && campos_[size_t(campo)]->Calculated())
            CompletarCalculos();
        return buffer_[size_t(campo)];
    case dsBrowse:
        if (fila_ < 0)
            return kNulo;
        return Registro(fila_)[size_t(campo)];
    default: break;
    }
    // Throws when the data set is closed.
    ExigirActivo();
    return kNulo;
}

void TDataSet::FijarValorActivo(TField& campo, const QVariant& valor) {
    if (lecturaTemporal_) {
        // During a temporary read the only write allowed is a calculated field from OnCalcFields.
        // Filter and text handlers get no record to write to, so a write from them throws.
        if (estadoTemporal_ != dsCalcFields || !escrituraTemporal_ || !campo.Calculated())
            throw ErrorDatos(ErrorDatos::Tipo::EstadoNoValido,
                             QStringLiteral("El campo %1 no se puede cambiar mientras se calcula o se filtra.")
                                 .arg(campo.FieldName()));
        (*escrituraTemporal_)[size_t(campo.Index())] = campo.Convertir(valor);
        return;
    }
    if (estado_ != dsEdit && estado_ != dsInsert) {
        ExigirActivo();
        throw ErrorDatos(ErrorDatos::Tipo::EstadoNoValido,
                         QStringLiteral("El conjunto de datos%1 no está en edición.").arg(Sufijo(Name)));
    }
    if (campo.ReadOnly() || campo.Calculated())
        throw ErrorDatos(ErrorDatos::Tipo::SoloLectura,
                         QStringLiteral("El campo %1 no se puede modificar.").arg(campo.FieldName()));
    // Conversion and OnValidate come before the buffer is touched, so an error in either leaves
    // the old value in place.
    const QVariant nuevo = campo.Convertir(valor);
    if (campo.OnValidate)
        campo.OnValidate(campo, nuevo);
    buffer_[size_t(campo.Index())] = nuevo;
    // Set before OnChange, whose handler reads the new value and may set other fields, coming back
    // through this method. The flag also makes CheckBrowseMode post the row and not cancel it.
    modificado_ = true;
    if (campo.OnChange)
        campo.OnChange(campo);
    // Between BeginUpdate and EndUpdate the calculation is only marked as due, so filling many
    // fields runs OnCalcFields once or when a calculated field is read, not after each one.
    const bool recalculado = autoCalc_ && hayCalculados_;
    if (recalculado && actualizando_ > 0)
        calculoPendiente_ = true;
    else if (recalculado)
        CalcularEn(buffer_);
    // With calculated fields the change may reach several columns, so the notice names no field;
    // otherwise it names the one that changed.
    Avisar(Aviso::Cambiada, fila_, -1, recalculado ? nullptr : &campo);
}

void TDataSet::CalcularEn(std::vector<QVariant>& fila) const {
    if (!hayCalculados_)
        return;
    // Calculated fields start as null, so one that the handler leaves unset does not keep a result
    // from earlier data.
    for (int i : calculados_)
        fila[size_t(i)] = QVariant();
    if (!OnCalcFields)
        return;
    // For the length of the handler, reads and writes of the data set's fields go to fila and not
    // to the current row. That is how one handler serves any row.
    LecturaTemporal guarda(lecturaTemporal_, escrituraTemporal_, estadoTemporal_, &fila, &fila, dsCalcFields);
    OnCalcFields(const_cast<TDataSet&>(*this));
}

void TDataSet::CalcularActual() {
    if (!hayCalculados_ || estado_ != dsBrowse || fila_ < 0)
        return;
    // The calculation runs on a copy, and storage and links hear of it only if a result differs.
    // Scrolling over rows that are already right therefore causes no notices.
    std::vector<QVariant> copia = Registro(fila_);
    CalcularEn(copia);
    // Only the calculated fields can come out of the calculation changed.
    const std::vector<QVariant>& guardada = Registro(fila_);
    if (std::any_of(calculados_.begin(), calculados_.end(),
                    [&](int i) { return copia[size_t(i)] != guardada[size_t(i)]; })) {
        GuardarCalculados(fila_, copia);
        Avisar(Aviso::Cambiada, fila_);
    }
}

void TDataSet::Recalcular() {
    ExigirActivo();
    if (estado_ == dsEdit || estado_ == dsInsert) {
        calculoPendiente_ = false;
        CalcularEn(buffer_);
        Avisar(Aviso::Cambiada, fila_);
    } else {
        CalcularActual();
    }
}

void TDataSet::RecalcularTodas() {
    ExigirActivo();
    if (!hayCalculados_)
        return;
    for (int i = 0; i < NumeroRegistros(); ++i) {
        // Only in dsEdit does the buffer stand for the stored row fila_, which is then left out.
        // In dsInsert the record with that number is a different row and is calculated like the
        // rest.
        if ((estado_ == dsEdit) && i == fila_)
            continue;
        std::vector<QVariant> copia = Registro(i);
        CalcularEn(copia);
        GuardarCalculados(i, copia);
    }
    if (estado_ == dsEdit || estado_ == dsInsert) {
        calculoPendiente_ = false;
        CalcularEn(buffer_);
    }
    // One notice for the whole set takes the place of one per row.
    Avisar(Aviso::Datos);
}

bool TDataSet::PasaFiltroEvento(const std::vector<QVariant>& fila) const {
    if (!OnFilterRecord)
        return true;
    bool aceptar = true;
    // There is no record to write to, so a filter handler that tries to change a field gets an
    // error.
    LecturaTemporal guarda(lecturaTemporal_, escrituraTemporal_, estadoTemporal_, &fila, nullptr, dsFilter);
    OnFilterRecord(const_cast<TDataSet&>(*this), aceptar);
    return aceptar;
}

// ---- TDataSet: cursor ----------------------------------------------------------------------

void TDataSet::Desplazar(int nuevaFila, bool eventos) {
    // Callers fire BeforeScroll and set bof_ and eof_ before coming here. The new row is
    // calculated before the links are told, so they read finished values. AfterScroll runs even
    // when the row number did not change.
    const int anterior = fila_;
    fila_ = nuevaFila;
    CalcularActual();
    if (anterior != fila_)
        Avisar(Aviso::Desplazado, anterior, fila_);
    if (eventos)
        Disparar(AfterScroll);
}

void TDataSet::First() {
    ExigirActivo();
    CheckBrowseMode();
    Disparar(BeforeScroll);
    const int n = NumeroRegistros();
    bof_ = true;
    eof_ = n == 0;
    Desplazar(n > 0 ? 0 : -1);
}

void TDataSet::Last() {
    ExigirActivo();
    CheckBrowseMode();
    Disparar(BeforeScroll);
    const int n = NumeroRegistros();
    eof_ = true;
    bof_ = n == 0;
    // An empty set gives -1, the mark for no current row.
    Desplazar(n - 1);
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distancia) {
    ExigirActivo();
    CheckBrowseMode();
    // A distance of 0 moves nothing, but the pending edit has already been posted or cancelled
    // above.
    if (distancia == 0)
        return 0;
    Disparar(BeforeScroll);
    const int n = NumeroRegistros();
    if (n == 0) {
        bof_ = eof_ = true;
        Desplazar(-1);
        return 0;
    }
    // With 5 rows, fila_ at 3 and a distance of 4, destino is 7 and llegada 4, so eof_ becomes
    // true and the result is 1. Next on the last row stays there and sets eof_, which is what ends
    // a reading loop. The 64-bit sum keeps a large distance from overflowing.
    const qint64 destino = qint64(fila_) + distancia;
    const int llegada = int(std::clamp<qint64>(destino, 0, n - 1));
    bof_ = distancia < 0 && destino < 0;
    eof_ = distancia > 0 && destino > n - 1;
    const int movido = llegada - fila_;
    Desplazar(llegada);
    return movido;
}

void TDataSet::SetRecNo(int numero) {
    ExigirActivo();
    CheckBrowseMode();
    // Record numbers start at 1. One outside the set is ignored without an error, though a pending
    // edit has ended by then.
    if (numero < 1 || numero > NumeroRegistros() || numero == RecNo())
        return;
    MoveBy(numero - RecNo());
}

void TDataSet::IrAFila(int fila) {
    ExigirActivo();
    if (fila == fila_)
        return;
    // fila is a row as the views see it. Ending the edit can add, drop or move rows, so the target
    // is remembered by its bookmark first and looked up afterwards. With an insert pending at 2,
    // row 4 of the view is record 3, and that record is reached wherever it ends up.
    TBookmark marca = 0;
    const int r = RegistroDe(fila);
    if (r >= 0 && r < NumeroRegistros())
        marca = MarcaDe(r);
    CheckBrowseMode();
    if (!marca)
        return;
    const int destino = FilaDeMarca(marca);
    // The target may have gone during the post, or may already be current; then there is no scroll
    // event.
    if (destino < 0 || destino == fila_)
        return;
    Disparar(BeforeScroll);
    bof_ = eof_ = false;
    Desplazar(destino);
}

// The row being inserted is not in the storage yet but takes a place in the views, so it is
// counted here.
int TDataSet::FilasVisibles() const { return Active() ? NumeroRegistros() + (estado_ == dsInsert ? 1 : 0) : 0; }

int TDataSet::VisibleDe(int filaRegistro) const {
    // With an insert pending at 2, record 1 stays at row 1 and record 2 shows at row 3.
    return estado_ == dsInsert && filaRegistro >= fila_ ? filaRegistro + 1 : filaRegistro;
}

int TDataSet::RegistroDe(int filaVisible) const {
    // The reverse of VisibleDe: with the insert at 2, row 2 gives -1 because no record lies behind
    // it, and row 3 gives record 2.
    if (estado_ == dsInsert) {
        if (filaVisible == fila_)
            return -1;
        return filaVisible > fila_ ? filaVisible - 1 : filaVisible;
    }
    return filaVisible;
}

const QVariant& TDataSet::ValorVisible(int fila, int campo) const {
    // A row or column out of range gives null and no error, so a view that asks during a change of
    // rows does no harm.
    if (!Active() || campo < 0 || campo >= FieldCount())
        return kNulo;
    if ((estado_ == dsEdit || estado_ == dsInsert) && fila == fila_) {
        if (calculoPendiente_ && campos_[size_t(campo)]->Calculated())
            CompletarCalculos();
        return buffer_[size_t(campo)];
    }
    const int r = RegistroDe(fila);
    if (r < 0 || r >= NumeroRegistros())
        return kNulo;
    return Registro(r)[size_t(campo)];
}

const QVariant& TDataSet::ValorRegistro(int fila, int campo) const {
    // This reads the stored record alone: during an edit it gives the values from before it,
    // unlike ValorVisible.
    if (!Active() || campo < 0 || campo >= FieldCount() || fila < 0 || fila >= NumeroRegistros())
        return kNulo;
    return Registro(fila)[size_t(campo)];
}

QString TDataSet::TextoVisible(int fila, int campo, bool mostrar) const {
    if (!Active() || campo < 0 || campo >= FieldCount() || fila < 0 || fila >= FilasVisibles())
        return {};
    const std::vector<QVariant>* registro = nullptr;
    if ((estado_ == dsEdit || estado_ == dsInsert) && fila == fila_) {
        // Reading through the temporary record skips the late calculation in ValorActivo, so it
        // must be finished here first.
        CompletarCalculos();
        registro = &buffer_;
    } else
        registro = &Registro(RegistroDe(fila));
    // The row is made the active one for a moment, so masks and OnGetText handlers, which know
    // only the current row, produce the text of any row without moving the cursor. The state they
    // see stays the same.
    LecturaTemporal guarda(lecturaTemporal_, escrituraTemporal_, estadoTemporal_, registro, nullptr,
                           lecturaTemporal_ ? estadoTemporal_ : estado_);
    const TField& f = *campos_[size_t(campo)];
    return mostrar ? f.DisplayText() : f.Text();
}

// ---- TDataSet: editing ---------------------------------------------------------------------

void TDataSet::IniciarNuevo(int posicion) {
    // The new row starts with every field null. The links hear of it before OnNewRecord fills it,
    // so its place exists when changes to it are reported.
    buffer_.assign(campos_.size(), QVariant());
    calculoPendiente_ = false;
    fila_ = posicion;
    estado_ = dsInsert;
    bof_ = eof_ = false;
    modificado_ = false;
    Avisar(Aviso::Insertada, posicion);
    Avisar(Aviso::Edicion);
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
        if (hayCalculados_)
            CalcularEn(buffer_);
    } catch (...) {
        // A failure while the new row is filled takes the row away again, through Cancel so that
        // the links are told, and then passes the error on.
        Cancel();
        throw;
    }
    Avisar(Aviso::Cambiada, fila_);
}

void TDataSet::ExigirModificable() const {
    if (soloLectura_)
        throw ErrorDatos(ErrorDatos::Tipo::SoloLectura,
                         QStringLiteral("El conjunto de datos%1 es de solo lectura.").arg(Sufijo(Name)));
}

// A new row at the end (Append) or before the current one (Insert).
void TDataSet::Nuevo(bool alFinal) {
    ExigirActivo();
    // Ending the previous edit comes first, since a post can change the number of records and the
    // cursor, and the position of the new row is taken from both.
    CheckBrowseMode();
    ExigirModificable();
    Disparar(BeforeInsert);
    Disparar(BeforeScroll);
    // Inserting into an empty set, where fila_ is -1, gives position 0.
    IniciarNuevo(alFinal ? NumeroRegistros() : std::max(fila_, 0));
    Disparar(AfterInsert);
    Disparar(AfterScroll);
}

void TDataSet::Append() { Nuevo(true); }
void TDataSet::Insert() { Nuevo(false); }

void TDataSet::Edit() {
    ExigirActivo();
    if (estado_ == dsEdit || estado_ == dsInsert)
        return;
    // Without rows there is nothing to copy, so the edit becomes an insert and the caller can set
    // fields in either case.
    if (NumeroRegistros() == 0) {
        Insert();
        return;
    }
    ExigirModificable();
    Disparar(BeforeEdit);
    // The edit works on a copy of the stored row, so Cancel has only to drop it.
    buffer_ = Registro(fila_);
    calculoPendiente_ = false;
    modificado_ = false;
    FijarEstado(dsEdit);
    Disparar(AfterEdit);
}

void TDataSet::UpdateRecord() {
    if (estado_ != dsEdit && estado_ != dsInsert)
        return;
    // A link's UpdateData may detach or destroy other links. The loop walks a copy of the list and
    // checks that each link is still attached before calling it.
    for (TDataLink* l : std::vector<TDataLink*>(enlaces_))
        if (std::find(enlaces_.begin(), enlaces_.end(), l) != enlaces_.end())
            l->UpdateData();
}

void TDataSet::ComprobarRequeridos() const {
    // Stops at the first required field that is null. Post calls this before storing anything, so
    // the data set stays in edit with its buffer and the value can be supplied.
    for (const auto& c : campos_)
        if (c->Required() && !c->Calculated() && buffer_[size_t(c->Index())].isNull())
            throw ErrorDatos(ErrorDatos::Tipo::CampoRequerido,
                             QStringLiteral("El campo %1 debe tener un valor.").arg(c->DisplayLabel()));
}

bool ValoresIdenticos(const QVariant& a, const QVariant& b) {
    // Two values of one of the fields' own types are compared in place,
    // without QVariant's comparison (a post of an unchanged row compares
    // every field).
    const int tipo = a.typeId();
    if (tipo == b.typeId() && (tipo == QMetaType::Double || tipo == QMetaType::Int || tipo == QMetaType::LongLong ||
                               tipo == QMetaType::QString)) {
        // Two nulls are identical and a null never equals a value.
        const bool na = a.isNull(), nb = b.isNull();
        if (na || nb)
            return na == nb;
        switch (tipo) {
        // Doubles are compared by their bits, so 0.0 and -0.0 differ while a NaN equals the same
        // NaN. Ordinary == would give the opposite answer in both cases.
        case QMetaType::Double: return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
        case QMetaType::Int: return *static_cast<const int*>(a.constData()) == *static_cast<const int*>(b.constData());
        case QMetaType::LongLong:
            return *static_cast<const qlonglong*>(a.constData()) == *static_cast<const qlonglong*>(b.constData());
        default: return *static_cast<const QString*>(a.constData()) == *static_cast<const QString*>(b.constData());
        }
    }
    const bool na = a.isNull() || !a.isValid(), nb = b.isNull() || !b.isValid();
    if (na || nb)
        return na == nb;
    // Values of different types are never identical: the integer 1 and the double 1.0 count as a
    // change.
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

void TDataSet::Post() {
    ExigirActivo();
    // The links write what their editors still hold before anything is checked. One of them, or
    // BeforePost further down, may also end the edit, so the state is tested again after each.
    UpdateRecord();
    if (estado_ != dsEdit && estado_ != dsInsert)
        return;
    Disparar(BeforePost);
    if (estado_ != dsEdit && estado_ != dsInsert)
        return;
    ComprobarRequeridos();
    // The row is calculated in full right here, after BeforePost had its chance to change fields,
    // so a calculation still due is no longer needed.
    calculoPendiente_ = false;
    CalcularEn(buffer_);
    // The state and position are noted now because both are overwritten once the row is stored.
    const bool nuevo = estado_ == dsInsert;
    const int p = fila_;
    // A row that nothing changed in its edit is the stored one to the bit:
    // written again it would tell the views and totals of a change that is
    // not there (the capture grid posts the line its exit already posted).
    // A filter is asked again at every post (its event may read more than
    // the row).
    if (!nuevo && !modificado_ && !filtrado_ && DejaIgualSinGrabar() && p >= 0 && p < NumeroRegistros() &&
        std::equal(buffer_.begin(), buffer_.end(), Registro(p).begin(), Registro(p).end(), ValoresIdenticos)) {
        SoltarBuffer();
        estado_ = dsBrowse;
        bof_ = eof_ = NumeroRegistros() == 0;
        Avisar(Aviso::Edicion);
        Disparar(AfterPost);
        return;
    }
    // The result is the record's position after storing, or negative when it is no longer among
    // the records. If the last of 4 rows, at 3, drops out, n is 3 and the cursor goes to 2.
    const int q = GrabarRegistro(std::move(buffer_), nuevo ? -1 : p);
    SoltarBuffer();
    estado_ = dsBrowse;
    modificado_ = false;
    const int n = NumeroRegistros();
    if (q < 0) {
        fila_ = n == 0 ? -1 : std::min(p, n - 1);
        Avisar(Aviso::Quitada, p);
    } else {
        fila_ = q;
        // An insert that stays in its place is reported as a change, not an insertion, because
        // IniciarNuevo has already announced the row.
        if (q == p)
            Avisar(Aviso::Cambiada, p);
        else
            Avisar(Aviso::Movida, p, q);
    }
    bof_ = eof_ = n == 0;
    Avisar(Aviso::Edicion);
    NotificarAgregados();
    Disparar(AfterPost);
}

void TDataSet::Cancel() {
    ExigirActivo();
    if (estado_ != dsEdit && estado_ != dsInsert)
        return;
    Disparar(BeforeCancel);
    const bool nuevo = estado_ == dsInsert;
    const int p = fila_;
    SoltarBuffer();
    estado_ = dsBrowse;
    modificado_ = false;
    if (nuevo) {
        const int n = NumeroRegistros();
        // The cancelled row leaves the views, and the cursor takes the record now in its place, or
        // the last one. An append cancelled at 5 in a set of 5 records ends at 4.
        fila_ = n == 0 ? -1 : std::min(p, n - 1);
        bof_ = eof_ = n == 0;
        Avisar(Aviso::Quitada, p);
        if (fila_ >= 0)
            Avisar(Aviso::Desplazado, p, fila_);
    } else {
        // The stored row never changed; this notice makes the links show its values again in place
        // of the buffer's.
        Avisar(Aviso::Cambiada, p);
    }
    Avisar(Aviso::Edicion);
    Disparar(AfterCancel);
}

// Ends the edit without BeforeCancel, AfterCancel or any notice about rows. It serves changes
// coming from the storage, whose callers correct fila_ and report the rows themselves.
void TDataSet::DescartarEdicion() {
    if (estado_ != dsEdit && estado_ != dsInsert)
        return;
    SoltarBuffer();
    estado_ = dsBrowse;
    modificado_ = false;
    Avisar(Aviso::Edicion);
}

void TDataSet::Delete() {
    ExigirActivo();
    // A row still being inserted is not stored, so deleting it means cancelling it.
    if (estado_ == dsInsert) {
        Cancel();
        return;
    }
    if (NumeroRegistros() == 0)
        throw ErrorDatos(ErrorDatos::Tipo::ConjuntoVacio,
                         QStringLiteral("El conjunto de datos%1 no tiene registros que borrar.").arg(Sufijo(Name)));
    ExigirModificable();
    const bool editando = estado_ == dsEdit;
    // An edit of the row to be deleted is dropped silently: no cancel events and no required-field
    // checks.
    if (editando) {
        SoltarBuffer();
        estado_ = dsBrowse;
        modificado_ = false;
    }
    Disparar(BeforeDelete);
    Disparar(BeforeScroll);
    const int p = fila_;
    BorrarRegistro(p);
    const int n = NumeroRegistros();
    // The following record slides into the same position and becomes current. Deleting the last of
    // 5 rows, at 4, leaves the cursor at 3.
    fila_ = n == 0 ? -1 : std::min(p, n - 1);
    bof_ = eof_ = n == 0;
    Avisar(Aviso::Quitada, p);
    if (editando)
        Avisar(Aviso::Edicion);
    CalcularActual();
    Avisar(Aviso::Desplazado, p, fila_);
    NotificarAgregados();
    Disparar(AfterDelete);
    Disparar(AfterScroll);
}

void TDataSet::CheckBrowseMode() {
    ExigirActivo();
    if (estado_ != dsEdit && estado_ != dsInsert)
        return;
    // Editors deliver their text first, since that can set modificado_. A changed row is then
    // posted, with all the errors Post may throw, while an untouched one is cancelled, so an
    // appended row nobody filled disappears.
    UpdateRecord();
    if (modificado_)
        Post();
    else
        Cancel();
}

void TDataSet::AppendRecord(const QVariantList& valores) {
    Append();
    try {
        // Values are paired with fields by position. A calculated field uses up its value without
        // storing it, extra values are ignored, and fields without a value keep what OnNewRecord
        // gave them.
        for (qsizetype i = 0; i < valores.size() && i < qsizetype(campos_.size()); ++i) {
            TField& f = *campos_[size_t(i)];
            if (!f.Calculated())
                f.SetValue(valores[i]);
        }
        Post();
    } catch (...) {
        // The error may come after the row was stored, from AfterPost for instance; then the state
        // is no longer dsInsert and there is nothing to cancel.
        if (estado_ == dsInsert)
            Cancel();
        throw;
    }
}

// ---- TDataSet: search and bookmarks ---------------------------------------------------------------

bool TDataSet::BusquedaConIndice(const std::vector<int>& campos, TLocateOptions opciones, size_t filas) const {
    constexpr size_t kFilasSinIndice = 16;
    // An index serves exact matches only, so any search option rules it out, as does a set of
    // fewer than 16 rows, where a plain scan will do.
    if (opciones != 0 || filas < kFilasSinIndice)
        return false;
    for (int c : campos) {
        // Integer and sized text fields can be searched by index; amounts, floats, dates and
        // calculated fields cannot.
        const TField& f = Fields(c);
        if (f.Calculated() || (f.DataType() != ftSmallint && f.DataType() != ftInteger && f.DataType() != ftLargeint &&
                               f.DataType() != ftString && f.DataType() != ftFixedChar))
            return false;
    }
    return true;
}

bool TDataSet::PrepararBuscados(const std::vector<int>& campos, const QVariantList& valores,
                                std::vector<QVariant>& buscados) const {
    // An invalid entry in buscados stands for "the field must be null". A null value leaves it so,
    // and so does a missing one when fewer values than fields are given.
    buscados.assign(campos.size(), QVariant());
    for (size_t i = 0; i < campos.size(); ++i) {
        const TField& f = *campos_[size_t(campos[i])];
        const QVariant buscado = qsizetype(i) < valores.size() ? valores[qsizetype(i)] : QVariant();
        if (buscado.isNull() || !buscado.isValid())
            continue;
        if (f.EsTexto()) {
            QString b = buscado.toString();
            // Stored fixed-length text is padded with blanks; both sides lose them before they are
            // compared, so "AB" finds "AB" and its padding.
            if (f.DataType() == ftFixedChar)
                while (b.endsWith(u' '))
                    b.chop(1);
            buscados[i] = b;
            continue;
        }
        try {
            buscados[i] = f.Convertir(buscado);
        } catch (const ErrorDatos&) {
            // A value the field could not hold cannot be in any row, so the search ends as not
            // found, without an error.
            return false;
        }
        // Blank text for a number converts to null. Left in the list it would search for null
        // fields, so it counts as not found.
        if (buscados[i].isNull())
            return false;
    }
    return true;
}

// A row matches when every field does. Null matches null alone, text follows the search options,
// and other values must be equal.
bool TDataSet::Coincide(const std::vector<int>& campos, const std::vector<QVariant>& buscados, TLocateOptions opciones,
                        int fila) const {
    const std::vector<QVariant>& r = Registro(fila);
    for (size_t i = 0; i < campos.size(); ++i) {
        const TField& f = *campos_[size_t(campos[i])];
        const QVariant& v = r[size_t(campos[i])];
        const QVariant& buscado = buscados[i];
        if (!buscado.isValid()) {
            if (!v.isNull())
                return false;
            continue;
        }
        if (v.isNull())
            return false;
        if (f.EsTexto()) {
            QString a = v.toString();
            if (f.DataType() == ftFixedChar)
                while (a.endsWith(u' '))
                    a.chop(1);
            const QString b = buscado.toString();
            const Qt::CaseSensitivity cs = (opciones & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // With loPartialKey the stored text has to begin with the one sought: "CA" finds
            // "CASA", but "ASA" does not.
            if ((opciones & loPartialKey) ? !a.startsWith(b, cs) : a.compare(b, cs) != 0)
                return false;
            continue;
        }
        if (buscado != v)
            return false;
    }
    return true;
}

int TDataSet::BuscarFila(const std::vector<int>& campos, const QVariantList& valores, TLocateOptions opciones) const {
    std::vector<QVariant> buscados;
    if (!PrepararBuscados(campos, valores, buscados))
        return -1;
    // Rows are scanned from the first, so with duplicates the lowest one is returned.
    for (int i = 0; i < NumeroRegistros(); ++i)
        if (Coincide(campos, buscados, opciones, i))
            return i;
    return -1;
}

bool TDataSet::Locate(const QString& campos, const QVariantList& valores, TLocateOptions opciones) {
    ExigirActivo();
    // The names are resolved before the edit is ended, so an unknown field throws without posting
    // anything.
    const std::vector<int> indices = CamposDe(campos);
    CheckBrowseMode();
    const int i = BuscarFila(indices, valores, opciones);
    // A failed search leaves the cursor where it was and fires no scroll events, but a pending
    // edit has already been ended.
    if (i < 0)
        return false;
    Disparar(BeforeScroll);
    bof_ = eof_ = false;
    Desplazar(i);
    return true;
}

QVariant TDataSet::Lookup(const QString& campos, const QVariantList& valores, const QString& resultado) const {
    ExigirActivo();
    const std::vector<int> indices = CamposDe(campos);
    const std::vector<int> salida = CamposDe(resultado);
    // This reads stored records and moves nothing, so it neither ends an edit nor sees its
    // changes.
    const int i = BuscarFila(indices, valores, 0);
    if (i < 0)
        return {};
    const std::vector<QVariant>& r = Registro(i);
    // One result field gives its value directly and several give a list in the order asked. No
    // match gives null, which looks the same as a match whose field is null.
    if (salida.size() == 1)
        return r[size_t(salida[0])];
    QVariantList lista;
    for (int s : salida)
        lista << r[size_t(s)];
    return lista;
}

TBookmark TDataSet::MarcaActual() const {
    // 0 means no bookmark. During an insert the record numbered fila_ is a different row, so its
    // bookmark must not be given out for the new one.
    if (!Active() || estado_ == dsInsert || fila_ < 0 || fila_ >= NumeroRegistros())
        return 0;
    return MarcaDe(fila_);
}

TBookmark TDataSet::GetBookmark() const { return MarcaActual(); }

bool TDataSet::BookmarkValid(TBookmark marca) const { return Active() && marca != 0 && FilaDeMarca(marca) >= 0; }

void TDataSet::GotoBookmark(TBookmark marca) {
    ExigirActivo();
    CheckBrowseMode();
    const int r = marca ? FilaDeMarca(marca) : -1;
    // Unlike Locate, a bookmark whose record has gone is an error; BookmarkValid tells beforehand.
    if (r < 0)
        throw ErrorDatos(ErrorDatos::Tipo::RegistroNoEncontrado,
                         QStringLiteral("El registro marcado ya no está en el conjunto de datos%1.").arg(Sufijo(Name)));
    Disparar(BeforeScroll);
    bof_ = eof_ = false;
    Desplazar(r);
}

// ---- TDataSet: filter ----------------------------------------------------------------------------

// Sets one of the filter's settings and applies it; a setting the data set
// refuses (a text that does not parse) is put back.
template <typename T>
void TDataSet::CambiarFiltro(T& ajuste, const T& valor) {
    if (ajuste == valor)
        return;
    const T anterior = ajuste;
    // The new value has to be in place before FiltroCambiado, which takes no arguments and works
    // from the stored settings.
    ajuste = valor;
    try {
        FiltroCambiado();
    } catch (...) {
        ajuste = anterior;
        throw;
    }
}

void TDataSet::SetFilter(const QString& filtro) { CambiarFiltro(filtro_, filtro); }
void TDataSet::SetFiltered(bool v) { CambiarFiltro(filtrado_, v); }
void TDataSet::SetFilterOptions(TFilterOptions v) { CambiarFiltro(opcionesFiltro_, v); }

void TDataSet::Refiltrar() { FiltroCambiado(); }

// ---- TDataSet: what the storage reports --------------------------------------------------------------

void TDataSet::RegistroInsertado(int fila) {
    int visible = fila;
    // The aim is to keep the cursor on the same record. With an insert pending at 3, a record
    // stored at 3 pushes the pending row to 4 and shows at 3; one stored at 5 shows at 6.
    if (estado_ == dsInsert) {
        if (fila <= fila_)
            ++fila_;
        else
            visible = fila + 1;
    } else if (fila_ < 0) {
        // The first record of an empty set becomes the current one.
        fila_ = 0;
        bof_ = eof_ = false;
    } else if (fila <= fila_) {
        ++fila_;
    }
    Avisar(Aviso::Insertada, visible);
}

void TDataSet::RegistroQuitado(int fila) {
    // The storage calls this after removing the record, so n already counts without it.
    const int n = NumeroRegistros();
    if (estado_ == dsInsert) {
        // The position is worked out before fila_ changes: with an insert pending at 3, record 1
        // shows at row 1, but record 3 shows at row 4.
        const int visible = fila < fila_ ? fila : fila + 1;
        if (fila < fila_)
            --fila_;
        Avisar(Aviso::Quitada, visible);
        return;
    }
    const bool actual = fila == fila_;
    // The edited record no longer exists, so its buffer is dropped before the cursor goes to a
    // neighbour.
    if (actual && estado_ == dsEdit)
        DescartarEdicion();
    const int anterior = fila_;
    if (fila < fila_)
        --fila_;
    else if (actual)
        fila_ = n == 0 ? -1 : std::min(fila_, n - 1);
    if (n == 0)
        bof_ = eof_ = true;
    Avisar(Aviso::Quitada, fila);
    if (actual) {
        CalcularActual();
        Avisar(Aviso::Desplazado, anterior, fila_);
    }
}

void TDataSet::RegistroMovido(int de, int a) {
    // With an unsaved row among the records, positions are not worked out one by one; the links
    // are told to read everything again.
    if (estado_ == dsInsert) {
        fila_ = std::min(fila_, NumeroRegistros());
        Avisar(Aviso::Datos);
        return;
    }
    // The cursor follows its record. At 3, a move from 1 to 4 shifts it to 2 and a move from 5 to
    // 2 shifts it to 4.
    if (fila_ == de)
        fila_ = a;
    else if (de < fila_ && a >= fila_)
        --fila_;
    else if (de > fila_ && a <= fila_)
        ++fila_;
    Avisar(Aviso::Movida, de, a);
}

// Storage counts records and the links count visible rows, which differ after a pending insert.
void TDataSet::RegistroCambiado(int fila) { Avisar(Aviso::Cambiada, VisibleDe(fila)); }

void TDataSet::DatosReemplazados(TBookmark marca) {
    if (estado_ == dsEdit || estado_ == dsInsert)
        DescartarEdicion();
    const int n = NumeroRegistros();
    // The bookmark finds the former record again in the new data. If it is 0 or its record is
    // gone, the cursor goes to the first row, or to -1 in an empty set.
    const int r = marca ? FilaDeMarca(marca) : -1;
    fila_ = r >= 0 ? r : (n > 0 ? 0 : -1);
    bof_ = r < 0;
    eof_ = n == 0;
    CalcularActual();
    Avisar(Aviso::Datos);
    NotificarAgregados();
    if (Active())
        Disparar(AfterScroll);
}

void TDataSet::NotificarAgregados() { Avisar(Aviso::Agregados); }

void TDataSet::NotificarEstructura() { Avisar(Aviso::Estructura); }

// ---- TDataSet: links -------------------------------------------------------------------------------------

void TDataSet::DisableControls() { ++controlesSuspendidos_; }

void TDataSet::EnableControls() {
    // Suspensions nest, and a call without a matching DisableControls does nothing. When the last
    // one ends, three general notices replace whatever was held back, and if nothing was held back
    // none are sent.
    if (controlesSuspendidos_ == 0)
        return;
    if (--controlesSuspendidos_ > 0 || !avisoPendiente_)
        return;
    avisoPendiente_ = false;
    Avisar(Aviso::Datos);
    Avisar(Aviso::Edicion);
    Avisar(Aviso::Agregados);
}

void TDataSet::BeginUpdate() { ++actualizando_; }

void TDataSet::EndUpdate() {
    if (actualizando_ == 0 || --actualizando_ > 0)
        return;
    // The calculation is finished before the held row notice goes out, and the aggregates follow
    // last, so the links find the row complete.
    if (calculoPendiente_ && (estado_ == dsEdit || estado_ == dsInsert))
        CompletarCalculos();
    calculoPendiente_ = false;
    EnviarPendiente();
    if (agregadosPendientes_) {
        agregadosPendientes_ = false;
        Enviar(Aviso::Agregados, -1, -1, nullptr);
    }
}

void TDataSet::CompletarCalculos() const {
    if (!calculoPendiente_)
        return;
    // The flag is cleared before the handler runs; otherwise a handler that asks for a visible
    // calculated value of this row would start the calculation again.
    calculoPendiente_ = false;
    // The buffer is the record being edited: computing its calculated
    // fields is what reading it after the change would have found done.
    CalcularEn(const_cast<std::vector<QVariant>&>(buffer_));
}

void TDataSet::SoltarBuffer() {
    buffer_.clear();
    calculoPendiente_ = false;
}

void TDataSet::Avisar(Aviso aviso, int a, int b, const TField* campo) {
    // While controls are disabled, notices are only remembered as a flag. Opening, closing and
    // structure changes pass all the same, because a link must not go on using rows or fields that
    // are gone.
    if (controlesSuspendidos_ > 0 && aviso != Aviso::Activo && aviso != Aviso::Estructura) {
        avisoPendiente_ = true;
        filaPendiente_ = -1;
        agregadosPendientes_ = false;
        return;
    }
    if (actualizando_ > 0 && aviso == Aviso::Cambiada) {
        // One changed row is held at a time: thirty changes to row 2 give one notice, and a change
        // to row 5 sends that of row 2 first.
        if (filaPendiente_ >= 0 && filaPendiente_ != a)
            EnviarPendiente();
        filaPendiente_ = a;
        return;
    }
    if (actualizando_ > 0 && aviso == Aviso::Agregados) {
        agregadosPendientes_ = true;
        return;
    }
    // A notice that covers every row makes the held one needless; any other
    // goes after it, so the links see the changes in their order.
    if (aviso == Aviso::Activo || aviso == Aviso::Estructura || aviso == Aviso::Datos)
        filaPendiente_ = -1;
    else
        EnviarPendiente();
    Enviar(aviso, a, b, campo);
}

void TDataSet::EnviarPendiente() {
    if (filaPendiente_ < 0)
        return;
    const int fila = filaPendiente_;
    // Cleared before sending, so a link that changes the data in its answer does not send the same
    // notice again.
    filaPendiente_ = -1;
    Enviar(Aviso::Cambiada, fila, -1, nullptr);
}

void TDataSet::Enviar(Aviso aviso, int a, int b, const TField* campo) {
    // A link may detach itself or others while it is being called, so a copy is walked and each
    // link is looked up in the live list before its turn.
    const std::vector<TDataLink*> copia = enlaces_;
    for (TDataLink* l : copia) {
        if (std::find(enlaces_.begin(), enlaces_.end(), l) == enlaces_.end())
            continue;
        switch (aviso) {
        case Aviso::Activo: l->ActiveChanged(); break;
        case Aviso::Estructura: l->LayoutChanged(); break;
        case Aviso::Datos: l->DataSetChanged(); break;
        case Aviso::Insertada: l->RecordInserted(a); break;
        case Aviso::Quitada: l->RecordRemoved(a); break;
        case Aviso::Movida: l->RecordMoved(a, b); break;
        case Aviso::Cambiada: l->RecordChanged(a, campo); break;
        case Aviso::Desplazado: l->DataSetScrolled(a, b); break;
        case Aviso::Edicion: l->EditingChanged(); break;
        case Aviso::Agregados: l->AggregatesChanged(); break;
        }
    }
}

}  // namespace datos
