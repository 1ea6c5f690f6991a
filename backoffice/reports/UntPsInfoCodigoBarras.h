#pragma once
// The barcode reports of the report launcher, over the articles chosen in
// its tree:
//   - TFrmPsInfoCodigoBarras ("Etiquetas de código de barras", option
//     1249): one row per article with up to six copies of its barcode
//     across ("Número de copias" 0 to 6; the code under the bars with
//     "Código de barras");
//   - TFrmPsInfoTiquetesCodigoBarras ("Tiquetes de productos con código de
//     barras", 1251): framed tickets two per row (barcode with its code,
//     name, reference, VAT rate, unit price), "Copias por artículo" ÷ 2 rows
//     per article with the article on both sides.
// Each barcode takes its article's symbology (TipoBarras; EAN-13 for an
// empty or unknown one). An article whose code its symbology refuses is
// left out of the report and named in ArticulosRechazados.
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "printing/InformeBandas.h"

#include <QString>
#include <QStringList>

#include <vector>

// A chosen article: the node values the forms read.
struct TArticuloBarras {
    QString codigoBarras, tipo, descripcion, referencia;
    Moneda tarifaIva, precioUnitario;
};

// "El código de barras ... no se puede imprimir ..." for the refused ones;
// empty when none was.
QString MensajeCodigosRechazados(const QStringList& rechazados);

class TFrmPsInfoCodigoBarras {
public:
    TFrmPsInfoCodigoBarras(const std::vector<TArticuloBarras>& articulos, int copias, bool conTexto);
    // CodigoBarras, Tipo: one row per printable article.
    datos::TClientDataSet CdsArticulos;
    QStringList ArticulosRechazados;
    impresion::TInformeBandas& QuickRep1() { return informe_; }

private:
    impresion::TInformeBandas informe_;
};

class TFrmPsInfoTiquetesCodigoBarras {
public:
    TFrmPsInfoTiquetesCodigoBarras(const std::vector<TArticuloBarras>& articulos, int copias);
    // CODIGO_BARRAS, TIPO_CODIGO_BARRAS, DESCRIPCION, REFERENCIA,
    // TARIFA_IVA, PRECIO_UNITARIO and the same with "_2" (the right ticket).
    datos::TClientDataSet CdsTiquetes;
    QStringList ArticulosRechazados;
    impresion::TInformeBandas& QckRepTiquetes() { return informe_; }

private:
    impresion::TInformeBandas informe_;
};
