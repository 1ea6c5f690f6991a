/*
 * Runs the modal dialog that takes money into the till row by row and saves it in one go at the
 * end. abono_ holds the rows, modelo_ shows them in the grid, and the total is recomputed from the
 * rows whenever the model reports new aggregates. UsuarioActual and CargoUsuario must be set after
 * construction and before showing, because FormShow reads them to choose between opening the grid
 * at once and waiting for AutorizarIngreso. Confirmar then saves the rows and accepts; cancelling
 * leaves through reject without saving.
 */
#include "till/shift/FrmPsEstAbonoParcial.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/ModeloDataSet.h"
#include "platform/Error.h"
#include "till/core/ControlesCaja.h"
#include "till/core/RegistroCaja.h"
#include "till/login/FrmPsEstInicio.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmPsEstAbonoParcial.h"

#include <QKeyEvent>
#include <QTimer>

using namespace datos;

TFrmPsEstAbonoParcial::TFrmPsEstAbonoParcial(const TDataSet& maestro, QWidget* propietario)
    : QDialog(propietario, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFrmPsEstAbonoParcial>()),
      modelo_(std::make_unique<TModeloDataSet>()) {
    ui_->setupUi(this);
    setModal(true);
    setWindowTitle(kTituloIngreso);
    CentrarMemo(ui_->MemInstruccion);
    TDBCaptura* grilla = ui_->DBCaptura;
    PrepararGrillaValores(*grilla, *modelo_, abono_.CdsAbonoParcial, QStringLiteral("INGRESO"), this,
                          [this] { Confirmar(); });
    // Leaving a cell takes over the editor's text and posts the row, so the total follows cell by
    // cell and not only at the end.
    grilla->OnCellExit = [this](TDBCaptura& g, QPoint, bool&) {
        g.ActualizarDesdeEditor();
        TClientDataSet& ds = abono_.CdsAbonoParcial;
        if (ds.State() == dsEdit || ds.State() == dsInsert)
            ds.Post();
    };
    connect(modelo_.get(), &TModeloDataSet::agregadosCambiados, this, &TFrmPsEstAbonoParcial::MostrarTotal);
    connect(modelo_.get(), &TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, QString(), mtError, mbOK); });
    ui_->EdtNombre->installEventFilter(this);
    ui_->EdtClave->installEventFilter(this);
    // FormCreate: the rows of the shift.
    HabilitarIngreso(false);
    // A failure here is shown but the dialog is still built; Confirmar does nothing while the
    // dataset is not active.
    try {
        abono_.PrepararDesdeVenta(maestro);
        abono_.Crear();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    MostrarTotal();
}

// The grid is a child widget and is destroyed by the QDialog base, after modelo_ and abono_ are
// gone, so it must let go of the model first.
TFrmPsEstAbonoParcial::~TFrmPsEstAbonoParcial() { ui_->DBCaptura->SetModelo(nullptr); }

TDBCaptura* TFrmPsEstAbonoParcial::Grid() const { return ui_->DBCaptura; }

void TFrmPsEstAbonoParcial::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

// Each showing starts with empty fields and a fresh count of attempts.
void TFrmPsEstAbonoParcial::FormShow() {
    intentos_.Reiniciar();
    ui_->EdtNombre->clear();
    ui_->EdtClave->clear();
    const bool administrador = CargoUsuario == kCargoAdministrador;
    ui_->EdtNombre->setEnabled(!administrador);
    ui_->EdtClave->setEnabled(!administrador);
    if (administrador) {
        abono_.UsuarioAbono = UsuarioActual;
        HabilitarIngreso(true);
        EnfocarGrilla();
    } else {
        HabilitarIngreso(false);
        ui_->EdtNombre->setFocus(Qt::OtherFocusReason);
    }
}

void TFrmPsEstAbonoParcial::HabilitarIngreso(bool habilitado) {
    ui_->DBCaptura->setEnabled(habilitado);
    ui_->LblTotal->setEnabled(habilitado);
    ui_->LblTotalValor->setEnabled(habilitado);
}

// Starts on the first row's VALOR cell, looked up by field name so that the column order may
// change.
void TFrmPsEstAbonoParcial::EnfocarGrilla() {
    abono_.CdsAbonoParcial.First();
    ui_->DBCaptura->setFocus(Qt::OtherFocusReason);
    const int valor = modelo_->ColumnaDeCampo(QStringLiteral("VALOR"));
    ui_->DBCaptura->setCurrentIndex(modelo_->index(0, valor));
}

void TFrmPsEstAbonoParcial::MostrarTotal() { ui_->LblTotalValor->setText(FormatearImporte(abono_.Total())); }

void TFrmPsEstAbonoParcial::AutorizarIngreso() {
    qint32 codigo = 0;
    // A wrong password leaves the dialog open for another try; only when the attempts run out is
    // it rejected. codigo brings back the authorising user, who is recorded instead of the
    // logged-in one.
    switch (ComprobarClaveAdministrador(ui_->EdtNombre, ui_->EdtClave, intentos_, nullptr, &codigo)) {
    case TResultadoClave::Autorizada:
        abono_.UsuarioAbono = codigo;
        HabilitarIngreso(true);
        EnfocarGrilla();
        break;
    case TResultadoClave::Incorrecta: break;
    case TResultadoClave::Agotada: reject(); break;
    }
}

bool TFrmPsEstAbonoParcial::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && FuncionTeclaCaja(static_cast<QKeyEvent*>(evento)) == kFuncionCerrar) {
        reject();
        return true;
    }
    if (EventoNombreClave(objeto, evento, ui_->EdtNombre, ui_->EdtClave, [this] { AutorizarIngreso(); }))
        return true;
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsEstAbonoParcial::keyPressEvent(QKeyEvent* evento) {
    if (!TeclaDialogoValores(this, evento))
        QDialog::keyPressEvent(evento);
}

void TFrmPsEstAbonoParcial::Confirmar() {
    TClientDataSet& ds = abono_.CdsAbonoParcial;
    if (!ds.Active())
        return;
    // Posts a row still being edited before the total is read, so its amount counts.
    if (ds.State() == dsEdit || ds.State() == dsInsert)
        ds.Post();
    ds.Edit();
    const Moneda total = abono_.Total();
    // With a total of zero or less there is nothing to save: Yes leaves the dialog, No goes back
    // to the grid.
    if (total <= Moneda()) {
        if (MensajeOpciones(kIngresoSinValor, kTituloCaja, mtInformation, mbYes | mbNo) == mrYes)
            reject();
        else
            ui_->DBCaptura->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (MensajeOpciones(ConfirmacionIngreso(total), kTituloCaja, mtInformation, mbYes | mbNo) != mrYes)
        return;
    // A failed save keeps the dialog and its rows, so the user can confirm again; accept is
    // reached only after a save without error.
    try {
        abono_.GrabarIngreso();
    } catch (const plataforma::Error& e) {
        MensajeDlg(QStringLiteral("Error al grabar el ingreso de valores: ") + e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    accept();
}

void MostrarIngresoValores(QWidget* propietario, const TDataSet& maestro, const TFrmPsEstInicio* inicio) {
    TFrmPsEstAbonoParcial forma(maestro, propietario);
    forma.UsuarioActual = inicio ? inicio->CodigoUsuario : DatosCajero.Codigo;
    forma.CargoUsuario = inicio ? inicio->CargoUsuario : DatosCajero.Cargo;
    forma.exec();
}
