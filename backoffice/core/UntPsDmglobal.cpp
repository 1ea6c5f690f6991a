/*
 * Opens the back office's two databases, reads the version record and hands out catalog tables
 * fitted with their rules. One static list drives the tables: CrearTabla finds an entry by its
 * enum value, builds the table on the caller's transaction and installs handlers that run later,
 * on a new row, before a post or as a row is written. The look-ups share one read-only transaction
 * instead, made on first use. Connections are refused until DataModuleCreate has set the ready
 * flag, and a query is freed before its transaction, a transaction before its database.
 */
#include "backoffice/core/UntPsDmglobal.h"

#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/RutasRegistro.h"
#include "database/BasesDatos.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/FirebirdScript.h"
#include "platform/Registro.h"
#include "platform/Rutas.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

#include <array>

#ifndef QUORVI_VERSION_BACKROOM
#define QUORVI_VERSION_BACKROOM ""
#endif

using datos::TField;

namespace {

// What the module knows of each table: its table, the key its writes go by
// (empty: the table's own primary key) and the column of its next code.
struct Definicion {
    // Becomes the data set's Name in CrearTabla.
    const char* componente;
    const char* tabla;
    const char* clave;   // columns separated by ';'
    const char* codigo;  // column of the next code
    const char* alias;   // name of MAX's column
};

constexpr const char* kNuevo = "CODIGONEW";
constexpr const char* kNuevoFel = "NEWCODE";

// Indexed by the enum's value, so the rows must keep the order of TTablaGlobal: Producto is 7 and
// finds the eighth row. A table added to the enum needs its row at the same position and
// kTablasGlobales raised; with a row too few, the last entry would hold null pointers.
constexpr std::array<Definicion, kTablasGlobales> kDefiniciones{{
    {"TblTurno", "TURNO", "CODIGO", "CODIGO", kNuevo},
    {"TblUsuario", "USUARIO", "CODIGO", "CODIGO", kNuevo},
    {"TblCaja", "CAJA", "", "CODIGO", kNuevo},
    {"TblCiudad", "CIUDAD", "", "", ""},
    {"TblFundacion", "FUNDACION", "CODIGO", "CODIGO", kNuevo},
    {"TblCliente", "CLIENTE", "IDENTIFICACION", "", ""},
    {"TblAlmacen", "ALMACEN", "", "", ""},
    {"TblProducto", "PRODUCTO", "CODIGO;SUBCODIGO", "CODIGO", kNuevo},
    {"TblCajaUsuarioTurno", "CAJAXUSUARIOXTURNO", "", "", ""},
    {"TblEstructura", "ESTRUCTURA_CLASIFICACION", "NIVEL", "", ""},
    {"TblClasificacion", "CLASIFICACION", "CODIGO", "", ""},
    {"TblDocumento", "DOCUMENTO", "TIPO", "", ""},
    {"TblInSa", "SALDOS_INVENTARIO", "", "", ""},
    {"TblInTr", "TRANSACCIONES_INVENTARIO", "", "", ""},
    {"TblUnidad", "UNIDAD", "CODIGO", "CODIGO", kNuevo},
    {"TblBorradoAnulado", "BORRADO_ANULADO", "", "", ""},
    {"TblServicio", "SERVICIO", "CODIGO", "CODIGO", kNuevo},
    {"TblProveedor", "PROVEEDOR", "IDENTIFICACION", "", ""},
    {"TblParametrosGenerales", "PARAMETROS_GENERALES", "", "", ""},
    {"TblEntidad", "ENTIDAD", "CODIGO", "CODIGO", kNuevo},
    {"TblDescuentoLote", "DESCUENTO_LOTE", "", "", ""},
    {"TblVariablesCosto", "VARIABLES_COSTO", "", "", ""},
    {"TblProductosVariables", "PRODUCTOS_VARIABLES", "", "", ""},
    {"TblCuentaDocumento", "CUENTA_DOCUMENTO", "", "", ""},
    {"TblListaDocumentos", "LISTA_DOCUMENTOS", "", "", ""},
    {"TblAplicarPromocion", "APLICAR_PROMOCION", "", "", ""},
    {"TblVariablesCaptura", "VARIABLES_CAPTURA", "", "", ""},
    {"TblDirectorio", "DIRECTORIO", "CODIGO", "", ""},
    {"TblValorConceptos", "VALOR_CONCEPTOS", "", "", ""},
    {"TblPromocion", "PROMOCION", "CODIGO", "CODIGO", kNuevo},
    {"TblImpuestos", "IMPUESTOS", "IMP_CODIGO", "IMP_CODIGO", kNuevo},
    {"TblMoneda", "MONEDA", "", "MON_CODIGO", kNuevo},
    {"TblReteCree", "RETE_CREE", "", "", ""},
    {"TblConceptos", "CONCEPTOS_RETIRO", "CRE_CODIGO", "CRE_CODIGO", kNuevo},
    {"TblUQuantity", "FEL_UNITS_QUANTITY", "", "FUQ_CODE", kNuevoFel},
    {"TblUnspsc", "FEL_STANDARD_UNSPSC", "", "FSU_CODE", kNuevoFel},
    {"TblGtin", "FEL_STANDARD_GTIN", "", "FSG_CODE", kNuevoFel},
    {"TblTHeading", "FEL_STANDARD_PARANCELARIAS", "", "FSP_CODE", kNuevoFel},
    {"TblPaymentMeans", "FEL_PAYMENTMEANS", "", "", ""},
    {"TblFechaExencion", "FECHA_EXENCION_IVA", "FEI_FECHA", "", ""},
}};

// at() throws std::out_of_range for a value outside the list instead of reading past it.
const Definicion& DefinicionDe(TTablaGlobal t) { return kDefiniciones.at(size_t(t)); }

// A fragment of Firebird's own message for a duplicate key. The server's wording is matched, so it
// must stay in English.
const QString kRepetido = QStringLiteral("violation of PRIMARY or UNIQUE KEY");

// The known errors of each table's writes, in the order they are looked for.
std::vector<TTraduccionError> TraduccionesDe(TTablaGlobal t) {
    switch (t) {
    case TTablaGlobal::Estructura:
        // Each pair is a fragment of the database's message and the Spanish text that goes with
        // it. The fragments must follow the wording raised by the database, accents and case
        // included.
        return {
            {QStringLiteral("La longitud"),
             QStringLiteral("La longitud de la estructura no puede superar los 40 caracteres. Por favor verifique.")},
            {QStringLiteral("Este nivel No"),
             QStringLiteral("No es posible cambiar el número de digitos para el nivel ya que existen "
                            "clasificaciones creadas. Por favor verifique.")}};
    case TTablaGlobal::Clasificacion:
        return {{QStringLiteral("el codigo"),
                 QStringLiteral("El código de la clasificación no es valido debido a que no cumple con lo definido "
                                "en la estructura. Por favor verifique.")},
                {QStringLiteral("no existe la cuenta"),
                 QStringLiteral("El código no es valido debido a que no existe la clasificación de nivel anterior. "
                                "Por favor verifique.")},
                {QStringLiteral("Foreign key references are present for the record"),
                 QStringLiteral("El código no se puede modificar debido a tiene subclasificaciones creadas. Por "
                                "favor verifique.")}};
    // The product's trigger writes "La clasificacion <code> no es de nivel
    // afectable"; the upper-case fragment of old never matched it.
    case TTablaGlobal::Producto:
        return {{QStringLiteral("La clasificacion"),
                 QStringLiteral("La clasificación que selecciono para el producto no es de nivel afectable. Por "
                                "favor verifique.")}};
    case TTablaGlobal::Proveedor:
        return {
            {kRepetido,
             QStringLiteral("Ya existe un proveedor creado con ese número de identificación. Por favor verifique.")}};
    case TTablaGlobal::DescuentoLote:
        return {{kRepetido, QStringLiteral("Ya existe el rango inicial que intenta crear. Por favor verifique.")}};
    // The other tables carry no translations.
    default: return {};
    }
}

void Fijar(TTablaBD& t, const char* campo, const QVariant& valor) {
    t.FieldByName(QLatin1String(campo)).SetValue(valor);
}

// Writes the pairs in the order given, each through the single-field Fijar.
void Fijar(TTablaBD& t, std::initializer_list<std::pair<const char*, QVariant>> valores) {
    for (const auto& [campo, valor] : valores)
        Fijar(t, campo, valor);
}

// MAX(campo) + 1 in the table's own transaction; 1 for an empty table.
qint64 SiguienteCodigo(TTablaBD& t, const QString& campo, const QString& alias) {
    // Identifiers cannot be bound as parameters, so column, alias and table are put into the text:
    // for TURNO it reads SELECT MAX(CODIGO) CODIGONEW FROM TURNO. A maximum of 41 gives 42; a null
    // one, from a table with no rows, counts as 0 and gives 1.
    const QVariant maximo =
        fb::Valor(t.Transaccion(), QStringLiteral("SELECT MAX(%1) %2 FROM %3").arg(campo, alias, t.TableName()));
    return (maximo.isNull() ? 0 : qint64(maximo.toDouble())) + 1;
}

// Another user may have taken the code of a new row since it was made: it
// takes the next free one as it is posted.
void ComprobarCodigoLibre(TTablaBD& t, const QString& campo) {
    // Takes the table's BeforePost handler, so a later assignment to it would drop this check. The
    // column name is captured by value because the handler outlives this call.
    t.BeforePost = [campo](datos::TDataSet& ds) {
        auto& tb = static_cast<TTablaBD&>(ds);
        // An edited row would find its own code in the table and be renumbered, so only inserts
        // are checked.
        if (tb.State() != datos::dsInsert)
            return;
        TField& codigo = tb.FieldByName(campo);
        // Runs in the row's own transaction, so it sees the rows that transaction can see, its own
        // uncommitted ones included.
        const QVariant usado = fb::Valor(
            tb.Transaccion(), QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :CODIGO").arg(campo, tb.TableName()),
            {{QStringLiteral("CODIGO"), codigo.Value()}});
        // A value back means the code is taken. If 42 was proposed and has since been used, the
        // maximum is now at least 42 and the row moves to 43 or above. A code typed by hand is
        // replaced in the same way.
        if (!usado.isNull())
            codigo.SetAsInteger(SiguienteCodigo(tb, campo, QLatin1String(kNuevo)));
    };
}

// The store's city as a new customer's default: the ALMACEN row's code when
// it reads as a number (kept as written, leading zeros included); null
// otherwise.
QVariant CiudadAlmacen(TTablaBD& t) {
    const QString ciudad =
        fb::Valor(t.Transaccion(), QStringLiteral("SELECT FIRST 1 CIUDAD FROM ALMACEN")).toString().trimmed();
    // The number is only a test and the text is what is returned: "05001" stays "05001". Blank or
    // missing text fails the conversion and gives null.
    bool numero = false;
    ciudad.toLongLong(&numero);
    return numero ? QVariant(ciudad) : QVariant();
}

// A password column (USUARIO.CLAVE, ALMACEN.EN_LINEA_KEY): the stored
// (enciphered) value never reaches an editor; a typed password replaces it
// and is enciphered when the row is written, an untouched one is kept. With
// deQue the password is enciphered by CifrarClave (its messages name it so)
// to fit the column; without it by Encriptar, refused with kMensajeSinCifrado
// when the library is missing.
void ReglasClave(TTablaBD& t, const QString& columna, const QString& deQue = {}) {
    TField& clave = t.FieldByName(columna);
    // Holds the last password typed in this table. Both field handlers share it, and the shared
    // pointer keeps it alive as long as they are.
    auto tecleada = std::make_shared<QString>();
    // Text is shown only while the field still holds exactly what was typed. On a row with another
    // value, such as a stored cipher, the comparison fails and the editor gets an empty text.
    clave.OnGetText = [tecleada](TField& f, QString& texto, bool) {
        const QString valor = f.AsString();
        texto = !tecleada->isEmpty() && valor == *tecleada ? valor : QString();
    };
    clave.OnSetText = [tecleada](TField& f, const QString& texto) {
        // An emptied editor leaves the stored password as it was.
        if (texto.isEmpty())
            return;
        *tecleada = texto;
        f.SetAsString(texto);
    };
    // Position and size are taken now because the write handler receives plain vectors of values,
    // not fields.
    const int indice = clave.Index();
    const int largo = clave.Size();
    t.AntesDeEscribir = [indice, largo, deQue](TTablaBD&, std::vector<QVariant>& fila,
                                               const std::vector<QVariant>* anterior) {
        // There is no previous row on an insert, so the stored value counts as null.
        const QVariant guardada = anterior ? (*anterior)[size_t(indice)] : QVariant();
        QVariant& nueva = fila[size_t(indice)];
        // An unchanged value is already enciphered; going on would encipher it a second time.
        if (nueva == guardada)
            return;
        // A blank never overwrites a password: the stored value is put back, which on an insert is
        // null.
        if (nueva.isNull() || nueva.toString().isEmpty()) {
            nueva = guardada;
            return;
        }
        if (!deQue.isEmpty()) {
            // The column's size goes along because the result has to fit in it.
            nueva = CifrarClave(nueva.toString(), deQue, largo);
            return;
        }
        const QString cifrada = Encriptar(nueva.toString());
        // An empty result is taken as a failure. Throwing here, before the assignment below, keeps
        // the typed text from being written in place of its cipher.
        if (cifrada.isEmpty())
            throw ErrorGrabacion(kMensajeSinCifrado);
        nueva = cifrada;
    };
}

// Owned here: set by CrearDMGlobal, deleted by LiberarDMGlobal, null outside that span.
TDMGlobal* gModulo = nullptr;

}  // namespace

QString NombreComponente(TTablaGlobal tabla) { return QLatin1String(DefinicionDe(tabla).componente); }
QString NombreTabla(TTablaGlobal tabla) { return QLatin1String(DefinicionDe(tabla).tabla); }

QByteArray CajonMonederoInicial() {
    QByteArray s;
    // The strings are appended as raw bytes, so \xfa stays one byte, as a text conversion to UTF-8
    // would not leave it. A hexadecimal escape runs on through every hex digit that follows:
    // "\x1bi" works because i is not one, so take care when changing the character after an
    // escape.
    for (const char* linea :
         {"REM **********AUTOCORTADOR DE EPSON", "REM SECUENCIA CHR(27)+\"i\"", "ECHO- \x1bi  > LPT1",
          "REM **********APERTURA CAJON 1", "REM SECUENCIA CHR(27)+\"p0\"+CHR(25)+CHR(250)",
          "ECHO \x1bp0\x19\xfa > LPT1", "REM EXIT"})
        s.append(linea).append('\r');
    return s;
}

// Only blanks at the end are removed, as fixed-width columns pad there. "900123456  " and "7" give
// "900123456-7"; two empty values still give "-".
QString NitCompleto(const QString& identificacion, const QString& verificacion) {
    auto sinBlancos = [](QString s) {
        while (s.endsWith(u' '))
            s.chop(1);
        return s;
    };
    return sinBlancos(identificacion) + u'-' + sinBlancos(verificacion);
}

// ---- Creation ---------------------------------------------------------------------------------

TDMGlobal::TDMGlobal() { DataModuleCreate(); }

// The query goes before the transaction it runs in, and both transactions before the connections,
// which are members and are closed after this body.
TDMGlobal::~TDMGlobal() {
    for (datos::TClientDataSet* ds : {&qryUQuantity_, &qryUnspsc_, &qryGtin_, &qryTHeading_})
        ds->Close();
    sqlValidar_.reset();
    ibTraGlobal_.reset();
    ibTranXX_.reset();
}

// Starts by dropping the store query, transaction and connection, in that order, and by clearing
// the flags and the version record, so that nothing from an earlier run shows if this one stops
// halfway.
void TDMGlobal::DataModuleCreate() {
    sqlValidar_.reset();
    ibTraGlobal_.reset();
    ibDtbGlobal_.Close();
    listo_ = false;
    terminar_ = false;
    version_ = {};

    if (!plataforma::Registro().ExisteClave(kClaveRegistroAdministrador)) {
        MensajeDlg(kMensajeNoInstalado, kTituloBackroom, mtCustom, mbOK);
        terminar_ = true;
        // Queued because the creation may run before the event loop, when a direct quit() would
        // have no effect; the request is handled once the loop starts. Without an application
        // object only terminar_ tells the caller. listo_ stays false here, so later requests for a
        // connection raise the same message.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }

    try {
        const TRutasPos rutas = LeerRutasPos();
        // Only describes a connection; nothing is opened until IBDtbGlobal or IBDtbXX is called.
        const auto conexion = [&](const QString& archivo) {
            return basedatos::ConexionAdministrador(rutas.ServidorConexion,
                                                    plataforma::Ruta({rutas.BaseDatos, archivo}));
        };
        // The store's code is part of the file name: store "01" uses QVADPS01.PJQ.
        conexionTienda_ = conexion(QStringLiteral("QVADPS") + rutas.Almacen + QStringLiteral(".PJQ"));
        conexionComun_ = conexion(QStringLiteral("QUORVIXX.ZVQ"));
        // Has to be set before the calls below, since IBDtbGlobal and IBDtbXX throw while it is
        // false. It stays true if opening then fails, so a later call tries the connection again.
        listo_ = true;
        // A transaction over both that stopped between its two phases is
        // settled before anything reads them.
        fb::ResolverTransaccionesEnLimbo(conexionTienda_, {conexionComun_});
        IBDtbGlobal();
        // The same step from the other side: each database is settled with the other as its
        // partner, and before its own connection is opened.
        fb::ResolverTransaccionesEnLimbo(conexionComun_, {conexionTienda_});
        IBDtbXX();
        LeerVersion();
    } catch (const plataforma::Error& e) {
        // Leaves early with whatever was read so far; fields of the version record not reached
        // keep their defaults.
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    // The store connection was needed only for the version record. Query and transaction are
    // dropped first because they depend on it; IBDtbGlobal and IBTraGlobal make them anew on
    // demand.
    sqlValidar_.reset();
    ibTraGlobal_.reset();
    ibDtbGlobal_.Close();
}

// Each query lives in its own block, so it is freed before the next begins. A table without rows
// leaves its part of the record at the defaults.
void TDMGlobal::LeerVersion() {
    fb::Database& db = IBDtbGlobal();
    fb::Transaction& tr = IBTraGlobal();
    {
        fb::Query q(db, tr, QStringLiteral("SELECT FIRST 1 DESCRIPCION, IDENTIFICACION, VERIFICACION FROM ALMACEN"));
        q.ExecQuery();
        if (!q.Eof()) {
            version_.Empresa = q.FieldByName(QStringLiteral("DESCRIPCION")).AsString();
            version_.Nit = NitCompleto(q.FieldByName(QStringLiteral("IDENTIFICACION")).AsString(),
                                       q.FieldByName(QStringLiteral("VERIFICACION")).AsString());
        }
    }
    {
        fb::Query q(db, tr, QStringLiteral("SELECT * FROM VERSION"));
        q.ExecQuery();
        if (!q.Eof()) {
            QStringList partes;
            for (const char* c : {"MAYOR", "MENOR", "VERSION", "CONSTRUCCION"})
                partes << QString::number(q.FieldByName(QLatin1String(c)).AsInt64());
            version_.Version = partes.join(u'.');
            version_.Cambio = q.FieldByName(QStringLiteral("CAMBIO")).AsInteger();
            version_.FechaActualizacion = q.FieldByName(QStringLiteral("FECHA_ACTUALIZACION")).AsDate();
        }
    }
    {
        fb::Query q(db, tr, QStringLiteral("SELECT FIRST 1 PERIODO_INICIAL FROM PARAMETROS_GENERALES"));
        q.ExecQuery();
        if (!q.Eof())
            version_.PeriodoInicial = q.FieldAt(0).AsDate();
    }
    // Comes from the build, not from the database, so it may differ from Version above.
    version_.VersionPrograma = QStringLiteral(QUORVI_VERSION_BACKROOM);
}

// ---- Connections ---------------------------------------------------------------------------------

fb::Database& TDMGlobal::IBDtbGlobal() {
    if (!listo_)
        throw plataforma::Error(kMensajeNoInstalado);
    // Opened on first use and again after any close, so callers ask for the connection each time
    // and need not track its state.
    if (!ibDtbGlobal_.Connected())
        ibDtbGlobal_.Open(conexionTienda_);
    return ibDtbGlobal_;
}

fb::Transaction& TDMGlobal::IBTraGlobal() {
    // Fetched first, so that the connection is open, or the error raised, before a transaction is
    // made on it.
    fb::Database& db = IBDtbGlobal();
    if (!ibTraGlobal_)
        ibTraGlobal_ = std::make_unique<fb::Transaction>(db, fb::Transaction::Modo::SoloLectura);
    return *ibTraGlobal_;
}

fb::Query& TDMGlobal::SqlValidar() {
    // This call also opens the connection, which is why ibDtbGlobal_ can be used directly below.
    // One query object serves all callers, so a result must be read to its end before the next
    // look-up reuses it.
    fb::Transaction& tr = IBTraGlobal();
    if (!sqlValidar_)
        sqlValidar_ = std::make_unique<fb::Query>(ibDtbGlobal_, tr);
    return *sqlValidar_;
}

fb::Database& TDMGlobal::IBDtbXX() {
    if (!listo_)
        throw plataforma::Error(kMensajeNoInstalado);
    if (!ibDtbXX_.Connected())
        ibDtbXX_.Open(conexionComun_);
    return ibDtbXX_;
}

fb::Transaction& TDMGlobal::IBTranXX() {
    fb::Database& db = IBDtbXX();
    // Made once and kept; later calls return the same transaction, so work done through it is
    // shared by its users.
    if (!ibTranXX_)
        ibTranXX_ = std::make_unique<fb::Transaction>(db, fb::Transaction::Modo::LecturaConfirmada,
                                                      fb::Transaction::kSinEspera);
    return *ibTranXX_;
}

std::unique_ptr<fb::Transaction> TDMGlobal::NuevaTransaccion(fb::Transaction::Modo modo, int esperaBloqueo) {
    // The caller owns the result and decides its commit or rollback. It must be gone before the
    // store connection is closed.
    return std::make_unique<fb::Transaction>(IBDtbGlobal(), modo, esperaBloqueo);
}

// ---- Tables -------------------------------------------------------------------------------------------

std::unique_ptr<TTablaBD> TDMGlobal::CrearTabla(TTablaGlobal tabla, fb::Transaction& tr) {
    const Definicion& d = DefinicionDe(tabla);
    // "CODIGO;SUBCODIGO" is split into two key columns. The table's handlers run their queries
    // through tr later on, so tr must outlive the table.
    auto t = std::make_unique<TTablaBD>(tr, QLatin1String(d.tabla), datos::SepararCampos(QLatin1String(d.clave)));
    t->Name = QLatin1String(d.componente);
    t->Traducciones = TraduccionesDe(tabla);
    // Comes after the construction because the rules look fields up by name at once, as
    // ReglasClave does.
    ReglasDe(tabla, *t);
    return t;
}

// Installs a table's handlers. The switch sets what belongs to one table and gathers the defaults
// in defectos; the end of the method joins them with the next code in a single OnNewRecord.
void TDMGlobal::ReglasDe(TTablaGlobal tabla, TTablaBD& t) {
    const Definicion& d = DefinicionDe(tabla);
    std::function<void(TTablaBD&)> defectos;
    switch (tabla) {
    case TTablaGlobal::Usuario:
        defectos = [](TTablaBD& u) {
            // MODALIDAD_ARQUEO is one letter: "C" is the cash audit at the till.
            Fijar(u, {{"CIUDAD", QStringLiteral("11001")},
                      {"PUEDE_ANULAR", QStringLiteral("N")},
                      {"PUEDE_BORRAR", QStringLiteral("N")},
                      {"TOPE_DEVOLUCION", 0},
                      {"ANULACION", QStringLiteral("S")},
                      {"MONTO_INICIAL_TURNO", 0},
                      {"ABRIR_TURNO", QStringLiteral("S")},
                      {"CAMBIAR_MONTO", QStringLiteral("N")},
                      {"ELIMINAR_FAC_ESP", QStringLiteral("S")},
                      {"EXTRA_TURNO", QStringLiteral("S")},
                      {"MODALIDAD_ARQUEO", QStringLiteral("C")},
                      {"AFECTAR_PUEDE", QStringLiteral(";0")}});
        };
        // No deQue is given, so this password goes through Encriptar; the store's key below goes
        // through CifrarClave.
        ReglasClave(t, QStringLiteral("CLAVE"));
        break;
    case TTablaGlobal::Caja:
        defectos = [](TTablaBD& c) {
            Fijar(c, {{"INSTALADA", QStringLiteral("N")},
                      {"CAJON_MONEDERO", CajonMonederoInicial()},
                      {"VER_IMAGEN", QStringLiteral("S")},
                      {"MAIL_REPORTE", QStringLiteral("")}});
        };
        break;
    case TTablaGlobal::Cliente:
        // The city is looked up for each new row, in that row's transaction, not once when the
        // table is made.
        defectos = [](TTablaBD& c) {
            Fijar(c, {{"TIPO_CLIENTE", QStringLiteral("F")},
                      {"SEXO", QStringLiteral("M")},
                      {"ESTADO_CIVIL", QStringLiteral("S")},
                      {"CIUDAD", CiudadAlmacen(c)}});
        };
        break;
    case TTablaGlobal::Producto:
        defectos = [](TTablaBD& p) {
            Fijar(p, {{"PESABLE", QStringLiteral("N")},
                      {"FACTURABLE", QStringLiteral("S")},
                      {"TIPO", QStringLiteral("N")},
                      {"IVA_INCLUIDO", QStringLiteral("N")},
                      {"CONSUMO_INCLUIDO", QStringLiteral("N")},
                      {"ENTRADAS", 0},
                      {"SALIDAS", 0},
                      {"PRECIO_UNITARIO", 0},
                      {"CLASE_CONSUMO", QStringLiteral("V")},
                      {"VALOR_CONSUMO", 0},
                      {"TOPE_MINIMO", 0},
                      {"TOPE_MAXIMO", 0},
                      {"PUNTO_REORDEN", 0},
                      {"ES_PROPIO", QStringLiteral("S")},
                      {"PRODUCT_TYPE", QStringLiteral("999")}});
        };
        // The code is set twice over: OnNewRecord proposes it when the row is made, and this check
        // confirms or replaces it at the post.
        ComprobarCodigoLibre(t, QStringLiteral("CODIGO"));
        break;
    // The table has no key of its own: a code taken twice would tie two
    // concepts together (an update by code writes both).
    case TTablaGlobal::Conceptos: ComprobarCodigoLibre(t, QStringLiteral("CRE_CODIGO")); break;
    case TTablaGlobal::Servicio:
        defectos = [](TTablaBD& s) {
            Fijar(s, {{"IVA_INCLUIDO", QStringLiteral("N")}, {"TARIFA_IVA", 0}, {"PRECIO_UNITARIO", 0}});
        };
        break;
    // Taken from the rows in the data set, without a query: a RecordCount() of 3 makes the new row
    // level 4.
    case TTablaGlobal::Estructura: defectos = [](TTablaBD& e) { Fijar(e, "NIVEL", e.RecordCount() + 1); }; break;
    case TTablaGlobal::Almacen: {
        ReglasClave(t, QStringLiteral("EN_LINEA_KEY"), kDeQueClaveEnLinea);
        // A calculated field is not a column of ALMACEN. It has to be added before OnCalcFields
        // runs, as the handler finds it by name.
        t.AddField(QStringLiteral("NitCompleto"), datos::ftString, 25, datos::fkCalculated);
        t.OnCalcFields = [](datos::TDataSet& ds) {
            ds.FieldByName(QStringLiteral("NitCompleto"))
                .SetAsString(NitCompleto(ds.FieldByName(QStringLiteral("IDENTIFICACION")).AsString(),
                                         ds.FieldByName(QStringLiteral("VERIFICACION")).AsString()));
        };
        break;
    }
    default: break;
    }
    const QString codigo = QLatin1String(d.codigo);
    const QString alias = QLatin1String(d.alias);
    const bool conPromocion = tabla == TTablaGlobal::Promocion;
    // With neither defaults nor a code there is nothing to do on a new row, as for CIUDAD.
    // CONCEPTOS_RETIRO has no defaults but does have a code, so it goes on.
    if (!defectos && codigo.isEmpty())
        return;
    // Everything is captured by value since the handler runs long after this method has returned.
    // The defaults are written first and the code after them, so a default could not overwrite the
    // code.
    t.OnNewRecord = [defectos, codigo, alias, conPromocion](datos::TDataSet& ds) {
        auto& tb = static_cast<TTablaBD&>(ds);
        if (defectos)
            defectos(tb);
        if (!codigo.isEmpty())
            tb.FieldByName(codigo).SetAsInteger(SiguienteCodigo(tb, codigo, alias));
        if (conPromocion)
            Fijar(tb, "APLICA_CLIENTES", QStringLiteral("S"));
    };
}

// ---- Look-ups and services ----------------------------------------------------------------------------

datos::TClientDataSet& TDMGlobal::Busqueda(datos::TClientDataSet& ds, const QString& sql) {
    fb::Query q(IBDtbGlobal(), IBTraGlobal(), sql);
    q.ExecQuery();
    // The data set is kept read-only between loads, so the lock is lifted just for this one. Each
    // call reads the rows again into the same object, and whoever holds the earlier reference sees
    // them replaced.
    ds.SetReadOnly(false);
    ds.CargarConsulta(q);
    ds.SetReadOnly(true);
    return ds;
}

datos::TClientDataSet& TDMGlobal::QryUQuantity() {
    // In SQL a null operand makes the whole || expression null, so a row without a code or
    // description has a null CODE_DESC here and in the three look-ups that follow.
    return Busqueda(qryUQuantity_, QStringLiteral("SELECT FUQ_CODE_UNIT, FUQ_DESCRIPCION, FUQ_CODE_UNIT||'  '||"
                                                  "FUQ_DESCRIPCION CODE_DESC FROM FEL_UNITS_QUANTITY WHERE  "
                                                  "FUQ_ACTIVE = 'S'"));
}

datos::TClientDataSet& TDMGlobal::QryUnspsc() {
    return Busqueda(qryUnspsc_, QStringLiteral("SELECT FSU_CODE_UNSPSC, FSU_DESCRIPCION, FSU_CODE_UNSPSC||'  '||"
                                               "FSU_DESCRIPCION CODE_DESC FROM FEL_STANDARD_UNSPSC WHERE  "
                                               "FSU_ACTIVE = 'S'"));
}

datos::TClientDataSet& TDMGlobal::QryGtin() {
    return Busqueda(qryGtin_, QStringLiteral("SELECT FSG_CODE_GTIN, FSG_DESCRIPCION, FSG_CODE_GTIN||'  '||"
                                             "FSG_DESCRIPCION CODE_DESC FROM FEL_STANDARD_GTIN WHERE  "
                                             "FSG_ACTIVE = 'S'"));
}

datos::TClientDataSet& TDMGlobal::QryTHeading() {
    return Busqueda(qryTHeading_, QStringLiteral("SELECT FSP_CODE_PARANCEL, FSP_DESCRIPCION, FSP_CODE_PARANCEL||'  '||"
                                                 "FSP_DESCRIPCION CODE_DESC FROM FEL_STANDARD_PARANCELARIAS WHERE  "
                                                 "FSP_ACTIVE = 'S'"));
}

void TDMGlobal::IBSpInicializaInv(int periodoActual) {
    // Its own transaction keeps the procedure apart from the screens' pending work. If ExecProc
    // throws, the commit is not reached. IBDtbGlobal() also opens the connection that the next
    // line uses directly.
    fb::Transaction tr(IBDtbGlobal());
    fb::StoredProc sp(ibDtbGlobal_, tr, QStringLiteral("INICIALIZA_INVENTARIO"));
    sp.ParamByName(QStringLiteral("PERIODO_ACTUAL")).SetInteger(periodoActual);
    sp.ExecProc();
    tr.Commit();
}

QString TDMGlobal::EncabezadoEmpresa(bool dosLineas) {
    fb::Query q(IBDtbGlobal(), IBTraGlobal(),
                QStringLiteral("SELECT FIRST 1 DESCRIPCION, IDENTIFICACION, VERIFICACION FROM ALMACEN"));
    q.ExecQuery();
    const QString nombre = q.Eof() ? QString() : q.FieldByName(QStringLiteral("DESCRIPCION")).AsString();
    const QString identificacion =
        q.Eof() ? QString() : q.FieldByName(QStringLiteral("IDENTIFICACION")).AsString().trimmed();
    QString nit;
    if (!identificacion.isEmpty()) {
        for (const QChar c : identificacion)
            if (c < u'0' || c > u'9')
                throw ErrorConversion(
                    QStringLiteral("'%1' no es un número de identificación válido.").arg(identificacion));
        QString verificacion = q.FieldByName(QStringLiteral("VERIFICACION")).AsString();
        while (verificacion.endsWith(u' '))
            verificacion.chop(1);
        // Groups the digits in threes: 900123456 with check digit 7 becomes 900,123,456-7 where
        // the thousands separator is a comma.
        nit = FormatFloat(QStringLiteral("###,###,###,###"), identificacion.toDouble()) + u'-' + verificacion;
    }
    if (dosLineas)
        return nombre + u'\r' + QStringLiteral("Nit: ") + nit + u'\r';
    return nombre + QStringLiteral(" Nit: ") + nit + u' ';
}

QString TDMGlobal::NombreCiudad(const QString& codigo) {
    // A code longer than the column is no city's, not an error.
    fb::Query q(IBDtbGlobal(), IBTraGlobal(),
                QStringLiteral("SELECT CIU_NOMBRE FROM CIUDAD WHERE CIU_CODIGO = CAST(:CODIGO AS VARCHAR(255))"));
    // The code is bound as a parameter, so quotes in it need no escaping.
    q.ParamByName(QStringLiteral("CODIGO")).SetString(codigo);
    q.ExecQuery();
    return q.Eof() ? QString() : q.FieldAt(0).AsString();
}

bool TDMGlobal::CrearExcepcionPermiso(const QString& servidor, const QString& ruta, const QString& usuario,
                                      const QString& clave) {
    // The script is read and split before connecting, so a missing file raises its error without
    // touching the database.
    QFile archivo(basedatos::CarpetaScripts() + QStringLiteral("/sql/excepcion_permiso.sql"));
    if (!archivo.open(QIODevice::ReadOnly))
        throw plataforma::Error(QStringLiteral("No se encontró el script de la excepción de permisos."));
    const std::vector<fb::Sentencia> sentencias = fb::DividirScript(QString::fromUtf8(archivo.readAll()));
    fb::Database db;
    // Uses a connection of its own, not the module's, and stands outside the try so that a failed
    // connection reaches the caller.
    db.Open(basedatos::ConexionCuenta(servidor, ruta, usuario, clave));
    fb::Transaction tr(db);
    try {
        // All statements share one transaction: the first that fails ends the loop, and the
        // rollback undoes those before it.
        for (const fb::Sentencia& s : sentencias)
            db.ExecuteImmediate(tr, s.texto);
        tr.CommitRetaining();
    } catch (const fb::Error&) {
        // The exception is there already.
        tr.Rollback();
    }
    db.Close();
    return true;
}

// ---- The program's module -------------------------------------------------------------------------------

TDMGlobal& CrearDMGlobal() {
    LiberarDMGlobal();
    // The constructor runs the whole creation before the pointer is assigned, so DMGlobal() throws
    // if it is called while the module is being made.
    gModulo = new TDMGlobal;
    return *gModulo;
}

TDMGlobal& DMGlobal() {
    // Throws rather than creating the module on demand, which would run the creation, with its
    // message boxes, at an unexpected moment.
    if (!gModulo)
        throw plataforma::Error(QStringLiteral("El módulo de datos global no ha sido creado."));
    return *gModulo;
}

void LiberarDMGlobal() {
    // Deleting null does nothing, so this may be called before a module exists or twice in a row.
    // References obtained from DMGlobal() are invalid afterwards.
    delete gModulo;
    gModulo = nullptr;
}
