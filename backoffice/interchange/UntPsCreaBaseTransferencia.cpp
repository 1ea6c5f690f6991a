/*
 * Builds today's transfer file for a till without network, in a folder the user can change.
 * Accepting deletes any earlier file of the same name, creates the new one from the store's
 * database and reports the result in a message. The creation runs inside the click handler and
 * reports its progress in increments, which are added up in the bar. Afterwards the controls
 * return to their resting state, ready for another run.
 */
#include "backoffice/interchange/UntPsCreaBaseTransferencia.h"

#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/interchange/BaseTransferencia.h"
#include "backoffice/inventory/CapturaInventario.h"
#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/Reloj.h"
#include "ui_UntPsCreaBaseTransferencia.h"

#include <QFileDialog>
#include <QMdiSubWindow>

#include <algorithm>

TFrmPsCreaBaseTransferencia::TFrmPsCreaBaseTransferencia(QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsCreaBaseTransferencia>()) {
    ui_->setupUi(this);
    connect(ui_->SpeedButton1, &QToolButton::clicked, this, &TFrmPsCreaBaseTransferencia::SpeedButton1Click);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsCreaBaseTransferencia::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsCreaBaseTransferencia::BtnCancelarClick);
    // Comes after setupUi because it works on the controls created there.
    FormCreate();
}

// Defined where the Ui class is complete, as the unique_ptr needs that to delete it.
TFrmPsCreaBaseTransferencia::~TFrmPsCreaBaseTransferencia() = default;

void TFrmPsCreaBaseTransferencia::FormCreate() {
    ui_->LbMensaje->hide();
    ui_->cxTxtNombreConsolidado->setText(LeerRutasPos().Programa + QStringLiteral("/TSer"));
}

void TFrmPsCreaBaseTransferencia::SpeedButton1Click() {
    const QString carpeta = QFileDialog::getExistingDirectory(this, QStringLiteral("Ruta transferencia"),
                                                              ui_->cxTxtNombreConsolidado->text());
    // A cancelled dialog returns an empty path, and the folder already in the box is kept.
    if (!carpeta.isEmpty())
        ui_->cxTxtNombreConsolidado->setText(carpeta);
}

void TFrmPsCreaBaseTransferencia::BtnAceptarClick() {
    auto& u = *ui_;
    const QString nombre = NombreBaseTransferencia(plataforma::Hoy());
    const QString ruta = u.cxTxtNombreConsolidado->text().trimmed() + u'/' + nombre;
    u.LbMensaje->show();
    u.BtnAceptar->setEnabled(false);
    {
        // The cursor guard lives only in this block, so it ends before the controls are restored.
        TCursorEspera cursor;
        // Painted at once, since the event loop does not run again until the work is over.
        u.LbMensaje->repaint();
        if (!BorrarArchivoLibre(ruta)) {
            MensajeDlg(QStringLiteral("No se puede borrar el archivo ") + nombre +
                           QStringLiteral(". Verifique que no se en encuentre en uso"),
                       {}, mtInformation, mbOK);
        } else {
            try {
                CrearBaseTransferencia(DMGlobal().IBDtbGlobal(), ruta, [&u](int avance) {
                    // avance is a step, not a position: the bar at 95 with a step of 10 would
                    // reach 105 and is held at 100.
                    u.cxProProcesoCopia->setValue(std::min(u.cxProProcesoCopia->value() + avance, 100));
                    u.cxProProcesoCopia->repaint();
                });
                MensajeDlg(QStringLiteral("Archivo ") + nombre + QStringLiteral(" creado!"), {}, mtInformation, mbOK);
            } catch (const plataforma::Error& e) {
                MensajeDlg(QStringLiteral("Error al generar archivo. Descripción del error:(") + e.Mensaje() + u')', {},
                           mtError, mbOK);
            }
        }
    }
    // The steps add to the bar's current value, so without this reset a second run would start
    // where the last one ended.
    u.cxProProcesoCopia->setValue(0);
    u.LbMensaje->hide();
    u.BtnAceptar->setEnabled(true);
}

void TFrmPsCreaBaseTransferencia::BtnCancelarClick() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}
