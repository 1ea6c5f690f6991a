#pragma once
// TFrmEInvoicingScreenReport (option 6203, " Consulta de documentos
// electrónicos"): the electronic documents sent between "Fecha inicial:" and
// "Fecha final:", on the pages "Facturas de venta" and "Notas crédito", each
// row coloured by its state ("No aprobado", "Aprobado", "No enviado"), with
// its customer, period, CUFE, dates, acknowledgement and the tax authority's
// address (opened by a click). From the lists' popups and the two buttons:
// the acknowledgement of the selected document or of every pending one,
// asked from the provider (a progress bar while they are stored), the files
// of the current document (the sent XML or its text summary, the answer,
// the acknowledgement, the stamped file), the list itself through the grid
// export, and the bulk export of stamped files (TFrmEInvoicingExportXML).
//
// On the query screens' base (backoffice/reports/FrmConsultaBase.h): the
// lists are read in its read-only transaction; the acknowledgements are
// written in a store transaction of the screen's own, committed where each
// is stored, and asked with a transaction of its own on the common
// database; both are rolled back when the screen closes. The routines are
// backoffice/einvoicing/AcusesRecibo.h and DocumentosElectronicos.h.
#include "backoffice/einvoicing/DocumentosElectronicos.h"
#include "backoffice/reports/FrmConsultaBase.h"
#include "common/ClientDataSet.h"

#include <memory>

class QLabel;
class QMenu;
class QTabWidget;

namespace Ui {
class TFrmEInvoicingScreenReport;
}

class TFrmEInvoicingScreenReport : public TFrmConsultaBase {
    Q_OBJECT
public:
    enum : int { kPaginaFacturas = 0, kPaginaNotas = 1 };
    // What the export entries write of the current document.
    enum class TExportacion { EnvioXml, EnvioTexto, Respuesta, Acuse, Archivo };

    TFrmEInvoicingScreenReport();
    ~TFrmEInvoicingScreenReport() override;

    QTabWidget* PgcDocumentos() const;
    TGrillaConsulta* GrdFacturas() const;
    TGrillaConsulta* GrdNotas() const;
    QLabel* LblTitulo() const;
    QLabel* LblTotalFacturas() const;
    QLabel* LblTotalNotas() const;
    QToolButton* BtnAcuse() const;
    QToolButton* BtnExportar() const;
    datos::TClientDataSet& Facturas() { return facturas_; }
    datos::TClientDataSet& Notas() { return notas_; }
    TModeloConsulta& ModeloFacturas() { return modeloFacturas_; }
    TModeloConsulta& ModeloNotas() { return modeloNotas_; }
    // The lists' popups and the buttons' menus.
    QMenu* PumFacturas() const { return pumFacturas_; }
    QMenu* PumNotas() const { return pumNotas_; }
    QMenu* PumAcuse() const { return pumAcuse_; }
    QMenu* PumExportar() const { return pumExportar_; }

    // "Del documento seleccionado" of the list; "De todos los documentos".
    void AcuseDocumentoClick(bool notas);
    void AcusesPendientesClick();
    void ExportarClick(TExportacion que, bool notas);
    // "Datos de la consulta" of a list (ExportarGrilla).
    void DatosConsultaClick(bool notas);
    // "Generar archivos XML en bloque...".
    void GenerarBloqueClick();
    // The document the list's current row shows (empty when none).
    QString DocumentoActual(bool notas) const;

    // The save dialog's file for a proposed name (the XML or text type);
    // empty when cancelled. Replacing a file is asked first.
    QString ElegirArchivo(const QString& propuesto, bool texto);

protected:
    void EjecutarConsultas(fb::Transaction& tr) override;
    void DespuesDeConsultar() override;
    TGrillaConsulta* GrillaActiva() const override;
    QString TituloImpresion() const override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void ConfigurarLista(TGrillaConsulta* grilla, TModeloConsulta& modelo, datos::TClientDataSet& ds, bool notas);
    QMenu* MenuExportacion(QWidget* padre, bool notas, bool acuses);
    void Habilitar(QMenu* menu, bool notas);
    void Contar();
    // Queries again and returns to the document.
    void Reconsultar(bool notas, const QString& documento);
    datos::TClientDataSet& Lista(bool notas) { return notas ? notas_ : facturas_; }
    TGrillaConsulta* Grilla(bool notas) const { return notas ? GrdNotas() : GrdFacturas(); }
    // The list's current row in its data set; -1 when none.
    int FilaActual(bool notas) const;
    QVariant Valor(bool notas, const char* campo) const;
    fb::Transaction& Comun();

    std::unique_ptr<Ui::TFrmEInvoicingScreenReport> ui_;
    QWidget* partes_ = nullptr;
    std::unique_ptr<TTransaccionPantalla> tienda_;
    std::unique_ptr<fb::Transaction> comun_;
    datos::TClientDataSet facturas_, notas_;
    TModeloConsulta modeloFacturas_, modeloNotas_;
    QMenu* pumFacturas_ = nullptr;
    QMenu* pumNotas_ = nullptr;
    QMenu* pumAcuse_ = nullptr;
    QMenu* pumExportar_ = nullptr;
    QMenu* pumExportarFacturas_ = nullptr;
    QMenu* pumExportarNotas_ = nullptr;
    bool cerrada_ = false;
};
