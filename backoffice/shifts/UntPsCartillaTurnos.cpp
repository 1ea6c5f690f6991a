/*
 * Lists the shifts and edits one of them in a detail form whose controls are bound to the row's
 * fields. The list asks MotivoNoBorrarTurno before a delete and creates the detail itself. In the
 * detail, Tag() holds the mode, which decides whether the code can be typed and where the focus
 * starts. Accepting passes through the hour check in ValidarAceptar, while the event filter sends
 * the focus back to an earlier field that is still missing.
 */
#include "backoffice/shifts/UntPsCartillaTurnos.h"

#include "backoffice/shifts/Turnos.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsDetalleCartillaTurnos.h"

#include <QEvent>
#include <QTimer>

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaTurnos::TFrmPsCartillaTurnos(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Turno, QStringLiteral("Cartilla de turnos"), QStringLiteral("Cartilla de turnos"),
                     padre) {
    // Called from this constructor because a virtual call made during the base's would not reach
    // the overrides below.
    Iniciar();
}

std::vector<datos::TColumna> TFrmPsCartillaTurnos::Columnas() {
    return {Columna(QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), 80),
            Columna(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 260),
            Columna(QStringLiteral("HORA_INICIAL"), QStringLiteral("HORA INICIAL"), 110),
            Columna(QStringLiteral("HORA_FINAL"), QStringLiteral("HORA FINAL"), 110)};
}

void TFrmPsCartillaTurnos::PrepararTabla() {
    for (const char* campo : {"HORA_INICIAL", "HORA_FINAL"})
        Tabla().FieldByName(QLatin1String(campo)).SetDisplayFormat(QString::fromUtf16(kFormatoHoraTurno));
}

bool TFrmPsCartillaTurnos::PuedeBorrar() {
    // Reads in the table's own transaction, so the guard sees the same data as the list.
    const QString motivo =
        MotivoNoBorrarTurno(Tabla().Transaccion(), Tabla().FieldByName(QStringLiteral("CODIGO")).AsLargeInt());
    if (!motivo.isEmpty()) {
        MensajeDlg(motivo, {}, mtError, mbOK);
        return false;
    }
    return true;
}

TFrmPsDetalleCartilla* TFrmPsCartillaTurnos::CrearDetalle() { return new TFrmPsDetalleCartillaTurnos(*this); }

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaTurnos::TFrmPsDetalleCartillaTurnos(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaTurnos>()) {
    // Must come first: it creates the controls that the bindings and the filter below refer to.
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    Enlace().Edicion(u.EdtCodigo, QStringLiteral("CODIGO"));
    Enlace().Edicion(u.EdtNombre, QStringLiteral("NOMBRE"));
    Enlace().Hora(u.TmeHoraInicial, QStringLiteral("HORA_INICIAL"));
    Enlace().Hora(u.TmeHoraFinal, QStringLiteral("HORA_FINAL"));

    Requeridos({u.EdtCodigo, u.EdtNombre, u.TmeHoraInicial, u.TmeHoraFinal});
    CadenaEntrada(u.EdtNombre, {u.EdtCodigo});
    CadenaEntrada(u.TmeHoraInicial, {u.EdtCodigo, u.EdtNombre});
    // The end hour's place in the chain also wants a start hour other than 00:00.
    u.TmeHoraFinal->installEventFilter(this);
    SoloDigitos(u.EdtCodigo);
}

// Defined here, where the Ui class is complete; unique_ptr could not delete it from the header's
// forward declaration.
TFrmPsDetalleCartillaTurnos::~TFrmPsDetalleCartillaTurnos() = default;

QWidget* TFrmPsDetalleCartillaTurnos::PrimerCampo() {
    // The code is disabled outside creation, so the focus then starts at the name.
    return Tag() == kModoCrear ? static_cast<QWidget*>(ui_->EdtCodigo) : ui_->EdtNombre;
}

void TFrmPsDetalleCartillaTurnos::AplicarModo() { ui_->EdtCodigo->setEnabled(Tag() == kModoCrear); }

bool TFrmPsDetalleCartillaTurnos::ValidarAceptar() {
    if (HoraFinalMenor(ui_->TmeHoraInicial->time(), ui_->TmeHoraFinal->time())) {
        MensajeDlg(kHoraFinalMenor, {}, mtError, mbOK);
        // The start hour is later than the end here, hence not 00:00, so the filter's start hour
        // test does not take the focus away again. With a start of 18:00 the reset end is still
        // refused until a later hour is entered.
        ui_->TmeHoraFinal->setTime(QTime(0, 0));
        ui_->TmeHoraFinal->setFocus();
        return false;
    }
    return true;
}

bool TFrmPsDetalleCartillaTurnos::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->TmeHoraFinal && evento->type() == QEvent::FocusIn && Tag() != kModoDetalle) {
        QWidget* vacio = nullptr;
        // The tests follow the entry order, so the first missing field wins; a start of 00:00
        // counts as not entered.
        if (!Lleno(ui_->EdtCodigo))
            vacio = ui_->EdtCodigo;
        else if (!Lleno(ui_->EdtNombre))
            vacio = ui_->EdtNombre;
        else if (ui_->TmeHoraInicial->time() == QTime(0, 0))
            vacio = ui_->TmeHoraInicial;
        // The focus moves only after the current focus event has been handled, and the call is
        // dropped if the field is destroyed first.
        if (vacio)
            QTimer::singleShot(0, vacio, [vacio] { vacio->setFocus(); });
    }
    return TFrmPsDetalleCartilla::eventFilter(objeto, evento);
}
