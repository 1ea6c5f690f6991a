/*
 * Shows a report page by page in a dialog, with zoom, thumbnails, text search, printing, saving,
 * mailing and an archive of earlier reports. The window shares the page store with its maker and
 * draws from it on each repaint, so moving to another page means changing the page number and
 * asking for an update. Toolbar clicks, keys and the wheel end in the same handlers, and page
 * moves go through IrAPagina. A report may still be in progress when the window opens: its end
 * callback then fills the status, the thumbnails and the first page, and until that moment the
 * window refuses to close.
 */
#include "printing/UntPsPreviewInformes.h"

#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/Procesos.h"
#include "printing/HistorialInformes.h"
#include "printing/UntPsCorreo.h"
#include "printing/UntSeleccionarImpresora.h"
#include "printing/UntSendMail.h"

#include "ui_UntPsPreviewInformes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace {

using impresion::FormatoInforme;

// The toolbar in its order from the left; the search label and edit follow.
constexpr const char* kBotones[] = {
    "SpdBorrarHistorial", "SpdMiniatura",  "ImgAbrir",   "ImgSalvar", "ImgImprimir", "ImgHistorial",   "ImgZoomOut",
    "ImgZoomIn",          "ImgRetroceder", "ImgAvanzar", "ImgBuscar", "ImgMail",     "ImgCalculadora", "ImgSalir"};
constexpr int kSeparacionBotones = 8;
// Pixels per inch of a page at zoom 100; TamanoPagina converts printer dots to screen pixels with
// it.
constexpr int kPixelesPantalla = 96;
// Also put back by ImgMailClick, which borrows the save dialog under another title.
const QString kTituloSalvar = QStringLiteral("Salvar el informe: ");

// The plain box of the preview's own notices.
void Aviso(const QString& texto) { MensajeDlg(texto, QString(), mtCustom, mbOK); }

}  // namespace

// ---- The page shown ----------------------------------------------------------------------------

class TFrmPreviewQuorvi::TVistaPagina : public QWidget {
public:
    TVistaPagina(TFrmPreviewQuorvi* vista, QWidget* padre) : QWidget(padre), vista_(vista) {
        setObjectName(QStringLiteral("PaginaInforme"));
    }

protected:
    // Nothing is cached here: the page is drawn again from the report with the window's current
    // page number, so callers change that number first and then call update().
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::darkGray);
        // drawRect with a thin pen reaches one pixel past the right and bottom of its rectangle;
        // without the -1 those two edges would fall outside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        vista_->Informe().PintarPagina(p, vista_->PaginaActual(), rect());
    }

private:
    // Not owned. The window is an ancestor of this widget and deletes it.
    TFrmPreviewQuorvi* vista_;
};

// A thumbnail: the page centred in its cell, its number at the corner.
class TFrmPreviewQuorvi::TDelegadoMiniatura : public QStyledItemDelegate {
public:
    TDelegadoMiniatura(TFrmPreviewQuorvi* vista) : QStyledItemDelegate(vista), vista_(vista) {}
    // Row 0 stands for page 1. The cells hold no items: the picture comes straight from the
    // report, and a row whose page is not ready shows just its background and number.
    void paint(QPainter* p, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
        const bool elegida = opcion.state & QStyle::State_Selected;
        const QRect celda = opcion.rect;
        p->fillRect(celda, opcion.palette.color(elegida ? QPalette::Highlight : QPalette::Button));
        const int n = indice.row() + 1;
        const impresion::TDocumentoPaginas& informe = vista_->Informe();
        if (informe.Terminado() && n <= informe.NumeroPaginas()) {
            const QSize papel = informe.Medidas().papel;
            const int ancho = celda.width() - 30;
            const int alto = celda.height() - 20;
            // The sheet keeps 10 pixels free above and below, and its width follows from the
            // height and the paper's proportions. With a cell 220 high the sheet is 200 high, and
            // paper of 2550 by 3300 dots gives a width of 155. The width is held to the cell's
            // less 30, and a paper without size takes that full width.
            int w = ancho;
            if (papel.width() > 0 && papel.height() > 0)
                w = std::min(ancho, int(std::lround(double(alto) * papel.width() / papel.height())));
            const QRect hoja(celda.left() + (celda.width() - w) / 2, celda.top() + 10, w, alto);
            p->fillRect(hoja, Qt::white);
            informe.PintarPagina(*p, n, hoja, false);
            p->setPen(Qt::gray);
            p->drawRect(hoja.adjusted(0, 0, -1, -1));
        }
        p->setPen(opcion.palette.color(elegida ? QPalette::HighlightedText : QPalette::ButtonText));
        p->drawText(celda.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(n));
    }

private:
    TFrmPreviewQuorvi* vista_;
};

// ---- Construction ---------------------------------------------------------------------------

TFrmPreviewQuorvi::TFrmPreviewQuorvi(QWidget* owner, std::shared_ptr<impresion::TDocumentoPaginas> informe,
                                     const TDatosInforme& datos, const TContextoInformes& contexto)
    : QDialog(owner),
      ui_(std::make_unique<Ui::TFrmPreviewQuorvi>()),
      informe_(informe ? std::move(informe) : std::make_shared<impresion::TDocumentoPaginas>()),
      datos_(datos),
      contexto_(contexto),
      svDlgInforme_(new QFileDialog(this)),
      opDlgInforme_(new QFileDialog(this)) {
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Must follow setupUi, which creates the Contenido widget that holds the page.
    vista_ = new TVistaPagina(this, ui_->Contenido);

    // Each toolbar button: its picture and its handler.
    const struct {
        const char* boton;
        QStyle::StandardPixmap icono;
        void (TFrmPreviewQuorvi::*accion)();
    } botones[] = {{"SpdBorrarHistorial", QStyle::SP_TrashIcon, &TFrmPreviewQuorvi::SpdBorrarHistorialClick},
                   {"SpdMiniatura", QStyle::SP_FileDialogListView, &TFrmPreviewQuorvi::SpdMiniaturaClick},
                   {"ImgAbrir", QStyle::SP_DialogOpenButton, &TFrmPreviewQuorvi::ImgAbrirClick},
                   {"ImgSalvar", QStyle::SP_DialogSaveButton, &TFrmPreviewQuorvi::ImgSalvarClick},
                   {"ImgImprimir", QStyle::SP_FileDialogDetailedView, &TFrmPreviewQuorvi::ImgImprimirClick},
                   {"ImgHistorial", QStyle::SP_DirHomeIcon, &TFrmPreviewQuorvi::ImgHistorialClick},
                   {"ImgZoomOut", QStyle::SP_ArrowDown, &TFrmPreviewQuorvi::ImgZoomOutClick},
                   {"ImgZoomIn", QStyle::SP_ArrowUp, &TFrmPreviewQuorvi::ImgZoomInClick},
                   {"ImgRetroceder", QStyle::SP_ArrowLeft, &TFrmPreviewQuorvi::ImgRetrocederClick},
                   {"ImgAvanzar", QStyle::SP_ArrowRight, &TFrmPreviewQuorvi::ImgAvanzarClick},
                   {"ImgBuscar", QStyle::SP_FileDialogContentsView, &TFrmPreviewQuorvi::ImgBuscarClick},
                   {"ImgMail", QStyle::SP_MessageBoxInformation, &TFrmPreviewQuorvi::ImgMailClick},
                   {"ImgCalculadora", QStyle::SP_ComputerIcon, &TFrmPreviewQuorvi::ImgCalculadoraClick},
                   {"ImgSalir", QStyle::SP_DialogCloseButton, &TFrmPreviewQuorvi::ImgSalirClick}};
    // The names must exist in the form: Boton returns null for an unknown one, and the result is
    // used here without a check.
    for (const auto& b : botones) {
        Boton(b.boton)->setIcon(style()->standardIcon(b.icono));
        connect(Boton(b.boton), &QToolButton::clicked, this, b.accion);
    }

    // Status bar: 0 progress and messages, 1 page position, 2 a text of the report.
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(ui_->StatusBar);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setMinimumWidth(i == 2 ? 300 : 160);
        // The third panel has stretch 1 and takes the width left over, while the first two stay at
        // their own size.
        ui_->StatusBar->addWidget(panel, i == 2 ? 1 : 0);
        paneles_ << panel;
    }
    progreso_ = new QProgressBar(paneles_[0]);
    progreso_->setObjectName(QStringLiteral("Progreso"));
    progreso_->setGeometry(2, 2, 100, 10);
    progreso_->setTextVisible(false);
    progreso_->hide();

    // Thumbnails, results and the history.
    ui_->ThumbGrid->setColumnCount(1);
    // The view does not take ownership of a delegate; this one is freed as a child of the window.
    ui_->ThumbGrid->setItemDelegate(new TDelegadoMiniatura(this));
    ui_->ThumbGrid->horizontalHeader()->setStretchLastSection(true);
    // Selecting a thumbnail turns to its page. IrAPagina selects the thumbnail in its turn, so
    // cambiandoMiniatura_ keeps that change from coming back here. A row of -1 means that the grid
    // has no current cell.
    connect(ui_->ThumbGrid, &QTableWidget::currentCellChanged, this, [this](int fila) {
        if (!cambiandoMiniatura_ && fila >= 0)
            IrAPagina(fila + 1);
    });
    // The filter watches the viewport's resize events, so the rows also follow a drag of the
    // splitter, which does not resize the window.
    ui_->ThumbGrid->viewport()->installEventFilter(this);
    // The middle part, the page, takes the extra width when the window grows.
    ui_->Divisor->setStretchFactor(1, 1);
    ui_->Divisor->setSizes({170, 800, 220});
    ui_->PnlPaginas->hide();
    MostrarResultados(false);
    connect(ui_->LstBxResultados, &QListWidget::itemDoubleClicked, this, &TFrmPreviewQuorvi::LstBxResultadosDblClick);
    ui_->LstBxResultados->installEventFilter(this);
    ui_->EdtBuscar->installEventFilter(this);
    ui_->QRPreview->installEventFilter(this);
    ui_->QRPreview->viewport()->installEventFilter(this);
    ui_->ThumbGrid->installEventFilter(this);
    ui_->CmbBxHistorial->installEventFilter(this);
    ui_->CmbBxHistorial->setEditable(false);
    // The activated signal comes from the user's choice and not from changes made in code, so
    // refilling the list never loads a report.
    connect(ui_->CmbBxHistorial, &QComboBox::activated, this, [this] { CmbBxHistorialSelect(); });
    // The popup's view is watched for its Show event, which is the moment to read the archive
    // again.
    ui_->CmbBxHistorial->view()->installEventFilter(this);

    // The dialogs.
    svDlgInforme_->setObjectName(QStringLiteral("SvDlgInforme"));
    svDlgInforme_->setWindowTitle(kTituloSalvar);
    svDlgInforme_->setAcceptMode(QFileDialog::AcceptSave);
    svDlgInforme_->setFileMode(QFileDialog::AnyFile);
    svDlgInforme_->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    svDlgInforme_->setNameFilters(impresion::FiltrosInforme());
    svDlgInforme_->setDefaultSuffix(QStringLiteral("QRP"));
    opDlgInforme_->setObjectName(QStringLiteral("OpDlgInforme"));
    opDlgInforme_->setWindowTitle(QStringLiteral("Abrir reporte"));
    opDlgInforme_->setAcceptMode(QFileDialog::AcceptOpen);
    opDlgInforme_->setFileMode(QFileDialog::AnyFile);
    opDlgInforme_->setOption(QFileDialog::DontUseNativeDialog);
    opDlgInforme_->setNameFilter(QStringLiteral("Archivo Quorvi (*.QRP)"));

    // The report: its title, its end.
    setWindowTitle(impresion::TituloVentanaInforme(QString(), informe_->Titulo));
    // The maker of the report may have set its own end callback: it is kept and runs before the
    // window's. The new callback holds a bare pointer to the window, which is why the destructor
    // has to remove it.
    auto anterior = informe_->OnTerminado;
    informe_->OnTerminado = [this, anterior] {
        if (anterior)
            anterior();
        InformeTerminado();
    };
    Boton("ImgImprimir")->setEnabled(informe_->Terminado());

    // Opening.
    ui_->LblBuscar->hide();
    ui_->EdtBuscar->hide();
    Boton("SpdBorrarHistorial")->hide();
    MostrarArchivador();
    AplicarZoom();
    // With a finished report the first page is shown now. Otherwise just the status is filled, and
    // InformeTerminado chooses the page when the report ends.
    if (informe_->Terminado() && informe_->NumeroPaginas() > 0)
        IrAPagina(1);
    else
        ActualizarEstado();
    ActualizarMiniaturas();
    ui_->QRPreview->setFocus();
}

TFrmPreviewQuorvi::~TFrmPreviewQuorvi() {
    // The page store may outlive the window: it no longer calls back here.
    informe_->OnTerminado = {};
}

// Finds a button by its object name among the window's descendants, null when there is none. The
// names in kBotones, in the constructor's table and in the form have to agree.
QToolButton* TFrmPreviewQuorvi::Boton(const char* nombre) const {
    return findChild<QToolButton*>(QLatin1String(nombre));
}
// An index out of range gives null instead of failing, because value() returns a default pointer.
QLabel* TFrmPreviewQuorvi::Panel(int n) const { return paneles_.value(n); }
QProgressBar* TFrmPreviewQuorvi::Progreso() const { return progreso_; }
QComboBox* TFrmPreviewQuorvi::CmbBxHistorial() const { return ui_->CmbBxHistorial; }
QLabel* TFrmPreviewQuorvi::LblBuscar() const { return ui_->LblBuscar; }
QLineEdit* TFrmPreviewQuorvi::EdtBuscar() const { return ui_->EdtBuscar; }
QListWidget* TFrmPreviewQuorvi::LstBxResultados() const { return ui_->LstBxResultados; }
QTableWidget* TFrmPreviewQuorvi::ThumbGrid() const { return ui_->ThumbGrid; }
QScrollArea* TFrmPreviewQuorvi::QRPreview() const { return ui_->QRPreview; }
QWidget* TFrmPreviewQuorvi::PnlBotones() const { return ui_->PnlBotones; }
QWidget* TFrmPreviewQuorvi::PnlPaginas() const { return ui_->PnlPaginas; }
QWidget* TFrmPreviewQuorvi::PnlResultados() const { return ui_->PnlResultados; }

// Sets the toolbar for the kind of report, which is judged by its title. The history combo and its
// delete button are shown for an archive, and the delete button works once an entry is chosen. It
// runs at opening and again each time the search is opened.
void TFrmPreviewQuorvi::MostrarArchivador() {
    archivador_ = impresion::EsArchivador(informe_->Titulo);
    ui_->CmbBxHistorial->setVisible(archivador_);
    Boton("SpdBorrarHistorial")->setVisible(archivador_);
    Boton("SpdBorrarHistorial")->setEnabled(archivador_ && !ui_->CmbBxHistorial->currentText().isEmpty());
    // The visible buttons close up from the left, 8 pixels apart.
    int x = archivador_ ? ui_->CmbBxHistorial->geometry().right() + 1 + kSeparacionBotones : kSeparacionBotones;
    for (const char* nombre : kBotones) {
        QToolButton* boton = Boton(nombre);
        // isHidden() and not !isVisible(): before the window is first shown no child is visible
        // yet, and the constructor already calls this method.
        if (boton->isHidden())
            continue;
        boton->move(x, boton->y());
        x += boton->width() + kSeparacionBotones;
    }
    ui_->LblBuscar->move(x, ui_->LblBuscar->y());
    x += ui_->LblBuscar->width() + kSeparacionBotones;
    ui_->EdtBuscar->move(x, ui_->EdtBuscar->y());
}

// ---- Pages, zoom, status ---------------------------------------------------------------------

QSize TFrmPreviewQuorvi::TamanoPagina() const {
    const impresion::TMedidasImpresora& m = informe_->Medidas();
    // Without a paper size or a resolution, the PDF writer's measures stand in. This also keeps
    // the divisions below away from zero.
    if (m.papel.isEmpty() || m.puntosPorPulgadaX <= 0 || m.puntosPorPulgadaY <= 0) {
        const impresion::TMedidasImpresora pdf = impresion::MedidasEscritorPdf();
        return {pdf.papel.width() * kPixelesPantalla / pdf.puntosPorPulgadaX,
                pdf.papel.height() * kPixelesPantalla / pdf.puntosPorPulgadaY};
    }
    return {m.papel.width() * kPixelesPantalla / m.puntosPorPulgadaX,
            m.papel.height() * kPixelesPantalla / m.puntosPorPulgadaY};
}

// Sizes the scrolled area and centres the page in it with a margin of 10 pixels. A page 816 wide
// at zoom 150 becomes 1224: in a viewport of 1000 the area is 1244 wide and the page starts at 10,
// in one of 1400 it starts at 88.
void TFrmPreviewQuorvi::AplicarZoom() {
    const QSize pagina = TamanoPagina() * (zoom_ / 100.0);
    const QSize vista = ui_->QRPreview->viewport()->size();
    ui_->Contenido->resize(std::max(vista.width(), pagina.width() + 20), pagina.height() + 20);
    vista_->setGeometry((ui_->Contenido->width() - pagina.width()) / 2, 10, pagina.width(), pagina.height());
    vista_->update();
}

// The zoom stays as it was, but the centring and the thumbnails depend on the new size.
void TFrmPreviewQuorvi::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    AplicarZoom();
    ResizeThumb();
}

// The single place that changes the page for the user. A number out of range, or a report still in
// progress, leaves the page as it is and merely refreshes the status and the selection; callers
// can therefore pass the current page plus or minus one without checking the limits.
void TFrmPreviewQuorvi::IrAPagina(int n) {
    // Asking for the page already shown does not count as a move, so its scroll position is kept.
    if (informe_->Terminado() && n >= 1 && n <= informe_->NumeroPaginas() && n != pagina_) {
        pagina_ = n;
        // A page shows from its top.
        ui_->QRPreview->verticalScrollBar()->setValue(ui_->QRPreview->verticalScrollBar()->minimum());
    }
    ActualizarEstado();
    if (n >= 1 && n <= informe_->NumeroPaginas() && ui_->ThumbGrid->rowCount() >= n) {
        // Without the flag, selecting the cell would call IrAPagina again through the grid's
        // signal.
        cambiandoMiniatura_ = true;
        ui_->ThumbGrid->setCurrentCell(n - 1, 0);
        cambiandoMiniatura_ = false;
    }
    vista_->update();
}

void TFrmPreviewQuorvi::ActualizarEstado() {
    paneles_[1]->setText(contexto_.textoPagina + u' ' + QString::number(pagina_) + u' ' + contexto_.textoDe + u' ' +
                         QString::number(informe_->NumeroPaginas()));
    paneles_[2]->setText(datos_.textoEstado);
}

// The page number passed in is not used: the state is read from the report itself.
void TFrmPreviewQuorvi::QRPreviewPageAvailable(int) {
    ActualizarEstado();
    ActualizarMiniaturas();
    Boton("ImgImprimir")->setEnabled(informe_->Terminado());
}

// Shows the percentage in steps of at least 5. After a 0, a 3 shows nothing, 5 shows "5%", 9
// leaves it and 10 shows "10%". Values from 100 up clear the panel and are remembered as 100, so a
// new run has to report 0 first or its lower figures would not appear.
void TFrmPreviewQuorvi::QRPreviewProgressUpdate(int progreso) {
    if (progreso <= 0 || progreso >= 100) {
        paneles_[0]->clear();
        progreso_->hide();
        ultimoProgreso_ = progreso <= 0 ? 0 : 100;
        return;
    }
    if (progreso - ultimoProgreso_ >= 5) {
        paneles_[0]->setText(QString::number(progreso) + u'%');
        ultimoProgreso_ = progreso;
    }
}

void TFrmPreviewQuorvi::QRPreviewHyperlink(const QString& enlace) { paneles_[2]->setText(enlace); }

// Runs from the report's end callback. The zoom is applied again because the page size may have
// been a substitute until now, and a page already chosen is kept.
void TFrmPreviewQuorvi::InformeTerminado() {
    QRPreviewPageAvailable(informe_->NumeroPaginas());
    QRPreviewProgressUpdate(100);
    AplicarZoom();
    IrAPagina(pagina_ >= 1 ? pagina_ : 1);
}

// The grid has one row for each page of a finished report and none before that.
void TFrmPreviewQuorvi::ActualizarMiniaturas() {
    const int paginas = informe_->Terminado() ? informe_->NumeroPaginas() : 0;
    if (ui_->ThumbGrid->rowCount() != paginas) {
        // Removing rows can move the current cell; the flag keeps that from turning the page.
        cambiandoMiniatura_ = true;
        ui_->ThumbGrid->setRowCount(paginas);
        cambiandoMiniatura_ = false;
    }
    ResizeThumb();
}

// Makes the rows as high as the column width needs for the page's proportions. With a viewport of
// 170 the column is 166 and the sheet 146; for an upright page of 816 by 1056 that gives 189, less
// the height of a line of text. No row is lower than 20.
void TFrmPreviewQuorvi::ResizeThumb() {
    QTableWidget* grilla = ui_->ThumbGrid;
    const int columna = grilla->viewport()->width() - 4;
    const int w = columna - 20;
    const QSize papel = TamanoPagina();
    // A panel too narrow for a sheet keeps its old row sizes, and an empty paper would divide by
    // zero below.
    if (w <= 0 || papel.isEmpty())
        return;
    const double proporcion =
        datos_.horizontal ? double(papel.width()) / papel.height() : double(papel.height()) / papel.width();
    const int h = int(std::lround(w * proporcion)) - grilla->fontMetrics().height();
    grilla->setColumnWidth(0, columna);
    for (int r = 0; r < grilla->rowCount(); ++r)
        grilla->setRowHeight(r, std::max(h, 20));
}

// The panel follows the checked state of the button. It is shown before the update so that the
// rows are measured with the grid in place.
void TFrmPreviewQuorvi::SpdMiniaturaClick() {
    ui_->PnlPaginas->setVisible(Boton("SpdMiniatura")->isChecked());
    ActualizarMiniaturas();
}

// Steps are 10 points of the percentage, with no upper limit.
void TFrmPreviewQuorvi::ImgZoomInClick() {
    zoom_ += 10;
    AplicarZoom();
}

void TFrmPreviewQuorvi::ImgZoomOutClick() {
    // Stops at 10: a further step would make the zoom, and with it the page, zero.
    if (zoom_ > 10)
        zoom_ -= 10;
    AplicarZoom();
}

// From the first page this asks for page 0, which IrAPagina ignores.
void TFrmPreviewQuorvi::ImgRetrocederClick() { IrAPagina(pagina_ - 1); }
void TFrmPreviewQuorvi::ImgAvanzarClick() { IrAPagina(pagina_ + 1); }

// ---- Keys and wheel ----------------------------------------------------------------------------

void TFrmPreviewQuorvi::Desplazar(Qt::Orientation orientacion, int decimos) {
    // Moves by tenths of the bar's whole range, not by a fixed distance: with a range of 0 to
    // 1056, one step is 105. The bar itself holds the result within its limits, and a range under
    // 10 does not move.
    QScrollBar* barra =
        orientacion == Qt::Horizontal ? ui_->QRPreview->horizontalScrollBar() : ui_->QRPreview->verticalScrollBar();
    barra->setValue(barra->value() + decimos * (barra->maximum() - barra->minimum()) / 10);
}

// Handles a key for the whole window and returns true when it was used. The Ctrl shortcuts come
// first and work wherever the focus is; other Ctrl combinations go on to the plain keys below, so
// Ctrl+Home also goes to page 1.
bool TFrmPreviewQuorvi::FormKeyDown(QKeyEvent* evento) {
    if (evento->modifiers() & Qt::ControlModifier) {
        switch (evento->key()) {
        case Qt::Key_Plus: ImgZoomInClick(); return true;
        case Qt::Key_Minus: ImgZoomOutClick(); return true;
        case Qt::Key_I: ImgImprimirClick(); return true;
        case Qt::Key_A: ImgAbrirClick(); return true;
        case Qt::Key_S: ImgSalvarClick(); return true;
        case Qt::Key_E: ImgMailClick(); return true;
        case Qt::Key_R: ImgHistorialClick(); return true;
        case Qt::Key_B: ImgBuscarClick(); return true;
        case Qt::Key_C: ImgCalculadoraClick(); return true;
        default: break;
        }
    }
    // The search field and the result list need the arrows, Home, End and Escape for themselves.
    if (ui_->EdtBuscar->hasFocus() || ui_->LstBxResultados->hasFocus())
        return false;
    switch (evento->key()) {
    case Qt::Key_Escape: ImgSalirClick(); return true;
    case Qt::Key_PageUp: ImgRetrocederClick(); return true;
    case Qt::Key_PageDown: ImgAvanzarClick(); return true;
    case Qt::Key_End: IrAPagina(informe_->NumeroPaginas()); return true;
    case Qt::Key_Home: IrAPagina(1); return true;
    case Qt::Key_Left: Desplazar(Qt::Horizontal, -1); return true;
    case Qt::Key_Up: Desplazar(Qt::Vertical, -1); return true;
    case Qt::Key_Right: Desplazar(Qt::Horizontal, 1); return true;
    case Qt::Key_Down: Desplazar(Qt::Vertical, 1); return true;
    default: return false;
    }
}

// Scrolls the page and turns to the next or previous one when the bar is already at its end. A
// page that fits whole has equal limits, so each notch turns a page. It returns true in both
// cases, which keeps the scroll area from scrolling a second time.
bool TFrmPreviewQuorvi::Rueda(int delta) {
    QScrollBar* barra = ui_->QRPreview->verticalScrollBar();
    if (delta > 0 && barra->value() <= barra->minimum() && pagina_ > 1) {
        IrAPagina(pagina_ - 1);
        // Going back shows the foot of the previous page. This must come after IrAPagina, which
        // sets the bar to the top.
        barra->setValue(barra->maximum());
    } else if (delta < 0 && barra->value() >= barra->maximum() && pagina_ < informe_->NumeroPaginas()) {
        IrAPagina(pagina_ + 1);
        barra->setValue(barra->minimum());
    } else {
        // A turn away from the user is a positive delta, while the bar's values grow downwards,
        // hence the subtraction.
        barra->setValue(barra->value() - delta);
    }
    return true;
}

void TFrmPreviewQuorvi::keyPressEvent(QKeyEvent* evento) {
    if (!FormKeyDown(evento))
        QDialog::keyPressEvent(evento);
}

// Sees the events of the watched widgets before they do; returning true keeps the event from them.
// Wheel, resize and the opening of the history list are treated first, and from there on just key
// presses matter.
bool TFrmPreviewQuorvi::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::Wheel && objeto == ui_->QRPreview->viewport())
        return Rueda(static_cast<QWheelEvent*>(evento)->angleDelta().y());
    // Put off until the event loop runs again: the filter is called before the viewport has
    // handled its own resize, and changing rows in the middle of it could start another.
    if (evento->type() == QEvent::Resize && objeto == ui_->ThumbGrid->viewport())
        QTimer::singleShot(0, this, [this] { ResizeThumb(); });
    // The list is refilled just before the popup shows it.
    if (evento->type() == QEvent::Show && objeto == ui_->CmbBxHistorial->view())
        CmbBxHistorialDropDown();
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    auto* tecla = static_cast<QKeyEvent*>(evento);
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (objeto == ui_->EdtBuscar) {
        if (enter) {
            BuscarCadena();
            return true;
        }
        if (tecla->key() == Qt::Key_Escape) {
            OcultarBusqueda();
            return true;
        }
        // Plain keys go to the field as text, since FormKeyDown refuses them while it has the
        // focus. The window's Ctrl shortcuts win over the field's own, so Ctrl+A opens a report
        // and Ctrl+C the calculator, while Ctrl+V still pastes.
        return FormKeyDown(tecla) && (tecla->modifiers() & Qt::ControlModifier);
    }
    if (objeto == ui_->LstBxResultados) {
        if (enter) {
            LstBxResultadosDblClick();
            return true;
        }
        if (tecla->key() == Qt::Key_Escape) {
            MostrarResultados(false);
            ui_->QRPreview->setFocus();
            return true;
        }
        // The arrows and the other keys stay with the list, to move through the results.
        return false;
    }
    // Keys typed into the history combo are not taken.
    if (objeto == ui_->CmbBxHistorial)
        return tecla->key() != Qt::Key_Escape && !(tecla->modifiers() & Qt::ControlModifier) ? true
                                                                                             : FormKeyDown(tecla);
    // In the thumbnail grid too, the arrows scroll the page shown instead of moving the selection.
    if (objeto == ui_->QRPreview || objeto == ui_->QRPreview->viewport() || objeto == ui_->ThumbGrid)
        return FormKeyDown(tecla);
    return QDialog::eventFilter(objeto, evento);
}

// ---- Search ----------------------------------------------------------------------------------

void TFrmPreviewQuorvi::MostrarResultados(bool visibles) { ui_->PnlResultados->setVisible(visibles); }

void TFrmPreviewQuorvi::ImgBuscarClick() {
    // The label and the edit stand after the exit button.
    MostrarArchivador();
    ui_->LblBuscar->show();
    ui_->EdtBuscar->show();
    // The results of the last search are dropped, but its text stays in the field, selected, so
    // that typing replaces it.
    ui_->LstBxResultados->clear();
    MostrarResultados(false);
    ui_->EdtBuscar->setFocus();
    ui_->EdtBuscar->selectAll();
}

void TFrmPreviewQuorvi::OcultarBusqueda() {
    ui_->LblBuscar->hide();
    ui_->EdtBuscar->hide();
    ui_->QRPreview->setFocus();
}

// The report marks the matches, and then each page with at least one mark gives one line, however
// many matches it holds. The page number must stay the last word of that line:
// LstBxResultadosDblClick reads it from there.
void TFrmPreviewQuorvi::BuscarCadena() {
    ui_->LstBxResultados->clear();
    if (informe_->Terminado()) {
        informe_->Buscar(ui_->EdtBuscar->text());
        for (int n = 1; n <= informe_->NumeroPaginas(); ++n)
            if (!informe_->Marcas(n).empty())
                ui_->LstBxResultados->addItem(QStringLiteral("Texto encontrado en la Pagina %1").arg(n));
    }
    MostrarResultados(ui_->LstBxResultados->count() > 0);
    vista_->update();
}

// Takes the page from the last word of the line: "Texto encontrado en la Pagina 12" goes to 12.
// Without a current line, or without a number, it goes to page 1.
void TFrmPreviewQuorvi::LstBxResultadosDblClick() {
    const QListWidgetItem* item = ui_->LstBxResultados->currentItem();
    bool valido = false;
    const int n = item ? item->text().section(u' ', -1).toInt(&valido) : 0;
    IrAPagina(valido && n >= 1 ? n : 1);
}

// ---- Opening and saving ------------------------------------------------------------------------

void TFrmPreviewQuorvi::CargarInforme(const impresion::TReporteGuardado& reporte, const QString& titulo) {
    // Replaces the contents of the shared page store in place, so others holding the same store
    // see the new report too.
    informe_->CargarReporte(reporte);
    informe_->Titulo = titulo;
    // Page 0 makes the IrAPagina(1) below count as a move even if page 1 was showing, so that the
    // new report starts from its top. The thumbnails are rebuilt before it, because it selects the
    // row of the page.
    pagina_ = 0;
    zoom_ = 100;
    AplicarZoom();
    ActualizarMiniaturas();
    IrAPagina(1);
    setWindowTitle(impresion::TituloVentanaInforme(windowTitle(), titulo));
    Boton("ImgImprimir")->setEnabled(true);
}

void TFrmPreviewQuorvi::ImgAbrirClick() {
    if (opDlgInforme_->exec() != QDialog::Accepted || opDlgInforme_->selectedFiles().isEmpty())
        return;
    AbrirReporte(opDlgInforme_->selectedFiles().constFirst());
}

// Loads a stored report and returns whether it is now shown; failures are told to the user here.
bool TFrmPreviewQuorvi::AbrirReporte(const QString& archivo) {
    if (!QFileInfo(archivo).isFile()) {
        Aviso(QStringLiteral("Error!  Archivo no existe"));
        return false;
    }
    try {
        // The file is read whole before CargarInforme starts, so a file that cannot be read leaves
        // the present report untouched.
        CargarInforme(impresion::LeerReporte(archivo),
                      QLatin1String(impresion::kPrefijoTituloInforme) + QFileInfo(archivo).fileName());
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return false;
    }
    return true;
}

void TFrmPreviewQuorvi::ImgSalvarClick() {
    if (informe_->Titulo.trimmed().isEmpty())
        return;
    EjecutarSalvar();
}

// Asks for a name and saves. Returns the path really written, or an empty string when the report
// is unfinished, the user cancels or the save fails; ImgMailClick relies on that to decide whether
// to go on.
QString TFrmPreviewQuorvi::EjecutarSalvar() {
    if (!informe_->Terminado())
        return {};
    try {
        const QString carpeta = LeerRutasPos().Archivos;
        if (!carpeta.isEmpty() && QFileInfo(carpeta).isDir())
            svDlgInforme_->setDirectory(carpeta);
    } catch (const plataforma::Error&) {
        // Without the install key the dialog starts where it stands.
    }
    svDlgInforme_->selectFile(impresion::NombrePropuestoInforme(informe_->Titulo, archivador_));
    if (svDlgInforme_->exec() != QDialog::Accepted || svDlgInforme_->selectedFiles().isEmpty())
        return {};
    const QString archivo = svDlgInforme_->selectedFiles().constFirst();
    if (!QFileInfo(archivo).absoluteDir().exists()) {
        MensajeDlg(
            QStringLiteral("La carpeta %1 no existe.").arg(QDir::toNativeSeparators(QFileInfo(archivo).absolutePath())),
            QString(), mtWarning, mbOK);
        return {};
    }
    // The format comes from the filter selected in the dialog, not from the suffix of the name.
    const FormatoInforme formato = impresion::FormatoDeFiltro(svDlgInforme_->selectedNameFilter());
    if (!SalvarInforme(archivo, formato))
        return {};
    // Not the local name: SalvarInforme may have added an extension to its own copy.
    return archivoGuardado_;
}

bool TFrmPreviewQuorvi::SalvarInforme(QString archivo, FormatoInforme formato) {
    if (QFileInfo(archivo).suffix().isEmpty())
        archivo += u'.' + impresion::ExtensionInforme(formato);
    try {
        impresion::ExportarInforme(*informe_, informe_->Titulo, formato, archivo);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return false;
    }
    // Set after the export has succeeded, so it never names a file whose save failed.
    archivoGuardado_ = archivo;
    return true;
}

// ---- Printing ----------------------------------------------------------------------------------

void TFrmPreviewQuorvi::ImgImprimirClick() {
    if (informe_->Titulo.trimmed().isEmpty() || !informe_->Terminado())
        return;
    impresion::TImpresora& impresora = impresion::Impresora();
    TfrmSelectPrinter dialogo(this);
    dialogo.Tag = 0;
    dialogo.AsignarReporte(&impresora, informe_->NumeroPaginas());
    // A negative index, when no printer is selected, becomes the first of the list.
    dialogo.Indice = std::max(impresora.Indice(), 0);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    // The printer changes once the dialog is accepted; cancelling leaves the previous selection.
    impresora.SeleccionarIndice(dialogo.Indice);
    int desde = dialogo.DesdePagina;
    int hasta = dialogo.HastaPagina;
    // The current page takes precedence over the range typed. It may be 0 before any page has been
    // shown, hence the lower limit of 1.
    if (dialogo.PaginaActual())
        desde = hasta = std::max(pagina_, 1);
    Imprimir(desde, hasta, dialogo.Copias);
}

void TFrmPreviewQuorvi::Imprimir(int desde, int hasta, int copias) {
    try {
        impresion::ImprimirInforme(*informe_, informe_->Titulo, desde, hasta, copias);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// ---- Mail and calculator -----------------------------------------------------------------------

void TFrmPreviewQuorvi::ImgMailClick() {
    if (informe_->Titulo.trimmed().isEmpty())
        return;
    // The dialog is shared with plain saving, so its title is put back as soon as it closes,
    // whether or not a file was written.
    svDlgInforme_->setWindowTitle(QStringLiteral("Enviar el informe en el archivo"));
    const QString archivo = EjecutarSalvar();
    svDlgInforme_->setWindowTitle(kTituloSalvar);
    if (!archivo.isEmpty())
        EnviarInforme(archivo);
}

// Shows the mail form with the saved file fixed as the attachment and sends it if the form was
// accepted. Problems found here are told to the user, and the file stays on disk in either case.
void TFrmPreviewQuorvi::EnviarInforme(const QString& archivo) {
    // A mail form the program already shows is used as it is.
    TFrmPsCorreo* correo = nullptr;
    // A widget with that name but of another class gives null in the cast, and a new form is then
    // made.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("FrmPsCorreo"))
            correo = qobject_cast<TFrmPsCorreo*>(w);
    // Owns the form just when it was made here, so it is freed on each way out; a form found in
    // the program is left to its owner.
    std::unique_ptr<TFrmPsCorreo> propio;
    if (!correo) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        propio = std::make_unique<TFrmPsCorreo>(this);
        propio->setObjectName(QStringLiteral("FrmPsCorreo"));
        QApplication::restoreOverrideCursor();
        correo = propio.get();
    }
    TFrmSendMail envio;
    correo->setWindowTitle(QStringLiteral("Enviar el informe por Correo electrónico"));
    correo->resize(correo->width(), 300);
    if (const QWidget* principal = QApplication::activeWindow() ? QApplication::activeWindow() : this)
        correo->move(principal->geometry().center() - correo->rect().center());
    correo->EdtRuta()->setText(QDir::toNativeSeparators(archivo));
    // The path is locked and its browse button hidden, because the file sent is the one passed in
    // and not the text of this field.
    correo->EdtRuta()->setEnabled(false);
    correo->BtnRutaArchivo()->hide();
    correo->BtnAceptar()->show();
    correo->BtnCancelar()->show();
    // Cleared before showing: a reused form could still hold the 1 of an earlier use, and 1 is
    // what lets the mail go out below.
    correo->SetTag(0);
    correo->exec();
    if (correo->Tag() != 1)
        return;
    const QString para = correo->EdtPara()->text().trimmed();
    // Sending works through the transaction given in the context, which may be absent; the check
    // protects the dereference below.
    if (!contexto_.transaccion) {
        MensajeDlg(QStringLiteral("no se pudo enviar el correo ") + para, QString(), mtError, mbOK);
        return;
    }
    impresion::EnviarInformeCorreo(*contexto_.transaccion, envio, para, correo->EdtAsunto()->text(),
                                   correo->MemMensaje()->toPlainText(), archivo);
}

void TFrmPreviewQuorvi::ImgCalculadoraClick() {
    try {
        // Reading the paths can fail as well, so it stays inside the try.
        plataforma::AbrirCalculadora(LeerRutasPos().Programa);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// ---- The archive ---------------------------------------------------------------------------------

void TFrmPreviewQuorvi::ImgHistorialClick() {
    if (!informe_->Terminado())
        return;
    try {
        impresion::THistorialInformes historial;
        historial.Archivar(*informe_, informe_->Titulo, contexto_.usuario);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// Reads the user's archive again and fills the combo. Position i of the combo, of
// archivosHistorial_ and of consecutivosHistorial_ is the same report, so the three are cleared
// and filled together. When the reading fails all three end up empty.
void TFrmPreviewQuorvi::CmbBxHistorialDropDown() {
    std::vector<impresion::TEntradaHistorial> entradas;
    try {
        impresion::THistorialInformes historial;
        entradas = historial.Entradas(contexto_.usuario);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
    const QSignalBlocker bloqueo(ui_->CmbBxHistorial);
    ui_->CmbBxHistorial->clear();
    archivosHistorial_.clear();
    consecutivosHistorial_.clear();
    for (const impresion::TEntradaHistorial& e : entradas) {
        ui_->CmbBxHistorial->addItem(e.texto);
        archivosHistorial_ << e.archivo;
        consecutivosHistorial_.push_back(e.consecutivo);
    }
    // A combo selects its first item by itself when filled; -1 undoes that, so nothing counts as
    // chosen until the user picks an entry.
    ui_->CmbBxHistorial->setCurrentIndex(-1);
}

void TFrmPreviewQuorvi::CmbBxHistorialSelect() {
    if (archivosHistorial_.isEmpty())
        return;
    // Without a valid position the last entry is taken.
    int i = ui_->CmbBxHistorial->currentIndex();
    if (i < 0 || i >= archivosHistorial_.size())
        i = int(archivosHistorial_.size()) - 1;
    const QString archivo = archivosHistorial_.at(i);
    const QString texto = ui_->CmbBxHistorial->itemText(i);
    // Enabled before the file is checked, so an entry whose file has gone can still be deleted.
    Boton("SpdBorrarHistorial")->setEnabled(true);
    if (!QFileInfo(archivo).isFile()) {
        Aviso(QStringLiteral("Error de Archivo"));
        return;
    }
    try {
        // The title is the entry's text up to the first comma: "Ventas, 3" gives "Ventas". Without
        // a comma indexOf gives -1, and left(-1) returns the whole text.
        CargarInforme(impresion::LeerReporte(archivo),
                      QLatin1String(impresion::kPrefijoTituloInforme) + texto.left(texto.indexOf(QLatin1String(",("))));
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

void TFrmPreviewQuorvi::SpdBorrarHistorialClick() {
    const int i = ui_->CmbBxHistorial->currentIndex();
    // The sign is tested first, since -1 cast to size_t would be a huge number.
    if (i < 0 || size_t(i) >= consecutivosHistorial_.size())
        return;
    try {
        impresion::THistorialInformes historial;
        historial.Borrar(consecutivosHistorial_[size_t(i)]);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
    // The list is read again even after a failure, so it shows what the archive really holds. This
    // leaves nothing selected, and the delete button goes off with it.
    CmbBxHistorialDropDown();
    Boton("SpdBorrarHistorial")->setEnabled(false);
}

// ---- Leaving -------------------------------------------------------------------------------------

void TFrmPreviewQuorvi::ImgSalirClick() { close(); }

// Accepting, rejecting and Escape in a dialog end here, so this one check holds them back;
// closeEvent does the same for the title bar and the exit button.
void TFrmPreviewQuorvi::done(int resultado) {
    // A report still being drawn keeps its window.
    if (!informe_->Terminado())
        return;
    QDialog::done(resultado);
}

void TFrmPreviewQuorvi::closeEvent(QCloseEvent* evento) {
    if (!informe_->Terminado()) {
        // An ignored close event keeps the window open.
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

// ---- The preview interface ---------------------------------------------------------------------

TFrmPreviewQuorvi* TPreviewQuorvi::Show(std::shared_ptr<impresion::TDocumentoPaginas> informe,
                                        const TDatosInforme& datos, QWidget* owner) const {
    // The window shares ownership of the report, so the caller may let go of its own pointer.
    auto* ventana = new TFrmPreviewQuorvi(owner, std::move(informe), datos, Contexto);
    // The window frees itself when closed. The caller must not delete it then, nor use the
    // returned pointer afterwards.
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    ventana->show();
    return ventana;
}

int TPreviewQuorvi::ShowModal(std::shared_ptr<impresion::TDocumentoPaginas> informe, const TDatosInforme& datos,
                              QWidget* owner) const {
    // Lives on the stack until exec() returns, so it must not have WA_DeleteOnClose as in Show.
    TFrmPreviewQuorvi ventana(owner, std::move(informe), datos, Contexto);
    return ventana.exec();
}
