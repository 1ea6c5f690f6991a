// The document's own steps of the save: receivables, serials, quotes and
// layaways, a returned credit invoice, the refund row, and the electronic
// stamping after the commit.
#include "till/tender/GrabacionDocumento.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/RutasRegistro.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Reloj.h"
#include "till/core/ContextoCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/einvoice/ConfiguracionFE.h"
#include "till/einvoice/DocumentoElectronicoCaptura.h"
#include "till/einvoice/LectoresTimbreFE.h"
#include "till/einvoice/TimbradoFE.h"
#include "till/login/IngresoCaja.h"
#include "till/tender/EscritorDocumento.h"

#include <QScopeGuard>

#include <memory>

using datos::TDataSet;

namespace {

// The const_cast is there because the aggregate is looked up on a const reference to the plan.
// Nothing in the data set is changed here. The figure is read as a variant and turned into Moneda.
Moneda Agregado(const datos::TClientDataSet& ds, const QString& nombre) {
    return Moneda::DesdeVariant(const_cast<datos::TClientDataSet&>(ds).AggregateByName(nombre).Value());
}
// Moneda() serves as zero here and throughout the file. RevertirCarteraDevolucion uses this so
// that the total of a return counts the same whether its header holds it with a plus or a minus
// sign: -1000 and 1000 both give 1000.
Moneda Abs(Moneda m) { return m < Moneda() ? -m : m; }

// Either of the two test flags is enough. EnLaTransaccion asks this before writing a receivable,
// so a credit sale made in test mode leaves no debt in CARTERAM and CARTERAD.
bool ModoPruebas(const TCaja& caja) { return caja.PruebasFE == u"S" || caja.PruebasFEE == u"S"; }
// PruebasFE is looked at first, so with both flags set to S the result is kPruebasFE. The value
// goes into the QR text readers in EscribirTimbre.
qint16 TipoPruebas(const TCaja& caja) {
    return caja.PruebasFE == u"S" ? kPruebasFE : caja.PruebasFEE == u"S" ? kPruebasFEE : kSinPruebas;
}

// The earlier day's file of a return: the one ArchivoDiaOrigen names when
// it is not today's.
bool EsOtroDia(const TContextoCaja& contexto, const TCapturaVenta& c) {
    // An empty ArchivoDiaOrigen means there is no earlier file, and the answer is false. Paths
    // that differ in letter case alone count as the same file, so today's file is not opened a
    // second time as if it were another day's.
    return !c.ArchivoDiaOrigen.isEmpty() &&
           c.ArchivoDiaOrigen.compare(contexto.Rutas.ArchivoDiario, Qt::CaseInsensitive) != 0;
}

// Chosen by PrepararTimbrado inside the transaction and acted on by DespuesDeGuardar after the
// commit. Ninguno means there is nothing to send.
enum class TTimbrado { Ninguno, Factura, NotaCredito, NotaDebito };

// The pending control row of an electronic document about to be stamped:
// a document whose stamping is cut off (a kill, a stalled provider) stays
// listed as sent and not approved until it is sent again.
void RegistrarPendiente(const QString& documento, qint32 dia, const QString& estandar, bool nota, const TDataSet& m,
                        fb::Transaction& tr) {
    // No row is written when the active provider of that day is -1. A state of zero or more for
    // the document stops it too, so calling this again for a document that already has a state
    // does not insert a second row.
    if (ProveedorActivo(dia, tr) == -1 || EstadoControlDocumento(documento, dia, tr) >= 0)
        return;
    TControlDocumento fila;
    fila.Documento = documento;
    fila.Fecha = dia;
    fila.Clase = 2;
    fila.Aprobado = 0;
    // Notes take 3 when the standard is 00 and 4 otherwise; invoices take 1 when
    // TipoControlEstandar gives 1 and 2 otherwise. For example, a return without a standard
    // arrives here from PrepararTimbrado as 02 and is stored as 4.
    fila.TipoDocumento = nota ? (estandar == u"00" ? 3 : 4) : (TipoControlEstandar(estandar) == 1 ? 1 : 2);
    fila.Caja = qint16(EnteroLargoSiExiste(m, QStringLiteral("CAJA")));
    // A header without FECHA, or with a null one, leaves FechaDocumento at its default instead of
    // failing the save.
    if (const datos::TField* f = m.FindField(QStringLiteral("FECHA")); f && !f->IsNull())
        fila.FechaDocumento = f->AsDate();
    fila.NumeroFactura = TextoSiExiste(m, QStringLiteral("NUMERO_FACTURA"));
    fila.TipoFactura = qint16(EnteroLargoSiExiste(m, QStringLiteral("TIPO_FACTURA")));
    InsertarControlDocumento(fila, tr);
}

// FEL_CONTROL_DOCS of the returned invoice: rows of the invoice (number and
// kind), in the station file or in the earlier day's file.
qint64 EnvioFacturaDevuelta(TContextoCaja& contexto, const TCapturaVenta& c, fb::Transaction& estacion) {
    const TDataSet& m = c.CdsMaestro;
    const QString sql = QStringLiteral(
        "SELECT COUNT(*) EXISTE FROM FEL_CONTROL_DOCS WHERE FCD_DOCUMENTO =:DOCUMENTO AND (NUMERO_FACTURA "
        "=:NUMERO_FACTURA AND TIPO_FACTURA =:TIPO_FACTURA)");
    // DOC_ORIGEN is bound twice on purpose: the control row must carry the returned invoice both
    // as document and as invoice number. TIPO_FACTURA comes from the header of the return, so the
    // search relies on the return having the same kind as its invoice.
    const QVariantMap valores{{QStringLiteral("DOCUMENTO"), TextoSiExiste(m, QStringLiteral("DOC_ORIGEN"))},
                              {QStringLiteral("NUMERO_FACTURA"), TextoSiExiste(m, QStringLiteral("DOC_ORIGEN"))},
                              {QStringLiteral("TIPO_FACTURA"), EnteroLargoSiExiste(m, QStringLiteral("TIPO_FACTURA"))}};
    // For an invoice of today the count runs in the save's own station transaction, so no second
    // connection to that file is opened.
    if (!EsOtroDia(contexto, c)) {
        fb::Query q(estacion.DB(), estacion, sql);
        q.Enlazar(valores);
        q.ExecQuery();
        return q.FieldAt(0).AsInt64();
    }
    // The earlier day's file gets its own connection and a read-only transaction, apart from the
    // save. An error while opening or reading it goes up to PrepararTimbrado, which turns it into
    // a notice instead of losing the save.
    fb::Database dia;
    dia.Open(contexto.Datos.ConexionArchivoLocal(c.ArchivoDiaOrigen));
    fb::Transaction tr(dia, fb::Transaction::Modo::SoloLectura);
    tr.StartTransaction();
    fb::Query q(dia, tr, sql);
    q.Enlazar(valores);
    q.ExecQuery();
    // The count is copied out before the query is closed and the transaction ends, since the field
    // belongs to the open query.
    const qint64 n = q.FieldAt(0).AsInt64();
    q.Close();
    tr.Commit();
    return n;
}

}  // namespace

// ---- Receivables -------------------------------------------------------------------------

void GrabarCarteraCredito(const TContextoCaja& contexto, const TCapturaVenta& captura, const TBasesDocumento& bases,
                          const QString& numero) {
    // Writes one CARTERAM row and one CARTERAD row for each instalment of the plan, in the store's
    // database and again in the station's. Both copies go into the caller's open transactions, so
    // nothing is committed here and an error in either one reaches the save.
    const TDataSet& m = captura.CdsMaestro;
    const datos::TClientDataSet& plan = captura.CdsCredito;
    // cuotas and plan are the same object. Moving cuotas through the loop below is what makes the
    // reads from plan return the current instalment.
    auto& cuotas = const_cast<datos::TClientDataSet&>(plan);
    // The down payment is the sum of the payment kinds 1 to 5 and 8. MODALIDAD6 is left out
    // because it is the financed part, stored in its own column. With MODALIDAD1 = 20, MODALIDAD5
    // = 10 and MODALIDAD6 = 70, CAM_VR_CUOTA_INICIAL gets 30 and CAM_VR_FINACIACION_SINT gets 70.
    Moneda pagado;
    for (int n : {1, 2, 3, 4, 5, 8})
        pagado += DineroSiExiste(m, QStringLiteral("MODALIDAD%1").arg(n));
    // These values are the same in the header and in the instalments, and CARTERAM and CARTERAD
    // are tied together by kind and number. Both statements must keep these parameter names for
    // the shared map to fit.
    const QVariantMap comunes{{QStringLiteral("TIPO"), EnteroLargoSiExiste(m, QStringLiteral("TIPO_FACTURA"))},
                              {QStringLiteral("FACTURA"), numero},
                              {QStringLiteral("IDENTIDAD"), TextoSiExiste(m, QStringLiteral("CLIENTE"))},
                              {QStringLiteral("ALMACEN"), contexto.Almacen.Codigo},
                              {QStringLiteral("CAJA"), ValorSiExiste(m, QStringLiteral("CAJA"))},
                              {QStringLiteral("TURNO"), ValorSiExiste(m, QStringLiteral("TURNO"))},
                              {QStringLiteral("USUARIO"), ValorSiExiste(m, QStringLiteral("USUARIO"))}};
    // Each database goes with its own transaction, and the address comparison picks the matching
    // one. A statement prepared on one database cannot run in the other's transaction.
    for (fb::Database* db : {&bases.Tienda, &bases.Estacion}) {
        fb::Transaction& tr = db == &bases.Tienda ? bases.TrTienda : bases.TrEstacion;
        fb::Query cab(*db, tr,
                      QStringLiteral("INSERT INTO CARTERAM(CAM_TIPO_FACTURA, CAM_NUMERO_FACTURA, CAM_FECHA_FACTURA, "
                                     "CAM_IDENTIDAD, CAM_CODEUDOR1, CAM_CODEUDOR2, CAM_VR_TOTAL_FACTURA, "
                                     "CAM_VR_CUOTA_INICIAL, CAM_VR_FINACIACION_SINT, CAM_VR_TOTAL_INT, CAM_VR_PAGAR, "
                                     "CAM_ALMACEN, CAM_CAJA, CAM_TURNO, CAM_USUARIO) VALUES (:TIPO, :FACTURA, :FECHA, "
                                     ":IDENTIDAD, :CODEUDOR, NULL, :TOTAL, :INICIAL, :FINANCIADO, :INTERES, :PAGAR, "
                                     ":ALMACEN, :CAJA, :TURNO, :USUARIO)"));
        cab.Enlazar(comunes);
        cab.ParamByName(QStringLiteral("FECHA")).SetDate(plataforma::Hoy());
        cab.ParamByName(QStringLiteral("CODEUDOR")) = ValorSiExiste(m, QStringLiteral("IDENTIDAD_CODEUDOR"));
        cab.ParamByName(QStringLiteral("TOTAL")).SetMoneda(DineroSiExiste(m, QStringLiteral("TOTAL_NETO")));
        cab.ParamByName(QStringLiteral("INICIAL")).SetMoneda(pagado);
        cab.ParamByName(QStringLiteral("FINANCIADO")).SetMoneda(DineroSiExiste(m, QStringLiteral("MODALIDAD6")));
        // The interest and the amount to pay are aggregates over the whole plan, so they do not
        // depend on the row where the cursor stands.
        cab.ParamByName(QStringLiteral("INTERES")).SetMoneda(Agregado(plan, QStringLiteral("VRT_INTCTE")));
        cab.ParamByName(QStringLiteral("PAGAR")).SetMoneda(Agregado(plan, QStringLiteral("VRT_TOTAL")));
        cab.ExecQuery();
        fb::Query det(*db, tr,
                      QStringLiteral("INSERT INTO CARTERAD(CAD_TIPO_FACTURA, CAD_NUMERO_FACTURA, CAD_IDENTIDAD, "
                                     "CAD_CUOTA, CAD_FECHA_VENCIMIENTO, CAD_VR_SINT, CAD_POR_INTCTE, CAD_VR_INTCTE, "
                                     "CAD_VR_TOTAL_CUOTA, CAD_ESTADO, CAD_ALMACEN, CAD_CAJA, CAD_TURNO, CAD_USUARIO) "
                                     "VALUES (:TIPO, :FACTURA, :IDENTIDAD, :CUOTA, :VENCE, :CAPITAL, :TASA, :INTERES, "
                                     ":TOTAL, 'P', :ALMACEN, :CAJA, :TURNO, :USUARIO)"));
        // The plan is walked once for each database, so the position is saved and put back on
        // every pass. The bookmark is checked before use because an empty plan has no row to
        // return to.
        const datos::TBookmark marca = cuotas.GetBookmark();
        for (cuotas.First(); !cuotas.Eof(); cuotas.Next()) {
            // The shared values are bound again for each instalment, and the lines below then set
            // those that change from row to row. Each instalment is inserted in state P;
            // RevertirCarteraDevolucion later sets A when the invoice is returned.
            det.Enlazar(comunes);
            det.ParamByName(QStringLiteral("CUOTA")).SetInteger(EnteroLargoSiExiste(plan, QStringLiteral("NCUOTA")));
            det.ParamByName(QStringLiteral("VENCE")) = ValorSiExiste(plan, QStringLiteral("FECHA_VENCE"));
            det.ParamByName(QStringLiteral("CAPITAL")).SetMoneda(DineroSiExiste(plan, QStringLiteral("VR_CUOTA")));
            det.ParamByName(QStringLiteral("TASA")).SetMoneda(DineroSiExiste(plan, QStringLiteral("PR_INTCTE")));
            det.ParamByName(QStringLiteral("INTERES")).SetMoneda(DineroSiExiste(plan, QStringLiteral("VR_INTCTE")));
            det.ParamByName(QStringLiteral("TOTAL")).SetMoneda(DineroSiExiste(plan, QStringLiteral("VR_CUOTA_TOTAL")));
            det.ExecQuery();
        }
        if (cuotas.BookmarkValid(marca))
            cuotas.GotoBookmark(marca);
    }
}

// Stores the serial numbers sold with the document, in state F, inside the store's transaction. A
// data set that is closed or has no rows is a normal sale without serials, and the method returns
// without touching the table.
void GrabarSeriales(const TDataSet& seriales, fb::Database& tienda, fb::Transaction& tr) {
    auto& ds = const_cast<TDataSet&>(seriales);
    if (!ds.Active() || ds.IsEmpty())
        return;
    fb::Query mayor(tienda, tr, QStringLiteral("SELECT MAX(SER_CONSECUTIVO) CONSECUTIVO FROM SERIALES"));
    fb::Query ins(tienda, tr,
                  QStringLiteral("INSERT INTO SERIALES(SER_CONSECUTIVO, SER_CODIGO, SER_SUBCODIGO, SER_SERIAL, "
                                 "SER_ESTADO) VALUES (:CONSECUTIVO, :CODIGO, :SUBCODIGO, :SERIAL, 'F')"));
    for (ds.First(); !ds.Eof(); ds.Next()) {
        // The highest number is asked for again before each serial, so it takes in the row this
        // same loop has just inserted. The query must be closed afterwards to be run again for the
        // next one.
        mayor.ExecQuery();
        qint64 siguiente = mayor.FieldAt(0).AsInt64() + 1;
        mayor.Close();
        // Another till that stored the number first: the key refuses it and
        // the row takes the next one.
        for (int intento = 1;; ++intento, ++siguiente) {
            // With 120 as the highest number the first try is 121; if the key refuses it, the next
            // try is 122 without asking for the maximum again. A refused insert undoes that
            // statement alone in Firebird, so the transaction and the earlier rows are kept.
            try {
                ins.ParamByName(QStringLiteral("CONSECUTIVO")).SetInteger(siguiente);
                ins.ParamByName(QStringLiteral("CODIGO")) = ValorSiExiste(ds, QStringLiteral("CODIGO"));
                ins.ParamByName(QStringLiteral("SUBCODIGO")) = ValorSiExiste(ds, QStringLiteral("SUBCODIGO"));
                ins.ParamByName(QStringLiteral("SERIAL")).SetString(TextoSiExiste(ds, QStringLiteral("SERIAL")));
                ins.ExecQuery();
                break;
            } catch (const fb::Error& e) {
                // Errors other than a duplicate key are passed on at once, and so is the duplicate
                // met on try number kIntentosSerial. This keeps the loop from running without end,
                // and the exception reaches whoever runs the save.
                if (!fb::EsDuplicado(e) || intento >= kIntentosSerial)
                    throw;
            }
        }
    }
}

void MarcarCotizacionesSeparaciones(const TContextoCaja& contexto, const TCapturaVenta& captura,
                                    const TBasesDocumento& bases, const QString& numero) {
    // The detail lines are walked twice, once for quotes and once for layaways, so a line that
    // carries both origins is marked in both tables. Lines without an origin number are passed
    // over.
    auto& d = const_cast<datos::TClientDataSet&>(captura.CdsDetalle);
    const datos::TBookmark marca = d.GetBookmark();
    // The guard puts the cursor back on the line where it was even when one of the updates throws,
    // so a failed save does not leave the sale's detail on another line.
    auto volver = qScopeGuard([&] {
        if (d.BookmarkValid(marca))
            d.GotoBookmark(marca);
    });
    // The quantity is added to what the quote line had already billed: 3 billed before and 2 now
    // give 5. Running this twice for the same sale would count it twice, so it depends on the
    // transaction being undone when the save fails.
    for (d.First(); !d.Eof(); d.Next()) {
        if (TextoSiExiste(d, QStringLiteral("COTIZACION_ORIGEN")).isEmpty())
            continue;
        fb::Ejecutar(
            bases.Tienda, bases.TrTienda,
            QStringLiteral("UPDATE COTIZACIOND SET CANTIDAD_FACTURADA = CANTIDAD_FACTURADA + :CANTIDAD_FACTURADA "
                           "WHERE ALMACEN=:ALMACEN AND NUMERO_COTIZACION=:NUMERO_COTIZACION AND "
                           "CONSECUTIVO=:CONSECUTIVO AND CODIGO_CONCEPTO=:CODIGO_CONCEPTO AND SUBCODIGO=:SUBCODIGO"),
            {{QStringLiteral("CANTIDAD_FACTURADA"), ValorSiExiste(d, QStringLiteral("CANTIDAD_COTIZADA"))},
             {QStringLiteral("ALMACEN"), contexto.Almacen.Codigo},
             {QStringLiteral("NUMERO_COTIZACION"), TextoSiExiste(d, QStringLiteral("COTIZACION_ORIGEN"))},
             {QStringLiteral("CONSECUTIVO"), ValorSiExiste(d, QStringLiteral("COTIZACION_CONSEC"))},
             {QStringLiteral("CODIGO_CONCEPTO"), ValorSiExiste(d, QStringLiteral("CODIGO_CONCEPTO"))},
             {QStringLiteral("SUBCODIGO"), ValorSiExiste(d, QStringLiteral("SUBCODIGO"))}});
    }
    // A layaway line keeps the number of the document that billed it instead of a quantity, so
    // writing it again with the same number changes nothing.
    for (d.First(); !d.Eof(); d.Next()) {
        if (TextoSiExiste(d, QStringLiteral("SEPARACION_ORIGEN")).isEmpty())
            continue;
        fb::Ejecutar(bases.Tienda, bases.TrTienda,
                     QStringLiteral("UPDATE SEPARACIOND SET SED_FACTURADO_CON =:FACTURA WHERE SED_ALMACEN=:ALMACEN AND "
                                    "SED_NUMERO_SEPARACION=:NUMERO_SEPARACION AND SED_CONSECUTIVO=:CONSECUTIVO AND "
                                    "SED_CODIGO_CONCEPTO=:CODIGO_CONCEPTO AND SED_SUBCODIGO=:SUBCODIGO"),
                     {{QStringLiteral("FACTURA"), numero},
                      {QStringLiteral("ALMACEN"), contexto.Almacen.Codigo},
                      {QStringLiteral("NUMERO_SEPARACION"), TextoSiExiste(d, QStringLiteral("SEPARACION_ORIGEN"))},
                      {QStringLiteral("CONSECUTIVO"), ValorSiExiste(d, QStringLiteral("SEPARACION_CONSEC"))},
                      {QStringLiteral("CODIGO_CONCEPTO"), ValorSiExiste(d, QStringLiteral("CODIGO_CONCEPTO"))},
                      {QStringLiteral("SUBCODIGO"), ValorSiExiste(d, QStringLiteral("SUBCODIGO"))}});
    }
}

// Undoes the receivable of a returned credit invoice in the store's database. It reads what was
// owed and paid, inserts the return's own rows in CARTERAP, cancels the instalments and, when
// DEV_CARTERA is 2, the earlier receipts too. With values other than 1 and 2 it does nothing.
void RevertirCarteraDevolucion(const TCapturaVenta& captura, const TBasesDocumento& bases, const QString& numero) {
    const TDataSet& m = captura.CdsMaestro;
    const qint64 devCartera = EnteroLargoSiExiste(m, QStringLiteral("DEV_CARTERA"));
    if (devCartera != 1 && devCartera != 2)
        return;
    fb::Database& db = bases.Tienda;
    fb::Transaction& tr = bases.TrTienda;
    const QString factura = TextoSiExiste(m, QStringLiteral("DOC_ORIGEN"));
    const qint64 tipo = EnteroLargoSiExiste(m, QStringLiteral("TIPO_FACTURA"));
    // The key is the returned invoice, not the return. The return's own number goes into
    // CAP_NUMERO_RECIBO, as if it were a receipt.
    const QVariantMap clave{{QStringLiteral("FACTURA"), factura}, {QStringLiteral("TIPO"), tipo}};
    // The invoice's receivable.
    Moneda total, inicial, interes;
    QString cliente;
    {
        fb::Query q(db, tr,
                    QStringLiteral("SELECT CAM.CAM_VR_TOTAL_FACTURA, CAM.CAM_VR_CUOTA_INICIAL, CAM.CAM_VR_TOTAL_INT, "
                                   "CAM.CAM_IDENTIDAD FROM CARTERAM CAM WHERE CAM.CAM_NUMERO_FACTURA =:FACTURA AND "
                                   "CAM.CAM_TIPO_FACTURA =:TIPO"));
        q.Enlazar(clave);
        q.ExecQuery();
        if (!q.Eof()) {
            total = q.FieldAt(0).AsMoneda();
            inicial = q.FieldAt(1).AsMoneda();
            interes = q.FieldAt(2).AsMoneda();
            cliente = q.FieldAt(3).AsString();
        }
    }
    // What was paid on it.
    Moneda cuotas, intereses, condonado;
    {
        // These sums must be read before the return's rows are inserted below. Those rows go into
        // the same table under the same invoice and kind, and would be counted as payments. A SUM
        // without grouping gives one row even when nothing matches, so there is no Eof check as in
        // the query above.
        fb::Query q(db, tr,
                    QStringLiteral("SELECT SUM(CAP.CAP_VR_PAGADO_CUOTA), SUM(CAP.CAP_VR_PAGADO_INTCTE), "
                                   "SUM(CAP.CAP_CONDONAR_INTCTE) FROM CARTERAP CAP WHERE (CAP.CAP_NUMERO_FACTURA "
                                   "=:FACTURA AND CAP.CAP_TIPO_FACTURA =:TIPO)"));
        q.Enlazar(clave);
        q.ExecQuery();
        cuotas = q.FieldAt(0).AsMoneda();
        intereses = q.FieldAt(1).AsMoneda();
        condonado = q.FieldAt(2).AsMoneda();
    }
    // The return's payment rows.
    fb::Query ins(db, tr,
                  QStringLiteral("INSERT INTO CARTERAP (CAP_NUMERO_RECIBO, CAP_FECHA, CAP_TIPO_FACTURA, "
                                 "CAP_NUMERO_FACTURA, CAP_IDENTIDAD, CAP_CUOTA, CAP_VR_PAGADO_CUOTA, "
                                 "CAP_VR_PAGADO_INTCTE, CAP_VR_TOTAL_PAGADO, CAP_ESTADO) VALUES(:NUMERO_DEVOLUCION, "
                                 ":FECHA_DEV, :TIPO_FACTURA, :NUMERO_FACTURA, :IDENTIDAD, :CUOTA, :VR_DEV_CT, "
                                 ":VR_DEV_INT, :VR_DEV_TOTAL, :ESTADO)"));
    // What the customer has already put in is the down payment plus the capital paid in
    // instalments. Interest paid is not part of it and is settled in the interest column of row 0.
    const Moneda abonado = inicial + cuotas;
    // The statement is prepared once and every parameter is set again on each call, so the second
    // row keeps nothing from the first. Both rows are born in state A.
    const auto fila = [&](qint64 cuota, Moneda capital, Moneda interesFila, Moneda totalFila) {
        ins.ParamByName(QStringLiteral("NUMERO_DEVOLUCION")).SetString(numero);
        ins.ParamByName(QStringLiteral("FECHA_DEV")) = ValorSiExiste(m, QStringLiteral("FECHA"));
        ins.ParamByName(QStringLiteral("TIPO_FACTURA")).SetInteger(tipo);
        ins.ParamByName(QStringLiteral("NUMERO_FACTURA")).SetString(factura);
        ins.ParamByName(QStringLiteral("IDENTIDAD")).SetString(cliente);
        ins.ParamByName(QStringLiteral("CUOTA")).SetInteger(cuota);
        ins.ParamByName(QStringLiteral("VR_DEV_CT")).SetMoneda(capital);
        ins.ParamByName(QStringLiteral("VR_DEV_INT")).SetMoneda(interesFila);
        ins.ParamByName(QStringLiteral("VR_DEV_TOTAL")).SetMoneda(totalFila);
        ins.ParamByName(QStringLiteral("ESTADO")).SetString(QStringLiteral("A"));
        ins.ExecQuery();
    };
    // Row 0 closes the debt. With a total of 1000, 200 down, 300 paid in instalments, 60 of
    // interest, 20 of it paid and 10 forgiven, and a return of 1000, the capital is 1000, the
    // interest is 60 - (20 + 10) = 30 and the total is 1000 - 500 = 500.
    fila(0, total, interes - (intereses + condonado), Abs(DineroSiExiste(m, QStringLiteral("TOTAL_NETO"))) - abonado);
    // Row -1 holds what had been paid, 500 in the same example, with no interest. It is left out
    // when the customer had paid nothing, so a zero row is not stored.
    if (abonado > Moneda())
        fila(-1, abonado, Moneda(), abonado);
    // The plan cancelled.
    fb::Ejecutar(db, tr,
                 QStringLiteral("UPDATE CARTERAD SET CAD_ESTADO =:ESTADO WHERE CAD_NUMERO_FACTURA =:FACTURA AND "
                                "CAD_TIPO_FACTURA =:TIPO"),
                 {{QStringLiteral("ESTADO"), QStringLiteral("A")},
                  {QStringLiteral("FACTURA"), factura},
                  {QStringLiteral("TIPO"), tipo}});
    // The invoice's receipts, but those of returns and adjustment notes.
    if (devCartera == 2) {
        // The receipt numbers are gathered first and updated afterwards, because the updates
        // change the very table the query is reading. DISTINCT gives a receipt that paid several
        // instalments once.
        QStringList recibos;
        {
            fb::Query q(db, tr,
                        QStringLiteral("SELECT DISTINCT(CAP_NUMERO_RECIBO) RECIBO FROM CARTERAP WHERE "
                                       "CAP_NUMERO_FACTURA =:FACTURA AND CAP_TIPO_FACTURA =:TIPO AND "
                                       "CAP_NUMERO_RECIBO NOT STARTING WITH 'DEV' AND CAP_NUMERO_RECIBO NOT "
                                       "STARTING WITH 'NAE'"));
            q.Enlazar(clave);
            q.ExecQuery();
            for (; !q.Eof(); q.Next())
                recibos << q.FieldAt(0).AsString();
        }
        // The invoice and its kind stay in the condition, so rows that the same receipt may have
        // on other invoices keep their state.
        for (const QString& recibo : recibos)
            fb::Ejecutar(db, tr,
                         QStringLiteral("UPDATE CARTERAP SET CAP_ESTADO =:ESTADO WHERE CAP_NUMERO_RECIBO =:RECIBO AND "
                                        "CAP_NUMERO_FACTURA =:FACTURA AND CAP_TIPO_FACTURA =:TIPO"),
                         {{QStringLiteral("ESTADO"), QStringLiteral("A")},
                          {QStringLiteral("RECIBO"), recibo},
                          {QStringLiteral("FACTURA"), factura},
                          {QStringLiteral("TIPO"), tipo}});
    }
}

// Records how the payments made on a returned credit invoice were given back. It applies when
// DEV_CARTERA is 1 or 2, VR_DEV_ABONOS is not zero and ControlExistencia is not S; otherwise no
// row is written.
void GrabarReembolsoAbonos(const TContextoCaja& contexto, const TCapturaVenta& captura, const TBasesDocumento& bases,
                           const QString& numero) {
    const TDataSet& m = captura.CdsMaestro;
    const qint64 devCartera = EnteroLargoSiExiste(m, QStringLiteral("DEV_CARTERA"));
    if (contexto.Venta.ControlExistencia == u"S" || (devCartera != 1 && devCartera != 2) ||
        DineroSiExiste(m, QStringLiteral("VR_DEV_ABONOS")) == Moneda())
        return;
    // Cash is asked first, so a refund with both amounts is stored as 1 and not as 5. With neither
    // above zero the variant stays null and is bound that way.
    QVariant medio;
    if (DineroSiExiste(m, QStringLiteral("DEV_EFECTIVO")) > Moneda())
        medio = 1;
    else if (DineroSiExiste(m, QStringLiteral("DEV_BONO")) > Moneda())
        medio = 5;
    fb::Ejecutar(bases.Tienda, bases.TrTienda,
                 QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, "
                                "TIPO_FACTURA, TITULAR) VALUES(:ALMACEN, :NUMERO_FACTURA, :MODALIDAD_PAGO, :ITEM, "
                                ":TIPO_FACTURA, :TITULAR)"),
                 {{QStringLiteral("ALMACEN"), contexto.Almacen.Codigo},
                  {QStringLiteral("NUMERO_FACTURA"), numero},
                  {QStringLiteral("MODALIDAD_PAGO"), medio},
                  {QStringLiteral("ITEM"), 1},
                  {QStringLiteral("TIPO_FACTURA"), EnteroLargoSiExiste(m, QStringLiteral("TIPO_FACTURA"))},
                  {QStringLiteral("TITULAR"), QStringLiteral("Devolucion Abonos Cartera")}});
}

// ---- The steps on the save -------------------------------------------------------------------

namespace {

// After the commit: the stamp's results into MOVIMIENTOM (through tr, the
// transaction of the control row) and the header; a stamp without code is
// told through avisar.
void EscribirTimbre(TContextoCaja& ctx, TTimbrado clase, TCapturaVenta& c, TDocumentoElectronico& doc,
                    fb::Transaction& tr, const TAvisar& avisar) {
    // Runs as the callback of the electronic document's methods, while tr is open. The reads of
    // the stamp and the update of MOVIMIENTOM share that transaction, so it must not be committed
    // or closed here.
    datos::TClientDataSet& m = c.CdsMaestro;
    const QString numero = TextoSiExiste(m, QStringLiteral("NUMERO_FACTURA"));
    const qint32 dia = DiaDe(m, QStringLiteral("FECHA"));
    const QString emisor = IdentificacionEmisor(ctx.Almacen);
    ctx.Venta.GrupoDocumentoDian =
        GrupoDocumentoDian(TextoSiExiste(m, QStringLiteral("ESTANDARDIAN")), ctx.Venta.GrupoDocumentoDian);
    QString codigo, qr, fecha;
    if (clase == TTimbrado::Factura) {
        // The code is looked up by number, day and the XML that was sent. An empty code does not
        // stop the method: the user is told, the stamping date stays empty, and the row and header
        // are still written with what there is.
        codigo = LeerCufe(numero, dia, doc.XMLSend, tr);
        qr = TextoQrFactura(numero, dia, doc.XMLSend, ctx.Venta.PrefijoDocumento, ctx.Venta.ClaseDocumento,
                            TipoPruebas(ctx.Caja), ctx.Venta.ModuloDocumento, emisor, tr);
        if (codigo.isEmpty())
            Avisar(avisar, {kMensajeFacturaSinCufe, mtInformation, TAvisoCaja::Caja::Caja});
        else
            fecha = LeerFechaTimbrado(numero, dia, doc.XMLSend, tr);
        const QString estandar = TextoSiExiste(m, QStringLiteral("ESTANDARDIAN"));
        // OPERATION_TYPE is 20 for the standards 07 and 08 and 10 for the others, an empty
        // standard included. The row is found by number and kind together.
        fb::Ejecutar(
            ctx.Datos.IBDtbEstacion, tr,
            QStringLiteral("UPDATE MOVIMIENTOM SET CUFE_ORIGEN =:CUFE, QR_ORIGEN =:QR, PREFIJO_FE =:PREFIJO, "
                           "MODULO_FE =:MODULO, OPERATION_TYPE =:OPERATION_TYPE, FECHA_TIMBRADO =:FECHA_TIMBRADO, "
                           "CLASE_FE =:CLASE WHERE NUMERO_FACTURA =:FACTURA AND TIPO_FACTURA =:TIPO"),
            {{QStringLiteral("CUFE"), codigo},
             {QStringLiteral("QR"), qr},
             {QStringLiteral("PREFIJO"), ctx.Venta.PrefijoDocumento},
             {QStringLiteral("MODULO"), ctx.Venta.ModuloDocumento},
             {QStringLiteral("OPERATION_TYPE"),
              estandar == u"07" || estandar == u"08" ? QStringLiteral("20") : QStringLiteral("10")},
             {QStringLiteral("FECHA_TIMBRADO"), fecha},
             {QStringLiteral("CLASE"), ctx.Venta.ClaseDocumento},
             {QStringLiteral("FACTURA"), numero},
             {QStringLiteral("TIPO"), EnteroLargoSiExiste(m, QStringLiteral("TIPO_FACTURA"))}});
        // The header in memory is changed after the update has gone through, so an SQL error
        // leaves it as it was. The same QR text goes into both of its QR fields.
        m.Edit();
        m.FieldByName(QStringLiteral("VALOR_CUFE")).SetAsString(codigo);
        m.FieldByName(QStringLiteral("VALOR_QR")).SetAsString(qr);
        m.FieldByName(QStringLiteral("CODIGO_QR")).SetAsString(qr);
        m.FieldByName(QStringLiteral("FECHA_TIMBRADO")).SetAsString(fecha);
        m.Post();
        return;
    }
    const bool debito = clase == TTimbrado::NotaDebito;
    // A debit note is sent under its own number, while a credit note is sent under the number held
    // in DocumentoElectronico. The stamp must be searched by the number sent, but MOVIMIENTOM is
    // still updated by the stored one.
    const QString enviado = debito ? numero : ctx.Venta.DocumentoElectronico;
    codigo = LeerCude(enviado, dia, doc.XMLSend, tr);
    if (!debito)
        qr = TextoQrNota(enviado, dia, doc.XMLSend, ctx.Venta.PrefijoDocumento, ctx.Venta.ClaseDocumento,
                         TipoPruebas(ctx.Caja), ctx.Venta.ModuloDocumento, emisor, tr);
    if (codigo.isEmpty())
        Avisar(avisar,
               {debito ? kMensajeNotaDebitoSinCude : kMensajeNotaSinCude, mtInformation, TAvisoCaja::Caja::Caja});
    else
        fecha = LeerFechaTimbrado(enviado, dia, doc.XMLSend, tr);
    // Values common to both kinds of note. CODE_REASON and REASON keep these names in the two
    // statements below, which send them to the _DN columns for a debit note and to the _CN columns
    // for a credit note.
    QVariantMap valores{{QStringLiteral("CUDE"), codigo},
                        {QStringLiteral("PREFIJO"), ctx.Venta.PrefijoDocumento},
                        {QStringLiteral("MODULO"), ctx.Venta.ModuloDocumento},
                        {QStringLiteral("CODE_REASON"), ValorSiExiste(m, QStringLiteral("DEVOLUCION_TAG"))},
                        {QStringLiteral("REASON"), TextoSiExiste(m, QStringLiteral("DEVOLUCION_DESC"))},
                        {QStringLiteral("FECHA_TIMBRADO"), fecha},
                        {QStringLiteral("REFERENCIA"), TextoSiExiste(m, QStringLiteral("DOCUMENTO_REFERENCIA"))},
                        {QStringLiteral("CUFE"), TextoSiExiste(m, QStringLiteral("VALOR_CUFE"))},
                        {QStringLiteral("CLASE"), ctx.Venta.ClaseDocumento},
                        {QStringLiteral("FACTURA"), numero},
                        {QStringLiteral("TIPO"), EnteroLargoSiExiste(m, QStringLiteral("TIPO_FACTURA"))}};
    if (debito) {
        valores.insert(QStringLiteral("OPERATION_TYPE"), QStringLiteral("30"));
        fb::Ejecutar(
            ctx.Datos.IBDtbEstacion, tr,
            QStringLiteral("UPDATE MOVIMIENTOM SET CUDE =:CUDE, PREFIJO_FE =:PREFIJO, MODULO_FE =:MODULO, "
                           "OPERATION_TYPE =:OPERATION_TYPE, CODE_REASON_DN =:CODE_REASON, REASON_DN =:REASON, "
                           "FECHA_TIMBRADO =:FECHA_TIMBRADO, DOCUMENTO_REFERENCIA =:REFERENCIA, CUFE_ORIGEN =:CUFE, "
                           "CLASE_FE =:CLASE WHERE NUMERO_FACTURA =:FACTURA AND TIPO_FACTURA =:TIPO"),
            valores);
    } else {
        // The invoice's day in one fixed format, whatever the machine's.
        const datos::TField* origen = m.FindField(QStringLiteral("FECHA_ORIGEN"));
        // For a credit note, REASON_DN carries the day of the returned invoice instead of a
        // reason: 5 March 2024 is stored as 05/03/2024. Without a FECHA_ORIGEN the text is empty.
        valores.insert(QStringLiteral("DATEO"),
                       origen && !origen->IsNull()
                           ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), QDateTime(origen->AsDate(), QTime(0, 0)))
                           : QString());
        valores.insert(QStringLiteral("OPERATION_TYPE"), QStringLiteral("20"));
        // The QR is added in this branch because the statement for debit notes has no such
        // parameter, and no QR was read for them.
        valores.insert(QStringLiteral("QR"), qr);
        fb::Ejecutar(
            ctx.Datos.IBDtbEstacion, tr,
            QStringLiteral("UPDATE MOVIMIENTOM SET CUDE =:CUDE, PREFIJO_FE =:PREFIJO, MODULO_FE =:MODULO, "
                           "OPERATION_TYPE =:OPERATION_TYPE, CODE_REASON_CN =:CODE_REASON, REASON_CN =:REASON, "
                           "REASON_DN =:DATEO, FECHA_TIMBRADO =:FECHA_TIMBRADO, DOCUMENTO_REFERENCIA =:REFERENCIA, "
                           "CUFE_ORIGEN =:CUFE, QR_ORIGEN =:QR, CLASE_FE =:CLASE WHERE NUMERO_FACTURA =:FACTURA "
                           "AND TIPO_FACTURA =:TIPO"),
            valores);
    }
    // A note writes its code in CUDE and its date in FECHA_TIMBRADO_NT. VALOR_CUFE is left alone,
    // since it holds the invoice's code that was bound above as CUFE_ORIGEN.
    m.Edit();
    m.FieldByName(QStringLiteral("CUDE")).SetAsString(codigo);
    if (!debito) {
        m.FieldByName(QStringLiteral("VALOR_QR")).SetAsString(qr);
        m.FieldByName(QStringLiteral("CODIGO_QR")).SetAsString(qr);
    }
    m.FieldByName(QStringLiteral("FECHA_TIMBRADO_NT")).SetAsString(fecha);
    m.Post();
}

// The return's link in the earlier day's file (a return of today's invoice,
// or a partial one of an earlier day, is linked by the writer).
void EnlazarDiaOrigen(TContextoCaja& ctx, const TCapturaVenta& c, const QString& numero) {
    // The earlier file has its own connection and transaction, committed here, apart from the save
    // that is already stored. A failure goes to DespuesDeGuardar, which tells the user and does
    // not undo the return.
    fb::Database dia;
    dia.Open(ctx.Datos.ConexionArchivoLocal(c.ArchivoDiaOrigen));
    fb::Transaction tr(dia);
    tr.StartTransaction();
    fb::Ejecutar(dia, tr,
                 QStringLiteral("UPDATE MOVIMIENTOM SET DOC_RELACION = :NUM_DEV WHERE NUMERO_FACTURA = :NUM_FAC"),
                 {{QStringLiteral("NUM_DEV"), numero},
                  {QStringLiteral("NUM_FAC"), TextoSiExiste(c.CdsMaestro, QStringLiteral("DOC_ORIGEN"))}});
    tr.Commit();
}

}  // namespace

// Stamps an invoice that is already stored and writes the results through EscribirTimbre. It gives
// 1 when it was stamped and 0 when not. Unlike DespuesDeGuardar it catches nothing, so the caller
// must handle exceptions.
int TimbrarFacturaGuardada(TContextoCaja& contexto, TCapturaVenta& captura, TDocumentoElectronico& documento,
                           const TAvisar& avisar) {
    // The document outlives this call, so its own notice handler is copied and put back by the
    // guard, also when the stamping throws. Otherwise it would keep sending notices to a caller
    // that has finished.
    const TAvisar avisosPropios = documento.Avisos;
    documento.Avisos = avisar;
    const auto devolver = qScopeGuard([&documento, &avisosPropios] { documento.Avisos = avisosPropios; });
    const bool timbrado = documento.ProcesarFactura(
        [&](fb::Transaction& tr) { EscribirTimbre(contexto, TTimbrado::Factura, captura, documento, tr, avisar); });
    return timbrado ? 1 : 0;
}

// What the steps in the transaction leave for the steps after the commit.
struct TPasosDocumento::Estado {
    // Ninguno by default, so a document that is not electronic passes through DespuesDeGuardar
    // without being sent.
    TTimbrado timbrar = TTimbrado::Ninguno;
    QString avisoDiaOrigen;  // the earlier day's file could not be read
};

TPasosDocumento::TPasosDocumento(TCapturaVenta& captura, TContextoCaja& contexto)
    : captura_(captura),
      contexto_(contexto),
      estado_(std::make_unique<Estado>()) {}
// Defined here and not in the class, because Estado is a complete type in this file and unique_ptr
// needs that to delete it.
TPasosDocumento::~TPasosDocumento() = default;

// The address is kept, not a copy, so the document must live as long as these steps use it. This
// has to be called before DespuesDeGuardar, which uses the pointer even when there is nothing to
// stamp.
void TPasosDocumento::Usar(TDocumentoElectronico& documento) { documento_ = &documento; }

void InstalarPasosDocumento(TGrabacionDocumento& grabacion, TDocumentoElectronico& documento) {
    grabacion.Pasos().Usar(documento);
}

namespace {

// The electronic document to stamp once the document is stored, with its
// pending control row; what is to stamp, and the notice of an earlier day's
// file that could not be read.
void PrepararTimbrado(TContextoCaja& ctx, const TCapturaVenta& c, QChar clase, const TBasesDocumento& bases,
                      const QString& numero, TTimbrado& timbrar, QString& avisoDiaOrigen) {
    // S is an invoice, D a return and N a debit note. Any pending row goes into the station's
    // transaction, so it is stored together with the document or not at all.
    const TDataSet& m = c.CdsMaestro;
    const qint32 dia = DiaDe(m, QStringLiteral("FECHA"));
    const QString estandar = TextoSiExiste(m, QStringLiteral("ESTANDARDIAN"));
    if (clase == u'S') {
        // Set for every electronic sale; the pending row below depends further on
        // EsFacturaElectronica accepting the prefix, module and class in use.
        timbrar = TTimbrado::Factura;
        if (EsFacturaElectronica(ctx.Venta.PrefijoDocumento, bases.TrEstacion, ctx.Venta.ModuloDocumento,
                                 ctx.Venta.ClaseDocumento))
            RegistrarPendiente(numero, dia, EstandarDianFactura(estandar), false, m, bases.TrEstacion);
    } else if (clase == u'D') {
        // A return is sent as a credit note when its invoice has a control row of its own. With a
        // count of zero and no reading error, the return stays stored without stamping and without
        // a pending row.
        qint64 envios = 0;
        try {
            envios = EnvioFacturaDevuelta(ctx, c, bases.TrEstacion);
        } catch (const plataforma::Error& e) {
            // Not silent: the cashier is told and the note waits among the
            // unsent documents.
            avisoDiaOrigen = kMensajeDiaOrigen.arg(c.ArchivoDiaOrigen, e.Mensaje());
        }
        if (envios > 0)
            timbrar = TTimbrado::NotaCredito;
        // Two cases register the note: the invoice was sent, or the earlier file could not be
        // read. In the second, timbrar stays at Ninguno, so nothing is sent now and the row is
        // what keeps the note in view. An empty standard is taken as 02.
        if (envios > 0 || !avisoDiaOrigen.isEmpty()) {
            const QString nota = DocumentoNotaCredito(numero, ctx.Caja, ctx.Venta, bases.TrEstacion);
            RegistrarPendiente(nota, dia, estandar.isEmpty() ? QStringLiteral("02") : estandar, true, m,
                               bases.TrEstacion);
        }
    } else if (clase == u'N') {
        timbrar = TTimbrado::NotaDebito;
    }
}

}  // namespace

// Runs before the commit, so an exception from these steps reaches the save while it can still be
// undone. The state is cleared first, so a repeated attempt does not inherit the stamping or the
// notice of the one before. The choices left in estado_ are read by DespuesDeGuardar.
void TPasosDocumento::EnLaTransaccion(QChar clase, bool aCredito, const TBasesDocumento& bases, const QString& numero) {
    *estado_ = Estado();
    TCapturaVenta& c = captura_;
    // The receivable of a credit sale.
    if (aCredito && !ModoPruebas(contexto_.Caja) && !c.CdsCredito.IsEmpty())
        GrabarCarteraCredito(contexto_, c, bases, numero);
    if (c.EsDocumentoElectronico)
        PrepararTimbrado(contexto_, c, clase, bases, numero, estado_->timbrar, estado_->avisoDiaOrigen);
    // Serials are stored for every class of document and kind of route; the method itself leaves
    // when there are none.
    GrabarSeriales(c.CdsSeriales, bases.Tienda, bases.TrTienda);
    // Quotes, layaways and a returned credit invoice.
    if (contexto_.Rutas.Tipo == u'C') {
        // Quotes, layaways and receivables are touched when the route type is C. The refund row
        // below is outside this condition and has its own checks.
        MarcarCotizacionesSeparaciones(contexto_, c, bases, numero);
        if (clase == u'D')
            RevertirCarteraDevolucion(c, bases, numero);
    }
    // The refund of credit payments.
    if (clase == u'D')
        GrabarReembolsoAbonos(contexto_, c, bases, numero);
}

// Does the work that must wait for the commit: the notice kept from the transaction, the stamping
// and the earlier day's link. The document can no longer be undone here, so failures become
// notices. The result is 1 when the stamping succeeded and 0 otherwise, also when there was
// nothing to stamp.
int TPasosDocumento::DespuesDeGuardar(QChar clase, const QString& numero, const TAvisosGrabacion& avisos) {
    TCapturaVenta& c = captura_;
    int electronico = 0;
    const auto avisar = [&avisos](const QString& mensaje) {
        Avisar(avisos.Avisar, {mensaje, mtError, TAvisoCaja::Caja::Caja});
    };
    if (!estado_->avisoDiaOrigen.isEmpty())
        avisar(estado_->avisoDiaOrigen);
    try {
        const TTimbrado timbrar = estado_->timbrar;
        TDocumentoElectronico* doc = documento_;
        // timbrar and doc are captured by value and the rest by reference, which is enough because
        // the callback is passed to calls made within this block.
        const auto escribir = [this, timbrar, doc, &c, &avisos](fb::Transaction& tr) {
            EscribirTimbre(contexto_, timbrar, c, *doc, tr, avisos.Avisar);
        };
        // The stamping's steps go where the save's window shows them.
        // and what it meets goes to the save's notices.
        const std::function<void(const QString&)> progresoPropio = doc->Progreso;
        // The document's handlers are saved before being replaced. Progreso is replaced when the
        // save brings one, so without it the document keeps showing progress in its own way, while
        // Avisos is replaced in every case.
        const TAvisar avisosPropios = doc->Avisos;
        if (avisos.Progreso)
            doc->Progreso = avisos.Progreso;
        doc->Avisos = avisos.Avisar;
        // Declared after the two saved handlers, so it runs before they are destroyed. It also
        // runs when the stamping throws, and the handlers are back in place before the catch below
        // sends its notice.
        const auto devolver = qScopeGuard([doc, &progresoPropio, &avisosPropios] {
            doc->Progreso = progresoPropio;
            doc->Avisos = avisosPropios;
        });
        bool timbrado = false;
        switch (timbrar) {
        case TTimbrado::Factura: timbrado = doc->ProcesarFactura(escribir); break;
        case TTimbrado::NotaCredito: timbrado = doc->ProcesarNotaCredito(escribir); break;
        case TTimbrado::NotaDebito: timbrado = doc->ProcesarNotaDebito(escribir); break;
        case TTimbrado::Ninguno: break;
        }
        if (timbrado)
            electronico = 1;
    } catch (const std::exception& e) {
        // The document is stored; it waits among the unsent documents.
        avisar(QStringLiteral("El documento %1 quedó grabado pero no fue posible timbrarlo: %2")
                   .arg(numero, plataforma::MensajeDe(e)));
    }
    // The earlier day's link of a return.
    if (clase == u'D' && EsOtroDia(contexto_, c) && !DevolucionOtroDia(c).Activa) {
        // The link has its own try, apart from the stamping: a document that could not be stamped
        // is still linked, and a file that cannot be opened does not change the stamping result
        // already held in electronico.
        try {
            EnlazarDiaOrigen(contexto_, c, numero);
        } catch (const plataforma::Error& e) {
            avisar(kMensajeDiaOrigen.arg(c.ArchivoDiaOrigen, e.Mensaje()));
        }
    }
    *estado_ = Estado();
    return electronico;
}
