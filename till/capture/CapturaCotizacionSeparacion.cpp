/*
 * Stores the quote or layaway on the capture screen, prints it and starts a new document; it also
 * shows the amount to pay on the pole display and runs the data update. GuardarReservado leads the
 * first task: it totals, has GrabarReservadoPantalla store the document, prints only after a
 * successful store, and then resets the screen. Both work on captura_, whose EnCotizacion and
 * EnSeparacion flags tell the rest of the screen which document is open. The data update reloads
 * the product and service lists however it ends.
 */
#include "till/capture/FrmPsEstCaptura.h"

#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "platform/Mensajes.h"
#include "till/capture/EntradaLinea.h"
#include "till/capture/VisorBascula.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/documents/CotizacionSeparacion.h"
#include "till/lists/FrmPsEstArticulos.h"
#include "till/lists/FrmPsEstServicios.h"
#include "till/lists/ListasBusqueda.h"
#include "till/login/IngresoCaja.h"
#include "till/printing/DatosImpresionCaja.h"
#include "till/printing/ImpresionDocumento.h"
#include "till/transfer/FrmPsEstActualizaDatos.h"
#include "ui_FrmPsEstCaptura.h"

#include <QApplication>
#include <QScopeGuard>

// ---- Quotes and layaways ----------------------------------------------------------

bool TFrmPsEstCaptura::GrabarReservadoPantalla(int tipo) {
    const auto documento = TDocumentoReservado(tipo);
    const bool separacion = documento == TDocumentoReservado::Separacion;
    TCapturaVenta& c = captura_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    bool enPantalla = false;  // the document stays for another try
    // A layaway loses its flag on each way out except those that set enPantalla, where the user
    // can try again with the same document. The quote flag is not touched here; GuardarReservado
    // lowers it.
    auto fin = qScopeGuard([&] {
        if (separacion && !enPantalla)
            c.EnSeparacion = false;
    });
    TResultadoReservado r;
    try {
        r = GrabarReservado(documento, c, DMPrincipal->IBDtbAdmin, DatosAlmacen.Codigo, DatosCajero.Codigo,
                            DatosTurno.Codigo);
    } catch (const std::exception& e) {
        // The wait cursor goes before a message is shown. Dismissing the guard matters because
        // override cursors are stacked: a second restore would take off one set by someone else.
        QApplication::restoreOverrideCursor();
        cursor.dismiss();
        // A lost connection goes to TerminarSinConexion instead of the error message, and the
        // document is not kept for another try.
        if (ConexionPerdida(e)) {
            TerminarSinConexion(DMPrincipal->IBDtbAdmin, DMPrincipal->IBDtbEstacion, MostrarAviso, TerminarPrograma);
            return false;
        }
        MensajeDlg(QStringLiteral("Error: \r") + plataforma::MensajeDe(e), {}, mtError, mbOK);
        enPantalla = true;
        return false;
    }
    switch (r) {
    case TResultadoReservado::Guardado:
        ui_->LblNumero->setText(c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
        return true;
    // Without a number the document is discarded and the screen restarted, unlike SinReserva,
    // which keeps it in place.
    case TResultadoReservado::SinConsecutivo:
        MensajeDlg(MensajeSinConsecutivo(documento), {}, mtError, mbOK);
        ReiniciarDocumento();
        return false;
    case TResultadoReservado::SinReserva:
        MensajeDlg(kMensajeSinConsecutivo, {}, mtError, mbOK);
        enPantalla = true;
        return false;
    // Gives false with no message of its own, and a layaway flag is lowered by the guard.
    case TResultadoReservado::NoEnRed: break;
    }
    return false;
}

bool TFrmPsEstCaptura::GrabarCotizacion() { return GrabarReservadoPantalla(int(TDocumentoReservado::Cotizacion)); }

bool TFrmPsEstCaptura::GrabarSeparacion() { return GrabarReservadoPantalla(int(TDocumentoReservado::Separacion)); }

void TFrmPsEstCaptura::GuardarReservado(int tipo) {
    TCapturaVenta& c = captura_;
    const bool cotizacion = TDocumentoReservado(tipo) == TDocumentoReservado::Cotizacion;
    // Totals are brought up to date first, so that the stored header carries them.
    TotalizarDocumento();
    if (!GrabarReservadoPantalla(tipo))
        return;
    // A blank format only skips the printing: the message is shown, and the document, already
    // stored, is closed like any other.
    const QString& formato = cotizacion ? DatosAlmacen.FormatoCotizacion : DatosAlmacen.FormatoSeparacion;
    if (!formato.trimmed().isEmpty()) {
        (cotizacion ? LlenarImpMayorCot : LlenarImpMayorSep)(*DMPrincipal, c.CdsMaestro, QStringLiteral("S"));
        (cotizacion ? LlenarImpImpuestosCot : LlenarImpImpuestosSep)(*DMPrincipal, c.CdsBases);
        // A failed print leaves the document stored: it is not offered again.
        ImprimirDesdePantalla(cotizacion ? u'Z' : u'P', 0, false);
    } else {
        MensajeDlg(cotizacion ? kSinFormatoCotizacion : kSinFormatoSeparacion, {}, mtInformation, mbOK);
    }
    // The quote flag lasts until the printing is over, while the layaway flag was lowered when
    // GrabarReservadoPantalla returned.
    if (cotizacion)
        c.EnCotizacion = false;
    ReiniciarDocumento();
}

void TFrmPsEstCaptura::GuardarCotizacion() { GuardarReservado(int(TDocumentoReservado::Cotizacion)); }

void TFrmPsEstCaptura::GuardarSeparacion() { GuardarReservado(int(TDocumentoReservado::Separacion)); }

// ---- Pole display while paying ------------------------------------------------------

void TFrmPsEstCaptura::MostrarTotalVisor(double monto) {
    if (!captura_.VisorActivo)
        return;
    const QString titulo = TituloPago ? TituloPago() : QString();
    const QString texto = TextoTotalVisor(monto);
    // A local flag is passed, so whatever the sending does to it ends with this call and
    // VisorActivo keeps its value. CopiarClienteSeleccionado passes VisorActivo itself.
    bool habilitado = true;
    if (DatosAlmacen.ComandoPole == 0)
        EnviarDisplayAlineado(habilitado, titulo, u'C', texto, u'C', DatosCaja.ParametrosVisor, 40);
    else if (DatosAlmacen.ComandoPole == 1)
        EnviarDisplay(habilitado, titulo, u'C', texto, u'C', DatosCaja.ParametrosVisor, 40, false);
}

// ---- Data update ----------------------------------------------------------------------

void TFrmPsEstCaptura::EjecutarActualizacionDatos() {
    // The capture sees the updated catalogs however the update ended.
    auto reabrir = qScopeGuard([this] {
        // The guard runs this in its destructor, and an exception that escaped from there would
        // end the program, so it is caught here.
        try {
            if (FrmPsEstArticulos)
                FrmPsEstArticulos->Lista().Refrescar();
            if (FrmPsEstServicios)
                FrmPsEstServicios->Lista().Abrir();
        } catch (const std::exception&) {
            MensajeDlg(kMensajeTransferenciaFallida, {}, mtError, mbOK);
        }
    });
    try {
        // The MostrarActualizaDatos hook comes first when it is set; the dialog runs only without
        // it.
        if (MostrarActualizaDatos)
            MostrarActualizaDatos();
        else if (FrmPsEstActualizaDatos)
            FrmPsEstActualizaDatos->exec();
    } catch (const std::exception&) {
        MensajeDlg(kMensajeTransferenciaFallida, {}, mtError, mbOK);
        // The focus and the pending gift are left alone after a failure, but the guard still
        // reloads the lists.
        return;
    }
    QApplication::processEvents();
    ui_->EdtCliente->setFocus();
    if (entrada_)
        entrada_->LimpiarObsequio();
}
