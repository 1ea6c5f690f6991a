/*
 * Checks the rows of a two-column catalog file and inserts the accepted ones into the table that
 * the chosen page describes. Preparar builds the in-memory list and hooks Comprobar to its posts,
 * so a refused row raises before the list takes it. Grabar later sends a row through the insert
 * that SentenciaInsercion spells from the catalog's names, with ids from a counter read once from
 * the table.
 */
#include "backoffice/interchange/ImportacionEstandar.h"

#include "backoffice/interchange/DisenosImportacion.h"

void ComprobarFilaEstandar(const TCatalogoEstandar& catalogo, const QString& codigo, const QString& descripcion) {
    const QString recortado = codigo.trimmed();
    const QString encabezado = catalogo.Ancho == 4 ? QStringLiteral("Códi") : QStringLiteral("Código");
    // The length tested is that of the code as it came, blanks included, while the empty and
    // heading tests use the trimmed one: with a width of 4, "AB1" followed by two blanks is
    // refused though it trims to three characters.
    if (recortado.isEmpty() || recortado == encabezado || recortado == QStringLiteral("Código") ||
        codigo.size() > catalogo.Ancho)
        RechazarFila(kCodigoEstandarNoValido, codigo);
    if (descripcion.trimmed().isEmpty())
        RechazarFila(kDescripcionEstandarNoValida, descripcion);
}

TImportacionEstandar::TImportacionEstandar(fb::Transaction& tr, int pagina)
    : TImportacionRegistros(tr),
      catalogo_(CatalogoEstandar(pagina)) {}

void TImportacionEstandar::Preparar(datos::TClientDataSet& cds) {
    DefinirCamposImportacion(cds, DisenoImportacionCatalogoEstandar());
    cds.FieldByName(QStringLiteral("DESCRIPCION")).SetDisplayLabel(QString::fromUtf8(catalogo_.TituloDescripcion));
    cds.CreateDataSet();
    cds.AddIndex(QStringLiteral("IxCodigo"), QStringLiteral("CODIGO"), datos::ixUnique);
    // The handler captures this object, so it must outlive any post to the list.
    cds.BeforePost = [this](datos::TDataSet& ds) { Comprobar(ds); };
}

void TImportacionEstandar::Comprobar(datos::TDataSet& fila) {
    const QString codigo = TextoFila(fila, "CODIGO");
    ComprobarFilaEstandar(catalogo_, codigo, TextoFila(fila, "DESCRIPCION"));
    // The table and column names are the catalog's constants.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :CODIGO")
                            .arg(ColumnaEstandar(catalogo_.NombreTabla), ColumnaEstandar(catalogo_.Codigo));
    if (HayFilas(tr_, sql, QStringLiteral("CODIGO"), codigo))
        RechazarFila(QString::fromUtf8(catalogo_.MensajeExiste), codigo);
}

QString TImportacionEstandar::SentenciaInsercion() const {
    return QStringLiteral("INSERT INTO %1(%2, %3, %4, %5, %6) VALUES(:ID, :CODIGO, :DESCRIPCION, 'S', 'S')")
        .arg(ColumnaEstandar(catalogo_.NombreTabla), ColumnaEstandar(catalogo_.Id), ColumnaEstandar(catalogo_.Codigo),
             ColumnaEstandar(catalogo_.Descripcion), ColumnaEstandar(catalogo_.Activo),
             ColumnaEstandar(catalogo_.CreadoUsuario));
}

void TImportacionEstandar::LeerPrimerId() {
    fb::Query q(tr_.DB(), tr_,
                QStringLiteral("SELECT MAX(%1) + 1 FROM %2")
                    .arg(ColumnaEstandar(catalogo_.Id), ColumnaEstandar(catalogo_.NombreTabla)));
    q.ExecQuery();
    // The largest of no rows plus one is null: read as 0.
    const QVariant v = q.Eof() ? QVariant() : q.FieldAt(0).AsVariant();
    id_ = v.isNull() ? 0 : v.toLongLong();
}

void TImportacionEstandar::Grabar(const datos::TDataSet& fila) {
    // A negative id_ means the table has not been asked yet; from then on ids are counted here,
    // not queried.
    if (id_ < 0)
        LeerPrimerId();
    const QString codigo = TextoFila(fila, "CODIGO");
    // Taken before the insert, so a refused row uses up its id: if 7 fails, the next row gets 8.
    const qint64 id = id_++;
    try {
        fb::Query& q = Insercion();
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ParamByName(QStringLiteral("CODIGO")) = codigo;
        q.ParamByName(QStringLiteral("DESCRIPCION")) = TextoFila(fila, "DESCRIPCION");
        q.ExecQuery();
    } catch (const plataforma::Error& e) {
        throw ErrorEscrituraImportacion(e.Mensaje() + QStringLiteral(" - Al Importar el código ") + codigo +
                                        QStringLiteral(" ."));
    }
}
