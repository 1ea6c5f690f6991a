/*
 * Builds the UPDATE statements of the price and rate changes, and keeps the price grid's rows in a
 * client data set whose edits go back to the database by key. The Sentencia functions only compose
 * text and bound values; nothing runs until Ejecutar or EjecutarPreciosProductos receives them
 * with a transaction. In the grid, a post puts the row's key in pendientes_, EscribirPendientes
 * writes those rows, and Aplicar joins the pending edits, an optional change and one commit before
 * it reads the rows again. pendientes_ is emptied only after that commit.
 */
#include "backoffice/prices/Precios.h"

#include "backoffice/core/RutinasCartilla.h"

#include <algorithm>

namespace precios {

namespace {

// EscribirPendientes fills its parameters from the loaded fields of the same name, so a column it
// writes must also be selected here.
const QString kSqlProductos = QStringLiteral(
    "SELECT CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CODIGO_BARRAS,  PRECIO_UNITARIO, TARIFA_IVA, VALOR_CONSUMO, "
    "PRECIO_UNITARIO1, PRECIO_UNITARIO2 FROM PRODUCTO WHERE TIPO = 'N'");
const QString kSqlServicios = QStringLiteral("SELECT CODIGO, NOMBRE, PRECIO_UNITARIO, TARIFA_IVA FROM SERVICIO");

}  // namespace

// With precio_unitario and parameter V, an increase by value gives "precio_unitario + :V". By
// percentage, a price of 10000 with V = 15 passes only the 1500 through redondear, not the
// resulting price. Ninguno has no branch of its own: an unset tipo would read as a decrement and
// an unset por as a percentage, so callers must pass a complete adjustment.
QString ExpresionPrecio(const QString& columna, const TAjustePrecio& ajuste, const QString& parametro) {
    const QString c = columna.toLower();
    const QString v = QLatin1Char(':') + parametro;
    if (ajuste.tipo == TTipoAjuste::NuevoValor)
        return ajuste.por == TAjustarPor::Valor ? v : QString();
    const QString signo = ajuste.tipo == TTipoAjuste::Incremento ? QStringLiteral(" + ") : QStringLiteral(" - ");
    if (ajuste.por == TAjustarPor::Valor)
        return c + signo + v;
    return c + signo + QStringLiteral("redondear(((") + c + QStringLiteral(" * ") + v + QStringLiteral(")/100),-2)");
}

TSentencia SentenciaPreciosProductos(const std::array<TAjustePrecio, 3>& niveles, bool todos) {
    TSentencia s;
    s.sql = QStringLiteral("UPDATE PRODUCTO SET ");
    bool primero = true;
    for (int i = 0; i < 3; ++i) {
        if (!niveles[size_t(i)].Completo())
            continue;
        // The levels bind V, V1 and V2. With an increase by value on level 0, level 1 incomplete
        // and a percentage decrease on level 2, the text assigns PRECIO_UNITARIO from :V and
        // PRECIO_UNITARIO2 from :V2, and V1 is neither written nor bound.
        const QString parametro = i == 0 ? QStringLiteral("V") : QStringLiteral("V%1").arg(i);
        const QString expresion = ExpresionPrecio(kColumnasPrecio[i], niveles[size_t(i)], parametro);
        if (expresion.isEmpty())
            continue;
        s.sql += (primero ? QStringLiteral(" ") : QStringLiteral(", ")) + kColumnasPrecio[i] + QStringLiteral(" = ") +
                 expresion;
        s.parametros.insert(parametro, niveles[size_t(i)].valor);
        // Cleared only once an assignment was added, so skipping the first level leaves no leading
        // comma.
        primero = false;
    }
    s.sql += todos ? QStringLiteral(" WHERE TIPO =:TIPO")
                   : QStringLiteral(" WHERE CLASIFICACION =:CLASIFICACION AND TIPO =:TIPO");
    s.parametros.insert(QStringLiteral("TIPO"), QStringLiteral("N"));
    return s;
}

TSentencia SentenciaPreciosServicios(const TAjustePrecio& ajuste, double tarifaIva, const QString& cuentaIva,
                                     const QString& cuentaDescuento, const QString& cuentaVenta) {
    TSentencia s;
    const QString expresion = ExpresionPrecio(QStringLiteral("PRECIO_UNITARIO"), ajuste, QStringLiteral("V"));
    s.sql = QStringLiteral("UPDATE SERVICIO SET PRECIO_UNITARIO = ") + expresion;
    if (!expresion.isEmpty())
        s.parametros.insert(QStringLiteral("V"), ajuste.valor);
    // A rate of 0 adds no assignment and keeps each service's own rate; setting rates to 0 is
    // possible through SentenciaTarifaIva.
    if (tarifaIva != 0) {
        s.sql += QStringLiteral(", TARIFA_IVA =:TIVA");
        s.parametros.insert(QStringLiteral("TIVA"), tarifaIva);
    }
    for (const auto& [cuenta, columna, parametro] :
         {std::tuple{cuentaIva, QStringLiteral("CUENTA_IVA"), QStringLiteral("CIVA")},
          std::tuple{cuentaDescuento, QStringLiteral("CUENTA_DESCUENTO"), QStringLiteral("CDTO")},
          std::tuple{cuentaVenta, QStringLiteral("CUENTA_VENTA"), QStringLiteral("CVTA")}}) {
        if (cuenta.isEmpty())
            continue;
        s.sql += QStringLiteral(", ") + columna + QStringLiteral(" =:") + parametro;
        s.parametros.insert(parametro, cuenta);
    }
    return s;
}

// A table name cannot be bound, so tabla enters the text as it is and must be a fixed name, such
// as the one Tabla() returns.
TSentencia SentenciaTarifaIva(const QString& tabla, double actual, double nueva) {
    return {QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET TARIFA_IVA =:NTIVA WHERE TARIFA_IVA =:VTIVA"),
            {{QStringLiteral("NTIVA"), nueva}, {QStringLiteral("VTIVA"), actual}}};
}

void Ejecutar(fb::Transaction& tr, const TSentencia& sentencia) {
    fb::Ejecutar(tr, sentencia.sql, sentencia.parametros);
}

void EjecutarPreciosProductos(fb::Transaction& tr, const TSentencia& sentencia, const QStringList& clasificaciones) {
    if (clasificaciones.isEmpty()) {
        Ejecutar(tr, sentencia);
        return;
    }
    fb::Query q(tr.DB(), tr, sentencia.sql);
    // The codes must not repeat: an increase of 500 run twice for one classification would add
    // 1000.
    for (const QString& clasificacion : clasificaciones) {
        q.Enlazar(sentencia.parametros);
        // CLASIFICACION is not among the statement's own parameters, so it is set apart on each
        // pass.
        q.ParamByName(QStringLiteral("CLASIFICACION")) = clasificacion;
        q.ExecQuery();
    }
}

// ---- The grids ---------------------------------------------------------------------------------

TPreciosGrilla::TPreciosGrilla(fb::Transaction& tr, bool productos) : tr_(tr), productos_(productos) {
    // The handler keeps this object's address, so the object must not be moved.
    cds_.AfterPost = [this](datos::TDataSet&) { DespuesDePostar(); };
}

QString TPreciosGrilla::Tabla() const { return productos_ ? QStringLiteral("PRODUCTO") : QStringLiteral("SERVICIO"); }

// CODIGO 12 with SUBCODIGO 3 gives "12|3". EscribirPendientes builds the same text from the
// records, and both must change together.
QString TPreciosGrilla::Clave() const {
    QString clave = cds_.FieldByName(QStringLiteral("CODIGO")).AsString();
    if (productos_)
        clave += QLatin1Char('|') + cds_.FieldByName(QStringLiteral("SUBCODIGO")).AsString();
    return clave;
}

void TPreciosGrilla::Cargar() {
    const QString clave = cds_.Active() && !cds_.IsEmpty() ? Clave() : QString();
    // The query runs before the rows are emptied and the controls disabled, so a failing read
    // leaves the grid as it was.
    fb::Query q(tr_.DB(), tr_, productos_ ? kSqlProductos : kSqlServicios);
    q.ExecQuery();
    // The validators and the index are set up on the first load only; later loads empty the rows
    // and keep the fields.
    const bool primeraVez = cds_.FieldCount() == 0;
    cds_.DisableControls();
    if (primeraVez) {
        cds_.CargarConsulta(q);
        // A typed price or consumption value below 0 or past its column is
        // refused with its message (the grid shows it) and not kept.
        const auto limitar = [this](const char* columna, int decimales, bool precio) {
            if (datos::TField* f = cds_.FindField(QLatin1String(columna)))
                f->OnValidate = [decimales, precio](datos::TField&, const QVariant& valor) {
                    if (valor.isNull())
                        return;
                    const QString rechazo = RechazoImporte(valor.toDouble(), decimales, precio);
                    if (!rechazo.isEmpty())
                        throw plataforma::Error(rechazo);
                };
        };
        // The services' query has no second or third price, so FindField returns null there and
        // limitar skips them.
        for (const char* columna : {"PRECIO_UNITARIO", "PRECIO_UNITARIO1", "PRECIO_UNITARIO2"})
            limitar(columna, productos_ ? 2 : 6, productos_);
        limitar("VALOR_CONSUMO", 6, false);
        cds_.AddIndex(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), datos::ixCaseInsensitive);
        cds_.SetIndexName(QStringLiteral("NOMBRE"));
    } else {
        cds_.EmptyDataSet();
        cds_.CargarConsulta(q);
    }
    cds_.First();
    if (!clave.isEmpty()) {
        const QStringList partes = clave.split(QLatin1Char('|'));
        if (productos_)
            cds_.Locate(QStringLiteral("CODIGO;SUBCODIGO"), {partes.value(0), partes.value(1)});
        else
            cds_.Locate(QStringLiteral("CODIGO"), {partes.value(0)});
    }
    cds_.EnableControls();
}

void TPreciosGrilla::DespuesDePostar() {
    if (ajustando_)
        return;
    // A price or consumption value not above 0, or a negative rate, becomes 0;
    // the other two levels stay as typed.
    const QList<datos::TField*> reglados = {cds_.FindField(QStringLiteral("PRECIO_UNITARIO")),
                                            cds_.FindField(QStringLiteral("VALOR_CONSUMO")),
                                            cds_.FindField(QStringLiteral("TARIFA_IVA"))};
    // A null stays null, which for TARIFA_IVA is not the same as 0; a field absent from the
    // services' query is skipped too.
    const auto negativo = [](const datos::TField* f) { return f && !f->IsNull() && f->AsFloat() < 0; };
    if (std::any_of(reglados.begin(), reglados.end(), negativo)) {
        // The Post below fires AfterPost again; the flag makes that nested call return at once.
        ajustando_ = true;
        cds_.Edit();
        for (datos::TField* f : reglados)
            if (negativo(f))
                f->SetAsFloat(0);
        cds_.Post();
        ajustando_ = false;
    }
    pendientes_.insert(Clave());
    // Services post each change at once, in the screen's transaction; it
    // stays pending until a commit, so a rolled-back change writes it again.
    if (!productos_)
        EscribirPendientes();
}

void TPreciosGrilla::EscribirPendientes() {
    if (pendientes_.isEmpty())
        return;
    fb::Query q(tr_.DB(), tr_,
                productos_ ? QStringLiteral("UPDATE PRODUCTO SET PRECIO_UNITARIO = :PRECIO_UNITARIO, "
                                            "TARIFA_IVA = :TARIFA_IVA, VALOR_CONSUMO = :VALOR_CONSUMO, "
                                            "PRECIO_UNITARIO1 = :PRECIO_UNITARIO1, PRECIO_UNITARIO2 = "
                                            ":PRECIO_UNITARIO2 WHERE CODIGO = :CODIGO AND SUBCODIGO = :SUBCODIGO")
                           : QStringLiteral("update SERVICIO set   PRECIO_UNITARIO = :PRECIO_UNITARIO,   "
                                            "TARIFA_IVA = :TARIFA_IVA where CODIGO = :CODIGO"));
    // The statement's own parameter names drive the binding, so both variants share one loop.
    // Records are read by index, without moving the grid's cursor.
    const QStringList campos = q.ParamNames();
    for (int fila = 0; fila < cds_.RecordCount(); ++fila) {
        const auto valor = [&](const QString& campo) { return cds_.ValorRegistro(fila, cds_.IndiceCampo(campo)); };
        QString clave = valor(QStringLiteral("CODIGO")).toString();
        if (productos_)
            clave += QLatin1Char('|') + valor(QStringLiteral("SUBCODIGO")).toString();
        if (!pendientes_.contains(clave))
            continue;
        for (const QString& campo : campos)
            q.ParamByName(campo) = valor(campo);
        q.ExecQuery();
    }
}

void TPreciosGrilla::Aplicar(const std::function<void(fb::Transaction&)>& cambio) {
    try {
        cds_.CheckBrowseMode();
        // Pending edits go first so that the change starts from the typed prices: 1200 typed over
        // 1000, then an increase of 100, gives 1300. In the reverse order the typed 1200 would
        // overwrite the 1100.
        EscribirPendientes();
        if (cambio)
            cambio(tr_);
        tr_.CommitRetaining();
    } catch (...) {
        tr_.RollbackRetaining();
        throw;
    }
    pendientes_.clear();
    Cargar();
}

void TPreciosGrilla::Cerrar() { Aplicar({}); }

}  // namespace precios
