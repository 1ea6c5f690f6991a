// Transactions: one over two databases (two-phase commit, guard rules,
// limbo recovery after a killed process), lock waits, and the statements and
// transactions each database keeps.
#include "platform/Firebird.h"
#include "platform/FirebirdScript.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <firebird/Interface.h>
#include <ibase.h>

#include <QElapsedTimer>
#include <QProcess>

#include <functional>
#include <memory>

namespace {

const char* const kDoc = "CREATE TABLE DOC (NUMERO INTEGER NOT NULL PRIMARY KEY, TEXTO VARCHAR(20));";

class DosBases : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta_ = prueba::CarpetaPrueba();
        for (int i = 0; i < 2; ++i) {
            rutas_[i] = carpeta_ + (i == 0 ? QStringLiteral("/estacion.fdb") : QStringLiteral("/tienda.fdb"));
            conexiones_[i] = prueba::ConexionLocal(rutas_[i]);
            bases_[i].Create(conexiones_[i]);
            fb::Script(bases_[i]).Ejecutar(QString::fromLatin1(kDoc));
        }
    }
    // The NUMERO of DOC in one database, read in a transaction of its own.
    bool Hay(int base, int numero) {
        fb::Database& db = bases_[base];
        if (!db.Connected())
            db.Open(conexiones_[base]);
        fb::Transaction tr(db);
        fb::Query q(db, tr, QStringLiteral("SELECT COUNT(*) FROM DOC WHERE NUMERO = :N"));
        q.ParamByName(QStringLiteral("N")).SetInteger(numero);
        q.ExecQuery();
        return q.FieldAt(0).AsInteger() == 1;
    }
    static void Insertar(fb::Database& db, fb::Transaction& tr, int numero) {
        fb::Query q(db, tr, QStringLiteral("INSERT INTO DOC (NUMERO, TEXTO) VALUES (:N, 'uno')"));
        q.ParamByName(QStringLiteral("N")).SetInteger(numero);
        q.ExecQuery();
    }
    QString carpeta_;
    QString rutas_[2];
    fb::Conexion conexiones_[2];
    fb::Database bases_[2];
};

TEST_F(DosBases, UnaFilaEnCadaBaseAmbasONinguna) {
    // The second database already holds 99, so a second insert of 99 fails.
    {
        fb::Transaction tr(bases_[1]);
        Insertar(bases_[1], tr, 99);
        tr.Commit();
    }
    struct Caso {
        const char* nombre;
        std::function<void(fb::Transaction&)> final;
        bool ambas;
    } casos[] = {
        {"commit", [](fb::Transaction& tr) { tr.Commit(); }, true},
        {"rollback", [](fb::Transaction& tr) { tr.Rollback(); }, false},
        {"guarda abierta", [](fb::Transaction&) {}, false},
        {"prepare y commit",
         [](fb::Transaction& tr) {
             tr.Prepare();
             tr.Commit();
         },
         true},
        {"prepare y rollback",
         [](fb::Transaction& tr) {
             tr.Prepare();
             tr.Rollback();
         },
         false},
        {"falla la segunda",
         [this](fb::Transaction& tr) {
             try {
                 Insertar(bases_[1], tr, 99);
                 tr.Commit();
             } catch (const fb::Error& e) {
                 EXPECT_EQ(e.GDSCode(), isc_unique_key_violation) << e.what();
                 tr.Rollback();
             }
         },
         false},
        {"se cierra una base", [this](fb::Transaction&) { bases_[1].Close(); }, false},
    };
    int numero = 0;
    for (const Caso& c : casos) {
        ++numero;
        {
            fb::Transaction tr(bases_[0], bases_[1]);
            EXPECT_TRUE(tr.EsDistribuida());
            Insertar(bases_[0], tr, numero);
            Insertar(bases_[1], tr, numero);
            // Both attachments read inside the one transaction.
            for (fb::Database& db : bases_) {
                fb::Query q(db, tr, QStringLiteral("SELECT TEXTO FROM DOC WHERE NUMERO = :N"));
                q.ParamByName(QStringLiteral("N")).SetInteger(numero);
                q.ExecQuery();
                EXPECT_EQ(q.FieldAt(0).AsString(), QStringLiteral("uno")) << c.nombre;
            }
            c.final(tr);
        }
        EXPECT_EQ(Hay(0, numero), c.ambas) << c.nombre;
        EXPECT_EQ(Hay(1, numero), c.ambas) << c.nombre;
    }
}

// Regression: the recovery rolled back the part still prepared when the
// coordinator had died after committing the first part, as if that part had
// never been prepared: the second phase erases the record each part's first
// phase wrote, so a committed part keeps none (a rolled-back one keeps its
// record). A part without a record before a part in limbo is read as committed.
TEST_F(DosBases, LaSegundaFaseBorraElRegistroDeCadaParte) {
    auto registros = [&](int base) {
        fb::Transaction tr(bases_[base], fb::Transaction::Modo::SoloLectura);
        fb::Query q(bases_[base], tr, QStringLiteral("SELECT COUNT(*) FROM RDB$TRANSACTIONS"));
        q.ExecQuery();
        return q.FieldAt(0).AsInteger();
    };
    {
        fb::Transaction tr(bases_[0], bases_[1]);
        for (fb::Database& db : bases_)
            Insertar(db, tr, 8);
        tr.Prepare();
        EXPECT_EQ(registros(0), 1);
        EXPECT_EQ(registros(1), 1);
        tr.Commit();
    }
    EXPECT_EQ(registros(0), 0);
    EXPECT_EQ(registros(1), 0);
    {
        fb::Transaction tr(bases_[0], bases_[1]);
        for (fb::Database& db : bases_)
            Insertar(db, tr, 9);
        tr.Prepare();
        tr.Rollback();
    }
    EXPECT_EQ(registros(0), 1);
    EXPECT_EQ(registros(1), 1);
}

TEST_F(DosBases, LoQueNoEsDeLaTransaccionSeRehusa) {
    fb::Transaction solo(bases_[0]);
    EXPECT_THROW(fb::Query(bases_[1], solo, QStringLiteral("SELECT 1 FROM RDB$DATABASE")), fb::Error);
    EXPECT_THROW(bases_[1].ExecuteImmediate(solo, QStringLiteral("DELETE FROM DOC")), fb::Error);
    EXPECT_NO_THROW(fb::Query(bases_[0], solo, QStringLiteral("SELECT 1 FROM RDB$DATABASE")));
    EXPECT_THROW(fb::Transaction(bases_[0], bases_[0]), fb::Error);

    // The engine would commit the parts one by one without the two phases.
    fb::Transaction ambas(bases_[0], bases_[1]);
    Insertar(bases_[0], ambas, 1);
    EXPECT_THROW(ambas.CommitRetaining(), fb::Error);
    EXPECT_THROW(ambas.RollbackRetaining(), fb::Error);
    EXPECT_TRUE(ambas.InTransaction());
}

// Each database keeps its own statements and transactions: closing one rolls
// back its work and leaves the other's alone; a guard that outlives its
// database refuses to start instead of reaching a freed object.
TEST_F(DosBases, CadaBaseLlevaSusDependientes) {
    auto efimera = std::make_unique<fb::Database>();
    const QString ruta = carpeta_ + QStringLiteral("/efimera.fdb");
    efimera->Create(prueba::ConexionLocal(ruta));
    fb::Script(*efimera).Ejecutar(QString::fromLatin1(kDoc));

    fb::Transaction otra(bases_[0]);
    Insertar(bases_[0], otra, 7);
    auto sobrevive = std::make_unique<fb::Transaction>(*efimera);
    auto consulta = std::make_unique<fb::Query>(*efimera, *sobrevive, QStringLiteral("SELECT COUNT(*) FROM DOC"));
    Insertar(*efimera, *sobrevive, 1);
    consulta->ExecQuery();

    efimera.reset();
    EXPECT_FALSE(sobrevive->InTransaction());
    EXPECT_THROW(sobrevive->StartTransaction(), fb::Error);
    consulta.reset();
    sobrevive.reset();

    EXPECT_TRUE(otra.InTransaction());
    otra.Commit();
    EXPECT_TRUE(Hay(0, 7));

    fb::Database de_nuevo;
    de_nuevo.Open(prueba::ConexionLocal(ruta));
    fb::Transaction tr(de_nuevo);
    fb::Query q(de_nuevo, tr, QStringLiteral("SELECT COUNT(*) FROM DOC"));
    q.ExecQuery();
    EXPECT_EQ(q.FieldAt(0).AsInteger(), 0);
}

// The engine's number of the transaction in limbo in one database.
qint64 IdEnLimbo(fb::Database& db) {
    Firebird::ThrowStatusWrapper st(Firebird::fb_get_master_interface()->getStatus());
    const unsigned char pedido[] = {isc_info_limbo, isc_info_end};
    unsigned char respuesta[64] = {};
    db.Attachment()->getInfo(&st, sizeof pedido, pedido, sizeof respuesta, respuesta);
    st.dispose();
    if (respuesta[0] != isc_info_limbo)
        return 0;
    return isc_portable_integer(respuesta + 3, static_cast<short>(respuesta[1] | (respuesta[2] << 8)));
}

// What the coordinator does when it dies after committing the first part:
// that part is committed, the second stays prepared.
void ConfirmarParte(fb::Database& db, qint64 id) {
    Firebird::ThrowStatusWrapper st(Firebird::fb_get_master_interface()->getStatus());
    const qint32 numero = static_cast<qint32>(id);
    Firebird::ITransaction* t =
        db.Attachment()->reconnectTransaction(&st, sizeof numero, reinterpret_cast<const unsigned char*>(&numero));
    t->commit(&st);
    st.dispose();
}

struct CasoLimbo {
    const char* nombre;
    bool primeraConfirmada;  // the first part committed before the process died
    bool tiendaEnServidor;   // the second database through the loopback server
};

class Limbo : public DosBases, public ::testing::WithParamInterface<CasoLimbo> {};

// The process is killed between the first phase and the second: both files
// keep the transaction in limbo, and its rows cannot be read. The start-up
// recovery settles it in both: neither row when no part committed, both rows
// when one did; also when one file is on a server and the other local, as a
// networked till's station file and the store.
TEST_P(Limbo, ElProcesoMuereEntreLasDosFases) {
    if (GetParam().tiendaEnServidor && !prueba::HayServidor())
        GTEST_SKIP() << "sin servidor de pruebas (QUORVI_TEST_SERVIDOR)";
    for (fb::Database& db : bases_)
        db.Close();
    if (GetParam().tiendaEnServidor)
        conexiones_[1] = prueba::ConexionServidor(rutas_[1]);
    QProcess hijo;
    hijo.start(QStringLiteral(LIMBO_HIJO), {conexiones_[0].ruta, conexiones_[1].ruta, QStringLiteral("5")});
    ASSERT_TRUE(hijo.waitForStarted());
    ASSERT_TRUE(hijo.waitForReadyRead(prueba::kEsperaMaxima)) << hijo.readAllStandardError().toStdString();
    ASSERT_EQ(hijo.readLine().trimmed(), QByteArray("preparada")) << hijo.readAllStandardError().toStdString();
    hijo.kill();
    ASSERT_TRUE(hijo.waitForFinished(prueba::kEsperaMaxima));
    ASSERT_EQ(hijo.exitStatus(), QProcess::CrashExit);

    for (int i = 0; i < 2; ++i)
        bases_[i].Open(conexiones_[i]);
    try {
        Hay(1, 5);
        ADD_FAILURE() << "a row in limbo was read";
    } catch (const fb::Error& e) {
        EXPECT_EQ(e.GDSCode(), isc_rec_in_limbo) << e.what();
    }
    const qint64 id = IdEnLimbo(bases_[1]);
    ASSERT_NE(id, 0);
    if (GetParam().primeraConfirmada)
        ConfirmarParte(bases_[0], IdEnLimbo(bases_[0]));

    const auto resueltas = fb::ResolverTransaccionesEnLimbo(conexiones_[1], {conexiones_[0]});
    ASSERT_EQ(resueltas.size(), 1u);
    EXPECT_EQ(resueltas[0].id, id);
    EXPECT_EQ(resueltas[0].desenlace, GetParam().primeraConfirmada ? fb::TransaccionEnLimbo::Desenlace::Confirmada
                                                                   : fb::TransaccionEnLimbo::Desenlace::Deshecha);
    EXPECT_EQ(resueltas[0].bases, (QStringList{conexiones_[0].ruta, conexiones_[1].ruta}));

    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(IdEnLimbo(bases_[i]), 0) << i;
        EXPECT_EQ(Hay(i, 5), GetParam().primeraConfirmada) << i;
        EXPECT_TRUE(fb::ResolverTransaccionesEnLimbo(conexiones_[i]).empty()) << i;
    }
    for (fb::Database& db : bases_)
        db.Close();
}

INSTANTIATE_TEST_SUITE_P(Casos, Limbo,
                         ::testing::Values(CasoLimbo{"Ninguna", false, false}, CasoLimbo{"Ambas", true, false},
                                           CasoLimbo{"NingunaConServidor", false, true},
                                           CasoLimbo{"AmbasConServidor", true, true}),
                         [](const ::testing::TestParamInfo<CasoLimbo>& i) { return std::string(i.param.nombre); });

class Bloqueos : public ::testing::Test {
protected:
    void SetUp() override {
        const QString ruta = prueba::CarpetaPrueba() + QStringLiteral("/bloqueos.fdb");
        db_.Create(prueba::ConexionLocal(ruta));
        fb::Script(db_).Ejecutar(QString::fromLatin1(kDoc) + QStringLiteral("INSERT INTO DOC VALUES (1, 'libre');"));
        otraEstacion_.Open(prueba::ConexionLocal(ruta));
    }
    static void Cambiar(fb::Database& db, fb::Transaction& tr) {
        fb::Query q(db, tr, QStringLiteral("UPDATE DOC SET TEXTO = 'mio' WHERE NUMERO = 1"));
        q.ExecQuery();
    }
    fb::Database db_;
    fb::Database otraEstacion_;  // another attachment holds the row
};

TEST_F(Bloqueos, SinEsperaFallaEnseguidaYConEsperaAlVencerElPlazo) {
    EXPECT_EQ(fb::Transaction(db_).EsperaBloqueo(), fb::Transaction::kEsperaPredeterminada);
    EXPECT_EQ(fb::Transaction::kEsperaPredeterminada, 30);
    EXPECT_THROW(fb::Transaction(db_, fb::Transaction::Modo::LecturaConfirmada, -1), fb::Error);

    fb::Transaction duena(otraEstacion_);
    Cambiar(otraEstacion_, duena);

    // The engine runs the transaction with the wait asked for (0: none), and
    // the conflict comes once it is over (it counts whole seconds, so a wait
    // of 2 s ends after 1 to 2 s).
    struct {
        int espera;
        qint64 desde;
    } casos[] = {{fb::Transaction::kSinEspera, 0}, {2, 1000}};
    for (const auto& c : casos) {
        fb::Transaction tr(db_);
        tr.SetEsperaBloqueo(c.espera);
        {
            fb::Query q(db_, tr,
                        QStringLiteral("SELECT MON$LOCK_TIMEOUT FROM MON$TRANSACTIONS WHERE MON$TRANSACTION_ID = "
                                       "CURRENT_TRANSACTION"));
            q.ExecQuery();
            EXPECT_EQ(q.FieldAt(0).AsInteger(), c.espera);
        }
        QElapsedTimer reloj;
        reloj.start();
        try {
            Cambiar(db_, tr);
            ADD_FAILURE() << "a locked row was changed";
        } catch (const fb::Error& e) {
            EXPECT_TRUE(e.TieneCodigo(isc_update_conflict)) << e.what();
            EXPECT_EQ(e.GDSCode(), isc_deadlock) << e.what();
        }
        EXPECT_GE(reloj.elapsed(), c.desde) << c.espera;
    }

    fb::Transaction conEspera(db_);
    // Once the owner commits, the row is free again.
    duena.Commit();
    EXPECT_NO_THROW(Cambiar(db_, conEspera));
}

}  // namespace
