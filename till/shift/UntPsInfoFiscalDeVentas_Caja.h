#pragma once
// TFrmPsInfoFiscalDeVentas_Caja, "Comprobante de Informe Diario": the till's
// fiscal day report of one till, read from the store database: totals, first
// and last invoice, number of operations, the sales by classification or
// service, the general values with withholdings, payments on account and
// donations, the split by payment means and the VAT by rate. The shift
// closing builds it and prints it straight to the printer (or a PDF); it is
// never shown. The report is a banded report (printing/InformeBandas.h)
// with one line per concept, payment means and rate.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"
#include "platform/Moneda.h"
#include "printing/InformeBandas.h"

#include <QDate>
#include <QString>

class TFrmPsInfoFiscalDeVentas_Caja {
public:
    // Reads and builds at once (the form's creation) in tr on the store
    // database; database errors reach the caller.
    TFrmPsInfoFiscalDeVentas_Caja(fb::Database& tienda, fb::Transaction& tr, qint32 almacen, qint32 caja,
                                  const QDate& dia);
    TFrmPsInfoFiscalDeVentas_Caja(const TFrmPsInfoFiscalDeVentas_Caja&) = delete;
    TFrmPsInfoFiscalDeVentas_Caja& operator=(const TFrmPsInfoFiscalDeVentas_Caja&) = delete;

    // The report rows (Indicativo 1: the till; 2: a final summary), the
    // classification lines (INFORME_FISCAL), the payment means and the VAT
    // bases by rate.
    datos::TClientDataSet ClnPantallas;
    datos::TClientDataSet ClnConceptos;
    datos::TClientDataSet ClnMediosPago;
    datos::TClientDataSet ClnTarifas;

    // The title's texts.
    QString Empresa, Nit, NombreInforme;

    impresion::TInformeBandas& QuickRep() { return informe_; }
    const impresion::TInformeBandas& QuickRep() const { return informe_; }
    // Prints through the printer interface (impresion::Impresora()).
    bool Imprimir();

    // "0,.00".
    static QString Monto(Moneda valor);

private:
    void Leer();
    void Construir();
    void Filtrar(qint32 caja);
    Moneda Suma(datos::TClientDataSet& ds, const QString& campo);
    QString NombreCaja(qint32 codigo);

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
