/*
 * Lists the pending inventory documents and starts work on the selected one: sending its lines to
 * the library, deleting or annulling it, or reopening it for modification. Each action takes its
 * document from DocumentoActual, and an empty number there means there is nothing to act on.
 * Refrescar commits datos_, reads the list again and restores the selection; it runs at opening,
 * after a deletion, annulment or modification, and when a modification screen closes.
 * HabilitarItems combines the current row with permisos_, which is read once in the constructor.
 */
#include "backoffice/inventory/UntPsBorrarAnular.h"

#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/inventory/CapturaInventario.h"
#include "backoffice/inventory/LibreriaDocumentos.h"
#include "backoffice/inventory/UntLibreria.h"
#include "backoffice/inventory/UntPsBorradoAnulado.h"
#include "backoffice/inventory/UntPsCapturaDocumentos.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsBorrarAnular.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>

using namespace datos;

// The constructor sets this pointer, and QPointer clears it when the screen is destroyed, so users
// of it must test for null. A second screen would take the place of the first here.
QPointer<TFrmPsBorrarAnular> FrmPsBorrarAnular;

TFrmPsBorrarAnular::TFrmPsBorrarAnular() : ui_(std::make_unique<Ui::TFrmPsBorrarAnular>()), datos_(DMGlobal()) {
    ui_->setupUi(this);
    FrmPsBorrarAnular = this;
    setAttribute(Qt::WA_DeleteOnClose);
    TDBLista* g = ui_->GrdDocumentos;
    g->installEventFilter(this);
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PumAnularBorrar"));
    mnuEnviar_ =
        popup_->addAction(QStringLiteral("Enviar documento a librería"), this, &TFrmPsBorrarAnular::EnviarLibreria);
    mnuBorrar_ = popup_->addAction(QStringLiteral("Borrar documento"), this,
                                   [this] { AnularBorrar(TOperacionMantenimiento::Borrar); });
    mnuAnular_ = popup_->addAction(QStringLiteral("Anular documento"), this,
                                   [this] { AnularBorrar(TOperacionMantenimiento::Anular); });
    mnuModificar_ = popup_->addAction(QStringLiteral("Modificación de Entradas"), this, [this] { ModificarEntrada(); });
    // The items are worked out again at each opening of the popup, because moving to another row
    // does not call HabilitarItems by itself.
    connect(popup_, &QMenu::aboutToShow, this, &TFrmPsBorrarAnular::HabilitarItems);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this,
            [this, g](const QPoint& p) { popup_->popup(g->viewport()->mapToGlobal(p)); });
    try {
        // If this read fails, permisos_ keeps its default-constructed value and the screen still
        // opens and loads its list.
        permisos_ = LeerPermisosMantenimiento(datos_.Transaccion(), UsuarioSystema.Codigo);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    Refrescar();
}

// documentos_ is a member and is destroyed before the grid, a child widget, so the grid has to let
// go of it first.
TFrmPsBorrarAnular::~TFrmPsBorrarAnular() { ui_->GrdDocumentos->SetDataSet(nullptr); }

TDBLista* TFrmPsBorrarAnular::GrdDocumentos() const { return ui_->GrdDocumentos; }

void TFrmPsBorrarAnular::Refrescar() {
    // The selected document is copied before the reload, since the rows it comes from are about to
    // be replaced.
    const TDocumentoMantenimiento actual = documentos_.Active() ? DocumentoActual() : TDocumentoMantenimiento{};
    TDBLista* g = ui_->GrdDocumentos;
    // The grid is detached while documentos_ is refilled, so it does not follow a dataset that is
    // changing under it.
    g->SetDataSet(nullptr);
    try {
        // Committing ends the transaction of the previous read, so the new list can show what
        // other transactions have committed since, such as a deletion made in the dialog.
        datos_.Confirmar();
        ListarDocumentosPendientes(datos_.Transaccion(), documentos_);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    if (!documentos_.Active()) {
        HabilitarItems();
        return;
    }
    // Number and date are searched together, because the number alone does not identify a row. If
    // the document has left the list, nothing here selects another in its place.
    if (!actual.Documento.isEmpty())
        documentos_.Locate(QStringLiteral("DOCUMENTO;FECHA"), {actual.Documento, actual.Fecha});
    g->SetDataSet(&documentos_);
    TColumna tipo = ColumnaDe(QStringLiteral("TIPO"), QStringLiteral("TIPO"), 50, true);
    TColumna clase = ColumnaDe(QStringLiteral("CLASE"), QStringLiteral("CLASE"), 50, true);
    TColumna entrada = ColumnaDe(QStringLiteral("TIPO_ENTRADA"), QStringLiteral("TIPO_ENTRADA"), 50, true);
    // These three fields feed the popup rules and the library call rather than the reader, so
    // their columns are defined but hidden.
    tipo.Visible = clase.Visible = entrada.Visible = false;
    g->SetColumnas({ColumnaDe(QStringLiteral("DOCUMENTO"), QStringLiteral("DOCUMENTO"), 120, true),
                    ColumnaDe(QStringLiteral("FECHA"), QStringLiteral("FECHA"), 90, true),
                    ColumnaDe(QStringLiteral("CONCEPTO"), QStringLiteral("CONCEPTO"), 320, true),
                    ColumnaDe(QStringLiteral("VALOR_TOTAL"), QStringLiteral("VALOR TOTAL"), 120, true), tipo, clase,
                    entrada});
    HabilitarItems();
}

// Without an open list or a row the result is a default document with an empty Documento, which
// the actions use as their signal to do nothing.
TDocumentoMantenimiento TFrmPsBorrarAnular::DocumentoActual() const {
    if (!documentos_.Active() || documentos_.IsEmpty())
        return {};
    return {documentos_.FieldByName(QStringLiteral("DOCUMENTO")).AsString(),
            documentos_.FieldByName(QStringLiteral("FECHA")).AsDate(),
            documentos_.FieldByName(QStringLiteral("VALOR_TOTAL")).AsCurrency(),
            documentos_.FieldByName(QStringLiteral("TIPO")).AsString().trimmed()};
}

void TFrmPsBorrarAnular::HabilitarItems() {
    const bool filas = documentos_.Active() && !documentos_.IsEmpty();
    // With no rows the fields are not read at all, and ItemsMantenimiento receives false, an empty
    // type and 0 along with the rights.
    const TItemsMantenimiento items = ItemsMantenimiento(
        filas, filas ? documentos_.FieldByName(QStringLiteral("TIPO")).AsString() : QString(),
        filas ? int(documentos_.FieldByName(QStringLiteral("TIPO_ENTRADA")).AsInteger()) : 0, permisos_);
    mnuEnviar_->setEnabled(items.EnviarLibreria);
    mnuBorrar_->setEnabled(items.Borrar);
    mnuAnular_->setEnabled(items.Anular);
    mnuModificar_->setEnabled(items.Modificar);
}

void TFrmPsBorrarAnular::EnviarLibreria() {
    const TDocumentoMantenimiento doc = DocumentoActual();
    if (doc.Documento.isEmpty())
        return;
    try {
        // lineas is declared before the library form so that it outlives it.
        TClientDataSet lineas;
        LineasDocumentoInventario(datos_.Transaccion(), doc.Documento, doc.Fecha, lineas);
        TFrmLibreria libreria(this);
        libreria.EnviarLibreria(lineas, documentos_.FieldByName(QStringLiteral("CLASE")).AsString().trimmed());
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmPsBorrarAnular::AnularBorrar(TOperacionMantenimiento op) {
    const TDocumentoMantenimiento doc = DocumentoActual();
    if (doc.Documento.isEmpty())
        return;
    try {
        // The dialog's constructor opens its own transaction and can throw, which is why it stands
        // inside the try. The list is reloaded below whether the dialog was accepted, cancelled or
        // never opened.
        TFrmPsBorradoAnulado dialogo(op, doc, this);
        dialogo.exec();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    Refrescar();
}

TFrmPsCapturaDocumentos* TFrmPsBorrarAnular::ModificarEntrada() {
    const TDocumentoMantenimiento doc = DocumentoActual();
    if (doc.Documento.isEmpty())
        return nullptr;
    TFrmPsCapturaDocumentos* f = nullptr;
    {
        TCursorEspera espera;
        // The capture screen is created without a parent, so it does not die with this one;
        // modificaciones_ is what lets closeEvent find it.
        f = TFrmPsCapturaDocumentos::CrearModificacion(nullptr, doc.Valor, doc.Fecha,
                                                       documentos_.FieldByName(QStringLiteral("CONCEPTO")).AsString(),
                                                       doc.Documento);
    }
    if (f) {
        modificaciones_ << f;
        // The stored value changes with the modification: the list follows it.
        connect(f, &TFrmPsCapturaDocumentos::Cerrado, this, &TFrmPsBorrarAnular::Refrescar, Qt::QueuedConnection);
    }
    Refrescar();
    return f;
}

void TFrmPsBorrarAnular::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

void TFrmPsBorrarAnular::closeEvent(QCloseEvent* evento) {
    // The modifications opened from here close with it, storing nothing.
    for (const QPointer<TFrmPsCapturaDocumentos>& f : std::as_const(modificaciones_))
        if (f)
            f->Cerrar();
    QWidget::closeEvent(evento);
}

bool TFrmPsBorrarAnular::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->GrdDocumentos && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
        Cerrar();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}
