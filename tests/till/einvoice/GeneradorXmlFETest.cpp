// The e-invoice XML builders against golden files: one folder per case under
// fe/ with the provider's template (plantilla.xml) and the document sent
// (esperado.xml); the mapping rows of every case are fe/mapeo.sql. Set
// QUORVI_REGENERAR_ESPERADOS=1 to write the expected files from the output.
// Also the line tax records, the grouping of document taxes and the
// templates that build nothing.
#include "tests/support/ArchivosPrueba.h"
#include "tests/till/einvoice/PruebaFE.h"
#include "till/einvoice/GeneradorXmlFE.h"

#include <QDir>

namespace {

using namespace prueba_fe;
using plataforma::DocumentoXml;

// QUORVI_CASOS_FE has to be a string literal, because it is joined with "/" when compiling; the
// case "lineas" with "esperado.xml" gives that folder plus /lineas/esperado.xml.
QString Caso(const QString& caso, const char* archivo) {
    return QStringLiteral(QUORVI_CASOS_FE "/") + caso + u'/' + QLatin1String(archivo);
}

// The fixture loads the mapping but stores no template: a test has to call Factura or Plantilla
// before a build can produce anything, and PlantillasQueNoConstruyen depends on that empty start.
class GeneradorXml : public FacturacionElectronica {
protected:
    void SetUp() override {
        FacturacionElectronica::SetUp();
        // The base SetUp must come first, since it opens comun_ and starts the two transactions.
        // The commit below keeps trComun_ active for the test body.
        fb::Script(comun_).Ejecutar(LeerScriptRuta(QStringLiteral(QUORVI_CASOS_FE "/mapeo.sql")),
                                    QStringLiteral("mapeo.sql"));
        // This row goes to the station file inside trEstacion_ and stays uncommitted; the builder
        // sees it because it is handed that same transaction.
        Ejecutar(QStringLiteral("INSERT INTO MONEDAS VALUES ('COP', 'PESO')"));
        trComun_->CommitRetaining();
    }

    // Builds the invoice with the case's template, finishes it as the
    // stamping routine does, and gives the text sent.
    QByteArray Factura(const QString& caso, TClientDataSet& maestro, TClientDataSet& lineas,
                       TClientDataSet* cuotas = nullptr, TClientDataSet* descuentos = nullptr) {
        // The template is stored under the method number that belongs to the master's
        // TIPO_FACT_ELECT, so "01", "07" and "20" documents go through this one helper without
        // naming their method.
        const QString estandar = maestro.FieldByName(QStringLiteral("TIPO_FACT_ELECT")).AsString();
        Plantilla(MetodoPlantillaFactura(estandar), Leer(Caso(caso, "plantilla.xml")));
        DocumentoXml xml;
        GenerarXmlFactura(1, xml, maestro, lineas, cuotas, descuentos, 0, TExportInvoiceData{}, *trEstacion_,
                          *trComun_);
        // The finishing step works on the document just built and takes the till's data as well,
        // so it has to follow GenerarXmlFactura and come before the text is taken.
        auto caja = DatosCaja();
        FinalizarFactura(xml, maestro, *caja);
        return TextoXml(xml);
    }

    // The comparison is byte for byte, so encoding, attribute order and line ends count. On a
    // difference only the first differing line is reported, which keeps the message short for long
    // documents.
    static void CompararConEsperado(const QString& caso, const QByteArray& real) {
        const QString ruta = Caso(caso, "esperado.xml");
        // Only the presence of the variable counts, so even the value 0 rewrites the files. Such a
        // run compares nothing here, and the new files need to be read before they are kept.
        if (qEnvironmentVariableIsSet("QUORVI_REGENERAR_ESPERADOS")) {
            // ASSERT_TRUE leaves only this function, which must therefore return void; the calling
            // test goes on after it.
            ASSERT_TRUE(prueba::Escribir(ruta, real));
            return;
        }
        const QByteArray esperado = Leer(ruta);
        if (real == esperado)
            return;
        const QList<QByteArray> r = real.split('\n');
        const QList<QByteArray> e = esperado.split('\n');
        qsizetype i = 0;
        while (i < r.size() && i < e.size() && r[i] == e[i])
            ++i;
        ADD_FAILURE() << caso.toStdString() << ": distinto desde la línea " << i + 1
                      << ":\n  real:     " << (i < r.size() ? r[i].toStdString() : "(fin)")
                      << "\n  esperado: " << (i < e.size() ? e[i].toStdString() : "(fin)");
    }

    // A product, a text line, a line that is not valid (no code) and a
    // product with consumption tax, in pesos, for a customer whose name
    // needs Latin-1; three instalments and two discounts.
    std::unique_ptr<TClientDataSet> LineasMixtas() {
        // The values follow the member order of Linea. The text line carries the rate -1, which
        // yields no IVA record, whereas a rate of 0 would yield one with amount 0.
        return LineasFE({
            {1, 1001, 2, "CAMISA", "2", "100000", 19, "19000"},
            {3, 0, 0, "ENTREGA EN TIENDA", "0", "0", -1, "0"},
            {1, 0, 0, "SIN CODIGO", "1", "500", 19, "95"},
            {1, 1002, 0, "GASEOSA", "3", "30000", 19, "5700", "2400", 8, "04", "1000"},
        });
    }
    QByteArray FacturaMixta(const char* moneda = "") {
        auto maestro = MaestroFE(QStringLiteral("01"), QString::fromUtf8("Peña José"), QLatin1String(moneda));
        // The totals are written by hand to fit the valid lines: 100000 + 30000 = 130000 gross,
        // less 1000 is 129000 taxed, plus IVA 19000 + 5700 and consumption 2400 gives 156100. The
        // 500 of the line without a code is not in them.
        Totales(*maestro, {{"TOTAL_BRUTO", "130000"},
                           {"TOTAL_DESCUENTO", "1000"},
                           {"TOTAL_NETO", "156100"},
                           {"VR_GRABADO", "129000"}});
        auto lineas = LineasMixtas();
        // The instalments add up to the net total: 52000 + 52000 + 52100 = 156100.
        auto cuotas = CuotasFE({"52000", "52000", "52100"});
        // A discount row of 0 gets no element of its own.
        auto descuentos = std::make_unique<TClientDataSet>();
        descuentos->AddField(QStringLiteral("NUMERO"), datos::ftInteger);
        descuentos->AddField(QStringLiteral("IMPORTECD"), datos::ftCurrency);
        descuentos->CreateDataSet();
        descuentos->AppendRecord({1, M("500")});
        descuentos->AppendRecord({2, M("300")});
        descuentos->AppendRecord({3, M("0")});
        // The optional data sets are passed as plain pointers and stay owned here, so they must
        // live until Factura has returned its bytes.
        return Factura(QStringLiteral("lineas"), *maestro, *lineas, cuotas.get(), descuentos.get());
    }
};

TEST_F(GeneradorXml, ProductoTextoYConsumoConCuotas) {
    // The clock object must outlive the build: with the real time, a date or hour in the output
    // would never match a stored file.
    plataforma::RelojFijo reloj(kAhora);
    const QByteArray xml = FacturaMixta();
    CompararConEsperado(QStringLiteral("lineas"), xml);
    // The template's ISO-8859-1 declaration: the customer's name in Latin-1 bytes.
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"));
    // The literal is cut after \xF1 because the next letter, a, is a hexadecimal digit and would
    // be read as part of the escape. In UTF-8 the same letter would take two bytes, so this match
    // also tells the encodings apart.
    EXPECT_TRUE(
        xml.contains("Nombre=\"Pe\xF1"
                     "a Jos\xE9\""))
        << xml.toStdString();
}

// A fault: the state of one build (the document's currency, its taxes) was
// kept for the next document.
TEST_F(GeneradorXml, NadaDeUnDocumentoPasaAlSiguiente) {
    plataforma::RelojFijo reloj(kAhora);
    // The same peso invoice is built before and after one in dollars, with the template stored
    // anew each time, so only state left over from a build could make the two differ.
    const QByteArray solo = FacturaMixta();
    const QByteArray dolares = FacturaMixta("USD");
    EXPECT_TRUE(dolares.contains("Moneda=\"USD\"")) << dolares.toStdString();
    const QByteArray despues = FacturaMixta();
    // Equality with the first build also catches taxes added twice, which the search for "USD"
    // below would not show.
    EXPECT_EQ(despues, solo);
    EXPECT_FALSE(despues.contains("USD"));
}

TEST_F(GeneradorXml, DosTarifasDeIva) {
    plataforma::RelojFijo reloj(kAhora);
    auto maestro = MaestroFE(QStringLiteral("01"), QStringLiteral("CLIENTE"));
    // Two groups are behind these totals: at 19 the bases 10000 + 20000 with IVA 5700, at 5 the
    // base 4000 with IVA 200. So 34000 + 5900 = 39900.
    Totales(*maestro, {{"TOTAL_BRUTO", "34000"}, {"TOTAL_NETO", "39900"}, {"VR_GRABADO", "34000"}});
    auto lineas = LineasFE({
        {1, 1001, 2, "CAMISA", "1", "10000", 19, "1900"},
        {1, 1003, 0, "PANTALON", "1", "20000", 19, "3800"},
        {1, 1004, 0, "ARROZ", "2", "4000", 5, "200"},
    });
    // This data set has its fields but no rows, a different input from the null pointer that
    // Factura passes by default.
    auto sinCuotas = CuotasFE({});
    CompararConEsperado(QStringLiteral("tarifas"),
                        Factura(QStringLiteral("tarifas"), *maestro, *lineas, sinCuotas.get()));
}

TEST_F(GeneradorXml, DocumentosPos) {
    plataforma::RelojFijo reloj(kAhora);
    // "20" without withholdings nor taxed value: no E04, at the top or inside E06.
    auto maestro = MaestroFE(QStringLiteral("20"), QStringLiteral("CONSUMIDOR FINAL"));
    // 11900 - 100 - 50.5 = 11749.5, which the text must show with two decimals as 11749.50.
    Totales(*maestro,
            {{"TOTAL_BRUTO", "11900"}, {"TOTAL_DESCUENTO", "100"}, {"DTO_TOTAL", "50.5"}, {"TOTAL_NETO", "11749.5"}});
    // Members of Linea are filled by position, so the defaults before the last one have to be
    // written out to reach the exemption value 1.
    auto lineas = LineasFE({{1, 1001, 2, "CAMISA", "1", "11900", 0, "0", "0", 0, "", "0", "0", "0", "0", 1}});
    const QByteArray pos = Factura(QStringLiteral("pos_20"), *maestro, *lineas);
    CompararConEsperado(QStringLiteral("pos_20"), pos);
    // The search has no closing bracket or space, so it finds the element at any depth and with
    // any attributes.
    EXPECT_FALSE(pos.contains("<E04"));
    EXPECT_TRUE(pos.contains("SubTotal=\"11749.50\""));

    // "07" refers to a document: ED2 with its date; its withholdings keep E04.
    auto referida = MaestroFE(QStringLiteral("07"), QStringLiteral("CONSUMIDOR FINAL"));
    // The withholdings are 2.5 % and 0.966 % of 50000, that is 1250 and 483, matching the rates
    // LineasFE writes. They are not taken off the net total, which is 50000 + 9500 of IVA.
    Totales(*referida, {{"TOTAL_BRUTO", "50000"},
                        {"TOTAL_NETO", "59500"},
                        {"TOTAL_RETEFUENTE", "1250"},
                        {"TOTAL_RETEICA", "483"},
                        {"VR_GRABADO", "50000"}});
    // MaestroFE returns a posted record, so it must be put back in edit state before the two
    // reference fields are set. The date is stored as a day number and is expected in the XML as
    // yyyy-mm-dd.
    referida->Edit();
    referida->FieldByName(QStringLiteral("DOCREFER")).SetAsString(QStringLiteral("FE00001200"));
    referida->FieldByName(QStringLiteral("REFERENCE_DATE")).SetAsInteger(Dia(2024, 1, 31));
    referida->Post();
    auto conRetenciones =
        LineasFE({{1, 1001, 2, "CAMISA", "1", "50000", 19, "9500", "0", 0, "", "0", "483", "1250", "0"}});
    const QByteArray ref = Factura(QStringLiteral("pos_07"), *referida, *conRetenciones);
    CompararConEsperado(QStringLiteral("pos_07"), ref);
    EXPECT_TRUE(ref.contains("fechaDocumentoRef=\"2024-01-31\""));
}

TEST_F(GeneradorXml, NotaDebitoConLaPlantillaTres) {
    plataforma::RelojFijo reloj(kAhora);
    // The credit note row holds a well-formed decoy: if the builder took it, MAL would turn up in
    // the output and the comparison would fail.
    Plantilla(kMetodoNotaCredito, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><NOTA><MAL/></NOTA>");
    Plantilla(kMetodoNotaDebito, Leer(Caso(QStringLiteral("nota_debito"), "plantilla.xml")));
    auto maestro = MaestroFE(QStringLiteral("00"), QStringLiteral("CLIENTE"));
    Totales(*maestro, {{"TOTAL_BRUTO", "5000"}, {"TOTAL_NETO", "5950"}});
    auto lineas = LineasFE({{1, 1001, 2, "AJUSTE DE PRECIO", "1", "5000", 19, "950"}});
    DocumentoXml xml;
    // Notes have their own builder and finishing step, which needs no till data, so the Factura
    // helper cannot be used here.
    GenerarXmlNota(1, xml, *maestro, *lineas, nullptr, nullptr, 0, TECreditNoteInfo{2, QStringLiteral("Ajuste")},
                   *trEstacion_, *trComun_);
    FinalizarNota(xml, *maestro);
    const QByteArray texto = TextoXml(xml);
    CompararConEsperado(QStringLiteral("nota_debito"), texto);
    // Cut after \xE9 for the same reason as in the invoice test: the b that follows is a
    // hexadecimal digit.
    EXPECT_TRUE(
        texto.contains("Nota=\"Nota d\xE9"
                       "bito\""));
}

TEST_F(GeneradorXml, PlantillaSinDatosDeLinea) {
    plataforma::RelojFijo reloj(kAhora);
    auto maestro = MaestroFE(QStringLiteral("01"), QStringLiteral("CLIENTE"));
    auto lineas = LineasFE({
        {1, 1001, 2, "CAMISA", "1", "10000", 19, "1900"},
        {1, 1002, 0, "GASEOSA", "1", "3000", 19, "570", "240", 8, "04"},
    });
    // The master keeps the zero amounts MaestroFE gives it, since Totales is not called and
    // nothing in the fixture adds up the lines.
    CompararConEsperado(QStringLiteral("sin_dad"), Factura(QStringLiteral("sin_dad"), *maestro, *lineas));
}

// A fault: a template child without attributes made the build fail.
TEST_F(GeneradorXml, HijoSinAtributos) {
    plataforma::RelojFijo reloj(kAhora);
    auto maestro = MaestroFE(QStringLiteral("01"), QStringLiteral("CLIENTE"));
    auto lineas = LineasFE({{1, 1001, 2, "CAMISA", "1", "10000", 19, "1900"}});
    CompararConEsperado(QStringLiteral("sin_atributos"), Factura(QStringLiteral("sin_atributos"), *maestro, *lineas));
}

TEST_F(GeneradorXml, PlantillasQueNoConstruyen) {
    auto maestro = MaestroFE(QStringLiteral("01"), QStringLiteral("CLIENTE"));
    auto lineas = LineasFE({{1, 1001, 2, "CAMISA", "1", "10000", 19, "1900"}});
    DocumentoXml xml;
    // Known content is loaded first, so that a document left alone can be told from one that was
    // emptied or replaced.
    xml.Cargar("<ANTES/>");
    // No row, or a row that is not an XML template: the document stays.
    GenerarXmlFactura(1, xml, *maestro, *lineas, nullptr, nullptr, 0, {}, *trEstacion_, *trComun_);
    EXPECT_EQ(xml.Guardar(), QByteArray("<ANTES/>\n"));
    // The text is well-formed XML, so the type 1 alone is what keeps the builder from using it.
    Plantilla(kMetodoFactura, "<FACTURA/>", 1);
    GenerarXmlFactura(1, xml, *maestro, *lineas, nullptr, nullptr, 0, {}, *trEstacion_, *trComun_);
    EXPECT_EQ(xml.Guardar(), QByteArray("<ANTES/>\n"));
    // A template that does not parse, or a mapping on a field the lines lack, raises.
    Plantilla(kMetodoFactura, "<FACTURA><E01></FACTURA>");
    // The Plantilla call above replaced the row and put its type back to 2, so this time the text
    // is parsed.
    EXPECT_THROW(GenerarXmlFactura(1, xml, *maestro, *lineas, nullptr, nullptr, 0, {}, *trEstacion_, *trComun_),
                 plataforma::ErrorXml);
    // The mapping row is inserted through trComun_, the transaction the builder reads with, and
    // needs no commit.
    fb::Query q(
        comun_, *trComun_,
        QStringLiteral("INSERT INTO FEL_ORG_DATOS VALUES (1, 1, 'D01', 'Falta', 'CdsFATR', 'NO_EXISTE', '', 0)"));
    q.ExecQuery();
    // The template needs both the D01 element and its Falta attribute, since the new mapping row
    // is tied to that pair.
    Plantilla(kMetodoFactura, "<FACTURA><D01 QuorviTagType=\"Detail_Items\" Falta=\"\"/></FACTURA>");
    EXPECT_THROW(GenerarXmlFactura(1, xml, *maestro, *lineas, nullptr, nullptr, 0, {}, *trEstacion_, *trComun_),
                 plataforma::Error);
}

TEST_F(GeneradorXml, ImpuestosDeUnaLinea) {
    // Inside this test the local type hides the path helper of the same name.
    struct Caso {
        Linea linea;
        const char* esperado;  // iType/iNameTax/iVatType/iBaseValue/iValue/iVatRate/iBaseQuantity per tax
    };
    // In the third case the discount lowers the base, 1000 - 100 = 900. In the fourth the rate -1
    // gives no IVA and the consumption tax carries the quantity 4. In the last the base of ReteIVA
    // is the IVA itself, 15 % of 190 = 28.5, while ReteICA and ReteRenta start from 1000.
    const Caso casos[] = {
        {{1, 1, 0, "A", "1", "1000", 0, "0", "0", 0, "", "0", "0", "0", "0", 0}, "01/IVA/EXENTO/1000/0/T/0"},
        {{1, 1, 0, "A", "1", "1000", 0, "0", "0", 0, "", "0", "0", "0", "0", 1}, "01/IVA/Bienes Cubiertos/1000/0/T/0"},
        {{1, 1, 0, "A", "1", "1000", 19, "190", "0", 0, "", "100"}, "01/IVA//900/190/T/0"},
        {{1, 1, 0, "A", "4", "1000", -1, "0", "200", 0, "02"}, "02/IC//1000/200/C/4"},
        {{1, 1, 0, "A", "1", "1000", 19, "190", "-80", 8, "04", "0", "9.66", "25", "28.5"},
         "01/IVA//1000/190/T/0 04/INC//1000/-80/T/0 05/ReteIVA//190/28.5/T/0 07/ReteICA//1000/9.66/T/0 "
         "06/ReteRenta//1000/25/T/0"},
    };
    for (const Caso& c : casos) {
        auto lineas = LineasFE({c.linea});
        QStringList textos;
        for (const TTaxRecord& r : ImpuestosDeLinea(*lineas, false))
            textos << QStringList{r.iType,
                                  r.iNameTax,
                                  r.iVatType,
                                  r.iBaseValue.ATexto(),
                                  r.iValue.ATexto(),
                                  r.iVatRate,
                                  r.iBaseQuantity.ATexto()}
                          .join(u'/');
        // The records are joined in the order returned, so a change in the order of the taxes
        // fails as well.
        EXPECT_EQ(textos.join(u' '), QLatin1String(c.esperado));
        // The document counts only consumption and withholdings above 0.
        if (c.linea.consumo[0] == '-') {
            // Of the five records listed for this case the consumption of -80 drops out, which
            // leaves the IVA and three withholdings.
            EXPECT_EQ(ImpuestosDeLinea(*lineas, true).size(), 4u);
        }
    }
}

TEST_F(GeneradorXml, ImpuestosDelDocumentoPorCodigoTarifaYClase) {
    // A state of its own is used, so the positions checked below start from an empty list.
    TEstadoFE estado;
    auto impuesto = [](const char* tipo, double tarifa, const char* identidad, const char* base, const char* valor) {
        TTaxRecord r;
        r.iType = QLatin1String(tipo);
        r.iPercentage = tarifa;
        r.iIdentity = QLatin1String(identidad);
        r.iBaseValue = Moneda(QLatin1String(base));
        r.iValue = Moneda(QLatin1String(valor));
        r.iNameTax = QStringLiteral("primero");
        return r;
    };
    AcumularImpuestoDocumento(estado, impuesto("01", 19, "TRA", "100.1", "19.0190"));
    AcumularImpuestoDocumento(estado, impuesto("01", 5, "TRA", "50", "2.5"));
    // Same code, rate and class as the first record, so it is added to it: 100.1 + 0.2 = 100.3 and
    // 19.0190 + 0.0381 = 19.0571, with four decimals kept. The name stays that of the first.
    TTaxRecord otro = impuesto("01", 19, "TRA", "0.2", "0.0381");
    otro.iNameTax = QStringLiteral("segundo");
    AcumularImpuestoDocumento(estado, otro);
    // Code and rate repeat but the class differs, so this becomes a third entry.
    AcumularImpuestoDocumento(estado, impuesto("01", 19, "RET", "1", "1"));
    const TTaxes& t = estado.ImpuestosDocumento.Impuestos;
    // The size is asserted, not just expected, because the lines below index the list.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].iBaseValue, Moneda(QStringLiteral("100.3")));
    EXPECT_EQ(t[0].iValue, Moneda(QStringLiteral("19.0571")));
    EXPECT_EQ(t[0].iNameTax, QStringLiteral("primero"));
    // The result is the position in order of first appearance, from 0, and -1 when no entry has
    // the three values.
    EXPECT_EQ(BuscarImpuestoDocumento(estado, QStringLiteral("01"), 5, QStringLiteral("TRA")), 1);
    EXPECT_EQ(BuscarImpuestoDocumento(estado, QStringLiteral("01"), 19, QStringLiteral("RET")), 2);
    EXPECT_EQ(BuscarImpuestoDocumento(estado, QStringLiteral("04"), 19, QStringLiteral("TRA")), -1);
}

}  // namespace
