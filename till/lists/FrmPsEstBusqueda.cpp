/*
 * Lets the user pick one line of the open sale and puts the sale's own data set on it. Each
 * showing refills lista_ from detalle_, so the grid sorts and searches lista_ rather than the
 * sale. Function keys and the double click end in EjecutarFuncion, where code 12 goes back to
 * detalle_ and sets Tag for the caller to read after exec().
 */
#include "till/lists/FrmPsEstBusqueda.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmPsEstBusqueda.h"

TFrmPsEstBusqueda::TFrmPsEstBusqueda(QWidget* padre, datos::TClientDataSet& detalle)
    : TFrmListaCaja(padre),
      ui_(std::make_unique<Ui::TFrmPsEstBusqueda>()),
      detalle_(detalle) {
    ui_->setupUi(this);
    datos::TDBLista* g = ui_->GrdRegistros;
    lista_.CdsRegistros.CreateDataSet();
    g->SetDataSet(&lista_.CdsRegistros);
    g->SetColumnas({ColumnaLista("NOMBRE", "DESCRIPCIÓN", 300), ColumnaLista("CODIGO_BARRAS", "CODIGO BARRAS", 140),
                    ColumnaLista("REFERENCIA", "REFERENCIA", 120)});
    g->MarcarOrden(QStringLiteral("NOMBRE"), false);
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { EjecutarFuncion(12); });
    PrevisualizarTeclas(g);
}

TFrmPsEstBusqueda::~TFrmPsEstBusqueda() = default;

void TFrmPsEstBusqueda::OrdenarRegistros(const QString& campo) {
    // The heading is marked again only after a sort that took place, so it keeps showing the order
    // the rows have.
    if (!lista_.OrdenarRegistros(campo))
        return;
    ui_->GrdRegistros->MostrarOrden(campo);
}

void TFrmPsEstBusqueda::showEvent(QShowEvent* evento) {
    TFrmListaCaja::showEvent(evento);
    Tag = 0;
    lista_.CargarRegistros(detalle_);
    ui_->GrdRegistros->CancelarBusqueda();
    ui_->GrdRegistros->setFocus();
}

bool TFrmPsEstBusqueda::EjecutarFuncion(qint16 funcion) {
    switch (funcion) {
    case 3: OrdenarRegistros(QStringLiteral("REFERENCIA")); return true;
    case 4: OrdenarRegistros(QStringLiteral("NOMBRE")); return true;
    case 5: OrdenarRegistros(QStringLiteral("CODIGO_BARRAS")); return true;
    case 12:
        if (lista_.IrALinea(detalle_))
            Tag = 1;
        else
            MensajeDlg(kMensajeLineaNoEncontrada, kTituloCaja, mtInformation, mbOK);
        // A line that is not found closes the dialog too, as Rejected with Tag still 0.
        done(Tag == 1 ? Accepted : Rejected);
        return true;
    case 14: done(Rejected); return true;
    default: return false;
    }
}
