#pragma once
// ExportarGrilla and its dialog TFrmExportarGrilla ("Exportar datos"): the
// user picks a format (spreadsheet .xlsx, text of aligned columns, HTML, XML,
// text separated by ';', CSV, dBase) and a file, and the grid's rows are
// written to it, every row of every group. The catalog, query and report
// screens call ExportarGrilla from their "Exportar", "Ver como" and "Guardar
// como" entries; the export screens set the ';' text, their file, the cells'
// text and the message at the end.
//
// While the file is written the dialog reads "Exportando...", the cursor
// waits and the grid does not repaint.
#include "printing/ExportacionGrilla.h"

#include <functional>

#include <QAbstractItemView>
#include <QDialog>
#include <QPointer>

#include <memory>

class QFileDialog;

namespace Ui {
class TFrmExportarGrilla;
}

// Shows the export dialog for the grid, modally, centred on the grid's
// window, and returns its modal result; the dialog frees itself.
int ExportarGrilla(QAbstractItemView* grilla);

// What the grid shows: its model under its root index, its visible columns
// in the order they stand on screen (for a data set's grid, without the
// columns its column list hides, and with the stored numbers for the
// spreadsheet; for a view with the property "columnasVisibles", those).
OrigenExportacion OrigenDeGrilla(const QAbstractItemView* grilla);

class TFrmExportarGrilla : public QDialog {
    Q_OBJECT
public:
    explicit TFrmExportarGrilla(QWidget* parent = nullptr);
    ~TFrmExportarGrilla() override;

    void SetGrilla(QAbstractItemView* grilla) { grilla_ = grilla; }
    QAbstractItemView* Grilla() const { return grilla_; }

    FormatoExportacion Formato() const;
    void SetFormato(FormatoExportacion formato);
    QFileDialog* SvArchivo() const { return svArchivo_; }
    // The file proposed (the current folder until set).
    void SetArchivo(const QString& ruta);
    QString Archivo() const;
    // The text of each cell in the text formats (OrigenExportacion::textoCelda).
    void SetTextoCelda(std::function<QString(const QModelIndex&)> texto) { textoCelda_ = std::move(texto); }
    // A message with the rows and the file once it is written.
    void SetAvisarAlTerminar(bool v) { avisar_ = v; }
    // "Abrir archivo" checked or not.
    void SetAbrirArchivo(bool v);

    // The edit's button: a save dialog with the selected format's type only.
    void EdtArchivoBotonClick();
    // Writes the file (the dialog stays open): the format's extension when
    // the name has none, groups expanded when "Expandir todo" is checked,
    // the file handed to the desktop's program with "Abrir archivo".
    void BtnAceptarClick();

private:
    std::unique_ptr<Ui::TFrmExportarGrilla> ui_;
    QFileDialog* svArchivo_;
    QPointer<QAbstractItemView> grilla_;
    std::function<QString(const QModelIndex&)> textoCelda_;
    bool avisar_ = false;
};
