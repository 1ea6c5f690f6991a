// The capture screen's line and search function codes: the product and
// service lists, the deletion of a line, quantity and price entry, comment
// lines, the search among the lines, the capture style and the line's
// transaction discount (TFrmPsEstCaptura, declared in FrmPsEstCaptura.h).
// Their rules on the document are CodigosLinea.h; the line itself is built
// by the grid's cell exit (FrmPsEstCapturaLineas.cpp).
#include "till/FrmPsEstCaptura.h"

#include "ui_FrmPsEstCaptura.h"

#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "common/forms/DBCaptura.h"
#include "till/CalculoLinea.h"
#include "till/CodigosLinea.h"
#include "till/ControlesCaja.h"
#include "till/Descuentos.h"
#include "till/EntradaLinea.h"
#include "till/FrmPsEstArticulos.h"
#include "till/FrmPsEstAutorizacionAdmin.h"
#include "till/FrmPsEstBusqueda.h"
#include "till/FrmPsEstCalculoEmpaque.h"
#include "till/FrmPsEstDtoTransaccion.h"
#include "till/FrmPsEstServicios.h"
#include "till/IngresoCaja.h"
#include "till/ListasBusqueda.h"
#include "till/RegistroCaja.h"
#include "till/UntPsEstDMPrincipal.h"
#include "till/UntPsEstFunciones.h"

using namespace datos;

namespace {

void Informar(const QString& mensaje) { MensajeOpciones(mensaje, kTituloCaja, mtInformation, mbOK); }

// Leaves a row that is already in edit or insert alone, so callers can write fields without
// checking the state first.
void Editar(TDataSet& ds) {
    if (ds.State() != dsEdit && ds.State() != dsInsert)
        ds.Edit();
}

// False as well when the grid has no selected field.
bool EnTexto(const TDBCaptura& grid) {
    const TField* f = grid.SelectedField();
    return f && f->FieldName().compare(QLatin1String("TEXTO"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// ---- 3, 4, 5 and 11: the lists --------------------------------------------------------

void TFrmPsEstCaptura::CodigoBuscarProducto(int codigo) {
    TCapturaVenta& c = captura_;
    TFrmPsEstArticulos* f = FrmPsEstArticulos;
    TListaArticulos& lista = f->Lista();
    if (lista.CdsArticulos.IsEmpty()) {
        MensajeOpciones(kMensajeSinArticulos, kTituloCaja, mtWarning, mbOK);
        return;
    }
    if (c.ModoCaptura != 0 && c.ModoCaptura != 1 && c.ModoCaptura != 8)
        return;
    TClientDataSet& l = c.CdsDetalle;
    // Mode 1 may open the list without an open line; modes 0 and 8 need one.
    if (!LineaAbierta(l) && c.ModoCaptura != 1)
        return;
    // Code 3 searches by reference and 4 by name; the remaining codes fall to the bar code.
    const QString columna = codigo == 3   ? QStringLiteral("REFERENCIA")
                            : codigo == 4 ? QStringLiteral("NOMBRE")
                                          : QStringLiteral("CODIGO_BARRAS");
    TDBCaptura* g = ui_->GrdCaptura;
    // Text still being typed is in the cell's editor and not yet in the field, so it is read from
    // there.
    const QString tecleado = g->InplaceEditor() ? g->InplaceEditor()->text() : QString();
    // The list goes back to the till's default column when it closes.
    lista.CampoOrdenAnterior = c.ColumnaBusquedaDefecto;
    // Sorting is skipped only when both the document's column and the list's own order already
    // match.
    if (c.ColumnaBusquedaActual != columna || lista.CampoOrden != columna)
        f->Ordenar(columna);
    // Code 5 opens the list without looking up what was typed.
    if (codigo != 5 && !tecleado.isEmpty())
        f->BuscarTexto(tecleado);
    if (codigo == 4)
        Editar(l);
    f->exec();
    if (!lista.ArticuloSeleccionado)
        return;
    // The line is not built here. The flag makes ResolverDescripcion take the list's current
    // product without resolving the text, once AvanzarCelda leaves the cell.
    entrada_->ProductoElegido = true;
    c.ColumnaBusquedaActual = lista.CampoOrden;
    Editar(l);
    l.FieldByName(QStringLiteral("TEXTO")).SetAsString(lista.TextoSeleccion);
    // The open editor gets the same text as the field, so the two agree when the cell is left.
    if (g->InplaceEditor())
        g->InplaceEditor()->setText(lista.TextoSeleccion);
    g->setFocus();
    g->AvanzarCelda(1);
}

void TFrmPsEstCaptura::CodigoServicios() {
    TCapturaVenta& c = captura_;
    if (c.EnSeparacion) {
        Informar(kMensajeServiciosSeparacion);
        return;
    }
    TListaServicios& lista = FrmPsEstServicios->Lista();
    if (lista.IBQyServicios.IsEmpty()) {
        Informar(kMensajeSinServicios);
        return;
    }
    TClientDataSet& l = c.CdsDetalle;
    if (!LineaAbierta(l))
        return;
    // Services have no reference: they keep their own order then.
    if (c.ColumnaBusquedaDefecto != QLatin1String("REFERENCIA"))
        FrmPsEstServicios->OrdenarServicios(c.ColumnaBusquedaDefecto);
    FrmPsEstServicios->exec();
    if (!lista.ServicioSeleccionado)
        return;
    // With this flag up ResolverDescripcion goes straight to its service branch and does not call
    // Resolver.
    entrada_->ServicioElegido = true;
    Editar(l);
    // The cell needs some text, because ResolverDescripcion refuses an empty one before it looks
    // at the flag.
    l.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("Ser"));
    // The cell exit does not resolve rows of class 3; class 2 is the one a service line carries.
    l.FieldByName(QStringLiteral("CLASE")).SetAsInteger(2);
    TDBCaptura* g = ui_->GrdCaptura;
    if (g->InplaceEditor())
        g->InplaceEditor()->setText(QStringLiteral("Ser"));
    g->setFocus();
    g->AvanzarCelda(1);
}

// ---- 8: deleting a line ------------------------------------------------------------

void TFrmPsEstCaptura::CodigoEliminarLinea() {
    TCapturaVenta& c = captura_;
    if (!EnTexto(*ui_->GrdCaptura))
        return;
    TClientDataSet& l = c.CdsDetalle;
    const TRecalcularLinea recalcular = [this](const TRecalculoLinea& a) { RecalcularLinea(a); };
    // Shared by quotations and sales. It returns true only when the line was really deleted, so
    // callers refresh the screen just in that case. The print dataset may be null.
    auto eliminar = [&](TClientDataSet* impresion) {
        if (MensajeDlg(kPreguntaEliminarRegistro, kTituloCaja, mtConfirmation, mbYes | mbNo) != mrYes)
            return false;
        // A line with a CONSECUTIVO_ORIGEN other than 0 hangs from another line and cannot be
        // deleted by itself.
        if (l.FieldByName(QStringLiteral("CONSECUTIVO_ORIGEN")).AsInteger() != 0) {
            MensajeDlg(kMensajeEliminarObsequio, kTituloCaja, mtInformation, mbOK);
            return false;
        }
        if (impresion && impresion->Active())
            impresion->EmptyDataSet();
        EliminarLineaCaptura(c, recalcular);
        entrada_->ObsequioPendiente = {};
        return true;
    };
    const int clase = l.FieldByName(QStringLiteral("CLASE")).AsInteger();
    const bool conCodigo = !l.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).IsNull();
    if (c.EnCotizacion) {
        if (clase != 1 && clase != 2)
            return;
        // The count includes the entry row: 2 rows are one real line plus that row and are
        // refused, while 3 rows leave one line after the deletion.
        if (l.RecordCount() < 3) {
            Informar(kMensajeCotizacionUnRegistro);
            return;
        }
        if (conCodigo && eliminar(DMPrincipal ? &DMPrincipal->CdsImpDetalleCot : nullptr))
            HabilitarControles(this, true, false, &c.CdsMaestro);
        return;
    }
    if (c.EnSeparacion) {
        Informar(kMensajeDevolucionSeparacion);
        return;
    }
    ConfigurarDocumentoElectronico(u'S');
    // The guard lowers the flag when the function is left, after a later refusal as well as after
    // a deletion. TotalizarDocumento below therefore still runs before the flag is lowered.
    auto finalizar = qScopeGuard([&c] { c.EsDocumentoElectronico = false; });
    if (!DatosAlmacen.Si(QStringLiteral("ELIMINAR_REGISTRO")) && !c.EsDocumentoElectronico) {
        // The return of the line inside the document is not built yet.
        finalizar.dismiss();
        FuncionNoDisponible();
        return;
    }
    if (clase != 1 && clase != 2) {
        Informar(kMensajeDevolucionComentario);
        return;
    }
    if (!conCodigo)
        return;
    // The same limit as for quotations: at least one real line must remain beside the entry row.
    if (l.RecordCount() <= 2) {
        Informar(kMensajeUnSoloRegistro);
        return;
    }
    const int tipo = c.CdsMaestro.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger();
    TClientDataSet* impresion = nullptr;
    // Invoice types 2 and 3 print from CdsImpDetalleDist and the others from CdsImpDetalle, so the
    // dataset emptied has to match the type.
    if (DMPrincipal)
        impresion = tipo == 2 || tipo == 3 ? &DMPrincipal->CdsImpDetalleDist : &DMPrincipal->CdsImpDetalle;
    if (eliminar(impresion)) {
        TotalizarDocumento();
        HabilitarControles(this, true, true, &c.CdsMaestro);
        ui_->GrdCaptura->setFocus();
    }
}

// ---- 13 and 28: quantity and price -------------------------------------------------

void TFrmPsEstCaptura::CodigoCantidad() {
    TCapturaVenta& c = captura_;
    if (const QString r = RechazoCantidad(c); !r.isEmpty()) {
        Informar(r);
        return;
    }
    // A positive answer from the authorisation is not enough: the permission is read again
    // afterwards and must be up. GrdCapturaCellExit calls RestaurarPermisoTemporal, so a temporary
    // grant covers this entry only.
    if (!DatosCajero.AfectarPuede0 && (!AutorizarCambiosValores() || !DatosCajero.AfectarPuede0))
        return;
    TClientDataSet& l = c.CdsDetalle;
    const int clase = l.FieldByName(QStringLiteral("CLASE")).AsInteger();
    if (clase != 1 && clase != 2)
        return;
    TDBCaptura* g = ui_->GrdCaptura;
    // Lines sold by package get their quantity from the dialog, so the cell is not opened for
    // typing.
    if (l.FieldByName(QStringLiteral("UTILIZA_EMPAQUE")).AsString().trimmed() == QLatin1String("S")) {
        const TRecalcularLinea recalcular = [this](const TRecalculoLinea& a) { RecalcularLinea(a); };
        TFrmPsEstCalculoEmpaque empaque(c, recalcular, g, this);
        empaque.exec();
        return;
    }
    Editar(l);
    // This runs while the line still holds its old quantity; the new one is typed only after the
    // cursor has moved.
    ActualizarBasesLinea(QStringLiteral("R"), l, c.CdsBases, c.CdsKit);
    // Mode 6 must be set before the cursor moves: GrdCapturaCellExit then leaves the description
    // alone instead of resolving its code again.
    FijarModoCaptura(6);
    FijarColumnaEditable(1, true);
    g->setFocus();
    g->AvanzarCelda(1);
    // With the old quantity selected, the first key typed replaces it.
    if (g->InplaceEditor())
        g->InplaceEditor()->selectAll();
}

void TFrmPsEstCaptura::CodigoPrecio() {
    TCapturaVenta& c = captura_;
    if (const QString r = RechazoPrecio(c); !r.isEmpty()) {
        Informar(r);
        return;
    }
    // As with the quantity, the permission itself is checked again after the authorisation.
    if (!c.PrecioEditable && (!AutorizarCambiosValores() || !c.PrecioEditable))
        return;
    TClientDataSet& l = c.CdsDetalle;
    if (!LineaConArticulo(l))
        return;
    const std::vector<TColumna>& columnas = modelo_->Columnas();
    // The index is checked against the grid's present columns before anything is unlocked, since a
    // stale one would open another column for typing. With 8 columns, 0 to 7 are in range, while
    // -1 and 8 are refused; the column must also be VR_UNITARIO.
    if (columnaPrecio_ < 0 || columnaPrecio_ >= int(columnas.size()) ||
        columnas.at(size_t(columnaPrecio_)).FieldName.compare(QLatin1String("VR_UNITARIO"), Qt::CaseInsensitive) != 0) {
        Informar(kMensajeColumnaPrecio);
        return;
    }
    Editar(l);
    // The bases are brought up to date before the price can change, just as for the quantity.
    ActualizarBasesLinea(QStringLiteral("R"), l, c.CdsBases, c.CdsKit);
    FijarModoCaptura(7);
    FijarColumnaEditable(columnaPrecio_, true);
    TDBCaptura* g = ui_->GrdCaptura;
    g->setFocus();
    g->AvanzarCelda(1);
    if (g->InplaceEditor())
        g->InplaceEditor()->selectAll();
}

// ---- 17 and 22: comments and the search among the lines ------------------------------

void TFrmPsEstCaptura::CodigoComentario() {
    TCapturaVenta& c = captura_;
    bool vacio = false;
    if (const QString r = RechazoComentario(c, vacio); !r.isEmpty()) {
        Informar(r);
        return;
    }
    // This refusal is silent, unlike the one above, which carries a message.
    if (vacio)
        return;
    // Only a line whose FIRME is N can become a comment; a blank value is refused too.
    if (c.CdsDetalle.FieldByName(QStringLiteral("FIRME")).AsString().trimmed() != QLatin1String("N"))
        return;
    // A comment takes neither quantity nor price, so both columns are locked again. Without the
    // matching permission the column is left as it is.
    if (DatosCajero.AfectarPuede0)
        FijarColumnaEditable(1, false);
    if (c.PrecioEditable)
        FijarColumnaEditable(columnaPrecio_, false);
    MarcarComentario(c);
    MostrarModoCaptura();
}

void TFrmPsEstCaptura::CodigoBuscarRegistro() {
    TCapturaVenta& c = captura_;
    // With 9 rows the search is refused; with 10 it opens.
    if (c.CdsDetalle.RecordCount() < 10) {
        Informar(kMensajeBusquedaMinima);
        return;
    }
    // While mode 2 lasts, leaving the description cell does not resolve its text as a code.
    FijarModoCaptura(2);
    TFrmPsEstBusqueda busqueda(this, c.CdsDetalle);
    busqueda.exec();
    // With another Tag mode 2 stays on, and the next exit from the description cell puts it back
    // to 0.
    if (busqueda.Tag == 0)
        FijarModoCaptura(0);
}

// ---- 29: the capture style ----------------------------------------------------------

void TFrmPsEstCaptura::CodigoEstiloCaptura() {
    TCapturaVenta& c = captura_;
    // Either permission is enough to change the style. The answer of the authorisation is not
    // used; the permissions are read again instead.
    if (!DatosCajero.AfectarPuede0 && !c.PrecioEditable) {
        AutorizarCambiosValores();
        if (!DatosCajero.AfectarPuede0 && !c.PrecioEditable)
            return;
    }
    // The code works as a switch. From false, conValores becomes true, '1' is stored for the
    // cashier and the permitted columns are unlocked; the next use stores '0' and locks them.
    const bool conValores = !c.CapturaConValores;
    GuardarColumnaCaptura(cajero_, conValores ? u'1' : u'0');
    // A column follows the new style only if its own permission is up, so a cashier allowed to
    // change prices but not quantities sees just the price column change.
    if (DatosCajero.AfectarPuede0)
        FijarColumnaEditable(1, conValores);
    if (c.PrecioEditable)
        FijarColumnaEditable(columnaPrecio_, conValores);
    c.CapturaConValores = conValores;
    // In another mode the label belongs to the entry in progress and is left as it is.
    if (c.ModoCaptura == 0)
        MostrarModoCaptura();
}

// ---- 35: the line's transaction discount --------------------------------------------

void TFrmPsEstCaptura::CodigoDescuentoLinea() {
    TCapturaVenta& c = captura_;
    if (const QString r = RechazoDescuentoTransaccion(c, DatosCajero.DescuentoTran); !r.isEmpty()) {
        Informar(r);
        return;
    }
    const TRecalcularLinea recalcular = [this](const TRecalculoLinea& a) { RecalcularLinea(a); };
    // A discount already on the line comes off first, so the dialog starts from the line without
    // it.
    QuitarDescuentoLinea(c, recalcular);
    if (DatosVenta.DescuentosAdIva.isEmpty()) {
        Informar(kMensajeSinParametroDescuento);
        return;
    }
    Editar(c.CdsDetalle);
    FrmPsEstDtoTransaccion->exec();
    // The dialog may have posted the row; if it is still being edited, this changes nothing.
    Editar(c.CdsDetalle);
    entrada_->ObsequioPendiente = {};
    HabilitarControles(this, true, true, &c.CdsMaestro);
    TDBCaptura* g = ui_->GrdCaptura;
    g->setFocus();
    if (g->InplaceEditor())
        g->InplaceEditor()->selectAll();
}
