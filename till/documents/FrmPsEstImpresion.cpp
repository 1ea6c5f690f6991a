/*
 * Prints again the documents already saved on a chosen day, on a base screen that holds the list,
 * the ticks and the loading. Choosing one document only loads it and accepts, so the caller prints
 * it. The ticked ones are loaded, printed and cleared here in turn.
 */
#include "till/documents/FrmPsEstImpresion.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "till/capture/PantallaCaptura.h"
#include "till/core/CapturaVenta.h"

using datos::TClientDataSet;

TFrmPsEstImpresion::TFrmPsEstImpresion(TCapturaVenta& captura, TPantallaCaptura& pantalla, const TAlmacen& almacen,
                                       QWidget* padre)
    : TFrmPsEstDocumentosDia(captura, pantalla, TOpcionesBaseFecha::Reimpresion(), padre),
      Almacen(almacen) {
    setObjectName(QStringLiteral("TFrmPsEstImpresion"));
    Grilla().setObjectName(QStringLiteral("cxGrdClientes"));
    Rotular(QStringLiteral(" Re-imprimir factura/devolución/nota ajuste"), "IMPRIMIR",
            QStringLiteral("Imprimir Documentos Seleccionados"));
}

void TFrmPsEstImpresion::ElegirDocumento() {
    if (CargarActual(kMensajeSinDocumentosReimprimir))
        done(Accepted);
}

void TFrmPsEstImpresion::ProcesarMarcados() {
    TClientDataSet& ds = Base().CdsFacturas;
    RecorrerMarcados([&] {
        Tag = TagDocumento(ds.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
        CargarDocumento();
        // Tag 2 prints as 'D', anything else as 'S'.
        pantalla_.ImprimirDocumentoRecargado(Tag == 2 ? u'D' : u'S', 0, false);
        // Emptied so the next document loads into a clean capture.
        pantalla_.LimpiarCaptura();
    });
    // Nothing left for the caller to print.
    Tag = 0;
    done(Rejected);
    pantalla_.ReiniciarDocumento();
}
