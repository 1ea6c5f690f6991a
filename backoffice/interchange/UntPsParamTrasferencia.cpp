/*
 * Asks for the dates, document types and other values an accounting, stock or sales export needs,
 * with one dialog for each kind of export over a shared base. As fields change, a dialog decides
 * whether its accept button is enabled; on accept it gathers the fields into a struct and passes
 * it to a callback or to the entry generator. An error raised there is shown and the dialog stays
 * open, while success goes through Aceptado, which records the result and closes. The sales and
 * inventory entry dialog also edits stored defaults, in a transaction separate from the export's
 * own, settled when it closes.
 */
#include "backoffice/interchange/UntPsParamTrasferencia.h"

#include "backoffice/core/UntComponentesQuorvi.h"
#include "common/EnlaceEditores.h"
#include "common/FncQuorvi.h"
#include "platform/Reloj.h"
#include "ui_UntPsParamTrasferenciaCliContaPosJq.h"
#include "ui_UntPsParamTrasferenciaInvPosJq.h"
#include "ui_UntPsParamTrasferenciaMovDetContabilidad.h"
#include "ui_UntPsParamTrasferenciaPosJq.h"
#include "ui_UntPsParamTrasferenciaVentas.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <algorithm>

namespace {

// QDateEdit cannot hold an empty date, so this day stands for "no date" in the editors. FechaDe
// and FijarFecha translate it both ways.
const QDate kSinFecha(1899, 12, 30);

// The pattern also accepts an empty text, so required fields are checked apart. The validator is a
// child of the editor and is freed with it.
void SoloCifras(QLineEdit* e) {
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
}

// Qt shows the special text just when the date equals the minimum, so kSinFecha has to be the
// minimum for "no date" to look blank. The text is a space because an empty one switches the
// feature off.
void PrepararFecha(QDateEdit* e, const QDate& fecha) {
    e->setMinimumDate(kSinFecha);
    e->setSpecialValueText(QStringLiteral(" "));
    FijarFecha(e, fecha);
}

}  // namespace

// A blank editor comes out as an invalid QDate, which callers test with isValid().
QDate FechaDe(const QDateEdit* editor) { return editor->date() == kSinFecha ? QDate() : editor->date(); }

// An invalid date leaves the editor blank instead of being ignored by setDate.
void FijarFecha(QDateEdit* editor, const QDate& fecha) { editor->setDate(fecha.isValid() ? fecha : kSinFecha); }

// ---- The box -------------------------------------------------------------------------------

TFrmParamTrasferencia::TFrmParamTrasferencia(QWidget* padre)
    : QDialog(padre, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // The window flags give a title bar without a close button, so the user leaves through the
    // dialog's buttons or with Escape, which ends in reject().
    setModal(true);
}

// Registers the fields whose keys eventFilter handles. The two other lists block Delete and
// Backspace, and count just for widgets that are also in campos. Call it after setupUi, when the
// widgets and the layout exist.
void TFrmParamTrasferencia::Teclas(const QList<QWidget*>& campos, const QList<QWidget*>& sinSuprimir,
                                   const QList<QWidget*>& sinRetroceso) {
    for (QWidget* w : campos) {
        campos_ << w;
        w->installEventFilter(this);
    }
    for (QWidget* w : sinSuprimir)
        sinSuprimir_ << w;
    for (QWidget* w : sinRetroceso)
        sinRetroceso_ << w;
    // The dialog keeps the size its layout asks for, so hiding a field shrinks it and the user
    // cannot resize it.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Sees the keys of the registered fields before the fields do; returning true swallows the key.
bool TFrmParamTrasferencia::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && campos_.contains(objeto)) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            // Enter moves on to the next field instead of pressing the default button, so an entry
            // half filled in is not accepted by it.
            focusNextChild();
            return true;
        }
        if (tecla->key() == Qt::Key_Delete && sinSuprimir_.contains(objeto))
            return true;
        if (tecla->key() == Qt::Key_Backspace && sinRetroceso_.contains(objeto))
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// An empty message means the number is accepted and the text stays as typed. Otherwise the user
// sees the message and the editor gets the value the check returned; that setText emits
// textChanged, so the accept button is evaluated again.
void TFrmParamTrasferencia::RevisarDigitos(QLineEdit* editor) {
    const TDigitosFactura d = RevisarDigitosFactura(editor->text());
    if (d.Mensaje.isEmpty())
        return;
    MensajeDlg(d.Mensaje, {}, mtError, mbOK);
    editor->setText(QString::number(d.Valor));
}

void TFrmParamTrasferencia::Aceptado() {
    // Set before accept(), which closes the dialog and notifies listeners, so they already find
    // the right result.
    resultado_ = kResultadoAceptado;
    accept();
}

// Cancel buttons and Escape both arrive here, so each leaves the cancelled result.
void TFrmParamTrasferencia::reject() {
    resultado_ = kResultadoCancelado;
    QDialog::reject();
}

// ---- Sales and inventory entries ------------------------------------------------------

TFrmPsParamTrasferenciaPosJq::TFrmPsParamTrasferenciaPosJq(TTransaccionPantalla& trabajo,
                                                           Aceptar<TParametrosAsiento> alAceptar, QWidget* padre)
    : TFrmPsParamTrasferenciaPosJq(false, trabajo, std::move(alAceptar), padre) {}

TFrmPsParamTrasferenciaPosJq::TFrmPsParamTrasferenciaPosJq(bool inventario, TTransaccionPantalla& trabajo,
                                                           Aceptar<TParametrosAsiento> alAceptar, QWidget* padre)
    : TFrmParamTrasferencia(padre),
      ui_(std::make_unique<Ui::TFrmPsParamTrasferenciaPosJq>()),
      inventario_(inventario),
      trabajo_(&trabajo),
      alAceptar_(std::move(alAceptar)) {
    // The defaults live in a transaction of their own, so done can confirm them without touching
    // the export's work in trabajo_.
    propia_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
    TTablaBD& t = propia_->Tabla(TTablaGlobal::ParametrosGenerales);
    t.Open();
    // The table is put in edit mode before the editors are bound to it, as they write into its
    // current row.
    t.Edit();
    Preparar(t);
}

// Works on a table the caller opened and owns. With no trabajo_ and no propia_, accepting just
// tries out the sales entry, and done neither confirms nor closes the table.
TFrmPsParamTrasferenciaPosJq::TFrmPsParamTrasferenciaPosJq(TTablaBD& parametros, QWidget* padre)
    : TFrmParamTrasferencia(padre),
      ui_(std::make_unique<Ui::TFrmPsParamTrasferenciaPosJq>()) {
    Preparar(parametros);
}

// Defined here because destroying ui_ needs the full type of the generated form, which this source
// includes.
TFrmPsParamTrasferenciaPosJq::~TFrmPsParamTrasferenciaPosJq() = default;

// Shared by the constructors. inventario_ must be set by then, since it picks the columns, the
// title and the fields shown.
void TFrmPsParamTrasferenciaPosJq::Preparar(TTablaBD& parametros) {
    auto& u = *ui_;
    u.setupUi(this);
    parametros_ = &parametros;
    for (QDateEdit* f : {u.cxDateEdit1, u.cxDateEdit2, u.cxDateEdit3})
        PrepararFecha(f, plataforma::Hoy());
    SoloCifras(u.cxDBTextEdit4);
    enlace_ = std::make_unique<datos::TEnlaceEditores>(&parametros);
    // Sales and inventory keep their document type and number in separate columns; the customer,
    // description and cost center columns are common to both, so a change made in one dialog
    // becomes the default of the other.
    enlace_->Edicion(u.cxDBTextEdit1,
                     inventario_ ? QStringLiteral("TIPO_DOCUMENTO_INV") : QStringLiteral("TIPO_DOCUMENTO"));
    enlace_->Edicion(u.cxDBTextEdit2,
                     inventario_ ? QStringLiteral("NUMERO_DOCUMENTO_INV") : QStringLiteral("NUMERO_DOCUMENTO"));
    enlace_->Edicion(u.cxDBTextEdit4, QStringLiteral("NIT_CLIENTE_OCAS"));
    enlace_->Edicion(u.cxDBTextEdit5, QStringLiteral("DES_CLIENTE_OCA"));
    enlace_->Edicion(u.cxDBTextEdit3, QStringLiteral("CENTRO_COSTO"));
    if (inventario_) {
        setWindowTitle(QStringLiteral("Parámetros movimiento contable de inventario"));
        u.LblTercero->hide();
        u.cxMaDBComboBox1->hide();
    } else {
        // The column stores "0" or "1" while the user sees the texts. Choosing "Detallado" stores
        // "1", which Parametros turns into ConCliente 1.
        LlenarLista(u.cxMaDBComboBox1, {QStringLiteral("0"), QStringLiteral("1")},
                    {QStringLiteral("Agrupado"), QStringLiteral("Detallado")}, parametros,
                    QStringLiteral("PARAMETROS_TERCERO"));
        u.cxMaDBComboBox1->SetMostrarTextoLista(true);
    }
    u.cxDBTextEdit5->setMinimumWidth(260);
    for (QLineEdit* e : {u.cxDBTextEdit1, u.cxDBTextEdit2, u.cxDBTextEdit4, u.cxDBTextEdit5, u.cxDBTextEdit3})
        connect(e, &QLineEdit::textChanged, this, &TFrmPsParamTrasferenciaPosJq::HabilitarAceptar);
    connect(u.cxMaDBComboBox1, &QComboBox::currentIndexChanged, this, &TFrmPsParamTrasferenciaPosJq::HabilitarAceptar);
    connect(u.cxBtnAceptar, &QPushButton::clicked, this, &TFrmPsParamTrasferenciaPosJq::cxBtnAceptarClick);
    connect(u.cxBtnCancelar, &QPushButton::clicked, this, &TFrmPsParamTrasferenciaPosJq::reject);
    Teclas({u.cxDateEdit1, u.cxDateEdit2, u.cxDateEdit3, u.cxDBTextEdit1, u.cxDBTextEdit2, u.cxDBTextEdit4,
            u.cxDBTextEdit5, u.cxDBTextEdit3, u.cxMaDBComboBox1},
           {u.cxDateEdit1, u.cxDateEdit2, u.cxDateEdit3});
    u.cxBtnAceptar->setEnabled(false);
    // Values already in the editors came before the signals were connected, so the check is run
    // once by hand.
    HabilitarAceptar();
}

TParametrosAsiento TFrmPsParamTrasferenciaPosJq::Parametros() const {
    const auto& u = *ui_;
    TParametrosAsiento p;
    p.Inicial = FechaDe(u.cxDateEdit1);
    p.Final = FechaDe(u.cxDateEdit2);
    p.Asiento = FechaDe(u.cxDateEdit3);
    p.Tipo = u.cxDBTextEdit1->text();
    p.Numero = u.cxDBTextEdit2->text();
    p.Nit = u.cxDBTextEdit4->text();
    p.Descripcion = u.cxDBTextEdit5->text();
    p.Centro = u.cxDBTextEdit3->text();
    // "1", with or without blanks around it, gives 1; "0" or an empty value gives 0.
    p.ConCliente = u.cxMaDBComboBox1->Valor().trimmed() == u"1" ? 1 : 0;
    return p;
}

// The cost center may stay empty. The grouping list counts for sales alone, because the inventory
// dialog hides it.
void TFrmPsParamTrasferenciaPosJq::HabilitarAceptar() {
    const auto& u = *ui_;
    bool lleno = true;
    for (const QLineEdit* e : {u.cxDBTextEdit1, u.cxDBTextEdit2, u.cxDBTextEdit4, u.cxDBTextEdit5})
        lleno = lleno && !e->text().isEmpty();
    if (!inventario_)
        lleno = lleno && !u.cxMaDBComboBox1->Valor().trimmed().isEmpty();
    u.cxBtnAceptar->setEnabled(lleno);
}

// Generates the entry first and calls alAceptar_ after it, both under the same try, so an error in
// either keeps the dialog open with what was typed.
void TFrmPsParamTrasferenciaPosJq::cxBtnAceptarClick() {
    const TParametrosAsiento p = Parametros();
    try {
        if (trabajo_) {
            if (inventario_)
                GenerarAsientoInventario(trabajo_->Transaccion(), p);
            else
                GenerarAsientoVentas(trabajo_->Transaccion(), p);
            if (alAceptar_)
                alAceptar_(p);
        } else {
            // From the store detail: the entry only shows its messages; the
            // transaction rolls back as it goes.
            TTransaccionPantalla prueba(DMGlobal());
            GenerarAsientoVentas(prueba.Transaccion(), p);
        }
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return;
    }
    Aceptado();
}

// QDialog sends accept() and reject() through here, which makes it the one place to settle the
// defaults. propia_ is null when the table belongs to the caller, and then nothing is saved or
// closed.
void TFrmPsParamTrasferenciaPosJq::done(int r) {
    if (propia_) {
        // The values typed become the next defaults, whichever button closed the dialog.
        try {
            propia_->ConfirmarAlCerrar(parametros_);
        } catch (const plataforma::Error& e) {
            // A failure to store the defaults is shown but does not hold the dialog open.
            MostrarError(e);
        }
        parametros_->Close();
    }
    QDialog::done(r);
}

TFrmPsParamTrasferenciaInvContaPosJq::TFrmPsParamTrasferenciaInvContaPosJq(TTransaccionPantalla& trabajo,
                                                                           Aceptar<TParametrosAsiento> alAceptar,
                                                                           QWidget* padre)
    : TFrmPsParamTrasferenciaPosJq(true, trabajo, std::move(alAceptar), padre) {
    Controles().cxDBTextEdit3->setMaxLength(20);
}

// ---- Customer payments ------------------------------------------------------------------

TFrmPsParamTrasferenciaCliContaPosJq::TFrmPsParamTrasferenciaCliContaPosJq(Aceptar<TParametrosCartera> alAceptar,
                                                                           QWidget* padre)
    : TFrmParamTrasferencia(padre),
      ui_(std::make_unique<Ui::TFrmPsParamTrasferenciaCliContaPosJq>()),
      alAceptar_(std::move(alAceptar)) {
    auto& u = *ui_;
    u.setupUi(this);
    PrepararFecha(u.DetFInicial, plataforma::Hoy());
    PrepararFecha(u.DetFFinal, plataforma::Hoy());
    u.BtnAceptar->setEnabled(false);
    connect(u.DetFInicial, &QDateEdit::dateChanged, this, &TFrmPsParamTrasferenciaCliContaPosJq::DetFInicialChange);
    connect(u.BtnAceptar, &QPushButton::clicked, this, &TFrmPsParamTrasferenciaCliContaPosJq::BtnAceptarClick);
    connect(u.BtnCancelar, &QPushButton::clicked, this, &TFrmPsParamTrasferenciaCliContaPosJq::reject);
    Teclas({u.DetFInicial, u.DetFFinal, u.EdtCCosto}, {});
}

TFrmPsParamTrasferenciaCliContaPosJq::~TFrmPsParamTrasferenciaCliContaPosJq() = default;

// Needs both dates: a blank one comes out of FechaDe as an invalid QDate and keeps the button off.
void TFrmPsParamTrasferenciaCliContaPosJq::DetFInicialChange() {
    ui_->BtnAceptar->setEnabled(FechaDe(ui_->DetFInicial).isValid() && FechaDe(ui_->DetFFinal).isValid());
}

// Without a callback the dialog just closes as accepted. An error from the callback returns before
// Aceptado, so the user can correct the values and try again.
void TFrmPsParamTrasferenciaCliContaPosJq::BtnAceptarClick() {
    try {
        if (alAceptar_)
            alAceptar_({FechaDe(ui_->DetFInicial), FechaDe(ui_->DetFFinal), ui_->EdtCCosto->text()});
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return;
    }
    Aceptado();
}

// ---- Inventory movement -------------------------------------------------------------------

TFrmPsParamTrasferenciaInvPosJq::TFrmPsParamTrasferenciaInvPosJq(TTransaccionPantalla& lectura,
                                                                 Aceptar<TParametrosInventario> alAceptar,
                                                                 QWidget* padre)
    : TFrmParamTrasferencia(padre),
      ui_(std::make_unique<Ui::TFrmPsParamTrasferenciaInvPosJq>()),
      alAceptar_(std::move(alAceptar)) {
    auto& u = *ui_;
    u.setupUi(this);
    PrepararFecha(u.cxDateEdit1, plataforma::Hoy());
    PrepararFecha(u.cxDateEdit2, plataforma::Hoy());
    // Digits only, because the text is converted to a number on accept.
    SoloCifras(u.cxDBTextEdit1);
    // Shown from the stored defaults; what is typed serves this export only.
    try {
        TTablaBD& t = lectura.Tabla(TTablaGlobal::ParametrosGenerales);
        t.Open();
        u.cxDBTextEdit1->setText(t.FieldByName(QStringLiteral("BODEGA")).AsString());
        u.cxDBTextEdit2->setText(t.FieldByName(QStringLiteral("CENTRO_COSTO")).AsString().trimmed());
        t.Close();
    } catch (const plataforma::Error& e) {
        // After a failed read the dialog still opens, and the user can type the values the
        // defaults would have given.
        MostrarError(e);
    }
    for (QLineEdit* e : {u.cxDBTextEdit1, u.cxDBTextEdit2})
        connect(e, &QLineEdit::textChanged, this, &TFrmPsParamTrasferenciaInvPosJq::HabilitarAceptar);
    connect(u.cxBtnAceptar, &QPushButton::clicked, this, &TFrmPsParamTrasferenciaInvPosJq::cxBtnAceptarClick);
    connect(u.cxBtnCancelar, &QPushButton::clicked, this, &TFrmPsParamTrasferenciaInvPosJq::reject);
    // Teclas installs this same filter on the field again; Qt keeps one installation per filter
    // object, so events still arrive once.
    u.cxDBTextEdit2->installEventFilter(this);
    Teclas({u.cxDateEdit1, u.cxDateEdit2, u.cxDBTextEdit1, u.cxDBTextEdit2}, {u.cxDateEdit1, u.cxDateEdit2});
    u.cxBtnAceptar->setEnabled(false);
    HabilitarAceptar();
}

TFrmPsParamTrasferenciaInvPosJq::~TFrmPsParamTrasferenciaInvPosJq() = default;

// The cost center is optional; without the text of cxDBTextEdit1 there is no export.
void TFrmPsParamTrasferenciaInvPosJq::HabilitarAceptar() {
    ui_->cxBtnAceptar->setEnabled(!ui_->cxDBTextEdit1->text().isEmpty());
}

// Sends the user back from the cost center to a field still missing. The first gap found wins:
// with cxDBTextEdit1 filled and both dates blank, focus goes to cxDateEdit2, and cxDateEdit1 gets
// its turn on the next entry.
void TFrmPsParamTrasferenciaInvPosJq::CentroCostoEnter() {
    auto& u = *ui_;
    if (u.cxDBTextEdit1->text().isEmpty())
        u.cxDBTextEdit1->setFocus();
    else if (!FechaDe(u.cxDateEdit2).isValid())
        u.cxDateEdit2->setFocus();
    else if (!FechaDe(u.cxDateEdit1).isValid())
        u.cxDateEdit1->setFocus();
}

bool TFrmPsParamTrasferenciaInvPosJq::eventFilter(QObject* objeto, QEvent* evento) {
    // The check moves the focus, so it waits until the focus change in progress has finished. The
    // event is not swallowed and goes on to the base filter, which handles the keys.
    if (objeto == ui_->cxDBTextEdit2 && evento->type() == QEvent::FocusIn)
        QTimer::singleShot(0, this, &TFrmPsParamTrasferenciaInvPosJq::CentroCostoEnter);
    return TFrmParamTrasferencia::eventFilter(objeto, evento);
}

void TFrmPsParamTrasferenciaInvPosJq::cxBtnAceptarClick() {
    auto& u = *ui_;
    try {
        if (alAceptar_)
            alAceptar_({FechaDe(u.cxDateEdit1), FechaDe(u.cxDateEdit2), u.cxDBTextEdit1->text().toLongLong(),
                        u.cxDBTextEdit2->text()});
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return;
    }
    Aceptado();
}

// ---- Sales movement -------------------------------------------------------------------------

TFrmPsParamTrasferenciaVentas::TFrmPsParamTrasferenciaVentas(TTransaccionPantalla& lectura,
                                                             Aceptar<TParametrosVentas> alAceptar, QWidget* padre)
    : TFrmParamTrasferencia(padre),
      ui_(std::make_unique<Ui::TFrmPsParamTrasferenciaVentas>()),
      alAceptar_(std::move(alAceptar)) {
    auto& u = *ui_;
    u.setupUi(this);
    // Both dates start blank, and HabilitarAceptar keeps the button off until the user has chosen
    // them.
    PrepararFecha(u.cxDateEdit1, {});
    PrepararFecha(u.cxDateEdit2, {});
    SoloCifras(u.cxTextEdit1);
    SoloCifras(u.cxTextEdit2);
    // An empty text or a lone "-" gets through this pattern, so the usable number comes from
    // RevisarDigitosFactura.
    u.CurDigitos->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), this));
    u.CurDigitos->setText(QStringLiteral("8"));
    // Customers by identification, sellers: names and surnames shown.
    const auto llenar = [&lectura](QComboBox* lista, const QString& sql) {
        fb::Query q(lectura.Base(), lectura.Transaccion(), sql);
        q.ExecQuery();
        for (; !q.Eof(); q.Next())
            lista->addItem(q.FieldAt(1).AsString().trimmed(), q.FieldAt(0).AsString().trimmed());
        // Adding the first item to an empty combo box selects it; -1 undoes that, so nobody is
        // chosen without the user knowing.
        lista->setCurrentIndex(-1);
    };
    // In SQL, joining a text with NULL gives NULL, so without the CASE a person with no surname
    // would have an empty name.
    const QString nombre =
        QStringLiteral("CASE WHEN APELLIDOS IS NULL THEN NOMBRES ELSE NOMBRES || ' ' || APELLIDOS END");
    try {
        llenar(u.LcbClientes,
               QStringLiteral("SELECT IDENTIFICACION, %1 FROM CLIENTE ORDER BY IDENTIFICACION").arg(nombre));
        llenar(u.LcbVendedores, QStringLiteral("SELECT IDENTIFICACION, %1 FROM USUARIO WHERE CARGO = 'Vendedor' "
                                               "ORDER BY IDENTIFICACION")
                                    .arg(nombre));
    } catch (const plataforma::Error& e) {
        // A failed query leaves the lists incomplete, but an ungrouped export needs neither of
        // them and can still be accepted.
        MostrarError(e);
    }
    for (QLineEdit* e : {u.cxTextEdit1, u.cxTextEdit2, u.EdtTipoFac, u.CurDigitos, u.EdtNumEgr})
        connect(e, &QLineEdit::textChanged, this, &TFrmPsParamTrasferenciaVentas::HabilitarAceptar);
    for (QComboBox* c : {u.LcbClientes, u.LcbVendedores})
        connect(c, &QComboBox::currentIndexChanged, this, &TFrmPsParamTrasferenciaVentas::HabilitarAceptar);
    for (QDateEdit* f : {u.cxDateEdit1, u.cxDateEdit2})
        connect(f, &QDateEdit::dateChanged, this, &TFrmPsParamTrasferenciaVentas::HabilitarAceptar);
    connect(u.cxCheckBox, &QCheckBox::clicked, this, &TFrmPsParamTrasferenciaVentas::cxCheckBoxClick);
    connect(u.CurDigitos, &QLineEdit::editingFinished, this, &TFrmPsParamTrasferenciaVentas::CurDigitosExit);
    connect(u.cxBtnAceptar, &QPushButton::clicked, this, &TFrmPsParamTrasferenciaVentas::cxBtnAceptarClick);
    connect(u.cxBtnCancelar, &QPushButton::clicked, this, &TFrmPsParamTrasferenciaVentas::reject);
    const QList<QWidget*> campos = {u.cxDateEdit1, u.cxDateEdit2, u.cxTextEdit1, u.cxTextEdit2, u.EdtTipoFac,
                                    u.CurDigitos,  u.cxCheckBox,  u.EdtNumEgr,   u.LcbClientes, u.LcbVendedores};
    // The same list goes in twice, so Delete is blocked in these fields while Backspace keeps
    // working.
    Teclas(campos, campos);
    // Sets the starting state: the grouping fields follow the box, and the accept button is
    // evaluated.
    cxCheckBoxClick();
}

TFrmPsParamTrasferenciaVentas::~TFrmPsParamTrasferenciaVentas() = default;

bool TFrmPsParamTrasferenciaVentas::Agrupado() const { return ui_->cxCheckBox->isChecked(); }

// Grouping adds three conditions: a document number, a customer and a seller, where index -1 means
// none chosen. With the box off those three are ignored.
void TFrmPsParamTrasferenciaVentas::HabilitarAceptar() {
    const auto& u = *ui_;
    bool lleno = FechaDe(u.cxDateEdit1).isValid() && FechaDe(u.cxDateEdit2).isValid();
    for (const QLineEdit* e : {u.EdtTipoFac, u.CurDigitos, u.cxTextEdit1, u.cxTextEdit2})
        lleno = lleno && !e->text().isEmpty();
    if (Agrupado())
        lleno = lleno && !u.EdtNumEgr->text().isEmpty() && u.LcbClientes->currentIndex() >= 0 &&
                u.LcbVendedores->currentIndex() >= 0;
    u.cxBtnAceptar->setEnabled(lleno);
}

// Clears the grouping fields in both directions, so nothing chosen for a grouped export is left
// over once the box is off. The last call is needed because clearing fields that were already
// empty emits no signal.
void TFrmPsParamTrasferenciaVentas::cxCheckBoxClick() {
    auto& u = *ui_;
    const bool agrupar = Agrupado();
    u.EdtNumEgr->clear();
    u.LcbClientes->setCurrentIndex(-1);
    u.LcbVendedores->setCurrentIndex(-1);
    for (QWidget* w : {static_cast<QWidget*>(u.EdtNumEgr), static_cast<QWidget*>(u.LcbClientes),
                       static_cast<QWidget*>(u.LcbVendedores)})
        w->setEnabled(agrupar);
    HabilitarAceptar();
}

void TFrmPsParamTrasferenciaVentas::CurDigitosExit() { RevisarDigitos(ui_->CurDigitos); }

void TFrmPsParamTrasferenciaVentas::cxBtnAceptarClick() {
    const auto& u = *ui_;
    TParametrosVentas p;
    p.Inicial = FechaDe(u.cxDateEdit1);
    p.Final = FechaDe(u.cxDateEdit2);
    // The text becomes a number, so "0012" gives 12.
    p.Bodega = u.cxTextEdit1->text().toLongLong();
    p.Lista = u.cxTextEdit2->text().toLongLong();
    p.TipoDocumento = u.EdtTipoFac->text();
    // Checked again without showing the message, so the value passed on is the reviewed one even
    // if the editor has not reported the end of editing.
    p.Digitos = RevisarDigitosFactura(u.CurDigitos->text()).Valor;
    p.Agrupar = Agrupado();
    p.NumeroAgrupado = u.EdtNumEgr->text();
    // With nothing selected, currentData is an invalid QVariant and gives an empty string, so an
    // ungrouped export carries no customer or seller.
    p.Cliente = u.LcbClientes->currentData().toString();
    p.Vendedor = u.LcbVendedores->currentData().toString();
    try {
        if (alAceptar_)
            alAceptar_(p);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return;
    }
    Aceptado();
}

// ---- Detailed accounting --------------------------------------------------------------------

TFrmPsParamTrasferenciaMovDetContabilidad::TFrmPsParamTrasferenciaMovDetContabilidad(bool aplicaNiif,
                                                                                     Construir alAceptar,
                                                                                     QWidget* padre)
    : TFrmParamTrasferencia(padre),
      ui_(std::make_unique<Ui::TFrmPsParamTrasferenciaMovDetContabilidad>()),
      alAceptar_(std::move(alAceptar)) {
    auto& u = *ui_;
    u.setupUi(this);
    PrepararFecha(u.cxDateEditI, plataforma::Hoy());
    PrepararFecha(u.cxDateEditF, plataforma::Hoy());
    // The list position is the enum's value, so the items on the form must keep the order of
    // TContabilizar.
    u.cxComboBox1->setCurrentIndex(int(TContabilizar::Local));
    u.cxComboBox1->setEnabled(aplicaNiif);
    u.CurDigitos->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), this));
    u.CurDigitos->setText(QStringLiteral("8"));
    for (QLineEdit* e : {u.EdtTipoFac, u.EdtTipoFacD, u.CurDigitos, u.EdtNitOc, u.EdtDesOc, u.EdtTipoDev, u.EdtTipoRc,
                         u.EdtTipoEgr, u.EdtNumEgr})
        connect(e, &QLineEdit::textChanged, this, &TFrmPsParamTrasferenciaMovDetContabilidad::HabilitarAceptar);
    // toggled also fires when code changes the box, so the withdrawal fields follow it in that
    // case too.
    connect(u.cxCheckBox, &QCheckBox::toggled, this, &TFrmPsParamTrasferenciaMovDetContabilidad::cxCheckBoxClick);
    connect(u.CurDigitos, &QLineEdit::editingFinished, this,
            &TFrmPsParamTrasferenciaMovDetContabilidad::CurDigitosExit);
    connect(u.BtnAceptar, &QPushButton::clicked, this, &TFrmPsParamTrasferenciaMovDetContabilidad::BtnAceptarClick);
    connect(u.BtnCancelar, &QPushButton::clicked, this, &TFrmPsParamTrasferenciaMovDetContabilidad::reject);
    Teclas({u.cxComboBox1, u.cxDateEditI, u.cxDateEditF, u.EdtTipoFac, u.EdtTipoFacD, u.CurDigitos, u.EdtNitOc,
            u.EdtDesOc, u.EdtCc, u.EdtTipoDev, u.EdtTipoRc, u.cxCheckBox, u.EdtTipoEgr, u.EdtNumEgr, u.EdtCb},
           {u.cxDateEditI, u.cxDateEditF, u.cxComboBox1}, {u.cxDateEditI, u.cxComboBox1});
    u.BtnAceptar->setEnabled(false);
    // Brings the withdrawal fields into line with the box's initial state, for which no signal was
    // emitted.
    cxCheckBoxClick();
}

TFrmPsParamTrasferenciaMovDetContabilidad::~TFrmPsParamTrasferenciaMovDetContabilidad() = default;

void TFrmPsParamTrasferenciaMovDetContabilidad::showEvent(QShowEvent* evento) {
    TFrmParamTrasferencia::showEvent(evento);
    // A disabled list cannot take the focus, so without NIIF the initial date gets it.
    QWidget* primero = ui_->cxComboBox1->isEnabled() ? static_cast<QWidget*>(ui_->cxComboBox1) : ui_->cxDateEditI;
    // Waits until the dialog has finished showing and given out its own initial focus. With
    // primero as context, the call is dropped if the widget is destroyed first.
    QTimer::singleShot(0, primero, [primero] { primero->setFocus(); });
}

TParametrosDetallado TFrmPsParamTrasferenciaMovDetContabilidad::Parametros() const {
    const auto& u = *ui_;
    TParametrosDetallado p;
    // With nothing selected the index is -1 and is clamped to 0; 2 stays 2. A disabled list means
    // Local whatever it shows.
    p.Contabilizar = u.cxComboBox1->isEnabled() ? TContabilizar(std::clamp(u.cxComboBox1->currentIndex(), 0, 2))
                                                : TContabilizar::Local;
    p.Inicial = FechaDe(u.cxDateEditI);
    p.Final = FechaDe(u.cxDateEditF);
    p.TipoFactura = u.EdtTipoFac->text();
    p.TipoFacturaVenta = u.EdtTipoFacD->text();
    p.Digitos = RevisarDigitosFactura(u.CurDigitos->text()).Valor;
    p.NitOcasional = u.EdtNitOc->text();
    p.DescripcionOcasional = u.EdtDesOc->text();
    p.Centro = u.EdtCc->text();
    p.TipoDevolucion = u.EdtTipoDev->text();
    p.TipoRecibo = u.EdtTipoRc->text();
    // The withdrawal type and number are copied below whether or not this is set, so a receiver
    // must look at it before using them.
    p.Retiros = u.cxCheckBox->isChecked();
    p.TipoRetiro = u.EdtTipoEgr->text();
    p.NumeroRetiro = u.EdtNumEgr->text();
    p.CuentaBancaria = u.EdtCb->text();
    return p;
}

// Requires the document types, the digits and the occasional customer's data. The cost center, the
// bank account and the withdrawal fields may stay empty.
void TFrmPsParamTrasferenciaMovDetContabilidad::HabilitarAceptar() {
    const auto& u = *ui_;
    bool lleno = true;
    for (const QLineEdit* e :
         {u.EdtTipoFac, u.CurDigitos, u.EdtTipoDev, u.EdtTipoRc, u.EdtNitOc, u.EdtDesOc, u.EdtTipoFacD})
        lleno = lleno && !e->text().isEmpty();
    u.BtnAceptar->setEnabled(lleno);
}

// Enables or disables the fields without clearing them, so what was typed is back in use when the
// box is ticked again.
void TFrmPsParamTrasferenciaMovDetContabilidad::cxCheckBoxClick() {
    const bool retiros = ui_->cxCheckBox->isChecked();
    ui_->EdtTipoEgr->setEnabled(retiros);
    ui_->EdtNumEgr->setEnabled(retiros);
}

void TFrmPsParamTrasferenciaMovDetContabilidad::CurDigitosExit() { RevisarDigitos(ui_->CurDigitos); }

void TFrmPsParamTrasferenciaMovDetContabilidad::BtnAceptarClick() {
    // A disabled button emits no clicks, but the slot can also be called directly, and then the
    // required fields still have to hold.
    if (!ui_->BtnAceptar->isEnabled())
        return;
    // Three endings: the callback returns true, or there is none, and the dialog closes as
    // accepted; it returns false and the dialog closes as cancelled; it raises an error and the
    // dialog stays open with the fields as they were.
    bool construido = false;
    try {
        construido = !alAceptar_ || alAceptar_(Parametros());
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return;
    }
    if (construido)
        Aceptado();
    else
        reject();
}
