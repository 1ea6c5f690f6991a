#pragma once
// TCapturaDocumentos: an inventory entry (class "EB") or exit ("SB") being
// captured, without its window (TFrmPsCapturaDocumentos,
// backoffice/inventory/UntPsCapturaDocumentos.h): the header, the lines
// CdsCaptura with their values and defaults, the sale-price proposals
// CdsPrecioVenta, the change audit of a modified entry, the stock checks of
// an exit and the finishing that stores the document.
//
// Nothing reaches the database before the document is finished: the lines
// and the audit rows stay in memory and Guardar writes them, the type's next
// consecutive with them, in the caller's transaction, which the caller then
// commits (or rolls back on an error). Every routine that reads or writes
// takes that transaction and raises fb::Error.
#include "backoffice/inventory/NumeracionInventario.h"
#include "common/ClientDataSet.h"
#include "common/FncQuorvi.h"
#include "common/Moneda.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

inline const QString kMensajeFechaAnterior = QStringLiteral("No puede seleccionar una fecha anterior a la inicial");
inline const QString kMensajeFechaPosterior =
    QStringLiteral("No puede seleccionar una fecha posterior a la fecha actual");
inline const QString kMensajeConsecutivoBlanco =
    QStringLiteral("El consecutivo del documento esta en blanco. Por favor verifique");
inline const QString kMensajeSinExistenciasSalida =
    QStringLiteral("El articulo no tiene existencias suficientes para realizar la salida.");
inline const QString kMensajeNegativasSalida =
    QStringLiteral("El articulo presenta existencias negativas en fechas posteriores a la elaboración de la salida.");
inline const QString kMensajeNegativasModificacion =
    QStringLiteral("El articulo presenta existencias negativas en fechas posteriores a la modificación de la entrada.");
inline const QString kPreguntaTerminar = QStringLiteral("¿Termino el documento?");
inline const QString kPreguntaCuaderno = QStringLiteral("¿Desea ingresar información al cuaderno de proveedores?");
inline const QString kPreguntaSalirCaptura = QStringLiteral("Esta seguro que desea salir de la captura del documento");
inline const QString kPreguntaEliminarFila = QStringLiteral("¿Desea eliminar el registro?");
inline const QString kMensajeCantidadEntrada = QStringLiteral("La cantidad debe ser mayor a cero (0).");
inline const QString kMensajeCantidadSalida = QStringLiteral("La cantidad no puede ser cero (0).");
inline const QString kMensajeSoloNumeros = QStringLiteral("En campo solo permite valores numericos");
inline const QString kMensajePrecioCero = QStringLiteral("El precio unitario debe ser mayor a cero (0).");
inline const QString kMensajeSinArticulo = QStringLiteral("No ha seleccionado un artículo.");
inline const QString kMensajeNombreVacioDocumento = QStringLiteral("El campo nombre no puede estar vacio.");
inline const QString kMensajePesoNoLeido =
    QStringLiteral("No pudo ser leido el peso desde la bascula. Por favor verifique.");
inline const QString kMensajePrecioVentaSinArticulo =
    QStringLiteral("Debe selecccionar un artículo para calcular su precio de venta.");
inline const QString kMensajeRentabilidad =
    QStringLiteral("No puede existir rentabilidad mayor o igual al 100%. Revise.");

// The scale of the back-office machine is read at most this many times while
// it answers without a weight, each answer awaited this long.
inline constexpr int kIntentosPesoInventario = 5;
inline constexpr int kEsperaPesoInventarioMs = 1000;

// The scale's parameter string of the inventory capture: CAJA.PARAMETROS_BASCULA
// of till 1, plataforma::kParametrosBascula when that row does not exist.
QString ParametrosBasculaInventario(fb::Transaction& tr);

// A sale price from a cost: tipo 0 adds porcentaje of the cost (a markup),
// tipo 1 makes porcentaje of the price the margin (cost × 100 / (100 −
// porcentaje)); rounded by RedondearA to 10^redondear and kept with four
// decimals. A margin of 100 % or more is the caller's to refuse (0 here).
Moneda PrecioVentaCalculado(Moneda costo, double porcentaje, int tipo, int redondear);
// The product's sale price now (PRODUCTO.PRECIO_UNITARIO), 0 when there is
// no such product; read in tr.
Moneda PrecioProducto(fb::Transaction& tr, qint64 codigo, qint64 subcodigo);

// The outcome of a stock check.
enum class TExistencia { Suficiente, Insuficiente, NegativaPosterior };

// A product an exit would leave short, with the document's total quantity.
struct TArticuloSinExistencia {
    qint64 Codigo = 0;
    qint64 Subcodigo = 0;
    QString Nombre;
    Moneda Cantidad;
};

// What the store row says of stock and decimals (ALMACEN's first row).
struct TAlmacenInventario {
    bool ControlExistencia = false;
    int DecimalesCantidad = -1;
    int DecimalesValores = -1;
};
TAlmacenInventario LeerAlmacenInventario(fb::Transaction& tr);

// The message of a failed stock check (empty for Suficiente).
QString MensajeExistencia(TExistencia resultado);

// A product's stock, unit cost and total cost after every movement of a day
// (SALDOSALDIA), read in tr; all 0 for a product without code or subcode.
struct TSaldoDia {
    double Existencia = 0;
    Moneda CostoUnitario;
    Moneda CostoTotal;
};
TSaldoDia SaldoAlDia(fb::Transaction& tr, qint64 codigo, qint64 subcodigo, const QDate& fecha);

// Whether cantidad of the product may leave stock on a document dated
// fecha (asked only when the store controls stock): against that day's
// balance when fecha is hoy, otherwise against every later movement day.
// The reads run in tr, whose view decides which lines count.
TExistencia ValidarExistencia(fb::Transaction& tr, qint64 codigo, qint64 subcodigo, Moneda cantidad, const QDate& fecha,
                              const QDate& hoy);
// Of the products given (each once, with the document's total quantity),
// those whose quantity fails ValidarExistencia, in the order given.
QList<TArticuloSinExistencia> ArticulosSinExistencia(fb::Transaction& tr, const QList<TArticuloSinExistencia>& sumas,
                                                     const QDate& fecha, const QDate& hoy);
// The product of lista's current row into the current line of lineas (put
// in edit): CODIGO, SUBCODIGO, NOMBRE, REFERENCIA, CODIGO_BARRAS. Returns
// its code and subcode.
std::pair<qint64, qint64> CopiarProductoLinea(datos::TDataSet& lineas, const datos::TDataSet& lista);
// Whether the current line of lineas, stored or being inserted, names a
// product (CODIGO and SUBCODIGO).
bool LineaConProductoEn(const datos::TDataSet& lineas);
// The number after the highest line stored under documento, read in tr.
int SiguienteLineaDocumento(fb::Transaction& tr, const QString& documento);

// The yearly balances of one product from fecha (saldos_anual), in tr.
void SaldosAnual(fb::Transaction& tr, qint64 codigo, qint64 subcodigo, const QDate& fecha);
// The same for one product after another, the call prepared once.
class TSaldosAnuales {
public:
    explicit TSaldosAnuales(fb::Transaction& tr);
    void Actualizar(qint64 codigo, qint64 subcodigo, const QDate& fecha);

private:
    fb::Query q_;
};

class TCapturaDocumentos : public TEncabezadoInventario {
public:
    // entrada: an entry (line class 'E', document class "EB"); otherwise an exit.
    explicit TCapturaDocumentos(bool entrada);
    TCapturaDocumentos(const TCapturaDocumentos&) = delete;
    TCapturaDocumentos& operator=(const TCapturaDocumentos&) = delete;

    bool Entrada() const { return entrada_; }
    bool Modificacion() const { return !documentoModificado_.isEmpty(); }
    QString ClaseLinea() const { return entrada_ ? QStringLiteral("E") : QStringLiteral("S"); }

    // The user who captures (the audit rows of a modification); the rest of
    // the header is TEncabezadoInventario's.
    int Usuario = 0;

    // Modify mode on a stored entry: its lines read (highest line number
    // first) into CdsCaptura as they are, the line counter at the highest.
    void CargarModificacion(fb::Transaction& tr, Moneda valor, const QDate& fecha, const QString& concepto,
                            const QString& documento);
    const QString& DocumentoModificado() const { return documentoModificado_; }
    const QDate& FechaModificada() const { return fechaModificada_; }
    Moneda ValorModificado() const { return valorModificado_; }

    datos::TClientDataSet CdsCaptura;
    datos::TClientDataSet CdsPrecioVenta;
    int ContadorLineas() const { return contador_; }

    // Enter in the concept: number, date and class fixed; a new document's
    // lines emptied; a new line appended (after the loaded ones in modify
    // mode).
    void IniciarLineas();
    // Whether a line has a product (CODIGO and SUBCODIGO not 0).
    bool LineaConProducto() const;

    // The product of the current row of lista (the picker's list: CODIGO,
    // SUBCODIGO, NOMBRE, TARIFA_IVA, REFERENCIA, CODIGO_BARRAS) into the
    // current line, left in edit: its price and cost the product's average
    // cost on the document date, its sale-price proposal made when missing.
    void CopiarProducto(fb::Transaction& tr, const datos::TDataSet& lista);

    // ValidarExistencia on the document's date.
    TExistencia ValidarExistencia(fb::Transaction& tr, qint64 codigo, qint64 subcodigo, Moneda cantidad,
                                  const QDate& hoy) const;
    // The exit's products whose summed quantity fails ValidarExistencia.
    QList<TArticuloSinExistencia> ArticulosSinExistencia(fb::Transaction& tr, const QDate& hoy) const;

    // The audit texts of a modified entry not yet written (one per posted
    // change or deleted line, in order).
    const QStringList& AuditoriaPendiente() const { return auditoria_; }
    // Deletes the current line; in modify mode its audit text is kept.
    void EliminarLinea();

    // The stored line's quantity (modify mode), 0 when none.
    Moneda CantidadAlmacenada(fb::Transaction& tr) const;

    // Sums of the lines: before VAT, VAT and their total.
    Moneda TotalDocumento() const;
    Moneda TotalIva() const;
    Moneda TotalNeto() const { return TotalDocumento() + TotalIva(); }

    enum class TGuardado { Guardado, SinExistencia, ConsecutivoEnUso };
    // Finishing steps 1 to 5 in tr, the caller committing after Guardado:
    // an exit of a stock-controlled store checked (SinExistencia, the
    // products in Faltantes()); the type's numbering taken
    // (BloquearNumeracion) and the number checked (ConsecutivoEnUso: the
    // caller rolls back and asks); in modify mode the stored lines deleted;
    // the lines with a product inserted, the audit rows, and the type's next
    // consecutive of a new document. Raises fb::Error.
    TGuardado Guardar(fb::Transaction& tr, bool controlExistencia, const QDate& hoy);
    const QList<TArticuloSinExistencia>& Faltantes() const { return faltantes_; }
    // After the number-in-use question's Yes: the type's stored consecutive
    // in the header and in every line.
    void RenumerarDesdeTipo(fb::Transaction& tr);
    // The yearly balances of every stored line and the proposed sale prices,
    // in tr: the caller commits them together or rolls them all back.
    void ActualizarSaldosYPrecios(fb::Transaction& tr);

private:
    void AntesDePost();
    QString Texto(const char* campo) const;

    bool entrada_;
    int contador_ = 0;
    bool cargando_ = false;
    QString documentoModificado_;
    QDate fechaModificada_;
    Moneda valorModificado_;
    QString conceptoModificado_;
    QStringList auditoria_;
    QList<TArticuloSinExistencia> faltantes_;
};
