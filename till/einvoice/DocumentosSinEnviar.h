#pragma once
// The resend of the e-documents of a day that were sent and not approved,
// without widgets: the unsent e-documents screen (TFrmPsEstDocumentosSinEnviar)
// owns one TReenvioDocumentos over its day file (TBaseFecha with
// TOpcionesBaseFecha::SinEnviar()) and the capture's sets.
//
// Preparing the current list row loads it into the capture sets and decides
// whether it still has to be sent: a document carrying its CUFE (CUDE) is
// not; one whose approval is found in today's station control log gets it
// written into the day file (and its control row there the store's
// response) and is not; a note needs its related invoice's CUFE, read from
// the invoice's own day file (the date from the note's REASON_DN, written
// "dd/mm/yyyy" by the save, or asked for). The related-invoice values are
// cleared for every document, so an invoice resent after a note carries
// none. ReenviarDocumento sends it once (TDocumentoElectronico::Reenviar);
// GuardarTimbre stores an approved document's codes in its day-file row.
#include "till/documents/DocumentosDia.h"
#include "till/einvoice/DocumentoElectronicoCaptura.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

inline const QString kMensajeSinDocumentosEnviar = QStringLiteral("No hay documentos pendientes por enviar.");
inline const QString kMensajeCufeRequerido =
    QStringLiteral("el valor del CUFE es requerido para realizar la nota crédito de la factura.");
inline const QString kMensajeFacturaNoEncontrada = QStringLiteral(
    "No se encontro la factura asociada a nota crédito. Debido a lo anterior no se puede realizar el re-envió del "
    "documento.");
// The date dialog's label before the invoice number.
inline const QString kEtiquetaFechaFactura = QStringLiteral("Es necesario obtener el CUFE de la factura: ");

// REASON_DN as the save writes it ("dd/mm/yyyy"); an invalid date for
// anything else.
QDate FechaRazonNota(const QString& texto);

class TReenvioDocumentos {
public:
    // Over the day file of base and the document of captura, with the till's
    // records and databases of contexto (its references must outlive it).
    TReenvioDocumentos(TBaseFecha& base, TCapturaVenta& captura, const TContextoCaja& contexto);
    TReenvioDocumentos(const TReenvioDocumentos&) = delete;
    TReenvioDocumentos& operator=(const TReenvioDocumentos&) = delete;

    TDocumentoElectronico Documento;

    // 1 invoice, 2 note; 0 after a stop or a failed send.
    int Tag = 0;
    // The current document is to be sent (set by the preparation only).
    bool Enviar = false;
    // A stop asked the screen to close.
    bool CierrePedido = false;
    // The invoice of the note being prepared.
    QString FacturaRelacionada, CufeRelacionado, FechaTimbradoRelacionada;
    QDateTime FechaRelacionada;
    // The provider's contingency flag of today (taken at creation).
    qint16 Contingencia = 0;
    // The note's e-document name of the last note rebuilt.
    QString NombreNota;
    // The date dialog: false when the cashier does not confirm; fecha is the
    // chosen day. Unset: the stop of a refused date.
    std::function<bool(const QString& factura, QDate& fecha)> PedirFechaFactura;

    // The current list row: Tag by its number, the send flag off, loaded
    // into the capture with its stamp identifiers (CargarDocumento) and the
    // date of the screen's date box.
    void Preparar(const QDate& fecha);
    // ReenviarNota for "DEV" or "NAE", ReenviarFactura otherwise.
    bool ReenviarDocumento();
    bool ReenviarFactura();
    bool ReenviarNota();
    // The codes of the approved current document into the capture header
    // and its day-file row (committed, the transaction kept); dobleClic also
    // stores a note's QR text.
    void GuardarTimbre(bool dobleClic);
    // The current row's definition, the contingency flag and the POS data of
    // its own till and cashier, for the rebuild.
    TOrigenReenvio Origen();

private:
    bool PrepararTimbre(TCapturaVenta& captura);
    void CompletarReferencia(TCapturaVenta& captura);
    bool BuscarFacturaRelacionada();
    void RegistrarAprobacion(bool nota, const QString& codigo, const QString& qr);
    void Detener();
    QString Fila(const char* campo) const;
    qint32 Dia() const;

    TBaseFecha& base_;
    TCapturaVenta& captura_;
    datos::TClientDataSet datosCaja_;
};
