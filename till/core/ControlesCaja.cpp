/*
 * Gives the till's windows shared handling of keys, focus, administrator passwords and value
 * grids. A key press goes through FuncionTeclaCaja, which turns it into a function code that the
 * other helpers compare with kFuncionAvanzar or kFuncionCerrar. The helpers that handle events
 * return true when the key is used up and must go no further. Focus moves and closings that would
 * disturb an event still in progress are queued with a zero timer.
 */
#include "till/core/ControlesCaja.h"

#include "common/DBCaptura.h"
#include "common/EdicionNumerica.h"
#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "platform/TeclasVirtuales.h"
#include "till/capture/DialogosLinea.h"
#include "till/core/TeclasFuncion.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

// Reaches only direct children of the types tested, so labels and controls nested in a panel keep
// their state. With several grids, the last one found gets the focus.
void HabilitarControles(QWidget* contenedor, bool habilitar, bool enfocarGrilla, datos::TDataSet* maestro) {
    datos::TDBCaptura* grilla = nullptr;
    for (QWidget* hijo : contenedor->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* captura = qobject_cast<datos::TDBCaptura*>(hijo);
        if (captura)
            grilla = captura;
        if (captura || qobject_cast<QLineEdit*>(hijo) || qobject_cast<QTextEdit*>(hijo) ||
            qobject_cast<QPlainTextEdit*>(hijo) || qobject_cast<QPushButton*>(hijo))
            hijo->setEnabled(habilitar);
    }
    if (!habilitar)
        return;
    // Done only when enabling, and not undone here; the caller must allow for calculated fields no
    // longer refreshing by themselves.
    if (maestro)
        maestro->SetAutoCalcFields(false);
    if (enfocarGrilla && grilla) {
        grilla->setFocus();
        grilla->AvanzarCelda(0);
    }
}

qint16 FuncionTeclaCaja(QKeyEvent* evento) {
    qint16 funcion = 0;
    try {
        // The lookup can throw, and an exception must not escape a Qt event handler, so it's shown
        // as a message here.
        BuscarFuncionTecla(evento->modifiers(), plataforma::TeclaVirtualDe(*evento), funcion, u'L');
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    return funcion;
}

bool TeclaNombreAdministrador(QKeyEvent* evento, QLineEdit* nombre, QLineEdit* clave) {
    // The comparison is exact: Ctrl+Shift+A doesn't match. Ctrl+A therefore fills in the name
    // instead of selecting the text.
    if (evento->modifiers() == Qt::ControlModifier && evento->key() == Qt::Key_A) {
        nombre->setText(QStringLiteral("ADMINISTRADOR"));
        // The Tab reason makes SalidaPorUsuario accept the name field's focus-out, so the name is
        // checked as if the user had tabbed away.
        clave->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (FuncionTeclaCaja(evento) == kFuncionAvanzar) {
        clave->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

bool SalidaNombreAdministrador(QLineEdit* nombre) {
    QString texto;
    qint32 codigo = 0;
    bool existe = false;
    try {
        existe = BuscarAdministrador(nombre->text(), texto, codigo);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    if (!existe) {
        MensajeDlg(kAdministradorNoExiste, {}, mtInformation, mbOK);
        // Queued because the field is still losing focus at this point. With the field as context,
        // the timer does nothing if it's destroyed first.
        QTimer::singleShot(0, nombre, [nombre] { nombre->setFocus(Qt::OtherFocusReason); });
    }
    return existe;
}

// Writes the outputs only on success, and either pointer may be null. A lookup error leaves bien
// false and so also counts as a failed attempt; Fallo decides whether it was the last.
TResultadoClave ComprobarClaveAdministrador(QLineEdit* nombre, QLineEdit* clave, TIntentosClave& intentos,
                                            QString* administrador, qint32* codigo) {
    bool bien = false;
    QString encontrado;
    qint32 numero = 0;
    try {
        bien = ComprobarClaveUsuario(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, nombre->text(),
                                     clave->text(), true, &encontrado, &numero);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    if (bien) {
        if (administrador)
            *administrador = encontrado;
        if (codigo)
            *codigo = numero;
        return TResultadoClave::Autorizada;
    }
    clave->setFocus(Qt::OtherFocusReason);
    MensajeDlg(kContrasenaIncorrecta, {}, mtError, mbOK);
    return intentos.Fallo() ? TResultadoClave::Agotada : TResultadoClave::Incorrecta;
}

// Sets tag before closing, so it's ready when the dialog returns. After Incorrecta the dialog
// stays open and tag is left alone.
TResultadoClave ValidarClaveAdministrador(QDialog* dialogo, int& tag, QLineEdit* nombre, QLineEdit* clave,
                                          TIntentosClave& intentos, QString* administrador, qint32* codigo) {
    const TResultadoClave resultado = ComprobarClaveAdministrador(nombre, clave, intentos, administrador, codigo);
    if (resultado == TResultadoClave::Autorizada) {
        tag = 1;
        dialogo->accept();
    } else if (resultado == TResultadoClave::Agotada) {
        tag = 0;
        dialogo->reject();
    }
    return resultado;
}

void CentrarMemo(QPlainTextEdit* memo) {
    memo->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    // Setting the text again puts the cursor at the start and clears the undo history.
    memo->setPlainText(memo->toPlainText());
}

bool EventoNombreClave(QObject* objeto, QEvent* evento, QLineEdit* nombre, QLineEdit* clave,
                       const std::function<void()>& validar) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (objeto == nombre)
            return TeclaNombreAdministrador(tecla, nombre, clave);
        if (objeto == clave && FuncionTeclaCaja(tecla) == kFuncionAvanzar) {
            validar();
            return true;
        }
    } else if (objeto == nombre && SalidaPorUsuario(evento)) {
        // The result isn't needed: a wrong name brings the focus back by itself, and the field
        // must still receive its focus-out event.
        SalidaNombreAdministrador(nombre);
    }
    return false;
}

// Leaves out focus lost to a popup, another window or a setFocus with OtherFocusReason, so a
// message box doesn't set off a second check.
bool SalidaPorUsuario(const QEvent* evento) {
    if (evento->type() != QEvent::FocusOut)
        return false;
    const auto razon = static_cast<const QFocusEvent*>(evento)->reason();
    return razon == Qt::TabFocusReason || razon == Qt::BacktabFocusReason || razon == Qt::MouseFocusReason;
}

void EnfocarSiguiente(QWidget* control) {
    // sendEvent delivers at once, so an event on the stack is enough. The focus then leaves with
    // the Tab reason, which SalidaPorUsuario accepts.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &tab);
}

// A null character cancels the key. Backspace and Enter skip the numeric check. With 1250 in the
// editor and 25 selected, the check gets position 1 and length 2; without a selection,
// selectionStart is -1 and the cursor position is used.
void FiltrarTeclaImporte(datos::TDBCaptura& grilla, QChar& c) {
    if (c == u'-') {
        c = QChar();
        return;
    }
    if (QLineEdit* editor = grilla.InplaceEditor(); editor && c != u'\b' && c != u'\r')
        ValidarTeclaNumerica(editor->text(), c,
                             qint16(editor->selectionStart() < 0 ? editor->cursorPosition() : editor->selectionStart()),
                             qint16(editor->selectedText().size()), 14, 2);
}

void PrepararGrillaValores(datos::TDBCaptura& grilla, datos::TModeloDataSet& modelo, datos::TClientDataSet& ds,
                           const QString& titulo, QDialog* dialogo, std::function<void()> confirmar) {
    using namespace datos;
    modelo.SetDataSet(&ds);
    modelo.SetColumnas({ColumnaDe(QStringLiteral("NOMBRE"), QStringLiteral("MODALIDAD DE PAGO"), 180, true),
                        ColumnaDe(QStringLiteral("CAJA"), QStringLiteral("EN CAJA"), 130, true),
                        ColumnaDe(QStringLiteral("VALOR"), titulo, 130, false)});
    grilla.SetModelo(&modelo);
    grilla.SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgColLines | dgRowLines | dgAlwaysShowSelection);
    grilla.SetSeleccionarTexto(true);
    grilla.SetAppendRecord(false);
    grilla.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grilla.OnReSize = [](TDBCaptura& g) { g.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); };
    grilla.OnKeyPress = FiltrarTeclaImporte;
    // Captures ds by reference, so the data set must outlive the grid's handler. The key event is
    // rebuilt because FuncionTeclaCaja needs one and the grid passes only key and modifiers.
    grilla.OnKeyDown = [dialogo, &ds, confirmar = std::move(confirmar)](TDBCaptura& g, int& tecla,
                                                                        Qt::KeyboardModifiers mods) {
        QKeyEvent evento(QEvent::KeyPress, tecla, mods);
        const qint16 funcion = FuncionTeclaCaja(&evento);
        if (funcion == kFuncionCerrar) {
            tecla = 0;
            QTimer::singleShot(0, dialogo, &QDialog::reject);
        } else if (funcion == kFuncionAvanzar && ds.RecNo() == ds.RecordCount()) {
            tecla = 0;
            // Brings the value still in the editor into the data before confirmar runs. With four
            // rows, only the fourth gets here; on earlier rows the grid keeps the key.
            g.ActualizarDesdeEditor();
            QTimer::singleShot(0, dialogo, confirmar);
        }
    };
}

// Swallows Enter and Escape so that QDialog doesn't press its default button or reject. The
// function key is tried first and can still close the dialog.
bool TeclaDialogoValores(QDialog* dialogo, QKeyEvent* evento) {
    if (CerrarConFuncion(dialogo, evento))
        return true;
    return evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter || evento->key() == Qt::Key_Escape;
}

// The keypad modifier isn't tested, so Enter on the numeric keypad counts as well.
bool EsTeclaEnter(const QKeyEvent* evento) {
    return (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) &&
           !(evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
}

bool ConfirmarCampoPrompt(datos::TEdicionNumerica* campo, TCampoPrompt clase) {
    if (!campo->isModified())
        return true;
    // Cleared before validating: the Enter path then sends a Tab, whose focus-out calls this again
    // and must not validate the same entry twice.
    campo->setModified(false);
    const QString error = ValidarCampoPrompt(campo->Vacio(), campo->Valor().ADouble(), clase);
    if (error.isEmpty())
        return true;
    MensajeDlg(error, {}, mtError, mbOK);
    campo->SetValor(Moneda());
    return false;
}

bool EventoCampoPrompt(datos::TEdicionNumerica* campo, TCampoPrompt clase, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && EsTeclaEnter(static_cast<QKeyEvent*>(evento))) {
        if (ConfirmarCampoPrompt(campo, clase))
            EnfocarSiguiente(campo);
        // Used up even when the value is refused, so the focus stays and the dialog never sees
        // Enter. Leaving by Tab or mouse resets a bad value but doesn't hold the focus.
        return true;
    }
    if (SalidaPorUsuario(evento))
        ConfirmarCampoPrompt(campo, clase);
    return false;
}

void TDialogoObligatorio::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

// QDialog's own handler would reject the dialog; ignoring the event keeps it open when its frame
// is closed.
void TDialogoObligatorio::closeEvent(QCloseEvent* evento) { evento->ignore(); }

bool CerrarConFuncion(QDialog* dialogo, QKeyEvent* evento) {
    if (FuncionTeclaCaja(evento) != kFuncionCerrar)
        return false;
    dialogo->reject();
    return true;
}

TDelegadoSalidaEnter::TDelegadoSalidaEnter(QAbstractItemView* vista) : QStyledItemDelegate(vista), vista_(vista) {
    // The view sends its editors' events here already; this adds the view's own, so Enter also
    // works when no editor is open.
    vista->installEventFilter(this);
}

void TDelegadoSalidaEnter::SiguienteLinea() {
    // Queued behind the write of the value the editor holds.
    const QPersistentModelIndex celda = vista_->currentIndex();
    QTimer::singleShot(0, vista_, [vista = vista_, celda] {
        // Does nothing if the row has gone or the user has already moved to another cell.
        if (!celda.isValid() || vista->currentIndex() != celda)
            return;
        const QModelIndex siguiente = celda.sibling(celda.row() + 1, celda.column());
        // On the last row the sibling is invalid and the current cell stays.
        if (siguiente.isValid())
            vista->setCurrentIndex(siguiente);
    });
}

// Tells the view from an editor by objeto. The editor's other events go to the base class, which
// needs them to close it on focus loss.
bool TDelegadoSalidaEnter::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress)
        return objeto == vista_ ? false : QStyledItemDelegate::eventFilter(objeto, evento);
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    if (objeto == vista_) {
        if (!enter)
            return false;
        SiguienteLinea();
        return true;
    }
    // The base class would commit on Tab and open the next editor, so these keys are stopped and
    // only Enter leaves by keyboard in that way.
    if (tecla == Qt::Key_Up || tecla == Qt::Key_Down || tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab) {
        MensajeDlg(QStringLiteral("Presione la tecla ENTER para salir del modo edición."), kTituloCaja, mtInformation,
                   mbOK);
        return true;
    }
    if (!enter)
        return QStyledItemDelegate::eventFilter(objeto, evento);
    // Written and closed (queued), and kept from the view and the dialog.
    QStyledItemDelegate::eventFilter(objeto, evento);
    SiguienteLinea();
    return true;
}
