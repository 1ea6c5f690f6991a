/*
 * Closes a till's shift: it counts and finds invoices on hold, sends the station's tables to the
 * store database, stamps the end of the shift, and mails sales reports on certain days of the
 * month. TransferirYCerrarTurno is the core. On a networked till (RegRutas.Tipo 'C') the clearing,
 * the copy and the shift's end share one transaction over both databases; otherwise only the
 * station's shift row is written. The mail functions read the store database by themselves and
 * depend on the closing date alone for whether a report is due. Most functions rely on the global
 * RegRutas and DMPrincipal being set up beforehand.
 */
#include "till/shift/CierreTurno.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/caja/ArqueoCaja.h"
#include "platform/Firebird.h"
#include "platform/ParTransaccion.h"
#include "platform/Reloj.h"
#include "printing/UntSendMail.h"
#include "till/core/TeclasFuncion.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/login/IngresoCaja.h"
#include "till/transfer/TablasTransferencia.h"
#include "till/transfer/TransferirTabla.h"

#include <QFile>
#include <QScopeGuard>
#include <QStringConverter>

#include <algorithm>

namespace {

// The comparison with '' also leaves out rows whose NUMERO_ESPERA is null.
const QString kContarEspera =
    QStringLiteral("SELECT COUNT(NUMERO_FACTURA) FROM MOVIMIENTOM WHERE (NUMERO_ESPERA <> '') AND (CAJA = :CAJA) ");
const QString kPrimeraEspera =
    QStringLiteral("SELECT ALMACEN,NUMERO_FACTURA FROM MOVIMIENTOM WHERE (NUMERO_ESPERA <> '') AND (CAJA = :CAJA) ");
const QString kBuscarTurno = QStringLiteral(
    "SELECT HORA_INICIO, TIEMPO_SUSPENSIONES FROM BITACORA_TURNOS  WHERE ALMACEN = :ALMACEN AND FECHA = :FECHA AND "
    "USUARIO = :USUARIO AND  CAJA = :CAJA AND TURNO = :TURNO ");
const QString kCerrarTurno = QStringLiteral(
    " UPDATE BITACORA_TURNOS SET ESTADO = :CLASE, HORA_FINAL = :HORAFINAL,  TIEMPO_TRABAJO = :TIEMPO WHERE ALMACEN = "
    ":ALMACEN AND FECHA = :FECHA AND USUARIO = :USUARIO AND  CAJA = :CAJA AND TURNO = :TURNO ");
// Shared by both reports so that they cover the same sales: own products only (es_propio 'S') and
// both end dates included. It ends inside the WHERE clause, so users append further conditions
// with "and".
const QString kFromResumen = QStringLiteral(
    "FROM resumend r inner join caja c on (r.caja = c.codigo) inner join producto p on (p.codigo = "
    "r.codigo_concepto and p.subcodigo = r.subcodigo and p.es_propio = 'S') where fecha >= :fini and fecha <= "
    ":ffin ");
// The mail address must stay the last column: EnviarResumenVentas prints each column before it
// under its alias, so a column added ahead of it appears in the mail by itself.
const QString kResumen =
    QStringLiteral(
        "SELECT sum(cantidad) unidades_vendidas, sum(vr_total) vr_bruto, sum(vr_iva) vr_iva, "
        "sum(vr_descuento) vr_descuento, sum(vr_consumo) vr_consumo, ") +
    QStringLiteral(
        "sum(vr_total) + sum(vr_iva) - sum(vr_descuento) + sum(vr_consumo) vr_venta, max(c.mail_reporte) "
        "mail ") +
    kFromResumen + QStringLiteral("and r.caja = :caja");
// Price and tax are part of the grouping, so a product sold at two prices gives two rows. The unit
// price reported includes the tax. The column order is the order of the file's fields, with mail
// last and left out.
const QString kDetalle =
    QStringLiteral(
        "SELECT sum(r.cantidad) cantidad, (r.vr_unitario+r.vr_iva) vr_unitario, max(r.clase_concepto) "
        "tipo_concepto, max(c.cod_bodega) codigo_bodega,max(p.codigo_barras) codigo_barras, "
        "max(c.mail_reporte_det) mail ") +
    kFromResumen + QStringLiteral("and r.caja = :caja ") +
    QStringLiteral("group by r.codigo_concepto,r.subcodigo,r.vr_unitario,r.vr_iva");

// Percent added per table, in transfer order. The first fourteen steps add up to 100 and the last
// four add nothing, so a change to one step has to be balanced in another.
constexpr int kPasos[18] = {15, 5, 5, 5, 5, 10, 5, 10, 5, 5, 5, 5, 5, 15, 0, 0, 0, 0};

bool EsAdministrador(const TDatosCierre& d) { return d.Cargo == kCargoAdministrador; }

// A number as the sales file writes it: plain decimals, "." separator.
QString NumeroPlano(const QVariant& v) {
    bool esNumero = false;
    const double n = v.toDouble(&esNumero);
    // Text is returned as it is even when it looks like a number, so a barcode such as 00123 keeps
    // its leading zeros.
    if (!esNumero || v.typeId() == QMetaType::QString)
        return v.toString().trimmed();
    // Six decimals, then the trailing zeros go: 1250.500000 becomes 1250.5. For 100.000000 the
    // loop stops at the point, so the zeros of 100 itself remain.
    QString t = QString::number(n, 'f', 6);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    // A tiny negative such as -0.0000001 rounds to -0.000000 and is cut to "-0".
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// Day and month are written without a leading zero: 5 March starts as 5/3/.
QString TextoFecha(const QDate& f) { return QStringLiteral("%1/%2/%3").arg(f.day()).arg(f.month()).arg(f.year()); }

// Writes the shift's end into the row of db inside tr.
void EscribirFinTurno(fb::Database& db, fb::Transaction& tr, const TDatosCierre& d, const QDateTime& horaFinal,
                      qint32 tiempo) {
    fb::Query q(db, tr, kCerrarTurno);
    AsignarClaveTurno(q, d.Usuario, d.Turno);
    q.ParamByName(QStringLiteral("CLASE")).SetString(QString(d.EstadoFinal));
    q.ParamByName(QStringLiteral("HORAFINAL")).SetDateTime(horaFinal);
    q.ParamByName(QStringLiteral("TIEMPO")).SetInteger(tiempo);
    q.ExecQuery();
}

// The worked seconds of the station's row of the shift, read in tr.
qint32 TiempoDelTurno(fb::Database& db, fb::Transaction& tr, const TDatosCierre& d, const QDateTime& horaFinal) {
    fb::Query q(db, tr, kBuscarTurno);
    AsignarClaveTurno(q, d.Usuario, d.Turno);
    q.ExecQuery();
    // Without a row for the shift the time is 0, and the update that follows in the callers
    // matches nothing on the station.
    if (q.Eof())
        return 0;
    return TiempoTrabajado(q.FieldByName(QStringLiteral("HORA_INICIO")).AsDateTime(), horaFinal,
                           q.FieldByName(QStringLiteral("TIEMPO_SUSPENSIONES")).AsInteger());
}

// Runs a sales query of the till over the period; the MAIL of its first
// row, trimmed (empty without a row).
QString LeerVentasPeriodo(fb::Query& q, const std::pair<QDate, QDate>& periodo) {
    q.ParamByName(QStringLiteral("FINI")).SetDate(periodo.first);
    q.ParamByName(QStringLiteral("FFIN")).SetDate(periodo.second);
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(RegRutas.Caja.toInt());
    q.ExecQuery();
    // The query is left open on its first row so that the caller can go on reading from there.
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("MAIL")).AsString().trimmed();
}

}  // namespace

// Positions count from 1, as in the transfer loop: position 1 gives 15 and position 6 gives 10.
// Outside 1 to 18 the step is 0.
int PasoAvanceMovimiento(int posicion) { return posicion >= 1 && posicion <= 18 ? kPasos[posicion - 1] : 0; }

// With stock control on, the sales tables are taken out of the list, the same exclusion the
// transfer loop makes.
QStringList TablasCierre(bool controlExistencia) {
    QStringList tablas = TablasMovimiento();
    if (controlExistencia)
        for (const QString& t : TablasVenta())
            tablas.removeAll(t);
    return tablas;
}

// The mode handed to TransferirTabla: CLIENTE and RESUMEND have one of their own and the other
// tables share "I".
QString ModoTablaCierre(const QString& tabla) {
    if (tabla == QLatin1String("CLIENTE"))
        return QStringLiteral("C");
    if (tabla == QLatin1String("RESUMEND"))
        return QStringLiteral("R");
    return QStringLiteral("I");
}

qint32 TiempoTrabajado(const QDateTime& inicio, const QDateTime& fin, qint32 suspensiones) {
    // A span of 28800 seconds with 1800 suspended gives 27000. Suspensions longer than the span
    // give 0, not a negative time.
    return std::max<qint32>(0, DiferenciaSegundos(inicio, fin) - suspensiones);
}

qint32 ContarFacturasEnEspera() {
    // A networked till keeps its invoices on hold in the store database, a standalone one in its
    // own station file. PrimeraFacturaEnEspera must choose in the same way, or the count and the
    // invoice found would not agree.
    const bool enRed = RegRutas.Tipo == u'C';
    fb::Database& db = enRed ? DMPrincipal->IBDtbAdmin : DMPrincipal->IBDtbEstacion;
    // A short transaction of its own that does not wait on locks held by others.
    fb::Transaction tr(db, fb::Transaction::Modo::LecturaConfirmada, fb::Transaction::kSinEspera);
    fb::Query q(db, tr, kContarEspera);
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(RegRutas.Caja.toInt());
    q.ExecQuery();
    const qint32 n = q.Eof() ? 0 : q.FieldAt(0).AsInteger();
    q.Close();
    tr.Commit();
    return n;
}

// Returns an empty number and store 0 when nothing is on hold. The query has no ORDER BY, so
// "first" is whichever row the engine delivers first, not necessarily the oldest.
std::pair<QString, qint32> PrimeraFacturaEnEspera() {
    const bool enRed = RegRutas.Tipo == u'C';
    fb::Database& db = enRed ? DMPrincipal->IBDtbAdmin : DMPrincipal->IBDtbEstacion;
    fb::Transaction tr(db, fb::Transaction::Modo::LecturaConfirmada, fb::Transaction::kSinEspera);
    fb::Query q(db, tr, kPrimeraEspera);
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(RegRutas.Caja.toInt());
    q.ExecQuery();
    std::pair<QString, qint32> r;
    if (!q.Eof())
        r = {q.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString().trimmed(),
             q.FieldByName(QStringLiteral("ALMACEN")).AsInteger()};
    q.Close();
    tr.Commit();
    return r;
}

// The choice offered depends on the mode: a networked till can hand the invoices to another till,
// a standalone one can only delete or keep them.
QString MensajeFacturasEnEspera(qint32 n, bool enRed) {
    if (enRed)
        return n == 1 ? QStringLiteral(
                            "Hay 1 factura en espera. ¿Le gustaria asignarla a OTRA CAJA o dejarla en la "
                            "MISMA CAJA para el proximo turno?")
                      : QStringLiteral(
                            "Hay %1 facturas en espera. ¿Le gustaria asignarlas a OTRA CAJA o dejarlas en "
                            "la MISMA CAJA para el proximo turno?")
                            .arg(n);
    return n == 1 ? QStringLiteral(
                        "Hay 1 factura en espera. ¿Le gustaria ELIMINARLA o dejarla en la MISMA CAJA para "
                        "el proximo turno?")
                  : QStringLiteral(
                        "Hay %1 facturas en espera. ¿Le gustaria ELIMINARLAS o dejarlas en la MISMA CAJA "
                        "para el proximo turno?")
                        .arg(n);
}

// Returns true once everything is committed; on failure returns false with the message in error,
// and exceptions derived from std::exception or plataforma::Error do not reach the caller. avance
// receives the percentage and the text to show. falla names a table at which the transfer is made
// to fail; an empty text matches none.
bool TransferirYCerrarTurno(const TDatosCierre& d, const TAvanceCierre& avance, QString& error, const QString& falla) {
    error.clear();
    const auto avanzar = [&](int p, const QString& e) {
        // The progress callback is optional; an empty one is skipped.
        if (avance)
            avance(p, e);
    };
    fb::Database& estacion = DMPrincipal->IBDtbEstacion;
    fb::Database& tienda = DMPrincipal->IBDtbAdmin;
    const bool enRed = RegRutas.Tipo == u'C';
    const QDate hoy = plataforma::Hoy();
    try {
        // A standalone till has nothing to send, so only the shift's end is written. For an
        // administrator not even that happens, and the call just succeeds.
        if (!enRed) {
            avanzar(100, {});
            if (!EsAdministrador(d)) {
                const QDateTime horaFinal = HoraActual();
                fb::Transaction tr(estacion);
                EscribirFinTurno(estacion, tr, d, horaFinal, TiempoDelTurno(estacion, tr, d, horaFinal));
                tr.Commit();
            }
            return true;
        }
        {
            // Idempotent: committed on its own before the day is sent.
            fb::Transaction tr(tienda);
            fb::Query q(tienda, tr, QStringLiteral("EXECUTE PROCEDURE INICIALIZA_INVENTARIO(:FECHA_ACTUAL)"));
            // Despite the parameter's name, what goes in is the year as an integer, not a date.
            q.ParamByName(QStringLiteral("FECHA_ACTUAL")).SetInteger(hoy.year());
            q.ExecQuery();
            q.Close();
            tr.Commit();
        }
        const bool control = d.ControlExistencia == QLatin1String("S");
        // One transaction spans station and store: the clearing, the copied rows and the shift's
        // end on both sides take effect together at the Commit below, or not at all. Each query
        // names its database because the transaction alone does not tell which one is meant.
        fb::Transaction tr(estacion, tienda);
        {
            // Must run before the copy, since the tables are sent again afterwards. The procedure
            // is chosen by the same flag that makes the loop below skip the sales tables; the two
            // choices have to stay in step.
            fb::Query q(tienda, tr,
                        control ? QStringLiteral("EXECUTE PROCEDURE LIMPIA_DATOS_CAJA_CONTROL(:ALMACEN,:FECHA,:CAJA)")
                                : QStringLiteral("EXECUTE PROCEDURE LIMPIA_DATOS_CAJA(:ALMACEN,:FECHA,:CAJA)"));
            q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(RegRutas.Almacen.toInt());
            q.ParamByName(QStringLiteral("FECHA")).SetDate(hoy);
            q.ParamByName(QStringLiteral("CAJA")).SetInteger(RegRutas.Caja.toInt());
            q.ExecQuery();
        }
        {
            fb::Query c(estacion, tr, kContadoresCaja);
            c.ExecQuery();
            // A station without a counters row leaves the store's counters as they are.
            if (!c.Eof()) {
                fb::Query u(tienda, tr, kCopiarContadoresCaja);
                u.ParamByName(QStringLiteral("VTIPO")) = c.FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsVariant();
                u.ParamByName(QStringLiteral("VNUMERO")) =
                    c.FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsVariant();
                u.ParamByName(QStringLiteral("VDEVOLUCION")) =
                    c.FieldByName(QStringLiteral("CONSECUTIVO_DEVOLUCION")).AsVariant();
                u.ParamByName(QStringLiteral("VCAJA")).SetInteger(RegRutas.Caja.toInt());
                u.ExecQuery();
            }
        }
        // Whether a server is configured selects the kind of transfer passed on to
        // TransferirTabla.
        const qint16 tipo = RegRutas.Servidor.isEmpty() ? 1 : 2;
        const QStringList venta = TablasVenta();
        int posicion = 0;
        QString titulo;
        for (qint16 i = 1; i <= TablasMovimiento().size(); ++i) {
            const QString& tabla = TablasMovimiento()[i - 1];
            // Sales tables are not sent under stock control, but they still advance the bar below,
            // so it reaches the same end in both modes.
            if (!(control && venta.contains(tabla))) {
                // Raised before this table is copied and after the earlier ones, and handled like
                // a real transfer error.
                if (tabla == falla)
                    throw ErrorTransferencia(QStringLiteral("Error transfiriendo datos a la caja:") + tabla);
                TransferirTabla(estacion, tienda, tabla, tipo, {}, ModoTablaCierre(tabla), &tr);
            }
            // Runs 15, 20, 25 and so on, and is capped at 100.
            posicion = std::min(100, posicion + PasoAvanceMovimiento(i));
            NombreTablaMovimiento(i, titulo);
            avanzar(posicion, QStringLiteral("Transfiriendo datos de caja hacia administrador: ") + titulo);
        }
        // As in the standalone branch, an administrator's closing does not touch the shift row.
        if (!EsAdministrador(d)) {
            // One moment for both copies of the row, written after the copy
            // (which reads the station's committed row).
            const QDateTime horaFinal = HoraActual();
            const qint32 tiempo = TiempoDelTurno(estacion, tr, d, horaFinal);
            EscribirFinTurno(estacion, tr, d, horaFinal, tiempo);
            EscribirFinTurno(tienda, tr, d, horaFinal, tiempo);
        }
        tr.Commit();
        return true;
    } catch (const plataforma::Error& e) {
        error = QStringLiteral("Error inesperado transfiriendo datos al Administrador. Descripción del error: (") +
                e.Mensaje() + u')';
    } catch (const std::exception& e) {
        error = QStringLiteral("Error inesperado transfiriendo datos al Administrador. Descripción del error: (") +
                QString::fromLocal8Bit(e.what()) + u')';
    }
    // Tells the screen to go back to 0 with no text; the reason travels in error.
    avanzar(0, {});
    return false;
}

// ---- Mails ----------------------------------------------------------------------

std::optional<std::pair<QDate, QDate>> PeriodoResumen(const QDate& cierre) {
    // The month is cut into four periods ending on days 7, 15, 23 and the last. The loop keeps the
    // previous end in desde: a closing on the 15th finds desde at 7 and gives 8 to 15, and one on
    // the 7th gives 1 to 7. A closing on another day, such as the 10th, has no period.
    const int ultimo = cierre.daysInMonth();
    int desde = 0;
    for (int punto : {7, 15, 23, ultimo}) {
        if (cierre.day() == punto)
            return std::pair{QDate(cierre.year(), cierre.month(), desde + 1), cierre};
        desde = punto;
    }
    return std::nullopt;
}

// Two halves: the 15th gives 1 to 15 and the month's last day gives 16 to that day. Other days
// give none.
std::optional<std::pair<QDate, QDate>> PeriodoDetalle(const QDate& cierre) {
    if (cierre.day() == 15)
        return std::pair{QDate(cierre.year(), cierre.month(), 1), cierre};
    if (cierre.day() == cierre.daysInMonth())
        return std::pair{QDate(cierre.year(), cierre.month(), 16), cierre};
    return std::nullopt;
}

QString TextoPeriodo(const QDate& inicio, const QDate& fin) {
    const auto dia = [](const QDate& f) {
        return QStringLiteral("%1 de %2 de %3")
            .arg(f.day())
            .arg(NombrePeriodo(f.month(), 0).trimmed().toUpper())
            .arg(f.year());
    };
    return dia(inicio) + QStringLiteral(" a ") + dia(fin);
}

QString NombreArchivoDetalle(const QDate& f) {
    return QStringLiteral("DetVta%1_%2_%3.txt").arg(f.day()).arg(f.month()).arg(f.year());
}

// The heading line is written even without rows. Each line joins the closing date, the row's five
// values and a fixed 1 for LISTA_PRECIO, which makes the seven columns of the heading; a column
// added to kDetalle has to be added there too.
QStringList LineasDetalleVentas(const QDate& cierre, const QList<QStringList>& filas) {
    QStringList lineas{
        QStringLiteral("FECHA;CANTIDAD;VR_UNITARIO;TIPO_CONCEPTO;CODIGO_BODEGA;CODIGO_BARRAS;LISTA_PRECIO")};
    for (const QStringList& fila : filas)
        lineas << TextoFecha(cierre) + u';' + fila.join(u';') + QStringLiteral(";1");
    return lineas;
}

// Returns whether the mail was sent. False also covers a day on which no summary is due and a till
// without a report address, so it does not by itself mean an error.
bool EnviarResumenVentas(const QDate& cierre) {
    const auto periodo = PeriodoResumen(cierre);
    if (!periodo)
        return false;
    fb::Database& tienda = DMPrincipal->IBDtbAdmin;
    fb::Transaction tr(tienda);
    fb::Query q(tienda, tr, kResumen);
    const QString mail = LeerVentasPeriodo(q, *periodo);
    if (mail.isEmpty())
        return false;
    QStringList cuerpo{QStringLiteral("Resumen de ventas de ") + TextoPeriodo(periodo->first, periodo->second),
                       QString()};
    // Stops one short of the end to leave out the mail address, the last column.
    for (int i = 0; i + 1 < q.FieldCount(); ++i) {
        const fb::Field f = q.FieldAt(i);
        cuerpo << f.Name().toUpper() + QStringLiteral(": ") + NumeroPlano(f.AsVariant());
    }
    q.Close();
    TFrmSendMail correo;
    const bool enviado = correo.EnviarCorreoManual(tr, {mail}, {}, QStringLiteral("Resumen de ventas"), cuerpo);
    tr.Commit();
    return enviado;
}

// Writes the period's sales to a temporary text file in carpeta, mails it as an attachment and
// deletes it. False when no period ends that day, there is no address, the file cannot be opened
// or the mail is not sent.
bool EnviarDetalleVentas(const QDate& cierre, const QString& carpeta) {
    const auto periodo = PeriodoDetalle(cierre);
    if (!periodo)
        return false;
    fb::Database& tienda = DMPrincipal->IBDtbAdmin;
    fb::Transaction tr(tienda);
    fb::Query q(tienda, tr, kDetalle);
    const QString mail = LeerVentasPeriodo(q, *periodo);
    if (mail.isEmpty())
        return false;
    QList<QStringList> filas;
    // Starts on the row LeerVentasPeriodo already fetched; running the query again or calling
    // Next() first would be wrong here.
    for (; !q.Eof(); q.Next()) {
        QStringList fila;
        for (int i = 0; i + 1 < q.FieldCount(); ++i)
            fila << NumeroPlano(q.FieldAt(i).AsVariant());
        filas << fila;
    }
    q.Close();
    const QString archivo = carpeta + u'/' + NombreArchivoDetalle(cierre);
    {
        // The inner block ends the file's life before the mail is built, so the contents are
        // flushed and closed when the attachment is read.
        QFile f(archivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // Written as Latin-1 with CR LF line ends; a character outside Latin-1 cannot be
        // represented in it.
        auto codificar = QStringEncoder(QStringConverter::Latin1);
        for (const QString& linea : LineasDetalleVentas(cierre, filas))
            f.write(codificar(linea + QStringLiteral("\r\n")));
    }
    // Deletes the file on leaving the function, whether the mail went out, failed or raised an
    // exception. It is set after the writing, so it does not act when the file could not be
    // opened.
    auto borrar = qScopeGuard([&archivo] { BorrarArchivo(archivo); });
    TFrmSendMail correo;
    const bool enviado = correo.EnviarCorreoAutomatico(
        tr, {mail}, archivo, QStringLiteral("Archivo de ventas"),
        {QStringLiteral("Archivo de ventas de ") + TextoPeriodo(periodo->first, periodo->second)});
    tr.Commit();
    return enviado;
}

// Prepares the cash audit for use from the till. The two switches come after EntradasArqueo so
// that the values set here stand.
void EntradasArqueoCaja(TArqueoCaja& arqueo, qint32 almacen, qint32 cajero, qint32 caja, qint32 turno,
                        const QDateTime& fecha, const QString& formato) {
    EntradasArqueo(arqueo, almacen, cajero, caja, turno, fecha, formato);
    arqueo.UsarFecha = false;
    arqueo.TransaccionPropia = false;
    // The audit's advance, close and copy keys are looked up under function codes 12, 14 and 15,
    // so they follow the till's key configuration.
    BuscarTeclaFuncion(12, arqueo.TeclaAvanzar.combinacion, arqueo.TeclaAvanzar.tecla);
    BuscarTeclaFuncion(14, arqueo.TeclaCerrar.combinacion, arqueo.TeclaCerrar.tecla);
    BuscarTeclaFuncion(15, arqueo.TeclaCopiar.combinacion, arqueo.TeclaCopiar.tecla);
}
