#pragma once
// The system's printers behind the program's printer (printing/Impresora.h):
// the one place of the suite that reaches QPrinterInfo and QPrinter. Each
// program installs it at start:
//   impresion::InstalarImpresora(std::make_unique<TImpresoraSistema>());
// The printer and destination dialogs reach the Qt printer of the current
// printer through Printer() for the system's printer-setup dialog.
#include "printing/Impresora.h"

#include <memory>

class QPrinter;

class TImpresoraSistema : public impresion::TImpresora {
public:
    // The current printer starts as the system's default printer.
    TImpresoraSistema();
    ~TImpresoraSistema() override;

    QStringList Impresoras() const override;
    int IndicePredeterminada() const override;
    int Indice() const override;
    void SeleccionarIndice(int indice) override;

    bool LeerAjustes(impresion::TAjustesImpresora& ajustes) const override;
    bool AsignarAjustes(const impresion::TAjustesImpresora& ajustes) override;
    impresion::TMedidasImpresora Medidas() const override;
    int Copias() const override;
    void SetCopias(int copias) override;
    // Qt's print dialog on the current printer (the chosen printer becomes
    // the current one; the pages only with rango).
    bool MostrarAjustes(QWidget* propietario, impresion::TRangoPaginas* rango = nullptr) override;

    QString Titulo() const override { return titulo_; }
    void SetTitulo(const QString& titulo) override { titulo_ = titulo; }
    QPainter& IniciarTrabajo() override;
    QPainter* Lienzo() override;
    void NuevaPagina() override;
    void TerminarTrabajo() override;
    void AbortarTrabajo() override;
    bool Imprimiendo() const override;

    // The Qt printer of the current printer.
    QPrinter& Printer() { return *printer_; }

private:
    bool HayActual() const;

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> lienzo_;
    QString titulo_;
    bool largoFijado_ = false;
    bool anchoFijado_ = false;
};
