#pragma once
// The message hook's on-screen answer: programs with windows install it at
// start so every box becomes a real modal QMessageBox.

class QWidget;

namespace plataforma {

// The window a box or dialog opened now belongs above: the top-most modal
// window, else the active one, else the program's last visible window that
// stays on top; null when the program shows none.
QWidget* VentanaActiva();

// Makes the parentless dialog a window of VentanaActiva() (kept above it by
// the window manager, and on top like it when it stays on top), so that it
// never opens under the till's always-on-top screens. Call before showing.
void ColocarSobreVentanaActiva(QWidget& dialogo);

// Installs a responder that shows each box modally with the icon of its type,
// its caption as window title and its buttons, and returns the result code
// of the button pressed (Escape: Cancel, else No, else OK when present).
// The box sits above the window that is active when it opens. Needs a
// QApplication.
void InstalarDialogoQt();

}  // namespace plataforma

using plataforma::ColocarSobreVentanaActiva;
using plataforma::InstalarDialogoQt;
