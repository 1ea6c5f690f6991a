#pragma once
// Enabling the entry controls of a till panel at once.
#include "common/DataSet.h"

#include <QDialog>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class QAbstractItemView;

// Enables or disables the edits, memos, push buttons and capture grids
// (TDBCaptura) placed directly on contenedor. When enabling, the header set
// maestro (the capture screen's CdsMaestro; may be null) stops calculating
// its fields on every change, and with enfocarGrilla the last capture grid
// of the panel takes the focus and re-enters its current cell.
void HabilitarControles(QWidget* contenedor, bool habilitar, bool enfocarGrilla, datos::TDataSet* maestro);

class QKeyEvent;
class QEvent;
class QLineEdit;

// ---- The administrator's name and password of the till's prompts ---------------

// The function codes the prompts answer: accept or advance, cancel or close.
inline constexpr qint16 kFuncionAvanzar = 12;
inline constexpr qint16 kFuncionCerrar = 14;
// The window of the administrator prompts: a small tool window over the
// till, without system buttons.
inline constexpr Qt::WindowFlags kVentanaPromptAdministrador =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;
class QPlainTextEdit;
// The explanation memo of a prompt, its lines centred.
void CentrarMemo(QPlainTextEdit* memo);

inline const QString kAdministradorNoExiste = QStringLiteral("Usuario Administrador no existe");
inline const QString kContrasenaIncorrecta = QStringLiteral("Contraseña incorrecta");

// The capture function code of a key in the station file's bindings; 0 when
// none (a lookup error is shown).
qint16 FuncionTeclaCaja(QKeyEvent* evento);
// A key on the name: Ctrl+A writes "ADMINISTRADOR" and moves to the
// password, code 12 moves there. True when the key was used.
bool TeclaNombreAdministrador(QKeyEvent* evento, QLineEdit* nombre, QLineEdit* clave);
// Leaving the name: false, with "Usuario Administrador no existe" shown and
// the focus given back to the name, when it is no administrator's.
bool SalidaNombreAdministrador(QLineEdit* nombre);
// The password typed into dialogo, a till prompt, checked as an
// administrator's of the station file (ComprobarClaveUsuario): Autorizada,
// with the display name and code of the administrator when asked, tag 1
// and the dialog accepted. Otherwise "Contraseña incorrecta" is shown with
// the focus on the password and one failure is counted in intentos;
// Agotada is the last one allowed: tag 0 and the dialog rejected.
enum class TResultadoClave { Autorizada, Incorrecta, Agotada };
class TIntentosClave;
// The same check for a prompt that goes on after it (the withdrawal): no
// dialog is closed and no tag set.
TResultadoClave ComprobarClaveAdministrador(QLineEdit* nombre, QLineEdit* clave, TIntentosClave& intentos,
                                            QString* administrador = nullptr, qint32* codigo = nullptr);
TResultadoClave ValidarClaveAdministrador(QDialog* dialogo, int& tag, QLineEdit* nombre, QLineEdit* clave,
                                          TIntentosClave& intentos, QString* administrador = nullptr,
                                          qint32* codigo = nullptr);
// The events of the administrator's name and password of a till prompt: a
// key on the name as TeclaNombreAdministrador takes it, code 12 on the
// password runs validar, the user leaving the name looks it up
// (SalidaNombreAdministrador). True when the event was used up.
bool EventoNombreClave(QObject* objeto, QEvent* evento, QLineEdit* nombre, QLineEdit* clave,
                       const std::function<void()>& validar);
// A focus-out the user made (Tab, Shift+Tab or the mouse), not one a message
// box or another window caused: the prompts check the name only then.
bool SalidaPorUsuario(const QEvent* evento);

// ---- The fields of the line prompts ------------------------------------------

namespace datos {
class TEdicionNumerica;
class TDBCaptura;
class TModeloDataSet;
class TClientDataSet;
}  // namespace datos

// The key filter of an amount cell of a till grid (payment splits,
// withdrawals): no sign, at most 14 integer digits and 2 decimals
// (ValidarTeclaNumerica on the cell's editor); c becomes null when refused.
void FiltrarTeclaImporte(datos::TDBCaptura& grilla, QChar& c);
// The amounts grid of the withdrawal and the income (DefinirCdsValoresCaja,
// RetiroParcial.h) over ds: "MODALIDAD DE PAGO" and "EN CAJA" read-only,
// titulo over the amount; the amount's key filter (FiltrarTeclaImporte);
// function 14 closes dialogo, function 12 on the last row runs confirmar
// once the key is over. No row is added after the last one.
void PrepararGrillaValores(datos::TDBCaptura& grilla, datos::TModeloDataSet& modelo, datos::TClientDataSet& ds,
                           const QString& titulo, QDialog* dialogo, std::function<void()> confirmar);
// The keys those dialogs see first: function 14 closes, Enter and Esc do
// nothing. True when the key was used.
bool TeclaDialogoValores(QDialog* dialogo, QKeyEvent* evento);
enum class TCampoPrompt;

// Enter, from the main keys or the keypad, without Ctrl, Alt or Shift: the
// prompts move the focus to their next control on it.
bool EsTeclaEnter(const QKeyEvent* evento);
// The focus moved from control to the next one, as Tab moves it.
void EnfocarSiguiente(QWidget* control);
// The numeric field of a line prompt confirmed after the user typed into it
// (Enter, or leaving it): when ValidarCampoPrompt refuses it the message is
// shown and the field set to 0, and the answer is false.
bool ConfirmarCampoPrompt(datos::TEdicionNumerica* campo, TCampoPrompt clase);
// What a line prompt does with an event of its numeric field: Enter
// confirms it and, when valid, moves the focus to the next control (true:
// the key is used); the user leaving it confirms it.
bool EventoCampoPrompt(datos::TEdicionNumerica* campo, TCampoPrompt clase, QEvent* evento);

// A till prompt that has no way out but its own acceptance: Esc and
// closing the window do nothing. FormShow runs on every showing.
class TDialogoObligatorio : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    void reject() override {}
    virtual void FormShow() = 0;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
};

// Code 14 of the key closes dialogo unauthorised (rejected): true when it did.
bool CerrarConFuncion(QDialog* dialogo, QKeyEvent* evento);

// ---- Editable quantity grids of the till's dialogs -------------------------------

// The cell editor of the view it is made for, whose edits end with Enter
// only: Up, Down and Tab show "Presione la tecla ENTER para salir del modo
// edición." and are ignored while a cell is being edited. Enter, editing or
// not, goes on to the same cell of the next line (a value typed is written
// first); it never reaches the dialog's default button.
class TDelegadoSalidaEnter : public QStyledItemDelegate {
public:
    explicit TDelegadoSalidaEnter(QAbstractItemView* vista);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void SiguienteLinea();
    QAbstractItemView* vista_;
};
