#pragma once
// TFrmPsCapturaPrecio ("  Captura de precio de venta"): the sale price of the
// current entry line worked out from its unit cost, a percentage as markup
// ("Incremento") or margin ("Rentabilidad") and a rounding step, kept in the
// line's proposal of the capture's CdsPrecioVenta; the document's finishing
// makes every proposal other than 0 the product's price. Made with its
// capture screen and freed with it; shown not modally, on top. While the
// screen is open it remembers the last percentage, type and step for the
// next line.
#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class TFrmPsCapturaDocumentos;
namespace Ui {
class TFrmPsCapturaPrecio;
}

class TFrmPsCapturaPrecio : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsCapturaPrecio(TFrmPsCapturaDocumentos& captura);
    ~TFrmPsCapturaPrecio() override;

    // Shown on the current line's proposal (its product's price read now);
    // focus in the calculation-type box.
    void Mostrar();
    void EnfocarTipo();
    // The proposal is being edited here.
    bool Editando() const { return editando_; }

    QLabel* LblValorBase() const;
    QLabel* LblValorActual() const;
    QComboBox* CmbTipoIncremento() const;
    QLineEdit* EdtPorcentaje() const;
    QComboBox* CmbRedondear() const;
    QLineEdit* EdtPrecioVenta() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;

private:
    enum class TCambio { Porcentaje, Tipo, Redondeo };
    void Recalcular(TCambio cambio);
    void Cargar();
    // The proposal kept (the typed price with it) and left; false when the
    // typed price was refused (its message shown, the kept price back in
    // the editor, still being edited).
    [[nodiscard]] bool Guardar();
    // Guardar as the dialog leaves the line: a refused price leaves the kept
    // one, which is saved.
    void GuardarAlSalir();
    // Enter in the sale price: back to the grid's next row.
    void Volver();

    std::unique_ptr<Ui::TFrmPsCapturaPrecio> ui_;
    TFrmPsCapturaDocumentos& captura_;
    bool editando_ = false;
    bool cargando_ = false;
    double ultimoPorcentaje_ = 0;
    int ultimoRedondeo_ = -2;
    int ultimoTipo_ = 0;
};
