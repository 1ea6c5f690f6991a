/*
 * Links an inventory document to its entry in the supplier ledger, CUADERNO_PROVEEDORES. A row is
 * either built by NuevaFilaCuaderno or read by FilaVinculada, and its Existente flag then decides
 * whether GrabarCuaderno inserts or updates. VinculosCuaderno counts a document's entries, and
 * VinculosDocumento and EliminarVinculos list them and delete the marked ones. Everything runs in
 * the transaction received and nothing here commits, so the caller decides whether the changes
 * stay.
 */
#include "backoffice/inventory/CuadernoProveedores.h"

namespace {

// Date-only values are bound as timestamps at 00:00, so the equality test on DOP_FECHA finds what
// an earlier save stored.
QDateTime Medianoche(const QDate& fecha) { return QDateTime(fecha, QTime(0, 0)); }

// Store, timestamp and supplier together are what GrabarCuaderno uses to single out a ledger row,
// so a new row must not share all three with another.
bool ClaveOcupada(fb::Transaction& tr, int almacen, const QDateTime& fecha, const QString& proveedor) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT COUNT(*) NREGISTROS FROM CUADERNO_PROVEEDORES WHERE ALMACEN =:ALMACEN AND "
                               "FECHA =:FECHA AND PROVEEDOR =:PROVEEDOR"));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("FECHA")).SetDateTime(fecha);
    q.ParamByName(QStringLiteral("PROVEEDOR")).SetString(proveedor);
    q.ExecQuery();
    return q.FieldByName(QStringLiteral("NREGISTROS")).AsInteger() > 0;
}

// The net amount goes to one side only and the other is set to zero: 100000 plus 19000 of IVA
// gives a debit of 119000 for an entry, or a credit of 119000 otherwise. Both FilaVinculada and
// NuevaFilaCuaderno pass through here, so the two kinds of row follow the same rule.
void Valores(TFilaCuaderno& f, const TDocumentoCuaderno& d) {
    f.ValorAntesIva = d.ValorAntesIva;
    f.Iva = d.Iva;
    const Moneda neto = d.ValorAntesIva + d.Iva;
    f.Debito = d.Entrada ? neto : Moneda();
    f.Credito = d.Entrada ? Moneda() : neto;
}

}  // namespace

QString MensajeVinculosVarios(const QString& documento) {
    return QStringLiteral("El documento '") + documento +
           QStringLiteral(
               "' se encuentra vinculado varias veces en el cuaderno proveedores. Deberia estar vinculado "
               "una sola vez.\r\nPor favor elimine las asociaciones con las que no debe estar vinculado el "
               "documento.");
}

// Fecha takes the current moment because it is part of the row's key, while the document's own
// date goes to FechaMovimiento. The supplier and the supplier's document type and number are not
// filled in here; they have to be set before GrabarCuaderno, which binds them as they are.
TFilaCuaderno NuevaFilaCuaderno(const TDocumentoCuaderno& d, const QDateTime& ahora, const QDate& hoy) {
    TFilaCuaderno f;
    f.Almacen = d.Almacen;
    f.Fecha = ahora;
    f.DocumentoOrigen = d.Documento;
    f.FechaVence = hoy;
    f.Usuario = d.Usuario;
    f.FechaMovimiento = d.Fecha;
    Valores(f, d);
    return f;
}

// Counts across all stores and suppliers, since only the document number is compared. More than
// one is the case MensajeVinculosVarios describes.
int VinculosCuaderno(fb::Transaction& tr, const QString& documento) {
    fb::Query q(
        tr.DB(), tr,
        QStringLiteral("SELECT COUNT(*) NREGISTROS FROM CUADERNO_PROVEEDORES WHERE DOCUMENTO_ORIGEN =:DOCUMENTO"));
    q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(documento);
    q.ExecQuery();
    return int(q.FieldByName(QStringLiteral("NREGISTROS")).AsInteger());
}

// Reads one row without any ordering, so the result is only well defined when the document has a
// single link. The amounts are not read from the ledger but worked out again from d, and the due
// date is set to hoy, so saving the row replaces the stored values with these.
TFilaCuaderno FilaVinculada(fb::Transaction& tr, const TDocumentoCuaderno& d, const QDate& hoy) {
    fb::Query q(
        tr.DB(), tr,
        QStringLiteral("SELECT ALMACEN, PROVEEDOR, FECHA, DOCUMENTO_ORIGEN, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, "
                       "USUARIO, FECHA_MOVIMIENTO FROM CUADERNO_PROVEEDORES WHERE DOCUMENTO_ORIGEN =:DOCUMENTO"));
    q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(d.Documento);
    q.ExecQuery();
    TFilaCuaderno f;
    // With no link the row goes back without Existente being set, which is how the caller can
    // tell.
    if (q.Eof())
        return f;
    f.Almacen = int(q.FieldByName(QStringLiteral("ALMACEN")).AsInteger());
    f.Proveedor = q.FieldByName(QStringLiteral("PROVEEDOR")).AsString().trimmed();
    f.Fecha = q.FieldByName(QStringLiteral("FECHA")).AsDateTime();
    f.DocumentoOrigen = q.FieldByName(QStringLiteral("DOCUMENTO_ORIGEN")).AsString();
    f.TipoDocumento = q.FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsString().trimmed();
    f.NumeroDocumento = q.FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsString().trimmed();
    f.Usuario = int(q.FieldByName(QStringLiteral("USUARIO")).AsInteger());
    f.FechaMovimiento = q.FieldByName(QStringLiteral("FECHA_MOVIMIENTO")).AsDate();
    f.FechaVence = hoy;
    f.Existente = true;
    // The key as read is kept apart from the editable fields: the supplier may be changed before
    // saving, and the update still has to find the old row.
    f.ProveedorLeido = f.Proveedor;
    f.FechaLeida = f.Fecha;
    Valores(f, d);
    return f;
}

void GrabarCuaderno(fb::Transaction& tr, TFilaCuaderno& f, const QDate& fechaDocumento) {
    // A new row whose key is taken moves forward one millisecond at a time: if .250 and .251 are
    // in use for that store and supplier, it is stored at .252. As f is a reference, the caller
    // sees the final Fecha. An existing row skips this, since it would find its own key occupied.
    if (!f.Existente)
        while (ClaveOcupada(tr, f.Almacen, f.Fecha, f.Proveedor))
            f.Fecha = f.Fecha.addMSecs(1);
    // The update leaves FECHA, USUARIO, FECHA_MOVIMIENTO and DOCUMENTO_ORIGEN as first stored. In
    // it PROVEEDOR is the new value and PROVEEDOR_LEIDO the one searched for.
    fb::Query q(
        tr.DB(), tr,
        f.Existente
            ? QStringLiteral("UPDATE CUADERNO_PROVEEDORES SET PROVEEDOR =:PROVEEDOR, FECHA_VENCE =:FECHA_VENCE, "
                             "TIPO_DOCUMENTO =:TIPO_DOCUMENTO, NUMERO_DOCUMENTO =:NUMERO_DOCUMENTO, VALOR_ANTES_IVA "
                             "=:VALOR_ANTES_IVA, IVA =:IVA, DEBITO =:DEBITO, CREDITO =:CREDITO WHERE ALMACEN =:ALMACEN "
                             "AND FECHA =:FECHA AND PROVEEDOR =:PROVEEDOR_LEIDO")
            : QStringLiteral(
                  "INSERT INTO CUADERNO_PROVEEDORES (ALMACEN, PROVEEDOR, FECHA, DOCUMENTO_ORIGEN, FECHA_VENCE, "
                  "TIPO_DOCUMENTO, NUMERO_DOCUMENTO, VALOR_ANTES_IVA, IVA, DEBITO, CREDITO, USUARIO, "
                  "FECHA_MOVIMIENTO) VALUES (:ALMACEN, :PROVEEDOR, :FECHA, :DOCUMENTO_ORIGEN, :FECHA_VENCE, "
                  ":TIPO_DOCUMENTO, :NUMERO_DOCUMENTO, :VALOR_ANTES_IVA, :IVA, :DEBITO, :CREDITO, :USUARIO, "
                  ":FECHA_MOVIMIENTO)"));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(f.Almacen);
    q.ParamByName(QStringLiteral("PROVEEDOR")).SetString(f.Proveedor);
    // For an update this parameter belongs to the WHERE clause, so it must be the timestamp read
    // from the table, whatever f.Fecha holds by now.
    q.ParamByName(QStringLiteral("FECHA")).SetDateTime(f.Existente ? f.FechaLeida : f.Fecha);
    q.ParamByName(QStringLiteral("FECHA_VENCE")).SetDateTime(Medianoche(f.FechaVence));
    q.ParamByName(QStringLiteral("TIPO_DOCUMENTO")).SetString(f.TipoDocumento);
    q.ParamByName(QStringLiteral("NUMERO_DOCUMENTO")).SetString(f.NumeroDocumento);
    q.ParamByName(QStringLiteral("VALOR_ANTES_IVA")).SetMoneda(f.ValorAntesIva);
    q.ParamByName(QStringLiteral("IVA")).SetMoneda(f.Iva);
    q.ParamByName(QStringLiteral("DEBITO")).SetMoneda(f.Debito);
    q.ParamByName(QStringLiteral("CREDITO")).SetMoneda(f.Credito);
    // Each branch binds the parameters that appear in its own statement only; a column added to
    // one of the statements needs its binding on the matching side.
    if (f.Existente) {
        q.ParamByName(QStringLiteral("PROVEEDOR_LEIDO")).SetString(f.ProveedorLeido);
    } else {
        q.ParamByName(QStringLiteral("DOCUMENTO_ORIGEN")).SetString(f.DocumentoOrigen);
        q.ParamByName(QStringLiteral("USUARIO")).SetInteger(f.Usuario);
        q.ParamByName(QStringLiteral("FECHA_MOVIMIENTO")).SetDateTime(Medianoche(f.FechaMovimiento));
    }
    q.ExecQuery();

    // The ledger row is followed by its record in DOCUMENTO_PROVEEDOR, looked up by document and
    // date, whatever the supplier. Saving the same document again therefore does not add a second
    // one.
    fb::Query existe(tr.DB(), tr,
                     QStringLiteral("SELECT COUNT(*) NREGISTROS FROM DOCUMENTO_PROVEEDOR WHERE DOP_DOCUMENTO "
                                    "=:DOCUMENTO AND DOP_FECHA =:FECHA"));
    existe.ParamByName(QStringLiteral("DOCUMENTO")).SetString(f.DocumentoOrigen);
    existe.ParamByName(QStringLiteral("FECHA")).SetDateTime(Medianoche(fechaDocumento));
    existe.ExecQuery();
    if (existe.FieldByName(QStringLiteral("NREGISTROS")).AsInteger() > 0)
        return;
    fb::Query vinculo(tr.DB(), tr,
                      QStringLiteral("INSERT INTO DOCUMENTO_PROVEEDOR(DOP_DOCUMENTO, DOP_FECHA, DOP_PROVEEDOR) "
                                     "VALUES(:DOCUMENTO, :FECHA, :PROVEEDOR)"));
    vinculo.ParamByName(QStringLiteral("DOCUMENTO")).SetString(f.DocumentoOrigen);
    vinculo.ParamByName(QStringLiteral("FECHA")).SetDateTime(Medianoche(fechaDocumento));
    vinculo.ParamByName(QStringLiteral("PROVEEDOR")).SetString(f.Proveedor);
    vinculo.ExecQuery();
}

// The inner join drops entries whose supplier is not in PROVEEDOR, so this list can be shorter
// than the count from VinculosCuaderno.
QList<TVinculoCuaderno> VinculosDocumento(fb::Transaction& tr, const QString& documento) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT CP.FECHA, CP.DOCUMENTO_ORIGEN, CP.FECHA_VENCE, CP.TIPO_DOCUMENTO, "
                               "CP.NUMERO_DOCUMENTO, CP.PROVEEDOR, PR.NOMBRE, CP.DEBITO, CP.CREDITO, CP.USUARIO "
                               "FROM CUADERNO_PROVEEDORES CP INNER JOIN PROVEEDOR PR ON (CP.PROVEEDOR = "
                               "PR.IDENTIFICACION) WHERE CP.DOCUMENTO_ORIGEN =:DOCUMENTO ORDER BY CP.FECHA"));
    q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(documento);
    q.ExecQuery();
    QList<TVinculoCuaderno> r;
    for (; !q.Eof(); q.Next()) {
        TVinculoCuaderno v;
        v.Fecha = q.FieldByName(QStringLiteral("FECHA")).AsDateTime();
        v.DocumentoOrigen = q.FieldByName(QStringLiteral("DOCUMENTO_ORIGEN")).AsString();
        v.FechaVence = q.FieldByName(QStringLiteral("FECHA_VENCE")).AsDate();
        v.TipoDocumento = q.FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsString().trimmed();
        v.NumeroDocumento = q.FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsString().trimmed();
        // Left untrimmed, unlike its neighbours, because EliminarVinculos sends it back as part of
        // the row's key.
        v.Proveedor = q.FieldByName(QStringLiteral("PROVEEDOR")).AsString();
        v.NombreProveedor = q.FieldByName(QStringLiteral("NOMBRE")).AsString().trimmed();
        const Moneda debito = q.FieldByName(QStringLiteral("DEBITO")).AsMoneda();
        // Shows whichever side carries the amount: a debit of 119000 is taken as it is, and a
        // debit of zero falls back to the credit.
        v.Valor = debito > Moneda() ? debito : q.FieldByName(QStringLiteral("CREDITO")).AsMoneda();
        // Kept as a variant so that the value goes back into the delete's parameter in the form it
        // was read.
        v.Usuario = q.FieldByName(QStringLiteral("USUARIO")).AsVariant();
        r << v;
    }
    return r;
}

// One statement serves every marked link, with all four parameters bound again on each turn. The
// result adds up the rows actually deleted, so a link that is already gone counts 0 and the total
// can be below the number marked.
int EliminarVinculos(fb::Transaction& tr, const QList<TVinculoCuaderno>& vinculos) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("DELETE FROM CUADERNO_PROVEEDORES WHERE PROVEEDOR =:PROVEEDOR AND FECHA =:FECHA AND "
                               "USUARIO =:USUARIO AND DOCUMENTO_ORIGEN =:DOCUMENTO"));
    int borrados = 0;
    for (const TVinculoCuaderno& v : vinculos) {
        if (!v.Eliminar)
            continue;
        q.ParamByName(QStringLiteral("PROVEEDOR")).SetString(v.Proveedor);
        q.ParamByName(QStringLiteral("FECHA")).SetDateTime(v.Fecha);
        q.ParamByName(QStringLiteral("USUARIO")) = v.Usuario;
        q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(v.DocumentoOrigen);
        q.ExecQuery();
        borrados += q.RowsAffected();
    }
    return borrados;
}

// Looks for the supplier's document type and number in the whole ledger, without regard to
// supplier or store, so a match under another supplier also gives true.
bool DocumentoProveedorDigitado(fb::Transaction& tr, const QString& tipo, const QString& numero) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT COUNT(*) EXISTE FROM CUADERNO_PROVEEDORES WHERE TIPO_DOCUMENTO =:TIPO AND "
                               "NUMERO_DOCUMENTO =:NUMERO"));
    q.ParamByName(QStringLiteral("TIPO")).SetString(tipo);
    q.ParamByName(QStringLiteral("NUMERO")).SetString(numero);
    q.ExecQuery();
    return q.FieldByName(QStringLiteral("EXISTE")).AsInteger() > 0;
}

bool ProveedorExiste(fb::Transaction& tr, const QString& identificacion) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT IDENTIFICACION FROM PROVEEDOR WHERE IDENTIFICACION =:IDENTIFICACION"));
    q.ParamByName(QStringLiteral("IDENTIFICACION")).SetString(identificacion);
    q.ExecQuery();
    // The row's presence is the answer; no column is read, and an empty result set is at its end
    // straight away.
    return !q.Eof();
}
