// The e-invoicing settings, document definitions, method arguments and
// attribute values on a copy of the shared till template (the station file)
// and of the common database, with the rows of datos/fe_estacion.sql and
// datos/fe_comun.sql (embedded engine).
#include "tests/till/einvoice/PruebaFE.h"

#include "common/ClientDataSet.h"
#include "common/FncQuorvi.h"
#include "platform/FirebirdScript.h"
#include "platform/Reloj.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <memory>

using datos::TClientDataSet;

namespace {

using namespace prueba_fe;

// ---- Provider, definitions, addresses -----------------------------------------

TEST_F(FacturacionElectronica, ProveedorEnVigencia) {
    // The clock stands still at 2024-03-15 10:30:45, so results that depend on today can be
    // compared with fixed values.
    plataforma::RelojFijo reloj(kAhora);
    // Start dates are kept as day numbers, so tomorrow is simply hoy + 1.
    const qint32 hoy = FechaAPeriodo(plataforma::Hoy());
    // Starting tomorrow, or inactive: not in force today.
    Proveedor(1, 1, hoy + 1, 7, 0, 0, QStringLiteral("/xml"), 1);
    // Provider 9 started long ago but is inactive, so with provider 1 starting tomorrow nobody is
    // in force: the code comes back as -1 and the contingency as 0.
    Proveedor(9, 0, Dia(2024, 1, 1));
    EXPECT_EQ(ProveedorActivo(hoy, *trEstacion_), -1);
    EXPECT_EQ(ContingenciaProveedor(hoy, *trEstacion_), 0);
    // The day passed in decides, not the clock: asked about tomorrow, the same rows give provider
    // 1 and its contingency 7.
    EXPECT_EQ(ProveedorActivo(hoy + 1, *trEstacion_), 1);
    EXPECT_EQ(ContingenciaProveedor(hoy + 1, *trEstacion_), 7);

    // Of two in force the later start wins; a tie goes to the lower code.
    Proveedor(5, 1, Dia(2024, 1, 1), 2);
    // Providers 5 and 4 have both started and are active. The start of 2024-03-01 beats
    // 2024-01-01, so 4 answers, with its own contingency 3 rather than the 2 of provider 5.
    Proveedor(4, 1, Dia(2024, 3, 1), 3);
    EXPECT_EQ(ProveedorActivo(hoy, *trEstacion_), 4);
    EXPECT_EQ(ContingenciaProveedor(hoy, *trEstacion_), 3);
    // Same start day as provider 4, so only the code can decide between them, and 3 is the lower.
    Proveedor(3, 1, Dia(2024, 3, 1));
    EXPECT_EQ(ProveedorActivo(hoy, *trEstacion_), 3);

    // Copy folders and test environment of the active row only.
    EXPECT_EQ(RutaCopiaXml(1, *trEstacion_), QStringLiteral("/xml"));
    EXPECT_EQ(RutaCopiaPdf(1, *trEstacion_), QStringLiteral("/pdf"));
    // Provider 4 is active but was stored without a copy folder, which reads as an empty path.
    // Provider 9 is inactive.
    EXPECT_EQ(RutaCopiaXml(4, *trEstacion_), QString());
    EXPECT_EQ(RutaCopiaPdf(9, *trEstacion_), QString());
    // Provider 1 starts only tomorrow, yet its folders and test mode are already reported: these
    // lookups take no day and go by the active flag, unlike ProveedorActivo.
    EXPECT_TRUE(EsModoPruebas(1, *trEstacion_, kPruebasFE));
    EXPECT_TRUE(EsModoPruebas(1, *trEstacion_, kPruebasFEE));
    EXPECT_FALSE(EsModoPruebas(1, *trEstacion_, kSinPruebas));
    EXPECT_FALSE(EsModoPruebas(4, *trEstacion_, kPruebasFE));
    // The flags 1 and 0 show that the two environments are read separately and that 0 is the value
    // meaning test: FE is off and FEE is on. Provider 1 had 0 in both and answered true to both.
    Proveedor(6, 1, Dia(2024, 1, 1), 0, 1, 0);
    EXPECT_FALSE(EsModoPruebas(6, *trEstacion_, kPruebasFE));
    EXPECT_TRUE(EsModoPruebas(6, *trEstacion_, kPruebasFEE));
    // Without an active row: no test environment and no copies.
    Proveedor(8, 0, Dia(2024, 1, 1), 0, 0, 0, QStringLiteral("/xml"), 1);
    // Provider 8 has the same flags and folder as provider 1, so only its inactive state changes
    // the answers. Code 77 has no row at all and is treated alike.
    EXPECT_FALSE(EsModoPruebas(8, *trEstacion_, kPruebasFE));
    EXPECT_FALSE(EsModoPruebas(77, *trEstacion_, kPruebasFE));
    EXPECT_EQ(RutaCopiaXml(8, *trEstacion_), QString());
    EXPECT_EQ(RutaCopiaPdf(8, *trEstacion_), QString());
}

// Definitions are found by document code, a number and the contingency flag together. The same
// code under another number, or with the other flag, is another definition or none, which is why
// FE answers for 1 and not for 2.
TEST_F(FacturacionElectronica, DefinicionesDeDocumentos) {
    plataforma::RelojFijo reloj(kAhora);
    fb::Transaction& tr = *trEstacion_;
    EXPECT_TRUE(EsFacturaElectronica(QStringLiteral("FE"), tr, 1, 0));
    EXPECT_TRUE(EsFacturaElectronica(QStringLiteral("FE"), tr, 1, 1));  // the contingency definition, FDO_CLASE 2
    EXPECT_FALSE(EsFacturaElectronica(QStringLiteral("FE"), tr, 2, 0));
    EXPECT_FALSE(EsFacturaElectronica(QStringLiteral("NC"), tr, 2, 0));
    EXPECT_FALSE(EsFacturaElectronica(QStringLiteral("VIE"), tr, 1, 0));  // inactive
    EXPECT_TRUE(EsNotaCreditoElectronica(QStringLiteral("NC"), tr, 2, 0));
    // NC has only a normal definition. Asking for the contingency one does not fall back to it.
    EXPECT_FALSE(EsNotaCreditoElectronica(QStringLiteral("NC"), tr, 2, 1));
    EXPECT_TRUE(EsNotaDebitoElectronica(QStringLiteral("ND"), tr, 2));  // its invoice class is 5
    EXPECT_FALSE(EsNotaDebitoElectronica(QStringLiteral("NC"), tr, 2));

    // The contingency flag alone changes the standard code of FE from 01 to 03. A code without a
    // definition gives an empty string, not an error.
    EXPECT_EQ(ObtenerEstandarDian(QStringLiteral("FE"), tr, 1, 0), QStringLiteral("01"));
    EXPECT_EQ(ObtenerEstandarDian(QStringLiteral("FE"), tr, 1, 1), QStringLiteral("03"));
    EXPECT_EQ(ObtenerEstandarDian(QStringLiteral("XX"), tr, 1, 0), QString());
    EXPECT_EQ(ObtenerPrefijoDocumento(QStringLiteral("NC"), tr, 2, 0), QStringLiteral("NCP"));
    // An inactive definition gives no prefix, just as it does not count as an electronic invoice
    // above.
    EXPECT_EQ(ObtenerPrefijoDocumento(QStringLiteral("VIE"), tr, 1, 0), QString());

    const TVigencia vigencia = VigenciaResolucion(QStringLiteral("FE"), tr, 1, 0);
    EXPECT_EQ(vigencia.Inicio, QDate(2024, 1, 1));
    EXPECT_EQ(vigencia.Fin, QDate(2025, 6, 30));
    // Without a definition both ends of the range are today's date from the fixed clock, so a
    // caller gets valid dates and a range of one day, not null dates.
    const TVigencia sinDefinicion = VigenciaResolucion(QStringLiteral("XX"), tr, 1, 0);
    EXPECT_EQ(sinDefinicion.Inicio, QDate(2024, 3, 15));
    EXPECT_EQ(sinDefinicion.Fin, QDate(2024, 3, 15));

    EXPECT_EQ(ModoTransmision(QStringLiteral("FE"), tr, 1), 1);
    EXPECT_EQ(ModoTransmision(QStringLiteral("VIE"), tr, 1), 1);  // active or not
    // 0 is the answer both for NC, which has a definition, and for XX, which has none, so the
    // result cannot be used to tell whether a definition exists.
    EXPECT_EQ(ModoTransmision(QStringLiteral("NC"), tr, 2), 0);
    EXPECT_EQ(ModoTransmision(QStringLiteral("XX"), tr, 1), 0);
}

// Each standard code selects two method numbers, one to send the document and one to read its
// attribute mapping. They mostly agree, but 00 is sent with method 3 and mapped with 4. A result
// of 0 means no method, as for 03 and the empty code.
TEST(MetodosProveedor, PorEstandarDian) {
    const struct {
        const char* estandar;
        qint16 envio;
        qint16 mapeo;
    } casos[] = {{"01", 1, 1}, {"04", 1, 1}, {"20", 1, 1}, {"08", 1, 1}, {"06", 1, 1}, {"07", 1, 1},
                 {"05", 2, 2}, {"00", 3, 4}, {"02", 4, 4}, {"94", 4, 4}, {"03", 0, 0}, {"", 0, 0}};
    for (const auto& c : casos) {
        // The failing code is added to the message because all the cases share these two lines.
        EXPECT_EQ(MetodoEstandarDian(QLatin1String(c.estandar)), c.envio) << c.estandar;
        EXPECT_EQ(MetodoMapeo(QLatin1String(c.estandar)), c.mapeo) << c.estandar;
    }
}

// A till not in test mode sent to another till's test address.
TEST_F(FacturacionElectronica, DireccionDelServicioPorLaPropiaCaja) {
    // Stores the production address as a provider parameter. It is the answer whenever the till
    // asked about has no test address of its own.
    GrabarParametroConexion(1, kParametroDireccion, QStringLiteral("https://produccion.example/servicio"),
                            *trEstacion_);
    // Till 1 has no test address, so it gets the production one even though tills 2 and 3 have
    // theirs. Each of those two gets its own address, and till 4 falls back like till 1.
    EXPECT_EQ(LeerUrlPruebas(*trEstacion_, 1), QString());
    EXPECT_EQ(DireccionServicio(1, 1, *trEstacion_), QStringLiteral("https://produccion.example/servicio"));
    EXPECT_EQ(DireccionServicio(1, 2, *trEstacion_), QStringLiteral("https://habilitacion.example/fe"));
    EXPECT_EQ(DireccionServicio(1, 3, *trEstacion_), QStringLiteral("https://habilitacion.example/fee"));
    EXPECT_EQ(DireccionServicio(1, 4, *trEstacion_), QStringLiteral("https://produccion.example/servicio"));
}

// ---- Method arguments and the password -------------------------------------------

TEST_F(FacturacionElectronica, PlantillasDeArgumentos) {
    fb::Transaction& tr = *trEstacion_;
    // Parameters 1, 2 and 3 are the values the <#Prm:n#> marks below are replaced with. The
    // password is number 3 and is written through the same routine.
    GrabarParametroConexion(1, 1, QStringLiteral("usuario-tienda"), tr);
    GrabarParametroConexion(1, 2, QStringLiteral("900123456"), tr);
    GrabarParametroConexion(1, kParametroClave, QStringLiteral("s3cr3t0"), tr);
    const QString doc = QStringLiteral("SETP990001");
    // Only the first digit after Prm: counts, so Prm:12 gives parameter 1, and parameter 9, which
    // is not stored, gives an empty argument. Con: gives at most ten characters, so ABCDEFGHIJKL
    // ends at J. A semicolon at the end adds no argument, but an empty part in the middle keeps
    // its place. Unknown marks and plain text also become empty arguments, so the ones after them
    // do not shift position.
    const struct {
        const char* plantilla;
        bool pdf;
        QStringList esperado;
    } casos[] = {
        {"<#Prm:12#>", false, {QStringLiteral("usuario-tienda")}},
        {"<#Prm:3#>", false, {QStringLiteral("s3cr3t0")}},
        {"<#Prm:9#>", false, {QString()}},
        {"<#Con:ABCDEFGHIJKL#>", false, {QStringLiteral("ABCDEFGHIJ")}},
        {"<#Prm:1#>;<#Docu#>;", false, {QStringLiteral("usuario-tienda"), doc}},
        {"<#Docu#>;;<#Docu#>", false, {doc, QString(), doc}},
        {"<#Year#>", true, {QStringLiteral("2024")}},
        {"<#Year#>", false, {QString()}},
        {"<#Type#>;<#Con:X#>", true, {QStringLiteral("FE"), QString()}},
        {"<#PDF#>;<#Otra#>;sin marca", true, {QString(), QString(), QString()}},
    };
    // The two expanders differ in the marks they know: <#Year#> gives 2024, the year of the day
    // passed in, only in the PDF one, and is empty in the other. The empty path means that no file
    // is read here.
    for (const auto& c : casos) {
        const QString plantilla = QLatin1String(c.plantilla);
        const QStringList entradas =
            c.pdf ? ExpandirParametrosMetodoPdf(plantilla, 1, doc, QStringLiteral("FE"), Dia(2024, 7, 9), {}, tr)
                  : ExpandirParametrosMetodo(plantilla, 1, doc, tr);
        EXPECT_EQ(entradas, c.esperado) << c.plantilla;
    }
    // A parameter mark without a digit is a conversion error, while an unknown mark only gives an
    // empty argument.
    EXPECT_THROW(ExpandirParametrosMetodo(QStringLiteral("<#Prm:x#>"), 1, doc, tr), ErrorConversion);

    // The provider's stored templates.
    const TMetodoProveedor envio = LeerMetodo(1, MetodoEstandarDian(QStringLiteral("01")), *trComun_);
    // The checks that follow need the method's route and template, so the test stops here if the
    // row is missing.
    ASSERT_TRUE(envio.Existe);
    EXPECT_EQ(envio.Ruta, QStringLiteral("/GeneraCFD"));
    // The stored template joins parameters, a constant and the document number. Its last part
    // expands to nothing but still counts, so the list has six entries.
    EXPECT_EQ(ExpandirParametrosMetodo(envio.Parametros, 1, doc, tr),
              (QStringList{QStringLiteral("usuario-tienda"), QStringLiteral("900123456"), QStringLiteral("s3cr3t0"),
                           QStringLiteral("ABCDEFGHIJ"), doc, QString()}));
    // Standard 03 maps to method 0, and no row is stored for that number.
    EXPECT_FALSE(LeerMetodo(1, MetodoEstandarDian(QStringLiteral("03")), *trComun_).Existe);

    const QString pdf = carpeta_ + QStringLiteral("/SETP990001.pdf");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 prueba");
    // The file is closed first so that its bytes are on disk when the expander opens it by path.
    f.close();
    QByteArray leido;
    const TMetodoProveedor radicar = LeerMetodo(1, kMetodoPdf, *trComun_);
    // The content of the PDF does not travel in the list: its argument stays empty and the bytes
    // come back through the last parameter.
    EXPECT_EQ(
        ExpandirParametrosMetodoPdf(radicar.Parametros, 1, doc, QStringLiteral("FE"), Dia(2024, 7, 9), pdf, tr, &leido),
        (QStringList{QStringLiteral("usuario-tienda"), QStringLiteral("FE"), doc, QStringLiteral("2024"), QString(),
                     QString()}));
    EXPECT_EQ(leido, QByteArray("%PDF-1.4 prueba"));
    // A path that cannot be read ends the expansion with an error instead of returning a list
    // without its document.
    EXPECT_THROW(ExpandirParametrosMetodoPdf(radicar.Parametros, 1, doc, QStringLiteral("FE"), Dia(2024, 7, 9),
                                             carpeta_ + QStringLiteral("/no-existe.pdf"), tr, &leido),
                 plataforma::Error);
}

// The provider's password kept in the clear in FEL_PAR_CONEXION.
TEST_F(FacturacionElectronica, ClaveDelProveedorCifrada) {
    fb::Transaction& tr = *trEstacion_;
    // Reads the column straight from the table, without LeerParametroConexion, to see what is
    // really stored.
    auto guardado = [this] {
        return prueba::Valor(estacion_, QStringLiteral("SELECT FPC_VALOR FROM FEL_PAR_CONEXION "
                                                       "WHERE FPC_COD_PROVEEDOR = 1 AND FPC_COD_PARAMETRO = 3"));
    };
    GrabarParametroConexion(1, kParametroClave, QStringLiteral("clave-del-proveedor"), tr);
    // The raw read is given only the database and not this transaction, so the write is committed
    // first. The retaining commit leaves the transaction open for the calls that follow.
    tr.CommitRetaining();
    EXPECT_FALSE(guardado().isEmpty());
    // The column must hold something, and not the typed text. The two reads after this one then
    // get the original back, so the encryption is undone inside LeerParametroConexion and the
    // callers need not know of it.
    EXPECT_FALSE(guardado().contains(QStringLiteral("clave-del-proveedor")));
    EXPECT_EQ(LeerParametroConexion(1, kParametroClave, tr), QStringLiteral("clave-del-proveedor"));
    EXPECT_EQ(ExpandirParametrosMetodo(QStringLiteral("<#Prm:3#>"), 1, {}, tr),
              QStringList{QStringLiteral("clave-del-proveedor")});

    // The longest password the cipher takes fits the widened column.
    const QString larga(161, u'ñ');
    GrabarParametroConexion(1, kParametroClave, larga, tr);
    EXPECT_EQ(LeerParametroConexion(1, kParametroClave, tr), larga);
    // One more is refused and the stored one stays.
    EXPECT_THROW(GrabarParametroConexion(1, kParametroClave, larga + u'x', tr), plataforma::Error);
    // The 162nd character is refused before anything is written, so the earlier value can still be
    // read and decrypted.
    EXPECT_EQ(LeerParametroConexion(1, kParametroClave, tr), larga);
    // The other parameters are kept as they are.
    GrabarParametroConexion(1, 2, QStringLiteral("900123456"), tr);
    // Committed for the same reason as above: the next check looks at the raw column.
    tr.CommitRetaining();
    EXPECT_EQ(prueba::Valor(estacion_, QStringLiteral("SELECT FPC_VALOR FROM FEL_PAR_CONEXION "
                                                      "WHERE FPC_COD_PROVEEDOR = 1 AND FPC_COD_PARAMETRO = 2")),
              QStringLiteral("900123456"));
}

// ---- Formats ---------------------------------------------------------------------

TEST_F(FacturacionElectronica, Formatos) {
    // A time mask takes its hours from the clock, so the clock has to be fixed here too.
    plataforma::RelojFijo reloj(kAhora);
    // Dates reach format 002 as a day number written as text. The leap day also checks the
    // conversion back to a calendar date.
    const QString dia = QString::number(Dia(2024, 2, 29));
    // A format is a three-digit code, a bar and its argument. 002 gives nothing for empty, zero or
    // negative days, and N/A for text that is not a whole number. 003 drops the sign, so -1500.5
    // gives 1500.50, and rounds halves up, so 1234567.125 ends in .13.
    const struct {
        const char* valor;
        const char* formato;
        QString esperado;
    } casos[] = {
        {"  texto  ", "", QStringLiteral("texto")},
        {"a\tb\r\nc", "", QStringLiteral("abc")},
        {"  texto  ", "001|", QStringLiteral("texto")},
        {"", "002|YYYY-MM-DD", QString()},
        {"0", "002|YYYY-MM-DD", QString()},
        {"-3", "002|YYYY-MM-DD", QString()},
        {"abc", "002|YYYY-MM-DD", QStringLiteral("N/A")},
        {"12.5", "002|YYYY-MM-DD", QStringLiteral("N/A")},
        {"-1500.5", "003|##0.00", QStringLiteral("1500.50")},
        {"1234567.125", "003|#,##0.00", QStringLiteral("1,234,567.13")},
        {"", "003|##0.00", QString()},
        {"  abc  ", "007|001|&006|-&001|", QStringLiteral("abc-abc")},
        {"cualquiera", "006|CONSTANTE", QStringLiteral("CONSTANTE")},
        {"  igual  ", "000|x", QStringLiteral("igual")},
        {"  igual  ", "008|x", QStringLiteral("igual")},
    };
    // 007 chains formats separated by &, each applied to the same value, and joins the results:
    // for "  abc  " the parts give abc, the constant - and abc again, so abc-abc. Codes 000 and
    // 008 have no rule of their own and only trim, as an empty format does.
    for (const auto& c : casos)
        EXPECT_EQ(Formato(QLatin1String(c.valor), QLatin1String(c.formato)), c.esperado) << c.valor << " " << c.formato;
    EXPECT_EQ(Formato(dia, QStringLiteral("002|YYYY-MM-DD")), QStringLiteral("2024-02-29"));
    // A day number carries no time, so the hours come from the fixed clock, 10:30:45.
    EXPECT_EQ(Formato(dia, QStringLiteral("002|hh:nn:ss")), QStringLiteral("10:30:45"));
    // Text that is not a number throws in format 003, while the date format turns it into N/A. A
    // format code that is not a number throws as well.
    EXPECT_THROW(Formato(QStringLiteral("x"), QStringLiteral("003|##0.00")), ErrorConversion);
    EXPECT_THROW(Formato(QStringLiteral("x"), QStringLiteral("A01|")), ErrorConversion);

    // Amounts in words carry the currency a 004 lookup left.
    EXPECT_EQ(Formato(QString(), QStringLiteral("004|MONEDAS;CODIGO;NOMBRE"), QStringLiteral("CODIGO_MONEDA")),
              QStringLiteral("COP"));
    // The lookup leaves its result in the shared state. The next call relies on that, so the order
    // of these checks matters.
    EXPECT_EQ(estado_.MonedaDocumento, QStringLiteral("COP"));
    // The expected text is built from the amount in words without a currency, and the stored COP
    // is appended to it.
    EXPECT_EQ(Formato(QStringLiteral("1500"), QStringLiteral("003|L")),
              (ValorEnLetras(QStringLiteral("1500"), {}, {}, false) + QStringLiteral("COP")).trimmed());
    EXPECT_EQ(
        Formato(QStringLiteral("USD"), QStringLiteral("004|MONEDAS;CODIGO;NOMBRE"), QStringLiteral("CODIGO_MONEDA")),
        QStringLiteral("DOLAR"));
    // The state keeps the name found by the lookup, not the code searched for, and it replaces the
    // COP left before.
    EXPECT_EQ(estado_.MonedaDocumento, QStringLiteral("DOLAR"));
    // For an empty value the default depends on the field name: COP for CODIGO_MONEDA above and
    // CONTADO for FORMA_PAGO.
    EXPECT_EQ(Formato(QString(), QStringLiteral("004|MONEDAS;CODIGO;NOMBRE"), QStringLiteral("FORMA_PAGO")),
              QStringLiteral("CONTADO"));
    // A code without a row in MONEDAS gives an empty string and no error.
    EXPECT_EQ(Formato(QStringLiteral("EUR"), QStringLiteral("004|MONEDAS;CODIGO;NOMBRE")), QString());
}

TEST_F(FacturacionElectronica, RelacionesDelCliente) {
    // With this field name the columns read by format 005 are translated into the codes of the tax
    // authority. The check after the loop uses another field and gets the raw letter.
    const QString tercero = QStringLiteral("CODIGO_TERCERO");
    // The pattern holds table, key and column. The column CLASE read as F becomes 42. An unknown
    // customer such as 999 still gets nature 1. For CIUDAD the attribute name picks the part
    // returned: 99001 is the municipality, 99 the department, and any other attribute gets the
    // full city code. With two keys the value is split at the same sign, so CC&71000111 searches
    // TIPO = CC and NUMERO = 71000111.
    const struct {
        const char* cliente;
        const char* patron;
        const char* atributo;
        QString esperado;
    } casos[] = {
        {"800100200", "005|CLIENTE;IDENTIFICACION;CLASE", "", QStringLiteral("42")},
        {"71000111", "005|CLIENTE;IDENTIFICACION;CLASE", "", QStringLiteral("13")},
        {"900300400", "005|CLIENTE;IDENTIFICACION;TYPE_IDENTIFICATION", "", QStringLiteral("21")},
        {"71000111", "005|CLIENTE;IDENTIFICACION;TYPE_IDENTIFICATION", "", QStringLiteral("13")},
        {"800100200", "005|CLIENTE;IDENTIFICACION;NATURALEZA", "", QStringLiteral("2")},
        {"71000111", "005|CLIENTE;IDENTIFICACION;NATURALEZA", "", QStringLiteral("1")},
        {"900300400", "005|CLIENTE;IDENTIFICACION;NATURALEZA", "", QStringLiteral("1")},
        {"999", "005|CLIENTE;IDENTIFICACION;NATURALEZA", "", QStringLiteral("1")},
        {"800100200", "005|CLIENTE;IDENTIFICACION;CIUDAD", "Departamento", QStringLiteral("DEPTO PRUEBA")},
        {"800100200", "005|CLIENTE;IDENTIFICACION;CIUDAD", "Ciudad", QStringLiteral("VILLA PRUEBA")},
        {"800100200", "005|CLIENTE;IDENTIFICACION;CIUDAD", "codigoDepartamento", QStringLiteral("99")},
        {"800100200", "005|CLIENTE;IDENTIFICACION;CIUDAD", "codigoMunicipio", QStringLiteral("99001")},
        {"800100200", "005|CLIENTE;IDENTIFICACION;CIUDAD", "Pais", QStringLiteral("CO")},
        {"800100200", "005|CLIENTE;IDENTIFICACION;CIUDAD", "Otro", QStringLiteral("99001")},
        // The year of the day number goes into the table name; two keys.
        {"CC&71000111", "005|TERCEROS%d;TIPO&NUMERO;NOMBRE", "", QStringLiteral("ANA PEREZ")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Formato(QLatin1String(c.cliente), QLatin1String(c.patron), tercero, QLatin1String(c.atributo)),
                  c.esperado)
            << c.cliente << " " << c.patron << " " << c.atributo;
    // Another field keeps the column as read.
    EXPECT_EQ(Formato(QStringLiteral("800100200"), QStringLiteral("005|CLIENTE;IDENTIFICACION;CLASE"),
                      QStringLiteral("OTRO")),
              QStringLiteral("F"));
    // Only the first letter is looked at, so Fx gives the same as F. An empty class falls back to
    // 13, which C, O and D give too.
    const struct {
        const char* letra;
        const char* codigo;
    } letras[] = {{"C", "13"}, {"O", "13"}, {"E", "21"}, {"F", "42"}, {"N", "31"}, {"P", "41"},
                  {"R", "11"}, {"S", "50"}, {"T", "12"}, {"U", "91"}, {"V", "47"}, {"W", "48"},
                  {"X", "22"}, {"D", "13"}, {"", "13"},  {"Fx", "42"}};
    for (const auto& l : letras)
        EXPECT_EQ(CodigoIdentificacionDian(QLatin1String(l.letra)), QLatin1String(l.codigo)) << l.letra;
}

// Configured table, key and column names pasted into the lookup statements.
TEST_F(FacturacionElectronica, NombresConfiguradosInseguros) {
    // Each pattern breaks the rule for plain names in a table, key or column: a quote, a space, a
    // second statement, a condition, a comment mark, an empty or missing part, %d in the middle of
    // the name, or a $ sign. All have to be refused before any statement is built from them.
    const char* patrones[] = {
        "004|MONEDAS';CODIGO;NOMBRE",
        "004|MON EDAS;CODIGO;NOMBRE",
        "004|MONEDAS;CODIGO;NOMBRE FROM MONEDAS; DELETE FROM MONEDAS",
        "004|MONEDAS;CODIGO = CODIGO OR 1;NOMBRE",
        "004|MONEDAS;CODIGO;NOMBRE--",
        "004|;CODIGO;NOMBRE",
        "004|MONEDAS",
        "005|TER%dCEROS;TIPO&NUMERO OR 1=1;NOMBRE",
        "005|RDB$RELATIONS;RDB$RELATION_NAME;RDB$RELATION_NAME",
    };
    for (const char* patron : patrones) {
        try {
            // The value and the field are ordinary ones, so a refusal can only come from the
            // pattern.
            Formato(QStringLiteral("USD"), QLatin1String(patron), QStringLiteral("CODIGO_TERCERO"));
            ADD_FAILURE() << "aceptado: " << patron;
        } catch (const fb::Error& e) {
            // An error from the engine also fails the test, because it means that the name had
            // already been put into a statement. This handler comes first so that such an error is
            // not taken for the expected refusal below.
            ADD_FAILURE() << "llegó al motor: " << patron << ": " << e.what();
        } catch (const plataforma::Error& e) {
            // The text is checked because other errors share this type, and only the one about
            // names proves the right check ran.
            EXPECT_TRUE(e.Mensaje().contains(QStringLiteral("no es un nombre de tabla o columna válido"))) << e.what();
        }
    }
    // Commits whatever the patterns may have done, so that a deleted row would show in the count
    // that follows.
    trEstacion_->CommitRetaining();
    EXPECT_EQ(prueba::Valor(estacion_, QStringLiteral("SELECT COUNT(*) FROM MONEDAS")), QStringLiteral("1"));
}

// The result depends on the SQL dialect of the database. In dialect 3 double quotes delimit a
// name, so it comes back quoted. In dialect 1 they delimit a text, so it comes back plain. Names
// are put in upper case in both, because the engine stores unquoted names that way and a quoted
// name is matched exactly.
TEST(NombreConfigurado, SoloIdentificadoresSimples) {
    const QString carpeta = prueba::CarpetaPrueba();
    fb::Database d1;
    d1.Create(prueba::ConexionLocal(carpeta + QStringLiteral("/d1.fdb")));
    fb::Database d3;
    // The extra arguments are the page size and the dialect; d1 is created with the defaults.
    d3.Create(prueba::ConexionLocal(carpeta + QStringLiteral("/d3.fdb")), 4096, 3);
    EXPECT_EQ(fb::NombreConfigurado(d1, QStringLiteral("Cliente_2024")), QStringLiteral("CLIENTE_2024"));
    EXPECT_EQ(fb::NombreConfigurado(d3, QStringLiteral("Cliente_2024")), QStringLiteral("\"CLIENTE_2024\""));
    // A name must start with a letter and go on with letters, digits or underscores, so even _ABC
    // and A$B, which the engine could hold in some form, are refused.
    for (const char* nombre : {"", "1ABC", "_ABC", "A B", "A'B", "A\"B", "A;B", "A-B", "A$B", "A.B", "A(B)"}) {
        try {
            fb::NombreConfigurado(d1, QLatin1String(nombre));
            ADD_FAILURE() << "aceptado: " << nombre;
        } catch (const plataforma::Error& e) {
            // The refused name has to appear in the message, so that whoever configured it can
            // find it.
            EXPECT_TRUE(e.Mensaje().contains(QLatin1String(nombre))) << e.what();
        }
    }
    // Letters outside ASCII do not count as letters here.
    EXPECT_THROW(fb::NombreConfigurado(d1, QStringLiteral("AÑO")), plataforma::Error);
    EXPECT_THROW(fb::NombreConfigurado(d1, QString(64, u'A')), plataforma::Error);
    // The quoted name reaches the same table as the plain one.
    d3.ExecuteImmediate(QStringLiteral("CREATE TABLE Tabla_X (A INTEGER)"));
    fb::Transaction tr(d3);
    // The table was created unquoted as Tabla_X and is stored as TABLA_X. The configured tabla_x
    // becomes "TABLA_X" and so matches it.
    fb::Query q(d3, tr, QStringLiteral("SELECT COUNT(*) FROM ") + fb::NombreConfigurado(d3, QStringLiteral("tabla_x")));
    q.ExecQuery();
    EXPECT_EQ(q.FieldAt(0).AsInteger(), 0);
    // The transaction is ended before its database is dropped, since the engine does not drop one
    // that is still in use.
    tr.Commit();
    d1.Drop();
    d3.Drop();
}

TEST_F(FacturacionElectronica, DatosAdicionales) {
    auto maestro = Maestro(QStringLiteral("FE00001234"), QStringLiteral("01"));
    maestro->Edit();
    // The document's date chooses the yearly tables, so 2024-05-02 sends the lookups to those of
    // 2024.
    maestro->FieldByName(QStringLiteral("FECHA")).SetAsInteger(Dia(2024, 5, 2));
    maestro->Post();
    auto lineas = Lineas();
    // Resolves one element and attribute against the current line and master, so the order of the
    // calls matters only if one of them moves a cursor.
    auto valor = [&](const char* elemento, const char* atributo) {
        return ValorDatoAdicional(QLatin1String(elemento), QLatin1String(atributo), 1, 1, *lineas, *maestro,
                                  *trEstacion_, estado_);
    };
    // Dates stored as text in either order come out in ISO form: 31/01/2024 becomes 2024-01-31,
    // and 2024-02-29 stays as it is.
    EXPECT_EQ(valor("EAD", "FechaVence"), QStringLiteral("2024-01-31"));    // written 31/01/2024
    EXPECT_EQ(valor("EAD", "FechaISO"), QStringLiteral("2024-02-29"));      // written 2024-02-29
    EXPECT_EQ(valor("EAD", "GrupoCliente"), QStringLiteral("MAYORISTAS"));  // CCMA of the document's year
    EXPECT_EQ(valor("EAD", "OrdenCompra"), QStringLiteral("OC-77"));
    EXPECT_EQ(valor("DAD", "Barras"), QStringLiteral("7700000000017"));  // the product line's INMA row
    EXPECT_EQ(valor("EAD", "SinFila"), QString());
    // Asked again after the other lookups, the first item gives the same answer, so they left
    // nothing behind that changes it.
    EXPECT_EQ(valor("EAD", "FechaVence"), QStringLiteral("2024-01-31"));

    // A date part that is not a number ends the build.
    Ejecutar(QStringLiteral("UPDATE FAMAXXXX SET FECHA_VENCE = 'ab/01/2024'"));
    EXPECT_THROW(valor("EAD", "FechaVence"), ErrorConversion);
    // This returns the text of the query, which is empty when the code has none for that kind of
    // line (2001 for a service) or is unknown (999).
    EXPECT_EQ(ConsultaDatoAsociado(2001, 2024, kLineaServicio), QString());
    EXPECT_EQ(ConsultaDatoAsociado(999, 2024, kLineaProducto), QString());
    EXPECT_TRUE(
        ConsultaDatoAsociado(2013, 2024, kLineaProducto).contains(QStringLiteral("CARACTERISTICA10 FROM INMA2024")));
    // The product table carries the year in its name, as in INMA2024. The service table is named
    // FASEXXXX whatever the year.
    EXPECT_TRUE(ConsultaDatoAsociado(2003, 2024, kLineaServicio).contains(QStringLiteral("NOMBRE FROM FASEXXXX")));
}

// ---- Attribute values --------------------------------------------------------------

TEST_F(FacturacionElectronica, ValoresDelMaestro) {
    // The number is stored with two spaces inside it, and FolioInterno below has to come out
    // without them.
    auto maestro = Maestro(QStringLiteral("FE  00001234"), QStringLiteral("06"));
    auto lineas = Lineas();
    // The document only ties together the datasets, transactions and state by reference, so the
    // changes made to them and to doc further down are seen by the next call.
    TDocumentoFE doc{*maestro, *lineas, nullptr, nullptr, {}, {}, 0, 1, *trEstacion_, *trComun_, estado_};
    auto valor = [&](const char* atributo) {
        return ValorAtributo(doc, QStringLiteral("ENC"), QLatin1String(atributo), 0);
    };
    EXPECT_EQ(valor("FolioInterno"), QStringLiteral("FE00001234"));
    EXPECT_EQ(valor("Serie"), QStringLiteral("SETP"));
    EXPECT_EQ(valor("FolioFiscal"), QStringLiteral("990001"));
    EXPECT_EQ(valor("TipoDeComprobante"), QStringLiteral("06"));
    EXPECT_EQ(valor("SubTotal"), QStringLiteral("118000.50"));
    EXPECT_EQ(valor("Fecha"), QStringLiteral("2024-03-15"));
    EXPECT_EQ(valor("Ciudad"), QStringLiteral("VILLA PRUEBA"));
    // An attribute without a mapping gives an empty value. It is the mapping that fails, Malo
    // below, that throws.
    EXPECT_EQ(valor("SinMapeo"), QString());
    // Moneda is read before TotalLetras on purpose: it leaves COP in the state, and the amount in
    // words takes its currency from there.
    EXPECT_EQ(valor("Moneda"), QStringLiteral("COP"));
    EXPECT_EQ(estado_.MonedaDocumento, QStringLiteral("COP"));
    EXPECT_TRUE(valor("TotalLetras").endsWith(QStringLiteral("COP")));
    // Contingency alone does not change standard 06. With 04 in the master, the same flag gives
    // 07.
    doc.Contingencia = 1;
    EXPECT_EQ(valor("TipoDeComprobante"), QStringLiteral("06"));
    maestro->Edit();
    maestro->FieldByName(QStringLiteral("TIPO_FACT_ELECT")).SetAsString(QStringLiteral("04"));
    // A rate other than that of the local currency makes the amounts be divided by it: 118000.5 /
    // 4000 is 29.500125, which the mask shows as 29.50.
    maestro->FieldByName(QStringLiteral("TASA_CAMBIO")).SetAsFloat(4000);
    maestro->Post();
    EXPECT_EQ(valor("TipoDeComprobante"), QStringLiteral("07"));
    EXPECT_EQ(valor("SubTotal"), QStringLiteral("29.50"));  // 118000.5 / 4000, six decimals, then the mask
    EXPECT_THROW(valor("Malo"), plataforma::Error);
    // The routine started the station transaction itself and gave it back.
    trEstacion_->Commit();
    EXPECT_EQ(valor("Serie"), QStringLiteral("SETP"));
    // The transaction was closed before the last call, so finding it closed again shows that a
    // caller's state is not altered by reading an attribute.
    EXPECT_FALSE(trEstacion_->InTransaction());
}

TEST_F(FacturacionElectronica, CursorDeLineas) {
    auto maestro = Maestro(QStringLiteral("FE00001234"), QStringLiteral("01"));
    auto lineas = Lineas();
    TDocumentoFE doc{*maestro, *lineas, nullptr, nullptr, {}, {}, 0, 1, *trEstacion_, *trComun_, estado_};
    auto valor = [&](const char* elemento, const char* atributo, int indice) {
        return ValorAtributo(doc, QLatin1String(elemento), QLatin1String(atributo), indice);
    };
    // Puts the cursor on the first line that can be sent and counts it. The attribute calls below
    // read whichever line the cursor is on.
    SiguienteLineaValida(*lineas, estado_);
    EXPECT_EQ(estado_.ContadorLineas, 1);
    EXPECT_EQ(valor("ITE", "Consecutivo", 0), QStringLiteral("1"));
    // A key of two columns is joined with the same sign that the two-key lookups split on.
    EXPECT_EQ(valor("ITE", "Clave", 1), QStringLiteral("1001&2"));
    EXPECT_EQ(valor("ITE", "Texto", 2), QStringLiteral("CAMISA"));
    // Kept to compare with the state after the cursor has moved on.
    const datos::TBookmark camisa = lineas->GetBookmark();
    // The 21st attribute moves to the next valid line: the line without a
    // code is passed over, the text line is not counted.
    EXPECT_EQ(valor("ITE", "Total", 20), QStringLiteral("50000.00"));
    EXPECT_EQ(estado_.LineaActual, camisa);
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), 3);
    EXPECT_EQ(estado_.LineaSiguiente, lineas->GetBookmark());
    // The counter stays at 1 because the line reached is a text line.
    EXPECT_EQ(estado_.ContadorLineas, 1);
    // A text line gives its text to Comentarios and steps on.
    EXPECT_EQ(valor("DOB", "Comentarios", 0), QStringLiteral("ENTREGA EN TIENDA"));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger(), 4);
    // The service line: its product code by PRODUCT_TYPE, its kind by format 005.
    EXPECT_EQ(valor("ITE", "Codigo", 3), QStringLiteral("72101500"));
    EXPECT_EQ(valor("ITE", "TipoItemId", 4), QStringLiteral("001"));
    EXPECT_EQ(valor("ITE", "Total", 5), QStringLiteral("20000.25"));

    // The line's pending taxes, head first; the last attribute of DA6 drops it.
    estado_.AtributosImpuestoLinea = 2;
    TTaxRecord iva;
    iva.iType = QStringLiteral("01");
    iva.iValue = Moneda(QStringLiteral("3800.05"));
    TTaxRecord reteFuente;
    reteFuente.iType = QStringLiteral("06");
    reteFuente.iValue = Moneda(QStringLiteral("500"));
    estado_.ImpuestosLineas = {TTaxesInfo{1, {}}, TTaxesInfo{4, {iva, reteFuente}}};
    // With two attributes per tax, index 1 is the last one. Reading it returns 3800.05 and then
    // removes that tax, so the next Tipo is 06. After 500 the list is empty and the value falls
    // back to 0.
    EXPECT_EQ(valor("DA6", "Tipo", 0), QStringLiteral("01"));
    EXPECT_EQ(valor("DA6", "Valor", 1), QStringLiteral("3800.05"));
    EXPECT_EQ(valor("DA6", "Tipo", 0), QStringLiteral("06"));
    EXPECT_EQ(valor("DA6", "Valor", 1), QStringLiteral("500"));
    EXPECT_EQ(valor("DA6", "Valor", 1), QStringLiteral("0"));
    // A position of -1, which is what the search returns for a line without an entry, gives 0 for
    // any field, even one that holds text.
    EXPECT_EQ(CampoImpuestoLinea(estado_, QStringLiteral("iType"), -1), QStringLiteral("0"));
    EXPECT_EQ(IndiceImpuestosLinea(estado_, 4), 1);
    EXPECT_EQ(IndiceImpuestosLinea(estado_, 7), -1);

    // A service of an unknown PRODUCT_TYPE cannot give its code.
    auto otras = Lineas(503);
    TDocumentoFE otro{*maestro, *otras, nullptr, nullptr, {}, {}, 0, 1, *trEstacion_, *trComun_, estado_};
    // The service is the last line, so the cursor is placed there directly instead of stepping
    // through the others.
    otras->Last();
    EXPECT_THROW(ValorAtributo(otro, QStringLiteral("ITE"), QStringLiteral("Codigo"), 0), plataforma::Error);
}

TEST_F(FacturacionElectronica, ImpuestosNotasCuotasYRegistros) {
    auto maestro = Maestro(QStringLiteral("FE00001234"), QStringLiteral("01"));
    auto lineas = Lineas();
    TClientDataSet cuotas;
    cuotas.AddField(QStringLiteral("FechaDeVencimiento"), datos::ftDate);
    cuotas.AddField(QStringLiteral("VALOR"), datos::ftCurrency);
    cuotas.CreateDataSet();
    cuotas.AppendRecord({QDate(2024, 4, 15), M("60000")});
    cuotas.AppendRecord({QDate(2024, 5, 15), M("59000.5")});
    // Appending leaves the cursor on the last row, while the instalments are read from wherever it
    // stands.
    cuotas.First();
    TDocumentoFE doc{*maestro, *lineas, &cuotas, nullptr, {}, {}, 0, 1, *trEstacion_, *trComun_, estado_};
    doc.Exportacion.iIncoTermCode = QStringLiteral("FOB");
    auto valor = [&](const char* elemento, const char* atributo, int indice) {
        return ValorAtributo(doc, QLatin1String(elemento), QLatin1String(atributo), indice);
    };
    // No document tax yet: the defaults.
    EXPECT_EQ(valor("TAX", "Valor", 0), QStringLiteral("0"));
    // Without a current tax each field has its own default: 0 for the value, T for the rate and
    // empty for the type.
    EXPECT_EQ(CampoImpuestoDocumento(estado_, QStringLiteral("iVatRate")), QStringLiteral("T"));
    EXPECT_EQ(CampoImpuestoDocumento(estado_, QStringLiteral("iType")), QString());
    TTaxRecord t19;
    t19.iValue = Moneda(QStringLiteral("19000"));
    t19.iPercentage = 19;
    TTaxRecord t5;
    t5.iValue = Moneda(QStringLiteral("250.5"));
    t5.iPercentage = 5;
    // The first member is the position of the current tax, here the 19 percent one. Unlike the
    // taxes of a line, these are not removed when read; the position moves.
    estado_.ImpuestosDocumento = {0, {t19, t5}};
    EXPECT_EQ(valor("TAX", "Valor", 0), QStringLiteral("19000"));
    EXPECT_EQ(CampoImpuestoDocumento(estado_, QStringLiteral("iPercentage")), QStringLiteral("19"));
    EXPECT_EQ(valor("TAX", "Valor", 10), QStringLiteral("19000"));  // the 11th attribute moves on
    EXPECT_EQ(valor("TAX", "Valor", 0), QStringLiteral("250.5"));
    // The tax itself left these fields empty, so the defaults NIU and 1 are given. An unknown
    // field name gives an empty string.
    EXPECT_EQ(CampoImpuestoDocumento(estado_, QStringLiteral("iUnitMeasure")), QStringLiteral("NIU"));
    EXPECT_EQ(CampoImpuestoDocumento(estado_, QStringLiteral("iBaseUnit")), QStringLiteral("1"));
    EXPECT_EQ(CampoImpuestoDocumento(estado_, QStringLiteral("otra")), QString());
    // An element mapped to the taxes after the last one: no tax, not beyond the list.
    EXPECT_EQ(valor("TAX", "Valor", 10), QStringLiteral("250.5"));
    EXPECT_EQ(valor("TAX", "Valor", 0), QStringLiteral("0"));
    // Past the end of the list the answers are the same as with no tax at all.
    EXPECT_EQ(CampoImpuestoDocumento(estado_, QStringLiteral("iVatRate")), QStringLiteral("T"));

    estado_.NotasDocumento = {0, {QStringLiteral("Factura de venta")}};
    // The position is counted from 0 in the state and from 1 in the document, so 0 comes out as 1.
    EXPECT_EQ(valor("NOT", "Indice", 0), QStringLiteral("1"));
    EXPECT_EQ(valor("NOT", "Nota", 1), QStringLiteral("Factura de venta"));
    // Reading the text of the note is what moves to the next one; reading its number did not. The
    // number is then 2, although there is no second note.
    EXPECT_EQ(estado_.NotasDocumento.Indice, 1);
    EXPECT_EQ(ValorNota(estado_, QStringLiteral("iIndex")), QStringLiteral("2"));

    EXPECT_EQ(valor("CUO", "Vence", 0), QStringLiteral("2024-04-15"));
    // The amount is read before the step, so this is still the first instalment, and the next call
    // gives the second, 59000.50.
    EXPECT_EQ(valor("CUO", "Valor", 3), QStringLiteral("60000.00"));  // the 4th attribute moves on
    EXPECT_EQ(valor("CUO", "Valor", 1), QStringLiteral("59000.50"));
    EXPECT_EQ(valor("EXP", "Incoterm", 0), QStringLiteral("FOB"));

    // Credit notes read the note mapping (method 4).
    maestro->Edit();
    // Standard 94 selects mapping method 4, so the same call now goes through other mapping rows.
    maestro->FieldByName(QStringLiteral("TIPO_FACT_ELECT")).SetAsString(QStringLiteral("94"));
    maestro->Post();
    doc.NotaCredito = TECreditNoteInfo{2, QStringLiteral("Anulación")};
    EXPECT_EQ(valor("DIS", "Codigo", 0), QStringLiteral("2"));
    EXPECT_EQ(valor("CUO", "Vence", 0), QString());  // no method-4 mapping
}

// Engine state left by one document seen by the next.
TEST_F(FacturacionElectronica, DosDocumentosNoCompartenEstado) {
    auto maestro = Maestro(QStringLiteral("FE00001234"), QStringLiteral("01"));
    auto lineas = Lineas();
    {
        TEstadoFE primero;
        TDocumentoFE doc{*maestro, *lineas, nullptr, nullptr, {}, {}, 0, 1, *trEstacion_, *trComun_, primero};
        // The currency is changed in the master, which both documents share. It is still USD for
        // the second one, so what differs there can only come from the state.
        maestro->Edit();
        maestro->FieldByName(QStringLiteral("CODIGO_MONEDA")).SetAsString(QStringLiteral("USD"));
        maestro->Post();
        EXPECT_EQ(ValorAtributo(doc, QStringLiteral("ENC"), QStringLiteral("Moneda"), 0), QStringLiteral("USD"));
        EXPECT_EQ(primero.MonedaDocumento, QStringLiteral("USD"));
        TTaxRecord t;
        t.iValue = Moneda(QStringLiteral("19000"));
        primero.ImpuestosDocumento.Impuestos.push_back(t);
        primero.ImpuestosLineas.push_back(TTaxesInfo{1, {t}});
        EXPECT_EQ(ValorAtributo(doc, QStringLiteral("TAX"), QStringLiteral("Valor"), 0), QStringLiteral("19000"));
        EXPECT_TRUE(ValorAtributo(doc, QStringLiteral("ENC"), QStringLiteral("TotalLetras"), 0).endsWith(u"USD"));
    }
    TEstadoFE segundo;
    TDocumentoFE doc{*maestro, *lineas, nullptr, nullptr, {}, {}, 0, 1, *trEstacion_, *trComun_, segundo};
    // A new state has no taxes, so the document and line values are the default 0, although the
    // first document had 19000 in both lists.
    EXPECT_EQ(ValorAtributo(doc, QStringLiteral("TAX"), QStringLiteral("Valor"), 0), QStringLiteral("0"));
    EXPECT_EQ(ValorAtributo(doc, QStringLiteral("DA6"), QStringLiteral("Valor"), 0), QStringLiteral("0"));
    // The words do not end in USD even though the master says so: the currency comes from the
    // state, and Moneda has not been read for this document.
    EXPECT_FALSE(ValorAtributo(doc, QStringLiteral("ENC"), QStringLiteral("TotalLetras"), 0).endsWith(u"USD"));
    EXPECT_TRUE(segundo.MonedaDocumento.isEmpty());
    EXPECT_TRUE(segundo.ImpuestosLineas.empty());
}

TEST(SumasYMonedas, SumarCamposYConvertir) {
    TClientDataSet ds;
    ds.AddField(QStringLiteral("A"), datos::ftCurrency);
    ds.AddField(QStringLiteral("B"), datos::ftFloat);
    ds.AddField(QStringLiteral("VALOR_RETEFUENTE"), datos::ftCurrency);
    ds.CreateDataSet();
    // One field is a currency and the other a binary float, so that adding them checks mixed
    // types.
    ds.AppendRecord({M("0.1"), 0.2, M("0.0301")});
    // 0.1 plus 0.2 has to be exactly 0.3; added as doubles it would show 0.30000000000000004.
    EXPECT_EQ(SumarCampos(ds, QStringLiteral("A;B")), QStringLiteral("0.3"));
    // A minus before the name subtracts the field, 0.1 - 0.2, and a blank entry is skipped.
    EXPECT_EQ(SumarCampos(ds, QStringLiteral("A;-B;  ")), QStringLiteral("-0.1"));
    // The dataset has no field of this name. It is translated to VALOR_RETEFUENTE, so the sum is
    // 0.1 - 0.0301 = 0.0699.
    EXPECT_EQ(SumarCampos(ds, QStringLiteral("A;-QV_VR_RTE_FTE")), QStringLiteral("0.0699"));
    EXPECT_THROW(SumarCampos(ds, QStringLiteral("A;C")), datos::ErrorDatos);
    // With both rates at 0 the text is returned untouched and is not even parsed, so abc passes
    // here and throws further down.
    EXPECT_EQ(ConvertirMoneda(QStringLiteral("abc"), 0, 0), QStringLiteral("abc"));
    // The result has up to six decimals, 100 / 3 giving 33.333333, and zeros at the end are
    // dropped, so 1500.50 gives 1500.5.
    EXPECT_EQ(ConvertirMoneda(QStringLiteral("100"), 1, 3), QStringLiteral("33.333333"));
    EXPECT_EQ(ConvertirMoneda(QStringLiteral("1500.50"), 1, 1), QStringLiteral("1500.5"));
    EXPECT_THROW(ConvertirMoneda(QStringLiteral("abc"), 1, 1), ErrorConversion);
    EXPECT_THROW(ConvertirMoneda(QString(), 1, 1), ErrorConversion);
    // A divisor of zero is reported as a conversion error instead of giving an infinite amount.
    EXPECT_THROW(ConvertirMoneda(QStringLiteral("1"), 1, 0), ErrorConversion);
    // The literal is cut after each escape because b and c are hexadecimal digits and would
    // otherwise be read as part of it. The space is not a control character and stays.
    EXPECT_EQ(QuitarCaracteresControl(QStringLiteral("a\x01"
                                                     "b\x1f"
                                                     "c d")),
              QStringLiteral("abc d"));
}

}  // namespace
