#pragma once
// TPrintpreview: the own print preview of the stored-layout documents. The
// renderer draws a document on the page canvases of its page store
// (printing/PaginasImpresas.h), in this order: AsignarTamanoPagina (when the
// layout sets the page), Titulo and Archivo, NuevoDocumento, LienzoPagina /
// NuevaPagina, TerminarDocumento; then PageWidthBtnClick and either
// ShowModal, SaveJPG with GuardarPdf, or SaveBtnClick. The window pages,
// zooms, searches the texts, prints (all pages as one job, a range as one
// job per page) and saves as one JPEG, a ".djq" or a PDF.
//
// The save dialog, its texts in Spanish (Qt's own words through
// plataforma::InstalarTraduccionQt), offers the PDF first and writes it from
// the pages' recordings, texts as texts, one sheet of the document's paper
// per page.
#include "printing/PaginasImpresas.h"

#include <QDialog>
#include <QWidget>

#include <memory>

class QFileDialog;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

// The save dialog's title.
inline const QString kTituloGrabar = QStringLiteral("Grabar el documento en un archivo");

namespace Ui {
class TPrintpreview;
class TDlgImprimirPaginas;
}  // namespace Ui

// The printer and page range the print button asks for.
class TDlgImprimirPaginas : public QDialog {
    Q_OBJECT
public:
    TDlgImprimirPaginas(int paginas, QWidget* parent = nullptr);
    ~TDlgImprimirPaginas() override;
    bool Todas() const;
    int Desde() const;
    int Hasta() const;
    int Impresora() const;  // index in the program printer's list

private:
    std::unique_ptr<Ui::TDlgImprimirPaginas> ui_;
};

class TPrintpreview : public QDialog, public impresion::TVistaPrevia {
    Q_OBJECT
public:
    explicit TPrintpreview(QWidget* parent = nullptr);
    ~TPrintpreview() override;

    // ---- What the renderer uses ----
    impresion::TDocumentoPaginas& Documento() override { return documento_; }
    bool AsignarTamanoPagina(int ancho, int alto) { return documento_.AsignarTamanoPagina(ancho, alto); }
    void NuevoDocumento() { documento_.NuevoDocumento(); }
    QPainter* LienzoPagina(int n) { return documento_.LienzoPagina(n); }
    int NuevaPagina() { return documento_.NuevaPagina(); }
    // Finishes the document; the preview then shows page 1 (also when the
    // renderer finishes it through Documento()).
    void TerminarDocumento() { documento_.TerminarDocumento(); }
    void SaveJPG(const QString& base, const QString& extension, int alto, int ancho) {
        documento_.SaveJPG(base, extension, alto, ancho);
    }
    void GuardarPdf(const QString& base, const QString& archivoPdf) { documento_.GuardarPdf(base, archivoPdf); }
    int ShowModal() override;

    // ---- The page shown ----
    int PaginaActual() const { return actual_; }
    void MostrarPagina(int n);
    // The paint box, in the scroll box's content.
    QWidget* PaintBox1() const;
    QScrollArea* ScrollBox1() const;
    QLabel* LblEstado() const;
    QLabel* LblPapel() const;
    QLineEdit* EdtBusqueda() const;
    QToolButton* Boton(const char* nombre) const;
    QFileDialog* SaveDialog() const { return saveDialog_; }

    // ---- Handlers ----
    void PriorBtnClick();
    void NextBtnClick();
    void PageWidthBtnClick() override;
    void FullPageBtnClick();
    void SpdCalculadoraClick();
    void PrintBtnClick();
    // Prints after the dialog: all pages, or desde..hasta one job each.
    void Imprimir(bool todas, int desde, int hasta);
    void SaveBtnClick() override;
    void SpdBuscarClick();
    void Buscar();
    void SpdSalirClick();
    // A click on the page while zooming.
    void PaintBox1Click();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    class TPaintBox;
    void DocumentoTerminado();
    bool FormKeyDown(QKeyEvent* evento);
    bool Rueda(int delta);
    void IrAnterior(bool alFinal);
    void IrSiguiente();
    void Desplazar(int pixeles);
    bool EnElTope() const;
    bool EnElFondo() const;
    void ColocarPaintBox(const QRect& area);
    void Anunciar(const QString& texto);
    QSize Papel() const;

    std::unique_ptr<Ui::TPrintpreview> ui_;
    impresion::TDocumentoPaginas documento_;
    TPaintBox* paintBox_;
    QFileDialog* saveDialog_;
    int actual_ = 0;
};

// Makes the preview of the renderer's documents this window
// (impresion::InstalarVistaPrevia); each program with screens calls it at start.
void InstalarPrintPreview();
