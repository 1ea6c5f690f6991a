/*
 * Imports codes and descriptions from a chosen file into one standard catalog. The constructor
 * opens a transaction, prepares the in-memory data set and reads the file at once, so the dialog
 * appears with the accepted rows and the list of errors already filled. Nothing is written to the
 * catalog until the user accepts; the rows then go through the shared saving routine, which is
 * given one function to write a row and another to name it.
 */
#include "backoffice/interchange/UntPsDetalleImportacionCatalogos.h"

#include "backoffice/core/EstilosGridQt.h"
#include "backoffice/interchange/UntGuardarProgreso.h"
#include "backoffice/interchange/UntImportaciones.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsDetalleImportacionCatalogos.h"

#include <QApplication>
#include <QPushButton>
#include <QTextEdit>

TFrmPsDetalleImportacionCatalogos::TFrmPsDetalleImportacionCatalogos(int pagina, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsDetalleImportacionCatalogos>()) {
    auto& u = *ui_;
    u.setupUi(this);
    setWindowTitle(QStringLiteral("Detalle Importacion Catálogos"));
    u.ViewImportacion->SetDataSet(&cds_);
    AplicarHojaEstilos(u.ViewImportacion, QStringLiteral("cxEstiloTablaMaestro"));
    // Stays off until Leer has counted the rows; after a failed preparation the constructor
    // returns early and it remains off.
    u.BtnAceptar->setEnabled(false);
    connect(u.BtnAceptar, &QPushButton::clicked, this, &TFrmPsDetalleImportacionCatalogos::BtnAceptarClick);
    connect(u.BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    try {
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
        importacion_ = std::make_unique<TImportacionEstandar>(datos_->Transaccion(), pagina);
        importacion_->Preparar(cds_);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    Leer();
}

// The grid is a child widget and outlives cds_, a member, so it is detached first.
TFrmPsDetalleImportacionCatalogos::~TFrmPsDetalleImportacionCatalogos() { ui_->ViewImportacion->SetDataSet(nullptr); }

QPushButton* TFrmPsDetalleImportacionCatalogos::BtnAceptar() const { return ui_->BtnAceptar; }
QPushButton* TFrmPsDetalleImportacionCatalogos::BtnCancelar() const { return ui_->BtnCancelar; }
QTabWidget* TFrmPsDetalleImportacionCatalogos::PgcDetalle() const { return ui_->PgcDetalle; }
datos::TDBLista* TFrmPsDetalleImportacionCatalogos::ViewImportacion() const { return ui_->ViewImportacion; }
QTextEdit* TFrmPsDetalleImportacionCatalogos::ReListaErrores() const { return ui_->ReListaErrores; }
QString TFrmPsDetalleImportacionCatalogos::TextoErrores() const { return ui_->ReListaErrores->toPlainText(); }

void TFrmPsDetalleImportacionCatalogos::Leer() {
    QString ruta;
    TOrigenImportacion origen = TOrigenImportacion::Texto;
    if (ElegirArchivoImportacion(this, QStringLiteral("ImportaCatalogo.txt"), ruta, origen)) {
        // The reader receives this counter and the error callback reads it as each message
        // arrives, so a refused line is listed with the number held at that moment.
        numeroLinea_ = 1;
        const QString fallo = LeerArchivoConProgreso(
            this, cds_, ruta, origen, TFormatosImportacion{}, numeroLinea_,
            [this](const QString& m) { AgregarLineaErrores(ui_->ReListaErrores, numeroLinea_, m); });
        // A reading failure does not discard the rows already accepted; the button below depends
        // only on how many there are.
        if (!fallo.isEmpty())
            MensajeDlg(fallo, {}, mtError, mbOK);
    }
    QTextEdit* lista = ui_->ReListaErrores;
    AgregarBlancoErrores(lista);
    EscribirTituloErrores(lista, QStringLiteral("Errores generados al importar la información del archivo"));
    AgregarBlancoErrores(lista);
    ui_->ViewImportacion->setColumnWidth(0, 160);
    ui_->ViewImportacion->setColumnWidth(1, 520);
    cds_.First();
    // Also reached when no file was chosen, so the button follows the row count in that case too.
    ui_->BtnAceptar->setEnabled(cds_.RecordCount() > 0);
}

void TFrmPsDetalleImportacionCatalogos::BtnAceptarClick() {
    if (!importacion_ || cds_.RecordCount() == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Both preparations come before the first row is written, and an error in either leaves
        // the dialog open.
        importacion_->PrepararEscritura();
        importacion_->LeerPrimerId();
        TPasosGuardado pasos;
        // The transaction passed in is ignored because importacion_ was built on the one from this
        // same datos_. Each call works on the current row of cds_.
        pasos.GrabarFila = [this](TTransaccionPantalla&) { importacion_->Grabar(cds_); };
        pasos.Clave = [this] { return TextoFila(cds_, "CODIGO"); };
        (void)GuardarImportacion(cds_, *datos_, pasos, this);
    } catch (const plataforma::Error& e) {
        // Restored by hand on both ways out, here before the message so that it does not open
        // under the wait cursor.
        QApplication::restoreOverrideCursor();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    QApplication::restoreOverrideCursor();
    // Closes whenever the saving routine returns without throwing, since its result is not
    // examined.
    accept();
}
