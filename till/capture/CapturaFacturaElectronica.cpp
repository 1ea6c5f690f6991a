// The capture screen's electronic documents: stamping the stored document
// (TDocumentoElectronico), the PDF of a stamped document filed with the
// provider, and the start of a layaway.
#include "till/capture/FrmPsEstCaptura.h"

#include "ui_FrmPsEstCaptura.h"

#include "common/FncQuorvi.h"
#include "common/RutasRegistro.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "printing/UntImpresorFormas.h"
#include "till/core/TransaccionesCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/core/UntPsEstFunciones.h"

#include <QApplication>
#include <QFile>
#include <QScopeGuard>

#include <memory>

namespace {

// The renderer of the last PDF (shared with the printing: one at a time).
std::unique_ptr<impresion::TFrmImpresorFormas> ImpresorPdf;

// A field that is absent and a field that is null both give an invalid QDateTime, so a header
// without the resolution or due dates does not stop the PDF.
QDateTime FechaHora(const datos::TDataSet& ds, const char* campo) {
    const datos::TField* f = ds.FindField(QLatin1String(campo));
    return f && !f->IsNull() ? f->AsDateTime() : QDateTime();
}

}  // namespace

// Qt stacks override cursors, so each set needs exactly one restore; the guard gives it on return
// and on an exception. The two note methods below follow the same pattern.
bool TFrmPsEstCaptura::ProcesarFacturaElectronica() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    return documentoFE_.ProcesarFactura();
}

bool TFrmPsEstCaptura::ProcesarNotaCreditoElectronica() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    return documentoFE_.ProcesarNotaCredito();
}

bool TFrmPsEstCaptura::ProcesarNotaDebitoElectronica() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    return documentoFE_.ProcesarNotaDebito();
}

// Renders the document from the print sets into the program folder, then hands the file to
// RadicarYRegistrar. The print sets must already be filled for this document, since nothing here
// loads them.
void TFrmPsEstCaptura::GenerarRadicarPdf(const QString& documento, int fechaPeriodo, const QString& estandarDian,
                                         qint16 soloPdf, int ancho, int alto, qint16 claseDocumento, int formato,
                                         int reservado) {
    // The PDF is always rendered at 979 x 1266, whatever the printing passes.
    Q_UNUSED(ancho);
    Q_UNUSED(alto);
    Q_UNUSED(reservado);
    TCapturaVenta& c = captura_;
    datos::TClientDataSet& m = c.CdsMaestro;
    // The filing's transaction: the station's, or that of the earlier
    // day's file the document lies in (the one a filing screen reloaded it
    // from, or the returned invoice's), whose e-invoicing settings it was
    // made under.
    fb::Transaction estacion(DMPrincipal->IBDtbEstacion, fb::Transaction::Modo::SoloLectura);
    // Declared in this order so that, if something throws, the transaction is destroyed before the
    // database it runs on.
    std::unique_ptr<fb::Database> dia;
    std::unique_ptr<fb::Transaction> trDia;
    fb::Transaction* radicacion = &estacion;
    // ArchivoDiaAnterior wins and ArchivoDiaOrigen counts only when it is empty. The file matters
    // only with soloPdf at 1: with 0 the station's transaction is used even if a day file is set.
    const QString& archivoDia = c.ArchivoDiaAnterior.isEmpty() ? c.ArchivoDiaOrigen : c.ArchivoDiaAnterior;
    if (soloPdf == 1 && !archivoDia.isEmpty()) {
        dia = std::make_unique<fb::Database>();
        dia->Open(DMPrincipal->ConexionArchivoLocal(archivoDia));
        trDia = std::make_unique<fb::Transaction>(*dia, fb::Transaction::Modo::SoloLectura);
        radicacion = trDia.get();
    }
    // Started only after the choice, so just one of the two transactions gets this call.
    radicacion->StartTransaction();
    // A new renderer with the document's dates.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Emptied first because a plain assignment would build the new renderer while the old one
    // still existed.
    ImpresorPdf.reset();
    const QString programa = RegRutas.Programa;
    const QString pdf = plataforma::Ruta({programa, QString(documento + QStringLiteral(".pdf"))});
    QFile::remove(pdf);
    ImpresorPdf = std::make_unique<impresion::TFrmImpresorFormas>();
    ImpresorPdf->FechaDocumento = FechaHora(m, "FECHA");
    // The time is the clock at rendering, while the document date comes from the header.
    ImpresorPdf->HoraDocumento = plataforma::Ahora();
    ImpresorPdf->Fecha124 = FechaHora(m, "FECHA_VENCIMIENTO");
    ImpresorPdf->Fecha132 = FechaHora(m, "FECHA_EXPEDICION_RES");
    ImpresorPdf->Fecha133 = FechaHora(m, "FECHA_VENCIMIENTO_RES");
    // The layout over the print sets the printing has just filled.
    datos::TClientDataSet *detalle = nullptr, *impuestos = nullptr, *maestro = nullptr;
    QString archivo = m.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString();
    const qint64 tipoNota = m.FieldByName(QStringLiteral("TIPO_NOTA")).AsLargeInt();
    TDMPrincipal& dm = *DMPrincipal;
    // Each class picks its own trio of detail, tax and header sets. A class 3 document whose
    // TIPO_NOTA is neither 1 nor 2 leaves the pointers null, and the null check below then skips
    // the rendering.
    if (claseDocumento == 1) {
        detalle = &dm.CdsImpDetalle, impuestos = &dm.CdsImpImpuestos, maestro = &dm.CdsImpMayor;
    } else if (claseDocumento == 2) {
        detalle = &dm.CdsImpDetalleDist, impuestos = &dm.CdsImpImpuestosDist, maestro = &dm.CdsImpMayorDist;
    } else if (claseDocumento == 3 && (tipoNota == 1 || tipoNota == 2)) {
        // A note's file is named after the documento argument; classes 1 and 2 keep the header's
        // NUMERO_FACTURA.
        archivo = documento;
        if (tipoNota == 1)
            detalle = &dm.CdsImpDetDev, impuestos = &dm.CdsImpImpDev, maestro = &dm.CdsImpMayDev;
        else
            detalle = &dm.CdsImpDetNae, impuestos = &dm.CdsImpImpNae, maestro = &dm.CdsImpMayNae;
        // The note's identifier is written into print field 16 before rendering so that the layout
        // can read it. A closed set, or one without that field, is left alone.
        if (maestro->Active() && maestro->FindField(QStringLiteral("16"))) {
            maestro->Edit();
            maestro->FieldByName(QStringLiteral("16")).SetAsString(documento);
            maestro->Post();
        }
    }
    if (detalle)
        ImpresorPdf->ImprimirFormato(formato, detalle, maestro, impuestos, impresion::kDestinoArchivo, true, false,
                                     m.FieldByName(QStringLiteral("CLIENTE")).AsString(), DatosAlmacen.Codigo,
                                     FechaHora(m, "FECHA"), true, programa + u'/', archivo, 1266, 979);
    // Built only now because the note branch may have changed archivo. It has to match the folder
    // and name given to ImprimirFormato.
    const QString rendido = plataforma::Ruta({programa, QString(archivo + QStringLiteral(".pdf"))});
    // The filing under the identifier without blanks, the PDF
    // deleted, the log line.
    RadicarYRegistrar(documento, fechaPeriodo, estandarDian, rendido, *radicacion, dm.IBTranXX,
                      m.FieldByName(QStringLiteral("CAJA")).AsInteger(), programa);
    QFile::remove(pdf);
    // The transaction ends before its day file is closed. It is read-only, so the commit has no
    // changes to store.
    radicacion->Commit();
    if (dia)
        dia->Close();
}

// Both flags are lowered and the label set before the layaway flag goes up; it is already up when
// LimpiarCaptura runs. Online, the number from the clearing is then replaced by the store's
// counter.
void TFrmPsEstCaptura::IniciarSeparacion() {
    TCapturaVenta& c = captura_;
    c.EnCotizacion = false;
    c.EnSeparacion = false;
    c.EtiquetaDocumento = kEtiquetaSeparacion;
    ui_->Label1->setText(kEtiquetaSeparacion);
    c.EnSeparacion = true;
    LimpiarCaptura();
    // Offline, the layaway keeps the number the clearing gave it; the save
    // reserves it.
    if (RegRutas.Tipo != u'C')
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    bool iniciada = false;
    IniciarTransaccionAdmin(iniciada);
    // Takes iniciada by reference, so it sees what the start call wrote there. The query is
    // declared later and is therefore destroyed before this guard ends the transaction.
    auto terminar = qScopeGuard([&iniciada] { TerminarTransaccionAdmin(iniciada); });
    // Only reads the counter: nothing here advances it, so showing a number does not use it up.
    fb::Query q(DMPrincipal->IBDtbAdmin, DMPrincipal->IBTranAdmin,
                QStringLiteral("SELECT CONSECUTIVO_SEPARACION CONSECUTIVO FROM ALMACEN WHERE CODIGO = :ALMACEN"));
    q.ParamByName(QStringLiteral("ALMACEN")).SetInteger(DatosAlmacen.Codigo);
    q.ExecQuery();
    if (q.Eof())
        return;
    const QString numero = q.FieldAt(0).AsString().trimmed();
    q.Close();
    if (!numero.isEmpty()) {
        datos::TClientDataSet& m = c.CdsMaestro;
        // Both header fields take the same number, and the label follows them so the screen agrees
        // with the data.
        m.Edit();
        m.FieldByName(QStringLiteral("NUMERO_FACTURA")).SetAsString(numero);
        m.FieldByName(QStringLiteral("NUMERO_SEPARACION")).SetAsString(numero);
        m.Post();
        ui_->LblNumero->setText(numero);
        return;
    }
    // A counter that is null or blank means no layaway can be made. The flag is lowered before the
    // restart so that ReiniciarDocumento does not run as if a layaway were open.
    c.EnSeparacion = false;
    MensajeDlg(QStringLiteral("No se puede elaborar la separación de articulos por que no se ha definido un "
                              "consecutivo.\rVerifique el consecutivo y lige un formato en la cartilla de almacenes "
                              "del Administrador POS."),
               {}, mtError, mbOK);
    ReiniciarDocumento();
}
