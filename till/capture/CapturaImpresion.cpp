#include "till/capture/FrmPsEstCaptura.h"

#include "till/capture/EntradaLinea.h"
#include "till/core/ContextoCaja.h"
#include "till/core/ControlesCaja.h"
#include "till/printing/ImpresionVenta.h"

#include "common/FncQuorvi.h"
#include "printing/PaginasImpresas.h"

bool TFrmPsEstCaptura::ImprimirDesdePantalla(QChar clase, int electronico, bool soloPdf) {
    datos::TClientDataSet& m = captura_.CdsMaestro;
    TPasosImpresion pasos;
    // Filed under the header's standard: the stamping writes it there, and a
    // document reloaded to be filed again carries its own (the till's last
    // stamping may have been of another kind).
    pasos.Radicar = [this, &m](const TRadicacionPdf& r, bool pdf) {
        GenerarRadicarPdf(r.documento, FechaAPeriodo(m.FieldByName(QStringLiteral("FECHA")).AsDateTime().date()),
                          m.FieldByName(QStringLiteral("ESTANDARDIAN")).AsString(), pdf ? 1 : 0, r.ancho,
                          impresion::kAltoImagenPdf, r.clase, r.formato.trimmed().toInt(), 0);
    };
    pasos.Pantalla = [this, &m](bool habilitar) {
        HabilitarControles(this, habilitar, habilitar, &m);
        if (entrada_)
            entrada_->LimpiarObsequio();
    };
    TContextoCaja contexto = ContextoDelPrograma();
    return ::ImprimirDocumento(
        contexto, captura_,
        {clase, electronico, soloPdf, RellenarImpresion, ValorRetiroImpresion, MaestroControlEntregas}, pasos);
}
