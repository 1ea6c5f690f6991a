// The detailed accounting export without its screen, on a source of its own:
// the accounting document numbers, the card splits, the withdrawals, the
// balancing, the third parties and the build's failures; the online
// service's texts (the third party's and the document's JSON, the form, the
// reading of a document's answer); and posting runs against the loopback
// fake of the service (signatures, JSON sent, warnings, a look-up refused,
// a second run, cookies).
#include "backoffice/interchange/AsientoDetallado.h"
#include "backoffice/interchange/ContabilidadEnLinea.h"
#include "common/FncQuorvi.h"
#include "tests/backoffice/interchange/ServicioEnLinea.h"
#include "tests/relay/ProveedorFalso.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Carries a time on purpose: FuenteFalsa::Comisiones compares the whole value, so a look-up made
// with just the day, at midnight, would fail the test.
const QDateTime kFecha(QDate(2026, 3, 5), QTime(9, 30));

// Baseline parameters, so each test changes just what it is about. The values reach the expected
// texts: Digitos = 8 gives numbers such as 00000123, and the two-letter types become the prefixes
// of the accounting numbers.
TParametrosDetallado Parametros(TContabilizar c = TContabilizar::Local) {
    TParametrosDetallado p;
    p.Contabilizar = c;
    p.Inicial = p.Final = kFecha.date();
    p.TipoFactura = QStringLiteral("FE");
    p.TipoFacturaVenta = QStringLiteral("FV");
    p.Digitos = 8;
    p.NitOcasional = QStringLiteral("222222222222");
    p.DescripcionOcasional = QStringLiteral("CLIENTE OCASIONAL");
    p.Centro = QStringLiteral("CC01");
    p.TipoDevolucion = QStringLiteral("DV");
    p.TipoRecibo = QStringLiteral("RC");
    p.CuentaBancaria = QStringLiteral("BANCO-1");
    return p;
}

// One row as the source's procedure would return it. A bare call gives an invoice row (claseDocu
// 1) of customer 1001. TipoFactura follows the class, 1 for invoices and 0 for the rest, so a test
// that needs another invoice type must overwrite it afterwards.
TFilaProcedimiento Fila(const char* factura, const char* detalle, const char* naturaleza, double valor,
                        const char* cuenta = "11050501", int claseDocu = 1, const char* nit = "1001") {
    TFilaProcedimiento f;
    f.NumeroFactura = QString::fromUtf8(factura);
    f.Fecha = kFecha;
    f.Nit = QString::fromUtf8(nit);
    f.Cuenta = QString::fromUtf8(cuenta);
    f.Valor = valor;
    f.Beneficiario = QStringLiteral("ANA PEREZ");
    f.Detalle = QString::fromUtf8(detalle);
    f.Naturaleza = QString::fromUtf8(naturaleza);
    f.CentroCosto = QStringLiteral("CC01");
    f.ClaseConta = QStringLiteral("F");
    f.ClaseDocu = claseDocu;
    f.TipoFactura = claseDocu == 1 ? 1 : 0;
    return f;
}

// Answers the build from memory. A test fills the maps and vectors before calling Construir; what
// it leaves out comes back empty or default-constructed instead of failing, so a missing entry
// shows up as a wrong row, not as an error here.
class FuenteFalsa : public TFuenteAsiento {
public:
    std::vector<TFilaProcedimiento> local, niif;
    std::map<std::pair<QString, int>, std::vector<TComisionTarjeta>> comisiones;
    std::map<int, TEntidadTarjeta> entidades;
    std::map<QString, TDatosTercero> clientes;
    TDatosTercero almacen;
    std::vector<TRetiroConcepto> retiros;
    // Repeated reads stay visible because each call appends, which is how the third-party test
    // proves that an identification is read once.
    QStringList leidos;  // the customers read

    // The flag picks the NIIF rows, so a build for both books asks twice and can get different
    // rows each time.
    std::vector<TFilaProcedimiento> Asiento(const TParametrosDetallado&, bool n) override { return n ? niif : local; }
    std::vector<TComisionTarjeta> Comisiones(const QString& factura, const QDateTime& fecha, int modalidad) override {
        // Every row comes from Fila with kFecha, so this checks that the build passes on the row's
        // own date and time when it looks for commissions.
        EXPECT_EQ(fecha, kFecha);
        const auto it = comisiones.find({factura, modalidad});
        // No records under that invoice and modality means an empty list, which is the case where
        // a card row must stay unsplit.
        return it == comisiones.end() ? std::vector<TComisionTarjeta>{} : it->second;
    }
    // operator[] inserts a blank entity for an unknown code, so a test with commissions must
    // register the bank under the code that Comision uses, 7.
    TEntidadTarjeta Entidad(int codigo) override { return entidades[codigo]; }
    TDatosTercero Cliente(const QString& id) override {
        leidos << id;
        return clientes[id];
    }
    TDatosTercero Almacen(const QString&) override { return almacen; }
    std::vector<TRetiroConcepto> Retiros(const QDate&, const QDate&) override { return retiros; }
};

// The commission and withholding accounts have a NIIF twin that starts with N, so a row posted to
// the wrong book is seen at once. CuentaContable has no twin: the deposit row expects 11100501 in
// both books.
TEntidadTarjeta Banco() {
    TEntidadTarjeta e;
    e.Descripcion = QStringLiteral("BANCO DE PRUEBA");
    e.NitBanco = QStringLiteral("860000001");
    e.CuentaBancaria = QStringLiteral("CTA-77");
    e.CuentaContable = QStringLiteral("11100501");
    e.CuentaComision = QStringLiteral("53051501");
    e.CuentaRetefuente = QStringLiteral("13551501");
    e.CuentaReteiva = QStringLiteral("13551701");
    e.CuentaReteica = QStringLiteral("13551801");
    e.CuentaComisionNiif = QStringLiteral("N53051501");
    e.CuentaRetefuenteNiif = QStringLiteral("N13551501");
    e.CuentaReteivaNiif = QStringLiteral("N13551701");
    e.CuentaReteicaNiif = QStringLiteral("N13551801");
    return e;
}

// The deductions are fixed at 2000 + 500 + 300 = 2800, so a caller must pass a final amount 2800
// below the paid one: 100000 gives 97200 and 80000 gives 77200. No Reteiva is set, which is why no
// expected list has a row on 13551701.
TComisionTarjeta Comision(const char* pagado, const char* final) {
    TComisionTarjeta c;
    c.Entidad = 7;
    c.Pagado = Moneda(QLatin1String(pagado));
    c.Comision = Moneda(QStringLiteral("2000"));
    c.Retefuente = Moneda(QStringLiteral("500"));
    c.Reteica = Moneda(QStringLiteral("300"));
    c.Final = Moneda(QLatin1String(final));
    return c;
}

// A row as "CUENTA NATURALEZA VALOR NIT" for the tables below.
QString Texto(const TFilaContable& f) {
    // The double goes through Moneda before it becomes text, so amounts such as 19.01 compare as
    // written decimals and not as binary fractions.
    return f.Cuenta + u' ' + f.Naturaleza + u' ' + Moneda::DesdeDouble(f.Valor).ATexto() + u' ' + f.Nit;
}
// Keeps the order of the rows, so comparing two lists also checks where the split and withdrawal
// rows are placed.
QStringList Textos(const std::vector<TFilaContable>& filas) {
    QStringList t;
    for (const TFilaContable& f : filas)
        t << Texto(f);
    return t;
}

// ---- Numbers ---------------------------------------------------------------------------------

TEST(AsientoDetallado, NumeroContableSegunLaClaseDelDocumento) {
    // digitos and tipoFactura vary by case because both change the result for the same class of
    // document.
    struct Caso {
        const char* fuente;
        int clase;
        int tipoFactura;
        int digitos;
        const char* numeroFactura;
        const char* tipo;
        const char* numero;
    };
    // The type is padded to four characters and the number cut or filled from the left: FE-123
    // with 8 digits gives "FE  " + 00000123, while FE-12345 with 3 digits keeps the last three,
    // 345. The type 2 invoice is not padded, hence FV00000077. A return puts its middle part in
    // the type, so DEV-01-00000045 becomes DV01 + 00000045, and the nine digits of RC-000000123
    // lose the first zero.
    for (const Caso& c : {
             Caso{"FE-123", 1, 1, 8, "FE  00000123", "FE  ", "00000123"},
             Caso{"FE-12345", 1, 1, 3, "FE  345", "FE  ", "345"},
             Caso{"FV-77", 1, 2, 8, "FV00000077", "FV", "00000077"},
             Caso{"DEV-01-00000045", 2, 0, 8, "DV0100000045", "DV01", "00000045"},
             Caso{"RC-000000123", 3, 0, 8, "RC  00000123", "RC  ", "00000123"},
             Caso{"EB  00000007", 4, 0, 8, "EB  00000007", "EB  ", "00000007"},
             // An invoice of no known kind keeps its source number.
             Caso{"X-99", 1, 0, 8, "X-99", "X-99", "X-99"},
         }) {
        TFilaProcedimiento f = Fila(c.fuente, "VENTA FACTURA", "C", 1, "41", c.clase);
        // Fila gives type 1 to every class 1 row, so the type 2 invoice and the unknown type 0
        // exist only through this assignment.
        f.TipoFactura = c.tipoFactura;
        TParametrosDetallado p = Parametros();
        p.Digitos = c.digitos;
        const TDocumentoContable d = NumeroContable(f, p);
        EXPECT_EQ(d.NumeroFactura, QLatin1String(c.numeroFactura)) << c.fuente;
        EXPECT_EQ(d.Tipo, QLatin1String(c.tipo)) << c.fuente;
        EXPECT_EQ(d.Numero, QLatin1String(c.numero)) << c.fuente;
    }
}

// ---- Card payments -----------------------------------------------------------------------------

TEST(AsientoDetallado, ElPagoConTarjetaSeDivideEnConsignacionComisionYRetenciones) {
    // Each case lists the complete rows in order: the sale first, then what takes the place of the
    // card payment.
    struct Caso {
        const char* nombre;
        const char* pagado;
        const char* final;
        bool niif;
        QStringList filas;
    };
    const QString banco = QStringLiteral("860000001");
    // In each case the debits still add up to the 100000 of the sale. Paid in full: 97200 + 2000 +
    // 500 + 300. Paid in part: the commission record covers 80000, so the remaining 20000 stays on
    // the card row's own account and customer, and 77200 + 2800 make the 80000. The NIIF case
    // changes the accounts of the deductions, not the amounts.
    for (const Caso& c : {
             Caso{"todo pagado",
                  "100000",
                  "97200",
                  false,
                  {"41350501 C 100000 1001", "11100501 D 97200 " + banco, "53051501 D 2000 " + banco,
                   "13551501 D 500 " + banco, "13551801 D 300 " + banco}},
             Caso{"pagado en parte",
                  "80000",
                  "77200",
                  false,
                  {"41350501 C 100000 1001", "11100502 D 20000 1001", "11100501 D 77200 " + banco,
                   "53051501 D 2000 " + banco, "13551501 D 500 " + banco, "13551801 D 300 " + banco}},
             Caso{"niif",
                  "100000",
                  "97200",
                  true,
                  {"41350501 C 100000 1001", "11100501 D 97200 " + banco, "N53051501 D 2000 " + banco,
                   "N13551501 D 500 " + banco, "N13551801 D 300 " + banco}},
         }) {
        // Names the case in each failure below, since the checks inside the loop would otherwise
        // look alike.
        SCOPED_TRACE(c.nombre);
        FuenteFalsa fuente;
        fuente.entidades[7] = Banco();
        // The key must match what the build asks for: the source invoice number, not the
        // accounting one, and modality 3 for the "Tarjeta Crédito" row. Under any other key the
        // fake returns no commissions and the row would not be split.
        fuente.comisiones[{QStringLiteral("FE-5"), 3}] = {Comision(c.pagado, c.final)};
        (c.niif ? fuente.niif : fuente.local) = {
            Fila("FE-5", "VENTA FACTURA No. FE-5", "C", 100000, "41350501"),
            Fila("FE-5", "VENTA Tarjeta Crédito FACTURA No. FE-5", "D", 100000, "11100502")};
        TAsientoDetallado a;
        const TResultadoDetallado r =
            a.Construir(Parametros(c.niif ? TContabilizar::Niif : TContabilizar::Local), fuente);
        EXPECT_FALSE(r.Fallo);
        // Whole lists are compared, so an extra row, such as one for the withholding that was left
        // unset, fails as well as a missing one.
        EXPECT_EQ(Textos(a.Filas()), c.filas);
        for (const TFilaContable& f : a.Filas()) {
            EXPECT_EQ(f.NumeroFactura, u"FE  00000005");
            // The NIT tells the two kinds of row apart. Rows of the customer keep the bank account
            // of the parameters and the original beneficiary; rows made by the split take both
            // from the card's bank, including the commission and withholding rows.
            const bool propia = f.Nit == u"1001";
            EXPECT_EQ(f.CuentaBancaria, propia ? u"BANCO-1" : u"CTA-77");
            EXPECT_EQ(f.Beneficiario, propia ? u"ANA PEREZ" : u"BANCO DE PRUEBA");
        }
        // The counter counts every row; only the customer is a third party.
        EXPECT_EQ(a.Filas().back().Consecutivo, int(c.filas.size()));
        // The second entry is the occasional customer, which the build adds even when no row
        // carries its NIT, as the posting runs below show. The bank's NIT appears on rows but is
        // not listed.
        ASSERT_EQ(a.Terceros().size(), 2u);
        EXPECT_EQ(a.Terceros()[0].Nit, u"1001");
    }
    // A debit card without commission records stays as it came.
    FuenteFalsa fuente;
    // Nothing is put in comisiones, so the look-up returns an empty list. The words "Tarjeta
    // Débito" in the detail are not enough for a split.
    fuente.local = {Fila("FE-6", "VENTA FACTURA No. FE-6", "C", 500, "41350501"),
                    Fila("FE-6", "VENTA Tarjeta Débito FACTURA No. FE-6", "D", 500, "11100503")};
    TAsientoDetallado a;
    a.Construir(Parametros(), fuente);
    EXPECT_EQ(Textos(a.Filas()), (QStringList{"41350501 C 500 1001", "11100503 D 500 1001"}));
}

// ---- Balancing -------------------------------------------------------------------------------------

TEST(AsientoDetallado, CadaDocumentoSeCuadraALaDiezmilesima) {
    // Cases are given as source rows and expected texts, since balancing is seen only in the
    // amounts that change.
    struct Caso {
        const char* nombre;
        std::vector<TFilaProcedimiento> filas;
        QStringList esperadas;
    };
    // All rows of a return share one source number and class 2. Grouping is by document, so a
    // different number here would split the case into several documents.
    const auto dev = [](const char* detalle, const char* nat, double v, const char* cuenta) {
        return Fila("DEV-01-00000045", detalle, nat, v, cuenta, 2);
    };
    // The excess is taken from one row. Credits of 100.01 against 100 lower the sale to 100;
    // debits of 10.02 + 90 against 100 lower the discount to 10 and leave the cash alone. In the
    // return, 1000.01 + 190 against 1190 lowers the cash to 1000, while 190 against 190.5 raises
    // the voucher. Inventory documents, and documents holding just tax and cash, keep their
    // difference.
    for (const Caso& c : {
             Caso{"creditos de mas en una venta",
                  {Fila("FE-1", "VENTA FACTURA No. FE-1", "C", 100.01, "4135"),
                   Fila("FE-1", "VENTA Efectivo FACTURA No. FE-1", "D", 100, "1105")},
                  {"4135 C 100 1001", "1105 D 100 1001"}},
             Caso{"debitos de mas en una venta",
                  {Fila("FE-2", "VENTA FACTURA No. FE-2", "C", 100, "4135"),
                   Fila("FE-2", "DESCUENTO FACTURA No. FE-2", "D", 10.02, "5305"),
                   Fila("FE-2", "VENTA Efectivo FACTURA No. FE-2", "D", 90, "1105")},
                  {"4135 C 100 1001", "5305 D 10 1001", "1105 D 90 1001"}},
             // A return's refund takes the difference once, on its cash row.
             Caso{"devolucion",
                  {dev("VENTA Efectivo FACTURA No. DEV-01-00000045", "C", 1000.01, "1105"),
                   dev("VENTA Bonos FACTURA No. DEV-01-00000045", "C", 190, "1106"),
                   dev("VENTA FACTURA No. DEV-01-00000045", "D", 1190, "4175")},
                  {"1105 C 1000 1001", "1106 C 190 1001", "4175 D 1190 1001"}},
             Caso{"devolucion con debitos de mas",
                  {dev("VENTA Bonos FACTURA No. DEV-01-00000045", "C", 190, "1106"),
                   dev("VENTA FACTURA No. DEV-01-00000045", "D", 190.5, "4175")},
                  {"1106 C 190.5 1001", "4175 D 190.5 1001"}},
             Caso{"cuadrado",
                  {Fila("FE-3", "VENTA FACTURA No. FE-3", "C", 50, "4135"),
                   Fila("FE-3", "VENTA Efectivo FACTURA No. FE-3", "D", 50, "1105")},
                  {"4135 C 50 1001", "1105 D 50 1001"}},
             Caso{"inventario sin cuadre",
                  {Fila("EB  00000007", "CONTABLIZACION DOCUMENTO INVENTARIOEB  00000007", "C", 10, "2205", 4),
                   Fila("EB  00000007", "CONTABLIZACION DOCUMENTO INVENTARIOEB  00000007", "D", 9, "1435", 4)},
                  {"2205 C 10 1001", "1435 D 9 1001"}},
             Caso{"sin fila que ajustar",
                  {Fila("FE-4", "IVA FACTURA No. FE-4", "C", 19.01, "2408"),
                   Fila("FE-4", "VENTA Efectivo FACTURA No. FE-4", "D", 19, "1105")},
                  {"2408 C 19.01 1001", "1105 D 19 1001"}},
         }) {
        FuenteFalsa fuente;
        fuente.local = c.filas;
        TAsientoDetallado a;
        a.Construir(Parametros(), fuente);
        // Comparing every row also proves that the rows not chosen for the adjustment keep their
        // amounts.
        EXPECT_EQ(Textos(a.Filas()), c.esperadas) << c.nombre;
    }
}

// ---- Withdrawals ------------------------------------------------------------------------------------

TRetiroConcepto Retiro(bool conNiif = true) {
    // With conNiif false the two NIIF accounts stay empty, which is how a concept without accounts
    // for that book looks to the build.
    TRetiroConcepto r;
    // Same day as the sales but another hour, so the tests can tell that a withdrawal row takes
    // the time of the withdrawal and not that of an invoice.
    r.FechaHora = QDateTime(kFecha.date(), QTime(16, 0));
    r.Valor = 25000;
    r.Nit = QStringLiteral("79000111");
    r.Beneficiario = QStringLiteral("TRANSPORTES SAS");
    r.Concepto = QStringLiteral("PAGO TRANSPORTE");
    r.CuentaDebito = QStringLiteral("51359501");
    r.CuentaCredito = QStringLiteral("11050501");
    if (conNiif) {
        r.CuentaDebitoNiif = QStringLiteral("N51359501");
        r.CuentaCreditoNiif = QStringLiteral("N11050501");
    }
    return r;
}

// Sales come first and withdrawals last, so the test can pick the withdrawal rows by position.
TEST(AsientoDetallado, RetirosDeEfectivoPorConcepto) {
    FuenteFalsa fuente;
    fuente.local = {Fila("FE-1", "VENTA FACTURA No. FE-1", "C", 10, "4135"),
                    Fila("FE-1", "VENTA Efectivo FACTURA No. FE-1", "D", 10, "1105")};
    fuente.niif = fuente.local;
    // The copies need their class changed to N; otherwise the two books would give identical rows
    // and a mix-up would pass unnoticed.
    for (TFilaProcedimiento& f : fuente.niif)
        f.ClaseConta = QStringLiteral("N");
    fuente.retiros = {Retiro()};
    TParametrosDetallado p = Parametros(TContabilizar::LocalYNiif);
    // The box, the type and the number are needed together; the last loop of this test takes away
    // the box and then the type.
    p.Retiros = true;
    p.TipoRetiro = QStringLiteral("EGR");
    p.NumeroRetiro = QStringLiteral("15");
    TAsientoDetallado a;
    ASSERT_FALSE(a.Construir(p, fuente).Fallo);
    // Two local rows, two NIIF rows and four for the single withdrawal, a debit and a credit in
    // each book. It is an ASSERT because the loop below reads positions 4 to 7.
    ASSERT_EQ(a.Filas().size(), 8u);
    QStringList retiros;
    for (size_t i = 4; i < 8; ++i) {
        const TFilaContable& f = a.Filas()[i];
        // The counter starts again for the NIIF sales, 1 and 2, so the withdrawals run from 3 to 6
        // and not from 5 to 8.
        retiros << Texto(f) + u' ' + f.ClaseConta + u' ' + QString::number(f.Consecutivo);
        // The withdrawal number follows the same pattern as the documents: EGR filled to four
        // characters and 15 filled to the 8 digits of the parameters. All four rows share it.
        EXPECT_EQ(f.NumeroFactura, u"EGR 00000015");
        EXPECT_EQ(f.Tipo, u"EGR ");
        EXPECT_EQ(f.Numero, u"00000015");
        EXPECT_EQ(f.Detalle, u"Retiro de dinero PAGO TRANSPORTE");
        EXPECT_EQ(f.CentroCosto, u"CC01");
        EXPECT_EQ(f.Fecha, QDateTime(kFecha.date(), QTime(16, 0)));
    }
    // Two local and two NIIF rows, the counter going on from the NIIF run.
    EXPECT_EQ(retiros, (QStringList{"51359501 D 25000 79000111 F 3", "11050501 C 25000 79000111 F 4",
                                    "N51359501 D 25000 79000111 N 5", "N11050501 C 25000 79000111 N 6"}));
    // Withdrawals are neither documents nor third parties.
    EXPECT_EQ(a.Documentos().size(), 1u);

    // Without the box, or without the type or the number, nothing is added.
    for (const auto& [conRetiros, tipo] : {std::pair{false, "EGR"}, std::pair{true, ""}}) {
        // These parameters ask for the local book, so the two sale rows are all that may come out
        // even though the source still offers a withdrawal.
        TParametrosDetallado q = Parametros();
        q.Retiros = conRetiros;
        q.TipoRetiro = QLatin1String(tipo);
        q.NumeroRetiro = QStringLiteral("15");
        TAsientoDetallado b;
        b.Construir(q, fuente);
        EXPECT_EQ(b.Filas().size(), 2u);
    }
}

// One concept lacking an account makes the whole build fail, including sales that are correct by
// themselves.
TEST(AsientoDetallado, UnConceptoSinCuentasNoDejaFilas) {
    struct Caso {
        TContabilizar choice;
        bool conNiif;
        const char* falta;  // empty: nothing missing
    };
    // The withdrawal never has NIIF accounts here, so the choice of book alone decides. The local
    // book passes; NIIF fails naming "NIIF"; both books fail naming "locales/NIIF", although the
    // local accounts are present.
    for (const Caso& c : {Caso{TContabilizar::Local, false, ""}, Caso{TContabilizar::Niif, false, "NIIF"},
                          Caso{TContabilizar::LocalYNiif, false, "locales/NIIF"}}) {
        FuenteFalsa fuente;
        fuente.local = {Fila("FE-1", "VENTA FACTURA No. FE-1", "C", 10, "4135")};
        fuente.niif = fuente.local;
        fuente.retiros = {Retiro(c.conNiif)};
        TParametrosDetallado p = Parametros(c.choice);
        p.Retiros = true;
        p.TipoRetiro = QStringLiteral("EGR");
        p.NumeroRetiro = QStringLiteral("1");
        TAsientoDetallado a;
        const TResultadoDetallado r = a.Construir(p, fuente);
        // An empty falta means that no failure is expected: the first character of the text is
        // then the terminating null.
        EXPECT_EQ(r.Fallo, *c.falta != 0) << c.falta;
        if (!r.Fallo)
            continue;
        // The source holds a valid sale in each book, so an empty list proves that rows already
        // built are thrown away when a withdrawal fails.
        EXPECT_TRUE(a.Filas().empty());
        // The message joins the name of the concept and the missing book, then a carriage return
        // and the common advice. The list holds one entry, so the concept is not reported once per
        // account or book.
        EXPECT_EQ(r.Mensajes, QStringList{QStringLiteral("El concepto PAGO TRANSPORTE No tiene cuentas contables %1 "
                                                         "asociadas\r")
                                              .arg(QLatin1String(c.falta)) +
                                          kVerifiqueCuentasContables});
    }
    // Local needs no NIIF account.
    FuenteFalsa fuente;
    // One missing account is enough: the debit account stays and just the credit one is cleared.
    // There are no sale rows either, so withdrawals are checked even when the period has no other
    // entries.
    TRetiroConcepto sinLocal = Retiro();
    sinLocal.CuentaCredito.clear();
    fuente.retiros = {sinLocal};
    TParametrosDetallado p = Parametros();
    p.Retiros = true;
    p.TipoRetiro = QStringLiteral("EGR");
    p.NumeroRetiro = QStringLiteral("1");
    TAsientoDetallado a;
    EXPECT_EQ(a.Construir(p, fuente).Mensajes,
              QStringList{QStringLiteral("El concepto PAGO TRANSPORTE No tiene cuentas contables locales asociadas\r") +
                          kVerifiqueCuentasContables});
}

// ---- Failures and third parties ---------------------------------------------------------------------

TEST(AsientoDetallado, LasFilasConProblemaDicenCadaUnaSuMensajeYNoQuedaNada) {
    // The build does not stop at the first bad row; it gathers the messages and then leaves no
    // rows.
    FuenteFalsa fuente;
    // A non-empty Excepcion marks the row as a problem. The row has no detail and a value of 0, so
    // its other fields give the build nothing to work with.
    TFilaProcedimiento falta = Fila("FE-2", "", "D", 0);
    falta.Excepcion = QStringLiteral("FALTAN CUENTAS EN LAS FORMAS DE PAGO");
    TFilaProcedimiento otra = falta;
    otra.Excepcion = QStringLiteral("FALTA CUENTA IVA");
    // The bad rows alternate with good ones, which shows that reading goes on after a problem and
    // that the messages keep the order of the rows.
    fuente.local = {Fila("FE-1", "VENTA FACTURA No. FE-1", "C", 10, "4135"), falta,
                    Fila("FE-3", "VENTA FACTURA No. FE-3", "C", 10, "4135"), otra};
    // The NIIF book has no problem of its own, yet its row must not survive the failure of the
    // local one.
    fuente.niif = {Fila("FE-1", "VENTA FACTURA No. FE-1", "C", 10, "4135")};
    TAsientoDetallado a;
    const TResultadoDetallado r = a.Construir(Parametros(TContabilizar::LocalYNiif), fuente);
    EXPECT_TRUE(r.Fallo);
    EXPECT_TRUE(a.Filas().empty());
    EXPECT_EQ(r.Mensajes,
              (QStringList{QStringLiteral("FALTAN CUENTAS EN LAS FORMAS DE PAGO\r") + kVerifiqueCuentasContables,
                           QStringLiteral("FALTA CUENTA IVA\r") + kVerifiqueCuentasContables}));
}

// A NIT can be resolved in three ways: the occasional customer from the parameters, the store from
// Almacen, and the rest from Cliente.
TEST(AsientoDetallado, TercerosDeClienteOcasionalYAlmacen) {
    FuenteFalsa fuente;
    // The fields follow the order names, surnames, class, check digit, description. The last is
    // left empty for a person.
    fuente.clientes[QStringLiteral("1001")] = {
        QStringLiteral("ANA"), QStringLiteral("PEREZ"), QStringLiteral("X"), QStringLiteral("7"), {}};
    // The store gives only its check digit and description; the class N seen below is supplied by
    // the build.
    fuente.almacen = {{}, {}, {}, QStringLiteral("1"), QStringLiteral("TIENDA CENTRO")};
    // Customer 1001 appears on two rows to test the single read. The other NITs match the
    // occasional customer of Parametros and the store passed to the constructor below.
    fuente.local = {
        Fila("FE-1", "VENTA FACTURA No. FE-1", "C", 10, "4135"),
        Fila("FE-1", "VENTA Efectivo FACTURA No. FE-1", "D", 10, "1105"),
        Fila("FE-2", "VENTA FACTURA No. FE-2", "C", 10, "4135", 1, "222222222222"),
        Fila("SB  00000003", "CONTABLIZACION DOCUMENTO INVENTARIOSB  00000003", "C", 5, "1435", 4, "900123456")};
    // The store's NIT must be given here: it is how the build recognises the inventory row as its
    // own and asks Almacen instead of Cliente.
    TAsientoDetallado a(QStringLiteral("900123456"));
    a.Construir(Parametros(), fuente);
    QStringList terceros;
    // Third parties come in the order in which the rows first name them. The occasional customer
    // carries its description as name, class C and no check digit.
    for (const TTerceroContable& t : a.Terceros())
        terceros << QStringList{t.Nit, t.Nombres, t.Apellidos, t.Clase, t.Verificacion, t.Descripcion}.join(u'|');
    EXPECT_EQ(terceros, (QStringList{"1001|ANA|PEREZ|X|7|", "222222222222|CLIENTE OCASIONAL||C||",
                                     "900123456|||N|1|TIENDA CENTRO"}));
    // Each identification is read once; the occasional and the store are never customers.
    EXPECT_EQ(fuente.leidos, QStringList{QStringLiteral("1001")});
    // FE-1 has two rows but counts as one document, so the list is of distinct accounting numbers
    // in order of appearance.
    QStringList documentos;
    for (const TDocumentoContable& d : a.Documentos())
        documentos << d.NumeroFactura;
    EXPECT_EQ(documentos, (QStringList{"FE  00000001", "FE  00000002", "SB  00000003"}));
}

TEST(AsientoDetallado, LosTextosSeCortanASusCampos) {
    FuenteFalsa fuente;
    // The account has 22 characters and the expected one 16. The detail and beneficiary below also
    // exceed their limits, 100 against 80 and 70 against 60, so a limit that is not applied shows
    // up.
    TFilaProcedimiento f = Fila("FE-1", "", "C", 1.23456, "4135050101020304050607");
    f.Detalle = QString(100, u'd');
    f.Beneficiario = QString(70, u'b');
    fuente.local = {f};
    TAsientoDetallado a;
    a.Construir(Parametros(), fuente);
    ASSERT_EQ(a.Filas().size(), 1u);
    // The cut is made in the rows themselves, not just when they are copied to the dataset, so the
    // texts sent to the online service are short too.
    EXPECT_EQ(a.Filas()[0].Detalle.size(), 80);
    EXPECT_EQ(a.Filas()[0].Beneficiario.size(), 60);
    EXPECT_EQ(a.Filas()[0].Cuenta, u"4135050101020304");
    datos::TClientDataSet ds;
    // The fields must exist before LlenarFilas writes to them, so the order of these two calls
    // matters.
    TAsientoDetallado::CrearCampos(ds);
    a.LlenarFilas(ds);
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DETALLE")).AsString(), QString(80, u'd'));
    // DisplayText is the shown form, with two decimals: 1.23456 reads 1.23. The check says nothing
    // about the precision of the stored value.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VALOR")).DisplayText(), u"1.23");
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CUENTA_BANCARIA")).AsString(), u"BANCO-1");
}

// ---- The service's texts --------------------------------------------------------------------------

TTerceroContable Tercero(const char* nit, const char* nombres, const char* apellidos, const char* clase,
                         const char* descripcion = "") {
    // The check digit is fixed at 7, so it sits between the class and the description in the
    // initialiser without being a parameter.
    return {QLatin1String(nit),   QString::fromUtf8(nombres), QString::fromUtf8(apellidos),
            QLatin1String(clase), QStringLiteral("7"),        QString::fromUtf8(descripcion)};
}

TEST(ContabilidadEnLinea, JsonDelTercero) {
    // The comparison is byte by byte, so member order and encoding are part of the contract. The
    // spaces around the NIT are removed, class X becomes the tag E, and É goes out as two UTF-8
    // bytes, not as an escape.
    EXPECT_EQ(JsonTercero(Tercero(" 1001 ", "ANA", "PÉREZ", "X"), 2026),
              QByteArray("{\"thirdParty\":{\"secondLastName\":\"\",\"cree\":false,\"firstName\":\"ANA\","
                         "\"documentType\":{\"tag\":\"E\"},\"year\":2026,\"nature\":{\"value\":0},\"firstLastName\":"
                         "\"P\xc3\x89REZ\",\"name\":\"ANA P\xc3\x89REZ\",\"id\":\"1001\",\"checkDigit\":\"7\","
                         "\"regimen\":{\"tag\":\"C\"},\"secondName\":\"\",\"userCode\":1}}"));
    struct Caso {
        TTerceroContable t;
        const char* etiqueta;
        const char* naturaleza;
        QString nombre;
    };
    // Thirty characters, one more than the name may keep, so the cut at 29 drops exactly the 4.
    const QString treinta = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    // Class N turns into tag A with nature 1 and uses the description as name. The others keep
    // their letter with nature 0. Names and surnames are joined by a space even if there is no
    // surname, hence the space after CLIENTE OCASIONAL, and the names are cut before the surname
    // is added.
    for (const Caso& c : {
             Caso{Tercero("900123456", "", "", "N", "TIENDA CENTRO"), "A", "1", QStringLiteral("TIENDA CENTRO")},
             Caso{Tercero("222", "CLIENTE OCASIONAL", "", "C"), "C", "0", QStringLiteral("CLIENTE OCASIONAL ")},
             Caso{Tercero("3", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "GIL", "J"), "J", "0", treinta.left(29) + " GIL"},
         }) {
        // Fragments are searched for, since the complete text is already fixed by the comparison
        // above.
        const QString json = QString::fromUtf8(JsonTercero(c.t, 2026));
        EXPECT_TRUE(json.contains(QStringLiteral("\"documentType\":{\"tag\":\"%1\"}").arg(QLatin1String(c.etiqueta))))
            << json.toStdString();
        EXPECT_TRUE(json.contains(QStringLiteral("\"nature\":{\"value\":%1}").arg(QLatin1String(c.naturaleza))))
            << json.toStdString();
        EXPECT_TRUE(json.contains(QStringLiteral("\"name\":\"%1\"").arg(c.nombre))) << json.toStdString();
    }
}

TEST(ContabilidadEnLinea, JsonDelDocumento) {
    TFilaContable n;
    n.NumeroFactura = QStringLiteral("FE  00000123");
    n.Fecha = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
    n.Tipo = QStringLiteral("FE  ");
    n.Numero = QStringLiteral("00000123");
    n.Nit = QStringLiteral("1001");
    n.Cuenta = QStringLiteral("N4135");
    n.Valor = 1234.5;
    n.Naturaleza = QStringLiteral("C");
    // Holds a quote, a slash, a backslash and a tab. All four must come out escaped, the slash as
    // well, although JSON allows it bare.
    n.Detalle = QStringLiteral("VENTA \"A/B\"\\\t");
    n.ClaseConta = QStringLiteral("N");
    // A copy, so the rows share document, date, NIT and amount, and the differences in the JSON
    // come from the fields changed below.
    TFilaContable f = n;
    f.Cuenta = QStringLiteral("1105");
    f.Naturaleza = QStringLiteral("D");
    f.ClaseConta = QStringLiteral("F");
    f.Detalle = QStringLiteral("VENTA Efectivo ñ\x01");
    // A row with its own bank account keeps it; the row n has none and takes the BANCO-1 passed as
    // argument.
    f.CuentaBancaria = QStringLiteral("CTA-77");
    TFilaContable otra = f;
    // Without a class the accountingClass member is still written, but as an empty object, where F
    // gives the value 0 and N gives 1.
    otra.ClaseConta.clear();
    otra.Valor = 0.5;
    // Transactions follow the order of the pointers given. The cost centre comes from the
    // argument, since these rows carry none.
    EXPECT_EQ(
        JsonDocumento({&f, &n, &otra}, QStringLiteral("CC01"), QStringLiteral("BANCO-1")),
        QByteArray("{\"document\":{\"date\":{\"day\":5,\"month\":3,\"year\":2026},\"document\":{\"type\":\"FE  \","
                   "\"number\":\"00000123\"},\"transactions\":["
                   "{\"originDocument\":\"FE  00000123\",\"nature\":{\"tag\":\"D\"},\"costCenter\":\"CC01\","
                   "\"concept\":\"VENTA Efectivo \xc3\xb1\\u0001\",\"accountingClass\":{\"value\":0},\"value\":"
                   "1234.5,\"idThirdParty\":\"1001\",\"account\":\"1105\",\"userCode\":1,\"bankAccount\":"
                   "\"CTA-77\"},"
                   "{\"originDocument\":\"FE  00000123\",\"nature\":{\"tag\":\"C\"},\"costCenter\":\"CC01\","
                   "\"concept\":\"VENTA \\\"A\\/B\\\"\\\\\\t\",\"accountingClass\":{\"value\":1},\"value\":"
                   "1234.5,\"idThirdParty\":\"1001\",\"account\":\"N4135\",\"userCode\":1,\"bankAccount\":"
                   "\"BANCO-1\"},"
                   "{\"originDocument\":\"FE  00000123\",\"nature\":{\"tag\":\"D\"},\"costCenter\":\"CC01\","
                   "\"concept\":\"VENTA Efectivo \xc3\xb1\\u0001\",\"accountingClass\":{},\"value\":0.5,"
                   "\"idThirdParty\":\"1001\",\"account\":\"1105\",\"userCode\":1,\"bankAccount\":\"CTA-77\"}"
                   "]}}"));
    // A space is encoded as %20 and not as a plus sign, and é as its two UTF-8 bytes. The fields
    // keep the order in which they are given.
    EXPECT_EQ(CuerpoFormulario({{"json", "{\"a\":\"b c&d=é\"}"}, {"id", "CLI 9"}}),
              QByteArray("json=%7B%22a%22%3A%22b%20c%26d%3D%C3%A9%22%7D&id=CLI%209"));
}

// The warning is built from the service's answer alone, so these cases need no connection.
TEST(ContabilidadEnLinea, AvisoDeLaRespuestaDeUnDocumento) {
    const QString revise = QStringLiteral("Por favor revise.");
    struct Caso {
        const char* nombre;
        QByteArray cuerpo;
        // No value means nothing to tell the user, which is different from an empty warning.
        std::optional<QString> aviso;
    };
    // The name of the outer member does not matter, "error" or "e", but its value must be an
    // object. A field with a value is told twice, with or without a message, while a null value
    // leaves just the label. A lone message has its field name translated. Anything that does not
    // fit, even valid JSON such as fields = 3, is quoted whole as not understood.
    for (const Caso& c : {
             Caso{"vacia", "", std::nullopt},
             Caso{"ya existe", R"({"error":{"message":"Already exists"}})", std::nullopt},
             Caso{"campos incorrectos",
                  R"({"error":{"message":"Incorrect data fields","fields":[{"name":"value","value":"x"}]}})",
                  QStringLiteral("\rValor No existe Valor [x]\rValor No existe Valor [x]\r") + revise},
             Caso{"campo objeto y valor nulo",
                  R"({"e":{"message":"Incorrect data fields","fields":{"name":"account","value":null}}})",
                  QStringLiteral("\rCuenta\r") + revise},
             Caso{"fecha", R"({"e":{"fields":[{"name":"date","value":"2026-13-01"}]}})",
                  QStringLiteral("\rFecha invalida\rFecha invalida\r") + revise},
             Caso{"mensaje solo", R"({"e":{"message":"costCenter required"}})",
                  QStringLiteral("\rCentro de costo required\r") + revise},
             Caso{"no es json", "Internal error",
                  QStringLiteral("La respuesta de Quorvi NIIF no se pudo interpretar:\r"
                                 "Internal error\r") +
                      revise},
             Caso{"miembro que no es objeto", R"({"message":"Already exists"})",
                  QStringLiteral("La respuesta de Quorvi NIIF no se pudo interpretar:\r{\"message\":\"Already "
                                 "exists\"}\r") +
                      revise},
             Caso{"campos de otra forma", R"({"e":{"fields":3}})",
                  QStringLiteral("La respuesta de Quorvi NIIF no se pudo interpretar:\r{\"e\":{\"fields\":3}}\r") +
                      revise},
         })
        EXPECT_EQ(AvisoRespuestaDocumento(c.cuerpo), c.aviso) << c.nombre;
}

// An address without a scheme gets https, and the spaces and the final slash go away. A scheme in
// capitals is recognised and left as written. Plain http is refused with an exception instead of
// being changed.
TEST(ContabilidadEnLinea, DireccionDelServicio) {
    EXPECT_EQ(BaseEnLinea(QStringLiteral(" quorvi.co:8443/api/ ")), u"https://quorvi.co:8443/api");
    EXPECT_EQ(BaseEnLinea(QStringLiteral("HTTPS://quorvi.co")), u"HTTPS://quorvi.co");
    EXPECT_THROW(BaseEnLinea(QStringLiteral("http://quorvi.co")), ErrorEnLinea);
    TConfiguracionEnLinea c{QStringLiteral("S"), QStringLiteral("ID"), QStringLiteral("K"), QStringLiteral("U")};
    EXPECT_TRUE(c.Disponible());
    // Blanks one field at a time through a pointer to member, so each of the four is shown to be
    // required by itself. The value is a space, not an empty text: blank settings count as absent.
    for (QString TConfiguracionEnLinea::*campo : {&TConfiguracionEnLinea::EnLinea, &TConfiguracionEnLinea::Id,
                                                  &TConfiguracionEnLinea::ClaveCifrada, &TConfiguracionEnLinea::Url}) {
        // Starts again from the complete configuration; otherwise the fields blanked in earlier
        // turns would hide whether this one matters.
        TConfiguracionEnLinea d = c;
        d.*campo = QStringLiteral(" ");
        EXPECT_FALSE(d.Disponible());
    }
}

// ---- Runs against the fake ---------------------------------------------------------------------------

using prueba::CampoFormulario;
using prueba::CamposFormulario;
using prueba::kClaveEnLinea;
// The three paths serve both as keys of the fake's script and as the expected routes, so the two
// cannot drift apart.
const QString& kTercero = prueba::kRutaTercero;
const QString& kCrearTercero = prueba::kRutaCrearTercero;
const QString& kDocumento = prueba::kRutaDocumento;

QString Hmac(const QString& texto) { return prueba::FirmaEnLinea(texto.toUtf8()); }

// Prepares one accounting entry with two documents and three third parties. The fake and the
// client are made on the first Publicar and kept, so calling it again within a test is a second
// run of the same client, with its cookies and with the script where it stopped.
class PublicacionEnLinea : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        // carpeta_, used right below and for the fake's folder, belongs to the base class, so the
        // base is set up first.
        PruebaConMensajes::SetUp();
        qputenv("QUORVI_REGISTRY", (carpeta_ + QStringLiteral("/registro.ini")).toUtf8());
        // The client connects by https even to the fake, so it needs the test certificate as an
        // authority before the first request.
        qputenv("QUORVI_CA_FILE", prueba::CertificadoPrueba().toUtf8());
        // Local to the set-up: once Construir returns, asiento_ holds the rows and third parties
        // and the source is no longer needed.
        FuenteFalsa fuente;
        // The names have 30 characters and the class is X, so the posting test can see both the
        // cut to 29 and the change of X to E in what is really sent.
        fuente.clientes[QStringLiteral("1001")] = {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"),
                                                   QStringLiteral("PEREZ"),
                                                   QStringLiteral("X"),
                                                   QStringLiteral("7"),
                                                   {}};
        fuente.almacen = {{}, {}, {}, QStringLiteral("1"), QStringLiteral("TIENDA CENTRO")};
        // Two balanced documents: a sale to a customer and an inventory output under the store's
        // NIT, so a run creates a person and the store.
        fuente.local = {
            Fila("FE-1", "VENTA FACTURA No. FE-1", "C", 10, "4135"),
            Fila("FE-1", "VENTA Efectivo FACTURA No. FE-1", "D", 10, "1105"),
            Fila("SB  00000003", "CONTABLIZACION DOCUMENTO INVENTARIOSB  00000003", "C", 5, "1435", 4, "900123456"),
            Fila("SB  00000003", "CONTABLIZACION DOCUMENTO INVENTARIOSB  00000003", "D", 5, "6135", 4, "900123456")};
        asiento_ = TAsientoDetallado(QStringLiteral("900123456"));
        asiento_.Construir(Parametros(), fuente);
        // Customer, store and, last, the occasional customer, which no row names. The expected
        // sequences of requests depend on this number and order.
        ASSERT_EQ(asiento_.Terceros().size(), 3u);
        // The key is stored encrypted, as the client expects to find it. The address stays empty
        // until Publicar starts the fake and its port is known.
        configuracion_ = {
            QStringLiteral("S"), QStringLiteral("CLI-9"), Encriptar(QString::fromLatin1(kClaveEnLinea)), {}};
        ASSERT_FALSE(configuracion_.ClaveCifrada.isEmpty());
    }
    void TearDown() override {
        // The variable belongs to the whole process, so leaving it set would change the authority
        // used by later tests.
        qunsetenv("QUORVI_CA_FILE");
        PruebaConMensajes::TearDown();
    }
    // A run against the fake's script; the warnings in avisos_.
    bool Publicar(const QMap<QString, std::vector<prueba::RespuestaFalsa>>& guion) {
        // The script counts only in the first call; later calls pass {} and go on with the answers
        // left. When a path runs out of answers its last one repeats, so a single entry serves
        // three look-ups.
        if (!falso_) {
            falso_ = std::make_unique<prueba::ProveedorFalso>(carpeta_ + QStringLiteral("/falso"), guion);
            configuracion_.Url = falso_->Base({}).mid(8);  // "127.0.0.1:<port>/"
            // Made after the address is filled in, because the client receives the configuration
            // in its constructor.
            publicacion_ = std::make_unique<TPublicacionEnLinea>(configuracion_);
        }
        TEventosEnLinea e;
        // The texts are appended and never cleared, so after a second run the lists hold those of
        // both.
        e.Aviso = [this](const QString& t) { avisos_ << t; };
        e.Progreso = [this](const QString& t) { progreso_ << t; };
        return publicacion_->Ejecutar({&asiento_, 2026, QStringLiteral("CC01"), QStringLiteral("BANCO-1")}, e);
    }
    // Requests to one path in order of arrival, so the index matches the position of the third
    // party or document.
    std::vector<prueba::PeticionRecibida> Peticiones(const QString& ruta) const {
        std::vector<prueba::PeticionRecibida> r;
        for (const prueba::PeticionRecibida& p : falso_->Peticiones())
            if (p.ruta == ruta)
                r.push_back(p);
        return r;
    }

    TAsientoDetallado asiento_;
    TConfiguracionEnLinea configuracion_;
    std::unique_ptr<prueba::ProveedorFalso> falso_;
    // Declared after the fake, so it is destroyed before it and the client does not outlive its
    // server.
    std::unique_ptr<TPublicacionEnLinea> publicacion_;
    QStringList avisos_, progreso_;
};

TEST_F(PublicacionEnLinea, TercerosFirmadosYCreadosDocumentosGrabados) {
    // An empty answer to a look-up means that the third party does not exist, which forces the
    // creation of all three. The cookie comes with the look-ups, the first requests of the run.
    ASSERT_TRUE(Publicar({{kTercero, {{200, {}, 0, {QStringLiteral("Set-Cookie: sesion=abc; Path=/")}}}},
                          {kCrearTercero, {{200, {}}}},
                          {kDocumento, {{200, {}}}}}));
    // Each third party is looked up and created before the next one, and the documents wait until
    // all of them are done, since they refer to them by NIT.
    EXPECT_EQ(falso_->Rutas(), (QStringList{kTercero, kCrearTercero, kTercero, kCrearTercero, kTercero, kCrearTercero,
                                            kDocumento, kDocumento}));
    EXPECT_TRUE(avisos_.isEmpty()) << avisos_.join(u'\n').toStdString();
    // One progress text covers both the look-up and the creation, so there are five texts for
    // eight requests.
    EXPECT_EQ(progreso_,
              (QStringList{"Verificando y/o creando tercero: 1001", "Verificando y/o creando tercero: 900123456",
                           "Verificando y/o creando tercero: 222222222222",
                           "Verificando y/o insertando documento: FE  00000001",
                           "Verificando y/o insertando documento: SB  00000003"}));
    const std::vector<prueba::PeticionRecibida> todas = falso_->Peticiones();
    // These rules hold for every request of the run, look-ups included, so they are checked on the
    // complete list.
    for (size_t i = 0; i < todas.size(); ++i) {
        const prueba::PeticionRecibida& p = todas[i];
        EXPECT_EQ(p.metodo, u"POST");
        for (const char* c :
             {"Content-Encoding: UTF8", "Accept: text/html, */*", "User-Agent: Mozilla/3.0 (compatible; Indy Library)",
              "Content-Type: application/x-www-form-urlencoded"})
            EXPECT_TRUE(p.cabeceras.contains(QLatin1String(c))) << c;
        // The cookie of the first answer goes with every later request.
        EXPECT_EQ(p.cabeceras.contains(QStringLiteral("Cookie: sesion=abc")), i > 0) << i;
    }
    // The look-ups: year, identity, id, date and the signature of the three joined.
    const std::vector<prueba::PeticionRecibida> consultas = Peticiones(kTercero);
    // An ASSERT, because the checks that follow read position 1, the store.
    ASSERT_EQ(consultas.size(), 3u);
    QStringList nombres;
    // Names are collected in a list and not a set, so the order of the form fields is checked too.
    for (const auto& [n, v] : CamposFormulario(consultas[1].cuerpo))
        nombres << n;
    EXPECT_EQ(nombres, (QStringList{"year", "identity", "id", "date", "sign"}));
    EXPECT_EQ(CampoFormulario(consultas[1].cuerpo, "identity"), u"900123456");
    EXPECT_EQ(CampoFormulario(consultas[1].cuerpo, "year"), u"2026");
    EXPECT_EQ(CampoFormulario(consultas[1].cuerpo, "id"), u"CLI-9");
    EXPECT_EQ(CampoFormulario(consultas[1].cuerpo, "date"), u"123456");
    // The signed text is year, identity and date separated by bars. The id travels in the form but
    // is not part of the signature.
    EXPECT_EQ(CampoFormulario(consultas[1].cuerpo, "sign"), Hmac(QStringLiteral("2026|900123456|123456")));
    // The creations: class X as "E" with nature 0, the store as "A" with 1,
    // the 30-character names cut to 29; each signed.
    const std::vector<prueba::PeticionRecibida> creados = Peticiones(kCrearTercero);
    ASSERT_EQ(creados.size(), 3u);
    // Position 0 is the customer and position 1 the store, the order of Terceros.
    const QString cliente = CampoFormulario(creados[0].cuerpo, "json");
    EXPECT_TRUE(
        cliente.contains(QStringLiteral("\"documentType\":{\"tag\":\"E\"},\"year\":2026,\"nature\":{\"value\":0}")))
        << cliente.toStdString();
    EXPECT_TRUE(cliente.contains(QStringLiteral("\"name\":\"ABCDEFGHIJKLMNOPQRSTUVWXYZ123 PEREZ\"")));
    const QString almacen = CampoFormulario(creados[1].cuerpo, "json");
    EXPECT_TRUE(
        almacen.contains(QStringLiteral("\"documentType\":{\"tag\":\"A\"},\"year\":2026,\"nature\":{\"value\":1}")))
        << almacen.toStdString();
    for (const prueba::PeticionRecibida& p : creados) {
        QStringList campos;
        for (const auto& [n, v] : CamposFormulario(p.cuerpo))
            campos << n;
        EXPECT_EQ(campos, (QStringList{"json", "id", "sign"}));
        // The signature covers the JSON text itself, before it is encoded for the form; signing
        // the encoded body would give another value.
        EXPECT_EQ(CampoFormulario(p.cuerpo, "sign"), Hmac(CampoFormulario(p.cuerpo, "json")));
    }
    const std::vector<prueba::PeticionRecibida> documentos = Peticiones(kDocumento);
    ASSERT_EQ(documentos.size(), 2u);
    // The text sent must equal what JsonDocumento gives for the same rows, which ties the run to
    // the byte comparison above. The field is converted back to UTF-8 because it is read as a
    // QString.
    EXPECT_EQ(CampoFormulario(documentos[0].cuerpo, "json").toUtf8(),
              JsonDocumento(asiento_.FilasDocumento(QStringLiteral("FE  00000001")), QStringLiteral("CC01"),
                            QStringLiteral("BANCO-1")));
    EXPECT_EQ(CampoFormulario(documentos[1].cuerpo, "sign"), Hmac(CampoFormulario(documentos[1].cuerpo, "json")));
}

// The warnings of the document answers: one that exists says nothing; each
// failing document tells its own fields only.
TEST_F(PublicacionEnLinea, AvisosDeCadaDocumento) {
    // These failures arrive with status 200: the error is in the body, so the run goes on and
    // returns true.
    const QByteArray incorrecto =
        R"({"error":{"message":"Incorrect data fields","fields":[{"name":"value","value":"x"}]}})";
    const QByteArray otroCampo =
        R"({"error":{"message":"Incorrect data fields","fields":[{"name":"account","value":"9"}]}})";
    const QByteArray existe = R"({"error":{"message":"Already exists"}})";
    // A look-up answered with content means that the third party exists, so nothing is created.
    // The first run takes the first two document answers: the sale already exists and the
    // inventory document has the bad value.
    ASSERT_TRUE(Publicar(
        {{kTercero, {{200, "{\"id\":1}"}}}, {kDocumento, {{200, existe}, {200, incorrecto}, {200, otroCampo}}}}));
    EXPECT_TRUE(Peticiones(kCrearTercero).empty());
    const QString valor = QStringLiteral("\rValor No existe Valor [x]\rValor No existe Valor [x]\rPor favor revise.");
    const QString cuenta =
        QStringLiteral("\rCuenta No existe Valor [9]\rCuenta No existe Valor [9]\rPor favor revise.");
    EXPECT_EQ(avisos_, QStringList{valor});
    // The next run: each document's own fields, nothing of before.
    ASSERT_TRUE(Publicar({}));
    // The second run finds only the third answer left, and it repeats for both documents: two
    // account warnings after the one kept from before. The value field of the first run must not
    // appear in them.
    EXPECT_EQ(avisos_, (QStringList{valor, cuenta, cuenta}));
}

// An error status on a look-up: the settings are wrong; nothing is created.
TEST_F(PublicacionEnLinea, ConsultaRechazadaNoCreaNada) {
    // A rejected look-up ends the run with false and a warning, not with an exception, unlike the
    // rejected creation in the last test.
    EXPECT_FALSE(Publicar({{kTercero, {{500, "fallo"}}}}));
    EXPECT_EQ(avisos_, QStringList{kRevisarParametrosEnLinea});
    // A single request proves that the run stops at once: the other two third parties are not even
    // looked up.
    EXPECT_EQ(falso_->Rutas(), QStringList{kTercero});
}

// A second run finds the third parties and the documents there.
TEST_F(PublicacionEnLinea, UnaSegundaCorridaNoCreaNada) {
    const QByteArray existe = R"({"error":{"message":"Already exists"}})";
    // The first three look-ups find nothing and the fourth answer, repeated, serves the whole
    // second run. Likewise the first two document answers accept and the third says that they
    // exist.
    ASSERT_TRUE(Publicar({{kTercero, {{200, {}}, {200, {}}, {200, {}}, {200, "{\"id\":1}"}}},
                          {kCrearTercero, {{200, {}}}},
                          {kDocumento, {{200, {}}, {200, {}}, {200, existe}}}}));
    // The fake keeps the requests of both runs, so the second is the part from this position on.
    const int antes = int(falso_->Peticiones().size());
    ASSERT_TRUE(Publicar({}));
    QStringList segunda = falso_->Rutas().mid(antes);
    // Documents are sent again without asking first; the service's answer that they exist is what
    // stops duplicates, and it raises no warning.
    EXPECT_EQ(segunda, (QStringList{kTercero, kTercero, kTercero, kDocumento, kDocumento}));
    EXPECT_TRUE(avisos_.isEmpty()) << avisos_.join(u'\n').toStdString();
}

// Any other failure ends the run with the client's message.
TEST_F(PublicacionEnLinea, FallosQueTerminanLaCorrida) {
    // Caught by hand because the message is checked as well as the type of the exception.
    try {
        Publicar({{kTercero, {{200, {}}}}, {kCrearTercero, {{503, {}}}}});
        // Reached only if Publicar returns normally, which would mean that the error status was
        // ignored.
        ADD_FAILURE() << "un estado de error al crear termina la corrida";
    } catch (const ErrorEnLinea& e) {
        // The text names the status and the path, so the user can tell which step was refused.
        EXPECT_EQ(e.Mensaje(), u"Quorvi NIIF respondió con el estado HTTP 503 a /ZarvelWS/set/thirdParty.");
    }
    // The exception leaves at the first creation, so no document is posted for third parties that
    // could not be recorded.
    EXPECT_TRUE(Peticiones(kDocumento).empty());
    // A key that cannot be deciphered signs nothing and sends nothing.
    TConfiguracionEnLinea mala = configuracion_;
    // The plain key is put where the encrypted one belongs, so deciphering it fails.
    mala.ClaveCifrada = QString::fromLatin1(kClaveEnLinea);
    const int antes = int(falso_->Peticiones().size());
    // A new client on the same fake: the address was filled in by the Publicar above, so any
    // request it sent would be counted.
    TPublicacionEnLinea p(mala);
    EXPECT_THROW(p.Ejecutar({&asiento_, 2026, {}, {}}, {}), ErrorEnLinea);
    EXPECT_EQ(int(falso_->Peticiones().size()), antes);
}

}  // namespace
