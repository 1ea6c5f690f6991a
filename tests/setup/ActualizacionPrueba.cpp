#include "tests/setup/ActualizacionPrueba.h"

#include "setup/Actualizador.h"
#include "tests/support/ArchivosPrueba.h"

#include <algorithm>

namespace prueba {

QString ScriptsConCambios(const QString& destino, const QString& carpeta) {
    CopiarCarpeta(actualizacion::CarpetaScripts(), destino);
    CopiarCarpeta(QStringLiteral(DATOS_DIR) + u'/' + carpeta, destino);
    return destino;
}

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
        std::sort(filas.begin(), filas.end());
        lineas << tabla + QStringLiteral(": %1 filas").arg(filas.size()) << filas;
    }
    return lineas;
}

}  // namespace prueba
