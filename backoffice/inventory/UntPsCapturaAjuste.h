#pragma once
// TFrmPsCapturaAjuste: what the physical-count adjustment
// (TFrmPsCapturaDocumentosAjusteFisico, option 1268) and the cost adjustment
// (TFrmPsCapturaDocumentosAjusteCosto, option 1269) screens share: the
// header (TEncabezadoCaptura), the line grid with its keys, the product
// picker's hooks (CopiarDatos), the "Ordenar por ..." items, the panel of
// the focused line, leaving, and finishing: numbered, stored and printed.
// The document is TDocumentoAjuste (backoffice/inventory/DocumentoAjuste.h):
// its lines are written as they are posted, in the screen's own
// transaction, which finishing commits and leaving rolls back.
#include "backoffice/inventory/CapturaInventario.h"
#include "backoffice/inventory/DocumentoAjuste.h"

#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;

namespace datos {
class TDBCaptura;
}
namespace Ui {
class TFrmPsCapturaAjuste;
}

class TFrmPsCapturaAjuste : public TFrmPsCapturaInventario {
    Q_OBJECT
public:
    ~TFrmPsCapturaAjuste() override;

    TDocumentoAjuste& Documento() { return doc_; }

    QComboBox* CmbTipo() const;
    QLineEdit* EdtConsecutivo() const;
    QDateEdit* EdtFecha() const;
    QLineEdit* EdtConcepto() const;
    QLabel* LblNombreTipo() const;
    QLabel* LblClase() const;
    QLabel* LblNombre() const;
    QLabel* LblReferencia() const;
    datos::TDBCaptura* ViewCaptura() const;
    QGroupBox* PnlProgreso() const;
    QProgressBar* PrgReafectacion() const;
    QMenu* PopMnuAjuste() const { return popup_; }

    // The header's steps.
    void TipoElegido(int indice) { encabezado_->TipoElegido(indice); }
    // Enter in the concept: the header fixed, the lines opened with a first one.
    void EntrarLineas();

    // The line steps.
    void EliminarLinea() override;
    void TerminarDocumento() override;

public slots:
    // The picker's choice into the current line, then the screen's dialog.
    void CopiarDatos();

protected:
    explicit TFrmPsCapturaAjuste(TDocumentoAjuste::TTipoAjuste tipo);
    // What the screen's constructor runs once it is whole (it calls the
    // screen's own steps): the store read, the picker made anew, the grid,
    // the types. A failure is shown and leaves the screen closed to input.
    void Iniciar();

    // What each screen adds: its grid columns, its popup items, what follows
    // a chosen product (its dialog), the finishing question, the checks of
    // its value cells, its display formats.
    virtual void Columnas() = 0;
    virtual void AgregarItems(QMenu& /*menu*/) {}
    virtual void ProductoElegido() = 0;
    virtual QString PreguntaTerminar() const = 0;
    virtual void SalidaCeldaValor(const QString& /*campo*/, bool& /*aceptar*/) {}
    virtual void FormatosMostrados() = 0;

    // The line posted (its error shown, the line kept as typed: false) and a
    // new one started with the focus on its name.
    bool PostarYContinuar();
    // A product choice given up: the line as it was before it.
    void CancelarLinea();
    // The grid's focus on the column of a field.
    void EnfocarCampo(const QString& campo);
    const TAlmacenInventario& Almacen() const { return almacen_; }

    bool LineaConProducto() const override { return doc_.LineaConProducto(); }
    void SalidaCelda(datos::TDBCaptura& g, bool& aceptar) override;
    void MostrarLinea() override;
    quint16 BotonesSalirEdicion() const override { return mbYes; }
    void showEvent(QShowEvent* evento) override;

private:
    void Preparar();
    // After a finishing that stopped: the capture goes on after the last line.
    void Seguir();

    std::unique_ptr<Ui::TFrmPsCapturaAjuste> ui_;
    TDocumentoAjuste doc_;
    bool mostrado_ = false;
    QMenu* popup_ = nullptr;
};
