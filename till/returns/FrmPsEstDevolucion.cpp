/*
 * Takes a refund split from six edits into reparto_ and shows what is still left to give back.
 * Each typed change goes through Poner to reparto_, and MostrarFalta then asks it for the
 * remainder; the amounts themselves live in the capture's CdsMaestro, from which MostrarValores
 * refills the edits. A showing runs from Iniciar in showEvent to Cerrar in done, which is told
 * through Tag whether the split was accepted. One event filter handles the keys of the edits and
 * of the accept button.
 */
#include "till/returns/FrmPsEstDevolucion.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "till/core/ControlesCaja.h"
#include "ui_FrmPsEstDevolucion.h"

#include <QKeyEvent>

namespace {

QString TextoValor(double valor) { return Moneda::DesdeDouble(valor).ATexto(2); }

// The amount still to refund: thousands separated, in red only while
// something is left to refund or too much was given back.
const QString kEstiloFalta = QStringLiteral("font-weight: bold; font-size: 18pt; color: %1;");

}  // namespace

TFrmPsEstDevolucion::TFrmPsEstDevolucion(TCapturaVenta& captura, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsEstDevolucion>()),
      captura_(captura),
      reparto_(captura) {
    ui_->setupUi(this);
    for (int p = 1; p <= 6; ++p) {
        QLineEdit* e = Edicion(p);
        e->installEventFilter(this);
        // textEdited is emitted for typing but not for setText, so refilling the edits in
        // MostrarValores does not write back into reparto_. Text that is no number, such as an
        // empty edit or a lone point, counts as 0.
        connect(e, &QLineEdit::textEdited, this, [this, p](const QString& texto) {
            bool ok = false;
            const double valor = texto.trimmed().toDouble(&ok);
            reparto_.Poner(kCamposDevolucion[size_t(p - 1)], ok ? valor : 0);
            MostrarFalta();
        });
    }
    ui_->BtnAceptar->installEventFilter(this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstDevolucion::Aceptar);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, [this] {
        if (HabilitarControles)
            HabilitarControles();
        done(Rejected);
    });
}

TFrmPsEstDevolucion::~TFrmPsEstDevolucion() = default;

// Positions are not means numbers: position 6 is the edit numbered 8. Outside 1 to 6 the result is
// null, which callers do not test, so they must stay in range.
QLineEdit* TFrmPsEstDevolucion::Edicion(int posicion) const {
    switch (posicion) {
    case 1: return ui_->DbEdtMedioDePago1;
    case 2: return ui_->DbEdtMedioDePago2;
    case 3: return ui_->DbEdtMedioDePago3;
    case 4: return ui_->DbEdtMedioDePago4;
    case 5: return ui_->DbEdtMedioDePago5;
    case 6: return ui_->DbEdtMedioDePago8;
    default: return nullptr;
    }
}

void TFrmPsEstDevolucion::PonerTitulos(const std::array<QString, 8>& nombres) {
    QLabel* etiquetas[] = {ui_->LblMedioDePago1, ui_->LblMedioDePago2, ui_->LblMedioDePago3,
                           ui_->LblMedioDePago4, ui_->LblMedioDePago5, ui_->LblMedioDePago8};
    for (size_t i = 0; i < 6; ++i) {
        // nombres starts at means 1, so means 8 is read from nombres[7]; kMediosDevolucion turns
        // the position into the means number.
        const QString& n = nombres.at(size_t(kMediosDevolucion[i] - 1));
        etiquetas[i]->setText(n.trimmed().isEmpty() ? QString::fromUtf8(kTitulosDevolucion[i]) : n + u':');
    }
}

void TFrmPsEstDevolucion::MostrarValores() {
    const datos::TClientDataSet& m = captura_.CdsMaestro;
    for (int p = 1; p <= 6; ++p)
        Edicion(p)->setText(TextoValor(m.FieldByName(QString::fromLatin1(kCamposDevolucion[size_t(p - 1)])).AsFloat()));
    MostrarFalta();
}

void TFrmPsEstDevolucion::MostrarFalta() {
    const double falta = reparto_.FaltaPorDevolver();
    const QString texto = FormatearImporte(falta);
    ui_->LblFaltaPorDevolver->setText(texto);
    // Compared as it is shown: what rounds to 0.00 is nothing left.
    const bool nada = FormatearImporte(0.0) == texto;
    ui_->LblFaltaPorDevolver->setStyleSheet(
        kEstiloFalta.arg(nada ? QStringLiteral("black") : QStringLiteral("#b00000")));
}

QString TFrmPsEstDevolucion::TextoFalta() const { return ui_->LblFaltaPorDevolver->text(); }

QColor TFrmPsEstDevolucion::ColorFalta() const {
    // A style sheet reaches the palette only when the widget is polished, so without this the
    // colour read could be the one from before the last change.
    ui_->LblFaltaPorDevolver->ensurePolished();
    return ui_->LblFaltaPorDevolver->palette().color(ui_->LblFaltaPorDevolver->foregroundRole());
}

void TFrmPsEstDevolucion::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    Tag = 0;
    // The result decides whether the split can be typed at all. If not, the edits are disabled and
    // the focus goes to the accept button, since a disabled edit cannot take it.
    const bool editables = reparto_.Iniciar();
    for (int p = 1; p <= 6; ++p)
        Edicion(p)->setEnabled(editables);
    ui_->MmFormaPago->setPlainText(
        captura_.CdsMaestro.FieldByName(QStringLiteral("CADENA_FPAGO_DEV")).AsString().replace(u'\r', u'\n'));
    MostrarValores();
    if (editables)
        Edicion(1)->setFocus();
    else
        ui_->BtnAceptar->setFocus();
    // Marks that Iniciar has run, so that done calls Cerrar for this showing.
    mostrando_ = true;
}

void TFrmPsEstDevolucion::Aceptar() {
    if (reparto_.Aceptar()) {
        // Set before done, which passes Tag == 1 on to Cerrar.
        Tag = 1;
        done(Accepted);
        return;
    }
    MostrarValores();
    if (Edicion(1)->isEnabled())
        Edicion(1)->setFocus();
}

// accept() and reject() also end here, so each way of closing reaches Cerrar. The flag is cleared
// first, which keeps a second call from closing the same split twice.
void TFrmPsEstDevolucion::done(int resultado) {
    if (mostrando_) {
        mostrando_ = false;
        reparto_.Cerrar(Tag == 1);
    }
    QDialog::done(resultado);
}

// Moves the focus by paso, calling itself to pass over disabled edits: from 2 going down with 3
// disabled it lands on 4. Each call goes one position further, so it ends at the latest at the
// button below 6 or with the focus unmoved above 1.
void TFrmPsEstDevolucion::Mover(int posicion, int paso) {
    const int destino = posicion + paso;
    if (destino < 1)
        return;  // the first stays
    if (destino > 6) {
        ui_->BtnAceptar->setFocus();
        return;
    }
    QLineEdit* e = Edicion(destino);
    if (e->isEnabled())
        e->setFocus();
    else
        Mover(destino, paso);
}

bool TFrmPsEstDevolucion::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    auto* k = static_cast<QKeyEvent*>(evento);
    if (objeto == ui_->BtnAceptar) {
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Aceptar();
            return true;
        }
        return QDialog::eventFilter(objeto, evento);
    }
    int posicion = 0;
    for (int p = 1; p <= 6; ++p)
        if (objeto == Edicion(p))
            posicion = p;
    if (posicion == 0)
        return QDialog::eventFilter(objeto, evento);
    QLineEdit* e = Edicion(posicion);
    switch (FuncionTeclaCaja(k)) {
    case 12: Mover(posicion, 1); return true;
    case 14: done(Rejected); return true;
    case 15: {
        const QString valor = reparto_.Completar(e->text());
        if (!valor.isEmpty()) {
            e->setText(valor);
            // setText alone emits no textEdited, so the signal is raised by hand to carry the
            // completed amount into reparto_ and refresh the heading. An empty result leaves the
            // edit as it was.
            Q_EMIT e->textEdited(valor);
        }
        return true;
    }
    default: break;
    }
    if (k->key() == Qt::Key_Up) {
        Mover(posicion, -1);
        return true;
    }
    if (k->key() == Qt::Key_Down) {
        Mover(posicion, 1);
        return true;
    }
    const QString texto = k->text();
    // Backspace, Delete and the like carry no printable text and go on to the edit unchecked. A
    // minus is swallowed, so a negative refund cannot be typed.
    if (texto.size() == 1 && texto.at(0).isPrint()) {
        QChar tecla = texto.at(0);
        if (tecla == u'-')
            return true;
        const QString actual = e->text();
        // The key will replace the selection, so the check needs its start and length: with "25"
        // selected in "125.50" they are 1 and 2. Without a selection it gets the cursor position
        // and 0. A key that comes back null is swallowed.
        const int inicio = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        const int largo = e->hasSelectedText() ? int(e->selectedText().size()) : 0;
        ValidarTeclaNumerica(actual, tecla, qint16(inicio), qint16(largo), 14, 2);
        if (tecla.isNull())
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}
