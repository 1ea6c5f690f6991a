/*
 * Stores the captured sale as a quote or a layaway, in the tables of the chosen kind.
 * GrabarReservado reads the store's counter, reserves a number, inserts the header and the valid
 * lines, and moves the counter on, all in one transaction, so a failure leaves no half-written
 * document. Only after the commit does the number reach the capture's header set. A lock conflict
 * with another till repeats the whole sequence in a new transaction, up to kIntentosReserva
 * rounds.
 */
#include "till/CotizacionSeparacion.h"

#include "common/FncQuorvi.h"
#include "platform/FirebirdComprobaciones.h"
#include "till/NumeracionCaja.h"
#include "till/UntPsEstDMPrincipal.h"
#include "platform/Moneda.h"

#include <QScopeGuard>

using datos::TDataSet;

namespace {

// What differs between the two kinds: the counter column and the tables.
struct TTablas {
    // Pasted into the SQL text, because a column name cannot be a parameter; it must stay a fixed
    // literal and never come from input.
    const char* contador;
    // Selects the layaway tables, the SED_ prefix, the extra discount columns and the stricter
    // line filter.
    bool separacion;
};

// Whatever is not Cotizacion is treated as a layaway, so a third kind would need its own case here
// and in MensajeSinConsecutivo.
TTablas Tablas(TDocumentoReservado tipo) {
    return tipo == TDocumentoReservado::Cotizacion ? TTablas{"CONSECUTIVO_COTIZACION", false}
                                                   : TTablas{"CONSECUTIVO_SEPARACION", true};
}

double Numero(const TDataSet& ds, const char* campo) { return ds.FieldByName(QString::fromLatin1(campo)).AsFloat(); }
// Reads through a double and drops any fraction: 2.9 becomes 2. Whole numbers are exact up to
// 2^53.
qint64 Entero(const TDataSet& ds, const char* campo) {
    return qint64(ds.FieldByName(QString::fromLatin1(campo)).AsFloat());
}
QString Texto(const TDataSet& ds, const char* campo) { return ds.FieldByName(QString::fromLatin1(campo)).AsString(); }

// Amounts and quantities go in as currency values of four decimals.
void Monto(fb::Query& q, const char* parametro, double valor) {
    q.ParamByName(QString::fromLatin1(parametro)).SetMoneda(VariantAMoneda(valor));
}

// Reads inside the caller's transaction, so a repeated round sees the value another till has
// committed meanwhile. A missing store row gives an empty string, which GrabarReservado reports as
// SinConsecutivo.
QString LeerContador(fb::Database& tienda, fb::Transaction& tr, const TTablas& t, qint32 almacen) {
    fb::Query q(tienda, tr,
                QStringLiteral("SELECT %1 CONSECUTIVO FROM ALMACEN WHERE CODIGO = :ALMACEN")
                    .arg(QString::fromLatin1(t.contador)));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    q.ExecQuery();
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("CONSECUTIVO")).AsString().trimmed();
}

// Copies the totals already held in the header set and does not add up the lines, so the header
// must be current before saving.
void GrabarCotizacionM(fb::Database& tienda, fb::Transaction& tr, const TDataSet& m, qint32 almacen,
                       const QString& numero) {
    fb::Query q(tienda, tr,
                QStringLiteral("INSERT INTO COTIZACIONM (ALMACEN, NUMERO_COTIZACION, FECHA, CAJA, TURNO, USUARIO, "
                               "CLIENTE, VENDEDOR, TOTAL_BRUTO, TOTAL_DESCUENTO, TOTAL_IVA, TOTAL_CONSUMO, TOTAL_NETO, "
                               "OBSERVACIONES_COTIZACION) VALUES (:ALMACEN, :NUMERO, :FECHA, :CAJA, :TURNO, :USUARIO, "
                               ":CLIENTE, :VENDEDOR, :TOTAL_BRUTO, :TOTAL_DESCUENTO, :TOTAL_IVA, :TOTAL_CONSUMO, "
                               ":TOTAL_NETO, :OBSERVACIONES)"));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("NUMERO")).SetString(numero);
    // Assigned as a value rather than text, so the date does not depend on a text format.
    q.ParamByName(QStringLiteral("FECHA")) = m.FieldByName(QStringLiteral("FECHA")).Value();
    // Parameter and field share one name here and in the totals loop below; a new entry needs both
    // to exist under that name.
    for (const char* n : {"CAJA", "TURNO", "USUARIO", "VENDEDOR"})
        q.ParamByName(QString::fromLatin1(n)).SetInteger(Entero(m, n));
    q.ParamByName(QStringLiteral("CLIENTE")).SetString(Texto(m, "CLIENTE"));
    for (const char* n : {"TOTAL_BRUTO", "TOTAL_DESCUENTO", "TOTAL_IVA", "TOTAL_CONSUMO", "TOTAL_NETO"})
        Monto(q, n, Numero(m, n));
    q.ParamByName(QStringLiteral("OBSERVACIONES")).SetString(Texto(m, "OBSERVACIONES_FACTURA"));
    q.ExecQuery();
}

// Differs from the quote header in the two transaction discount totals and in the state, written
// as the constant 'P' for every new layaway.
void GrabarSeparacionM(fb::Database& tienda, fb::Transaction& tr, const TDataSet& m, qint32 almacen,
                       const QString& numero) {
    fb::Query q(tienda, tr,
                QStringLiteral(
                    "INSERT INTO SEPARACIONM (SEM_ALMACEN, SEM_NUMERO_SEPARACION, SEM_FECHA, SEM_CAJA, SEM_TURNO, "
                    "SEM_USUARIO, SEM_CLIENTE, SEM_VENDEDOR, SEM_TOTAL_BRUTO, SEM_TOTAL_DESCUENTO, SEM_TOTAL_IVA, "
                    "SEM_TOTAL_CONSUMO, SEM_DTO_TOTAL, SEM_DTO_TOTAL_ADICIONAL, SEM_TOTAL_NETO, SEM_OBSERVACIONES, "
                    "SEM_ESTADO) VALUES (:ALMACEN, :NUMERO, :FECHA, :CAJA, :TURNO, :USUARIO, :CLIENTE, :VENDEDOR, "
                    ":TOTAL_BRUTO, :TOTAL_DESCUENTO, :TOTAL_IVA, :TOTAL_CONSUMO, :DTO_TOTAL, :DTO_TOTAL_ADICIONAL, "
                    ":TOTAL_NETO, :OBSERVACIONES, 'P')"));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("NUMERO")).SetString(numero);
    q.ParamByName(QStringLiteral("FECHA")) = m.FieldByName(QStringLiteral("FECHA")).Value();
    for (const char* n : {"CAJA", "TURNO", "USUARIO", "VENDEDOR"})
        q.ParamByName(QString::fromLatin1(n)).SetInteger(Entero(m, n));
    q.ParamByName(QStringLiteral("CLIENTE")).SetString(Texto(m, "CLIENTE"));
    for (const char* n : {"TOTAL_BRUTO", "TOTAL_DESCUENTO", "TOTAL_IVA", "TOTAL_CONSUMO", "DTO_TOTAL",
                          "DTO_TOTAL_ADICIONAL", "TOTAL_NETO"})
        Monto(q, n, Numero(m, n));
    q.ParamByName(QStringLiteral("OBSERVACIONES")).SetString(Texto(m, "OBSERVACIONES_FACTURA"));
    q.ExecQuery();
}

// The columns both kinds of line share, by their quote names; a layaway's
// carry the SED_ prefix.
const char* const kColumnasLinea[] = {"CODIGO_CONCEPTO", "SUBCODIGO",      "CLASE_CONCEPTO", "TEXTO",
                                      "VALOR_UNITARIO",  "CANTIDAD",       "CANTIDAD_FACTURADA",
                                      "VALOR_TOTAL",     "TARIFA_IVA",     "TARIFA_CONSUMO", "TARIFA_DESCUENTO",
                                      "VALOR_IVA",       "VALOR_CONSUMO",  "VALOR_DESCUENTO", "VALOR_BASE",
                                      "CLASIFICACION",   "VALOR_TOTAL_CAPTURA"};

// Builds the INSERT so that both kinds use the same parameter names and only the column names
// differ; this is what lets GrabarLinea fill either one. For CANTIDAD a layaway gets SED_CANTIDAD
// with :CANTIDAD, a quote CANTIDAD with :CANTIDAD.
QString SentenciaLinea(bool separacion) {
    QStringList columnas, valores;
    const QString prefijo = separacion ? QStringLiteral("SED_") : QString();
    // Adds to both lists together, so column and value always stand at the same position.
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
    // These three columns carry no prefix in either table.
    for (const char* c : {"CODIGO_EMPAQUE", "CANTIDAD_EMPAQUE", "UTILIZA_EMPAQUE"})
        agregar(QString::fromLatin1(c), QString::fromLatin1(c));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(separacion ? QStringLiteral("SEPARACIOND") : QStringLiteral("COTIZACIOND"), columnas.join(u','),
             valores.join(u','));
}

// Fills every parameter named by SentenciaLinea and runs the insert. The query is reused from line
// to line, so a parameter left unset could keep the previous line's value; a column added there
// needs its value here.
void GrabarLinea(fb::Query& q, const TDataSet& l, bool separacion, qint32 almacen, const QString& numero,
                 int consecutivo) {
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("NUMERO")).SetString(numero);
    q.ParamByName(QStringLiteral("CONSECUTIVO")).SetInteger(consecutivo);
    q.ParamByName(QStringLiteral("CODIGO_CONCEPTO")).SetInteger(Entero(l, "CODIGO_CONCEPTO"));
    q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(Entero(l, "SUBCODIGO"));
    q.ParamByName(QStringLiteral("CLASE_CONCEPTO")).SetInteger(Entero(l, "CLASE"));
    q.ParamByName(QStringLiteral("TEXTO")).SetString(Texto(l, "TEXTO"));
    const double cantidad = Numero(l, "CANTIDAD");
    // The unit value is worked out from the gross amount, not taken from VR_UNITARIO. Being
    // rounded, it may not multiply back exactly: for a gross of 10000 and 3 units, VALOR_TOTAL
    // still holds the 10000.
    Monto(q, "VALOR_UNITARIO", RedondearA(-2, Dividir(Numero(l, "VR_BRUTO"), cantidad)));
    Monto(q, "CANTIDAD", cantidad);
    // A new document has nothing invoiced yet.
    Monto(q, "CANTIDAD_FACTURADA", 0);
    Monto(q, "VALOR_TOTAL", Numero(l, "VR_BRUTO"));
    Monto(q, "TARIFA_IVA", Numero(l, "TF_IVA"));
    Monto(q, "TARIFA_CONSUMO", Numero(l, "TF_CONSUMO"));
    Monto(q, "TARIFA_DESCUENTO", Numero(l, "TF_DESCUENTO"));
    Monto(q, "VALOR_IVA", Numero(l, "VR_IVA"));
    Monto(q, "VALOR_CONSUMO", Numero(l, "VR_CONSUMO"));
    Monto(q, "VALOR_DESCUENTO", Numero(l, "VR_DESCUENTO"));
    Monto(q, "VALOR_BASE", Numero(l, "VR_BASE"));
    q.ParamByName(QStringLiteral("CLASIFICACION")).SetString(Texto(l, "CLASIFICACION"));
    // A layaway stores Vr_Neto, which DefinirCdsDetalle does not add; the set must have gained
    // that field before it was opened.
    Monto(q, "VALOR_TOTAL_CAPTURA", Numero(l, separacion ? "Vr_Neto" : "VR_TOTAL"));
    q.ParamByName(QStringLiteral("CLASE_MOVIMIENTO")).SetString(QStringLiteral("S"));
    // Must follow the same condition as SentenciaLinea, since a quote's statement has no such
    // parameters.
    if (separacion)
        for (const char* c : {"DTO_TOTAL_TRAN", "DTO_TRAN_ADICIONAL", "TF_DTO_TRAN_ADICIONAL"})
            Monto(q, c, Numero(l, c));
    q.ParamByName(QStringLiteral("CODIGO_EMPAQUE")).SetInteger(Entero(l, "CODIGO_EMPAQUE"));
    Monto(q, "CANTIDAD_EMPAQUE", Numero(l, "CANTIDAD_EMPAQUE"));
    q.ParamByName(QStringLiteral("UTILIZA_EMPAQUE")).SetString(Texto(l, "UTILIZA_EMPAQUE"));
    q.ExecQuery();
}

}  // namespace

const QString& MensajeSinConsecutivo(TDocumentoReservado tipo) {
    return tipo == TDocumentoReservado::Cotizacion ? kSinConsecutivoCotizacion : kSinConsecutivoSeparacion;
}

// Returns a result for the expected refusals and throws for database errors that are not locks, or
// for a lock on the last round. The header set is changed only when the result is Guardado.
TResultadoReservado GrabarReservado(TDocumentoReservado tipo, TCapturaVenta& captura, fb::Database& tienda,
                                    qint32 almacen, qint32 cajero, qint32 turno) {
    // Checked before any database work, so in this case no number is used up.
    if (RegRutas.Tipo != u'C')
        return TResultadoReservado::NoEnRed;
    const TTablas t = Tablas(tipo);
    datos::TClientDataSet& m = captura.CdsMaestro;
    datos::TClientDataSet& d = captura.CdsDetalle;
    // Two tills that advance the counter at once: the later one meets the
    // earlier's row and starts again.
    for (int vuelta = 0;; ++vuelta) {
        // A new transaction for each round, declared outside the try so that the handler can still
        // roll it back.
        fb::Transaction tr(tienda, fb::Transaction::Modo::LecturaConfirmada, fb::Transaction::kEsperaPredeterminada);
        try {
            const QString contador = LeerContador(tienda, tr, t, almacen);
            if (contador.isEmpty())
                return TResultadoReservado::SinConsecutivo;
            // The bare number: "0007" is quote 7.
            bool entero = false;
            QString numero = QString::number(contador.toLongLong(&entero, 10));
            // toLongLong gives 0 on failure, so without this test a counter such as "A12" would be
            // saved as document 0.
            if (!entero)
                throw ErrorConversion(QStringLiteral("'%1' no es un valor entero válido").arg(contador));
            int rechazos = 0;
            // Each refusal moves to the following number. The limit counts refusals: if it were 3,
            // the third would end with SinReserva and no document.
            while (!ReservarConsecutivo(tienda, tr, numero, cajero, turno)) {
                if (++rechazos >= kIntentosReserva)
                    return TResultadoReservado::SinReserva;
                numero = SiguienteNumero(numero);
            }
            if (t.separacion)
                GrabarSeparacionM(tienda, tr, m, almacen, numero);
            else
                GrabarCotizacionM(tienda, tr, m, almacen, numero);
            {
                // One statement serves all the lines, and the enclosing braces end the query
                // before the commit.
                fb::Query q(tienda, tr, SentenciaLinea(t.separacion));
                int consecutivo = 0;
                d.DisableControls();
                // Restores the controls also when an insert throws; without it the grid would stay
                // disconnected from the set.
                auto habilitar = qScopeGuard([&d] { d.EnableControls(); });
                // The loop moves the set's own cursor, so the user's current line is remembered
                // and restored after the last insert.
                const datos::TBookmark marca = d.GetBookmark();
                d.First();
                while (!d.Eof()) {
                    if (Entero(d, "CODIGO_CONCEPTO") > 0 && (!t.separacion || Entero(d, "SUBCODIGO") > 0))
                        GrabarLinea(q, d, t.separacion, almacen, numero, ++consecutivo);
                    d.Next();
                }
                d.GotoBookmark(marca);
            }
            {
                fb::Query q(tienda, tr,
                            QStringLiteral("UPDATE ALMACEN SET %1 = :CONSECUTIVO WHERE CODIGO = :ALMACEN")
                                .arg(QString::fromLatin1(t.contador)));
                // The counter holds the next number to use, so it moves past the one reserved,
                // including any numbers skipped by refusals. Because it shares the transaction
                // with the document, a rollback also undoes this step.
                q.ParamByName(QStringLiteral("CONSECUTIVO")).SetString(IncrementarCodigo(numero));
                q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
                q.ExecQuery();
            }
            tr.Commit();
            // Done after the commit so that the screen never shows a number whose document was
            // rolled back.
            m.Edit();
            m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(numero);
            m.Post();
            return TResultadoReservado::Guardado;
        } catch (const fb::Error& e) {
            // The failed round must release its locks before another starts; the check covers an
            // error that already ended the transaction.
            if (tr.InTransaction())
                tr.Rollback();
            // Only lock conflicts are worth repeating, since another till's commit can clear them.
            // vuelta starts at 0, so with a limit of 3 the rounds are 0, 1 and 2, and a lock in
            // round 2 goes to the caller.
            if (!fb::EsBloqueo(e) || vuelta + 1 >= kIntentosReserva)
                throw;
        }
    }
}
