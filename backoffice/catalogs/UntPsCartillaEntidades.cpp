/*
 * Builds the payment entity list and its edit form on the shared catalog base classes. The list
 * supplies columns, display texts, the delete check and the edit form; the edit form ties its
 * controls to the fields of the current row. The TIPO field steers the edit form: TipoCambiado
 * reads it to switch the card controls on or off. ValidarAceptar then has the last word before the
 * row is accepted, first checking the commission data and then clearing card data.
 */
#include "backoffice/catalogs/UntPsCartillaEntidades.h"

#include "backoffice/catalogs/Clientes.h"
#include "backoffice/core/UntComponentesQuorvi.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsDetalleCartillaEntidades.h"

#include <QRegularExpressionValidator>

namespace {

// Runs parallel to kTextosTipos: the grid and the type list pair the two by position, so a new
// type needs an entry at the same place in both. "E" is at index 1 and so shows "Entidad bonos".
const QStringList kTipos = {QStringLiteral("B"), QStringLiteral("E"), kAdministradorTarjetas};
const QStringList kTextosTipos = {QStringLiteral("Banco"), QStringLiteral("Entidad bonos"),
                                  QStringLiteral("Administrador de tarjetas")};
const char* const kPorcentajes[] = {"PORCENTAJE_COMISION", "PORCENTAJE_RETEFUENTE", "PORCENTAJE_RETEIVA",
                                    "PORCENTAJE_RETEICA"};

void Permitir(QLineEdit* editor, const char* patron) {
    editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QLatin1String(patron)), editor));
}

}  // namespace

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaEntidades::TFrmPsCartillaEntidades(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Entidad, QStringLiteral("Cartilla de entidades"),
                     QStringLiteral("Cartilla de entidades"), padre) {
    // Called here because virtual calls made inside the base constructor would not reach the
    // overrides of this class.
    Iniciar();
}

std::vector<datos::TColumna> TFrmPsCartillaEntidades::Columnas() {
    return {Columna(QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), 80),
            Columna(QStringLiteral("DESCRIPCION"), QStringLiteral("DESCRIPCIÓN"), 320),
            Columna(QStringLiteral("TIPO"), QStringLiteral("TIPO"), 160)};
}

void TFrmPsCartillaEntidades::PrepararTabla() {
    TTablaBD& t = Tabla();
    // For display the letter becomes its text; for editing the trimmed letter is given. Padding is
    // cut first, or indexOf would miss: "B " becomes "B", index 0, "Banco". A letter not in the
    // list gives -1 and is shown as it is.
    t.FieldByName(QStringLiteral("TIPO")).OnGetText = [](datos::TField& f, QString& texto, bool mostrar) {
        const QString tipo = f.AsString().trimmed();
        const qsizetype i = kTipos.indexOf(tipo);
        texto = mostrar && i >= 0 ? kTextosTipos[i] : tipo;
    };
    // Four decimals kept, at least two shown.
    for (const char* campo : kPorcentajes) {
        t.FieldByName(QLatin1String(campo)).SetDisplayFormat(QStringLiteral("0.00"));
        // The edit text keeps the optional third and fourth decimals, so opening an editor on
        // 0.966 does not cut it to the two decimals of the display.
        t.FieldByName(QLatin1String(campo)).SetEditFormat(QStringLiteral("0.00##"));
    }
}

// Only an entity without movements may go; otherwise the user gets the reason and the row stays.
bool TFrmPsCartillaEntidades::PuedeBorrar() {
    if (!EntidadConMovimiento(Tabla(), Tabla().FieldByName(QStringLiteral("CODIGO")).Value()))
        return true;
    MensajeDlg(kEntidadConMovimiento, {}, mtError, mbOK);
    return false;
}

TFrmPsDetalleCartilla* TFrmPsCartillaEntidades::CrearDetalle() { return new TFrmPsDetalleCartillaEntidades(*this); }

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaEntidades::TFrmPsDetalleCartillaEntidades(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaEntidades>()) {
    // Comes first, since the controls bound below do not exist until setupUi has created them.
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    const std::pair<QLineEdit*, const char*> editores[] = {
        {u.EdtCodigo, "CODIGO"},
        {u.EdtDescripcion, "DESCRIPCION"},
        {u.EdtTelefonos, "TELEFONOS"},
        {u.EdtNitBanco, "NIT_BANCO"},
        {u.EdtCuentaBancaria, "CUENTA_BANCARIA"},
        {u.EdtPorcentajeComision, "PORCENTAJE_COMISION"},
        {u.EdtPorcentajeRetefuente, "PORCENTAJE_RETEFUENTE"},
        {u.EdtPorcentajeReteiva, "PORCENTAJE_RETEIVA"},
        {u.EdtPorcentajeReteica, "PORCENTAJE_RETEICA"},
        {u.EdtCuentaContable, "CUENTA_CONTABLE"},
        {u.EdtCuentaComision, "CUENTA_COMISION"},
        {u.EdtCuentaRetefuente, "CUENTA_RETEFUENTE"},
        {u.EdtCuentaReteiva, "CUENTA_RETEIVA"},
        {u.EdtCuentaReteica, "CUENTA_RETEICA"},
        {u.EdtCuentaComisionNiif, "CUENTA_COMISION_NIIF"},
        {u.EdtCuentaRetefuenteNiif, "CUENTA_RETEFUENTE_NIIF"},
        {u.EdtCuentaReteivaNiif, "CUENTA_RETEIVA_NIIF"},
        {u.EdtCuentaReteicaNiif, "CUENTA_RETEICA_NIIF"},
    };
    for (const auto& [editor, campo] : editores)
        Enlace().Edicion(editor, QLatin1String(campo));
    Enlace().Casilla(u.ChkManejaComision, QStringLiteral("MANEJA_COMISION"));
    LlenarLista(u.CmbTipo, kTipos, kTextosTipos, t, QStringLiteral("TIPO"));
    LlenarLista(u.CmbClaseTarjeta, {QStringLiteral("D"), QStringLiteral("C")},
                {QStringLiteral("Débito"), QStringLiteral("Crédito")}, t, QStringLiteral("CLASE_TARJETA"));
    // Codes and texts pair by position. The letter D is a brand here but debit in CLASE_TARJETA;
    // the two lists belong to separate fields.
    LlenarLista(u.CmbTipoTarjeta,
                {QStringLiteral("V"), QStringLiteral("M"), QStringLiteral("D"), QStringLiteral("A"),
                 QStringLiteral("C"), QStringLiteral("E"), QStringLiteral("T")},
                {QStringLiteral("Visa"), QStringLiteral("MasterCard"), QStringLiteral("Dinners"),
                 QStringLiteral("American Express"), QStringLiteral("Credencial"), QStringLiteral("Visa Electron"),
                 QStringLiteral("Maestro")},
                t, QStringLiteral("TIPO_TARJETA"));

    // The entry rules.
    Requeridos({u.EdtDescripcion, u.CmbTipo});
    CadenaEntrada(u.CmbTipo, {u.EdtDescripcion});
    for (QWidget* w : std::initializer_list<QWidget*>{u.CmbClaseTarjeta, u.CmbTipoTarjeta, u.EdtTelefonos})
        CadenaEntrada(w, {u.EdtDescripcion, u.CmbTipo});
    for (QLineEdit* e : {u.EdtNitBanco, u.EdtCuentaContable, u.EdtCuentaComision, u.EdtCuentaRetefuente,
                         u.EdtCuentaReteiva, u.EdtCuentaReteica, u.EdtCuentaComisionNiif, u.EdtCuentaRetefuenteNiif,
                         u.EdtCuentaReteivaNiif, u.EdtCuentaReteicaNiif})
        SoloDigitos(e);
    // Hyphens may stand anywhere and the text may be empty: "12-34" passes, "12 34" does not.
    for (QLineEdit* e : {u.EdtTelefonos, u.EdtCuentaBancaria})
        Permitir(e, "[0-9-]*");
    // Percentages: four decimals at most; empty is stored null.
    for (QLineEdit* e :
         {u.EdtPorcentajeComision, u.EdtPorcentajeRetefuente, u.EdtPorcentajeReteiva, u.EdtPorcentajeReteica})
        Permitir(e, "[0-9]*\\.?[0-9]{0,4}");
    // Qt emits activated only for a choice by the user, not when code sets the index; that is why
    // AplicarModo calls TipoCambiado itself.
    connect(u.CmbTipo, &QComboBox::activated, this, &TFrmPsDetalleCartillaEntidades::TipoCambiado);
}

TFrmPsDetalleCartillaEntidades::~TFrmPsDetalleCartillaEntidades() = default;

QWidget* TFrmPsDetalleCartillaEntidades::PrimerCampo() { return ui_->EdtDescripcion; }

void TFrmPsDetalleCartillaEntidades::AplicarModo() { TipoCambiado(); }

// Reads the field and not the list, so the choice must already be in the row. Disabling leaves the
// card values in place; they are dealt with on accepting, in ValidarAceptar.
void TFrmPsDetalleCartillaEntidades::TipoCambiado() {
    const bool tarjetas = Tabla().FieldByName(QStringLiteral("TIPO")).AsString().trimmed() == kAdministradorTarjetas;
    ui_->CmbClaseTarjeta->setEnabled(tarjetas);
    ui_->CmbTipoTarjeta->setEnabled(tarjetas);
    ui_->TabComisiones->setEnabled(tarjetas && Tag() != kModoDetalle);
}

// The check runs before the clearing, so a refusal leaves the row just as the user typed it.
bool TFrmPsDetalleCartillaEntidades::ValidarAceptar() {
    TTablaBD& t = Tabla();
    if (ComisionIncompleta(t)) {
        MensajeDlg(kComisionIncompleta, {}, mtInformation, mbOK);
        return false;
    }
    LimpiarDatosTarjeta(t);
    return true;
}
