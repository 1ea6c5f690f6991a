/*
 * Maps stored paths and database addresses to the forms used on this machine. File parts pass
 * through RutaLocal, which replaces a share or drive prefix with a mount folder looked up in the
 * settings store at each call, so such a mapping can raise ErrorRegistro. LeerDireccion splits an
 * address into a DireccionBase, Texto() writes one back as text, and ArmarDireccion goes from two
 * parts straight to the text.
 */
#include "platform/Rutas.h"

#include "platform/Registro.h"

#include <QStandardPaths>
#include <QtGlobal>

#ifndef QUORVI_PREFIJO
#define QUORVI_PREFIJO "/opt/quorvi"
#endif

namespace plataforma {

namespace {

const QString kClavePlataforma = QStringLiteral("\\Software\\Quorvi\\Plataforma");

bool EsLetra(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// '\' as '/' and each run of separators as one.
QString Separadores(QString ruta) {
    ruta.replace(u'\\', u'/');
    QString r;
    r.reserve(ruta.size());
    for (const QChar c : ruta)
        if (c != u'/' || !r.endsWith(u'/'))
            r += c;
    return r;
}

bool EsLocal(const QString& host) {
    const QString h = host.toLower();
    return h == QLatin1String("localhost") || h == QLatin1String("127.0.0.1") || h == QLatin1String("::1") ||
           h == QLatin1String("[::1]");
}

}  // namespace

QString PrefijoInstalacion() { return QStringLiteral(QUORVI_PREFIJO); }

QString CarpetaDatos() {
    // An empty variable counts as unset here, unlike in ServidorLocal().
    if (const QString propia = qEnvironmentVariable("QUORVI_DATOS"); !propia.isEmpty())
        return RutaLocal(propia);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quorvi");
}

QString MontajeRed() {
    return Registro::Leer(kClavePlataforma, QStringLiteral("MontajeRed"),
                          PrefijoInstalacion() + QStringLiteral("/red"));
}

QString MontajeUnidad(QChar letra) {
    // Upper case makes "c:" and "C:" share one setting name and one default folder.
    const QString unidad = letra.toUpper();
    return Registro::Leer(kClavePlataforma, QStringLiteral("Unidad") + unidad,
                          PrefijoInstalacion() + QStringLiteral("/unidades/") + unidad);
}

QString RutaLocal(const QString& ruta) {
    QString r = ruta;
    r.replace(u'\\', u'/');
    if (r.startsWith(QLatin1String("//")) && r.size() > 2 && r[2] != u'/') {
        // Host names do not tell case apart; the share and the rest keep theirs.
        const qsizetype fin = r.indexOf(u'/', 2);
        const QString servidor = r.mid(2, fin < 0 ? -1 : fin - 2).toLower();
        // "\\SRV\Datos\a" becomes the network mount plus "/srv/Datos/a"; a bare "\\SRV" has no
        // rest to append.
        r = MontajeRed() + u'/' + servidor + (fin < 0 ? QString() : r.mid(fin));
    } else if (r.size() >= 2 && r[1] == u':' && EsLetra(r[0])) {
        // "C:\x" leaves "/x" after the colon, and the doubled '/' this makes is collapsed by
        // Separadores below. "C:x" gives the same path, since no current folder per drive exists
        // here.
        r = MontajeUnidad(r[0]) + u'/' + r.mid(2);
    }
    return Separadores(r);
}

QString Ruta(std::initializer_list<QStringView> partes) {
    QString r;
    for (QStringView p : partes) {
        if (p.isEmpty())
            continue;
        if (!r.isEmpty())
            r += u'/';
        r += p;
    }
    return RutaLocal(r);
}

QString DireccionBase::Host() const { return servidor.section(u'/', 0, 0); }

int DireccionBase::Puerto() const { return servidor.section(u'/', 1).toInt(); }

bool DireccionBase::EnEstaMaquina() const { return servidor.isEmpty() || EsLocal(Host()); }

QString DireccionBase::Texto() const {
    if (url) {
        const int puerto = Puerto();
        return QStringLiteral("inet://") + Host() + (puerto ? u':' + QString::number(puerto) : QString()) + u'/' +
               archivo;
    }
    return servidor.isEmpty() ? archivo : servidor + u':' + archivo;
}

DireccionBase LeerDireccion(const QString& direccion) {
    DireccionBase d;
    if (direccion.startsWith(QLatin1String("inet://"), Qt::CaseInsensitive)) {
        const QString resto = direccion.mid(7);
        const qsizetype barra = resto.indexOf(u'/');
        const QString servidor = resto.left(barra);
        const qsizetype dosPuntos = servidor.lastIndexOf(u':');
        // The port moves from ':' to '/', the form Host() and Puerto() split: "caja:3051" is kept
        // as "caja/3051".
        d.servidor = dosPuntos < 0 ? servidor : servidor.left(dosPuntos) + u'/' + servidor.mid(dosPuntos + 1);
        d.archivo = barra < 0 ? QString() : RutaLocal(resto.mid(barra + 1));
        d.url = true;
        return d;
    }
    // The first ':' decides, so "caja:C:\datos\x" has server "caja" and file "C:\datos\x", whose
    // drive is then mapped by RutaLocal.
    const qsizetype dosPuntos = direccion.indexOf(u':');
    const QChar primero = direccion.isEmpty() ? QChar() : direccion[0];
    // A drive letter, or a path whose own name holds a ':'.
    const bool sinServidor = dosPuntos <= 0 || (dosPuntos == 1 && EsLetra(primero)) || primero == u'/' ||
                             primero == u'\\' || primero == u'.';
    if (sinServidor) {
        d.archivo = RutaLocal(direccion);
        return d;
    }
    d.servidor = direccion.left(dosPuntos).trimmed();
    d.archivo = RutaLocal(direccion.mid(dosPuntos + 1));
    return d;
}

QString ArmarDireccion(const QString& servidor, const QString& archivo) {
    DireccionBase d;
    d.servidor = servidor.trimmed();
    d.archivo = RutaLocal(archivo);
    return d.Texto();
}

QString ServidorLocal() {
    // Set but empty must stay distinct from unset: the empty text selects the embedded engine.
    return qEnvironmentVariableIsSet("QUORVI_SERVIDOR_LOCAL") ? qEnvironmentVariable("QUORVI_SERVIDOR_LOCAL")
                                                              : QStringLiteral("127.0.0.1");
}

QString ServidorDeRegistro(const QString& servidor) {
    const QString s = servidor.trimmed();
    // Just this literal is redirected; "localhost", which EsLocal also accepts, is returned as it
    // stands.
    return s == QLatin1String("127.0.0.1") ? ServidorLocal() : s;
}

}  // namespace plataforma
