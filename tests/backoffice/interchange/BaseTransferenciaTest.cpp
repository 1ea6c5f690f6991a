// The transfer file of a till without network: the table script on a file
// of its own, the build from copies of the shared install through the
// loopback server (whose accounts it sets, a password with quotes), and the
// screen of option 5249 through the menu.
#include "backoffice/interchange/BaseTransferencia.h"
#include "backoffice/interchange/UntPsCreaBaseTransferencia.h"

#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdScript.h"
#include "platform/Registro.h"
#include "platform/Reloj.h"
#include "tests/backoffice/core/MarcoPrueba.h"
#include "tests/support/EntornoQt.h"
#include "tests/till/core/IngresoPrueba.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/FrmPsEstInicio.h"
#include "till/login/IngresoCaja.h"
#include "till/transfer/ColumnasTransferencia.h"
#include "ui_UntPsCreaBaseTransferencia.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <map>

namespace {

QUORVI_ENTORNO(new prueba::EntornoQt);

// Tests that fix the clock at this moment get the file name HT141226.PJQ from it: day 14, month
// 12, year 26. Ruta() spells that name out, so changing the date here means changing it there and
// in the expected messages.
const QDateTime kMomento(QDate(2026, 12, 14), QTime(9, 0));
// Holds both an apostrophe and a double quote, the two characters that delimit strings and names
// in SQL, so creating the account and later connecting with it both have to cope with them.
const QString kClaveConComillas = QStringLiteral("Cla've\"QV-1");
const QString kClave40 = QStringLiteral("clave-de-cuarenta-caracteres-01234567890");

QString Sql(const char* texto) { return QString::fromLatin1(texto); }

// The tables of a database, the text columns of one with their widths.
QStringList Tablas(fb::Database& db) {
    // Firebird lists views among the relations too, so a null RDB$VIEW_BLR keeps just the tables.
    // The names come padded with blanks, hence the TRIM, and the order makes two lists comparable.
    return prueba::Filas(db, Sql("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                                 "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
}
// Maps each CHAR or VARCHAR column of a table to its width in characters. Columns of other types
// are left out, so a caller has to check that a name is present before comparing.
std::map<QString, int> AnchosTexto(fb::Database& db, const QString& tabla) {
    std::map<QString, int> anchos;
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    // Types 14 and 37 are Firebird's codes for CHAR and VARCHAR. The length in characters is
    // preferred because RDB$FIELD_LENGTH counts bytes, which differ under a multibyte character
    // set; it serves as the fallback when the character length is null.
    fb::Query q(db, tr,
                Sql("SELECT TRIM(RF.RDB$FIELD_NAME) AS C, COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) AS L "
                    "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                    "WHERE RF.RDB$RELATION_NAME = :T AND F.RDB$FIELD_TYPE IN (14, 37)"));
    // The catalog keeps unquoted names in capitals, so the table has to be given that way; another
    // spelling yields an empty map and no error.
    q.ParamByName(QStringLiteral("T")) = tabla;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        anchos[q.FieldByName(QStringLiteral("C")).AsString()] = q.FieldByName(QStringLiteral("L")).AsInteger();
    return anchos;
}

// ---- The table script ---------------------------------------------------------------------------

class ScriptTransferencia : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        // Each test gets a new database holding just what the script creates, so the counts of
        // tables and keys below come from the script alone.
        db_.Create(prueba::ConexionLocal(carpeta_ + QStringLiteral("/HT.PJQ")));
        fb::Script(db_).Ejecutar(ScriptBaseTransferencia());
    }
    // Tests read the rows back with separate helper queries straight afterwards, so they rely on a
    // statement's effect being visible as soon as this returns.
    void Ejecutar(const QString& sql) { db_.ExecuteImmediate(sql); }
    fb::Database db_;
};

TEST_F(ScriptTransferencia, LasTablasSusValoresPorDefectoYSusClaves) {
    // With the 40 primary keys counted next, 48 tables leave 8 without one: the eight that the
    // following test inserts into twice. A table added to the script changes these numbers
    // together.
    EXPECT_EQ(Tablas(db_).size(), 48);
    EXPECT_EQ(prueba::Valor(db_, Sql("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS "
                                     "WHERE RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'")),
              u"40");
    // Under the names the tills' files give them; IMPUESTOS, FINANCIACION,
    // MONEDA and FECHA_EXENCION_IVA under the engine's.
    EXPECT_EQ(prueba::Filas(db_, Sql("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$CONSTRAINT_NAME) STARTING WITH 'PK_' "
                                     "FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                     "AND RDB$RELATION_NAME IN ('UNIDAD', 'FUNCIONXTECLA', 'IMPUESTOS', 'PRODUCTO') "
                                     "ORDER BY 1")),
              (QStringList{QStringLiteral("FUNCIONXTECLA|True"), QStringLiteral("IMPUESTOS|False"),
                           QStringLiteral("PRODUCTO|True"), QStringLiteral("UNIDAD|True")}));
    // These three inserts name few columns on purpose: what the queries below read back was never
    // given, so it can only come from the defaults declared in the script.
    Ejecutar(Sql("INSERT INTO ALMACEN (CODIGO, IDENTIFICACION) VALUES (1, '900')"));
    Ejecutar(Sql("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION) VALUES (1, 1, '1')"));
    Ejecutar(Sql("INSERT INTO USUARIO (CODIGO) VALUES (1)"));
    // Filas joins the columns of a row with a bar, and VERIFICACION comes back as two blanks,
    // untrimmed, so the expected text ends in two spaces that must stay.
    EXPECT_EQ(prueba::Filas(db_, Sql("SELECT CONTABILIZACION, NUMERO_DEC_CANTIDAD, NUMERO_DEC_VALORES, VERIFICACION "
                                     "FROM ALMACEN")),
              QStringList{QStringLiteral("L|2|2|  ")});
    EXPECT_EQ(prueba::Valor(db_, Sql("SELECT TIPO_CODIGO_BARRAS FROM PRODUCTO")), u"bcCodeEAN13");
    EXPECT_EQ(prueba::Valor(db_, Sql("SELECT CARGO FROM USUARIO")), u"Cajero");
    // The IDENTIFICACION differs from the first row's, so the repeated CODIGO 1 is what the key
    // has to reject.
    EXPECT_THROW(Ejecutar(Sql("INSERT INTO ALMACEN (CODIGO, IDENTIFICACION) VALUES (1, '901')")), fb::Error);
}

TEST_F(ScriptTransferencia, LasOchoTablasSinClaveAdmitenFilasRepetidas) {
    const char* casos[] = {
        "INSERT INTO PARAMETROS_GENERALES (TIPO_DOCUMENTO) VALUES ('EC')",
        "INSERT INTO MAIL_PARAMETROS (HOST) VALUES ('correo')",
        "INSERT INTO CANTIDADXUNIDAD_EMPAQUE (CUE_CODIGO_ARTICULO, CUE_SUBCODIGO, CUE_CODIGO_EMPAQUE) VALUES (1, 1, 1)",
        "INSERT INTO CODIGO_COMPUESTO (COC_CODIGO) VALUES (1)",
        "INSERT INTO CODIGO_COMPUESTO_ART (CCA_CODIGO, CCA_CODIGO_ARTICULO, CCA_SUBCODIGO) VALUES (1, 1, 1)",
        "INSERT INTO CODIGO_COMPUESTO_DET (CCD_CODIGO, CCD_CONCEPTO) VALUES (1, 1)",
        "INSERT INTO CONCEPTOS_RETIRO (CRE_CODIGO) VALUES (1)",
        "INSERT INTO DESCUENTO_TOTAL_FACTURA (DTF_CAJA, DTF_VR_INICIAL) VALUES (1, 1)",
    };
    for (const char* sql : casos) {
        SCOPED_TRACE(sql);
        // The first run shows that the columns named are enough for a row; the second, with
        // identical values, shows that neither a primary key nor a unique index stands in the way.
        EXPECT_NO_THROW(Ejecutar(Sql(sql)));
        EXPECT_NO_THROW(Ejecutar(Sql(sql)));
    }
}

// Every column the till's transfer engine copies from its store exists in
// the file the till takes for its store.
TEST_F(ScriptTransferencia, TieneCadaColumnaDeLasListasDeLaCaja) {
    // The tables come from the file itself and the column lists from the till. A table for which
    // the till has no list passes without a check, and EXPECT rather than ASSERT lets one run
    // report each column that is absent.
    for (const QString& tabla : Tablas(db_)) {
        const QStringList columnas =
            prueba::Filas(db_, QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                              "WHERE RDB$RELATION_NAME = '%1'")
                                   .arg(tabla));
        for (const TColumnaTransferencia& c : ColumnasTransferencia(tabla))
            EXPECT_TRUE(columnas.contains(c.nombre)) << tabla.toStdString() << "." << c.nombre.toStdString();
    }
}

// A double of a scale other than -6, -4 or -2 was declared "NUMERIC(15," and
// broke the copy statement.
TEST_F(ScriptTransferencia, CadaColumnaSeDeclaraConSuTipoYSuEscala) {
    // Scales are negative, as the engine's catalog stores them: a double of scale -3 becomes
    // NUMERIC(15,3), while scale 0 leaves DOUBLE PRECISION. The length counts just for the text
    // types, as in VARCHAR(40).
    const struct {
        const char* tipo;
        int largo, escala;
        const char* declarado;
    } casos[] = {
        {"varchar", 40, 0, "VARCHAR(40)"},  {"char", 1, 0, "CHAR(1)"},
        {"timestamp", 8, 0, "DATE"},        {"double", 8, -6, "NUMERIC(15,6)"},
        {"double", 8, -3, "NUMERIC(15,3)"}, {"double", 8, 0, "DOUBLE PRECISION"},
        {"smallint", 2, 0, "SMALLINT"},     {"blob", 8, 0, "BLOB"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TipoDeclarado(QLatin1String(c.tipo), c.largo, c.escala), QLatin1String(c.declarado)) << c.tipo;
    // The same rule from the other end: a real table is declared, and CamposTipos must rebuild its
    // declarations from the catalog, in column order. GRAMOS has the scale of three decimals that
    // the cases above pass by hand.
    Ejecutar(Sql("CREATE TABLE PESOS (CODIGO INTEGER, GRAMOS NUMERIC(15,3), FECHA DATE, NOTA BLOB SUB_TYPE 0)"));
    fb::Transaction tr(db_);
    QStringList tipos;
    for (const TColumnaTransferencia& c : CamposTipos(db_, tr, QStringLiteral("PESOS")))
        tipos << c.nombre + u' ' + c.tipo;
    EXPECT_EQ(tipos, (QStringList{QStringLiteral("CODIGO INTEGER"), QStringLiteral("GRAMOS NUMERIC(15,3)"),
                                  QStringLiteral("FECHA DATE"), QStringLiteral("NOTA BLOB")}));
}

// ---- The build from the store -------------------------------------------------------------------

class CreaBaseTransferencia : public prueba::PruebaBackroom {
protected:
    void SetUp() override {
        PruebaBackroom::SetUp();
        // Without a test server the rest of the preparation is left out, which is why each test on
        // this fixture starts with QUORVI_REQUIERE_SERVIDOR.
        if (!prueba::HayServidor())
            return;
        // Called from SetUp and not from a constructor, so a derived fixture's override is the one
        // that runs. It changes the store before any test starts a build.
        Preparar();
        // The install's "127.0.0.1" is this machine's server: the test's.
        qputenv("QUORVI_SERVIDOR_LOCAL", qgetenv("QUORVI_TEST_SERVIDOR"));
        basedatos::GenerarClavesFaltantes();
        // The quoted password replaces the administrator's generated one before the accounts are
        // created; stored afterwards, it would no longer match the account on the server.
        basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Administrador, kClaveConComillas);
        basedatos::CrearUsuariosBaseDatos(qEnvironmentVariable("QUORVI_TEST_SERVIDOR"), inst_.BaseTienda(),
                                          QStringLiteral("SYSDBA"), basedatos::ClaveMotor());
    }
    void TearDown() override {
        PruebaBackroom::TearDown();
        // The variable belongs to the process and not to the fixture, so it is cleared here to
        // keep the redirection from reaching the tests that run next.
        qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray());
    }
    // Rows of the store the copy must carry over as they are, or with their
    // nulls replaced.
    virtual void Preparar() {
        // The nulls are deliberate: FOTO, PRECIO_UNITARIO and FECHA_NACIMIENTO are the three
        // columns whose replacement values the first build test checks.
        for (const char* sql : {
                 "INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 2)",
                 "INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION, NIVEL) VALUES ('10', 'GRANOS', 1)",
                 "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, CLASIFICACION, FOTO, PRECIO_UNITARIO) "
                 "VALUES (10, 1, 'ARROZ', '10', NULL, NULL)",
                 "INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, FECHA_NACIMIENTO) VALUES ('800', 'ANA', NULL)",
                 "INSERT INTO FECHA_EXENCION_IVA (FEI_FECHA) VALUES ('2026-12-18')",
                 "INSERT INTO FECHA_EXENCION_IVA (FEI_FECHA) VALUES ('2027-03-19')",
                 // What a cashier's login at till 1 asks of the store.
                 "INSERT INTO CAJAXUSUARIOXTURNO (CAJA, USUARIO, TURNO) VALUES (1, 2, 1)",
                 "UPDATE CAJA SET CONSECUTIVO_FACTURA = '1'",
             })
            Ejecutar(QLatin1String(sql));
        // A password of 40 characters enciphered is far wider than 15.
        fb::Database db;
        db.Open(prueba::ConexionLocal(inst_.BaseTienda()));
        fb::Transaction tr(db);
        fb::Query q(db, tr,
                    Sql("INSERT INTO USUARIO (CODIGO, USUARIO, NOMBRES, CLAVE) VALUES (9, 'LARGA', 'LARGA', :C)"));
        // Bound as a parameter, so whatever characters the cipher produces need no quoting.
        q.ParamByName(QStringLiteral("C")) = Encriptar(kClave40);
        q.ExecQuery();
        // The build reads the store through another connection, which sees this row only once it
        // is committed.
        tr.Commit();
    }

    QString Carpeta() const { return inst_.administrador + QStringLiteral("/TSer"); }
    QString Ruta() const { return Carpeta() + QStringLiteral("/HT141226.PJQ"); }
    // The file as the server opens it.
    void AbrirArchivo(fb::Database& db) const { db.Open(prueba::ConexionServidor(Ruta())); }
    // Lists all the plain files of the folder, so comparing it with a single name also shows that
    // a build leaves no temporary file beside the result.
    QStringList Archivos() const { return QDir(Carpeta()).entryList(QDir::Files); }
    void Crear() {
        CrearDMGlobal();
        // Has to stay in scope until the file is built, because Hoy() on the next line takes the
        // date from it.
        plataforma::RelojFijo reloj(kMomento);
        CrearBaseTransferencia(DMGlobal().IBDtbGlobal(), Carpeta() + u'/' + NombreBaseTransferencia(plataforma::Hoy()));
    }
};

TEST_F(CreaBaseTransferencia, LlenaLasTablasConLasFilasDeLaTiendaYSusNulosReemplazados) {
    QUORVI_REQUIERE_SERVIDOR();
    Crear();
    Crear();  // the same day again: the file is replaced
    EXPECT_EQ(Archivos(), QStringList{QStringLiteral("HT141226.PJQ")});
    fb::Database ht;
    AbrirArchivo(ht);
    fb::Database& tienda = DMGlobal().IBDtbGlobal();
    const QStringList tablas = Tablas(ht);
    ASSERT_EQ(tablas.size(), 48);
    for (const QString& tabla : tablas) {
        // Both sides are counted table by table: one on the copy list must have as many rows as
        // the store, and one outside it must exist but be empty, hence the expected "0".
        const QString cuenta = QStringLiteral("SELECT COUNT(*) FROM ") + tabla;
        const QString esperado =
            TablasBaseTransferencia().contains(tabla) ? prueba::Valor(tienda, cuenta) : QStringLiteral("0");
        EXPECT_EQ(prueba::Valor(ht, cuenta), esperado) << tabla.toStdString();
    }
    EXPECT_EQ(prueba::Filas(ht, Sql("SELECT FEI_FECHA FROM FECHA_EXENCION_IVA ORDER BY 1"),
                            [](const fb::Field& f) { return f.AsDate().toString(Qt::ISODate); }),
              (QStringList{QStringLiteral("2026-12-18"), QStringLiteral("2027-03-19")}));
    // The product went in with a null photo and a null price. The copy must hold an empty blob,
    // not null and of length 0, and a price of 0.
    EXPECT_EQ(prueba::Filas(ht, Sql("SELECT FOTO IS NULL, OCTET_LENGTH(FOTO), PRECIO_UNITARIO FROM PRODUCTO "
                                    "WHERE CODIGO = 10")),
              QStringList{QStringLiteral("False|0|0")});
    // A null date has no empty counterpart, so it becomes 17 November 1858, the day from which
    // Firebird counts its dates, here at noon.
    EXPECT_EQ(prueba::Filas(ht, Sql("SELECT FECHA_NACIMIENTO FROM CLIENTE WHERE IDENTIFICACION = '800'"),
                            [](const fb::Field& f) { return f.AsDateTime().toString(Qt::ISODate); }),
              QStringList{QStringLiteral("1858-11-17T12:00:00")});
    // The layouts with their text, and the enciphered passwords whole.
    for (const char* sql : {"SELECT INDICE_PRIMARIO, CODIGO, CLASE, TEXTO FROM FORMAS ORDER BY INDICE_PRIMARIO",
                            "SELECT CODIGO, CLAVE FROM USUARIO ORDER BY CODIGO"}) {
        // Comparing the bytes in hexadecimal keeps character conversion out of the result and
        // makes a difference in enciphered text readable in the failure message.
        const auto texto = [](const fb::Field& f) { return QString::fromLatin1(f.AsBytes().toHex()); };
        const QStringList esperadas = prueba::Filas(tienda, Sql(sql), texto);
        // Two empty results would match each other, so the store must have rows for the comparison
        // to mean anything.
        EXPECT_FALSE(esperadas.isEmpty()) << sql;
        EXPECT_EQ(prueba::Filas(ht, Sql(sql), texto), esperadas) << sql;
    }
}

// The script kept USUARIO.CLAVE at 15 characters and the mail and provider
// passwords at 100, where the store keeps them enciphered in wider columns:
// the copy failed with a truncation.
TEST_F(CreaBaseTransferencia, CadaColumnaDeTextoEsTanAnchaComoLaDeLaTienda) {
    QUORVI_REQUIERE_SERVIDOR();
    Crear();
    fb::Database ht;
    AbrirArchivo(ht);
    fb::Database& tienda = DMGlobal().IBDtbGlobal();
    const QStringList deTienda = Tablas(tienda);
    for (const QString& tabla : Tablas(ht)) {
        // Tables that exist only in the file have no counterpart to measure against. The same goes
        // for columns, which the check on anchos.count skips further down.
        if (!deTienda.contains(tabla))
            continue;
        const std::map<QString, int> anchos = AnchosTexto(ht, tabla);
        for (const auto& [columna, ancho] : AnchosTexto(tienda, tabla))
            if (anchos.count(columna)) {
                // Wider is accepted and narrower is not: a store column of 256 copied into one of
                // 15 would fail here.
                EXPECT_GE(anchos.at(columna), ancho) << tabla.toStdString() << "." << columna.toStdString();
            }
    }
    // For the password the width must be equal and the column present in both, since at() throws
    // for a missing name, where the loop above would pass over it.
    EXPECT_EQ(AnchosTexto(ht, QStringLiteral("USUARIO")).at(QStringLiteral("CLAVE")),
              AnchosTexto(tienda, QStringLiteral("USUARIO")).at(QStringLiteral("CLAVE")));
}

// The till without network takes the file, carried to its TCaja folder, for
// its store database: it starts on it and a cashier logs in, the login's
// catalog copy reading the file.
TEST_F(CreaBaseTransferencia, UnaCajaSinRedIngresaConElArchivo) {
    QUORVI_REQUIERE_SERVIDOR();
    // File name and fixed clock both derive from this one value, so the till looks for the day the
    // file was named after. Ruta() does not serve here, as it is tied to kMomento.
    const QDate hoy = QDate::currentDate();
    plataforma::RelojFijo reloj(QDateTime(hoy, QTime(10, 0)));
    const QString nombre = NombreBaseTransferencia(hoy);
    CrearDMGlobal();
    CrearBaseTransferencia(DMGlobal().IBDtbGlobal(), Carpeta() + u'/' + nombre);
    LiberarDMGlobal();
    const QString llevado = inst_.caja + QStringLiteral("/TCaja/") + nombre;
    // QFile::copy does not overwrite, so success also shows that the till's folder held no file of
    // that name before.
    ASSERT_TRUE(QFile::copy(Carpeta() + u'/' + nombre, llevado));
    // The till opens its files with the embedded engine.
    qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray());
    {
        // The inner block ends the life of the registry object before TDMPrincipal is constructed
        // and reads the till's settings.
        plataforma::Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, true));
        r.EscribirCadena(QStringLiteral("Tipo"), QStringLiteral("L"));
    }
    TDMPrincipal dm;
    ASSERT_TRUE(dm.Iniciado()) << mensajes_.join(u'\n').toStdString();
    // Keeps the timer from firing while the login form runs its own events.
    dm.TmrFechas.stop();
    EXPECT_EQ(dm.ConexionAdmin().ruta, llevado);
    // DatosTurno is global, so it is reset before the shift is set. Shift 1 matches the
    // CAJAXUSUARIOXTURNO row of Preparar, which lets user 2 work at till 1.
    DatosTurno = TTurno();
    DatosTurno.Codigo = 1;
    int capturas = 0;
    // The hook holds a reference to the local counter, so it has to be removed, as done after the
    // login, before this test returns.
    TFrmPsEstInicio::InstalarCaptura([&capturas](TFrmPsEstInicio&) { ++capturas; });
    {
        TFrmPsEstInicio inicio;
        inicio.show();
        prueba::TeclearIngreso(inicio, QStringLiteral("CAJERO"), prueba::kClaveCajero);
    }
    TFrmPsEstInicio::InstalarCaptura({});
    EXPECT_EQ(capturas, 1) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // The user of the long password arrives able to log in.
    EXPECT_TRUE(ComprobarClaveUsuario(dm.IBDtbAdmin, dm.IBTranAdmin, QStringLiteral("LARGA"), kClave40, false));
    // The station's own database is a different file from the one carried over; finding ANA there
    // shows that the login copied the catalog out of it.
    fb::Database estacion;
    estacion.Open(dm.ConexionEstacion());
    EXPECT_EQ(prueba::Filas(estacion, Sql("SELECT NOMBRES FROM CLIENTE WHERE IDENTIFICACION = '800'")),
              QStringList{QStringLiteral("ANA")});
}

// ---- The screen ---------------------------------------------------------------------------------

TEST_F(CreaBaseTransferencia, LaPantallaCreaElArchivoDelDiaYLoReemplaza) {
    QUORVI_REQUIERE_SERVIDOR();
    plataforma::RelojFijo reloj(kMomento);
    auto* f = AbrirPantalla<TFrmPsCreaBaseTransferencia>(5249);
    ASSERT_NE(f, nullptr);
    auto& u = f->Controles();
    EXPECT_EQ(f->windowTitle(), u"Para caja sin red");
    EXPECT_EQ(u.cxTxtNombreConsolidado->text(), Carpeta());
    EXPECT_TRUE(u.LbMensaje->isHidden());
    // The first pass creates the file and the second finds it in place. Both must end with the
    // progress bar back at 0 and the label hidden, and give the same message.
    for (int vez = 0; vez < 2; ++vez) {
        u.BtnAceptar->click();
        EXPECT_EQ(u.cxProProcesoCopia->value(), 0);
        EXPECT_TRUE(u.LbMensaje->isHidden());
    }
    EXPECT_EQ(mensajes_, QStringList(2, QStringLiteral("Información | Archivo HT141226.PJQ creado!")));
    EXPECT_EQ(Archivos(), QStringList{QStringLiteral("HT141226.PJQ")});
}

TEST_F(CreaBaseTransferencia, UnArchivoAbiertoNoSeBorra) {
    QUORVI_REQUIERE_SERVIDOR();
    // A complete store database takes the place of the earlier file, so there is something to open
    // and, at the end, a known row to read.
    prueba::CopiarBase(prueba::Base::TiendaNueva, Ruta());
    plataforma::RelojFijo reloj(kMomento);
    auto* f = AbrirPantalla<TFrmPsCreaBaseTransferencia>(5249);
    ASSERT_NE(f, nullptr);
    {
        // The connection lives just for this block: open during the click, so that the deletion
        // fails, and closed before the file is read again below.
        fb::Database abierta;
        AbrirArchivo(abierta);
        f->Controles().BtnAceptar->click();
    }
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral(
                             "Información | No se puede borrar el archivo HT141226.PJQ. Verifique que no se en "
                             "encuentre en uso")});
    // The earlier file stays as it was.
    EXPECT_EQ(prueba::Valor(Ruta(), Sql("SELECT CODIGO FROM ALMACEN")), u"7");
}

// A build that failed left its half-filled file under the day's name, and
// the till opened it.
class TablaIncompleta : public CreaBaseTransferencia {
protected:
    // Replaces the base rows altogether. The store lacks one column that the copy asks for, so the
    // build fails after it has started and not at the connection.
    void Preparar() override { Ejecutar(Sql("ALTER TABLE FUNDACION DROP METODO_DONACION")); }
};

TEST_F(TablaIncompleta, UnaColumnaQueLaTiendaNoTieneDaErrorYNoDejaArchivo) {
    QUORVI_REQUIERE_SERVIDOR();
    plataforma::RelojFijo reloj(kMomento);
    auto* f = AbrirPantalla<TFrmPsCreaBaseTransferencia>(5249);
    ASSERT_NE(f, nullptr);
    f->Controles().BtnAceptar->click();
    // An ASSERT, because the checks that follow index the first message.
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | Error al generar archivo. Descripción del error:(")))
        << mensajes_[0].toStdString();
    EXPECT_TRUE(mensajes_[0].contains(QStringLiteral("METODO_DONACION"))) << mensajes_[0].toStdString();
    EXPECT_TRUE(mensajes_[0].endsWith(u')'));
    // Not even a partial file may remain: the till would take whatever carries the day's name for
    // its store.
    EXPECT_EQ(Archivos(), QStringList());
    EXPECT_EQ(f->Controles().cxProProcesoCopia->value(), 0);
}

}  // namespace
