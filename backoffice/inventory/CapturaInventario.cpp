/*
 * Drives the capture of an inventory document from the header to the lines. The header object
 * moves the focus from type to number, date and concept, writing each accepted value into the
 * shared document, until Fijar freezes it and its date checks stop. Configurar has to come before
 * CargarTipos, since the mode chosen there decides which types are read. The screen class then
 * sends each grid key through TeclaGrilla, which searches products, deletes a line, finishes or
 * leaves, and hands the rest to TeclaPropia. Header and screen work in the screen's own
 * transaction, which closing rolls back.
 */
#include "backoffice/inventory/CapturaInventario.h"

#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/inventory/CapturaDocumentos.h"
#include "backoffice/inventory/ListaProductosInventario.h"
#include "backoffice/inventory/UntPsListaProductos.h"
#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Reloj.h"
#include "printing/ImpresionDocumentos.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableView>

// The date is set to today before dateChanged is connected, so filling in the first value runs no
// check. From then on every change of date is compared with the initial date, but only for a new
// document whose header is still open.
TEncabezadoCaptura::TEncabezadoCaptura(TEncabezadoInventario& doc, const TControles& controles, fb::Transaction& tr,
                                       TVerificacion verificar, QObject* padre)
    : QObject(padre),
      doc_(doc),
      c_(controles),
      tr_(tr),
      verificar_(std::move(verificar)) {
    // The type's list drops down with its consecutive and name.
    auto* vista = new QTableView(c_.CmbTipo);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->verticalHeader()->hide();
    vista->setMinimumWidth(420);
    c_.CmbTipo->setModel(&tipos_);
    c_.CmbTipo->setView(vista);
    c_.CmbTipo->setModelColumn(0);
    connect(c_.CmbTipo, &QComboBox::activated, this, &TEncabezadoCaptura::TipoElegido);
    c_.EdtFecha->setDate(plataforma::Hoy());
    connect(c_.EdtFecha, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!fijo_ && !modificacion_)
            (void)ValidarContraFechaInicial(d);
    });
    for (QWidget* w : std::initializer_list<QWidget*>{c_.CmbTipo, c_.EdtConsecutivo, c_.EdtFecha, c_.EdtConcepto})
        w->installEventFilter(this);
    // The date's inner line edit is an object of its own, so it is filtered as well; eventFilter
    // treats keys from either object as the date's.
    c_.EdtFecha->findChild<QLineEdit*>()->installEventFilter(this);
}

// Sets the limits the later checks use. The date's signals are blocked because setting a minimum
// or a new date would otherwise run the initial-date check and could open its warning while the
// screen is being prepared. An invalid fechaInicial means no lower limit beyond 1900.
void TEncabezadoCaptura::Configurar(const QDate& fechaInicial, bool controlExistencia, bool modificacion) {
    fechaInicial_ = fechaInicial;
    controlExistencia_ = controlExistencia;
    modificacion_ = modificacion;
    const QSignalBlocker bloqueo(c_.EdtFecha);
    c_.EdtFecha->setMinimumDate(fechaInicial_.isValid() ? fechaInicial_ : QDate(1900, 1, 1));
    c_.EdtFecha->setDate(plataforma::Hoy());
}

// Reloads the type list. Rows carry five columns, of which the class name and the automatic flag
// are hidden but still read by TipoElegido by position, so the column order here and the indexes
// there must change together.
void TEncabezadoCaptura::CargarTipos(const QString& clase) {
    tipos_.clear();
    tipos_.setHorizontalHeaderLabels({QStringLiteral("TIPO"), QStringLiteral("CONSECUTIVO"), QStringLiteral("NOMBRE"),
                                      QStringLiteral("CLASE"), QStringLiteral("INC.")});
    // The parameter means different things in the two queries: in modify mode clase is compared
    // with LD.TIPO, a single type within class EB, while for a new document it is compared with
    // TIPO_DOCUMENTO and lists every type of that class. CLASE comes first in one and last in the
    // other.
    const QString sql =
        modificacion_ ? QStringLiteral(
                            "SELECT DS.NOMBRE AS CLASE, LD.* FROM DOCUMENTO  DS INNER JOIN LISTA_DOCUMENTOS LD ON "
                            "(DS.TIPO = 'EB' AND LD.TIPO =:TIPO AND DS.TIPO = LD.TIPO_DOCUMENTO) ORDER BY TIPO")
                      : QStringLiteral(
                            "SELECT LD.*, DS.NOMBRE AS CLASE FROM LISTA_DOCUMENTOS LD INNER JOIN DOCUMENTO DS "
                            "ON(LD.TIPO_DOCUMENTO = DS.TIPO AND LD.TIPO_DOCUMENTO = :TIPO) ORDER BY TIPO");
    fb::Query q(tr_.DB(), tr_, sql);
    q.ParamByName(QStringLiteral("TIPO")).SetString(clase);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        QList<QStandardItem*> fila;
        for (const char* c : {"TIPO", "CONSECUTIVO", "NOMBRE"})
            fila << new QStandardItem(q.FieldByName(QLatin1String(c)).AsString().trimmed());
        // The class's name is the alias CLASE, which LD.* may repeat: taken by its place.
        fila << new QStandardItem(q.FieldAt(modificacion_ ? 0 : q.FieldCount() - 1).AsString().trimmed());
        fila << new QStandardItem(q.FieldByName(QStringLiteral("AUTOMATICO")).AsString().trimmed());
        // The cell shows the class name, while the class code travels under UserRole; TipoElegido
        // copies that code, not the text, into the document.
        fila[3]->setData(q.FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsString().trimmed(), Qt::UserRole);
        tipos_.appendRow(fila);
    }
    q.Close();
    if (auto* vista = qobject_cast<QTableView*>(c_.CmbTipo->view())) {
        vista->setColumnHidden(3, true);
        vista->setColumnHidden(4, true);
        vista->resizeColumnsToContents();
    }
}

// Runs on the user's choice only, because QComboBox emits activated for that and not when code
// sets the index. In modify mode it stops after the type, class and labels, so the number and
// concept already in the fields are not overwritten.
void TEncabezadoCaptura::TipoElegido(int indice) {
    if (indice < 0 || indice >= tipos_.rowCount()) {
        c_.CmbTipo->setFocus();
        return;
    }
    auto texto = [&](int c) { return tipos_.item(indice, c)->text(); };
    doc_.Tipo = texto(0);
    doc_.Clase = tipos_.item(indice, 3)->data(Qt::UserRole).toString();
    c_.LblNombreTipo->setText(texto(2));
    c_.LblClase->setText(texto(3));
    if (modificacion_)
        return;
    // An automatic type ("S") locks its proposed number and sends the focus to the date; otherwise
    // the number stays editable and gets the focus.
    const bool automatico = texto(4) == QLatin1String("S");
    c_.EdtConcepto->setText(texto(2));
    c_.EdtConsecutivo->setText(texto(1));
    doc_.Consecutivo = texto(1);
    c_.EdtConsecutivo->setEnabled(!automatico);
    if (automatico)
        c_.EdtFecha->setFocus();
    else
        c_.EdtConsecutivo->setFocus();
}

// True means the number is taken and the user has already been told, so callers only have to put
// the focus back.
bool TEncabezadoCaptura::DocumentoRegistrado() {
    const TNumeroRegistrado r = verificar_(tr_, doc_.Almacen, NumeroDocumentoInventario(doc_.Tipo, doc_.Consecutivo));
    if (r.Registrado)
        MensajeDlg(r.Mensaje, {}, mtError, mbOK);
    return r.Registrado;
}

// Converts the typed text to a number and back at width 8, so that "123" and "00123" name the same
// document. With no type chosen the full number can't be formed, so the query is skipped here and
// left to SalirFecha.
bool TEncabezadoCaptura::SalirConsecutivo() {
    const QString texto = c_.EdtConsecutivo->text().trimmed();
    if (texto.isEmpty()) {
        c_.EdtConsecutivo->setFocus();
        return false;
    }
    doc_.Consecutivo = RellenarCeros(qint32(CadenaANumero(texto)), 8);
    c_.EdtConsecutivo->setText(doc_.Consecutivo);
    if (doc_.Tipo.isEmpty())
        return true;
    if (DocumentoRegistrado()) {
        c_.EdtConsecutivo->setFocus();
        return false;
    }
    return true;
}

// Returns true when the date is acceptable, the initial date itself included. A date that is too
// early is replaced before the warning opens, so focus events caused by the dialog already find a
// valid one; the blocked signal keeps the correction from calling this check again.
bool TEncabezadoCaptura::ValidarContraFechaInicial(const QDate& fecha) {
    if (!fechaInicial_.isValid() || fecha >= fechaInicial_)
        return true;
    const QSignalBlocker bloqueo(c_.EdtFecha);
    c_.EdtFecha->setDate(fechaInicial_);
    MensajeDlg(kMensajeFechaAnterior, {}, mtWarning, mbOK);
    return false;
}

// Answers the opposite way to ValidarContraFechaInicial: true means the date was refused and put
// back to today. Dates after today are refused only when the store controls stock.
bool TEncabezadoCaptura::FechaPosterior() {
    if (!controlExistencia_ || c_.EdtFecha->date() <= plataforma::Hoy())
        return false;
    const QSignalBlocker bloqueo(c_.EdtFecha);
    c_.EdtFecha->setDate(plataforma::Hoy());
    MensajeDlg(kMensajeFechaPosterior, {}, mtWarning, mbOK);
    return true;
}

// Both limits are checked before the date is copied, so the document receives the corrected date
// even when the result is false. A registered number unlocks the number field, even for an
// automatic type, because the user has to be able to change it.
bool TEncabezadoCaptura::SalirFecha() {
    bool bien = ValidarContraFechaInicial(c_.EdtFecha->date());
    if (FechaPosterior())
        bien = false;
    doc_.Fecha = c_.EdtFecha->date();
    if (!modificacion_ && !doc_.Tipo.isEmpty() && !doc_.Consecutivo.isEmpty() && DocumentoRegistrado()) {
        c_.EdtConsecutivo->setEnabled(true);
        c_.EdtConsecutivo->setFocus();
        return false;
    }
    return bien;
}

// Copies the fields into the document only after every check has passed, so a refusal leaves the
// header open and editable. Setting fijo_ last turns off the date checks that hang on focus and on
// date changes.
bool TEncabezadoCaptura::Fijar() {
    if (c_.EdtConsecutivo->text().trimmed().isEmpty()) {
        MensajeDlg(kMensajeConsecutivoBlanco, {}, mtWarning, mbOK);
        c_.EdtConsecutivo->setEnabled(true);
        c_.EdtConsecutivo->setFocus();
        return false;
    }
    if (FechaPosterior()) {
        c_.EdtFecha->setFocus();
        return false;
    }
    if (!ValidarContraFechaInicial(c_.EdtFecha->date()))
        return false;
    doc_.Consecutivo = RellenarCeros(qint32(CadenaANumero(c_.EdtConsecutivo->text())), 8);
    c_.EdtConsecutivo->setText(doc_.Consecutivo);
    doc_.Fecha = c_.EdtFecha->date();
    doc_.Concepto = c_.EdtConcepto->text();
    fijo_ = true;
    return true;
}

// Returning true consumes the key before the field sees it. Enter carries the focus along the
// header and, from the concept, emits EntrarLineas; Escape emits Salir from any of the filtered
// fields.
bool TEncabezadoCaptura::eventFilter(QObject* objeto, QEvent* evento) {
    const bool fechaEditor = objeto == c_.EdtFecha || objeto == c_.EdtFecha->findChild<QLineEdit*>();
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Escape) {
            emit Salir();
            return true;
        }
        // While the list is dropped down Enter is left to it, so that it can pick the row. With no
        // type chosen the key is swallowed and the focus stays here.
        if (objeto == c_.CmbTipo && EsEnter(tecla) && !c_.CmbTipo->view()->isVisible()) {
            if (c_.CmbTipo->currentIndex() < 0)
                return true;
            (c_.EdtConsecutivo->isEnabled() ? static_cast<QWidget*>(c_.EdtConsecutivo) : c_.EdtFecha)->setFocus();
            return true;
        }
        if (objeto == c_.EdtConsecutivo && EsEnter(tecla)) {
            if (SalirConsecutivo())
                c_.EdtFecha->setFocus();
            return true;
        }
        if (fechaEditor && tecla == Qt::Key_Delete)
            return true;
        if (fechaEditor && EsEnter(tecla)) {
            // Only the lower limit is tested here. Moving the focus on makes the date lose it, and
            // for a new document that runs SalirFecha with the remaining checks.
            if (ValidarContraFechaInicial(c_.EdtFecha->date()))
                c_.EdtConcepto->setFocus();
            return true;
        }
        if (objeto == c_.EdtConcepto && EsEnter(tecla)) {
            emit EntrarLineas();
            return true;
        }
    }
    // Nothing is checked once the screen is closing, since the focus changes of a closing window
    // would otherwise open warnings. A FocusOut that arrives while the date still has the focus is
    // ignored too.
    if (evento->type() == QEvent::FocusOut && !cerrando_ && !fijo_) {
        if (objeto == c_.EdtFecha && !modificacion_ && !c_.EdtFecha->hasFocus())
            SalirFecha();
    }
    // In modify mode SalirFecha does not run on leaving the date, so this is where a date after
    // today is caught before Fijar.
    if (evento->type() == QEvent::FocusIn && objeto == c_.EdtConcepto && !fijo_ && !cerrando_ && FechaPosterior())
        c_.EdtFecha->setFocus();
    return QObject::eventFilter(objeto, evento);
}

datos::TColumna ColumnaCaptura(const char* campo, const QString& titulo, int ancho, bool soloLectura, bool visible) {
    datos::TColumna c = datos::ColumnaDe(QLatin1String(campo), titulo, ancho, soloLectura);
    c.Visible = visible;
    return c;
}

datos::TColumna ColumnaNombreCaptura() {
    datos::TColumna nombre = ColumnaCaptura("NOMBRE", QStringLiteral("NOMBRE"), 340, false);
    // The button is what opens the product list, through the OnEditButtonClick set in
    // EnlazarGrilla.
    nombre.Boton = true;
    return nombre;
}

// A line that has a product may not lose its name: a blank one is reported and the field's old
// value put back. A line without a product may stay blank.
void SalidaNombreCaptura(datos::TDataSet& c, bool conProducto) {
    datos::TField& nombre = c.FieldByName(QStringLiteral("NOMBRE"));
    if (!conProducto || !nombre.AsString().trimmed().isEmpty())
        return;
    MensajeDlg(kMensajeNombreVacioDocumento, {}, mtError, mbOK);
    nombre.SetValue(nombre.OldValue());
}

// An empty campo counts as NOMBRE. Only the matching item is checked, as the exclusive action
// group clears the others, and setChecked does not emit triggered, so marking an item never sorts
// the picker.
void TItemsOrden::Marcar(const QString& campo) const {
    for (QAction* a : {Nombre, Referencia, CodigoBarras})
        if (a && a->data().toString() == (campo.isEmpty() ? QStringLiteral("NOMBRE") : campo))
            a->setChecked(true);
}

TItemsOrden AgregarItemsOrden(QMenu& menu) {
    auto* grupo = new QActionGroup(&menu);
    auto orden = [&menu, grupo](const QString& texto, const QString& campo,
                                QAction* (TFrmPsListaProductos::*item)() const) {
        // Each item triggers the picker's own menu action rather than sorting by itself. The
        // picker is looked up when the item is used, so the menu can be built before it exists.
        // The data holds the column name that Marcar compares.
        QAction* a = menu.addAction(texto, &menu, [item] {
            if (FrmPsListaProductos)
                ((*FrmPsListaProductos).*item)()->trigger();
        });
        a->setCheckable(true);
        a->setData(campo);
        grupo->addAction(a);
        return a;
    };
    TItemsOrden items;
    items.Nombre =
        orden(QStringLiteral("Ordenar por Nombre"), QStringLiteral("NOMBRE"), &TFrmPsListaProductos::MnuPorNombre);
    items.Referencia = orden(QStringLiteral("Ordenar por Referencia"), QStringLiteral("REFERENCIA"),
                             &TFrmPsListaProductos::MnuPorReferencia);
    items.CodigoBarras = orden(QStringLiteral("Ordenar por Código de Barras"), QStringLiteral("CODIGO_BARRAS"),
                               &TFrmPsListaProductos::MnuPorCodigoBarras);
    items.Marcar(ColumnaBusqueda());
    return items;
}

// ---- TFrmPsCapturaInventario ---------------------------------------------------------------------

TFrmPsCapturaInventario::TFrmPsCapturaInventario() : datos_(DMGlobal()) {}

// The header gets the screen's transaction, so its number checks read in the same one that closing
// undoes. Call this before SoltarNombreBuscado or SalirCaptura, which use encabezado_
// unconditionally.
void TFrmPsCapturaInventario::Enlazar(TEncabezadoInventario& doc, const TEncabezadoCaptura::TControles& controles,
                                      TEncabezadoCaptura::TVerificacion verificar) {
    encabezado_ = std::make_unique<TEncabezadoCaptura>(doc, controles, datos_.Transaccion(), std::move(verificar));
    connect(encabezado_.get(), &TEncabezadoCaptura::Salir, this, &TFrmPsCapturaInventario::SalirCaptura);
}

void TFrmPsCapturaInventario::EnlazarGrilla(datos::TDBCaptura* g, QMenu* popup) {
    using namespace datos;
    grilla_ = g;
    g->setObjectName(QStringLiteral("ViewCaptura"));
    g->SetModelo(&modelo_);
    g->OnKeyDown = [this](TDBCaptura& grilla, int& tecla, Qt::KeyboardModifiers mods) {
        TeclaGrilla(grilla, tecla, mods);
    };
    g->OnCellExit = [this](TDBCaptura& grilla, QPoint, bool& aceptar) { SalidaCelda(grilla, aceptar); };
    g->OnEditButtonClick = [this](TDBCaptura&) { MostrarLista(); };
    // The search text belongs to one line, so it is dropped when the current row changes;
    // otherwise Enter on a new blank line would search for the previous text instead of finishing
    // the document.
    connect(&modelo_, &TModeloDataSet::filaActualCambiada, this, [this] {
        busqueda_.clear();
        MostrarLinea();
    });
    connect(&modelo_, &TModeloDataSet::actualizarDatos, this, &TFrmPsCapturaInventario::MostrarLinea);
    connect(&modelo_, &TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, {}, mtError, mbOK); });
    if (!popup->isEmpty())
        popup->addSeparator();
    orden_ = AgregarItemsOrden(*popup);
    // The picker's sort may have changed on another screen since.
    connect(popup, &QMenu::aboutToShow, this, [this] { MarcarOrden(ColumnaBusqueda()); });
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    // Item views report this position in viewport coordinates, hence the mapping through
    // viewport() and not the grid itself.
    connect(g, &QWidget::customContextMenuRequested, this,
            [g, popup](const QPoint& p) { popup->popup(g->viewport()->mapToGlobal(p)); });
}

// Gives an empty name when there is no grid or no selected field, which matches none of the column
// comparisons in TeclaGrilla.
QString TFrmPsCapturaInventario::CampoActual() const {
    const datos::TField* f = grilla_ ? grilla_->SelectedField() : nullptr;
    return f ? f->FieldName() : QString();
}

void TFrmPsCapturaInventario::MostrarLista() {
    if (FrmPsListaProductos)
        FrmPsListaProductos->Mostrar(this);
}

// The picker is sorted before it receives the text; an empty campo keeps the column currently used
// for searching.
void TFrmPsCapturaInventario::BuscarProducto(const QString& campo, const QString& texto) {
    if (!FrmPsListaProductos)
        return;
    FrmPsListaProductos->Ordenar(campo.isEmpty() ? ColumnaBusqueda() : campo);
    FrmPsListaProductos->Mostrar(this, texto);
}

// False means there is no picker or the header is not fixed yet, and nothing has been touched.
// True means the cell editor has been closed and the picked product can be loaded into the line.
bool TFrmPsCapturaInventario::SoltarNombreBuscado() {
    if (!FrmPsListaProductos || !encabezado_->Fijo())
        return false;
    // The search text typed into the name cell leaves with the editor (which
    // writes what it holds as it goes): the cells then load the product.
    if (QLineEdit* e = grilla_->InplaceEditor(); e && CampoActual() == QLatin1String("NOMBRE"))
        e->setText(FrmPsListaProductos->Productos().FieldByName(QStringLiteral("NOMBRE")).AsString());
    grilla_->OcultarEditor();
    return true;
}

// The tests run in order and the first match takes the key, so the general ones (unsaved edit,
// Ctrl+D, Escape) come before those of the name column. What none of them takes goes to
// TeclaPropia.
void TFrmPsCapturaInventario::TeclaGrilla(datos::TDBCaptura& g, int& tecla, Qt::KeyboardModifiers mods) {
    const QString campo = CampoActual();
    const bool nombre = campo == QLatin1String("NOMBRE");
    const bool conProducto = LineaConProducto();
    const datos::TDataSet* ds = modelo_.DataSet();
    // A line still being inserted is added to the stored ones. A lone new line gives 0 + 1 = 1, so
    // Enter on its blank name opens the search; with one stored line it gives 1 + 1 = 2 and the
    // same Enter finishes the document.
    const int filas = ds ? ds->RecordCount() + (ds->State() == datos::dsInsert ? 1 : 0) : 0;
    QLineEdit* editor = g.InplaceEditor();
    if (nombre && editor && !conProducto)
        busqueda_ = editor->text().trimmed();
    // The key is zeroed before the action runs, so it is already marked as used while a dialog or
    // the product list is open.
    auto tomar = [&tecla](const std::function<void()>& accion) {
        tecla = 0;
        if (accion)
            accion();
    };
    // Up and Down would leave a cell whose typed value is not yet accepted, so the user is told
    // first. The name column is exempt because there the arrows can open the product list.
    if ((tecla == Qt::Key_Up || tecla == Qt::Key_Down) && editor && editor->isVisible() && editor->isModified() &&
        !nombre)
        return tomar([this] { MensajeDlg(kMensajeSalirEdicion, {}, mtInformation, BotonesSalirEdicion()); });
    if (tecla == Qt::Key_D && (mods & Qt::ControlModifier))
        return tomar([this] {
            if (MensajeDlg(kPreguntaEliminarFila, {}, mtConfirmation, mbOK | mbCancel) == mrOk)
                EliminarLinea();
        });
    if (tecla == Qt::Key_Escape)
        return tomar([this] { SalirCaptura(); });
    if (nombre && EsEnter(tecla) && !conProducto) {
        if (filas <= 1 || !busqueda_.isEmpty())
            return tomar([this] { BuscarProducto(ColumnaBusqueda(), busqueda_); });
        return tomar([this] { TerminarDocumento(); });
    }
    if (nombre && tecla == Qt::Key_Left)
        return tomar({});
    // Up opens the list only when there is no other line to move to; with more lines it is passed
    // on to TeclaPropia.
    if (nombre && !conProducto &&
        (tecla == Qt::Key_Right || tecla == Qt::Key_Down || (filas <= 1 && tecla == Qt::Key_Up)))
        return tomar([this] { MostrarLista(); });
    TeclaPropia(campo, tecla, mods);
}

// Holds Up and Down in the quantity and price cells while either value is zero: with quantity 5
// and price 0 the key is dropped in both cells, so the arrows can't leave a half-filled line.
void TFrmPsCapturaInventario::TeclaPropia(const QString& campo, int& tecla, Qt::KeyboardModifiers) {
    const datos::TDataSet* ds = modelo_.DataSet();
    if (ds && (tecla == Qt::Key_Up || tecla == Qt::Key_Down) &&
        (campo == QLatin1String("CANTIDAD") || campo == QLatin1String("PRECIO_UNITARIO")) &&
        (ds->FieldByName(QStringLiteral("CANTIDAD")).AsFloat() == 0 ||
         ds->FieldByName(QStringLiteral("PRECIO_UNITARIO")).AsCurrency() == Moneda()))
        tecla = 0;
}

// Expects the caller to have set a wait cursor: one is removed while the dialog is open and one
// put back afterwards, so the caller's own restore still matches. Called without one, it would
// leave the wait cursor on.
void TFrmPsCapturaInventario::MostrarFaltantes(const QList<TArticuloSinExistencia>& faltantes) {
    TFrmPsSinExistencia lista(this);
    lista.Agregar(faltantes);
    QApplication::restoreOverrideCursor();
    lista.exec();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Swaps the wait cursor as MostrarFaltantes does and has the same precondition. True is the user's
// agreement to take another number; the renumbering itself is up to the caller.
bool TFrmPsCapturaInventario::PreguntarConsecutivoEnUso() {
    QApplication::restoreOverrideCursor();
    const bool si = MensajeDlg(MensajeConsecutivoEnUso(), {}, mtInformation, mbYes | mbNo) == mrYes;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return si;
}

// A database lock conflict is shown with the general lock message; any other error shows its own
// text. The dynamic_cast comes first because only an fb::Error can be asked about locks.
void TFrmPsCapturaInventario::MostrarError(const plataforma::Error& e) {
    const bool bloqueo = dynamic_cast<const fb::Error*>(&e) && fb::EsBloqueo(static_cast<const fb::Error&>(e));
    MensajeDlg(bloqueo ? kMensajeBloqueo : e.Mensaje(), {}, mtError, mbOK);
}

// A printing error is shown here and goes no further, so the caller carries on as if the printing
// had succeeded.
void TFrmPsCapturaInventario::Imprimir(const QString& numero, const QDate& fecha) {
    try {
        impresion::ImprimirDocumentoInventario(numero, CodigoAlmacen(), fecha);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

// The closing flag is set before the window closes, so that the header fields losing focus don't
// run their date and number checks.
void TFrmPsCapturaInventario::SalirCaptura() {
    if (MensajeDlg(kPreguntaSalirCaptura, {}, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    encabezado_->SetCerrando(true);
    Cerrar();
}

// Inside an MDI area the frame has to be closed, not just its content. QMdiSubWindow closes its
// widget in turn, so closeEvent runs either way.
void TFrmPsCapturaInventario::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

void TFrmPsCapturaInventario::closeEvent(QCloseEvent* evento) {
    // Leaving stores nothing: what the screen holds is rolled back with its
    // own transaction, and no other screen's work is touched.
    if (encabezado_)
        encabezado_->SetCerrando(true);
    // A failed rollback is swallowed so that the window still closes. Cerrado is emitted after the
    // attempt, so its receivers run once the screen's work has been undone or given up.
    try {
        datos_.Deshacer();
    } catch (const plataforma::Error&) {
    }
    emit Cerrado();
    QWidget::closeEvent(evento);
}
