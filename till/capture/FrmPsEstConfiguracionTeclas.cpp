/*
 * Lists functions with their keys, sorted by name, and turns the cashier's choice into two public
 * fields. The grid's key hook and the dialog's own key handler both lead to Tecla, so the bindings
 * work whichever of them gets the key. ClaseFunciones has to be set before showing, because
 * FormShow loads the list with it and resets the result.
 */
#include "till/capture/FrmPsEstConfiguracionTeclas.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "till/core/ControlesCaja.h"
#include "till/core/TeclasFuncion.h"
#include "ui_FrmPsEstConfiguracionTeclas.h"

#include <QKeyEvent>
#include <QTimer>

using namespace datos;

TFrmPsEstConfiguracionTeclas::TFrmPsEstConfiguracionTeclas(QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstConfiguracionTeclas>()) {
    ui_->setupUi(this);
    setModal(true);
    ui_->GrdFunciones->OnTecla = [this](QKeyEvent* evento) { return Tecla(evento); };
}

// The grid is a child widget that the QDialog base deletes after the members are gone, so it has
// to let go of IBQyFunciones first.
TFrmPsEstConfiguracionTeclas::~TFrmPsEstConfiguracionTeclas() { ui_->GrdFunciones->SetDataSet(nullptr); }

void TFrmPsEstConfiguracionTeclas::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

void TFrmPsEstConfiguracionTeclas::FormShow() {
    Tag = 0;
    FuncionElegida = 0;
    TDBLista* grilla = ui_->GrdFunciones;
    grilla->SetDataSet(nullptr);
    try {
        LeerListaFunciones(IBQyFunciones, ClaseFunciones);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        // Deferred to the event loop, so the dialog closes only after the show event has been
        // handled; Tag is still 0.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    IBQyFunciones.AddIndex(QStringLiteral("ORDEN"), QStringLiteral("DESCRIPCION_FUNCION"), ixCaseInsensitive);
    IBQyFunciones.SetIndexName(QStringLiteral("ORDEN"));
    IBQyFunciones.First();
    grilla->SetDataSet(&IBQyFunciones);
    grilla->SetColumnas(
        {ColumnaDe(QStringLiteral("DESCRIPCION_FUNCION"), QStringLiteral("DESCRIPCION DE LA FUNCIÓN"), 300, true),
         ColumnaDe(QStringLiteral("DescripcionCompleta"), QStringLiteral("TECLAS"), 110, true)});
    grilla->MostrarOrden(QStringLiteral("DESCRIPCION_FUNCION"));
    setFixedHeight(AltoListaFunciones(IBQyFunciones.RecordCount()));
    grilla->setFocus(Qt::OtherFocusReason);
}

bool TFrmPsEstConfiguracionTeclas::Tecla(QKeyEvent* evento) {
    const qint16 funcion = FuncionTeclaCaja(evento);
    if (funcion == kFuncionAvanzar) {
        // With an empty list the dialog is accepted but Tag stays 0, so a caller has to test Tag
        // and not the dialog result.
        if (!IBQyFunciones.IsEmpty()) {
            FuncionElegida = qint16(IBQyFunciones.FieldByName(QStringLiteral("Codigo")).AsInteger());
            Tag = 1;
        }
        accept();
        return true;
    }
    if (funcion == kFuncionCerrar) {
        Tag = 0;
        reject();
        return true;
    }
    return false;
}

void TFrmPsEstConfiguracionTeclas::keyPressEvent(QKeyEvent* evento) {
    if (!Tecla(evento))
        QDialog::keyPressEvent(evento);
}
