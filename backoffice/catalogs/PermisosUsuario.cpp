/*
 * Restores the PERMISOS_USUARIO view and its trigger in a database that has no such view. The
 * statements are picked out of the objects script, turned into a form that can be run again, and
 * executed in order. A view that already exists ends the work before the script is read.
 */
#include "backoffice/catalogs/PermisosUsuario.h"

#include "database/BasesDatos.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/FirebirdScript.h"

#include <QFile>
#include <QRegularExpression>

namespace usuarios {

QStringList SentenciasVistaPermisos() {
    QFile archivo(basedatos::CarpetaScripts() + QStringLiteral("/sql/objetos.sql"));
    if (!archivo.open(QIODevice::ReadOnly))
        throw plataforma::Error(QStringLiteral("No se pudo leer el script de objetos de la base de datos."));
    const QString texto = QString::fromUtf8(archivo.readAll());
    const QRegularExpression inicio(
        QStringLiteral("^CREATE\\s+(VIEW\\s+PERMISOS_USUARIO|TRIGGER\\s+PERMISOS_USUARIO_AU0)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QString vista, disparador;
    for (const fb::Sentencia& s : fb::DividirScript(texto)) {
        const auto m = inicio.match(s.texto);
        if (!m.hasMatch())
            continue;
        QString sentencia = s.texto;
        // The pattern anchors the match at the start, so the first six characters are the word
        // CREATE, and "CREATE VIEW" becomes "CREATE OR ALTER VIEW".
        sentencia.replace(0, 6, QStringLiteral("CREATE OR ALTER"));
        (m.captured(1).startsWith(u'V', Qt::CaseInsensitive) ? vista : disparador) = sentencia;
    }
    if (vista.isEmpty() || disparador.isEmpty())
        throw plataforma::Error(QStringLiteral("El script de objetos no tiene la vista PERMISOS_USUARIO."));
    return {vista, disparador};
}

bool AsegurarVistaPermisos(fb::Transaction& tr) {
    if (fb::ExisteTabla(tr.DB(), tr, QStringLiteral("PERMISOS_USUARIO")))
        return false;
    // Read before the try block: a script error is raised with nothing executed and nothing to
    // roll back.
    const QStringList sentencias = SentenciasVistaPermisos();
    try {
        for (const QString& s : sentencias) {
            tr.DB().ExecuteImmediate(tr, s);
            // Firebird completes DDL at commit, so the view is committed before the trigger that
            // is defined on it.
            tr.CommitRetaining();
        }
    } catch (const fb::Error&) {
        tr.RollbackRetaining();
        throw;
    }
    return true;
}

}  // namespace usuarios
