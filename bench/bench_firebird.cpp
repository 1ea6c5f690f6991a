// Cost of the access layer over the bare client API, in one run:
// 10,000 single-row inserts each committed, then 200,000 indexed lookups on a
// 200,000-row table. Usage: bench_firebird FOLDER
#include "platform/Firebird.h"
#include "platform/FirebirdScript.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

using namespace Firebird;
using Reloj = std::chrono::steady_clock;

namespace {

constexpr int kInserciones = 10000;
// Has to match the literal 200000 in the EXECUTE BLOCK of Preparar: the ids looked up are drawn
// from 1 to kFilas, and BuscarCapa reads its fields without checking that a row came back.
constexpr int kFilas = 200000;
constexpr int kBusquedas = 200000;

double Segundos(Reloj::time_point desde) { return std::chrono::duration<double>(Reloj::now() - desde).count(); }

// Starts from a new database file, removing one left by a run that ended before its Drop. Each
// side inserts into a table of its own, so both write IDs 1 to 10,000 into an empty table without
// meeting the other's primary keys. SET TERM keeps the semicolons inside the block from ending it
// early. Row 3 of BUSCA holds 'PRODUCTO 3' and 4.5.
void Preparar(fb::Database& db, const QString& ruta) {
    QFile::remove(ruta);
    fb::Conexion c;
    c.ruta = ruta;
    db.Create(c);
    fb::Script(db).Ejecutar(QStringLiteral(
        "CREATE TABLE INS_CAPA (ID INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40), VALOR NUMERIC(15,6));\n"
        "CREATE TABLE INS_API (ID INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40), VALOR NUMERIC(15,6));\n"
        "CREATE TABLE BUSCA (ID INTEGER NOT NULL PRIMARY KEY, NOMBRE VARCHAR(40), VALOR NUMERIC(15,6));\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 200000) DO BEGIN\n"
        "  INSERT INTO BUSCA VALUES (:I, 'PRODUCTO ' || :I, :I * 1.5); I = I + 1; END END^\n"
        "SET TERM ; ^\n"));
}

// One query and one transaction object serve every row. Nothing here starts the transaction again
// after a Commit: the loop relies on the next ExecQuery doing so. The clock starts before both
// objects are built, so their set-up counts too.
double InsertarCapa(fb::Database& db) {
    const auto t0 = Reloj::now();
    fb::Transaction tr(db);
    fb::Query q(db, tr, QStringLiteral("INSERT INTO INS_CAPA (ID, NOMBRE, VALOR) VALUES (:ID, :NOMBRE, :VALOR)"));
    for (int i = 1; i <= kInserciones; ++i) {
        q.ParamByName(QStringLiteral("ID")).SetInteger(i);
        q.ParamByName(QStringLiteral("NOMBRE")).SetString(QStringLiteral("PRODUCTO"));
        q.ParamByName(QStringLiteral("VALOR")).SetDouble(i * 1.5);
        q.ExecQuery();
        tr.Commit();
    }
    return Segundos(t0);
}

// The layer's default transaction (read committed, record versions, wait
// with a lock time-out), so both sides pay for the same transaction kind.
const unsigned char kTpb[] = {isc_tpb_version3,
                              isc_tpb_write,
                              isc_tpb_read_committed,
                              isc_tpb_rec_version,
                              isc_tpb_wait,
                              isc_tpb_lock_timeout,
                              4,
                              30,
                              0,
                              0,
                              0};

// Members are initialised in declaration order, and each needs the one before it, so they can't be
// reordered. The wrapper turns a failed call into an FbException, which is why the calls below
// test no status and main has a second catch.
struct Api {
    IMaster* m = fb_get_master_interface();
    IStatus* s = m->getStatus();
    ThrowStatusWrapper st{s};
    ~Api() { s->dispose(); }
};

// The same inserts as InsertarCapa, with the message buffer filled by hand. The statement belongs
// to the attachment, not to the transaction that prepared it, so it outlives that commit and is
// executed under a new transaction for each row.
double InsertarApi(fb::Database& db) {
    Api api;
    IAttachment* att = db.Attachment();
    const auto t0 = Reloj::now();
    ITransaction* tra = att->startTransaction(&api.st, 0, nullptr);
    const char* sql = "INSERT INTO INS_API (ID, NOMBRE, VALOR) VALUES (?, ?, ?)";
    // Length 0 means the text ends at its null character, and 1 is the SQL dialect, in which a
    // NUMERIC of more than 9 digits is a double; VALOR is therefore copied as the 8 bytes of a
    // double.
    IStatement* stmt = att->prepare(&api.st, tra, 0, sql, 1, IStatement::PREPARE_PREFETCH_METADATA);
    tra->commit(&api.st);
    IMessageMetadata* meta = stmt->getInputMetadata(&api.st);
    std::vector<unsigned char> buf(meta->getMessageLength(&api.st));
    const unsigned oId = meta->getOffset(&api.st, 0), nId = meta->getNullOffset(&api.st, 0);
    const unsigned oNom = meta->getOffset(&api.st, 1), nNom = meta->getNullOffset(&api.st, 1);
    const unsigned oVal = meta->getOffset(&api.st, 2), nVal = meta->getNullOffset(&api.st, 2);
    for (int i = 1; i <= kInserciones; ++i) {
        // Offsets come from the metadata because the server's description decides the layout. The
        // short at each null offset is the null indicator, and 0 marks the value as present.
        std::memcpy(buf.data() + oId, &i, 4);
        *reinterpret_cast<short*>(buf.data() + nId) = 0;
        const char nombre[] = "PRODUCTO";
        const quint16 largo = 8;
        // A VARCHAR travels as a 2-byte length followed by its characters, with no terminator:
        // here 8, then the letters of PRODUCTO.
        std::memcpy(buf.data() + oNom, &largo, 2);
        std::memcpy(buf.data() + oNom + 2, nombre, largo);
        *reinterpret_cast<short*>(buf.data() + nNom) = 0;
        const double v = i * 1.5;
        std::memcpy(buf.data() + oVal, &v, 8);
        *reinterpret_cast<short*>(buf.data() + nVal) = 0;
        tra = att->startTransaction(&api.st, sizeof kTpb, kTpb);
        stmt->execute(&api.st, tra, meta, buf.data(), nullptr, nullptr);
        tra->commit(&api.st);
    }
    meta->release();
    stmt->free(&api.st);
    return Segundos(t0);
}

// All the lookups share one transaction, so this measures execution and field access, not commits.
// Each key matches one row, read straight after ExecQuery. Adding the value and the name's length
// to suma makes both fields really get converted: id 2 adds 3.0 and 10.
double BuscarCapa(fb::Database& db, const std::vector<int>& ids, double& suma) {
    const auto t0 = Reloj::now();
    fb::Transaction tr(db);
    fb::Query q(db, tr, QStringLiteral("SELECT NOMBRE, VALOR FROM BUSCA WHERE ID = :ID"));
    for (int id : ids) {
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecQuery();
        suma += q.FieldByName(QStringLiteral("VALOR")).AsDouble();
        suma += q.FieldByName(QStringLiteral("NOMBRE")).AsString().size();
    }
    q.Close();
    tr.Commit();
    return Segundos(t0);
}

// The raw counterpart of BuscarCapa: one transaction, one prepared statement and a cursor per id,
// adding the same amounts to suma. Null indicators of the output aren't read, since Preparar fills
// both columns in every row.
double BuscarApi(fb::Database& db, const std::vector<int>& ids, double& suma) {
    Api api;
    IAttachment* att = db.Attachment();
    const auto t0 = Reloj::now();
    ITransaction* tra = att->startTransaction(&api.st, sizeof kTpb, kTpb);
    IStatement* stmt = att->prepare(&api.st, tra, 0, "SELECT NOMBRE, VALOR FROM BUSCA WHERE ID = ?", 1,
                                    IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* in = stmt->getInputMetadata(&api.st);
    IMessageMetadata* out = stmt->getOutputMetadata(&api.st);
    std::vector<unsigned char> ib(in->getMessageLength(&api.st)), ob(out->getMessageLength(&api.st));
    const unsigned oId = in->getOffset(&api.st, 0), nId = in->getNullOffset(&api.st, 0);
    const unsigned oNom = out->getOffset(&api.st, 0), oVal = out->getOffset(&api.st, 1);
    for (int id : ids) {
        std::memcpy(ib.data() + oId, &id, 4);
        *reinterpret_cast<short*>(ib.data() + nId) = 0;
        IResultSet* rs = stmt->openCursor(&api.st, tra, in, ib.data(), out, 0);
        if (rs->fetchNext(&api.st, ob.data()) == IStatus::RESULT_OK) {
            double v;
            std::memcpy(&v, ob.data() + oVal, 8);
            quint16 largo;
            std::memcpy(&largo, ob.data() + oNom, 2);
            // Building a QString makes this side pay for the text conversion that the layer's
            // AsString also yields.
            suma += v + QString::fromLatin1(reinterpret_cast<const char*>(ob.data() + oNom + 2), largo).size();
        }
        // The cursor must be closed before the next pass, as a statement can have only one open at
        // a time.
        rs->close(&api.st);
    }
    in->release();
    out->release();
    stmt->free(&api.st);
    tra->commit(&api.st);
    return Segundos(t0);
}

}  // namespace

int main(int argc, char* argv[]) {
    const QString carpeta = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(carpeta);
    try {
        fb::Database db;
        Preparar(db, carpeta + QStringLiteral("/bench.fdb"));
        // The fixed seed repeats the same ids from run to run, and both sides search the one list
        // in the same order.
        std::mt19937 azar(42);
        std::uniform_int_distribution<int> dist(1, kFilas);
        std::vector<int> ids(kBusquedas);
        for (int& id : ids)
            id = dist(azar);
        // The two sums aren't comparable: suma2 also takes in the 20,000 warm-up lookups.
        double suma1 = 0, suma2 = 0;
        // Warm the cache once so neither side pays for the first reads.
        BuscarApi(db, std::vector<int>(ids.begin(), ids.begin() + 20000), suma2);
        const double insApi = InsertarApi(db);
        const double insCapa = InsertarCapa(db);
        const double busApi = BuscarApi(db, ids, suma2);
        const double busCapa = BuscarCapa(db, ids, suma1);
        // The ratio is layer time over API time, so 2.0 s against 2.2 s prints 1.100, a cost of 10
        // % for the layer.
        std::printf("%-38s %10s %10s %8s\n", "prueba", "API (s)", "capa (s)", "razón");
        std::printf("%-38s %10.3f %10.3f %8.3f\n", "10.000 inserciones, commit por fila", insApi, insCapa,
                    insCapa / insApi);
        std::printf("%-38s %10.3f %10.3f %8.3f\n", "200.000 búsquedas por índice", busApi, busCapa, busCapa / busApi);
        db.Drop();
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const FbException& e) {
        // The exception carries its own copy of the status, so it can still be formatted after the
        // Api object that raised it has been destroyed during unwinding.
        char texto[1024];
        fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        std::fprintf(stderr, "%s\n", texto);
        return 1;
    }
    return 0;
}
