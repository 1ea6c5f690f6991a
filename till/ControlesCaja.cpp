/*
 * Switches a panel's entry controls on or off and handles the keys and focus of the administrator
 * name prompt. The focus reason links the prompt's routines: moves to the password are made with
 * the Tab reason, which SalidaPorUsuario accepts as the user's own, while the return to a refused
 * name uses another reason, which it does not.
 */
#include "till/ControlesCaja.h"

#include "common/FncQuorvi.h"
#include "common/forms/DBCaptura.h"
#include "platform/TeclasVirtuales.h"
#include "till/TeclasFuncion.h"
#include "till/UntPsEstFunciones.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

void HabilitarControles(QWidget* contenedor, bool habilitar, bool enfocarGrilla, datos::TDataSet* maestro) {
    datos::TDBCaptura* grilla = nullptr;
    for (QWidget* hijo : contenedor->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* captura = qobject_cast<datos::TDBCaptura*>(hijo);
        if (captura)
            grilla = captura;
        // Other direct children, such as labels, keep their state.
        if (captura || qobject_cast<QLineEdit*>(hijo) || qobject_cast<QTextEdit*>(hijo) ||
            qobject_cast<QPlainTextEdit*>(hijo) || qobject_cast<QPushButton*>(hijo))
            hijo->setEnabled(habilitar);
    }
    if (!habilitar)
        return;
    if (maestro)
        maestro->SetAutoCalcFields(false);
    if (enfocarGrilla && grilla) {
        grilla->setFocus();
        grilla->AvanzarCelda(0);
    }
}

qint16 FuncionTeclaCaja(QKeyEvent* evento) {
    // Stays 0 if the lookup throws, so after the message the key counts as having no function.
    qint16 funcion = 0;
    try {
        BuscarFuncionTecla(evento->modifiers(), plataforma::TeclaVirtualDe(*evento), funcion, u'L');
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    return funcion;
}

bool TeclaNombreAdministrador(QKeyEvent* evento, QLineEdit* nombre, QLineEdit* clave) {
    // The modifiers must be exactly Ctrl; Ctrl+Shift+A goes on to the station's bindings.
    if (evento->modifiers() == Qt::ControlModifier && evento->key() == Qt::Key_A) {
        nombre->setText(QStringLiteral("ADMINISTRADOR"));
        clave->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (FuncionTeclaCaja(evento) == 12) {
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
        // A lookup that throws leaves existe false, so the name is refused as well.
        existe = BuscarAdministrador(nombre->text(), texto, codigo);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    if (!existe) {
        MensajeDlg(QStringLiteral("Usuario Administrador no existe"), {}, mtInformation, mbOK);
        // Deferred to the event loop so that the focus change in progress ends first; otherwise it
        // could take the focus away again. Passing nombre as context cancels the call if the edit
        // is destroyed before.
        QTimer::singleShot(0, nombre, [nombre] { nombre->setFocus(Qt::OtherFocusReason); });
    }
    return existe;
}

bool SalidaPorUsuario(const QEvent* evento) {
    // The type is checked before the cast, since only focus events carry a reason.
    if (evento->type() != QEvent::FocusOut)
        return false;
    const auto razon = static_cast<const QFocusEvent*>(evento)->reason();
    return razon == Qt::TabFocusReason || razon == Qt::BacktabFocusReason || razon == Qt::MouseFocusReason;
}
