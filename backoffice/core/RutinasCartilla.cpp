/*
 * Reads single values and runs yes-or-no checks against the store database, and builds the SQL
 * date text, number masks and refusal messages for typed amounts. The initial period, next code
 * and open-shift reads each start a short read-only transaction, so they see committed data only.
 * The store code, cost permission and negative-stock reads run inside a transaction that already
 * exists, and so also see its uncommitted changes.
 */
#include "backoffice/core/RutinasCartilla.h"

#include "backoffice/core/UntPsDmglobal.h"
#include "common/Formatos.h"
#include "platform/ParTransaccion.h"

#include <memory>

void IniciarEdicion(datos::TDataSet& tabla, int modo) {
    if (modo == kModoCrear)
        tabla.Insert();
    else if (modo == kModoModificar)
        tabla.Edit();
}

// Gives 0 when ALMACEN has no row.
int CodigoAlmacen() {
    TDMGlobal& modulo = DMGlobal();
    fb::Query q(modulo.IBDtbGlobal(), modulo.IBTraGlobal(), QStringLiteral("SELECT FIRST 1 CODIGO FROM ALMACEN"));
    q.ExecQuery();
    return q.Eof() ? 0 : q.FieldByName(QStringLiteral("CODIGO")).AsInteger();
}

// The quotes are part of the result: 5 March 2024 gives '2024-3-5'. An invalid date gives '0-0-0',
// since QDate then returns 0 for each part.
QString FechaSQL(const QDate& fecha) {
    return QStringLiteral("'%1-%2-%3'").arg(fecha.year()).arg(fecha.month()).arg(fecha.day());
}

namespace {

// The first column of the first row of sql, in a read-only transaction of its
// own that ends also when the query fails.
QVariant PrimerValor(fb::Database& db, const QString& sql) {
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    tr.StartTransaction();
    const QVariant valor = fb::Valor(db, tr, sql);
    tr.Commit();
    return valor;
}

}  // namespace

// A value that does not convert to a date comes out as an invalid QDate.
QDate PeriodoInicial(fb::Database& db) {
    return PrimerValor(db, QStringLiteral("SELECT PERIODO_INICIAL FROM PARAMETROS_GENERALES")).toDate();
}

qint64 SiguienteCodigo(fb::Database& db, const QString& tabla, const QString& columna) {
    // A SQL parameter cannot stand for a table or column name, so both are checked before they
    // become part of the text.
    if (!fb::EsIdentificador(tabla) || !fb::EsIdentificador(columna))
        throw plataforma::Error(QStringLiteral("Nombre de tabla o columna no válido: %1.%2").arg(tabla, columna));
    const QVariant v =
        PrimerValor(db, QStringLiteral("SELECT VALOR(MAX(%1)) + 1 AS CODIGO FROM %2").arg(columna, tabla));
    // The step through double keeps whole numbers exact up to 2^53.
    return qint64(v.toDouble());
}

bool HayTurnosAbiertos(fb::Database& db) {
    fb::Transaction tr(db, fb::Transaction::Modo::SoloLectura);
    tr.StartTransaction();
    const bool hay = fb::HayFila(db, tr, QStringLiteral("SELECT ALMACEN FROM BITACORA_TURNOS WHERE ESTADO <> 'C'"));
    tr.Commit();
    return hay;
}

// Starts from the balance on the exit day and carries it through the later movements, stopping at
// the first negative result. With 10 in stock an exit of 8 leaves 2; a later movement of -3 gives
// -1 and the answer is true, while +5 and then -3 give 7 and 4 and the answer is false.
bool PresentaExistenciasNegativas(fb::Transaction& tr, qint64 codigo, qint64 subcodigo, Moneda cantidad,
                                  const QDate& fechaSalida, const QDate& ultimoMovimiento) {
    fb::Database& db = tr.DB();
    fb::Query saldo(db, tr, QStringLiteral("SELECT EXISTENCIA FROM SALDOSALDIA(:CODIGO, :SUBCODIGO, :FECHA)"));
    saldo.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    saldo.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
    saldo.ParamByName(QStringLiteral("FECHA")).SetDate(fechaSalida);
    saldo.ExecQuery();
    // No row counts as zero stock, so an exit of more than zero is then reported as negative.
    Moneda balance = (saldo.Eof() ? Moneda() : saldo.FieldByName(QStringLiteral("EXISTENCIA")).AsMoneda()) - cantidad;
    saldo.Close();
    if (balance < Moneda())
        return true;
    fb::Query q(
        db, tr,
        QStringLiteral("SELECT DOCUMENTO, FECHA, CANTIDAD FROM TRANSACCIONES_INVENTARIO "
                       "WHERE (CODIGO = :CODIGO AND SUBCODIGO = :SUBCODIGO) AND FECHA BETWEEN :FECHAI AND :FECHAF "
                       "ORDER BY FECHA"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
    // The balance above already stands for the exit day, so the movements start on the next one.
    // When ultimoMovimiento is not later than the exit day the range is empty and the first
    // balance alone decides.
    q.ParamByName(QStringLiteral("FECHAI")).SetDate(fechaSalida.addDays(1));
    q.ParamByName(QStringLiteral("FECHAF")).SetDate(ultimoMovimiento);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        balance = balance + q.FieldByName(QStringLiteral("CANTIDAD")).AsMoneda();
        if (balance < Moneda())
            return true;
    }
    return false;
}

bool PresentaExistenciasNegativas(qint64 codigo, qint64 subcodigo, Moneda cantidad, const QDate& fechaSalida,
                                  const QDate& ultimoMovimiento) {
    TDMGlobal& modulo = DMGlobal();
    modulo.IBDtbGlobal();
    return PresentaExistenciasNegativas(modulo.IBTraGlobal(), codigo, subcodigo, cantidad, fechaSalida,
                                        ultimoMovimiento);
}

QString FormatoDecimales(int decimales) {
    if (decimales < 0 || decimales > 6)
        return {};
    // Three decimals give ",0.000" here, and the part after the semicolon repeats it in
    // parentheses for negatives.
    const QString parte = decimales == 0 ? QStringLiteral(",0") : QStringLiteral(",0.") + QString(decimales, u'0');
    return parte + u';' + u'(' + parte + u')';
}

bool MostrarCostosInventario(fb::Transaction& tr, int usuario) {
    if (usuario == 1)
        return true;
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT MOSTRAR_COSTOS_INVENTARIO MOSTRAR FROM USUARIO WHERE CODIGO=:CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(usuario);
    q.ExecQuery();
    // A user without a row sees the costs too. Trimming keeps blank padding from hiding the "N".
    const bool mostrar = q.Eof() || q.FieldByName(QStringLiteral("MOSTRAR")).AsString().trimmed() != QLatin1String("N");
    q.Close();
    return mostrar;
}

// ---- Amounts and prices typed into the editors ----------------------------------------

QString MensajeValorMayor(int decimales) {
    // The count indexes an array without a check, so it must be 0 to 6. For 2 the mask is
    // "#,##0.00" and the number 9999999999999.99.
    return kValorMayor.arg(FormatFloat(QStringLiteral("#,##0.") + QString(decimales, u'0'), MaximoNumerico(decimales)));
}

QString RechazoImporte(double valor, int decimales, bool precio) {
    // Written as a negated test because every comparison with NaN is false: "valor < 0" would let
    // it through, and so would the upper limit below.
    if (!(valor >= 0))
        return precio ? kPrecioNegativo : kValorNegativo;
    if (valor > MaximoNumerico(decimales))
        return precio ? kPrecioMayor : MensajeValorMayor(decimales);
    return {};
}
