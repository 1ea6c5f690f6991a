/*
 * Checks the rows of an inventory import one at a time, completes them from the store and turns
 * them into movement lines. RevisarFilaImportacion picks a checker by import type; the checker
 * works directly on the row's fields, so later steps read what earlier ones wrote. LineaImportada
 * then computes the amounts from the finished row. For counts the checker replaces CANTIDAD with
 * count minus stock, and LineaImportada expects that difference. A refusal travels as
 * plataforma::Error. TConteoBarras prepares the barcode list: ContarFila tallies each line, then
 * PasarAImportacion posts the totals into the import table.
 */
#include "backoffice/inventory/ImportacionInventario.h"

#include "common/FncQuorvi.h"
#include "common/Formatos.h"

#include <cmath>
#include <stdexcept>

using namespace datos;

namespace {

// mensaje needs a %1 for the value. Because this never returns, callers can use a looked-up
// product right after the branch that refuses an empty one.
[[noreturn]] void Rechazar(const QString& mensaje, const QString& valor) {
    throw plataforma::Error(mensaje.arg(valor));
}

// An amount out of what the line can hold refuses the row with the field
// and the value read.
[[noreturn]] void FueraDeRango(const char* campo, const QString& valor) {
    // Both markers are filled in a single call, so a "%2" inside the value read stays as text.
    throw plataforma::Error(
        QStringLiteral("El valor del campo %1 está fuera de rango '%2'").arg(QLatin1String(campo), valor));
}

// Runs calculo and turns its ErrorConversion into a refusal that names the field; other exceptions
// pass through untouched. The catch needs no return because FueraDeRango does not come back.
template <class F>
Moneda Calcular(const char* campo, const QString& valor, F&& calculo) {
    try {
        return calculo();
    } catch (const ErrorConversion&) {  // ErrorMoneda too: the arithmetic out of range
        FueraDeRango(campo, valor);
    }
}

// Reading the number and converting it both happen inside Calcular, so a conversion error from
// either refuses the row under this field's name.
Moneda CampoCuatro(const TDataSet& fila, const char* campo) {
    const TField& f = fila.FieldByName(QLatin1String(campo));
    return Calcular(campo, f.AsString(), [&f] { return Moneda::DesdeDouble(f.AsFloat()); });
}

// The date of the row without its time.
void SinHora(TDataSet& fila) {
    // 14:30 becomes 00:00 of the same day. A null date stays null, so the table's required FECHA
    // can still notice it.
    TField& fecha = Campo(fila, "FECHA");
    if (!fecha.IsNull())
        fecha.SetAsDateTime(QDateTime(fecha.AsDateTime().date(), QTime(0, 0)));
}

// Replaces whatever date the row carried, at midnight like the dates SinHora leaves.
void FijarFecha(TDataSet& fila, const QDate& dia) { Campo(fila, "FECHA").SetAsDateTime(QDateTime(dia, QTime(0, 0))); }

// CANTIDAD from the count to count minus the stock of the row's date.
void Diferencia(TDataSet& fila, TCatalogoImportacion& catalogo, qint64 codigo, qint64 subcodigo, const QDate& fecha) {
    // A count of 7 against a stock of 10 leaves -3 in CANTIDAD. Run it once per row and after the
    // quantity check: a second run would subtract the stock again and give -13, and a negative
    // difference would fail the check.
    const Moneda conteo = CampoCuatro(fila, "CANTIDAD");
    const Moneda existencia = catalogo.Existencia(codigo, subcodigo, fecha);
    // The text is read before CANTIDAD is overwritten, so an out-of-range message shows the count
    // and not the difference.
    const Moneda diferencia = Calcular("CANTIDAD", datos::Texto(fila, "CANTIDAD"), [&] { return conteo - existencia; });
    Campo(fila, "CANTIDAD").SetAsFloat(diferencia.ADouble());
}

// The first "IF" type into the row: TIPO, NUMERO and the number built from them.
bool TipoFisico(TDataSet& fila, TCatalogoImportacion& catalogo) {
    // With no type the row is left untouched and the caller decides whether that refuses it.
    // Nothing here advances the consecutive, so rows share one document number for as long as the
    // catalogue returns the same one.
    const TTipoDocumentoInventario t = catalogo.PrimerTipoFisico();
    if (!t.Existe)
        return false;
    Campo(fila, "TIPO").SetAsString(t.Tipo);
    Campo(fila, "NUMERO").SetAsString(t.Consecutivo);
    Campo(fila, "DOCUMENTO").SetAsString(NumeroDocumentoInventario(t.Tipo, t.Consecutivo));
    return true;
}

// Screens 1257 and 1258: full document lines.
void RevisarLineaCompleta(TDataSet& fila, TTipoImportacionInventario tipo, TCatalogoImportacion& catalogo) {
    const bool conteo = EsConteo(tipo);
    SinHora(fila);
    // These two are settled first, by either branch below, because the unit check, the name and
    // the stock difference all depend on them.
    qint64 codigo = Campo(fila, "CODIGO").AsLargeInt();
    qint64 subcodigo = Campo(fila, "SUBCODIGO").AsLargeInt();
    // Both codes must be nonzero to be used. With just one of them the row is identified by
    // reference or barcode, and both codes are overwritten.
    if (codigo != 0 && subcodigo != 0) {
        if (!catalogo.ProductoExiste(codigo, subcodigo))
            throw plataforma::Error(QStringLiteral("El artículo no se encuentra creado en la base de datos '%1  %2'")
                                        .arg(datos::Texto(fila, "CODIGO"), datos::Texto(fila, "SUBCODIGO")));
        // The store's reference and barcode replace those the file brought, even if they differ.
        for (const char* c : {"REFERENCIA", "CODIGO_BARRAS"})
            Campo(fila, c).SetAsString(catalogo.BuscarDatoArticulo(QLatin1String(c), codigo, subcodigo));
        // The field holds an integer, so decimals are dropped toward zero: a rate of 19.5 is kept
        // as 19.
        const double tarifa =
            CadenaANumero(catalogo.BuscarDatoArticulo(QStringLiteral("TARIFA_IVA"), codigo, subcodigo));
        Campo(fila, "TARIFA_IVA").SetAsInteger(qint64(std::trunc(tarifa)));
    } else {
        const QString referencia = datos::Texto(fila, "REFERENCIA");
        const QString barras = datos::Texto(fila, "CODIGO_BARRAS");
        std::optional<std::pair<qint64, qint64>> producto;
        // The reference takes precedence: if it is present but unknown the row is refused without
        // trying the barcode. Only the blank test trims; the lookup gets the text as read.
        if (!referencia.trimmed().isEmpty()) {
            producto = catalogo.ProductoPorCampo(QStringLiteral("REFERENCIA"), referencia);
            if (!producto)
                Rechazar(QStringLiteral("No se encuenta ningún artículo en la base de datos con la referencia '%1'"),
                         referencia);
        } else if (barras.trimmed().isEmpty()) {
            throw plataforma::Error(QStringLiteral("No existe ningún dato para identificar el artículo '%1  %2'")
                                        .arg(datos::Texto(fila, "CODIGO"), datos::Texto(fila, "SUBCODIGO")));
        } else {
            producto = catalogo.ProductoPorCampo(QStringLiteral("CODIGO_BARRAS"), barras);
            if (!producto)
                Rechazar(QStringLiteral("No se encuenta ningún artículo en la base de datos con código de barras '%1'"),
                         barras);
        }
        // producto holds a value here, since every path that left it empty has thrown.
        codigo = producto->first;
        subcodigo = producto->second;
        Campo(fila, "CODIGO").SetAsInteger(codigo);
        Campo(fila, "SUBCODIGO").SetAsInteger(subcodigo);
    }
    // The type must exist under the class of this import, so a type known only as "EB" is refused
    // in a count.
    const QString clase = ClaseImportacion(tipo);
    if (!catalogo.TipoDeClase(datos::Texto(fila, "TIPO").trimmed(), clase))
        Rechazar(QStringLiteral("El tipo de documento no está creado '%1'"), datos::Texto(fila, "DOCUMENTO").left(4));
    // The number is rebuilt from TIPO and NUMERO, as LineaImportada does, so the one looked up is
    // the one the line will carry. The row's own DOCUMENTO serves for the message.
    if (catalogo.DocumentoRegistrado(
            NumeroDocumentoInventario(datos::Texto(fila, "TIPO").trimmed(), datos::Texto(fila, "NUMERO"))))
        Rechazar(QStringLiteral("El documento ya está registrado en el movimiento '%1'"),
                 datos::Texto(fila, "DOCUMENTO"));
    const QDate fecha = Campo(fila, "FECHA").AsDateTime().date();
    const QDate inicial = catalogo.PeriodoInicial();
    // A date equal to the initial period is accepted. The check is skipped when the row has no
    // valid date or the store has no initial period.
    if (fecha.isValid() && inicial.isValid() && fecha < inicial)
        Rechazar(QStringLiteral("La fecha no puede ser menor a la fecha del periodo inicial '%1'"),
                 FechaACadena(fecha));
    // The subcode doubles as the unit's code, so it must exist among the units as well as in the
    // product.
    if (!catalogo.UnidadExiste(subcodigo))
        Rechazar(QStringLiteral("El subcódigo no esta creado en la base de datos '%1'"),
                 datos::Texto(fila, "SUBCODIGO"));
    const double cantidad = Campo(fila, "CANTIDAD").AsFloat();
    // A count may be zero, meaning nothing was found on the shelf, but an entry may not. The
    // comparisons are negated so that a NaN, for which every comparison is false, is refused too.
    if (conteo ? !(cantidad >= 0) : !(cantidad > 0))
        Rechazar(conteo ? QStringLiteral("El valor del campo cantidad no debe ser menor que cero '%1'")
                        : QStringLiteral("El valor del campo cantidad no debe ser cero ó menor que cero '%1'"),
                 datos::Texto(fila, "CANTIDAD"));
    if (!(Campo(fila, "PRECIO_UNITARIO").AsFloat() > 0))
        Rechazar(QStringLiteral("El valor del campo precio unitario no debe ser cero ó menor que cero '%1'"),
                 datos::Texto(fila, "PRECIO_UNITARIO"));
    // Done outside the two branches above, so the name comes from the store however the product
    // was identified.
    Campo(fila, "NOMBRE").SetAsString(catalogo.BuscarDatoArticulo(QStringLiteral("NOMBRE"), codigo, subcodigo));
    // Left for last because the result may be negative, which the quantity check above would
    // refuse. The stock is taken at the row's own date, not at today's.
    if (conteo)
        Diferencia(fila, catalogo, codigo, subcodigo, fecha);
}

// Screen 1259: a barcode and its count, today, numbered with the first "IF" type.
void RevisarBarrasCantidad(TDataSet& fila, TCatalogoImportacion& catalogo, const QDate& hoy) {
    FijarFecha(fila, hoy);
    // A missing type refuses the row here, while RevisarConteoBarras merely reports it.
    if (!TipoFisico(fila, catalogo))
        Rechazar(kMensajeSinTipoFisico + QStringLiteral("'%1'"), QString());
    const QString barras = datos::Texto(fila, "CODIGO_BARRAS");
    // A blank barcode is not looked up; the default product takes its place and goes through the
    // same zero-code test as an unknown one.
    const TProducto p = barras.trimmed().isEmpty() ? TProducto() : catalogo.ProductoPorBarras(barras);
    if (p.Codigo == 0 || p.Subcodigo == 0)
        Rechazar(QStringLiteral("El artículo no está creado no esta creado en la base de datos. Código de barras '%1'"),
                 barras);
    Campo(fila, "CODIGO").SetAsInteger(p.Codigo);
    Campo(fila, "SUBCODIGO").SetAsInteger(p.Subcodigo);
    // The price comes from the store's cost at hoy and replaces any the file brought.
    Campo(fila, "PRECIO_UNITARIO").SetAsFloat(catalogo.CostoUnitario(p.Codigo, p.Subcodigo, hoy).ADouble());
    if (!(Campo(fila, "CANTIDAD").AsFloat() >= 0))
        Rechazar(QStringLiteral("El valor del campo cantidad no debe ser menor que cero '%1'"),
                 datos::Texto(fila, "CANTIDAD"));
    // The stock is taken at the same day as the cost and the document's date.
    Diferencia(fila, catalogo, p.Codigo, p.Subcodigo, hoy);
}

// Screen 1260: the tally of one barcode. Without an "IF" type the row goes
// on without one, and the required type refuses it as it is posted.
void RevisarConteoBarras(TDataSet& fila, TCatalogoImportacion& catalogo, const QDate& hoy,
                         const TAvisoImportacion& aviso) {
    FijarFecha(fila, hoy);
    Campo(fila, "CONCEPTO").SetAsString(kConceptoAjustePorBarras);
    // TipoFisico must stay on the left of the &&: it fills the row as a side effect and has to run
    // even when aviso is empty.
    if (!TipoFisico(fila, catalogo) && aviso)
        aviso(kMensajeSinTipoFisico);
    const QString barras = datos::Texto(fila, "CODIGO_BARRAS");
    const TProducto p = barras.trimmed().isEmpty() ? TProducto() : catalogo.ProductoPorBarras(barras);
    // An unknown product still refuses the row, since without its codes neither cost nor stock can
    // be asked for.
    if (p.Codigo == 0 || p.Subcodigo == 0)
        throw plataforma::Error(kMensajeBarrasDesconocido + u'.');
    Campo(fila, "CODIGO").SetAsInteger(p.Codigo);
    Campo(fila, "SUBCODIGO").SetAsInteger(p.Subcodigo);
    Campo(fila, "NOMBRE").SetAsString(p.Nombre);
    Campo(fila, "REFERENCIA").SetAsString(p.Referencia);
    Campo(fila, "PRECIO_UNITARIO").SetAsFloat(catalogo.CostoUnitario(p.Codigo, p.Subcodigo, hoy).ADouble());
    // A negative count is reported and the row goes on to the difference. With an empty aviso it
    // passes silently.
    if (!(Campo(fila, "CANTIDAD").AsFloat() >= 0) && aviso)
        aviso(QStringLiteral("El valor del campo cantidad no debe ser menor que cero ."));
    Diferencia(fila, catalogo, p.Codigo, p.Subcodigo, hoy);
}

}  // namespace

// EsConteo is true for all types but Entradas, so a type added to the enum becomes "IF" unless
// EsConteo changes.
QString ClaseImportacion(TTipoImportacionInventario tipo) {
    return EsConteo(tipo) ? QStringLiteral("IF") : QStringLiteral("EB");
}

// Fields are added without clearing earlier ones, so cds should arrive with none. Their order is
// part of the file format: moving CANTIDAD from fifth place or CODIGO_BARRAS from tenth would make
// the text columns land in the wrong fields.
void DefinirImportacionInventario(TClientDataSet& cds, TTipoImportacionInventario tipo) {
    TClientDataSet& c = cds;
    c.Name = QStringLiteral("CdsImportacion");
    c.AddField(QStringLiteral("DOCUMENTO"), ftString, 12);
    c.AddField(QStringLiteral("FECHA"), ftDateTime).SetRequired(true);
    c.AddField(QStringLiteral("CODIGO"), ftInteger).SetDisplayLabel(QStringLiteral("CÓDIGO"));
    c.AddField(QStringLiteral("SUBCODIGO"), ftInteger).SetDisplayLabel(QStringLiteral("CÓDIGO UND"));
    c.AddField(QStringLiteral("CANTIDAD"), ftFloat);
    // Only the label varies with the type; the line takes its price from this field in both cases.
    c.AddField(QStringLiteral("PRECIO_UNITARIO"), ftFloat)
        .SetDisplayLabel(EsConteo(tipo) ? QStringLiteral("PRECIO UNITARIO") : QStringLiteral("COSTO UNITARIO"));
    c.AddField(QStringLiteral("CONCEPTO"), ftString, 80);
    c.AddField(QStringLiteral("NOMBRE"), ftString, tipo == TTipoImportacionInventario::AjusteAutomatico ? 60 : 256)
        .SetVisible(false);
    c.AddField(QStringLiteral("REFERENCIA"), ftString, 40);
    c.AddField(QStringLiteral("CODIGO_BARRAS"), ftString, 128).SetDisplayLabel(QStringLiteral("CÓDIGO BARRAS"));
    c.AddField(QStringLiteral("TARIFA_IVA"), ftInteger).SetVisible(false);
    c.AddField(QStringLiteral("TIPO"), ftString, 4).SetRequired(true);
    c.AddField(QStringLiteral("NUMERO"), ftString, 8).SetRequired(true);
    c.FieldByName(QStringLiteral("NUMERO")).SetDisplayLabel(QStringLiteral("NÚMERO"));
    c.SetIndexFieldNames(QStringLiteral("DOCUMENTO"));
}

// This is display order, independent of the declared order that the file's columns follow. The
// hidden NOMBRE and TARIFA_IVA are left out.
QStringList ColumnasImportacionInventario() {
    return {QStringLiteral("TIPO"),          QStringLiteral("NUMERO"),
            QStringLiteral("FECHA"),         QStringLiteral("CODIGO"),
            QStringLiteral("SUBCODIGO"),     QStringLiteral("REFERENCIA"),
            QStringLiteral("CODIGO_BARRAS"), QStringLiteral("CONCEPTO"),
            QStringLiteral("CANTIDAD"),      QStringLiteral("PRECIO_UNITARIO"),
            QStringLiteral("DOCUMENTO")};
}

// Once the checker has filled the row, LineaImportada is run just for its exceptions and its
// result dropped: an amount that overflows refuses the row now instead of when the lines are
// written.
void RevisarFilaImportacion(TDataSet& fila, TTipoImportacionInventario tipo, TCatalogoImportacion& catalogo,
                            const QDate& hoy, const TAvisoImportacion& aviso) {
    switch (tipo) {
    // Entries and full-line counts share a checker, which tells them apart through EsConteo.
    case TTipoImportacionInventario::Entradas:
    case TTipoImportacionInventario::AjusteFisico: RevisarLineaCompleta(fila, tipo, catalogo); break;
    case TTipoImportacionInventario::AjusteAutomatico: RevisarBarrasCantidad(fila, catalogo, hoy); break;
    case TTipoImportacionInventario::AjustePorBarras: RevisarConteoBarras(fila, catalogo, hoy, aviso); break;
    }
    (void)LineaImportada(fila, tipo);
}

// Expects a row already checked. A count of 7 against a stock of 10, at price 2.00 and rate 19,
// arrives with CANTIDAD -3 and gives class "S", total -6.00 and tax -1.14; the sign is kept in all
// three amounts.
TLineaImportada LineaImportada(const TDataSet& fila, TTipoImportacionInventario tipo) {
    TLineaImportada l;
    const QString claseDocumento = ClaseImportacion(tipo);
    l.Documento = NumeroDocumentoInventario(datos::Texto(fila, "TIPO").trimmed(), datos::Texto(fila, "NUMERO"));
    l.Fecha = fila.FieldByName(QStringLiteral("FECHA")).AsDateTime().date();
    l.Codigo = fila.FieldByName(QStringLiteral("CODIGO")).AsLargeInt();
    l.Subcodigo = fila.FieldByName(QStringLiteral("SUBCODIGO")).AsLargeInt();
    l.Nombre = datos::Texto(fila, "NOMBRE");
    l.Referencia = datos::Texto(fila, "REFERENCIA");
    l.CodigoBarras = datos::Texto(fila, "CODIGO_BARRAS");
    l.Concepto = datos::Texto(fila, "CONCEPTO");
    l.TarifaIva = int(fila.FieldByName(QStringLiteral("TARIFA_IVA")).AsInteger());
    // Tipo receives the class, "EB" or "IF"; the row's own TIPO code survives only inside
    // Documento.
    l.Tipo = claseDocumento;
    l.Precio = CampoCuatro(fila, "PRECIO_UNITARIO");
    const QString cantidadLeida = datos::Texto(fila, "CANTIDAD");
    if (EsConteo(tipo)) {
        const Moneda diferencia = CampoCuatro(fila, "CANTIDAD");
        l.Cantidad = diferencia.ADouble();
        // A count equal to the stock gives a zero difference and goes as "E".
        l.Clase = diferencia >= Moneda() ? QStringLiteral("E") : QStringLiteral("S");
    } else {
        l.Cantidad = fila.FieldByName(QStringLiteral("CANTIDAD")).AsFloat();
        l.Clase = QStringLiteral("E");
    }
    // The total must come first, because the tax is worked out on the rounded total: 3 at 1.3333
    // is 3.9999, kept as 4.00, and 19 percent of that is 0.76. Both messages quote the quantity as
    // read.
    l.ValorTotal = Calcular("VALOR_TOTAL", cantidadLeida, [&l] { return (l.Precio * l.Cantidad).Redondear(2); });
    l.ValorIva = Calcular("VALOR_IVA", cantidadLeida,
                          [&l] { return (l.ValorTotal * double(l.TarifaIva) / 100.0).Redondear(2); });
    return l;
}

// ---- TConteoBarras -------------------------------------------------------------------------------

TConteoBarras::TConteoBarras() {
    // Both data sets are created here, so rows can be added at once. The barcode is the first
    // field of this one, where a file with a single column lands.
    TClientDataSet& a = CdsArchivotxt;
    a.Name = QStringLiteral("CdsArchivotxt");
    a.AddField(QStringLiteral("CODIGO_BARRAS"), ftString, 128).SetDisplayLabel(QStringLiteral("CÓDIGO BARRAS"));
    a.AddField(QStringLiteral("CODIGO"), ftInteger).SetVisible(false);
    a.AddField(QStringLiteral("SUBCODIGO"), ftInteger).SetVisible(false);
    a.CreateDataSet();
    // No index is set, so the tally keeps the order in which its rows were appended.
    TClientDataSet& t = CdsAcumulado;
    t.Name = QStringLiteral("CdsAcumulado");
    t.AddField(QStringLiteral("CODIGO_BARRAS"), ftString, 128);
    t.AddField(QStringLiteral("CODIGO"), ftInteger);
    t.AddField(QStringLiteral("SUBCODIGO"), ftInteger);
    t.AddField(QStringLiteral("CANTIDAD"), ftFloat);
    t.CreateDataSet();
}

bool TConteoBarras::ContarFila(TCatalogoImportacion& catalogo) {
    TClientDataSet& a = CdsArchivotxt;
    // The current row of CdsArchivotxt must be open for editing, as its codes are set below;
    // posting that row is left to the caller.
    const QString barras = a.FieldByName(QStringLiteral("CODIGO_BARRAS")).AsString();
    const TProducto p = barras.trimmed().isEmpty() ? TProducto() : catalogo.ProductoPorBarras(barras);
    // Returns before either data set is changed.
    if (p.Codigo == 0 || p.Subcodigo == 0)
        return false;
    a.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(p.Codigo);
    a.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(p.Subcodigo);
    TClientDataSet& t = CdsAcumulado;
    // The key is the barcode's text and not the product, so two barcodes of one product keep
    // separate rows. Lines A, B, A give A with 2 and B with 1.
    if (t.Locate(QStringLiteral("CODIGO_BARRAS"), {barras})) {
        t.Edit();
        t.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(t.FieldByName(QStringLiteral("CANTIDAD")).AsFloat() + 1);
    } else {
        t.Append();
        t.FieldByName(QStringLiteral("CODIGO_BARRAS")).SetAsString(barras);
        t.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(p.Codigo);
        t.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(p.Subcodigo);
        t.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1);
    }
    // Closes the edit or the append, whichever branch opened it.
    t.Post();
    return true;
}

// A plataforma::Error goes to rechazada, if one was given, and Abortado is swallowed; both let the
// loop continue. Any other exception leaves the function and ends the transfer.
int TConteoBarras::PasarAImportacion(TClientDataSet& importacion,
                                     const std::function<void(const plataforma::Error& error)>& rechazada) {
    TClientDataSet& t = CdsAcumulado;
    int aceptadas = 0;
    for (t.First(); !t.Eof(); t.Next()) {
        try {
            importacion.Append();
            try {
                importacion.FieldByName(QStringLiteral("CODIGO_BARRAS"))
                    .SetAsString(t.FieldByName(QStringLiteral("CODIGO_BARRAS")).AsString());
                importacion.FieldByName(QStringLiteral("CANTIDAD"))
                    .SetAsFloat(t.FieldByName(QStringLiteral("CANTIDAD")).AsFloat());
                importacion.Post();
                // Reached only when Post did not throw, so refused rows are not counted.
                ++aceptadas;
            } catch (...) {
                // Whatever was thrown, the half-filled row is dropped before the error moves on,
                // so the next Append does not meet a pending one.
                importacion.Cancel();
                throw;
            }
        } catch (const plataforma::Error& e) {
            if (rechazada)
                rechazada(e);
        } catch (const Abortado&) {
        }
    }
    return aceptadas;
}
