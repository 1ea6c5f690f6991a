#pragma once
// TFrmLibreria ("  Librería de documentos"): the drafts library of the
// inventory captures, modal, in a transaction of its own (read committed, no
// wait on a held row) that each change commits. Two modes:
//   - EnviarLibreria: the name panel and the drafts of the class; Enter in
//     "Nombre:" stores the lines under the name (GrabarLibreria) and closes;
//   - TraerLibreria: the drafts of the class alone; a double-click (or Enter)
//     on one appends its lines to the capture (CargarLibreria) and closes.
// The popup's "Borrar librería" (Delete) deletes the selected draft; Escape
// closes. A store, a bring or a delete that fails shows why and leaves the
// dialog open with what it held. The routines are
// backoffice/inventory/LibreriaDocumentos.h.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/LibreriaDocumentos.h"
#include "common/ClientDataSet.h"

#include <QDialog>

#include <memory>

class QAction;
class QLineEdit;
class QMenu;

namespace datos {
class TDBLista;
}
namespace Ui {
class TFrmLibreria;
}

// Two users stored drafts at once and this one's numbers were taken.
inline const QString kMensajeLibreriaSimultanea =
    QStringLiteral("Otro usuario grabó una librería al mismo tiempo. Por favor intente nuevamente.");

class TFrmLibreria : public QDialog {
    Q_OBJECT
public:
    // Works on modulo's store (raises fb::Error when it cannot be opened).
    explicit TFrmLibreria(QWidget* padre = nullptr, TDMGlobal& modulo = DMGlobal());
    ~TFrmLibreria() override;

    // Send mode on lineas (their class clase), shown modally; true when the
    // draft was stored.
    bool EnviarLibreria(const datos::TDataSet& lineas, const QString& clase);
    // Bring mode into lineas (a capture of class clase, its document's
    // store, date and number), shown modally; true when lines were brought.
    bool TraerLibreria(datos::TDataSet& lineas, const QString& clase, int almacen, const QDate& fecha,
                       const QString& documento);

    // The steps of the two modes (what Enter and the double-click run); false,
    // the dialog left open, when they did not happen (the reason shown).
    bool GrabarLibreria();
    bool CargarLibreria(const QString& nombre);
    // The selected draft deleted ("Borrar librería").
    bool BorrarLibreria();

    QLineEdit* EdtNombre() const;
    QWidget* PnlNombre() const;
    datos::TDBLista* GrdLibrerias() const;
    QMenu* PumLibreria() const { return popup_; }
    QAction* MnuBorrarLibreria() const { return mnuBorrar_; }
    datos::TClientDataSet& CdsLibrerias() { return librerias_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // The drafts of the class read again; false when the read failed (shown).
    bool Listar();
    void MostrarError(const plataforma::Error& e);
    // A change that failed: rolled back, and why shown.
    void Fallo(const plataforma::Error& e);
    QString Seleccionada() const;

    std::unique_ptr<Ui::TFrmLibreria> ui_;
    TTransaccionPantalla datos_;
    datos::TClientDataSet librerias_;
    QMenu* popup_ = nullptr;
    QAction* mnuBorrar_ = nullptr;
    bool enviar_ = false;
    QString clase_;
    const datos::TDataSet* origen_ = nullptr;
    datos::TDataSet* destino_ = nullptr;
    TDestinoLibreria documento_;
};
