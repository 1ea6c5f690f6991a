#pragma once
// Price maintenance of products and services: the grids' rows, the mass
// changes of the sale prices and the VAT-rate change.
//
// A mass change is one statement whose assignments are built as text from
// the chosen adjustments, with the typed value bound as a parameter (:V,
// :V1, :V2 for the three price levels) so no user text reaches the SQL.
// Every change runs in the caller's transaction: the grid's pending edits
// are written first, then the change, then one commit-retaining; an error
// rolls all of it back, so a retry never applies a change twice.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <vector>

namespace precios {

// "Ajustar por": "Valor" or "Porcentaje".
enum class TAjustarPor { Ninguno, Valor, Porcentaje };
// "Tipo de ajuste": "Incremento", "Decremento" or "Nuevo valor".
enum class TTipoAjuste { Ninguno, Incremento, Decremento, NuevoValor };

struct TAjustePrecio {
    TAjustarPor por = TAjustarPor::Ninguno;
    TTipoAjuste tipo = TTipoAjuste::Ninguno;
    double valor = 0;
    // Both choices made and a value above 0: the group takes part.
    bool Completo() const { return por != TAjustarPor::Ninguno && tipo != TTipoAjuste::Ninguno && valor > 0; }
};

// The new value of columna (lower case in the text) with the value in the
// parameter; empty for "Nuevo valor" by "Porcentaje", which has none.
QString ExpresionPrecio(const QString& columna, const TAjustePrecio& ajuste, const QString& parametro);

// A statement and its bound values.
struct TSentencia {
    QString sql;
    QVariantMap parametros;
};

inline const QStringList kColumnasPrecio = {QStringLiteral("PRECIO_UNITARIO"), QStringLiteral("PRECIO_UNITARIO1"),
                                            QStringLiteral("PRECIO_UNITARIO2")};

// "UPDATE PRODUCTO SET ..." for the complete groups (levels without an
// expression left out), with "WHERE TIPO =:TIPO" for every ordinary product
// or "WHERE CLASIFICACION =:CLASIFICACION AND TIPO =:TIPO" per classification.
TSentencia SentenciaPreciosProductos(const std::array<TAjustePrecio, 3>& niveles, bool todos);
// "UPDATE SERVICIO SET PRECIO_UNITARIO = ..." with the rate (when not 0) and
// the accounts that hold a text; no condition.
TSentencia SentenciaPreciosServicios(const TAjustePrecio& ajuste, double tarifaIva, const QString& cuentaIva,
                                     const QString& cuentaDescuento, const QString& cuentaVenta);

// Runs the products' statement: once for all ordinary products (empty
// list), or once per classification code. Raises fb::Error.
void EjecutarPreciosProductos(fb::Transaction& tr, const TSentencia& sentencia, const QStringList& clasificaciones);
// Runs any statement once. Raises fb::Error.
void Ejecutar(fb::Transaction& tr, const TSentencia& sentencia);
// "UPDATE <tabla> SET TARIFA_IVA =:NTIVA WHERE TARIFA_IVA =:VTIVA" (PRODUCTO
// or SERVICIO; kits included, rows without a rate never match).
TSentencia SentenciaTarifaIva(const QString& tabla, double actual, double nueva);

inline const QString kErrorPreciosProductos =
    QStringLiteral("Error al intentar actualizar los precios de los productos.");
inline const QString kErrorPreciosServicios =
    QStringLiteral("Error al intentar actualizar los precios de los servicios.");
inline const QString kErrorTarifasIva = QStringLiteral("Error al intentar actualizar las tarifas de IVA.");
inline const QString kSinClasificaciones = QStringLiteral(
    "Debe seleccionar las clasificaciones o todos los productos para realizar el ajuste del precio de venta.");

// The rows of a price grid in a client data set, read in the screen's
// transaction. After a post a price not above 0 (PRECIO_UNITARIO,
// VALOR_CONSUMO) and a negative TARIFA_IVA become 0.
class TPreciosGrilla {
public:
    TPreciosGrilla(fb::Transaction& tr, bool productos);
    virtual ~TPreciosGrilla() = default;

    datos::TClientDataSet& Cds() { return cds_; }
    fb::Transaction& Transaccion() { return tr_; }
    bool Productos() const { return productos_; }
    // PRODUCTO or SERVICIO.
    QString Tabla() const;
    // Reads the rows again, keeping the cursor on the same key.
    void Cargar();
    // Writes the edited rows (since the last commit) back by key. Raises fb::Error.
    void EscribirPendientes();
    bool HayPendientes() const { return !pendientes_.isEmpty(); }
    // Pending edits, then cambio, then commit-retaining, then the rows read
    // again; on an error everything is rolled back (the edits stay pending)
    // and the error raised again.
    void Aplicar(const std::function<void(fb::Transaction&)>& cambio);
    // As the screen closes: pending edits written and committed.
    void Cerrar();

private:
    void DespuesDePostar();
    QString Clave() const;

    fb::Transaction& tr_;
    bool productos_;
    datos::TClientDataSet cds_;
    QSet<QString> pendientes_;
    bool ajustando_ = false;
};

}  // namespace precios
