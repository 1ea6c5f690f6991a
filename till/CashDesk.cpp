// Entry point of CashDesk.
#include "platform/DialogoQt.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CashDesk"));
    plataforma::InstalarDialogoQt();
    QTextStream(stdout) << "CashDesk\n";
    return 0;
}
