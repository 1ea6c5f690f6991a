#pragma once
// TFrmPsRevisarAjustarCartera ("Revisar y Ajustar Cartera", option 7201):
// the customers with credit instalments, each with a mark the user ticks
// (a click on it, or the space bar). "Aceptar", once confirmed, reviews the
// receivables of every marked customer after returns and adjustment notes
// (RevisarCarteraMarcados, backoffice/reports/CarteraClientes.h), each
// customer committed whole or rolled back whole, under a progress bar; a
// customer that fails is reported and the next one still reviewed. The
// list is read once; the marks stay after a run. "Cancelar" closes.
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ClientDataSet.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TFrmPsRevisarAjustarCartera;
}
namespace datos {
class TDBLista;
}
class QLabel;
class QProgressBar;

class TFrmPsRevisarAjustarCartera : public QWidget {
    Q_OBJECT
public:
    TFrmPsRevisarAjustarCartera();
    ~TFrmPsRevisarAjustarCartera() override;

    datos::TClientDataSet& Clientes() { return clientes_; }
    datos::TDBLista* VstCliCartera() const;
    QLabel* CxLblOk() const;
    QLabel* CxLblCancel() const;
    QProgressBar* PrbRevision() const;

    // Ticks or clears the mark of a visible row.
    void Marcar(int fila);
    void cxLblOkClick();
    void Cerrar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsRevisarAjustarCartera> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    datos::TClientDataSet clientes_;
};

extern TFrmPsRevisarAjustarCartera* FrmPsRevisarAjustarCartera;
