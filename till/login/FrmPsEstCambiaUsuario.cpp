/*
 * Lets one user be picked from a list and hands that user to the login form. Showing the dialog
 * resets Tag and opens the query, function 12 or 14 ends it, and hiding closes the query, so the
 * caller reads the outcome from Tag afterwards.
 */
#include "till/login/FrmPsEstCambiaUsuario.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "till/login/FrmPsEstInicio.h"
#include "ui_FrmPsEstCambiaUsuario.h"

TFrmPsEstCambiaUsuario::TFrmPsEstCambiaUsuario(QWidget* padre, TFrmPsEstInicio* inicio)
    : TFrmListaCaja(padre),
      ui_(std::make_unique<Ui::TFrmPsEstCambiaUsuario>()),
      inicio_(inicio) {
    ui_->setupUi(this);
    datos::TDBLista* g = ui_->GrdUsuarios;
    g->SetDataSet(&lista_.IBQyUsuarios);
    g->SetColumnas({ColumnaLista("USUARIO", "USUARIO", 130), ColumnaLista("NOMBRECOMPLETO", "NOMBRE COMPLETO", 280)});
    g->SetTextoVacio(QStringLiteral("No hay usuarios"));
    g->MarcarOrden(QStringLiteral("USUARIO"), false);
    // A double click takes the same path as function 12.
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { EjecutarFuncion(12); });
    PrevisualizarTeclas(g);
}

TFrmPsEstCambiaUsuario::~TFrmPsEstCambiaUsuario() = default;

void TFrmPsEstCambiaUsuario::showEvent(QShowEvent* evento) {
    TFrmListaCaja::showEvent(evento);
    Tag = 0;
    try {
        lista_.Abrir();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    ui_->GrdUsuarios->CancelarBusqueda();
    ui_->GrdUsuarios->setFocus();
}

void TFrmPsEstCambiaUsuario::hideEvent(QHideEvent* evento) {
    lista_.IBQyUsuarios.Close();
    TFrmListaCaja::hideEvent(evento);
}

bool TFrmPsEstCambiaUsuario::EjecutarFuncion(qint16 funcion) {
    switch (funcion) {
    case 12:
        // When the list accepts no row the dialog stays open with Tag 0, yet the key counts as
        // handled.
        if (!lista_.Aceptar())
            return true;
        Tag = 1;
        if (inicio_) {
            // Copied before done(), which hides the dialog and so closes the query in hideEvent.
            inicio_->CodigoUsuario = lista_.Codigo;
            inicio_->CargoUsuario = lista_.Cargo;
            inicio_->ExtraTurno = lista_.ExtraTurno;
        }
        done(Accepted);
        return true;
    case 14:
        Tag = 0;
        done(Rejected);
        return true;
    default: return false;
    }
}
