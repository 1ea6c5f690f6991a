/*
 * Captures the lines of an outgoing transfer, stores each one as it is posted, and finishes the
 * document with its transfer file and mail. Posting a line of CdsCaptura fires AntesDePost, which
 * computes the amounts and hands a line with a product to EscribirLinea; LeerLinea then copies the
 * stored row back into the dataset. GRABADA ties the two sides together, telling whether a line in
 * memory has a row in the database, and deleting, counting and finishing all depend on it.
 * Terminar comes after the lines and fills CdsExpArchivo, which ConfirmarSalidaTraslado then
 * writes around the caller's commit. Writes go through tr_, while prices and stock are read
 * through lectura_.
 */
#include "backoffice/inventory/SalidaTraslado.h"

#include "backoffice/interchange/DisenosImportacion.h"
#include "backoffice/interchange/Importacion.h"
#include "backoffice/inventory/ArchivoTraslado.h"
#include "common/FncQuorvi.h"
#include "platform/ParTransaccion.h"
#include "printing/UntSendMail.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

using namespace datos;

namespace {

// The 19 stored columns of a line, in the transfer file's order.
const char* const kColumnas[] = {"DOCUMENTO",     "FECHA",           "ALMACEN",        "NOMBRE",         "REFERENCIA",
                                 "CODIGO_BARRAS", "CONCEPTO",        "CODIGO",         "SUBCODIGO",      "CLASE",
                                 "CANTIDAD",      "PRECIO_UNITARIO", "COSTO_UNITARIO", "VALOR_TOTAL",    "CONSECUTIVO",
                                 "TIPO",          "TARIFA_IVA",      "VALOR_IVA",      "ALMACEN_DESTINO"};

// Both the insert and the read back take their column list from here, so a column added to
// kColumnas reaches the two statements; it also needs a field in CdsCaptura and a value bound in
// EscribirLinea.
QString ListaColumnas(const QString& prefijo = {}) {
    QStringList l;
    for (const char* c : kColumnas)
        l << prefijo + QLatin1String(c);
    return l.join(QStringLiteral(", "));
}

// Amounts are multiplied and added as Moneda rather than double. The conversion can raise for a
// value out of range, which RevisarFilaSalidaTraslado tests beforehand for imported rows.
Moneda Cuatro(double v) { return Moneda::DesdeDouble(v); }

}  // namespace

// A table without rows is treated as an empty parameter. Only 1 and 3 select a file, so a stored 2
// gives Ninguno.
TMetodoTrasferencia LeerMetodoTrasferencia(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT PARAMETROS_TRASFERENCIA PARAMETRO FROM PARAMETROS_GENERALES"));
    q.ExecQuery();
    const QString valor = q.Eof() ? QString() : q.FieldByName(QStringLiteral("PARAMETRO")).AsString().trimmed();
    q.Close();
    switch (int(CadenaANumero(valor))) {
    case 1: return TMetodoTrasferencia::ArchivoYCorreo;
    case 3: return TMetodoTrasferencia::SoloArchivo;
    default: return TMetodoTrasferencia::Ninguno;
    }
}

QStringList MensajeCorreoTraslado() {
    return {QStringLiteral("Adjunto encontrará el archivo de salida por traslado generado por "),
            QStringLiteral("el programa QUORVI Voviri de Venta para ser cargado a través "),
            QStringLiteral("de la opción entrada por traslado.")};
}

int AlmacenesDirectorio(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT COUNT(*) FROM DIRECTORIO"));
    q.ExecQuery();
    const int n = q.Eof() ? 0 : q.FieldAt(0).AsInteger();
    q.Close();
    return n;
}

// Sorted by code, so the first entry is the store with the lowest one.
QList<TAlmacenDirectorio> LeerDirectorio(fb::Transaction& tr) {
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM DIRECTORIO ORDER BY CODIGO"));
    QList<TAlmacenDirectorio> l;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        l << TAlmacenDirectorio{q.FieldByName(QStringLiteral("CODIGO")).AsInteger(),
                                q.FieldByName(QStringLiteral("DESCRIPCION")).AsString().trimmed()};
    q.Close();
    return l;
}

void DefinirImportacionSalidaTraslado(TClientDataSet& cds) {
    cds.Name = QStringLiteral("CdsImportacion");
    DefinirCamposImportacion(cds, DisenoImportacionSalidaTraslado());
}

// Checks one imported row and stops at the first failure, so the order of the checks decides which
// message is shown. It also changes the row: a CANTIDAD of -3 is left as 3.
void RevisarFilaSalidaTraslado(TDataSet& fila, TCatalogoImportacion& catalogo,
                               const std::function<bool(qint64)>& enDirectorio) {
    auto texto = [&fila](const char* n) { return fila.FieldByName(QLatin1String(n)).AsString(); };
    auto entero = [&fila](const char* n) {
        const TField& f = fila.FieldByName(QLatin1String(n));
        return f.IsNull() ? qint64(0) : f.AsLargeInt();
    };
    const qint64 codigo = entero("CODIGO");
    const qint64 subcodigo = entero("SUBCODIGO");
    if (!catalogo.ProductoExiste(codigo, subcodigo))
        throw plataforma::Error(QStringLiteral("El artículo no se encuentra creado en la base de datos '%1  %2'")
                                    .arg(texto("CODIGO"), texto("SUBCODIGO")));
    if (!catalogo.UnidadExiste(subcodigo))
        throw plataforma::Error(
            QStringLiteral("El subcodigo no esta creado en la base de datos '%1'").arg(texto("SUBCODIGO")));
    if (texto("NOMBRE").trimmed().isEmpty())
        throw plataforma::Error(
            QStringLiteral("El valor del campo nombre no debe ser vacio '%1'").arg(texto("NOMBRE")));
    TField& cantidad = fila.FieldByName(QStringLiteral("CANTIDAD"));
    const double saliendo = std::abs(cantidad.IsNull() ? 0.0 : cantidad.AsFloat());
    // The sign is already gone, so what is refused here is zero, a null (taken as zero) and,
    // thanks to the negated comparison, a NaN.
    if (!(saliendo > 0))
        throw plataforma::Error(QStringLiteral("El valor del campo cantidad no debe ser cero ó menor que cero '%1'")
                                    .arg(cantidad.AsString()));
    // The converted value is thrown away; the call only proves that the quantity fits in Moneda,
    // so that an excessive one is reported with its field and text instead of failing later when
    // the line is written.
    try {
        (void)Moneda::DesdeDouble(saliendo);
    } catch (const std::exception&) {
        throw plataforma::Error(
            QStringLiteral("El valor del campo CANTIDAD está fuera de rango '%1'").arg(cantidad.AsString()));
    }
    // Written back only now, so that the messages above show the quantity as it came in the file.
    cantidad.SetAsFloat(saliendo);
    // An empty destination reads as 0 and is refused without asking enDirectorio.
    const qint64 destino = entero("ALMACEN_DESTINO");
    if (destino == 0 || !enDirectorio(destino))
        throw plataforma::Error(
            QStringLiteral("El codigo del almacen destino no esta creado en la cartilla directorio  '%1'")
                .arg(texto("ALMACEN_DESTINO")));
}

bool AlmacenEnDirectorio(fb::Transaction& tr, qint64 codigo) {
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT CODIGO FROM DIRECTORIO WHERE CODIGO =:CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    q.ExecQuery();
    const bool hay = !q.Eof();
    q.Close();
    return hay;
}

// Keeps references to both transactions, which must outlive the object. The dataset's handlers
// capture this, so they hold only while the object stays where it was built.
TSalidaTraslado::TSalidaTraslado(fb::Transaction& tr, fb::Transaction& lectura) : tr_(tr), lectura_(lectura) {
    Clase = QStringLiteral("ST");
    TClientDataSet& c = CdsCaptura;
    c.Name = QStringLiteral("CdsCaptura");
    c.AddField(QStringLiteral("DOCUMENTO"), ftString, 12);
    c.AddField(QStringLiteral("FECHA"), ftDate);
    c.AddField(QStringLiteral("ALMACEN"), ftInteger);
    c.AddField(QStringLiteral("NOMBRE"), ftString, 256);
    c.AddField(QStringLiteral("REFERENCIA"), ftString, 40);
    c.AddField(QStringLiteral("CODIGO_BARRAS"), ftString, 128);
    c.AddField(QStringLiteral("CONCEPTO"), ftString, 80);
    c.AddField(QStringLiteral("CODIGO"), ftInteger);
    c.AddField(QStringLiteral("SUBCODIGO"), ftInteger);
    c.AddField(QStringLiteral("CLASE"), ftString, 1);
    c.AddField(QStringLiteral("CANTIDAD"), ftFloat).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    c.AddField(QStringLiteral("PRECIO_UNITARIO"), ftCurrency).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    c.AddField(QStringLiteral("COSTO_UNITARIO"), ftCurrency).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    c.AddField(QStringLiteral("VALOR_TOTAL"), ftCurrency).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    c.AddField(QStringLiteral("CONSECUTIVO"), ftInteger);
    c.AddField(QStringLiteral("TIPO"), ftString, 4);
    c.AddField(QStringLiteral("TARIFA_IVA"), ftSmallint);
    c.AddField(QStringLiteral("VALOR_IVA"), ftCurrency).SetDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
    c.AddField(QStringLiteral("ALMACEN_DESTINO"), ftInteger);
    c.AddField(QStringLiteral("GRABADA"), ftBoolean);
    // Takes the number, date, store and concept from the header at the moment of the append, so
    // the header has to be filled in before a line is started. A failure to read the line number
    // leaves 0 instead of blocking the new line.
    c.OnNewRecord = [this](TDataSet& ds) {
        ds.FieldByName(QStringLiteral("DOCUMENTO")).SetAsString(NumeroDocumento());
        ds.FieldByName(QStringLiteral("FECHA")).SetAsDate(Fecha);
        ds.FieldByName(QStringLiteral("ALMACEN")).SetAsInteger(Almacen);
        int linea = 0;
        try {
            linea = SiguienteLinea();
        } catch (const fb::Error&) {
            // Read again when the line is written.
        }
        ds.FieldByName(QStringLiteral("CONSECUTIVO")).SetAsInteger(linea);
        ds.FieldByName(QStringLiteral("CLASE")).SetAsString(QStringLiteral("S"));
        ds.FieldByName(QStringLiteral("TIPO")).SetAsString(Clase);
        ds.FieldByName(QStringLiteral("CONCEPTO")).SetAsString(Concepto);
        ds.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(0);
        ds.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(1);
        ds.FieldByName(QStringLiteral("PRECIO_UNITARIO")).SetAsCurrency(Moneda());
        // With a remembered destination of 7 and a first store of 2 the line starts with 7; with
        // nothing remembered it starts with 2.
        ds.FieldByName(QStringLiteral("ALMACEN_DESTINO"))
            .SetAsInteger(DestinoRecordado ? DestinoRecordado : PrimerDestino);
        ds.FieldByName(QStringLiteral("GRABADA")).SetAsBoolean(false);
    };
    // The database write happens before the dataset accepts the row, so an exception from it stops
    // the post and the user keeps the line being edited.
    c.BeforePost = [this](TDataSet&) { AntesDePost(); };
    c.CreateDataSet();
    DefinirArchivoTraslado(CdsExpArchivo);
}

// Empties the lines in memory only; it issues no delete for rows already stored.
void TSalidaTraslado::IniciarLineas() {
    CdsCaptura.EmptyDataSet();
    CdsCaptura.Append();
}

bool TSalidaTraslado::LineaConProducto() const { return LineaConProductoEn(CdsCaptura); }

int TSalidaTraslado::SiguienteLinea() { return SiguienteLineaDocumento(tr_, NumeroDocumento()); }

// The product is copied first because its code and subcode are needed to look up the price. A null
// rate stays null, which AntesDePost turns into a null VAT amount, distinct from a rate of 0. A
// fractional rate loses its decimals, as the field holds whole numbers.
void TSalidaTraslado::CopiarProducto(const TDataSet& lista) {
    TClientDataSet& c = CdsCaptura;
    const auto [codigo, subcodigo] = CopiarProductoLinea(c, lista);
    const TField& tarifa = lista.FieldByName(QStringLiteral("TARIFA_IVA"));
    if (tarifa.IsNull())
        c.FieldByName(QStringLiteral("TARIFA_IVA")).Clear();
    else
        c.FieldByName(QStringLiteral("TARIFA_IVA")).SetAsInteger(qint64(std::trunc(tarifa.AsFloat())));
    c.FieldByName(QStringLiteral("PRECIO_UNITARIO"))
        .SetAsCurrency(SaldoAlDia(lectura_, codigo, subcodigo, Fecha).CostoUnitario);
}

void TSalidaTraslado::AgregarLinea(qint64 codigo, qint64 subcodigo, const QString& nombre, const QString& referencia,
                                   const QString& barras, double cantidad, int destino) {
    TClientDataSet& c = CdsCaptura;
    DestinoRecordado = destino;
    // A blank line already started is filled instead of leaving it empty above the new one. In
    // other cases a pending line is posted first, outside the try block: if that post is refused,
    // the pending line stays in edit and the new one is never begun.
    const bool empezada = c.State() == dsInsert && !LineaConProducto();
    if (!empezada) {
        if (c.State() == dsEdit || c.State() == dsInsert)
            c.Post();
        c.Append();
    }
    try {
        c.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(codigo);
        c.FieldByName(QStringLiteral("SUBCODIGO")).SetAsInteger(subcodigo);
        c.FieldByName(QStringLiteral("NOMBRE")).SetAsString(nombre);
        c.FieldByName(QStringLiteral("REFERENCIA")).SetAsString(referencia);
        c.FieldByName(QStringLiteral("CODIGO_BARRAS")).SetAsString(barras);
        c.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(cantidad);
        c.FieldByName(QStringLiteral("ALMACEN_DESTINO")).SetAsInteger(destino);
        c.FieldByName(QStringLiteral("TARIFA_IVA")).Clear();
        c.FieldByName(QStringLiteral("PRECIO_UNITARIO"))
            .SetAsCurrency(SaldoAlDia(lectura_, codigo, subcodigo, Fecha).CostoUnitario);
        c.Post();
    } catch (...) {
        // Drops the refused line before passing the error on, so the next row of a file does not
        // find it half filled and try to post it again.
        c.Cancel();
        throw;
    }
}

// Computes the amounts of the line about to be posted, remembers its destination and stores it. A
// line without a product gets its amounts but stays in memory only, with GRABADA false.
void TSalidaTraslado::AntesDePost() {
    TClientDataSet& c = CdsCaptura;
    // A stored line that was not changed needs no second delete and insert. An unmodified line
    // that was never stored still goes on.
    if (leyendo_ || (!c.Modified() && c.FieldByName(QStringLiteral("GRABADA")).AsBoolean()))
        return;
    // A stored line comes back with its quantity negated, so on a later edit -3 has to count as 3
    // again or the total would change sign.
    const double saliendo = std::abs(c.FieldByName(QStringLiteral("CANTIDAD")).AsFloat());
    const Moneda precio = c.FieldByName(QStringLiteral("PRECIO_UNITARIO")).AsCurrency();
    // At a price of 12.50, 3 units give 37.50, and a rate of 19 then gives a VAT of 7.125; both
    // are rounded to four decimals.
    const Moneda valor = (precio * Cuatro(saliendo)).Redondear(4);
    c.FieldByName(QStringLiteral("VALOR_TOTAL")).SetAsCurrency(valor);
    TField& tarifa = c.FieldByName(QStringLiteral("TARIFA_IVA"));
    if (tarifa.IsNull())
        c.FieldByName(QStringLiteral("VALOR_IVA")).Clear();
    else
        c.FieldByName(QStringLiteral("VALOR_IVA"))
            .SetAsCurrency((valor * double(tarifa.AsInteger()) / 100.0).Redondear(4));
    // Remembered before the product is checked, so a line still without a product also sets the
    // destination of the next one. A 0 does not erase the earlier choice.
    const int destino = int(c.FieldByName(QStringLiteral("ALMACEN_DESTINO")).AsInteger());
    if (destino != 0)
        DestinoRecordado = destino;
    if (!LineaConProducto())
        return;
    EscribirLinea();
}

// Finds the row by the header's current store, number and date plus the line number, so those
// three must still be the ones the line was stored under. Deleting no row raises nothing here.
void TSalidaTraslado::BorrarLineaBD(int consecutivo) {
    fb::Query d(tr_.DB(), tr_,
                QStringLiteral("DELETE FROM TRANSACCIONES_INVENTARIO WHERE ALMACEN =:ALMACEN AND CONSECUTIVO "
                               "=:CONSECUTIVO AND DOCUMENTO =:DOCUMENTO AND FECHA =:FECHA"));
    d.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Almacen);
    d.ParamByName(QStringLiteral("CONSECUTIVO")).SetInteger(consecutivo);
    d.ParamByName(QStringLiteral("DOCUMENTO")).SetString(NumeroDocumento());
    d.ParamByName(QStringLiteral("FECHA")).SetDate(Fecha);
    d.ExecQuery();
}

// Replaces or adds the current line in the database. GRABADA changes only at the very end, so
// after a failure it still matches what the savepoint restored: a new line is inserted on the next
// try, and a stored one is deleted and inserted again.
void TSalidaTraslado::EscribirLinea() {
    TClientDataSet& c = CdsCaptura;
    auto campo = [&c](const char* nombre) -> TField& { return c.FieldByName(QLatin1String(nombre)); };
    // The delete and the insert are one step: a refused insert gives the
    // stored line back as it was.
    TPuntoGuardado punto(tr_.DB(), tr_, "LINEA_TRASLADO");
    // A stored line keeps its number when rewritten. A new one asks for it again, because the
    // number given when the line was started may be 0 or may have been used since.
    if (campo("GRABADA").AsBoolean())
        BorrarLineaBD(int(campo("CONSECUTIVO").AsInteger()));
    else
        campo("CONSECUTIVO").SetAsInteger(SiguienteLinea());
    QStringList parametros;
    for (const char* n : kColumnas)
        parametros << u':' + QLatin1String(n);
    fb::Query ins(tr_.DB(), tr_,
                  QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO(") + ListaColumnas() +
                      QStringLiteral(") VALUES (") + parametros.join(QStringLiteral(", ")) + u')');
    // These three come from the header and not from the line's own fields, so that the row is
    // stored under the same key that LeerLinea and BorrarLineaBD search by.
    ins.ParamByName(QStringLiteral("DOCUMENTO")).SetString(NumeroDocumento());
    ins.ParamByName(QStringLiteral("FECHA")).SetDate(Fecha);
    ins.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Almacen);
    for (const char* n : {"CONSECUTIVO", "CODIGO", "SUBCODIGO", "ALMACEN_DESTINO"})
        ins.ParamByName(QLatin1String(n)).SetInteger(campo(n).AsInteger());
    for (const char* n : {"NOMBRE", "REFERENCIA", "CODIGO_BARRAS", "CONCEPTO", "CLASE", "TIPO"})
        ins.ParamByName(QLatin1String(n)).SetString(campo(n).AsString());
    // The quantity leaving: the database stores it negated.
    ins.ParamByName(QStringLiteral("CANTIDAD")).SetMoneda(Cuatro(std::abs(campo("CANTIDAD").AsFloat())));
    // Nulls are passed on as nulls, so an amount without a value, such as the VAT of a line with
    // no rate, is not stored as zero.
    for (const char* n : {"PRECIO_UNITARIO", "COSTO_UNITARIO", "VALOR_TOTAL", "VALOR_IVA"}) {
        if (campo(n).IsNull())
            ins.ParamByName(QLatin1String(n)).SetNull();
        else
            ins.ParamByName(QLatin1String(n)).SetMoneda(campo(n).AsCurrency());
    }
    if (campo("TARIFA_IVA").IsNull())
        ins.ParamByName(QStringLiteral("TARIFA_IVA")).SetNull();
    else
        ins.ParamByName(QStringLiteral("TARIFA_IVA")).SetInteger(campo("TARIFA_IVA").AsInteger());
    ins.ExecQuery();
    // Read back while the savepoint is still open, so an error in the reading undoes the insert
    // too.
    LeerLinea();
    punto.Liberar();
    campo("GRABADA").SetAsBoolean(true);
}

// Overwrites the current line with its stored row, so values the database changed, such as the
// sign of CANTIDAD, show at once. It runs inside the post and therefore sets fields without
// posting. GRABADA is not among the columns read and keeps its value.
void TSalidaTraslado::LeerLinea() {
    TClientDataSet& c = CdsCaptura;
    fb::Query q(tr_.DB(), tr_,
                QStringLiteral("SELECT ") + ListaColumnas() +
                    QStringLiteral(" FROM TRANSACCIONES_INVENTARIO WHERE ALMACEN =:ALMACEN AND CONSECUTIVO "
                                   "=:CONSECUTIVO AND DOCUMENTO =:DOCUMENTO AND FECHA =:FECHA"));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(Almacen);
    q.ParamByName(QStringLiteral("CONSECUTIVO")).SetInteger(c.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger());
    q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(NumeroDocumento());
    q.ParamByName(QStringLiteral("FECHA")).SetDate(Fecha);
    q.ExecQuery();
    if (q.Eof())
        return;
    // The dataset's field type picks the conversion: a ftFloat quantity passes through Moneda,
    // text loses its surrounding blanks, and the integer types fall to the last branch.
    for (const char* n : kColumnas) {
        TField& f = c.FieldByName(QLatin1String(n));
        const fb::Field v = q.FieldByName(QLatin1String(n));
        if (v.IsNull())
            f.Clear();
        else if (f.DataType() == ftCurrency)
            f.SetAsCurrency(v.AsMoneda());
        else if (f.DataType() == ftFloat)
            f.SetAsFloat(v.AsMoneda().ADouble());
        else if (f.DataType() == ftDate)
            f.SetAsDate(v.AsDate());
        else if (f.DataType() == ftString)
            f.SetAsString(v.AsString().trimmed());
        else
            f.SetAsInteger(v.AsInt64());
    }
    q.Close();
}

// A line still being inserted is just cancelled. The numbers of the remaining lines do not change:
// after deleting 2 of 1, 2 and 3, the next line is 4.
void TSalidaTraslado::EliminarLinea() {
    TClientDataSet& c = CdsCaptura;
    if (c.State() == dsInsert) {
        c.Cancel();
        return;
    }
    if (c.IsEmpty())
        return;
    // Undoes the pending edits first, so the stored CONSECUTIVO is the one used for the delete.
    if (c.State() == dsEdit)
        c.Cancel();
    // The database goes first: if its delete raises, the line is still in the dataset.
    if (c.FieldByName(QStringLiteral("GRABADA")).AsBoolean())
        BorrarLineaBD(int(c.FieldByName(QStringLiteral("CONSECUTIVO")).AsInteger()));
    c.Delete();
}

// Reads the rows by index, so the current line and its edit state are not disturbed.
int TSalidaTraslado::LineasGrabadas() const {
    const TClientDataSet& c = CdsCaptura;
    const int i = c.IndiceCampo(QStringLiteral("GRABADA"));
    int n = 0;
    for (int fila = 0; fila < c.RecordCount(); ++fila)
        n += c.ValorRegistro(fila, i).toBool() ? 1 : 0;
    return n;
}

// The stock check runs before the savepoint and changes nothing in the database. After it, each
// return before Liberar gives up the work done since the savepoint, while the lines themselves,
// written earlier, remain in tr_.
TSalidaTraslado::TGuardado TSalidaTraslado::Terminar(bool controlExistencia, const QDate& hoy) {
    TClientDataSet& c = CdsCaptura;
    // A blank last line is dropped, and any other pending line is posted, which also writes it, so
    // the counts and totals below include it.
    if (c.State() == dsInsert && !LineaConProducto())
        c.Cancel();
    else if (c.State() == dsEdit || c.State() == dsInsert)
        c.Post();
    const int iCodigo = c.IndiceCampo(QStringLiteral("CODIGO"));
    const int iSub = c.IndiceCampo(QStringLiteral("SUBCODIGO"));
    const int iGrabada = c.IndiceCampo(QStringLiteral("GRABADA"));
    faltantes_.clear();
    if (controlExistencia) {
        const int iNombre = c.IndiceCampo(QStringLiteral("NOMBRE"));
        const int iCantidad = c.IndiceCampo(QStringLiteral("CANTIDAD"));
        // Maps each product to its place in sumas, so lines of the same product are judged
        // together: with 4 in stock, two lines of 2 and 3 pass one by one but their total of 5
        // does not. The list keeps the order in which products first appear.
        std::map<std::pair<qint64, qint64>, int> posicion;
        QList<TArticuloSinExistencia> sumas;
        for (int fila = 0; fila < c.RecordCount(); ++fila) {
            const qint64 codigo = c.ValorRegistro(fila, iCodigo).toLongLong();
            if (codigo <= 0)
                continue;
            const std::pair clave{codigo, c.ValorRegistro(fila, iSub).toLongLong()};
            auto [it, nuevo] = posicion.try_emplace(clave, int(sumas.size()));
            if (nuevo)
                sumas << TArticuloSinExistencia{clave.first, clave.second, c.ValorRegistro(fila, iNombre).toString(),
                                                Moneda()};
            sumas[it->second].Cantidad += Cuatro(std::abs(c.ValorRegistro(fila, iCantidad).toDouble()));
        }
        // The committed view does not yet include this document's own lines, so their quantities
        // are not subtracted twice.
        faltantes_ = ArticulosSinExistencia(lectura_, sumas, Fecha, hoy);
        if (!faltantes_.isEmpty())
            return TGuardado::SinExistencia;
    }
    TPuntoGuardado punto(tr_.DB(), tr_, "TERMINAR_TRASLADO");
    // The type's row is held from here to the commit: a second user
    // finishing a document of the type waits, then finds this number taken.
    BloquearNumeracion(tr_, Tipo);
    // Both counts include this document's stored lines, so a surplus means another document uses
    // the number: 5 rows in the database against 3 written here gives ConsecutivoEnUso. The test
    // precedes the increment, so a refused number does not move the sequence.
    if (LineasConNumero(tr_, NumeroDocumento()) > LineasGrabadas())
        return TGuardado::ConsecutivoEnUso;
    IncrementarConsecutivoAutomatico(tr_, Tipo);
    TSaldosAnuales saldos(tr_);
    TClientDataSet& a = CdsExpArchivo;
    a.EmptyDataSet();
    TActualizacion lote(a);
    for (int fila = 0; fila < c.RecordCount(); ++fila) {
        // Lines that never reached the database are left out of the balances and of the file.
        if (!c.ValorRegistro(fila, iGrabada).toBool())
            continue;
        const qint64 codigo = c.ValorRegistro(fila, iCodigo).toLongLong();
        const qint64 subcodigo = c.ValorRegistro(fila, iSub).toLongLong();
        saldos.Actualizar(codigo, subcodigo, Fecha);
        a.Append();
        for (const char* n : kColumnas) {
            const QVariant v = c.ValorRegistro(fila, c.IndiceCampo(QLatin1String(n)));
            TField& f = a.FieldByName(QLatin1String(n));
            // Nulls are kept as nulls. The capture holds a plain date, so where the file's field
            // is a date with time it is set to midnight.
            if (!v.isValid() || v.isNull())
                f.Clear();
            else if (f.DataType() == ftDateTime)
                f.SetAsDateTime(QDateTime(v.toDate(), QTime(0, 0)));
            else if (f.DataType() == ftCurrency)
                f.SetAsCurrency(Moneda::DesdeVariant(v));
            else
                f.SetValue(v);
        }
        // NUMERO is not one of the copied columns; it carries the header's consecutive in every
        // record.
        a.FieldByName(QStringLiteral("NUMERO")).SetAsString(Consecutivo);
        a.Post();
    }
    // Released only once all balances and records are done, so an error on the last line also
    // takes back the consecutive and the earlier balances.
    punto.Liberar();
    return TGuardado::Guardado;
}

// The order matters: an unwritable file stops the process before confirmar runs, and Publicar is
// reached only if confirmar did not raise. Call it only after Terminar gave Guardado, since that
// is what fills the records.
void ConfirmarSalidaTraslado(TSalidaTraslado& doc, const QString& ruta, const std::function<void()>& confirmar) {
    TArchivoTrasladoPendiente archivo;
    if (!ruta.isEmpty())
        archivo.Escribir(doc.CdsExpArchivo, ruta);
    confirmar();
    archivo.Publicar();
}

// An empty result means success, so callers test for text. A false from the sender and a
// plataforma::Error, including one raised while reading the settings, end in the same message, and
// the cause is not passed on.
QString EnviarArchivoTraslado(fb::Transaction& tr, TFrmSendMail& correo, const QString& para, const QString& asunto,
                              const QString& mensaje, const QString& ruta) {
    const QString fallo = QStringLiteral("No se pudo enviar el correo ") + para;
    try {
        if (LeerParametrosCorreo(tr).host.trimmed().isEmpty())
            return kMensajeSinCorreo;
        if (correo.EnviarCorreo(tr, {para}, ruta, asunto, {mensaje}))
            return {};
    } catch (const plataforma::Error&) {
    }
    return fallo;
}
