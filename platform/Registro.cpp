/*
 * Keeps a tree of keys with text and integer values in one UTF-8 text file, matching names without
 * regard to letter case. Nothing is cached between calls: each read parses the whole file with
 * Cargar, and each change goes through Modificar, which locks, loads again, edits and saves. The
 * only state a Registro object holds is the file's path and the open key, claveActual_, which
 * AbrirClave sets and the value methods work on. ExisteClave, BorrarClave and NombresSubclaves
 * take full paths instead and ignore the open key.
 */
#include "platform/Registro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <vector>

namespace plataforma {

namespace {

constexpr QChar kSeparador = u'\\';
// How long a writer waits for another program's lock before it gives up with an error.
constexpr int kEsperaBloqueoMs = 10000;

// One named value. entero tells which of texto and numero counts. The write methods fill this
// struct by position, so the order of the fields matters.
struct Valor {
    QString nombre;
    bool entero = false;
    QString texto;
    qint32 numero = 0;
};

// A key with its full path, normalized and without a leading separator. Keys are held in a flat
// list in file order; the tree exists only in their paths.
struct Clave {
    QString ruta;
    std::vector<Valor> valores;
};

using Almacen = std::vector<Clave>;

bool Iguales(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Key paths without leading, trailing or doubled separators.
QString Normalizar(const QString& ruta) { return ruta.split(kSeparador, Qt::SkipEmptyParts).join(kSeparador); }

// The separator is added before comparing so that "A\Bc" does not count as lying under "A\B". An
// empty base is the root and holds every path.
bool EstaDebajo(const QString& ruta, const QString& base) {
    return base.isEmpty() || Iguales(ruta, base) || ruta.startsWith(base + kSeparador, Qt::CaseInsensitive);
}

// The pointer goes into the vector, so it is good only until a key is added to or removed from
// almacen.
Clave* BuscarClave(Almacen& almacen, const QString& ruta) {
    for (Clave& c : almacen)
        if (Iguales(c.ruta, ruta))
            return &c;
    return nullptr;
}

// Takes a null key so that callers can pass BuscarClave's result straight in; a missing key and a
// missing value then look the same.
Valor* BuscarValor(Clave* clave, const QString& nombre) {
    if (!clave)
        return nullptr;
    for (Valor& v : clave->valores)
        if (Iguales(v.nombre, nombre))
            return &v;
    return nullptr;
}

// A key exists when it or anything below it is stored: with only "Software\Quorvi\Plataforma" in
// the file, "Software" exists too. The root exists even in an empty store.
bool ExisteEn(const Almacen& almacen, const QString& ruta) {
    if (ruta.isEmpty())
        return true;
    for (const Clave& c : almacen)
        if (EstaDebajo(c.ruta, ruta))
            return true;
    return false;
}

// The path spelled as the store already spells its leading components, so a
// key opened in other letter case keeps the case it was first written with.
QString Ortografia(const Almacen& almacen, const QString& ruta) {
    QStringList partes = ruta.split(kSeparador, Qt::SkipEmptyParts);
    for (const Clave& c : almacen) {
        const QStringList guardadas = c.ruta.split(kSeparador, Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < partes.size() && i < guardadas.size(); ++i) {
            // Only the shared leading part is respelled. With "Software\Quorvi\Plataforma" stored,
            // "software\quorvi\Nuevo" becomes "Software\Quorvi\Nuevo".
            if (!Iguales(partes[i], guardadas[i]))
                break;
            partes[i] = guardadas[i];
        }
    }
    return partes.join(kSeparador);
}

// Line breaks must be escaped because Cargar splits the file into lines before it looks at quotes.
// LeerEntreComillas undoes exactly these escapes, so the two change together.
QString Escapar(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 2);
    r += u'"';
    for (QChar ch : texto) {
        switch (ch.unicode()) {
        case '\\': r += QLatin1String("\\\\"); break;
        case '"': r += QLatin1String("\\\""); break;
        case '\n': r += QLatin1String("\\n"); break;
        case '\r': r += QLatin1String("\\r"); break;
        case '\t': r += QLatin1String("\\t"); break;
        default: r += ch;
        }
    }
    r += u'"';
    return r;
}

// Reads a quoted text starting at pos (which holds the opening quote) and
// leaves pos after the closing quote; false when it is not closed.
bool LeerEntreComillas(const QString& linea, qsizetype& pos, QString& texto) {
    texto.clear();
    for (++pos; pos < linea.size(); ++pos) {
        QChar ch = linea[pos];
        if (ch == u'"') {
            ++pos;
            return true;
        }
        // After a backslash, n, r and t become control characters and anything else stands for
        // itself, which covers the escaped quote and backslash. A backslash ending the line is
        // kept as text, and the quote then counts as unclosed.
        if (ch == u'\\' && pos + 1 < linea.size()) {
            ch = linea[++pos];
            switch (ch.unicode()) {
            case 'n': ch = u'\n'; break;
            case 'r': ch = u'\r'; break;
            case 't': ch = u'\t'; break;
            default: break;
            }
        }
        texto += ch;
    }
    return false;
}

// Reads one value line in either form Guardar writes: "Carpeta"="C:\\datos" for a text or
// "Caja"=entero:5 for an integer. On false, valor may be partly filled and must not be used.
bool LeerLineaValor(const QString& linea, Valor& valor) {
    qsizetype pos = 0;
    if (!LeerEntreComillas(linea, pos, valor.nombre) || pos >= linea.size() || linea[pos] != u'=')
        return false;
    ++pos;
    if (pos < linea.size() && linea[pos] == u'"') {
        valor.entero = false;
        // Only blanks may follow the closing quote; other trailing text makes the line unreadable.
        return LeerEntreComillas(linea, pos, valor.texto) && linea.mid(pos).trimmed().isEmpty();
    }
    static const QLatin1String kEntero("entero:");
    if (!linea.mid(pos).startsWith(kEntero))
        return false;
    bool ok = false;
    // A number outside 32 bits fails here, so it is never stored cut short.
    valor.numero = linea.mid(pos + kEntero.size()).trimmed().toInt(&ok);
    valor.entero = true;
    return ok;
}

// The system's reason for a failed call on the path, in Spanish where it is
// one a user can act on.
QString Motivo(int error, const QString& deQt) {
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("no tiene permiso");
    case EROFS: return QStringLiteral("el disco es de solo lectura");
    case ENOSPC: return QStringLiteral("el disco está lleno");
    default: return deQt.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : deQt;
    }
}

Almacen Cargar(const QString& archivo) {
    Almacen almacen;
    QFile f(archivo);
    // A missing file is an empty store, not an error, so reads work before the first write.
    if (!f.exists())
        return almacen;
    if (QFileInfo(archivo).isDir())
        throw ErrorRegistro(
            QStringLiteral("No se pudo leer el registro %1: es una carpeta, no un archivo.").arg(archivo));
    if (!f.open(QIODevice::ReadOnly)) {
        // Asks the system again to get an error code Motivo can word. If access finds the file
        // readable, 0 is passed and Qt's own text is used.
        const int error = access(QFile::encodeName(archivo).constData(), R_OK) == 0 ? 0 : errno;
        throw ErrorRegistro(
            QStringLiteral("No se pudo leer el registro %1: %2.").arg(archivo, Motivo(error, f.errorString())));
    }
    const QStringList lineas = QString::fromUtf8(f.readAll()).split(u'\n');
    Clave* actual = nullptr;
    int numero = 0;
    for (QString linea : lineas) {
        ++numero;
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        // Comment lines do not enter the Almacen, so the next Guardar writes the file without
        // them.
        if (linea.trimmed().isEmpty() || linea.startsWith(u';'))
            continue;
        if (linea.startsWith(u'[') && linea.endsWith(u']')) {
            const QString ruta = Normalizar(linea.mid(1, linea.size() - 2));
            // A section that appears twice is merged into the first one.
            actual = BuscarClave(almacen, ruta);
            if (!actual) {
                almacen.push_back({ruta, {}});
                // push_back may move the keys, so the pointer is taken anew after each addition.
                actual = &almacen.back();
            }
            continue;
        }
        Valor v;
        if (!actual || !LeerLineaValor(linea, v)) {
            qWarning().noquote()
                << QStringLiteral("Registro %1, línea %2 ilegible: se ignora").arg(archivo).arg(numero);
            continue;
        }
        // For a repeated name the last line wins, in the place of the first.
        if (Valor* existente = BuscarValor(actual, v.nombre))
            *existente = v;
        else
            actual->valores.push_back(v);
    }
    return almacen;
}

// The settings hold the installation's paths and enciphered codes: a new
// file is readable by its owner and the installation's group only.
constexpr QFileDevice::Permissions kPermisosNuevo =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;

// Replaces the whole file. QSaveFile writes to a temporary file and renames it on commit, so
// readers, which take no lock, see either the old store or the new one, and a failed write leaves
// the old one in place.
void Guardar(const QString& archivo, const Almacen& almacen) {
    QByteArray datos = "; Registro de Quorvi (UTF-8)\n";
    for (const Clave& c : almacen) {
        datos += '[' + c.ruta.toUtf8() + "]\n";
        for (const Valor& v : c.valores) {
            datos += Escapar(v.nombre).toUtf8() + '=';
            datos += v.entero ? "entero:" + QByteArray::number(v.numero) : Escapar(v.texto).toUtf8();
            datos += '\n';
        }
    }
    // Must be found out before commit, after which the file exists in any case.
    const bool nuevo = !QFileInfo::exists(archivo);
    QSaveFile f(archivo);
    // An existing file keeps its permissions.
    if (!f.open(QIODevice::WriteOnly) || (nuevo && !f.setPermissions(kPermisosNuevo)) ||
        f.write(datos) != datos.size() || !f.commit())
        throw ErrorRegistro(QStringLiteral("No se pudo escribir el registro %1: %2").arg(archivo, f.errorString()));
}

// Re-reads the store under its lock, applies cambio and writes the result
// when cambio reports a change.
void Modificar(const QString& archivo, const std::function<bool(Almacen&)>& cambio) {
    // The folder comes first because the lock file is created in it, beside the store.
    const QString carpeta = QFileInfo(archivo).absolutePath();
    if (!QDir().mkpath(carpeta))
        throw ErrorRegistro(
            QStringLiteral("No se pudo escribir el registro %1: no se pudo crear la carpeta %2").arg(archivo, carpeta));
    // A folder that takes no new file would hold the lock for ever: a lock
    // file left there could never be taken away.
    if (access(QFile::encodeName(carpeta).constData(), W_OK | X_OK) != 0)
        throw ErrorRegistro(QStringLiteral("No se pudo escribir el registro %1: en la carpeta %2 %3.")
                                .arg(archivo, carpeta, Motivo(errno, {})));
    // Held until the function returns or throws, so it covers loading, changing and saving as one
    // step.
    QLockFile bloqueo(archivo + QStringLiteral(".lock"));
    if (!bloqueo.tryLock(kEsperaBloqueoMs)) {
        // LockFailedError means somebody else holds the lock; other errors mean the lock file
        // could not be made.
        if (bloqueo.error() == QLockFile::LockFailedError)
            throw ErrorRegistro(QStringLiteral("El registro %1 está bloqueado por otro programa.").arg(archivo));
        throw ErrorRegistro(QStringLiteral("No se pudo escribir el registro %1: no se pudo crear su bloqueo en la "
                                           "carpeta %2.")
                                .arg(archivo, carpeta));
    }
    // Loaded only once the lock is held; a copy read earlier could undo what another program has
    // just written.
    Almacen almacen = Cargar(archivo);
    if (cambio(almacen))
        Guardar(archivo, almacen);
}

// Returns the key, adding it when missing. The reference is good only until almacen gains or loses
// a key.
Clave& ClaveParaEscribir(Almacen& almacen, const QString& ruta) {
    if (Clave* c = BuscarClave(almacen, ruta))
        return *c;
    almacen.push_back({Ortografia(almacen, ruta), {}});
    return almacen.back();
}

[[noreturn]] void ErrorTipo(const QString& nombre, const QString& clave, const char* tipo) {
    throw ErrorRegistro(
        QStringLiteral("El valor \"%1\" de la clave \"%2\" no es %3.").arg(nombre, clave, QLatin1String(tipo)));
}

}  // namespace

Registro::Registro() : Registro(ArchivoPorDefecto()) {}

// Only notes the path; a missing or unreadable file shows up at the first call that needs it.
Registro::Registro(const QString& archivo) : archivo_(archivo) {}

QString Registro::ArchivoPorDefecto() {
    // The environment variable, when set and not empty, takes the place of the fixed path.
    const QString ruta = qEnvironmentVariable("QUORVI_REGISTRY");
    return ruta.isEmpty() ? QStringLiteral("/etc/quorvi/registry.ini") : ruta;
}

// Reads from the default file, whatever file any Registro object uses. The default is returned
// only when the value is missing; a stored empty text comes back empty. Integers come back as
// digits, where LeerCadena would raise.
QString Registro::Leer(const QString& clave, const QString& valor, const QString& defecto) {
    Almacen almacen = Cargar(ArchivoPorDefecto());
    const Valor* v = BuscarValor(BuscarClave(almacen, Normalizar(clave)), valor);
    if (!v)
        return defecto;
    return v->entero ? QString::number(v->numero) : v->texto;
}

bool Registro::AbrirClave(const QString& clave, bool crear) {
    // A leading separator, or no open key, makes the path absolute. Otherwise it continues the
    // open key: with "Software" open, "Quorvi" opens "Software\Quorvi" and "\Quorvi" opens
    // "Quorvi".
    QString ruta = clave.startsWith(kSeparador) || claveActual_.isEmpty()
                       ? Normalizar(clave)
                       : Normalizar(claveActual_ + kSeparador + clave);
    // A key is one line of the file.
    if (ruta.contains(u'\n') || ruta.contains(u'\r'))
        return false;
    Almacen almacen = Cargar(archivo_);
    if (!ExisteEn(almacen, ruta)) {
        if (!crear)
            return false;
        Modificar(archivo_, [&](Almacen& a) {
            // Another program may have created the key between the first look and the lock.
            if (BuscarClave(a, ruta))
                return false;
            ClaveParaEscribir(a, ruta);
            return true;
        });
        // Loaded again so that Ortografia sees the spelling that was really stored.
        almacen = Cargar(archivo_);
    }
    claveActual_ = Ortografia(almacen, ruta);
    return true;
}

void Registro::CerrarClave() { claveActual_.clear(); }

bool Registro::ExisteClave(const QString& clave) const { return ExisteEn(Cargar(archivo_), Normalizar(clave)); }

// Removes the key with everything below it and returns whether anything was removed. The root is
// refused, since every key lies under it. claveActual_ stays as it is even if it pointed there.
bool Registro::BorrarClave(const QString& clave) {
    const QString ruta = Normalizar(clave);
    if (ruta.isEmpty())
        return false;
    bool borrada = false;
    Modificar(archivo_, [&](Almacen& a) {
        const auto antes = a.size();
        std::erase_if(a, [&](const Clave& c) { return EstaDebajo(c.ruta, ruta); });
        borrada = a.size() != antes;
        return borrada;
    });
    return borrada;
}

QStringList Registro::NombresSubclaves(const QString& clave) const {
    const QString ruta = Normalizar(clave);
    // The number of components in ruta is also the index of the component just below it:
    // "Software" has one, and component 1 of "Software\Quorvi\Plataforma" is "Quorvi".
    const qsizetype profundidad = ruta.isEmpty() ? 0 : ruta.count(kSeparador) + 1;
    QStringList nombres;
    for (const Clave& c : Cargar(archivo_)) {
        if (Iguales(c.ruta, ruta) || !EstaDebajo(c.ruta, ruta))
            continue;
        const QString nombre = c.ruta.section(kSeparador, profundidad, profundidad);
        // Several stored keys can share the same child, which is listed once, as first spelled.
        if (!nombres.contains(nombre, Qt::CaseInsensitive))
            nombres << nombre;
    }
    return nombres;
}

bool Registro::ExisteValor(const QString& nombre) const {
    Almacen a = Cargar(archivo_);
    return BuscarValor(BuscarClave(a, claveActual_), nombre) != nullptr;
}

QStringList Registro::NombresValores() const {
    QStringList nombres;
    Almacen a = Cargar(archivo_);
    if (const Clave* c = BuscarClave(a, claveActual_))
        for (const Valor& v : c->valores)
            nombres << v.nombre;
    return nombres;
}

// A missing value gives an empty text, unlike LeerEntero, which raises; use ExisteValor to tell
// missing from empty.
QString Registro::LeerCadena(const QString& nombre) const {
    Almacen a = Cargar(archivo_);
    const Valor* v = BuscarValor(BuscarClave(a, claveActual_), nombre);
    if (!v)
        return {};
    if (v->entero)
        ErrorTipo(nombre, claveActual_, "una cadena");
    return v->texto;
}

qint32 Registro::LeerEntero(const QString& nombre) const {
    Almacen a = Cargar(archivo_);
    const Valor* v = BuscarValor(BuscarClave(a, claveActual_), nombre);
    if (!v)
        throw ErrorRegistro(QStringLiteral("No existe el valor \"%1\" en la clave \"%2\".").arg(nombre, claveActual_));
    if (!v->entero)
        ErrorTipo(nombre, claveActual_, "un entero");
    return v->numero;
}

void Registro::EscribirCadena(const QString& nombre, const QString& valor) {
    Modificar(archivo_, [&](Almacen& a) {
        Clave& c = ClaveParaEscribir(a, claveActual_);
        // An existing value keeps its stored spelling but takes the new type, so a text can
        // replace an integer.
        if (Valor* v = BuscarValor(&c, nombre))
            *v = {v->nombre, false, valor, 0};
        else
            c.valores.push_back({nombre, false, valor, 0});
        return true;
    });
}

void Registro::EscribirEntero(const QString& nombre, qint32 valor) {
    Modificar(archivo_, [&](Almacen& a) {
        Clave& c = ClaveParaEscribir(a, claveActual_);
        if (Valor* v = BuscarValor(&c, nombre))
            *v = {v->nombre, true, {}, valor};
        else
            c.valores.push_back({nombre, true, {}, valor});
        return true;
    });
}

// Looks and writes under a single lock, so when two programs try at once, both get the text of
// whichever came first.
QString Registro::EscribirCadenaSiFalta(const QString& nombre, const QString& valor) {
    QString resultado;
    Modificar(archivo_, [&](Almacen& a) {
        Clave& c = ClaveParaEscribir(a, claveActual_);
        if (const Valor* v = BuscarValor(&c, nombre)) {
            if (v->entero)
                ErrorTipo(nombre, claveActual_, "una cadena");
            resultado = v->texto;
            return false;
        }
        c.valores.push_back({nombre, false, valor, 0});
        resultado = valor;
        return true;
    });
    return resultado;
}

// The key itself stays, even without values, and still counts as existing. The file is rewritten
// only when something was removed.
bool Registro::BorrarValor(const QString& nombre) {
    bool borrado = false;
    Modificar(archivo_, [&](Almacen& a) {
        Clave* c = BuscarClave(a, claveActual_);
        if (!c)
            return false;
        const auto antes = c->valores.size();
        std::erase_if(c->valores, [&](const Valor& v) { return Iguales(v.nombre, nombre); });
        borrado = c->valores.size() != antes;
        return borrado;
    });
    return borrado;
}

}  // namespace plataforma
