/*
 * Holds the constant tables that describe, field by field, the files the back office can import:
 * products, services, classifications, customers, users, standard catalogs and transfers between
 * stores. The tables are private to this unit and leave it only as read-only spans, through the
 * functions at the end. There is no state to prepare and no order of calls to respect. The order
 * of the rows is the order of the fields, so it matters as much as the names and sizes do. The
 * transfer file has no table of its own: its layout is the start of the receipt layout.
 */
#include "backoffice/interchange/DisenosImportacion.h"

namespace {

using T = TTipoImportacion;

// A row leaves out the trailing members it doesn't need: NOMBRE gives only a type and 256, so its
// title is its name and it is neither required nor hidden. To reach a later flag, the members
// before it must be written out, which is why EXISTE passes 0, nullptr and false ahead of the true
// for Oculto. The first 51 fields have the same names and order as the columns of the product
// export in Exportacion.cpp, with EXISTE and EXCLUIDO after them. A field added or moved in one
// list needs the same change in the other to keep them in step.
constexpr TCampoImportacion kProductos[] = {
    {"CODIGO", T::Integer, 0, nullptr, true},
    {"SUBCODIGO", T::Integer, 0, nullptr, true},
    {"NOMBRE", T::String, 256},
    {"UBICACION", T::String, 30},
    {"CLASIFICACION", T::String, 40, nullptr, true},
    {"CODIGO_BARRAS", T::String, 128},
    {"REFERENCIA", T::String, 40},
    {"TIPO", T::String, 1},
    {"PRECIO_UNITARIO", T::Float},
    {"PRECIO_UNITARIO1", T::Float},
    {"PRECIO_UNITARIO2", T::Float},
    {"TARIFA_IVA", T::Float},
    {"CLASE_CONSUMO", T::String, 1},
    {"VALOR_CONSUMO", T::Float},
    {"PESABLE", T::String, 1},
    {"PESO", T::Float},
    {"TOPE_MINIMO", T::Float},
    {"TOPE_MAXIMO", T::Float},
    {"PUNTO_REORDEN", T::Float},
    {"IVA_INCLUIDO", T::String, 1},
    {"IVA_INCLUIDO1", T::String, 1},
    {"IVA_INCLUIDO2", T::String, 1},
    {"CONSUMO_INCLUIDO", T::String, 1},
    {"CAR1", T::String, 30},
    {"CAR2", T::String, 30},
    {"CAR3", T::String, 30},
    {"CAR4", T::String, 30},
    {"CAR5", T::String, 30},
    {"CAR6", T::String, 30},
    {"CAR7", T::String, 30},
    {"CAR8", T::String, 30},
    {"CAR9", T::String, 30},
    {"CAR10", T::String, 30},
    {"UTILIZA_EMPAQUE", T::String, 1},
    {"CUE_CODIGO_EMPAQUE", T::Integer},
    {"CUE_CANTIDAD_EMPAQUE", T::Float},
    {"DTOTRAN_SUGERIDO", T::Float},
    {"SUPERAR_DTOTRAN", T::String, 1},
    {"CUENTA_IVA", T::String, 16},
    {"CUENTA_IVA_NIIF", T::String, 16},
    {"CUENTA_CONSUMO", T::String, 16},
    {"CUENTA_CONSUMO_NIIF", T::String, 16},
    {"ES_PROPIO", T::String, 1},
    {"FACTURABLE", T::String, 1},
    {"BRAND", T::String, 60},
    {"MODEL", T::String, 60},
    {"CODE_UNIT", T::String, 4},
    {"PRODUCT_TYPE", T::String, 3},
    {"CODE_UNSPSC", T::String, 10},
    {"CODE_GTIN", T::String, 14},
    {"CODE_TARIFF_HEADING", T::String, 13},
    {"EXISTE", T::Smallint, 0, nullptr, false, true},
    {"EXCLUIDO", T::String, 1},
};

// Only CODIGO is required, as a service has no SUBCODIGO here. The first 17 fields match the
// service export's columns in name and order, and EXISTE and EXCLUIDO follow, as in kProductos.
// Fields that share a name with a product field also share its type and size, for example
// CODIGO_BARRAS with 128 characters.
constexpr TCampoImportacion kServicios[] = {
    {"CODIGO", T::Integer, 0, nullptr, true},
    {"NOMBRE", T::String, 256},
    {"CODIGO_BARRAS", T::String, 128},
    {"PRECIO_UNITARIO", T::Float},
    {"TARIFA_IVA", T::Float},
    {"IVA_INCLUIDO", T::String, 1},
    {"CUENTA_VENTA", T::String, 16},
    {"CUENTA_VENTA_NIIF", T::String, 16},
    {"CUENTA_DESCUENTO", T::String, 16},
    {"CUENTA_DESCUENTO_NIIF", T::String, 16},
    {"CUENTA_IVA", T::String, 16},
    {"CUENTA_IVA_NIIF", T::String, 16},
    {"CODE_UNIT", T::String, 4},
    {"PRODUCT_TYPE", T::String, 3},
    {"CODE_UNSPSC", T::String, 10},
    {"CODE_GTIN", T::String, 14},
    {"CODE_TARIFF_HEADING", T::String, 13},
    {"EXISTE", T::Smallint, 0, nullptr, false, true},
    {"EXCLUIDO", T::String, 1},
};

// CODIGO holds more than the table's 40 characters, so that a longer code
// reaches its check whole instead of being cut to a code that may pass.
constexpr TCampoImportacion kClasificacion[] = {
    {"CODIGO", T::String, 80, "CÓDIGO", true},
    {"DESCRIPCION", T::String, 60, "CLASIFICACIÓN"},
    {"CUENTA_VENTA", T::String, 16},
    {"CUENTA_DESCUENTO", T::String, 16},
    {"CUENTA_IVA", T::String, 16},
    {"CUENTA_CONSUMO", T::String, 16},
    {"CUENTA_DEVOLUCION", T::String, 16},
    {"CUENTA_VENTA_NIIF", T::String, 16},
    {"CUENTA_DESCUENTO_NIIF", T::String, 16},
    {"CUENTA_IVA_NIIF", T::String, 16},
    {"CUENTA_CONSUMO_NIIF", T::String, 16},
    {"CUENTA_DEVOLUCION_NIIF", T::String, 16},
    {"TARIFA_IVA", T::Float},
    {"NOM_CAR1", T::String, 30},
    {"NOM_CAR2", T::String, 30},
    {"NOM_CAR3", T::String, 30},
    {"NOM_CAR4", T::String, 30},
    {"NOM_CAR5", T::String, 30},
    {"NOM_CAR6", T::String, 30},
    {"NOM_CAR7", T::String, 30},
    {"NOM_CAR8", T::String, 30},
    {"NOM_CAR9", T::String, 30},
    {"NOM_CAR10", T::String, 30},
    {"EXISTE", T::Smallint, 0, nullptr, false, true},
};

// No row sets Requerido, not even IDENTIFICACION, so this table by itself demands no field. Dates
// and numbers pass 0 as their size just to reach the title. EXISTE stands in the middle, so a
// row's index is not its index among the visible fields: CODE_RESPONSIBILITY is the 26th row but
// the 25th visible one. Without the four hidden rows, 36 fields remain, in the order of the 36
// columns of the customer export that are not marked Oculta or NuncaVisible.
constexpr TCampoImportacion kClientes[] = {
    {"IDENTIFICACION", T::String, 20},
    {"VERIFICACION", T::String, 1, "D.V."},
    {"CLASE", T::String, 1},
    {"NATURALEZA", T::Smallint},
    {"REGIMEN", T::String, 1},
    {"NOMBRES", T::String, 30},
    {"APELLIDOS", T::String, 30},
    {"DIRECCION", T::String, 60, "DIRECCIÓN"},
    {"CIUDAD", T::String, 5, "CÓDIGO CIUDAD"},
    {"TELEFONOS", T::String, 20, "TELÉFONOS"},
    {"CELULAR", T::String, 20},
    {"EMAIL", T::String, 60, "CORREO ELECTRÓNICO"},
    {"FECHA_NACIMIENTO", T::DateTime, 0, "FECHA NACIMIENTO"},
    {"SEXO", T::String, 1},
    {"ESTADO_CIVIL", T::String, 1, "ESTADO CIVIL"},
    {"CLASE_DESCUENTO", T::String, 1, "CLASE DE DESCUENTO"},
    {"VALOR_DESCUENTO", T::Float, 0, "VALOR DESCUENTO"},
    {"CUPO_CREDITO", T::Float, 0, "CUPO CRÉDITO"},
    {"TOLERANCIA_MORA", T::Smallint, 0, "TOLERANCIA EN MORA"},
    {"NOMBRE_CONTACTO", T::String, 60, "NOMBRE CONTACTO"},
    {"TELEFONOS_CONTACTO", T::String, 20, "TELEFONOS CONTACTO"},
    {"CORREO_CONTACTO", T::String, 60, "CORREO ELECTRÓNICO CONTACTO"},
    {"CAMPOLIBRE1", T::String, 60, "CAMPO LIBRE1"},
    {"CAMPOLIBRE2", T::String, 60, "CAMPO LIBRE2"},
    {"EXISTE", T::Smallint, 0, nullptr, false, true},
    {"CODE_RESPONSIBILITY", T::String, 30, "RESPONSABILIDAD FISCAL"},
    {"BUSINESS_NAME", T::String, 256, "RAZÓN SOCIAL"},
    {"TAX_REGIME", T::String, 2, "RÉGIMEN FISCAL"},
    {"ZIP_CODE", T::String, 6, "CÓDIGO FISCAL"},
    {"NUMBER_IDENTIFICATION", T::String, 20, "IDENTIFICACIÓN CONTACTO"},
    {"CHECK_DIGIT", T::String, 1, "D.V. CONTACTO"},
    {"TYPE_IDENTIFICATION", T::String, 1, "CLASE CONTACTO"},
    {"TAX_REGIME_CONTACT", T::String, 2, "RÉGIMEN FISCAL CONTACTO"},
    {"DISTRICT", T::String, 50, "BARRIO"},
    {"LOCALITY", T::String, 50, "LOCALIDAD"},
    {"CITY_CODE", T::String, 6, "CÓDIGO CIUDAD CONTACTO"},
    {"CITY", T::String, 50, "NOMBRE CIUDAD CONTACTO", false, true},
    {"STATE_CODE", T::String, 2, "CÓDIGO DEPARTAMENTO", false, true},
    {"STATE", T::String, 50, "NOMBRE DEPARTAMENTO", false, true},
    {"ECONOMIC_ACTIVITY", T::Integer, 0, "ACTIVIDAD ECONÓMICA"},
};

// CLAVE holds what USUARIO.CLAVE holds (100 characters) rather than the
// file's 15: a longer password is refused by name instead of being cut to
// one the user never typed, and the enciphered text replaces it.
constexpr TCampoImportacion kUsuarios[] = {
    {"CODIGO", T::Integer, 0, nullptr, true},
    {"IDENTIFICACION", T::String, 20},
    {"CLASE", T::String, 1},
    {"USUARIO", T::String, 20},
    {"CLAVE", T::String, 100, nullptr, false, true},
    {"NOMBRES", T::String, 30},
    {"APELLIDOS", T::String, 30},
    {"DIRECCION", T::String, 60},
    {"CIUDAD", T::String, 5},
    {"TELEFONOS", T::String, 20},
    {"EMAIL", T::String, 60},
    {"SEXO", T::String, 1},
    {"ESTADO_CIVIL", T::String, 1},
    {"CARGO", T::String, 15},
    {"CODIGO_BARRAS", T::String, 128},
    {"TOPE_DEVOLUCION", T::Float},
    {"ANULACION", T::String, 1},
    {"MONTO_INICIAL_TURNO", T::Float},
    {"ABRIR_TURNO", T::String, 1},
    {"CAMBIAR_MONTO", T::String, 1},
    {"ELIMINAR_FAC_ESP", T::String, 1},
    {"CAJAS_SIMULTANEAS", T::Integer},
    {"EXTRA_TURNO", T::String, 1},
    {"MODALIDAD_ARQUEO", T::String, 1},
    {"AFECTAR_PUEDE", T::String, 60},
    {"INCREMENTAR_PRECIO", T::Smallint},
    {"DISMINUIR_PRECIO", T::Smallint},
    {"PUEDE_ANULAR", T::String, 20},
    {"PUEDE_BORRAR", T::String, 20},
    {"DESCUENTO_TRAN", T::String, 1},
    {"TOPEMAX_DTOTRAN", T::Float},
    {"DESCUENTO_TOTAL", T::String, 1},
    {"TOPEMAX_DTOTOTAL", T::Float},
    {"MODIFICAR_INTCTE", T::String, 20},
    {"MODIFICAR_INTMORA", T::String, 20},
    {"CREAR_CLIENTES", T::String, 20},
    {"HACER_RECAUDO", T::String, 20},
    {"MOSTRAR_COSTOS_INVENTARIO", T::String, 20},
    {"ANULAR_FACTURA", T::String, 20},
    {"DEVOLVER_FACTURA", T::String, 20},
    {"DESCUENTO_TABLA", T::String, 1},
    {"EXISTE", T::Smallint, 0, nullptr, false, true},
};

// Adding or dropping a row stops the build here until the count is changed, and the counts and
// positions given in the header then have to change with it. Only the number of rows is checked:
// two rows swapped, or a size altered, still compile.
static_assert(std::size(kProductos) == 53);
// The 17 exported columns plus EXISTE and EXCLUIDO.
static_assert(std::size(kServicios) == 19);
static_assert(std::size(kClasificacion) == 24);
static_assert(std::size(kClientes) == 40);
// The 41 columns of the user export, in the same order, plus EXISTE at the end.
static_assert(std::size(kUsuarios) == 42);

// The code is kept whole, wider than any catalog's column, so that the
// checks see a code too long for its catalog instead of a cut one.
constexpr TCampoImportacion kCatalogoEstandar[] = {
    {"CODIGO", T::String, 256, "CÓDIGO"},
    {"DESCRIPCION", T::String, 256, "DESCRIPCIÓN"},
};

// The transfer file's 20 fields, then the three of the accounting transfers
// that the receipt import reads beside them.
constexpr TCampoImportacion kEntradaTraslado[] = {
    {"DOCUMENTO", T::String, 12, nullptr, true},
    {"FECHA", T::DateTime, 0, nullptr, true},
    {"ALMACEN", T::Integer, 0, "ALMACEN ORIGEN", true},
    {"NOMBRE", T::String, 256},
    {"REFERENCIA", T::String, 40},
    {"CODIGO_BARRAS", T::String, 128},
    {"CONCEPTO", T::String, 80},
    {"CODIGO", T::Integer},
    {"SUBCODIGO", T::Integer, 0, "CODIGO UNIDAD"},
    {"CLASE", T::String, 1},
    {"CANTIDAD", T::Float},
    {"PRECIO_UNITARIO", T::Currency},
    {"COSTO_UNITARIO", T::Currency},
    {"VALOR_TOTAL", T::Currency},
    {"CONSECUTIVO", T::Integer},
    {"TIPO", T::String, 4},
    {"NUMERO", T::String, 8, "NÚMERO"},
    {"TARIFA_IVA", T::Smallint},
    {"VALOR_IVA", T::Currency},
    {"ALMACEN_DESTINO", T::Integer},
    {"CLASE_QUORVI", T::Integer},
    {"TIPO_ORIGEN", T::String, 4},
    {"ALMACEN_ORIGEN", T::Integer},
};

// CANTIDAD is the only required field. CODIGO, SUBCODIGO, REFERENCIA and CODIGO_BARRAS are all
// optional at this level, unlike the codes in kProductos, so a line that names its product by just
// one of them is not refused by the layout. NOMBRE holds 60 characters here, against 256 in
// kEntradaTraslado.
constexpr TCampoImportacion kSalidaTraslado[] = {
    {"CODIGO", T::Integer},
    {"SUBCODIGO", T::Integer},
    {"NOMBRE", T::String, 60},
    {"REFERENCIA", T::String, 40},
    {"CODIGO_BARRAS", T::String, 128, "CODIGO BARRAS"},
    {"CANTIDAD", T::Float, 0, nullptr, true},
    {"ALMACEN_DESTINO", T::Integer, 0, "ALMACEN DESTINO"},
};

}  // namespace

// Takes the first 20 of the 23 receipt fields, DOCUMENTO to ALMACEN_DESTINO, so the file and the
// receipt import share one definition and can't drift apart. This holds only while the fields that
// are not in the file stay at the end of kEntradaTraslado: a row inserted before ALMACEN_DESTINO
// would push that field out of the file's layout. The table must also never have fewer rows than
// kCamposArchivoTraslado, which first() requires.
std::span<const TCampoImportacion> DisenoArchivoTraslado() {
    return std::span<const TCampoImportacion>(kEntradaTraslado).first(kCamposArchivoTraslado);
}
// The array converts to a span that takes its length from the array, so a new row reaches the
// callers without a change here. The span owns nothing, but the tables last as long as the
// program, so a caller may keep it.
std::span<const TCampoImportacion> DisenoImportacionEntradaTraslado() { return kEntradaTraslado; }
std::span<const TCampoImportacion> DisenoImportacionSalidaTraslado() { return kSalidaTraslado; }
std::span<const TCampoImportacion> DisenoImportacionProductos() { return kProductos; }
std::span<const TCampoImportacion> DisenoImportacionServicios() { return kServicios; }
std::span<const TCampoImportacion> DisenoImportacionClasificacion() { return kClasificacion; }
std::span<const TCampoImportacion> DisenoImportacionClientes() { return kClientes; }
std::span<const TCampoImportacion> DisenoImportacionUsuarios() { return kUsuarios; }
// One layout serves every standard catalog. It doesn't tell them apart, so the caller has to know
// which catalog it is reading and how long a code that one accepts.
std::span<const TCampoImportacion> DisenoImportacionCatalogoEstandar() { return kCatalogoEstandar; }
