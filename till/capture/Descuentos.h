#pragma once
// The sale's transaction discounts without their widgets: the additional
// discount of one line (TFrmPsEstDtoTransaccion, function code 35) and the
// discount on the invoice total spread over the lines (TFrmPsEstDtoTotal,
// before the tender). The store's basis is DatosVenta.DescuentosAdIva: "A"
// on the value before VAT, "D" after it. The cashier's caps are
// DatosCajero.TopeMaxDtoTran and TopeMaxDtoTotal (percentages); discount
// amounts round by DatosRedondeo.RedondeoDtos (class 'T' of Redondeo.h).
//
// What the tender screen calls (the discounts live in the lines, so the
// tender only opens and undoes them):
//   FrmPsEstDtoTotal->exec()                 before the tender (accepted: the
//                                            lines carry their shares)
//   QuitarDescuentoTotal(captura, recalcular) its Esc: every line without
//                                            its share, recomputed, bases
//                                            rebuilt
// recalcular is the capture screen's TFrmPsEstCaptura::RecalcularLinea.
//
// The routines change the capture's data sets only; the forms show the
// messages they return (MensajeDlg). Line recomputations that refuse a
// line raise datos::Abortado after their own message.
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "till/capture/RecalculoLinea.h"

#include <QString>

#include <optional>
#include <vector>

class TCapturaVenta;

inline const QString kColaTopeUsuario = QStringLiteral("% de decuento que es el maximo permitido para esté usuario.");
inline const QString kColaTopeArticulo = QStringLiteral("% de decuento que es el maximo permitido para esté artículo.");
inline const QString kMensajeTopeValorDescuento =
    QStringLiteral("El valor del descuento no puede superar el porcentaje permitido para esté usuario que es: ");

// ---- Caps and checks shared by both dialogs -------------------------------------

// The percentage cap of a discount: Porcentual when a typed percentage is
// capped; Porcentaje the cap (also the share of the value cap; 0 without
// one); Cola the tail of the refusal.
struct TTopeDescuento {
    bool Porcentual = false;
    double Porcentaje = 0;
    QString Cola;
};

// The cap of a line's discount from the article's percentage (sugerido,
// DTOTRAN_SUGERIDO; 0 none), the cashier's (topeCajero) and SUPERAR_DTOTRAN:
// the cashier's when the article has none or the same, or a lower one that
// may be exceeded ("S"); the article's when it is higher, or lower and may
// not be exceeded ("N"); none for a lower one with any other mark.
TTopeDescuento TopeDescuentoLinea(double sugerido, double topeCajero, const QString& superar);
// The cap of the discount on the total: the cashier's.
TTopeDescuento TopeDescuentoTotal(double topeCajero);

// "No se puede superar el " + the cap + its tail when porcentaje passes a
// percentage cap; empty when it does not.
QString ValidarPorcentajeDescuento(double porcentaje, const TTopeDescuento& tope);
// kMensajeTopeValorDescuento + tope when valor passes it; empty otherwise.
QString ValidarValorDescuento(double valor, double tope);
// A percentage typed: above 100 is 100, 0 or less is 0.
double LimitarPorcentaje(double porcentaje);

// ---- The additional line discount ---------------------------------------------------

// The value cap of the line: the cap's percentage of VR_BASE (basis "A") or
// of VR_TOTAL - VR_DESCUENTO ("D"); 0 with any other basis.
double TopeValorDescuentoLinea(const datos::TDataSet& linea, const TTopeDescuento& tope, const QString& base);
// The value of porcentaje of the line: "A" on VR_BASE (rounded to cents and
// by class 'T' when the store rounds discounts); "D" on VR_TOTAL -
// VR_DESCUENTO when VAT or consumption is included, else on VR_TOTAL +
// VR_IVA + VR_CONSUMO - VR_DESCUENTO. None (the value stays) when VR_BASE
// or the percentage is 0, with any other basis, or without either mark.
std::optional<double> ValorDescuentoLinea(const datos::TDataSet& linea, double porcentaje, const QString& base);
// A line's discount value: above VR_BASE is VR_BASE, 0 or less is 0.
double LimitarValorLinea(double valor, double vrBase);

// The current line (in edit state) with its discount fields as they stand:
// taken out of the VAT bases and recomputed through recalcular with its
// bases added again.
void RecalcularDescuentoLinea(TCapturaVenta& captura, const TRecalcularLinea& recalcular);
// "Aceptar": the line recomputed as above, then the last line made current.
void AceptarDescuentoLinea(TCapturaVenta& captura, const TRecalcularLinea& recalcular);
// A line that already carries an additional discount (DTO_TRAN_ADICIONAL not
// 0) loses it before the dialog opens again: both fields 0, recomputed.
// False, and nothing done, when it carries none.
bool QuitarDescuentoLinea(TCapturaVenta& captura, const TRecalcularLinea& recalcular);

// ---- The discount on the invoice total ----------------------------------------------

// The total B the discount is taken on: the lines' TOTAL_BRUTO (basis "A")
// or TOTAL_NETO ("D"); 0 with any other basis.
double BaseDescuentoTotal(const datos::TClientDataSet& lineas, const QString& base);
// DTF_PORCENTAJE of the DESCUENTO_TOTAL_FACTURA row of the till whose range
// holds monto (both ends in; null read as 0), in the station file; 0 when
// no row holds it. Database errors reach the caller.
double PorcentajeTablaDescuento(qint32 caja, double monto);
// The value cap of the total: B × the cashier's cap / 100.
double TopeValorDescuentoTotal(double totalBase, double topeCajero);
// A value typed: above B is B less the lines' additional discounts
// (TOTAL_DTO_ADICIONAL), 0 or less is 0.
double LimitarValorTotal(double valor, double totalBase, double totalDtoAdicional);

// One line's share of the discount on the total.
struct TParteDescuento {
    datos::TBookmark Fila = 0;
    Moneda Valor;
};
// The shares of valor over the lines with a code, a VR_BASE and a Vr_Neto:
// "D" by Vr_Neto over the lines' TOTAL_NETO; "A" by VR_BASE over TOTAL_BRUTO
// - TOTAL_DESCUENTO - TOTAL_DTO_ADICIONAL, rounded to cents and by class 'T'
// when the store rounds discounts. The last line absorbs what the rounding
// of the others left, so the shares add up to valor exactly; with a total
// of 0 no line takes a share. The lines' cursor is left where it was.
std::vector<TParteDescuento> RepartirDescuentoTotal(datos::TClientDataSet& lineas, Moneda valor, const QString& base);
// "Aceptar": every VAT bases row to 0; each line with a share gets it in
// DTO_TOTAL_TRAN and porcentaje in TF_DTO_TOTAL_TRAN and is recomputed
// without bases; every line (with a share or not) whose IVA_EXCLUIDO is "N"
// is added to the bases again. The last line is current afterwards. When a
// line refuses its values the lines are left without any share
// (QuitarDescuentoTotal) and the refusal (datos::Abortado) reaches the
// caller.
void AplicarDescuentoTotal(TCapturaVenta& captura, Moneda valor, double porcentaje, const QString& base,
                           const TRecalcularLinea& recalcular);
// The tender's Esc: every VAT bases row to 0; every line with code gets
// DTO_TOTAL_TRAN, TF_DTO_TOTAL_TRAN, VR_RETEFUENTE, VR_DESCUENTO and
// TF_DESCUENTO 0, is recomputed without bases and, with IVA_EXCLUIDO "N",
// added to the bases again. The last line is current afterwards.
void QuitarDescuentoTotal(TCapturaVenta& captura, const TRecalcularLinea& recalcular);
