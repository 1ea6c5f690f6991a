/*
 * Carries out a fresh install from a setup folder: copies the programs, lays or creates the
 * databases, writes the registry keys and leaves a desktop entry. Instalar drives it: it
 * normalises and checks the data, tests for a program in use, unpacks the packages and then
 * branches into server, till or client workstation. File copies go through CopiarElemento, and a
 * failed one ends as an ErrorInstalacion raised by Detener, which stops the run without undoing
 * earlier steps. The till queries, the font check and ValorVersion stand outside that path and
 * serve callers directly.
 */
#include "setup/Instalador.h"

#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "database/BasesDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Firebird.h"
#include "platform/Procesos.h"
#include "platform/Registro.h"
#include "platform/Rutas.h"
#include "setup/MotorFirebird.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace actualizacion {

// The extern declarations in the header give this constant and the next external linkage; a
// namespace-level const would otherwise be private to this source.
const QString kSinConexionServidor = QStringLiteral(
    "No se puede conectar a la base de datos del servidor. Considere las siguientes causas e inténtelo de nuevo.\n"
    "- No se encuentra instalado el programa Administrador.\n"
    "- La ruta de base de datos del servidor es erronea.\n"
    "- El nombre del servidor es erroneo.\n"
    "- El código de almacen es erroneo.\n"
    "- Este equipo no se encuentra conectado a una red.");
const QString kProgramaEnUso = QStringLiteral(
    "La instalación no se puede llevar a cabo.\n\n- Verifique que Quorvi POS no este en uso.\n"
    "- Reinicie el equipo e intente nuevamente.\n\nSi el problema persiste contacte a Velmora S.A.");

namespace {

const QString kInstalacionCancelada = QStringLiteral("Instalación cancelada.");

// The files of each package, as the setup folder holds them.
const QStringList kPaqueteComun{QStringLiteral("Actualiza"),      QStringLiteral("libZvqEncripta.so"),
                                QStringLiteral("libDllEmail.so"), QStringLiteral("libSignatureDLL.so"),
                                QStringLiteral("quorvicalc"),     QStringLiteral("dbupdate.aqw")};

// The order is the copy order and the progress order. dbupdate.aqw is in the common package and
// again in admupdate, so it is copied twice.
QStringList PaquetesInstalacion(const DatosInstalacion& d) {
    if (d.EsCaja())
        return {QStringLiteral("admest"), QStringLiteral("admupdate"), QStringLiteral("admgenc"),
                QStringLiteral("admayuda")};
    return {QStringLiteral("admgen"), QStringLiteral("admexe"), QStringLiteral("admupdate"),
            QStringLiteral("admayuda")};
}

// These names must match what ArchivosPaquete returns for admest and admexe, because the in-use
// test and the desktop entry build their paths from them.
QString Programa(const DatosInstalacion& d) {
    return d.EsCaja() ? QStringLiteral("CashDesk") : QStringLiteral("Backroom");
}

// The rename to .bak and back tells a program in use (or a folder that
// cannot be written).
void ComprobarProgramaEnUso(const DatosInstalacion& d) {
    const QString ejecutable = d.carpeta + u'/' + Programa(d);
    // On a first install there is no program yet, so there is nothing to test.
    if (!QFileInfo::exists(ejecutable))
        return;
    const QString copia = ejecutable + QStringLiteral(".bak");
    // A copy left by an earlier attempt would make every rename fail.
    QFile::remove(copia);
    if (!QFile::rename(ejecutable, copia) || !QFile::rename(copia, ejecutable))
        Detener(kProgramaEnUso);
}

// Stops at the first package that fails, showing the code of DesempacarPaquete (1 or 2); packages
// copied before it stay in place. Progress counts packages, not bytes: with four of them avance
// receives 25, 50, 75 and 100, each with the name of the package just finished.
void CopiarPaquetes(const DatosInstalacion& d, const QString& origen, const AvanceInstalacion& avance) {
    const QStringList paquetes = PaquetesInstalacion(d);
    const QString nombre = d.EsCaja() ? kNombreCaja : kNombreAdministrador;
    int hechos = 0;
    for (const QString& p : paquetes) {
        if (const int error = DesempacarPaquete(p, origen, d.carpeta); error != 0)
            Detener(QStringLiteral("Error %1. Error al instalar %2. Instalación cancelada.").arg(error).arg(nombre));
        ++hechos;
        if (avance)
            avance(hechos * 100 / int(paquetes.size()), p);
    }
}

// A database of the same name already in carpetaBases is replaced, since CopiarElemento renames
// the new file over it.
void CopiarBaseEnviada(const QString& origen, const QString& nombre, const QString& carpetaBases) {
    if (!CopiarElemento(origen + u'/' + nombre, carpetaBases + u'/' + nombre))
        Detener(QStringLiteral("No se pudo copiar la base de datos %1 en %2.").arg(nombre, carpetaBases));
}

void CrearAccesoDirecto(const DatosInstalacion& d) {
    const QString carpeta = CarpetaEscritorio();
    const QString nombre = d.EsCaja() ? QStringLiteral("Caja POS") : QStringLiteral("Administrador POS");
    const QString programa = d.carpeta + u'/' + Programa(d);
    // Desktop entries: inside the quoted argument '"', '`', '$' and '\' take
    // a backslash; the value escapes '\' once more; '%' is doubled.
    QString exec = programa;
    // The backslash has to come first: handled later, it would also double the backslashes just
    // put before the other characters.
    for (const QChar c : {u'\\', u'"', u'`', u'$'})
        exec.replace(c, QStringLiteral("\\") + c);
    // Second level of escaping, over the result of the loop. A folder "a$b" becomes "a\$b" in the
    // loop and "a\\$b" here. The percent sign is doubled because a single one starts a field code
    // in Exec.
    exec.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("%%"));
    // The three values go in through one arg call, which substitutes in a single pass; with
    // chained calls, a "%2" or "%3" inside a path would be taken for a placeholder.
    const QString texto = QStringLiteral(
                              "[Desktop Entry]\nType=Application\nName=%1\nExec=\"%2\"\nPath=%3\n"
                              "Terminal=false\n")
                              .arg(nombre, exec, d.carpeta);
    QFile archivo(carpeta + u'/' + nombre + QStringLiteral(".desktop"));
    // The conditions run in order: the folder must exist before the file can be opened, and the
    // file must be open before the write.
    if (!QDir().mkpath(carpeta) || !archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        archivo.write(texto.toUtf8()) < 0)
        Detener(QStringLiteral("No se pudo crear el acceso directo %1 en %2.").arg(nombre, carpeta));
    archivo.close();
    // Adds the owner's execute permission to the bits already set, as several desktops start an
    // entry only when it is executable.
    archivo.setPermissions(archivo.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

// Needs codes already padded and a folder without final separator, as Instalar leaves them. The
// common database is copied first because the store creation receives its path in rutaComun;
// Actualiza runs last, once the store database exists.
void InstalarServidor(const DatosInstalacion& d, const QString& origen) {
    const QString bases = d.carpeta + QStringLiteral("/BaseDeDatos");
    if (!QDir().mkpath(bases))
        Detener(QStringLiteral("Problemas para crear el directorio. Revise la ruta del programa(%1)").arg(bases));
    CopiarBaseEnviada(origen, QStringLiteral("QUORVIXX.ZVQ"), bases);
    GrabarClaveAdministrador({.Programa = d.carpeta,
                              .BaseDatos = bases,
                              .Servidor = kServidorLocal,
                              .Tipo = QStringLiteral("S"),
                              .Almacen = d.codigoAlmacen});
    // Turns any platform or database error into an ErrorInstalacion with the same text and the
    // default warning box, so the caller handles a single kind of stop.
    try {
        basedatos::GenerarClavesFaltantes();
        basedatos::DatosTienda tienda;
        // The number goes into the store's data while the padded text names the file: "07" gives
        // codigo 7 and the file QVADPS07.PJQ.
        tienda.almacen.codigo = d.codigoAlmacen.toInt();
        tienda.almacen.descripcion = d.nombreAlmacen;
        tienda.almacen.identificacion = d.nit;
        tienda.almacen.verificacion = d.digitoVerificacion;
        // The initial period is optional, CamposCompletos does not ask for it; a date that is not
        // valid is passed on as a null QDate.
        tienda.periodoInicial = d.periodoInicial.isValid() ? d.periodoInicial : QDate();
        tienda.claveAdministrador = d.claveAdministrador;
        tienda.claveCajero = d.claveCajero;
        tienda.rutaComun = bases + QStringLiteral("/QUORVIXX.ZVQ");
        basedatos::CrearBaseDatosTienda(plataforma::ServidorLocal(),
                                        basedatos::ArchivoBaseTienda(bases, d.codigoAlmacen), tienda);
    } catch (const plataforma::Error& e) {
        Detener(e.Mensaje());
    }
    // Kept outside the try: ErrorInstalacion derives from plataforma::Error, so the handler above
    // would catch the mtError raised here and raise it again as a warning.
    CorrerActualiza(d.carpeta, QStringLiteral("A"), kInstalacionCancelada);
}

void InstalarCaja(const DatosInstalacion& d, const QString& origen) {
    const QString bases = d.carpeta + QStringLiteral("/BaseDeDatos");
    if (!QDir().mkpath(bases))
        Detener(QStringLiteral("Problemas para crear el directorio. Revise la ruta del programa(%1)").arg(bases));
    // True only for the class Caja with enRed set; a CajaArchivos install ignores enRed.
    const bool enRed = d.EsCajaEnRed();
    // Tipo is "C" for a networked till, "L" for one that works from transfer files and "-" for a
    // local one. The server and its folder are blanked unless the till is networked, so values
    // left over in the data do not reach the registry.
    GrabarClaveCajas({.Programa = d.carpeta,
                      .Tipo = enRed                                       ? QStringLiteral("C")
                              : d.clase == ClaseInstalacion::CajaArchivos ? QStringLiteral("L")
                                                                          : QStringLiteral("-"),
                      .Caja = d.codigoCaja,
                      .Almacen = d.codigoAlmacenCaja,
                      .BaseDatosServidor = enRed ? d.carpetaServidor : QString(),
                      .Servidor = enRed ? d.servidor : QString()});
    // The template and the common database are laid before Actualiza C,
    // which brings the template up to date: without them it has nothing to
    // update and fails.
    CopiarBaseEnviada(origen, QStringLiteral("QVESTPS.PJQ"), bases);
    CopiarBaseEnviada(origen, QStringLiteral("QUORVIXX.ZVQ"), bases);
    CorrerActualiza(d.carpeta, QStringLiteral("C"), kInstalacionCancelada);
}

// The connection as QUORVIADMON to the store database of a till's server.
fb::Conexion ConexionTiendaServidor(const QString& servidor, const QString& carpetaServidor, const QString& almacen) {
    return basedatos::ConexionAdministrador(plataforma::ServidorDeRegistro(servidor),
                                            BaseTiendaServidor(servidor, carpetaServidor, almacen));
}

}  // namespace

// An unknown name gives an empty list, which DesempacarPaquete reports as 2. The caller joins
// these names to the source and target folders, so each one must be relative to the setup folder.
QStringList ArchivosPaquete(const QString& paquete) {
    if (paquete == QLatin1String("admest"))
        return {QStringLiteral("CashDesk")};
    if (paquete == QLatin1String("admexe"))
        return {QStringLiteral("Backroom")};
    if (paquete == QLatin1String("admupdate"))
        return {QStringLiteral("dbupdate.aqw")};
    if (paquete == QLatin1String("admayuda"))
        return {QStringLiteral("Ayuda")};
    if (paquete == QLatin1String("admgen") || paquete == QLatin1String("admgenc"))
        return kPaqueteComun;
    return {};
}

// Each source is checked just before its own copy, not all beforehand, so a result of 1 or 2 can
// leave the earlier files of the package already in carpeta.
int DesempacarPaquete(const QString& paquete, const QString& origen, const QString& carpeta) {
    const QStringList archivos = ArchivosPaquete(paquete);
    if (archivos.isEmpty())
        return 2;
    for (const QString& archivo : archivos) {
        const QString fuente = origen + u'/' + archivo;
        if (!QFileInfo::exists(fuente))
            return 2;
        if (!CopiarElemento(fuente, carpeta + u'/' + archivo))
            return 1;
    }
    return 0;
}

// Both failures end in Detener with mtError: one when EjecutarYEsperar raises, the other when the
// program ends with a code other than 0. The initial -1 is never shown, because the handler does
// not return.
void CorrerActualiza(const QString& carpeta, const QString& argumento, const QString& cierre) {
    int codigo = -1;
    try {
        codigo = plataforma::EjecutarYEsperar(carpeta + QStringLiteral("/Actualiza"), {argumento});
    } catch (const plataforma::Error& e) {
        Detener(QStringLiteral("No fue posible ejecutar Actualiza: %1").arg(e.Mensaje()), mtError);
    }
    if (codigo != 0)
        Detener(QStringLiteral("La actualización de la base de datos no terminó bien (Actualiza %1 devolvió %2). %3")
                    .arg(argumento)
                    .arg(codigo)
                    .arg(cierre),
                mtError);
}

// Calls itself for each entry of a folder. Folders are merged: files in destino that origen lacks
// are left alone, and a failure halfway leaves the entries already copied.
bool CopiarElemento(const QString& origen, const QString& destino) {
    const QFileInfo info(origen);
    if (info.isDir()) {
        if (!QDir().mkpath(destino))
            return false;
        QDirIterator it(origen, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            if (!CopiarElemento(it.filePath(), destino + u'/' + it.fileName()))
                return false;
        }
        return true;
    }
    // A missing source is neither folder nor file and fails here, before a target folder is made
    // for it.
    if (!info.isFile() || !QDir().mkpath(QFileInfo(destino).absolutePath()))
        return false;
    // Written beside and renamed over, so a failed copy keeps the old file.
    const QString temporal = destino + QStringLiteral(".nuevo");
    // QFile::copy does not overwrite, so a temporary file left by an interrupted copy would make
    // this one fail.
    QFile::remove(temporal);
    if (!QFile::copy(origen, temporal))
        return false;
    QFile::setPermissions(temporal, QFile::permissions(origen));
    // QFile::rename refuses a target that exists, so the old file has to go first, and only once
    // the new one is complete beside it.
    QFile::remove(destino);
    return QFile::rename(temporal, destino);
}

// Since this is also a plataforma::Error, a caller that needs Tipo() must catch it before the base
// class.
ErrorInstalacion::ErrorInstalacion(const QString& mensaje, int tipo) : plataforma::Error(mensaje), tipo_(tipo) {}

// Trims, then pads: " 7 " gives "07" and "0" gives "00". Longer codes are not cut, "123" stays as
// it is. Empty text stays empty so that a missing code is not mistaken for the reserved one.
QString RellenarCodigo(const QString& codigo) {
    const QString c = codigo.trimmed();
    return c.isEmpty() ? c : c.rightJustified(2, u'0');
}

bool EsCodigoReservado(const QString& codigo) { return RellenarCodigo(codigo) == QLatin1String("00"); }

// Trims spaces as well, so "/opt/pos// " gives "/opt/pos". The size test keeps a lone separator,
// without which the root would become an empty path.
QString SinSeparadorFinal(const QString& carpeta) {
    QString c = carpeta.trimmed();
    while (c.size() > 1 && (c.endsWith(u'/') || c.endsWith(u'\\')))
        c.chop(1);
    return c;
}

// Codes must be filled and not reserved. Passwords are tested untrimmed, so one made of spaces
// counts as filled. A networked Administrador is the client workstation and is checked on the till
// fields for server, folder and store.
bool CamposCompletos(const DatosInstalacion& d) {
    const auto lleno = [](const QString& s) { return !s.trimmed().isEmpty(); };
    const auto codigo = [&](const QString& s) { return lleno(s) && !EsCodigoReservado(s); };
    switch (d.clase) {
    case ClaseInstalacion::Administrador:
        if (!d.enRed)
            return lleno(d.nit) && lleno(d.digitoVerificacion) && codigo(d.codigoAlmacen) && lleno(d.nombreAlmacen) &&
                   lleno(d.carpeta) && !d.claveAdministrador.isEmpty() && !d.claveCajero.isEmpty();
        return lleno(d.servidor) && lleno(d.carpetaServidor) && codigo(d.codigoAlmacenCaja) && lleno(d.carpeta);
    case ClaseInstalacion::Caja:
        if (d.enRed)
            return lleno(d.servidor) && lleno(d.carpetaServidor) && codigo(d.codigoAlmacenCaja) &&
                   codigo(d.codigoCaja) && lleno(d.carpeta);
        return codigo(d.codigoCaja) && lleno(d.carpeta);
    case ClaseInstalacion::CajaArchivos: return codigo(d.codigoCaja) && lleno(d.carpeta);
    }
    return false;
}

QString CarpetaPredeterminada(ClaseInstalacion clase) {
    return plataforma::PrefijoInstalacion() + (clase == ClaseInstalacion::Administrador
                                                   ? QStringLiteral("/Velmora/Rerurizuvirez Ozidur Ez Arera")
                                                   : QStringLiteral("/Velmora/Caja Voviri De Venta"));
}

// The path is the same whichever server is named; servidor only matters in ConexionTiendaServidor,
// which passes it to the connection. The code is padded here, so callers may give "7" or "07".
QString BaseTiendaServidor(const QString& servidor, const QString& carpetaServidor, const QString& almacen) {
    Q_UNUSED(servidor);
    return basedatos::ArchivoBaseTienda(
        plataforma::RutaLocal(SinSeparadorFinal(carpetaServidor)) + QStringLiteral("/BaseDeDatos"),
        RellenarCodigo(almacen));
}

std::vector<CajaDisponible> CajasDisponibles(const QString& servidor, const QString& carpetaServidor,
                                             const QString& almacen) {
    fb::Database db;
    // Only the opening is translated into the connection message; an error of the query further
    // down leaves this function as it was raised.
    try {
        db.Open(ConexionTiendaServidor(servidor, carpetaServidor, almacen));
    } catch (const plataforma::Error&) {
        Detener(kSinConexionServidor);
    }
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    tr.StartTransaction();
    fb::Query q(db, tr, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM CAJA WHERE INSTALADA = 'N' ORDER BY CODIGO"));
    q.ExecQuery();
    std::vector<CajaDisponible> cajas;
    for (; !q.Eof(); q.Next())
        cajas.push_back({q.FieldByName(QStringLiteral("CODIGO")).AsInteger(),
                         q.FieldByName(QStringLiteral("DESCRIPCION")).AsString()});
    q.Close();
    tr.Commit();
    return cajas;
}

// Failing to open and failing to mark give the same message. Instalar does not call this, so a
// caller that installs a networked till has to do it.
void MarcarCajaInstalada(const QString& servidor, const QString& carpetaServidor, const QString& almacen, int caja) {
    try {
        fb::Database db;
        db.Open(ConexionTiendaServidor(servidor, carpetaServidor, almacen));
        basedatos::MarcarCajaInstalada(db, caja);
    } catch (const plataforma::Error&) {
        Detener(kErrorMarcarCaja);
    }
}

QString CarpetaEscritorio() {
    return plataforma::Registro::Leer(QStringLiteral("\\Software\\Quorvi\\Plataforma"), QStringLiteral("Escritorio"),
                                      plataforma::PrefijoInstalacion() + QStringLiteral("/escritorio"));
}

// Looks in this one folder, so a font installed elsewhere is still listed. It only reports; the
// install does not depend on it.
QStringList FuentesFaltantes() {
    const QString carpeta = QStringLiteral("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/");
    QStringList faltan;
    for (const char* f : {"Roboto-Bold.ttf", "Roboto-Light.ttf", "Roboto-Medium.ttf", "Roboto-Thin.ttf"})
        if (!QFileInfo::exists(carpeta + QLatin1String(f)))
            faltan << QLatin1String(f);
    return faltan;
}

// Only an uppercase 'V' selects the version form. Negative parts are refused, so -1 cannot be
// mistaken for a parsed value.
qint64 ValorVersion(QChar clase, const QString& texto) {
    const bool version = clase == u'V';
    const QStringList partes = texto.trimmed().split(version ? u'.' : u'/');
    if (partes.size() != (version ? 4 : 3))
        return -1;
    std::vector<qint64> n;
    for (const QString& p : partes) {
        bool ok = false;
        // An empty part, as in "1..2.3", does not convert and makes the whole text invalid.
        const qint64 v = p.toLongLong(&ok);
        if (!ok || v < 0)
            return -1;
        n.push_back(v);
    }
    if (version)
        return n[0] * 1000000 + n[1] * 10000 + n[2] * 100 + n[3];
    // "15/03/2024" gives 15 + 728640 + 90 = 728745: a value to compare with others of its kind,
    // not a count of days.
    return n[0] + n[2] * 360 + n[1] * 30;
}

void Instalar(const DatosInstalacion& entrada, const QString& origen, const AvanceInstalacion& avance) {
    // Works on a normalised copy, so the check, the paths and the registry see the same padded
    // codes and clean folders. It comes before CamposCompletos, and nothing on disk has changed if
    // that check fails.
    DatosInstalacion d = entrada;
    d.carpeta = SinSeparadorFinal(d.carpeta);
    d.carpetaServidor = SinSeparadorFinal(d.carpetaServidor);
    d.codigoAlmacen = RellenarCodigo(d.codigoAlmacen);
    d.codigoAlmacenCaja = RellenarCodigo(d.codigoAlmacenCaja);
    d.codigoCaja = RellenarCodigo(d.codigoCaja);
    if (!CamposCompletos(d))
        Detener(QStringLiteral("Faltan datos de la instalación."));
    const QString fuente = origen.isEmpty() ? QCoreApplication::applicationDirPath() : origen;

    // Must come before the packages are copied, since they would replace the program being tested.
    ComprobarProgramaEnUso(d);
    if (!QDir().mkpath(d.carpeta))
        Detener(QStringLiteral("Problemas para crear el directorio. Revise la ruta del programa(%1)").arg(d.carpeta));
    CopiarPaquetes(d, fuente, avance);

    // What is left after server and till is the client workstation: it gets no database of its
    // own, only a key pointing at the server's BaseDeDatos folder.
    if (d.EsServidor())
        InstalarServidor(d, fuente);
    else if (d.EsCaja())
        InstalarCaja(d, fuente);
    else
        GrabarClaveAdministrador({.Programa = d.carpeta,
                                  .BaseDatos = d.carpetaServidor + QStringLiteral("/BaseDeDatos"),
                                  .Servidor = d.servidor,
                                  .Tipo = QStringLiteral("C"),
                                  .Almacen = d.codigoAlmacenCaja});
    // Left for last, so a stop in any earlier step leaves no new desktop entry.
    CrearAccesoDirecto(d);
    // The package copy already reported 100 before the database work; the empty step is what tells
    // this final call apart.
    if (avance)
        avance(100, QString());
}

}  // namespace actualizacion
