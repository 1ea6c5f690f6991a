/*
 * Checks the rows of a transfer file, turns them into lines of one receipt, and writes them to
 * TRANSACCIONES_INVENTARIO. RevisarFilaEntradaTraslado rewrites each row in place as an entry of
 * type ET for the receiving store and throws at the first value it cannot accept.
 * TGrabacionEntradaTraslado then needs a fixed order: Iniciar takes the document number and
 * prepares the statement, Grabar writes one line per row, and Terminar moves the numbering on. It
 * all runs in the caller's transaction, which nothing here commits.
 */
#include "backoffice/interchange/ImportacionEntradaTraslado.h"

#include "backoffice/interchange/DisenosImportacion.h"
#include "backoffice/interchange/Importacion.h"
#include "backoffice/inventory/CapturaDocumentos.h"
#include "common/FncQuorvi.h"

#include <cmath>
#include <stdexcept>

using namespace datos;

namespace {

// Never returns, so the code after each check can count on the value having passed.
[[noreturn]] void Rechazar(const QString& mensaje, const QString& valor) {
    throw plataforma::Error(mensaje.arg(valor));
}

// An amount the line cannot hold refuses the row with the field and the value read.
template <class F>
Moneda Importe(const char* campo, const QString& valor, F&& calculo) {
    // The calculation arrives as a callable so that its conversion errors are caught here and
    // replaced by a message naming the field.
    try {
        return calculo();
    } catch (const ErrorConversion&) {  // ErrorMoneda too: the arithmetic out of range
    }
    throw plataforma::Error(
        QStringLiteral("El valor del campo %1 está fuera de rango '%2'").arg(QLatin1String(campo), valor));
}

}  // namespace

TTipoDocumentoInventario PrimerTipoEntradaTraslado(fb::Transaction& tr) {
    // Joined with DOCUMENTO to bring the type's name as CLASE. Only the first row by TIPO is read.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT LD.*, DS.NOMBRE AS CLASE FROM LISTA_DOCUMENTOS LD, DOCUMENTO DS "
                               "WHERE LD.TIPO_DOCUMENTO = DS.TIPO AND LD.TIPO_DOCUMENTO = 'ET' ORDER BY TIPO"));
    q.ExecQuery();
    const TTipoDocumentoInventario t = TipoDocumentoDeFila(q);
    q.Close();
    return t;
}

// Defines the fields only; the data set still has to be created before rows can be added.
void DefinirImportacionEntradaTraslado(TClientDataSet& cds) {
    cds.Name = QStringLiteral("CdsImportacion");
    DefinirCamposImportacion(cds, DisenoImportacionEntradaTraslado());
}

// Changes both the row and r, whose Clase24 counter carries over from one row to the next. The
// order matters where a field is read before being overwritten, as with ALMACEN and TIPO.
void RevisarFilaEntradaTraslado(TDataSet& fila, TRecepcionTraslado& r, TCatalogoImportacion& catalogo) {
    // 1. The receipt's number, the date without its time, the receiving
    // store; a record of the 20-field file names its sending store in ALMACEN.
    TField& origen = Campo(fila, "ALMACEN_ORIGEN");
    // Must come before ALMACEN is overwritten below. With ALMACEN 3, no ALMACEN_ORIGEN and a
    // receipt for store 1, the row ends with origin 3 and ALMACEN 1.
    if (origen.IsNull() && !Campo(fila, "ALMACEN").IsNull())
        origen.SetAsInteger(Campo(fila, "ALMACEN").AsLargeInt());
    Campo(fila, "DOCUMENTO").SetAsString(r.Numero());
    TField& fechaCampo = Campo(fila, "FECHA");
    const QDate fecha = fechaCampo.AsDateTime().date();
    fechaCampo.SetAsDateTime(QDateTime(fecha, QTime(0, 0)));
    Campo(fila, "ALMACEN").SetAsInteger(r.Almacen);
    // 2.
    const QDate inicial = catalogo.PeriodoInicial();
    // Without a valid initial period date there is no lower limit.
    if (inicial.isValid() && fecha < inicial)
        Rechazar(QStringLiteral("La fecha no puede ser menor a la fecha del periodo inicial '%1'"),
                 fecha.toString(QStringLiteral("dd/MM/yyyy")));
    // 3, 4, 5.
    const qint64 codigo = datos::EnteroLargo(fila, "CODIGO");
    const qint64 subcodigo = datos::EnteroLargo(fila, "SUBCODIGO");
    if (!catalogo.ProductoExiste(codigo, subcodigo))
        throw plataforma::Error(QStringLiteral("El artículo no se encuentra creado en la base de datos '%1  %2'")
                                    .arg(datos::Texto(fila, "CODIGO"), datos::Texto(fila, "SUBCODIGO")));
    if (!catalogo.UnidadExiste(subcodigo))
        Rechazar(QStringLiteral("El subcodigo no esta creado en la base de datos '%1'"),
                 datos::Texto(fila, "SUBCODIGO"));
    if (datos::Texto(fila, "NOMBRE").trimmed().isEmpty())
        Rechazar(QStringLiteral("El valor del campo nombre no debe ser vacio '%1'"), datos::Texto(fila, "NOMBRE"));
    // 6: the transfer file carries its exits negative.
    TField& cantidadCampo = Campo(fila, "CANTIDAD");
    // An exit of -12 is received as 12. A null counts as 0 and is refused by the next test, which
    // is written as a negated comparison so that a NaN fails it too.
    const double cantidad = std::abs(cantidadCampo.IsNull() ? 0.0 : cantidadCampo.AsFloat());
    if (!(cantidad > 0))
        Rechazar(QStringLiteral("El valor del campo cantidad no debe ser cero ó menor que cero '%1'"),
                 cantidadCampo.AsString());
    cantidadCampo.SetAsFloat(cantidad);
    // Converted even when the file brings its own total, because Grabar will convert the same
    // quantity: one that does not fit is refused now, not halfway through the writing.
    const Moneda cantidad4 =
        Importe("CANTIDAD", cantidadCampo.AsString(), [&] { return Moneda::DesdeDouble(cantidad); });
    // 7, 8, 9.
    const Moneda precio = Campo(fila, "PRECIO_UNITARIO").AsCurrency();
    if (!(precio > Moneda()))
        Rechazar(QStringLiteral("El valor del campo precio unitario no debe ser cero ó menor que cero '%1'"),
                 datos::Texto(fila, "PRECIO_UNITARIO"));
    if (!(Campo(fila, "COSTO_UNITARIO").AsCurrency() > Moneda()))
        Rechazar(QStringLiteral("El valor del campo costo unitario no debe ser cero ó menor que cero '%1'"),
                 datos::Texto(fila, "COSTO_UNITARIO"));
    TField& total = Campo(fila, "VALOR_TOTAL");
    // A positive total from the file is kept as it is. Otherwise it is worked out: a price of 1500
    // and a quantity of 2.5 give 3750, rounded to 4 decimals.
    if (!(total.AsCurrency() > Moneda()))
        total.SetAsCurrency(Importe("VALOR_TOTAL", datos::Texto(fila, "PRECIO_UNITARIO"),
                                    [&] { return (precio * cantidad4).Redondear(4); }));
    // 10: the accounting transfers' receipts.
    const qint64 claseQuorvi = datos::EnteroLargo(fila, "CLASE_QUORVI");
    // These rows are numbered by the receipt's own counter, not by the file. TIPO_ORIGEN has to
    // copy TIPO before TIPO becomes "ET", or the original type would be lost.
    if (claseQuorvi == 24) {
        Campo(fila, "CONSECUTIVO").SetAsInteger(++r.Clase24);
        Campo(fila, "CLASE").SetAsString(QStringLiteral("E"));
        Campo(fila, "TIPO_ORIGEN").SetAsString(datos::Texto(fila, "TIPO"));
        Campo(fila, "TIPO").SetAsString(QStringLiteral("ET"));
    } else if (claseQuorvi != 0) {
        Rechazar(QStringLiteral("El registro no es valido para importarlo como entrada por traslado  '%1'"),
                 datos::Texto(fila, "DOCUMENTO"));
    } else {
        // 11, 12, 13.
        if (datos::EnteroLargo(fila, "CONSECUTIVO") < 1)
            Rechazar(QStringLiteral("El valor del campo consecutivo debe ser mayor a cero '%1'"),
                     datos::Texto(fila, "CONSECUTIVO"));
        TField& clase = Campo(fila, "CLASE");
        const QString c = clase.AsString().trimmed();
        if (!c.isEmpty() && c != QLatin1String("E") && c != QLatin1String("S"))
            Rechazar(QStringLiteral("El valor del campo clase no es valido '%1'"), clase.AsString());
        // Empty, "E" and "S" all end as "E", since an exit of the sending store is an entry here.
        clase.SetAsString(QStringLiteral("E"));
        TField& tipo = Campo(fila, "TIPO");
        const QString t = tipo.AsString().trimmed();
        // TIPO_ORIGEN keeps what the file said, "ST", or "ET" when it said nothing; any other type
        // is refused. Grabar later uses it to build DOCUMENTO_ORIGEN.
        if (t.isEmpty()) {
            Campo(fila, "TIPO_ORIGEN").SetAsString(QStringLiteral("ET"));
        } else if (t != QLatin1String("ST")) {
            Rechazar(QStringLiteral("El valor del campo tipo no es valido '%1'"), tipo.AsString());
        } else {
            Campo(fila, "TIPO_ORIGEN").SetAsString(QStringLiteral("ST"));
        }
        tipo.SetAsString(QStringLiteral("ET"));
    }
    // 14, 15.
    if (datos::EnteroLargo(fila, "ALMACEN_DESTINO") != r.Almacen)
        Rechazar(QStringLiteral("El registro pertenece a otro almacen  '%1'"), datos::Texto(fila, "ALMACEN_DESTINO"));
    // Also catches rows where neither ALMACEN_ORIGEN nor ALMACEN gave a usable store.
    if (datos::EnteroLargo(fila, "ALMACEN_ORIGEN") < 1)
        Rechazar(QStringLiteral("El valor del campo almacen origen no es valido '%1'"),
                 datos::Texto(fila, "ALMACEN_ORIGEN"));
}

// Builds a type of exactly four characters followed by the number: "ST" and "123" give "ST
// 00000123".
QString DocumentoOrigenTraslado(const QString& tipoOrigen, const QString& numero) {
    QString n = numero.trimmed();
    // Fewer than 8 digits always fit in an int. Longer numbers, or those with other characters,
    // are kept as they are: "A-17" gives "ST  A-17".
    if (SoloDigitosImportacion(n) && n.size() < 8)
        n = RellenarCeros(qint32(n.toInt()), 8);
    return tipoOrigen.trimmed().left(4).leftJustified(4, u' ') + n;
}

// ---- TGrabacionEntradaTraslado -------------------------------------------------------------------

TGrabacionEntradaTraslado::TGrabacionEntradaTraslado(fb::Transaction& tr, int almacen, const QString& tipo)
    : tr_(tr),
      almacen_(almacen),
      tipo_(tipo) {}

// Defined here, where the types owned by the unique_ptr members are complete.
TGrabacionEntradaTraslado::~TGrabacionEntradaTraslado() = default;

void TGrabacionEntradaTraslado::Iniciar() {
    // The lock comes before the read; the other way round, two sessions could read the same number
    // and issue it twice.
    BloquearNumeracion(tr_, tipo_);
    consecutivo_ = LeerTipoDocumento(tr_, tipo_).Consecutivo;
    numero_ = NumeroDocumentoInventario(tipo_, consecutivo_);
    linea_ = 0;
    // The statement and the balances object are created once and reused if Iniciar is called
    // again; only the number and the line count start afresh.
    if (!insertar_)
        insertar_ = std::make_unique<fb::Query>(
            tr_.DB(), tr_,
            QStringLiteral("INSERT INTO TRANSACCIONES_INVENTARIO(DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, "
                           "SUBCODIGO, NOMBRE, REFERENCIA, CODIGO_BARRAS, CANTIDAD, PRECIO_UNITARIO, COSTO_UNITARIO, "
                           "VALOR_TOTAL, CLASE, TIPO, CONCEPTO, DOCUMENTO_ORIGEN, ALMACEN_ORIGEN, ALMACEN_DESTINO) "
                           "VALUES (:DOCUMENTO, :FECHA, :ALMACEN, :CONSECUTIVO, :CODIGO, :SUBCODIGO, :NOMBRE, "
                           ":REFERENCIA, :CODIGO_BARRAS, :CANTIDAD, :PRECIO_UNITARIO, :COSTO_UNITARIO, :VALOR_TOTAL, "
                           ":CLASE, :TIPO, :CONCEPTO, :DOCUMENTO_ORIGEN, :ALMACEN_ORIGEN, :ALMACEN_DESTINO)"));
    if (!saldos_)
        saldos_ = std::make_unique<TSaldosAnuales>(tr_);
}

// Needs a previous Iniciar, which creates both objects dereferenced here. The document number and
// store come from this object, not from the row.
void TGrabacionEntradaTraslado::Grabar(const TDataSet& fila) {
    fb::Query& q = *insertar_;
    const QDate fecha = fila.FieldByName(QStringLiteral("FECHA")).AsDateTime().date();
    const qint64 codigo = datos::EnteroLargo(fila, "CODIGO");
    const qint64 subcodigo = datos::EnteroLargo(fila, "SUBCODIGO");
    q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(numero_);
    q.ParamByName(QStringLiteral("FECHA")).SetDate(fecha);
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen_);
    // Lines are numbered from 1 in writing order, whatever CONSECUTIVO the row holds, so refused
    // rows leave no gaps in the document.
    q.ParamByName(QStringLiteral("CONSECUTIVO")).SetInteger(linea_ + 1);
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
    for (const char* c : {"NOMBRE", "REFERENCIA", "CODIGO_BARRAS", "CLASE", "TIPO", "CONCEPTO"})
        q.ParamByName(QLatin1String(c)).SetString(datos::Texto(fila, c));
    q.ParamByName(QStringLiteral("CANTIDAD"))
        .SetMoneda(Moneda::DesdeDouble(fila.FieldByName(QStringLiteral("CANTIDAD")).AsFloat()));
    for (const char* c : {"PRECIO_UNITARIO", "COSTO_UNITARIO", "VALOR_TOTAL"})
        q.ParamByName(QLatin1String(c)).SetMoneda(fila.FieldByName(QLatin1String(c)).AsCurrency());
    q.ParamByName(QStringLiteral("DOCUMENTO_ORIGEN"))
        .SetString(DocumentoOrigenTraslado(datos::Texto(fila, "TIPO_ORIGEN"), datos::Texto(fila, "NUMERO")));
    q.ParamByName(QStringLiteral("ALMACEN_ORIGEN")).SetInteger(datos::EnteroLargo(fila, "ALMACEN_ORIGEN"));
    q.ParamByName(QStringLiteral("ALMACEN_DESTINO")).SetInteger(datos::EnteroLargo(fila, "ALMACEN_DESTINO"));
    q.ExecQuery();
    // Counted only after the insert succeeds. The balances are updated last, when the new line is
    // already in the table.
    ++linea_;
    saldos_->Actualizar(codigo, subcodigo, fecha);
}

void TGrabacionEntradaTraslado::Terminar() {
    fb::Query q(tr_.DB(), tr_,
                QStringLiteral("UPDATE LISTA_DOCUMENTOS SET CONSECUTIVO =:CONSECUTIVO WHERE TIPO =:TIPO"));
    // Derived from the number read in Iniciar, so the stored value follows the one this document
    // used. Until this runs, the list still holds the number already given to the lines.
    q.ParamByName(QStringLiteral("CONSECUTIVO")).SetString(SiguienteConsecutivo(consecutivo_));
    q.ParamByName(QStringLiteral("TIPO")).SetString(tipo_);
    q.ExecQuery();
}
