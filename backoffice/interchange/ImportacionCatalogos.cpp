/*
 * Checks rows read from a file of products, services or classifications and writes each to its
 * database table, as an insert or as an update of chosen columns. The three importers share one
 * path: Preparar builds the client data set and hooks Comprobar to BeforePost, so a row is
 * validated as it is posted, and Grabar later writes the accepted row. The two halves communicate
 * through the row's EXISTE field: Comprobar sets it to 0 for a new row or to the kind of key that
 * matched, and Grabar picks the statement from it, so a row must pass through Comprobar first.
 * Products also remember the barcodes of accepted rows, and classifications depend on being
 * written in code order.
 */
#include "backoffice/interchange/ImportacionCatalogos.h"

#include "backoffice/catalogs/Productos.h"
#include "backoffice/core/RutinasCartilla.h"

namespace {

using C = TCasillaActualizacion;

// Pairs a database column with its screen label for each product field an update may change. The
// column names must match kColumnasProducto and the text compared with Opciones.Columnas:
// GuardaCodigoBarras, for example, looks for exactly "CODIGO_BARRAS". The code, subcode, name and
// classification have no entry, so this list does not offer them.
constexpr C kCasillasProductos[] = {
    {"CLASE_CONSUMO", "Clase impuesto consumo"},
    {"IVA_INCLUIDO", "IVA incluido 1"},
    {"CONSUMO_INCLUIDO", "Impuesto consumo incluido"},
    {"PESABLE", "Pesable"},
    {"VALOR_CONSUMO", "Valor de Impuesto consumo"},
    {"PRECIO_UNITARIO", "Precio de venta 1"},
    {"CODIGO_BARRAS", "Código de barras"},
    {"REFERENCIA", "Referencia"},
    {"PESO", "Peso"},
    {"DTOTRAN_SUGERIDO", "% Descuento sugerido"},
    {"CUENTA_IVA", "Cuenta local IVA"},
    {"CUENTA_IVA_NIIF", "Cuenta IVA NIIF"},
    {"CUENTA_CONSUMO", "Cuenta local consumo"},
    {"CUENTA_CONSUMO_NIIF", "Cuenta Consumo NIIF"},
    {"PRECIO_UNITARIO1", "Precio de venta 2"},
    {"PRECIO_UNITARIO2", "Precio de venta 3"},
    {"IVA_INCLUIDO1", "IVA incluido 2"},
    {"IVA_INCLUIDO2", "IVA incluido 3"},
    {"TARIFA_IVA", "Tarifa de IVA"},
    {"BRAND", "Marca"},
    {"MODEL", "Modelo"},
    {"CODE_UNIT", "Unidad medida estándar"},
    {"PRODUCT_TYPE", "Estándar para facturación"},
    {"CODE_UNSPSC", "Código estándar UNSPSC"},
    {"CODE_GTIN", "Código estándar GTIN"},
    {"CODE_TARIFF_HEADING", "Código partida arancelaria"},
};
// Adding or removing an entry stops the build until this number is changed too, which makes a
// change to the list a deliberate one.
static_assert(std::size(kCasillasProductos) == 26);

// Every column of kColumnasServicio appears here except CODIGO, NOMBRE and CODIGO_BARRAS, which
// are written on insert but not offered for update.
constexpr C kCasillasServicios[] = {
    {"PRECIO_UNITARIO", "Precio de venta"},
    {"TARIFA_IVA", "Tarifa de IVA"},
    {"IVA_INCLUIDO", "IVA incluido"},
    {"CUENTA_VENTA", "Cuenta local ventas"},
    {"CUENTA_DESCUENTO", "Cuenta local descuento"},
    {"CUENTA_IVA", "Cuenta local IVA"},
    {"CUENTA_VENTA_NIIF", "Cuenta NIIF ventas"},
    {"CUENTA_DESCUENTO_NIIF", "Cuenta NIIF descuento"},
    {"CUENTA_IVA_NIIF", "Cuenta NIIF IVA"},
    {"CODE_UNIT", "Unidad medida estándar"},
    {"PRODUCT_TYPE", "Estándar para facturación"},
    {"CODE_UNSPSC", "Código estándar UNSPSC"},
    {"CODE_GTIN", "Código estándar GTIN"},
    {"CODE_TARIFF_HEADING", "Código partida arancelaria"},
};

// Left column of the screen first, then the right one.
constexpr C kCasillasClasificacion[] = {
    {"TARIFA_IVA", "Tarifa IVA"},
    {"CUENTA_VENTA", "Cuenta Ventas Local"},
    {"CUENTA_DESCUENTO", "Cuenta Descuento Local"},
    {"CUENTA_IVA", "Cuenta IVA Local"},
    {"CUENTA_VENTA_NIIF", "Cuenta Ventas NIIF"},
    {"CUENTA_DESCUENTO_NIIF", "Cuenta Descuento NIIF"},
    {"CUENTA_IVA_NIIF", "Cuenta IVA NIIF"},
    {"CUENTA_CONSUMO_NIIF", "Cuenta Imp. Consumo NIIF"},
    {"NOM_CAR1", "Caracteristica 1"},
    {"NOM_CAR2", "Caracteristica 2"},
    {"NOM_CAR6", "Caracteristica 6"},
    {"NOM_CAR7", "Caracteristica 7"},
    {"NOM_CAR8", "Caracteristica 8"},
    {"NOM_CAR9", "Caracteristica 9"},
    {"NOM_CAR10", "Caracteristica 10"},
    {"NOM_CAR3", "Caracteristica 3"},
    {"NOM_CAR4", "Caracteristica 4"},
    {"NOM_CAR5", "Caracteristica 5"},
    {"DESCRIPCION", "Descripción"},
    {"CUENTA_CONSUMO", "Cuenta Imp. Consumo Local"},
    {"CUENTA_DEVOLUCION", "Cuenta Devolución Local"},
    {"CUENTA_DEVOLUCION_NIIF", "Cuenta Devolución NIIF"},
};

// The %1 stays in the text as the place for the barcode, which is handed to RechazarFila
// separately.
const QString kBarrasEnBase =
    QStringLiteral("El valor del campo código de barras ya esta asignado a un artículo en la base de datos '%1'");
// Two new rows of one file with one barcode would both be stored.
const QString kBarrasEnArchivo =
    QStringLiteral("El valor del campo código de barras ya esta asignado a otro artículo del archivo '%1'");

// The insert's text: its columns and one parameter of each name.

// TARIFA_IVA null for a row excluded from VAT.
void SinTarifaExcluido(fb::Query& q, const datos::TDataSet& fila, const QStringList& columnas) {
    // Must run after the ordinary values are bound, because it overwrites one of them: a row with
    // TARIFA_IVA 19 and EXCLUIDO S ends up with null, not 19. The column test matters for updates,
    // where the chosen columns may leave TARIFA_IVA out and there is then no such parameter to ask
    // for.
    if (columnas.contains(QStringLiteral("TARIFA_IVA")) && TextoFila(fila, "EXCLUIDO") == u"S")
        q.ParamByName(QStringLiteral("TARIFA_IVA")).SetNull();
}

// Takes pairs of field name and message so that each importer can list its own accounts. The
// messages hold a %1 for the rejected value.
void ComprobarCuentas(const datos::TDataSet& fila, std::initializer_list<std::pair<const char*, const char*>> cuentas) {
    for (const auto& [campo, mensaje] : cuentas) {
        const QString valor = TextoFila(fila, campo);
        // A blank account is accepted, since accounts are optional here; only text that is present
        // and is not a number refuses the row.
        if (!valor.isEmpty() && !EsNumeroImportacion(valor))
            RechazarFila(QString::fromUtf8(mensaje), valor);
    }
}

// Serves both the insert's text, through SentenciaInsercion, and the binding of its values in
// Grabar, so a column added here must also be a field of the import layout. EXISTE, EXCLUIDO and
// the two CUE_ fields are left out on purpose: they steer the import or go to another table and
// are not columns of this insert.
const QStringList kColumnasProducto = {
    QStringLiteral("CODIGO"),
    QStringLiteral("SUBCODIGO"),
    QStringLiteral("NOMBRE"),
    QStringLiteral("UBICACION"),
    QStringLiteral("CLASIFICACION"),
    QStringLiteral("CODIGO_BARRAS"),
    QStringLiteral("REFERENCIA"),
    QStringLiteral("TIPO"),
    QStringLiteral("PRECIO_UNITARIO"),
    QStringLiteral("TARIFA_IVA"),
    QStringLiteral("CLASE_CONSUMO"),
    QStringLiteral("VALOR_CONSUMO"),
    QStringLiteral("PESABLE"),
    QStringLiteral("TOPE_MINIMO"),
    QStringLiteral("TOPE_MAXIMO"),
    QStringLiteral("PUNTO_REORDEN"),
    QStringLiteral("IVA_INCLUIDO"),
    QStringLiteral("CONSUMO_INCLUIDO"),
    QStringLiteral("CUENTA_IVA"),
    QStringLiteral("CUENTA_CONSUMO"),
    QStringLiteral("ES_PROPIO"),
    QStringLiteral("CAR1"),
    QStringLiteral("CAR2"),
    QStringLiteral("CAR3"),
    QStringLiteral("CAR4"),
    QStringLiteral("CAR5"),
    QStringLiteral("CAR6"),
    QStringLiteral("CAR7"),
    QStringLiteral("CAR8"),
    QStringLiteral("CAR9"),
    QStringLiteral("CAR10"),
    QStringLiteral("PESO"),
    QStringLiteral("UTILIZA_EMPAQUE"),
    QStringLiteral("DTOTRAN_SUGERIDO"),
    QStringLiteral("SUPERAR_DTOTRAN"),
    QStringLiteral("CUENTA_IVA_NIIF"),
    QStringLiteral("CUENTA_CONSUMO_NIIF"),
    QStringLiteral("PRECIO_UNITARIO1"),
    QStringLiteral("PRECIO_UNITARIO2"),
    QStringLiteral("IVA_INCLUIDO1"),
    QStringLiteral("IVA_INCLUIDO2"),
    QStringLiteral("FACTURABLE"),
    QStringLiteral("MODEL"),
    QStringLiteral("BRAND"),
    QStringLiteral("CODE_UNIT"),
    QStringLiteral("PRODUCT_TYPE"),
    QStringLiteral("CODE_UNSPSC"),
    QStringLiteral("CODE_GTIN"),
    QStringLiteral("CODE_TARIFF_HEADING"),
};

// Used for the insert's text and for binding its values, like the product list. EXCLUIDO is absent
// because it acts only through TARIFA_IVA, which SinTarifaExcluido sets to null.
const QStringList kColumnasServicio = {
    QStringLiteral("CODIGO"),
    QStringLiteral("NOMBRE"),
    QStringLiteral("CODIGO_BARRAS"),
    QStringLiteral("PRECIO_UNITARIO"),
    QStringLiteral("TARIFA_IVA"),
    QStringLiteral("IVA_INCLUIDO"),
    QStringLiteral("CUENTA_VENTA"),
    QStringLiteral("CUENTA_DESCUENTO"),
    QStringLiteral("CUENTA_IVA"),
    QStringLiteral("CUENTA_VENTA_NIIF"),
    QStringLiteral("CUENTA_DESCUENTO_NIIF"),
    QStringLiteral("CUENTA_IVA_NIIF"),
    QStringLiteral("CODE_UNIT"),
    QStringLiteral("PRODUCT_TYPE"),
    QStringLiteral("CODE_UNSPSC"),
    QStringLiteral("CODE_GTIN"),
    QStringLiteral("CODE_TARIFF_HEADING"),
};

// Includes the five names of kClasificacionNulas, which are in the statement but are bound as null
// by Grabar. Apart from those and CODIGO, each column here has an entry in kCasillasClasificacion.
const QStringList kColumnasClasificacion = {
    QStringLiteral("CODIGO"),
    QStringLiteral("DESCRIPCION"),
    QStringLiteral("NIVEL"),
    QStringLiteral("CUENTA_VENTA"),
    QStringLiteral("CUENTA_DESCUENTO"),
    QStringLiteral("CUENTA_IVA"),
    QStringLiteral("CUENTA_CONSUMO"),
    QStringLiteral("TARIFA_IVA"),
    QStringLiteral("NOM_CAR1"),
    QStringLiteral("NOM_CAR2"),
    QStringLiteral("NOM_CAR3"),
    QStringLiteral("NOM_CAR4"),
    QStringLiteral("NOM_CAR5"),
    QStringLiteral("NOM_CAR6"),
    QStringLiteral("NOM_CAR7"),
    QStringLiteral("NOM_CAR8"),
    QStringLiteral("NOM_CAR9"),
    QStringLiteral("NOM_CAR10"),
    QStringLiteral("RETEICA"),
    QStringLiteral("RETEIVA"),
    QStringLiteral("RETEFUENTE"),
    QStringLiteral("PREFIJO_REF"),
    QStringLiteral("CUENTA_VENTA_NIIF"),
    QStringLiteral("CUENTA_DESCUENTO_NIIF"),
    QStringLiteral("CUENTA_IVA_NIIF"),
    QStringLiteral("CUENTA_CONSUMO_NIIF"),
    QStringLiteral("CUENTA_DEVOLUCION"),
    QStringLiteral("CUENTA_DEVOLUCION_NIIF"),
};
// The columns the import leaves null.
const QStringList kClasificacionNulas = {QStringLiteral("NIVEL"), QStringLiteral("RETEICA"), QStringLiteral("RETEIVA"),
                                         QStringLiteral("RETEFUENTE"), QStringLiteral("PREFIJO_REF")};

// CLASIFICACION.CODIGO's characters.
constexpr int kLargoCodigoClasificacion = 40;

}  // namespace

// The spans refer to constant arrays of static storage, so they stay valid for the whole run and
// the caller owns nothing.
std::span<const TCasillaActualizacion> TImportacionProductos::Casillas() const { return kCasillasProductos; }
std::span<const TCasillaActualizacion> TImportacionServicios::Casillas() const { return kCasillasServicios; }
std::span<const TCasillaActualizacion> TImportacionClasificacion::Casillas() const { return kCasillasClasificacion; }

// ---- Products ------------------------------------------------------------------------------------

QString TImportacionProductos::SentenciaInsercion() const {
    // Grabar binds from this same list; using a different one in either place would leave
    // parameters without a value or ask for ones that do not exist.
    return SentenciaInsercionImportacion("PRODUCTO", kColumnasProducto);
}

// The order matters: fields are defined before the data set is created, and the handlers are in
// place before any row is posted, otherwise rows would enter unchecked. The handlers capture this
// importer, so it must outlive the posting of rows to the data set.
void TImportacionProductos::Preparar(datos::TClientDataSet& cds) {
    DefinirCamposImportacion(cds, DisenoImportacionProductos());
    cds.CreateDataSet();
    // Uniqueness is on the pair, so 100/1 and 100/2 can both be in the file while a second 100/1
    // cannot.
    cds.AddIndex(QStringLiteral("IxProducto"), QStringLiteral("CODIGO;SUBCODIGO"), datos::ixUnique);
    cds.OnNewRecord = NuevaFilaImportacion;
    cds.BeforePost = [this](datos::TDataSet& ds) { Comprobar(ds); };
    // The barcode is remembered only once the row has been posted. Recording it inside Comprobar
    // would leave behind the barcode of a row that a later check refuses, and a corrected row with
    // the same barcode would then be turned away. It is stored trimmed because Comprobar searches
    // for the trimmed text.
    cds.AfterPost = [this](datos::TDataSet& ds) {
        if (GuardaCodigoBarras(ds))
            barrasArchivo_.insert(TextoFila(ds, "CODIGO_BARRAS").trimmed());
    };
}

// Tells whether writing this row would put its barcode into the table, which is what makes a
// repeat within the file matter. It reads EXISTE, so during Comprobar it may be called only after
// the key lookup has set that field.
bool TImportacionProductos::GuardaCodigoBarras(const datos::TDataSet& fila) const {
    if (TextoFila(fila, "CODIGO_BARRAS").trimmed().isEmpty())
        return false;
    const int existe = CampoFila(fila, "EXISTE").AsInteger();
    // A new row is inserted with all of kColumnasProducto, the barcode included, whatever columns
    // were chosen for updating.
    if (existe == 0)
        return true;
    // For a product found by code or by reference, the barcode is written only if its column was
    // chosen. With EXISTE 3 the barcode is itself the key that found the product, so it assigns
    // nothing new. For example, EXISTE 1 with CODIGO_BARRAS chosen gives true, and EXISTE 3 gives
    // false even when it is chosen.
    return existe != 3 && Opciones.Actualizar && Opciones.Columnas.contains(QStringLiteral("CODIGO_BARRAS"));
}

// Runs before each post and refuses the row at the first rule it breaks, so the user sees one
// message per attempt. The steps are ordered: the key lookup fills EXISTE, which the barcode check
// in step 7 needs.
void TImportacionProductos::Comprobar(datos::TDataSet& fila) {
    const bool actualizar = Opciones.Actualizar;
    const auto llave = static_cast<TLlaveProducto>(Opciones.Llave);
    const QString codigo = TextoFila(fila, "CODIGO");
    const QString subcodigo = TextoFila(fila, "SUBCODIGO");
    const QString barras = TextoFila(fila, "CODIGO_BARRAS").trimmed();
    const QString referencia = TextoFila(fila, "REFERENCIA");
    datos::TField& existe = CampoFila(fila, "EXISTE");
    // Start from "new row" every time, so a row posted again does not keep the result of an
    // earlier lookup.
    existe.SetAsInteger(0);
    // 1. A code or subcode that is not an integer is refused as the file is
    // read, by the field's type.

    // 2. An existing product by the chosen key.
    switch (llave) {
    // The chosen key also decides which existing product is looked for when only adding: here the
    // code and subcode, in the other cases the reference or the barcode.
    case TLlaveProducto::CodigoSubcodigo: {
        // Both halves are needed to identify a product. With either one blank the lookup is
        // skipped and EXISTE stays 0; step 3 refuses such a row if this is an update. The
        // parameters take the fields' typed values, not their text.
        if (!codigo.isEmpty() && !subcodigo.isEmpty() &&
            fb::Contar(tr_,
                       QStringLiteral("SELECT COUNT(*) FROM PRODUCTO WHERE CODIGO= :CODIGO AND SUBCODIGO= :SUBCODIGO"),
                       {{QStringLiteral("CODIGO"), CampoFila(fila, "CODIGO").Value()},
                        {QStringLiteral("SUBCODIGO"), CampoFila(fila, "SUBCODIGO").Value()}}) > 0) {
            // Thrown directly because this message carries two values, while RechazarFila takes
            // one.
            if (!actualizar)
                throw plataforma::Error(
                    QStringLiteral("El Artículo ya se encuentra creado en la base de datos '%1  %2'")
                        .arg(codigo, subcodigo));
            // 1 makes Grabar update by code and subcode.
            existe.SetAsInteger(1);
        }
        // The product's own barcode does not refuse its own update.
        if (actualizar && Opciones.Columnas.contains(QStringLiteral("CODIGO_BARRAS")) && !barras.isEmpty()) {
            // A blank half is passed as -1 so the call still receives a complete pair to leave out
            // of the search. Rows with a blank key do reach this point, because step 3, which
            // refuses them, comes later.
            const QVariant c = codigo.isEmpty() ? QVariant(-1) : CampoFila(fila, "CODIGO").Value();
            const QVariant s = subcodigo.isEmpty() ? QVariant(-1) : CampoFila(fila, "SUBCODIGO").Value();
            if (!ArticuloConCodigoBarras(tr_, barras, c, s).isNull())
                RechazarFila(kBarrasEnBase, barras);
        }
        break;
    }
    case TLlaveProducto::Referencia:
        // A blank reference is not looked up here; steps 3 and 5 deal with it.
        if (!referencia.isEmpty() &&
            HayFilas(tr_, QStringLiteral("SELECT COUNT(*) FROM PRODUCTO WHERE REFERENCIA= :REFERENCIA"),
                     QStringLiteral("REFERENCIA"), referencia)) {
            if (!actualizar)
                RechazarFila(QStringLiteral("El Artículo ya se encuentra creado en la base de datos '%1'"), referencia);
            // 2 makes Grabar update by reference.
            existe.SetAsInteger(2);
        }
        break;
    case TLlaveProducto::CodigoBarras:
        // The lookup uses the trimmed barcode, and Grabar trims it again for its WHERE clause, so
        // both search for the same text.
        if (!barras.isEmpty() &&
            HayFilas(tr_, QStringLiteral("SELECT COUNT(*) FROM PRODUCTO WHERE CODIGO_BARRAS= :CODIGO_BARRAS"),
                     QStringLiteral("CODIGO_BARRAS"), barras)) {
            if (!actualizar)
                RechazarFila(QStringLiteral("El Artículo ya se encuentra creado en la base de datos '%1'"), barras);
            // 3 makes Grabar update by barcode, and also makes GuardaCodigoBarras answer false for
            // this row.
            existe.SetAsInteger(3);
        }
        break;
    }
    // 3. The key an update needs.
    if (actualizar) {
        // An update needs its key filled in, but the key need not exist yet: a row whose key is
        // present and matches nothing keeps EXISTE 0, and Grabar inserts it. That is why the
        // remaining checks cover all the fields even in update mode.
        if (llave == TLlaveProducto::CodigoSubcodigo && (codigo.isEmpty() || subcodigo.isEmpty()))
            throw plataforma::Error(QStringLiteral("Para realizar la actualización de productos los campo Código, "
                                                   "Subcodigo deben tener un valor'%1 %2'")
                                        .arg(codigo, subcodigo));
        if (llave == TLlaveProducto::Referencia && referencia.isEmpty())
            RechazarFila(QStringLiteral(
                             "Para realizar la actualización de productos el campo Referencia debe tener un valor'%1'"),
                         referencia);
        if (llave == TLlaveProducto::CodigoBarras && barras.isEmpty())
            RechazarFila(
                QStringLiteral(
                    "Para realizar la actualización de productos el campo Código Barras debe tener un valor'%1'"),
                barras);
    }
    // 4. The unit.
    if (!subcodigo.isEmpty() && !HayFilas(tr_, QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO=:CODIGO"),
                                          QStringLiteral("CODIGO"), CampoFila(fila, "SUBCODIGO").Value()))
        RechazarFila(QStringLiteral("El Subcodigo no esta creado en la base de datos '%1'"), subcodigo);
    // 5. Name and reference.
    if (TextoFila(fila, "NOMBRE").isEmpty())
        RechazarFila(QStringLiteral("El valor del campo Nombre no puede ser vacio '%1'"), QString());
    // Name and reference are required in update mode as well, even if the reference is neither the
    // key nor a chosen column.
    if (referencia.isEmpty())
        RechazarFila(QStringLiteral("El valor del campo Referencia no puede ser vacio '%1'"), QString());
    // 6. A classification of the last level.
    const QString clasificacion = TextoFila(fila, "CLASIFICACION");
    // Unlike the subcode, the classification has no exemption for blank text: whatever the field
    // holds must be found in the table.
    if (!HayFilas(tr_, QStringLiteral("SELECT COUNT(*) FROM CLASIFICACION WHERE CODIGO=:CODIGO"),
                  QStringLiteral("CODIGO"), clasificacion))
        RechazarFila(QStringLiteral("El código de la Clasificacion no esta creado en la base de datos '%1'"),
                     clasificacion);
    // Products may hang only from the lowest level. If SUBCLASIFICACIONES has any row whose PADRE
    // is 01, a product cannot be placed in 01 itself and must name one of the classifications
    // below it.
    if (HayFilas(tr_, QStringLiteral("SELECT COUNT(*) FROM SUBCLASIFICACIONES WHERE PADRE=:CODIGO"),
                 QStringLiteral("CODIGO"), clasificacion))
        RechazarFila(QStringLiteral("El código de la Clasificacion tiene subclasificaciones creadas '%1'"),
                     clasificacion);
    // 7. A barcode another product holds, in the store or among the rows
    // of the file read so far.
    if (!actualizar && !barras.isEmpty() &&
        HayFilas(tr_, QStringLiteral("SELECT COUNT(*) FROM PRODUCTO WHERE CODIGO_BARRAS =:CODIGO_BARRAS"),
                 QStringLiteral("CODIGO_BARRAS"), barras))
        RechazarFila(kBarrasEnBase, barras);
    // The search covers only rows already posted, so the second of two rows is the one refused: if
    // row 1 is new with barcode 770 and row 3 is new with 770 as well, row 3 fails. Rows that do
    // not write their barcode may repeat one, which is why GuardaCodigoBarras is asked first.
    if (GuardaCodigoBarras(fila) && barrasArchivo_.contains(barras))
        RechazarFila(kBarrasEnArchivo, barras);
    // 8. Flags.
    ComprobarBandera(CampoFila(fila, "ES_PROPIO"), QStringLiteral("NS"), QStringLiteral("S"),
                     QStringLiteral("El valor del campo Producto Propio no es valido '%1'"));
    ComprobarBandera(CampoFila(fila, "TIPO"), QStringLiteral("KN"), QStringLiteral("N"),
                     QStringLiteral("El valor del campo Tipo no es valido '%1'"));
    ComprobarBandera(CampoFila(fila, "FACTURABLE"), QStringLiteral("NS"), QStringLiteral("S"),
                     QStringLiteral("El valor del campo Facturable no es valido '%1'"));
    ComprobarBandera(CampoFila(fila, "PESABLE"), QStringLiteral("NS"), QStringLiteral("N"),
                     QStringLiteral("El valor del campo Pesable no es valido '%1'"));
    ComprobarBandera(CampoFila(fila, "UTILIZA_EMPAQUE"), QStringLiteral("NS"), QStringLiteral("N"),
                     QStringLiteral("El valor del campo Utiliza Empaque no es valido '%1'"));
    // 9. The package unit.
    const datos::TField& empaque = CampoFila(fila, "CUE_CODIGO_EMPAQUE");
    // A package code of 0 counts as no package and is not looked up. Any other code must exist as
    // a unit, even if UTILIZA_EMPAQUE is N and the package will not be written.
    if (empaque.AsLargeInt() != 0 && !HayFilas(tr_, QStringLiteral("SELECT COUNT(*) FROM UNIDAD WHERE CODIGO=:CODIGO"),
                                               QStringLiteral("CODIGO"), empaque.Value()))
        RechazarFila(QStringLiteral("El Código del Empaque no esta creado en la base de datos '%1'"),
                     empaque.AsString());
    // 10. Prices.
    for (const auto& [campo, mensaje] :
         {std::pair{"PRECIO_UNITARIO", "1"}, {"PRECIO_UNITARIO1", "2"}, {"PRECIO_UNITARIO2", "3"}})
        if (CampoFila(fila, campo).AsFloat() < 0)
            RechazarFila(QStringLiteral("El valor del campo Precio de Venta %1 no es valido '%2'")
                             .arg(QLatin1String(mensaje), QStringLiteral("%1")),
                         TextoFila(fila, campo));
    // 11. More flags.
    ComprobarBandera(CampoFila(fila, "IVA_INCLUIDO"), QStringLiteral("NS"), QStringLiteral("N"),
                     QStringLiteral("El valor del campo IVA Incluido 1 no es valido '%1'"));
    ComprobarBandera(CampoFila(fila, "IVA_INCLUIDO1"), QStringLiteral("NS"), QStringLiteral("N"),
                     QStringLiteral("El valor del campo IVA Incluido 2 no es valido '%1'"));
    ComprobarBandera(CampoFila(fila, "IVA_INCLUIDO2"), QStringLiteral("NS"), QStringLiteral("N"),
                     QStringLiteral("El valor del campo IVA Incluido 3 no es valido '%1'"));
    ComprobarBandera(CampoFila(fila, "CONSUMO_INCLUIDO"), QStringLiteral("NS"), QStringLiteral("N"),
                     QStringLiteral("El valor del campo Consumo Incluido no es valido '%1'"));
    ComprobarBandera(CampoFila(fila, "CLASE_CONSUMO"), QStringLiteral("PV"), QString(),
                     QStringLiteral("El valor del campo Clase Consumo incluido no es valido '%1'"));
    ComprobarBandera(CampoFila(fila, "SUPERAR_DTOTRAN"), QStringLiteral("NS"), QStringLiteral("N"),
                     QStringLiteral("El valor del campo Superar Descuento Sugerido no es valido '%1'"));
    // 12. Accounts.
    ComprobarCuentas(fila, {{"CUENTA_IVA", "El valor del campo Cuenta Local IVA no es valido '%1'"},
                            {"CUENTA_CONSUMO", "El valor del campo Cuenta Local Consumo no es valido '%1'"},
                            {"CUENTA_IVA_NIIF", "El valor del campo Cuenta NIIF IVA no es valido '%1'"},
                            {"CUENTA_CONSUMO_NIIF", "El valor del campo Cuenta NIIF Consumo no es valido '%1'"}});
    // 13. The e-invoicing standard codes.
    ComprobarCodigosEstandar(tr_, fila);
    // 14.
    ComprobarBandera(CampoFila(fila, "EXCLUIDO"), QStringLiteral("NS"), QStringLiteral("N"),
                     QStringLiteral("El valor del campo excluido no es valido '%1'"));
}

// The base class binds the row's values first and the exclusion is applied on top; in the opposite
// order the rate would overwrite the null.
void TImportacionProductos::AsignarFila(fb::Query& q, const datos::TDataSet& fila, const QStringList& columnas) {
    TImportacionRegistros::AsignarFila(q, fila, columnas);
    SinTarifaExcluido(q, fila, columnas);
}

// Writes one accepted row, relying on the EXISTE value Comprobar left in it. It works on the
// importer's transaction and neither commits nor rolls back, so that remains with the caller.
// Failures from the database layer leave as ErrorEscrituraImportacion with the row's key in the
// message.
void TImportacionProductos::Grabar(const datos::TDataSet& fila) {
    const QString codigo = TextoFila(fila, "CODIGO");
    const QString subcodigo = TextoFila(fila, "SUBCODIGO");
    const int existe = CampoFila(fila, "EXISTE").AsInteger();
    if (existe == 0) {
        try {
            // Insercion() has to give the same query in both calls, since the values bound by the
            // first are executed by the second.
            AsignarFila(Insercion(), fila, kColumnasProducto);
            Insercion().ExecQuery();
            // The package goes to its own table, after the product it refers to, and only for new
            // products. It needs both the flag and a positive quantity: S with 12 adds one row,
            // while S with 0 or N with 12 stores the product alone. If this insert fails, the
            // product's insert has already run in the same transaction.
            if (TextoFila(fila, "UTILIZA_EMPAQUE") == u"S" && CampoFila(fila, "CUE_CANTIDAD_EMPAQUE").AsFloat() > 0)
                fb::Ejecutar(tr_,
                             QStringLiteral("INSERT INTO CANTIDADXUNIDAD_EMPAQUE(CUE_CODIGO_ARTICULO, "
                                            "CUE_SUBCODIGO, CUE_CODIGO_EMPAQUE, CUE_CANTIDAD_EMPAQUE)"
                                            "VALUES(:CODIGO_ARTICULO, :SUBCODIGO, :CODIGO_EMPAQUE, "
                                            ":CANTIDAD_EMPAQUE)"),
                             {{QStringLiteral("CODIGO_ARTICULO"), CampoFila(fila, "CODIGO").AsLargeInt()},
                              {QStringLiteral("SUBCODIGO"), CampoFila(fila, "SUBCODIGO").AsLargeInt()},
                              {QStringLiteral("CODIGO_EMPAQUE"), CampoFila(fila, "CUE_CODIGO_EMPAQUE").AsLargeInt()},
                              {QStringLiteral("CANTIDAD_EMPAQUE"),
                               Moneda::DesdeDouble(CampoFila(fila, "CUE_CANTIDAD_EMPAQUE").AsFloat()).AVariant()}});
        } catch (const plataforma::Error& e) {
            throw ErrorEscrituraImportacion(e.Mensaje() + QStringLiteral(" - El código ") + codigo +
                                            QStringLiteral(", subcódigo ") + subcodigo + QStringLiteral(" ya existe."));
        }
        return;
    }
    try {
        // The keys are called CAMPO1 and CAMPO2 instead of taking their column's name because
        // values are bound to parameters named after the columns. REFERENCIA, for instance, can be
        // a chosen column and the key at once, and :REFERENCIA would then stand for both.
        if (existe == 1)
            Actualizar(QStringLiteral("PRODUCTO"), QStringLiteral("WHERE Codigo= :CAMPO1\nAND SubCodigo= :CAMPO2"),
                       {{QStringLiteral("CAMPO1"), CampoFila(fila, "CODIGO").AsLargeInt()},
                        {QStringLiteral("CAMPO2"), CampoFila(fila, "SUBCODIGO").AsLargeInt()}},
                       fila);
        else if (existe == 2)
            Actualizar(QStringLiteral("PRODUCTO"), QStringLiteral("WHERE REFERENCIA= :CAMPO1"),
                       {{QStringLiteral("CAMPO1"), TextoFila(fila, "REFERENCIA")}}, fila);
        else
            Actualizar(QStringLiteral("PRODUCTO"), QStringLiteral("WHERE CODIGO_BARRAS= :CAMPO1"),
                       {{QStringLiteral("CAMPO1"), TextoFila(fila, "CODIGO_BARRAS").trimmed()}}, fila);
    } catch (const plataforma::Error&) {
        // The message identifies the row by code and subcode even when the reference or the
        // barcode was the key.
        throw ErrorEscrituraImportacion(QStringLiteral("No fue posible actualizar el artículo con código ") + codigo +
                                        QStringLiteral(", subcódigo ") + subcodigo);
    }
}

// ---- Services ------------------------------------------------------------------------------------

QString TImportacionServicios::SentenciaInsercion() const {
    return SentenciaInsercionImportacion("SERVICIO", kColumnasServicio);
}

// Follows the same order as the product version. There is no AfterPost because the service checks
// remember nothing from one row to the next.
void TImportacionServicios::Preparar(datos::TClientDataSet& cds) {
    DefinirCamposImportacion(cds, DisenoImportacionServicios());
    cds.CreateDataSet();
    cds.AddIndex(QStringLiteral("IxServicio"), QStringLiteral("CODIGO"), datos::ixUnique);
    cds.OnNewRecord = NuevaFilaImportacion;
    cds.BeforePost = [this](datos::TDataSet& ds) { Comprobar(ds); };
}

// A service has a single key, its code, so Opciones.Llave is not consulted and EXISTE can only
// become 0 or 1.
void TImportacionServicios::Comprobar(datos::TDataSet& fila) {
    const bool actualizar = Opciones.Actualizar;
    const QString codigo = TextoFila(fila, "CODIGO");
    datos::TField& existe = CampoFila(fila, "EXISTE");
    existe.SetAsInteger(0);
    // A code that is not an integer is refused as the file is read.
    if (!codigo.isEmpty() && HayFilas(tr_, QStringLiteral("SELECT COUNT(*) FROM SERVICIO WHERE CODIGO =:CODIGO"),
                                      QStringLiteral("CODIGO"), CampoFila(fila, "CODIGO").Value())) {
        // When only adding, a code already in the table refuses the row; when updating, the same
        // match is what allows the update.
        if (!actualizar)
            RechazarFila(QStringLiteral("El Servicio ya se encuentra creado en la base de datos '%1'"), codigo);
        existe.SetAsInteger(1);
    }
    // A blank code is refused only for updates, where there would be nothing to match; when
    // adding, this check lets it through. As with products, a code that is present but unknown
    // becomes an insert.
    if (actualizar && codigo.isEmpty())
        throw plataforma::Error(QStringLiteral("Para realizar la actualización de servicios el campo Código debe tener "
                                               "un valor'%1 %2'")
                                    .arg(codigo, codigo));
    // Required for updates too, although the name is not among the columns offered for update.
    if (TextoFila(fila, "NOMBRE").isEmpty())
        RechazarFila(QStringLiteral("El valor del campo Nombre no puede ser vacio '%1'"), QString());
    // Zero is an accepted price; only negative values are refused.
    if (CampoFila(fila, "PRECIO_UNITARIO").AsFloat() < 0)
        RechazarFila(QStringLiteral("El valor del campo Precio de Venta no es valido '%1'"),
                     TextoFila(fila, "PRECIO_UNITARIO"));
    ComprobarBandera(CampoFila(fila, "IVA_INCLUIDO"), QStringLiteral("NS"), QStringLiteral("N"),
                     QStringLiteral("El valor del campo IVA Incluido no es valido '%1'"));
    ComprobarCuentas(fila, {{"CUENTA_VENTA", "El valor del campo Cuenta Local Ventas no es valido '%1'"},
                            {"CUENTA_DESCUENTO", "El valor del campo Cuenta Local Descuento no es valido '%1'"},
                            {"CUENTA_IVA", "El valor del campo Cuenta Local IVA no es valido '%1'"},
                            {"CUENTA_VENTA_NIIF", "El valor del campo Cuenta NIIF Ventas no es valido '%1'"},
                            {"CUENTA_DESCUENTO_NIIF", "El valor del campo Cuenta NIIF Descuento no es valido '%1'"},
                            {"CUENTA_IVA_NIIF", "El valor del campo Cuenta NIIF IVA no es valido '%1'"}});
    ComprobarCodigosEstandar(tr_, fila);
    ComprobarBandera(CampoFila(fila, "EXCLUIDO"), QStringLiteral("NS"), QStringLiteral("N"),
                     QStringLiteral("El valor del campo excluido no es valido '%1'"));
}

// Same order as for products: ordinary values first, then the null rate for an excluded service.
void TImportacionServicios::AsignarFila(fb::Query& q, const datos::TDataSet& fila, const QStringList& columnas) {
    TImportacionRegistros::AsignarFila(q, fila, columnas);
    SinTarifaExcluido(q, fila, columnas);
}

void TImportacionServicios::Grabar(const datos::TDataSet& fila) {
    const QString codigo = TextoFila(fila, "CODIGO");
    if (CampoFila(fila, "EXISTE").AsInteger() == 0) {
        try {
            // The list must be the one SentenciaInsercion built the statement from, so that each
            // of its parameters receives a value.
            AsignarFila(Insercion(), fila, kColumnasServicio);
            Insercion().ExecQuery();
        } catch (const plataforma::Error& e) {
            throw ErrorEscrituraImportacion(e.Mensaje() + QStringLiteral(" - El código ") + codigo +
                                            QStringLiteral(" ya existe."));
        }
        return;
    }
    try {
        // Reached only with EXISTE different from 0, which for services means the code was found
        // in the table.
        Actualizar(QStringLiteral("SERVICIO"), QStringLiteral("WHERE Codigo= :CAMPO1"),
                   {{QStringLiteral("CAMPO1"), CampoFila(fila, "CODIGO").AsLargeInt()}}, fila);
    } catch (const plataforma::Error&) {
        throw ErrorEscrituraImportacion(QStringLiteral("No fue posible actualizar el servicio con código ") + codigo);
    }
}

// ---- Classifications -----------------------------------------------------------------------------

TImportacionClasificacion::TImportacionClasificacion(fb::Transaction& tr)
    : TImportacionRegistros(tr),
      estructura_(TEstructuraClasificacion::Leer(tr)) {}

QString TImportacionClasificacion::SentenciaInsercion() const {
    return SentenciaInsercionImportacion("CLASIFICACION", kColumnasClasificacion);
}

// Here the index does more than prevent repeated codes: it also sets the order in which Grabar
// receives the rows.
void TImportacionClasificacion::Preparar(datos::TClientDataSet& cds) {
    DefinirCamposImportacion(cds, DisenoImportacionClasificacion());
    cds.CreateDataSet();
    cds.AddIndex(QStringLiteral("IxClasificacion"), QStringLiteral("CODIGO"), datos::ixUnique);
    // Makes the index the active order, so it has to be added first. Codes are compared as text
    // and a prefix sorts before anything longer, so 01 comes before 0101 and a parent is reached
    // before its children. Without this order, a file listing children first would fail the parent
    // check in Grabar.
    cds.SetIndexName(QStringLiteral("IxClasificacion"));
    cds.OnNewRecord = NuevaFilaImportacion;
    cds.BeforePost = [this](datos::TDataSet& ds) { Comprobar(ds); };
}

// Works from the code alone: whether it exists, whether its length is possible, and whether it
// fits a level of estructura_, the structure read from the database when the importer was
// constructed. EXISTE ends up as 0 or 1.
void TImportacionClasificacion::Comprobar(datos::TDataSet& fila) {
    const bool actualizar = Opciones.Actualizar;
    const QString codigo = TextoFila(fila, "CODIGO");
    datos::TField& existe = CampoFila(fila, "EXISTE");
    // 1.
    // A code longer than the table's column is not stored (and not looked up).
    existe.SetAsInteger(
        !codigo.isEmpty() && codigo.size() <= kLargoCodigoClasificacion && ExisteClasificacion(tr_, codigo) ? 1 : 0);
    // 2.
    if (!actualizar) {
        if (existe.AsInteger() == 1)
            RechazarFila(QStringLiteral("El codigo ya es utilizado por otra clasificación '%1'"), codigo);
        // A blank code always has EXISTE 0, so it passes the check above and is caught here.
        if (codigo.isEmpty())
            RechazarFila(QStringLiteral("El valor del campo código es obligatorio. No debe estar vacio '%1'"), codigo);
        // The description is demanded only when adding, unlike the product and service names,
        // which are also demanded for updates.
        if (TextoFila(fila, "DESCRIPCION").isEmpty())
            throw plataforma::Error(QStringLiteral("El nombre de la clasificación es un dato obligatorio."));
    }
    // 3. The length, then the level widths of the structure.
    const QString nivelNoValido = QStringLiteral(
        "El código de la clasificación '%1' no referencia a un nivel valido de la estructura actual. Verifique o "
        "modifique el código de clasificación.");
    // The limit depends on the mode. An update is measured against the total length of the current
    // structure, so if that were 8, a code of 10 characters would be refused here.
    if (actualizar && codigo.size() > estructura_.Longitud())
        RechazarFila(nivelNoValido, codigo);
    // When adding, the limit is the column's width. A code of 41 characters was not looked up
    // above, so it arrives with EXISTE 0 and is refused here, with its description to help find
    // the row. Thrown directly because the message carries two values.
    if (!actualizar && codigo.size() > kLargoCodigoClasificacion)
        throw plataforma::Error(QStringLiteral("El código de la clasificación '%1'  '%2' es invalido. El código no "
                                               "puede exceder mas de 40 caracteres.")
                                    .arg(codigo, TextoFila(fila, "DESCRIPCION")));
    // 4. Digits only.
    if (!SoloDigitosImportacion(codigo))
        RechazarFila(QStringLiteral("El código de la clasificación '%1' no es valido. "), codigo);
    // Being short enough is not sufficient: the code must end exactly where a level ends, and 0
    // means that no level fits. With levels of two digits each, 01 and 0101 would fit while 010
    // would not. This applies to both adding and updating.
    if (estructura_.NivelDeCodigo(codigo) == 0)
        RechazarFila(nivelNoValido, codigo);
    // 5.
    if (CampoFila(fila, "TARIFA_IVA").AsFloat() < 0)
        RechazarFila(QStringLiteral("El valor del campo TARIFA IVA no es valido '%1'"), TextoFila(fila, "TARIFA_IVA"));
    // 6. Every account, digits only.
    static constexpr std::pair<const char*, const char*> kCuentas[] = {
        {"CUENTA_VENTA", "CUENTA VENTA"},
        {"CUENTA_VENTA_NIIF", "CUENTA VENTA NIIF"},
        {"CUENTA_DESCUENTO", "CUENTA DESCUENTO"},
        {"CUENTA_DESCUENTO_NIIF", "CUENTA DESCUENTO NIIF"},
        {"CUENTA_IVA", "CUENTA IVA"},
        {"CUENTA_IVA_NIIF", "CUENTA IVA NIIF"},
        {"CUENTA_CONSUMO", "CUENTA CONSUMO"},
        {"CUENTA_CONSUMO_NIIF", "CUENTA CONSUMO NIIF"},
        {"CUENTA_DEVOLUCION", "CUENTA DEVOLUCION"},
        {"CUENTA_DEVOLUCION_NIIF", "CUENTA DEVOLUCION NIIF"},
    };
    // These accounts are tested with SoloDigitosImportacion, not with the EsNumeroImportacion test
    // that ComprobarCuentas applies to products and services.
    for (const auto& [campo, nombre] : kCuentas) {
        const QString valor = TextoFila(fila, campo);
        // The message is filled in two stages. The two-argument arg puts the account's name in %1
        // and a literal %1 in place of %2, in one pass, so the inserted mark is not replaced. For
        // CUENTA IVA that leaves "El valor del campo CUENTA IVA no es valido '%1'", ready for
        // RechazarFila to add the value.
        if (!SoloDigitosImportacion(valor))
            RechazarFila(QStringLiteral("El valor del campo %1 no es valido '%2'")
                             .arg(QLatin1String(nombre), QStringLiteral("%1")),
                         valor);
    }
}

// Inserts or updates according to EXISTE, as the other importers do, but a new classification must
// also have its parent in the table.
void TImportacionClasificacion::Grabar(const datos::TDataSet& fila) {
    const QString codigo = TextoFila(fila, "CODIGO");
    if (CampoFila(fila, "EXISTE").AsInteger() == 0) {
        try {
            // Its parent comes earlier in the code order, so it is written
            // already when the file holds it.
            const QString padre = estructura_.CodigoPadre(codigo);
            // The lookup uses the same transaction as the inserts, so it sees a parent written
            // moments earlier from this file. An empty parent code means a top-level
            // classification, which needs none. The error is thrown inside the try so that it
            // leaves as ErrorEscrituraImportacion, like a failed insert.
            if (!padre.isEmpty() && !ExisteClasificacion(tr_, padre))
                throw plataforma::Error(
                    QStringLiteral("La clasificación padre %1 no esta creada en la base de datos").arg(padre));
            fb::Query& q = Insercion();
            // Sets a parameter for every column on every row, either null or the row's value, so
            // nothing from a previous row can remain bound. The null columns are tested first, so
            // the row is never asked for those fields.
            for (const QString& c : kColumnasClasificacion) {
                if (kClasificacionNulas.contains(c))
                    q.ParamByName(c).SetNull();
                else
                    AsignarParametroImportacion(q.ParamByName(c), fila.FieldByName(c));
            }
            q.ExecQuery();
        } catch (const plataforma::Error& e) {
            throw ErrorEscrituraImportacion(e.Mensaje() + QStringLiteral(" - La clasificación con codigo  ") + codigo +
                                            QStringLiteral(" ya existe."));
        }
        return;
    }
    try {
        // The key can use :CODIGO here without clashing with a column value, because CODIGO is not
        // among the columns offered in kCasillasClasificacion. Offering it would require a
        // separate key name, as the product and service updates have.
        Actualizar(QStringLiteral("CLASIFICACION"), QStringLiteral("WHERE CODIGO =:CODIGO"),
                   {{QStringLiteral("CODIGO"), codigo}}, fila);
    } catch (const plataforma::Error&) {
        throw ErrorEscrituraImportacion(QStringLiteral("No fue posible actualizar la clasificación con el codigo ") +
                                        codigo);
    }
}
