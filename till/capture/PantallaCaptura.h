#pragma once
// The capture screen as the dialogs it opens see it, beside the open
// document (TCapturaVenta) they are handed with it: what they ask of the
// screen itself. Implemented by TFrmPsEstCaptura (FrmPsEstCaptura.h), which
// only its own files and the program include.
#include <QChar>
#include <QString>

struct TRecalculoLinea;
class TFrmPsEstCotizaciones;
namespace datos {
class TDataSet;
}

class TPantallaCaptura {
public:
    virtual ~TPantallaCaptura() = default;
    // A document the dialog reloaded into the capture sets printed (or
    // filed) as the screen prints it; true when printed.
    virtual bool ImprimirDocumentoRecargado(QChar clase, int electronico, bool soloPdf) = 0;
    // The delivered invoice's header a delivery receipt prints (null: none).
    virtual void FijarMaestroControlEntregas(datos::TDataSet* maestro) = 0;
    // The capture emptied, or restarted in the till's default document.
    virtual void LimpiarCaptura() = 0;
    virtual void ReiniciarDocumento() = 0;
    // The recomputation of a line the prompts are handed.
    virtual void RecalcularLinea(const TRecalculoLinea& argumentos) = 0;
    // The header's customer shown in place of the customer box.
    virtual void MostrarClienteDocumento() = 0;
    // A loaded invoice's captions on the screen: the document's label, and
    // the seller and the customer when not empty (the customer box then
    // disabled).
    virtual void MostrarDocumentoCargado(const QString& etiqueta, const QString& vendedor, const QString& cliente) = 0;
    // The once-created quote screen (null when not created).
    virtual TFrmPsEstCotizaciones* Cotizaciones() const = 0;
};
