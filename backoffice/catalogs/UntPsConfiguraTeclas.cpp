/*
 * Shows the rows of FUNCIONXTECLA in a grid and lets the user change the key and the state of
 * each. The delegate turns what is done in a cell into calls on the form, and AsignarTecla and
 * CambiarEstado write to the table's current row, so the grid's selection has to keep the table's
 * cursor in step. Both write in the screen's one transaction: a new key is confirmed at once,
 * while a state toggled alone waits for the next confirmation or for the destructor. The popup's
 * actions send the same grid to the preview, the printer or an export.
 */
#include "backoffice/catalogs/UntPsConfiguraTeclas.h"

#include "backoffice/core/PreviewBackroom.h"
#include "common/FncQuorvi.h"
#include "platform/TeclasVirtuales.h"
#include "printing/ImpresionGrilla.h"
#include "printing/Impresora.h"
#include "printing/UntExportarGrilla.h"
#include "ui_UntPsConfiguraTeclas.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// These positions must match the order of the list given to SetColumnas, since the delegate and
// the key filter tell the columns apart by number.
enum : int { kColFuncion = 0, kColTeclas = 1, kColEstado = 2 };

// "TECLAS" edits through the key list (the form decides what is stored);
// ESTADO is drawn and toggled as a check box.
class TDelegadoTeclas : public QStyledItemDelegate {
public:
    explicit TDelegadoTeclas(TFrmPsConfiguraTeclas* forma) : QStyledItemDelegate(forma), forma_(forma) {}

    QWidget* createEditor(QWidget* padre, const QStyleOptionViewItem& opcion,
                          const QModelIndex& indice) const override {
        if (indice.column() != kColTeclas)
            return QStyledItemDelegate::createEditor(padre, opcion, indice);
        auto* lista = new QComboBox(padre);
        lista->addItems(plataforma::ListaNombresTeclas());
        return lista;
    }
    // Selects the list entry equal to the key in the cell. The cell's text is turned back into its
    // two codes and these are compared, not the texts, so an entry matches whenever it names the
    // same combination and key.
    void setEditorData(QWidget* editor, const QModelIndex& indice) const override {
        if (auto* lista = qobject_cast<QComboBox*>(editor)) {
            int combinacion = 0, tecla = 0;
            plataforma::TeclaDeNombre(indice.data().toString(), combinacion, tecla);
            for (int i = 0; i < lista->count(); ++i) {
                int c = 0, t = 0;
                if (plataforma::TeclaDeNombre(lista->itemText(i), c, t) && c == combinacion && t == tecla)
                    lista->setCurrentIndex(i);
            }
            return;
        }
        QStyledItemDelegate::setEditorData(editor, indice);
    }
    // The model is not written here: AsignarTecla first looks for another function with the key,
    // so a refusal leaves the cell as it was. It works on the table's current row and not on the
    // index, which agrees because an editor opens on the current cell.
    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override {
        if (auto* lista = qobject_cast<QComboBox*>(editor)) {
            forma_->AsignarTecla(lista->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, modelo, indice);
    }
    void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const override {
        QStyledItemDelegate::initStyleOption(opcion, indice);
        // The text is cleared so that the letter is not drawn beside the box. Trimming lets a
        // padded "A  " count as ticked; a value other than A, null included, shows unticked.
        if (indice.column() == kColEstado) {
            opcion->features |= QStyleOptionViewItem::HasCheckIndicator;
            opcion->checkState = indice.data().toString().trimmed() == u"A" ? Qt::Checked : Qt::Unchecked;
            opcion->text.clear();
            opcion->displayAlignment = Qt::AlignCenter;
        }
    }
    bool editorEvent(QEvent* evento, QAbstractItemModel* modelo, const QStyleOptionViewItem& opcion,
                     const QModelIndex& indice) override {
        // Acts on the release because the press before it has already made the clicked row
        // current, and CambiarEstado changes the current row. Returning true keeps the default
        // handling from treating the click a second time.
        if (indice.column() == kColEstado && evento->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
            forma_->CambiarEstado();
            return true;
        }
        return QStyledItemDelegate::editorEvent(evento, modelo, opcion, indice);
    }

private:
    // Not owned: the form is this delegate's parent and deletes it.
    TFrmPsConfiguraTeclas* forma_;
};

}  // namespace

TFrmPsConfiguraTeclas::TFrmPsConfiguraTeclas(QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsConfiguraTeclas>()),
      datos_(DMGlobal()) {
    ui_->setupUi(this);
    // Closing deletes the form, and it is the destructor that confirms the pending changes of
    // ESTADO.
    setAttribute(Qt::WA_DeleteOnClose);
    QTableView* g = ui_->GrdTeclas;
    g->verticalHeader()->hide();
    g->installEventFilter(this);
    // A failure here is reported and the screen is still built, with an empty grid. For that
    // reason the methods that write test both tabla_ and Active() before they touch the table.
    try {
        tabla_ = std::make_unique<TTablaBD>(datos_.Transaccion(), QStringLiteral("FUNCIONXTECLA"));
        // The key's name from its two codes.
        tabla_->FieldByName(QStringLiteral("TECLA_PRINCIPAL")).OnGetText = [this](datos::TField& campo, QString& texto,
                                                                                  bool) {
            texto = campo.IsNull()
                        ? QString()
                        : plataforma::NombreTecla(tabla_->FieldByName(QStringLiteral("TECLA_COMBINACION")).AsInteger(),
                                                  campo.AsInteger());
        };
        tabla_->SetIndexFieldNames(QStringLiteral("DESCRIPCION_FUNCION"));
        tabla_->Open();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    if (tabla_)
        modelo_.SetDataSet(tabla_.get());
    const auto columna = [](const char* campo, const QString& titulo, int ancho, bool soloLectura) {
        datos::TColumna c;
        c.FieldName = QLatin1String(campo);
        c.Titulo = titulo;
        c.Ancho = ancho;
        c.ReadOnly = soloLectura;
        c.Alineacion = int(Qt::AlignLeft | Qt::AlignVCenter);  // the key's name, not its number
        return c;
    };
    // ESTADO is read-only for the editors because its changes come through CambiarEstado, from a
    // click or the space bar.
    modelo_.SetColumnas({columna("DESCRIPCION_FUNCION", QStringLiteral("FUNCIÓN"), 330, true),
                         columna("TECLA_PRINCIPAL", QStringLiteral("TECLAS"), 130, false),
                         columna("ESTADO", QStringLiteral("ESTADO"), 70, true)});
    // setModel gives the view a new selection model, so the connection to currentRowChanged has to
    // be made after it.
    g->setModel(&modelo_);
    g->setItemDelegate(new TDelegadoTeclas(this));
    // The grid's cursor is the table's: a row left in edit is posted.
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& actual) {
        if (tabla_ && tabla_->Active() && actual.isValid() && actual.row() != tabla_->FilaActual())
            tabla_->IrAFila(actual.row());
    });
    for (int i = 0; i < modelo_.columnCount(); ++i)
        g->setColumnWidth(i, modelo_.Columna(i).Ancho);
    // Done after the connection, so that this first selection is also seen by the handler. It
    // starts on TECLAS, the column with the key list.
    if (modelo_.rowCount() > 0)
        g->setCurrentIndex(modelo_.index(0, kColTeclas));

    popup_ = new QMenu(this);
    const std::pair<const char*, QKeySequence> entradas[] = {{"Vista preliminar", QKeySequence(Qt::CTRL | Qt::Key_P)},
                                                             {"Guardar como", QKeySequence(Qt::CTRL | Qt::Key_G)},
                                                             {"Imprimir", QKeySequence(Qt::CTRL | Qt::Key_I)}};
    // Each action is added to the form as well as to the menu, so its shortcut works while the
    // menu is closed. The shortcut's context limits it to the focus being within this form, so
    // other open windows can use the same keys.
    for (const auto& [texto, atajo] : entradas) {
        QAction* a = popup_->addAction(QString::fromUtf8(texto));
        a->setShortcut(atajo);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    // The actions are taken by position, so these three lines follow the order of the entries
    // above.
    connect(popup_->actions().at(0), &QAction::triggered, this, &TFrmPsConfiguraTeclas::MnuVistaPreliminarClick);
    connect(popup_->actions().at(1), &QAction::triggered, this, &TFrmPsConfiguraTeclas::MnuGuardarComoClick);
    connect(popup_->actions().at(2), &QAction::triggered, this, &TFrmPsConfiguraTeclas::MnuImprimirClick);
    // A scroll area reports this point in the coordinates of its viewport, so the viewport maps it
    // to the screen.
    connect(g, &QWidget::customContextMenuRequested, this,
            [this, g](const QPoint& p) { popup_->popup(g->viewport()->mapToGlobal(p)); });
}

// The grid is a child widget and outlives the members, so it has to let go of modelo_ before that
// is destroyed. Detaching first also keeps the view from following the table while it is being
// confirmed. Errors are caught because an exception must not leave a destructor.
TFrmPsConfiguraTeclas::~TFrmPsConfiguraTeclas() {
    ui_->GrdTeclas->setModel(nullptr);
    modelo_.SetDataSet(nullptr);
    // What the screen changed becomes everyone's as it closes.
    try {
        datos_.ConfirmarAlCerrar(tabla_.get());
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

QTableView* TFrmPsConfiguraTeclas::Grilla() const { return ui_->GrdTeclas; }

// Works in three steps: the name is turned into its two codes, the table is searched for another
// function with the same pair, and only then is the row edited. A name that cannot be turned into
// codes returns false without a message.
bool TFrmPsConfiguraTeclas::AsignarTecla(const QString& nombre) {
    if (!tabla_ || !tabla_->Active() || tabla_->IsEmpty())
        return false;
    int combinacion = 0, tecla = 0;
    if (!plataforma::TeclaDeNombre(nombre, combinacion, tecla))
        return false;
    try {
        // The current row is left out by its CODIGO, so choosing the key it already has is not
        // refused. If function 7 holds F5 and the current row is function 3, the query finds 7 and
        // its description goes into the message. ESTADO is not in the condition, so an inactive
        // function still holds its key.
        const QVariant otra = fb::Valor(
            tabla_->Transaccion(),
            QStringLiteral("select DESCRIPCION_FUNCION from FUNCIONXTECLA where TECLA_COMBINACION = :combinacion "
                           "and TECLA_PRINCIPAL = :principal and CODIGO <> :codigo"),
            {{QStringLiteral("combinacion"), combinacion},
             {QStringLiteral("principal"), tecla},
             {QStringLiteral("codigo"), tabla_->FieldByName(QStringLiteral("CODIGO")).Value()}});
        if (otra.isValid() && !otra.isNull()) {
            MensajeDlg(kTeclaOcupada.arg(otra.toString().trimmed()), {}, mtInformation, mbOK);
            return false;
        }
        // Both codes change in the same edit, because a key is the pair: storing one alone would
        // name a different key.
        tabla_->Edit();
        tabla_->FieldByName(QStringLiteral("TECLA_COMBINACION")).SetAsInteger(combinacion);
        tabla_->FieldByName(QStringLiteral("TECLA_PRINCIPAL")).SetAsInteger(tecla);
        if (!tabla_->Grabar())
            return false;
        // This confirms the screen's transaction, so states toggled earlier and already posted
        // become permanent with it.
        datos_.Confirmar();
        return true;
    } catch (const plataforma::Error& e) {
        // An error before the row is posted leaves it in edit; cancelling brings back the old key.
        if (tabla_->State() == datos::dsEdit)
            tabla_->Cancel();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return false;
    }
}

// Posts the new state without confirming it. A value other than "A", blank or null included,
// becomes "A", so the first toggle of such a row ticks it.
void TFrmPsConfiguraTeclas::CambiarEstado() {
    if (!tabla_ || !tabla_->Active() || tabla_->IsEmpty())
        return;
    datos::TField& estado = tabla_->FieldByName(QStringLiteral("ESTADO"));
    tabla_->Edit();
    estado.SetAsString(estado.AsString().trimmed() == u"A" ? QStringLiteral("I") : QStringLiteral("A"));
    tabla_->Grabar();
}

QString TFrmPsConfiguraTeclas::TituloImpresion() {
    return DMGlobal().EncabezadoEmpresa(true) + QStringLiteral("Configuración de teclas");
}

void TFrmPsConfiguraTeclas::MnuVistaPreliminarClick() {
    try {
        PreviewInformesBackroom().Show(impresion::PaginasDeModelo(OrigenDeGrilla(ui_->GrdTeclas), TituloImpresion()),
                                       {}, this);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmPsConfiguraTeclas::MnuImprimirClick() {
    try {
        impresion::TImpresora& impresora = impresion::Impresora();
        // Leaving the printer's settings without accepting prints nothing and shows no message.
        if (!impresora.MostrarAjustes(this))
            return;
        impresion::ImprimirModelo(impresora, OrigenDeGrilla(ui_->GrdTeclas), TituloImpresion());
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmPsConfiguraTeclas::MnuGuardarComoClick() { ExportarGrilla(ui_->GrdTeclas); }

// Inside an MDI area the frame is closed, and QMdiSubWindow passes the close on to the form it
// holds; standing alone, the form closes itself. Both ways lead to the destructor and its
// confirmation.
void TFrmPsConfiguraTeclas::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

bool TFrmPsConfiguraTeclas::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->GrdTeclas && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Escape) {
            Cerrar();
            return true;
        }
        // The space bar toggles only while the current cell is in ESTADO; in the other columns it
        // goes on to the grid's own handling.
        if (tecla->key() == Qt::Key_Space && ui_->GrdTeclas->currentIndex().column() == kColEstado) {
            CambiarEstado();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
