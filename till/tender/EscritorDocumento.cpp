/*
 * Turns the data sets of a captured document into rows of the movement tables. GrabarMovimiento is
 * called once per data set: its class letter picks the writer for header, lines, kit components,
 * payments or tax bases, and failures come back as text. The writers share the transaction of the
 * destination and, when it offers them, its prepared statements. A return against an invoice of an
 * earlier day also writes to that day's own file, through TDiaOrigen and a second transaction that
 * Confirmar commits. GrabarResumenVenta copies the stored rows into the summary tables, so it has
 * to run after header, lines and kit are written.
 */
#include "till/tender/EscritorDocumento.h"

#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "common/UtilidadesBaseDatos.h"
#include "platform/Reloj.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ContextoCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"

#include <QStringList>

#include <cmath>
#include <vector>

namespace {

using datos::TDataSet;

// One prepared INSERT of fixed columns, executed once a row (kept across
// documents when the destination keeps its statements).
class TInsercion {
public:
    // SentenciaEn either returns a statement kept in sentencias or builds one into propia_ and
    // returns that, so q_ is valid in both cases and the rest of the class need not know which it
    // got.
    TInsercion(fb::Database& db, fb::Transaction& tr, const QString& tabla, const QStringList& columnas,
               TSentenciasPreparadas* sentencias)
        : q_(SentenciaEn(sentencias, db, tr, Sql(tabla, columnas), propia_)) {}
    // Column and parameter share one name, so a column is set by assigning to ins["NAME"]. The
    // loops assign every listed column on each row, nulls included, and no row depends on what the
    // previous execution left in the statement. A new column needs its assignment too.
    fb::Param operator[](const QString& columna) { return q_.ParamByName(columna); }
    void Ejecutar() { q_.ExecQuery(); }

private:
    // Builds the text from one list, so columns and parameters cannot drift apart:
    // MOVIMIENTO_BASES with TARIFA and BASE gives "INSERT INTO MOVIMIENTO_BASES (TARIFA, BASE)
    // VALUES (:TARIFA, :BASE)". The text is also the key under which a kept statement is found
    // again, so another column order makes another statement.
    static QString Sql(const QString& tabla, const QStringList& columnas) {
        QStringList valores;
        for (const QString& c : columnas)
            valores << u':' + c;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(tabla, columnas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
    }
    // Must stay declared before q_. Members are initialised in declaration order, and the
    // initialiser of q_ may fill propia_; declared after it, propia_ would be set to null again
    // and q_ would refer to a destroyed query.
    std::unique_ptr<fb::Query> propia_;
    fb::Query& q_;
};

// The field's value as it is; a null or missing field gives a null QVariant.
QVariant ValorONulo(const TDataSet& ds, const QString& nombre) {
    const datos::TField* f = ds.FindField(nombre);
    return f && !f->IsNull() ? f->Value() : QVariant();
}
// Keeps the day and drops the time. A null or absent field and an invalid date all give a null
// value, so no invalid date reaches a date column.
QVariant Fecha(const TDataSet& ds, const QString& nombre) {
    const datos::TField* f = ds.FindField(nombre);
    if (!f || f->IsNull())
        return {};
    const QDate d = f->AsDate();
    return d.isValid() ? QVariant(d) : QVariant();
}
// Passes through a plain Moneda, so the result is an amount and cannot say "no value"; use
// DineroONulo where null has to survive. Quantities, rates and weights are written through it too,
// and so are stored with the precision of Moneda.
QVariant DineroV(const TDataSet& ds, const QString& nombre) { return DineroSiExiste(ds, nombre).AVariant(); }
// A null amount stays null (the OFE columns of a line that is no gift).
QVariant DineroONulo(const TDataSet& ds, const QString& nombre) {
    const datos::TField* f = ds.FindField(nombre);
    return f && !f->IsNull() ? f->AsCurrency().AVariant() : QVariant();
}

// The customer without the check digit after its first "-".
QString ClienteSinDigito(const QString& cliente) {
    // Cuts at the first dash: "12345-6" gives "12345", and a text without a dash comes back
    // unchanged.
    const qsizetype guion = cliente.indexOf(u'-');
    return guion < 0 ? cliente : cliente.left(guion);
}

// R2(bruto / cantidad); 0 without quantity.
QVariant Unitario(Moneda bruto, double cantidad) {
    // The guard avoids a division by zero on lines without quantity. Otherwise 10000 over 3 gives
    // 3333.33, and a returned line of -5000 over -2 gives 2500, so the unit price stays positive
    // when amount and quantity are both negative.
    if (cantidad == 0)
        return Moneda().AVariant();
    return Moneda::DesdeDouble(RedondearA(-2, bruto.ADouble() / cantidad)).AVariant();
}

// The columns of a header row.
const QStringList& ColumnasMaestro() {
    // Built once and shared by all headers. Each name here is also a parameter that
    // EscribirMaestro assigns, so a column added to the list needs its assignment there, and one
    // removed must lose it.
    static const QStringList columnas = {QStringLiteral("ALMACEN"),
                                         QStringLiteral("NUMERO_FACTURA"),
                                         QStringLiteral("FECHA"),
                                         QStringLiteral("CAJA"),
                                         QStringLiteral("TURNO"),
                                         QStringLiteral("USUARIO"),
                                         QStringLiteral("CLIENTE"),
                                         QStringLiteral("VENDEDOR"),
                                         QStringLiteral("HORA"),
                                         QStringLiteral("ESTADO"),
                                         QStringLiteral("NUMERO_ESPERA"),
                                         QStringLiteral("FUNDACION"),
                                         QStringLiteral("TOTAL_BRUTO"),
                                         QStringLiteral("TOTAL_DESCUENTO"),
                                         QStringLiteral("TOTAL_IVA"),
                                         QStringLiteral("TOTAL_CONSUMO"),
                                         QStringLiteral("TOTAL_NETO"),
                                         QStringLiteral("TOTAL_PAGO"),
                                         QStringLiteral("TOTAL_DONACION"),
                                         QStringLiteral("TOTAL_VUELTAS"),
                                         QStringLiteral("NUM_ITEMS_FAC"),
                                         QStringLiteral("NUM_ITEMS_DEV"),
                                         QStringLiteral("TOTAL_ABONOS"),
                                         QStringLiteral("TIEMPO_REGISTRO"),
                                         QStringLiteral("TOTAL_VOVIRI"),
                                         QStringLiteral("TOTAL_VOVIRI_RED"),
                                         QStringLiteral("DOC_RELACION"),
                                         QStringLiteral("OBSERVACIONES_FACTURA"),
                                         QStringLiteral("MENSAJERO"),
                                         QStringLiteral("DIR_ENTREGA"),
                                         QStringLiteral("TIPO_FACTURA"),
                                         QStringLiteral("TOTAL_RETEICA"),
                                         QStringLiteral("TOTAL_RETEIVA"),
                                         QStringLiteral("TOTAL_RETEFUENTE"),
                                         QStringLiteral("DTO_TOTAL"),
                                         QStringLiteral("TF_DTO_TOTAL"),
                                         QStringLiteral("DTO_TOTAL_ADICIONAL"),
                                         QStringLiteral("VR_FINANCIACION_TOTAL"),
                                         QStringLiteral("VR_PAGO_TOTAL"),
                                         QStringLiteral("TOTAL_AUTORETECREE"),
                                         QStringLiteral("PORC_AUTORETECREE"),
                                         QStringLiteral("PESO_TOTAL"),
                                         QStringLiteral("OPERATION_TYPE"),
                                         QStringLiteral("EXENCION_IVA"),
                                         QStringLiteral("VALOR_UVT"),
                                         QStringLiteral("TOTAL_IVA_EXENCION"),
                                         QStringLiteral("FECHA_VENCIMIENTO"),
                                         QStringLiteral("FORMA_MEDIO_PAGO"),
                                         QStringLiteral("TOTAL_BRUTO_OFE"),
                                         QStringLiteral("REFERENCE_DOCUMENT"),
                                         QStringLiteral("REFERENCE_DATE"),
                                         QStringLiteral("PREFIJO_FE"),
                                         QStringLiteral("MODULO_FE"),
                                         QStringLiteral("CLASE_FE")};
    return columnas;
}

// The side rows of a written header: the return's link to its invoice, a
// credit sale's debit and the payment made with the sale in the customer's
// notebook, the partial return's mark in the earlier day's file.
void EscribirFilasDelMaestro(TDataSet& m, qint32 almacen, const QString& numero, fb::Database& db, fb::Transaction& tr,
                             const TDestinoMovimiento& destino, const QDateTime& ahora) {
    const QString cliente = TextoSiExiste(m, QStringLiteral("CLIENTE"));
    const qint64 devCartera = EnteroLargoSiExiste(m, QStringLiteral("DEV_CARTERA"));
    const QString origen = TextoSiExiste(m, QStringLiteral("DOC_ORIGEN"));
    // Splits the link to the invoice in two: a return of the same day updates the invoice in this
    // database, one of an earlier day updates it in that day's file at the end of this function.
    const bool otroDia = destino.OtroDia && destino.OtroDia->Activa;
    // The return's link to its invoice, in the same day's file.
    if (!origen.isEmpty() && !otroDia && EnteroLargoSiExiste(m, QStringLiteral("TIPO_FACTURA")) != 3) {
        // The return's own header already carries the invoice number in DOC_RELACION, taken from
        // DOC_ORIGEN. This update writes the opposite direction, so that each of the two documents
        // names the other. Documents with TIPO_FACTURA 3 do not get this link.
        fb::Query q(db, tr,
                    QStringLiteral("UPDATE MOVIMIENTOM SET DOC_RELACION = :NUM_DEV WHERE NUMERO_FACTURA = :NUM_FAC"));
        q.ParamByName(QStringLiteral("NUM_DEV")).SetString(numero);
        q.ParamByName(QStringLiteral("NUM_FAC")).SetString(origen);
        q.ExecQuery();
    }
    // A credit sale's debit in the customer's notebook.
    if (DineroSiExiste(m, QStringLiteral("VALOR_CREDITO")) > Moneda() && devCartera == 0) {
        // Written only for a positive VALOR_CREDITO and with DEV_CARTERA at 0. The customer goes
        // in without the check digit, as in the header row, so that both rows carry the same key.
        TInsercion d(db, tr, QStringLiteral("CUADERNO_CLIENTES"),
                     {QStringLiteral("ALMACEN"), QStringLiteral("CLIENTE"), QStringLiteral("FECHA"),
                      QStringLiteral("CAJA"), QStringLiteral("TURNO"), QStringLiteral("USUARIO"),
                      QStringLiteral("DOCUMENTO"), QStringLiteral("FECHA_VENCE"), QStringLiteral("DEBITO"),
                      QStringLiteral("CREDITO"), QStringLiteral("CONCEPTO"), QStringLiteral("FECHA_MOVIMIENTO")},
                     destino.Sentencias);
        d[QStringLiteral("ALMACEN")].SetInteger(almacen);
        d[QStringLiteral("CLIENTE")].SetString(ClienteSinDigito(cliente));
        // FECHA takes the moment of writing, time included, while FECHA_MOVIMIENTO below takes
        // only the day of the header, or today when the header has no date.
        d[QStringLiteral("FECHA")].SetDateTime(ahora);
        for (const char* c : {"CAJA", "TURNO", "USUARIO"})
            d[QString::fromLatin1(c)] = ValorONulo(m, QString::fromLatin1(c));
        d[QStringLiteral("DOCUMENTO")].SetString(numero);
        d[QStringLiteral("FECHA_VENCE")] = ValorONulo(m, QStringLiteral("FECHA_VENCE"));
        d[QStringLiteral("DEBITO")] = DineroV(m, QStringLiteral("VALOR_CREDITO"));
        d[QStringLiteral("CREDITO")].SetInteger(0);
        d[QStringLiteral("CONCEPTO")].SetString(QStringLiteral("Llevado a credito"));
        const datos::TField* f = m.FindField(QStringLiteral("FECHA"));
        d[QStringLiteral("FECHA_MOVIMIENTO")] = f && !f->IsNull() ? QVariant(f->AsDate()) : QVariant(plataforma::Hoy());
        d.Ejecutar();
    }
    // The payment on the notebook made with the sale, after the debit.
    if (devCartera == 0 && DineroSiExiste(m, QStringLiteral("TOTAL_ABONOS")) > Moneda()) {
        const datos::TField* f = m.FindField(QStringLiteral("FECHA"));
        // Without a date in the header the payment is dated today at midnight, the same day the
        // debit above falls back to.
        const QDateTime fecha = f && !f->IsNull() ? f->AsDateTime() : QDateTime(plataforma::Hoy(), QTime(0, 0));
        QString documento = numero;
        // The concept is kept to 50 characters: the fixed text has 26 and at most 24 of the number
        // follow. A False answer is turned into an exception, because the header and perhaps the
        // debit are already inserted by then; GrabarMovimiento reports it and the caller has to
        // undo the transaction.
        if (!GrabarAbonoCuaderno(u'F', almacen, u'C', cliente, fecha,
                                 QStringLiteral("Abono en factura de venta ") + numero.left(24),
                                 qint32(EnteroLargoSiExiste(m, QStringLiteral("CAJA"))),
                                 qint32(EnteroLargoSiExiste(m, QStringLiteral("TURNO"))),
                                 qint32(EnteroLargoSiExiste(m, QStringLiteral("USUARIO"))), ahora.addMSecs(86400),
                                 DineroSiExiste(m, QStringLiteral("TOTAL_ABONOS")), documento, nullptr, {}, false, tr))
            throw plataforma::Error(QStringLiteral("No se pudo grabar el abono al cuaderno del cliente."));
    }
    if (otroDia && destino.DiaOrigen) {
        // Does nothing when the file is already open, so header and lines share one connection and
        // one transaction whichever is written first. The update below belongs to that transaction
        // and not to tr: committing tr does not commit it.
        destino.DiaOrigen->Abrir(destino.OtroDia->Dia);
        fb::Query q(destino.DiaOrigen->Base(), destino.DiaOrigen->Transaccion(),
                    QStringLiteral("UPDATE MOVIMIENTOM SET DOC_RELACION = :NUM_DEV "
                                   "WHERE NUMERO_FACTURA =:FACTURA AND TIPO_FACTURA =:TIPO"));
        // The invoice gets this fixed mark and not the number of the return. The number is kept
        // line by line in the DEV_PARCIAL table, which EscribirLineas fills in the same file.
        q.ParamByName(QStringLiteral("NUM_DEV")).SetString(QStringLiteral("DEV-PARCIAL"));
        q.ParamByName(QStringLiteral("FACTURA")).SetString(destino.OtroDia->Factura);
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(destino.OtroDia->TipoFactura);
        q.ExecQuery();
    }
}

// Inserts the rows of m and then, once, the side rows that depend on them. The side rows read m
// where the loop leaves it, on its last row, so m is meant to hold a single header. Nothing is
// committed here.
void EscribirMaestro(TDataSet& m, qint32 almacen, const QString& numero, fb::Database& db, fb::Transaction& tr,
                     const TDestinoMovimiento& destino) {
    TInsercion ins(db, tr, QStringLiteral("MOVIMIENTOM"), ColumnasMaestro(), destino.Sentencias);
    // Taken once, so that the registration time of the header and the dates of the notebook rows
    // are measured from the same instant.
    const QDateTime ahora = plataforma::Ahora();
    for (m.First(); !m.Eof(); m.Next()) {
        ins[QStringLiteral("ALMACEN")].SetInteger(almacen);
        ins[QStringLiteral("NUMERO_FACTURA")].SetString(numero);
        // The stored date is today at midnight, whatever FECHA the data set holds; the time of day
        // goes to HORA. The notebook rows, in contrast, do look at the FECHA of the data set.
        ins[QStringLiteral("FECHA")].SetDateTime(QDateTime(plataforma::Hoy(), QTime(0, 0)));
        for (const char* c : {"CAJA", "TURNO", "USUARIO", "ESTADO", "NUM_ITEMS_FAC", "NUM_ITEMS_DEV", "TOTAL_VOVIRI",
                              "TOTAL_VOVIRI_RED", "TIPO_FACTURA", "EXENCION_IVA", "VALOR_UVT", "MODULO_FE", "CLASE_FE"})
            ins[QString::fromLatin1(c)] = ValorONulo(m, QString::fromLatin1(c));
        ins[QStringLiteral("CLIENTE")].SetString(ClienteSinDigito(TextoSiExiste(m, QStringLiteral("CLIENTE"))));
        const QString vendedor = TextoSiExiste(m, QStringLiteral("VENDEDOR")).trimmed();
        // A header without salesperson stores 0, and so does a text that is not a number, since
        // toLongLong gives 0 for it.
        ins[QStringLiteral("VENDEDOR")].SetInteger(vendedor.isEmpty() ? 0 : vendedor.toLongLong());
        ins[QStringLiteral("HORA")].SetDateTime(HoraActual());
        ins[QStringLiteral("NUMERO_ESPERA")] = ValorONulo(m, QStringLiteral("NUMERO_ESPERA"));
        const QString fundacion = TextoSiExiste(m, QStringLiteral("FUNDACION")).trimmed();
        // Unlike the salesperson, an empty foundation is stored as null, which keeps "none chosen"
        // apart from a code.
        ins[QStringLiteral("FUNDACION")] = fundacion.isEmpty() ? QVariant() : QVariant(fundacion.toLongLong());
        for (const char* c :
             {"TOTAL_BRUTO", "TOTAL_DESCUENTO", "TOTAL_IVA", "TOTAL_CONSUMO", "TOTAL_NETO", "TOTAL_DONACION",
              "TOTAL_ABONOS", "TOTAL_RETEICA", "TOTAL_RETEIVA", "TOTAL_RETEFUENTE", "DTO_TOTAL", "TF_DTO_TOTAL",
              "DTO_TOTAL_ADICIONAL", "VR_FINANCIACION_TOTAL", "VR_PAGO_TOTAL", "TOTAL_IVA_EXENCION", "TOTAL_BRUTO_OFE"})
            ins[QString::fromLatin1(c)] = DineroV(m, QString::fromLatin1(c));
        // From here on some columns take their value from a field of another name: TOTAL_PAGO from
        // TotalCancelado, DOC_RELACION from DOC_ORIGEN, TOTAL_AUTORETECREE from TOTAL_CREE,
        // PORC_AUTORETECREE from PORCREE and PESO_TOTAL from TOTAL_PESO.
        ins[QStringLiteral("TOTAL_PAGO")] = DineroV(m, QStringLiteral("TotalCancelado"));
        const Moneda falta = DineroSiExiste(m, QStringLiteral("FaltaPorCancelar"));
        // A negative FaltaPorCancelar means more was paid than owed, and that excess is the
        // change: -3500 stores 3500, while 0 or 2000 still owed stores 0. EscribirPagos derives
        // the change by the same rule, and the two must agree.
        ins[QStringLiteral("TOTAL_VUELTAS")] = (falta < Moneda() ? -falta : Moneda()).AVariant();
        const datos::TField* hora = m.FindField(QStringLiteral("HORA"));
        // Seconds from the HORA of the capture until now, 0 when the capture has none. The cap of
        // 32767, a little over nine hours, is the largest signed 16-bit number, so a document left
        // open for longer still yields a value of that size.
        ins[QStringLiteral("TIEMPO_REGISTRO")].SetInteger(
            hora && !hora->IsNull() ? std::min<qint32>(DiferenciaSegundos(hora->AsDateTime(), ahora), 32767) : 0);
        ins[QStringLiteral("DOC_RELACION")] = ValorONulo(m, QStringLiteral("DOC_ORIGEN"));
        for (const char* c : {"OBSERVACIONES_FACTURA", "MENSAJERO", "DIR_ENTREGA", "OPERATION_TYPE", "FORMA_MEDIO_PAGO",
                              "REFERENCE_DOCUMENT", "PREFIJO_FE"})
            ins[QString::fromLatin1(c)] = ValorONulo(m, QString::fromLatin1(c));
        ins[QStringLiteral("TOTAL_AUTORETECREE")] = DineroV(m, QStringLiteral("TOTAL_CREE"));
        ins[QStringLiteral("PORC_AUTORETECREE")] = DineroV(m, QStringLiteral("PORCREE"));
        ins[QStringLiteral("PESO_TOTAL")] = DineroV(m, QStringLiteral("TOTAL_PESO"));
        ins[QStringLiteral("FECHA_VENCIMIENTO")] = Fecha(m, QStringLiteral("FECHA_VENCIMIENTO"));
        ins[QStringLiteral("REFERENCE_DATE")] = Fecha(m, QStringLiteral("REFERENCE_DATE"));
        ins.Ejecutar();
    }
    // An empty header set writes nothing at all; without this test the side rows would be built
    // from fields of no row.
    if (!m.IsEmpty())
        EscribirFilasDelMaestro(m, almacen, numero, db, tr, destino, ahora);
}

// The columns of a line row.
const QStringList& ColumnasLineas() {
    // As with the header, every name here is a parameter that EscribirLineas assigns on each line,
    // so the list and the assignments have to change together.
    static const QStringList columnas = {QStringLiteral("ALMACEN"),
                                         QStringLiteral("NUMERO_FACTURA"),
                                         QStringLiteral("CONSECUTIVO"),
                                         QStringLiteral("CODIGO_CONCEPTO"),
                                         QStringLiteral("SUBCODIGO"),
                                         QStringLiteral("CLASE_CONCEPTO"),
                                         QStringLiteral("TEXTO"),
                                         QStringLiteral("VALOR_UNITARIO"),
                                         QStringLiteral("CANTIDAD"),
                                         QStringLiteral("VALOR_TOTAL"),
                                         QStringLiteral("TARIFA_IVA"),
                                         QStringLiteral("TARIFA_CONSUMO"),
                                         QStringLiteral("TARIFA_DESCUENTO"),
                                         QStringLiteral("VALOR_IVA"),
                                         QStringLiteral("VALOR_CONSUMO"),
                                         QStringLiteral("VALOR_DESCUENTO"),
                                         QStringLiteral("VALOR_BASE"),
                                         QStringLiteral("CLASIFICACION"),
                                         QStringLiteral("VALOR_TOTAL_CAPTURA"),
                                         QStringLiteral("CLASE_MOVIMIENTO"),
                                         QStringLiteral("VOVIRI_COMPRA"),
                                         QStringLiteral("TIPO_FACTURA"),
                                         QStringLiteral("TARIFA_RETEICA"),
                                         QStringLiteral("TARIFA_RETEIVA"),
                                         QStringLiteral("TARIFA_RETEFUENTE"),
                                         QStringLiteral("VALOR_RETEICA"),
                                         QStringLiteral("VALOR_RETEIVA"),
                                         QStringLiteral("VALOR_RETEFUENTE"),
                                         QStringLiteral("DTO_TOTAL_TRAN"),
                                         QStringLiteral("DTO_TRAN_ADICIONAL"),
                                         QStringLiteral("TF_DTO_TRAN_ADICIONAL"),
                                         QStringLiteral("SERIAL"),
                                         QStringLiteral("VALOR_AUTORETECREE"),
                                         QStringLiteral("CODIGO_EMPAQUE"),
                                         QStringLiteral("CANTIDAD_EMPAQUE"),
                                         QStringLiteral("UTILIZA_EMPAQUE"),
                                         QStringLiteral("PESO_PRODUCTO"),
                                         QStringLiteral("VR_UNIDAD_EMPAQUE"),
                                         QStringLiteral("EXENCION_IVA"),
                                         QStringLiteral("TOPE_UVT"),
                                         QStringLiteral("VALOR_IVA_EXENCION"),
                                         QStringLiteral("TARIFA_IVA_EXENCION"),
                                         QStringLiteral("VALOR_UNITARIO_OFE"),
                                         QStringLiteral("VALOR_TOTAL_OFE"),
                                         QStringLiteral("VALOR_BASE_OFE"),
                                         QStringLiteral("VALOR_TOTAL_CAPTURA_OFE"),
                                         QStringLiteral("TF_DTO_TOTAL_TRAN"),
                                         QStringLiteral("IVA_EXCLUIDO")};
    return columnas;
}

// Writes one MOVIMIENTOD row for each real line of the capture and, for a return against an
// earlier day, records each written line in that day's file as well. The two files have separate
// transactions, so the caller must finish or undo both. The cursor of t is left at the end.
void EscribirLineas(TDataSet& t, qint32 almacen, const QString& numero, fb::Database& db, fb::Transaction& tr,
                    const TDestinoMovimiento& destino) {
    TInsercion ins(db, tr, QStringLiteral("MOVIMIENTOD"), ColumnasLineas(), destino.Sentencias);
    // Asks for DiaOrigen too, since it is dereferenced below. GrabarMovimiento has already refused
    // an active return of another day without it, so for calls through there this equals OtroDia
    // being active.
    const bool otroDia = destino.OtroDia && destino.OtroDia->Activa && destino.DiaOrigen;
    std::unique_ptr<fb::Query> marca, parcial;
    if (otroDia) {
        destino.DiaOrigen->Abrir(destino.OtroDia->Dia);
        // Prepared once before the loop and run per line. Both statements belong to the earlier
        // day's transaction, so they are built directly and not taken from the kept statements,
        // which are tied to another transaction.
        marca = std::make_unique<fb::Query>(
            destino.DiaOrigen->Base(), destino.DiaOrigen->Transaccion(),
            QStringLiteral("UPDATE MOVIMIENTOD SET DEV_PARCIAL = 'S' WHERE NUMERO_FACTURA =:FACTURA AND TIPO_FACTURA "
                           "=:TIPO AND CONSECUTIVO =:CONSECUTIVO AND CODIGO_CONCEPTO =:CODIGO AND SUBCODIGO "
                           "=:SUBCODIGO"));
        parcial = std::make_unique<fb::Query>(
            destino.DiaOrigen->Base(), destino.DiaOrigen->Transaccion(),
            QStringLiteral("INSERT INTO DEV_PARCIAL (DEP_NUMERO_DEVOLUCION, DEP_FECHA, DEP_NUMERO_FACTURA, "
                           "DEP_TIPO_FACTURA, DEP_CONSECUTIVO, DEP_CODIGO, DEP_SUBCODIGO, DEP_CANTIDAD) VALUES "
                           "(:NUMERO, :FECHA, :FACTURA, :TIPO, :CONSECUTIVO, :CODIGO, :SUBCODIGO, :CANTIDAD)"));
    }
    t.DisableControls();
    // Switches the controls on again however the loop ends. An insert can throw in the middle, and
    // without this guard the screen bound to t would stop following it.
    struct Habilitar {
        TDataSet& ds;
        ~Habilitar() { ds.EnableControls(); }
    } habilitar{t};
    for (t.First(); !t.Eof(); t.Next()) {
        const QString texto = TextoSiExiste(t, QStringLiteral("TEXTO"));
        const qint64 codigo = EnteroLargoSiExiste(t, QStringLiteral("CODIGO_CONCEPTO"));
        const qint64 clase = EnteroLargoSiExiste(t, QStringLiteral("CLASE"));
        // Leaves out the blank entry line and lines without an item. A code of 0 passes only with
        // class 3: text with code 0 and class 1 is skipped, the same text with class 3 is written.
        if (texto.isEmpty() || !(codigo > 0 || clase == 3))
            continue;
        const double cantidad = RealSiExiste(t, QStringLiteral("CANTIDAD"));
        const Moneda bruto = DineroSiExiste(t, QStringLiteral("VR_BRUTO"));
        const bool obsequio = TextoSiExiste(t, QStringLiteral("OBSEQUIO_FE")) == QLatin1String("S");
        ins[QStringLiteral("ALMACEN")].SetInteger(almacen);
        ins[QStringLiteral("NUMERO_FACTURA")].SetString(numero);
        // A return of another day keeps the line number of the original invoice, so its rows can
        // be matched with those of the earlier file. Other documents use their own numbering.
        ins[QStringLiteral("CONSECUTIVO")] =
            ValorONulo(t, otroDia ? QStringLiteral("CONSECUTIVO_ORIGEN") : QStringLiteral("CONSECUTIVO"));
        ins[QStringLiteral("CODIGO_CONCEPTO")].SetInteger(codigo);
        ins[QStringLiteral("SUBCODIGO")] = ValorONulo(t, QStringLiteral("SUBCODIGO"));
        ins[QStringLiteral("CLASE_CONCEPTO")].SetInteger(clase);
        ins[QStringLiteral("TEXTO")].SetString(texto);
        ins[QStringLiteral("VALOR_UNITARIO")] = Unitario(bruto, cantidad);
        ins[QStringLiteral("CANTIDAD")] = DineroV(t, QStringLiteral("CANTIDAD"));
        ins[QStringLiteral("VALOR_TOTAL")] = bruto.AVariant();
        const qint64 exencion = EnteroLargoSiExiste(t, QStringLiteral("EXENCION_IVA"));
        const datos::TField* fExencion = t.FindField(QStringLiteral("EXENCION_IVA"));
        // Three cases: EXENCION_IVA 1 stores a rate of 0, 0 stores the rate of TF_IVA, and another
        // value stores null. The rate set aside by an exemption is not lost, as
        // TARIFA_IVA_EXENCION has its own column below.
        ins[QStringLiteral("TARIFA_IVA")] = fExencion && !fExencion->IsNull() && exencion == 1 ? Moneda().AVariant()
                                            : exencion == 0 ? DineroV(t, QStringLiteral("TF_IVA"))
                                                            : QVariant();
        // Pairs of target column and source field; the first is the name in MOVIMIENTOD, the
        // second the one in the capture. Most differ only in prefix, but VALOR_TOTAL_CAPTURA comes
        // from VR_TOTAL and CANTIDAD_EMPAQUE from CANTIDADVEN_EMPAQUE. The first entry spells out
        // std::pair so that the type of the whole list can be deduced.
        for (auto [col, campo] : {std::pair{"TARIFA_CONSUMO", "TF_CONSUMO"},
                                  {"TARIFA_DESCUENTO", "TF_DESCUENTO"},
                                  {"VALOR_IVA", "VR_IVA"},
                                  {"VALOR_CONSUMO", "VR_CONSUMO"},
                                  {"VALOR_DESCUENTO", "VR_DESCUENTO"},
                                  {"VALOR_BASE", "VR_BASE"},
                                  {"VALOR_TOTAL_CAPTURA", "VR_TOTAL"},
                                  {"TARIFA_RETEICA", "TF_RETEICA"},
                                  {"TARIFA_RETEIVA", "TF_RETEIVA"},
                                  {"TARIFA_RETEFUENTE", "TF_RETEFUENTE"},
                                  {"VALOR_RETEICA", "VR_RETEICA"},
                                  {"VALOR_RETEIVA", "VR_RETEIVA"},
                                  {"VALOR_RETEFUENTE", "VR_RETEFUENTE"},
                                  {"DTO_TOTAL_TRAN", "DTO_TOTAL_TRAN"},
                                  {"DTO_TRAN_ADICIONAL", "DTO_TRAN_ADICIONAL"},
                                  {"TF_DTO_TRAN_ADICIONAL", "TF_DTO_TRAN_ADICIONAL"},
                                  {"VALOR_AUTORETECREE", "VALOR_CREE"},
                                  {"CANTIDAD_EMPAQUE", "CANTIDADVEN_EMPAQUE"},
                                  {"PESO_PRODUCTO", "PESO_PRODUCTO"},
                                  {"VR_UNIDAD_EMPAQUE", "VR_UNIDAD_EMPAQUE"},
                                  {"VALOR_IVA_EXENCION", "VALOR_IVA_EXENCION"},
                                  {"TARIFA_IVA_EXENCION", "TARIFA_IVA_EXENCION"},
                                  {"TF_DTO_TOTAL_TRAN", "TF_DTO_TOTAL_TRAN"}})
            ins[QString::fromLatin1(col)] = DineroV(t, QString::fromLatin1(campo));
        for (const char* c : {"CLASIFICACION", "TIPO_FACTURA", "SERIAL", "CODIGO_EMPAQUE", "UTILIZA_EMPAQUE",
                              "EXENCION_IVA", "TOPE_UVT", "IVA_EXCLUIDO"})
            ins[QString::fromLatin1(c)] = ValorONulo(t, QString::fromLatin1(c));
        // The direction follows the sign of the quantity: negative is "E", positive is "S", and a
        // quantity of 0 counts as "S".
        ins[QStringLiteral("CLASE_MOVIMIENTO")].SetString(cantidad >= 0 ? QStringLiteral("S") : QStringLiteral("E"));
        // Truncates toward zero, so a sale and its return cancel out: 2.5 per unit times 3 gives
        // 7, and times -3 gives -7, where rounding down would give -8.
        ins[QStringLiteral("VOVIRI_COMPRA")].SetInteger(
            qint64(std::trunc(RealSiExiste(t, QStringLiteral("VOVIRI_COMPRA")) * cantidad)));
        // The four OFE columns are filled only for a line marked as a gift and are null on others,
        // so a null there says "no gift" and is different from a gift worth 0.
        ins[QStringLiteral("VALOR_UNITARIO_OFE")] =
            obsequio ? Unitario(DineroSiExiste(t, QStringLiteral("VR_BRUTO_OFE")), cantidad) : QVariant();
        ins[QStringLiteral("VALOR_TOTAL_OFE")] = obsequio ? DineroONulo(t, QStringLiteral("VR_BRUTO_OFE")) : QVariant();
        ins[QStringLiteral("VALOR_BASE_OFE")] = obsequio ? DineroONulo(t, QStringLiteral("VR_BASE_OFE")) : QVariant();
        ins[QStringLiteral("VALOR_TOTAL_CAPTURA_OFE")] =
            obsequio ? DineroONulo(t, QStringLiteral("VR_TOTAL_OFE")) : QVariant();
        ins.Ejecutar();

        // The line is now in the document's own database; what follows repeats its trace in the
        // earlier day's file. Only lines with MARCA_DEV "S" mark the original line, but every
        // written line adds its DEV_PARCIAL row.
        if (otroDia) {
            const QVariant consecutivo = ValorONulo(t, QStringLiteral("CONSECUTIVO_ORIGEN"));
            if (TextoSiExiste(t, QStringLiteral("MARCA_DEV")) == QLatin1String("S")) {
                marca->ParamByName(QStringLiteral("FACTURA")).SetString(destino.OtroDia->Factura);
                marca->ParamByName(QStringLiteral("TIPO")).SetInteger(destino.OtroDia->TipoFactura);
                // Number, type, line, code and subcode together single out the original line. The
                // same item can appear on several lines of an invoice, so the code alone would
                // mark too many.
                marca->ParamByName(QStringLiteral("CONSECUTIVO")) = consecutivo;
                marca->ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
                marca->ParamByName(QStringLiteral("SUBCODIGO")) = ValorONulo(t, QStringLiteral("SUBCODIGO"));
                marca->ExecQuery();
            }
            parcial->ParamByName(QStringLiteral("NUMERO")).SetString(numero);
            parcial->ParamByName(QStringLiteral("FECHA")).SetDate(plataforma::Hoy());
            parcial->ParamByName(QStringLiteral("FACTURA")).SetString(destino.OtroDia->Factura);
            parcial->ParamByName(QStringLiteral("TIPO")).SetInteger(destino.OtroDia->TipoFactura);
            parcial->ParamByName(QStringLiteral("CONSECUTIVO")) = consecutivo;
            parcial->ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
            parcial->ParamByName(QStringLiteral("SUBCODIGO")) = ValorONulo(t, QStringLiteral("SUBCODIGO"));
            // DEV_PARCIAL keeps how much was returned as a positive quantity, whatever sign the
            // line has: -2 on the line is stored as 2.
            parcial->ParamByName(QStringLiteral("CANTIDAD")).SetMoneda(Moneda::DesdeDouble(std::fabs(cantidad)));
            parcial->ExecQuery();
        }
    }
}

// Writes the components of the kits, one row each and without the filter the lines go through.
// CONSECUTIVO_M names the line the component belongs to; GrabarResumenVenta joins on it, so it
// must equal the CONSECUTIVO stored in MOVIMIENTOD. No row of an earlier day's file is touched
// here.
void EscribirKit(TDataSet& k, qint32 almacen, const QString& numero, fb::Database& db, fb::Transaction& tr,
                 TSentenciasPreparadas* sentencias) {
    TInsercion ins(db, tr, QStringLiteral("MOVIMIENTO_KIT"),
                   {QStringLiteral("ALMACEN"),
                    QStringLiteral("NUMERO_FACTURA"),
                    QStringLiteral("CONSECUTIVO_M"),
                    QStringLiteral("CONSECUTIVO_KIT"),
                    QStringLiteral("CODIGO_CONCEPTO"),
                    QStringLiteral("SUBCODIGO"),
                    QStringLiteral("CLASE_CONCEPTO"),
                    QStringLiteral("CLASE_MOVIMIENTO"),
                    QStringLiteral("VALOR_UNITARIO"),
                    QStringLiteral("CANTIDAD"),
                    QStringLiteral("VALOR_TOTAL"),
                    QStringLiteral("TARIFA_IVA"),
                    QStringLiteral("TARIFA_CONSUMO"),
                    QStringLiteral("TARIFA_DESCUENTO"),
                    QStringLiteral("VALOR_IVA"),
                    QStringLiteral("VALOR_CONSUMO"),
                    QStringLiteral("VALOR_DESCUENTO"),
                    QStringLiteral("VALOR_BASE"),
                    QStringLiteral("VALOR_TOTAL_CAPTURA"),
                    QStringLiteral("TIPO_FACTURA"),
                    QStringLiteral("TARIFA_RETEICA"),
                    QStringLiteral("TARIFA_RETEIVA"),
                    QStringLiteral("TARIFA_RETEFUENTE"),
                    QStringLiteral("VALOR_RETEICA"),
                    QStringLiteral("VALOR_RETEIVA"),
                    QStringLiteral("VALOR_RETEFUENTE")},
                   sentencias);
    for (k.First(); !k.Eof(); k.Next()) {
        const double cantidad = RealSiExiste(k, QStringLiteral("CANTIDAD"));
        const Moneda bruto = DineroSiExiste(k, QStringLiteral("VR_BRUTO"));
        ins[QStringLiteral("ALMACEN")].SetInteger(almacen);
        ins[QStringLiteral("NUMERO_FACTURA")].SetString(numero);
        for (const char* c : {"CONSECUTIVO_M", "CONSECUTIVO_KIT", "CODIGO_CONCEPTO", "SUBCODIGO", "TIPO_FACTURA"})
            ins[QString::fromLatin1(c)] = ValorONulo(k, QString::fromLatin1(c));
        ins[QStringLiteral("CLASE_CONCEPTO")] = ValorONulo(k, QStringLiteral("CLASE"));
        ins[QStringLiteral("CLASE_MOVIMIENTO")].SetString(cantidad >= 0 ? QStringLiteral("S") : QStringLiteral("E"));
        ins[QStringLiteral("VALOR_UNITARIO")] = Unitario(bruto, cantidad);
        ins[QStringLiteral("CANTIDAD")] = DineroV(k, QStringLiteral("CANTIDAD"));
        ins[QStringLiteral("VALOR_TOTAL")] = bruto.AVariant();
        for (auto [col, campo] : {std::pair{"TARIFA_IVA", "TF_IVA"},
                                  {"TARIFA_CONSUMO", "TF_CONSUMO"},
                                  {"TARIFA_DESCUENTO", "TF_DESCUENTO"},
                                  {"VALOR_IVA", "VR_IVA"},
                                  {"VALOR_CONSUMO", "VR_CONSUMO"},
                                  {"VALOR_DESCUENTO", "VR_DESCUENTO"},
                                  {"VALOR_BASE", "VR_BASE"},
                                  {"TARIFA_RETEICA", "TF_RETEICA"},
                                  {"TARIFA_RETEIVA", "TF_RETEIVA"},
                                  {"TARIFA_RETEFUENTE", "TF_RETEFUENTE"},
                                  {"VALOR_RETEICA", "VR_RETEICA"},
                                  {"VALOR_RETEIVA", "VR_RETEIVA"},
                                  {"VALOR_RETEFUENTE", "VR_RETEFUENTE"}})
            ins[QString::fromLatin1(col)] = DineroV(k, QString::fromLatin1(campo));
        // A component's total is not read from a field, as a line's is, but added up here, with
        // the discount entering under its own sign: base 1000, IVA 190, consumption 0 and discount
        // -100 store 1090.
        ins[QStringLiteral("VALOR_TOTAL_CAPTURA")] =
            (DineroSiExiste(k, QStringLiteral("VR_BASE")) + DineroSiExiste(k, QStringLiteral("VR_IVA")) +
             DineroSiExiste(k, QStringLiteral("VR_CONSUMO")) + DineroSiExiste(k, QStringLiteral("VR_DESCUENTO")))
                .AVariant();
        ins.Ejecutar();
    }
}

// Stores how the document was paid, net of the change: in detail from pagos, or as one row per
// payment means from the MODALIDAD fields of m. To do so it first takes the change off the cash
// amount in the data sets. The cash in m is put back on every way out, because the caller goes on
// using that header.
void EscribirPagos(TDataSet& m, TDataSet* pagos, qint32 almacen, const QString& numero, bool detallado,
                   fb::Database& db, fb::Transaction& tr, TSentenciasPreparadas* sentencias) {
    if (m.IsEmpty())
        return;
    // Same rule as in the header: a negative balance is the change to give, so vueltas is 0 or
    // positive.
    const Moneda falta = DineroSiExiste(m, QStringLiteral("FaltaPorCancelar"));
    const Moneda vueltas = falta < Moneda() ? -falta : Moneda();
    // The detailed form needs an open set with rows. If any of that fails, the payment is still
    // stored, in the short form from the totals of m.
    const bool conDetalle = detallado && pagos && pagos->Active() && !pagos->IsEmpty();
    bool efectivoRebajado = false;
    datos::TField& efectivo = m.FieldByName(QStringLiteral("MODALIDAD1"));
    // Adds back exactly what was taken off MODALIDAD1, and does nothing if the cash was never
    // reduced. It covers that field alone: MODALIDAD6 and the cash row of pagos keep what is
    // written to them below.
    const auto reponer = [&] {
        if (!efectivoRebajado)
            return;
        efectivoRebajado = false;
        m.Edit();
        efectivo.SetAsCurrency(efectivo.AsCurrency() + vueltas);
        m.Post();
    };
    try {
        if (vueltas != Moneda()) {
            if (conDetalle) {
                // The change leaves the drawer as cash, so it is taken from means 1, item 1.
                // Without a cash row one is added at 0 and goes negative: a sale of 55000 paid
                // with a voucher of 60000 gives a cash row of -5000, and the rows still add up to
                // 55000.
                if (!pagos->Locate(QStringLiteral("MODALIDAD_PAGO;ITEM"), {1, 1})) {
                    pagos->Append();
                    pagos->FieldByName(QStringLiteral("MODALIDAD_PAGO")).SetAsInteger(1);
                    pagos->FieldByName(QStringLiteral("ITEM")).SetAsInteger(1);
                    pagos->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(Moneda());
                } else {
                    pagos->Edit();
                }
                datos::TField& valor = pagos->FieldByName(QStringLiteral("VALOR"));
                valor.SetAsCurrency(valor.AsCurrency() - vueltas);
                pagos->Post();
            }
            m.Edit();
            // With DEV_CARTERA at 0 the cash received becomes the cash kept: 50000 handed over
            // with 7600 of change leaves 42400. Otherwise the cash is left alone and means 6 takes
            // the net total of the document.
            if (EnteroLargoSiExiste(m, QStringLiteral("DEV_CARTERA")) == 0) {
                efectivo.SetAsCurrency(efectivo.AsCurrency() - vueltas);
                // Set before Post, so that a failure in Post also leads to the cash being
                // restored.
                efectivoRebajado = true;
            } else {
                m.FieldByName(QStringLiteral("MODALIDAD6"))
                    .SetAsCurrency(DineroSiExiste(m, QStringLiteral("TOTAL_NETO")));
            }
            m.Post();
        }
        // The payment rows take the type of the header, and a null there stays null.
        // GrabarResumenVenta uses this column to tell documents of equal number apart in the other
        // tables.
        const QVariant tipo = ValorONulo(m, QStringLiteral("TIPO_FACTURA"));
        if (conDetalle) {
            // The full layout, with the particulars of card, cheque or voucher. Its text differs
            // from the short layout further down, so the two are kept as separate statements
            // although the table is the same.
            TInsercion ins(
                db, tr, QStringLiteral("MOVIMIENTO_MODPAGOS"),
                {QStringLiteral("ALMACEN"), QStringLiteral("NUMERO_FACTURA"), QStringLiteral("MODALIDAD_PAGO"),
                 QStringLiteral("ITEM"), QStringLiteral("VALOR"), QStringLiteral("ENTIDAD"), QStringLiteral("NUMERO"),
                 QStringLiteral("TITULAR"), QStringLiteral("TELEFONO"), QStringLiteral("AUTORIZADOPOR"),
                 QStringLiteral("FECHA_CONSIGNACION"), QStringLiteral("NUMERO_AUTORIZACION"),
                 QStringLiteral("TIPO_TARJETA"), QStringLiteral("BONO_INTERNO"), QStringLiteral("TIPO_FACTURA")},
                sentencias);
            for (pagos->First(); !pagos->Eof(); pagos->Next()) {
                const bool interno = TextoSiExiste(*pagos, QStringLiteral("BONO_INTERNO")) == QLatin1String("S");
                const Moneda valor = DineroSiExiste(*pagos, QStringLiteral("VALOR"));
                // Rows without an amount are dropped, except the store's own vouchers: those are
                // written even at 0, to leave a trace that the voucher was used.
                if (valor == Moneda() && !interno)
                    continue;
                ins[QStringLiteral("ALMACEN")].SetInteger(almacen);
                ins[QStringLiteral("NUMERO_FACTURA")].SetString(numero);
                const qint64 medio = EnteroLargoSiExiste(*pagos, QStringLiteral("MODALIDAD_PAGO"));
                ins[QStringLiteral("MODALIDAD_PAGO")].SetInteger(medio);
                ins[QStringLiteral("ITEM")] = ValorONulo(*pagos, QStringLiteral("ITEM"));
                // A voucher the store issued itself is no money received.
                ins[QStringLiteral("VALOR")] = (interno ? Moneda() : valor).AVariant();
                for (const char* c : {"ENTIDAD", "NUMERO", "TITULAR", "TELEFONO", "AUTORIZADOPOR", "TIPO_TARJETA"})
                    ins[QString::fromLatin1(c)] = ValorONulo(*pagos, QString::fromLatin1(c));
                // Only a cheque (means 4, kCheque) has a consignment date. Other means may carry
                // one in the set, since a details dialog that is not accepted fills in today, and
                // it must not be stored for them.
                ins[QStringLiteral("FECHA_CONSIGNACION")] =
                    medio == 4 ? Fecha(*pagos, QStringLiteral("FECHA_CONSIGNACION")) : QVariant();
                ins[QStringLiteral("NUMERO_AUTORIZACION")] = DineroV(*pagos, QStringLiteral("NUMERO_AUTORIZACION"));
                ins[QStringLiteral("BONO_INTERNO")].SetString(interno ? QStringLiteral("S") : QStringLiteral("N"));
                ins[QStringLiteral("TIPO_FACTURA")] = tipo;
                ins.Ejecutar();
            }
        } else {
            TInsercion ins(
                db, tr, QStringLiteral("MOVIMIENTO_MODPAGOS"),
                {QStringLiteral("ALMACEN"), QStringLiteral("NUMERO_FACTURA"), QStringLiteral("MODALIDAD_PAGO"),
                 QStringLiteral("ITEM"), QStringLiteral("VALOR"), QStringLiteral("TIPO_FACTURA")},
                sentencias);
            // The short form has one field per means, MODALIDAD1 to MODALIDAD8, and the digit is
            // the code stored. Each non-zero amount becomes item 1 of its means; a cash amount
            // made negative by the change is written too.
            for (int n = 1; n <= 8; ++n) {
                const Moneda valor = DineroSiExiste(m, QStringLiteral("MODALIDAD%1").arg(n));
                if (valor == Moneda())
                    continue;
                ins[QStringLiteral("ALMACEN")].SetInteger(almacen);
                ins[QStringLiteral("NUMERO_FACTURA")].SetString(numero);
                ins[QStringLiteral("MODALIDAD_PAGO")].SetInteger(n);
                ins[QStringLiteral("ITEM")].SetInteger(1);
                ins[QStringLiteral("VALOR")] = valor.AVariant();
                ins[QStringLiteral("TIPO_FACTURA")] = tipo;
                ins.Ejecutar();
            }
        }
    } catch (...) {
        // Any exception passes here, so a failed insert does not leave the reduced cash in the
        // header, where a second attempt would take the change off again. The exception then goes
        // on to GrabarMovimiento.
        reponer();
        throw;
    }
    reponer();
}

// One row per tax rate, with its base and tax. The type comes from tipoDocumento and not from the
// set, as the other writers do it; this is the only writer that uses that argument.
void EscribirBases(TDataSet& b, qint32 almacen, const QString& numero, qint16 tipoDocumento, fb::Database& db,
                   fb::Transaction& tr, TSentenciasPreparadas* sentencias) {
    TInsercion ins(db, tr, QStringLiteral("MOVIMIENTO_BASES"),
                   {QStringLiteral("ALMACEN"), QStringLiteral("NUMERO_FACTURA"), QStringLiteral("TARIFA"),
                    QStringLiteral("BASE"), QStringLiteral("VALOR"), QStringLiteral("TIPO_FACTURA")},
                   sentencias);
    for (b.First(); !b.Eof(); b.Next()) {
        ins[QStringLiteral("ALMACEN")].SetInteger(almacen);
        ins[QStringLiteral("NUMERO_FACTURA")].SetString(numero);
        for (const char* c : {"TARIFA", "BASE", "VALOR"})
            ins[QString::fromLatin1(c)] = DineroV(b, QString::fromLatin1(c));
        ins[QStringLiteral("TIPO_FACTURA")].SetInteger(tipoDocumento);
        ins.Ejecutar();
    }
}

}  // namespace

// Active only when the capture is a partial return, names a day of origin, and that day is not
// today; an invoice of today is in the current file and needs no second one. The remaining fields
// are copied in any case, so readers must test Activa before using them.
TDevolucionOtroDia DevolucionOtroDia(const TCapturaVenta& captura) {
    TDevolucionOtroDia d;
    d.Activa = captura.MarcaDevolucionParcial && !captura.DiaOrigen.isEmpty() &&
               captura.DiaOrigen != TextoDiaArchivo(plataforma::Hoy());
    d.Dia = captura.DiaOrigen;
    d.Factura = captura.FacturaOrigen;
    d.TipoFactura = captura.TipoFacturaOrigen;
    return d;
}

// The order of the members matters: tr is declared after base and is therefore destroyed first,
// while the connection it works on still exists. The context is held by reference and must outlive
// the object.
struct TDiaOrigen::Datos {
    explicit Datos(TContextoCaja& c) : contexto(c) {}
    TContextoCaja& contexto;
    fb::Database base;
    std::unique_ptr<fb::Transaction> tr;
};

// Opens nothing yet. The file is reached by the first Abrir, so documents without a return of
// another day cost no connection.
TDiaOrigen::TDiaOrigen(TContextoCaja& contexto) : d_(std::make_unique<Datos>(contexto)) {}
// What Confirmar has not committed is undone here, so a document that fails halfway leaves no
// marks in the earlier day's file. The error is swallowed because an exception leaving a
// destructor would end the program.
TDiaOrigen::~TDiaOrigen() {
    try {
        if (d_->tr && d_->tr->InTransaction())
            d_->tr->Rollback();
    } catch (const plataforma::Error&) {
        // A connection already lost has nothing left to undo.
    }
}

// The day is part of the file name: the till's folder, the day's text and ".PJQ". Once a file is
// open the argument is ignored, so one object serves one day only; another day needs another
// object.
void TDiaOrigen::Abrir(const QString& dia) {
    if (Abierto())
        return;
    d_->base.Open(d_->contexto.Datos.ConexionArchivoLocal(d_->contexto.Rutas.Caja + dia + QStringLiteral(".PJQ")));
    d_->tr = std::make_unique<fb::Transaction>(d_->base);
    d_->tr->StartTransaction();
}
bool TDiaOrigen::Abierto() const { return d_->base.Connected(); }
fb::Database& TDiaOrigen::Base() { return d_->base; }
// Valid only after Abrir, which creates the transaction; before that there is nothing to
// dereference.
fb::Transaction& TDiaOrigen::Transaccion() { return *d_->tr; }
// Does nothing when no file was opened, so it can be called for any document. It ends the only
// transaction of the object: while the connection stays open Abrir returns at once and starts no
// other, so all writes to that file must come before it.
void TDiaOrigen::Confirmar() {
    if (d_->tr && d_->tr->InTransaction())
        d_->tr->Commit();
}

// Finds the statement by database address and text, and prepares it on first use. Before reuse it
// is closed, so that it starts without an open result. The reference stays good while the keeper
// lives, but two users of the same text share one statement and must not overlap.
fb::Query& TSentenciasPreparadas::Sentencia(fb::Database& db, const QString& sql) {
    std::unique_ptr<fb::Query>& q = sentencias_[{&db, sql}];
    if (!q)
        q = std::make_unique<fb::Query>(db, tr_, sql);
    else
        q->Close();
    return *q;
}

fb::Query& SentenciaEn(TSentenciasPreparadas* sentencias, fb::Database& db, fb::Transaction& tr, const QString& sql,
                       std::unique_ptr<fb::Query>& propia) {
    // Kept statements are bound to the transaction of their keeper. Used for another transaction
    // they would write into the wrong one, so in that case, or without a keeper, a statement of
    // its own is made. It lives in propia, which the caller must hold for as long as it uses the
    // reference.
    if (sentencias && &sentencias->Transaccion() == &tr)
        return sentencias->Sentencia(db, sql);
    propia = std::make_unique<fb::Query>(db, tr, sql);
    return *propia;
}

// Writes one data set of a document; a full document takes several calls with the same
// destination. Known exceptions do not leave it but end up in error. It neither commits nor rolls
// back: rows inserted before a failure are still pending in the transaction, so the caller has to
// undo it when error is not empty. A class letter without a writer does nothing and reports no
// error.
void GrabarMovimiento(QChar clase, datos::TDataSet& conjunto, datos::TDataSet* pagos, qint32 almacen,
                      const QString& numero, bool detallado, qint16 tipoDocumento, QString& error,
                      const TDestinoMovimiento& destino) {
    error.clear();
    try {
        if (!destino.Base || !destino.Transaccion)
            throw plataforma::Error(QStringLiteral("El documento no tiene base de datos donde grabarse."));
        fb::Database& db = *destino.Base;
        fb::Transaction& tr = *destino.Transaccion;
        // The first call of a document starts the transaction and the later ones join it, so all
        // the parts are kept or undone together.
        if (!tr.InTransaction())
            tr.StartTransaction();
        // An earlier day's file that cannot be opened fails before anything is written.
        const bool otroDia = destino.OtroDia && destino.OtroDia->Activa;
        if (otroDia && !destino.DiaOrigen)
            throw plataforma::Error(QStringLiteral("Falta el archivo del día de la factura devuelta."));
        // Only header and lines write to the earlier file, so kit, payments and bases do not open
        // it.
        if (otroDia && (clase == u'M' || clase == u'T'))
            destino.DiaOrigen->Abrir(destino.OtroDia->Dia);
        TSentenciasPreparadas* sentencias = destino.Sentencias;
        switch (clase.unicode()) {
        case u'M': EscribirMaestro(conjunto, almacen, numero, db, tr, destino); break;
        case u'T': EscribirLineas(conjunto, almacen, numero, db, tr, destino); break;
        case u'K': EscribirKit(conjunto, almacen, numero, db, tr, sentencias); break;
        case u'R': EscribirPagos(conjunto, pagos, almacen, numero, detallado, db, tr, sentencias); break;
        case u'B': EscribirBases(conjunto, almacen, numero, tipoDocumento, db, tr, sentencias); break;
        default: break;
        }
    } catch (const plataforma::Error& e) {
        error = e.Mensaje();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    if (error.isEmpty() == false && error.trimmed().isEmpty())
        error = QStringLiteral("Error al grabar el documento.");
}

// Fills the sales summary by reading back what was stored, so header, lines and kit must already
// be in this database. Using the same transaction lets it see them before the commit. Unlike
// GrabarMovimiento it does not catch errors; they reach the caller.
void GrabarResumenVenta(fb::Database& estacion, fb::Transaction& tr, const QString& numero,
                        TSentenciasPreparadas* sentencias) {
    // One owner for each of the two statements, used when sentencias does not apply. They must
    // live to the end of the function because lineas and kit refer to them.
    std::unique_ptr<fb::Query> propias[2];
    // Number and type together identify a document; IS NOT DISTINCT FROM treats two nulls as
    // equal, so documents without a type still find their header, which a plain = would drop. Only
    // classes 1 and 2 with a code above 0 are summarised, which leaves out the class 3 lines that
    // EscribirLineas accepts.
    fb::Query& lineas = SentenciaEn(
        sentencias, estacion, tr,
        QStringLiteral(
            "INSERT INTO RESUMEND (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, "
            "SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CLASIFICACION, CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, "
            "VR_CONSUMO, VR_DESCUENTO, VR_BASE, VR_RETEICA, VR_RETEIVA, VR_RETEFUENTE, DTO_TOTAL_TRAN, "
            "DTO_TRAN_ADICIONAL, NUMERO_FACTURA, CODIGO_EMPAQUE, CANTIDAD_EMPAQUE) "
            "SELECT M.ALMACEN, CAST(M.FECHA AS DATE), M.CAJA, M.USUARIO, M.TURNO, COALESCE(M.CLIENTE, ''), "
            "COALESCE(M.VENDEDOR, 0), D.CODIGO_CONCEPTO, D.SUBCODIGO, D.CLASE_CONCEPTO, D.CLASE_MOVIMIENTO, "
            "COALESCE(D.CLASIFICACION, ''), D.CANTIDAD, D.VALOR_UNITARIO, D.VALOR_TOTAL, D.VALOR_IVA, "
            "D.VALOR_CONSUMO, D.VALOR_DESCUENTO, D.VALOR_BASE, D.VALOR_RETEICA, D.VALOR_RETEIVA, "
            "D.VALOR_RETEFUENTE, D.DTO_TOTAL_TRAN, D.DTO_TRAN_ADICIONAL, D.NUMERO_FACTURA, D.CODIGO_EMPAQUE, "
            "D.CANTIDAD_EMPAQUE FROM MOVIMIENTOD D JOIN MOVIMIENTOM M ON M.NUMERO_FACTURA = D.NUMERO_FACTURA "
            "AND M.TIPO_FACTURA IS NOT DISTINCT FROM D.TIPO_FACTURA "
            "WHERE D.NUMERO_FACTURA = :NUMERO AND D.CLASE_CONCEPTO IN (1, 2) AND D.CODIGO_CONCEPTO > 0 "
            "ORDER BY D.CONSECUTIVO"),
        propias[0]);
    lineas.ParamByName(QStringLiteral("NUMERO")).SetString(numero);
    lineas.ExecQuery();
    lineas.Close();
    // Each component carries its own codes and those of the line it hangs from, hence the third
    // join, on CONSECUTIVO_M. The joins are inner, so a component whose line is not stored adds no
    // row. The two shares of the document's discount are stored as 0 here; they stand on the
    // parent line in RESUMEND.
    fb::Query& kit = SentenciaEn(
        sentencias, estacion, tr,
        QStringLiteral(
            "INSERT INTO RESUMEND_KIT (ALMACEN, FECHA, CAJA, USUARIO, TURNO, CLIENTE, VENDEDOR, CODIGO_CONCEPTO, "
            "SUBCODIGO, CLASE_CONCEPTO, CLASE_MOVIMIENTO, CODIGO_CONCEPTO_KIT, SUBCODIGO_KIT, CLASE_CONCEPTO_KIT, "
            "CANTIDAD, VR_UNITARIO, VR_TOTAL, VR_IVA, VR_CONSUMO, VR_DESCUENTO, VR_BASE, VR_RETEICA, VR_RETEIVA, "
            "VR_RETEFUENTE, DTO_TOTAL_TRAN, DTO_TRAN_ADICIONAL, NUMERO_FACTURA) "
            "SELECT M.ALMACEN, CAST(M.FECHA AS DATE), M.CAJA, M.USUARIO, M.TURNO, COALESCE(M.CLIENTE, ''), "
            "COALESCE(M.VENDEDOR, 0), D.CODIGO_CONCEPTO, D.SUBCODIGO, D.CLASE_CONCEPTO, D.CLASE_MOVIMIENTO, "
            "K.CODIGO_CONCEPTO, K.SUBCODIGO, K.CLASE_CONCEPTO, K.CANTIDAD, K.VALOR_UNITARIO, K.VALOR_TOTAL, "
            "K.VALOR_IVA, K.VALOR_CONSUMO, K.VALOR_DESCUENTO, K.VALOR_BASE, K.VALOR_RETEICA, K.VALOR_RETEIVA, "
            "K.VALOR_RETEFUENTE, 0, 0, K.NUMERO_FACTURA FROM MOVIMIENTO_KIT K "
            "JOIN MOVIMIENTOM M ON M.NUMERO_FACTURA = K.NUMERO_FACTURA "
            "AND M.TIPO_FACTURA IS NOT DISTINCT FROM K.TIPO_FACTURA "
            "JOIN MOVIMIENTOD D ON D.NUMERO_FACTURA = K.NUMERO_FACTURA AND D.CONSECUTIVO = K.CONSECUTIVO_M "
            "AND D.TIPO_FACTURA IS NOT DISTINCT FROM K.TIPO_FACTURA "
            "WHERE K.NUMERO_FACTURA = :NUMERO ORDER BY K.CONSECUTIVO_M, K.CONSECUTIVO_KIT"),
        propias[1]);
    kit.ParamByName(QStringLiteral("NUMERO")).SetString(numero);
    kit.ExecQuery();
}
