/*
 * Shows a rendered document in a window where the user pages, zooms, searches, prints and saves
 * it. The pages live in documento_, and when the renderer finishes them its OnTerminado callback
 * fills in the paper size and shows page 1; paging, printing and saving do nothing until
 * Terminado() holds. Buttons, keys and wheel all change the page through MostrarPagina, which
 * keeps actual_ (counted from 1, with 0 for no page). Every layout and zoom step ends in
 * ColocarPaintBox, and the sheet widget asks the window for the current page each time it paints.
 * InstalarPrintPreview hands the print layer the factory through which it makes these windows.
 */
#include "printing/UntPrintPreview.h"

#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/DialogoQt.h"
#include "platform/Procesos.h"
#include "printing/UntImpresorFormas.h"

#include "ui_DlgImprimirPaginas.h"
#include "ui_UntPrintPreview.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The save dialog's types, in their order; each caption is followed by its
// pattern, which the dialog hides. The PDF is the one offered first.
const QStringList& FiltrosGrabar() {
    // Static, so each call returns the same list: SaveBtnClick takes begin() and end() from
    // separate calls and subtracts them to get an index.
    static const QStringList filtros = {
        QStringLiteral("Imagen (*.jpg) (*.jpg)"), QStringLiteral("Documento Quorvi Jq (*.djq) (*.djq)"),
        QStringLiteral("Documento PDF (*.pdf) (*.pdf)"), QStringLiteral("Todos los archivos (*.*) (*)")};
    return filtros;
}
// Position of the PDF type in FiltrosGrabar and in kExtensionesGrabar, and also a case of the
// switch in SaveBtnClick. Moving a type means changing all three together.
constexpr int kFiltroPdf = 2;
const QStringList kExtensionesGrabar = {QStringLiteral("jpg"), QStringLiteral("djq"), QStringLiteral("pdf"), QString()};

// A magnifier with a plus or a minus: the zoom cursors.
QCursor CursorLupa(bool acercar) {
    QPixmap imagen(32, 32);
    imagen.fill(Qt::transparent);
    {
        // The painter lives in a block of its own so that it has finished with the pixmap before
        // the cursor is built from it.
        QPainter p(&imagen);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(2, 2, 18, 18));
        p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 18), QPointF(29, 29));
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(7, 11), QPointF(15, 11));
        if (acercar)
            p.drawLine(QPointF(11, 7), QPointF(11, 15));
    }
    // The hot spot is the centre of the lens: the circle starts at 2 and is 18 wide, so its middle
    // is 2 + 9 = 11 both ways.
    return QCursor(imagen, 11, 11);
}

}  // namespace

// ---- The print dialog ----------------------------------------------------------------------

TDlgImprimirPaginas::TDlgImprimirPaginas(int paginas, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TDlgImprimirPaginas>()) {
    ui_->setupUi(this);
    const impresion::TImpresora& impresora = impresion::Impresora();
    ui_->CmbImpresora->addItems(impresora.Impresoras());
    ui_->CmbImpresora->setCurrentIndex(impresora.Indice());
    for (QSpinBox* caja : {ui_->EdtDesde, ui_->EdtHasta}) {
        // A document of 0 pages still gets the valid range 1 to 1.
        caja->setRange(1, std::max(paginas, 1));
        // Touching either page number selects the page range option, so the user need not tick it
        // first.
        connect(caja, &QSpinBox::valueChanged, ui_->RbPaginas, [this] { ui_->RbPaginas->setChecked(true); });
    }
    ui_->EdtHasta->setValue(paginas);
    // Must come after setValue above: that call can emit valueChanged, which ticks RbPaginas, and
    // the dialog would then open on a range instead of on all pages.
    ui_->RbTodas->setChecked(true);
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the generated
// header is included in this file.
TDlgImprimirPaginas::~TDlgImprimirPaginas() = default;

bool TDlgImprimirPaginas::Todas() const { return ui_->RbTodas->isChecked(); }
int TDlgImprimirPaginas::Desde() const { return ui_->EdtDesde->value(); }
int TDlgImprimirPaginas::Hasta() const { return ui_->EdtHasta->value(); }
// A position in the list taken from Impresoras(), as SeleccionarIndice gets it in PrintBtnClick;
// Qt gives -1 when no row is selected.
int TDlgImprimirPaginas::Impresora() const { return ui_->CmbImpresora->currentIndex(); }

// ---- The paint box ---------------------------------------------------------------------------

class TPrintpreview::TPaintBox : public QWidget {
public:
    // The sheet of paper on screen. It keeps no page of its own, only a pointer back to the
    // window, so a page turn needs no more than an update().
    TPaintBox(TPrintpreview* vista, QWidget* padre) : QWidget(padre), vista_(vista) {
        setObjectName(QStringLiteral("PaintBox1"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        // The outline of a rectangle drawn with a one pixel pen falls one pixel beyond its right
        // and bottom sides; shrinking it by one keeps the border inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // The page is painted to the widget's whole rectangle, so zooming is nothing but resizing
        // this widget.
        vista_->Documento().PintarPagina(p, vista_->PaginaActual(), rect());
    }
    void mousePressEvent(QMouseEvent* evento) override {
        if (evento->button() == Qt::LeftButton)
            vista_->PaintBox1Click();
    }

private:
    TPrintpreview* vista_;
};

// ---- The preview -----------------------------------------------------------------------------

TPrintpreview::TPrintpreview(QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TPrintpreview>()),
      saveDialog_(new QFileDialog(this)) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Created after setupUi, since Contenido does not exist before it, and ahead of the first
    // layout and the zoom handlers, which use it.
    paintBox_ = new TPaintBox(this, ui_->Contenido);

    const struct {
        QToolButton* boton;
        QStyle::StandardPixmap icono;
    } iconos[] = {{ui_->PriorBtn, QStyle::SP_ArrowLeft},
                  {ui_->NextBtn, QStyle::SP_ArrowRight},
                  {ui_->PageWidthBtn, QStyle::SP_TitleBarMaxButton},
                  {ui_->FullPageBtn, QStyle::SP_TitleBarNormalButton},
                  {ui_->SpdCalculadora, QStyle::SP_ComputerIcon},
                  {ui_->PrintBtn, QStyle::SP_FileDialogDetailedView},
                  {ui_->SaveBtn, QStyle::SP_DialogSaveButton},
                  {ui_->SpdBuscar, QStyle::SP_FileDialogContentsView},
                  {ui_->SpdSalir, QStyle::SP_DialogCloseButton}};
    for (const auto& i : iconos)
        i.boton->setIcon(style()->standardIcon(i.icono));

    connect(ui_->PriorBtn, &QToolButton::clicked, this, &TPrintpreview::PriorBtnClick);
    connect(ui_->NextBtn, &QToolButton::clicked, this, &TPrintpreview::NextBtnClick);
    connect(ui_->PageWidthBtn, &QToolButton::clicked, this, &TPrintpreview::PageWidthBtnClick);
    connect(ui_->FullPageBtn, &QToolButton::clicked, this, &TPrintpreview::FullPageBtnClick);
    connect(ui_->SpdCalculadora, &QToolButton::clicked, this, &TPrintpreview::SpdCalculadoraClick);
    connect(ui_->PrintBtn, &QToolButton::clicked, this, &TPrintpreview::PrintBtnClick);
    connect(ui_->SaveBtn, &QToolButton::clicked, this, &TPrintpreview::SaveBtnClick);
    connect(ui_->SpdBuscar, &QToolButton::clicked, this, &TPrintpreview::SpdBuscarClick);
    connect(ui_->SpdSalir, &QToolButton::clicked, this, &TPrintpreview::SpdSalirClick);
    // The two zoom buttons: pressing one releases the other; both may be up.
    for (auto [boton, otro, acercar] :
         {std::tuple{ui_->SpdZoomIn, ui_->SpdZoomOut, true}, std::tuple{ui_->SpdZoomOut, ui_->SpdZoomIn, false}})
        connect(boton, &QToolButton::toggled, this, [this, otro, acercar](bool abajo) {
            // Releasing the other button runs its own handler at once. That handler sees this
            // button down and leaves the cursor alone, so the cursor set next is the one that
            // stays.
            if (abajo)
                otro->setChecked(false);
            if (abajo)
                paintBox_->setCursor(CursorLupa(acercar));
            else if (!otro->isChecked())
                paintBox_->unsetCursor();
        });

    ui_->LblBuscar->hide();
    ui_->EdtBusqueda->hide();
    // These three filters feed eventFilter: keys typed in the search box, keys pressed with the
    // focus on the scroll box, and the wheel, which Qt delivers to the viewport rather than to the
    // scroll box.
    ui_->EdtBusqueda->installEventFilter(this);
    ui_->ScrollBox1->installEventFilter(this);
    ui_->ScrollBox1->viewport()->installEventFilter(this);
    ui_->ScrollBox1->setFocus();

    saveDialog_->setObjectName(QStringLiteral("SaveDialog"));
    saveDialog_->setWindowTitle(kTituloGrabar);
    saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog_->setFileMode(QFileDialog::AnyFile);
    // With HideNameFilterDetails the dialog drops the last pattern of each type, which is why the
    // captions carry theirs twice: "Imagen (*.jpg) (*.jpg)" is shown as "Imagen (*.jpg)".
    saveDialog_->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    saveDialog_->setNameFilters(FiltrosGrabar());

    // The renderer finishes the document through the page store.
    documento_.OnTerminado = [this] { DocumentoTerminado(); };
    FullPageBtnClick();
    // Page 0 is out of range, so this call only sets the paging buttons from actual_.
    MostrarPagina(0);
}

// The printer object is shared with the rest of the program, so a job still open must not outlive
// the window that started it.
TPrintpreview::~TPrintpreview() { impresion::Impresora().AbortarTrabajo(); }

QWidget* TPrintpreview::PaintBox1() const { return paintBox_; }
QScrollArea* TPrintpreview::ScrollBox1() const { return ui_->ScrollBox1; }
QLabel* TPrintpreview::LblEstado() const { return ui_->LblEstado; }
QLabel* TPrintpreview::LblPapel() const { return ui_->LblPapel; }
QLineEdit* TPrintpreview::EdtBusqueda() const { return ui_->EdtBusqueda; }
// Looks the button up by its object name in the form; null when no button has that name.
QToolButton* TPrintpreview::Boton(const char* nombre) const { return findChild<QToolButton*>(QLatin1String(nombre)); }

// The paper size in the document's own units. Until the document has one, the PDF writer's paper
// stands in, because the layout methods divide by this width and height.
QSize TPrintpreview::Papel() const {
    const QSize papel = documento_.Medidas().papel;
    return papel.isEmpty() ? impresion::MedidasEscritorPdf().papel : papel;
}

void TPrintpreview::DocumentoTerminado() {
    const QSize papel = Papel();
    ui_->LblPapel->setText(QStringLiteral("Tamaño del Papel %1 X %2").arg(papel.width()).arg(papel.height()));
    // Cleared first because MostrarPagina leaves actual_ alone when it refuses a page: a document
    // without pages then ends on 0 and not on an earlier document's page.
    actual_ = 0;
    MostrarPagina(1);
}

int TPrintpreview::ShowModal() {
    // Above the screen that printed (the till's stay on top), as a window of
    // it only while shown: its owner is whoever made it.
    const bool sinPadre = !parentWidget();
    ColocarSobreVentanaActiva(*this);
    const int resultado = exec();
    if (sinPadre && parentWidget())
        setParent(nullptr, windowFlags() & ~Qt::WindowStaysOnTopHint);
    return resultado;
}

void TPrintpreview::showEvent(QShowEvent* evento) {
    // Set at each show because the document gets its name after the window is constructed.
    setWindowTitle(QStringLiteral("Quorvi POS - ") + documento_.Archivo);
    QDialog::showEvent(evento);
}

// Keeps the sheet where it is and at its zoom; only Contenido is measured again against the new
// viewport.
void TPrintpreview::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    if (ui_->Contenido->size() != paintBox_->size())
        ColocarPaintBox(paintBox_->geometry());
}

void TPrintpreview::MostrarPagina(int n) {
    const int total = documento_.NumeroPaginas();
    // A number outside 1 to total, or an unfinished document, leaves the current page as it was.
    // Callers can therefore ask for actual_ - 1 or actual_ + 1 without checking.
    if (n >= 1 && n <= total && documento_.Terminado()) {
        actual_ = n;
        ui_->LblEstado->setText(QStringLiteral("Página %1 de %2").arg(n).arg(total));
    }
    ui_->PriorBtn->setEnabled(actual_ >= 2);
    ui_->NextBtn->setEnabled(actual_ >= 1 && actual_ < total);
    paintBox_->update();
}

// ---- Layouts of the page ----

void TPrintpreview::ColocarPaintBox(const QRect& area) {
    paintBox_->setGeometry(area);
    const QSize vista = ui_->ScrollBox1->viewport()->size();
    // Contenido fills at least the viewport and leaves a margin of about 15 pixels past the sheet.
    // A sheet at left 15 and 600 wide has right() = 614, so the content is at least 629 wide.
    ui_->Contenido->resize(std::max(vista.width(), area.right() + 15), std::max(vista.height(), area.bottom() + 15));
    paintBox_->update();
}

void TPrintpreview::FullPageBtnClick() {
    const QSize papel = Papel();
    const int alto = ui_->ScrollBox1->height() - 30;
    // Height rules and width follows the paper's proportion. Paper of 5100 x 6600 at a height of
    // 970 gives 5100 * 970 / 6600 = 749; in a window 1280 wide the sheet starts at (1280 - 749) /
    // 2 = 265. The product is taken in 64 bits so large dot counts cannot overflow.
    const int ancho = int(qint64(papel.width()) * alto / papel.height());
    ColocarPaintBox(QRect((width() - ancho) / 2, 15, ancho, alto));
}

void TPrintpreview::PageWidthBtnClick() {
    const QSize papel = Papel();
    // Here width rules: a window 1280 wide gives a sheet of 1235, and paper of 5100 x 6600 makes
    // it 6600 * 1235 / 5100 = 1598 high, to be scrolled.
    const int ancho = width() - 45;
    const int alto = int(qint64(papel.height()) * ancho / papel.width());
    ColocarPaintBox(QRect(15, ui_->ToolBar->height() + 15, ancho, alto));
}

void TPrintpreview::PaintBox1Click() {
    const bool acercar = ui_->SpdZoomIn->isChecked();
    if (!acercar && !ui_->SpdZoomOut->isChecked())
        return;
    QRect r = paintBox_->geometry();
    // One step is half of 35% of the current size: a sheet 1000 wide changes by 350 / 2 = 175.
    const int dx = int(std::trunc(r.width() * 0.35)) / 2;
    const int dy = int(std::trunc(r.height() * 0.35)) / 2;
    if (acercar) {
        // Moving the corner back by half the step grows the sheet about its centre: from left 200
        // and width 1000 to left 113 and width 1175. The corner stops at 1, since anything at
        // negative coordinates could not be scrolled to.
        r = QRect(std::max(1, r.left() - dx / 2), std::max(1, r.top() - dy / 2), r.width() + dx, r.height() + dy);
    } else {
        r.setSize(QSize(std::max(1, r.width() - dx), std::max(1, r.height() - dy)));
        const QSize vista = ui_->ScrollBox1->viewport()->size();
        // Shrinking keeps the top left corner until the sheet fits the viewport both ways; from
        // then on it is centred.
        if (r.width() < vista.width() && r.height() < vista.height())
            r.moveTo((vista.width() - r.width()) / 2, (vista.height() - r.height()) / 2);
    }
    ColocarPaintBox(r);
}

// ---- Paging, keys and wheel ----

void TPrintpreview::PriorBtnClick() { MostrarPagina(actual_ - 1); }
void TPrintpreview::NextBtnClick() { MostrarPagina(actual_ + 1); }

bool TPrintpreview::EnElTope() const {
    const QScrollBar* barra = ui_->ScrollBox1->verticalScrollBar();
    return barra->value() <= barra->minimum();
}

// When the whole sheet fits, the bar's minimum and maximum are equal, so EnElTope and EnElFondo
// both hold and the first key or wheel step turns the page.
bool TPrintpreview::EnElFondo() const {
    const QScrollBar* barra = ui_->ScrollBox1->verticalScrollBar();
    return barra->value() >= barra->maximum();
}

void TPrintpreview::Desplazar(int pixeles) {
    QScrollBar* barra = ui_->ScrollBox1->verticalScrollBar();
    // The scroll bar limits the value to its range, so callers may pass steps larger than what is
    // left.
    barra->setValue(barra->value() + pixeles);
}

// With alFinal the previous page opens at its bottom, so scrolling upwards reads on without a
// jump.
void TPrintpreview::IrAnterior(bool alFinal) {
    MostrarPagina(actual_ - 1);
    QScrollBar* barra = ui_->ScrollBox1->verticalScrollBar();
    barra->setValue(alFinal ? barra->maximum() : barra->minimum());
}

void TPrintpreview::IrSiguiente() {
    MostrarPagina(actual_ + 1);
    ui_->ScrollBox1->verticalScrollBar()->setValue(ui_->ScrollBox1->verticalScrollBar()->minimum());
}

// Returns true when the key was used, which stops it there; false lets the focused widget or
// QDialog handle it.
bool TPrintpreview::FormKeyDown(QKeyEvent* evento) {
    const bool ctrl = evento->modifiers() & Qt::ControlModifier;
    const int paso = QApplication::wheelScrollLines() * documento_.Medidas().puntosPorPulgadaY;
    switch (evento->key()) {
    // Handled here because QDialog's own Escape would reject the dialog without ending the print
    // job.
    case Qt::Key_Escape: SpdSalirClick(); return true;
    case Qt::Key_B:
        if (!ctrl)
            return false;
        // A click and not a direct call: it flips the button's checked state first, and
        // SpdBuscarClick reads that state.
        ui_->SpdBuscar->click();
        return true;
    case Qt::Key_End:
    case Qt::Key_Home:
        if (!ctrl)
            return false;
        MostrarPagina(evento->key() == Qt::Key_End ? documento_.NumeroPaginas() : 1);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_Up:
        // The page turns only from the top edge and when there is one before; otherwise the key
        // scrolls. Down and PageDown mirror this at the bottom edge.
        if (actual_ > 1 && EnElTope())
            IrAnterior(true);
        else
            Desplazar(evento->key() == Qt::Key_PageUp ? -paso : -10);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
        if (actual_ < documento_.NumeroPaginas() && EnElFondo())
            IrSiguiente();
        else
            Desplazar(evento->key() == Qt::Key_PageDown ? paso : 10);
        return true;
    default: return false;
    }
}

bool TPrintpreview::Rueda(int delta) {
    if (delta > 0 && actual_ > 1 && EnElTope())
        IrAnterior(true);
    else if (delta < 0 && actual_ < documento_.NumeroPaginas() && EnElFondo())
        IrSiguiente();
    else
        Desplazar(-delta);
    // Always taken, or the scroll area would scroll a second time for the same event.
    return true;
}

void TPrintpreview::keyPressEvent(QKeyEvent* evento) {
    if (!FormKeyDown(evento))
        QDialog::keyPressEvent(evento);
}

bool TPrintpreview::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->EdtBusqueda && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Escape) {
            // setChecked does not emit clicked, so the slot is called by hand to hide the box and
            // return the focus.
            ui_->SpdBuscar->setChecked(false);
            SpdBuscarClick();
            return true;
        }
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Buscar();
            // Consumed so that Enter does not go on to QDialog, which could press its default
            // button.
            return true;
        }
        // Other keys stay with the edit box, so Home, End and the arrows move in the text and not
        // through the pages.
        return false;
    }
    if (objeto == ui_->ScrollBox1 && evento->type() == QEvent::KeyPress)
        return FormKeyDown(static_cast<QKeyEvent*>(evento));
    if (objeto == ui_->ScrollBox1->viewport() && evento->type() == QEvent::Wheel)
        return Rueda(static_cast<QWheelEvent*>(evento)->angleDelta().y());
    return QDialog::eventFilter(objeto, evento);
}

// ---- Search ----

void TPrintpreview::SpdBuscarClick() {
    const bool abajo = ui_->SpdBuscar->isChecked();
    ui_->LblBuscar->setVisible(abajo);
    ui_->EdtBusqueda->setVisible(abajo);
    if (abajo)
        ui_->EdtBusqueda->setFocus();
    else
        ui_->ScrollBox1->setFocus();
}

void TPrintpreview::Buscar() {
    // The search box closes only on a match; without one it stays open with its text for another
    // try.
    if (documento_.Buscar(ui_->EdtBusqueda->text()) > 0) {
        ui_->SpdBuscar->setChecked(false);
        SpdBuscarClick();
    }
    paintBox_->update();
}

// ---- Calculator, printing, saving, leaving ----

void TPrintpreview::SpdCalculadoraClick() {
    try {
        plataforma::AbrirCalculadora(LeerRutasPos().Programa);
    } catch (const plataforma::Error& e) {
        // Errors are shown here because an exception must not escape from a slot into Qt's event
        // loop.
        MostrarError(e);
    }
}

void TPrintpreview::Anunciar(const QString& texto) {
    ui_->LblEstado->setText(texto);
    // setText only schedules a paint, and the event loop does not run while the pages are being
    // printed; repaint shows the progress at once.
    ui_->LblEstado->repaint();
}

void TPrintpreview::PrintBtnClick() {
    if (!documento_.Terminado())
        return;
    impresion::Impresora().AbortarTrabajo();
    TDlgImprimirPaginas dialogo(documento_.NumeroPaginas(), this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    // The printer must be selected before Imprimir, which takes no printer of its own.
    impresion::Impresora().SeleccionarIndice(dialogo.Impresora());
    Imprimir(dialogo.Todas(), dialogo.Desde(), dialogo.Hasta());
}

void TPrintpreview::Imprimir(bool todas, int desde, int hasta) {
    const QSize tamano = documento_.TamanoPagina();
    if (!tamano.isEmpty())
        documento_.AsignarTamanoPagina(tamano.width(), tamano.height());
    const auto anunciar = [this](const QString& texto) { Anunciar(texto); };
    // The progress messages overwrite the status label, so its text is kept to be put back after a
    // full print or an error; a range ends on MostrarPagina, which writes the label anew.
    const QString anterior = ui_->LblEstado->text();
    try {
        if (todas) {
            documento_.ImprimirTodas(anunciar);
            ui_->LblEstado->setText(anterior);
        } else if (const int ultima = documento_.ImprimirRango(desde, hasta, anunciar); ultima > 0) {
            MostrarPagina(ultima);
        }
    } catch (const plataforma::Error& e) {
        ui_->LblEstado->setText(anterior);
        MostrarError(e);
    }
}

void TPrintpreview::SaveBtnClick() {
    if (!documento_.Terminado())
        return;
    // The program's output folder when it has one (the till's), else the
    // back office's program folder.
    QString carpeta = QFileInfo::exists(impresion::CarpetaSalida()) ? impresion::CarpetaSalida() : QString();
    if (carpeta.isEmpty())
        try {
            carpeta = LeerRutasPos().Programa;
        } catch (const plataforma::Error&) {
            // Without the install key the dialog starts where it stands.
        }
    if (!carpeta.isEmpty())
        saveDialog_->setDirectory(carpeta);
    saveDialog_->selectNameFilter(FiltrosGrabar().at(kFiltroPdf));
    saveDialog_->selectFile(documento_.Archivo);
    if (saveDialog_->exec() != QDialog::Accepted || saveDialog_->selectedFiles().isEmpty())
        return;
    // The dialog names the chosen type by its caption alone (its pattern hidden).
    const QString elegido = saveDialog_->selectedNameFilter();
    // The dialog may return the caption without its hidden pattern: "Documento PDF (*.pdf)" plus "
    // (" is the start of "Documento PDF (*.pdf) (*.pdf)", which gives index 2.
    const auto filtro = std::find_if(FiltrosGrabar().begin(), FiltrosGrabar().end(), [&](const QString& f) {
        return f == elegido || f.startsWith(elegido + QStringLiteral(" ("));
    });
    const qsizetype tipo = filtro == FiltrosGrabar().end() ? -1 : filtro - FiltrosGrabar().begin();
    QString archivo = saveDialog_->selectedFiles().constFirst();
    // The test for -1 comes first because at() must not be called with a negative index.
    if (tipo < 0 || kExtensionesGrabar.at(tipo).isEmpty())
        return;
    // Only a name without a suffix gets one: "factura" saved as PDF becomes "factura.pdf", while
    // "factura.v2" stays as typed. The chosen type, not the suffix, decides the format written.
    if (QFileInfo(archivo).suffix().isEmpty())
        archivo += u'.' + kExtensionesGrabar.at(tipo);
    try {
        switch (tipo) {
        // The image is asked for at the sheet's present size on screen, so the zoom in use counts.
        case 0: documento_.SalvarJpg(archivo, paintBox_->size()); break;
        case 1: documento_.SalvarDjq(archivo); break;
        case kFiltroPdf: documento_.SalvarPdf(archivo); break;
        }
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

void TPrintpreview::SpdSalirClick() {
    impresion::Impresora().AbortarTrabajo();
    done(QDialog::Accepted);
}

void InstalarPrintPreview() {
    // Only the factory is stored here; each call to it builds a new window that belongs to the
    // caller, so no widget is made at installation.
    impresion::InstalarVistaPrevia([] { return std::make_unique<TPrintpreview>(); });
}
