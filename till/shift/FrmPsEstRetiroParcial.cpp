/*
 * Drives the dialog for taking cash out of a till, leaving amounts, limits and storage to retiro_.
 * Showing it loads the rows through FormShow; eventFilter then walks the user from name to
 * password, typed concept, concept list, Nit, beneficiary and grid. For a user who is not an
 * administrator the grid stays disabled until ValidarClave succeeds, which is tried on leaving the
 * typed concept. The grid's confirm callback runs Confirmar, which checks, saves and accepts. The
 * user fields and the inputs of Retiro() must be set before showing, because FormShow reads them.
 */
#include "till/shift/FrmPsEstRetiroParcial.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/ModeloDataSet.h"
#include "platform/Error.h"
#include "till/core/ControlesCaja.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmPsEstRetiroParcial.h"

#include <QKeyEvent>
#include <QTimer>

using namespace datos;

TFrmPsEstRetiroParcial::TFrmPsEstRetiroParcial(QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstRetiroParcial>()),
      modelo_(std::make_unique<TModeloDataSet>()) {
    ui_->setupUi(this);
    setModal(true);
    CentrarMemo(ui_->MemInstruccion);
    TDBCaptura* grilla = ui_->GrdRetiro;
    PrepararGrillaValores(*grilla, *modelo_, retiro_.CdsRetiroParcial, QStringLiteral("RETIRO"), this,
                          [this] { Confirmar(); });
    // The editor's text has to reach the dataset and be posted before LimitarValor can compare it.
    // With 500 in CAJA and 800 typed, the row is set back to 500 and aceptar comes back false.
    grilla->OnCellExit = [this](TDBCaptura& g, QPoint, bool& aceptar) {
        g.ActualizarDesdeEditor();
        TClientDataSet& ds = retiro_.CdsRetiroParcial;
        if (ds.State() == dsEdit || ds.State() == dsInsert)
            ds.Post();
        aceptar = retiro_.LimitarValor();
    };
    connect(modelo_.get(), &TModeloDataSet::agregadosCambiados, this, &TFrmPsEstRetiroParcial::MostrarTotal);
    connect(modelo_.get(), &TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, QString(), mtError, mbOK); });
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->EdtNombre, ui_->EdtClave, ui_->EdtConcepto,
                                                      ui_->CmbConceptos, ui_->EdtNit, ui_->EdtBeneficiario})
        w->installEventFilter(this);
}

// The grid is a child widget that lives until the QDialog base is destroyed, which is after
// modelo_ has gone, so it must let go of the model here.
TFrmPsEstRetiroParcial::~TFrmPsEstRetiroParcial() { ui_->GrdRetiro->SetModelo(nullptr); }

void TFrmPsEstRetiroParcial::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

// Resets the tries, the authorisation, the rows and the edits at each show, so nothing from an
// earlier withdrawal carries over. It then branches on the role: an administrator goes straight to
// the grid, anyone else to the name edit.
void TFrmPsEstRetiroParcial::FormShow() {
    intentos_.Reiniciar();
    autorizado_ = false;
    try {
        retiro_.Crear();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        // The show event is still running, so the rejection is queued and the dialog closes once
        // the event loop takes over.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    ui_->CmbConceptos->clear();
    // The blank first entry is the "no concept" choice: it is selected at the start, and
    // RevisarConceptoRetiro reads it as empty.
    ui_->CmbConceptos->addItem(QString());
    ui_->CmbConceptos->addItems(retiro_.Conceptos);
    ui_->EdtNombre->clear();
    ui_->EdtClave->clear();
    ui_->EdtConcepto->clear();
    ui_->EdtNit->clear();
    ui_->EdtBeneficiario->clear();
    MostrarTotal();
    administrador_ = CargoUsuario == kCargoAdministrador;
    ui_->EdtNombre->setEnabled(!administrador_);
    ui_->EdtClave->setEnabled(!administrador_);
    if (administrador_) {
        retiro_.UsuarioRetiro = UsuarioActual;
        retiro_.NombreAdministrador.clear();
        // This lookup serves only to fill the display name. If it fails or finds nobody the
        // withdrawal still goes on, since UsuarioRetiro already holds the logged-in user's code.
        qint32 codigo = 0;
        try {
            if (!NombreUsuario.isEmpty())
                BuscarAdministrador(NombreUsuario, retiro_.NombreAdministrador, codigo);
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
        autorizado_ = true;
        HabilitarRetiro(true);
        EnfocarGrilla();
    } else {
        HabilitarRetiro(false);
        ui_->EdtNombre->setFocus(Qt::OtherFocusReason);
    }
}

// The enabled state of the grid is also what the beneficiary step in eventFilter tests, so it must
// follow the authorisation.
void TFrmPsEstRetiroParcial::HabilitarRetiro(bool habilitado) {
    ui_->GrdRetiro->setEnabled(habilitado);
    ui_->LblTotal->setEnabled(habilitado);
    ui_->LblTotalValor->setEnabled(habilitado);
}

void TFrmPsEstRetiroParcial::EnfocarGrilla() {
    retiro_.CdsRetiroParcial.First();
    ui_->GrdRetiro->setFocus(Qt::OtherFocusReason);
}

void TFrmPsEstRetiroParcial::MostrarTotal() { ui_->LblTotalValor->setText(FormatearImporte(retiro_.Total())); }

// Looks the typed name up as an administrator. A database error counts as not found, so the user
// sees the error and then the invalid-user message. The focus goes back through a queued call
// because the exit that led here may still be moving it.
bool TFrmPsEstRetiroParcial::EdtNombreExit() {
    QString nombre;
    qint32 codigo = 0;
    bool existe = false;
    try {
        existe = BuscarAdministrador(ui_->EdtNombre->text(), nombre, codigo);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    if (!existe) {
        MensajeDlg(kRetiroUsuarioInvalido, {}, mtInformation, mbOK);
        QTimer::singleShot(0, ui_->EdtNombre, [this] { ui_->EdtNombre->setFocus(Qt::OtherFocusReason); });
        return false;
    }
    retiro_.UsuarioRetiro = codigo;
    retiro_.NombreAdministrador = nombre;
    return true;
}

void TFrmPsEstRetiroParcial::ValidarClave() {
    QString nombre;
    qint32 codigo = 0;
    switch (ComprobarClaveAdministrador(ui_->EdtNombre, ui_->EdtClave, intentos_, &nombre, &codigo)) {
    case TResultadoClave::Autorizada:
        // Set before the focus moves below: leaving the typed concept runs eventFilter again, and
        // without this flag the password would be checked a second time.
        autorizado_ = true;
        retiro_.UsuarioRetiro = codigo;
        retiro_.NombreAdministrador = nombre;
        HabilitarRetiro(true);
        retiro_.CdsRetiroParcial.First();
        ui_->CmbConceptos->setFocus(Qt::OtherFocusReason);
        break;
    case TResultadoClave::Incorrecta: break;
    case TResultadoClave::Agotada: reject(); break;
    }
}

// True means the caller must swallow the event, as the focus is on its way back to the name. A
// logged-in administrator has no name to type and always passes.
bool TFrmPsEstRetiroParcial::SinUsuario() {
    if (administrador_ || !ui_->EdtNombre->text().isEmpty())
        return false;
    QTimer::singleShot(0, ui_->EdtNombre, [this] { ui_->EdtNombre->setFocus(Qt::OtherFocusReason); });
    return true;
}

bool TFrmPsEstRetiroParcial::eventFilter(QObject* objeto, QEvent* evento) {
    const bool concepto = objeto == ui_->CmbConceptos || objeto == ui_->EdtNit || objeto == ui_->EdtBeneficiario;
    if (evento->type() == QEvent::FocusIn && concepto && SinUsuario())
        return true;
    // Swallowing the press keeps the list from dropping down while the name is still empty.
    if (concepto && objeto == ui_->CmbConceptos && evento->type() == QEvent::MouseButtonPress && SinUsuario())
        return true;
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Ctrl+A is taken before the station's bindings and before the edit could use it to select
        // its text.
        if (objeto == ui_->EdtNombre && tecla->modifiers() == Qt::ControlModifier && tecla->key() == Qt::Key_A) {
            ui_->EdtNombre->setText(QStringLiteral("ADMINISTRADOR"));
            ui_->EdtConcepto->setText(ConceptoRetiroDigitado());
            ui_->EdtClave->setFocus(Qt::TabFocusReason);
            return true;
        }
        const qint16 funcion = FuncionTeclaCaja(tecla);
        if (funcion == kFuncionCerrar) {
            reject();
            return true;
        }
        if (funcion != kFuncionAvanzar)
            return QDialog::eventFilter(objeto, evento);
        if (objeto == ui_->EdtNombre) {
            ui_->EdtConcepto->setText(ConceptoRetiroDigitado());
            ui_->EdtClave->setFocus(Qt::TabFocusReason);
        } else if (objeto == ui_->EdtClave) {
            ui_->EdtConcepto->setFocus(Qt::OtherFocusReason);
        } else if (objeto == ui_->EdtConcepto) {
            ValidarClave();
        } else if (objeto == ui_->CmbConceptos) {
            ui_->EdtNit->setFocus(Qt::TabFocusReason);
        } else if (objeto == ui_->EdtNit) {
            ui_->EdtBeneficiario->setFocus(Qt::TabFocusReason);
        } else if (objeto == ui_->EdtBeneficiario) {
            // An enabled grid means the password was accepted; otherwise the user is sent back to
            // type it.
            if (ui_->GrdRetiro->isEnabled()) {
                EnfocarGrilla();
            } else {
                MensajeDlg(kRetiroClaveNoValida, {}, mtInformation, mbOK);
                ui_->EdtClave->setFocus(Qt::OtherFocusReason);
            }
        }
        return true;
    }
    if (SalidaPorUsuario(evento)) {
        if (objeto == ui_->EdtNombre)
            EdtNombreExit();
        else if (objeto == ui_->EdtConcepto && !administrador_ && !autorizado_)
            ValidarClave();
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsEstRetiroParcial::keyPressEvent(QKeyEvent* evento) {
    if (!TeclaDialogoValores(this, evento))
        QDialog::keyPressEvent(evento);
}

// Checks in a fixed order: pending edit, limit, zero total, confirmation, concept. Each failed
// check returns with the dialog open, except a zero total the user agrees to leave on, which
// rejects.
void TFrmPsEstRetiroParcial::Confirmar() {
    TClientDataSet& ds = retiro_.CdsRetiroParcial;
    if (!ds.Active())
        return;
    if (ds.State() == dsEdit || ds.State() == dsInsert)
        ds.Post();
    // A lowered amount stops the confirmation here, so the user sees the new figure and has to
    // confirm again.
    if (!retiro_.LimitarValor())
        return;
    const Moneda total = retiro_.Total();
    if (total <= Moneda()) {
        if (MensajeDlg(kRetiroSinValor, {}, mtConfirmation, mbYes | mbNo) == mrYes)
            reject();
        else
            EnfocarGrilla();
        return;
    }
    if (MensajeDlg(ConfirmacionRetiro(total), {}, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    const QString concepto = ui_->CmbConceptos->currentText();
    switch (RevisarConceptoRetiro(concepto, ui_->EdtNit->text(), ui_->EdtBeneficiario->text())) {
    case TRevisionConcepto::FaltanNitBeneficiario:
        MensajeDlg(kRetiroNitVacio, {}, mtInformation, mbOK);
        ui_->EdtNit->setFocus(Qt::OtherFocusReason);
        return;
    case TRevisionConcepto::FaltaConcepto:
        MensajeDlg(kRetiroSinConcepto, {}, mtInformation, mbOK);
        ui_->CmbConceptos->setFocus(Qt::OtherFocusReason);
        return;
    case TRevisionConcepto::Correcta: break;
    }
    try {
        // On an error the dialog stays open with its entries, so the save can be tried again. The
        // edits are cleared only after it succeeds.
        retiro_.GrabarRetiro(ui_->EdtConcepto->text(), concepto, ui_->EdtNit->text(), ui_->EdtBeneficiario->text());
    } catch (const plataforma::Error& e) {
        MensajeDlg(QStringLiteral("Error al grabar el retiro parcial: ") + e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    ui_->EdtNombre->clear();
    ui_->EdtClave->clear();
    ui_->EdtConcepto->clear();
    accept();
}
