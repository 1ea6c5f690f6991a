/*
 * Sends documents of a chosen day again, one by one or in a batch. Procesar leads
 * TReenvioDocumentos through Preparar, ReenviarDocumento and GuardarTimbre and leaves the outcome
 * in Tag. ElegirDocumento closes with that Tag for the caller, while ProcesarMarcados reads it
 * after each ticked row to decide what follows.
 */
#include "till/einvoice/FrmPsEstDocumentosSinEnviar.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Error.h"
#include "till/capture/DocumentoCaptura.h"
#include "till/capture/PantallaCaptura.h"
#include "till/core/CapturaVenta.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"
#include "till/returns/FrmPsEstFechaFacturaDevolucion.h"

#include <QApplication>
#include <QScopeGuard>
#include <QStatusBar>

using datos::TClientDataSet;

TFrmPsEstDocumentosSinEnviar::TFrmPsEstDocumentosSinEnviar(TCapturaVenta& captura, TPantallaCaptura& pantalla,
                                                           qint32 almacen, const QString& prefijoDevolucion,
                                                           QWidget* padre)
    : TFrmPsEstDocumentosDia(captura, pantalla, TOpcionesBaseFecha::SinEnviar(), padre),
      Almacen(almacen),
      PrefijoDevolucionFE(prefijoDevolucion),
      reenvio_(Base(), captura, ContextoDelPrograma()) {
    setObjectName(QStringLiteral("TFrmPsEstDocumentosSinEnviar"));
    Grilla().setObjectName(QStringLiteral("cxGrdSinEnviar"));
    Rotular(QStringLiteral(" Documentos electrónicos sin enviar"), "ENVIAR",
            QStringLiteral("Enviar Documentos Seleccionados"));
    reenvio_.Documento.Progreso = [this](const QString& texto) {
        if (texto.isEmpty())
            StatusBar().clearMessage();
        else
            StatusBar().showMessage(texto);
        // repaint() draws at once; an ordinary update would wait for the event loop, which is held
        // up by the running call.
        StatusBar().repaint();
    };
    // Returning false leaves fecha untouched and tells reenvio_ that no date was chosen.
    reenvio_.PedirFechaFactura = [this](const QString& factura, QDate& fecha) {
        TFrmPsEstFechaFacturaDevolucion dialogo(factura, this);
        if (dialogo.exec() != QDialog::Accepted)
            return false;
        fecha = PeriodoAFecha(dialogo.Fecha());
        return true;
    };
}

void TFrmPsEstDocumentosSinEnviar::showEvent(QShowEvent* evento) {
    TFrmPsEstDocumentosDia::showEvent(evento);
    QvFecha().setEnabled(!CajaEnPruebasFE());
}

void TFrmPsEstDocumentosSinEnviar::Procesar(bool dobleClic) {
    // Reset for each document, because the same reenvio_ serves the whole batch.
    reenvio_.CierrePedido = false;
    reenvio_.Preparar(Fecha());
    Tag = reenvio_.Tag;
    // A document already stamped is filed under its definition's standard.
    if (!reenvio_.Enviar && (Tag == 1 || Tag == 2))
        Base().EstandarDianFila(captura_);
    // Tag keeps the value Preparar gave it unless the sending fails. With Tag 2 and Enviar true, a
    // failed ReenviarDocumento turns it into 0, and ProcesarMarcados then skips the row.
    if (reenvio_.Enviar) {
        if (reenvio_.ReenviarDocumento()) {
            reenvio_.GuardarTimbre(dobleClic);
        } else {
            Tag = 0;
        }
    }
}

void TFrmPsEstDocumentosSinEnviar::ElegirDocumento() {
    QCoreApplication::processEvents();
    TClientDataSet& ds = Base().CdsFacturas;
    if (!ds.Active() || ds.IsEmpty()) {
        MensajeDlg(kMensajeSinDocumentosEnviar, {}, mtError, mbOK);
        return;
    }
    Procesar(true);
    TCapturaVenta& c = captura_;
    c.PrefijoDocumentoFE = ds.FieldByName(QStringLiteral("PREFIJO_FE")).AsString();
    c.ModuloDocumentoFE = qint16(ds.FieldByName(QStringLiteral("MODULO_FE")).AsInteger());
    done(Accepted);
}

void TFrmPsEstDocumentosSinEnviar::ProcesarMarcados() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on leaving by any path, exceptions included: Tag goes back to 0, so the caller finds no
    // single document to file.
    auto fin = qScopeGuard([this] {
        Tag = 0;
        QApplication::restoreOverrideCursor();
        done(Accepted);
    });
    TClientDataSet& ds = Base().CdsFacturas;
    TCapturaVenta& c = captura_;
    RecorrerMarcados([&] {
        Procesar(false);
        if (Tag != 1 && Tag != 2)
            return;
        if (RegRutas.Tipo == u'C') {
            c.CdsDetalle.DisableControls();
            // Lives only inside this branch, so the controls are enabled again before
            // ReiniciarDocumento runs.
            auto repintar = qScopeGuard([&c] { c.CdsDetalle.EnableControls(); });
            if (Tag == 2) {
                c.PrefijoDocumentoFE = ds.FieldByName(QStringLiteral("PREFIJO_FE")).AsString();
                c.ModuloDocumentoFE = qint16(ds.FieldByName(QStringLiteral("MODULO_FE")).AsInteger());
            }
            // Tag 2 goes out as 'D', after the prefix and module were set above; Tag 1 goes out as
            // 'S' without them.
            pantalla_.ImprimirDocumentoRecargado(Tag == 2 ? u'D' : u'S', 1, true);
        }
        // The capture starts again in the till's own mode.
        pantalla_.ReiniciarDocumento();
    });
}
