#pragma once
// The data of the back office's five inventory query screens, read in the
// screens' read-only transaction from the database's inventory procedures:
//   - the general inventory by product (CONSULTA_INVENTARIO) and the
//     movements of one product (MOVIMIENTO), TConsultaInventarioGlobal;
//   - the position of each product against its stock limits
//     (CONSULTA_TOPES) with its status, TConsultaTopes;
//   - the inventory lines of a period with their product, TConsultaMovimiento;
//   - sale prices with stock (CONSULTA_TOPES_RESUMEN), TConsultaPreciosExistencias;
//   - stock against quantities sold and not yet delivered
//     (EXISTENCIAS_CONTROL_ENTREGAS), TConsultaComprometida.
// Each reads into an in-memory data set; the quantity and value columns
// take the store's decimals (ALMACEN.NUM_DEC_CANTIDAD_INV and
// NUM_DEC_VALORES_INV) through FormatoDecimales (backoffice/core/RutinasCartilla.h).
#include "backoffice/reports/ConsultaBase.h"

#include <QDate>
#include <QStringList>

// ---- Stock limits -------------------------------------------------------------

inline const QString kDebajoTopeMinimo = QStringLiteral("Debajo del tope mínimo");
inline const QString kEnTopeMinimo = QStringLiteral("En el tope mínimo");
inline const QString kEnPuntoReorden = QStringLiteral("En el punto de reorden");
inline const QString kEncimaPuntoReorden = QStringLiteral("Encima del punto de reorden");
inline const QString kEnTopeMaximo = QStringLiteral("En el tope máximo");
inline const QString kEncimaTopeMaximo = QStringLiteral("Encima del tope máximo");

// The status of a stock against its minimum, maximum and reorder point,
// tested in this order: below the minimum, at the minimum, from the reorder
// point up to the maximum (at the reorder point or above it), then at or
// above the maximum; empty under the reorder point, and when all three
// limits are 0.
QString EstadoTope(double existencia, double minimo, double maximo, double reorden);

// How the "ESTADO" cell of a status is drawn.
enum class TColorEstadoTope {
    SinCambio,  // the grid's own colours
    Rojo,       // red, white text
    Celeste,    // sky blue, white text
    Amarillo,   // yellow, black text
    Blanco,     // white, black text
};
TColorEstadoTope ColorEstadoTope(const QString& estado);

// ---- Formats ------------------------------------------------------------------

// The display masks of the store's inventory quantities and values; empty
// when the store keeps a number of decimals outside 0..6 (the columns keep
// their own then).
struct TFormatosInventario {
    QString cantidades;
    QString valores;
};
TFormatosInventario LeerFormatosInventario(fb::Transaction& tr);

// ---- The screens' data ----------------------------------------------------------

// The general inventory of a period: the products (CdsMaestro, an in-memory
// copy of CONSULTA_INVENTARIO) and the movements of the master's current
// product (QryDetalle, MOVIMIENTO with the per-product flag 1).
class TConsultaInventarioGlobal {
public:
    datos::TClientDataSet CdsMaestro;
    datos::TClientDataSet QryDetalle;

    // The quantity and value columns of the master and of the detail.
    static const QStringList kCantidadesMaestro, kValoresMaestro, kCantidadesDetalle, kValoresDetalle;

    // Reads the products of desde..hasta and, when there is any, the
    // movements of the first; with none the detail stays closed. Raises the
    // engine's fb::Error.
    void Consultar(fb::Transaction& tr, const QDate& desde, const QDate& hasta, const TFormatosInventario& f);
    // The movements of the master's current product in the period of the
    // last Consultar (closed when the master has no current row).
    void AbrirDetalle(fb::Transaction& tr);
    void Cerrar();

private:
    QDate desde_, hasta_;
    TFormatosInventario formatos_;
};

// The stock of each product against its limits on one date, with the
// status PR_ESTADO, ordered by it.
class TConsultaTopes {
public:
    datos::TClientDataSet Cds;
    static const QStringList kCantidades;
    void Consultar(fb::Transaction& tr, const QDate& fecha, const TFormatosInventario& f);
};

// The inventory lines of a period with their product's name, reference,
// barcode and features; NombreClase "Entradas" or "Salidas".
class TConsultaMovimiento {
public:
    datos::TClientDataSet Qry;
    static const QStringList kCantidades, kValores;
    void Consultar(fb::Transaction& tr, const QDate& desde, const QDate& hasta, const TFormatosInventario& f);
};

// Sale prices with stock on one date.
class TConsultaPreciosExistencias {
public:
    datos::TClientDataSet Qry;
    void Consultar(fb::Transaction& tr, const QDate& fecha);
};

// Stock against the quantities invoiced and delivered in a period.
class TConsultaComprometida {
public:
    datos::TClientDataSet Qry;
    static const QStringList kCantidades;
    void Consultar(fb::Transaction& tr, const QDate& desde, const QDate& hasta, const TFormatosInventario& f);
};
