#pragma once
// Key bindings are stored as Windows virtual-key codes (FUNCIONXTECLA
// TECLA_PRINCIPAL) with a modifier code (TECLA_COMBINACION: 0 none, 1 Ctrl,
// 2 Shift, 3 Alt). This one table turns a Qt key event into those codes and
// a stored binding back into a Qt key; the stored values stay Windows codes.
// Qt Core only: a form passes its event to TeclaVirtualDe.
#include <QString>
#include <QStringList>
#include <Qt>
#include <QtGlobal>

namespace plataforma {

// Windows virtual-key codes the suite's bindings and screens name.
enum : quint16 {
    kVkRetroceso = 8,
    kVkTabulador = 9,
    kVkEnter = 13,
    kVkShift = 16,
    kVkControl = 17,
    kVkAlt = 18,
    kVkEsc = 27,
    kVkEspacio = 32,
    kVkRePag = 33,
    kVkAvPag = 34,
    kVkFin = 35,
    kVkInicio = 36,
    kVkIzquierda = 37,
    kVkArriba = 38,
    kVkDerecha = 39,
    kVkAbajo = 40,
    kVkInsert = 45,
    kVkSupr = 46,
    kVk0 = 48,         // '0' ... '9' are 48-57
    kVkA = 65,         // 'A' ... 'Z' are 65-90
    kVkTeclado0 = 96,  // numeric keypad '0' ... '9' are 96-105
    kVkTecladoPor = 106,
    kVkTecladoMas = 107,
    kVkTecladoMenos = 109,
    kVkTecladoPunto = 110,
    kVkTecladoEntre = 111,
    kVkF1 = 112,  // F1 ... F24 are 112-135
};

// Modifier codes of TECLA_COMBINACION.
enum : int { kSinModificador = 0, kConCtrl = 1, kConShift = 2, kConAlt = 3 };

// The virtual-key code of a key event's key (Qt::Key value, its modifiers
// and native scan code); 0 for a key Windows has no code for. Keys of the
// numeric keypad (Qt::KeypadModifier) get the keypad's codes; Shift with a
// digit of the top row gives the digit's code, whatever symbol the layout
// puts on it.
quint16 TeclaVirtual(int teclaQt, Qt::KeyboardModifiers modificadores, quint32 codigoNativo = 0);

template <typename EventoTecla>
quint16 TeclaVirtualDe(const EventoTecla& evento) {
    return TeclaVirtual(evento.key(), evento.modifiers(), evento.nativeScanCode());
}

// The modifier code of a modifier set: only one counts, Alt before Shift
// before Ctrl.
int CombinacionTecla(Qt::KeyboardModifiers modificadores);

// Shift, Ctrl and Alt themselves (also their left and right codes 160-165).
bool EsTeclaModificadora(quint16 teclaVirtual);

Qt::KeyboardModifiers ModificadoresDeCombinacion(int combinacion);

// The Qt key of a stored binding with its modifiers (keypad keys carry
// Qt::KeypadModifier); Qt::Key_unknown when the code names no key.
QKeyCombination TeclaQt(int combinacion, quint16 teclaVirtual);

// The name the till and the back office show for a stored binding: "A",
// "Ctrl + A", "Alt + Enter", "Enter", "F5" (a function key, Esc, Insert and
// Supr are named without their modifier; a letter is a code 65 to 92), the
// modifier alone ("Ctrl") for any other key, a digit included; empty when
// nothing is bound.
QString NombreTecla(int combinacion, int teclaVirtual);

// The keys the key screen offers, in its order: "A" to "Z", "Alt  + A" to
// "Alt  + Z", "Ctrl + A" to "Ctrl + Z", "Shift+ A" to "Shift+ Z", "F1" to
// "F12", "Supr", "Enter", "Esc", "Insert", "Ctrl + Enter".
QStringList ListaNombresTeclas();

// A key's name, as the list offers it or as NombreTecla writes it, turned
// into the stored pair: one letter or digit, "F1"-"F12", "Esc", "Supr",
// "Enter", "Insert", each with modifier 0; "Ctrl +", "Shift+" or "Alt +"
// (blanks around "+" as they come) before a letter or "Enter". False, and
// the pair left alone, for a text that names no key.
bool TeclaDeNombre(const QString& nombre, int& combinacion, int& teclaVirtual);

}  // namespace plataforma
