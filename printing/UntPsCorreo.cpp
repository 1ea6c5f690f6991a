/*
 * Runs a mail form whose fields stay readable after it closes, and fills in the path of the report
 * to attach. The two closing buttons record their outcome in tag_ and then end the dialog. The
 * browse button goes through one save dialog, built with the form and kept for its lifetime, and
 * only writes a path into EdtRuta; no report is saved here. The filter captions and the extension
 * list are matched by position, so they must be changed together.
 */
#include "printing/UntPsCorreo.h"

#include "common/FncQuorvi.h"

#include "ui_UntPsCorreo.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Each type as the dialog shows it, followed by its pattern in parentheses
// (the dialog hides that last part, so the captions read as they always
// have, "(*.hml)" of the HTML type included).
QStringList FiltrosInforme() {
    return {
        QStringLiteral("Informe Quorvi (*.qrp) (*.qrp)"),       QStringLiteral("Hoja Excel (*.xlsx) (*.xlsx)"),
        QStringLiteral("Archivo de Internet (*.hml) (*.html)"), QStringLiteral("Archivo de texto (*.txt) (*.txt)"),
        QStringLiteral("Archivo con Formato (*.csv) (*.csv)"),  QStringLiteral("Archivo con Format (*.pdf) (*.pdf)")};
}

// The chosen type's place in the list; the dialog names it in full or, with
// its details hidden, by the caption alone.
qsizetype IndiceFiltro(const QString& elegido) {
    // With the details hidden, "Hoja Excel (*.xlsx) (*.xlsx)" comes back as "Hoja Excel (*.xlsx)";
    // cutting at the last " (" gives that same caption. Text that matches no filter in either form
    // yields -1.
    const QStringList filtros = FiltrosInforme();
    for (qsizetype i = 0; i < filtros.size(); ++i)
        if (elegido == filtros[i] || elegido == filtros[i].left(filtros[i].lastIndexOf(QLatin1String(" ("))))
            return i;
    return -1;
}

}  // namespace

TFrmPsCorreo::TFrmPsCorreo(QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TFrmPsCorreo>()),
      svDlgEnviar_(new QFileDialog(this)) {
    ui_->setupUi(this);
    svDlgEnviar_->setObjectName(QStringLiteral("SvDlgEnviar"));
    svDlgEnviar_->setWindowTitle(QStringLiteral("Enviar el informe por Correo Electrónico"));
    svDlgEnviar_->setAcceptMode(QFileDialog::AcceptSave);
    svDlgEnviar_->setFileMode(QFileDialog::AnyFile);
    svDlgEnviar_->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    svDlgEnviar_->setNameFilters(FiltrosInforme());
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsCorreo::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsCorreo::BtnCancelarClick);
    connect(ui_->BtnRutaArchivo, &QToolButton::clicked, this, &TFrmPsCorreo::BtnRutaArchivoClick);
}

TFrmPsCorreo::~TFrmPsCorreo() = default;

QLineEdit* TFrmPsCorreo::EdtPara() const { return ui_->EdtPara; }
QLineEdit* TFrmPsCorreo::EdtAsunto() const { return ui_->EdtAsunto; }
QLineEdit* TFrmPsCorreo::EdtRuta() const { return ui_->EdtRuta; }
QPlainTextEdit* TFrmPsCorreo::MemMensaje() const { return ui_->MemMensaje; }
QToolButton* TFrmPsCorreo::BtnRutaArchivo() const { return ui_->BtnRutaArchivo; }
QPushButton* TFrmPsCorreo::BtnAceptar() const { return ui_->BtnAceptar; }
QPushButton* TFrmPsCorreo::BtnCancelar() const { return ui_->BtnCancelar; }

// An empty message gives a list with one empty line, not an empty list, and blank lines inside the
// text are kept.
QStringList TFrmPsCorreo::LineasMensaje() const { return ui_->MemMensaje->toPlainText().split(u'\n'); }

const QStringList& TFrmPsCorreo::ExtensionesInforme() {
    static const QStringList extensiones = {QStringLiteral("qrp"), QStringLiteral("xlsx"), QStringLiteral("html"),
                                            QStringLiteral("txt"), QStringLiteral("csv"),  QStringLiteral("pdf")};
    return extensiones;
}

void TFrmPsCorreo::BtnAceptarClick() {
    // Set before accept(), which emits its signals at once, so a slot connected to them already
    // reads the new value.
    tag_ = 1;
    accept();
}

void TFrmPsCorreo::BtnCancelarClick() {
    tag_ = 0;
    reject();
}

void TFrmPsCorreo::BtnRutaArchivoClick() {
    const QFileInfo actual(ui_->EdtRuta->text().trimmed());
    // Only an existing file is preselected; with an empty path, a folder or a missing file, the
    // dialog opens as it was last left.
    if (!actual.filePath().isEmpty() && actual.isFile())
        svDlgEnviar_->selectFile(actual.absoluteFilePath());
    if (svDlgEnviar_->exec() != QDialog::Accepted || svDlgEnviar_->selectedFiles().isEmpty())
        return;
    QString nombre = svDlgEnviar_->selectedFiles().constFirst();
    const QFileInfo elegido(nombre);
    if (!elegido.absoluteDir().exists()) {
        MensajeDlg(QStringLiteral("La carpeta %1 no existe.").arg(QDir::toNativeSeparators(elegido.absolutePath())),
                   QString(), mtWarning, mbOK);
        return;
    }
    const qsizetype tipo = IndiceFiltro(svDlgEnviar_->selectedNameFilter());
    // With the Excel type, "informe" becomes "informe.xlsx", while "informe.v2" stays as typed.
    // The test on tipo keeps -1 from reaching at(), which needs a valid index.
    if (!elegido.fileName().contains(u'.') && tipo >= 0)
        nombre += u'.' + ExtensionesInforme().at(tipo);
    ui_->EdtRuta->setText(QDir::toNativeSeparators(nombre));
}
