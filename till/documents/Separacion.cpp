/*
 * Holds the data rules of layaways: finding them, taking advances on their lines and loading fully
 * paid lines into a sale. What has been paid on a line is never read from a stored balance; both
 * the advance and the invoicing add it up from SEPARACIONA through the same subquery. An advance
 * is loaded with CargarLineas, limited with AjustarPagado and written by GrabarTodo, which runs
 * Grabar over the store and station databases in one transaction. Invoicing starts with Cargar,
 * lets the user mark lines in MARCA and copies the marked ones into the capture with Aceptar.
 * Refusals come back as a message in the result, while database errors are left to the caller.
 */
#include "till/documents/Separacion.h"

#include "common/Formatos.h"
#include "platform/Reloj.h"
#include "till/core/CapturaVenta.h"
#include "till/receivables/RecaudoCartera.h"
#include "till/tender/ReciboCaja.h"

using datos::TClientDataSet;
using datos::TDataSet;

namespace {

// The advances of a line: layaway number, article, subcode and line number.
const QString kAnticiposLinea = QStringLiteral(
    "(SELECT COALESCE(SUM(A.SEA_VALOR_ANTICIPO), 0) FROM SEPARACIONA A "
    "WHERE A.SEA_NUMERO_SEPARACION = D.SED_NUMERO_SEPARACION AND A.SEA_CODIGO_CONCEPTO = D.SED_CODIGO_CONCEPTO "
    "AND A.SEA_SUBCODIGO = D.SED_SUBCODIGO AND A.SEA_CONSECUTIVO = D.SED_CONSECUTIVO)");

Moneda Mq(fb::Query& q, const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).AsMoneda(); }

// Walks the set with its own cursor and puts it back by bookmark, which is why the const is cast
// away: the rows do not change, but the position moves during the sum. A closed set adds up to
// zero.
Moneda Suma(const TClientDataSet& ds, const char* campo) {
    Moneda total;
    auto& cursor = const_cast<TClientDataSet&>(ds);
    if (!cursor.Active())
        return total;
    const datos::TBookmark marca = cursor.GetBookmark();
    for (cursor.First(); !cursor.Eof(); cursor.Next())
        total += Dinero(cursor, campo);
    if (cursor.BookmarkValid(marca))
        cursor.GotoBookmark(marca);
    return total;
}

}  // namespace

// ---- The list ---------------------------------------------------------------------

QString MensajeBusquedaSeparacion(TBusquedaSeparacion r) {
    switch (r) {
    case TBusquedaSeparacion::SinIdentidad: return kMensajeSeparacionSinIdentidad;
    case TBusquedaSeparacion::NoExiste: return kMensajeSeparacionClienteNoExiste;
    case TBusquedaSeparacion::SinSeparaciones: return kMensajeSeparacionSinSeparaciones;
    case TBusquedaSeparacion::Encontrada: break;
    }
    return {};
}

// Tells an unknown customer apart from one without layaways by asking for the customer first. The
// set is closed before any check, so it holds rows only when the result is Encontrada. The name is
// handed back as soon as the customer exists, even if no layaway follows.
TBusquedaSeparacion BuscarSeparaciones(const QString& identificacion, TClientDataSet& ds, fb::Transaction& tienda,
                                       QString* nombre) {
    ds.Close();
    ds.ClearFields();
    const QString id = identificacion.trimmed();
    if (id.isEmpty())
        return TBusquedaSeparacion::SinIdentidad;
    // In SQL a null joined to text gives null, so without COALESCE a customer lacking APELLIDOS
    // would have no name at all. TRIM then removes the space left over: 'ANA' and null give 'ANA'.
    fb::Query c(tienda.DB(), tienda,
                QStringLiteral("SELECT TRIM(COALESCE(NOMBRES, '') || ' ' || COALESCE(APELLIDOS, '')) AS NOMBRE "
                               "FROM CLIENTE WHERE IDENTIFICACION = :ID"));
    c.ParamByName(QStringLiteral("ID")).SetString(id);
    c.ExecQuery();
    if (c.Eof())
        return TBusquedaSeparacion::NoExiste;
    const QString completo = c.FieldByName(QStringLiteral("NOMBRE")).AsString().trimmed();
    c.Close();
    if (nombre)
        *nombre = completo;
    // The name found above is repeated on every row. The CAST is needed because a bare parameter
    // in a select list has no type of its own.
    fb::Query q(tienda.DB(), tienda,
                QStringLiteral("SELECT M.*, CAST(:NOMBRE AS VARCHAR(120)) AS NOMBRECOMPLETO FROM SEPARACIONM M "
                               "WHERE M.SEM_CLIENTE = :ID ORDER BY M.SEM_FECHA, M.SEM_NUMERO_SEPARACION"));
    q.ParamByName(QStringLiteral("ID")).SetString(id);
    q.ParamByName(QStringLiteral("NOMBRE")).SetString(completo);
    q.ExecQuery();
    if (q.Eof())
        return TBusquedaSeparacion::SinSeparaciones;
    ds.CargarConsulta(q);
    ds.First();
    return TBusquedaSeparacion::Encontrada;
}

// Only looks whether the counter exists and takes no number, so opening the advance screen and
// cancelling it uses up no receipt.
bool ExisteReciboCaja(fb::Transaction& tienda) { return LeerConsecutivoDocumento(kTipoReciboCaja, tienda).Existe; }

// ---- The advance ----------------------------------------------------------------------

TAbonoSeparacion::TAbonoSeparacion() {
    using namespace datos;
    CdsSepara.AddField(QStringLiteral("CODIGO"), ftInteger);
    CdsSepara.AddField(QStringLiteral("SUBCODIGO"), ftInteger);
    CdsSepara.AddField(QStringLiteral("NOMBRE"), ftString, 256);
    CdsSepara.AddField(QStringLiteral("CONSECUTIVO"), ftInteger);
    for (const char* n : {"VR_TOTAL", "VR_ANTICIPOS", "VR_SALDO", "VR_PAGADO"})
        CdsSepara.AddField(QString::fromLatin1(n), ftCurrency);
    // Created at once, since the advance screen sets display formats on these fields in its
    // constructor, before any line is loaded.
    CdsSepara.CreateDataSet();
    DefinirCdsMayorPago(CdsMayor);
}

// Loads the lines of this layaway not yet invoiced, that is, with SED_FACTURADO_CON null or blank.
// Datos.Almacen and Separacion must be set. The set is emptied and not rebuilt, so its fields stay
// the same objects.
void TAbonoSeparacion::CargarLineas(fb::Transaction& tienda) {
    CdsSepara.EmptyDataSet();
    // The table must keep the alias D, because kAnticiposLinea refers to it.
    fb::Query q(tienda.DB(), tienda,
                QStringLiteral("SELECT D.SED_CODIGO_CONCEPTO, D.SED_SUBCODIGO, D.SED_TEXTO, D.SED_CONSECUTIVO, "
                               "D.SED_VALOR_TOTAL_CAPTURA, %1 AS ANTICIPOS FROM SEPARACIOND D "
                               "WHERE D.SED_ALMACEN = :ALMACEN AND D.SED_NUMERO_SEPARACION = :SEPARACION AND "
                               "(D.SED_FACTURADO_CON IS NULL OR TRIM(D.SED_FACTURADO_CON) = '') "
                               "ORDER BY D.SED_CONSECUTIVO")
                    .arg(kAnticiposLinea));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Datos.Almacen);
    q.ParamByName(QStringLiteral("SEPARACION")).SetString(Separacion);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        // Amounts are read by name, but the four fields below by position, so they depend on the
        // order of the SELECT list.
        const Moneda total = Mq(q, "SED_VALOR_TOTAL_CAPTURA"), anticipos = Mq(q, "ANTICIPOS");
        CdsSepara.Append();
        CdsSepara.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(q.FieldAt(0).AsInteger());
        CdsSepara.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(q.FieldAt(1).AsInteger());
        CdsSepara.FieldByName(QStringLiteral("NOMBRE")).SetAsString(q.FieldAt(2).AsString().trimmed());
        CdsSepara.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(q.FieldAt(3).AsInteger());
        CdsSepara.FieldByName(QStringLiteral("VR_TOTAL")).SetAsCurrency(total);
        CdsSepara.FieldByName(QStringLiteral("VR_ANTICIPOS")).SetAsCurrency(anticipos);
        // A line of 100,000 with 30,000 already advanced is left with a balance of 70,000, the
        // most AjustarPagado lets it take.
        CdsSepara.FieldByName(QStringLiteral("VR_SALDO")).SetAsCurrency(total - anticipos);
        CdsSepara.FieldByName(QStringLiteral("VR_PAGADO")).SetAsCurrency(Moneda());
        CdsSepara.Post();
    }
    CdsSepara.First();
    // Starts the means of payment again together with the lines.
    NuevaFilaMayorPago(CdsMayor);
}

// Keeps the amount of the current line between zero and its balance, and leaves the line in edit
// for the caller to post.
void TAbonoSeparacion::AjustarPagado() {
    datos::Editar(CdsSepara);
    const Moneda pagado = Dinero(CdsSepara, "VR_PAGADO"), saldo = Dinero(CdsSepara, "VR_SALDO");
    Moneda ajustado = pagado;
    // The balance is applied first and zero last, so zero wins when the balance itself is
    // negative: 100 typed against a balance of -500 becomes -500 and then 0.
    if (ajustado > saldo)
        ajustado = saldo;
    if (ajustado <= Moneda())
        ajustado = Moneda();
    CdsSepara.FieldByName(QStringLiteral("VR_PAGADO")).SetAsCurrency(ajustado);
}

Moneda TAbonoSeparacion::TotalPagado() const { return Suma(CdsSepara, "VR_PAGADO"); }
Moneda TAbonoSeparacion::TotalAnticipos() const { return Suma(CdsSepara, "VR_ANTICIPOS"); }

// Without a payment row the means count as zero.
Moneda TAbonoSeparacion::TotalMedios() const {
    Moneda total;
    if (!CdsMayor.Active() || CdsMayor.IsEmpty())
        return total;
    for (int i = 1; i <= 5; ++i)
        total += CdsMayor.FieldByName(QStringLiteral("MODALIDAD%1").arg(i)).AsCurrency();
    return total;
}

QString TAbonoSeparacion::TextoAbono() const { return QStringLiteral("$") + FormatearImporte(TotalPagado()); }

// Checks, numbers and writes one advance. It starts tr if needed but does not commit it, so the
// rows last only if the caller commits. Until Grabado is set near the end, each early return
// carries a message.
TAbonoSeparacion::TResultado TAbonoSeparacion::Grabar(fb::Transaction& tr, fb::Database& tienda,
                                                      fb::Database& estacion) {
    TResultado r;
    // A line still in edit is posted first, so that the totals and the inserts see its amount.
    if (CdsSepara.State() != datos::dsBrowse)
        CdsSepara.Post();
    // Compared exactly and before the receipt number is taken, so a difference does not touch the
    // counter. Lines adding up to 30,000 against means of 29,999 are refused.
    if (TotalPagado() != TotalMedios()) {
        r.Mensaje = kMensajeRecaudoDiferente;
        return r;
    }
    if (!tr.InTransaction())
        tr.StartTransaction();
    // Taken and advanced under the counter row's lock, in the transaction
    // that writes the advance.
    r.Recibo = TomarNumeroDocumento(kTipoReciboCaja, tr);
    if (r.Recibo.isEmpty()) {
        r.Mensaje = kMensajeSeparacionSinRecibo;
        return r;
    }
    // An advance without a valid date is recorded as of today.
    const QDate hoy = Fecha.isValid() ? Fecha : plataforma::Hoy();
    // Six places, so that the index matches the MODALIDAD number; place 0 is not used.
    Moneda medios[6];
    for (int i = 1; i <= 5; ++i)
        medios[i] = CdsMayor.FieldByName(QStringLiteral("MODALIDAD%1").arg(i)).AsCurrency();

    // Writes the advance rows into the database it is given, always through tr. It is a lambda
    // because the station may need the same rows as the store.
    const auto anticiposEn = [&](fb::Database& db) {
        fb::Query ins(db, tr,
                      QStringLiteral("INSERT INTO SEPARACIONA (SEA_ALMACEN, SEA_NUMERO_RECIBO, SEA_FECHA_ABONO, "
                                     "SEA_CONSECUTIVO, SEA_NUMERO_SEPARACION, SEA_CODIGO_CONCEPTO, SEA_SUBCODIGO, "
                                     "SEA_VALOR_ANTICIPO, SEA_VALOR_SALDO, SEA_CAJA, SEA_TURNO, SEA_USUARIO) VALUES "
                                     "(:ALMACEN, :RECIBO, :FECHA, :CONSECUTIVO, :SEPARACION, :CODIGO, :SUBCODIGO, "
                                     ":ANTICIPO, :SALDO, :CAJA, :TURNO, :USUARIO)"));
        for (CdsSepara.First(); !CdsSepara.Eof(); CdsSepara.Next()) {
            // Lines that receive nothing leave no row under this receipt.
            if (Dinero(CdsSepara, "VR_PAGADO") == Moneda())
                continue;
            ins.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Datos.Almacen);
            ins.ParamByName(QStringLiteral("RECIBO")).SetString(r.Recibo);
            ins.ParamByName(QStringLiteral("FECHA")).SetDate(hoy);
            ins.ParamByName(QStringLiteral("CONSECUTIVO"))
                .SetInteger(CdsSepara.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger());
            ins.ParamByName(QStringLiteral("SEPARACION")).SetString(Separacion);
            ins.ParamByName(QStringLiteral("CODIGO"))
                .SetInteger(CdsSepara.FieldByName(QStringLiteral("CODIGO")).AsInteger());
            ins.ParamByName(QStringLiteral("SUBCODIGO"))
                .SetInteger(CdsSepara.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger());
            ins.ParamByName(QStringLiteral("ANTICIPO")).SetMoneda(Dinero(CdsSepara, "VR_PAGADO"));
            // The balance before this advance.
            ins.ParamByName(QStringLiteral("SALDO")).SetMoneda(Dinero(CdsSepara, "VR_SALDO"));
            ins.ParamByName(QStringLiteral("CAJA")).SetInteger(Datos.Caja);
            ins.ParamByName(QStringLiteral("TURNO")).SetInteger(Datos.Turno);
            ins.ParamByName(QStringLiteral("USUARIO")).SetInteger(Datos.Usuario);
            ins.ExecQuery();
        }
        CdsSepara.First();
    };

    anticiposEn(tienda);
    // A single row per receipt with all five means side by side, zeros included. E1 to E5 follow
    // the order of the columns, so MODALIDAD1 lands in SER_VRP_EFECTIVO.
    fb::Query rec(tienda, tr,
                  QStringLiteral("INSERT INTO SEPARACIONR (SER_NUMERO_RECIBO, SER_FECHA_ABONO, SER_VRP_EFECTIVO, "
                                 "SER_VRP_TDEBITO, SER_VRP_TCREDITO, SER_VRP_CHEQUE, SER_VRP_BONOS) VALUES "
                                 "(:RECIBO, :FECHA, :E1, :E2, :E3, :E4, :E5)"));
    rec.ParamByName(QStringLiteral("RECIBO")).SetString(r.Recibo);
    rec.ParamByName(QStringLiteral("FECHA")).SetDate(hoy);
    for (int i = 1; i <= 5; ++i)
        rec.ParamByName(QStringLiteral("E%1").arg(i)).SetMoneda(medios[i]);
    rec.ExecQuery();

    // In the station each means used gets its own row. With 20,000 in MODALIDAD1 and 10,000 in
    // MODALIDAD3, two rows are written, with MODALIDAD_PAGO 1 and 3.
    fb::Query mp(estacion, tr,
                 QStringLiteral("INSERT INTO MOVIMIENTO_MODPAGOS (ALMACEN, NUMERO_FACTURA, MODALIDAD_PAGO, ITEM, "
                                "VALOR, TIPO_FACTURA, AUTORIZADOPOR) VALUES (:ALMACEN, :RECIBO, :MEDIO, 1, :VALOR, 0, "
                                ":TURNO)"));
    for (int i = 1; i <= 5; ++i) {
        if (medios[i] <= Moneda())
            continue;
        mp.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Datos.Almacen);
        mp.ParamByName(QStringLiteral("RECIBO")).SetString(r.Recibo);
        mp.ParamByName(QStringLiteral("MEDIO")).SetInteger(i);
        mp.ParamByName(QStringLiteral("VALOR")).SetMoneda(medios[i]);
        // As the collections do: the shift closing finds the means by the shift.
        mp.ParamByName(QStringLiteral("TURNO")).SetInteger(Datos.Turno);
        mp.ExecQuery();
    }
    // When both references are the same database object, the rows are already there, and a second
    // pass would double the advances.
    if (&estacion != &tienda)
        anticiposEn(estacion);
    r.Grabado = true;
    return r;
}

// Saves in one transaction that covers both databases. The lambda returns Grabado to the helper,
// and r carries the receipt number or the message out to the caller. An exception passes through
// to the screen.
TAbonoSeparacion::TResultado TAbonoSeparacion::GrabarTodo(fb::Database& tienda, fb::Database& estacion) {
    TResultado r;
    GrabarEnTransaccion(tienda, &estacion, [&](fb::Transaction& tr) {
        r = Grabar(tr, tienda, estacion);
        return r.Grabado;
    });
    return r;
}

bool TAbonoSeparacion::PrepararImpresion(fb::Transaction& tienda) {
    // Keep this list in step with LlenarImpresion, which fills 82, 89, 93 to 95, 108, 109, 304 to
    // 308 and 311 by number.
    static const QList<qint32> kVariables = {7,  8,   9,   10,  11,  14,  15,  82,  89,  93,  94,
                                             95, 108, 109, 304, 305, 306, 307, 308, 309, 310, 311};
    return PrepararImpresionRecibo(Datos.Formato, kVariables, CdsImpresion, {}, nullptr, tienda);
}

// Builds the single print row of the receipt. The two amounts are passed in by the caller, taken
// before the save, so anticipos means what had been paid before this receipt. Without an earlier
// PrepararImpresion that opened the set, nothing is filled.
void TAbonoSeparacion::LlenarImpresion(const QString& recibo, Moneda pagado, Moneda anticipos) {
    if (!CdsImpresion.Active())
        return;
    CdsImpresion.EmptyDataSet();
    CdsImpresion.Append();
    PonerEncabezadoRecibo(CdsImpresion, Datos.NombreAlmacen, Datos.Nit, Datos.Ciudad, Datos.Telefonos, Datos.Direccion,
                          Cliente, NombreCliente);
    PonerVariable(CdsImpresion, 82, recibo);
    PonerVariable(CdsImpresion, 89, TextoImporteRecibo(pagado));
    PonerVariable(CdsImpresion, 93, TextoImporteRecibo(pagado));
    // Variable 94 is all that has been paid so far and 95 what remains. With a layaway of 100,000,
    // earlier advances of 30,000 and 10,000 paid now, they show 40,000 and 60,000.
    PonerVariable(CdsImpresion, 94, TextoImporteRecibo(anticipos + pagado));
    PonerVariable(CdsImpresion, 95, TextoImporteRecibo(TotalSeparacion - (anticipos + pagado)));
    PonerVariable(CdsImpresion, 108, Separacion);
    PonerVariable(CdsImpresion, 109, TextoImporteRecibo(TotalSeparacion));
    Moneda total;
    for (int i = 1; i <= 5; ++i) {
        const Moneda v = CdsMayor.FieldByName(QStringLiteral("MODALIDAD%1").arg(i)).AsCurrency();
        // Means 1 to 5 go to variables 304 to 308.
        PonerVariable(CdsImpresion, 303 + i, TextoImporteRecibo(v));
        total += v;
    }
    PonerVariable(CdsImpresion, 311, TextoImporteRecibo(total));
    CdsImpresion.Post();
}

// ---- Invoicing ------------------------------------------------------------------------

TFacturaSeparacion::TFacturaSeparacion() = default;

// Gathers the lines not yet invoiced from all the customer's layaways, with their advances, and
// keeps those with nothing left to pay. MARCA starts as 'N', so no line is chosen until the user
// marks it.
void TFacturaSeparacion::Cargar(fb::Transaction& tienda) {
    // The fields are dropped as well, because the query brings the columns of SEPARACIOND as they
    // are in the database.
    CdsLineas.Close();
    CdsLineas.ClearFields();
    fb::Query q(tienda.DB(), tienda,
                QStringLiteral("SELECT D.*, %1 AS VR_ANTICIPOS, CAST('N' AS CHAR(1)) AS MARCA FROM SEPARACIOND D "
                               "JOIN SEPARACIONM M ON M.SEM_ALMACEN = D.SED_ALMACEN AND "
                               "M.SEM_NUMERO_SEPARACION = D.SED_NUMERO_SEPARACION "
                               "WHERE M.SEM_CLIENTE = :CLIENTE AND "
                               "(D.SED_FACTURADO_CON IS NULL OR TRIM(D.SED_FACTURADO_CON) = '') "
                               "ORDER BY D.SED_NUMERO_SEPARACION, D.SED_CONSECUTIVO")
                    .arg(kAnticiposLinea));
    q.ParamByName(QStringLiteral("CLIENTE")).SetString(Cliente);
    q.ExecQuery();
    CdsLineas.CargarConsulta(q);
    // Only lines paid to the cent are offered, compared in fixed point.
    for (CdsLineas.First(); !CdsLineas.Eof();) {
        const Moneda total = CdsLineas.FieldByName(QStringLiteral("SED_VALOR_TOTAL_CAPTURA")).AsCurrency();
        const Moneda anticipos = CdsLineas.FieldByName(QStringLiteral("VR_ANTICIPOS")).AsCurrency();
        // Delete makes the following row current, so Next is called only when the row stays;
        // calling both would skip a line. A line of 100,000 with 99,999 advanced is removed.
        if (total - anticipos != Moneda())
            CdsLineas.Delete();
        else
            CdsLineas.Next();
    }
    CdsLineas.First();
}

namespace {

// Tells whether a product has the unit, the type and the standard code its type calls for. A
// product the station does not have counts as complete.
bool DatosFeCompletos(fb::Transaction& estacion, qint32 codigo, qint32 subcodigo) {
    fb::Query q(estacion.DB(), estacion,
                QStringLiteral("SELECT CODE_UNIT, PRODUCT_TYPE, CODE_UNSPSC, CODE_GTIN, CODE_TARIFF_HEADING "
                               "FROM PRODUCTO WHERE CODIGO = :CODIGO AND SUBCODIGO = :SUBCODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
    q.ExecQuery();
    if (q.Eof())
        return true;
    const auto t = [&](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString().trimmed(); };
    const QString tipo = t("PRODUCT_TYPE");
    QString estandar;
    // The type decides which column must be filled: "010" with an empty CODE_GTIN is incomplete
    // even if CODE_UNSPSC has a value. "999" uses the product's own code, so it always has one.
    // Any other type finds no code and fails.
    if (tipo == QLatin1String("001"))
        estandar = t("CODE_UNSPSC");
    else if (tipo == QLatin1String("010"))
        estandar = t("CODE_GTIN");
    else if (tipo == QLatin1String("020"))
        estandar = t("CODE_TARIFF_HEADING");
    else if (tipo == QLatin1String("999"))
        estandar = QString::number(codigo);
    return !t("CODE_UNIT").isEmpty() && !tipo.isEmpty() && !estandar.isEmpty();
}

}  // namespace

// A line the sale already holds is not loaded again: its mark is taken off.
void TFacturaSeparacion::DesmarcarCargadas(TDataSet& detalle) {
    const auto campo = [&](const char* n) -> datos::TField& { return CdsLineas.FieldByName(QString::fromLatin1(n)); };
    for (CdsLineas.First(); !CdsLineas.Eof(); CdsLineas.Next()) {
        if (campo("MARCA").AsString() != QLatin1String("S"))
            continue;
        const QString origen = campo("SED_NUMERO_SEPARACION").AsString().trimmed();
        const int consec = campo("SED_CONSECUTIVO").AsInteger();
        bool yaEsta = false;
        for (detalle.First(); !detalle.Eof() && !yaEsta; detalle.Next())
            yaEsta = detalle.FieldByName(QStringLiteral("SEPARACION_ORIGEN")).AsString().trimmed() == origen &&
                     detalle.FieldByName(QStringLiteral("SEPARACION_CONSEC")).AsInteger() == consec;
        if (yaEsta) {
            CdsLineas.Edit();
            campo("MARCA").SetAsString(QStringLiteral("N"));
            CdsLineas.Post();
        }
    }
}

// The layaway line's quantities, amounts and rates into the capture line
// being appended.
void TFacturaSeparacion::CopiarLineaSeparada(TDataSet& detalle) {
    const auto campo = [&](const char* n) -> datos::TField& { return CdsLineas.FieldByName(QString::fromLatin1(n)); };
    const auto d = [&](const char* n) -> datos::TField& { return detalle.FieldByName(QString::fromLatin1(n)); };
    const double cantidad = campo("SED_CANTIDAD").AsFloat();
    const Moneda iva = campo("SED_VALOR_IVA").AsCurrency();
    // The unit price is rebuilt with its tax: 2 units at 10,000 with 3,800 of IVA give 1,900 +
    // 10,000 = 11,900 each, and a total of 23,800. A quantity of zero skips the division.
    const Moneda unitario = (cantidad != 0 ? iva / cantidad : Moneda()) + campo("SED_VALOR_UNITARIO").AsCurrency();
    const Moneda bruto = campo("SED_VALOR_TOTAL").AsCurrency();
    const Moneda total = unitario * cantidad;
    d("CLASE").SetAsInteger(campo("SED_CLASE_CONCEPTO").AsInteger());
    d("TEXTO").SetAsString(campo("SED_TEXTO").AsString());
    d("CANTIDAD").SetAsFloat(cantidad);
    d("VR_UNITARIO").SetAsFloat(unitario.ADouble());
    d("VR_BRUTO").SetAsFloat(bruto.ADouble());
    d("TF_IVA").SetAsFloat(campo("SED_TARIFA_IVA").AsFloat());
    d("TF_CONSUMO").SetAsFloat(campo("SED_TARIFA_CONSUMO").AsFloat());
    d("TF_DESCUENTO").SetAsFloat(campo("SED_TARIFA_DESCUENTO").AsFloat());
    d("VR_IVA").SetAsFloat(iva.ADouble());
    d("VR_CONSUMO").SetAsFloat(campo("SED_VALOR_CONSUMO").AsCurrency().ADouble());
    d("VR_DESCUENTO").SetAsFloat(campo("SED_VALOR_DESCUENTO").AsCurrency().ADouble());
    d("VR_BASE").SetAsFloat(campo("SED_VALOR_BASE").AsCurrency().ADouble());
    d("CLASIFICACION").SetAsString(campo("SED_CLASIFICACION").AsString().trimmed());
    d("VR_TOTAL").SetAsFloat(total.ADouble());
    // Decided by comparing the rebuilt total with the stored one. In that example a stored 20,000
    // differs from 23,800 and gives "S"; with no IVA both are 20,000 and it gives "N".
    d("IVA_INCLUIDO").SetAsString(total != bruto ? QStringLiteral("S") : QStringLiteral("N"));
    // These two fields identify the line inside the sale; DesmarcarCargadas compares them to avoid
    // loading it twice.
    d("SEPARACION_ORIGEN").SetAsString(campo("SED_NUMERO_SEPARACION").AsString().trimmed());
    d("SEPARACION_CONSEC").SetAsInteger(campo("SED_CONSECUTIVO").AsInteger());
    d("DTO_TRAN_ADICIONAL").SetAsFloat(campo("SED_DTO_TRAN_ADICIONAL").AsCurrency().ADouble());
    d("TF_DTO_TRAN_ADICIONAL").SetAsFloat(campo("SED_TF_DTO_TRAN_ADICIONAL").AsFloat());
    d("DTO_TOTAL_TRAN").SetAsFloat(campo("SED_DTO_TOTAL_TRAN").AsCurrency().ADouble());
    d("CODIGO_EMPAQUE").SetAsInteger(campo("CODIGO_EMPAQUE").AsInteger());
    d("CANTIDAD_EMPAQUE").SetAsFloat(campo("CANTIDAD_EMPAQUE").AsFloat());
    // CANTIDAD_EMPAQUE is taken per unit sold: 12 for a quantity of 2 gives 24.
    d("CANTIDADVEN_EMPAQUE").SetAsFloat(campo("CANTIDAD_EMPAQUE").AsFloat() * cantidad);
    d("UTILIZA_EMPAQUE").SetAsString(campo("UTILIZA_EMPAQUE").AsString());
}

// Loads the marked lines into the open sale, each as a new detail line, and adds their advances to
// the sale's header. It changes only the capture's sets; the station database is just read for
// product data.
TFacturaSeparacion::TResultado TFacturaSeparacion::Aceptar(TCapturaVenta& captura, fb::Transaction& estacion,
                                                           const TRecalcularLinea& recalcular) {
    TResultado r;
    TDataSet& maestro = captura.CdsMaestro;
    TDataSet& detalle = captura.CdsDetalle;
    // Posts a mark still in edit, so that it counts.
    if (CdsLineas.State() != datos::dsBrowse)
        CdsLineas.Post();
    // An electronic sale must already belong to this customer, and a mismatch returns before
    // anything changes. In any other sale the customer is written into the header.
    const bool electronico = captura.EsDocumentoElectronico;
    if (electronico) {
        if (maestro.FieldByName(QStringLiteral("CLIENTE")).AsString().trimmed() != Cliente.trimmed()) {
            r.Mensaje = kMensajeSeparacionClienteFE;
            return r;
        }
    } else {
        datos::Editar(maestro);
        maestro.FieldByName(QStringLiteral("CLIENTE")).SetAsString(Cliente);
        maestro.FieldByName(QStringLiteral("NOMBRECOMPLETO")).SetAsString(NombreCliente);
        maestro.FieldByName(QStringLiteral("TIPO_CLIENTE")).SetAsString(QStringLiteral("F"));
        maestro.Post();
    }
    // Only a transaction started here is committed here; one the caller opened is left for the
    // caller to end.
    const bool iniciada = !estacion.InTransaction();
    if (iniciada)
        estacion.StartTransaction();
    const auto campo = [&](const char* n) -> datos::TField& { return CdsLineas.FieldByName(QString::fromLatin1(n)); };
    // Must run before the loop, so that accepting the same lines a second time adds neither the
    // line nor its advances again.
    DesmarcarCargadas(detalle);
    fb::Query prod(estacion.DB(), estacion,
                   QStringLiteral("SELECT CODIGO_BARRAS, REFERENCIA, TIPO FROM PRODUCTO "
                                  "WHERE CODIGO = :CODIGO AND SUBCODIGO = :SUBCODIGO"));
    for (CdsLineas.First(); !CdsLineas.Eof(); CdsLineas.Next()) {
        if (campo("MARCA").AsString() != QLatin1String("S"))
            continue;
        const qint32 codigo = campo("SED_CODIGO_CONCEPTO").AsInteger();
        const qint32 subcodigo = campo("SED_SUBCODIGO").AsInteger();
        // Checked before the detail is touched, so a refused product leaves no half-filled line.
        if (electronico && !DatosFeCompletos(estacion, codigo, subcodigo)) {
            r.Mensaje = QStringLiteral("El producto: ") + campo("SED_TEXTO").AsString().trimmed() +
                        kMensajeSeparacionProductoFE;
            break;
        }
        // The empty entry line gives way to the loaded one.
        detalle.Last();
        // CODIGO_CONCEPTO 0 marks the empty entry line. The emptiness test comes first, because
        // the field can only be read from a row.
        if (!detalle.IsEmpty() && detalle.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger() == 0)
            detalle.Delete();
        detalle.Append();
        const auto d = [&](const char* n) -> datos::TField& { return detalle.FieldByName(QString::fromLatin1(n)); };
        d("CODIGO_CONCEPTO").SetAsInteger(codigo);
        d("SUBCODIGO").SetAsInteger(subcodigo);
        prod.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
        prod.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
        prod.ExecQuery();
        // A product not found in the station is still loaded, only without barcode, reference and
        // type from the catalogue.
        if (!prod.Eof()) {
            d("CODIGO_BARRAS").SetAsString(prod.FieldAt(0).AsString().trimmed());
            d("REFERENCIA").SetAsString(prod.FieldAt(1).AsString().trimmed());
            d("TIPO").SetAsString(prod.FieldAt(2).AsString().trimmed());
        }
        // Closed so the same query can run again with the next product's parameters.
        prod.Close();
        CopiarLineaSeparada(detalle);
        // Optional, and called while the new line is still being appended, after its amounts are
        // in place.
        if (recalcular)
            recalcular(ArgumentosRecalculo(captura, false));
        // The recalculation may already have posted the line, so the state is checked first.
        if (detalle.State() != datos::dsBrowse)
            detalle.Post();
        // The advances become the sale's layaway payment (means 7).
        datos::Editar(maestro);
        // Added to what the header already holds, so several lines accumulate: 100,000 and then
        // 50,000 leave 150,000.
        const Moneda separacion = maestro.FieldByName(QStringLiteral("VR_TOTAL_SEPARACION")).AsCurrency();
        maestro.FieldByName(QStringLiteral("VR_TOTAL_SEPARACION"))
            .SetAsCurrency(separacion + campo("VR_ANTICIPOS").AsCurrency());
        maestro.Post();
        ++r.Lineas;
    }
    if (iniciada)
        estacion.Commit();
    // Leaves the sale ready for typing, with exactly one empty entry line at the end, also when
    // the loop stopped early or loaded nothing.
    detalle.Last();
    if (detalle.IsEmpty() || detalle.FieldByName(QStringLiteral("CODIGO_CONCEPTO")).AsInteger() != 0)
        captura.AgregarLineaVacia();
    // A product refused for the electronic document stops the loading; the
    // lines loaded before it stay.
    r.Cargado = true;
    // Cargado can be true together with a Mensaje when a product stopped the loop, so the caller
    // should look at both; Lineas tells how many lines went in.
    return r;
}
