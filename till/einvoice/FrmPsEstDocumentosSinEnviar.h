#pragma once
// TFrmPsEstDocumentosSinEnviar, " Documentos electrónicos sin enviar": the
// e-documents of a chosen day sent and not approved (TReenvioDocumentos,
// DocumentosSinEnviar.h), each listed once. A double click (or function 12)
// prepares the current one, sends it again when it has to be and stores its
// codes, then closes with Tag 1 or 2 for the caller (function code 41), which
// files its PDF on a networked till; "Enviar Documentos Seleccionados" does
// the same for every ticked one, filing each PDF here, and closes with Tag 0.
// In e-invoicing test mode the date box is disabled.
#include "till/documents/FrmPsEstDocumentosDia.h"
#include "till/einvoice/DocumentosSinEnviar.h"

class TFrmPsEstDocumentosSinEnviar : public TFrmPsEstDocumentosDia {
    Q_OBJECT
public:
    TFrmPsEstDocumentosSinEnviar(TCapturaVenta& captura, TPantallaCaptura& pantalla, qint32 almacen,
                                 const QString& prefijoDevolucion, QWidget* padre = nullptr);

    qint32 Almacen = 0;
    QString PrefijoDevolucionFE;
    TReenvioDocumentos& Reenvio() { return reenvio_; }
    // The send flag of the document last prepared.
    bool Enviar() const { return reenvio_.Enviar; }
    bool ReenviarDocumento() { return reenvio_.ReenviarDocumento(); }

protected:
    void ElegirDocumento() override;
    void ProcesarMarcados() override;
    void showEvent(QShowEvent* evento) override;

private:
    // The current row prepared; with enviar, sent and, when approved, its
    // codes stored. Tag 0 when it was neither approved nor already stamped.
    void Procesar(bool dobleClic);

    TReenvioDocumentos reenvio_;
};
