#pragma once
// Line entry of the sale-capture grid without widgets: from the code the
// cashier typed or scanned to a priced, taxed line of CdsDetalle. The
// screen (FrmPsEstCaptura.h) owns one TEntradaLinea over its document and
// its product and service lists, calls it from the grid's cell exits and
// gives it the prompts it cannot open itself (the price dialogs, the
// administrator's authorisation) as hooks; a hook left empty answers "not
// confirmed".
//
// How a kit reaches the lines: typed at the grid it becomes one line per
// component (LlenarLineaProducto), each priced and computed on its own; a
// kit line that reaches the engine whole (a document loaded from elsewhere)
// is expanded into CdsKit by CalcularLinea.
//
// Message boxes go through MensajeDlg/MensajeOpciones with caption
// kTituloCaja; an abandoned line ends through datos::Abort() after its
// message, as the grid's exit expects.
#include "till/Promociones.h"
#include "till/RecalculoLinea.h"

#include "common/ClientDataSet.h"

#include <QString>

#include <functional>

class TCapturaVenta;
class TListaArticulos;
class TListaServicios;

inline QString MensajeCodigoNoExiste(const QString& codigo) {
    return QStringLiteral("Código de barras (") + codigo + QStringLiteral(") no existe en inventario.");
}
inline const QString kMensajePrecioFEProducto =
    QStringLiteral("Para facturación electrónica los productos deben tener un precio de venta definido. Revise.");
inline const QString kMensajePrecioFEServicio =
    QStringLiteral("Para facturación electrónica los servicios deben tener un precio de venta definido. Revise.");
inline const QString kMensajeSinPermisoDevolver = QStringLiteral(
    "El usuario Cajero no tiene permiso para devolver items.\rPor favor verifique los permisos en la cartilla de "
    "usuarios.");
inline const QString kMensajeSinTopeDevolucion = QStringLiteral(
    "No se definio el Tope de devolución por item en la cartilla de usuarios.\rDesea que el administrador valide la "
    "devolución");
inline const QString kMensajeSinPeso = QStringLiteral("No se pudo capturar el peso de la báscula. Intente nuevamente.");

// One number part of a composite barcode: with decimales above 0 its last
// decimales characters are the fraction ("12345", 2 → 123.45), with 0 the
// whole part is the number, a negative count gives 0 (the value is left as
// it was). Raises ErrorConversion when the part is not a number.
double ValorParteCompuesta(const QString& parte, int decimales);

// The weight of a scale answer: the normal format keeps the digits and
// points ("ST,  12.345kg" → 12.345); the reversed one drops up to the first
// "=", reads the fraction backwards and the first three digits after the
// point backwards ("=543.21 " → 12.345, "=500.21 " → 12.005). -1 when no
// number can be read; a negative weight is 0.
double PesoBascula(const QString& lectura, bool invertido);

// What a returned item of value precio × cantidad needs under the cashier's
// return limit: allowed, the administrator (limit passed), the question of
// a limit of 0, or refused (the cashier may not return items).
enum class TTopeDevolucion { Permitida, Autorizar, Preguntar, SinPermiso };
TTopeDevolucion EvaluarTopeDevolucion(bool puedeDevolver, double tope, double precio, double cantidad);

class TEntradaLinea {
public:
    TEntradaLinea(TCapturaVenta& captura, TListaArticulos& articulos, TListaServicios& servicios);
    TEntradaLinea(const TEntradaLinea&) = delete;
    TEntradaLinea& operator=(const TEntradaLinea&) = delete;

    // ---- State ---------------------------------------------------------------
    bool ProductoElegido = false, ServicioElegido = false;
    bool SalidaCeldaActiva = true, RetenerCelda = false;
    // Decoded from a composite barcode; the next product line takes the
    // quantity and price. Cleared when the line is filled and when it is
    // refused, so a refused line leaves nothing for the next product.
    double CantidadCompuesta = 0, PrecioCompuesto = 0, TotalCompuesto = 0;
    // The unit price of the line being returned (function 8); 0 when the
    // returned item is typed anew.
    double PrecioDevolucion = 0;
    TObsequioPendiente ObsequioPendiente;

    // ---- Hooks of the screen -------------------------------------------------
    // The electronic-sale price dialog and the service price dialog: true
    // with the amount confirmed.
    std::function<bool(double&precio)> PedirPrecioFE, PedirPrecioServicio;
    // The administrator authorises a return (mode "D").
    std::function<bool()> AutorizarDevolucion;

    // ---- Resolution ----------------------------------------------------------
    enum class TResultado { Producto, Servicio, NoEncontrado, Lista };
    // Looks the text up for the description cell: the product list by
    // ColumnaBusquedaActual (the product then current), a service by its
    // barcode (the service then current), a composite barcode when the store
    // uses them and the text is no barcode. Lista: the column is a name or
    // a reference and the cashier must pick from the list.
    TResultado Resolver(const QString& texto);
    // A composite barcode: the definition whose product barcode occurs in
    // texto, its parts decoded into CantidadCompuesta, PrecioCompuesto,
    // TotalCompuesto and the product made current. False when there is no
    // definition or no such product.
    bool DecodificarCompuesto(const QString& texto);

    // ---- Lines -----------------------------------------------------------------
    // The current product of the list into the current line (a kit: one line
    // per component, quantities × the typed quantity), each recomputed.
    // False when the line was abandoned (its changes cancelled).
    bool LlenarLineaProducto();
    // The current service of the list into the current line, recomputed.
    bool LlenarLineaServicio();
    // Promotion, taxes, points and item marks of the current line, its
    // bases added again.
    void RecalcularLinea();
    // The same with the arguments a prompt hands over (RecalculoLinea.h):
    // the current line of argumentos.Lineas, the promotion at today's date
    // and the present hour.
    void RecalcularLinea(const TRecalculoLinea& argumentos);
    // The return limit of the cashier for a returned item.
    bool ValidarTopeDevolucion(double precio, double cantidad);
    // The stock of the current product (a kit: of each component for its
    // template quantity) when stock is controlled; false after its message.
    bool ValidarExistenciasProducto();
    // Sets ColumnaBusquedaActual back to the default (and the list's sort).
    void RestablecerColumnaBusqueda();
    void LimpiarCompuesto() { CantidadCompuesta = PrecioCompuesto = TotalCompuesto = 0; }

private:
    void LlenarComun(const datos::TDataSet& origen, bool componente);
    void Retenciones(const QString& consulta, const QVariant& codigo, bool servicio);
    bool ControlaExistencias() const;

    TCapturaVenta& c_;
    TListaArticulos& articulos_;
    TListaServicios& servicios_;
};
