/*
 * Finds the promotion of a sale line and turns it into a discount or a pending gift, and works out
 * quantity discounts, loyalty points and round-up donations. The station queries share
 * DMPrincipal->IBSql, each under a TParTransaccion and closed by a scope guard, so a caller must
 * not keep its own result open on that query. AplicarPromocion resets DOBLE_PUNTO, which
 * CalcularVoviriLinea reads, so the promotion has to come before the points. The line functions
 * leave the dataset in edit state and do not post it.
 */
#include "till/capture/Promociones.h"

#include "common/FncQuorvi.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Reloj.h"
#include "till/core/Redondeo.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"

#include <QScopeGuard>

#include <cmath>

using namespace datos;

namespace {

double R2(double valor) { return RedondearA(-2, valor); }

// Fractions of a second are dropped, so 18:00:00.900 gives 64800 and still falls within a
// promotion that ends at 18:00:00.
int SegundoDelDia(const QTime& hora) { return hora.hour() * 3600 + hora.minute() * 60 + hora.second(); }

// The promotions of a product line (by the product, its classification, or
// all products) and of any other line (by the service, or all services).
const QString kCamposPromocion = QStringLiteral(
    "SELECT P.TIPO, P.VALOR, P.CODIGO_CONCEPTO, P.SUBCODIGO, P.TIPO_CONCEPTO, P.HORA_INICIAL, P.HORA_FINAL "
    "FROM PROMOCION P LEFT JOIN APLICAR_PROMOCION A ON (A.CODIGO_PROMOCION = P.CODIGO) ");
// The LEFT JOIN keeps promotions without an APLICAR_PROMOCION row, which APLICAR_PRODUCTOS = 'S'
// can then match. A classification match does not look at SUBCODIGO.
const QString kPromocionProducto = QStringLiteral(
    "WHERE ((P.APLICAR_PRODUCTOS = 'S') OR (A.CODIGO_CONCEPTO = :CODIGO AND A.SUBCODIGO = :SUBCODIGO AND "
    "A.TIPO_CONCEPTO = 1) OR (A.CODIGO_CONCEPTO = :CLASIFICACION AND A.TIPO_CONCEPTO = 3)) ");
const QString kPromocionServicio =
    QStringLiteral("WHERE ((P.APLICAR_SERVICIOS = 'S') OR (A.CODIGO_CONCEPTO = :CODIGO AND A.TIPO_CONCEPTO = 2)) ");
// An empty DIA_SEMANA or APLICA_CLIENTES, like a null one, is every day or
// every customer.
const QString kCondicionesPromocion = QStringLiteral(
    "AND (P.FECHA_INICIAL <= :FECHA) AND (P.FECHA_FINAL >= :FECHA) "
    "AND ((P.DIA_SEMANA IS NULL) OR (P.DIA_SEMANA = '') OR (P.DIA_SEMANA LIKE :DIA)) "
    "AND ((P.APLICA_CLIENTES IS NULL) OR (P.APLICA_CLIENTES = '') OR (P.APLICA_CLIENTES = 'N') OR "
    "(P.APLICA_CLIENTES = :FRECUENTE))");

}  // namespace

void AplicarPromocion(bool clienteFrecuente, const QDateTime& fecha, TDataSet& linea, TObsequioPendiente& obsequio,
                      bool sinObsequios) {
    TField& descuento = linea.FieldByName(QStringLiteral("VR_DESCUENTO"));
    // Leaving here keeps the whole line as it was, DOBLE_PUNTO and CLASE_DESCUENTO included, and
    // obsequio too.
    if (descuento.AsFloat() != 0)
        return;
    if (linea.State() != dsEdit && linea.State() != dsInsert)
        linea.Edit();
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    // The hour is taken from the clock, while the dates and the weekday are tested with fecha.
    const int segundo = SegundoDelDia(plataforma::Ahora().time());
    const double q = linea.FieldByName(QStringLiteral("CANTIDAD")).AsFloat();
    const int dia = fecha.date().dayOfWeek() - 1;  // Monday 0 ... Sunday 6
    const bool producto = linea.FieldByName(QStringLiteral("CLASE")).AsInteger() == 1;

    fb::Query& p = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&p] { p.Close(); });
    p.SetSQL(kCamposPromocion + (producto ? kPromocionProducto : kPromocionServicio) + kCondicionesPromocion);
    p.ParamByName(QStringLiteral("CODIGO")).SetString(linea.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsString());
    // Only the product condition contains these two parameters; the service one has neither.
    if (producto) {
        p.ParamByName(QStringLiteral("SUBCODIGO"))
            .SetInteger(linea.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger());
        p.ParamByName(QStringLiteral("CLASIFICACION"))
            .SetString(linea.FieldByName(QStringLiteral("CLASIFICACION")).AsString());
    }
    p.ParamByName(QStringLiteral("FECHA")).SetDateTime(fecha);
    // For Wednesday this gives %2%: arg fills in only the %1, and the outer signs remain as SQL
    // wildcards, so DIA_SEMANA matches wherever it contains that digit.
    p.ParamByName(QStringLiteral("DIA")).SetString(QStringLiteral("%%1%").arg(dia));
    p.ParamByName(QStringLiteral("FRECUENTE")).SetString(clienteFrecuente ? QStringLiteral("S") : QStringLiteral("N"));
    // The hours are compared as seconds of the day, both ends included.
    bool hallada = false;
    for (p.ExecQuery(); !p.Eof(); p.Next()) {
        const fb::Field inicial = p.FieldByName(QStringLiteral("HORA_INICIAL"));
        const fb::Field final_ = p.FieldByName(QStringLiteral("HORA_FINAL"));
        // One null hour is enough for the promotion to hold all day.
        if (inicial.IsNull() || final_.IsNull() ||
            (SegundoDelDia(inicial.AsDateTime().time()) <= segundo &&
             segundo <= SegundoDelDia(final_.AsDateTime().time()))) {
            hallada = true;
            // Stopping here keeps the query on the matching row, which the reads below depend on;
            // the guard closes it only on return.
            break;
        }
    }
    if (hallada) {
        const QChar tipo = PrimerCaracter(p.FieldByName(QStringLiteral("TIPO")).AsString());
        const double valor = p.FieldByName(QStringLiteral("VALOR")).AsDouble();
        const qint32 clase =
            p.FieldByName(QStringLiteral("TIPO_CONCEPTO")).AsString().trimmed() == QLatin1String("Servicio") ? 2 : 1;
        const qint32 consecutivo = linea.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
        if (tipo == u'O') {
            if (sinObsequios) {
                // Clearing Codigo alone is enough to mean no gift.
                obsequio.Codigo = 0;
            } else {
                obsequio.Codigo = p.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger();
                obsequio.Subcodigo = p.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger();
                // A VALOR of 0 counts as one gift per unit sold: with quantity 3, VALOR 0 gives 3
                // and VALOR 2 gives 6. Tipo and PrecioUnitario are not set in this branch and keep
                // what the caller passed in.
                obsequio.Cantidad = (valor == 0 ? 1 : valor) * q;
                obsequio.Clase = clase;
                obsequio.ConsecutivoOrigen = consecutivo;
            }
        } else if (tipo == u'S') {
            // A line that itself came from another one leaves no second product; otherwise each
            // added line could earn a further one.
            if (linea.FieldByName(QStringLiteral("CONSECUTIVO_ORIGEN")).AsInteger() == 0) {
                const double unitario = linea.FieldByName(QStringLiteral("VR_UNITARIO")).AsFloat();
                obsequio.Codigo = linea.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger();
                obsequio.Subcodigo = linea.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger();
                obsequio.Cantidad = q;
                obsequio.Clase = clase;
                obsequio.ConsecutivoOrigen = consecutivo;
                // VALOR is the percentage taken off: a unit price of 10000 with VALOR 30 leaves
                // the second product at 7000.
                obsequio.PrecioUnitario = unitario - unitario * valor / 100;
                obsequio.Tipo = 4;
            }
        } else if (DatosRedondeo.ReglaDescuento == 4) {
            TField& tasa = linea.FieldByName(QStringLiteral("TF_DESCUENTO"));
            const double total = linea.FieldByName(QStringLiteral("VR_TOTAL")).AsFloat();
            if (tipo == u'V') {
                // VALOR 500 on 3 units gives a discount of 1500, and on a total of 30000 the rate
                // becomes 5. A zero total takes rate 0 to avoid the division.
                descuento.SetAsFloat(R2(valor * q));
                tasa.SetAsFloat(total != 0 ? R2(descuento.AsFloat() * 100 / total) : 0.0);
            } else {
                // Any TIPO other than O, S and V lands here as a percentage: VALOR 10 on a total
                // of 30000 gives 3000.
                tasa.SetAsFloat(valor);
                descuento.SetAsFloat(R2(valor * total / 100));
            }
        }
    }
    // From here on the steps also run when no promotion was found, so DOBLE_PUNTO is reset in that
    // case too.
    descuento.SetAsFloat(RedondearValor(u'D', descuento.AsFloat()));
    if (TField* doble = linea.FindField(QStringLiteral("DOBLE_PUNTO")))
        doble->SetAsString(QStringLiteral("N"));
    if (descuento.AsFloat() != 0)
        linea.FieldByName(QStringLiteral("CLASE_DESCUENTO")).SetAsString(QStringLiteral("P"));
}

double PorcentajeDescuentoLote(qint32 codigo, qint32 subcodigo, double cantidad) {
    TParTransaccion par(DMPrincipal->IBTranEstacion);
    fb::Query& q = DMPrincipal->IBSql;
    auto cerrar = qScopeGuard([&q] { q.Close(); });
    q.SetSQL(
        QStringLiteral(" SELECT d.porcentaje FROM descuento_lote d    "
                       " WHERE (d.codigo_articulo = :codigo_articulo) "
                       " and (d.subcodigo = :subcodigo) "
                       " and (d.rango_inicial <= :cantidad) "
                       " and (d.rango_final >= :cantidad) "));
    q.ParamByName(QStringLiteral("codigo_articulo")).SetInteger(codigo);
    q.ParamByName(QStringLiteral("subcodigo")).SetInteger(subcodigo);
    // Rounding keeps binary noise from missing a range end: 2.99999999 is compared as 3. Both ends
    // belong to the range.
    q.ParamByName(QStringLiteral("cantidad")).SetDouble(RedondearA(-4, cantidad));
    q.ExecQuery();
    return q.Eof() ? 0.0 : q.FieldAt(0).AsDouble();
}

void CalcularVoviriLinea(bool clienteFrecuente, TDataSet& linea, double valorPunto) {
    // On this early return VOVIRI keeps its earlier value; it is not set to 0.
    if (linea.FieldByName(QStringLiteral("VOVIRI_REDIMIR")).AsInteger() != 0 || valorPunto == 0 || !clienteFrecuente)
        return;
    if (linea.State() != dsEdit && linea.State() != dsInsert)
        linea.Edit();
    // A total of 12500 at 1000 per point is 12.5, which rounds to 12. Doubling comes after the
    // rounding, so it gives 24 and not 25.
    double puntos = std::nearbyint(Dividir(linea.FieldByName(QStringLiteral("VR_TOTAL")).AsFloat(), valorPunto));
    if (linea.FieldByName(QStringLiteral("DOBLE_PUNTO")).AsString() == QLatin1String("S"))
        puntos *= 2;
    linea.FieldByName(QStringLiteral("VOVIRI")).SetAsFloat(puntos);
}

qint32 VoviriCliente(const QString& cliente, const QDateTime& fecha) {
    const QString suma = QStringLiteral(
        "SELECT SUM(CANTIDAD_VOVIRI)-SUM(CANTIDAD_UTILIZADA)  FROM MOVIMIENTO_VOVIRI WHERE (FECHA_VENCIMIENTO >= "
        ":Fecha) AND (CLIENTE = :Cliente)");
    const auto leer = [&](fb::Query& q, const QString& sql) -> qint32 {
        auto cerrar = qScopeGuard([&q] { q.Close(); });
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("Fecha")).SetDateTime(fecha);
        q.ParamByName(QStringLiteral("Cliente")).SetString(cliente);
        q.ExecQuery();
        // SUM over no rows still returns one row, holding null, so a customer without movements
        // gets 0 through the null test.
        return q.Eof() || q.FieldAt(0).IsNull() ? 0 : q.FieldAt(0).AsInteger();
    };
    const bool enRed = RegRutas.Tipo == u'C';
    qint32 puntos = 0;
    {
        TParTransaccion estacion(DMPrincipal->IBTranEstacion);
        // The points earned at this till and not yet sent to the store. A
        // station file without the mark holds only this till's rows: a
        // networked till counts them in the store, an offline one here.
        if (fb::ExisteColumna(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion,
                              QStringLiteral("MOVIMIENTO_VOVIRI"), QStringLiteral("SINCRONIZADO")))
            puntos += leer(DMPrincipal->IBSql, suma + QStringLiteral(" AND (SINCRONIZADO='N')"));
        else if (!enRed)
            puntos += leer(DMPrincipal->IBSql, suma);
    }
    // The store's sum is added to the unsent station rows; filtering those by SINCRONIZADO = 'N'
    // keeps points already sent from counting twice.
    if (enRed) {
        TParTransaccion tienda(DMPrincipal->IBTranAdmin);
        puntos += leer(DMPrincipal->IBSqlAdm, suma);
    }
    return puntos;
}

double CalcularDonacion(const QString& metodo, double monto) {
    // Written as a negation so that a NaN amount also gives 0.
    if (!(monto >= 0))
        return 0;
    // Cents are cut off, and the seven leading zeros leave room for a carry and for reading the
    // last three digits of a small amount: 5 becomes 00000005.
    QString n = QStringLiteral("0000000") + QString::number(qint64(std::trunc(monto)));
    const QString original = n;
    const qint16 l = qint16(n.size());
    const auto fin = [&n](int cuantos) { return n.right(cuantos); };
    const auto ceros = [&n, l](int cuantos) { n.replace(l - cuantos, cuantos, QString(cuantos, u'0')); };
    if (metodo == QLatin1String("Decena")) {
        if (fin(1) != QLatin1String("0")) {
            // Position l - 1, counted from 1, is the tens digit: 12347 becomes 12357, then 12350
            // once the last digit is zeroed, a donation of 3.
            IncrementarDigito(qint16(l - 1), n);
            ceros(1);
        }
    } else if (metodo == QLatin1String("Centena")) {
        if (fin(2) != QLatin1String("00")) {
            // The carry can run further left: 12999 goes to 13099 and then to 13000.
            IncrementarDigito(qint16(l - 2), n);
            ceros(2);
        }
    } else if (metodo == QLatin1String("Millar")) {
        if (fin(3) != QLatin1String("000")) {
            IncrementarDigito(qint16(l - 3), n);
            ceros(3);
        }
    } else if (metodo == QLatin1String("Multiplo")) {
        if (fin(2) != QLatin1String("00") && fin(2) != QLatin1String("50")) {
            // The tens digit decides between 50 and the next hundred: 12320 goes up to 12350, and
            // 12370 to 12400.
            if (n.at(l - 2) < u'5') {
                n[l - 2] = u'5';
                n[l - 1] = u'0';
            } else {
                IncrementarDigito(qint16(l - 2), n);
                ceros(2);
            }
        }
    }
    // Without this test, 12350.40 under Decena would give -0.40, because only the whole part was
    // rounded. An unknown method also ends here.
    if (n == original)
        return 0;
    // The cents count in the difference: 12347.60 rounded to 12350 proposes 2.40.
    return n.toDouble() - monto;
}

void IncrementarDigito(qint16 posicion, QString& digitos) {
    // With posicion 4, 0199 becomes 0200: the two nines turn to 0 and the 1 takes the carry. A
    // posicion outside the string changes nothing, and a character that is not a digit stops the
    // carry.
    for (int i = posicion - 1; i >= 0 && i < digitos.size(); --i) {
        if (!digitos.at(i).isDigit())
            return;
        if (digitos.at(i) != u'9') {
            digitos[i] = QChar(digitos.at(i).unicode() + 1);
            return;
        }
        digitos[i] = u'0';
    }
}
