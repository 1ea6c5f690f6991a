/*
 * Shows the progress of an import's writing step and runs the loop that stores its rows.
 * GuardarImportacion owns the window for the length of the loop: the window disables the others,
 * each row goes through the caller's steps, and the counters are redrawn by processing pending
 * events. Those events include user input, which is why the rest of the program has to be disabled
 * while the data set is being walked. Errors of single rows stay inside the loop unless the run is
 * all or nothing; other exceptions leave through the window's destructor, which gives the program
 * back. The commit comes last, once the window is gone.
 */
#include "backoffice/interchange/UntGuardarProgreso.h"

#include "backoffice/interchange/Importacion.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/ParTransaccion.h"
#include "ui_UntGuardarProgreso.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <optional>

namespace {

constexpr int kCuadros = 12;

// One frame of the copy animation: a page flying from the left folder to
// the right one along an arc.
QPixmap CuadroCopia(int cuadro, QSize tamano) {
    QPixmap p(tamano);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const int alto = tamano.height();
    const auto carpeta = [&](int x) {
        g.setPen(QColor(150, 110, 20));
        g.setBrush(QColor(240, 200, 80));
        g.drawRect(x, alto - 34, 46, 30);
        g.drawRect(x, alto - 40, 18, 6);
    };
    carpeta(10);
    carpeta(tamano.width() - 56);
    // t runs from 0 on frame 0 to exactly 1 on frame 11, so the page is drawn both at its start
    // and at its end.
    const double t = double(cuadro) / (kCuadros - 1);
    const int x = int(30 + t * (tamano.width() - 90));
    // The product t * (1 - t) makes a parabola with its top halfway. With alto = 60 the page
    // starts at y = 16, is near y = 2 on frames 5 and 6, and is back at 16 on frame 11.
    const int y = int(alto - 44 - 4 * (alto - 46) * t * (1 - t));
    g.setPen(QColor(60, 60, 60));
    g.setBrush(Qt::white);
    g.drawRect(x, y, 22, 28);
    for (int r = 0; r < 4; ++r)
        g.drawLine(x + 4, y + 6 + 5 * r, x + 18, y + 6 + 5 * r);
    return p;
}

QString Cuenta(int n) { return FormatFloat(QStringLiteral("#,0.00"), n); }

}  // namespace

TfrmGuardarProgreso::TfrmGuardarProgreso(QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TfrmGuardarProgreso>()),
      animacion_(new QTimer(this)) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(std::max(420, sizeHint().width()), sizeHint().height());
    // The button is the window's own, as it came: no loop asks it to stop.
    connect(animacion_, &QTimer::timeout, this, &TfrmGuardarProgreso::AvanzarAnimacion);
    // Draws the first frame now, since the timer gives its first tick only after 80 ms. A full
    // round of 12 frames takes about a second.
    AvanzarAnimacion();
    animacion_->start(80);
}

TfrmGuardarProgreso::~TfrmGuardarProgreso() {
    // A window destroyed in the meantime has left a null QPointer and is skipped.
    for (const QPointer<QWidget>& w : deshabilitadas_)
        if (w)
            w->setEnabled(true);
}

void TfrmGuardarProgreso::IniciarProgreso() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isEnabled() && !isAncestorOf(w)) {
            // Only windows that were enabled are disabled and remembered, so one that was already
            // disabled for another reason stays so when this window goes. Windows that descend
            // from this one are left alone.
            w->setEnabled(false);
            deshabilitadas_.emplace_back(w);
        }
    // A window of its own: disabling its owner must not disable it.
    if (parentWidget() && !parentWidget()->isEnabled())
        setParent(nullptr, windowFlags());
    setEnabled(true);
    if (const QScreen* pantalla = QApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());
    // Needed also after setParent, which hides the widget it moves.
    show();
    raise();
    activateWindow();
    // Lets the window be painted before the first row, as the writing loop blocks until it has
    // handled one.
    QCoreApplication::processEvents();
}

void TfrmGuardarProgreso::ActualizarValores(int adicionados, int actualizados, int borrados, int errores,
                                            int importados) {
    ui_->LblAdicionados->setText(Cuenta(adicionados));
    ui_->LblActualizados->setText(Cuenta(actualizados));
    ui_->LblBorrados->setText(Cuenta(borrados));
    ui_->LblErrores->setText(Cuenta(errores));
    ui_->LblProcesados->setText(Cuenta(importados));
}

QProgressBar* TfrmGuardarProgreso::PbProgreso() const { return ui_->PbProgreso; }
QPushButton* TfrmGuardarProgreso::BtnCancel() const { return ui_->BtnCancel; }

QLabel* TfrmGuardarProgreso::Contador(const QString& titulo) const {
    const std::pair<QLabel*, QLabel*> pares[] = {{ui_->LblTituloProcesados, ui_->LblProcesados},
                                                 {ui_->LblTituloAdicionados, ui_->LblAdicionados},
                                                 {ui_->LblTituloBorrados, ui_->LblBorrados},
                                                 {ui_->LblTituloActualizados, ui_->LblActualizados},
                                                 {ui_->LblTituloErrores, ui_->LblErrores}};
    // The caption must match in full, colon included; an unknown one gives null, so the caller has
    // to check.
    for (const auto& [t, v] : pares)
        if (t->text() == titulo)
            return v;
    return nullptr;
}

void TfrmGuardarProgreso::AvanzarAnimacion() {
    ui_->AnmCopia->setPixmap(CuadroCopia(cuadro_, ui_->AnmCopia->minimumSize()));
    cuadro_ = (cuadro_ + 1) % kCuadros;
}

TResultadoGuardado GuardarImportacion(datos::TClientDataSet& cds, TTransaccionPantalla& tr, const TPasosGuardado& pasos,
                                      QWidget* padre) {
    TResultadoGuardado resultado;
    {
        auto progreso = std::make_unique<TfrmGuardarProgreso>(padre);
        progreso->IniciarProgreso();
        progreso->PbProgreso()->setMinimum(0);
        // An empty set leaves minimum and maximum both at 0, which QProgressBar shows as a busy
        // bar.
        progreso->PbProgreso()->setMaximum(std::max(0, cds.RecordCount()));
        progreso->PbProgreso()->setValue(0);
        cds.DisableControls();
        int procesados = 0;
        try {
            if (pasos.AlIniciar)
                pasos.AlIniciar(tr);
            for (cds.First(); !cds.Eof(); cds.Next()) {
                try {
                    // A row is written whole or not at all: what a failing
                    // row wrote before its error goes back with it (a run
                    // kept only whole goes back entirely instead).
                    std::optional<TPuntoGuardado> fila;
                    if (!pasos.TodoONada)
                        fila.emplace(tr.Base(), tr.Transaccion(), "GRABAR_FILA_IMPORTACION");
                    if (pasos.GrabarFila)
                        pasos.GrabarFila(tr);
                    if (fila)
                        fila->Liberar();
                    // Reached only when the row was written and its savepoint released. With three
                    // rows of which the second fails, the result is Adicionados 2 and Errores 1,
                    // procesados reaches 3, and the two good rows are committed.
                    ++resultado.Adicionados;
                } catch (const plataforma::Error& e) {
                    if (pasos.TodoONada)
                        throw;
                    // By now unwinding has destroyed fila, so the savepoint is finished with
                    // before the warning waits for the user.
                    ++resultado.Errores;
                    if (dynamic_cast<const ErrorEscrituraImportacion*>(&e)) {
                        MensajeDlg(e.Mensaje(), {}, mtWarning, mbOK);
                    } else {
                        // The cursor is still on the failed row, so Clave can read its key from
                        // the data set.
                        const QString clave = pasos.Clave ? pasos.Clave() : QString();
                        MensajeDlg(QStringLiteral("No se pudo guardar el registro %1: %2").arg(clave, e.Mensaje()), {},
                                   mtWarning, mbOK);
                    }
                }
                // Every row handled counts as processed, failed ones as errors.
                ++procesados;
                progreso->ActualizarValores(resultado.Adicionados, 0, 0, resultado.Errores, procesados);
                progreso->PbProgreso()->setValue(procesados);
                QCoreApplication::processEvents();
            }
            if (pasos.AlTerminar)
                pasos.AlTerminar(tr);
        } catch (...) {
            cds.EnableControls();
            throw;
        }
        cds.EnableControls();
    }
    // Outside the block on purpose: the window has been destroyed and the other windows enabled
    // before the commit, which can raise. An exception from the block never gets here, so nothing
    // is committed then.
    tr.Confirmar();
    return resultado;
}
