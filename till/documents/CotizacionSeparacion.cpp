/*
 * Writes the open capture into the store database as a quote or a layaway, the two differing only
 * in counter column, tables, column prefixes and a few extra columns. GrabarReservado reads the
 * counter, reserves the first number it can from there on, inserts the header, inserts the lines
 * through one reused statement and puts the counter past the number used. Each attempt owns its
 * transaction, and a lock conflict rolls it back and begins again from a fresh read of the
 * counter. The capture's header receives the number only once the commit has gone through.
 */
#include "till/documents/CotizacionSeparacion.h"

#include "common/FncQuorvi.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Moneda.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/tender/GrabacionDocumento.h"
#include "till/tender/NumeracionCaja.h"

#include <QScopeGuard>

using datos::TDataSet;

namespace {

// What differs between the two kinds: the counter column and the tables.
struct TTablas {
    // Goes into the SQL text itself, since a column name cannot be a bound parameter; its values
    // are the two literals in Tablas.
    const char* contador;
    bool separacion;
};

// Every kind other than Cotizacion gets the layaway's tables, so a third kind in the enum would
// need its own case here.
TTablas Tablas(TDocumentoReservado tipo) {
    return tipo == TDocumentoReservado::Cotizacion ? TTablas{"CONSECUTIVO_COTIZACION", false}
                                                   : TTablas{"CONSECUTIVO_SEPARACION", true};
}

// Amounts and quantities go in as currency values of four decimals.
void Monto(fb::Query& q, const char* parametro, double valor) {
    q.ParamByName(QString::fromLatin1(parametro)).SetMoneda(VariantAMoneda(valor));
}

// A store without a row and a blank counter both come back as empty text, which the caller reports
// as SinConsecutivo. It reads on the attempt's own transaction, so a repeated attempt does not
// reuse an old value.
QString LeerContador(fb::Database& tienda, fb::Transaction& tr, const TTablas& t, qint32 almacen) {
    fb::Query q(tienda, tr,
                QStringLiteral("SELECT %1 CONSECUTIVO FROM ALMACEN WHERE CODIGO = :ALMACEN")
                    .arg(QString::fromLatin1(t.contador)));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    q.ExecQuery();
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("CONSECUTIVO")).AsString().trimmed();
}

// The header: the quote's columns, or the layaway's with their SEM_ prefix
// (and its whole-document discounts and state "P").
void GrabarEncabezado(fb::Database& tienda, fb::Transaction& tr, const TDataSet& m, bool separacion, qint32 almacen,
                      const QString& numero) {
    // The two lists grow together through agregar, which keeps each column opposite its value in
    // the INSERT. A column added to one list alone would shift all that follow.
    QStringList columnas, valores;
    auto agregar = [&](const QString& columna, const QString& valor) {
        columnas << columna;
        valores << valor;
    };
    const QString prefijo = separacion ? QStringLiteral("SEM_") : QString();
    agregar(prefijo + QStringLiteral("ALMACEN"), QStringLiteral(":ALMACEN"));
    agregar(separacion ? QStringLiteral("SEM_NUMERO_SEPARACION") : QStringLiteral("NUMERO_COTIZACION"),
            QStringLiteral(":NUMERO"));
    QStringList enteros{QStringLiteral("CAJA"), QStringLiteral("TURNO"), QStringLiteral("USUARIO"),
                        QStringLiteral("VENDEDOR")};
    QStringList montos{QStringLiteral("TOTAL_BRUTO"), QStringLiteral("TOTAL_DESCUENTO"), QStringLiteral("TOTAL_IVA"),
                       QStringLiteral("TOTAL_CONSUMO")};
    // Placed in montos and not only in the SQL, because the loop that binds the amounts below
    // walks the same list.
    if (separacion)
        montos << QStringLiteral("DTO_TOTAL") << QStringLiteral("DTO_TOTAL_ADICIONAL");
    montos << QStringLiteral("TOTAL_NETO");
    // Only the column takes the prefix: a layaway's CAJA becomes SEM_CAJA with the parameter
    // :CAJA. That lets the binding below serve both kinds without asking which one it has.
    for (const QString& c : QStringList{QStringLiteral("FECHA"), QStringLiteral("CLIENTE")} + enteros + montos)
        agregar(prefijo + c, QLatin1Char(':') + c);
    agregar(separacion ? QStringLiteral("SEM_OBSERVACIONES") : QStringLiteral("OBSERVACIONES_COTIZACION"),
            QStringLiteral(":OBSERVACIONES"));
    if (separacion)
        agregar(QStringLiteral("SEM_ESTADO"), QStringLiteral("'P'"));
    fb::Query q(tienda, tr,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(separacion ? QStringLiteral("SEPARACIONM") : QStringLiteral("COTIZACIONM"),
                         columnas.join(u','), valores.join(u',')));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("NUMERO")).SetString(numero);
    q.ParamByName(QStringLiteral("FECHA")) = m.FieldByName(QStringLiteral("FECHA")).Value();
    q.ParamByName(QStringLiteral("CLIENTE")).SetString(m.FieldByName(QStringLiteral("CLIENTE")).AsString());
    // Read as a real number and cut to a whole one by the cast, so a fraction would be dropped,
    // not rounded.
    for (const QString& c : enteros)
        q.ParamByName(c).SetInteger(qint64(m.FieldByName(c).AsFloat()));
    for (const QString& c : montos)
        q.ParamByName(c).SetMoneda(VariantAMoneda(m.FieldByName(c).AsFloat()));
    q.ParamByName(QStringLiteral("OBSERVACIONES")).SetString(datos::Texto(m, "OBSERVACIONES_FACTURA"));
    q.ExecQuery();
}

// The columns both kinds of line share, by their quote names; a layaway's
// carry the SED_ prefix.
const char* const kColumnasLinea[] = {
    "CODIGO_CONCEPTO",    "SUBCODIGO",       "CLASE_CONCEPTO", "TEXTO",          "VALOR_UNITARIO",     "CANTIDAD",
    "CANTIDAD_FACTURADA", "VALOR_TOTAL",     "TARIFA_IVA",     "TARIFA_CONSUMO", "TARIFA_DESCUENTO",   "VALOR_IVA",
    "VALOR_CONSUMO",      "VALOR_DESCUENTO", "VALOR_BASE",     "CLASIFICACION",  "VALOR_TOTAL_CAPTURA"};

// Builds the INSERT that GrabarLinea fills. Parameters bear the unprefixed names for both kinds,
// so SED_CANTIDAD takes :CANTIDAD; each parameter named here needs its assignment in GrabarLinea.
QString SentenciaLinea(bool separacion) {
    QStringList columnas, valores;
    const QString prefijo = separacion ? QStringLiteral("SED_") : QString();
    auto agregar = [&](const QString& columna, const QString& parametro) {
        columnas << columna;
        valores << QLatin1Char(':') + parametro;
    };
    agregar(prefijo + QStringLiteral("ALMACEN"), QStringLiteral("ALMACEN"));
    agregar(separacion ? QStringLiteral("SED_NUMERO_SEPARACION") : QStringLiteral("NUMERO_COTIZACION"),
            QStringLiteral("NUMERO"));
    agregar(prefijo + QStringLiteral("CONSECUTIVO"), QStringLiteral("CONSECUTIVO"));
    for (const char* c : kColumnasLinea)
        agregar(prefijo + QString::fromLatin1(c), QString::fromLatin1(c));
    agregar(prefijo + QStringLiteral("CLASE_MOVIMIENTO"), QStringLiteral("CLASE_MOVIMIENTO"));
    if (separacion)
        for (const char* c : {"DTO_TOTAL_TRAN", "DTO_TRAN_ADICIONAL", "TF_DTO_TRAN_ADICIONAL"})
            agregar(prefijo + QString::fromLatin1(c), QString::fromLatin1(c));
    // The three package columns have no SED_ prefix in the layaway's table either, so they stay
    // outside the prefixed loops.
    for (const char* c : {"CODIGO_EMPAQUE", "CANTIDAD_EMPAQUE", "UTILIZA_EMPAQUE"})
        agregar(QString::fromLatin1(c), QString::fromLatin1(c));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(separacion ? QStringLiteral("SEPARACIOND") : QStringLiteral("COTIZACIOND"), columnas.join(u','),
             valores.join(u','));
}

// Binds and runs one line on the shared statement. Every parameter is set on each call, because
// the query is reused and must not carry a value over from the line before.
void GrabarLinea(fb::Query& q, const TDataSet& l, bool separacion, qint32 almacen, const QString& numero,
                 int consecutivo) {
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("NUMERO")).SetString(numero);
    q.ParamByName(QStringLiteral("CONSECUTIVO")).SetInteger(consecutivo);
    q.ParamByName(QStringLiteral("CODIGO_CONCEPTO")).SetInteger(datos::EnteroTruncado(l, "CODIGO_CONCEPTO"));
    q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(datos::EnteroTruncado(l, "SUBCODIGO"));
    q.ParamByName(QStringLiteral("CLASE_CONCEPTO")).SetInteger(datos::EnteroTruncado(l, "CLASE"));
    q.ParamByName(QStringLiteral("TEXTO")).SetString(datos::Texto(l, "TEXTO"));
    const double cantidad = datos::Real(l, "CANTIDAD");
    // The unit price is derived from the gross amount, not taken from the captured price: a
    // VR_BRUTO of 10000 over 3 units gives 3333.33.
    Monto(q, "VALOR_UNITARIO", RedondearA(-2, Dividir(datos::Real(l, "VR_BRUTO"), cantidad)));
    Monto(q, "CANTIDAD", cantidad);
    // Nothing is invoiced yet. What a quote line still has open is later worked out as CANTIDAD
    // less CANTIDAD_FACTURADA, so a new line is open in full.
    Monto(q, "CANTIDAD_FACTURADA", 0);
    Monto(q, "VALOR_TOTAL", datos::Real(l, "VR_BRUTO"));
    Monto(q, "TARIFA_IVA", datos::Real(l, "TF_IVA"));
    Monto(q, "TARIFA_CONSUMO", datos::Real(l, "TF_CONSUMO"));
    Monto(q, "TARIFA_DESCUENTO", datos::Real(l, "TF_DESCUENTO"));
    Monto(q, "VALOR_IVA", datos::Real(l, "VR_IVA"));
    Monto(q, "VALOR_CONSUMO", datos::Real(l, "VR_CONSUMO"));
    Monto(q, "VALOR_DESCUENTO", datos::Real(l, "VR_DESCUENTO"));
    Monto(q, "VALOR_BASE", datos::Real(l, "VR_BASE"));
    q.ParamByName(QStringLiteral("CLASIFICACION")).SetString(datos::Texto(l, "CLASIFICACION"));
    // VALOR_TOTAL above holds the gross; this one holds the line's total as captured, or its net
    // for a layaway. A quote's reprint divides it by the quantity to get the unit price back.
    Monto(q, "VALOR_TOTAL_CAPTURA", datos::Real(l, separacion ? "Vr_Neto" : "VR_TOTAL"));
    q.ParamByName(QStringLiteral("CLASE_MOVIMIENTO")).SetString(QStringLiteral("S"));
    // Same condition as in SentenciaLinea: these parameters exist only in the layaway's statement.
    if (separacion)
        for (const char* c : {"DTO_TOTAL_TRAN", "DTO_TRAN_ADICIONAL", "TF_DTO_TRAN_ADICIONAL"})
            Monto(q, c, datos::Real(l, c));
    q.ParamByName(QStringLiteral("CODIGO_EMPAQUE")).SetInteger(datos::EnteroTruncado(l, "CODIGO_EMPAQUE"));
    Monto(q, "CANTIDAD_EMPAQUE", datos::Real(l, "CANTIDAD_EMPAQUE"));
    q.ParamByName(QStringLiteral("UTILIZA_EMPAQUE")).SetString(datos::Texto(l, "UTILIZA_EMPAQUE"));
    q.ExecQuery();
}

}  // namespace

const QString& MensajeSinConsecutivo(TDocumentoReservado tipo) {
    return tipo == TDocumentoReservado::Cotizacion ? kSinConsecutivoCotizacion : kSinConsecutivoSeparacion;
}

TResultadoReservado GrabarReservado(TDocumentoReservado tipo, TCapturaVenta& captura, fb::Database& tienda,
                                    qint32 almacen, qint32 cajero, qint32 turno) {
    // Leaves before a transaction is opened or the capture is touched.
    if (RegRutas.Tipo != u'C')
        return TResultadoReservado::NoEnRed;
    const TTablas t = Tablas(tipo);
    datos::TClientDataSet& m = captura.CdsMaestro;
    datos::TClientDataSet& d = captura.CdsDetalle;
    // Two tills that advance the counter at once: the later one meets the
    // earlier's row and starts again.
    for (int vuelta = 0;; ++vuelta) {
        // A new transaction for each round, in read committed mode, so a repeated round sees the
        // counter another till has committed meanwhile.
        fb::Transaction tr(tienda, fb::Transaction::Modo::LecturaConfirmada, fb::Transaction::kEsperaPredeterminada);
        try {
            const QString contador = LeerContador(tienda, tr, t, almacen);
            if (contador.isEmpty())
                return TResultadoReservado::SinConsecutivo;
            // The bare number: "0007" is quote 7.
            bool entero = false;
            // The whole text must be a number: "12A" leaves entero false and raises the conversion
            // error before any number is reserved.
            QString numero = QString::number(contador.toLongLong(&entero, 10));
            if (!entero)
                throw ErrorConversion(QStringLiteral("'%1' no es un valor entero válido").arg(contador));
            // Counts the refusals of this attempt only. With a limit of 50, a counter at 7 has 50
            // numbers tried, and the fiftieth refusal ends the search without moving on to
            // another.
            int rechazos = 0;
            while (!ReservarConsecutivo(tienda, tr, RegRutas.Caja.toInt(), numero, cajero, turno)) {
                if (++rechazos >= kIntentosReserva)
                    return TResultadoReservado::SinReserva;
                numero = SiguienteNumero(numero);
            }
            GrabarEncabezado(tienda, tr, m, t.separacion, almacen, numero);
            {
                // One statement for all the lines; its block ends before the counter's update.
                fb::Query q(tienda, tr, SentenciaLinea(t.separacion));
                int consecutivo = 0;
                d.DisableControls();
                // The guard turns the controls back on even when an insert raises, so the screen's
                // grid is not left frozen.
                auto habilitar = qScopeGuard([&d] { d.EnableControls(); });
                const datos::TBookmark marca = d.GetBookmark();
                d.First();
                while (!d.Eof()) {
                    // consecutivo advances only for a line that is stored, so skipped ones leave
                    // no gap: lines with codes 5, 0 and 9 are stored as 1 and 2.
                    if (datos::EnteroTruncado(d, "CODIGO_CONCEPTO") > 0 &&
                        (!t.separacion || datos::EnteroTruncado(d, "SUBCODIGO") > 0))
                        GrabarLinea(q, d, t.separacion, almacen, numero, ++consecutivo);
                    d.Next();
                }
                d.GotoBookmark(marca);
            }
            {
                fb::Query q(tienda, tr,
                            QStringLiteral("UPDATE ALMACEN SET %1 = :CONSECUTIVO WHERE CODIGO = :ALMACEN")
                                .arg(QString::fromLatin1(t.contador)));
                // Starts from the number reserved, not the one read: if 7 and 8 were taken and 9
                // is stored, the counter moves on from 9.
                q.ParamByName(QStringLiteral("CONSECUTIVO")).SetString(IncrementarCodigo(numero));
                q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
                q.ExecQuery();
            }
            tr.Commit();
            // After the commit on purpose: an attempt that fails leaves the capture's
            // NUMERO_FACTURA as it was, and the next one works on an unchanged header.
            m.Edit();
            m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(numero);
            m.Post();
            return TResultadoReservado::Guardado;
        } catch (const fb::Error& e) {
            // Ends the failed attempt before the next one or the rethrow; the check covers an
            // error that left no transaction active.
            if (tr.InTransaction())
                tr.Rollback();
            // vuelta starts at 0, so vuelta + 1 is the number of attempts made. Only a lock
            // conflict is repeated; any other database error goes to the caller at once.
            if (!fb::EsBloqueo(e) || vuelta + 1 >= kIntentosGrabacion)
                throw;
        }
    }
}
