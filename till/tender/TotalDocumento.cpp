/*
 * Works out, on the client data sets of an open document, whether a line is priced at zero, which
 * withholding amounts the lines carry, and the payment columns of a refund. The functions keep
 * nothing between calls: what they find is returned or posted into the sets. The withholding runs
 * in two passes, first adding line rows into groups, then writing back the rows of each group that
 * reaches its base. Scans move cursors, so a guard restores that of the detail lines.
 */
#include "till/tender/TotalDocumento.h"

#include "till/core/CapturaVenta.h"

using datos::TClientDataSet;
using datos::TDataSet;
using datos::TField;

namespace {

TField& F(TDataSet& ds, const char* nombre) { return ds.FieldByName(QString::fromLatin1(nombre)); }

// The cursor of a set put back where it was, however the scan ends.
class TMarca {
public:
    // Remembers a row number, not a key, so the scan it covers must not reorder or remove rows.
    explicit TMarca(TClientDataSet& ds) : ds_(ds), fila_(ds.RecNo()) {}
    ~TMarca() {
        // An empty set has no row to return to, and a row number past the present count is
        // dropped; in both cases the cursor stays where the scan left it.
        if (fila_ > 0 && fila_ <= ds_.RecordCount())
            ds_.SetRecNo(fila_);
    }
    TMarca(const TMarca&) = delete;
    TMarca& operator=(const TMarca&) = delete;

private:
    TClientDataSet& ds_;
    int fila_;
};

}  // namespace

bool HayPrecioCero(TClientDataSet& lineas) {
    lineas.CheckBrowseMode();
    TMarca marca(lineas);
    for (lineas.First(); !lineas.Eof(); lineas.Next())
        if (!F(lineas, "TEXTO").AsString().trimmed().isEmpty() && F(lineas, "CLASE").AsInteger() != 3 &&
            F(lineas, "VR_UNITARIO").AsFloat() == 0)
            return true;
    return false;
}

void AplicarRetencionesDocumento(TCapturaVenta& c, TRetencionDocumento clase) {
    const bool ica = clase == TRetencionDocumento::Ica;
    TClientDataSet& filas = ica ? c.CdsReteIca : c.CdsReteFuente;
    TClientDataSet& grupos = ica ? c.CdsReteFacturaIca : c.CdsReteFactura;
    TClientDataSet& lineas = c.CdsDetalle;
    const char* valor = ica ? "VR_RETEICA" : "VR_RETEFUENTE";
    const char* valorGrupo = ica ? "VRT_RETEICA" : "VRT_RETEFUENTE";
    // Emptied before the check for line rows, so a document without ICA rows ends with no ICA
    // groups.
    if (ica)
        grupos.EmptyDataSet();
    if (filas.IsEmpty())
        return;
    filas.CheckBrowseMode();
    lineas.CheckBrowseMode();
    TMarca marcaLineas(lineas);
    // One group a pair of rate and base, as text.
    for (filas.First(); !filas.Eof(); filas.Next()) {
        const QString tarifa = F(filas, "TARIFA_CADENA").AsString();
        const QString base = F(filas, "BASE_CADENA").AsString();
        // Rows of 10 on 400 and 15 on 600 with the same two texts end as one group of 25 on 1000.
        if (grupos.Locate(QStringLiteral("TARIFA_CADENA;BASE_CADENA"), {tarifa, base})) {
            grupos.Edit();
            F(grupos, valorGrupo).SetAsFloat(F(grupos, valorGrupo).AsFloat() + F(filas, valor).AsFloat());
            F(grupos, "VRT_TOTAL").SetAsFloat(F(grupos, "VRT_TOTAL").AsFloat() + F(filas, "VR_TOTAL").AsFloat());
        } else {
            grupos.Append();
            F(grupos, "TARIFA").SetAsFloat(F(filas, "TARIFA").AsFloat());
            F(grupos, "BASE").SetAsFloat(F(filas, "BASE").AsFloat());
            F(grupos, valorGrupo).SetAsFloat(F(filas, valor).AsFloat());
            F(grupos, "VRT_TOTAL").SetAsFloat(F(filas, "VR_TOTAL").AsFloat());
            F(grupos, "TARIFA_CADENA").SetAsString(tarifa);
            F(grupos, "BASE_CADENA").SetAsString(base);
        }
        grupos.Post();
    }
    // The aggregate is null when there is nothing to sum; it then counts as 0.
    const QVariant bruto = lineas.AggregateByName(QStringLiteral("TOTAL_BRUTO")).Value();
    const double totalBruto = bruto.isNull() ? 0 : bruto.toDouble();
    for (grupos.First(); !grupos.Eof(); grupos.Next()) {
        const double base = F(grupos, "BASE").AsFloat();
        // A base equal to the total passes: 1000 against 1000 applies, 1000 against 999 does not.
        if (base > (ica ? F(grupos, "VRT_TOTAL").AsFloat() : totalBruto))
            continue;
        const double tarifa = F(grupos, "TARIFA").AsFloat();
        for (filas.First(); !filas.Eof(); filas.Next()) {
            if (F(filas, "TARIFA").AsFloat() != tarifa || F(filas, "BASE").AsFloat() != base)
                continue;
            if (!lineas.Locate(QStringLiteral("CODIGO_CONCEPTO;SUBCODIGO;CONSECUTIVO;CLASE"),
                               {F(filas, "CODIGO").Value(), F(filas, "SUBCODIGO").Value(),
                                F(filas, "CONSECUTIVO").Value(), F(filas, "CLASE").Value()}))
                continue;
            lineas.Edit();
            // Assigned rather than added, so running it again does not pile up the amount on the
            // line.
            F(lineas, valor).SetAsFloat(F(filas, valor).AsFloat());
            lineas.Post();
        }
    }
}

void PagosReembolso(TClientDataSet& maestro) {
    static const char* const kPagos[][2] = {
        {"MODALIDAD1", "DEV_EFECTIVO"}, {"MODALIDAD6", "DEV_CREDITO"},  {"MODALIDAD5", "DEV_BONO"},
        {"MODALIDAD2", "DEV_TDEBITO"},  {"MODALIDAD3", "DEV_TCREDITO"}, {"MODALIDAD4", "DEV_CHEQUE"},
        {"MODALIDAD8", "DEV_VALE"},
    };
    maestro.Edit();
    // The sign turns here: a DEV_EFECTIVO of 50 gives a MODALIDAD1 of -50.
    for (const auto& p : kPagos)
        F(maestro, p[0]).SetAsCurrency(-F(maestro, p[1]).AsCurrency());
    F(maestro, "ListaDeCodigos").SetAsString(kListaModalidadesReembolso);
    F(maestro, "MODALIDAD_PAGO").SetAsInteger(6);
    const Moneda credito = F(maestro, "DEV_CREDITO").AsCurrency();
    // Stays positive, unlike MODALIDAD6; with no credit TOTAL_ABONOS keeps its earlier value.
    if (credito > Moneda())
        F(maestro, "TOTAL_ABONOS").SetAsCurrency(credito);
    maestro.Post();
}
