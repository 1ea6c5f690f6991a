#pragma once
// Saved quotes (COTIZACIONM/COTIZACIOND of the store database) brought back
// to the till, without widgets: the quote filter's count, the quotes still to
// invoice with their open lines (CANTIDAD - CANTIDAD_FACTURADA above 0) and
// their import into the sale-capture sets, and the reprint's search and
// load of a quote with an open line. Every value reaches the engine as a
// bound parameter. Messages go through MensajeDlg; the store reads run on
// DMPrincipal's store transaction (ended when these routines started it),
// the product reads on the station's.
#include "common/ClientDataSet.h"
#include "till/capture/RecalculoLinea.h"

#include <QDate>
#include <QString>

#include <vector>

class TCapturaVenta;

inline const QString kSinCotizacionesRango =
    QStringLiteral("El cliente NO tiene cotizaciones, en este rango de fechas.");
inline const QString kCotizacionNoExiste =
    QStringLiteral("El número de cotización solicitado NO existe para el cliente seleccionado.");
inline const QString kIdentificacionNoExiste =
    QStringLiteral("El número de identificación no existe en la base de datos.");
inline const QString kSoloNumeros = QStringLiteral("En campo solo permite valores numericos");

// ---- The quote filter -----------------------------------------------------------------

// Tipo 0 a date range (Inicial to Final), 1 one quote number.
struct TFiltroCotizaciones {
    int Tipo = 0;
    QString Numero;
    QDate Inicial, Final;
};
// The filter's dates go from 60 days before hoy to hoy.
inline constexpr int kDiasFiltroCotizaciones = 60;
// A date outside that range: the start box takes the lowest allowed date,
// the end box the highest.
QDate LimitarFechaFiltro(const QDate& fecha, const QDate& hoy, bool inicio);
// The message of a filter without quotes (kSinCotizacionesRango or
// kCotizacionNoExiste by its kind).
QString MensajeSinCotizaciones(int tipoFiltro);
// COTIZACIONM rows of the customer the filter matches (the number trimmed).
int ContarCotizaciones(const QString& cliente, const TFiltroCotizaciones& filtro);

// ---- Quotes to invoice ----------------------------------------------------------------------

// The quantity to invoice as typed: above the available quantity it becomes
// that, 0 or less becomes 0.
double AjustarCantidadFacturar(double valor, double disponible);

class TCotizacionesFacturar {
public:
    // The quotes of the customer (the COTIZACIONM columns and
    // NOMBRECOMPLETO) and their open lines (the COTIZACIOND columns,
    // CANTIDAD_SALDO and FACTURAR 0), all lines of all quotes in one set.
    datos::TClientDataSet CdsFacturarMaestro, CdsFacturarDetalle;

    // Fills both sets: nothing on a till without network or with an empty
    // customer; an unknown customer (buscarPor 0 by IDENTIFICACION, 1 by
    // CODIGO_BARRAS) or no quote is said and leaves them closed. True with
    // quotes loaded.
    bool CargarCotizaciones(const QString& cliente, int buscarPor, const TFiltroCotizaciones& filtro);
    void Cerrar();

    // The lines of the current quote only (the line grid), or all of them.
    void FiltrarCotizacionActual();
    void QuitarFiltro();

    // The lines with FACTURAR above 0 become lines of the sale: the sale in
    // progress is emptied first, each line is filled from its quote line and
    // recomputed like a typed one (the frequent-customer flag on, its bases
    // added), and the empty entry row follows in edit state. With
    // documentoElectronico the header's customer must be the quote's, and a
    // product without its e-invoicing codes stops the import at its line.
    // False when refused before anything changed.
    bool Importar(TCapturaVenta& captura, const TRecalcularLinea& recalcular, bool documentoElectronico);
};

// ---- Reprint of quotes ----------------------------------------------------------------------

struct TCotizacionAbierta {
    QString Documento;
    QDate Fecha;
};
// The quotes of fecha (and of cliente, trimmed, when not empty) with at
// least one line invoiced below its quantity (both to two decimals), from
// one EXECUTE BLOCK whose date and customer are its bound parameters.
std::vector<TCotizacionAbierta> BuscarCotizacionesAbiertas(const QDate& fecha, const QString& cliente);
// The customer identification exists in CLIENTE of the store database.
bool ExisteClienteTienda(const QString& identificacion);
// The quote into the capture sets as it is reprinted: header, lines
// recomputed with their bases, the quote print sets filled, the totals and
// the empty entry row (cliente, trimmed, restricts the header when not
// empty).
void CargarCotizacion(TCapturaVenta& captura, const QString& documento, const QString& cliente,
                      const TRecalcularLinea& recalcular);
