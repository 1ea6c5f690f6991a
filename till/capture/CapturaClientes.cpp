// Customer entry on the capture screen: the customer box's keys and exit,
// the click on the customer's name, taking the customer as the open
// document asks (the customer list run without showing it), and the copy of
// the chosen customer into the header (TFrmPsEstCaptura, declared in
// FrmPsEstCaptura.h). The header's fields and the caps are ClientesCaja.h.
#include "till/capture/FrmPsEstCaptura.h"

#include "ui_FrmPsEstCaptura.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "till/capture/VisorBascula.h"
#include "till/core/ClientesCaja.h"
#include "till/core/ControlesCaja.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/einvoice/FrmPsEstDocReferencia.h"
#include "till/lists/FrmPsEstLstClientes.h"
#include "till/login/IngresoCaja.h"

#include <QApplication>
#include <QScopeGuard>

using namespace datos;

namespace {

// The focus counts when it is on the grid itself or on a widget inside it, such as a cell's
// editor. With no focused widget the answer is false.
bool EnGrilla(const QWidget* grilla) {
    const QWidget* foco = QApplication::focusWidget();
    return foco && (foco == grilla || grilla->isAncestorOf(foco));
}

}  // namespace

bool TFrmPsEstCaptura::EdtClienteKeyPress(QChar caracter) {
    return CaracterClientePermitido(caracter, captura_.BusquedaCliente == 0);
}

// Gives true for a key dealt with here (Enter, Escape, or any key while UsuarioAdministrador is
// set) and false for the rest.
bool TFrmPsEstCaptura::EdtClienteKeyDown(int tecla) {
    TCapturaVenta& c = captura_;
    QLineEdit* e = ui_->EdtCliente;
    if (c.UsuarioAdministrador) {
        MensajeDlg(kMensajeAdministradorCaja, kTituloCaja, mtWarning, mbOK);
        return true;
    }
    // The hint is real text in the box, so it goes before the key is handled; otherwise Enter
    // would search for the hint itself.
    if (e->text() == kIndicacionIdentidadCliente || e->text() == kIndicacionNombreCliente)
        e->clear();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        TomarCliente();
        return true;
    }
    if (tecla == Qt::Key_Escape) {
        EjecutarFuncion(14);
        return true;
    }
    return false;
}

// Takes the customer only when the focus has passed into the grid; a move elsewhere leaves the box
// as it is. tomandoCliente_ keeps out the exits that the messages and dialogs of TomarCliente can
// cause.
void TFrmPsEstCaptura::EdtClienteExit() {
    TCapturaVenta& c = captura_;
    QLineEdit* e = ui_->EdtCliente;
    // A box hidden or disabled has its customer already (code 21).
    if (!salidaClienteActiva_ || tomandoCliente_ || !isVisible() || !e->isVisible() || !e->isEnabled() ||
        !EnGrilla(ui_->GrdCaptura))
        return;
    if (c.UsuarioAdministrador) {
        MensajeDlg(kMensajeAdministradorCaja, kTituloCaja, mtWarning, mbOK);
        ReiniciarDocumento();
        return;
    }
    if (e->text() == kIndicacionIdentidadCliente || e->text() == kIndicacionNombreCliente)
        e->clear();
    TomarCliente();
}

// The box is shown and enabled before it gets the focus, since a disabled widget does not accept
// it. The grid is enabled too, because EdtClienteExit acts only when the focus lands there.
void TFrmPsEstCaptura::DBText6Click() {
    ui_->LblNombreCliente->hide();
    ui_->EdtCliente->show();
    ui_->EdtCliente->setEnabled(true);
    ui_->GrdCaptura->setEnabled(true);
    ui_->EdtCliente->setFocus();
}

// The leading :: picks the free function; without it the name would find this method, which takes
// no argument.
void TFrmPsEstCaptura::LimpiarDatosCliente() { ::LimpiarDatosCliente(captura_.CdsMaestro); }

void TFrmPsEstCaptura::TomarCliente() {
    TCapturaVenta& c = captura_;
    TFrmPsEstLstClientes* lista = FrmPsEstLstClientes;
    QLineEdit* e = ui_->EdtCliente;
    tomandoCliente_ = true;
    // Lowered at every return, so a refusal cannot leave EdtClienteExit switched off.
    auto fin = qScopeGuard([this] { tomandoCliente_ = false; });
    const bool porIdentidad = c.BusquedaCliente == 0;
    // With EnAbono set the customer is looked up by identity whatever the search mode, which is
    // why buscar gets 0 in that branch.
    const QString texto = TextoBusquedaCliente(e->text(), porIdentidad || c.EnAbono);
    auto rehusar = [e](const QString& mensaje) {
        MensajeDlg(mensaje, kTituloCaja, mtInformation, mbOK);
        e->setFocus();
    };
    auto buscar = [&](int modo) {
        lista->PrepararBusqueda(texto, modo);
        lista->EdtBuscarIdentidadKeyDown(Qt::Key_Return);
    };
    // An emptied box takes the earlier customer out of the header, so the document does not go on
    // with a customer the box no longer shows.
    if (texto.isEmpty() && !c.CdsMaestro.FieldByName(QStringLiteral("CLIENTE")).AsString().isEmpty())
        LimpiarDatosCliente();
    if (c.EnAbono) {
        if (texto.isEmpty()) {
            rehusar(kMensajeClienteAbono);
            return;
        }
        lista->SoloVerificar = true;
        // NoEncontrado is read after the search, so an earlier miss is wiped first; a leftover
        // true would hold back function 1.
        lista->NoEncontrado = false;
        auto verificar = qScopeGuard([lista] { lista->SoloVerificar = false; });
        buscar(0);
        if (!lista->NoEncontrado)
            EjecutarFuncion(1);
        return;
    }
    if (c.EnCotizacion || c.EnSeparacion) {
        if (texto.trimmed().isEmpty()) {
            rehusar(kMensajeClienteDocumento);
            return;
        }
        buscar(c.BusquedaCliente);
        return;
    }
    ConfigurarDocumentoElectronico(u'S');
    // Kept apart from EsDocumentoElectronico because that flag does not last: CodigoEliminarLinea,
    // for one, sets it to false on leaving.
    c.ElectronicoAlIdentificar = c.EsDocumentoElectronico;
    const bool electronico = c.EsDocumentoElectronico;
    // An electronic document needs a customer even where the store's own setting does not ask for
    // one.
    const bool obligatorio = DatosAlmacen.ClienteObligatorio || electronico;
    if (obligatorio && texto.trimmed().isEmpty()) {
        rehusar(electronico ? kMensajeClienteFacturaElectronica : kMensajeClienteDocumento);
        return;
    }
    if (texto.isEmpty()) {
        // The sale goes on without a customer.
        HabilitarControles(this, true, true, &c.CdsMaestro);
        return;
    }
    // A search by name skips this block, so its contingency reference is asked for after the
    // search.
    if (porIdentidad && lista->ExisteCliente(texto)) {
        if (electronico) {
            MarcarVentaElectronica(c);
            if (c.EsContingencia)
                FrmPsEstDocReferencia->exec();
        }
        TomarTopesDescuento(DatosCajero, electronico, DatosVenta);
    }
    buscar(c.BusquedaCliente);
    // Asks when the block above did not run, or when its dialog left the reference empty.
    if (c.EsContingencia && c.CdsMaestro.FieldByName(QStringLiteral("REFERENCE_DOCUMENT")).AsString().isEmpty())
        FrmPsEstDocReferencia->exec();
}

void TFrmPsEstCaptura::CopiarClienteSeleccionado() {
    TCapturaVenta& c = captura_;
    TClientDataSet& m = c.CdsMaestro;
    CopiarDatosCliente(FrmPsEstLstClientes->CdsClientes, m);
    const QString completo = m.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString();
    ui_->LblNombreCliente->setText(completo);
    if (!completo.isEmpty() && c.VisorActivo) {
        const QString nombre = m.FieldByName(QStringLiteral("NOMBRES")).AsString() + u' ' +
                               m.FieldByName(QStringLiteral("APELLIDOS")).AsString();
        // With NOMBRES ANA and APELLIDOS RUIZ, ComandoPole 1 sends BIENVENIDO ANA RUIZ as one
        // text, while 0 sends the greeting and the name as two.
        const QString saludo = QStringLiteral("BIENVENIDO ");
        // A failed write switches the display off for the rest of the run.
        if (DatosAlmacen.ComandoPole == 0)
            EnviarDisplayAlineado(c.VisorActivo, saludo, u'I', nombre, u'I', DatosCaja.ParametrosVisor, 40);
        else if (DatosAlmacen.ComandoPole == 1)
            EnviarDisplay(c.VisorActivo, saludo + nombre, u'I', QString(), u'I', DatosCaja.ParametrosVisor, 40, true);
    }
    FijarModoCaptura(0);
}

// The lambdas keep a reference to captura, so the screen must outlive every use of the list's
// hooks. ConfigurarDocumentoElectronico here only reports the flag; it does not work it out again.
void EnlazarClientesCaptura(TFrmPsEstLstClientes& lista, TFrmPsEstCaptura& captura) {
    TEnlaceClientes& e = lista.Enlace;
    e.ModoFacturaPos = [&captura] { captura.ModoFacturaPos(); };
    e.ModoFacturaVenta = [&captura] { captura.ModoFacturaVenta(); };
    e.ConfigurarDocumentoElectronico = [&captura] { return captura.Captura().EsDocumentoElectronico; };
    e.VolverACaptura = [&captura] {
        captura.Controles().GrdCaptura->setEnabled(true);
        captura.Controles().EdtCliente->setFocus(Qt::OtherFocusReason);
    };
    e.TextoCliente = [&captura] { return captura.Controles().EdtCliente->text(); };
    e.Funcion21 = [&captura] { captura.EjecutarFuncion(21); };
}
