#pragma once
// The till's document print: a document of the capture (a sale, a return or
// note, a voucher, a withdrawal slip, a quote, a delivery receipt, a layaway,
// a debit note) through the store's layout for its class, and for an
// electronic document its PDF made and filed. What each class prints with
// (its layout, its print sets, how it is filled, whether the cashier is asked
// where it goes, the ticket, the PDF's width) is one row of a table; the
// screen hands in only what it shows (TPasosImpresion). Also where the
// documents go when there is no printer, and the name each is written under.
#include "printing/ImpresionDocumentos.h"

#include <QChar>
#include <QString>

#include <functional>

class Moneda;
class TCapturaVenta;
struct TContextoCaja;
struct TRegRutas;
namespace datos {
class TDataSet;
}

// The till's output folder: "Archivos" under its install folder (what the
// engine writes a document printed without a printer into, made when
// missing; the preview's save dialog starts there). Empty without an
// install folder: the folder the program runs in.
QString CarpetaSalidaCaja(const TRegRutas& rutas);

// The name a document of class clase ('S' sale, 'D' return or note, 'B'
// voucher, 'R' withdrawal, 'Z' quote, 'E' delivery control, 'P' layaway,
// 'N' debit note) is printed under: the class, '_' and its number
// ("S_POS1", "D_DEV-01-00000001"); a document without a number takes the
// time of printing instead ("R_20260307_104500").
QString NombreDocumentoImpreso(QChar clase, const QString& numero);

// The PDF filing of an electronic document: the identifier as filed, the
// page width, the class (1 POS invoice or debit note, 2 sales invoice,
// 3 return or adjustment note) and the layout.
struct TRadicacionPdf {
    QString documento;
    int ancho = 0;
    qint16 clase = 0;
    QString formato;
};

// What the screen does for the print.
struct TPasosImpresion {
    // Asks the cashier where the document goes; false when cancelled (the
    // screen preview then). Without it: impresion::ElegirSalidaImpresion.
    std::function<bool(impresion::TSalidaImpresion&)> ElegirSalida;
    // Renders and files the PDF of an electronic document (the capture's
    // GenerarRadicarPdf); soloPdf as the print was asked.
    std::function<void(const TRadicacionPdf&, bool soloPdf)> Radicar;
    // Around refilling the print lines from the capture lines: the screen's
    // controls off (false) and on again (true), the pending gift forgotten.
    std::function<void(bool habilitar)> Pantalla;
};

// One document to print.
struct TDocumentoImpresion {
    QChar clase;
    int electronico = 0;   // 1: the PDF of an electronic document made and filed
    bool soloPdf = false;  // no paper
    // The sale's print lines and VAT bases made again from the capture
    // lines (the save sets it); cleared once a sale or debit note printed.
    bool& rellenar;
    const Moneda& valorRetiro;  // the withdrawal slip's amount (class 'R')
    // The delivered invoice's header of a delivery receipt (class 'E').
    const datos::TDataSet* maestroControlEntregas = nullptr;
};

// Prints the document of the capture through the store's layout for its
// class. True when printed or when there was nothing to print; a missing
// layout is told as its class tells it (information: nothing printed and
// true; warning titled "Caja Punto de Venta": false). Print sets are left
// empty for the next document.
bool ImprimirDocumento(TContextoCaja& contexto, TCapturaVenta& captura, const TDocumentoImpresion& documento,
                       const TPasosImpresion& pasos);
