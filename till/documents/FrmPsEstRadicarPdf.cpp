/*
 * Files again the PDF of a day's electronic documents through the capture screen's print routine.
 * One chosen document is loaded, given its e-document data and left to the caller, while the
 * ticked ones are filed here in a loop that clears the capture after each. Every loaded document
 * passes through PrepararDocumento before it is printed or handed over, because EstandarDian is
 * worked out there from the current row.
 */
#include "till/documents/FrmPsEstRadicarPdf.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "common/UntFechasQuorvi.h"
#include "till/capture/PantallaCaptura.h"
#include "till/core/CapturaVenta.h"

using datos::TClientDataSet;
#include "till/core/UntPsEstFunciones.h"

TFrmPsEstRadicarPdf::TFrmPsEstRadicarPdf(TCapturaVenta& captura, TPantallaCaptura& pantalla, qint32 almacen,
                                         QWidget* padre)
    : TFrmPsEstDocumentosDia(captura, pantalla, TOpcionesBaseFecha::Radicacion(), padre),
      Almacen(almacen) {
    setObjectName(QStringLiteral("TFrmPsEstRadicarPdf"));
    Grilla().setObjectName(QStringLiteral("cxGrdRadicar"));
    Base().SoloElectronicos = true;
    Rotular(QStringLiteral(" Radicar Pdf"), "RADICAR", QStringLiteral("Radicar Documentos Seleccionados"));
}

void TFrmPsEstRadicarPdf::showEvent(QShowEvent* evento) {
    TFrmPsEstDocumentosDia::showEvent(evento);
    // The test file is opened whatever the date (TBaseFecha).
    QvFecha().setEnabled(DatosCaja.PruebasFE != QLatin1String("S"));
}

// Call it after the document is loaded and while its row is still current, since both the prefix
// and the standard come from that row.
void TFrmPsEstRadicarPdf::PrepararDocumento(bool conNombreNota) {
    TClientDataSet& ds = Base().CdsFacturas;
    TCapturaVenta& c = captura_;
    if (conNombreNota) {
        c.PrefijoDocumentoFE = ds.FieldByName(QStringLiteral("PREFIJO_FE")).AsString();
        c.ModuloDocumentoFE = qint16(ds.FieldByName(QStringLiteral("MODULO_FE")).AsInteger());
    }
    EstandarDian = Base().EstandarDianFila(c);
}

void TFrmPsEstRadicarPdf::ElegirDocumento() {
    if (!CargarActual(kMensajeSinDocumentosRadicar))
        return;
    PrepararDocumento(true);
    done(Accepted);
}

void TFrmPsEstRadicarPdf::ProcesarMarcados() {
    TClientDataSet& ds = Base().CdsFacturas;
    TCapturaVenta& c = captura_;
    RecorrerMarcados([&] {
        Tag = TagDocumento(ds.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
        CargarDocumento();
        // In a batch only Tag 2 documents take prefix and module from the row; ElegirDocumento
        // asks for them whatever the Tag.
        PrepararDocumento(Tag == 2);
        // Every document of the batch reads the settings of its own day's
        // file: clearing the capture after the first one forgot it.
        if (Base().UltimaApertura().DiaAnterior)
            c.ArchivoDiaAnterior = Base().UltimaApertura().Archivo;
        pantalla_.ImprimirDocumentoRecargado(Tag == 2 ? u'D' : u'S', 1, true);
        pantalla_.LimpiarCaptura();
    });
}
