/*
 * Holds the statements behind a store's settings: its account rows per payment means, the count of
 * products in negative stock, the log row of the stock control and a change of tax rate. The three
 * account routines share ALMACENXMODALIDAD_PAGO: insertion fills missing rows with '0', an update
 * may leave an empty text, and the deletion looks for that empty text, so it belongs after the
 * updates. Nothing is committed here; each routine works on the transaction it is given.
 */
#include "backoffice/catalogs/Almacenes.h"

// NOT EXISTS lets this run again on a store that already has rows: with five payment codes and
// three rows stored it adds two, and a second call adds none.
int InsertarCuentasMediosPago(fb::Transaction& tr, int almacen) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("INSERT INTO ALMACENXMODALIDAD_PAGO (ALMACEN, MODALIDAD_PAGO, CUENTA_CONTABLE, "
                               "CUENTA_CONTABLE_NIIF) SELECT :ALMACEN, M.CODIGO, '0', '0' FROM MODALIDAD_PAGO M "
                               "WHERE NOT EXISTS (SELECT 1 FROM ALMACENXMODALIDAD_PAGO A WHERE A.ALMACEN = :ALMACEN "
                               "AND A.MODALIDAD_PAGO = M.CODIGO)"));
    q.ParamByName(QStringLiteral("ALMACEN")) = almacen;
    q.ExecQuery();
    return int(q.RowsAffected());
}

void ActualizarCuentasMedioPago(fb::Transaction& tr, int almacen, int modalidad, const QString& cuenta,
                                const QString& cuentaNiif) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("UPDATE ALMACENXMODALIDAD_PAGO SET CUENTA_CONTABLE = :CUENTA, CUENTA_CONTABLE_NIIF = "
                               ":CUENTA_NIIF WHERE ALMACEN = :ALMACEN AND MODALIDAD_PAGO = :MODALIDAD"));
    q.ParamByName(QStringLiteral("CUENTA")) = cuenta.trimmed();
    q.ParamByName(QStringLiteral("CUENTA_NIIF")) = cuentaNiif.trimmed();
    q.ParamByName(QStringLiteral("ALMACEN")) = almacen;
    q.ParamByName(QStringLiteral("MODALIDAD")) = modalidad;
    q.ExecQuery();
}

void BorrarCuentasMediosPagoVacias(fb::Transaction& tr, int almacen) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("DELETE FROM ALMACENXMODALIDAD_PAGO WHERE ALMACEN = :ALMACEN AND CUENTA_CONTABLE = ''"));
    q.ParamByName(QStringLiteral("ALMACEN")) = almacen;
    q.ExecQuery();
}

int ProductosEnNegativo(fb::Transaction& tr, const QDate& fecha) {
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT ENNEGATIVO FROM PRODUCTO_EXISTENCIAS(:FECHA)"));
    q.ParamByName(QStringLiteral("FECHA")).SetDate(fecha);
    q.ExecQuery();
    // No row from the procedure counts as zero products.
    const int n = q.Eof() ? 0 : q.FieldByName(QStringLiteral("ENNEGATIVO")).AsInteger();
    q.Close();
    return n;
}

void RegistrarControlExistencias(fb::Transaction& tr, int usuario, const QDateTime& momento) {
    // MAX over an empty table still gives one row, holding null, which reads as 0, so the first
    // code is 1; a highest code of 41 gives 42.
    fb::Query maximo(tr.DB(), tr, QStringLiteral("SELECT MAX(BIE_CODIGO) CODIGO FROM BITACORA_EXISTENCIAS"));
    maximo.ExecQuery();
    const qint64 codigo = (maximo.Eof() ? 0 : maximo.FieldAt(0).AsInt64()) + 1;
    maximo.Close();
    fb::Query q(tr.DB(), tr,
                QStringLiteral("INSERT INTO BITACORA_EXISTENCIAS (BIE_CODIGO, BIE_FECHA, BIE_MOTIVO, BIE_USUARIO, "
                               "BIE_OPERACION) VALUES (:CODIGO, :FECHA, :MOTIVO, :USUARIO, 'A')"));
    q.ParamByName(QStringLiteral("CODIGO")) = codigo;
    q.ParamByName(QStringLiteral("FECHA")) = momento;
    q.ParamByName(QStringLiteral("MOTIVO")) = kMotivoControlExistencias;
    q.ParamByName(QStringLiteral("USUARIO")) = usuario;
    q.ExecQuery();
}

bool ActualizarTarifaAutorretencion(fb::Transaction& tr, double anterior, double nueva) {
    // The old rate serves only to find one code; the update then goes by IMP_CODIGO. Without a
    // match the function returns before writing anything.
    fb::Query buscar(tr.DB(), tr,
                     QStringLiteral("SELECT FIRST 1 IMP_CODIGO FROM IMPUESTOS WHERE IMP_TIPOIMP = 4 AND IMP_TARIFA = "
                                    ":TARIFA"));
    buscar.ParamByName(QStringLiteral("TARIFA")) = anterior;
    buscar.ExecQuery();
    if (buscar.Eof())
        return false;
    const qint64 codigo = buscar.FieldAt(0).AsInt64();
    buscar.Close();
    fb::Query q(tr.DB(), tr, QStringLiteral("UPDATE IMPUESTOS SET IMP_TARIFA = :TARIFA WHERE IMP_CODIGO = :CODIGO"));
    q.ParamByName(QStringLiteral("TARIFA")) = nueva;
    q.ParamByName(QStringLiteral("CODIGO")) = codigo;
    q.ExecQuery();
    return true;
}
