// Entry point of SetupKit.
#include "platform/DialogoQt.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("SetupKit"));
    plataforma::InstalarDialogoQt();
    QTextStream(stdout) << "SetupKit\n";
    return 0;
}
