/*
 * Carries database files from an older Firebird engine to 3.0 by backing them up, replacing the
 * engine and restoring them. AgregarBasesPos and AgregarOtrosProductos fill bases_, an in-memory
 * table with one row per file, which the later steps walk. Preparar needs the old engine still in
 * place; Desinstalar, InstalarMotorNuevo, Restaurar and CrearSeguridad follow in that order.
 * ESTADO carries each file's outcome, first of the backup and, after a reset, of the restore.
 */
#include "setup/ConversionMotor.h"

#include "common/FncQuorvi.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Firebird.h"
#include "platform/Procesos.h"
#include "platform/Registro.h"
#include "platform/Rutas.h"
#include "setup/MotorFirebird.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace actualizacion {

namespace {

// The tools get the account through their own variables.
plataforma::VariablesEntorno Credenciales(const QString& clave) {
    // Firebird's tools read these two variables, which keeps the password out of the command line.
    return {{QStringLiteral("ISC_USER"), kUsuarioMotor}, {QStringLiteral("ISC_PASSWORD"), clave}};
}

// The address of a row's file for the tools: "<server>:<file>", a plain
// path for this machine's embedded engine.
QString Direccion(const QString& servidor, const QString& archivo) {
    return basedatos::RutaConexion(plataforma::ServidorDeRegistro(servidor), archivo);
}

// EjecutarConSalida's text without its "empty" mark.
QString Salida(const QString& texto) { return texto.mid(5); }

// The file name with its extension replaced by ".old".
QString ArchivoAntiguo(const QString& ruta) {
    // completeBaseName drops the last extension only: "/d/a.b.PJQ" becomes "/d/a.b.old".
    const QFileInfo info(ruta);
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".old");
}

QString LeerValor(const QString& clave, const char* valor, const QString& defecto = {}) {
    return plataforma::Registro::Leer(clave, QLatin1String(valor), defecto);
}

// Pads to two digits for the file names: "3" gives "03". A longer code is not cut.
QString CodigoEmpresa(const QString& codigo) { return codigo.trimmed().rightJustified(2, u'0'); }

}  // namespace

// The base class gets the joined text; the separate messages are kept beside it so that a caller
// can still show them one by one.
ErrorMigracion::ErrorMigracion(const QStringList& mensajes)
    : plataforma::Error(mensajes.join(u'\n')),
      mensajes_(mensajes) {}

QString ClaveMotorAnterior() {
    const QString cifrada =
        plataforma::Registro::Leer(QStringLiteral("\\Software\\Quorvi\\Seguridad"), QStringLiteral("SYSDBA25"));
    // An empty setting is not passed to DesEncriptar. A missing value and one that decrypts to
    // nothing both end in the default below.
    const QString clave = cifrada.isEmpty() ? QString() : DesEncriptar(cifrada);
    // The old engine's documented default, as its installer left it.
    return clave.isEmpty() ? QStringLiteral("masterkey") : clave;
}

// The program's own setting wins, then the FIREBIRD variable, then Debian's folder for 3.0.
// InstalarMotorNuevo records the result as the engine in place.
QString InstanciaMotorNuevo() {
    const QString propia = plataforma::Registro::Leer(QStringLiteral("\\Software\\Quorvi\\Plataforma"),
                                                      QStringLiteral("InstanciaMotorNuevo"));
    if (!propia.isEmpty())
        return propia;
    const QString raiz = qEnvironmentVariable("FIREBIRD");
    return raiz.isEmpty() ? QStringLiteral("/etc/firebird/3.0") : raiz;
}

QString NombreMotor(int mayor, int menor) {
    static const std::pair<const char*, const char*> nombres[] = {
        {"10.0", "IB 6.0"}, {"10.1", "FB 1.5"}, {"11.0", "FB 2.0"}, {"11.1", "FB 2.1"}, {"11.2", "FB 2.5"}};
    // The lookup goes by the on-disk structure version: 11 and 2 give "11.2" and so "FB 2.5". A
    // structure outside the table comes back as its number, for example "12.0", which
    // NecesitaConversion does not count as old.
    const QString ods = QStringLiteral("%1.%2").arg(mayor).arg(menor);
    for (const auto& [version, nombre] : nombres)
        if (ods == QLatin1String(version))
            return QLatin1String(nombre);
    return ods;
}

// The match is exact, so the empty text MotorDeBase returns for a file it could not judge means no
// conversion.
bool NecesitaConversion(const QString& motor) {
    return QStringList{QStringLiteral("IB 6.0"), QStringLiteral("FB 1.5"), QStringLiteral("FB 2.0"),
                       QStringLiteral("FB 2.1"), QStringLiteral("FB 2.5")}
        .contains(motor);
}

// Gets the engine in two ways: a file that opens is asked for its structure version, and one
// refused for being too old is recognised by the numbers in the error message. It does not throw
// for engine errors, so a caller cannot tell a wrong password from an unreachable server.
QString MotorDeBase(const QString& servidor, const QString& rutaBase, const QString& usuario, const QString& clave) {
    try {
        fb::Database db;
        db.Open(basedatos::ConexionCuenta(servidor, rutaBase, usuario, clave));
        fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
        tr.StartTransaction();
        fb::Query q(db, tr, QStringLiteral("SELECT MON$ODS_MAJOR, MON$ODS_MINOR FROM MON$DATABASE"));
        q.ExecQuery();
        const QString motor = NombreMotor(q.FieldAt(0).AsInteger(), q.FieldAt(1).AsInteger());
        q.Close();
        tr.Commit();
        return motor;
    } catch (const plataforma::Error& e) {
        // Engine 3.0.2 says "found 11.2, support 12.0"; later 3.0 releases
        // name their own minor structure ("support 12.2").
        static const QRegularExpression antigua(QStringLiteral("found (11\\.2|10\\.0), support 12\\.\\d+"));
        // Both structures give "FB 2.5" here, though NombreMotor calls 10.0 "IB 6.0";
        // NecesitaConversion answers the same for either.
        if (antigua.match(e.Mensaje().toLower()).hasMatch())
            return QStringLiteral("FB 2.5");
        return {};
    }
}

// Builds the names of earlier station files, starting from the day before hoy. They are only
// candidates: the caller must check which exist.
QStringList NombresEstacionAnteriores(const QString& caja, const QDate& hoy) {
    QStringList nombres;
    int d = hoy.day(), m = hoy.month(), a = hoy.year();
    // Each month is walked as if it had 31 days, which saves calendar rules and only adds names of
    // impossible dates. From 15 March the 61 steps take 14 in March, 31 in February and 16 in
    // January, ending at 16 January. From 1 January 2024 the first step gives 31 December 2023,
    // written 311223.
    for (int i = 0; i < 61; ++i) {
        if (--d == 0) {
            d = 31;
            if (--m == 0) {
                m = 12;
                --a;
            }
        }
        nombres << QStringLiteral("%1%2%3%4.PJQ")
                       .arg(caja)
                       .arg(d, 2, 10, QLatin1Char('0'))
                       .arg(m, 2, 10, QLatin1Char('0'))
                       .arg(a % 100, 2, 10, QLatin1Char('0'));
    }
    return nombres;
}

// Finds old servers by walking /proc, the kernel's view of running processes, and returns entries
// such as "fbserver (1234)". An empty list is what lets InstalarMotorNuevo go on.
QStringList ProcesosMotorAnterior() {
    QStringList procesos;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Only the folders with a numeric name are processes; the others hold kernel data.
        bool numero = false;
        pid.toLongLong(&numero);
        if (!numero)
            continue;
        QFile comm(proc.filePath(pid) + QStringLiteral("/comm"));
        // A process can end between the listing and this read, so a failed open is skipped and not
        // reported.
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        // The kernel cuts comm to 15 characters; the longest name looked for has 14, so whole
        // names can be compared.
        const QString nombre = QString::fromUtf8(comm.readAll()).trimmed();
        if (nombre != QLatin1String("fbserver") && nombre != QLatin1String("fb_inet_server") &&
            nombre != QLatin1String("firebird"))
            continue;
        if (nombre == QLatin1String("firebird")) {
            // Debian's 3.0 server is the new engine, not an old one; a
            // process whose program cannot be read is not ours to judge.
            const QString programa = QFileInfo(proc.filePath(pid) + QStringLiteral("/exe")).symLinkTarget();
            if (programa.isEmpty() || programa == QLatin1String("/usr/sbin/firebird"))
                continue;
        }
        procesos << QStringLiteral("%1 (%2)").arg(nombre, pid);
    }
    return procesos;
}

// ---- TConversionMotor ---------------------------------------------------------

TConversionMotor::TConversionMotor(const QString& origen, const QString& instanciaAnterior)
    : ProcesosMotor(&ProcesosMotorAnterior),
      origen_(origen),
      instanciaAnterior_(SinSeparadorFinal(instanciaAnterior)) {
    // RUTA ends in '/' and BASE is the bare file name, so the two joined give the full path. CLAVE
    // is the password for the old engine; the steps after the engine change use ClaveMotor
    // instead. ESTADO is "S" or "N".
    bases_.AddField(QStringLiteral("CODIGO"), datos::ftString, 3);
    bases_.AddField(QStringLiteral("NOMBRE"), datos::ftString, 100);
    bases_.AddField(QStringLiteral("IDENTIDAD"), datos::ftString, 20);
    bases_.AddField(QStringLiteral("SERVIDOR"), datos::ftString, 40);
    bases_.AddField(QStringLiteral("RUTA"), datos::ftString, 255);
    bases_.AddField(QStringLiteral("BASE"), datos::ftString, 255);
    bases_.AddField(QStringLiteral("CLAVE"), datos::ftString, 255);
    bases_.AddField(QStringLiteral("ESTADO"), datos::ftString, 1);
    bases_.AddField(QStringLiteral("DESCRIPCION"), datos::ftString, 100);
    bases_.CreateDataSet();
}

void TConversionMotor::Estado(const QString& texto) const {
    if (OnEstado)
        OnEstado(texto);
}

QString TConversionMotor::Programa(const QString& nombre, const QString& alterno) const {
    const QString propio = instanciaAnterior_ + QStringLiteral("/bin/") + nombre;
    // The old instance's own tool comes first, because the backup has to be made by tools that
    // understand the old files. Without an instance folder, or when the tool is missing or not
    // executable there, alterno is used.
    return !instanciaAnterior_.isEmpty() && QFileInfo(propio).isExecutable() ? propio : alterno;
}

void TConversionMotor::AgregarBase(const QString& codigo, const QString& nombre, const QString& identidad,
                                   const QString& servidor, const QString& archivo, const QString& clave,
                                   const QString& descripcion) {
    // The row keeps the local form of the path, because later steps test and rename the file on
    // this machine.
    const QFileInfo info(plataforma::RutaLocal(archivo));
    bases_.Append();
    bases_.FieldByName(QStringLiteral("CODIGO")).SetAsString(codigo);
    bases_.FieldByName(QStringLiteral("NOMBRE")).SetAsString(nombre);
    bases_.FieldByName(QStringLiteral("IDENTIDAD")).SetAsString(identidad);
    bases_.FieldByName(QStringLiteral("SERVIDOR")).SetAsString(servidor);
    bases_.FieldByName(QStringLiteral("RUTA")).SetAsString(info.path() + u'/');
    bases_.FieldByName(QStringLiteral("BASE")).SetAsString(info.fileName());
    bases_.FieldByName(QStringLiteral("CLAVE")).SetAsString(clave);
    // A file counts as not done until a step proves otherwise.
    bases_.FieldByName(QStringLiteral("ESTADO")).SetAsString(QStringLiteral("N"));
    bases_.FieldByName(QStringLiteral("DESCRIPCION")).SetAsString(descripcion);
    bases_.Post();
}

// Lists the store database and the till's files without asking for their engine version. Both
// parts run when the machine has both programs.
void TConversionMotor::AgregarBasesPos(const ProgramasInstalados& p, const QDate& hoy) {
    const QString clave = ClaveMotorAnterior();
    const QString pos = QStringLiteral("POS");
    if (p.administrador) {
        const QString archivo =
            basedatos::ArchivoBaseTienda(SinSeparadorFinal(p.administracion.BaseDatos), p.administracion.Almacen);
        AgregarBase(pos, QFileInfo(archivo).fileName(), {}, p.administracion.Servidor, archivo, clave,
                    QStringLiteral("Base Administrador"));
    }
    if (p.caja) {
        const QString bases = SinSeparadorFinal(p.estacion.Programa) + QStringLiteral("/BaseDeDatos");
        const QString caja = QStringLiteral("Base Caja");
        // The template is listed without checking that it exists; the dated station files below
        // are listed only when present.
        AgregarBase(pos, QStringLiteral("QVESTPS.PJQ"), {}, kServidorLocal, bases + QStringLiteral("/QVESTPS.PJQ"),
                    clave, caja);
        // The station databases are this machine's files, reached through
        // its own server like today's.
        QStringList estaciones{basedatos::ArchivoBaseCaja(bases, p.estacion.Caja, hoy)};
        for (const QString& nombre : NombresEstacionAnteriores(p.estacion.Caja, hoy))
            estaciones << bases + u'/' + nombre;
        for (const QString& archivo : estaciones)
            if (QFileInfo::exists(archivo))
                AgregarBase(pos, QFileInfo(archivo).fileName(), {}, kServidorLocal, archivo, clave, caja);
    }
}

// Returns false when the general file of accounting or payroll was not listed, either because it
// is absent or because its engine is not old. Raises ErrorMigracion when a product's global
// database cannot be read. Rows added before either outcome stay in bases_.
bool TConversionMotor::AgregarOtrosProductos() {
    bool aceptado = true;
    plataforma::Registro registro;
    // A file of another product is listed when it exists and its engine is older.
    const auto agregarSiAntigua = [&](const QString& codigo, const QString& nombre, const QString& identidad,
                                      const QString& servidor, const QString& archivo, const QString& clave,
                                      const QString& descripcion) {
        // Tested first so that no connection is tried for an absent file. A missing file and one
        // that needs no conversion give the same false.
        if (!QFileInfo::exists(plataforma::RutaLocal(archivo)))
            return false;
        if (!NecesitaConversion(MotorDeBase(plataforma::ServidorDeRegistro(servidor), archivo, kUsuarioMotor, clave)))
            return false;
        AgregarBase(codigo, nombre, identidad, servidor, archivo, clave, descripcion);
        return true;
    };
    // The global database of a product, opened as its administrator; its
    // companies as (code, name, identification).
    struct Empresa {
        QString codigo, nombre, identidad;
    };
    // The companies are copied out and the connection is closed when the lambda ends, so the
    // global file is not held open while the files are probed.
    const auto empresas = [](const QString& servidor, const QString& archivo, const QString& cuenta,
                             const QString& clave, const QString& consulta, const QStringList& mensajes) {
        std::vector<Empresa> lista;
        try {
            fb::Database db;
            db.Open(basedatos::ConexionCuenta(plataforma::ServidorDeRegistro(servidor), archivo, cuenta, clave));
            fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
            tr.StartTransaction();
            fb::Query q(db, tr, consulta);
            q.ExecQuery();
            for (; !q.Eof(); q.Next())
                lista.push_back({q.FieldAt(0).AsString().trimmed(), q.FieldAt(1).AsString().trimmed(),
                                 q.FieldAt(2).AsString().trimmed()});
            q.Close();
            tr.Commit();
        } catch (const plataforma::Error&) {
            // The engine's own message is dropped in favour of the product's fixed texts.
            throw ErrorMigracion(mensajes);
        }
        return lista;
    };
    const auto mensajeGlobal = [](const QString& producto) {
        // A single arg() fills both places marked %1.
        return QStringLiteral(
                   "No fue posible la conexión con la base de datos global de %1.\nRevise el programa %1 y "
                   "repita el proceso de instalación nuevamente")
            .arg(producto);
    };

    if (registro.ExisteClave(kClaveContabilidad)) {
        // Set because the product is installed, even if none of its files gets listed;
        // CrearSeguridad reads it when choosing who receives rights.
        contabilidad_ = true;
        const QString servidor = LeerValor(kClaveContabilidad, "Servidor");
        const QString bases = SinSeparadorFinal(plataforma::RutaLocal(LeerValor(kClaveContabilidad, "Base de datos")));
        const QString archivos = SinSeparadorFinal(plataforma::RutaLocal(LeerValor(kClaveContabilidad, "Archivos")));
        const QString cifrada = LeerValor(kClaveContabilidad, "SYSDBA");
        const QString clave = cifrada.isEmpty() ? QString() : DesEncriptar(cifrada);
        // This file, in the "Base de datos" folder, is opened just to learn the companies. The
        // files to convert are looked for in the "Archivos" folder.
        const std::vector<Empresa> lista = empresas(
            servidor, bases + QStringLiteral("/QuorviBd.ZVQ"),
            basedatos::NombreCuenta(basedatos::CuentaBaseDatos::Administrador), basedatos::ClaveAdministrador(),
            QStringLiteral("SELECT CODIGO, NOMBRE, IDENTIDAD FROM DIRECTOR ORDER BY CODIGO"),
            {QStringLiteral("No es posible la conexión a base de datos."),
             mensajeGlobal(QStringLiteral("Quorvi Norma Internacional"))});
        // Only this file decides the return value. The results for the configuration and company
        // files are ignored, since a company need not have all of them.
        if (!agregarSiAntigua(QStringLiteral("G"), QStringLiteral("Información general"), {}, servidor,
                              archivos + QStringLiteral("/QUORVIBD.ZVQ"), clave, QStringLiteral("Información general")))
            aceptado = false;
        agregarSiAntigua(QStringLiteral("CTL"), QStringLiteral("Configuración general"), {}, servidor,
                         archivos + QStringLiteral("/CSQUORVI.CTL"), clave, QStringLiteral("Configuración general"));
        for (const Empresa& e : lista) {
            const QString nn = CodigoEmpresa(e.codigo);
            // Company "3" looks for QUORVI03BD.ZVQ, QUORVI03CONS.ZVQ, QVAF03AC.ZVQ and
            // QVAF03BZ.ZVQ.
            const std::pair<QString, const char*> archivosEmpresa[] = {
                {QStringLiteral("QUORVI%1BD.ZVQ").arg(nn), "Archivo de contabilidad"},
                {QStringLiteral("QUORVI%1CONS.ZVQ").arg(nn), "Archivo de consolidado NIIF"},
                {QStringLiteral("QVAF%1AC.ZVQ").arg(nn), "Archivo de activos fijos"},
                {QStringLiteral("QVAF%1BZ.ZVQ").arg(nn), "Archivo de buzón de activos fijos"},
            };
            for (const auto& [archivo, descripcion] : archivosEmpresa)
                agregarSiAntigua(nn, e.nombre, e.identidad, servidor, archivos + u'/' + archivo, clave,
                                 QString::fromUtf8(descripcion));
        }
    }

    if (registro.ExisteClave(kClaveNomina)) {
        nomina_ = true;
        const QString servidor = LeerValor(kClaveNomina, "Servidor", QStringLiteral("LocalHost"));
        const QString bases = SinSeparadorFinal(plataforma::RutaLocal(LeerValor(kClaveNomina, "RutaBaseDatos"))) +
                              QStringLiteral("/BaseDeDatos");
        const QString archivos = SinSeparadorFinal(plataforma::RutaLocal(LeerValor(kClaveNomina, "RutaArchivos")));
        const QString cifrada = LeerValor(kClaveNomina, "SYSDBA");
        const QString clave = cifrada.isEmpty() ? QString() : DesEncriptar(cifrada);
        // Unlike accounting, payroll uses one file for both purposes: its companies are read from
        // it and it is then offered for conversion.
        const QString global = bases + QStringLiteral("/QVNOMINA.ZVQ");
        const std::vector<Empresa> lista = empresas(
            servidor, global, basedatos::NombreCuenta(basedatos::CuentaBaseDatos::Nomina), basedatos::ClaveNomina(),
            QStringLiteral("SELECT CODIGO, NOMBRE, IDENTIFICACION FROM INSTALACION ORDER BY CODIGO"),
            {QStringLiteral("No es posible la conexión a base de datos de Quorvi Nomina."),
             mensajeGlobal(QStringLiteral("Quorvi Nomina"))});
        if (!agregarSiAntigua(QStringLiteral("G"), QStringLiteral("Información general Nómina"), {}, servidor, global,
                              clave, QStringLiteral("Información general Nómina")))
            aceptado = false;
        agregarSiAntigua(QStringLiteral("CTL"), QStringLiteral("Configuración general Nómina"), {}, servidor,
                         bases + QStringLiteral("/CSQUORVI.CTL"), clave,
                         QStringLiteral("Configuración general Nómina"));
        for (const Empresa& e : lista) {
            const QString nn = CodigoEmpresa(e.codigo);
            // Company "3" looks for QVNOM03.ZVQ and, below, QVACT03.ZVQ.
            agregarSiAntigua(nn, e.nombre, e.identidad, servidor, archivos + QStringLiteral("/QVNOM%1.ZVQ").arg(nn),
                             clave, QStringLiteral("Archivo de nómina."));
            agregarSiAntigua(nn, e.nombre, e.identidad, servidor, archivos + QStringLiteral("/QVACT%1.ZVQ").arg(nn),
                             clave, QStringLiteral("Archivo de actividades."));
        }
    }

    if (registro.ExisteClave(kClaveInterface)) {
        // Listed as it is: no probe, no check that the file exists.
        const QString servidor = LeerValor(kClaveInterface, "Servidor");
        const QString bases = SinSeparadorFinal(plataforma::RutaLocal(LeerValor(kClaveInterface, "RutaBaseDatos")));
        // The code "POS" makes CrearSeguridad treat this file like the store's own: users are
        // created in it and only the administrator account gets rights.
        AgregarBase(QStringLiteral("POS"), QStringLiteral("QUORVIBRIVA.CJQ"), {}, servidor,
                    bases + QStringLiteral("/QUORVIBRIVA.CJQ"), ClaveMotorAnterior(), QStringLiteral("Base Interface"));
    }
    return aceptado;
}

// Backs up each listed file with the old engine's tools. A failure marks its row "N" and the loop
// goes on, so one call reports on every file; the result is true only when all succeeded, which
// includes an empty list.
bool TConversionMotor::Preparar() {
    // Debian names Firebird's isql "isql-fb", because plain isql belongs to another package there.
    const QString isql = Programa(QStringLiteral("isql"), QStringLiteral("isql-fb"));
    const QString gbak = Programa(QStringLiteral("gbak"), QStringLiteral("gbak"));
    // Removed with its contents on return. If it could not be created, the trigger step is skipped
    // and the backup is still tried.
    QTemporaryDir carpeta;
    const QString script = carpeta.filePath(QStringLiteral("Select.sql"));
    bool todas = true;
    for (bases_.First(); !bases_.Eof(); bases_.Next()) {
        const QString archivo = datos::Texto(bases_, "RUTA") + datos::Texto(bases_, "BASE");
        const QString servidor = datos::Texto(bases_, "SERVIDOR");
        const QString clave = datos::Texto(bases_, "CLAVE");

        Estado(QStringLiteral("Trabajando sobre la seguridad de los archivos..."));
        // The file's connection trigger would refuse SYSDBA's backup; the
        // script names the file only (quotes doubled), never an account.
        QFile f(script);
        // Truncate matters because the same script file is rewritten for each row.
        if (carpeta.isValid() && f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QString ruta = archivo;
            ruta.replace(u'\'', QStringLiteral("''"));
            // A path such as /d/o'x.PJQ is written '/d/o''x.PJQ'. The trigger's inactive state is
            // part of the database and so goes into the backup too.
            f.write(QStringLiteral("CONNECT '%1';\nALTER TRIGGER I_O_CONNECT INACTIVE;\nquit;\n").arg(ruta).toUtf8());
            f.close();
            try {
                // Without -nodbtriggers the connection trigger would fire for isql itself before
                // it could be switched off.
                plataforma::EjecutarConSalida(
                    isql, {QStringLiteral("-q"), QStringLiteral("-i"), script, QStringLiteral("-nodbtriggers")}, {},
                    Credenciales(clave));
            } catch (const plataforma::Error&) {
                // Without isql the backup below tells whether the file can go.
            }
        }

        Estado(QStringLiteral("Preparando datos del archivo %1 para la actualización...")
                   .arg(datos::Texto(bases_, "BASE")));
        QString salida;
        try {
            // The backup sits beside the database with a K added: x.PJQ gives x.PJQK. Restaurar
            // builds the same name, so the two must change together.
            salida = Salida(plataforma::EjecutarConSalida(
                gbak, {QStringLiteral("-b"), Direccion(servidor, archivo), archivo + u'K'}, {}, Credenciales(clave)));
        } catch (const plataforma::Error& e) {
            salida = e.Mensaje();
        }
        // gbak without its verbose option prints nothing on success, so any text counts as
        // failure, even a warning. The file test covers a silent run that left no backup.
        const bool bien = salida.trimmed().isEmpty() && QFileInfo::exists(archivo + u'K');
        bases_.Edit();
        bases_.FieldByName(QStringLiteral("ESTADO")).SetAsString(bien ? QStringLiteral("S") : QStringLiteral("N"));
        bases_.Post();
        todas = todas && bien;
    }
    Estado(QStringLiteral("Proceso de preparación de las bases de datos concluido."));
    return todas;
}

// Returns normally only when the uninstaller exits with 0. The backups must exist by then, since
// the old tools may go with the engine.
void TConversionMotor::Desinstalar() {
    Estado(QStringLiteral("Desinstalando Firebird 2.5..."));
    const QString desinstalador = instanciaAnterior_ + QStringLiteral("/unins000");
    const int codigo = plataforma::EjecutarYEsperar(desinstalador, {QStringLiteral("/VERYSILENT")});
    if (codigo != 0)
        throw plataforma::Error(
            QStringLiteral("No fue posible desinstalar Firebird 2.5 (%1 devolvió %2).").arg(desinstalador).arg(codigo));
}

void TConversionMotor::InstalarMotorNuevo() {
    Estado(QStringLiteral("Instalando Firebird 3.0..."));
    // The warning comes back until no old server is running; there is no other way out of the
    // loop. An unset ProcesosMotor skips the wait.
    while (ProcesosMotor && !ProcesosMotor().isEmpty())
        MensajeDlg(kMotorActivo, {}, mtWarning, mbOK);
    const QString instalador = origen_ + QStringLiteral("/Firebird302");
    // The installer shipped in the source folder is used when it can be executed, and it receives
    // the engine's password through the environment. Otherwise nothing is installed here: the
    // packages must already be present, and missing ones raise an error.
    if (QFileInfo(instalador).isExecutable()) {
        const int codigo = plataforma::EjecutarYEsperar(instalador,
                                                        {QStringLiteral("/VERYSILENT"), QStringLiteral("/SP-"),
                                                         QStringLiteral("/TASK=UseSuperServerTask\\UseGuardianTask")},
                                                        Credenciales(basedatos::ClaveMotor()));
        if (codigo != 0)
            throw plataforma::Error(
                QStringLiteral("No fue posible instalar Firebird 3.0 (el instalador devolvió %1).").arg(codigo));
    } else if (const QStringList faltan = PaquetesMotorFaltantes(true); !faltan.isEmpty()) {
        throw plataforma::Error(MensajePaquetesFaltantes(faltan));
    }
    // The engine now in place is the one the next run must find.
    plataforma::Registro r;
    if (!r.AbrirClave(kClaveInstanciasMotor, true))
        throw plataforma::Error(QStringLiteral("No se pudo registrar la instalación de Firebird 3.0."));
    r.EscribirCadena(kValorInstanciaMotor, InstanciaMotorNuevo());
    // Clears the backup results so that ESTADO can report the restore; a caller that needs them
    // must read them before this call.
    for (bases_.First(); !bases_.Eof(); bases_.Next()) {
        bases_.Edit();
        bases_.FieldByName(QStringLiteral("ESTADO")).SetAsString(QStringLiteral("N"));
        bases_.Post();
    }
}

// Rebuilds each file from its K backup with the new engine, which must already be running when the
// address names a server. The original remains beside it as ".old", and neither it nor the backup
// is deleted here.
void TConversionMotor::Restaurar() {
    const QString clave = basedatos::ClaveMotor();
    for (bases_.First(); !bases_.Eof(); bases_.Next()) {
        const QString archivo = datos::Texto(bases_, "RUTA") + datos::Texto(bases_, "BASE");
        // The old file has to leave its name free, because gbak -c refuses an existing database.
        // QFile::rename does not overwrite, so a missing source or an ".old" file already there
        // skips the row and its ESTADO stays as it was.
        if (!QFile::rename(archivo, ArchivoAntiguo(archivo)))
            continue;
        Estado(QStringLiteral("Restaurando la información - %1").arg(datos::Texto(bases_, "BASE")));
        QString salida;
        try {
            // Plain gbak is called, not Programa's choice, because the restore must use the new
            // engine's tool. The arguments run backup first, database second, the reverse of
            // Preparar.
            salida = Salida(plataforma::EjecutarConSalida(
                QStringLiteral("gbak"),
                {QStringLiteral("-c"), archivo + u'K', Direccion(datos::Texto(bases_, "SERVIDOR"), archivo)}, {},
                Credenciales(clave)));
        } catch (const plataforma::Error& e) {
            salida = e.Mensaje();
        }
        // More lenient than the backup: output that mentions a warning is accepted as a restored
        // file.
        const bool bien = salida.trimmed().isEmpty() || salida.contains(QLatin1String("warning"), Qt::CaseInsensitive);
        bases_.Edit();
        bases_.FieldByName(QStringLiteral("ESTADO")).SetAsString(bien ? QStringLiteral("S") : QStringLiteral("N"));
        bases_.Post();
    }
    Estado(
        QStringLiteral("Proceso de restauración de información finalizado, creando seguridad de las bases de "
                       "datos..."));
}

// Works in two passes over bases_: the first creates the users and the second grants them rights,
// since the accounts should exist before they are named in a grant. Errors are shown one by one
// and do not stop the remaining files.
void TConversionMotor::CrearSeguridad() {
    const QString clave = basedatos::ClaveMotor();
    const QString admon = basedatos::NombreCuenta(basedatos::CuentaBaseDatos::Administrador);
    const QString nomina = basedatos::NombreCuenta(basedatos::CuentaBaseDatos::Nomina);
    const auto mostrar = [](const plataforma::Error& e) { MensajeDlg(e.Mensaje(), {}, mtError, mbOK); };
    for (bases_.First(); !bases_.Eof(); bases_.Next()) {
        // Users are created only through the "POS" rows; files of the other products go straight
        // to the grants.
        if (datos::Texto(bases_, "CODIGO") != QLatin1String("POS"))
            continue;
        try {
            basedatos::CrearUsuariosBaseDatos(plataforma::ServidorDeRegistro(datos::Texto(bases_, "SERVIDOR")),
                                              datos::Texto(bases_, "RUTA") + datos::Texto(bases_, "BASE"),
                                              kUsuarioMotor, clave);
        } catch (const plataforma::Error& e) {
            mostrar(e);
        }
    }
    for (bases_.First(); !bases_.Eof(); bases_.Next()) {
        const QString base = datos::Texto(bases_, "BASE");
        Estado(QStringLiteral("Asignando privilegios a la base de datos %1").arg(base));
        const QString servidor = plataforma::ServidorDeRegistro(datos::Texto(bases_, "SERVIDOR"));
        const QString archivo = datos::Texto(bases_, "RUTA") + base;
        // "POS" files grant to the administrator account alone, the other products' files to the
        // administrator and payroll accounts. If neither product was found, the list stays empty
        // and the row gets no grants.
        QStringList beneficiarios;
        if (datos::Texto(bases_, "CODIGO") == QLatin1String("POS"))
            beneficiarios << admon;
        else if (contabilidad_ || nomina_)
            beneficiarios << admon << nomina;
        for (const QString& b : beneficiarios) {
            try {
                // A refusal can arrive as false or as an exception; both end in an error box.
                if (!basedatos::OtorgarPermisosUsuario(servidor, archivo, kUsuarioMotor, b, clave))
                    MensajeDlg(QStringLiteral("No fue posible asignar los privilegios de %1 en %2.").arg(b, base), {},
                               mtError, mbOK);
            } catch (const plataforma::Error& e) {
                mostrar(e);
            }
        }
    }
    Estado(kPrivilegiosAsignados);
    // The other products keep the engine's password encrypted under "SYSDBA", the value
    // AgregarOtrosProductos reads. After the change of engine it must be the new password, or they
    // would go on using the old one.
    const QString cifrada = Encriptar(clave);
    for (const QString& producto : {kClaveContabilidad, kClaveNomina}) {
        plataforma::Registro r;
        // The key is checked first so that only products already present in the registry get the
        // value.
        if (r.ExisteClave(producto) && r.AbrirClave(producto, false))
            r.EscribirCadena(QStringLiteral("SYSDBA"), cifrada);
    }
}

}  // namespace actualizacion
