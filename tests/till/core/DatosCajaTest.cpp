// The till's routines on a started till whose station file holds the store's
// catalog: the records and their loaders, the key bindings, the shift's
// suspension, the password check, the emptying of the station's catalog and
// the store code and day-file tests.
#include "till/capture/TeclasCaptura.h"
#include "till/core/TeclasFuncion.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/transfer/ActualizacionCatalogos.h"

#include "common/FncQuorvi.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "tests/till/core/CajaPrueba.h"

#include <QFile>

namespace {

using DatosCaja_ = prueba::CajaIniciada;
using Teclas = prueba::CajaIniciada;
using Turno = prueba::CajaIniciada;
using Claves = prueba::CajaIniciada;
using Catalogo = prueba::CajaIniciada;

// Loads the same record three times: from a row with unusual values, from the row with a real
// print format, and from a till that has no row.
TEST_F(DatosCaja_, CajaConFormatoCeroYSinFila) {
    Estacion(
        QStringLiteral("UPDATE CAJA SET FORMATO_IMPRESION = 0, VISOR = 'S', ORDEN_CAPTURA = '', "
                       "PARAMETROS_VISOR = '2;10;3;2;0;1;', CONSECUTIVO_FACTURA = 'A0099', IMPRIME_FISCAL = 's', "
                       "VER_IMAGEN = 'S', PRUEBAS_CONS_INI_FACT_FE = 41, TAMANO_FUENTE = 12, "
                       "FECHA_VENCE_FACTURA = '2026-12-31 00:00:00'"));
    TCaja caja;
    // A leftover from an earlier load, which must not survive the next one.
    caja.Descripcion = QStringLiteral("de antes");
    CargarCaja(1, caja);
    EXPECT_EQ(caja.Descripcion, QStringLiteral("CAJA"));
    // A stored format of 0 means none and arrives as an empty string, whereas 1002 further down
    // arrives as its digits.
    EXPECT_EQ(caja.FormatoImpresion, QString());
    EXPECT_EQ(caja.Visor, QChar(u'S'));
    // An empty column gives a space, but a missing row gives a null QChar, as checked for Visor
    // below. Code that tests for one of them does not catch the other.
    EXPECT_EQ(caja.OrdenCaptura, QChar(u' '));
    EXPECT_EQ(caja.ParametrosVisor, QStringLiteral("2;10;3;2;0;1;"));
    EXPECT_EQ(caja.ConsecutivoFactura, QStringLiteral("A0099"));
    EXPECT_TRUE(caja.VerImagen);
    EXPECT_FALSE(caja.ImprimeFiscal);  // flags are "S", case and all
    EXPECT_EQ(caja.PruebasConsIniFactFE, 41);
    EXPECT_EQ(caja.TamanoFuente, 12);
    EXPECT_EQ(caja.FechaVenceFactura, QDateTime(QDate(2026, 12, 31), QTime(0, 0)));

    Estacion(QStringLiteral("UPDATE CAJA SET FORMATO_IMPRESION = 1002"));
    CargarCaja(1, caja);
    EXPECT_EQ(caja.FormatoImpresion, QStringLiteral("1002"));

    // No row: everything as it is before reading.
    CargarCaja(7, caja);
    // The record still held the values of till 1 before this call, so the empty fields show that
    // the loader resets it even when it finds nothing.
    EXPECT_EQ(caja.Descripcion, QString());
    EXPECT_EQ(caja.Visor, QChar());
    EXPECT_FALSE(caja.VerImagen);
    EXPECT_FALSE(caja.FechaVenceFactura.isValid());
    // Called with no transaction open, the loader must not leave one behind.
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
}

// Checks how a user's row and his refund limits per payment method become one record. The limits
// come from a second table and are loaded even when the user's row is missing.
TEST_F(DatosCaja_, CajeroConSusTopesDeDevolucion) {
    Estacion(
        QStringLiteral("UPDATE USUARIO SET AFECTAR_PUEDE = '02', DISMINUIR_PRECIO = 10, INCREMENTAR_PRECIO = 5, "
                       "TOPE_DEVOLUCION = 150000, CREAR_CLIENTES = 'S', EXTRA_TURNO = 'S', ANULACION = '', "
                       "DESCUENTO_TABLA = 'S' WHERE CODIGO = 2"));
    // Method 6 has no field among the four limits read below, so its 9000 must not turn up in any
    // of them.
    Estacion(
        QStringLiteral("INSERT INTO USUARIOXMODALIDAD_PAGO (USUARIO, MODALIDAD_PAGO, MONTO_DEVOLUCION) "
                       "VALUES (2, 6, 9000)"));
    Estacion(
        QStringLiteral("INSERT INTO USUARIOXMODALIDAD_PAGO (USUARIO, MODALIDAD_PAGO, MONTO_DEVOLUCION) "
                       "VALUES (2, 2, 70000)"));
    // A row of another user: were the query not restricted to the user asked for, its 5 would
    // appear as the first limit of user 2.
    Estacion(
        QStringLiteral("INSERT INTO USUARIOXMODALIDAD_PAGO (USUARIO, MODALIDAD_PAGO, MONTO_DEVOLUCION) "
                       "VALUES (1, 1, 5)"));
    TCajero cajero;
    CargarCajero(2, cajero);
    EXPECT_EQ(cajero.Codigo, 2);
    EXPECT_EQ(cajero.Nombre, QStringLiteral("CAJERO CAJERO"));
    // The column is a list of digits, one flag for each: 02 sets flags 0 and 2 and leaves 1 clear.
    EXPECT_TRUE(cajero.AfectarPuede0);
    EXPECT_FALSE(cajero.AfectarPuede1);
    EXPECT_TRUE(cajero.AfectarPuede2);
    EXPECT_DOUBLE_EQ(cajero.DisminuirPrecio, 10);
    EXPECT_DOUBLE_EQ(cajero.IncrementarPrecio, 5);
    EXPECT_DOUBLE_EQ(cajero.TopeDevolucion, 150000);
    EXPECT_TRUE(cajero.CrearClientes);
    EXPECT_TRUE(cajero.ExtraTurno);
    EXPECT_EQ(cajero.Anulacion, QChar(u' '));
    EXPECT_EQ(cajero.DescuentoTabla, QStringLiteral("S"));
    EXPECT_FALSE(cajero.Clave.isEmpty());  // as stored: enciphered
    EXPECT_NE(cajero.Clave, prueba::kClaveCajero);
    EXPECT_DOUBLE_EQ(cajero.MontoDevolucion1, 0);
    EXPECT_DOUBLE_EQ(cajero.MontoDevolucion2, 70000);
    EXPECT_DOUBLE_EQ(cajero.MontoDevolucion3, 0);
    EXPECT_DOUBLE_EQ(cajero.MontoDevolucion4, 0);

    // An empty AFECTAR_PUEDE sets none; a user without a row gets only his limits.
    Estacion(QStringLiteral("UPDATE USUARIO SET AFECTAR_PUEDE = '' WHERE CODIGO = 2"));
    // Reuses the record that had two flags set, so the loader has to clear them and not merely
    // skip an empty list.
    CargarCajero(2, cajero);
    EXPECT_FALSE(cajero.AfectarPuede0 || cajero.AfectarPuede1 || cajero.AfectarPuede2);
    Estacion(QStringLiteral("DELETE FROM USUARIO WHERE CODIGO = 1"));
    CargarCajero(1, cajero);
    // A code of 0 is how a caller can tell that the user was not found; the limit below is still
    // filled in.
    EXPECT_EQ(cajero.Codigo, 0);
    EXPECT_EQ(cajero.Nombre, QString());
    EXPECT_DOUBLE_EQ(cajero.MontoDevolucion1, 5);
}

// Covers the rounding codes of a seeded store and the defaults for a table without rows.
TEST_F(DatosCaja_, RedondeoDeLaTiendaYSinParametros) {
    TRedondeo r;
    CargarRedondeo(r);
    // The store's seed: to the peso for the amounts it sets.
    EXPECT_EQ(r.RedondeoVenta, 2);
    EXPECT_EQ(r.RedondeoIva, 2);
    EXPECT_EQ(r.RedondeoDtos, 2);

    // Inside a transaction the caller holds, which stays active.
    bool iniciada = false;
    IniciarTransaccionEstacion(iniciada);
    // The deletion is never committed before the load, so CargarRedondeo can see the empty table
    // only by reading through this same transaction. That is also why it must neither commit nor
    // close it.
    fb::Query q(dm_->IBDtbEstacion, dm_->IBTranEstacion, QStringLiteral("DELETE FROM PARAMETROS_GENERALES"));
    q.ExecQuery();
    CargarRedondeo(r);
    EXPECT_TRUE(dm_->IBTranEstacion.InTransaction());
    // With no parameters, all nine rounding codes fall back to 1, not to 0, while the discount
    // rule falls back to 0 and the stepped setting to an empty string.
    for (qint16 codigo : {r.RedondeoVenta, r.RedondeoDescuento, r.RedondeoIva, r.RedondeoConsumo, r.RedondeoReteica,
                          r.RedondeoReteiva, r.RedondeoRetefuente, r.RedondeoDtos, r.RedondeoCree})
        EXPECT_EQ(codigo, 1);
    EXPECT_EQ(r.ReglaDescuento, 0);
    EXPECT_EQ(r.Escalonado, QString());
    // Takes the same variable that the opening call filled in, so the two calls have to be kept as
    // a pair.
    TerminarTransaccionEstacion(iniciada);
}

// Looks up functions by key and held modifiers, in the station's bindings (L) and in the store's
// (R). The extra rows go in before the first lookup, because the bindings are kept once read.
TEST_F(Teclas, CombinacionesYFuentes) {
    Estacion(
        QStringLiteral("INSERT INTO FUNCIONXTECLA (CODIGO, TECLA_COMBINACION, TECLA_PRINCIPAL) VALUES (50, 2, 116)"));
    Estacion(
        QStringLiteral("INSERT INTO FUNCIONXTECLA (CODIGO, TECLA_COMBINACION, TECLA_PRINCIPAL) VALUES (51, 3, 116)"));
    // Would answer Shift pressed with Shift held, were the bare key looked up.
    Estacion(
        QStringLiteral("INSERT INTO FUNCIONXTECLA (CODIGO, TECLA_COMBINACION, TECLA_PRINCIPAL) VALUES (52, 2, 16)"));
    // The combination column holds 0 for no modifier, 1 for Ctrl, 2 for Ctrl with Shift and 3 for
    // Alt. Key 116 with Ctrl and Shift finds function 50; add Alt and it finds 51, since Alt
    // outweighs the others. Keys 16 and 17 are Shift and Ctrl themselves and find nothing.
    const struct {
        Qt::KeyboardModifiers modificadores;
        quint16 tecla;
        char fuente;
        bool halla;
        qint16 funcion;
    } casos[] = {
        {Qt::NoModifier, 116, 'L', true, 13},
        {Qt::ControlModifier | Qt::ShiftModifier, 116, 'L', true, 50},
        {Qt::AltModifier | Qt::ControlModifier, 116, 'L', true, 51},
        {Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier, 116, 'L', true, 51},
        {Qt::ControlModifier | Qt::ShiftModifier, 16, 'L', false, 0},
        {Qt::ShiftModifier, 16, 'L', false, 0},
        {Qt::ControlModifier, 17, 'L', false, 0},
        {Qt::NoModifier, 65, 'L', false, 0},
        {Qt::ControlModifier, 67, 'L', true, 1},
        // The store's copy has none of the station's additions.
        {Qt::ControlModifier | Qt::ShiftModifier, 116, 'R', false, 0},
        {Qt::NoModifier, 116, 'R', true, 13},
    };
    for (const auto& c : casos) {
        // Starts at a value no case expects, so a miss must actively write 0 and not just return
        // false.
        qint16 funcion = 99;
        EXPECT_EQ(BuscarFuncionTecla(c.modificadores, c.tecla, funcion, QChar(c.fuente)), c.halla)
            << c.tecla << " " << int(c.modificadores) << " " << c.fuente;
        EXPECT_EQ(funcion, c.funcion) << c.tecla << " " << int(c.modificadores);
    }
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());

    // Inside the save's transaction, which stays active.
    bool iniciada = false;
    IniciarTransaccionEstacion(iniciada);
    qint16 funcion = 0;
    // Shows that a lookup also works while a caller's transaction is open, here with the seeded
    // binding of Esc, key 27, to function 14.
    EXPECT_TRUE(BuscarFuncionTecla(Qt::NoModifier, 27, funcion, u'L'));
    EXPECT_EQ(funcion, 14);
    EXPECT_TRUE(dm_->IBTranEstacion.InTransaction());
    TerminarTransaccionEstacion(iniciada);
}

// The reverse lookup: from a function code to its key, and from there to the text shown to the
// user.
TEST_F(Teclas, TeclaDeUnaFuncionYSuNombre) {
    // The combination is named only for some keys. Codes 60 and 62 give Ctrl + A and Alt + Enter,
    // but F5, Esc, Insert and F12 appear alone although their rows hold a combination. For key
    // 200, which has no name, what remains is Ctrl in code 68 and nothing in code 69.
    const struct {
        int codigo;
        int combinacion;
        int tecla;
        const char* nombre;
    } enlaces[] = {
        {60, 1, 65, "Ctrl + A"}, {61, 2, 116, "F5"},  {62, 3, 13, "Alt + Enter"}, {63, 0, 13, "Enter"},
        {64, 2, 27, "Esc"},      {65, 0, 46, "Supr"}, {66, 1, 45, "Insert"},      {67, 0, 90, "Z"},
        {68, 1, 200, "Ctrl"},    {69, 0, 200, ""},    {70, 3, 123, "F12"},
    };
    // All rows are inserted before the first lookup; once the bindings have been read, a later
    // insert would go unnoticed.
    for (const auto& e : enlaces)
        Estacion(QStringLiteral("INSERT INTO FUNCIONXTECLA (CODIGO, TECLA_COMBINACION, TECLA_PRINCIPAL) "
                                "VALUES (%1, %2, %3)")
                     .arg(e.codigo)
                     .arg(e.combinacion)
                     .arg(e.tecla));
    for (const auto& e : enlaces) {
        qint32 combinacion = -1, tecla = -1;
        BuscarTeclaFuncion(qint16(e.codigo), combinacion, tecla);
        EXPECT_EQ(combinacion, e.combinacion);
        EXPECT_EQ(tecla, e.tecla);
        EXPECT_EQ(NombreTeclaFuncion(qint16(e.codigo)), QString::fromLatin1(e.nombre)) << e.codigo;
    }
    // Starting from -1 shows that an unknown code sets both outputs to 0 and does not leave them
    // untouched.
    qint32 combinacion = -1, tecla = -1;
    BuscarTeclaFuncion(99, combinacion, tecla);
    EXPECT_EQ(combinacion, 0);
    EXPECT_EQ(tecla, 0);
    EXPECT_EQ(NombreTeclaFuncion(99), QString());
    EXPECT_EQ(NombreTeclaFuncion(12), QStringLiteral("Enter"));  // the seeded total key
}

TEST_F(Teclas, SeLeenUnaVezYCadaEscritorDelCatalogoLasRenueva) {
    // The capture grid read FUNCIONXTECLA in a transaction of its own at every
    // keystroke: the bindings are read once, and only the till's writers of the
    // table (or a new data module) make them read again.
    // Through attachments of their own, as another program would write.
    const fb::Conexion conexionEstacion = dm_->ConexionEstacion(), conexionTienda = dm_->ConexionAdmin();
    // Uses copies of the connection data, not references into the module, because one of the cases
    // below destroys the module and still writes afterwards.
    const auto estacion = [&](const QString& sql) { prueba::EjecutarEn(conexionEstacion, sql); };
    const auto tienda = [&](const QString& sql) { prueba::EjecutarEn(conexionTienda, sql); };
    // Returns the function bound to a bare key, or 0 when there is none.
    const auto funcion = [](quint16 tecla, char fuente) {
        qint16 f = 0;
        BuscarFuncionTecla(Qt::NoModifier, tecla, f, QChar(fuente));
        return f;
    };
    const auto tecla = [](qint16 codigo) {
        qint32 combinacion = 0, principal = 0;
        BuscarTeclaFuncion(codigo, combinacion, principal);
        return principal;
    };
    // The seed binds F5 to code 13 in both databases, and nothing to F13-F15.
    ASSERT_EQ(funcion(116, 'L'), 13);
    ASSERT_EQ(funcion(116, 'R'), 13);
    EXPECT_EQ(tecla(13), 116);
    // Kept for two uses: to compare after every renewal, and to give the row inserted by hand in
    // the last case the same state.
    const QString estado = EstadoFuncion(13);
    // Reading the bindings leaves no transaction open in either database, so the writes from other
    // attachments below do not meet one of the till's.
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    EXPECT_FALSE(dm_->IBTranAdmin.InTransaction());

    struct Caso {
        const char* escritor;
        quint16 tecla;  // the store's new key for code 13, which the station gets from it
        std::function<void()> escribir;
    };
    // The three events that renew the bindings: the copy on demand, the copy at login and a new
    // data module. Each gets a key of its own, so a binding left from an earlier round cannot pass
    // for the new one.
    const Caso casos[] = {
        {"copia a pedido", 124,
         [this] {
             QString error;
             ASSERT_TRUE(ActualizarCatalogos(dm_->IBDtbAdmin, dm_->IBDtbEstacion, 1, 1, 1, error))
                 << error.toStdString();
         }},
        {"copia del ingreso", 125,
         [this] {
             QString error;
             ASSERT_TRUE(TransferirCatalogosIngreso(dm_->IBDtbAdmin, dm_->IBDtbEstacion, true, false, 1, 1, error))
                 << error.toStdString();
         }},
        {"nuevo modulo de datos", 126,
         [&] {
             // No catalog copy runs in this case, so the station's row is inserted by hand. That
             // happens while no module exists, and the new one then reads it for the first time.
             dm_.reset();
             estacion(QStringLiteral("INSERT INTO FUNCIONXTECLA (CODIGO, TECLA_COMBINACION, TECLA_PRINCIPAL, ESTADO) "
                                     "VALUES (13, 0, 126, '%1')")
                          .arg(estado));
             dm_ = std::make_unique<TDMPrincipal>();
             ASSERT_TRUE(dm_->Iniciado());
             // Stops the date watchdog, which has no part in this test.
             dm_->TmrFechas.stop();
             if (dm_->IBTranAdmin.InTransaction())
                 dm_->IBTranAdmin.Commit();
         }},
    };
    // The key the till still remembers: 116 at first, then 124, 125 and 126 as the rounds go by.
    quint16 anterior = 116;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.escritor);
        // Another program's writes are not seen before a writer of the till runs.
        tienda(QStringLiteral("UPDATE FUNCIONXTECLA SET TECLA_PRINCIPAL = %1 WHERE CODIGO = 13").arg(c.tecla));
        // The store's row now has the new key and the station has none, yet the lookups below must
        // still give the old answers, for the station and the store alike.
        estacion(QStringLiteral("DELETE FROM FUNCIONXTECLA WHERE CODIGO = 13"));
        EXPECT_EQ(funcion(anterior, 'L'), 13);
        EXPECT_EQ(funcion(anterior, 'R'), 13);
        EXPECT_EQ(funcion(c.tecla, 'R'), 0);
        EXPECT_EQ(tecla(13), anterior);
        EXPECT_EQ(EstadoFuncion(13), estado);
        c.escribir();
        // An assertion that fails inside the writer leaves just its lambda, so the test has to
        // look for it here and stop.
        if (HasFatalFailure())
            return;
        EXPECT_EQ(funcion(anterior, 'L'), 0);
        EXPECT_EQ(funcion(anterior, 'R'), 0);
        EXPECT_EQ(funcion(c.tecla, 'L'), 13);
        EXPECT_EQ(funcion(c.tecla, 'R'), 13);
        EXPECT_EQ(tecla(13), c.tecla);
        EXPECT_EQ(EstadoFuncion(13), estado);
        anterior = c.tecla;
    }

    // Emptying the station's catalogs leaves it without bindings.
    BorrarTablasTransferencia(dm_->IBDtbEstacion, 1);
    // The emptying is itself a writer of the table, so the remembered bindings go at once and the
    // last key, 126, finds nothing.
    EXPECT_EQ(funcion(anterior, 'L'), 0);
    EXPECT_EQ(tecla(13), 0);
    EXPECT_EQ(EstadoFuncion(13), QString());
    EXPECT_FALSE(FuncionActiva(13));
}

// Suspends a shift that is logged in both databases and checks that both rows change alike, then
// tries the calls that must leave them as they are.
TEST_F(Turno, SuspenderEnLaEstacionYLaTienda) {
    plataforma::RelojFijo reloj(QDateTime(plataforma::Hoy(), QTime(15, 30, 20)));
    const QString fila =
        QStringLiteral(
            "INSERT INTO BITACORA_TURNOS (ALMACEN, FECHA, USUARIO, CAJA, TURNO, HORA_INICIO, ESTADO, NUMSUSPENSIONES) "
            "VALUES (1, '%1', 2, 1, 1, '1899-12-30 08:00:00', 'A', 1)")
            .arg(plataforma::Hoy().toString(Qt::ISODate));
    Estacion(fila);
    // The same row goes into both databases, so one expected text serves for the two comparisons.
    Tienda(fila);
    const QString consulta = QStringLiteral("SELECT ESTADO, NUMSUSPENSIONES, HORA_FINAL FROM BITACORA_TURNOS");

    // An administrator keeps no shift log.
    EXPECT_TRUE(SuspenderTurno(2, QStringLiteral("Administrador"), 1));
    // Success is reported although nothing was written: the state is still A, the count is 1 and
    // the final hour is null, shown as nothing after the last bar.
    EXPECT_EQ(FilasEstacion(consulta), QStringList{QStringLiteral("A|1|")});

    EXPECT_TRUE(ExisteTurnoServidor(2, 1));
    EXPECT_FALSE(ExisteTurnoServidor(2, 2));
    EXPECT_TRUE(SuspenderTurno(2, QStringLiteral("Cajero"), 1));
    // The state turns to S, the count goes from 1 to 2 and the final hour takes the fixed clock's
    // 15:30:20. The date part is 1899-12-30, as in the starting hour, because the column holds a
    // time of day.
    const QStringList suspendido{QStringLiteral("S|2|1899-12-30 15:30:20")};
    // Cuts each row at its first point, since the engine's text may carry fractions of a second.
    const auto sinMilesimas = [](QStringList filas) {
        for (QString& f : filas)
            f = f.section(u'.', 0, 0);
        return filas;
    };
    EXPECT_EQ(sinMilesimas(FilasEstacion(consulta)), suspendido);
    EXPECT_EQ(sinMilesimas(FilasTienda(consulta)), suspendido);
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());

    // Another shift has no row: nothing is written anywhere.
    EXPECT_TRUE(SuspenderTurno(2, QStringLiteral("Cajero"), 2));
    // The row of shift 1 is unchanged, so the update is limited to the shift asked for, and
    // finding none still counts as success.
    EXPECT_EQ(sinMilesimas(FilasTienda(consulta)), suspendido);
}

// Checks the typed password against the stored one in either database, with and without the
// restriction to administrators.
TEST_F(Claves, ComprobacionDeLaClaveTecleada) {
    fb::Database& estacion = dm_->IBDtbEstacion;
    fb::Transaction& tr = dm_->IBTranEstacion;
    const QString admin = QStringLiteral("ADMINISTRADOR");
    // The comparison is exact: a trailing space or a user name in lower case is refused. With the
    // restriction on, the cashier is refused even with the right password; with it off, the same
    // pair is accepted.
    const struct {
        const char* usuario;
        QString clave;
        bool soloAdministradores;
        bool valida;
    } casos[] = {
        {"ADMINISTRADOR", prueba::kClaveAdministrador, true, true},
        {"ADMINISTRADOR", QString(), true, false},
        {"ADMINISTRADOR", QStringLiteral("otra"), true, false},
        {"ADMINISTRADOR", prueba::kClaveAdministrador + u' ', true, false},
        {"administrador", prueba::kClaveAdministrador, true, false},
        {"CAJERO", prueba::kClaveCajero, true, false},
        {"CAJERO", prueba::kClaveCajero, false, true},
        {"CAJERO", prueba::kClaveAdministrador, false, false},
        {"NADIE", QStringLiteral("x"), false, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ComprobarClaveUsuario(estacion, tr, QString::fromLatin1(c.usuario), c.clave, c.soloAdministradores),
                  c.valida)
            << c.usuario << " " << c.clave.toStdString() << " " << c.soloAdministradores;
    // The check closes the transaction it opened, after refusals as well as after matches.
    EXPECT_FALSE(tr.InTransaction());

    // The store's copy answers the same (the login asks it).
    QString nombre;
    qint32 codigo = 0;
    EXPECT_TRUE(ComprobarClaveUsuario(dm_->IBDtbAdmin, dm_->IBTranAdmin, QStringLiteral("CAJERO"), prueba::kClaveCajero,
                                      false, &nombre, &codigo));
    // The display name is the login in brackets followed by the person's names; both outputs are
    // optional, as the calls above leave them out.
    EXPECT_EQ(nombre, QStringLiteral("(CAJERO) CAJERO CAJERO"));
    EXPECT_EQ(codigo, 2);

    // A password stored in the clear deciphers to nothing: typing it is refused.
    Estacion(QStringLiteral("UPDATE USUARIO SET CLAVE = 'en-claro' WHERE CODIGO = 1"));
    EXPECT_FALSE(ComprobarClaveUsuario(estacion, tr, admin, QStringLiteral("en-claro"), true));

    EXPECT_TRUE(BuscarAdministrador(admin, nombre, codigo));
    EXPECT_TRUE(nombre.startsWith(QStringLiteral("(ADMINISTRADOR) "))) << nombre.toStdString();
    EXPECT_EQ(codigo, 1);
    // The cashier exists, but a lookup for administrators must not find him.
    EXPECT_FALSE(BuscarAdministrador(QStringLiteral("CAJERO"), nombre, codigo));
}

// Empties the catalog with the modes in the order 4, 3, 2, 1, so that each step shows what it adds
// to the one before.
TEST_F(Catalogo, BorrarPorModoYLaCajaDelArchivoDePruebas) {
    Estacion(QStringLiteral("INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, CLASIFICACION, NOMBRE) VALUES (1, 1, 1, 'PAN')"));
    Estacion(QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('800', 'ANA')"));
    // Puts five counts in one row, in the order products, customers, denominations, tills, users.
    // RDB$DATABASE is a system table with a single row, which makes it a handy source for such a
    // query.
    const auto cuentas = [this] {
        return FilasEstacion(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM PRODUCTO), (SELECT COUNT(*) FROM CLIENTE), (SELECT COUNT(*) FROM "
            "DENOMINACION), (SELECT COUNT(*) FROM CAJA), (SELECT COUNT(*) FROM USUARIO) FROM RDB$DATABASE"));
    };
    ASSERT_EQ(cuentas(), QStringList{QStringLiteral("1|1|11|1|2")});
    BorrarTablasTransferencia(dm_->IBDtbEstacion, 4);
    // Mode 4 touches none of the five tables; mode 3 then takes the customers, mode 2 the
    // products, and mode 1 the denominations, tills and users as well.
    EXPECT_EQ(cuentas(), QStringList{QStringLiteral("1|1|11|1|2")});
    BorrarTablasTransferencia(dm_->IBDtbEstacion, 3);
    EXPECT_EQ(cuentas(), QStringList{QStringLiteral("1|0|11|1|2")});
    BorrarTablasTransferencia(dm_->IBDtbEstacion, 2);
    EXPECT_EQ(cuentas(), QStringList{QStringLiteral("0|0|11|1|2")});
    BorrarTablasTransferencia(dm_->IBDtbEstacion, 1);
    EXPECT_EQ(cuentas(), QStringList{QStringLiteral("0|0|0|0|0")});

    // The e-invoicing test file keeps the till row it was given by hand.
    dm_->IBDtbEstacion.Close();
    const QString pruebas = plataforma::Ruta({RegRutas.BaseDatos, QStringLiteral("PRUEBASFE.PJQ")});
    // The station connection was closed just before, so the file is copied with the module no
    // longer attached to it. Mode 1 has already emptied it, so the two rows added next are the
    // only ones in their tables.
    ASSERT_TRUE(QFile::copy(dm_->ConexionEstacion().ruta, pruebas));
    fb::Conexion conexion = dm_->ConexionEstacion();
    conexion.ruta = pruebas;
    Ejecutar(conexion, QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (1, 'PRUEBAS')"));
    Ejecutar(conexion, QStringLiteral("INSERT INTO CLIENTE (IDENTIFICACION, NOMBRES) VALUES ('800', 'ANA')"));
    fb::Database db;
    db.Open(conexion);
    // The same mode that emptied CAJA in the day's file must spare it here. The two files differ
    // in name, and the customer row still goes, which shows that the emptying did run.
    BorrarTablasTransferencia(db, 1);
    EXPECT_EQ(prueba::Filas(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM CLIENTE), DESCRIPCION FROM CAJA")),
              QStringList{QStringLiteral("0|PRUEBAS")});
}

// Fault: the login's emptying listed DENOMINACION twice and left out
// FEL_DATOS_ADICIONALES and FEL_NOTIFICACIONES, so the day's second login
// copied their rows in a second time.
TEST_F(Catalogo, SegundaCopiaDelDiaNoDuplica) {
    // The row goes into the store's database, from which the copy brings it to the station.
    Tienda(
        QStringLiteral("INSERT INTO FEL_DATOS_ADICIONALES (FDA_COD_PROVEEDOR, FDA_COD_METODO, FDA_ELEMENTO, "
                       "FDA_ETIQUETA, FDA_TIPO) VALUES (1, 1, 'A', 'B', 1)"));
    const QString cuentas = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM FEL_DATOS_ADICIONALES), (SELECT COUNT(*) FROM DENOMINACION) FROM RDB$DATABASE");
    // Each login of the day empties the station's catalog, then copies it.
    for (int login = 1; login <= 2; ++login) {
        // The emptying has to come first: the copy adds rows, so leaving a table out would give a
        // count of 2 after the second login in place of 1.
        BorrarTablasTransferencia(dm_->IBDtbEstacion, 1);
        prueba::CopiarCatalogo(*dm_);
        EXPECT_EQ(FilasEstacion(cuentas), QStringList{QStringLiteral("1|11")}) << login;
    }
}

// Reads the store's code from its database, then checks the two ways in which the till decides
// whether the day's file exists.
TEST_F(Catalogo, CodigoDeLaTiendaYArchivoDelDia) {
    EXPECT_EQ(CodigoAlmacenServidor(), QStringLiteral("1"));
    EXPECT_FALSE(dm_->IBTranAdmin.InTransaction());
    // While the till starts, what the start found (as on a first start of
    // the day, before it made the file).
    const bool encontrada = BaseDiariaEncontrada;
    // With this flag raised the answer is taken from BaseDiariaEncontrada, even though the file is
    // there. Once it is lowered, the answer comes from the file of the current date.
    IniciandoCaja = true;
    BaseDiariaEncontrada = false;
    EXPECT_FALSE(ExisteBaseDiaria());
    IniciandoCaja = false;
    // Both values are globals shared with the rest of the till, so the one saved above is put
    // back.
    BaseDiariaEncontrada = encontrada;
    EXPECT_TRUE(ExisteBaseDiaria());
    // The next day calls for a file with another name, which nobody has made, so the answer turns
    // to false although today's file is still in place.
    plataforma::RelojFijo manana(QDateTime(plataforma::Hoy().addDays(1), QTime(6, 0)));
    EXPECT_FALSE(ExisteBaseDiaria());
}

}  // namespace
