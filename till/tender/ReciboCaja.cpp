/*
 * Gives out document numbers from the counters in LISTA_DOCUMENTOS and prepares the datasets a
 * receipt is printed from. Taking a number locks the counter row, skips used numbers and stores
 * the next one, all in the caller's transaction, so number and document are kept or undone
 * together; GrabarEnTransaccion can supply that transaction. For printing, PrepararImpresionRecibo
 * must run first, because PonerVariable fills only the fields it created.
 */
#include "till/tender/ReciboCaja.h"

#include "common/FncQuorvi.h"
#include "platform/FirebirdComprobaciones.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

QString Ocho(qint64 numero) { return QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0')); }

// Another transaction holds the counter row past the lock wait: the
// statement is run again, which sees the other's committed counter.
constexpr int kReintentosBloqueo = 20;

}  // namespace

// The type is cut or padded to exactly four characters: "RC" and 42 give "RC", two blanks and
// 00000042. Searches for used receipts depend on this exact text.
QString NumeroRecibo(const QString& tipo, qint64 numero) { return tipo.left(4).leftJustified(4, u' ') + Ocho(numero); }

// The stored text is already the next number, so "00000042" gives 42; a zero or negative value
// starts the series at 1.
qint64 TConsecutivoDocumento::Siguiente() const {
    const qint64 n = qint64(CadenaANumero(Consecutivo));
    return n > 0 ? n : 1;
}

// Several rows may share a document kind; ordering by TIPO makes the same one be chosen each time.
// Existe lets callers tell a missing row from an empty counter.
TConsecutivoDocumento LeerConsecutivoDocumento(const QString& tipoDocumento, fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT FIRST 1 TIPO, CONSECUTIVO, FORMATO_IMPRESION FROM LISTA_DOCUMENTOS "
                               "WHERE TIPO_DOCUMENTO = :TIPO_DOCUMENTO ORDER BY TIPO"));
    q.ParamByName(QStringLiteral("TIPO_DOCUMENTO")).SetString(tipoDocumento);
    q.ExecQuery();
    TConsecutivoDocumento c;
    if (q.Eof())
        return c;
    c.Existe = true;
    c.Tipo = q.FieldByName(QStringLiteral("TIPO")).AsString().trimmed();
    c.Consecutivo = q.FieldByName(QStringLiteral("CONSECUTIVO")).AsString().trimmed();
    c.Formato = q.FieldByName(QStringLiteral("FORMATO_IMPRESION")).AsInteger();
    return c;
}

// The counter starts at 1, the first number to be taken. Any kind other than kTipoReciboCaja is
// named as an expense voucher. The row is read back so that the caller gets it as stored.
TConsecutivoDocumento CrearConsecutivoRecibo(const QString& tipoDocumento, fb::Transaction& tr) {
    const bool recibo = tipoDocumento == kTipoReciboCaja;
    fb::Query q(tr.DB(), tr,
                QStringLiteral("INSERT INTO LISTA_DOCUMENTOS (TIPO, NOMBRE, CONSECUTIVO, TIPO_DOCUMENTO, AUTOMATICO) "
                               "VALUES (:TIPO, :NOMBRE, '00000001', :TIPO_DOCUMENTO, 'S')"));
    q.ParamByName(QStringLiteral("TIPO")).SetString(tipoDocumento);
    q.ParamByName(QStringLiteral("TIPO_DOCUMENTO")).SetString(tipoDocumento);
    q.ParamByName(QStringLiteral("NOMBRE"))
        .SetString(recibo ? QStringLiteral("RECIBO DE CAJA") : QStringLiteral("COMPROBANTE DE EGRESO"));
    q.ExecQuery();
    return LeerConsecutivoDocumento(tipoDocumento, tr);
}

TConsecutivoDocumento BloquearConsecutivoDocumento(const QString& tipoDocumento, fb::Transaction& tr) {
    // This first read only finds which TIPO to lock; its counter may be out of date by the time
    // the row is ours and is replaced by the returned one.
    TConsecutivoDocumento fila = LeerConsecutivoDocumento(tipoDocumento, tr);
    if (!fila.Existe)
        return fila;
    // The lock: an update of the row to itself, which returns the counter as
    // it stands once the row is ours.
    for (int intento = 0;; ++intento) {
        try {
            fb::Query bloqueo(tr.DB(), tr,
                              QStringLiteral("UPDATE LISTA_DOCUMENTOS SET CONSECUTIVO = CONSECUTIVO "
                                             "WHERE TIPO_DOCUMENTO = :TIPO_DOCUMENTO AND TIPO = :TIPO "
                                             "RETURNING CONSECUTIVO"));
            bloqueo.ParamByName(QStringLiteral("TIPO_DOCUMENTO")).SetString(tipoDocumento);
            bloqueo.ParamByName(QStringLiteral("TIPO")).SetString(fila.Tipo);
            bloqueo.ExecQuery();
            fila.Consecutivo = bloqueo.FieldByName(QStringLiteral("CONSECUTIVO")).AsString().trimmed();
            return fila;
        } catch (const fb::Error& e) {
            // Only lock conflicts are tried again, at most 20 times after the first attempt; then
            // the error goes to the caller. The loop has no pause of its own, so any waiting is
            // done by tr.
            if (!fb::EsBloqueo(e) || intento >= kReintentosBloqueo)
                throw;
        }
    }
}

namespace {

// Takes the counter's number of the kind in tr (skipping those usado says
// are taken) and leaves the counter at the next one; 0 without a row.
qint64 TomarNumero(const QString& tipoDocumento, fb::Transaction& tr, QString& tipo,
                   const std::function<bool(qint64)>& usado) {
    const TConsecutivoDocumento fila = BloquearConsecutivoDocumento(tipoDocumento, tr);
    if (!fila.Existe)
        return 0;
    tipo = fila.Tipo.isEmpty() ? tipoDocumento : fila.Tipo;
    qint64 numero = fila.Siguiente();
    // With the counter at 41 and both 41 and 42 used, 43 is taken and 00000044 stored. An empty
    // usado tests as false and skips the search.
    while (usado && usado(numero))
        ++numero;
    // TIPO is not in the Where, so all rows of this document kind are set to the same next number.
    fb::Query avance(tr.DB(), tr,
                     QStringLiteral("UPDATE LISTA_DOCUMENTOS SET CONSECUTIVO = :CONSECUTIVO "
                                    "WHERE TIPO_DOCUMENTO = :TIPO_DOCUMENTO"));
    avance.ParamByName(QStringLiteral("CONSECUTIVO")).SetString(Ocho(numero + 1));
    avance.ParamByName(QStringLiteral("TIPO_DOCUMENTO")).SetString(tipoDocumento);
    avance.ExecQuery();
    return numero;
}

}  // namespace

QString TomarConsecutivoDocumento(const QString& tipoDocumento, fb::Transaction& tr, const TReciboUsado& usado) {
    QString tipo;
    // Captures tipo by reference: TomarNumero fills it before its first call to this check, which
    // needs it to build the full receipt text.
    const auto tomado = [&](qint64 n) { return usado && usado(NumeroRecibo(tipo, n)); };
    const qint64 numero = TomarNumero(tipoDocumento, tr, tipo, tomado);
    return numero > 0 ? NumeroRecibo(tipo, numero) : QString();
}

// Gives the eight digits without the type and looks for no earlier use; the counter alone decides.
// Empty when the kind has no row.
QString TomarNumeroDocumento(const QString& tipoDocumento, fb::Transaction& tr) {
    QString tipo;
    const qint64 numero = TomarNumero(tipoDocumento, tr, tipo, {});
    return numero > 0 ? Ocho(numero) : QString();
}

// Raises the counters of a type after a number was used outside them, and never lowers one: with
// usado 57, a counter at 57 becomes 58 and one at 58 stays.
void AvanzarConsecutivoDocumento(const QString& tipo, qint64 usado, fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT TIPO_DOCUMENTO, TIPO, CONSECUTIVO FROM LISTA_DOCUMENTOS"));
    q.ExecQuery();
    struct Fila {
        QString tipoDocumento, tipo;
        qint64 consecutivo;
    };
    std::vector<Fila> filas;
    for (; !q.Eof(); q.Next()) {
        if (q.FieldByName(QStringLiteral("TIPO")).AsString().trimmed() != tipo.trimmed())
            continue;
        // The keys are kept untrimmed, as read, so that the update below finds the same row.
        filas.push_back({q.FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsString(),
                         q.FieldByName(QStringLiteral("TIPO")).AsString(),
                         qint64(CadenaANumero(q.FieldByName(QStringLiteral("CONSECUTIVO")).AsString()))});
    }
    // The rows are collected and the cursor closed before updating, so the loop does not read a
    // table while changing it.
    q.Close();
    for (const Fila& f : filas) {
        if (f.consecutivo > usado)
            continue;
        fb::Query u(tr.DB(), tr,
                    QStringLiteral("UPDATE LISTA_DOCUMENTOS SET CONSECUTIVO = :CONSECUTIVO "
                                   "WHERE TIPO_DOCUMENTO = :TIPO_DOCUMENTO AND TIPO = :TIPO"));
        u.ParamByName(QStringLiteral("CONSECUTIVO")).SetString(Ocho(usado + 1));
        u.ParamByName(QStringLiteral("TIPO_DOCUMENTO")).SetString(f.tipoDocumento);
        u.ParamByName(QStringLiteral("TIPO")).SetString(f.tipo);
        u.ExecQuery();
    }
}

// RDB$DATABASE has exactly one row, so the sum of both counts always comes back as one row and no
// Eof check is needed.
bool ReciboClienteUsado(fb::Database& db, fb::Transaction& tr, const QString& recibo) {
    fb::Query q(db, tr,
                QStringLiteral("SELECT (SELECT COUNT(*) FROM CARTERAP WHERE CAP_NUMERO_RECIBO = :R1) + "
                               "(SELECT COUNT(*) FROM CUADERNO_CLIENTES WHERE DOCUMENTO = :R2) AS N "
                               "FROM RDB$DATABASE"));
    q.ParamByName(QStringLiteral("R1")).SetString(recibo);
    q.ParamByName(QStringLiteral("R2")).SetString(recibo);
    q.ExecQuery();
    return q.FieldByName(QStringLiteral("N")).AsInteger() > 0;
}

// A false from grabar undoes everything quietly; an exception undoes it and is passed on. With two
// databases, one transaction spans both, so they commit or roll back together.
void GrabarEnTransaccion(fb::Database& primera, fb::Database* segunda,
                         const std::function<bool(fb::Transaction&)>& grabar) {
    // A second pointer to the first database counts as one, so it is not joined to the transaction
    // twice.
    const bool dos = segunda && segunda != &primera;
    std::unique_ptr<fb::Transaction> tr =
        dos ? std::make_unique<fb::Transaction>(primera, *segunda) : std::make_unique<fb::Transaction>(primera);
    tr->StartTransaction();
    bool grabado = false;
    try {
        grabado = grabar(*tr);
    } catch (...) {
        tr->Rollback();
        throw;
    }
    if (grabado)
        tr->Commit();
    else
        tr->Rollback();
}

// Creates one text field per variable used by the format, named by its code. Both datasets are
// emptied first, even for format 0, so no fields of an earlier receipt remain.
bool PrepararImpresionRecibo(qint32 formato, const QList<qint32>& maestro, datos::TClientDataSet& dsMaestro,
                             const QList<qint32>& detalle, datos::TClientDataSet* dsDetalle, fb::Transaction& tr) {
    dsMaestro.Close();
    dsMaestro.ClearFields();
    if (dsDetalle) {
        dsDetalle->Close();
        dsDetalle->ClearFields();
    }
    if (formato == 0)
        return false;
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT VALOR11 FROM FORMAS WHERE CODIGO = :CODIGO ORDER BY VALOR11 DESC"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(formato);
    std::vector<qint32> variables;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        variables.push_back(q.FieldAt(0).AsInteger());
    q.Close();
    fb::Query tam(tr.DB(), tr, QStringLiteral("SELECT TAM FROM VARIABLES WHERE CODIGO = :CODIGO"));
    for (qint32 v : variables) {
        // A variable in both lists goes to the master; one in neither is left out.
        datos::TClientDataSet* ds = maestro.contains(v)                  ? &dsMaestro
                                    : (dsDetalle && detalle.contains(v)) ? dsDetalle
                                                                         : nullptr;
        const QString nombre = QString::number(v);
        // A format may use a variable more than once; the field is added only the first time.
        if (!ds || ds->FindField(nombre))
            continue;
        tam.ParamByName(QStringLiteral("CODIGO")).SetInteger(v);
        tam.ExecQuery();
        const int ancho = tam.Eof() ? 0 : tam.FieldAt(0).AsInteger();
        tam.Close();
        ds->AddField(nombre, datos::ftString, ancho > 0 ? ancho : 40);
    }
    bool alguno = false;
    // A dataset that got no fields stays closed; true means that at least one was opened.
    for (datos::TClientDataSet* ds : {&dsMaestro, dsDetalle}) {
        if (ds && ds->FieldCount() > 0) {
            ds->Open();
            alguno = true;
        }
    }
    return alguno;
}

// A variable the format does not use has no field and is passed over without error, so callers can
// offer every value they have.
void PonerVariable(datos::TDataSet& ds, qint32 variable, const QString& valor) {
    if (datos::TField* f = ds.FindField(QString::number(variable)))
        f->SetAsString(valor);
}

void PonerEncabezadoRecibo(datos::TDataSet& ds, const QString& almacen, const QString& nit, const QString& ciudad,
                           const QString& telefonos, const QString& direccion, const QString& identificacion,
                           const QString& nombre) {
    const std::pair<qint32, const QString*> valores[] = {{7, &almacen},    {8, &nit},        {9, &ciudad},
                                                         {10, &telefonos}, {11, &direccion}, {14, &identificacion},
                                                         {15, &nombre}};
    for (const auto& [variable, valor] : valores)
        PonerVariable(ds, variable, *valor);
}

// Fifteen significant digits hide binary residue and drop trailing zeros: 12500.50 becomes
// "12500.5", with a point whatever the locale.
QString TextoImporteRecibo(Moneda valor) { return QString::number(valor.ADouble(), 'g', 15); }
