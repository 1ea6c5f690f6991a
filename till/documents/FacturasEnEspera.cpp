/*
 * Parks an unfinished sale of the capture screen in the database under a waiting number and brings
 * it back later, at this till or another one that works on the same database. IBTranFacturaEspera
 * serves the list in CdsLista, while parking, recalling, deleting and reassigning run in
 * IBTranTrabajo. Parking writes the capture sets as movement rows. Recalling locks the header row,
 * fills the capture sets from the rows, then deletes them and commits in that same transaction, so
 * a failure on the way leaves the held sale stored. Recall and delete act on the current row of
 * CdsLista, so HayFacturasEnEspera has to load it first.
 */
#include "till/documents/FacturasEnEspera.h"

#include "common/FncQuorvi.h"
#include "platform/FirebirdComprobaciones.h"
#include "till/capture/CalculoLinea.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ClientesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/printing/DatosImpresionCaja.h"
#include "till/tender/EscritorDocumento.h"

#include <QScopeGuard>

#include <map>
#include <utility>
#include <vector>

using namespace datos;

namespace {

// An amount of the current row through four decimals (0 for null or a
// column the table lacks).
double Cuatro(const fb::Query& q, const char* nombre) { return fb::DineroSiExiste(q, nombre).ADouble(); }

// A field the set lacks is skipped silently, so one list of names can serve sets with different
// columns. A misspelt name therefore goes unnoticed too.
void Poner(TDataSet& ds, const char* campo, const QVariant& valor) {
    if (TField* f = ds.FindField(QString::fromLatin1(campo)))
        f->SetValue(valor);
}
// Posts a pending edit or insert and does nothing in browse state, where Post would be an error.
void Asentar(TDataSet& ds) {
    if (ds.State() == dsEdit || ds.State() == dsInsert)
        ds.Post();
}

// The unit value of a held row: its captured total over its quantity.
double Unitario(double total, double cantidad) { return cantidad == 0 ? 0.0 : RedondearA(-4, total / cantidad); }

// The held rows' withholdings come back only on a sales invoice of a store
// that computes them.
bool ConRetenciones(const TDataSet& maestro) {
    return DatosVenta.CalcularRetenciones == QLatin1String("S") &&
           maestro.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger() == 2;
}

// The current values of every field of the header's row, to put back.
QVariantList Valores(const TDataSet& ds) {
    // Values are kept by field position, with no names, so they can go back only into a set with
    // the same fields in the same order, as Restablecer does.
    QVariantList v;
    for (int i = 0; i < ds.FieldCount(); ++i)
        v << ds.Fields(i).Value();
    return v;
}
// Calculated and lookup fields were saved as well, to keep the positions aligned, but are skipped
// here because only data fields can be written.
void Restablecer(TDataSet& ds, const QVariantList& valores) {
    ds.Edit();
    for (int i = 0; i < ds.FieldCount() && i < valores.size(); ++i)
        if (ds.Fields(i).FieldKind() == fkData)
            ds.Fields(i).SetValue(valores.at(i));
    ds.Post();
}

// Sets campo on the rows of ds the bookmarks name.
void Numerar(TDataSet& ds, const char* campo, const std::vector<std::pair<TBookmark, QVariant>>& filas) {
    // Rows are reached by bookmarks gathered beforehand, not by walking the set: a change of campo
    // could move a row in a set ordered by it and make a walk skip or repeat rows.
    for (const auto& [marca, valor] : filas) {
        ds.GotoBookmark(marca);
        ds.Edit();
        ds.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        ds.Post();
    }
}

// A fresh start of tr (what it held is rolled back), and the guard that
// rolls back what is left uncommitted.
auto Empezar(fb::Transaction& tr) {
    // The caller must keep the returned guard in a variable: a discarded one would roll the new
    // transaction back at once. After a Commit the guard finds no transaction and does nothing.
    if (tr.InTransaction())
        tr.Rollback();
    tr.StartTransaction();
    return qScopeGuard([&tr] {
        if (tr.InTransaction())
            tr.Rollback();
    });
}

}  // namespace

// Type 'L' keeps the held sales in the till's station file; any other type uses the administrative
// database.
TFacturasEnEspera::TFacturasEnEspera(QChar tipo)
    : TFacturasEnEspera(tipo == u'L' ? DMPrincipal->IBDtbEstacion : DMPrincipal->IBDtbAdmin, tipo == u'L') {}

// Both transactions are read committed and do not wait: a row locked by another till fails
// immediately instead of freezing the screen. ReclamarEspera relies on this to tell that a sale is
// already being recalled.
TFacturasEnEspera::TFacturasEnEspera(fb::Database& base, bool enEstacion)
    : base_(base),
      enEstacion_(enEstacion),
      IBTranTrabajo(base, fb::Transaction::Modo::LecturaConfirmada, fb::Transaction::kSinEspera),
      IBTranFacturaEspera(base, fb::Transaction::Modo::LecturaConfirmada, fb::Transaction::kSinEspera) {}

// ---- The list --------------------------------------------------------------------------

bool TFacturasEnEspera::HayFacturasEnEspera() {
    // Reloads CdsLista from the database and tells whether a sale is held. The comparison with ''
    // also leaves out rows whose NUMERO_ESPERA is null, as SQL does.
    fb::Transaction& tr = IBTranFacturaEspera;
    auto terminar = Empezar(tr);
    fb::Query q(base_, tr,
                QStringLiteral("SELECT NUMERO_ESPERA, ALMACEN, NUMERO_FACTURA FROM MOVIMIENTOM "
                               "WHERE NUMERO_ESPERA <> '' ORDER BY NUMERO_ESPERA"));
    q.ExecQuery();
    if (CdsLista.Active())
        CdsLista.EmptyDataSet();
    CdsLista.CargarConsulta(q);
    q.Close();
    // The rows are already in CdsLista, so the transaction ends here and none stays open while the
    // user looks at the list.
    tr.Commit();
    CdsLista.First();
    return !CdsLista.IsEmpty();
}

// The list is emptied, not closed, so later lookups on it simply find nothing.
void TFacturasEnEspera::CerrarLista() {
    if (IBTranFacturaEspera.InTransaction())
        IBTranFacturaEspera.Rollback();
    if (CdsLista.Active())
        CdsLista.EmptyDataSet();
}

// Both parts are trimmed and joined by one space, so " Mesa 4 " and "Mesa 4" give the same waiting
// number and ExisteEnLista can compare it exactly.
QString TFacturasEnEspera::NumeroEspera(const QString& nombre) {
    return kPrefijoEspera.trimmed() + u' ' + nombre.trimmed();
}

// Looks in the loaded list, not in the database: a sale parked by another till since the last
// HayFacturasEnEspera is not seen. The warehouse is not compared, so the same number in another
// one counts as existing.
bool TFacturasEnEspera::ExisteEnLista(const QString& numeroEspera) const {
    if (!CdsLista.Active())
        return false;
    return CdsLista.Lookup(QStringLiteral("NUMERO_ESPERA"), {numeroEspera}, QStringLiteral("NUMERO_ESPERA")).isValid();
}

// ---- Park ------------------------------------------------------------------------------

bool TFacturasEnEspera::GuardarEnEspera(TCapturaVenta& captura, qint32 almacen, const QString& numeroEspera,
                                        QString& error) {
    // Stores header, lines and kit rows in one transaction. On true the capture keeps the waiting
    // number and the new line numbers; on false error holds the reason and the capture has its
    // former header and numbers back.
    error.clear();
    TClientDataSet& m = captura.CdsMaestro;
    TClientDataSet& d = captura.CdsDetalle;
    TClientDataSet& k = captura.CdsKit;
    // Rows still being typed are posted first, so that the walks below, which move the cursor,
    // start from settled data.
    Asentar(d);
    Asentar(k);
    // Taken before the header is touched; Restablecer needs these values if nothing gets stored.
    const QVariantList encabezado = Valores(m);
    m.Edit();
    // The waiting number also takes the place of the invoice number, because the recall finds
    // lines and kit rows by NUMERO_FACTURA. ESTADO is 2 while the sale is held;
    // RecuperarEncabezado sets it back to 1.
    m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(numeroEspera);
    m.FieldByName(QStringLiteral("NUMERO_ESPERA")).SetAsString(numeroEspera);
    m.FieldByName(QStringLiteral("ESTADO")).SetAsInteger(2);
    m.Post();

    // The lines 1, 2, 3... in their order, and each kit row after its line
    // (a sale with gaps in its numbers would otherwise lose its kits).
    d.DisableControls();
    k.DisableControls();
    auto habilitar = qScopeGuard([&] {
        d.EnableControls();
        k.EnableControls();
    });
    // The old and the new number of each row are kept side by side by bookmark: the new ones are
    // applied before storing, the old ones only if storing fails.
    std::vector<std::pair<TBookmark, QVariant>> lineasAntes, lineasNuevas, kitAntes, kitNuevo;
    std::map<qint64, int> numeros;
    // Lines numbered 1, 3 and 4 become 1, 2 and 3, and numeros maps 1 to 1, 3 to 2 and 4 to 3.
    // Nothing is written during the walk. If two lines shared a number, emplace would keep the
    // first one's mapping.
    for (d.First(); !d.Eof(); d.Next()) {
        const QVariant antes = d.FieldByName(QStringLiteral("CONSECUTIVO")).Value();
        lineasAntes.emplace_back(d.GetBookmark(), antes);
        lineasNuevas.emplace_back(d.GetBookmark(), int(lineasNuevas.size()) + 1);
        numeros.emplace(antes.toLongLong(), int(lineasNuevas.size()));
    }
    for (k.First(); !k.Eof(); k.Next()) {
        const QVariant antes = k.FieldByName(QStringLiteral("CONSECUTIVO_M")).Value();
        const auto n = numeros.find(antes.toLongLong());
        if (n == numeros.end())
            continue;
        kitAntes.emplace_back(k.GetBookmark(), antes);
        kitNuevo.emplace_back(k.GetBookmark(), n->second);
    }
    Numerar(d, "CONSECUTIVO", lineasNuevas);
    Numerar(k, "CONSECUTIVO_M", kitNuevo);

    fb::Transaction& tr = IBTranTrabajo;
    // Directs GrabarMovimiento to this object's database and transaction, so the three parts are
    // stored together or not at all.
    const TDestinoMovimiento destino{&base_, &tr};
    try {
        if (tr.InTransaction())
            tr.Rollback();
        tr.StartTransaction();
        const std::pair<QChar, TClientDataSet*> partes[] = {{u'M', &m}, {u'T', &d}, {u'K', &k}};
        for (const auto& [clase, conjunto] : partes) {
            // A failure can arrive as text in error or as an exception; both end in error, which
            // alone decides the outcome below. The first failing part stops the loop, so later
            // parts are not attempted.
            GrabarMovimiento(clase, *conjunto, nullptr, almacen, numeroEspera, false, 0, error, destino);
            if (!error.isEmpty())
                break;
        }
        // The commit stays inside the try so that its own failure also counts as not stored and
        // the capture is restored.
        if (error.isEmpty())
            tr.Commit();
    } catch (const plataforma::Error& e) {
        error = e.Mensaje();
    }
    if (error.isEmpty()) {
        HayFacturasEnEspera();
        return true;
    }
    // Nothing stored: the sale goes back to how it was on screen.
    if (tr.InTransaction())
        tr.Rollback();
    // No row was added or removed by the renumbering, so the same bookmarks lead back to the rows,
    // and gaps such as 1, 3, 4 return.
    Numerar(k, "CONSECUTIVO_M", kitAntes);
    Numerar(d, "CONSECUTIVO", lineasAntes);
    Restablecer(m, encabezado);
    // Numerar leaves the cursor on the last row it changed; the capture continues from the end of
    // the detail.
    d.Last();
    return false;
}

// ---- Recall ----------------------------------------------------------------------------

// The claim: the header row locked without waiting. Another till holding
// it, or having taken it, leaves nothing to load (false).
bool TFacturasEnEspera::ReclamarEspera(fb::Query& q, const QString& numero, qint32 almacen, TEsperaReclamada& r) {
    // r is complete only when the result is true. The lock lasts until the transaction ends, so
    // the caller must keep it open until the held rows are deleted; ending it earlier would let
    // another till load the same sale.
    try {
        q.SetSQL(
            QStringLiteral("SELECT * FROM MOVIMIENTOM WHERE NUMERO_ESPERA = :NUMERO AND ALMACEN = :ALMACEN "
                           "WITH LOCK"));
        q.ParamByName(QStringLiteral("NUMERO")).SetString(numero);
        q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
        q.ExecQuery();
        if (q.Eof())
            return false;
        // The invoice number is read from the row, not assumed equal to the waiting number, since
        // lines, kit rows and the final delete are found by it.
        r.cliente = TextoSiExiste(q, "CLIENTE");
        r.vendedor = q.FieldByName(QStringLiteral("VENDEDOR")).AsInt64();
        r.numeroFactura = q.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
        q.Close();
        return true;
    } catch (const fb::Error& e) {
        // A lock conflict is an expected answer, not an error: the transaction stays open and the
        // caller rolls it back. Any other database error is rolled back here and passed on,
        // because the caller has no handler around the claim.
        if (fb::EsBloqueo(e))
            return false;
        q.TR().Rollback();
        throw;
    }
}

// The header: the customer (asked when it differs), the seller.
void TFacturasEnEspera::RecuperarEncabezado(TClientDataSet& m, const TCargaEspera& carga, const TEsperaReclamada& r) {
    m.Edit();
    // MantenerCliente is asked only when the two customers differ. Without that callback, or when
    // it answers false, the held customer replaces the current one.
    if (m.FieldByName(QStringLiteral("CLIENTE")).AsString() != r.cliente &&
        !(carga.MantenerCliente && carga.MantenerCliente()))
        m.FieldByName(QStringLiteral("CLIENTE")).SetAsString(r.cliente);
    // A seller of 0, which is also what a null reads as, is stored as null rather than as code 0,
    // and no name is looked up for it.
    m.FieldByName(QStringLiteral("VENDEDOR")).SetValue(r.vendedor == 0 ? QVariant() : QVariant(r.vendedor));
    if (r.vendedor != 0) {
        TCajero vendedorEspera;
        CargarCajero(qint32(r.vendedor), vendedorEspera);
        m.FieldByName(QStringLiteral("NOMBRE_VENDEDOR")).SetAsString(vendedorEspera.Nombre);
    }
    // The document becomes an ordinary open sale again: without this, it would still carry the
    // state and waiting number of a held one.
    m.FieldByName(QStringLiteral("ESTADO")).SetAsInteger(1);
    m.FieldByName(QStringLiteral("NUMERO_ESPERA")).SetAsString(QString());
    m.Post();
}

void TFacturasEnEspera::RecuperarKit(fb::Query& q, TClientDataSet& k, const QString& numeroFactura, qint32 almacen,
                                     bool retenciones) {
    // Must run before RecuperarLineas: a product line is recognised as a kit by finding its number
    // among these rows.
    k.EmptyDataSet();
    q.SetSQL(QStringLiteral("SELECT * FROM MOVIMIENTO_KIT WHERE NUMERO_FACTURA = :NUMERO AND ALMACEN = :ALMACEN"));
    q.ParamByName(QStringLiteral("NUMERO")).SetString(numeroFactura);
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        k.Append();
        for (const char* c : {"CONSECUTIVO_M", "CONSECUTIVO_KIT", "CODIGO_CONCEPTO", "SUBCODIGO", "CANTIDAD"})
            Poner(k, c, ValorSiExiste(q, c));
        Poner(k, "CLASE", ValorSiExiste(q, "CLASE_CONCEPTO"));
        const double total = Cuatro(q, "VALOR_TOTAL_CAPTURA");
        // The unit value is not stored and is worked out again: a total of 10000 for a quantity of
        // 3 gives 3333.3333. A quantity of 0 gives 0 instead of a division by zero.
        Poner(k, "VR_UNITARIO", Unitario(total, Cuatro(q, "CANTIDAD")));
        Poner(k, "VR_TOTAL", total);
        // Pairs of capture field and table column. VR_BRUTO comes from VALOR_TOTAL, while VR_TOTAL
        // above comes from VALOR_TOTAL_CAPTURA; the two are easy to swap.
        const char* const valores[][2] = {
            {"TF_IVA", "TARIFA_IVA"},  {"TF_CONSUMO", "TARIFA_CONSUMO"}, {"TF_DESCUENTO", "TARIFA_DESCUENTO"},
            {"VR_IVA", "VALOR_IVA"},   {"VR_CONSUMO", "VALOR_CONSUMO"},  {"VR_DESCUENTO", "VALOR_DESCUENTO"},
            {"VR_BASE", "VALOR_BASE"}, {"VR_BRUTO", "VALOR_TOTAL"}};
        for (const auto& v : valores)
            Poner(k, v[0], Cuatro(q, v[1]));
        // Without withholdings these fields stay null in the appended row; they are not set to
        // zero.
        if (retenciones) {
            const char* const rete[][2] = {{"TF_RETEICA", "TARIFA_RETEICA"},
                                           {"TF_RETEIVA", "TARIFA_RETEIVA"},
                                           {"TF_RETEFUENTE", "TARIFA_RETEFUENTE"},
                                           {"VR_RETEICA", "VALOR_RETEICA"},
                                           {"VR_RETEIVA", "VALOR_RETEIVA"},
                                           {"VR_RETEFUENTE", "VALOR_RETEFUENTE"},
                                           {"DTO_TRAN_ADICIONAL", "DTO_TRAN_ADICIONAL"},
                                           {"DTO_TOTAL_TRAN", "DTO_TOTAL_TRAN"}};
            for (const auto& v : rete)
                Poner(k, v[0], Cuatro(q, v[1]));
        }
        k.Post();
    }
    q.Close();
}

// The lines, with the catalogue's flags as they are today, and the entry row
// after the last one.
void TFacturasEnEspera::RecuperarLineas(fb::Query& q, TCapturaVenta& captura, const TCargaEspera& carga,
                                        const QString& numeroFactura, qint32 almacen) {
    TClientDataSet& d = captura.CdsDetalle;
    // The pending entry row is cancelled before emptying, so that no half-typed line is posted
    // among the recalled ones.
    d.Cancel();
    d.EmptyDataSet();
    // The bases are rebuilt by adding line after line, so anything left here would be counted
    // twice.
    captura.CdsBases.EmptyDataSet();
    // The left joins keep a held line whose product or service is no longer in the catalogue; its
    // flags then come back null. The order by CONSECUTIVO makes the number of the last row read
    // the highest one.
    q.SetSQL(QStringLiteral(
        "SELECT D.*, "
        "CASE D.CLASE_CONCEPTO WHEN 1 THEN P.IVA_INCLUIDO WHEN 2 THEN S.IVA_INCLUIDO END AS IVA_INCLUIDO_CATALOGO, "
        "CASE D.CLASE_CONCEPTO WHEN 1 THEN P.CONSUMO_INCLUIDO ELSE '' END AS CONSUMO_INCLUIDO_CATALOGO, "
        "CASE D.CLASE_CONCEPTO WHEN 1 THEN P.REFERENCIA ELSE '' END AS REFERENCIA_CATALOGO "
        "FROM MOVIMIENTOD D "
        "LEFT JOIN PRODUCTO P ON D.CLASE_CONCEPTO = 1 AND P.CODIGO = D.CODIGO_CONCEPTO AND P.SUBCODIGO = "
        "D.SUBCODIGO "
        "LEFT JOIN SERVICIO S ON D.CLASE_CONCEPTO = 2 AND S.CODIGO = D.CODIGO_CONCEPTO "
        "WHERE D.NUMERO_FACTURA = :NUMERO AND D.ALMACEN = :ALMACEN ORDER BY D.CONSECUTIVO"));
    q.ParamByName(QStringLiteral("NUMERO")).SetString(numeroFactura);
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    int ultima = 0;
    CargarLineas(q, captura, carga, ultima);
    q.Close();
    captura.UltimoConsecutivoLinea = ultima;
    captura.AgregarLineaVacia();
    d.Edit();
}

// A recall that failed: the document is empty again, with the header it had.
void TFacturasEnEspera::DeshacerRecuperacion(TCapturaVenta& captura, const QVariantList& encabezado) {
    // Lines captured before the recall are not put back, so a recall is meant to start from an
    // empty document. The printing sets are emptied too, because CargarLineas fills them as it
    // goes.
    TClientDataSet& d = captura.CdsDetalle;
    d.Cancel();
    for (TClientDataSet* ds : {&d, &captura.CdsKit, &captura.CdsBases, &captura.CdsReteFuente})
        ds->EmptyDataSet();
    for (TClientDataSet* impresion : {&DMPrincipal->CdsImpDetalle, &DMPrincipal->CdsImpDetalleDist})
        if (impresion->Active())
            impresion->EmptyDataSet();
    Restablecer(captura.CdsMaestro, encabezado);
    captura.UltimoConsecutivoLinea = 0;
    captura.AgregarLineaVacia();
    d.Edit();
}

TResultadoEspera TFacturasEnEspera::RecuperarEnEspera(TCapturaVenta& captura, const TCargaEspera& carga) {
    if (!CdsLista.Active() || CdsLista.IsEmpty())
        return TResultadoEspera::SinSeleccion;
    // Read before anything else, because HayFacturasEnEspera reloads the list and moves its
    // current row.
    const QString numero = CdsLista.FieldByName(QStringLiteral("NUMERO_ESPERA")).AsString();
    const qint32 almacen = CdsLista.FieldByName(QStringLiteral("ALMACEN")).AsInteger();
    fb::Transaction& tr = IBTranTrabajo;
    if (tr.InTransaction())
        tr.Rollback();
    tr.StartTransaction();
    fb::Query q(base_, tr);
    TEsperaReclamada reclamada;
    // Either the row is gone or another till holds it. The capture has not been touched yet, so it
    // is enough to end the transaction and refresh the list.
    if (!ReclamarEspera(q, numero, almacen, reclamada)) {
        if (tr.InTransaction())
            tr.Rollback();
        HayFacturasEnEspera();
        return TResultadoEspera::YaLlamada;
    }

    TClientDataSet& m = captura.CdsMaestro;
    TClientDataSet& d = captura.CdsDetalle;
    // Taken after the claim and before the first change, so DeshacerRecuperacion can return the
    // header exactly as it was.
    const QVariantList encabezado = Valores(m);
    d.DisableControls();
    auto habilitar = qScopeGuard([&d] { d.EnableControls(); });
    try {
        captura.UltimoConsecutivoLinea = 0;
        captura.ConservarConsecutivo = false;
        // The order matters: the header comes first, then the kit rows, which the lines need to
        // tell a kit from a plain product.
        RecuperarEncabezado(m, carga, reclamada);
        RecuperarKit(q, captura.CdsKit, reclamada.numeroFactura, almacen, ConRetenciones(m));
        RecuperarLineas(q, captura, carga, reclamada.numeroFactura, almacen);
        // The caller's last chance to refuse: an exception thrown here undoes the whole recall and
        // the held sale stays in the database.
        if (carga.AntesDeConfirmar)
            carga.AntesDeConfirmar();
        // The rows go in the claim's transaction, once the capture holds them.
        if (BorrarFilasEnEspera(base_, tr, reclamada.numeroFactura, almacen) == 0)
            throw plataforma::Error(kMensajeYaLlamada);
        // From here on the sale exists only in the capture; until this point a failure leaves the
        // stored rows intact.
        tr.Commit();
    } catch (...) {
        // Whatever the exception, the rollback releases the lock and keeps the held rows, the
        // capture is emptied, and the exception goes on to the caller.
        if (tr.InTransaction())
            tr.Rollback();
        DeshacerRecuperacion(captura, encabezado);
        HayFacturasEnEspera();
        throw;
    }
    HayFacturasEnEspera();
    return TResultadoEspera::Recuperada;
}

// Turns each held row into a capture line, rebuilds the tax bases and fills the printing set.
// ultima receives the number of the last line read and is left as passed when there are none. The
// document type is the one of the header on screen, not a value of the held sale.
void TFacturasEnEspera::CargarLineas(fb::Query& q, TCapturaVenta& captura, const TCargaEspera& carga, int& ultima) {
    TClientDataSet& m = captura.CdsMaestro;
    TClientDataSet& d = captura.CdsDetalle;
    TClientDataSet& k = captura.CdsKit;
    TClientDataSet& bases = captura.CdsBases;
    const bool retenciones = ConRetenciones(m);
    const qint32 tipoFactura = m.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger();
    // The catalogue is read from the station file even when the held sales are in the
    // administrative database, hence the separate query and transaction.
    fb::Query producto(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion,
                       QStringLiteral("SELECT CLASE_CONSUMO, VALOR_CONSUMO FROM PRODUCTO "
                                      "WHERE CODIGO = :CODIGO AND SUBCODIGO = :SUBCODIGO"));
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        d.Append();
        const int consecutivo = q.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger();
        const int clase = q.FieldByName(QStringLiteral("CLASE_CONCEPTO")).AsInteger();
        Poner(d, "CONSECUTIVO", consecutivo);
        Poner(d, "CODIGO_CONCEPTO", ValorSiExiste(q, "CODIGO_CONCEPTO"));
        Poner(d, "SUBCODIGO", ValorSiExiste(q, "SUBCODIGO"));
        Poner(d, "CLASE", clase);
        Poner(d, "TEXTO", ValorSiExiste(q, "TEXTO"));
        // Lines that are neither product nor service, such as texts, keep a null quantity; the
        // item branch below sets the real one.
        Poner(d, "CANTIDAD", QVariant());
        ultima = consecutivo;
        const bool item = clase == 1 || clase == 2;
        // A product line with kit rows is a kit, recomputed and counted by
        // its components.
        const bool esKit =
            clase == 1 &&
            k.Lookup(QStringLiteral("CONSECUTIVO_M"), {consecutivo}, QStringLiteral("CONSECUTIVO_M")).isValid();
        if (item) {
            const double cantidad = Cuatro(q, "CANTIDAD");
            const double total = Cuatro(q, "VALOR_TOTAL_CAPTURA");
            if (esKit)
                Poner(d, "TIPO", QStringLiteral("K"));
            Poner(d, "CLASIFICACION", ValorSiExiste(q, "CLASIFICACION"));
            Poner(d, "CANTIDAD", cantidad);
            Poner(d, "VR_UNITARIO", Unitario(total, cantidad));
            Poner(d, "VR_TOTAL", total);
            const char* const valores[][2] = {{"TF_IVA", "TARIFA_IVA"},  {"TF_DESCUENTO", "TARIFA_DESCUENTO"},
                                              {"VR_IVA", "VALOR_IVA"},   {"VR_DESCUENTO", "VALOR_DESCUENTO"},
                                              {"VR_BASE", "VALOR_BASE"}, {"VR_BRUTO", "VALOR_TOTAL"}};
            for (const auto& v : valores)
                Poner(d, v[0], Cuatro(q, v[1]));
            Poner(d, "IVA_INCLUIDO", TextoSiExiste(q, "IVA_INCLUIDO_CATALOGO"));
            Poner(d, "CONSUMO_INCLUIDO", TextoSiExiste(q, "CONSUMO_INCLUIDO_CATALOGO"));
            // The consumption tax: by percentage with the product's rate of
            // today, by value with the held value per unit.
            const double consumo = Cuatro(q, "VALOR_CONSUMO");
            // For class "P", a product with VALOR_CONSUMO 8 and a held tax of 800 gives TF_CONSUMO
            // 8 and VR_CONSUMO 800: the rate is today's, the amount the held one. A product
            // missing from the station file gives an empty class and takes the other branch.
            if (consumo > 0) {
                producto.ParamByName(QStringLiteral("CODIGO")) = ValorSiExiste(q, "CODIGO_CONCEPTO");
                producto.ParamByName(QStringLiteral("SUBCODIGO")) = ValorSiExiste(q, "SUBCODIGO");
                // The station transaction is shared with the data module, so it is started only
                // when idle and is not ended here.
                if (!DMPrincipal->IBTranEstacion.InTransaction())
                    DMPrincipal->IBTranEstacion.StartTransaction();
                producto.ExecQuery();
                const QString claseConsumo =
                    producto.Eof() ? QString() : producto.FieldByName(QStringLiteral("CLASE_CONSUMO")).AsString();
                const double valorProducto =
                    producto.Eof() ? 0.0 : producto.FieldByName(QStringLiteral("VALOR_CONSUMO")).AsMoneda().ADouble();
                producto.Close();
                Poner(d, "CLASE_CONSUMO", claseConsumo);
                if (claseConsumo == QLatin1String("P")) {
                    Poner(d, "TF_CONSUMO", valorProducto);
                    Poner(d, "VR_CONSUMO", consumo);
                } else {
                    Poner(d, "TF_CONSUMO", 0.0);
                    Poner(d, "VR_CONSUMO", consumo);
                    Poner(d, "VR_CONSUMO_UND", consumo);
                }
            } else {
                Poner(d, "TF_CONSUMO", Cuatro(q, "TARIFA_CONSUMO"));
                Poner(d, "VR_CONSUMO", consumo);
            }
            Poner(d, "FIRME", QStringLiteral("S"));
            // These two amounts depend on the store's setting alone, while retenciones also
            // requires a sales invoice (TIPO_FACTURA 2).
            const bool calcula = DatosVenta.CalcularRetenciones == QLatin1String("S");
            Poner(d, "VR_RETEICA", calcula ? Cuatro(q, "VALOR_RETEICA") : 0.0);
            Poner(d, "VR_RETEIVA", calcula ? Cuatro(q, "VALOR_RETEIVA") : 0.0);
            Poner(d, "VR_RETEFUENTE", 0.0);
            // Called with the line still being inserted and its quantity, totals and taxes already
            // in place, so the callback can work on the current row of the detail.
            if (retenciones && carga.RetencionesLinea)
                carga.RetencionesLinea();
            for (const char* c : {"DTO_TRAN_ADICIONAL", "DTO_TOTAL_TRAN"})
                Poner(d, c, Cuatro(q, c));
            Poner(d, "REFERENCIA", TextoSiExiste(q, "REFERENCIA_CATALOGO"));
            for (const char* c : {"CODIGO_EMPAQUE", "CANTIDAD_EMPAQUE", "UTILIZA_EMPAQUE", "TF_DTO_TRAN_ADICIONAL",
                                  "TF_DTO_TOTAL_TRAN", "IVA_EXCLUIDO"})
                Poner(d, c, ValorSiExiste(q, c));
            // Units per pack times the quantity: packs of 12 with a quantity of 3 give 36.
            Poner(d, "CANTIDADVEN_EMPAQUE", Cuatro(q, "CANTIDAD_EMPAQUE") * cantidad);
        }
        if (item && retenciones && carga.Recalcular) {
            // The recomputation adds the line to its rate's bases row.
            carga.Recalcular(ArgumentosRecalculo(captura, true));
            // The callback may leave the line posted or still open; in both branches the line is
            // posted before the printing sets read it.
            Asentar(d);
        } else {
            d.Post();
            // One bases row a rate, each line counted once: as the line's own
            // computation adds it (a kit by its components).
            if (item && esKit) {
                // A kit contributes through its components, not through its own line; adding both
                // would count its base twice.
                for (k.First(); !k.Eof(); k.Next())
                    if (k.FieldByName(QStringLiteral("CONSECUTIVO_M")).AsInteger() == consecutivo)
                        AcumularBaseIva(bases, k);
            } else if (item && datos::TextoSiExiste(d, "IVA_EXCLUIDO") == QLatin1String("N")) {
                // Only an explicit "N" lets the line into the bases; an empty mark is treated like
                // an excluded line.
                AcumularBaseIva(bases, d);
            }
        }
        // The document type picks the printing set: 1 or 2 as below; any other type fills none.
        if (tipoFactura == 1)
            LlenarImpDetalle(*DMPrincipal, d, QStringLiteral("S"));
        else if (tipoFactura == 2)
            LlenarImpDetalleDist(*DMPrincipal, d, QStringLiteral("S"));
    }
}

// ---- Delete and reassign ---------------------------------------------------------------

void TFacturasEnEspera::EliminarEnEspera() {
    // Deletes without claiming the row first. Finding nothing to delete is not an error: another
    // till may have taken the sale, and the reloaded list shows it.
    if (!CdsLista.Active() || CdsLista.IsEmpty())
        return;
    fb::Transaction& tr = IBTranTrabajo;
    auto terminar = Empezar(tr);
    BorrarFilasEnEspera(base_, tr, CdsLista.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(),
                        CdsLista.FieldByName(QStringLiteral("ALMACEN")).AsInteger());
    tr.Commit();
    HayFacturasEnEspera();
}

bool TFacturasEnEspera::ExisteCaja(qint32 codigo) {
    fb::Transaction& tr = IBTranTrabajo;
    if (!tr.InTransaction())
        tr.StartTransaction();
    // This commits IBTranTrabajo even when it was already open, so a call between the claim and
    // the delete of a recall would release the lock. The guard is declared before the query and so
    // runs after the query is destroyed.
    auto terminar = qScopeGuard([&tr] { tr.Commit(); });
    fb::Query q(base_, tr, QStringLiteral("SELECT CODIGO FROM CAJA WHERE CODIGO = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    q.ExecQuery();
    return !q.Eof();
}

int TFacturasEnEspera::ReasignarCaja(qint32 desde, qint32 hacia) {
    fb::Transaction& tr = IBTranTrabajo;
    auto terminar = Empezar(tr);
    // Moves the held sales of one till to another, in whatever warehouse they are; finished
    // documents have no waiting number and are left alone. If another till has one of the rows
    // locked, the statement fails at once and the guard undoes it.
    fb::Query q(base_, tr,
                QStringLiteral("UPDATE MOVIMIENTOM SET CAJA = :NUEVA WHERE NUMERO_ESPERA <> '' AND CAJA = :CAJA"));
    q.ParamByName(QStringLiteral("NUEVA")).SetInteger(hacia);
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(desde);
    q.ExecQuery();
    // Read while the statement is still current, before the commit. CdsLista needs no reload
    // because it does not hold the till.
    const int filas = q.RowsAffected();
    tr.Commit();
    return filas;
}
