/*
 * Turns a user's screen layouts into small text files and back. The free functions build a
 * layout's path from its prefix and name, list the layouts of a prefix and convert single values
 * to and from text. A save has each registered item append its sections to a TArchivoVistas, which
 * Grabar then writes in one go; a load runs Leer first and then hands the parsed sections to each
 * item. Items are purged of destroyed components before either pass, so no item is asked to work
 * on a dead object.
 */
#include "backoffice/core/VistasGuardadas.h"

#include "platform/Rutas.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vistas {

namespace {

// Pads with zeros and then keeps the rightmost digits, because rightJustified alone does not
// shorten: 7 in three digits gives "007", and 123456 in five gives "23456". The fixed width is
// what lets ListarConfiguraciones cut names at a set position.
QString Relleno(int valor, int digitos) {
    const QString texto = QString::number(valor).rightJustified(digitos, u'0');
    return texto.right(digitos);
}

QString Nativo(const QString& archivo) { return QDir::toNativeSeparators(archivo); }

// The component part of a section name: before ": ".
QString RutaDeSeccion(const QString& nombre) {
    // A name without ": " counts whole as its path, so Seccion can still find it.
    const qsizetype dos = nombre.indexOf(QStringLiteral(": "));
    return dos < 0 ? nombre : nombre.left(dos);
}

}  // namespace

QString PrefijoConfiguracion(int usuario, int opcion) { return Relleno(usuario, 3) + Relleno(opcion, 5); }

QString CarpetaConfiguraciones(const QString& archivos) {
    return plataforma::Ruta({archivos, kCarpetaConfiguraciones});
}

QString ArchivoConfiguracion(const QString& carpeta, const QString& prefijo, const QString& nombre) {
    const QString archivo = prefijo + nombre + QStringLiteral(".ini");
    const QDir dir(carpeta);
    // The directory is searched only when the exact name is missing, which matters on file systems
    // that tell case apart. entryList treats the name as a wildcard pattern, so the comparison
    // below confirms that an entry is really the same name.
    if (!dir.exists(archivo))
        for (const QString& existente :
             dir.entryList({archivo}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            if (existente.compare(archivo, Qt::CaseInsensitive) == 0)
                return dir.filePath(existente);
    return dir.filePath(archivo);
}

QStringList ListarConfiguraciones(const QString& carpeta, const QString& prefijo) {
    QStringList nombres;
    // The default layout is the bare prefix plus the extension; it has no name to show, so the
    // loop skips it.
    const QString defecto = (prefijo + QStringLiteral(".INI")).toUpper();
    const QFileInfoList entradas = QDir(carpeta).entryInfoList(
        {prefijo + QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& e : entradas) {
        // Only plain files (the archive attribute alone): no link, no hidden
        // file, nothing the user cannot change.
        if (!e.isFile() || e.isSymLink() || e.isHidden() || !e.isWritable() ||
            !(e.permissions() & QFileDevice::WriteOwner))
            continue;
        const QString nombre = e.fileName().toUpper();
        if (nombre == defecto || !nombre.endsWith(QStringLiteral(".INI")) || !nombre.startsWith(prefijo.toUpper()))
            continue;
        // Drops the eight prefix characters and the four of ".INI": "00100231VENTAS.INI" has 18
        // characters, so 6 are taken from position 8, giving "VENTAS". A prefix of another length
        // would break this cut.
        nombres << nombre.mid(8, nombre.size() - 8 - 4);
    }
    // Sorted again because the folder order compared names with their extension: "A B.ini" comes
    // before "A.ini" there, while the bare name "A" belongs before "A B".
    nombres.sort();
    return nombres;
}

// An empty name is refused here because ArchivoConfiguracion would take it for the default layout.
// The separators and ".." are refused because the name becomes part of a path.
bool NombreConfiguracionValido(const QString& nombre) {
    if (nombre.trimmed().isEmpty() || nombre.contains(QStringLiteral("..")) || nombre.endsWith(u'.') ||
        nombre.endsWith(u' '))
        return false;
    static const QString prohibidos = QStringLiteral("/\\<>:\"|?*");
    for (const QChar c : nombre)
        if (c.unicode() < 0x20 || c.unicode() > 0xFF || c.unicode() == 0x7F || prohibidos.contains(c))
            return false;
    return true;
}

// ---- Values ------------------------------------------------------------------------------------

QString ValorTexto(const QString& texto) { return u'"' + texto + u'"'; }
QString ValorBooleano(bool valor) { return ValorTexto(valor ? QStringLiteral("True") : QStringLiteral("False")); }
QString ValorEntero(qint64 valor) { return QString::number(valor); }
// Fifteen significant digits without trailing zeros, so 3.0 is written as "3" and LeerValor gives
// it back as an integer; a reader should convert the variant instead of testing its type.
QString ValorReal(double valor) { return QString::number(valor, 'g', 15); }

QVariant LeerValor(const QString& texto) {
    if (texto.size() >= 2 && texto.startsWith(u'"') && texto.endsWith(u'"'))
        return texto.mid(1, texto.size() - 2);
    bool ok = false;
    const qint64 entero = texto.toLongLong(&ok);
    if (ok)
        return entero;
    const double real = texto.toDouble(&ok);
    if (ok)
        return real;
    const QDateTime momento = QDateTime::fromString(texto, Qt::ISODate);
    if (momento.isValid())
        return momento;
    return texto;
}

// A missing key arrives as a null variant, whose text is empty, and so reads as false.
bool EsVerdadero(const QVariant& valor) {
    return valor.toString().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

QVariant TSeccionVista::Valor(const QString& clave) const {
    // With a repeated key the first line wins.
    for (const auto& [k, v] : lineas)
        if (k.compare(clave, Qt::CaseInsensitive) == 0)
            return LeerValor(v);
    return {};
}

// ---- The file ----------------------------------------------------------------------------------

const TSeccionVista* TArchivoVistas::Seccion(const QString& ruta) const {
    // The pointer returned leads into the vector, so it must not be kept across a later Leer or
    // any change to the sections.
    for (const TSeccionVista& s : secciones_)
        if (RutaDeSeccion(s.nombre).compare(ruta, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

void TArchivoVistas::Grabar(const QString& archivo) const {
    QByteArray bytes;
    for (const TSeccionVista& s : secciones_) {
        // Leer passes over the "=" line because its key is empty.
        bytes += '[' + s.nombre.toLatin1() + "]\n=\n";
        for (const auto& [clave, valor] : s.lineas)
            bytes += clave.toLatin1() + '=' + valor.toLatin1() + "\n";
        bytes += "\n";
    }
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // open or a short write leaves the earlier file in place.
    QSaveFile f(archivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ErrorVistas(QStringLiteral("No se pudo grabar el archivo %1: %2").arg(Nativo(archivo), f.errorString()));
}

bool TArchivoVistas::Leer(const QString& archivo) {
    QFile f(archivo);
    if (!f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorVistas(QStringLiteral("No se pudo leer el archivo %1: %2").arg(Nativo(archivo), f.errorString()));
    // Cleared only after the file has opened, so a missing or unreadable file keeps the sections
    // already held.
    secciones_.clear();
    const QByteArray bytes = f.readAll();
    for (QByteArray linea : bytes.split('\n')) {
        if (linea.endsWith('\r'))
            linea.chop(1);
        const QString texto = QString::fromLatin1(linea);
        if (texto.startsWith(u'[') && texto.endsWith(u']')) {
            secciones_.push_back({texto.mid(1, texto.size() - 2), {}});
            continue;
        }
        // The first "=" splits the line, so a value may hold more of them: "a=b=c" gives key "a"
        // and value "b=c". Lines before the first section are dropped, since there is no section
        // to add them to.
        const qsizetype igual = texto.indexOf(u'=');
        if (igual <= 0 || secciones_.empty())
            continue;  // the "=" line that opens each section, blank lines
        secciones_.back().Agregar(texto.left(igual), texto.mid(igual + 1));
    }
    return true;
}

// ---- The store ---------------------------------------------------------------------------------

void TAlmacenPropiedades::Agregar(std::unique_ptr<TElementoAlmacen> elemento) {
    // The component is read before the move; inside one call the item could already have been
    // moved from.
    QObject* componente = elemento->Componente();
    elementos_.emplace_back(componente, std::move(elemento));
}

void TAlmacenPropiedades::Depurar() {
    std::erase_if(elementos_, [](const auto& e) { return e.first.isNull(); });
}

int TAlmacenPropiedades::Elementos() const {
    return int(std::count_if(elementos_.begin(), elementos_.end(), [](const auto& e) { return !e.first.isNull(); }));
}

// The file is written after every item has finished, so an exception from an item leaves the file
// on disk untouched.
void TAlmacenPropiedades::Guardar(const QString& archivo) {
    Depurar();
    TArchivoVistas salida;
    for (const auto& e : elementos_)
        e.second->Guardar(salida.Secciones());
    salida.Grabar(archivo);
}

void TAlmacenPropiedades::Cargar(const QString& archivo) {
    Depurar();
    TArchivoVistas entrada;
    // Returning here keeps the items from being loaded out of an empty set of sections.
    if (!entrada.Leer(archivo))
        return;
    for (const auto& e : elementos_)
        e.second->Cargar(entrada);
}

}  // namespace vistas
