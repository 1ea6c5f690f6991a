// The capture screen's hold codes: 6 parks the open sale in the held
// invoices (TFrmPsEstDocEnEspera in "Enviar"), 7 brings one back ("Traer")
// into an empty document (TFrmPsEstCaptura, declared in FrmPsEstCaptura.h).
#include "till/FrmPsEstCaptura.h"

#include "ui_FrmPsEstCaptura.h"

#include "common/FncQuorvi.h"
#include "common/forms/DBCaptura.h"
#include "till/EntradaLinea.h"
#include "till/FrmPsEstDocEnEspera.h"
#include "till/IngresoCaja.h"
#include "till/UntPsEstDMPrincipal.h"
#include "till/UntPsEstFunciones.h"

using namespace datos;

namespace {

bool EnTexto(const TDBCaptura& grid) {
    const TField* f = grid.SelectedField();
    return f && f->FieldName().compare(QLatin1String("TEXTO"), Qt::CaseInsensitive) == 0;
}

}  // namespace

void TFrmPsEstCaptura::CodigoEnviarEspera() {
    TCapturaVenta& c = captura_;
    if (!EnTexto(*ui_->GrdCaptura) || !FrmPsEstDocEnEspera)
        return;
    TClientDataSet& d = c.CdsDetalle;
    // An empty document: only its entry row.
    if (d.RecordCount() < 2 && d.FieldByName(QStringLiteral("TEXTO")).AsString().isEmpty())
        return;
    // The number on screen goes to the next document.
    c.FijarNumeroPendiente(1, c.CdsMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
    TFrmPsEstDocEnEspera* f = FrmPsEstDocEnEspera;
    f->Almacen = DatosAlmacen.Codigo;
    f->Modo = QStringLiteral("Enviar");
    f->exec();
    if (f->Tag != 1)
        return;
    ReiniciarDocumento();
    for (TClientDataSet* impresion : {&DMPrincipal->CdsImpDetalle, &DMPrincipal->CdsImpDetalleDist})
        if (impresion->Active())
            impresion->EmptyDataSet();
    if (entrada_)
        entrada_->LimpiarObsequio();
}

void TFrmPsEstCaptura::CodigoTraerEspera() {
    TCapturaVenta& c = captura_;
    if (!EnTexto(*ui_->GrdCaptura) || !FrmPsEstDocEnEspera)
        return;
    TFrmPsEstDocEnEspera* f = FrmPsEstDocEnEspera;
    f->Modo = QStringLiteral("Traer");
    if (f->HayFacturasEnEspera()) {
        f->exec();
        if (f->Tag == 1)
            TotalizarDocumento();
    } else {
        f->Espera().CerrarLista();
        MensajeOpciones(kMensajeSinEspera, kTituloCaja, mtError, mbOK);
    }
    const QString vendedor = c.CdsMaestro.FieldByName(QStringLiteral("NOMBRE_VENDEDOR")).AsString();
    if (!vendedor.isEmpty())
        ui_->LbVendedor->setText(QStringLiteral("Vendedor: ") + vendedor);
}
