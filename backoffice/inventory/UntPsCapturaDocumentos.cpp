/*
 * Runs one capture screen over a document object, doc_, in either direction, for a new document or
 * for changing a stored entry. Construction reads the store and the cost permission and builds the
 * grid, which stays closed until EntrarLineas has fixed the header and started the lines. Edits
 * then pass through SalidaCelda, product choices through CopiarDatos, and changes come back to the
 * labels through MostrarTotales. TerminarDocumento stores and commits the document, updates
 * balances and prices in a second commit, then prints and closes. Database work goes through
 * datos_, so a step that fails midway can be rolled back as a whole.
 */
#include "backoffice/inventory/UntPsCapturaDocumentos.h"

#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/core/UntConfiguracion.h"
#include "backoffice/core/UntPsInicio.h"
#include "backoffice/inventory/ListaProductosInventario.h"
#include "backoffice/inventory/NumeracionInventario.h"
#include "backoffice/inventory/UntLibreria.h"
#include "backoffice/inventory/UntPsListaProductos.h"
#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Reloj.h"
#include "printing/ImpresionDocumentos.h"
#include "ui_UntPsCapturaDocumentos.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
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

using namespace datos;

QPointer<TFrmPsCapturaDocumentos> FrmPsCapturaDocumentos;

namespace {

// Positions in the list that Columnas hands to the model, so both must keep the same order:
// kColPrecio is 3 because PRECIO_UNITARIO is the fourth entry. A column moved there and not here
// would make showEvent hide the wrong ones and send the focus elsewhere.
enum : int {
    kColNombre = 0,
    kColBarras,
    kColCantidad,
    kColPrecio,
    kColValor,
    kColTarifa,
    kColValorIva,
    kColReferencia
};

// The part of the format after the semicolon is for negatives, which show in parentheses instead
// of with a sign: -1234.5 reads as (1,234.50).
QString Monto(Moneda m) { return FormatFloat(QStringLiteral(",0.00;(,0.00)"), m.ADouble()); }

}  // namespace

// Option 1267 makes entrada false, an exit; 1266 or any other value makes it true. The option is
// read at this moment, so it must be set before the screen is made.
TFrmPsCapturaDocumentos::TFrmPsCapturaDocumentos() : TFrmPsCapturaDocumentos(OpcionSeleccionada != 1267, false) {}

TFrmPsCapturaDocumentos::TFrmPsCapturaDocumentos(bool entrada, bool modificacion)
    : ui_(std::make_unique<Ui::TFrmPsCapturaDocumentos>()),
      doc_(entrada),
      modificacion_(modificacion) {
    ui_->setupUi(this);
    Enlazar(doc_,
            TEncabezadoCaptura::TControles{ui_->CmbTipo, ui_->EdtConsecutivo, ui_->EdtFecha, ui_->EdtConcepto,
                                           ui_->LblNombreTipo, ui_->LblClase},
            &::DocumentoRegistrado);
    connect(encabezado_.get(), &TEncabezadoCaptura::EntrarLineas, this, &TFrmPsCapturaDocumentos::EntrarLineas);
    // The pointer follows the screen made last, and being a QPointer it turns null by itself once
    // that screen is destroyed, which closing does through WA_DeleteOnClose.
    FrmPsCapturaDocumentos = this;
    setAttribute(Qt::WA_DeleteOnClose);
    try {
        Iniciar();
    } catch (const plataforma::Error& e) {
        // The menu's dispatcher gets a screen either way: this one says why
        // it cannot capture and stays closed to input.
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        ui_->PnlEncabezado->setEnabled(false);
        ui_->ViewCaptura->setEnabled(false);
    }
}

// The document is a member here while the model comes from the base class, so doc_ is destroyed
// first. Unhooking the grid and then the dataset keeps the model from reading a dataset that is
// already gone.
TFrmPsCapturaDocumentos::~TFrmPsCapturaDocumentos() {
    ui_->ViewCaptura->SetModelo(nullptr);
    Modelo().SetDataSet(nullptr);
}

QComboBox* TFrmPsCapturaDocumentos::CmbTipo() const { return ui_->CmbTipo; }
QLineEdit* TFrmPsCapturaDocumentos::EdtConsecutivo() const { return ui_->EdtConsecutivo; }
QDateEdit* TFrmPsCapturaDocumentos::EdtFecha() const { return ui_->EdtFecha; }
QLineEdit* TFrmPsCapturaDocumentos::EdtConcepto() const { return ui_->EdtConcepto; }
QLabel* TFrmPsCapturaDocumentos::LblNombreTipo() const { return ui_->LblNombreTipo; }
QLabel* TFrmPsCapturaDocumentos::LblClase() const { return ui_->LblClase; }
TDBCaptura* TFrmPsCapturaDocumentos::ViewCaptura() const { return ui_->ViewCaptura; }
QLabel* TFrmPsCapturaDocumentos::LblTotalArticulos() const { return ui_->LblTotalArticulos; }

// The order matters: almacen_ and costos_ are read before Configurar and Columnas, which take
// their values, and Columnas hooks the dataset before the grid is bound to its popup. A
// plataforma::Error thrown at any step ends in the constructor's catch.
void TFrmPsCapturaDocumentos::Iniciar() {
    fb::Transaction& tr = datos_.Transaccion();
    // Opening: the picker made anew for the program, the store read.
    TFrmPsListaProductos::Crear();
    doc_.Almacen = CodigoAlmacen();
    doc_.Usuario = UsuarioSystema.Codigo;
    almacen_ = LeerAlmacenInventario(tr);
    costos_ = MostrarCostosInventario(tr, UsuarioSystema.Codigo);
    encabezado_->Configurar(PeriodoInicial(datos_.Base()), almacen_.ControlExistencia, modificacion_);

    setWindowTitle(doc_.Entrada() ? QStringLiteral("Entradas") : QStringLiteral("Salidas"));
    Columnas();
    TDBCaptura* g = ui_->ViewCaptura;
    g->SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgColumnResize | dgColLines | dgRowLines);
    connect(&Modelo(), &TModeloDataSet::agregadosCambiados, this, &TFrmPsCapturaDocumentos::MostrarTotales);

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopMnuEntradas"));
    mnuEnviar_ =
        popup_->addAction(QStringLiteral("Enviar a la librería"), this, &TFrmPsCapturaDocumentos::EnviarLibreria);
    mnuLlamar_ =
        popup_->addAction(QStringLiteral("Llamar de la librería"), this, &TFrmPsCapturaDocumentos::LlamarLibreria);
    // The price belongs to a product, so a line without one gets a message and nothing opens.
    // Further down the item is hidden altogether for exits.
    mnuPrecio_ = popup_->addAction(QStringLiteral("Establecer precio de venta"), this, [this] {
        if (!doc_.LineaConProducto()) {
            MensajeDlg(kMensajePrecioVentaSinArticulo, {}, mtInformation, mbOK);
            return;
        }
        Pendiente(QStringLiteral("TFrmPsPrecioVenta"), QStringLiteral("Precio de venta"));
    });
    mnuVerificar_ = popup_->addAction(QStringLiteral("Verificar documento proveedor"), this, [this] {
        Pendiente(QStringLiteral("TFrmPsVerificarDocumento"), QStringLiteral("Verificar documento proveedor"));
    });
    mnuPrecio_->setVisible(doc_.Entrada());
    // Checked again each time the popup opens, because the number of lines changes while the
    // screen is in use.
    connect(popup_, &QMenu::aboutToShow, this, [this] { mnuEnviar_->setEnabled(doc_.CdsCaptura.RecordCount() > 0); });
    EnlazarGrilla(g, popup_);
    MarcarOrden(ColumnaBusqueda());

    // A new document starts with no type chosen (index -1) and the grid disabled, so the header
    // has to be filled first. A modification skips this: CrearModificacion loads its types later,
    // once the stored document has been read.
    if (!modificacion_) {
        encabezado_->CargarTipos(doc_.Clase);
        ui_->CmbTipo->setCurrentIndex(-1);
        g->setEnabled(false);
        QStringList vistas{QStringLiteral("ViewCaptura")};
        TFrmConfiguracion::Defectos(UsuarioSystema.Codigo, OpcionSeleccionada, this, vistas, QStringLiteral("E"));
    }
    MostrarTotales();
}

// Without costos_ the price and the total are built with their flags reversed, and showEvent also
// hides both columns. The other columns do not depend on the permission.
void TFrmPsCapturaDocumentos::Columnas() {
    const TColumna nombre = ColumnaNombreCaptura();
    Modelo().SetDataSet(&doc_.CdsCaptura);
    Modelo().SetColumnas({nombre, ColumnaCaptura("CODIGO_BARRAS", QStringLiteral("COD. BARRAS"), 110, true, false),
                          ColumnaCaptura("CANTIDAD", QStringLiteral("CANTIDAD"), 110, false),
                          ColumnaCaptura("PRECIO_UNITARIO", QStringLiteral("PRECIO UNITARIO"), 120, !costos_, costos_),
                          ColumnaCaptura("VALOR_TOTAL", QStringLiteral("VALOR TOTAL"), 120, true, costos_),
                          ColumnaCaptura("TARIFA_IVA", QStringLiteral("IVA"), 50, true, false),
                          ColumnaCaptura("VALOR_IVA", QStringLiteral("VALOR IVA"), 100, true, false),
                          ColumnaCaptura("REFERENCIA", QStringLiteral("REFERENCIA"), 100, true, false)});
}

// Builds the screen as an entry, loads the stored document into it, and only then the types, since
// they are asked for with doc_.Tipo. A failure while loading deletes the half-made screen before
// the message, so the caller gets null and has nothing to release.
TFrmPsCapturaDocumentos* TFrmPsCapturaDocumentos::CrearModificacion(QWidget* padre, Moneda valor, const QDate& fecha,
                                                                    const QString& concepto, const QString& documento,
                                                                    bool) {
    TFrmPsCapturaDocumentos* f = nullptr;
    try {
        f = new TFrmPsCapturaDocumentos(true, true);
        // Its own transaction afresh: nothing another screen left pending.
        f->datos_.Deshacer();
        f->doc_.CargarModificacion(f->datos_.Transaccion(), valor, fecha, concepto, documento);
        f->encabezado_->CargarTipos(f->doc_.Tipo);
        if (f->encabezado_->Tipos() > 0) {
            f->ui_->CmbTipo->setCurrentIndex(0);
            // Run directly because this screen's TipoElegido adds the stored concept and number,
            // which the header's own step knows nothing about.
            f->TipoElegido(0);
        }
        // These three identify the stored entry and stay fixed; of the header fields the concept
        // can still be typed. The date is set after the type step, so the stored one is what
        // remains on show.
        for (QWidget* w : std::initializer_list<QWidget*>{f->ui_->CmbTipo, f->ui_->EdtConsecutivo, f->ui_->EdtFecha})
            w->setEnabled(false);
        f->ui_->EdtFecha->setDate(fecha);
        f->ui_->ViewCaptura->setEnabled(false);
    } catch (const plataforma::Error& e) {
        delete f;
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return nullptr;
    }
    if (padre)
        f->setParent(padre, Qt::Window);
    else if (FrmPsInicio)
        FrmPsInicio->AgregarPantalla(f);
    // Needed even for a reparented window, since Qt hides a widget when its parent changes.
    f->show();
    return f;
}

// mostrado_ limits the rest to the first showing; a later one, as after minimizing, must not take
// the focus back to the header. An empty format string leaves the field with the format it had.
void TFrmPsCapturaDocumentos::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (mostrado_)
        return;
    mostrado_ = true;
    const QString cantidad = FormatoDecimales(almacen_.DecimalesCantidad);
    const QString valores = FormatoDecimales(almacen_.DecimalesValores);
    if (!cantidad.isEmpty())
        doc_.CdsCaptura.FieldByName(QStringLiteral("CANTIDAD")).SetDisplayFormat(cantidad);
    if (!valores.isEmpty())
        for (const char* c : {"PRECIO_UNITARIO", "VALOR_TOTAL"})
            doc_.CdsCaptura.FieldByName(QLatin1String(c)).SetDisplayFormat(valores);
    if (!costos_)
        for (int c : {kColPrecio, kColValor})
            ui_->ViewCaptura->setColumnHidden(c, true);
    if (modificacion_)
        ui_->EdtConcepto->setFocus();
    else
        ui_->CmbTipo->setFocus();
}

// ---- Header ------------------------------------------------------------------------------------

void TFrmPsCapturaDocumentos::TipoElegido(int indice) {
    encabezado_->TipoElegido(indice);
    // Index -1 means no type is selected, and a new document has no stored values to put back.
    if (!modificacion_ || indice < 0)
        return;
    ui_->EdtConcepto->setText(doc_.Concepto);
    // The stored number without its first four characters, which leaves the consecutive: ABCD00012
    // would give 00012. The same text goes to the edit box and to doc_, so what is shown and what
    // is stored agree.
    ui_->EdtConsecutivo->setText(doc_.DocumentoModificado().mid(4));
    doc_.Consecutivo = doc_.DocumentoModificado().mid(4);
}

void TFrmPsCapturaDocumentos::EntrarLineas() {
    // A header that cannot be fixed leaves everything as it was: the panel stays open and no line
    // is started.
    if (!encabezado_->Fijar())
        return;
    // Set after Fijar, so that the entry keeps its stored date whatever the header step left in
    // doc_.
    if (modificacion_)
        doc_.Fecha = doc_.FechaModificada();
    {
        TActualizacion lote(doc_.CdsCaptura);
        doc_.IniciarLineas();
    }
    // From here the header is closed and the grid takes over. The batch above has ended by its own
    // scope, so the grid is positioned on a dataset that already has its first line.
    ui_->PnlEncabezado->setEnabled(false);
    ui_->ViewCaptura->setEnabled(true);
    ui_->ViewCaptura->setFocus();
    ui_->ViewCaptura->SetSelectedIndex(kColNombre);
    ui_->ViewCaptura->EntrarCelda();
    MostrarTotales();
}

// ---- Lines -------------------------------------------------------------------------------------

void TFrmPsCapturaDocumentos::CopiarDatos() {
    // When this answers false the choice is dropped before anything in the line is touched.
    if (!SoltarNombreBuscado())
        return;
    TDBCaptura* g = ui_->ViewCaptura;
    try {
        TActualizacion lote(doc_.CdsCaptura);
        doc_.CopiarProducto(datos_.Transaccion(), FrmPsListaProductos->Productos());
        // The line is stored with its product and reopened at once, so the quantity can be typed
        // straight into it. If copying or posting fails, the search text and the focus stay where
        // they were, because the lines that change them come after the catch.
        doc_.CdsCaptura.Post();
        doc_.CdsCaptura.Edit();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    busqueda_.clear();
    g->setFocus();
    g->SetSelectedIndex(kColCantidad);
    g->EntrarCelda();
}

// Runs as a cell is left; setting aceptar to false refuses the exit. The name has its own routine,
// columns other than quantity and price pass unchecked, and bad quantities are replaced rather
// than refused.
void TFrmPsCapturaDocumentos::SalidaCelda(TDBCaptura& g, bool& aceptar) {
    TClientDataSet& c = doc_.CdsCaptura;
    const QString campo = CampoActual();
    const bool conProducto = doc_.LineaConProducto();
    if (campo == QLatin1String("NOMBRE")) {
        SalidaNombreCaptura(c, conProducto);
        return;
    }
    if (campo != QLatin1String("CANTIDAD") && campo != QLatin1String("PRECIO_UNITARIO"))
        return;
    // With costs visible, a value on a line without a product is thrown away: quantity back to 1,
    // price to zero, and the focus returns to the name, where a product can be chosen. The line is
    // posted and reopened so these values stand.
    if (costos_ && !conProducto) {
        MensajeDlg(kMensajeSinArticulo, {}, mtWarning, mbOK);
        c.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1);
        c.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetAsCurrency(Moneda());
        c.Post();
        c.Edit();
        aceptar = false;
        g.SetSelectedIndex(kColNombre);
        g.EntrarCelda();
        return;
    }
    TField& f = c.FieldByName(campo);
    if (campo == QLatin1String("CANTIDAD")) {
        // The blank case is tested before zero so that each gets its own message. A negative
        // quantity becomes 1 with no message at all.
        if (f.IsNull()) {
            MensajeDlg(kMensajeSoloNumeros, {}, mtError, mbOK);
            f.SetAsFloat(1);
        } else if (f.AsFloat() == 0) {
            MensajeDlg(doc_.Entrada() ? kMensajeCantidadEntrada : kMensajeCantidadSalida, {}, mtError, mbOK);
            f.SetAsFloat(1);
        } else if (f.AsFloat() < 0) {
            f.SetAsFloat(1);
        }
        // The stock query is spared when the cell did not change, the store does not control stock
        // or there is no product. A corrected quantity goes on to it: after typing -3, the value
        // checked is 1.
        if (!g.Cambiado() || !almacen_.ControlExistencia || !conProducto)
            return;
        fb::Transaction& tr = datos_.Transaccion();
        const qint64 codigo = c.FieldByName(QStringLiteral("CODIGO")).AsInteger();
        const qint64 sub = c.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger();
        try {
            TCursorEspera espera;
            const Moneda cantidad = Moneda::DesdeDouble(f.AsFloat());
            // An exit needs the full quantity in stock, and falls back to 1 when it is not there.
            if (!doc_.Entrada()) {
                const TExistencia r = doc_.ValidarExistencia(tr, codigo, sub, cantidad, plataforma::Hoy());
                if (r != TExistencia::Suficiente) {
                    MensajeDlg(MensajeExistencia(r), {}, mtInformation, mbOK);
                    f.SetAsFloat(1);
                }
            } else if (doc_.Modificacion()) {
                // Lowering a stored entry takes stock back out, so only the difference is checked:
                // from 10 down to 4 asks whether 6 are available, and if not the cell returns to
                // 10. Raising it to 12 needs no check.
                const Moneda almacenada = doc_.CantidadAlmacenada(tr);
                if (cantidad < almacenada && doc_.ValidarExistencia(tr, codigo, sub, almacenada - cantidad,
                                                                    plataforma::Hoy()) != TExistencia::Suficiente) {
                    MensajeDlg(kMensajeNegativasModificacion, {}, mtInformation, mbOK);
                    f.SetAsFloat(almacenada.ADouble());
                }
            }
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
        return;
    }
    // The unit price.
    if (f.IsNull()) {
        MensajeDlg(kMensajeSoloNumeros, {}, mtError, mbOK);
        f.SetAsCurrency(Moneda());
    }
    // A negative price becomes zero first, so with costs visible it then meets the zero test below
    // and the cell is not left. Without costs, zero is accepted.
    if (f.AsCurrency() < Moneda())
        f.SetAsCurrency(Moneda());
    if (costos_ && f.AsCurrency() == Moneda()) {
        MensajeDlg(kMensajePrecioCero, {}, mtWarning, mbOK);
        aceptar = false;
    }
}

void TFrmPsCapturaDocumentos::EliminarLinea() {
    TClientDataSet& c = doc_.CdsCaptura;
    if (c.IsEmpty())
        return;
    // Deleting a line of a stored entry removes all it had brought in, so the whole stored
    // quantity must still be available: for 10 stored, 10 are checked, whatever the cell shows
    // now. Lines with nothing stored go without a check, and an error while checking keeps the
    // line.
    if (doc_.Modificacion() && almacen_.ControlExistencia && doc_.LineaConProducto()) {
        try {
            const Moneda almacenada = doc_.CantidadAlmacenada(datos_.Transaccion());
            if (almacenada > Moneda() &&
                doc_.ValidarExistencia(datos_.Transaccion(), c.FieldByName(QStringLiteral("CODIGO")).AsInteger(),
                                       c.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger(), almacenada,
                                       plataforma::Hoy()) != TExistencia::Suficiente) {
                MensajeDlg(kMensajeNegativasModificacion, {}, mtInformation, mbOK);
                return;
            }
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
            return;
        }
    }
    {
        TActualizacion lote(c);
        doc_.EliminarLinea();
        // The grid always keeps a line to capture into.
        if (c.IsEmpty())
            c.Append();
    }
    ui_->ViewCaptura->SetSelectedIndex(kColNombre);
    ui_->ViewCaptura->EntrarCelda();
    MostrarTotales();
}

// ---- Drafts library ------------------------------------------------------------------------------

void TFrmPsCapturaDocumentos::EnviarLibreria() {
    // A line being inserted is posted only once it has a product; the blank line waiting for input
    // is therefore not forced into the dataset.
    TClientDataSet& c = doc_.CdsCaptura;
    try {
        // The line being edited goes as it stands.
        if (c.State() == dsEdit || (c.State() == dsInsert && doc_.LineaConProducto()))
            c.Post();
        TFrmLibreria libreria(this);
        libreria.EnviarLibreria(c, doc_.ClaseLinea());
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmPsCapturaDocumentos::LlamarLibreria() {
    TClientDataSet& c = doc_.CdsCaptura;
    // Kept outside the try so it survives an error: if the lines came in but the new blank one
    // failed, the grid and totals are still refreshed. If nothing was brought, the screen stays as
    // it was.
    bool traidas = false;
    try {
        TFrmLibreria libreria(this);
        traidas = libreria.TraerLibreria(c, doc_.ClaseLinea(), doc_.Almacen, doc_.Fecha, doc_.NumeroDocumento());
        // A line to go on capturing into, as after a deleted one.
        if (traidas && c.State() != dsInsert)
            c.Append();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    if (!traidas)
        return;
    ui_->ViewCaptura->setFocus();
    ui_->ViewCaptura->SetSelectedIndex(kColNombre);
    ui_->ViewCaptura->EntrarCelda();
    MostrarTotales();
}

// Called for the focused line and whenever the aggregates change, possibly before any line exists,
// hence the test for a closed dataset. Amounts are blank without costos_, and the article count is
// blank until the header is fixed.
void TFrmPsCapturaDocumentos::MostrarTotales() {
    TClientDataSet& c = doc_.CdsCaptura;
    if (!c.Active())
        return;
    const int lineas = c.RecordCount();
    ui_->LblTotalArticulos->setText(encabezado_->Fijo() ? QStringLiteral("Total de artículos: %1").arg(lineas)
                                                        : QString());
    ui_->LblTotalCantidad->setText(FormatFloat(QStringLiteral(",0.000000;(,0.000000)"),
                                               c.AggregateByName(QStringLiteral("TOTAL_CANTIDAD")).AsFloat()));
    // A line being inserted counts as a row even while the dataset is still empty; otherwise the
    // labels would stay blank during the first line.
    const bool fila = !c.IsEmpty() || c.State() == dsInsert;
    ui_->LblNombre->setText(fila ? c.FieldByName(QStringLiteral("NOMBRE")).AsString() : QString());
    ui_->LblReferencia->setText(fila ? c.FieldByName(QStringLiteral("REFERENCIA")).AsString() : QString());
    ui_->LblValorTotal->setText(fila && costos_ ? Monto(c.FieldByName(QStringLiteral("VALOR_TOTAL")).AsCurrency())
                                                : QString());
    ui_->LblTarifaIva->setText(fila ? QString::number(c.FieldByName(QStringLiteral("TARIFA_IVA")).AsInteger()) +
                                          QStringLiteral(" %")
                                    : QString());
    ui_->LblValorIva->setText(fila && costos_ ? Monto(c.FieldByName(QStringLiteral("VALOR_IVA")).AsCurrency())
                                              : QString());
    ui_->LblTotalDocumento->setText(costos_ ? Monto(doc_.TotalDocumento()) : QString());
    ui_->LblTotalIva->setText(costos_ ? Monto(doc_.TotalIva()) : QString());
    ui_->LblTotalNeto->setText(costos_ ? Monto(doc_.TotalNeto()) : QString());
}

// ---- Finishing and leaving -----------------------------------------------------------------------

void TFrmPsCapturaDocumentos::TerminarDocumento() {
    if (MensajeDlg(kPreguntaTerminar, {}, mtConfirmation, mbYes | mbNo) != mrYes) {
        MostrarLista();
        return;
    }
    fb::Transaction& tr = datos_.Transaccion();
    try {
        TCursorEspera espera;
        const TCapturaDocumentos::TGuardado r = doc_.Guardar(tr, almacen_.ControlExistencia, plataforma::Hoy());
        if (r == TCapturaDocumentos::TGuardado::SinExistencia) {
            // Rolled back before the list of missing products opens, so nothing of the failed
            // attempt stays pending while the user reads it. The line is then reopened and capture
            // goes on.
            datos_.Deshacer();
            MostrarFaltantes(doc_.Faltantes());
            doc_.CdsCaptura.Edit();
            return;
        }
        if (r == TCapturaDocumentos::TGuardado::ConsecutivoEnUso) {
            datos_.Deshacer();
            // A new number is taken only if the user agrees; either way the screen stays open and
            // finishing has to be asked for again.
            if (PreguntarConsecutivoEnUso()) {
                doc_.RenumerarDesdeTipo(tr);
                ui_->EdtConsecutivo->setText(doc_.Consecutivo);
            }
            doc_.CdsCaptura.Edit();
            return;
        }
        datos_.Confirmar();
    } catch (const plataforma::Error& e) {
        QApplication::restoreOverrideCursor();
        // A rollback that fails as well is swallowed, so that the message shown is the error that
        // caused it.
        try {
            datos_.Deshacer();
        } catch (const plataforma::Error&) {
        }
        MostrarError(e);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Only a line already posted is reopened; one still being edited or inserted keeps what
        // was typed.
        if (doc_.CdsCaptura.State() == dsBrowse)
            doc_.CdsCaptura.Edit();
        return;
    }

    const QString numero = doc_.NumeroDocumento();
    if (MensajeDlg(kPreguntaCuaderno, {}, mtConfirmation, mbYes | mbNo) == mrYes)
        Pendiente(QStringLiteral("TFrmPsCuadernoProveedores"), QStringLiteral("Cuaderno de proveedores"));
    // The document is already committed here, so an error undoes just the balances and prices. The
    // message says so, and printing and closing still follow.
    try {
        TCursorEspera espera;
        doc_.ActualizarSaldosYPrecios(tr);
        datos_.Confirmar();
    } catch (const plataforma::Error& e) {
        try {
            datos_.Deshacer();
        } catch (const plataforma::Error&) {
        }
        MensajeDlg(QStringLiteral("El documento '%1' quedó registrado, pero no se actualizaron los saldos anuales ni "
                                  "los precios de venta:\r")
                           .arg(numero) +
                       e.Mensaje(),
                   {}, mtError, mbOK);
    }
    Imprimir(numero, doc_.Fecha);
    encabezado_->SetCerrando(true);
    Cerrar();
}

void TFrmPsCapturaDocumentos::Pendiente(const QString& clase, const QString& titulo) {
    // What is built later (the sale-price dialog, the supplier document check, the
    // supplier notebook) says so in a window of its own, owned by the screen.
    auto* pendiente = new TFrmPantallaPendiente(clase, OpcionSeleccionada, titulo);
    // The overload with flags is needed: setParent with a parent alone would drop the window flags
    // and embed it inside the screen.
    pendiente->setParent(this, Qt::Dialog);
    pendiente->setAttribute(Qt::WA_DeleteOnClose);
    pendiente->show();
}
