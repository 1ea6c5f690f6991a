/*
 * Keeps track of goods sold but handed over later: which quantities of an invoice were delivered,
 * and what is still owed. There are two ways in: PrepararVenta starts from the sale being captured
 * (ModoEntrega 0), while BuscarEntregas lists a customer's invoices and CargarFactura rebuilds one
 * from the store database (ModoEntrega 1). Both fill CdsControlMaestro and CdsControlDetalle with
 * ENTREGADA at 0. Grabar and PrepararRecibo then work on those datasets, and Grabar chooses what
 * to write by ModoEntrega, so one of the loaders must run first. Rows in ENTREGASD are only added,
 * never updated, so SaldosEntrega derives the current balance by replaying them in order.
 */
#include "till/documents/ControlEntregas.h"

#include "common/FncQuorvi.h"
#include "platform/ParTransaccion.h"
#include "till/core/CapturaVenta.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/login/IngresoCaja.h"
#include "till/printing/DatosImpresionCaja.h"

#include <QScopeGuard>

#include <cmath>
#include <map>

using namespace datos;

namespace {

void Avisar(const QString& texto, int tipo = mtWarning) { MensajeDlg(texto, kTituloCaja, tipo, mbOK); }

}  // namespace

// Checks one typed quantity against the quantity of its line. It shows nothing itself: a refusal
// comes back as text in Mensaje, and Valor is set only when the quantity is accepted. Zero and the
// full quantity are both accepted.
TEntregaValidada ValidarCantidadEntregada(const QString& texto, double cantidad) {
    TEntregaValidada r;
    bool ok = false;
    const double valor = texto.trimmed().toDouble(&ok);
    if (texto.trimmed().isEmpty() || !ok)
        r.Mensaje = QStringLiteral("En campo solo permite valores numericos");
    else if (Fijo4(valor) > Fijo4(cantidad))
        r.Mensaje = kEntregadaExcede;
    else if (valor < 0)
        r.Mensaje = kEntregadaNegativa;
    else
        r.Valor = Fijo4(valor);
    return r;
}

// Reduces the ENTREGASD rows of one invoice to one pending line per product and subcode, in the
// order the products first appear. Class and text come from the product's first row. CargarFactura
// passes the rows of a single invoice; rows of several invoices would be mixed, because the
// invoice is not part of the key.
std::vector<TSaldoEntrega> SaldosEntrega(const std::vector<TFilaEntrega>& filas) {
    std::vector<const TFilaEntrega*> orden;
    for (const TFilaEntrega& f : filas)
        orden.push_back(&f);
    // The replay below depends on this order: a later delivery can only be recognised once the
    // balance it started from has been computed. Sorting pointers leaves the caller's rows
    // untouched and copies no texts.
    std::stable_sort(orden.begin(), orden.end(),
                     [](const TFilaEntrega* a, const TFilaEntrega* b) { return a->Consecutivo < b->Consecutivo; });
    std::vector<TSaldoEntrega> saldos;
    // Holds positions in saldos, not pointers, because push_back may move the elements. The
    // reference s is taken after the insertion for the same reason.
    std::map<std::pair<int, int>, size_t> indice;
    for (const TFilaEntrega* f : orden) {
        const auto clave = std::make_pair(f->Codigo, f->Subcodigo);
        auto it = indice.find(clave);
        if (it == indice.end()) {
            it = indice.emplace(clave, saldos.size()).first;
            saldos.push_back({f->Codigo, f->Subcodigo, f->Clase, f->Texto, 0});
        }
        TSaldoEntrega& s = saldos[it->second];
        const double resto = Fijo4(f->Cantidad - f->Entregada);
        // Grabar writes a later delivery with an empty CLASIFICACION and, as CANTIDAD, the balance
        // before it. Such a row restates the balance, so its remainder replaces it; other rows are
        // further sale lines and add up. Example: sale rows 10 with 4 delivered and 3 with 0
        // delivered give 6 + 3 = 9; a later row of 9 with 2 delivered gives 7. Adding it would
        // give 16.
        const bool posterior = f->Clasificacion.isEmpty() && s.Saldo > 0 && Fijo4(f->Cantidad) == Fijo4(s.Saldo);
        s.Saldo = posterior ? resto : Fijo4(s.Saldo + resto);
    }
    std::vector<TSaldoEntrega> r;
    // Products delivered in full drop out here, so an empty result means the invoice has nothing
    // left to deliver.
    for (const TSaldoEntrega& s : saldos)
        if (s.Saldo > 0)
            r.push_back(s);
    return r;
}

void TControlEntregas::Cerrar() {
    CdsControlDetalle.Close();
    CdsControlMaestro.Close();
    CdsFacturas.Close();
}

// Works on copies of the sale's datasets, so removing lines and setting ENTREGADA here leaves the
// sale itself as it was.
void TControlEntregas::PrepararVenta(TCapturaVenta& c) {
    ModoEntrega = 0;
    CdsControlMaestro.CopiarEstructura(c.CdsMaestro);
    CdsControlMaestro.CreateDataSet();
    CdsControlMaestro.CopiarRegistros(c.CdsMaestro);
    CdsControlDetalle.CopiarEstructura(c.CdsDetalle);
    CdsControlDetalle.CreateDataSet();
    CdsControlDetalle.CopiarRegistros(c.CdsDetalle);
    // The loop header has no step: Delete leaves the cursor on the following record, so only the
    // branch that keeps a line calls Next. A Next after Delete would skip a line unchecked.
    for (CdsControlDetalle.First(); !CdsControlDetalle.Eof();) {
        // Only lines with a product code, a positive quantity and no return mark can be delivered.
        if (Campo(CdsControlDetalle, "CODIGO_CONCEPTO").AsInteger() > 0 && Real(CdsControlDetalle, "CANTIDAD") > 0 &&
            Texto(CdsControlDetalle, "DEVUELTO") != u"S") {
            CdsControlDetalle.Edit();
            Campo(CdsControlDetalle, "ENTREGADA").SetAsFloat(0);
            CdsControlDetalle.Post();
            CdsControlDetalle.Next();
        } else {
            CdsControlDetalle.Delete();
        }
    }
    CdsControlMaestro.First();
    CdsControlDetalle.First();
}

// Fills CdsFacturas with the customer's ENTREGASM invoices, oldest first. With buscarPor 1 cliente
// is a barcode, otherwise the identification itself. The balance is not looked at, so an invoice
// already delivered in full is listed too; CargarFactura finds that out.
bool TControlEntregas::BuscarEntregas(const QString& cliente, int buscarPor) {
    // Closed before any check, so a search that returns false leaves no invoice of the previous
    // customer behind.
    CdsControlDetalle.Close();
    CdsControlMaestro.Close();
    CdsFacturas.Close();
    // This refusal is silent, unlike the other two, which tell the cashier why.
    if (RegRutas.Tipo != u'C')
        return false;
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query q(DMPrincipal->IBDtbAdmin, DMPrincipal->IBTranAdmin);
    QString identificacion = cliente;
    if (buscarPor == 1) {
        // ENTREGASM is searched by identification, so a barcode is first translated through
        // CLIENTE.
        q.SetSQL(QStringLiteral("SELECT IDENTIFICACION FROM CLIENTE WHERE CODIGO_BARRAS = :CODIGO"));
        q.ParamByName(QStringLiteral("CODIGO")).SetString(cliente);
        q.ExecQuery();
        if (q.Eof()) {
            Avisar(QStringLiteral("El número de identificación no existe en la base de datos."));
            return false;
        }
        identificacion = q.FieldAt(0).AsString();
        q.Close();
    }
    q.SetSQL(
        QStringLiteral("SELECT ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, FECHA FROM ENTREGASM "
                       "WHERE CLIENTE = :CLIENTE ORDER BY FECHA, NUMERO_FACTURA"));
    q.ParamByName(QStringLiteral("CLIENTE")).SetString(identificacion);
    q.ExecQuery();
    CdsFacturas.ClearFields();
    CdsFacturas.CargarConsulta(q);
    if (!CdsFacturas.Active())
        CdsFacturas.CreateDataSet();
    CdsFacturas.First();
    if (CdsFacturas.RecordCount() == 0) {
        Avisar(kSinEntregasPendientes);
        return false;
    }
    return true;
}

// Loads one stored invoice and its pending lines. The sale in c supplies only the dataset
// structures and the store's heading fields. The result depends on the pending lines alone:
// without an ENTREGASM row the header record is still added, with just the store's data.
bool TControlEntregas::CargarFactura(const QString& numero, int tipoFactura, const TCapturaVenta& c) {
    ModoEntrega = 1;
    TParTransaccion par(DMPrincipal->IBTranAdmin);
    fb::Query q(DMPrincipal->IBDtbAdmin, DMPrincipal->IBTranAdmin);
    // The LEFT JOIN keeps the invoice when its customer is no longer in CLIENTE, and COALESCE
    // keeps the name when APELLIDOS is null, since concatenating a null gives null in SQL.
    q.SetSQL(
        QStringLiteral("SELECT E.ALMACEN, E.NUMERO_FACTURA, E.TIPO_FACTURA, E.FECHA, E.CLIENTE, "
                       "C.NOMBRES || COALESCE(' ' || C.APELLIDOS, '') NOMBRECOMPLETO FROM ENTREGASM E "
                       "LEFT JOIN CLIENTE C ON E.CLIENTE = C.IDENTIFICACION "
                       "WHERE E.ALMACEN = :ALMACEN AND E.NUMERO_FACTURA = :NUMERO AND E.TIPO_FACTURA = :TIPO"));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(DatosAlmacen.Codigo);
    q.ParamByName(QStringLiteral("NUMERO")).SetString(numero);
    q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipoFactura);
    q.ExecQuery();
    CdsControlMaestro.CopiarEstructura(c.CdsMaestro);
    CdsControlMaestro.CreateDataSet();
    CdsControlMaestro.Append();
    if (!q.Eof()) {
        Campo(CdsControlMaestro, "NUMERO_FACTURA")
            .SetAsString(q.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
        Campo(CdsControlMaestro, "TIPO_FACTURA")
            .SetAsInteger(q.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger());
        Campo(CdsControlMaestro, "FECHA").SetValue(q.FieldByName(QStringLiteral("FECHA")).AsVariant());
        Campo(CdsControlMaestro, "CLIENTE").SetAsString(q.FieldByName(QStringLiteral("CLIENTE")).AsString());
        Campo(CdsControlMaestro, "NOMBRECOMPLETO")
            .SetAsString(q.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString());
    }
    for (const char* n : {"NOMBRE_ALMACEN", "NIT_ALMACEN", "DIRECCION_ALMACEN", "TELEFONO_ALMACEN"})
        Campo(CdsControlMaestro, n).SetAsString(Texto(c.CdsMaestro, n));
    CdsControlMaestro.Post();
    q.Close();

    q.SetSQL(
        QStringLiteral("SELECT CONSECUTIVO, CODIGO_CONCEPTO, SUBCODIGO, CLASE_CONCEPTO, TEXTO, CLASIFICACION, "
                       "CANTIDAD, CANTIDAD_ENTREGADA FROM ENTREGASD WHERE ALMACEN = :ALMACEN AND "
                       "NUMERO_FACTURA = :NUMERO AND TIPO_FACTURA = :TIPO ORDER BY CONSECUTIVO"));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(DatosAlmacen.Codigo);
    q.ParamByName(QStringLiteral("NUMERO")).SetString(numero);
    q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipoFactura);
    q.ExecQuery();
    std::vector<TFilaEntrega> filas;
    // Fields are read by position, so the column order of the SELECT and the member order of
    // TFilaEntrega must change together.
    for (; !q.Eof(); q.Next())
        filas.push_back({q.FieldAt(0).AsInteger(), q.FieldAt(1).AsInteger(), q.FieldAt(2).AsInteger(),
                         q.FieldAt(3).AsInteger(), q.FieldAt(4).AsString(), q.FieldAt(5).AsString(),
                         q.FieldAt(6).AsDouble(), q.FieldAt(7).AsDouble()});
    q.Close();

    CdsControlDetalle.CopiarEstructura(c.CdsDetalle);
    CdsControlDetalle.CreateDataSet();
    TParTransaccion estacion(DMPrincipal->IBTranEstacion);
    fb::Query p(DMPrincipal->IBDtbEstacion, DMPrincipal->IBTranEstacion);
    p.SetSQL(
        QStringLiteral("SELECT CODIGO_BARRAS, REFERENCIA FROM PRODUCTO WHERE CODIGO = :CODIGO AND "
                       "SUBCODIGO = :SUBCODIGO"));
    int linea = 0;
    for (const TSaldoEntrega& s : SaldosEntrega(filas)) {
        CdsControlDetalle.Append();
        // The receipt's print detail keeps one row per line number.
        Campo(CdsControlDetalle, "CONSECUTIVO").SetAsInteger(++linea);
        Campo(CdsControlDetalle, "TIPO_FACTURA").SetAsInteger(tipoFactura);
        Campo(CdsControlDetalle, "CODIGO_CONCEPTO").SetAsInteger(s.Codigo);
        Campo(CdsControlDetalle, "SUBCODIGO").SetAsInteger(s.Subcodigo);
        Campo(CdsControlDetalle, "CLASE").SetAsInteger(s.Clase);
        Campo(CdsControlDetalle, "TEXTO").SetAsString(s.Texto);
        // The pending balance becomes the line's quantity. It is the limit for this delivery, and
        // Grabar stores it as CANTIDAD, the value by which SaldosEntrega recognises the row next
        // time.
        Campo(CdsControlDetalle, "CANTIDAD").SetAsFloat(s.Saldo);
        Campo(CdsControlDetalle, "ENTREGADA").SetAsFloat(0);
        p.ParamByName(QStringLiteral("CODIGO")).SetInteger(s.Codigo);
        p.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(s.Subcodigo);
        p.ExecQuery();
        // A product missing from the station file keeps its line, without barcode and reference.
        if (!p.Eof()) {
            Campo(CdsControlDetalle, "CODIGO_BARRAS").SetAsString(p.FieldAt(0).AsString());
            Campo(CdsControlDetalle, "REFERENCIA").SetAsString(p.FieldAt(1).AsString());
        }
        p.Close();
        CdsControlDetalle.Post();
    }
    CdsControlDetalle.First();
    if (CdsControlDetalle.RecordCount() == 0) {
        Avisar(kFacturaSinPendientes, mtInformation);
        return false;
    }
    return true;
}

// Writes the delivery in one transaction: header and lines are stored together or not at all. hoy
// dates later deliveries only; a delivery made with the sale takes the sale's date.
void TControlEntregas::Grabar(const QDate& hoy) {
    // Posts a quantity still being edited, so the loop below reads it.
    if (CdsControlDetalle.State() != dsBrowse)
        CdsControlDetalle.Post();
    fb::Transaction tr(DMPrincipal->IBDtbAdmin, fb::Transaction::Modo::LecturaConfirmada, 5);
    tr.StartTransaction();
    // Any exception before the commit undoes everything through this guard. After Commit the
    // transaction is no longer active and the guard does nothing.
    auto deshacer = qScopeGuard([&tr] {
        if (tr.InTransaction())
            tr.Rollback();
    });
    fb::Query q(DMPrincipal->IBDtbAdmin, tr);
    const TDataSet& m = CdsControlMaestro;
    const QString numero = Texto(m, "NUMERO_FACTURA");
    // The header is written once, with the sale. Later deliveries only add lines under it.
    if (ModoEntrega == 0) {
        q.SetSQL(
            QStringLiteral("INSERT INTO ENTREGASM (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, FECHA, CLIENTE, CAJA, "
                           "TURNO, USUARIO) VALUES (:ALMACEN, :NUMERO, :TIPO, :FECHA, :CLIENTE, :CAJA, :TURNO, "
                           ":USUARIO)"));
        q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(DatosAlmacen.Codigo);
        q.ParamByName(QStringLiteral("NUMERO")).SetString(numero);
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(m.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger());
        q.ParamByName(QStringLiteral("FECHA")) = m.FieldByName(QStringLiteral("FECHA")).Value();
        q.ParamByName(QStringLiteral("CLIENTE")).SetString(Texto(m, "CLIENTE"));
        for (const char* n : {"CAJA", "TURNO", "USUARIO"})
            q.ParamByName(QString::fromLatin1(n)).SetInteger(m.FieldByName(QString::fromLatin1(n)).AsInteger());
        q.ExecQuery();
    }
    fb::Query mayor(DMPrincipal->IBDtbAdmin, tr);
    mayor.SetSQL(
        QStringLiteral("SELECT MAX(CONSECUTIVO) FROM ENTREGASD WHERE ALMACEN = :ALMACEN AND "
                       "NUMERO_FACTURA = :NUMERO AND TIPO_FACTURA = :TIPO"));
    q.SetSQL(QStringLiteral(
        "INSERT INTO ENTREGASD (ALMACEN, NUMERO_FACTURA, TIPO_FACTURA, CONSECUTIVO, FECHA_ENTREGA, CODIGO_CONCEPTO, "
        "SUBCODIGO, CLASE_CONCEPTO, TEXTO, CLASIFICACION, CANTIDAD, CANTIDAD_ENTREGADA, SALDO) VALUES (:ALMACEN, "
        ":NUMERO, :TIPO, :CONSECUTIVO, :FECHA, :CODIGO, :SUBCODIGO, :CLASE, :TEXTO, :CLASIFICACION, :CANTIDAD, "
        ":ENTREGADA, :SALDO)"));
    TClientDataSet& d = CdsControlDetalle;
    int consecutivo = 0;
    // Every line gets a row, even with nothing delivered. That is harmless to the balance: a later
    // row of 6 with 0 delivered replaces 6 by 6.
    for (d.First(); !d.Eof(); d.Next()) {
        const int tipo = Campo(d, "TIPO_FACTURA").AsInteger();
        if (ModoEntrega == 0) {
            ++consecutivo;
        } else {
            // Later rows must number after the stored ones, as SaldosEntrega replays by
            // CONSECUTIVO. The query runs in the same transaction, so it sees the row just
            // inserted for the previous line: after 3 stored rows, two lines get 4 and 5.
            mayor.ParamByName(QStringLiteral("ALMACEN")).SetInteger(DatosAlmacen.Codigo);
            mayor.ParamByName(QStringLiteral("NUMERO")).SetString(numero);
            mayor.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
            mayor.ExecQuery();
            consecutivo = mayor.FieldAt(0).AsInteger() + 1;
            mayor.Close();
        }
        const double cantidad = Fijo4(Real(d, "CANTIDAD"));
        const double entregada = Fijo4(Real(d, "ENTREGADA"));
        q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(DatosAlmacen.Codigo);
        q.ParamByName(QStringLiteral("NUMERO")).SetString(numero);
        q.ParamByName(QStringLiteral("TIPO")).SetInteger(tipo);
        q.ParamByName(QStringLiteral("CONSECUTIVO")).SetInteger(consecutivo);
        if (ModoEntrega == 0)
            q.ParamByName(QStringLiteral("FECHA")) = m.FieldByName(QStringLiteral("FECHA")).Value();
        else
            q.ParamByName(QStringLiteral("FECHA")).SetDate(hoy);
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(Campo(d, "CODIGO_CONCEPTO").AsInteger());
        q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(Campo(d, "SUBCODIGO").AsInteger());
        q.ParamByName(QStringLiteral("CLASE")).SetInteger(Campo(d, "CLASE").AsInteger());
        q.ParamByName(QStringLiteral("TEXTO")).SetString(Texto(d, "TEXTO").left(256));
        // The empty CLASIFICACION is what marks a later delivery for SaldosEntrega. Filling it in
        // would make the row count as another sale line and inflate the balance.
        q.ParamByName(QStringLiteral("CLASIFICACION"))
            .SetString(ModoEntrega == 0 ? Texto(d, "CLASIFICACION").left(40) : QString());
        q.ParamByName(QStringLiteral("CANTIDAD")).SetDouble(cantidad);
        q.ParamByName(QStringLiteral("ENTREGADA")).SetDouble(entregada);
        // Stored for the record; CargarFactura does not read it back but recomputes the balance
        // from CANTIDAD and CANTIDAD_ENTREGADA.
        q.ParamByName(QStringLiteral("SALDO")).SetDouble(Fijo4(cantidad - entregada));
        q.ExecQuery();
    }
    tr.Commit();
}

// Works out what remains after this delivery, for example 6 less 2 gives 4, and hands each line to
// the receipt's print detail. The line is posted first, so the new balance is in the record when
// LlenarImpDetalleCen gets the dataset. The cursor ends past the last line.
void TControlEntregas::PrepararRecibo() {
    TClientDataSet& d = CdsControlDetalle;
    for (d.First(); !d.Eof(); d.Next()) {
        d.Edit();
        Campo(d, "NUEVO_SALDO").SetAsFloat(Fijo4(Real(d, "CANTIDAD") - Real(d, "ENTREGADA")));
        d.Post();
        LlenarImpDetalleCen(*DMPrincipal, d, QStringLiteral("S"));
    }
}
