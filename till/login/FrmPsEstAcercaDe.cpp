/*
 * Fills the about box once, at construction: the version comes from a constant, the change number
 * from the template database of the main data module. A database error is shown and leaves the
 * number blank, and the box still opens.
 */
#include "till/login/FrmPsEstAcercaDe.h"

#include "common/FncQuorvi.h"
#include "database/CambiosNumerados.h"
#include "platform/ParTransaccion.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmPsEstAcercaDe.h"

#include <QKeyEvent>
#include <QScopeGuard>

TFrmPsEstAcercaDe::TFrmPsEstAcercaDe(QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint),
      ui_(std::make_unique<Ui::TFrmPsEstAcercaDe>()) {
    ui_->setupUi(this);
    FormCreate();
    // Comes after FormCreate, because the label texts set there take part in the size hint.
    setFixedSize(sizeHint());
}

TFrmPsEstAcercaDe::~TFrmPsEstAcercaDe() = default;

void TFrmPsEstAcercaDe::FormCreate() {
    ui_->LbVersionExe->setText(QStringLiteral("Versión Programa: ") + kVersionCaja);
    QString cambio;
    if (DMPrincipal) {
        fb::Database& plantilla = DMPrincipal->IBDtbPlantilla;
        try {
            const bool abierta = plantilla.Connected();
            // A connection found open stays open; the guard closes just the one opened here.
            if (!abierta)
                plantilla.Open(DMPrincipal->ConexionPlantilla());
            auto cerrar = qScopeGuard([&plantilla, abierta] {
                if (!abierta)
                    plantilla.Close();
            });
            // Declared after the guard, so it is destroyed first, while the template is still
            // connected.
            TParTransaccion par(DMPrincipal->IBTraPlantilla);
            cambio = QString::number(basedatos::CambioActual(plantilla, DMPrincipal->IBTraPlantilla), 'f', 0);
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    }
    ui_->LbCambio->setText(QStringLiteral("Cambio: ") + cambio);
}

void TFrmPsEstAcercaDe::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(evento);
}
