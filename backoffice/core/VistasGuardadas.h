#pragma once
// Saved grid views: the files of the layouts a user keeps per menu option in
// <files folder>/Configuraciones, named <UUU><OOOOO><name>.ini (UUU the last
// three digits of the user code, OOOOO the last five of the option, both
// zero-padded; no name for the screen's default layout), and the store that
// writes and reads the registered components' properties.
//
// File format (ours, written and read here only, Latin-1): sections
// "[<component>: TcxPropertiesStoreComponent]" whose first line is "=",
// then "<property path>=<value>" (a dotted path is one key); a property that
// holds an object gets the section "[<component>/<property>: <class>]"
// right after, beginning with "=" too, and objects nested in it deeper
// sections adding "/<property>". Values: integers and colours in decimal,
// floating numbers with '.', both unquoted; identifiers, booleans ("True",
// "False"), sets ("[a,b]") and texts inside double quotes. A save rebuilds
// the file whole; sections are matched without regard to case; a missing
// section or key leaves the current value; a missing file changes nothing.
#include "platform/Error.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace vistas {

inline constexpr char16_t kCarpetaConfiguraciones[] = u"Configuraciones";
inline constexpr char16_t kClaseElementoAlmacen[] = u"TcxPropertiesStoreComponent";
inline const QString kSinConfiguraciones = QStringLiteral("<No hay configuraciones creadas>");
inline const QString kNombreConfiguracionInvalido = QStringLiteral("El nombre de la configuración no es válido.");

// "<UUU><OOOOO>": user 1 and option 231 give "00100231"; 1001 gives "001".
QString PrefijoConfiguracion(int usuario, int opcion);
// <archivos>/Configuraciones.
QString CarpetaConfiguraciones(const QString& archivos);
// The folder's file of the layout nombre (empty: the default layout). Names
// are compared without regard to case: an existing file whose name differs
// only in case is the one given back.
QString ArchivoConfiguracion(const QString& carpeta, const QString& prefijo, const QString& nombre = {});
// The named layouts of the prefix, as the dialog lists them: plain files
// only (no folder, link, hidden or read-only file), the default left out,
// each name from the ninth character upper-cased without its final ".INI",
// in alphabetical order.
QStringList ListarConfiguraciones(const QString& carpeta, const QString& prefijo);
// Whether nombre can be a layout's name: not empty, no path separator, no
// "..", no character a file name cannot hold (control characters and
// <>:"|?*), representable in Latin-1.
bool NombreConfiguracionValido(const QString& nombre);

// ---- Values ------------------------------------------------------------------------------------

QString ValorTexto(const QString& texto);  // also identifiers and sets: quoted
QString ValorBooleano(bool valor);         // "\"True\"" / "\"False\""
QString ValorEntero(qint64 valor);
QString ValorReal(double valor);
// A stored value back: a quoted one as its text; an unquoted one as an
// integer, failing that a floating number, a date-time, else the text.
QVariant LeerValor(const QString& texto);
// An identifier or boolean read back ("True" / "False" any case).
bool EsVerdadero(const QVariant& valor);

// ---- The file ----------------------------------------------------------------------------------

struct TSeccionVista {
    QString nombre;                         // "<component>[/<property>...]: <class>"
    QList<QPair<QString, QString>> lineas;  // key, written value (after the leading "=")
    void Agregar(const QString& clave, const QString& valor) { lineas.append({clave, valor}); }
    // The value of the key (compared without regard to case), null when missing.
    QVariant Valor(const QString& clave) const;
};

class ErrorVistas : public plataforma::Error {
public:
    using plataforma::Error::Error;
};

class TArchivoVistas {
public:
    std::vector<TSeccionVista>& Secciones() { return secciones_; }
    const std::vector<TSeccionVista>& Secciones() const { return secciones_; }
    // The section whose name is "<componente>: ..." (or the exact path for a
    // nested one, "<componente>/<propiedad>"), without regard to case.
    const TSeccionVista* Seccion(const QString& ruta) const;

    // Raises ErrorVistas when the file cannot be written (replaced whole).
    void Grabar(const QString& archivo) const;
    // False (and nothing read) when the file does not exist; raises
    // ErrorVistas when it exists but cannot be read.
    bool Leer(const QString& archivo);

private:
    std::vector<TSeccionVista> secciones_;
};

// ---- The store ---------------------------------------------------------------------------------

// One registered component: writes its sections and reads them back.
class TElementoAlmacen {
public:
    virtual ~TElementoAlmacen() = default;
    virtual QObject* Componente() const = 0;
    virtual void Guardar(std::vector<TSeccionVista>& secciones) const = 0;
    virtual void Cargar(const TArchivoVistas& archivo) = 0;
};

// The properties store of one call: the items in registration order; an
// item whose component was destroyed is dropped.
class TAlmacenPropiedades {
public:
    void Agregar(std::unique_ptr<TElementoAlmacen> elemento);
    int Elementos() const;
    // Rebuilds the file from the items. Raises ErrorVistas.
    void Guardar(const QString& archivo);
    // Loads the file into the items; a missing file changes nothing.
    void Cargar(const QString& archivo);

private:
    void Depurar();
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<TElementoAlmacen>>> elementos_;
};

}  // namespace vistas
