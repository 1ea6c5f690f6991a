#pragma once
// Layaways at the till without their windows: the customer's layaway list
// (TFrmPsEstLstSeparacion), the advance on the lines of one layaway with a
// cash receipt (TAbonoSeparacion, TFrmPsEstSeparacion) and the loading of
// the customer's fully paid lines into the sale under capture
// (TFacturaSeparacion, TFrmPsEstFacSeparacion).
//
// A line's total is SED_VALOR_TOTAL_CAPTURA everywhere (what the payment
// screen shows, the balance, the cap of an advance and the invoicing test),
// so a line paid to the balance shown is always invoiceable, whatever its
// consumption tax or discount. Amounts are Moneda.
//
// An advance takes its number from the "RC" counter and writes the store
// (SEPARACIONA per paid line, SEPARACIONR) and the station file (the same
// SEPARACIONA rows, MOVIMIENTO_MODPAGOS) in one two-database transaction:
// a failure leaves neither database changed and the counter where it was.
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "platform/Firebird.h"
#include "till/capture/RecalculoLinea.h"

#include <QDate>
#include <QString>

#include <functional>

class TCapturaVenta;

inline const QString kMensajeSeparacionSinRed =
    QStringLiteral("No se puede realizar separación de artículos cuando la caja tiene conexión por archivos.");
inline const QString kMensajeSeparacionSinIdentidad = QStringLiteral("Debe digitar la identidad del cliente.");
inline const QString kMensajeSeparacionClienteNoExiste =
    QStringLiteral("El número de identificación no existe en la base de datos.");
inline const QString kMensajeSeparacionSinSeparaciones =
    QStringLiteral("El número de identificación no tiene separaciones.");
inline const QString kMensajeSeparacionListaVacia =
    QStringLiteral("El cliente no tiene documentos de separación de artículos.");
inline const QString kMensajeSeparacionSinRecibo = QStringLiteral(
    "No existe en la lista de documentos del Administrador de QUORVI POS un documento del tipo Recibo de Caja.\n"
    "Por favor cree el documento y vuelva a intentarlo.");
inline const QString kMensajeSeparacionSinFormato = QStringLiteral(
    "No es posible imprimir el recibo de caja de la separación de articulos.\n"
    "Lige un formato en la cartilla de almacenes del Administrador POS.");
inline const QString kMensajeSeparacionClienteFE =
    QStringLiteral("El cliente de la separación no corresponde al seleccionado para la factura electrónica. ");
// "El producto: " + text + this.
inline const QString kMensajeSeparacionProductoFE =
    QStringLiteral("  no tiene todos los datos necesarios para la elaboración del documento electrónico.");

// ---- The list ---------------------------------------------------------------------
enum class TBusquedaSeparacion { Encontrada, SinIdentidad, NoExiste, SinSeparaciones };
// The message of a failed search (empty for Encontrada).
QString MensajeBusquedaSeparacion(TBusquedaSeparacion r);
// The customer's layaways (every SEPARACIONM column, NOMBRECOMPLETO) into
// ds, newest number last; nombre gets the customer's full name.
TBusquedaSeparacion BuscarSeparaciones(const QString& identificacion, datos::TClientDataSet& ds,
                                       fb::Transaction& tienda, QString* nombre = nullptr);
// LISTA_DOCUMENTOS has an "RC" row.
bool ExisteReciboCaja(fb::Transaction& tienda);

// What the capture screen hands the layaway screens.
struct TDatosSeparacion {
    qint32 Almacen = 0, Caja = 0, Usuario = 0, Turno = 0;
    QString NombreAlmacen, Nit, Direccion, Ciudad, Telefonos;
    qint32 Formato = 0;  // ALMACEN.FORMATO_ANTICIPO_SEPARACION
};

// ---- The advance ----------------------------------------------------------------------
class TAbonoSeparacion {
public:
    TAbonoSeparacion();
    TAbonoSeparacion(const TAbonoSeparacion&) = delete;
    TAbonoSeparacion& operator=(const TAbonoSeparacion&) = delete;

    TDatosSeparacion Datos;
    QString Cliente, NombreCliente, Separacion;
    Moneda TotalSeparacion;  // SEM_TOTAL_NETO
    QDate Fecha;             // today

    // CODIGO, SUBCODIGO, NOMBRE, CONSECUTIVO, VR_TOTAL, VR_ANTICIPOS,
    // VR_SALDO, VR_PAGADO (currency).
    datos::TClientDataSet CdsSepara;
    datos::TClientDataSet CdsMayor;      // the payment header (DefinirCdsMayorPago)
    datos::TClientDataSet CdsImpresion;  // the receipt's variables

    // The layaway's lines not yet invoiced with their advances; the header row.
    void CargarLineas(fb::Transaction& tienda);
    // The current row's VR_PAGADO kept within 0 and VR_SALDO (the row in edit).
    void AjustarPagado();
    Moneda TotalPagado() const;
    Moneda TotalAnticipos() const;
    Moneda TotalMedios() const;  // MODALIDAD1 + ... + MODALIDAD5
    // "$" and TOTAL_PAGO as "0,.00".
    QString TextoAbono() const;

    struct TResultado {
        bool Grabado = false;
        QString Mensaje;  // the refusal
        QString Recibo;
    };
    // The save in tr, which spans the store and the station (the caller
    // commits or rolls back). Refusals come back; database errors are raised.
    TResultado Grabar(fb::Transaction& tr, fb::Database& tienda, fb::Database& estacion);
    // The same in a two-database transaction of its own.
    TResultado GrabarTodo(fb::Database& tienda, fb::Database& estacion);

    // The print set from the layout Datos.Formato; false without variables.
    bool PrepararImpresion(fb::Transaction& tienda);
    void LlenarImpresion(const QString& recibo, Moneda pagado, Moneda anticipos);
};

// ---- Invoicing ------------------------------------------------------------------------
class TFacturaSeparacion {
public:
    TFacturaSeparacion();
    TFacturaSeparacion(const TFacturaSeparacion&) = delete;
    TFacturaSeparacion& operator=(const TFacturaSeparacion&) = delete;

    QString Cliente, NombreCliente;
    // Every SEPARACIOND column, VR_ANTICIPOS (currency) and MARCA ('N', the
    // "FACTURAR" tick 'S'): the customer's lines not invoiced whose advances
    // equal SED_VALOR_TOTAL_CAPTURA.
    datos::TClientDataSet CdsLineas;
    void Cargar(fb::Transaction& tienda);

    struct TResultado {
        bool Cargado = false;  // false: the screen stays open
        QString Mensaje;       // shown as information
        int Lineas = 0;
    };
    // "Aceptar": the ticked lines into the capture's sets. estacion reads
    // PRODUCTO; recalcular is the capture's RecalcularLinea.
    TResultado Aceptar(TCapturaVenta& captura, fb::Transaction& estacion, const TRecalcularLinea& recalcular);

private:
    void DesmarcarCargadas(datos::TDataSet& detalle);
    void CopiarLineaSeparada(datos::TDataSet& detalle);
};
