#pragma once
// TFrmPsInfoEstadoResultados: the income, costs and expenses report of the
// report launcher's option 356, one month of one store: the sales and their
// classifications, the costs, the gross result, the operating expenses split
// into personnel and general expenses (the monthly values of the concepts,
// backoffice/reports/ConceptosGastos.h) and the result after them. Each
// group prints its total with "100", its rows with their share of that
// total, and groups 2 and 5 their results. The sales total, like the lines
// and the costs, covers the chosen store only. A group without rows still
// prints its zero total, so both results always print.
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "platform/Firebird.h"
#include "printing/InformeBandas.h"

#include <QDate>
#include <QString>

// What the launcher's controls say.
struct TParametrosEstadoResultados {
    qint32 almacen = 0;
    QDate fecha;                  // only its month and year count
    bool imprimirTitulos = true;  // "Imprimir titulos"
};

inline const QString kTextoNoImprime = QStringLiteral("NOIMPRIME");

class TFrmPsInfoEstadoResultados {
public:
    // Reads the month's rows in tr on the store database (started and
    // committed here when not active) and builds the bands. Raises fb::Error.
    TFrmPsInfoEstadoResultados(fb::Transaction& tr, const TParametrosEstadoResultados& parametros);

    // The report's rows by GRUPO, each group's total first: GRUPO,
    // TOT_VENTAS (text, 60), VENTAS; a "NOIMPRIME" row of 0 stands in the
    // group before one whose group had only its total.
    datos::TClientDataSet CdsDatos;
    // The title's texts: the store's name, "Nit: " and its NitCompleto, the
    // report's name "Ingresos, costos y gastos (<mmm-yyyy>)".
    QString Empresa, Nit, NombreInforme;

    impresion::TInformeBandas& QckRpInforme() { return informe_; }
    // The results as the last pass over the report worked them out.
    Moneda UtilidadBruta() const { return bruta_; }
    Moneda UtilidadFija() const { return fija_; }

private:
    void Leer();
    void Construir();

    fb::Transaction& tr_;
    TParametrosEstadoResultados parametros_;
    QString nitCompleto_;
    // The groups' total rows, and the rest of CdsDatos by group.
    datos::TClientDataSet grupos_;
    datos::TClientDataSet detalles_;
    impresion::TInformeBandas informe_;
    Moneda base_, ventas_, gastos_, bruta_, fija_;
};
