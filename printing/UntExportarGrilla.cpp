#include "printing/UntExportarGrilla.h"

#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"

#include "ui_UntExportarGrilla.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QTableView>
#include <QTreeView>
#include <QUrl>

namespace {

// The save dialog's type of each format ("Hoja electronica", ...).
QString FiltroFormato(FormatoExportacion formato) {
    switch (formato) {
    case FormatoExportacion::Hoja: return QStringLiteral("Hoja electronica (*.xlsx)");
    case FormatoExportacion::Texto: return QStringLiteral("Archivo de texto (*.txt)");
    case FormatoExportacion::Html: return QStringLiteral("Archivo html (*.html)");
    case FormatoExportacion::Xml: return QStringLiteral("Archivo xml (*.xml)");
    }
    return {};
}

QList<int> ColumnasVisibles(const QHeaderView* cabecera) {
    QList<int> columnas;
    for (int visual = 0; visual < cabecera->count(); ++visual) {
        const int logica = cabecera->logicalIndex(visual);
        if (!cabecera->isSectionHidden(logica))
            columnas << logica;
    }
    return columnas;
}

}  // namespace

int ExportarGrilla(QAbstractItemView* grilla) {
    auto* dialogo = new TFrmExportarGrilla(grilla ? grilla->window() : nullptr);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->SetGrilla(grilla);
    return dialogo->exec();
}

OrigenExportacion OrigenDeGrilla(const QAbstractItemView* grilla) {
    OrigenExportacion origen;
    if (!grilla)
        return origen;
    origen.modelo = grilla->model();
    origen.raiz = grilla->rootIndex();
    if (const auto* tabla = qobject_cast<const QTableView*>(grilla))
        origen.columnas = ColumnasVisibles(tabla->horizontalHeader());
    else if (const auto* arbol = qobject_cast<const QTreeView*>(grilla))
        origen.columnas = ColumnasVisibles(arbol->header());
    else if (const auto* lista = qobject_cast<const QListView*>(grilla))
        origen.columnas = {lista->modelColumn()};
    // A data set's grid: its hidden columns stay out, and its numbers go to
    // a spreadsheet as the stored values, not as their display texts.
    if (const auto* modelo = qobject_cast<const datos::TModeloDataSet*>(origen.modelo)) {
        origen.rolValor = Qt::UserRole;
        if (origen.columnas.isEmpty())
            for (int c = 0; c < modelo->columnCount(); ++c)
                origen.columnas << c;
        origen.columnas.removeIf([modelo](int c) { return !modelo->Columna(c).Visible; });
    }
    return origen;
}

TFrmExportarGrilla::TFrmExportarGrilla(QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TFrmExportarGrilla>()),
      svArchivo_(new QFileDialog(this)) {
    ui_->setupUi(this);
    svArchivo_->setObjectName(QStringLiteral("SvArchivo"));
    svArchivo_->setAcceptMode(QFileDialog::AcceptSave);
    svArchivo_->setFileMode(QFileDialog::AnyFile);
    svArchivo_->setOption(QFileDialog::DontUseNativeDialog);
    svArchivo_->setDirectory(QDir::currentPath());
    ui_->EdtArchivo->setText(QDir::toNativeSeparators(QDir::currentPath()));
    connect(ui_->BtnArchivo, &QToolButton::clicked, this, &TFrmExportarGrilla::EdtArchivoBotonClick);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmExportarGrilla::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmExportarGrilla::~TFrmExportarGrilla() = default;

FormatoExportacion TFrmExportarGrilla::Formato() const {
    if (ui_->RbTexto->isChecked())
        return FormatoExportacion::Texto;
    if (ui_->RbHtml->isChecked())
        return FormatoExportacion::Html;
    if (ui_->RbXml->isChecked())
        return FormatoExportacion::Xml;
    return FormatoExportacion::Hoja;
}

void TFrmExportarGrilla::SetFormato(FormatoExportacion formato) {
    QRadioButton* const botones[] = {ui_->RbHoja, ui_->RbTexto, ui_->RbHtml, ui_->RbXml};
    botones[int(formato)]->setChecked(true);
}

void TFrmExportarGrilla::EdtArchivoBotonClick() {
    svArchivo_->setNameFilters({FiltroFormato(Formato())});
    if (svArchivo_->exec() == QDialog::Accepted && !svArchivo_->selectedFiles().isEmpty())
        ui_->EdtArchivo->setText(QDir::toNativeSeparators(svArchivo_->selectedFiles().constFirst()));
}

void TFrmExportarGrilla::BtnAceptarClick() {
    const QString escrito = QDir::fromNativeSeparators(ui_->EdtArchivo->text().trimmed());
    if (escrito.isEmpty()) {
        MensajeDlg(QStringLiteral("Digite el nombre del archivo."), QString(), mtInformation, mbOK);
        ui_->EdtArchivo->setFocus();
        return;
    }
    const FormatoExportacion formato = Formato();
    const QString ruta = NombreArchivoExportacion(escrito, formato);
    ui_->EdtArchivo->setText(QDir::toNativeSeparators(ruta));
    if (ui_->ChkExpandir->isChecked())
        if (auto* arbol = qobject_cast<QTreeView*>(grilla_.data()))
            arbol->expandAll();
    try {
        ExportarModelo(OrigenDeGrilla(grilla_), formato, ruta);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        return;
    }
    if (ui_->ChkAbrir->isChecked() &&
        !QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(ruta).absoluteFilePath())))
        MensajeDlg(QStringLiteral("No se pudo abrir el archivo %1.").arg(QDir::toNativeSeparators(ruta)), QString(),
                   mtWarning, mbOK);
}
