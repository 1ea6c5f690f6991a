#pragma once
// The products catalog without its windows: the null repair of PRODUCTO at
// the list's creation, the prerequisites, the movement guard and the stock
// balances of a key, the barcode check, the defaults a product takes from
// its classification, the package row (CANTIDADXUNIDAD_EMPAQUE), the rules
// of the numeric entries, the inputs of a kit (KIT_PLANTILLA) and the
// candidates of the kit-input picker.
//
// A product is keyed by CODIGO and SUBCODIGO (the unit). A kit (TIPO "K")
// is priced as the sum of its inputs' CANTIDAD x VALOR; its own three
// prices hold 0.
//
// Every routine reads and writes in the caller's transaction (the screen's)
// and raises fb::Error with the engine's message, except InsertarMarcados,
// which works in a transaction of its own.
#include "backoffice/core/TablaBD.h"
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

inline const QString kProductoConMovimiento =
    QStringLiteral("El producto no se puede borrar ya que presenta movimiento en el inventario");
inline const QString kSinClasificacionesNiUnidades =
    QStringLiteral("Debe definir primero clasificaciones y tipos de unidades.");
inline const QString kSinClasificaciones = QStringLiteral("Debe definir primero clasificaciones.");
inline const QString kSinUnidades = QStringLiteral("Debe definir primero tipos de unidades.");
inline const QString kCodigoBarrasAsignado = QStringLiteral("Este código de barras ya esta asignado al artículo ");
inline const QString kIvaIncluidoTarifaCero = QStringLiteral(
    "El IVA esta incluido en el precio unitario pero la tarifa es cero. \r ¿Está seguro de permitir el valor cero? ");
inline const QString kEliminarEmpaque = QStringLiteral("¿Está seguro que quiere eliminar la unidad de empaque? ");
inline const QString kSoloNumerosEn = QStringLiteral("En campo solo permite valores numericos");
inline const QString kConsumoMayorPrecio =
    QStringLiteral("El valor máximo del impuesto al consumo no puede superar el precio de venta");
inline const QString kConsumoMayor100 = QStringLiteral("El porcentaje máximo de impuesto al consumo es del 100%");
inline const QString kDescuentoMayor = QStringLiteral("No se puede superar el 100% de descuento.");
inline const QString kDescuentoNegativo = QStringLiteral("El descuento no puede ser negativo");
inline const QString kCantidadInsumoCero = QStringLiteral("La cantidad debe ser mayor a cero (0).");
inline const QString kPrecioInsumoCero = QStringLiteral("El precio unitario debe ser mayor a cero (0).");
inline const QString kSalirEdicion = QStringLiteral("Presione la tecla ENTER para salir del modo edición.");
inline const QString kBorrarInsumo = QStringLiteral("¿Está seguro que desea retirar el insumo del kit?");

// The six statements that give the older rows of PRODUCTO the values the
// screens expect, in their order. RepararNulosProducto runs them all; the
// caller commits, or rolls back when one fails.
const QStringList& SentenciasNulosProducto();
void RepararNulosProducto(fb::Transaction& tr);

// The missing prerequisite of the catalog (classifications, units, or
// both), empty when none is missing.
QString PrerrequisitosProductos(fb::Transaction& tr);

// TRANSACCIONES_INVENTARIO rows of the key.
int MovimientosProducto(fb::Transaction& tr, const QVariant& codigo, const QVariant& subcodigo);
// Deletes the SALDOS_INVENTARIO rows of the key; gives how many.
int BorrarSaldosProducto(fb::Transaction& tr, const QVariant& codigo, const QVariant& subcodigo);

// NOMBRE of another product (not this key) holding the barcode (compared
// trimmed); null when none.
QVariant ArticuloConCodigoBarras(fb::Transaction& tr, const QString& barras, const QVariant& codigo,
                                 const QVariant& subcodigo);

// What a product takes from its classification.
struct TDefectosClasificacion {
    bool existe = false;
    QVariant tarifa;
    std::array<QVariant, 4> cuentas;  // CUENTA_IVA, CUENTA_CONSUMO, CUENTA_IVA_NIIF, CUENTA_CONSUMO_NIIF
};
inline const std::array<const char*, 4> kCuentasProducto = {"CUENTA_IVA", "CUENTA_CONSUMO", "CUENTA_IVA_NIIF",
                                                            "CUENTA_CONSUMO_NIIF"};
TDefectosClasificacion LeerDefectosClasificacion(fb::Transaction& tr, const QString& clasificacion);
// Into the product's row being edited: the rate unless the product's is
// exactly 0 (an empty one is replaced too), each account only where the
// product's is null or empty. Nothing for a classification not found.
void AplicarDefectosClasificacion(datos::TDataSet& producto, const TDefectosClasificacion& defectos);

// The classification tree's nodes: every classification by code, with the
// code of its parent (SUBCLASIFICACIONES; empty at the top).
struct TNodoClasificacion {
    QString codigo, descripcion, padre;
};
std::vector<TNodoClasificacion> LeerArbolClasificaciones(fb::Transaction& tr);

// For the product table's AntesDeEscribir: the row is written with the
// photo stored now (read by its old key in the table's transaction), so a
// save never loses a photo the till took meanwhile; a new row has none.
void ConservarFoto(TTablaBD& tabla, std::vector<QVariant>& fila, const std::vector<QVariant>* anterior);

// The list's search by typing: the first visible row whose campo begins
// with texto (letter case ignored), the rows being in the engine's order of
// campo; -1 when none does. A binary search, tried with the text as typed
// and in capitals (the engine orders capitals first).
int BuscarInicio(const datos::TDataSet& ds, const QString& campo, const QString& texto);

// The barcode symbologies as stored ("bcCode_2_5_interleaved" ...) and as
// shown (without the leading "bc").
const QStringList& SimbologiasCodigoBarras();
QStringList TextosSimbologias();

// "Porcentaje impuesto consumo" for class "P", "Valor impuesto consumo"
// otherwise.
QString TituloImpuestoConsumo(const QString& clase);

// The outcome of a numeric entry: the value to keep (as text for the
// editor) and the message to show first (empty: it passes).
struct TLecturaNumerica {
    QString texto;
    QString mensaje;
};
// A number typed with '.' or ',' as its decimal mark; nothing for a text
// that is not one.
std::optional<double> LeerNumero(const QString& texto);
// A kit input's quantity: empty -> kSoloNumerosEn and 1, 0 -> kCantidadInsumoCero
// and 1, negative -> 1 (no message).
TLecturaNumerica LeerCantidadInsumo(const QString& texto);
// A kit input's unit price: empty -> kSoloNumerosEn and 1, 0 ->
// kPrecioInsumoCero and 1, negative -> 0 (no message).
TLecturaNumerica LeerPrecioInsumo(const QString& texto);

// ---- The package unit (one CANTIDADXUNIDAD_EMPAQUE row per product) ---------------------------

class TEmpaqueProducto {
public:
    explicit TEmpaqueProducto(fb::Transaction& tr);
    // Fields CUE_CODIGO_ARTICULO, CUE_SUBCODIGO, CUE_CODIGO_EMPAQUE,
    // CUE_CANTIDAD_EMPAQUE: the product's row, in edit; a new one (keys
    // set, in insert) when the product has none.
    datos::TClientDataSet& Datos() { return cds_; }
    void Abrir(const QVariant& codigo, const QVariant& subcodigo);
    bool Abierto() const { return cds_.Active(); }
    // Writes the row when it is open, being edited and names a package unit
    // (an update by its old keys, or an insert), under the product's key as
    // it is now.
    void Grabar(const QVariant& codigo, const QVariant& subcodigo);
    // Deletes the product's stored rows and leaves an empty new one.
    void Eliminar();
    // Drops the pending changes: the row as stored again.
    void Descartar();

private:
    fb::Transaction& tr_;
    datos::TClientDataSet cds_;
    QVariant codigo_, subcodigo_;
    bool guardado_ = false;  // the row read is stored
};

// ---- Kit inputs ----------------------------------------------------------------------------------

// The inputs of a kit with their product's NOMBRE and REFERENCIA and
// VR_TOTAL (CANTIDAD x VALOR). An edit or delete writes KIT_PLANTILLA at
// once (by the row's old CODIGO_CONCEPTO, CODIGO_KIT, SUBCODIGO and
// SUBCODIGO_KIT); a failed write leaves the row as it was in the data set
// and raises. The aggregate TOTAL sums VR_TOTAL.
class TInsumosKit {
public:
    explicit TInsumosKit(fb::Transaction& tr);
    datos::TClientDataSet& Datos() { return cds_; }
    // Reads the kit's inputs again.
    void Abrir(const QVariant& codigoKit, const QVariant& subcodigoKit);
    void Cerrar() { cds_.Close(); }
    // Posts a pending edit, or drops it with Cancelar.
    void GrabarPendiente();
    void Cancelar();
    // The sum of the inputs' VR_TOTAL (0 without inputs).
    double Total() const;

private:
    void Escribir();
    void Borrar();

    fb::Transaction& tr_;
    datos::TClientDataSet cds_;
};

// The picker's candidates of a kit: every product whose code is neither the
// kit's nor already among the kit's inputs, by name, with MARCA "N".
class TCandidatosKit {
public:
    TCandidatosKit();
    datos::TClientDataSet& Datos() { return cds_; }
    void Abrir(fb::Transaction& tr, const QVariant& codigoKit);
    // Inserts every candidate marked "S", in the data set's order, as an
    // input (CLASE 1, CANTIDAD 1, VALOR its PRECIO_UNITARIO) of the kit, in
    // one transaction of its own on db, committed once. On an error all of
    // them are rolled back and the error is raised. Gives how many.
    int InsertarMarcados(fb::Database& db, const QVariant& codigoKit, const QVariant& subcodigoKit);

private:
    datos::TClientDataSet cds_;
};
