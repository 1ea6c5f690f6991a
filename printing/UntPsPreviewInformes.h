#pragma once
// TFrmPreviewQuorvi: the preview of the back office's reports. A report form
// draws its pages on a page store (printing/PaginasImpresas.h) and hands it
// to TPreviewQuorvi, which shows it in this window, modally or not. The
// window pages with thumbnails, zoom, keys and wheel, searches the pages'
// texts, prints a page range in copies through TfrmSelectPrinter, opens and
// saves ".QRP" reports and exports them (printing/PreviewInformes.h), mails
// the saved file, starts the calculator, and keeps the user's archive of
// reports (printing/HistorialInformes.h); a report titled "Archivador..."
// opens it as the archive browser.
//
// While the report is still being drawn the window cannot be closed; the
// report form tells it how far it got (QRPreviewPageAvailable,
// QRPreviewProgressUpdate) and the page store's end shows page 1.
#include "printing/PreviewInformes.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QScrollArea;
class QTableWidget;
class QToolButton;
class QWidget;
class TFrmPsCorreo;

namespace fb {
class Transaction;
}

namespace Ui {
class TFrmPreviewQuorvi;
}

// What a report tells its preview.
struct TDatosInforme {
    QString textoEstado;      // status panel 2
    bool horizontal = false;  // landscape pages (the thumbnails' ratio)
};

// What the caller supplies (the back office: its global data module).
struct TContextoInformes {
    int usuario = 0;                         // the logged-in user's code (the archive)
    fb::Transaction* transaccion = nullptr;  // the global transaction (mail settings)
    // The report texts of the page position ("Página 3 de 7").
    QString textoPagina = QStringLiteral("Página");
    QString textoDe = QStringLiteral("de");
};

class TFrmPreviewQuorvi : public QDialog {
    Q_OBJECT
public:
    TFrmPreviewQuorvi(QWidget* owner, std::shared_ptr<impresion::TDocumentoPaginas> informe,
                      const TDatosInforme& datos = {}, const TContextoInformes& contexto = {});
    ~TFrmPreviewQuorvi() override;

    impresion::TDocumentoPaginas& Informe() const { return *informe_; }
    int PaginaActual() const { return pagina_; }
    int Zoom() const { return zoom_; }
    bool ModoArchivador() const { return archivador_; }
    // The file the last save dialog chose (mailing attaches it).
    const QString& ArchivoGuardado() const { return archivoGuardado_; }

    // ---- Showing ----
    void IrAPagina(int n);
    void ActualizarEstado();
    void MostrarArchivador();
    void ResizeThumb();
    // The report form's progress: a page drawn, the percentage, a link hovered.
    void QRPreviewPageAvailable(int pagina);
    void QRPreviewProgressUpdate(int progreso);
    void QRPreviewHyperlink(const QString& enlace);

    // ---- Handlers ----
    void SpdMiniaturaClick();
    void ImgAbrirClick();
    // Opens a saved report; "Error!  Archivo no existe" and false when missing.
    bool AbrirReporte(const QString& archivo);
    void ImgSalvarClick();
    // The save dialog under its current title; the file written, or empty.
    QString EjecutarSalvar();
    // Writes the report to archivo in the format (with the format's
    // extension when the name has none); false after the error's box.
    bool SalvarInforme(QString archivo, impresion::FormatoInforme formato);
    void ImgImprimirClick();
    // Prints on the program's current printer: desde..hasta (0, 0: all) in copias.
    void Imprimir(int desde, int hasta, int copias);
    void ImgHistorialClick();
    void ImgZoomInClick();
    void ImgZoomOutClick();
    void ImgRetrocederClick();
    void ImgAvanzarClick();
    void ImgBuscarClick();
    void BuscarCadena();
    void LstBxResultadosDblClick();
    void ImgMailClick();
    // Mails archivo through the mail form (steps after the save dialog).
    void EnviarInforme(const QString& archivo);
    void ImgCalculadoraClick();
    void ImgSalirClick();
    void CmbBxHistorialDropDown();
    void CmbBxHistorialSelect();
    void SpdBorrarHistorialClick();

    // ---- Controls ----
    QToolButton* Boton(const char* nombre) const;
    QLabel* Panel(int n) const;
    QProgressBar* Progreso() const;
    QComboBox* CmbBxHistorial() const;
    QLabel* LblBuscar() const;
    QLineEdit* EdtBuscar() const;
    QListWidget* LstBxResultados() const;
    QTableWidget* ThumbGrid() const;
    QScrollArea* QRPreview() const;
    QWidget* PnlBotones() const;
    QWidget* PnlPaginas() const;
    QWidget* PnlResultados() const;
    QFileDialog* SvDlgInforme() const { return svDlgInforme_; }
    QFileDialog* OpDlgInforme() const { return opDlgInforme_; }

    void done(int resultado) override;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    class TVistaPagina;
    class TDelegadoMiniatura;
    bool FormKeyDown(QKeyEvent* evento);
    bool Rueda(int delta);
    void Desplazar(Qt::Orientation orientacion, int decimos);
    void AplicarZoom();
    void InformeTerminado();
    void ActualizarMiniaturas();
    void OcultarBusqueda();
    void MostrarResultados(bool visibles);
    void CargarInforme(const impresion::TReporteGuardado& reporte, const QString& titulo);
    QSize TamanoPagina() const;  // the sheet in screen pixels at zoom 100

    std::unique_ptr<Ui::TFrmPreviewQuorvi> ui_;
    std::shared_ptr<impresion::TDocumentoPaginas> informe_;
    TDatosInforme datos_;
    TContextoInformes contexto_;
    TVistaPagina* vista_;
    QFileDialog* svDlgInforme_;
    QFileDialog* opDlgInforme_;
    QList<QLabel*> paneles_;
    QProgressBar* progreso_;
    QString archivoGuardado_;
    QStringList archivosHistorial_;
    std::vector<int> consecutivosHistorial_;
    int pagina_ = 0;
    int zoom_ = 100;
    int ultimoProgreso_ = 0;
    bool archivador_ = false;
    bool cambiandoMiniatura_ = false;
};

// The report engine's preview interface: each show makes a window for the
// report with the caller's context. Show leaves it open (freed when closed);
// ShowModal returns when it closes.
class TPreviewQuorvi {
public:
    explicit TPreviewQuorvi(const TContextoInformes& contexto = {}) : Contexto(contexto) {}
    TFrmPreviewQuorvi* Show(std::shared_ptr<impresion::TDocumentoPaginas> informe, const TDatosInforme& datos = {},
                            QWidget* owner = nullptr) const;
    int ShowModal(std::shared_ptr<impresion::TDocumentoPaginas> informe, const TDatosInforme& datos = {},
                  QWidget* owner = nullptr) const;

    TContextoInformes Contexto;
};
