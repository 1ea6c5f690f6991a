/*
 * Shows the directory of stores with the choice of how transfers travel beside the grid, and edits
 * each entry in a detail form. The list works on two tables: the directory rows, handled by the
 * inherited catalog code, and the general parameters row, reached through Parametros(). The
 * constructor copies the stored choice to the radio buttons, RgTrasladoClick writes a new one into
 * the row without posting it, and closeEvent posts and commits it. The detail binds four editors
 * to the entry's fields and, when a new entry is given a stored code, goes to that entry.
 */
#include "backoffice/catalogs/UntPsCartillaDirectorio.h"

#include "common/FncQuorvi.h"
#include "ui_UntPsCartillaDirectorio.h"
#include "ui_UntPsDetalleCartillaDirectorio.h"

#include <QCloseEvent>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

const QString kTraslado = QStringLiteral("PARAMETROS_TRASFERENCIA");

}  // namespace

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaDirectorio::TFrmPsCartillaDirectorio(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Directorio, QStringLiteral("Directorio rerurizuvirez ozidur ez arera"),
                     QStringLiteral("Directorio"), padre),
      ui_(std::make_unique<Ui::TFrmPsCartillaDirectorio>()) {
    // The radio buttons get a panel of their own, appended to the layout that the base constructor
    // must already have installed: layout() is used without a check.
    auto* panel = new QWidget(this);
    ui_->setupUi(panel);
    layout()->addWidget(panel);
    // Called from this constructor because a virtual call made while the base is being constructed
    // would not reach this class's overrides.
    Iniciar();
    if (Rechazada())
        return;
    const std::pair<QRadioButton*, int> botones[] = {
        {ui_->RbCorreo, kTrasladoCorreo}, {ui_->RbArchivo, kTrasladoArchivo}, {ui_->RbManual, kTrasladoManual}};
    // No choice stored yet: the file, as the store starts.
    int actual = Parametros().RecordCount() > 0 ? int(Parametros().FieldByName(kTraslado).AsInteger()) : 0;
    // 0 means either no parameters row or a stored 0, and both become 3, the file. A stored 4
    // selects the manual button; a stored 2 would match none of the three.
    if (actual == 0)
        actual = kTrasladoArchivo;
    for (const auto& [boton, valor] : botones) {
        boton->setChecked(valor == actual);
        // Qt emits clicked for the user's action but not for setChecked, so showing the stored
        // choice does not put the parameters row in edit.
        connect(boton, &QRadioButton::clicked, this, [this, v = valor] { RgTrasladoClick(v); });
    }
}

// Defined here, where the generated Ui class is complete; the header only declares it, and
// unique_ptr needs the full type to delete it.
TFrmPsCartillaDirectorio::~TFrmPsCartillaDirectorio() = default;

TTablaBD& TFrmPsCartillaDirectorio::Parametros() { return Datos().Tabla(TTablaGlobal::ParametrosGenerales); }

std::vector<datos::TColumna> TFrmPsCartillaDirectorio::Columnas() {
    return {Columna(QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), 70),
            Columna(QStringLiteral("DESCRIPCION"), QStringLiteral("DESCRIPCIÓN"), 260),
            Columna(QStringLiteral("TELEFONOS"), QStringLiteral("TELEFONOS"), 120),
            Columna(QStringLiteral("EMAIL"), QStringLiteral("CORREO ELECTRÓNICO"), 200)};
}

void TFrmPsCartillaDirectorio::PrepararTabla() {
    Tabla().FieldByName(QStringLiteral("CODIGO")).SetDisplayFormat(QStringLiteral(",0"));
    if (!Parametros().Active())
        Parametros().Open();
}

TFrmPsDetalleCartilla* TFrmPsCartillaDirectorio::CrearDetalle() { return new TFrmPsDetalleCartillaDirectorio(*this); }

void TFrmPsCartillaDirectorio::RgTrasladoClick(int valor) {
    TTablaBD& p = Parametros();
    if (!p.Active() || p.RecordCount() == 0)
        return;
    try {
        // Only the first click starts the edit. Later ones find the row already in edit and
        // replace the value, so choosing mail and then manual leaves 4 to be posted.
        if (p.State() == datos::dsBrowse)
            p.Edit();
        p.FieldByName(kTraslado).SetAsInteger(valor);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmPsCartillaDirectorio::closeEvent(QCloseEvent* evento) {
    TTablaBD& p = Parametros();
    try {
        if (p.Active() && (p.State() == datos::dsEdit || p.State() == datos::dsInsert)) {
            // The commit depends on Grabar returning true.
            if (p.Grabar())
                Datos().Confirmar();
        }
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    // Runs after the post, which has to find the table open. A row still in edit, as after a
    // failed post, keeps the table open.
    if (p.Active() && p.State() == datos::dsBrowse)
        p.Close();
    TFrmPsCartilla::closeEvent(evento);
}

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaDirectorio::TFrmPsDetalleCartillaDirectorio(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaDirectorio>()) {
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    Enlace().Edicion(u.EdtCodigo, QStringLiteral("CODIGO"));
    Enlace().Edicion(u.EdtDescripcion, QStringLiteral("DESCRIPCION"));
    Enlace().Edicion(u.EdtTelefonos, QStringLiteral("TELEFONOS"));
    Enlace().Edicion(u.EdtEmail, QStringLiteral("EMAIL"));
    SoloDigitos(u.EdtCodigo);
    // Digits and hyphens in any order, or nothing: 12-34 is accepted, a space or a plus sign is
    // not.
    u.EdtTelefonos->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), u.EdtTelefonos));
    Requeridos({u.EdtCodigo, u.EdtDescripcion});
    // Connected after Requeridos because Qt runs slots in connection order: ComprobarCodigo must
    // have the last word over any slot that enables the button.
    for (QLineEdit* e : {u.EdtCodigo, u.EdtDescripcion}) {
        connect(e, &QLineEdit::textChanged, this, &TFrmPsDetalleCartillaDirectorio::ComprobarCodigo);
        connect(e, &QLineEdit::editingFinished, this, &TFrmPsDetalleCartillaDirectorio::ComprobarCodigo);
    }
    CadenaEntrada(u.EdtDescripcion, {u.EdtCodigo});
    for (QLineEdit* e : {u.EdtTelefonos, u.EdtEmail})
        CadenaEntrada(e, {u.EdtCodigo, u.EdtDescripcion});
    u.EdtDescripcion->installEventFilter(this);
}

TFrmPsDetalleCartillaDirectorio::~TFrmPsDetalleCartillaDirectorio() = default;

QWidget* TFrmPsDetalleCartillaDirectorio::PrimerCampo() {
    return Tag() == kModoCrear ? static_cast<QWidget*>(ui_->EdtCodigo) : ui_->EdtDescripcion;
}

void TFrmPsDetalleCartillaDirectorio::ComprobarCodigo() {
    // toLongLong also gives 0 for blank or unreadable text, so an empty code and 000 both disable
    // the button. Nothing here enables it again.
    if (ui_->EdtCodigo->text().trimmed().toLongLong() == 0)
        CxBtnAceptar()->setEnabled(false);
}

bool TFrmPsDetalleCartillaDirectorio::eventFilter(QObject* objeto, QEvent* evento) {
    // Entering the description with a stored entry's code typed: that entry is modified.
    if (objeto == ui_->EdtDescripcion && evento->type() == QEvent::FocusIn && Tag() == kModoCrear &&
        !ui_->EdtCodigo->text().trimmed().isEmpty()) {
        // Caught here because Qt does not support exceptions leaving an event handler.
        try {
            IrAClaveExistente(QStringLiteral("CODIGO"), ui_->EdtCodigo->text().trimmed().toLongLong());
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    }
    return TFrmPsDetalleCartilla::eventFilter(objeto, evento);
}
