#include "platform/Firebird.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QStringList>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Firebird;

namespace fb {

namespace {

IMaster* Maestro() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* Util() {
    static IUtil* u = Maestro()->getUtilInterface();
    return u;
}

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
    CheckStatusWrapper* get() {
        st_.init();
        return &st_;
    }

private:
    IStatus* status_;
    CheckStatusWrapper st_;
};

CheckStatusWrapper* St() {
    thread_local Estado e;
    return e.get();
}

[[noreturn]] void Lanzar(CheckStatusWrapper* st) {
    char texto[4096];
    Util()->formatStatus(texto, sizeof texto, st);
    const ISC_STATUS* v = reinterpret_cast<const ISC_STATUS*>(st->getErrors());
    const int sqlcode = static_cast<int>(isc_sqlcode(v));
    // The status is a list of (kind, value) pairs; a counted string takes a
    // length and a pointer.
    std::vector<long> codigos;
    int errorSistema = 0;
    for (const ISC_STATUS* p = v; *p != isc_arg_end; p += (*p == isc_arg_cstring ? 3 : 2)) {
        if (*p == isc_arg_gds)
            codigos.push_back(static_cast<long>(p[1]));
        else if (*p == isc_arg_unix && errorSistema == 0)
            errorSistema = static_cast<int>(p[1]);
    }
    throw Error(QString::fromLatin1(texto), sqlcode, std::move(codigos), errorSistema);
}

inline void Comprobar(CheckStatusWrapper* st) {
    if (st->getState() & IStatus::STATE_ERRORS)
        Lanzar(st);
}

bool EsIdentificador(const QString& s) {
    if (s.isEmpty() || s.size() > 63)
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'$')
            return false;
    return s[0].isLetter();
}

// Days between the Firebird date origin (1858-11-17) and the Julian day count.
constexpr qint64 kDesfaseJuliano = 2400001;

ISC_DATE CodificarFecha(const QDate& d) { return static_cast<ISC_DATE>(d.toJulianDay() - kDesfaseJuliano); }
QDate DecodificarFecha(ISC_DATE d) { return QDate::fromJulianDay(qint64(d) + kDesfaseJuliano); }
ISC_TIME CodificarHora(const QTime& t) { return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10; }
QTime DecodificarHora(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10)); }

QDateTime LeerFechaHora(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime: return QDateTime(QDate(1858, 11, 17), v.toTime());
    default: break;
    }
    const QString s = v.toString().trimmed();
    static const char* const formatos[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                                           "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy", "dd.MM.yyyy"};
    for (const char* f : formatos) {
        QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    throw Error(QStringLiteral("Conversion error from string \"%1\"").arg(s), -413);
}

double LeerDoble(const QVariant& v) {
    bool ok = false;
    double d = 0;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
        d = v.toString().trimmed().toDouble(&ok);
    else
        d = v.toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("Conversion error from string \"%1\"").arg(v.toString()), -413);
    return d;
}

qint64 Potencia10(int n) {
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

QString EnteroEscalado(qint64 v, int escala) {
    if (escala >= 0)
        return QString::number(v * Potencia10(escala));
    const qint64 p = Potencia10(-escala);
    const bool negativo = v < 0;
    const quint64 a = negativo ? quint64(-(v + 1)) + 1 : quint64(v);
    QString frac = QString::number(a % quint64(p)).rightJustified(-escala, u'0');
    return (negativo ? QStringLiteral("-") : QString()) + QString::number(a / quint64(p)) + u'.' + frac;
}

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

bool EsSelect(unsigned tipo) { return tipo == isc_info_sql_stmt_select || tipo == isc_info_sql_stmt_select_for_upd; }

}  // namespace

// --- Error -------------------------------------------------------------------

Error::Error(const QString& mensaje, int sqlCode, long gdsCode)
    : plataforma::Error(mensaje), sqlCode_(sqlCode) {
    if (gdsCode != 0)
        codigos_.push_back(gdsCode);
}

Error::Error(const QString& mensaje, int sqlCode, std::vector<long> codigos, int errorSistema)
    : plataforma::Error(mensaje), sqlCode_(sqlCode), codigos_(std::move(codigos)), errorSistema_(errorSistema) {}

Error::Error(const QString& mensaje, const Error& causa)
    : plataforma::Error(mensaje),
      sqlCode_(causa.sqlCode_),
      codigos_(causa.codigos_),
      errorSistema_(causa.errorSistema_) {}

bool Error::TieneCodigo(long codigo) const {
    return std::find(codigos_.begin(), codigos_.end(), codigo) != codigos_.end();
}

// --- Database ----------------------------------------------------------------

namespace {
// Statements and transactions hang off the attachment: they are let go when
// the attachment closes, so a guard that outlives its database stays safe.
struct Dependientes {
    std::vector<Transaction*> transacciones;
    std::vector<Query*> consultas;
};
QHash<const Database*, Dependientes>& Dependencias() {
    static QHash<const Database*, Dependientes> r;
    return r;
}
template <typename T>
void Quitar(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
}  // namespace

Database::Database() = default;

Database::~Database() {
    try {
        Close();
    } catch (...) {
    }
    Dependencias().remove(this);
}

void Database::Create(const Conexion& conexion, int pageSize, int dialect, const QString& charset) {
    Attach(conexion, true, pageSize, dialect, charset);
}

void Database::Open(const Conexion& conexion) { Attach(conexion, false, 0, 0, {}); }

void Database::Attach(const Conexion& conexion, bool crear, int pageSize, int dialect, const QString& charset) {
    if (att_)
        Close();
    CheckStatusWrapper* st = St();
    IXpbBuilder* dpb = Util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    Comprobar(st);
    auto liberar = qScopeGuard([dpb] { dpb->dispose(); });
    if (!conexion.usuario.isEmpty())
        dpb->insertString(st, isc_dpb_user_name, conexion.usuario.toLatin1().constData());
    if (!conexion.clave.isEmpty())
        dpb->insertString(st, isc_dpb_password, conexion.clave.toLatin1().constData());
    if (!conexion.rol.isEmpty())
        dpb->insertString(st, isc_dpb_sql_role_name, conexion.rol.toLatin1().constData());
    dpb->insertString(st, isc_dpb_lc_ctype, "ISO8859_1");
    if (conexion.escrituraForzada >= 0)
        dpb->insertInt(st, isc_dpb_force_write, conexion.escrituraForzada ? 1 : 0);
    if (crear) {
        dpb->insertInt(st, isc_dpb_page_size, pageSize);
        dpb->insertInt(st, isc_dpb_sql_dialect, dialect);
        dpb->insertString(st, isc_dpb_set_db_charset, charset.toLatin1().constData());
    }
    Comprobar(st);
    const QByteArray ruta = conexion.ruta.toLocal8Bit();
    const unsigned largo = dpb->getBufferLength(st);
    const unsigned char* buffer = dpb->getBuffer(st);
    IAttachment* att = crear ? Proveedor()->createDatabase(st, ruta.constData(), largo, buffer)
                             : Proveedor()->attachDatabase(st, ruta.constData(), largo, buffer);
    Comprobar(st);
    att_ = att;
    conexion_ = conexion;

    const unsigned char pedido[] = {isc_info_db_sql_dialect, isc_info_end};
    unsigned char respuesta[32] = {};
    att_->getInfo(st, sizeof pedido, pedido, sizeof respuesta, respuesta);
    Comprobar(st);
    dialect_ = 3;
    if (respuesta[0] == isc_info_db_sql_dialect) {
        const int n = respuesta[1] | (respuesta[2] << 8);
        dialect_ = static_cast<int>(isc_portable_integer(respuesta + 3, static_cast<short>(n)));
    }
}

void Database::SoltarDependientes() {
    auto it = Dependencias().find(this);
    if (it == Dependencias().end())
        return;
    for (Query* q : it->consultas)
        q->LiberarSentencia();
    for (Transaction* t : it->transacciones)
        if (t->InTransaction())
            t->Rollback();
}

void Database::Close() {
    if (!att_)
        return;
    SoltarDependientes();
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
    SoltarDependientes();
    CheckStatusWrapper* st = St();
    att_->dropDatabase(st);
    Comprobar(st);
    att_ = nullptr;
}

void Database::ExecuteImmediate(const QString& sql) {
    Transaction tr(*this);
    ExecuteImmediate(tr, sql);
    tr.Commit();
}

void Database::ExecuteImmediate(Transaction& tr, const QString& sql) {
    if (!att_)
        throw Error(QStringLiteral("La base de datos no está conectada"));
    CheckStatusWrapper* st = St();
    const QByteArray texto = sql.toLatin1();
    att_->execute(st, tr.Handle(), texto.size(), texto.constData(), dialect_, nullptr, nullptr, nullptr, nullptr);
    Comprobar(st);
}

qint64 Database::GenId(Transaction& tr, const QString& generador, qint64 incremento) {
    if (!EsIdentificador(generador))
        throw Error(QStringLiteral("Nombre de generador no válido: %1").arg(generador));
    Query q(*this, tr, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generador).arg(incremento));
    q.ExecQuery();
    return q.FieldAt(0).AsInt64();
}

// --- Transaction -------------------------------------------------------------

namespace {
QByteArray ParametrosTransaccion(Transaction::Modo modo) {
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    switch (modo) {
    case Transaction::Modo::LecturaConfirmada:
        tpb.append(char(isc_tpb_write)).append(char(isc_tpb_read_committed)).append(char(isc_tpb_rec_version));
        break;
    case Transaction::Modo::Instantanea:
        tpb.append(char(isc_tpb_write)).append(char(isc_tpb_concurrency));
        break;
    case Transaction::Modo::SoloLectura:
        tpb.append(char(isc_tpb_read)).append(char(isc_tpb_read_committed)).append(char(isc_tpb_rec_version));
        break;
    }
    // Wait for a locked row, but not for ever: a till must not hang on a
    // record another station forgot to release.
    tpb.append(char(isc_tpb_wait));
    tpb.append(char(isc_tpb_lock_timeout)).append(char(4));
    const qint32 segundos = 30;
    tpb.append(reinterpret_cast<const char*>(&segundos), 4);
    return tpb;
}
}  // namespace

Transaction::Transaction(Database& db, Modo modo) : db_(db), modo_(modo) {
    Dependencias()[&db_].transacciones.push_back(this);
}

Transaction::~Transaction() {
    try {
        if (tra_)
            Rollback();
    } catch (...) {
    }
    auto it = Dependencias().find(&db_);
    if (it != Dependencias().end())
        Quitar(it->transacciones, this);
}

void Transaction::StartTransaction() {
    if (tra_)
        throw Error(QStringLiteral("La transacción ya está activa"));
    if (!db_.Connected())
        throw Error(QStringLiteral("La base de datos no está conectada"));
    static const QByteArray tpb[] = {ParametrosTransaccion(Modo::LecturaConfirmada),
                                     ParametrosTransaccion(Modo::Instantanea),
                                     ParametrosTransaccion(Modo::SoloLectura)};
    const QByteArray& p = tpb[static_cast<int>(modo_)];
    CheckStatusWrapper* st = St();
    ITransaction* t = db_.Attachment()->startTransaction(st, p.size(), reinterpret_cast<const unsigned char*>(p.constData()));
    Comprobar(st);
    tra_ = t;
}

ITransaction* Transaction::Handle() {
    if (!tra_)
        StartTransaction();
    return tra_;
}

namespace {
void CerrarCursores(Database& db, Transaction* tr) {
    auto it = Dependencias().find(&db);
    if (it == Dependencias().end())
        return;
    for (Query* q : it->consultas)
        if (&q->TR() == tr)
            q->Close();
}
}  // namespace

void Transaction::Commit() {
    if (!tra_)
        return;
    CerrarCursores(db_, this);
    CheckStatusWrapper* st = St();
    tra_->commit(st);
    Comprobar(st);
    tra_ = nullptr;
}

void Transaction::CommitRetaining() {
    if (!tra_)
        return;
    CheckStatusWrapper* st = St();
    tra_->commitRetaining(st);
    Comprobar(st);
}

void Transaction::Rollback() {
    if (!tra_)
        return;
    CerrarCursores(db_, this);
    CheckStatusWrapper* st = St();
    tra_->rollback(st);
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
    CheckStatusWrapper* st = St();
    tra_->rollbackRetaining(st);
    Comprobar(st);
}

// --- Parameter rewriting -------------------------------------------------------

namespace {

bool EsLetraIdent(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// First word of the statement, past blanks and comments, in upper case.
QString PalabrasIniciales(const QString& sql, int cuantas) {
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
            i = f < 0 ? n : f + 2;
        } else if (EsLetraIdent(sql[i])) {
            int j = i;
            while (j < n && EsLetraIdent(sql[j]))
                ++j;
            palabras << sql.mid(i, j - i).toUpper();
            i = j;
        } else {
            break;
        }
    }
    return palabras.join(u' ');
}

}  // namespace

QByteArray ReescribirParametros(const QString& sql, QStringList& nombres) {
    nombres.clear();
    const QString inicio = PalabrasIniciales(sql, 2);
    const QString primera = inicio.section(u' ', 0, 0);
    static const QStringList sinParametros = {QStringLiteral("CREATE"),  QStringLiteral("ALTER"),
                                              QStringLiteral("RECREATE"), QStringLiteral("DECLARE"),
                                              QStringLiteral("DROP"),    QStringLiteral("SET")};
    if (sinParametros.contains(primera))
        return sql.toLatin1();
    const bool bloque = inicio == QLatin1String("EXECUTE BLOCK");

    QString salida;
    salida.reserve(sql.size());
    const int n = sql.size();
    int nivel = 0;
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, n);
            salida += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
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
    unsigned tipo = 0;
    int subtipo = 0;
    unsigned longitud = 0;
    int escala = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    QString nombre;
};

Query::Query(Database& db, Transaction& tr, const QString& sql) : db_(db), tr_(tr) {
    Dependencias()[&db_].consultas.push_back(this);
    if (!sql.isEmpty())
        SetSQL(sql);
}

Query::~Query() {
    LiberarSentencia();
    auto it = Dependencias().find(&db_);
    if (it != Dependencias().end())
        Quitar(it->consultas, this);
}

void Query::LiberarSentencia() {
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
    entradas_.clear();
    salidas_.clear();
    nombresSalida_.clear();
    eof_ = true;
    filaLeida_ = false;
}

void Query::SetSQL(const QString& sql) {
    if (sql == sql_ && !sqlPreparado_.isEmpty())
        return;
    LiberarSentencia();
    sql_ = sql;
    QStringList nombres;
    sqlPreparado_ = ReescribirParametros(sql, nombres);
    nombresParam_.clear();
    posiciones_.clear();
    for (const QString& nombre : nombres) {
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
    if (stmt_)
        return;
    if (!db_.Connected())
        throw Error(QStringLiteral("La base de datos no está conectada"));
    CheckStatusWrapper* st = St();
    IStatement* stmt = db_.Attachment()->prepare(st, tr_.Handle(), sqlPreparado_.size(), sqlPreparado_.constData(),
                                                 db_.Dialect(), IStatement::PREPARE_PREFETCH_METADATA);
    Comprobar(st);
    stmt_ = stmt;
    tipoSentencia_ = stmt_->getType(st);
    Comprobar(st);

    auto leer = [&](IMessageMetadata* meta, std::vector<Columna>& columnas, bool entrada) -> IMessageMetadata* {
        const unsigned n = meta->getCount(st);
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
            c.tipo = meta->getType(st, i);
            c.subtipo = meta->getSubType(st, i);
            c.longitud = meta->getLength(st, i);
            c.escala = meta->getScale(st, i);
            c.offset = meta->getOffset(st, i);
            c.nullOffset = meta->getNullOffset(st, i);
            if (!entrada) {
                const char* alias = meta->getAlias(st, i);
                c.nombre = QString::fromLatin1(alias ? alias : "").trimmed().toUpper();
            }
            Comprobar(st);
        }
        return meta;
    };
    inMeta_ = leer(stmt_->getInputMetadata(st), entradas_, true);
    Comprobar(st);
    inBuf_.assign(inMeta_->getMessageLength(st), 0);
    outMeta_ = leer(stmt_->getOutputMetadata(st), salidas_, false);
    Comprobar(st);
    outBuf_.assign(outMeta_->getMessageLength(st), 0);
    for (int i = 0; i < int(salidas_.size()); ++i)
        if (!nombresSalida_.contains(salidas_[i].nombre))
            nombresSalida_.insert(salidas_[i].nombre, i);
    if (entradas_.size() != posiciones_.size())
        throw Error(QStringLiteral("La sentencia tiene %1 parámetros y se dieron %2 nombres")
                        .arg(entradas_.size())
                        .arg(posiciones_.size()));
}

Param Query::ParamByName(const QString& nombre) {
    const int k = nombresParam_.indexOf(nombre.toUpper());
    if (k < 0)
        throw Error(QStringLiteral("Parámetro desconocido: %1").arg(nombre));
    return Param(this, k);
}

bool Query::HasParam(const QString& nombre) const { return nombresParam_.contains(nombre.toUpper()); }

QStringList Query::ParamNames() const { return nombresParam_; }

void Query::LlenarEntrada() {
    unsigned char* buf = inBuf_.data();
    for (size_t i = 0; i < entradas_.size(); ++i) {
        const Columna& c = entradas_[i];
        const QVariant& v = valores_[posiciones_[i]];
        short* nulo = reinterpret_cast<short*>(buf + c.nullOffset);
        if (v.isNull() || !v.isValid() || c.tipo == SQL_NULL) {
            *nulo = -1;
            continue;
        }
        *nulo = 0;
        unsigned char* dato = buf + c.offset;
        switch (c.tipo) {
        case SQL_VARYING: {
            const QByteArray b = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toLatin1();
            if (unsigned(b.size()) > c.longitud)
                throw Error(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                                           "-string right truncation (parámetro %1)")
                                .arg(nombresParam_[posiciones_[i]]),
                            -802);
            const quint16 largo = static_cast<quint16>(b.size());
            std::memcpy(dato, &largo, 2);
            std::memcpy(dato + 2, b.constData(), b.size());
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 entero;
            if (c.escala == 0 && (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int ||
                                  v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Bool))
                entero = v.toLongLong();
            else
                entero = std::llround(LeerDoble(v) * double(Potencia10(-c.escala)));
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
            const unsigned char b = v.toBool() ? 1 : 0;
            *dato = b;
            break;
        }
        case SQL_BLOB: {
            const QByteArray b = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toLatin1();
            CheckStatusWrapper* st = St();
            ISC_QUAD id{};
            IBlob* blob = db_.Attachment()->createBlob(st, tr_.Handle(), &id, 0, nullptr);
            Comprobar(st);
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
        default:
            throw Error(QStringLiteral("Tipo de parámetro no soportado: %1").arg(c.tipo));
        }
    }
}

void Query::ExecQuery() {
    Prepare();
    if (cursor_) {
        CheckStatusWrapper* st = St();
        cursor_->close(st);
        cursor_ = nullptr;
        Comprobar(st);
    }
    LlenarEntrada();
    CheckStatusWrapper* st = St();
    rowsAffected_ = 0;
    if (EsSelect(tipoSentencia_)) {
        IResultSet* rs = stmt_->openCursor(st, tr_.Handle(), inMeta_, inBuf_.data(), outMeta_, 0);
        Comprobar(st);
        cursor_ = rs;
        Fetch();
    } else {
        const bool conSalida = !salidas_.empty();
        stmt_->execute(st, tr_.Handle(), inMeta_, inBuf_.data(), conSalida ? outMeta_ : nullptr,
                       conSalida ? outBuf_.data() : nullptr);
        Comprobar(st);
        const ISC_UINT64 n = stmt_->getAffectedRecords(st);
        Comprobar(st);
        rowsAffected_ = static_cast<int>(n);
        eof_ = !conSalida;
        filaLeida_ = conSalida;
    }
}

void Query::Fetch() {
    CheckStatusWrapper* st = St();
    const int r = cursor_->fetchNext(st, outBuf_.data());
    Comprobar(st);
    eof_ = r != IStatus::RESULT_OK;
    filaLeida_ = !eof_;
    if (!eof_)
        ++rowsAffected_;
}

void Query::Next() {
    if (!cursor_ || eof_) {
        eof_ = true;
        filaLeida_ = false;
        return;
    }
    Fetch();
}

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
    auto it = nombresSalida_.constFind(nombre.toUpper());
    if (it == nombresSalida_.constEnd())
        throw Error(QStringLiteral("Campo desconocido: %1").arg(nombre));
    return it.value();
}

Field Query::FieldByName(const QString& nombre) const { return Field(this, IndiceCampo(nombre)); }

bool Query::HasField(const QString& nombre) const { return nombresSalida_.contains(nombre.toUpper()); }

int Query::FieldCount() const { return static_cast<int>(salidas_.size()); }

Field Query::FieldAt(int indice) const {
    if (indice < 0 || indice >= FieldCount())
        throw Error(QStringLiteral("Campo fuera de rango: %1").arg(indice));
    return Field(this, indice);
}

// --- Param -------------------------------------------------------------------

Param& Param::operator=(const QVariant& valor) {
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
    if (!q_->filaLeida_)
        return true;
    const auto& c = q_->salidas_[indice_];
    return *reinterpret_cast<const short*>(q_->outBuf_.data() + c.nullOffset) != 0;
}

QString Field::Name() const { return q_->salidas_[indice_].nombre; }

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
    case SQL_FLOAT: return QString::number(AsDouble(), 'g', 15);
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: {
        const QDateTime dt = AsDateTime();
        if (c.tipo == SQL_TYPE_DATE)
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        if (c.tipo == SQL_TYPE_TIME)
            return dt.time().toString(QStringLiteral("HH:mm:ss"));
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
        return c.escala < 0 ? double(x) / double(Potencia10(-c.escala)) : double(x) * double(Potencia10(c.escala));
    }
    case SQL_BOOLEAN: return *dato ? 1 : 0;
    default: return LeerDoble(AsString());
    }
}

qint64 Field::AsInt64() const {
    if (IsNull())
        return 0;
    const auto& c = q_->salidas_[indice_];
    const unsigned char* dato = q_->outBuf_.data() + c.offset;
    if (c.escala == 0 && (c.tipo == SQL_SHORT || c.tipo == SQL_LONG || c.tipo == SQL_INT64))
        return LeerEntero(c.tipo, dato);
    return std::llround(AsDouble());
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

QString VersionServidor(const QString& servidor, const QString& usuario, const QString& clave) {
    CheckStatusWrapper* st = St();
    IXpbBuilder* spb = Util()->getXpbBuilder(st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
    Comprobar(st);
    auto liberar = qScopeGuard([spb] { spb->dispose(); });
    if (!usuario.isEmpty())
        spb->insertString(st, isc_spb_user_name, usuario.toLatin1().constData());
    if (!clave.isEmpty())
        spb->insertString(st, isc_spb_password, clave.toLatin1().constData());
    Comprobar(st);
    const QByteArray nombre = (servidor.isEmpty() ? QStringLiteral("service_mgr")
                                                  : servidor + QStringLiteral(":service_mgr"))
                                  .toLocal8Bit();
    IService* svc = Proveedor()->attachServiceManager(st, nombre.constData(), spb->getBufferLength(st),
                                                       spb->getBuffer(st));
    Comprobar(st);
    auto soltar = qScopeGuard([svc] {
        CheckStatusWrapper* s2 = St();
        svc->detach(s2);
        if (s2->getState() & IStatus::STATE_ERRORS)
            svc->release();
    });
    const unsigned char pedido[] = {isc_info_svc_server_version};
    unsigned char respuesta[256] = {};
    svc->query(st, 0, nullptr, sizeof pedido, pedido, sizeof respuesta, respuesta);
    Comprobar(st);
    if (respuesta[0] != isc_info_svc_server_version)
        return {};
    const int largo = respuesta[1] | (respuesta[2] << 8);
    return QString::fromLatin1(reinterpret_cast<const char*>(respuesta + 3), std::min(largo, 250));
}

// --- StoredProc --------------------------------------------------------------

namespace {
QString SentenciaProcedimiento(Database& db, Transaction& tr, const QString& nombre) {
    if (!EsIdentificador(nombre))
        throw Error(QStringLiteral("Nombre de procedimiento no válido: %1").arg(nombre));
    Query q(db, tr,
            QStringLiteral("SELECT TRIM(RDB$PARAMETER_NAME) AS NOMBRE FROM RDB$PROCEDURE_PARAMETERS "
                           "WHERE RDB$PROCEDURE_NAME = :PROC AND RDB$PARAMETER_TYPE = 0 "
                           "ORDER BY RDB$PARAMETER_NUMBER"));
    q.ParamByName(QStringLiteral("PROC")).SetString(nombre.toUpper());
    QStringList entradas;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        entradas << u':' + q.FieldByName(QStringLiteral("NOMBRE")).AsString();
    QString sql = QStringLiteral("EXECUTE PROCEDURE ") + nombre.toUpper();
    if (!entradas.isEmpty())
        sql += u'(' + entradas.join(QStringLiteral(", ")) + u')';
    return sql;
}
}  // namespace

StoredProc::StoredProc(Database& db, Transaction& tr, const QString& nombre)
    : q_(db, tr, SentenciaProcedimiento(db, tr, nombre)) {}

Param StoredProc::ParamByName(const QString& nombre) { return q_.ParamByName(nombre); }

void StoredProc::ExecProc() { q_.ExecQuery(); }

Field StoredProc::FieldByName(const QString& nombre) const { return q_.FieldByName(nombre); }

}  // namespace fb
