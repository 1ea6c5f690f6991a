#include "backoffice/interchange/DisenosImportacion.h"

namespace {

using T = TTipoImportacion;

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

static_assert(std::size(kProductos) == 53);
static_assert(std::size(kServicios) == 19);
static_assert(std::size(kClasificacion) == 24);

}  // namespace

std::span<const TCampoImportacion> DisenoImportacionProductos() { return kProductos; }
std::span<const TCampoImportacion> DisenoImportacionServicios() { return kServicios; }
std::span<const TCampoImportacion> DisenoImportacionClasificacion() { return kClasificacion; }
