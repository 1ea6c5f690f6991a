#pragma once
// The physical-count adjustment (option 1268, "Ajuste por inventario"): for
// every product counted its count, the book stock of the document date and
// the difference as an entry or an exit valued at its cost, a document of
// class "IF". Counts come one at a time (the picker, then the count dialog
// TFrmPsConteoFisico) or by barcode (the count sheet
// TFrmPsPlanillaInFisico, "Abrir planilla", Ctrl+A). What the twin screens
// share is TFrmPsCapturaAjuste (backoffice/inventory/UntPsCapturaAjuste.h).
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/UntPsCapturaAjuste.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;

namespace Ui {
class TFrmPsConteoFisico;
class TFrmPsPlanillaInFisico;
}  // namespace Ui

// The count dialog ("Conteo físico", no close box), the same for every
// line: the book stock, the count, the difference and, for a product whose
// cost is 0, the unit cost, which must be typed before it closes.
class TFrmPsConteoFisico : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsConteoFisico(QWidget* padre = nullptr);
    ~TFrmPsConteoFisico() override;
    // Shown modally on the current line of doc: Accepted once the count
    // (and the cost when it was 0) is in the line, Rejected on Escape.
    int Mostrar(TDocumentoAjuste& doc);
    QLineEdit* EdtExistencia() const;
    QLineEdit* EdtConteo() const;
    QLineEdit* EdtDiferencia() const;
    QLineEdit* EdtCosto() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void EnterConteo();
    void EnterCosto();
    void Refrescar();

    std::unique_ptr<Ui::TFrmPsConteoFisico> ui_;
    TDocumentoAjuste* doc_ = nullptr;
};

// The count sheet: one barcode per row, each counting one unit; closing it
// turns its rows into the document's lines, one per product.
class TFrmPsPlanillaInFisico : public QDialog {
    Q_OBJECT
public:
    TFrmPsPlanillaInFisico(TDocumentoAjuste& doc, QWidget* padre = nullptr);
    ~TFrmPsPlanillaInFisico() override;

    // The product of a barcode (code 0 when none), read in the sheet's own
    // read transaction.
    TProducto BuscarProducto(const QString& barras);
    // The sheet's rows into the document's lines (the count screen has
    // deleted the lines before showing it).
    void GenerarAsientos();
    datos::TClientDataSet& CdsPlanilla() { return planilla_.CdsPlanilla; }
    datos::TDBCaptura* GrdPlanilla() const;
    QLabel* LblTotal() const;
    QAction* MnuCerrar() const { return cerrar_; }

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void SalidaCelda(bool& aceptar);
    void MostrarTotal();

    std::unique_ptr<Ui::TFrmPsPlanillaInFisico> ui_;
    TDocumentoAjuste& doc_;
    TTransaccionPantalla lectura_;
    TPlanillaConteo planilla_;
    datos::TModeloDataSet modelo_;
    QAction* cerrar_ = nullptr;
};

class TFrmPsCapturaDocumentosAjusteFisico : public TFrmPsCapturaAjuste {
    Q_OBJECT
public:
    TFrmPsCapturaDocumentosAjusteFisico();
    ~TFrmPsCapturaDocumentosAjusteFisico() override;

    TFrmPsConteoFisico* Conteo() const { return conteo_; }
    TFrmPsPlanillaInFisico* Planilla() const { return planilla_; }
    QAction* MnuAbrirPlanilla() const { return abrirPlanilla_; }
    // "Abrir planilla": the lines entered so far deleted (after the
    // question) and the sheet shown.
    void AbrirPlanilla();

protected:
    void Columnas() override;
    void AgregarItems(QMenu& menu) override;
    void ProductoElegido() override;
    QString PreguntaTerminar() const override { return kPreguntaTerminoFisico; }
    void SalidaCeldaValor(const QString& campo, bool& aceptar) override;
    void TeclaPropia(const QString& campo, int& tecla, Qt::KeyboardModifiers mods) override;
    void FormatosMostrados() override;

private:
    TFrmPsConteoFisico* conteo_ = nullptr;
    TFrmPsPlanillaInFisico* planilla_ = nullptr;
    QAction* abrirPlanilla_ = nullptr;
};
