// The capture screen's line and search function codes: the product and
// service lists, the deletion of a line, quantity and price entry, comment
// lines, the search among the lines, the capture style and the line's
// transaction discount (TFrmPsEstCaptura, declared in FrmPsEstCaptura.h).
// Their rules on the document are CodigosLinea.h; the line itself is built
// by the grid's cell exit (CapturaEntradaLineas.cpp).
#include "till/capture/FrmPsEstCaptura.h"

#include "ui_FrmPsEstCaptura.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "till/capture/CalculoLinea.h"
#include "till/capture/CodigosLinea.h"
#include "till/capture/Descuentos.h"
#include "till/capture/EntradaLinea.h"
#include "till/capture/FrmPsEstCalculoEmpaque.h"
#include "till/capture/FrmPsEstDtoTransaccion.h"
#include "till/capture/VisorBascula.h"
#include "till/core/ControlesCaja.h"
#include "till/core/FrmPsEstAutorizacionAdmin.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/lists/FrmPsEstArticulos.h"
#include "till/lists/FrmPsEstBusqueda.h"
#include "till/lists/FrmPsEstServicios.h"
#include "till/lists/ListasBusqueda.h"
#include "till/login/IngresoCaja.h"

using namespace datos;

bool EnTexto(const TDBCaptura& grid) {
    const TField* f = grid.SelectedField();
    return f && f->FieldName().compare(QLatin1String("TEXTO"), Qt::CaseInsensitive) == 0;
}

// ---- 3, 4, 5 and 11: the lists --------------------------------------------------------

void TFrmPsEstCaptura::CodigoBuscarProducto(int codigo) {
    // Opens the product list sorted for the code (3 reference, 4 name, other codes bar code) and
    // puts the chosen text in the line. Advancing a cell then lets the cell exit build the line,
    // so no product data is filled in here.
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
    // Mode 1 is the return of an item: DevolverLinea has already moved to the last line, so the
    // open-line check is waived.
    if (!LineaAbierta(l) && c.ModoCaptura != 1)
        return;
    const QString columna = codigo == 3   ? QStringLiteral("REFERENCIA")
                            : codigo == 4 ? QStringLiteral("NOMBRE")
                                          : QStringLiteral("CODIGO_BARRAS");
    TDBCaptura* g = ui_->GrdCaptura;
    const QString tecleado = g->InplaceEditor() ? g->InplaceEditor()->text() : QString();
    // The list goes back to the till's default column when it closes.
    lista.CampoOrdenAnterior = c.ColumnaBusquedaDefecto;
    if (c.ColumnaBusquedaActual != columna || lista.CampoOrden != columna)
        f->Ordenar(columna);
    // What was typed in the cell starts the search for codes 3 and 4; with code 5 the list opens
    // without it.
    if (codigo != 5 && !tecleado.isEmpty())
        f->BuscarTexto(tecleado);
    if (codigo == 4)
        l.Edit();
    f->exec();
    if (!lista.ArticuloSeleccionado)
        return;
    // Raised before the cell advances, because the cell exit needs it to take the list's current
    // product as chosen.
    entrada_->ProductoElegido = true;
    c.ColumnaBusquedaActual = lista.CampoOrden;
    l.Edit();
    // The text goes both to the field and to the open editor, so that the two agree when the cell
    // is left.
    l.FieldByName(QStringLiteral("TEXTO")).SetAsString(lista.TextoSeleccion);
    if (g->InplaceEditor())
        g->InplaceEditor()->setText(lista.TextoSeleccion);
    g->setFocus();
    g->AvanzarCelda(1);
}

// Follows the path of the product list: the choice reaches the cell exit through ServicioElegido,
// the fixed text Ser and CLASE 2. Layaways are turned away before the list is touched.
void TFrmPsEstCaptura::CodigoServicios() {
    TCapturaVenta& c = captura_;
    if (c.EnSeparacion) {
        InformarCaja(kMensajeServiciosSeparacion);
        return;
    }
    TListaServicios& lista = FrmPsEstServicios->Lista();
    if (lista.IBQyServicios.IsEmpty()) {
        InformarCaja(kMensajeSinServicios);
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
    entrada_->ServicioElegido = true;
    l.Edit();
    l.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("Ser"));
    l.FieldByName(QStringLiteral("CLASE")).SetAsInteger(2);
    TDBCaptura* g = ui_->GrdCaptura;
    if (g->InplaceEditor())
        g->InplaceEditor()->setText(QStringLiteral("Ser"));
    g->setFocus();
    g->AvanzarCelda(1);
}

// ---- 8: deleting a line ------------------------------------------------------------

void TFrmPsEstCaptura::CodigoEliminarLinea() {
    // Deletes the line or, where the store's setting does not allow deletion and the document is
    // not electronic, hands it to DevolverLinea, which offsets it with a negative copy. Quotes
    // have their own branch and layaways are refused.
    TCapturaVenta& c = captura_;
    if (!EnTexto(*ui_->GrdCaptura))
        return;
    TClientDataSet& l = c.CdsDetalle;
    const TRecalcularLinea recalcular = [this](const TRecalculoLinea& a) { RecalcularLinea(a); };
    // Shared by quotes and sales. It gives true only after the deletion has run, and the callers
    // refresh controls and totals on that alone. The print set is emptied so that it keeps no row
    // of the deleted line.
    auto eliminar = [&](TClientDataSet* impresion) {
        if (MensajeDlg(kPreguntaEliminarRegistro, kTituloCaja, mtConfirmation, mbYes | mbNo) != mrYes)
            return false;
        // A line that came from another one, with CONSECUTIVO_ORIGEN other than 0, cannot be
        // deleted by itself. Nothing has been changed yet at this point.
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
        // With 2 rows the deletion stops here, with 3 it goes on. The sale branch keeps the same
        // floor, written there as 2 or fewer.
        if (l.RecordCount() < 3) {
            InformarCaja(kMensajeCotizacionUnRegistro);
            return;
        }
        if (conCodigo && eliminar(DMPrincipal ? &DMPrincipal->CdsImpDetalleCot : nullptr))
            HabilitarControles(this, true, false, &c.CdsMaestro);
        return;
    }
    if (c.EnSeparacion) {
        InformarCaja(kMensajeDevolucionSeparacion);
        return;
    }
    ConfigurarDocumentoElectronico(u'S');
    // From here each way out lowers the flag, the hand-over to DevolverLinea included. The quote
    // and layaway branches return earlier and leave it as it was.
    auto finalizar = qScopeGuard([&c] { c.EsDocumentoElectronico = false; });
    if (!DatosAlmacen.Si(QStringLiteral("ELIMINAR_REGISTRO")) && !c.EsDocumentoElectronico) {
        DevolverLinea();
        return;
    }
    if (clase != 1 && clase != 2) {
        InformarCaja(kMensajeDevolucionComentario);
        return;
    }
    if (!conCodigo)
        return;
    if (l.RecordCount() <= 2) {
        InformarCaja(kMensajeUnSoloRegistro);
        return;
    }
    const int tipo = c.CdsMaestro.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger();
    TClientDataSet* impresion = nullptr;
    // Invoice types 2 and 3 use CdsImpDetalleDist, the others CdsImpDetalle. Without DMPrincipal
    // the pointer stays null and eliminar skips the emptying.
    if (DMPrincipal)
        impresion = tipo == 2 || tipo == 3 ? &DMPrincipal->CdsImpDetalleDist : &DMPrincipal->CdsImpDetalle;
    if (eliminar(impresion)) {
        TotalizarDocumento();
        HabilitarControles(this, true, true, &c.CdsMaestro);
        ui_->GrdCaptura->setFocus();
    }
}

// The return of the current line inside the document: a copy of it with the
// quantity negated, built by the cell exit in the returned-product sub-mode,
// or, on an empty line, the product list for the item returned.
void TFrmPsEstCaptura::DevolverLinea() {
    // The order matters: refuse what cannot be returned, enter mode 1, remember the source line,
    // place the list on its item, then let the cell exit build the copy on the last line. The
    // source is marked as returned only once the copy is found built, and every early end after
    // mode 1 is set gives that mode up.
    TCapturaVenta& c = captura_;
    TClientDataSet& l = c.CdsDetalle;
    TDBCaptura* g = ui_->GrdCaptura;
    auto error = [&l](const QString& mensaje) {
        MensajeOpciones(mensaje, kTituloCaja, mtError, mbOK);
        l.Last();
        l.Edit();
    };
    if (l.FieldByName(QStringLiteral("DEVUELTO")).AsString().trimmed() == QLatin1String("S")) {
        error(kMensajeYaDevuelto);
        return;
    }
    if (l.FieldByName(QStringLiteral("CANTIDAD")).AsFloat() < 0) {
        error(kMensajeRegistroDevolucion);
        return;
    }
    const int clase = l.FieldByName(QStringLiteral("CLASE")).AsInteger();
    if (clase == 3) {
        InformarCaja(kMensajeDevolucionComentarios);
        return;
    }
    entrada_->PrecioDevolucion = 0;
    FijarModoCaptura(1);
    l.Edit();
    if (l.FieldByName(QStringLiteral("FIRME")).AsString().trimmed() != QLatin1String("S") &&
        l.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).IsNull()) {
        // The item returned is looked for in the product list.
        l.FieldByName(QStringLiteral("PUNTUAL")).SetAsString(QStringLiteral("N"));
        l.Last();
        l.Edit();
        const QString columna = c.ColumnaBusquedaActual;
        CodigoBuscarProducto(columna == QLatin1String("REFERENCIA") ? 3 : columna == QLatin1String("NOMBRE") ? 4 : 5);
        // Mode 1 still standing means nothing took the document out of it, for instance a list
        // closed without a choice, so normal entry is restored.
        if (c.ModoCaptura == 1)
            FijarModoCaptura(0);
        return;
    }
    // Negative quantities were refused above, so this catches 0, which leaves nothing to return.
    if (l.FieldByName(QStringLiteral("CANTIDAD")).AsFloat() <= 0) {
        FijarModoCaptura(0);
        return;
    }
    // Copied out now, because the cursor leaves this line before the copy is built.
    const TLineaDevuelta devuelta = TomarLineaDevuelta(l);
    entrada_->PrecioDevolucion = devuelta.VrUnitario;
    // The list stands on the item, which the cell exit takes as chosen.
    bool hallado = false;
    QString texto;
    if (clase == 2) {
        TListaServicios& servicios = FrmPsEstServicios->Lista();
        hallado = servicios.IBQyServicios.Locate(QStringLiteral("CODIGO"), {devuelta.Codigo});
        texto = QStringLiteral("Ser");
        entrada_->ServicioElegido = hallado;
    } else {
        TListaArticulos& articulos = FrmPsEstArticulos->Lista();
        hallado =
            articulos.CdsArticulos.Locate(QStringLiteral("CODIGO;SUBCODIGO"), {devuelta.Codigo, devuelta.Subcodigo});
        if (hallado) {
            const TDataSet& p = articulos.CdsArticulos;
            QString columna = QStringLiteral("CODIGO_BARRAS");
            // Takes the first of bar code, reference and name that is not blank. With a blank bar
            // code and the reference A12, columna ends as REFERENCIA and texto as A12.
            for (const char* n : {"CODIGO_BARRAS", "REFERENCIA", "NOMBRE"}) {
                columna = QString::fromLatin1(n);
                texto = p.FieldByName(columna).AsString().trimmed();
                if (!texto.isEmpty())
                    break;
            }
            if (articulos.CampoOrden != columna)
                FrmPsEstArticulos->Ordenar(columna);
            // Located again because sorting can move the list off the item.
            articulos.CdsArticulos.Locate(QStringLiteral("CODIGO;SUBCODIGO"), {devuelta.Codigo, devuelta.Subcodigo});
            c.ColumnaBusquedaActual = articulos.CampoOrden;
            entrada_->ProductoElegido = true;
        }
    }
    if (!hallado) {
        FijarModoCaptura(0);
        return;
    }
    l.Last();
    l.Edit();
    // Remembered so that the new line can be found again by its number, wherever the cell exit
    // leaves the cursor.
    const int nueva = l.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
    PrepararLineaDevuelta(l, devuelta);
    l.FieldByName(QStringLiteral("TEXTO")).SetAsString(texto);
    if (g->InplaceEditor())
        g->InplaceEditor()->setText(texto);
    g->setFocus();
    g->AvanzarCelda(1);
    // Both marks serve a single cell exit; left up, they could make the next typed text pass for a
    // choice from a list.
    entrada_->ProductoElegido = false;
    entrada_->ServicioElegido = false;
    // A copy refused (the return limit) leaves the line it came from as it was.
    TClientDataSet& d = c.CdsDetalle;
    bool construida = false;
    // The copy counts as built only with a concept code and a negative quantity: for a source of 3
    // units, -3 with a code passes, while a line still without a code fails.
    if (d.Locate(QStringLiteral("CONSECUTIVO"), {nueva}))
        construida = !d.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).IsNull() &&
                     d.FieldByName(QStringLiteral("CANTIDAD")).AsFloat() < 0;
    if (!construida) {
        if (c.ModoCaptura == 1)
            FijarModoCaptura(0);
        d.Last();
        d.Edit();
        return;
    }
    MarcarLineaDevuelta(c, devuelta);
    const TRecalcularLinea recalcular = [this](const TRecalculoLinea& a) { RecalcularLinea(a); };
    // The source is marked first, then the lines are recalculated, and the totals come last so
    // that they add up the new values.
    RecalcularTrasDevolucion(c, recalcular);
    TotalizarDocumento();
    d.Edit();
    HabilitarControles(this, true, false, &c.CdsMaestro);
    entrada_->ObsequioPendiente = {};
}

// ---- 13 and 28: quantity and price -------------------------------------------------

void TFrmPsEstCaptura::CodigoCantidad() {
    TCapturaVenta& c = captura_;
    if (const QString r = RechazoCantidad(c); !r.isEmpty()) {
        InformarCaja(r);
        return;
    }
    // The right is tested again after the authorization, since a granted one need not include the
    // change of quantity.
    if (!DatosCajero.AfectarPuede0 && (!AutorizarCambiosValores() || !DatosCajero.AfectarPuede0))
        return;
    TClientDataSet& l = c.CdsDetalle;
    const int clase = l.FieldByName(QStringLiteral("CLASE")).AsInteger();
    if (clase != 1 && clase != 2)
        return;
    TDBCaptura* g = ui_->GrdCaptura;
    if (l.FieldByName(QStringLiteral("UTILIZA_EMPAQUE")).AsString().trimmed() == QLatin1String("S")) {
        const TRecalcularLinea recalcular = [this](const TRecalculoLinea& a) { RecalcularLinea(a); };
        TFrmPsEstCalculoEmpaque empaque(c, recalcular, g, this);
        empaque.exec();
        return;
    }
    l.Edit();
    // The bases are updated while the line still holds its old quantity, before the cell is opened
    // for the change.
    ActualizarBasesLinea(QStringLiteral("R"), l, c.CdsBases, c.CdsKit);
    FijarModoCaptura(6);
    FijarColumnaEditable(1, true);
    g->setFocus();
    g->AvanzarCelda(1);
    if (g->InplaceEditor())
        g->InplaceEditor()->selectAll();
}

// Takes the same course as CodigoCantidad, with the price right and mode 7 in place of mode 6.
void TFrmPsEstCaptura::CodigoPrecio() {
    TCapturaVenta& c = captura_;
    if (const QString r = RechazoPrecio(c); !r.isEmpty()) {
        InformarCaja(r);
        return;
    }
    if (!c.PrecioEditable && (!AutorizarCambiosValores() || !c.PrecioEditable))
        return;
    TClientDataSet& l = c.CdsDetalle;
    if (!LineaConArticulo(l))
        return;
    const std::vector<TColumna>& columnas = modelo_->Columnas();
    // The index is checked before it is used: with 5 columns, 0 to 4 pass, while 5 and -1 are
    // refused. The column found must also be VR_UNITARIO, or a cell other than the price would be
    // opened.
    if (columnaPrecio_ < 0 || columnaPrecio_ >= int(columnas.size()) ||
        columnas.at(size_t(columnaPrecio_)).FieldName.compare(QLatin1String("VR_UNITARIO"), Qt::CaseInsensitive) != 0) {
        InformarCaja(kMensajeColumnaPrecio);
        return;
    }
    l.Edit();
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
    // RechazoComentario answers in two ways: a text is shown as the reason for the refusal, while
    // vacio ends the code without a message.
    TCapturaVenta& c = captura_;
    bool vacio = false;
    if (const QString r = RechazoComentario(c, vacio); !r.isEmpty()) {
        InformarCaja(r);
        return;
    }
    if (vacio)
        return;
    // Only a line whose FIRME is N can turn into a comment; an empty field stops it too.
    if (c.CdsDetalle.FieldByName(QStringLiteral("FIRME")).AsString().trimmed() != QLatin1String("N"))
        return;
    // A comment has no quantity or price to type, so the columns this cashier could edit are
    // closed.
    if (DatosCajero.AfectarPuede0)
        FijarColumnaEditable(1, false);
    if (c.PrecioEditable)
        FijarColumnaEditable(columnaPrecio_, false);
    MarcarComentario(c);
    MostrarModoCaptura();
}

// With 9 rows the message appears, with 10 the search opens. Mode 2 is set before the dialog runs
// and is taken back here only when the dialog closes with Tag 0.
void TFrmPsEstCaptura::CodigoBuscarRegistro() {
    TCapturaVenta& c = captura_;
    if (c.CdsDetalle.RecordCount() < 10) {
        InformarCaja(kMensajeBusquedaMinima);
        return;
    }
    FijarModoCaptura(2);
    TFrmPsEstBusqueda busqueda(this, c.CdsDetalle);
    busqueda.exec();
    if (busqueda.Tag == 0)
        FijarModoCaptura(0);
}

// ---- 29: the capture style ----------------------------------------------------------

void TFrmPsEstCaptura::CodigoEstiloCaptura() {
    TCapturaVenta& c = captura_;
    // Either right is enough. The authorization is judged by the rights it leaves behind, not by
    // its return value.
    if (!DatosCajero.AfectarPuede0 && !c.PrecioEditable) {
        AutorizarCambiosValores();
        if (!DatosCajero.AfectarPuede0 && !c.PrecioEditable)
            return;
    }
    const bool conValores = !c.CapturaConValores;
    // The new style is stored for the cashier before it is applied. If CapturaConValores was
    // false, conValores is true, 1 is stored, and the columns the cashier has a right to are
    // opened.
    GuardarColumnaCaptura(cajero_, conValores ? u'1' : u'0');
    if (DatosCajero.AfectarPuede0)
        FijarColumnaEditable(1, conValores);
    if (c.PrecioEditable)
        FijarColumnaEditable(columnaPrecio_, conValores);
    c.CapturaConValores = conValores;
    if (c.ModoCaptura == 0)
        MostrarModoCaptura();
}

// ---- 35: the line's transaction discount --------------------------------------------

void TFrmPsEstCaptura::CodigoDescuentoLinea() {
    TCapturaVenta& c = captura_;
    if (const QString r = RechazoDescuentoTransaccion(c, DatosCajero.DescuentoTran); !r.isEmpty()) {
        InformarCaja(r);
        return;
    }
    const TRecalcularLinea recalcular = [this](const TRecalculoLinea& a) { RecalcularLinea(a); };
    // Runs before the parameter check, so it has had its effect even when that check ends the
    // code.
    QuitarDescuentoLinea(c, recalcular);
    if (DatosVenta.DescuentosAdIva.isEmpty()) {
        InformarCaja(kMensajeSinParametroDescuento);
        return;
    }
    c.CdsDetalle.Edit();
    FrmPsEstDtoTransaccion->exec();
    c.CdsDetalle.Edit();
    entrada_->ObsequioPendiente = {};
    HabilitarControles(this, true, true, &c.CdsMaestro);
    TDBCaptura* g = ui_->GrdCaptura;
    g->setFocus();
    if (g->InplaceEditor())
        g->InplaceEditor()->selectAll();
}

// ---- 34: the scale's weight -----------------------------------------------------------

void TFrmPsEstCaptura::CodigoPeso() {
    TCapturaVenta& c = captura_;
    TDBCaptura* g = ui_->GrdCaptura;
    const TField* f = g->SelectedField();
    // The reading is written to CANTIDAD, so the code acts only while that column is the selected
    // one.
    if (!f || f->FieldName().compare(QLatin1String("CANTIDAD"), Qt::CaseInsensitive) != 0)
        return;
    TClientDataSet& l = c.CdsDetalle;
    l.Edit();
    const double peso = entrada_->Pesar ? entrada_->Pesar() : LeerPeso();
    l.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(peso);
    // A weight of 0 is treated as still pending: the mark goes up and the message stays in view,
    // so the code can be run again. Any other value clears both, moves on and closes the port.
    if (peso != 0) {
        c.LecturaPesoPendiente = false;
        ui_->LbMensaje3->hide();
        FijarColumnaEditable(0, true);
        g->AvanzarCelda(1);
        CerrarPuerto(false);
        return;
    }
    c.LecturaPesoPendiente = true;
    FijarColumnaEditable(0, false);
    // The message strip's layout places it by the sub-mode caption.
    ui_->LbMensaje3->show();
}
