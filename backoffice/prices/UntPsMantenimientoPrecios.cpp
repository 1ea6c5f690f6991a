/*
 * Shows the prices of products or services in an editable grid and opens, from its popup, the
 * modal dialogs that change prices or VAT rates in bulk. The screen owns one TPreciosGrilla and
 * each dialog keeps a reference to it. A dialog builds a TSentencia from its editors and hands it
 * to CambioMasivo, which runs it through Aplicar, so the pending edits are written, the work is
 * committed and the grid is reloaded. Both price dialogs read their choices through
 * TGrupoAjustePrecio, whose cambiado signal also drives their accept button. Destroying the screen
 * writes and commits what is still pending.
 */
#include "backoffice/prices/UntPsMantenimientoPrecios.h"

#include "common/FncQuorvi.h"
#include "platform/CursorEspera.h"
#include "ui_UntPsCambiarTarifaIva.h"
#include "ui_UntPsManPreciosArticulos.h"
#include "ui_UntPsManPreciosServicios.h"
#include "ui_UntPsMantenimientoPrecios.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <functional>

namespace {

const QString kSoloNumeros = QStringLiteral("En campo solo permite valores numericos");
const QString kSalirEdicion = QStringLiteral("Presione la tecla ENTER para salir del modo edición.");

// Digits, the decimal point and two decimals, as many digits as a price's
// NUMERIC(15,2) holds (a ',' was taken for the decimals and read as
// thousands: "1,5" became 15).
void SoloDecimal(QLineEdit* editor) {
    // The pattern also accepts an empty text. This matters because QLineEdit emits editingFinished
    // only for acceptable input, and VaciadoACero depends on that signal to see an emptied editor.
    // "12.5" and ".5" can be typed, "-1" and "1.234" cannot.
    editor->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,13}(\\.[0-9]{0,2})?")), editor));
}

double Numero(const QLineEdit* editor) { return CadenaANumero(editor->text()); }

// An emptied value: the message, 0 in its place.
bool VaciadoACero(QLineEdit* editor) {
    if (!editor->text().trimmed().isEmpty())
        return false;
    MensajeDlg(kSoloNumeros, {}, mtError, mbOK);
    // Setting the text emits textChanged, so the slots that enable or disable a button have
    // already run when this function returns.
    editor->setText(QStringLiteral("0"));
    return true;
}

// Enter moves on as Tab does (not on a button, which it presses).
class TEnterComoTab : public QObject {
public:
    // The dialog is both the parent and the watched object, so creating the filter is enough: it
    // is destroyed with the dialog.
    explicit TEnterComoTab(QDialog* dialogo) : QObject(dialogo), dialogo_(dialogo) {
        dialogo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // An editor that leaves Enter unhandled passes it up to the dialog. The filter takes it
        // there, before QDialog would use it to press its default button.
        if (evento->type() == QEvent::KeyPress && !qobject_cast<QPushButton*>(QApplication::focusWidget())) {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                // The Tab goes to the focused widget, or to the dialog when none has the focus. If
                // it comes up to the dialog it passes this filter, which only takes Enter.
                QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : dialogo_, &tab);
                return true;
            }
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    QDialog* dialogo_;
};

// Runs a mass or VAT change on the grid with the wait cursor; an error shows
// the change's own message. False when it failed.
bool CambioMasivo(precios::TPreciosGrilla& grilla, const std::function<void(fb::Transaction&)>& cambio,
                  const QString& error) {
    TCursorEspera espera;
    try {
        // The change runs inside Aplicar, after the pending edits and before the commit, so a
        // failure in writing the edits also ends in this change's message. Only plataforma::Error
        // is caught; another exception goes on to the caller.
        grilla.Aplicar(cambio);
        return true;
    } catch (const plataforma::Error&) {
        MensajeDlg(error, {}, mtError, mbOK);
        return false;
    }
}

// While a cell is edited, Up, Down and Tab only say how to leave it.
class TDelegadoPrecios : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            // The keys are swallowed because the base delegate would take Tab and Backtab as a
            // commit and move the editing to the next or previous cell.
            if (tecla == Qt::Key_Up || tecla == Qt::Key_Down || tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab) {
                MensajeDlg(kSalirEdicion, {}, mtInformation, mbOK);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(objeto, evento);
    }
};

}  // namespace

// ---- TGrupoAjustePrecio --------------------------------------------------------------------------

TGrupoAjustePrecio::TGrupoAjustePrecio(QComboBox* ajustarPor, QComboBox* tipoAjuste, QLineEdit* valor, QObject* padre)
    : QObject(padre),
      ajustarPor_(ajustarPor),
      tipoAjuste_(tipoAjuste),
      valor_(valor) {
    // The order of the items in both combos must follow TAjustarPor and TTipoAjuste, since Ajuste
    // converts the index directly into the enum.
    ajustarPor_->addItems({QStringLiteral("Valor"), QStringLiteral("Porcentaje")});
    tipoAjuste_->addItems({QStringLiteral("Incremento"), QStringLiteral("Decremento"), QStringLiteral("Nuevo valor")});
    for (QComboBox* c : {ajustarPor_, tipoAjuste_}) {
        // Adding the first item to an empty combo selects it, so each combo is put back to no
        // choice. Doing this before its connect keeps the reset from emitting cambiado.
        c->setCurrentIndex(-1);
        connect(c, &QComboBox::currentIndexChanged, this, &TGrupoAjustePrecio::cambiado);
    }
    SoloDecimal(valor_);
    connect(valor_, &QLineEdit::textChanged, this, &TGrupoAjustePrecio::cambiado);
    connect(valor_, &QLineEdit::editingFinished, this, [this] { VaciadoACero(valor_); });
    // ajustarPor_ comes first in the order of entry and has nothing before it to check, so only
    // the two later editors are filtered.
    tipoAjuste_->installEventFilter(this);
    valor_->installEventFilter(this);
}

precios::TAjustePrecio TGrupoAjustePrecio::Ajuste() const {
    precios::TAjustePrecio a;
    // The index plus one is the enum value: -1 (no choice) gives Ninguno, 0 gives Valor, 1 gives
    // Porcentaje. Likewise, index 2 of tipoAjuste_ gives NuevoValor.
    a.por = precios::TAjustarPor(ajustarPor_->currentIndex() + 1);
    a.tipo = precios::TTipoAjuste(tipoAjuste_->currentIndex() + 1);
    a.valor = Numero(valor_);
    return a;
}

bool TGrupoAjustePrecio::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::FocusIn) {
        // Entering a later editor while an earlier combo is empty goes back to it.
        QComboBox* vacio = ajustarPor_->currentIndex() < 0 ? ajustarPor_ : nullptr;
        if (!vacio && objeto == valor_ && tipoAjuste_->currentIndex() < 0)
            vacio = tipoAjuste_;
        // With both combos empty, entering valor_ leads to ajustarPor_; with only tipoAjuste_
        // empty, it leads to tipoAjuste_. The FocusIn is swallowed, so the editor that was entered
        // does not act as focused.
        if (vacio && vacio != objeto) {
            vacio->setFocus();
            return true;
        }
    }
    return QObject::eventFilter(objeto, evento);
}

// ---- The grids ---------------------------------------------------------------------------------

TFrmPsMantenimientoPrecios::TFrmPsMantenimientoPrecios(bool productos, const QString& titulo,
                                                       const QString& textoPrecios)
    : ui_(std::make_unique<Ui::TFrmPsMantenimientoPrecios>()),
      datos_(DMGlobal()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(titulo);
    // The grid works in the data module's transaction, and the dialogs reach the same one through
    // it. That is what lets typed edits and a mass change share one commit or one rollback.
    precios_ = std::make_unique<precios::TPreciosGrilla>(datos_.Transaccion(), productos);
    QTableView* g = Grilla();
    g->setItemDelegate(new TDelegadoPrecios(g));
    g->installEventFilter(this);
    popup_ = new QMenu(this);
    mnuPrecios_ = popup_->addAction(textoPrecios, this, &TFrmPsMantenimientoPrecios::MnuPreciosClick);
    mnuTarifas_ = popup_->addAction(QStringLiteral("Actualizar Tarifas de IVA"), this,
                                    &TFrmPsMantenimientoPrecios::MnuTarifasClick);
    // The row count is read at each opening because a reload can change it. With no rows both
    // changes are disabled.
    connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& p) {
        const bool hay = modelo_.rowCount() > 0;
        mnuPrecios_->setEnabled(hay);
        mnuTarifas_->setEnabled(hay);
        popup_->popup(g->viewport()->mapToGlobal(p));
    });
    connect(&modelo_, &datos::TModeloDataSet::errorDatos, this,
            [](const QString& m) { MensajeDlg(m, {}, mtError, mbOK); });
    // The error is shown here so that the constructor completes and the window still opens.
    // Columnas returns early when the data set is not active, which leaves the grid without a
    // model.
    try {
        precios_->Cargar();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    Columnas();
}

TFrmPsMantenimientoPrecios::~TFrmPsMantenimientoPrecios() {
    // The grid and the model let go of the data set first, because Cerrar ends by loading the rows
    // again and no view should follow that.
    Grilla()->setModel(nullptr);
    modelo_.SetDataSet(nullptr);
    // Closing writes the pending edits and commits them.
    try {
        // An exception leaving a destructor would end the program, so the error is shown here and
        // goes no further.
        precios_->Cerrar();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

QTableView* TFrmPsMantenimientoPrecios::Grilla() const { return ui_->GrdPrecios; }

// The constructor calls this once. A second call would connect the header's menu again, and the
// column list would then open twice.
void TFrmPsMantenimientoPrecios::Columnas() {
    datos::TClientDataSet& cds = precios_->Cds();
    if (!cds.Active())
        return;
    for (const char* campo :
         {"PRECIO_UNITARIO", "PRECIO_UNITARIO1", "PRECIO_UNITARIO2", "VALOR_CONSUMO", "TARIFA_IVA"}) {
        datos::TField* f = cds.FindField(QLatin1String(campo));
        if (!f)
            continue;
        f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        // A text that is no number ("-", "1,5" with a decimal comma): refused,
        // 0 in its place; the grid's range check follows (Precios.h).
        f->OnSetText = [](datos::TField& campo, const QString& texto) {
            if (texto.trimmed().isEmpty()) {
                campo.SetValue(QVariant());
                return;
            }
            bool numero = false;
            const double valor = LeerNumeroTecleado(texto, numero);
            if (!numero) {
                MensajeDlg(kSoloNumeros, {}, mtError, mbOK);
                campo.SetAsFloat(0);
            } else {
                campo.SetAsFloat(valor);
            }
        };
    }
    // A null rate is shown as "Excluido" but edited as an empty text, which OnSetText turns back
    // into null. A rate of 0 is a value of its own and is shown as a number.
    if (datos::TField* iva = cds.FindField(QStringLiteral("TARIFA_IVA")))
        iva->OnGetText = [](datos::TField& campo, QString& texto, bool mostrar) {
            if (mostrar && campo.IsNull())
                texto = QStringLiteral("Excluido");
            else
                texto = campo.IsNull() ? QString() : campo.TextoDe(campo.Value());
        };
    std::vector<datos::TColumna> columnas = {
        datos::ColumnaDe(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 260, true)};
    // The branches follow the two queries: the services' one reads no reference, bar code,
    // consumption value or further price levels.
    if (precios_->Productos()) {
        columnas.push_back(datos::ColumnaDe(QStringLiteral("REFERENCIA"), QStringLiteral("REFERENCIA"), 100, true));
        auto barras = datos::ColumnaDe(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("CODIGO DE BARRAS"), 110, true);
        barras.Visible = false;
        columnas.push_back(barras);
        columnas.push_back(datos::ColumnaDe(QStringLiteral("PRECIO_UNITARIO"), QStringLiteral("PRECIO VENTA"), 120));
        columnas.push_back(datos::ColumnaDe(QStringLiteral("PRECIO_UNITARIO1"), QStringLiteral("PRECIO VENTA 1"), 120));
        columnas.push_back(datos::ColumnaDe(QStringLiteral("PRECIO_UNITARIO2"), QStringLiteral("PRECIO VENTA 2"), 120));
        columnas.push_back(datos::ColumnaDe(QStringLiteral("TARIFA_IVA"), QStringLiteral("TARIFA IVA"), 80));
        auto consumo = datos::ColumnaDe(QStringLiteral("VALOR_CONSUMO"), QStringLiteral("VR. CONSUMO"), 90);
        consumo.Visible = false;
        columnas.push_back(consumo);
    } else {
        columnas.push_back(datos::ColumnaDe(QStringLiteral("PRECIO_UNITARIO"), QStringLiteral("PRECIO VENTA"), 120));
        columnas.push_back(datos::ColumnaDe(QStringLiteral("TARIFA_IVA"), QStringLiteral("TARIFA IVA"), 80));
    }
    modelo_.SetColumnas(columnas);
    modelo_.SetDataSet(&cds);
    QTableView* g = Grilla();
    g->setModel(&modelo_);
    QHeaderView* cabecera = g->horizontalHeader();
    cabecera->setContextMenuPolicy(Qt::CustomContextMenu);
    // Widths and visibility belong to the header's sections, which exist only once the model is
    // set. The index i is valid for both because the model received this same list.
    for (int i = 0; i < int(columnas.size()); ++i) {
        g->setColumnWidth(i, columnas[size_t(i)].Ancho);
        g->setColumnHidden(i, !columnas[size_t(i)].Visible);
    }
    // The column list: hidden columns can be shown.
    connect(cabecera, &QWidget::customContextMenuRequested, this, [this, g, cabecera](const QPoint& p) {
        // A local menu is enough, since exec returns only after the list closes. The checks are
        // taken from the grid on each opening, so they match the columns visible at that moment.
        QMenu lista;
        for (int i = 0; i < modelo_.columnCount(); ++i) {
            QAction* a = lista.addAction(modelo_.Columna(i).Titulo);
            a->setCheckable(true);
            a->setChecked(!g->isColumnHidden(i));
            connect(a, &QAction::toggled, g, [g, i](bool v) { g->setColumnHidden(i, !v); });
        }
        lista.exec(cabecera->mapToGlobal(p));
    });
    if (modelo_.rowCount() > 0)
        g->setCurrentIndex(modelo_.index(0, 0));
}

// The dialogs are temporaries that live until exec returns. By then a successful change has
// already reloaded the rows in the shared grid, so nothing needs refreshing here.
void TFrmPsMantenimientoPrecios::MnuPreciosClick() {
    if (precios_->Productos())
        TFrmPsManPreciosArticulos(*precios_, this).exec();
    else
        TFrmPsManPreciosServicios(*precios_, this).exec();
}

void TFrmPsMantenimientoPrecios::MnuTarifasClick() { TFrmPsCambiarTarifaIva(*precios_, this).exec(); }

// Inside an MDI area the window to close is the frame around this widget; elsewhere the widget is
// closed itself.
void TFrmPsMantenimientoPrecios::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

bool TFrmPsMantenimientoPrecios::eventFilter(QObject* objeto, QEvent* evento) {
    // Escape in an open cell editor is taken by its delegate and only ends the editing. Here it
    // comes from the grid itself and closes the screen.
    if (objeto == Grilla() && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
        Cerrar();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

// The flag selects the query, the key and the columns, and also which price dialog the popup
// opens.
TFrmPsMantenimientoPrecioArticulos::TFrmPsMantenimientoPrecioArticulos()
    : TFrmPsMantenimientoPrecios(true, QStringLiteral("Actualización de precios productos"),
                                 QStringLiteral("Actualizar Precios por Clasificación/Todos")) {}

// The services' popup text names no classification because that change updates the whole table.
TFrmPsMantenimientoPrecioServicios::TFrmPsMantenimientoPrecioServicios()
    : TFrmPsMantenimientoPrecios(false, QStringLiteral("Actualización de precios servicios"),
                                 QStringLiteral("Todos los Servicios")) {}

// ---- Products mass change ----------------------------------------------------------------------

TFrmPsManPreciosArticulos::TFrmPsManPreciosArticulos(precios::TPreciosGrilla& grilla, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsManPreciosArticulos>()),
      grilla_(grilla) {
    auto& u = *ui_;
    u.setupUi(this);
    // The position in this array is the price level: groups 0, 1 and 2 go to the columns of
    // kColumnasPrecio in that order.
    grupos_ = {new TGrupoAjustePrecio(u.CbAjustarPor0, u.CbTipoAjuste0, u.EdtValor0, this),
               new TGrupoAjustePrecio(u.CbAjustarPor1, u.CbTipoAjuste1, u.EdtValor1, this),
               new TGrupoAjustePrecio(u.CbAjustarPor2, u.CbTipoAjuste2, u.EdtValor2, this)};
    for (TGrupoAjustePrecio* g : grupos_)
        connect(g, &TGrupoAjustePrecio::cambiado, this, [this] {
            // One complete level is enough, because SentenciaPreciosProductos leaves the
            // incomplete ones out.
            ui_->cxBtnAceptar->setEnabled(
                std::any_of(grupos_.begin(), grupos_.end(), [](const TGrupoAjustePrecio* x) { return x->Completo(); }));
        });
    connect(u.cxBtnAceptar, &QPushButton::clicked, this, &TFrmPsManPreciosArticulos::cxBtnAceptarClick);
    connect(u.cxBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    new TEnterComoTab(this);
    try {
        fb::Transaction& tr = grilla_.Transaccion();
        // The rows form a tree of two levels: the fixed row has key -1 and parent 0, which is the
        // tree's RootValue, and each classification has parent -1. The inner join keeps only
        // classifications that some product uses, and DISTINCT lists each code once, as
        // EjecutarPreciosProductos needs.
        fb::Query q(
            tr.DB(), tr,
            QStringLiteral("SELECT CAST(-1 AS INTEGER) CODIGO, CAST('Todos los articulos' AS VARCHAR(80)) "
                           "DESCRIPCION, CAST(0 AS INTEGER) PADRE FROM RDB$DATABASE UNION ALL "
                           "SELECT DISTINCT(PR.CLASIFICACION) CLASIFICACION, CL.DESCRIPCION, CAST(-1 AS INTEGER) "
                           "FROM PRODUCTO PR INNER JOIN CLASIFICACION CL ON(PR.CLASIFICACION = CL.CODIGO) "
                           "ORDER BY 1"));
        q.ExecQuery();
        arbol_.CargarConsulta(q);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    TQvcxDBTreeList* t = u.TlClasificaciones;
    t->KeyField = QStringLiteral("CODIGO");
    t->ParentField = QStringLiteral("PADRE");
    t->RootValue = 0;
    t->SetColumnas({{QStringLiteral("DESCRIPCION"), QStringLiteral("Clasificaciones"), 0}});
    t->SetDataSet(&arbol_);
    // After a failed query the data set is not open; the error was already shown and the tree
    // stays empty.
    if (arbol_.Active())
        t->Cargar();
    t->expandAll();
}

// The tree is a child widget, destroyed by the base class after the members, so without this it
// would still point to arbol_ when that is gone.
TFrmPsManPreciosArticulos::~TFrmPsManPreciosArticulos() { ui_->TlClasificaciones->SetDataSet(nullptr); }

QPushButton* TFrmPsManPreciosArticulos::CxBtnAceptar() const { return ui_->cxBtnAceptar; }

void TFrmPsManPreciosArticulos::cxBtnAceptarClick() {
    TQvcxDBTreeList* t = ui_->TlClasificaciones;
    const QList<QTreeWidgetItem*> marcados = t->NodosMarcados();
    if (marcados.isEmpty()) {
        MensajeDlg(precios::kSinClasificaciones, {}, mtError, mbOK);
        return;
    }
    QTreeWidgetItem* todos = t->Nodo(-1);
    // With the root checked, one statement covers the ordinary products, including those with a
    // null classification, which no comparison with a code would match. Otherwise the checked
    // codes are listed without the root, whose -1 is not a classification.
    const bool todosMarcados = todos && t->Marca(todos) == TQvcxDBTreeList::kMarcado;
    QStringList clasificaciones;
    if (!todosMarcados)
        for (QTreeWidgetItem* n : marcados)
            if (n != todos)
                clasificaciones << t->Clave(n).toString().trimmed();
    std::array<precios::TAjustePrecio, 3> niveles;
    for (size_t i = 0; i < 3; ++i)
        niveles[i] = grupos_[i]->Ajuste();
    // The flag and the list must agree: with an empty list the statement runs once and
    // CLASIFICACION is never bound, which fits only the text built for all products.
    const precios::TSentencia s = precios::SentenciaPreciosProductos(niveles, todosMarcados);
    // The dialog is accepted only on success; after an error it stays open with its choices, ready
    // for another try.
    if (CambioMasivo(
            grilla_, [&](fb::Transaction& tr) { precios::EjecutarPreciosProductos(tr, s, clasificaciones); },
            precios::kErrorPreciosProductos))
        accept();
}

// ---- Services mass change ----------------------------------------------------------------------

TFrmPsManPreciosServicios::TFrmPsManPreciosServicios(precios::TPreciosGrilla& grilla, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsManPreciosServicios>()),
      grilla_(grilla) {
    auto& u = *ui_;
    u.setupUi(this);
    grupo_ = new TGrupoAjustePrecio(u.CbAjustarPor0, u.CbTipoAjuste0, u.EdtValor0, this);
    // Only the price group decides. A rate or an account typed alone does not enable the button,
    // since the statement starts with the price assignment.
    connect(grupo_, &TGrupoAjustePrecio::cambiado, this, [this] { ui_->cxBtnAceptar->setEnabled(grupo_->Completo()); });
    SoloDecimal(u.EdtTarifaIva);
    // The accounts stay text, made of digits, points and commas. Empty is accepted and leaves that
    // account's column out of the statement.
    for (QLineEdit* e : {u.EdtCuentaIva, u.EdtCuentaDescuento, u.EdtCuentaVentas})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), e));
    connect(u.EdtTarifaIva, &QLineEdit::editingFinished, this, [this] { VaciadoACero(ui_->EdtTarifaIva); });
    connect(u.cxBtnAceptar, &QPushButton::clicked, this, &TFrmPsManPreciosServicios::cxBtnAceptarClick);
    connect(u.cxBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    new TEnterComoTab(this);
    u.CbAjustarPor0->setFocus();
}

TFrmPsManPreciosServicios::~TFrmPsManPreciosServicios() = default;

QPushButton* TFrmPsManPreciosServicios::CxBtnAceptar() const { return ui_->cxBtnAceptar; }

void TFrmPsManPreciosServicios::cxBtnAceptarClick() {
    auto& u = *ui_;
    // The accounts go as typed, while the rate is converted to a number, where 0 means that the
    // services keep their rates.
    const precios::TSentencia s =
        precios::SentenciaPreciosServicios(grupo_->Ajuste(), Numero(u.EdtTarifaIva), u.EdtCuentaIva->text(),
                                           u.EdtCuentaDescuento->text(), u.EdtCuentaVentas->text());
    if (CambioMasivo(
            grilla_, [&](fb::Transaction& tr) { precios::Ejecutar(tr, s); }, precios::kErrorPreciosServicios))
        accept();
}

// ---- VAT-rate change ---------------------------------------------------------------------------

TFrmPsCambiarTarifaIva::TFrmPsCambiarTarifaIva(precios::TPreciosGrilla& grilla, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsCambiarTarifaIva>()),
      grilla_(grilla) {
    auto& u = *ui_;
    u.setupUi(this);
    for (QLineEdit* e : {u.EdtTarifaActual, u.EdtTarifaNueva}) {
        SoloDecimal(e);
        connect(e, &QLineEdit::textChanged, this, &TFrmPsCambiarTarifaIva::Habilitar);
        // Replacing the empty text with "0" runs Habilitar, which may enable the button. It is
        // disabled again afterwards, so the substituted 0 cannot be accepted until one of the two
        // texts changes.
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (VaciadoACero(e))
                ui_->cxBtnAceptar->setEnabled(false);
        });
    }
    u.EdtTarifaNueva->installEventFilter(this);
    new TEnterComoTab(this);
    connect(u.cxBtnAceptar, &QPushButton::clicked, this, &TFrmPsCambiarTarifaIva::cxBtnAceptarClick);
    connect(u.cxBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    u.EdtTarifaActual->setFocus();
}

TFrmPsCambiarTarifaIva::~TFrmPsCambiarTarifaIva() = default;

QPushButton* TFrmPsCambiarTarifaIva::CxBtnAceptar() const { return ui_->cxBtnAceptar; }

void TFrmPsCambiarTarifaIva::Habilitar() {
    auto& u = *ui_;
    // 0 is accepted on both sides, so a change from 0 to 19 or from 19 to 0 is possible. An empty
    // text is tested apart, because a number alone would not tell it from a typed 0.
    u.cxBtnAceptar->setEnabled(!u.EdtTarifaActual->text().isEmpty() && !u.EdtTarifaNueva->text().isEmpty() &&
                               Numero(u.EdtTarifaActual) >= 0 && Numero(u.EdtTarifaNueva) >= 0);
}

bool TFrmPsCambiarTarifaIva::eventFilter(QObject* objeto, QEvent* evento) {
    // The current rate must be filled first. The event is swallowed after the focus is sent back,
    // and EdtTarifaActual has no such check, so the focus does not bounce between the two.
    if (objeto == ui_->EdtTarifaNueva && evento->type() == QEvent::FocusIn && ui_->EdtTarifaActual->text().isEmpty()) {
        ui_->EdtTarifaActual->setFocus();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsCambiarTarifaIva::cxBtnAceptarClick() {
    // Tabla() makes the same dialog serve both screens. The statement is built before CambioMasivo
    // runs, so the editors are read once, and the lambda may hold it by reference because it is
    // used only during that call.
    const precios::TSentencia s =
        precios::SentenciaTarifaIva(grilla_.Tabla(), Numero(ui_->EdtTarifaActual), Numero(ui_->EdtTarifaNueva));
    // The dialog closes whatever the outcome.
    CambioMasivo(
        grilla_, [&](fb::Transaction& tr) { precios::Ejecutar(tr, s); }, precios::kErrorTarifasIva);
    accept();
}
