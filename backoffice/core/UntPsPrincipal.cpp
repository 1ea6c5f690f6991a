/*
 * Runs the menu window of one login: it loads the user's options, shows one module of them as a
 * tree and opens the screen behind the chosen option. The constructor prepares the printing
 * module; the first show hides the login, makes the backup copy, loads the menu and clicks the
 * first module button. From then on a module button rebuilds the tree, and a double click or Enter
 * on a node goes to AbrirOpcion, which either runs the screen modally or hands it to the frame.
 * The frame must outlive this window, which calls it without a null check.
 */
#include "backoffice/core/UntPsPrincipal.h"

#include "backoffice/core/CopiaDiaria.h"
#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/core/UntPsInicio.h"
#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "printing/UntPsDMImpresion.h"

#include "ui_UntPsPrincipal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStyle>

#include <algorithm>
#include <functional>

TFrmPsPrincipal* FrmPsPrincipal = nullptr;

namespace {

// The option number of a node (its state index).
constexpr int kRolOpcion = Qt::UserRole + 1;
constexpr int kRolPadre = Qt::UserRole + 2;
// Rows with this image number are drawn as a closed folder, the others as a file.
constexpr int kImagenGrupo = 32;

}  // namespace

TFrmPsPrincipal::TFrmPsPrincipal(TFrmPsInicio* marco)
    : QWidget(nullptr),
      ui_(std::make_unique<Ui::TFrmPsPrincipal>()),
      marco_(marco),
      modelo_(new QStandardItemModel(this)) {
    ui_->setupUi(this);
    FrmPsPrincipal = this;
    // The view gets its selection model only with setModel, so this has to precede the
    // currentChanged connection below. MostrarArbol later refills this same model and never swaps
    // it, which keeps that connection alive.
    ui_->MenuModulo->setModel(modelo_);
    ui_->MenuModulo->installEventFilter(this);
    ui_->PnlProgreso->hide();
    QStyle* s = style();
    ui_->BtnConsultas->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    ui_->BtnProductos->setIcon(s->standardIcon(QStyle::SP_DirIcon));
    ui_->BtnClientes->setIcon(s->standardIcon(QStyle::SP_DirHomeIcon));
    ui_->BtnHerramientas->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    const struct {
        QToolButton* boton;
        int modulo;
    } botones[] = {{ui_->BtnConsultas, kModuloConsultas},
                   {ui_->BtnProductos, kModuloProductos},
                   {ui_->BtnClientes, kModuloClientes},
                   {ui_->BtnHerramientas, kModuloHerramientas}};
    for (const auto& b : botones) {
        b.boton->setProperty("Tag", b.modulo);
        // b is captured by value: the table is local to the constructor and gone by the time a
        // button is clicked.
        connect(b.boton, &QToolButton::clicked, this, [this, b] { BtnModuloClick(b.boton, b.modulo); });
        b.boton->installEventFilter(this);
    }
    connect(ui_->MenuModulo, &QTreeView::doubleClicked, this, [this] { MenuModuloDblClick(); });
    // No buttons to open a level: the node that takes the focus opens.
    connect(ui_->MenuModulo->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& actual) {
                if (actual.isValid())
                    ui_->MenuModulo->expand(actual);
            });
    RegistrarPantallasBackroom();
    FormCreate();
}

TFrmPsPrincipal::~TFrmPsPrincipal() {
    LiberarImpresion();
    if (FrmPsPrincipal == this)
        FrmPsPrincipal = nullptr;
}

QTreeView* TFrmPsPrincipal::MenuModulo() const { return ui_->MenuModulo; }
QToolButton* TFrmPsPrincipal::BtnConsultas() const { return ui_->BtnConsultas; }
QToolButton* TFrmPsPrincipal::BtnProductos() const { return ui_->BtnProductos; }
QToolButton* TFrmPsPrincipal::BtnClientes() const { return ui_->BtnClientes; }
QToolButton* TFrmPsPrincipal::BtnHerramientas() const { return ui_->BtnHerramientas; }
QWidget* TFrmPsPrincipal::PnlProgreso() const { return ui_->PnlProgreso; }

// Reads the tree's own hidden flag, so a minimised frame still counts as showing its tree. The
// frame's closeEvent relies on this to choose between logging out and ending the program.
bool TFrmPsPrincipal::ArbolVisible() const { return !ui_->MenuModulo->isHidden(); }

void TFrmPsPrincipal::OcultarArbol() { ui_->MenuModulo->hide(); }

// ---- Creation --------------------------------------------------------------

void TFrmPsPrincipal::FormCreate() {
    // The two try blocks are independent: if the warehouse cannot be read, almacen keeps its
    // default values, the backup path is taken from them, and the printing module is still set up.
    TDatosAlmacenPrincipal almacen;
    try {
        fb::Database& db = DMGlobal().IBDtbGlobal();
        AjustarGeneradorFormatos(db, DMGlobal().DatosVersion().Cambio);
        std::unique_ptr<fb::Transaction> tr = DMGlobal().NuevaTransaccion(fb::Transaction::Modo::SoloLectura);
        almacen = LeerAlmacenPrincipal(*tr);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
    rutaBackup_ = almacen.RutaBackup;
    try {
        impresion_ = new TDMImpresion(this);
        DMImpresion = impresion_;
        impresion_->EnlazarTablas(DMGlobal().IBDtbGlobal(), DMGlobal().IBTraGlobal());
        // The cast narrows the user code to 16 bits; codes up to 32767 pass unchanged.
        impresion_->SetCodigoUsuario(static_cast<qint16>(UsuarioSystema.Codigo));
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

void TFrmPsPrincipal::CopiaSeguridad(const QString& rutaBackup) {
    ui_->PbProgreso->setValue(0);
    ui_->PnlProgreso->show();
    // The panel is hidden on every way out, also when ErrorCarpetaCopia passes through to
    // FormShow.
    const auto ocultar = qScopeGuard([this] { ui_->PnlProgreso->hide(); });
    const TResultadoCopia r = HacerCopiaDiaria(rutaBackup, LeerRutasPos(), [this](int avance) {
        ui_->PbProgreso->setValue(avance);
        // The copy runs in this thread, so the bar repaints only if events are processed here.
        // User input is held back, so a click or key cannot start something else halfway through
        // the copy.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    archivoCopia_ = r.Archivo;
    // An empty message means there is nothing to tell the user, whatever the result.
    if (r.Mensaje.isEmpty())
        return;
    const bool fallo = r.Resultado == TResultadoCopia::Estado::Fallida;
    MensajeDlg(r.Mensaje, {}, fallo ? mtError : mtInformation, mbOK);
}

// ---- Showing and activation ------------------------------------------------

void TFrmPsPrincipal::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (!mostrada_) {
        // Set before FormShow, because the copy and its message boxes process events, and a show
        // arriving then must not start FormShow a second time.
        mostrada_ = true;
        FormShow();
    }
    FormActivate();
}

// The order matters: login away, copy, rights, tools, first module. Each early return leaves the
// tools as they were and the tree without options.
void TFrmPsPrincipal::FormShow() {
    marco_->OcultarLogin();
    // The copy runs once the window shows, so that its progress panel can be
    // seen.
    try {
        CopiaSeguridad(rutaBackup_);
    } catch (const ErrorCarpetaCopia& e) {
        // Without its folder the window stays without a menu: the user can
        // only log out.
        MostrarError(e);
        return;
    }
    // This load only tells whether the user has options at all. The click at the end loads them
    // again through FiltrarMenuModulo, which also fills the tree.
    if (!CargarMenu())
        return;
    if (menu_.Vacio()) {
        MensajeDlg(QStringLiteral("El usuario ") + UsuarioSystema.Usuario +
                       QStringLiteral(" no posee opciones asignadas.") + QChar(u'\r') +
                       QStringLiteral(" Hable con su administrador para que las habilite."),
                   {}, mtCustom, mbOK);
        return;
    }
    marco_->HabilitarHerramientas();
    ui_->BtnConsultas->click();
}

void TFrmPsPrincipal::FormActivate() {
    try {
        std::unique_ptr<fb::Transaction> tr = DMGlobal().NuevaTransaccion(fb::Transaction::Modo::SoloLectura);
        const TDatosAlmacenPrincipal almacen = LeerAlmacenPrincipal(*tr);
        QLabel* nombre = marco_->LblEmpresa();
        QLabel* nit = marco_->LblEmpresaNit();
        nombre->setText(almacen.Descripcion);
        nit->setText(almacen.Nit);
        // An earlier pass may have fixed the width, so both limits are lifted before adjustSize
        // measures what the new text needs.
        nombre->setMinimumWidth(0);
        nombre->setMaximumWidth(QWIDGETSIZE_MAX);
        nombre->adjustSize();
        // The window fills the frame; while a maximised screen covers it,
        // its own width is not the frame's.
        const int ancho = marco_->width();
        // Keeps the name clear of the other controls. In a frame 1024 wide, a label of up to 682
        // stays as it is, and one of 700 is cut to 676. In a frame narrower than 348 the result
        // would be negative, so it stops at 0.
        if (nombre->width() > ancho - 342)
            nombre->setFixedWidth(std::max(0, ancho - 348));
        nit->setFixedWidth(219);
        nombre->show();
        nit->show();
    } catch (const plataforma::Error&) {
        // The labels keep what they show; the store is read again at the
        // next activation.
    }
}

void TFrmPsPrincipal::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    // Resizes before the first show are skipped. Each later one while visible reads the warehouse
    // again, since the label's limit depends on the frame's width.
    if (mostrada_ && isVisible())
        FormActivate();
}

// ---- The module buttons and the tree ---------------------------------------

bool TFrmPsPrincipal::CargarMenu() {
    try {
        std::unique_ptr<fb::Transaction> tr = DMGlobal().NuevaTransaccion(fb::Transaction::Modo::SoloLectura);
        // Rights are read from the store at each module click, so a change made by the
        // administrator shows without a new login.
        menu_.Cargar(*tr, UsuarioSystema.Codigo);
        return true;
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return false;
    }
}

void TFrmPsPrincipal::BtnModuloClick(QToolButton* boton, int modulo) {
    // A second click would release a checkable button; this keeps the button of the shown module
    // down.
    boton->setChecked(true);
    FiltrarMenuModulo(modulo);
    const int primera = PrimeraOpcionModulo(modulo);
    // 0 stands for no preferred option: the tree stays fully open with its first row current.
    // Otherwise everything is closed and only the path to the preferred option opens.
    if (primera == 0) {
        ui_->MenuModulo->expandAll();
        return;
    }
    ui_->MenuModulo->collapseAll();
    SeleccionarOpcion(primera);
}

void TFrmPsPrincipal::FiltrarMenuModulo(int modulo) {
    if (!CargarMenu())
        return;
    MostrarArbol(menu_.FiltrarModulo(modulo));
    ui_->MenuModulo->expandAll();
    if (modelo_->rowCount() > 0)
        ui_->MenuModulo->setCurrentIndex(modelo_->index(0, 0));
    if (isVisible())
        ui_->MenuModulo->setFocus();
}

void TFrmPsPrincipal::MostrarArbol(const QList<TOpcionMenu>& filas) {
    // Built in two passes, first all the nodes and then their places, because a child may come
    // before its parent. Clearing the model destroys the old items, so no item pointer may be kept
    // across calls.
    modelo_->clear();
    QStyle* s = style();
    const QIcon grupo = s->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon opcion = s->standardIcon(QStyle::SP_FileIcon);
    // Every node by its option number; a row whose parent is not shown is at
    // the top. Rows come by option number, so a parent may follow its child.
    QHash<int, QStandardItem*> nodos;
    for (const TOpcionMenu& f : filas) {
        // With repeated option numbers the first row wins. The second pass skips the repeats too,
        // otherwise the same item would be appended twice.
        if (nodos.contains(f.Opcion))
            continue;
        auto* item = new QStandardItem(f.Imagen == kImagenGrupo ? grupo : opcion, f.NombreOpcion);
        item->setData(f.Opcion, kRolOpcion);
        item->setData(f.Padre, kRolPadre);
        item->setEditable(false);
        item->setDragEnabled(false);
        item->setDropEnabled(false);
        nodos.insert(f.Opcion, item);
    }
    QList<int> puestos;
    for (const TOpcionMenu& f : filas) {
        QStandardItem* item = nodos.value(f.Opcion);
        if (puestos.contains(f.Opcion))
            continue;
        puestos.append(f.Opcion);
        // A row that names itself as parent goes to the top, as does one whose parent is not in
        // the list, for which value returns null.
        QStandardItem* padre = f.Padre != f.Opcion ? nodos.value(f.Padre) : nullptr;
        // A parent under its own child would make a loop: it goes to the top.
        for (QStandardItem* p = padre; p; p = p->parent())
            if (p == item) {
                padre = nullptr;
                break;
            }
        (padre ? padre : modelo_->invisibleRootItem())->appendRow(item);
    }
}

void TFrmPsPrincipal::SeleccionarOpcion(int opcion) {
    const QModelIndexList encontrados =
        modelo_->match(modelo_->index(0, 0), kRolOpcion, opcion, 1, Qt::MatchExactly | Qt::MatchRecursive);
    if (encontrados.isEmpty()) {
        // With the option not in the tree, nothing stays current. OpcionActual then gives 0 and
        // Enter or a double click does nothing.
        ui_->MenuModulo->selectionModel()->clearSelection();
        ui_->MenuModulo->setCurrentIndex({});
        return;
    }
    // The node is made visible: its ancestors open.
    for (QModelIndex p = encontrados.first().parent(); p.isValid(); p = p.parent())
        ui_->MenuModulo->expand(p);
    // Making the node current also opens it, through the currentChanged connection of the
    // constructor, so only its ancestors had to be opened above.
    ui_->MenuModulo->setCurrentIndex(encontrados.first());
    ui_->MenuModulo->scrollTo(encontrados.first());
}

int TFrmPsPrincipal::OpcionActual() const {
    const QModelIndex i = ui_->MenuModulo->currentIndex();
    return i.isValid() ? i.data(kRolOpcion).toInt() : 0;
}

// Lists each node before its children, from top to bottom. A top node 10 with 11 and 12 below it,
// followed by 20, gives 10, 11, 12, 20.
QList<int> TFrmPsPrincipal::OpcionesArbol() const {
    QList<int> opciones;
    std::function<void(const QModelIndex&)> recorrer = [&](const QModelIndex& padre) {
        for (int i = 0; i < modelo_->rowCount(padre); ++i) {
            const QModelIndex hijo = modelo_->index(i, 0, padre);
            opciones.append(hijo.data(kRolOpcion).toInt());
            recorrer(hijo);
        }
    };
    recorrer({});
    return opciones;
}

// Gives -1 when the option is not in the tree, 0 when it is at the top, and otherwise the option
// number of its parent.
int TFrmPsPrincipal::PadreEnArbol(int opcion) const {
    const QModelIndexList encontrados =
        modelo_->match(modelo_->index(0, 0), kRolOpcion, opcion, 1, Qt::MatchExactly | Qt::MatchRecursive);
    if (encontrados.isEmpty())
        return -1;
    const QModelIndex padre = encontrados.first().parent();
    return padre.isValid() ? padre.data(kRolOpcion).toInt() : 0;
}

bool TFrmPsPrincipal::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && isVisible()) {
        const int k = static_cast<QKeyEvent*>(evento)->key();
        const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
        if (objeto == ui_->MenuModulo) {
            // Tab is swallowed, so the keyboard focus does not leave the tree by it.
            if (k == Qt::Key_Tab || k == Qt::Key_Backtab)
                return true;
            if (enter) {
                MenuModuloDblClick();
                return true;
            }
            if (k == Qt::Key_Escape) {
                // Escape goes through the frame's back button, so it meets the same closeEvent
                // decision and, from the menu, logs out.
                marco_->BtnAtras()->click();
                return true;
            }
        } else if (enter) {
            // A tool button answers to the space bar but not to Enter by itself, so Enter is
            // turned into a click here.
            if (auto* boton = qobject_cast<QToolButton*>(objeto)) {
                boton->click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void TFrmPsPrincipal::MenuModuloDblClick() {
    if (modelo_->rowCount() == 0 || OpcionActual() == 0)
        return;
    // Stored before the screen is made, so its constructor can already see which option opened it.
    OpcionSeleccionada = OpcionActual();
    AbrirOpcion(OpcionSeleccionada);
}

// ---- The dispatcher --------------------------------------------------------

bool TFrmPsPrincipal::HayProductos() {
    std::unique_ptr<fb::Transaction> tr = DMGlobal().NuevaTransaccion(fb::Transaction::Modo::SoloLectura);
    // The leading :: reaches the free function, which the member of the same name hides inside
    // this class.
    return ::HayProductos(*tr);
}

// Returns the new screen only when it was added to the MDI area, and the frame then frees it on
// close. Null covers an option without a row, a missing product list, a database error and a modal
// screen that has already finished.
QWidget* TFrmPsPrincipal::AbrirOpcion(int opcion) {
    try {
        RepararDatosOpcion(DMGlobal().IBDtbGlobal());
    } catch (const plataforma::Error&) {
        // No store connection: the screen says so itself when it reads.
    }
    const TOpcionPantalla* fila = BuscarOpcion(opcion);
    if (!fila)
        return nullptr;
    if (fila->RequiereProductos) {
        bool hay = false;
        try {
            hay = HayProductos();
        } catch (const plataforma::Error& e) {
            MostrarError(e);
            return nullptr;
        }
        if (!hay) {
            MensajeDlg(kMensajeSinProductos, {}, mtInformation, mbOK);
            return nullptr;
        }
    }
    if (fila->MaximizarMarco)
        marco_->showMaximized();

    const QString clase = QString::fromLatin1(fila->Clase);
    QWidget* pantalla = nullptr;
    if (const TFabricaPantalla fabrica = FabricaPantalla(clase))
        pantalla = fabrica();
    // An option without a factory, or whose factory returns null, opens a placeholder screen
    // titled from the user's menu. The title stays empty if the option is not among the loaded
    // rows.
    if (!pantalla) {
        QString titulo;
        for (const TOpcionMenu& f : menu_.Filas())
            if (f.Opcion == opcion)
                titulo = f.NombreOpcion;
        pantalla = new TFrmPantallaPendiente(clase, opcion, titulo);
    }
    if (fila->Modal) {
        // The screen deletes itself when closed, possibly inside the loop below, so it is watched
        // through a QPointer and not through the raw pointer.
        QPointer<QWidget> vigilada = pantalla;
        // setParent replaces the window flags and hides the widget, so the old flags are passed
        // along with Qt::Dialog, and it has to come before the show.
        pantalla->setParent(marco_, pantalla->windowFlags() | Qt::Dialog);
        pantalla->setAttribute(Qt::WA_DeleteOnClose);
        if (auto* dialogo = qobject_cast<QDialog*>(pantalla)) {
            dialogo->exec();
        } else {
            pantalla->setWindowModality(Qt::WindowModal);
            pantalla->show();
            // A plain widget has no exec, so this loop stands in for it: it sleeps until events
            // arrive and ends when the screen is hidden or destroyed.
            while (vigilada && vigilada->isVisible())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (vigilada) {
            vigilada->close();
            // close may only schedule the deletion for later. Deleting it now makes sure that no
            // modal screen outlives this call.
            if (vigilada)
                delete vigilada.data();
        }
        return nullptr;
    }
    marco_->AgregarPantalla(pantalla);
    return pantalla;
}

// ---- Closing ---------------------------------------------------------------

void TFrmPsPrincipal::LiberarImpresion() {
    // Called from closeEvent and again from the destructor. The null left by the first call makes
    // the second do nothing, and a window destroyed without being closed still frees the module.
    if (!impresion_)
        return;
    // The tables are closed while the module still exists, before the delete.
    impresion_->CerrarTablas();
    delete impresion_;
    impresion_ = nullptr;
}

void TFrmPsPrincipal::closeEvent(QCloseEvent* evento) {
    // The printing module is freed here and not left to the destructor, which Qt runs only later
    // for a window deleted on close. With the model emptied next, no option can be opened in
    // between.
    LiberarImpresion();
    modelo_->clear();
    marco_->ClaveEnModoMarcador();
    QWidget::closeEvent(evento);
}
