#pragma once
// The rules of the capture screen's line and search function codes on the
// open document, without widgets: which refusal each code meets on the
// current line (an empty text when it may go on), the comment line, the
// deletion of a line with its gifts and dependent rows, and the capture
// style. The screen (CapturaCodigosLinea.cpp) shows the refusals with
// MensajeOpciones and opens the lists and dialogs.
#include "till/capture/RecalculoLinea.h"

#include <QString>
#include <QVariant>

class TCapturaVenta;
namespace datos {
class TDataSet;
}

inline const QString kMensajeSinArticulos = QStringLiteral("No existen artículos para facturar");
inline const QString kMensajeServiciosSeparacion =
    QStringLiteral("No se puede utilizar servicios en la separación de articulos");
inline const QString kMensajeSinServicios = QStringLiteral("No hay servicios creados.");
inline const QString kMensajeBusquedaMinima =
    QStringLiteral("No se puede realizar busqueda, si no existen mínimo 10 registros");
inline const QString kMensajeUnSoloRegistro =
    QStringLiteral("La factura tiene un solo registro. Utilice la funcion de LIMPIAR CAPTURA.");
inline const QString kMensajeCotizacionUnRegistro =
    QStringLiteral("La cotización tiene un solo registro. Utilice la funcion de LIMPIAR CAPTURA.");
inline const QString kPreguntaEliminarRegistro = QStringLiteral("¿Desea eliminar el registro?");
inline const QString kMensajeEliminarObsequio = QStringLiteral(
    "El artículo que intenta eliminar es un obsequio. Por favor ubique el artículo asociado y eliminelo.");
inline const QString kMensajeDevolucionComentario = QStringLiteral("No se puede realizar devolución de comentarios.");
inline const QString kMensajeDevolucionSeparacion =
    QStringLiteral("No se pueden realizar devoluciones en la separación de articulos");
inline const QString kMensajeSinParametroDescuento = QStringLiteral(
    "No se definió el parámetro para el cálculo de descuentos.\rPor favor verifique en la cartilla de almacén en la "
    "pestaña Impuestos/Descuentos.");
inline const QString kMensajeColumnaPrecio = QStringLiteral(
    "La posición de la columna VR. UNIDAD no corresponde al campo en la captura.\r\nPor favor en la Configuración de "
    "pantalla de captura del Administrador arrastre la columna como si intentara ubicarla en primer lugar y guarda "
    "la configuración.");

// The current line is being typed (FIRME "N") and is no comment (CLASE 3).
bool LineaAbierta(const datos::TDataSet& linea);
// A product with code and subcode, or a service with code.
bool LineaConArticulo(const datos::TDataSet& linea);

// Code 35: why the transaction discount may not open on the current line
// (descuentoTran: the cashier's DESCUENTO_TRAN).
QString RechazoDescuentoTransaccion(const TCapturaVenta& captura, const QString& descuentoTran);
// Code 13, before the cashier's permission: a line without article, a zero
// price on an electronic sale ("10"), a returned or negative line.
QString RechazoCantidad(const TCapturaVenta& captura);
// Code 28, before the cashier's permission: a line without article, a
// returned one or one of quantity 0 or less.
QString RechazoPrecio(const TCapturaVenta& captura);
// Code 17: a quote, a layaway, a document of one row; an empty text and
// vacio true when there is no row at all.
QString RechazoComentario(const TCapturaVenta& captura, bool& vacio);
// Code 17 on a line still being typed: CLASE 3 without quantity, posted.
// False (nothing done) on a confirmed line.
bool MarcarComentario(TCapturaVenta& captura);

// Code 8, deletion of the current line with a code: its withholding,
// kit, exemption rows and the line itself, then its gifts (the lines whose
// CONSECUTIVO_ORIGEN is its CONSECUTIVO); the VAT bases emptied and every
// line left with a code recomputed through recalcular. A product line
// without subcode is not deleted (the lines are still recomputed).
void EliminarLineaCaptura(TCapturaVenta& captura, const TRecalcularLinea& recalcular);

// ---- Code 8: the return of a line inside the document ------------------------------

inline const QString kMensajeYaDevuelto = QStringLiteral("Este producto ya fue devuelto.");
inline const QString kMensajeRegistroDevolucion = QStringLiteral("Este registro es una devolución.");
inline const QString kMensajeDevolucionComentarios =
    QStringLiteral("No se pueden realizar devoluciones de comentarios");

// What the returned copy takes of the line returned.
struct TLineaDevuelta {
    int Consecutivo = 0;
    int Clase = 1;
    QVariant Codigo, Subcodigo;
    double Cantidad = 0, VrUnitario = 0, TfDescuento = 0, VrDescuento = 0, TfDtoTran = 0, DtoTran = 0;
    bool Exenta = false;
    QString ServicioCambioPrecio, Serial;
};
TLineaDevuelta TomarLineaDevuelta(const datos::TDataSet& linea);
// The current (empty) line made the returned copy: the quantity and the
// rates as taken, the discounts negated, EXENCION_IVA_DEV 1 for an exempt
// product; a service's price, its price-change mark and CLASE 2. The cell
// exit builds it in the returned-product sub-mode.
void PrepararLineaDevuelta(datos::TDataSet& linea, const TLineaDevuelta& devuelta);
// Once its copy stands: the line returned marked PUNTUAL and DEVUELTO "S",
// EXENCION_IVA 0, its serial and its exemption row removed. False when the
// line is gone.
bool MarcarLineaDevuelta(TCapturaVenta& captura, const TLineaDevuelta& devuelta);
// After a returned line: the VAT bases emptied and every line with a code,
// a quantity above 0 and not returned recomputed; the cursor on the last
// line, in edit state.
void RecalcularTrasDevolucion(TCapturaVenta& captura, const TRecalcularLinea& recalcular);
