#pragma once
// What the till's document print (ImprimirDocumento of
// till/printing/ImpresionVenta.h) tells and files by: the messages of a
// class whose layout is missing and the number an electronic return or
// adjustment note is filed under.
#include <QString>

namespace fb {
class Transaction;
}

// Information messages (no title): the document prints nothing and the
// print counts as done.
inline const QString kSinFormatoFacturaVenta = QStringLiteral(
    "No es posible imprimir la factura electrónica de venta.\rLige un formato en la cartilla de almacenes del "
    "Administrador POS.");
inline const QString kSinFormatoCotizacion = QStringLiteral(
    "No es posible imprimir la cotización.\rLige un formato en la cartilla de almacenes del Administrador POS.");
inline const QString kSinFormatoControl = QStringLiteral(
    "No es posible imprimir el control de entregas.\rLige un formato en la cartilla de almacenes del "
    "Administrador POS.");
inline const QString kSinFormatoSeparacion = QStringLiteral(
    "No es posible imprimir la separación de articulos.\rLige un formato en la cartilla de almacenes del "
    "Administrador POS.");
inline const QString kSinFormatoNotaDebito = QStringLiteral(
    "No es posible imprimir la nota débito.\rLige un formato en la cartilla de almacenes del Administrador POS.");
// Warnings titled "Caja Punto de Venta": the print fails.
inline const QString kSinFormatoDevolucion = QStringLiteral("No se ha asignado el formato para la devolución");
inline const QString kSinFormatoNotaAjuste =
    QStringLiteral("No se ha asignado el formato para la nota de ajuste tipo crédito al documento equivalente");
inline const QString kSinFormatoBono = QStringLiteral("No se ha asignado el formato para el bono");
inline const QString kSinFormatoRetiro = QStringLiteral("No se ha asignado el formato para el retiro parcial");

// The printer an electronic POS invoice's PDF is made with when the
// machine has it.
inline const QString kImpresoraPdf = QStringLiteral("Microsoft XPS Document Writer");

// The width of the pages a POS invoice's or a note's PDF is rendered on
// (a sales invoice's takes the PDF's own page, impresion::kAnchoImagenPdf).
inline constexpr int kAnchoPdfTirilla = 300;

// The number an electronic return or adjustment note is filed under:
// outside test mode the prefix of its e-document definition followed by the
// number from its eighth character on without leading zeros
// ("DEV-01-00000123" → prefijo + "123"); in test mode the number itself.
QString NumeroRadicacionNota(const QString& prefijo, const QString& numero, bool pruebas);

// FDO_PREFIJO of the station file's active FEL_DOCUMENTOS row of the
// document type and module (invoice class 0), read in estacion (started
// here and ended again when it was not active); empty when there is none.
// Database errors are raised.
QString PrefijoDocumentoElectronico(fb::Transaction& estacion, const QString& tipoDocumento, qint16 modulo);
