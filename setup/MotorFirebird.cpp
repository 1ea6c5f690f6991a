/*
 * Finds out which Firebird engine the machine has and places the suite's UDF library and
 * firebird.conf beside it. ComprobarMotor reads the instance folder from the registry and
 * ClaseDeMotor derives the version from its path; the Debian packages are looked for only when no
 * folder is registered. InstalarArchivosMotor works separately on a given instance and decides on
 * the library by the version text that VersionArchivo finds inside the two files.
 */
#include "setup/MotorFirebird.h"

#include "common/FncQuorvi.h"
#include "platform/Registro.h"
#include "setup/Instalador.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cctype>

namespace actualizacion {

namespace {

const QByteArray kMarcaVersion = QByteArrayLiteral("QUORVI-VERSION:");

struct PaqueteMotor {
    const char* paquete;
    const char* archivo;  // under raiz; "*" is the machine's library folder (usr/lib/<triplet>)
};

// Whether raiz/archivo exists, the library folder tried under every triplet.
bool ExisteArchivoMotor(const QString& raiz, const QString& archivo) {
    const QString base = QDir(raiz).absolutePath();
    if (!archivo.contains(u'*'))
        return QFileInfo::exists(base + u'/' + archivo);
    const QString antes = archivo.section(u'*', 0, 0);
    const QString despues = archivo.section(u'*', 1);
    const QDir bibliotecas(base + u'/' + antes);
    for (const QString& triplete : bibliotecas.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(bibliotecas.filePath(triplete) + despues))
            return true;
    return false;
}

}  // namespace

QString CarpetaInstanciaMotor() { return plataforma::Registro::Leer(kClaveInstanciasMotor, kValorInstanciaMotor); }

QString CarpetaUdfMotor(const QString& instancia) {
    // A folder set in the registry wins over both rules below and is returned as written.
    const QString propia =
        plataforma::Registro::Leer(QStringLiteral("\\Software\\Quorvi\\Plataforma"), QStringLiteral("CarpetaUDF"));
    if (!propia.isEmpty())
        return propia;
    // Debian's engine reads /etc/firebird/3.0/firebird.conf but resolves the
    // shipped "UdfAccess = Restrict UDF" against its root folder.
    if (SinSeparadorFinal(instancia) == QLatin1String("/etc/firebird/3.0"))
        return QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/UDF");
    return SinSeparadorFinal(instancia) + QStringLiteral("/UDF");
}

ClaseMotor ClaseDeMotor(const QString& carpeta) {
    const QString nombre = SinSeparadorFinal(carpeta);
    if (nombre.isEmpty())
        return ClaseMotor::Ninguno;
    // Looks for either spelling anywhere in the path, and the first match in the order below
    // decides: "/etc/firebird/3.0" gives Firebird30.
    const auto tiene = [&](const char* a, const char* b) {
        return nombre.contains(QLatin1String(a)) || nombre.contains(QLatin1String(b));
    };
    if (tiene("1_5", "1.5"))
        return ClaseMotor::Firebird15;
    if (tiene("2_5", "2.5"))
        return ClaseMotor::Firebird25;
    if (tiene("3_0", "3.0"))
        return ClaseMotor::Firebird30;
    return ClaseMotor::Otro;
}

QStringList PaquetesMotorFaltantes(bool servidor, const QString& raiz) {
    // A package with two rows needs both files. If gbak and isql-fb are both missing,
    // firebird3.0-utils is still listed once, because of the contains test in the loop.
    static const PaqueteMotor archivos[] = {
        {"libfbclient2", "usr/lib/*/libfbclient.so.2"},
        {"firebird3.0-server-core", "usr/lib/*/firebird/3.0/plugins/libEngine12.so"},
        {"firebird3.0-utils", "usr/bin/gbak"},
        {"firebird3.0-utils", "usr/bin/isql-fb"},
        {"firebird3.0-server", "usr/sbin/firebird"},
    };
    QStringList faltan;
    for (const PaqueteMotor& p : archivos) {
        const QString paquete = QLatin1String(p.paquete);
        if (!servidor && paquete == QLatin1String("firebird3.0-server"))
            continue;
        if (!faltan.contains(paquete) && !ExisteArchivoMotor(raiz, QLatin1String(p.archivo)))
            faltan << paquete;
    }
    return faltan;
}

QString MensajePaquetesFaltantes(const QStringList& paquetes) {
    return QStringLiteral("Falta el motor de base de datos Firebird 3.0. Instale los paquetes: %1")
        .arg(paquetes.join(QStringLiteral(", ")));
}

// resultado starts as Continuar, so a 3.0 folder, or no folder with the packages present, passes
// without further assignment. A registered folder is judged by its path alone, without looking at
// the packages.
ComprobacionMotor ComprobarMotor(bool servidor) {
    ComprobacionMotor c;
    c.carpeta = CarpetaInstanciaMotor();
    switch (ClaseDeMotor(c.carpeta)) {
    case ClaseMotor::Ninguno: {
        // The engine is Debian's: what an engine installer would bring must be there.
        const QStringList faltan = PaquetesMotorFaltantes(servidor);
        if (!faltan.isEmpty()) {
            c.resultado = ResultadoMotor::Detener;
            c.mensaje = MensajePaquetesFaltantes(faltan);
        }
        break;
    }
    case ClaseMotor::Firebird15: c.resultado = ResultadoMotor::Advertencia; break;
    case ClaseMotor::Firebird25: c.resultado = ResultadoMotor::Conversion; break;
    case ClaseMotor::Firebird30: break;
    case ClaseMotor::Otro: c.resultado = ResultadoMotor::Detener; break;
    }
    return c;
}

std::optional<std::array<int, 4>> VersionArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray datos = f.readAll();
    // The reader's own copy of the mark is in every program that links it:
    // the first mark followed by a version counts.
    for (qsizetype i = datos.indexOf(kMarcaVersion); i >= 0; i = datos.indexOf(kMarcaVersion, i + 1)) {
        const qsizetype inicio = i + kMarcaVersion.size();
        qsizetype fin = inicio;
        // Takes digits and dots up to 40 characters; the limit and the size test keep the scan
        // short and inside the data.
        while (fin < datos.size() && fin - inicio < 40 && (std::isdigit(uchar(datos[fin])) || datos[fin] == '.'))
            ++fin;
        const QList<QByteArray> partes = datos.mid(inicio, fin - inicio).split('.');
        // A mark with no version after it yields a single empty part, so the search goes on to the
        // next mark.
        if (partes.size() != 4)
            continue;
        std::array<int, 4> v{};
        bool ok = true;
        // An empty or overflowing part clears ok, which ends this loop and sends the search to the
        // next mark.
        for (int k = 0; k < 4 && ok; ++k)
            v[k] = partes[k].toInt(&ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

qint64 ValorVersionArchivo(const QString& ruta, bool conCompilacion) {
    const auto v = VersionArchivo(ruta);
    if (!v)
        return 0;
    return qint64((*v)[0]) * 1000000 + qint64((*v)[1]) * 10000 + qint64((*v)[2]) * 100 + (conCompilacion ? (*v)[3] : 0);
}

qint64 ValorVersionUdf(const QString& ruta) {
    const auto v = VersionArchivo(ruta);
    if (!v)
        return 0;
    return qint64((*v)[0]) * 1000000000 + qint64((*v)[1]) * 1000000 + qint64((*v)[2]) * 1000;
}

// With an empty instancia the configuration would go to "/firebird.conf" and, unless CarpetaUDF is
// set, the library to "/UDF", both at the root of the disk.
void InstalarArchivosMotor(const QString& origen, const QString& instancia) {
    const QString carpeta = SinSeparadorFinal(instancia);
    const QString udf = CarpetaUdfMotor(carpeta) + u'/' + kArchivoUdf;
    const QString udfNueva = origen + u'/' + kArchivoUdf;
    // A library not yet installed counts as 0, so the new one is copied. Equal values copy again,
    // which also covers two that differ only in the build number. An older library is skipped
    // without an error.
    if (ValorVersionUdf(udfNueva) >= ValorVersionUdf(udf) && !CopiarElemento(udfNueva, udf))
        throw ErrorInstalacion(kErrorCopiaUdf, mtError);
    // Done even when the library was skipped, and without comparing versions.
    if (!CopiarElemento(origen + u'/' + kArchivoConfiguracionMotor, carpeta + u'/' + kArchivoConfiguracionMotor))
        throw ErrorInstalacion(kErrorCopiaConfiguracion, mtError);
}

}  // namespace actualizacion
