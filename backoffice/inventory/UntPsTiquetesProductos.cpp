/*
 * Shows the store's products in a check tree and the marked ones as ticket cards that can be
 * styled, exported and printed. One dataset, lista_, feeds both: the tree directly, the cards
 * through modelo_ and a filter on the mark and class columns. The options dialog edits the card
 * view's rows and their style objects in place, guarded by llenando_ so that loading its controls
 * does not write back. The layout goes through TFrmConfiguracion at opening, before the dialog is
 * filled, and again at closing. Printing walks the filtered model, so paper follows the cards'
 * selection and order.
 */
#include "backoffice/inventory/UntPsTiquetesProductos.h"

#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/UntConfiguracion.h"
#include "backoffice/core/UntPsDmglobal.h"
#include "backoffice/inventory/TiquetesProductos.h"
#include "common/FncQuorvi.h"
#include "common/UntQvcxDBTreeList.h"
#include "common/VistaTarjetas.h"
#include "printing/Impresora.h"
#include "printing/UntExportarGrilla.h"
#include "ui_UntPsOpcionesTiquetes.h"
#include "ui_UntPsTiquetesProductos.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QTimer>

namespace {

const QString kVista = QStringLiteral("cxVstTiquetes");
const QString kSinColor = QStringLiteral("Color no seleccionado");

// The cards: the checked products only.
class TFiltroMarcados : public QSortFilterProxyModel {
public:
    // Both numbers are column positions in the source model, not in the tree.
    TFiltroMarcados(int marca, int clase, QObject* padre)
        : QSortFilterProxyModel(padre),
          marca_(marca),
          clase_(clase) {}

protected:
    // Compared as trimmed text: a mark of "1 " with class "A" passes, while a row of another class
    // stays out even when marked.
    bool filterAcceptsRow(int fila, const QModelIndex& padre) const override {
        const QAbstractItemModel* m = sourceModel();
        return m->index(fila, marca_, padre).data().toString().trimmed() == u"1" &&
               m->index(fila, clase_, padre).data().toString().trimmed() == u"A";
    }

private:
    int marca_, clase_;
};

// The alignment lists' three choices, in their order.
const std::array<Qt::Alignment, 3> kAlineaciones{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};

// The texts, kAlineaciones and IndiceAlineacion share one order and must change together: index 1
// is "Centrado", AlignHCenter and the 1 returned below.
void LlenarAlineaciones(QComboBox* c) {
    c->addItems({QStringLiteral("A la izquierda"), QStringLiteral("Centrado"), QStringLiteral("A la derecha")});
}
// Tests single bits, so vertical flags do not disturb it: AlignRight with AlignVCenter gives 2.
// Anything neither centred nor right falls to 0, left.
int IndiceAlineacion(Qt::Alignment a) { return a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0; }

void LlenarColores(QComboBox* c) {
    // Entry 0 carries an invalid QColor, which is how "no colour" travels back to the style when
    // Aplicar reads the entry's data.
    c->addItem(kSinColor, QColor());
    for (const QString& nombre : QColor::colorNames())
        c->addItem(nombre, QColor::fromString(nombre));
}
// The search starts at 1 to skip the "no colour" entry, which is also the result for an invalid or
// unlisted colour. The first equal value wins: cyan selects "aqua", the same colour earlier in the
// list.
void ElegirColor(QComboBox* c, const QColor& color) {
    int indice = 0;
    for (int i = 1; color.isValid() && i < c->count(); ++i)
        if (c->itemData(i).value<QColor>() == color) {
            indice = i;
            break;
        }
    c->setCurrentIndex(indice);
}

}  // namespace

// ---- Options ------------------------------------------------------------------------------------------

TFrmPsOpcionesTiquetes::TFrmPsOpcionesTiquetes(TVistaTarjetas& vista, QWidget* padre)
    : QDialog(padre, Qt::Tool | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::TFrmPsOpcionesTiquetes>()),
      vista_(vista) {
    ui_->setupUi(this);
    auto& u = *ui_;
    // The lists are filled before the signals are connected: adding the first entry to an empty
    // combo changes its index and would call Aplicar.
    LlenarAlineaciones(u.CbxAlineacion);
    LlenarAlineaciones(u.CbxAlineacionTitulo);
    LlenarColores(u.CbxColorTexto);
    LlenarColores(u.CbxColorFondo);
    for (QCheckBox* c : {u.ChkNegrita, u.ChkCursiva, u.ChkSubrayada, u.ChkTachada, u.ChkMostrar})
        connect(c, &QCheckBox::toggled, this, &TFrmPsOpcionesTiquetes::Aplicar);
    for (QComboBox* c : {u.CbxAlineacion, u.CbxAlineacionTitulo, u.CbxColorTexto, u.CbxColorFondo})
        connect(c, &QComboBox::currentIndexChanged, this, &TFrmPsOpcionesTiquetes::Aplicar);
    connect(u.CbxFuente, &QFontComboBox::currentFontChanged, this, &TFrmPsOpcionesTiquetes::Aplicar);
    connect(u.SpnTamano, &QSpinBox::valueChanged, this, &TFrmPsOpcionesTiquetes::Aplicar);
    // textEdited comes only from typing, so setting the text from code does not call Aplicar.
    connect(u.EdtTexto, &QLineEdit::textEdited, this, &TFrmPsOpcionesTiquetes::Aplicar);
    connect(u.LstDatos, &QListWidget::itemChanged, this, &TFrmPsOpcionesTiquetes::DatoCambiado);
    connect(&vista_, &TVistaTarjetas::filaEnfocadaCambiada, this, &TFrmPsOpcionesTiquetes::MostrarFila);
}

TFrmPsOpcionesTiquetes::~TFrmPsOpcionesTiquetes() = default;

void TFrmPsOpcionesTiquetes::LlenarDatos() {
    // Item changes made by code also emit itemChanged; the flag makes DatoCambiado ignore them.
    llenando_ = true;
    ui_->LstDatos->clear();
    for (int c : vista_.Orden()) {
        const TVistaTarjetas::TFilaTarjeta& f = vista_.Fila(c);
        if (!f.personalizable)
            continue;
        auto* item = new QListWidgetItem(f.titulo, ui_->LstDatos);
        // Rows that are not customisable are skipped, so a list position says nothing about the
        // row; the tag links the two.
        item->setData(Qt::UserRole, f.tag);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(f.visible ? Qt::Checked : Qt::Unchecked);
    }
    llenando_ = false;
}

void TFrmPsOpcionesTiquetes::MostrarFila() {
    const int c = vista_.FilaEnfocada();
    auto& u = *ui_;
    u.TabCampo->setEnabled(c >= 0);
    if (c < 0)
        return;
    // Each setter below may emit a change signal. Without the flag Aplicar would run halfway and
    // write controls still holding the previous row's values into this one.
    llenando_ = true;
    const TVistaTarjetas::TFilaTarjeta& f = vista_.Fila(c);
    u.LblCampo->setText(f.titulo);
    u.ChkMostrar->setChecked(f.mostrarTitulo);
    u.EdtTexto->setText(f.titulo);
    u.CbxAlineacion->setCurrentIndex(IndiceAlineacion(f.alineacion));
    u.CbxAlineacionTitulo->setCurrentIndex(IndiceAlineacion(f.alineacionTitulo));
    u.EdtTexto->setEnabled(f.mostrarTitulo);
    u.CbxAlineacionTitulo->setEnabled(f.mostrarTitulo);
    if (const TEstiloCampo* e = f.estilo) {
        u.CbxFuente->setCurrentFont(e->Fuente);
        // The box takes whole sizes: a font of 8.5 points is shown as 9.
        u.SpnTamano->setValue(qRound(e->Fuente.pointSizeF()));
        ElegirColor(u.CbxColorTexto, e->ColorTexto);
        ElegirColor(u.CbxColorFondo, e->ColorFondo);
        u.ChkNegrita->setChecked(e->Fuente.bold());
        u.ChkCursiva->setChecked(e->Fuente.italic());
        u.ChkSubrayada->setChecked(e->Fuente.underline());
        u.ChkTachada->setChecked(e->Fuente.strikeOut());
    }
    // A row without a style leaves the previous style values in the controls, but disabled.
    u.GrbDato->setEnabled(f.estilo != nullptr);
    llenando_ = false;
}

// Writes all the controls to the focused row, not just the one that changed, which relies on
// MostrarFila having loaded them for that row.
void TFrmPsOpcionesTiquetes::Aplicar() {
    const int c = vista_.FilaEnfocada();
    if (llenando_ || c < 0)
        return;
    auto& u = *ui_;
    // A copy, given back through CambiarFila below. Its estilo is a pointer, so the style changes
    // reach the shared object directly.
    TVistaTarjetas::TFilaTarjeta f = vista_.Fila(c);
    f.mostrarTitulo = u.ChkMostrar->isChecked();
    f.titulo = u.EdtTexto->text();
    // A combo without a selection has index -1, which is raised to 0 and means left.
    f.alineacion = kAlineaciones[size_t(qMax(0, u.CbxAlineacion->currentIndex()))];
    f.alineacionTitulo = kAlineaciones[size_t(qMax(0, u.CbxAlineacionTitulo->currentIndex()))];
    u.LblCampo->setText(f.titulo);
    u.EdtTexto->setEnabled(f.mostrarTitulo);
    u.CbxAlineacionTitulo->setEnabled(f.mostrarTitulo);
    if (TEstiloCampo* e = f.estilo) {
        QFont fuente = u.CbxFuente->currentFont();
        fuente.setPointSize(u.SpnTamano->value());
        fuente.setBold(u.ChkNegrita->isChecked());
        fuente.setItalic(u.ChkCursiva->isChecked());
        fuente.setUnderline(u.ChkSubrayada->isChecked());
        fuente.setStrikeOut(u.ChkTachada->isChecked());
        e->Fuente = fuente;
        e->ColorTexto = u.CbxColorTexto->currentData().value<QColor>();
        e->ColorFondo = u.CbxColorFondo->currentData().value<QColor>();
        // Called once the font and both colours are in place.
        e->Cambiar();
    }
    vista_.CambiarFila(c, f);
    // The list of the rows shows the caption as it stands now.
    for (int i = 0; i < u.LstDatos->count(); ++i)
        if (u.LstDatos->item(i)->data(Qt::UserRole).toInt() == f.tag) {
            // Changing the caption emits itemChanged, which would otherwise be taken for a click
            // on the check box.
            llenando_ = true;
            u.LstDatos->item(i)->setText(f.titulo);
            llenando_ = false;
        }
}

void TFrmPsOpcionesTiquetes::DatoCambiado(QListWidgetItem* item) {
    if (llenando_)
        return;
    const int tag = item->data(Qt::UserRole).toInt();
    for (int c = 0; c < vista_.Filas(); ++c) {
        // Changed as a copy and handed back, so the view learns of the new visibility through
        // CambiarFila.
        TVistaTarjetas::TFilaTarjeta f = vista_.Fila(c);
        if (f.tag != tag || !f.personalizable)
            continue;
        f.visible = item->checkState() == Qt::Checked;
        vista_.CambiarFila(c, f);
    }
    // When no row has the focus, the first visible one takes it; with none visible, -1 is passed.
    if (vista_.FilaEnfocada() < 0)
        vista_.EnfocarFila(vista_.FilasVisibles().value(0, -1));
}

// ---- The screen ---------------------------------------------------------------------------------------

TFrmPsTiquetesProductos::TFrmPsTiquetesProductos(QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsTiquetesProductos>()),
      opcion_(OpcionSeleccionada) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    TVistaTarjetas* vista = Tarjetas();
    vista->TextoVacio = kSinTarjetasTiquetes;
    // The cards get most of the height.
    ui_->cxSplitter1->setStretchFactor(0, 1);
    ui_->cxSplitter1->setStretchFactor(1, 2);

    // The card rows, each with its style, and the two hidden columns the
    // cards are filtered by.
    std::vector<datos::TColumna> columnas;
    std::vector<TVistaTarjetas::TFilaTarjeta> filas;
    for (const TFilaTiquete& f : FilasTiquete()) {
        columnas.push_back(datos::ColumnaDe(f.campo, f.titulo, 120, true));
        auto* estilo = new TEstiloCampo(vista);
        // Defectos asks for these names with numbers from 0 to the row count less one, so the tags
        // must be exactly those numbers: three rows need tags 0, 1 and 2.
        estilo->setObjectName(QStringLiteral("EstiloCampo%1").arg(f.tag));
        estilo->Fuente = vista->font();
        TVistaTarjetas::TFilaTarjeta fila;
        fila.campo = f.campo;
        fila.titulo = f.titulo;
        fila.tag = f.tag;
        fila.estilo = estilo;
        filas.push_back(fila);
    }
    // The hidden columns follow the card columns: with six card rows MARCA is column 6 and CLASE
    // column 7. The filter gets marca and marca + 1, so the order of the two names below matters.
    const int marca = int(columnas.size());
    for (const char* oculta : {"MARCA", "CLASE"}) {
        datos::TColumna c = datos::ColumnaDe(QLatin1String(oculta), QLatin1String(oculta), 0, true);
        c.Visible = false;
        columnas.push_back(c);
    }

    opciones_ = std::make_unique<TFrmPsOpcionesTiquetes>(*vista, this);
    try {
        std::unique_ptr<fb::Transaction> tr = DMGlobal().NuevaTransaccion(fb::Transaction::Modo::SoloLectura);
        CargarListaTiquetes(*tr, lista_);
        // Nothing of the store is kept open: the list is a copy.
        tr->Rollback();
    } catch (const plataforma::Error& e) {
        // Tells closeEvent not to save a layout that was never loaded.
        rechazada_ = true;
        MostrarError(e);
        // Closing waits for the event loop, because the constructor is still running and its
        // caller has yet to receive the screen.
        QTimer::singleShot(0, this, &TFrmPsTiquetesProductos::Cerrar);
        return;
    }
    if (!HayProductosTiquetes(lista_)) {
        rechazada_ = true;
        MensajeDlg(kSinArticulosTiquetes, {}, mtInformation, mbOK);
        QTimer::singleShot(0, this, &TFrmPsTiquetesProductos::Cerrar);
        return;
    }
    lista_.First();
    modelo_.SetDataSet(&lista_);
    modelo_.SetColumnas(columnas);
    marcados_ = new TFiltroMarcados(marca, marca + 1, this);
    marcados_->setSourceModel(&modelo_);
    vista->SetFilas(filas);
    vista->setModel(marcados_);
    // Needed here because the tree's own first sort, further down, happens before its header is
    // connected to this method.
    OrdenarComoArbol(0, Qt::AscendingOrder);

    TQvcxDBTreeList* arbol = Arbol();
    arbol->KeyField = QStringLiteral("CODIGO_INT");
    arbol->ParentField = QStringLiteral("CLASIFICACION");
    arbol->RootValue = QString();
    // The same field that the cards' filter tests, in the same dataset.
    arbol->ImageIndexFieldName = QStringLiteral("MARCA");
    arbol->SetColumnas({{QStringLiteral("NOMBRE_UND"), QStringLiteral("DESCRIPCIÓN"), 380},
                        {QStringLiteral("REFERENCIA"), QStringLiteral("REFERENCIA"), 140},
                        {QStringLiteral("CODIGO_BARRAS"), QStringLiteral("CÓDIGO BARRAS"), 160}});
    arbol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    arbol->SetDataSet(&lista_);
    arbol->Cargar();
    arbol->setSortingEnabled(true);
    arbol->sortByColumn(0, Qt::AscendingOrder);
    arbol->expandAll();
    connect(arbol->header(), &QHeaderView::sortIndicatorChanged, this, &TFrmPsTiquetesProductos::OrdenarComoArbol);

    pumTarjetas_ = new QMenu(this);
    connect(pumTarjetas_->addAction(QStringLiteral("Ver opciones")), &QAction::triggered, this,
            &TFrmPsTiquetesProductos::VerOpcionesClick);
    connect(pumTarjetas_->addAction(QStringLiteral("Ver como (Excel, txt, html, xml)")), &QAction::triggered, this,
            &TFrmPsTiquetesProductos::VerComoClick);
    connect(pumTarjetas_->addAction(QStringLiteral("Imprimir")), &QAction::triggered, this,
            &TFrmPsTiquetesProductos::ImprimirClick);
    vista->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the point in viewport coordinates, so it is mapped from the viewport
    // and not from the view.
    connect(vista, &QWidget::customContextMenuRequested, this,
            [this, vista](const QPoint& punto) { pumTarjetas_->popup(vista->viewport()->mapToGlobal(punto)); });

    // Comes before LlenarDatos, which copies titles and visibility as they stand at that moment.
    Defectos(QStringLiteral("E"));
    opciones_->LlenarDatos();
    vista->EnfocarFila(vista->FilasVisibles().value(0, -1));
    // Called directly so the controls are loaded, or the tab disabled, even if the focus did not
    // change and no signal came.
    opciones_->MostrarFila();
}

TFrmPsTiquetesProductos::~TFrmPsTiquetesProductos() {
    // Both views are child widgets that outlive the members, so they are detached from the data
    // first. The options dialog holds a reference to the card view and goes while that view still
    // exists.
    Arbol()->SetDataSet(nullptr);
    Tarjetas()->setModel(nullptr);
    opciones_.reset();
}

TQvcxDBTreeList* TFrmPsTiquetesProductos::Arbol() const { return ui_->cxDBTreeList1; }
TVistaTarjetas* TFrmPsTiquetesProductos::Tarjetas() const { return ui_->cxVstTiquetes; }

void TFrmPsTiquetesProductos::Cerrar() {
    // Inside an MDI area the frame is closed, since closing the widget alone would leave it empty;
    // the frame closes its widget in turn, so closeEvent still runs.
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

// Passes the card view and the style objects by object name. An error is shown and goes no
// further, so it stops neither the opening nor the closing of the screen.
void TFrmPsTiquetesProductos::Defectos(const QString& modo) {
    QStringList nombres{kVista};
    for (int i = 0; i < int(FilasTiquete().size()); ++i)
        nombres << QStringLiteral("EstiloCampo%1").arg(i);
    try {
        // opcion_ was taken at construction, so the closing call uses the option the screen was
        // opened with, even if another has been selected since.
        TFrmConfiguracion::Defectos(UsuarioSystema.Codigo, opcion_, this, nombres, modo);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

void TFrmPsTiquetesProductos::closeEvent(QCloseEvent* evento) {
    if (!rechazada_ && !guardado_) {
        // Set before the call, so a repeated close event does not save twice.
        guardado_ = true;
        Defectos(QStringLiteral("S"));
    }
    // The options are a separate window that stays on top and would otherwise remain after the
    // screen closes.
    if (opciones_)
        opciones_->hide();
    QWidget::closeEvent(evento);
}

void TFrmPsTiquetesProductos::OrdenarComoArbol(int columna, Qt::SortOrder orden) {
    // The tree's description, reference and barcode sort the cards by name,
    // reference and barcode.
    static const std::array<const char*, 3> kCampos{"NOMBRE", "REFERENCIA", "CODIGO_BARRAS"};
    // Ignores a header without a sorted column (-1) and calls made before the filter exists.
    if (!marcados_ || columna < 0 || columna >= int(kCampos.size()))
        return;
    // The tree's column numbers are not the model's, so the field name translates: tree column 1
    // becomes the position of REFERENCIA.
    const int c = modelo_.ColumnaDeCampo(QLatin1String(kCampos[size_t(columna)]));
    if (c >= 0)
        marcados_->sort(c, orden);
}

void TFrmPsTiquetesProductos::VerOpcionesClick() {
    opciones_->show();
    opciones_->raise();
}

void TFrmPsTiquetesProductos::VerComoClick() { ExportarGrilla(Tarjetas()); }

void TFrmPsTiquetesProductos::ImprimirClick() {
    try {
        impresion::TImpresora& impresora = impresion::Impresora();
        // Leaving the settings without accepting prints nothing.
        if (!impresora.MostrarAjustes(this))
            return;
        ImprimirTarjetas(impresora);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

void TFrmPsTiquetesProductos::ImprimirTarjetas(impresion::TImpresora& impresora) {
    const TVistaTarjetas* vista = Tarjetas();
    // Counts filtered rows, so only marked products are printed; without any, no print job is
    // started.
    const int tarjetas = marcados_ ? marcados_->rowCount() : 0;
    if (tarjetas == 0)
        return;
    impresora.SetTitulo(windowTitle());
    const impresion::TMedidasImpresora m = impresora.Medidas();
    // The cards keep their screen size: 96 of their pixels to the inch.
    const double escala = m.puntosPorPulgadaX > 0 ? m.puntosPorPulgadaX / 96.0 : 1.0;
    constexpr int kEspacio = 10;
    // The page measured in card pixels: at 600 dots to the inch the scale is 6.25, so 4800 dots
    // hold 768 pixels.
    const int ancho = int(m.pagina.width() / escala), alto = int(m.pagina.height() / escala);
    const int alto1 = vista->AltoTarjeta();
    // The last card in a line needs no gap, so one gap is added to the page before dividing. With
    // cards 250 wide, a page of 770 gives 780 / 260 = 3; without the addition it would give 2. The
    // minimum of 1 prints a card larger than the page and keeps porPagina from being 0.
    const int porRenglon = qMax(1, (ancho + kEspacio) / (TVistaTarjetas::kAnchoTarjeta + kEspacio));
    const int renglones = qMax(1, (alto + kEspacio) / (alto1 + kEspacio));
    const int porPagina = porRenglon * renglones;
    try {
        impresora.IniciarTrabajo();
        for (int i = 0; i < tarjetas; ++i) {
            // The page turns before a card that needs it, not after a full page, so no blank page
            // ends the job: at 6 a page, 12 cards take two pages.
            if (i > 0 && i % porPagina == 0)
                impresora.NuevaPagina();
            QPainter& p = *impresora.Lienzo();
            // Saved and restored around each card; otherwise the scale would multiply from one
            // card to the next.
            p.save();
            p.scale(escala, escala);
            // The place on the page, counted along the lines: with 3 to a line and 6 to a page,
            // card 10 has place 4, the second column of the second line.
            const int lugar = i % porPagina;
            vista->DibujarTarjeta(p, i,
                                  QPoint((lugar % porRenglon) * (TVistaTarjetas::kAnchoTarjeta + kEspacio),
                                         (lugar / porRenglon) * (alto1 + kEspacio)),
                                  false);
            p.restore();
        }
        impresora.TerminarTrabajo();
    } catch (...) {
        // A job that fails at any step, its start included, is aborted, and the same exception
        // goes on to the caller; ImprimirClick shows it when it is a plataforma::Error.
        impresora.AbortarTrabajo();
        throw;
    }
}
