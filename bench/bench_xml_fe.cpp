// Cost of the e-invoice XML builder over writing the same XML by hand, in one
// run: the XML of a 300-line invoice built through the provider's mapping
// (FEL_ORG_DATOS of a new common database, a new till template as the
// station file) 200 times, then the same elements and attribute values
// written 200 times with a bare QXmlStreamWriter.
// Usage: bench_xml_fe FOLDER [TIMES]
#include "common/ClientDataSet.h"
#include "common/FncQuorvi.h"
#include "database/BasesDatos.h"
#include "platform/DocumentoXml.h"
#include "platform/Firebird.h"
#include "till/einvoice/GeneradorXmlFE.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using Reloj = std::chrono::steady_clock;

namespace {

// Detail records that Lineas creates, and so the size of the invoice in each build.
constexpr int kLineas = 300;
// Both timed loops use the same count, so the ratio of their times is also the ratio per document.
int kVeces = 200;  // a second argument changes it

double Segundos(Reloj::time_point desde) { return std::chrono::duration<double>(Reloj::now() - desde).count(); }

// The template stored in FEL_ARCHIVO, with every attribute empty except QuorviTagType. The loop
// adds Libre6 to Libre19 to D01, fourteen attributes with no row in kMapeo, which make each detail
// element wider.
QByteArray Plantilla() {
    QByteArray libres;
    for (int i = 6; i < 20; ++i)
        libres += QByteArray(" Libre") + QByteArray::number(i) + "=\"\"";
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<FACTURA>\n"
           "  <E01 Folio=\"\" Fecha=\"\" TipoDeComprobante=\"\" Moneda=\"\" Subtotal=\"\" Descuento=\"\"/>\n"
           "  <E02 NIT=\"\" Nombre=\"\"/>\n"
           "  <NOT QuorviTagType=\"Detail_Notes\" Indice=\"\" Nota=\"\"/>\n"
           "  <D01 QuorviTagType=\"Detail_Items\" Consecutivo=\"\" Clave=\"\" Texto=\"\" Cantidad=\"\" Total=\"\" "
           "Neto=\"\"" +
           libres +
           " Linea=\"\"/>\n"
           "  <DA6 QuorviTagType=\"DA6\" Tipo=\"\" Nombre=\"\" Base=\"\" Tarifa=\"\" Exento=\"\" Monto=\"\"/>\n"
           "  <E05 QuorviTagType=\"Detail_Taxes\" IdentificacionImpuesto=\"\" Impuesto=\"\" Nombre=\"\" Base=\"\" "
           "Tarifa=\"\" MontoImpuesto=\"\" Unidad=\"\" Medida=\"\" TipoTarifa=\"\" Cantidad=\"\" Exento=\"\"/>\n"
           "</FACTURA>\n";
}

// Each row is tag, attribute, source, field, format and currency flag, in the order Preparar binds
// them. The first one ties Folio of E01 to DOCUMENTO of CdsFAMA with format 001|. Tags and
// attributes must be spelled as in Plantilla, and the CdsFAMA fields must be among those Maestro
// creates.
const char* const kMapeo[][6] = {
    {"E01", "Folio", "CdsFAMA", "DOCUMENTO", "001|", "0"},
    {"E01", "Fecha", "CdsFAMA", "FECHA", "002|YYYY-MM-DD", "0"},
    {"E01", "TipoDeComprobante", "CdsFAMA", "TIPO_FACT_ELECT", "", "0"},
    {"E01", "Moneda", "CdsFAMA", "CODIGO_MONEDA", "004|MONEDAS;CODIGO;CODIGO", "0"},
    {"E01", "Subtotal", "CdsFAMA", "TOTAL_BRUTO", "003|##0.00", "1"},
    {"E01", "Descuento", "CdsFAMA", "TOTAL_DESCUENTO", "003|##0.00", "1"},
    {"E02", "NIT", "CdsFAMA", "CODIGO_TERCERO", "001|", "0"},
    {"E02", "Nombre", "CdsFAMA", "BENEFICIARIO", "001|", "0"},
    {"NOT", "Indice", "CdsNotes", "iIndex", "", "0"},
    {"NOT", "Nota", "CdsNotes", "iNote", "", "0"},
    {"D01", "Consecutivo", "CdsFATR", "Consecutivo", "", "0"},
    {"D01", "Clave", "CdsFATR", "CODIGO_CONCEPTO&SUBCODIGO", "", "0"},
    {"D01", "Texto", "CdsFATR", "TEXTO", "001|", "0"},
    {"D01", "Cantidad", "CdsFATR", "CANTIDAD", "003|##0.00", "0"},
    {"D01", "Total", "CdsFATR", "VALOR_TOTAL", "003|##0.00", "1"},
    {"D01", "Neto", "CdsFATR", "VALOR_TOTAL;-VALOR_DESCUENTO", "003|##0.00", "1"},
    {"D01", "Linea", "CdsFATR", "CONSECUTIVO", "", "0"},
    {"DA6", "Tipo", "CdsDetailTaxes", "iType", "", "0"},
    {"DA6", "Nombre", "CdsDetailTaxes", "iNameTax", "", "0"},
    {"DA6", "Base", "CdsDetailTaxes", "iBaseValue", "003|##0.00", "0"},
    {"DA6", "Tarifa", "CdsDetailTaxes", "iPercentage", "", "0"},
    {"DA6", "Exento", "CdsDetailTaxes", "iVatType", "", "0"},
    {"DA6", "Monto", "CdsDetailTaxes", "iValue", "003|##0.00", "0"},
    {"E05", "IdentificacionImpuesto", "CdsTaxes", "iType", "", "0"},
    {"E05", "Impuesto", "CdsTaxes", "iIdentity", "", "0"},
    {"E05", "Nombre", "CdsTaxes", "iNameTax", "", "0"},
    {"E05", "Base", "CdsTaxes", "iBaseValue", "003|##0.00", "0"},
    {"E05", "Tarifa", "CdsTaxes", "iPercentage", "", "0"},
    {"E05", "MontoImpuesto", "CdsTaxes", "iValue", "003|##0.00", "0"},
    {"E05", "Unidad", "CdsTaxes", "iBaseUnit", "", "0"},
    {"E05", "Medida", "CdsTaxes", "iUnitMeasure", "", "0"},
    {"E05", "TipoTarifa", "CdsTaxes", "iVatRate", "", "0"},
    {"E05", "Cantidad", "CdsTaxes", "iBaseQuantity", "", "0"},
    {"E05", "Exento", "CdsTaxes", "iVatType", "", "0"},
};

// Stores the template and the mapping under the same leading keys, 1 and 1, in one transaction. It
// has to run before main starts trComun, so that the builder's transaction finds the rows
// committed.
void Preparar(fb::Database& comun) {
    fb::Transaction tr(comun);
    tr.StartTransaction();
    fb::Query archivo(comun, tr,
                      QStringLiteral("INSERT INTO FEL_ARCHIVO (FEA_COD_PROVEEDOR, FEA_COD_METODO, FEA_TIPO, "
                                     "FEA_ESTRUCTURA) VALUES (1, 1, 2, :TEXTO)"));
    // Passed as a byte array rather than a QString, so the template goes in as bytes with no text
    // conversion here.
    archivo.ParamByName(QStringLiteral("TEXTO")) = QVariant(Plantilla());
    archivo.ExecQuery();
    // With no column list, the values follow the order in which FEL_ORG_DATOS declares its
    // columns; a column added or moved there needs the same change here.
    fb::Query mapeo(comun, tr,
                    QStringLiteral("INSERT INTO FEL_ORG_DATOS VALUES (1, 1, :ETIQUETA, :ATRIBUTO, :FUENTE, :CAMPO, "
                                   ":FORMATO, :MONEDA)"));
    // One query object serves all the rows: only the parameter values change between executions.
    for (const auto& m : kMapeo) {
        mapeo.ParamByName(QStringLiteral("ETIQUETA")).SetString(QLatin1String(m[0]));
        mapeo.ParamByName(QStringLiteral("ATRIBUTO")).SetString(QLatin1String(m[1]));
        mapeo.ParamByName(QStringLiteral("FUENTE")).SetString(QLatin1String(m[2]));
        mapeo.ParamByName(QStringLiteral("CAMPO")).SetString(QLatin1String(m[3]));
        mapeo.ParamByName(QStringLiteral("FORMATO")).SetString(QLatin1String(m[4]));
        // The flag is kept as text in kMapeo so that the array has a single element type; here "1"
        // becomes 1.
        mapeo.ParamByName(QStringLiteral("MONEDA")).SetInteger(QByteArray(m[5]).toInt());
        mapeo.ExecQuery();
    }
    tr.Commit();
}

// Builds the one-record invoice header. Fields are added before CreateDataSet, and the record is
// then filled by position.
std::unique_ptr<datos::TClientDataSet> Maestro() {
    auto ds = std::make_unique<datos::TClientDataSet>();
    for (const char* c : {"CLASE", "MODULO", "FECHA"})
        ds->AddField(QLatin1String(c), datos::ftInteger);
    ds->AddField(QStringLiteral("TASA_CAMBIO"), datos::ftFloat);
    for (const char* c : {"PREFIJO", "TIPO_FACT_ELECT", "CODIGO_TERCERO", "BENEFICIARIO", "DOCUMENTO", "CODIGO_MONEDA"})
        ds->AddField(QLatin1String(c), datos::ftString, 60);
    for (const char* c : {"TOTAL_BRUTO", "TOTAL_DESCUENTO"})
        ds->AddField(QLatin1String(c), datos::ftCurrency);
    ds->CreateDataSet();
    // The values follow the AddField calls above: CLASE 0, MODULO 1, FECHA, TASA_CAMBIO 1.0,
    // PREFIJO and so on to TOTAL_DESCUENTO. A field added in the middle shifts every later value.
    // CODIGO_MONEDA is left empty and the discount is zero.
    ds->AppendRecord({0, 1, FechaAPeriodo(QDate(2024, 3, 15)), 1.0, QStringLiteral("FE"), QStringLiteral("01"),
                      QStringLiteral("71000111"), QStringLiteral("CLIENTE"), QStringLiteral("FE00001234"), QString(),
                      Moneda(QStringLiteral("3000000")).AVariant(), Moneda().AVariant()});
    return ds;
}

// Builds the detail records, numbered from 1 to kLineas. The fields come from
// AgregarCamposLineasFE, so the positional values below must keep to the order that function sets.
std::unique_ptr<datos::TClientDataSet> Lineas() {
    auto ds = std::make_unique<datos::TClientDataSet>();
    AgregarCamposLineasFE(*ds);
    ds->CreateDataSet();
    const QVariant cero = Moneda().AVariant();
    for (int i = 1; i <= kLineas; ++i) {
        // Every third line has a rate of 5 and the rest 19, so 300 lines give 100 and 200, and the
        // invoice mixes two rates.
        const double tarifa = i % 3 == 0 ? 5.0 : 19.0;
        const Moneda total(QString::number(1000 * i));
        ds->AppendRecord({1,
                          1000 + i,
                          0,
                          i,
                          2,
                          QStringLiteral("PRODUCTO %1").arg(i),
                          QString(),
                          tarifa,
                          0.0,
                          0.0,
                          0.0,
                          0.0,
                          Moneda(QStringLiteral("1")).AVariant(),
                          total.AVariant(),
                          (total * (tarifa / 100)).AVariant(),
                          cero,
                          cero,
                          cero,
                          cero,
                          cero,
                          cero,
                          cero});
    }
    return ds;
}

// The built document written again element by element, attribute by
// attribute, with nothing looked up.
QByteArray EscribirDirecto(const plataforma::NodoXml& raiz) {
    QByteArray salida;
    QBuffer b(&salida);
    b.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&b);
    // Adds line breaks and indentation, which count in the size printed at the end.
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(raiz.Nombre());
    // Goes one level down: the root's children and their attributes. That is enough for Plantilla,
    // whose elements are all empty children of FACTURA; text or deeper elements added there would
    // not be written here.
    for (int i = 0; i < raiz.NumeroHijos(); ++i) {
        const plataforma::NodoXml& h = *raiz.Hijo(i);
        // The attributes must follow at once, because the writer closes the empty element as soon
        // as anything else is written.
        w.writeEmptyElement(h.Nombre());
        for (int j = 0; j < h.NumeroAtributos(); ++j)
            w.writeAttribute(h.NombreAtributo(j), h.ValorAtributo(j));
    }
    w.writeEndElement();
    w.writeEndDocument();
    return salida;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_xml_fe CARPETA\n");
        return 2;
    }
    const QString carpeta = QString::fromLocal8Bit(argv[1]);
    // Zero, a negative number or text that is no number becomes 1. At least one build is needed,
    // since the second loop reads the document the first one leaves in xml.
    if (argc > 2)
        kVeces = std::max(1, std::atoi(argv[2]));
    QDir().mkpath(carpeta);
    fb::Conexion cc;
    cc.ruta = carpeta + QStringLiteral("/QUORVIXX.ZVQ");
    fb::Conexion ce;
    ce.ruta = carpeta + QStringLiteral("/01150324.PJQ");
    // Nothing deletes the two databases when the run ends, so those of an earlier run in the same
    // folder go now, before new ones are created.
    QFile::remove(cc.ruta);
    QFile::remove(ce.ruta);
    basedatos::CrearBaseComun(cc);
    basedatos::CrearPlantillaCaja(ce);
    fb::Database comun;
    comun.Open(cc);
    fb::Database estacion;
    estacion.Open(ce);
    Preparar(comun);

    // Header and lines are made once, outside the timing, and reused by every build.
    auto maestro = Maestro();
    auto lineas = Lineas();
    fb::Transaction trEstacion(estacion);
    fb::Transaction trComun(comun);
    // Both transactions start before the clock and stay open for all the builds, so no build pays
    // for starting or committing one.
    trEstacion.StartTransaction();
    trComun.StartTransaction();

    // One document object for all the builds; what the last build leaves in it is the input of the
    // bare writer.
    plataforma::DocumentoXml xml;
    qsizetype bytes = 0;
    auto t0 = Reloj::now();
    for (int i = 0; i < kVeces; ++i) {
        GenerarXmlFactura(1, xml, *maestro, *lineas, nullptr, nullptr, 0, {}, trEstacion, trComun);
        // Turning the document into text belongs to the timed work, because the bare writer also
        // ends with the finished text.
        bytes = TextoXml(xml).size();
    }
    const double mapeo = Segundos(t0);

    qsizetype bytesDirectos = 0;
    t0 = Reloj::now();
    // Writes the last built document again each time. Its values are already computed, so this
    // side pays only for walking the nodes and writing them.
    for (int i = 0; i < kVeces; ++i)
        bytesDirectos = EscribirDirecto(*xml.Raiz()).size();
    const double directo = Segundos(t0);

    // The ratio is mapping time over bare time: 2 s against 0.1 s prints 20.0. The two byte counts
    // show how close in size the texts are; they can differ, as each side lays out its own XML.
    std::printf("%d builds of %d lines (%lld bytes): mapping %.3f s, bare writer %.3f s (%lld bytes), ratio %.1f\n",
                kVeces, kLineas, static_cast<long long>(bytes), mapeo, directo, static_cast<long long>(bytesDirectos),
                mapeo / directo);
    return 0;
}
