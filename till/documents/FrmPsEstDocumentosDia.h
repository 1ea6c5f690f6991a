#pragma once
// What the reprint of a date (TFrmPsEstImpresion) and the PDF filing
// (TFrmPsEstRadicarPdf) screens share: the day file of their own
// (TBaseFecha, DocumentosDia.h), the date chooser (QvFecha, the spin button
// cxSpinButton1, "(Hoy)"), the day's documents with their ticks, the popup
// menu PumImpresion ("Marcar Todos Los Documentos", "Desmarcar Todos Los
// Documentos" and the screen's batch) and the status bar of a missing file.
// Keys go through the station's bindings: function 12 picks the current
// document (as a double click does), 14 closes. Created by the capture
// screen for one use, shown modally and read through Tag.
#include "till/documents/DocumentosDia.h"
#include "till/lists/FrmListaCaja.h"

#include <memory>

namespace Ui {
class TFrmPsEstDocumentosDia;
}
namespace datos {
class TDBLista;
class TQvFecha;
}  // namespace datos
class QMenu;
class QStatusBar;
class TCapturaVenta;
class TPantallaCaptura;

class TFrmPsEstDocumentosDia : public TFrmListaCaja {
    Q_OBJECT
public:
    TFrmPsEstDocumentosDia(TCapturaVenta& captura, TPantallaCaptura& pantalla, const TOpcionesBaseFecha& opciones,
                           QWidget* padre);
    ~TFrmPsEstDocumentosDia() override;

    // 0 nothing chosen, 1 an invoice loaded, 2 a return or adjustment note.
    int Tag = 0;

    TBaseFecha& Base() { return base_; }
    datos::TQvFecha& QvFecha() const;
    datos::TDBLista& Grilla() const;
    QStatusBar& StatusBar() const;
    QMenu& PumImpresion() const { return *pum_; }

    // The file of fecha into the list (TBaseFecha::AbrirBaseFecha), the status
    // bar's text, the columns fitted.
    void AbrirBaseFecha(const QDate& fecha);
    // The spin button: the date one day back (-1) or on (1), then opened.
    void CambiarFecha(int dias);
    // MARCA "S" (or "N") on every row, the grid not repainting meanwhile.
    void MarcarTodos(bool marcar);
    // The tick of the current row flipped.
    void AlternarMarca();
    // The chosen date of the box.
    QDate Fecha() const;
    // The current row into the capture sets with this Tag.
    void CargarDocumento();
    // The current row with its Tag (TagDocumento) loaded; false, with vacio
    // shown as an error, when the list is empty.
    bool CargarActual(const QString& vacio);

protected:
    // A double click or function 12 on the list.
    virtual void ElegirDocumento() = 0;
    // The third item of the popup.
    virtual void ProcesarMarcados() = 0;
    // Sets the captions: the window's, the tick column's and the batch item's.
    void Rotular(const QString& titulo, const char* marca, const QString& lote);
    // Runs accion for each ticked row, in the list's order, with the capture
    // grid and the list not repainting.
    void RecorrerMarcados(const std::function<void()>& accion);

    bool EjecutarFuncion(qint16 funcion) override;
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;

    TCapturaVenta& captura_;
    TPantallaCaptura& pantalla_;

private:
    void FechaCambiada();
    void MostrarColumnas();

    std::unique_ptr<Ui::TFrmPsEstDocumentosDia> ui_;
    TBaseFecha base_;
    QMenu* pum_ = nullptr;
    QString marca_ = QStringLiteral("IMPRIMIR");
    bool mostrando_ = false;
};
