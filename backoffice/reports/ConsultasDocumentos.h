#pragma once
// The data of the back office's document queries and of the invoices left
// on hold by the tills, read in the screens' transactions:
//   - the sale lines of a period with their invoice, product, customer,
//     cashier, seller, till, store and shift, TConsultaTransacciones;
//   - the quotation lines of a period, TConsultaCotizaciones;
//   - the invoiced quantities still to be delivered (CONSULTA_CONTROLE),
//     TConsultaControlEntregas;
//   - the invoices on hold of every store, their deletion, TFacturasEspera.
// EXENCION_IVA shows as the payment-mode screen shows it (TextoExencionIva,
// backoffice/reports/ConsultaModalidadPago.h).
// The periods take the days whole: FECHA from the first day's midnight to
// the midnight after the last, since documents are stored with their hour.
#include "backoffice/reports/ConsultaBase.h"

#include <QDate>
#include <QStringList>

// NOMBRE_TIPOFAC of a TIPO_FACTURA: the e-document kinds 1 to 4 by name
// (NombreTipoFactura, till/receivables/RecaudoCartera.h), empty otherwise.
// NOMBRE_CLASE of a CLASE_CONCEPTO: 1 "ARTICULO", 2 "SERVICIO", 3
// "COMENTARIO", empty otherwise.
QString NombreTipoFacturaConsulta(int tipo);
QString NombreClaseConcepto(int clase);

// The amounts' mask of the three queries.
inline const QString kMascaraDocumentos = QStringLiteral(",0.00;-,0.00");

// One row per sale line of the period, ordered by store and invoice. NETO =
// VALOR_BASE + VALOR_IVA + VALOR_CONSUMO - the three withholdings (a value
// not recorded counts as 0).
class TConsultaTransacciones {
public:
    datos::TClientDataSet Qry;
    // The columns the footer sums: CANTIDAD, every rate and value from
    // VALOR_UNITARIO to VALOR_AUTORETECREE, CANTIDAD_EMPAQUE.
    static const QStringList kSumas;
    void Consultar(fb::Transaction& tr, const QDate& desde, const QDate& hasta);
};

// One row per quotation line of the period, ordered by number. NETO =
// VALOR_BASE + VALOR_IVA.
class TConsultaCotizaciones {
public:
    datos::TClientDataSet Qry;
    static const QStringList kSumas;  // CANTIDAD, VALOR_UNITARIO, VALOR_TOTAL, VALOR_IVA, NETO
    void Consultar(fb::Transaction& tr, const QDate& desde, const QDate& hasta);
};

// Every invoice line with a quantity still to deliver. PRODUCTO_UNIDAD
// (calculated) keys a line's product and unit together for the grouping by
// product and unit, shown "<code> / <unit>".
class TConsultaControlEntregas {
public:
    datos::TClientDataSet Qry;
    void Consultar(fb::Transaction& tr);
};

inline const QString kMensajeFacturasEsperaEliminadas = QStringLiteral("Factura(s) en espera eliminada(s).");

// The invoices on hold of every store (MOVIMIENTOM with NUMERO_ESPERA), with
// their till, shift, cashier and customer, and the mark MARCA ("N" as read,
// "S" marked) that lives in the copy only.
class TFacturasEspera {
public:
    datos::TClientDataSet Lista;
    // Raises the engine's fb::Error.
    void Leer(fb::Transaction& tr);
    // MARCA of every row.
    void MarcarTodas(bool marcar);
    // Deletes every marked invoice (kit, line and header rows) by its own
    // store in tr, without committing; the number of invoices deleted.
    // Raises the engine's fb::Error at the first refusal (the caller rolls
    // back what was deleted before it).
    int EliminarMarcadas(fb::Transaction& tr);
};
