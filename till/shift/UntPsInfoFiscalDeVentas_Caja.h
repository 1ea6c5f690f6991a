#pragma once
// TFrmPsInfoFiscalDeVentas_Caja, "Comprobante de Informe Diario": the till's
// fiscal day report of one till, read from the store database: totals, first
// and last invoice, number of operations, the sales by classification or
// service, the general values with withholdings, payments on account and
// donations, the split by payment means and the VAT by rate. The shift
// closing builds it and prints it straight to the printer (or a PDF); it is
// never shown. The report is a banded report (printing/InformeBandas.h)
// with one line per concept, payment means and rate.
//
// The back office's fiscal sales report (backoffice/reports/
// UntPsInfoFiscalDeVentas.h) reads the same data sets over several tills and
// a period and prints the same blocks: both read through
// informefiscal::LeerConjuntos and lay the blocks out through
// informefiscal::PonerBloque, each with its own texts.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"
#include "platform/Moneda.h"
#include "printing/InformeBandas.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace informefiscal {

// The store and the days of a fiscal report. Every statement takes the
// period as [Desde, Hasta): from the first day's midnight to the midnight
// after the last day, so rows stored with a time of day count in their day.
struct TPeriodo {
    qint32 almacen = 0;
    QDate primero;
    QDate ultimo;
    QDateTime Desde() const { return QDateTime(primero, QTime(0, 0)); }
    QDateTime Hasta() const { return QDateTime(ultimo.addDays(1), QTime(0, 0)); }
};

// The report's data sets. Indicativo 1 is a till's row, 2 the store's
// summary; the summary's rows carry CAJA 0 in every set, so one filter
// "Caja = <code>" picks a till's rows or the store's.
struct TConjuntosFiscales {
    TConjuntosFiscales();
    TConjuntosFiscales(const TConjuntosFiscales&) = delete;
    TConjuntosFiscales& operator=(const TConjuntosFiscales&) = delete;

    // Indicativo, CAJA, Primer_Documento, Ultimo_Documento, OPERACIONES,
    // BRUTO, DESCUENTO, IVA, CONSUMO, RETEICA, RETEIVA, RETEFUENTE, NETO,
    // ABONOS, DONACION; by Indicativo and CAJA.
    datos::TClientDataSet ClnPantallas;
    // Caja, Concepto, Exento, Gravado, Bruto, Descuento, Iva, Consumo,
    // Excluido (INFORME_FISCAL); by Concepto.
    datos::TClientDataSet ClnConceptos;
    // CAJA, MODALIDAD_PAGO (the means' description), TOTAL; by MODALIDAD_PAGO.
    datos::TClientDataSet ClnMediosPago;
    // CAJA, TARIFA, BASE, VALOR; by TARIFA.
    datos::TClientDataSet ClnTarifas;

    // "Caja = <caja>" on the concepts, payment means and rates.
    void Filtrar(qint32 caja);
};

// Where the VAT by rate comes from: the invoices' VAT bases
// (MOVIMIENTO_BASES) or their lines not excluded from VAT (MOVIMIENTOD).
enum class FuenteTarifas { BasesFactura, LineasFactura };
// How a till's first and last document are chosen: the lowest and highest
// number, or the numbers of the documents with the lowest and highest HORA.
enum class ExtremosDocumentos { PorNumero, PorHora };

struct TOpcionesLectura {
    qint32 caja = 0;  // one till; 0 every till of the store
    ExtremosDocumentos extremos = ExtremosDocumentos::PorNumero;
    FuenteTarifas tarifas = FuenteTarifas::BasesFactura;
    // The store's summary rows (Indicativo 2, CAJA 0) in every set.
    bool resumenTienda = false;
    // The receivables payments by means 1 to 5 added to the payment means
    // that sold (the till's report).
    bool carteraPorMedio = false;
};

// Fills the four sets (emptied first) in tr on the store database; tr is
// started and committed here when it is not active. NETO = BRUTO − the
// three discounts + IVA + CONSUMO − the three withholdings; ABONOS = the
// notebook payments (not those inside a sale) and the receivables payments
// (not the return receipts); the notebook payments also go to the payment
// means of the same till and description when that means sold. Raises
// fb::Error.
void LeerConjuntos(fb::Database& db, fb::Transaction& tr, const TPeriodo& periodo, const TOpcionesLectura& opciones,
                   TConjuntosFiscales& conjuntos);

// The sum of a field over the visible rows.
Moneda Suma(const datos::TClientDataSet& ds, const QString& campo);
// CAJA.DESCRIPCION of a till; empty when none.
QString NombreCaja(fb::Database& db, fb::Transaction& tr, qint32 codigo);

// One line of a block: its texts by column, a rule above the columns after
// the first, bold.
struct TLineaBloque {
    QStringList columnas;
    bool regla = false;
    bool negrita = false;
};
// A block of lines: its title, the column titles, the columns' widths (the
// first left-aligned, the others right-aligned).
struct TBloque {
    QString titulo;
    QStringList encabezados;
    std::vector<double> anchos;
};
inline constexpr double kRenglonBloque = 16;
// Lays the block into banda from (x, y) and returns the y below it.
double PonerBloque(impresion::TBandaInforme& banda, double x, double y, const TBloque& bloque,
                   const std::vector<TLineaBloque>& lineas);
// The payment means of the visible rows: description, TOTAL and its share
// of the total received, then textoTotal with the total and "100" (with a
// rule). A total received of 0 gives each share as "0.00" with ceroSinTotal,
// else as TOTAL × 100.
std::vector<TLineaBloque> LineasMediosPago(const datos::TClientDataSet& medios, const QString& textoTotal,
                                           bool ceroSinTotal);
// The rates of the visible rows: the rate (as rotuloTarifa gives it), BASE
// and VALOR, then textoTotal under the base column and the VAT total (with
// a rule).
std::vector<TLineaBloque> LineasTarifas(const datos::TClientDataSet& tarifas, const QString& textoTotal,
                                        QString (*rotuloTarifa)(Moneda));

}  // namespace informefiscal

class TFrmPsInfoFiscalDeVentas_Caja : public informefiscal::TConjuntosFiscales {
public:
    // Reads and builds at once (the form's creation) in tr on the store
    // database; database errors reach the caller.
    TFrmPsInfoFiscalDeVentas_Caja(fb::Database& tienda, fb::Transaction& tr, qint32 almacen, qint32 caja,
                                  const QDate& dia);

    // The title's texts.
    QString Empresa, Nit, NombreInforme;

    impresion::TInformeBandas& QuickRep() { return informe_; }
    const impresion::TInformeBandas& QuickRep() const { return informe_; }
    // Prints through the printer interface (impresion::Impresora()).
    bool Imprimir();

private:
    void Leer();
    void Construir();
    // The parts of the report Construir lays out.
    void ConstruirTitulo();
    void ConstruirDetalle();
    impresion::TSubDetalle ConstruirConceptos();
    impresion::TBandaInforme ResumenGeneral();
    impresion::TBandaInforme ResumenMediosPago();
    impresion::TBandaInforme ResumenTarifas();

    fb::Database& db_;
    fb::Transaction& tr_;
    qint32 almacen_;
    qint32 caja_;
    QDate dia_;
    QString nombreCaja_;
    impresion::TInformeBandas informe_;
};

// The shift closing's print of the fiscal day report of this till (the
// install's store and till, the store connection of DMPrincipal) for dia,
// straight to the printer. Database errors reach the caller; false when the
// printer failed.
bool ImprimirInformeFiscal(const QDate& dia);
// Whether the till's CAJA row of the store database has IMPRIME_FISCAL "S".
bool CajaImprimeFiscal();
