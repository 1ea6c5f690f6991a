/*
 * Opens one day's till file, or the test file, lists its documents in CdsFacturas and brings the
 * selected one back into the sale-capture sets. AbrirBaseFecha connects, checks the rights, brings
 * an earlier day's file up to date, checks the e-invoicing tables and reads the list, leaving
 * IBTransaction open. CargarDocumento then fills lines, header and tax bases from the current row
 * of that list, so the list must be open and must stay on its row. The options object, built by a
 * named factory, decides which of these steps run, which documents are listed and how a document
 * is loaded. The free functions work out file names, texts and document kinds without needing an
 * open day file of their own.
 */
#include "till/documents/DocumentosDia.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "database/CambiosNumerados.h"
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Error.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/FirebirdScript.h"
#include "platform/ParTransaccion.h"
#include "platform/Rutas.h"
#include "till/capture/DocumentoCaptura.h"
#include "till/core/ClientesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/einvoice/ConfiguracionFE.h"
#include "till/einvoice/LectoresTimbreFE.h"
#include "till/printing/DatosImpresionCaja.h"
#include "till/printing/ImpresionDocumento.h"
#include "till/tender/GrabacionDocumento.h"

#include <QFileInfo>

#include <array>
#include <cmath>

using namespace datos;

namespace {

// The same name is looked up by TienePermisosAdministrador and granted to by AsegurarPermisos. If
// the two differed, the check would not find the grant and it would be repeated at each opening.
const QString kCuentaAdministrador = QStringLiteral("QUORVIADMON");
// The first of the e-invoicing tables the till's script creates: a file that
// has it has been given them.
const QString kTablaFE = QStringLiteral("FEL_CONTROL_DOCS");

// The mark counts wherever it stands in the number, not only at its start, and the comparison is
// case-sensitive. TagDocumento and the note branch of CargarMaestro both rest on this test.
bool ContieneNota(const QString& numero) {
    return numero.contains(QLatin1String("DEV")) || numero.contains(QLatin1String("NAE"));
}

// The account holds the database's administrator role, the last right
// OtorgarPermisosUsuario grants: the file has every right it needs.
bool TienePermisosAdministrador(fb::Database& db, fb::Transaction& tr) {
    // Firebird records a role membership as a privilege row of type M whose relation name is the
    // role, so one such row is enough.
    fb::Query q(db, tr,
                QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = :USUARIO AND "
                               "RDB$RELATION_NAME = 'RDB$ADMIN' AND RDB$PRIVILEGE = 'M'"));
    q.ParamByName(QStringLiteral("USUARIO")).SetString(kCuentaAdministrador);
    q.ExecQuery();
    return q.FieldAt(0).AsInteger() > 0;
}

// The value travels as Moneda and not as a double, unlike in CopiarReal. Source and target names
// are given apart because the day file and the capture sets name the same amount differently.
void CopiarMoneda(TDataSet& destino, const char* campoDestino, const TDataSet& origen, const char* campoOrigen) {
    destino.FieldByName(QString::fromLatin1(campoDestino))
        .SetAsCurrency(origen.FieldByName(QString::fromLatin1(campoOrigen)).AsCurrency());
}
void CopiarReal(TDataSet& destino, const char* campoDestino, const TDataSet& origen, const char* campoOrigen) {
    destino.FieldByName(QString::fromLatin1(campoDestino))
        .SetAsFloat(origen.FieldByName(QString::fromLatin1(campoOrigen)).AsFloat());
}

// The rows of sql on the open file, the document bound as :FACTURA (and its
// TIPO_FACTURA as :TIPO when the statement names it).
void LeerDeDocumento(fb::Database& db, fb::Transaction& tr, const QString& sql, const QString& numero, qint32 tipo,
                     TClientDataSet& filas) {
    // The kind is bound only when the statement's text names :TIPO. Callers pass tipo in either
    // case, and it is ignored when their condition leaves it out, as the payment query of the
    // unsent load does.
    fb::Query q(db, tr, sql);
    q.ParamByName(QStringLiteral("FACTURA")).SetString(numero);
    if (sql.contains(QLatin1String(":TIPO")))
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
    q.ExecQuery();
    filas.Close();
    filas.CargarConsulta(q);
}

// The line columns copied as they are, in the order given.
const char* const kCopiasLinea[][2] = {
    {"VR_TOTAL", "VALOR_TOTAL_CAPTURA"},  {"TF_IVA", "TARIFA_IVA"},  {"TF_CONSUMO", "TARIFA_CONSUMO"},
    {"TF_DESCUENTO", "TARIFA_DESCUENTO"}, {"VR_IVA", "VALOR_IVA"},   {"VR_CONSUMO", "VALOR_CONSUMO"},
    {"VR_DESCUENTO", "VALOR_DESCUENTO"},  {"VR_BASE", "VALOR_BASE"}, {"VR_BRUTO", "VALOR_TOTAL"},
};
// Each pair is the capture field and then the MOVIMIENTOD column. Both tables are applied to lines
// of class 1 and 2 only, and a column added here must also be added to the SELECT of
// CargarDetalle.
const char* const kCopiasRetenciones[][2] = {
    {"TF_RETEICA", "TARIFA_RETEICA"},
    {"TF_RETEIVA", "TARIFA_RETEIVA"},
    {"TF_RETEFUENTE", "TARIFA_RETEFUENTE"},
    {"VR_RETEICA", "VALOR_RETEICA"},
    {"VR_RETEIVA", "VALOR_RETEIVA"},
    {"VR_RETEFUENTE", "VALOR_RETEFUENTE"},
    {"DTO_TOTAL_TRAN", "DTO_TOTAL_TRAN"},
    {"DTO_TRAN_ADICIONAL", "DTO_TRAN_ADICIONAL"},
    {"TF_DTO_TRAN_ADICIONAL", "TF_DTO_TRAN_ADICIONAL"},
    {"CANTIDADVEN_EMPAQUE", "CANTIDAD_EMPAQUE"},
    {"PESO_PRODUCTO", "PESO_PRODUCTO"},
    {"VR_UNIDAD_EMPAQUE", "VR_UNIDAD_EMPAQUE"},
};

// The header's totals, copied as floating-point values.
const char* const kTotalesMaestro[] = {"TOTAL_BRUTO", "TOTAL_DESCUENTO", "TOTAL_IVA", "TOTAL_CONSUMO",
                                       "TOTAL_NETO",  "TOTAL_DONACION",  "TOTAL_PAGO"};
// One name serves both sides of the copy, so each of these must be a column of
// ConsultaDocumentosDia and a field of the capture header.
const char* const kTotalesRetencion[] = {
    "TOTAL_RETEICA", "TOTAL_RETEIVA",       "TOTAL_RETEFUENTE",      "DTO_TOTAL",
    "TF_DTO_TOTAL",  "DTO_TOTAL_ADICIONAL", "VR_FINANCIACION_TOTAL", "VR_PAGO_TOTAL"};

}  // namespace

// ---- Names and texts -------------------------------------------------------------------------

QString NombreArchivoDia(const QString& caja, const QDate& fecha) {
    // The path is built with a dummy folder and the folder is then dropped, so the naming rule
    // stays in ArchivoBaseCaja alone.
    return QFileInfo(basedatos::ArchivoBaseCaja(QStringLiteral("."), caja, fecha)).fileName();
}

QString TextoFechaArchivo(const QDate& fecha) {
    // The formatter's month names are the fixed Spanish ones; the text shows
    // them in lower case.
    return FormatDateTime(QStringLiteral("dd/mmm/yyyy"), fecha).toLower();
}

QString MensajeArchivoFaltante(const QDate& fecha, const QString& archivo) {
    return QStringLiteral(" No existe el archivo con los datos de la fecha - ") + TextoFechaArchivo(fecha) +
           QStringLiteral(" (") + archivo + QStringLiteral(").");
}

// The message doubles as the result flag: it is cleared first, so an earlier text cannot survive a
// good date. With hoy on 10 May, choosing 12 May returns 10 May with the message set, while 10 May
// itself passes because the comparison is strict.
QDate ValidarFechaElegida(const QDate& fecha, const QDate& hoy, QString& mensaje) {
    mensaje.clear();
    if (fecha > hoy) {
        mensaje = kMensajeFechaMayor;
        return hoy;
    }
    return fecha;
}

// In test mode the prefix is left empty and the definitions are not read, so tr is used only for
// real documents.
QString NombreDocumentoNota(const QString& numero, const QString& tipoDocumento, qint16 modulo, bool pruebas,
                            fb::Transaction& tr) {
    return NumeroRadicacionNota(pruebas ? QString() : ObtenerPrefijoDocumento(tipoDocumento, tr, modulo, 0), numero,
                                pruebas);
}

// Gives 2 for a note and 1 for anything else, the same two values CargarMaestro tests in Tag to
// choose which identifiers to read.
int TagDocumento(const QString& numero) { return ContieneNota(numero) ? 2 : 1; }

// DEV is tested first, so a number holding both marks counts as 1. DEV123 gives 1, NAE7 gives 2
// and A15 gives 0, which callers read as not being a note.
int TipoNotaDocumento(const QString& numero) {
    if (numero.contains(QLatin1String("DEV")))
        return 1;
    return numero.contains(QLatin1String("NAE")) ? 2 : 0;
}

// A standard found in the definition wins over the number, which is only the fallback. For DEV10,
// an empty definition gives 02, but a definition of 20 gives 20 although the number has the DEV
// mark.
QString EstandarDianDocumento(const QString& numero, const QString& definicion) {
    if (!definicion.isEmpty())
        return definicion;
    if (numero.contains(QLatin1String("DEV")))
        return QStringLiteral("02");
    if (numero.contains(QLatin1String("NAE")))
        return QStringLiteral("94");
    return QStringLiteral("01");
}

// Only the first character decides, so 12 reads like 1. An empty text is replaced by a blank
// before the switch because at(0) needs at least one character; it then falls to the default and
// comes back empty.
QString TextoTipoFactura(const QString& tipo) {
    switch (tipo.isEmpty() ? u' ' : tipo.at(0).unicode()) {
    case u'1': return QStringLiteral("Factura Electrónica POS");
    case u'2': return QStringLiteral("Factura Electrónica de Venta");
    case u'3': return QStringLiteral("Contingencia Factura de Venta");
    case u'4': return QStringLiteral("Contingencia Factura POS");
    default: return tipo;
    }
}

// ---- Options ---------------------------------------------------------------------------------

TOpcionesBaseFecha TOpcionesBaseFecha::Radicacion() { return {}; }

// List and load are set together. This list carries extra columns, such as REASON_DN, that the
// others lack, and this load skips the stamp lookups and calls the PrepararReenvio and
// CompletarReenvio hooks instead.
TOpcionesBaseFecha TOpcionesBaseFecha::SinEnviar() {
    TOpcionesBaseFecha o;
    o.Variante = Carga::SinEnviar;
    o.Listado = Lista::SinEnviar;
    // The control rows of the documents that were not approved.
    o.ConfirmarAlCerrar = true;
    return o;
}

// Opens the file of the chosen date even in test mode, and does not write the file's name into the
// capture. Its load keeps the stored line numbers and order, and sets TIPO_NOTA when the document
// is a note.
TOpcionesBaseFecha TOpcionesBaseFecha::Reimpresion() {
    TOpcionesBaseFecha o;
    o.ArchivoPruebas = false;
    o.MarcarDiaAnterior = false;
    o.Variante = Carga::Reimpresion;
    return o;
}

// With Preparar off, AbrirBaseFecha stops once the file is connected and a transaction is started.
// No rights, tables or list are dealt with, and a missing file gives no message, so the caller has
// to look at whether the file was found.
TOpcionesBaseFecha TOpcionesBaseFecha::Utilitarios() {
    TOpcionesBaseFecha o;
    o.ArchivoPruebas = false;
    o.ActualizarCambios = false;
    o.MarcarDiaAnterior = false;
    o.Preparar = false;
    return o;
}

TOpcionesBaseFecha TOpcionesBaseFecha::NotaDebito() {
    TOpcionesBaseFecha o;
    // The note's screen hands the file on as the note's source itself.
    o.MarcarDiaAnterior = false;
    return o;
}

// The list of a return or adjustment compares FDO_ESTANDAR_DIAN with fixed values, which a blank
// one cannot match. The blanks are therefore completed before the list is read. MarcarDiaOrigen
// sends the file name to ArchivoDiaOrigen instead of ArchivoDiaAnterior.
TOpcionesBaseFecha TOpcionesBaseFecha::Devolucion(Lista lista) {
    TOpcionesBaseFecha o;
    o.Listado = lista;
    o.MarcarDiaOrigen = true;
    o.CompletarEstandares = true;
    return o;
}

namespace {

// The documents a return or an adjustment note can still take.
QString CondicionDevolucion(TOpcionesBaseFecha::Lista lista) {
    using Lista = TOpcionesBaseFecha::Lista;
    // ConsultaDocumentosDia does not ask for these two kinds. It must not add an empty text to its
    // conditions, since joining them would leave an AND with nothing beside it.
    if (lista == Lista::Documentos || lista == Lista::SinEnviar)
        return {};
    // A document qualifies when it is not itself a return, has no related document or only a
    // partial return, and still has a line not marked as returned. With three lines, two of them
    // marked S, it is listed; with all three marked it is not. A null mark counts as not returned.
    QString c = QStringLiteral(
        "M.NUMERO_FACTURA NOT STARTING WITH 'DEV' "
        "AND (COALESCE(M.DOC_RELACION, '') = '' OR M.DOC_RELACION = 'DEV-PARCIAL') "
        "AND EXISTS (SELECT 1 FROM MOVIMIENTOD D WHERE D.NUMERO_FACTURA = M.NUMERO_FACTURA "
        "AND D.TIPO_FACTURA = M.TIPO_FACTURA AND COALESCE(D.DEV_PARCIAL, 'N') <> 'S') ");
    // An equivalent document is listed when an active definition of module 1
    // or 2 with its prefix and class is of a POS standard: with both modules
    // defined, either one's standard lists it.
    const QString definicion = QStringLiteral(
        "EXISTS (SELECT 1 FROM FEL_DOCUMENTOS F WHERE F.FDO_PREFIJO = M.PREFIJO_FE AND %1 "
        "AND F.FDO_CLASE_FACTURA = M.CLASE_FE AND F.FDO_ACTIVO = 1 AND F.FDO_ESTANDAR_DIAN IN (%2)) ");
    // For a return, a blank OPERATION_TYPE is enough, and only the others need a definition of
    // their own module. The parentheses keep that OR from undoing the conditions before it. The
    // remaining kind needs a matching definition in each case.
    if (lista == Lista::Devolucion)
        c += QStringLiteral("AND (COALESCE(M.OPERATION_TYPE, '') = '' OR ") +
             definicion.arg(QStringLiteral("F.FDO_MODULO = M.MODULO_FE"), QStringLiteral("'01', '03', '04'")) +
             QStringLiteral(") ");
    else
        c += QStringLiteral("AND ") +
             definicion.arg(QStringLiteral("F.FDO_MODULO IN (1, 2)"), QStringLiteral("'20', '07', '08'"));
    return c;
}

}  // namespace

// Builds one statement for all lists from four slots: the bonus balance, the WHERE clause, the
// extra columns of the unsent list and the sort direction. The four texts are put in by a single
// arg call, which replaces them in one pass, so a percent sign followed by a digit inside a
// condition is not taken for another slot.
QString ConsultaDocumentosDia(bool soloElectronicos, bool clienteConSaldoBono, TOpcionesBaseFecha::Lista lista,
                              const QString& condicion) {
    // The kind of list is looked at before soloElectronicos, which therefore counts only for the
    // plain list. With that flag on and the condition M.CAJA = 1, the clause becomes WHERE
    // COALESCE(M.PREFIJO_FE, '') <> '' AND (M.CAJA = 1).
    QStringList condiciones;
    const bool sinEnviar = lista == TOpcionesBaseFecha::Lista::SinEnviar;
    if (sinEnviar)
        // Sent and not approved. A test of existence, not a join: a document
        // with two such control rows is listed (and sent) once.
        condiciones << QStringLiteral(
            "COALESCE(M.PREFIJO_FE, '') <> '' AND EXISTS (SELECT 1 FROM FEL_CONTROL_DOCS F "
            "WHERE F.NUMERO_FACTURA = M.NUMERO_FACTURA AND F.FECHA_DOCUMENTO = M.FECHA AND "
            "F.FCD_CLASE = 2 AND F.FCD_APROBADO = 0)");
    else if (lista != TOpcionesBaseFecha::Lista::Documentos)
        condiciones << CondicionDevolucion(lista);
    else if (soloElectronicos)
        condiciones << QStringLiteral("COALESCE(M.PREFIJO_FE, '') <> ''");
    // The parentheses keep an OR inside the caller's condition from loosening the ones before it.
    // The text goes in as SQL, so it has to be a complete condition on the aliases of this query.
    if (!condicion.isEmpty())
        condiciones << QStringLiteral("(") + condicion + QStringLiteral(")");
    // Left joins throughout: a document is listed even when its shift,
    // cashier or till is missing from the day's catalog.
    return QStringLiteral(
               "SELECT M.NUMERO_FACTURA, M.TIPO_FACTURA, M.CAJA, M.TURNO AS CODIGO_TURNO, M.USUARIO AS "
               "CODIGO_USUARIO, M.VENDEDOR, M.FUNDACION, M.FECHA, M.HORA, M.CLIENTE, "
               "M.TOTAL_BRUTO, M.TOTAL_DESCUENTO, M.TOTAL_IVA, M.TOTAL_CONSUMO, M.TOTAL_NETO, M.TOTAL_DONACION, "
               "M.TOTAL_PAGO, M.TOTAL_VUELTAS, M.TOTAL_RETEICA, M.TOTAL_RETEIVA, M.TOTAL_RETEFUENTE, M.DTO_TOTAL, "
               "M.TF_DTO_TOTAL, M.DTO_TOTAL_ADICIONAL, M.VR_FINANCIACION_TOTAL, M.VR_PAGO_TOTAL, M.PESO_TOTAL, "
               "CL.NOMBRES, CL.APELLIDOS, CL.DIRECCION AS CLIENTE_DIRECCION, CL.TELEFONOS AS CLIENTE_TELEFONOS, "
               "CL.CAMPOLIBRE1, CL.CAMPOLIBRE2, CL.CIUDAD, CL.CELULAR, CL.DESCUENTO_BONO, "
               "CL.DESCUENTO_BONO_APARTIR, %1 AS SALDO_BONO, CL.CODE_RESPONSIBILITY, CL.TAX_REGIME_CONTACT, "
               "CL.EMAIL, CL.CORREO_CONTACTO, T.NOMBRE AS TURNO, U.USUARIO, U.NOMBRES AS NOMBRES_CAJERO, "
               "U.APELLIDOS AS APELLIDOS_CAJERO, C.DESCRIPCION AS NOMBRE_CAJA, M.OBSERVACIONES_FACTURA, "
               "M.MENSAJERO, M.DIR_ENTREGA, M.CUFE_ORIGEN, M.QR_ORIGEN, M.CUDE, M.PREFIJO_FE, M.MODULO_FE, "
               "M.CLASE_FE, M.FECHA_VENCIMIENTO, M.FORMA_MEDIO_PAGO, M.FECHA_TIMBRADO, M.DOCUMENTO_REFERENCIA, "
               "M.OPERATION_TYPE, M.DOC_RELACION, %3CAST(NULL AS VARCHAR(1)) AS MARCA "
               "FROM MOVIMIENTOM M "
               "LEFT JOIN CLIENTE CL ON CL.IDENTIFICACION = M.CLIENTE "
               "LEFT JOIN TURNO T ON T.CODIGO = M.TURNO "
               "LEFT JOIN USUARIO U ON U.CODIGO = M.USUARIO "
               "LEFT JOIN CAJA C ON C.CODIGO = M.CAJA %2"
               "ORDER BY M.HORA %4")
        .arg(clienteConSaldoBono ? QStringLiteral("CL.SALDO_BONO") : QStringLiteral("CAST(0 AS NUMERIC(15,2))"),
             condiciones.isEmpty()
                 ? QString()
                 : QStringLiteral("WHERE ") + condiciones.join(QStringLiteral(" AND ")) + QLatin1Char(' '),
             sinEnviar ? QStringLiteral("M.ESTADO, M.TOTAL_VOVIRI, M.NUM_ITEMS_FAC, M.REASON_DN, CL.VERIFICACION, "
                                        "CL.BUSINESS_NAME, ")
                       : QString(),
             sinEnviar ? QStringLiteral("ASC") : QStringLiteral("DESC"));
}

// ---- The day file ------------------------------------------------------------------------------

TBaseFecha::TBaseFecha(const TOpcionesBaseFecha& opciones) : opciones_(opciones) {
    // The paths are copied once, so a later change of RegRutas does not reach an object that
    // already exists.
    Caja = RegRutas.Caja;
    CarpetaBases = RegRutas.BaseDatos;
    Servidor = RegRutas.ServidorEstacion;
    ArchivoHoy = RegRutas.ArchivoDiario;
    ModoPruebas = CajaEnPruebasFE();
    // Kept as a function, not a value, so the station's file is read only when AbrirBaseFecha
    // opens another day's file and has to compare levels.
    CambioHoy = [] {
        // A transaction of its own on today's station file.
        fb::Transaction tr(DMPrincipal->IBDtbEstacion);
        tr.StartTransaction();
        return double(basedatos::CambioActual(DMPrincipal->IBDtbEstacion, tr));
    };
}

TBaseFecha::~TBaseFecha() = default;

// Ends the transaction but leaves the connection open, and does nothing when none is running, so
// it can be called at any point. Unless ConfirmarAlCerrar is set, whatever was written since the
// last commit is undone.
void TBaseFecha::Cerrar() {
    if (!IBTransaction.InTransaction())
        return;
    if (opciones_.ConfirmarAlCerrar)
        IBTransaction.Commit();
    else
        IBTransaction.Rollback();
}

// The outcome is told through mensajeEstado_ and apertura_, both reset first so that nothing
// remains from the previous date. The order of the steps matters: rights before the change level
// is read, update and tables before the list. When the list has been read, the transaction stays
// open for CargarDocumento.
void TBaseFecha::AbrirBaseFecha(const QDate& fecha, TCapturaVenta* captura) {
    mensajeEstado_.clear();
    apertura_ = {};

    if (opciones_.ArchivoPruebas && ModoPruebas) {
        // Whatever the date: no existence check, no change levels.
        apertura_.Existe = true;
        apertura_.Archivo = kArchivoPruebasFE;
        const QString ruta = plataforma::Ruta({CarpetaBases, kArchivoPruebasFE});
        Conectar(ruta);
        AsegurarPermisos(ruta);
        AsegurarTablasFE(ruta);
        IBTransaction.StartTransaction();
        CompletarEstandaresDian();
        AbrirLista();
        return;
    }

    const QString archivo = NombreArchivoDia(Caja, fecha);
    const QString ruta = plataforma::Ruta({CarpetaBases, archivo});
    apertura_.Archivo = archivo;
    // Tested before Conectar, so a missing file leaves the earlier connection and its transaction
    // as they were. With Preparar on, the list is closed so that it does not go on showing the
    // documents of another date.
    if (!QFileInfo::exists(ruta)) {
        if (opciones_.Preparar) {
            CdsFacturas.Close();
            mensajeEstado_ = MensajeArchivoFaltante(fecha, archivo);
        }
        return;
    }
    apertura_.Existe = true;
    Conectar(ruta);
    if (!opciones_.Preparar) {
        IBTransaction.StartTransaction();
        return;
    }
    // The rights first: the account reads the file's change level and the
    // update writes it through them.
    AsegurarPermisos(ruta);
    // Today's file is the reference for the level, so it is not compared with itself. It is not
    // marked as another day's file either, and the names already held by the capture stay as they
    // are.
    if (archivo != ArchivoHoy && opciones_.ActualizarCambios) {
        // Without a CambioHoy function the level of today counts as 0, which in practice switches
        // the update off.
        const double hoy = CambioHoy ? CambioHoy() : 0;
        IBTransaction.StartTransaction();
        const double elegido = double(basedatos::CambioActual(IBDatabase, IBTransaction));
        // The reading transaction is ended before Actualizar receives the same database, so the
        // update does not run beside it.
        Cerrar();
        // Only a file that is behind is updated: at level 118 against 120 today Actualizar runs,
        // at 120 it does not. Without an Actualizar function the file is opened at the level it
        // has.
        if (elegido < hoy && Actualizar) {
            Actualizar(IBDatabase);
            apertura_.Actualizado = true;
        }
        // Nested in the block above on purpose: the mark is made only for another day's file and
        // only when ActualizarCambios is on, whether or not an update was needed. The capture may
        // be null, in which case only apertura_ records it.
        if (opciones_.MarcarDiaAnterior) {
            apertura_.DiaAnterior = true;
            if (captura)
                (opciones_.MarcarDiaOrigen ? captura->ArchivoDiaOrigen : captura->ArchivoDiaAnterior) = archivo;
        }
    }
    // The lists query the e-invoicing tables, FEL_CONTROL_DOCS among them, so the script that
    // creates them has to come before AbrirLista.
    AsegurarTablasFE(ruta);
    IBTransaction.StartTransaction();
    CompletarEstandaresDian();
    AbrirLista();
}

void TBaseFecha::Conectar(const QString& ruta) {
    // The transaction belongs to the connection about to be closed, so it is ended first, by
    // commit or rollback as the options say.
    Cerrar();
    IBDatabase.Close();
    IBDatabase.Open(basedatos::ConexionAdministrador(Servidor, ruta));
}

void TBaseFecha::AsegurarPermisos(const QString& ruta) {
    // The check runs in a short transaction of its own, ended before the grant, so none is open on
    // this connection while the rights are changed or when it is reconnected.
    IBTransaction.StartTransaction();
    const bool conPermisos = TienePermisosAdministrador(IBDatabase, IBTransaction);
    Cerrar();
    // Only a file that lacks them: granting on every date browsed, with its
    // errors ignored, hid every failure.
    if (conPermisos)
        return;
    // A refusal by the engine and an exception both end up in this text, so there is one message
    // for either. After it the opening goes on with the rights the file has, and PermisosOtorgados
    // stays unset.
    QString fallo;
    try {
        if (basedatos::OtorgarPermisosUsuario(Servidor, ruta,
                                              basedatos::NombreCuenta(basedatos::CuentaBaseDatos::Motor),
                                              kCuentaAdministrador, basedatos::ClaveMotor()))
            apertura_.PermisosOtorgados = true;
        else
            fallo = QStringLiteral("el motor rechazó la concesión.");
    } catch (const plataforma::Error& e) {
        fallo = e.Mensaje();
    }
    if (!fallo.isEmpty())
        MensajeDlg(QStringLiteral("No fue posible otorgar los permisos del archivo ") + QFileInfo(ruta).fileName() +
                       QStringLiteral(": ") + fallo,
                   {}, mtError, mbOK);
    // New rights reach a connection made after them.
    Conectar(ruta);
}

void TBaseFecha::AsegurarTablasFE(const QString& ruta) {
    // Ended again right after the check, so the script, which is given only the database, does not
    // run while this transaction is open.
    IBTransaction.StartTransaction();
    const bool conTablas = fb::ExisteTabla(IBDatabase, IBTransaction, kTablaFE);
    Cerrar();
    if (conTablas)
        return;
    // TablasCreadas is set only once the whole script has run. A platform error is shown and not
    // passed on, so the caller goes on to open the list.
    try {
        fb::Script(IBDatabase).Ejecutar(TDMPrincipal::ScptTablasFE(), QStringLiteral("ScptTablasFE"));
        apertura_.TablasCreadas = true;
    } catch (const plataforma::Error& e) {
        MensajeDlg(QStringLiteral("No fue posible crear las tablas de facturación electrónica del archivo ") +
                       QFileInfo(ruta).fileName() + QStringLiteral(": ") + e.Mensaje(),
                   {}, mtError, mbOK);
    }
}

// Fills the blank standards of the active definitions by example: for each one it takes a document
// issued with that prefix and module and reads the voucher type recorded for it. A definition
// without such a document, or whose document gives no type, stays blank and is tried again at the
// next opening.
void TBaseFecha::CompletarEstandaresDian() {
    if (!opciones_.CompletarEstandares)
        return;
    fb::Query cuenta(IBDatabase, IBTransaction,
                     QStringLiteral("SELECT COUNT(*) SIN_ESTANDAR FROM FEL_DOCUMENTOS WHERE FDO_CLASE = 1 AND "
                                    "FDO_ACTIVO = 1 AND ((FDO_ESTANDAR_DIAN IS NULL) OR (FDO_ESTANDAR_DIAN = ''))"));
    cuenta.ExecQuery();
    if (cuenta.FieldAt(0).AsInteger() < 1)
        return;
    // The rows are copied to memory and the query is dropped at the end of the block, so the loop
    // does not update FEL_DOCUMENTOS while a cursor is still reading it.
    TClientDataSet definiciones;
    {
        fb::Query q(
            IBDatabase, IBTransaction,
            QStringLiteral("SELECT FDO_TIPO_DOC, FDO_PREFIJO, FDO_MODULO FROM FEL_DOCUMENTOS WHERE FDO_CLASE = "
                           "1 AND FDO_ACTIVO = 1 AND ((FDO_ESTANDAR_DIAN IS NULL) OR (FDO_ESTANDAR_DIAN = ''))"));
        q.ExecQuery();
        definiciones.CargarConsulta(q);
    }
    for (definiciones.First(); !definiciones.Eof(); definiciones.Next()) {
        const QVariant prefijo = definiciones.FieldByName(QStringLiteral("FDO_PREFIJO")).Value();
        const QVariant modulo = definiciones.FieldByName(QStringLiteral("FDO_MODULO")).Value();
        // One document is enough and no order is asked for, as the prefix and module stand for the
        // whole group. A null prefix or module matches no row, since an SQL comparison with null
        // is not true, and the definition is then skipped.
        fb::Query primera(IBDatabase, IBTransaction,
                          QStringLiteral("SELECT FIRST 1 NUMERO_FACTURA, TIPO_FACTURA FROM MOVIMIENTOM "
                                         "WHERE PREFIJO_FE =:PREFIJO AND MODULO_FE =:MODULO"));
        primera.ParamByName(QStringLiteral("PREFIJO")) = prefijo;
        primera.ParamByName(QStringLiteral("MODULO")) = modulo;
        primera.ExecQuery();
        if (primera.Eof() || primera.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger() < 1)
            continue;
        const QString estandar = LeerTipoComprobante(primera.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(),
                                                     primera.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger(),
                                                     XMLSend, IBTransaction);
        if (estandar.isEmpty())
            continue;
        fb::Query u(IBDatabase, IBTransaction,
                    QStringLiteral("UPDATE FEL_DOCUMENTOS SET FDO_ESTANDAR_DIAN =:ESTANDAR WHERE FDO_TIPO_DOC "
                                   "=:TIPO_DOC AND FDO_CLASE = 1 AND FDO_ACTIVO = 1 AND FDO_PREFIJO =:PREFIJO AND "
                                   "FDO_MODULO =:MODULO"));
        u.ParamByName(QStringLiteral("ESTANDAR")).SetString(estandar);
        u.ParamByName(QStringLiteral("TIPO_DOC")) = definiciones.FieldByName(QStringLiteral("FDO_TIPO_DOC")).Value();
        u.ParamByName(QStringLiteral("PREFIJO")) = prefijo;
        u.ParamByName(QStringLiteral("MODULO")) = modulo;
        u.ExecQuery();
        // Counts the update statements run, one for each definition, not the rows they changed.
        ++apertura_.EstandaresCompletados;
    }
    // Makes the new standards permanent, so that the rollback in Cerrar cannot undo them, and
    // keeps the transaction usable for AbrirLista, which follows at once.
    IBTransaction.CommitRetaining();
}

void TBaseFecha::AbrirLista() {
    // A file whose CLIENTE table lacks the column gets a constant 0 under the same name, so
    // CopiarEncabezado finds SALDO_BONO either way.
    const bool saldoBono =
        fb::ExisteColumna(IBDatabase, IBTransaction, QStringLiteral("CLIENTE"), QStringLiteral("SALDO_BONO"));
    fb::Query q(IBDatabase, IBTransaction,
                ConsultaDocumentosDia(SoloElectronicos, saldoBono, opciones_.Listado, CondicionLista));
    q.ExecQuery();
    CdsFacturas.Close();
    // Only the first opening defines the fields: the query is loaded once to create them, then the
    // calculated ones are added. Later openings reuse that structure, so the column names of the
    // statement must not vary between openings of one object; they depend only on the kind of
    // list.
    if (CdsFacturas.FieldCount() == 0) {
        CdsFacturas.CargarConsulta(q);
        // The calculated names, once the query's fields are there.
        CdsFacturas.Close();
        CdsFacturas.AddField(QStringLiteral("nombrecompleto"), ftString, 61, fkCalculated);
        CdsFacturas.AddField(QStringLiteral("CAJERO"), ftString, 61, fkCalculated);
        // Each half is trimmed and they are joined by one space. The left joins can leave both
        // halves empty, and the name is then a single space rather than an empty text.
        CdsFacturas.OnCalcFields = [](TDataSet& ds) {
            auto nombre = [&ds](const char* a, const char* b) {
                return ds.FieldByName(QString::fromLatin1(a)).AsString().trimmed() + u' ' +
                       ds.FieldByName(QString::fromLatin1(b)).AsString().trimmed();
            };
            ds.FieldByName(QStringLiteral("nombrecompleto")).SetAsString(nombre("NOMBRES", "APELLIDOS"));
            ds.FieldByName(QStringLiteral("CAJERO")).SetAsString(nombre("NOMBRES_CAJERO", "APELLIDOS_CAJERO"));
        };
        // The first load has already read the rows, so the statement is run again to fill the set
        // that now has the calculated fields.
        q.Close();
        q.ExecQuery();
    }
    CdsFacturas.CreateDataSet();
    CdsFacturas.CargarConsulta(q);
    // Fila and the loaders read the current row, so the list starts on a known one.
    CdsFacturas.First();
}

// ---- The reload ------------------------------------------------------------------------------

QString ConsultarCampo(fb::Database& base, const QVariant& codigo, const QString& columna, const QString& tabla) {
    // Column and table names cannot be bound as parameters and go into the text, so anything that
    // is not a plain identifier is refused with an error. The code itself is bound.
    if (!fb::EsIdentificador(columna) || !fb::EsIdentificador(tabla))
        throw plataforma::Error(QStringLiteral("Nombre de columna o tabla no válido: %1.%2").arg(tabla, columna));
    // A transaction of its own, apart from the caller's, so changes still uncommitted in
    // IBTransaction are not seen here.
    fb::Transaction tr(base);
    fb::Query q(base, tr);
    q.SetSQL(QStringLiteral(" Select ") + columna + QStringLiteral(" from ") + tabla +
             QStringLiteral(" where codigo = :codigo"));
    q.ParamByName(QStringLiteral("codigo")) = codigo;
    q.ExecQuery();
    // A code without a row gives an empty text and no error, so callers cannot tell it from an
    // empty column.
    return q.Eof() ? QString() : q.FieldByName(columna).AsString();
}

QString TBaseFecha::ConsultarCampo(const QVariant& codigo, const QString& columna, const QString& tabla) {
    // The :: reaches the free function, which the member of the same name hides inside the class.
    return ::ConsultarCampo(IBDatabase, codigo, columna, tabla);
}

// Reads the row the list is on at that moment. Moving CdsFacturas during a load would mix two
// documents.
QString TBaseFecha::Fila(const char* campo) const {
    return CdsFacturas.FieldByName(QString::fromLatin1(campo)).AsString();
}

// The lines go first because the header takes its article count from the aggregate of CdsDetalle.
// The three steps read the same list row, so nothing may move the list between them.
void TBaseFecha::CargarDocumento(TCapturaVenta& captura) {
    CargarDetalle(captura);
    CargarMaestro(captura);
    CargarBases(captura);
}

void TBaseFecha::CargarDetalle(TCapturaVenta& captura) {
    // True for the unsent load as well as for the reprint. Both keep the stored line numbers, sort
    // by them and look up the bar codes of services.
    const bool reimpresion = opciones_.Variante != TOpcionesBaseFecha::Carga::Radicacion;
    const QString numero = Fila("NUMERO_FACTURA");
    const qint32 tipo = CdsFacturas.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger();
    // The list's transaction may have been ended by Cerrar since, so each loader starts one when
    // none is running and otherwise goes on with the open one.
    if (!IBTransaction.InTransaction())
        IBTransaction.StartTransaction();
    TClientDataSet lineas;
    LeerDeDocumento(
        IBDatabase, IBTransaction,
        QStringLiteral("SELECT CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO, VALOR_UNITARIO, "
                       "CANTIDAD, VALOR_TOTAL, TARIFA_IVA, TARIFA_CONSUMO, TARIFA_DESCUENTO, VALOR_IVA, "
                       "VALOR_CONSUMO, VALOR_DESCUENTO, VALOR_BASE, CLASIFICACION, VALOR_TOTAL_CAPTURA, "
                       "TARIFA_RETEICA, TARIFA_RETEIVA, TARIFA_RETEFUENTE, VALOR_RETEICA, VALOR_RETEIVA, "
                       "VALOR_RETEFUENTE, DTO_TOTAL_TRAN, DTO_TRAN_ADICIONAL, TF_DTO_TRAN_ADICIONAL, SERIAL, "
                       "CANTIDAD_EMPAQUE, PESO_PRODUCTO, VR_UNIDAD_EMPAQUE, IVA_EXCLUIDO FROM MOVIMIENTOD "
                       "WHERE NUMERO_FACTURA = :FACTURA AND TIPO_FACTURA = :TIPO") +
            (reimpresion ? QStringLiteral(" ORDER BY CONSECUTIVO") : QString()),
        numero, tipo, lineas);
    // Both lookups are built once and run again for each line with new parameters, which is why
    // they are closed after every use in the loop.
    fb::Query producto(IBDatabase, IBTransaction,
                       QStringLiteral("SELECT REFERENCIA, CODIGO_BARRAS FROM PRODUCTO WHERE CODIGO = :CODIGO AND "
                                      "SUBCODIGO = :SUBCODIGO"));
    fb::Query servicio(IBDatabase, IBTransaction,
                       QStringLiteral("SELECT CODIGO_BARRAS FROM SERVICIO WHERE CODIGO = :CODIGO"));

    TClientDataSet& d = captura.CdsDetalle;
    // Keeps the attached controls from following each row while the set is rebuilt. It must be
    // matched by the EnableControls at the end.
    d.DisableControls();
    d.EmptyDataSet();
    for (lineas.First(); !lineas.Eof(); lineas.Next()) {
        d.Append();
        if (reimpresion)
            CopiarCampo(d, "CONSECUTIVO", lineas, "CONSECUTIVO");
        else
            d.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(captura.UltimoConsecutivoLinea);
        CopiarCampo(d, "CODIGO_CONCEPTO", lineas, "CODIGO_CONCEPTO");
        CopiarCampo(d, "SUBCODIGO", lineas, "SUBCODIGO");
        CopiarCampo(d, "CLASE", lineas, "CLASE_CONCEPTO");
        CopiarCampo(d, "TEXTO", lineas, "TEXTO");
        CopiarCampo(d, "CLASIFICACION", lineas, "CLASIFICACION");
        // Starts as null and is filled only for classes 1 and 2. A line of another class keeps its
        // identity and text but carries no quantity or amounts.
        d.FieldByName(QStringLiteral("CANTIDAD")).Clear();
        const int clase = lineas.FieldByName(QStringLiteral("CLASE_CONCEPTO")).AsInteger();
        if (clase == 1 || clase == 2) {
            // Ends as 1 for a line of class 1 and 0 for one of class 2.
            d.FieldByName(QStringLiteral("ART_FAC")).SetAsInteger(0);
            const QVariant codigo = lineas.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).Value();
            if (clase == 1) {
                producto.ParamByName(QStringLiteral("CODIGO")) = codigo;
                producto.ParamByName(QStringLiteral("SUBCODIGO")) =
                    lineas.FieldByName(QStringLiteral("SUBCODIGO")).Value();
                producto.ExecQuery();
                // A product no longer in the catalog does not stop the load: the line keeps its
                // stored code and text and only lacks the reference and bar code.
                if (!producto.Eof()) {
                    d.FieldByName(QStringLiteral("REFERENCIA"))
                        .SetAsString(producto.FieldByName(QStringLiteral("REFERENCIA")).AsString());
                    d.FieldByName(QStringLiteral("CODIGO_BARRAS"))
                        .SetAsString(producto.FieldByName(QStringLiteral("CODIGO_BARRAS")).AsString());
                }
                producto.Close();
                // The line's SUBCODIGO is also the code of its unit, so it serves both as part of
                // the product's key and as the key into UNIDAD.
                d.FieldByName(QStringLiteral("NOMBRE_UNIDAD"))
                    .SetAsString(ConsultarCampo(lineas.FieldByName(QStringLiteral("SUBCODIGO")).Value(),
                                                QStringLiteral("NOMBRE"), QStringLiteral("UNIDAD")));
                d.FieldByName(QStringLiteral("ART_FAC")).SetAsInteger(1);
            } else if (reimpresion) {
                servicio.ParamByName(QStringLiteral("CODIGO")) = codigo;
                servicio.ExecQuery();
                if (!servicio.Eof())
                    d.FieldByName(QStringLiteral("CODIGO_BARRAS"))
                        .SetAsString(servicio.FieldByName(QStringLiteral("CODIGO_BARRAS")).AsString());
                servicio.Close();
            }
            // Every quantity and amount through four exact decimals.
            const Moneda cantidad = lineas.FieldByName(QStringLiteral("CANTIDAD")).AsCurrency();
            d.FieldByName(QStringLiteral("CANTIDAD")).SetAsCurrency(cantidad);
            // The unit price is not the stored VALOR_UNITARIO but the captured total divided by
            // the quantity, to four decimals. A total of 10000 for 3 units gives 3333.3333.
            const double unitario =
                RedondearA(-4, Dividir(lineas.FieldByName(QStringLiteral("VALOR_TOTAL_CAPTURA")).AsCurrency().ADouble(),
                                       cantidad.ADouble()));
            d.FieldByName(QStringLiteral("VR_UNITARIO")).SetAsCurrency(Moneda::DesdeDouble(unitario));
            for (const auto& c : kCopiasLinea)
                CopiarMoneda(d, c[0], lineas, c[1]);
            d.FieldByName(QStringLiteral("FIRME")).SetAsString(QStringLiteral("S"));
            for (const auto& c : kCopiasRetenciones)
                CopiarMoneda(d, c[0], lineas, c[1]);
            CopiarCampo(d, "SERIAL", lineas, "SERIAL");
            CopiarCampo(d, "IVA_EXCLUIDO", lineas, "IVA_EXCLUIDO");
        }
        // The print row of the line, as the document's kind prints.
        if (numero.contains(QLatin1String("DEV")))
            LlenarImpDetalle(*DMPrincipal, d, QStringLiteral("D"));
        else if (numero.contains(QLatin1String("NAE")))
            LlenarImpDetNae(*DMPrincipal, d);
        else if (tipo == 1 || tipo == 4)
            LlenarImpDetalle(*DMPrincipal, d, QStringLiteral("S"));
        else if ((tipo == 2 || tipo == 3) && !DatosAlmacen.FormatoImpresionD.trimmed().isEmpty())
            LlenarImpDetalleDist(*DMPrincipal, d, QStringLiteral("S"));
        // Posted after the print row is made, because the print routines take their values from
        // the line while it is still the one being filled.
        d.Post();
    }
    // The total quantity is taken from the finished lines, before the empty entry row exists. The
    // header is posted again at once, and CopiarEncabezado reopens it later.
    d.Last();
    TClientDataSet& m = captura.CdsMaestro;
    m.Edit();
    m.FieldByName(QStringLiteral("TOTAL_CANTIDAD"))
        .SetValue(d.AggregateByName(QStringLiteral("TOTAL_CANTIDAD")).Value());
    m.Post();
    // The capture grid always ends in an empty entry row.
    d.Append();
    // Posting makes the empty row a real record of the set, and editing it again leaves it ready
    // for typing.
    d.Post();
    d.Edit();
    d.EnableControls();
}

namespace {

TField& CampoDe(TClientDataSet& m, const char* n) { return m.FieldByName(QString::fromLatin1(n)); }

}  // namespace

// Puts the header in edit state and leaves it so. The methods CargarMaestro calls next write into
// that open record, and only its last step posts it.
void TBaseFecha::CopiarEncabezado(TClientDataSet& m, const QString& numero) {
    const TDataSet& f = CdsFacturas;
    m.Edit();
    CampoDe(m, "NUMERO_FACTURA").SetAsString(numero);
    // The header takes FechaCaja here, not the FECHA of the listed document. The identifier
    // lookups use the document's own date, read from the list.
    CampoDe(m, "FECHA").SetAsDate(FechaCaja);
    CopiarCampo(m, "CAJA", f, "CAJA");
    // In the list, CODIGO_TURNO is the code and TURNO the shift's name, while in the header TURNO
    // is the code. The same crossing applies to the cashier, so these cannot be copied by equal
    // names.
    CopiarCampo(m, "TURNO", f, "CODIGO_TURNO");
    CopiarCampo(m, "USUARIO", f, "CODIGO_USUARIO");
    // A null in the document leaves the header's present value instead of clearing it, unlike the
    // plain copies around it.
    for (const char* n : {"VENDEDOR", "FUNDACION"})
        if (!f.FieldByName(QString::fromLatin1(n)).IsNull())
            CopiarCampo(m, n, f, n);
    for (const char* n : kTotalesMaestro)
        CopiarReal(m, n, f, n);
    CopiarCampo(m, "NOMBRECOMPLETO", f, "nombrecompleto");
    CopiarCampo(m, "CLIENTE", f, "CLIENTE");
    CopiarCampo(m, "DIRECCION_CLIENTE", f, "CLIENTE_DIRECCION");
    CopiarCampo(m, "TELEFONOS_CLIENTE", f, "CLIENTE_TELEFONOS");
    CopiarCampo(m, "CAMPOLIBRE1", f, "CAMPOLIBRE1");
    CopiarCampo(m, "CAMPOLIBRE2", f, "CAMPOLIBRE2");
    CopiarMoneda(m, "DESCUENTO_BONO", f, "DESCUENTO_BONO");
    CopiarMoneda(m, "DESCUENTO_BONO_APARTIR", f, "DESCUENTO_BONO_APARTIR");
    CopiarMoneda(m, "DESCUENTO_BONO_DIVA", f, "DESCUENTO_BONO");
    CopiarMoneda(m, "SALDO_BONO", f, "SALDO_BONO");
    // The city is kept twice, as the stored code and as the name NombreCiudadDane finds for it.
    CampoDe(m, "CIUDAD").SetAsString(Fila("CIUDAD"));
    CampoDe(m, "CIUDAD_CLIENTE").SetAsString(NombreCiudadDane(Fila("CIUDAD")));
    CopiarCampo(m, "NOMBRE_TURNO", f, "TURNO");
    CopiarCampo(m, "NOMBRE_CAJA", f, "NOMBRE_CAJA");
    CopiarCampo(m, "NOMBRE_CAJERO", f, "CAJERO");
    for (const char* n : kTotalesRetencion)
        CopiarReal(m, n, f, n);
    CopiarCampo(m, "CELULAR", f, "CELULAR");
    CopiarReal(m, "TOTAL_PESO", f, "PESO_TOTAL");
    CampoDe(m, "DUPLICADORIGINAL").Clear();
}

// The seller is looked up among the users, first names and surnames in two separate reads. Without
// a seller the name is left as it was, and a code not in USUARIO gives a single space.
void TBaseFecha::NombrarVendedor(TClientDataSet& m) {
    const TField& vendedor = CdsFacturas.FieldByName(QStringLiteral("VENDEDOR"));
    if (vendedor.IsNull())
        return;
    CampoDe(m, "NOMBRE_VENDEDOR")
        .SetAsString(ConsultarCampo(vendedor.Value(), QStringLiteral("NOMBRES"), QStringLiteral("USUARIO")) + u' ' +
                     ConsultarCampo(vendedor.Value(), QStringLiteral("APELLIDOS"), QStringLiteral("USUARIO")));
}

// Several rows of one means add up: keeping only the last one printed a
// split payment short.
void TBaseFecha::SumarMediosPago(TClientDataSet& m, const QString& numero, qint32 tipo) {
    // The unsent load adds up the payments of the number whatever their kind; the other loads also
    // require the document's kind.
    const bool porTipo = opciones_.Variante != TOpcionesBaseFecha::Carga::SinEnviar;
    TClientDataSet pagos;
    LeerDeDocumento(IBDatabase, IBTransaction,
                    QStringLiteral("SELECT MODALIDAD_PAGO, VALOR FROM MOVIMIENTO_MODPAGOS WHERE NUMERO_FACTURA = "
                                   ":FACTURA") +
                        (porTipo ? QStringLiteral(" AND TIPO_FACTURA = :TIPO") : QString()),
                    numero, tipo, pagos);
    // Nine places so that means 1 to 8 index directly, with place 0 unused. Rows of 20000 and 5000
    // for means 1 and one of 15000 for means 3 give MODALIDAD1 25000 and MODALIDAD3 15000.
    std::array<Moneda, 9> sumas{};
    std::array<bool, 9> leidos{};
    for (pagos.First(); !pagos.Eof(); pagos.Next()) {
        const TField& medio = pagos.FieldByName(QStringLiteral("MODALIDAD_PAGO"));
        const int n = medio.AsInteger();
        // The number is used as an array index, so a null or one outside 1 to 8 must be dropped
        // before the sum.
        if (medio.IsNull() || n < 1 || n > 8)
            continue;
        sumas[size_t(n)] = sumas[size_t(n)] + pagos.FieldByName(QStringLiteral("VALOR")).AsCurrency();
        leidos[size_t(n)] = true;
    }
    // Only the means that had a row are written, even when they add up to zero. The others keep
    // what the header held.
    for (int n = 1; n <= 8; ++n)
        if (leidos[size_t(n)])
            m.FieldByName(QStringLiteral("MODALIDAD%1").arg(n)).SetAsFloat(sumas[size_t(n)].ADouble());
}

// Must run after SumarMediosPago, because it reads the MODALIDAD fields that method fills. The
// sign is turned round, so a payment of -30000 in means 1 becomes a DEV_EFECTIVO of 30000.
void TBaseFecha::AjustarDevolucionYCambio(TClientDataSet& m, bool nota) {
    auto medio = [&m](int n) { return m.FieldByName(QStringLiteral("MODALIDAD%1").arg(n)).AsFloat(); };
    // What a note gives back.
    if (nota) {
        CampoDe(m, "DEV_BONO").SetAsFloat(-medio(5));
        CampoDe(m, "DEV_CREDITO").SetAsFloat(-medio(6));
        CampoDe(m, "DEV_EFECTIVO").SetAsFloat(-medio(1));
        // Only the unsent load fills these four; the other loads leave them untouched.
        if (opciones_.Variante == TOpcionesBaseFecha::Carga::SinEnviar) {
            CampoDe(m, "DEV_TDEBITO").SetAsFloat(-medio(2));
            CampoDe(m, "DEV_TCREDITO").SetAsFloat(-medio(3));
            CampoDe(m, "DEV_CHEQUE").SetAsFloat(-medio(4));
            CampoDe(m, "DEV_VALE").SetAsFloat(-medio(8));
        }
    }
    // The cash handed over includes the change given (the header's change
    // is worked out only while the tender shows).
    const double vueltas = CdsFacturas.FieldByName(QStringLiteral("TOTAL_VUELTAS")).AsFloat();
    if (vueltas > 0)
        CampoDe(m, "MODALIDAD1").SetAsFloat(medio(1) + vueltas);
}

// Lists the payments one by one with the name of their entity. The inner join leaves out a payment
// without a known entity, although SumarMediosPago still counts it.
void TBaseFecha::CopiarFilasPago(TCapturaVenta& captura, const QString& numero, qint32 tipo) {
    TClientDataSet filas;
    LeerDeDocumento(IBDatabase, IBTransaction,
                    QStringLiteral("SELECT MP.MODALIDAD_PAGO, MP.VALOR, E.DESCRIPCION FROM MOVIMIENTO_MODPAGOS MP "
                                   "INNER JOIN ENTIDAD E ON MP.ENTIDAD = E.CODIGO WHERE MP.NUMERO_FACTURA = :FACTURA "
                                   "AND MP.TIPO_FACTURA = :TIPO"),
                    numero, tipo, filas);
    TClientDataSet& p = captura.CdsModalidadPago;
    p.EmptyDataSet();
    for (filas.First(); !filas.Eof(); filas.Next()) {
        p.Append();
        CopiarCampo(p, "MODALIDAD_PAGO", filas, "MODALIDAD_PAGO");
        CopiarMoneda(p, "VALOR", filas, "VALOR");
        CopiarCampo(p, "NOMBRE_ENTIDAD", filas, "DESCRIPCION");
        p.Post();
    }
    // The text is made from the set just filled, so it has to follow the loop, and the header must
    // still be in edit state.
    CampoDe(captura.CdsMaestro, "CADENA_MODALIDAD_TARJETA").SetAsString(CadenaModalidadTarjeta(p));
}

void TBaseFecha::LeerResolucion(TClientDataSet& m, qint32 tipo) {
    auto leer = [this](const QString& sql) { return fb::Valor(IBDatabase, IBTransaction, sql).toString(); };
    QString resolucion;
    // For kind 1 the till's own resolution comes first and the store's is used only when it is
    // empty. Kinds 2 to 4 each have their column in ALMACEN. With any other kind the header field
    // is left as it was.
    switch (tipo) {
    case 1:
        resolucion = leer(QStringLiteral("SELECT FIRST 1 RESOLUCION_FACTURA FROM CAJA"));
        if (resolucion.isEmpty())
            resolucion = leer(QStringLiteral("SELECT FIRST 1 RESOLUCION_FACTURA FROM ALMACEN"));
        break;
    case 2: resolucion = leer(QStringLiteral("SELECT FIRST 1 RESOLUCION_FACTURAD FROM ALMACEN")); break;
    case 3: resolucion = leer(QStringLiteral("SELECT FIRST 1 RESOLUCION_FACTURAD_FE FROM ALMACEN")); break;
    case 4: resolucion = leer(QStringLiteral("SELECT FIRST 1 RESOLUCION_FACTURA_FE FROM ALMACEN")); break;
    default: return;
    }
    CampoDe(m, "RESOLUCION_FACTURA").SetAsString(resolucion);
}

// Identifiers stored with the document win, and only without them are they looked up by number and
// day. The QR text goes into two header fields, which must be kept equal.
void TBaseFecha::LeerIdentificadoresFactura(TClientDataSet& m, const QString& numero, const QString& cufeOrigen) {
    const TDataSet& f = CdsFacturas;
    if (!cufeOrigen.isEmpty()) {
        CampoDe(m, "VALOR_CUFE").SetAsString(cufeOrigen);
        CopiarCampo(m, "VALOR_QR", f, "QR_ORIGEN");
        CopiarCampo(m, "CODIGO_QR", f, "QR_ORIGEN");
        return;
    }
    const QString prefijo = Fila("PREFIJO_FE");
    const qint16 modulo = qint16(f.FieldByName(QStringLiteral("MODULO_FE")).AsInteger());
    // A paper-only invoice (no prefix) has no stamp to look for.
    if (opciones_.Variante != TOpcionesBaseFecha::Carga::Radicacion && (modulo <= 0 || prefijo.isEmpty()))
        return;
    // The lookup works on the document's own date in its numeric form, not on the till's date that
    // the header now shows.
    const qint32 dia = FechaAPeriodo(f.FieldByName(QStringLiteral("FECHA")).AsDate());
    const qint16 clase = qint16(f.FieldByName(QStringLiteral("CLASE_FE")).AsInteger());
    // Covers the administrative transaction for the reads that follow, so it has to be declared
    // before them and live to the end of the method.
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    CampoDe(m, "VALOR_CUFE").SetAsString(LeerCufe(numero, dia, XMLSend, DMPrincipal->IBTranAdmin));
    const QString qr = TextoQrFactura(numero, dia, XMLSend, prefijo, clase, DatosVenta.ModoPruebas, modulo, Emisor,
                                      DMPrincipal->IBTranAdmin);
    CampoDe(m, "VALOR_QR").SetAsString(qr);
    CampoDe(m, "CODIGO_QR").SetAsString(qr);
}

// Works like its invoice counterpart, with the CUDE as the stored identifier that ends the search
// early. The difference is the key: a note is looked up by the document name in its control row
// and not by its own number.
void TBaseFecha::LeerIdentificadoresNota(TClientDataSet& m, const QString& numero, qint32 tipo) {
    const TDataSet& f = CdsFacturas;
    if (!Fila("CUDE").isEmpty()) {
        CopiarCampo(m, "CUDE", f, "CUDE");
        CopiarCampo(m, "VALOR_QR", f, "QR_ORIGEN");
        CopiarCampo(m, "CODIGO_QR", f, "QR_ORIGEN");
        return;
    }
    // Read from the day file through IBTransaction, while the identifiers below come through the
    // administrative transaction.
    const QString documento =
        fb::Valor(IBDatabase, IBTransaction,
                  QStringLiteral("SELECT FCD_DOCUMENTO FROM FEL_CONTROL_DOCS WHERE NUMERO_FACTURA = "
                                 ":FACTURA AND TIPO_FACTURA = :TIPO"),
                  {{QStringLiteral("FACTURA"), numero}, {QStringLiteral("TIPO"), tipo}})
            .toString();
    const qint32 dia = FechaAPeriodo(f.FieldByName(QStringLiteral("FECHA")).AsDate());
    const QString prefijo = Fila("PREFIJO_FE");
    const qint16 clase = qint16(f.FieldByName(QStringLiteral("CLASE_FE")).AsInteger());
    const qint16 modulo = qint16(f.FieldByName(QStringLiteral("MODULO_FE")).AsInteger());
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    CampoDe(m, "CUDE").SetAsString(LeerCude(documento, dia, XMLSend, DMPrincipal->IBTranAdmin));
    const QString qr = TextoQrNota(documento, dia, XMLSend, prefijo, clase, DatosVenta.ModoPruebas, modulo, Emisor,
                                   DMPrincipal->IBTranAdmin);
    CampoDe(m, "VALOR_QR").SetAsString(qr);
    CampoDe(m, "CODIGO_QR").SetAsString(qr);
}

void TBaseFecha::CopiarDatosElectronicos(TClientDataSet& m, const QString& cufeOrigen) {
    const TDataSet& f = CdsFacturas;
    for (const char* n : {"FECHA_VENCIMIENTO", "FORMA_MEDIO_PAGO", "CODE_RESPONSIBILITY", "TAX_REGIME_CONTACT"})
        CopiarCampo(m, n, f, n);
    // The unsent load stops after the four shared columns.
    if (opciones_.Variante == TOpcionesBaseFecha::Carga::SinEnviar)
        return;
    // The stamp's date, the referenced document and the contact's mail.
    if (Tag == 1)
        CopiarCampo(m, "FECHA_TIMBRADO", f, "FECHA_TIMBRADO");
    else if (Tag == 2)
        CopiarCampo(m, "FECHA_TIMBRADO_NT", f, "FECHA_TIMBRADO");
    CopiarCampo(m, "DOCUMENTO_REFERENCIA", f, "DOCUMENTO_REFERENCIA");
    // For an invoice this repeats the value LeerIdentificadoresFactura has already set. For a
    // note, whose own identifier is the CUDE, this is where the original document's CUFE gets into
    // the header.
    if (!cufeOrigen.isEmpty())
        CampoDe(m, "VALOR_CUFE").SetAsString(cufeOrigen);
    CopiarCampo(m, "EMAIL", f, "EMAIL");
    CopiarCampo(m, "CORREO_CONTACTO", f, "CORREO_CONTACTO");
}

// CopiarEncabezado opens the header record, each later step adds to it, and the final Post stores
// it. The steps depend on each other: the payments are summed before the change is added, and both
// come before the payment text. TOTALAIMPUESTOS is the gross less three discounts: 100000 - 5000 -
// 2000 - 1000 gives 92000.
void TBaseFecha::CargarMaestro(TCapturaVenta& captura) {
    using Carga = TOpcionesBaseFecha::Carga;
    const Carga variante = opciones_.Variante;
    const QString numero = Fila("NUMERO_FACTURA");
    const qint32 tipo = CdsFacturas.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger();
    if (!IBTransaction.InTransaction())
        IBTransaction.StartTransaction();
    TClientDataSet& m = captura.CdsMaestro;
    const TDataSet& f = CdsFacturas;

    CopiarEncabezado(m, numero);
    NombrarVendedor(m);
    SumarMediosPago(m, numero, tipo);
    // Whether it is a note is told by the number itself and not by Tag, which is used only further
    // down for the identifiers.
    AjustarDevolucionYCambio(m, ContieneNota(numero));
    // The article count and the payment means as one text.
    CampoDe(m, "NUM_ART_FAC")
        .SetAsInteger(qint32(captura.CdsDetalle.AggregateByName(QStringLiteral("NUM_ART_FAC")).Value().toDouble()));
    // Built from the MODALIDAD fields of the header, so it has to come after the sums and the
    // change.
    CampoDe(m, "CADENA_MODALIDAD").SetAsString(CadenaModalidad(m, DatosAlmacen, variante == Carga::SinEnviar ? 8 : 7));
    CopiarFilasPago(captura, numero, tipo);
    // The amount the taxes are worked on, and the delivery's columns.
    CampoDe(m, "TOTALAIMPUESTOS")
        .SetAsFloat(f.FieldByName(QStringLiteral("TOTAL_BRUTO")).AsFloat() -
                    f.FieldByName(QStringLiteral("TOTAL_DESCUENTO")).AsFloat() -
                    f.FieldByName(QStringLiteral("DTO_TOTAL")).AsFloat() -
                    f.FieldByName(QStringLiteral("DTO_TOTAL_ADICIONAL")).AsFloat());
    for (const char* n : {"OBSERVACIONES_FACTURA", "MENSAJERO", "DIR_ENTREGA", "TIPO_FACTURA"})
        CopiarCampo(m, n, f, n);
    LeerResolucion(m, tipo);

    const QString cufeOrigen = Fila("CUFE_ORIGEN");
    // The hook is optional, and the load goes on when it is not set. When it returns false only
    // the header stops here; CargarDocumento still goes on to load the bases.
    if (variante == Carga::SinEnviar && PrepararReenvio && !PrepararReenvio(captura)) {
        // Stopped: the header stays in edit state, the rest is skipped.
        return;
    }
    if (variante != Carga::SinEnviar && Tag == 1)
        LeerIdentificadoresFactura(m, numero, cufeOrigen);
    else if (variante != Carga::SinEnviar && Tag == 2)
        LeerIdentificadoresNota(m, numero, tipo);
    CopiarDatosElectronicos(m, cufeOrigen);
    // Called after the electronic columns are copied and before the Post, so the hook can rely on
    // them and finds the header still in edit state.
    if (variante == Carga::SinEnviar && CompletarReenvio)
        CompletarReenvio(captura);
    // Only the reprint sets the kind of note here; EstandarDianFila sets the same field from the
    // standard.
    if (variante == Carga::Reimpresion && TipoNotaDocumento(numero) != 0)
        CampoDe(m, "TIPO_NOTA").SetAsInteger(TipoNotaDocumento(numero));
    m.Post();
}

// Decides the standard of the listed document, writes it to the header and returns it. The
// definition of its prefix, module and class is asked first, and the number decides only when that
// is empty. It opens and posts the header itself, so calling it in the middle of an edit would end
// that edit.
QString TBaseFecha::EstandarDianFila(TCapturaVenta& captura) {
    if (!IBTransaction.InTransaction())
        IBTransaction.StartTransaction();
    const QString numero = Fila("NUMERO_FACTURA");
    const QString estandar = EstandarDianDocumento(
        numero, ObtenerEstandarDian(Fila("PREFIJO_FE"), IBTransaction,
                                    qint16(CdsFacturas.FieldByName(QStringLiteral("MODULO_FE")).AsInteger()),
                                    qint16(CdsFacturas.FieldByName(QStringLiteral("CLASE_FE")).AsInteger())));
    TClientDataSet& m = captura.CdsMaestro;
    m.Edit();
    m.FieldByName(QStringLiteral("ESTANDARDIAN")).SetAsString(estandar);
    // Only the two note standards set TIPO_NOTA, 02 as 1 and 94 as 2, matching TipoNotaDocumento.
    // For any other standard the field keeps its earlier value.
    if (estandar == QLatin1String("02"))
        m.FieldByName(QStringLiteral("TIPO_NOTA")).SetAsInteger(1);
    else if (estandar == QLatin1String("94"))
        m.FieldByName(QStringLiteral("TIPO_NOTA")).SetAsInteger(2);
    m.Post();
    return estandar;
}

// Brings back the tax bases as they were stored with the document, one row per record, without
// working them out again from the lines.
void TBaseFecha::CargarBases(TCapturaVenta& captura) {
    if (!IBTransaction.InTransaction())
        IBTransaction.StartTransaction();
    TClientDataSet filas;
    LeerDeDocumento(IBDatabase, IBTransaction,
                    QStringLiteral("SELECT TARIFA, BASE, VALOR FROM MOVIMIENTO_BASES WHERE NUMERO_FACTURA = :FACTURA "
                                   "AND TIPO_FACTURA = :TIPO"),
                    Fila("NUMERO_FACTURA"), CdsFacturas.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger(), filas);
    TClientDataSet& b = captura.CdsBases;
    // Emptied first, so the bases of a document loaded before are not mixed with these. A document
    // without stored bases leaves the set empty.
    b.EmptyDataSet();
    for (filas.First(); !filas.Eof(); filas.Next()) {
        b.Append();
        for (const char* n : {"TARIFA", "BASE", "VALOR"})
            CopiarCampo(b, n, filas, n);
        b.Post();
    }
}
