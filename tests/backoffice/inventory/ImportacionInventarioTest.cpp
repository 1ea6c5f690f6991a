// The rules of the entry and count imports without their windows, on copies
// of the shared store: the checks of a full line in their order with their
// messages, what a row takes from the product, the line's amounts and its
// number, the count against the stock of its date, and the stock lookup
// that runs the stock-limits procedure once per date.
#include "backoffice/inventory/CatalogoImportacion.h"
#include "backoffice/inventory/ImportacionInventario.h"
#include "tests/backoffice/inventory/TiendaInventario.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace datos;

namespace {

using TValores = std::map<QString, QVariant>;

// Checks import rows through the same path an import takes, on a private copy of the store.
// Preparar builds the dataset and hangs the row check on BeforePost, so it must come before Poner,
// which posts a row and returns either an empty text or the message of the refusal. Linea supplies
// a row that passes, to which each case applies its changes. LineaImportada then turns the current
// row into the amounts to be written. The checks and the stock lookup share one catalogue over one
// transaction.
class ImportacionInventario : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        ruta_ = carpeta_ + QStringLiteral("/tienda.pjq");
        // The copy is made before the connection opens, and the statements run on it, so the
        // shared base is not changed by any test.
        prueba::CopiarBase(prueba::Base::Tienda, ruta_);
        db_.Open(prueba::ConexionLocal(ruta_));
        for (const QString& s : prueba::SentenciasTiendaInventario())
            db_.ExecuteImmediate(s);
        // A product whose subcode is no unit.
        db_.ExecuteImmediate(QStringLiteral(
            "INSERT INTO PRODUCTO (CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CODIGO_BARRAS, "
            "CLASIFICACION, TIPO, TARIFA_IVA) VALUES (102, 77, 'SAL', 'R-102', '7700102', '5', 'N', 5)"));
        // Five units of PANELA at 100 each, ten days ago.
        db_.ExecuteImmediate(prueba::EntradaDirecta(QStringLiteral("EB  00000090"), Dia(-10), 5));
        // Started after the rows above are in place. In read-committed mode its queries also see
        // what other transactions commit later.
        tr_ = std::make_unique<fb::Transaction>(db_, fb::Transaction::Modo::LecturaConfirmada,
                                                fb::Transaction::kSinEspera);
        tr_->StartTransaction();
        catalogo_ = std::make_unique<TCatalogoImportacionBD>(*tr_, 1);
    }
    // Taken down in the reverse of the order it was built: the catalogue works over the
    // transaction and the transaction over the database.
    void TearDown() override {
        catalogo_.reset();
        tr_.reset();
        db_.Close();
        PruebaConMensajes::TearDown();
    }
    // Dates are counted from today so that the ten-day-old entry keeps its distance from the rows
    // and lookups, whatever day the tests run. The ISO form suits the SQL text.
    static QString Dia(int dias) { return QDate::currentDate().addDays(dias).toString(Qt::ISODate); }

    // Replaces the dataset of any earlier call. The handler outlives this function, so it takes
    // the type by value; it reaches the catalogue through the fixture when a row is posted. An
    // error thrown by the check stops the post.
    void Preparar(TTipoImportacionInventario tipo) {
        cds_ = std::make_unique<TClientDataSet>();
        DefinirImportacionInventario(*cds_, tipo);
        cds_->BeforePost = [this, tipo](TDataSet& fila) {
            RevisarFilaImportacion(fila, tipo, *catalogo_, QDate::currentDate());
        };
        cds_->CreateDataSet();
    }
    // Posts a row of the values; the check's message when it is refused.
    QString Poner(const TValores& valores) {
        cds_->Append();
        // A value that is an empty QVariant leaves its field null, which is how cases remove a
        // code or a type.
        for (const auto& [campo, valor] : valores)
            cds_->FieldByName(campo).SetValue(valor);
        try {
            cds_->Post();
        } catch (const plataforma::Error& e) {
            // The refused row is still being inserted; cancelling discards it, so the next Append
            // starts clean and the record count holds accepted rows alone.
            cds_->Cancel();
            return e.Mensaje();
        }
        return {};
    }
    // A full line of ARROZ, correct in every check, with the changes given.
    static TValores Linea(const TValores& cambios, const QString& tipo = QStringLiteral("EN")) {
        // The date is yesterday with a time of 15:30, so a test can see the time being dropped.
        TValores v{{QStringLiteral("DOCUMENTO"), QStringLiteral("A-1")},
                   {QStringLiteral("FECHA"), QDateTime(QDate::currentDate().addDays(-1), QTime(15, 30))},
                   {QStringLiteral("CODIGO"), 100},
                   {QStringLiteral("SUBCODIGO"), 1},
                   {QStringLiteral("CANTIDAD"), 2.0},
                   {QStringLiteral("PRECIO_UNITARIO"), 1000.0},
                   {QStringLiteral("CONCEPTO"), QStringLiteral("COMPRA")},
                   {QStringLiteral("TIPO"), tipo},
                   {QStringLiteral("NUMERO"), QStringLiteral("50")}};
        // A change replaces the value of its field or adds a field the basic row lacks, such as
        // REFERENCIA. It is applied last, so a TIPO among the changes wins over the parameter.
        for (const auto& [campo, valor] : cambios)
            v[campo] = valor;
        return v;
    }
    // Reads the current row, which after a successful Poner is the one just posted.
    QString Campo(const char* nombre) const { return cds_->FieldByName(QLatin1String(nombre)).AsString(); }

    QString ruta_;
    fb::Database db_;
    std::unique_ptr<fb::Transaction> tr_;
    std::unique_ptr<TCatalogoImportacionBD> catalogo_;
    std::unique_ptr<TClientDataSet> cds_;
};

TEST_F(ImportacionInventario, LasComprobacionesDeUnaEntradaEnSuOrdenConSusMensajes) {
    Preparar(TTipoImportacionInventario::Entradas);
    const QVariant nulo;
    struct Caso {
        const char* nombre;
        TValores cambios;
        QString mensaje;
    };
    // A product is looked for by code and subcode; with the code null the reference is used, and
    // with subcode 0 the barcode. Messages quote the value at fault: '555  1' is code and subcode,
    // and two blanks alone mean both were missing. A wrong type quotes the document instead. Type
    // EB with number 90 is the entry made in SetUp, and product 102 exists, so its case gets as
    // far as the unit check.
    const Caso casos[] = {
        {"correcta", {}, {}},
        {"producto inexistente",
         {{QStringLiteral("CODIGO"), 555}},
         QStringLiteral("El artículo no se encuentra creado en la base de datos '555  1'")},
        {"referencia desconocida",
         {{QStringLiteral("CODIGO"), nulo}, {QStringLiteral("REFERENCIA"), QStringLiteral("R-X")}},
         QStringLiteral("No se encuenta ningún artículo en la base de datos con la referencia 'R-X'")},
        {"sin nada que identifique",
         {{QStringLiteral("CODIGO"), nulo}, {QStringLiteral("SUBCODIGO"), nulo}},
         QStringLiteral("No existe ningún dato para identificar el artículo '  '")},
        {"barras desconocido",
         {{QStringLiteral("SUBCODIGO"), 0}, {QStringLiteral("CODIGO_BARRAS"), QStringLiteral("999")}},
         QStringLiteral("No se encuenta ningún artículo en la base de datos con código de barras '999'")},
        {"tipo de otra clase",
         {{QStringLiteral("TIPO"), QStringLiteral("SB")}, {QStringLiteral("DOCUMENTO"), QStringLiteral("SB-7")}},
         QStringLiteral("El tipo de documento no está creado 'SB-7'")},
        // The first check that fails is the one listed.
        {"tipo de otra clase y cantidad cero",
         {{QStringLiteral("TIPO"), QStringLiteral("XX")}, {QStringLiteral("CANTIDAD"), 0.0}},
         QStringLiteral("El tipo de documento no está creado 'A-1'")},
        {"documento registrado",
         {{QStringLiteral("TIPO"), QStringLiteral("EB")}, {QStringLiteral("NUMERO"), QStringLiteral("90")}},
         QStringLiteral("El documento ya está registrado en el movimiento 'A-1'")},
        {"antes del periodo inicial",
         {{QStringLiteral("FECHA"), QDateTime(QDate(2019, 12, 31), QTime(8, 0))}},
         QStringLiteral("La fecha no puede ser menor a la fecha del periodo inicial '31/12/2019'")},
        {"subcódigo sin unidad",
         {{QStringLiteral("CODIGO"), 102}, {QStringLiteral("SUBCODIGO"), 77}},
         QStringLiteral("El subcódigo no esta creado en la base de datos '77'")},
        {"cantidad cero",
         {{QStringLiteral("CANTIDAD"), 0.0}},
         QStringLiteral("El valor del campo cantidad no debe ser cero ó menor que cero '0'")},
        {"costo negativo",
         {{QStringLiteral("PRECIO_UNITARIO"), -5.0}},
         QStringLiteral("El valor del campo precio unitario no debe ser cero ó menor que cero '-5'")},
        // A line whose value leaves the amounts the program holds is refused, not written.
        {"valor fuera de rango",
         {{QStringLiteral("CANTIDAD"), 1e9}, {QStringLiteral("PRECIO_UNITARIO"), 1e9}},
         QStringLiteral("El valor del campo VALOR_TOTAL está fuera de rango '1000000000'")},
        {"sin tipo", {{QStringLiteral("TIPO"), nulo}}, QStringLiteral("El tipo de documento no está creado 'A-1'")},
    };
    // The cases share one dataset, so a refused row must leave nothing behind that could affect
    // the next.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Poner(Linea(c.cambios)), c.mensaje);
    }
    // Only the "correcta" row was stored.
    EXPECT_EQ(cds_->RecordCount(), 1);
}

TEST_F(ImportacionInventario, ConCodigoYSubcodigoLaFilaTomaLosDatosDelProductoYSinEllosConservaLosSuyos) {
    Preparar(TTipoImportacionInventario::Entradas);
    // The code and subcode decide: the reference, barcode and tax rate given here are all wrong on
    // purpose and must be replaced by those of product 100.
    ASSERT_EQ(Poner(Linea({{QStringLiteral("REFERENCIA"), QStringLiteral("OTRA")},
                           {QStringLiteral("CODIGO_BARRAS"), QStringLiteral("X-1")},
                           {QStringLiteral("TARIFA_IVA"), 5}})),
              QString());
    EXPECT_EQ(Campo("REFERENCIA"), u"R-100");
    EXPECT_EQ(Campo("CODIGO_BARRAS"), u"7700100");
    EXPECT_EQ(Campo("TARIFA_IVA"), u"19");
    EXPECT_EQ(Campo("NOMBRE"), u"ARROZ");
    // Its time dropped.
    EXPECT_EQ(cds_->FieldByName(QStringLiteral("FECHA")).AsDateTime(),
              QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    // With no code the product is found by its reference. The row receives the code, subcode and
    // name it lacked, but keeps its own barcode X-2 and its rate of 5.
    ASSERT_EQ(Poner(Linea({{QStringLiteral("DOCUMENTO"), QStringLiteral("A-2")},
                           {QStringLiteral("CODIGO"), QVariant()},
                           {QStringLiteral("REFERENCIA"), QStringLiteral("R-101")},
                           {QStringLiteral("CODIGO_BARRAS"), QStringLiteral("X-2")},
                           {QStringLiteral("TARIFA_IVA"), 5}})),
              QString());
    EXPECT_EQ(Campo("CODIGO"), u"101");
    EXPECT_EQ(Campo("SUBCODIGO"), u"1");
    EXPECT_EQ(Campo("CODIGO_BARRAS"), u"X-2");
    EXPECT_EQ(Campo("TARIFA_IVA"), u"5");
    EXPECT_EQ(Campo("NOMBRE"), u"PANELA");
}

TEST_F(ImportacionInventario, LaLineaLlevaElNumeroDeOchoDigitosYSusValoresAlCentavo) {
    Preparar(TTipoImportacionInventario::Entradas);
    // 3 x 333.3333 is 999.9999, which becomes 1000.00 at the cent, and 19 % of it is 190.00. The
    // unit price keeps its four decimals.
    ASSERT_EQ(Poner(Linea({{QStringLiteral("NUMERO"), QStringLiteral("1")},
                           {QStringLiteral("CANTIDAD"), 3.0},
                           {QStringLiteral("PRECIO_UNITARIO"), 333.3333}})),
              QString());
    TLineaImportada l = LineaImportada(*cds_, TTipoImportacionInventario::Entradas);
    // The number "1" is filled with zeros to eight digits behind the row's type and two blanks.
    // The line's own type is EB although the document begins with EN.
    EXPECT_EQ(l.Documento, u"EN  00000001");
    EXPECT_EQ(l.Clase, u"E");
    EXPECT_EQ(l.Tipo, u"EB");
    EXPECT_EQ(l.Precio.ATexto(4), u"333.3333");
    EXPECT_EQ(l.ValorTotal.ATexto(4), u"1000.0000");
    EXPECT_EQ(l.ValorIva.ATexto(4), u"190.0000");
    EXPECT_EQ(l.TarifaIva, 19);
}

TEST_F(ImportacionInventario, UnConteoQuedaComoLaDiferenciaConLaExistenciaDeSuFecha) {
    Preparar(TTipoImportacionInventario::AjusteFisico);
    // The quantity is the count minus the stock: 7.5 - 5 = 2.5, worth 250 at 100 each, and 0 - 5 =
    // -5, worth -500. A negative difference is of class "S" and keeps its sign in both quantity
    // and value; a difference of zero is of class "E".
    struct Caso {
        const char* nombre;
        int codigo;
        double conteo;
        const char* cantidad;
        const char* clase;
        const char* valor;
    };
    // PANELA has 5 units, ARROZ none.
    const Caso casos[] = {
        {"igual a la existencia", 101, 5, "0.0000", "E", "0.0000"},
        {"cero con existencia cinco", 101, 0, "-5.0000", "S", "-500.0000"},
        {"sobrante", 101, 7.5, "2.5000", "E", "250.0000"},
        {"sin existencia", 100, 3, "3.0000", "E", "300.0000"},
    };
    // Accepted counts stay in the dataset and are not written to the store, so the stock of 5 is
    // the same for every case. The rows are dated yesterday, after the entry of ten days ago.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_EQ(Poner(Linea({{QStringLiteral("TIPO"), QStringLiteral("IF")},
                               {QStringLiteral("CODIGO"), c.codigo},
                               {QStringLiteral("CANTIDAD"), c.conteo},
                               {QStringLiteral("PRECIO_UNITARIO"), 100.0}},
                              QStringLiteral("IF"))),
                  QString());
        const TLineaImportada l = LineaImportada(*cds_, TTipoImportacionInventario::AjusteFisico);
        // Passed through Moneda so that the quantity is compared as text with four decimals, free
        // of floating-point noise.
        EXPECT_EQ(Moneda::DesdeDouble(l.Cantidad).ATexto(4), QLatin1String(c.cantidad));
        EXPECT_EQ(l.Clase, QLatin1String(c.clase));
        EXPECT_EQ(l.ValorTotal.ATexto(4), QLatin1String(c.valor));
        EXPECT_EQ(l.Tipo, u"IF");
    }
    // A count of zero is accepted, one below zero is not.
    EXPECT_EQ(Poner(Linea({{QStringLiteral("CANTIDAD"), -1.0}}, QStringLiteral("IF"))),
              u"El valor del campo cantidad no debe ser menor que cero '-1'");
    // Of class "IF" only.
    EXPECT_EQ(Poner(Linea({}, QStringLiteral("EN"))), u"El tipo de documento no está creado 'A-1'");
}

TEST_F(ImportacionInventario, LaExistenciaDeUnaFechaSeConsultaUnaVezYLoQueNoListaEsCero) {
    TExistenciasTopes& e = catalogo_->Existencias();
    const QDate hoy = QDate::currentDate();
    // Twenty days ago is before the entry of five units, so the same product has 5 today and 0 on
    // this date.
    const QDate antes = hoy.addDays(-20);
    // Three rounds of four lookups make twelve calls over two dates. The count of 2 at the end
    // shows that repeated products, other products and even one that is not listed are answered
    // from the result already held for the date.
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        EXPECT_EQ(e.Existencia(101, 1, hoy).ATexto(), u"5");
        EXPECT_EQ(e.Existencia(100, 1, hoy).ATexto(), u"0");
        EXPECT_EQ(e.Existencia(101, 1, antes).ATexto(), u"0");
        // A product the procedure does not list.
        EXPECT_EQ(e.Existencia(4242, 9, hoy).ATexto(), u"0");
    }
    EXPECT_EQ(e.Consultas(), 2);
}

}  // namespace
