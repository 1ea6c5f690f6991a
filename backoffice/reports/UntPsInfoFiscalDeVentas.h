#pragma once
// TFrmPsInfoFiscalDeVentas: the daily fiscal sales report of the report
// launcher's options 353 (one day) and 354 (between two dates). For each till
// that sold in the period, in till-code order: the first and last document,
// the operations, the sales by classification or service, and three blocks
// side by side (the summary of values with withholdings and payments on
// account, the payment means with their share, the VAT by rate); on request
// the till's documents, and a last section "Resumen Final" over the whole
// store. It reads the sets through the till's own reading
// (till/shift/UntPsInfoFiscalDeVentas_Caja.h) and hands the launcher one banded
// report.
#include "till/shift/UntPsInfoFiscalDeVentas_Caja.h"

#include <QDate>
#include <QString>

// What the launcher's controls say.
struct TParametrosInformeFiscal {
    int opcion = 353;  // 353 one day (primera = ultima), 354 between dates
    qint32 almacen = 0;
    QDate primera;
    QDate ultima;
    bool resumenFinal = false;     // "Resumen final:" "Mostrar"
    bool detalleFacturas = false;  // "Detalle de facturas:" "Mostrar"
    bool imprimirTitulos = true;   // "Imprimir titulos"
};

class TFrmPsInfoFiscalDeVentas : public informefiscal::TConjuntosFiscales {
public:
    // Reads the sets and builds the bands in tr on the store database
    // (started and committed here when not active). Raises fb::Error.
    TFrmPsInfoFiscalDeVentas(fb::Database& tienda, fb::Transaction& tr, const TParametrosInformeFiscal& parametros);

    // Caja, Numero_factura, Nombres, Apellidos, Bruto, Descuento, Iva, Neto:
    // the period's documents by till, HORA and number (with "Detalle de
    // facturas" only).
    datos::TClientDataSet ClnDocumentos;

    // The title's texts: the store's name, "Nit: " and its NitCompleto, the
    // report's name.
    QString Empresa, Nit, NombreInforme;

    impresion::TInformeBandas& QckRpInforme() { return informe_; }

private:
    void Leer();
    void LeerDocumentos();
    void Construir();

    fb::Database& db_;
    fb::Transaction& tr_;
    TParametrosInformeFiscal parametros_;
    QString nombreCaja_;
    bool filaDeCaja_ = false;  // the row printing is a till's (Indicativo 1)
    bool corriendoConceptos_ = false;
    bool corriendoDocumentos_ = false;
    impresion::TInformeBandas informe_;
};
