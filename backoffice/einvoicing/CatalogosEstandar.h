#pragma once
// The e-invoicing standard catalogs as the catalog screen (6205) and their
// import show and write them: the four code lists products and services use
// (UNSPSC, GTIN, tariff headings, units of measure), each with an integer
// id, a code of its column's width, a description of 256 characters and the
// flags ACTIVE and CREATED_BY_USER ("S" or "N"), and the payment means,
// shown only. The tables are the data module's (TTablaGlobal).
#include "backoffice/core/UntPsDmglobal.h"

#include <QString>

#include <span>

struct TCatalogoEstandar {
    TTablaGlobal Tabla;
    const char* NombreTabla;        // FEL_STANDARD_UNSPSC
    const char* Id;                 // FSU_CODE
    const char* Codigo;             // FSU_CODE_UNSPSC
    int Ancho;                      // characters of the code column
    const char* Descripcion;        // FSU_DESCRIPCION
    const char* Activo;             // FSU_ACTIVE
    const char* CreadoUsuario;      // FSU_CREATED_BY_USER
    const char* Pagina;             // the page's caption (UTF-8)
    const char* TituloDialogo;      // the code dialog's title (UTF-8)
    const char* MensajeExiste;      // a code already stored, %1 the code (UTF-8)
    const char* TituloDescripcion;  // the description's heading in the import (UTF-8)
};

// The width of a description of every catalog.
inline constexpr int kAnchoDescripcionEstandar = 256;

// The four standard catalogs in the order of their pages (0 UNSPSC, 1 GTIN,
// 2 tariff headings, 3 units); the code dialog numbers them from 1.
std::span<const TCatalogoEstandar> CatalogosEstandar();
// Raises plataforma::Error for a page outside 0 to 3.
const TCatalogoEstandar& CatalogoEstandar(int pagina);

// The column names of a catalog as texts.
inline QString ColumnaEstandar(const char* nombre) { return QString::fromLatin1(nombre); }

inline const QString kCamposVaciosEstandar =
    QStringLiteral("Se deben diligenciar los campos para continuar con el proceso.");
inline const QString kSinRegistrosModificar = QStringLiteral("No existen registros que se puedan modificar.");
