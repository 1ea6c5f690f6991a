#pragma once
// TFrmPsEstDevFacturas, " Devolución de factura Nota Crédito": the return of
// an invoice at the till, and TFrmPsEstNotaEquivalente, " Nota de Ajuste de
// tipo crédito al D. E.", the adjustment note to an equivalent document: one
// form, the differences in TDiferenciasDevolucion (DevolucionFacturas.h).
// The form lists the day's documents that can still be returned (its own
// connection to that day's station file, TBaseFecha), picks one (CUFE, the
// cashier's right, complete, partial or against a credit) and loads it into
// the capture screen (CargarFacturaEnCaptura). Created by the capture
// screen, shown modally, read through Tag (0 nothing done, 1 loaded, 2
// cancelled) and freed by it.
#include "platform/Firebird.h"
#include "till/lists/FrmListaCaja.h"
#include "till/returns/CargaDevolucion.h"
#include "till/returns/DevolucionFacturas.h"

#include <QDate>

#include <memory>

namespace Ui {
class TFrmPsEstDevFacturas;
}
namespace datos {
class TQvFecha;
class TDBLista;
}  // namespace datos
class QComboBox;
class QLabel;
class TCapturaVenta;
class TPantallaCaptura;

class TFrmPsEstDevFacturas : public TFrmListaCaja {
    Q_OBJECT
public:
    explicit TFrmPsEstDevFacturas(TCapturaVenta& captura, TPantallaCaptura& pantalla, QWidget* propietario = nullptr);
    ~TFrmPsEstDevFacturas() override;

    // The list, the day file and the pick's steps.
    TDevolucionFactura Devolucion;
    // ---- The return's state -------------------------------------------------
    int ModoDevolucion = 1;  // 1 complete, 2 partial
    double AbonosDevolver = 0;
    bool TieneDevParcial = false;
    QString CufeDigitado;
    int Tag = 0;
    // The invoice row the list stands on.
    TFacturaElegida FacturaEnfocada;
    // The form's own connection, on the station file of the chosen day.
    fb::Database& IBDatabase;

    const TDiferenciasDevolucion& Diferencias() const { return Devolucion.Diferencias; }
    datos::TQvFecha& QvFecha() const;
    QComboBox& CmbMotivo() const;
    datos::TDBLista& Grilla() const;
    QLabel& Estado() const;
    // The day the date box shows.
    QDate FechaElegida() const;
    // The partial-return rows the partial dialog edits.
    datos::TClientDataSet& CdsDevolucion();

    // The day's file into the list (TBaseFecha::AbrirBaseFecha with the
    // return screen's options): a missing file leaves the list closed and
    // its text in the status line.
    void AbrirArchivoDelDia(const QDate& fecha);
    // The spin button: one day back (-1) or on (1), then loaded.
    void CambiarFecha(int dias);
    // A double click or code 12 on the list: the pick's steps, then the load
    // and the form closed; a step that refuses leaves the form open.
    void ElegirFactura();

    // Loads the invoice picked into the capture screen's sets (TCargaFactura
    // on IBDatabase): Tag 1, or Tag 2 when the partial dialog is cancelled
    // (nothing loaded then). After a load the capture screen reads the
    // screen's title ("Devolución", "Nota Ajuste"), names the seller and
    // shows the customer in its disabled customer box. A failed read raises
    // fb::Error.
    void CargarFacturaEnCaptura();

    // LeerCampoPorCodigo of the load, on IBDatabase.
    QString LeerCampoPorCodigo(const QVariant& codigo, const QString& columna, const QString& tabla);

protected:
    TFrmPsEstDevFacturas(TCapturaVenta& captura, TPantallaCaptura& pantalla, QWidget* propietario,
                         const TDiferenciasDevolucion& diferencias);
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;
    bool EjecutarFuncion(qint16 funcion) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool PedirCantidades(datos::TClientDataSet& cds);
    void FechaCambiada();
    void MostrarColumnas();

    std::unique_ptr<Ui::TFrmPsEstDevFacturas> ui_;
    TCapturaVenta& captura_;
    TPantallaCaptura& pantalla_;
    TCargaFactura carga_;
    bool mostrando_ = false;
};

// The adjustment note to an equivalent document: the return form with the
// note's differences (its documents, texts, partial dialog and TIPO_NOTA 2).
class TFrmPsEstNotaEquivalente : public TFrmPsEstDevFacturas {
    Q_OBJECT
public:
    explicit TFrmPsEstNotaEquivalente(TCapturaVenta& captura, TPantallaCaptura& pantalla,
                                      QWidget* propietario = nullptr);
};
