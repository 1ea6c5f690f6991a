#pragma once
// The message hook's on-screen answer: programs with windows install it at
// start so every box becomes a real modal QMessageBox.

namespace plataforma {

// Installs a responder that shows each box modally with the icon of its type,
// its caption as window title and its buttons, and returns the result code
// of the button pressed (Escape: Cancel, else No, else OK when present).
// Needs a QApplication.
void InstalarDialogoQt();

}  // namespace plataforma

using plataforma::InstalarDialogoQt;
