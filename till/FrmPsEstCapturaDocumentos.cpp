// Function codes 27 (the reprint of a date), 40 (the PDF filing) and 41 (the
// unsent e-documents) of the sale-capture screen.
#include "till/FrmPsEstCaptura.h"

#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "till/EntradaLinea.h"
#include "till/FrmPsEstImpresion.h"
#include "till/FrmPsEstDocumentosSinEnviar.h"
#include "till/FrmPsEstRadicarPdf.h"
#include "till/UntPsEstDMPrincipal.h"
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

bool TFrmPsEstCaptura::ImprimirDocumentoRecargado(QChar clase, int electronico, bool soloPdf) {
    return ImprimirRecargado ? ImprimirRecargado(clase, electronico, soloPdf)
                             : ImprimirDocumento(clase, electronico, soloPdf);
}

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
        captura_.CdsDetalle.DisableControls();
        auto repintar = qScopeGuard([this] { captura_.CdsDetalle.EnableControls(); });
        try {
            ImprimirDocumentoRecargado(dialogo.Tag == 2 ? u'D' : u'S', electronico, soloPdf);
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    }
    HabilitarCaptura(*ui_);
    if (entrada_)
        entrada_->LimpiarObsequio();
    ReiniciarDocumento();
}

void TFrmPsEstCaptura::CodigoReimpresionDia() {
    TFrmPsEstImpresion dialogo(*this, DatosAlmacen, this);
    MostrarDocumentosDia(dialogo, 0, false);
}

void TFrmPsEstCaptura::CodigoRadicarPdf() {
    TFrmPsEstRadicarPdf dialogo(*this, DatosAlmacen.Codigo, this);
    MostrarDocumentosDia(dialogo, 1, true);
}

void TFrmPsEstCaptura::CodigoDocumentosSinEnviar() {
    TFrmPsEstDocumentosSinEnviar dialogo(*this, DatosAlmacen.Codigo,
                                         DatosAlmacen.Texto(QStringLiteral("PREFIJO_DEVOLUCION_FE")), this);
    MostrarDocumentosDia(dialogo, 1, true);
}
