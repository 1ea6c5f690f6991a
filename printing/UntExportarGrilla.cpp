#include "printing/UntExportarGrilla.h"

#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"

#include "ui_UntExportarGrilla.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QTableView>
#include <QTreeView>
#include <QUrl>

#include <array>

namespace {

// The save dialog's type of each format ("Hoja electronica", ...).
QString FiltroFormato(FormatoExportacion formato) {
    switch (formato) {
    case FormatoExportacion::Hoja: return QStringLiteral("Hoja electronica (*.xlsx)");
    case FormatoExportacion::Texto: return QStringLiteral("Archivo de texto (*.txt)");
    case FormatoExportacion::Html: return QStringLiteral("Archivo html (*.html)");
    case FormatoExportacion::Xml: return QStringLiteral("Archivo xml (*.xml)");
    case FormatoExportacion::TextoSeparado: return QStringLiteral("Texto separado por punto y coma (*.txt)");
    case FormatoExportacion::Csv: return QStringLiteral("Texto CSV (*.csv)");
    case FormatoExportacion::DBase: return QStringLiteral("Tabla dBase (*.dbf)");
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
    // A view that lays its columns out its own way (the card view) names
    // the ones it shows, in its order.
    else if (const QVariant propias = grilla->property("columnasVisibles"); propias.isValid())
        origen.columnas = propias.value<QList<int>>();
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

namespace {

// The dialog's buttons in the order of FormatoExportacion.
std::array<QRadioButton*, 7> Botones(Ui::TFrmExportarGrilla& u) {
    return {u.RbHoja, u.RbTexto, u.RbHtml, u.RbXml, u.RbTextoSeparado, u.RbCsv, u.RbDBase};
}

}  // namespace

FormatoExportacion TFrmExportarGrilla::Formato() const {
    const auto botones = Botones(*ui_);
    for (size_t i = 0; i < botones.size(); ++i)
        if (botones[i]->isChecked())
            return FormatoExportacion(i);
    return FormatoExportacion::Hoja;
}

void TFrmExportarGrilla::SetFormato(FormatoExportacion formato) { Botones(*ui_)[size_t(formato)]->setChecked(true); }

void TFrmExportarGrilla::SetArchivo(const QString& ruta) {
    ui_->EdtArchivo->setText(QDir::toNativeSeparators(ruta));
    svArchivo_->setDirectory(QFileInfo(ruta).absolutePath());
    svArchivo_->selectFile(ruta);
}

QString TFrmExportarGrilla::Archivo() const { return QDir::fromNativeSeparators(ui_->EdtArchivo->text().trimmed()); }

void TFrmExportarGrilla::SetAbrirArchivo(bool v) { ui_->ChkAbrir->setChecked(v); }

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
    OrigenExportacion origen = OrigenDeGrilla(grilla_);
    origen.textoCelda = textoCelda_;
    ui_->LblEstado->setText(QStringLiteral("Exportando..."));
    ui_->LblEstado->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (grilla_)
        grilla_->setUpdatesEnabled(false);
    QString fallo;
    try {
        ExportarModelo(origen, formato, ruta);
    } catch (const plataforma::Error& e) {
        fallo = e.Mensaje();
    }
    if (grilla_)
        grilla_->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    ui_->LblEstado->clear();
    if (!fallo.isEmpty()) {
        MensajeDlg(fallo, QString(), mtError, mbOK);
        return;
    }
    if (avisar_)
        MensajeDlg(QStringLiteral("Se exportaron %1 registros al archivo %2.")
                       .arg(origen.modelo ? origen.modelo->rowCount(origen.raiz) : 0)
                       .arg(QDir::toNativeSeparators(ruta)),
                   QString(), mtInformation, mbOK);
    if (ui_->ChkAbrir->isChecked() &&
        !QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(ruta).absoluteFilePath())))
        MensajeDlg(QStringLiteral("No se pudo abrir el archivo %1.").arg(QDir::toNativeSeparators(ruta)), QString(),
                   mtWarning, mbOK);
}
