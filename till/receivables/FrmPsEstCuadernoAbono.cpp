/*
 * Runs the payment dialog over a TCuadernoAbono that holds the data and does the saving. The first
 * show starts the transaction if needed, prepares the number, balances and rows, and fills the
 * labels. Each change of an amount rewrites the payment header and the total, and leaving a
 * non-cash amount opens its details. Moving down from the last editor saves, offers to print and
 * accepts. Closing goes through done, which ends a transaction started here and returns the sale's
 * detail to its line.
 */
#include "till/receivables/FrmPsEstCuadernoAbono.h"

#include "ui_FrmPsEstCuadernoAbono.h"

#include "common/EdicionNumerica.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Error.h"
#include "platform/ParTransaccion.h"
#include "platform/TeclasVirtuales.h"
#include "printing/ImpresionDocumentos.h"
#include "till/receivables/RecaudoCartera.h"
#include "till/tender/FrmPsEstDatosAdicionalesPrincipal.h"

#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QRegularExpressionValidator>
#include <QTimer>

void PrepararEdicionesPago(const TEdicionesPago& ediciones, QObject* filtro) {
    for (datos::TEdicionNumerica* e : ediciones) {
        e->SetMascara(kMascaraImporte);
        e->SetDigitosEnteros(14);
        e->SetDecimales(2);
        e->installEventFilter(filtro);
    }
}

Moneda ValorEdicion(const datos::TEdicionNumerica* edicion) {
    return edicion->text().trimmed().isEmpty() ? Moneda() : edicion->Valor();
}

TFrmPsEstCuadernoAbono::TFrmPsEstCuadernoAbono(QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::FramelessWindowHint),
      ui_(std::make_unique<Ui::TFrmPsEstCuadernoAbono>()) {
    ui_->setupUi(this);
    setFixedSize(size());
    // Eight digits at most, the width the number has in the composed receipt.
    ui_->EdtNumero->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), this));
    ui_->EdtNumero->installEventFilter(this);
    PrepararEdicionesPago(EdicionesPago(*ui_), this);
    for (int m = 1; m <= 5; ++m)
        connect(Valor(m), &QLineEdit::textChanged, this, &TFrmPsEstCuadernoAbono::CalcularTotal);
}

TFrmPsEstCuadernoAbono::~TFrmPsEstCuadernoAbono() = default;

datos::TEdicionNumerica* TFrmPsEstCuadernoAbono::Valor(int modalidad) const {
    // Means 1 to 5 sit at positions 0 to 4; a number outside that range makes at() throw.
    return EdicionesPago(*ui_).at(size_t(modalidad - 1));
}

void TFrmPsEstCuadernoAbono::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // A dialog hidden and shown again gets another show event; the flag stops it from taking a new
    // number and clearing the amounts.
    if (abierto_)
        return;
    abierto_ = true;
    FormShow();
}

void TFrmPsEstCuadernoAbono::FormShow() {
    // Rounded corners, as the till's dialogs have.
    QPainterPath contorno;
    contorno.addRoundedRect(QRectF(rect()), 7.5, 7.5);
    setMask(QRegion(contorno.toFillPolygon().toPolygon()));
    ui_->EdtFecha->setDate(abono_.FechaDocumento);
    ui_->LblTipo->setText(abono_.EtiquetaTipo());
    ui_->LblNumero->setText(abono_.EtiquetaNumero());
    // Remembers where the sale's detail stood, because the save moves it to the layaway line; done
    // uses this to go back.
    if (abono_.HayArticulo() && abono_.Detalle)
        lineaPrevia_ = abono_.Detalle->FieldByName(QStringLiteral("Consecutivo")).AsInteger();
    try {
        if (!Transaccion)
            throw plataforma::Error(QStringLiteral("El abono no tiene base de datos."));
        IniciarTransaccion(*Transaccion, iniciada_);
        abono_.Preparar(*Transaccion);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        // The close is queued because this code runs inside showEvent, while the dialog is still
        // being shown.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    ui_->EdtTipo->setText(abono_.TipoRecibo);
    ui_->EdtNumero->setText(QStringLiteral("%1").arg(abono_.Numero, 8, 10, QLatin1Char('0')));
    ui_->LblNombre->setText(abono_.TextoNombre());
    ui_->LblSaldo1->setText(abono_.TextoSaldo1());
    ui_->LblSaldo2->setText(abono_.TextoSaldo2());
    for (int m = 1; m <= 5; ++m)
        Valor(m)->SetValor(Moneda());
    // Called directly because an editor that already showed zero sends no change signal.
    CalcularTotal();
    ui_->EdtNumero->setFocus(Qt::OtherFocusReason);
}

void TFrmPsEstCuadernoAbono::CalcularTotal() {
    // An amount can change before Preparar has opened the header, and then there is no row to
    // write to.
    if (!abono_.CdsMayor.Active())
        return;
    abono_.CdsMayor.Edit();
    for (int m = 1; m <= 5; ++m)
        abono_.CdsMayor.FieldByName(QStringLiteral("MODALIDAD%1").arg(m)).SetAsCurrency(ValorEdicion(Valor(m)));
    abono_.CdsMayor.Post();
    ui_->LblTotal->setText(FormatearImporte(abono_.Total()));
}

void TFrmPsEstCuadernoAbono::SalirValor(int modalidad) {
    if (modalidad < kTarjetaDebito || modalidad > kBono)
        return;
    const Moneda valor = ValorEdicion(Valor(modalidad));
    // Clearing an amount also discards its details, so card or cheque data typed earlier is not
    // saved with a means that pays nothing.
    if (valor <= Moneda()) {
        abono_.VaciarModalidad(modalidad);
        return;
    }
    // Created on first need and then reused, so all its inputs are set again before each showing.
    if (!detalles_)
        detalles_ = std::make_unique<TFrmPsEstDatosAdicionalesPrincipal>(nullptr, this);
    detalles_->Modalidad = modalidad;
    detalles_->ValorModalidad = valor;
    // The details go straight into the dataset that Grabar saves, with no copying back afterwards.
    detalles_->DetallesPago = &abono_.CdsModalidadPago;
    detalles_->Transaccion = Transaccion;
    detalles_->Titular = abono_.Tercero == u'P' ? abono_.NombreAlmacen : abono_.Nombre;
    detalles_->NombreAlmacen = abono_.NombreAlmacen;
    detalles_->Teclas = Teclas;
    detalles_->exec();
}

void TFrmPsEstCuadernoAbono::Guardar() {
    // Header and number are taken again from the editors, so a number changed by the user is the
    // one saved; an emptied box reads as 0.
    CalcularTotal();
    abono_.Numero = ui_->EdtNumero->text().toLongLong();
    TCuadernoAbono::TResultado r;
    try {
        // The save runs in a transaction of its own over the databases the
        // receipt goes to; the screen's stays for reading.
        r = abono_.GrabarTodo(Transaccion->DB(), Segunda);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        return;
    }
    // The dialog stays open with its amounts intact, so the user only has to type another number
    // and save again.
    if (r.Resultado == TCuadernoAbono::Estado::Duplicado) {
        MensajeDlg(kMensajeReciboAsignado, QString(), mtInformation, mbOK);
        ui_->EdtNumero->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (r.Resultado == TCuadernoAbono::Estado::SinValor) {
        accept();
        return;
    }
    if (MensajeDlg(abono_.Pregunta(r), QString(), mtConfirmation, mbYes | mbNo | mbCancel) == mrYes)
        Imprimir();
    // At the till, the layaway line just paid on leaves the sale once it is stored. Setting
    // lineaPrevia_ to -1 then makes done skip its return to the earlier line.
    if (abono_.Modo == u'C' && abono_.HayArticulo() && abono_.Detalle &&
        abono_.Detalle->Locate(QStringLiteral("Consecutivo"), {abono_.Linea})) {
        abono_.Detalle->Delete();
        lineaPrevia_ = -1;
    }
    accept();
}

void TFrmPsEstCuadernoAbono::Imprimir() {
    if (!abono_.Imprimible())
        return;
    abono_.LlenarImpresion();
    // The payment is already committed at this point, so a failed print is only reported and the
    // dialog still closes as accepted.
    try {
        impresion::ImprimirConFormato(abono_.Formato, &abono_.CdsImpresion, &abono_.CdsImpresion,
                                      QDateTime(abono_.FechaDocumento, QTime(0, 0)), nullptr,
                                      abono_.PreguntarImpresora);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
    }
    // Closing the set makes Imprimible false, so no second print runs until Preparar builds it
    // again.
    abono_.CdsImpresion.Close();
}

void TFrmPsEstCuadernoAbono::done(int resultado) {
    if (Transaccion)
        TerminarTransaccion(*Transaccion, iniciada_);
    // Cleared so that a repeated close does not end a transaction this dialog no longer owns.
    iniciada_ = false;
    abono_.Articulo = {};
    // The sale's detail goes back to the line it was on, in edit.
    if (abono_.Modo == u'C' && abono_.Detalle && lineaPrevia_ >= 0 &&
        abono_.Detalle->Locate(QStringLiteral("Consecutivo"), {lineaPrevia_}))
        abono_.Detalle->Edit();
    QDialog::done(resultado);
}

bool TFrmPsEstCuadernoAbono::eventFilter(QObject* objeto, QEvent* evento) {
    // SalirValor is queued so that the focus change finishes before it opens a modal dialog. The
    // event itself is not consumed and goes on to the editor.
    if (evento->type() == QEvent::FocusOut) {
        for (int m = kTarjetaDebito; m <= kBono; ++m)
            if (objeto == Valor(m))
                QTimer::singleShot(0, this, [this, m] { SalirValor(m); });
    }
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    auto* e = static_cast<QKeyEvent*>(evento);
    qint16 funcion = 0;
    const quint16 tecla = plataforma::TeclaVirtualDe(*e);
    if (!TeclaFuncion(e->modifiers(), tecla, funcion, Teclas))
        return true;  // a bare modifier
    if (funcion == 14) {
        reject();
        return true;
    }
    const bool bajar = funcion == 12 || e->key() == Qt::Key_Down;
    if (bajar) {
        if (objeto == ui_->EdtValor5) {
            // The focus has not left this editor yet, so its details are taken here, before the
            // save reads them.
            SalirValor(kBono);
            Guardar();
        } else {
            focusNextChild();
        }
        return true;
    }
    if (e->key() == Qt::Key_Up) {
        focusPreviousChild();
        return true;
    }
    // Amounts take digits, Backspace and the decimal separator only.
    if (objeto != ui_->EdtNumero && !e->text().isEmpty() && e->key() != Qt::Key_Backspace) {
        // Keys that produce no text, such as Left or Home, never reach this test and keep working
        // in the amounts.
        const QChar c = e->text().at(0);
        if (!c.isDigit() && c != u'.' && c != u',')
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsEstCuadernoAbono::keyPressEvent(QKeyEvent* evento) {
    // QDialog would close on Escape and press the default button on Enter; ignoring them leaves
    // function 14 and the save as the ways out.
    if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(evento);
}
