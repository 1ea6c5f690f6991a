/*
 * Compares the money a shift should have in the till with what the cashier counted, stores the
 * result and prints its voucher. The inputs (store, cashier, till, shift, date, layout) must be
 * set before Abrir, which reads the shift, fills CdsArqueo with one row per payment means and its
 * expected amount, and lays any stored audit over it. The count by denomination lives in
 * cantidades_, and its total feeds the row of payment means 1. Confirmar prepares the voucher's
 * sets and then saves; ImprimirArqueo fills and prints them and needs that preparation. Database
 * work goes through tr_, which may belong to the opener.
 */
#include "common/caja/ArqueoCaja.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/ParTransaccion.h"
#include "platform/Reloj.h"
#include "platform/TeclasVirtuales.h"
#include "printing/UntImpresorFormas.h"
#include "printing/UntPsDMImpresion.h"

#include <QScopeGuard>

using namespace datos;

namespace {

const QString kEncaja = QStringLiteral("ENCAJA");
const QString kArqueo = QStringLiteral("ARQUEO");
const QString kModalidad = QStringLiteral("MODALIDAD_PAGO");

// The payment-means set's variables; the audit row takes 7, 12, 17, 21 and
// 200 to 237 but these.
bool EsVariableModalidad(int v) { return v == 227 || v == 228 || v == 229 || v == 232; }
bool EsVariableArqueo(int v) {
    return v == 7 || v == 12 || v == 17 || v == 21 || (v >= 200 && v <= 237 && !EsVariableModalidad(v));
}

// A layout defines fields just for the variables it uses; one that is absent is passed over, so
// LlenarImpresion can offer every value without asking which the layout holds.
void PonerTexto(TClientDataSet& ds, int variable, const QString& valor) {
    if (TField* f = ds.FindField(QString::number(variable)))
        f->SetAsString(valor);
}

}  // namespace

TArqueoCaja::TArqueoCaja(fb::Database& db, fb::Transaction& tr) : db_(db), tr_(tr) {
    CdsArqueo.Name = QStringLiteral("CdsArqueo");
    CdsImpArqueo.Name = QStringLiteral("CdsImpArqueo");
    CdsImpModalidades.Name = QStringLiteral("CdsImpModalidades");
    CdsImpImpuestos.Name = QStringLiteral("CdsImpImpuestos");
    DefinirCdsArqueo();
}

TArqueoCaja::~TArqueoCaja() = default;

// Defines the columns once, from the constructor; Abrir creates the data set itself each time.
void TArqueoCaja::DefinirCdsArqueo() {
    CdsArqueo.AddField(kModalidad, ftInteger);
    CdsArqueo.AddField(QStringLiteral("NOMBRE"), ftString, 40).SetDisplayLabel(QStringLiteral("MODALIDAD DE PAGO"));
    CdsArqueo.AddField(kEncaja, ftCurrency).SetDisplayLabel(QStringLiteral("EN CAJA"));
    CdsArqueo.AddField(QStringLiteral("CAJASINBASE"), ftCurrency).SetDisplayLabel(QStringLiteral("CAJA SIN BASE"));
    CdsArqueo.AddField(kArqueo, ftCurrency);
    CdsArqueo.AddField(QStringLiteral("DIFERENCIA"), ftCurrency, 0, fkCalculated);
    for (const char* c : {"ENCAJA", "CAJASINBASE", "ARQUEO", "DIFERENCIA"})
        CdsArqueo.FieldByName(QString::fromLatin1(c)).SetDisplayFormat(kMascaraImporte);
    // Positive when money is missing: 100 000 expected and 98 000 counted give 2 000, and a
    // surplus comes out negative.
    CdsArqueo.OnCalcFields = [](TDataSet& ds) {
        ds.FieldByName(QStringLiteral("DIFERENCIA"))
            .SetAsCurrency(ds.FieldByName(kEncaja).AsCurrency() - ds.FieldByName(kArqueo).AsCurrency());
    };
    CdsArqueo.AddAggregate(QStringLiteral("TOTAL_ENCAJA"), QStringLiteral("SUM(ENCAJA)"));
    CdsArqueo.AddAggregate(QStringLiteral("TOTAL_ARQUEO"), QStringLiteral("SUM(ARQUEO)"));
    // Taken from the two stored columns, which gives the same result as adding up the calculated
    // DIFERENCIA of the rows.
    CdsArqueo.AddAggregate(QStringLiteral("TOTAL_DIFERENCIA"), QStringLiteral("SUM(ENCAJA)-SUM(ARQUEO)"));
    CdsArqueo.AddAggregate(QStringLiteral("TOTAL_SINBASE"), QStringLiteral("SUM(CAJASINBASE)"));
    CdsArqueo.SetAggregatesActive(true);
    CdsArqueo.AddIndex(QStringLiteral("IdxModalidad"), kModalidad);
    CdsArqueo.SetIndexName(QStringLiteral("IdxModalidad"));
}

// The day for which the shift's log row and the stored audit are read: the shift's own with
// UsarFecha, otherwise today.
QDate TArqueoCaja::DiaConsulta() const { return UsarFecha ? FechaTurno.date() : plataforma::Hoy(); }

// ---- Opening and closing --------------------------------------------------------

void TArqueoCaja::Abrir() {
    // A second opening on the same object must not keep the previous count or a voucher prepared
    // for it.
    cantidades_.fill(Moneda());
    preparada_ = false;
    if (!tr_.InTransaction()) {
        tr_.StartTransaction();
        // Remembers that this object started the transaction, so that Cerrar commits it. With
        // TransaccionPropia it is started if need be, but its end is left to the owner.
        iniciada_ = !TransaccionPropia;
    }

    // First column of the row with that code, trimmed; empty when the code does not exist.
    auto texto = [this](const QString& sql, qint32 codigo) {
        fb::Query q(db_, tr_, sql);
        q.ParamByName(QStringLiteral("codigo")).SetInteger(codigo);
        q.ExecQuery();
        return q.Eof() ? QString() : q.FieldAt(0).AsString().trimmed();
    };
    NombreCajero = texto(QStringLiteral(" select usuario from usuario where codigo = :codigo"), Cajero);
    NombreCaja = texto(QStringLiteral("select descripcion from caja where codigo = :codigo"), Caja);
    NombreTurno = texto(QStringLiteral("select nombre from turno where codigo = :codigo"), Turno);

    {
        fb::Query q(db_, tr_,
                    QStringLiteral("SELECT HORA_INICIO,HORA_FINAL,MONTO_INICIAL FROM BITACORA_TURNOS  WHERE ALMACEN = "
                                   ":ALMACEN AND FECHA = :FECHA AND USUARIO = :USUARIO AND  CAJA = :CAJA AND TURNO = "
                                   ":TURNO "));
        q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Almacen);
        q.ParamByName(QStringLiteral("FECHA")).SetDate(DiaConsulta());
        q.ParamByName(QStringLiteral("USUARIO")).SetInteger(Cajero);
        q.ParamByName(QStringLiteral("CAJA")).SetInteger(Caja);
        q.ParamByName(QStringLiteral("TURNO")).SetInteger(Turno);
        q.ExecQuery();
        // Without a log row for the shift the start is midnight and the base zero. Without a
        // stored end time the current time stands in, and horaFinalFija_ stays false so that
        // TextoHoraFinal asks the clock again at each call.
        HoraInicio = q.Eof() ? QTime(0, 0) : q.FieldByName(QStringLiteral("HORA_INICIO")).AsDateTime().time();
        horaFinalFija_ = !q.Eof() && !q.FieldByName(QStringLiteral("HORA_FINAL")).IsNull();
        HoraFinal = horaFinalFija_ ? q.FieldByName(QStringLiteral("HORA_FINAL")).AsDateTime().time()
                                   : plataforma::Ahora().time();
        Base = q.Eof() ? Moneda() : q.FieldByName(QStringLiteral("MONTO_INICIAL")).AsMoneda();
    }
    // Commits but keeps the transaction usable, as the queries below need it. Work the opener had
    // pending in tr_ is committed here as well.
    tr_.CommitRetaining();

    CdsArqueo.CreateDataSet();
    {
        // Credit is left out under both spellings of its description, and code 7 by its number;
        // neither gets a row, an expected amount or a count.
        fb::Query q(db_, tr_,
                    QStringLiteral("SELECT CODIGO,DESCRIPCION FROM MODALIDAD_PAGO WHERE (DESCRIPCION <> "
                                   "'Credito')and (DESCRIPCION <> 'Crédito') and codigo <> 7  ORDER BY CODIGO"));
        q.ExecQuery();
        for (; !q.Eof(); q.Next()) {
            const qint32 codigo = q.FieldAt(0).AsInteger();
            const Moneda enCaja =
                TotalArqueoModalidad(db_, tr_, Almacen, Turno, Caja, Cajero, codigo, FechaTurno.date());
            CdsArqueo.Append();
            CdsArqueo.FieldByName(kModalidad).SetAsInteger(codigo);
            CdsArqueo.FieldByName(QStringLiteral("NOMBRE")).SetAsString(q.FieldAt(1).AsString());
            CdsArqueo.FieldByName(kEncaja).SetAsCurrency(enCaja);
            // The base is part of the expected cash, so it is taken off for payment means 1 alone:
            // 350 000 expected with a base of 100 000 gives 250 000 without base. The other means
            // show the same amount in both columns.
            CdsArqueo.FieldByName(QStringLiteral("CAJASINBASE")).SetAsCurrency(codigo == 1 ? enCaja - Base : enCaja);
            CdsArqueo.FieldByName(kArqueo).SetAsCurrency(Moneda());
            CdsArqueo.Post();
            // The query is ordered by code, so after the loop this holds the highest code listed.
            ultimaModalidad_ = codigo;
        }
    }
    // Must follow the loop, as it locates the rows just added to put the stored amounts in them.
    LlenarDatosExistentes();
    CdsArqueo.First();
}

void TArqueoCaja::Cerrar() {
    // Commits just what Abrir started. Clearing the flag below makes a second call harmless to a
    // transaction begun later by someone else.
    if (iniciada_ && !TransaccionPropia && tr_.InTransaction())
        tr_.Commit();
    iniciada_ = false;
}

QString TArqueoCaja::TextoFecha() const { return FormatDateTime(QStringLiteral("dd-mmm-yyyy"), FechaTurno.date()); }
QString TArqueoCaja::TextoHoraInicio() const { return FormatDateTime(QStringLiteral("hh:mm:ss"), HoraInicio); }
QString TArqueoCaja::TextoHoraFinal() const {
    return FormatDateTime(QStringLiteral("hh:mm:ss"), horaFinalFija_ ? HoraFinal : plataforma::Ahora().time());
}
QString TArqueoCaja::TextoBase() const { return FormatFloat(QStringLiteral("$ 0,.00"), Base.ADouble()); }

// ---- The count --------------------------------------------------------------------

void TArqueoCaja::FijarCantidad(int posicion, Moneda cantidad) {
    // Positions count from 1 and the array from 0. A position out of range is ignored and leaves
    // the totals as they were.
    if (posicion < 1 || posicion > kDenominaciones)
        return;
    cantidades_[size_t(posicion - 1)] = cantidad;
    ActualizarTotales();
}

Moneda TArqueoCaja::Cantidad(int posicion) const {
    return posicion < 1 || posicion > kDenominaciones ? Moneda() : cantidades_[size_t(posicion - 1)];
}

// Pieces times face value. The face values are whole numbers, so they are multiplied by Escala
// before DesdeEscalado; without that the amount would be too small by that factor. Three pieces of
// a 2 000 denomination give 6 000. A position out of range is worth zero.
Moneda TArqueoCaja::Valor(int posicion) const {
    if (posicion < 1 || posicion > kDenominaciones)
        return {};
    return cantidades_[size_t(posicion - 1)] *
           Moneda::DesdeEscalado(kValoresDenominacion[size_t(posicion - 1)] * Moneda::Escala);
}

// Positions 1 to kUltimoBillete are notes and the rest coins; GrabarArqueo uses the same border to
// choose between classes B and M.
Moneda TArqueoCaja::TotalBilletes() const {
    Moneda t;
    for (int p = 1; p <= kUltimoBillete; ++p)
        t += Valor(p);
    return t;
}

Moneda TArqueoCaja::TotalMonedas() const {
    Moneda t;
    for (int p = kUltimoBillete + 1; p <= kDenominaciones; ++p)
        t += Valor(p);
    return t;
}

QString TArqueoCaja::TextoTotalEfectivo() const {
    return QStringLiteral("TOTAL EFECTIVO: $") + FormatearImporte(TotalEfectivo());
}

// Writes the counted cash into ARQUEO of payment means 1, replacing whatever was there. The
// bookmark returns the cursor to the row the user was on. Before Abrir there is no data set to
// update, and without a row for means 1 nothing is written.
void TArqueoCaja::ActualizarTotales() {
    if (!CdsArqueo.Active())
        return;
    const TBookmark marca = CdsArqueo.GetBookmark();
    if (CdsArqueo.Locate(kModalidad, {1})) {
        CdsArqueo.Edit();
        CdsArqueo.FieldByName(kArqueo).SetAsCurrency(TotalEfectivo());
        CdsArqueo.Post();
    }
    if (CdsArqueo.BookmarkValid(marca))
        CdsArqueo.GotoBookmark(marca);
}

Moneda TArqueoCaja::Total(const QString& agregado) const {
    return Moneda::DesdeVariant(CdsArqueo.AggregateByName(agregado).Value());
}

// A negative count makes sense just where the expected amount of the current row is itself
// negative, for instance when more was paid out than came in.
bool TArqueoCaja::AceptaNegativo() const {
    return CdsArqueo.Active() && !CdsArqueo.IsEmpty() && CdsArqueo.FieldByName(kEncaja).AsCurrency() < Moneda();
}

// Takes the expected amount of the current row as counted, which brings its DIFERENCIA to zero. On
// the row of payment means 1 the next FijarCantidad with a valid position replaces it with the
// counted cash.
void TArqueoCaja::CopiarEnCaja() {
    if (!CdsArqueo.Active() || CdsArqueo.IsEmpty())
        return;
    // A row already being edited goes on with its edit; Edit is called from browsing alone.
    if (CdsArqueo.State() == dsBrowse)
        CdsArqueo.Edit();
    CdsArqueo.FieldByName(kArqueo).SetAsCurrency(CdsArqueo.FieldByName(kEncaja).AsCurrency());
    CdsArqueo.Post();
}

bool TArqueoCaja::Confirmar() {
    // A value still being edited is posted first, so that the rows are up to date before the
    // differences are judged.
    if (CdsArqueo.Active() && (CdsArqueo.State() == dsEdit || CdsArqueo.State() == dsInsert))
        CdsArqueo.Post();
    if (HayDiferencias() && MensajeDlg(kPreguntaDiferenciasArqueo, QString(), mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    // The result is not checked: without a usable layout the audit is still saved and
    // ImprimirArqueo later prints nothing. A database error here is raised before any audit row is
    // written.
    PrepararImpresion();
    GrabarArqueo();
    return true;
}

// ---- Stored audit -----------------------------------------------------------------

void TArqueoCaja::LlenarDatosExistentes() {
    // Store and till belong to the condition: in the store database the
    // cashier's audits of other tills and stores share the other columns.
    fb::Query q(db_, tr_,
                QStringLiteral("select bitd.* from bitacora_turnosd bitd where bitd.usuario = :usu and bitd.turno = "
                               ":tur and fecha = :fec and almacen = :almacen and caja = :caja"));
    q.ParamByName(QStringLiteral("usu")).SetInteger(Cajero);
    q.ParamByName(QStringLiteral("tur")).SetInteger(Turno);
    q.ParamByName(QStringLiteral("fec")).SetDate(DiaConsulta());
    q.ParamByName(QStringLiteral("almacen")).SetInteger(Almacen);
    q.ParamByName(QStringLiteral("caja")).SetInteger(Caja);
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        const QString clase = q.FieldByName(QStringLiteral("CLASE")).AsString().trimmed();
        const int denominacion = q.FieldByName(QStringLiteral("DENOMINACION")).AsInteger();
        // DENOMINACION changes meaning with the class: for B and M it is the position in the
        // count, not the face value; for P it is the code of the payment means. A position out of
        // range, or a means without a row in CdsArqueo, is skipped.
        if (clase == u"B" || clase == u"M") {
            if (denominacion >= 1 && denominacion <= kDenominaciones)
                cantidades_[size_t(denominacion - 1)] = q.FieldByName(QStringLiteral("CANTIDAD")).AsMoneda();
        } else if (clase == u"P" && CdsArqueo.Locate(kModalidad, {denominacion})) {
            CdsArqueo.Edit();
            CdsArqueo.FieldByName(kArqueo).SetAsCurrency(q.FieldByName(QStringLiteral("ARQUEO")).AsMoneda());
            CdsArqueo.Post();
        }
    }
    // Runs last, so the cash counted by denomination replaces the ARQUEO stored for payment means
    // 1. With no pieces stored that row ends at zero.
    ActualizarTotales();
}

namespace {

const QString kBorrarArqueo = QStringLiteral(
    " DELETE FROM BITACORA_TURNOSD Where almacen = :almacen and fecha = :fecha and usuario = :usuario and caja = "
    ":caja and turno = :turno ");

}  // namespace

// The delete and the insert name these five parameters alike, so an audit is removed and written
// again under the same key. A change to the key must be made in both statements.
void TArqueoCaja::ClavesTurno(fb::Query& q) const {
    q.ParamByName(QStringLiteral("almacen")).SetInteger(Almacen);
    q.ParamByName(QStringLiteral("fecha")).SetDateTime(FechaTurno);
    q.ParamByName(QStringLiteral("usuario")).SetInteger(Cajero);
    q.ParamByName(QStringLiteral("caja")).SetInteger(Caja);
    q.ParamByName(QStringLiteral("turno")).SetInteger(Turno);
}

// Deletes without confirming anything, so that GrabarArqueo can use it inside its savepoint;
// BorrarArqueo adds the confirmation.
void TArqueoCaja::Borrar() {
    fb::Query q(db_, tr_, kBorrarArqueo);
    ClavesTurno(q);
    q.ExecQuery();
}

void TArqueoCaja::BorrarArqueo() {
    TParTransaccion par(tr_);
    Borrar();
    par.Confirmar();
}

void TArqueoCaja::GrabarArqueo() {
    // Confirmar has already posted, but a direct call may come with a row still in edit, and the
    // loop over CdsArqueo below would leave it.
    if (CdsArqueo.Active() && (CdsArqueo.State() == dsEdit || CdsArqueo.State() == dsInsert))
        CdsArqueo.Post();
    // One unit of work: the delete and every insert under a savepoint of tr,
    // committed once. A failure goes back to the savepoint (the opener's
    // other pending work in tr stays); a process that dies half-way leaves
    // nothing committed.
    TParTransaccion par(tr_);
    db_.ExecuteImmediate(tr_, QStringLiteral("SAVEPOINT GRABAR_ARQUEO"));
    try {
        // The stored audit is replaced as a whole, so amounts that have gone back to zero since
        // the last save disappear with the delete.
        Borrar();
        fb::Query q(db_, tr_,
                    QStringLiteral(" INSERT INTO BITACORA_TURNOSD(almacen,fecha,usuario,caja,turno,clase,denominacion,"
                                   "cantidad,arqueo) VALUES (:almacen,:fecha,:usuario,:caja,:turno,:clase,:"
                                   "denominacion,:cantidad,:arqueo)"));
        int filas = 0;
        // Runs the one insert again with new values: the key is set each time and the query closed
        // before its next use. An exception from DespuesDeInsertar is handled like a failed insert
        // and undoes the work back to the savepoint. filas counts just while that hook is set.
        auto insertar = [&](const QString& clase, int denominacion, Moneda cantidad, Moneda arqueo) {
            ClavesTurno(q);
            q.ParamByName(QStringLiteral("clase")).SetString(clase);
            q.ParamByName(QStringLiteral("denominacion")).SetInteger(denominacion);
            q.ParamByName(QStringLiteral("cantidad")).SetMoneda(cantidad);
            q.ParamByName(QStringLiteral("arqueo")).SetMoneda(arqueo);
            q.ExecQuery();
            q.Close();
            if (DespuesDeInsertar)
                DespuesDeInsertar(++filas);
        };
        // Counts of zero are not stored. Reading back still works, because Abrir sets them to zero
        // before loading the rows.
        for (int p = 1; p <= kDenominaciones; ++p)
            if (Cantidad(p) != Moneda())
                insertar(p <= kUltimoBillete ? QStringLiteral("B") : QStringLiteral("M"), p, Cantidad(p), Moneda());
        const TBookmark marca = CdsArqueo.GetBookmark();
        for (CdsArqueo.First(); !CdsArqueo.Eof(); CdsArqueo.Next()) {
            const Moneda enCaja = CdsArqueo.FieldByName(kEncaja).AsCurrency();
            const Moneda arqueo = CdsArqueo.FieldByName(kArqueo).AsCurrency();
            // In class P, CANTIDAD holds the expected amount and ARQUEO the counted one. A row is
            // left out when both are zero; an expected amount with nothing counted is stored.
            // Reading back takes ARQUEO alone, since Abrir works out the expected amount afresh.
            if (enCaja != Moneda() || arqueo != Moneda())
                insertar(QStringLiteral("P"), CdsArqueo.FieldByName(kModalidad).AsInteger(), enCaja, arqueo);
        }
        if (CdsArqueo.BookmarkValid(marca))
            CdsArqueo.GotoBookmark(marca);
        db_.ExecuteImmediate(tr_, QStringLiteral("RELEASE SAVEPOINT GRABAR_ARQUEO"));
    } catch (...) {
        // A failure of the rollback itself is swallowed here, so that the throw below passes on
        // the first error, the one that explains what went wrong.
        try {
            db_.ExecuteImmediate(tr_, QStringLiteral("ROLLBACK TO SAVEPOINT GRABAR_ARQUEO"));
        } catch (...) {
        }
        throw;
    }
    par.Confirmar();
}

// ---- The voucher --------------------------------------------------------------------

bool TArqueoCaja::PrepararImpresion() {
    preparada_ = false;
    // The fields depend on the layout, so those of the last preparation are removed before new
    // ones are added. On an early return the sets stay without fields and preparada_ stays false.
    CdsImpArqueo.Close();
    CdsImpArqueo.ClearFields();
    CdsImpModalidades.Close();
    CdsImpModalidades.ClearFields();
    CdsImpImpuestos.Close();
    CdsImpImpuestos.ClearFields();
    if (FormatoArqueo.trimmed().isEmpty() || !DMImpresion)
        return false;
    const qint32 formato = FormatoArqueo.trimmed().toInt();
    DMImpresion->EnlazarTablas(db_, tr_);
    bool conFilas = false;
    // Lists the variables the layout uses; their numbers become the field names of the sets.
    auto variables = DMImpresion->Preparar(DMImpresion->IBQyFormas);
    variables->ParamByName(QStringLiteral("Codigo")).SetInteger(formato);
    variables->ExecQuery();
    auto tamano = DMImpresion->Preparar(DMImpresion->IBSqlVariable);
    for (; !variables->Eof(); variables->Next()) {
        conFilas = true;
        const int v = variables->FieldAt(0).AsInteger();
        if (v == 0)
            continue;
        // Variable 228 goes to the payment means, 215 to the audit row, and 300 to neither.
        TClientDataSet* ds = EsVariableModalidad(v) ? &CdsImpModalidades
                             : EsVariableArqueo(v)  ? &CdsImpArqueo
                                                    : nullptr;
        // A layout may use a variable more than once, but a set can hold just one field of that
        // name.
        if (!ds || ds->FindField(QString::number(v)))
            continue;
        tamano->ParamByName(QStringLiteral("Codigo")).SetInteger(v);
        tamano->ExecQuery();
        // The width comes from the variable's definition; 60 characters when there is none or it
        // is not positive.
        const int tam = tamano->Eof() ? 0 : tamano->FieldByName(QStringLiteral("TAM")).AsInteger();
        tamano->Close();
        ds->AddField(QString::number(v), ftString, tam > 0 ? tam : 60);
    }
    // A layout without variables counts as missing, and ImprimirArqueo will do nothing.
    if (!conFilas)
        return false;
    // The tax set of the layouts (variables 45 to 48) stays empty.
    for (int v = 45; v <= 48; ++v)
        CdsImpImpuestos.AddField(QString::number(v), ftString, 20);
    for (TClientDataSet* ds : {&CdsImpArqueo, &CdsImpModalidades, &CdsImpImpuestos}) {
        // A set that received no variable gets a field named "0", so that it has a column to be
        // created with. Variable 0 is skipped above, so the name cannot clash.
        if (ds->FieldCount() == 0)
            ds->AddField(QStringLiteral("0"), ftString, 1);
        ds->CreateDataSet();
    }
    preparada_ = true;
    return preparada_;
}

Moneda TArqueoCaja::Retiros() {
    // The shift's withdrawals at this store and till on the shift's day:
    // FECHA_HORA is a date-time, a cashier's other days share the rest.
    fb::Query q(db_, tr_,
                QStringLiteral("SELECT SUM(VALOR(VALOR)) RETIROS FROM RETIRO_PARCIALM WHERE CAJA =:CAJA AND TURNO "
                               "=:TURNO AND USUARIO =:USUARIO AND ALMACEN = :ALMACEN AND FECHA_HORA >= :DIA AND "
                               "FECHA_HORA < :HASTA"));
    q.ParamByName(QStringLiteral("CAJA")).SetInteger(Caja);
    q.ParamByName(QStringLiteral("TURNO")).SetInteger(Turno);
    q.ParamByName(QStringLiteral("USUARIO")).SetInteger(Cajero);
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Almacen);
    const QDate dia = FechaTurno.date();
    q.ParamByName(QStringLiteral("DIA")).SetDateTime(QDateTime(dia, QTime(0, 0)));
    // The upper limit is the next midnight and is itself excluded, so a withdrawal in the last
    // fraction of a second counts and one at midnight belongs to the next day.
    q.ParamByName(QStringLiteral("HASTA")).SetDateTime(QDateTime(dia.addDays(1), QTime(0, 0)));
    q.ExecQuery();
    return q.Eof() ? Moneda() : q.FieldAt(0).AsMoneda();
}

QString TArqueoCaja::NombreAlmacen() {
    fb::Query q(db_, tr_, QStringLiteral(" select Descripcion from almacen where codigo = :codigo"));
    q.ParamByName(QStringLiteral("codigo")).SetInteger(Almacen);
    q.ExecQuery();
    return q.Eof() ? QString() : q.FieldAt(0).AsString().trimmed();
}

void TArqueoCaja::LlenarImpresion() {
    TParTransaccion par(tr_);
    // Emptied first, since the audit set must hold a single row even when the voucher is printed
    // again.
    CdsImpArqueo.EmptyDataSet();
    CdsImpArqueo.Append();
    PonerTexto(CdsImpArqueo, 7, NombreAlmacen());
    PonerTexto(CdsImpArqueo, 12, NombreTurno);
    PonerTexto(CdsImpArqueo, 17, NombreCajero);
    PonerTexto(CdsImpArqueo, 21, QString::number(Caja));
    PonerTexto(CdsImpArqueo, 201, TextoHoraInicio());
    PonerTexto(CdsImpArqueo, 202, TextoHoraFinal());
    // Position 1 goes to variables 203 (pieces) and 209 (value). The offsets have room for six
    // notes: a seventh would write its pieces to 209, the value of the first.
    for (int p = 1; p <= kUltimoBillete; ++p) {
        PonerTexto(CdsImpArqueo, 202 + p, Cantidad(p).ATexto());
        PonerTexto(CdsImpArqueo, 208 + p, Valor(p).ATexto());
    }
    PonerTexto(CdsImpArqueo, 215, TotalBilletes().ATexto());
    // p goes on counting from the notes, so position 7 as a coin goes to 216 and 221. The two
    // ranges are five apart, and the values must end before 226, the total of the coins.
    for (int p = kUltimoBillete + 1; p <= kDenominaciones; ++p) {
        PonerTexto(CdsImpArqueo, 209 + p, Cantidad(p).ATexto());
        PonerTexto(CdsImpArqueo, 214 + p, Valor(p).ATexto());
    }
    PonerTexto(CdsImpArqueo, 226, TotalMonedas().ATexto());
    const Moneda sinBase = Total(QStringLiteral("TOTAL_SINBASE"));
    const Moneda retiros = Retiros();
    PonerTexto(CdsImpArqueo, 230, Total(QStringLiteral("TOTAL_ENCAJA")).ATexto());
    PonerTexto(CdsImpArqueo, 231, Total(QStringLiteral("TOTAL_ARQUEO")).ATexto());
    PonerTexto(CdsImpArqueo, 233, sinBase.ATexto());
    PonerTexto(CdsImpArqueo, 234, Base.ATexto());
    // With 250 000 without base, a base of 100 000 and withdrawals of 50 000, variable 235 shows
    // 300 000, the takings with the withdrawals added back, and 237 shows 350 000, the base
    // included.
    PonerTexto(CdsImpArqueo, 235, (sinBase + retiros).ATexto());
    PonerTexto(CdsImpArqueo, 236, retiros.ATexto());
    PonerTexto(CdsImpArqueo, 237, (Base + sinBase).ATexto());
    CdsImpArqueo.Post();

    CdsImpModalidades.EmptyDataSet();
    const TBookmark marca = CdsArqueo.GetBookmark();
    // One voucher row per payment means, in the order of their codes. The loop moves the cursor
    // the user sees, so the bookmark puts it back afterwards.
    for (CdsArqueo.First(); !CdsArqueo.Eof(); CdsArqueo.Next()) {
        CdsImpModalidades.Append();
        PonerTexto(CdsImpModalidades, 227, CdsArqueo.FieldByName(QStringLiteral("NOMBRE")).AsString());
        PonerTexto(CdsImpModalidades, 228, CdsArqueo.FieldByName(kEncaja).AsCurrency().ATexto());
        PonerTexto(CdsImpModalidades, 229, CdsArqueo.FieldByName(kArqueo).AsCurrency().ATexto());
        PonerTexto(CdsImpModalidades, 232, CdsArqueo.FieldByName(QStringLiteral("CAJASINBASE")).AsCurrency().ATexto());
        CdsImpModalidades.Post();
    }
    if (CdsArqueo.BookmarkValid(marca))
        CdsArqueo.GotoBookmark(marca);
    CdsImpImpuestos.EmptyDataSet();
    par.Confirmar();
}

// The till is padded to two digits and the shift is not: till 3 and shift 2 give Arqueo_03_, the
// shift's day as yyyyMMdd, and _2.
QString TArqueoCaja::NombreArqueoImpreso() const {
    return QStringLiteral("Arqueo_%1_%2_%3")
        .arg(Caja, 2, 10, QChar(u'0'))
        .arg(FechaTurno.toString(QStringLiteral("yyyyMMdd")))
        .arg(Turno);
}

int TArqueoCaja::ImprimirArqueo(qint16 destino) {
    // 1 also when there was nothing to print, so a store without a layout does not look like a
    // printing failure; 0 is returned just when ImprimirFormato reports false.
    if (!preparada_)
        return 1;
    LlenarImpresion();
    // Empties the sets on leaving, also when printing raises an error. Their fields stay, so the
    // voucher can be printed again without another PrepararImpresion.
    auto vaciar = qScopeGuard([this] {
        CdsImpArqueo.EmptyDataSet();
        CdsImpModalidades.EmptyDataSet();
        CdsImpImpuestos.EmptyDataSet();
    });
    impresion::TFrmImpresorFormas impresor;
    // The document carries the date of the shift but the time of printing.
    impresor.FechaDocumento = FechaTurno;
    impresor.HoraDocumento = plataforma::Ahora();
    const bool impreso = impresor.ImprimirFormato(FormatoArqueo.trimmed().toInt(), &CdsImpModalidades, &CdsImpArqueo,
                                                  &CdsImpImpuestos, destino, false, false, QString(), Almacen,
                                                  FechaTurno, false, QString(), NombreArqueoImpreso(), 1266, 979);
    return impreso ? 1 : 0;
}

// To be called before Abrir, which reads these values. They also form the key under which the
// audit is saved and deleted, so changing them on an open audit would store it under another
// shift.
void EntradasArqueo(TArqueoCaja& a, qint32 almacen, qint32 cajero, qint32 caja, qint32 turno, const QDateTime& fecha,
                    const QString& formato) {
    a.Almacen = almacen;
    a.Cajero = cajero;
    a.Caja = caja;
    a.Turno = turno;
    a.FechaTurno = fecha;
    a.FormatoArqueo = formato;
}

void EntradasArqueoBackoffice(TArqueoCaja& arqueo, qint32 almacen, qint32 cajero, qint32 caja, qint32 turno,
                              const QDateTime& fecha, const QString& formato) {
    EntradasArqueo(arqueo, almacen, cajero, caja, turno, fecha, formato);
    // The shift may be from an earlier day, so its log and stored audit are sought by its own date
    // and not by today's.
    arqueo.UsarFecha = true;
    // Keeps Cerrar from committing: the screen that opens the audit ends the transaction.
    arqueo.TransaccionPropia = true;
    arqueo.TeclaAvanzar = {0, plataforma::kVkEnter};
    arqueo.TeclaCopiar = {1, plataforma::kVkEnter};
    arqueo.TeclaCerrar = {0, plataforma::kVkEsc};
}

QString FormatoArqueoAlmacen(fb::Database& db, fb::Transaction& tr, qint32 almacen) {
    TParTransaccion par(tr);
    fb::Query q(db, tr, QStringLiteral("SELECT FORMATO_ARQUEO FROM ALMACEN WHERE CODIGO = :codigo"));
    q.ParamByName(QStringLiteral("codigo")).SetInteger(almacen);
    q.ExecQuery();
    const int formato = q.Eof() ? 0 : q.FieldAt(0).AsInteger();
    // A store that does not exist, or whose FORMATO_ARQUEO is zero, gets the default layout. The
    // number is returned as text, the form FormatoArqueo takes.
    return QString::number(formato == 0 ? kFormatoArqueoPredeterminado : formato);
}

// Expected amount of one payment means for the shift, worked out by the database procedure; zero
// when it returns no row. It does not start tr, which Abrir has active by the time it calls this.
Moneda TotalArqueoModalidad(fb::Database& db, fb::Transaction& tr, qint32 almacen, qint32 turno, qint32 caja,
                            qint32 cajero, qint32 modalidad, const QDate& fecha) {
    fb::Query q(db, tr,
                QStringLiteral("Select Total From Arqueo_Caja_Esp(:Almacen,:Fecha,:Turno,:Caja,:Cajero,:Codigo_Mod) "));
    q.ParamByName(QStringLiteral("Almacen")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("Fecha")).SetDate(fecha);
    q.ParamByName(QStringLiteral("Turno")).SetInteger(turno);
    q.ParamByName(QStringLiteral("Caja")).SetInteger(caja);
    q.ParamByName(QStringLiteral("Cajero")).SetInteger(cajero);
    q.ParamByName(QStringLiteral("Codigo_Mod")).SetInteger(modalidad);
    q.ExecQuery();
    return q.Eof() ? Moneda() : q.FieldAt(0).AsMoneda();
}
