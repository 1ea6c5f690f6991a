/*
 * Edits one payment-detail row through seven numbered rows of label and control. FormShow copies
 * the caller's inputs into detalle_, opens the row, lays out the fields that apply and loads the
 * controls; from then on each change is written straight to the row. The event filter on the
 * controls handles moving between rows, accepting and cancelling. Every way of closing passes
 * through done(), which closes the row according to Tag and fills the outputs, so Tag must be set
 * before accept() or reject().
 */
#include "till/tender/FrmPsEstDatosAdicionales.h"

#include "ui_FrmPsEstDatosAdicionales.h"

#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "platform/TeclasVirtuales.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTimer>

TFrmPsEstDatosAdicionales::TFrmPsEstDatosAdicionales(QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstDatosAdicionales>()) {
    ui_->setupUi(this);
    for (int fila = 1; fila <= 7; ++fila)
        ControlFila(fila)->installEventFilter(this);
    ui_->EdtAutorizacion->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,15}")), this));

    // The controls write their row as the data-aware ones do.
    auto escribir = [this](const QString& campo, const QVariant& valor) {
        // Filling the combos and setting the date emit the same signals as the user's own changes.
        // cargando_ holds those back, and abierto_ blocks writes while no row is open.
        if (cargando_ || !abierto_)
            return;
        try {
            detalle_.FijarCampo(campo, valor);
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        }
    };
    connect(ui_->CmbEntidad, &QComboBox::currentIndexChanged, this, [this, escribir](int indice) {
        escribir(QStringLiteral("ENTIDAD"), indice < 0 ? QVariant() : ui_->CmbEntidad->itemData(indice));
        if (!cargando_ && abierto_)
            MostrarTitulo();
    });
    connect(ui_->CmbAutorizado, &QComboBox::currentIndexChanged, this, [this, escribir](int indice) {
        escribir(QStringLiteral("AUTORIZADOPOR"), indice < 0 ? QVariant() : ui_->CmbAutorizado->itemData(indice));
    });
    connect(ui_->EdtNumero, &QLineEdit::textEdited, this,
            [escribir](const QString& t) { escribir(QStringLiteral("NUMERO"), t); });
    connect(ui_->EdtTitular, &QLineEdit::textEdited, this,
            [escribir](const QString& t) { escribir(QStringLiteral("TITULAR"), t); });
    connect(ui_->EdtTelefono, &QLineEdit::textEdited, this,
            [escribir](const QString& t) { escribir(QStringLiteral("TELEFONO"), t); });
    connect(ui_->EdtAutorizacion, &QLineEdit::textEdited, this, [escribir](const QString& t) {
        // An emptied field becomes null and not 0, so CargarControles shows it blank the next
        // time.
        escribir(QStringLiteral("NUMERO_AUTORIZACION"), t.isEmpty() ? QVariant() : QVariant(t.toDouble()));
    });
    // The picked consignment date is the row's FECHA_CONSIGNACION.
    connect(ui_->DtpConsignacion, &QDateEdit::dateChanged, this,
            [escribir](const QDate& d) { escribir(QStringLiteral("FECHA_CONSIGNACION"), d); });
}

TFrmPsEstDatosAdicionales::~TFrmPsEstDatosAdicionales() = default;

QWidget* TFrmPsEstDatosAdicionales::ControlFila(int fila) const {
    switch (fila) {
    case 1: return ui_->CmbEntidad;
    case 2: return ui_->EdtNumero;
    case 3: return ui_->EdtTitular;
    case 4: return ui_->EdtTelefono;
    case 5: return ui_->EdtAutorizacion;
    case 6: return ui_->DtpConsignacion;
    case 7: return ui_->CmbAutorizado;
    default: return nullptr;
    }
}

// Labels are found by object name, Label1 to Label7, so the form has to keep these names.
QLabel* TFrmPsEstDatosAdicionales::EtiquetaFila(int fila) const {
    return findChild<QLabel*>(QStringLiteral("Label%1").arg(fila));
}

// A combo or date control can hold the focus in an inner widget, hence the test for a descendant.
int TFrmPsEstDatosAdicionales::FilaActual() const {
    for (int fila = 1; fila <= 7; ++fila) {
        QWidget* c = ControlFila(fila);
        if (c->hasFocus() || c->isAncestorOf(QApplication::focusWidget()))
            return fila;
    }
    return 0;
}

// isHidden() tells whether the control itself was hidden, so the answer is right even while the
// dialog is not on screen.
bool TFrmPsEstDatosAdicionales::FilaVisible(int fila) const {
    return fila >= 1 && fila <= detalle_.UltimaFila() && !ControlFila(fila)->isHidden();
}

void TFrmPsEstDatosAdicionales::UbicarCampo(int fila, int arribaEtiqueta, int arribaControl) {
    QLabel* etiqueta = EtiquetaFila(fila);
    QWidget* control = ControlFila(fila);
    etiqueta->move(etiqueta->x(), arribaEtiqueta);
    control->move(control->x(), arribaControl);
}

void TFrmPsEstDatosAdicionales::DisponerCampos(const QString& patron) {
    for (const TUbicacionCampo& c : TDetallePago::DisponerCampos(patron)) {
        EtiquetaFila(c.Fila)->setVisible(c.Visible);
        ControlFila(c.Fila)->setVisible(c.Visible);
        if (c.Visible)
            UbicarCampo(c.Fila, c.ArribaEtiqueta, c.ArribaControl);
    }
}

void TFrmPsEstDatosAdicionales::EnfocarCampo(int fila) {
    QWidget* control = ControlFila(fila);
    if (!control)
        return;
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

// Starts from fila, from the focused row when fila is 0, or from row 1 if nothing has the focus.
// Hidden rows are skipped: from row 2 with row 3 hidden, the focus goes to 4. With UltimaFila() at
// 5, a call from row 5 finds no further row and accepts.
void TFrmPsEstDatosAdicionales::AvanzarCampo(int fila) {
    const int actual = qMax(1, fila > 0 ? fila : FilaActual());
    for (int fila = actual + 1; fila <= detalle_.UltimaFila(); ++fila)
        if (FilaVisible(fila)) {
            EnfocarCampo(fila);
            return;
        }
    Tag = 1;
    accept();
}

// done() clears abierto_, so each new opening loads afresh, while another show event of an open
// dialog leaves the typed values alone.
void TFrmPsEstDatosAdicionales::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!abierto_)
        FormShow();
}

void TFrmPsEstDatosAdicionales::FormShow() {
    Tag = 0;
    NombreEntidadElegida.clear();
    NumeroElegido.clear();
    detalle_.Modalidad = Modalidad;
    detalle_.Item = Item;
    detalle_.DetallesPago = DetallesPago;
    detalle_.Transaccion = Transaccion;
    detalle_.Titular = Titular;
    detalle_.NombreAlmacen = NombreAlmacen;
    try {
        detalle_.Abrir();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        // The dialog is still inside its show event, so the rejection waits for the event loop.
        // abierto_ stays false, so done() skips Cerrar and both outputs remain empty.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    abierto_ = true;
    for (int fila = 1; fila <= 7; ++fila)
        EtiquetaFila(fila)->setText(detalle_.Etiqueta(fila));
    DisponerCampos(detalle_.Patron());
    const bool cheque = detalle_.ConFechaYAutorizacion();
    // Comes after DisponerCampos so that it overrides any visibility the pattern gave rows 6 and
    // 7.
    for (int fila : {6, 7}) {
        EtiquetaFila(fila)->setVisible(cheque);
        ControlFila(fila)->setVisible(cheque);
    }
    setFixedHeight(detalle_.Alto());
    CargarControles();
    QFont fuente = EtiquetaFila(1)->font();
    fuente.setBold(!detalle_.CdsEntidades.IsEmpty());
    EtiquetaFila(1)->setFont(fuente);
    MostrarTitulo();
    EnfocarCampo(1);
}

// Adding the first item to a combo already selects it and emits a signal, so cargando_ stays
// raised until all controls are set. A stored code that is not in the list makes findData return
// -1, which leaves the combo without a selection.
void TFrmPsEstDatosAdicionales::CargarControles() {
    cargando_ = true;
    auto llenar = [](QComboBox* combo, datos::TClientDataSet& lista, const QString& texto, const QVariant& actual) {
        combo->clear();
        for (lista.First(); !lista.Eof(); lista.Next())
            combo->addItem(lista.FieldByName(texto).AsString(), lista.FieldByName(QStringLiteral("CODIGO")).Value());
        lista.First();
        combo->setCurrentIndex(actual.isValid() ? combo->findData(actual) : -1);
    };
    auto campo = [this](const char* n) -> datos::TField& { return detalle_.Campo(QString::fromLatin1(n)); };
    llenar(ui_->CmbEntidad, detalle_.CdsEntidades, QStringLiteral("DESCRIPCION"), campo("ENTIDAD").Value());
    llenar(ui_->CmbAutorizado, detalle_.CdsAdministradores, QStringLiteral("NOMBRE"), campo("AUTORIZADOPOR").Value());
    ui_->EdtNumero->setMaxLength(campo("NUMERO").Size());
    ui_->EdtNumero->setText(campo("NUMERO").AsString());
    ui_->EdtTitular->setMaxLength(campo("TITULAR").Size());
    ui_->EdtTitular->setText(campo("TITULAR").AsString());
    ui_->EdtTelefono->setMaxLength(campo("TELEFONO").Size());
    ui_->EdtTelefono->setText(campo("TELEFONO").AsString());
    datos::TField& autorizacion = campo("NUMERO_AUTORIZACION");
    ui_->EdtAutorizacion->setText(autorizacion.IsNull() ? QString() : QString::number(autorizacion.AsFloat(), 'f', 0));
    const QDate fecha = campo("FECHA_CONSIGNACION").AsDate();
    ui_->DtpConsignacion->setDate(fecha.isValid() ? fecha : plataforma::Hoy());
    cargando_ = false;
}

void TFrmPsEstDatosAdicionales::MostrarTitulo() { setWindowTitle(detalle_.Titulo(detalle_.EsBonoInternoActual())); }

// Tag, not resultado, tells Cerrar whether the entry was accepted. abierto_ drops first, which
// stops the controls from writing to a row that is being closed and makes the closing happen once
// per opening. The outputs are copied after Cerrar, so they carry what it left in detalle_.
void TFrmPsEstDatosAdicionales::done(int resultado) {
    if (abierto_) {
        abierto_ = false;
        try {
            detalle_.Cerrar(Tag == 1);
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        }
        NombreEntidadElegida = detalle_.NombreEntidadElegida;
        NumeroElegido = detalle_.NumeroElegido;
    }
    QDialog::done(resultado);
}

void TFrmPsEstDatosAdicionales::keyPressEvent(QKeyEvent* evento) {
    // Esc and Enter end the dialog only through the bindings.
    if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(evento);
}

void TFrmPsEstDatosAdicionales::keyReleaseEvent(QKeyEvent* evento) {
    qint16 codigo = 0;
    if (TeclaFuncion(evento->modifiers(), plataforma::TeclaVirtualDe(*evento), codigo) && codigo == 14) {
        Tag = 0;
        reject();
        return;
    }
    QDialog::keyReleaseEvent(evento);
}

bool TFrmPsEstDatosAdicionales::eventFilter(QObject* objeto, QEvent* evento) {
    auto* control = qobject_cast<QWidget*>(objeto);
    // The tag property set in the form gives the row number; the comparison with ControlFila turns
    // away an object whose tag does not match its place.
    const int fila = control ? control->property("tag").toInt() : 0;
    if (fila < 1 || fila > 7 || ControlFila(fila) != control)
        return QDialog::eventFilter(objeto, evento);
    switch (evento->type()) {
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(evento);
        qint16 codigo = 0;
        if (TeclaFuncion(e->modifiers(), plataforma::TeclaVirtualDe(*e), codigo) && codigo == 12) {
            AvanzarCampo(fila);
            return true;
        }
        // Up is consumed even when no earlier row is visible, so it does not change a combo's
        // selection or the date. From row 5 with row 4 hidden it goes to 3.
        if (e->key() == Qt::Key_Up && e->modifiers() == Qt::NoModifier) {
            for (int previa = fila - 1; previa >= 1; --previa)
                if (FilaVisible(previa)) {
                    EnfocarCampo(previa);
                    break;
                }
            return true;
        }
        // Printable characters other than digits stop here; Backspace and other control characters
        // are not printable and pass.
        if (fila == 5 && !e->text().isEmpty()) {
            const QChar c = e->text().at(0);
            if (c.isPrint() && !c.isDigit())
                return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(evento);
        qint16 codigo = 0;
        if (TeclaFuncion(e->modifiers(), plataforma::TeclaVirtualDe(*e), codigo) && codigo == 14) {
            Tag = 0;
            reject();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // The list opens once the focus change is over. The focus may have moved on by then, so it
        // is tested again.
        if (fila == 7 && abierto_)
            QTimer::singleShot(0, ui_->CmbAutorizado, [this] {
                if (ui_->CmbAutorizado->hasFocus() && ui_->CmbAutorizado->count() > 0)
                    ui_->CmbAutorizado->showPopup();
            });
        break;
    case QEvent::FocusOut:
        if (fila == 1 && abierto_) {
            // No row is left without an entity while there are entities.
            if (ui_->CmbEntidad->currentIndex() < 0 && ui_->CmbEntidad->count() > 0) {
                // A setFocus call in the middle of a focus change could be undone by it, so the
                // return to row 1 is deferred, and dropped if the dialog has closed meanwhile.
                QTimer::singleShot(0, ui_->CmbEntidad, [this] {
                    if (isVisible())
                        EnfocarCampo(1);
                });
            }
            MostrarTitulo();
        }
        break;
    default: break;
    }
    return QDialog::eventFilter(objeto, evento);
}
