#pragma once
// What the small prompts of the sale-capture screen decide, without their
// widgets: the explanation of the administrator's authorisation by mode, the
// check of a confirmed numeric field, the package arithmetic of a line sold
// by packages, the serial numbers of the sale and the reference document of
// a contingency invoice. The forms (FrmPsEstAutorizacionAdmin.h,
// FrmPsEstCalculoEmpaque.h, FrmPsEstSerialArticulo.h, FrmPsEstPreciosLinea.h,
// FrmPsEstDocReferencia.h) show the messages these return.
#include "common/ClientDataSet.h"
#include "till/capture/RecalculoLinea.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class TCapturaVenta;

// ---- Administrator authorisation ----------------------------------------------

// The explanation lines of modes 'C' (shift closing), 'D' (return above the
// cap), 'M' (values and quantities), 'R' (change above the cap) and 'U'
// (e-invoicing utilities); empty for any other mode, whose prompt keeps the
// text it showed last.
QStringList LineasAutorizacion(QChar modo);

// ---- Numeric fields of the line prompts -------------------------------------------

enum class TCampoPrompt { Cantidad, Valor };

// Why a confirmed numeric field is refused: empty "En campo solo permite
// valores numericos", negative "La cantidad no puede ser negativa" (a
// quantity) or "La valor no puede ser negativo" (a price); empty when it is
// valid. The prompt sets a refused field to 0.
QString ValidarCampoPrompt(bool vacio, double valor, TCampoPrompt campo);

// ---- Units by package ---------------------------------------------------------

enum class TEstadoEmpaque { SinCantidad, SinEmpaque, Inferior, NoCorresponde, Aceptada };

struct TCalculoEmpaque {
    TEstadoEmpaque Estado = TEstadoEmpaque::SinCantidad;
    double Cantidad = 0;  // packages sold (CANTIDAD) when accepted
    double Unidades = 0;  // units sold (CANTIDADVEN_EMPAQUE) when accepted
    QString Mensaje;      // what the prompt shows when not accepted
    int Tipo = 0;         // its box type (mtWarning, mtError, mtInformation)
};

// The packages that unidades typed (none: nothing typed) make with
// porEmpaque units each, both taken to six decimals: exactly one package or
// a whole number of them is accepted; fewer units than one package, or a
// count that leaves units over, gives the message that says which counts
// may be typed.
TCalculoEmpaque CalcularEmpaque(std::optional<double> unidades, double porEmpaque);

// Writes an accepted count into the capture's current line (put in edit
// state when browsing): CANTIDAD, CANTIDADVEN_EMPAQUE, VR_TOTAL (price ×
// packages to cents, then by the sale-value rounding), PESO_PRODUCTO, and
// recomputes it through recalcular with ArgumentosEmpaque.
void AplicarEmpaque(TCapturaVenta& captura, const TCalculoEmpaque& calculo, const TRecalcularLinea& recalcular);
// The recomputation the package prompt asks for: the customer's points,
// discount class and value from the header, the line's consumption and VAT
// flags, today, the store's points value; bases are not added.
TRecalculoLinea ArgumentosEmpaque(TCapturaVenta& captura);

// ---- Serial numbers -----------------------------------------------------------

inline const QString kSerialAsignado = QStringLiteral("Esté número de serie ya fue asignado a otro producto.");
inline const QString kSerialEnFactura =
    QStringLiteral("Esté número de serie ya fue asignado a otro producto en la factura.");
inline const QString kConfirmarSerial =
    QStringLiteral("¿Esta seguro que el serial es el correcto?\rRecuerde que no podra modificarlo posteriormente!.");

// Why serial cannot be sold: kSerialAsignado when SERIALES of the store
// database holds it (any till's sale; asked inside DMPrincipal's store
// transaction, started and ended here when not active), kSerialEnFactura
// when a line of this sale has it; empty when it may. Database errors reach
// the caller.
QString ValidarSerial(datos::TClientDataSet& seriales, const QString& serial);
// The line's product, subcode and line number with serial appended to
// seriales and posted; the line's SERIAL set (the line left in edit state).
void AgregarSerial(datos::TClientDataSet& seriales, datos::TDataSet& linea, const QString& serial);

// ---- Prices -----------------------------------------------------------------

inline const QString kPrecioCero = QStringLiteral("El precio de venta no puede ser cero. Revise.");

// ---- Reference document of a contingency invoice -----------------------------

inline const QString kReferenciaRequerida =
    QStringLiteral("El prefijo y el número son requeridos para la elaboración de la contingencia.");

// REFERENCE_DOCUMENT := prefijo + numero (each without surrounding blanks)
// and REFERENCE_DATE := fecha in the header, posted; false, and nothing
// written, when either is empty.
bool AsignarDocumentoReferencia(datos::TDataSet& maestro, const QString& prefijo, const QString& numero,
                                const QDate& fecha);
