/*
 * Runs the catalog refresh from a modal dialog and reports how it ended. The chosen radio button
 * becomes a number that goes to ActualizarCatalogos, which calls back into the label and the
 * progress bar while the click handler waits for it. Its result picks the messages, then accept or
 * reject.
 */
#include "till/transfer/FrmPsEstActualizaDatos.h"

#include "common/FncQuorvi.h"
#include "till/transfer/ActualizacionCatalogos.h"
#include "ui_FrmPsEstActualizaDatos.h"

#include <QApplication>
#include <QScopeGuard>

TFrmPsEstActualizaDatos::TFrmPsEstActualizaDatos(fb::Database& almacen, fb::Database& estacion, qint32 codigoAlmacen,
                                                 qint32 codigoCaja, QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstActualizaDatos>()),
      almacen_(almacen),
      estacion_(estacion),
      codigoAlmacen_(codigoAlmacen),
      codigoCaja_(codigoCaja) {
    ui_->setupUi(this);
    connect(ui_->BtnActualizar, &QPushButton::clicked, this, [this] { BtnActualizarClick(); });
    connect(ui_->BtnSalir, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where the Ui class is complete; the header only declares it, and unique_ptr could
// not delete it there.
TFrmPsEstActualizaDatos::~TFrmPsEstActualizaDatos() = default;

qint16 TFrmPsEstActualizaDatos::Opcion() const {
    if (ui_->RbtProductos->isChecked())
        return 2;
    if (ui_->RbtClientes->isChecked())
        return 3;
    return 1;
}

// Values other than 2 and 3 check RbtTodo, so FijarOpcion(7) reads back as 1.
void TFrmPsEstActualizaDatos::FijarOpcion(qint16 opcion) {
    (opcion == 2 ? ui_->RbtProductos : opcion == 3 ? ui_->RbtClientes : ui_->RbtTodo)->setChecked(true);
}

void TFrmPsEstActualizaDatos::showEvent(QShowEvent* evento) {
    ui_->RbtTodo->setChecked(true);
    QDialog::showEvent(evento);
}

bool TFrmPsEstActualizaDatos::BtnActualizarClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on every way out, after accept or reject too, and pops one override cursor.
    auto restaurar = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        ui_->LblProceso->clear();
        ui_->PgbAvance->setValue(0);
        ui_->RgpOpcion->setEnabled(true);
        ui_->BtnActualizar->setEnabled(true);
    });
    ui_->RgpOpcion->setEnabled(false);
    ui_->BtnActualizar->setEnabled(false);
    ui_->LblProceso->setText(QStringLiteral("Actualizando..."));
    ui_->PgbAvance->setValue(0);
    TAvanceActualizacion avance;
    avance.etiqueta = [this](const QString& texto) {
        ui_->LblProceso->setText(texto);
        // The refresh holds this thread, so the text is painted at once instead of waiting for the
        // event loop.
        ui_->LblProceso->repaint();
    };
    avance.avance = [this](int incremento) { ui_->PgbAvance->setValue(ui_->PgbAvance->value() + incremento); };
    QString error;
    const bool bien = ActualizarCatalogos(almacen_, estacion_, Opcion(), codigoAlmacen_, codigoCaja_, error, avance);
    // The messages need the normal cursor. The wait cursor is pushed again after them so that the
    // guard has one to pop.
    QApplication::restoreOverrideCursor();
    if (bien) {
        MensajeDlg(QStringLiteral("La actualización fue realizada con exito."), {}, mtInformation, mbOK);
    } else {
        if (!error.isEmpty())
            MensajeDlg(error, {}, mtError, mbOK);
        MensajeDlg(
            QStringLiteral("No fue posible realizar la actualización. Por favor verifique que tiene conexión con "
                           "el Administrador POS."),
            {}, mtError, mbOK);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (bien)
        accept();
    else
        reject();
    return bien;
}
