/*
 * Lists the cheques through a table tied to the screen's transaction and changes one field of one
 * cheque at a time. The constructor sets up the reading condition, the order and the calculated
 * columns; Abrir loads the bank and user names those columns look up, and only then opens the
 * table. Filtrar changes the filter without reading the names again. Both changes pass through
 * Escribir, which posts and commits.
 */
#include "backoffice/reports/ControlCheques.h"

// The empty result also serves as the test for an unknown state in FiltroCheques and
// CambiarEstado.
QString NombreEstadoCheque(const QString& estado) {
    const QString e = estado.trimmed();
    if (e == kChequePorConsignar)
        return QStringLiteral("Por Consignar");
    if (e == kChequeDevuelto)
        return QStringLiteral("Devuelto");
    if (e == kChequeIncobrable)
        return QStringLiteral("Incobrable");
    if (e == kChequePago)
        return QStringLiteral("Pago");
    return {};
}

QString FiltroCheques(const QString& estado) {
    if (estado.isEmpty())
        return QStringLiteral("(MODALIDAD_PAGO=4)");
    // The state is placed in the filter text as it comes, so it is checked first.
    if (NombreEstadoCheque(estado).isEmpty())
        throw plataforma::Error(QStringLiteral("El estado de cheque \"%1\" no es válido.").arg(estado));
    return QStringLiteral("(MODALIDAD_PAGO=4) AND (ESTADO_CHEQUE = '%1' )").arg(estado);
}

TControlCheques::TControlCheques(TTransaccionPantalla& datos)
    : datos_(datos),
      tabla_(std::make_unique<TTablaBD>(datos.Transaccion(), QStringLiteral("MOVIMIENTO_MODPAGOS"))) {
    TTablaBD& t = *tabla_;
    t.Name = QStringLiteral("TblCheques");
    // Only the cheques are read: the other payments never pass the filter.
    t.SetCondicionLectura(QStringLiteral("MODALIDAD_PAGO = 4"));
    t.SetIndexFieldNames(QStringLiteral("FECHA_CONSIGNACION;ALMACEN;NUMERO_FACTURA;ITEM"));
    for (const char* c : {"cBanco", "cNombreAutoriza", "cApellidoAutoriza", "cFullNombreAutoriza"})
        t.AddField(QLatin1String(c), datos::ftString, 120, datos::fkCalculated);
    t.AddField(QStringLiteral("cNombreEstadoCheque"), datos::ftString, 20, datos::fkCalculated);
    // The handler captures this, so the object must stay at the same address while its table
    // lives.
    t.OnCalcFields = [this](datos::TDataSet& ds) {
        const auto banco = bancos_.find(ds.FieldByName(QStringLiteral("ENTIDAD")).AsLargeInt());
        ds.FieldByName(QStringLiteral("cBanco")).SetAsString(banco == bancos_.end() ? QString() : banco->second);
        const auto usuario = usuarios_.find(ds.FieldByName(QStringLiteral("AUTORIZADOPOR")).AsLargeInt());
        // An unknown user leaves all three names empty; the full name is tested apart so that it
        // is not a lone space.
        const auto [nombres, apellidos] = usuario == usuarios_.end() ? std::pair<QString, QString>() : usuario->second;
        ds.FieldByName(QStringLiteral("cNombreAutoriza")).SetAsString(nombres);
        ds.FieldByName(QStringLiteral("cApellidoAutoriza")).SetAsString(apellidos);
        ds.FieldByName(QStringLiteral("cFullNombreAutoriza"))
            .SetAsString(usuario == usuarios_.end() ? QString() : nombres + u' ' + apellidos);
        ds.FieldByName(QStringLiteral("cNombreEstadoCheque"))
            .SetAsString(NombreEstadoCheque(ds.FieldByName(QStringLiteral("ESTADO_CHEQUE")).AsString()));
    };
}

void TControlCheques::Abrir() {
    fb::Transaction& tr = datos_.Transaccion();
    bancos_.clear();
    usuarios_.clear();
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM ENTIDAD"));
    for (q.ExecQuery(); !q.Eof(); q.Next())
        bancos_[q.FieldAt(0).AsInt64()] = q.FieldAt(1).AsString().trimmed();
    q.SetSQL(QStringLiteral("SELECT CODIGO, NOMBRES, APELLIDOS FROM USUARIO"));
    for (q.ExecQuery(); !q.Eof(); q.Next())
        usuarios_[q.FieldAt(0).AsInt64()] = {q.FieldAt(1).AsString().trimmed(), q.FieldAt(2).AsString().trimmed()};
    q.Close();
    // estado_ starts at kChequePorConsignar and then follows Filtrar, so opening again keeps the
    // last state chosen.
    tabla_->SetFilter(FiltroCheques(estado_));
    tabla_->SetFiltered(true);
    if (tabla_->Active())
        tabla_->Refrescar();
    else
        tabla_->Open();
}

void TControlCheques::Filtrar(const QString& estado) {
    tabla_->SetFilter(FiltroCheques(estado));
    tabla_->SetFiltered(true);
    // Stored last: if FiltroCheques throws, the old filter and the old state both remain.
    estado_ = estado;
}

// fila counts from 0 among the rows that pass the filter, not among all the cheques.
bool TControlCheques::Escribir(int fila, const QString& campo, const QString& valor) {
    TTablaBD& t = *tabla_;
    if (!t.Active() || fila < 0 || fila >= t.FilasVisibles())
        return false;
    t.IrAFila(fila);
    t.Edit();
    t.FieldByName(campo).SetAsString(valor);
    // A refused write is cancelled so the row does not stay in edit mode, and nothing is
    // committed.
    if (!t.Grabar()) {
        t.Cancel();
        return false;
    }
    datos_.Confirmar();
    return true;
}

// The state is validated before Escribir runs, so an unknown one never touches the row.
bool TControlCheques::CambiarEstado(int fila, const QString& estado) {
    if (NombreEstadoCheque(estado).isEmpty() || !Escribir(fila, QStringLiteral("ESTADO_CHEQUE"), estado))
        return false;
    tabla_->Refrescar();
    return true;
}

// The list is not read again, since the note takes part in neither the filter nor the order.
bool TControlCheques::CambiarObservacion(int fila, const QString& observacion) {
    return Escribir(fila, QStringLiteral("OBSERVACION"), observacion.left(100));
}
