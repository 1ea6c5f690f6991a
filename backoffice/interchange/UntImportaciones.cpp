/*
 * Base screen of the imports: it reads a chosen file into CdsImportacion under the formats on
 * screen, lists the errors found, and then writes the rows to the database. The accept button
 * drives both steps, with estado_ telling which one is next. Reading goes from the file dialog
 * through LeerArchivoConProgreso, between the Before and After handlers; writing hands the
 * screen's overridable steps to GuardarImportacion in the screen's own transaction. The free
 * functions for the error list, the file dialog and the reading take what they need as parameters
 * and don't depend on the screen. TFrmImportacionConActualizacion at the end passes the row work
 * to a TImportacionRegistros, which has to be set before the first step.
 */
#include "backoffice/interchange/UntImportaciones.h"

#include "backoffice/core/EstilosGridQt.h"
#include "backoffice/core/PreviewBackroom.h"
#include "backoffice/core/UntComponentesQuorvi.h"
#include "backoffice/interchange/GrupoFormatos.h"
#include "backoffice/interchange/UntGuardarProgreso.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "printing/PaginasImpresas.h"
#include "ui_UntImportaciones.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPicture>
#include <QProgressDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>

namespace {

const QColor kColorTitulo(148, 11, 88);

QTextCharFormat FormatoNormal() {
    QTextCharFormat f;
    f.setFontWeight(QFont::Normal);
    f.setForeground(Qt::black);
    f.setFontPointSize(kPuntosListaErrores);
    return f;
}

QTextCharFormat FormatoTitulo() {
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    f.setForeground(kColorTitulo);
    f.setFontPointSize(kPuntosListaErrores + 5);
    return f;
}

QTextBlockFormat Alineado(Qt::Alignment a) {
    QTextBlockFormat b;
    b.setAlignment(a);
    return b;
}

// The kinds the file dialog offers, in its order (the last one: by extension).
struct FiltroOrigen {
    const char* filtro;
    TOrigenImportacion origen;
};
// The names are UTF-8 and go through fromUtf8. ElegirArchivoImportacion keeps this order when it
// offers only some of the kinds, so moving an entry also changes which one is proposed first.
constexpr FiltroOrigen kFiltros[] = {
    {"Texto separado por punto y coma (*.txt *.prn)", TOrigenImportacion::Texto},
    {"Texto CSV (*.csv)", TOrigenImportacion::Csv},
    {"Excel 97-2003 (*.xls)", TOrigenImportacion::Xls},
    {"Excel (*.xlsx)", TOrigenImportacion::Xlsx},
    {"Hoja de cálculo OpenDocument (*.ods)", TOrigenImportacion::Ods},
    {"dBase (*.dbf)", TOrigenImportacion::DBase},
    {"HTML (*.htm *.html)", TOrigenImportacion::Html},
    {"XML (*.xml)", TOrigenImportacion::Xml},
};

// Letter paper, 12.7 mm margins, at the resolution pages are recorded at.
struct PaginaCarta {
    int ppp;
    QSize papel;
    int margen;
};

// Takes the resolution from a QPicture because the pages are recorded into one. At 96 dots per
// inch the paper is 816 x 1056 and the margin 48.
PaginaCarta Carta() {
    QPicture muestra;
    const int ppp = muestra.logicalDpiX();
    return {ppp, QSize(int(8.5 * ppp), 11 * ppp), int(0.5 * ppp)};
}

}  // namespace

TFrmImportaciones::TFrmImportaciones(QWidget* padre) : QWidget(padre), ui_(std::make_unique<Ui::TFrmImportaciones>()) {
    ui_->setupUi(this);
    ui_->PnlCalendario->hide();
    ui_->ViewImportacion->SetDataSet(&CdsImportacion);
    AplicarHojaEstilos(ui_->ViewImportacion, QStringLiteral("cxEstiloTablaMaestro"));

    pumImpresion_ = new QMenu(this);
    mnuImprimir_ = pumImpresion_->addAction(QStringLiteral("Imprimir"));
    mnuImprimir_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // With this context the shortcut works while the list or a child of it has the focus, which
    // requires the action to be added to the list itself and not just to the menu.
    mnuImprimir_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ui_->ReListaErrores->addAction(mnuImprimir_);
    connect(mnuImprimir_, &QAction::triggered, this, &TFrmImportaciones::MnuImprimirClick);
    connect(ui_->ReListaErrores, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pumImpresion_->popup(ui_->ReListaErrores->viewport()->mapToGlobal(p)); });

    const TGrupoFormatos* g = ui_->gbFormat;
    connect(g->CbFormatoFecha(), &QComboBox::activated, this, &TFrmImportaciones::CbFormatoFechaClick);
    connect(g->EdtSepFecha(), &QLineEdit::textChanged, this, &TFrmImportaciones::EdtSepFechaPropertiesChange);
    connect(g->EdtSepHora(), &QLineEdit::textChanged, this, &TFrmImportaciones::EdtSepHoraPropertiesChange);
    connect(g->EdtDecimal(), &QLineEdit::textChanged, this, &TFrmImportaciones::EdtDecimalPropertiesChange);
    connect(g->EdtMiles(), &QLineEdit::textChanged, this, &TFrmImportaciones::EdtMilesPropertiesChange);
    connect(g->EdtMoneda(), &QLineEdit::textChanged, this, &TFrmImportaciones::EdtMonedaPropertiesChange);
    connect(g->CbDigAnos(), &QCheckBox::clicked, this, &TFrmImportaciones::cbDigAnosClick);
    connect(g->CbCerosFecha(), &QCheckBox::clicked, this, &TFrmImportaciones::cbCerosFechaClick);
    connect(ui_->BtBtnAceptar, &QPushButton::clicked, this, &TFrmImportaciones::BtBtnAceptarClick);
    connect(ui_->BtBtnCancelar, &QPushButton::clicked, this, &TFrmImportaciones::BtBtnCancelarClick);

    // Comes last, as it uses the widgets and the grid set up above.
    FormCreate();
}

// The data set is a member, so it is destroyed before QWidget deletes the child widgets; the grid
// would otherwise outlive the set it points to.
TFrmImportaciones::~TFrmImportaciones() {
    // The grid lets go of the data set before it goes.
    ui_->ViewImportacion->SetDataSet(nullptr);
}

void TFrmImportaciones::CrearConjunto() { CdsImportacion.CreateDataSet(); }

QVBoxLayout* TFrmImportaciones::LytOpciones() const { return ui_->LytOpciones; }

// Made on the first call and then kept, so the writing and the rollback in Escribir work on the
// same transaction.
TTransaccionPantalla& TFrmImportaciones::Transaccion() {
    if (!transaccion_)
        transaccion_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
    return *transaccion_;
}

QPushButton* TFrmImportaciones::BtBtnAceptar() const { return ui_->BtBtnAceptar; }
QPushButton* TFrmImportaciones::BtBtnCancelar() const { return ui_->BtBtnCancelar; }
QTabWidget* TFrmImportaciones::PCTransferencias() const { return ui_->PCTransferencias; }
datos::TDBLista* TFrmImportaciones::ViewImportacion() const { return ui_->ViewImportacion; }
QTextEdit* TFrmImportaciones::ReListaErrores() const { return ui_->ReListaErrores; }

QString TFrmImportaciones::TextoErrores() const { return ui_->ReListaErrores->toPlainText(); }

// ---- Creation and the error list -----------------------------------------------------

void TFrmImportaciones::FormCreate() {
    ui_->PCTransferencias->setCurrentWidget(ui_->TbsCalendario);
    ui_->gbFormat->CbFormatoFecha()->setCurrentIndex(TFormatosImportacion::DMA);
    // Has to be called by hand: QComboBox emits activated only for a choice of the user, not for
    // setCurrentIndex, so formatos_ would miss the order just set.
    ActualizarFormatos();
    ui_->ReListaErrores->clear();
    EscribirTitulo(QStringLiteral("Importación de datos"));
    EscribirTitulo(QStringLiteral("Lista de errores"));
    AgregarBlancoErrores(ui_->ReListaErrores);
}

void TFrmImportaciones::EscribirTitulo(const QString& titulo) { EscribirTituloErrores(ui_->ReListaErrores, titulo); }

void TFrmImportaciones::AgregarLineaError(const QString& texto) {
    AgregarLineaErrores(ui_->ReListaErrores, NumeroLinea, texto);
}

void EscribirTituloErrores(QTextEdit* lista, const QString& titulo) {
    QTextDocument* doc = lista->document();
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    // A cleared document still has one block. The first title reuses it; inserting another would
    // leave an empty line on top.
    if (doc->isEmpty())
        c.setBlockFormat(Alineado(Qt::AlignHCenter));
    else
        c.insertBlock(Alineado(Qt::AlignHCenter));
    c.insertText(titulo, FormatoTitulo());
}

void AgregarBlancoErrores(QTextEdit* lista) {
    QTextCursor c(lista->document());
    c.movePosition(QTextCursor::End);
    // The block is given its own alignment and character format, since it would otherwise go on
    // centred and in the title's style.
    c.insertBlock(Alineado(Qt::AlignLeft), FormatoNormal());
    c.setCharFormat(FormatoNormal());
}

void AgregarLineaErrores(QTextEdit* lista, int numeroLinea, const QString& texto) {
    QTextCursor c(lista->document());
    c.movePosition(QTextCursor::End);
    // The fresh block format belongs to no list, so the line has to be joined to one below. The
    // first error after a title or a blank line finds no list in the block before it and starts
    // one; the second finds that list and is added to it.
    c.insertBlock(Alineado(Qt::AlignLeft), FormatoNormal());
    c.insertText(LineaErrorImportacion(numeroLinea, texto), FormatoNormal());
    // The bullets of the lines before, or a list of its own.
    const QTextBlock anterior = c.block().previous();
    if (anterior.isValid() && anterior.textList())
        anterior.textList()->add(c.block());
    else
        c.createList(QTextListFormat::ListDisc);
}

// ---- Formats ---------------------------------------------------------------

void TFrmImportaciones::ActualizarFormatos() { formatos_ = ui_->gbFormat->Formatos(); }

// Only asks for a repaint; the rows are not read again.
void TFrmImportaciones::RefrescarGrilla() { ui_->ViewImportacion->viewport()->update(); }

// Common path of all the format handlers: the whole set of formats is taken again from the group,
// whichever control changed. A file already read is not converted again, as formatos_ is used for
// that only in LeerArchivo.
void TFrmImportaciones::CbFormatoFechaClick() {
    ActualizarFormatos();
    RefrescarGrilla();
}
void TFrmImportaciones::EdtSepFechaPropertiesChange() { CbFormatoFechaClick(); }
void TFrmImportaciones::EdtSepHoraPropertiesChange() { CbFormatoFechaClick(); }
void TFrmImportaciones::EdtDecimalPropertiesChange() { CbFormatoFechaClick(); }
void TFrmImportaciones::EdtMilesPropertiesChange() { CbFormatoFechaClick(); }
void TFrmImportaciones::EdtMonedaPropertiesChange() { CbFormatoFechaClick(); }
void TFrmImportaciones::cbDigAnosClick() { CbFormatoFechaClick(); }
void TFrmImportaciones::cbCerosFechaClick() { CbFormatoFechaClick(); }

// ---- The two steps ---------------------------------------------------------

void TFrmImportaciones::BtBtnAceptarClick() {
    // The first click reads and the later ones write. If Escribir fails, the state stays at Leida,
    // so the button can be pressed again without reading the file anew.
    if (estado_ == Estado::Creada) {
        LeerArchivo();
        estado_ = Estado::Leida;
        ui_->BtBtnAceptar->setText(QStringLiteral("Guardar"));
        return;
    }
    Escribir();
}

void TFrmImportaciones::BtBtnCancelarClick() {
    // Inside an MDI area the frame is what must be closed; it takes the screen with it. Elsewhere
    // the screen closes itself.
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

bool TFrmImportaciones::ElegirOrigen(QString& ruta, TOrigenImportacion& origen) {
    return ElegirArchivoImportacion(this, ArchivoOmision, ruta, origen, OrigenesOfrecidos);
}

// Returns false when the dialog is cancelled, with ruta and origen left untouched. An empty
// ofrecidos means all the kinds, plus the entry for any file.
bool ElegirArchivoImportacion(QWidget* padre, const QString& archivo, QString& ruta, TOrigenImportacion& origen,
                              const QList<TOrigenImportacion>& ofrecidos) {
    QFileDialog dialogo(padre, QStringLiteral("Archivo a importar"));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    QStringList filtros;
    // Grows in step with filtros, so a filter's position is also the position of its kind.
    // Offering only Csv and Xls gives two entries in each, and the second filter stands for Xls.
    std::vector<TOrigenImportacion> origenes;
    for (const FiltroOrigen& f : kFiltros)
        if (ofrecidos.isEmpty() || ofrecidos.contains(f.origen)) {
            filtros << QString::fromUtf8(f.filtro);
            origenes.push_back(f.origen);
        }
    if (ofrecidos.isEmpty())
        filtros << QStringLiteral("Todos los archivos (*)");
    dialogo.setNameFilters(filtros);
    // A name with a folder is used as it is; a bare one such as "datos.txt" is looked for in the
    // install's files folder.
    const QString propuesto = QFileInfo(archivo).isAbsolute() || archivo.contains(u'/')
                                  ? archivo
                                  : QDir(LeerRutasPos().Archivos).filePath(archivo);
    dialogo.setDirectory(QFileInfo(propuesto).absolutePath());
    dialogo.selectFile(propuesto);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return false;
    ruta = dialogo.selectedFiles().constFirst();
    // The entry for any file has no partner in origenes: with all eight kinds offered it is at
    // position 8, past the end, so the extension decides. If the filter isn't found in a
    // restricted list, the first kind offered is taken.
    const qsizetype filtro = filtros.indexOf(dialogo.selectedNameFilter());
    if (filtro >= 0 && filtro < qsizetype(origenes.size()))
        origen = origenes[size_t(filtro)];
    else
        origen = ofrecidos.isEmpty() ? OrigenPorExtension(ruta) : ofrecidos.constFirst();
    return true;
}

// Must run before the reading: LeerArchivo passes NumeroLinea by reference, and AgregarLineaError
// prints whatever value it has when an error arrives.
void TFrmImportaciones::SMIWizardDlgBeforeExecute() { NumeroLinea = 1; }

void TFrmImportaciones::SMIWizardDlgErrorEvent(const QString& mensaje) { AgregarLineaError(mensaje); }

// Closes the part of the list with the reading errors and opens the one for the saving errors, so
// lines added later fall under the new title.
void TFrmImportaciones::SMIWizardDlgAfterExecute() {
    AgregarBlancoErrores(ui_->ReListaErrores);
    EscribirTitulo(QStringLiteral("Errores generados al guardar la información"));
    AgregarBlancoErrores(ui_->ReListaErrores);
    ui_->ViewImportacion->setEnabled(true);
}

void TFrmImportaciones::LeerArchivo() {
    QString ruta;
    TOrigenImportacion origen = TOrigenImportacion::Texto;
    // A cancelled dialog skips both handlers, so the list, the line number and the grid stay as
    // they were.
    if (!ElegirOrigen(ruta, origen))
        return;
    SMIWizardDlgBeforeExecute();
    // The rows go to ConjuntoLectura(), which a derived screen may point to a set other than
    // CdsImportacion. Errors of single rows arrive through the callback; the returned text is for
    // a failure that ended the reading.
    const QString fallo = LeerArchivoConProgreso(this, ConjuntoLectura(), ruta, origen, formatos_, NumeroLinea,
                                                 [this](const QString& mensaje) { SMIWizardDlgErrorEvent(mensaje); });
    if (!fallo.isEmpty())
        MensajeDlg(fallo, {}, mtError, mbOK);
    // Runs after a failed reading too, so the list gets its second title either way.
    SMIWizardDlgAfterExecute();
    RefrescarGrilla();
}

// Returns an empty text on success and the error's message otherwise, so a plataforma::Error never
// reaches the caller. The window has no cancel button, as its label is a null string.
QString LeerArchivoConProgreso(QWidget* padre, datos::TClientDataSet& cds, const QString& ruta,
                               TOrigenImportacion origen, const TFormatosImportacion& formatos, int& numeroLinea,
                               const std::function<void(const QString&)>& error) {
    QProgressDialog progreso(QStringLiteral("Importando..."), QString(), 0, 1000, padre);
    progreso.setWindowTitle(QStringLiteral("Importando..."));
    progreso.setWindowModality(Qt::WindowModal);
    progreso.setMinimumDuration(0);
    // Otherwise the dialog would close by itself on reaching 1000, while rows may still be being
    // filled.
    progreso.setAutoClose(false);
    progreso.setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString fallo;
    try {
        const TContenidoImportacion contenido = LeerArchivoImportacion(ruta, origen);
        TEventosLectura eventos;
        eventos.Error = error;
        eventos.Avance = [&progreso](qint64 leidos, qint64 total) {
            // Progress in thousandths: 2,500,000 read of 10,000,000 gives 250. The product is made
            // in 64 bits, where a large file doesn't overflow, and an empty total counts as
            // finished instead of dividing by zero.
            const int valor = total > 0 ? int(leidos * 1000 / total) : 1000;
            // Events are processed only when the bar really moves, which keeps a long file from
            // being slowed by each report. User input is left out, so no click can start another
            // action on the half-filled set.
            if (valor != progreso.value()) {
                progreso.setValue(valor);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        };
        cds.DisableControls();
        try {
            LlenarImportacion(cds, contenido, formatos, numeroLinea, eventos);
        } catch (...) {
            // The inner handler restores the views for whatever exception came and passes it on;
            // the outer one turns a plataforma::Error into the returned text.
            cds.EnableControls();
            throw;
        }
        cds.EnableControls();
    } catch (const plataforma::Error& e) {
        fallo = e.Mensaje();
    }
    QApplication::restoreOverrideCursor();
    progreso.close();
    return fallo;
}

void TFrmImportaciones::Escribir() {
    TPasosGuardado pasos;
    // The lambdas call the screen's own methods, so a derived screen changes the writing by
    // overriding them. They capture this, which is sound because GuardarImportacion uses them only
    // during the call.
    pasos.GrabarFila = [this](TTransaccionPantalla& tr) { GrabarFila(tr); };
    pasos.Clave = [this] { return ClaveFila(); };
    pasos.AlIniciar = [this](TTransaccionPantalla& tr) { IniciarGrabacion(tr); };
    pasos.AlTerminar = [this](TTransaccionPantalla& tr) { TerminarGrabacion(tr); };
    pasos.TodoONada = GrabacionTodoONada;
    try {
        GuardarImportacion(CdsImportacion, Transaccion(), pasos, this);
    } catch (const plataforma::Error& e) {
        // An all-or-nothing run has no savepoints, so the rows written before the error are still
        // pending and must be undone here. It is done before the message, so they don't stay
        // pending while the user reads it.
        if (GrabacionTodoONada)
            Transaccion().Deshacer();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    // Reached only after the commit; the screen then closes, so a saved import can't be written
    // twice from it.
    ImportacionGuardada();
    BtBtnCancelarClick();
}

QList<QCheckBox*> TFrmImportaciones::CrearCasillasActualizacion(QGroupBox* grupo,
                                                                std::span<const TCasillaActualizacion> casillas,
                                                                int filas) {
    // A grid layout the group already has is used again, because a widget can hold only one
    // layout.
    auto* rejilla = qobject_cast<QGridLayout*>(grupo->layout());
    if (!rejilla)
        rejilla = new QGridLayout(grupo);
    QList<QCheckBox*> lista;
    int i = 0;
    for (const TCasillaActualizacion& c : casillas) {
        auto* caja = new QCheckBox(QString::fromUtf8(c.Titulo), grupo);
        // The object name is where the column is kept: ColumnasMarcadas reads it back from there.
        caja->setObjectName(QStringLiteral("Edt") + QLatin1String(c.Columna));
        // Fills downwards and then to the right: with filas = 3, the fifth box (i = 4) goes to row
        // 1, column 1. filas must be greater than zero.
        rejilla->addWidget(caja, i % filas, i / filas);
        lista << caja;
        ++i;
    }
    return lista;
}

QStringList TFrmImportaciones::ColumnasMarcadas(const QList<QCheckBox*>& casillas) {
    QStringList columnas;
    for (const QCheckBox* c : casillas)
        if (c->isChecked())
            columnas << c->objectName().mid(3);
    return columnas;
}

// The default steps do nothing; a screen overrides those it needs. Without its own GrabarFila,
// each row would be counted as added with nothing written.
void TFrmImportaciones::GrabarFila(TTransaccionPantalla&) {}
void TFrmImportaciones::IniciarGrabacion(TTransaccionPantalla&) {}
void TFrmImportaciones::TerminarGrabacion(TTransaccionPantalla&) {}
void TFrmImportaciones::ImportacionGuardada() {}
datos::TClientDataSet& TFrmImportaciones::ConjuntoLectura() { return CdsImportacion; }

// By default a failed row is named by its first field, or by an empty text when the set has no
// fields.
QString TFrmImportaciones::ClaveFila() {
    return CdsImportacion.FieldCount() > 0 ? CdsImportacion.Fields(0).AsString() : QString();
}

// ---- Printing the error list --------------------------------------------------------

void TFrmImportaciones::MnuImprimirClick() {
    const PaginaCarta carta = Carta();
    const QSizeF util(carta.papel.width() - 2 * carta.margen, carta.papel.height() - 2 * carta.margen);
    // A copy, because the paint device and page size set below would change the layout of the list
    // on screen.
    std::unique_ptr<QTextDocument> doc(ui_->ReListaErrores->document()->clone());
    QPicture medida;
    // Makes the text be measured at the resolution it is recorded at, so line and page breaks
    // agree with what is drawn.
    doc->documentLayout()->setPaintDevice(&medida);
    doc->setPageSize(util);
    impresion::TReporteGuardado reporte;
    reporte.titulo = QStringLiteral("Lista de errores");
    for (int n = 0; n < std::max(1, doc->pageCount()); ++n) {
        impresion::TPaginaRegistrada pagina;
        QPainter p(&pagina.imagen);
        // Brings page n of the continuous document up to the top margin. At 96 dots per inch the
        // usable height is 960, so page 1 is moved by 48 - 960 = -912 and its first line, at 960,
        // lands at 48.
        p.translate(carta.margen, carta.margen - n * util.height());
        const QRectF visible(0, n * util.height(), util.width(), util.height());
        // The rectangle is in the document's coordinates, after the translation; it keeps parts of
        // the neighbouring pages out of the margins.
        p.setClipRect(visible);
        doc->drawContents(&p, visible);
        // The recording has to be finished before the picture's bounds are set and its texts are
        // taken.
        p.end();
        // Gives the picture the size of the whole sheet; its own bounds would cover just what was
        // drawn and lose the margins.
        pagina.imagen.setBoundingRect(QRect(QPoint(0, 0), carta.papel));
        pagina.textos = impresion::TextosDePagina(pagina.imagen);
        reporte.paginas.push_back(std::move(pagina));
    }
    impresion::TMedidasImpresora medidas;
    medidas.puntosPorPulgadaX = medidas.puntosPorPulgadaY = carta.ppp;
    // The page equals the paper because the margins are already part of each recorded picture.
    medidas.papel = medidas.pagina = carta.papel;
    auto informe = std::make_shared<impresion::TDocumentoPaginas>();
    informe->CargarReporte(reporte, medidas);
    try {
        PreviewInformesBackroom().ShowModal(informe, {}, this);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

// ---- Window --------------------------------------------------------------------------

void TFrmImportaciones::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    MostrarSinBorde(this);
}

// Esc is the cancel button's; Ctrl+P reaches the list's menu item also where
// the window system did not take it as the item's shortcut.
void TFrmImportaciones::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        BtBtnCancelarClick();
        return;
    }
    QWidget* foco = focusWidget();
    // Elsewhere on the screen Ctrl+P goes on to QWidget, since only the list can be printed.
    if (evento->key() == Qt::Key_P && evento->modifiers() == Qt::ControlModifier && foco &&
        (foco == ui_->ReListaErrores || ui_->ReListaErrores->isAncestorOf(foco))) {
        MnuImprimirClick();
        return;
    }
    QWidget::keyPressEvent(evento);
}

void TFrmImportaciones::FormClose() {}

void TFrmImportaciones::closeEvent(QCloseEvent* evento) {
    QWidget::closeEvent(evento);
    // A refused close leaves the screen in use, so nothing is announced. cerrada_ makes FormClose
    // and Cerrada happen once even if another close event arrives.
    if (!evento->isAccepted() || cerrada_)
        return;
    cerrada_ = true;
    FormClose();
    emit Cerrada();
}

// ---- Screens with update boxes ----------------------------------------------------------------

TFrmImportacionConActualizacion::TFrmImportacionConActualizacion(QWidget* padre) : TFrmImportaciones(padre) {}

TFrmImportacionConActualizacion::~TFrmImportacionConActualizacion() = default;

// To be called once, by the derived screen, before the user can read or save: the handlers below
// use importacion_ and the boxes without checking them. importacion_ is stored first because the
// boxes are made from its Casillas; Preparar then gets the data set ready for reading.
void TFrmImportacionConActualizacion::IniciarImportacion(std::unique_ptr<TImportacionRegistros> importacion,
                                                         QWidget* panel, QCheckBox* chkUpdate, QGroupBox* grpUpdate,
                                                         int filas) {
    importacion_ = std::move(importacion);
    chkUpdate_ = chkUpdate;
    grpUpdate_ = grpUpdate;
    LytOpciones()->addWidget(panel);
    casillas_ = CrearCasillasActualizacion(grpUpdate_, importacion_->Casillas(), filas);
    grpUpdate_->setVisible(chkUpdate_->isChecked());
    connect(chkUpdate_, &QCheckBox::clicked, this, &TFrmImportacionConActualizacion::ChkUpdateClick);
    importacion_->Preparar(CdsImportacion);
}

void TFrmImportacionConActualizacion::ChkUpdateClick() { grpUpdate_->setVisible(chkUpdate_->isChecked()); }

TOpcionesImportacion TFrmImportacionConActualizacion::Opciones() const {
    TOpcionesImportacion o;
    o.Actualizar = chkUpdate_->isChecked();
    // The marked columns are listed even when Actualizar is false, as hiding the group doesn't
    // clear its boxes; whoever uses the options must look at Actualizar first.
    o.Columnas = ColumnasMarcadas(casillas_);
    return o;
}

void TFrmImportacionConActualizacion::SMIWizardDlgBeforeExecute() {
    TFrmImportaciones::SMIWizardDlgBeforeExecute();
    // The options are taken before the first row is read, so the reading works with the boxes as
    // they are at that moment.
    importacion_->Opciones = Opciones();
}

void TFrmImportacionConActualizacion::SMIWizardDlgAfterExecute() {
    TFrmImportaciones::SMIWizardDlgAfterExecute();
    importacion_->PrepararEscritura();
}

void TFrmImportacionConActualizacion::IniciarGrabacion(TTransaccionPantalla&) {
    // Taken again because the user may have changed the boxes between reading and saving; the
    // preparation made after the reading would still follow the old choice.
    importacion_->Opciones = Opciones();
    importacion_->PrepararEscritura();
}

// Only the current row is passed on. The savepoint and commit of GuardarImportacion act on the
// screen's Transaccion(), so importacion_ has to write in that one for a failed row to be undone.
void TFrmImportacionConActualizacion::GrabarFila(TTransaccionPantalla&) { importacion_->Grabar(CdsImportacion); }
