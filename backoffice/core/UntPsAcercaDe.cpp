/*
 * Builds and runs the modal about box. Mostrar puts the dialog in a global pointer, the
 * constructor fills its labels from the global module's version record and one query, and the
 * destructor clears the pointer. DMGlobal() throws if the module has not been created, so the box
 * needs it first.
 */
#include "backoffice/core/UntPsAcercaDe.h"

#include "backoffice/core/UntPsDmglobal.h"
#include "platform/Firebird.h"

#include "ui_UntPsAcercaDe.h"

TFrmPsAcercaDe* FrmPsAcercaDe = nullptr;

QString TextoVersionPrograma(const QString& version) { return QStringLiteral("Versión Programa: ") + version; }

TFrmPsAcercaDe::TFrmPsAcercaDe(QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint),
      ui_(std::make_unique<Ui::TFrmPsAcercaDe>()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    TDMGlobal& dm = DMGlobal();
    fb::Query SqlVersion(dm.IBDtbGlobal(), dm.IBTraGlobal(), QStringLiteral("SELECT * FROM VERSION"));
    SqlVersion.ExecQuery();
    const TDatosVersion& v = dm.DatosVersion();
    ui_->LbVersionExe->setText(TextoVersionPrograma(v.VersionPrograma));
    ui_->LbCambio->setText(
        QStringLiteral("Cambio: ") +
        (SqlVersion.Eof() ? QString() : QString::number(SqlVersion.FieldByName(QStringLiteral("CAMBIO")).AsInt64())));
    ui_->LbAlmacen->setText(v.Empresa + u'\n' + QStringLiteral("Identificación: ") + v.Nit);
    setFixedSize(sizeHint());
}

TFrmPsAcercaDe::~TFrmPsAcercaDe() {
    // An older box destroyed late must not clear the pointer of a newer one.
    if (FrmPsAcercaDe == this)
        FrmPsAcercaDe = nullptr;
}

void TFrmPsAcercaDe::Mostrar(QWidget* propietario) {
    FrmPsAcercaDe = new TFrmPsAcercaDe(propietario);
    if (propietario) {
        const QRect marco = propietario->window()->frameGeometry();
        FrmPsAcercaDe->move(marco.center() - FrmPsAcercaDe->rect().center());
    }
    // WA_DeleteOnClose makes exec() delete the dialog before it returns, so nothing may use the
    // pointer after this call.
    FrmPsAcercaDe->exec();
}
