#pragma once
// TFrmPsBorradoAnulado ("Borrar y/o anular"): the annulment or deletion of one
// document of the maintenance list (TFrmPsBorrarAnular), with the reason
// typed and the logged-in user. "Anular" or "Borrar" checks that an entry
// of a stock-controlled store can leave stock (the short products listed,
// nothing done), asks, and runs the whole operation
// (AnularBorrarDocumento, backoffice/inventory/MantenimientoDocumentos.h) in
// the dialog's own transaction, which does not wait on a row another screen
// or user holds: committed whole, or rolled back whole with the reason shown.
// Either way the dialog then closes; "Cancelar" and Escape close it.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/MantenimientoDocumentos.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class TFrmPsBorradoAnulado;
}

class TFrmPsBorradoAnulado : public QDialog {
    Q_OBJECT
public:
    // Raises fb::Error when the store cannot be opened.
    TFrmPsBorradoAnulado(TOperacionMantenimiento op, const TDocumentoMantenimiento& doc, QWidget* padre = nullptr);
    ~TFrmPsBorradoAnulado() override;

    // "Anular" / "Borrar": true when the document was annulled or deleted.
    bool Aceptar();
    bool Hecho() const { return hecho_; }

    QLabel* LblDocumento() const;
    QLabel* LblFecha() const;
    QLineEdit* EdtRealizado() const;
    QPlainTextEdit* MemMotivo() const;
    QPushButton* BtnAceptar() const;
    QPushButton* BtnCancelar() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsBorradoAnulado> ui_;
    TTransaccionPantalla datos_;
    TOperacionMantenimiento op_;
    TDocumentoMantenimiento doc_;
    bool hecho_ = false;
};
