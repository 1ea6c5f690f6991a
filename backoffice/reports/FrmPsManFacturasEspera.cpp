/*
 * Lists invoices on hold with a mark per row and deletes the marked ones in one transaction. The
 * constructor opens that transaction, reads the list and shows it through a model that writes
 * marks to the in-memory data set. The grid's check boxes and the popup both change those marks,
 * and the delete button passes the same transaction to EliminarMarcadas before confirming it. Both
 * buttons and Escape end in Cerrar, which is why a failed delete has to return early to keep the
 * screen open.
 */
#include "backoffice/reports/FrmPsManFacturasEspera.h"

#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "ui_FrmPsManFacturasEspera.h"

TFrmPsManFacturasEspera* FrmPsManFacturasEspera = nullptr;

namespace {

// The list's model: MARCA as a check box ("S" checked, anything else not),
// the one cell the user changes; the mark goes to the in-memory copy.
class TModeloMarcas : public datos::TModeloDataSet {
public:
    using TModeloDataSet::TModeloDataSet;

    // For the mark column the state comes from the data set at each call, so the box follows
    // changes made by the popup as well as by a click.
    QVariant data(const QModelIndex& indice, int rol) const override {
        if (!EsMarca(indice))
            return TModeloDataSet::data(indice, rol);
        if (rol == Qt::CheckStateRole)
            return Marcada(indice.row()) ? Qt::Checked : Qt::Unchecked;
        // No text for the mark, or the cell would show "S" or "N" beside its box.
        if (rol == Qt::DisplayRole || rol == Qt::EditRole)
            return {};
        return TModeloDataSet::data(indice, rol);
    }
    Qt::ItemFlags flags(const QModelIndex& indice) const override {
        // ItemIsUserCheckable is enough for a click to reach setData with CheckStateRole; no
        // editor is opened, so the grid's NoEditTriggers does not block it.
        if (EsMarca(indice))
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        return TModeloDataSet::flags(indice) & ~Qt::ItemIsEditable;
    }
    bool setData(const QModelIndex& indice, const QVariant& valor, int rol) override {
        if (!EsMarca(indice) || rol != Qt::CheckStateRole || !DataSet())
            return false;
        datos::TDataSet& ds = *DataSet();
        // The data set edits its current row, so the cursor must move to the clicked one before
        // Edit; Post then closes the change.
        ds.IrAFila(indice.row());
        ds.Edit();
        ds.FieldByName(QStringLiteral("MARCA"))
            .SetAsString(valor.toInt() == Qt::Checked ? QStringLiteral("S") : QStringLiteral("N"));
        ds.Post();
        return true;
    }

private:
    bool EsMarca(const QModelIndex& indice) const {
        // The column is found by field name, so the mark keeps working if the columns are
        // reordered.
        return indice.isValid() && indice.column() == ColumnaDeCampo(QStringLiteral("MARCA"));
    }
    bool Marcada(int fila) const {
        const datos::TDataSet* ds = DataSet();
        // Trimmed, so a padded "S " still counts as marked.
        return ds && ds->ValorVisible(fila, ds->IndiceCampo(QStringLiteral("MARCA"))).toString().trimmed() == u"S";
    }
};

}  // namespace

TFrmPsManFacturasEspera::TFrmPsManFacturasEspera(QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsManFacturasEspera>()),
      modelo_(std::make_unique<TModeloMarcas>()) {
    ui_->setupUi(this);
    FrmPsManFacturasEspera = this;
    setObjectName(QStringLiteral("TFrmPsManFacturasEspera"));
    // Closing destroys the object, so each opening reads the list again and earlier marks are
    // gone.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->BtnEliminar, &QPushButton::clicked, this, &TFrmPsManFacturasEspera::BtnEliminarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsManFacturasEspera::Cerrar);

    QTableView* g = ui_->VstFacEspera;
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->installEventFilter(this);
    pumFacturas_ = new QMenu(this);
    pumFacturas_->setObjectName(QStringLiteral("PumFacturas"));
    mnuMarcar_ =
        pumFacturas_->addAction(QStringLiteral("Marcar todas"), this, &TFrmPsManFacturasEspera::MnuMarcarTodasClick);
    mnuDesmarcar_ = pumFacturas_->addAction(QStringLiteral("Desmarcar todas"), this,
                                            &TFrmPsManFacturasEspera::MnuDesmarcarTodasClick);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid reports the point in viewport coordinates, so it is the viewport that maps it to
    // the screen.
    connect(g, &QWidget::customContextMenuRequested, this,
            [this, g](const QPoint& punto) { pumFacturas_->popup(g->viewport()->mapToGlobal(punto)); });

    try {
        // If this throws, datos_ stays null; the screen still opens after the message, and
        // BtnEliminarClick checks for that case.
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
        facturas_.Leer(datos_->Transaccion());
        facturas_.Lista.FieldByName(QStringLiteral("FECHA")).SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    modelo_->SetDataSet(&facturas_.Lista);
    modelo_->SetColumnas({
        datos::ColumnaDe(QStringLiteral("NUMERO_FACTURA"), QStringLiteral("FACTURA ESPERA"), 130, true),
        datos::ColumnaDe(QStringLiteral("FECHA"), QStringLiteral("FECHA"), 90, true),
        datos::ColumnaDe(QStringLiteral("NOMBRE_CLIENTE"), QStringLiteral("CLIENTE"), 190, true),
        datos::ColumnaDe(QStringLiteral("DESCRIPCION"), QStringLiteral("CAJA"), 110, true),
        datos::ColumnaDe(QStringLiteral("NOMBRE"), QStringLiteral("TURNO"), 90, true),
        datos::ColumnaDe(QStringLiteral("USUARIO1"), QStringLiteral("USUARIO"), 100, true),
        datos::ColumnaDe(QStringLiteral("MARCA"), QStringLiteral("MARCA"), 60),
    });
    g->setModel(modelo_.get());
    // Widths can be set only once the model is in the view, because before that the header has no
    // sections.
    for (int i = 0; i < modelo_->columnCount(); ++i)
        g->setColumnWidth(i, modelo_->Columna(i).Ancho);
    Habilitar();
}

TFrmPsManFacturasEspera::~TFrmPsManFacturasEspera() {
    // The view outlives modelo_, which is freed with the members, so the links are cut here from
    // the outside in: view from model, then model from data set.
    ui_->VstFacEspera->setModel(nullptr);
    modelo_->SetDataSet(nullptr);
    if (FrmPsManFacturasEspera == this)
        FrmPsManFacturasEspera = nullptr;
}

QTableView* TFrmPsManFacturasEspera::VstFacEspera() const { return ui_->VstFacEspera; }
QPushButton* TFrmPsManFacturasEspera::BtnEliminar() const { return ui_->BtnEliminar; }
QPushButton* TFrmPsManFacturasEspera::BtnCancelar() const { return ui_->BtnCancelar; }

void TFrmPsManFacturasEspera::Habilitar() {
    // With an unread or empty list there is nothing to mark or delete, so the button and both
    // popup actions go grey together.
    const bool filas = facturas_.Lista.Active() && facturas_.Lista.RecordCount() > 0;
    ui_->BtnEliminar->setEnabled(filas);
    mnuMarcar_->setEnabled(filas);
    mnuDesmarcar_->setEnabled(filas);
}

void TFrmPsManFacturasEspera::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    Habilitar();
    ui_->VstFacEspera->setFocus(Qt::OtherFocusReason);
}

void TFrmPsManFacturasEspera::MnuMarcarTodasClick() { facturas_.MarcarTodas(true); }
void TFrmPsManFacturasEspera::MnuDesmarcarTodasClick() { facturas_.MarcarTodas(false); }

void TFrmPsManFacturasEspera::BtnEliminarClick() {
    if (!datos_ || !facturas_.Lista.Active() || facturas_.Lista.RecordCount() == 0)
        return;
    int eliminadas = 0;
    try {
        // Deleting and confirming share one try, so an error in either reaches the rollback. An
        // error in the rollback itself is swallowed to let the first message, the one that
        // explains the failure, reach the user.
        eliminadas = facturas_.EliminarMarcadas(datos_->Transaccion());
        datos_->Confirmar();
    } catch (const plataforma::Error& e) {
        // All the marked invoices or none.
        try {
            datos_->Deshacer();
        } catch (const plataforma::Error&) {
        }
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    // With no deletion, eliminadas is 0: no message appears, yet the screen closes all the same.
    if (eliminadas > 0)
        MensajeDlg(kMensajeFacturasEsperaEliminadas, {}, mtInformation, mbOK);
    Cerrar();
}

void TFrmPsManFacturasEspera::Cerrar() {
    // In the MDI area the window around it closes (and frees both).
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

bool TFrmPsManFacturasEspera::eventFilter(QObject* objeto, QEvent* evento) {
    // Escape closes the screen from the list, also with a cell being changed.
    if (objeto == ui_->VstFacEspera && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
        Cerrar();
        // Returning true keeps the grid from handling the key too.
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

void TFrmPsManFacturasEspera::keyPressEvent(QKeyEvent* evento) {
    // Covers Escape when the focus is outside the list, for instance on a button that ignores the
    // key and passes it to its parent.
    if (evento->key() == Qt::Key_Escape) {
        Cerrar();
        return;
    }
    QWidget::keyPressEvent(evento);
}
