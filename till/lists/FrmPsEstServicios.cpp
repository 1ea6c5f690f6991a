/*
 * Shows the service rows in a grid and turns function codes into sorting, accepting or closing.
 * The constructor opens the rows before binding the grid to them; each show drops the previous
 * choice and returns to the first row. Function 12 has the list check the current row, and the
 * dialog's result then mirrors ServicioSeleccionado. Closing through done() puts the name order
 * back, so the next show starts from it.
 */
#include "till/lists/FrmPsEstServicios.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "till/core/CapturaVenta.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmPsEstServicios.h"

TFrmPsEstServicios::TFrmPsEstServicios(QWidget* padre, TCapturaVenta& captura)
    : TFrmListaCaja(padre),
      ui_(std::make_unique<Ui::TFrmPsEstServicios>()),
      captura_(captura) {
    ui_->setupUi(this);
    lista_.Abrir();
    datos::TDBLista* g = ui_->GrdServicios;
    g->SetDataSet(&lista_.IBQyServicios);
    g->SetColumnas({ColumnaLista("CODIGO", "CODIGO", 60, false), ColumnaLista("NOMBRE", "DESCRIPCIÓN", 280),
                    ColumnaLista("CODIGO_BARRAS", "CODIGO BARRAS", 130), ColumnaLista("PRECIO_UNITARIO", "PRECIO", 90),
                    ColumnaLista("TARIFA_IVA", "TARIFA IVA", 70)});
    // The amounts take no part in the search by typing.
    g->SetSinBusqueda(QStringLiteral("PRECIO_UNITARIO"));
    g->SetSinBusqueda(QStringLiteral("TARIFA_IVA"));
    g->MarcarOrden(QStringLiteral("NOMBRE"), false);
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { EjecutarFuncion(12); });
    PrevisualizarTeclas(g);
}

TFrmPsEstServicios::~TFrmPsEstServicios() = default;

void TFrmPsEstServicios::OrdenarServicios(const QString& campo) {
    lista_.OrdenarServicios(campo);
    // Any field other than CODIGO_BARRAS is marked on NOMBRE, because the list sorts by name for
    // those too.
    const QString columna = campo == QLatin1String("CODIGO_BARRAS") ? campo : QStringLiteral("NOMBRE");
    ui_->GrdServicios->MostrarOrden(columna);
}

void TFrmPsEstServicios::showEvent(QShowEvent* evento) {
    TFrmListaCaja::showEvent(evento);
    lista_.Preparar();
    ui_->GrdServicios->CancelarBusqueda();
    ui_->GrdServicios->setFocus();
}

bool TFrmPsEstServicios::EjecutarFuncion(qint16 funcion) {
    switch (funcion) {
    case 3: return true;
    case 4: OrdenarServicios(QStringLiteral("NOMBRE")); return true;
    case 5: OrdenarServicios(QStringLiteral("CODIGO_BARRAS")); return true;
    case 12: {
        QString mensaje;
        try {
            lista_.Aceptar(captura_.EsDocumentoElectronico, mensaje);
        } catch (const plataforma::Error& e) {
            // Aceptar raises the flag before its e-invoicing check reads the database; without
            // this reset a failed read would close the dialog as accepted.
            lista_.ServicioSeleccionado = false;
            mensaje = e.Mensaje();
        }
        // The message comes before done(): a refusal closes the dialog as well.
        if (!mensaje.isEmpty())
            MensajeDlg(mensaje, kTituloCaja, mtInformation, mbOK);
        done(lista_.ServicioSeleccionado ? Accepted : Rejected);
        return true;
    }
    case 14:
        lista_.ServicioSeleccionado = false;
        done(Rejected);
        return true;
    default: return false;
    }
}

void TFrmPsEstServicios::done(int resultado) {
    OrdenarServicios(QStringLiteral("NOMBRE"));
    TFrmListaCaja::done(resultado);
}
