// The accounting exports' routines: the document code, the invoice document
// number, the digit count's check, and two back-office clients running the
// sales and the inventory entry at once on the loopback server.
#include "backoffice/interchange/AsientosContables.h"
#include "tests/backoffice/core/DosClientes.h"
#include "tests/backoffice/interchange/DiaContable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(AsientosContables, CodigoDelDocumento) {
    const struct {
        const char* tipo;
        const char* numero;
        const char* codigo;
    } casos[] = {
        {"EC", "1", "EC  00000001"},      {"ECXYZ", "1", "ECXY00000001"}, {"FVPS", "1234567890", "FVPS34567890"},
        {"", "00000042", "    00000042"}, {"EI", "7.5", "EI  000007.5"},  {"EI", "abc", "EI  00000000"},
        {"EI", "1,234", "EI  00001234"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CodigoDocumentoContable(QLatin1String(c.tipo), QLatin1String(c.numero)), QLatin1String(c.codigo))
            << c.tipo << ' ' << c.numero;
}

TEST(AsientosContables, NumeroDocumentoYDigitos) {
    EXPECT_EQ(NumeroDocumentoFactura(QStringLiteral("123"), 8), u"00000123");
    EXPECT_EQ(NumeroDocumentoFactura(QStringLiteral("123"), 2), u"23");
    EXPECT_EQ(NumeroDocumentoFactura(QStringLiteral("123"), 3), u"123");
    const struct {
        const char* texto;
        int valor;
        const char* mensaje;
    } casos[] = {
        {"8", 8, ""},
        {"40", 40, ""},
        {"50", 40, "El maximo valor para el campo es de 40."},
        {"", 1, "En campo solo permite valores numericos"},
        {"-3", 1, "El valor no puede ser negativo"},
        {"0", 1, "El valor no puede ser cero"},
    };
    for (const auto& c : casos) {
        const TDigitosFactura d = RevisarDigitosFactura(QLatin1String(c.texto));
        EXPECT_EQ(d.Valor, c.valor) << c.texto;
        EXPECT_EQ(d.Mensaje, QLatin1String(c.mensaje)) << c.texto;
    }
}

class DosClientesAsientos : public prueba::DosClientesBackroom {
protected:
    void Preparar() override {
        for (const QString& s : prueba::SentenciasDiaContable())
            prueba::Ejecutar(inst_.BaseTienda(), s);
    }
    static TParametrosAsiento Dia() {
        TParametrosAsiento p;
        p.Inicial = p.Final = p.Asiento = QDate(2024, 3, 5);
        p.Tipo = QStringLiteral("EC");
        p.Numero = QStringLiteral("1");
        p.Nit = QStringLiteral("222222222222");
        p.Descripcion = QStringLiteral("CLIENTE OCASIONAL");
        return p;
    }
    static QStringList Cuentas(TTransaccionPantalla& t) {
        const TConsultaExportacion c = ConsultaAsiento(Dia());
        fb::Query q(t.Base(), t.Transaccion(), c.Sql);
        q.Enlazar(c.Parametros);
        q.ExecQuery();
        QStringList filas;
        for (; !q.Eof(); q.Next())
            filas << q.FieldByName(QStringLiteral("CUENTA")).AsString().trimmed() + u' ' +
                         q.FieldByName(QStringLiteral("NATURALEZA")).AsString();
        filas.sort();
        return filas;
    }
};

// The work table is one for every user: each run and its reading stay in the
// client's own uncommitted transaction, so neither sees nor waits for the
// other's rows, and nothing stays behind.
TEST_F(DosClientesAsientos, CadaClienteExportaSoloSusFilas) {
    QUORVI_REQUIERE_SERVIDOR();
    GenerarAsientoVentas(pa_->Transaccion(), Dia());
    GenerarAsientoInventario(pb_->Transaccion(), Dia());
    const QStringList ventas = {QStringLiteral("11050501 D"), QStringLiteral("24080501 C"),
                                QStringLiteral("41350501 C")};
    const QStringList inventario = {QStringLiteral("14350501 C"), QStringLiteral("14350501 D"),
                                    QStringLiteral("22050501 C"), QStringLiteral("61350501 D")};
    EXPECT_EQ(Cuentas(*pa_), ventas);
    EXPECT_EQ(Cuentas(*pb_), inventario);
    // Again on both sides, each emptying what it can see.
    GenerarAsientoVentas(pa_->Transaccion(), Dia());
    GenerarAsientoInventario(pb_->Transaccion(), Dia());
    EXPECT_EQ(Cuentas(*pb_), inventario);
    EXPECT_EQ(Cuentas(*pa_), ventas);
    pa_.reset();
    pb_.reset();
    EXPECT_EQ(prueba::Valor(inst_.BaseTienda(), QStringLiteral("SELECT COUNT(*) FROM ASIENTO_CONTABLE")), u"0");
}

}  // namespace
