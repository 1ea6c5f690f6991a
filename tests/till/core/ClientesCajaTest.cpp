// The till's customer routines and the shared database utilities on a
// started networked till: a customer created at the till, the notebook
// balances, documents on hold and small look-ups; the table copies, the
// notebook payments and the layaway items.
#include "till/core/ClientesCaja.h"

#include "common/ClientDataSet.h"
#include "common/UtilidadesBaseDatos.h"
#include "platform/Reloj.h"
#include "tests/till/core/CajaPrueba.h"
#include "till/core/TransaccionesCaja.h"

#include <QDir>
#include <QFile>

namespace {

using Clientes = prueba::CajaIniciada;
using Utilidades = prueba::CajaIniciada;

// A customer as the till's customer screen (CdsClientes) or the capture
// header (CdsMaestro) holds it.
void LlenarCliente(datos::TClientDataSet& ds, const QString& nombre, const QString& identificacion) {
    // The data set's name is the only thing that tells the three saves of the first test apart:
    // with the same values in every column, RETEICA is stored as S for CdsClientes, N for
    // CdsMaestro and empty for CdsOtro.
    ds.Name = nombre;
    // The text columns must all exist even though few of them get a value below; the rest stay
    // unassigned in the row, so a save also has to cope with empty fields.
    const char* const textos[] = {"VERIFICACION",
                                  "TIPO_DOC",
                                  "NOMBRES",
                                  "APELLIDOS",
                                  "DIRECCION",
                                  "CIUDAD",
                                  "TELEFONOS",
                                  "TIPO_CLIENTE",
                                  "EMAIL",
                                  "CAMPOLIBRE1",
                                  "CAMPOLIBRE2",
                                  "CLASE_DESCUENTO",
                                  "CODIGO_BARRAS",
                                  "FOTO",
                                  "SEXO",
                                  "CELULAR",
                                  "OBSERVACIONES",
                                  "OTRA_PROFESION",
                                  "MASCOTA",
                                  "RETEICA",
                                  "RETEIVA",
                                  "RETEFUENTE",
                                  "CAL_RETEICA",
                                  "CAL_RETEIVA",
                                  "CAL_RETEFUENTE",
                                  "NOMBRE_CONTACTO",
                                  "TELEFONOS_CONTACTO",
                                  "CORREO_CONTACTO",
                                  "REGIMEN",
                                  "CODE_RESPONSIBILITY",
                                  "BUSINESS_NAME",
                                  "TAX_REGIME",
                                  "ZIP_CODE",
                                  "SUBMIT_PDF",
                                  "NUMBER_IDENTIFICATION",
                                  "CHECK_DIGIT",
                                  "TYPE_IDENTIFICATION",
                                  "TAX_REGIME_CONTACT",
                                  "DISTRICT",
                                  "LOCALITY",
                                  "CITY_CODE",
                                  "CITY",
                                  "STATE_CODE",
                                  "STATE",
                                  "CLIENTE"};
    for (const char* c : textos)
        ds.AddField(QString::fromLatin1(c), datos::ftString, 60);
    for (const char* c : {"HIJOS_MAYORES", "HIJOS_MENORES", "PROFESION", "ECONOMIC_ACTIVITY", "NATURALEZA"})
        ds.AddField(QString::fromLatin1(c), datos::ftInteger);
    ds.AddField(QStringLiteral("VALOR_DESCUENTO"), datos::ftCurrency);
    ds.AddField(QStringLiteral("FECHA_NACIMIENTO"), datos::ftDateTime);
    // The columns have to be added first, since CreateDataSet builds the empty set from them and
    // only then can Append open a row.
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("CLIENTE")).SetAsString(identificacion);
    ds.FieldByName(QStringLiteral("TIPO_DOC")).SetAsString(QStringLiteral("C"));
    ds.FieldByName(QStringLiteral("NOMBRES")).SetAsString(QStringLiteral("ANA"));
    // RETEICA and CAL_RETEICA get opposite values on purpose: the stored letter then shows which
    // column was read, S for RETEICA and N for CAL_RETEICA. With equal values a mix-up of the two
    // would go unnoticed.
    ds.FieldByName(QStringLiteral("RETEICA")).SetAsString(QStringLiteral("S"));
    ds.FieldByName(QStringLiteral("CAL_RETEICA")).SetAsString(QStringLiteral("N"));
    // A NATURALEZA of -1 is not stored as a number: it reads back empty in the expected rows.
    ds.FieldByName(QStringLiteral("NATURALEZA")).SetAsInteger(-1);
    // The scaled integer 125000 with 4 decimals is 12.5, the last column of the expected rows.
    ds.FieldByName(QStringLiteral("VALOR_DESCUENTO")).SetAsCurrency(Moneda::DesdeEscalado(125000, 4));
    ds.Post();
}

TEST_F(Clientes, GrabarEnLaEstacionYLaTienda) {
    // The prefix limits the query to the customers 900100 to 900103 that this test creates, so
    // rows of other customers do not disturb the comparison or the counts.
    const QString consulta = QStringLiteral(
        "SELECT IDENTIFICACION, CLASE, NOMBRES, RETEICA, NATURALEZA, VALOR_DESCUENTO FROM CLIENTE WHERE "
        "IDENTIFICACION STARTING WITH '9001'");
    datos::TClientDataSet lista;
    LlenarCliente(lista, QStringLiteral("CdsClientes"), QStringLiteral("900100"));
    GrabarCliente(lista);
    datos::TClientDataSet maestro;
    LlenarCliente(maestro, QStringLiteral("CdsMaestro"), QStringLiteral("900101"));
    GrabarCliente(maestro);
    datos::TClientDataSet otro;
    LlenarCliente(otro, QStringLiteral("CdsOtro"), QStringLiteral("900102"));
    GrabarCliente(otro);
    const QStringList esperadas{QStringLiteral("900100|C|ANA|S||12.5"), QStringLiteral("900101|C|ANA|N||12.5"),
                                QStringLiteral("900102|C|ANA|||12.5")};
    // On a networked till each save has to reach both databases with the same content, and must
    // leave no transaction open on either.
    EXPECT_EQ(FilasEstacion(consulta), esperadas);
    EXPECT_EQ(FilasTienda(consulta), esperadas);
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    EXPECT_FALSE(dm_->IBTranAdmin.InTransaction());

    // One already there fails with the database's error; an offline till
    // writes only its station.
    EXPECT_THROW(GrabarCliente(lista), fb::Error);
    // RegRutas is a global that the routines read, so the test switches it to offline just around
    // the save and sets it back to networked before it goes on.
    RegRutas.Tipo = u'L';
    datos::TClientDataSet local;
    LlenarCliente(local, QStringLiteral("CdsClientes"), QStringLiteral("900103"));
    GrabarCliente(local);
    RegRutas.Tipo = u'C';
    // The station has 900100 to 900103 and the store lacks 900103. The counts also show that the
    // refused second save of 900100 added no row on either side.
    EXPECT_EQ(FilasEstacion(consulta).size(), 4);
    EXPECT_EQ(FilasTienda(consulta).size(), 3);
}

// Replaces the notebook procedure of a database by one that answers fixed
// balances, or fails.
void SaldoFijo(const fb::Conexion& conexion, const QString& cuerpo) {
    // The change goes through a connection of its own, not through the till's data module, so the
    // till's transactions play no part in it.
    fb::Database db;
    db.Open(conexion);
    // Name, parameters and returned columns have to match what the callers use; only the body
    // varies. The text in cuerpo is pasted between BEGIN and END, so it must be complete
    // statements with their semicolons, and needs SUSPEND when it is to return a row.
    db.ExecuteImmediate(
        QStringLiteral("ALTER PROCEDURE SALDO_CUADERNO_CLIENTE (ALMACEN INTEGER, CLIENTE VARCHAR(20), FECHA_INICIAL "
                       "DATE, FECHA_FINAL DATE, MODO SMALLINT, FECHA_CORTE DATE) RETURNS (SALDOS_EN_MORA "
                       "NUMERIC(15,6), SALDOS_PENDIENTES NUMERIC(15,6), DIAS_EN_MORA SMALLINT) AS BEGIN ") +
        cuerpo + QStringLiteral(" END"));
}

TEST_F(Clientes, SaldoDeLaTiendaMasLaEstacion) {
    SaldoFijo(dm_->ConexionAdmin(),
              QStringLiteral("SALDOS_PENDIENTES = 100000; SALDOS_EN_MORA = 20000; DIAS_EN_MORA = 12; SUSPEND;"));
    SaldoFijo(dm_->ConexionEstacion(),
              QStringLiteral("SALDOS_PENDIENTES = 5000; SALDOS_EN_MORA = -30000; DIAS_EN_MORA = 3; SUSPEND;"));
    const QDate hoy = plataforma::Hoy();
    TSaldoCuaderno s = SaldoCliente(1, QStringLiteral("800"), hoy);
    // Both databases are added up: 100000 of the store plus 5000 of the station.
    EXPECT_DOUBLE_EQ(s.Pendiente, 105000);
    // The overdue sum is 20000 - 30000 = -10000, and a negative result is reported as 0. The
    // pending balance is not reduced by it.
    EXPECT_DOUBLE_EQ(s.EnMora, 0);
    // The days are not added up: 12 is the store's figure, where a sum with the station's 3 would
    // give 15.
    EXPECT_EQ(s.DiasMora, 12);

    // Offline: the station's customer row stands in for the store.
    // CLIENTE keeps no days overdue: they count 0.
    Estacion(
        QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES, SALDO_PENDIENTE, SALDO_EN_MORA) "
                       "VALUES ('800', 'ANA', 7000, 40000)"));
    // Offline, SaldoCliente must not depend on the store's procedure, which would still answer
    // 100000 here. The mode is set back right after the call, before the checks.
    RegRutas.Tipo = u'L';
    s = SaldoCliente(1, QStringLiteral("800"), hoy);
    RegRutas.Tipo = u'C';
    // 7000 from the CLIENTE row plus 5000 from the station's procedure.
    EXPECT_DOUBLE_EQ(s.Pendiente, 12000);
    // 40000 from the row less the 30000 the station's procedure answers as negative; this time the
    // sum is above zero and passes unchanged.
    EXPECT_DOUBLE_EQ(s.EnMora, 10000);
    // The station's procedure still answers 3 days, yet the result is 0: the days come from the
    // store's part, or from the row that replaces it, and not from the larger of the two.
    EXPECT_EQ(s.DiasMora, 0);
    // No customer 801 exists. A missing row is a valid answer of zero balances, unlike a failed
    // read, which has to throw.
    s = SaldoClienteEstacion(QStringLiteral("801"));
    EXPECT_DOUBLE_EQ(s.Pendiente, 0);
    EXPECT_EQ(s.DiasMora, 0);
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    EXPECT_FALSE(dm_->IBTranAdmin.InTransaction());
}

// Fault: a balance that could not be read was reported as no debt at all.
TEST_F(Clientes, SaldoQueNoSeLeeFalla) {
    // The body raises a database exception instead of returning a row, which lets the test tell an
    // error from an empty answer.
    SaldoFijo(dm_->ConexionAdmin(), QStringLiteral("EXCEPTION EXCSTANDAR 'sin saldo';"));
    EXPECT_THROW(SaldoCliente(1, QStringLiteral("800"), plataforma::Hoy()), fb::Error);
    // The transaction has to be closed on the error path as well, or the next routine would find
    // it still active.
    EXPECT_FALSE(dm_->IBTranAdmin.InTransaction());
    // The lower-level read, which works in the transaction it is handed, must pass the error on
    // too; if it swallowed it, its callers could not tell the failure from a zero balance.
    EXPECT_THROW(SaldoCuaderno(1, u'C', QStringLiteral("800"), {}, {}, plataforma::Hoy(), u'T', dm_->IBTranAdmin),
                 fb::Error);
    // Without this column the station's query itself is invalid, so the failure comes from the
    // statement and not from a customer that is absent.
    Estacion(QStringLiteral("ALTER TABLE CLIENTE DROP SALDO_EN_MORA"));
    EXPECT_THROW(SaldoClienteEstacion(QStringLiteral("800")), fb::Error);
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
}

TEST_F(Clientes, EsperaYConsultasPequenas) {
    // The same statement serves twice, first in the store and later in the station, so that each
    // mode finds its document in one database only.
    const QString espera = QStringLiteral(
        "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO, NUMERO_ESPERA) "
        "VALUES (1, 'E-1', 1, 1, 2, 'E-1')");
    Tienda(espera);
    // The document gets a detail line so that the deletion can be seen to clear MOVIMIENTOD as
    // well as the header.
    Tienda(
        QStringLiteral("INSERT INTO MOVIMIENTOD (ALMACEN, NUMERO_FACTURA, CONSECUTIVO, CODIGO_CONCEPTO) "
                       "VALUES (1, 'E-1', 1, 1)"));
    EXPECT_TRUE(HayFacturasEnEsperaCaja(u'C', QStringLiteral("1")));
    EXPECT_FALSE(HayFacturasEnEsperaCaja(u'C', QStringLiteral("2")));
    // A till code that is not a number means no documents on hold; it must not raise a conversion
    // error.
    EXPECT_FALSE(HayFacturasEnEsperaCaja(u'C', QStringLiteral("x")));
    // Mode L looks in the station, and at this point the document exists only in the store.
    EXPECT_FALSE(HayFacturasEnEsperaCaja(u'L', QStringLiteral("1")));
    EliminarFacturaEnEspera(QStringLiteral("E-1"), 1);
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Quorvi Punto de Venta | Factura en espera eliminada.")});
    EXPECT_FALSE(HayFacturasEnEsperaCaja(u'C', QStringLiteral("1")));
    EXPECT_TRUE(FilasTienda(QStringLiteral("SELECT NUMERO_FACTURA FROM MOVIMIENTOD")).isEmpty());
    // An offline till holds its documents on hold in its station.
    Estacion(espera);
    RegRutas.Tipo = u'L';
    // The code is compared as a number: the text 01 finds till 1.
    EXPECT_TRUE(HayFacturasEnEsperaCaja(u'L', QStringLiteral("01")));
    // This call takes no mode argument, so the database it deletes from follows RegRutas.Tipo,
    // which therefore has to stay L until it returns.
    EliminarFacturaEnEspera(QStringLiteral("E-1"), 1);
    RegRutas.Tipo = u'C';
    EXPECT_FALSE(HayFacturasEnEsperaCaja(u'L', QStringLiteral("1")));

    Estacion(
        QStringLiteral("INSERT INTO CIUDAD (CODIGO, CIU_CODIGO, CIU_NOMBRE, CIU_CODIGO_DANE) "
                       "VALUES ('X1', 'X1', 'MEDELLIN', '05001')"));
    EXPECT_EQ(NombreCiudadDane(QStringLiteral("05001")), QStringLiteral("MEDELLIN"));
    // Both an unknown code and an empty one give an empty name, not an error.
    EXPECT_EQ(NombreCiudadDane(QStringLiteral("99999")), QString());
    EXPECT_EQ(NombreCiudadDane(QString()), QString());

    Estacion(QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION, NOMBRE) VALUES (7, 2, 1, 'PAN')"));
    EXPECT_EQ(LeerCampoConcepto(7, 2, 1, QStringLiteral("NOMBRE")), QStringLiteral("PAN"));
    // Code, subcode and classification must all match. Product 7 exists only as subcode 2 in
    // classification 1, so this call and the next find nothing and return an empty text.
    EXPECT_EQ(LeerCampoConcepto(7, 3, 1, QStringLiteral("NOMBRE")), QString());
    EXPECT_EQ(LeerCampoConcepto(7, 0, 2, QStringLiteral("CODIGO")), QString());
    // The column is pasted into the statement: only a plain name passes.
    EXPECT_THROW(LeerCampoConcepto(7, 2, 1, QStringLiteral("NOMBRE FROM RDB$DATABASE --")), plataforma::Error);

    EXPECT_FALSE(ExisteEntidadAlmacen());
    // The new row takes its description from ALMACEN under a code of its own, 90; with it the
    // answer changes from false to true.
    Estacion(QStringLiteral("INSERT INTO ENTIDAD (CODIGO, DESCRIPCION) SELECT 90, DESCRIPCION FROM ALMACEN"));
    EXPECT_TRUE(ExisteEntidadAlmacen());

    // Without any cash audit stored, the total is a zero amount and not an error.
    EXPECT_EQ(TotalArqueoModalidad(1, 1, 1, 2, 1, plataforma::Hoy()), Moneda());
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    EXPECT_FALSE(dm_->IBTranAdmin.InTransaction());
}

// Fault: the row-by-row copy left NUMERIC columns unassigned (lost), and
// compared the invoice counters as texts ("9" above "10").
TEST_F(Utilidades, CopiaDeCajaConservaContadoresYNumericos) {
    // Both databases need the extra columns, as the copy reads them on one side and writes them on
    // the other. The two precisions cover different storage: Firebird keeps NUMERIC(9,2) in 32
    // bits and NUMERIC(15,6) in 64.
    for (const auto& db : {dm_->ConexionAdmin(), dm_->ConexionEstacion()}) {
        Ejecutar(db, QStringLiteral("ALTER TABLE CAJA ADD MONTO_PRUEBA NUMERIC(15,6)"));
        Ejecutar(db, QStringLiteral("ALTER TABLE CAJA ADD TASA_PRUEBA NUMERIC(9,2)"));
    }
    Tienda(QStringLiteral(
        "UPDATE CAJA SET DESCRIPCION = 'NUEVA', CONSECUTIVO_DEVOLUCION = 5, CONSECUTIVO_FACTURA = "
        "'A9', NUMERO_DOCUMENTO = '20', MONTO_PRUEBA = 1234.567891, TASA_PRUEBA = 19.5 WHERE CODIGO = 1"));
    // Each counter tests a different case: the station is ahead in returns (8 against 5) and in
    // invoices (A10 against A9, though as text A10 sorts lower), while the store is ahead in
    // documents (20 against 3).
    Estacion(QStringLiteral(
        "UPDATE CAJA SET CONSECUTIVO_DEVOLUCION = 8, CONSECUTIVO_FACTURA = 'A10', NUMERO_DOCUMENTO = '3'"));
    const QString consulta = QStringLiteral(
        "SELECT CODIGO, DESCRIPCION, CONSECUTIVO_DEVOLUCION, CONSECUTIVO_FACTURA, NUMERO_DOCUMENTO, MONTO_PRUEBA, "
        "TASA_PRUEBA FROM CAJA");
    CopiarTablaRegistros(dm_->IBDtbAdmin, dm_->IBDtbEstacion, QStringLiteral("Caja"), QStringLiteral("CODIGO = 1"),
                         true);
    // The description and the two amounts come from the store, and each counter is the higher of
    // the two sides: 8, A10 and 20. The rate reads 19.50 because its column has two decimals.
    EXPECT_EQ(FilasEstacion(consulta), QStringList{QStringLiteral("1|NUEVA|8|A10|20|1234.567891|19.50")});
    // Without keeping the higher ones the store's counters come in, but
    // never a lower return counter.
    CopiarTablaRegistros(dm_->IBDtbAdmin, dm_->IBDtbEstacion, QStringLiteral("Caja"), QStringLiteral("CODIGO = 1"),
                         false);
    // Only the invoice counter changes, from A10 to the store's A9. The return counter stays at 8
    // even though the store has 5.
    EXPECT_EQ(FilasEstacion(consulta), QStringList{QStringLiteral("1|NUEVA|8|A9|20|1234.567891|19.50")});
    // A station without the row gets it inserted, as it is.
    Estacion(QStringLiteral("DELETE FROM CAJA"));
    CopiarTablaRaw(dm_->IBDtbAdmin, dm_->IBDtbEstacion, QStringLiteral("Caja"), QStringLiteral("CODIGO = 1"));
    // The return counter is now 5: with the station's row gone there is no higher value left to
    // keep.
    EXPECT_EQ(FilasEstacion(consulta), QStringList{QStringLiteral("1|NUEVA|5|A9|20|1234.567891|19.50")});
}

TEST_F(Utilidades, CopiaPorArchivoIntermedio) {
    const QString carpeta = carpeta_ + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString archivo = carpeta + QStringLiteral("/DENOMINACION.RAW");
    // A staging file an earlier run left is replaced, and none stays behind.
    {
        QFile viejo(archivo);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        // The leftover is not a valid copy, so the run can only succeed if it overwrites the file
        // instead of reading or extending it.
        viejo.write("basura");
    }
    const QString consulta = QStringLiteral("SELECT * FROM DENOMINACION ORDER BY CODIGO");
    const QStringList tienda = FilasTienda(consulta);
    // Stops the test if the source is not as expected; with an empty table the later comparison
    // would hold without anything having been copied.
    ASSERT_EQ(tienda.size(), 11);
    Estacion(QStringLiteral("DELETE FROM DENOMINACION"));
    // The three empty arguments are the condition, the select and the insert: without them the
    // whole table is copied with statements the routine makes itself. The last argument is the
    // folder for the staging file.
    CopiarTablaRaw(dm_->IBDtbAdmin, dm_->IBDtbEstacion, QStringLiteral("DENOMINACION"), {}, {}, {}, false, carpeta);
    EXPECT_EQ(FilasEstacion(consulta), tienda);
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();

    // A condition, and statements of the caller's own.
    Estacion(QStringLiteral("DELETE FROM DENOMINACION"));
    CopiarTablaRaw(dm_->IBDtbAdmin, dm_->IBDtbEstacion, QStringLiteral("DENOMINACION"), QStringLiteral("CODIGO <= 3"),
                   {}, {}, false, carpeta);
    // The list is ordered by CODIGO, so its first three entries are the rows the condition lets
    // through.
    EXPECT_EQ(FilasEstacion(consulta), tienda.mid(0, 3));
    Estacion(QStringLiteral("DELETE FROM DENOMINACION"));
    // The :CODIGO parameter is filled from the selected column of the same name, so the caller's
    // two statements have to agree on their names.
    CopiarTablaRaw(dm_->IBDtbAdmin, dm_->IBDtbEstacion, QStringLiteral("DENOMINACION"), {},
                   QStringLiteral("SELECT CODIGO FROM DENOMINACION WHERE CODIGO = 2"),
                   QStringLiteral("INSERT INTO DENOMINACION (CODIGO) VALUES (:CODIGO)"), false, carpeta);
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT CODIGO FROM DENOMINACION")), QStringList{QStringLiteral("2")});

    // A failed copy writes nothing and leaves no file either.
    EXPECT_THROW(
        CopiarTablaRaw(dm_->IBDtbAdmin, dm_->IBDtbEstacion, QStringLiteral("DENOMINACION"), {}, {}, {}, false, carpeta),
        fb::Error);
    // Code 2 was left by the previous copy, so the full copy fails on the station. That it is
    // still alone shows that rows written before the failure were undone.
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT CODIGO FROM DENOMINACION")), QStringList{QStringLiteral("2")});
    EXPECT_FALSE(QFile::exists(archivo));
}

// Fault: the staging file lay in the system's temporary folder under the
// table's name, so two programs copying one table at once read each other's.
TEST_F(Utilidades, CopiaSinCarpetaNoTocaElArchivoDeOtroPrograma) {
    // The file uses the plain table name in the system's temporary folder, exactly where a copy
    // without a folder of its own could collide with it.
    const QString ajeno = QDir(QDir::tempPath()).filePath(QStringLiteral("CIUDAD.RAW"));
    {
        QFile f(ajeno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("de otro programa");
    }
    Estacion(QStringLiteral("DELETE FROM CIUDAD"));
    CopiarTablaRaw(dm_->IBDtbAdmin, dm_->IBDtbEstacion, QStringLiteral("CIUDAD"));
    const QString consulta = QStringLiteral("SELECT COUNT(*) FROM CIUDAD");
    // Equal counts show that the rows came from the store and not from the foreign file, which
    // holds no table data.
    EXPECT_EQ(FilasEstacion(consulta), FilasTienda(consulta));
    QFile f(ajeno);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("de otro programa"));
    // This file lies outside the test's own folder, so the test has to delete it itself.
    f.remove();
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
}

TEST_F(Utilidades, AbonosAlCuadernoYArticulosSeparados) {
    // In the store database, where the notebooks and layaway items live.
    fb::Transaction& tr = dm_->IBTranAdmin;
    // A fixed time of day keeps the later offsets of seconds within the same date, whenever the
    // test runs.
    const QDateTime fecha(plataforma::Hoy(), QTime(10, 0));

    // A supplier's document splits into its type and number, and moves on
    // when it is taken.
    QString documento = QStringLiteral("FCOM00001234");
    EXPECT_TRUE(GrabarAbonoCuaderno(u'N', 1, u'P', QStringLiteral("900"), fecha, QStringLiteral("ABONO"), 1, 1, 2,
                                    fecha, Moneda::DesdeEscalado(50000, 0), documento, nullptr, {}, false, tr));
    // The document is passed by reference and may come back changed. Here the number was free, so
    // it stays as it was.
    EXPECT_EQ(documento, QStringLiteral("FCOM00001234"));
    documento = QStringLiteral("FCOM00001234");
    EXPECT_TRUE(GrabarAbonoCuaderno(u'N', 1, u'P', QStringLiteral("900"), fecha, QStringLiteral("ABONO"), 1, 1, 2,
                                    fecha.addSecs(1), Moneda::DesdeEscalado(100, 0), documento, nullptr, {}, false,
                                    tr));
    // Number 00001234 is taken by the first payment, so the second gets the next one, with prefix
    // and leading zeros kept. The caller must go on with the returned value, not the one it sent.
    EXPECT_EQ(documento, QStringLiteral("FCOM00001235"));
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT TIPO_DOCUMENTO, NUMERO_DOCUMENTO, CREDITO FROM CUADERNO_PROVEEDORES "
                                         "ORDER BY NUMERO_DOCUMENTO")),
              (QStringList{QStringLiteral("FCOM|00001234|50000"), QStringLiteral("FCOM|00001235|100")}));
    // No transaction was active before these calls, so each one must also finish the one it worked
    // in.
    EXPECT_FALSE(tr.InTransaction());

    // A customer's payment with its means; mode "F" (its sale stored the
    // means) writes the notebook row alone.
    datos::TClientDataSet pagos;
    pagos.AddField(QStringLiteral("MODALIDAD_PAGO"), datos::ftInteger);
    pagos.AddField(QStringLiteral("ITEM"), datos::ftInteger);
    pagos.AddField(QStringLiteral("VALOR"), datos::ftCurrency);
    pagos.CreateDataSet();
    pagos.AppendRecord({1, 1, QVariant::fromValue(Moneda::DesdeEscalado(30000, 0))});
    // A means of payment with no amount: it must leave no row in MOVIMIENTO_MODPAGOS. The other
    // two add up to the 50000 of the payment.
    pagos.AppendRecord({2, 1, QVariant::fromValue(Moneda())});
    pagos.AppendRecord({3, 1, QVariant::fromValue(Moneda::DesdeEscalado(20000, 0))});
    documento = QStringLiteral("RC00000001");
    EXPECT_TRUE(GrabarAbonoCuaderno(u'N', 1, u'C', QStringLiteral("800"), fecha, QStringLiteral("ABONO"), 1, 1, 2,
                                    fecha, Moneda::DesdeEscalado(50000, 0), documento, &pagos, {}, false, tr));
    documento = QStringLiteral("RC00000001");
    TArticuloSeparado articulo{7, 2, fecha.addDays(-3)};
    EXPECT_TRUE(GrabarAbonoCuaderno(u'F', 1, u'C', QStringLiteral("800"), fecha, QStringLiteral("SEPARADO"), 1, 1, 2,
                                    fecha.addSecs(5), Moneda::DesdeEscalado(10000, 0), documento, &pagos, articulo,
                                    true, tr));
    EXPECT_EQ(documento, QStringLiteral("RC00000002"));
    // A customer's document is stored whole in one column, unlike the supplier's split one. Item
    // code and subcode are filled only for the payment that was given an article.
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT DOCUMENTO, CREDITO, CODIGO, SUBCODIGO FROM CUADERNO_CLIENTES ORDER "
                                         "BY DOCUMENTO")),
              (QStringList{QStringLiteral("RC00000001|50000||"), QStringLiteral("RC00000002|10000|7|2")}));
    // All rows belong to RC00000001. The second payment was handed the same means, but in mode F
    // it stores none of them, so they are not counted twice.
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT NUMERO_FACTURA, MODALIDAD_PAGO, VALOR FROM MOVIMIENTO_MODPAGOS ORDER "
                                         "BY MODALIDAD_PAGO")),
              (QStringList{QStringLiteral("RC00000001|1|30000"), QStringLiteral("RC00000001|3|20000")}));

    // Inside the caller's transaction: committed retaining, still active.
    bool iniciada = false;
    IniciarTransaccionAdmin(iniciada);
    datos::TClientDataSet linea;
    for (const char* c : {"Codigo_Concepto", "Subcodigo"})
        linea.AddField(QString::fromLatin1(c), datos::ftInteger);
    for (const char* c : {"Cantidad", "Vr_Bruto", "tf_iva", "vr_iva", "vr_total"})
        linea.AddField(QString::fromLatin1(c), datos::ftFloat);
    linea.CreateDataSet();
    // The VAT is contained in the total: 10000 / 1.19 = 8403.36, which leaves 1596.64.
    linea.AppendRecord({7, 2, 3.0, 10000.0, 19.0, 1596.64, 10000.0});
    QDateTime separado;
    {
        // The clock is fixed only for this block, so the time the routine writes into separado,
        // empty until now, can be compared exactly.
        plataforma::RelojFijo reloj(fecha.addSecs(60));
        EXPECT_TRUE(GrabarArticuloSeparado(1, QStringLiteral("800"), separado, linea, 1, 1, 2, tr));
    }
    EXPECT_EQ(separado, fecha.addSecs(60));
    // The save must not end a transaction it did not start, since the caller still has work to do
    // in it.
    EXPECT_TRUE(tr.InTransaction());
    // A line of quantity 0 has a unit value of 0, not a division error.
    linea.Edit();
    linea.FieldByName(QStringLiteral("Cantidad")).SetAsFloat(0);
    linea.FieldByName(QStringLiteral("Subcodigo")).SetAsInteger(3);
    linea.Post();
    EXPECT_TRUE(GrabarArticuloSeparado(1, QStringLiteral("800"), separado, linea, 1, 1, 2, tr));
    // Ending the transaction here also releases ARTICULOS_SEPARADOS for the ALTER TABLE below,
    // which Firebird can refuse while the table is in use.
    TerminarTransaccionAdmin(iniciada);
    // The unit value is the total divided by the quantity, rounded to cents: 10000 / 3 = 3333.33.
    // With quantity 0 only the unit value becomes 0; the total and the VAT are stored as captured.
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT SUBCODIGO, VALOR_UNITARIO, CANTIDAD, VALOR_TOTAL, TARIFA_IVA, "
                                         "VALOR_IVA, VALOR_TOTAL_CAPTURA FROM ARTICULOS_SEPARADOS ORDER BY "
                                         "SUBCODIGO")),
              (QStringList{QStringLiteral("2|3333.33|3|10000|19|1596.64|10000"),
                           QStringLiteral("3|0|0|10000|19|1596.64|10000")}));

    // A layout with the release mark gets it unreleased.
    Tienda(QStringLiteral("ALTER TABLE ARTICULOS_SEPARADOS ADD LIBERADO CHAR(1)"));
    linea.Edit();
    linea.FieldByName(QStringLiteral("Subcodigo")).SetAsInteger(4);
    linea.Post();
    EXPECT_TRUE(GrabarArticuloSeparado(1, QStringLiteral("800"), separado, linea, 1, 1, 2, tr));
    // Rows 2 and 3 were saved before the column existed and hold null in it, so the condition
    // leaves just the new row, marked N.
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT SUBCODIGO, LIBERADO FROM ARTICULOS_SEPARADOS WHERE LIBERADO IS NOT "
                                         "NULL")),
              QStringList{QStringLiteral("4|N")});
}

}  // namespace
