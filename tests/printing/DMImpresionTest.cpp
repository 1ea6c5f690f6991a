// The print data module on copies of the shared store and till template:
// month names, new layout codes and row keys, the user code of inserted
// rows, saves in a transaction of their own, and two saves at once through
// the loopback server.
#include "printing/UntPsDMImpresion.h"

#include "tests/printing/FormatosPrueba.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDeadlineTimer>
#include <QThread>

#include <thread>

namespace {

using namespace impresion;
using prueba::Base;

// A step of 0 makes GEN_ID return the current value without advancing the generator, so checking
// it does not disturb the next code.
const QString kGenFormatos = QStringLiteral("SELECT GEN_ID(GEN_FORMATOS, 0) FROM RDB$DATABASE");

// Months outside 1 to 12 do not fail: 0, 13, 14 and -1 all give "Enero".
TEST(DMImpresion, NombreMes) {
    const struct {
        int mes;
        const char* nombre;
    } casos[] = {{0, "Enero"},      {1, "Enero"},  {2, "Febrero"}, {9, "Septiembre"},
                 {12, "Diciembre"}, {13, "Enero"}, {-1, "Enero"},  {14, "Enero"}};
    for (const auto& c : casos)
        EXPECT_EQ(TDMImpresion::NombreMes(c.mes), QString::fromLatin1(c.nombre)) << c.mes;
}

// Until EnlazarTablas is called, reading, opening a table and preparing a statement each throw
// ErrorImpresion.
TEST(DMImpresion, SinEnlazarNoHayBaseDeDatos) {
    TDMImpresion dm;
    Formato f;
    EXPECT_THROW((void)dm.LeerFormato(2, f), ErrorImpresion);
    EXPECT_THROW(dm.TblVariable.Open(), ErrorImpresion);
    EXPECT_THROW((void)dm.Preparar(dm.IBQyFormas), ErrorImpresion);
}

// The module's destructor clears the global pointer, but only when it points at that same module.
TEST(DMImpresion, ElPunteroGlobalSeVaConElModulo) {
    auto* propietario = new QObject;
    DMImpresion = new TDMImpresion(propietario);
    EXPECT_EQ(DMImpresion->parent(), propietario);
    // Deleting the parent QObject deletes the module as its child, so the pointer must be cleared
    // on that path too.
    delete propietario;
    EXPECT_EQ(DMImpresion, nullptr);
    TDMImpresion otro;
    DMImpresion = &otro;
    { TDMImpresion ajeno; }
    // "ajeno" was destroyed at the closing brace above while the pointer named "otro"; a
    // destructor that cleared it unconditionally would leave null here.
    EXPECT_EQ(DMImpresion, &otro);
    DMImpresion = nullptr;
}

// Gives each test a fresh copy of the store on a local connection, with the module bound to the
// shared transaction tr_ and user code 7.
class ModuloImpresion : public ::testing::Test {
protected:
    void SetUp() override {
        ruta_ = prueba::CopiarBase(Base::Tienda, prueba::CarpetaPrueba() + QStringLiteral("/QVADPS01.PJQ"));
        db_.Open(prueba::ConexionLocal(ruta_));
        dm_.EnlazarTablas(db_, tr_);
        dm_.SetCodigoUsuario(7);
    }

    // Sets the generator's current value, so the next step of one yields valor + 1: after 13 comes
    // 14.
    void FijarGenerador(int valor) {
        prueba::Ejecutar(db_, {QStringLiteral("SET GENERATOR GEN_FORMATOS TO %1").arg(valor)});
    }

    QString ruta_;
    fb::Database db_;
    // Declared after db_ because it is built from it; destruction runs in reverse, so the module
    // goes first, then the transaction, then the connection.
    fb::Transaction tr_{db_};
    TDMImpresion dm_;
};

// The next code is the column's maximum plus one, so 403 gives 404 and 1009 gives 1010, and an
// empty table starts at 1. A text that is not a plain table name throws ErrorImpresion.
TEST_F(ModuloImpresion, SiguienteCodigoTabla) {
    EXPECT_EQ(dm_.SiguienteCodigoTabla(QStringLiteral("FORMAS"), QStringLiteral("INDICE_PRIMARIO")), 404);
    EXPECT_EQ(dm_.SiguienteCodigoTabla(QStringLiteral("FORMATOS"), QStringLiteral("CODIGO")), 1010);
    prueba::Ejecutar(db_, {QStringLiteral("DELETE FROM FORMAS")});
    EXPECT_EQ(dm_.SiguienteCodigoTabla(QStringLiteral("FORMAS"), QStringLiteral("INDICE_PRIMARIO")), 1);
    EXPECT_THROW((void)dm_.SiguienteCodigoTabla(QStringLiteral("FORMAS; DROP"), QStringLiteral("CODIGO")),
                 ErrorImpresion);
}

TEST_F(ModuloImpresion, GenerarCodigo) {
    const struct {
        int generador;  // its value before the call (the next one is one more)
        int codigo;     // GenerarCodigo's result
        int despues;    // the generator's value after it
    } casos[] = {
        {13, 14, 14},        // free: the generator's value, the generator left alone
        {24, 1010, 1010},    // 25 taken: MAX(CODIGO) + 1, the generator moved there
        {1008, 1010, 1010},  // 1009 taken
        {2000, 2001, 2001},  // ahead of the layouts
    };
    // No case inserts a layout, so MAX(CODIGO) stays at 1009 and both taken codes lead to the same
    // 1010.
    for (const auto& c : casos) {
        FijarGenerador(c.generador);
        EXPECT_EQ(dm_.GenerarCodigo(QStringLiteral("FORMATOS")), c.codigo) << c.generador;
        EXPECT_EQ(prueba::Valor(db_, kGenFormatos), QString::number(c.despues)) << c.generador;
    }
    FijarGenerador(13);
    // A free code comes back as it is. Code 2 is taken, so it is replaced by 1010 and the
    // generator moves from 13 to 1010 with it.
    EXPECT_EQ(dm_.ValidarCodigoFormato(14), 14);
    EXPECT_EQ(dm_.ValidarCodigoFormato(2), 1010);
    EXPECT_EQ(prueba::Valor(db_, kGenFormatos), QStringLiteral("1010"));
}

// The first save draws 1001, finds it taken, and moves both its code and the generator to 1010.
// The second then draws 1011 straight from the generator, which only works because the first save
// moved it.
TEST_F(ModuloImpresion, DosFormatosNuevosSeguidosTienenCodigosConsecutivos) {
    FijarGenerador(1000);  // 1001 is taken
    Formato a = prueba::FormatoDePrueba(0);
    Formato b = prueba::FormatoDePrueba(0);
    b.nombre = QStringLiteral("OTRO");
    dm_.GrabarFormato(a);
    dm_.GrabarFormato(b);
    // Code 0 asks for a new layout; GrabarFormato writes the code it assigned back into the
    // caller's Formato.
    EXPECT_EQ(a.codigo, 1010);
    EXPECT_EQ(b.codigo, 1011);
    Formato leido;
    ASSERT_TRUE(dm_.LeerFormato(1011, leido));
    EXPECT_EQ(leido, b);
}

TEST_F(ModuloImpresion, UnFormatoNuevoLlevaElUsuarioYClavesSobreLasGuardadas) {
    Formato f = prueba::FormatoDePrueba(0);
    dm_.GrabarFormato(f);
    EXPECT_EQ(f.codigo, 14);
    // The layout's own row comes first and ends in the user code, 7; its object rows follow with
    // the same user.
    EXPECT_EQ(prueba::FilasDeFormato(db_, 14),
              QStringList{QStringLiteral("PRUEBA|0|0|800|1000|7")} + prueba::FilasEsperadasDePrueba(14, 7));
    // The seeded rows use keys 1 to 403; the generator starts behind them.
    EXPECT_EQ(prueba::Filas(db_, QStringLiteral("SELECT INDICE_PRIMARIO FROM FORMAS WHERE CODIGO = 14 ORDER BY 1")),
              (QStringList{QStringLiteral("404"), QStringLiteral("405"), QStringLiteral("406"), QStringLiteral("407"),
                           QStringLiteral("408")}));
    // Firebird reads 'TODAY' as the current date, so this counts the rows stamped by this save:
    // all five.
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM FORMAS WHERE CODIGO = 14 AND "
                                                "FECHA_SISTEMA >= 'TODAY'")),
              QStringLiteral("5"));
    // Saving it again replaces its rows with new keys after the old ones.
    dm_.SetCodigoUsuario(8);
    // f now carries code 14, so this save replaces the stored layout instead of creating another.
    // Its five rows move from keys 404-408 to 409-413, and a minimum user code of 8 shows that no
    // row of user 7 is left.
    dm_.GrabarFormato(f);
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT MIN(INDICE_PRIMARIO) || '-' || MAX(INDICE_PRIMARIO) || ' ' || "
                                                "MIN(CODIGO_USUARIO) FROM FORMAS WHERE CODIGO = 14")),
              QStringLiteral("409-413 8"));
    // The layout's own row keeps who inserted it.
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT CODIGO_USUARIO FROM FORMATOS WHERE CODIGO = 14")),
              QStringLiteral("7"));
    // Deleting a layout must take its object rows as well as its own row, or they would be left
    // without a layout.
    dm_.EliminarFormato(14);
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM FORMAS WHERE CODIGO = 14")), QStringLiteral("0"));
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM FORMATOS WHERE CODIGO = 14")),
              QStringLiteral("0"));
}

// Regression: saving a layout committed the shared transaction with it, and
// with it every other screen's pending work.
TEST_F(ModuloImpresion, GrabarNoConfirmaElTrabajoPendienteDeLaTransaccionCompartida) {
    // This row stays uncommitted in tr_, the very transaction the module is bound to.
    fb::Query q(db_, tr_,
                QStringLiteral("INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE) VALUES ('77', '77', 'PENDIENTE')"));
    q.ExecQuery();
    Formato f = prueba::FormatoDePrueba(0);
    dm_.GrabarFormato(f);
    // The rollback must still be able to drop the city row. Had GrabarFormato committed tr_, the
    // count below would be 1.
    tr_.Rollback();
    EXPECT_EQ(prueba::Valor(db_, QStringLiteral("SELECT COUNT(*) FROM CIUDAD WHERE CODIGO = '77'")),
              QStringLiteral("0"));
    Formato leido;
    // The layout outlives the rollback because its save was committed in a transaction of its own.
    ASSERT_TRUE(dm_.LeerFormato(f.codigo, leido));
    EXPECT_EQ(leido, f);
}

// Runs the module's own statements against the real tables, so a misspelt column or parameter
// shows up here. Opening TblFormas also starts the shared transaction.
TEST_F(ModuloImpresion, LasSentenciasDelModuloCorrenEnLaTienda) {
    dm_.TblFormas.Open();
    EXPECT_TRUE(dm_.TblFormas.Active());
    EXPECT_TRUE(tr_.InTransaction());
    auto variables = dm_.Preparar(dm_.IBQyFormas);
    variables->ParamByName(QStringLiteral("Codigo")).SetInteger(2);
    QStringList numeros;
    for (variables->ExecQuery(); !variables->Eof(); variables->Next())
        numeros << variables->FieldByName(QStringLiteral("VALOR11")).AsString();
    EXPECT_EQ(numeros.size(), 22);
    // The statement's order matters: the first row must carry the layout's highest VALOR11.
    EXPECT_EQ(numeros.front(), prueba::Valor(db_, QStringLiteral("SELECT MAX(VALOR11) FROM FORMAS WHERE CODIGO = 2")));

    auto tam = dm_.Preparar(dm_.IBSqlVariable);
    tam->ParamByName(QStringLiteral("Codigo")).SetInteger(7);
    tam->ExecQuery();
    EXPECT_FALSE(tam->Eof());

    auto almacen = dm_.Preparar(dm_.IBSqlAlmacen);
    almacen->ParamByName(QStringLiteral("Almacen")).SetInteger(1);
    almacen->ExecQuery();
    // An assertion, because the fields below can only be read while the query stands on a row.
    ASSERT_FALSE(almacen->Eof());
    EXPECT_EQ(almacen->FieldByName(QStringLiteral("DESCRIPCION")).AsString(), QStringLiteral("TIENDA CENTRO"));
    EXPECT_TRUE(almacen->HasField(QStringLiteral("CIUDAD")));

    auto documento = dm_.Preparar(dm_.IBSqlDocumento);
    documento->ParamByName(QStringLiteral("documento")).SetString(QStringLiteral("EB0100000001"));
    documento->ParamByName(QStringLiteral("almacen")).SetInteger(1);
    documento->ParamByName(QStringLiteral("fecha")).SetDate(QDate(2024, 3, 7));
    documento->ExecQuery();
    // No document matches, and that is enough: the statement runs with its three parameters, and
    // its columns can be checked without a row.
    EXPECT_TRUE(documento->Eof());
    for (const char* campo : {"TIPO", "CONCEPTO", "CLASE", "NOMBRE", "TOTAL", "COSTO", "TOTAL_ITEMS"})
        EXPECT_TRUE(documento->HasField(QString::fromLatin1(campo))) << campo;

    // Closing also unbinds the module: Preparar throws afterwards, as it does on a module that was
    // never bound.
    dm_.CerrarTablas();
    EXPECT_FALSE(dm_.TblFormas.Active());
    EXPECT_THROW((void)dm_.Preparar(dm_.IBSqlVariable), ErrorImpresion);
}

// The till's template has no rows in FORMAS, so the five objects get keys 1 to 5. Code 1000 is
// free there and is kept as given.
TEST(DMImpresionCaja, LaPlantillaDeLaCajaGuardaYLeeFormatos) {
    const QString ruta =
        prueba::CopiarBase(Base::PlantillaCompleta, prueba::CarpetaPrueba() + QStringLiteral("/QVESTPS.PJQ"));
    fb::Database db;
    db.Open(prueba::ConexionLocal(ruta));
    fb::Transaction tr(db);
    TDMImpresion dm;
    dm.EnlazarTablas(db, tr);
    dm.SetCodigoUsuario(2);
    Formato f = prueba::FormatoDePrueba(1000);
    dm.GrabarFormato(f);
    EXPECT_EQ(prueba::Filas(db, QStringLiteral("SELECT MIN(INDICE_PRIMARIO), MAX(INDICE_PRIMARIO) FROM FORMAS")),
              QStringList{QStringLiteral("1|5")});
    Formato leido;
    ASSERT_TRUE(dm.LeerFormato(1000, leido));
    EXPECT_EQ(leido, f);
}

// Two back offices save a new layout each at the same moment, through the
// server: both hold their keys before either has inserted its rows.
TEST(DMImpresionServidor, DosGrabacionesALaVezPorDosConexiones) {
    QUORVI_REQUIERE_SERVIDOR();
    const QString ruta = prueba::CopiarBase(Base::Tienda, prueba::CarpetaPrueba() + QStringLiteral("/QVADPS01.PJQ"));
    fb::Database control;
    control.Open(prueba::ConexionServidor(ruta));
    // Each save stops at its first row on a key the control transaction holds
    // and goes on when it lets go.
    prueba::Ejecutar(control, {
                                  QStringLiteral("CREATE TABLE ESPERA (NOMBRE VARCHAR(20) NOT NULL PRIMARY KEY)"),
                                  QStringLiteral("CREATE TRIGGER FORMAS_ESPERA FOR FORMAS BEFORE INSERT AS BEGIN "
                                                 "IF (NEW.CADENA01 STARTING WITH 'Espera') THEN "
                                                 "INSERT INTO ESPERA (NOMBRE) VALUES (NEW.CADENA01); END"),
                              });
    // Holds both names uncommitted. An insert of the same primary key from another transaction has
    // to wait until this one ends, which is what stops each save inside the trigger.
    fb::Transaction bloqueo(control);
    fb::Query(control, bloqueo,
              QStringLiteral("INSERT INTO ESPERA SELECT 'EsperaA' FROM RDB$DATABASE UNION ALL "
                             "SELECT 'EsperaB' FROM RDB$DATABASE"))
        .ExecQuery();

    // The two names differ so that each save waits for the control transaction and not for the
    // other save. Only the first object is renamed; the remaining rows pass the trigger untouched.
    Formato formatos[2] = {prueba::FormatoDePrueba(0), prueba::FormatoDePrueba(0)};
    formatos[0].objetos[0].nombre = QStringLiteral("EsperaA");
    formatos[1].objetos[0].nombre = QStringLiteral("EsperaB");
    QString errores[2];
    // Each thread has its own connection, transaction and module, and writes only to its own
    // element of the arrays. The main thread reads those after join, so no lock is needed.
    std::thread hilos[2];
    for (int k = 0; k < 2; ++k)
        hilos[k] = std::thread([&, k] {
            // An exception leaving a std::thread would end the whole process, so the message is
            // carried out through errores.
            try {
                fb::Database db;
                db.Open(prueba::ConexionServidor(ruta));
                fb::Transaction tr(db);
                TDMImpresion dm;
                dm.EnlazarTablas(db, tr);
                dm.SetCodigoUsuario(1);
                dm.GrabarFormato(formatos[k]);
            } catch (const plataforma::Error& e) {
                errores[k] = e.Mensaje();
            }
        });
    // Both saves are waiting at their first insert.
    const auto esperando = [&] {
        // MON$STATE 1 marks a statement in execution, and an insert held inside the trigger stays
        // in that state.
        return prueba::Valor(control, QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                                                     "MON$SQL_TEXT STARTING WITH 'INSERT INTO FORMAS'"));
    };
    // The deadline keeps a save that fails before its insert from making this loop run forever.
    const QDeadlineTimer plazo(prueba::kEsperaMaxima);
    while (esperando() != u"2" && !plazo.hasExpired())
        QThread::msleep(20);
    // Must not be an ASSERT: returning from here would destroy threads that are still joinable,
    // which terminates the program.
    EXPECT_EQ(esperando(), QStringLiteral("2"));
    // A rollback, not a commit: committed names would make both waiting inserts fail on a
    // duplicate key, while discarded ones let them go on.
    bloqueo.Rollback();
    for (std::thread& h : hilos)
        h.join();
    EXPECT_EQ(errores[0], QString());
    EXPECT_EQ(errores[1], QString());
    EXPECT_NE(formatos[0].codigo, formatos[1].codigo);
    // Each layout must have its full five rows behind the seeded keys. Keys computed as MAX + 1
    // before either save had inserted would have been the same for both.
    for (const Formato& f : formatos)
        EXPECT_EQ(prueba::Valor(control, QStringLiteral("SELECT COUNT(*) FROM FORMAS WHERE CODIGO = %1 AND "
                                                        "INDICE_PRIMARIO > 403")
                                             .arg(f.codigo)),
                  QStringLiteral("5"));
}

}  // namespace
