/*
 * Lets the user pick a destination or printer, copies and a page range, and leaves the answer in
 * public fields that the caller reads after the dialog is accepted. The caller sets mode, report
 * and starting values between construction and exec(), because the show event is what loads them
 * into the controls. From then on the printer list drives the rest: a change of selection decides
 * which controls are usable and, in document mode, the destination. Accepting copies the controls
 * back to the fields. In document mode the chosen printer and copies also go to the program's
 * shared printer object, which outlives the dialog.
 */
#include "printing/UntSeleccionarImpresora.h"

#include "platform/DialogoQt.h"
#include "printing/Colores.h"
#include "printing/ImpresionDocumentos.h"
#include "printing/UntImpresorFormas.h"

#include "ui_UntSeleccionarImpresora.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>

namespace {

const QString kSinCopias = QStringLiteral("La impresora no soporta múltiples copias");

// The system's inactive caption colour.
constexpr int kTituloInactivo = 3;

// The list entries before the printers in document mode.
constexpr int kEntradasDocumento = 2;

}  // namespace

TFrmSeleccionarImpresora::TFrmSeleccionarImpresora(QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmSeleccionarImpresora>()) {
    ui_->setupUi(this);
    // A white tool window.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette blanca = palette();
    blanca.setColor(QPalette::Window, Qt::white);
    setPalette(blanca);
    ui_->BitBtn3->hide();
    ui_->ChkBxFormasContinuas->hide();

    // This also fires on changes made from code, such as those after a properties dialog, so the
    // copies probe follows the list without a separate call.
    connect(ui_->cbPrinters, &QComboBox::currentIndexChanged, this, [this] { cbPrintersChange(); });
    // The clicked signal comes from the user's clicks, not from setChecked(), so code that checks
    // a radio button must call AllPagesRbClick() itself.
    for (QRadioButton* rb : {ui_->AllPagesRb, ui_->RangeRb, ui_->ActualRb})
        connect(rb, &QRadioButton::clicked, this, [this] { AllPagesRbClick(); });
    for (QLineEdit* edit : {ui_->FromEdt, ui_->ToEdt}) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { FromEdtChange(edit); });
        // The filter catches the edits' loss of focus, where the page numbers are corrected; while
        // typing, only non-digits are rejected.
        edit->installEventFilter(this);
    }
    connect(ui_->BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    // The choice is made at click time because UsarAjustesImpresora() can only be called after
    // this constructor has run.
    connect(ui_->SpdBtnPropiedades, &QToolButton::clicked, this, [this] {
        if (ajustesImpresora_)
            SpdBtnPropiedadesClick2();
        else
            SpdBtnPropiedadesClick();
    });
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, [this] { BtnAceptarClick(); });
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where the generated Ui class is complete; the header only declares it, and
// unique_ptr needs the full type to delete it.
TFrmSeleccionarImpresora::~TFrmSeleccionarImpresora() = default;

// The printer is kept as a plain pointer and not owned, so it must outlive the dialog. Call this
// before showing, since the show event reads both values.
void TFrmSeleccionarImpresora::AsignarReporte(impresion::TImpresora* impresora, int paginas) {
    impresoraReporte_ = impresora;
    paginasReporte_ = paginas;
}

impresion::TImpresora& TFrmSeleccionarImpresora::ImpresoraReporte() const {
    return impresoraReporte_ ? *impresoraReporte_ : impresion::Impresora();
}

bool TFrmSeleccionarImpresora::FormasContinuas() const { return ui_->ChkBxFormasContinuas->isChecked(); }
bool TFrmSeleccionarImpresora::Horizontal() const { return ui_->ChkBxHorizontal->isChecked(); }
bool TFrmSeleccionarImpresora::PaginaActual() const { return ui_->ActualRb->isChecked(); }

void TFrmSeleccionarImpresora::MostrarFormasContinuas(bool visible) { ui_->ChkBxFormasContinuas->setVisible(visible); }

void TFrmSeleccionarImpresora::UsarAjustesImpresora() { ajustesImpresora_ = true; }

// Loads the public fields into the controls. Values set on Copias, Indice or Tag after this point
// do not reach the controls until the dialog is shown again.
void TFrmSeleccionarImpresora::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; reloading then would throw away what the user had already chosen.
    if (evento->spontaneous())
        return;
    if (Copias < 1)
        Copias = 1;
    ui_->CopiesSe->setValue(Copias);
    ui_->GroupBox1->setVisible(ModoDocumento());
    {
        // Clearing and refilling would emit index changes for passing selections and probe
        // printers needlessly. With signals blocked, cbPrintersChange() has to be called by hand
        // once the list and the other controls are ready.
        const QSignalBlocker bloqueo(ui_->cbPrinters);
        ui_->cbPrinters->clear();
        if (ModoDocumento()) {
            ui_->cbPrinters->addItems({QStringLiteral("Pantalla"), QStringLiteral("Archivo")});
            ui_->cbPrinters->addItems(impresion::Impresora().Impresoras());
        } else {
            ui_->cbPrinters->addItems(ImpresoraReporte().Impresoras());
        }
        ui_->cbPrinters->setCurrentIndex(Indice);
    }
    // A report of one page or none leaves nothing to choose, so only the all-pages option stays
    // usable. The edits start at the full range, for example 1 to 7 for seven pages.
    if (!ModoDocumento()) {
        const bool unaPagina = paginasReporte_ <= 1;
        ui_->ActualRb->setEnabled(!unaPagina);
        ui_->RangeRb->setEnabled(!unaPagina);
        ui_->FromEdt->setText(QStringLiteral("1"));
        ui_->ToEdt->setText(QString::number(paginasReporte_));
    }
    const bool rango = ui_->RangeRb->isChecked();
    ui_->FromEdt->setEnabled(rango);
    ui_->ToEdt->setEnabled(rango);
    ui_->LblHasta->setEnabled(rango);
    cbPrintersChange();
    adjustSize();
}

// An index of -1, which the list gives when nothing is selected, counts as not supporting copies
// and is not passed on to the printer.
void TFrmSeleccionarImpresora::ProbarCopias(impresion::TImpresora& impresora, int indice) {
    const bool admite = indice >= 0 && impresora.AdmiteCopias(indice);
    ui_->StatusLbl->setText(admite ? QString() : kSinCopias);
    ui_->LblCopias->setEnabled(admite);
    ui_->CopiesSe->setEnabled(admite);
}

// In report mode the list index is the printer index. In document mode two fixed entries come
// first, so list index 3 is printer 1. Destino is updated here on each change and not on
// accepting, so it means something to the caller only after the dialog is accepted.
void TFrmSeleccionarImpresora::cbPrintersChange() {
    const int i = ui_->cbPrinters->currentIndex();
    if (!ModoDocumento()) {
        ProbarCopias(ImpresoraReporte(), i);
        return;
    }
    const bool impresora = i >= kEntradasDocumento;
    ui_->GrpBxPaginas->setEnabled(impresora);
    QPalette colores = ui_->GrpBxPaginas->palette();
    const QColor texto = impresora ? QColor(Qt::black) : impresion::ColorSistema(kTituloInactivo);
    colores.setColor(QPalette::WindowText, texto);
    colores.setColor(QPalette::Disabled, QPalette::WindowText, texto);
    ui_->GrpBxPaginas->setPalette(colores);
    ui_->SpdBtnPropiedades->setVisible(impresora);
    Destino = i == 0 ? impresion::kDestinoPantalla : i == 1 ? impresion::kDestinoArchivo : impresion::kDestinoImpresora;
    if (impresora)
        ProbarCopias(impresion::Impresora(), i - kEntradasDocumento);
}

// The edits are enabled before the focus is requested because a disabled widget cannot take it;
// with another option chosen the focus stays where it was.
void TFrmSeleccionarImpresora::AllPagesRbClick() {
    const bool rango = ui_->RangeRb->isChecked();
    ui_->FromEdt->setEnabled(rango);
    ui_->ToEdt->setEnabled(rango);
    ui_->LblHasta->setEnabled(rango);
    ui_->FromEdt->setFocus();
}

// The whole text goes, not just the wrong character: "12a" becomes empty. Clearing emits
// textChanged again, and the pattern accepts the empty text, so the second call ends there.
void TFrmSeleccionarImpresora::FromEdtChange(QLineEdit* edit) {
    static const QRegularExpression kSoloDigitos(QStringLiteral("^[0-9]*$"));
    if (!kSoloDigitos.match(edit->text()).hasMatch())
        edit->clear();
}

// Runs when the edit loses focus, in report mode only, as document mode has no page count to
// compare with. With seven pages, an empty text becomes 1 and 9 becomes 7.
void TFrmSeleccionarImpresora::FromEdtExit() {
    if (ModoDocumento())
        return;
    if (ui_->FromEdt->text().isEmpty())
        ui_->FromEdt->setText(QStringLiteral("1"));
    else if (ui_->FromEdt->text().toInt() > paginasReporte_)
        ui_->FromEdt->setText(QString::number(paginasReporte_));
}

// Keeps the end of the range from falling below its start: with 5 in the first edit, an empty text
// or 3 becomes 5.
void TFrmSeleccionarImpresora::ToEdtExit() {
    const QString hasta = ui_->ToEdt->text();
    if (hasta.isEmpty() || hasta.toLongLong() < ui_->FromEdt->text().toLongLong())
        ui_->ToEdt->setText(ui_->FromEdt->text());
}

void TFrmSeleccionarImpresora::BitBtn3Click() {
    if (ModoDocumento()) {
        const int predeterminada = impresion::Impresora().IndicePredeterminada();
        // Without this check a missing default printer, index -1, would become list index 1 and
        // select "Archivo".
        if (predeterminada >= 0)
            ui_->cbPrinters->setCurrentIndex(predeterminada + kEntradasDocumento);
    } else {
        ui_->cbPrinters->setCurrentIndex(ImpresoraReporte().IndicePredeterminada());
    }
}

// Uses the list index directly as the printer index, which holds in report mode only. The printer
// is selected before the set-up dialog opens so that the dialog shows the one in the list; a
// cancelled dialog leaves the controls unchanged.
void TFrmSeleccionarImpresora::SpdBtnPropiedadesClick() {
    impresion::TImpresora& impresora = ImpresoraReporte();
    impresora.SeleccionarIndice(ui_->cbPrinters->currentIndex());
    impresion::TRangoPaginas rango{1, qMax(paginasReporte_, 1), 0, 0};
    if (ui_->RangeRb->isChecked()) {
        rango.desde = ui_->FromEdt->text().toInt();
        rango.hasta = ui_->ToEdt->text().toInt();
    }
    if (!impresora.MostrarAjustes(this, &rango))
        return;
    ui_->cbPrinters->setCurrentIndex(impresora.Indice());
    ui_->CopiesSe->setValue(impresora.Copias());
    // The range option is switched on only if the returned range differs from the edits. For seven
    // pages with the edits at 1 and 7, getting back 1 to 7 keeps the current option; getting back
    // 2 to 4 fills the edits and selects the range.
    if (rango.desde > 0 &&
        (QString::number(rango.desde) != ui_->FromEdt->text() || QString::number(rango.hasta) != ui_->ToEdt->text())) {
        ui_->FromEdt->setText(QString::number(rango.desde));
        ui_->ToEdt->setText(QString::number(rango.hasta));
        ui_->RangeRb->setChecked(true);
        AllPagesRbClick();
    }
}

void TFrmSeleccionarImpresora::SpdBtnPropiedadesClick2() {
    const int i = ui_->cbPrinters->currentIndex();
    if (i < kEntradasDocumento)
        return;
    // The set-up dialog shows the printer chosen in the list; cancelled,
    // the program's current printer stays the one it was.
    impresion::TImpresora& impresora = impresion::Impresora();
    // The current index must be read before the next line replaces it, or there would be nothing
    // to go back to on cancelling.
    const int anterior = impresora.Indice();
    impresora.SeleccionarIndice(i - kEntradasDocumento);
    if (impresora.MostrarAjustes(this))
        ui_->cbPrinters->setCurrentIndex(impresora.Indice() + kEntradasDocumento);
    else
        impresora.SeleccionarIndice(anterior);
}

// Copies the controls to the result fields before closing. In report mode the printer is not
// selected here; the caller gets it as Indice.
void TFrmSeleccionarImpresora::BtnAceptarClick() {
    Indice = ui_->cbPrinters->currentIndex();
    Copias = ui_->CopiesSe->value();
    if (ModoDocumento() && Indice >= kEntradasDocumento) {
        // The printer of that name becomes the program's current printer
        // with the copies asked; the screen and the file leave it as it is.
        impresion::TImpresora& impresora = impresion::Impresora();
        // The printer is looked up again by name, so the result does not depend on the list still
        // having the order it had when shown. A name no longer found leaves the current printer
        // and its copies alone.
        const int indice = int(impresora.Impresoras().indexOf(ui_->cbPrinters->currentText()));
        if (indice >= 0) {
            impresora.SeleccionarIndice(indice);
            impresora.SetCopias(Copias);
        }
    }
    if (ui_->RangeRb->isChecked()) {
        DesdePagina = ui_->FromEdt->text().toInt();
        HastaPagina = ui_->ToEdt->text().toInt();
    } else {
        // Zeros are stored for the current-page option as well as for all pages; the caller tells
        // them apart with PaginaActual().
        DesdePagina = HastaPagina = 0;
    }
    accept();
}

// Enter moves to the next control, where QDialog would by default press the default button and
// close the dialog.
void TFrmSeleccionarImpresora::keyPressEvent(QKeyEvent* evento) {
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(evento);
    }
}

bool TFrmSeleccionarImpresora::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::FocusOut) {
        if (objeto == ui_->FromEdt)
            FromEdtExit();
        else if (objeto == ui_->ToEdt)
            ToEdtExit();
    }
    // The event is passed on after the correction, so the edits still do their own focus handling.
    return QDialog::eventFilter(objeto, evento);
}

QComboBox* TFrmSeleccionarImpresora::cbPrinters() const { return ui_->cbPrinters; }
QToolButton* TFrmSeleccionarImpresora::SpdBtnPropiedades() const { return ui_->SpdBtnPropiedades; }
QLabel* TFrmSeleccionarImpresora::StatusLbl() const { return ui_->StatusLbl; }
QPushButton* TFrmSeleccionarImpresora::BitBtn3() const { return ui_->BitBtn3; }
QGroupBox* TFrmSeleccionarImpresora::GrpBxPaginas() const { return ui_->GrpBxPaginas; }
QRadioButton* TFrmSeleccionarImpresora::AllPagesRb() const { return ui_->AllPagesRb; }
QRadioButton* TFrmSeleccionarImpresora::RangeRb() const { return ui_->RangeRb; }
QRadioButton* TFrmSeleccionarImpresora::ActualRb() const { return ui_->ActualRb; }
QLineEdit* TFrmSeleccionarImpresora::FromEdt() const { return ui_->FromEdt; }
QLineEdit* TFrmSeleccionarImpresora::ToEdt() const { return ui_->ToEdt; }
QLabel* TFrmSeleccionarImpresora::LblHasta() const { return ui_->LblHasta; }
QLabel* TFrmSeleccionarImpresora::LblCopias() const { return ui_->LblCopias; }
QSpinBox* TFrmSeleccionarImpresora::CopiesSe() const { return ui_->CopiesSe; }
QGroupBox* TFrmSeleccionarImpresora::GroupBox1() const { return ui_->GroupBox1; }
QCheckBox* TFrmSeleccionarImpresora::ChkBxFormasContinuas() const { return ui_->ChkBxFormasContinuas; }
QCheckBox* TFrmSeleccionarImpresora::ChkBxHorizontal() const { return ui_->ChkBxHorizontal; }
QPushButton* TFrmSeleccionarImpresora::BtnAceptar() const { return ui_->BtnAceptar; }
QPushButton* TFrmSeleccionarImpresora::BtnCancelar() const { return ui_->BtnCancelar; }

// ---- TfrmSelectPrinter --------------------------------------------------------------

TfrmSelectPrinter::TfrmSelectPrinter(QWidget* propietario) : TFrmSeleccionarImpresora(propietario) {
    // Must come before the first show, since the show event and the handlers read the mode from
    // Tag. The lines below undo the white tool window that the base constructor has already set
    // up.
    Tag = 0;
    // A plain dialog.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(false);
    setPalette(QPalette());
    setWindowTitle(QStringLiteral("Seleccion de impresora"));
    BtnAceptar()->setText(QStringLiteral("&Aceptar"));
    BtnCancelar()->setText(QStringLiteral("&Cancelar"));
    LblHasta()->setText(QStringLiteral("&hasta"));
}

// ---- The output choice of the stored-layout documents ---------------------------------

void InstalarSeleccionarImpresora() {
    // The function installed here builds a new dialog for each request, so no choice carries over
    // from the previous one through the dialog. On cancelling it returns false with salida
    // untouched. The printer and copies are not part of salida: accepting has already set them on
    // the program's printer.
    impresion::InstalarElegirSalida([](impresion::TSalidaImpresion& salida) {
        TFrmSeleccionarImpresora dialogo(plataforma::VentanaActiva());
        dialogo.Tag = 1;
        dialogo.UsarAjustesImpresora();
        dialogo.MostrarFormasContinuas(true);
        dialogo.GrpBxPaginas()->setEnabled(false);
        if (dialogo.exec() != QDialog::Accepted)
            return false;
        salida.formaContinua = dialogo.FormasContinuas();
        salida.horizontal = dialogo.Horizontal();
        salida.destino = dialogo.Destino;
        return true;
    });
}
