// The till's document numbering on a started networked till: the invoice
// counters and their advance after a sale, the free number, the store's
// reservations, the return and adjustment-note numbers, and the offline
// till's reconciliation with its registry.
#include "till/core/RegistroCaja.h"
#include "till/core/TransaccionesCaja.h"
#include "till/tender/NumeracionCaja.h"

#include "common/ClavesRegistro.h"
#include "platform/Registro.h"
#include "tests/till/core/CajaPrueba.h"
#include "tests/till/core/ContextoPrueba.h"

namespace {

// Gives the tests a started till with its records prepared, and short ways to write and read the
// registry and to run the advance after a sale. Tests change TipoNumeracion and Rutas.Tipo in the
// records to move between per-till and store-wide numbering and between a networked and an offline
// till.
class Numeracion : public prueba::CajaIniciada {
protected:
    void SetUp() override {
        prueba::CajaIniciada::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the records would be prepared on a till that never started.
        if (HasFatalFailure())
            return;
        registros_.Preparar(u'C');
    }
    // It returns void because ASSERT_TRUE needs that. Tests pass an empty text to cancel a number
    // left by an earlier step.
    static void Registro(const QString& valor, const QString& texto) {
        plataforma::Registro r;
        ASSERT_TRUE(r.AbrirClave(kClaveRegistroCajas, true));
        r.EscribirCadena(valor, texto);
    }
    static QString Registro(const QString& valor) { return plataforma::Registro::Leer(kClaveRegistroCajas, valor); }
    // A saved document of that number.
    static QString Factura(const QString& numero) {
        return QStringLiteral(
                   "INSERT INTO MOVIMIENTOM (ALMACEN, NUMERO_FACTURA, CAJA, TURNO, USUARIO) "
                   "VALUES (1, '%1', 1, 1, 2)")
            .arg(numero);
    }

    // ActualizarConsecutivoFactura with the records' numbering, shift 1 and
    // cashier 2.
    QString Actualizar(const QString& numero) {
        return ActualizarConsecutivoFactura(*dm_, registros_.TipoNumeracion, registros_.Rutas, numero, 1, 2);
    }

    prueba::RegistrosCaja registros_;
};

// The widths of two digits for the till and eight for the number are minimums. Shorter values are
// filled with zeros, and longer ones such as 123 and 123456789 are written whole, not cut.
TEST_F(Numeracion, NumerosDeNotas) {
    EXPECT_EQ(NumeroNotaCaja(QStringLiteral("DEV-"), 3, 15), QStringLiteral("DEV-03-00000015"));
    EXPECT_EQ(NumeroNotaCaja(QStringLiteral("NAE-"), 3, 15), QStringLiteral("NAE-03-00000015"));
    EXPECT_EQ(NumeroNotaCaja(QStringLiteral("DEV-"), 123, 123456789), QStringLiteral("DEV-123-123456789"));
}

// The next number is one more than the higher of the station's counter and the registry's: 14 and
// 20 give 21, 30 and 20 give 31. A registry text that is empty or not a number, such as x7, is
// ignored, and a NULL counter starts at 1.
TEST_F(Numeracion, SiguienteDevolucionConElRegistro) {
    const struct {
        const char* estacion;  // CONSECUTIVO_DEVOLUCION
        const char* registro;  // "Devolucion"
        const char* numero;
    } casos[] = {
        {"14", "20", "DEV-01-00000021"}, {"30", "20", "DEV-01-00000031"}, {"4", "", "DEV-01-00000005"},
        {"4", "x7", "DEV-01-00000005"},  {"NULL", "", "DEV-01-00000001"},
    };
    for (const auto& c : casos) {
        // Both sources are written again for every row, because the call before has advanced them.
        // The value goes in without quotes so that NULL reaches the statement as SQL's NULL.
        Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_DEVOLUCION = %1").arg(QString::fromLatin1(c.estacion)));
        Registro(QStringLiteral("Devolucion"), QString::fromLatin1(c.registro));
        EXPECT_EQ(SiguienteNumeroDevolucion(*dm_, registros_.Rutas, 1), QString::fromLatin1(c.numero))
            << c.estacion << " / " << c.registro;
    }
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    EXPECT_FALSE(dm_->IBTranAdmin.InTransaction());

    // A number already saved (at the station, or at the store by another
    // run) is skipped; the one handed out is kept in both rows and the registry.
    Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_DEVOLUCION = 14"));
    // The registry is emptied so that the search starts from the station's 14. From there 15 is
    // taken at the station and 16 at the store, which leaves 17.
    Registro(QStringLiteral("Devolucion"), QString());
    Estacion(Factura(QStringLiteral("DEV-01-00000015")));
    Tienda(Factura(QStringLiteral("DEV-01-00000016")));
    EXPECT_EQ(SiguienteNumeroDevolucion(*dm_, registros_.Rutas, 1), QStringLiteral("DEV-01-00000017"));
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT CONSECUTIVO_DEVOLUCION FROM CAJA")),
              QStringList{QStringLiteral("17")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT CONSECUTIVO_DEVOLUCION FROM CAJA WHERE CODIGO = 1")),
              QStringList{QStringLiteral("17")});
    EXPECT_EQ(Registro(QStringLiteral("Devolucion")), QStringLiteral("17"));

    // An offline till does not look at the store's documents.
    registros_.Rutas.Tipo = u'L';
    // The counter goes back to 15 and the registry is emptied, since the 17 it holds would win.
    // The result is then 16, although the store has a document with that number.
    Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_DEVOLUCION = 15"));
    Registro(QStringLiteral("Devolucion"), QString());
    EXPECT_EQ(SiguienteNumeroDevolucion(*dm_, registros_.Rutas, 1), QStringLiteral("DEV-01-00000016"));

    // Without a CAJA row there is no counter to advance, and the result is an empty text, not a
    // number.
    Estacion(QStringLiteral("DELETE FROM CAJA"));
    EXPECT_EQ(SiguienteNumeroDevolucion(*dm_, registros_.Rutas, 1), QString());
}

TEST_F(Numeracion, SiguienteNotaDeAjusteSinRegistro) {
    Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_NOTA_AJUSTE = 14"));
    // The 90 is a decoy: a note that read this registry value would come out as 91. The note must
    // take 16, since 15 is already saved, and leave the 90 as it was.
    Registro(QStringLiteral("Devolucion"), QStringLiteral("90"));
    Estacion(Factura(QStringLiteral("NAE-01-00000015")));
    EXPECT_EQ(SiguienteNumeroNotaAjuste(*dm_, registros_.Rutas, 1), QStringLiteral("NAE-01-00000016"));
    EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT CONSECUTIVO_NOTA_AJUSTE FROM CAJA")),
              QStringList{QStringLiteral("16")});
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT CONSECUTIVO_NOTA_AJUSTE FROM CAJA WHERE CODIGO = 1")),
              QStringList{QStringLiteral("16")});
    EXPECT_EQ(Registro(QStringLiteral("Devolucion")), QStringLiteral("90"));
}

TEST_F(Numeracion, ConsecutivoYNumeroLibre) {
    Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = 'A0010'"));
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_FACTURA = 'T0500' WHERE CODIGO = 1"));
    // The station's counter goes first, and the store's is read only when the station's is empty.
    // If neither gives a number, as with store code 9 here, the result is an empty text.
    EXPECT_EQ(LeerConsecutivoFactura(*dm_, 1), QStringLiteral("A0010"));
    Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = ''"));
    EXPECT_EQ(LeerConsecutivoFactura(*dm_, 1), QStringLiteral("T0500"));
    EXPECT_EQ(LeerConsecutivoFactura(*dm_, 9), QString());

    // Three numbers in a row are taken in three different places: a station invoice, a store
    // reservation and a store invoice. The search from A0010 has to pass them all to reach A0013,
    // while A0099, being free, comes back unchanged.
    Estacion(Factura(QStringLiteral("A0010")));
    Tienda(QStringLiteral("INSERT INTO CONSECUTIVO (NUMERO_FACTURA, CAJA) VALUES ('A0011', 2)"));
    Tienda(Factura(QStringLiteral("A0012")));
    EXPECT_TRUE(ExisteFacturaEstacion(dm_->IBTranEstacion, QStringLiteral("A0010")));
    EXPECT_FALSE(ExisteFacturaEstacion(dm_->IBTranEstacion, QStringLiteral("A0011")));
    EXPECT_TRUE(ExisteFacturaAlmacen(dm_->IBTranAdmin, QStringLiteral("A0011")));
    EXPECT_TRUE(ExisteFacturaAlmacen(dm_->IBTranAdmin, QStringLiteral("A0012")));
    EXPECT_EQ(NumeroFacturaLibre(*dm_, registros_.Rutas, QStringLiteral("A0010")), QStringLiteral("A0013"));
    EXPECT_EQ(NumeroFacturaLibre(*dm_, registros_.Rutas, QStringLiteral("A0099")), QStringLiteral("A0099"));
    // The store's reservations are not an offline till's business.
    registros_.Rutas.Tipo = u'L';
    // Offline, only the station's A0010 counts, so the reserved A0011 is handed out.
    EXPECT_EQ(NumeroFacturaLibre(*dm_, registros_.Rutas, QStringLiteral("A0010")), QStringLiteral("A0011"));
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    EXPECT_FALSE(dm_->IBTranAdmin.InTransaction());
}

// Fault: the reservation looked for the number and then inserted it, so a
// second call (or a second till) between the two got an error or a duplicate.
TEST_F(Numeracion, ReservaUnaSolaVez) {
    RegistrarConsecutivo(*dm_, registros_.Rutas.Caja.toInt(), QStringLiteral("A0020"), 2, 1);
    // The repeat comes with another user and shift, so the row would show it if the second call
    // replaced the first or added to it. The row must still read user 2 and shift 1.
    RegistrarConsecutivo(*dm_, registros_.Rutas.Caja.toInt(), QStringLiteral("A0020"), 5, 3);
    const QString reservas = QStringLiteral("SELECT NUMERO_FACTURA, CAJA, USUARIO, TURNO FROM CONSECUTIVO");
    EXPECT_EQ(FilasTienda(reservas), QStringList{QStringLiteral("A0020|1|2|1")});
    // The return value tells whether this very call took the number, so a number reserved earlier
    // gives false even when the till, user and shift are the same.
    EXPECT_FALSE(ReservarConsecutivo(*dm_, registros_.Rutas.Caja.toInt(), QStringLiteral("A0020"), 2, 1));
    EXPECT_TRUE(ReservarConsecutivo(*dm_, registros_.Rutas.Caja.toInt(), QStringLiteral("A0021"), 2, 1));
    EXPECT_EQ(FilasTienda(reservas).size(), 2);
    EXPECT_FALSE(dm_->IBTranAdmin.InTransaction());

    // Another till's reservation, not committed yet, refuses at once.
    fb::Database otra;
    // A second connection stands in for another till, because the row it inserts must belong to a
    // transaction other than the one the reservation uses.
    otra.Open(dm_->ConexionAdmin());
    fb::Transaction tr(otra);
    tr.StartTransaction();
    fb::Query q(otra, tr, QStringLiteral("INSERT INTO CONSECUTIVO (NUMERO_FACTURA, CAJA) VALUES ('A0022', 2)"));
    q.ExecQuery();
    // The refusal must come without waiting for the other transaction. The commit that would end a
    // wait is the next statement of this same thread, so a reservation that waited would never
    // return.
    EXPECT_FALSE(ReservarConsecutivo(*dm_, registros_.Rutas.Caja.toInt(), QStringLiteral("A0022"), 2, 1));
    tr.Commit();
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT CAJA FROM CONSECUTIVO WHERE NUMERO_FACTURA = 'A0022'")),
              QStringList{QStringLiteral("2")});
}

// The steps form one sequence, and each starts from the counters and reservations the one before
// left, so their order cannot change. Actualizar returns the error text, which makes an empty
// result the sign of success.
TEST_F(Numeracion, AvanceDespuesDeLaVenta) {
    const QString cajas = QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM CAJA WHERE CODIGO = 1");
    const QString reservas = QStringLiteral("SELECT NUMERO_FACTURA FROM CONSECUTIVO");
    Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = 'A0009'"));
    Tienda(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = 'A0009' WHERE CODIGO = 1"));
    Tienda(QStringLiteral("UPDATE ALMACEN SET CONSECUTIVO_FACTURA = 'T0500' WHERE CODIGO = 1"));
    Registro(QStringLiteral("Consecutivo"), QString());

    // An empty number changes nothing.
    registros_.TipoNumeracion = u'C';
    EXPECT_EQ(Actualizar(QString()), QString());
    EXPECT_EQ(FilasEstacion(cajas), QStringList{QStringLiteral("A0009")});

    // Per till, networked: both counters, and the number reserved.
    EXPECT_EQ(Actualizar(QStringLiteral("A0009")), QString());
    EXPECT_EQ(FilasEstacion(cajas), QStringList{QStringLiteral("A0010")});
    EXPECT_EQ(FilasTienda(cajas), QStringList{QStringLiteral("A0010")});
    EXPECT_EQ(FilasTienda(reservas), QStringList{QStringLiteral("A0009")});
    EXPECT_EQ(Registro(QStringLiteral("Consecutivo")), QString());

    // Per till, offline: the number used goes to the registry instead.
    registros_.Rutas.Tipo = u'L';
    // The registry keeps the last number used, A0010, while the counter already shows the next,
    // A0011. ReconciliarConsecutivos depends on this difference of one.
    EXPECT_EQ(Actualizar(QStringLiteral("A0010")), QString());
    EXPECT_EQ(FilasEstacion(cajas), QStringList{QStringLiteral("A0011")});
    EXPECT_EQ(FilasTienda(reservas), QStringList{QStringLiteral("A0009")});
    EXPECT_EQ(Registro(QStringLiteral("Consecutivo")), QStringLiteral("A0010"));

    // Store-wide: the store's counter and a reservation, whatever the till.
    registros_.TipoNumeracion = u'A';
    // Rutas.Tipo is still L here, so this also shows that store-wide numbering reserves at the
    // store even for an offline till. The till's own counters stay at A0011 and the registry at
    // A0010.
    EXPECT_EQ(Actualizar(QStringLiteral("T0500")), QString());
    EXPECT_EQ(FilasTienda(QStringLiteral("SELECT CONSECUTIVO_FACTURA FROM ALMACEN WHERE CODIGO = 1")),
              QStringList{QStringLiteral("T0501")});
    EXPECT_EQ(FilasTienda(reservas), (QStringList{QStringLiteral("A0009"), QStringLiteral("T0500")}));
    EXPECT_EQ(FilasEstacion(cajas), QStringList{QStringLiteral("A0011")});
    EXPECT_EQ(FilasTienda(cajas), QStringList{QStringLiteral("A0011")});
    EXPECT_EQ(Registro(QStringLiteral("Consecutivo")), QStringLiteral("A0010"));
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    EXPECT_FALSE(dm_->IBTranAdmin.InTransaction());
}

TEST_F(Numeracion, ErrorAlAvanzarDevuelveElTextoYTerminaLoIniciado) {
    // The trigger rejects updates of CAJA at the store, so the advance fails on that side. The
    // call must then return its text, end the transactions it started and leave no reservation
    // behind.
    Tienda(
        QStringLiteral("CREATE TRIGGER CAJA_RECHAZA FOR CAJA BEFORE UPDATE AS BEGIN EXCEPTION EXCSTANDAR 'no'; END"));
    registros_.TipoNumeracion = u'C';
    EXPECT_EQ(Actualizar(QStringLiteral("A0009")), QStringLiteral("Error al actualizar consecutivo de factura"));
    EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    EXPECT_FALSE(dm_->IBTranAdmin.InTransaction());
    EXPECT_TRUE(FilasTienda(QStringLiteral("SELECT NUMERO_FACTURA FROM CONSECUTIVO")).isEmpty());

    // Inside the caller's transactions, which it leaves to the caller.
    bool estacion = false, tienda = false;
    // With both transactions already open, the same failure must still be reported, but neither
    // may be ended, since the caller may have other work in them.
    IniciarTransaccion(dm_->IBTranEstacion, estacion);
    IniciarTransaccion(dm_->IBTranAdmin, tienda);
    EXPECT_FALSE(Actualizar(QStringLiteral("A0009")).isEmpty());
    EXPECT_TRUE(dm_->IBTranEstacion.InTransaction());
    EXPECT_TRUE(dm_->IBTranAdmin.InTransaction());
    TerminarTransaccion(dm_->IBTranAdmin, tienda);
    TerminarTransaccion(dm_->IBTranEstacion, estacion);
}

// Fault: the counters were compared as texts, so a registry at "10" was
// taken for behind a station counter at "9".
TEST_F(Numeracion, ReconciliarConElRegistroPorNumero) {
    // The registry's invoice is the last one used, so when it equals or passes the station's
    // counter the counter becomes one more: 10 against 9 gives 11, and A0100 against A0100 gives
    // A0101. The receipt number is taken over as it stands when it is higher, so 15 against 9
    // gives 15. A lower registry value changes nothing, and an empty text on either side leaves
    // the station's value alone.
    const struct {
        const char* factura;      // station CONSECUTIVO_FACTURA
        const char* documento;    // station NUMERO_DOCUMENTO
        const char* consecutivo;  // registry "Consecutivo", the last invoice saved
        const char* recibo;       // registry "Recibo"
        const char* resultado;
    } casos[] = {
        {"9", "9", "10", "15", "11|15"},
        {"A0100", "00000020", "A0099", "00000015", "A0100|00000020"},
        {"A0100", "00000020", "A0100", "", "A0101|00000020"},
        {"A0100", "", "", "00000015", "A0100|"},
        {"", "7", "", "8", "|8"},
    };
    for (const auto& c : casos) {
        Estacion(QStringLiteral("UPDATE CAJA SET CONSECUTIVO_FACTURA = '%1', NUMERO_DOCUMENTO = '%2'")
                     .arg(QString::fromLatin1(c.factura), QString::fromLatin1(c.documento)));
        Registro(QStringLiteral("Consecutivo"), QString::fromLatin1(c.consecutivo));
        Registro(QStringLiteral("Recibo"), QString::fromLatin1(c.recibo));
        ReconciliarConsecutivos(*dm_);
        EXPECT_EQ(FilasEstacion(QStringLiteral("SELECT CONSECUTIVO_FACTURA, NUMERO_DOCUMENTO FROM CAJA")),
                  QStringList{QString::fromLatin1(c.resultado)})
            << c.factura << " / " << c.consecutivo;
        EXPECT_FALSE(dm_->IBTranEstacion.InTransaction());
    }
}

}  // namespace
