#pragma once
// Firebird access over libfbclient: the database, transaction, query and
// stored-procedure roles the programs use. Texts cross the boundary as
// Latin-1 (the databases' character set); inside they are QString.
//
// A plain path opens the file with the embedded engine; "host:path",
// "host/port:path" or "inet://..." go through a server.
//
// Numbers cross exactly: an integer bound to a SMALLINT, INTEGER or BIGINT
// column (or to a NUMERIC/DECIMAL held in one) that does not fit raises the
// engine's own error (SQL code -802, isc_arith_except with
// isc_numeric_out_of_range) before anything is written; scaled numbers read
// and bind as Moneda without a step through double.
#include "platform/Error.h"
#include "platform/Moneda.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace fb {

// A failed call: Firebird's own message text, its SQL code and the engine's
// error codes. Callers recognise an error by those codes, named as in the
// engine's iberror.h (isc_no_dup, isc_login, ...), never by its text.
class Error : public plataforma::Error {
public:
    Error(const QString& mensaje, int sqlCode = 0, long gdsCode = 0);
    // Every code of the engine's status in its order, and the operating
    // system's error number it passed on (0 when none).
    Error(const QString& mensaje, int sqlCode, std::vector<long> codigos, int errorSistema);
    // The codes of causa under another text (the caller's context first).
    Error(const QString& mensaje, const Error& causa);
    int SQLCode() const { return sqlCode_; }
    // The first engine code; 0 for an error of the layer itself.
    long GDSCode() const { return codigos_.empty() ? 0 : codigos_.front(); }
    const std::vector<long>& Codigos() const { return codigos_; }
    // True when the engine's status holds the code (isc_*) anywhere: a row
    // another transaction holds gives isc_deadlock, then isc_update_conflict.
    bool TieneCodigo(long codigo) const;
    int ErrorSistema() const { return errorSistema_; }

private:
    int sqlCode_;
    std::vector<long> codigos_;
    int errorSistema_ = 0;
};

struct Conexion {
    QString ruta;  // file path, or host:path for a server
    QString usuario = QStringLiteral("SYSDBA");
    QString clave;  // ignored by the embedded engine
    QString rol;
    // Forced writes of the database file: -1 leaves the setting as it is, 0
    // turns it off (fast bulk creation), 1 on. Changing it needs the owner
    // or SYSDBA.
    int escrituraForzada = -1;
};

class Transaction;
class Query;

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates the database file (dialect 1, page size 4096, default character
    // set ISO8859_1 unless told otherwise) and stays attached to it.
    void Create(const Conexion& conexion, int pageSize = 4096, int dialect = 1,
                const QString& charset = QStringLiteral("ISO8859_1"));
    void Open(const Conexion& conexion);
    void Close();
    // Detaches and deletes the database file.
    void Drop();
    bool Connected() const { return att_ != nullptr; }
    const Conexion& DatosConexion() const { return conexion_; }
    int Dialect() const { return dialect_; }

    // Runs one statement without parameters in a transaction of its own.
    void ExecuteImmediate(const QString& sql);
    // Runs one statement without parameters in the given transaction.
    void ExecuteImmediate(Transaction& tr, const QString& sql);
    // GEN_ID(name, increment); the name must be a plain identifier.
    qint64 GenId(Transaction& tr, const QString& generador, qint64 incremento = 1);
    // Moves the generator up to valor when it stands below it, by an
    // increment: it never goes back, and callers at the same moment each
    // keep the values they took. Returns the generator's value afterwards.
    qint64 AdelantarGenerador(Transaction& tr, const QString& generador, qint64 valor);

    Firebird::IAttachment* Attachment() const { return att_; }

private:
    friend class Transaction;
    friend class Query;
    // Frees the statements and rolls back the transactions on this attachment.
    void SoltarDependientes();
    void Attach(const Conexion& conexion, bool crear, int pageSize, int dialect, const QString& charset);
    Firebird::IAttachment* att_ = nullptr;
    Conexion conexion_;
    int dialect_ = 1;
    // What hangs off this attachment: let go when it closes, and told when
    // the database object goes, so a guard that outlives it stays safe.
    std::vector<Transaction*> transacciones_;
    std::vector<Query*> consultas_;
};

// A transaction guard: what is neither committed nor rolled back when it
// goes out of scope is rolled back.
//
// A transaction may span two databases (the station file and the store, or
// the store and the common database): it is one transaction of the engine's
// distributed-transaction coordinator, queries run on either attachment
// inside it, Commit commits both in two phases (both prepared, then both
// committed) and Rollback, a guard left open or the close of either database
// rolls back both.
//
// A program that dies between the two phases leaves the transaction "in
// limbo" in both files: its rows can be neither read nor overwritten until
// it is settled. Every program settles them at start, before its first
// transaction, with ResolverTransaccionesEnLimbo on each database it opens
// (below): committed in both when either part committed, rolled back in both
// otherwise.
class Transaction {
public:
    enum class Modo { LecturaConfirmada, Instantanea, SoloLectura };
    // Seconds a statement waits for a row another transaction holds before it
    // fails with the engine's lock conflict (isc_deadlock, then
    // isc_update_conflict); kSinEspera fails at once. The engine counts the
    // wait in whole seconds, so it may give up up to a second early.
    static constexpr int kSinEspera = 0;
    static constexpr int kEsperaPredeterminada = 30;

    explicit Transaction(Database& db, Modo modo = Modo::LecturaConfirmada, int esperaBloqueo = kEsperaPredeterminada);
    // One transaction over two attached databases. Raises Error when both
    // are the same object.
    Transaction(Database& primera, Database& segunda, Modo modo = Modo::LecturaConfirmada,
                int esperaBloqueo = kEsperaPredeterminada);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void StartTransaction();
    // The first phase of the two-phase commit alone: every part is prepared
    // and stays so until Commit or Rollback (Commit prepares by itself).
    void Prepare();
    void Commit();
    // Not for a transaction over two databases: the engine would commit the
    // parts one after the other without the two phases (raises Error).
    void CommitRetaining();
    void Rollback();
    void RollbackRetaining();
    bool InTransaction() const { return tra_ != nullptr; }
    Modo ModoTransaccion() const { return modo_; }

    // Raises Error for a negative value; it applies from the next start.
    void SetEsperaBloqueo(int segundos);
    int EsperaBloqueo() const { return espera_; }
    // Whether the database is one of this transaction's.
    bool Abarca(const Database& db) const;
    bool EsDistribuida() const { return distribuida_; }

    // The first (or only) database. Raises Error when it no longer exists.
    Database& DB() const;
    // Starts the transaction when it is not active and returns its handle.
    Firebird::ITransaction* Handle();

private:
    friend class Database;
    void Registrar();
    void Desligar(const Database* db);
    void CerrarCursores();
    QByteArray DescripcionPartes();

    Database* dbs_[2] = {nullptr, nullptr};  // null once that database is gone
    bool distribuida_;
    Modo modo_;
    int espera_;
    Firebird::ITransaction* tra_ = nullptr;
    bool preparada_ = false;
};

// Type of a column or parameter as the engine describes it.
enum class TipoCampo {
    Char,
    Varchar,
    Smallint,
    Integer,
    Bigint,
    Float,
    Double,
    Fecha,
    Hora,
    FechaHora,
    Blob,
    Booleano,
    Nulo,
    Otro
};

// One column of a result or one parameter of a statement, as the engine
// describes it.
struct DescripcionCampo {
    QString nombre;    // the column's own name (a parameter: its :NAME)
    QString alias;     // the result's name for it, which FieldByName takes
    QString relacion;  // its table or view; empty for an expression
    TipoCampo tipo = TipoCampo::Otro;
    int subtipo = 0;        // blobs: 1 text, 0 binary
    unsigned longitud = 0;  // bytes; characters of a Latin-1 text
    int escala = 0;         // -n: n decimals of a number held in an integer
    bool admiteNulo = true;
};

// One parameter of a query, found by name; a name used twice in the text
// sets every place it occurs.
class Param {
public:
    Param& operator=(const QVariant& valor);
    void SetNull();
    void SetString(const QString& v) { *this = QVariant(v); }
    void SetInteger(qint64 v) { *this = QVariant(v); }
    void SetDouble(double v) { *this = QVariant(v); }
    void SetDate(const QDate& v) { *this = QVariant(v); }
    void SetDateTime(const QDateTime& v) { *this = QVariant(v); }
    // Exact into a scaled column (rounded half to even when it has fewer
    // than four decimals); ATexto into a text, ADouble into a double.
    void SetMoneda(const Moneda& v) { *this = v.AVariant(); }
    const QVariant& Value() const;

private:
    friend class Query;
    Param(Query* q, int indice) : q_(q), indice_(indice) {}
    Query* q_;
    int indice_;
};

// One column of the current row, read by name with null checks.
class Field {
public:
    bool IsNull() const;
    QString AsString() const;  // CHAR keeps its blanks; null gives ""
    // Null gives 0. A scaled or floating value is rounded to the nearest
    // whole number; one that does not fit raises Error (-802).
    qint64 AsInt64() const;
    int AsInteger() const;
    // Exact for a scaled number (rounded half to even past four decimals),
    // nearest for a double, read for a text; null gives 0. Raises Error
    // (-802) out of range and (-413) for a text that is not a number.
    Moneda AsMoneda() const;
    double AsDouble() const;       // null gives 0
    QDateTime AsDateTime() const;  // null gives an invalid value
    QDate AsDate() const { return AsDateTime().date(); }
    QByteArray AsBytes() const;  // blobs and raw text
    QVariant AsVariant() const;  // null gives an invalid QVariant
    QString Name() const;
    DescripcionCampo Descripcion() const;

private:
    friend class Query;
    Field(const Query* q, int indice) : q_(q), indice_(indice) {}
    const Query* q_;
    int indice_;
};

// A statement with :NAME parameters. The names are rewritten to ? and the
// values bound, never pasted into the text. Prepared once and reused while
// the text stays the same.
class Query {
public:
    // Raises Error when tr is not a transaction of db.
    Query(Database& db, Transaction& tr, const QString& sql = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void SetSQL(const QString& sql);
    const QString& SQL() const { return sql_; }
    // Keeps up to cuantas statements prepared besides the current one, so a
    // query that goes through a few texts in turn (a data module's shared
    // query) prepares each once: SetSQL back to a kept text takes its
    // statement again. 0 (the default) frees a statement when the text
    // changes. Kept statements go when the database closes, and before a
    // definition statement runs on it (they would hold its tables in use).
    void GuardarPreparadas(int cuantas);
    void Prepare();
    Param ParamByName(const QString& nombre);
    bool HasParam(const QString& nombre) const;
    QStringList ParamNames() const;
    // Binds each value to the parameter of its name (raises Error for a name
    // the statement does not have).
    void Enlazar(const QVariantMap& valores);

    // Runs the statement; a select opens its cursor on the first row.
    void ExecQuery();
    bool Eof() const { return eof_; }
    void Next();
    void Close();
    Field FieldByName(const QString& nombre) const;
    bool HasField(const QString& nombre) const;
    int FieldCount() const;
    Field FieldAt(int indice) const;
    int RowsAffected() const { return rowsAffected_; }

    // The engine's description of the result's columns and of the distinct
    // parameters (in order of first use); prepares the statement.
    std::vector<DescripcionCampo> Columnas();
    std::vector<DescripcionCampo> Parametros();
    // The current row as plain values, one per column: AsVariant's, except
    // that a scaled number of up to four decimals is an exact Moneda.
    QVariantList Fila() const;
    // The current row and every one after it; the query ends at Eof.
    std::vector<QVariantList> Filas();

    Database& DB() const { return *db_; }
    Transaction& TR() const { return *tr_; }

private:
    friend class Database;
    friend class Param;
    friend class Field;
    struct Columna;
    static DescripcionCampo Describir(const Columna& c, const QString& alias);
    void LiberarSentencia();
    // Frees the statements kept by GuardarPreparadas.
    void SoltarPreparadas();
    void LlenarEntrada();
    void Fetch();
    int IndiceCampo(const QString& nombre) const;

    Database* db_;
    Transaction* tr_;
    QString sql_;
    QByteArray sqlPreparado_;
    Firebird::IStatement* stmt_ = nullptr;
    Firebird::IResultSet* cursor_ = nullptr;
    Firebird::IMessageMetadata* inMeta_ = nullptr;
    Firebird::IMessageMetadata* outMeta_ = nullptr;
    std::vector<unsigned char> inBuf_;
    std::vector<unsigned char> outBuf_;
    std::vector<Columna> entradas_;
    std::vector<Columna> salidas_;
    QHash<QString, int> nombresSalida_;
    QStringList nombresParam_;       // distinct names, in order of first use
    std::vector<QVariant> valores_;  // one per distinct name
    std::vector<int> posiciones_;    // ? position -> distinct name index
    unsigned tipoSentencia_ = 0;
    bool eof_ = true;
    bool filaLeida_ = false;
    int rowsAffected_ = 0;
    // A statement kept prepared for its text, with what Prepare and SetSQL
    // worked out for it.
    struct Preparada;
    std::vector<std::unique_ptr<Preparada>> preparadas_;  // the latest used first
    int maxPreparadas_ = 0;
};

// An executable stored procedure called by name: inputs and outputs by name.
class StoredProc {
public:
    StoredProc(Database& db, Transaction& tr, const QString& nombre);
    Param ParamByName(const QString& nombre);
    void ExecProc();
    Field FieldByName(const QString& nombre) const;  // an output after ExecProc

private:
    Query q_;
};

// ---- A column of a query's current row that an older database may lack ----------
// The column as Field reads it, or the empty value of its type (empty text,
// 0, an invalid date or QVariant) when the statement gives no such column: a
// SELECT * over a table an older station file or store has without the
// columns later changes added. The name as a QString or a Latin-1 literal.

QString TextoSiExiste(const Query& q, const QString& columna);
qint32 EnteroSiExiste(const Query& q, const QString& columna);
double RealSiExiste(const Query& q, const QString& columna);
// Exact up to four decimals, as AsMoneda reads it.
Moneda DineroSiExiste(const Query& q, const QString& columna);
QDateTime FechaHoraSiExiste(const Query& q, const QString& columna);
QVariant ValorSiExiste(const Query& q, const QString& columna);
inline QString TextoSiExiste(const Query& q, const char* columna) {
    return TextoSiExiste(q, QString::fromLatin1(columna));
}
inline qint32 EnteroSiExiste(const Query& q, const char* columna) {
    return EnteroSiExiste(q, QString::fromLatin1(columna));
}
inline double RealSiExiste(const Query& q, const char* columna) {
    return RealSiExiste(q, QString::fromLatin1(columna));
}
inline Moneda DineroSiExiste(const Query& q, const char* columna) {
    return DineroSiExiste(q, QString::fromLatin1(columna));
}
inline QDateTime FechaHoraSiExiste(const Query& q, const char* columna) {
    return FechaHoraSiExiste(q, QString::fromLatin1(columna));
}
inline QVariant ValorSiExiste(const Query& q, const char* columna) {
    return ValorSiExiste(q, QString::fromLatin1(columna));
}

// ---- One statement, one answer -------------------------------------------------
// The caller's constant text with the values bound by name (Query::Enlazar),
// run in tr on db (on tr's first database in the overloads without db). They
// raise Error as the statement does.
//
// They are templates only so that a unit's own function of the same name and
// arguments, found beside them through the arguments' namespace, is still the
// one called (a plain function is preferred to a template).

namespace detalle {
QVariant Valor(Database& db, Transaction& tr, const QString& sql, const QVariantMap& parametros);
int Contar(Database& db, Transaction& tr, const QString& sql, const QVariantMap& parametros);
bool HayFila(Database& db, Transaction& tr, const QString& sql, const QVariantMap& parametros);
int Ejecutar(Database& db, Transaction& tr, const QString& sql, const QVariantMap& parametros);
}  // namespace detalle

// The first column of the first row as Query::Fila gives it (a scaled
// number of up to four decimals as an exact Moneda); a null QVariant when
// there is no row.
template <class = void>
QVariant Valor(Database& db, Transaction& tr, const QString& sql, const QVariantMap& parametros = {}) {
    return detalle::Valor(db, tr, sql, parametros);
}
template <class = void>
QVariant Valor(Transaction& tr, const QString& sql, const QVariantMap& parametros = {}) {
    return detalle::Valor(tr.DB(), tr, sql, parametros);
}
// The first column of the first row as a whole number (a COUNT); 0 when there
// is no row or the column is null.
template <class = void>
int Contar(Database& db, Transaction& tr, const QString& sql, const QVariantMap& parametros = {}) {
    return detalle::Contar(db, tr, sql, parametros);
}
template <class = void>
int Contar(Transaction& tr, const QString& sql, const QVariantMap& parametros = {}) {
    return detalle::Contar(tr.DB(), tr, sql, parametros);
}
// Whether the statement gives any row.
template <class = void>
bool HayFila(Database& db, Transaction& tr, const QString& sql, const QVariantMap& parametros = {}) {
    return detalle::HayFila(db, tr, sql, parametros);
}
template <class = void>
bool HayFila(Transaction& tr, const QString& sql, const QVariantMap& parametros = {}) {
    return detalle::HayFila(tr.DB(), tr, sql, parametros);
}
// Runs a writing statement; gives the rows it changed.
template <class = void>
int Ejecutar(Database& db, Transaction& tr, const QString& sql, const QVariantMap& parametros = {}) {
    return detalle::Ejecutar(db, tr, sql, parametros);
}
template <class = void>
int Ejecutar(Transaction& tr, const QString& sql, const QVariantMap& parametros = {}) {
    return detalle::Ejecutar(tr.DB(), tr, sql, parametros);
}

// What the start-up recovery did with one transaction in limbo.
struct TransaccionEnLimbo {
    enum class Desenlace {
        Confirmada,  // committed in every database that still had it prepared
        Deshecha,    // rolled back in every database that still had it prepared
        Pendiente,   // a database of it could not be reached (what could be
                     // settled was), or it was not prepared by this layer
    };
    qint64 id = 0;  // its number in the database examined
    Desenlace desenlace = Desenlace::Pendiente;
    QStringList bases;  // the address of each of its databases
};

// The start-up recovery of transactions over two databases that stopped
// between the two phases. When a transaction is prepared, each database
// records (RDB$TRANSACTIONS) the number of every part and the address the
// program reached its database by. This routine lists the transactions the
// database of conexion holds in limbo (leaving alone one an attachment still
// holds: a program between its two phases), attaches each part's database again
// (with the connection among otras whose address is the part's, else with
// conexion's account and password) and settles them as two-phase commit
// requires: when any part committed, the parts still prepared are committed;
// otherwise (all prepared, or a part rolled back or never prepared) they are
// rolled back, so the files end with both changes or with neither. Neither
// "gfix -two_phase" nor the service manager's repair can do this alone: with
// every part prepared they ask a person, and a database on another machine
// stops their list. Raises Error when the database of conexion refuses.
std::vector<TransaccionEnLimbo> ResolverTransaccionesEnLimbo(const Conexion& conexion,
                                                             const std::vector<Conexion>& otras = {});

// Attaches to the service manager of servidor ("host", "host/port", empty for
// the embedded engine) with the given credentials and returns the server's
// version text. Raises Error (with the engine's GDS code) when it refuses.
QString VersionServidor(const QString& servidor, const QString& usuario, const QString& clave);

// A consistent copy of a live database through the service manager of
// servidor (as VersionServidor; empty: this process's embedded engine, which
// shares the files it holds open): the backup of archivo into the backup
// file respaldo, and the restore of such a file into a new database archivo
// (an existing file is refused). Both paths are on the machine of the
// service. Raise Error with the engine's message when the action fails.
void RespaldarBase(const QString& servidor, const QString& usuario, const QString& clave, const QString& archivo,
                   const QString& respaldo);
void RestaurarBase(const QString& servidor, const QString& usuario, const QString& clave, const QString& respaldo,
                   const QString& archivo, int pageSize = 4096);

// True for a plain identifier, which may be pasted into a statement where
// the engine takes no parameter (a generator's or a table's name): a letter,
// then ASCII letters, digits, '_' or '$', at most 63 characters.
bool EsIdentificador(const QString& s);

// A table, key or column name read from configuration rows, ready to be put
// into a statement of db where the engine takes no parameter: accepted only
// when it is a plain name (an ASCII letter, then ASCII letters, digits or
// '_', at most 63 characters; callers put the year in for "%d" first), and
// then quoted, upper-cased, as the engine would fold it. Dialect 1 has no
// quoted names ("..." is a literal there): its name goes in bare, upper-case,
// which the check already makes safe. Anything else raises plataforma::Error
// with the name in its message, before any statement is prepared.
QString NombreConfigurado(const Database& db, const QString& nombre);

// ---- A program asked to end (SIGTERM, SIGINT) --------------------------------

// Cancels the statement every open attachment of the process is running and
// refuses, from then on, every new attachment, transaction start, statement
// and commit of the process with the engine's isc_cancelled, so the work under
// way rolls back and nothing more is written; rollbacks and detaches still
// work. Safe from any thread (the termination handler's).
void CancelarTodo();
// True once CancelarTodo has run.
bool Cancelado();
// The client library shuts every attachment of the process down by itself
// on SIGTERM and SIGINT and leaves the program running on closed
// connections; after this call it leaves the signal to the program's own
// handler (plataforma::InstalarTerminacion).
void RehusarApagadoPorSenal();

// Rewrites :NAME parameters to ? outside literals and comments; the names in
// order of appearance go to nombres. In EXECUTE BLOCK only the header before
// AS is rewritten (names in the body are the block's own variables); other
// PSQL and DDL texts are left alone.
QByteArray ReescribirParametros(const QString& sql, QStringList& nombres);

}  // namespace fb
