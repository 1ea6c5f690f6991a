/*
 * Collects the products checked in a tree and re-posts their inventory from a chosen date. The
 * constructor reads the first period and the tree through the dialog's own transaction object; the
 * period then bounds what the date field accepts. A run turns checked nodes into code pairs, locks
 * the controls, hands the work to the free function Reafectar with a progress callback, and
 * commits or rolls back on that same transaction object before anything is told to the user.
 */
#include "backoffice/inventory/UntPsReafectacion.h"

#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/inventory/CapturaInventario.h"
#include "backoffice/inventory/Reafectacion.h"
#include "common/FncQuorvi.h"
#include "common/UntQvcxDBTreeList.h"
#include "platform/Reloj.h"
#include "ui_UntPsReafectacion.h"

#include <QDateEdit>
#include <QProgressBar>
#include <QPushButton>

TFrmPsReafectacion::TFrmPsReafectacion(QWidget* padre)
    : QDialog(padre, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFrmPsReafectacion>()),
      datos_(DMGlobal()) {
    ui_->setupUi(this);
    TQvcxDBTreeList* arbol = ui_->TrvArticulos;
    arbol->KeyField = QStringLiteral("CODIGO");
    arbol->ParentField = QStringLiteral("PADRE");
    arbol->RootValue = QString();
    arbol->SetColumnas({{QStringLiteral("DESCRIPCION"), QStringLiteral("DESCRIPCIÓN"), 320},
                        {QStringLiteral("REFERENCIA"), QStringLiteral("REFERENCIA"), 120},
                        {QStringLiteral("CODIGO_BARRAS"), QStringLiteral("CÓDIGO DE BARRAS"), 140}});
    arbol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Set before the signal is connected, so the starting date does not pass through
    // FechaCambiada, whose lower bound is not read yet.
    ui_->DtpFecha->setDate(plataforma::Hoy());
    connect(ui_->DtpFecha, &QDateEdit::dateChanged, this, &TFrmPsReafectacion::FechaCambiada);
    connect(ui_->BtnReafectar, &QPushButton::clicked, this, &TFrmPsReafectacion::Reafectar);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    try {
        fechaInicial_ = PeriodoInicial(datos_.Base());
        CargarArbolReafectacion(datos_.Transaccion(), arbol_);
        arbol->SetDataSet(&arbol_);
        arbol->Cargar();
        arbol->sortItems(0, Qt::AscendingOrder);
        arbol->expandAll();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        ui_->BtnReafectar->setEnabled(false);
    }
}

// The tree widget is destroyed by the base class after the members, so it must let go of arbol_
// first.
TFrmPsReafectacion::~TFrmPsReafectacion() { ui_->TrvArticulos->SetDataSet(nullptr); }

TQvcxDBTreeList* TFrmPsReafectacion::TrvArticulos() const { return ui_->TrvArticulos; }
QDateEdit* TFrmPsReafectacion::DtpFecha() const { return ui_->DtpFecha; }
QProgressBar* TFrmPsReafectacion::PrgReafectacion() const { return ui_->PrgReafectacion; }
QPushButton* TFrmPsReafectacion::BtnReafectar() const { return ui_->BtnReafectar; }
QPushButton* TFrmPsReafectacion::BtnCancelar() const { return ui_->BtnCancelar; }

void TFrmPsReafectacion::FechaCambiada(const QDate& fecha) {
    // Without a valid first period there is no lower bound. The bound itself is accepted: if it is
    // 1 March, 1 March stays and 28 February is set back to 1 March.
    if (!fechaInicial_.isValid() || fecha >= fechaInicial_)
        return;
    {
        const QSignalBlocker bloqueo(ui_->DtpFecha);
        ui_->DtpFecha->setDate(fechaInicial_);
    }
    MensajeDlg(MensajeFechaSinInformacion(fecha), {}, mtWarning, mbOK);
}

void TFrmPsReafectacion::Habilitar(bool v) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui_->TrvArticulos, ui_->DtpFecha, ui_->BtnReafectar, ui_->BtnCancelar})
        w->setEnabled(v);
}

void TFrmPsReafectacion::Reafectar() {
    TQvcxDBTreeList* arbol = ui_->TrvArticulos;
    QList<TProductoReafectar> productos;
    for (QTreeWidgetItem* nodo : arbol->NodosMarcados(true)) {
        const qint64 codigo = arbol->Valor(nodo, QStringLiteral("CODIGO_ARTICULO")).toLongLong();
        const qint64 subcodigo = arbol->Valor(nodo, QStringLiteral("SUBCODIGO")).toLongLong();
        // A classification without products is a leaf without a product.
        if (codigo != 0 && subcodigo != 0)
            productos << TProductoReafectar{codigo, subcodigo};
    }
    // A missing root node, or one not fully marked, counts as not all; the flag goes to the run
    // beside the product list.
    const QTreeWidgetItem* todos = arbol->Nodo(QStringLiteral("-1"));
    const bool todosMarcados = todos && arbol->Marca(todos) == TQvcxDBTreeList::kMarcado;
    QProgressBar* barra = ui_->PrgReafectacion;
    barra->setRange(0, 1);
    barra->setValue(0);
    Habilitar(false);
    // Runs on the interface thread in the middle of the re-posting, hence the forced repaint. A
    // total of 0 leaves the bar alone, and record 41 of 40 is held at 40. User input stays queued
    // while other events are handled, so no click or key acts during the open transaction.
    auto progreso = [barra](int registro, int total) {
        if (total > 0) {
            barra->setMaximum(std::max(total, 1));
            barra->setValue(std::min(registro, barra->maximum()));
            barra->repaint();
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        // Lives only inside the try, so it is gone before either message box opens.
        TCursorEspera espera;
        ::Reafectar(datos_.Transaccion(), productos, todosMarcados, ui_->DtpFecha->date(), progreso);
        // Inside the try, so a failed commit takes the same way back as a failed run.
        datos_.Confirmar();
    } catch (const plataforma::Error& e) {
        // The whole run goes back: nothing of it stays, and no success is told.
        try {
            // An error of the rollback itself is dropped, leaving the first error as the one
            // shown.
            datos_.Deshacer();
        } catch (const plataforma::Error&) {
        }
        Habilitar(true);
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    barra->setValue(barra->maximum());
    Habilitar(true);
    arbol->repaint();
    MensajeDlg(kMensajeReafectacionExito, {}, mtInformation, mbOK);
    accept();
}
