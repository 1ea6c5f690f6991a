// The store database of an installation: accounts, scripts, seed rows,
// numbered changes and the completion, in one routine that either leaves a
// complete database or no file at all.
#include "database/BasesDatos.h"

#include "common/FncQuorvi.h"
#include "database/BasesDatosDetalle.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/FirebirdScript.h"
#include "platform/Reloj.h"

#include <QFileInfo>

namespace basedatos {

using namespace detalle;

namespace {

const QString kAdministrador = QStringLiteral("QUORVIADMON");
const QString kMotor = QStringLiteral("SYSDBA");
constexpr int kLargoClaveUsuario = 100;  // USUARIO.CLAVE

// Runs the scripts of the folder's sql/ in order. Every one of them is part
// of the store database: a missing file stops the creation (fb::Error naming
// it), it is never skipped.
void EjecutarScripts(fb::Database& db, const QString& carpeta, std::initializer_list<const char*> nombres) {
    for (const char* nombre : nombres)
        fb::Script(db).EjecutarArchivo(carpeta + QStringLiteral("/sql/%1.sql").arg(QLatin1String(nombre)));
}

// A user's password as USUARIO.CLAVE keeps it: enciphered, never empty, so
// that no login can get in with an empty password.
QString ClaveUsuario(const QString& clave, const QString& usuario) {
    if (clave.isEmpty())
        throw fb::Error(QStringLiteral("La clave del usuario %1 no puede quedar vacía.").arg(usuario));
    return CifrarClave(clave, QStringLiteral("del usuario %1").arg(usuario), kLargoClaveUsuario);
}

// Runs one statement with its parameters in a transaction committed at once.
void EjecutarYConfirmar(fb::Database& db, const QString& sql, const QVariantMap& parametros = {}) {
    fb::Transaction tr(db);
    fb::Ejecutar(db, tr, sql, parametros);
    tr.Commit();
}

void DatosPropios(fb::Database& db, const DatosTienda& datos, const QString& claveAdministrador) {
    EjecutarYConfirmar(db, QStringLiteral("UPDATE USUARIO SET CLAVE = :CLAVE WHERE CODIGO = 1"),
                       {{QStringLiteral("CLAVE"), claveAdministrador}});
    InsertarAlmacen(db, datos.almacen);
    const QDate periodo = datos.periodoInicial.isValid() ? datos.periodoInicial : plataforma::Hoy();
    EjecutarYConfirmar(db, QStringLiteral("UPDATE PARAMETROS_GENERALES SET PERIODO_INICIAL = :PERIODO"),
                       {{QStringLiteral("PERIODO"), periodo}});
}

// The defaults the store gets once the database is up to date: its layouts,
// roundings, a first shift, cashier and till, and the menu without the
// options this edition leaves out. One statement per transaction.
void Completar(fb::Database& db, const DatosTienda& datos, const QString& claveCajero) {
    EjecutarYConfirmar(
        db,
        QStringLiteral("UPDATE ALMACEN SET FORMATO_IMPRESION = 1000, FORMATO_ARQUEO = 1001, FORMATO_BONO = 1002, "
                       "FORMATO_ABONO = 1003, FORMATO_IMPRESIOND = 1004, FORMATO_COTIZACION = 1005, "
                       "FORMATO_RETIRO_PARCIAL = 1007, FORMATO_DEVOLUCION = 1008, FORMATO_CONTROL = 1009, "
                       "FORMATO_RECIBO_CARTERA = 1011, FORMATO_ANTICIPO_SEPARACION = 1012, "
                       "FORMATO_SEPARACION_ARTICULOS = 1013, FORMATO_TICKET = 1014, FORMATO_NOTA_CREDITO = 1015, "
                       "FORMA_TABLA_FIN = 1, MANEJA_CARTERA = 'S', CONSECUTIVOXPARTES = 'S', "
                       "CONSECUTIVOXPARTESD = 'S', NUMERO_DEC_CANTIDAD = 0, NUMERO_DEC_VALORES = 0, "
                       "NUM_DEC_CANTIDAD_INV = 0, NUM_DEC_VALORES_INV = 0, CLIENTE_OBLIGATORIO = 'S', "
                       "SINCRONIZAMD = 'S' WHERE CODIGO = :CODIGO"),
        {{QStringLiteral("CODIGO"), datos.almacen.codigo}});
    EjecutarYConfirmar(
        db, QStringLiteral("UPDATE PARAMETROS_GENERALES SET REDONDEO_VENTA = 2, REDONDEO_DESCUENTO = 2, "
                           "REDONDEO_IVA = 2, REDONDEO_CONSUMO = 2, REDONDEO_RETEICA = 2, REDONDEO_RETEIVA = 2, "
                           "REDONDEO_RETEFUENTE = 2, REDONDEO_DTOS = 2, REDONDEO_CREE = 2"));
    // Times of day only: the date part is the day count's origin.
    EjecutarYConfirmar(db, QStringLiteral("INSERT INTO TURNO (CODIGO, NOMBRE, HORA_INICIAL, HORA_FINAL) "
                                          "VALUES (1, 'TURNO', '1899-12-30 07:00:00', '1899-12-30 19:00:00')"));
    EjecutarYConfirmar(
        db,
        QStringLiteral("INSERT INTO USUARIO (CODIGO, IDENTIFICACION, CLASE, USUARIO, CLAVE, NOMBRES, APELLIDOS, "
                       "CARGO) VALUES (2, '2', 'C', 'CAJERO', :CLAVE, 'CAJERO', 'CAJERO', 'Cajero')"),
        {{QStringLiteral("CLAVE"), claveCajero}});
    EjecutarYConfirmar(db, QStringLiteral("INSERT INTO CAJA (CODIGO, DESCRIPCION) VALUES (1, 'CAJA')"));
    // Donation foundations, currencies and customer-payment export.
    const QString opciones = QStringLiteral("(4239, 4240, 5233)");
    EjecutarYConfirmar(db, QStringLiteral("DELETE FROM MENUUSR WHERE NUMERO_OPCION IN %1").arg(opciones));
    EjecutarYConfirmar(db, QStringLiteral("DELETE FROM MENUPRINCIPAL WHERE NUMERO_OPCION IN %1").arg(opciones));
}

// The complete creation on a file that exists and is empty.
void Construir(const QString& servidor, const QString& rutaBase, const DatosTienda& datos, const QString& carpeta,
               const AvanceTienda& avance, const QString& claveAdministrador, const QString& claveCajero) {
    const std::vector<CambioNumerado> cambios = LeerCambios(carpeta);
    const QString claveMotor = ClaveMotor();
    const QString claveCuenta = ClaveAdministrador();
    const fb::Conexion motor = ConexionMotor(servidor, rutaBase);
    auto informar = [&avance](PasoTienda paso, int porcentaje, fb::Database& db) {
        if (avance)
            avance(paso, porcentaje, db);
    };

    fb::Database sys;
    sys.Open(motor);
    informar(PasoTienda::Cuentas, 25, sys);
    // The embedded engine checks no password, and the database it made as
    // QUORVIADMON is already that account's own: only a server needs the
    // accounts and the rights.
    if (!servidor.isEmpty()) {
        if (claveCuenta.isEmpty())
            throw fb::Error(QStringLiteral("Falta la clave de la cuenta %1 en la configuración de la instalación.")
                                .arg(kAdministrador));
        if (!VerificarUsuarioServidor(servidor, kAdministrador, claveCuenta))
            CrearUsuariosBaseDatos(servidor, rutaBase, kMotor, claveMotor);
        if (!OtorgarPermisosUsuario(servidor, rutaBase, kMotor, kAdministrador, claveMotor))
            throw fb::Error(QStringLiteral("No se pudieron otorgar los permisos de la cuenta %1.").arg(kAdministrador));
    }
    EjecutarScripts(sys, carpeta, {"excepcion_permiso"});
    sys.Close();

    // The schema belongs to the account every program connects with.
    fb::Database db;
    db.Open(ConexionCuenta(servidor, rutaBase, kAdministrador, claveCuenta));
    informar(PasoTienda::Esquema, 50, db);
    EjecutarScripts(db, carpeta, {"funciones", "tablas"});
    AsegurarVersion(db);
    // The changes come before the procedures and triggers, which use their
    // columns, and before the seed rows, which take the defaults of the
    // columns they add.
    informar(PasoTienda::Cambios, 55, db);
    AplicarCambios(db, cambios, kTienda, true);
    informar(PasoTienda::Complementos, 65, db);
    EjecutarScripts(db, carpeta, {"procedimientos", "objetos", "consultas"});
    informar(PasoTienda::Datos, 70, db);
    EjecutarScripts(db, carpeta, {"datos", "formatos_inventario", "formatos_sugeridos", "menu"});
    DatosPropios(db, datos, claveAdministrador);
    if (datos.divisionTerritorial)
        CrearDivisionTerritorial(db, carpeta);
    db.Close();

    sys.Open(motor);
    informar(PasoTienda::Completar, 75, sys);
    Completar(sys, datos, claveCajero);
    CopiarCatalogosEstandar(sys, RutaConexion(servidor, datos.rutaComun), claveCuenta, false);
    // Granted once every table, view and procedure exists: granted on the
    // empty database, as the accounts' creation does, it gives nothing.
    informar(PasoTienda::Permisos, 90, sys);
    sys.Close();
    OtorgarPermisosPublico(servidor, rutaBase, kMotor, claveMotor);
    sys.Open(ConexionCuenta(servidor, rutaBase, kMotor, claveMotor, 1));
    sys.Close();
}

// The installer's report of a failed creation, with the engine's codes.
// Anything else that stops the creation (a failed allocation) is reported
// with its own text, so the half-made file is always taken away.
fb::Error ErrorCreacion(const std::exception& e) {
    const auto* propio = dynamic_cast<const plataforma::Error*>(&e);
    const QString texto = QStringLiteral("Error en la creación de la base de datos: ") +
                          (propio ? propio->Mensaje() : QString::fromUtf8(e.what()));
    if (const auto* f = dynamic_cast<const fb::Error*>(&e))
        return fb::Error(texto, *f);
    return fb::Error(texto);
}

}  // namespace

void CrearBaseDatosTienda(const QString& servidor, const QString& rutaBase, const DatosTienda& datos,
                          const QString& carpeta, const AvanceTienda& avance) {
    const QString archivo = ArchivoLocal(RutaConexion(servidor, rutaBase));
    const auto existente = [&rutaBase] {
        return ArchivoExistente(rutaBase, QStringLiteral("No se borró el archivo %1").arg(rutaBase));
    };
    if (!archivo.isEmpty() && QFileInfo::exists(archivo))
        throw existente();
    QString claveAdministrador, claveCajero;
    try {
        ValidarAlmacen(datos.almacen);
        if (datos.rutaComun.isEmpty())
            throw fb::Error(QStringLiteral("Falta la ruta de la base de datos común QUORVIXX.ZVQ."));
        claveAdministrador = ClaveUsuario(datos.claveAdministrador, QStringLiteral("ADMINISTRADOR"));
        claveCajero = ClaveUsuario(datos.claveCajero, QStringLiteral("CAJERO"));
    } catch (const std::exception& e) {
        throw ErrorCreacion(e);
    }

    // With the embedded engine the grant of CREATE DATABASE goes to the
    // engine's security database, which a running server holds locked; the
    // file is made by its owner-to-be instead.
    const fb::Conexion creador = servidor.isEmpty() ? ConexionCuenta(servidor, rutaBase, kAdministrador, {}, 0)
                                                    : ConexionCuenta(servidor, rutaBase, kMotor, ClaveMotor(), 0);
    fb::Database db;
    try {
        db.Create(creador);
    } catch (const fb::Error& e) {
        // A file on another machine is only seen by its server, which refuses it.
        if (fb::EsArchivoExistente(e, creador))
            throw existente();
        throw ErrorCreacion(e);
    }
    db.Close();
    try {
        Construir(servidor, rutaBase, datos, Carpeta(carpeta), avance, claveAdministrador, claveCajero);
    } catch (const std::exception& e) {
        try {
            db.Open(creador);
        } catch (const fb::Error&) {
            // Descartar removes the file also without an attachment.
        }
        Descartar(db, archivo);
        throw ErrorCreacion(e);
    }
}

void CopiarCatalogosEstandar(fb::Database& db, const QString& conexionComun, const QString& clave,
                             bool recargarMediosPago) {
    struct Catalogo {
        const char* tabla;
        const char* columnas;
        const char* tipos;  // of the block's variables C1, C2, ..., one per column
    };
    // The codes keep their active flag: the products' screens list the active
    // ones only, and a copy without it would offer none.
    static const Catalogo catalogos[] = {
        {"FEL_STANDARD_UNSPSC", "FSU_CODE, FSU_CODE_UNSPSC, FSU_DESCRIPCION, FSU_ACTIVE, FSU_CREATED_BY_USER",
         "INTEGER VARCHAR(10) VARCHAR(256) CHAR(1) CHAR(1)"},
        {"FEL_UNITS_QUANTITY", "FUQ_CODE, FUQ_CODE_UNIT, FUQ_DESCRIPCION, FUQ_ACTIVE, FUQ_CREATED_BY_USER",
         "INTEGER VARCHAR(4) VARCHAR(256) CHAR(1) CHAR(1)"},
        {"FEL_PAYMENTMEANS", "FPM_CODE, FPM_DESCRIPCION", "VARCHAR(3) VARCHAR(100)"},
    };
    for (const Catalogo& c : catalogos) {
        const QString tabla = QString::fromLatin1(c.tabla);
        QString variables;
        QStringList destino;
        for (const QString& tipo : QString::fromLatin1(c.tipos).split(u' ')) {
            destino << QStringLiteral(":C%1").arg(destino.size() + 1);
            variables += QStringLiteral("DECLARE VARIABLE C%1 %2; ").arg(destino.size()).arg(tipo);
        }
        // The password and the source travel as the block's parameters.
        const QString copia = QStringLiteral(
                                  "FOR EXECUTE STATEMENT 'SELECT %2 FROM %1' ON EXTERNAL DATA SOURCE :FUENTE "
                                  "AS USER '%3' PASSWORD :CLAVE INTO %4 "
                                  "DO INSERT INTO %1 (%2) VALUES (%4);")
                                  .arg(tabla, QString::fromLatin1(c.columnas), kAdministrador, destino.join(u','));
        const bool recargar = recargarMediosPago && tabla == QLatin1String("FEL_PAYMENTMEANS");
        const QString cuerpo =
            recargar ? QStringLiteral("DELETE FROM %1; %2").arg(tabla, copia)
                     : QStringLiteral("IF (NOT EXISTS(SELECT 1 FROM %1)) THEN BEGIN %2 END").arg(tabla, copia);
        EjecutarYConfirmar(
            db,
            QStringLiteral("EXECUTE BLOCK (FUENTE VARCHAR(1000) = :FUENTE, CLAVE VARCHAR(100) = :CLAVE) AS %1"
                           "BEGIN %2 END")
                .arg(variables, cuerpo),
            {{QStringLiteral("FUENTE"), conexionComun}, {QStringLiteral("CLAVE"), clave}});
    }
}

void MarcarCajaInstalada(fb::Database& tienda, int caja) {
    fb::Transaction tr(tienda);
    tr.StartTransaction();
    fb::Query q(tienda, tr, QStringLiteral("UPDATE CAJA SET INSTALADA = 'S' WHERE CODIGO = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(caja);
    q.ExecQuery();
    if (q.RowsAffected() != 1)
        throw plataforma::Error(QStringLiteral("La caja %1 no existe en la base de datos de la tienda.").arg(caja));
    tr.Commit();
}

}  // namespace basedatos
