/*
 * Collects three texts and hands them to TUtilitariosFE::GrabarDatosConexion, closing with
 * Accepted once that call has returned. Enter in a box moves the focus on, so the write starts
 * from the accept button. The utilities object is held by reference and must outlive the dialog.
 */
#include "till/einvoice/FrmPsEstDatosConexion.h"

#include "common/FncQuorvi.h"
#include "till/einvoice/UtilitariosFE.h"
#include "ui_FrmPsEstDatosConexion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>

TFrmPsEstDatosConexion::TFrmPsEstDatosConexion(TUtilitariosFE& utilitarios, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsEstDatosConexion>()),
      utilitarios_(utilitarios) {
    ui_->setupUi(this);
    for (QLineEdit* e : {ui_->EdtEmpresa, ui_->EdtUsuario, ui_->EdtPassword})
        e->installEventFilter(this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstDatosConexion::Aceptar);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPsEstDatosConexion::~TFrmPsEstDatosConexion() = default;

bool TFrmPsEstDatosConexion::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Returning true swallows the key: QDialog does not see Enter and cannot press a
            // default button while the boxes are still being filled.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsEstDatosConexion::Aceptar() {
    // Untrimmed: a password of blanks passes and is stored empty.
    if (ui_->EdtEmpresa->text().isEmpty() || ui_->EdtUsuario->text().isEmpty() || ui_->EdtPassword->text().isEmpty()) {
        ui_->EdtEmpresa->setFocus();
        MensajeDlg(QStringLiteral("Debe digitar la informacion correspondiente a los datos de conexión."),
                   kTituloUtilitariosFE, mtInformation, mbOK);
        return;
    }
    {
        // The guard gives the cursor back at the end of this block, before the dialog closes, and
        // also when the write throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        utilitarios_.GrabarDatosConexion(ui_->EdtEmpresa->text(), ui_->EdtUsuario->text(), ui_->EdtPassword->text());
    }
    accept();
}
