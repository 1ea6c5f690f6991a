#pragma once
// The parameter dialogs of the accounting and movement exports, fixed boxes
// without title-bar buttons centred on the main window. In every field
// Enter moves on and Esc cancels; Delete does nothing in their date fields
// (in every field of the sales movement dialog). Each keeps its result:
// accepted (kResultadoAceptado) or cancelled (kResultadoCancelado).
//
//   TFrmPsParamTrasferenciaPosJq        "Parámetros movimiento contable de ventas"
//   TFrmPsParamTrasferenciaInvContaPosJq "Parámetros movimiento contable de inventario"
//       the period, the entry's date and the stored defaults of
//       PARAMETROS_GENERALES (document type and number, occasional customer,
//       cost centre; for sales "Mostar tercero"). "Aceptar" runs the entry
//       procedure in the export screen's transaction and hands the choices to
//       the screen; a procedure's error is shown and the dialog stays. The
//       defaults are edited in a short transaction of the dialog's own and
//       posted and committed however the dialog closes. Opened from the store
//       detail, the sales dialog edits that screen's own row (posted by the
//       store's "Aceptar", undone by its "Cancelar") and runs the procedure in
//       a transaction of its own that is rolled back.
//   TFrmPsParamTrasferenciaCliContaPosJq "Parámetros movimiento contable pago clientes"
//       the period and a cost centre; "Aceptar" waits for the initial date to
//       change.
//   TFrmPsParamTrasferenciaInvPosJq     "Parámetros movimiento de inventario"
//       the period, the warehouse and the cost centre, shown from the stored
//       defaults and used for this export only (never saved).
//   TFrmPsParamTrasferenciaVentas       "Parámetros movimiento de ventas "
//       the period (empty when it opens), warehouse, price list, invoice type,
//       the invoice number's digit count (8) and the grouping by article with
//       its document number, customer and seller.
//   TFrmPsParamTrasferenciaMovDetContabilidad "Parámetros movimiento detallado a contabilidad"
//       "Contabilizar" (local, NIIF or both; only where the store applies
//       NIIF), the period (today), the document types, the digit count (8),
//       the occasional customer, cost centre, the cash withdrawals' type and
//       number, the bank account; nothing stored. Backspace does nothing in
//       the initial date and the combo either.
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/interchange/AsientoDetallado.h"
#include "backoffice/interchange/AsientosContables.h"

#include <QDialog>

#include <functional>
#include <memory>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace Ui {
class TFrmPsParamTrasferenciaPosJq;
class TFrmPsParamTrasferenciaCliContaPosJq;
class TFrmPsParamTrasferenciaInvPosJq;
class TFrmPsParamTrasferenciaVentas;
class TFrmPsParamTrasferenciaMovDetContabilidad;
}  // namespace Ui

namespace datos {
class TEnlaceEditores;
}

// A date edit whose lowest date stands for no date (shown blank).
QDate FechaDe(const QDateEdit* editor);
void FijarFecha(QDateEdit* editor, const QDate& fecha);

// What the dialogs share: the box, the keys, the result.
class TFrmParamTrasferencia : public QDialog {
    Q_OBJECT
public:
    int Resultado() const { return resultado_; }
    // "Cancelar" and Esc: the result cancelled.
    void reject() override;
    // Gives a handler to run when "Aceptar" succeeds (the export screen's
    // grid); it may raise plataforma::Error to keep the dialog open.
    template <class P>
    using Aceptar = std::function<void(const P&)>;

protected:
    explicit TFrmParamTrasferencia(QWidget* padre);
    // Enter moves on from these fields; Delete is ignored in sinSuprimir,
    // Backspace in sinRetroceso.
    void Teclas(const QList<QWidget*>& campos, const QList<QWidget*>& sinSuprimir,
                const QList<QWidget*>& sinRetroceso = {});
    void Aceptado();
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // The digit count as it is left: a refused value gives its message and
    // the value the field takes instead.
    static void RevisarDigitos(QLineEdit* editor);

private:
    QList<QObject*> campos_, sinSuprimir_, sinRetroceso_;
    int resultado_ = kResultadoCancelado;
};

class TFrmPsParamTrasferenciaPosJq : public TFrmParamTrasferencia {
    Q_OBJECT
public:
    // From an export screen: the procedure runs in trabajo, then alAceptar.
    TFrmPsParamTrasferenciaPosJq(TTransaccionPantalla& trabajo, Aceptar<TParametrosAsiento> alAceptar,
                                 QWidget* padre = nullptr);
    // From the store detail: the row of PARAMETROS_GENERALES it edits.
    TFrmPsParamTrasferenciaPosJq(TTablaBD& parametros, QWidget* padre = nullptr);
    ~TFrmPsParamTrasferenciaPosJq() override;

    Ui::TFrmPsParamTrasferenciaPosJq& Controles() { return *ui_; }
    TParametrosAsiento Parametros() const;
    // "Aceptar" enabled as the texts stand.
    void HabilitarAceptar();
    void cxBtnAceptarClick();
    void done(int r) override;

protected:
    // Inventory: its own caption, fields and procedure.
    TFrmPsParamTrasferenciaPosJq(bool inventario, TTransaccionPantalla& trabajo, Aceptar<TParametrosAsiento> alAceptar,
                                 QWidget* padre);

private:
    void Preparar(TTablaBD& parametros);

    std::unique_ptr<Ui::TFrmPsParamTrasferenciaPosJq> ui_;
    bool inventario_ = false;
    TTransaccionPantalla* trabajo_ = nullptr;
    Aceptar<TParametrosAsiento> alAceptar_;
    std::unique_ptr<TTransaccionPantalla> propia_;  // the defaults' short transaction
    TTablaBD* parametros_ = nullptr;
    std::unique_ptr<datos::TEnlaceEditores> enlace_;
};

class TFrmPsParamTrasferenciaInvContaPosJq : public TFrmPsParamTrasferenciaPosJq {
    Q_OBJECT
public:
    TFrmPsParamTrasferenciaInvContaPosJq(TTransaccionPantalla& trabajo, Aceptar<TParametrosAsiento> alAceptar,
                                         QWidget* padre = nullptr);
};

struct TParametrosCartera {
    QDate Inicial;
    QDate Final;
    QString Centro;
};

class TFrmPsParamTrasferenciaCliContaPosJq : public TFrmParamTrasferencia {
    Q_OBJECT
public:
    TFrmPsParamTrasferenciaCliContaPosJq(Aceptar<TParametrosCartera> alAceptar, QWidget* padre = nullptr);
    ~TFrmPsParamTrasferenciaCliContaPosJq() override;
    Ui::TFrmPsParamTrasferenciaCliContaPosJq& Controles() { return *ui_; }
    void DetFInicialChange();
    void BtnAceptarClick();

private:
    std::unique_ptr<Ui::TFrmPsParamTrasferenciaCliContaPosJq> ui_;
    Aceptar<TParametrosCartera> alAceptar_;
};

struct TParametrosInventario {
    QDate Inicial;
    QDate Final;
    qint64 Bodega = 0;
    QString Centro;
};

class TFrmPsParamTrasferenciaInvPosJq : public TFrmParamTrasferencia {
    Q_OBJECT
public:
    // The stored warehouse and cost centre are read in lectura.
    TFrmPsParamTrasferenciaInvPosJq(TTransaccionPantalla& lectura, Aceptar<TParametrosInventario> alAceptar,
                                    QWidget* padre = nullptr);
    ~TFrmPsParamTrasferenciaInvPosJq() override;
    Ui::TFrmPsParamTrasferenciaInvPosJq& Controles() { return *ui_; }
    void HabilitarAceptar();
    // Entering the cost centre: back to the first empty one of the
    // warehouse, the final date and the initial date.
    void CentroCostoEnter();
    void cxBtnAceptarClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsParamTrasferenciaInvPosJq> ui_;
    Aceptar<TParametrosInventario> alAceptar_;
};

class TFrmPsParamTrasferenciaVentas : public TFrmParamTrasferencia {
    Q_OBJECT
public:
    // The customers and sellers of the lists are read in lectura.
    TFrmPsParamTrasferenciaVentas(TTransaccionPantalla& lectura, Aceptar<TParametrosVentas> alAceptar,
                                  QWidget* padre = nullptr);
    ~TFrmPsParamTrasferenciaVentas() override;
    Ui::TFrmPsParamTrasferenciaVentas& Controles() { return *ui_; }
    bool Agrupado() const;
    void HabilitarAceptar();
    void cxCheckBoxClick();
    // The digit count as it is left: refused values give their message and
    // the value the field takes instead.
    void CurDigitosExit();
    void cxBtnAceptarClick();

private:
    std::unique_ptr<Ui::TFrmPsParamTrasferenciaVentas> ui_;
    Aceptar<TParametrosVentas> alAceptar_;
};

class TFrmPsParamTrasferenciaMovDetContabilidad : public TFrmParamTrasferencia {
    Q_OBJECT
public:
    // The build of the entry: false when it failed (its messages shown),
    // and the dialog then closes cancelled; raising plataforma::Error keeps
    // it open.
    using Construir = std::function<bool(const TParametrosDetallado&)>;
    // aplicaNiif: the store's APLICA_NIIF is "S".
    TFrmPsParamTrasferenciaMovDetContabilidad(bool aplicaNiif, Construir alAceptar, QWidget* padre = nullptr);
    ~TFrmPsParamTrasferenciaMovDetContabilidad() override;
    Ui::TFrmPsParamTrasferenciaMovDetContabilidad& Controles() { return *ui_; }
    TParametrosDetallado Parametros() const;
    void HabilitarAceptar();
    // The withdrawal's type and number follow the check box.
    void cxCheckBoxClick();
    void CurDigitosExit();
    void BtnAceptarClick();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmPsParamTrasferenciaMovDetContabilidad> ui_;
    Construir alAceptar_;
};
