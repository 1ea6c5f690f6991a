// Function codes 27 (the reprint of a date), 40 (the PDF filing), 41 (the
// unsent e-documents), 10 (quotes to invoice) and 38 (the reprint of quotes)
// of the sale-capture screen, and the first delivery after a sale.
#include "till/capture/FrmPsEstCaptura.h"

#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "till/capture/EntradaLinea.h"
#include "till/core/ControlesCaja.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/documents/FrmFiltroConsulta.h"
#include "till/documents/FrmPsEstControlEntregas.h"
#include "till/documents/FrmPsEstImpresion.h"
#include "till/documents/FrmPsEstRadicarPdf.h"
#include "till/documents/FrmPsEstReImpresionDocumentos.h"
#include "till/einvoice/FrmPsEstDocumentosSinEnviar.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmPsEstCaptura.h"

#include <QScopeGuard>

namespace {

// The capture's entry controls usable again; the focus stays where it is.
void HabilitarCaptura(Ui::TFrmPsEstCaptura& ui) {
    ui.GrdCaptura->setEnabled(true);
    ui.BtnOpciones->setEnabled(true);
    ui.BtnCliente->setEnabled(true);
}

}  // namespace

// A set ImprimirRecargado replaces the on-screen printing completely; only without one does
// ImprimirDesdePantalla run. The callers in these codes ignore the returned bool and learn of a
// failure through plataforma::Error.
bool TFrmPsEstCaptura::ImprimirDocumentoRecargado(QChar clase, int electronico, bool soloPdf) {
    return ImprimirRecargado ? ImprimirRecargado(clase, electronico, soloPdf)
                             : ImprimirDesdePantalla(clase, electronico, soloPdf);
}

// Shared path of codes 27, 40 and 41. The dialog reports through Tag: 1 and 2 mean a document to
// print or file, while another value skips straight to the restart at the end. The invoice number
// is read before exec because the dialog works on captura_ and may leave another document's header
// there.
void TFrmPsEstCaptura::MostrarDocumentosDia(TFrmPsEstDocumentosDia& dialogo, int electronico, bool soloPdf) {
    // The number on screen comes back with the next document.
    captura_.FijarNumeroPendiente(1, captura_.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
    captura_.AvisoUvtDado = true;
    dialogo.exec();
    if (dialogo.Tag == 1 || dialogo.Tag == 2) {
        // A till without network keeps a document to file as the screen
        // loaded it.
        if (electronico != 0 && RegRutas.Tipo != u'C')
            return;
        // The guard belongs to this inner block, so the grid's data set is connected again before
        // the restart below, and also when the printing throws.
        captura_.CdsDetalle.DisableControls();
        auto repintar = qScopeGuard([this] { captura_.CdsDetalle.EnableControls(); });
        try {
            // Tag picks the class and the caller fixes the rest: code 27 with Tag 2 gives (D, 0,
            // false), code 40 with Tag 1 gives (S, 1, true).
            ImprimirDocumentoRecargado(dialogo.Tag == 2 ? u'D' : u'S', electronico, soloPdf);
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    }
    // Reached after a print, a failed print and a dismissed dialog alike, so the reloaded document
    // never stays on screen by these routes.
    HabilitarCaptura(*ui_);
    if (entrada_)
        entrada_->LimpiarObsequio();
    ReiniciarDocumento();
}

void TFrmPsEstCaptura::CodigoReimpresionDia() {
    // The empty entry row counts as a record, so 1 is still an empty document and 2 means at least
    // one line was entered. Those lines would be lost in the restart that ends
    // MostrarDocumentosDia.
    if (captura_.CdsDetalle.RecordCount() >= 2) {
        MensajeOpciones(QStringLiteral("Debe terminar la factura que esta realizando o enviarla a espera antes de "
                                       "llamar la re-impresión de factura."),
                        kTituloCaja, mtInformation, mbOK);
        HabilitarCaptura(*ui_);
        return;
    }
    TFrmPsEstImpresion dialogo(captura_, *this, DatosAlmacen, this);
    MostrarDocumentosDia(dialogo, 0, false);
}

void TFrmPsEstCaptura::CodigoRadicarPdf() {
    TFrmPsEstRadicarPdf dialogo(captura_, *this, DatosAlmacen.Codigo, this);
    MostrarDocumentosDia(dialogo, 1, true);
}

void TFrmPsEstCaptura::CodigoCotizaciones() {
    // The quotes are in the store database; a quote or layaway under way
    // cannot take another quote's lines.
    QString rechazo;
    // The first condition that holds gives the only message: an offline till with a quote open
    // hears about the connection, not about the quote.
    if (RegRutas.Tipo != u'C')
        rechazo = QStringLiteral("No se puede traer cotizaciones cuando la caja tiene conexión por archivos.");
    else if (captura_.EnCotizacion)
        rechazo = QStringLiteral("No se puede utilizar la funcion F10 en la cotización");
    else if (captura_.EnSeparacion)
        rechazo = QStringLiteral("No se puede utilizar la funcion F10 en la separación de articulos");
    if (!rechazo.isEmpty()) {
        MensajeOpciones(rechazo, kTituloCaja, mtInformation, mbOK);
        return;
    }
    TFrmFiltroConsulta filtro(captura_, *this, this);
    filtro.TipoDocumento = 1;
    filtro.exec();
    HabilitarControles(this, true, true, &captura_.CdsMaestro);
    ui_->GrdCaptura->setFocus();
}

// Unlike MostrarDocumentosDia, a dialog closed with a Tag other than 1 leaves the document on
// screen without a restart.
void TFrmPsEstCaptura::CodigoReimpresionCotizaciones() {
    if (RegRutas.Tipo != u'C') {
        MensajeOpciones(kMensajeSinRed, kTituloCaja, mtInformation, mbOK);
        return;
    }
    TFrmPsEstReImpresionDocumentos dialogo(captura_, *this, this);
    captura_.FijarNumeroPendiente(1, captura_.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
    dialogo.exec();
    if (dialogo.Tag != 1)
        return;
    // The error is shown and swallowed here so that the restart below still runs after a failed
    // print.
    try {
        ImprimirDocumentoRecargado(u'Z', 0, false);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    ReiniciarDocumento();
    HabilitarCaptura(*ui_);
    if (entrada_)
        entrada_->LimpiarObsequio();
}

// Swaps the customer box for a label with the name; the box keeps the code as its text while
// hidden. ReiniciarDocumentoRechazado does the reverse.
void TFrmPsEstCaptura::MostrarClienteDocumento() {
    const datos::TClientDataSet& m = captura_.CdsMaestro;
    ui_->EdtCliente->setText(m.FieldByName(QStringLiteral("CLIENTE")).AsString());
    ui_->EdtCliente->setEnabled(false);
    ui_->EdtCliente->hide();
    ui_->LblNombreCliente->setText(m.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString());
    ui_->LblNombreCliente->show();
}

// True only when the cashier accepted and the delivery screen was called. Offline, without that
// form, or with a customer of blanks only, it returns false before asking.
bool TFrmPsEstCaptura::EntregaDespuesDeVenta() {
    if (RegRutas.Tipo != u'C' || !FrmPsEstControlEntregas ||
        captura_.CdsMaestro.FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed().isEmpty())
        return false;
    if (MensajeDlg(kPreguntaEntregaParcial, kTituloCaja, mtConfirmation, mbOK | mbCancel) != mrOk)
        return false;
    FrmPsEstControlEntregas->MostrarEntregaVenta();
    return true;
}

void TFrmPsEstCaptura::CodigoDocumentosSinEnviar() {
    TFrmPsEstDocumentosSinEnviar dialogo(captura_, *this, DatosAlmacen.Codigo,
                                         DatosAlmacen.Texto(QStringLiteral("PREFIJO_DEVOLUCION_FE")), this);
    MostrarDocumentosDia(dialogo, 1, true);
}
