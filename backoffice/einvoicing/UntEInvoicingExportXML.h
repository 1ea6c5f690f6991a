#pragma once
// TFrmEInvoicingExportXML ("Generar archivos XML de documentos"), opened
// modally by the e-documents report: the stamped files of the approved
// documents of one type, optionally within a number range and a date range,
// written into "Ruta de destino:" as Archivo_<document>.xml, with a progress
// bar on the way. The type list shows the types of approved documents with
// the names of the store's and tills' documents (TiposExportables,
// backoffice/einvoicing/DocumentosElectronicos.h); the caller's store
// transaction serves the reads. "  Aceptar  " checks the type and the
// folder, exports and ends with "Generación finalizada con éxito."; an error
// is shown and the dialog stays open (the files written stay).
#include "platform/Firebird.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmEInvoicingExportXML;
}

class TFrmEInvoicingExportXML : public QDialog {
    Q_OBJECT
public:
    TFrmEInvoicingExportXML(fb::Transaction& tienda, QWidget* padre = nullptr);
    ~TFrmEInvoicingExportXML() override;

    Ui::TFrmEInvoicingExportXML& Controles() { return *ui_; }
    // The chosen type (its 4 characters); empty when none.
    QString Tipo() const;
    // Chooses the type in the list; false when it is not there.
    bool ElegirTipo(const QString& tipo);
    // The files the last export wrote.
    int Escritos() const { return escritos_; }

    void cxLblOkClick();
    void BtnRutaClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmEInvoicingExportXML> ui_;
    fb::Transaction& tienda_;
    int escritos_ = 0;
};
