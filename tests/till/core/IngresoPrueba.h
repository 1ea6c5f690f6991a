#pragma once
// The till's login form driven by keys, as a cashier does it.
#include "till/login/FrmPsEstInicio.h"

#include <QLineEdit>
#include <QString>
#include <QTest>

namespace prueba {

// Types the name, then the password key by key, into the login form and
// presses Enter on the password.
inline void TeclearIngreso(TFrmPsEstInicio& inicio, const QString& nombre, const QString& clave) {
    QLineEdit* edtNombre = inicio.findChild<QLineEdit*>(QStringLiteral("EdtNombre"));
    edtNombre->setText(nombre);
    QLineEdit* edtClave = inicio.findChild<QLineEdit*>(QStringLiteral("EdtClave"));
    edtClave->clear();
    for (const QChar c : clave)
        QTest::sendKeyEvent(QTest::Click, edtClave, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(edtClave, Qt::Key_Return);
}

}  // namespace prueba
