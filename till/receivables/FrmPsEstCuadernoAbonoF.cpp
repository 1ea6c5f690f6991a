/*
 * Asks for one amount in a frameless rounded dialog and passes it to abono_, which supplies the
 * starting value and the label texts. The first show opens abono_ and fills the controls; after
 * that the edit's keys go through eventFilter, which turns a bound key into an accept or a reject.
 * Tag tells the opener which of the two happened.
 */
#include "till/receivables/FrmPsEstCuadernoAbonoF.h"

#include "common/Formatos.h"
#include "ui_FrmPsEstCuadernoAbonoF.h"

#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "platform/TeclasVirtuales.h"
#include "till/core/TeclasFuncion.h"

#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QTimer>

TFrmPsEstCuadernoAbonoF::TFrmPsEstCuadernoAbonoF(QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::FramelessWindowHint),
      ui_(std::make_unique<Ui::TFrmPsEstCuadernoAbonoF>()) {
    ui_->setupUi(this);
    setFixedSize(521, 255);
    // The window's rounded region: x 80 to 521, y 0 to 255, corners 15 x 15.
    QPainterPath contorno;
    contorno.addRoundedRect(QRectF(80, 0, 441, 255), 7.5, 7.5);
    setMask(QRegion(contorno.toFillPolygon().toPolygon()));
    datos::TEdicionNumerica* edit = ui_->EdtAbono;
    edit->SetMascara(kMascaraImporte);
    edit->SetDigitosEnteros(14);
    edit->SetDecimales(2);
    edit->installEventFilter(this);
    // An emptied edit shows 0 and keeps the focus.
    connect(edit, &QLineEdit::textEdited, this, [edit](const QString& texto) {
        if (texto.isEmpty()) {
            edit->setText(QStringLiteral("0"));
            edit->selectAll();
        }
    });
}

TFrmPsEstCuadernoAbonoF::~TFrmPsEstCuadernoAbonoF() = default;

datos::TEdicionNumerica* TFrmPsEstCuadernoAbonoF::EdicionAbono() const { return ui_->EdtAbono; }

void TFrmPsEstCuadernoAbonoF::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Qt sends a show event each time the window reappears; abierto_ keeps a later one from
    // opening abono_ again and overwriting a typed amount.
    if (!abierto_) {
        abierto_ = true;
        FormShow();
    }
}

void TFrmPsEstCuadernoAbonoF::FormShow() {
    Tag = 0;
    ui_->LblCliente->setText(abono_.TextoCliente());
    Moneda inicial;
    try {
        inicial = abono_.Abrir();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        // Queued so that the dialog finishes showing before it closes. Tag is still 0, as after a
        // cancel.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    ui_->LblPendiente->setText(abono_.TextoPendiente());
    ui_->LblMora->setText(abono_.TextoEnMora());
    datos::TEdicionNumerica* edit = ui_->EdtAbono;
    edit->SetValor(inicial);
    // vacio_ means the edit still has to be blanked. With the focus already here that happens at
    // once; otherwise the flag waits for the FocusIn seen by eventFilter.
    vacio_ = inicial == Moneda();
    edit->setFocus(Qt::OtherFocusReason);
    if (vacio_ && edit->hasFocus()) {
        edit->clear();
        vacio_ = false;
    }
    edit->selectAll();
}

void TFrmPsEstCuadernoAbonoF::AceptarAbono() {
    Tag = 1;
    // A blank edit counts as an amount of zero.
    abono_.AceptarAbono(ui_->EdtAbono->text().trimmed().isEmpty() ? Moneda() : ui_->EdtAbono->Valor());
    accept();
}

qint16 TFrmPsEstCuadernoAbonoF::Funcion(QKeyEvent* evento) {
    qint16 funcion = 0;
    const quint16 tecla = plataforma::TeclaVirtualDe(*evento);
    // A key without a virtual code and a key without a binding both give 0, which eventFilter
    // passes on as ordinary typing.
    if (tecla == 0 || !BuscarFuncionTecla(evento->modifiers(), tecla, funcion, u'L'))
        return 0;
    return funcion;
}

bool TFrmPsEstCuadernoAbonoF::eventFilter(QObject* objeto, QEvent* evento) {
    // Without an earlier amount the edit starts empty, also once the
    // window's activation gave it the focus (which shows the plain value).
    if (objeto == ui_->EdtAbono && evento->type() == QEvent::FocusIn && vacio_)
        QTimer::singleShot(0, this, [this] {
            // Runs after the edit has handled its own FocusIn, which would undo an earlier clear.
            // The value is tested again in case an amount arrived in between.
            if (vacio_ && ui_->EdtAbono->Valor() == Moneda())
                ui_->EdtAbono->clear();
            vacio_ = false;
        });
    if (objeto == ui_->EdtAbono && evento->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(evento);
        // A payment on account is never negative.
        if (e->text() == QStringLiteral("-"))
            return true;
        qint16 funcion = 0;
        try {
            funcion = Funcion(e);
        } catch (const plataforma::Error& error) {
            MensajeDlg(error.Mensaje(), QString(), mtError, mbOK);
            return true;
        }
        if (funcion == 12) {
            AceptarAbono();
            return true;
        }
        if (funcion == 14) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsEstCuadernoAbonoF::keyPressEvent(QKeyEvent* evento) {
    // QDialog rejects on Escape and presses its default button on Enter. Stopping the keys here
    // leaves them to the station's bindings.
    if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(evento);
}
