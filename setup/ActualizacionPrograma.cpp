/*
 * Replaces the files of an installed back office or till with those of a delivery folder. Both
 * update functions follow the same path: copy the databases to a zip, read the delivered versions,
 * replace the main program if it is older, replace the update file and the common package, then
 * run Actualiza and copy the delivered databases. The back office does that last part only when
 * its server is the local one. Failed steps go to Detener with the text for the user, and progress
 * is told at 25, 50, 75 and 100 per cent.
 */
#include "setup/ActualizacionPrograma.h"

#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "database/BasesDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/ArchivoZip.h"
#include "platform/Firebird.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "setup/MotorFirebird.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace actualizacion {

namespace {

// The file of the folder whose name is nombre in any case (the shipped
// names came from a system that ignores case); nombre itself when none.
QString ArchivoSinMayusculas(const QString& carpeta, const QString& nombre) {
    // entryList treats the name as a wildcard pattern, so each hit is compared again in full.
    // Asking for "DBUPDATE.aqw" finds "dbupdate.aqw"; if several spellings exist, the first in
    // name order wins.
    const QStringList hallados =
        QDir(carpeta).entryList({nombre}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString& h : hallados)
        if (h.compare(nombre, Qt::CaseInsensitive) == 0)
            return carpeta + u'/' + h;
    return carpeta + u'/' + nombre;
}

// A file that must go; false when it is there and cannot be deleted.
bool BorrarSiExiste(const QString& ruta) { return !QFileInfo::exists(ruta) || QFile::remove(ruta); }

void CopiaPrevia(const QString& programa, const QString& zip) {
    try {
        // The old zip goes before the new one is made. If it cannot be deleted, the throw lands in
        // the handler below, so the user gets the same message as for a failed copy.
        if (QFileInfo::exists(zip) && !QFile::remove(zip))
            throw plataforma::Error(QStringLiteral("la copia anterior no se puede borrar"));
        plataforma::CrearZipCarpeta(programa + QStringLiteral("/BaseDeDatos"), zip);
    } catch (const plataforma::Error&) {
        Detener(kFalloCopiaPrevia, mtCustom);
    }
}

// "No fue posible eliminar el archivo <nombre>. Posiblemente se encuentre en uso."
void BorrarArchivo(const QString& ruta, const QString& nombre) {
    // A file that is already missing is fine here, unlike in BorrarObligatorio.
    if (!BorrarSiExiste(ruta))
        Detener(QStringLiteral("No fue posible eliminar el archivo %1. Posiblemente se encuentre en uso.").arg(nombre),
                mtInformation);
}

// An executable to replace: a missing one needs no deleting.
void BorrarEjecutable(const QString& ruta, const QString& mensaje) {
    if (!BorrarSiExiste(ruta))
        Detener(mensaje, mtInformation);
}

void BorrarObligatorio(const QString& ruta, const QString& mensaje) {
    // A file that should be there and is not counts as not deleted.
    if (!QFileInfo::exists(ruta) || !QFile::remove(ruta))
        Detener(mensaje, mtInformation);
}

void Desempacar(const QString& paquete, const QString& origen, const QString& carpeta, const QString& nombre,
                const QString& separacion = QStringLiteral(" ")) {
    // Any result other than 0 is an error number and becomes part of the message: 5 with the
    // default separation starts "Error 5. Error al actualizar". The separation and the name are
    // filled in by one arg call, so a percent sign in either is not taken for another place to
    // fill.
    if (const int error = DesempacarPaquete(paquete, origen, carpeta); error != 0)
        Detener(QStringLiteral("Error %1.%2Error al actualizar %3. Actualización cancelada.")
                    .arg(error)
                    .arg(separacion, nombre),
                mtWarning);
}

void Avanzar(const AvanceInstalacion& avance, int porcentaje, const QString& paso) {
    if (avance)
        avance(porcentaje, paso);
}

void ReemplazarBase(const QString& origen, const QString& nombre, const QString& carpeta) {
    if (!CopiarElemento(origen + u'/' + nombre, carpeta + u'/' + nombre))
        Detener(QStringLiteral("No se pudo copiar la base de datos %1 en %2.").arg(nombre, carpeta), mtError);
}

// The update file and the common package, as both programs replace them
// (50 and 75 per cent); nombreUpdate is how the message spells the file.
void ActualizarComunes(const QString& programa, const QString& origen, const QMap<QString, qint64>& versiones,
                       const QString& nombreUpdate, const QString& paqueteComun, const QString& nombre,
                       const AvanceInstalacion& avance) {
    // The update file is replaced on every run without comparing versions, and it has to be there
    // beforehand: a missing one is reported as not deleted. It goes first so that admupdate can
    // put the new one in its place.
    BorrarObligatorio(
        ArchivoSinMayusculas(programa, QStringLiteral("DBUPDATE.aqw")),
        QStringLiteral("No fue posible eliminar el archivo (%1). Posiblemente se encuentre en uso.").arg(nombreUpdate));
    Desempacar(QStringLiteral("admupdate"), origen, programa, nombre);
    Avanzar(avance, 50, QStringLiteral("admupdate"));
    // The version of Actualiza decides for the whole common package. The 75 per cent step is told
    // even when nothing had to be unpacked.
    if (EsMasAntiguo(programa, QStringLiteral("Actualiza"), versiones))
        Desempacar(paqueteComun, origen, programa, nombre);
    Avanzar(avance, 75, paqueteComun);
}

}  // namespace

ProgramasInstalados LeerProgramasInstalados() {
    ProgramasInstalados p;
    p.administracion = LeerRutasPos();
    // A program counts as installed when its registry data gives a program folder. Both may be
    // true on one machine.
    p.administrador = !p.administracion.Programa.isEmpty();
    p.estacion = LeerRegRutas(plataforma::Hoy());
    p.caja = !p.estacion.Programa.isEmpty();
    return p;
}

QMap<QString, qint64> LeerVersionesEnviadas(const QString& archivo) {
    QMap<QString, qint64> versiones;
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return versiones;
    QTextStream texto(&f);
    while (!texto.atEnd()) {
        const QString linea = texto.readLine().trimmed();
        const qsizetype guion = linea.indexOf(u'-');
        // A hyphen at position 2 or later leaves at least one character for the name after the
        // leading one; a line without a hyphen gives -1 and is skipped too.
        if (linea.size() < 3 || guion < 2)
            continue;
        const qint64 valor = ValorVersion(linea[0], linea.mid(guion + 1));
        // For a line "XBackroom-1.2" the hyphen is at 9: the key is "backroom", and ValorVersion
        // gets 'X' and "1.2". The first hyphen ends the name, so a listed name cannot contain one.
        // A negative value leaves the name out of the map, and a repeated name keeps its last
        // value.
        if (valor >= 0)
            versiones.insert(linea.mid(1, guion - 1).trimmed().toLower(), valor);
    }
    return versiones;
}

bool EsMasAntiguo(const QString& carpeta, const QString& nombre, const QMap<QString, qint64>& versiones) {
    const auto entrada = versiones.constFind(nombre.toLower());
    // A name the list does not carry counts as older, so the file is replaced rather than left in
    // doubt.
    if (entrada == versiones.cend())
        return true;
    // Strictly older: an installed file of the same version stays.
    return ValorVersionArchivo(ArchivoSinMayusculas(carpeta, nombre), true) < *entrada;
}

QString ArchivoCopiaAdministrador(const QString& programa) {
    // The zip lands beside the program folder: "/opt/pos/admin" gives "/opt/pos/CopiaAdmin.zip".
    // The final separator must be removed first, or absolutePath would return the program folder
    // itself.
    return QFileInfo(SinSeparadorFinal(programa)).absolutePath() + QStringLiteral("/CopiaAdmin.zip");
}

QString ArchivoCopiaCaja(const QString& programa, const QString& caja) {
    // The till's identifier is part of the name, so "2" gives CopiaCaja2.zip and tills installed
    // under one parent folder keep separate copies.
    return QFileInfo(SinSeparadorFinal(programa)).absolutePath() + QStringLiteral("/CopiaCaja") + caja +
           QStringLiteral(".zip");
}

void ActualizarAdministrador(const ProgramasInstalados& p, const QString& origen, const AvanceInstalacion& avance) {
    const QString programa = SinSeparadorFinal(p.administracion.Programa);
    // Made first, while the installed files and databases are still as they were.
    CopiaPrevia(programa, ArchivoCopiaAdministrador(programa));
    const QMap<QString, qint64> versiones = LeerVersionesEnviadas(origen + QStringLiteral("/Version.txt"));

    // Manuals of earlier versions.
    const std::pair<const char*, const char*> manuales[] = {
        {"Manual Administrador POS - Versión 3_0.pdf", "Manual Administrador POS"},
        {"Manual Caja POS - Version 3_0.pdf", "Manual Caja POS"},
        {"BaseMovimientoDetalladoVentas.pdf", "BaseMovimientoDetalladoVentas"},
        {"Calculo de auto retención de CREE.pdf", "Calculo de auto retención de CREE"},
        {"Manual Administrador Pos.pdf", "Manual Administrador POS"},
        {"Manual Caja Pos.pdf", "Manual Caja POS"},
    };
    // The first text of each pair is the file to look for, in any case, and the second is the name
    // shown to the user. The accented names are UTF-8 in the source, hence fromUtf8. Manuals that
    // are not there are passed over.
    for (const auto& [archivo, nombre] : manuales)
        BorrarArchivo(ArchivoSinMayusculas(programa, QString::fromUtf8(archivo)), QString::fromUtf8(nombre));

    if (EsMasAntiguo(programa, QStringLiteral("Backroom"), versiones)) {
        BorrarEjecutable(ArchivoSinMayusculas(programa, QStringLiteral("Backroom")),
                         QStringLiteral("No fue posible eliminar el archivo ejecutable (Backroom). Posiblemente se "
                                        "encuentre en uso."));
        Desempacar(QStringLiteral("admexe"), origen, programa, kNombreAdministrador);
    }
    Avanzar(avance, 25, QStringLiteral("admexe"));
    ActualizarComunes(programa, origen, versiones, QStringLiteral("DBUPDATE.aqw"), QStringLiteral("admgen"),
                      kNombreAdministrador, avance);
    // The help package has no version check in the back office and is unpacked on every run.
    Desempacar(QStringLiteral("admayuda"), origen, programa, kNombreAdministrador, QStringLiteral("  "));

    // With a server elsewhere, the program files are replaced but no database is touched from this
    // machine.
    if (p.administracion.Servidor.trimmed() == kServidorLocal) {
        // This must follow ActualizarComunes, which has just put the new dbupdate.aqw in place;
        // run earlier, Actualiza would work from the old list of changes.
        CorrerActualiza(programa, QStringLiteral("A"), QStringLiteral("Actualización cancelada."));
        const QString bases = SinSeparadorFinal(p.administracion.BaseDatos);
        // The delivered file has to be in the database folder before the catalogues are copied,
        // since CopiarCatalogosEstandar is given its path there.
        ReemplazarBase(origen, QStringLiteral("QUORVIXX.ZVQ"), bases);
        try {
            // The same server value serves both the connection to the store database and the path
            // of the catalogue file, so both are reached in the same way.
            const QString servidor = plataforma::ServidorDeRegistro(p.administracion.Servidor);
            fb::Database db;
            db.Open(basedatos::ConexionAdministrador(servidor,
                                                     basedatos::ArchivoBaseTienda(bases, p.administracion.Almacen)));
            basedatos::CopiarCatalogosEstandar(
                db, basedatos::RutaConexion(servidor, bases + QStringLiteral("/QUORVIXX.ZVQ")),
                basedatos::ClaveAdministrador(), true);
            db.Close();
        } catch (const plataforma::Error& e) {
            Detener(QStringLiteral("No se pudieron cargar los catálogos estándar de facturación electrónica: %1")
                        .arg(e.Mensaje()),
                    mtError);
        }
    }
    Avanzar(avance, 100, QString());
}

void ActualizarCaja(const ProgramasInstalados& p, const QString& origen, const AvanceInstalacion& avance) {
    const QString programa = SinSeparadorFinal(p.estacion.Programa);
    CopiaPrevia(programa, ArchivoCopiaCaja(programa, p.estacion.Caja));
    const QMap<QString, qint64> versiones = LeerVersionesEnviadas(origen + QStringLiteral("/Version.txt"));
    // The old manual, the executable and the help page are handled together: when CashDesk is not
    // older than the delivery, none of the three is touched. The back office, by contrast, removes
    // its manuals and renews its help every time.
    if (EsMasAntiguo(programa, QStringLiteral("CashDesk"), versiones)) {
        BorrarArchivo(ArchivoSinMayusculas(programa, QStringLiteral("Manual Caja Pos.pdf")),
                      QStringLiteral("Manual Caja POS"));
        BorrarEjecutable(ArchivoSinMayusculas(programa, QStringLiteral("CashDesk")),
                         QStringLiteral("No fue posible eliminar el archivo ejecutable (CashDesk). Posiblemente se "
                                        "encuentre en uso."));
        Desempacar(QStringLiteral("admest"), origen, programa, kNombreCaja);
        // The till's help page goes with its program.
        Desempacar(QStringLiteral("admayuda"), origen, programa, kNombreCaja);
    }
    Avanzar(avance, 25, QStringLiteral("admest"));
    // The file name given here affects only the spelling in the message; the file itself is found
    // in any case. The till has its own common package, admgenc.
    ActualizarComunes(programa, origen, versiones, QStringLiteral("DBUPDATE.AQW"), QStringLiteral("admgenc"),
                      kNombreCaja, avance);
    CorrerActualiza(programa, QStringLiteral("C"), QStringLiteral("Actualización cancelada."));
    const QString bases = programa + QStringLiteral("/BaseDeDatos");
    // Both delivered databases are copied after Actualiza has finished, so that run does not alter
    // the new copies. Unlike the back office, the till does this without looking at the server.
    ReemplazarBase(origen, QStringLiteral("QVESTPS.PJQ"), bases);
    ReemplazarBase(origen, QStringLiteral("QUORVIXX.ZVQ"), bases);
    Avanzar(avance, 100, QString());
}

}  // namespace actualizacion
