#pragma once
// TFrmPsEstDevFacturas, " Devolución de factura Nota Crédito": the return of
// an invoice at the till. It carries the return screen's state (how the
// invoice is returned, its earlier partial returns, the CUFE typed, the
// reason and the date, the invoice picked) and its own connection to the
// day file of that invoice, and ends by loading the invoice into the capture
// screen (CargarFacturaEnCaptura). Created by the capture screen, shown
// modally, read through Tag (0 nothing done, 1 loaded, 2 cancelled) and
// freed by it. The adjustment-note screen is the same form with NotaAjuste
// set, which asks the partial quantities through TFrmPsEstNotaParcial.
#include "platform/Firebird.h"
#include "till/CargaDevolucion.h"

#include <QDate>
#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstDevFacturas;
}
namespace datos {
class TQvFecha;
}
class QComboBox;
class TFrmPsEstCaptura;

class TFrmPsEstDevFacturas : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstDevFacturas(TFrmPsEstCaptura& captura, QWidget* propietario = nullptr);
    ~TFrmPsEstDevFacturas() override;

    // ---- The return's state -------------------------------------------------
    int ModoDevolucion = 1;  // 1 complete, 2 partial
    double AbonosDevolver = 0;
    bool TieneDevParcial = false;
    QString CufeDigitado;
    bool NotaAjuste = false;
    int Tag = 0;
    // The invoice row the list stands on.
    TFacturaElegida FacturaEnfocada;
    // The form's own connection, on the station file of the chosen day.
    fb::Database IBDatabase;

    datos::TQvFecha& QvFecha() const;
    QComboBox& CmbMotivo() const;
    // The day the date box shows.
    QDate FechaElegida() const;
    // The partial-return rows the partial dialog edits.
    datos::TClientDataSet& CdsDevolucion();

    // Loads the invoice picked into the capture screen's sets (TCargaFactura
    // on IBDatabase): Tag 1, or Tag 2 when the partial dialog is cancelled
    // (nothing loaded then). After a load the capture screen reads
    // "Devolución", names the seller and shows the customer in its disabled
    // customer box. A failed read raises fb::Error.
    void CargarFacturaEnCaptura();

    // LeerCampoPorCodigo of the load, on IBDatabase.
    QString LeerCampoPorCodigo(const QVariant& codigo, const QString& columna, const QString& tabla);

private:
    bool PedirCantidades(datos::TClientDataSet& cds);

    std::unique_ptr<Ui::TFrmPsEstDevFacturas> ui_;
    TFrmPsEstCaptura& captura_;
    TCargaFactura carga_;
};
