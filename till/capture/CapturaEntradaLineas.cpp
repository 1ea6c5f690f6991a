// Line entry on the capture screen: the description cell's exit resolves the
// typed code through TEntradaLinea (EntradaLinea.h), the quantity and
// unit-price cells change a filled line, the cell entries offer the pending
// gift and switch the columns, and this file opens what they need on screen
// (the product list, the price prompts, the serial number, the
// administrator's authorisation).
#include "till/capture/FrmPsEstCaptura.h"

#include "ui_FrmPsEstCaptura.h"

#include "till/capture/EntradaLinea.h"
#include "till/capture/FrmPsEstPrecioLinea.h"
#include "till/capture/FrmPsEstSerialArticulo.h"
#include "till/core/FrmPsEstAutorizacionAdmin.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/lists/FrmPsEstArticulos.h"
#include "till/lists/FrmPsEstServicios.h"
#include "till/lists/ListasBusqueda.h"
#include "till/login/IngresoCaja.h"
#include "till/printing/DatosImpresionCaja.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "platform/ParTransaccion.h"

#include <QApplication>

#include <optional>

using datos::TDataSet;
using datos::TField;

namespace {

// One read transaction on each database for all the look-ups of a cell's
// exit or entry (catalogue, taxes, stock, promotions), which otherwise start
// and end one apiece. Both are read committed, so every statement still
// sees what was committed before it; a routine that writes commits its own
// work as inside any caller's pair.
class TLecturaLinea {
public:
    TLecturaLinea() {
        // A database that refuses leaves its look-ups to start their own
        // (and meet the error where they did before).
        try {
            estacion_.emplace(DMPrincipal->IBTranEstacion);
        } catch (const fb::Error&) {
        }
        try {
            if (DMPrincipal->IBDtbAdmin.Connected())
                tienda_.emplace(DMPrincipal->IBTranAdmin);
        } catch (const fb::Error&) {
        }
    }

private:
    std::optional<TParTransaccion> estacion_, tienda_;
};

}  // namespace

void TFrmPsEstCaptura::InstalarEntradaLinea() {
    entrada_ = std::make_unique<TEntradaLinea>(captura_, FrmPsEstArticulos->Lista(), FrmPsEstServicios->Lista());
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
        if (!ui_->GrdCaptura->hasFocus() && QApplication::focusWidget() != ui_->GrdCaptura->InplaceEditor())
            return false;
        TFrmPsEstPrecioServicio dialogo(this);
        dialogo.SetValor(Moneda::DesdeDouble(valor));
        return precio(dialogo, valor);
    };
    entrada_->AutorizarDevolucion = [] { return FrmPsEstAutorizacionAdmin->Autorizar(u'D'); };
    entrada_->AutorizarCambios = [] { return FrmPsEstAutorizacionAdmin->Autorizar(u'M'); };
    entrada_->Autorizacion = FrmPsEstAutorizacionAdmin;
    ui_->GrdCaptura->OnCellExit = [this](datos::TDBCaptura&, QPoint celda, bool& aceptar) {
        GrdCapturaCellExit(celda, aceptar);
    };
    ui_->GrdCaptura->OnCellEnter = [this](datos::TDBCaptura&, QPoint celda) { GrdCapturaCellEnter(celda); };
}

void TFrmPsEstCaptura::FijarColumnaEditable(int columna, bool editable) {
    if (!modelo_ || columna < 0 || columna >= int(modelo_->Columnas().size()) ||
        modelo_->Columna(columna).ReadOnly == !editable)
        return;
    datos::TColumna col = modelo_->Columna(columna);
    col.ReadOnly = !editable;
    modelo_->CambiarColumna(columna, col);
}

void TFrmPsEstCaptura::SaltarCelda(int columnas) {
    entrada_->SalidaCeldaActiva = false;
    ui_->GrdCaptura->AvanzarCelda(columnas);
    // A move refused before its exit ran leaves nothing to skip.
    entrada_->SalidaCeldaActiva = true;
}

bool TFrmPsEstCaptura::AutorizarCambiosValores() { return entrada_->AutorizarCambiosValores(); }

bool TFrmPsEstCaptura::PermisoTemporal() const { return entrada_->PermisoTemporal; }

void TFrmPsEstCaptura::GrdCapturaCellExit(QPoint, bool& aceptar) {
    TEntradaLinea& e = *entrada_;
    TCapturaVenta& c = captura_;
    if (!e.SalidaCeldaActiva) {
        e.SalidaCeldaActiva = true;
        return;
    }
    // A grant of codes 13, 28 and 29 lasts until this exit.
    e.RestablecerPermisoTemporal();
    TLecturaLinea lectura;
    datos::TDBCaptura* g = ui_->GrdCaptura;
    const TField* campo = g->SelectedField();
    const QString nombre = campo ? campo->FieldName() : QString();
    const bool descripcion = nombre == QLatin1String("TEXTO");
    const bool valor = nombre == QLatin1String("CANTIDAD") || nombre == QLatin1String("VR_UNITARIO");
    TDataSet& l = c.CdsDetalle;
    bool veredicto = true;
    try {
        if (descripcion && c.ModoCaptura != 6 && c.EtiquetaDocumento != kEtiquetaDevolucion) {
            if (c.ModoCaptura == 2)
                c.FijarModoCaptura(0);
            else if (g->Cambiado() && l.FieldByName(QStringLiteral("CLASE")).AsInteger() != 3)
                veredicto = ResolverDescripcion();
            if (c.ModoCaptura == 5) {
                // A comment goes to the print lines as it is.
                LlenarImpDetalle(*DMPrincipal, l, QStringLiteral("S"));
                const int tipo = c.CdsMaestro.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger();
                if ((tipo == 2 || tipo == 3) && !DatosAlmacen.FormatoImpresionD.trimmed().isEmpty())
                    LlenarImpDetalleDist(*DMPrincipal, l, QStringLiteral("S"));
                FijarModoCaptura(0);
                if (c.CapturaConValores) {
                    FijarColumnaEditable(1, false);
                    FijarColumnaEditable(columnaPrecio_, false);
                }
            }
            if (e.RetenerCelda) {
                e.RetenerCelda = false;
                veredicto = false;
            }
            if (l.FieldByName(QStringLiteral("TEXTO")).AsString().isEmpty() &&
                l.FieldByName(QStringLiteral("CLASE")).AsInteger() != 3)
                e.LineaEditada = l.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
        } else if (nombre == QLatin1String("CANTIDAD")) {
            veredicto = e.SalidaCantidad();
            if (!c.CapturaConValores)
                FijarColumnaEditable(1, false);
        } else if (nombre == QLatin1String("VR_UNITARIO")) {
            veredicto = e.SalidaPrecio();
            if (!c.CapturaConValores)
                FijarColumnaEditable(columnaPrecio_, false);
        }
    } catch (const datos::Abortado&) {
        // An abandoned line: the cursor stays, nothing decoded survives.
        e.LimpiarCompuesto();
        aceptar = false;
        return;
    }
    if (veredicto && descripcion)
        FijarColumnaEditable(0, true);
    aceptar = veredicto;
    if (!veredicto)
        return;
    e.UltimaColumna = nombre;
    if ((descripcion || valor) && (l.State() == datos::dsEdit || l.State() == datos::dsInsert)) {
        // The header's totals count the line once it is posted. The line
        // stays posted: the grid's move and the next cell's entry edit the
        // row they reach (put back in edit here, it was posted again
        // unchanged by the grid and cancelled by the move).
        l.Post();
        TotalizarDocumento();
    }
}

void TFrmPsEstCaptura::GrdCapturaCellEnter(QPoint) {
    using E = TEntradaLinea::TEntradaCelda;
    TEntradaLinea& e = *entrada_;
    TCapturaVenta& c = captura_;
    datos::TDBCaptura* g = ui_->GrdCaptura;
    const TField* campo = g->SelectedField();
    const QString nombre = campo ? campo->FieldName() : QString();
    TDataSet& l = c.CdsDetalle;
    auto editar = [&l] {
        if (l.State() != datos::dsEdit && l.State() != datos::dsInsert)
            l.Edit();
    };
    // Entering the description reads the databases only to offer a pending
    // gift; the next scanned line starts its own reads.
    std::optional<TLecturaLinea> lectura;
    if (nombre != QLatin1String("TEXTO") || e.ObsequioPendiente.Codigo != 0)
        lectura.emplace();
    try {
        if (nombre == QLatin1String("TEXTO")) {
            if (e.OfrecerObsequio()) {
                TotalizarDocumento();
                AvanzarFilaCaptura();
                return;
            }
            if (l.FieldByName(QStringLiteral("CLASE")).AsInteger() == 3) {
                FijarColumnaEditable(1, false);
                FijarColumnaEditable(columnaPrecio_, false);
            } else {
                FijarColumnaEditable(0, !l.FieldByName(QStringLiteral("FIRME")).AsString().startsWith(u'S'));
                FijarColumnaEditable(columnaPrecio_, c.CapturaConValores && c.PrecioEditable);
                FijarColumnaEditable(1, c.CapturaConValores && DatosCajero.AfectarPuede0);
            }
            e.EntrarDescripcion();
            MostrarModoCaptura();
        } else if (nombre == QLatin1String("CANTIDAD") || nombre == QLatin1String("VR_UNITARIO")) {
            const bool cantidad = nombre == QLatin1String("CANTIDAD");
            const bool cambio = (c.ModoCaptura == 6 && e.UltimaColumna == QLatin1String("CANTIDAD")) ||
                                (c.ModoCaptura == 7 && e.UltimaColumna == QLatin1String("VR_UNITARIO"));
            if (cambio && !c.CapturaConValores) {
                // Back from the change of a quantity or a price.
                editar();
                FijarModoCaptura(0);
                if (e.UltimaColumna == nombre) {
                    SaltarCelda(1);
                    return;
                }
            } else {
                switch (cantidad ? e.EntrarCantidad() : e.EntrarPrecio()) {
                case E::Retroceder:
                    SaltarCelda(-1);
                    FijarColumnaEditable(cantidad ? 1 : columnaPrecio_, false);
                    return;
                case E::Saltar: SaltarCelda(1); return;
                case E::Terminar: SaltarCelda(1); return;
                case E::Editar:
                    FijarColumnaEditable(0, true);
                    MostrarModoCaptura();
                    break;
                case E::Nada: break;
                }
            }
        }
        if (e.LineaAbierta()) {
            editar();
            if (e.LineaEditada == 0 && l.FieldByName(QStringLiteral("CANTIDAD")).IsNull())
                l.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1);
        } else if (l.FieldByName(QStringLiteral("CLASE")).AsInteger() == 3) {
            FijarModoCaptura(5);
        }
        MostrarPosicionLinea();
    } catch (const datos::Abortado&) {
        // A gift without stock: the line keeps what was written, the cursor stays.
        return;
    }
    GuardarTemporal();
}

bool TFrmPsEstCaptura::ResolverDescripcion() {
    TEntradaLinea& e = *entrada_;
    TCapturaVenta& c = captura_;
    TDataSet& l = c.CdsDetalle;
    TField& texto = l.FieldByName(QStringLiteral("TEXTO"));
    const QString t = texto.AsString().trimmed();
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
        if (c.ModoCaptura != 9)
            f->exec();
        if (!lista.ArticuloSeleccionado || c.ModoCaptura == 9)
            return rechazar();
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
    if (p.FieldByName(QStringLiteral("PESABLE")).AsString().startsWith(u'S')) {
        const double peso = e.Pesar ? e.Pesar() : LeerPeso();
        if (peso == 0) {
            // No weight: the code is typed again once the scale has one (the
            // description stays editable, nothing else would free it).
            ui_->LbMensaje3->show();
            l.FieldByName(QStringLiteral("TEXTO")).SetAsString(QString());
            e.LimpiarCompuesto();
            return false;
        }
        ui_->LbMensaje3->hide();
        l.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(peso);
    }
    if (!e.ValidarExistenciasProducto()) {
        e.LimpiarCompuesto();
        datos::Abort();
    }
    const bool kit = p.FieldByName(QStringLiteral("TIPO")).AsString().startsWith(u'K');
    e.LlenarLineaProducto();
    if (!kit) {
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
