#pragma once
// The tender of a sale without its window (TFrmPsEstResumenFinal, "Resumen
// final", FrmPsEstResumenFinal.h): what the screen decides and writes on the
// capture's header (CdsMaestro) and sets while the cashier pays. The payment
// means are the header's MODALIDAD1-9: 1 cash, 2 debit card, 3 credit card,
// 4 cheque, 5 bonus, 6 credit, 7 layaway payments, 8 vouchers.
//
// TResumenFinal holds the screen's fields and the steps that need no widget:
// the opening of a showing, the clearing of the payments, the payment-detail
// rows of a means, the amount due filled in, the cancel (lines recomputed
// without the total discount), and the acceptance's checks and clean-up:
// the change caps, the stock of the lines (products and kits), the empty
// lines, the numbering and the payment text stored with the sale. Database
// errors reach the caller.
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "common/UtilidadesBaseDatos.h"
#include "till/capture/RecalculoLinea.h"
#include "till/core/UntPsEstFunciones.h"

#include <QString>

#include <functional>

class TCapturaVenta;

inline const QString kListaModalidades = QStringLiteral("1,2,3,4,5,7,8,");
inline const QString kListaModalidadesCredito = QStringLiteral("1,2,3,4,5,6,7,8,");
inline const QString kMensajeTotalNoConcuerda =
    QStringLiteral("El total de la factura no concuerda con los valores aplicados.");
// The colour the amounts blink in (red 81, green 162, blue 127).
inline constexpr int kColorParpadeo = 8364625;

// The name of a split means in its message: "Tarjeta Débito" (2), "Tarjeta de
// Crédito" (3), "Cheque" (4), "Bonos" (5); empty for the others.
QString NombreModalidadDistribucion(int medio);
// "El valor de la modalidad de pago <name> no concuerda con la distribución
// realizada. Por favor verifique."
QString MensajeDistribucion(int medio);

// The share of the change TOTAL_VUELTAS that means medio (1 to 4) gives:
// MODALIDADn × TOTAL_VUELTAS / TotalCancelado (0 when nothing was paid).
double ParteVueltas(const datos::TDataSet& maestro, int medio);
// The authorisation's text for a share above its cap: "Entre con clave del
// administrador para autorizar valores de vueltas (" share ")superior a tope
// permitido (" cap ")", both as "0,.00".
QString MensajeTopeVueltas(double parte, double tope);
// FORMA_MEDIO_PAGO of the sale: with credit (MODALIDAD6 not 0) "Crédito: " n
// " días", n the days from the header's FECHA to the first instalment's
// FECHA_VENCE in credito, or "Crédito" without instalments; otherwise
// "Contado: " and a word per means paid, in the order 1, 2, 3, 4, 5, 7, 8:
// "Efectivo ", "Tarjeta débito ", "Tarjeta crédito ", "Cheque ", "Bonos ",
// "Efectivo ", "Vales ".
QString FormaMedioPago(const datos::TDataSet& maestro, datos::TDataSet& credito);

// The stock of a line as the capture screen checks it (TEntradaLinea::
// ValidarExistencias with messages off): code, subcode, quantity already
// counted, quantity per kit, kind 'N' or 'K', quantity.
using TValidarExistencias = std::function<bool(qint32 codigo, qint32 subcodigo, double comprometida, double porKit,
                                               QChar tipo, double cantidad)>;

class TResumenFinal {
public:
    explicit TResumenFinal(TCapturaVenta& captura) : c_(captura) {}
    TResumenFinal(const TResumenFinal&) = delete;
    TResumenFinal& operator=(const TResumenFinal&) = delete;

    TCapturaVenta& Captura() const { return c_; }

    // ---- Set by the caller before each showing --------------------------------
    qint32 Almacen = 0;
    QString NombreAlmacen;
    bool DatosModalidadPago = false;  // ALMACEN.DATOS_MODALIDAD_PAGO "S"

    // ---- Set by the opening -----------------------------------------------------
    qint16 UltimaModalidad = 5;    // 6 with credit: Enter on that edit accepts
    qint16 NumeroModalidades = 6;  // 8 with credit: detail rows made at opening
    QString ListaModalidades = kListaModalidades;
    TFundacion Fundacion;
    bool CreditoConfirmado = false;
    bool VentaGrabada = false;
    Moneda DonacionAnterior;
    TSaldoCuaderno SaldosCliente;
    // Card, cheque and voucher amounts take detail rows (the store's setting,
    // or an entity named like the store).
    bool CapturaDetalles = false;
    bool EntidadAlmacen = false;
    // Credit may be given (a customer of TIPO_CLIENTE "F"), and the credit
    // is taken by laid-away lines (the edit stays disabled).
    bool CreditoPermitido = false;
    bool CreditoSeparado = false;

    // The opening of a showing, without its widgets: the flags above, the
    // customer's balances with credit, the payment-detail rows, the payments
    // cleared, the donation the foundation suggests, the layaway amounts.
    void Abrir();
    // MODALIDAD1-9, TOTAL_DONACION and VALOR_CREDITO to 0 (TOTAL_VUELTAS, a
    // calculated field, follows);
    // with abonos also NUM_ABONOS, TOTAL_ABONOS and ABONO1-9. The pole
    // display is not written meanwhile.
    void LimpiarPagos(bool abonos);
    // With DatosModalidadPago: the detail row (medio, ITEM 1) takes the
    // field's value (inserted when missing).
    void ActualizarDetalleModalidad(const QString& campo, int medio);
    // Every detail row of medio deleted, then one empty row (ITEM 1).
    void ReiniciarDetallesModalidad(int medio);
    // Whether an amount of medio is split over detail rows: means 5 with an
    // entity of the store's, means 2 to 5 with DatosModalidadPago.
    bool AplicaDistribucion(int medio) const;
    // The sum of the detail rows of medio.
    Moneda SumaDetalles(int medio) const;
    // Function 15 on a field shown empty or 0: the field takes what is due
    // when something is. True when it did.
    bool AsignarValorCompleto(const QString& campo);
    // Function 30: no donation, no foundation.
    void EliminarDonacion();
    // The donation edit posted: FUNDACION the foundation's code when the
    // donation is not 0, else null.
    void AceptarDonacion();
    // The donation edit left with Esc: its value when it was entered.
    void RestaurarDonacion();
    Moneda Falta() const;  // FaltaPorCancelar

    // Function 14's data part: every line without the total discount,
    // recomputed (QuitarDescuentoTotal), an empty line appended for more
    // capture, the income-withholding groups emptied.
    void Cancelar(const TRecalcularLinea& recalcular);

    // ---- Acceptance ---------------------------------------------------------------
    // MODALIDAD_PAGO := UltimaModalidad, ListaDeCodigos := ListaModalidades.
    void MarcarModalidades();
    // The stock of the lines, grouped by code into CdsNoExistencias and
    // CdsExistencias: products through validar 'N'; kits through each of
    // their components (KIT_PLANTILLA) 'K', a component's own lines counted
    // with the kit's. What passes leaves CdsNoExistencias (kits too); the
    // count of what does not.
    int VerificarExistencias(const TValidarExistencias& validar);
    // Lines without code and without text deleted; TOTAL_CANTIDAD from the
    // lines; CONSECUTIVO 1, 2, 3... in their order.
    void LimpiarLineas();
    // FORMA_MEDIO_PAGO stored in the header.
    void ComponerFormaMedioPago();

private:
    TCapturaVenta& c_;
};
