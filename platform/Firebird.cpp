/*
 * Connects to Firebird through its object interface and offers connections, transactions,
 * statements with named parameters, service actions and the settling of two-database transactions
 * left in limbo. Query and Transaction objects enter the lists of their Database when built and
 * leave them when destroyed, so closing a database can let go of their handles first. A Query
 * rewrites :NAME marks to ?, prepares on first use, packs its values into an input buffer, runs,
 * and leaves a row in an output buffer that Field decodes on request. Engine errors are read from
 * a status object shared within the thread and thrown as fb::Error.
 */
#include "platform/Firebird.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace Firebird;

namespace fb {

namespace {

// The static is filled on the first call and kept for the life of the process. The utility and
// provider interfaces below and the status objects are all obtained through it.
IMaster* Maestro() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* Util() {
    static IUtil* u = Maestro()->getUtilInterface();
    return u;
}

// Creates and attaches databases for Database::Attach, and attaches service managers for Servicio.
IProvider* Proveedor() {
    static IProvider* p = Maestro()->getDispatcher();
    return p;
}

// One status object reused by every call of the (single) UI thread.
class Estado {
public:
    Estado() : status_(Maestro()->getStatus()), st_(status_) {}
    ~Estado() { status_->dispose(); }
    CheckStatusWrapper* operator->() { return &st_; }
    // Clears the errors of the previous call, so whoever asks for the status again must have
    // finished reading the last result.
    CheckStatusWrapper* get() {
        st_.init();
        return &st_;
    }

private:
    // Must stay declared before st_: members are built in declaration order, and st_ is built
    // around this pointer.
    IStatus* status_;
    CheckStatusWrapper st_;
};

// Being thread_local, each thread has a status of its own, so CancelarTodo run on another thread
// does not disturb the call it interrupts. Within one thread every St() returns the same object,
// cleared: a helper that calls St() also wipes the status its caller still points to.
CheckStatusWrapper* St() {
    thread_local Estado e;
    return e.get();
}

// The error of a status vector: every engine code in order and the first
// operating-system error number the engine passed on.
Error ErrorDeEstado(const QString& mensaje, const ISC_STATUS* v) {
    // For the vector FueraDeRango builds, the walk makes two steps and gives {isc_arith_except,
    // isc_numeric_out_of_range} with errorSistema 0.
    std::vector<long> codigos;
    int errorSistema = 0;
    // Every argument is one word after its kind, except the counted strings,
    // which take two.
    for (const ISC_STATUS* p = v; *p != isc_arg_end; p += (*p == isc_arg_cstring ? 3 : 2)) {
        if (*p == isc_arg_gds)
            codigos.push_back(static_cast<long>(p[1]));
        else if (*p == isc_arg_unix && errorSistema == 0)
            errorSistema = static_cast<int>(p[1]);
    }
    // The SQL code is not in the vector as such; isc_sqlcode works it out from the engine codes.
    return Error(mensaje, static_cast<int>(isc_sqlcode(v)), std::move(codigos), errorSistema);
}

// Copies the text and the codes into the exception before throwing, because destructors that run
// while it travels call St() and clear the shared status.
[[noreturn]] void Lanzar(CheckStatusWrapper* st) {
    char texto[4096];
    Util()->formatStatus(texto, sizeof texto, st);
    const ISC_STATUS* v = reinterpret_cast<const ISC_STATUS*>(st->getErrors());
    throw ErrorDeEstado(QString::fromLatin1(texto), v);
}

// Looks only at the error bit, so a call that left nothing but warnings goes through.
inline void Comprobar(CheckStatusWrapper* st) {
    if (st->getState() & IStatus::STATE_ERRORS)
        Lanzar(st);
}

// Raises the engine's own error for a status vector built here (the text
// comes from the engine's message file), with our detail line after it.
[[noreturn]] void LanzarEstado(const std::vector<ISC_STATUS>& vector, const QString& detalle) {
    // A status of its own, apart from the shared one of St(). The guard frees it because the
    // function leaves by a throw.
    IStatus* estado = Maestro()->getStatus();
    auto liberar = qScopeGuard([estado] { estado->dispose(); });
    estado->setErrors(vector.data());
    char texto[1024];
    Util()->formatStatus(texto, sizeof texto, estado);
    QString mensaje = QString::fromLatin1(texto);
    // A detail "parámetro TOTAL" ends the message with a new line reading "-parámetro TOTAL".
    if (!detalle.isEmpty())
        mensaje += QStringLiteral("\n-") + detalle;
    throw ErrorDeEstado(mensaje, vector.data());
}

// A number that does not fit the type that must hold it (SQL code -802).
[[noreturn]] void FueraDeRango(const QString& detalle) {
    // Both codes travel in the error, the general one first, so Error::TieneCodigo answers true
    // for either of them.
    LanzarEstado({isc_arg_gds, isc_arith_except, isc_arg_gds, isc_numeric_out_of_range, isc_arg_end}, detalle);
}

// A text that is not a value of the type (SQL code -413).
[[noreturn]] void ErrorDeConversion(const QString& texto, const QString& detalle = {}) {
    // The status vector carries a bare pointer to these bytes, so t has to live until the engine
    // has formatted the message.
    const QByteArray t = texto.toLatin1();
    LanzarEstado(
        {isc_arg_gds, isc_convert_error, isc_arg_string, reinterpret_cast<ISC_STATUS>(t.constData()), isc_arg_end},
        detalle);
}

// The attachments open in the process, for CancelarTodo: taken out under the
// lock before they are detached, so a cancel never reaches a freed one.
std::mutex gMutexAbiertas;
std::vector<IAttachment*> gAbiertas;
// Nothing sets it back to false: once cancelled, the process can only wind down.
std::atomic<bool> gCancelado{false};

// Attach calls it once the connection exists; from here on a cancel reaches the attachment.
void Abierta(IAttachment* att) {
    std::lock_guard<std::mutex> guardia(gMutexAbiertas);
    gAbiertas.push_back(att);
}

// Waits while CancelarTodo holds the lock for its loop, so the detach that follows cannot overlap
// a cancel on the same attachment.
void Cerrada(IAttachment* att) {
    std::lock_guard<std::mutex> guardia(gMutexAbiertas);
    gAbiertas.erase(std::remove(gAbiertas.begin(), gAbiertas.end(), att), gAbiertas.end());
}

// After CancelarTodo nothing new starts.
void ComprobarCancelado() {
    // Asked before connecting, starting or committing a transaction and running a statement.
    // Rollback and Close do not ask, so that open work can still be undone and connections closed
    // after a cancel.
    if (gCancelado)
        LanzarEstado({isc_arg_gds, isc_cancelled, isc_arg_end},
                     QStringLiteral("El programa recibió la orden de terminar."));
}

// Days between the Firebird date origin (1858-11-17) and the Julian day count.
constexpr qint64 kDesfaseJuliano = 2400001;

// Gives 0 for 1858-11-17 and negative numbers before it. For 2000-01-01 the Julian day is 2451545,
// so the stored value is 51544.
ISC_DATE CodificarFecha(const QDate& d) { return static_cast<ISC_DATE>(d.toJulianDay() - kDesfaseJuliano); }
QDate DecodificarFecha(ISC_DATE d) { return QDate::fromJulianDay(qint64(d) + kDesfaseJuliano); }
// The engine counts ten-thousandths of a second, ten to the millisecond: 01:00:00 is 3,600,000 ms
// and is stored as 36,000,000.
ISC_TIME CodificarHora(const QTime& t) { return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10; }
// The last digit, a tenth of a millisecond, is dropped: 12345678 gives 1234567 ms.
QTime DecodificarHora(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10)); }

QDateTime LeerFechaHora(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    // The same day Field::AsDateTime puts on a TIME column, so a time read as a date and time and
    // one given as QTime agree.
    case QMetaType::QTime: return QDateTime(QDate(1858, 11, 17), v.toTime());
    default: break;
    }
    const QString s = v.toString().trimmed();
    // Tried in order, and the whole text has to match one of them: "2024-03-05 10:30" fails the
    // first two and matches the third. With slashes or dots the day comes first, so "03/04/2024"
    // is the 3rd of April. A text that matches none, the empty one included, raises the conversion
    // error.
    static const char* const formatos[] = {
        "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
        "dd/MM/yyyy HH:mm:ss",     "dd/MM/yyyy",          "dd.MM.yyyy"};
    for (const char* f : formatos) {
        QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    ErrorDeConversion(s);
}

double LeerDoble(const QVariant& v) {
    // Moneda is not one of Qt's own types, so it is recognised by its metatype and converted by
    // its own method.
    if (v.metaType() == QMetaType::fromType<Moneda>())
        return v.value<Moneda>().ADouble();
    bool ok = false;
    double d = 0;
    // Texts are trimmed and read with a decimal point whatever the locale: " 1.5 " is 1.5, while
    // "1,5" and an empty text raise the conversion error.
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
        d = v.toString().trimmed().toDouble(&ok);
    else
        d = v.toDouble(&ok);
    if (!ok)
        ErrorDeConversion(v.toString());
    return d;
}

// Gives 1 for zero or a negative n. The largest power a qint64 holds is 10^18, so n must not pass
// 18.
qint64 Potencia10(int n) {
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Writes a stored integer as decimal text without going through a double: 12345 with scale -2
// gives "123.45".
QString EnteroEscalado(qint64 v, int escala) {
    if (escala >= 0)
        return QString::number(v * Potencia10(escala));
    const qint64 p = Potencia10(-escala);
    const bool negativo = v < 0;
    // The magnitude is taken without negating v itself, because the lowest qint64 has no positive
    // counterpart: adding 1 first, negating, and adding the 1 back as unsigned gives 2^63.
    const quint64 a = negativo ? quint64(-(v + 1)) + 1 : quint64(v);
    // The padding keeps leading zeros of the fraction: -5 with scale -2 leaves 5 and becomes "05",
    // for "-0.05". The sign is written apart, since the whole part 0 carries none.
    QString frac = QString::number(a % quint64(p)).rightJustified(-escala, u'0');
    return (negativo ? QStringLiteral("-") : QString()) + QString::number(a / quint64(p)) + u'.' + frac;
}

// Copies with memcpy because the address is just a place in a byte buffer. Whatever is neither
// SQL_SHORT nor SQL_LONG is read as eight bytes, so callers pass only the three integer types.
qint64 LeerEntero(unsigned tipo, const unsigned char* dato) {
    if (tipo == SQL_SHORT) {
        qint16 x;
        std::memcpy(&x, dato, 2);
        return x;
    }
    if (tipo == SQL_LONG) {
        qint32 x;
        std::memcpy(&x, dato, 4);
        return x;
    }
    qint64 x;
    std::memcpy(&x, dato, 8);
    return x;
}

// Whether the integer fits the column type that holds it.
bool CabeEnTipo(qint64 v, unsigned tipo) {
    // Stands before the narrowing casts of LlenarEntrada: 40000 does not fit a SQL_SHORT, whose
    // range is -32768 to 32767. Eight-byte columns need no test, as v already is a qint64.
    if (tipo == SQL_SHORT)
        return v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max();
    if (tipo == SQL_LONG)
        return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    return true;
}

// The integer a column of that scale stores for the value: whole numbers and
// Moneda exactly, texts exactly (rounded half away from zero, as the engine
// rounds them), doubles to the nearest. Raises the engine's errors naming
// the parameter.
qint64 EnteroDeValor(const QVariant& v, int escala, const QString& parametro) {
    // The detail is written only when it is needed.
    const auto detalle = [&parametro] { return QStringLiteral("parámetro %1").arg(parametro); };
    // The engine gives scales as negative numbers, so scale -2 means two decimals; the integer 12
    // is then stored as 1200.
    const int decimales = -escala;
    if (v.metaType() == QMetaType::fromType<Moneda>()) {
        try {
            // A Moneda that cannot be expressed in that scale leaves as the engine's range error,
            // so callers handle one kind of failure for every type of value.
            return v.value<Moneda>().AEscalado(decimales);
        } catch (const ErrorMoneda&) {
            FueraDeRango(detalle());
        }
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Tested before toLongLong, which would turn an unsigned value above the signed range into
        // a negative number.
        if ((v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) &&
            v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            FueraDeRango(detalle());
        qint64 x = v.toLongLong();
        // Multiplies one decimal at a time, so an overflow is caught at the very step where it
        // happens.
        for (int k = 0; k < decimales; ++k)
            if (__builtin_mul_overflow(x, qint64(10), &x))
                FueraDeRango(detalle());
        // A positive scale is not made by the suite's columns; kept exact.
        for (int k = 0; k < -decimales; ++k)
            x /= 10;
        return x;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        qint64 x = 0;
        switch (LeerDecimal(v.toString(), decimales, x)) {
        case LecturaDecimal::Valida: return x;
        // FueraDeRango and ErrorDeConversion do not return, so these cases do not run into the
        // next one.
        case LecturaDecimal::FueraDeRango: FueraDeRango(detalle());
        case LecturaDecimal::NoEsNumero: ErrorDeConversion(v.toString(), detalle());
        }
        break;
    }
    default: break;
    }
    // Doubles arrive here, as does any other type LeerDoble can turn into one. With two decimals
    // 0.125 becomes 1.25, then 12.5, and is rounded away from zero to 13, stored as 0.13.
    long double x = static_cast<long double>(LeerDoble(v));
    for (int k = 0; k < decimales; ++k)
        x *= 10;
    for (int k = 0; k < -decimales; ++k)
        x /= 10;
    // 2^63 is exact in long double, so the test is exact too.
    constexpr long double limite = 9223372036854775808.0L;
    const long double redondeado = std::roundl(x);
    // Written as a negated test so that NaN, for which both comparisons are false, is refused as
    // well. It must come before the cast, which is undefined for values out of range.
    if (!(redondeado < limite && redondeado >= -limite))
        FueraDeRango(detalle());
    return static_cast<qint64>(redondeado);
}

// Decides in ExecQuery between opening a cursor and executing once. A statement that returns a
// single row, such as EXECUTE PROCEDURE, is not a select here.
bool EsSelect(unsigned tipo) { return tipo == isc_info_sql_stmt_select || tipo == isc_info_sql_stmt_select_for_upd; }

}  // namespace

// Names that go into the text of a statement, where no parameter can stand, pass through here:
// generators in GenId and procedures in StoredProc. Letters and digits must be ASCII, and the
// first character a letter: A_1 and RDB$X are accepted, _A and 1A are not.
bool EsIdentificador(const QString& s) {
    if (s.isEmpty() || s.size() > 63)
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'$')
            return false;
    return s[0].isLetter();
}

QString NombreConfigurado(const Database& db, const QString& nombre) {
    // The length is tested first, so nombre[0] is not read when the name is empty.
    bool valido = !nombre.isEmpty() && nombre.size() <= 63 && nombre[0].unicode() < 128 && nombre[0].isLetter();
    for (QChar c : nombre)
        valido = valido && c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
    // Raises the base plataforma::Error, not fb::Error, so a handler that catches only database
    // errors does not see it.
    if (!valido)
        throw plataforma::Error(
            QStringLiteral("El nombre '%1' de la configuración no es un nombre de tabla o columna válido.")
                .arg(nombre));
    // The result is ready to go into a statement: clientes becomes CLIENTES, within double quotes
    // unless the dialect is 1, where such quotes delimit texts and not names. Quoted, a reserved
    // word can serve as a name too. Callers must not add quotes of their own.
    const QString mayusculas = nombre.toUpper();
    return db.Dialect() == 1 ? mayusculas : u'"' + mayusculas + u'"';
}

// --- Error -------------------------------------------------------------------

Error::Error(const QString& mensaje, int sqlCode, long gdsCode) : plataforma::Error(mensaje), sqlCode_(sqlCode) {
    // A code of 0 means there is none, and the list stays empty.
    if (gdsCode != 0)
        codigos_.push_back(gdsCode);
}

Error::Error(const QString& mensaje, int sqlCode, std::vector<long> codigos, int errorSistema)
    : plataforma::Error(mensaje),
      sqlCode_(sqlCode),
      codigos_(std::move(codigos)),
      errorSistema_(errorSistema) {}

// Replaces only the text. The codes of the cause are kept, so handlers further up that test them
// still recognise the failure.
Error::Error(const QString& mensaje, const Error& causa)
    : plataforma::Error(mensaje),
      sqlCode_(causa.sqlCode_),
      codigos_(causa.codigos_),
      errorSistema_(causa.errorSistema_) {}

// Searches the whole chain, not only its first code: the particular reason often follows a general
// one, as isc_numeric_out_of_range follows isc_arith_except.
bool Error::TieneCodigo(long codigo) const {
    return std::find(codigos_.begin(), codigos_.end(), codigo) != codigos_.end();
}

// --- Database ----------------------------------------------------------------

namespace {
template <typename T>
void Quitar(std::vector<T*>& v, T* x) {
    // A pointer that is not in the list leaves it as it was.
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
}  // namespace

Database::Database() = default;

Database::~Database() {
    // Close can raise, for instance when a rollback fails, and an exception leaving a destructor
    // would end the program.
    try {
        Close();
    } catch (...) {
    }
    // What outlives the database forgets it.
    for (Transaction* t : std::vector<Transaction*>(transacciones_))
        t->Desligar(this);
    // Without this, a Query destroyed later would try to remove itself from the list of a database
    // that no longer exists.
    for (Query* q : consultas_)
        q->db_ = nullptr;
}

void Database::Create(const Conexion& conexion, int pageSize, int dialect, const QString& charset) {
    Attach(conexion, true, pageSize, dialect, charset);
}

// The zeros and the empty character set are not used when nothing is created; the dialect is asked
// of the database instead.
void Database::Open(const Conexion& conexion) { Attach(conexion, false, 0, 0, {}); }

// Closes the current connection first, and att_ is set only once the new one exists, so a failed
// attempt leaves the object disconnected.
void Database::Attach(const Conexion& conexion, bool crear, int pageSize, int dialect, const QString& charset) {
    if (att_)
        Close();
    ComprobarCancelado();
    CheckStatusWrapper* st = St();
    IXpbBuilder* dpb = Util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    Comprobar(st);
    auto liberar = qScopeGuard([dpb] { dpb->dispose(); });
    // Account, password and role are sent only when given; otherwise the engine applies its own
    // defaults.
    if (!conexion.usuario.isEmpty())
        dpb->insertString(st, isc_dpb_user_name, conexion.usuario.toLatin1().constData());
    if (!conexion.clave.isEmpty())
        dpb->insertString(st, isc_dpb_password, conexion.clave.toLatin1().constData());
    if (!conexion.rol.isEmpty())
        dpb->insertString(st, isc_dpb_sql_role_name, conexion.rol.toLatin1().constData());
    // Goes together with the toLatin1 and fromLatin1 calls on statements, values and columns
    // throughout this code: changing the connection's character set means changing all of them.
    dpb->insertString(st, isc_dpb_lc_ctype, "ISO8859_1");
    // A negative value leaves the setting the database has; 0 turns forced writes off and any
    // positive value turns them on.
    if (conexion.escrituraForzada >= 0)
        dpb->insertInt(st, isc_dpb_force_write, conexion.escrituraForzada ? 1 : 0);
    if (crear) {
        dpb->insertInt(st, isc_dpb_page_size, pageSize);
        dpb->insertInt(st, isc_dpb_sql_dialect, dialect);
        dpb->insertString(st, isc_dpb_set_db_charset, charset.toLatin1().constData());
    }
    Comprobar(st);
    // The path is turned to bytes in the system's encoding, unlike the texts of the connection
    // block, which go in Latin-1.
    const QByteArray ruta = conexion.ruta.toLocal8Bit();
    const unsigned largo = dpb->getBufferLength(st);
    const unsigned char* buffer = dpb->getBuffer(st);
    IAttachment* att = crear ? Proveedor()->createDatabase(st, ruta.constData(), largo, buffer)
                             : Proveedor()->attachDatabase(st, ruta.constData(), largo, buffer);
    Comprobar(st);
    att_ = att;
    conexion_ = conexion;
    // Registered only after the attachment succeeded, so the list for CancelarTodo holds no null
    // pointer.
    Abierta(att_);

    const unsigned char pedido[] = {isc_info_db_sql_dialect, isc_info_end};
    unsigned char respuesta[32] = {};
    att_->getInfo(st, sizeof pedido, pedido, sizeof respuesta, respuesta);
    Comprobar(st);
    // Holds when the engine does not answer the question that was just asked.
    dialect_ = 3;
    if (respuesta[0] == isc_info_db_sql_dialect) {
        // The answer is a tag byte, a two-byte length with the low byte first, and the value: the
        // bytes 1, 0, 3 after the tag mean a length of 1 and dialect 3.
        const int n = respuesta[1] | (respuesta[2] << 8);
        dialect_ = static_cast<int>(isc_portable_integer(respuesta + 3, static_cast<short>(n)));
    }
}

// Frees the statements in use and the kept ones of every query, then rolls back the active
// transactions. It has to run while the attachment is open, since those handles belong to it. The
// Query and Transaction objects stay registered and can be used again after a new Open.
void Database::SoltarDependientes() {
    for (Query* q : consultas_) {
        q->LiberarSentencia();
        q->SoltarPreparadas();
    }
    // A transaction over two databases goes in both.
    for (Transaction* t : std::vector<Transaction*>(transacciones_))
        if (t->InTransaction())
            t->Rollback();
}

void Database::Close() {
    // Closing twice, or closing what was never opened, does nothing.
    if (!att_)
        return;
    SoltarDependientes();
    // Has to precede the detach, so that CancelarTodo no longer finds the attachment.
    Cerrada(att_);
    CheckStatusWrapper* st = St();
    att_->detach(st);
    if (st->getState() & IStatus::STATE_ERRORS) {
        // A lost connection cannot detach cleanly; the handle goes all the same.
        att_->release();
    }
    att_ = nullptr;
}

void Database::Drop() {
    if (!att_)
        throw Error(QStringLiteral("La base de datos no está conectada"));
    // Done before the engine is asked, so statements and transactions are gone even when the drop
    // itself fails.
    SoltarDependientes();
    CheckStatusWrapper* st = St();
    Cerrada(att_);
    att_->dropDatabase(st);
    if (st->getState() & IStatus::STATE_ERRORS) {
        // After a failed drop the connection is still open, so it goes back on the list before the
        // error is raised, and att_ keeps its value.
        Abierta(att_);
        Lanzar(st);
    }
    att_ = nullptr;
}

void Database::ExecuteImmediate(const QString& sql) {
    // If the statement raises, tr is destroyed without a commit, and its destructor rolls the work
    // back.
    Transaction tr(*this);
    ExecuteImmediate(tr, sql);
    tr.Commit();
}

void Database::ExecuteImmediate(Transaction& tr, const QString& sql) {
    if (!att_)
        throw Error(QStringLiteral("La base de datos no está conectada"));
    if (!tr.Abarca(*this))
        throw Error(QStringLiteral("La transacción no es de esta base de datos"));
    ComprobarCancelado();
    // The text may define or drop what a kept statement holds in use.
    for (Query* q : consultas_)
        q->SoltarPreparadas();
    CheckStatusWrapper* st = St();
    // The text goes to the engine as it stands: :NAME marks are not rewritten here and no values
    // can be bound, unlike in a Query.
    const QByteArray texto = sql.toLatin1();
    att_->execute(st, tr.Handle(), texto.size(), texto.constData(), dialect_, nullptr, nullptr, nullptr, nullptr);
    Comprobar(st);
}

qint64 Database::GenId(Transaction& tr, const QString& generador, qint64 incremento) {
    // The name becomes part of the statement's text, so it has to be a plain identifier.
    if (!EsIdentificador(generador))
        throw Error(QStringLiteral("Nombre de generador no válido: %1").arg(generador));
    // RDB$DATABASE has exactly one row, so the generator moves exactly once. An increment of 0
    // reads the current value without moving it. Generators live outside transaction control: a
    // rollback does not bring the old value back.
    Query q(*this, tr, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generador).arg(incremento));
    q.ExecQuery();
    return q.FieldAt(0).AsInt64();
}

// Only moves forward. With the generator at 40, valor 100 adds 60 and returns 100, while valor 30
// adds nothing and returns 40.
qint64 Database::AdelantarGenerador(Transaction& tr, const QString& generador, qint64 valor) {
    const qint64 actual = GenId(tr, generador, 0);
    return valor > actual ? GenId(tr, generador, valor - actual) : actual;
}

// --- Transaction -------------------------------------------------------------

namespace {
QByteArray ParametrosTransaccion(Transaction::Modo modo, int espera) {
    QByteArray tpb;
    // The version byte has to open the block; the access mode, the isolation and the lock wait
    // follow as single tags.
    tpb.append(char(isc_tpb_version3));
    switch (modo) {
    case Transaction::Modo::LecturaConfirmada:
        // With rec_version a reader takes the last committed version of a row, instead of
        // stumbling over a change another transaction has pending.
        tpb.append(char(isc_tpb_write)).append(char(isc_tpb_read_committed)).append(char(isc_tpb_rec_version));
        break;
    // Sees the data as it stood when the transaction started, whatever others commit meanwhile.
    case Transaction::Modo::Instantanea: tpb.append(char(isc_tpb_write)).append(char(isc_tpb_concurrency)); break;
    case Transaction::Modo::SoloLectura:
        tpb.append(char(isc_tpb_read)).append(char(isc_tpb_read_committed)).append(char(isc_tpb_rec_version));
        break;
    }
    if (espera == Transaction::kSinEspera) {
        tpb.append(char(isc_tpb_nowait));
        return tpb;
    }
    // Wait for a locked row, but not for ever: a till must not hang on a
    // record another station forgot to release.
    tpb.append(char(isc_tpb_wait));
    // The timeout is a tag, its length 4 and four bytes copied in the machine's order, which on a
    // little-endian machine is the order the engine reads. Ten seconds give 4, 10, 0, 0, 0.
    tpb.append(char(isc_tpb_lock_timeout)).append(char(4));
    const qint32 segundos = espera;
    tpb.append(reinterpret_cast<const char*>(&segundos), 4);
    return tpb;
}

// Called while the constructor initialises its members, so a bad value raises before the
// transaction has entered the list of any database.
int EsperaValida(int segundos) {
    if (segundos < 0)
        throw Error(QStringLiteral("La espera de un bloqueo no puede ser negativa: %1").arg(segundos));
    return segundos;
}
}  // namespace

// Only registers. The engine's transaction begins with StartTransaction or, failing that, when
// Handle is first asked for.
Transaction::Transaction(Database& db, Modo modo, int esperaBloqueo)
    : dbs_{&db, nullptr},
      distribuida_(false),
      modo_(modo),
      espera_(EsperaValida(esperaBloqueo)) {
    Registrar();
}

Transaction::Transaction(Database& primera, Database& segunda, Modo modo, int esperaBloqueo)
    : dbs_{&primera, &segunda},
      distribuida_(true),
      modo_(modo),
      espera_(EsperaValida(esperaBloqueo)) {
    // Must be tested before Registrar: the destructor does not run for an object whose constructor
    // raised, and its pointer would stay in the list.
    if (&primera == &segunda)
        throw Error(QStringLiteral("Una transacción de dos bases de datos necesita dos bases distintas"));
    Registrar();
}

void Transaction::Registrar() {
    for (Database* db : dbs_)
        if (db)
            db->transacciones_.push_back(this);
}

// Work that was not committed is undone here, so commits have to be explicit. The catch keeps a
// failed rollback from ending the program, and the entries in the lists are removed in either
// case.
Transaction::~Transaction() {
    try {
        if (tra_)
            Rollback();
    } catch (...) {
    }
    for (Database* db : dbs_)
        if (db)
            Quitar(db->transacciones_, this);
}

// The database goes away; Close has rolled back the work on it. A
// transaction over two databases cannot go on with one.
void Transaction::Desligar(const Database* db) {
    // Only the pointer is cleared. The slot stays, and StartTransaction and DB() raise when they
    // find it empty.
    for (Database*& d : dbs_)
        if (d == db)
            d = nullptr;
}

// For a transaction over two databases this is the first one.
Database& Transaction::DB() const {
    if (!dbs_[0])
        throw Error(QStringLiteral("La base de datos de la transacción ya no existe"));
    return *dbs_[0];
}

// An emptied slot is a null pointer, which equals the address of no database.
bool Transaction::Abarca(const Database& db) const { return &db == dbs_[0] || &db == dbs_[1]; }

// Takes effect at the next start, because the wait is written into the block that StartTransaction
// builds; a transaction already running keeps the old one.
void Transaction::SetEsperaBloqueo(int segundos) { espera_ = EsperaValida(segundos); }

void Transaction::StartTransaction() {
    if (tra_)
        throw Error(QStringLiteral("La transacción ya está activa"));
    // Desligar does not touch distribuida_, so a transaction that lost its second database is
    // recognised and refused instead of starting over one alone.
    if (!dbs_[0] || (distribuida_ && !dbs_[1]))
        throw Error(QStringLiteral("La base de datos de la transacción ya no existe"));
    // Both connections are looked at before anything is started.
    for (Database* db : dbs_)
        if (db && !db->Connected())
            throw Error(QStringLiteral("La base de datos no está conectada"));
    ComprobarCancelado();
    const QByteArray p = ParametrosTransaccion(modo_, espera_);
    const auto* tpb = reinterpret_cast<const unsigned char*>(p.constData());
    CheckStatusWrapper* st = St();
    if (!distribuida_) {
        ITransaction* t = dbs_[0]->Attachment()->startTransaction(st, p.size(), tpb);
        Comprobar(st);
        // Assigned only after the check, so a failed start leaves the transaction inactive and
        // able to try again.
        tra_ = t;
        return;
    }
    // The coordinator starts one transaction in each attachment and commits
    // them with two-phase commit.
    IDtcStart* inicio = Maestro()->getDtc()->startBuilder(st);
    Comprobar(st);
    // Added in the order of dbs_, the order in which DescripcionPartes later matches the numbers
    // of the answer to the databases.
    for (Database* db : dbs_) {
        inicio->addWithTpb(st, db->Attachment(), p.size(), tpb);
        // Until start succeeds the builder is still ours, and each way out through an error has to
        // dispose of it.
        if (st->getState() & IStatus::STATE_ERRORS) {
            inicio->dispose();
            Lanzar(st);
        }
    }
    ITransaction* t = inicio->start(st);  // disposes the builder when it succeeds
    if (st->getState() & IStatus::STATE_ERRORS) {
        inicio->dispose();
        Lanzar(st);
    }
    tra_ = t;
}

// Starts a transaction when none is active. After a Commit or Rollback the next statement
// therefore opens a new one by itself, and that one needs its own commit.
ITransaction* Transaction::Handle() {
    if (!tra_)
        StartTransaction();
    return tra_;
}

// Query::Close ends only the cursor, so the statements stay prepared and can run again in the next
// transaction. Queries of other transactions on the same database are left alone.
void Transaction::CerrarCursores() {
    for (Database* db : dbs_)
        if (db)
            for (Query* q : db->consultas_)
                if (&q->TR() == this)
                    q->Close();
}

void Transaction::Prepare() {
    if (!tra_)
        throw Error(QStringLiteral("La transacción no está activa"));
    // Commit calls this again after an explicit Prepare, and the engine must not be asked for the
    // first phase twice.
    if (preparada_)
        return;
    // Each part records every part's number and address, which the
    // recovery of a transaction left in limbo reads.
    const QByteArray descripcion = DescripcionPartes();
    CheckStatusWrapper* st = St();
    // If the program ends after this and before the commit, the parts stay in limbo and
    // ResolverTransaccionesEnLimbo reads this description to settle them.
    tra_->prepare(st, static_cast<unsigned>(descripcion.size()),
                  reinterpret_cast<const unsigned char*>(descripcion.constData()));
    Comprobar(st);
    preparada_ = true;
}

// Does nothing without an active transaction. If the commit fails, tra_ keeps its value, so the
// caller or the destructor can still roll back.
void Transaction::Commit() {
    if (!tra_)
        return;
    // Comes before the first phase, so that a cancelled program does not leave prepared parts
    // behind by starting a commit.
    ComprobarCancelado();
    if (distribuida_)
        Prepare();
    // A commit ends the transaction the cursors read in, so they are closed before it.
    CerrarCursores();
    CheckStatusWrapper* st = St();
    tra_->commit(st);
    Comprobar(st);
    tra_ = nullptr;
    preparada_ = false;
}

// Makes the work permanent but keeps the same handle and the open cursors, so a loop over a query
// can commit as it goes.
void Transaction::CommitRetaining() {
    if (!tra_)
        return;
    if (EsDistribuida())
        throw Error(QStringLiteral("Una transacción de dos bases de datos no se confirma conservando el contexto"));
    ComprobarCancelado();
    CheckStatusWrapper* st = St();
    tra_->commitRetaining(st);
    Comprobar(st);
}

void Transaction::Rollback() {
    if (!tra_)
        return;
    // As in Commit, the cursors go before the transaction they read in.
    CerrarCursores();
    CheckStatusWrapper* st = St();
    tra_->rollback(st);
    preparada_ = false;
    // Unlike a failed commit, a failed rollback gives the handle up: it is released and forgotten
    // before the error is raised, so the object can start anew. The engine discards the unfinished
    // work when the connection goes.
    if (st->getState() & IStatus::STATE_ERRORS) {
        ITransaction* t = tra_;
        tra_ = nullptr;
        t->release();
        Lanzar(st);
    }
    tra_ = nullptr;
}

void Transaction::RollbackRetaining() {
    if (!tra_)
        return;
    // The coordinator would take the transaction for prepared afterwards and
    // commit its parts without the first phase.
    if (EsDistribuida())
        throw Error(QStringLiteral("Una transacción de dos bases de datos no se deshace conservando el contexto"));
    // The work is undone while tra_ stays active, so what follows runs in the same transaction
    // context.
    CheckStatusWrapper* st = St();
    tra_->rollbackRetaining(st);
    Comprobar(st);
}

// --- Parameter rewriting -------------------------------------------------------

namespace {

// Digits count, so a word such as T1 or a number is taken in one piece.
bool EsLetraIdent(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// First word of the statement, past blanks and comments, in upper case.
QString PalabrasIniciales(const QString& sql, int cuantas) {
    // Gives up to cuantas words: for a comment followed by "execute block (" and cuantas 2 the
    // result is "EXECUTE BLOCK".
    QStringList palabras;
    int i = 0;
    const int n = sql.size();
    while (i < n && palabras.size() < cuantas) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const int f = sql.indexOf(QLatin1String("*/"), i + 2);
            // A comment that is never closed takes the rest of the text.
            i = f < 0 ? n : f + 2;
        } else if (EsLetraIdent(sql[i])) {
            int j = i;
            while (j < n && EsLetraIdent(sql[j]))
                ++j;
            palabras << sql.mid(i, j - i).toUpper();
            i = j;
        } else {
            // Any other character ends the search, so a text that opens with a parenthesis gives
            // no word.
            break;
        }
    }
    return palabras.join(u' ');
}

}  // namespace

// Copies the statement and puts ? for each :NAME outside literals and comments, adding the name in
// upper case to nombres once per mark. "B = :X OR C = :x" becomes "B = ? OR C = ?" with the names
// X, X. SetSQL then folds the repeats.
QByteArray ReescribirParametros(const QString& sql, QStringList& nombres) {
    nombres.clear();
    const QString inicio = PalabrasIniciales(sql, 2);
    const QString primera = inicio.section(u' ', 0, 0);
    static const QStringList sinParametros = {QStringLiteral("CREATE"),   QStringLiteral("ALTER"),
                                              QStringLiteral("RECREATE"), QStringLiteral("DECLARE"),
                                              QStringLiteral("DROP"),     QStringLiteral("SET")};
    // In definitions a colon marks variables inside triggers and procedures, not values from
    // outside, so these texts go through unchanged and without names.
    if (sinParametros.contains(primera))
        return sql.toLatin1();
    // An EXECUTE BLOCK takes outside values only in its heading; after AS its body uses the colon
    // for its own variables.
    const bool bloque = inicio == QLatin1String("EXECUTE BLOCK");

    QString salida;
    salida.reserve(sql.size());
    const int n = sql.size();
    // Depth of open parentheses. It keeps an AS inside them, as in a CAST, from being taken for
    // the one that opens the body.
    int nivel = 0;
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote stands for a quote inside the literal and does not close it,
                    // so 'It''s :A' is copied whole and gives no parameter.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Takes in the closing quote; the limit covers a literal that is never closed.
            j = std::min(j + 1, n);
            salida += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The line break is not part of the piece and is copied by the next turn, so the
            // comment still ends where it did.
            int j = sql.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            salida += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            salida += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            // Only a colon followed by a letter or an underscore opens a name; the one in an array
            // range such as [1:5] is copied as it is.
            int j = i + 1;
            while (j < n && EsLetraIdent(sql[j]))
                ++j;
            nombres << sql.mid(i + 1, j - i - 1).toUpper();
            salida += u'?';
            i = j;
        } else if (EsLetraIdent(c)) {
            int j = i;
            while (j < n && EsLetraIdent(sql[j]))
                ++j;
            const QStringView palabra = QStringView(sql).mid(i, j - i);
            salida += palabra;
            i = j;
            // From the AS outside parentheses the rest of the block is copied untouched and the
            // scan ends.
            if (bloque && nivel == 0 && palabra.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
                salida += QStringView(sql).mid(i);
                break;
            }
        } else {
            if (c == u'(')
                ++nivel;
            else if (c == u')')
                --nivel;
            salida += c;
            ++i;
        }
    }
    return salida.toLatin1();
}

// --- Query -------------------------------------------------------------------

struct Query::Columna {
    unsigned tipo = 0;          // as bound (a CHAR parameter goes as VARCHAR)
    unsigned tipoDescrito = 0;  // as the engine described it
    // For a blob column, 1 marks text; AsVariant chooses between a text and bytes by it.
    int subtipo = 0;
    // In bytes, without the two bytes of length that precede a VARCHAR.
    unsigned longitud = 0;
    // Negative for decimals: -2 means the stored integer counts hundredths.
    int escala = 0;
    // Where the value lies in inBuf_ or outBuf_; nullOffset gives the place of its two-byte null
    // mark.
    unsigned offset = 0;
    unsigned nullOffset = 0;
    bool admiteNulo = true;
    QString nombre;  // alias of a result column, upper case
    QString campo;
    QString relacion;
};

// A prepared statement set aside with all that SetSQL needs to put it back in use without asking
// the engine again. It owns its handles as long as the pointers are not null.
struct Query::Preparada {
    QString sql;
    QByteArray sqlPreparado;
    QStringList nombresParam;
    // For each ? in order, the index of its name in nombresParam: the marks X, Y, X give 0, 1, 0.
    std::vector<int> posiciones;
    IStatement* stmt = nullptr;
    IMessageMetadata* inMeta = nullptr;
    IMessageMetadata* outMeta = nullptr;
    std::vector<unsigned char> inBuf, outBuf;
    std::vector<Columna> entradas, salidas;
    QHash<QString, int> nombresSalida;
    unsigned tipoSentencia = 0;

    ~Preparada() {
        if (stmt) {
            CheckStatusWrapper* st = St();
            // A free that succeeds also gives up the handle, so release is called only when it
            // fails. When SetSQL has taken the handles back, the pointers are null and nothing is
            // freed.
            stmt->free(st);
            if (st->getState() & IStatus::STATE_ERRORS)
                stmt->release();
        }
        if (inMeta)
            inMeta->release();
        if (outMeta)
            outMeta->release();
    }
};

namespace {
Transaction* TransaccionDe(Database& db, Transaction& tr) {
    // Runs while the Query is being initialised, so a mismatch raises before the query enters the
    // list of the database.
    if (!tr.Abarca(db))
        throw Error(QStringLiteral("La transacción de la consulta no es de su base de datos"));
    return &tr;
}
}  // namespace

Query::Query(Database& db, Transaction& tr, const QString& sql) : db_(&db), tr_(TransaccionDe(db, tr)) {
    // Registering lets the database free the statement when it closes. Nothing is sent to the
    // server yet; that waits for Prepare.
    db_->consultas_.push_back(this);
    if (!sql.isEmpty())
        SetSQL(sql);
}

Query::~Query() {
    LiberarSentencia();
    SoltarPreparadas();
    // db_ is null when the database was destroyed first.
    if (db_)
        Quitar(db_->consultas_, this);
}

void Query::LiberarSentencia() {
    // The cursor goes before the statement it was opened on. Both follow one rule: a close or free
    // that succeeds consumes the handle, and one that fails leaves a reference to be released.
    if (cursor_) {
        CheckStatusWrapper* st = St();
        cursor_->close(st);
        if (st->getState() & IStatus::STATE_ERRORS)
            cursor_->release();
        cursor_ = nullptr;
    }
    if (stmt_) {
        CheckStatusWrapper* st = St();
        stmt_->free(st);
        if (st->getState() & IStatus::STATE_ERRORS)
            stmt_->release();
        stmt_ = nullptr;
    }
    if (inMeta_) {
        inMeta_->release();
        inMeta_ = nullptr;
    }
    if (outMeta_) {
        outMeta_->release();
        outMeta_ = nullptr;
    }
    // The SQL text, the parameter names and their values are not touched, so Prepare can build the
    // statement again, for instance after the database was closed and reopened.
    entradas_.clear();
    salidas_.clear();
    nombresSalida_.clear();
    eof_ = true;
    filaLeida_ = false;
}

void Query::GuardarPreparadas(int cuantas) {
    // Zero or a negative number turns the keeping off. The list runs from the most recent to the
    // oldest, so what is over the limit is dropped from the end.
    maxPreparadas_ = std::max(0, cuantas);
    while (int(preparadas_.size()) > maxPreparadas_)
        preparadas_.pop_back();
}

// Covers only the statements set aside; the one in use, stmt_, stays.
void Query::SoltarPreparadas() { preparadas_.clear(); }

void Query::SetSQL(const QString& sql) {
    // The same text again changes nothing: the statement, its cursor and the parameter values stay
    // as they were. Any other path through this method leaves all values null.
    if (sql == sql_ && !sqlPreparado_.isEmpty())
        return;
    // Only a statement that was really prepared, on a connection still open, is worth setting
    // aside.
    if (maxPreparadas_ > 0 && stmt_ && db_ && db_->Connected()) {
        // A statement set aside must not keep a cursor open.
        Close();
        auto p = std::make_unique<Preparada>();
        p->sql = sql_;
        p->sqlPreparado = sqlPreparado_;
        p->nombresParam = nombresParam_;
        p->posiciones = posiciones_;
        // Exchanging with null moves the ownership, so the LiberarSentencia below finds nothing to
        // free.
        p->stmt = std::exchange(stmt_, nullptr);
        p->inMeta = std::exchange(inMeta_, nullptr);
        p->outMeta = std::exchange(outMeta_, nullptr);
        p->inBuf = std::move(inBuf_);
        p->outBuf = std::move(outBuf_);
        p->entradas = std::move(entradas_);
        p->salidas = std::move(salidas_);
        p->nombresSalida = std::move(nombresSalida_);
        p->tipoSentencia = tipoSentencia_;
        preparadas_.insert(preparadas_.begin(), std::move(p));
        // The current statement is set aside, and counted, before the list is searched. Two texts
        // used in turn therefore need a limit of 2: coming back to A, the list is first B, A and
        // then, with A taken out, B.
        if (int(preparadas_.size()) > maxPreparadas_)
            preparadas_.pop_back();
    }
    // Frees the statement when it was not set aside and clears the row state either way.
    LiberarSentencia();
    for (auto it = preparadas_.begin(); it != preparadas_.end(); ++it) {
        Preparada& p = **it;
        // Compared with the text as the caller gave it, letter by letter; another spacing or case
        // counts as another statement.
        if (p.sql != sql)
            continue;
        sql_ = sql;
        sqlPreparado_ = p.sqlPreparado;
        nombresParam_ = p.nombresParam;
        posiciones_ = p.posiciones;
        stmt_ = std::exchange(p.stmt, nullptr);
        inMeta_ = std::exchange(p.inMeta, nullptr);
        outMeta_ = std::exchange(p.outMeta, nullptr);
        inBuf_ = std::move(p.inBuf);
        outBuf_ = std::move(p.outBuf);
        entradas_ = std::move(p.entradas);
        salidas_ = std::move(p.salidas);
        nombresSalida_ = std::move(p.nombresSalida);
        tipoSentencia_ = p.tipoSentencia;
        // Destroys the emptied entry, whose pointers are null by now. The reference p must not be
        // used after this line.
        preparadas_.erase(it);
        valores_.assign(nombresParam_.size(), QVariant());
        return;
    }
    sql_ = sql;
    QStringList nombres;
    sqlPreparado_ = ReescribirParametros(sql, nombres);
    nombresParam_.clear();
    posiciones_.clear();
    for (const QString& nombre : nombres) {
        // Each name is kept once and each ? remembers which one it takes: X, Y, X give the names
        // X, Y and the positions 0, 1, 0, so one value fills both marks of X.
        int k = nombresParam_.indexOf(nombre);
        if (k < 0) {
            k = nombresParam_.size();
            nombresParam_ << nombre;
        }
        posiciones_.push_back(k);
    }
    valores_.assign(nombresParam_.size(), QVariant());
}

void Query::Prepare() {
    // Preparing again costs nothing, so ExecQuery, Columnas and Parametros can all begin with it.
    if (stmt_)
        return;
    if (!db_->Connected())
        throw Error(QStringLiteral("La base de datos no está conectada"));
    CheckStatusWrapper* st = St();
    // Handle starts the transaction when none is active, so even asking for the columns of a query
    // opens one.
    IStatement* stmt = db_->Attachment()->prepare(st, tr_->Handle(), sqlPreparado_.size(), sqlPreparado_.constData(),
                                                  db_->Dialect(), IStatement::PREPARE_PREFETCH_METADATA);
    Comprobar(st);
    stmt_ = stmt;
    // Half prepared (a cancel or a lost connection between the calls), the
    // statement goes, so that no later call finds it without its metadata.
    auto deshacer = qScopeGuard([this] { LiberarSentencia(); });
    tipoSentencia_ = stmt_->getType(st);
    Comprobar(st);

    auto leer = [&](IMessageMetadata* meta, std::vector<Columna>& columnas, bool entrada) -> IMessageMetadata* {
        // The engine gives no metadata when the call failed.
        Comprobar(st);
        const unsigned n = meta->getCount(st);
        Comprobar(st);
        // The types are noted before any CHAR is changed to VARCHAR, so that Describir can report
        // what the engine really declared.
        std::vector<unsigned> tipos(n);
        for (unsigned i = 0; i < n; ++i)
            tipos[i] = meta->getType(st, i);
        Comprobar(st);
        if (entrada && n > 0) {
            // Texts go in as VARCHAR of the same size, so a short value is
            // not blank-padded into a CHAR parameter.
            IMetadataBuilder* b = meta->getBuilder(st);
            Comprobar(st);
            bool cambiado = false;
            for (unsigned i = 0; i < n; ++i) {
                if (meta->getType(st, i) == SQL_TEXT) {
                    b->setType(st, i, SQL_VARYING);
                    cambiado = true;
                }
            }
            if (cambiado) {
                // The builder lays the message out anew, so the offsets, lengths and total size
                // must be read from this new metadata. The old one is released, and the caller
                // receives the replacement.
                IMessageMetadata* nuevo = b->getMetadata(st);
                Comprobar(st);
                meta->release();
                meta = nuevo;
            }
            b->release();
        }
        columnas.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            Columna& c = columnas[i];
            c.tipoDescrito = tipos[i];
            c.admiteNulo = meta->isNullable(st, i);
            c.campo = QString::fromLatin1(meta->getField(st, i)).trimmed();
            c.relacion = QString::fromLatin1(meta->getRelation(st, i)).trimmed();
            c.tipo = meta->getType(st, i);
            c.subtipo = meta->getSubType(st, i);
            c.longitud = meta->getLength(st, i);
            c.escala = meta->getScale(st, i);
            c.offset = meta->getOffset(st, i);
            c.nullOffset = meta->getNullOffset(st, i);
            if (!entrada) {
                const char* alias = meta->getAlias(st, i);
                // Stored in upper case, as the lookups by name turn their argument to upper case
                // too.
                c.nombre = QString::fromLatin1(alias ? alias : "").trimmed().toUpper();
            }
            Comprobar(st);
        }
        return meta;
    };
    inMeta_ = leer(stmt_->getInputMetadata(st), entradas_, true);
    Comprobar(st);
    // Sized by the final input metadata, whose offsets LlenarEntrada writes at.
    inBuf_.assign(inMeta_->getMessageLength(st), 0);
    outMeta_ = leer(stmt_->getOutputMetadata(st), salidas_, false);
    Comprobar(st);
    outBuf_.assign(outMeta_->getMessageLength(st), 0);
    // When two columns have the same name, the first one answers to it; the others can be reached
    // only by position.
    for (int i = 0; i < int(salidas_.size()); ++i)
        if (!nombresSalida_.contains(salidas_[i].nombre))
            nombresSalida_.insert(salidas_[i].nombre, i);
    // Differs, for example, when the text holds a bare ? besides the named marks: the engine
    // counts it, but there is no name and so no value for it.
    if (entradas_.size() != posiciones_.size())
        throw Error(QStringLiteral("La sentencia tiene %1 parámetros y se dieron %2 nombres")
                        .arg(entradas_.size())
                        .arg(posiciones_.size()));
    // Only a statement complete with its metadata and names is kept; every raise above this line
    // frees it.
    deshacer.dismiss();
}

// Works before the statement is prepared, because SetSQL has already found the names. The Param
// remembers the query and a position, so it should not be kept across a SetSQL.
Param Query::ParamByName(const QString& nombre) {
    const int k = nombresParam_.indexOf(nombre.toUpper());
    if (k < 0)
        throw Error(QStringLiteral("Parámetro desconocido: %1").arg(nombre));
    return Param(this, k);
}

bool Query::HasParam(const QString& nombre) const { return nombresParam_.contains(nombre.toUpper()); }

// A key that is no parameter of the statement raises. Parameters the map does not mention keep the
// value they had, which is null after a new text.
void Query::Enlazar(const QVariantMap& valores) {
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        ParamByName(it.key()) = it.value();
}

QStringList Query::ParamNames() const { return nombresParam_; }

// Writes each value and its null mark at the offsets Prepare took from the metadata. A value that
// does not fit raises an engine-style error naming the parameter, before the statement is run.
void Query::LlenarEntrada() {
    unsigned char* buf = inBuf_.data();
    for (size_t i = 0; i < entradas_.size(); ++i) {
        const Columna& c = entradas_[i];
        // Goes by marks, not by names, so a name used twice has its value written in both places.
        const QVariant& v = valores_[posiciones_[i]];
        short* nulo = reinterpret_cast<short*>(buf + c.nullOffset);
        // A parameter that was never given a value is an empty QVariant and goes in as null.
        if (v.isNull() || !v.isValid() || c.tipo == SQL_NULL) {
            *nulo = -1;
            continue;
        }
        *nulo = 0;
        unsigned char* dato = buf + c.offset;
        switch (c.tipo) {
        case SQL_VARYING: {
            // Bytes go in untouched; anything else is written as Latin-1 text, the character set
            // of the connection.
            const QByteArray b = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toLatin1();
            // A longer value is refused, not cut: 12 bytes for a column of 10 raise the truncation
            // error, with both numbers in its text.
            if (unsigned(b.size()) > c.longitud)
                LanzarEstado({isc_arg_gds, isc_arith_except, isc_arg_gds, isc_string_truncation, isc_arg_gds,
                              isc_trunc_limits, isc_arg_number, static_cast<ISC_STATUS>(c.longitud), isc_arg_number,
                              static_cast<ISC_STATUS>(b.size()), isc_arg_end},
                             QStringLiteral("parámetro %1").arg(nombresParam_[posiciones_[i]]));
            // A VARCHAR lies in the buffer as a two-byte length followed by its bytes, with no
            // terminator.
            const quint16 largo = static_cast<quint16>(b.size());
            std::memcpy(dato, &largo, 2);
            std::memcpy(dato + 2, b.constData(), b.size());
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            const QString& nombre = nombresParam_[posiciones_[i]];
            // The column's scale is applied here: 12.5 for a column with two decimals gives 1250,
            // and that integer is what gets stored.
            const qint64 entero = EnteroDeValor(v, c.escala, nombre);
            if (!CabeEnTipo(entero, c.tipo))
                FueraDeRango(QStringLiteral("parámetro %1").arg(nombre));
            if (c.tipo == SQL_SHORT) {
                const qint16 x = static_cast<qint16>(entero);
                std::memcpy(dato, &x, 2);
            } else if (c.tipo == SQL_LONG) {
                const qint32 x = static_cast<qint32>(entero);
                std::memcpy(dato, &x, 4);
            } else {
                std::memcpy(dato, &entero, 8);
            }
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            const double d = LeerDoble(v);
            std::memcpy(dato, &d, 8);
            break;
        }
        case SQL_FLOAT: {
            const float f = static_cast<float>(LeerDoble(v));
            std::memcpy(dato, &f, 4);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = LeerFechaHora(v);
            ISC_TIMESTAMP ts{CodificarFecha(dt.date()), CodificarHora(dt.time())};
            std::memcpy(dato, &ts, sizeof ts);
            break;
        }
        case SQL_TYPE_DATE: {
            const ISC_DATE d = CodificarFecha(LeerFechaHora(v).date());
            std::memcpy(dato, &d, sizeof d);
            break;
        }
        case SQL_TYPE_TIME: {
            const ISC_TIME t = CodificarHora(LeerFechaHora(v).time());
            std::memcpy(dato, &t, sizeof t);
            break;
        }
        case SQL_BOOLEAN: {
            // Uses Qt's conversion to bool, where the texts "false" and "0" and the empty text
            // count as false and other texts as true.
            const unsigned char b = v.toBool() ? 1 : 0;
            *dato = b;
            break;
        }
        case SQL_BLOB: {
            const QByteArray b = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toLatin1();
            CheckStatusWrapper* st = St();
            ISC_QUAD id{};
            // The row carries only the blob's identifier. The content is written first, within the
            // same transaction, and the identifier takes the value's place in the buffer.
            IBlob* blob = db_->Attachment()->createBlob(st, tr_->Handle(), &id, 0, nullptr);
            Comprobar(st);
            // The length of a segment is limited to 16 bits, so the content goes in pieces: 70000
            // bytes make 32768, 32768 and 4464. An empty value writes no segment but still gives
            // an empty blob, not a null.
            for (qsizetype k = 0; k < b.size(); k += 32768) {
                const unsigned trozo = static_cast<unsigned>(std::min<qsizetype>(32768, b.size() - k));
                blob->putSegment(st, trozo, b.constData() + k);
                if (st->getState() & IStatus::STATE_ERRORS) {
                    blob->release();
                    Lanzar(st);
                }
            }
            blob->close(st);
            Comprobar(st);
            std::memcpy(dato, &id, sizeof id);
            break;
        }
        default: throw Error(QStringLiteral("Tipo de parámetro no soportado: %1").arg(c.tipo));
        }
    }
}

void Query::ExecQuery() {
    ComprobarCancelado();
    Prepare();
    // Running the query again starts over, so the cursor of the previous run is closed first. The
    // statement itself is kept.
    if (cursor_) {
        CheckStatusWrapper* st = St();
        cursor_->close(st);
        cursor_ = nullptr;
        Comprobar(st);
    }
    // A definition may change or drop an object that a kept statement of any query on this
    // connection holds in use, so all of them are let go before it runs.
    if (tipoSentencia_ == isc_info_sql_stmt_ddl)
        for (Query* q : db_->consultas_)
            q->SoltarPreparadas();
    LlenarEntrada();
    // Asked for only now, because LlenarEntrada uses the same status object when it writes blobs
    // or raises.
    CheckStatusWrapper* st = St();
    rowsAffected_ = 0;
    if (EsSelect(tipoSentencia_)) {
        IResultSet* rs = stmt_->openCursor(st, tr_->Handle(), inMeta_, inBuf_.data(), outMeta_, 0);
        Comprobar(st);
        cursor_ = rs;
        // The first row is read at once, so Eof() is right straight after ExecQuery and a loop can
        // test it before touching a field.
        Fetch();
    } else {
        // EXECUTE PROCEDURE and statements with RETURNING give their single row here, without a
        // cursor. It counts as read, and the next call to Next ends it.
        const bool conSalida = !salidas_.empty();
        stmt_->execute(st, tr_->Handle(), inMeta_, inBuf_.data(), conSalida ? outMeta_ : nullptr,
                       conSalida ? outBuf_.data() : nullptr);
        Comprobar(st);
        const ISC_UINT64 n = stmt_->getAffectedRecords(st);
        Comprobar(st);
        rowsAffected_ = static_cast<int>(n);
        eof_ = !conSalida;
        filaLeida_ = conSalida;
    }
}

// Overwrites outBuf_ with the following row, so a Field always shows the current row and values
// needed later must be copied out first. For a select, rowsAffected_ counts the rows read so far.
void Query::Fetch() {
    CheckStatusWrapper* st = St();
    const int r = cursor_->fetchNext(st, outBuf_.data());
    Comprobar(st);
    // Anything but a full row counts as the end; errors have already been raised by the line
    // above.
    eof_ = r != IStatus::RESULT_OK;
    filaLeida_ = !eof_;
    if (!eof_)
        ++rowsAffected_;
}

void Query::Next() {
    // Also covers the single row of a statement without a cursor, and makes calls past the end
    // harmless.
    if (!cursor_ || eof_) {
        eof_ = true;
        filaLeida_ = false;
        return;
    }
    Fetch();
}

// Ends the reading but keeps the statement prepared and the parameter values set, so ExecQuery can
// follow directly.
void Query::Close() {
    if (cursor_) {
        CheckStatusWrapper* st = St();
        cursor_->close(st);
        if (st->getState() & IStatus::STATE_ERRORS)
            cursor_->release();
        cursor_ = nullptr;
    }
    eof_ = true;
    filaLeida_ = false;
}

int Query::IndiceCampo(const QString& nombre) const {
    // The names come from Prepare, so until the statement has been prepared no field is found.
    auto it = nombresSalida_.constFind(nombre.toUpper());
    if (it == nombresSalida_.constEnd())
        throw Error(QStringLiteral("Campo desconocido: %1").arg(nombre));
    return it.value();
}

Field Query::FieldByName(const QString& nombre) const { return Field(this, IndiceCampo(nombre)); }

bool Query::HasField(const QString& nombre) const { return nombresSalida_.contains(nombre.toUpper()); }

int Query::FieldCount() const { return static_cast<int>(salidas_.size()); }

// In this family a column the query does not return and one that is null give the same neutral
// value, so the caller cannot tell them apart.
QString TextoSiExiste(const Query& q, const QString& columna) {
    return q.HasField(columna) ? q.FieldByName(columna).AsString() : QString();
}
qint32 EnteroSiExiste(const Query& q, const QString& columna) {
    return q.HasField(columna) ? q.FieldByName(columna).AsInteger() : 0;
}
double RealSiExiste(const Query& q, const QString& columna) {
    return q.HasField(columna) ? q.FieldByName(columna).AsDouble() : 0.0;
}
Moneda DineroSiExiste(const Query& q, const QString& columna) {
    return q.HasField(columna) ? q.FieldByName(columna).AsMoneda() : Moneda();
}
QDateTime FechaHoraSiExiste(const Query& q, const QString& columna) {
    return q.HasField(columna) ? q.FieldByName(columna).AsDateTime() : QDateTime();
}
QVariant ValorSiExiste(const Query& q, const QString& columna) {
    return q.HasField(columna) ? q.FieldByName(columna).AsVariant() : QVariant();
}

Field Query::FieldAt(int indice) const {
    if (indice < 0 || indice >= FieldCount())
        throw Error(QStringLiteral("Campo fuera de rango: %1").arg(indice));
    return Field(this, indice);
}

// --- Param -------------------------------------------------------------------

Param& Param::operator=(const QVariant& valor) {
    // Only stores the value. Conversion and range checks wait for ExecQuery, so a bad value raises
    // there and not at the assignment.
    q_->valores_[indice_] = valor;
    return *this;
}

void Param::SetNull() { q_->valores_[indice_] = QVariant(); }

const QVariant& Param::Value() const { return q_->valores_[indice_]; }

// --- Field -------------------------------------------------------------------

namespace {
QByteArray LeerBlob(const Query& q, const unsigned char* dato) {
    ISC_QUAD id;
    std::memcpy(&id, dato, sizeof id);
    CheckStatusWrapper* st = St();
    // The row holds just the identifier; the content is read now, through the query's transaction.
    // Blob fields should therefore be read before that transaction ends.
    IBlob* blob = q.DB().Attachment()->openBlob(st, q.TR().Handle(), &id, 0, nullptr);
    Comprobar(st);
    QByteArray resultado;
    char trozo[32768];
    for (;;) {
        unsigned leido = 0;
        const int r = blob->getSegment(st, sizeof trozo, trozo, &leido);
        if (st->getState() & IStatus::STATE_ERRORS) {
            blob->release();
            Lanzar(st);
        }
        // RESULT_SEGMENT means the segment was longer than the buffer and the rest comes with the
        // next call, so it is no end.
        if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
            break;
        resultado.append(trozo, leido);
    }
    blob->close(st);
    Comprobar(st);
    return resultado;
}
}  // namespace

bool Field::IsNull() const {
    // The buffer may hold nothing yet, or an old row after the end, so without a current row every
    // field counts as null. The conversions below ask this first and return their empty value.
    if (!q_->filaLeida_)
        return true;
    const auto& c = q_->salidas_[indice_];
    return *reinterpret_cast<const short*>(q_->outBuf_.data() + c.nullOffset) != 0;
}

QString Field::Name() const { return q_->salidas_[indice_].nombre; }

namespace {
TipoCampo TipoDe(unsigned tipo) {
    switch (tipo) {
    case SQL_TEXT: return TipoCampo::Char;
    case SQL_VARYING: return TipoCampo::Varchar;
    case SQL_SHORT: return TipoCampo::Smallint;
    case SQL_LONG: return TipoCampo::Integer;
    case SQL_INT64: return TipoCampo::Bigint;
    case SQL_FLOAT: return TipoCampo::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return TipoCampo::Double;
    case SQL_TYPE_DATE: return TipoCampo::Fecha;
    case SQL_TYPE_TIME: return TipoCampo::Hora;
    case SQL_TIMESTAMP: return TipoCampo::FechaHora;
    case SQL_BLOB: return TipoCampo::Blob;
    case SQL_BOOLEAN: return TipoCampo::Booleano;
    case SQL_NULL: return TipoCampo::Nulo;
    default: return TipoCampo::Otro;
    }
}
}  // namespace

// Uses the type the engine described, so a CHAR parameter is reported as CHAR although it is bound
// as VARCHAR.
DescripcionCampo Query::Describir(const Columna& c, const QString& alias) {
    DescripcionCampo d;
    d.nombre = c.campo;
    d.alias = alias;
    d.relacion = c.relacion;
    d.tipo = TipoDe(c.tipoDescrito);
    d.subtipo = c.subtipo;
    d.longitud = c.longitud;
    d.escala = c.escala;
    d.admiteNulo = c.admiteNulo;
    return d;
}

DescripcionCampo Field::Descripcion() const {
    const auto& c = q_->salidas_[indice_];
    return Query::Describir(c, c.nombre);
}

// Prepares without running, which is enough to know the columns of a query.
std::vector<DescripcionCampo> Query::Columnas() {
    Prepare();
    std::vector<DescripcionCampo> r;
    for (const Columna& c : salidas_)
        r.push_back(Describir(c, c.nombre));
    return r;
}

std::vector<DescripcionCampo> Query::Parametros() {
    Prepare();
    std::vector<DescripcionCampo> r;
    for (int k = 0; k < nombresParam_.size(); ++k) {
        // A parameter used several times is described by its first mark: with positions 0, 1, 0
        // the index 1 is found at place 1. SetSQL gives every name at least one mark, so the
        // search always finds one.
        const auto primera = std::find(posiciones_.begin(), posiciones_.end(), k) - posiciones_.begin();
        DescripcionCampo d = Describir(entradas_[primera], nombresParam_[k]);
        d.nombre = nombresParam_[k];
        r.push_back(d);
    }
    return r;
}

QVariantList Query::Fila() const {
    QVariantList fila;
    fila.reserve(FieldCount());
    for (int i = 0; i < FieldCount(); ++i) {
        const Columna& c = salidas_[i];
        const Field f(this, i);
        // Numbers with decimals that Moneda can hold travel through it and keep their exact
        // decimal value, where AsVariant would give a double. Other columns take the usual path.
        const bool escalado = (c.tipo == SQL_SHORT || c.tipo == SQL_LONG || c.tipo == SQL_INT64) && c.escala < 0 &&
                              -c.escala <= Moneda::Decimales;
        if (escalado && !f.IsNull())
            fila << f.AsMoneda().AVariant();
        else
            fila << f.AsVariant();
    }
    return fila;
}

// Starts at the current row, so called right after ExecQuery it returns them all. It leaves the
// query at its end.
std::vector<QVariantList> Query::Filas() {
    std::vector<QVariantList> filas;
    for (; !Eof(); Next())
        filas.push_back(Fila());
    return filas;
}

QByteArray Field::AsBytes() const {
    if (IsNull())
        return {};
    const auto& c = q_->salidas_[indice_];
    const unsigned char* dato = q_->outBuf_.data() + c.offset;
    switch (c.tipo) {
    case SQL_VARYING: {
        quint16 largo;
        std::memcpy(&largo, dato, 2);
        return QByteArray(reinterpret_cast<const char*>(dato + 2), largo);
    }
    // A CHAR comes at its full declared length, with the blanks the engine pads it with.
    case SQL_TEXT: return QByteArray(reinterpret_cast<const char*>(dato), c.longitud);
    case SQL_BLOB: return LeerBlob(*q_, dato);
    default: return AsString().toLatin1();
    }
}

QString Field::AsString() const {
    if (IsNull())
        return {};
    const auto& c = q_->salidas_[indice_];
    const unsigned char* dato = q_->outBuf_.data() + c.offset;
    switch (c.tipo) {
    case SQL_VARYING:
    case SQL_TEXT:
    case SQL_BLOB: return QString::fromLatin1(AsBytes());
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return EnteroEscalado(LeerEntero(c.tipo, dato), c.escala);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    // Fifteen significant digits hide the noise of binary fractions, so 0.1 is written as 0.1.
    case SQL_FLOAT: return QString::number(AsDouble(), 'g', 15);
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: {
        const QDateTime dt = AsDateTime();
        if (c.tipo == SQL_TYPE_DATE)
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        if (c.tipo == SQL_TYPE_TIME)
            return dt.time().toString(QStringLiteral("HH:mm:ss"));
        // Fractions of a second are left out of the text; AsDateTime keeps them to the
        // millisecond.
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case SQL_BOOLEAN: return *dato ? QStringLiteral("True") : QStringLiteral("False");
    default: return {};
    }
}

double Field::AsDouble() const {
    if (IsNull())
        return 0;
    const auto& c = q_->salidas_[indice_];
    const unsigned char* dato = q_->outBuf_.data() + c.offset;
    switch (c.tipo) {
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double d;
        std::memcpy(&d, dato, 8);
        return d;
    }
    case SQL_FLOAT: {
        float f;
        std::memcpy(&f, dato, 4);
        return f;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 x = LeerEntero(c.tipo, dato);
        // 1250 with scale -2 is 1250 / 100 = 12.5.
        return c.escala < 0 ? double(x) / double(Potencia10(-c.escala)) : double(x) * double(Potencia10(c.escala));
    }
    case SQL_BOOLEAN: return *dato ? 1 : 0;
    // Other types go through their text, so a VARCHAR holding "12.5" gives 12.5 and one that is no
    // number raises the conversion error.
    default: return LeerDoble(AsString());
    }
}

qint64 Field::AsInt64() const {
    if (IsNull())
        return 0;
    const auto& c = q_->salidas_[indice_];
    const unsigned char* dato = q_->outBuf_.data() + c.offset;
    if (c.tipo == SQL_SHORT || c.tipo == SQL_LONG || c.tipo == SQL_INT64) {
        qint64 x = LeerEntero(c.tipo, dato);
        if (c.escala >= 0) {
            // A positive scale means the stored integer lacks zeros: 12 with scale 2 is 1200. Each
            // step is tested for overflow.
            for (int k = 0; k < c.escala; ++k)
                if (__builtin_mul_overflow(x, qint64(10), &x))
                    FueraDeRango(QStringLiteral("campo %1").arg(c.nombre));
            return x;
        }
        // Exact, half away from zero as the engine rounds.
        const qint64 p = Potencia10(-c.escala);
        const qint64 resto = x % p;
        x /= p;
        // Compares the remainder with what is missing to the next unit. For 1250 and scale -2, p
        // is 100, x is 12 and the remainder 50; 50 >= 50 gives 13. From 1249 it stays 12, and
        // -1250 gives -13.
        if ((resto < 0 ? -resto : resto) >= p - (resto < 0 ? -resto : resto))
            x += resto < 0 ? -1 : 1;
        return x;
    }
    // The remaining types are rounded by way of a double, with halves going away from zero as
    // above.
    const double d = std::round(AsDouble());
    // 2^63 is exact in double, so the test is exact too.
    if (!(d < 9223372036854775808.0 && d >= -9223372036854775808.0))
        FueraDeRango(QStringLiteral("campo %1").arg(c.nombre));
    return static_cast<qint64>(d);
}

int Field::AsInteger() const {
    // Reads at full width first, so a value too large for an int raises with the column's name
    // instead of being cut.
    const qint64 x = AsInt64();
    if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
        FueraDeRango(QStringLiteral("campo %1").arg(q_->salidas_[indice_].nombre));
    return static_cast<int>(x);
}

Moneda Field::AsMoneda() const {
    if (IsNull())
        return {};
    const auto& c = q_->salidas_[indice_];
    const unsigned char* dato = q_->outBuf_.data() + c.offset;
    const auto detalle = [&c] { return QStringLiteral("campo %1").arg(c.nombre); };
    try {
        switch (c.tipo) {
        case SQL_SHORT:
        case SQL_LONG:
        // Moneda takes the number of decimals as a positive count, hence the change of sign.
        case SQL_INT64: return Moneda::DesdeEscalado(LeerEntero(c.tipo, dato), -c.escala);
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
        case SQL_FLOAT: return Moneda::DesdeDouble(AsDouble());
        case SQL_VARYING:
        case SQL_TEXT:
        case SQL_BLOB: {
            const QString texto = AsString();
            qint64 x = 0;
            // Texts are read as decimals directly, not by way of a double, so no binary rounding
            // enters an amount.
            switch (LeerDecimal(texto, Moneda::Decimales, x)) {
            case LecturaDecimal::Valida: return Moneda::DesdeEscalado(x);
            case LecturaDecimal::FueraDeRango: FueraDeRango(detalle());
            case LecturaDecimal::NoEsNumero: ErrorDeConversion(texto, detalle());
            }
            break;
        }
        default: break;
        }
    } catch (const ErrorConversion&) {
        // The limits of Moneda leave as the engine's range error, with the column named.
        FueraDeRango(detalle());
    }
    // Reached only by the types the switch does not convert, such as dates and booleans.
    ErrorDeConversion(AsString(), detalle());
}

QDateTime Field::AsDateTime() const {
    if (IsNull())
        return {};
    const auto& c = q_->salidas_[indice_];
    const unsigned char* dato = q_->outBuf_.data() + c.offset;
    switch (c.tipo) {
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, dato, sizeof ts);
        return QDateTime(DecodificarFecha(ts.timestamp_date), DecodificarHora(ts.timestamp_time));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, dato, sizeof d);
        return QDateTime(DecodificarFecha(d), QTime(0, 0));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, dato, sizeof t);
        return QDateTime(QDate(1858, 11, 17), DecodificarHora(t));
    }
    // A text column is read with the formats of LeerFechaHora and raises when none matches.
    default: return LeerFechaHora(AsString());
    }
}

QVariant Field::AsVariant() const {
    if (IsNull())
        return {};
    const auto& c = q_->salidas_[indice_];
    switch (c.tipo) {
    case SQL_VARYING:
    case SQL_TEXT: return AsString();
    case SQL_BLOB: return c.subtipo == 1 ? QVariant(AsString()) : QVariant(AsBytes());
    case SQL_SHORT:
    case SQL_LONG:
    // With decimals the result is a double; Fila is the one that returns such columns by way of
    // Moneda.
    case SQL_INT64: return c.escala == 0 ? QVariant(AsInt64()) : QVariant(AsDouble());
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_FLOAT: return AsDouble();
    case SQL_TIMESTAMP: return AsDateTime();
    case SQL_TYPE_DATE: return AsDate();
    case SQL_TYPE_TIME: return AsDateTime().time();
    case SQL_BOOLEAN: return AsDouble() != 0;
    default: return {};
    }
}

// --- Service manager ---------------------------------------------------------

void CancelarTodo() {
    // Set before the loop, so code whose call is interrupted finds the flag when it tries its next
    // statement. An attachment registered after the loop is stopped by the flag alone.
    gCancelado = true;
    std::lock_guard<std::mutex> guardia(gMutexAbiertas);
    for (IAttachment* att : gAbiertas) {
        // Nothing running on it is no failure.
        CheckStatusWrapper* st = St();
        // Makes the operation running on that attachment fail with an error in the thread that
        // runs it, from where it unwinds as usual. The status is not looked at.
        att->cancelOperation(st, fb_cancel_raise);
    }
}

bool Cancelado() { return gCancelado; }

namespace {
// A non-zero answer refuses the shutdown.
int RehusarSenal(const int motivo, const int, void*) { return motivo == fb_shutrsn_signal ? 1 : 0; }
}  // namespace

void RehusarApagadoPorSenal() {
    // The client library asks this callback before it shuts down. RehusarSenal answers no when the
    // reason is a signal and lets any other shutdown go on, so the program itself decides how to
    // end when it receives one.
    ISC_STATUS_ARRAY estado = {};
    fb_shutdown_callback(estado, RehusarSenal, fb_shut_confirmation, nullptr);
}

namespace {

// An attachment to the service manager of servidor, let go when it leaves
// scope.
class Servicio {
public:
    Servicio(const QString& servidor, const QString& usuario, const QString& clave) {
        CheckStatusWrapper* st = St();
        IXpbBuilder* spb = Util()->getXpbBuilder(st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
        Comprobar(st);
        auto liberar = qScopeGuard([spb] { spb->dispose(); });
        if (!usuario.isEmpty())
            spb->insertString(st, isc_spb_user_name, usuario.toLatin1().constData());
        if (!clave.isEmpty())
            spb->insertString(st, isc_spb_password, clave.toLatin1().constData());
        Comprobar(st);
        // An empty servidor means the local service manager; "caja1" becomes "caja1:service_mgr".
        const QByteArray nombre =
            (servidor.isEmpty() ? QStringLiteral("service_mgr") : servidor + QStringLiteral(":service_mgr"))
                .toLocal8Bit();
        // If this fails the constructor raises and the destructor does not run, so svc_ is not
        // detached while null.
        svc_ = Proveedor()->attachServiceManager(st, nombre.constData(), spb->getBufferLength(st), spb->getBuffer(st));
        Comprobar(st);
    }
    ~Servicio() {
        CheckStatusWrapper* st = St();
        svc_->detach(st);
        if (st->getState() & IStatus::STATE_ERRORS)
            svc_->release();
    }
    Servicio(const Servicio&) = delete;
    Servicio& operator=(const Servicio&) = delete;
    IService* operator->() const { return svc_; }

    // Starts the action the builder holds and reads its verbose output to
    // the end: the engine reports a failed action on one of these reads.
    void Ejecutar(IXpbBuilder* accion) {
        CheckStatusWrapper* st = St();
        svc_->start(st, accion->getBufferLength(st), accion->getBuffer(st));
        Comprobar(st);
        const unsigned char pedido[] = {isc_info_svc_line};
        // The lines themselves are not kept; they are read only to follow the action and to hear
        // of its errors.
        std::vector<unsigned char> respuesta(16384);
        for (;;) {
            svc_->query(st, 0, nullptr, sizeof pedido, pedido, static_cast<unsigned>(respuesta.size()),
                        respuesta.data());
            Comprobar(st);
            // The answer is a tag, a two-byte length with the low byte first, and the text. A
            // length above 0 means a line came and another may be waiting.
            if (respuesta[0] == isc_info_svc_line && (respuesta[1] | (respuesta[2] << 8)) > 0)
                continue;
            // No line now does not mean the action is over: under load the
            // engine may still be writing the backup or restoring (the
            // restored database is shut down until it ends). Only the
            // service's own word that it stopped running ends the wait.
            if (!EnMarcha())
                break;
            // A short pause, so that waiting for a long backup does not keep a processor busy with
            // questions.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    bool EnMarcha() {
        // This is the object Ejecutar also holds, cleared; Ejecutar has checked its own call by
        // then.
        CheckStatusWrapper* st = St();
        const unsigned char pedido[] = {isc_info_svc_running};
        unsigned char respuesta[16] = {};
        svc_->query(st, 0, nullptr, sizeof pedido, pedido, sizeof respuesta, respuesta);
        Comprobar(st);
        if (respuesta[0] != isc_info_svc_running)
            return false;
        // This answer carries no length: the four bytes after the tag are the number itself, low
        // byte first, and 0 means stopped.
        return (respuesta[1] | (respuesta[2] << 8) | (respuesta[3] << 16) | (respuesta[4] << 24)) != 0;
    }

    IService* svc_ = nullptr;
};

// A builder for a service action, disposed of when it leaves scope.
struct Accion {
    // Public so that RespaldarBase and RestaurarBase can hand it to Servicio::Ejecutar; it stays
    // owned here.
    IXpbBuilder* b;
    explicit Accion(unsigned char accion) {
        CheckStatusWrapper* st = St();
        b = Util()->getXpbBuilder(st, IXpbBuilder::SPB_START, nullptr, 0);
        Comprobar(st);
        b->insertTag(st, accion);
        Comprobar(st);
    }
    ~Accion() { b->dispose(); }
    void Texto(unsigned char etiqueta, const QString& valor) {
        CheckStatusWrapper* st = St();
        // These values are paths, so they are encoded as file names and not in Latin-1.
        b->insertString(st, etiqueta, QFile::encodeName(valor).constData());
        Comprobar(st);
    }
    void Entero(unsigned char etiqueta, int valor) {
        CheckStatusWrapper* st = St();
        b->insertInt(st, etiqueta, valor);
        Comprobar(st);
    }
    // For options that are present or absent and carry no value.
    void Marca(unsigned char etiqueta) {
        CheckStatusWrapper* st = St();
        b->insertTag(st, etiqueta);
        Comprobar(st);
    }
};

}  // namespace

QString VersionServidor(const QString& servidor, const QString& usuario, const QString& clave) {
    ComprobarCancelado();
    Servicio svc(servidor, usuario, clave);
    CheckStatusWrapper* st = St();
    const unsigned char pedido[] = {isc_info_svc_server_version};
    unsigned char respuesta[256] = {};
    svc->query(st, 0, nullptr, sizeof pedido, pedido, sizeof respuesta, respuesta);
    Comprobar(st);
    if (respuesta[0] != isc_info_svc_server_version)
        return {};
    const int largo = respuesta[1] | (respuesta[2] << 8);
    // The text begins after the tag and the two length bytes, which leaves 253 of the 256; the
    // limit of 250 keeps the read inside the buffer whatever length is announced.
    return QString::fromLatin1(reinterpret_cast<const char*>(respuesta + 3), std::min(largo, 250));
}

void RespaldarBase(const QString& servidor, const QString& usuario, const QString& clave, const QString& archivo,
                   const QString& respaldo) {
    // The service does the work on the server, so both paths are paths of that machine. The call
    // returns only when the backup has finished or failed.
    Servicio svc(servidor, usuario, clave);
    Accion a(isc_action_svc_backup);
    a.Texto(isc_spb_dbname, archivo);
    a.Texto(isc_spb_bkp_file, respaldo);
    // Asks for the progress lines that Ejecutar reads until the action is over.
    a.Marca(isc_spb_verbose);
    svc.Ejecutar(a.b);
}

void RestaurarBase(const QString& servidor, const QString& usuario, const QString& clave, const QString& respaldo,
                   const QString& archivo, int pageSize) {
    Servicio svc(servidor, usuario, clave);
    Accion a(isc_action_svc_restore);
    a.Texto(isc_spb_bkp_file, respaldo);
    a.Texto(isc_spb_dbname, archivo);
    a.Entero(isc_spb_res_page_size, pageSize);
    // Create, not replace: the engine refuses the restore when the target database already exists.
    a.Entero(isc_spb_options, isc_spb_res_create);
    a.Marca(isc_spb_verbose);
    svc.Ejecutar(a.b);
}

// --- Transactions in limbo -----------------------------------------------------

namespace {

// RDB$TRANSACTIONS.RDB$TRANSACTION_STATE of a prepared transaction.
constexpr int kEstadoConfirmada = 2;
constexpr int kEstadoDeshecha = 3;

// SinRegistro means the transaction is neither in limbo nor recorded as committed or rolled back.
// Inalcanzable means the question could not be answered, so nothing may be concluded from it.
enum class EstadoParte { EnLimbo, Confirmada, Deshecha, SinRegistro, Inalcanzable };

// The numbers of the transactions the database holds in limbo.
std::vector<qint64> IdsEnLimbo(Database& db) {
    const unsigned char pedido[] = {isc_info_limbo, isc_info_end};
    std::vector<unsigned char> respuesta(65535);
    CheckStatusWrapper* st = St();
    db.Attachment()->getInfo(st, sizeof pedido, pedido, static_cast<unsigned>(respuesta.size()), respuesta.data());
    Comprobar(st);
    std::vector<qint64> ids;
    // The answer is a row of entries, each a tag, a two-byte length and a number, and it ends at
    // the first other tag. A four-byte number moves i on by 7.
    for (size_t i = 0; i + 3 <= respuesta.size() && respuesta[i] == isc_info_limbo;) {
        const short largo = static_cast<short>(respuesta[i + 1] | (respuesta[i + 2] << 8));
        ids.push_back(isc_portable_integer(respuesta.data() + i + 3, largo));
        i += 3 + largo;
    }
    return ids;
}

// The address a part is reached by again: the program's own, with a plain
// path made absolute.
QString DireccionRecuperable(const Conexion& c) {
    const qsizetype dosPuntos = c.ruta.indexOf(u':');
    // "caja1:/datos/a.fdb" has its colon after the first place and stays as it is. "datos/a.fdb"
    // has none and is made absolute, because the recovery may run from another working directory.
    const bool local = c.ruta.startsWith(u'/') || dosPuntos <= 0;
    return local ? QFileInfo(c.ruta).absoluteFilePath() : c.ruta;
}

// Each database numbers its transactions by itself, so the two parts of one transaction usually
// have different numbers.
struct Parte {
    qint64 id = 0;
    QString direccion;
};

// Our description of a prepared transaction: a heading line, then one line
// per part with its number and its address, separated by a tab.
const QByteArray kCabecera = QByteArrayLiteral("QUORVI-2PC 1");

QByteArray EscribirDescripcion(const std::vector<Parte>& partes) {
    // Two parts make three lines: the heading, then for instance 1204, a tab and /datos/a.fdb,
    // then the same for the other. LeerDescripcion is the reverse and must change along with it.
    QByteArray d = kCabecera;
    for (const Parte& p : partes)
        d += '\n' + QByteArray::number(p.id) + '\t' + p.direccion.toUtf8();
    return d;
}

// Empty when the description is not ours (a transaction prepared elsewhere).
std::vector<Parte> LeerDescripcion(const QByteArray& d) {
    const QList<QByteArray> lineas = d.split('\n');
    std::vector<Parte> partes;
    if (lineas.value(0) != kCabecera)
        return partes;
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        const qsizetype tab = lineas[i].indexOf('\t');
        bool ok = false;
        Parte p;
        p.id = lineas[i].left(tab).toLongLong(&ok);
        p.direccion = QString::fromUtf8(lineas[i].mid(tab + 1));
        // One bad line discards the whole description, because settling from an incomplete list of
        // parts could reach the wrong verdict.
        if (tab <= 0 || !ok || p.direccion.isEmpty())
            return {};
        partes.push_back(p);
    }
    return partes;
}

// The connection to a part: one of the given ones when its address is the
// part's, else the address with the account and password of base.
Conexion ConexionParte(const QString& direccion, const Conexion& base, const std::vector<Conexion>& otras) {
    // Compared in the form that was written into the description, so a relative path among the
    // given connections still matches.
    for (const Conexion& c : otras)
        if (DireccionRecuperable(c) == direccion)
            return c;
    Conexion c = base;
    c.ruta = direccion;
    // Settling a transaction must not change the forced-write setting of the database.
    c.escrituraForzada = -1;
    return c;
}

// Bears the name of the status class above; from here on the plain name means this function. It
// opens a connection of its own, looks in the limbo list first and only then in the table of
// recorded transactions.
EstadoParte Estado(const Conexion& conexion, qint64 id) {
    try {
        Database db;
        db.Open(conexion);
        const std::vector<qint64> limbo = IdsEnLimbo(db);
        if (std::find(limbo.begin(), limbo.end(), id) != limbo.end())
            return EstadoParte::EnLimbo;
        Transaction tr(db, Transaction::Modo::SoloLectura);
        Query q(db, tr,
                QStringLiteral("SELECT RDB$TRANSACTION_STATE FROM RDB$TRANSACTIONS WHERE RDB$TRANSACTION_ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecQuery();
        if (q.Eof())
            return EstadoParte::SinRegistro;
        const int estado = q.FieldAt(0).AsInteger();
        return estado == kEstadoConfirmada ? EstadoParte::Confirmada
               : estado == kEstadoDeshecha ? EstadoParte::Deshecha
                                           : EstadoParte::SinRegistro;
    } catch (const Error&) {
        // Any database error, from a failed connection to a refused query, counts as no answer,
        // and the caller then holds back unless another part proves a commit.
        return EstadoParte::Inalcanzable;
    }
}

// Whether an attachment still holds transaction id: a program between its
// two phases (or one the server has not yet seen die) owns it, and settling
// it under that program is not ours to do. Waits up to about 5 s for a dead
// program's attachment to go.
bool TransaccionConDueno(Database& db, qint64 id) {
    // Fifty rounds of 100 ms give the five seconds.
    for (int intento = 0; intento < 50; ++intento) {
        // A new transaction each round: the monitoring tables are read as a snapshot that stays
        // the same for a whole transaction, so one kept open would show the owner for ever.
        Transaction tr(db, Transaction::Modo::SoloLectura);
        Query q(db, tr, QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$TRANSACTION_ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecQuery();
        if (q.FieldAt(0).AsInteger() == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// Commits or rolls back the prepared transaction id of the database.
void Terminar(const Conexion& conexion, qint64 id, bool confirmar) {
    Database db;
    db.Open(conexion);
    unsigned char numero[8];
    // The engine takes the number as four or eight bytes, low byte first: 300 goes as 44, 1, 0, 0.
    const short largo = id <= std::numeric_limits<qint32>::max() ? 4 : 8;
    for (short k = 0; k < largo; ++k)
        numero[k] = static_cast<unsigned char>(quint64(id) >> (8 * k));
    CheckStatusWrapper* st = St();
    // Takes hold of the prepared transaction again by its number, on a connection that did not
    // start it.
    ITransaction* t = db.Attachment()->reconnectTransaction(st, largo, numero);
    Comprobar(st);
    if (confirmar)
        t->commit(st);
    else
        t->rollback(st);
    // A commit or rollback that succeeds consumes the handle; after a failure it is released here,
    // and the transaction stays for a later attempt.
    if (st->getState() & IStatus::STATE_ERRORS) {
        t->release();
        Lanzar(st);
    }
}

}  // namespace

QByteArray Transaction::DescripcionPartes() {
    // The coordinator answers for each part in the order they were added.
    const unsigned char pedido[] = {isc_info_tra_id, isc_info_end};
    unsigned char respuesta[128] = {};
    CheckStatusWrapper* st = St();
    tra_->getInfo(st, sizeof pedido, pedido, sizeof respuesta, respuesta);
    Comprobar(st);
    std::vector<Parte> partes;
    size_t i = 0;
    for (Database* db : dbs_) {
        if (!db)
            continue;
        // One answer is expected for each database; a missing one raises before anything has been
        // prepared.
        if (respuesta[i] != isc_info_tra_id)
            throw Error(QStringLiteral("El motor no dio el número de cada parte de la transacción"));
        const short largo = static_cast<short>(respuesta[i + 1] | (respuesta[i + 2] << 8));
        // Each entry is a tag, a two-byte length and the number, so i moves on by three bytes plus
        // the length.
        partes.push_back({isc_portable_integer(respuesta + i + 3, largo), DireccionRecuperable(db->DatosConexion())});
        i += 3 + largo;
    }
    return EscribirDescripcion(partes);
}

std::vector<TransaccionEnLimbo> ResolverTransaccionesEnLimbo(const Conexion& conexion,
                                                             const std::vector<Conexion>& otras) {
    // Works in two stages: the numbers and descriptions are gathered here, and that connection is
    // closed at the end of the block, before others are opened to examine and settle the parts.
    std::vector<std::pair<qint64, QByteArray>> enLimbo;
    {
        Database db;
        db.Open(conexion);
        Transaction tr(db, Transaction::Modo::SoloLectura);
        Query q(db, tr,
                QStringLiteral("SELECT RDB$TRANSACTION_DESCRIPTION FROM RDB$TRANSACTIONS "
                               "WHERE RDB$TRANSACTION_ID = :ID"));
        for (qint64 id : IdsEnLimbo(db)) {
            // A transaction that still has an owner is passed over and does not appear in the
            // result; a later call can take it up.
            if (TransaccionConDueno(db, id))
                continue;
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ExecQuery();
            // Without a record the description is empty. It then yields no parts, and the
            // transaction is reported but not touched.
            enLimbo.emplace_back(id, q.Eof() ? QByteArray() : q.FieldAt(0).AsBytes());
        }
    }

    std::vector<TransaccionEnLimbo> resultado;
    for (const auto& [id, descripcion] : enLimbo) {
        TransaccionEnLimbo t;
        t.id = id;
        const std::vector<Parte> partes = LeerDescripcion(descripcion);
        std::vector<std::pair<Conexion, EstadoParte>> estados;
        bool confirmada = false, inalcanzable = false, sinRegistro = false;
        for (const Parte& p : partes) {
            t.bases << p.direccion;
            const Conexion c = ConexionParte(p.direccion, conexion, otras);
            // With parts A and B: if A has no record and B is in limbo, A was committed and B must
            // be too. If A is in limbo and B has no record, B was never prepared, confirmada stays
            // false and A is rolled back.
            const EstadoParte e = Estado(c, p.id);
            // The coordinator prepares the parts in their order and then
            // commits them in the same order, and a part's commit erases its
            // record: a part without one before a part still prepared was
            // committed; one after it was never prepared.
            confirmada = confirmada || e == EstadoParte::Confirmada || (e == EstadoParte::EnLimbo && sinRegistro);
            sinRegistro = sinRegistro || e == EstadoParte::SinRegistro;
            inalcanzable = inalcanzable || e == EstadoParte::Inalcanzable;
            estados.emplace_back(c, e);
        }
        // A part that committed decides: the coordinator commits only once
        // every part is prepared. Without one, nothing committed anywhere.
        if (!partes.empty() && (confirmada || !inalcanzable)) {
            for (size_t k = 0; k < partes.size(); ++k)
                if (estados[k].second == EstadoParte::EnLimbo)
                    Terminar(estados[k].first, partes[k].id, confirmada);
            // A part out of reach keeps its share pending.
            if (!inalcanzable)
                t.desenlace =
                    confirmada ? TransaccionEnLimbo::Desenlace::Confirmada : TransaccionEnLimbo::Desenlace::Deshecha;
        }
        // Added whether it was settled or not; without a verdict, desenlace keeps the value a new
        // TransaccionEnLimbo has.
        resultado.push_back(t);
    }
    return resultado;
}

// --- One statement, one answer ------------------------------------------------

namespace detalle {

QVariant Valor(Database& db, Transaction& tr, const QString& sql, const QVariantMap& parametros) {
    Query q(db, tr, sql);
    q.Enlazar(parametros);
    q.ExecQuery();
    // The first column of the first row, by way of Fila, so amounts keep their exact decimals. No
    // row and a null value both give an empty QVariant.
    return q.Eof() ? QVariant() : q.Fila().value(0);
}

int Contar(Database& db, Transaction& tr, const QString& sql, const QVariantMap& parametros) {
    Query q(db, tr, sql);
    q.Enlazar(parametros);
    q.ExecQuery();
    // Returns the number found in the first column, as for a SELECT COUNT(*), not the number of
    // rows.
    return q.Eof() ? 0 : q.FieldAt(0).AsInteger();
}

bool HayFila(Database& db, Transaction& tr, const QString& sql, const QVariantMap& parametros) {
    Query q(db, tr, sql);
    q.Enlazar(parametros);
    q.ExecQuery();
    // ExecQuery has already tried to read the first row, so the answer needs no further reading.
    return !q.Eof();
}

int Ejecutar(Database& db, Transaction& tr, const QString& sql, const QVariantMap& parametros) {
    Query q(db, tr, sql);
    q.Enlazar(parametros);
    q.ExecQuery();
    // For a select this is only the rows read so far, at most 1 here; it is meant for statements
    // that change data. The commit is left to the caller.
    return q.RowsAffected();
}

}  // namespace detalle

// --- StoredProc --------------------------------------------------------------

namespace {
QString SentenciaProcedimiento(Database& db, Transaction& tr, const QString& nombre) {
    // The name is written into the statement's text, so it is checked first.
    if (!EsIdentificador(nombre))
        throw Error(QStringLiteral("Nombre de procedimiento no válido: %1").arg(nombre));
    Query q(db, tr,
            QStringLiteral("SELECT TRIM(RDB$PARAMETER_NAME) AS NOMBRE FROM RDB$PROCEDURE_PARAMETERS "
                           "WHERE RDB$PROCEDURE_NAME = :PROC AND RDB$PARAMETER_TYPE = 0 "
                           "ORDER BY RDB$PARAMETER_NUMBER"));
    // The system tables keep names written without quotes in upper case.
    q.ParamByName(QStringLiteral("PROC")).SetString(nombre.toUpper());
    QStringList entradas;
    // Type 0 in the query selects the input parameters, and their number gives the order in which
    // the call expects them.
    for (q.ExecQuery(); !q.Eof(); q.Next())
        entradas << u':' + q.FieldByName(QStringLiteral("NOMBRE")).AsString();
    // For a procedure TOTAL with the inputs DESDE and HASTA the text is EXECUTE PROCEDURE
    // TOTAL(:DESDE, :HASTA), which the Query rewrites like any other. Without inputs there are no
    // parentheses.
    QString sql = QStringLiteral("EXECUTE PROCEDURE ") + nombre.toUpper();
    if (!entradas.isEmpty())
        sql += u'(' + entradas.join(QStringLiteral(", ")) + u')';
    return sql;
}
}  // namespace

// Reads the parameter names from the database at once, so the connection must be open, and the
// transaction is started if it was not active.
StoredProc::StoredProc(Database& db, Transaction& tr, const QString& nombre)
    : q_(db, tr, SentenciaProcedimiento(db, tr, nombre)) {}

Param StoredProc::ParamByName(const QString& nombre) { return q_.ParamByName(nombre); }

// The values the procedure returns are the statement's single output row, which FieldByName reads
// afterwards.
void StoredProc::ExecProc() { q_.ExecQuery(); }

Field StoredProc::FieldByName(const QString& nombre) const { return q_.FieldByName(nombre); }

}  // namespace fb
