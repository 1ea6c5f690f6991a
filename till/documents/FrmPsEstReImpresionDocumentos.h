#pragma once
// TFrmPsEstReImpresionDocumentos, "Reimpresión de documentos": the quotes of
// one date (and of one customer when typed) that still have a line to
// invoice; the one chosen (double click) is loaded into the capture sets and
// the quote print sets (CargarCotizacion, Cotizaciones.h) and the screen
// closes with Tag 1; the capture screen prints it (function code 38).
// Created by each code 38, owned by the capture screen.
#include "common/ClientDataSet.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstReImpresionDocumentos;
}
class TCapturaVenta;
class TPantallaCaptura;

class TFrmPsEstReImpresionDocumentos : public QDialog {
    Q_OBJECT
public:
    TFrmPsEstReImpresionDocumentos(TCapturaVenta& captura, TPantallaCaptura& pantalla, QWidget* padre);
    ~TFrmPsEstReImpresionDocumentos() override;

    Ui::TFrmPsEstReImpresionDocumentos& Controles() { return *ui_; }
    // 1 when a quote was loaded.
    int Tag = 0;
    // The search's rows: DOCUMENTO, FECHA.
    datos::TClientDataSet QryDocumento;

    // "Buscar".
    void BuscarDocumentos();
    // A double click on the list: the current row loaded.
    void ElegirDocumento();
    // The current row of the kind (the combo's index; only 0, quote, loads).
    void CargarDocumento(int tipo);

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsEstReImpresionDocumentos> ui_;
    TCapturaVenta& captura_;
    TPantallaCaptura& pantalla_;
};
