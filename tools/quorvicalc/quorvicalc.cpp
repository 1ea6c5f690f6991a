// The calculator the till and the back office start beside them
// ("quorvicalc -estandar"); other arguments are ignored.
#include "tools/quorvicalc/FrmCalculadora.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvicalc"));
    TFrmCalculadora calculadora;
    calculadora.show();
    return app.exec();
}
