#include "database/demo/TiendaDemo.h"

#include "common/RutasRegistro.h"
#include "database/BasesDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace demo {

namespace {

const QString kMotor = QStringLiteral("SYSDBA");

void Informar(const std::function<void(const QString&)>& avance, const QString& paso) {
    if (avance)
        avance(paso);
}

// The embedded engine's file as the engine's administrator (the tools'
// account; the embedded engine checks no password).
fb::Conexion Embebida(const QString& ruta) { return basedatos::ConexionCuenta({}, ruta, kMotor, {}); }

void Copiar(const QString& origen, const QString& destino) {
    QFile::remove(destino);
    if (!QFile::copy(origen, destino))
        throw plataforma::Error(QStringLiteral("No se pudo copiar %1 a %2.").arg(origen, destino));
}

// What an earlier demo left: its databases and day files, the update
// database, the updater's log and boxes, the PDFs of its output folder.
void BorrarAnterior(const CarpetaDemo& d) {
    QDir(d.BaseDeDatos()).removeRecursively();
    for (const QString& archivo : {d.Actualizacion(), d.carpeta + QStringLiteral("/actualiza.log"),
                                   d.carpeta + QStringLiteral("/mensajes-actualiza.txt")})
        QFile::remove(archivo);
    QDir salida(d.CarpetaSalida());
    for (const QString& pdf : salida.entryList({QStringLiteral("*.pdf")}, QDir::Files))
        salida.remove(pdf);
    if (!QDir().mkpath(d.BaseDeDatos()))
        throw plataforma::Error(QStringLiteral("No se pudo crear la carpeta %1.").arg(d.BaseDeDatos()));
}

// As the installer starts it after the store's creation: hidden, "A", on
// the database files of this machine (the embedded engine), every box
// written to a file and answered with its default button.
void EjecutarActualizador(const CarpetaDemo& d, const QString& programas) {
    const QString actualiza = d.carpeta + QStringLiteral("/Actualiza");
    Copiar(programas + QStringLiteral("/Actualiza"), actualiza);
    Copiar(programas + QStringLiteral("/libZvqEncripta.so"), d.carpeta + QStringLiteral("/libZvqEncripta.so"));
    QProcess p;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    entorno.insert(QStringLiteral("QUORVI_SERVIDOR_LOCAL"), QString());
    entorno.insert(QStringLiteral("QUORVI_REGISTRY"), d.Registro());
    entorno.insert(QStringLiteral("QUORVI_MENSAJES"), d.carpeta + QStringLiteral("/mensajes-actualiza.txt"));
    entorno.remove(QStringLiteral("QUORVI_RESPUESTAS"));
    p.setProcessEnvironment(entorno);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardOutputFile(d.carpeta + QStringLiteral("/actualiza.log"));
    p.start(actualiza, {QStringLiteral("A")});
    if (!p.waitForStarted())
        throw plataforma::Error(QStringLiteral("No se pudo iniciar el actualizador %1.").arg(actualiza));
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw plataforma::Error(QStringLiteral("El actualizador falló (detalle en %1/actualiza.log).").arg(d.carpeta));
    // A box of an unattended run is a failure it reported.
    QFile avisos(d.carpeta + QStringLiteral("/mensajes-actualiza.txt"));
    if (avisos.open(QIODevice::ReadOnly) && avisos.size() > 0)
        throw plataforma::Error(QStringLiteral("El actualizador avisó:\n") + QString::fromUtf8(avisos.readAll()));
}

}  // namespace

QString CarpetaDemo::ArchivoDiario(const QDate& dia) const {
    return BaseDeDatos() + u'/' + kCaja + dia.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".PJQ");
}

bool EsEan13(const QString& codigo) {
    if (codigo.size() != 13)
        return false;
    int suma = 0;
    for (int i = 0; i < 13; ++i) {
        if (codigo[i] < u'0' || codigo[i] > u'9')
            return false;
        if (i < 12)
            suma += (codigo[i].unicode() - u'0') * (i % 2 ? 3 : 1);
    }
    return (10 - suma % 10) % 10 == codigo[12].unicode() - u'0';
}

void SurtirTiendaDemo(fb::Database& db) { fb::Script(db).EjecutarArchivo(QStringLiteral(":/demo/tienda_demo.sql")); }

ResumenDemo LeerResumen(const CarpetaDemo& d) {
    ResumenDemo r;
    {
        fb::Database act;
        act.Open(Embebida(d.Actualizacion()));
        fb::Transaction tr(act, fb::Transaction::Modo::SoloLectura);
        r.ultimoCambio = fb::Contar(act, tr, QStringLiteral("SELECT CAST(MAX(CAMBIO) AS INTEGER) FROM VERSION"));
    }
    fb::Database db;
    db.Open(basedatos::ConexionAdministrador({}, d.BaseTienda()));
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    {
        fb::Query q(db, tr,
                    QStringLiteral("SELECT MAYOR || '.' || MENOR || '.' || VERSION || '.' || CONSTRUCCION, "
                                   "CAST(CAMBIO AS INTEGER) FROM VERSION"));
        q.ExecQuery();
        if (!q.Eof()) {
            r.versionDatos = q.FieldAt(0).AsString();
            r.cambio = q.FieldAt(1).AsInteger();
        }
    }
    r.formatos = fb::Contar(db, tr, QStringLiteral("SELECT COUNT(*) FROM FORMATOS"));
    // Every layout ALMACEN points to (FORMATO_IMPRESION 1000 ... FORMATO_NOTA_CREDITO 1015).
    for (const char* c :
         {"IMPRESION", "ARQUEO", "BONO", "ABONO", "IMPRESIOND", "COTIZACION", "RETIRO_PARCIAL", "DEVOLUCION", "CONTROL",
          "RECIBO_CARTERA", "ANTICIPO_SEPARACION", "SEPARACION_ARTICULOS", "TICKET", "NOTA_CREDITO"})
        r.formatosFaltantes +=
            fb::Contar(db, tr,
                       QStringLiteral("SELECT COUNT(*) FROM ALMACEN A WHERE NOT EXISTS (SELECT 1 FROM "
                                      "FORMATOS F WHERE F.CODIGO = A.FORMATO_%1)")
                           .arg(QLatin1String(c)));
    r.municipios = fb::Contar(db, tr, QStringLiteral("SELECT COUNT(*) FROM CIUDAD"));
    r.unidadesFE = fb::Contar(db, tr, QStringLiteral("SELECT COUNT(*) FROM FEL_UNITS_QUANTITY WHERE FUQ_ACTIVE = 'S'"));
    r.clasificaciones = fb::Contar(db, tr, QStringLiteral("SELECT COUNT(*) FROM CLASIFICACION"));
    r.productos = fb::Contar(db, tr, QStringLiteral("SELECT COUNT(*) FROM PRODUCTO"));
    r.servicios = fb::Contar(db, tr, QStringLiteral("SELECT COUNT(*) FROM SERVICIO"));
    r.clientes = fb::Contar(db, tr, QStringLiteral("SELECT COUNT(*) FROM CLIENTE"));
    r.denominaciones = fb::Contar(db, tr, QStringLiteral("SELECT COUNT(*) FROM DENOMINACION"));
    return r;
}

ResumenDemo CrearDemo(const QString& carpeta, const QString& programas,
                      const std::function<void(const QString&)>& avance) {
    const CarpetaDemo d{QFileInfo(carpeta).absoluteFilePath()};
    if (!QDir().mkpath(d.carpeta))
        throw plataforma::Error(QStringLiteral("No se pudo crear la carpeta %1.").arg(d.carpeta));
    BorrarAnterior(d);
    qputenv("QUORVI_REGISTRY", d.Registro().toUtf8());

    // The store copies its standard catalogs from the common database, so
    // that one comes first.
    Informar(avance, QStringLiteral("Base común %1").arg(d.Comun()));
    basedatos::CrearBaseComun(Embebida(d.Comun()));
    Informar(avance, QStringLiteral("Base de la tienda %1").arg(d.BaseTienda()));
    basedatos::DatosTienda datos;
    datos.almacen = {kAlmacen.toInt(), kNombreTienda, kNitTienda, kVerificacionTienda};
    datos.claveAdministrador = kClaveAdministradorDemo;
    datos.claveCajero = kClaveCajeroDemo;
    datos.rutaComun = d.Comun();
    datos.divisionTerritorial = true;
    basedatos::CrearBaseDatosTienda({}, d.BaseTienda(), datos);
    Informar(avance, QStringLiteral("Plantilla de las cajas %1").arg(d.Plantilla()));
    basedatos::CrearPlantillaCaja(Embebida(d.Plantilla()), {}, true);
    basedatos::CrearBaseActualizacion(Embebida(d.Actualizacion()));

    // The keys the installer writes: the back office on the server machine,
    // then till 01 networked on the same machine, both naming this machine's
    // server as the installer does (the embedded engine or the loopback
    // server, as QUORVI_SERVIDOR_LOCAL says).
    Informar(avance, QStringLiteral("Registro %1").arg(d.Registro()));
    GrabarClaveAdministrador({.Programa = d.carpeta,
                              .BaseDatos = d.BaseDeDatos(),
                              .Servidor = QStringLiteral("127.0.0.1"),
                              .Tipo = QStringLiteral("S"),
                              .Almacen = kAlmacen});
    GrabarClaveCajas({.Programa = d.carpeta,
                      .Tipo = QStringLiteral("C"),
                      .Caja = kCaja,
                      .Almacen = kAlmacen,
                      .BaseDatosServidor = d.carpeta,
                      .Servidor = QStringLiteral("127.0.0.1")});

    Informar(avance, QStringLiteral("Actualizador (Actualiza A)"));
    EjecutarActualizador(d, programas);

    // What a shop enters once it is installed.
    Informar(avance, QStringLiteral("Catálogos de la tienda demo"));
    {
        fb::Database db;
        db.Open(basedatos::ConexionAdministrador({}, d.BaseTienda()));
        SurtirTiendaDemo(db);
        // Till 01 stands installed, as the installer leaves the till it installs.
        basedatos::MarcarCajaInstalada(db, kCaja.toInt());
    }
    return LeerResumen(d);
}

}  // namespace demo
