/*
 * Captures inventory adjustment documents line by line and turns scanned barcodes into counted
 * lines. Screen actions change the current row of a line data set, and posting it runs a handler
 * that works out the derived values and writes the row in the screen's transaction. Stock and
 * costs come through a second, read transaction. Finishing posts what is pending, checks exits,
 * takes the document number and updates balances under one savepoint, which the caller then
 * commits. A separate sheet of one-unit barcode rows is summed per product and handed over as
 * ready counts.
 */
#include "backoffice/inventory/DocumentoAjuste.h"

#include "platform/ParTransaccion.h"

#include <QLocale>

#include <cmath>
#include <map>
#include <utility>

using namespace datos;

namespace {

// A quantity or value as the four-decimal amount the values take.
Moneda Cuatro(double v) { return Moneda::DesdeDouble(v); }

}  // namespace

// Reads with the C locale, so the decimal sign is a point whatever the system's settings:
// "1,234.50" loses its comma and gives 1234.5. valor is assigned only on success, so a caller
// keeps its earlier number when the text is refused.
TValorTecleado LeerValorTecleado(const QString& texto, double& valor) {
    QString t = texto.trimmed();
    t.remove(u',');
    bool bien = false;
    const double v = QLocale::c().toDouble(t, &bien);
    // The conversion can accept words such as "inf" and "nan", which would spoil every later sum,
    // so a non-finite result counts as no number.
    if (!bien || !std::isfinite(v))
        return TValorTecleado::NoNumerico;
    valor = v;
    return TValorTecleado::Numero;
}

// Each character is checked against its own range before any arithmetic, so an unset choice (a
// null QChar) ends as 0 and cannot produce a stray code.
int CodigoAjusteCosto(QChar sobre, QChar por, QChar modalidad) {
    if ((sobre != u'-' && sobre != u'+') || (por != u'4' && por != u'5') || modalidad < u'1' || modalidad > u'3')
        return 0;
    // A new value is an amount: the re-costing knows no percentage of one.
    if (por == u'5' && modalidad == u'1')
        return 0;
    // The first digit becomes the tens and the second the units, and the sign is applied last:
    // '+', '5', '3' gives 5 * 10 + 3 = 53, while '-', '4', '2' gives -42.
    const int codigo = (por.unicode() - u'0') * 10 + (modalidad.unicode() - u'0');
    return sobre == u'-' ? -codigo : codigo;
}

// The barcode is compared as it is given, so trimming is up to the caller. FIRST 1 has no ORDER
// BY: when several products share a barcode, the database decides which one is returned. With no
// match the default TProducto goes back, and callers test its Codigo for 0.
TProducto BuscarProductoBarras(fb::Transaction& tr, const QString& barras) {
    TProducto p;
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT FIRST 1 CODIGO, SUBCODIGO,NOMBRE,REFERENCIA FROM PRODUCTO WHERE CODIGO_BARRAS = "
                               ":COD"));
    q.ParamByName(QStringLiteral("COD")).SetString(barras);
    q.ExecQuery();
    if (!q.Eof()) {
        p.Codigo = q.FieldByName(QStringLiteral("CODIGO")).AsInt64();
        p.Subcodigo = q.FieldByName(QStringLiteral("SUBCODIGO")).AsInt64();
        p.Nombre = q.FieldByName(QStringLiteral("NOMBRE")).AsString();
        p.Referencia = q.FieldByName(QStringLiteral("REFERENCIA")).AsString();
    }
    q.Close();
    return p;
}

// ---- TDocumentoAjuste ----------------------------------------------------------------------------

TDocumentoAjuste::TDocumentoAjuste(TTipoAjuste tipo, fb::Transaction& tr, fb::Transaction& lectura)
    : tipo_(tipo),
      tr_(tr),
      lectura_(lectura) {
    // Clase has to be set before any line is started, because the new-record handler copies it
    // into each line's TIPO.
    Clase = Fisico() ? QStringLiteral("IF") : QStringLiteral("AC");
    TClientDataSet& c = CdsCaptura;
    c.Name = QStringLiteral("CdsCaptura");
    c.AddField(QStringLiteral("DOCUMENTO"), ftString, 12);
    c.AddField(QStringLiteral("FECHA"), ftDate);
    c.AddField(QStringLiteral("ALMACEN"), ftInteger);
    c.AddField(QStringLiteral("CONSECUTIVO"), ftInteger);
    c.AddField(QStringLiteral("CODIGO"), ftInteger);
    c.AddField(QStringLiteral("SUBCODIGO"), ftInteger);
    c.AddField(QStringLiteral("NOMBRE"), ftString, 256);
    c.AddField(QStringLiteral("REFERENCIA"), ftString, 40);
    c.AddField(QStringLiteral("CODIGO_BARRAS"), ftString, 128);
    c.AddField(QStringLiteral("CONCEPTO"), ftString, 80);
    c.AddField(QStringLiteral("TIPO"), ftString, 4);
    // In a cost adjustment this field carries the adjustment value instead of a count; AntesDePost
    // keeps it above zero there.
    c.AddField(QStringLiteral("CONTEO"), ftFloat).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    c.AddField(QStringLiteral("CANTIDAD"), ftFloat).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    c.AddField(QStringLiteral("CLASE"), ftString, 1);
    c.AddField(QStringLiteral("PRECIO_UNITARIO"), ftCurrency).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    c.AddField(QStringLiteral("COSTO_UNITARIO"), ftCurrency).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    c.AddField(QStringLiteral("VALOR_TOTAL"), ftCurrency).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    c.AddField(QStringLiteral("AJUSTE_COSTO"), ftSmallint);
    c.AddField(QStringLiteral("EXISTENCIA"), ftFloat).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    c.AddField(QStringLiteral("GRABADA"), ftBoolean);
    // Runs for each appended line and copies the header as it stands at that moment. A later
    // change of Concepto or Clase does not reach lines already started. The handler captures this,
    // so the data set must stay with the object that built it.
    c.OnNewRecord = [this](TDataSet& ds) {
        ds.FieldByName(QStringLiteral("DOCUMENTO")).SetAsString(NumeroDocumento());
        ds.FieldByName(QStringLiteral("FECHA")).SetAsDate(Fecha);
        ds.FieldByName(QStringLiteral("ALMACEN")).SetAsInteger(Almacen);
        // This number is provisional. A failed read leaves 0 and the line can still be started,
        // since EscribirLinea numbers an unwritten line again.
        int linea = 0;
        try {
            linea = SiguienteLinea();
        } catch (const fb::Error&) {
            // Read again when the line is written.
        }
        ds.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(linea);
        ds.FieldByName(QStringLiteral("TIPO")).SetAsString(Clase);
        ds.FieldByName(QStringLiteral("CONCEPTO")).SetAsString(Concepto);
        ds.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(0);
        // Only a count starts at 0. A cost line keeps CONTEO null, which AntesDePost recognises as
        // no value entered.
        if (Fisico())
            ds.FieldByName(QStringLiteral("CONTEO")).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetAsCurrency(Moneda());
        ds.FieldByName(QStringLiteral("EXISTENCIA")).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("GRABADA")).SetAsBoolean(false);
    };
    // The database write hangs on BeforePost, so an error raised there stops the post before the
    // data set accepts the row.
    c.BeforePost = [this](TDataSet&) { AntesDePost(); };
    c.CreateDataSet();
}

// Only the rows in memory are emptied here; lines already stored are deleted by EliminarLineas.
// The Append fires the new-record handler, so the header must be filled in before this call.
void TDocumentoAjuste::IniciarLineas() {
    CdsCaptura.EmptyDataSet();
    CdsCaptura.Append();
}

bool TDocumentoAjuste::LineaConProducto() const { return LineaConProductoEn(CdsCaptura); }

// Reads in tr_ and not in lectura_, because the document's own lines are still uncommitted and
// only their own transaction sees them.
int TDocumentoAjuste::SiguienteLinea() { return SiguienteLineaDocumento(tr_, NumeroDocumento()); }

// Must come before FijarConteo on the same line, which subtracts the EXISTENCIA set here. A cost
// adjustment takes the day's total cost as VALOR_TOTAL instead, since AntesDePost computes that
// field only for counts.
void TDocumentoAjuste::CopiarProducto(const TDataSet& lista) {
    TClientDataSet& c = CdsCaptura;
    const auto [codigo, subcodigo] = CopiarProductoLinea(c, lista);
    const TSaldoDia s = SaldoAlDia(lectura_, codigo, subcodigo, Fecha);
    c.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetAsCurrency(s.CostoUnitario);
    c.FieldByName(QStringLiteral("COSTO_UNITARIO")).SetAsCurrency(s.CostoUnitario);
    if (Fisico())
        c.FieldByName(QStringLiteral("EXISTENCIA")).SetAsFloat(s.Existencia);
    else
        c.FieldByName(QStringLiteral("VALOR_TOTAL")).SetAsCurrency(s.CostoTotal);
}

// CANTIDAD is the signed difference to the book stock: 7 counted against 10 in stock gives -3, an
// exit, and 12 gives 2, an entry. A negative count is kept in CONTEO but leaves CANTIDAD
// untouched.
void TDocumentoAjuste::FijarConteo(double conteo) {
    TClientDataSet& c = CdsCaptura;
    if (c.State() != dsEdit && c.State() != dsInsert)
        c.Edit();
    c.FieldByName(QStringLiteral("CONTEO")).SetAsFloat(conteo);
    if (conteo >= 0)
        c.FieldByName(QStringLiteral("CANTIDAD"))
            .SetAsFloat(conteo - c.FieldByName(QStringLiteral("EXISTENCIA")).AsFloat());
}

// Decides on every post whether the line goes to the database. The derived fields are completed
// first, because EscribirLinea stores the row exactly as it finds it. While soloMemoria_ is set,
// posts change memory only.
void TDocumentoAjuste::AntesDePost() {
    TClientDataSet& c = CdsCaptura;
    // A written line that nothing changed is not written again.
    if (soloMemoria_ || (!c.Modified() && c.FieldByName(QStringLiteral("GRABADA")).AsBoolean()))
        return;
    if (Fisico()) {
        const double cantidad = c.FieldByName(QStringLiteral("CANTIDAD")).AsFloat();
        const Moneda precio = c.FieldByName(QStringLiteral("PRECIO_UNITARIO")).AsCurrency();
        // The value is unsigned and the direction lives in CLASE: -3 units at 2.50 give 7.50 with
        // class "S". A new line whose count equals the stock gets no class, and EscribirLinea
        // stores NULL for it.
        c.FieldByName(QStringLiteral("VALOR_TOTAL")).SetAsCurrency(precio * Cuatro(std::abs(cantidad)));
        if (cantidad > 0)
            c.FieldByName(QStringLiteral("CLASE")).SetAsString(QStringLiteral("E"));
        else if (cantidad < 0)
            c.FieldByName(QStringLiteral("CLASE")).SetAsString(QStringLiteral("S"));
    }
    // A line without a product is still accepted in memory, but it is not written and its GRABADA
    // stays false.
    if (!LineaConProducto())
        return;
    if (!Fisico()) {
        // No adjustment is stored at zero or below: the re-costing would
        // turn it into a cost the user never asked for.
        TField& ajuste = c.FieldByName(QStringLiteral("CONTEO"));
        if (ajuste.IsNull() || ajuste.AsFloat() <= 0)
            ajuste.SetAsFloat(1);
    }
    EscribirLinea();
}

// Almacen and Fecha come from the header, not from the line, so they must still be the ones the
// line was written with. Otherwise the DELETE matches no row, and it raises no error for that.
void TDocumentoAjuste::BorrarLineaBD(const QString& documento, int consecutivo) {
    fb::Query d(tr_.DB(), tr_,
                QStringLiteral("DELETE FROM TRANSACCIONES_INVENTARIO WHERE ALMACEN =:ALMACEN AND CONSECUTIVO "
                               "=:CONSECUTIVO AND DOCUMENTO =:DOCUMENTO AND FECHA =:FECHA"));
    d.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Almacen);
    d.ParamByName(QStringLiteral("CONSECUTIVO")).SetInteger(consecutivo);
    d.ParamByName(QStringLiteral("DOCUMENTO")).SetString(documento);
    d.ParamByName(QStringLiteral("FECHA")).SetDate(Fecha);
    d.ExecQuery();
}

// Called from AntesDePost while the row is still being edited, which is why it can set CONSECUTIVO
// and GRABADA itself.
void TDocumentoAjuste::EscribirLinea() {
    TClientDataSet& c = CdsCaptura;
    auto campo = [&c](const char* nombre) -> TField& { return c.FieldByName(QLatin1String(nombre)); };
    // The delete and the insert are one step: a refused insert gives the
    // stored line back as it was.
    TPuntoGuardado punto(tr_.DB(), tr_, "LINEA_AJUSTE");
    if (campo("GRABADA").AsBoolean())
        BorrarLineaBD(campo("DOCUMENTO").AsString(), int(campo("CONSECUTIVO").AsInteger()));
    else
        campo("CONSECUTIVO").SetAsInteger(SiguienteLinea());
    fb::Query ins(tr_.DB(), tr_,
                  QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO(DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
                                 "SUBCODIGO, NOMBRE, REFERENCIA, CODIGO_BARRAS, CONCEPTO, TIPO, CONTEO, CANTIDAD, "
                                 "CLASE, PRECIO_UNITARIO, COSTO_UNITARIO, VALOR_TOTAL, AJUSTE_COSTO) VALUES "
                                 "(:DOCUMENTO, :FECHA, :ALMACEN, :CONSECUTIVO, :CODIGO, :SUBCODIGO, :NOMBRE, "
                                 ":REFERENCIA, :CODIGO_BARRAS, :CONCEPTO, :TIPO, :CONTEO, :CANTIDAD, :CLASE, "
                                 ":PRECIO_UNITARIO, :COSTO_UNITARIO, :VALOR_TOTAL, :AJUSTE_COSTO)"));
    ins.ParamByName(QStringLiteral("DOCUMENTO")).SetString(campo("DOCUMENTO").AsString());
    ins.ParamByName(QStringLiteral("FECHA")).SetDate(Fecha);
    ins.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Almacen);
    for (const char* n : {"CONSECUTIVO", "CODIGO", "SUBCODIGO"})
        ins.ParamByName(QLatin1String(n)).SetInteger(campo(n).AsInteger());
    for (const char* n : {"NOMBRE", "REFERENCIA", "CODIGO_BARRAS", "CONCEPTO", "TIPO"})
        ins.ParamByName(QLatin1String(n)).SetString(campo(n).AsString());
    for (const char* n : {"CONTEO", "CANTIDAD"})
        ins.ParamByName(QLatin1String(n)).SetDouble(campo(n).AsFloat());
    for (const char* n : {"PRECIO_UNITARIO", "COSTO_UNITARIO", "VALOR_TOTAL"})
        ins.ParamByName(QLatin1String(n)).SetMoneda(campo(n).AsCurrency());
    // These two may have no value: AntesDePost gives a class only to counts that differ from the
    // stock. Null or blank is stored as NULL, whereas the text fields above are written as strings
    // even when empty.
    for (const char* n : {"CLASE", "AJUSTE_COSTO"}) {
        const TField& f = campo(n);
        if (f.IsNull() || f.AsString().trimmed().isEmpty())
            ins.ParamByName(QLatin1String(n)).SetNull();
        else
            ins.ParamByName(QLatin1String(n)) = f.Value();
    }
    ins.ExecQuery();
    // An error before this point leaves the savepoint unreleased, and the line returns to its
    // stored state.
    punto.Liberar();
    // Set only after the insert succeeded. A refused new line therefore stays unmarked, and the
    // next attempt numbers and inserts it without trying to delete anything.
    campo("GRABADA").SetAsBoolean(true);
}

// A line still in insert has nothing stored, so cancelling it is enough.
void TDocumentoAjuste::EliminarLinea() {
    TClientDataSet& c = CdsCaptura;
    if (c.State() == dsInsert) {
        c.Cancel();
        return;
    }
    if (c.IsEmpty())
        return;
    // Pending changes are dropped first, so that the key fields and GRABADA read below are those
    // of the posted row.
    if (c.State() == dsEdit)
        c.Cancel();
    if (c.FieldByName(QStringLiteral("GRABADA")).AsBoolean())
        BorrarLineaBD(c.FieldByName(QStringLiteral("DOCUMENTO")).AsString(),
                      int(c.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger()));
    // The memory row goes last: if the database refuses the delete, the line remains visible and
    // still marked as written.
    c.Delete();
}

// Deletes by store, number and date without looking at GRABADA, then empties the data set, so a
// failed delete leaves the lines on screen. No new line is started; AgregarConteos or
// IniciarLineas does that.
void TDocumentoAjuste::EliminarLineas() {
    TClientDataSet& c = CdsCaptura;
    c.Cancel();
    fb::Query d(tr_.DB(), tr_,
                QStringLiteral("DELETE FROM TRANSACCIONES_INVENTARIO WHERE ALMACEN =:ALMACEN AND DOCUMENTO =:DOCUMENTO "
                               "AND FECHA =:FECHA"));
    d.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Almacen);
    d.ParamByName(QStringLiteral("DOCUMENTO")).SetString(NumeroDocumento());
    d.ParamByName(QStringLiteral("FECHA")).SetDate(Fecha);
    d.ExecQuery();
    c.EmptyDataSet();
}

// Each product goes through the same path as a typed line: stock and costs are read, FijarConteo
// sets the difference, and Post writes the row through AntesDePost. If one is refused, the error
// leaves the loop with the earlier products already written.
void TDocumentoAjuste::AgregarConteos(const QList<TConteoProducto>& conteos) {
    TClientDataSet& c = CdsCaptura;
    TActualizacion lote(c);
    // A started line without a product is reused for the first count, which avoids leaving a blank
    // row ahead of it. In other cases pending changes to the current line are discarded.
    const bool empezada = (c.State() == dsInsert || c.State() == dsEdit) && !LineaConProducto();
    if (!empezada)
        c.Cancel();
    bool primera = empezada;
    for (const TConteoProducto& p : conteos) {
        if (!primera)
            c.Append();
        primera = false;
        c.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(p.Codigo);
        c.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(p.Subcodigo);
        c.FieldByName(QStringLiteral("NOMBRE")).SetAsString(p.Nombre);
        c.FieldByName(QStringLiteral("REFERENCIA")).SetAsString(p.Referencia);
        c.FieldByName(QStringLiteral("CODIGO_BARRAS")).SetAsString(p.CodigoBarras);
        // EXISTENCIA has to be in place before FijarConteo is called, or the whole count would be
        // taken as the difference.
        const TSaldoDia s = SaldoAlDia(lectura_, p.Codigo, p.Subcodigo, Fecha);
        c.FieldByName(QStringLiteral("EXISTENCIA")).SetAsFloat(s.Existencia);
        c.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetAsCurrency(s.CostoUnitario);
        c.FieldByName(QStringLiteral("COSTO_UNITARIO")).SetAsCurrency(s.CostoUnitario);
        FijarConteo(p.Conteo);
        c.Post();
    }
    c.Append();
}

// Reads the records by position, so neither the current row nor an edit in progress is disturbed.
// Terminar compares this count with the lines the database holds under the number.
int TDocumentoAjuste::LineasGrabadas() const {
    const TClientDataSet& c = CdsCaptura;
    const int i = c.IndiceCampo(QStringLiteral("GRABADA"));
    int n = 0;
    for (int fila = 0; fila < c.RecordCount(); ++fila)
        n += c.ValorRegistro(fila, i).toBool() ? 1 : 0;
    return n;
}

// The order matters: the pending line is posted before anything is checked or counted, exits are
// checked before the numbering is locked, and the number is verified only under that lock. A
// refusal returns without releasing the savepoint, which undoes the steps taken after it was
// opened.
TDocumentoAjuste::TGuardado TDocumentoAjuste::Terminar(bool controlExistencia, const QDate& hoy,
                                                       const TProgreso& progreso) {
    TClientDataSet& c = CdsCaptura;
    // An empty started line is dropped. A pending line with a product is posted, which writes it,
    // so the checks below include it.
    if (c.State() == dsInsert && !LineaConProducto())
        c.Cancel();
    else if (c.State() == dsEdit || c.State() == dsInsert)
        c.Post();
    const int iCodigo = c.IndiceCampo(QStringLiteral("CODIGO"));
    const int iSub = c.IndiceCampo(QStringLiteral("SUBCODIGO"));
    faltantes_.clear();
    if (Fisico() && controlExistencia) {
        const int iNombre = c.IndiceCampo(QStringLiteral("NOMBRE"));
        const int iClase = c.IndiceCampo(QStringLiteral("CLASE"));
        const int iCantidad = c.IndiceCampo(QStringLiteral("CANTIDAD"));
        // Maps each product to its place in sumas, which adds up repeated products while keeping
        // the order in which they first appear.
        std::map<std::pair<qint64, qint64>, int> posicion;
        QList<TArticuloSinExistencia> sumas;
        for (int fila = 0; fila < c.RecordCount(); ++fila) {
            const qint64 codigo = c.ValorRegistro(fila, iCodigo).toLongLong();
            // Only exits can exceed the stock; entries and lines without a difference are skipped.
            if (codigo <= 0 || c.ValorRegistro(fila, iClase).toString() != QLatin1String("S"))
                continue;
            const std::pair clave{codigo, c.ValorRegistro(fila, iSub).toLongLong()};
            auto [it, nuevo] = posicion.try_emplace(clave, int(sumas.size()));
            if (nuevo)
                sumas << TArticuloSinExistencia{clave.first, clave.second, c.ValorRegistro(fila, iNombre).toString(),
                                                Moneda()};
            // Exit quantities are negative, so the sign is turned: lines of -3 and -2 for one
            // product ask for 5. Checked singly, both would pass against a stock of 4.
            sumas[it->second].Cantidad += Cuatro(-c.ValorRegistro(fila, iCantidad).toDouble());
        }
        faltantes_ = ArticulosSinExistencia(lectura_, sumas, Fecha, hoy);
        if (!faltantes_.isEmpty())
            return TGuardado::SinExistencia;
    }
    TPuntoGuardado punto(tr_.DB(), tr_, "TERMINAR_AJUSTE");
    // The type's row is held from here to the commit: a second user
    // finishing a document of the type waits, then finds this number taken.
    BloquearNumeracion(tr_, Tipo);
    // Counting every line under the number and comparing with our own shows whether another
    // document uses it: 7 found against 5 written means 2 belong elsewhere. This must follow the
    // lock, or another user could take the number between the check and the increment.
    if (LineasConNumero(tr_, NumeroDocumento()) > LineasGrabadas())
        return TGuardado::ConsecutivoEnUso;
    IncrementarConsecutivoAutomatico(tr_, Tipo);
    // Works line by line, so a product on two lines is processed twice. Lines without a product
    // code or subcode have no balance to update.
    for (int fila = 0; fila < c.RecordCount(); ++fila) {
        const qint64 codigo = c.ValorRegistro(fila, iCodigo).toLongLong();
        const qint64 subcodigo = c.ValorRegistro(fila, iSub).toLongLong();
        if (codigo != 0 && subcodigo != 0)
            SaldosAnual(tr_, codigo, subcodigo, Fecha);
    }
    // The cost lines become amounts and the running average cost of every
    // product is rewritten from the date, before the commit: a re-costing
    // that fails stores neither the document nor its numbering.
    if (!Fisico())
        EjecutarReafectacion(tr_, 0, 0, Fecha, false, progreso);
    punto.Liberar();
    return TGuardado::Guardado;
}

// Moves the document to another number in three steps: choose it, rename the stored rows under a
// savepoint, then bring header and memory into line. Pending edits are cancelled first, and the
// old number is read before Consecutivo changes because the updates search by it.
void TDocumentoAjuste::RenumerarDesdeTipo() {
    TClientDataSet& c = CdsCaptura;
    c.Cancel();
    const QString anterior = NumeroDocumento();
    QString consecutivo = LeerTipoDocumento(tr_, Tipo).Consecutivo;
    // Steps on while the candidate is already registered: with the first two taken, it stops at
    // the third. The bound keeps the search from running without end.
    for (int vueltas = 0; vueltas < 1000 && ConsecutivoRegistrado(tr_, NumeroDocumentoInventario(Tipo, consecutivo));
         ++vueltas)
        consecutivo = SiguienteConsecutivo(consecutivo);
    TPuntoGuardado punto(tr_.DB(), tr_, "RENUMERAR_AJUSTE");
    const QString numero = NumeroDocumentoInventario(Tipo, consecutivo);
    fb::Query u(tr_.DB(), tr_,
                QStringLiteral("UPDATE TRANSACCIONES_INVENTARIO SET DOCUMENTO =:NUEVO WHERE ALMACEN =:ALMACEN AND "
                               "DOCUMENTO =:ANTERIOR AND FECHA =:FECHA AND CONSECUTIVO =:CONSECUTIVO"));
    const int iLinea = c.IndiceCampo(QStringLiteral("CONSECUTIVO"));
    const int iGrabada = c.IndiceCampo(QStringLiteral("GRABADA"));
    // Renames line by line through CONSECUTIVO, because another document may hold lines under the
    // same number and an update by number alone would take those too. Lines never written have no
    // row to rename.
    for (int fila = 0; fila < c.RecordCount(); ++fila) {
        if (!c.ValorRegistro(fila, iGrabada).toBool())
            continue;
        u.ParamByName(QStringLiteral("NUEVO")).SetString(numero);
        u.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Almacen);
        u.ParamByName(QStringLiteral("ANTERIOR")).SetString(anterior);
        u.ParamByName(QStringLiteral("FECHA")).SetDate(Fecha);
        u.ParamByName(QStringLiteral("CONSECUTIVO")).SetInteger(c.ValorRegistro(fila, iLinea).toLongLong());
        u.ExecQuery();
    }
    // The old number's document row goes with its last line of this day.
    fb::Query d(tr_.DB(), tr_,
                QStringLiteral("DELETE FROM DOCUMENTO_TRANSACCION D WHERE D.DOCUMENTO =:ANTERIOR AND D.FECHA =:FECHA "
                               "AND D.ALMACEN =:ALMACEN AND NOT EXISTS (SELECT 1 FROM TRANSACCIONES_INVENTARIO T "
                               "WHERE T.DOCUMENTO = D.DOCUMENTO AND T.FECHA = D.FECHA AND T.ALMACEN = D.ALMACEN)"));
    d.ParamByName(QStringLiteral("ANTERIOR")).SetString(anterior);
    d.ParamByName(QStringLiteral("FECHA")).SetDate(Fecha);
    d.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Almacen);
    d.ExecQuery();
    punto.Liberar();
    // The header changes only after the database steps have succeeded, so an error before this
    // leaves header and lines on the old number.
    Consecutivo = consecutivo;
    TActualizacion lote(c);
    const TBookmark marca = c.IsEmpty() ? 0 : c.GetBookmark();
    // Changing DOCUMENTO marks each row as modified, and AntesDePost would delete and insert every
    // line again. The stored rows already carry the new number, so these posts must stay in
    // memory.
    soloMemoria_ = true;
    try {
        for (c.First(); !c.Eof(); c.Next()) {
            c.Edit();
            c.FieldByName(QStringLiteral("DOCUMENTO")).SetAsString(numero);
            c.Post();
        }
    } catch (...) {
        // The flag must be cleared on failure as well; left set, later posts would no longer reach
        // the database.
        soloMemoria_ = false;
        throw;
    }
    soloMemoria_ = false;
    if (marca && c.BookmarkValid(marca))
        c.GotoBookmark(marca);
}

// ---- TPlanillaConteo -----------------------------------------------------------------------------

TPlanillaConteo::TPlanillaConteo() {
    // Rows are shown in the order they were entered, while a second index groups them by product
    // for Conteos.
    TClientDataSet& p = CdsPlanilla;
    p.Name = QStringLiteral("CdsPlanilla");
    p.AddField(QStringLiteral("INDICE"), ftInteger);
    p.AddField(QStringLiteral("CODIGO"), ftInteger);
    p.AddField(QStringLiteral("SUBCODIGO"), ftInteger);
    p.AddField(QStringLiteral("CODIGO_BARRAS"), ftString, 128);
    p.AddField(QStringLiteral("CANTIDAD"), ftCurrency).SetDisplayFormat(QStringLiteral(",0.00"));
    p.AddField(QStringLiteral("NOMBRE"), ftString, 60);
    p.AddField(QStringLiteral("REFERENCIA"), ftString, 40);
    p.AddAggregate(QStringLiteral("TOTAL_CANTIDAD"), QStringLiteral("SUM(CANTIDAD)"));
    // The counter only goes up and is not reset when rows are dropped. Gaps in INDICE do no harm,
    // since only its order is used.
    p.OnNewRecord = [this](TDataSet& ds) { ds.FieldByName(QStringLiteral("INDICE")).SetAsInteger(++indice_); };
    p.CreateDataSet();
    p.AddIndex(QStringLiteral("ENTRADA"), QStringLiteral("INDICE"));
    // INDICE closes the key so that rows of one product keep their entry order; Conteos relies on
    // this to end each group with the latest row.
    p.AddIndex(QStringLiteral("PRODUCTO"), QStringLiteral("CODIGO;SUBCODIGO;INDICE"));
    p.SetIndexName(QStringLiteral("ENTRADA"));
}

// Expects the current row to be open for editing. It does not remove the row itself: false tells
// the caller to drop it, and desconocido separates an unknown barcode from a blank one. Fields are
// changed only once the product is known.
bool TPlanillaConteo::CompletarFila(const std::function<TProducto(const QString&)>& buscar, bool& desconocido) {
    TClientDataSet& p = CdsPlanilla;
    desconocido = false;
    const QString barras = p.FieldByName(QStringLiteral("CODIGO_BARRAS")).AsString().trimmed();
    if (barras.isEmpty())
        return false;
    const TProducto producto = buscar(barras);
    if (producto.Codigo == 0) {
        desconocido = true;
        return false;
    }
    p.FieldByName(QStringLiteral("CODIGO_BARRAS")).SetAsString(barras);
    p.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(producto.Codigo);
    p.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(producto.Subcodigo);
    // The sheet's columns are narrower than the texts a product may carry, so name and reference
    // are cut to the declared sizes.
    p.FieldByName(QStringLiteral("NOMBRE")).SetAsString(producto.Nombre.left(60));
    p.FieldByName(QStringLiteral("REFERENCIA")).SetAsString(producto.Referencia.left(40));
    p.FieldByName(QStringLiteral("CANTIDAD")).SetAsCurrency(Moneda::DesdeEscalado(1, 0));
    return true;
}

// Adds up the sheet in one pass, which works only because the product index puts equal products
// next to each other. Rows scanned as A, B, A are visited as A, A, B and give counts of 2 and 1.
// An empty sheet gives an empty list.
QList<TConteoProducto> TPlanillaConteo::Conteos() {
    TClientDataSet& p = CdsPlanilla;
    QList<TConteoProducto> conteos;
    p.SetIndexName(QStringLiteral("PRODUCTO"));
    for (p.First(); !p.Eof(); p.Next()) {
        const qint64 codigo = p.FieldByName(QStringLiteral("CODIGO")).AsInteger();
        const qint64 subcodigo = p.FieldByName(QStringLiteral("SUBCODIGO")).AsInteger();
        // A row not yet completed with a product has code 0 and is not counted.
        if (codigo == 0)
            continue;
        if (conteos.isEmpty() || conteos.back().Codigo != codigo || conteos.back().Subcodigo != subcodigo)
            conteos << TConteoProducto{codigo, subcodigo, {}, {}, {}, 0};
        TConteoProducto& c = conteos.back();
        // Overwritten by each row of the group, so the last one entered decides the texts.
        c.Nombre = p.FieldByName(QStringLiteral("NOMBRE")).AsString();
        c.Referencia = p.FieldByName(QStringLiteral("REFERENCIA")).AsString();
        c.CodigoBarras = p.FieldByName(QStringLiteral("CODIGO_BARRAS")).AsString();
        c.Conteo += p.FieldByName(QStringLiteral("CANTIDAD")).AsFloat();
    }
    // Entry order is restored and the cursor goes to the latest row, not to the one that was
    // current before the call.
    p.SetIndexName(QStringLiteral("ENTRADA"));
    p.Last();
    return conteos;
}
