/*
 * Supports trying out the outgoing mail settings: it generates the security combinations to try,
 * stores one of them in MAIL_PARAMETROS, and prepares the attachment for the test message. Storing
 * takes place in the caller's transaction, while the attachment is written straight to disk and
 * its failures are raised as a single kind of error carrying the path and the cause.
 */
#include "backoffice/inventory/CorreoSaliente.h"

#include "platform/Error.h"
#include "platform/Rutas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The rightmost setting changes fastest: N,0,0,0 is followed by N,0,0,1 and N,0,0,2, then N,0,1,0.
// Each ES_SSL value covers 4 x 4 x 3 = 48 entries, so the first "S" is at index 48.
std::vector<TCombinacionCorreo> CombinacionesCorreo() {
    std::vector<TCombinacionCorreo> r;
    for (const QString& ssl : {QStringLiteral("N"), QStringLiteral("S")})
        for (int metodo = 0; metodo <= 3; ++metodo)
            for (int tls = 0; tls <= 3; ++tls)
                for (int autor = 0; autor <= 2; ++autor)
                    r.push_back({ssl, metodo, tls, autor});
    return r;
}

void GuardarCombinacionCorreo(fb::Transaction& tr, const TCombinacionCorreo& c) {
    // Without a WHERE clause an empty table is simply left empty: nothing is inserted and no error
    // is raised.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("UPDATE MAIL_PARAMETROS SET ES_SSL = :ES_SSL, METODO = :METODO, TLS = :TLS, "
                               "AUTOR = :AUTOR, MODO = 'M'"));
    q.ParamByName(QStringLiteral("ES_SSL")).SetString(c.esSsl);
    q.ParamByName(QStringLiteral("METODO")).SetInteger(c.metodo);
    q.ParamByName(QStringLiteral("TLS")).SetInteger(c.tls);
    q.ParamByName(QStringLiteral("AUTOR")).SetInteger(c.autor);
    q.ExecQuery();
}

QString EscribirArchivoPruebaCorreo(const QString& programa) {
    const QString carpeta = plataforma::Ruta({programa, u"tmp"});
    const QString archivo = carpeta + QStringLiteral("/MAILPRUEBA.TXT");
    const auto fallo = [&archivo](const QString& causa) {
        return plataforma::Error(QStringLiteral("Error de entrada/salida al escribir %1: %2").arg(archivo, causa));
    };
    if (!QDir().mkpath(carpeta))
        throw fallo(QStringLiteral("no se pudo crear la carpeta"));
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw fallo(f.errorString());
    const QByteArray texto = (QStringLiteral(" ") + kCuerpoCorreoPrueba + QStringLiteral("\r\n") +
                              QStringLiteral(" adjuntando un archivo de texto\r\n"))
                                 .toLatin1();
    // Writes are buffered, so a full disk may only show at the flush; both results are checked
    // before the file counts as written.
    if (f.write(texto) != texto.size() || !f.flush())
        throw fallo(f.errorString());
    f.close();
    // The sender is given the name in lower case; where the file system tells
    // case apart, that name is a link to the file.
    const QString adjunto = carpeta + QStringLiteral("/mailprueba.txt");
    // A name that does not exist has an empty canonical path, so it differs and the link is made;
    // a good link from an earlier run resolves to the same file and is kept.
    if (QFileInfo(adjunto).canonicalFilePath() != QFileInfo(archivo).canonicalFilePath()) {
        // QFile::link does not overwrite, so whatever else holds the name has to go first.
        QFile::remove(adjunto);
        // The target is a bare file name, which a symbolic link resolves from its own folder.
        if (!QFile::link(QStringLiteral("MAILPRUEBA.TXT"), adjunto))
            throw fallo(QStringLiteral("no se pudo nombrar el adjunto %1").arg(adjunto));
    }
    return adjunto;
}
