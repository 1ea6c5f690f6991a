#pragma once
// The cost adjustment (option 1269, "Ajuste al costo"): a document of class
// "AC" whose lines change the cost of products without moving quantities.
// For each product the user gives an adjustment value ("AJUSTE") and, in
// the dialog TFrmPsCalculoAjuste, how it applies; finishing re-costs every
// product from the document date (REAFECTACION), which turns each line's
// value into a cost amount, before the document is committed. What the
// twin screens share is TFrmPsCapturaAjuste
// (backoffice/inventory/UntPsCapturaAjuste.h).
#include "backoffice/inventory/UntPsCapturaAjuste.h"

#include <QDialog>

#include <memory>

class QPushButton;
class QRadioButton;

namespace Ui {
class TFrmPsCalculoAjuste;
}

// "Cálculo del ajuste" (no border icons): on what ("Costo Unitario",
// "Costo Total"), by what ("Precio", "Porcentaje") and how ("Incremento",
// "Decremento", "Nuevo Valor") the value applies. Hidden, not freed, between
// lines, so the next line is offered the last choices.
class TFrmPsCalculoAjuste : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsCalculoAjuste(QWidget* padre = nullptr);
    ~TFrmPsCalculoAjuste() override;

    // Shown modally for the current line of doc: Accepted once "Aceptar"
    // wrote the line's AJUSTE_COSTO, Rejected on Escape.
    int Mostrar(TDocumentoAjuste& doc);
    // The code of the choices made (CodigoAjusteCosto), 0 while one is missing.
    int Codigo() const;
    // "Aceptar": a missing choice is warned of and the dialog stays.
    void Aceptar();

    QRadioButton* RdbCostoUnitario() const;
    QRadioButton* RdbCostoTotal() const;
    QRadioButton* RdbPrecio() const;
    QRadioButton* RdbPorcentaje() const;
    QRadioButton* RdbIncremento() const;
    QRadioButton* RdbDecremento() const;
    QRadioButton* RdbNuevoValor() const;
    QPushButton* BtnAceptar() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void PorCambiado();

    std::unique_ptr<Ui::TFrmPsCalculoAjuste> ui_;
    TDocumentoAjuste* doc_ = nullptr;
};

class TFrmPsCapturaDocumentosAjusteCosto : public TFrmPsCapturaAjuste {
    Q_OBJECT
public:
    TFrmPsCapturaDocumentosAjusteCosto();
    ~TFrmPsCapturaDocumentosAjusteCosto() override;

    TFrmPsCalculoAjuste* Calculo() const { return calculo_; }

protected:
    void Columnas() override;
    void ProductoElegido() override;
    QString PreguntaTerminar() const override { return kPreguntaTerminar; }
    void SalidaCeldaValor(const QString& campo, bool& aceptar) override;
    // The grid keys of the count screen but the last: the value columns
    // move with Up and Down whatever they hold.
    void TeclaPropia(const QString&, int&, Qt::KeyboardModifiers) override {}
    void FormatosMostrados() override;

private:
    TFrmPsCalculoAjuste* calculo_ = nullptr;
};
