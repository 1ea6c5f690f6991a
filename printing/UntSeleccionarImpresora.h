#pragma once
// The printer and destination dialogs: where a document goes before it is
// produced. Both dialogs have the same controls and work in two modes, set
// through Tag before they are shown:
//   document mode (Tag 1): "Pantalla" (destination 2), "Archivo" (1) or a
//     printer (0), and the document options "Formas continuas" and
//     "Impresión Horizontal" (the stored-layout documents);
//   report mode (Tag 0): a printer of the report, its copies and its pages.
// TFrmSeleccionarImpresora ("Selección de impresora") is opened in document
// mode, TfrmSelectPrinter ("Seleccion de impresora") in report mode (the
// report preview). Everything goes through the program's printer
// (printing/Impresora.h): accepting a printer makes it the program's
// current printer; the system's default printer is never changed.
//
// Caller protocol: create; set Tag; in report mode AsignarReporte and
// Indice; exec(); on Accepted read the results; free.
#include "printing/Impresora.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace Ui {
class TFrmSeleccionarImpresora;
}

class TFrmSeleccionarImpresora : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSeleccionarImpresora(QWidget* propietario = nullptr);
    ~TFrmSeleccionarImpresora() override;

    // 1 document mode, 0 report mode.
    int Tag = 1;

    // ---- What the dialog keeps ----------------------------------------------
    // Copies (at least 1 when shown), the selected list index (document
    // mode: 0 "Pantalla", 1 "Archivo", 2 and on the printers; report mode:
    // the printers), the pages (0 and 0: all), the destination of document
    // mode (2 screen, 1 file, 0 printer).
    int Copias = 1;
    int Indice = 0;
    int DesdePagina = 0;
    int HastaPagina = 0;
    qint16 Destino = 2;

    // Report mode: the report's printer (null: the program's printer) and
    // its page count.
    void AsignarReporte(impresion::TImpresora* impresora, int paginas);

    // ---- Results of document mode ---------------------------------------------
    bool FormasContinuas() const;
    bool Horizontal() const;
    // ---- Results of report mode -------------------------------------------------
    bool PaginaActual() const;

    // Shows "Formas continuas" (hidden until the caller shows it).
    void MostrarFormasContinuas(bool visible);
    // Points "A&vanzadas" at the system's plain printer set-up
    // (SpdBtnPropiedadesClick2) instead of the report's.
    void UsarAjustesImpresora();

    // ---- Handlers ----------------------------------------------------------------
    void cbPrintersChange();
    void AllPagesRbClick();
    // Empties a page edit whose text holds anything but digits.
    void FromEdtChange(QLineEdit* edit);
    void FromEdtExit();
    void ToEdtExit();
    void BitBtn3Click();
    void SpdBtnPropiedadesClick();
    void SpdBtnPropiedadesClick2();
    void BtnAceptarClick();

    // ---- Controls ------------------------------------------------------------------
    QComboBox* cbPrinters() const;
    QToolButton* SpdBtnPropiedades() const;
    QLabel* StatusLbl() const;
    QPushButton* BitBtn3() const;
    QGroupBox* GrpBxPaginas() const;
    QRadioButton* AllPagesRb() const;
    QRadioButton* RangeRb() const;
    QRadioButton* ActualRb() const;
    QLineEdit* FromEdt() const;
    QLineEdit* ToEdt() const;
    QLabel* LblHasta() const;
    QLabel* LblCopias() const;
    QSpinBox* CopiesSe() const;
    QGroupBox* GroupBox1() const;
    QCheckBox* ChkBxFormasContinuas() const;
    QCheckBox* ChkBxHorizontal() const;
    QPushButton* BtnAceptar() const;
    QPushButton* BtnCancelar() const;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool ModoDocumento() const { return Tag == 1; }
    impresion::TImpresora& ImpresoraReporte() const;
    // The probe of the copies on printer indice of the program's printer
    // list; enables or disables the copies.
    void ProbarCopias(impresion::TImpresora& impresora, int indice);

    std::unique_ptr<Ui::TFrmSeleccionarImpresora> ui_;
    impresion::TImpresora* impresoraReporte_ = nullptr;
    int paginasReporte_ = 0;
    bool ajustesImpresora_ = false;
};

// The dialog of the report preview: report mode, caption "Seleccion de
// impresora", buttons "&Aceptar" and "&Cancelar".
class TfrmSelectPrinter : public TFrmSeleccionarImpresora {
    Q_OBJECT
public:
    explicit TfrmSelectPrinter(QWidget* propietario = nullptr);
    void BitBtn1Click() { BtnAceptarClick(); }
};

// Installs the output choice of the stored-layout documents
// (impresion::ElegirSalidaImpresion, printing/ImpresionDocumentos.h) as
// this dialog in document mode. Each program with screens calls it at start.
void InstalarSeleccionarImpresora();
