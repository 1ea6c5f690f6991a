/*
 * Carries one saved document from the station's database to the store's, table by table, inside a
 * transaction given by the caller. TransferirVentaDesdeCaja walks the sale tables and turns a
 * failure into a message and a false result; TransferirTablaDesdeCaja reads one table's rows into
 * memory and inserts them one by one on the other side. Nothing here commits or rolls back, so
 * after a failure the rows already inserted stay pending until the caller ends the transaction.
 */
#include "till/transfer/TransferenciaVenta.h"

#include "common/FncQuorvi.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/tender/EscritorDocumento.h"
#include "till/transfer/ColumnasTransferencia.h"
#include "till/transfer/TablasTransferencia.h"
#include "till/transfer/TransferirTabla.h"

#include <QDateTime>

#include <memory>

namespace {

// Gives a null value the replacement that fits the first letter of the column's type: 0 for I, N
// and S, the fixed date for D and T, and empty text for the rest, an empty tipo included.
QVariant SinNulo(const QVariant& valor, const QString& tipo) {
    if (!valor.isNull() && valor.isValid())
        return valor;
    const QChar letra = tipo.isEmpty() ? QChar() : tipo.front();
    if (letra == u'I' || letra == u'N' || letra == u'S')
        return 0;
    if (letra == u'D' || letra == u'T')
        return QDateTime(QDate(1858, 11, 17), QTime(12, 0));
    return QString();
}

QString NumeroInventario(fb::Database& destino, fb::Transaction& tr, const QString& tipo,
                         TSentenciasPreparadas* sentencias) {
    std::unique_ptr<fb::Query> propia;
    fb::Query& q = SentenciaEn(sentencias, destino, tr,
                               QStringLiteral("SELECT DOCUMENTO FROM RETORNA_CONSECUTIVO(:TIPO)"), propia);
    q.ParamByName(QStringLiteral("TIPO")) = tipo;
    q.ExecQuery();
    const QString documento = q.FieldByName(QStringLiteral("DOCUMENTO")).AsString();
    q.Close();
    return documento;
}

}  // namespace

bool CopiarVentaAlGuardar(const QString& controlExistencia, QChar tipoCaja, const QString& pruebasFE,
                          const QString& pruebasFEE) {
    return controlExistencia == QLatin1String("S") && tipoCaja == u'C' && pruebasFE != QLatin1String("S") &&
           pruebasFEE != QLatin1String("S");
}

void TransferirTablaDesdeCaja(fb::Database& origen, fb::Database& destino, const QString& tabla,
                              const QString& numeroFactura, const QString& modo, fb::Transaction& tr,
                              TSentenciasPreparadas* sentencias) {
    const std::vector<TColumnaTransferencia> columnas = ColumnasTransferenciaVenta(tabla);
    // Checked outside the try: thrown inside it, this error would be caught below and get the
    // prefix twice.
    if (columnas.empty())
        throw ErrorTransferencia(kErrorDesdeCaja + QStringLiteral("La tabla %1 no es una tabla de venta.").arg(tabla));
    try {
        if (!tr.Abarca(origen) || !tr.Abarca(destino))
            throw plataforma::Error(QStringLiteral("La copia de la venta debe ir en la transacción de las dos bases."));
        QStringList nombres, valores;
        for (const TColumnaTransferencia& c : columnas) {
            nombres << c.nombre;
            valores << u':' + c.nombre;
        }
        const bool conDocumento = modo == QLatin1String("R");
        if (conDocumento) {
            nombres << QStringLiteral("DOCUMENTO");
            valores << QStringLiteral(":DOCUMENTO");
        }
        std::unique_ptr<fb::Query> propias[2];
        // DOCUMENTO is the last name in the list and is filled in here, so mid leaves it out of
        // the select; the values read then line up by index with columnas.
        fb::Query& lectura =
            SentenciaEn(sentencias, origen, tr,
                        QStringLiteral("SELECT %1 FROM %2 WHERE NUMERO_FACTURA = :NUMERO_FACTURA_VENTA")
                            .arg(nombres.mid(0, qsizetype(columnas.size())).join(QStringLiteral(", ")), tabla),
                        propias[0]);
        lectura.ParamByName(QStringLiteral("NUMERO_FACTURA_VENTA")) = numeroFactura;
        lectura.ExecQuery();
        // All rows are fetched and the query closed before the first insert, so reading and
        // writing do not overlap.
        const std::vector<QVariantList> filas = lectura.Filas();
        lectura.Close();

        fb::Query& escritura =
            SentenciaEn(sentencias, destino, tr,
                        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(tabla, nombres.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))),
                        propias[1]);
        // Numbers are drawn on first need and reused: quantities -1, 2 and 3 take one EC number
        // and one SC number, and without a negative quantity no EC number is drawn.
        QString entrada, salida;  // one inventory document per direction and sale
        for (const QVariantList& fila : filas) {
            double cantidad = 0;
            for (size_t i = 0; i < columnas.size(); ++i) {
                const QVariant valor = SinNulo(fila.value(qsizetype(i)), columnas[i].tipo);
                escritura.ParamByName(columnas[i].nombre) = valor;
                if (columnas[i].nombre == QLatin1String("CANTIDAD"))
                    cantidad = valor.canConvert<double>() ? valor.toDouble() : 0;
            }
            if (conDocumento) {
                // Starts empty on each row, so that a quantity of 0 does not carry over the number
                // of the row before.
                QString documento;
                if (cantidad < 0) {
                    if (entrada.isEmpty())
                        entrada = NumeroInventario(destino, tr, QStringLiteral("EC  "), sentencias);
                    documento = entrada;
                } else if (cantidad > 0) {
                    if (salida.isEmpty())
                        salida = NumeroInventario(destino, tr, QStringLiteral("SC  "), sentencias);
                    documento = salida;
                }
                escritura.ParamByName(QStringLiteral("DOCUMENTO")) = documento;
            }
            escritura.ExecQuery();
        }
    } catch (const plataforma::Error& e) {
        // Rethrown as ErrorTransferencia so that TransferirVentaDesdeCaja shows the text as it is,
        // without the wording for unexpected errors.
        throw ErrorTransferencia(kErrorDesdeCaja + e.Mensaje());
    }
}

bool TransferirVentaDesdeCaja(fb::Database& origen, fb::Database& destino, const QString& numeroFactura,
                              fb::Transaction& tr, const TAvisar& avisar, TSentenciasPreparadas* sentencias) {
    try {
        for (const QString& tabla : TablasVenta())
            TransferirTablaDesdeCaja(origen, destino, tabla, numeroFactura,
                                     tabla == QLatin1String("RESUMEND") ? QStringLiteral("R") : QStringLiteral("I"), tr,
                                     sentencias);
        return true;
    } catch (const ErrorTransferencia& e) {
        // This handler has to come first: ErrorTransferencia is also a std::exception, and the
        // general handler would take it.
        Avisar(avisar, {e.Mensaje(), mtError, TAvisoCaja::Caja::Comun});
    } catch (const std::exception& e) {
        const QString texto = dynamic_cast<const plataforma::Error*>(&e)
                                  ? static_cast<const plataforma::Error&>(e).Mensaje()
                                  : QString::fromUtf8(e.what());
        Avisar(avisar,
               {QStringLiteral("Error inesperado transfiriendo datos al Administrador. Descripción del error: (") +
                    texto + u')',
                mtInformation, TAvisoCaja::Caja::Programa});
    }
    return false;
}
