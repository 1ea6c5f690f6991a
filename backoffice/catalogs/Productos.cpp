/*
 * Holds the data work behind the product catalog: preparing and checking products, filling in
 * classification defaults, searching, reading typed numbers, and keeping a product's package unit
 * and a kit's inputs. The package and kit classes each pair a client dataset with hand-written
 * SQL, so an edit lives in memory until its statement runs in the transaction they were given.
 * TCandidatosKit is different: it inserts the marked products in a transaction of its own and
 * commits it. The kit's list has to be opened again to include them.
 */
#include "backoffice/catalogs/Productos.h"

#include <cmath>

namespace {

// The names must match the :CODIGO and :SUBCODIGO markers of the statements this map is passed to.
QVariantMap Clave(const QVariant& codigo, const QVariant& subcodigo) {
    return {{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("SUBCODIGO"), subcodigo}};
}

// A value of blanks counts as empty, which covers text padded by a CHAR column.
bool Vacio(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// Fifteen significant digits hide binary rounding, so 0.1 is written as "0.1". The decimal sign is
// a point, and from 1e+15 on the result has an exponent.
QString Numero(double v) { return QString::number(v, 'g', 15); }

}  // namespace

// ---- The list's creation ---------------------------------------------------------------------

const QStringList& SentenciasNulosProducto() {
    // Each statement touches only rows where its column is null, so values already set are kept
    // and a second run finds nothing to change.
    static const QStringList sentencias = {
        QStringLiteral("update producto p set p.iva_incluido='N' where p.iva_incluido is null"),
        QStringLiteral("update producto p set p.consumo_incluido ='S' where p.consumo_incluido is null"),
        QStringLiteral("update producto p set p.clase_consumo='V' where p.clase_consumo is null"),
        QStringLiteral("update producto p set p.valor_consumo=0 where p.valor_consumo is null"),
        QStringLiteral("update producto p set p.facturable='S' where p.facturable is null"),
        QStringLiteral("update producto p set p.pesable='N' where p.pesable is null"),
    };
    return sentencias;
}

// Nothing is committed here, so the repairs last only if the caller commits.
void RepararNulosProducto(fb::Transaction& tr) {
    for (const QString& sql : SentenciasNulosProducto())
        tr.DB().ExecuteImmediate(tr, sql);
}

QString PrerrequisitosProductos(fb::Transaction& tr) {
    const bool clasificaciones =
        fb::Valor(tr, QStringLiteral("SELECT COUNT(*) REGISTROS FROM CLASIFICACION"), {}).toInt() > 0;
    const bool unidades = fb::Valor(tr, QStringLiteral("SELECT COUNT(*) REGISTROS FROM UNIDAD"), {}).toInt() > 0;
    // The case where both are missing is tested first; otherwise the message about classifications
    // alone would hide the lack of units. An empty result means products can be created.
    if (!clasificaciones && !unidades)
        return kSinClasificacionesNiUnidades;
    if (!clasificaciones)
        return kSinClasificaciones;
    if (!unidades)
        return kSinUnidades;
    return {};
}

int MovimientosProducto(fb::Transaction& tr, const QVariant& codigo, const QVariant& subcodigo) {
    return fb::Contar(tr,
                      QStringLiteral("SELECT COUNT(*) REGISTROS FROM TRANSACCIONES_INVENTARIO "
                                     "WHERE CODIGO =:CODIGO AND SUBCODIGO =:SUBCODIGO"),
                      Clave(codigo, subcodigo));
}

int BorrarSaldosProducto(fb::Transaction& tr, const QVariant& codigo, const QVariant& subcodigo) {
    return fb::Ejecutar(tr,
                        QStringLiteral("DELETE FROM SALDOS_INVENTARIO WHERE CODIGO =:CODIGO AND SUBCODIGO =:SUBCODIGO"),
                        Clave(codigo, subcodigo));
}

QVariant ArticuloConCodigoBarras(fb::Transaction& tr, const QString& barras, const QVariant& codigo,
                                 const QVariant& subcodigo) {
    // The product's own key is excluded, so keeping its barcode is not reported as a duplicate.
    // Both key parts should have values, because SQL comparisons with null are neither true nor
    // false and can leave a row out.
    QVariantMap p = Clave(codigo, subcodigo);
    p.insert(QStringLiteral("CODIGO_BARRAS"), barras.trimmed());
    return fb::Valor(tr,
                     QStringLiteral("SELECT NOMBRE, REFERENCIA, CODIGO_BARRAS FROM PRODUCTO "
                                    "WHERE CODIGO_BARRAS =:CODIGO_BARRAS "
                                    "AND NOT(CODIGO =:CODIGO AND SUBCODIGO =:SUBCODIGO)"),
                     p);
}

TDefectosClasificacion LeerDefectosClasificacion(fb::Transaction& tr, const QString& clasificacion) {
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT TARIFA_IVA, CUENTA_IVA, CUENTA_CONSUMO, CUENTA_IVA_NIIF, CUENTA_CONSUMO_NIIF "
                               "FROM CLASIFICACION WHERE CODIGO=:CLASIFICACION"));
    q.ParamByName(QStringLiteral("CLASIFICACION")) = clasificacion;
    q.ExecQuery();
    TDefectosClasificacion d;
    // An unknown classification returns with existe unset, which makes
    // AplicarDefectosClasificacion do nothing.
    if (q.Eof())
        return d;
    d.existe = true;
    d.tarifa = q.FieldAt(0).AsVariant();
    // Columns 1 to 4 go to accounts 0 to 3. AplicarDefectosClasificacion writes account i into the
    // field named by kCuentasProducto[i], so the order of this SELECT and of that list must change
    // together.
    for (int i = 0; i < 4; ++i)
        d.cuentas[size_t(i)] = q.FieldAt(i + 1).AsVariant();
    return d;
}

void AplicarDefectosClasificacion(datos::TDataSet& producto, const TDefectosClasificacion& defectos) {
    if (!defectos.existe)
        return;
    // The rate and the accounts follow different rules. A null rate or a rate such as 19 is
    // replaced by the classification's rate, while an account is replaced only when it is blank.
    datos::TField& tarifa = producto.FieldByName(QStringLiteral("TARIFA_IVA"));
    // A rate of exactly 0 was chosen on purpose (an exempt product).
    if (tarifa.IsNull() || tarifa.AsFloat() != 0)
        tarifa.SetValue(defectos.tarifa);
    for (size_t i = 0; i < kCuentasProducto.size(); ++i) {
        datos::TField& cuenta = producto.FieldByName(QLatin1String(kCuentasProducto[i]));
        if (Vacio(cuenta.Value()))
            cuenta.SetValue(defectos.cuentas[i]);
    }
}

std::vector<TNodoClasificacion> LeerArbolClasificaciones(fb::Transaction& tr) {
    // The left join keeps classifications without a parent, whose third value is then empty. Rows
    // come in order of code, not of depth, so a parent may arrive after its child and the tree
    // cannot be built by assuming parents first.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT C.CODIGO, C.DESCRIPCION, S.PADRE FROM CLASIFICACION C LEFT JOIN "
                               "SUBCLASIFICACIONES S ON (S.CLASIFICACION = C.CODIGO) ORDER BY C.CODIGO"));
    q.ExecQuery();
    std::vector<TNodoClasificacion> nodos;
    for (; !q.Eof(); q.Next())
        nodos.push_back(
            {q.FieldAt(0).AsString().trimmed(), q.FieldAt(1).AsString().trimmed(), q.FieldAt(2).AsString().trimmed()});
    return nodos;
}

// Replaces the photo in the row about to be written with the one stored in the database, so the
// row's own FOTO value is not used. Without a previous row there is no stored photo and the field
// becomes null. A table without a FOTO field is left alone.
void ConservarFoto(TTablaBD& tabla, std::vector<QVariant>& fila, const std::vector<QVariant>* anterior) {
    const int foto = tabla.IndiceCampo(QStringLiteral("FOTO"));
    if (foto < 0)
        return;
    if (!anterior) {
        fila[size_t(foto)] = QVariant();
        return;
    }
    // The photo is looked up by the previous key, because a product whose code is being changed is
    // still stored under the old one. This must therefore run before the new key is written.
    const auto viejo = [&](const char* campo) { return (*anterior)[size_t(tabla.IndiceCampo(QLatin1String(campo)))]; };
    fila[size_t(foto)] =
        Valor(tabla.Transaccion(),
              QStringLiteral("SELECT FOTO FROM PRODUCTO WHERE CODIGO =:CODIGO AND SUBCODIGO =:SUBCODIGO"),
              Clave(viejo("CODIGO"), viejo("SUBCODIGO")));
}

// Finds the first visible row whose field starts with the text, or -1. The rows must already be
// sorted ascending by that field in QString's order, by character code, because the search is
// binary.
int BuscarInicio(const datos::TDataSet& ds, const QString& campo, const QString& texto) {
    const int c = ds.IndiceCampo(campo);
    const int filas = ds.Active() ? ds.FilasVisibles() : 0;
    if (c < 0 || texto.isEmpty() || filas == 0)
        return -1;
    // Capitals sort before small letters, so text typed in small letters can land past rows in
    // capitals. With ARROZ, AZUCAR and CAFE, "az" ends at 3, past the last row; the second pass
    // searches "AZ" and stops at row 1, AZUCAR.
    for (const QString& buscado : {texto, texto.toUpper()}) {
        int desde = 0, hasta = filas;
        while (desde < hasta) {
            // Rows before desde are below the text and rows from hasta on are not; each step keeps
            // that true while the gap shrinks. Halving the difference avoids overflowing the sum
            // of both ends.
            const int medio = desde + (hasta - desde) / 2;
            if (ds.ValorVisible(medio, c).toString() < buscado)
                desde = medio + 1;
            else
                hasta = medio;
        }
        // The search yields only the place where the text would be inserted, so the row there must
        // still be checked for the prefix. A position equal to filas means every row sorts below
        // the text.
        if (desde < filas && ds.ValorVisible(desde, c).toString().startsWith(texto, Qt::CaseInsensitive))
            return desde;
    }
    return -1;
}

const QStringList& SimbologiasCodigoBarras() {
    // TextosSimbologias builds its texts from this list in the same order, so a position in one is
    // the same symbology in the other.
    static const QStringList valores = {
        QStringLiteral("bcCode_2_5_interleaved"),
        QStringLiteral("bcCode_2_5_industrial"),
        QStringLiteral("bcCode_2_5_matrix"),
        QStringLiteral("bcCode39"),
        QStringLiteral("bcCode39Extended"),
        QStringLiteral("bcCode128A"),
        QStringLiteral("bcCode128B"),
        QStringLiteral("bcCode128C"),
        QStringLiteral("bcCode93"),
        QStringLiteral("bcCode93Extended"),
        QStringLiteral("bcCodeMSI"),
        QStringLiteral("bcCodePostNet"),
        QStringLiteral("bcCodeCodabar"),
        QStringLiteral("bcCodeEAN8"),
        QStringLiteral("bcCodeEAN13"),
        QStringLiteral("bcCodeUPC_A"),
        QStringLiteral("bcCodeUPC_E0"),
        QStringLiteral("bcCodeUPC_E1"),
        QStringLiteral("bcCodeUPC_Supp2"),
        QStringLiteral("bcCodeUPC_Supp5"),
        QStringLiteral("bcCodeEAN128A"),
        QStringLiteral("bcCodeEAN128B"),
        QStringLiteral("bcCodeEAN128C"),
    };
    return valores;
}

QStringList TextosSimbologias() {
    QStringList textos;
    for (const QString& v : SimbologiasCodigoBarras())
        textos << v.mid(2);
    return textos;
}

QString TituloImpuestoConsumo(const QString& clase) {
    // Only "P" means a percentage; anything else, including an empty class and the "V" that
    // RepararNulosProducto fills in, is a fixed value.
    return clase.trimmed() == u"P" ? QStringLiteral("Porcentaje impuesto consumo")
                                   : QStringLiteral("Valor impuesto consumo");
}

// ---- Numeric entries -------------------------------------------------------------------------

std::optional<double> LeerNumero(const QString& texto) {
    QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A comma or a point serves as the decimal sign, so "1,5" gives 1.5. Thousands separators are
    // not accepted: "1.234,5" becomes "1.234.5" and is no number.
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Qt also converts words such as "inf" and "nan", so a successful conversion is not enough and
    // the value must be finite too.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Returns the text to put in the entry and the message to show, if there is one. Text that is no
// number and zero both give "1" with a message, while a negative quantity gives "1" silently. A
// fraction such as "0,5" is kept as "0.5".
TLecturaNumerica LeerCantidadInsumo(const QString& texto) {
    const auto v = LeerNumero(texto);
    if (!v)
        return {QStringLiteral("1"), kSoloNumerosEn};
    if (*v == 0)
        return {QStringLiteral("1"), kCantidadInsumoCero};
    if (*v < 0)
        return {QStringLiteral("1"), {}};
    return {Numero(*v), {}};
}

// Works like LeerCantidadInsumo except below zero: "-3" gives a price of "0" without a message,
// while a typed "0" gives "1" with one.
TLecturaNumerica LeerPrecioInsumo(const QString& texto) {
    const auto v = LeerNumero(texto);
    if (!v)
        return {QStringLiteral("1"), kSoloNumerosEn};
    if (*v == 0)
        return {QStringLiteral("1"), kPrecioInsumoCero};
    if (*v < 0)
        return {QStringLiteral("0"), {}};
    return {Numero(*v), {}};
}

// ---- The package unit ------------------------------------------------------------------------

TEmpaqueProducto::TEmpaqueProducto(fb::Transaction& tr) : tr_(tr) {
    // Defined now, so editors can be bound before the first read.
    cds_.AddField(QStringLiteral("CUE_CODIGO_ARTICULO"), datos::ftInteger);
    cds_.AddField(QStringLiteral("CUE_SUBCODIGO"), datos::ftInteger);
    cds_.AddField(QStringLiteral("CUE_CODIGO_EMPAQUE"), datos::ftInteger);
    cds_.AddField(QStringLiteral("CUE_CANTIDAD_EMPAQUE"), datos::ftFloat);
}

// Leaves the dataset ready to type into in both cases: on the stored row in edit state, or on a
// new row that already carries the product's key. The key is remembered because Eliminar and
// Descartar reopen with it.
void TEmpaqueProducto::Abrir(const QVariant& codigo, const QVariant& subcodigo) {
    codigo_ = codigo;
    subcodigo_ = subcodigo;
    cds_.Close();
    fb::Query q(tr_.DB(), tr_,
                QStringLiteral("SELECT CUE_CODIGO_ARTICULO, CUE_SUBCODIGO, CUE_CODIGO_EMPAQUE, CUE_CANTIDAD_EMPAQUE "
                               "FROM CANTIDADXUNIDAD_EMPAQUE WHERE CUE_CODIGO_ARTICULO =:CODIGO AND "
                               "CUE_SUBCODIGO =:SUBCODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")) = codigo;
    q.ParamByName(QStringLiteral("SUBCODIGO")) = subcodigo;
    q.ExecQuery();
    cds_.CargarConsulta(q);
    // Decides between UPDATE and INSERT in Grabar, so it must reflect what is in the table and not
    // what has been typed.
    guardado_ = cds_.RecordCount() > 0;
    if (guardado_) {
        cds_.First();
        cds_.Edit();
    } else {
        cds_.Append();
        cds_.FieldByName(QStringLiteral("CUE_CODIGO_ARTICULO")).SetValue(codigo);
        cds_.FieldByName(QStringLiteral("CUE_SUBCODIGO")).SetValue(subcodigo);
    }
}

void TEmpaqueProducto::Grabar(const QVariant& codigo, const QVariant& subcodigo) {
    // A dataset that was never opened or has no edit in progress has nothing to write.
    if (!cds_.Active() || (cds_.State() != datos::dsEdit && cds_.State() != datos::dsInsert))
        return;
    datos::TField& empaque = cds_.FieldByName(QStringLiteral("CUE_CODIGO_EMPAQUE"));
    // Without a package code there is no row to store, so a product with no package is saved
    // without one.
    if (empaque.IsNull())
        return;
    fb::Query q(tr_.DB(), tr_,
                guardado_ ? QStringLiteral("UPDATE CANTIDADXUNIDAD_EMPAQUE SET CUE_CODIGO_ARTICULO =:CODIGO, "
                                           "CUE_SUBCODIGO =:SUBCODIGO, CUE_CODIGO_EMPAQUE =:EMPAQUE, "
                                           "CUE_CANTIDAD_EMPAQUE =:CANTIDAD WHERE CUE_CODIGO_ARTICULO =:OLD_CODIGO "
                                           "AND CUE_SUBCODIGO =:OLD_SUBCODIGO AND CUE_CODIGO_EMPAQUE =:OLD_EMPAQUE")
                          : QStringLiteral("INSERT INTO CANTIDADXUNIDAD_EMPAQUE (CUE_CODIGO_ARTICULO, CUE_SUBCODIGO, "
                                           "CUE_CODIGO_EMPAQUE, CUE_CANTIDAD_EMPAQUE) VALUES (:CODIGO, :SUBCODIGO, "
                                           ":EMPAQUE, :CANTIDAD)"));
    // The product's key as it is now: a product whose key changed keeps its
    // package.
    codigo_ = codigo;
    subcodigo_ = subcodigo;
    q.ParamByName(QStringLiteral("CODIGO")) = codigo_;
    q.ParamByName(QStringLiteral("SUBCODIGO")) = subcodigo_;
    q.ParamByName(QStringLiteral("EMPAQUE")) = empaque.Value();
    q.ParamByName(QStringLiteral("CANTIDAD")) = cds_.FieldByName(QStringLiteral("CUE_CANTIDAD_EMPAQUE")).Value();
    if (guardado_) {
        // The old values locate the row as it was read. If package 3 was changed to 5, the UPDATE
        // looks for 3 and writes 5; searching by the new value would find no row. They are taken
        // before Post, which ends the edit.
        q.ParamByName(QStringLiteral("OLD_CODIGO")) =
            cds_.FieldByName(QStringLiteral("CUE_CODIGO_ARTICULO")).OldValue();
        q.ParamByName(QStringLiteral("OLD_SUBCODIGO")) = cds_.FieldByName(QStringLiteral("CUE_SUBCODIGO")).OldValue();
        q.ParamByName(QStringLiteral("OLD_EMPAQUE")) = empaque.OldValue();
    }
    q.ExecQuery();
    // The dataset receives the key just written, so its next old values match the table.
    cds_.FieldByName(QStringLiteral("CUE_CODIGO_ARTICULO")).SetValue(codigo_);
    cds_.FieldByName(QStringLiteral("CUE_SUBCODIGO")).SetValue(subcodigo_);
    // Posted only after the statement succeeded: on an error the typed values are still being
    // edited and guardado_ keeps its earlier value.
    cds_.Post();
    guardado_ = true;
}

// Removes whatever package the product has, since the DELETE uses only the product's key.
// Reopening then finds no row and leaves an empty one ready for a new package.
void TEmpaqueProducto::Eliminar() {
    if (cds_.Active() && cds_.State() != datos::dsBrowse)
        cds_.Cancel();
    fb::Ejecutar(tr_,
                 QStringLiteral("DELETE FROM CANTIDADXUNIDAD_EMPAQUE WHERE CUE_CODIGO_ARTICULO =:CODIGO AND "
                                "CUE_SUBCODIGO =:SUBCODIGO"),
                 Clave(codigo_, subcodigo_));
    Abrir(codigo_, subcodigo_);
}

// Reads the row again, which drops whatever was typed since the last read or save. Before the
// first Abrir there is no key to read by, so nothing happens.
void TEmpaqueProducto::Descartar() {
    if (cds_.Active())
        Abrir(codigo_, subcodigo_);
}

// ---- Kit inputs ------------------------------------------------------------------------------

TInsumosKit::TInsumosKit(fb::Transaction& tr) : tr_(tr) {
    // Inserting through this dataset is refused; inputs are added by
    // TCandidatosKit::InsertarMarcados. The hooks below capture this object's address, so it must
    // not be copied or moved while they are in use.
    cds_.BeforeInsert = [](datos::TDataSet&) { datos::Abort(); };
    // Written before the row is kept: a refusal leaves it as it was.
    cds_.BeforePost = [this](datos::TDataSet&) { Escribir(); };
    // The row is deleted from the table first, so if that fails the exception stops the dataset
    // from dropping it.
    cds_.BeforeDelete = [this](datos::TDataSet&) { Borrar(); };
}

void TInsumosKit::Abrir(const QVariant& codigoKit, const QVariant& subcodigoKit) {
    cds_.Close();
    // The inner join brings in each input's name and reference, so an input without a matching
    // product is not listed. VR_TOTAL is computed by the query and is not a column of
    // KIT_PLANTILLA.
    fb::Query q(tr_.DB(), tr_,
                QStringLiteral("SELECT KIP.CODIGO_KIT, KIP.SUBCODIGO_KIT, KIP.CODIGO_CONCEPTO, KIP.SUBCODIGO, "
                               "KIP.CLASE, KIP.CANTIDAD, KIP.VALOR, (KIP.CANTIDAD * KIP.VALOR) VR_TOTAL, PRO.NOMBRE, "
                               "PRO.REFERENCIA FROM KIT_PLANTILLA KIP INNER JOIN PRODUCTO PRO ON(KIP.CODIGO_CONCEPTO "
                               "=  PRO.CODIGO  AND KIP.SUBCODIGO = PRO.SUBCODIGO) WHERE KIP.CODIGO_KIT =:CODIGO AND "
                               "KIP.SUBCODIGO_KIT =:SUBCODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")) = codigoKit;
    q.ParamByName(QStringLiteral("SUBCODIGO")) = subcodigoKit;
    q.ExecQuery();
    // Taken before the load, because the load creates the fields. The read-only marks and the
    // TOTAL aggregate are set only the first time, so reopening does not define the aggregate
    // twice. CANTIDAD and VALOR stay editable.
    const bool primera = cds_.FieldCount() == 0;
    cds_.CargarConsulta(q);
    if (primera) {
        for (const char* campo : {"CODIGO_KIT", "SUBCODIGO_KIT", "CODIGO_CONCEPTO", "SUBCODIGO", "CLASE", "VR_TOTAL",
                                  "NOMBRE", "REFERENCIA"})
            cds_.FieldByName(QLatin1String(campo)).SetReadOnly(true);
        cds_.AddAggregate(QStringLiteral("TOTAL"), QStringLiteral("SUM(VR_TOTAL)"));
    }
    cds_.First();
}

// Posting triggers Escribir, so an edit left open reaches the database here and a database error
// is raised to the caller.
void TInsumosKit::GrabarPendiente() {
    if (cds_.Active() && cds_.State() == datos::dsEdit)
        cds_.Post();
}

void TInsumosKit::Cancelar() {
    if (cds_.Active() && cds_.State() != datos::dsBrowse)
        cds_.Cancel();
}

double TInsumosKit::Total() const {
    // The sum runs over the VR_TOTAL held in the rows, which is why Escribir has to refresh it
    // after each change.
    return cds_.Active() ? cds_.AggregateByName(QStringLiteral("TOTAL")).AsFloat() : 0;
}

// Runs inside Post. It corrects the values in the dataset itself before binding them, so the row
// kept in memory and the row in the table hold the same numbers. An exception from the UPDATE
// stops the Post.
void TInsumosKit::Escribir() {
    const auto campo = [this](const char* nombre) -> datos::TField& { return cds_.FieldByName(QLatin1String(nombre)); };
    datos::TField& cantidad = campo("CANTIDAD");
    datos::TField& valor = campo("VALOR");
    // A negative quantity counts one, a negative price nothing.
    if (cantidad.IsNull() || cantidad.AsFloat() <= 0)
        cantidad.SetAsFloat(1);
    if (valor.IsNull() || valor.AsFloat() < 0)
        valor.SetAsFloat(0);
    fb::Query q(tr_.DB(), tr_,
                QStringLiteral("UPDATE KIT_PLANTILLA SET CODIGO_KIT = :CODIGO_KIT, SUBCODIGO_KIT = :SUBCODIGO_KIT, "
                               "CODIGO_CONCEPTO = :CODIGO_CONCEPTO, SUBCODIGO = :SUBCODIGO, CLASE = :CLASE, "
                               "CANTIDAD = :CANTIDAD, VALOR = :VALOR WHERE CODIGO_CONCEPTO = :OLD_CODIGO_CONCEPTO "
                               "AND CODIGO_KIT = :OLD_CODIGO_KIT AND SUBCODIGO = :OLD_SUBCODIGO AND SUBCODIGO_KIT = "
                               ":OLD_SUBCODIGO_KIT"));
    // Each key column is bound twice: its current value to be written and its old value to find
    // the row.
    for (const char* nombre : {"CODIGO_KIT", "SUBCODIGO_KIT", "CODIGO_CONCEPTO", "SUBCODIGO"}) {
        q.ParamByName(QLatin1String(nombre)) = campo(nombre).Value();
        q.ParamByName(QStringLiteral("OLD_") + QLatin1String(nombre)) = campo(nombre).OldValue();
    }
    q.ParamByName(QStringLiteral("CLASE")) = campo("CLASE").Value();
    q.ParamByName(QStringLiteral("CANTIDAD")) = cantidad.Value();
    q.ParamByName(QStringLiteral("VALOR")) = valor.Value();
    q.ExecQuery();
    // The total is read-only for the user, so the mark is lifted just for this assignment. It is
    // computed after the UPDATE has succeeded: 3 units at 2500 give 7500.
    campo("VR_TOTAL").SetReadOnly(false);
    campo("VR_TOTAL").SetAsFloat(cantidad.AsFloat() * valor.AsFloat());
    campo("VR_TOTAL").SetReadOnly(true);
}

void TInsumosKit::Borrar() {
    // The OLD_ parameters take the current values, which equal the stored ones because the key
    // fields are read-only.
    const auto campo = [this](const char* nombre) { return cds_.FieldByName(QLatin1String(nombre)).Value(); };
    fb::Ejecutar(
        tr_,
        QStringLiteral("DELETE FROM KIT_PLANTILLA WHERE CODIGO_CONCEPTO = :OLD_CODIGO_CONCEPTO AND CODIGO_KIT = "
                       ":OLD_CODIGO_KIT AND SUBCODIGO = :OLD_SUBCODIGO AND SUBCODIGO_KIT = :OLD_SUBCODIGO_KIT"),
        {{QStringLiteral("OLD_CODIGO_CONCEPTO"), campo("CODIGO_CONCEPTO")},
         {QStringLiteral("OLD_CODIGO_KIT"), campo("CODIGO_KIT")},
         {QStringLiteral("OLD_SUBCODIGO"), campo("SUBCODIGO")},
         {QStringLiteral("OLD_SUBCODIGO_KIT"), campo("SUBCODIGO_KIT")}});
}

// ---- The picker's candidates -----------------------------------------------------------------

TCandidatosKit::TCandidatosKit() = default;

void TCandidatosKit::Abrir(fb::Transaction& tr, const QVariant& codigoKit) {
    cds_.Close();
    // Products are excluded by CODIGO alone, whatever their SUBCODIGO. If kit 10 already holds
    // 25/1, then 25/2 is not offered either, nor is any other unit of product 10.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT PRO.CODIGO, PRO.SUBCODIGO, PRO.NOMBRE, PRO.REFERENCIA, PRO.PRECIO_UNITARIO, "
                               "CAST('N' AS CHAR(1)) MARCA FROM PRODUCTO PRO WHERE (PRO.CODIGO <> :CODIGO) AND "
                               "(PRO.CODIGO NOT IN(SELECT CODIGO_CONCEPTO FROM KIT_PLANTILLA WHERE CODIGO_KIT = "
                               ":CODIGO)) ORDER BY PRO.NOMBRE"));
    q.ParamByName(QStringLiteral("CODIGO")) = codigoKit;
    q.ExecQuery();
    const bool primera = cds_.FieldCount() == 0;
    cds_.CargarConsulta(q);
    // Only MARCA stays editable; it starts as "N" in each row and InsertarMarcados looks for "S".
    if (primera)
        for (const char* campo : {"CODIGO", "SUBCODIGO", "NOMBRE", "REFERENCIA", "PRECIO_UNITARIO"})
            cds_.FieldByName(QLatin1String(campo)).SetReadOnly(true);
    cds_.First();
}

int TCandidatosKit::InsertarMarcados(fb::Database& db, const QVariant& codigoKit, const QVariant& subcodigoKit) {
    // A mark just changed may still be in the edit buffer; posting it first makes it count.
    if (cds_.Active() && cds_.State() != datos::dsBrowse)
        cds_.Post();
    // Separate from the screen's transaction, so the inserts are committed or lost together
    // without touching the edits pending there. With no waiting, a lock held elsewhere raises an
    // error instead of blocking.
    fb::Transaction tr(db, fb::Transaction::Modo::LecturaConfirmada, fb::Transaction::kSinEspera);
    tr.StartTransaction();
    fb::Query q(db, tr,
                QStringLiteral("INSERT INTO KIT_PLANTILLA(CODIGO_KIT, SUBCODIGO_KIT, CODIGO_CONCEPTO, SUBCODIGO, "
                               "CLASE, CANTIDAD, VALOR) VALUES(:CODIGO_KIT, :SUBCODIGO_KIT, :CODIGO_CONCEPTO, "
                               ":SUBCODIGO, :CLASE, :CANTIDAD, :VALOR)"));
    const int marca = cds_.IndiceCampo(QStringLiteral("MARCA"));
    const int codigo = cds_.IndiceCampo(QStringLiteral("CODIGO"));
    const int subcodigo = cds_.IndiceCampo(QStringLiteral("SUBCODIGO"));
    const int precio = cds_.IndiceCampo(QStringLiteral("PRECIO_UNITARIO"));
    int insertados = 0;
    // Leaving scope without the commit rolls every insert back.
    for (int f = 0; f < cds_.RecordCount(); ++f) {
        // Every record is examined, not only the current one, and those without an "S" are
        // skipped.
        if (cds_.ValorRegistro(f, marca).toString().trimmed() != u"S")
            continue;
        q.ParamByName(QStringLiteral("CODIGO_KIT")) = codigoKit;
        q.ParamByName(QStringLiteral("SUBCODIGO_KIT")) = subcodigoKit;
        q.ParamByName(QStringLiteral("CODIGO_CONCEPTO")) = cds_.ValorRegistro(f, codigo);
        q.ParamByName(QStringLiteral("SUBCODIGO")) = cds_.ValorRegistro(f, subcodigo);
        q.ParamByName(QStringLiteral("CLASE")) = 1;
        q.ParamByName(QStringLiteral("CANTIDAD")) = 1;
        const QVariant p = cds_.ValorRegistro(f, precio);
        // The product's present price is copied as the input's starting price, with 0 standing in
        // for a null. The quantity starts at 1, and both can be changed later through TInsumosKit.
        q.ParamByName(QStringLiteral("VALOR")) = p.isNull() ? QVariant(0) : p;
        q.ExecQuery();
        ++insertados;
    }
    // With nothing marked this commits an empty transaction and the result is 0.
    tr.Commit();
    return insertados;
}
