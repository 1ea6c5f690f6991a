/*
 * Edits the quantities to return directly in the caller's dataset, shown through a model in a
 * capture grid. The constructor hooks three grid events: key presses are filtered as numbers,
 * TeclaAbajo holds back moves while a typed value is pending, and SalirCelda writes the value to
 * the dataset and has AjustarADevolver correct it. Rows therefore change as cells are left, not on
 * accepting; both buttons just close the dialog, and the caller must go by the result code.
 */
#include "till/returns/FrmPsEstDevolucionParcial.h"

#include "common/ClientDataSet.h"
#include "common/DBCaptura.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "platform/Error.h"
#include "till/returns/CargaDevolucion.h"
#include "ui_FrmPsEstDevolucionParcial.h"

#include <QPushButton>

TFrmPsEstDevolucionParcial::TFrmPsEstDevolucionParcial(datos::TClientDataSet& cdsDevolucion, QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstDevolucionParcial>()),
      modelo_(std::make_unique<datos::TModeloDataSet>()),
      cds_(cdsDevolucion) {
    ui_->setupUi(this);
    // These formats are set on the caller's own field. The grid shows 1234.5 as 1,234.50 and a
    // negative in brackets, while the editor offers plain 1234.5.
    datos::TField& aDevolver = cds_.FieldByName(QStringLiteral("ADEVOLVER"));
    aDevolver.SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    aDevolver.SetEditFormat(QStringLiteral("0.##"));
    modelo_->SetDataSet(&cds_);
    modelo_->SetColumnas({
        {.FieldName = QStringLiteral("TEXTO"), .Titulo = QStringLiteral("DESCRIPCIÓN"), .Ancho = 300, .ReadOnly = true},
        {.FieldName = QStringLiteral("CANTIDAD"), .Titulo = QStringLiteral("CANTIDAD"), .Ancho = 90, .ReadOnly = true},
        {.FieldName = QStringLiteral("SALDO"), .Titulo = QStringLiteral("SALDO"), .Ancho = 90, .ReadOnly = true},
        {.FieldName = QStringLiteral("ADEVOLVER"), .Titulo = QStringLiteral("A DEVOLVER"), .Ancho = 110},
    });
    datos::TDBCaptura* grid = ui_->GrdDevolucion;
    grid->SetModelo(modelo_.get());
    // Without lines there is nothing to edit: a grid in capture mode would
    // add a blank row on entering it.
    grid->SetOptions((cds_.IsEmpty() ? 0 : datos::dgEditing | datos::dgAlwaysShowEditor) | datos::dgTitles |
                     datos::dgColLines | datos::dgRowLines | datos::dgAlwaysShowSelection);
    grid->SetAppendRecord(false);
    grid->SetTextoVacio(datos::TDBLista::kSinInformacion);
    grid->OnCellExit = [this](datos::TDBCaptura& g, QPoint, bool& aceptar) { SalirCelda(g, aceptar); };
    grid->OnKeyDown = [this](datos::TDBCaptura& g, int& tecla, Qt::KeyboardModifiers) { TeclaAbajo(g, tecla); };
    // Backspace, Enter and the minus skip the numeric check. selectionStart() is -1 when nothing
    // is selected, and the cursor position then stands in for it.
    grid->OnKeyPress = [](datos::TDBCaptura& g, QChar& c) {
        if (QLineEdit* editor = g.InplaceEditor(); editor && c != u'\b' && c != u'\r' && c != u'-')
            ValidarTeclaNumerica(
                editor->text(), c,
                qint16(editor->selectionStart() < 0 ? editor->cursorPosition() : editor->selectionStart()),
                qint16(editor->selectedText().size()), 14, 2);
    };
    connect(modelo_.get(), &datos::TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, QString(), mtError, mbOK); });
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// The grid is a child widget, destroyed only by the base class after modelo_ is already gone, so
// it must be detached here.
TFrmPsEstDevolucionParcial::~TFrmPsEstDevolucionParcial() {
    // The grid lets go of the model before the model goes.
    ui_->GrdDevolucion->SetModelo(nullptr);
}

datos::TDBCaptura* TFrmPsEstDevolucionParcial::Grid() const { return ui_->GrdDevolucion; }

void TFrmPsEstDevolucionParcial::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    ui_->GrdDevolucion->setFocus(Qt::OtherFocusReason);
}

// isModified() is true from the first typed character until SalirCelda has taken the value, so the
// three keys work again once it is confirmed. Setting tecla to 0 withholds the key from the grid.
void TFrmPsEstDevolucionParcial::TeclaAbajo(datos::TDBCaptura& grid, int& tecla) {
    if (tecla != Qt::Key_Up && tecla != Qt::Key_Down && tecla != Qt::Key_Tab)
        return;
    QLineEdit* editor = grid.InplaceEditor();
    if (editor && grid.EditorVisible() && editor->isModified()) {
        tecla = 0;
        MensajeDlg(kMensajeSalirEdicion, QString(), mtInformation, mbOK);
    }
}

// Leaving the cell is never blocked: a bad value is corrected or reported instead. An editor
// nobody typed in is left alone, so just walking through the cells posts nothing.
void TFrmPsEstDevolucionParcial::SalirCelda(datos::TDBCaptura& grid, bool& aceptar) {
    aceptar = true;
    if (cds_.IsEmpty())
        return;
    QLineEdit* editor = grid.InplaceEditor();
    const bool tecleado = editor && editor->isModified();
    if (!tecleado)
        return;
    QString aviso;
    // Keeps the grid from following the dataset between the posting and the correction. Each path
    // out must call EnableControls again, or the grid would stay frozen.
    cds_.DisableControls();
    try {
        if (editor->text().trimmed().isEmpty()) {
            MensajeDlg(kMensajeSoloNumeros, QString(), mtError, mbOK);
            editor->setText(QStringLiteral("0"));
        }
        // The value has to be in the dataset first, because AjustarADevolver works on the row and
        // not on the editor's text.
        grid.ActualizarDesdeEditor();
        aviso = AjustarADevolver(cds_);
    } catch (const plataforma::Error& e) {
        // Enabled before the message, so the grid is live behind the box. This path skips
        // setModified(false) below.
        cds_.EnableControls();
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        return;
    }
    cds_.EnableControls();
    // Without this the same value would be processed again on the next exit, and TeclaAbajo would
    // go on refusing to move.
    editor->setModified(false);
    if (!aviso.isEmpty())
        MensajeDlg(aviso, QString(), mtInformation, mbOK);
}
