#pragma once
// TFrmPsEstResumenFinal ("Resumen final"), the tender: the cashier spreads
// the amount due over the payment means, sees what is still due or the
// change, and accepts the sale, which is checked (change caps, totals,
// stock), cleaned (empty lines, numbering, the payment text) and saved
// through the capture screen's GrabarDocumento (TPantallaResumen). The
// screen edits the capture's header (CdsMaestro) directly; its rules
// without widgets are TResumenFinal (ResumenFinal.h).
//
// The capture screen creates it once (CrearDialogosCaptura; global
// FrmPsEstResumenFinal) and, for each sale it totals (function 12):
//   auto& r = FrmPsEstResumenFinal->Resumen();
//   r.Almacen = <store code>; r.NombreAlmacen = <ALMACEN.DESCRIPCION>;
//   r.DatosModalidadPago = <ALMACEN.DATOS_MODALIDAD_PAGO is "S">;
//   FrmPsEstResumenFinal->exec();
//   FrmPsEstResumenFinal->Tag == 1   the document was saved: after-sale steps
//                                    and a new document;
//                                    0: the sale stays open in the capture.
// After a save the screen stays up ("Transacción Finalizada...") until the
// next key, which closes it. Keys go through the station's bindings
// (FUNCIONXTECLA): 1 payment on account, 2 partial withdrawal (no voucher),
// 12 advance/accept, 14 cancel, 15 the amount due into an empty edit, 18 the
// donation, 23 cash income, 25 the hot-key list, 26 the calculator, 30 no
// donation; other codes do nothing.
#include "till/core/CapturaVenta.h"
#include "till/tender/CreditoVenta.h"
#include "till/tender/ResumenFinal.h"

#include <QDialog>

#include <array>
#include <memory>

namespace Ui {
class TFrmPsEstResumenFinal;
}
namespace datos {
class TEdicionNumerica;
}
class QLabel;
class QTimer;
class TDocumentoElectronico;
class TEntradaLinea;
class TFrmPsEstDatosAdicionalesPrincipal;
class TGrabacionDocumento;
struct TContextoCaja;
struct TRecalculoLinea;

// What the tender asks of the screen that opened it (the capture screen):
// the window it sits over, the line recalculation of a cancelled tender,
// the payment split dialog, the stock check of the line entry, the save
// with its electronic document, and the save itself.
class TPantallaResumen {
public:
    virtual ~TPantallaResumen() = default;
    virtual QWidget* Ventana() = 0;
    virtual void RecalcularLinea(const TRecalculoLinea& argumentos) = 0;
    virtual TFrmPsEstDatosAdicionalesPrincipal* DatosAdicionalesPrincipal() = 0;
    virtual TEntradaLinea& Entrada() = 0;
    virtual TGrabacionDocumento& Grabacion() = 0;
    virtual TDocumentoElectronico& DocumentoElectronico() = 0;
    // Stores the open document ('S', 'N'); true when stored.
    virtual bool GrabarDocumento(QChar clase) = 0;
};

class TFrmPsEstResumenFinal : public QDialog {
    Q_OBJECT
public:
    // The tender of captura's sale over pantalla, which it keeps.
    TFrmPsEstResumenFinal(TCapturaVenta& captura, std::unique_ptr<TPantallaResumen> pantalla);
    ~TFrmPsEstResumenFinal() override;

    // The fields the caller sets and the screen's state (Almacen,
    // NombreAlmacen, DatosModalidadPago; UltimaModalidad, ListaModalidades,
    // VentaGrabada...).
    TResumenFinal& Resumen() { return resumen_; }
    // 1 when the sale was saved, 0 when the screen was left without saving.
    int Tag = 0;
    // The credit step's hooks (PasosCreditoCaja over the capture by default;
    // the screen adds its LimpiarPagos and the focus on the credit edit).
    TPasosCredito PasosCredito;

    // The captions of the payment means 1 to 8 (ALMACEN.NOMBRE_FORMA_PAGO_n);
    // an empty name keeps the default caption.
    void NombresModalidades(const std::array<QString, 8>& nombres);

    // The payment edit whose Tag is tag (1 to 8: 7 vouchers, 8 layaway
    // payments), the donation edit, and the field an edit stands for.
    datos::TEdicionNumerica* EdicionPago(int tag) const;
    datos::TEdicionNumerica* EdicionDonacion() const;
    int TagEdicion(const datos::TEdicionNumerica* edicion) const;
    QString CampoEdicion(const datos::TEdicionNumerica* edicion) const;

    // ---- Steps ---------------------------------------------------------------------
    // The split of a card, cheque or voucher amount over detail rows (the
    // capture's split dialog); false, with the message and the field set to
    // 0, when the rows do not add up to the amount.
    bool VerificarDistribucion(int medio, const QString& campo, Moneda valor);
    void ActualizarDetalleModalidad(const QString& campo, int medio);
    void ReiniciarDetallesModalidad(int medio);
    void LimpiarPagos(bool abonos);
    // Enter on a payment edit.
    void AvanzarPago(datos::TEdicionNumerica* edicion);
    void EjecutarFuncionResumen(datos::TEdicionNumerica* edicion, int codigo);
    // Function 14: the lines without the total discount, recomputed; closed
    // with Tag 0.
    void CancelarResumen();
    // The acceptance: caps, totals, stock, clean-up and the save.
    void FinalizarVenta(int medio, const QString& campo);
    bool VerificarTopesVueltas();
    bool VerificarVueltasModalidad(int medio, double tope);
    // One tick of the 500 ms blink (tests call it instead of waiting).
    void TmParpadeoTimer();
    QTimer* TmParpadeo() const { return parpadeo_; }

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    class Enlace;
    void FormShow();
    void Mostrar();
    void MostrarEstadoPago(TEstadoPago estado);
    void PostearEdicion(datos::TEdicionNumerica* edicion);
    void SalirEdicion(datos::TEdicionNumerica* edicion);
    void Siguiente(datos::TEdicionNumerica* edicion);
    void EnfocarEfectivo();
    void TerminarVenta();
    void HabilitarControlesDatos(bool habilitar);
    // The till's records and databases the save works with.
    TContextoCaja& Contexto();
    static void Colorear(QLabel* etiqueta, const QColor& color);

    std::unique_ptr<Ui::TFrmPsEstResumenFinal> ui_;
    TCapturaVenta& venta_;
    std::unique_ptr<TPantallaResumen> pantalla_;
    TPantallaResumen& captura_;
    TResumenFinal resumen_;
    std::unique_ptr<Enlace> enlace_;
    std::array<datos::TEdicionNumerica*, 8> ediciones_{};
    QTimer* parpadeo_ = nullptr;
    bool encendido_ = false;
    bool controlesDeshabilitados_ = false;
    bool saliendo_ = false;
};

extern TFrmPsEstResumenFinal* FrmPsEstResumenFinal;
