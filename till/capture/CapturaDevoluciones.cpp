// Function codes 32 (the return of an invoice) and 42 (the adjustment note to
// an equivalent document) of the sale-capture screen, and the refund split
// its Total shows for them.
#include "till/capture/FrmPsEstCaptura.h"

#include "ui_FrmPsEstCaptura.h"

#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "till/capture/EntradaLinea.h"
#include "till/core/ControlesCaja.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"
#include "till/returns/FrmPsEstDevFacturas.h"
#include "till/returns/FrmPsEstDevolucion.h"
#include "till/tender/TotalDocumento.h"
#include "ui_FrmPsEstCaptura.h"

// Run only while the global pointer is null, so one dialog serves the later returns. Its hook
// captures this screen, which must therefore outlive it.
void TFrmPsEstCaptura::CrearDialogoDevolucion() {
    FrmPsEstDevolucion = new TFrmPsEstDevolucion(captura_, this);
    FrmPsEstDevolucion->PonerTitulos(DatosAlmacen.NombreFormaPago);
    FrmPsEstDevolucion->HabilitarControles = [this] { HabilitarControles(this, true, true, &captura_.CdsMaestro); };
}

// Tag 1 is the accepted refund; with another value the payments in the header stay as they were.
bool TFrmPsEstCaptura::MostrarDevolucion() {
    if (!FrmPsEstDevolucion)
        CrearDialogoDevolucion();
    FrmPsEstDevolucion->exec();
    if (FrmPsEstDevolucion->Tag != 1)
        return false;
    PagosReembolso(captura_.CdsMaestro);
    return true;
}

void TFrmPsEstCaptura::AbrirDevolucion(TFrmPsEstDevFacturas& dialogo, int tipoNota) {
    // Cleared before the dialog runs, so that a value left by an earlier return is not carried
    // into this one.
    captura_.ArchivoDiaOrigen.clear();
    dialogo.exec();
    // Tag 1 makes the loaded lines ready for more entry and Tag 2 restarts the document; another
    // value changes nothing further.
    if (dialogo.Tag == 1) {
        datos::TClientDataSet& m = captura_.CdsMaestro;
        datos::TClientDataSet& d = captura_.CdsDetalle;
        // Edit is called only from browse state, so a header already being edited or inserted goes
        // on as it is.
        if (m.State() == datos::dsBrowse)
            m.Edit();
        m.FieldByName(QStringLiteral("TIPO_NOTA")).SetAsInteger(tipoNota);
        m.Post();
        // New lines go on from the last line loaded.
        d.Last();
        // If the last line loaded is number 4 the counter becomes 4, and with no lines it becomes
        // 0. It must be set before AgregarLineaVacia adds the next line.
        captura_.UltimoConsecutivoLinea = d.IsEmpty() ? 0 : d.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
        captura_.ConservarConsecutivo = false;
        captura_.MarcaDevolucionCompleta = false;
        captura_.AgregarLineaVacia();
        d.Edit();
        captura_.ModoCaptura = 9;
        HabilitarControles(this, true, true, &m);
    } else if (dialogo.Tag == 2) {
        ReiniciarDocumentoRechazado(false);
    }
}

void TFrmPsEstCaptura::CodigoDevolucionFactura() {
    // With 2 rows the return is refused, with 1 or none it goes on.
    if (captura_.CdsDetalle.RecordCount() >= 2) {
        MensajeOpciones(QStringLiteral("Debe terminar la factura que esta realizando o enviarla a espera antes de "
                                       "llamar la devolución de factura."),
                        kTituloCaja, mtInformation, mbOK);
        HabilitarControles(this, true, false, &captura_.CdsMaestro);
        return;
    }
    TFrmPsEstDevFacturas dialogo(captura_, *this, this);
    // The note type comes from the dialog's own settings and is read before the dialog opens.
    AbrirDevolucion(dialogo, dialogo.Diferencias().TipoNota);
}

void TFrmPsEstCaptura::CodigoNotaAjuste() {
    TFrmPsEstNotaEquivalente dialogo(captura_, *this, this);
    AbrirDevolucion(dialogo, dialogo.Diferencias().TipoNota);
}

// An empty seller or customer leaves the present text alone. A customer given here also disables
// the box, which makes EdtClienteExit return without searching for it again; DBText6Click enables
// it once more.
void TFrmPsEstCaptura::MostrarDocumentoCargado(const QString& etiqueta, const QString& vendedor,
                                               const QString& cliente) {
    Ui::TFrmPsEstCaptura& c = *ui_;
    c.Label1->setText(etiqueta);
    if (!vendedor.isEmpty())
        c.LbVendedor->setText(vendedor);
    if (!cliente.isEmpty()) {
        c.EdtCliente->setText(cliente);
        c.EdtCliente->setEnabled(false);
    }
}
