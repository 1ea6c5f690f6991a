/*
 * Edits the outgoing-mail settings and tries them out with a test message. CargarParametros fills
 * the controls from the stored row, Tecleados gathers them again, and Guardar writes and commits
 * them, with the password passed apart. BtnProbarClick makes one kind of send in automatic mode;
 * in manual mode it either sends with the stored security settings or hands over to
 * ProbarCombinaciones, which changes the stored row before each attempt. Storing and sending share
 * the transaction in datos_, which stays null when it could not be opened.
 */
#include "backoffice/inventory/UntMailParametros.h"

#include "backoffice/inventory/CorreoSaliente.h"
#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/CursorEspera.h"
#include "printing/UntSendMail.h"
#include "ui_UntMailParametros.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace {

// The entry at a stored position; none for a position the list lacks.
void ElegirPosicion(QComboBox* c, int posicion) {
    // With four entries, position 3 chooses the last one, while 4 or -1 leaves the list without a
    // choice.
    c->setCurrentIndex(posicion >= 0 && posicion < c->count() ? posicion : -1);
}

}  // namespace

TFrmMailParametros::TFrmMailParametros(QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmMailParametros>()),
      biblioteca_(fncquorvi_detalle::kBibliotecaEmail) {
    auto& u = *ui_;
    u.setupUi(this);
    setWindowTitle(QStringLiteral("Datos para correo saliente"));
    // Only the width is fixed here; RgConfiguracionClick fixes the height for each mode.
    setFixedWidth(width());
    // "Si" must stay at position 1: CargarParametros and Tecleados translate between that position
    // and the stored "S".
    u.CmbSsl->addItems({QStringLiteral("No"), QStringLiteral("Si")});
    // The lists are stored as positions, so reordering or inserting entries would change the
    // meaning of rows already stored.
    u.CmbMetodo->addItems({QStringLiteral("sslvSSLv2"), QStringLiteral("sslvSSLv23"), QStringLiteral("sslvSSLv3"),
                           QStringLiteral("sslvTLSv1")});
    u.CmbAutenticacion->addItems({QStringLiteral("atNone"), QStringLiteral("atDefault"), QStringLiteral("atSASL")});
    u.CmbTls->addItems({QStringLiteral("utNoTLSSupport"), QStringLiteral("utUseImplicitTLS"),
                        QStringLiteral("utUseRequireTLS"), QStringLiteral("utUseExplicitTLS")});
    // Filling an empty list selects its first entry by itself; this undoes it, so that no choice
    // shows as none.
    for (QComboBox* c : {u.CmbSsl, u.CmbMetodo, u.CmbAutenticacion, u.CmbTls})
        c->setCurrentIndex(-1);
    // Nine digits at most, 999999999, still fit an int when Tecleados converts the text.
    u.EdtPuerto->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), u.EdtPuerto));
    // textEdited is raised by the user's typing, not by clear() or setText(), so loading the
    // screen does not count as a new password.
    connect(u.EdtClave, &QLineEdit::textEdited, this, [this] { claveEditada_ = true; });
    connect(u.RbManual, &QRadioButton::toggled, this, &TFrmMailParametros::RgConfiguracionClick);
    connect(u.BtnAceptar, &QPushButton::clicked, this, &TFrmMailParametros::BtnAceptarClick);
    connect(u.BtnCancelar, &QPushButton::clicked, this, &TFrmMailParametros::BtnCancelarClick);
    connect(u.BtnProbar, &QPushButton::clicked, this, &TFrmMailParametros::BtnProbarClick);
    // Enter acts as Tab in every box and list.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QRadioButton*>(w))
            w->installEventFilter(this);
    // After a failure the window still opens, but with datos_ null Guardar and BtnProbarClick
    // return at once.
    try {
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
    CargarParametros();
}

TFrmMailParametros::~TFrmMailParametros() = default;

void TFrmMailParametros::CargarParametros() {
    auto& u = *ui_;
    ParametrosCorreo p;
    if (datos_) {
        try {
            p = LeerParametrosCorreo(datos_->Transaccion());
        } catch (const plataforma::Error& e) {
            MostrarError(e);
        }
    }
    // The stored password is never shown.
    u.EdtClave->clear();
    // The mark must fall together with the text. Left set, the next Guardar would pass the emptied
    // box as the new password. This matters in the combination search, which reloads the screen on
    // each turn.
    claveEditada_ = false;
    if (p.existe) {
        u.EdtHost->setText(p.host);
        u.EdtPuerto->setText(QString::number(p.puerto));
        u.EdtDireccion->setText(p.direccion);
        u.EdtUsuario->setText(p.usuario);
        // Spaces around the stored letter are ignored; anything other than "S" shows as "No".
        u.CmbSsl->setCurrentIndex(p.esSsl.trimmed() == u"S" ? 1 : 0);
        ElegirPosicion(u.CmbMetodo, p.metodo);
        ElegirPosicion(u.CmbAutenticacion, p.autor);
        ElegirPosicion(u.CmbTls, p.tls);
    }
    (p.existe && p.modo.trimmed() == u"M" ? u.RbManual : u.RbAutomatica)->setChecked(true);
    // Checking a button that was already checked raises no toggled signal, so the panel and the
    // height are set here directly.
    RgConfiguracionClick();
}

void TFrmMailParametros::RgConfiguracionClick() {
    auto& u = *ui_;
    const bool manual = u.RbManual->isChecked();
    u.PnlSeguridad->setVisible(manual);
    u.PnlSeguridad->setEnabled(manual);
    setFixedHeight(manual ? kAltoManual : kAltoAutomatico);
}

// The security lists are read in automatic mode too: hiding the panel does not clear them, so
// their positions are stored along with mode "A".
ParametrosCorreo TFrmMailParametros::Tecleados() const {
    const auto& u = *ui_;
    ParametrosCorreo p;
    p.host = u.EdtHost->text();
    // An empty box gives port 0.
    p.puerto = u.EdtPuerto->text().toInt();
    p.usuario = u.EdtUsuario->text();
    p.direccion = u.EdtDireccion->text();
    // A list without a choice (-1) is stored as "N".
    p.esSsl = u.CmbSsl->currentIndex() == 1 ? QStringLiteral("S") : QStringLiteral("N");
    p.metodo = u.CmbMetodo->currentIndex();
    p.autor = u.CmbAutenticacion->currentIndex();
    p.tls = u.CmbTls->currentIndex();
    p.modo = u.RbManual->isChecked() ? QStringLiteral("M") : QStringLiteral("A");
    return p;
}

bool TFrmMailParametros::Guardar() {
    if (!datos_)
        return false;
    try {
        // Three cases: an untouched box gives no value, a typed password gives its text, and a box
        // typed in and then erased gives an empty text, which is not the same as no value.
        const std::optional<QString> clave = claveEditada_ ? std::optional(ui_->EdtClave->text()) : std::nullopt;
        GuardarParametrosCorreo(datos_->Transaccion(), Tecleados(), clave);
        datos_->Confirmar();
    } catch (const plataforma::Error& e) {
        try {
            datos_->Deshacer();
        } catch (const plataforma::Error&) {
            // The first error is the one to tell.
        }
        MostrarError(e);
        return false;
    }
    return true;
}

void TFrmMailParametros::BtnAceptarClick() {
    if (Guardar())
        accept();
}

void TFrmMailParametros::BtnCancelarClick() { reject(); }

void TFrmMailParametros::BtnProbarClick() {
    if (!datos_)
        return;
    auto& u = *ui_;
    TCursorEspera espera;
    // Held by pointer because the manual send may replace it with a new one for a second attempt.
    auto remitente = std::make_unique<TFrmSendMail>();
    remitente->SetBibliotecaEmail(biblioteca_);
    const QStringList destinatarios{u.EdtCorreoPrueba->text()};
    QString adjunto;
    try {
        // The attachment is written before either way of sending; if that fails, nothing is sent.
        adjunto = EscribirArchivoPruebaCorreo(LeerRutasPos().Programa);
    } catch (const plataforma::Error& e) {
        espera.Restaurar();
        MostrarError(e);
        return;
    }
    const QStringList cuerpo{kCuerpoCorreoPrueba};
    fb::Transaction& tr = datos_->Transaccion();
    // Stays false when the search runs out of combinations, so that case ends in the failure
    // message at the bottom.
    bool enviado = false;
    if (!u.RbManual->isChecked()) {
        enviado = remitente->EnviarCorreoAutomatico(tr, destinatarios, adjunto, kAsuntoCorreoPrueba, cuerpo);
    } else {
        // The normal cursor comes back before the question is shown.
        espera.Restaurar();
        if (MensajeDlg(kPreguntaCombinaciones, {}, mtInformation, mbYes | mbNo) == mrYes) {
            // A success says so itself; a search that ran out closed the screen.
            if (ProbarCombinaciones(destinatarios, adjunto) != TBusqueda::Fallo)
                return;
        } else {
            // The first wait cursor was already given back for the question, so the send needs its
            // own.
            TCursorEspera envio;
            enviado = remitente->EnviarCorreoManual(tr, destinatarios, adjunto, kAsuntoCorreoPrueba, cuerpo);
            // A failed manual send is tried once more with a newly made sender; only the second
            // result is told.
            if (!enviado) {
                remitente = std::make_unique<TFrmSendMail>();
                remitente->SetBibliotecaEmail(biblioteca_);
                enviado = remitente->EnviarCorreoManual(tr, destinatarios, adjunto, kAsuntoCorreoPrueba, cuerpo);
            }
        }
    }
    espera.Restaurar();
    MensajeDlg(enviado ? kCorreoPruebaExito : kCorreoPruebaFallo, {}, mtInformation, mbOK);
}

// On each turn the order is store, commit, reload the screen, send. Interrumpida means an error
// has already been shown, so the caller adds no message; after Fallo the caller tells the failure.
TFrmMailParametros::TBusqueda TFrmMailParametros::ProbarCombinaciones(const QStringList& destinatarios,
                                                                      const QString& adjunto) {
    auto& u = *ui_;
    TCursorEspera espera;
    u.LblIntentos->setText(QStringLiteral("0"));
    // The typed row is stored first, so every attempt sends with it.
    if (!Guardar())
        return TBusqueda::Interrumpida;
    fb::Transaction& tr = datos_->Transaccion();
    int intentos = 0;
    for (const TCombinacionCorreo& c : CombinacionesCorreo()) {
        try {
            GuardarCombinacionCorreo(tr, c);
            // Committed before the send, so when a message goes through its combination is already
            // the stored one and nothing is left to save.
            datos_->Confirmar();
        } catch (const plataforma::Error& e) {
            try {
                datos_->Deshacer();
            } catch (const plataforma::Error&) {
                // The first error is the one to tell.
            }
            espera.Restaurar();
            MostrarError(e);
            return TBusqueda::Interrumpida;
        }
        // Shows the combination now being tried in the lists. The typed password is not lost by
        // this, as Guardar stored it before the loop.
        CargarParametros();
        // The loop does not go back to the event loop between turns, so the window is painted at
        // once here.
        repaint();
        // Each attempt gets a new sender, so nothing held by the previous one carries over.
        TFrmSendMail remitente;
        remitente.SetBibliotecaEmail(biblioteca_);
        if (remitente.EnviarCorreoManual(tr, destinatarios, adjunto, kAsuntoCorreoPrueba, {kCuerpoCorreoPrueba})) {
            espera.Restaurar();
            MensajeDlg(kCorreoPruebaExito, {}, mtInformation, mbOK);
            return TBusqueda::Exito;
        }
        // Only failed attempts are counted: if the fifth combination goes through, the label still
        // reads "intentos 4".
        ++intentos;
        u.LblIntentos->setText(QStringLiteral("intentos ") + QString::number(intentos));
        repaint();
    }
    // Reached only after the last combination has failed; the screen closes before the caller
    // shows the failure.
    close();
    return TBusqueda::Fallo;
}

bool TFrmMailParametros::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Consuming the key also keeps Enter from pressing a default button. The push buttons
            // do not have this filter, so Enter on them works as usual.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
