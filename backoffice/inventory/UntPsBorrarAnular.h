#pragma once
// TFrmPsBorrarAnular ("Mantenimiento de documentos", option 1243): the
// entries, exits and physical counts not yet posted to accounting, one row
// per number and date, in the screen's own transaction. The popup
// PumAnularBorrar, enabled per row and per the logged-in user's rights:
// "Enviar documento a librería" (TFrmLibreria in send mode with the
// document's lines), "Borrar documento" and "Anular documento"
// (TFrmPsBorradoAnulado), "Modificación de Entradas" (the entry reopened in
// the capture screen, TFrmPsCapturaDocumentos::CrearModificacion). The list
// is read again after each of them. Escape closes the screen, and with it
// the modifications it opened. The routines are
// backoffice/inventory/MantenimientoDocumentos.h.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/MantenimientoDocumentos.h"
#include "common/ClientDataSet.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class TFrmPsCapturaDocumentos;

namespace datos {
class TDBLista;
}
namespace Ui {
class TFrmPsBorrarAnular;
}

class TFrmPsBorrarAnular : public QWidget {
    Q_OBJECT
public:
    // Reads the list; a store that cannot be read is shown and leaves the
    // list empty.
    TFrmPsBorrarAnular();
    ~TFrmPsBorrarAnular() override;

    datos::TDBLista* GrdDocumentos() const;
    datos::TClientDataSet& CdsDocumentos() { return documentos_; }
    QMenu* PumAnularBorrar() const { return popup_; }
    QAction* MnuEnviarLibreria() const { return mnuEnviar_; }
    QAction* MnuBorrar() const { return mnuBorrar_; }
    QAction* MnuAnular() const { return mnuAnular_; }
    QAction* MnuModificar() const { return mnuModificar_; }

    // The list read again (its transaction committed first).
    void Refrescar();
    // The items enabled for the current row, as the popup opens.
    void HabilitarItems();
    // The items' work on the current row.
    void EnviarLibreria();
    void AnularBorrar(TOperacionMantenimiento op);
    TFrmPsCapturaDocumentos* ModificarEntrada();
    // The current row as a document.
    TDocumentoMantenimiento DocumentoActual() const;
    // Closes the screen (with its MDI window).
    void Cerrar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsBorrarAnular> ui_;
    TTransaccionPantalla datos_;
    datos::TClientDataSet documentos_;
    TPermisosMantenimiento permisos_;
    QMenu* popup_ = nullptr;
    QAction* mnuEnviar_ = nullptr;
    QAction* mnuBorrar_ = nullptr;
    QAction* mnuAnular_ = nullptr;
    QAction* mnuModificar_ = nullptr;
    QList<QPointer<TFrmPsCapturaDocumentos>> modificaciones_;
};

extern QPointer<TFrmPsBorrarAnular> FrmPsBorrarAnular;
