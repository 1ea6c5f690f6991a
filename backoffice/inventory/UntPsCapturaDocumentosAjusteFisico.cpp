/*
 * Collects product counts into one TDocumentoAjuste, either line by line in a modal dialog or in
 * bulk from a sheet of barcodes. In the first path the chosen product opens the count dialog,
 * which writes the count through FijarConteo and, if needed, a cost; acceptance posts the line and
 * rejection cancels it. In the second path the existing lines are deleted first, rows are
 * completed from a barcode lookup, and closing the sheet hands its counts to the document. Both
 * dialogs belong to the screen and are reused, so each showing has to reset what the previous one
 * left. Counts typed straight into the grid go through a field hook first and are checked when the
 * cell is left.
 */
#include "backoffice/inventory/UntPsCapturaDocumentosAjusteFisico.h"

#include "backoffice/core/RutinasCartilla.h"
#include "common/DBCaptura.h"
#include "common/Formatos.h"
#include "ui_UntPsConteoFisico.h"
#include "ui_UntPsPlanillaInFisico.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using namespace datos;

namespace {

// The section after the semicolon formats negative values, so a difference of -3.5 is shown as
// (3.50).
const QString kFormatoConteo = QStringLiteral(",0.00;(,0.00)");

QString Cifra(double v) { return FormatFloat(kFormatoConteo, v); }

}  // namespace

// ---- TFrmPsConteoFisico --------------------------------------------------------------------------

TFrmPsConteoFisico::TFrmPsConteoFisico(QWidget* padre)
    : QDialog(padre, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFrmPsConteoFisico>()) {
    ui_->setupUi(this);
    // The filter sees Enter before the edits do, so it confirms the field instead of travelling on
    // to the dialog.
    ui_->EdtConteo->installEventFilter(this);
    ui_->EdtCosto->installEventFilter(this);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
TFrmPsConteoFisico::~TFrmPsConteoFisico() = default;

QLineEdit* TFrmPsConteoFisico::EdtExistencia() const { return ui_->EdtExistencia; }
QLineEdit* TFrmPsConteoFisico::EdtConteo() const { return ui_->EdtConteo; }
QLineEdit* TFrmPsConteoFisico::EdtDiferencia() const { return ui_->EdtDiferencia; }
QLineEdit* TFrmPsConteoFisico::EdtCosto() const { return ui_->EdtCosto; }

// doc_ is set only while the dialog runs. Refrescar and both Enter handlers dereference it, and
// eventFilter uses it as the sign that a line is open.
int TFrmPsConteoFisico::Mostrar(TDocumentoAjuste& doc) {
    doc_ = &doc;
    Refrescar();
    // Without thousands separators or trailing zeros (12.50 gives 12.5), the text is easy to edit;
    // it is selected below, so typing replaces it.
    ui_->EdtConteo->setText(
        FormatFloat(QStringLiteral("0.##"), doc.CdsCaptura.FieldByName(QStringLiteral("CONTEO")).AsFloat()));
    // The dialog is reused, so a line cancelled while its cost was being typed would otherwise
    // leave this field enabled for the next one.
    ui_->EdtCosto->setEnabled(false);
    ui_->EdtConteo->setFocus();
    ui_->EdtConteo->selectAll();
    adjustSize();
    if (QWidget* p = parentWidget())
        move(p->mapToGlobal(p->rect().center()) - rect().center());
    // The size was adjusted and the window centred on its parent before this call, which blocks
    // until accept or reject.
    const int r = exec();
    doc_ = nullptr;
    return r;
}

// Reads the line again after each change of the count, so the difference shown is the one held in
// the dataset. It also replaces the text of the cost field, so it must not run between typing a
// cost and reading it.
void TFrmPsConteoFisico::Refrescar() {
    const TClientDataSet& c = doc_->CdsCaptura;
    ui_->EdtExistencia->setText(Cifra(c.FieldByName(QStringLiteral("EXISTENCIA")).AsFloat()));
    ui_->EdtDiferencia->setText(Cifra(c.FieldByName(QStringLiteral("CANTIDAD")).AsFloat()));
    ui_->EdtCosto->setText(Cifra(c.FieldByName(QStringLiteral("PRECIO_UNITARIO")).AsCurrency().ADouble()));
}

// Stores the count, then decides by the line's cost whether the dialog is done. With a count of 7
// and a cost of 250 it accepts at once; with a cost of 0 it enables the cost field and stays open
// until EnterCosto accepts.
void TFrmPsConteoFisico::EnterConteo() {
    double conteo = 0;
    QString error;
    if (LeerValorTecleado(ui_->EdtConteo->text(), conteo) != TValorTecleado::Numero)
        error = kMensajeSoloNumeros;
    else if (conteo < 0)
        error = kMensajeConteoNegativo;
    if (!error.isEmpty()) {
        // The count becomes 0 and the dialog waits for the right one.
        MensajeDlg(error, {}, mtError, mbOK);
        doc_->FijarConteo(0);
        ui_->EdtConteo->setText(QStringLiteral("0"));
        ui_->EdtConteo->selectAll();
        Refrescar();
        return;
    }
    // Stored before the cost is examined, so a product without cost already has its count in the
    // line when EnterCosto closes the dialog.
    doc_->FijarConteo(conteo);
    Refrescar();
    if (doc_->CdsCaptura.FieldByName(QStringLiteral("PRECIO_UNITARIO")).AsCurrency() != Moneda()) {
        accept();
        return;
    }
    ui_->EdtCosto->setEnabled(true);
    ui_->EdtCosto->setFocus();
    ui_->EdtCosto->selectAll();
}

// Text that is not a number, zero and negative costs are refused without a message: the text is
// selected again and the line is left untouched.
void TFrmPsConteoFisico::EnterCosto() {
    double costo = 0;
    // A product without cost cannot be valued: the dialog stays until one is typed.
    if (LeerValorTecleado(ui_->EdtCosto->text(), costo) != TValorTecleado::Numero || costo <= 0) {
        ui_->EdtCosto->selectAll();
        return;
    }
    TClientDataSet& c = doc_->CdsCaptura;
    const Moneda m = Moneda::DesdeDouble(costo);
    // Both cost fields get the same amount, so the line does not keep a zero in one of them.
    c.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetAsCurrency(m);
    c.FieldByName(QStringLiteral("COSTO_UNITARIO")).SetAsCurrency(m);
    ui_->EdtCosto->setEnabled(false);
    accept();
}

// Returning true consumes the key. Keys not handled here go to QDialog, which is how Escape
// rejects the dialog.
bool TFrmPsConteoFisico::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && doc_) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (objeto == ui_->EdtConteo && EsEnter(tecla)) {
            EnterConteo();
            return true;
        }
        if (objeto == ui_->EdtCosto && EsEnter(tecla)) {
            EnterCosto();
            return true;
        }
        // A minus sign is swallowed as it is pressed, since a cost has to be above zero.
        if (objeto == ui_->EdtCosto && tecla == Qt::Key_Minus)
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// ---- TFrmPsPlanillaInFisico ----------------------------------------------------------------------

TFrmPsPlanillaInFisico::TFrmPsPlanillaInFisico(TDocumentoAjuste& doc, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsPlanillaInFisico>()),
      doc_(doc),
      lectura_(DMGlobal(), fb::Transaction::Modo::SoloLectura) {
    ui_->setupUi(this);
    // The model and the grid point to planilla_ and modelo_, which are members; the destructor
    // undoes these links.
    modelo_.SetDataSet(&planilla_.CdsPlanilla);
    // The product's code and subcode travel in the row for the lookup and the counts, but their
    // columns stay hidden.
    TColumna codigo = ColumnaDe(QStringLiteral("CODIGO"), {}, 60, true);
    codigo.Visible = false;
    TColumna subcodigo = ColumnaDe(QStringLiteral("SUBCODIGO"), {}, 60, true);
    subcodigo.Visible = false;
    modelo_.SetColumnas({ColumnaDe(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("Código de barras"), 220),
                         ColumnaDe(QStringLiteral("CANTIDAD"), QStringLiteral("Cantidad"), 100, true), codigo,
                         subcodigo});
    TDBCaptura* g = ui_->GrdPlanilla;
    g->SetModelo(&modelo_);
    g->SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgColLines | dgRowLines);
    g->OnCellExit = [this](TDBCaptura&, QPoint, bool& aceptar) { SalidaCelda(aceptar); };
    // The total follows the dataset's aggregates, so no code that changes rows has to refresh the
    // label.
    connect(&modelo_, &TModeloDataSet::agregadosCambiados, this, &TFrmPsPlanillaInFisico::MostrarTotal);
    connect(&modelo_, &TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, {}, mtError, mbOK); });
    auto* popup = new QMenu(this);
    // Accepting leads to done, which is where the rows are turned into lines.
    cerrar_ = popup->addAction(QStringLiteral("Cerrar (Generar asientos)"), this, &QDialog::accept);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& p) { popup->popup(ui_->GrdPlanilla->viewport()->mapToGlobal(p)); });
    MostrarTotal();
}

// The grid is a child widget, destroyed by the base class after modelo_ and planilla_ are gone.
// Unlinking it here keeps it from using either of them while it is torn down.
TFrmPsPlanillaInFisico::~TFrmPsPlanillaInFisico() {
    ui_->GrdPlanilla->SetModelo(nullptr);
    modelo_.SetDataSet(nullptr);
}

TDBCaptura* TFrmPsPlanillaInFisico::GrdPlanilla() const { return ui_->GrdPlanilla; }
QLabel* TFrmPsPlanillaInFisico::LblTotal() const { return ui_->LblTotal; }

TProducto TFrmPsPlanillaInFisico::BuscarProducto(const QString& barras) {
    return BuscarProductoBarras(lectura_.Transaccion(), barras);
}

void TFrmPsPlanillaInFisico::MostrarTotal() {
    ui_->LblTotal->setText(FormatFloat(
        QStringLiteral(",0.00"), planilla_.CdsPlanilla.AggregateByName(QStringLiteral("TOTAL_CANTIDAD")).AsFloat()));
}

// Prepares the sheet for scanning whenever it is shown. An unfinished edit is dropped, then the
// last row decides: if it has a product a new row is appended, and if its CODIGO is 0 that same
// row is edited, so blank rows do not pile up.
void TFrmPsPlanillaInFisico::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // A new row to scan into, after the ones kept from before.
    TClientDataSet& p = planilla_.CdsPlanilla;
    {
        TActualizacion lote(p);
        p.Cancel();
        p.Last();
        if (p.IsEmpty() || p.FieldByName(QStringLiteral("CODIGO")).AsInteger() != 0)
            p.Append();
        else
            p.Edit();
    }
    TDBCaptura* g = ui_->GrdPlanilla;
    g->setFocus();
    g->SetSelectedIndex(0);
    g->EntrarCelda();
}

// Resolves the barcode of the row being edited when a cell is left. Setting aceptar to false keeps
// the user in the cell; the early returns leave it as the caller set it.
void TFrmPsPlanillaInFisico::SalidaCelda(bool& aceptar) {
    TClientDataSet& p = planilla_.CdsPlanilla;
    if (p.State() != dsEdit && p.State() != dsInsert)
        return;
    // A row that already has its product and whose barcode did not change needs no second lookup,
    // for instance on leaving its quantity.
    if (p.FieldByName(QStringLiteral("CODIGO")).AsInteger() != 0 &&
        p.FieldByName(QStringLiteral("CODIGO_BARRAS")).AsString().trimmed() ==
            p.FieldByName(QStringLiteral("CODIGO_BARRAS")).OldValue().toString().trimmed())
        return;
    bool desconocido = false;
    // Read before CompletarFila, so the message quotes what was typed whatever that call leaves in
    // the row.
    const QString barras = p.FieldByName(QStringLiteral("CODIGO_BARRAS")).AsString().trimmed();
    bool guardada = false;
    try {
        // BuscarProducto is passed in as a function, which keeps the database reading in this
        // dialog's own transaction. desconocido separates an unknown barcode from other reasons
        // for not keeping the row, which get no such message.
        guardada = planilla_.CompletarFila([this](const QString& b) { return BuscarProducto(b); }, desconocido);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    if (guardada)
        return;
    // The row is not kept: it waits empty for the next barcode.
    if (desconocido)
        MensajeDlg(QStringLiteral("El código de barras %1 no existe en la cartilla de productos.").arg(barras), {},
                   mtError, mbOK);
    // All the product fields are cleared together; a leftover CODIGO would make the row count as a
    // product row in showEvent and GenerarAsientos.
    for (const char* campo : {"CODIGO_BARRAS", "CODIGO", "SUBCODIGO", "NOMBRE", "REFERENCIA", "CANTIDAD"})
        p.FieldByName(QLatin1String(campo)).Clear();
    aceptar = false;
    ui_->GrdPlanilla->EntrarCelda();
}

// Settles the row in progress and passes the sheet's counts to the document. An error is shown and
// not passed on, so the dialog still closes.
void TFrmPsPlanillaInFisico::GenerarAsientos() {
    TDBCaptura* g = ui_->GrdPlanilla;
    TClientDataSet& p = planilla_.CdsPlanilla;
    try {
        // A barcode typed and not yet confirmed counts as well.
        g->ActualizarDesdeEditor();
        bool aceptar = true;
        // The value left in aceptar is ignored, because there is no cell to stay in once the sheet
        // is closing.
        SalidaCelda(aceptar);
        // A row still in edit is posted if it has a product and dropped if not, so a blank last
        // row adds nothing to the counts.
        if (p.State() == dsEdit || p.State() == dsInsert) {
            if (p.FieldByName(QStringLiteral("CODIGO")).AsInteger() != 0)
                p.Post();
            else
                p.Cancel();
        }
        doc_.AgregarConteos(planilla_.Conteos());
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

// QDialog's accept and reject both end here, so Escape generates the lines just as the menu item
// does.
void TFrmPsPlanillaInFisico::done(int resultado) {
    ui_->GrdPlanilla->OcultarEditor();
    GenerarAsientos();
    QDialog::done(resultado);
}

// ---- TFrmPsCapturaDocumentosAjusteFisico ---------------------------------------------------------

TFrmPsCapturaDocumentosAjusteFisico::TFrmPsCapturaDocumentosAjusteFisico()
    : TFrmPsCapturaAjuste(TDocumentoAjuste::TTipoAjuste::Fisico) {
    setWindowTitle(QStringLiteral("Ajuste por inventario"));
    // Both dialogs are children of this screen, which frees them; the destructor therefore does
    // not delete them.
    conteo_ = new TFrmPsConteoFisico(this);
    planilla_ = new TFrmPsPlanillaInFisico(Documento(), this);
    // What is typed into a count is read as it goes, without a word; leaving
    // the cell checks it (SalidaCeldaValor).
    Documento().CdsCaptura.FieldByName(QStringLiteral("CONTEO")).OnSetText = [this](TField& f, const QString& texto) {
        // Unreadable text leaves the field null, which SalidaCeldaValor later reports. A negative
        // number is stored for the moment and is caught there too.
        double conteo = 0;
        if (LeerValorTecleado(texto, conteo) == TValorTecleado::Numero)
            Documento().FijarConteo(conteo);
        else
            f.Clear();
    };
    // Called last, when the dialogs and the hook exist, and from this constructor, so that virtual
    // calls reach this class's overrides; from the base constructor they would not.
    Iniciar();
}

TFrmPsCapturaDocumentosAjusteFisico::~TFrmPsCapturaDocumentosAjusteFisico() {
    // The hook captures this screen, so it is removed before this part of the object disappears.
    Documento().CdsCaptura.FieldByName(QStringLiteral("CONTEO")).OnSetText = nullptr;
}

void TFrmPsCapturaDocumentosAjusteFisico::Columnas() {
    const TColumna nombre = ColumnaNombreCaptura();
    // The dataset's CANTIDAD appears as DIFERENCIA, because the line's quantity is the gap between
    // count and stock. The unit cost column depends on CostosVisibles.
    Modelo().SetColumnas(
        {nombre, ColumnaCaptura("CONTEO", QStringLiteral("CONTEO"), 110, false),
         ColumnaCaptura("CANTIDAD", QStringLiteral("DIFERENCIA"), 110, true),
         ColumnaCaptura("PRECIO_UNITARIO", QStringLiteral("COSTO UNITARIO"), 120, true, CostosVisibles()),
         ColumnaCaptura("REFERENCIA", QStringLiteral("REFERENCIA"), 100, true, false),
         ColumnaCaptura("CODIGO_BARRAS", QStringLiteral("CODIGO_BARRAS"), 110, true, false)});
}

void TFrmPsCapturaDocumentosAjusteFisico::AgregarItems(QMenu& menu) {
    abrirPlanilla_ =
        menu.addAction(QStringLiteral("Abrir planilla"), this, &TFrmPsCapturaDocumentosAjusteFisico::AbrirPlanilla);
    // Shown beside the item; the grid takes the key itself (its editor
    // would take Ctrl+A for selecting its text).
    abrirPlanilla_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // The item's state is worked out each time the menu opens, since the header may become fixed
    // long after the menu was built.
    abrirPlanilla_->setEnabled(false);
    connect(&menu, &QMenu::aboutToShow, this, [this] { abrirPlanilla_->setEnabled(Encabezado().Fijo()); });
}

// An empty format from FormatoDecimales leaves the field's own display format in place.
void TFrmPsCapturaDocumentosAjusteFisico::FormatosMostrados() {
    TClientDataSet& c = Documento().CdsCaptura;
    const QString cantidad = FormatoDecimales(Almacen().DecimalesCantidad);
    const QString valores = FormatoDecimales(Almacen().DecimalesValores);
    if (!cantidad.isEmpty())
        for (const char* campo : {"CONTEO", "CANTIDAD"})
            c.FieldByName(QLatin1String(campo)).SetDisplayFormat(cantidad);
    if (!valores.isEmpty())
        c.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetDisplayFormat(valores);
}

// Runs the count dialog on the line that just received its product; Escape gives the line up
// instead of leaving it without a count.
void TFrmPsCapturaDocumentosAjusteFisico::ProductoElegido() {
    if (conteo_->Mostrar(Documento()) == QDialog::Accepted)
        PostarYContinuar();
    else
        CancelarLinea();
}

// Judges the count by what the field's hook left: "abc" was cleared to null and gives the
// numbers-only message, while -4 is below zero and gives the negative one.
void TFrmPsCapturaDocumentosAjusteFisico::SalidaCeldaValor(const QString& campo, bool& aceptar) {
    if (campo != QLatin1String("CONTEO"))
        return;
    const TField& conteo = Documento().CdsCaptura.FieldByName(QStringLiteral("CONTEO"));
    const QString error = conteo.IsNull()        ? kMensajeSoloNumeros
                          : conteo.AsFloat() < 0 ? kMensajeConteoNegativo
                                                 : QString();
    if (error.isEmpty())
        return;
    // The count becomes 0, and the cell waits for the right one.
    MensajeDlg(error, {}, mtError, mbOK);
    Documento().FijarConteo(0);
    aceptar = false;
    ViewCaptura()->EntrarCelda();
}

void TFrmPsCapturaDocumentosAjusteFisico::TeclaPropia(const QString& campo, int& tecla, Qt::KeyboardModifiers mods) {
    // Setting the key to 0 marks it as handled before the modal sheet opens.
    if (tecla == Qt::Key_A && (mods & Qt::ControlModifier)) {
        tecla = 0;
        AbrirPlanilla();
        return;
    }
    TFrmPsCapturaAjuste::TeclaPropia(campo, tecla, mods);
}

// The header is checked here as well as in the menu, because Ctrl+A arrives without passing
// through the menu item.
void TFrmPsCapturaDocumentosAjusteFisico::AbrirPlanilla() {
    if (!Encabezado().Fijo())
        return;
    if (MensajeDlg(kPreguntaAbrirPlanilla, {}, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // The cell editor is closed before the line it belongs to is deleted.
    ViewCaptura()->OcultarEditor();
    try {
        TActualizacion lote(Documento().CdsCaptura);
        // If the deletion fails the sheet is not opened, so its counts are not added on top of the
        // old lines.
        Documento().EliminarLineas();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    // The result is not examined, because done has already added the counts however the sheet was
    // closed.
    planilla_->exec();
    EnfocarCampo(QStringLiteral("NOMBRE"));
    MostrarLinea();
}
