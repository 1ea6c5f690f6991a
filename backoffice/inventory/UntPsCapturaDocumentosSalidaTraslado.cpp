/*
 * Captures a transfer-out document whose lines carry a product, a quantity and a destination
 * store, then saves, exports, mails and prints it. The constructor prepares the lists, field hooks
 * and grid; the lines open only after the header has been fixed. directorio_, the list of stores,
 * serves the destination's display, its typed input and its drop-down menu. Lines are posted as
 * cells are left, and Seguir puts the grid back on an editable line after an import or an
 * unsuccessful finish. Finishing works under a savepoint up to the commit, with mail and printing
 * after it.
 */
#include "backoffice/inventory/UntPsCapturaDocumentosSalidaTraslado.h"

#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/MenuPrincipal.h"
#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/core/UntPsPrincipal.h"
#include "backoffice/inventory/UntPsDatosParaCorreo.h"
#include "backoffice/inventory/UntPsImportacionSalidaTraslado.h"
#include "backoffice/inventory/UntPsListaProductos.h"
#include "common/DBCaptura.h"
#include "common/RutasRegistro.h"
#include "platform/ParTransaccion.h"
#include "platform/Reloj.h"
#include "printing/ExportacionGrilla.h"
#include "printing/UntSendMail.h"
#include "ui_UntPsCapturaDocumentosSalidaTraslado.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

#include <cmath>
#include <optional>

using namespace datos;

namespace {

// The destination column, whose button drops the directory down.
TColumna ColumnaDestino() {
    // Boton gives the cell its button; the click arrives at OnEditButtonClick, set in Preparar,
    // which opens the list of stores for this column.
    TColumna c = ColumnaCaptura("ALMACEN_DESTINO", QStringLiteral("ALMACEN DESTINO"), 220, false);
    c.Boton = true;
    return c;
}

}  // namespace

TFrmPsCapturaDocumentosSalidaTraslado::TFrmPsCapturaDocumentosSalidaTraslado()
    : ui_(std::make_unique<Ui::TFrmPsCapturaDocumentosSalidaTraslado>()),
      doc_(datos_.Transaccion(), DMGlobal().IBTraGlobal()) {
    ui_->setupUi(this);
    // Qt deletes the screen when it closes, so it has to be created with new and not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    Enlazar(doc_,
            TEncabezadoCaptura::TControles{ui_->CmbTipo, ui_->EdtConsecutivo, ui_->EdtFecha, ui_->EdtConcepto,
                                           ui_->LblNombreTipo, ui_->LblClase},
            &::DocumentoExiste);
    connect(encabezado_.get(), &TEncabezadoCaptura::EntrarLineas, this,
            &TFrmPsCapturaDocumentosSalidaTraslado::EntrarLineas);
    // The grid stays disabled until EntrarLineas has fixed the header.
    ui_->ViewCaptura->setEnabled(false);
    // The file chooser is held in a replaceable function; TerminarDocumento calls whatever is set
    // here, and treats an unset function or an empty result as no file.
    ElegirArchivo = [this] { return NombreArchivo(); };
    // Closing goes back to the products' menu, as its button does.
    connect(this, &TFrmPsCapturaInventario::Cerrado, this, [] {
        if (FrmPsPrincipal)
            FrmPsPrincipal->FiltrarMenuModulo(kModuloProductos);
    });
    // An error in the preparation is shown and leaves the header disabled; as the grid is disabled
    // too, nothing can be entered.
    try {
        Preparar();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        ui_->PnlEncabezado->setEnabled(false);
    }
}

TFrmPsCapturaDocumentosSalidaTraslado::~TFrmPsCapturaDocumentosSalidaTraslado() {
    // The grid is unlinked from the model and the model from the dataset before any of them is
    // destroyed.
    ui_->ViewCaptura->SetModelo(nullptr);
    Modelo().SetDataSet(nullptr);
    // The destination's hooks capture this screen, so they must not outlive it.
    for (const char* campo : {"CANTIDAD", "ALMACEN_DESTINO"}) {
        doc_.CdsCaptura.FieldByName(QLatin1String(campo)).OnSetText = nullptr;
        doc_.CdsCaptura.FieldByName(QLatin1String(campo)).OnGetText = nullptr;
    }
}

QComboBox* TFrmPsCapturaDocumentosSalidaTraslado::CmbTipo() const { return ui_->CmbTipo; }
QLineEdit* TFrmPsCapturaDocumentosSalidaTraslado::EdtConsecutivo() const { return ui_->EdtConsecutivo; }
QDateEdit* TFrmPsCapturaDocumentosSalidaTraslado::EdtFecha() const { return ui_->EdtFecha; }
QLineEdit* TFrmPsCapturaDocumentosSalidaTraslado::EdtConcepto() const { return ui_->EdtConcepto; }
QLabel* TFrmPsCapturaDocumentosSalidaTraslado::LblNombre() const { return ui_->LblNombre; }
QLabel* TFrmPsCapturaDocumentosSalidaTraslado::LblReferencia() const { return ui_->LblReferencia; }
TDBCaptura* TFrmPsCapturaDocumentosSalidaTraslado::ViewCaptura() const { return ui_->ViewCaptura; }

// Runs once, from the constructor. It reads the store's settings before the header is configured
// with them, and sets the field hooks before the model shows the dataset.
void TFrmPsCapturaDocumentosSalidaTraslado::Preparar() {
    fb::Transaction& tr = datos_.Transaccion();
    if (AlmacenesDirectorio(tr) == 0) {
        disponible_ = false;
        ui_->PnlEncabezado->setEnabled(false);
        MensajeDlg(kMensajeSinDirectorio, {}, mtInformation, mbOK);
        // Closing waits for the event loop, because this code still runs inside the constructor
        // and closing would act on a half-built screen. Meanwhile disponible_ keeps EntrarLineas
        // from going on.
        QTimer::singleShot(0, this, &TFrmPsCapturaInventario::Cerrar);
        return;
    }
    TFrmPsListaProductos::Crear();
    doc_.Almacen = CodigoAlmacen();
    almacen_ = LeerAlmacenInventario(tr);
    costos_ = MostrarCostosInventario(tr, UsuarioSystema.Codigo);
    encabezado_->Configurar(PeriodoInicial(datos_.Base()), almacen_.ControlExistencia);

    TClientDataSet& c = doc_.CdsCaptura;
    // What is typed into a quantity is read as it goes; leaving the cell checks it.
    c.FieldByName(QStringLiteral("CANTIDAD")).OnSetText = [](TField& f, const QString& texto) {
        double valor = 0;
        if (LeerValorTecleado(texto, valor) == TValorTecleado::Numero)
            f.SetAsFloat(valor);
        else
            f.Clear();
    };
    // The destination shows its store's name; a code or a name of the directory is typed.
    TField& destino = c.FieldByName(QStringLiteral("ALMACEN_DESTINO"));
    // For display the code is replaced by the store's name; otherwise the text is the code itself.
    // A code that is not in directorio_ is shown as the bare code, and a null field leaves the
    // text as it came.
    destino.OnGetText = [this](TField& f, QString& texto, bool mostrar) {
        if (f.IsNull())
            return;
        texto = f.AsString();
        if (mostrar)
            for (const TAlmacenDirectorio& a : std::as_const(directorio_))
                if (a.Codigo == f.AsInteger())
                    texto = a.Descripcion;
    };
    // With a store 12 called "Norte", typing "12", "norte" or " NORTE " stores 12. Text that
    // matches no code or name throws, so the field keeps its previous value.
    destino.OnSetText = [this](TField& f, const QString& texto) {
        const QString t = texto.trimmed();
        for (const TAlmacenDirectorio& a : std::as_const(directorio_))
            if (QString::number(a.Codigo) == t || a.Descripcion.compare(t, Qt::CaseInsensitive) == 0) {
                f.SetAsInteger(a.Codigo);
                return;
            }
        throw plataforma::Error(
            QStringLiteral("El codigo del almacen destino no esta creado en la cartilla directorio  '%1'").arg(t));
    };
    Modelo().SetDataSet(&c);
    // The price, tax, reference and barcode columns are part of the model but stay hidden.
    Modelo().SetColumnas({ColumnaNombreCaptura(), ColumnaCaptura("CANTIDAD", QStringLiteral("CANTIDAD"), 110, false),
                          ColumnaDestino(),
                          ColumnaCaptura("PRECIO_UNITARIO", QStringLiteral("PRECIO UNITARIO"), 100, true, false),
                          ColumnaCaptura("VALOR_TOTAL", QStringLiteral("VALOR TOTAL"), 100, true, false),
                          ColumnaCaptura("TARIFA_IVA", QStringLiteral("TARIFA IVA"), 60, true, false),
                          ColumnaCaptura("VALOR_IVA", QStringLiteral("VALOR IVA"), 100, true, false),
                          ColumnaCaptura("REFERENCIA", QStringLiteral("REFERENCIA"), 100, true, false),
                          ColumnaCaptura("CODIGO_BARRAS", QStringLiteral("CODIGO BARRAS"), 110, true, false)});
    TDBCaptura* g = ui_->ViewCaptura;
    g->SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgColLines | dgRowLines);
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopMnuSalida"));
    importar_ = popup_->addAction(QStringLiteral("Importar Salida por Traslado"), this,
                                  &TFrmPsCapturaDocumentosSalidaTraslado::ImportarSalida);
    EnlazarGrilla(g, popup_);
    // One handler serves every button of the grid: the destination opens the stores and any other
    // column opens the product list.
    g->OnEditButtonClick = [this](TDBCaptura&) {
        if (CampoActual() == QLatin1String("ALMACEN_DESTINO"))
            ElegirDestino();
        else
            MostrarLista();
    };
    encabezado_->CargarTipos(doc_.Clase);
    // No type is preselected, so the user has to choose one.
    ui_->CmbTipo->setCurrentIndex(-1);
    MostrarLinea();
}

// Qt sends this event again whenever the window is shown anew. mostrado_ limits the work to the
// first time, so the focus does not jump back to the header in the middle of the lines.
void TFrmPsCapturaDocumentosSalidaTraslado::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (mostrado_)
        return;
    mostrado_ = true;
    TClientDataSet& c = doc_.CdsCaptura;
    const QString cantidad = FormatoDecimales(almacen_.DecimalesCantidad);
    const QString valores = FormatoDecimales(almacen_.DecimalesValores);
    if (!cantidad.isEmpty())
        c.FieldByName(QStringLiteral("CANTIDAD")).SetDisplayFormat(cantidad);
    if (!valores.isEmpty())
        c.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetDisplayFormat(valores);
    ui_->CmbTipo->setFocus();
}

// ---- Header ------------------------------------------------------------------------------------

void TFrmPsCapturaDocumentosSalidaTraslado::EntrarLineas() {
    // disponible_ is tested first, so Fijar is not even tried on a screen that is about to close.
    if (!disponible_ || !encabezado_->Fijar())
        return;
    try {
        // The directory is loaded before IniciarLineas, because PrimerDestino must be set by the
        // time the lines start; it is 0 when the directory is empty.
        directorio_ = LeerDirectorio(datos_.Transaccion());
        doc_.PrimerDestino = directorio_.isEmpty() ? 0 : directorio_.constFirst().Codigo;
        TActualizacion lote(doc_.CdsCaptura);
        doc_.IniciarLineas();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    // From here the header can no longer be edited, and the grid takes over.
    ui_->PnlEncabezado->setEnabled(false);
    ui_->ViewCaptura->setEnabled(true);
    EnfocarCampo(QStringLiteral("NOMBRE"));
    MostrarLinea();
}

// ---- Lines -------------------------------------------------------------------------------------

void TFrmPsCapturaDocumentosSalidaTraslado::EnfocarCampo(const QString& campo) {
    TDBCaptura* g = ui_->ViewCaptura;
    g->setFocus();
    const int columna = Modelo().ColumnaDeCampo(campo);
    // A field without a column gives a negative index; the grid then keeps its current column and
    // still enters the cell.
    if (columna >= 0)
        g->SetSelectedIndex(columna);
    g->EntrarCelda();
}

void TFrmPsCapturaDocumentosSalidaTraslado::MostrarLinea() {
    const TClientDataSet& c = doc_.CdsCaptura;
    // A line being inserted counts as a row even if the dataset has no posted one yet.
    const bool fila = c.Active() && (!c.IsEmpty() || c.State() == dsInsert);
    ui_->LblNombre->setText(fila ? c.FieldByName(QStringLiteral("NOMBRE")).AsString() : QString());
    ui_->LblReferencia->setText(fila ? c.FieldByName(QStringLiteral("REFERENCIA")).AsString() : QString());
}

// Returns true when the line is posted or when there was nothing to post, so callers can use it as
// permission to move on.
bool TFrmPsCapturaDocumentosSalidaTraslado::PostarLinea() {
    TClientDataSet& c = doc_.CdsCaptura;
    if (c.State() != dsEdit && c.State() != dsInsert)
        return true;
    try {
        TActualizacion lote(c);
        c.Post();
    } catch (const plataforma::Error& e) {
        // The line stays in edit, as typed, with the reason said.
        MostrarError(e);
        MostrarLinea();
        return false;
    }
    MostrarLinea();
    return true;
}

// Copies the product chosen in the list into the current line and posts it. If SoltarNombreBuscado
// refuses or the copy fails, the search text and the focus stay as they were.
void TFrmPsCapturaDocumentosSalidaTraslado::CopiarDatos() {
    if (!SoltarNombreBuscado())
        return;
    try {
        TActualizacion lote(doc_.CdsCaptura);
        doc_.CopiarProducto(FrmPsListaProductos->Productos());
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    busqueda_.clear();
    // The result is not needed: the focus goes to the quantity in either case, and a line that
    // could not be posted is still in edit there.
    PostarLinea();
    EnfocarCampo(QStringLiteral("CANTIDAD"));
}

// Checks the cell being left. The name has its own rule; every other column first needs a product
// in the line, and the quantity is validated before the line is posted.
void TFrmPsCapturaDocumentosSalidaTraslado::SalidaCelda(TDBCaptura& g, bool& aceptar) {
    TClientDataSet& c = doc_.CdsCaptura;
    const QString campo = CampoActual();
    const bool conProducto = doc_.LineaConProducto();
    if (campo == QLatin1String("NOMBRE")) {
        SalidaNombreCaptura(c, conProducto);
        return;
    }
    if (!conProducto) {
        MensajeDlg(kMensajeSinArticulo, {}, mtWarning, mbOK);
        // The typed value is taken back and the user is sent to the name column, because the line
        // means nothing without a product.
        c.FieldByName(campo).SetValue(c.FieldByName(campo).OldValue());
        aceptar = false;
        g.SetSelectedIndex(Modelo().ColumnaDeCampo(QStringLiteral("NOMBRE")));
        g.EntrarCelda();
        return;
    }
    if (campo == QLatin1String("CANTIDAD")) {
        TField& cantidad = c.FieldByName(QStringLiteral("CANTIDAD"));
        // Null is what the field's hook leaves for unreadable text. Null and zero both become 1,
        // and the line is then posted with that quantity.
        if (cantidad.IsNull()) {
            MensajeDlg(kMensajeSoloNumeros, {}, mtError, mbOK);
            cantidad.SetAsFloat(1);
        } else if (cantidad.AsFloat() == 0) {
            MensajeDlg(kMensajeCantidadSalida, {}, mtError, mbOK);
            // Stock is looked up only if the store controls it and the quantity is positive. If 50
            // units are asked for and the answer is not Suficiente, the reason is shown and the
            // quantity becomes 1; Terminar receives the same control setting and can still refuse
            // the document for lack of stock.
            cantidad.SetAsFloat(1);
        } else if (almacen_.ControlExistencia && cantidad.AsFloat() > 0) {
            try {
                TCursorEspera espera;
                const TExistencia r =
                    ValidarExistencia(DMGlobal().IBTraGlobal(), c.FieldByName(QStringLiteral("CODIGO")).AsInteger(),
                                      c.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger(),
                                      Moneda::DesdeDouble(std::abs(cantidad.AsFloat())), doc_.Fecha, plataforma::Hoy());
                if (r != TExistencia::Suficiente) {
                    // The message appears under the normal cursor; the wait cursor is put back
                    // because espera is still in scope.
                    QApplication::restoreOverrideCursor();
                    MensajeDlg(MensajeExistencia(r), {}, mtInformation, mbOK);
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                    cantidad.SetAsFloat(1);
                }
            } catch (const plataforma::Error& e) {
                MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
            }
        }
    }
    // These two columns save the line on leaving. If posting fails, aceptar becomes false and the
    // user stays in the cell with the line still in edit.
    if (campo == QLatin1String("CANTIDAD") || campo == QLatin1String("ALMACEN_DESTINO"))
        aceptar = PostarLinea();
}

void TFrmPsCapturaDocumentosSalidaTraslado::TeclaPropia(const QString& campo, int& tecla, Qt::KeyboardModifiers mods) {
    // F4 and Alt+Down open the list, as in an ordinary drop-down box. The key is set to 0 first so
    // that the grid does not act on it as well.
    if (campo == QLatin1String("ALMACEN_DESTINO") &&
        (tecla == Qt::Key_F4 || (tecla == Qt::Key_Down && (mods & Qt::AltModifier)))) {
        tecla = 0;
        ElegirDestino();
        return;
    }
    TFrmPsCapturaInventario::TeclaPropia(campo, tecla, mods);
}

// Builds the list of stores afresh each time, so it follows the current directorio_. A line
// without a product gets no list.
void TFrmPsCapturaDocumentosSalidaTraslado::ElegirDestino() {
    if (!doc_.LineaConProducto())
        return;
    QMenu lista(this);
    lista.setObjectName(QStringLiteral("LstDestino"));
    const int actual = int(doc_.CdsCaptura.FieldByName(QStringLiteral("ALMACEN_DESTINO")).AsInteger());
    for (const TAlmacenDirectorio& a : std::as_const(directorio_)) {
        QAction* item = lista.addAction(a.Descripcion);
        // The code travels with the menu item, so the choice does not depend on the names being
        // unique.
        item->setData(a.Codigo);
        if (a.Codigo == actual)
            lista.setActiveAction(item);
    }
    TDBCaptura* g = ui_->ViewCaptura;
    // The cell's rectangle is relative to the viewport, so its lower left corner is mapped to the
    // screen to place the menu right under the cell.
    const QRect celda = g->visualRect(g->currentIndex());
    // Dismissing the menu returns null, and the destination stays as it was.
    if (QAction* elegido = lista.exec(g->viewport()->mapToGlobal(celda.bottomLeft())))
        FijarDestino(elegido->data().toInt());
}

void TFrmPsCapturaDocumentosSalidaTraslado::FijarDestino(int codigo) {
    TClientDataSet& c = doc_.CdsCaptura;
    // The line may already have been posted on leaving its quantity, so it has to go back into
    // edit before the field is set.
    if (c.State() != dsEdit && c.State() != dsInsert)
        c.Edit();
    c.FieldByName(QStringLiteral("ALMACEN_DESTINO")).SetAsInteger(codigo);
    // Saved as soon as it is chosen.
    PostarLinea();
    // Repaints the grid so that the cell shows the new store's name.
    ui_->ViewCaptura->viewport()->update();
}

void TFrmPsCapturaDocumentosSalidaTraslado::EliminarLinea() {
    TClientDataSet& c = doc_.CdsCaptura;
    try {
        TActualizacion lote(c);
        doc_.EliminarLinea();
        // Deleting the last line leaves an empty dataset; a blank line is appended so that there
        // is a row to type into.
        if (c.IsEmpty())
            c.Append();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
    EnfocarCampo(QStringLiteral("NOMBRE"));
    MostrarLinea();
}

// The import dialog works on this same document, so its lines appear in this grid. It needs a
// fixed header, as typed lines do.
void TFrmPsCapturaDocumentosSalidaTraslado::ImportarSalida() {
    if (!encabezado_->Fijo())
        return;
    {
        // The inner block destroys the dialog before the directory is read and the lines go on.
        TFrmPsImportacionSalidaTraslado importacion(doc_, this);
        importacion.exec();
    }
    try {
        // Read again because the grid finds names in this copy: a destination missing from it
        // would show as a bare code.
        directorio_ = LeerDirectorio(datos_.Transaccion());
        Seguir();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
    EnfocarCampo(QStringLiteral("NOMBRE"));
    MostrarLinea();
}

// Leaves one line ready for typing. A line already in edit is kept; otherwise the last line
// decides: if it has a product a blank one is appended, and if it has none that same line is
// edited, so no second blank line appears.
void TFrmPsCapturaDocumentosSalidaTraslado::Seguir() {
    TClientDataSet& c = doc_.CdsCaptura;
    TActualizacion lote(c);
    if (c.State() == dsEdit || c.State() == dsInsert)
        return;
    c.Last();
    if (c.IsEmpty() || doc_.LineaConProducto())
        c.Append();
    else
        c.Edit();
}

// ---- Finishing -----------------------------------------------------------------------------------

QString TFrmPsCapturaDocumentosSalidaTraslado::NombreArchivo() {
    // Returns the chosen path, or an empty string if the dialog is cancelled, which
    // TerminarDocumento takes as no file.
    QFileDialog dialogo(this, QStringLiteral("Guardar como"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setNameFilter(kFiltroArchivoTraslado);
    dialogo.setDirectory(LeerRutasPos().Archivos);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    return dialogo.selectedFiles().constFirst();
}

// Finishes the document in a fixed order: settle the current line, save under a savepoint, ask for
// the file, commit, then mail, print and close. Each early return leaves the screen open for
// further work.
void TFrmPsCapturaDocumentosSalidaTraslado::TerminarDocumento() {
    if (MensajeDlg(kPreguntaTerminar, {}, mtConfirmation, mbYes | mbNo) != mrYes) {
        MostrarLista();
        return;
    }
    TClientDataSet& c = doc_.CdsCaptura;
    // The blank line waiting at the end is dropped; posting it would demand a product. Any other
    // line must post, or finishing stops with that line still in edit.
    if (c.State() == dsInsert && !doc_.LineaConProducto())
        c.Cancel();
    else if (!PostarLinea())
        return;
    // Declared outside the try block because the mail step after the commit needs both.
    QString ruta;
    TMetodoTrasferencia metodo = TMetodoTrasferencia::Ninguno;
    try {
        TCursorEspera espera;
        // Whatever finishing does goes back here when a later step fails,
        // the commit's failure among them (after a commit it is gone, and
        // taking it back does nothing).
        TPuntoGuardado punto(datos_.Base(), datos_.Transaccion(), "FINALIZAR_TRASLADO");
        const TSalidaTraslado::TGuardado r = doc_.Terminar(almacen_.ControlExistencia, plataforma::Hoy());
        if (r == TSalidaTraslado::TGuardado::SinExistencia) {
            // Lists the products that lack stock and reopens a line for correction; the screen and
            // its document stay open.
            MostrarFaltantes(doc_.Faltantes());
            Seguir();
            return;
        }
        if (r == TSalidaTraslado::TGuardado::ConsecutivoEnUso) {
            QApplication::restoreOverrideCursor();
            MensajeDlg(QStringLiteral("El documento '") + doc_.NumeroDocumento() +
                           QStringLiteral("' ya existe. Debe digitar otro consecutivo."),
                       {}, mtError, mbOK);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            Seguir();
            return;
        }
        // The transfer method decides whether a file is wanted. With Ninguno nobody is asked and
        // ruta stays empty.
        metodo = LeerMetodoTrasferencia(datos_.Transaccion());
        if (metodo != TMetodoTrasferencia::Ninguno) {
            QApplication::restoreOverrideCursor();
            ruta = ElegirArchivo ? ElegirArchivo() : QString();
            // Cancelling the file dialog does not stop the document. It goes on without a file,
            // and the notice is given only for the method that would also have mailed it.
            if (ruta.isEmpty() && metodo == TMetodoTrasferencia::ArchivoYCorreo)
                MensajeDlg(kMensajeArchivoNoGuardado, {}, mtInformation, mbOK);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        if (!ruta.isEmpty())
            ruta = NombreArchivoExportacion(ruta, FormatoExportacion::TextoSeparado);
        // The commit is handed over as a function, so ConfirmarSalidaTraslado decides when it
        // happens in relation to writing the file.
        ConfirmarSalidaTraslado(doc_, ruta, [this] { datos_.Confirmar(); });
    } catch (const plataforma::Error& e) {
        QApplication::restoreOverrideCursor();
        MostrarError(e);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The original error has already been shown, so a second failure while reopening the line
        // is dropped and not reported on top of it.
        try {
            Seguir();
        } catch (const plataforma::Error&) {
        }
        ui_->ViewCaptura->setFocus();
        return;
    }
    // Mail goes out only after the commit, so a failure to send cannot undo the document. It needs
    // both the mailing method and a file.
    if (metodo == TMetodoTrasferencia::ArchivoYCorreo && !ruta.isEmpty())
        EnviarCorreo(ruta);
    Imprimir(doc_.NumeroDocumento(), doc_.Fecha);
    // The header is told that the screen is closing before Cerrar starts, so the flag is already
    // set during the close.
    encabezado_->SetCerrando(true);
    Cerrar();
}

// Asks for the recipient, subject and text, and sends the file. Cancelling sends nothing, and the
// caller goes on to print either way.
void TFrmPsCapturaDocumentosSalidaTraslado::EnviarCorreo(const QString& ruta) {
    TFrmPsDatosParaCorreo datos(ruta, this);
    if (datos.exec() != QDialog::Accepted)
        return;
    QString fallo;
    {
        // The block ends the wait cursor and destroys the mailer before any message is shown. An
        // empty fallo means there is nothing to report.
        TCursorEspera espera;
        TFrmSendMail correo;
        fallo = EnviarArchivoTraslado(datos_.Transaccion(), correo, datos.EdtPara()->text(), datos.EdtAsunto()->text(),
                                      datos.MemMensaje()->toPlainText(), ruta);
    }
    if (!fallo.isEmpty())
        MensajeDlg(fallo, {}, mtError, mbOK);
}
