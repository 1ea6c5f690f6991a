/*
 * Turns the shared export screen into five list exports that differ almost only in their
 * definition. The common constructor takes the title, file name, options, query, columns and order
 * from it; each derived class names its list and adds the little that is its own, such as
 * selecting several rows.
 */
#include "backoffice/interchange/UntPsExportacionListas.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"

#include <QCloseEvent>

// definicion_ is a reference, so the definition it is bound to must outlive the screen.
TFrmPsExportacionLista::TFrmPsExportacionLista(TListaExportacion lista, QWidget* padre)
    : TFrmExportaciones(padre),
      definicion_(DefinicionExportacion(lista)) {
    setWindowTitle(definicion_.Titulo);
    ArchivoOmision = definicion_.Archivo;
    PermitirFiltros = definicion_.Filtrar;
    PermitirElegirColumnas = definicion_.ElegirColumnas;
    // The products' creation leaves the date order box as it is.
    if (lista != TListaExportacion::Productos)
        FormCreate();
    try {
        // A failed query is reported, yet the columns are still set up and the screen opens.
        AbrirConsulta(definicion_.Consulta);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    SetColumnas(definicion_.Columnas, definicion_.Textos);
    // An empty order leaves the rows as the query gave them.
    if (!definicion_.Orden.isEmpty())
        Ordenar(definicion_.Orden);
    AjustarColumnas();
}

TFrmPsExportacionProductos::TFrmPsExportacionProductos(QWidget* padre)
    : TFrmPsExportacionLista(TListaExportacion::Productos, padre) {
    // Extended selection allows ranges and separate rows with Shift and Ctrl.
    ViewExportacion()->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

TFrmPsExportacionServicios::TFrmPsExportacionServicios(QWidget* padre)
    : TFrmPsExportacionLista(TListaExportacion::Servicios, padre) {}

TFrmPsExportacionClasificacion::TFrmPsExportacionClasificacion(QWidget* padre)
    : TFrmPsExportacionLista(TListaExportacion::Clasificaciones, padre) {
    ViewExportacion()->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TFrmPsExportacionClasificacion::closeEvent(QCloseEvent* evento) {
    TFrmPsExportacionLista::closeEvent(evento);
    // The base handler may refuse the close; the rows are dropped only once it is accepted, so a
    // screen that stays open keeps its list.
    if (evento->isAccepted())
        QryTransferencias.Close();
}

TFrmPsExportacionClientes::TFrmPsExportacionClientes(QWidget* padre)
    : TFrmPsExportacionLista(TListaExportacion::Clientes, padre) {}

TFrmPsExportacionUsuarios::TFrmPsExportacionUsuarios(QWidget* padre)
    : TFrmPsExportacionLista(TListaExportacion::Usuarios, padre) {}
