/*
 * Edits the column layout of the capture screen for one user at a time. A list of users opens a
 * modal editor, whose grid stands for the layout with one line of sample values. Moving, resizing
 * or hiding a column there leads to Fijas, which puts the two fixed columns back, and Ajustar,
 * which fits the dialog to the visible widths; ajustando_ keeps the changes these two make from
 * starting them again. On saving, Columnas reads the layout back from the header in visual order
 * and Guardar writes it in the editor's own transaction.
 */
#include "backoffice/catalogs/UntPsConfiguracionPantalla.h"

#include "common/FncQuorvi.h"
#include "ui_UntPsConfiguracionPantalla.h"
#include "ui_UntPsEntradaConfiguracionPantalla.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QTableWidget>

#include <algorithm>

using configuracioncaja::TColumnaPantalla;

namespace {

// These two fields are the fixed columns: Fijas keeps them shown at positions 0 and 1, and
// MostrarColumna refuses to hide them.
const QString kTexto = QStringLiteral("TEXTO");
const QString kCantidad = QStringLiteral("CANTIDAD");

// The sample line of the band.
QString ValorMuestra(const QString& campo) {
    // The amounts agree with each other: 16 per cent of 86207 is 13793, and the two add up to
    // 100000. A field that is not listed shows "0".
    static const QHash<QString, QString> valores = {
        {kTexto, QStringLiteral("NOMBRE DEL ARTICULO")},
        {kCantidad, QStringLiteral("1")},
        {QStringLiteral("VR_BASE"), QStringLiteral("86207")},
        {QStringLiteral("VR_UNITARIO"), QStringLiteral("100000")},
        {QStringLiteral("VR_TOTAL"), QStringLiteral("100000")},
        {QStringLiteral("VR_NETO"), QStringLiteral("100000")},
        {QStringLiteral("TF_IVA"), QStringLiteral("16")},
        {QStringLiteral("VR_IVA"), QStringLiteral("13793")},
        {QStringLiteral("CLASIFICACION"), QStringLiteral("101010")},
        {QStringLiteral("CODIGO_BARRAS"), QStringLiteral("790004560026")},
        {QStringLiteral("REFERENCIA"), QStringLiteral("RFD-4570")},
        {QStringLiteral("CODIGO_CONCEPTO"), QStringLiteral("1")},
        {QStringLiteral("SUBCODIGO"), QStringLiteral("1")},
        {QStringLiteral("PESABLE"), QStringLiteral("N")},
        {QStringLiteral("CANTIDADVEN_EMPAQUE"), QStringLiteral("1")},
    };
    return valores.value(campo, QStringLiteral("0"));
}

}  // namespace

// ---- The editor -------------------------------------------------------------------------------

TFrmPsConfiguracionPantalla::TFrmPsConfiguracionPantalla(int usuario, const QString& login, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsConfiguracionPantalla>()),
      usuario_(usuario) {
    ui_->setupUi(this);
    setWindowTitle(windowTitle() + login.trimmed());
    ui_->LblCajero->setText(QStringLiteral("CAJERO : ") + login.trimmed().toUpper());
    QTableWidget* b = ui_->GrdBanda;
    const auto& campos = configuracioncaja::CamposCaptura();
    const auto& orden = configuracioncaja::OrdenEditorCaptura();
    b->setColumnCount(int(orden.size()));
    anchos_.resize(orden.size());
    // The index c given here is the column's logical index, which stays the same for the life of
    // the dialog; dragging changes only the visual index. The field name kept under Qt::UserRole
    // is what Columna searches by.
    for (int c = 0; c < int(orden.size()); ++c) {
        const auto& campo = campos[size_t(orden[size_t(c)])];
        auto* titulo = new QTableWidgetItem(campo.titulo);
        titulo->setData(Qt::UserRole, campo.campo);
        b->setHorizontalHeaderItem(c, titulo);
        b->setItem(0, c, new QTableWidgetItem(ValorMuestra(campo.campo)));
        // anchos_ remembers the width apart from the grid, because a hidden column reports a width
        // of 0.
        anchos_[size_t(c)] = campo.ancho;
        b->setColumnWidth(c, campo.ancho);
        b->setColumnHidden(c, !campo.visible);
    }
    b->verticalHeader()->hide();
    QHeaderView* h = b->horizontalHeader();
    h->setSectionsMovable(true);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h, &QWidget::customContextMenuRequested, this, &TFrmPsConfiguracionPantalla::MenuColumnas);
    // Connected after the columns are set up, so the initial widths do not trigger an adjustment
    // for each column. Fijas goes first because it can show a column again, and Ajustar adds up
    // the visible ones.
    connect(h, &QHeaderView::sectionMoved, this, [this] {
        Fijas();
        Ajustar();
    });
    connect(h, &QHeaderView::sectionResized, this, [this](int columna, int, int nuevo) {
        // Hiding a column arrives here as a resize to 0. Skipping it keeps the last real width for
        // when the column is shown again or saved.
        if (nuevo > 0)
            anchos_[size_t(columna)] = nuevo;
        Ajustar();
    });
    const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
    // The height leaves 100 pixels of the available screen free, so 1040 gives 940; with no screen
    // it is 600. The width of 560 is provisional, since Ajustar sets it below.
    resize(560, pantalla ? pantalla->availableGeometry().height() - 100 : 600);
    try {
        // The editor works in a transaction of its own, apart from the one of the users' list. If
        // it cannot be created tr_ stays null, which Guardar and the destructor test for.
        tr_ = DMGlobal().NuevaTransaccion();
        tr_->StartTransaction();
        Cargar();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    // Runs whether or not a layout was loaded, as Cargar holds back both adjustments while it
    // places the columns.
    Fijas();
    Ajustar();
}

TFrmPsConfiguracionPantalla::~TFrmPsConfiguracionPantalla() {
    // Cargar and Guardar settle what they write with CommitRetaining or RollbackRetaining, so this
    // commit just ends the transaction. An error is not let out because an exception must not
    // leave a destructor.
    if (tr_ && tr_->InTransaction()) {
        try {
            tr_->Commit();
        } catch (const plataforma::Error&) {
        }
    }
}

QTableWidget* TFrmPsConfiguracionPantalla::Banda() const { return ui_->GrdBanda; }

// Returns the logical index of the field's column, not its place on the screen, or -1 when no
// column has that field. Callers that need the place ask the header for visualIndex.
int TFrmPsConfiguracionPantalla::Columna(const QString& campo) const {
    for (int c = 0; c < ui_->GrdBanda->columnCount(); ++c)
        if (ui_->GrdBanda->horizontalHeaderItem(c)->data(Qt::UserRole).toString() == campo)
            return c;
    return -1;
}

void TFrmPsConfiguracionPantalla::Cargar() {
    std::vector<TColumnaPantalla> filas;
    fb::Database& db = tr_->DB();
    try {
        filas = configuracioncaja::LeerConfiguracionPantalla(db, *tr_, usuario_);
        if (filas.empty()) {
            // A cashier without a layout gets the default one at once.
            configuracioncaja::GrabarConfiguracionPantalla(db, *tr_, usuario_,
                                                           configuracioncaja::ConfiguracionPredeterminada());
            // The retaining commit stores the default layout and leaves the transaction open for a
            // later Guardar. The band needs no change here: it stays as the constructor built it.
            tr_->CommitRetaining();
            return;
        }
    } catch (const fb::Error& e) {
        tr_->RollbackRetaining();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    QHeaderView* h = ui_->GrdBanda->horizontalHeader();
    // Without this each move or width below would set off Fijas and Ajustar on a layout that is
    // only half applied.
    ajustando_ = true;
    for (const TColumnaPantalla& f : filas) {
        const int c = Columna(f.campo);
        if (c < 0)
            continue;
        // The rows are applied in the order they were read, and each move shifts the sections in
        // between. With positions 0, 1, 2 in ascending order each section comes from further right
        // and those already placed stay put. A position out of range goes to the nearest end: 20
        // among 15 columns becomes 14.
        h->moveSection(h->visualIndex(c), std::clamp(f.posicion, 0, h->count() - 1));
        // A stored width of 0 or less is ignored and the column keeps its default one.
        if (f.tamano > 0) {
            anchos_[size_t(c)] = f.tamano;
            ui_->GrdBanda->setColumnWidth(c, f.tamano);
        }
        ui_->GrdBanda->setColumnHidden(c, !f.visible);
    }
    ajustando_ = false;
}

// Puts TEXTO first and CANTIDAD second, showing them if a stored layout had them hidden. The order
// matters: TEXTO goes to 0 before CANTIDAD goes to 1, so the second move cannot displace the
// first. If REFERENCIA is dropped at 0, giving REFERENCIA, TEXTO, CANTIDAD, the first move gives
// TEXTO, REFERENCIA, CANTIDAD and the second leaves REFERENCIA third.
void TFrmPsConfiguracionPantalla::Fijas() {
    if (ajustando_)
        return;
    // moveSection emits sectionMoved, whose handler calls this method again; the flag makes that
    // inner call return at once.
    ajustando_ = true;
    QHeaderView* h = ui_->GrdBanda->horizontalHeader();
    for (const auto& [campo, lugar] : {std::pair{kTexto, 0}, std::pair{kCantidad, 1}}) {
        const int c = Columna(campo);
        if (ui_->GrdBanda->isColumnHidden(c)) {
            ui_->GrdBanda->setColumnHidden(c, false);
            ui_->GrdBanda->setColumnWidth(c, anchos_[size_t(c)]);
        }
        if (h->visualIndex(c) != lugar)
            h->moveSection(h->visualIndex(c), lugar);
    }
    ajustando_ = false;
}

// Adds up the visible widths and lets AjustarAncho decide the width of the band and how much is to
// be filled. TEXTO alone takes the extra, so the other columns keep the widths the user gave them.
void TFrmPsConfiguracionPantalla::Ajustar() {
    if (ajustando_)
        return;
    ajustando_ = true;
    QTableWidget* b = ui_->GrdBanda;
    int suma = 0;
    for (int c = 0; c < b->columnCount(); ++c)
        if (!b->isColumnHidden(c))
            suma += b->columnWidth(c);
    const auto ajuste = configuracioncaja::AjustarAncho(suma);
    if (ajuste.crecer > 0) {
        const int texto = Columna(kTexto);
        b->setColumnWidth(texto, b->columnWidth(texto) + ajuste.crecer);
        anchos_[size_t(texto)] = b->columnWidth(texto);
    }
    const QMargins m = layout()->contentsMargins();
    // The dialog has to hold the band, the layout's side margins and the grid's frame on both
    // sides: a band of 500 with margins of 9 and a frame of 1 gives 520. The height stays as it
    // is.
    resize(ajuste.ancho + m.left() + m.right() + 2 * b->frameWidth(), height());
    ajustando_ = false;
}

// Walks the header from left to right, so the visual index becomes the stored position. Hidden
// columns are included, with their width from anchos_: one hidden at 80 is saved as 80 and not as
// 0.
std::vector<TColumnaPantalla> TFrmPsConfiguracionPantalla::Columnas() const {
    std::vector<TColumnaPantalla> r;
    const QHeaderView* h = ui_->GrdBanda->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        r.push_back({v, ui_->GrdBanda->horizontalHeaderItem(c)->data(Qt::UserRole).toString(), anchos_[size_t(c)],
                     !ui_->GrdBanda->isColumnHidden(c)});
    }
    return r;
}

// Takes the same path as dragging the header: the move emits sectionMoved, so the fixed columns
// are put back and the dialog is fitted. A column sent to 0 therefore ends at 2, after TEXTO and
// CANTIDAD. An unknown field does nothing.
void TFrmPsConfiguracionPantalla::MoverColumna(const QString& campo, int posicion) {
    const int c = Columna(campo);
    QHeaderView* h = ui_->GrdBanda->horizontalHeader();
    if (c >= 0)
        h->moveSection(h->visualIndex(c), std::clamp(posicion, 0, h->count() - 1));
}

void TFrmPsConfiguracionPantalla::MostrarColumna(const QString& campo, bool visible) {
    const int c = Columna(campo);
    // The two fixed columns stay shown.
    if (c < 0 || (!visible && (campo == kTexto || campo == kCantidad)))
        return;
    ui_->GrdBanda->setColumnHidden(c, !visible);
    if (visible)
        ui_->GrdBanda->setColumnWidth(c, anchos_[size_t(c)]);
    Fijas();
    Ajustar();
}

// The header's resize signal does the rest: it records the width in anchos_ and fits the dialog.
void TFrmPsConfiguracionPantalla::AnchoColumna(const QString& campo, int ancho) {
    const int c = Columna(campo);
    if (c >= 0)
        ui_->GrdBanda->setColumnWidth(c, ancho);
}

void TFrmPsConfiguracionPantalla::MenuColumnas(const QPoint& punto) {
    // The column list: a tick for each shown column.
    QMenu menu(this);
    QTableWidget* b = ui_->GrdBanda;
    const QHeaderView* h = b->horizontalHeader();
    // Goes by visual index, so the menu lists the columns in the order they now have on the band.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        QAction* a = menu.addAction(b->horizontalHeaderItem(c)->text());
        a->setCheckable(true);
        // The tick is set before toggled is connected; otherwise filling the menu would already
        // call MostrarColumna.
        a->setChecked(!b->isColumnHidden(c));
        const QString campo = b->horizontalHeaderItem(c)->data(Qt::UserRole).toString();
        connect(a, &QAction::toggled, this, [this, campo](bool marcado) { MostrarColumna(campo, marcado); });
    }
    menu.exec(b->horizontalHeader()->mapToGlobal(punto));
}

// Writes the whole layout, hidden columns included, and returns false when there is no transaction
// or the write fails. Both outcomes use the retaining form, so the transaction stays open and
// Guardar can be called again.
bool TFrmPsConfiguracionPantalla::Guardar() {
    if (!tr_)
        return false;
    try {
        configuracioncaja::GrabarConfiguracionPantalla(tr_->DB(), *tr_, usuario_, Columnas());
        tr_->CommitRetaining();
        return true;
    } catch (const fb::Error& e) {
        tr_->RollbackRetaining();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return false;
    }
}

void TFrmPsConfiguracionPantalla::keyPressEvent(QKeyEvent* evento) {
    const int k = evento->key();
    // Esc and Enter are taken here before QDialog sees them, since it would reject the dialog or
    // press a default button without asking. The answer decides only whether to save; the dialog
    // closes after either one.
    if (k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (MensajeDlg(kPreguntaGuardarConfiguracion, {}, mtConfirmation, mbYes | mbNo) == mrYes)
            Guardar();
        accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

// ---- The users' list ----------------------------------------------------------------------------

TFrmPsEntradaConfiguracionPantalla::TFrmPsEntradaConfiguracionPantalla(QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsEntradaConfiguracionPantalla>()),
      datos_(DMGlobal()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    QTableView* g = ui_->GrdUsuarios;
    g->verticalHeader()->hide();
    g->installEventFilter(this);
    try {
        TTablaBD& t = Tabla();
        t.SetIndexFieldNames(QStringLiteral("CODIGO"));
        t.Open();
        TTablaBD& ciudades = datos_.Tabla(TTablaGlobal::Ciudad);
        if (!ciudades.Active())
            ciudades.Open();
        // The model gets the table only once the tables are open, so a failure leaves an empty
        // grid behind the message.
        modelo_.SetDataSet(&t);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    datos::TColumna usuario, cargo;
    usuario.FieldName = QStringLiteral("USUARIO");
    usuario.Titulo = QStringLiteral("NOMBRE DE USUARIO");
    usuario.Ancho = 220;
    usuario.ReadOnly = true;
    cargo.FieldName = QStringLiteral("CARGO");
    cargo.Titulo = QStringLiteral("CARGO");
    cargo.Ancho = 160;
    cargo.ReadOnly = true;
    modelo_.SetColumnas({usuario, cargo});
    g->setModel(&modelo_);
    for (int i = 0; i < modelo_.columnCount(); ++i)
        g->setColumnWidth(i, modelo_.Columna(i).Ancho);
    // Editar reads the user from the table's current record and not from the grid, so the table
    // has to follow the selected row. The connection comes after setModel, which gives the view a
    // new selection model.
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& actual) {
        TTablaBD& t = Tabla();
        if (t.Active() && actual.isValid() && actual.row() != t.FilaActual())
            t.IrAFila(actual.row());
    });
    connect(g, &QTableView::doubleClicked, this, &TFrmPsEntradaConfiguracionPantalla::Editar);
    if (modelo_.rowCount() > 0)
        g->setCurrentIndex(modelo_.index(0, 0));
}

TFrmPsEntradaConfiguracionPantalla::~TFrmPsEntradaConfiguracionPantalla() {
    // The grid is a child widget and is destroyed after the members, so it must release modelo_
    // first, and modelo_ its table.
    ui_->GrdUsuarios->setModel(nullptr);
    modelo_.SetDataSet(nullptr);
}

TTablaBD& TFrmPsEntradaConfiguracionPantalla::Tabla() { return datos_.Tabla(TTablaGlobal::Usuario); }

QTableView* TFrmPsEntradaConfiguracionPantalla::Grilla() const { return ui_->GrdUsuarios; }

void TFrmPsEntradaConfiguracionPantalla::Editar() {
    TTablaBD& t = Tabla();
    if (!t.Active() || t.IsEmpty())
        return;
    // The editor lives only for this call: exec blocks until it closes, and its destructor then
    // ends its transaction. With no open table or no users there is no record to take the code
    // from, hence the test above.
    TFrmPsConfiguracionPantalla editor(t.FieldByName(QStringLiteral("CODIGO")).AsInteger(),
                                       t.FieldByName(QStringLiteral("USUARIO")).AsString(), this);
    editor.exec();
}

// When the list sits in an MDI frame the frame is closed and takes the list with it.
void TFrmPsEntradaConfiguracionPantalla::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

bool TFrmPsEntradaConfiguracionPantalla::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->GrdUsuarios && evento->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(evento)->key();
        // Enter opens the editor as a double click does. Returning true keeps the grid from also
        // handling the key in its own way.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Editar();
            return true;
        }
        if (k == Qt::Key_Escape) {
            Cerrar();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
