/*
 * Sets up the list of invoicing taxes and withholdings and the detail that edits one of them. The
 * detail binds its editors to the row's fields, sets the order of entry and then lets the kind of
 * tax drive the layout: ArreglarPorTipo shows the accounts and the base that the kind uses, and
 * for the last kind also fills in the class and the rate. It runs when the user picks a kind, when
 * a mode with an existing row is applied and when the list's cursor moves under the read-only
 * detail.
 */
#include "backoffice/interchange/UntPsCartillaImpuestos.h"

#include "backoffice/core/UntComponentesQuorvi.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsDetalleCartillaImpuestos.h"

#include <QLocale>
#include <QRegularExpressionValidator>

namespace {

const QString kTipo = QStringLiteral("IMP_TIPOIMP");
const QString kClase = QStringLiteral("IMP_CLASE");
const QString kTarifa = QStringLiteral("IMP_TARIFA");

// The stored codes "1" to cuantas, paired by position with the texts of a list: three texts give
// "1", "2", "3". Since the codes come from the position, reordering the texts would change the
// meaning of the rows already stored.
QStringList Posiciones(int cuantas) {
    QStringList r;
    for (int i = 1; i <= cuantas; ++i)
        r << QString::number(i);
    return r;
}

// An amount typed with "." as its decimal point, up to decimales.
void PermitirImporte(QLineEdit* editor, int decimales) {
    // With 4 decimals "12.3456" can be typed but not "12.34567", "1,5" or "-1"; an empty text also
    // passes. The editor is the validator's parent and deletes it.
    editor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]{0,%1}").arg(decimales)), editor));
}

}  // namespace

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaImpuestos::TFrmPsCartillaImpuestos(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Impuestos, QStringLiteral("Lista de retenciones para facturación"),
                     QStringLiteral("Lista de impuestos"), padre) {
    Iniciar();
}

std::vector<datos::TColumna> TFrmPsCartillaImpuestos::Columnas() {
    return {Columna(QStringLiteral("IMP_DESCRIPCION"), QStringLiteral("DESCRIPCIÓN"), 360),
            Columna(kTarifa, QStringLiteral("TARIFA (%)"), 100)};
}

void TFrmPsCartillaImpuestos::PrepararTabla() {
    TTablaBD& t = Tabla();
    // Four decimals kept, two shown.
    t.FieldByName(kTarifa).SetDisplayFormat(QStringLiteral("0.00"));
    // Editing needs the optional digits: a rate of 0.4145 must open whole in the editor, not cut
    // to two decimals.
    t.FieldByName(kTarifa).SetEditFormat(QStringLiteral("0.00##"));
    t.FieldByName(QStringLiteral("IMP_BASE")).SetDisplayFormat(QStringLiteral("0.00"));
    t.FieldByName(QStringLiteral("IMP_BASE")).SetEditFormat(QStringLiteral("0.00"));
}

TFrmPsDetalleCartilla* TFrmPsCartillaImpuestos::CrearDetalle() { return new TFrmPsDetalleCartillaImpuestos(*this); }

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaImpuestos::TFrmPsDetalleCartillaImpuestos(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaImpuestos>()) {
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    const std::pair<QLineEdit*, const char*> editores[] = {
        {u.cxDBTextEdit1, "IMP_DESCRIPCION"},
        {u.cxDBCurrencyEdit1, "IMP_TARIFA"},
        {u.cxDBCurrencyEdit2, "IMP_BASE"},
        {u.cxDBTextEdit2, "IMP_CUENTA_DEBITO"},
        {u.cxDBTextEdit3, "IMP_CUENTA_CREDITO"},
        {u.cxDBTextEdit4, "IMP_CUENTA_DEBITO_DEV"},
        {u.cxDBTextEdit5, "IMP_CUENTA_CREDITO_DEV"},
        {u.cxDBTextEdit6, "IMP_CUENTA_DEBITO_NIIF"},
        {u.cxDBTextEdit7, "IMP_CUENTA_CREDITO_NIIF"},
        {u.cxDBTextEdit8, "IMP_CUENTA_DEBITO_DEV_NIIF"},
        {u.cxDBTextEdit9, "IMP_CUENTA_CREDITO_DEV_NIIF"},
    };
    for (const auto& [editor, campo] : editores)
        Enlace().Edicion(editor, QLatin1String(campo));
    // Codes and texts take their size from the same array, so no text is left without a code.
    LlenarLista(u.cxMaDBComboBox1, Posiciones(int(kTiposRetencion.size())), kTiposRetencion, t, kTipo);
    LlenarLista(u.cxMaDBComboBox2, Posiciones(int(kClasesTarifa.size())), kClasesTarifa, t, kClase);
    for (datos::TcxMaDBComboBox* c : {u.cxMaDBComboBox1, u.cxMaDBComboBox2}) {
        c->SetMostrarTextoLista(true);
        DesplegarSoloConFoco(c);
    }

    // The entry rules: description, kind, class, rate and the local debit
    // account, in that order.
    Requeridos({u.cxDBTextEdit1, u.cxMaDBComboBox1, u.cxMaDBComboBox2, u.cxDBCurrencyEdit1, u.cxDBTextEdit2});
    // The lists of earlier entries grow in the order above. The NIIF debit account names the same
    // ones as the local debit account, while the six remaining accounts also name the local debit
    // account itself.
    CadenaEntrada(u.cxMaDBComboBox1, {u.cxDBTextEdit1});
    CadenaEntrada(u.cxMaDBComboBox2, {u.cxDBTextEdit1, u.cxMaDBComboBox1});
    for (QWidget* w : std::initializer_list<QWidget*>{u.cxDBCurrencyEdit1, u.cxDBCurrencyEdit2})
        CadenaEntrada(w, {u.cxDBTextEdit1, u.cxMaDBComboBox1, u.cxMaDBComboBox2});
    for (QWidget* w : std::initializer_list<QWidget*>{u.cxDBTextEdit2, u.cxDBTextEdit6})
        CadenaEntrada(w, {u.cxDBTextEdit1, u.cxMaDBComboBox1, u.cxMaDBComboBox2, u.cxDBCurrencyEdit1});
    for (QWidget* w : std::initializer_list<QWidget*>{u.cxDBTextEdit3, u.cxDBTextEdit4, u.cxDBTextEdit5,
                                                      u.cxDBTextEdit7, u.cxDBTextEdit8, u.cxDBTextEdit9})
        CadenaEntrada(w, {u.cxDBTextEdit1, u.cxMaDBComboBox1, u.cxMaDBComboBox2, u.cxDBCurrencyEdit1, u.cxDBTextEdit2});
    for (QLineEdit* e : {u.cxDBTextEdit2, u.cxDBTextEdit3, u.cxDBTextEdit4, u.cxDBTextEdit5, u.cxDBTextEdit6,
                         u.cxDBTextEdit7, u.cxDBTextEdit8, u.cxDBTextEdit9})
        SoloDigitos(e);
    PermitirImporte(u.cxDBCurrencyEdit1, 4);
    PermitirImporte(u.cxDBCurrencyEdit2, 2);
    ValidarNumerico(u.cxDBCurrencyEdit1, TReglaNumerica());
    // The base (NUMERIC(15,2)) may stay empty; pasted below 0 or past its
    // column it is refused.
    TReglaNumerica base = ReglaImporte(2);
    base.vacioNulo = true;
    ValidarNumerico(u.cxDBCurrencyEdit2, base);

    // The designed layout, until a kind is chosen: the two debit accounts.
    for (QWidget* w : std::initializer_list<QWidget*>{
             u.LblBase, u.cxDBCurrencyEdit2, u.LblCuentaCredito, u.cxDBTextEdit3, u.LblCuentaDebitoDev, u.cxDBTextEdit4,
             u.LblCuentaCreditoDev, u.cxDBTextEdit5, u.LblCuentaCreditoNiif, u.cxDBTextEdit7, u.LblCuentaDebitoDevNiif,
             u.cxDBTextEdit8, u.LblCuentaCreditoDevNiif, u.cxDBTextEdit9})
        w->hide();
    // The signal activated comes only from a choice by the user, so the class that ArreglarPorTipo
    // sets by itself does not start these handlers again.
    connect(u.cxMaDBComboBox1, &QComboBox::activated, this, &TFrmPsDetalleCartillaImpuestos::ArreglarPorTipo);
    connect(u.cxMaDBComboBox2, &QComboBox::activated, this, [this] {
        MostrarPorcentaje();
        ComprobarRequeridos();
    });
    // The read-only detail follows the list's cursor.
    connect(&lista.Modelo(), &datos::TModeloDataSet::filaActualCambiada, this, [this] {
        if (Tag() == kModoDetalle)
            ArreglarPorTipo();
    });
    MostrarPorcentaje();
}

TFrmPsDetalleCartillaImpuestos::~TFrmPsDetalleCartillaImpuestos() = default;

QWidget* TFrmPsDetalleCartillaImpuestos::PrimerCampo() { return ui_->cxDBTextEdit1; }

// A new row keeps the constructor's layout until a kind is picked; in the other modes the row can
// already have one.
void TFrmPsDetalleCartillaImpuestos::AplicarModo() {
    if (Tag() != kModoCrear)
        ArreglarPorTipo();
}

void TFrmPsDetalleCartillaImpuestos::ArreglarPorTipo() {
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    if (!t.Active() || t.FilaActual() < 0)
        return;
    // A null kind becomes 0 and falls outside the range below, so the layout stays as it was.
    const int tipo = t.FieldByName(kTipo).IsNull() ? 0 : t.FieldByName(kTipo).AsInteger();
    if (tipo < 1 || tipo > kAutoretencionRenta)
        return;
    const bool editable = Tag() == kModoCrear || Tag() == kModoModificar;
    const auto cuentas = Cuentas();
    // All eight pairs are hidden first so that a change of kind leaves no account of the former
    // one in view.
    for (const auto& [etiqueta, editor] : cuentas) {
        etiqueta->hide();
        editor->hide();
    }
    if (tipo < kAutoretencionRenta) {
        const bool conBase = tipo == 1 || tipo == 3;
        u.LblBase->setVisible(conBase);
        u.cxDBCurrencyEdit2->setVisible(conBase);
        if (editable) {
            u.cxMaDBComboBox2->setEnabled(true);
            u.cxDBCurrencyEdit1->setEnabled(true);
        }
        // Positions 0 and 4 of Cuentas() are the local and the NIIF debit accounts, the only two
        // these kinds use.
        for (const int i : {0, 4}) {
            cuentas[i].first->setText(QStringLiteral("Rubro"));
            cuentas[i].first->show();
            cuentas[i].second->show();
        }
    } else {
        if (editable) {
            u.cxMaDBComboBox2->setEnabled(false);
            // The class stays locked for this kind, and the rate can be typed only while the row
            // is being created.
            u.cxDBCurrencyEdit1->setEnabled(Tag() == kModoCrear);
        }
        const QString textos[] = {QStringLiteral("Débito"), QStringLiteral("Crédito"),
                                  QStringLiteral("Débito devolución"), QStringLiteral("Crédito devolución")};
        // The remainder gives both halves the same labels: 2 (local) and 6 (NIIF) both read
        // "Débito devolución".
        for (int i = 0; i < 8; ++i) {
            cuentas[i].first->setText(textos[i % 4]);
            cuentas[i].first->show();
            cuentas[i].second->show();
        }
        u.LblBase->hide();
        u.cxDBCurrencyEdit2->hide();
        // Only a row being created takes the defaults, so opening a stored one keeps its rate. The
        // state is checked because the fields are written directly.
        if (Tag() == kModoCrear && (t.State() == datos::dsInsert || t.State() == datos::dsEdit)) {
            t.FieldByName(kClase).SetAsInteger(1);
            // The rate comes from the store with the lowest code; a null gives 0, which
            // AceptarPermitido refuses until another rate is typed.
            const QVariant cree = fb::Valor(
                t.Transaccion(), QStringLiteral("SELECT FIRST 1 PORCENTAJE_CREE FROM ALMACEN ORDER BY CODIGO"));
            t.FieldByName(kTarifa).SetAsFloat(cree.isNull() ? 0.0 : cree.toDouble());
            // The checks on accepting read the rate editor's text, not the field, so the new value
            // has to reach the editor.
            Enlace().Mostrar();
        }
    }
    MostrarPorcentaje();
    ComprobarRequeridos();
}

// The order is a rule for ArreglarPorTipo, which works by index: four local accounts, then their
// NIIF counterparts in the same order, so that i and i + 4 belong together.
std::array<std::pair<QLabel*, QLineEdit*>, 8> TFrmPsDetalleCartillaImpuestos::Cuentas() const {
    const auto& u = *ui_;
    return {{{u.LblCuentaDebito, u.cxDBTextEdit2},
             {u.LblCuentaCredito, u.cxDBTextEdit3},
             {u.LblCuentaDebitoDev, u.cxDBTextEdit4},
             {u.LblCuentaCreditoDev, u.cxDBTextEdit5},
             {u.LblCuentaDebitoNiif, u.cxDBTextEdit6},
             {u.LblCuentaCreditoNiif, u.cxDBTextEdit7},
             {u.LblCuentaDebitoDevNiif, u.cxDBTextEdit8},
             {u.LblCuentaCreditoDevNiif, u.cxDBTextEdit9}}};
}

// The label shows only for class 1; with the table closed or the class still null it is hidden.
void TFrmPsDetalleCartillaImpuestos::MostrarPorcentaje() {
    const datos::TField& clase = Tabla().FieldByName(kClase);
    ui_->LblPorcentaje->setVisible(Tabla().Active() && !clase.IsNull() && clase.AsInteger() == 1);
}

// Reads the rate with the C locale, so "." is the decimal point whatever the system's settings, as
// PermitirImporte demands. "2.5" passes; an empty text, "0" and "0.00" do not.
bool TFrmPsDetalleCartillaImpuestos::AceptarPermitido() {
    bool numero = false;
    const double tarifa = QLocale::c().toDouble(ui_->cxDBCurrencyEdit1->text().trimmed(), &numero);
    return numero && tarifa != 0;
}

// Stops at the first empty editor, description before rate, and puts the focus there; blanks alone
// count as empty. A rate of 0 passes here, since refusing it is the work of AceptarPermitido.
bool TFrmPsDetalleCartillaImpuestos::ValidarAceptar() {
    for (QLineEdit* e : {ui_->cxDBTextEdit1, ui_->cxDBCurrencyEdit1})
        if (e->text().trimmed().isEmpty()) {
            e->setFocus();
            MensajeDlg(kImpuestosObligatorios, {}, mtInformation, mbOK);
            return false;
        }
    return true;
}
