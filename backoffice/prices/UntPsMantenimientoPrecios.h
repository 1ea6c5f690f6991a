#pragma once
// The price maintenance screens and their dialogs:
//   - TFrmPsMantenimientoPrecioArticulos, "Actualización de precios
//     productos" (option 1241): the ordinary products' prices in a grid whose
//     edits are written back by key as the screen closes or before a mass or
//     VAT change;
//   - TFrmPsMantenimientoPrecioServicios, "Actualización de precios
//     servicios" (option 1242): the services' prices, each change posted at
//     once;
//   - TFrmPsManPreciosArticulos, TFrmPsManPreciosServicios: the mass change
//     of the sale prices; TFrmPsCambiarTarifaIva: one VAT rate for another.
// Every change runs in the grid screen's transaction (backoffice/prices/Precios.h).
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/prices/Precios.h"
#include "common/ModeloDataSet.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTableView;

namespace Ui {
class TFrmPsMantenimientoPrecios;
class TFrmPsManPreciosArticulos;
class TFrmPsManPreciosServicios;
class TFrmPsCambiarTarifaIva;
}  // namespace Ui

// The choice of one price level: "Ajustar por", "Tipo de ajuste" and the
// value, with their entry rules.
class TGrupoAjustePrecio : public QObject {
    Q_OBJECT
public:
    TGrupoAjustePrecio(QComboBox* ajustarPor, QComboBox* tipoAjuste, QLineEdit* valor, QObject* padre);
    precios::TAjustePrecio Ajuste() const;
    bool Completo() const { return Ajuste().Completo(); }

signals:
    void cambiado();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QComboBox* ajustarPor_;
    QComboBox* tipoAjuste_;
    QLineEdit* valor_;
};

// The grids' common part: the screen's transaction, the rows, the cell rules
// and the popup.
class TFrmPsMantenimientoPrecios : public QWidget {
    Q_OBJECT
public:
    ~TFrmPsMantenimientoPrecios() override;

    precios::TPreciosGrilla& Precios() { return *precios_; }
    QTableView* Grilla() const;
    QMenu* Popup() const { return popup_; }
    QAction* MnuPrecios() const { return mnuPrecios_; }
    QAction* MnuTarifas() const { return mnuTarifas_; }
    void MnuPreciosClick();
    void MnuTarifasClick();
    void Cerrar();

protected:
    TFrmPsMantenimientoPrecios(bool productos, const QString& titulo, const QString& textoPrecios);
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Columnas();

    std::unique_ptr<Ui::TFrmPsMantenimientoPrecios> ui_;
    TTransaccionPantalla datos_;
    std::unique_ptr<precios::TPreciosGrilla> precios_;
    datos::TModeloDataSet modelo_;
    QMenu* popup_ = nullptr;
    QAction* mnuPrecios_ = nullptr;
    QAction* mnuTarifas_ = nullptr;
};

class TFrmPsMantenimientoPrecioArticulos : public TFrmPsMantenimientoPrecios {
    Q_OBJECT
public:
    TFrmPsMantenimientoPrecioArticulos();
};

class TFrmPsMantenimientoPrecioServicios : public TFrmPsMantenimientoPrecios {
    Q_OBJECT
public:
    TFrmPsMantenimientoPrecioServicios();
};

class TFrmPsManPreciosArticulos : public QDialog {
    Q_OBJECT
public:
    TFrmPsManPreciosArticulos(precios::TPreciosGrilla& grilla, QWidget* padre = nullptr);
    ~TFrmPsManPreciosArticulos() override;
    QPushButton* CxBtnAceptar() const;
    void cxBtnAceptarClick();

private:
    std::unique_ptr<Ui::TFrmPsManPreciosArticulos> ui_;
    precios::TPreciosGrilla& grilla_;
    datos::TClientDataSet arbol_;
    std::vector<TGrupoAjustePrecio*> grupos_;
};

class TFrmPsManPreciosServicios : public QDialog {
    Q_OBJECT
public:
    TFrmPsManPreciosServicios(precios::TPreciosGrilla& grilla, QWidget* padre = nullptr);
    ~TFrmPsManPreciosServicios() override;
    QPushButton* CxBtnAceptar() const;
    void cxBtnAceptarClick();

private:
    std::unique_ptr<Ui::TFrmPsManPreciosServicios> ui_;
    precios::TPreciosGrilla& grilla_;
    TGrupoAjustePrecio* grupo_ = nullptr;
};

class TFrmPsCambiarTarifaIva : public QDialog {
    Q_OBJECT
public:
    TFrmPsCambiarTarifaIva(precios::TPreciosGrilla& grilla, QWidget* padre = nullptr);
    ~TFrmPsCambiarTarifaIva() override;
    QPushButton* CxBtnAceptar() const;
    void cxBtnAceptarClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Habilitar();
    std::unique_ptr<Ui::TFrmPsCambiarTarifaIva> ui_;
    precios::TPreciosGrilla& grilla_;
};
