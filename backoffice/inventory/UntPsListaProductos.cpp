/*
 * Two dialogs over product rows: the picker and the small window listing articles without stock.
 * The picker fills productos_ when built, and Ordenar then keeps its index, columns and search
 * field in step. Mostrar notes who asked and runs the dialog; Elegir closes it and calls that
 * object's CopiarDatos by name. Characteristics are read from the database row by row, and only
 * while their panel is open. The second window just accumulates the rows it is handed.
 */
#include "backoffice/inventory/UntPsListaProductos.h"

#include "backoffice/core/UntComponentesQuorvi.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/inventory/ListaProductosInventario.h"
#include "backoffice/inventory/UntPsCapturaDocumentos.h"
#include "common/DBLista.h"
#include "ui_UntPsListaProductos.h"
#include "ui_UntPsSinExistencia.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>

using namespace datos;

// Turns null by itself when the dialog is destroyed, so it can be tested before use.
QPointer<TFrmPsListaProductos> FrmPsListaProductos;

namespace {

// The visible columns after the sort column, in their order; the
// classification stays behind them.
QStringList OrdenColumnas(const QString& campo) {
    if (campo == QLatin1String("REFERENCIA"))
        return {QStringLiteral("REFERENCIA"), QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE_UNIDAD"),
                QStringLiteral("CODIGO_BARRAS")};
    if (campo == QLatin1String("CODIGO_BARRAS"))
        return {QStringLiteral("CODIGO_BARRAS"), QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE_UNIDAD"),
                QStringLiteral("REFERENCIA")};
    // Also the answer for a field that is neither of the two above, just as Ordenar falls back to
    // the "Por nombre" item.
    return {QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE_UNIDAD"), QStringLiteral("REFERENCIA"),
            QStringLiteral("CODIGO_BARRAS")};
}

TColumna Columna(const QString& campo) {
    static const QHash<QString, std::pair<QString, int>> titulos{
        {QStringLiteral("NOMBRE"), {QStringLiteral("NOMBRE"), 300}},
        {QStringLiteral("NOMBRE_UNIDAD"), {QStringLiteral("UNIDAD"), 90}},
        {QStringLiteral("REFERENCIA"), {QStringLiteral("REFERENCIA"), 110}},
        {QStringLiteral("CODIGO_BARRAS"), {QStringLiteral("CÓDIGO BARRAS"), 120}},
        {QStringLiteral("CLASIFICACION"), {QStringLiteral("CLASIFICACION"), 100}},
        {QStringLiteral("CODIGO"), {QStringLiteral("CODIGO"), 60}},
        {QStringLiteral("SUBCODIGO"), {QStringLiteral("SUBCODIGO"), 60}},
        {QStringLiteral("CODIGO_UNIDAD"), {QStringLiteral("CODIGO_UNIDAD"), 60}},
        {QStringLiteral("TARIFA_IVA"), {QStringLiteral("TARIFA IVA"), 60}}};
    // A field absent from the table yields an empty title and width 0, so a new column needs its
    // entry above.
    const auto t = titulos.value(campo);
    TColumna c = ColumnaDe(campo, t.first, t.second, true);
    return c;
}

}  // namespace

TFrmPsListaProductos::TFrmPsListaProductos(QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsListaProductos>()) {
    ui_->setupUi(this);
    ui_->SplCaracteristicas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui_->LblAyuda->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    TDMGlobal& modulo = DMGlobal();
    modulo.IBDtbGlobal();
    // The products are read here and not again by this class; Crear, which builds a new dialog, is
    // the way to refresh them.
    CargarProductosInventario(modulo.IBTraGlobal(), productos_);
    ui_->GrdProductos->SetDataSet(&productos_);
    ui_->GrdProductos->installEventFilter(this);
    connect(ui_->GrdProductos, &QAbstractItemView::doubleClicked, this, [this] { Elegir(); });
    // Return and the keypad's Enter are different keys in Qt, so both are tested.
    ui_->GrdProductos->OnTecla = [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            Elegir();
            return true;
        }
        return false;
    };
    // The cast is unchecked: the panel must keep a QFormLayout in the form.
    auto* forma = static_cast<QFormLayout*>(ui_->PnlCaracteristicas->layout());
    // MostrarCaracteristicas indexes both lists from 0 to 9, so its loop and this one must keep
    // the same count. The value labels are named LblCar1 to LblCar10.
    for (int i = 0; i < 10; ++i) {
        nombres_ << new QLabel(ui_->PnlCaracteristicas);
        valores_ << new QLabel(ui_->PnlCaracteristicas);
        valores_.back()->setObjectName(QStringLiteral("LblCar%1").arg(i + 1));
        forma->addRow(nombres_.back(), valores_.back());
    }
    // The characteristics panel starts closed; the splitter opens it.
    ui_->SplCaracteristicas->setSizes({1, 0});
    // Two triggers are needed: dragging the splitter opens the panel without changing the row, and
    // AfterScroll covers a change of row with the panel already open.
    connect(ui_->SplCaracteristicas, &QSplitter::splitterMoved, this, [this] { MostrarCaracteristicas(); });
    productos_.AfterScroll = [this](TDataSet&) { MostrarCaracteristicas(); };

    popup_ = new QMenu(this);
    // An action group is exclusive by default, so checking one order unchecks the other two.
    auto* grupo = new QActionGroup(this);
    porNombre_ = popup_->addAction(QStringLiteral("Por nombre"), this, [this] { Ordenar(QStringLiteral("NOMBRE")); });
    porReferencia_ =
        popup_->addAction(QStringLiteral("Por referencia"), this, [this] { Ordenar(QStringLiteral("REFERENCIA")); });
    porBarras_ = popup_->addAction(QStringLiteral("Por codigo de barras"), this,
                                   [this] { Ordenar(QStringLiteral("CODIGO_BARRAS")); });
    for (QAction* a : {porNombre_, porReferencia_, porBarras_}) {
        a->setCheckable(true);
        grupo->addAction(a);
    }
    ui_->GrdProductos->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_->GrdProductos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popup_->popup(ui_->GrdProductos->viewport()->mapToGlobal(p)); });
    // Left for the end because Ordenar uses the menu items and the grid prepared above.
    Ordenar(ColumnaBusqueda());
}

// Detached first, so that no scroll during the destruction of the members reaches the labels.
TFrmPsListaProductos::~TFrmPsListaProductos() { productos_.AfterScroll = nullptr; }

// Keeps a single picker: the former one is deleted, which makes any reference returned by an
// earlier call invalid. Deleting a null pointer is harmless on the first call. The new dialog has
// no parent, so no parent widget will free it.
TFrmPsListaProductos& TFrmPsListaProductos::Crear() {
    delete FrmPsListaProductos.data();
    FrmPsListaProductos = new TFrmPsListaProductos;
    return *FrmPsListaProductos;
}

TDBLista* TFrmPsListaProductos::Grilla() const { return ui_->GrdProductos; }
QSplitter* TFrmPsListaProductos::Separador() const { return ui_->SplCaracteristicas; }
// Open means the second pane has some width; the initial sizes {1, 0} therefore count as closed.
bool TFrmPsListaProductos::PanelAbierto() const { return ui_->SplCaracteristicas->sizes().value(1) > 0; }

// The one place where the order changes, so that menu mark, columns, index, grid mark and
// CampoBusqueda agree. campo doubles as the index name and must be one that productos_ has. With
// CODIGO_BARRAS the grid shows CODIGO_BARRAS, NOMBRE, NOMBRE_UNIDAD, REFERENCIA and CLASIFICACION,
// followed by four columns that are present but hidden.
void TFrmPsListaProductos::Ordenar(const QString& campo) {
    QAction* item = campo == QLatin1String("REFERENCIA")      ? porReferencia_
                    : campo == QLatin1String("CODIGO_BARRAS") ? porBarras_
                                                              : porNombre_;
    // setChecked does not emit triggered, the signal the menu items are connected to, so this does
    // not call Ordenar again.
    item->setChecked(true);
    std::vector<TColumna> columnas;
    for (const QString& c : OrdenColumnas(campo))
        columnas.push_back(Columna(c));
    columnas.push_back(Columna(QStringLiteral("CLASIFICACION")));
    for (const char* oculto : {"CODIGO", "SUBCODIGO", "CODIGO_UNIDAD", "TARIFA_IVA"}) {
        TColumna c = Columna(QLatin1String(oculto));
        c.Visible = false;
        columnas.push_back(c);
    }
    ui_->GrdProductos->SetColumnas(columnas);
    productos_.SetIndexName(campo);
    ui_->GrdProductos->MostrarOrden(campo);
    CampoBusqueda = campo;
    // The capture screen may not exist; when it does, it is told the order so that it can mark the
    // same one.
    if (FrmPsCapturaDocumentos)
        FrmPsCapturaDocumentos->MarcarOrden(campo);
}

void TFrmPsListaProductos::Mostrar(QObject* solicitante, const QString& texto) {
    // Replaced even when the list is already on screen: such a call redirects the choice to the
    // new requester, starts its search and returns at once, since exec() is not entered twice.
    // Otherwise the call blocks until the dialog closes.
    solicitante_ = solicitante;
    ui_->GrdProductos->CancelarBusqueda();
    if (!texto.isEmpty())
        ui_->GrdProductos->Buscar(texto);
    if (!isVisible())
        exec();
}

void TFrmPsListaProductos::Elegir() {
    ui_->GrdProductos->CancelarBusqueda();
    // With no products there is nothing to hand over, and the dialog stays open.
    if (productos_.IsEmpty())
        return;
    // Taken before closing and held as a QPointer, so it reads null if the requester is destroyed
    // meanwhile. accept() only asks the modal loop to end, so CopiarDatos runs before exec()
    // returns in Mostrar.
    QPointer<QObject> destino = solicitante_;
    accept();
    if (destino)
        EjecutarMetodo(destino, QStringLiteral("CopiarDatos"));
}

void TFrmPsListaProductos::MostrarCaracteristicas() {
    // A closed panel costs no database read while the user moves through the list.
    if (!PanelAbierto() || productos_.IsEmpty())
        return;
    try {
        TDMGlobal& modulo = DMGlobal();
        const TCaracteristicasProducto c =
            LeerCaracteristicas(modulo.IBTraGlobal(), productos_.FieldByName(QStringLiteral("CODIGO")).AsLargeInt(),
                                productos_.FieldByName(QStringLiteral("SUBCODIGO")).AsLargeInt());
        // value(i) gives an empty text or false past the end of a list, so with four
        // characteristics the rows from the fifth on are blank and hidden. The labels change only
        // after the read has succeeded.
        for (int i = 0; i < 10; ++i) {
            nombres_[i]->setText(c.Nombres.value(i));
            valores_[i]->setText(c.Valores.value(i));
            nombres_[i]->setVisible(c.Visible.value(i));
            valores_[i]->setVisible(c.Visible.value(i));
        }
    } catch (const plataforma::Error&) {
        // The panel is only an aid: an unreadable product leaves it as it was.
    }
}

bool TFrmPsListaProductos::eventFilter(QObject* objeto, QEvent* evento) {
    // The filter sees Esc before the grid does, so one press drops the search in progress and
    // closes the list as rejected.
    if (objeto == ui_->GrdProductos && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
        ui_->GrdProductos->CancelarBusqueda();
        reject();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// ---- TFrmPsSinExistencia -----------------------------------------------------------------------

TFrmPsSinExistencia::TFrmPsSinExistencia(QWidget* padre)
    : QDialog(padre, Qt::Tool | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::TFrmPsSinExistencia>()) {
    ui_->setupUi(this);
    filas_.Name = QStringLiteral("CdsSinExistencia");
    filas_.AddField(QStringLiteral("CODIGO"), ftInteger);
    filas_.AddField(QStringLiteral("SUBCODIGO"), ftInteger);
    filas_.AddField(QStringLiteral("NOMBRE"), ftString, 60);
    filas_.AddField(QStringLiteral("CANTIDAD"), ftFloat).SetDisplayFormat(QStringLiteral(",0.00"));
    filas_.CreateDataSet();
    ui_->GrdArticulos->SetDataSet(&filas_);
    TColumna codigo = ColumnaDe(QStringLiteral("CODIGO"), {}, 60, true);
    // The codes stay in the rows and in the column list but are not displayed.
    codigo.Visible = false;
    TColumna sub = ColumnaDe(QStringLiteral("SUBCODIGO"), {}, 60, true);
    sub.Visible = false;
    ui_->GrdArticulos->SetColumnas({ColumnaDe(QStringLiteral("NOMBRE"), QStringLiteral("ARTICULO"), 300, true),
                                    ColumnaDe(QStringLiteral("CANTIDAD"), QStringLiteral("CANTIDAD"), 100, true),
                                    codigo, sub});
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmPsSinExistencia::~TFrmPsSinExistencia() = default;

// Adds to what is already listed without clearing or merging: calls with two articles and then one
// leave three rows, and a repeated article appears twice. The cursor returns to the top even when
// the list given is empty.
void TFrmPsSinExistencia::Agregar(const QList<TArticuloSinExistencia>& articulos) {
    for (const TArticuloSinExistencia& a : articulos)
        filas_.AppendRecord({a.Codigo, a.Subcodigo, a.Nombre, a.Cantidad.ADouble()});
    filas_.First();
}

TDBLista* TFrmPsSinExistencia::Grilla() const { return ui_->GrdArticulos; }
QPushButton* TFrmPsSinExistencia::BtnAceptar() const { return ui_->BtnAceptar; }
