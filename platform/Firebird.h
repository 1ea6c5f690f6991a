#pragma once
// Firebird access over libfbclient: the database, transaction, query and
// stored-procedure roles the programs use. Texts cross the boundary as
// Latin-1 (the databases' character set); inside they are QString.
//
// A plain path opens the file with the embedded engine; "host:path",
// "host/port:path" or "inet://..." go through a server.
#include "platform/Error.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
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
    // True when the engine's status holds the code anywhere.
    bool TieneCodigo(long codigo) const;
    int ErrorSistema() const { return errorSistema_; }

private:
    int sqlCode_;
    std::vector<long> codigos_;
    int errorSistema_ = 0;
};

struct Conexion {
    QString ruta;               // file path, or host:path for a server
    QString usuario = QStringLiteral("SYSDBA");
    QString clave;              // ignored by the embedded engine
    QString rol;
    // Forced writes of the database file: -1 leaves the setting as it is, 0
    // turns it off (fast bulk creation), 1 on. Changing it needs the owner
    // or SYSDBA.
    int escrituraForzada = -1;
};

class Transaction;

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

    Firebird::IAttachment* Attachment() const { return att_; }

private:
    // Frees the statements and rolls back the transactions on this attachment.
    void SoltarDependientes();
    void Attach(const Conexion& conexion, bool crear, int pageSize, int dialect,
                const QString& charset);
    Firebird::IAttachment* att_ = nullptr;
    Conexion conexion_;
    int dialect_ = 1;
};

// A transaction guard: what is neither committed nor rolled back when it
// goes out of scope is rolled back.
class Transaction {
public:
    enum class Modo { LecturaConfirmada, Instantanea, SoloLectura };
    explicit Transaction(Database& db, Modo modo = Modo::LecturaConfirmada);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void StartTransaction();
    void Commit();
    void CommitRetaining();
    void Rollback();
    void RollbackRetaining();
    bool InTransaction() const { return tra_ != nullptr; }

    Database& DB() const { return db_; }
    // Starts the transaction when it is not active and returns its handle.
    Firebird::ITransaction* Handle();

private:
    Database& db_;
    Modo modo_;
    Firebird::ITransaction* tra_ = nullptr;
};

class Query;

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
    QString AsString() const;       // CHAR keeps its blanks; null gives ""
    qint64 AsInt64() const;         // null gives 0
    int AsInteger() const { return static_cast<int>(AsInt64()); }
    double AsDouble() const;        // null gives 0
    QDateTime AsDateTime() const;   // null gives an invalid value
    QDate AsDate() const { return AsDateTime().date(); }
    QByteArray AsBytes() const;     // blobs and raw text
    QVariant AsVariant() const;     // null gives an invalid QVariant
    QString Name() const;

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
    Query(Database& db, Transaction& tr, const QString& sql = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void SetSQL(const QString& sql);
    const QString& SQL() const { return sql_; }
    void Prepare();
    Param ParamByName(const QString& nombre);
    bool HasParam(const QString& nombre) const;
    QStringList ParamNames() const;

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

    Database& DB() const { return db_; }
    Transaction& TR() const { return tr_; }

private:
    friend class Database;
    friend class Param;
    friend class Field;
    struct Columna;
    void LiberarSentencia();
    void LlenarEntrada();
    void Fetch();
    int IndiceCampo(const QString& nombre) const;

    Database& db_;
    Transaction& tr_;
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
    QStringList nombresParam_;             // distinct names, in order of first use
    std::vector<QVariant> valores_;        // one per distinct name
    std::vector<int> posiciones_;          // ? position -> distinct name index
    unsigned tipoSentencia_ = 0;
    bool eof_ = true;
    bool filaLeida_ = false;
    int rowsAffected_ = 0;
};

// An executable stored procedure called by name: inputs and outputs by name.
class StoredProc {
public:
    StoredProc(Database& db, Transaction& tr, const QString& nombre);
    Param ParamByName(const QString& nombre);
    void ExecProc();
    Field FieldByName(const QString& nombre) const;   // an output after ExecProc

private:
    Query q_;
};

// Attaches to the service manager of servidor ("host", "host/port", empty for
// the embedded engine) with the given credentials and returns the server's
// version text. Raises Error (with the engine's GDS code) when it refuses.
QString VersionServidor(const QString& servidor, const QString& usuario, const QString& clave);

// Rewrites :NAME parameters to ? outside literals and comments; the names in
// order of appearance go to nombres. In EXECUTE BLOCK only the header before
// AS is rewritten (names in the body are the block's own variables); other
// PSQL and DDL texts are left alone.
QByteArray ReescribirParametros(const QString& sql, QStringList& nombres);

}  // namespace fb
