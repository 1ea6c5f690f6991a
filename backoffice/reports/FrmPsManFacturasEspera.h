#pragma once
// TFrmPsManFacturasEspera ("Mantenimiento de Facturas en Espera", option
// 5245): the invoices the tills left on hold, of every store, each with a
// check box (MARCA, the only cell the user changes; the marks are never
// stored). "Eliminar" deletes the marked invoices, each with its lines and
// kit rows by its own store, in the screen's own transaction, committed
// once: all of them or, when the database refuses one, none (its message is
// shown and the list stays). "Factura(s) en espera eliminada(s)." follows
// only when something was deleted; then the screen closes. The popup marks
// or clears every row; "Cancelar" and Escape close the screen. The data is
// TFacturasEspera's (backoffice/reports/ConsultasDocumentos.h).
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/reports/ConsultasDocumentos.h"

#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QTableView;
namespace datos {
class TModeloDataSet;
}
namespace Ui {
class TFrmPsManFacturasEspera;
}

class TFrmPsManFacturasEspera : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPsManFacturasEspera(QWidget* padre = nullptr);
    ~TFrmPsManFacturasEspera() override;

    TFacturasEspera& Facturas() { return facturas_; }
    QTableView* VstFacEspera() const;
    QPushButton* BtnEliminar() const;
    QPushButton* BtnCancelar() const;
    QMenu* PumFacturas() const { return pumFacturas_; }
    QAction* MnuMarcarTodas() const { return mnuMarcar_; }
    QAction* MnuDesmarcarTodas() const { return mnuDesmarcar_; }
    // The screen's own transaction (null when the store could not be reached).
    TTransaccionPantalla* Datos() const { return datos_.get(); }

    void BtnEliminarClick();
    void MnuMarcarTodasClick();
    void MnuDesmarcarTodasClick();
    // Closes the screen (with its MDI window).
    void Cerrar();

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Habilitar();

    std::unique_ptr<Ui::TFrmPsManFacturasEspera> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    TFacturasEspera facturas_;
    std::unique_ptr<datos::TModeloDataSet> modelo_;
    QMenu* pumFacturas_ = nullptr;
    QAction *mnuMarcar_ = nullptr, *mnuDesmarcar_ = nullptr;
};

extern TFrmPsManFacturasEspera* FrmPsManFacturasEspera;
