#pragma once
// TFrmPsInfoConsecutivoFactura: the invoice consecutive report of the report
// launcher's option 352: every sale document (MOVIMIENTOM, all stores and
// kinds) of a period in number order with its values, a warning line above
// a document whose date goes back ("Fecha") or whose number skips
// ("Factura"), the totals, and the elaboration line at the foot of every
// page. Each pass over the report (the page count, the painting) starts
// with no previous document, so a second preparation prints the same pages.
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "platform/Firebird.h"
#include "printing/InformeBandas.h"

#include <QDate>
#include <QDateTime>
#include <QString>

inline const QString kAvisoFecha = QStringLiteral("***** Fecha no consecutiva *****");
inline const QString kAvisoFactura = QStringLiteral("***** Número de factura no consecutivo *****");
inline const QString kAvisoFacturaYFecha = QStringLiteral("***** Número de factura y fecha no consecutivos *****");

// What the launcher's controls say.
struct TParametrosConsecutivo {
    QDate desde, hasta;
    QDate elaboracion;            // "cxFecha"
    bool validarFecha = false;    // "Validar consecutivo de:" item "Fecha"
    bool validarFactura = false;  // item "Factura"
    bool imprimirTitulos = true;
    // DMGlobal().EncabezadoEmpresa(true) and (false).
    QString encabezadoDosLineas, encabezadoUnaLinea;
};

// The warning above a document after the previous one: its date (a day of
// the 14-period calendar) lower than the previous one's, its number from
// the fifth character on neither the previous one's nor that plus one.
// Empty: none.
QString AvisoConsecutivo(bool validarFecha, bool validarFactura, qint32 fechaAnterior, const QString& numeroAnterior,
                         qint32 fecha, const QString& numero);
// "Este informe se elaboró el 5 de Marzo del año 2026", with ", " and the
// time as "h:nn AM/PM" of ahora when elaboracion is ahora's day.
QString LineaElaboracion(const QDate& elaboracion, const QDateTime& ahora);

class TFrmPsInfoConsecutivoFactura {
public:
    // Reads the period's documents in tr (started and committed here when
    // not active) and builds the bands. Raises fb::Error.
    TFrmPsInfoConsecutivoFactura(fb::Transaction& tr, const TParametrosConsecutivo& parametros);

    // NUMERO_FACTURA, FECHA, TOTAL_BRUTO, TOTAL_DESCUENTO, TOTAL_IVA,
    // TOTAL_PAGO, TOTAL_CONSUMO, by NUMERO_FACTURA.
    datos::TClientDataSet IBQryDatos;
    bool Vacio() { return IBQryDatos.RecordCount() == 0; }
    impresion::TInformeBandas& QuickRep1() { return informe_; }

private:
    void Leer(fb::Transaction& tr);
    void Construir();

    TParametrosConsecutivo parametros_;
    impresion::TInformeBandas informe_;
    Moneda totales_[5];
    // The previous document of the pass.
    bool hayAnterior_ = false;
    qint32 fechaAnterior_ = 0;
    QString numeroAnterior_, aviso_;
};
