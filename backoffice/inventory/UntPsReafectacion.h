#pragma once
// TFrmPsReafectacion ("Reafectación de inventario", option 1245, modal, no
// border icons): the products to re-post, chosen in a check tree ("Todos los
// articulos", the classifications, the product units), and the date from
// which "Reafectar" re-posts them (Reafectar, backoffice/inventory/Reafectacion.h)
// in the dialog's own transaction, its progress shown as it goes. It closes
// after a run that ended well; a run that failed is rolled back whole, its
// error shown, and the dialog stays. "Cancelar" and Escape close it.
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ClientDataSet.h"

#include <QDate>
#include <QDialog>

#include <memory>

class QDateEdit;
class QProgressBar;
class QPushButton;
class TQvcxDBTreeList;

namespace Ui {
class TFrmPsReafectacion;
}

class TFrmPsReafectacion : public QDialog {
    Q_OBJECT
public:
    // Reads the tree in its transaction; a store that cannot be read is
    // shown and leaves "Reafectar" disabled.
    explicit TFrmPsReafectacion(QWidget* padre = nullptr);
    ~TFrmPsReafectacion() override;

    TQvcxDBTreeList* TrvArticulos() const;
    QDateEdit* DtpFecha() const;
    QProgressBar* PrgReafectacion() const;
    QPushButton* BtnReafectar() const;
    QPushButton* BtnCancelar() const;
    datos::TClientDataSet& CdsArticulos() { return arbol_; }

    // "Reafectar": the checked products re-posted from the date.
    void Reafectar();

private:
    void FechaCambiada(const QDate& fecha);
    void Habilitar(bool v);

    std::unique_ptr<Ui::TFrmPsReafectacion> ui_;
    TTransaccionPantalla datos_;
    datos::TClientDataSet arbol_;
    QDate fechaInicial_;
};
