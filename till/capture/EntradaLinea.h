#pragma once
// Line entry of the sale-capture grid without widgets: from the code the
// cashier typed or scanned to a priced, taxed line of CdsDetalle, the
// changes of a filled line's quantity and unit price (stock, negotiation
// margin, the administrator's temporary permission), the scale's weight,
// the gift a promotion leaves and the line on the pole display. The screen
// (FrmPsEstCaptura.h) owns one TEntradaLinea over its document and its
// product and service lists, calls it from the grid's cell exits and
// entries and gives it the prompts it cannot open itself (the price
// dialogs, the administrator's authorisation) as hooks; a hook left empty
// answers "not confirmed".
//
// How a kit reaches the lines: typed at the grid it becomes one line per
// component (LlenarLineaProducto), each priced and computed on its own; a
// kit line that reaches the engine whole (a document loaded from elsewhere)
// is expanded into CdsKit by CalcularLinea, and its quantity change checks
// the stock of its KIT_PLANTILLA components.
//
// Message boxes go through MensajeDlg/MensajeOpciones with caption
// kTituloCaja; an abandoned line ends through datos::Abort() after its
// message, as the grid's exit expects.
#include "till/capture/Promociones.h"
#include "till/capture/RecalculoLinea.h"

#include "common/ClientDataSet.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>

class TAutorizacionAdmin;
class TCapturaVenta;
class TListaArticulos;
class TListaServicios;
class QSerialPort;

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
inline const QString kMensajeCantidadNoValida =
    QStringLiteral("El valor NO es válido: \r\nPuede haber digitado un valor muy grande. Se cambiara la cantidad a 1.");
inline const QString kMensajeValorNoValido =
    QStringLiteral("El valor NO es válido: \r\nPuede haber digitado un valor muy grande. Se cambiara el valor a 1.");
inline const QString kMensajeCantidadObsequioFE = QStringLiteral(
    "En facturación electrónica No puede cambiar la cantidad del artículo cuando el precio de venta es cero.");
inline const QString kMensajeExistenciasInsuficientes =
    QStringLiteral("El articulo no tiene suficientes existencias para facturar esta cantidad. Existencias: ");
inline const QString kPreguntaObsequio = QStringLiteral("¿Desea aplicar la promoción asociada al producto anterior?");
inline const QString kSufijoObsequio = QStringLiteral(" (OBSEQUIO)");

// How long a scale reading may take in all, and how many answers without a
// weight are read before giving up: a scale that never answers, or answers
// nonsense, cannot hold the till.
inline constexpr int kPlazoPesoMs = 2000;
inline constexpr int kIntentosPeso = 3;

// One number part of a composite barcode: with decimales above 0 its last
// decimales characters are the fraction ("12345", 2 → 123.45), with 0 the
// whole part is the number, a negative count gives 0 (the value is left as
// it was). Raises ErrorConversion when the part is not a number.
double ValorParteCompuesta(const QString& parte, int decimales);

// The weight of a scale answer: the normal format keeps the digits and
// points ("ST,  12.345kg" → 12.345) and a '-' just before the first of them
// ("-0.500" → 0); the reversed one drops up to the first
// "=", reads the fraction backwards and the first three digits after the
// point backwards ("=543.21 " → 12.345, "=500.21 " → 12.005). -1 when no
// number can be read; a negative weight is 0.
double PesoBascula(const QString& lectura, bool invertido);

// How one scale reading goes: the request command sent before each answer
// (when not blank), the reversed format, at most Intentos answers read
// within PlazoMs in all, each waiting EsperaMs at most for its first
// character, the weight divided by Factor (0 counts as 1).
struct TLecturaBascula {
    QString Comando;
    bool Invertido = false;
    int Intentos = kIntentosPeso;
    int PlazoMs = kPlazoPesoMs;
    int EsperaMs = kPlazoPesoMs;
    double Factor = 1;
};

// The scale's weight on puerto, configured by the caller: up to 19
// characters read per answer, again while the answer holds no digit; a
// silent scale is not asked again. -1 when no weight came (a silent scale,
// answers without digits only, a port that fails); the port is closed in
// every case. The one reading of both programs: the till's LeerPeso and the
// back office's inventory capture.
double PesoPuerto(QSerialPort& puerto, const TLecturaBascula& lectura);

// The scale's weight on DMPrincipal's PuertoBascula, configured first from
// the till's DatosCaja.ParametrosBascula (ConfigurarPuerto; PesoInverso "S"
// reads the reversed format) and read by PesoPuerto with its defaults. No
// weight: kMensajeSinPeso and 0.
double LeerPeso();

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
    // No gift is offered while set (the tender screen is open).
    bool OmitirPreguntaObsequio = false;
    // The CONSECUTIVO of the line whose quantity or price is being changed
    // (remembered when a cell is left empty) and the field of the last
    // accepted cell exit.
    int LineaEditada = 0;
    QString UltimaColumna;
    // An administrator's grant of quantity and price editing: the cashier's
    // own rights are kept aside until the next processed cell exit.
    bool PermisoTemporal = false;

    // ---- Hooks of the screen -------------------------------------------------
    // The electronic-sale price dialog and the service price dialog: true
    // with the amount confirmed.
    std::function<bool(double&precio)> PedirPrecioFE, PedirPrecioServicio;
    // The administrator authorises a return (mode "D").
    std::function<bool()> AutorizarDevolucion;
    // The administrator's prompt with a text (the negotiation margin) and
    // in mode "M" (quantity and price changes); none refuses.
    TAutorizacionAdmin* Autorizacion = nullptr;
    std::function<bool()> AutorizarCambios;
    // The scale's reading; by default LeerPeso on the scale port with the
    // till's settings.
    std::function<double()> Pesar;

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
    // template quantity times the typed quantity) when stock is controlled;
    // false after its message.
    bool ValidarExistenciasProducto();
    // Sets ColumnaBusquedaActual back to the default (and the list's sort).
    void RestablecerColumnaBusqueda();
    void LimpiarCompuesto() { CantidadCompuesta = PrecioCompuesto = TotalCompuesto = 0; }
    // The line on the pole display: its text on the left, its total
    // "$0,.00" on the right (when the display is on).
    void MostrarLineaVisor();

    // ---- Quantity and price cells ----------------------------------------------
    // The exits of the quantity and unit-price cells on the current line:
    // the typed value checked (empty → 1 with its warning, 0 → 1), the
    // line's stock for its quantity, the negotiation margin of a price, the
    // line recomputed. False refuses the exit; a failed stock check
    // abandons it (datos::Abortado) with its message.
    bool SalidaCantidad();
    bool SalidaPrecio();
    // What entering the quantity or the unit-price cell does with values in
    // the grid: Editar (sub-mode 6 or 7, the line out of the VAT bases),
    // Retroceder (an open line: back to the description), Saltar (the cell
    // is passed over) or Terminar (passed over after a message, the entry
    // ends there). Sin valores only a returned line's sign is undone.
    enum class TEntradaCelda { Editar, Retroceder, Saltar, Terminar, Nada };
    TEntradaCelda EntrarCantidad();
    TEntradaCelda EntrarPrecio();
    // Sub-mode 6 or 7 ends when the description cell is entered.
    void EntrarDescripcion();
    // The line's stock in the store for cantidad (kind 'N' a product, 'K' a
    // kit's component: cantidad kits of porKit each), comprometida already
    // taken by other lines. Only when stock is controlled (false otherwise).
    // The messages, when mostrar, and the line's CANTIDAD set back to 1 as
    // the kind asks.
    bool ValidarExistencias(qint32 codigo, qint32 subcodigo, double comprometida, double porKit, QChar tipo,
                            double cantidad, bool mostrar);
    // The stock of an item for cantidad as its kind asks: a kit's components
    // each, with the kit message; true when stock is not controlled.
    bool ValidarExistenciasItem(qint32 codigo, qint32 subcodigo, const QString& tipo, double cantidad);
    // Package units need no check here.
    bool ValidarEmpaque(double) { return true; }
    // CdsDetalle on its last line, in edit state.
    void IrUltimaLinea();
    // The current line is open: not filled and not a comment.
    bool LineaAbierta() const;

    // ---- Temporary permission ----------------------------------------------------
    // Asks an administrator (mode "M"); when granted the cashier may change
    // quantities and prices until the next processed cell exit. True when
    // granted.
    bool AutorizarCambiosValores();
    // The cashier's own rights back; true when a grant was pending.
    bool RestablecerPermisoTemporal();

    // ---- Gifts -------------------------------------------------------------------
    // The pending gift offered as the description cell is entered: asked,
    // and on Yes written into the gift line of the earning line (rewritten
    // when it exists, else the current or a new line), its stock checked,
    // filled and recomputed. True when a gift line was written (the caller
    // moves on to the next line). A gift product without stock abandons
    // (datos::Abortado) after its message.
    bool OfrecerObsequio();
    // The gift's product or service from the catalogue into the current line.
    void LlenarLineaObsequio(qint32 codigo, qint32 subcodigo);
    void LimpiarObsequio() { ObsequioPendiente = TObsequioPendiente{}; }

    // The withholding rates of the current line from the catalogue, as line
    // filling looks them up (a product by its CLASIFICACION, a service by
    // its code): for a line brought back from elsewhere (a held invoice).
    void RetencionesLinea();

private:
    QList<std::array<QVariant, 3>> PlantillaKit(qint32 kit, qint32 subKit);
    void LeerComponenteKit(qint32 codigo, qint32 subcodigo, datos::TClientDataSet& producto);
    bool LlenarLineasKit(bool electronica);
    void LlenarPrecioProducto();
    void LlenarEmpaqueProducto();
    void LlenarComun(const datos::TDataSet& origen, bool componente);
    void Retenciones(const QString& consulta, const QVariant& codigo, bool servicio);
    bool ControlaExistencias() const;
    // The change stock check of the current line; abandons when it fails.
    void ValidarLineaCambiada();
    // The common start of both value exits: false when there is nothing to
    // do (a return built from an invoice, a line without a code, which is
    // remembered as the line being edited); else the line in edit state and
    // an empty value made 1 with its warning.
    bool ValorDigitado(const char* campo, const QString& aviso);

    TCapturaVenta& c_;
    bool afectarPuedePropio_ = false, precioEditablePropio_ = false;
    TListaArticulos& articulos_;
    TListaServicios& servicios_;
};
