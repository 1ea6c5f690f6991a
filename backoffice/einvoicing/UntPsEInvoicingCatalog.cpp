/*
 * Maintains the electronic invoicing catalogs: several standard ones under the first category and
 * the payment means under the second. One page number selects the grid, the table and the model;
 * numbers below kPaginaMediosPago are standard catalogs described by CatalogoEstandar, and
 * kPaginaMediosPago itself is the read-only list. The menu actions work on PaginaActual(). Check
 * box clicks and the create and modify dialog write to the same tables, inside the one transaction
 * held by datos_. That transaction is confirmed in closeEvent, after any edit still open has been
 * saved or cancelled.
 */
#include "backoffice/einvoicing/UntPsEInvoicingCatalog.h"

#include "backoffice/catalogs/UntPsCartilla.h"
#include "backoffice/core/EstilosGridQt.h"
#include "backoffice/einvoicing/CatalogosEstandar.h"
#include "backoffice/einvoicing/UntPsEInvoicingCatalogInsertModify.h"
#include "backoffice/interchange/UntPsDetalleImportacionCatalogos.h"
#include "common/EstilosEtiqueta.h"
#include "common/FncQuorvi.h"
#include "printing/UntExportarGrilla.h"
#include "ui_UntPsEInvoicingCatalog.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyledItemDelegate>

namespace {

// A standard catalog's list: "Activo" a check box over the stored "S" or
// "N", posted as soon as it is clicked; the other columns read-only.
class TModeloEstandar : public datos::TModeloDataSet {
public:
    // Must match the order given to SetColumnas in the constructor: code 0, description 1, active
    // 2.
    static constexpr int kColumnaActivo = 2;
    using datos::TModeloDataSet::TModeloDataSet;

    // Only "S" is shown as checked; "N", an empty value or any other text is unchecked. Other
    // roles still return the stored text.
    QVariant data(const QModelIndex& i, int rol) const override {
        if (i.column() == kColumnaActivo) {
            if (rol == Qt::CheckStateRole)
                return TModeloDataSet::data(i, Qt::EditRole).toString() == u"S" ? Qt::Checked : Qt::Unchecked;
        }
        return TModeloDataSet::data(i, rol);
    }
    // Dropping the editable flag keeps a text editor from opening over the check box, while the
    // user can still toggle it.
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        Qt::ItemFlags f = TModeloDataSet::flags(i);
        if (i.column() == kColumnaActivo)
            f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
        return f;
    }
    // Translates the check state to the stored letter: Qt::Checked writes "S" and anything else
    // writes "N". A write the base refuses returns false and announces nothing.
    bool setData(const QModelIndex& i, const QVariant& valor, int rol) override {
        if (i.column() == kColumnaActivo && rol == Qt::CheckStateRole) {
            const bool marcada = valor.toInt() == Qt::Checked;
            if (!TModeloDataSet::setData(i, marcada ? QStringLiteral("S") : QStringLiteral("N"), Qt::EditRole))
                return false;
            // The value was written under EditRole, so the change of the check state role is
            // announced separately.
            emit dataChanged(i, i, {Qt::CheckStateRole});
            return true;
        }
        return TModeloDataSet::setData(i, valor, rol);
    }
};

// The grid paints the check box alone; the stored "S" or "N" stays the
// cell's text for the export.
class TDelegadoCasilla : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& i) const override {
        // The base call fills in the text from the model, so it has to run before the text is
        // cleared.
        QStyledItemDelegate::initStyleOption(opcion, i);
        opcion->text.clear();
    }
};

}  // namespace

TFrmPsEInvoicingCatalog::TFrmPsEInvoicingCatalog()
    : QWidget(nullptr),
      ui_(std::make_unique<Ui::TFrmPsEInvoicingCatalog>()) {
    setObjectName(QStringLiteral("TFrmPsEInvoicingCatalog"));
    auto& u = *ui_;
    u.setupUi(this);
    // Closing also deletes the screen, so closeEvent is where unsaved work is settled.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Catálogos para Facturación Electrónica"));
    datos::EstiloEtiquetaTitulo(this, u.LblTitulo);
    // Filled before the signal is connected: the first item moves the index from -1 to 0, and the
    // handler would then reach PumCatalogoPopup before the menu actions exist.
    u.CmbCategoria->addItems({QStringLiteral("Articulos/Servicios"), QStringLiteral("Captura de Factura")});
    connect(u.CmbCategoria, &QComboBox::currentIndexChanged, this, &TFrmPsEInvoicingCatalog::CmbCategoriaChange);

    pumCatalogo_ = new QMenu(this);
    mnuCrear_ = pumCatalogo_->addAction(QStringLiteral("Crear"));
    mnuModificar_ = pumCatalogo_->addAction(QStringLiteral("Modificar"));
    mnuExportar_ = pumCatalogo_->addAction(QStringLiteral("Exportar a ..."));
    mnuImportar_ = pumCatalogo_->addAction(QStringLiteral("Importar"));
    connect(mnuCrear_, &QAction::triggered, this, &TFrmPsEInvoicingCatalog::MnuCrearClick);
    connect(mnuModificar_, &QAction::triggered, this, &TFrmPsEInvoicingCatalog::MnuModificarClick);
    connect(mnuExportar_, &QAction::triggered, this, &TFrmPsEInvoicingCatalog::MnuExportarClick);
    connect(mnuImportar_, &QAction::triggered, this, &TFrmPsEInvoicingCatalog::MnuImportarClick);
    // Recomputes the visible entries each time the menu is about to open, because changing the tab
    // inside the first category does not refresh them.
    connect(pumCatalogo_, &QMenu::aboutToShow, this, &TFrmPsEInvoicingCatalog::PumCatalogoPopup);

    // Opening stops at the first error. The tables not reached stay null in tablas_, and the code
    // below must cope with such pages.
    try {
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
        for (int p = 0; p < kPaginaMediosPago; ++p) {
            const TCatalogoEstandar& c = CatalogoEstandar(p);
            TTablaBD& t = datos_->Tabla(c.Tabla);
            t.SetIndexFieldNames(ColumnaEstandar(c.Codigo));
            t.Open();
            // Stored only after Open succeeds, so a table that failed to open is never recorded
            // here.
            tablas_[size_t(p)] = &t;
        }
        TTablaBD& medios = datos_->Tabla(TTablaGlobal::PaymentMeans);
        medios.SetIndexFieldNames(QStringLiteral("FPM_CODE"));
        medios.Open();
        tablas_[kPaginaMediosPago] = &medios;
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }

    for (int p = 0; p <= kPaginaMediosPago; ++p) {
        TGrillaCartilla* g = Grilla(p);
        g->TextoVacio = QStringLiteral("<No existen datos>");
        AplicarHojaEstilos(g, QStringLiteral("cxEstiloTablaMaestro"));
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint& punto) { pumCatalogo_->popup(g->viewport()->mapToGlobal(punto)); });
        TTablaBD* t = tablas_[size_t(p)];
        // A page without a table keeps its grid empty and gets no model, though its popup is
        // already connected.
        if (!t)
            continue;
        auto& m = modelos_[size_t(p)];
        if (p < kPaginaMediosPago) {
            const TCatalogoEstandar& c = CatalogoEstandar(p);
            m = std::make_unique<TModeloEstandar>();
            // setItemDelegateForColumn does not take ownership, so the grid is made the delegate's
            // parent to delete it.
            g->setItemDelegateForColumn(TModeloEstandar::kColumnaActivo, new TDelegadoCasilla(g));
            m->SetDataSet(t);
            m->SetColumnas({datos::ColumnaDe(ColumnaEstandar(c.Codigo), QStringLiteral("Código"), 140, true),
                            datos::ColumnaDe(ColumnaEstandar(c.Descripcion), QStringLiteral("Descripción"), 520, true),
                            datos::ColumnaDe(ColumnaEstandar(c.Activo), QStringLiteral("Activo"), 70)});
        } else {
            m = std::make_unique<datos::TModeloDataSet>();
            m->SetDataSet(t);
            m->SetColumnas(
                {datos::ColumnaDe(QStringLiteral("FPM_CODE"), QStringLiteral("Código"), 140, true),
                 datos::ColumnaDe(QStringLiteral("FPM_DESCRIPCION"), QStringLiteral("Descripción"), 520, true)});
        }
        connect(m.get(), &datos::TModeloDataSet::errorDatos, this,
                [](const QString& mensaje) { MensajeDlg(mensaje, {}, mtError, mbOK); });
        // setModel gives the grid a new selection model, so the row connection below has to come
        // after it.
        g->setModel(m.get());
        for (int c = 0; c < m->columnCount(); ++c)
            g->setColumnWidth(c, m->Columna(c).Ancho);
        // The list's cursor is the table's.
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [t](const QModelIndex& i) {
            // The table moves only while browsing, so choosing another row does not disturb an
            // open edit or insert. Comparing the rows first avoids a needless move when the grid
            // is being placed on the table's own row.
            if (i.isValid() && t->Active() && i.row() != t->FilaActual() && t->State() == datos::dsBrowse)
                t->IrAFila(i.row());
        });
    }
    u.PgcCategorias->setCurrentIndex(0);
    u.PgcArticulos->setCurrentIndex(0);
    // Sets the entries for the first page, before any popup or category change has done so.
    PumCatalogoPopup();
}

// Grids are deleted by the QWidget base, after the members, so they are detached from the models
// first. A page whose table did not open has no model to release.
TFrmPsEInvoicingCatalog::~TFrmPsEInvoicingCatalog() {
    for (int p = 0; p <= kPaginaMediosPago; ++p) {
        Grilla(p)->setModel(nullptr);
        if (modelos_[size_t(p)])
            modelos_[size_t(p)]->SetDataSet(nullptr);
    }
}

TGrillaCartilla* TFrmPsEInvoicingCatalog::Grilla(int pagina) const {
    auto& u = *ui_;
    // The order is that of the page numbers, and the index is not checked: callers must pass 0 to
    // kPaginaMediosPago.
    TGrillaCartilla* grillas[] = {u.GrdUnspsc, u.GrdGtin, u.GrdTHeading, u.GrdUQuantity, u.GrdPaymentMeans};
    return grillas[pagina];
}

// In the first category the tab index is the page number itself, so the tabs must keep the order
// of the catalogs.
int TFrmPsEInvoicingCatalog::PaginaActual() const {
    return ui_->PgcCategorias->currentIndex() == 1 ? kPaginaMediosPago : ui_->PgcArticulos->currentIndex();
}

// The category follows through the combo's change signal. Page 2, for example, sets the combo to 0
// and then the tab to 2; kPaginaMediosPago sets the combo to 1 and leaves the tab as it was.
void TFrmPsEInvoicingCatalog::MostrarPagina(int pagina) {
    ui_->CmbCategoria->setCurrentIndex(pagina == kPaginaMediosPago ? 1 : 0);
    if (pagina < kPaginaMediosPago)
        ui_->PgcArticulos->setCurrentIndex(pagina);
}

void TFrmPsEInvoicingCatalog::CmbCategoriaChange() {
    ui_->PgcCategorias->setCurrentIndex(ui_->CmbCategoria->currentIndex() == 1 ? 1 : 0);
    PumCatalogoPopup();
}

void TFrmPsEInvoicingCatalog::PumCatalogoPopup() {
    // Creating, modifying and importing need a standard catalog whose table was opened. The export
    // entry is left visible on every page.
    const bool estandar = PaginaActual() < kPaginaMediosPago && Tabla(PaginaActual());
    mnuCrear_->setVisible(estandar);
    mnuModificar_->setVisible(estandar);
    mnuImportar_->setVisible(estandar);
}

// Mode 1 creates and mode 2 modifies. The payment means page and pages without an open table
// return at once.
void TFrmPsEInvoicingCatalog::AbrirDialogo(int modo) {
    const int pagina = PaginaActual();
    TTablaBD* t = pagina < kPaginaMediosPago ? Tabla(pagina) : nullptr;
    if (!t || !t->Active())
        return;
    if (modo == 2) {
        if (t->RecordCount() == 0) {
            MensajeDlg(kSinRegistrosModificar, {}, mtInformation, mbOK);
            return;
        }
        // The grid and the table can stand on different rows, since the row connection skips moves
        // outside browse state. They are aligned here so that the dialog modifies the row the user
        // sees.
        const QModelIndex actual = Grilla(pagina)->currentIndex();
        if (actual.isValid() && actual.row() != t->FilaActual())
            t->IrAFila(actual.row());
    }
    try {
        // The dialog numbers catalogs from 1, so page 0 is passed as 1. It works on this screen's
        // own table and transaction.
        TFrmPsEInvoicingCatalogInsertModify dialogo(pagina + 1, modo, *t, *datos_, this);
        dialogo.setWindowTitle(QString::fromUtf8(CatalogoEstandar(pagina).TituloDialogo));
        dialogo.exec();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
    // The dialog may leave the table on another row, so the grid is brought to it, also after an
    // error. An empty table has no row to select.
    if (t->RecordCount() > 0)
        Grilla(pagina)->setCurrentIndex(Modelo(pagina).index(t->FilaActual(), 0));
}

void TFrmPsEInvoicingCatalog::MnuCrearClick() { AbrirDialogo(1); }
void TFrmPsEInvoicingCatalog::MnuModificarClick() { AbrirDialogo(2); }

void TFrmPsEInvoicingCatalog::MnuExportarClick() { ExportarGrilla(Grilla(PaginaActual())); }

void TFrmPsEInvoicingCatalog::MnuImportarClick() {
    const int pagina = PaginaActual();
    TTablaBD* t = pagina < kPaginaMediosPago ? Tabla(pagina) : nullptr;
    if (!t)
        return;
    {
        // The inner block destroys the import dialog before the table is read again.
        TFrmPsDetalleImportacionCatalogos importacion(pagina, this);
        importacion.exec();
    }
    // A pending edit is posted first because closing the table comes next. If the post fails, the
    // error is shown and the table is not reopened.
    try {
        // What the screen posted stays in its transaction; the imported rows
        // are read with the others.
        if (t->State() != datos::dsBrowse)
            t->Post();
        t->Close();
        t->Open();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// In the MDI area the enclosing frame is closed, which closes this widget in turn; standalone, the
// widget closes itself.
void TFrmPsEInvoicingCatalog::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

void TFrmPsEInvoicingCatalog::closeEvent(QCloseEvent* evento) {
    // Runs once, and not at all when the transaction could not be created.
    if (!cerrada_ && datos_) {
        // A pending edit the database refuses is shown and dropped; the
        // others are committed.
        for (int p = 0; p < kPaginaMediosPago; ++p) {
            TTablaBD* t = tablas_[size_t(p)];
            // Only tables in the middle of an edit or insert need settling; missing, closed and
            // browsing ones are passed over.
            if (!t || !t->Active() || t->State() == datos::dsBrowse)
                continue;
            try {
                // Both ways of failing end in Cancel, whether Grabar returns false or throws, so
                // one refused edit does not stop the other pages from being saved.
                if (!t->Grabar())
                    t->Cancel();
            } catch (const plataforma::Error& e) {
                MostrarError(e);
                t->Cancel();
            }
        }
        try {
            // Comes after the loop so that the edits just saved are part of what is confirmed. An
            // error is shown and the close goes on.
            datos_->Confirmar();
        } catch (const plataforma::Error& e) {
            MostrarError(e);
        }
        cerrada_ = true;
        // The tables are closed only after the confirmation, and tablas_ may hold nulls from a
        // failed opening.
        for (TTablaBD* t : tablas_)
            if (t)
                t->Close();
    }
    QWidget::closeEvent(evento);
}
