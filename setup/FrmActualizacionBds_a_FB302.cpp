/*
 * Runs the engine conversion behind a two-page dialog: a warning page, then a list with one row
 * per database and a mark for each finished step. Continuar adds the other products' rows and
 * queues the steps, which run in a single pass on the GUI thread. Progress comes back through
 * OnEstado, which redraws the list from the conversion's data set, the state both sides share. The
 * buttons and the steps close the window through Terminar, whose flag keeps a queued pass from
 * starting after a cancel.
 */
#include "setup/FrmActualizacionBds_a_FB302.h"

#include "common/FncQuorvi.h"
#include "ui_FrmActualizacionBds_a_FB302.h"

#include <QApplication>
#include <QStyle>
#include <QTimer>

using namespace actualizacion;

TFrmActualizacionBds_a_FB302::TFrmActualizacionBds_a_FB302(const QString& origen, const QString& instanciaAnterior,
                                                           QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TFrmActualizacionBds_a_FB302>()),
      conversion_(origen, instanciaAnterior) {
    ui_->setupUi(this);
    ui_->PgcPaginas->setCurrentWidget(ui_->TabMensaje);
    ui_->ImgAdvertencia->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    ui_->GrdBases->horizontalHeader()->setStretchLastSection(false);
    ui_->GrdBases->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    connect(ui_->BtnContinuar, &QPushButton::clicked, this, &TFrmActualizacionBds_a_FB302::BtnContinuarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, [this] { Terminar(false); });
    connect(ui_->BtnCancelarLista, &QPushButton::clicked, this, [this] { Terminar(false); });
    // The steps block the event loop, so the window repaints only when this callback pumps events.
    // User input is left out, so no click can re-enter the steps halfway.
    conversion_.OnEstado = [this](const QString& texto) {
        ui_->LblEstado->setText(texto);
        MostrarLista();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

TFrmActualizacionBds_a_FB302::~TFrmActualizacionBds_a_FB302() = default;

// Sets the flag before closing, because EjecutarPasos may still be queued and tests it first.
// Enabling the window undoes the disabling done for the steps.
void TFrmActualizacionBds_a_FB302::Terminar(bool aceptado) {
    terminado_ = true;
    setEnabled(true);
    done(aceptado ? QDialog::Accepted : QDialog::Rejected);
}

bool TFrmActualizacionBds_a_FB302::PasoHecho(int paso) const { return paso >= 1 && paso <= 4 && pasos_[paso - 1]; }

// Steps count from 1 and index the arrays without a check, so paso must be 1 to 4: step 3 sets
// pasos_[2].
void TFrmActualizacionBds_a_FB302::MarcarPaso(int paso) {
    pasos_[paso - 1] = true;
    QLabel* imagenes[] = {ui_->ImgPaso1, ui_->ImgPaso2, ui_->ImgPaso3, ui_->ImgPaso4};
    imagenes[paso - 1]->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
}

// Rebuilds each row on each call. The table owns its items and cell widgets and deletes those it
// replaces, so repeated calls do not pile them up.
void TFrmActualizacionBds_a_FB302::MostrarLista() {
    datos::TClientDataSet& bases = conversion_.Bases();
    const QIcon bien = style()->standardIcon(QStyle::SP_DialogApplyButton);
    const QIcon mal = style()->standardIcon(QStyle::SP_DialogCancelButton);
    ui_->GrdBases->setRowCount(bases.RecordCount());
    const int nombre = bases.IndiceCampo(QStringLiteral("NOMBRE"));
    const int descripcion = bases.IndiceCampo(QStringLiteral("DESCRIPCION"));
    const int estado = bases.IndiceCampo(QStringLiteral("ESTADO"));
    for (int i = 0; i < bases.RecordCount(); ++i) {
        ui_->GrdBases->setItem(i, 0, new QTableWidgetItem(bases.ValorRegistro(i, nombre).toString()));
        ui_->GrdBases->setItem(i, 1, new QTableWidgetItem(bases.ValorRegistro(i, descripcion).toString()));
        // The state as an icon centred in its cell.
        auto* icono = new QLabel;
        icono->setAlignment(Qt::AlignCenter);
        icono->setPixmap((bases.ValorRegistro(i, estado).toString() == QLatin1String("S") ? bien : mal).pixmap(16, 16));
        ui_->GrdBases->setCellWidget(i, 2, icono);
    }
}

void TFrmActualizacionBds_a_FB302::BtnContinuarClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool aceptado = true;
    try {
        aceptado = conversion_.AgregarOtrosProductos();
    } catch (const ErrorMigracion& e) {
        // The wait cursor is lifted before the boxes, which wait for the user.
        QApplication::restoreOverrideCursor();
        for (const QString& m : e.Mensajes())
            MensajeDlg(m, {}, mtError, mbOK);
        Terminar(false);
        return;
    }
    QApplication::restoreOverrideCursor();
    ui_->PgcPaginas->setCurrentWidget(ui_->TabListaBds);
    MostrarLista();
    // A product whose databases need no conversion: nothing is touched.
    if (!aceptado) {
        Terminar(false);
        return;
    }
    // Queued so that the list page can be painted before the blocking steps begin.
    QTimer::singleShot(0, this, &TFrmActualizacionBds_a_FB302::EjecutarPasos);
}

bool TFrmActualizacionBds_a_FB302::EjecutarPasos() {
    if (terminado_)
        return false;
    setEnabled(false);
    // A failed backup leaves here before Desinstalar, so the old engine is still installed.
    if (!conversion_.Preparar()) {
        MostrarLista();
        setEnabled(true);
        MensajeDlg(kFalloBackup, {}, mtWarning, mbOK);
        Terminar(false);
        return false;
    }
    MarcarPaso(1);
    // Each mark follows its call, so an exception leaves that step and the later ones unmarked.
    try {
        conversion_.Desinstalar();
        MarcarPaso(2);
        conversion_.InstalarMotorNuevo();
        MarcarPaso(3);
    } catch (const plataforma::Error& e) {
        setEnabled(true);
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        Terminar(false);
        return false;
    }
    conversion_.Restaurar();
    MarcarPaso(4);
    conversion_.CrearSeguridad();
    MostrarLista();
    Terminar(true);
    return true;
}
