/*
 * Keeps the four standard code catalogs as one constant table and gives it out whole as a span or
 * one entry at a time by page number, so both routes see the same order.
 */
#include "backoffice/einvoicing/CatalogosEstandar.h"

#include "platform/Error.h"

#include <array>

namespace {

// The position is the page number, so 0 is UNSPSC and 3 the units; a new entry in the middle would
// renumber the pages after it. The table is static, so the span and references handed out stay
// valid for the whole run.
constexpr std::array<TCatalogoEstandar, 4> kCatalogos{{
    {TTablaGlobal::Unspsc, "FEL_STANDARD_UNSPSC", "FSU_CODE", "FSU_CODE_UNSPSC", 10, "FSU_DESCRIPCION", "FSU_ACTIVE",
     "FSU_CREATED_BY_USER", "Estándar UNSPSC", "Estándar UNSPSC",
     "El Código Estándar UNSPSC ya esta creado en la base de datos '%1'", "DESCRIPCIÓN UNSPSC"},
    {TTablaGlobal::Gtin, "FEL_STANDARD_GTIN", "FSG_CODE", "FSG_CODE_GTIN", 14, "FSG_DESCRIPCION", "FSG_ACTIVE",
     "FSG_CREATED_BY_USER", "Estándar GTIN", "Estándar GTIN",
     "El Código Estándar GTIN ya esta creado en la base de datos '%1'", "DESCRIPCIÓN GTIN"},
    {TTablaGlobal::THeading, "FEL_STANDARD_PARANCELARIAS", "FSP_CODE", "FSP_CODE_PARANCEL", 13, "FSP_DESCRIPCION",
     "FSP_ACTIVE", "FSP_CREATED_BY_USER", "Partidas Arancelarias", "Estándar Partidas Arancelarias",
     "El Código Partida Arancelaria ya esta creado en la base de datos '%1'", "DESCRIPCIÓN PARTIDA ARANCELARIA"},
    {TTablaGlobal::UQuantity, "FEL_UNITS_QUANTITY", "FUQ_CODE", "FUQ_CODE_UNIT", 4, "FUQ_DESCRIPCION", "FUQ_ACTIVE",
     "FUQ_CREATED_BY_USER", "Unidad de Medida Estándar", "Unidad de Medida Estándar",
     "La Unidad de Medida Estándar ya esta creada en la base de datos '%1'", "DESCRIPCIÓN UNIDAD DE MEDIDA ESTÁNDAR"},
}};

}  // namespace

std::span<const TCatalogoEstandar> CatalogosEstandar() { return kCatalogos; }

const TCatalogoEstandar& CatalogoEstandar(int pagina) {
    // Both ends are tested before the cast to size_t, which would turn -1 into a huge index.
    if (pagina < 0 || pagina >= int(kCatalogos.size()))
        throw plataforma::Error(QStringLiteral("Catálogo estándar desconocido: %1").arg(pagina));
    return kCatalogos[size_t(pagina)];
}
