/*
 * Loads the customers into an in-memory data set, shows them in a grid through a model and writes
 * contact edits back to the database. Typed changes go through PostarEdicion, whose Post fires the
 * BeforePost handler that calls GrabarContacto for that row. The copy dialog works in the same
 * transaction, and Confirmar makes both kinds of change permanent, after an accepted copy or on
 * closing. Leer refills the data set and can put the cursor back on a given customer.
 */
#include "backoffice/einvoicing/UntEInvoicingContactData.h"

#include "backoffice/catalogs/UntPsCartilla.h"
#include "backoffice/core/EstilosGridQt.h"
#include "backoffice/einvoicing/UntEInvoicingCopyContactData.h"
#include "common/EstilosEtiqueta.h"
#include "common/FncQuorvi.h"
#include "ui_UntEInvoicingContactData.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>

namespace {

const QString kIdentificacion = QStringLiteral("IDENTIFICACION");

// The entries of "Copiar...", in the order of their targets.
void AgregarCopias(QMenu* menu, TFrmEInvoicingContactData* forma) {
    const std::pair<const char*, TDestinoContacto> entradas[] = {
        {"Responsable de facturación...", TDestinoContacto::Nombre},
        {"Teléfonos de facturación...", TDestinoContacto::Telefonos},
        {"Correo electrónico de facturación...", TDestinoContacto::Correo},
    };
    // The target is captured by value because the table of entries is gone by the time an action
    // is triggered.
    for (const auto& [texto, destino] : entradas)
        menu->addAction(QString::fromUtf8(texto), forma, [forma, destino] { forma->Copiar(destino); });
}

}  // namespace

TFrmEInvoicingContactData::TFrmEInvoicingContactData()
    : QWidget(nullptr),
      ui_(std::make_unique<Ui::TFrmEInvoicingContactData>()) {
    setObjectName(QStringLiteral("TFrmEInvoicingContactData"));
    auto& u = *ui_;
    u.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    datos::EstiloEtiquetaTitulo(this, u.LblTitulo);

    TGrillaCartilla* g = u.GrdClientes;
    g->TextoVacio = QStringLiteral("<No existen clientes creados>");
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    g->setSelectionBehavior(QAbstractItemView::SelectItems);
    AplicarHojaEstilos(g, QStringLiteral("cxEstiloTablaMaestro"));
    // The search by typing on the column of the cursor (the read-only ones:
    // an editable cell takes the keys as its text).
    g->BuscarFila = [this, g](const QString& texto) {
        // With no current cell the search falls back to column 0, the identification.
        const datos::TField* campo =
            modelo_.CampoDeColumna(g->currentIndex().isValid() ? g->currentIndex().column() : 0);
        // The search moves the data set's cursor, so a pending edit is posted first; if it is
        // refused, -1 leaves the cursor where it was.
        if (!campo || !clientes_.Active() || !PostarEdicion())
            return -1;
        return clientes_.LocalizarInicio(campo->FieldName(), texto) ? clientes_.FilaActual() : -1;
    };
    g->installEventFilter(this);

    pumCopiar_ = new QMenu(this);
    AgregarCopias(pumCopiar_, this);
    u.BtnCopiar->setMenu(pumCopiar_);
    pumClientes_ = new QMenu(this);
    AgregarCopias(pumClientes_->addMenu(QStringLiteral("Copiar...")), this);
    // A scroll area reports this point in viewport coordinates, so it is the viewport that maps it
    // to the screen.
    connect(g, &QWidget::customContextMenuRequested, this,
            [this, g](const QPoint& punto) { pumClientes_->popup(g->viewport()->mapToGlobal(punto)); });

    // One UPDATE per row, when the row is posted.
    clientes_.BeforePost = [this](datos::TDataSet& ds) {
        auto valor = [&ds](const char* campo) { return ds.FieldByName(QLatin1String(campo)).Value(); };
        // The three contact values are written together, even if just one was typed. An error
        // raised here surfaces in PostarEdicion, which shows it.
        GrabarContacto(datos_->Transaccion(), ds.FieldByName(kIdentificacion).AsString(), valor("NOMBRE_CONTACTO"),
                       valor("TELEFONOS_CONTACTO"), valor("CORREO_CONTACTO"));
    };
    modelo_.SetPostarAlEditar(false);
    connect(&modelo_, &datos::TModeloDataSet::errorDatos, this,
            [](const QString& m) { MensajeDlg(m, {}, mtError, mbOK); });

    // The screen still opens when this fails, with datos_ null or the data set inactive; that is
    // why later code tests both.
    try {
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
        Leer({});
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
    modelo_.SetDataSet(&clientes_);
    modelo_.SetColumnas(
        {datos::ColumnaDe(kIdentificacion, QStringLiteral("Identidad"), 110, true),
         datos::ColumnaDe(QStringLiteral("NOMBRES"), QStringLiteral("Nombre"), 220, true),
         datos::ColumnaDe(QStringLiteral("DIRECCION"), QStringLiteral("Dirección"), 160, true),
         datos::ColumnaDe(QStringLiteral("TELEFONOS"), QStringLiteral("Teléfonos"), 100, true),
         datos::ColumnaDe(QStringLiteral("CIUDAD"), QStringLiteral("Ciudad"), 110, true),
         datos::ColumnaDe(QStringLiteral("NOMBRE_CONTACTO"), QStringLiteral("Responsable de facturación"), 200),
         datos::ColumnaDe(QStringLiteral("TELEFONOS_CONTACTO"), QStringLiteral("Teléfonos de facturación"), 140),
         datos::ColumnaDe(QStringLiteral("CORREO_CONTACTO"), QStringLiteral("Correo electrónico de facturación"),
                          220)});
    g->setModel(&modelo_);
    // Widths can be set once the grid has its model, since the columns do not exist before.
    for (int c = 0; c < modelo_.columnCount(); ++c)
        g->setColumnWidth(c, modelo_.Columna(c).Ancho);
    // The list's cursor is the data set's: leaving a row posts it.
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        // Equal rows mean the data set moved first: when Leer locates row 7 and then selects it in
        // the grid, there is nothing to post or move.
        if (!i.isValid() || !clientes_.Active() || i.row() == clientes_.FilaActual())
            return;
        if (PostarEdicion())
            clientes_.IrAFila(i.row());
    });
    if (clientes_.Active() && clientes_.RecordCount() > 0)
        g->setCurrentIndex(modelo_.index(0, 0));
}

TFrmEInvoicingContactData::~TFrmEInvoicingContactData() {
    // The grid is a child widget, destroyed after the members, so it must let go of the model
    // here, and the model of the data set.
    ui_->GrdClientes->setModel(nullptr);
    modelo_.SetDataSet(nullptr);
}

TGrillaCartilla* TFrmEInvoicingContactData::GrdClientes() const { return ui_->GrdClientes; }
QPushButton* TFrmEInvoicingContactData::BtnCopiar() const { return ui_->BtnCopiar; }

void TFrmEInvoicingContactData::Leer(const QString& identificacion) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        clientes_.SetReadOnly(false);
        LeerContactos(datos_->Transaccion(), clientes_);
    } catch (...) {
        // Override cursors stack, so each one set needs its own restore on the failure path too.
        // The callers show the error.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // Rows may sit elsewhere after a reload, so the customer is found again by key; an empty key
    // skips this step.
    if (!identificacion.isEmpty() && clientes_.Locate(kIdentificacion, {identificacion}))
        if (QItemSelectionModel* s = ui_->GrdClientes->selectionModel())
            s->setCurrentIndex(modelo_.index(clientes_.FilaActual(), 0), QItemSelectionModel::ClearAndSelect);
}

QString TFrmEInvoicingContactData::IdentificacionActual() const {
    return clientes_.Active() && clientes_.RecordCount() > 0 ? clientes_.FieldByName(kIdentificacion).AsString()
                                                             : QString();
}

bool TFrmEInvoicingContactData::PostarEdicion() {
    // Nothing pending counts as success, so callers can go ahead on true.
    if (!clientes_.Active() || (clientes_.State() != datos::dsEdit && clientes_.State() != datos::dsInsert))
        return true;
    try {
        clientes_.Post();
        return true;
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return false;
    }
}

void TFrmEInvoicingContactData::Copiar(TDestinoContacto destino) {
    // Posting before the dialog opens puts the typed values in the transaction it shares.
    if (!datos_ || !clientes_.Active() || !PostarEdicion())
        return;
    // Kept before the reload, which replaces the rows and the cursor.
    const QString identificacion = IdentificacionActual();
    TFrmEInvoicingCopyContactData dialogo(destino, identificacion, datos_->Transaccion(), this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    try {
        // This commits the copy together with the rows posted earlier. The reload comes after it,
        // so a failed commit skips it.
        datos_->Confirmar();
        Leer(identificacion);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

void TFrmEInvoicingContactData::Cerrar() {
    // Inside an MDI area the frame is what must close; closing just the widget would leave the
    // frame behind.
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

void TFrmEInvoicingContactData::closeEvent(QCloseEvent* evento) {
    // The flag keeps a second close event from posting and committing again.
    if (!cerrada_ && datos_) {
        // What was posted and copied stays; a row the database refuses is
        // shown with its message and dropped, the others are kept.
        if (!PostarEdicion())
            clientes_.Cancel();
        try {
            datos_->Confirmar();
        } catch (const plataforma::Error& e) {
            MostrarError(e);
        }
        cerrada_ = true;
        // Once inactive, the data set makes PostarEdicion return at once, so a late loss of focus
        // posts nothing.
        clientes_.Close();
    }
    QWidget::closeEvent(evento);
}

bool TFrmEInvoicingContactData::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->GrdClientes) {
        // An open cell editor takes its own Escape: the list gets it only outside one.
        if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
            Cerrar();
            return true;
        }
        // Leaving the list (not for its own cell editor) posts the pending row.
        if (evento->type() == QEvent::FocusOut) {
            QWidget* foco = QApplication::focusWidget();
            // No focus widget means that focus left the application, which also posts. A cell
            // editor is a descendant of the grid, so opening one does not.
            if (!foco || !ui_->GrdClientes->isAncestorOf(foco))
                PostarEdicion();
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
