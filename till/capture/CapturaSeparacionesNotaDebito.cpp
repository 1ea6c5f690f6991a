// Function codes 37 (the customer's layaways) and 39 (a debit note to an
// e-invoice) of the sale-capture screen.
#include "till/capture/FrmPsEstCaptura.h"

#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "platform/ParTransaccion.h"
#include "till/core/ControlesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/documents/FrmPsEstLstSeparacion.h"
#include "till/login/IngresoCaja.h"
#include "till/returns/FrmPsEstNotaDebitoFactura.h"
#include "ui_FrmPsEstCaptura.h"

#include <QApplication>
#include <QScopeGuard>

// Needs the store's database: with RegRutas.Tipo other than 'C' it shows a message and returns
// before the dialog exists. Otherwise the list gets its store data, the header's till, shift and
// user, and pointers to both databases and to captura_ itself, so what it writes there is seen
// here at once.
void TFrmPsEstCaptura::CodigoSeparaciones() {
    if (RegRutas.Tipo != u'C') {
        MensajeOpciones(kMensajeSeparacionSinRed, kTituloCaja, mtInformation, mbOK);
        return;
    }
    TFrmPsEstLstSeparacion lista(this);
    TDatosSeparacion& d = lista.Datos;
    const datos::TDataSet& maestro = captura_.CdsMaestro;
    d.Almacen = DatosAlmacen.Codigo;
    d.Caja = maestro.FieldByName(QStringLiteral("CAJA")).AsInteger();
    d.Turno = maestro.FieldByName(QStringLiteral("TURNO")).AsInteger();
    d.Usuario = maestro.FieldByName(QStringLiteral("USUARIO")).AsInteger();
    d.NombreAlmacen = DatosAlmacen.Descripcion;
    d.Nit = DatosAlmacen.Nit;
    d.Direccion = DatosAlmacen.Direccion;
    d.Ciudad = DatosAlmacen.NombreCiudad;
    d.Telefonos = DatosAlmacen.Telefonos;
    // A store row without this column, or with text that is not a number, gives format 0 instead
    // of an error.
    d.Formato = DatosAlmacen.Columnas.value(QStringLiteral("FORMATO_ANTICIPO_SEPARACION")).toInt();
    lista.EnRed = true;
    lista.Tienda = &DMPrincipal->IBDtbAdmin;
    lista.Estacion = &DMPrincipal->IBDtbEstacion;
    lista.Captura = &captura_;
    lista.Recalcular = [this](const TRecalculoLinea& a) { RecalcularLinea(a); };
    captura_.CdsDetalle.Last();
    // MostrarDialogoCodigo, when set, takes the place of exec(). The dialog is a local object, so
    // whoever handles it must be done with it before returning.
    if (MostrarDialogoCodigo)
        MostrarDialogoCodigo(lista);
    else
        lista.exec();
}

// Checks that the store has a definition, lets the dialog load the invoice, takes a number, then
// opens an entry line for the note. The dialog answers through Tag: 1 goes on, 2 restarts the
// document as rejected, and any other value leaves the capture as the dialog left it.
void TFrmPsEstCaptura::CodigoNotaDebito() {
    TCapturaVenta& c = captura_;
    try {
        bool definida = false;
        {
            // The inner braces destroy par before a message or the dialog waits for the cashier,
            // so its scope covers just the lookup.
            TParTransaccion par(DMPrincipal->IBTranEstacion);
            definida = ExisteDefinicionNotaDebito(DMPrincipal->IBTranEstacion);
        }
        if (!definida) {
            MensajeDlg(kMensajeNotaDebitoSinDefinicion, {}, mtError, mbOK);
            ReiniciarDocumento();
            return;
        }
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    TFrmPsEstNotaDebitoFactura nota(c, this);
    if (MostrarDialogoCodigo)
        MostrarDialogoCodigo(nota);
    else
        nota.exec();
    if (nota.Tag == 2) {
        ReiniciarDocumentoRechazado(true);
        return;
    }
    if (nota.Tag != 1)
        return;
    if (RegRutas.Tipo == u'C') {
        // The store's counter as it stands now; the save takes the number
        // again under the counter row's lock and advances it.
        QString numero;
        try {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Declared before par and so destroyed after it. An exception also unwinds it before
            // the catch runs, so the error message appears under the normal cursor.
            auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            TParTransaccion par(DMPrincipal->IBTranAdmin);
            numero = NumeroNotaDebito(DMPrincipal->IBTranAdmin, DatosAlmacen.Codigo);
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
            ReiniciarDocumento();
            return;
        }
        if (numero.isEmpty()) {
            MensajeDlg(kMensajeNotaDebitoSinConsecutivo, {}, mtError, mbOK);
            ReiniciarDocumento();
            return;
        }
        FijarNumeroDocumento(numero);
    }
    // The note is completed on an entry line after the invoice's lines,
    // numbered on from the last of them (the load's appends moved the count).
    datos::TClientDataSet& d = c.CdsDetalle;
    d.Last();
    // The count must be right before AgregarLineaVacia and is read back from the new line
    // afterwards. With invoice lines numbered up to 3, it is set to 3 first and then takes
    // whatever CONSECUTIVO the added line carries.
    c.UltimoConsecutivoLinea = c.MayorConsecutivo();
    c.AgregarLineaVacia();
    d.Edit();
    c.UltimoConsecutivoLinea = d.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
    c.ConservarConsecutivo = false;
    c.ModoCaptura = 10;
    HabilitarControles(this, true, true, &c.CdsMaestro);
    // What the tender reads to save a debit note.
    c.EtiquetaDocumento = kEtiquetaNotaDebito;
    ui_->Label1->setText(kEtiquetaNotaDebito);
    ui_->EdtCliente->setText(c.CdsMaestro.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString());
    ui_->EdtCliente->setEnabled(false);
}
