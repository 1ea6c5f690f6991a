#pragma once
// The directory of the other stores (DIRECTORIO, option 4236):
// TFrmPsCartillaDirectorio, with the store's choice of how inventory
// transfers travel (PARAMETROS_GENERALES.PARAMETROS_TRASFERENCIA: 1 by mail,
// 3 as a file, 4 typed by hand) beside the grid, saved when the list closes;
// and its single-panel detail TFrmPsDetalleCartillaDirectorio. "Borrar" has
// no movement guard.
#include "backoffice/catalogs/UntPsCartilla.h"

namespace Ui {
class TFrmPsCartillaDirectorio;
class TFrmPsDetalleCartillaDirectorio;
}  // namespace Ui

enum : int { kTrasladoCorreo = 1, kTrasladoArchivo = 3, kTrasladoManual = 4 };

class TFrmPsCartillaDirectorio : public TFrmPsCartilla {
    Q_OBJECT
public:
    explicit TFrmPsCartillaDirectorio(QWidget* padre = nullptr);
    ~TFrmPsCartillaDirectorio() override;
    Ui::TFrmPsCartillaDirectorio& Controles() { return *ui_; }
    // A radio button of the transfer group chosen.
    void RgTrasladoClick(int valor);

protected:
    std::vector<datos::TColumna> Columnas() override;
    void PrepararTabla() override;
    TFrmPsDetalleCartilla* CrearDetalle() override;
    // FormClose: the transfer choice is posted and committed.
    void closeEvent(QCloseEvent* evento) override;

private:
    TTablaBD& Parametros();
    std::unique_ptr<Ui::TFrmPsCartillaDirectorio> ui_;
};

class TFrmPsDetalleCartillaDirectorio : public TFrmPsDetalleCartilla {
    Q_OBJECT
public:
    explicit TFrmPsDetalleCartillaDirectorio(TFrmPsCartilla& lista);
    ~TFrmPsDetalleCartillaDirectorio() override;
    Ui::TFrmPsDetalleCartillaDirectorio& Controles() { return *ui_; }

protected:
    QWidget* PrimerCampo() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // "Aceptar" also needs a code other than 0.
    void ComprobarCodigo();
    std::unique_ptr<Ui::TFrmPsDetalleCartillaDirectorio> ui_;
};
