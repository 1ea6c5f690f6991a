// The designer's floating panels: the property inspector (PnlPropiedades)
// and the column list of a detail grid (PnlColumnas). What a row shows and
// how its value applies is in printing/DisenadorFormatos.h.
#include "printing/Colores.h"
#include "printing/UntEditorFormas.h"
#include "ui_UntEditorFormas.h"

#include "common/FncQuorvi.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

using namespace impresion;

namespace {
constexpr int kAnchoGridPropiedades = 240;
constexpr int kAltoFilaPropiedad = 18;
constexpr int kBarraTitulo = 18;
constexpr int kAltoLista = 22;
constexpr int kUmbralPanel = 3;

bool EsLista(QChar tipo) { return QStringLiteral("ABHCD").contains(tipo); }

// The name without its section mark, to find a row again after its section
// opened or closed.
QString NombreBase(const QString& nombre) {
    return nombre.startsWith(u'+') || nombre.startsWith(u'-') ? nombre.mid(1) : nombre;
}
}  // namespace

QFrame* TFrmEditorFormas::PnlPropiedades() const { return ui_->PnlPropiedades; }
QComboBox* TFrmEditorFormas::CbxPropiedades() const { return ui_->CbxPropiedades; }
TImpStringgrid* TFrmEditorFormas::ISGPropiedades() const { return ui_->ISGPropiedades; }
QLabel* TFrmEditorFormas::CerrarPropiedadesX() const { return ui_->CerrarPropiedades; }
QFrame* TFrmEditorFormas::PnlColumnas() const { return ui_->PnlColumnas; }
QListWidget* TFrmEditorFormas::LstBxColumnas() const { return ui_->LstBxColumnas; }
QLabel* TFrmEditorFormas::CerrarColumnasX() const { return ui_->CerrarColumnas; }

void TFrmEditorFormas::PrepararPaneles() {
    TImpStringgrid* g = ui_->ISGPropiedades;
    TRejillaImpresion& r = g->Rejilla();
    r.SetColCount(3);
    r.SetFixedRows(0);
    r.SetFixedCols(1);
    r.SetRowCount(1);
    r.SetGridLineWidth(1);
    r.SetDefaultRowHeight(kAltoFilaPropiedad);
    r.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goEditing | goAlwaysShowEditor);
    r.Columns()[0].SetColor(ValorDeColor(QColor(240, 240, 240)));
    r.Columns()[2].SetWidth(0);
    // Only the value column can be chosen; leaving a row applies its value
    // and entering one sets up its editor.
    g->OnSelectCell = [this](TImpStringgrid& grid, int columna, int fila, bool& puede) {
        if (columna != 1) {
            puede = false;
            return;
        }
        if (llenandoPropiedades_)
            return;
        AplicarFila(grid.Row());
        PrepararEditor(fila);
    };
    g->OnKeyDown = [this](TImpStringgrid& grid, int& tecla, Qt::KeyboardModifiers) {
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            AplicarFila(grid.Row());
            tecla = 0;
        }
    };
    g->OnKeyPress = [this](TImpStringgrid& grid, QChar& tecla) {
        const int fila = grid.Row();
        if (fila >= 0 && fila < filas_.Count() && filas_[fila].tipo == u'I' && !TeclaEntera(tecla))
            tecla = QChar();
    };
    g->OnPickListCloseUp = [this](TImpStringgrid&, int, int fila, QStringList&) {
        if (!llenandoPropiedades_)
            AplicarFila(fila);
    };
    g->OnElippsisclicked = [this](TImpStringgrid&, int, int fila) { ElipsisFila(fila); };
    g->OnMouseDown = [this](TImpStringgrid& grid, Qt::MouseButton boton, Qt::KeyboardModifiers, QPoint punto) {
        if (boton != Qt::LeftButton)
            return;
        const QPoint celda = grid.Rejilla().MouseCoord(punto - grid.contentsRect().topLeft());
        if (celda.x() == 0 && celda.y() >= 0)
            ClicNombre(celda.y());
    };
    connect(ui_->CbxPropiedades, qOverload<int>(&QComboBox::activated), this, [this](int i) { ElegirEnLista(i); });
    ui_->PnlPropiedades->setCursor(Qt::ArrowCursor);
    ui_->PnlColumnas->setCursor(Qt::ArrowCursor);

    menuColumnas_ = new QMenu(this);
    menuColumnas_->addAction(QStringLiteral("Crear columna"), QKeySequence(Qt::Key_Insert), this,
                             [this] { CrearColumnaLista(); });
    menuColumnas_->addAction(QStringLiteral("Borrar columna"), QKeySequence(Qt::Key_Delete), this,
                             [this] { BorrarColumnaLista(); });
    menuColumnas_->addAction(QStringLiteral("Propiedades"), this, [this] {
        AbrirPropiedades(ModoInspector::Columna, ui_->Area->mapFromGlobal(QCursor::pos()));
    });
    menuColumnas_->addAction(QStringLiteral("Marcar todas"), this, [this] { MarcarColumnas(true); });
    menuColumnas_->addAction(QStringLiteral("Desmarcar todas"), this, [this] { MarcarColumnas(false); });
    connect(ui_->LstBxColumnas, &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { menuColumnas_->popup(ui_->LstBxColumnas->viewport()->mapToGlobal(p)); });
    connect(ui_->LstBxColumnas, &QListWidget::itemDoubleClicked, this,
            [this] { AbrirPropiedades(ModoInspector::Columna, ui_->Area->mapFromGlobal(QCursor::pos())); });

    DialogoColor = [this](QColor& color) {
        const QColor elegido = QColorDialog::getColor(color, this);
        if (!elegido.isValid())
            return false;
        color = elegido;
        return true;
    };
    DialogoFuente = [this](Fuente& fuente) {
        bool aceptado = false;
        const QFont elegida = QFontDialog::getFont(&aceptado, FuenteQt(fuente), this);
        if (aceptado)
            fuente = DeFuenteQt(elegida, fuente.color);
        return aceptado;
    };
    DialogoImagen = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Bitmaps (*.bmp)"));
    };
}

// ---- Placing and showing -------------------------------------------------------------------

void TFrmEditorFormas::DisponerPropiedades() {
    TImpStringgrid* g = ui_->ISGPropiedades;
    const int linea = g->Rejilla().GridLineWidth();
    const int alto = std::max(1, filas_.Count()) * (kAltoFilaPropiedad + linea);
    g->setFixedSize(kAnchoGridPropiedades, alto);
    const int cliente = g->contentsRect().width();
    g->Columns()[0].SetWidth(cliente / 2);
    g->Columns()[1].SetWidth(cliente - cliente / 2 - 2 * linea);
    const int ancho = kAnchoGridPropiedades + 10;
    ui_->PnlPropiedades->resize(ancho, kBarraTitulo + kAltoLista + alto + 10);
    ui_->TituloPropiedades->setGeometry(2, 2, ancho - 4, kBarraTitulo);
    ui_->CerrarPropiedades->setGeometry(ancho - 20, 4, 16, kBarraTitulo - 4);
    ui_->CbxPropiedades->setGeometry(5, 2 + kBarraTitulo + 1, kAnchoGridPropiedades, kAltoLista);
    g->move(5, 2 + kBarraTitulo + 1 + kAltoLista + 1);
    ui_->CerrarPropiedades->raise();
}

// The panel's left edge no further right than the client width less the
// vertical bar and the panel, its top below the toolbar and above the
// horizontal bar.
void TFrmEditorFormas::MantenerEnArea(QFrame* panel) {
    const QWidget* area = ui_->Area;
    const int barraV = ui_->ScrVertical->isHidden() ? 0 : ui_->ScrVertical->width();
    const int barraH = ui_->ScrHorizontal->isHidden() ? 0 : ui_->ScrHorizontal->height();
    int x = panel->x(), y = panel->y();
    x = std::max(0, std::min(x, area->width() - barraV - panel->width()));
    y = std::min(y, area->height() - barraH - panel->height());
    y = std::max(y, 1);
    panel->move(x, y);
}

// 2 pixels right of the object, level with its top; 4 pixels left of it
// when the right side passes the visible area and there is room.
QPoint TFrmEditorFormas::JuntoA(const QFrame* panel, const TObjetoEditor& objeto) const {
    const QRect r = objeto.BoundsRect().translated(ui_->PnlEditor->pos());
    int x = r.left() + r.width() + 2;
    if (x + panel->width() > ui_->Area->width() && r.left() - 4 - panel->width() > 0)
        x = r.left() - 4 - panel->width();
    return {x, r.top()};
}

void TFrmEditorFormas::ColocarPanel(QFrame* panel, QPoint punto) {
    panel->move(punto);
    MantenerEnArea(panel);
}

void TFrmEditorFormas::MenusAutomaticos(bool abrir) {
    menusAutomaticos_ = abrir;
    for (const auto& o : pagina_.Objetos())
        if (TEnlaceEditor* e = TEnlaceEditor::De(Control(o.get())))
            e->PopupMenu = abrir ? menu_ : nullptr;
}

// While either panel shows the toolbar is disabled and the pop-up menus do
// not open by themselves.
void TFrmEditorFormas::PanelesAbiertos() {
    const bool abierto = !ui_->PnlPropiedades->isHidden() || !ui_->PnlColumnas->isHidden();
    ui_->PnlOpciones->setEnabled(!abierto);
    MenusAutomaticos(!abierto);
}

void TFrmEditorFormas::AbrirPropiedades(ModoInspector modo, QPoint punto) {
    if (modo == ModoInspector::Objeto && !pagina_.ObjetoActual())
        modo = ModoInspector::Formato;
    if (modo == ModoInspector::Columna && !gridColumnas_)
        return;
    if (modo != ModoInspector::Columna && !ui_->PnlColumnas->isHidden()) {
        ui_->PnlColumnas->hide();
        gridColumnas_ = nullptr;
    }
    modo_ = modo;
    LlenarPropiedades();
    QFrame* panel = ui_->PnlPropiedades;
    if (modo == ModoInspector::Objeto)
        punto = JuntoA(panel, *pagina_.ObjetoActual());
    ColocarPanel(panel, punto);
    panel->show();
    panel->raise();
    ui_->ISGPropiedades->setFocus();
    if (QWidget* editor = ui_->ISGPropiedades->InplaceEditor(); editor && editor->isVisible())
        editor->setFocus();
    PanelesAbiertos();
}

void TFrmEditorFormas::CerrarPropiedades() {
    if (modo_ == ModoInspector::Cerrado && ui_->PnlPropiedades->isHidden())
        return;
    const ModoInspector era = modo_;
    // Hiding the grid's editor closes its list without applying it.
    llenandoPropiedades_ = true;
    ui_->ISGPropiedades->HideEditor();
    llenandoPropiedades_ = false;
    ui_->PnlPropiedades->hide();
    modo_ = ModoInspector::Cerrado;
    PanelesAbiertos();
    if (era == ModoInspector::Columna && !ui_->PnlColumnas->isHidden())
        ui_->LstBxColumnas->setFocus();
    else if (QWidget* c = Control(pagina_.ObjetoActual()))
        c->setFocus();
}

// ---- The rows ------------------------------------------------------------------------------------

TDestinoPropiedad TFrmEditorFormas::Destino() {
    TDestinoPropiedad d;
    d.modo = modo_;
    d.pagina = &pagina_;
    d.actual = pagina_.ObjetoActual();
    d.seleccion = &seleccion_;
    if (modo_ == ModoInspector::Columna && gridColumnas_) {
        d.grid = gridColumnas_;
        d.columna = ui_->CbxPropiedades->currentIndex();
        const QListWidget* lista = ui_->LstBxColumnas;
        for (int i = 0; i < lista->count(); ++i)
            if (lista->item(i)->isSelected())
                d.columnas.push_back(i);
    }
    return d;
}

namespace {
// The rows of a mode with every section open, for the values they show.
TFilasPropiedades FilasDelModo(ModoInspector modo, const TPaginaFormato& pagina, const TObjetoGrid* grid, int columna,
                               const QStringList& variables, bool abrirSecciones) {
    TFilasPropiedades f;
    const TImpColumn* c = nullptr;
    switch (modo) {
    case ModoInspector::Formato: f = FilasFormato(pagina); break;
    case ModoInspector::Objeto:
        if (pagina.ObjetoActual())
            f = FilasObjeto(*pagina.ObjetoActual(), variables);
        break;
    case ModoInspector::Columna:
        if (grid && columna >= 0 && columna < grid->Rejilla().ColCount()) {
            c = &grid->Rejilla().Columns()[columna];
            f = FilasColumna(*c, variables);
        }
        break;
    default: break;
    }
    if (abrirSecciones)
        for (int i = 0; i < f.Count(); ++i)
            if (f[i].nombre.startsWith(u'+'))
                AlternarSeccion(f, i, modo, pagina.ObjetoActual(), c);
    return f;
}
}  // namespace

void TFrmEditorFormas::LlenarPropiedades() {
    llenandoPropiedades_ = true;
    QComboBox* lista = ui_->CbxPropiedades;
    lista->clear();
    int columna = -1;
    switch (modo_) {
    case ModoInspector::Formato: lista->addItem(QStringLiteral("Formato")); break;
    case ModoInspector::Objeto:
        lista->addItems(pagina_.Nombres());
        if (const TObjetoEditor* o = pagina_.ObjetoActual())
            lista->setCurrentIndex(lista->findText(o->Name(), Qt::MatchFixedString));
        break;
    case ModoInspector::Columna:
        if (gridColumnas_) {
            const TImpGridColumns& cols = gridColumnas_->Rejilla().Columns();
            for (int i = 0; i < cols.Count(); ++i)
                lista->addItem(cols[i].Title().Caption());
            columna = std::max(0, ui_->LstBxColumnas->currentRow());
            lista->setCurrentIndex(columna);
        }
        break;
    default: break;
    }
    filas_ = FilasDelModo(modo_, pagina_, gridColumnas_, columna, variables_, false);
    llenandoPropiedades_ = false;
    LlenarGridPropiedades(0);
}

void TFrmEditorFormas::LlenarGridPropiedades(int filaActual) {
    llenandoPropiedades_ = true;
    TImpStringgrid* g = ui_->ISGPropiedades;
    g->HideEditor();
    TRejillaImpresion& r = g->Rejilla();
    r.SetRowCount(std::max(1, filas_.Count()));
    for (int c = 0; c < 3; ++c)
        r.SetCells(c, 0, QString());
    for (int i = 0; i < filas_.Count(); ++i) {
        r.SetCells(0, i, filas_[i].nombre);
        r.SetCells(1, i, filas_[i].valor);
        r.SetCells(2, i, QString(filas_[i].tipo));
    }
    DisponerPropiedades();
    filaActual = std::clamp(filaActual, 0, std::max(0, filas_.Count() - 1));
    PrepararEditor(filaActual);
    g->FocusCell(1, filaActual);
    if (filas_.Count() > 0)
        g->ShowEditor();
    llenandoPropiedades_ = false;
}

// The value column's editor becomes the row kind's: a pick list, a "..."
// button or plain text, read-only where the kind cannot be typed.
void TFrmEditorFormas::PrepararEditor(int fila) {
    if (fila < 0 || fila >= filas_.Count())
        return;
    const QChar tipo = filas_[fila].tipo;
    TImpColumn& c = ui_->ISGPropiedades->Columns()[1];
    if (EsLista(tipo)) {
        c.SetPickList(ListaDeTipo(tipo, variables_));
        c.SetButtonStyle(cbsPicklist);
    } else {
        c.SetPickList({});
        c.SetButtonStyle(QStringLiteral("FLP").contains(tipo) ? cbsEllipsis : cbsNone);
    }
    c.SetReadOnly(!FilaEscribible(tipo, modo_, pagina_.ObjetoActual()));
}

// The values of the rows as the objects now hold them (a picture row keeps
// the file name it shows).
void TFrmEditorFormas::RefrescarValores() {
    const int columna = ui_->CbxPropiedades->currentIndex();
    const TFilasPropiedades frescas = FilasDelModo(modo_, pagina_, gridColumnas_, columna, variables_, true);
    TImpStringgrid* g = ui_->ISGPropiedades;
    for (int i = 0; i < filas_.Count(); ++i) {
        if (filas_[i].tipo == u'P')
            continue;
        for (const FilaPropiedad& f : frescas.Filas())
            if (NombreBase(f.nombre) == NombreBase(filas_[i].nombre)) {
                filas_[i].valor = f.valor;
                g->Rejilla().SetCells(1, i, f.valor);
                break;
            }
    }
    if (TImpGridInplaceEdit* e = g->InplaceEditor(); e && e->isVisible()) {
        llenandoPropiedades_ = true;
        e->UpdateContents();
        llenandoPropiedades_ = false;
    }
}

bool TFrmEditorFormas::AplicarFila(int fila) {
    if (llenandoPropiedades_ || modo_ == ModoInspector::Cerrado || fila < 0 || fila >= filas_.Count())
        return false;
    const FilaPropiedad f = filas_[fila];
    const QString valor = ui_->ISGPropiedades->Cells(1, fila);
    if (QStringLiteral("FLP").contains(f.tipo))
        return false;
    const QString antes = f.valor;
    bool aplicado = false;
    try {
        aplicado = AplicarPropiedad(Destino(), f.nombre, valor);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        return false;
    }
    if (!aplicado)
        return false;
    filas_[fila].valor = valor;
    if (modo_ == ModoInspector::Formato) {
        AjustarBarras();
    } else if (modo_ == ModoInspector::Columna && NombreBase(f.nombre) == QStringLiteral("Título") && valor != antes) {
        const int c = ui_->CbxPropiedades->currentIndex();
        if (QListWidgetItem* entrada = ui_->LstBxColumnas->item(c)) {
            entrada->setText(valor);
            ui_->LstBxColumnas->setCurrentRow(c);
        }
        ui_->CbxPropiedades->setItemText(c, valor);
    }
    Marcas();
    RefrescarValores();
    return true;
}

void TFrmEditorFormas::ClicNombre(int fila) {
    if (fila < 0 || fila >= filas_.Count())
        return;
    ui_->ISGPropiedades->FocusCell(1, fila);
    const TImpColumn* columna = nullptr;
    if (modo_ == ModoInspector::Columna && gridColumnas_) {
        const int c = ui_->CbxPropiedades->currentIndex();
        if (c >= 0 && c < gridColumnas_->Rejilla().ColCount())
            columna = &gridColumnas_->Rejilla().Columns()[c];
    }
    if (AlternarSeccion(filas_, fila, modo_, pagina_.ObjetoActual(), columna))
        LlenarGridPropiedades(fila);
}

void TFrmEditorFormas::DobleClicValor(int fila) {
    if (fila < 0 || fila >= filas_.Count() || !EsLista(filas_[fila].tipo))
        return;
    TImpStringgrid* g = ui_->ISGPropiedades;
    const QString siguiente = SiguienteDeLista(ListaDeTipo(filas_[fila].tipo, variables_), g->Cells(1, fila));
    g->SetCells(1, fila, siguiente);
    if (TImpGridInplaceEdit* e = g->InplaceEditor(); e && e->isVisible()) {
        llenandoPropiedades_ = true;
        e->UpdateContents();
        llenandoPropiedades_ = false;
    }
    AplicarFila(fila);
}

void TFrmEditorFormas::ElipsisFila(int fila) {
    if (fila < 0 || fila >= filas_.Count())
        return;
    const QString nombre = filas_[fila].nombre;
    const QChar tipo = filas_[fila].tipo;
    if (modo_ == ModoInspector::Objeto) {
        if (tipo == u'F') {
            TObjetoEditor* primero = PrimeroConColor(seleccion_);
            if (!primero)
                return;
            QColor color = ColorDeValor(primero->ColorPropio());
            AplicarColor(seleccion_,
                         DialogoColor && DialogoColor(color) ? ValorDeColor(color) : primero->ColorPropio());
        } else if (tipo == u'L') {
            TObjetoEditor* primero = PrimeroConFuente(seleccion_);
            if (!primero)
                return;
            Fuente fuente = primero->Font();
            if (DialogoFuente)
                DialogoFuente(fuente);
            AplicarFuente(seleccion_, fuente);
        } else if (tipo == u'P') {
            for (TObjetoEditor* o : seleccion_.Objetos()) {
                auto* imagen = dynamic_cast<TObjetoImage*>(o);
                if (!imagen || !DialogoImagen)
                    continue;
                const QString archivo = DialogoImagen();
                if (archivo.isEmpty())
                    continue;
                QFile f(archivo);
                const QByteArray bmp = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                if (LeerImagenBmp(bmp).isNull()) {
                    MensajeDlg(QStringLiteral("El archivo %1 no es un mapa de bits válido.").arg(archivo), QString(),
                               mtError, mbOK);
                    continue;
                }
                imagen->SetBmp(bmp);
                filas_[fila].valor = archivo;
                ui_->ISGPropiedades->SetCells(1, fila, archivo);
            }
            RefrescarValores();
        }
        Marcas();
        return;
    }
    if (modo_ != ModoInspector::Columna || !gridColumnas_)
        return;
    const TDestinoPropiedad d = Destino();
    TImpGridColumns& cols = gridColumnas_->Rejilla().Columns();
    std::vector<TImpColumn*> elegidas;
    for (int i : d.columnas)
        if (i >= 0 && i < cols.Count())
            elegidas.push_back(&cols[i]);
    if (elegidas.empty())
        return;
    const bool titulo = nombre.startsWith(QStringLiteral("     "));
    TImpColumn& primera = *elegidas.front();
    if (tipo == u'F') {
        const qint32 antes = titulo ? primera.Title().Color() : primera.Color();
        QColor color = ColorDeValor(antes);
        const qint32 valor = DialogoColor && DialogoColor(color) ? ValorDeColor(color) : antes;
        for (TImpColumn* c : elegidas)
            titulo ? c->Title().SetColor(valor) : c->SetColor(valor);
    } else if (tipo == u'L') {
        Fuente fuente = titulo ? primera.Title().Font() : primera.Font();
        if (DialogoFuente)
            DialogoFuente(fuente);
        for (TImpColumn* c : elegidas)
            titulo ? c->Title().SetFont(fuente) : c->SetFont(fuente);
    }
    if (QWidget* w = Control(gridColumnas_))
        w->update();
}

void TFrmEditorFormas::ElegirEnLista(int indice) {
    if (modo_ == ModoInspector::Objeto) {
        TObjetoEditor* o = pagina_.FindComponent(ui_->CbxPropiedades->itemText(indice));
        if (!o)
            return;
        seleccion_.Vaciar();
        seleccion_.Agregar(o);
        pagina_.SetObjetoActual(o);
        Marcas();
        if (QWidget* c = Control(o))
            c->setFocus();
    } else if (modo_ == ModoInspector::Columna) {
        ui_->LstBxColumnas->setCurrentRow(indice);
    }
    if (modo_ != ModoInspector::Cerrado)
        LlenarPropiedades();
}

// ---- The column list -------------------------------------------------------------------------

void TFrmEditorFormas::LlenarColumnas() {
    QListWidget* lista = ui_->LstBxColumnas;
    lista->clear();
    if (!gridColumnas_)
        return;
    const TImpGridColumns& cols = gridColumnas_->Rejilla().Columns();
    for (int i = 0; i < cols.Count(); ++i)
        lista->addItem(cols[i].Title().Caption());
    lista->setCurrentRow(0);
}

void TFrmEditorFormas::AbrirColumnas(TObjetoGrid* grid) {
    if (!grid)
        return;
    gridColumnas_ = grid;
    LlenarColumnas();
    QFrame* panel = ui_->PnlColumnas;
    ColocarPanel(panel, JuntoA(panel, *grid));
    panel->show();
    panel->raise();
    ui_->LstBxColumnas->setFocus();
    PanelesAbiertos();
}

void TFrmEditorFormas::CerrarColumnas() {
    if (modo_ != ModoInspector::Cerrado)
        CerrarPropiedades();
    ui_->PnlColumnas->hide();
    gridColumnas_ = nullptr;
    PanelesAbiertos();
}

void TFrmEditorFormas::CrearColumnaLista() {
    if (!gridColumnas_)
        return;
    QListWidget* lista = ui_->LstBxColumnas;
    const int k = std::max(0, lista->currentRow());
    CrearColumna(gridColumnas_->Rejilla(), k);
    lista->insertItem(k, gridColumnas_->Rejilla().Columns()[k].Title().Caption());
    lista->setCurrentRow(k);
    if (modo_ == ModoInspector::Columna)
        LlenarPropiedades();
}

void TFrmEditorFormas::BorrarColumnaLista() {
    QListWidget* lista = ui_->LstBxColumnas;
    const int k = lista->currentRow();
    if (!gridColumnas_ || k < 0 || gridColumnas_->Rejilla().ColCount() < 2)
        return;
    if (!gridColumnas_->Rejilla().DeleteColumn(k))
        return;
    delete lista->takeItem(k);
    lista->setCurrentRow(k - 1);
    if (modo_ == ModoInspector::Columna)
        LlenarPropiedades();
}

void TFrmEditorFormas::MoverColumnaLista(int desde, int hasta) {
    QListWidget* lista = ui_->LstBxColumnas;
    if (!gridColumnas_ || desde == hasta || desde < 0 || hasta < 0 || desde >= lista->count() ||
        hasta >= lista->count())
        return;
    gridColumnas_->Rejilla().MoveColumn(desde, hasta);
    lista->insertItem(hasta, lista->takeItem(desde));
    lista->setCurrentRow(hasta);
    if (modo_ == ModoInspector::Columna)
        LlenarPropiedades();
}

void TFrmEditorFormas::MarcarColumnas(bool marcar) {
    if (marcar)
        ui_->LstBxColumnas->selectAll();
    else
        ui_->LstBxColumnas->clearSelection();
}

// ---- Dragging a panel by its caption bar --------------------------------------------------------

// A press more than 2 pixels right of the bar's left edge and below its top
// starts a drag after 3 pixels; the panel follows the pointer only while it
// stays wholly between the toolbar and the scroll bars.
bool TFrmEditorFormas::ArrastrarPanel(QObject* barra, QEvent* evento) {
    auto* panel = qobject_cast<QFrame*>(static_cast<QWidget*>(barra)->parentWidget());
    if (!panel)
        return false;
    switch (evento->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(evento);
        const QPoint p = m->position().toPoint();
        if (m->button() == Qt::LeftButton && p.x() > 2 && p.y() > 0) {
            barraArrastre_ = barra;
            arrastrandoPanel_ = false;
            inicioPanel_ = m->globalPosition().toPoint();
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(evento);
        if (barraArrastre_ != barra || !(m->buttons() & Qt::LeftButton))
            return false;
        const QPoint delta = m->globalPosition().toPoint() - inicioPanel_;
        if (!arrastrandoPanel_ && delta.manhattanLength() >= kUmbralPanel) {
            arrastrandoPanel_ = true;
            panel->raise();
        }
        if (!arrastrandoPanel_)
            return true;
        const int barraV = ui_->ScrVertical->isHidden() ? 0 : ui_->ScrVertical->width();
        const int barraH = ui_->ScrHorizontal->isHidden() ? 0 : ui_->ScrHorizontal->height();
        const QRect permitido(0, 0, ui_->Area->width() - barraV, ui_->Area->height() - barraH);
        const QRect nuevo = panel->geometry().translated(delta);
        if (permitido.contains(nuevo)) {
            panel->move(nuevo.topLeft());
            inicioPanel_ = m->globalPosition().toPoint();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (barraArrastre_ == barra) {
            barraArrastre_ = nullptr;
            arrastrandoPanel_ = false;
        }
        return true;
    default: return false;
    }
}
