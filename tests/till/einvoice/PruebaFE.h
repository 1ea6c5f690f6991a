/*
 * Gives a test its own pair of Firebird databases and the in-memory data sets that the e-invoice
 * code reads. SetUp copies and opens the databases, runs the scripts and only then starts the
 * transactions, which stay open until TearDown. Helpers that insert rows work inside those
 * transactions, so code under test sees the rows when it is handed the same ones, with no commit.
 * The data-set builders return objects owned by the caller, with amounts converted from text to
 * keep them exact. Dates in scripts and in C++ go through the same day-number function and so
 * agree.
 */
#pragma once
// The fixture of the e-invoicing tests: a copy of the shared till template
// (the station file) and of the common database with the rows of
// datos/fe_estacion.sql and datos/fe_comun.sql, their two transactions, a
// build state, and small helpers (day numbers, exact amounts, scripts).
#include "till/einvoice/AtributosFE.h"
#include "till/einvoice/ConfiguracionFE.h"
#include "till/einvoice/GeneradorXmlFE.h"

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

namespace prueba_fe {

using datos::TClientDataSet;

// The day matches the FECHA that the masters below carry, so the clock and the document agree on
// the date.
inline const QDateTime kAhora(QDate(2024, 3, 15), QTime(10, 30, 45));

inline QString Archivo(const char* nombre) { return QStringLiteral(QUORVI_DATOS_FE "/") + QLatin1String(nombre); }

// The script with every $DIA(yyyy-mm-dd) replaced by that date's day number.
inline QString LeerScriptRuta(const QString& ruta) {
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. If the file
    // does not open, the test is marked as failed and the text goes on empty.
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
    QString texto = QString::fromUtf8(f.readAll());
    // The pattern checks digits only, so 2024-02-31 would match without being a date; scripts must
    // hold real dates.
    static const QRegularExpression dia(QStringLiteral("\\$DIA\\((\\d{4}-\\d{2}-\\d{2})\\)"));
    // The search starts again from the beginning after a replacement, because the new number is
    // shorter than the mark and moves later positions. It ends because the digits put in cannot
    // match the pattern again.
    for (QRegularExpressionMatch m = dia.match(texto); m.hasMatch(); m = dia.match(texto))
        texto.replace(m.capturedStart(), m.capturedLength(),
                      QString::number(FechaAPeriodo(QDate::fromString(m.captured(1), Qt::ISODate))));
    return texto;
}
inline QString LeerScript(const char* nombre) { return LeerScriptRuta(Archivo(nombre)); }

inline qint32 Dia(int a, int m, int d) { return FechaAPeriodo(QDate(a, m, d)); }

// An exact amount as a data-set value.
inline QVariant M(const char* texto) { return Moneda(QLatin1String(texto)).AVariant(); }

// Read without text mode, so line ends and Latin-1 bytes arrive as stored. A file that does not
// open fails the test and gives an empty array.
inline QByteArray Leer(const QString& ruta) {
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
    return f.readAll();
}

// One e-document line of LineasFE.
struct Linea {
    // The tests use 1 for a product, 2 for a service and 3 for a text line. A product with code 0
    // stands for a line that is not valid.
    qint32 clase;
    qint32 codigo;
    qint32 subcodigo;
    const char* texto;
    // Amounts are kept as text up to M, so a value such as 9.66 never passes through a double.
    const char* cantidad;
    const char* total;
    // A rate of 0 still produces an IVA record with amount 0; -1 means that the line has no IVA.
    double tarifaIva;
    const char* iva;
    // The tests fill this struct by position, so a member added before or among the defaults would
    // shift their values without an error where the types allow it.
    const char* consumo = "0";
    double tarifaConsumo = 0;
    // Ends up as the code of the consumption tax record, "02" or "04" in the tests.
    const char* tipoConsumo = "";
    const char* descuento = "0";
    // The three withholdings stand here as ICA, income and IVA, which is not the order in which
    // ImpuestosDeLinea returns them.
    const char* reteIca = "0";
    const char* reteFuente = "0";
    const char* reteIva = "0";
    // Matters with an IVA rate of 0: there 0 gives the type EXENTO and 1 gives Bienes Cubiertos.
    qint32 exencion = 2;
};

// A derived fixture that overrides SetUp must call this one first, since nothing is open before
// it.
class FacturacionElectronica : public prueba::PruebaConMensajes {
protected:
    void SetUp() override {
        // Must run first: carpeta_ belongs to the base class and the paths below are built from
        // it.
        PruebaConMensajes::SetUp();
        // Points the registry at a file in the test's folder, so values that one test writes do
        // not reach another or the machine.
        qputenv("QUORVI_REGISTRY", (carpeta_ + QStringLiteral("/registro.ini")).toUtf8());
        // Tests work on copies, so what they insert never reaches the shared originals.
        estacion_.Open(prueba::ConexionLocal(
            prueba::CopiarBase(prueba::Base::PlantillaCompleta, carpeta_ + QStringLiteral("/01150324.PJQ"))));
        comun_.Open(
            prueba::ConexionLocal(prueba::CopiarBase(prueba::Base::Comun, carpeta_ + QStringLiteral("/QUORVIXX.ZVQ"))));
        // The scripts run before the two transactions start, so their rows are already there
        // whatever isolation a transaction has.
        fb::Script(estacion_).Ejecutar(LeerScript("fe_estacion.sql"), QStringLiteral("fe_estacion.sql"));
        fb::Script(comun_).Ejecutar(LeerScript("fe_comun.sql"), QStringLiteral("fe_comun.sql"));
        // Read committed without waiting: a lock conflict in the station file raises at once and
        // does not hang the test run.
        trEstacion_ = std::make_unique<fb::Transaction>(estacion_, fb::Transaction::Modo::LecturaConfirmada,
                                                        fb::Transaction::kSinEspera);
        trComun_ = std::make_unique<fb::Transaction>(comun_);
        trEstacion_->StartTransaction();
        trComun_->StartTransaction();
    }
    void TearDown() override {
        // The transactions have to go before their databases are closed.
        trEstacion_.reset();
        trComun_.reset();
        estacion_.Close();
        comun_.Close();
        qunsetenv("QUORVI_REGISTRY");
        PruebaConMensajes::TearDown();
    }

    // Runs in trEstacion_ and leaves the change uncommitted, so another transaction does not see
    // it.
    void Ejecutar(const QString& sql) { estacion_.ExecuteImmediate(*trEstacion_, sql); }

    // Adds a provider to the station file. For the two mode columns 0 is the test environment and
    // 1 production, so the defaults give production. The PDF copy is fixed at 1 with the folder
    // /pdf, and the row stays uncommitted.
    void Proveedor(int codigo, int estado, qint32 inicio, int contingencia = 0, int modo = 1, int modoEquivalente = 1,
                   const QString& rutaXml = {}, int copiarXml = 0) {
        fb::Query q(
            estacion_, *trEstacion_,
            QStringLiteral("INSERT INTO FEL_PARAMETROS (FPA_COD_PROVEEDOR, FPA_ESTADO, FPA_FECHA_INICIO, "
                           "FPA_CONTINGENCIA, FPA_MODO, FPA_MODO_EQUIVALENTE, FPA_COPIAR_XML, FPA_RUTA_XML, "
                           "FPA_COPIAR_PDF, FPA_RUTA_PDF) VALUES (:P, :E, :I, :C, :M, :ME, :CX, :RX, 1, '/pdf')"));
        q.ParamByName(QStringLiteral("P")).SetInteger(codigo);
        q.ParamByName(QStringLiteral("E")).SetInteger(estado);
        q.ParamByName(QStringLiteral("I")).SetInteger(inicio);
        q.ParamByName(QStringLiteral("C")).SetInteger(contingencia);
        q.ParamByName(QStringLiteral("M")).SetInteger(modo);
        q.ParamByName(QStringLiteral("ME")).SetInteger(modoEquivalente);
        q.ParamByName(QStringLiteral("CX")).SetInteger(copiarXml);
        q.ParamByName(QStringLiteral("RX")).SetString(rutaXml);
        q.ExecQuery();
    }

    QString Formato(const QString& valor, const QString& formato, const QString& campo = {},
                    const QString& atributo = {}) {
        // The format comes second in this helper but third in AplicarFormato, after the field.
        // estado_ is shared, so calls within one test can affect each other; the day is always 15
        // March 2024.
        return AplicarFormato(valor, campo, formato, Dia(2024, 3, 15), *trEstacion_, atributo, estado_);
    }

    // The e-document master (CdsFAMA) with the fields these tests map.
    static std::unique_ptr<TClientDataSet> Maestro(const QString& documento, const QString& estandar) {
        auto ds = std::make_unique<TClientDataSet>();
        ds->AddField(QStringLiteral("CLASE"), datos::ftSmallint);
        ds->AddField(QStringLiteral("MODULO"), datos::ftSmallint);
        ds->AddField(QStringLiteral("PREFIJO"), datos::ftString, 4);
        ds->AddField(QStringLiteral("FECHA"), datos::ftInteger);
        ds->AddField(QStringLiteral("TIPO_FACT_ELECT"), datos::ftString, 2);
        ds->AddField(QStringLiteral("TASA_CAMBIO"), datos::ftFloat);
        ds->AddField(QStringLiteral("CODIGO_TERCERO"), datos::ftString, 20);
        ds->AddField(QStringLiteral("DOCUMENTO"), datos::ftString, 40);
        ds->AddField(QStringLiteral("NUMERO_FACTURA"), datos::ftString, 40);
        ds->AddField(QStringLiteral("TOTAL_BRUTO"), datos::ftCurrency);
        ds->AddField(QStringLiteral("TOTAL_DESCUENTO"), datos::ftCurrency);
        ds->AddField(QStringLiteral("CODIGO_MONEDA"), datos::ftString, 3);
        ds->CreateDataSet();
        // AppendRecord takes its values in the order of the AddField calls above, so a new field
        // needs its value at the same place.
        ds->AppendRecord({0, 1, QStringLiteral("FE"), Dia(2024, 3, 15), estandar, 1.0, QStringLiteral("800100200"),
                          documento, QStringLiteral("SETP990001"), M("119000.5"), M("1000"), QString()});
        return ds;
    }

    // The e-document lines (CdsFATR): a product, a text line, a service.
    static std::unique_ptr<TClientDataSet> Lineas(qint32 servicio = 501) {
        auto ds = std::make_unique<TClientDataSet>();
        ds->AddField(QStringLiteral("CLASE"), datos::ftSmallint);
        ds->AddField(QStringLiteral("CODIGO_CONCEPTO"), datos::ftInteger);
        ds->AddField(QStringLiteral("SUBCODIGO"), datos::ftInteger);
        ds->AddField(QStringLiteral("TEXTO"), datos::ftString, 80);
        ds->AddField(QStringLiteral("CONSECUTIVO"), datos::ftInteger);
        ds->AddField(QStringLiteral("VALOR_TOTAL"), datos::ftCurrency);
        ds->AddField(QStringLiteral("VALOR_RETEFUENTE"), datos::ftCurrency);
        ds->CreateDataSet();
        ds->AppendRecord({1, 1001, 2, QStringLiteral("CAMISA"), 1, M("50000"), M("0")});
        ds->AppendRecord({1, 0, 0, QStringLiteral("SIN CODIGO"), 2, M("0"), M("0")});
        ds->AppendRecord({3, 0, 0, QStringLiteral("ENTREGA EN TIENDA"), 3, M("0"), M("0")});
        // The code of the service is a parameter, so that a test can point the line at another
        // concept.
        ds->AppendRecord({2, servicio, 0, QStringLiteral("INSTALACION"), 4, M("20000.25"), M("500")});
        // Appending leaves the cursor on the last row, and code that reads the current line must
        // start on the first.
        ds->First();
        return ds;
    }

    // The provider's template of the method (FEL_ARCHIVO).
    void Plantilla(qint16 metodo, const QByteArray& texto, qint16 tipo = 2) {
        // The match on provider and method makes a second call replace the template and its type
        // instead of adding a row. The provider is always 1. Type 2 is the one the builders take
        // as an XML template.
        fb::Query q(comun_, *trComun_,
                    QStringLiteral("UPDATE OR INSERT INTO FEL_ARCHIVO (FEA_COD_PROVEEDOR, FEA_COD_METODO, FEA_TIPO, "
                                   "FEA_ESTRUCTURA) VALUES (1, :METODO, :TIPO, :TEXTO) MATCHING "
                                   "(FEA_COD_PROVEEDOR, FEA_COD_METODO)"));
        q.ParamByName(QStringLiteral("METODO")).SetInteger(metodo);
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        q.ParamByName(QStringLiteral("TEXTO")) = QVariant(texto);
        q.ExecQuery();
    }

    // Wider than Maestro: it has the amounts and reference fields that a whole invoice needs. An
    // empty currency is what the tests in pesos pass.
    static std::unique_ptr<TClientDataSet> MaestroFE(const QString& estandar, const QString& beneficiario,
                                                     const QString& moneda = {}) {
        auto ds = std::make_unique<TClientDataSet>();
        for (const char* c : {"CLASE", "MODULO"})
            ds->AddField(QLatin1String(c), datos::ftSmallint);
        for (const char* c : {"FECHA", "REFERENCE_DATE"})
            ds->AddField(QLatin1String(c), datos::ftInteger);
        ds->AddField(QStringLiteral("TASA_CAMBIO"), datos::ftFloat);
        // DOCREFER is declared here but never given a value below, and the same goes for
        // REFERENCE_DATE; a test that needs a referred document sets both.
        for (const char* c : {"PREFIJO", "TIPO_FACT_ELECT", "CODIGO_TERCERO", "BENEFICIARIO", "DOCUMENTO",
                              "NUMERO_FACTURA", "CODIGO_MONEDA", "DOCREFER"})
            ds->AddField(QLatin1String(c), datos::ftString, 60);
        for (const char* c : {"TOTAL_BRUTO", "TOTAL_DESCUENTO", "DTO_TOTAL", "DTO_TOTAL_ADICIONAL", "TOTAL_NETO",
                              "TOTAL_RETEFUENTE", "TOTAL_RETEICA", "TOTAL_RETEIVA", "VR_GRABADO"})
            ds->AddField(QLatin1String(c), datos::ftCurrency);
        ds->CreateDataSet();
        ds->Append();
        ds->FieldByName(QStringLiteral("CLASE")).SetAsInteger(0);
        ds->FieldByName(QStringLiteral("MODULO")).SetAsInteger(1);
        ds->FieldByName(QStringLiteral("FECHA")).SetAsInteger(Dia(2024, 3, 15));
        ds->FieldByName(QStringLiteral("TASA_CAMBIO")).SetAsFloat(1);
        ds->FieldByName(QStringLiteral("PREFIJO")).SetAsString(QStringLiteral("FE"));
        ds->FieldByName(QStringLiteral("TIPO_FACT_ELECT")).SetAsString(estandar);
        ds->FieldByName(QStringLiteral("CODIGO_TERCERO")).SetAsString(QStringLiteral("71000111"));
        ds->FieldByName(QStringLiteral("BENEFICIARIO")).SetAsString(beneficiario);
        ds->FieldByName(QStringLiteral("DOCUMENTO")).SetAsString(QStringLiteral("FE00001234"));
        ds->FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(QStringLiteral("FE00001234"));
        ds->FieldByName(QStringLiteral("CODIGO_MONEDA")).SetAsString(moneda);
        // Amounts start as a real 0 and not as null, so a test names only the ones it needs.
        for (const char* c : {"TOTAL_BRUTO", "TOTAL_DESCUENTO", "DTO_TOTAL", "DTO_TOTAL_ADICIONAL", "TOTAL_NETO",
                              "TOTAL_RETEFUENTE", "TOTAL_RETEICA", "TOTAL_RETEIVA", "VR_GRABADO"})
            ds->FieldByName(QLatin1String(c)).SetAsCurrency(Moneda());
        ds->Post();
        return ds;
    }

    // Changes just the amounts named and keeps the others. It edits the current record and posts
    // it, so the caller must not have an edit pending.
    static void Totales(TClientDataSet& m, std::initializer_list<std::pair<const char*, const char*>> valores) {
        m.Edit();
        for (const auto& [campo, valor] : valores)
            m.FieldByName(QLatin1String(campo)).SetAsCurrency(Moneda(QLatin1String(valor)));
        m.Post();
    }

    static std::unique_ptr<TClientDataSet> LineasFE(std::initializer_list<Linea> lineas) {
        auto ds = std::make_unique<TClientDataSet>();
        // The fields come from AgregarCamposLineasFE and are not listed here, so the names used
        // below must be among the ones it adds.
        AgregarCamposLineasFE(*ds);
        ds->CreateDataSet();
        int consecutivo = 0;
        for (const Linea& l : lineas) {
            ds->Append();
            auto fijar = [&ds](const char* campo, const QVariant& v) {
                ds->FieldByName(QLatin1String(campo)).SetValue(v);
            };
            fijar("CLASE", l.clase);
            fijar("CODIGO_CONCEPTO", l.codigo);
            fijar("SUBCODIGO", l.subcodigo);
            // Numbering starts at 1 and counts every line given, including text lines and those
            // without a code.
            fijar("CONSECUTIVO", ++consecutivo);
            fijar("EXENCION_IVA", l.exencion);
            fijar("TEXTO", QString::fromUtf8(l.texto));
            fijar("TIPO_CONSUMO", QLatin1String(l.tipoConsumo));
            fijar("TARIFA_IVA", l.tarifaIva);
            fijar("TARIFA_CONSUMO", l.tarifaConsumo);
            // The withholding rates are the same for every line, even when its amounts are 0.
            // Amounts in a test should fit them: for a base of 1000 with IVA 190 they are 28.5,
            // 9.66 and 25.
            fijar("TARIFA_RETEIVA", 15.0);
            fijar("TARIFA_RETEICA", 0.966);
            fijar("TARIFA_RETEFUENTE", 2.5);
            fijar("CANTIDAD", M(l.cantidad));
            fijar("VALOR_TOTAL", M(l.total));
            fijar("VALOR_IVA", M(l.iva));
            fijar("VALOR_CONSUMO", M(l.consumo));
            fijar("VALOR_DESCUENTO", M(l.descuento));
            // Only VALOR_DESCUENTO varies between lines; these two other discounts are held at 0.
            fijar("DTO_TRAN_ADICIONAL", M("0"));
            fijar("DTO_TOTAL_TRAN", M("0"));
            fijar("VALOR_RETEIVA", M(l.reteIva));
            fijar("VALOR_RETEICA", M(l.reteIca));
            fijar("VALOR_RETEFUENTE", M(l.reteFuente));
            ds->Post();
        }
        // Leaves the cursor on the first line, which is the one ImpuestosDeLinea reads in the
        // tests with a single line.
        ds->First();
        return ds;
    }

    static std::unique_ptr<TClientDataSet> CuotasFE(std::initializer_list<const char*> valores) {
        auto ds = std::make_unique<TClientDataSet>();
        ds->AddField(QStringLiteral("NUMERO"), datos::ftInteger);
        ds->AddField(QStringLiteral("VALOR"), datos::ftCurrency);
        ds->AddField(QStringLiteral("FechaDeVencimiento"), datos::ftDate);
        ds->CreateDataSet();
        int n = 0;
        for (const char* v : valores) {
            ++n;
            // Due dates fall on the 15th of the following months, 15 April 2024 for the first.
            // With ten values the month would be 13 and the date invalid, so nine is the limit.
            ds->AppendRecord({n, M(v), QDate(2024, 3 + n, 15)});
        }
        return ds;
    }

    static std::unique_ptr<TClientDataSet> DatosCaja() {
        auto ds = std::make_unique<TClientDataSet>();
        for (const char* c : {"PLACACAJA", "UBICACIONCAJA", "TIPOCAJA", "CODIGOVENTA", "CAJERO"})
            ds->AddField(QLatin1String(c), datos::ftString, 40);
        ds->CreateDataSet();
        // The cashier's name has letters outside ASCII, so a template that uses it puts the output
        // encoding to the test.
        ds->AppendRecord({QStringLiteral("PL-01"), QStringLiteral("PISO 1"), QStringLiteral("CAJA PRINCIPAL"),
                          QStringLiteral("V01"), QString::fromUtf8("MARÍA NÚÑEZ")});
        return ds;
    }

    // The databases are declared before the transactions because members are destroyed in reverse
    // order, so a transaction never outlives its database.
    fb::Database estacion_;
    fb::Database comun_;
    std::unique_ptr<fb::Transaction> trEstacion_;
    std::unique_ptr<fb::Transaction> trComun_;
    // googletest creates a new fixture object for each test, so this state starts empty every
    // time.
    TEstadoFE estado_;
};

}  // namespace prueba_fe
