#pragma once
// What the export tests read: a file written (a test failure when it is
// missing) and a golden file of esperado/ (the test program defines
// ESPERADO_DIR).
#include "tests/support/ArchivosPrueba.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

namespace prueba {

inline QByteArray Leer(const QString& ruta) {
    EXPECT_TRUE(QFile::exists(ruta)) << ruta.toStdString();
    return LeerArchivo(ruta);
}

inline QByteArray Esperado(const char* nombre) {
    return Leer(QStringLiteral(ESPERADO_DIR "/") + QLatin1String(nombre));
}

}  // namespace prueba
