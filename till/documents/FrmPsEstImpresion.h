#pragma once
// TFrmPsEstImpresion, " Re-imprimir factura/devolución/nota ajuste": the
// documents saved on a chosen day (the day's own file, also in e-invoicing
// test mode), printed again on paper through the capture screen's print
// routine after they are reloaded into its sets. A double click or function
// 12 loads the current document and closes with Tag 1 (invoice) or 2
// (return, adjustment note) for the caller to print; "Imprimir Documentos
// Seleccionados" prints every ticked one here, leaves the capture empty in
// the till's default mode and closes with Tag 0. Created by function code 27
// with a copy of the store record.
#include "till/documents/FrmPsEstDocumentosDia.h"

inline const QString kMensajeSinDocumentosReimprimir = QStringLiteral("No hay documentos disponibles para re-imprimir");

class TFrmPsEstImpresion : public TFrmPsEstDocumentosDia {
    Q_OBJECT
public:
    TFrmPsEstImpresion(TCapturaVenta& captura, TPantallaCaptura& pantalla, const TAlmacen& almacen,
                       QWidget* padre = nullptr);

    // The store record the screen was created with.
    TAlmacen Almacen;

protected:
    void ElegirDocumento() override;
    void ProcesarMarcados() override;
};
