/*
 * Runs the capture screen of an inventory adjustment or physical count, from header to lines to
 * finished document. Iniciar prepares the data and the grid, which stays disabled until
 * EntrarLineas has fixed the header. From then on the line methods work on doc_.CdsCaptura and try
 * to leave a line ready for input. TerminarDocumento has doc_ store the document, commits datos_,
 * prints and closes; a shortage, a number in use or an error returns the user to the lines
 * instead.
 */
#include "backoffice/inventory/UntPsCapturaAjuste.h"

#include "backoffice/core/DespachoPantallas.h"
#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/core/UntPsInicio.h"
#include "backoffice/inventory/ListaProductosInventario.h"
#include "backoffice/inventory/UntPsListaProductos.h"
#include "common/DBCaptura.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Reloj.h"
#include "printing/ImpresionDocumentos.h"
#include "ui_UntPsCapturaAjuste.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>

using namespace datos;

TFrmPsCapturaAjuste::TFrmPsCapturaAjuste(TDocumentoAjuste::TTipoAjuste tipo)
    : ui_(std::make_unique<Ui::TFrmPsCapturaAjuste>()),
      doc_(tipo, datos_.Transaccion(), DMGlobal().IBTraGlobal()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    Enlazar(doc_,
            TEncabezadoCaptura::TControles{ui_->CmbTipo, ui_->EdtConsecutivo, ui_->EdtFecha, ui_->EdtConcepto,
                                           ui_->LblNombreTipo, ui_->LblClase},
            &::DocumentoExiste);
    connect(encabezado_.get(), &TEncabezadoCaptura::EntrarLineas, this, &TFrmPsCapturaAjuste::EntrarLineas);
    ui_->PnlProgreso->hide();
    ui_->ViewCaptura->setEnabled(false);
}

// doc_, which holds the captured dataset, is destroyed before the grid, a child widget. Grid and
// model are therefore unhooked while all of them still exist.
TFrmPsCapturaAjuste::~TFrmPsCapturaAjuste() {
    ui_->ViewCaptura->SetModelo(nullptr);
    Modelo().SetDataSet(nullptr);
}

QComboBox* TFrmPsCapturaAjuste::CmbTipo() const { return ui_->CmbTipo; }
QLineEdit* TFrmPsCapturaAjuste::EdtConsecutivo() const { return ui_->EdtConsecutivo; }
QDateEdit* TFrmPsCapturaAjuste::EdtFecha() const { return ui_->EdtFecha; }
QLineEdit* TFrmPsCapturaAjuste::EdtConcepto() const { return ui_->EdtConcepto; }
QLabel* TFrmPsCapturaAjuste::LblNombreTipo() const { return ui_->LblNombreTipo; }
QLabel* TFrmPsCapturaAjuste::LblClase() const { return ui_->LblClase; }
QLabel* TFrmPsCapturaAjuste::LblNombre() const { return ui_->LblNombre; }
QLabel* TFrmPsCapturaAjuste::LblReferencia() const { return ui_->LblReferencia; }
TDBCaptura* TFrmPsCapturaAjuste::ViewCaptura() const { return ui_->ViewCaptura; }
QGroupBox* TFrmPsCapturaAjuste::PnlProgreso() const { return ui_->PnlProgreso; }
QProgressBar* TFrmPsCapturaAjuste::PrgReafectacion() const { return ui_->PrgReafectacion; }

void TFrmPsCapturaAjuste::Iniciar() {
    try {
        Preparar();
    } catch (const plataforma::Error& e) {
        // The menu's dispatcher gets a screen either way: this one says why
        // it cannot capture and stays closed to input.
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        ui_->PnlEncabezado->setEnabled(false);
        ui_->ViewCaptura->setEnabled(false);
    }
}

// Errors are left to Iniciar, which shows them and disables both header and grid. A failure can
// come at any step, so later steps may not have run.
void TFrmPsCapturaAjuste::Preparar() {
    fb::Transaction& tr = datos_.Transaccion();
    // The product list form is created up front because CopiarDatos later reads the chosen product
    // through the global FrmPsListaProductos without testing it.
    TFrmPsListaProductos::Crear();
    doc_.Almacen = CodigoAlmacen();
    almacen_ = LeerAlmacenInventario(tr);
    costos_ = MostrarCostosInventario(tr, UsuarioSystema.Codigo);
    encabezado_->Configurar(PeriodoInicial(datos_.Base()), almacen_.ControlExistencia);

    Modelo().SetDataSet(&doc_.CdsCaptura);
    Columnas();
    TDBCaptura* g = ui_->ViewCaptura;
    // No resizing, moving or sorting of the columns; the grid's own delete
    // key does nothing (Ctrl+D deletes).
    g->SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgColLines | dgRowLines);
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopMnuAjuste"));
    AgregarItems(*popup_);
    EnlazarGrilla(g, popup_);
    encabezado_->CargarTipos(doc_.Clase);
    // No type is preselected, so the user has to choose one.
    ui_->CmbTipo->setCurrentIndex(-1);
    MostrarLinea();
}

void TFrmPsCapturaAjuste::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // Qt sends a show event each time the widget becomes visible again; the flag keeps later ones
    // from moving the focus back to the type box in mid-capture.
    if (mostrado_)
        return;
    mostrado_ = true;
    FormatosMostrados();
    ui_->CmbTipo->setFocus();
}

// ---- Header ------------------------------------------------------------------------------------

void TFrmPsCapturaAjuste::EntrarLineas() {
    // When Fijar refuses the header, nothing changes and the user stays in it.
    if (!encabezado_->Fijar())
        return;
    try {
        TActualizacion lote(doc_.CdsCaptura);
        doc_.IniciarLineas();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    // From here the header is locked and the grid takes over, so type, number and date cannot
    // change under lines already entered.
    ui_->PnlEncabezado->setEnabled(false);
    ui_->ViewCaptura->setEnabled(true);
    EnfocarCampo(QStringLiteral("NOMBRE"));
    MostrarLinea();
}

// ---- Lines -------------------------------------------------------------------------------------

void TFrmPsCapturaAjuste::EnfocarCampo(const QString& campo) {
    TDBCaptura* g = ui_->ViewCaptura;
    g->setFocus();
    const int columna = Modelo().ColumnaDeCampo(campo);
    // A field without a column gives a negative index; the selection then stays where it was, and
    // the current cell is entered.
    if (columna >= 0)
        g->SetSelectedIndex(columna);
    g->EntrarCelda();
}

void TFrmPsCapturaAjuste::MostrarLinea() {
    const TClientDataSet& c = doc_.CdsCaptura;
    // A first line still being inserted may not count as a row yet, so an empty dataset in
    // dsInsert also has a line to show. Otherwise both labels are cleared.
    const bool fila = c.Active() && (!c.IsEmpty() || c.State() == dsInsert);
    ui_->LblNombre->setText(fila ? c.FieldByName(QStringLiteral("NOMBRE")).AsString() : QString());
    ui_->LblReferencia->setText(fila ? c.FieldByName(QStringLiteral("REFERENCIA")).AsString() : QString());
}

void TFrmPsCapturaAjuste::CopiarDatos() {
    // If the searched name cannot be released, the copy is abandoned before the line is touched.
    if (!SoltarNombreBuscado())
        return;
    try {
        TActualizacion lote(doc_.CdsCaptura);
        doc_.CopiarProducto(FrmPsListaProductos->Productos());
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    // The search text is cleared only after a successful copy; on an error it is kept.
    busqueda_.clear();
    MostrarLinea();
    ProductoElegido();
}

bool TFrmPsCapturaAjuste::PostarYContinuar() {
    TClientDataSet& c = doc_.CdsCaptura;
    try {
        TActualizacion lote(c);
        // Post comes first, and if it throws, Append is not reached, so no new line opens behind
        // one that was refused.
        c.Post();
        c.Append();
    } catch (const plataforma::Error& e) {
        // The line stays as typed, for the user to correct or delete.
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        ui_->ViewCaptura->setFocus();
        MostrarLinea();
        return false;
    }
    EnfocarCampo(QStringLiteral("NOMBRE"));
    MostrarLinea();
    return true;
}

void TFrmPsCapturaAjuste::Seguir() {
    TClientDataSet& c = doc_.CdsCaptura;
    TActualizacion lote(c);
    c.Last();
    // If the last line already has a product, or there are no lines, a new one is appended. If the
    // last line is still without a product it is edited again, so calling this twice does not pile
    // up blank lines.
    if (c.IsEmpty() || doc_.LineaConProducto())
        c.Append();
    else
        c.Edit();
}

void TFrmPsCapturaAjuste::CancelarLinea() {
    // Cancel drops what was typed in the current line; Seguir then finds or adds the line to go on
    // with.
    doc_.CdsCaptura.Cancel();
    Seguir();
    EnfocarCampo(QStringLiteral("NOMBRE"));
    MostrarLinea();
}

void TFrmPsCapturaAjuste::SalidaCelda(TDBCaptura& g, bool& aceptar) {
    TClientDataSet& c = doc_.CdsCaptura;
    const QString campo = CampoActual();
    const bool conProducto = doc_.LineaConProducto();
    // The name cell is handled before the product test, because it is where a line without a
    // product gets one.
    if (campo == QLatin1String("NOMBRE")) {
        SalidaNombreCaptura(c, conProducto);
        return;
    }
    if (!conProducto) {
        // A value without a product would never be stored.
        MensajeDlg(kMensajeSinArticulo, {}, mtWarning, mbOK);
        // The field goes back to its old value, the exit is refused through aceptar, and the user
        // is taken to the name cell. For example, a quantity typed on a blank line disappears and
        // the cursor lands on NOMBRE.
        c.FieldByName(campo).SetValue(c.FieldByName(campo).OldValue());
        aceptar = false;
        g.SetSelectedIndex(Modelo().ColumnaDeCampo(QStringLiteral("NOMBRE")));
        g.EntrarCelda();
        return;
    }
    SalidaCeldaValor(campo, aceptar);
}

void TFrmPsCapturaAjuste::EliminarLinea() {
    TClientDataSet& c = doc_.CdsCaptura;
    try {
        TActualizacion lote(c);
        doc_.EliminarLinea();
        // The grid always keeps a line to capture into.
        if (c.IsEmpty())
            c.Append();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    EnfocarCampo(QStringLiteral("NOMBRE"));
    MostrarLinea();
}

// ---- Finishing and leaving -----------------------------------------------------------------------

void TFrmPsCapturaAjuste::TerminarDocumento() {
    // Answering No opens the product list again, so capture continues.
    if (MensajeDlg(PreguntaTerminar(), {}, mtConfirmation, mbYes | mbNo) != mrYes) {
        MostrarLista();
        return;
    }
    try {
        TCursorEspera espera;
        TDocumentoAjuste::TProgreso progreso;
        // A physical count skips this block, so progreso stays unset and the progress panel
        // hidden.
        if (!doc_.Fisico()) {
            // The re-costing walks every movement from the date: its bar moves as it goes.
            ui_->PrgReafectacion->setRange(0, 1);
            ui_->PrgReafectacion->setValue(0);
            ui_->PnlProgreso->show();
            progreso = [this](int registro, int total) {
                QProgressBar* b = ui_->PrgReafectacion;
                // A maximum of 0 would turn the bar into Qt's busy indicator, hence at least 1.
                // The value is capped too: registro 12 with total 10 shows 10.
                b->setMaximum(std::max(total, 1));
                b->setValue(std::min(registro, b->maximum()));
                b->repaint();
                // Events are processed so the window keeps painting during the long run, but keys
                // and clicks are held back so the user cannot edit or finish again halfway
                // through.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            };
        }
        const TDocumentoAjuste::TGuardado r = doc_.Terminar(almacen_.ControlExistencia, plataforma::Hoy(), progreso);
        ui_->PnlProgreso->hide();
        if (r == TDocumentoAjuste::TGuardado::SinExistencia) {
            // The document is not committed here: the short products are shown and the screen
            // returns to the lines so that the user can correct them.
            MostrarFaltantes(doc_.Faltantes());
            Seguir();
            return;
        }
        if (r == TDocumentoAjuste::TGuardado::ConsecutivoEnUso) {
            // If the user agrees, the document takes a new number and the header box follows it.
            // Finishing is not retried by itself; the user has to ask for it again.
            if (PreguntarConsecutivoEnUso()) {
                doc_.RenumerarDesdeTipo();
                ui_->EdtConsecutivo->setText(doc_.Consecutivo);
            }
            Seguir();
            return;
        }
        // The one commit in this method, reached only when neither a shortage nor a used number
        // was reported.
        datos_.Confirmar();
    } catch (const plataforma::Error& e) {
        // What finishing did is undone; the lines stay written, as typed.
        ui_->PnlProgreso->hide();
        QApplication::restoreOverrideCursor();
        MostrarError(e);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            // Seguir can throw too, since moving to the last line may try to store the one being
            // edited; that second error is not shown.
            Seguir();
        } catch (const plataforma::Error&) {
            // The line that failed stays as it is, in edit.
        }
        ui_->ViewCaptura->setFocus();
        return;
    }
    // Printing comes after the commit, so paper is produced only for a document that is stored.
    Imprimir(doc_.NumeroDocumento(), doc_.Fecha);
    // The header is told that the screen is closing before Cerrar starts, so the order of these
    // two calls matters.
    encabezado_->SetCerrando(true);
    Cerrar();
}
