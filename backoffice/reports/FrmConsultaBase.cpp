/*
 * Drives a query screen from click to result: cxBtnConsultarClick checks the dates, asks
 * AntesDeConsultar, then runs the derived screen's reads inside Proteger, which turns a
 * plataforma::Error into a message and a false result. The popup handlers for export, preview and
 * print work on whatever GrillaActiva returns and do nothing when it is null. The reads share one
 * transaction, made lazily by Datos(). Derived screens hand their grids to ConectarPopup, which
 * supplies both the popup and the Escape handling.
 */
#include "backoffice/reports/FrmConsultaBase.h"

#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/PreviewBackroom.h"
#include "backoffice/core/UntConfiguracion.h"
#include "backoffice/reports/ConsultaModalidadPago.h"
#include "common/FncQuorvi.h"
#include "common/QVChComboBox.h"
#include "platform/Reloj.h"
#include "printing/ImpresionGrilla.h"
#include "printing/UntExportarGrilla.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "ui_FrmConsultaBase.h"

TFrmConsultaBase::TFrmConsultaBase(const QString& titulo, QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmConsultaBase>()) {
    ui_->setupUi(this);
    // The screen deletes itself once closed, so it has to live on the heap, and plain pointers to
    // it must not be used after Cerrar.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(titulo);
    ui_->cxFechaInicio->setDate(plataforma::Hoy());
    ui_->cxFechaFinal->setDate(plataforma::Hoy());
    connect(ui_->cxBtnConsultar, &QPushButton::clicked, this, &TFrmConsultaBase::cxBtnConsultarClick);
    connect(ui_->BtnPanel, &QToolButton::clicked, this, [this] { MostrarPanel(!PanelVisible()); });
    // Escape in a date field closes the screen as in a grid.
    ui_->cxFechaInicio->installEventFilter(this);
    ui_->cxFechaFinal->installEventFilter(this);

    pumConsulta_ = new QMenu(this);
    pumConsulta_->setObjectName(QStringLiteral("PumConsulta"));
    mnuExportar_ = pumConsulta_->addAction(QStringLiteral("Exportar"), this, &TFrmConsultaBase::MnuExportarClick);
    mnuVistaPreliminar_ =
        pumConsulta_->addAction(QStringLiteral("Vista preliminar"), this, &TFrmConsultaBase::MnuVistaPreliminarClick);
    mnuImprimir_ = pumConsulta_->addAction(QStringLiteral("Imprimir"), this, &TFrmConsultaBase::MnuImprimirClick);
    mnuConfiguraciones_ = pumConsulta_->addAction(QStringLiteral("Configuraciones ..."), this,
                                                  &TFrmConsultaBase::MnuConfiguracionesClick);
}

// Defined here because ui_ points to a class the header merely forward declares; deleting it needs
// the full type from ui_FrmConsultaBase.h.
TFrmConsultaBase::~TFrmConsultaBase() = default;

QDateEdit* TFrmConsultaBase::CxFechaInicio() const { return ui_->cxFechaInicio; }
QDateEdit* TFrmConsultaBase::CxFechaFinal() const { return ui_->cxFechaFinal; }
QPushButton* TFrmConsultaBase::CxBtnConsultar() const { return ui_->cxBtnConsultar; }
QWidget* TFrmConsultaBase::PnlIzquierdo() const { return ui_->PnlIzquierdo; }
QWidget* TFrmConsultaBase::PnlFechas() const { return ui_->PnlFechas; }
QWidget* TFrmConsultaBase::PnlFiltros() const { return ui_->PnlFiltros; }
QWidget* TFrmConsultaBase::PnlContenido() const { return ui_->PnlContenido; }
QToolButton* TFrmConsultaBase::BtnPanel() const { return ui_->BtnPanel; }
QProgressBar* TFrmConsultaBase::PrbConsulta() const { return ui_->PrbConsulta; }

TTransaccionPantalla& TFrmConsultaBase::Datos() {
    // If the construction raises, datos_ stays null and the next call tries again.
    if (!datos_)
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal(), fb::Transaction::Modo::SoloLectura);
    return *datos_;
}

void TFrmConsultaBase::MostrarPanel(bool mostrar) {
    ui_->PnlIzquierdo->setVisible(mostrar);
    ui_->BtnPanel->setText(mostrar ? QStringLiteral("<") : QStringLiteral(">"));
}

// Asks isHidden, not isVisible: isVisible is also false while the screen itself is not on display,
// and the toggle button would then take an unfolded panel for a folded one.
bool TFrmConsultaBase::PanelVisible() const { return !ui_->PnlIzquierdo->isHidden(); }

void TFrmConsultaBase::ProgresoPasos(int pasos) {
    // A range of 0 to 0 is Qt's busy bar, so pasos = 0 goes back to it, while pasos = 5 gives a
    // bar that is full at Progreso(5).
    ui_->PrbConsulta->setRange(0, pasos);
    ui_->PrbConsulta->setValue(0);
}

// User input is held back while events are processed, so a second click on the query button cannot
// start a query inside the running one. Other events, such as timers and repaints, are still
// delivered here.
void TFrmConsultaBase::Progreso(int paso) {
    ui_->PrbConsulta->setValue(paso);
    // The bar moves while the reads run on this thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TFrmConsultaBase::Proteger(const std::function<void()>& fn) {
    // Override cursors are stacked, so this push needs exactly one restore on each way out.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = true;
    try {
        fn();
    } catch (const plataforma::Error& e) {
        ok = false;
        // Restored before the message, or the dialog would come up under the wait cursor.
        QApplication::restoreOverrideCursor();
        MostrarError(e);
        return ok;
    }
    QApplication::restoreOverrideCursor();
    return ok;
}

void TFrmConsultaBase::SetComprobacionFechas(bool comprobar, int tipoMensaje) {
    comprobarFechas_ = comprobar;
    tipoMensajeFechas_ = tipoMensaje;
}

void TFrmConsultaBase::cxBtnConsultarClick() {
    if (comprobarFechas_ && !FechasConsultaValidas(ui_->cxFechaInicio->date(), ui_->cxFechaFinal->date())) {
        MensajeDlg(kMensajeFechasConsulta, {}, tipoMensajeFechas_, mbOK);
        return;
    }
    if (!AntesDeConsultar())
        return;
    // Set again at each query because the previous one may have left a range of steps;
    // EjecutarConsultas can replace it through ProgresoPasos.
    ui_->PrbConsulta->setRange(0, 0);
    ui_->PrbConsulta->show();
    const bool ok = Proteger([this] {
        // Datos() is called inside Proteger so that a failed connection also ends as a message.
        fb::Transaction& tr = Datos().Transaccion();
        // Each query reads what is committed now.
        if (tr.InTransaction())
            tr.Commit();
        EjecutarConsultas(tr);
        // Set after the reads and before the hook, so DespuesDeConsultar already sees Consultado()
        // true. Reads that raise leave the flag as the earlier queries left it.
        consultado_ = true;
        DespuesDeConsultar();
    });
    ui_->PrbConsulta->hide();
    // After a failure the panel stays open, so the user can change the filters and try again.
    if (ok)
        MostrarPanel(false);
}

void TFrmConsultaBase::MnuExportarClick() {
    if (TGrillaConsulta* g = GrillaActiva())
        ExportarGrilla(g);
}

void TFrmConsultaBase::ImprimirGrilla(QAbstractItemView* grilla, const QString& titulo,
                                      const std::vector<impresion::TAnexoImpresion>& anexos) {
    // Proteger is not used here because the wait cursor must not cover the printer's dialog.
    // Cancelling that dialog returns before the cursor is pushed.
    try {
        impresion::TImpresora& impresora = impresion::Impresora();
        if (!impresora.MostrarAjustes(this))
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        impresion::ImprimirModelo(impresora, OrigenDeGrilla(grilla), DMGlobal().EncabezadoEmpresa(true) + titulo,
                                  anexos);
        QApplication::restoreOverrideCursor();
    } catch (const plataforma::Error& e) {
        // Errors raised before the push arrive here too; Qt ignores a restore when no override
        // cursor is set.
        QApplication::restoreOverrideCursor();
        MostrarError(e);
    }
}

void TFrmConsultaBase::VistaPreliminar(QAbstractItemView* grilla, const QString& titulo,
                                       const std::vector<impresion::TAnexoImpresion>& anexos) {
    Proteger([&] {
        auto paginas =
            impresion::PaginasDeModelo(OrigenDeGrilla(grilla), DMGlobal().EncabezadoEmpresa(true) + titulo, anexos);
        // Kept in a QPointer, which turns null when the preview is destroyed. If building the
        // pages raises, the pointer to the earlier preview is left as it was.
        vistaPreliminar_ = PreviewInformesBackroom().Show(paginas, {}, this);
    });
}

void TFrmConsultaBase::MnuVistaPreliminarClick() {
    if (TGrillaConsulta* g = GrillaActiva())
        VistaPreliminar(g, TituloImpresion());
}

void TFrmConsultaBase::MnuImprimirClick() {
    if (TGrillaConsulta* g = GrillaActiva())
        ImprimirGrilla(g, TituloImpresion());
}

void TFrmConsultaBase::MnuConfiguracionesClick() {
    QStringList nombres = VistasGuardadas();
    try {
        TFrmConfiguracion::Defectos(UsuarioSystema.Codigo, OpcionSeleccionada, this, nombres, QStringLiteral("C"));
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
    // Runs after an error as well, so the active grid is fitted again whatever the dialog did.
    if (TGrillaConsulta* g = GrillaActiva())
        g->AjustarColumnas();
}

void TFrmConsultaBase::CargarDefectos() {
    QStringList nombres = VistasGuardadas();
    if (nombres.isEmpty())
        return;
    try {
        TFrmConfiguracion::Defectos(UsuarioSystema.Codigo, OpcionSeleccionada, this, nombres, QStringLiteral("E"));
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// An item view reports the menu position in viewport coordinates, so it is mapped through the
// viewport; mapping through the grid would shift the popup by the header and frame. The event
// filter lets eventFilter see Escape before the grid does.
void TFrmConsultaBase::ConectarPopup(QAbstractItemView* grilla) {
    grilla->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grilla, &QWidget::customContextMenuRequested, this,
            [this, grilla](const QPoint& punto) { pumConsulta_->popup(grilla->viewport()->mapToGlobal(punto)); });
    grilla->installEventFilter(this);
}

void TFrmConsultaBase::Atajo(QAction* accion, const QKeySequence& teclas) {
    accion->setShortcut(teclas);
    // With this context the keys work while the focus is on the screen or a child of it. That
    // depends on the action belonging to the screen itself, hence addAction below; membership in
    // the popup alone would not do.
    accion->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(accion);
}

void TFrmConsultaBase::Rechazar(const QString& mensaje) {
    rechazada_ = true;
    MensajeDlg(mensaje, {}, mtInformation, mbOK);
    // The close waits for the event loop because Rechazar is called from set-up code that still
    // has to return into a living screen. Passing this as context drops the timer if the screen is
    // destroyed first.
    QTimer::singleShot(0, this, &TFrmConsultaBase::Cerrar);
}

// The two lists grow in step, so index i is the same store in both. A failed read and an empty
// list both end in Rechazar, and the caller should stop its set-up on false.
bool TFrmConsultaBase::LlenarAlmacenes(TQVChComboBox& lista) {
    QStringList codigos, nombres;
    try {
        for (const TAlmacenConsulta& a : CargarAlmacenes(Datos().Transaccion())) {
            codigos << QString::number(a.codigo);
            nombres << a.descripcion;
        }
    } catch (const plataforma::Error& e) {
        Rechazar(e.Mensaje());
        return false;
    }
    lista.SetItems(codigos);
    lista.SetItemsLista(nombres);
    if (codigos.isEmpty()) {
        Rechazar(QStringLiteral("No posee almacenes. Por favor revise la cartilla"));
        return false;
    }
    // Index 0 exists because the empty list has already returned.
    lista.setCurrentIndex(0);
    lista.MarcarItem(0, true);
    return true;
}

void TFrmConsultaBase::Cerrar() {
    // Inside an MDI area the parent is the subwindow; closing that takes the frame away together
    // with the screen.
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

// Sees the keys of the two date fields and of the grids given to ConectarPopup before they do.
// Returning true keeps Escape from reaching the field or grid.
bool TFrmConsultaBase::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape &&
        (qobject_cast<QAbstractItemView*>(objeto) || qobject_cast<QDateEdit*>(objeto))) {
        Cerrar();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

// Catches Escape when the focus is elsewhere and the focused child leaves the key unhandled.
void TFrmConsultaBase::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        Cerrar();
        return;
    }
    QWidget::keyPressEvent(evento);
}
