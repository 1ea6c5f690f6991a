#pragma once
// The two dialogs that edit one definition of an electronic document
// (FEL_DOCUMENTOS) for the configuration screen (UntEInvoicingConfig.h):
// TFrmEInvoicingDocDefsDetail for invoices and equivalent documents
// (resolution, dates, number range, prefix, DIAN standard) and
// TFrmEInvoicingDocDefsDetailNote for returns and adjustment notes (standard
// and prefix). Each works on the current row of the definitions list the
// screen passes in, inside the screen's store transaction, and neither
// commits nor rolls back:
//
//     auto* d = new TFrmEInvoicingDocDefsDetail(definiciones, tr, tipo, tipoDef, modulo, kDefinicionCrear, this);
//     const bool grabada = d->exec() == QDialog::Accepted;   // d is gone here
//
// Create mode appends a row (the list's OnNewRecord gives its defaults),
// modify mode puts the current row in edit. "  Aceptar  " requires a DIAN
// standard (kEstandarRequerido keeps the dialog open); creating an invoice
// definition first deactivates every other definition of the document; then
// the row is posted. "  Cancelar  " (or closing) cancels the row. Both free
// themselves when closed.
#include "common/DataSet.h"
#include "platform/Firebird.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace Ui {
class TFrmEInvoicingDocDefsDetail;
class TFrmEInvoicingDocDefsDetailNote;
}  // namespace Ui

inline constexpr int kDefinicionCrear = 0;
inline constexpr int kDefinicionModificar = 1;

// What the two dialogs share: the row, the transaction, the arguments and
// the command labels.
class TFrmDefinicionFel : public QDialog {
    Q_OBJECT
public:
    TFrmDefinicionFel(datos::TDataSet& definiciones, fb::Transaction& tr, const QString& tipo, int tipoDef, int modulo,
                      int modo, QWidget* padre);

    const QString& Tipo() const { return tipo_; }
    int TipoDefinicion() const { return tipoDef_; }
    int Modulo() const { return modulo_; }
    int Modo() const { return modo_; }

    void cxLblOkClick();
    void cxLblCancelClick();

protected:
    // Labels styled, the row appended or in edit; raises what the data set
    // raised.
    void Preparar(QLabel* titulo, QLabel* ok, QLabel* cancelar, QComboBox* estandar, bool nota);
    // The editors into the row (before the post).
    virtual void EscribirFila() = 0;
    // What runs before the post (the invoice dialog's deactivation).
    virtual void AntesDeGrabar() {}
    void reject() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

    datos::TDataSet& defs_;
    fb::Transaction& tr_;
    QString tipo_;
    int tipoDef_;
    int modulo_;
    int modo_;

private:
    QLabel* ok_ = nullptr;
    QLabel* cancelar_ = nullptr;
    QComboBox* estandar_ = nullptr;
    bool terminado_ = false;
};

class TFrmEInvoicingDocDefsDetail : public TFrmDefinicionFel {
    Q_OBJECT
public:
    TFrmEInvoicingDocDefsDetail(datos::TDataSet& definiciones, fb::Transaction& tr, const QString& tipo, int tipoDef,
                                int modulo, int modo, QWidget* padre = nullptr);
    ~TFrmEInvoicingDocDefsDetail() override;

    Ui::TFrmEInvoicingDocDefsDetail& Controles() { return *ui_; }

protected:
    void EscribirFila() override;
    void AntesDeGrabar() override;

private:
    std::unique_ptr<Ui::TFrmEInvoicingDocDefsDetail> ui_;
};

class TFrmEInvoicingDocDefsDetailNote : public TFrmDefinicionFel {
    Q_OBJECT
public:
    TFrmEInvoicingDocDefsDetailNote(datos::TDataSet& definiciones, fb::Transaction& tr, const QString& tipo,
                                    int tipoDef, int modulo, int modo, QWidget* padre = nullptr);
    ~TFrmEInvoicingDocDefsDetailNote() override;

    Ui::TFrmEInvoicingDocDefsDetailNote& Controles() { return *ui_; }

protected:
    void EscribirFila() override;

private:
    std::unique_ptr<Ui::TFrmEInvoicingDocDefsDetailNote> ui_;
};
