#pragma once
// The tills (CAJA, option 4232): TFrmPsCartillaCajas ("Cartilla de cajas")
// and its six-tab detail TFrmPsDetalleCartillaCajas, which keeps the till
// row together with its discount ranges over the invoice total
// (DESCUENTO_TOTAL_FACTURA). The list needs shifts and users other than the
// administrator; a till with sales or with programmed shifts cannot be
// deleted.
//
// Everything the detail writes stays in the screen's transaction until
// "Aceptar" commits it (the till row and the discount rows posted in the
// grid, the deactivation the consecutive dialog may make); "Cancelar" rolls
// all of it back.
//
// Counters (backoffice/catalogs/Consecutivos.h): each counter is checked as it is left
// against its own group (the POS counter with the POS prefix, the
// contingency counter with the contingency prefix); the two "Cambiar"
// buttons open TFrmPsMantenimientoConsecutivos; "Aceptar" refuses any change
// of a counter, range or prefix of the till's two groups while a shift is
// open or suspended.
//
// The scale's and the display's parameter strings are edited through one
// drop-down device panel (common/ParametrosDispositivo.h).
#include "backoffice/catalogs/UntPsCartilla.h"
#include "common/ParametrosDispositivo.h"

class QFrame;

namespace Ui {
class TFrmPsDetalleCartillaCajas;
class TPnlDispositivo;
}  // namespace Ui

class TFrmPsCartillaCajas : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaCajas(QWidget* padre = nullptr);

protected:
    QString Prerrequisitos() override;
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    bool PuedeBorrar() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
};

class TFrmPsDetalleCartillaCajas : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaCajas(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaCajas() override;
    Ui::TFrmPsDetalleCartillaCajas& Controles() { return *ui_; }
    Ui::TPnlDispositivo& Panel() { return *panel_; }
    QFrame* PnlDispositivo() const { return pnlDispositivo_; }
    // The till's DESCUENTO_TOTAL_FACTURA rows, read when their tab is shown.
    TTablaBD& Descuentos() { return *descuentos_; }
    datos::TModeloDataSet& ModeloDescuentos() { return modeloDescuentos_; }

    void PgCajasChange();
    void CmbConsecutivoxpartesChange();
    void ChkVisorChange();
    // A test-mode list closed: the other test mode may not be on too.
    void CmbPruebasCerrado(bool factura);
    // "Cambiar" of the POS group (contingencia 0) or of the contingency group (1).
    void BtnCambiarClick(int contingencia);
    void SalirCodigo();
    void SalirConsecutivo(int contingencia);
    // The device panel's drop-down (false when the string did not read: the
    // panel stays as it was) and close-up.
    bool DesplegarDispositivo(bool bascula);
    void CerrarDispositivo();

protected:
    QWidget* PrimerCampo() override;
    void AplicarModo() override;
    bool ValidarAceptar() override;
    void GrabarLaterales() override;
    bool CancelarDeshace() const override { return true; }
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // FormClose: FORMATOS goes with the form.
    void closeEvent(QCloseEvent* evento) override;

private:
    int Caja();
    bool Editando();
    void AbrirDescuentos();

    std::unique_ptr<Ui::TFrmPsDetalleCartillaCajas> ui_;
    std::unique_ptr<Ui::TPnlDispositivo> panel_;
    QFrame* pnlDispositivo_ = nullptr;
    bool panelBascula_ = false;
    bool panelAbierto_ = false;
    std::unique_ptr<TTablaBD> descuentos_;
    datos::TModeloDataSet modeloDescuentos_;
    int cajaDescuentos_ = 0;
};
