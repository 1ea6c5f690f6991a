// Function codes 37 (the customer's layaways) and 39 (a debit note to an
// e-invoice) of the sale-capture screen.
#include "till/FrmPsEstCaptura.h"

#include "common/FncQuorvi.h"
#include "till/FrmPsEstLstSeparacion.h"
#include "till/FrmPsEstNotaDebitoFactura.h"
#include "till/UntPsEstDMPrincipal.h"
#include "ui_FrmPsEstCaptura.h"

// Fills the layaway dialog's data from the store record and the open sale's header, then gives it
// the store and station databases and the live captura_, so the dialog works on the sale itself
// and not on a copy.
void TFrmPsEstCaptura::CodigoSeparaciones() {
    // Any route type other than C stops here with a message, before the dialog is built.
    if (RegRutas.Tipo != u'C') {
        MensajeDlg(kMensajeSeparacionSinRed, QString(), mtInformation, mbOK);
        return;
    }
    TFrmPsEstLstSeparacion lista(this);
    // d refers to the dialog's own Datos, so each assignment below fills the dialog directly and
    // must come before it is shown.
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
    // A missing column gives format 0.
    d.Formato = DatosAlmacen.Columnas.value(QStringLiteral("FORMATO_ANTICIPO_SEPARACION")).toInt();
    lista.EnRed = true;
    lista.Tienda = &DMPrincipal->IBDtbAdmin;
    lista.Estacion = &DMPrincipal->IBDtbEstacion;
    lista.Captura = &captura_;
    lista.Recalcular = [this](const TRecalculoLinea& a) { RecalcularLinea(a); };
    // A MostrarDialogoCodigo that is set takes the place of exec, here and in CodigoNotaDebito.
    if (MostrarDialogoCodigo)
        MostrarDialogoCodigo(lista);
    else
        lista.exec();
}

void TFrmPsEstCaptura::CodigoNotaDebito() {
    TFrmPsEstNotaDebitoFactura nota(captura_, this);
    if (MostrarDialogoCodigo)
        MostrarDialogoCodigo(nota);
    else
        nota.exec();
    // With any Tag but 1 the capture screen keeps its label and customer box as they were.
    if (nota.Tag != 1)
        return;
    ui_->Label1->setText(kEtiquetaNotaDebito);
    ui_->EdtCliente->setText(captura_.CdsMaestro.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString());
    ui_->EdtCliente->setEnabled(false);
}
