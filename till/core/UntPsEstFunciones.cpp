/*
 * Reads the till, cashier, rounding and foundation records, shows the till's messages, and holds
 * the checks on shifts, price margins and passwords plus the emptying of catalogue tables.
 * DMPrincipal must exist with its databases open and RegRutas read, because the codes and
 * connections come from there. Most database routines open a TParTransaccion, borrow a shared
 * statement such as IBSql, and close it through a scope guard. Since the statement is shared, a
 * routine that uses IBSql must not be called while another is still reading rows from it. The
 * loaders reset their record first, so a row that is not found leaves default values and no error.
 */
#include "till/core/UntPsEstFunciones.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "till/capture/Promociones.h"
#include "till/core/TeclasFuncion.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/login/IngresoCaja.h"
#include "till/transfer/TablasTransferencia.h"

#include <QFileInfo>
#include <QScopeGuard>

// The loaders below write to whichever record they are passed and never touch these globals by
// themselves.
TCaja DatosCaja;
TCajero DatosCajero;
TRedondeo DatosRedondeo;

namespace {

// Must stay equal to the literal in kSoloAdministradores: SuspenderTurno compares the cashier's
// Cargo with this one, the user look-ups compare it in SQL.
const QString kAdministrador = QStringLiteral("Administrador");

// A flag column of the current row ("S"); false when an older station file
// lacks the column.
bool Bandera(const fb::Query& q, const char* columna) { return fb::TextoSiExiste(q, columna) == QLatin1String("S"); }

// The shift-log key of today's shift of the cashier at this till.

const QString kBuscarTurno = QStringLiteral(
    "SELECT ESTADO FROM BITACORA_TURNOS WHERE  ALMACEN = :ALMACEN AND FECHA = :FECHA AND USUARIO = :USUARIO AND  CAJA "
    "= "
    ":CAJA AND TURNO = :TURNO ");
// NUMSUSPENSIONES grows by one at every run and ESTADO is not part of the condition, so run this
// once per suspension in each database; a second run on a suspended shift counts again.
const QString kSuspenderTurno = QStringLiteral(
    " UPDATE BITACORA_TURNOS SET ESTADO = 'S',HORA_FINAL = :HORA_FINAL, NUMSUSPENSIONES = NUMSUSPENSIONES + 1  WHERE "
    "ALMACEN = :ALMACEN AND FECHA = :FECHA AND USUARIO = :USUARIO AND  CAJA = :CAJA AND TURNO = :TURNO ");

// Ends inside its WHERE clause, so a further condition can be appended to it as
// kSoloAdministradores is.
const QString kBuscarUsuario = QStringLiteral(
    "Select (NOMBRES || ' ' || APELLIDOS) NOMBRE, Codigo,Usuario,Clave From Usuario Where Usuario = :Usuario ");
// The leading space matters: this text is joined directly to the end of kBuscarUsuario.
const QString kSoloAdministradores = QStringLiteral(" And (Cargo = 'Administrador')");

// One set of captions for the Yes, No and Abort buttons, picked by its letter. The & marks the
// accelerator key, so "A&bortar" answers to B.
struct JuegoBotones {
    char16_t letra;
    const char16_t* si;
    const char16_t* no;
    const char16_t* abortar;
};

// Within a set the three accelerators differ (set E: E, O, M); keep it so when adding one, or a
// key would no longer point to a single button.
constexpr JuegoBotones kJuegos[] = {
    {u'A', u"&Ahora", u"Al &Final", u"A&bortar"},      {u'B', u"&Adicionar", u"A&bonos", u"&Llevar"},
    {u'C', u"&Suspender", u"&Cerrar", u"A&bortar"},    {u'E', u"&Eliminar", u"&Otra Caja", u"&Misma Caja"},
    {u'F', u"&Ocasional", u"&Frecuente", u"A&bortar"}, {u'R', u"&Reabrir", u"Al &Final", u"A&bortar"},
};
// Used when no set has the requested letter, which includes a null QChar.
constexpr JuegoBotones kJuegoComun = {0, u"&Si", u"&No", u"A&bortar"};

}  // namespace

// Fills the five key parameters shared by kBuscarTurno and kSuspenderTurno; the statement's SQL
// must be set before the call, and HORA_FINAL is left to the caller. FECHA is today at midnight
// because the SQL compares it for equality, so a time of day here would miss the row. The codes go
// in as numbers: "07" becomes 7, and text that is not a number becomes 0.
void AsignarClaveTurno(fb::Query& q, qint32 usuario, qint32 turno) {
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(RegRutas.Almacen.toInt());
    q.ParamByName(QStringLiteral("FECHA")).SetDateTime(QDateTime(plataforma::Hoy(), QTime(0, 0)));
    q.ParamByName(QStringLiteral("USUARIO")).SetInteger(usuario);
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(RegRutas.Caja.toInt());
    q.ParamByName(QStringLiteral("TURNO")).SetInteger(turno);
}

// ---- Records ----------------------------------------------------------------

void CargarCaja(qint32 caja, TCaja& d) {
    // Clears what an earlier load left, so a till that is not found or a column that is absent
    // cannot keep another till's values.
    d = TCaja{};
    // Declared before the guard on purpose: locals are destroyed in reverse order, so the
    // statement is closed before the transaction scope ends. The other loaders rely on the same
    // order.
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    // Asks for * because naming a column that an older station file lacks would make the whole
    // statement fail; the readers below check each column by itself.
    q.SetSQL(QStringLiteral("SELECT *\nFROM CAJA\nWHERE CODIGO =:CAJA"));
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(caja);
    q.ExecQuery();
    if (q.Eof())
        return;
    d.Descripcion = TextoSiExiste(q, "DESCRIPCION");
    d.ParametrosBascula = TextoSiExiste(q, "PARAMETROS_BASCULA");
    d.OrdenCaptura = PrimerCaracter(TextoSiExiste(q, "ORDEN_CAPTURA"));
    d.Visor = PrimerCaracter(TextoSiExiste(q, "VISOR"));
    d.ParametrosVisor = TextoSiExiste(q, "PARAMETROS_VISOR");
    d.ResolucionFactura = TextoSiExiste(q, "RESOLUCION_FACTURA");
    d.FormatoImpresion = TextoSiExiste(q, "FORMATO_IMPRESION");
    d.VerImagen = Bandera(q, "VER_IMAGEN");
    d.ImprimeFiscal = Bandera(q, "IMPRIME_FISCAL");
    d.OtrasMonedas = Bandera(q, "OTRAS_MONEDAS");
    d.TamanoFuente = qint16(EnteroSiExiste(q, "TAMANO_FUENTE"));
    d.ConsecutivoXPartes = TextoSiExiste(q, "CONSECUTIVOXPARTES");
    d.PrefijoFactura = TextoSiExiste(q, "PREFIJO_FACTURA");
    d.FechaVenceFactura = FechaHoraSiExiste(q, "FECHA_VENCE_FACTURA");
    d.ConsecutivoFacturaF = TextoSiExiste(q, "CONSECUTIVO_FACTURAF");
    d.PesoInverso = TextoSiExiste(q, "PESO_INVERSO");
    d.ConsecutivoFactura = TextoSiExiste(q, "CONSECUTIVO_FACTURA");
    d.DefectoFactura = TextoSiExiste(q, "DEFECTO_FACTURA");
    d.PrefijoFacturaFE = TextoSiExiste(q, "PREFIJO_FACTURA_FE");
    d.ConsecutivoFacturaFE = TextoSiExiste(q, "CONSECUTIVO_FACTURA_FE");
    d.ConsecutivoFacturaFFE = TextoSiExiste(q, "CONSECUTIVO_FACTURAF_FE");
    d.FechaVenceFacturaFE = FechaHoraSiExiste(q, "FECHA_VENCE_FACTURA_FE");
    d.ResolucionFacturaFE = TextoSiExiste(q, "RESOLUCION_FACTURA_FE");
    d.PruebasFE = TextoSiExiste(q, "PRUEBAS_FE");
    d.PruebasPrefFactFE = TextoSiExiste(q, "PRUEBAS_PREF_FACT_FE");
    d.PruebasConsIniFactFE = EnteroSiExiste(q, "PRUEBAS_CONS_INI_FACT_FE");
    d.PruebasConsFinFactFE = EnteroSiExiste(q, "PRUEBAS_CONS_FIN_FACT_FE");
    d.PruebasPrefNcFE = TextoSiExiste(q, "PRUEBAS_PREF_NC_FE");
    d.PruebasConsIniNcFE = EnteroSiExiste(q, "PRUEBAS_CONS_INI_NC_FE");
    d.PruebasPrefNdFE = TextoSiExiste(q, "PRUEBAS_PREF_ND_FE");
    d.PruebasConsIniNdFE = EnteroSiExiste(q, "PRUEBAS_CONS_INI_ND_FE");
    d.Placa = TextoSiExiste(q, "PLACA");
    d.Ubicacion = TextoSiExiste(q, "UBICACION");
    d.CodigoVenta = TextoSiExiste(q, "CODIGO_VENTA");
    d.ContingenciaFEP = TextoSiExiste(q, "CONTINGENCIA_FEP");
    d.PruebasFEE = TextoSiExiste(q, "PRUEBAS_FEE");
    d.PruebasPrefFactFEE = TextoSiExiste(q, "PRUEBAS_PREF_FACT_FEE");
    d.PruebasConsIniFactFEE = EnteroSiExiste(q, "PRUEBAS_CONS_INI_FACT_FEE");
    d.PruebasConsFinFactFEE = EnteroSiExiste(q, "PRUEBAS_CONS_FIN_FACT_FEE");
    d.PruebasPrefNcFEE = TextoSiExiste(q, "PRUEBAS_PREF_NC_FEE");
    d.PruebasConsIniNcFEE = EnteroSiExiste(q, "PRUEBAS_CONS_INI_NC_FEE");
    // A layout code of 0 is no layout.
    if (d.FormatoImpresion == QLatin1String("0"))
        d.FormatoImpresion.clear();
}

// Builds the record from two queries under one transaction scope: the user's row through IBSql,
// then the refund amounts per payment method through IBQySql. The second runs even when the first
// finds no user.
void CargarCajero(qint32 usuario, TCajero& d) {
    d = TCajero{};
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    {
        fb::Query& q = DMPrincipal->IBSql;
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(QStringLiteral(
            "SELECT CODIGO, NOMBRES, APELLIDOS, TOPE_DEVOLUCION, ANULACION, ELIMINAR_FAC_ESP, CAJAS_SIMULTANEAS, "
            "CLAVE, "
            "MODALIDAD_ARQUEO, AFECTAR_PUEDE, INCREMENTAR_PRECIO, DISMINUIR_PRECIO, EXTRA_TURNO, DESCUENTO_TRAN, "
            "TOPEMAX_DTOTRAN, DESCUENTO_TOTAL, TOPEMAX_DTOTOTAL, MODIFICAR_INTCTE, MODIFICAR_INTMORA, CREAR_CLIENTES, "
            "HACER_RECAUDO, DEVOLVER_FACTURA, DESCUENTO_TABLA, ELABORAR_CONTINGENCIA, CARGO\nFROM USUARIO\nWHERE "
            "CODIGO "
            "=:CODIGO"));
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(usuario);
        q.ExecQuery();
        if (!q.Eof()) {
            d.Codigo = EnteroSiExiste(q, "CODIGO");
            d.Nombre = TextoSiExiste(q, "NOMBRES") + u' ' + TextoSiExiste(q, "APELLIDOS");
            d.Cargo = TextoSiExiste(q, "CARGO");
            d.TopeDevolucion = RealSiExiste(q, "TOPE_DEVOLUCION");
            // Takes any text that begins with S, so "SI" counts as yes here, while Bandera accepts
            // exactly "S".
            d.EliminarFacEsp = TextoSiExiste(q, "ELIMINAR_FAC_ESP").startsWith(u'S');
            d.CajasSimultaneas = EnteroSiExiste(q, "CAJAS_SIMULTANEAS");
            d.ExtraTurno = TextoSiExiste(q, "EXTRA_TURNO").startsWith(u'S');
            d.Clave = TextoSiExiste(q, "CLAVE");
            d.Anulacion = PrimerCaracter(TextoSiExiste(q, "ANULACION"));
            d.ModalidadArqueo = PrimerCaracter(TextoSiExiste(q, "MODALIDAD_ARQUEO"));
            // A list of digits in one text: "02" sets AfectarPuede0 and AfectarPuede2 and leaves
            // AfectarPuede1 false.
            const QString afectar = TextoSiExiste(q, "AFECTAR_PUEDE");
            d.AfectarPuede0 = afectar.contains(u'0');
            d.AfectarPuede1 = afectar.contains(u'1');
            d.AfectarPuede2 = afectar.contains(u'2');
            d.DisminuirPrecio = RealSiExiste(q, "DISMINUIR_PRECIO");
            d.IncrementarPrecio = RealSiExiste(q, "INCREMENTAR_PRECIO");
            d.DescuentoTran = TextoSiExiste(q, "DESCUENTO_TRAN");
            d.TopeMaxDtoTran = RealSiExiste(q, "TOPEMAX_DTOTRAN");
            d.DescuentoTotal = TextoSiExiste(q, "DESCUENTO_TOTAL");
            d.TopeMaxDtoTotal = RealSiExiste(q, "TOPEMAX_DTOTOTAL");
            d.ModificarIntCte = TextoSiExiste(q, "MODIFICAR_INTCTE");
            d.ModificarIntMora = TextoSiExiste(q, "MODIFICAR_INTMORA");
            d.HacerRecaudo = Bandera(q, "HACER_RECAUDO");
            d.CrearClientes = Bandera(q, "CREAR_CLIENTES");
            d.DevolverFactura = TextoSiExiste(q, "DEVOLVER_FACTURA");
            d.DescuentoTabla = TextoSiExiste(q, "DESCUENTO_TABLA");
            d.ElaborarContingencia = TextoSiExiste(q, "ELABORAR_CONTINGENCIA");
        }
    }
    fb::Query& q = DMPrincipal->IBQySql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(
        QStringLiteral("SELECT MODALIDAD_PAGO,MONTO_DEVOLUCION\nFROM USUARIOXMODALIDAD_PAGO\nWHERE USUARIO "
                       "=:CODIGO\nORDER BY MODALIDAD_PAGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(usuario);
    // Position in this array is the payment method less one: a row with MODALIDAD_PAGO 3 goes to
    // montos[2], which is MontoDevolucion3.
    double* montos[] = {&d.MontoDevolucion1, &d.MontoDevolucion2, &d.MontoDevolucion3, &d.MontoDevolucion4};
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const int medio = q.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger();
        // Methods outside 1 to 4 have no field and are skipped; without the test they would write
        // outside the array. If a method has several rows, the last one read stays.
        if (medio >= 1 && medio <= 4)
            *montos[medio - 1] = q.FieldByName(QStringLiteral("MONTO_DEVOLUCION")).AsDouble();
    }
}

// Takes the first row of Parametros_Generales; with no row every field keeps the default of
// TRedondeo.
void CargarRedondeo(TRedondeo& d) {
    d = TRedondeo{};
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(
        QStringLiteral(" Select Redondeo_Venta,Redondeo_Iva,Redondeo_Descuento,Redondeo_Consumo,Regla_descuento,"
                       "Escalonado,Redondeo_Reteica,Redondeo_Reteiva,Redondeo_Retefuente,Redondeo_Dtos,Redondeo_Cree"
                       "  From Parametros_Generales "));
    q.ExecQuery();
    if (q.Eof())
        return;
    d.RedondeoVenta = qint16(EnteroSiExiste(q, "REDONDEO_VENTA"));
    d.RedondeoDescuento = qint16(EnteroSiExiste(q, "REDONDEO_DESCUENTO"));
    d.RedondeoIva = qint16(EnteroSiExiste(q, "REDONDEO_IVA"));
    d.RedondeoConsumo = qint16(EnteroSiExiste(q, "REDONDEO_CONSUMO"));
    d.ReglaDescuento = qint16(EnteroSiExiste(q, "REGLA_DESCUENTO"));
    d.Escalonado = TextoSiExiste(q, "ESCALONADO");
    d.RedondeoReteica = qint16(EnteroSiExiste(q, "REDONDEO_RETEICA"));
    d.RedondeoReteiva = qint16(EnteroSiExiste(q, "REDONDEO_RETEIVA"));
    d.RedondeoRetefuente = qint16(EnteroSiExiste(q, "REDONDEO_RETEFUENTE"));
    d.RedondeoDtos = qint16(EnteroSiExiste(q, "REDONDEO_DTOS"));
    d.RedondeoCree = qint16(EnteroSiExiste(q, "REDONDEO_CREE"));
}

// Works out the donation for this monto at load time, so a changed amount needs a new call. With
// several active foundations the first row returned is taken, and the query sets no order among
// them.
void CargarFundacion(TFundacion& d, double monto) {
    d = TFundacion{};
    // Opened before the table check, which already reads through this same transaction.
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    // The station files copy the store's catalogs but not FUNDACION: a till
    // whose file lacks the table has no foundation to offer.
    if (!fb::ExisteTabla(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion, QStringLiteral("FUNDACION")))
        return;
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral(" Select Codigo,Descripcion,Metodo_Donacion from Fundacion Where Estado = 'A'"));
    q.ExecQuery();
    if (q.Eof())
        return;
    d.Codigo = EnteroSiExiste(q, "CODIGO");
    d.Descripcion = TextoSiExiste(q, "DESCRIPCION");
    d.Donacion = CalcularDonacion(TextoSiExiste(q, "METODO_DONACION"), monto);
}

// ---- The till's message box ---------------------------------------------------

qint16 MensajeOpciones(const QString& mensaje, const QString& titulo, int tipo, quint16 botones, int, QChar juego) {
    // Starts from the common set and is replaced only on a matching letter, so an unknown juego
    // still gives Si, No and Abortar.
    JuegoBotones elegido = kJuegoComun;
    for (const JuegoBotones& j : kJuegos)
        if (juego == QChar(j.letra))
            elegido = j;
    // Changes captions only; botones is passed on as it came. With juego 'C', mbYes reads
    // "&Suspender" and mbNo "&Cerrar", so callers must keep testing for mbYes and mbNo. Cancel has
    // the same caption in every set, and other buttons keep their usual one.
    const auto etiqueta = [&elegido](quint16 boton, const QString& usual) {
        switch (boton) {
        case mbYes: return QString::fromUtf16(elegido.si);
        case mbNo: return QString::fromUtf16(elegido.no);
        case mbAbort: return QString::fromUtf16(elegido.abortar);
        case mbCancel: return QStringLiteral("C&ancelar");
        default: return usual;
        }
    };
    return MensajeConEtiquetas(mensaje, titulo.isEmpty() ? QStringLiteral("Quorvi Punto de Venta") : titulo, tipo,
                               botones, etiqueta);
}

// Goes through MensajeOpciones with kTituloCaja, whereas ErrorCaja calls MensajeDlg directly and
// so bypasses the caption sets.
void InformarCaja(const QString& mensaje) { MensajeOpciones(mensaje, kTituloCaja, mtInformation, mbOK); }

void ErrorCaja(const QString& mensaje) { MensajeDlg(mensaje, kTituloCaja, mtError, mbOK); }

// The aviso's En chooses title and box: Caja uses the till's title, Programa passes an empty title
// that MensajeOpciones turns into "Quorvi Punto de Venta", and Comun hands the empty title to
// MensajeDlg.
void MostrarAviso(const TAvisoCaja& aviso) {
    switch (aviso.En) {
    case TAvisoCaja::Caja::Caja: MensajeOpciones(aviso.Mensaje, kTituloCaja, aviso.Tipo, mbOK); break;
    case TAvisoCaja::Caja::Programa: MensajeOpciones(aviso.Mensaje, {}, aviso.Tipo, mbOK); break;
    case TAvisoCaja::Caja::Comun: MensajeDlg(aviso.Mensaje, {}, aviso.Tipo, mbOK); break;
    }
}

// A caller that gives no handler gets silence: the notice is dropped, not shown in a box.
void Avisar(const TAvisar& avisar, const TAvisoCaja& aviso) {
    if (avisar)
        avisar(aviso);
}

// ---- Shift log ----------------------------------------------------------------

bool ExisteTurnoServidor(qint32 usuario, qint32 turno) {
    // Opens no transaction scope of its own; SuspenderTurno calls it inside the one it holds on
    // IBTranAdmin. The guard frees IBSqlAdm on return, which lets that caller reuse the statement
    // at once.
    fb::Query& q = DMPrincipal->IBSqlAdm;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(kBuscarTurno);
    AsignarClaveTurno(q, usuario, turno);
    q.ExecQuery();
    return !q.Eof();
}

// Marks today's shift as suspended in the station file and, on a connected till, in the store
// database. Every path returns true, also when there was nothing to suspend: an administrator is
// passed over and a shift without a row is left alone. A database failure leaves as an exception,
// not as false.
bool SuspenderTurno(qint32 usuario, const QString& cargo, qint32 turno) {
    if (cargo == kAdministrador)
        return true;
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    TParTransaccion tienda(DMPrincipal->IBTranAdmin);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(kBuscarTurno);
    AsignarClaveTurno(q, usuario, turno);
    q.ExecQuery();
    if (q.Eof())
        return true;
    // The search and the update use the same statement object, so the search's cursor is closed
    // before its SQL is replaced.
    q.Close();
    // One moment for both copies of the row.
    const QDateTime horaFinal = HoraActual();
    q.SetSQL(kSuspenderTurno);
    AsignarClaveTurno(q, usuario, turno);
    q.ParamByName(QStringLiteral("HORA_FINAL")).SetDateTime(horaFinal);
    q.ExecQuery();
    // Makes the station's row permanent before the store is asked, while keeping the transaction
    // open for the scope that will end it.
    DMPrincipal->IBTranEstacion.CommitRetaining();
    // Only type 'C' has the store database behind IBTranAdmin; on type 'L' that connection is the
    // transfer file, which must not be updated here. The row is looked for first because the store
    // may not hold this shift.
    if (RegRutas.Tipo == u'C' && ExisteTurnoServidor(usuario, turno)) {
        fb::Query& a = DMPrincipal->IBSqlAdm;
        auto cerrarAdm = qScopeGuard([&a] { a.Close(); });
        a.SetSQL(kSuspenderTurno);
        AsignarClaveTurno(a, usuario, turno);
        a.ParamByName(QStringLiteral("HORA_FINAL")).SetDateTime(horaFinal);
        a.ExecQuery();
        DMPrincipal->IBTranAdmin.CommitRetaining();
    }
    return true;
}

// ---- Negotiation margin of a price ----------------------------------------------

bool ValidarMargenNegociacion(double& precio, double disminucion, double incremento, double base,
                              TAutorizacionAdmin& autorizacion) {
    // Percentages of a zero base give the range 0 to 0, which would refuse every price, so without
    // a base any price is accepted.
    if (base == 0)
        return true;
    // Limits to the four decimals prices are kept in, so a price typed at
    // the limit is never a hair outside it.
    double inferior = RedondearA(-4, base - base * disminucion / 100);
    // With base 10000, disminucion 10 and incremento 5 the limits are 9000 and 10500, both
    // included. A price of 8900 then needs an administrator.
    double superior = RedondearA(-4, base + base * incremento / 100);
    // A negative base turns the limits round: -100 with 10 and 10 gives -90 and -110, and
    // unswapped no price could lie between them.
    if (base < 0)
        std::swap(inferior, superior);
    if (precio >= inferior && precio <= superior)
        return true;
    const QString mascaraPorcentaje = QStringLiteral("0,.00");
    const QString texto =
        QStringLiteral("El valor debe estar dentro del margen de negociación. (Disminuar hasta ") +
        FormatFloat(mascaraPorcentaje, disminucion) + QStringLiteral("% = ") + FormatearImporte(inferior) +
        QStringLiteral(" - Incrementar hasta ") + FormatFloat(mascaraPorcentaje, incremento) + QStringLiteral("% = ") +
        FormatearImporte(superior) + QStringLiteral("). Digite la clave de administrador para cambiar el precio.");
    // Reached only outside the margin. An authorised price stays as typed; a refusal overwrites
    // precio with base and returns false, so the caller's variable changes in that case (8900 goes
    // back to 10000).
    if (autorizacion.Autorizar(texto))
        return true;
    precio = base;
    return false;
}

// ---- Passwords ------------------------------------------------------------------

bool ComprobarClaveUsuario(fb::Database& db, fb::Transaction& tr, const QString& usuario, const QString& clave,
                           bool soloAdministradores, QString* nombre, qint32* codigo) {
    // Works on the database and transaction it is given with a query of its own, so it can check
    // against the store or the station file without disturbing the shared statements.
    TParTransaccion par(tr);
    fb::Query q(db, tr, kBuscarUsuario + (soloAdministradores ? kSoloAdministradores : QString()));
    q.ParamByName(QStringLiteral("Usuario")).SetString(usuario);
    q.ExecQuery();
    if (q.Eof())
        return false;
    // Name and code are filled as soon as the user is found, before the password is looked at.
    // They say who was found; only the return value says whether the password matched. With no
    // such user they are left unchanged.
    if (nombre)
        *nombre = u'(' + usuario + QStringLiteral(") ") + q.FieldByName(QStringLiteral("NOMBRE")).AsString();
    if (codigo)
        *codigo = q.FieldByName(QStringLiteral("CODIGO")).AsInteger();
    // An empty clave is refused here, yet the outputs above are already set, so a caller can pass
    // one just to get the user's name and code.
    if (clave.isEmpty())
        return false;
    // The cipher is randomised: only the deciphered texts can be compared.
    const QString guardada = DesEncriptar(q.FieldByName(QStringLiteral("CLAVE")).AsString().trimmed()).trimmed();
    // A stored password that deciphers to nothing matches no input.
    return !guardada.isEmpty() && guardada == clave;
}

// Looks up by user name and role in the station file and does not check a password; that is the
// work of ComprobarClaveUsuario. When false is returned, nombre and codigo keep their old values.
bool BuscarAdministrador(const QString& usuario, QString& nombre, qint32& codigo) {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(kBuscarUsuario + kSoloAdministradores);
    q.ParamByName(QStringLiteral("Usuario")).SetString(usuario);
    q.ExecQuery();
    if (q.Eof())
        return false;
    nombre = u'(' + usuario + QStringLiteral(") ") + q.FieldByName(QStringLiteral("NOMBRE")).AsString();
    codigo = q.FieldByName(QStringLiteral("CODIGO")).AsInteger();
    return true;
}

// ---- Store and station files ------------------------------------------------------

QString CodigoAlmacenServidor() {
    // Runs on IBTranAdmin, so on an offline till the code comes from the transfer file. It is
    // returned whole, and empty when Almacen has no row.
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query& q = DMPrincipal->IBSqlAdm;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(QStringLiteral("Select Codigo From Almacen"));
    q.ExecQuery();
    return q.Eof() ? QString() : q.FieldAt(0).AsString();
}

// The form with its own transaction: all the chosen tables are emptied in one commit. The key
// bindings are forgotten only after it, so the next use cannot rely on ones read from the old
// rows. An exception skips both steps.
void BorrarTablasTransferencia(fb::Database& db, qint16 modo) {
    fb::Transaction tr(db);
    BorrarTablasTransferencia(db, modo, tr);
    tr.Commit();
    OlvidarTeclasFuncion();
}

// Leaves the commit and the call to OlvidarTeclasFuncion to the owner of tr, so the emptying can
// be part of a larger change.
void BorrarTablasTransferencia(fb::Database& db, qint16 modo, fb::Transaction& tr) {
    for (const QString& tabla : TablasCatalogo()) {
        // Mode 1 empties every catalogue table, 2 only PRODUCTO and 3 only CLIENTE; any other
        // value empties nothing.
        const bool borrar = modo == 1 || (modo == 2 && tabla == QLatin1String("PRODUCTO")) ||
                            (modo == 3 && tabla == QLatin1String("CLIENTE"));
        if (borrar)
            VaciarTablaCatalogo(db, tabla, tr);
    }
}

void VaciarTablaCatalogo(fb::Database& db, const QString& tabla, fb::Transaction& tr) {
    // Starts the transaction when the caller has not, but never commits it: the deletion lasts
    // only if the caller commits.
    if (!tr.InTransaction())
        tr.StartTransaction();
    // The test file's till row is set up by hand, not copied.
    if (tabla == QLatin1String("CAJA") && db.DatosConexion().ruta.contains(QLatin1String("PRUEBASFE")) &&
        fb::Contar(db, tr, QStringLiteral("SELECT COUNT(*) REGISTROS\nFROM CAJA")) > 0)
        return;
    // SQL takes no parameter for a table name, so tabla is joined into the text and must be a
    // plain table name such as those from TablasCatalogo. In the test file CAJA gets here only
    // when it has no rows.
    fb::Ejecutar(db, tr, QStringLiteral(" DELETE FROM ") + tabla);
}

bool ExisteBaseDiaria() {
    // By now the start may have copied the day's file from the template, so a look at the disk
    // would find it even on the first run of the day. The flag was taken before that copy.
    if (IniciandoCaja)
        return BaseDiariaEncontrada;
    // Builds the name from today's date at each call, not from the day of the start: till 03 on 5
    // February 2024 looks for 03050224.PJQ.
    return QFileInfo::exists(plataforma::Ruta(
        {RegRutas.BaseDatos, RegRutas.Caja + TextoDiaArchivo(plataforma::Hoy()) + QStringLiteral(".PJQ")}));
}
