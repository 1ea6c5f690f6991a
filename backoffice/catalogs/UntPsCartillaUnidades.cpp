/*
 * Builds the list of measuring units and the one-panel form that edits them. Both sides ask the
 * database whether a unit is in use: the list to refuse a deletion, the detail to lock the code
 * and the name. In create mode, entering the name editor looks up the typed code and moves to the
 * stored unit if there is one.
 */
#include "backoffice/catalogs/UntPsCartillaUnidades.h"

#include "common/FncQuorvi.h"
#include "ui_UntPsDetalleCartillaUnidades.h"

#include <QEvent>
#include <QTimer>

namespace {

// How many rows of tabla name the unit in SUBCODIGO.
int UsosUnidad(TTablaBD& t, const char* tabla) {
    // The table name is spliced into the text because SQL parameters cannot stand for identifiers;
    // callers pass literals only. The code itself travels as a parameter.
    return fb::Contar(
        t.Transaccion(),
        QStringLiteral("SELECT COUNT(*) REGISTROS FROM %1 WHERE SUBCODIGO = :SUBCODIGO").arg(QLatin1String(tabla)),
        {{QStringLiteral("SUBCODIGO"), t.FieldByName(QStringLiteral("CODIGO")).Value()}});
}

}  // namespace

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaUnidades::TFrmPsCartillaUnidades(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Unidad, QStringLiteral("Tipos de unidad"), QStringLiteral("Cartilla de unidades"),
                     padre) {
    Iniciar();
}

std::vector<datos::TColumna> TFrmPsCartillaUnidades::Columnas() {
    return {Columna(QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), 80),
            Columna(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 220),
            Columna(QStringLiteral("SIGLA"), QStringLiteral("SIGLA"))};
}

bool TFrmPsCartillaUnidades::PuedeBorrar() {
    // Products are checked first, so a unit named by both tables gets only the product message.
    if (UsosUnidad(Tabla(), "PRODUCTO") > 0) {
        MensajeDlg(kUnidadEnProducto, {}, mtError, mbOK);
        return false;
    }
    if (UsosUnidad(Tabla(), "TRANSACCIONES_INVENTARIO") > 0) {
        MensajeDlg(kUnidadConMovimiento, {}, mtError, mbOK);
        return false;
    }
    return true;
}

TFrmPsDetalleCartilla* TFrmPsCartillaUnidades::CrearDetalle() { return new TFrmPsDetalleCartillaUnidades(*this); }

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaUnidades::TFrmPsDetalleCartillaUnidades(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaUnidades>()) {
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    Enlace().Edicion(u.EdtCodigo, QStringLiteral("CODIGO"));
    Enlace().Edicion(u.EdtNombre, QStringLiteral("NOMBRE"));
    Enlace().Edicion(u.EdtSigla, QStringLiteral("SIGLA"));
    // One list serves as both values and texts, so TIPO stores the words themselves; changing an
    // entry would leave rows with the old word unmatched.
    const QStringList tipos = {QStringLiteral("Peso"),   QStringLiteral("Volumen"),   QStringLiteral("Longitud"),
                               QStringLiteral("Unidad"), QStringLiteral("Densidad "), QStringLiteral("Viscosidad")};
    u.CmbTipo->Properties().SetItems(tipos);
    u.CmbTipo->Properties().SetItemsLista(tipos);
    u.CmbTipo->SetDataBinding(&Tabla(), QStringLiteral("TIPO"));

    Requeridos({u.EdtCodigo, u.EdtNombre, u.CmbTipo});
    CadenaEntrada(u.CmbTipo, {u.EdtNombre, u.EdtCodigo});
    CadenaEntrada(u.EdtSigla, {u.CmbTipo, u.EdtNombre, u.EdtCodigo});
    CadenaEntrada(u.EdtNombre, {u.EdtCodigo});
    SoloDigitos(u.EdtCodigo);
    u.EdtNombre->installEventFilter(this);
}

TFrmPsDetalleCartillaUnidades::~TFrmPsDetalleCartillaUnidades() = default;

QWidget* TFrmPsDetalleCartillaUnidades::PrimerCampo() {
    // AplicarModo locks code and name together, so with the code locked the type is the first
    // editable input.
    return ui_->EdtCodigo->isEnabled() ? static_cast<QWidget*>(ui_->EdtCodigo) : ui_->CmbTipo;
}

void TFrmPsDetalleCartillaUnidades::AplicarModo() {
    bool libre = true;
    // A new unit has no stored uses, so create mode skips the count and leaves both editors open.
    // Otherwise one product is enough to lock them.
    if (Tag() == kModoModificar || Tag() == kModoDetalle)
        libre = fb::Contar(Tabla().Transaccion(),
                           QStringLiteral("SELECT COUNT(*) UNIDAD FROM PRODUCTO WHERE SUBCODIGO =:SUBCODIGO"),
                           {{QStringLiteral("SUBCODIGO"), Tabla().FieldByName(QStringLiteral("CODIGO")).Value()}}) == 0;
    ui_->EdtCodigo->setEnabled(libre);
    ui_->EdtNombre->setEnabled(libre);
}

bool TFrmPsDetalleCartillaUnidades::eventFilter(QObject* objeto, QEvent* evento) {
    // Entering the name with a stored unit's code typed: that unit is modified.
    if (objeto == ui_->EdtNombre && evento->type() == QEvent::FocusIn && Tag() == kModoCrear &&
        !ui_->EdtCodigo->text().trimmed().isEmpty()) {
        // Converting to a number makes "007" look up unit 7.
        const QVariant codigo = ui_->EdtCodigo->text().trimmed().toLongLong();
        try {
            // The enabled state is read after the move, since the mode change may have just locked
            // the name. The focus change waits for the event loop because this focus event is
            // still being delivered.
            if (IrAClaveExistente(QStringLiteral("CODIGO"), codigo) && !ui_->EdtNombre->isEnabled())
                QTimer::singleShot(0, ui_->CmbTipo, [this] { ui_->CmbTipo->setFocus(); });
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    }
    return TFrmPsDetalleCartilla::eventFilter(objeto, evento);
}
