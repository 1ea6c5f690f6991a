/*
 * Maintains the layouts of compound barcodes: the fields each is cut into and the products that
 * carry it. The list screen owns the layouts and lends its two dependent tables, Campos and
 * Articulos, to the detail, which filters them to one layout's code. The detail's menus open a
 * dialog that adds or changes one field at a time and another that returns marked products; both
 * end as records posted in those shared tables. Whenever a field is stored or removed,
 * RecalcularPosiciones runs over the layout's fields, so it has to follow the post or the delete.
 */
#include "backoffice/inventory/UntPsCodigoBarrasCompuesto.h"

#include "backoffice/core/EstilosGridQt.h"
#include "backoffice/inventory/CodigoBarrasCompuesto.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsConfiguracionBarras.h"
#include "ui_UntPsDetalleCodigoBarrasCompuesto.h"
#include "ui_UntPsListaArticulosBarras.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

const QString kTablaCompuesto = QStringLiteral("CODIGO_COMPUESTO");
const QString kCodigo = QStringLiteral("COC_CODIGO");

// A read-only grid of the detail over a model of its own.
void PrepararGrilla(QTableView* g, datos::TModeloDataSet& modelo, datos::TDataSet& ds,
                    const std::vector<datos::TColumna>& columnas) {
    // The grid ends up tied to the model and the model to the data set, neither owning the other;
    // the detail's destructor undoes both ties.
    modelo.SetDataSet(&ds);
    modelo.SetColumnas(columnas);
    // setModel gives the view a new selection model, so it has to come before the connection
    // below. Another setModel later would leave that connection on the old one.
    g->setModel(&modelo);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < int(columnas.size()); ++c)
        g->setColumnWidth(c, columnas[size_t(c)].Ancho);
    AplicarHojaEstilos(g, QStringLiteral("cxEstiloTablaDetalle"));
    // The data set's cursor follows the grid's.
    QObject::connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, g, [&ds](const QModelIndex& actual) {
        // The cursor is left alone while a record is being added or edited, so that a click in the
        // grid cannot carry it off a half-filled row. Comparing with FilaActual avoids moving to
        // the row it already stands on.
        if (actual.isValid() && ds.State() == datos::dsBrowse && actual.row() != ds.FilaActual())
            ds.IrAFila(actual.row());
    });
}

// The rows of one layout in a table of the screen: read afresh (another
// screen's or a deleted layout's rows are never shown stale).
void AbrirDeCodigo(TTablaBD& t, const QString& campo, qint64 codigo) {
    // For layout 7 the filter reads "CCD_CODIGO = 7". It is set before the read, so the rows
    // fetched next are judged by the new code and not by the former layout's.
    t.SetFilter(campo + QStringLiteral(" = ") + QString::number(codigo));
    t.SetFiltered(true);
    if (t.Active())
        t.Refrescar();
    else
        t.Open();
}

}  // namespace

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCodigoBarrasCompuesto::TFrmPsCodigoBarrasCompuesto(QWidget* padre)
    : TFrmPsCartilla(kTablaCompuesto, {kCodigo}, QStringLiteral("Definición de captura por código de barras compuesto"),
                     QStringLiteral("Definición de captura por código de barras compuesto"), padre) {
    Iniciar();
    // Only the three items of the layouts.
    for (QAction* a : {MnuDetalle(), MnuExportar(), MnuImprimir()})
        a->setVisible(false);
    // With those items hidden the separators would divide nothing, so they go too.
    for (QAction* a : PumDetalle()->actions())
        if (a->isSeparator())
            a->setVisible(false);
}

TTablaBD& TFrmPsCodigoBarrasCompuesto::Campos() {
    // The key is layout plus concept, so a layout holds each concept once at most; the field
    // dialog relies on this when it looks a field up by its concept alone. Callers ask for the
    // table anew each time and count on getting the same one back.
    return Datos().Tabla(QStringLiteral("CODIGO_COMPUESTO_DET"),
                         {QStringLiteral("CCD_CODIGO"), QStringLiteral("CCD_CONCEPTO")});
}

TTablaBD& TFrmPsCodigoBarrasCompuesto::Articulos() {
    // SUBCODIGO is in the key, so one layout can hold several subcodes of the same product as
    // separate rows.
    return Datos().Tabla(
        QStringLiteral("CODIGO_COMPUESTO_ART"),
        {QStringLiteral("CCA_CODIGO"), QStringLiteral("CCA_CODIGO_ARTICULO"), QStringLiteral("CCA_SUBCODIGO")});
}

std::vector<datos::TColumna> TFrmPsCodigoBarrasCompuesto::Columnas() {
    return {Columna(QStringLiteral("COC_DESCRIPCION"), QStringLiteral("DESCRIPCIÓN"), 420)};
}

void TFrmPsCodigoBarrasCompuesto::PrepararTabla() {
    TTablaBD& t = Tabla();
    t.SetIndexFieldNames(kCodigo);
    // A new layout takes the highest code plus one, read in the screen's
    // transaction.
    t.OnNewRecord = [&t](datos::TDataSet& ds) {
        // With 7 as the highest code the new layout gets 8; an empty table gives NULL and so 1. If
        // layout 7 is deleted while it is the highest, 7 is handed out again, and any field or
        // product left under it would turn up in the new layout. That is why BorrarDependientes
        // has to clear both tables.
        const QVariant mayor =
            fb::Valor(t.Transaccion(), QStringLiteral("SELECT MAX(COC_CODIGO) CODIGO FROM CODIGO_COMPUESTO"));
        ds.FieldByName(kCodigo).SetAsInteger(mayor.isNull() ? 1 : mayor.toLongLong() + 1);
    };
}

bool TFrmPsCodigoBarrasCompuesto::ConfirmarBorrado() {
    return MensajeDlg(kConfirmarBorrarCompuesto, {}, mtConfirmation, mbOK | mbCancel) == mrOk;
}

void TFrmPsCodigoBarrasCompuesto::BorrarDependientes() {
    // The code is read from the list's current record, so this has to run while the layout to be
    // deleted is still the current one. The rows go through the transaction and not through the
    // two tables, which is why those that are open are read again afterwards.
    BorrarDetallesCompuesto(Datos().Transaccion(), Tabla().FieldByName(kCodigo).AsLargeInt());
    for (TTablaBD* t : {&Campos(), &Articulos()})
        if (t->Active())
            t->Refrescar();
}

TFrmPsDetalleCartilla* TFrmPsCodigoBarrasCompuesto::CrearDetalle() {
    return new TFrmPsDetalleCodigoBarrasCompuesto(*this);
}

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCodigoBarrasCompuesto::TFrmPsDetalleCodigoBarrasCompuesto(TFrmPsCodigoBarrasCompuesto& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCodigoBarrasCompuesto>()),
      compuesto_(lista) {
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    Enlace().Edicion(u.cxDBTextEdit1, QStringLiteral("COC_DESCRIPCION"));

    TTablaBD& campos = lista.Campos();
    // Fields are listed as they follow one another in the barcode; the concept settles the order
    // of two with the same start.
    campos.SetIndexFieldNames(QStringLiteral("CCD_POSICIONI;CCD_CONCEPTO"));
    // Only the text shown changes, the field keeps its number, and a record without a concept
    // shows blank. The handler stays on the list's table after this detail is gone, so it must not
    // capture anything of the detail.
    campos.FieldByName(QStringLiteral("CCD_CONCEPTO")).OnGetText = [](datos::TField& f, QString& texto, bool) {
        texto = f.IsNull() ? QString() : NombreConceptoCompuesto(f.AsInteger());
    };
    datos::TColumna concepto = datos::ColumnaDe(QStringLiteral("CCD_CONCEPTO"), QStringLiteral("CONCEPTO"), 130, true);
    concepto.Alineacion = int(Qt::AlignLeft | Qt::AlignVCenter);
    datos::TColumna ultima =
        datos::ColumnaDe(QStringLiteral("CCD_POSICIONF"), QStringLiteral("POSICION FINAL"), 90, true);
    ultima.Visible = false;
    PrepararGrilla(
        u.cxGrdConfiguracion, modeloCampos_, campos,
        {concepto, datos::ColumnaDe(QStringLiteral("CCD_POSICIONI"), QStringLiteral("POSICION INICIAL"), 110, true),
         datos::ColumnaDe(QStringLiteral("CCD_ANCHO"), QStringLiteral("ANCHO"), 70, true),
         datos::ColumnaDe(QStringLiteral("CCD_FORMATO"), QStringLiteral("FORMATO"), 70, true), ultima});
    // Index 4 is ultima, the fifth column of the list above; a column put in ahead of it changes
    // this number.
    u.cxGrdConfiguracion->setColumnHidden(4, true);
    PrepararGrilla(u.cxGrdArticulos, modeloArticulos_, lista.Articulos(),
                   {datos::ColumnaDe(QStringLiteral("CCA_DESCRIPCION"), QStringLiteral("DESCRIPCION"), 380, true)});
    for (datos::TModeloDataSet* m : {&modeloCampos_, &modeloArticulos_})
        connect(m, &datos::TModeloDataSet::errorDatos, this,
                [](const QString& mensaje) { MensajeDlg(mensaje, {}, mtError, mbOK); });

    pumConfiguracion_ = new QMenu(this);
    connect(pumConfiguracion_->addAction(QStringLiteral("Configurar código de barras")), &QAction::triggered, this,
            &TFrmPsDetalleCodigoBarrasCompuesto::ConfigurarClick);
    connect(pumConfiguracion_->addAction(QStringLiteral("Eliminar elemento del codigo de barras")), &QAction::triggered,
            this, &TFrmPsDetalleCodigoBarrasCompuesto::EliminarElementoClick);
    pumArticulos_ = new QMenu(this);
    connect(pumArticulos_->addAction(QStringLiteral("Agregar producto(s)")), &QAction::triggered, this,
            &TFrmPsDetalleCodigoBarrasCompuesto::AgregarProductosClick);
    for (auto [grilla, menu] :
         {std::pair{u.cxGrdConfiguracion, pumConfiguracion_}, std::pair{u.cxGrdArticulos, pumArticulos_}}) {
        grilla->setContextMenuPolicy(Qt::CustomContextMenu);
        // A scroll area such as a grid reports the point in its viewport's coordinates. Mapping it
        // from the grid itself would shift the menu by the height of the header.
        connect(grilla, &QWidget::customContextMenuRequested, this,
                [grilla, menu](const QPoint& punto) { menu->popup(grilla->viewport()->mapToGlobal(punto)); });
    }
    u.cxGrdArticulos->installEventFilter(this);
    // The products wait for the layout's first field.
    connect(u.cxPageControl1, &QTabWidget::currentChanged, this, [this](int indice) {
        // Going back to the fields tab fires currentChanged once more, but with that tab's index,
        // so the test fails and the handler does not repeat itself.
        if (indice == ui_->cxPageControl1->indexOf(ui_->cxTabArticulos) && compuesto_.Campos().RecordCount() == 0)
            ui_->cxPageControl1->setCurrentWidget(ui_->cxTabConfiguracion);
    });
}

TFrmPsDetalleCodigoBarrasCompuesto::~TFrmPsDetalleCodigoBarrasCompuesto() {
    // The grids are child widgets, destroyed by the base class after this class's model members
    // are gone, so they let go of the models first. The models then let go of the tables, which
    // belong to the list and not to the detail.
    ui_->cxGrdConfiguracion->setModel(nullptr);
    ui_->cxGrdArticulos->setModel(nullptr);
    modeloCampos_.SetDataSet(nullptr);
    modeloArticulos_.SetDataSet(nullptr);
}

QWidget* TFrmPsDetalleCodigoBarrasCompuesto::PrimerCampo() { return ui_->cxDBTextEdit1; }

qint64 TFrmPsDetalleCodigoBarrasCompuesto::Codigo() {
    // PrepararTabla numbers layouts from 1, so the 0 given while the list's table is closed stands
    // for no layout.
    return Tabla().Active() ? Tabla().FieldByName(kCodigo).AsLargeInt() : 0;
}

void TFrmPsDetalleCodigoBarrasCompuesto::AplicarModo() {
    // "Aceptar" asks for the description itself.
    ComprobarRequeridos();
    // Once the list has started the edit (a new layout has its code then).
    QTimer::singleShot(0, this, &TFrmPsDetalleCodigoBarrasCompuesto::MostrarDetalles);
}

void TFrmPsDetalleCodigoBarrasCompuesto::MostrarDetalles() {
    // This runs from a timer, with no caller of ours above it, and an exception must not escape
    // through Qt's event loop; the error is therefore shown here.
    try {
        AbrirDeCodigo(compuesto_.Campos(), QStringLiteral("CCD_CODIGO"), Codigo());
        AbrirDeCodigo(compuesto_.Articulos(), QStringLiteral("CCA_CODIGO"), Codigo());
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

bool TFrmPsDetalleCodigoBarrasCompuesto::ValidarAceptar() {
    Enlace().Escribir(ui_->cxDBTextEdit1);
    // A description made only of spaces counts as empty.
    if (ui_->cxDBTextEdit1->text().trimmed().isEmpty()) {
        MensajeDlg(kMensajeDescripcionCompuesto, {}, mtWarning, mbOK);
        ui_->cxDBTextEdit1->setFocus();
        return false;
    }
    return true;
}

void TFrmPsDetalleCodigoBarrasCompuesto::ConfigurarClick() {
    // The menu can be opened in any mode, so the mode is tested here: outside creating and
    // modifying the item does nothing.
    if (Tag() != kModoCrear && Tag() != kModoModificar)
        return;
    TFrmPsConfiguracionBarras dialogo(compuesto_.Campos(), Codigo(), this);
    // The result is ignored because the dialog stores each field as it is inserted; closing it
    // takes nothing back.
    dialogo.exec();
}

void TFrmPsDetalleCodigoBarrasCompuesto::EliminarElementoClick() {
    TTablaBD& campos = compuesto_.Campos();
    if ((Tag() != kModoCrear && Tag() != kModoModificar) || !campos.Active() || campos.RecordCount() == 0)
        return;
    if (MensajeDlg(kConfirmarBorrarElemento, {}, mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    try {
        // Positions are worked out again only when a field really went; otherwise the layout is as
        // it was.
        if (campos.Borrar())
            RecalcularPosiciones(campos);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

void TFrmPsDetalleCodigoBarrasCompuesto::AgregarProductosClick() {
    if (Tag() != kModoCrear && Tag() != kModoModificar)
        return;
    try {
        TFrmPsListaArticulosBarras lista(Lista().Datos().Transaccion(), this);
        if (lista.exec() != QDialog::Accepted)
            return;
        TTablaBD& articulos = compuesto_.Articulos();
        datos::TClientDataSet& p = lista.CdsProductos;
        for (p.First(); !p.Eof(); p.Next()) {
            // "S" in MARCA is the mark the user sets in the product list; it is trimmed so that
            // padding does not hide it.
            if (p.FieldByName(QStringLiteral("MARCA")).AsString().trimmed() != u"S")
                continue;
            articulos.Append();
            articulos.FieldByName(QStringLiteral("CCA_CODIGO")).SetAsInteger(Codigo());
            articulos.FieldByName(QStringLiteral("CCA_CODIGO_ARTICULO"))
                .SetAsInteger(p.FieldByName(QStringLiteral("CODIGO")).AsLargeInt());
            articulos.FieldByName(QStringLiteral("CCA_SUBCODIGO"))
                .SetAsInteger(p.FieldByName(QStringLiteral("SUBCODIGO")).AsLargeInt());
            // The name is the only column of the products grid, so without it the new row would
            // look empty.
            articulos.FieldByName(QStringLiteral("CCA_DESCRIPCION"))
                .SetAsString(p.FieldByName(QStringLiteral("NOMBRE")).AsString());
            // Products are posted one by one. If the third of five is refused, its insert is
            // cancelled, the first two stay and the last two are not tried.
            if (!articulos.Grabar()) {
                articulos.Cancel();
                return;
            }
        }
    } catch (const plataforma::Error& e) {
        // The error may come from reading the product list, before any Append, or from a product
        // half filled in. Only the second leaves an insert pending, and it must be cancelled so
        // that the table is usable again.
        if (compuesto_.Articulos().State() == datos::dsInsert)
            compuesto_.Articulos().Cancel();
        MostrarError(e);
    }
}

// Guarded and confirmed like the removal of a field, but products hold no place in the barcode, so
// no positions are recalculated.
void TFrmPsDetalleCodigoBarrasCompuesto::BorrarArticulo() {
    TTablaBD& articulos = compuesto_.Articulos();
    if ((Tag() != kModoCrear && Tag() != kModoModificar) || !articulos.Active() || articulos.RecordCount() == 0)
        return;
    if (MensajeDlg(kConfirmarBorrarElemento, {}, mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    try {
        (void)articulos.Borrar();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

bool TFrmPsDetalleCodigoBarrasCompuesto::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->cxGrdArticulos && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete) {
        // The key is consumed even when the mode forbids the removal or the user says no, so the
        // grid never handles Delete itself.
        BorrarArticulo();
        return true;
    }
    return TFrmPsDetalleCartilla::eventFilter(objeto, evento);
}

// ---- Field dialog -----------------------------------------------------------------------------------

TFrmPsConfiguracionBarras::TFrmPsConfiguracionBarras(TTablaBD& campos, qint64 codigo, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsConfiguracionBarras>()),
      campos_(campos),
      codigo_(codigo) {
    ui_->setupUi(this);
    // A table in memory with one row per concept, whether or not the layout has it. The editors
    // write here first, and only BtnInsertarClick carries a row over to the layout's own table.
    CdsConceptos.AddField(QStringLiteral("CONCEPTO"), datos::ftInteger);
    CdsConceptos.AddField(QStringLiteral("DESCRIPCION"), datos::ftString, 40);
    CdsConceptos.AddField(QStringLiteral("ANCHO"), datos::ftInteger);
    CdsConceptos.AddField(QStringLiteral("FORMATO"), datos::ftInteger);
    CdsConceptos.AddField(QStringLiteral("EDITADO"), datos::ftBoolean);
    CdsConceptos.CreateDataSet();
    // The concepts the layout holds show their stored width and decimals.
    for (int c : {kConceptoBarras, kConceptoCantidad, kConceptoPrecioUnitario, kConceptoPrecioTotal}) {
        // Two fields asked for at once come back as a list. For a concept the layout lacks the
        // list is empty, value() gives an invalid QVariant and toInt() makes it 0, so it shows
        // width 0 and decimals 0.
        const QVariant guardado = campos_.Active() ? campos_.Lookup(QStringLiteral("CCD_CONCEPTO"), {c},
                                                                    QStringLiteral("CCD_ANCHO;CCD_FORMATO"))
                                                   : QVariant();
        const QVariantList valores = guardado.toList();
        CdsConceptos.AppendRecord(
            {c, NombreConceptoCompuesto(c), valores.value(0).toInt(), valores.value(1).toInt(), false});
    }
    CdsConceptos.First();
    datos::TDBLista* g = ui_->cxGrdConceptos;
    g->SetDataSet(&CdsConceptos);
    g->SetColumnas({datos::ColumnaDe(QStringLiteral("DESCRIPCION"), QStringLiteral("DESCRIPCION"), 180, true)});
    g->horizontalHeader()->setStretchLastSection(true);
    connect(g->Modelo(), &datos::TModeloDataSet::filaActualCambiada, this, &TFrmPsConfiguracionBarras::MostrarConcepto);
    for (QLineEdit* e : {ui_->EdtAncho, ui_->EdtDecimales}) {
        e->installEventFilter(this);
        // textEdited fires for the user's typing and not for setText, so filling the editors in
        // MostrarConcepto leaves EDITADO false. Insert depends on that flag to tell a changed
        // concept from one merely looked at.
        connect(e, &QLineEdit::textEdited, this, [this] {
            CdsConceptos.Edit();
            CdsConceptos.FieldByName(QStringLiteral("EDITADO")).SetAsBoolean(true);
            CdsConceptos.Post();
        });
        connect(e, &QLineEdit::editingFinished, this, [this, e] { EditorSalida(e); });
    }
    connect(ui_->BtnInsertar, &QPushButton::clicked, this, &TFrmPsConfiguracionBarras::BtnInsertarClick);
    connect(ui_->BtnSalir, &QPushButton::clicked, this, &QDialog::accept);
    // No row change has been signalled yet for the first concept, so its editors are filled by
    // hand.
    MostrarConcepto();
}

TFrmPsConfiguracionBarras::~TFrmPsConfiguracionBarras() = default;

void TFrmPsConfiguracionBarras::MostrarConcepto() {
    if (CdsConceptos.RecordCount() == 0)
        return;
    const bool barras = CdsConceptos.FieldByName(QStringLiteral("CONCEPTO")).AsInteger() == kConceptoBarras;
    ui_->EdtAncho->setText(CdsConceptos.FieldByName(QStringLiteral("ANCHO")).AsString());
    ui_->EdtDecimales->setText(CdsConceptos.FieldByName(QStringLiteral("FORMATO")).AsString());
    // A barcode has no decimals.
    ui_->LblDecimales->setVisible(!barras);
    ui_->EdtDecimales->setVisible(!barras);
}

void TFrmPsConfiguracionBarras::EditorSalida(QLineEdit* editor) {
    TReglaNumerica regla;
    regla.vacio = kMensajeSoloNumerosCompuesto;
    regla.minimo = 0;
    regla.mensajeMenor = kMensajeNegativoCompuesto;
    regla.respaldoMenor = QStringLiteral("0");
    QString mensaje, queda;
    // The keyboard filter stops a minus sign, but pasted text gets past it; a pasted -3 is below
    // the minimum, is reported and is replaced by the fallback.
    if (!EvaluarReglaNumerica(editor->text().trimmed(), regla, mensaje, queda)) {
        MensajeDlg(mensaje, {}, mtInformation, mbOK);
        editor->setText(queda);
    }
    // The value goes into the current row. A click on another concept takes the focus, and so ends
    // the editing, before the grid changes row, so the number still lands in the concept it was
    // typed for. int() drops any fraction.
    const int valor = int(CadenaANumero(editor->text()));
    CdsConceptos.Edit();
    CdsConceptos.FieldByName(editor == ui_->EdtAncho ? QStringLiteral("ANCHO") : QStringLiteral("FORMATO"))
        .SetAsInteger(valor);
    CdsConceptos.Post();
}

void TFrmPsConfiguracionBarras::BtnInsertarClick() {
    // Both editors are taken in again because the button can be pressed by key without the focus
    // having left them.
    EditorSalida(ui_->EdtAncho);
    // isVisibleTo asks whether the box would show along with the dialog, so it answers for the
    // box's own setting even when the dialog itself is not on screen.
    if (ui_->EdtDecimales->isVisibleTo(this))
        EditorSalida(ui_->EdtDecimales);
    const auto campo = [this](const char* nombre) -> datos::TField& {
        return CdsConceptos.FieldByName(QLatin1String(nombre));
    };
    const int concepto = campo("CONCEPTO").AsInteger();
    const int ancho = campo("ANCHO").AsInteger();
    // The decimals box is hidden for a barcode, so whatever its row holds is set aside and 0 is
    // stored.
    const int decimales = concepto == kConceptoBarras ? 0 : campo("FORMATO").AsInteger();
    switch (RevisarCampoCompuesto(ancho, decimales)) {
    case TRevisionCampo::AnchoCero:
        MensajeDlg(kMensajeAnchoCero, {}, mtInformation, mbOK);
        ui_->EdtAncho->setFocus();
        return;
    case TRevisionCampo::DecimalesMayores:
        MensajeDlg(kMensajeDecimalesMayores, {}, mtInformation, mbOK);
        // Width and decimals are cleared together, as they are only wrong against each other.
        // EDITADO stays as it was, so the concept still counts as changed when new numbers are in.
        CdsConceptos.Edit();
        campo("ANCHO").SetAsInteger(0);
        campo("FORMATO").SetAsInteger(0);
        CdsConceptos.Post();
        MostrarConcepto();
        ui_->EdtAncho->setFocus();
        return;
    case TRevisionCampo::Valido: break;
    }
    // The checks come first, so a zero width is reported even for an untouched concept. After a
    // successful insert the flag is false, and pressing the button again writes nothing.
    if (!campo("EDITADO").AsBoolean())
        return;
    try {
        // A concept already in the layout has its record changed; appending it again would repeat
        // the table's key. Layout and concept are set only for a new record.
        if (campos_.Locate(QStringLiteral("CCD_CONCEPTO"), {concepto})) {
            campos_.Edit();
        } else {
            campos_.Append();
            campos_.FieldByName(QStringLiteral("CCD_CODIGO")).SetAsInteger(codigo_);
            campos_.FieldByName(QStringLiteral("CCD_CONCEPTO")).SetAsInteger(concepto);
        }
        campos_.FieldByName(QStringLiteral("CCD_ANCHO")).SetAsInteger(ancho);
        campos_.FieldByName(QStringLiteral("CCD_FORMATO")).SetAsInteger(decimales);
        if (!campos_.Grabar()) {
            campos_.Cancel();
            return;
        }
        RecalcularPosiciones(campos_);
    } catch (const plataforma::Error& e) {
        // The failure can come with the record still in edit or insert, or later, with the table
        // already browsing. EDITADO stays true on this way out, so the user can press the button
        // again without retyping.
        if (campos_.State() != datos::dsBrowse)
            campos_.Cancel();
        MostrarError(e);
        return;
    }
    // The mark is cleared only now that the field is stored and the positions are done.
    CdsConceptos.Edit();
    campo("EDITADO").SetAsBoolean(false);
    CdsConceptos.Post();
}

bool TFrmPsConfiguracionBarras::eventFilter(QObject* objeto, QEvent* evento) {
    // Whole numbers: digits, the separators and Backspace.
    if ((objeto == ui_->EdtAncho || objeto == ui_->EdtDecimales) && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const QString t = tecla->text();
        // Keys without text, such as the arrows, and Ctrl combinations must pass, or moving,
        // copying and pasting in the editor would stop working.
        const bool control = t.isEmpty() || tecla->key() == Qt::Key_Backspace || tecla->key() == Qt::Key_Tab ||
                             tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter ||
                             (tecla->modifiers() & Qt::ControlModifier);
        // isDigit also accepts the digits of other scripts; the limit of 128 keeps it to 0 to 9.
        if (!control && !(t.size() == 1 && ((t[0].isDigit() && t[0].unicode() < 128) || t[0] == u',' || t[0] == u'.')))
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// ---- Product list --------------------------------------------------------------------------------------

TFrmPsListaArticulosBarras::TFrmPsListaArticulosBarras(fb::Transaction& tr, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsListaArticulosBarras>()) {
    ui_->setupUi(this);
    // The products are read once, on opening. The dialog writes nothing to the database: it only
    // holds the rows and their marks.
    LeerProductosSinCompuesto(tr, CdsProductos);
    datos::TDBLista* g = Grilla();
    g->SetDataSet(&CdsProductos);
    g->SetColumnas({datos::ColumnaDe(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 260, true),
                    datos::ColumnaDe(QStringLiteral("REFERENCIA"), QStringLiteral("REFERENCIA"), 120, true),
                    datos::ColumnaDe(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("CODIGO BARRAS"), 140, true),
                    datos::ColumnaDe(QStringLiteral("MARCA"), QStringLiteral("AGREGAR"), 70, true)});
    // The marks set in this column stay in CdsProductos, which AgregarProductosClick walks after
    // the dialog is accepted, so the dialog object has to outlive that loop.
    g->SetColumnaMarca(QStringLiteral("MARCA"));
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPsListaArticulosBarras::~TFrmPsListaArticulosBarras() = default;

datos::TDBLista* TFrmPsListaArticulosBarras::Grilla() const { return ui_->cxGrdProductos; }
