/*
 * Gives the updater's tests what they need around a run: a settings store and files of their own,
 * the Actualiza program started as a child process, and reads of a database by its path.
 * PrepararActualiza sets the child's environment, the caller starts it, and Recoger waits and
 * gathers what it left. The two meet in the install's mensajes.txt, which the first removes and
 * the second reads. The database helpers each open a connection of their own, so a test can call
 * them between runs with just the path.
 */
#include "tests/setup/ActualizacionPrueba.h"

#include "setup/Actualizador.h"
#include "tests/support/ArchivosPrueba.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace prueba {

QString RegistroDePrueba(const QString& carpeta) {
    const QString registro = carpeta + QStringLiteral("/registro.ini");
    CopiarRegistro(RegistroBases(), registro);
    // Both variables are set in the test process itself and stay set after the return; a child
    // gets them because PrepararActualiza starts from systemEnvironment().
    qputenv("QUORVI_REGISTRY", registro.toUtf8());
    qputenv("QUORVI_SERVIDOR_LOCAL", QByteArray());
    return registro;
}

void EscribirArchivo(const QString& ruta, const QByteArray& texto, bool ejecutable) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    // ASSERT_* leaves just this void function: the test is marked as failed, but the caller goes
    // on unless it checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ruta.toStdString();
    ASSERT_EQ(f.write(texto), texto.size());
    f.close();
    if (ejecutable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

void CopiarActualiza(const Instalacion& i) {
    const QString bin = QFileInfo(QStringLiteral(ACTUALIZA_EXE)).absolutePath();
    for (const QString& archivo : {QStringLiteral("Actualiza"), QStringLiteral("libZvqEncripta.so")}) {
        const QString destino = i.actualiza + u'/' + archivo;
        // A file already in the folder is kept, so a second call changes nothing.
        if (!QFileInfo::exists(destino)) {
            CopiarArchivo(bin + u'/' + archivo, destino);
            QFile(destino).setPermissions(QFile(bin + u'/' + archivo).permissions());
        }
    }
}

void PrepararActualiza(QProcess& p, const Instalacion& i, const QStringList& argumentos,
                       const QProcessEnvironment& entorno) {
    const QString mensajes = i.carpeta + QStringLiteral("/mensajes.txt");
    QFile::remove(mensajes);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QUORVI_MENSAJES"), mensajes);
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Qt's own notice about a missing runtime folder is no output of ours.
    const QString tiempoReal = i.carpeta + QStringLiteral("/xdg");
    QDir().mkpath(tiempoReal);
    QFile(tiempoReal).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), tiempoReal);
    // Last, because insert replaces: entorno can override the values set above.
    for (const QString& clave : entorno.keys())
        e.insert(clave, entorno.value(clave));
    p.setProcessEnvironment(e);
    p.setProgram(i.actualiza + QStringLiteral("/Actualiza"));
    p.setArguments(argumentos);
}

CorridaPrograma Recoger(QProcess& p, const Instalacion& i, int segundos) {
    CorridaPrograma c;
    // Seconds to milliseconds: the default 300 waits 300000. After kill() the second wait lets the
    // process end, so that exitStatus() below reports the crash and codigo becomes -1.
    if (!p.waitForFinished(segundos * 1000)) {
        p.kill();
        p.waitForFinished();
    }
    c.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    c.salida = QString::fromUtf8(p.readAllStandardOutput());
    c.errores = QString::fromUtf8(p.readAllStandardError());
    QFile f(i.carpeta + QStringLiteral("/mensajes.txt"));
    // No file means that no box was written, and mensajes stays empty.
    if (f.open(QIODevice::ReadOnly))
        c.mensajes = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return c;
}

CorridaPrograma CorrerActualiza(const Instalacion& i, const QStringList& argumentos,
                                const QProcessEnvironment& entorno) {
    QProcess p;
    PrepararActualiza(p, i, argumentos, entorno);
    p.start();
    return Recoger(p, i);
}

QString ScriptsConCambios(const QString& destino, const QString& carpeta) {
    CopiarCarpeta(actualizacion::CarpetaScripts(), destino);
    // Copied second, over the built-in scripts, so that a file of the same name is the test's.
    CopiarCarpeta(QStringLiteral(DATOS_DIR) + u'/' + carpeta, destino);
    return destino;
}

// A double, since change numbers may have decimals, such as 9001.5.
double CambioVersion(const QString& ruta) {
    fb::Database db;
    db.Open(ConexionLocal(ruta));
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    fb::Query q(db, tr, QStringLiteral("SELECT CAMBIO FROM VERSION"));
    q.ExecQuery();
    return q.Eof() ? -1 : q.FieldAt(0).AsDouble();
}

QStringList Cambios(const QString& ruta) {
    fb::Database db;
    db.Open(ConexionLocal(ruta));
    QStringList filas;
    // Filas separates the columns with a bar: 35|Hecho|0,0,4,7 becomes 35 Hecho 0,0,4,7.
    for (const QString& fila :
         Filas(db, QStringLiteral("SELECT CAMBIO, ESTADO, VERSION FROM CAMBIOS ORDER BY CAMBIO, VERSION")))
        filas << QString(fila).replace(u'|', u' ');
    return filas;
}

void Ejecutar(const QString& ruta, const QStringList& sentencias) {
    fb::Database db;
    db.Open(ConexionLocal(ruta));
    for (const QString& s : sentencias)
        db.ExecuteImmediate(s);
}

QStringList Contenido(const QString& ruta) {
    fb::Database db;
    db.Open(ConexionLocal(ruta));
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    QStringList tablas;
    {
        // System tables and views are left out; a view has its definition in RDB$VIEW_BLR.
        fb::Query q(db, tr,
                    QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                   "WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
        for (q.ExecQuery(); !q.Eof(); q.Next())
            tablas << q.FieldAt(0).AsString();
    }
    QStringList lineas;
    for (const QString& tabla : tablas) {
        fb::Query q(db, tr, QStringLiteral("SELECT * FROM %1").arg(tabla));
        QStringList filas;
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            QStringList campos;
            for (int i = 0; i < q.FieldCount(); ++i)
                campos << (q.FieldAt(i).IsNull() ? QStringLiteral("<null>") : q.FieldAt(i).AsString());
            filas << tabla + u'|' + campos.join(u'|');
        }
        // Without ORDER BY the engine promises no row order; sorting the text makes two snapshots
        // comparable.
        std::sort(filas.begin(), filas.end());
        // An empty table still gives its count line, so a table added or dropped shows too.
        lineas << tabla + QStringLiteral(": %1 filas").arg(filas.size()) << filas;
    }
    return lineas;
}

}  // namespace prueba
