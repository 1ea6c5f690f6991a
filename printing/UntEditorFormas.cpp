/*
 * Runs the screen on which a print layout is drawn and edited: one page model, its selection, the
 * side panels and the list of stored layouts. Changes go to the model, and TEditoresPagina keeps
 * one control per object in step with it. Each control's link reports focus and mouse events here,
 * while an application event filter brings in the keys and the events of the empty page. A press
 * fixes what a drag will do (size, move or rubber band), the moves carry it out and the release
 * ends it. Clearing or replacing the page first closes the panels and drops the kept object
 * pointers.
 */
#include "printing/UntEditorFormas.h"

#include "printing/CargadorFormas.h"
#include "printing/Impresora.h"
#include "printing/ImpresoraSistema.h"
#include "printing/UntPsDMImpresion.h"
#include "ui_UntEditorFormas.h"

#include "common/FncQuorvi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QRubberBand>
#include <QScrollBar>
#include <QStyle>

using namespace impresion;

namespace {
const QString kPreguntaGrabar = QStringLiteral("La forma ha sido modificada. ¿Desea grabar los cambios?");
const QString kSinNombre = QStringLiteral("Formato sin nombre");
// Pixels, all four: the side of a selection mark, the shadow's offset from the page, the pointer
// travel that starts a drag, and the strip at the area's edges that scrolls.
constexpr int kMarca = 6;
constexpr int kSombra = 5;
constexpr int kUmbralArrastre = 5;
constexpr int kMargenDesplazamiento = 5;

// "MANO" and "MANOAG": the open hand over what can be moved, the closed one
// while dragging.
const QCursor& Mano() {
    // A function static is built on first use, when the application object already exists; a
    // QCursor at namespace scope would be built before it.
    static const QCursor c(Qt::OpenHandCursor);
    return c;
}
const QCursor& ManoAgarrando() {
    static const QCursor c(Qt::ClosedHandCursor);
    return c;
}

// Opposite corners share a diagonal, so the default stands for top-right and bottom-left. A border
// of 0 would land there too, which is why Movimiento tests for 0 before calling.
Qt::CursorShape CursorDeBorde(int borde) {
    switch (borde) {
    case kBordeArriba:
    case kBordeAbajo: return Qt::SizeVerCursor;
    case kBordeIzquierdo:
    case kBordeDerecho: return Qt::SizeHorCursor;
    case kBordeArriba | kBordeIzquierdo:
    case kBordeAbajo | kBordeDerecho: return Qt::SizeFDiagCursor;
    default: return Qt::SizeBDiagCursor;
    }
}
}  // namespace

// ---- The page -----------------------------------------------------------------------------

TLienzoPagina::TLienzoPagina(QWidget* padre) : QFrame(padre) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
}

// The marks lie outside each object's rectangle, because the object's control is a child widget
// that would cover anything painted beneath it. An object at (20, 30) of 100 x 40 gets marks with
// their corners at (14, 24), (120, 24), (14, 70) and (120, 70). Left plus width is used since
// QRect::right() is one pixel less.
void TLienzoPagina::paintEvent(QPaintEvent* evento) {
    QFrame::paintEvent(evento);
    if (!Seleccion)
        return;
    QPainter p(this);
    for (const TObjetoEditor* o : Seleccion->Objetos()) {
        const QRect r = o->BoundsRect();
        const int l = r.left() - kMarca, t = r.top() - kMarca, d = r.left() + r.width(), b = r.top() + r.height();
        for (const QPoint& esquina : {QPoint(l, t), QPoint(d, t), QPoint(l, b), QPoint(d, b)})
            p.fillRect(QRect(esquina, QSize(kMarca, kMarca)), Qt::black);
    }
}

// ---- The screen -----------------------------------------------------------------------------

TFrmEditorFormas::TFrmEditorFormas(QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmEditorFormas>()),
      pagina_(nullptr) {
    ui_->setupUi(this);
    // Closing the screen must not delete it: its owner still holds it after Cerrado is emitted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    pagina_.SetColor(kBlanco);
    // The canvas keeps only a pointer to the screen's selection, so whatever changes the selection
    // has to call Marcas() for the squares to be repainted.
    ui_->PnlEditor->Seleccion = &seleccion_;
    editores_ = std::make_unique<TEditoresPagina>(pagina_, *ui_->PnlEditor);
    pagina_.SetDisenador(editores_.get());
    editores_->OnControlCreado = [this](TEnlaceEditor& e) { ControlCreado(e); };
    editores_->OnCargaTerminada = [this] { SeleccionarHerramienta(0); };
    // A change of the page's size has to reach the scroll bar ranges and the canvas geometry,
    // which AjustarBarras computes from the model.
    pagina_.AlCambiar = [this] { AjustarBarras(); };
    banda_ = new QRubberBand(QRubberBand::Rectangle, ui_->PnlEditor);

    QStyle* s = style();
    ui_->SpdBtnNuevo->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    ui_->SpdBtnCopiarFormato->setIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder));
    ui_->SpdBtnGrabar->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    ui_->SpdBtnEliminarFormato->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    ui_->SpdBtnImprimir->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui_->SpdBtnPlantilla->setIcon(s->standardIcon(QStyle::SP_FileDialogListView));
    connect(ui_->SpdBtnNuevo, &QToolButton::clicked, this, [this] { NuevoFormato(); });
    connect(ui_->SpdBtnCopiarFormato, &QToolButton::clicked, this, [this] { CopiarFormato(); });
    connect(ui_->SpdBtnGrabar, &QToolButton::clicked, this, [this] { GrabarFormato(); });
    connect(ui_->SpdBtnEliminarFormato, &QToolButton::clicked, this, [this] { EliminarFormato(); });
    connect(ui_->SpdBtnImprimir, &QToolButton::clicked, this, [this] { ImprimirFormato(); });
    connect(ui_->SpdBtnPlantilla, &QToolButton::clicked, this, [this] { ImprimirPlantilla(); });
    // The numbers are converted to ClaseObjeto when Presion creates the object.
    // SeleccionarHerramienta holds the same table, so a new tool goes into both.
    const std::pair<QToolButton*, int> herramientas[] = {
        {ui_->SpdBtnTexto, 1}, {ui_->SpdBtnVariable, 2}, {ui_->SpdBtnDetalle, 4}, {ui_->SpdBtnImage, 6}};
    for (const auto& [boton, clase] : herramientas)
        connect(boton, &QToolButton::toggled, this, [this, clase](bool abajo) {
            // A button that goes up clears the tool only if the tool is still its own. When
            // another button has already taken over, herramienta_ holds that one's number and is
            // kept.
            SeleccionarHerramienta(abajo ? clase : (herramienta_ == clase ? 0 : herramienta_));
        });

    cdsFormatos_.AddField(QStringLiteral("CODIGO"), datos::ftInteger);
    cdsFormatos_.AddField(QStringLiteral("NOMBRE"), datos::ftString, kLargoNombreFormato);
    cdsFormatos_.CreateDataSet();
    ui_->DbLucEFormatos->SetListSource(&cdsFormatos_, QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"));
    ui_->DbLucEFormatos->SetDropDownRows(30);
    // Opening the list is the step before leaving the current layout, so saving is settled here;
    // with Cancel, or when the save fails, abrir is false and the list stays closed.
    ui_->DbLucEFormatos->OnAntesDropDown = [this](TDBLookupComboEditor&, bool& abrir) { abrir = PreguntarGrabar(); };
    connect(ui_->DbLucEFormatos, qOverload<int>(&QComboBox::activated), this, [this](int) {
        const QVariant v = ui_->DbLucEFormatos->KeyValue();
        if (v.isValid())
            ElegirFormato(v.toInt());
    });

    connect(ui_->ScrHorizontal, &QScrollBar::valueChanged, this, [this] { AjustarBarras(); });
    connect(ui_->ScrVertical, &QScrollBar::valueChanged, this, [this] { AjustarBarras(); });
    // The screen sees every key before its controls, and the page's and the
    // list's events, through one application filter.
    qApp->installEventFilter(this);

    menu_ = new QMenu(this);
    // "Propiedades...": the layout's when the menu opened on the page, the
    // object's otherwise.
    accPropiedades_ = menu_->addAction(QStringLiteral("Propiedades..."), this, [this] {
        // objetoMenu_ was set by the press that opened the menu, or to null by the page's context
        // menu event, and so it tells the two cases apart.
        if (objetoMenu_) {
            pagina_.SetObjetoActual(objetoMenu_);
            AbrirPropiedades(ModoInspector::Objeto);
        } else {
            AbrirPropiedades(ModoInspector::Formato, puntoMenu_);
        }
    });
    accPropiedades_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // The cast gives null for an object that is not a detail grid; PrepararMenu hides the entry
    // for those.
    accColumnas_ = menu_->addAction(QStringLiteral("Columnas"), this,
                                    [this] { AbrirColumnas(dynamic_cast<TObjetoGrid*>(objetoMenu_)); });
    accEliminar_ = menu_->addAction(QStringLiteral("Eliminar"), this, [this] { EliminarSeleccion(); });
    accEliminar_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    QMenu* alineacion = menu_->addMenu(QStringLiteral("Alineación"));
    accAlineacion_ = alineacion->menuAction();
    alineacion->addAction(QStringLiteral("Al borde izquierdo"), this,
                          [this] { Alinear(TSeleccion::Borde::Izquierdo); });
    alineacion->addAction(QStringLiteral("Al borde derecho"), this, [this] { Alinear(TSeleccion::Borde::Derecho); });
    alineacion->addAction(QStringLiteral("Al borde superior"), this, [this] { Alinear(TSeleccion::Borde::Superior); });
    alineacion->addAction(QStringLiteral("Al borde inferior"), this, [this] { Alinear(TSeleccion::Borde::Inferior); });
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Marcar todo"), this, [this] { MarcarTodo(); });
    menu_->addAction(QStringLiteral("Desmarcar todo"), this, [this] { DesmarcarTodo(); });
    connect(menu_, &QMenu::aboutToShow, this, [this] { PrepararMenu(); });

    PrepararPaneles();
    // Kept as a replaceable function so that printing can run without a dialog. A printer that is
    // not the system's has no QPrinter to set up, and printing goes ahead at once.
    DialogoImpresion = [this] {
        auto* sistema = dynamic_cast<TImpresoraSistema*>(&Impresora());
        if (!sistema)
            return true;
        QPrintDialog dialogo(&sistema->Printer(), this);
        return dialogo.exec() == QDialog::Accepted;
    };
}

// The order matters. The filter goes first so that no event arrives half way; the selection lets
// go of the objects before they are freed; AlCambiar is cleared so that emptying the page does not
// lay out the scroll bars; and the designer is detached last, while editores_ still exists.
TFrmEditorFormas::~TFrmEditorFormas() {
    qApp->removeEventFilter(this);
    seleccion_.Vaciar();
    pagina_.AlCambiar = nullptr;
    pagina_.Limpiar();
    pagina_.SetDisenador(nullptr);
}

TLienzoPagina* TFrmEditorFormas::PnlEditor() const { return ui_->PnlEditor; }
QWidget* TFrmEditorFormas::Control(const TObjetoEditor* o) const { return editores_->Control(o); }
TDBLookupComboEditor* TFrmEditorFormas::DbLucEFormatos() const { return ui_->DbLucEFormatos; }
QScrollBar* TFrmEditorFormas::BarraHorizontal() const { return ui_->ScrHorizontal; }
QScrollBar* TFrmEditorFormas::BarraVertical() const { return ui_->ScrVertical; }

void TFrmEditorFormas::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // Only the first showing loads a layout; showing the screen again after it was hidden keeps
    // the page as it was.
    if (!iniciado_) {
        // In the back office's main window: a child without border or caption.
        if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            ventana->setWindowFlags(Qt::FramelessWindowHint);
            ventana->showMaximized();
        }
        iniciado_ = true;
        Iniciar();
    }
}

void TFrmEditorFormas::Iniciar() {
    // Set here as well, so that a direct call before the first showing is not followed by a second
    // load from showEvent.
    iniciado_ = true;
    LeerLista();
    if (cdsFormatos_.RecordCount() > 0) {
        cdsFormatos_.First();
        ElegirFormato(cdsFormatos_.FieldByName(QStringLiteral("CODIGO")).AsInteger());
    } else {
        NuevoFormato();
    }
    variables_ = EntradasVariables();
}

// Refills the in-memory table and hands it to the combo box again, then puts back the chosen key.
// With codigo_ at -1, a layout without a stored code, the key is left empty.
void TFrmEditorFormas::LeerLista() {
    cdsFormatos_.EmptyDataSet();
    for (const EntradaFormato& e : ListaFormatos())
        cdsFormatos_.AppendRecord({e.codigo, e.nombre});
    ui_->DbLucEFormatos->SetListSource(&cdsFormatos_, QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"));
    ui_->DbLucEFormatos->SetKeyValue(codigo_ >= 0 ? QVariant(codigo_) : QVariant());
}

// True means that the caller may go on and drop the page. Yes counts only if the save succeeded,
// so a layout without a name or a storage error stops the caller just as Cancel does.
bool TFrmEditorFormas::PreguntarGrabar() {
    switch (MensajeDlg(kPreguntaGrabar, QString(), mtConfirmation, mbYes | mbNo | mbCancel)) {
    case mrYes: return GrabarFormato();
    case mrNo: return true;
    default: return false;
    }
}

// The panels, the selection and the two kept pointers refer to objects that Limpiar frees, so they
// are all let go before it. A new member pointing at an object has to be reset here too.
void TFrmEditorFormas::LimpiarForma() {
    CerrarColumnas();
    CerrarPropiedades();
    seleccion_.Vaciar();
    resaltado_ = nullptr;
    objetoMenu_ = nullptr;
    pagina_.Limpiar();
    ui_->PnlEditor->update();
}

// The old page is already gone when loading starts. If loading fails, codigo_ becomes -1, so a
// later save is not written over the layout that could not be read.
void TFrmEditorFormas::ElegirFormato(int codigo) {
    LimpiarForma();
    try {
        CargarForma(codigo, pagina_);
        codigo_ = codigo;
    } catch (const plataforma::Error& e) {
        codigo_ = -1;
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
    }
    ui_->DbLucEFormatos->SetKeyValue(codigo_ >= 0 ? QVariant(codigo_) : QVariant());
    AjustarBarras();
}

void TFrmEditorFormas::NuevoFormato() {
    if (!PreguntarGrabar())
        return;
    LimpiarForma();
    pagina_.SetCaption(QString());
    pagina_.SetSize(kAnchoFormatoNuevo, kAltoFormatoNuevo);
    pagina_.SetFormatoCargado({});
    // -1 marks a layout that has no stored code yet; GrabarFormato passes it on as 0.
    codigo_ = -1;
    ui_->DbLucEFormatos->SetKeyValue({});
    AjustarBarras();
}

// Nothing is stored here: the objects stay on the page and only the code and the name are dropped.
// Since GrabarFormato refuses an empty name, the copy has to be named before it can be saved.
void TFrmEditorFormas::CopiarFormato() {
    if (MensajeDlg(QStringLiteral("¿Copiar ") + pagina_.Caption() + QStringLiteral(" en otro formato?"), QString(),
                   mtConfirmation, mbYes | mbCancel) != mrYes)
        return;
    codigo_ = -1;
    ui_->DbLucEFormatos->SetKeyValue({});
    pagina_.SetCaption(QString());
}

bool TFrmEditorFormas::GrabarFormato() {
    if (pagina_.Caption().trimmed().isEmpty()) {
        MensajeDlg(kSinNombre, QString(), mtError, mbOK);
        return false;
    }
    try {
        // The code that comes back is kept, so saving a new layout twice passes 0 the first time
        // and the returned code the second. If the call throws, codigo_ keeps its old value.
        codigo_ = GrabarPagina(pagina_, codigo_ < 0 ? 0 : codigo_);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        return false;
    }
    LeerLista();
    return true;
}

void TFrmEditorFormas::EliminarFormato() {
    if (MensajeDlg(QStringLiteral("¿Eliminar formato ") + pagina_.Caption() + QStringLiteral("?"), QString(),
                   mtConfirmation, mbYes | mbCancel) != mrYes)
        return;
    // A layout that was never stored has nothing to delete and is just cleared from the page. If
    // deleting a stored one fails, the method returns before the clearing and the page stays as it
    // was.
    if (codigo_ >= 0) {
        try {
            DMImpresion->EliminarFormato(codigo_);
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
            return;
        }
        codigo_ = -1;
        LeerLista();
    }
    LimpiarForma();
    pagina_.SetCaption(QString());
    pagina_.SetSize(kAnchoFormatoNuevo, kAltoFormatoNuevo);
    ui_->DbLucEFormatos->SetKeyValue({});
    AjustarBarras();
}

void TFrmEditorFormas::ImprimirFormato() {
    if (DialogoImpresion && !DialogoImpresion())
        return;
    try {
        impresion::ImprimirPrueba(pagina_);
    } catch (const plataforma::Error& e) {
        // The error may come with the print job already started, so the job is aborted before the
        // message holds up the screen.
        Impresora().AbortarTrabajo();
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
    }
}

void TFrmEditorFormas::ImprimirPlantilla() {
    if (DialogoImpresion && !DialogoImpresion())
        return;
    impresion::ImprimirPlantilla(pagina_);
}

void TFrmEditorFormas::SeleccionarHerramienta(int clase) {
    herramienta_ = clase;
    const std::pair<QToolButton*, int> herramientas[] = {
        {ui_->SpdBtnTexto, 1}, {ui_->SpdBtnVariable, 2}, {ui_->SpdBtnDetalle, 4}, {ui_->SpdBtnImage, 6}};
    for (const auto& [boton, c] : herramientas) {
        // setChecked would emit toggled, whose handler calls this method again; the blocker keeps
        // the buttons and herramienta_ from chasing each other. With clase 0 no entry matches and
        // all four buttons go up.
        const QSignalBlocker bloqueo(boton);
        boton->setChecked(c == clase);
    }
    ui_->PnlEditor->setCursor(clase ? Qt::CrossCursor : Qt::ArrowCursor);
}

void TFrmEditorFormas::EliminarSeleccion() {
    if (seleccion_.Vacia())
        return;
    if (QWidget* w = Control(seleccion_.Objetos().back()))
        w->setFocus();
    if (MensajeDlg(PreguntaBorrar(seleccion_.Count()), QString(), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // The panels never show an object that is gone.
    if (gridColumnas_ && seleccion_.Contiene(gridColumnas_) && !gridColumnas_->Congelado())
        CerrarColumnas();
    // Both pointers are dropped as soon as either one names an object about to go; the next mouse
    // move or press sets them again.
    for (TObjetoEditor* o : seleccion_.Objetos())
        if (!o->Congelado() && (o == resaltado_ || o == objetoMenu_))
            resaltado_ = objetoMenu_ = nullptr;
    seleccion_.Borrar(pagina_);
    ui_->PnlEditor->update();
    // The inspector may have been showing a deleted object. It is refilled from the object that is
    // now current, or from the layout when there is none.
    if (modo_ == ModoInspector::Objeto) {
        if (!pagina_.ObjetoActual())
            modo_ = ModoInspector::Formato;
        LlenarPropiedades();
    }
    focusNextChild();
}

void TFrmEditorFormas::Alinear(TSeleccion::Borde borde) {
    seleccion_.Alinear(borde);
    Marcas();
}

void TFrmEditorFormas::MarcarTodo() {
    seleccion_.MarcarTodo(pagina_);
    Marcas();
}

void TFrmEditorFormas::DesmarcarTodo() {
    seleccion_.Vaciar();
    Marcas();
}

void TFrmEditorFormas::Marcas() const { ui_->PnlEditor->update(); }

// Derives everything from the page size, the area size and the two scroll values, so it can be
// called at any time and as often as needed. The canvas is a child of the area placed at minus the
// scroll values: scrolled 50 to the right, it starts at x = -50.
void TFrmEditorFormas::AjustarBarras() {
    QWidget* area = ui_->Area;
    QScrollBar* h = ui_->ScrHorizontal;
    QScrollBar* v = ui_->ScrVertical;
    const int ancho = area->width(), alto = area->height();
    const int gh = h->sizeHint().height(), gv = v->sizeHint().width();
    bool verH = pagina_.Width() > ancho;
    bool verV = pagina_.Height() > alto;
    int rangoH = pagina_.Width() - ancho, rangoV = pagina_.Height() - alto;
    // With both bars showing, each hides a strip of the page and the other's range grows by its
    // thickness. For a page of 1000 x 900 in an area of 800 x 600 with bars of 16, the ranges are
    // 216 and 316 instead of 200 and 300.
    if (verH && verV) {
        rangoH += gv;
        rangoV += gh;
    }
    {
        // A smaller range can pull the value down and emit valueChanged, which would call this
        // method again half way. A range of 0 also brings the value to 0, so a page that fits
        // returns to the corner.
        const QSignalBlocker b1(h), b2(v);
        h->setRange(0, verH ? rangoH : 0);
        v->setRange(0, verV ? rangoV : 0);
        h->setVisible(verH);
        v->setVisible(verV);
    }
    h->setGeometry(0, alto - gh, ancho - (verV ? gv : 0), gh);
    v->setGeometry(ancho - gv, 0, gv, alto - (verH ? gh : 0));
    const QRect pagina(-h->value(), -v->value(), pagina_.Width(), pagina_.Height());
    ui_->PnlEditor->setGeometry(pagina);
    ui_->Sombra->setGeometry(pagina.translated(kSombra, kSombra));
    // Stacking from the bottom up is shadow, page, bars; the bars are raised because the page's
    // rectangle may pass beneath them.
    ui_->Sombra->lower();
    h->raise();
    v->raise();
}

void TFrmEditorFormas::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    AjustarBarras();
}

// Nothing is torn down until the question is answered, so a refused close leaves panels and
// selection untouched.
void TFrmEditorFormas::closeEvent(QCloseEvent* evento) {
    if (!PreguntarGrabar()) {
        evento->ignore();
        return;
    }
    ui_->DbLucEFormatos->hidePopup();
    CerrarColumnas();
    CerrarPropiedades();
    unsetCursor();
    seleccion_.Vaciar();
    evento->accept();
    emit Cerrado();
}

// ---- Objects and the mouse --------------------------------------------------------------------

TObjetoEditor* TFrmEditorFormas::ObjetoDe(const QWidget& w) const {
    TEnlaceEditor* e = TEnlaceEditor::De(&w);
    return e ? &e->Objeto() : nullptr;
}

void TFrmEditorFormas::ControlCreado(TEnlaceEditor& e) {
    e.PopupMenu = menusAutomaticos_ ? menu_ : nullptr;
    // Without tracking, Qt sends moves only while a button is down, and neither the highlight nor
    // the cursor over a border would follow the pointer.
    e.Control().setMouseTracking(true);
    e.OnEnter = [this](QWidget& w) { Foco(w); };
    e.OnMouseDown = [this](QWidget& w, Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) { Presion(w, b, m, p); };
    e.OnMouseMove = [this](QWidget& w, Qt::MouseButtons b, Qt::KeyboardModifiers, QPoint p) { Movimiento(w, b, p); };
    e.OnMouseUp = [this](QWidget& w, Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) { Liberacion(w, b); };
}

// Runs when an object's control takes the focus, by mouse, by Tab or from code, and makes it the
// current object. A frame goes to the back because in front its control would cover the objects
// inside it.
void TFrmEditorFormas::Foco(QWidget& w) {
    TObjetoEditor* o = ObjetoDe(w);
    if (!o)
        return;
    pagina_.SetObjetoActual(o);
    if (o->Clase() == ClaseObjeto::Marco)
        pagina_.SendToBack(o);
    else
        pagina_.BringToFront(o);
    // An open inspector switches to the object; an open column list closes.
    if (!ui_->PnlColumnas->isHidden() && gridColumnas_ != o) {
        ui_->PnlColumnas->hide();
        gridColumnas_ = nullptr;
        if (modo_ == ModoInspector::Columna)
            modo_ = ModoInspector::Objeto;
    }
    if (modo_ != ModoInspector::Cerrado) {
        modo_ = ModoInspector::Objeto;
        LlenarPropiedades();
    }
    PanelesAbiertos();
}

// Records the press in page coordinates, whichever control got it, and decides what the following
// moves will do. An active tool is tested before the object beneath, so an object can be placed on
// top of another.
void TFrmEditorFormas::Presion(QWidget& w, Qt::MouseButton boton, Qt::KeyboardModifiers mods, QPoint punto) {
    const QPoint enPagina = w.mapTo(ui_->PnlEditor, punto);
    TObjetoEditor* o = &w == ui_->PnlEditor ? nullptr : ObjetoDe(w);
    inicio_ = ultimo_ = enPagina;
    // Set for every button, before any return, because the context menu that a right press opens
    // reads it.
    objetoMenu_ = o;
    agarre_ = &w;
    if (boton == Qt::RightButton) {
        if (o)
            seleccion_.ClicDerecho(o);
        Marcas();
        return;
    }
    if (boton != Qt::LeftButton)
        return;
    if (herramienta_) {
        TObjetoEditor& nuevo = CrearControl(pagina_, ClaseObjeto(herramienta_), enPagina.x(), enPagina.y());
        SeleccionarHerramienta(0);
        if (QWidget* c = Control(&nuevo))
            c->setFocus();
        pagina_.SetObjetoActual(&nuevo);
        seleccion_.Vaciar();
        seleccion_.Agregar(&nuevo);
        // The new object is held by its bottom right corner, so dragging on without releasing
        // gives it its size. Movimiento sizes the page's current object, not the control that got
        // the press.
        borde_ = kBordeDerecho | kBordeAbajo;
        Marcas();
        return;
    }
    if (!o) {
        // A click on the empty page: an open inspector shows the layout, an
        // open column list closes.
        if (!ui_->PnlColumnas->isHidden()) {
            ui_->PnlColumnas->hide();
            gridColumnas_ = nullptr;
        }
        if (modo_ != ModoInspector::Cerrado) {
            modo_ = ModoInspector::Formato;
            LlenarPropiedades();
        }
        PanelesAbiertos();
        // The band starts empty at the press point; its objects are selected on release.
        bandaActiva_ = true;
        banda_->setGeometry(QRect(enPagina, QSize()));
        banda_->show();
        return;
    }
    seleccion_.ClicIzquierdo(o, mods & Qt::ControlModifier);
    w.setFocus();
    pagina_.SetObjetoActual(o);
    Marcas();
    // A frozen object can be selected and shown in the inspector, but no border or drag is armed
    // for it.
    if (o->Congelado())
        return;
    borde_ = BordeEnPunto(punto, w.size());
    // A Ctrl click may have just taken the object out of the selection; then there is nothing to
    // drag. The drag itself waits until the pointer has travelled far enough, so that a plain
    // click does not shift the object.
    arrastrePendiente_ = borde_ == 0 && seleccion_.Contiene(o);
}

// Without the left button it highlights and sets the cursor; with it, it carries on the action
// that Presion armed. Distances are measured in page coordinates, since the control under the
// pointer may itself be moving.
void TFrmEditorFormas::Movimiento(QWidget& w, Qt::MouseButtons botones, QPoint punto) {
    const QPoint enPagina = w.mapTo(ui_->PnlEditor, punto);
    TObjetoEditor* o = &w == ui_->PnlEditor ? nullptr : ObjetoDe(w);
    // While the inspector is open the mouse neither sizes, moves nor highlights.
    const bool inspector = modo_ != ModoInspector::Cerrado;
    if (!(botones & Qt::LeftButton)) {
        if (inspector)
            return;
        Resaltar(o);
        if (o && !herramienta_) {
            const int borde = BordeEnPunto(punto, w.size());
            w.setCursor(o->Congelado() ? QCursor(Qt::ArrowCursor) : borde ? QCursor(CursorDeBorde(borde)) : Mano());
        }
        return;
    }
    // enPagina was taken before this scroll. The page's shift therefore shows up in the next
    // event's delta, and the object keeps following the pointer while the page slides.
    AutoDesplazar(w.mapTo(ui_->Area, punto));
    const QPoint delta = enPagina - ultimo_;
    TObjetoEditor* actual = pagina_.ObjetoActual();
    if (bandaActiva_) {
        banda_->setGeometry(QRect(inicio_, enPagina).normalized());
    } else if (borde_ && actual && !actual->Congelado() && !inspector) {
        const TRedimension r = Redimensionar(actual->BoundsRect(), borde_, delta.x(), delta.y());
        actual->SetBoundsRect(r.rect);
        // The border that comes back is used for the next move, as the resize may hand over to a
        // different one.
        borde_ = r.borde;
        // The distance is horizontal plus vertical, so 3 right and 2 down is enough. Delta counts
        // from the previous event, not from the press: with moves at 102, 104 and 105 after a
        // press at 100, the drag starts at 105 and the object moves 1 pixel.
        Marcas();
    } else if (arrastrePendiente_ && (enPagina - inicio_).manhattanLength() >= kUmbralArrastre) {
        arrastrePendiente_ = false;
        arrastrando_ = true;
        w.setCursor(ManoAgarrando());
    }
    if (arrastrando_ && actual && !actual->Congelado() && !inspector) {
        // The whole selection box stays on the page.
        const QRect caja = seleccion_.Caja();
        // The limits come from the box around the whole selection, so all its objects move by the
        // same amount and keep their distances. On a page 400 wide, a box at 350 that is 40 wide
        // can go from -350 to 10, and a delta of 25 becomes 10. The lower limit stays below the
        // upper one as long as the box is no larger than the page.
        const int dx = std::clamp(delta.x(), -caja.left(), pagina_.Width() - caja.left() - caja.width());
        const int dy = std::clamp(delta.y(), -caja.top(), pagina_.Height() - caja.top() - caja.height());
        for (TObjetoEditor* s : seleccion_.Objetos())
            s->SetBounds(s->Left() + dx, s->Top() + dy, s->Width(), s->Height());
        Marcas();
    }
    ultimo_ = enPagina;
}

void TFrmEditorFormas::Liberacion(QWidget& w, Qt::MouseButton boton) {
    if (boton != Qt::LeftButton)
        return;
    if (bandaActiva_) {
        bandaActiva_ = false;
        // The band closes at the last point seen by a move; Presion set ultimo_ to the start, so a
        // click without a move gives an empty band at that point.
        seleccion_.Banda(pagina_, inicio_, ultimo_);
        banda_->hide();
        Marcas();
    }
    if (arrastrando_)
        w.setCursor(Mano());
    // All drag state ends here whichever action was running, so the next press starts from
    // nothing.
    borde_ = 0;
    arrastrePendiente_ = arrastrando_ = false;
    agarre_ = nullptr;
}

void TFrmEditorFormas::Resaltar(TObjetoEditor* o) {
    if (o == resaltado_)
        return;
    if (resaltado_) {
        // The previous object gets its own colour back before the pointer moves on, otherwise the
        // silver would remain on it.
        resaltado_->SetColor(resaltado_->ColorPropio());
        resaltado_->SetResaltado(false);
    }
    resaltado_ = o;
    if (!o)
        return;
    // Only an object that cannot be told from the page, with the page's colour and no borders, is
    // tinted; the others are visible as they are.
    if (o->ColorPropio() == pagina_.Color() && !o->Bordes()) {
        o->SetColor(kColorPlata);
        o->SetResaltado(true);
    }
    if (o->Clase() == ClaseObjeto::Marco) {
        pagina_.SendToBack(o);
    } else {
        pagina_.BringToFront(o);
        // The object under the pointer comes forward, but the current one is then raised above it,
        // so that hovering does not cover what is being edited. A current frame is left where it
        // is.
        if (TObjetoEditor* actual = pagina_.ObjetoActual();
            actual && actual != o && actual->Clase() != ClaseObjeto::Marco)
            pagina_.BringToFront(actual);
    }
}

// Takes a point in the area's coordinates and scrolls one step per mouse move, so scrolling stops
// when the pointer rests. In an area 800 wide it acts for x below 5 or above 795. The bars clamp
// the value themselves, and a hidden one has range 0 and stays put.
void TFrmEditorFormas::AutoDesplazar(QPoint p) {
    QScrollBar* h = ui_->ScrHorizontal;
    QScrollBar* v = ui_->ScrVertical;
    const QWidget* area = ui_->Area;
    if (p.x() < kMargenDesplazamiento)
        h->setValue(h->value() - 1);
    else if (p.x() > area->width() - kMargenDesplazamiento)
        h->setValue(h->value() + 1);
    if (p.y() < kMargenDesplazamiento)
        v->setValue(v->value() - 1);
    else if (p.y() > area->height() - kMargenDesplazamiento)
        v->setValue(v->value() + 1);
}

void TFrmEditorFormas::PrepararMenu() {
    // Taken as the menu opens, because by the time an entry is chosen the pointer has moved onto
    // the menu.
    puntoMenu_ = ui_->Area->mapFromGlobal(QCursor::pos());
    accPropiedades_->setEnabled(modo_ == ModoInspector::Cerrado);
    const bool enObjeto = objetoMenu_ != nullptr;
    const bool libre = enObjeto && !objetoMenu_->Congelado();
    accColumnas_->setVisible(enObjeto && objetoMenu_->Clase() == ClaseObjeto::Detalle);
    accEliminar_->setVisible(enObjeto);
    accEliminar_->setEnabled(libre);
    accAlineacion_->setVisible(enObjeto);
    // Aligning needs at least one selected object, and the one under the menu must not be frozen.
    accAlineacion_->setEnabled(libre && !seleccion_.Vacia());
}

// ---- Keys and the page's own events -------------------------------------------------------------

bool TFrmEditorFormas::Tecla(QKeyEvent* k, QWidget* receptor) {
    // The mask drops the keypad flag, which would make the exact comparisons below fail for arrows
    // that carry it.
    const Qt::KeyboardModifiers m = k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (k->key() == Qt::Key_Escape && m == Qt::NoModifier) {
        // Esc in the inspector closes the inspector only (an open pick list
        // closes first).
        if (!ui_->PnlPropiedades->isHidden() && ui_->PnlPropiedades->isAncestorOf(receptor)) {
            // Passing the key on lets the cell editor close its list; the next Esc then closes the
            // inspector.
            if (TImpGridInplaceEdit* e = ui_->ISGPropiedades->InplaceEditor(); e && e->ListVisible())
                return false;
            CerrarPropiedades();
            return true;
        }
        // In the main window the window around the screen closes with it.
        if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
            ventana->close();
        else
            close();
        return true;
    }
    if (k->key() == Qt::Key_P && m == Qt::ControlModifier) {
        if (modo_ == ModoInspector::Cerrado)
            AbrirPropiedades(pagina_.ObjetoActual() ? ModoInspector::Objeto : ModoInspector::Formato,
                             ui_->Area->mapFromGlobal(QCursor::pos()));
        return true;
    }
    if (k->key() == Qt::Key_Delete && m == Qt::ControlModifier) {
        EliminarSeleccion();
        return true;
    }
    int dx = 0, dy = 0;
    switch (k->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return false;
    }
    // An arrow alone moves nothing, and not the focus away from an object.
    if (m == Qt::NoModifier)
        return TEnlaceEditor::De(QApplication::focusWidget()) != nullptr;
    TObjetoEditor* actual = pagina_.ObjetoActual();
    if (m == (Qt::ControlModifier | Qt::ShiftModifier)) {
        ui_->ScrHorizontal->setValue(ui_->ScrHorizontal->value() + dx);
        ui_->ScrVertical->setValue(ui_->ScrVertical->value() + dy);
        return true;
    }
    if (!actual)
        return true;
    // Ctrl moves the selection; Shift and Alt alone move a border of the current object. Any other
    // combination is swallowed without changing a thing.
    if (m == Qt::ControlModifier)
        seleccion_.Mover(pagina_, actual, dx, dy);
    else if (m == Qt::ShiftModifier)
        MoverBorde(*actual, false, dx, dy);
    else if (m == Qt::AltModifier)
        MoverBorde(*actual, true, dx, dy);
    Marcas();
    return true;
}

// Installed on the application, it sees the events of all its objects, so each branch first checks
// which object the event is for. Returning true keeps the event from that object.
bool TFrmEditorFormas::eventFilter(QObject* objeto, QEvent* evento) {
    const QEvent::Type t = evento->type();
    if (t == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(objeto);
        // The ancestor test leaves the keys of other windows alone, including dialogs, for which
        // isAncestorOf is false.
        if (w && (w == this || isAncestorOf(w)) && isVisible())
            if (Tecla(static_cast<QKeyEvent*>(evento), w))
                return true;
        // Keys typed into the closed list are ignored.
        if (objeto == ui_->DbLucEFormatos)
            return true;
        if (objeto == ui_->LstBxColumnas) {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            if (tecla == Qt::Key_Insert)
                CrearColumnaLista();
            else if (tecla == Qt::Key_Delete)
                BorrarColumnaLista();
            else
                return false;
            return true;
        }
        return false;
    }
    // The panels: caption bars, their "X", a double click on a pick-list
    // value, an entry of the column list dragged onto another.
    if (objeto == ui_->TituloPropiedades || objeto == ui_->TituloColumnas)
        return ArrastrarPanel(objeto, evento);
    if (t == QEvent::MouseButtonPress && (objeto == ui_->CerrarPropiedades || objeto == ui_->CerrarColumnas)) {
        if (objeto == ui_->CerrarPropiedades)
            CerrarPropiedades();
        else
            CerrarColumnas();
        return true;
    }
    if (t == QEvent::MouseButtonDblClick && objeto == ui_->ISGPropiedades->InplaceEditor()) {
        const int fila = ui_->ISGPropiedades->Row();
        // The grid can have more rows than the inspector has entries, so the row is checked before
        // filas_ is read. For a row of another type the double click goes on to the editor.
        if (fila < 0 || fila >= filas_.Count() || !QStringLiteral("ABHCD").contains(filas_[fila].tipo))
            return false;
        DobleClicValor(fila);
        return true;
    }
    // An item view receives its mouse events on its viewport, not on the list itself. The row is
    // -1 when the point is on no entry, so a drag that starts or ends on empty space moves
    // nothing.
    if (objeto == ui_->LstBxColumnas->viewport() &&
        (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease)) {
        auto* m = static_cast<QMouseEvent*>(evento);
        if (m->button() != Qt::LeftButton)
            return false;
        const int fila = ui_->LstBxColumnas->indexAt(m->position().toPoint()).row();
        if (t == QEvent::MouseButtonPress) {
            entradaArrastre_ = fila;
        } else {
            const int desde = entradaArrastre_;
            entradaArrastre_ = -1;
            if (desde >= 0 && fila >= 0 && fila != desde) {
                MoverColumnaLista(desde, fila);
                return true;
            }
        }
        return false;
    }
    // Turning the wheel over a closed combo box would step to another entry and load that layout,
    // going round the question asked when the list opens.
    if (objeto == ui_->DbLucEFormatos && t == QEvent::Wheel)
        return true;
    // The area is resized by the layout on its own account, so watching the screen's resizeEvent
    // alone would leave the bars at an older size.
    if (objeto == ui_->Area && t == QEvent::Resize)
        AjustarBarras();
    if (objeto != ui_->PnlEditor)
        return false;
    // An object's mouse events reach the page again when the object lets
    // them pass: the object's link has handled them already.
    const auto sobreObjeto = [this](const QPointF& punto) {
        // childAt gives the innermost widget, which may be a part inside an object's control, so
        // the search climbs its parents until it finds a link or reaches the page.
        for (QWidget* w = ui_->PnlEditor->childAt(punto.toPoint()); w && w != ui_->PnlEditor; w = w->parentWidget())
            if (TEnlaceEditor::De(w))
                return true;
        return false;
    };
    switch (t) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(evento);
        if (sobreObjeto(m->position()))
            return false;
        Presion(*ui_->PnlEditor, m->button(), m->modifiers(), m->position().toPoint());
        if (m->button() == Qt::LeftButton)
            ui_->PnlEditor->setFocus();
        return false;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(evento);
        // With no button down, the object under the pointer has handled the move itself. With one
        // down, what counts is where the press began: a band started on the page keeps growing
        // over objects, and a drag started on an object stays with its own link.
        if (m->buttons() == Qt::NoButton ? sobreObjeto(m->position()) : agarre_ != ui_->PnlEditor)
            return false;
        Movimiento(*ui_->PnlEditor, m->buttons(), m->position().toPoint());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(evento);
        if (agarre_ != ui_->PnlEditor)
            return false;
        Liberacion(*ui_->PnlEditor, m->button());
        return false;
    }
    case QEvent::ContextMenu:
        if (sobreObjeto(static_cast<QContextMenuEvent*>(evento)->pos()))
            return false;
        if (!menusAutomaticos_)
            return true;
        // Null makes the menu the page's: the entries for an object are hidden and Propiedades
        // opens the layout.
        objetoMenu_ = nullptr;
        menu_->popup(static_cast<QContextMenuEvent*>(evento)->globalPos());
        return true;
    default: return false;
    }
}
