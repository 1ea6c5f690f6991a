// The store's e-invoicing settings without their widgets: the note types of
// the tills, the defaults and standards of the definitions, and the
// provider's row, connection values and documents on a copy of the shared
// store with its common database (embedded engine).
#include "backoffice/core/TablaBD.h"
#include "backoffice/einvoicing/AcusesRecibo.h"
#include "backoffice/einvoicing/ConfiguracionFel.h"
#include "common/ClientDataSet.h"
#include "common/FncQuorvi.h"
#include "common/UtilidadesBaseDatos.h"
#include "platform/Error.h"
#include "tests/support/BasesCompartidas.h"
#include "tests/support/TestSupport.h"
#include "till/einvoice/ConfiguracionFE.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace fel;

// Checks the settings in two groups. The plain tests run tables of inputs through functions that
// need no database: till note types, defaults by name, dialog types. The fixture tests work on
// fresh copies of the two databases, with one open transaction on each, and check a write by
// reading it back through the transaction that made it. Their steps build on each other: a
// provider is activated before its configuration is saved, and later checks in a test rely on the
// rows its earlier steps left.
TEST(ConfiguracionFel, TipoDeNotaDeCadaCaja) {
    // The type has to fit in 4 characters, so the prefix gives way to the till number: till 3
    // keeps three letters, "DEV3", and till 10 keeps two, "DE10". Till 100 would need five even
    // with two letters and gets an empty type, as do till 0 and an unknown note type.
    const struct {
        int caja, tipoNota;
        const char* esperado;
    } casos[] = {{3, kNotaDevolucion, "DEV3"},
                 {3, kNotaAjuste, "NAE3"},
                 {9, kNotaDevolucion, "DEV9"},
                 {10, kNotaDevolucion, "DE10"},
                 {10, kNotaAjuste, "NA10"},
                 {99, kNotaAjuste, "NA99"},
                 // No type fits 4 characters without taking another till's.
                 {100, kNotaDevolucion, ""},
                 {100, kNotaAjuste, ""},
                 {0, kNotaDevolucion, ""},
                 {3, 0, ""}};
    for (const auto& c : casos)
        EXPECT_EQ(TipoNotaCaja(c.caja, c.tipoNota), QString::fromUtf8(c.esperado)) << c.caja << " " << c.tipoNota;
    // Cutting "DEV10" to four characters would give "DEV1", which is till 1's type; the two tills
    // must not share one.
    EXPECT_NE(TipoNotaCaja(10, kNotaDevolucion), TipoNotaCaja(1, kNotaDevolucion));
}

TEST(ConfiguracionFel, DefectosDeUnaDefinicionNueva) {
    // The name decides the defaults. "Contingencia" gives definition class 2 and invoice class 1;
    // "Pruebas" gives invoice class 2 and leaves the definition class at 1 for an invoice or 4 for
    // a note. The till number at the end has no effect: "Factura Electrónica POS" gives 1, "20"
    // and 0 with or without it.
    const struct {
        int clase;
        const char* nombre;
        int claseDef;
        const char* estandar;
        int claseFactura;
    } casos[] = {
        {kClaseNota, "Devolución de Factura Caja 3", 4, "02", 0},
        {kClaseFactura, "Contingencia Factura E. POS Caja 3", 2, "07", 1},
        {kClaseFactura, "Factura de Pruebas Caja 3", 1, "01", 2},
        {kClaseFactura, "Contingencia Factura E. de Venta", 2, "03", 1},
        {kClaseFactura, "Doc. Equivalente de Pruebas Caja 12", 1, "20", 2},
        {kClaseFactura, "Factura Electrónica de Venta", 1, "01", 0},
        {kClaseFactura, "Factura Electrónica POS Caja 2", 1, "20", 0},
        {kClaseFactura, "Factura Electrónica POS", 1, "20", 0},
        {kClaseNota, "Devolución Pruebas Caja 4", 4, "02", 2},
        {kClaseNota, "Devolución Doc.Equi. Pruebas Caja 4", 4, "94", 2},
        {kClaseNota, "Nota Ajuste Doc.Equivalente Caja 10", 4, "94", 0},
        // A name of its group that matches no row gets no standard.
        {kClaseFactura, "Contingencia otra", 2, "", 1},
        {kClaseFactura, "Otra factura", 1, "", 0},
    };
    // The names hold accented letters and are read as UTF-8; each failure prints the name, so the
    // row at fault can be told apart.
    for (const auto& c : casos) {
        const TDefectosDefinicion d = DefectosDefinicion(c.clase, QString::fromUtf8(c.nombre));
        EXPECT_EQ(d.Clase, c.claseDef) << c.nombre;
        EXPECT_EQ(d.Estandar, QString::fromUtf8(c.estandar)) << c.nombre;
        EXPECT_EQ(d.ClaseFactura, c.claseFactura) << c.nombre;
    }
}

// Invoices and notes are numbered separately: type 3 is a sales contingency among the invoices and
// a test return among the notes. A type therefore means nothing without knowing which of the two
// it belongs to.
TEST(ConfiguracionFel, TiposYEstandaresDeLosDialogos) {
    EXPECT_EQ(TipoDefinicionFactura(QStringLiteral("Factura Electrónica de Venta")), 1);
    EXPECT_EQ(TipoDefinicionFactura(QStringLiteral("Factura Electrónica POS Caja 1")), 2);
    EXPECT_EQ(TipoDefinicionFactura(QStringLiteral("Contingencia Factura E. de Venta")), 3);
    EXPECT_EQ(TipoDefinicionFactura(QStringLiteral("Contingencia Factura E. POS")), 4);
    EXPECT_EQ(TipoDefinicionFactura(QStringLiteral("Factura de Pruebas Caja 1")), 5);
    EXPECT_EQ(TipoDefinicionFactura(QStringLiteral("Doc. Equivalente de Pruebas Caja 1")), 6);
    EXPECT_EQ(TipoDefinicionNota(QStringLiteral("Devolución de Factura Caja 1")), 1);
    EXPECT_EQ(TipoDefinicionNota(QStringLiteral("Nota Ajuste Doc.Equivalente Caja 1")), 2);
    EXPECT_EQ(TipoDefinicionNota(QStringLiteral("Devolución Pruebas Caja 1")), 3);
    EXPECT_EQ(TipoDefinicionNota(QStringLiteral("Devolución Doc.Equi. Pruebas Caja 1")), 4);

    // Joins the codes in the order they are returned, so the comparisons below fix the order of
    // the choices as well as their content. The flag picks the note numbering or the invoice one.
    auto codigos = [](bool nota, int tipo) {
        QStringList c;
        for (const auto& [codigo, texto] : EstandaresDian(nota, tipo))
            c << codigo;
        return c.join(u',');
    };
    EXPECT_EQ(codigos(false, 1), QStringLiteral("01,04,20,08"));
    // Contingency and test types offer a single standard, the same one the defaults give for their
    // names: type 3 offers "03", as "Contingencia Factura E. de Venta" does above.
    EXPECT_EQ(codigos(false, 3), QStringLiteral("03"));
    EXPECT_EQ(codigos(false, 4), QStringLiteral("07"));
    EXPECT_EQ(codigos(false, 5), QStringLiteral("01"));
    EXPECT_EQ(codigos(false, 6), QStringLiteral("20"));
    EXPECT_EQ(codigos(true, 3), QStringLiteral("02"));
    EXPECT_EQ(codigos(true, 4), QStringLiteral("94"));
    // Types 2, 4 and 6 are the POS invoice, its contingency and the test equivalent document; they
    // map to the same 0, 1 and 2 that the defaults derive from those names.
    EXPECT_EQ(ClaseFacturaDeTipo(2), 0);
    EXPECT_EQ(ClaseFacturaDeTipo(4), 1);
    EXPECT_EQ(ClaseFacturaDeTipo(6), 2);
}

// Gives each test its own store and common database, with one provider and its three connection
// parameters, so what a test changes cannot reach the next.
class ConfiguracionFelBase : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        PruebaConMensajes::SetUp();
        const QString tienda = prueba::CopiarBase(prueba::Base::Tienda, carpeta_ + QStringLiteral("/tienda.pjq"));
        const QString comun = prueba::CopiarBase(prueba::Base::Comun, carpeta_ + QStringLiteral("/comun.zvq"));
        tienda_.Open(prueba::ConexionLocal(tienda));
        comun_.Open(prueba::ConexionLocal(comun));
        // The provider and its parameters are written before the transactions below are created,
        // so the common one finds them in place.
        comun_.ExecuteImmediate(
            QStringLiteral("INSERT INTO FEL_PROVEEDORES (FEP_CODIGO, FEP_NOMBRE, FEP_URL) VALUES (1, 'PROVEEDOR UNO', "
                           "'https://oficial.uno.invalid/ws.asmx')"));
        // Code, name and label of each parameter. Code 3 is the password, which the tests also
        // read through kParametroClave.
        for (const char* d :
             {"1, 1, 'Token', 'Token empresa'", "1, 2, 'Usuario', 'Usuario'", "1, 3, 'Clave', 'Contraseña'"})
            comun_.ExecuteImmediate(QStringLiteral("INSERT INTO FEL_PAR_CONEXION (FPC_COD_PROVEEDOR, FPC_CODIGO, "
                                                   "FPC_NOMBRE, FPC_MASCARA) VALUES (%1)")
                                        .arg(QString::fromUtf8(d)));
        trComun_ = std::make_unique<fb::Transaction>(comun_);
        tr_ = std::make_unique<fb::Transaction>(tienda_);
    }
    void TearDown() override {
        // The transactions go before the base class cleans up, while their databases still exist.
        tr_.reset();
        trComun_.reset();
        PruebaConMensajes::TearDown();
    }
    // Runs inside tr_, so functions given the same transaction see the change without a commit.
    void Ejecutar(const QString& sql) { tienda_.ExecuteImmediate(*tr_, sql); }
    // First column of the first row. The "<ninguna>" marker keeps a query without rows apart from
    // one that returns empty text.
    QString Valor(const QString& sql) {
        fb::Query q(tienda_, *tr_, sql);
        q.ExecQuery();
        return q.Eof() ? QStringLiteral("<ninguna>") : q.FieldAt(0).AsString();
    }

    // Members are destroyed in reverse order, so the databases must stay declared ahead of the
    // transactions that refer to them.
    fb::Database tienda_, comun_;
    std::unique_ptr<fb::Transaction> tr_, trComun_;
};

TEST_F(ConfiguracionFelBase, ActivacionYCambioDeProveedor) {
    // With no active provider the reader reports inactive and provider 0 instead of failing.
    EXPECT_FALSE(LeerParametrosActivos(*tr_).Activo);
    EXPECT_EQ(LeerParametrosActivos(*tr_).Proveedor, 0);
    EXPECT_EQ(LeerProveedores(*trComun_).size(), 1);

    TParametrosFel p;
    p.Proveedor = 1;
    p.Inicio = QDate(2025, 3, 1);
    EXPECT_TRUE(ActivarProveedor(*tr_, p));
    // In SQL a null joined to text makes the whole result null, so the path needs COALESCE for the
    // other three values to be seen.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FPA_ESTADO || '|' || FPA_DESCARGA_ACUSES || '|' || FPA_COPIAR_XML || "
                                   "'|' || COALESCE(FPA_RUTA_XML, 'nula') FROM FEL_PARAMETROS")),
              QStringLiteral("1|30|0|nula"));
    TParametrosFel leido = LeerParametrosActivos(*tr_);
    EXPECT_TRUE(leido.Activo);
    EXPECT_EQ(leido.Inicio, p.Inicio);
    // The column holds the date as the number FechaAPeriodo gives, and the reader above turns it
    // back into the same date.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FPA_FECHA_INICIO FROM FEL_PARAMETROS")),
              QString::number(FechaAPeriodo(p.Inicio)));

    // Saved with its own interval and copies, deactivated by a change of
    // provider, activated again: the row keeps them.
    leido.Intervalo = QStringLiteral("45");
    leido.CopiarXml = true;
    leido.RutaXml = QStringLiteral("/copias/xml");
    datos::TClientDataSet sinDocumentos;
    GrabarConfiguracion(*tr_, leido, QStringLiteral("https://x.invalid"), {}, sinDocumentos);
    DesactivarProveedores(*tr_);
    EXPECT_FALSE(LeerParametrosActivos(*tr_).Activo);
    // False because the provider's row already exists; the first activation returned true. p has
    // not been touched since then, so the 45, the copies and the path read next come from the
    // stored row and not from this call.
    EXPECT_FALSE(ActivarProveedor(*tr_, p));
    leido = LeerParametrosActivos(*tr_);
    EXPECT_EQ(leido.Intervalo, QStringLiteral("45"));
    EXPECT_TRUE(leido.CopiarXml);
    EXPECT_EQ(leido.RutaXml, QStringLiteral("/copias/xml"));
}

TEST_F(ConfiguracionFelBase, DireccionYValoresDeConexion) {
    QString url;
    const auto definiciones = LeerDefinicionesConexion(*trComun_, 1, &url);
    // Stops the test here if the count is wrong, since the third element is indexed next.
    ASSERT_EQ(definiciones.size(), 3);
    EXPECT_EQ(definiciones[2].Mascara, QStringLiteral("Contraseña"));
    EXPECT_EQ(url, QStringLiteral("https://oficial.uno.invalid/ws.asmx"));
    // Nothing stored: official or test address.
    EXPECT_EQ(DireccionConexion(*tr_, 1, true, url, QStringLiteral("https://p.invalid:8089/s.asmx")), url);
    // With no stored address, the flag chooses between the two that are passed: true gives the
    // official one, false the test one.
    EXPECT_EQ(DireccionConexion(*tr_, 1, false, url, QStringLiteral("https://p.invalid:8089/s.asmx")),
              QStringLiteral("https://p.invalid:8089/s.asmx"));

    // Both test flags start as "S" so that the effect of the save on each can be told apart below.
    Ejecutar(QStringLiteral("INSERT INTO CAJA (CODIGO, PRUEBAS_FE, PRUEBAS_FEE) VALUES (3, 'S', 'S')"));
    TParametrosFel p;
    p.Proveedor = 1;
    p.Modo = 1;
    ActivarProveedor(*tr_, p);
    datos::TClientDataSet docs;
    GrabarConfiguracion(*tr_, p, url,
                        {{1, QStringLiteral("TK-9")}, {2, QStringLiteral("tienda")}, {3, QStringLiteral("s3creta")}},
                        docs);
    // Both addresses are passed empty and the flag asks for the test one, so the result can only
    // be the address just saved: a stored one wins over the flag.
    EXPECT_EQ(DireccionConexion(*tr_, 1, false, {}, {}), url);
    EXPECT_EQ(LeerParametroConexion(1, 1, *tr_), QStringLiteral("TK-9"));
    EXPECT_EQ(LeerParametroConexion(1, kParametroClave, *tr_), QStringLiteral("s3creta"));
    // The column must not hold the password as typed, while LeerParametroConexion gives it back in
    // plain text.
    EXPECT_NE(Valor(QStringLiteral("SELECT FPC_VALOR FROM FEL_PAR_CONEXION WHERE FPC_COD_PARAMETRO = 3")),
              QStringLiteral("s3creta"));
    // The save with mode 1 turned the first flag to "N" and left the second as it was.
    EXPECT_EQ(Valor(QStringLiteral("SELECT PRUEBAS_FE || PRUEBAS_FEE FROM CAJA WHERE CODIGO = 3")),
              QStringLiteral("NS"));

    // A password the cipher cannot take: refused with its reason, and
    // nothing of this save stays (the interval, the token).
    p.Intervalo = QStringLiteral("90");
    // The token comes ahead of the password that fails, so a save that wrote values one by one and
    // stopped would leave "OTRO" behind.
    EXPECT_THROW(
        GrabarConfiguracion(*tr_, p, url, {{1, QStringLiteral("OTRO")}, {3, QString(170, QLatin1Char('x'))}}, docs),
        plataforma::Error);
    // 5 is what the first save stored for an interval p had not set; 90 here would mean part of
    // the refused save was kept.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FPA_DESCARGA_ACUSES FROM FEL_PARAMETROS")), QStringLiteral("5"));
    EXPECT_EQ(LeerParametroConexion(1, 1, *tr_), QStringLiteral("TK-9"));
    EXPECT_EQ(LeerParametroConexion(1, kParametroClave, *tr_), QStringLiteral("s3creta"));
}

TEST_F(ConfiguracionFelBase, DocumentosDisponiblesDeLasCajas) {
    // Removes the tills of the shared store, so the list expected below is exact.
    Ejecutar(QStringLiteral("DELETE FROM CAJA"));
    Ejecutar(
        QStringLiteral("INSERT INTO CAJA (CODIGO, PREFIJO_FACTURA, CONSECUTIVO_FACTURA, PRUEBAS_FE, "
                       "PRUEBAS_PREF_FACT_FE, PRUEBAS_PREF_NC_FE) VALUES (3, 'FC3', '17', 'S', 'PF3', 'PN3')"));
    // A till without prefixes: its invoice rows are still listed, with an empty type.
    Ejecutar(QStringLiteral("INSERT INTO CAJA (CODIGO) VALUES (10)"));
    Ejecutar(QStringLiteral("INSERT INTO CAJA (CODIGO) VALUES (100)"));
    // One definition already stored, with mode 0. It gives till 10's return a mode, while the
    // other rows of the tills have none and show it as empty text.
    Ejecutar(
        QStringLiteral("INSERT INTO FEL_DOCUMENTOS (FDO_TIPO_DOC, FDO_ITEM, FDO_ACTIVO, FDO_CLASE, "
                       "FDO_MODULO, FDO_CLASE_FACTURA, FDO_MODO_TRANSMISION) VALUES ('DE10', 1, 1, 4, 2, 0, 0)"));
    datos::TClientDataSet docs;
    QStringList avisos;
    CargarDocumentosDisponibles(*tr_, docs, &avisos);
    QStringList filas;
    for (docs.First(); !docs.Eof(); docs.Next())
        if (docs.FieldByName(QStringLiteral("MODULO")).AsInteger() == kModuloCaja)
            filas << docs.FieldByName(QStringLiteral("TIPO")).AsString() + u'|' +
                         docs.FieldByName(QStringLiteral("NOMBRE")).AsString() + u'|' +
                         docs.FieldByName(QStringLiteral("FDO_MODO_TRANSMISION")).AsString() + u'|' +
                         docs.FieldByName(QStringLiteral("FDO_CLASE_FACTURA")).AsString();
    // Each till gives an invoice, a contingency and two notes; till 3 adds two test rows from its
    // test prefixes. "Contingencia Factura E. POS Caja 100" has 36 characters and loses its last,
    // so it reads like till 10's: a name does not identify a till.
    EXPECT_EQ(filas, (QStringList{
                         QStringLiteral("FC3|Factura Electrónica POS Caja 3||0"),
                         QStringLiteral("|Contingencia Factura E. POS Caja 3||1"),
                         QStringLiteral("DEV3|Devolución de Factura Caja 3||0"),
                         QStringLiteral("NAE3|Nota Ajuste Doc.Equivalente Caja 3||0"),
                         QStringLiteral("PF3|Factura de Pruebas Caja 3||2"),
                         QStringLiteral("PN3|Devolución Pruebas Caja 3||2"),
                         QStringLiteral("|Factura Electrónica POS Caja 10||0"),
                         QStringLiteral("|Contingencia Factura E. POS Caja 10||1"),
                         QStringLiteral("DE10|Devolución de Factura Caja 10|0|0"),
                         QStringLiteral("NA10|Nota Ajuste Doc.Equivalente Caja 10||0"),
                         QStringLiteral("|Factura Electrónica POS Caja 100||0"),
                         // Names keep to 35 characters.
                         QStringLiteral("|Contingencia Factura E. POS Caja 10||1"),
                         QStringLiteral("|Devolución de Factura Caja 100||0"),
                         QStringLiteral("|Nota Ajuste Doc.Equivalente Caja 10||0"),
                     }));
    // One notice for till 100, although both of its note types are missing.
    EXPECT_EQ(avisos, QStringList{AvisoTipoNotaCaja(100)});

    // Only the rows with a mode take the one marked for all.
    MarcarTransmision(docs, 1);
    int conModo = 0;
    for (docs.First(); !docs.Eof(); docs.Next())
        if (!docs.FieldByName(QStringLiteral("FDO_MODO_TRANSMISION")).IsNull()) {
            ++conModo;
            EXPECT_EQ(docs.FieldByName(QStringLiteral("FDO_MODO_TRANSMISION")).AsInteger(), 1);
        }
    // Without this count the loop would also pass if no row had a mode. The one expected is the
    // stored definition of DE10.
    EXPECT_EQ(conModo, 1);
    TParametrosFel p;
    p.Proveedor = 1;
    ActivarProveedor(*tr_, p);
    GrabarConfiguracion(*tr_, p, {}, {}, docs);
    // The stored 0 has become 1, so the save carries the marked mode from the list to the table.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FDO_MODO_TRANSMISION FROM FEL_DOCUMENTOS")), QStringLiteral("1"));
}

TEST_F(ConfiguracionFelBase, DefinicionesDeUnDocumento) {
    TTablaBD defs(*tr_, QStringLiteral("FEL_DOCUMENTOS"),
                  {QStringLiteral("FDO_TIPO_DOC"), QStringLiteral("FDO_ITEM"), QStringLiteral("FDO_CLASE_FACTURA")});
    defs.Open();
    const QDate hoy(2025, 6, 2);
    auto crear = [&](const QString& tipo, int modulo, int clase, const QString& nombre) {
        defs.Append();
        IniciarDefinicion(*tr_, defs, tipo, modulo, clase, nombre, hoy);
        // Needs the invoice class that IniciarDefinicion has just filled in, and runs before Post
        // so the new row is not deactivated with the earlier ones. Notes skip this step.
        if (clase == kClaseFactura)
            DesactivarDefiniciones(*tr_, tipo, modulo,
                                   defs.FieldByName(QStringLiteral("FDO_CLASE_FACTURA")).AsInteger());
        defs.Post();
    };
    crear(QStringLiteral("FC3"), kModuloCaja, kClaseFactura, QStringLiteral("Factura Electrónica POS Caja 3"));
    EXPECT_EQ(defs.FieldByName(QStringLiteral("FDO_FECHA_INI")).AsInteger(), FechaAPeriodo(hoy));
    crear(QStringLiteral("FC3"), kModuloCaja, kClaseFactura, QStringLiteral("Factura Electrónica POS Caja 3"));
    // Item, active flag and standard of each definition. The second took item 2 and stayed active;
    // the first was switched off but kept.
    EXPECT_EQ(Valor(QStringLiteral("SELECT LIST(FDO_ITEM || ':' || FDO_ACTIVO || ':' || FDO_ESTANDAR_DIAN) FROM "
                                   "(SELECT * FROM FEL_DOCUMENTOS WHERE FDO_TIPO_DOC = 'FC3' ORDER BY FDO_ITEM)")),
              QStringLiteral("1:0:20,2:1:20"));
    EXPECT_EQ(DefinicionesActivas(*tr_, QStringLiteral("FC3"), kModuloCaja, 0), 1);

    // Till 10's return, as the till looks it up.
    const QString tipo = TipoNotaCaja(10, kNotaDevolucion);
    // Asked before and after creating the definition, so the change of answer comes from that row.
    EXPECT_FALSE(EsNotaCreditoElectronica(tipo, *tr_, kModuloCaja, 0));
    crear(tipo, kModuloCaja, kClaseNota, QStringLiteral("Devolución de Factura Caja 10"));
    EXPECT_TRUE(EsNotaCreditoElectronica(tipo, *tr_, kModuloCaja, 0));
    EXPECT_EQ(DefinicionesActivas(*tr_, tipo, kModuloCaja, 0), 1);

    EXPECT_FALSE(TipoDocumentoUsado(tipo, *tr_));
    Ejecutar(
        QStringLiteral("INSERT INTO FEL_CONTROL_DOCS (FCD_DOCUMENTO, FCD_FECHA, FCD_APROBADO, FCD_TIPO_DOC) "
                       "VALUES ('DE10-00000001', 1, 1, 4)"));
    EXPECT_TRUE(TipoDocumentoUsado(tipo, *tr_));
    // FC3 has two definitions but no issued document, so it does not count as used; a definition
    // alone is not use.
    EXPECT_FALSE(TipoDocumentoUsado(QStringLiteral("FC3"), *tr_));
}

}  // namespace
