/*
 * Lists cheques in a grid that the state tree filters and a popup menu updates, groups and prints.
 * The constructor builds tree and menu first, then opens the screen's own transaction, the cheque
 * table on top of it, and the model that joins table and grid. If one of those steps throws, the
 * screen is rejected and cheques_ may still be null, so the handlers test it before use. Later
 * requests run inside Proteger, and modelo_ translates the focused grid line into a table row.
 */
#include "backoffice/reports/FrmPsControlCheques.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include "ui_FrmPsControlCheques.h"

TFrmPsControlCheques* FrmPsControlCheques = nullptr;

namespace {

// The tree's nodes and the state each lists.
const std::pair<const char*, const char*> kNodos[] = {
    {"(Todos)", ""}, {"Por Consignar", "C"}, {"Devueltos", "D"}, {"Incobrables", "I"}, {"Pagos", "P"}};

}  // namespace

TFrmPsControlCheques::TFrmPsControlCheques()
    : TFrmConsultaBase(QStringLiteral("Control de cheques")),
      ui_(std::make_unique<Ui::TFrmPsControlCheques>()) {
    FrmPsControlCheques = this;
    setObjectName(QStringLiteral("TFrmPsControlCheques"));
    // The designed widgets are created under a hidden holder; adding the tree and the cheque panel
    // to the base's layouts then gives them a new parent. What stays in the holder stays hidden
    // with it.
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    PnlFechas()->hide();
    PnlFiltros()->layout()->addWidget(ui_->dxTvEstado);
    PnlContenido()->layout()->addWidget(ui_->PnlCheques);

    auto* raiz = new QTreeWidgetItem(ui_->dxTvEstado, {QStringLiteral("Estado")});
    raiz->setData(0, Qt::UserRole, kChequePorConsignar);
    for (const auto& [texto, estado] : kNodos)
        (new QTreeWidgetItem(raiz, {QLatin1String(texto)}))->setData(0, Qt::UserRole, QLatin1String(estado));
    ui_->dxTvEstado->expandAll();
    // This selection does not filter anything: the handler listens to itemClicked, which Qt emits
    // for a mouse click and not for setCurrentItem, and cheques_ is still null here.
    ui_->dxTvEstado->setCurrentItem(Nodo(kChequePorConsignar));
    connect(ui_->dxTvEstado, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { dxTvEstadoClick(n); });

    // The popup: the states, "Discriminar", "Imprimir" (the base's).
    MnuExportar()->setVisible(false);
    MnuVistaPreliminar()->setVisible(false);
    MnuConfiguraciones()->setVisible(false);
    const std::pair<const char*, QString> estados[] = {{"Por consignar", kChequePorConsignar},
                                                       {"Devueltos", kChequeDevuelto},
                                                       {"Incobrables", kChequeIncobrable},
                                                       {"Pagados", kChequePago}};
    // Inserting before the hidden export entry keeps the menu in array order. The index also ties
    // an action to its accessor in the header: mnuEstados_[1] is "Devueltos" and carries
    // kChequeDevuelto. The lambda copies the state because the array ends with the constructor.
    for (int i = 0; i < 4; ++i) {
        const QString estado = estados[i].second;
        mnuEstados_[i] = new QAction(QLatin1String(estados[i].first), this);
        connect(mnuEstados_[i], &QAction::triggered, this, [this, estado] { CambiarEstado(estado); });
        PumConsulta()->insertAction(MnuExportar(), mnuEstados_[i]);
    }
    mnuDiscriminar_ = new QAction(QStringLiteral("Discriminar"), this);
    mnuDiscriminar_->setCheckable(true);
    mnuDiscriminar_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(mnuDiscriminar_, &QAction::triggered, this, &TFrmPsControlCheques::MnuDiscriminarClick);
    PumConsulta()->insertSeparator(MnuExportar());
    PumConsulta()->insertAction(MnuExportar(), mnuDiscriminar_);
    MnuImprimir()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    // The shortcuts work with the popup closed.
    for (QAction* a : {mnuDiscriminar_, MnuImprimir()}) {
        // A shortcut needs a widget that owns the action, so both are added to the form as well.
        // The context limits them to focus in this form or its children.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }

    TGrillaConsulta* g = ui_->tvCheques;
    ConectarPopup(g);
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    try {
        // The transaction comes first because the table object is built on it. Being declared
        // earlier in the class, datos_ is also destroyed after cheques_.
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
        cheques_ = std::make_unique<TControlCheques>(*datos_);
        TColumnaConsulta observacion = ColumnaConsulta("OBSERVACION", "OBSERVACIÓN");
        observacion.Editable = true;
        modelo_.SetColumnas(
            {ColumnaConsulta("NUMERO", "NÚMERO"), ColumnaConsulta("VALOR", "VALOR"),
             ColumnaConsulta("FECHA_CONSIGNACION", "FECHA CONSIGNACIÓN"),
             ColumnaConsulta("cNombreEstadoCheque", "ESTADO"), observacion, ColumnaConsulta("cBanco", "BANCO", false),
             ColumnaConsulta("NUMERO_FACTURA", "FACTURA", false), ColumnaConsulta("ITEM", "ITEM", false),
             ColumnaConsulta("TITULAR", "TITULAR", false), ColumnaConsulta("TELEFONO", "TELÉFONO", false),
             ColumnaConsulta("NUMERO_AUTORIZACION", "No. AUTORIZACIÓN", false),
             ColumnaConsulta("cFullNombreAutoriza", "AUTORIZADO POR", false),
             ColumnaConsulta("ALMACEN", "ALMACEN", false)});
        modelo_.SetResumenesPie({{QStringLiteral("NUMERO"), TTipoResumen::Cuenta, QStringLiteral("No Cheques:  ,0")},
                                 {QStringLiteral("VALOR"), TTipoResumen::Suma, QStringLiteral(",0")}});
        modelo_.SetResumenesGrupo({{QStringLiteral("NUMERO"), TTipoResumen::Cuenta, QStringLiteral("No Cheques: ,0")},
                                   {QStringLiteral("VALOR"), TTipoResumen::Suma, QStringLiteral(",0")}});
        modelo_.SetPieVisible(true);
        modelo_.SetPieGruposVisible(true);
        // The answer stays false for a column other than the note, whose data is not touched, and
        // turns true only when CambiarObservacion reports success.
        modelo_.EditarCelda = [this](int fila, const QString& campo, const QVariant& valor) {
            bool hecho = false;
            if (campo == u"OBSERVACION")
                Proteger([&] { hecho = cheques_->CambiarObservacion(fila, valor.toString()); });
            return hecho;
        };
        TTablaBD& t = cheques_->Tabla();
        t.FieldByName(QStringLiteral("VALOR")).SetDisplayFormat(kMascaraImporte);
        t.FieldByName(QStringLiteral("FECHA_CONSIGNACION")).SetDisplayFormat(QString::fromUtf16(kFormatoFechaCorta));
        modelo_.SetDataSet(&t);
        g->SetModelo(&modelo_);
        cheques_->Abrir();
    } catch (const plataforma::Error& e) {
        Rechazar(e.Mensaje());
        return;
    }
    g->AjustarColumnas();
}

// The grid is a child widget that the QWidget base deletes after modelo_ is gone, so it lets go of
// the model first. The table is closed while its transaction still exists. The global pointer is
// cleared only if a newer screen has not taken it.
TFrmPsControlCheques::~TFrmPsControlCheques() {
    ui_->tvCheques->setModel(nullptr);
    if (cheques_ && cheques_->Tabla().Active())
        cheques_->Tabla().Close();
    if (FrmPsControlCheques == this)
        FrmPsControlCheques = nullptr;
}

QTreeWidget* TFrmPsControlCheques::DxTvEstado() const { return ui_->dxTvEstado; }
TGrillaConsulta* TFrmPsControlCheques::TvCheques() const { return ui_->tvCheques; }
TGrillaConsulta* TFrmPsControlCheques::GrillaActiva() const { return ui_->tvCheques; }

// Searches the root's children and not the root itself, although the root carries a state too. The
// tree must already have its root; an unknown state gives null.
QTreeWidgetItem* TFrmPsControlCheques::Nodo(const QString& estado) const {
    QTreeWidgetItem* raiz = ui_->dxTvEstado->topLevelItem(0);
    for (int i = 0; i < raiz->childCount(); ++i)
        if (raiz->child(i)->data(0, Qt::UserRole).toString() == estado)
            return raiz->child(i);
    return nullptr;
}

void TFrmPsControlCheques::dxTvEstadoClick(QTreeWidgetItem* nodo) {
    if (!nodo || !cheques_)
        return;
    // The root stands for "Por Consignar".
    const QString estado = nodo->data(0, Qt::UserRole).toString();
    Proteger([&] { cheques_->Filtrar(estado); });
    ui_->tvCheques->AjustarColumnas();
}

void TFrmPsControlCheques::CambiarEstado(const QString& estado) {
    if (!cheques_ || cheques_->Tabla().FilasVisibles() == 0)
        return;
    const int fila = modelo_.FilaDatos(ui_->tvCheques->currentIndex());
    if (fila < 0)
        return;
    Proteger([&] { cheques_->CambiarEstado(fila, estado); });
    if (mnuDiscriminar_->isChecked())
        ui_->tvCheques->ExpandirGrupos(true);
}

// The action has already toggled when this runs, so isChecked is the new state. Switching on
// resets the filter before grouping, so that the groups cover the whole list. Switching off
// removes the grouping and leaves the filter as it is; a click on a tree node filters again.
void TFrmPsControlCheques::MnuDiscriminarClick() {
    if (!cheques_)
        return;
    Proteger([this] {
        if (mnuDiscriminar_->isChecked()) {
            cheques_->Filtrar({});
            modelo_.SetAgrupacion(QStringLiteral("cNombreEstadoCheque"));
            ui_->tvCheques->ExpandirGrupos(true);
        } else {
            modelo_.SetAgrupacion({});
        }
    });
    ui_->tvCheques->AjustarColumnas();
}
