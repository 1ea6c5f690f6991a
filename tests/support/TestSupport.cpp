#include "tests/support/TestSupport.h"

#include "platform/FirebirdScript.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace prueba {

QString CarpetaPrueba() {
    QString base = qEnvironmentVariable("QUORVI_TEST_TMP");
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/quorvi-tests");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString nombre = info ? QString::fromLatin1(info->test_suite_name()) + u'.' + QString::fromLatin1(info->name())
                          : QStringLiteral("global");
    nombre.replace(u'/', u'_');
    QDir carpeta(base + u'/' + nombre);
    carpeta.removeRecursively();
    QDir().mkpath(carpeta.path());
    return carpeta.absolutePath();
}

bool HayServidor() { return !qEnvironmentVariableIsEmpty("QUORVI_TEST_SERVIDOR"); }

fb::Conexion ConexionServidor(const QString& ruta) {
    fb::Conexion c;
    c.ruta = qEnvironmentVariable("QUORVI_TEST_SERVIDOR") + u':' + QDir(ruta).absolutePath();
    c.usuario = QStringLiteral("SYSDBA");
    c.clave = qEnvironmentVariable("ISC_PASSWORD");
    return c;
}

QString MensajeDeError(const std::function<void()>& accion) {
    try {
        accion();
    } catch (const fb::ErrorScript& e) {
        return e.MensajeFirebird();
    } catch (const fb::Error& e) {
        return e.Mensaje();
    }
    return {};
}

fb::Conexion ConexionLocal(const QString& ruta) {
    fb::Conexion c;
    c.ruta = ruta;
    c.usuario = QStringLiteral("SYSDBA");
    return c;
}

}  // namespace prueba
