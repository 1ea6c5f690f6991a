#pragma once
// The record layouts of the catalog imports: each screen's fields in the
// file's column order, with their types, sizes, titles and flags. The
// screens make their in-memory data set from them (DefinirCamposImportacion,
// backoffice/interchange/Importacion.h) and the fuzz targets convert the
// cells of a file by them, as the reading step does.
#include "backoffice/interchange/LectoresImportacion.h"

#include <span>

struct TCampoImportacion {
    const char* Nombre;
    TTipoImportacion Tipo;
    int Tamano = 0;                  // characters of a text
    const char* Etiqueta = nullptr;  // the grid's title (UTF-8); null: the name
    bool Requerido = false;
    bool Oculto = false;
};

// An update box of a screen's "Formatos" tab: the column it updates (the box
// is named "Edt" + the column) and its caption (UTF-8).
struct TCasillaActualizacion {
    const char* Columna;
    const char* Titulo;
};

// Products (PRODUCTO): 53 fields, EXISTE (hidden) the 52nd.
std::span<const TCampoImportacion> DisenoImportacionProductos();
// Services (SERVICIO): 19 fields, EXISTE (hidden) the 18th.
std::span<const TCampoImportacion> DisenoImportacionServicios();
// Classifications (CLASIFICACION): 24 fields, EXISTE (hidden) the last.
std::span<const TCampoImportacion> DisenoImportacionClasificacion();
// Customers (CLIENTE): 40 fields, EXISTE (hidden) the 25th, CITY,
// STATE_CODE and STATE (hidden, filled from CITY_CODE) the 37th to 39th.
std::span<const TCampoImportacion> DisenoImportacionClientes();
// Users (USUARIO): 42 fields, CLAVE the fifth (never shown: once checked it
// holds the enciphered password), EXISTE (hidden) the last.
std::span<const TCampoImportacion> DisenoImportacionUsuarios();
// An e-invoicing standard catalog (UNSPSC, GTIN, tariff headings, units):
// CODIGO and DESCRIPCION, 2 fields.
std::span<const TCampoImportacion> DisenoImportacionCatalogoEstandar();

// The transfer file between stores (backoffice/inventory/ArchivoTraslado.h):
// its 20 fields, DOCUMENTO to ALMACEN_DESTINO.
inline constexpr size_t kCamposArchivoTraslado = 20;
std::span<const TCampoImportacion> DisenoArchivoTraslado();
// The transfer-receipt import: the file's 20 fields, then CLASE_QUORVI,
// TIPO_ORIGEN and ALMACEN_ORIGEN, 23 fields.
std::span<const TCampoImportacion> DisenoImportacionEntradaTraslado();
// The import of transfer-out lines: CODIGO, SUBCODIGO, NOMBRE, REFERENCIA,
// CODIGO_BARRAS, CANTIDAD (required), ALMACEN_DESTINO, 7 fields.
std::span<const TCampoImportacion> DisenoImportacionSalidaTraslado();
