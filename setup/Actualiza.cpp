// Entry point of Actualiza.
#include "platform/DialogoQt.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Actualiza"));
    plataforma::InstalarDialogoQt();
    QTextStream(stdout) << "Actualiza\n";
    return 0;
}
