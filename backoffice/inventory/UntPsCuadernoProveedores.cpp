/*
 * Ties a document to a supplier, adds suppliers on the spot and tells whether a supplier's
 * document was already entered. The notebook counts the links of a modified document on opening:
 * up to one leads to the entry fields, more to a list to tick for deletion. Its writes go through
 * Escribir, which commits or rolls back the transaction of DMGlobal. The quick supplier dialog
 * works on that same transaction, holds an appended row while open and commits it itself; the
 * notebook then reloads its combo. Event filters turn Enter into a step to the next field.
 */
#include "backoffice/inventory/UntPsCuadernoProveedores.h"

#include "backoffice/core/TablaBD.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/caja/ReglasClientes.h"
#include "platform/Mensajes.h"
#include "platform/Reloj.h"
#include "ui_UntPsCrearProveedor.h"
#include "ui_UntPsCuadernoProveedores.h"
#include "ui_UntPsVerificaPro.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace {

// The main key arrives as Key_Return and the numeric keypad's as Key_Enter, so both are tested.
// The type check comes first because the cast is only valid for key events.
bool EsEnter(const QEvent* evento) {
    if (evento->type() != QEvent::KeyPress)
        return false;
    const int tecla = static_cast<const QKeyEvent*>(evento)->key();
    return tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
}

// A limit of 0 means any length; 1 gives "[0-9]{0,1}". Both patterns accept the empty text, so a
// required field needs its own check. The validator is a child of padre and is deleted with it.
QValidator* SoloDigitos(QObject* padre, int cuantos = 0) {
    const QString patron = cuantos > 0 ? QStringLiteral("[0-9]{0,%1}").arg(cuantos) : QStringLiteral("[0-9]*");
    return new QRegularExpressionValidator(QRegularExpression(patron), padre);
}

// The tick column follows the seven text columns, 0 to 6, that MostrarVinculos fills; adding a
// text there means moving this index and raising the column count.
enum : int { kColEliminar = 7 };

}  // namespace

// ---- Notebook ------------------------------------------------------------------------------------

TFrmPsCuadernoProveedores::TFrmPsCuadernoProveedores(const TDocumentoCuaderno& documento, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsCuadernoProveedores>()),
      datos_(DMGlobal()),
      proveedores_(datos_.Tabla(TTablaGlobal::Proveedor)),
      doc_(documento) {
    ui_->setupUi(this);
    ui_->EdtNumeroDocumento->setValidator(SoloDigitos(ui_->EdtNumeroDocumento));
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->CmbProveedor, ui_->EdtTipoDocumento, ui_->EdtNumeroDocumento,
                                                      ui_->EdtFechaVence})
        w->installEventFilter(this);
    // Connected before the fields are filled, so Habilitar already runs while the constructor
    // loads them; the call at the end of the constructor settles the final state.
    connect(ui_->CmbProveedor, &QComboBox::currentIndexChanged, this, &TFrmPsCuadernoProveedores::Habilitar);
    connect(ui_->EdtTipoDocumento, &QLineEdit::textChanged, this, &TFrmPsCuadernoProveedores::Habilitar);
    connect(ui_->EdtNumeroDocumento, &QLineEdit::textChanged, this, &TFrmPsCuadernoProveedores::Habilitar);
    connect(ui_->EdtFechaVence, &QDateEdit::dateChanged, this, &TFrmPsCuadernoProveedores::Habilitar);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsCuadernoProveedores::Aceptar);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsCuadernoProveedores::Cancelar);
    connect(ui_->BtnEliminar, &QPushButton::clicked, this, &TFrmPsCuadernoProveedores::Eliminar);
    connect(ui_->BtnCrear, &QPushButton::clicked, this, &TFrmPsCuadernoProveedores::Crear);

    // Opening: the suppliers, the due date today, "Aceptar" off.
    proveedores_.SetIndexFieldNames(QStringLiteral("NOMBRE"));
    proveedores_.Open();
    CargarProveedores();
    ui_->BtnAceptar->setEnabled(false);
    ui_->BtnEliminar->setVisible(false);
    const QDate hoy = plataforma::Hoy();
    ui_->EdtFechaVence->setDate(hoy);
    fb::Transaction& tr = datos_.Transaccion();
    // A new document is not looked up and counts as 0 links. A modified one with 0 links gets a
    // new row as well, exactly 1 is loaded for editing, and 2 or more go to the list.
    const int vinculos = doc_.Modificacion ? VinculosCuaderno(tr, doc_.Documento) : 0;
    if (vinculos > 1) {
        MensajeDlg(MensajeVinculosVarios(doc_.Documento), {}, mtInformation, mbOK);
        vinculos_ = VinculosDocumento(tr, doc_.Documento);
        MostrarVinculos();
        // With several links no single row is loaded: fila_ and the entry fields stay unfilled,
        // and Aceptar refuses to run on that page.
        return;
    }
    fila_ = vinculos == 1 ? FilaVinculada(tr, doc_, hoy) : NuevaFilaCuaderno(doc_, plataforma::Ahora(), hoy);
    if (fila_.Existente) {
        // The combo is searched by identification, not by name. A supplier that is not in the list
        // gives -1, which leaves "Aceptar" off until one is chosen.
        ui_->CmbProveedor->setCurrentIndex(ui_->CmbProveedor->findData(fila_.Proveedor));
        ui_->EdtTipoDocumento->setText(fila_.TipoDocumento);
        ui_->EdtNumeroDocumento->setText(fila_.NumeroDocumento);
    }
    ui_->EdtValorAntesIva->setText(FormatearImporte(fila_.ValorAntesIva));
    ui_->EdtIva->setText(FormatearImporte(fila_.Iva));
    ui_->EdtNeto->setText(FormatearImporte(fila_.Neto()));
    // Needed even with the signals connected, because setting a value equal to the current one
    // sends none.
    Habilitar();
}

TFrmPsCuadernoProveedores::~TFrmPsCuadernoProveedores() {
    if (proveedores_.Active())
        proveedores_.Close();
}

QComboBox* TFrmPsCuadernoProveedores::CmbProveedor() const { return ui_->CmbProveedor; }
QLineEdit* TFrmPsCuadernoProveedores::EdtTipoDocumento() const { return ui_->EdtTipoDocumento; }
QLineEdit* TFrmPsCuadernoProveedores::EdtNumeroDocumento() const { return ui_->EdtNumeroDocumento; }
QDateEdit* TFrmPsCuadernoProveedores::EdtFechaVence() const { return ui_->EdtFechaVence; }
QLineEdit* TFrmPsCuadernoProveedores::EdtValorAntesIva() const { return ui_->EdtValorAntesIva; }
QLineEdit* TFrmPsCuadernoProveedores::EdtIva() const { return ui_->EdtIva; }
QLineEdit* TFrmPsCuadernoProveedores::EdtNeto() const { return ui_->EdtNeto; }
QTableWidget* TFrmPsCuadernoProveedores::GrdVinculos() const { return ui_->GrdVinculos; }
QPushButton* TFrmPsCuadernoProveedores::BtnAceptar() const { return ui_->BtnAceptar; }
QPushButton* TFrmPsCuadernoProveedores::BtnCancelar() const { return ui_->BtnCancelar; }
QPushButton* TFrmPsCuadernoProveedores::BtnEliminar() const { return ui_->BtnEliminar; }
QPushButton* TFrmPsCuadernoProveedores::BtnCrear() const { return ui_->BtnCrear; }

bool TFrmPsCuadernoProveedores::MostrandoVinculos() const {
    return ui_->PnlPaginas->currentWidget() == ui_->PnlVinculos;
}

// Rebuilds the combo from the open table and keeps the choice by its identification, since a new
// supplier can shift the positions. The name is what the user sees; the identification is the
// item's data, which Aceptar stores.
void TFrmPsCuadernoProveedores::CargarProveedores() {
    const QString elegido = ui_->CmbProveedor->currentData().toString();
    // Clearing drops the selection, so the chosen identification has to be read before this.
    ui_->CmbProveedor->clear();
    const int nombre = proveedores_.IndiceCampo(QStringLiteral("NOMBRE"));
    const int id = proveedores_.IndiceCampo(QStringLiteral("IDENTIFICACION"));
    // Both values are trimmed, and findData compares whole values, so an identification searched
    // for must come without blanks around it.
    for (int fila = 0; fila < proveedores_.RecordCount(); ++fila)
        ui_->CmbProveedor->addItem(proveedores_.ValorRegistro(fila, nombre).toString().trimmed(),
                                   proveedores_.ValorRegistro(fila, id).toString().trimmed());
    // Qt selects the first item added to an empty combo. This puts back the earlier choice, or -1
    // when it is not found, so that no supplier is taken without the user choosing it.
    ui_->CmbProveedor->setCurrentIndex(ui_->CmbProveedor->findData(elegido));
}

// Swaps the entry page for the list of links, and "Aceptar" for "Eliminar". Row i of the grid is
// element i of vinculos_, which Eliminar relies on: sorting or filtering the grid alone would pair
// the ticks with other links.
void TFrmPsCuadernoProveedores::MostrarVinculos() {
    ui_->PnlPaginas->setCurrentWidget(ui_->PnlVinculos);
    ui_->BtnAceptar->setVisible(false);
    ui_->BtnEliminar->setVisible(true);
    QTableWidget* g = ui_->GrdVinculos;
    g->setColumnCount(8);
    g->setHorizontalHeaderLabels({QStringLiteral("FECHA"), QStringLiteral("DOCUMENTO ORIGEN"),
                                  QStringLiteral("FECHA VENCIMIENTO"), QStringLiteral("TIPO DOCUMENTO"),
                                  QStringLiteral("NUMERO DOCUMENTO"), QStringLiteral("PROVEEDOR"),
                                  QStringLiteral("VALOR"), QStringLiteral("ELIMINAR")});
    // The rows must exist before setItem is called, as the grid takes only cells within its size.
    g->setRowCount(int(vinculos_.size()));
    for (int i = 0; i < vinculos_.size(); ++i) {
        const TVinculoCuaderno& v = vinculos_.at(i);
        const QStringList textos{v.Fecha.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                                 v.DocumentoOrigen,
                                 v.FechaVence.toString(QStringLiteral("dd/MM/yyyy")),
                                 v.TipoDocumento,
                                 v.NumeroDocumento,
                                 v.NombreProveedor,
                                 FormatearImporte(v.Valor)};
        for (int c = 0; c < textos.size(); ++c) {
            auto* item = new QTableWidgetItem(textos.at(c));
            // Without ItemIsEditable the texts can be selected but not changed.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            g->setItem(i, c, item);
        }
        // The grid owns the items once they are set. This one can be ticked but not typed in, and
        // starts unticked, so deleting a link takes an explicit tick.
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        marca->setCheckState(Qt::Unchecked);
        g->setItem(i, kColEliminar, marca);
    }
    g->verticalHeader()->setVisible(false);
    g->resizeColumnsToContents();
    // The whole row in sight.
    int ancho = 0;
    for (int c = 0; c < g->columnCount(); ++c)
        ancho += g->columnWidth(c);
    // The window only grows: columns adding up to 800 in a window 700 wide give 860, while columns
    // of 500 leave it at 700.
    resize(qMax(width(), ancho + 60), height());
}

// Runs on each change of the four fields. A type of blanks alone counts as empty; the number is
// not trimmed because its validator lets only digits be typed.
void TFrmPsCuadernoProveedores::Habilitar() {
    ui_->BtnAceptar->setEnabled(ui_->CmbProveedor->currentIndex() >= 0 &&
                                !ui_->EdtTipoDocumento->text().trimmed().isEmpty() &&
                                !ui_->EdtNumeroDocumento->text().isEmpty() && ui_->EdtFechaVence->date().isValid());
}

// Returns the first empty field that comes before campo, or null when the focus may stay. With a
// supplier chosen and the type blank, entering the number returns the type, while entering the
// type itself returns null. The due date is not in the list, so entering it checks all three. The
// array must keep the order in which the fields are filled.
QWidget* TFrmPsCuadernoProveedores::Faltante(QWidget* campo) const {
    const std::pair<QWidget*, bool> campos[] = {
        {ui_->CmbProveedor, ui_->CmbProveedor->currentIndex() >= 0},
        {ui_->EdtTipoDocumento, !ui_->EdtTipoDocumento->text().trimmed().isEmpty()},
        {ui_->EdtNumeroDocumento, !ui_->EdtNumeroDocumento->text().isEmpty()},
    };
    for (const auto& [w, lleno] : campos) {
        if (w == campo)
            return nullptr;
        if (!lleno)
            return w;
    }
    return nullptr;
}

bool TFrmPsCuadernoProveedores::eventFilter(QObject* objeto, QEvent* evento) {
    auto* w = qobject_cast<QWidget*>(objeto);
    if (evento->type() == QEvent::FocusIn && w)
        if (QWidget* falta = Faltante(w)) {
            // This raises another FocusIn, for the field returned. It ends there, because the
            // fields before that one are filled and Faltante gives null for it.
            falta->setFocus();
            return false;
        }
    if (EsEnter(evento)) {
        // The key is consumed, so Enter moves on instead of reaching the dialog, where it would
        // press the default button.
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// Checks the button's state itself, so a direct call is held to the same conditions as a click.
// The dialog closes only after the commit; on an error it stays open with what was typed.
void TFrmPsCuadernoProveedores::Aceptar() {
    if (MostrandoVinculos() || !ui_->BtnAceptar->isEnabled())
        return;
    fila_.Proveedor = ui_->CmbProveedor->currentData().toString();
    fila_.TipoDocumento = ui_->EdtTipoDocumento->text().trimmed();
    fila_.NumeroDocumento = ui_->EdtNumeroDocumento->text();
    fila_.FechaVence = ui_->EdtFechaVence->date();
    // A new row takes the time of acceptance, not the time the dialog was opened; an existing one
    // keeps its date.
    if (!fila_.Existente)
        fila_.Fecha = plataforma::Ahora();
    if (Escribir([this](fb::Transaction& tr) { GrabarCuaderno(tr, fila_, doc_.Fecha); }))
        accept();
}

// Runs one write and commits it, returning true only when both succeed. On a plataforma::Error the
// work is undone as a whole and false tells the caller to leave the dialog open.
bool TFrmPsCuadernoProveedores::Escribir(const std::function<void(fb::Transaction&)>& escribir) {
    try {
        escribir(datos_.Transaccion());
        datos_.Confirmar();
        return true;
    } catch (const plataforma::Error& e) {
        // A failure of the rollback is dropped so that the user sees the first error, the one that
        // explains what happened. The rollback comes before the message, so the transaction does
        // not wait for the user to answer.
        try {
            datos_.Deshacer();
        } catch (const plataforma::Error&) {
        }
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return false;
    }
}

// Asks only when an existing row is being edited; a new row or the list of links closes without a
// question. Any answer but OK keeps the dialog open. A failed rollback is reported, but the dialog
// closes all the same.
void TFrmPsCuadernoProveedores::Cancelar() {
    if (fila_.Existente && !MostrandoVinculos() &&
        MensajeDlg(kPreguntaCancelarActualizacion, {}, mtWarning, mbOK | mbCancel) != mrOk)
        return;
    try {
        datos_.Deshacer();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    QDialog::reject();
}

void TFrmPsCuadernoProveedores::Eliminar() {
    if (!MostrandoVinculos())
        return;
    // The ticks are copied to vinculos_ before the write, because EliminarVinculos gets that list
    // and not the grid.
    for (int i = 0; i < vinculos_.size(); ++i)
        vinculos_[i].Eliminar = ui_->GrdVinculos->item(i, kColEliminar)->checkState() == Qt::Checked;
    if (Escribir([this](fb::Transaction& tr) { EliminarVinculos(tr, vinculos_); }))
        accept();
}

// The quick dialog commits on the shared transaction, so a supplier created here stays even if the
// notebook is cancelled afterwards. The new one is added to the combo but not selected.
void TFrmPsCuadernoProveedores::Crear() {
    TFrmPsCrearProveedor crear(datos_, this);
    if (crear.exec() == QDialog::Accepted)
        CargarProveedores();
}

// ---- Quick supplier ------------------------------------------------------------------------------

TFrmPsCrearProveedor::TFrmPsCrearProveedor(TTransaccionPantalla& datos, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsCrearProveedor>()),
      datos_(datos),
      tabla_(datos.Tabla(TTablaGlobal::Proveedor)) {
    ui_->setupUi(this);
    for (const TClaseDocumento& c : ClasesDocumento())
        ui_->CmbClase->addItem(QString::fromUtf8(c.Texto), QString(c.Letra));
    // No class is preselected, so the user has to choose one before "Aceptar" comes on.
    ui_->CmbClase->setCurrentIndex(-1);
    ui_->EdtIdentificacion->setValidator(SoloDigitos(ui_->EdtIdentificacion));
    ui_->EdtVerificacion->setValidator(SoloDigitos(ui_->EdtVerificacion, 1));
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui_->EdtIdentificacion, ui_->EdtVerificacion, ui_->CmbClase, ui_->EdtNombres})
        w->installEventFilter(this);
    connect(ui_->EdtIdentificacion, &QLineEdit::textChanged, this, &TFrmPsCrearProveedor::Habilitar);
    connect(ui_->EdtNombres, &QLineEdit::textChanged, this, &TFrmPsCrearProveedor::Habilitar);
    connect(ui_->CmbClase, &QComboBox::currentIndexChanged, this, &TFrmPsCrearProveedor::Habilitar);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsCrearProveedor::Aceptar);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsCrearProveedor::Cancelar);
    // The notebook already has the table open when it comes here; another caller may not.
    if (!tabla_.Active())
        tabla_.Open();
    // The row is pending from the start but gets its values only in Aceptar, so each way out has
    // to store it or cancel it.
    tabla_.Append();
    Habilitar();
}

TFrmPsCrearProveedor::~TFrmPsCrearProveedor() = default;

QLineEdit* TFrmPsCrearProveedor::EdtIdentificacion() const { return ui_->EdtIdentificacion; }
QLineEdit* TFrmPsCrearProveedor::EdtVerificacion() const { return ui_->EdtVerificacion; }
QComboBox* TFrmPsCrearProveedor::CmbClase() const { return ui_->CmbClase; }
QLineEdit* TFrmPsCrearProveedor::EdtNombres() const { return ui_->EdtNombres; }
QPushButton* TFrmPsCrearProveedor::BtnAceptar() const { return ui_->BtnAceptar; }

void TFrmPsCrearProveedor::Habilitar() {
    ui_->BtnAceptar->setEnabled(!ui_->EdtIdentificacion->text().isEmpty() && ui_->CmbClase->currentIndex() >= 0 &&
                                !ui_->EdtNombres->text().trimmed().isEmpty());
}

// Checks the identification at the moment the user moves on to the class. An empty one sends the
// focus back; one already stored clears both number fields and starts a fresh row. If the query
// fails, the error is shown and the fields are left as they are.
void TFrmPsCrearProveedor::EntrarClase() {
    const QString id = ui_->EdtIdentificacion->text();
    if (id.isEmpty()) {
        ui_->EdtIdentificacion->setFocus();
        return;
    }
    bool existe = false;
    try {
        existe = ProveedorExiste(datos_.Transaccion(), id);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    if (!existe)
        return;
    tabla_.Cancel();
    tabla_.Append();
    ui_->EdtIdentificacion->clear();
    ui_->EdtVerificacion->clear();
    // The focus is set before the message, so the user is back in the identification once it is
    // closed.
    ui_->EdtIdentificacion->setFocus();
    MensajeDlg(kMensajeProveedorExiste, {}, mtWarning, mbOK);
}

// Keeps the filling order: the check digit needs the identification, and the name needs the
// identification first and then the class. FocusIn returns false so that the field still handles
// its own event.
bool TFrmPsCrearProveedor::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::FocusIn) {
        if (objeto == ui_->CmbClase)
            EntrarClase();
        else if (objeto == ui_->EdtVerificacion && ui_->EdtIdentificacion->text().isEmpty())
            ui_->EdtIdentificacion->setFocus();
        else if (objeto == ui_->EdtNombres && ui_->EdtIdentificacion->text().isEmpty())
            ui_->EdtIdentificacion->setFocus();
        else if (objeto == ui_->EdtNombres && ui_->CmbClase->currentIndex() < 0)
            ui_->CmbClase->setFocus();
        return false;
    }
    if (EsEnter(evento)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// Returns true only when the supplier is stored and committed. If Grabar returns false, nothing is
// committed and the dialog stays open.
bool TFrmPsCrearProveedor::Aceptar() {
    if (!ui_->BtnAceptar->isEnabled())
        return false;
    tabla_.FieldByName(QStringLiteral("IDENTIFICACION")).SetAsString(ui_->EdtIdentificacion->text());
    tabla_.FieldByName(QStringLiteral("VERIFICACION")).SetAsString(ui_->EdtVerificacion->text());
    tabla_.FieldByName(QStringLiteral("CLASE")).SetAsString(ui_->CmbClase->currentData().toString());
    tabla_.FieldByName(QStringLiteral("NOMBRE")).SetAsString(ui_->EdtNombres->text().trimmed());
    if (!tabla_.Grabar())
        return false;
    try {
        datos_.Confirmar();
        // Reads the table again after the commit, before the notebook fills its combo from it.
        tabla_.Refrescar();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return false;
    }
    accept();
    return true;
}

// Drops only the appended row; the transaction is left alone because it belongs to the caller,
// which may still have work in it.
void TFrmPsCrearProveedor::Cancelar() {
    tabla_.Cancel();
    QDialog::reject();
}

// ---- Supplier document check ---------------------------------------------------------------------

TFrmPsVerificaPro::TFrmPsVerificaPro(fb::Transaction& tr, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsVerificaPro>()),
      tr_(tr) {
    ui_->setupUi(this);
    // Closing deletes the dialog, so it must be created with new and its pointer not used
    // afterwards. It keeps a reference to tr, which has to outlive it.
    setAttribute(Qt::WA_DeleteOnClose);
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->EdtTipoDocumento, ui_->EdtNumeroDocumento})
        w->installEventFilter(this);
    connect(ui_->BtnVerificar, &QPushButton::clicked, this, &TFrmPsVerificaPro::Verificar);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::close);
}

TFrmPsVerificaPro::~TFrmPsVerificaPro() = default;

QLineEdit* TFrmPsVerificaPro::EdtTipoDocumento() const { return ui_->EdtTipoDocumento; }
QLineEdit* TFrmPsVerificaPro::EdtNumeroDocumento() const { return ui_->EdtNumeroDocumento; }

// Looks up the type and number, both trimmed, and answers with a warning when the document was
// already entered or a plain notice when it was not. The window stays open in either case, ready
// for another check.
void TFrmPsVerificaPro::Verificar() {
    try {
        if (DocumentoProveedorDigitado(tr_, ui_->EdtTipoDocumento->text().trimmed(),
                                       ui_->EdtNumeroDocumento->text().trimmed()))
            MensajeDlg(kMensajeDocumentoDigitado, {}, mtWarning, mbOK);
        else
            MensajeDlg(kMensajeDocumentoNoExiste, {}, mtInformation, mbOK);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

bool TFrmPsVerificaPro::eventFilter(QObject* objeto, QEvent* evento) {
    if (EsEnter(evento)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}
