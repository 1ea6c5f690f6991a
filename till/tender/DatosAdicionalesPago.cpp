/*
 * Splits the amount of one payment means over several cards, cheques or vouchers and captures the
 * details of each. TDistribucionPago copies the matching rows of DetallesPago into its own
 * CdsPrincipal, keeps Saldo as the part not yet assigned, and writes amounts back only in
 * EscribirDetalles. TDetallePago works directly on one row of DetallesPago: Abrir loads the lists
 * and makes sure the row exists, and Cerrar completes or blanks it and ends the transaction if
 * Abrir started it. Both find rows by payment means and item number, so those numbers must stay
 * stable between the two.
 */
#include "till/tender/DatosAdicionalesPago.h"

#include "common/Formatos.h"
#include "platform/Error.h"
#include "platform/Firebird.h"
#include "platform/Reloj.h"
#include "platform/TeclasVirtuales.h"
#include "till/core/TeclasFuncion.h"

#include <QSet>

using datos::TClientDataSet;
using datos::TDataSet;
using datos::TField;

namespace {

const QString kCampoValor = QStringLiteral("VALOR");
const QString kCampoItem = QStringLiteral("ITEM");
const QString kClaveDetalle = QStringLiteral("MODALIDAD_PAGO;ITEM");

bool Igual(const TEnlaceTecla& enlace, int combinacion, quint16 tecla) {
    // A Tecla of 0 means the function has no key, so it matches nothing, not even a key event with
    // code 0.
    return enlace.Tecla != 0 && enlace.Tecla == tecla && enlace.Combinacion == combinacion;
}

}  // namespace

// ---- Key bindings ---------------------------------------------------------------------

TTeclasDialogo TTeclasDialogo::DeEstacion() {
    // The numbers 12, 14 and 15 are the same codes TeclaFuncion reports, so both places must
    // change together.
    TTeclasDialogo t;
    BuscarTeclaFuncion(12, t.Aceptar.Combinacion, t.Aceptar.Tecla);
    BuscarTeclaFuncion(14, t.Cancelar.Combinacion, t.Cancelar.Tecla);
    BuscarTeclaFuncion(15, t.ValorCompleto.Combinacion, t.ValorCompleto.Tecla);
    return t;
}

// Returns false only for a press of a modifier key by itself, and then leaves codigo untouched.
// Otherwise it returns true, with codigo 0 when no binding matches.
bool TeclaFuncion(Qt::KeyboardModifiers modificadores, quint16 tecla, qint16& codigo, const TTeclasDialogo& teclas) {
    const Qt::KeyboardModifiers propios = modificadores & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier);
    if (tecla >= plataforma::kVkShift && tecla <= plataforma::kVkAlt && propios != Qt::NoModifier)
        return false;
    const int combinacion = plataforma::CombinacionTecla(modificadores);
    codigo = 0;
    // The three tests are independent, so if two functions share a key the later one wins: full
    // value over cancel, and cancel over accept.
    if (Igual(teclas.Aceptar, combinacion, tecla))
        codigo = 12;
    if (Igual(teclas.Cancelar, combinacion, tecla))
        codigo = 14;
    if (Igual(teclas.ValorCompleto, combinacion, tecla))
        codigo = 15;
    return true;
}

// ---- The split ----------------------------------------------------------------------------

TDistribucionPago::TDistribucionPago() {
    CdsPrincipal.AddField(kCampoItem, datos::ftInteger);
    CdsPrincipal.AddField(QStringLiteral("NUMERO_TARJETA"), datos::ftString, 20);
    CdsPrincipal.AddField(QStringLiteral("ENTIDAD"), datos::ftString, 80);
    TField& valor = CdsPrincipal.AddField(kCampoValor, datos::ftCurrency);
    valor.SetDisplayFormat(kMascaraImporte);
    valor.SetEditFormat(QStringLiteral("#.##"));
    CdsPrincipal.AddAggregate(QStringLiteral("TOTAL"), QStringLiteral("SUM(VALOR)"));
    // Rows are kept in item order whatever order they were added in.
    CdsPrincipal.SetIndexFieldNames(kCampoItem);
    // Runs for each appended row, including those Abrir copies in, which is why Abrir overwrites
    // the number set here.
    CdsPrincipal.OnNewRecord = [this](TDataSet& ds) { NuevaFila(ds); };
    CdsPrincipal.CreateDataSet();
}

QString TDistribucionPago::Titulo() const {
    switch (Modalidad) {
    case kTarjetaDebito: return QStringLiteral(" Tarjetas Débito");
    case kTarjetaCredito: return QStringLiteral(" Tarjetas Crédito");
    case kCheque: return QStringLiteral(" Cheques");
    case kBono: return QStringLiteral(" Bonus");
    default: return QString();
    }
}

int TDistribucionPago::Alto() const { return Modalidad == kCheque ? 210 : 160; }

QString TDistribucionPago::TituloNumero() const {
    if (Modalidad == kCheque)
        return QStringLiteral("Número Cheque");
    if (Modalidad == kBono)
        return QStringLiteral("Número Bono");
    return QStringLiteral("Número Tarjeta");
}

QString TDistribucionPago::TituloEntidad() const {
    return Modalidad == kCheque ? QStringLiteral("Banco") : QStringLiteral("Entidad");
}

void TDistribucionPago::NuevaFila(TDataSet& ds) {
    // contador_ holds the highest number handed out. Deleting a line does not lower it, so a new
    // line never takes the number of one deleted since Abrir.
    ds.FieldByName(kCampoItem).SetAsInteger(++contador_);
    ds.FieldByName(kCampoValor).SetAsCurrency(Moneda());
}

void TDistribucionPago::Abrir() {
    if (!DetallesPago)
        throw plataforma::Error(QStringLiteral("La distribución del pago no tiene detalles."));
    CdsPrincipal.Cancel();
    CdsPrincipal.EmptyDataSet();
    contador_ = 0;
    // CalcularSaldo leaves Saldo alone when there are no rows, so the value of an earlier split
    // has to be cleared here.
    Saldo = Moneda();
    DetallesPago->Cancel();
    // The rows keep their items, so the amounts go back to the same detail
    // rows even when an earlier split left a gap in the numbers.
    for (DetallesPago->First(); !DetallesPago->Eof(); DetallesPago->Next()) {
        if (DetallesPago->FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger() != Modalidad)
            continue;
        const Moneda valor = DetallesPago->FieldByName(kCampoValor).AsCurrency();
        const qint16 item = qint16(DetallesPago->FieldByName(kCampoItem).AsInteger());
        CdsPrincipal.Append();
        CdsPrincipal.FieldByName(kCampoItem).SetAsInteger(item);
        // Append has already raised the counter by one, and the maximum covers gaps: for items 1
        // and 3 it goes 1, then 2, then 3, and the next new line gets 4.
        contador_ = qMax(contador_, item);
        CdsPrincipal.FieldByName(QStringLiteral("NUMERO_TARJETA"))
            .SetAsString(DetallesPago->FieldByName(QStringLiteral("NUMERO")).AsString());
        CdsPrincipal.FieldByName(QStringLiteral("ENTIDAD"))
            .SetAsString(DetallesPago->FieldByName(QStringLiteral("NOMBRE_ENTIDAD")).AsString());
        // A stored amount of 0, or one above the amount being split, is replaced by that whole
        // amount: with 100 to split, a stored 40 stays 40, while 0 or 120 becomes 100.
        CdsPrincipal.FieldByName(kCampoValor)
            .SetAsCurrency(valor != Moneda() && valor <= ValorModalidad ? valor : ValorModalidad);
        CdsPrincipal.Post();
    }
    CalcularSaldo();
    CdsPrincipal.First();
}

// Positive means still to assign, negative means too much assigned: 100 split as 60 and 50 gives
// -10. Without rows the sum is null and Saldo keeps its value, so Abrir and EliminarLinea set it
// themselves beforehand.
void TDistribucionPago::CalcularSaldo() {
    const datos::TAggregate& total = CdsPrincipal.AggregateByName(QStringLiteral("TOTAL"));
    if (!total.IsNull())
        Saldo = ValorModalidad - total.AsCurrency();
}

// No rows reads as an amount of 0, so the checks built on it need no separate test for an empty
// split.
Moneda TDistribucionPago::ValorActual() const {
    return CdsPrincipal.IsEmpty() ? Moneda() : CdsPrincipal.FieldByName(kCampoValor).AsCurrency();
}

qint16 TDistribucionPago::ItemActual() const {
    return CdsPrincipal.IsEmpty() ? 0 : qint16(CdsPrincipal.FieldByName(kCampoItem).AsInteger());
}

// Offers the remainder in a row that has no amount yet: with 100 to split and 60 in the first row,
// entering the second fills in 40. An existing amount is never overwritten, and a negative
// remainder is not offered.
void TDistribucionPago::EntrarCelda() {
    CalcularSaldo();
    if (Saldo > Moneda() && !CdsPrincipal.IsEmpty() && ValorActual() == Moneda()) {
        CdsPrincipal.Edit();
        CdsPrincipal.FieldByName(kCampoValor).SetAsCurrency(Saldo);
        CdsPrincipal.Post();
        CalcularSaldo();
    }
}

// A line still at 0 has to be filled before another is added, unless nothing is left to assign.
bool TDistribucionPago::PermiteAgregar() const { return !(ValorActual() == Moneda() && Saldo != Moneda()); }

// Writes to the row the cursor is on, so the caller must not move it between choosing the item and
// assigning its details.
void TDistribucionPago::AsignarDetalle(const QString& nombreEntidad, const QString& numero) {
    CdsPrincipal.Edit();
    CdsPrincipal.FieldByName(QStringLiteral("ENTIDAD")).SetAsString(nombreEntidad);
    CdsPrincipal.FieldByName(QStringLiteral("NUMERO_TARJETA")).SetAsString(numero);
    CdsPrincipal.Post();
    CalcularSaldo();
}

// Only the split changes here; the matching row of DetallesPago stays until EscribirDetalles
// removes it.
void TDistribucionPago::EliminarLinea() {
    if (CdsPrincipal.IsEmpty())
        return;
    CdsPrincipal.Cancel();
    CdsPrincipal.Delete();
    // With the last row gone the sum is null and CalcularSaldo would keep the old balance, so the
    // whole amount is put back as unassigned by hand.
    if (CdsPrincipal.IsEmpty())
        Saldo = ValorModalidad;
    CalcularSaldo();
    CdsPrincipal.First();
}

// Takes the Saldo of the last calculation without refreshing it first, and leaves a row that
// already has an amount as it is.
void TDistribucionPago::ValorCompleto() {
    if (CdsPrincipal.IsEmpty() || ValorActual() != Moneda())
        return;
    CdsPrincipal.Edit();
    CdsPrincipal.FieldByName(kCampoValor).SetAsCurrency(Saldo);
    CdsPrincipal.Post();
    CalcularSaldo();
}

// True only on a row without amount, or with no rows, once nothing is left: after 60 and 40 of
// 100, the cursor on an added third row at 0 qualifies, but on the 40 it does not.
bool TDistribucionPago::PuedeAceptar() const { return ValorActual() == Moneda() && Saldo == Moneda(); }

bool TDistribucionPago::EscribirDetalles() {
    // An amount typed but not posted is dropped and does not count in the balance tested next.
    CdsPrincipal.Cancel();
    CalcularSaldo();
    // Only assigning too much is refused; an amount left over does not stop the writing.
    if (Saldo < Moneda() || !DetallesPago)
        return false;
    DetallesPago->Cancel();
    QSet<qint16> items;
    for (CdsPrincipal.First(); !CdsPrincipal.Eof(); CdsPrincipal.Next()) {
        const qint16 item = qint16(CdsPrincipal.FieldByName(kCampoItem).AsInteger());
        // The number is noted before the search, so the set holds every line of the split, with or
        // without a detail row.
        items.insert(item);
        // A line whose detail row does not exist is passed over; rows are created in
        // TDetallePago::Abrir, not here.
        if (!DetallesPago->Locate(kClaveDetalle, {Modalidad, item}))
            continue;
        const Moneda valor = CdsPrincipal.FieldByName(kCampoValor).AsCurrency();
        if (valor == Moneda()) {
            DetallesPago->Delete();
            continue;
        }
        DetallesPago->Edit();
        DetallesPago->FieldByName(kCampoValor).SetAsCurrency(valor);
        DetallesPago->Post();
    }
    // A line deleted here leaves no detail behind with its old amount.
    QList<qint16> borrar;
    // The numbers are collected first and deleted afterwards, because deleting inside the loop
    // would move the cursor and Next could skip a row.
    for (DetallesPago->First(); !DetallesPago->Eof(); DetallesPago->Next())
        if (DetallesPago->FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger() == Modalidad) {
            const qint16 item = qint16(DetallesPago->FieldByName(kCampoItem).AsInteger());
            if (!items.contains(item))
                borrar << item;
        }
    for (qint16 item : borrar)
        if (DetallesPago->Locate(kClaveDetalle, {Modalidad, item}))
            DetallesPago->Delete();
    CdsPrincipal.First();
    return true;
}

// ---- The details of one item -----------------------------------------------------------------

TDetallePago::TDetallePago() = default;

QString TDetallePago::Titulo(bool bonoInterno) const {
    const QString item = QString::number(Item);
    switch (Modalidad) {
    case kCheque: return QStringLiteral("  Cheque Número: ") + item;
    case kTarjetaDebito: return QStringLiteral("  Tarjeta Débito Número: ") + item;
    case kTarjetaCredito: return QStringLiteral("  Tarjeta Crédito Número: ") + item;
    default:
        return QStringLiteral("  Bono Número: ") + item +
               (bonoInterno ? QStringLiteral(" (BONO INTERNO) ") : QString());
    }
}

// One letter per field row, read by DisponerCampos: S shows the row. Any means other than cheque
// or card hides the last two, the consignment date and the authoriser.
QString TDetallePago::Patron() const {
    const bool tarjetaOCheque = Modalidad == kCheque || Modalidad == kTarjetaDebito || Modalidad == kTarjetaCredito;
    return tarjetaOCheque ? QStringLiteral("SSSSSSS") : QStringLiteral("SSSSSNN");
}

int TDetallePago::Alto() const { return Modalidad == kCheque ? 210 : 160; }

int TDetallePago::UltimaFila() const { return Modalidad == kCheque ? 7 : 5; }

// Rows count from 1, like TUbicacionCampo::Fila. The first three labels depend on the means, the
// others are shared, and the ampersand marks the shortcut letter.
QString TDetallePago::Etiqueta(int fila) const {
    const bool cheque = Modalidad == kCheque;
    const bool tarjeta = Modalidad == kTarjetaDebito || Modalidad == kTarjetaCredito;
    switch (fila) {
    case 1: return cheque ? QStringLiteral("&Banco:") : QStringLiteral("&Entidad:");
    case 2:
        return cheque ? QStringLiteral("&Número Cheque:")
                      : (tarjeta ? QStringLiteral("&Número Tarjeta:") : QStringLiteral("&Número Bono:"));
    case 3:
        return cheque ? QStringLiteral("&Girado por:")
                      : (tarjeta ? QStringLiteral("&Titular:") : QStringLiteral("&Cliente:"));
    case 4: return QStringLiteral("Te&léfono:");
    case 5: return QStringLiteral("Nú&mero Autorización:");
    case 6: return QStringLiteral("&Fecha Consignación:");
    case 7: return QStringLiteral("&Autorizado por:");
    default: return QString();
    }
}

// Visible rows are packed upwards, since n advances only for them. With "SNS" field 1 takes tops
// 13 and 10, field 2 is hidden, field 3 moves up to 37 and 34, and fields 4 to 7 are hidden
// because the pattern has ended.
std::array<TUbicacionCampo, 7> TDetallePago::DisponerCampos(const QString& patron) {
    static constexpr int kEtiquetas[7] = {13, 37, 60, 84, 107, 131, 154};
    static constexpr int kControles[7] = {10, 34, 58, 82, 105, 129, 153};
    std::array<TUbicacionCampo, 7> campos;
    int n = 0;
    for (int i = 0; i < 7; ++i) {
        TUbicacionCampo& c = campos[size_t(i)];
        c.Fila = i + 1;
        c.Visible = i < patron.size() && patron.at(i) == u'S';
        if (c.Visible) {
            c.ArribaEtiqueta = kEtiquetas[n];
            c.ArribaControl = kControles[n];
            ++n;
        }
    }
    return campos;
}

// A voucher is internal when its entity has the store's own name, ignoring case. The test for
// empty keeps an unknown entity from matching a store name that is not set.
bool TDetallePago::EsBonoInterno(const QString& nombreEntidad) const {
    return !nombreEntidad.isEmpty() && nombreEntidad.toUpper() == NombreAlmacen.toUpper();
}

QString TDetallePago::NombreEntidad(qint32 codigo) const {
    // The search moves the cursor of the list, so the position is saved and restored; otherwise
    // asking for a name would change the selected entity. A code not in the list gives an empty
    // string, which Abrir uses to detect it.
    const datos::TBookmark marca = CdsEntidades.GetBookmark();
    auto& lista = const_cast<TClientDataSet&>(CdsEntidades);
    QString nombre;
    if (lista.Locate(QStringLiteral("CODIGO"), {codigo}))
        nombre = lista.FieldByName(QStringLiteral("DESCRIPCION")).AsString();
    if (marca && lista.BookmarkValid(marca))
        lista.GotoBookmark(marca);
    return nombre;
}

// Moves DetallesPago to this item's row and throws if it is missing. The field returned belongs to
// the dataset, so it refers to this row only while the cursor stays there.
TField& TDetallePago::Campo(const QString& nombre) const {
    if (!DetallesPago->Locate(kClaveDetalle, {Modalidad, Item}))
        throw plataforma::Error(QStringLiteral("El detalle del pago %1 no existe.").arg(Item));
    return DetallesPago->FieldByName(nombre);
}

void TDetallePago::FijarCampo(const QString& nombre, const QVariant& valor) {
    // Campo places the cursor, so it has to run before Edit opens the row.
    TField& campo = Campo(nombre);
    DetallesPago->Edit();
    campo.SetValue(valor);
    DetallesPago->Post();
}

qint32 TDetallePago::EntidadActual() const { return Campo(QStringLiteral("ENTIDAD")).AsInteger(); }

bool TDetallePago::EsBonoInternoActual() const {
    return Modalidad == kBono && EsBonoInterno(NombreEntidad(EntidadActual()));
}

void TDetallePago::LeerListas() {
    fb::Database& db = Transaccion->DB();
    // This filter stays for vouchers and any means not named below.
    QString filtro = QStringLiteral("TIPO = 'E'");
    if (Modalidad == kCheque)
        filtro = QStringLiteral("TIPO = 'B'");
    else if (Modalidad == kTarjetaDebito)
        filtro = QStringLiteral("TIPO = 'T' AND CLASE_TARJETA = 'D'");
    else if (Modalidad == kTarjetaCredito)
        filtro = QStringLiteral("TIPO = 'T' AND CLASE_TARJETA = 'C'");
    fb::Query entidades(db, *Transaccion,
                        QStringLiteral("SELECT CODIGO, DESCRIPCION FROM ENTIDAD WHERE ") + filtro +
                            QStringLiteral(" ORDER BY DESCRIPCION"));
    entidades.ExecQuery();
    // The list is closed and its fields dropped before loading, because the query brings its own
    // fields and Abrir can run more than once.
    CdsEntidades.Close();
    CdsEntidades.ClearFields();
    CdsEntidades.CargarConsulta(entidades);
    CdsEntidades.First();
    fb::Query administradores(
        db, *Transaccion,
        QStringLiteral("SELECT CODIGO, TRIM(COALESCE(NOMBRES, '') || ' ' || COALESCE(APELLIDOS, '')) AS NOMBRE "
                       "FROM USUARIO WHERE CARGO IN ('Administrador', 'SubAdministrador') ORDER BY NOMBRES"));
    administradores.ExecQuery();
    CdsAdministradores.Close();
    CdsAdministradores.ClearFields();
    CdsAdministradores.CargarConsulta(administradores);
    CdsAdministradores.First();
}

void TDetallePago::Abrir() {
    if (!DetallesPago || !Transaccion)
        throw plataforma::Error(QStringLiteral("El detalle del pago no tiene datos."));
    NombreEntidadElegida.clear();
    NumeroElegido.clear();
    iniciada_ = false;
    // A transaction already running belongs to the caller. iniciada_ records whether this one was
    // started here, so that only then is it rolled back.
    if (!Transaccion->InTransaction()) {
        Transaccion->StartTransaction();
        iniciada_ = true;
    }
    try {
        LeerListas();
    } catch (...) {
        // If the lists cannot be read, Cerrar may never be called, so the transaction is ended
        // here before the error goes on.
        if (iniciada_ && Transaccion->InTransaction())
            Transaccion->Rollback();
        iniciada_ = false;
        throw;
    }
    DetallesPago->Cancel();
    if (DetallesPago->Locate(kClaveDetalle, {Modalidad, Item})) {
        DetallesPago->Edit();
    } else {
        DetallesPago->Append();
        DetallesPago->FieldByName(QStringLiteral("MODALIDAD_PAGO")).SetAsInteger(Modalidad);
        DetallesPago->FieldByName(kCampoItem).SetAsInteger(Item);
    }
    TField& titular = DetallesPago->FieldByName(QStringLiteral("TITULAR"));
    // Fills in the proposed holder only when the row has none, cut to the field's size; a size of
    // 0 means no cut.
    if (titular.AsString().isEmpty() && !Titular.isEmpty())
        titular.SetAsString(Titular.left(titular.Size() > 0 ? titular.Size() : Titular.size()));
    TField& bono = DetallesPago->FieldByName(QStringLiteral("BONO_INTERNO"));
    if (bono.IsNull())
        bono.SetAsString(QStringLiteral("N"));
    // A row opened again keeps the entity chosen before.
    TField& entidad = DetallesPago->FieldByName(QStringLiteral("ENTIDAD"));
    // The first entity of the list is taken when none is stored or when the stored code is not in
    // the list for this means. With an empty list the field stays as it was.
    if (!CdsEntidades.IsEmpty() && (entidad.IsNull() || NombreEntidad(entidad.AsInteger()).isEmpty())) {
        CdsEntidades.First();
        entidad.SetAsInteger(CdsEntidades.FieldByName(QStringLiteral("CODIGO")).AsInteger());
    }
    // The row is posted at once, so Campo can find it while the dialog is open and each FijarCampo
    // is an edit of its own.
    DetallesPago->Post();
}

// The row stays in both cases and its VALOR is not touched. Accepting leaves the entity name and
// number in the two result strings; refusing leaves them as Abrir cleared them.
void TDetallePago::Cerrar(bool aceptado) {
    auto terminar = [this] {
        if (iniciada_ && Transaccion && Transaccion->InTransaction())
            Transaccion->Rollback();
        iniciada_ = false;
    };
    try {
        DetallesPago->Cancel();
        // Called for its effect: it moves to the item's row, or throws, before Edit.
        Campo(kCampoItem);
        DetallesPago->Edit();
        auto f = [this](const char* n) -> TField& { return DetallesPago->FieldByName(QString::fromLatin1(n)); };
        if (aceptado) {
            const QString nombre = NombreEntidad(f("ENTIDAD").AsInteger());
            NombreEntidadElegida = nombre;
            NumeroElegido = f("NUMERO").AsString();
            f("NOMBRE_ENTIDAD").SetAsString(nombre);
            // The mark is derived again from the entity finally chosen, so changing a voucher from
            // the store's own name to another turns S back into N.
            f("BONO_INTERNO")
                .SetAsString(Modalidad == kBono && EsBonoInterno(nombre) ? QStringLiteral("S") : QStringLiteral("N"));
        } else {
            // The key fields are not in this list, so the blanked row can still be found by its
            // item.
            for (const char* n :
                 {"ENTIDAD", "NUMERO", "AUTORIZADOPOR", "TELEFONO", "TITULAR", "NUMERO_AUTORIZACION", "NOMBRE_ENTIDAD"})
                f(n).Clear();
            f("BONO_INTERNO").SetAsString(QStringLiteral("N"));
            f("FECHA_CONSIGNACION").SetAsDate(plataforma::Hoy());
        }
        DetallesPago->Post();
    } catch (...) {
        // An error also ends a transaction started by Abrir, and is then passed on to the caller.
        terminar();
        throw;
    }
    terminar();
}
