/*
 * Answers the lookups that checking an inventory import needs and writes the imported rows as
 * stock transactions. Both halves work inside the transaction the caller hands over and neither
 * commits it. The catalogue keeps most answers by key, so a product, document type or date
 * repeated over many rows is read once; those answers stay as first read, even if the data changes
 * later in the transaction. The writer is driven in order: Iniciar, then Grabar for each row, then
 * Terminar before the commit, sharing the run's document number and line counters between the
 * calls.
 */
#include "backoffice/inventory/CatalogoImportacion.h"

#include "backoffice/core/RutinasCartilla.h"

using namespace datos;

namespace {

// Starts with a space because it is appended straight after the column list, as in "TARIFA_IVA,
// NOMBRE FROM PRODUCTO".
const QString kDondeProducto = QStringLiteral(" FROM PRODUCTO WHERE CODIGO =:CODIGO AND SUBCODIGO =:SUBCODIGO");
// The columns BuscarDatoArticulo answers.
const QStringList kColumnasProducto = {QStringLiteral("REFERENCIA"), QStringLiteral("CODIGO_BARRAS"),
                                       QStringLiteral("TARIFA_IVA"), QStringLiteral("NOMBRE")};

// The match is exact and case-sensitive; it holds a column name to a fixed list before the name
// becomes part of an SQL text.
bool Entre(const QString& columna, std::initializer_list<const char*> columnas) {
    for (const char* c : columnas)
        if (columna == QLatin1String(c))
            return true;
    return false;
}

}  // namespace

// ---- TExistenciasTopes ---------------------------------------------------------------------------

Moneda TExistenciasTopes::Existencia(qint64 codigo, qint64 subcodigo, const QDate& fecha) {
    // The unit of caching is the date, not the product: the first question for a date loads the
    // stock of all the products CONSULTA_TOPES returns. An import of 500 rows over two dates
    // therefore runs two queries, which consultas_ counts.
    auto dia = fechas_.find(fecha);
    if (dia == fechas_.end()) {
        std::map<std::pair<qint64, qint64>, Moneda> existencias;
        fb::Query q(tr_.DB(), tr_,
                    QStringLiteral("SELECT PR_CODIGO, PR_SUBCODIGO, PR_EXISTENCIAS FROM CONSULTA_TOPES(:FECHA)"));
        q.ParamByName(QStringLiteral("FECHA")).SetDate(fecha);
        ++consultas_;
        for (q.ExecQuery(); !q.Eof(); q.Next())
            existencias[{q.FieldAt(0).AsInt64(), q.FieldAt(1).AsInt64()}] =
                Moneda::DesdeDouble(q.FieldAt(2).AsDouble());
        q.Close();
        // Stored only once the whole result has been read, so a query that raises leaves no
        // half-filled date behind and the next call tries again.
        dia = fechas_.emplace(fecha, std::move(existencias)).first;
    }
    const auto p = dia->second.find({codigo, subcodigo});
    // A product the procedure did not return gets a default Moneda, not an error.
    return p == dia->second.end() ? Moneda() : p->second;
}

// ---- TCatalogoImportacionBD ----------------------------------------------------------------------

TCatalogoImportacionBD::TCatalogoImportacionBD(fb::Transaction& tr, int almacen)
    : tr_(tr),
      almacen_(almacen),
      existencias_(tr) {}

TCatalogoImportacionBD::~TCatalogoImportacionBD() = default;

// The SQL text counts only on the first call for a slot; afterwards the existing query is returned
// and sql is ignored, so a slot must always be paired with the same statement. Closing it first
// lets the caller bind new values and execute again.
fb::Query& TCatalogoImportacionBD::Sentencia(std::unique_ptr<fb::Query>& q, const QString& sql) {
    if (!q)
        q = std::make_unique<fb::Query>(tr_.DB(), tr_, sql);
    q->Close();
    return *q;
}

const TCatalogoImportacionBD::TDatosProducto& TCatalogoImportacionBD::DatosProducto(qint64 codigo, qint64 subcodigo) {
    auto it = productos_.find({codigo, subcodigo});
    if (it != productos_.end())
        return it->second;
    fb::Query& q =
        Sentencia(producto_, QStringLiteral("SELECT ") + kColumnasProducto.join(QStringLiteral(", ")) + kDondeProducto);
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
    q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(subcodigo);
    q.ExecQuery();
    TDatosProducto d;
    d.Existe = !q.Eof();
    // Values are read by position. This holds because the SELECT was built from the same
    // kColumnasProducto list, so reordering or extending the list changes both together.
    if (d.Existe)
        for (int i = 0; i < kColumnasProducto.size(); ++i)
            d.Columnas[kColumnasProducto[i]] = q.FieldAt(i).AsString();
    q.Close();
    // A missing product is remembered too, with Existe false and no columns, so a bad code
    // repeated in the import is not queried again.
    return productos_.emplace(std::pair{codigo, subcodigo}, std::move(d)).first->second;
}

bool TCatalogoImportacionBD::ProductoExiste(qint64 codigo, qint64 subcodigo) {
    return DatosProducto(codigo, subcodigo).Existe;
}

QString TCatalogoImportacionBD::BuscarDatoArticulo(const QString& columna, qint64 codigo, qint64 subcodigo) {
    // An unknown column raises instead of returning an empty text, which would look like a product
    // with no value there.
    if (!kColumnasProducto.contains(columna))
        throw plataforma::Error(QStringLiteral("Columna de producto no válida: %1").arg(columna));
    const TDatosProducto& d = DatosProducto(codigo, subcodigo);
    const auto it = d.Columnas.find(columna);
    // A missing product gives an empty text, the same as a blank column; ProductoExiste tells the
    // two apart.
    return it == d.Columnas.end() ? QString() : it->second;
}

std::optional<std::pair<qint64, qint64>> TCatalogoImportacionBD::ProductoPorCampo(const QString& columna,
                                                                                  const QString& valor) {
    // A column name cannot be a bound parameter and is joined into the SQL below, so it must pass
    // this list first; the searched value itself is bound.
    if (!Entre(columna, {"REFERENCIA", "CODIGO_BARRAS"}))
        throw plataforma::Error(QStringLiteral("Columna de producto no válida: %1").arg(columna));
    // Each column has its own prepared query, under a key such as "=REFERENCIA". The results are
    // not cached, so each call runs the query.
    fb::Query& q =
        Sentencia(sentencias_[u'=' + columna], QStringLiteral("SELECT CODIGO, SUBCODIGO FROM PRODUCTO WHERE ") +
                                                   columna + QStringLiteral(" =:VR_CAMPO"));
    q.ParamByName(QStringLiteral("VR_CAMPO")).SetString(valor);
    q.ExecQuery();
    std::optional<std::pair<qint64, qint64>> producto;
    if (!q.Eof())
        producto.emplace(q.FieldAt(0).AsInt64(), q.FieldAt(1).AsInt64());
    q.Close();
    return producto;
}

TProducto TCatalogoImportacionBD::ProductoPorBarras(const QString& barras) {
    auto it = barras_.find(barras);
    if (it == barras_.end())
        it = barras_.emplace(barras, BuscarProductoBarras(tr_, barras)).first;
    return it->second;
}

bool TCatalogoImportacionBD::TipoDeClase(const QString& tipo, const QString& clase) {
    auto it = tipos_.find(tipo);
    if (it == tipos_.end())
        it = tipos_.emplace(tipo, LeerTipoDocumento(tr_, tipo)).first;
    // The cache holds the type's full record, so asking for the same type with another class needs
    // no new read. An unknown type is false for whatever class is asked.
    return it->second.Existe && it->second.Clase == clase;
}

TTipoDocumentoInventario TCatalogoImportacionBD::PrimerTipoFisico() {
    // The optional marks whether the search was made, not whether it found something: with no
    // usable type a default record is stored and the search is not repeated. Types with a null or
    // blank TIPO or CONSECUTIVO are passed over.
    if (!fisico_) {
        fb::Query q(tr_.DB(), tr_,
                    QStringLiteral("SELECT FIRST 1 TIPO FROM LISTA_DOCUMENTOS WHERE TIPO_DOCUMENTO = 'IF' AND "
                                   "TRIM(COALESCE(TIPO, '')) <> '' AND TRIM(COALESCE(CONSECUTIVO, '')) <> '' "
                                   "ORDER BY TIPO"));
        q.ExecQuery();
        const QString tipo = q.Eof() ? QString() : q.FieldAt(0).AsString().trimmed();
        q.Close();
        fisico_ = tipo.isEmpty() ? TTipoDocumentoInventario() : LeerTipoDocumento(tr_, tipo);
    }
    return *fisico_;
}

bool TCatalogoImportacionBD::DocumentoRegistrado(const QString& numero) {
    auto it = documentos_.find(numero);
    if (it == documentos_.end())
        it = documentos_.emplace(numero, DocumentoExiste(tr_, almacen_, numero).Registrado).first;
    return it->second;
}

QDate TCatalogoImportacionBD::PeriodoInicial() {
    // The :: is required: inside the class the plain name finds this method, which takes no
    // arguments and hides the free function.
    if (!periodo_)
        periodo_ = ::PeriodoInicial(tr_.DB());
    return *periodo_;
}

bool TCatalogoImportacionBD::UnidadExiste(qint64 codigo) {
    auto it = unidades_.find(codigo);
    if (it == unidades_.end()) {
        fb::Query& q = Sentencia(unidad_, QStringLiteral("SELECT CODIGO FROM UNIDAD WHERE CODIGO =:CODIGO"));
        q.ParamByName(QStringLiteral("CODIGO")).SetInteger(codigo);
        q.ExecQuery();
        it = unidades_.emplace(codigo, !q.Eof()).first;
        q.Close();
    }
    return it->second;
}

Moneda TCatalogoImportacionBD::Existencia(qint64 codigo, qint64 subcodigo, const QDate& fecha) {
    return existencias_.Existencia(codigo, subcodigo, fecha);
}

// Not cached, unlike the stock: each call works out the balance of that product at that date.
Moneda TCatalogoImportacionBD::CostoUnitario(qint64 codigo, qint64 subcodigo, const QDate& fecha) {
    return SaldoAlDia(tr_, codigo, subcodigo, fecha).CostoUnitario;
}

// ---- TGrabacionImportacion -----------------------------------------------------------------------

const QString kInsercionLineaImportada = QStringLiteral(
    "INSERT INTO TRANSACCIONES_INVENTARIO(DOCUMENTO,FECHA,ALMACEN,CONSECUTIVO,CODIGO,SUBCODIGO,NOMBRE,REFERENCIA,"
    "CODIGO_BARRAS,CANTIDAD,PRECIO_UNITARIO,COSTO_UNITARIO,VALOR_TOTAL,CLASE,TIPO,CONCEPTO,TARIFA_IVA,VALOR_IVA) "
    "VALUES (:DOCUMENTO, :FECHA, :ALMACEN, :CONSECUTIVO, :CODIGO, :SUBCODIGO, :NOMBRE, :REFERENCIA, :CODIGO_BARRAS, "
    ":CANTIDAD, :PRECIO_UNITARIO, :COSTO_UNITARIO, :VALOR_TOTAL, :CLASE, :TIPO, :CONCEPTO, :TARIFA_IVA, :VALOR_IVA)");

// Here consecutivo is the line's position inside its document, counted from 1, not the running
// number of the document type, which is already part of l.Documento.
void EnlazarLineaImportada(fb::Query& q, const TLineaImportada& l, int almacen, int consecutivo) {
    q.ParamByName(QStringLiteral("DOCUMENTO")).SetString(l.Documento);
    q.ParamByName(QStringLiteral("FECHA")).SetDate(l.Fecha);
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(almacen);
    q.ParamByName(QStringLiteral("CONSECUTIVO")).SetInteger(consecutivo);
    q.ParamByName(QStringLiteral("CODIGO")).SetInteger(l.Codigo);
    q.ParamByName(QStringLiteral("SUBCODIGO")).SetInteger(l.Subcodigo);
    q.ParamByName(QStringLiteral("NOMBRE")).SetString(l.Nombre);
    q.ParamByName(QStringLiteral("REFERENCIA")).SetString(l.Referencia);
    q.ParamByName(QStringLiteral("CODIGO_BARRAS")).SetString(l.CodigoBarras);
    q.ParamByName(QStringLiteral("CANTIDAD")).SetDouble(l.Cantidad);
    q.ParamByName(QStringLiteral("PRECIO_UNITARIO")).SetMoneda(l.Precio);
    // The imported line carries a single price, which fills both the price and the cost columns.
    q.ParamByName(QStringLiteral("COSTO_UNITARIO")).SetMoneda(l.Precio);
    q.ParamByName(QStringLiteral("VALOR_TOTAL")).SetMoneda(l.ValorTotal);
    q.ParamByName(QStringLiteral("CLASE")).SetString(l.Clase);
    q.ParamByName(QStringLiteral("TIPO")).SetString(l.Tipo);
    q.ParamByName(QStringLiteral("CONCEPTO")).SetString(l.Concepto);
    q.ParamByName(QStringLiteral("TARIFA_IVA")).SetInteger(l.TarifaIva);
    q.ParamByName(QStringLiteral("VALOR_IVA")).SetMoneda(l.ValorIva);
}

TGrabacionImportacion::TGrabacionImportacion(fb::Transaction& tr, int almacen, TTipoImportacionInventario tipo)
    : tr_(tr),
      almacen_(almacen),
      tipo_(tipo) {}

TGrabacionImportacion::~TGrabacionImportacion() = default;

// Must precede each run: a tipoDocumento_ left from an earlier one would make Grabar skip the
// numbering step and reuse the old document number. The prepared insert and the balances object
// are kept for the next run.
void TGrabacionImportacion::Iniciar() {
    grupo_.clear();
    linea_ = 0;
    lineas_ = 0;
    tipoDocumento_.clear();
    consecutivo_.clear();
}

void TGrabacionImportacion::Grabar(const TDataSet& fila) {
    TLineaImportada l = LineaImportada(fila, tipo_);
    const QString grupo = fila.FieldByName(QStringLiteral("DOCUMENTO")).AsString();
    // Line numbers restart when DOCUMENTO changes from the row before: A, A, B gives 1, 2, 1. Only
    // the previous group is remembered, so the rows of a document must arrive together; A, B, A
    // would number two lines of A as 1.
    if (linea_ == 0 || grupo != grupo_) {
        grupo_ = grupo;
        linea_ = 0;
    }
    // These two kinds take their number from the store, not from the file: the first row's TIPO
    // fixes the type and consecutive, and the whole run is written under that one number. Other
    // kinds keep the Documento that LineaImportada gave.
    if (tipo_ == TTipoImportacionInventario::AjusteAutomatico || tipo_ == TTipoImportacionInventario::AjustePorBarras) {
        if (tipoDocumento_.isEmpty()) {
            tipoDocumento_ = fila.FieldByName(QStringLiteral("TIPO")).AsString().trimmed();
            // Held to the commit: another run of the type waits, then numbers after this one.
            BloquearNumeracion(tr_, tipoDocumento_);
            // Read after the lock is taken; read before it, the number could be used by another
            // run while this one waited.
            consecutivo_ = LeerTipoDocumento(tr_, tipoDocumento_).Consecutivo;
        }
        l.Documento = NumeroDocumentoInventario(tipoDocumento_, consecutivo_);
    }
    if (!insertar_)
        insertar_ = std::make_unique<fb::Query>(tr_.DB(), tr_, kInsercionLineaImportada);
    fb::Query& q = *insertar_;
    // linea_ counts the lines already written in the group, hence the + 1. It advances only after
    // the insert and the balance update both succeed, so a row that raises is not counted.
    EnlazarLineaImportada(q, l, almacen_, linea_ + 1);
    q.ExecQuery();
    if (!saldos_)
        saldos_ = std::make_unique<TSaldosAnuales>(tr_);
    // Runs after the insert and in the same transaction, so the new line is already there when its
    // product's balances are updated from its date.
    saldos_->Actualizar(l.Codigo, l.Subcodigo, l.Fecha);
    ++linea_;
    ++lineas_;
}

// Advances the type's numbering once per run, however many rows were written. It must run before
// the commit, while the numbering is still held, or the next run would read the same consecutive.
// With no rows, or with a kind that brings its own numbers, tipoDocumento_ is empty and nothing
// moves.
void TGrabacionImportacion::Terminar() {
    if (tipoDocumento_.isEmpty())
        return;
    if (tipo_ == TTipoImportacionInventario::AjusteAutomatico)
        IncrementarConsecutivo(tr_, tipoDocumento_, consecutivo_);
    else if (tipo_ == TTipoImportacionInventario::AjustePorBarras)
        IncrementarConsecutivoAutomatico(tr_, tipoDocumento_);
}
