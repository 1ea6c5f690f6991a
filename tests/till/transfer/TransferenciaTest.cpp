// The table-transfer engine, its column lists, the per-sale copy and the
// catalog refresh, on copies of the shared store and station files reached
// through the loopback server (external data sources need one).
#include "common/FncQuorvi.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Reloj.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/EntornoQt.h"
#include "tests/support/ServiciosPrueba.h"
#include "tests/support/TestSupport.h"
#include "till/lists/ArticulosGuardados.h"
#include "till/transfer/ActualizacionCatalogos.h"
#include "till/transfer/ColumnasTransferencia.h"
#include "till/transfer/FrmPsEstActualizaDatos.h"
#include "till/transfer/TablasTransferencia.h"
#include "till/transfer/TransferenciaVenta.h"
#include "till/transfer/TransferirTabla.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QThread>

#include <map>
#include <memory>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace {

// Checks what the transfer functions leave in the receiving database, row by row. Cases that need
// no server look at the column lists, the per-sale conditions and the source address. The rest use
// fixtures that extend one another: a store and a station are opened, then seeded with a catalog,
// many products and product-list data. A test writes one side with plain SQL, runs the transfer
// and reads the other side back. Copies by changes are compared with a whole copy into a fresh
// file. Case tables that share a station run in order, each on the state the previous one left.
QUORVI_ENTORNO(new prueba::EntornoQt);

// ---- Column lists -------------------------------------------------------------

TEST(ColumnasTransferencia, CuentasDeLasListas) {
    const struct {
        const char* tabla;
        const char* modo;
        size_t columnas;
        bool venta;
    } casos[] = {
        {"ALMACEN", "I", 109, false},
        {"CAJA", "I", 57, false},
        {"CAJA", "A", 29, false},
        {"CLIENTE", "C", 64, false},
        {"MOVIMIENTOM", "I", 63, false},
        {"MOVIMIENTOD", "I", 52, false},
        {"PARAMETROS_GENERALES", "I", 26, false},
        {"CUADERNO_CLIENTES", "I", 12, false},
        {"RESUMEND", "R", 26, true},
        {"RESUMEND_KIT", "I", 27, true},
        {"MOVIMIENTOD", "I", 50, true},
        {"MOVIMIENTOM", "I", 63, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tabla) + " " + c.modo + (c.venta ? " venta" : ""));
        const QString tabla = QString::fromLatin1(c.tabla);
        // With venta set, the per-sale function is asked and modo is ignored; it then serves just
        // to label the trace.
        const auto columnas =
            c.venta ? ColumnasTransferenciaVenta(tabla) : ColumnasTransferencia(tabla, QString::fromLatin1(c.modo));
        EXPECT_EQ(columnas.size(), c.columnas);
    }
    // The lists of every table the callers walk.
    for (const QStringList* lista : {&TablasCatalogo(), &TablasMovimiento()})
        for (const QString& tabla : *lista)
            EXPECT_FALSE(ColumnasTransferencia(tabla).empty()) << tabla.toStdString();
    // A table without a list gives an empty list, not an error. The engine is what turns this into
    // an exception, as UnaTablaQueFallaNoEscribeNada checks with this same table.
    EXPECT_TRUE(ColumnasTransferencia(QStringLiteral("CONSECUTIVO")).empty());
    // CLIENTE has a general list (64 columns in mode C) but takes no part in the per-sale copy, so
    // the two functions must not fall back on each other.
    EXPECT_TRUE(ColumnasTransferenciaVenta(QStringLiteral("CLIENTE")).empty());
    // The comparison covers the order as well as the names: the sale's MOVIMIENTOM comes first and
    // MOVIMIENTOD last.
    EXPECT_EQ(TablasVenta(), (QStringList{QStringLiteral("MOVIMIENTOM"), QStringLiteral("MOVIMIENTO_MODPAGOS"),
                                          QStringLiteral("MOVIMIENTO_BASES"), QStringLiteral("RESUMEND"),
                                          QStringLiteral("RESUMEND_KIT"), QStringLiteral("MOVIMIENTOD")}));
}

// LeerListaColumnas turns the text of a table declaration into name and type pairs. NOT NULL and
// DEFAULT are dropped, and a comma inside parentheses does not end a column: "B NUMERIC(15, 6)
// DEFAULT 0" gives the name B and the type NUMERIC(15,6).
TEST(ColumnasTransferencia, LimpiezaDeLaLista) {
    // The text mixes both kinds of line break, runs of spaces, a comma inside a type, and defaults
    // that are numbers, an empty text and quoted words, so each of these has to be skipped without
    // losing the next column.
    const auto columnas = LeerListaColumnas(QStringLiteral(
        "(A INTEGER NOT NULL,\r\n  B NUMERIC(15, 6) DEFAULT 0,   C VARCHAR(20) DEFAULT '', D SMALLINT DEFAULT 1,\n"
        " E CHAR(1) DEFAULT 'A', F DATE DEFAULT 'NOW')"));
    QStringList texto;
    // Name and type are joined by a bar so that one list comparison checks the number of columns,
    // their order and both parts of each.
    for (const auto& c : columnas)
        texto << c.nombre + u'|' + c.tipo;
    EXPECT_EQ(texto, (QStringList{QStringLiteral("A|INTEGER"), QStringLiteral("B|NUMERIC(15,6)"),
                                  QStringLiteral("C|VARCHAR(20)"), QStringLiteral("D|SMALLINT"),
                                  QStringLiteral("E|CHAR(1)"), QStringLiteral("F|DATE")}));
    // The CAJA list of updates keeps the till's code and numbering out.
    const auto a = ColumnasTransferencia(QStringLiteral("CAJA"), QStringLiteral("A"));
    // Mode A updates a row that already exists, so any of these columns in its list would
    // overwrite the till's own value with the store's. ModoAActualizaSoloLaFilaDeLaCaja checks the
    // same on real rows, where the station's number 55 survives the store's 9.
    for (const char* fuera : {"CODIGO", "CONSECUTIVO_FACTURA", "PESO_INVERSO", "PRUEBAS_FE", "CONSECUTIVO_DEVOLUCION"})
        EXPECT_TRUE(std::none_of(a.begin(), a.end(), [&](const auto& c) { return c.nombre == QLatin1String(fuera); }))
            << fuera;
    const auto resumen = ColumnasTransferenciaVenta(QStringLiteral("RESUMEND"));
    // Positions count from zero, so these are the 24th and 23rd of the 26 columns. A column
    // inserted or removed earlier in the list shifts both.
    EXPECT_EQ(resumen[23].nombre, QStringLiteral("NUMERO_FACTURA"));
    EXPECT_EQ(resumen[22].nombre, QStringLiteral("DTO_TRAN_ADICIONAL"));
}

// The type of a column as the station file declares it (dialect 1: DATE
// and TIMESTAMP are both timestamps, NUMERIC(15,x) a scaled double).
QString TipoDeclarado(const QString& tipo) {
    // Spaces go first, so that "NUMERIC(15, 6)" equals the "NUMERIC(15,6)" that the schema test
    // builds from the system tables. Types other than DATE pass through unchanged.
    QString t = tipo;
    t.remove(u' ');
    if (t == QLatin1String("DATE"))
        return QStringLiteral("TIMESTAMP");
    return t;
}

// The real schema is read once from the station's system tables and written in the same notation
// as the column lists. Every list is then compared with it by table and column name. The file is
// opened by a local connection, so this test runs without the server.
TEST(ColumnasTransferencia, CoincidenConLasTablasDeLaEstacion) {
    const QString carpeta = prueba::CarpetaPrueba();
    fb::Database db;
    db.Open(
        prueba::ConexionLocal(prueba::CopiarBase(prueba::Base::PlantillaCompleta, carpeta + QStringLiteral("/e.pjq"))));
    std::map<QString, std::map<QString, QString>> esquema;
    // Names in the system tables are padded with blanks, hence TRIM. COALESCE replaces nulls, so
    // each row splits into usable parts. The length is taken in characters where there is one,
    // since the byte length would be larger in a multi-byte character set.
    const QStringList filas = prueba::Filas(
        db, QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
                           "COALESCE(F.RDB$FIELD_SCALE, 0), COALESCE(F.RDB$FIELD_PRECISION, 0), "
                           "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) FROM RDB$RELATION_FIELDS RF "
                           "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$SYSTEM_FLAG = 0"));
    for (const QString& fila : filas) {
        const QStringList p = fila.split(u'|');
        const int tipo = p[2].toInt(), escala = p[3].toInt();
        // A precision that is null or 0 counts as 15, so a column with scale -6 and no recorded
        // precision reads as NUMERIC(15,6).
        const int precision = p[4].toInt() ? p[4].toInt() : 15;
        QString texto;
        // The scale is tested before the type because a scaled number is stored in an ordinary
        // integer or double: type 8 with scale -2 is a NUMERIC, not an INTEGER. Firebird keeps the
        // scale negative, hence the change of sign. A type without a branch becomes "tipo N", so
        // the failure shows its number.
        if (escala < 0)
            texto = QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(-escala);
        else if (tipo == 7)
            texto = QStringLiteral("SMALLINT");
        else if (tipo == 8)
            texto = QStringLiteral("INTEGER");
        else if (tipo == 35)
            texto = QStringLiteral("TIMESTAMP");
        else if (tipo == 14)
            texto = QStringLiteral("CHAR(%1)").arg(p[5]);
        else if (tipo == 37)
            texto = QStringLiteral("VARCHAR(%1)").arg(p[5]);
        else if (tipo == 261)
            texto = QStringLiteral("BLOB");
        else
            texto = QStringLiteral("tipo %1").arg(tipo);
        esquema[p[0]][p[1]] = texto;
    }
    // The ASSERT leaves just this lambda, so one missing table does not stop the comparison of the
    // others.
    const auto comparar = [&](const QString& tabla, const std::vector<TColumnaTransferencia>& columnas) {
        ASSERT_TRUE(esquema.count(tabla)) << tabla.toStdString();
        QStringList orden;
        for (const auto& c : columnas) {
            // Looking up a column the table lacks adds an empty text to the map, so a wrong name
            // shows up as a type mismatch with the table and column printed.
            EXPECT_EQ(TipoDeclarado(c.tipo), esquema[tabla][c.nombre]) << (tabla + u'.' + c.nombre).toStdString();
            orden << c.nombre;
        }
        // removeDuplicates returns how many entries it took out. It must be 0, because an INSERT
        // that names a column twice is refused.
        EXPECT_EQ(orden.removeDuplicates(), 0) << tabla.toStdString();
    };
    for (const QString& tabla : TablasConColumnas())
        comparar(tabla, ColumnasTransferencia(tabla));
    // The loop above asks for the default list of each table. The update list of CAJA and the
    // per-sale lists are different lists and need a comparison of their own.
    comparar(QStringLiteral("CAJA"), ColumnasTransferencia(QStringLiteral("CAJA"), QStringLiteral("A")));
    for (const QString& tabla : TablasVenta())
        comparar(tabla, ColumnasTransferenciaVenta(tabla));
    // The names and order of the lists as the station file holds the tables
    // are checked by the counts above; here a few exact positions.
    const auto almacen = ColumnasTransferencia(QStringLiteral("ALMACEN"));
    // comparar finds columns by name, so two swapped columns would pass it. These fixed positions
    // catch such a shift at both ends of ALMACEN and at the fifth column of USUARIO.
    EXPECT_EQ(almacen.front().nombre, QStringLiteral("CODIGO"));
    EXPECT_EQ(almacen.back().nombre, QStringLiteral("CONTINGENCIA_FEV"));
    const auto usuario = ColumnasTransferencia(QStringLiteral("USUARIO"));
    EXPECT_EQ(usuario[4].nombre + u' ' + usuario[4].tipo, QStringLiteral("CLAVE VARCHAR(100)"));
}

// The sale is copied while saving when the control is "S", the type is 'C' and neither of the last
// two values is "S". An empty value there counts as not "S", as the last row shows.
TEST(TransferenciaVenta, CondicionesDeLaCopiaAlGuardar) {
    // The first row is the one that copies, and each of the four false rows changes a single value
    // of it. A condition dropped from the function therefore fails on its own row.
    const struct {
        const char* control;
        char tipo;
        const char* fe;
        const char* fee;
        bool copia;
    } casos[] = {
        {"S", 'C', "N", "N", true},  {"N", 'C', "N", "N", false}, {"S", 'L', "N", "N", false},
        {"S", 'C', "S", "N", false}, {"S", 'C', "N", "S", false}, {"S", 'C', "", "", true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CopiarVentaAlGuardar(QString::fromLatin1(c.control), QChar(c.tipo), QString::fromLatin1(c.fe),
                                       QString::fromLatin1(c.fee)),
                  c.copia)
            << c.control << c.tipo << c.fe << c.fee;
}

// Source kind 1 gives the path of the file as it stands; kind 2 puts this machine's address before
// it. The port is written only when it differs from Firebird's default.
TEST(TransferirTabla, DireccionDeLaFuente) {
    const QString ruta = prueba::CarpetaPrueba() + QStringLiteral("/x.pjq");
    fb::Database origen;
    origen.Create(prueba::ConexionLocal(ruta));
    EXPECT_EQ(DireccionOrigen(origen, 1), ruta);
    // These variables belong to the whole process, so they are put back below. A later test that
    // reads them would otherwise still see these addresses.
    qputenv("QUORVI_IP_LOCAL", "127.0.0.1");
    const struct {
        const char* local;
        QString esperada;
    } casos[] = {
        {"127.0.0.1/3051", QStringLiteral("127.0.0.1/3051:") + ruta},
        {"127.0.0.1/3050", QStringLiteral("127.0.0.1:") + ruta},
        {"", QStringLiteral("127.0.0.1:") + ruta},
    };
    for (const auto& c : casos) {
        qputenv("QUORVI_SERVIDOR_LOCAL", c.local);
        EXPECT_EQ(DireccionOrigen(origen, 2), c.esperada) << c.local;
    }
    qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray());
    qunsetenv("QUORVI_IP_LOCAL");
    // Without the variable the address depends on the machine running the test, so all that can be
    // asked is that there is one.
    EXPECT_FALSE(DireccionIPLocal().isEmpty());
    origen.Drop();
}

// ---- Through the loopback server -------------------------------------------------

// The account's password carries quotes: neither breaks the statements.
const QString kClave = QStringLiteral("cla've\"15");

// Base of the tests that need the server. Each test gets its own copy of an installation, with
// tienda_ on the store file and estacion_ on the day's station file, so nothing a test writes
// reaches the shared files or the next test.
class Transferencia : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        // Without a server both connections stay closed. Each test therefore begins with
        // REQUIERE_SERVIDOR, before it touches either of them.
        if (!prueba::HayServidor())
            return;
        instalacion_ = prueba::CopiarInstalacion(carpeta_ + QStringLiteral("/maquina"));
        // The same password has to be known on both sides: here in the program's account store
        // and, just below, in the user created on the server. Changing one alone would make the
        // login fail.
        basedatos::GuardarClaveCuenta(basedatos::CuentaBaseDatos::Administrador, kClave);
        {
            fb::Database db;
            // Creating a user needs a connection to some database, so a scratch one is made and
            // dropped straight away. The user outlives it and may remain from an earlier run,
            // which is why the statement is CREATE OR ALTER. Doubling the quote makes the server
            // hold exactly the text of kClave.
            db.Create(prueba::ConexionServidor(carpeta_ + QStringLiteral("/cuentas.fdb")));
            db.ExecuteImmediate(QStringLiteral("CREATE OR ALTER USER QUORVIADMON PASSWORD '%1'")
                                    .arg(QString(kClave).replace(u'\'', QStringLiteral("''"))));
            db.Drop();
        }
        tienda_.Open(prueba::ConexionServidor(instalacion_.BaseTienda()));
        estacion_.Open(prueba::ConexionServidor(instalacion_.ArchivoDiario()));
    }
    void TearDown() override {
        estacion_.Close();
        tienda_.Close();
        PruebaConMensajes::TearDown();
    }
    static void Sql(fb::Database& db, const QString& sql) { db.ExecuteImmediate(sql); }
    // Trimming removes the blanks that pad CHAR columns, so expected values can be written
    // plainly. The price is that a test cannot see leading or trailing blanks through this helper.
    static QString Valor(fb::Database& db, const QString& sql) { return prueba::Valor(db, sql).trimmed(); }

    prueba::Instalacion instalacion_;
    fb::Database tienda_;
    fb::Database estacion_;
};

#define REQUIERE_SERVIDOR() QUORVI_REQUIERE_SERVIDOR()

// The fourth and fifth placeholders are an optional column and its value. They are filled together
// or left empty together; otherwise the column list and the values would differ in number.
const char* kResumen =
    "INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, SUBCODIGO, "
    "CLASE_CONCEPTO, CLASE_MOVIMIENTO, CANTIDAD, VR_UNITARIO%4) VALUES (1, '2026-12-16', 1, 2, 1, '222', 0, %1, 0, 2, "
    "'%2', %3, 1000%5)";

// A negative quantity is written with movement 'E', and zero or more with 'S'. Without an invoice
// the row has no NUMERO_FACTURA at all.
QString Resumen(int codigo, int cantidad, const QString& factura = {}) {
    // The single arg calls fill the lowest placeholder left, so their order is code, movement,
    // quantity. The last call fills the remaining two in one pass, and a percent sign inside the
    // invoice is not taken for a placeholder.
    return QString::fromLatin1(kResumen)
        .arg(codigo)
        .arg(cantidad < 0 ? QStringLiteral("E") : QStringLiteral("S"))
        .arg(cantidad)
        .arg(factura.isEmpty() ? QString() : QStringLiteral(", NUMERO_FACTURA"),
             factura.isEmpty() ? QString()
                               : QStringLiteral(", '%1'").arg(QString(factura).replace(u'\'', QStringLiteral("''"))));
}

// Mode R numbers the rows it copies from two counters in the store's DOCUMENTO table. Each counter
// goes up by one per copy, however many rows there are, and the rows of one direction share that
// number. A row with quantity 0 gets no document.
TEST_F(Transferencia, ModoRTomaUnNumeroDeEntradaYUnoDeSalida) {
    REQUIERE_SERVIDOR();
    int codigo = 1;
    // Codes 1 to 5 receive -2, 3, 0, -1 and 5 in turn. Codes 1 and 4 must end up with the entry
    // document, codes 2 and 5 with the exit one, and code 3 with none.
    for (int cantidad : {-2, 3, 0, -1, 5})
        Sql(estacion_, Resumen(codigo++, cantidad));
    const auto contador = [this](const char* tipo) {
        return Valor(tienda_,
                     QStringLiteral("SELECT CONSECUTIVO FROM DOCUMENTO WHERE TIPO = '%1'").arg(QLatin1String(tipo)))
            .toInt();
    };
    // The counters are read before the copy because their starting values come from the store
    // file; the test relies just on the difference.
    const int entradas = contador("EC"), salidas = contador("SC");
    TransferirTabla(estacion_, tienda_, QStringLiteral("RESUMEND"), 1, {}, QStringLiteral("R"));
    EXPECT_EQ(contador("EC"), entradas + 1);
    EXPECT_EQ(contador("SC"), salidas + 1);
    // The number is padded with zeros to eight digits after two blanks. A counter that stood at 41
    // gives "EC  00000042".
    const QString ec = QStringLiteral("EC  %1").arg(entradas + 1, 8, 10, QChar(u'0'));
    const QString sc = QStringLiteral("SC  %1").arg(salidas + 1, 8, 10, QChar(u'0'));
    EXPECT_EQ(prueba::Filas(tienda_, QStringLiteral("SELECT CODIGO_CONCEPTO, CANTIDAD, DOCUMENTO FROM RESUMEND "
                                                    "ORDER BY CODIGO_CONCEPTO")),
              (QStringList{QStringLiteral("1|-2|") + ec, QStringLiteral("2|3|") + sc, QStringLiteral("3|0|"),
                           QStringLiteral("4|-1|") + ec, QStringLiteral("5|5|") + sc}));
}

// Mode C adds the clients the store lacks and leaves the others as they are. Client 100 exists on
// both sides under different names, so an overwrite would show, and a plain insert would clash.
TEST_F(Transferencia, ModoCSoloInsertaClientesNuevos) {
    REQUIERE_SERVIDOR();
    Sql(tienda_, QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('100', 'EN LA TIENDA')"));
    Sql(estacion_, QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('100', 'EN LA CAJA')"));
    Sql(estacion_, QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('200', 'NUEVO')"));
    TransferirTabla(estacion_, tienda_, QStringLiteral("CLIENTE"), 1, {}, QStringLiteral("C"));
    EXPECT_EQ(prueba::Filas(tienda_, QStringLiteral("SELECT IDENTIFICACION, NOMBRES FROM CLIENTE ORDER BY 1")),
              (QStringList{QStringLiteral("100|EN LA TIENDA"), QStringLiteral("200|NUEVO")}));
}

TEST_F(Transferencia, TipoDosLeeLaEstacionPorLaDireccionDeEstaMaquina) {
    REQUIERE_SERVIDOR();
    qputenv("QUORVI_IP_LOCAL", "127.0.0.1");
    // The server of the tests may listen on another port than the default, so its own address and
    // port are used here rather than the bare IP.
    qputenv("QUORVI_SERVIDOR_LOCAL", qgetenv("QUORVI_TEST_SERVIDOR"));
    Sql(estacion_, QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('400', 'POR IP')"));
    // EXPECT_NO_THROW catches a failure and lets the test go on, so the two variables below are
    // reset in that case too.
    EXPECT_NO_THROW(TransferirTabla(estacion_, tienda_, QStringLiteral("CLIENTE"), 2, {}, QStringLiteral("C")));
    qunsetenv("QUORVI_IP_LOCAL");
    qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray());
    EXPECT_EQ(Valor(tienda_, QStringLiteral("SELECT NOMBRES FROM CLIENTE")), QStringLiteral("POR IP"));
}

// Mode A updates existing rows with the columns of its own list. Till 1 takes the store's
// description but keeps its number 55 and its 'S', since those columns are not in the list. Till 2
// stays whole because the condition names code 1.
TEST_F(Transferencia, ModoAActualizaSoloLaFilaDeLaCaja) {
    REQUIERE_SERVIDOR();
    Sql(tienda_, QStringLiteral("UPDATE CAJA SET DESCRIPCION = 'CAJA DE LA TIENDA', CONSECUTIVO_FACTURA = '9'"));
    // The second till is there for the condition: without it both rows would receive the store's
    // description.
    for (int caja : {1, 2})
        Sql(estacion_, QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION, CONSECUTIVO_FACTURA, PRUEBAS_FE) "
                                      "VALUES (%1, 'VIEJA', '55', 'S')")
                           .arg(caja));
    TransferirTabla(tienda_, estacion_, QStringLiteral("CAJA"), 1, CondicionCodigo(1), QStringLiteral("A"));
    EXPECT_EQ(prueba::Filas(estacion_, QStringLiteral("SELECT CODIGO, DESCRIPCION, CONSECUTIVO_FACTURA, PRUEBAS_FE "
                                                      "FROM CAJA ORDER BY 1")),
              (QStringList{QStringLiteral("1|CAJA DE LA TIENDA|55|S"), QStringLiteral("2|VIEJA|55|S")}));
}

TEST_F(Transferencia, NulosYCondiciones) {
    REQUIERE_SERVIDOR();
    // Numbers 0 (TARIFA_IVA stays null), dates 17/11/1858 12:00, texts ''.
    Sql(estacion_, QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO) "
                                  "VALUES (1, 'N-1', 1, 1, 2)"));
    // The two nulls are written out because a column that is merely left out takes its default
    // value, and the case would then not be tested.
    Sql(estacion_,
        QStringLiteral("INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, "
                       "SUBCODIGO, CLASE_CONCEPTO, TARIFA_IVA, VALOR_IVA) VALUES (1, 'N-1', 1, 7, 0, 2, NULL, NULL)"));
    TransferirTabla(estacion_, tienda_, QStringLiteral("MOVIMIENTOM"), 1, {}, QStringLiteral("I"));
    TransferirTabla(estacion_, tienda_, QStringLiteral("MOVIMIENTOD"), 1, {}, QStringLiteral("I"));
    // Three kinds of column are folded into one text. Joining with a null gives null in SQL, so a
    // TOTAL_IVA that arrived as null would empty the whole result and fail the comparison.
    EXPECT_EQ(Valor(tienda_, QStringLiteral("SELECT IIF(FECHA_VENCIMIENTO = CAST('1858-11-17 12:00:00' AS TIMESTAMP), "
                                            "'fecha', 'otra') || '|' || CAST(TOTAL_IVA AS INTEGER) || '|' || "
                                            "IIF(OBSERVACIONES_FACTURA = '', 'vacio', 'otro') FROM MOVIMIENTOM")),
              QStringLiteral("fecha|0|vacio"));
    // TARIFA_IVA goes through COALESCE because null is the value expected here and would otherwise
    // wipe out the joined text. The per-sale copy treats this column differently and writes 0.
    EXPECT_EQ(Valor(tienda_, QStringLiteral("SELECT COALESCE(CAST(TARIFA_IVA AS VARCHAR(20)), 'nulo') || '|' || "
                                            "CAST(VALOR_IVA AS INTEGER) || '|' || IIF(TEXTO = '', 'vacio', 'otro') "
                                            "FROM MOVIMIENTOD")),
              QStringLiteral("nulo|0|vacio"));

    // The condition given for ALMACEN is not applied; CAJA's is.
    Sql(tienda_, QStringLiteral("INSERT INTO ALMACEN (CODIGO, DESCRIPCION, IDENTIFICACION) VALUES (2, 'OTRA', '9')"));
    Sql(tienda_, QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (2, 'OTRA')"));
    TransferirTabla(tienda_, estacion_, QStringLiteral("ALMACEN"), 1, CondicionCodigo(1), QStringLiteral("I"));
    TransferirTabla(tienda_, estacion_, QStringLiteral("CAJA"), 1, CondicionCodigo(2), QStringLiteral("I"));
    EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT COUNT(*) FROM ALMACEN")), QStringLiteral("2"));
    EXPECT_EQ(prueba::Filas(estacion_, QStringLiteral("SELECT CODIGO FROM CAJA")), QStringList{QStringLiteral("2")});
}

// With CALCULO_BONO set to 'S', clients read from the store arrive with their sales taken off the
// bonus threshold: 500 less the sale of 200 leaves 300. Read from a transfer file, the same client
// keeps the stored 500.
TEST_F(Transferencia, ClientesDelProcedimientoDeBonoSalvoDeUnArchivoDeTransferencia) {
    REQUIERE_SERVIDOR();
    // The clock stands six days after the sale, so the result does not change with the day the
    // test is run.
    plataforma::RelojFijo reloj(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    Sql(tienda_, QStringLiteral("UPDATE ALMACEN SET CALCULO_BONO = 'S'"));
    Sql(tienda_, QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, DESCUENTO_BONO_APARTIR) "
                                "VALUES ('300', 'BONO', 500)"));
    Sql(tienda_, QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, CLIENTE, "
                                "FECHA, TOTAL_BRUTO, NUMERO_ESPERA) VALUES (1, 'B-1', 1, 1, 2, '300', '2026-12-10', "
                                "200, '')"));
    // The store is closed while its file is copied, since a copy of a database in use can catch it
    // halfway through a write. It is opened again before the cases need it.
    tienda_.Close();
    // The copy holds the same rows as the store, so the different results can only come from which
    // file is being read, not from its contents.
    const QString transferencia = instalacion_.caja + QStringLiteral("/TCaja/HT161226.PJQ");
    ASSERT_TRUE(QFile::copy(instalacion_.BaseTienda(), transferencia));
    tienda_.Open(prueba::ConexionServidor(instalacion_.BaseTienda()));
    fb::Database archivo;
    archivo.Open(prueba::ConexionServidor(transferencia));
    const struct {
        fb::Database* origen;
        const char* apartir;
    } casos[] = {{&tienda_, "300"}, {&archivo, "500"}};
    for (const auto& c : casos) {
        Sql(estacion_, QStringLiteral("DELETE FROM CLIENTE"));
        TransferirTabla(*c.origen, estacion_, QStringLiteral("CLIENTE"), 1, {}, QStringLiteral("I"));
        EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT CAST(DESCUENTO_BONO_APARTIR AS INTEGER) FROM CLIENTE")),
                  QLatin1String(c.apartir));
    }
}

// A control row already in the store takes three columns from the station: what was sent, the
// answer and the approval. A row the store lacks is inserted with its other columns as well.
TEST_F(Transferencia, ControlExistenteSoloCambiaEnvioRespuestaYAprobacion) {
    REQUIERE_SERVIDOR();
    Sql(tienda_, QStringLiteral("INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_CLASE, FCD_ENVIO, "
                                "FCD_APROBADO, FCD_TIPO_DOC, CAJA, NUMERO_FACTURA, TIPO_FACTURA) "
                                "VALUES ('D1', 20261216, 1, 'viejo', 0, 1, 1, 'F1', 1)"));
    // The class and the till also differ from the store's row (2 against 1). They must still read
    // 1 afterwards, which shows that the row was updated and not replaced.
    Sql(estacion_, QStringLiteral("INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_CLASE, FCD_ENVIO, "
                                  "FCD_RESPUESTA, FCD_APROBADO, FCD_TIPO_DOC, CAJA, NUMERO_FACTURA, TIPO_FACTURA) "
                                  "VALUES ('D1', 20261216, 2, 'nuevo', 'respuesta', 1, 1, 2, 'F1', 1)"));
    // This row names neither class, till, sent text nor answer. It reads back in the store as 0, 0
    // and two empty texts.
    Sql(estacion_, QStringLiteral("INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_APROBADO, FCD_TIPO_DOC, "
                                  "NUMERO_FACTURA, TIPO_FACTURA) VALUES ('D2', 20261216, 0, 1, 'F2', 1)"));
    TransferirTabla(estacion_, tienda_, QStringLiteral("FEL_CONTROL_DOCS"), 1, {}, QStringLiteral("I"));
    EXPECT_EQ(prueba::Filas(tienda_, QStringLiteral("SELECT NUMERO_FACTURA, FCD_CLASE, CAJA, FCD_ENVIO, FCD_RESPUESTA, "
                                                    "FCD_APROBADO FROM FEL_CONTROL_DOCS ORDER BY 1")),
              (QStringList{QStringLiteral("F1|1|1|nuevo|respuesta|1"), QStringLiteral("F2|0|0|||0")}));
}

// TransferirTabla reports a failure by throwing ErrorTransferencia, and the receiving table must
// then be as it was before the call. This holds both when the engine uses a transaction of its own
// and when the caller lends one.
TEST_F(Transferencia, UnaTablaQueFallaNoEscribeNada) {
    REQUIERE_SERVIDOR();
    // Without a list.
    try {
        TransferirTabla(tienda_, estacion_, QStringLiteral("CONSECUTIVO"), 1, {}, QStringLiteral("I"));
        // Reached just when no exception was thrown; without this line a silent success would pass
        // the test.
        ADD_FAILURE() << "sin error";
    } catch (const ErrorTransferencia& e) {
        EXPECT_TRUE(e.Mensaje().startsWith(QStringLiteral("Error transfiriendo datos a la caja:La tabla CONSECUTIVO")))
            << e.what();
    }
    // A failing row: the second store is already there; the first is not kept.
    Sql(tienda_, QStringLiteral("INSERT INTO ALMACEN (CODIGO, DESCRIPCION, IDENTIFICACION) VALUES (2, 'OTRA', '9')"));
    Sql(estacion_, QStringLiteral("INSERT INTO ALMACEN (CODIGO, DESCRIPCION, IDENTIFICACION) VALUES (2, 'YA', '9')"));
    // The first round passes no transaction and the second passes one owned by the caller. guarda
    // takes over the raw pointer, so the transaction is destroyed at the end of its round.
    for (fb::Transaction* propia : {static_cast<fb::Transaction*>(nullptr), new fb::Transaction(estacion_)}) {
        std::unique_ptr<fb::Transaction> guarda(propia);
        QString mensaje;
        try {
            TransferirTabla(tienda_, estacion_, QStringLiteral("ALMACEN"), 1, {}, QStringLiteral("I"), propia);
        } catch (const ErrorTransferencia& e) {
            mensaje = e.Mensaje();
        }
        EXPECT_TRUE(mensaje.startsWith(QStringLiteral("Error transfiriendo datos a la caja:")))
            << mensaje.toStdString();
        // The caller commits in spite of the error. Store 1, which could be inserted before the
        // clash on store 2, must already have been undone inside the caller's transaction, or this
        // commit would keep it.
        if (propia)
            propia->Commit();
        EXPECT_EQ(prueba::Filas(estacion_, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM ALMACEN")),
                  QStringList{QStringLiteral("2|YA")});
    }
    // The engine itself shows nothing to the user. It throws, and the caller decides what to say.
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// ---- A connection cut in the middle ---------------------------------------------

// A TCP relay (socat) in front of the loopback server, killed with every
// connection it holds after a given time.
class Relevo {
public:
    Relevo() : puerto_(prueba::PuertoLibre()) {
        const QString servidor = qEnvironmentVariable("QUORVI_TEST_SERVIDOR");
        const QString puertoServidor = servidor.mid(servidor.indexOf(u'/') + 1);
        // setsid runs in the child before socat starts and makes it the leader of a new process
        // group. With the fork option socat starts a child for each connection, and these stay in
        // the same group, so Cortar can end them together. Otherwise the open connections would
        // outlive the listener.
        proceso_.setChildProcessModifier([] { ::setsid(); });
        proceso_.start(QStringLiteral("socat"),
                       {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(puerto_),
                        QStringLiteral("TCP:127.0.0.1:") + puertoServidor});
        const QDeadlineTimer plazo(prueba::kEsperaMaxima);
        // socat needs a moment before it listens, and a connection tried earlier would be refused.
        // The wait ends at the deadline without an error, so a relay that never came up shows
        // later as a failed open.
        while (!prueba::AceptaConexiones("127.0.0.1", puerto_) && !plazo.hasExpired())
            QThread::msleep(10);
    }
    // The thread uses this object, so it is joined before the members go; destroying a std::thread
    // that is still joinable would also end the program. Cutting first means the relay dies even
    // if CortarEn was never called.
    ~Relevo() {
        Cortar();
        if (corte_.joinable())
            corte_.join();
        proceso_.waitForFinished(3000);
    }
    QString Servidor() const { return QStringLiteral("127.0.0.1/%1").arg(puerto_); }
    // Returns at once and cuts from another thread, so the copy can run meanwhile. Call it once
    // per object: assigning to a thread that is still joinable ends the program.
    void CortarEn(int milisegundos) {
        corte_ = std::thread([this, milisegundos] {
            std::this_thread::sleep_for(std::chrono::milliseconds(milisegundos));
            Cortar();
        });
    }
    void Cortar() {
        // A negative pid sends the signal to the whole process group. The test for a positive pid
        // matters, because processId is 0 when nothing runs and kill with 0 would hit the group of
        // the test program itself.
        if (const qint64 pid = proceso_.processId(); pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
    }

private:
    int puerto_;
    QProcess proceso_;
    std::thread corte_;
};

// The copy of a day's 100,000 payment-base rows is cut in the middle: on the
// program's connection to the receiving file, then on the external data
// source's. The receiving table stays as it was and the caller is told.
TEST_F(Transferencia, UnaConexionCortadaNoDejaNadaEscrito) {
    REQUIERE_SERVIDOR();
    const QString rutaOrigen = carpeta_ + QStringLiteral("/01151226.PJQ");
    prueba::CopiarBase(prueba::Base::PlantillaCompleta, rutaOrigen);
    {
        fb::Database origen;
        origen.Open(prueba::ConexionServidor(rutaOrigen));
        // The block runs inside the server, so the rows are made in one statement instead of
        // 100,000 calls. There must be enough of them for the copy to last beyond the cut; the
        // check on the duration below confirms it.
        origen.ExecuteImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100000) DO BEGIN "
                           "INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TARIFA, BASE, VALOR, TIPO_FACTURA) "
                           "VALUES (1, 'F' || :I, 19, :I, 0, 1); I = I + 1; END END"));
    }
    // This row was there before the copy. Finding it alone afterwards shows both that nothing was
    // added and that nothing already present was lost.
    Sql(estacion_, QStringLiteral("INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TARIFA, BASE, VALOR) "
                                  "VALUES (1, 'YA', 5, 1, 1)"));
    const QString rutaDestino = instalacion_.ArchivoDiario();
    for (const bool cortaFuente : {false, true}) {
        SCOPED_TRACE(cortaFuente ? "fuente externa" : "conexion al destino");
        Relevo relevo;
        // Takes the usual connection with its credentials and changes just the address, so that it
        // passes through the relay.
        const auto porRelevo = [&](const QString& ruta) {
            fb::Conexion c = prueba::ConexionServidor(ruta);
            c.ruta = relevo.Servidor() + u':' + ruta;
            return c;
        };
        fb::Database origen, destino;
        // One side goes through the relay and the other goes straight to the server. Both are
        // opened before the timer starts, so the cut falls within the transfer and not within the
        // login.
        origen.Open(cortaFuente ? porRelevo(rutaOrigen) : prueba::ConexionServidor(rutaOrigen));
        destino.Open(cortaFuente ? prueba::ConexionServidor(rutaDestino) : porRelevo(rutaDestino));
        const auto inicio = std::chrono::steady_clock::now();
        relevo.CortarEn(300);
        QString mensaje;
        try {
            TransferirTabla(origen, destino, QStringLiteral("MOVIMIENTO_BASES"), 1, {}, QStringLiteral("I"));
        } catch (const ErrorTransferencia& e) {
            mensaje = e.Mensaje();
        }
        const auto duracion = std::chrono::steady_clock::now() - inicio;
        // A copy that finished before the 300 ms would have met no cut, and the checks after it
        // would prove nothing.
        EXPECT_GT(duracion, std::chrono::milliseconds(300)) << "la copia terminó antes del corte";
        EXPECT_TRUE(mensaje.startsWith(QStringLiteral("Error transfiriendo datos a la caja:")))
            << mensaje.toStdString();
        try {
            // Closing a connection whose other end is gone may fail. That error says nothing about
            // the copy, so it is dropped.
            destino.Close();
        } catch (const fb::Error&) {
        }
        // Once the server has given up the cut attachment, the first row's key is free again.
        {
            // F1 is the first key the copy writes, and until the server undoes the cut transaction
            // that key is taken. An insert that succeeds shows it is free. It is rolled back so
            // that the next round and the check below find the table with just its original row.
            fb::Transaction tr(estacion_);
            estacion_.ExecuteImmediate(tr, QStringLiteral("INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, "
                                                          "TARIFA, BASE, VALOR) VALUES (1, 'F1', 19, 1, 0)"));
            tr.Rollback();
        }
        EXPECT_EQ(prueba::Filas(estacion_, QStringLiteral("SELECT NUMERO_FACTURA FROM MOVIMIENTO_BASES")),
                  QStringList{QStringLiteral("YA")});
    }
}

// ---- The per-sale copy ---------------------------------------------------------

class TransferenciaVentaServidor : public Transferencia {
protected:
    // A sale of positive quantities in the station, written in tr as the save does.
    void EscribirVenta(fb::Transaction& tr, const QString& factura) {
        // The sale is spread over the six tables of the per-sale copy. Doubling the quote lets an
        // invoice such as FAC'1 sit inside the SQL text.
        const QString f = QString(factura).replace(u'\'', QStringLiteral("''"));
        // Both detail rows hold 7 in TF_DTO_TOTAL_TRAN and 'S' in IVA_EXCLUIDO, so a test can tell
        // that these two values do not travel. The second row has null tax columns, to show what
        // the copy makes of a null.
        const QStringList sentencias = {
            QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, FECHA, TOTAL_NETO) "
                           "VALUES (1, '%1', 1, 1, 2, '2026-12-16', 3000)"),
            QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, VALOR) "
                           "VALUES (1, '%1', 1, 1, 3000)"),
            QStringLiteral("INSERT INTO MOVIMIENTO_BASES (ALMACEN, NUMERO_FACTURA, TARIFA, BASE, VALOR) "
                           "VALUES (1, '%1', 19, 2521, 479)"),
            Resumen(1, 2, factura),
            Resumen(2, 1, factura),
            QStringLiteral(
                "INSERT INTO RESUMEND_KIT (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, "
                "CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CODIGO_CONCEPTO_KIT, "
                "SUBCODIGO_KIT, CLASE_CONCEPTO_KIT, CANTIDAD, NUMERO_FACTURA) VALUES (1, '2026-12-16', 1, 2, "
                "1, '222', 0, 1, 0, 2, 'S', 5, 0, 2, 2, '%1')"),
            QStringLiteral("INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, "
                           "CLASE_CONCEPTO, CANTIDAD, TF_DTO_TOTAL_TRAN, IVA_EXCLUIDO) VALUES (1, '%1', 1, 1, 0, 2, 2, "
                           "7, 'S')"),
            QStringLiteral(
                "INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, "
                "CLASE_CONCEPTO, CANTIDAD, TF_DTO_TOTAL_TRAN, IVA_EXCLUIDO, TARIFA_IVA, VALOR_IVA) VALUES (1, "
                "'%1', 2, 2, 0, 2, 1, 7, 'S', NULL, NULL)"),
        };
        // The two Resumen statements already contain the invoice and have no placeholder left.
        // Calling arg on such a text makes Qt print a warning, hence the test.
        for (const QString& s : sentencias)
            estacion_.ExecuteImmediate(tr, s.contains(QLatin1String("%1")) ? s.arg(f) : s);
        // Another document of the day, which the copy leaves alone.
        estacion_.ExecuteImmediate(tr, Resumen(9, 4, QStringLiteral("OTRA")));
    }
    int Contador(const char* tipo) {
        return Valor(tienda_,
                     QStringLiteral("SELECT CONSECUTIVO FROM DOCUMENTO WHERE TIPO = '%1'").arg(QLatin1String(tipo)))
            .toInt();
    }
};

// The sale is written in the station and copied to the store before anything is committed. The
// document number is taken in the same step, and the two RESUMEND rows share it.
TEST_F(TransferenciaVentaServidor, LaVentaLlegaConSuDocumentoEnLaMismaTransaccion) {
    REQUIERE_SERVIDOR();
    const QString factura = QStringLiteral("FAC'1");  // a quote neither breaks nor changes the statements
    const int entradas = Contador("EC"), salidas = Contador("SC");
    {
        // One transaction covers both databases, so a single commit or rollback decides for both.
        // It also lets the copy read the rows just written in the station, which another
        // transaction could not see before the commit.
        fb::Transaction tr(estacion_, tienda_);
        EscribirVenta(tr, factura);
        ASSERT_TRUE(TransferirVentaDesdeCaja(estacion_, tienda_, factura, tr, MostrarAviso))
            << mensajes_.join(u'\n').toStdString();
        tr.Commit();
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    // The sale has positive quantities alone, so no entry document is used, and the exit counter
    // goes up by one for its two rows.
    EXPECT_EQ(Contador("EC"), entradas);
    EXPECT_EQ(Contador("SC"), salidas + 1);
    const QString sc = QStringLiteral("SC  %1").arg(salidas + 1, 8, 10, QChar(u'0'));
    // The station also holds a row with code 9 under the invoice OTRA. It is missing from the
    // expected list because the copy takes the rows of one invoice.
    EXPECT_EQ(prueba::Filas(tienda_, QStringLiteral("SELECT CODIGO_CONCEPTO, NUMERO_FACTURA, DOCUMENTO FROM RESUMEND "
                                                    "ORDER BY 1")),
              (QStringList{QStringLiteral("1|FAC'1|") + sc, QStringLiteral("2|FAC'1|") + sc}));
    EXPECT_EQ(Valor(tienda_, QStringLiteral("SELECT NUMERO_FACTURA FROM RESUMEND_KIT")), factura);
    EXPECT_EQ(prueba::Filas(tienda_, QStringLiteral("SELECT CONSECUTIVO, COALESCE(TF_DTO_TOTAL_TRAN, 0), "
                                                    "TRIM(COALESCE(IVA_EXCLUIDO, '')) FROM MOVIMIENTOD ORDER BY 1")),
              (QStringList{QStringLiteral("1|0|"), QStringLiteral("2|0|")}));
    // Every number null in the station is 0 in the store, TARIFA_IVA too.
    EXPECT_EQ(
        Valor(tienda_, QStringLiteral("SELECT IIF(TARIFA_IVA = 0, 'cero', COALESCE(CAST(TARIFA_IVA AS VARCHAR(20)), "
                                      "'nulo')) || '|' || IIF(VALOR_IVA = 0, 'cero', 'otro') FROM MOVIMIENTOD "
                                      "WHERE CONSECUTIVO = 2")),
        QStringLiteral("cero|cero"));
    for (const char* tabla : {"MOVIMIENTOM", "MOVIMIENTO_MODPAGOS", "MOVIMIENTO_BASES"})
        EXPECT_EQ(
            Valor(tienda_,
                  QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NUMERO_FACTURA = 'FAC''1'").arg(QLatin1String(tabla))),
            QStringLiteral("1"))
            << tabla;
}

// Rolling back the caller's transaction must leave the sale's tables empty on both sides. A copy
// that committed anything by itself would leave rows in the store.
TEST_F(TransferenciaVentaServidor, DeshechaConLaTransaccionDelGuardado) {
    REQUIERE_SERVIDOR();
    {
        fb::Transaction tr(estacion_, tienda_);
        EscribirVenta(tr, QStringLiteral("FAC-2"));
        ASSERT_TRUE(TransferirVentaDesdeCaja(estacion_, tienda_, QStringLiteral("FAC-2"), tr, MostrarAviso));
        tr.Rollback();
    }
    for (const QString& tabla : TablasVenta()) {
        EXPECT_EQ(Valor(tienda_, QStringLiteral("SELECT COUNT(*) FROM ") + tabla), QStringLiteral("0"))
            << tabla.toStdString();
        EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT COUNT(*) FROM ") + tabla), QStringLiteral("0"))
            << tabla.toStdString();
    }
}

// The clash is on MOVIMIENTOM: the store already has the header of FAC-3, and that is the first
// table of the per-sale list. The copy returns false instead of throwing and reports through the
// function it was given; undoing the work is left to the caller.
TEST_F(TransferenciaVentaServidor, UnaFilaQueFallaDetieneLaCopiaYLoDiceUnaVez) {
    REQUIERE_SERVIDOR();
    // The store already holds the payment row: the sale's copy must not be half made.
    Sql(tienda_, QStringLiteral("INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO) "
                                "VALUES (1, 'FAC-3', 1, 1, 2)"));
    fb::Transaction tr(estacion_, tienda_);
    EscribirVenta(tr, QStringLiteral("FAC-3"));
    EXPECT_FALSE(TransferirVentaDesdeCaja(estacion_, tienda_, QStringLiteral("FAC-3"), tr, MostrarAviso));
    tr.Rollback();
    // An ASSERT, because the next line reads the first message. Exactly one is expected: the
    // tables after the failing one must not add messages of their own.
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | Error transfiriendo datos desde la caja:")))
        << mensajes_[0].toStdString();
    EXPECT_EQ(Valor(tienda_, QStringLiteral("SELECT COUNT(*) FROM MOVIMIENTO_MODPAGOS")), QStringLiteral("0"));
}

// ---- The catalog refresh -----------------------------------------------------------

class Actualizacion : public Transferencia {
protected:
    void SetUp() override {
        Transferencia::SetUp();
        // The return in the base SetUp leaves just that method, so the server has to be checked
        // again before the closed store is used.
        if (!prueba::HayServidor())
            return;
        Sql(tienda_, QStringLiteral("UPDATE CAJA SET VER_IMAGEN = 'N', DESCRIPCION = 'CAJA UNO'"));
        Sql(tienda_, QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('100', 'CLIENTE')"));
        Sql(tienda_, QStringLiteral("INSERT INTO ESTRUCTURA_CLASIFICACION (NIVEL, NUMERO_DIGITOS) VALUES (1, 1)"));
        Sql(tienda_, QStringLiteral("INSERT INTO CLASIFICACION (CODIGO, DESCRIPCION) VALUES ('5', 'PANES')"));
        Sql(tienda_, QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, TIPO, CLASIFICACION, FOTO) "
                                    "VALUES (10, 1, 'PAN', 'N', '5', 'pan.jpg')"));
    }
    // Runs one refresh and keeps what it reports. The labels and the progress are cleared first,
    // so they describe this call and not the sum of several. The option is numbered as in the
    // dialog: 1 is everything, 2 products, 3 clients.
    bool Actualizar(fb::Database& estacion, qint16 opcion, QString* error = nullptr) {
        QString texto;
        etiquetas_.clear();
        avance_ = 0;
        TAvanceActualizacion avance;
        avance.etiqueta = [this](const QString& t) { etiquetas_ << t; };
        avance.avance = [this](int n) { avance_ += n; };
        const bool bien = ActualizarCatalogos(tienda_, estacion, opcion, 1, 1, texto, avance);
        if (error)
            *error = texto;
        // A refresh that fails must say why: false with an empty text is an error in itself.
        EXPECT_TRUE(bien || !texto.isEmpty());
        return bien;
    }
    QStringList etiquetas_;
    int avance_ = 0;
};

TEST_F(Actualizacion, TodoYSoloProductos) {
    REQUIERE_SERVIDOR();
    QString error;
    ASSERT_TRUE(Actualizar(estacion_, 1, &error)) << error.toStdString();
    // A full refresh gives 38 labels, and its progress steps add up to 36 × 6 + 10 = 226. Checking
    // both catches a table that was skipped as well as a step that was not reported.
    EXPECT_EQ(etiquetas_.size(), 38);
    EXPECT_EQ(etiquetas_.value(1), QStringLiteral("Transfiriendo datos hacia caja: Cajas"));
    EXPECT_EQ(etiquetas_.last(), QStringLiteral("Actualización filnalizada"));
    EXPECT_EQ(avance_, 36 * 6 + 10);
    EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT DESCRIPCION FROM CAJA")), QStringLiteral("CAJA UNO"));
    // The photo is null in the station though the store has pan.jpg. COALESCE is needed because a
    // null would turn the whole joined text into null.
    EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT NOMBRE || '|' || COALESCE(FOTO, 'sin foto') FROM PRODUCTO")),
              QStringLiteral("PAN|sin foto"));
    EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT NOMBRES FROM CLIENTE")), QStringLiteral("CLIENTE"));

    // "Solo productos": the other catalogs keep what the station holds.
    Sql(estacion_, QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('999', 'SOLO EN LA CAJA')"));
    Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET NOMBRE = 'PAN NUEVO'"));
    // Option 2 writes the new product name and leaves the clients alone: the count of 2 is client
    // 100 from the first refresh plus 999, which exists just in the station.
    ASSERT_TRUE(Actualizar(estacion_, 2, &error)) << error.toStdString();
    EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), QStringLiteral("2"));
    EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT NOMBRE FROM PRODUCTO")), QStringLiteral("PAN NUEVO"));
    EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT COUNT(*) FROM CAJA")), QStringLiteral("1"));

    // A till that shows product images receives every column.
    Sql(tienda_, QStringLiteral("UPDATE CAJA SET VER_IMAGEN = 'S'"));
    ASSERT_TRUE(Actualizar(estacion_, 1, &error)) << error.toStdString();
    EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT NOMBRE || '|' || FOTO FROM PRODUCTO")),
              QStringLiteral("PAN NUEVO|pan.jpg"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// A station file named PRUEBASFE.PJQ already has its till row. The refresh updates that row, so
// the description comes from the store while the number 77 and the 'S' remain.
TEST_F(Actualizacion, ElArchivoDePruebasActualizaSuCaja) {
    REQUIERE_SERVIDOR();
    // The station is closed so that its file is whole when it is copied, then reopened on the
    // copy. From here estacion_ points at the new file.
    estacion_.Close();
    const QString pruebas = instalacion_.caja + QStringLiteral("/BaseDeDatos/PRUEBASFE.PJQ");
    ASSERT_TRUE(QFile::copy(instalacion_.ArchivoDiario(), pruebas));
    estacion_.Open(prueba::ConexionServidor(pruebas));
    Sql(estacion_, QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION, CONSECUTIVO_FACTURA, PRUEBAS_FE) "
                                  "VALUES (1, 'PRUEBAS', '77', 'S')"));
    QString error;
    ASSERT_TRUE(Actualizar(estacion_, 1, &error)) << error.toStdString();
    EXPECT_EQ(prueba::Filas(estacion_, QStringLiteral("SELECT DESCRIPCION, CONSECUTIVO_FACTURA, PRUEBAS_FE FROM CAJA")),
              QStringList{QStringLiteral("CAJA UNO|77|S")});
}

// The refresh is all or nothing. After a complete first run, a trigger makes the inserts into
// TURNO fail, and the station must keep what the first run left, in that table and in the others.
TEST_F(Actualizacion, UnaTablaQueFallaDejaLaCajaComoEstaba) {
    REQUIERE_SERVIDOR();
    QString error;
    ASSERT_TRUE(Actualizar(estacion_, 1, &error)) << error.toStdString();
    // TURNO refuses every row the refresh writes.
    Sql(estacion_, QStringLiteral("CREATE EXCEPTION QV_PRUEBA 'turno rechazado'"));
    Sql(estacion_, QStringLiteral("CREATE TRIGGER QV_PRUEBA_TURNO FOR TURNO BEFORE INSERT AS BEGIN "
                                  "EXCEPTION QV_PRUEBA; END"));
    // A change waiting in another table makes a partial refresh visible: if tables were saved one
    // at a time, the new client name could stay in the station.
    Sql(tienda_, QStringLiteral("UPDATE CLIENTE SET NOMBRES = 'CAMBIADO'"));
    EXPECT_FALSE(Actualizar(estacion_, 1, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error transfiriendo datos a la caja:"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("turno rechazado"))) << error.toStdString();
    EXPECT_FALSE(etiquetas_.contains(QStringLiteral("Actualización filnalizada")));
    // The last label names the table that failed, so the refresh stopped there and did not go on
    // to the rest.
    EXPECT_EQ(etiquetas_.last(), QStringLiteral("Transfiriendo datos hacia caja: Turnos"));
    EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT NOMBRES FROM CLIENTE")), QStringLiteral("CLIENTE"));
    EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT COUNT(*) FROM TURNO")), QStringLiteral("1"));
}

// ---- The login's copy by changes ---------------------------------------------------

// The login's copy into a station that keeps its record, beside a whole copy
// into a fresh station file made from the same template.
class CopiaIngreso : public Actualizacion {
protected:
    void SetUp() override {
        Actualizacion::SetUp();
        if (!prueba::HayServidor())
            return;
        // A second client, so that the client table has more than one row to compare and, later,
        // to empty.
        Sql(tienda_, QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('200', 'OTRO')"));
        // Many products, so that a whole copy cannot pass for a copy by changes.
        Sql(tienda_, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < %1) DO BEGIN "
                                    "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, TIPO, CLASIFICACION, REFERENCIA) "
                                    "VALUES (:I, 0, 'PRODUCTO ' || :I, 'N', '5', 'R' || :I); I = I + 1; END END")
                         .arg(100 + kProductos));
    }
    // The codes run from 100 to 3099. With product 10 of the base fixture that makes 3001, the
    // kProductos + 1 that a later test expects.
    static constexpr int kProductos = 3000;

    bool Copiar(fb::Database& estacion, QString* error = nullptr) {
        QString texto;
        const bool bien = TransferirCatalogosIngreso(tienda_, estacion, true, false, 1, 1, texto);
        if (error)
            *error = texto;
        return bien;
    }
    // Every catalog table of the station by the copy's columns, sorted.
    static std::map<QString, QStringList> Catalogos(fb::Database& estacion) {
        // The rows are sorted because a SELECT without ORDER BY promises no order, and a copy by
        // changes stores rows in another sequence than a whole one. Two maps are equal when each
        // table holds the same rows.
        std::map<QString, QStringList> tablas;
        for (const QString& tabla : TablasCatalogo()) {
            // The columns are those of the transfer list, so a station column that the copy does
            // not handle cannot cause a difference.
            QStringList filas = prueba::Filas(
                estacion, QStringLiteral("SELECT %1 FROM %2")
                              .arg(UnirColumnas(ColumnasTransferencia(tabla), QStringLiteral(", ")), tabla));
            filas.sort();
            tablas[tabla] = filas;
        }
        return tablas;
    }
    // What a whole copy into a fresh station file leaves.
    std::map<QString, QStringList> CopiaEntera() {
        // A new file for each call, entera1.pjq, entera2.pjq and so on. It holds no record of an
        // earlier copy, so every row has to be brought, which makes it the reference for the copy
        // by changes.
        const QString ruta = carpeta_ + QStringLiteral("/entera%1.pjq").arg(++enteras_);
        prueba::CopiarBase(prueba::Base::PlantillaCompleta, ruta);
        fb::Database fresca;
        fresca.Open(prueba::ConexionServidor(ruta));
        QString error;
        EXPECT_TRUE(Copiar(fresca, &error)) << error.toStdString();
        return Catalogos(fresca);
    }
    // The station's products rewritten since versiones was taken.
    static int Reescritas(fb::Database& estacion, const std::map<QString, QString>& versiones) {
        // RDB$RECORD_VERSION changes when a row is written by another transaction. A product
        // counts when its key is new or its version differs from the one noted before. Deleted
        // rows are not counted, since the loop walks the rows that exist now.
        int reescritas = 0;
        for (const QString& fila : prueba::Filas(
                 estacion, QStringLiteral("SELECT CODIGO || '-' || SUBCODIGO, RDB$RECORD_VERSION FROM PRODUCTO"))) {
            const QStringList p = fila.split(u'|');
            const auto v = versiones.find(p[0]);
            reescritas += v == versiones.end() || v->second != p[1];
        }
        return reescritas;
    }
    static std::map<QString, QString> Versiones(fb::Database& estacion) {
        std::map<QString, QString> versiones;
        for (const QString& fila : prueba::Filas(
                 estacion, QStringLiteral("SELECT CODIGO || '-' || SUBCODIGO, RDB$RECORD_VERSION FROM PRODUCTO"))) {
            const QStringList p = fila.split(u'|');
            versiones[p[0]] = p[1];
        }
        return versiones;
    }
    int enteras_ = 0;
};

TEST_F(CopiaIngreso, IgualAUnaCopiaEnteraTrasCadaCambio) {
    REQUIERE_SERVIDOR();
    QString error;
    ASSERT_TRUE(Copiar(estacion_, &error)) << error.toStdString();
    ASSERT_EQ(Catalogos(estacion_), CopiaEntera());
    // A transaction of the store that is open while a copy reads, committed after.
    fb::Transaction abierta(tienda_);
    // The cases share one station and one store, so each starts from what the previous ones left,
    // and moving or removing one can alter the counts of those after it. The number of rewritten
    // products shows how the copy worked, which equal contents alone would not.
    const struct {
        const char* caso;
        std::function<void()> cambio;
        int reescritas;  // station products written again; -1: every one
    } casos[] = {
        {"nada", [] {}, 0},
        {"altas",
         [this] {
             for (int c : {9001, 9002, 9003})
                 Sql(tienda_, QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, TIPO, CLASIFICACION) "
                                             "VALUES (%1, 0, 'NUEVO', 'N', '5')")
                                  .arg(c));
         },
         3},
        {"cambios",
         [this] {
             Sql(tienda_,
                 QStringLiteral("UPDATE PRODUCTO SET NOMBRE = 'OTRO', REFERENCIA = NULL WHERE CODIGO IN (101, 102)"));
         },
         2},
        {"bajas", [this] { Sql(tienda_, QStringLiteral("DELETE FROM PRODUCTO WHERE CODIGO BETWEEN 200 AND 204")); }, 0},
        {"altas dispersas",
         [this] {
             // Seventy codes a thousand apart, from 100000 to 169000, so that the new keys do not
             // lie next to one another.
             Sql(tienda_, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 70) DO BEGIN "
                                         "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, TIPO, CLASIFICACION) VALUES "
                                         "(100000 + :I * 1000, 0, 'LEJOS', 'N', '5'); I = I + 1; END END"));
         },
         70},
        {"bajas dispersas",
         [this] {
             // The codes divisible by 2000 are 100000, 102000 and so on, 35 of the 70. Deleting
             // them must not cause the 35 between them to be written again.
             Sql(tienda_, QStringLiteral("DELETE FROM PRODUCTO WHERE CODIGO >= 100000 AND MOD(CODIGO, 2000) = 0"));
         },
         0},
        {"cambio de clave",
         [this] { Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET CODIGO = 8000 WHERE CODIGO = 300")); }, 1},
        {"claves intercambiadas",
         [this] {
             // The swap goes through code -1 because the key does not allow two products with the
             // same code. Both keys still exist afterwards, so the change shows in the contents
             // and not in the list of keys: two rows rewritten.
             Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET CODIGO = -1 WHERE CODIGO = 400"));
             Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET CODIGO = 400 WHERE CODIGO = 401"));
             Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET CODIGO = 401 WHERE CODIGO = -1"));
         },
         2},
        {"tabla vaciada", [this] { Sql(tienda_, QStringLiteral("DELETE FROM CLIENTE")); }, 0},
        {"abierta durante la copia",
         [&abierta, this] {
             // The change is made but not committed, so this copy cannot see it and writes
             // nothing. The next case commits it and expects one rewritten row. A copy that noted
             // just the highest transaction number it had seen would miss it, as this transaction
             // began before that copy.
             abierta.StartTransaction();
             fb::Ejecutar(tienda_, abierta, QStringLiteral("UPDATE PRODUCTO SET NOMBRE = 'TARDE' WHERE CODIGO = 500"));
         },
         0},
        {"confirmada después", [&abierta] { abierta.Commit(); }, 1},
        {"cambiada en la caja",
         [this] { Sql(estacion_, QStringLiteral("UPDATE PRODUCTO SET NOMBRE = 'LOCAL' WHERE CODIGO = 600")); }, -1},
        {"borrada en la caja", [this] { Sql(estacion_, QStringLiteral("DELETE FROM PRODUCTO WHERE CODIGO = 700")); },
         -1},
        {"muchas",
         [this] {
             // From 2200 to 3099 there are 900 products, and exactly those must be written. A
             // large change is still no reason to copy the whole table.
             Sql(tienda_,
                 QStringLiteral("UPDATE PRODUCTO SET PRECIO_UNITARIO = 10 WHERE CODIGO BETWEEN 2200 AND 3099"));
         },
         900},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The versions are noted before the change, because some cases alter the station itself.
        // Only then come the copy, the reference and the count.
        const auto antes = Versiones(estacion_);
        c.cambio();
        ASSERT_TRUE(Copiar(estacion_, &error)) << error.toStdString();
        const auto esperado = CopiaEntera();
        EXPECT_EQ(Catalogos(estacion_), esperado);
        const int reescritas = Reescritas(estacion_, antes);
        // A value of -1 stands for a row altered or deleted in the station. The copy then writes
        // the whole product table again, so the expected number is its size in the reference copy.
        EXPECT_EQ(reescritas, c.reescritas < 0 ? int(esperado.at(QStringLiteral("PRODUCTO")).size()) : c.reescritas);
    }
    EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), QStringLiteral("0"));
    // A table no copy wrote again keeps the one transaction of its first.
    EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT COUNT(*) FROM COPIA_CATALOGO_TRANSACCION WHERE TABLA = 'TURNO'")),
              QStringLiteral("1"));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// The station keeps a record of what it has copied, and this record must be saved or undone
// together with the rows. The test compares both after a copy that fails halfway.
TEST_F(CopiaIngreso, UnaFallaAMitadDejaLaCajaYSuRegistroComoEstaban) {
    REQUIERE_SERVIDOR();
    QString error;
    ASSERT_TRUE(Copiar(estacion_, &error)) << error.toStdString();
    const auto catalogos = Catalogos(estacion_);
    const QString registro = QStringLiteral(
        "SELECT C.TABLA, C.MARCA, C.FILAS, T.TRANSACCION FROM COPIA_CATALOGO C JOIN COPIA_CATALOGO_TRANSACCION T ON "
        "T.TABLA = C.TABLA ORDER BY 1, 4");
    const QStringList registrado = prueba::Filas(estacion_, registro);
    // Comparing two empty results later would prove nothing, so the record must hold something
    // now.
    ASSERT_FALSE(registrado.isEmpty());
    // The products change, then a later table refuses its rows.
    Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET NOMBRE = 'A MEDIAS' WHERE CODIGO < 150"));
    Sql(tienda_, QStringLiteral("DELETE FROM PRODUCTO WHERE CODIGO = 160"));
    // TURNO has to change in the store, since a table without changes is not written again and the
    // trigger would then not fire.
    Sql(tienda_, QStringLiteral("UPDATE TURNO SET NOMBRE = 'CAMBIADO'"));
    Sql(estacion_, QStringLiteral("CREATE EXCEPTION QV_PRUEBA 'rechazado'"));
    Sql(estacion_, QStringLiteral("CREATE TRIGGER QV_PRUEBA_TURNO FOR TURNO BEFORE INSERT AS BEGIN "
                                  "EXCEPTION QV_PRUEBA; END"));
    EXPECT_FALSE(Copiar(estacion_, &error));
    EXPECT_TRUE(error.contains(QLatin1String("rechazado"))) << error.toStdString();
    EXPECT_EQ(Catalogos(estacion_), catalogos);
    // A record that had moved forward while the rows were undone would make the next copy take
    // those changes as done. The copy after the trigger is dropped confirms that they all still
    // arrive.
    EXPECT_EQ(prueba::Filas(estacion_, registro), registrado);
    // Once the table takes rows again, the next copy brings it all.
    Sql(estacion_, QStringLiteral("DROP TRIGGER QV_PRUEBA_TURNO"));
    ASSERT_TRUE(Copiar(estacion_, &error)) << error.toStdString();
    EXPECT_EQ(Catalogos(estacion_), CopiaEntera());
}

// The day's station file begins as a copy of a template that already holds the catalogs and the
// record of their copy. The first login then has to bring just what changed since, and the
// template is brought up to date afterwards.
TEST_F(CopiaIngreso, ElPrimerIngresoDelDiaParteDeLaPlantilla) {
    REQUIERE_SERVIDOR();
    // Yesterday's first login kept the template current.
    const QString plantilla = carpeta_ + QStringLiteral("/QVESTPS.PJQ");
    prueba::CopiarBase(prueba::Base::PlantillaCompleta, plantilla);
    QString error;
    {
        // The database is closed at the end of this block, before its file is copied below.
        fb::Database db;
        db.Open(prueba::ConexionServidor(plantilla));
        ASSERT_TRUE(ActualizarCatalogosPlantilla(tienda_, db, 1, 1, error)) << error.toStdString();
    }
    Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET NOMBRE = 'HOY' WHERE CODIGO = 120"));
    Sql(tienda_, QStringLiteral("DELETE FROM PRODUCTO WHERE CODIGO = 130"));
    Sql(tienda_, QStringLiteral("UPDATE CAJA SET DESCRIPCION = 'CAJA HOY'"));
    // Today's station file is a copy of it.
    const QString hoy = carpeta_ + QStringLiteral("/hoy.pjq");
    ASSERT_TRUE(QFile::copy(plantilla, hoy));
    fb::Database estacion;
    estacion.Open(prueba::ConexionServidor(hoy));
    const auto antes = Versiones(estacion);
    // Confirms that the template brought all 3001 products along, so that the single rewritten row
    // further down means something.
    ASSERT_EQ(antes.size(), size_t(kProductos + 1));
    QString texto;
    TBajasCatalogos bajas;
    // bajas receives the keys that this copy found gone from the store. They are handed to the
    // template's update later on.
    ASSERT_TRUE(TransferirCatalogosIngreso(tienda_, estacion, false, false, 1, 1, texto, {}, &bajas))
        << texto.toStdString();
    const auto esperado = CopiaEntera();
    EXPECT_EQ(Catalogos(estacion), esperado);
    // Of the two product changes, the new name of 120 rewrites one row and the removal of 130
    // rewrites none.
    EXPECT_EQ(Reescritas(estacion, antes), 1);
    EXPECT_EQ(Valor(estacion, QStringLiteral("SELECT DESCRIPCION FROM CAJA")), QStringLiteral("CAJA HOY"));
    // The template, brought up to date with the keys the day's file found
    // gone, and a key the store took again meanwhile.
    ASSERT_EQ(bajas.value(QStringLiteral("PRODUCTO")).claves.size(), size_t(1));
    EXPECT_EQ(bajas.value(QStringLiteral("PRODUCTO")).claves[0].value(0).toInt(), 130);
    // Product 130 is in the list of removed keys but exists again by the time the template is
    // updated. It must end up in the template: the store as it is now counts, not the earlier
    // list.
    Sql(tienda_, QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, TIPO, CLASIFICACION) VALUES "
                                "(130, 0, 'DE NUEVO', 'N', '5')"));
    fb::Database db;
    db.Open(prueba::ConexionServidor(plantilla));
    ASSERT_TRUE(ActualizarCatalogosPlantilla(tienda_, db, 1, 1, error, bajas)) << error.toStdString();
    EXPECT_EQ(Catalogos(db), CopiaEntera());
    EXPECT_EQ(Valor(db, QStringLiteral("SELECT NOMBRE FROM PRODUCTO WHERE CODIGO = 130")), QStringLiteral("DE NUEVO"));
}

// ---- The product list after the copy ------------------------------------------------

// The capture's product list made from a kept list by the copy's changes,
// beside the list read whole from the same station file.
class ListaIngreso : public CopiaIngreso {
protected:
    void SetUp() override {
        CopiaIngreso::SetUp();
        if (!prueba::HayServidor())
            return;
        // UPDATE OR INSERT works whether or not the store file already has unit 0, so the test
        // does not depend on it.
        Sql(tienda_, QStringLiteral("UPDATE OR INSERT INTO UNIDAD (CODIGO, NOMBRE, SIGLA, TIPO) VALUES (0, 'PIEZA', "
                                    "'PZ', 'Unidad') MATCHING (CODIGO)"));
        // Codes that are not multiples of 3 get a barcode, so 100 has '77100' and 102 has none.
        // The barcode order is thus tested with empty values too. The next statement makes the
        // products whose FACTURABLE is still null saleable as well.
        Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET FACTURABLE = 'S', CODIGO_BARRAS = '77' || CODIGO WHERE "
                                    "MOD(CODIGO, 3) > 0"));
        Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET FACTURABLE = 'S' WHERE FACTURABLE IS NULL"));
        // Names that tie but for case or trailing blanks, a kit of two products.
        Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET NOMBRE = 'PAR' WHERE CODIGO IN (150, 151)"));
        Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET NOMBRE = 'par ' WHERE CODIGO = 152"));
        Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET NOMBRE = 'PAR' || ASCII_CHAR(9) WHERE CODIGO = 153"));
        Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET TIPO = 'K' WHERE CODIGO = 160"));
        Sql(tienda_, QStringLiteral("UPDATE OR INSERT INTO KIT_PLANTILLAM (CODIGO_KIT, SUBCODIGO_KIT) VALUES (160, 0) "
                                    "MATCHING (CODIGO_KIT, SUBCODIGO_KIT)"));
        for (const char* fila : {"(160, 0, 161, 0, 1, 2, 100)", "(160, 0, 162, 0, 1, 1, 50.5)"})
            Sql(tienda_, QStringLiteral("INSERT INTO KIT_PLANTILLA (CODIGO_KIT, SUBCODIGO_KIT, CODIGO_CONCEPTO, "
                                        "SUBCODIGO, CLASE, CANTIDAD, VALOR) VALUES ") +
                             QLatin1String(fila));
        imagen_ = carpeta_ + QStringLiteral("/01.LST");
    }
    // This version also returns the changes the copy made, which Preparar needs. Having the same
    // name, it hides the inherited Copiar inside this fixture; CopiaEntera goes on using the
    // inherited one.
    bool Copiar(fb::Database& estacion, TCambiosCatalogos& cambios, QString* error = nullptr) {
        QString texto;
        const bool bien =
            TransferirCatalogosIngreso(tienda_, estacion, true, false, 1, 1, texto, {}, nullptr, &cambios);
        if (error)
            *error = texto;
        return bien;
    }
    // The list guardados made for the station, taken as the capture takes it.
    static void Tomada(TArticulosGuardados& guardados, fb::Database& estacion, datos::TDataSetCompacto& d) {
        // The fields are defined before Tomar fills the data set. Tomar must return true here, so
        // a test that expects a prepared list fails at this point if there is none.
        DefinirCamposArticulos(d);
        fb::Transaction tr(estacion);
        QStringList errores;
        ASSERT_TRUE(guardados.Tomar(estacion, tr, d, errores));
        EXPECT_TRUE(errores.isEmpty());
        tr.Commit();
    }
    // The reference for the comparisons: the same fields, filled by reading the station directly
    // without any kept list.
    static void Entera(fb::Database& estacion, datos::TDataSetCompacto& d) {
        DefinirCamposArticulos(d);
        fb::Transaction tr(estacion);
        QStringList errores;
        LeerArticulos(estacion, tr, d, errores);
        tr.Commit();
    }
    // Every value of both in every order, the searches by typing and by key.
    static void Iguales(datos::TDataSetCompacto& lista, datos::TDataSetCompacto& fresca) {
        // The rows are compared position by position in the unsorted order too. Products with
        // equal names must therefore come in the same order in both lists, not merely in some
        // valid order.
        for (const char* orden : {"", "NOMBRE", "CODIGO_BARRAS", "REFERENCIA"}) {
            SCOPED_TRACE(orden);
            lista.SetOrden(QLatin1String(orden));
            fresca.SetOrden(QLatin1String(orden));
            ASSERT_EQ(lista.RecordCount(), fresca.RecordCount());
            // Every difference is counted but only the first five are printed, so a shifted row
            // does not fill the output with thousands of lines.
            int distintos = 0;
            for (int f = 0; f < fresca.RecordCount(); ++f)
                for (int c = 0; c < fresca.FieldCount(); ++c)
                    if (!datos::ValoresIdenticos(lista.ValorVisible(f, c), fresca.ValorVisible(f, c)) &&
                        ++distintos <= 5)
                        ADD_FAILURE() << "row " << f << " " << fresca.Fields(c).FieldName().toStdString() << " is "
                                      << lista.ValorVisible(f, c).toString().toStdString() << ", expected "
                                      << fresca.ValorVisible(f, c).toString().toStdString();
            EXPECT_EQ(distintos, 0);
            // The empty order has no column to search by, so the searches are left out for it.
            if (*orden == 0)
                continue;
            // Some of these texts are found in certain cases and not in others. Both lists have to
            // agree on whether there is a match, and the position is compared when there is one.
            for (const char* texto : {"P", "PAR", "par\t", "PRODUCTO 2", "77", "R1", "NUEVO", "ZZ"}) {
                const bool hallada = lista.LocalizarInicio(QLatin1String(orden), QLatin1String(texto));
                EXPECT_EQ(hallada, fresca.LocalizarInicio(QLatin1String(orden), QLatin1String(texto))) << texto;
                if (hallada) {
                    EXPECT_EQ(lista.RecNo(), fresca.RecNo()) << texto;
                }
            }
        }
        // Product 10 has subcode 1 and the others 0. Several of these products are missing or
        // added in some cases, so agreement on not finding them is tested as well.
        for (int codigo : {10, 101, 150, 160, 9001, 3099}) {
            const QVariantList clave = {codigo, codigo == 10 ? 1 : 0};
            const bool hallada = lista.Locate(QStringLiteral("CODIGO;SUBCODIGO"), clave);
            EXPECT_EQ(hallada, fresca.Locate(QStringLiteral("CODIGO;SUBCODIGO"), clave)) << codigo;
            if (hallada) {
                EXPECT_EQ(lista.RecNo(), fresca.RecNo()) << codigo;
            }
        }
    }
    QString imagen_;
};

// Preparar makes the product list after a copy, either from a kept list plus the changes or by
// reading the station whole, and says which way it went. The test fixes both the way taken and the
// contents, since a full read would also give a correct list and hide the difference.
TEST_F(ListaIngreso, PorLosCambiosDeLaCopiaIgualALaLeidaEntera) {
    REQUIERE_SERVIDOR();
    using Forma = TArticulosGuardados::Forma;
    // Held by pointer so that it can be replaced in mid-test. A new object has nothing in memory,
    // like a program just started, and must find its list in the image file.
    auto programa = std::make_unique<TArticulosGuardados>();
    TCambiosCatalogos cambios;
    QString error;
    ASSERT_TRUE(Copiar(estacion_, cambios, &error)) << error.toStdString();
    EXPECT_EQ(programa->Preparar(estacion_, cambios, imagen_), Forma::Entera);
    const struct {
        const char* caso;
        std::function<void()> cambio;
        Forma forma;
        bool otroPrograma;  // the list from the image file, nothing in memory
    } casos[] = {
        {"nada", [] {}, Forma::PorCambios, false},
        {"altas que empatan",
         [this] {
             // The closing parenthesis is cut off and the remaining values added: "(9001, 0,
             // 'PAR')" becomes "(9001, 0, 'PAR', 'N', '5', 'S')". The names tie with existing ones
             // except for case or trailing blanks, one sorts early and one is null.
             for (const char* fila : {"(9001, 0, 'PAR')", "(9002, 0, 'Par')", "(9003, 0, 'AAA PRIMERO')",
                                      "(9004, 0, NULL)", "(9005, 1, 'PAR  ')"})
                 Sql(tienda_, QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, TIPO, CLASIFICACION, "
                                             "FACTURABLE) VALUES ") +
                                  QLatin1String(fila).chopped(1) + QStringLiteral(", 'N', '5', 'S')"));
         },
         Forma::PorCambios, true},
        {"nombres y precios",
         [this] {
             Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET NOMBRE = 'ZZ ULTIMO', PRECIO_UNITARIO = 7 WHERE CODIGO "
                                         "IN (101, 150)"));
             Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET CODIGO_BARRAS = NULL, REFERENCIA = 'R1' WHERE CODIGO = "
                                         "151"));
         },
         Forma::PorCambios, false},
        {"bajas", [this] { Sql(tienda_, QStringLiteral("DELETE FROM PRODUCTO WHERE CODIGO BETWEEN 200 AND 204")); },
         Forma::PorCambios, true},
        {"deja de venderse",
         [this] { Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET FACTURABLE = 'N' WHERE CODIGO = 300")); },
         Forma::PorCambios, false},
        {"otra unidad",
         [this] { Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET SUBCODIGO = 1 WHERE CODIGO IN (301, 9002)")); },
         Forma::PorCambios, false},
        {"cambio de código",
         [this] { Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET CODIGO = 8000 WHERE CODIGO = 302")); },
         Forma::PorCambios, true},
        {"componente del kit",
         [this] { Sql(tienda_, QStringLiteral("UPDATE KIT_PLANTILLA SET VALOR = 75.25 WHERE CODIGO_CONCEPTO = 161")); },
         Forma::PorCambios, false},
        {"nombre de una unidad",
         [this] { Sql(tienda_, QStringLiteral("UPDATE UNIDAD SET NOMBRE = 'PIEZAS' WHERE CODIGO = 0")); },
         Forma::Entera, false},
        {"tras la unidad",
         [this] { Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET NOMBRE = 'X' WHERE CODIGO = 400")); },
         Forma::PorCambios, true},
        {"cambiada en la caja",
         [this] { Sql(estacion_, QStringLiteral("UPDATE PRODUCTO SET NOMBRE = 'LOCAL' WHERE CODIGO = 600")); },
         Forma::Entera, false},
        {"muchas",
         [this] {
             // From 1000 to 2999 that is 2000 products, well over half the list, and it is still
             // expected to be made by changes.
             Sql(tienda_,
                 QStringLiteral("UPDATE PRODUCTO SET PRECIO_UNITARIO = 10 WHERE CODIGO BETWEEN 1000 AND 2999"));
         },
         Forma::PorCambios, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        c.cambio();
        ASSERT_TRUE(Copiar(estacion_, cambios, &error)) << error.toStdString();
        // The object is replaced after the copy and before Preparar, so the changes have to be
        // applied to the list read from the image that the previous round left.
        if (c.otroPrograma)
            programa = std::make_unique<TArticulosGuardados>();
        TArticulosGuardados& usada = *programa;
        // Two cases call for a full read: the new name of a unit, and a product altered in the
        // station itself. The case after the unit shows that the next list is made by changes
        // again.
        EXPECT_EQ(usada.Preparar(estacion_, cambios, imagen_), c.forma);
        datos::TDataSetCompacto lista, fresca;
        Tomada(usada, estacion_, lista);
        Entera(estacion_, fresca);
        Iguales(lista, fresca);
        // Taken once: a second capture reads whole.
        datos::TDataSetCompacto otra;
        DefinirCamposArticulos(otra);
        fb::Transaction tr(estacion_);
        QStringList errores;
        EXPECT_FALSE(usada.Tomar(estacion_, tr, otra, errores));
    }
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

// An image is used only if it is intact and belongs to the state just before the last copy.
// Otherwise the list is read whole, and in each case its contents must be right.
TEST_F(ListaIngreso, UnaImagenDanadaOAjenaSeLeeEntera) {
    REQUIERE_SERVIDOR();
    using Forma = TArticulosGuardados::Forma;
    TCambiosCatalogos cambios;
    QString error;
    ASSERT_TRUE(Copiar(estacion_, cambios, &error)) << error.toStdString();
    {
        TArticulosGuardados guardados;
        ASSERT_EQ(guardados.Preparar(estacion_, cambios, imagen_), Forma::Entera);
    }
    QFile f(imagen_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray buena = f.readAll();
    f.close();
    const QString vieja = carpeta_ + QStringLiteral("/vieja.LST");
    ASSERT_TRUE(QFile::copy(imagen_, vieja));
    // The damaged files are all made from the bytes in buena. A null array means that no file is
    // left at all, which is different from an empty file.
    const struct {
        const char* caso;
        std::function<QByteArray()> imagen;  // a null array: no file
        Forma forma;
    } casos[] = {
        {"buena", [&] { return buena; }, Forma::PorCambios},
        {"sin archivo", [] { return QByteArray(); }, Forma::Entera},
        {"un byte cambiado",
         [&] {
             QByteArray b = buena;
             // One bit of the byte in the middle is flipped, so the length stays the same and the
             // damage has to be noticed from the contents.
             b[b.size() / 2] = char(b[b.size() / 2] ^ 0x20);
             return b;
         },
         Forma::Entera},
        {"cortada", [&] { return buena.left(buena.size() - 100); }, Forma::Entera},
        {"solo la cabecera", [&] { return buena.left(12); }, Forma::Entera},
        {"de una copia anterior",
         [&] {
             // This file is undamaged but was made after the first copy. Each round copies again
             // before using it, so it no longer matches the station and must not be taken as a
             // starting point.
             QFile v(vieja);
             return v.open(QIODevice::ReadOnly) ? v.readAll() : QByteArray();
         },
         Forma::Entera},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The station's own image, made after the last copy, then replaced.
        Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET PRECIO_UNITARIO = PRECIO_UNITARIO + 1 WHERE CODIGO = 120"));
        TArticulosGuardados antes;
        ASSERT_TRUE(Copiar(estacion_, cambios, &error)) << error.toStdString();
        antes.Preparar(estacion_, cambios, imagen_);
        // Waits until antes has finished with the image, so that nothing is written over the bytes
        // put in its place below.
        antes.Esperar();
        const QByteArray imagen = c.imagen();
        // The first case keeps the file antes has just made. The bytes in buena date from the
        // first copy and would be out of date by now.
        if (std::string(c.caso) != "buena") {
            QFile::remove(imagen_);
            if (!imagen.isNull()) {
                QFile g(imagen_);
                ASSERT_TRUE(g.open(QIODevice::WriteOnly));
                g.write(imagen);
            }
        }
        // A change made after the image gives the copy something to report, so a list made by
        // changes differs from the image itself.
        Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET NOMBRE = 'OTRO NOMBRE' WHERE CODIGO = 121"));
        ASSERT_TRUE(Copiar(estacion_, cambios, &error)) << error.toStdString();
        // A new object, so the image file is the only kept list it can start from.
        TArticulosGuardados guardados;
        EXPECT_EQ(guardados.Preparar(estacion_, cambios, imagen_), c.forma);
        datos::TDataSetCompacto lista, fresca;
        Tomada(guardados, estacion_, lista);
        Entera(estacion_, fresca);
        Iguales(lista, fresca);
    }
    // The bytes of another data set's image are refused too.
    datos::TDataSetCompacto otra;
    // An image carries the fields of its own data set. This one has a single field, so loading it
    // into the product list must fail instead of filling part of it.
    otra.AddField(QStringLiteral("CODIGO"), datos::ftInteger);
    otra.CreateDataSet();
    datos::TDataSetCompacto lista;
    DefinirCamposArticulos(lista);
    EXPECT_THROW(lista.CargarImagen(otra.Imagen()), datos::ErrorDatos);
    EXPECT_THROW(lista.CargarImagen(buena.left(40)), datos::ErrorDatos);
    // After a refused image the data set is still closed, so no half-loaded list can be used.
    EXPECT_FALSE(lista.Active());
}

// The same idea as with the template's catalogs, now for its product list. At the end of a day the
// list is saved for the template, and the next day's station, a copy of that template, starts from
// it.
TEST_F(ListaIngreso, ElPrimerIngresoDelDiaParteDeLaImagenDeLaPlantilla) {
    REQUIERE_SERVIDOR();
    using Forma = TArticulosGuardados::Forma;
    const QString plantilla = carpeta_ + QStringLiteral("/QVESTPS.PJQ");
    const QString imagenPlantilla = carpeta_ + QStringLiteral("/QVESTPS.LST");
    prueba::CopiarBase(prueba::Base::PlantillaCompleta, plantilla);
    QString error;
    // Yesterday: the template's list made whole once.
    {
        fb::Database db;
        db.Open(prueba::ConexionServidor(plantilla));
        TCambiosCatalogos cambios;
        ASSERT_TRUE(ActualizarCatalogosPlantilla(tienda_, db, 1, 1, error, {}, &cambios)) << error.toStdString();
        TArticulosGuardados ayer;
        // No image path is given, so this leaves no file from which the first day could start.
        ASSERT_EQ(ayer.Preparar(db, cambios, {}, {}), Forma::Entera);
    }
    // Two days are needed: the first finds no image and reads whole, and the second uses the one
    // saved at the end of the first. Day 1 renames product 121 and deletes 131; day 2 does so with
    // 122 and 132.
    for (int dia = 1; dia <= 2; ++dia) {
        SCOPED_TRACE(dia);
        Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET NOMBRE = 'DIA %1' WHERE CODIGO = %2").arg(dia).arg(120 + dia));
        Sql(tienda_, QStringLiteral("DELETE FROM PRODUCTO WHERE CODIGO = %1").arg(130 + dia));
        const QString hoy = carpeta_ + QStringLiteral("/dia%1.pjq").arg(dia);
        // The template is closed at this point, since db below belongs to the previous round. On
        // the second day the copy includes what that round wrote.
        ASSERT_TRUE(QFile::copy(plantilla, hoy));
        fb::Database estacion;
        estacion.Open(prueba::ConexionServidor(hoy));
        TBajasCatalogos bajas;
        TCambiosCatalogos cambios;
        ASSERT_TRUE(TransferirCatalogosIngreso(tienda_, estacion, false, false, 1, 1, error, {}, &bajas, &cambios))
            << error.toStdString();
        TArticulosGuardados guardados;
        // The first day the template has no image yet.
        EXPECT_EQ(guardados.Preparar(estacion, cambios, imagen_, imagenPlantilla),
                  dia == 1 ? Forma::Entera : Forma::PorCambios);
        datos::TDataSetCompacto lista, fresca;
        Tomada(guardados, estacion, lista);
        Entera(estacion, fresca);
        Iguales(lista, fresca);
        // A product changed between the day's copy and the template's.
        Sql(tienda_, QStringLiteral("UPDATE PRODUCTO SET PRECIO_UNITARIO = %1 WHERE CODIGO = 140").arg(dia));
        fb::Database db;
        db.Open(prueba::ConexionServidor(plantilla));
        TCambiosCatalogos cambiosPlantilla;
        // The price of product 140 changed after the station's copy, so the template now differs
        // from the station. Saving the day's list as it is would be wrong; the changes reported
        // here have to be applied to it first.
        ASSERT_TRUE(ActualizarCatalogosPlantilla(tienda_, db, 1, 1, error, bajas, &cambiosPlantilla))
            << error.toStdString();
        ASSERT_TRUE(guardados.GuardarParaPlantilla(db, cambiosPlantilla, imagenPlantilla));
        guardados.Esperar();
        // The template's image is the template's list.
        datos::TDataSetCompacto deLaImagen, dePlantilla;
        DefinirCamposArticulos(deLaImagen);
        TOrigenArticulos origen;
        // Read back from the file, the image must name the same origin that the template gives for
        // itself, and hold the same rows as a direct read of the template.
        ASSERT_TRUE(LeerImagenArticulos(imagenPlantilla, origen, deLaImagen));
        fb::Transaction tr(db);
        EXPECT_TRUE(origen == OrigenArticulos(db, tr));
        tr.Commit();
        Entera(db, dePlantilla);
        Iguales(deLaImagen, dePlantilla);
    }
}

// ---- The dialog --------------------------------------------------------------------

using ActualizaDatos = Actualizacion;

// The dialog is shown without its own event loop and the button's method is called directly, so
// the test can read the result and the collected messages straight afterwards.
TEST_F(ActualizaDatos, ElDialogoDiceComoTermino) {
    REQUIERE_SERVIDOR();
    TFrmPsEstActualizaDatos dialogo(tienda_, estacion_, 1, 1);
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Actualización de datos"));
    EXPECT_EQ(dialogo.findChild<QGroupBox*>(QStringLiteral("RgpOpcion"))->title(),
              QStringLiteral("Actualizar entre el administrador y la caja"));
    QStringList opciones;
    // findChildren returns the buttons in the order they were created, so this checks the order of
    // the options as well as their texts.
    for (const QRadioButton* b : dialogo.findChildren<QRadioButton*>())
        opciones << b->text();
    EXPECT_EQ(opciones,
              (QStringList{QStringLiteral("Todo"), QStringLiteral("Solo productos"), QStringLiteral("Solo clientes")}));
    dialogo.FijarOpcion(3);
    dialogo.show();
    EXPECT_EQ(dialogo.Opcion(), 1);  // "Todo" on showing
    EXPECT_FALSE(dialogo.grab().isNull());
    dialogo.grab().save(carpeta_ + QStringLiteral("/ActualizaDatos.png"));

    // Showing the dialog has set the option back to 1, so it is chosen again here. The same is
    // done after the second show below.
    dialogo.FijarOpcion(3);
    EXPECT_TRUE(dialogo.BtnActualizarClick());
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Información | La actualización fue realizada con exito.")});
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogo.findChild<QLabel*>(QStringLiteral("LblProceso"))->text().isEmpty());

    // A failing table: its message, then the failure, never the success.
    mensajes_.clear();
    Sql(estacion_, QStringLiteral("CREATE EXCEPTION QV_PRUEBA 'cliente rechazado'"));
    Sql(estacion_, QStringLiteral("CREATE TRIGGER QV_PRUEBA_CLIENTE FOR CLIENTE BEFORE INSERT AS BEGIN "
                                  "EXCEPTION QV_PRUEBA; END"));
    // The success above closed the dialog with Accepted, so it is shown again for the failing run.
    dialogo.show();
    dialogo.FijarOpcion(3);
    EXPECT_FALSE(dialogo.BtnActualizarClick());
    // Two messages in a fixed order: first the error of the table, then the general notice. An
    // ASSERT, as both are read by position.
    ASSERT_EQ(mensajes_.size(), 2) << mensajes_.join(u'\n').toStdString();
    EXPECT_TRUE(mensajes_[0].startsWith(QStringLiteral("Error | Error transfiriendo datos a la caja:")));
    EXPECT_EQ(mensajes_[1], QStringLiteral("Error | No fue posible realizar la actualización. Por favor verifique que "
                                           "tiene conexión con el Administrador POS."));
    // The client brought by the successful run is still there, so the failed one took nothing
    // away.
    EXPECT_EQ(Valor(estacion_, QStringLiteral("SELECT NOMBRES FROM CLIENTE")), QStringLiteral("CLIENTE"));
}

}  // namespace
