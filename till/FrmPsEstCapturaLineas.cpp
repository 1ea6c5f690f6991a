// Line entry on the capture screen: the description cell's exit resolves the
// typed code through TEntradaLinea (EntradaLinea.h) and this file opens what
// the resolution needs on screen (the product list, the price prompts, the
// serial number, the administrator's authorisation).
#include "till/FrmPsEstCaptura.h"

#include "ui_FrmPsEstCaptura.h"

#include "till/EntradaLinea.h"
#include "till/FrmPsEstArticulos.h"
#include "till/FrmPsEstAutorizacionAdmin.h"
#include "till/FrmPsEstPrecioLinea.h"
#include "till/FrmPsEstSerialArticulo.h"
#include "till/FrmPsEstServicios.h"
#include "till/IngresoCaja.h"
#include "till/ListasBusqueda.h"
#include "till/UntPsEstDMPrincipal.h"

#include "common/FncQuorvi.h"
#include "common/forms/DBCaptura.h"

#include <QApplication>

using datos::TDataSet;
using datos::TField;

// Both list forms must exist before this call, because the resolver is built on their lists. The
// function codes that use entrada_ without checking it rely on this having run.
void TFrmPsEstCaptura::InstalarEntradaLinea() {
    entrada_ = std::make_unique<TEntradaLinea>(captura_, FrmPsEstArticulos->Lista(), FrmPsEstServicios->Lista());
    // The value is overwritten even when the dialog is cancelled, so callers must go by the
    // returned bool. The callbacks below hold their own copies of this helper, as the local one
    // ends with this method.
    auto precio = [this](auto& dialogo, double& valor) {
        const bool aceptado = dialogo.exec() == QDialog::Accepted;
        valor = dialogo.Valor().ADouble();
        return aceptado;
    };
    entrada_->PedirPrecioFE = [this, precio](double& valor) {
        // Only while the cashier is on the grid.
        if (!ui_->GrdCaptura->hasFocus() && QApplication::focusWidget() != ui_->GrdCaptura->InplaceEditor())
            return false;
        TFrmPsEstPrecioVentaFE dialogo(this);
        return precio(dialogo, valor);
    };
    entrada_->PedirPrecioServicio = [this, precio](double& valor) {
        // The same focus rule as above: the grid or its open editor must have the focus, otherwise
        // the price counts as not given.
        if (!ui_->GrdCaptura->hasFocus() && QApplication::focusWidget() != ui_->GrdCaptura->InplaceEditor())
            return false;
        TFrmPsEstPrecioServicio dialogo(this);
        // This prompt opens with the price passed in, while the other one starts from its own
        // value.
        dialogo.SetValor(Moneda::DesdeDouble(valor));
        return precio(dialogo, valor);
    };
    entrada_->AutorizarDevolucion = [] { return FrmPsEstAutorizacionAdmin->Autorizar(u'D'); };
    ui_->GrdCaptura->OnCellExit = [this](datos::TDBCaptura&, QPoint celda, bool& aceptar) {
        GrdCapturaCellExit(celda, aceptar);
    };
}

// Setting aceptar to false keeps the cursor in the cell; a refused code and an abandoned line both
// end that way.
void TFrmPsEstCaptura::GrdCapturaCellExit(QPoint, bool& aceptar) {
    TEntradaLinea& e = *entrada_;
    TCapturaVenta& c = captura_;
    // A lowered flag lets exactly one exit pass unhandled and is raised again at once.
    if (!e.SalidaCeldaActiva) {
        e.SalidaCeldaActiva = true;
        return;
    }
    // A grant of codes 13, 28 and 29 lasts until this exit.
    RestaurarPermisoTemporal();
    datos::TDBCaptura* g = ui_->GrdCaptura;
    const TField* campo = g->SelectedField();
    const bool descripcion = campo && campo->FieldName() == QLatin1String("TEXTO");
    TDataSet& l = c.CdsDetalle;
    bool veredicto = true;
    try {
        // Quantity entry (mode 6) and return documents leave the description unresolved, and the
        // exit is accepted.
        if (descripcion && c.ModoCaptura != 6 && c.EtiquetaDocumento != kEtiquetaDevolucion) {
            if (c.ModoCaptura == 2)
                c.FijarModoCaptura(0);
            else if (g->Cambiado() && l.FieldByName(QStringLiteral("CLASE")).AsInteger() != 3)
                veredicto = ResolverDescripcion();
            // A request to hold the cell works once and overrides even a code that was resolved
            // well.
            if (e.RetenerCelda) {
                e.RetenerCelda = false;
                veredicto = false;
            }
        }
    } catch (const datos::Abortado&) {
        // An abandoned line: the cursor stays, nothing decoded survives.
        e.LimpiarCompuesto();
        aceptar = false;
        return;
    }
    aceptar = veredicto;
    if (veredicto && descripcion && (l.State() == datos::dsEdit || l.State() == datos::dsInsert)) {
        // The header's totals count the line once it is posted.
        l.Post();
        TotalizarDocumento();
        // The row returns to edit so that its remaining cells can still be filled in.
        l.Edit();
    }
}

// Turns the cell's content into a line and returns whether the cell may be left. A choice already
// made in a list comes first, and only then is the typed code resolved.
bool TFrmPsEstCaptura::ResolverDescripcion() {
    TEntradaLinea& e = *entrada_;
    TCapturaVenta& c = captura_;
    TDataSet& l = c.CdsDetalle;
    TField& texto = l.FieldByName(QStringLiteral("TEXTO"));
    const QString t = texto.AsString().trimmed();
    // Refusing empties the cell and forgets what was decoded from it, so the next code starts
    // clean.
    auto rechazar = [&] {
        if (l.State() != datos::dsEdit && l.State() != datos::dsInsert)
            l.Edit();
        texto.SetAsString(QString());
        e.LimpiarCompuesto();
        return false;
    };
    if (t.isEmpty())
        return false;
    if (e.ProductoElegido) {
        // The flag is lowered before the call because AgregarProducto can leave by Abort(); left
        // up, it would make the next typed code pass for a chosen product.
        e.ProductoElegido = false;
        return AgregarProducto();
    }
    TEntradaLinea::TResultado r = e.ServicioElegido ? TEntradaLinea::TResultado::Servicio : e.Resolver(t);
    if (r == TEntradaLinea::TResultado::Lista) {
        TFrmPsEstArticulos* f = FrmPsEstArticulos;
        TListaArticulos& lista = f->Lista();
        lista.CampoOrdenAnterior = c.ColumnaBusquedaActual;
        f->Ordenar(c.ColumnaBusquedaActual);
        f->BuscarTexto(t);
        // In mode 9 the list is not shown, and a code that needs it is refused.
        if (c.ModoCaptura != 9)
            f->exec();
        if (!lista.ArticuloSeleccionado || c.ModoCaptura == 9)
            return rechazar();
        // A weighed product takes the list's text; for the others the typed text stays in the
        // cell.
        if (lista.CdsArticulos.FieldByName(QStringLiteral("PESABLE")).AsString().startsWith(u'S'))
            texto.SetAsString(lista.TextoSeleccion);
        return AgregarProducto();
    }
    switch (r) {
    case TEntradaLinea::TResultado::Producto: return AgregarProducto();
    case TEntradaLinea::TResultado::Servicio: {
        e.ServicioElegido = false;
        if (l.State() != datos::dsEdit && l.State() != datos::dsInsert)
            l.Edit();
        l.FieldByName(QStringLiteral("CLASE")).SetAsInteger(2);
        const double cantidad = l.FieldByName(QStringLiteral("CANTIDAD")).AsFloat();
        // A return is checked against its limit before the line is filled. If a quantity of 5 goes
        // over it, the quantity drops to 1, the text is cleared and the cursor stays.
        if (c.ModoCaptura == 1 &&
            !e.ValidarTopeDevolucion(
                FrmPsEstServicios->Lista().IBQyServicios.FieldByName(QStringLiteral("PRECIO_UNITARIO")).AsFloat(),
                cantidad)) {
            l.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1);
            return rechazar();
        }
        e.LlenarLineaServicio();
        e.RecalcularLinea();
        if (c.ModoCaptura == 1)
            FijarModoCaptura(0);
        return true;
    }
    default: MensajeOpciones(MensajeCodigoNoExiste(t), kTituloCaja, mtError, mbOK); return rechazar();
    }
}

// Works on the row where the product list stands, so that row must already be the wanted product.
// It returns false when a return exceeds its limit and throws when the stock check fails.
bool TFrmPsEstCaptura::AgregarProducto() {
    TEntradaLinea& e = *entrada_;
    TCapturaVenta& c = captura_;
    TDataSet& l = c.CdsDetalle;
    const TDataSet& p = FrmPsEstArticulos->Lista().CdsArticulos;
    if (l.State() != datos::dsEdit && l.State() != datos::dsInsert)
        l.Edit();
    if (c.ModoCaptura == 1) {
        TField& texto = l.FieldByName(QStringLiteral("TEXTO"));
        const QString guardado = texto.AsString();
        // The text is blank during the check and comes back only if the check passes; on a refusal
        // the cell stays empty.
        texto.SetAsString(QString());
        if (!e.ValidarTopeDevolucion(p.FieldByName(QStringLiteral("PRECIO")).AsFloat(),
                                     l.FieldByName(QStringLiteral("CANTIDAD")).AsFloat())) {
            l.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1);
            e.LimpiarCompuesto();
            return false;
        }
        texto.SetAsString(guardado);
        e.LlenarLineaProducto();
        e.RecalcularLinea();
        e.RestablecerColumnaBusqueda();
        FijarModoCaptura(0);
        return true;
    }
    if (!e.ValidarExistenciasProducto()) {
        e.LimpiarCompuesto();
        // The exception skips the rest of ResolverDescripcion and is caught in GrdCapturaCellExit,
        // which keeps the cursor in place.
        datos::Abort();
    }
    const bool kit = p.FieldByName(QStringLiteral("TIPO")).AsString().startsWith(u'K');
    e.LlenarLineaProducto();
    // A kit gets neither the serial prompt nor the recalculation here.
    if (!kit) {
        // The serial is asked for only in installation type C and outside quotations and
        // separations. MANEJA_SERIAL is read from the line, so the line has to be filled first.
        if (DatosVenta.TipoInstalacion == QLatin1String("C") &&
            l.FieldByName(QStringLiteral("MANEJA_SERIAL")).AsString().startsWith(u'S') && !c.EnCotizacion &&
            !c.EnSeparacion)
            FrmPsEstSerialArticulo->exec();
        e.RecalcularLinea();
    }
    e.RestablecerColumnaBusqueda();
    FijarModoCaptura(0);
    return true;
}
