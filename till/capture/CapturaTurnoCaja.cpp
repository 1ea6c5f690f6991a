// The capture screen's shift, cash and cashier function codes: leaving a
// sub-mode or ending the shift (14) with the shift closing, the collection
// of instalments (1), cash withdrawals and income (2, 23), the seller and
// the frequent customer (20, 21), the change of cashier (24), the key list
// (25) and the calculator (26) (TFrmPsEstCaptura, declared in
// FrmPsEstCaptura.h).
#include "till/capture/FrmPsEstCaptura.h"

#include "ui_FrmPsEstCaptura.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "common/caja/ArqueoCaja.h"
#include "common/caja/UntPsEstArqueoCaja.h"
#include "platform/Error.h"
#include "platform/ParTransaccion.h"
#include "platform/Procesos.h"
#include "till/capture/FrmPsEstConfiguracionTeclas.h"
#include "till/capture/TeclasCaptura.h"
#include "till/core/ClientesCaja.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/lists/FrmPsEstLstClientes.h"
#include "till/lists/FrmPsEstVendedores.h"
#include "till/login/FrmPsEstCambiaUsuario.h"
#include "till/login/FrmPsEstInicio.h"
#include "till/login/FrmPsEstReabreTurno.h"
#include "till/login/IngresoCaja.h"
#include "till/printing/DatosImpresionCaja.h"
#include "till/receivables/FrmPsEstRecaudoCartera.h"
#include "till/receivables/RecaudoCartera.h"
#include "till/shift/CierreTurno.h"
#include "till/shift/FrmPsEstAbonoParcial.h"
#include "till/shift/FrmPsEstCierraTurno.h"
#include "till/shift/FrmPsEstRetiroParcial.h"

#include <QApplication>
#include <QScopeGuard>

using namespace datos;

namespace {

// The buttons carry the two choices in CodigoSalirTurno: Yes suspends the shift, No closes it, and
// another answer drops the document in progress and stays in the shift.
const QString kPreguntaSuspenderCerrar = QStringLiteral(
    "¿Desea SUSPENDER o CERRAR el turno? \r\rAl SUSPENDER podrá regresar en el mismo turno. \rAl CERRAR no podrá "
    "regresar en este turno.");
const QString kSinPermisoRecaudo =
    QStringLiteral("No tiene permiso para realizar recaudo de cartera. Por favor contacte al Administrador");
const QString kRecaudoSinRed =
    QStringLiteral("No se pueden realizar abonos a cartera cuando la caja tiene conexión por archivos.");
const QString kSinSaldoCartera = QStringLiteral("El cliente no tiene saldo en cartera.");

// The sale's and the sales invoice's print sets, after a document that
// printed none of them.
void VaciarImpresionVenta(bool venta) {
    // The data module may not exist; then there are no sets to empty and the call does nothing.
    if (!DMPrincipal)
        return;
    TDMPrincipal& dm = *DMPrincipal;
    // With venta true the sale's sets are emptied as well as the invoice's; with false the sale's
    // sets stay as they are and just the Dist ones below are emptied.
    if (venta)
        datos::VaciarActivos({&dm.CdsImpMayor, &dm.CdsImpDetalle, &dm.CdsImpImpuestos});
    datos::VaciarActivos({&dm.CdsImpMayorDist, &dm.CdsImpDetalleDist, &dm.CdsImpImpuestosDist});
}

}  // namespace

// The user logged in on the start screen wins; the loaded cashier data stands in when there is no
// start screen. CargoActual follows the same rule, so code and role come from the same source.
qint32 TFrmPsEstCaptura::UsuarioActual() const { return inicio_ ? inicio_->CodigoUsuario : DatosCajero.Codigo; }

QString TFrmPsEstCaptura::CargoActual() const { return inicio_ ? inicio_->CargoUsuario : DatosCajero.Cargo; }

// ---- 14: leave a sub-mode, or suspend or close the shift --------------------------------

void TFrmPsEstCaptura::CodigoSalirTurno() {
    TCapturaVenta& c = captura_;
    // In mode 9 the key does nothing: neither the mode nor the shift changes.
    if (c.ModoCaptura == 9)
        return;
    // A mode other than 0 is left first and the shift goes on; the key has to come again in mode 0
    // to reach the shift question.
    if (c.ModoCaptura != 0) {
        TClientDataSet& d = c.CdsDetalle;
        TDBCaptura* g = ui_->GrdCaptura;
        const bool firme = d.FieldByName(QStringLiteral("FIRME")).AsString().trimmed() == QLatin1String("S");
        // Mode 5 turns the current line back by rewriting two fields. The data set must be editing
        // before a field is assigned, and a line still being inserted must stay in insert, so Edit
        // is called when neither state holds.
        if (c.ModoCaptura == 5) {
            // The comment line becomes a product line again.
            if (d.State() != dsEdit && d.State() != dsInsert)
                d.Edit();
            d.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1);
            d.FieldByName(QStringLiteral("CLASE")).SetAsInteger(1);
        } else if ((c.ModoCaptura == 6 || c.ModoCaptura == 7) && !c.CapturaConValores) {
            // Modes 6 and 7 had opened one column for typing: column 1 for mode 6, the price
            // column for mode 7. It is locked again here, and the cursor goes one cell forward on
            // a line with FIRME = S and one back on the others. With CapturaConValores set, both
            // steps are skipped.
            FijarColumnaEditable(c.ModoCaptura == 6 ? 1 : columnaPrecio_, false);
            g->AvanzarCelda(firme ? 1 : -1);
        }
        FijarModoCaptura(0);
        return;
    }
    // Once the end of the shift has been reached there is no offer to suspend: the closing starts
    // at once, with mark 0 as when the user picks No.
    if (c.FinTurnoAlcanzado) {
        CerrarTurnoCaptura(0);
        return;
    }
    switch (MensajeOpciones(kPreguntaSuspenderCerrar, kTituloCaja, mtConfirmation, mbYes | mbNo | mbCancel, 0, u'C')) {
    case mrYes: try { SuspenderTurno(UsuarioActual(), CargoActual(), DatosTurno.Codigo);
        } catch (const plataforma::Error& e) {
            // The shift stays open in the log: the screen stays too.
            ErrorCaja(e.Mensaje());
            return;
        }
        // Set before done, so that whoever receives the dialog's result already finds the shift
        // marked as ended.
        c.TurnoTerminado = true;
        done(Accepted);
        break;
    case mrNo: CerrarTurnoCaptura(0); break;
    default:
        // Cancelling is not neutral: the quote and layaway flags are cleared and the document
        // starts again, so lines captured so far are dropped.
        c.TurnoTerminado = false;
        VaciarImpresionVenta(false);
        c.EnCotizacion = false;
        c.EnSeparacion = false;
        ReiniciarDocumento();
        break;
    }
}

// ---- The shift closing --------------------------------------------------------------------

bool TFrmPsEstCaptura::CerrarTurnoCaptura(int marca) {
    // The dialogs opened below run their own event loops, so a second request can arrive while the
    // first is still on screen. It gets false, the same answer as a closing that was not
    // completed.
    if (cerrandoTurno_)
        return false;
    cerrandoTurno_ = true;
    // Clears the mark on the early returns and on an exception too; left set, it would refuse
    // later attempts to close the shift.
    auto fin = qScopeGuard([this] { cerrandoTurno_ = false; });
    // By the role: an administrator keeps no shift log and never counts the
    // drawer, whatever its audit mode.
    if (CargoActual() == kCargoAdministrador || DatosCajero.ModalidadArqueo != u'C')
        return MostrarCierreTurno(u'P', marca);
    const TClientDataSet& m = captura_.CdsMaestro;
    // The count dialog lives until this method returns, because MostrarCierreTurno uses it through
    // a pointer to print the count or delete it.
    TFrmPsEstArqueoCaja arqueo(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, this);
    try {
        EntradasArqueoCaja(
            arqueo.Arqueo(), CadenaAEntero(RegRutas.Almacen), m.FieldByName(QStringLiteral("USUARIO")).AsInteger(),
            m.FieldByName(QStringLiteral("CAJA")).AsInteger(), m.FieldByName(QStringLiteral("TURNO")).AsInteger(),
            m.FieldByName(QStringLiteral("FECHA")).AsDateTime(),
            DatosAlmacen.Texto(QStringLiteral("FORMATO_ARQUEO")).trimmed());
    } catch (const plataforma::Error& e) {
        // Without its input data the count cannot be made: the error is shown, the document
        // restarts and the shift is not closed.
        ErrorCaja(e.Mensaje());
        ReiniciarDocumento();
        return false;
    }
    arqueo.exec();
    // Tag 1 means the count was accepted. Otherwise the closing dialog is not shown and the caller
    // gets false.
    if (arqueo.Tag != 1) {
        ReiniciarDocumento();
        return false;
    }
    return MostrarCierreTurno(u'C', marca, &arqueo);
}

// Returns true just when the shift was closed. The letter tells the two routes apart: 'P' closes
// without a drawer count and comes with no arqueo, 'C' follows a count and brings it. A mark of 1
// makes the closing dialog mandatory.
bool TFrmPsEstCaptura::MostrarCierreTurno(QChar letra, int marca, TFrmPsEstArqueoCaja* arqueo) {
    TCapturaVenta& c = captura_;
    {
        // The inner block destroys the closing dialog before the clean-up of an abandoned closing
        // starts.
        TFrmPsEstCierraTurno cierre(this);
        cierre.Obligatorio = marca == 1;
        cierre.EstadoFinal = letra;
        cierre.AsignarDatos({UsuarioActual(), CargoActual(), DatosTurno.Codigo, letra, DatosVenta.ControlExistencia});
        cierre.exec();
        if (cierre.Tag() == 1) {
            c.FinTurnoAlcanzado = false;
            c.TurnoTerminado = true;
            // The audit's voucher while the screen, its owner, is still up:
            // closing it ends the program once the loop runs again, which a
            // box of the print would let happen under the audit's feet.
            if (letra == u'C' && arqueo)
                arqueo->ImprimirArqueo();
            done(Accepted);
            return true;
        }
    }
    // The closing was left after a count had been made, so that count is deleted. A failure here
    // is shown but does not stop the document from restarting.
    if (letra == u'C' && arqueo) {
        try {
            arqueo->Arqueo().BorrarArqueo();
        } catch (const plataforma::Error& e) {
            ErrorCaja(e.Mensaje());
        }
    }
    ReiniciarDocumento();
    return false;
}

// ---- 1: the collection of a customer's instalments ------------------------------------------

void TFrmPsEstCaptura::CodigoRecaudoCartera() {
    TCapturaVenta& c = captura_;
    TFrmPsEstLstClientes* lista = FrmPsEstLstClientes;
    // The two refusals differ: lack of permission also restarts the document, while the connection
    // check below clears EnAbono and keeps the document as it is.
    if (!DatosCajero.HacerRecaudo) {
        InformarCaja(kSinPermisoRecaudo);
        c.EnAbono = false;
        ReiniciarDocumento();
        return;
    }
    if (RegRutas.Tipo != u'C') {
        InformarCaja(kRecaudoSinRed);
        c.EnAbono = false;
        return;
    }
    // Set up after the two checks, so it covers each exit from here on: no balance, a load error
    // or a finished collection. Being declared before the dialog, it runs once the dialog has been
    // destroyed.
    auto terminar = qScopeGuard([&] {
        c.EnAbono = false;
        ReiniciarDocumento();
        VaciarImpresionVenta(true);
    });
    // Keeps what comes before the first hyphen, dropping a check digit: "900123456-7" gives
    // "900123456". Without the customer list the identity is empty.
    const QString identidad =
        lista ? lista->CdsClientes.FieldByName(QStringLiteral("IDENTIFICACION")).AsString().section(u'-', 0, 0)
              : QString();
    TDMPrincipal& dm = *DMPrincipal;
    TCarteraCliente cartera;
    TFrmPsEstRecaudoCartera recaudo(this);
    TRecaudoCartera& r = recaudo.Recaudo();
    try {
        // Lives inside the try block, so it is gone before the dialog below is given the same
        // transaction.
        TParTransaccion par(dm.IBTranAdmin);
        if (!LeerCarteraCliente(identidad, dm.IBTranAdmin, cartera)) {
            MensajeDlg(kSinSaldoCartera, kTituloCaja, mtInformation, mbOK);
            return;
        }
        const TClientDataSet& m = c.CdsMaestro;
        r.Modo = u'C';
        r.Cliente = identidad;
        r.NombreCliente = cartera.Nombre;
        r.Saldo = cartera.Saldo.ADouble();
        r.TasaMora = cartera.TasaMora;
        r.Almacen = CadenaAEntero(RegRutas.Almacen);
        r.Caja = m.FieldByName(QStringLiteral("CAJA")).AsInteger();
        r.Usuario = m.FieldByName(QStringLiteral("USUARIO")).AsInteger();
        r.Turno = m.FieldByName(QStringLiteral("TURNO")).AsInteger();
        r.NombreAlmacen = DatosAlmacen.Descripcion;
        r.Nit = DatosAlmacen.Nit;
        r.Direccion = DatosAlmacen.Direccion;
        r.Ciudad = DatosAlmacen.NombreCiudad;
        r.Telefonos = DatosAlmacen.Telefonos;
        // A missing or non-numeric column gives format 0.
        r.Formato = DatosAlmacen.Columnas.value(QStringLiteral("FORMATO_RECIBO_CARTERA")).toInt();
        r.ControlExistencia = DatosAlmacen.Si(QStringLiteral("CONTROL_EXISTENCIA"));
        if (lista)
            r.CiudadCliente = NombreCiudadDane(lista->CdsClientes.FieldByName(QStringLiteral("CIUDAD")).AsString());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor while the exception unwinds, so the error box in the catch already
        // shows with the normal cursor.
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        r.CargarCuotas(dm.IBTranAdmin);
    } catch (const plataforma::Error& e) {
        ErrorCaja(e.Mensaje());
        return;
    }
    // The dialog works on two databases: the instalments belong to the administration one and the
    // payments to the station's, with the transaction taken from the administration side.
    recaudo.Cartera = &dm.IBDtbAdmin;
    recaudo.Pagos = &dm.IBDtbEstacion;
    recaudo.Transaccion = &dm.IBTranAdmin;
    recaudo.exec();
    if (lista)
        datos::VaciarActivos({&lista->CdsClientes});
}

// ---- 2 and 23: cash out and cash in ---------------------------------------------------------

void TFrmPsEstCaptura::CodigoRetiroParcial() {
    TCapturaVenta& c = captura_;
    // The document restarts however this method ends, also when the withdrawal is cancelled.
    auto reiniciar = qScopeGuard([this] { ReiniciarDocumento(); });
    TFrmPsEstRetiroParcial retiro(this);
    retiro.Retiro().PrepararDesdeVenta(c.CdsMaestro);
    retiro.UsuarioActual = UsuarioActual();
    retiro.CargoUsuario = CargoActual();
    if (retiro.exec() != QDialog::Accepted)
        return;
    const TRetiroParcial& hecho = retiro.Retiro();
    // The figures go to the shared sale data before the slip is prepared; PrepararDatosImpresion
    // takes none of them as arguments, so keep this order.
    DatosVenta.ConceptoRetiro = hecho.NombreConcepto.trimmed();
    DatosVenta.NitRetiro = hecho.Nit;
    DatosVenta.BeneficiarioRetiro = hecho.Beneficiario;
    DatosVenta.ValorRetiro = hecho.TotalRetirado.ADouble();
    TClientDataSet& slip = DMPrincipal->CdsImpRetiroMaestro;
    bool impreso = false;
    // The withdrawal is already accepted at this point. An exception and a print that reports
    // false end in the same message, and neither undoes it.
    try {
        slip.Close();
        PrepararDatosImpresion(FormatosPreparados.Retiro, DatosAlmacen.FormatoRetiroParcial, u'R', u' ', u' ', &slip,
                               nullptr, nullptr);
        impreso = ImprimirDesdePantalla(u'R', 0, false);
    } catch (const plataforma::Error&) {
        impreso = false;
    }
    if (!impreso)
        InformarCaja(QStringLiteral("Error al imprimir el retiro parcial "));
    datos::VaciarActivos({&slip});
}

void TFrmPsEstCaptura::CodigoIngresoValores() { MostrarIngresoValores(this, captura_.CdsMaestro, inicio_); }

// ---- 20 and 21: the seller and the frequent customer ------------------------------------------

void TFrmPsEstCaptura::CodigoVendedor() {
    try {
        TFrmPsEstVendedores lista(this, QString::number(UsuarioActual()));
        lista.exec();
        // Leaving the list without a choice keeps the header's seller and the label unchanged.
        if (lista.Tag != 1)
            return;
        TClientDataSet& m = captura_.CdsMaestro;
        m.Edit();
        m.FieldByName(QStringLiteral("VENDEDOR")).SetAsInteger(lista.Lista().CodigoVendedor);
        // The header takes at most 60 characters of the name; the label shows it whole.
        m.FieldByName(QStringLiteral("NOMBRE_VENDEDOR")).SetAsString(lista.Lista().NombreVendedor.left(60));
        m.Post();
        ui_->LbVendedor->setText(QStringLiteral("Vendedor: ") + lista.Lista().NombreVendedor);
    } catch (const plataforma::Error& e) {
        ErrorCaja(e.Mensaje());
    }
}

void TFrmPsEstCaptura::CodigoClienteFrecuente() {
    TDBCaptura* g = ui_->GrdCaptura;
    const TField* f = g->SelectedField();
    // Works just with the cursor on the TEXTO column; with no selected field, or on another
    // column, the key is ignored.
    if (!f || f->FieldName().compare(QLatin1String("TEXTO"), Qt::CaseInsensitive) != 0)
        return;
    TFrmPsEstLstClientes* lista = FrmPsEstLstClientes;
    TClientDataSet& m = captura_.CdsMaestro;
    try {
        // Three cases follow: a customer picked from the list, one newly created, or neither,
        // which hands the focus back to the grid.
        if (lista && lista->ClienteSeleccionado) {
            CopiarClienteSeleccionado();
            // The customer's own seller, when it has one.
            TDMPrincipal& dm = *DMPrincipal;
            TParTransaccion par(dm.IBTranEstacion);
            fb::Query v(dm.IBDtbEstacion, dm.IBTranEstacion,
                        QStringLiteral("SELECT VENDEDOR FROM CLIENTE WHERE IDENTIFICACION = :ID"));
            v.ParamByName(QStringLiteral("ID"))
                .SetString(lista->CdsClientes.FieldByName(QStringLiteral("ID")).AsString());
            v.ExecQuery();
            const qint32 vendedor = v.Eof() ? 0 : v.FieldAt(0).AsInteger();
            v.Close();
            fb::Query n(dm.IBDtbEstacion, dm.IBTranEstacion,
                        QStringLiteral("SELECT NOMBRES, APELLIDOS FROM USUARIO WHERE CODIGO = :ID"));
            n.ParamByName(QStringLiteral("ID")).SetInteger(vendedor);
            n.ExecQuery();
            // First and last names are joined with a space, "ANA" and "RUIZ" giving "ANA RUIZ"; a
            // code without a user row gives an empty name.
            const QString nombre = n.Eof() ? QString() : n.FieldAt(0).AsString() + u' ' + n.FieldAt(1).AsString();
            m.Edit();
            m.FieldByName(QStringLiteral("VENDEDOR")).SetAsInteger(vendedor);
            m.FieldByName(QStringLiteral("NOMBRE_VENDEDOR")).SetAsString(nombre.left(60));
            m.Post();
            ui_->LbVendedor->setText(QStringLiteral("Vendedor: ") + nombre);
            // With the customer settled, the entry box gives way to the label with the name.
            ui_->EdtCliente->setEnabled(false);
            ui_->EdtCliente->hide();
            ui_->LblNombreCliente->show();
        } else if (lista && lista->ClienteCreado) {
            // Cleared before the rest, so the next use of the key does not treat the same customer
            // as new again.
            lista->ClienteCreado = false;
            if (!m.FieldByName(QStringLiteral("TIPO_CLIENTE")).AsString().trimmed().isEmpty())
                GrabarCliente(lista->CdsClientes);
            // The typed text is taken before the document restarts and put back after it, so the
            // restart cannot lose it.
            const QString texto = ui_->EdtCliente->text();
            ReiniciarDocumento();
            ui_->EdtCliente->setText(texto);
        } else {
            g->setEnabled(true);
            g->setFocus();
        }
    } catch (const plataforma::Error& e) {
        ErrorCaja(e.Mensaje());
    }
}

// ---- 24: the change of cashier --------------------------------------------------------------

void TFrmPsEstCaptura::CodigoCambioCajero() {
    // Other roles get no message; the key simply does nothing.
    if (CargoActual() != kCargoAdministrador)
        return;
    TFrmPsEstCambiaUsuario cambio(this, inicio_);
    cambio.exec();
    if (cambio.Tag != 1)
        return;
    const qint32 usuario = cambio.Lista().Codigo;
    try {
        // The order matters on failure: an error while loading the cashier skips the label, the
        // header and the shift record, so they keep the earlier user.
        CargarCajero(usuario, DatosCajero);
        ui_->LbCajero->setText(QStringLiteral("Cajero: ") + DatosCajero.Nombre);
        TClientDataSet& m = captura_.CdsMaestro;
        m.Edit();
        m.FieldByName(QStringLiteral("USUARIO")).SetAsInteger(usuario);
        m.Post();
        QWidget* dueno = inicio_ ? static_cast<QWidget*>(inicio_) : this;
        // The callback is how the registration asks whether to reopen a shift: it returns true
        // when that dialog ends with Tag 1. Without a start screen the opening amount is 0.
        RegistrarTurno(usuario, cambio.Lista().Cargo == kCargoAdministrador, inicio_ ? inicio_->MontoInicial : 0,
                       [dueno] {
                           TFrmPsEstReabreTurno reabre(dueno);
                           reabre.exec();
                           return reabre.Tag() == 1;
                       });
    } catch (const plataforma::Error& e) {
        ErrorCaja(e.Mensaje());
    }
    // Reached after success and after a shown error alike, so the current line is left in edit
    // state for capture to go on.
    captura_.CdsDetalle.Edit();
}

// ---- 25 and 26: the key list and the calculator -----------------------------------------------

void TFrmPsEstCaptura::CodigoListaTeclas() {
    // The choice outlives the inner block, which destroys the key list before the chosen function
    // runs; that function may open dialogs of its own or end the screen.
    qint16 elegida = 0;
    {
        TFrmPsEstConfiguracionTeclas teclas(this);
        teclas.ClaseFunciones = 1;
        teclas.exec();
        if (teclas.Tag != 1)
            return;
        elegida = teclas.FuncionElegida;
    }
    // While a return is in progress just codes 9, 12, 14 and 25 pass: choosing 20 shows the
    // message and runs nothing, while 25 opens this list again.
    if (captura_.DevolucionEnCurso && elegida != 9 && elegida != 12 && elegida != 14 && elegida != 25) {
        InformarCaja(kMensajeFuncionDevolucion);
        return;
    }
    EjecutarFuncion(elegida);
}

void TFrmPsEstCaptura::CodigoCalculadora() {
    try {
        // A failed launch is shown as an error and leaves the document untouched.
        plataforma::AbrirCalculadora(RegRutas.Programa);
    } catch (const plataforma::Error& e) {
        ErrorCaja(e.Mensaje());
    }
}
