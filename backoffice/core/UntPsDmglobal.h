#pragma once
// TDMGlobal: the back office's global data module. The program makes one,
// DMGlobal(), before anything else and keeps it until it ends. It holds
//   - the connections to the store database QVADPS<store>.PJQ (IBDtbGlobal,
//     closed after the creation and opened again by the first screen that
//     asks for a transaction) and to the common database QUORVIXX.ZVQ
//     (IBDtbXX, left open), both as QUORVIADMON with the installation's
//     password (basedatos::ConexionAdministrador);
//   - its own read-only transaction IBTraGlobal for SqlValidar, the version
//     record, the store heading, the city names and the e-invoicing lookups;
//   - the definitions of the catalog tables (TTablaGlobal): table, key, the
//     defaults and next code of a new row, the checks before a post and the
//     Spanish messages of known database errors. CrearTabla hands out an
//     instance bound to a caller's transaction: every screen owns its
//     transaction (TTransaccionPantalla, backoffice/core/TransaccionPantalla.h),
//     so its commit and rollback touch only its own work;
//   - the version record TDatosVersion, filled at creation.
//
// A new row takes its numeric code as MAX(code) + 1 when it is made in
// memory, read in the row's own transaction (so the screen's rows posted and
// not yet committed count too). A product and a withdrawal concept (whose
// table has no key) check their code again before they are posted; the other
// tables leave a repeated code to their primary key.
//
// USUARIO.CLAVE is kept enciphered (Encriptar) and never reaches an editor:
// its text is empty, a typed password replaces it and is enciphered as the
// row is written, an edit that leaves it alone keeps the stored value. When
// the cipher library is missing the post is refused (kMensajeSinCifrado).
// ALMACEN.EN_LINEA_KEY, the online accounting service's signing key, follows
// the same rule, enciphered by CifrarClave (its messages name it
// kDeQueClaveEnLinea).
#include "backoffice/core/TablaBD.h"
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <memory>

// The version record, read once at creation.
struct TDatosVersion {
    QString Version;           // MAYOR.MENOR.VERSION.CONSTRUCCION of the first VERSION row
    QString VersionPrograma;   // the program's own version, fixed when it is built
    int Cambio = 0;            // VERSION.CAMBIO: the last database change applied
    QDate FechaActualizacion;  // VERSION.FECHA_ACTUALIZACION
    QString Empresa;           // ALMACEN.DESCRIPCION
    QString Nit;               // ALMACEN's NitCompleto
    QDate PeriodoInicial;      // PARAMETROS_GENERALES.PERIODO_INICIAL
};

// The catalog tables of the module, in the order of its components.
enum class TTablaGlobal {
    Turno,
    Usuario,
    Caja,
    Ciudad,
    Fundacion,
    Cliente,
    Almacen,
    Producto,
    CajaUsuarioTurno,
    Estructura,
    Clasificacion,
    Documento,
    InSa,
    InTr,
    Unidad,
    BorradoAnulado,
    Servicio,
    Proveedor,
    ParametrosGenerales,
    Entidad,
    DescuentoLote,
    VariablesCosto,
    ProductosVariables,
    CuentaDocumento,
    ListaDocumentos,
    AplicarPromocion,
    VariablesCaptura,
    Directorio,
    ValorConceptos,
    Promocion,
    Impuestos,
    Moneda,
    ReteCree,
    Conceptos,
    UQuantity,
    Unspsc,
    Gtin,
    THeading,
    PaymentMeans,
    FechaExencion,
};
inline constexpr int kTablasGlobales = 40;

// "TblTurno" ... "TblFechaExencion".
QString NombreComponente(TTablaGlobal tabla);
// TURNO ... FECHA_EXENCION_IVA.
QString NombreTabla(TTablaGlobal tabla);

// The caption of the program's plain boxes.
inline const QString kTituloBackroom = QStringLiteral("QUORVI Rerurizuvirez Ozidur ez Arera");
inline const QString kMensajeNoInstalado =
    QStringLiteral("QUORVI Rerurizuvirez Ozidur ez Arera no se encuentra instalado.");
inline const QString kDeQueClaveEnLinea = QStringLiteral("de Quorvi NIIF");
inline const QString kMensajeSinCifrado = QStringLiteral(
    "No es posible cifrar la contraseña: la librería de cifrado no está disponible. Los cambios no se guardaron.");

// The drawer script of a new till (CAJA.CAJON_MONEDERO): seven lines, each
// ended by a carriage return, Latin-1, 181 bytes.
QByteArray CajonMonederoInicial();

// IDENTIFICACION, "-" and VERIFICACION, without the blanks of their columns.
QString NitCompleto(const QString& identificacion, const QString& verificacion);

class TDMGlobal {
public:
    // Runs DataModuleCreate.
    TDMGlobal();
    ~TDMGlobal();
    TDMGlobal(const TDMGlobal&) = delete;
    TDMGlobal& operator=(const TDMGlobal&) = delete;

    // The creation: without the back office's registry key the plain message
    // kMensajeNoInstalado and a request to end the program; otherwise both
    // connections from the install's paths, the version record, and the
    // store connection closed again. A connection that cannot be opened
    // shows the engine's message in the error box and stops the creation
    // (the program goes on to its login).
    void DataModuleCreate();

    // The ready flag: the connection data is set (the login checks nothing
    // while it is false).
    bool Listo() const { return listo_; }
    // The creation asked the program to end (the install is missing).
    bool TerminacionSolicitada() const { return terminar_; }
    const TDatosVersion& DatosVersion() const { return version_; }
    // Whether each connection is open now (without opening it).
    bool TiendaConectada() const { return ibDtbGlobal_.Connected(); }
    bool ComunConectada() const { return ibDtbXX_.Connected(); }

    // The store connection, opened when it is closed. Raises fb::Error with
    // the engine's message when it cannot be opened, plataforma::Error when
    // the module is not ready.
    fb::Database& IBDtbGlobal();
    fb::Transaction& IBTraGlobal();
    // A statement object in IBTraGlobal for the screens' look-ups.
    fb::Query& SqlValidar();
    // The common database and its transaction (read committed, no wait).
    fb::Database& IBDtbXX();
    fb::Transaction& IBTranXX();

    // A new transaction on the store connection (opened when closed) for a
    // screen: read committed, no wait on a row another transaction holds.
    std::unique_ptr<fb::Transaction> NuevaTransaccion(
        fb::Transaction::Modo modo = fb::Transaction::Modo::LecturaConfirmada,
        int esperaBloqueo = fb::Transaction::kSinEspera);
    // An instance of a catalog table with its rules, bound to tr (a
    // transaction on IBDtbGlobal). Raises fb::Error when the table cannot be
    // described.
    std::unique_ptr<TTablaBD> CrearTabla(TTablaGlobal tabla, fb::Transaction& tr);

    // The active rows of the e-invoicing standard catalogs, read now in
    // IBTraGlobal: code, description and CODE_DESC (code, two blanks,
    // description). Read-only data sets owned by the module.
    datos::TClientDataSet& QryUQuantity();
    datos::TClientDataSet& QryUnspsc();
    datos::TClientDataSet& QryGtin();
    datos::TClientDataSet& QryTHeading();

    // INICIALIZA_INVENTARIO with PERIODO_ACTUAL, committed in a transaction
    // of its own. Raises fb::Error.
    void IBSpInicializaInv(int periodoActual);

    // The store heading of printed lists: "<name> Nit: <nit> " or, with two
    // lines, "<name>" CR "Nit: <nit>" CR, the NIT grouped "###,###,###,###"
    // and followed by "-" and the check digit (empty when IDENTIFICACION is
    // empty). Raises ErrorConversion when IDENTIFICACION holds other
    // characters than digits, fb::Error when the store cannot be read.
    QString EncabezadoEmpresa(bool dosLineas);
    // CIU_NOMBRE of the CIUDAD row whose CIU_CODIGO is exactly codigo; empty
    // when none.
    QString NombreCiudad(const QString& codigo);

    // Creates the exception RDB$QVPERMISO in the database at servidor (empty:
    // the embedded engine) and ruta, connecting as usuario; a failing
    // statement (the exception exists) is rolled back and ignored. Raises
    // fb::Error when it cannot connect; otherwise true.
    static bool CrearExcepcionPermiso(const QString& servidor, const QString& ruta, const QString& usuario,
                                      const QString& clave);

private:
    void LeerVersion();
    datos::TClientDataSet& Busqueda(datos::TClientDataSet& ds, const QString& sql);
    void ReglasDe(TTablaGlobal tabla, TTablaBD& t);

    bool listo_ = false;
    bool terminar_ = false;
    TDatosVersion version_;
    fb::Conexion conexionTienda_;
    fb::Conexion conexionComun_;
    fb::Database ibDtbGlobal_;
    fb::Database ibDtbXX_;
    std::unique_ptr<fb::Transaction> ibTraGlobal_;
    std::unique_ptr<fb::Transaction> ibTranXX_;
    std::unique_ptr<fb::Query> sqlValidar_;
    datos::TClientDataSet qryUQuantity_, qryUnspsc_, qryGtin_, qryTHeading_;
};

// The program's one module: made by CrearDMGlobal (which runs the creation),
// reached by DMGlobal (plataforma::Error when none was made), freed by
// LiberarDMGlobal when the program ends.
TDMGlobal& CrearDMGlobal();
TDMGlobal& DMGlobal();
void LiberarDMGlobal();
