// The capture screen's hold codes: 6 parks the open sale in the held
// invoices (TFrmPsEstDocEnEspera in "Enviar"), 7 brings one back ("Traer")
// into an empty document; 9 cancels the open document, with the restart
// the declined-document codes share; the held-documents notice
// (TFrmPsEstCaptura, declared in FrmPsEstCaptura.h).
#include "till/capture/FrmPsEstCaptura.h"

#include "ui_FrmPsEstCaptura.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "till/capture/EntradaLinea.h"
#include "till/core/ClientesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/documents/FrmPsEstDocEnEspera.h"
#include "till/lists/FrmPsEstLstClientes.h"
#include "till/login/IngresoCaja.h"

using namespace datos;

namespace {

const QString kEsperaEnCotizacion = QStringLiteral("No se pueden enviar documentos a espera en la cotización");
const QString kEsperaEnSeparacion =
    QStringLiteral("No se pueden enviar documentos a espera en la separación de articulos");
const QString kEsperaConDevueltos =
    QStringLiteral("No se puede enviar la factura a espera ya que esta contiene productos devueltos.");
const QString kLlamarEnCotizacion = QStringLiteral("No se pueden llamar documentos en espera en la cotización");
const QString kLlamarEnSeparacion =
    QStringLiteral("No se pueden llamar documentos en espera en la separación de articulos");
const QString kLlamarConLineas = QStringLiteral(
    "Debe terminar la factura que esta realizando o enviarla a espera antes de llamar una factura en espera.");
const QString kPreguntaCancelar = QStringLiteral("¿Desea cancelar el documento que esta realizando?");

// A quote or a layaway on screen refuses the code with its message.
bool RechazadoEnReservado(const TCapturaVenta& c, const QString& enCotizacion, const QString& enSeparacion) {
    if (c.EnCotizacion)
        InformarCaja(enCotizacion);
    else if (c.EnSeparacion)
        InformarCaja(enSeparacion);
    return c.EnCotizacion || c.EnSeparacion;
}

// Some line of the document (the one in edit included) returned.
bool TieneDevueltos(const TClientDataSet& d) {
    const int campo = d.IndiceCampo(QStringLiteral("DEVUELTO"));
    for (int fila = 0; campo >= 0 && fila < d.FilasVisibles(); ++fila)
        if (d.ValorVisible(fila, campo).toString().trimmed() == QLatin1String("S"))
            return true;
    return false;
}

}  // namespace

void TFrmPsEstCaptura::CodigoEnviarEspera() {
    TCapturaVenta& c = captura_;
    if (!EnTexto(*ui_->GrdCaptura) || !FrmPsEstDocEnEspera)
        return;
    if (RechazadoEnReservado(c, kEsperaEnCotizacion, kEsperaEnSeparacion))
        return;
    TClientDataSet& d = c.CdsDetalle;
    // An empty document: only its entry row.
    if (d.RecordCount() < 2 && d.FieldByName(QStringLiteral("TEXTO")).AsString().isEmpty())
        return;
    if (TieneDevueltos(d)) {
        InformarCaja(kEsperaConDevueltos);
        return;
    }
    // The number on screen goes to the next document.
    c.FijarNumeroPendiente(1, c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
    TFrmPsEstDocEnEspera* f = FrmPsEstDocEnEspera;
    f->Almacen = DatosAlmacen.Codigo;
    f->Modo = QStringLiteral("Enviar");
    f->exec();
    if (f->Tag == 1) {
        ReiniciarDocumento();
        datos::VaciarActivos({&DMPrincipal->CdsImpDetalle, &DMPrincipal->CdsImpDetalleDist});
        if (entrada_)
            entrada_->LimpiarObsequio();
    }
    MostrarAvisoEspera();
}

void TFrmPsEstCaptura::CodigoTraerEspera() {
    TCapturaVenta& c = captura_;
    if (!EnTexto(*ui_->GrdCaptura) || !FrmPsEstDocEnEspera)
        return;
    if (RechazadoEnReservado(c, kLlamarEnCotizacion, kLlamarEnSeparacion))
        return;
    if (c.CdsDetalle.RecordCount() >= 2) {
        InformarCaja(kLlamarConLineas);
        return;
    }
    TFrmPsEstDocEnEspera* f = FrmPsEstDocEnEspera;
    f->Modo = QStringLiteral("Traer");
    if (f->HayFacturasEnEspera()) {
        f->exec();
        if (f->Tag == 1)
            TotalizarDocumento();
    } else {
        f->Espera().CerrarLista();
        MensajeOpciones(kMensajeSinEspera, kTituloCaja, mtError, mbOK);
    }
    const QString vendedor = c.CdsMaestro.FieldByName(QStringLiteral("NOMBRE_VENDEDOR")).AsString();
    if (!vendedor.isEmpty())
        ui_->LbVendedor->setText(QStringLiteral("Vendedor: ") + vendedor);
    // The recalled document's customer, as if chosen in the customer list.
    const QString cliente = c.CdsMaestro.FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed();
    TFrmPsEstLstClientes* lista = FrmPsEstLstClientes;
    if (!cliente.isEmpty() && lista) {
        try {
            if (lista->ExisteCliente(cliente)) {
                lista->CargarCliente(cliente);
                CopiarClienteSeleccionado();
                const QString nombre = c.CdsMaestro.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString();
                if (!nombre.isEmpty() && ui_->EdtCliente->text().isEmpty())
                    ui_->EdtCliente->setText(nombre);
            }
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
        }
    }
    MostrarAvisoEspera();
}

// ---- 9: cancel the document ------------------------------------------------------------

void TFrmPsEstCaptura::CodigoCancelarDocumento() {
    if (MensajeOpciones(kPreguntaCancelar, kTituloCaja, mtConfirmation, mbYes | mbNo) == mrYes)
        ReiniciarDocumentoRechazado(true);
}

void TFrmPsEstCaptura::ReiniciarDocumentoRechazado(bool reenfocarGrilla) {
    TCapturaVenta& c = captura_;
    ui_->LblNombreCliente->hide();
    ui_->EdtCliente->setEnabled(true);
    ui_->EdtCliente->show();
    TDMPrincipal* dm = DMPrincipal;
    if (dm)
        datos::VaciarActivos({&dm->CdsImpMayorDist, &dm->CdsImpDetalleDist, &dm->CdsImpImpuestosDist});
    // A quote's or layaway's number comes from its own counter: the invoice
    // that follows does not take it.
    if (!c.EnCotizacion && !c.EnSeparacion)
        c.FijarNumeroPendiente(0, c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
    ReiniciarDocumento();
    c.EnCotizacion = false;
    if (dm)
        datos::VaciarActivos({&dm->CdsImpMayorCot, &dm->CdsImpDetalleCot, &dm->CdsImpImpuestosCot});
    c.EnSeparacion = false;
    if (reenfocarGrilla) {
        ui_->GrdCaptura->setEnabled(true);
        ui_->GrdCaptura->AvanzarCelda(0);
    }
    // The prompt and length of the search kind, the focus in the box.
    ElegirBusquedaCliente(c.BusquedaCliente);
    if (entrada_)
        entrada_->LimpiarObsequio();
}

// ---- The held-documents notice --------------------------------------------------------

void TFrmPsEstCaptura::MostrarAvisoEspera() {
    TCapturaVenta& c = captura_;
    try {
        c.FacturasEnEspera = HayFacturasEnEsperaCaja(RegRutas.Tipo, RegRutas.Caja);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
        return;
    }
    ui_->LbMensaje4->setVisible(c.FacturasEnEspera);
}
