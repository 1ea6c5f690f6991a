// Entry point of Backroom.
#include "platform/DialogoQt.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Backroom"));
    plataforma::InstalarDialogoQt();
    QTextStream(stdout) << "Backroom\n";
    return 0;
}
