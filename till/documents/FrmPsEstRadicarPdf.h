#pragma once
// TFrmPsEstRadicarPdf, " Radicar Pdf": the electronic documents of a chosen
// day (those with an e-invoice prefix; in test mode the test file's), whose
// PDF is filed again with the provider by the capture screen's print
// routine in PDF mode after they are reloaded into its sets. A double click
// (or function 12) loads the current document with its DIAN standard and
// the type and module of its e-document name and closes with Tag 1 or 2 for
// the caller (function code 40), which files it on a networked till;
// "Radicar Documentos Seleccionados" files every ticked one here, on any
// till, and the screen stays open. With the till's PRUEBAS_FE "S" the date
// box is disabled.
#include "till/documents/FrmPsEstDocumentosDia.h"

inline const QString kMensajeSinDocumentosRadicar = QStringLiteral("No hay documentos disponibles para radicar.");

class TFrmPsEstRadicarPdf : public TFrmPsEstDocumentosDia {
    Q_OBJECT
public:
    TFrmPsEstRadicarPdf(TCapturaVenta& captura, TPantallaCaptura& pantalla, qint32 almacen, QWidget* padre = nullptr);

    qint32 Almacen = 0;
    // The DIAN standard of the document last loaded ("01", "02", "94"...).
    QString EstandarDian;

protected:
    void ElegirDocumento() override;
    void ProcesarMarcados() override;
    void showEvent(QShowEvent* evento) override;

private:
    // The row's standard into the capture header, and the type and module of
    // a note's e-document name.
    void PrepararDocumento(bool conNombreNota);
};
