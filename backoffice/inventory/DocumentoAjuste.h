#pragma once
// TDocumentoAjuste: a physical-count adjustment (class "IF") or a cost
// adjustment ("AC") being captured, without its window
// (TFrmPsCapturaDocumentosAjusteFisico, TFrmPsCapturaDocumentosAjusteCosto,
// backoffice/inventory/UntPsCapturaAjuste.h): the header, the lines
// CdsCaptura with their values, and the finishing that numbers the
// document. TPlanillaConteo is the count sheet of barcodes behind
// TFrmPsPlanillaInFisico.
//
// Unlike the entry and exit capture, every line reaches the database as it
// is posted: it is written in the screen's transaction (tr), where the
// document stays invisible to others until finishing commits it. A line is
// written whole (a stored one deleted and inserted again), so that the
// database's insert triggers, which set its cost and move the product's
// entry and exit counters, see its final values; a line the database
// refuses raises fb::Error from Post and stays in the data set, in edit,
// as it was typed. The book stock and costs are read in lectura, which sees
// committed data only (the global transaction): the document's own lines
// do not count in them.
#include "backoffice/inventory/CapturaDocumentos.h"
#include "backoffice/inventory/NumeracionInventario.h"
#include "backoffice/inventory/Reafectacion.h"
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QList>
#include <QString>

#include <functional>

inline const QString kPreguntaTerminoFisico = QStringLiteral("¿Terminó el documento?");
inline const QString kMensajeConteoNegativo = QStringLiteral("El conteo no puede ser negativo");
inline const QString kMensajeAjusteCero = QStringLiteral("El ajuste debe ser mayor a cero (0).");
inline const QString kMensajeAjusteNegativo = QStringLiteral("El valor del ajuste debe ser mayor que cero.");
inline const QString kMensajeOpcionesAjuste =
    QStringLiteral("Debe seleccionar las opciones para el cálculo del ajuste");
inline const QString kPreguntaAbrirPlanilla =
    QStringLiteral("Al abrir la planilla de captura se borrarán los registros existentes.\r¿Desea continuar?");

// What a typed count or adjustment value reads as: a number, or text that
// is none (empty, a lone "-", letters). Thousands separators are allowed.
enum class TValorTecleado { Numero, NoNumerico };
TValorTecleado LeerValorTecleado(const QString& texto, double& valor);

// The adjustment code of the cost adjustment's three choices: "-" (unit
// cost) or "+" (total cost), '4' (amount) or '5' (percentage), '1' (new
// value), '2' (increment) or '3' (decrement), read as one integer: "-41"
// gives -41. Zero when a choice is missing, and for a percentage's new
// value (51, -51), which the re-costing does not compute.
int CodigoAjusteCosto(QChar sobre, QChar por, QChar modalidad);

// A product found by its barcode (code 0 when none).
struct TProducto {
    qint64 Codigo = 0;
    qint64 Subcodigo = 0;
    QString Nombre;
    QString Referencia;
};
// The first product whose CODIGO_BARRAS is barras, read in tr.
TProducto BuscarProductoBarras(fb::Transaction& tr, const QString& barras);

// One product of the count sheet with its summed count.
struct TConteoProducto {
    qint64 Codigo = 0;
    qint64 Subcodigo = 0;
    QString Nombre;
    QString Referencia;
    QString CodigoBarras;
    double Conteo = 0;
};

class TDocumentoAjuste : public TEncabezadoInventario {
public:
    enum class TTipoAjuste { Fisico, Costo };
    // tr: the screen's transaction, where the lines are numbered, written
    // and deleted; lectura: where stock and costs are read.
    TDocumentoAjuste(TTipoAjuste tipo, fb::Transaction& tr, fb::Transaction& lectura);
    TDocumentoAjuste(const TDocumentoAjuste&) = delete;
    TDocumentoAjuste& operator=(const TDocumentoAjuste&) = delete;

    TTipoAjuste TipoAjuste() const { return tipo_; }
    bool Fisico() const { return tipo_ == TTipoAjuste::Fisico; }

    // The lines: DOCUMENTO, FECHA, ALMACEN, CONSECUTIVO, CODIGO, SUBCODIGO,
    // NOMBRE, REFERENCIA, CODIGO_BARRAS, CONCEPTO, TIPO, CONTEO, CANTIDAD,
    // CLASE, PRECIO_UNITARIO, COSTO_UNITARIO, VALOR_TOTAL, AJUSTE_COSTO, and
    // in memory only EXISTENCIA (the book stock) and GRABADA (written).
    datos::TClientDataSet CdsCaptura;

    // Enter in the concept: the lines emptied and a first one started (in insert).
    void IniciarLineas();
    // Whether the current line has a product (CODIGO and SUBCODIGO not 0).
    bool LineaConProducto() const;
    // The number of a new line: the highest of the document's stored lines plus one.
    int SiguienteLinea();

    // The product of lista's current row (CODIGO, SUBCODIGO, NOMBRE,
    // REFERENCIA, CODIGO_BARRAS) into the current line, left in edit, with
    // the stock and costs of SALDOSALDIA on the document date.
    void CopiarProducto(const datos::TDataSet& lista);
    // The count of the current line: CONTEO, and the difference CANTIDAD =
    // CONTEO - EXISTENCIA when the count is zero or more.
    void FijarConteo(double conteo);

    // Deletes the current line, from the database when it was written.
    void EliminarLinea();
    // Deletes every line of the document (the count sheet replaces them).
    void EliminarLineas();
    // The count sheet's products as lines, in the order given: the line
    // being started takes the first, each posted (written); a new line is
    // started after them.
    void AgregarConteos(const QList<TConteoProducto>& conteos);
    // The lines written so far.
    int LineasGrabadas() const;

    enum class TGuardado { Guardado, SinExistencia, ConsecutivoEnUso };
    // Finishing in tr, the caller committing after Guardado: a pending line
    // posted; for a count of a stock-controlled store the exits checked in
    // lectura (SinExistencia, the products in Faltantes()); then, under a
    // savepoint, the type's numbering taken (BloquearNumeracion) and the
    // number checked against other documents' lines (ConsecutivoEnUso), the
    // type's automatic consecutive moved on, the yearly balances of every
    // line, and for a cost adjustment the re-costing of every product from
    // the document date (EjecutarReafectacion, its rows reported to progreso). Whatever fails or is refused goes back to the
    // savepoint: the lines stay written, the consecutive as it was. Raises
    // fb::Error.
    using TProgreso = TProgresoReafectacion;
    TGuardado Terminar(bool controlExistencia, const QDate& hoy, const TProgreso& progreso = {});
    const QList<TArticuloSinExistencia>& Faltantes() const { return faltantes_; }
    // After the number-in-use question's Yes: the first free number from the
    // type's stored consecutive in the header, in every line and in the
    // written lines.
    void RenumerarDesdeTipo();

private:
    void AntesDePost();
    void EscribirLinea();
    void BorrarLineaBD(const QString& documento, int consecutivo);

    TTipoAjuste tipo_;
    fb::Transaction& tr_;
    fb::Transaction& lectura_;
    QList<TArticuloSinExistencia> faltantes_;
    bool soloMemoria_ = false;
};

// The count sheet: one barcode per row, each row counting one unit, kept in
// entry order (INDICE) while the count screen is open.
class TPlanillaConteo {
public:
    TPlanillaConteo();
    // INDICE, CODIGO, SUBCODIGO, CODIGO_BARRAS (128), CANTIDAD (always 1),
    // NOMBRE (60), REFERENCIA (40).
    datos::TClientDataSet CdsPlanilla;
    // Before a row is stored: a blank barcode drops it (false); otherwise
    // buscar finds its product, an unknown one drops it too (false, with
    // desconocido set), a known one fills the row with one unit.
    bool CompletarFila(const std::function<TProducto(const QString&)>& buscar, bool& desconocido);
    // The rows summed per product in CODIGO;SUBCODIGO order, each with its
    // last row's name, reference and barcode; the sheet back in entry order.
    QList<TConteoProducto> Conteos();

private:
    int indice_ = 0;
};
