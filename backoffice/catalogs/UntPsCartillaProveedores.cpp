/*
 * Lists the suppliers and edits one of them, on top of the shared catalog list and detail classes.
 * The list supplies the columns, the guard on deletion and the detail form, which is built over
 * that list and binds its editors to the list's current row. One test, ProveedorConMovimiento on
 * the row's IDENTIFICACION, drives both halves: a supplier with movements is refused deletion and,
 * when modified, keeps its identification locked. While creating, typing an identification that is
 * already stored turns the entry into a modification of that supplier.
 */
#include "backoffice/catalogs/UntPsCartillaProveedores.h"

#include "backoffice/catalogs/Clientes.h"
#include "backoffice/core/UntComponentesQuorvi.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsDetalleCartillaProveedores.h"

#include <QEvent>

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaProveedores::TFrmPsCartillaProveedores(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Proveedor, QStringLiteral("Directorio de proveedores"),
                     QStringLiteral("Cartilla de proveedores"), padre) {
    // Called from this constructor because virtual calls made while the base is being constructed
    // would not reach the overrides below.
    Iniciar();
}

std::vector<datos::TColumna> TFrmPsCartillaProveedores::Columnas() {
    return {Columna(QStringLiteral("IDENTIFICACION"), QStringLiteral("IDENTIFICACIÓN"), 120),
            Columna(QStringLiteral("VERIFICACION"), QStringLiteral("D.V."), 40),
            Columna(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 320)};
}

// The detail's city combo later reads the Ciudad table from this same Datos().
void TFrmPsCartillaProveedores::PrepararTabla() { CiudadesPorNombre(Datos()); }

bool TFrmPsCartillaProveedores::PuedeBorrar() {
    // The test is on the current row, so the list must stand on the supplier to be deleted.
    if (!ProveedorConMovimiento(Tabla(), Tabla().FieldByName(QStringLiteral("IDENTIFICACION")).Value()))
        return true;
    MensajeDlg(kProveedorConMovimiento, {}, mtError, mbOK);
    return false;
}

TFrmPsDetalleCartilla* TFrmPsCartillaProveedores::CrearDetalle() { return new TFrmPsDetalleCartillaProveedores(*this); }

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaProveedores::TFrmPsDetalleCartillaProveedores(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaProveedores>()) {
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    const std::pair<QLineEdit*, const char*> editores[] = {
        {u.EdtIdentificacion, "IDENTIFICACION"},
        {u.EdtVerificacion, "VERIFICACION"},
        {u.EdtNombre, "NOMBRE"},
        {u.EdtDireccion, "DIRECCION"},
        {u.EdtEmail, "EMAIL"},
        {u.EdtTelefonos, "TELEFONOS"},
        {u.EdtContacto, "CONTACTO"},
        {u.EdtFax, "FAX"},
        {u.EdtCodigoProveedor, "CODIGO_PROVEEDOR"},
    };
    for (const auto& [editor, campo] : editores)
        Enlace().Edicion(editor, QLatin1String(campo));
    u.LblEdtCodigoProveedor->setVisible(false);
    LlenarClasesDocumento(u.CmbClase, t, QStringLiteral("CLASE"));
    LlenarCombo(u.CmbCiudad, Lista().Datos().Tabla(TTablaGlobal::Ciudad), QStringLiteral("CIU_CODIGO"),
                QStringLiteral("CIU_NOMBRE"), t, QStringLiteral("CIUDAD"));

    // The entry rules.
    Requeridos({u.EdtIdentificacion, u.CmbClase, u.EdtNombre});
    // The prerequisites accumulate in entry order: the class depends on the identification, the
    // name on both, and the remaining fields listed here on all three.
    CadenaEntrada(u.CmbClase, {u.EdtIdentificacion});
    CadenaEntrada(u.EdtNombre, {u.EdtIdentificacion, u.CmbClase});
    for (QWidget* w : std::initializer_list<QWidget*>{u.CmbCiudad, u.EdtDireccion, u.EdtEmail, u.EdtTelefonos,
                                                      u.EdtContacto, u.EdtFax})
        CadenaEntrada(w, {u.EdtIdentificacion, u.CmbClase, u.EdtNombre});
    SoloDigitos(u.EdtIdentificacion);
    // Without this, eventFilter below would never see the combo gain focus.
    u.CmbClase->installEventFilter(this);
}

// Defined here, where the Ui class is complete, as unique_ptr needs to delete it.
TFrmPsDetalleCartillaProveedores::~TFrmPsDetalleCartillaProveedores() = default;

// Relies on the flag AplicarModo sets; a disabled identification could not take the focus, so the
// name does.
QWidget* TFrmPsDetalleCartillaProveedores::PrimerCampo() {
    return conMovimiento_ ? static_cast<QWidget*>(ui_->EdtNombre) : ui_->EdtIdentificacion;
}

void TFrmPsDetalleCartillaProveedores::AplicarModo() {
    // Outside modify mode the && skips the query and leaves the flag false, which enables the
    // identification again.
    conMovimiento_ = Tag() == kModoModificar &&
                     ProveedorConMovimiento(Tabla(), Tabla().FieldByName(QStringLiteral("IDENTIFICACION")).Value());
    ui_->EdtIdentificacion->setEnabled(!conMovimiento_);
}

bool TFrmPsDetalleCartillaProveedores::eventFilter(QObject* objeto, QEvent* evento) {
    // Reaching "Clase" with a stored supplier's identification typed: that
    // supplier is modified.
    if (objeto == ui_->CmbClase && evento->type() == QEvent::FocusIn && Tag() == kModoCrear) {
        const QString id = ui_->EdtIdentificacion->text().trimmed();
        try {
            // A blank or all-space identification is not looked up.
            if (!id.isEmpty())
                IrAClaveExistente(QStringLiteral("IDENTIFICACION"), id);
        } catch (const plataforma::Error& e) {
            // Caught here because Qt does not support exceptions leaving an event handler.
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    }
    // Reached after a lookup or an error too, so the base still handles the focus event.
    return TFrmPsDetalleCartilla::eventFilter(objeto, evento);
}
