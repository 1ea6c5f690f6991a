#pragma once
// The one way from the program's routines to a message box. Logic units never
// include a widget header: they describe the box and this hook shows it, hands
// it to a test's scripted responder, or answers it unattended.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace plataforma {

struct Mensaje {
    QString texto;
    QString titulo;         // caption the box shows
    int tipo = 2;           // 0 warning, 1 error, 2 information, 3 confirmation, 4 custom
    QStringList botones;    // button captions, in the order shown
    QList<int> resultados;  // result code of each button, same order
    int porDefecto = 0;     // index of the default button
};

// Returns the result code of the chosen button.
using Respondedor = std::function<int(const Mensaje&)>;

// Installs the responder every later box goes to (the Qt dialog at program
// start, a scripted responder in tests). An empty function removes it.
void InstalarRespondedor(Respondedor respondedor);

// Shows one box and returns the result code of the pressed button.
// When the environment variable QUORVI_MENSAJES names a file, the box is not
// shown: one line "caption | text | buttons" is appended to that file and the
// answer is the next line of the file named by QUORVI_RESPUESTAS (a button
// caption or a result code), else the default button. With no responder and
// no unattended file the box goes to standard error and the default answers.
int MostrarMensaje(const Mensaje& mensaje);

}  // namespace plataforma
