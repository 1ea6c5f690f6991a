#pragma once
// TFrmPsImportacionEntradaTraslado (option 1272, "Importación entrada por
// traslado entre almacenes"): a transfer file another store wrote, read
// through the import base screen (backoffice/interchange/UntImportaciones.h)
// and stored as one receipt of class "ET" of this store; its rules are
// backoffice/interchange/ImportacionEntradaTraslado.h. The receipt is written
// whole in the screen's own transaction or not at all: a database error
// rolls it back, is shown with the engine's message and leaves the screen
// open. A store without directory, or without an ET type, gets its message
// and the screen closes.
#include "backoffice/interchange/ImportacionEntradaTraslado.h"
#include "backoffice/interchange/UntImportaciones.h"
#include "backoffice/inventory/CatalogoImportacion.h"

#include <memory>

class TFrmPsImportacionEntradaTraslado : public TFrmImportaciones {
    Q_OBJECT
public:
    explicit TFrmPsImportacionEntradaTraslado(QWidget* padre = nullptr);
    ~TFrmPsImportacionEntradaTraslado() override;

    // Whether the store's directory and ET type let the screen work (false:
    // it said why and is closing).
    bool Disponible() const { return disponible_; }
    const TRecepcionTraslado& Recepcion() const { return recepcion_; }
    // The number the last "Guardar" stored the receipt under.
    QString NumeroGuardado() const { return grabacion_ ? grabacion_->Numero() : QString(); }

protected:
    void SMIWizardDlgBeforeExecute() override;
    void IniciarGrabacion(TTransaccionPantalla& tr) override;
    void GrabarFila(TTransaccionPantalla& tr) override;
    void TerminarGrabacion(TTransaccionPantalla& tr) override;
    QString ClaveFila() override;

private:
    void Rehusar(const QString& mensaje, int tipo, const QString& titulo = {});

    bool disponible_ = true;
    TRecepcionTraslado recepcion_;
    std::unique_ptr<TCatalogoImportacionBD> catalogo_;
    std::unique_ptr<TGrabacionEntradaTraslado> grabacion_;
};
