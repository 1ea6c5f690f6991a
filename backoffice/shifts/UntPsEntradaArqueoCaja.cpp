/*
 * Lists the till shifts that await their cash audit and takes the chosen one through the audit
 * form. One transaction, tr_, serves the list, the form and the closing of the shift;
 * CommitRetaining saves each step while keeping it open. The constructor settles old open shifts
 * and loads the list, Arquear runs the audit and Refrescar reads the rows again. Since the form
 * shares tr_, the code checks that a transaction is active before using it again.
 */
#include "backoffice/shifts/UntPsEntradaArqueoCaja.h"

#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/shifts/ArqueoTurnos.h"
#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "common/caja/UntPsEstArqueoCaja.h"
#include "platform/Reloj.h"
#include "ui_UntPsEntradaArqueoCaja.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTableView>

// Set by the constructor and cleared by the destructor, so it is null while no screen exists.
TFrmPsEntradaArqueoCaja* FrmPsEntradaArqueoCaja = nullptr;

TFrmPsEntradaArqueoCaja::TFrmPsEntradaArqueoCaja(QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsEntradaArqueoCaja>()),
      modelo_(std::make_unique<datos::TModeloDataSet>()) {
    ui_->setupUi(this);
    FrmPsEntradaArqueoCaja = this;
    // The filter sees Enter and Escape before the grid does.
    ui_->GrdTurnos->installEventFilter(this);
    ui_->GrdTurnos->verticalHeader()->hide();
    connect(ui_->GrdTurnos, &QTableView::doubleClicked, this, [this] { Arquear(); });
    // An error is shown and the screen is still built; showEvent then tries the list again if it
    // was not loaded.
    try {
        fb::Database& db = DMGlobal().IBDtbGlobal();
        tr_ = DMGlobal().NuevaTransaccion();
        tr_->StartTransaction();
        const QDate hoy = plataforma::Hoy();
        // The question is asked only when there are old open shifts, and only a yes changes them.
        if (ContarTurnosAntiguosAbiertos(db, *tr_, hoy) > 0 &&
            MensajeDlg(kPreguntaTurnosAntiguos, {}, mtInformation, mbYes | mbNo) == mrYes) {
            HabilitarTurnosAntiguos(db, *tr_, hoy);
            // Saves the change at once but leaves the transaction running for the list that
            // follows.
            tr_->CommitRetaining();
        }
        Refrescar();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

TFrmPsEntradaArqueoCaja::~TFrmPsEntradaArqueoCaja() {
    // A newer screen may already have put itself in the global, which must then stay.
    if (FrmPsEntradaArqueoCaja == this)
        FrmPsEntradaArqueoCaja = nullptr;
    // The grid is a child widget and outlives the members, so it lets go of the model first, and
    // the model of its rows.
    ui_->GrdTurnos->setModel(nullptr);
    modelo_->SetDataSet(nullptr);
    if (tr_ && tr_->InTransaction()) {
        // An exception leaving a destructor would end the program, so a failed commit stops here.
        try {
            tr_->Commit();
        } catch (const plataforma::Error&) {
        }
    }
}

QTableView* TFrmPsEntradaArqueoCaja::Grid() const { return ui_->GrdTurnos; }

void TFrmPsEntradaArqueoCaja::Cerrar() {
    // In the MDI area the window around it closes (and frees both).
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

void TFrmPsEntradaArqueoCaja::Refrescar() {
    // No transaction exists when the constructor failed before creating one.
    if (!tr_)
        return;
    fb::Database& db = DMGlobal().IBDtbGlobal();
    if (!tr_->InTransaction())
        tr_->StartTransaction();
    // The model is detached while its rows are replaced and their formats set, and gets them back
    // when they are complete.
    modelo_->SetDataSet(nullptr);
    CargarTurnosArqueo(db, *tr_, CodigoAlmacenTienda(db, *tr_), turnos_);
    for (const char* hora : {"HORA_INICIO", "HORA_FINAL"})
        turnos_.FieldByName(QString::fromLatin1(hora)).SetDisplayFormat(QStringLiteral("hh:mm:ss"));
    turnos_.FieldByName(QStringLiteral("FECHA")).SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    modelo_->SetDataSet(&turnos_);
    modelo_->SetColumnas({
        {.FieldName = QStringLiteral("FECHA"), .Titulo = QStringLiteral("FECHA"), .Ancho = 90, .ReadOnly = true},
        {.FieldName = QStringLiteral("CAJERO"), .Titulo = QStringLiteral("CAJERO"), .Ancho = 170, .ReadOnly = true},
        {.FieldName = QStringLiteral("CAJA"), .Titulo = QStringLiteral("CAJA"), .Ancho = 120, .ReadOnly = true},
        {.FieldName = QStringLiteral("TURNO"), .Titulo = QStringLiteral("TURNO"), .Ancho = 100, .ReadOnly = true},
        {.FieldName = QStringLiteral("HORA_INICIO"),
         .Titulo = QStringLiteral("HORA INICIO"),
         .Ancho = 95,
         .ReadOnly = true},
        {.FieldName = QStringLiteral("HORA_FINAL"),
         .Titulo = QStringLiteral("HORA FINAL"),
         .Ancho = 95,
         .ReadOnly = true},
        {.FieldName = QStringLiteral("ESTADO_TEXTO"),
         .Titulo = QStringLiteral("ESTADO"),
         .Ancho = 90,
         .ReadOnly = true},
    });
    ui_->GrdTurnos->setModel(modelo_.get());
    for (int i = 0; i < modelo_->columnCount(); ++i)
        ui_->GrdTurnos->setColumnWidth(i, modelo_->Columna(i).Ancho);
    // Selects the first row, so that Enter works at once.
    if (turnos_.RecordCount() > 0)
        ui_->GrdTurnos->setCurrentIndex(modelo_->index(0, 0));
}

void TFrmPsEntradaArqueoCaja::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (!turnos_.Active())
        Refrescar();
    ui_->GrdTurnos->setFocus(Qt::OtherFocusReason);
}

bool TFrmPsEntradaArqueoCaja::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->GrdTurnos && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            Arquear();
            return true;
        }
        if (tecla->key() == Qt::Key_Escape) {
            Cerrar();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// Covers Escape when the focus is not on the grid; the filter handles it there.
void TFrmPsEntradaArqueoCaja::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        Cerrar();
        return;
    }
    QWidget::keyPressEvent(evento);
}

void TFrmPsEntradaArqueoCaja::Arquear() {
    if (!tr_ || !turnos_.Active() || turnos_.FilasVisibles() == 0)
        return;
    const QModelIndex actual = ui_->GrdTurnos->currentIndex();
    // Brings the dataset to the grid's row, or to the first one when the grid has none, because
    // the fields are read from the dataset.
    turnos_.IrAFila(actual.isValid() ? actual.row() : 0);
    // A suspended shift needs a yes before its audit; a pending one goes straight on.
    if (turnos_.FieldByName(QStringLiteral("ESTADO")).AsString().trimmed() == u"S" &&
        MensajeDlg(kPreguntaTurnoSuspendido, {}, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // Copied before the form runs, so the shift closed afterwards is the one that was audited.
    const QDateTime fecha = turnos_.FieldByName(QStringLiteral("FECHA")).AsDateTime();
    const qint32 cajero = turnos_.FieldByName(QStringLiteral("CODIGOCAJERO")).AsInteger();
    const qint32 caja = turnos_.FieldByName(QStringLiteral("CODIGOCAJA")).AsInteger();
    const qint32 turno = turnos_.FieldByName(QStringLiteral("CODIGOTURNO")).AsInteger();
    try {
        fb::Database& db = DMGlobal().IBDtbGlobal();
        if (!tr_->InTransaction())
            tr_->StartTransaction();
        const qint32 almacen = CodigoAlmacenTienda(db, *tr_);
        auto arqueo = std::make_unique<TFrmPsEstArqueoCaja>(db, *tr_, this);
        EntradasArqueoBackoffice(arqueo->Arqueo(), almacen, cajero, caja, turno, fecha,
                                 FormatoArqueoAlmacen(db, *tr_, almacen));
        arqueo->exec();
        // Any other Tag leaves the shift open and the list as it was.
        if (arqueo->Tag != 1)
            return;
        if (!tr_->InTransaction())
            tr_->StartTransaction();
        CerrarTurnoArqueado(db, *tr_, almacen, fecha, cajero, caja, turno);
        // Committed before the voucher is offered, so the shift stays closed whatever happens to
        // the printing.
        tr_->CommitRetaining();
        Refrescar();
        if (MensajeDlg(kPreguntaImprimirArqueo, {}, mtConfirmation, mbYes | mbNo) == mrYes)
            arqueo->ImprimirArqueo();
        // The form is a child of this screen, and closing can free the screen with its children;
        // the pointer must release the form first or it would be deleted twice.
        arqueo.reset();
        Cerrar();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}
