// Function code 12 on the capture screen: the total of the document and its
// tender, the quote and layaway saves, and the refund of a return or note
// (TFrmPsEstCaptura, declared in FrmPsEstCaptura.h; the decisions without
// widgets are in TotalDocumento.h).
#include "till/capture/FrmPsEstCaptura.h"

#include "ui_FrmPsEstCaptura.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "till/capture/DocumentoCaptura.h"
#include "till/capture/EntradaLinea.h"
#include "till/capture/FrmPsEstDtoTotal.h"
#include "till/capture/VisorBascula.h"
#include "till/core/ControlesCaja.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"
#include "till/printing/DatosImpresionCaja.h"
#include "till/tender/FrmPsEstInfoDomicilio.h"
#include "till/tender/FrmPsEstObservaciones.h"
#include "till/tender/FrmPsEstResumenFinal.h"
#include "till/tender/NumeracionCaja.h"
#include "till/tender/TotalDocumento.h"

#include <QLineEdit>

using datos::TClientDataSet;
using datos::TField;

namespace {

const QString kSinLineas = QStringLiteral("No se puede terminar la factura sin tener artículos o servicios");
const QString kPrecioCeroFactura = QStringLiteral("No es posible facturar artículos con precio cero. Revise.");
const QString kSinParametroDescuento = QStringLiteral(
    "No se definió el parámetro para el cálculo de descuentos.\rPor favor verifique en la cartilla de "
    "almacén en la pestaña Impuestos/Descuentos.");
const QString kPreguntaCotizacion = QStringLiteral("¿Desea guardar la cotización?");
const QString kPreguntaSeparacion = QStringLiteral("¿Desea guardar la separación de articulos?");
const QString kSinSerieNotas = QStringLiteral(
    "No se pueden elaborar devoluciones de prueba por que no se ha definido un consecutivo.\rPor favor verifique el "
    "consecutivo en la cartilla de cajas del Administrador POS.");
const QString kProblemaBonos = QStringLiteral("Problema con formato de bonos");

double Agregado(const TClientDataSet& d, const char* nombre, bool* nulo = nullptr) {
    const QVariant v = d.AggregateByName(QString::fromLatin1(nombre)).Value();
    if (nulo)
        *nulo = v.isNull();
    return v.isNull() ? 0 : v.toDouble();
}

void VaciarImpresionCotizacion() {
    if (DMPrincipal)
        datos::VaciarActivos(
            {&DMPrincipal->CdsImpMayorCot, &DMPrincipal->CdsImpDetalleCot, &DMPrincipal->CdsImpImpuestosCot});
}

void VaciarImpresionSeparacion() {
    if (DMPrincipal)
        datos::VaciarActivos(
            {&DMPrincipal->CdsImpMayorSep, &DMPrincipal->CdsImpDetalleSep, &DMPrincipal->CdsImpImpuestosSep});
}

}  // namespace

bool TFrmPsEstCaptura::HayPrecioCero() {
    entrada_->LimpiarObsequio();
    return ::HayPrecioCero(captura_.CdsDetalle);
}

void TFrmPsEstCaptura::CodigoTotalizar() {
    TCapturaVenta& c = captura_;
    TEntradaLinea& e = *entrada_;
    TClientDataSet& d = c.CdsDetalle;
    const QString editor = ui_->GrdCaptura->InplaceEditor()->text();
    const int modo = c.ModoCaptura;
    if (!editor.isEmpty() || d.IsEmpty() || d.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger() <= 1 ||
        PuertoLibre != 1 || !(modo == 0 || modo == 9 || modo == 10)) {
        // Enter on an empty cell stays where it is; a typed value is the
        // cell exit's.
        if (editor.trimmed().isEmpty() && (modo == 0 || modo == 1 || modo == 10))
            e.RetenerCelda = true;
        return;
    }
    bool sinValores = false;
    Agregado(d, "TOTAL_NETO", &sinValores);
    e.RetenerCelda = true;
    if (sinValores) {
        MensajeOpciones(kSinLineas, kTituloCaja, mtError, mbOK);
        return;
    }
    if (Agregado(d, "TOTAL_NETO") < 0 || Agregado(d, "TOTAL_CANTIDAD") < 0)
        TotalizarReembolso();
    else
        TotalizarVenta();
}

void TFrmPsEstCaptura::TotalizarVenta() {
    TCapturaVenta& c = captura_;
    TEntradaLinea& e = *entrada_;
    if (!DatosCajero.AfectarPuede2 && HayPrecioCero()) {
        MensajeOpciones(kPrecioCeroFactura, kTituloCaja, mtError, mbOK);
        VolverAGrilla();
        e.LimpiarObsequio();
        return;
    }
    if (DatosAlmacen.Si(QStringLiteral("OBSERVACIONES_FACTURA")) && FrmPsEstObservaciones)
        FrmPsEstObservaciones->exec();
    if (c.EnCotizacion) {
        TotalizarCotizacion();
        return;
    }
    if (c.EnSeparacion) {
        TotalizarSeparacion();
        return;
    }
    if (DatosAlmacen.Si(QStringLiteral("INFO_DOMICILIO")) && FrmPsEstInfoDomicilio)
        FrmPsEstInfoDomicilio->exec();
    if (DatosCajero.DescuentoTotal.trimmed() == QLatin1String("S") && c.ModoCaptura != 10 &&
        Agregado(c.CdsDetalle, "TOTAL_NETO") > 0) {
        if (!DatosVenta.DescuentosAdIva.trimmed().isEmpty()) {
            if (FrmPsEstDtoTotal)
                FrmPsEstDtoTotal->exec();
        } else {
            MensajeOpciones(kSinParametroDescuento, kTituloCaja, mtInformation, mbOK);
        }
    }
    try {
        AplicarRetencionesDocumento(c, TRetencionDocumento::Fuente);
        AplicarRetencionesDocumento(c, TRetencionDocumento::Ica);
    } catch (const plataforma::Error& error) {
        MensajeDlg(error.Mensaje(), kTituloCaja, mtError, mbOK);
        HabilitarControles(this, true, true, &c.CdsMaestro);
        return;
    }
    TotalizarDocumento();
    HabilitarControles(this, false, false, nullptr);
    e.LimpiarObsequio();
    TClientDataSet& m = c.CdsMaestro;
    MostrarTotalVisor(m.FieldByName(QStringLiteral("FaltaPorCancelar")).AsFloat());
    TFrmPsEstResumenFinal* tender = FrmPsEstResumenFinal;
    TResumenFinal& r = tender->Resumen();
    r.Almacen = DatosAlmacen.Codigo;
    r.NombreAlmacen = DatosAlmacen.Descripcion;
    r.DatosModalidadPago = DatosAlmacen.Si(QStringLiteral("DATOS_MODALIDAD_PAGO"));
    m.SetAutoCalcFields(true);
    tender->exec();
    if (tender->Tag != 1) {
        // Left without paying: the document stays open for more capture;
        // the gift of the last line is not offered while the grid comes back.
        e.OmitirPreguntaObsequio = true;
        VolverAGrilla();
        e.OmitirPreguntaObsequio = false;
        e.LimpiarObsequio();
        return;
    }
    m.SetAutoCalcFields(false);
    EntregaDespuesDeVenta();
    e.OmitirPreguntaObsequio = false;
    ReiniciarDocumento();
    if (DMPrincipal)
        datos::VaciarActivos({&DMPrincipal->CdsImpMayor, &DMPrincipal->CdsImpDetalle, &DMPrincipal->CdsImpImpuestos,
                              &DMPrincipal->CdsImpMayorDist, &DMPrincipal->CdsImpDetalleDist,
                              &DMPrincipal->CdsImpImpuestosDist});
    ui_->GrdCaptura->setEnabled(true);
    SaltarCelda(0);
}

// The capture enabled again and the grid's current cell entered again
// without moving. Its exit step is skipped: it would use up the hold code 12
// set for the Enter that brought it, and that Enter, still to reach the
// grid, would then move the cursor (a fresh document got a second, empty
// line, or the open one a new line after the tender was left).
void TFrmPsEstCaptura::VolverAGrilla() {
    HabilitarControles(this, true, false, &captura_.CdsMaestro);
    ui_->GrdCaptura->setFocus();
    SaltarCelda(0);
}

void TFrmPsEstCaptura::TotalizarCotizacion() {
    TCapturaVenta& c = captura_;
    switch (MensajeDlg(kPreguntaCotizacion, kTituloCaja, mtConfirmation, mbYes | mbNo | mbCancel)) {
    case mrYes:
        // Totals, save, print and the next document (or the quote kept on
        // screen when nothing was stored).
        GuardarCotizacion();
        break;
    case mrNo:
        ReiniciarDocumento();
        VaciarImpresionCotizacion();
        c.EnCotizacion = false;
        HabilitarControles(this, true, false, &c.CdsMaestro);
        entrada_->LimpiarObsequio();
        break;
    default: break;
    }
}

void TFrmPsEstCaptura::TotalizarSeparacion() {
    TCapturaVenta& c = captura_;
    if (MensajeDlg(kPreguntaSeparacion, kTituloCaja, mtConfirmation, mbOK | mbCancel) != mrOk) {
        ReiniciarDocumento();
        VaciarImpresionSeparacion();
        c.EnSeparacion = false;
        return;
    }
    GuardarSeparacion();
}

bool TFrmPsEstCaptura::NumerarNota() {
    TClientDataSet& m = captura_.CdsMaestro;
    TField& numero = m.FieldByName(QStringLiteral("NUMERO_FACTURA"));
    const bool pruebasFE = DatosCaja.PruebasFE.trimmed() == QLatin1String("S");
    if (!pruebasFE && DatosCaja.PruebasFEE.trimmed() != QLatin1String("S")) {
        const int tipo = m.FieldByName(QStringLiteral("TIPO_NOTA")).AsInteger();
        const qint32 caja = m.FieldByName(QStringLiteral("CAJA")).AsInteger();
        QString nuevo;
        if (tipo == 1)
            nuevo = SiguienteNumeroDevolucion(*DMPrincipal, RegRutas, caja);
        else if (tipo == 2)
            nuevo = SiguienteNumeroNotaAjuste(*DMPrincipal, RegRutas, caja);
        else
            return true;
        m.Edit();
        numero.SetAsString(nuevo);
        m.Post();
        return true;
    }
    const TSeriePruebas serie = LeerSeriePruebas(pruebasFE, true);
    if (serie.Consecutivo == 0) {
        MensajeDlg(kSinSerieNotas, kTituloCaja, mtError, mbOK);
        if (TerminarPrograma)
            TerminarPrograma();
        return false;
    }
    if (serie.Consecutivo > 0) {
        m.Edit();
        numero.SetAsString(serie.Prefijo + QString::number(serie.Consecutivo));
        m.Post();
    }
    return true;
}

void TFrmPsEstCaptura::TotalizarReembolso() {
    TCapturaVenta& c = captura_;
    TEntradaLinea& e = *entrada_;
    TClientDataSet& m = c.CdsMaestro;
    TotalizarDocumento();
    HabilitarControles(this, false, false, nullptr);
    e.LimpiarObsequio();
    m.SetAutoCalcFields(true);
    if (!MostrarDevolucion()) {
        VolverAGrilla();
        e.LimpiarObsequio();
        return;
    }
    bool grabada = false;
    const QString pendiente = m.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
    try {
        // A loaded return carries the returned invoice's number: the next
        // document computes its own instead of showing (and saving) that one.
        const bool delOrigen = pendiente == m.FieldByName(QStringLiteral("DOC_ORIGEN")).AsString();
        c.FijarNumeroPendiente(1, delOrigen ? QString() : pendiente);
        if (!NumerarNota())
            return;
        m.CheckBrowseMode();
        // A refused save tells its reason itself; the note stays on screen.
        grabada = GrabarDocumento(u'D');
    } catch (const plataforma::Error& error) {
        MensajeDlg(error.Mensaje(), kTituloCaja, mtError, mbOK);
    }
    if (grabada) {
        if (m.FieldByName(QStringLiteral("MODALIDAD5")).AsFloat() < 0 && DMPrincipal) {
            // Part of the refund paid in vouchers: the voucher slip.
            bool impreso = false;
            try {
                DMPrincipal->CdsImpBono.Close();
                DMPrincipal->CdsImpDetalleBono.Close();
                PrepararDatosImpresion(FormatosPreparados.Bono, DatosAlmacen.FormatoBono, u'B', u'K', u' ',
                                       &DMPrincipal->CdsImpBono, &DMPrincipal->CdsImpDetalleBono, nullptr);
                impreso = ImprimirDesdePantalla(u'B', 0, false);
            } catch (const plataforma::Error&) {
                impreso = false;
            }
            if (!impreso)
                MensajeOpciones(kProblemaBonos, kTituloCaja, mtError, mbOK);
        }
        m.SetAutoCalcFields(false);
        ReiniciarDocumento();
    } else {
        // The number the header had before the note's, so another try does
        // not keep the note's number for the next document.
        m.Edit();
        m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(pendiente);
        m.Post();
        VolverAGrilla();
    }
    e.LimpiarObsequio();
}
