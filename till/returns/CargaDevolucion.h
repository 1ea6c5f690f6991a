#pragma once
// Loading a returned invoice into the capture screen's sets: the header, the
// refund's payment text, the lines (all of them, negated, or the quantities
// the cashier chose) and the components of the returned kits. The return
// screens call TCargaFactura::Cargar on their connection to the invoice's
// day file; the line mapping runs on in-memory data sets alone.
#include "common/ClientDataSet.h"
#include "common/FncQuorvi.h"
#include "platform/Firebird.h"
#include "till/core/CapturaVenta.h"

#include <QDate>
#include <QSet>

#include <array>
#include <functional>

// "- " + the caption of each payment means in the order given: means 1
// starts the text again, means 2 to 8 append a line (CR); an empty caption
// gives the means' default name. Other means add nothing.
QString TextoFormasPago(const QList<int>& modalidades, const std::array<QString, 8>& nombres);

// The partial-return rows (CdsDevolucion of the return screens): the invoice
// line's columns, SALDO (what is still returnable) and ADEVOLVER (what the
// cashier returns now). Defines and opens the set empty.
void DefinirCdsDevolucion(datos::TClientDataSet& ds);

// The partial dialog's rules after an edit of ADEVOLVER on the current row
// of CdsDevolucion: above SALDO it becomes SALDO, not above 0 it becomes 0,
// and a kit (TIPO "K") is returned whole (SALDO; the answer is then
// kMensajeKitParcial, else empty). The row is posted. An empty value is
// refused by the dialog with kMensajeSoloNumeros and taken as 0.
QString AjustarADevolver(datos::TDataSet& ds);
inline const QString kMensajeKitParcial =
    QStringLiteral("Los productos de tipo Kit no se pueden devolver parcialmete.");
inline const QString kMensajeSoloNumeros = QStringLiteral("En campo solo permite valores numericos");

// Appends to captura.CdsDetalle the capture line of the invoice line on
// which linea stands (the columns of the lines query). Complete return
// (aDevolver null): -SALDO and the invoice's values negated; partial: -A and
// A times each value per unit. Classes other than 1 and 2 arrive without
// quantity and amounts.
void AgregarLineaDevuelta(TCapturaVenta& captura, const datos::TDataSet& linea, const QVariant& aDevolver = {});

// Appends to captura.CdsKit the components of kits (MOVIMIENTO_KIT columns
// plus CLASE_CONSUMO) whose CONSECUTIVO_M is in consecutivosKit, negated.
void AgregarComponentesKit(TCapturaVenta& captura, const datos::TDataSet& kits, const QSet<int>& consecutivosKit);

// The lines of an invoice (:FACTURA, :TIPO) of a day file not fully
// returned, with the product's REFERENCIA, CODIGO_BARRAS and TIPO, the unit's
// NOMBRE_UNIDAD and SALDO, the quantity not yet returned (CANTIDAD less its
// DEV_PARCIAL quantities), ordered by CONSECUTIVO.
QString ConsultaLineasFactura();

// The invoice the cashier picked in the return screen's list.
struct TFacturaElegida {
    QString Numero;
    qint32 Tipo = 1;
    QDate Fecha;
    QString CufeOrigen, FechaTimbrado;
};

// What the capture screen shows after a load.
struct TEtiquetasDevolucion {
    QString Documento;  // the document title ("Devolución")
    QString Vendedor;   // "Vendedor: " + name, empty without a seller
    QString Cliente;    // the customer's name, empty without one
};

class TCargaFactura {
public:
    // dia: the connection to the invoice's day file (every read runs there).
    TCargaFactura(fb::Database& dia, TCapturaVenta& captura);

    // The return screen's state.
    int ModoDevolucion = 1;  // 1 complete, 2 partial
    bool TieneDevParcial = false;
    QString CufeDigitado;
    int PosicionMotivo = 0;
    QString TextoMotivo;
    QDate FechaElegida;  // the day whose file holds the invoice
    TFacturaElegida Factura;
    std::array<QString, 8> NombresFormaPago;  // the store's captions, 1 to 8

    // The partial dialog over CdsDevolucion; true for OK.
    std::function<bool(datos::TClientDataSet&)> DialogoParcial;

    datos::TClientDataSet CdsDevolucion;
    TEtiquetasDevolucion Etiquetas;

    // Loads the invoice; false when the partial dialog was cancelled
    // (nothing loaded then). Raises fb::Error on a failed read.
    bool Cargar();

    // The column of table's row with that codigo, as text (empty when none).
    // Column and table are names, refused unless plain identifiers.
    QString LeerCampoPorCodigo(const QVariant& codigo, const QString& columna, const QString& tabla);

private:
    void CargarEncabezado();
    void CargarFormasPago();
    void CargarKits(const QSet<int>& consecutivosKit);

    fb::Database& dia_;
    TCapturaVenta& captura_;
};
