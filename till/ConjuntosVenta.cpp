/*
 * Defines the layout of the sale's in-memory sets in three steps: Preparar resets and names the
 * set, Campos adds typed fields, and index order or SUM aggregates are declared by field name
 * where a set needs them. Nothing here opens a set or fills rows. The names are the contract:
 * other code finds fields by text, as the quote and layaway writer does with CdsDetalle, so a
 * renamed field still compiles and only shows up at run time.
 */
#include "till/ConjuntosVenta.h"

#include <initializer_list>

using namespace datos;

namespace {

// One type and one size serve the whole list, so fields of another size need their own call. Types
// with no length leave tamano at 0.
void Campos(TClientDataSet& ds, TFieldType tipo, std::initializer_list<const char*> nombres, int tamano = 0) {
    for (const char* n : nombres)
        ds.AddField(QString::fromLatin1(n), tipo, tamano);
}

// Closing comes first because the field list is then rebuilt from nothing. Clearing fields and
// aggregates lets a Definir routine run again on the same set without adding its names twice.
void Preparar(TClientDataSet& ds, const QString& nombre) {
    ds.Close();
    ds.ClearFields();
    ds.ClearAggregates();
    ds.Name = nombre;
}

}  // namespace

// Fields go in first; the index order and the aggregates that follow refer to them by name, so
// every column used in kTotales must also be in the lists here.
void DefinirCdsDetalle(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsDetalle"));
    // Line and item.
    Campos(ds, ftInteger, {"CONSECUTIVO"});
    Campos(ds, ftSmallint, {"CLASE"});
    Campos(ds, ftInteger, {"CODIGO_CONCEPTO", "SUBCODIGO"});
    Campos(ds, ftString, {"TEXTO"}, 256);
    Campos(ds, ftString, {"TIPO", "PESABLE"}, 1);
    Campos(ds, ftString, {"CODIGO_BARRAS"}, 128);
    Campos(ds, ftString, {"REFERENCIA"}, 40);
    Campos(ds, ftString, {"CODIGO_GRUPO"}, 20);
    Campos(ds, ftString, {"CLASIFICACION"}, 40);
    Campos(ds, ftString, {"CLASIFICACION_NOM"}, 60);
    Campos(ds, ftString, {"NOMBRE_UNIDAD"}, 20);
    Campos(ds, ftInteger, {"CODIGO_KIT", "SUBCODIGO_KIT", "TIPO_FACTURA"});
    // Quantities and values.
    Campos(ds, ftFloat,
           {"CANTIDAD", "VR_BRUTO", "VR_BASE", "VR_DESCUENTO", "VR_UNITARIO", "VR_UNITARIO_ORIGEN", "VR_TOTAL",
            "VR_IVA", "VR_CONSUMO", "VR_CONSUMO_UND", "VR_BASE_ANT", "VR_IVA_ANT", "PORCINCREMENTO", "TF_DESCUENTO",
            "TF_IVA", "TF_CONSUMO"});
    Campos(ds, ftString, {"CLASE_CONSUMO", "CLASE_DESCUENTO", "IVA_INCLUIDO", "CONSUMO_INCLUIDO", "IVA_EXCLUIDO"}, 1);
    // Withholdings and discounts.
    Campos(ds, ftFloat, {"TF_RETEICA", "TF_RETEIVA", "TF_RETEFUENTE", "VR_RETEICA", "VR_RETEIVA", "VR_RETEFUENTE"});
    Campos(ds, ftSmallint, {"TIPO_RETEICA", "TIPO_RETEIVA", "TIPO_RETEFUENTE"});
    Campos(ds, ftFloat,
           {"DTO_TRAN_ADICIONAL", "TF_DTO_TRAN_ADICIONAL", "DTO_TOTAL_TRAN", "TF_DTO_TOTAL_TRAN", "DTOTRAN_SUGERIDO"});
    Campos(ds, ftString, {"SUPERAR_DTOTRAN"}, 1);
    Campos(ds, ftFloat, {"PORCREE", "VALOR_CREE"});
    Campos(ds, ftString, {"CALSERVICIO_CREE"}, 1);
    // State and counters.
    Campos(ds, ftString, {"FIRME"}, 1);
    Campos(ds, ftInteger, {"VOVIRI", "VOVIRI_REDIMIR", "VOVIRI_COMPRA"});
    Campos(ds, ftString, {"DOBLE_PUNTO", "PUNTUAL"}, 1);
    // Each line holds its own share of these counts, not a running number: the NUM_ aggregates
    // below add them up. Lines with ITEMS_FAC of 1, 1 and 0 give NUM_ITEMS_FAC 2.
    Campos(ds, ftInteger, {"ITEMS_FAC", "ITEMS_DEV", "ART_FAC"});
    Campos(ds, ftString, {"ES_DEVOLUCION", "DEVUELTO", "MARCA_DEV"}, 1);
    Campos(ds, ftInteger, {"CONSECUTIVO_ORIGEN"});
    Campos(ds, ftCurrency, {"ART_SEPARADO"});
    Campos(ds, ftSmallint, {"ES_ART_SEP"});
    Campos(ds, ftFloat, {"ENTREGADA", "NUEVO_SALDO"});
    Campos(ds, ftString, {"COTIZACION_ORIGEN"}, 40);
    Campos(ds, ftInteger, {"COTIZACION_CONSEC"});
    Campos(ds, ftFloat, {"CANTIDAD_COTIZADA"});
    Campos(ds, ftString, {"SEPARACION_ORIGEN"}, 20);
    Campos(ds, ftInteger, {"SEPARACION_CONSEC"});
    // Serial, package and weight.
    Campos(ds, ftString, {"MANEJA_SERIAL"}, 1);
    Campos(ds, ftString, {"SERIAL"}, 50);
    Campos(ds, ftInteger, {"CODIGO_EMPAQUE"});
    Campos(ds, ftFloat, {"CANTIDAD_EMPAQUE", "CANTIDADVEN_EMPAQUE", "VR_UNIDAD_EMPAQUE", "PESO_PRODUCTO", "PESO"});
    Campos(ds, ftString, {"UTILIZA_EMPAQUE"}, 1);
    // Electronic invoice.
    Campos(ds, ftString, {"CODE_REFERENCE_PRICE"}, 2);
    Campos(ds, ftFloat, {"VALUE_REFERENCE_PRICE"});
    Campos(ds, ftString, {"CODE_DISCOUNT_1", "CODE_DISCOUNT_2", "CODE_DISCOUNT_3"}, 2);
    Campos(ds, ftString, {"OBSEQUIO_FE"}, 1);
    Campos(ds, ftFloat, {"VR_BRUTO_OFE", "VR_BASE_OFE", "VR_TOTAL_OFE"});
    // EXENCION_IVA is a number rather than a letter flag because TOTAL_EXENCION_IVA sums it; a
    // value of 1 on three lines gives 3.
    Campos(ds, ftSmallint, {"TOPE_UVT", "EXENCION_IVA", "EXENCION_IVA_DEV"});
    Campos(ds, ftFloat, {"VALOR_IVA_EXENCION", "TARIFA_IVA_EXENCION"});
    Campos(ds, ftString, {"SERVICIO_CAMBIO_PRECIO"}, 1);
    // This order also decides what Last() means: after a recovery RecuperarTemporal lands on the
    // line with the highest CONSECUTIVO.
    ds.SetIndexFieldNames(QStringLiteral("CONSECUTIVO"));

    // Pairs of aggregate name and expression. TOTAL_NETO starts from VR_BASE, not VR_BRUTO, so
    // discounts reach it only through the base and taxes already stored on the lines. With bases
    // of 1000, IVA of 190, no consumption tax and a RETEFUENTE of 25 it gives 1165. TOTAL_DTOS
    // joins the three discount columns: 100, 50 and 20 give 170. VALOR_CREE has its own total and
    // does not lower the net.
    static const char* const kTotales[][2] = {
        {"TOTAL_BRUTO", "SUM(VR_BRUTO)"},
        {"TOTAL_DESCUENTO", "SUM(VR_DESCUENTO)"},
        {"TOTAL_IVA", "SUM(VR_IVA)"},
        {"TOTAL_CONSUMO", "SUM(VR_CONSUMO)"},
        {"TOTAL_NETO",
         "SUM(VR_BASE) + SUM(VR_IVA) + SUM(VR_CONSUMO) - SUM(VR_RETEICA) - SUM(VR_RETEIVA) - SUM(VR_RETEFUENTE)"},
        {"TOTAL_VOVIRI", "SUM(VOVIRI)"},
        {"TOTAL_VOVIRI_RED", "SUM(VOVIRI_REDIMIR)"},
        {"NUM_ITEMS_FAC", "SUM(ITEMS_FAC)"},
        {"NUM_ITEMS_DEV", "SUM(ITEMS_DEV)"},
        {"NUM_ART_FAC", "SUM(ART_FAC)"},
        {"TOTAL_SEPARADO", "SUM(ART_SEPARADO)"},
        {"TOTAL_CANTIDAD", "SUM(CANTIDAD)"},
        {"TOTAL_RETEICA", "SUM(VR_RETEICA)"},
        {"TOTAL_RETEIVA", "SUM(VR_RETEIVA)"},
        {"TOTAL_RETEFUENTE", "SUM(VR_RETEFUENTE)"},
        {"TOTAL_DTO_ADICIONAL", "SUM(DTO_TRAN_ADICIONAL)"},
        {"TOTAL_DTO_TRANS", "SUM(DTO_TOTAL_TRAN)"},
        {"TOTAL_CREE", "SUM(VALOR_CREE)"},
        {"TOTAL_PESO", "SUM(PESO_PRODUCTO)"},
        {"TOTAL_DTOS", "SUM(VR_DESCUENTO) + SUM(DTO_TRAN_ADICIONAL) + SUM(DTO_TOTAL_TRAN)"},
        {"TOTAL_EXENCION_IVA", "SUM(EXENCION_IVA)"},
        {"TOTAL_IVA_EXENCION", "SUM(VALOR_IVA_EXENCION)"},
        {"TOTAL_BRUTO_OFE", "SUM(VR_BRUTO_OFE)"},
    };
    for (const auto& t : kTotales)
        ds.AddAggregate(QString::fromLatin1(t[0]), QString::fromLatin1(t[1]));
}

// No aggregates are declared here; the totals come from CdsDetalle alone. The two-part order keeps
// the rows of one CONSECUTIVO_M together: (1,1), (1,2), (2,1).
void DefinirCdsKit(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsKit"));
    Campos(ds, ftInteger, {"CONSECUTIVO_M", "CONSECUTIVO_KIT", "CODIGO_CONCEPTO", "SUBCODIGO"});
    Campos(ds, ftSmallint, {"CLASE"});
    Campos(ds, ftFloat,
           {"CANTIDAD",       "VR_BASE",       "VR_UNITARIO", "VR_TOTAL",   "TF_DESCUENTO",   "TF_IVA",
            "TF_CONSUMO",     "VR_DESCUENTO",  "VR_IVA",      "VR_CONSUMO", "VR_CONSUMO_UND", "TF_RETEICA",
            "TF_RETEIVA",     "TF_RETEFUENTE", "VR_RETEICA",  "VR_RETEIVA", "VR_RETEFUENTE",  "DTO_TRAN_ADICIONAL",
            "DTO_TOTAL_TRAN", "PORCREE",       "VALOR_CREE"});
    // VR_BRUTO is ftCurrency here but ftFloat in CdsDetalle, so a copy between the two sets
    // crosses types.
    Campos(ds, ftCurrency, {"VR_BRUTO"});
    Campos(ds, ftString, {"CLASE_CONSUMO"}, 1);
    Campos(ds, ftInteger, {"TIPO_FACTURA"});
    Campos(ds, ftSmallint, {"TIPO_RETEFUENTE", "TIPO_RETEIVA", "TIPO_RETEICA"});
    ds.SetIndexFieldNames(QStringLiteral("CONSECUTIVO_M;CONSECUTIVO_KIT"));
}

// The order sorts the rates but nothing here makes TARIFA unique: one row per rate depends on the
// code that fills the set.
void DefinirCdsBases(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsBases"));
    Campos(ds, ftFloat, {"TARIFA", "BASE", "VALOR"});
    ds.SetIndexFieldNames(QStringLiteral("TARIFA"));
}

// The two withholding sets differ only in their name and in the name of the amount field, so both
// come from the caller. No index order is declared for them.
void DefinirCdsRetencion(TClientDataSet& ds, const QString& nombre, const QString& campoValor) {
    Preparar(ds, nombre);
    Campos(ds, ftInteger, {"CODIGO", "SUBCODIGO", "CONSECUTIVO", "CLASE"});
    Campos(ds, ftString, {"CLASIFICACION"}, 20);
    // Added directly because the name arrives as a QString, while Campos takes Latin-1 literals.
    // It must not repeat one of the fixed names around it.
    ds.AddField(campoValor, ftFloat);
    Campos(ds, ftFloat, {"VR_TOTAL", "TARIFA", "BASE"});
    Campos(ds, ftString, {"TARIFA_CADENA", "BASE_CADENA"}, 10);
}

void DefinirCdsProdExencion(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsProdExencion"));
    Campos(ds, ftInteger, {"CODIGO", "SUBCODIGO", "CONSECUTIVO"});
    Campos(ds, ftFloat, {"CANTIDAD", "CANTIDAD_EXENCION", "VR_BASE_EXENCION"});
    Campos(ds, ftString, {"CLASIFICACION"}, 40);
    // The sum is over CANTIDAD, not CANTIDAD_EXENCION: a row with 3 and 2 in those fields adds 3.
    ds.AddAggregate(QStringLiteral("CANTIDAD_TOTAL"), QStringLiteral("SUM(CANTIDAD)"));
}
