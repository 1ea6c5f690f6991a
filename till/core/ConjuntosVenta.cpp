/*
 * Builds the schemas of the sale's in-memory sets: their fields and, where needed, a sort order
 * and running sums. The public routines share one path: Preparar empties and names the data set,
 * then Campos adds fields in runs of equal type and size, and some routines end with an index or
 * aggregates. Nothing is kept between calls, so a schema depends only on the arguments. Field
 * names, index keys and sum expressions are plain text, so the compiler can't catch a mismatch
 * with the code that uses them.
 */
#include "till/core/ConjuntosVenta.h"

#include <initializer_list>

using namespace datos;

namespace {

// Adds one field per name, in list order, all with the same type and size. The default size 0
// serves the types that need none; text fields pass their length, so {"TIPO", "PESABLE"} with 1
// gives two one-character fields. Names go through fromLatin1 and must stay within Latin-1.
void Campos(TClientDataSet& ds, TFieldType tipo, std::initializer_list<const char*> nombres, int tamano = 0) {
    for (const char* n : nombres)
        ds.AddField(QString::fromLatin1(n), tipo, tamano);
}

// Must run before a routine adds its first field. The set is closed before its definition changes,
// and the old fields and aggregates are dropped so that defining the same set twice doesn't add
// them a second time. The sort order isn't touched here; the routines that need one set it after
// their fields.
void Preparar(TClientDataSet& ds, const QString& nombre) {
    ds.Close();
    ds.ClearFields();
    ds.ClearAggregates();
    ds.Name = nombre;
}

}  // namespace

// The widest of the line sets. The aggregates at the end read the fields by name, so a field can't
// be dropped or renamed here without checking kTotales as well.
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
    // Each of the three withholdings has a TF_, a VR_ and a TIPO_ field with the same ending. The
    // sums below use only the VR_ ones.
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
    // Counters stored per line, which the aggregates add up instead of counting rows. Three lines
    // holding 1, 1 and 0 in ITEMS_FAC give NUM_ITEMS_FAC = 2, so the code that writes a line must
    // fill these too.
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
    // TOTAL_PESO sums PESO_PRODUCTO, not PESO, so writing only PESO leaves the document's weight
    // unchanged.
    Campos(ds, ftFloat, {"CANTIDAD_EMPAQUE", "CANTIDADVEN_EMPAQUE", "VR_UNIDAD_EMPAQUE", "PESO_PRODUCTO", "PESO"});
    Campos(ds, ftString, {"UTILIZA_EMPAQUE"}, 1);
    // Electronic invoice.
    Campos(ds, ftString, {"CODE_REFERENCE_PRICE"}, 2);
    Campos(ds, ftFloat, {"VALUE_REFERENCE_PRICE"});
    Campos(ds, ftString, {"CODE_DISCOUNT_1", "CODE_DISCOUNT_2", "CODE_DISCOUNT_3"}, 2);
    Campos(ds, ftString, {"OBSEQUIO_FE"}, 1);
    Campos(ds, ftFloat, {"VR_BRUTO_OFE", "VR_BASE_OFE", "VR_TOTAL_OFE"});
    // EXENCION_IVA and VALOR_IVA_EXENCION feed two sums with nearly mirrored names:
    // TOTAL_EXENCION_IVA adds the small integers, TOTAL_IVA_EXENCION adds the amounts.
    Campos(ds, ftSmallint, {"TOPE_UVT", "EXENCION_IVA", "EXENCION_IVA_DEV"});
    Campos(ds, ftFloat, {"VALOR_IVA_EXENCION", "TARIFA_IVA_EXENCION"});
    Campos(ds, ftString, {"SERVICIO_CAMBIO_PRECIO"}, 1);
    ds.SetIndexFieldNames(QStringLiteral("CONSECUTIVO"));

    // Pairs of aggregate name and expression. TOTAL_NETO starts from VR_BASE, adds both taxes and
    // takes off the three withholdings: bases of 100000, VAT of 19000, no consumption tax and 2500
    // of VR_RETEFUENTE give 116500. Discounts and VALOR_CREE aren't terms of it, so they change
    // the net only as far as VR_BASE already reflects them. TOTAL_DTOS joins the three discount
    // fields: 5000 + 2000 + 1000 gives 8000.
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
    // Runs after the fields exist, since the expressions refer to them by name. A new total needs
    // only a new pair in the table.
    for (const auto& t : kTotales)
        ds.AddAggregate(QString::fromLatin1(t[0]), QString::fromLatin1(t[1]));
}

// Repeats many of the value, tax and withholding names of CdsDetalle for each component, but has
// no aggregates: code that needs a kit's sum must add up the rows itself.
void DefinirCdsKit(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsKit"));
    Campos(ds, ftInteger, {"CONSECUTIVO_M", "CONSECUTIVO_KIT", "CODIGO_CONCEPTO", "SUBCODIGO"});
    Campos(ds, ftSmallint, {"CLASE"});
    Campos(ds, ftFloat,
           {"CANTIDAD",       "VR_BASE",       "VR_UNITARIO", "VR_TOTAL",   "TF_DESCUENTO",   "TF_IVA",
            "TF_CONSUMO",     "VR_DESCUENTO",  "VR_IVA",      "VR_CONSUMO", "VR_CONSUMO_UND", "TF_RETEICA",
            "TF_RETEIVA",     "TF_RETEFUENTE", "VR_RETEICA",  "VR_RETEIVA", "VR_RETEFUENTE",  "DTO_TRAN_ADICIONAL",
            "DTO_TOTAL_TRAN", "PORCREE",       "VALOR_CREE"});
    // Currency here but ftFloat in CdsDetalle, so a copy of VR_BRUTO between the two sets crosses
    // field types.
    Campos(ds, ftCurrency, {"VR_BRUTO"});
    Campos(ds, ftString, {"CLASE_CONSUMO"}, 1);
    Campos(ds, ftInteger, {"TIPO_FACTURA"});
    Campos(ds, ftSmallint, {"TIPO_RETEFUENTE", "TIPO_RETEIVA", "TIPO_RETEICA"});
    // The two keys keep the components with the same CONSECUTIVO_M together: 1;1, 1;2, then 2;1.
    ds.SetIndexFieldNames(QStringLiteral("CONSECUTIVO_M;CONSECUTIVO_KIT"));
}

void DefinirCdsBases(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsBases"));
    Campos(ds, ftFloat, {"TARIFA", "BASE", "VALOR"});
    // This gives an order, not a uniqueness rule. The code that fills the set has to look for the
    // rate first and add to its row, or the same TARIFA could appear twice.
    ds.SetIndexFieldNames(QStringLiteral("TARIFA"));
}

// One layout for two withholding sets that differ only in the set's name and in the name of the
// amount field. campoValor must not repeat one of the fixed names added here.
void DefinirCdsRetencion(TClientDataSet& ds, const QString& nombre, const QString& campoValor) {
    Preparar(ds, nombre);
    Campos(ds, ftInteger, {"CODIGO", "SUBCODIGO", "CONSECUTIVO", "CLASE"});
    Campos(ds, ftString, {"CLASIFICACION"}, 20);
    // Added directly because the name is a QString known only at run time, while Campos takes
    // literals.
    ds.AddField(campoValor, ftFloat);
    Campos(ds, ftFloat, {"VR_TOTAL", "TARIFA", "BASE"});
    // Ten characters at most: 1234567.89 fills a text completely and leaves no room for thousands
    // separators.
    Campos(ds, ftString, {"TARIFA_CADENA", "BASE_CADENA"}, 10);
}

void DefinirCdsProdExencion(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsProdExencion"));
    Campos(ds, ftInteger, {"CODIGO", "SUBCODIGO", "CONSECUTIVO"});
    Campos(ds, ftFloat, {"CANTIDAD", "CANTIDAD_EXENCION", "VR_BASE_EXENCION"});
    Campos(ds, ftString, {"CLASIFICACION"}, 40);
    // Sums CANTIDAD, not CANTIDAD_EXENCION: rows with quantities 2 and 3 give 5, however much of
    // them is exempt.
    ds.AddAggregate(QStringLiteral("CANTIDAD_TOTAL"), QStringLiteral("SUM(CANTIDAD)"));
}

namespace {

// The header's fields, by group: the document's identity.
void CamposIdentidad(TClientDataSet& ds) {
    Campos(ds, ftString, {"NUMERO_FACTURA"}, 40);
    // FECHA holds only the day, whereas HORA is a full date and time, so comparing the two
    // directly can differ even for the same document.
    Campos(ds, ftDate, {"FECHA"});
    Campos(ds, ftDateTime, {"HORA"});
    Campos(ds, ftInteger, {"CAJA", "TURNO", "USUARIO", "VENDEDOR", "ESTADO", "TIPO_FACTURA"});
    Campos(ds, ftString, {"TIPO_DOC"}, 1);
    // As wide as NUMERO_FACTURA, so an invoice number fits whole in DOC_ORIGEN.
    Campos(ds, ftString, {"NUMERO_ESPERA", "NUMERO_COTIZACION", "NUMERO_SEPARACION", "DOC_ORIGEN"}, 40);
    Campos(ds, ftDate, {"FECHA_ORIGEN"});
    Campos(ds, ftSmallint, {"DEV_CARTERA", "TIPO_DEV", "TIPO_NOTA"});
}

// Totals.
void CamposTotales(TClientDataSet& ds) {
    // Plain stored fields, unlike the aggregates of CdsDetalle that share many of these names.
    // They don't follow the lines by themselves and must be written again after a line changes.
    Campos(ds, ftFloat, {"TOTAL_BRUTO",     "TOTAL_BRUTO_OFE", "TOTAL_DESCUENTO",     "TOTAL_IVA",
                         "TOTAL_CONSUMO",   "TOTAL_NETO",      "TOTAL_PAGO",          "TOTAL_DONACION",
                         "TOTALAIMPUESTOS", "TOTAL_RETEICA",   "TOTAL_RETEIVA",       "TOTAL_RETEFUENTE",
                         "TOTAL_CREE",      "PORCREE",         "TOTAL_PESO",          "TOTAL_CANTIDAD",
                         "DTO_TOTAL",       "TF_DTO_TOTAL",    "DTO_TOTAL_ADICIONAL", "TOTAL_IVA_EXENCION"});
    // The line set's sum is called TOTAL_EXENCION_IVA but the field here is EXENCION_IVA, so a
    // copy that pairs equal names would pass over it.
    Campos(ds, ftSmallint, {"NUM_ITEMS_FAC", "NUM_ITEMS_DEV", "NUM_ART_FAC", "EXENCION_IVA"});
    // Whole numbers only; a fraction has no place in these fields.
    Campos(ds, ftInteger, {"VALOR_UVT", "TOTAL_VOVIRI", "TOTAL_VOVIRI_RED", "VOVIRI_ACTUAL", "TIEMPO_VOVIRI"});
}

// Payments.
void CamposPagos(TClientDataSet& ds) {
    // Both numbered series, MODALIDAD and ABONO, run from 1 to 9. A tenth slot needs a new field
    // in the list as well as changes where the slots are used.
    Campos(ds, ftFloat,
           {"MODALIDAD1", "MODALIDAD2", "MODALIDAD3", "MODALIDAD4", "MODALIDAD5", "MODALIDAD6", "MODALIDAD7",
            "MODALIDAD8", "MODALIDAD9"});
    Campos(ds, ftInteger, {"MODALIDAD_PAGO"});
    Campos(ds, ftFloat, {"ABONO1", "ABONO2", "ABONO3", "ABONO4", "ABONO5", "ABONO6", "ABONO7", "ABONO8", "ABONO9"});
    Campos(ds, ftInteger, {"NUM_ABONOS"});
    // No aggregate ties TOTAL_ABONOS to ABONO1 to ABONO9, so whoever changes one of them must also
    // update the total.
    Campos(ds, ftFloat, {"TOTAL_ABONOS", "VALOR_CREDITO"});
    Campos(ds, ftDate, {"FECHA_VENCE"});
    Campos(ds, ftFloat, {"VR_FINANCIACION_TOTAL", "VR_PAGO_TOTAL", "VR_CUOTA_INICIAL"});
    Campos(ds, ftString, {"FACTURA_CREDITO"}, 20);
    Campos(ds, ftString, {"CADENA_MODALIDAD", "CADENA_MODALIDAD_TARJETA"}, 250);
    Campos(ds, ftString, {"FORMA_MEDIO_PAGO"}, 70);
    Campos(ds, ftCurrency, {"DESCUENTO_BONO", "DESCUENTO_BONO_APARTIR", "DESCUENTO_BONO_DIVA", "SALDO_BONO"});
    Campos(ds, ftString, {"NUMERO_FACTURA_DEVBONO"}, 40);
}

// Refunds.
void CamposDevoluciones(TClientDataSet& ds) {
    Campos(ds, ftFloat,
           {"DEV_BONO", "DEV_CREDITO", "DEV_EFECTIVO", "DEV_TDEBITO", "DEV_TCREDITO", "DEV_CHEQUE", "DEV_VALE",
            "VR_DEV_ABONOS", "VR_TOTAL_SEPARACION"});
    Campos(ds, ftString, {"CADENA_FPAGO_DEV"}, 160);
}

// Customer.
void CamposCliente(TClientDataSet& ds) {
    // Text, so an identification keeps its leading zeros and may contain letters.
    Campos(ds, ftString, {"CLIENTE"}, 20);
    Campos(ds, ftString, {"VERIFICACION"}, 1);
    Campos(ds, ftString, {"NOMBRES", "APELLIDOS"}, 30);
    Campos(ds, ftString, {"NOMBRECOMPLETO", "DIRECCION"}, 60);
    Campos(ds, ftString, {"TELEFONOS"}, 20);
    // An integer code, while CIUDAD_CLIENTE below holds text; the two aren't interchangeable.
    Campos(ds, ftInteger, {"CIUDAD"});
    Campos(ds, ftString, {"DIRECCION_CLIENTE"}, 60);
    Campos(ds, ftString, {"TELEFONOS_CLIENTE"}, 20);
    Campos(ds, ftString, {"CIUDAD_CLIENTE"}, 60);
    Campos(ds, ftString, {"TIPO_CLIENTE"}, 1);
    Campos(ds, ftString, {"CAMPOLIBRE1", "CAMPOLIBRE2", "EMAIL"}, 60);
    Campos(ds, ftString, {"CELULAR", "OBSERVACIONES", "OTRA_PROFESION", "FOTO"}, 20);
    Campos(ds, ftString, {"SEXO"}, 1);
    Campos(ds, ftDate, {"FECHA_NACIMIENTO"});
    Campos(ds, ftInteger, {"HIJOS_MAYORES", "HIJOS_MENORES", "PROFESION"});
    Campos(ds, ftString, {"MASCOTA"}, 1);
    // CODIGO_BARRAS and CLASE_DESCUENTO also exist in CdsDetalle, so code that works with both
    // sets must be clear about which one it reads.
    Campos(ds, ftString, {"CODIGO_BARRAS"}, 128);
    Campos(ds, ftString, {"CLASE_DESCUENTO"}, 1);
    Campos(ds, ftFloat, {"VALOR_DESCUENTO"});
    Campos(ds, ftString, {"CLASE_DESC_CLIENTE"}, 1);
    Campos(ds, ftFloat, {"DESCUENTO_CLIENTE", "CUPO_CREDITO", "TOLERANCIA_MORA"});
    Campos(ds, ftString, {"CAL_RETEICA", "CAL_RETEIVA", "CAL_RETEFUENTE"}, 1);
    Campos(ds, ftInteger, {"FUNDACION"});
}

// Customer for electronic documents.
void CamposClienteElectronico(TClientDataSet& ds) {
    Campos(ds, ftString, {"NOMBRE_CONTACTO"}, 60);
    Campos(ds, ftString, {"TELEFONOS_CONTACTO"}, 40);
    Campos(ds, ftString, {"CORREO_CONTACTO"}, 60);
    Campos(ds, ftSmallint, {"NATURALEZA"});
    Campos(ds, ftString, {"REGIMEN"}, 1);
    Campos(ds, ftString, {"CODE_RESPONSIBILITY"}, 30);
    Campos(ds, ftString, {"BUSINESS_NAME"}, 256);
    Campos(ds, ftString, {"TAX_REGIME"}, 2);
    Campos(ds, ftString, {"ZIP_CODE"}, 6);
    Campos(ds, ftString, {"SUBMIT_PDF"}, 1);
    Campos(ds, ftString, {"NUMBER_IDENTIFICATION"}, 20);
    // The check digit has its own field, so NUMBER_IDENTIFICATION doesn't need to carry it.
    Campos(ds, ftString, {"CHECK_DIGIT", "TYPE_IDENTIFICATION"}, 1);
    Campos(ds, ftString, {"TAX_REGIME_CONTACT"}, 2);
    Campos(ds, ftString, {"DISTRICT", "LOCALITY"}, 50);
    // City and state codes are text because a code such as 05001 would lose its leading zero as a
    // number.
    Campos(ds, ftString, {"CITY_CODE"}, 6);
    Campos(ds, ftString, {"CITY"}, 50);
    Campos(ds, ftString, {"STATE_CODE"}, 2);
    Campos(ds, ftString, {"STATE"}, 50);
    Campos(ds, ftInteger, {"ECONOMIC_ACTIVITY"});
}

// Co-debtor and delivery.
void CamposCodeudorEntrega(TClientDataSet& ds) {
    Campos(ds, ftString, {"NOMBRE_CODEUDOR"}, 20);
    Campos(ds, ftString, {"IDENTIDAD_CODEUDOR"}, 14);
    Campos(ds, ftString, {"DIRECCION_CODEUDOR", "TELEFONO_CODEUDOR", "CIUDAD_CODEUDOR"}, 20);
    Campos(ds, ftString, {"MENSAJERO"}, 30);
    // The same width as DIRECCION, so the customer's address can be copied here whole.
    Campos(ds, ftString, {"DIR_ENTREGA"}, 60);
}

// Store and working copies.
void CamposAlmacen(TClientDataSet& ds) {
    Campos(ds, ftString, {"NOMBRE_ALMACEN"}, 60);
    Campos(ds, ftString, {"NIT_ALMACEN"}, 20);
    Campos(ds, ftString, {"DIRECCION_ALMACEN"}, 60);
    Campos(ds, ftString, {"TELEFONO_ALMACEN"}, 10);
    Campos(ds, ftString, {"CIUDAD_ALMACEN"}, 60);
    Campos(ds, ftString, {"NOMBRE_TURNO"}, 40);
    // The codes CAJA, TURNO and VENDEDOR are defined in CamposIdentidad. Nothing here links them
    // to these names, so a change of code needs its name written too.
    Campos(ds, ftString, {"NOMBRE_CAJA", "NOMBRE_CAJERO", "NOMBRE_VENDEDOR", "RESOLUCION_FACTURA"}, 60);
}

// Electronic document.
void CamposDocumentoElectronico(TClientDataSet& ds) {
    Campos(ds, ftString, {"TIPO_FACT_ELECT"}, 2);
    Campos(ds, ftString, {"PREFIJO_FE"}, 4);
    Campos(ds, ftInteger, {"MODULO_FE"});
    Campos(ds, ftSmallint, {"CLASE_FE"});
    Campos(ds, ftString, {"ESTANDARDIAN"}, 2);
    Campos(ds, ftDate, {"FECHA_EXPEDICION_RES", "FECHA_VENCIMIENTO_RES", "FECHA_VENCIMIENTO", "REFERENCE_DATE"});
    Campos(ds, ftString, {"REFERENCE_DOCUMENT"}, 40);
    Campos(ds, ftString, {"DOCUMENTO_REFERENCIA"}, 61);
    Campos(ds, ftString, {"OPERATION_TYPE"}, 10);
    // The width leaves room for the 96 hexadecimal characters of a SHA-384 digest.
    Campos(ds, ftString, {"CUFE_ORIGEN", "VALOR_CUFE", "CUDE"}, 120);
    Campos(ds, ftString, {"VALOR_QR", "CODIGO_QR"}, 500);
    // Text, not a date field: a stamp in the form yyyy-MM-ddTHH:mm:ss takes 19 of the 20
    // characters.
    Campos(ds, ftString, {"FECHA_TIMBRADO", "FECHA_TIMBRADO_NT"}, 20);
    Campos(ds, ftSmallint, {"CODE_REASON_DN"});
    Campos(ds, ftString, {"REASON_DN"}, 30);
    Campos(ds, ftSmallint, {"DEVOLUCION_TAG"});
    Campos(ds, ftString, {"DEVOLUCION_DESC"}, 80);
}

// Other.
void CamposOtros(TClientDataSet& ds) {
    Campos(ds, ftString, {"ListaDeCodigos"}, 50);
    Campos(ds, ftInteger, {"COD_ART_SEP", "SUB_ART_SEP"});
    Campos(ds, ftDateTime, {"FECHA_ART_SEP"});
    Campos(ds, ftString, {"OBSERVACIONES_FACTURA", "PROMOCION_WEB"}, 256);
    Campos(ds, ftString, {"DUPLICADORIGINAL"}, 20);
}

}  // namespace

// Preparar runs once, before the groups, because it would wipe the fields already added. The
// groups only append to the same set, so a field name must be unique across all of them, not just
// within its own group. Moving a group changes the order of the fields but not their definitions.
void DefinirCdsMaestro(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsMaestro"));
    CamposIdentidad(ds);
    CamposTotales(ds);
    CamposPagos(ds);
    CamposDevoluciones(ds);
    CamposCliente(ds);
    CamposClienteElectronico(ds);
    CamposCodeudorEntrega(ds);
    CamposAlmacen(ds);
    CamposDocumentoElectronico(ds);
    CamposOtros(ds);
}

void DefinirCdsModalidadPago(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsModalidadPago"));
    Campos(ds, ftInteger, {"MODALIDAD_PAGO"});
    Campos(ds, ftSmallint, {"ITEM"});
    Campos(ds, ftCurrency, {"VALOR"});
    Campos(ds, ftInteger, {"ENTIDAD"});
    Campos(ds, ftString, {"NUMERO", "TELEFONO"}, 20);
    Campos(ds, ftString, {"TITULAR"}, 30);
    Campos(ds, ftInteger, {"AUTORIZADOPOR"});
    Campos(ds, ftDate, {"FECHA_CONSIGNACION"});
    // A number, so leading zeros aren't kept, and whole values are exact only up to about 15
    // digits.
    Campos(ds, ftFloat, {"NUMERO_AUTORIZACION"});
    Campos(ds, ftInteger, {"TIPO_TARJETA"});
    Campos(ds, ftString, {"NOMBRE_ENTIDAD"}, 80);
    Campos(ds, ftString, {"BONO_INTERNO"}, 1);
    // ITEM tells apart several details of the same MODALIDAD_PAGO: 1;1, 1;2, then 3;1.
    ds.SetIndexFieldNames(QStringLiteral("MODALIDAD_PAGO;ITEM"));
}

void DefinirCdsCredito(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsCredito"));
    Campos(ds, ftSmallint, {"NCUOTA"});
    Campos(ds, ftDate, {"FECHA_VENCE"});
    Campos(ds, ftFloat, {"VR_CUOTA", "VR_INTCTE", "VR_CUOTA_TOTAL", "PR_INTCTE"});
    // Instalments with VR_INTCTE of 300, 200 and 100 give VRT_INTCTE = 600. PR_INTCTE has no sum.
    ds.AddAggregate(QStringLiteral("VRT_INTCTE"), QStringLiteral("SUM(VR_INTCTE)"));
    ds.AddAggregate(QStringLiteral("VRT_TOTAL"), QStringLiteral("SUM(VR_CUOTA_TOTAL)"));
    ds.AddAggregate(QStringLiteral("VRT_CUOTA"), QStringLiteral("SUM(VR_CUOTA)"));
}

void DefinirCdsSeriales(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsSeriales"));
    Campos(ds, ftInteger, {"CODIGO", "SUBCODIGO", "CONSECUTIVO"});
    // As wide as SERIAL in CdsDetalle, so a value fits in either set.
    Campos(ds, ftString, {"SERIAL"}, 50);
}

void DefinirCdsNoExistencias(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsNoExistencias"));
    Campos(ds, ftInteger, {"CONSECUTIVO", "CODIGO_CONCEPTO", "SUBCODIGO"});
    // Shorter than the 256 characters of TEXTO in CdsDetalle; a long line text doesn't fit whole.
    Campos(ds, ftString, {"TEXTO"}, 80);
    Campos(ds, ftFloat, {"CANTIDAD"});
    Campos(ds, ftString, {"TIPO"}, 1);
}

// Has no CONSECUTIVO: quantities belong to an item and its SUBCODIGO, not to a document line.
void DefinirCdsExistencias(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsExistencias"));
    Campos(ds, ftInteger, {"CODIGO_CONCEPTO", "SUBCODIGO"});
    Campos(ds, ftFloat, {"CANTIDAD"});
}

// Works like DefinirCdsRetencion, with campoValor naming the amount, but without item or line
// fields. The total is VRT_TOTAL here and VR_TOTAL there.
void DefinirCdsReteFactura(TClientDataSet& ds, const QString& nombre, const QString& campoValor) {
    Preparar(ds, nombre);
    Campos(ds, ftFloat, {"TARIFA", "BASE"});
    ds.AddField(campoValor, ftFloat);
    Campos(ds, ftFloat, {"VRT_TOTAL"});
    Campos(ds, ftString, {"TARIFA_CADENA", "BASE_CADENA"}, 10);
}

void DefinirCdsClasificacion(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsClasificacion"));
    // The same 20 characters as CLASIFICACION in DefinirCdsRetencion, so a key taken from those
    // rows fits.
    Campos(ds, ftString, {"CLASIFICACION"}, 20);
    Campos(ds, ftFloat, {"VRT_RETEFUENTE", "VRT_TOTAL"});
}

void DefinirCdsServicios(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsServicios"));
    Campos(ds, ftInteger, {"CODIGO_CONCEPTO"});
    // The same two amounts as in CdsClasificacion; only the key differs.
    Campos(ds, ftFloat, {"VRT_RETEFUENTE", "VRT_TOTAL"});
}

void DefinirCdsAdditionalData(TClientDataSet& ds) {
    Preparar(ds, QStringLiteral("CdsAdditionalData"));
    Campos(ds, ftString, {"PLACACAJA", "UBICACIONCAJA", "TIPOCAJA", "CODIGOVENTA"}, 60);
    // Wider than NOMBRE_CAJERO in CdsMaestro, which has 60, so that name fits whole.
    Campos(ds, ftString, {"CAJERO"}, 61);
}
