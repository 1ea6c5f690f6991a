#pragma once
// TFrmEInvoicingSend (option 6202, " Envío de documentos electrónicos"): the
// electronic documents the provider has not approved, on the pages
// "Documentos sin enviar", "Proceso de envío en lote" and "Periodo de
// contingencia" (FCD_CLASE 2, 0 and 1), with the moment each was issued and
// the time since. Each page marks or clears every row ("Marcar todo",
// "Desmarcar todo", on its buttons and in its popup). The back office sends
// nothing: "  Enviar  " only says that sending is done from the till, and
// without a provider active today it is hidden and the lists stay empty.
// It reads in a read-only store transaction of its own, rolled back when it
// closes, and writes nothing (LeerDocumentosPendientes,
// backoffice/einvoicing/DocumentosElectronicos.h).
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/reports/ModeloConsulta.h"
#include "common/ClientDataSet.h"

#include <QWidget>

#include <array>
#include <memory>

class QMenu;
class QPushButton;
class TGrillaConsulta;

namespace Ui {
class TFrmEInvoicingSend;
}

class TFrmEInvoicingSend : public QWidget {
    Q_OBJECT
public:
    // The pages, and the FCD_CLASE each lists.
    enum : int { kPaginaSinEnviar = 0, kPaginaLote = 1, kPaginaContingencia = 2 };
    static constexpr std::array<int, 3> kClases{2, 0, 1};

    TFrmEInvoicingSend();
    ~TFrmEInvoicingSend() override;

    Ui::TFrmEInvoicingSend& Controles() { return *ui_; }
    datos::TClientDataSet& Lista(int pagina) { return listas_[size_t(pagina)]; }
    TGrillaConsulta* Grilla(int pagina) const;
    QPushButton* BtnMarcar(int pagina) const;
    QPushButton* BtnDesmarcar(int pagina) const;
    QMenu* Popup(int pagina) const { return popups_[size_t(pagina)]; }

    // O_SEND of every row of the page 1 (marcar) or 0; the button swaps for
    // its partner.
    void Marcar(int pagina, bool marcar);
    void cxLblOkClick();
    void cxLblCancelClick();
    void Cerrar();

protected:
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmEInvoicingSend> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    std::array<datos::TClientDataSet, 3> listas_;
    std::array<TModeloConsulta, 3> modelos_;
    std::array<QMenu*, 3> popups_{};
    bool cerrada_ = false;
};
