/*
 * A dialog of two steps behind one button: the first click reads a chosen file into
 * CdsImportacion, the next one appends those rows to the caller's document. leida_ tells the steps
 * apart and changes once, when a file has been chosen. Rows are checked as they are posted,
 * against a read-only transaction, and the document is changed through AgregarLinea alone.
 */
#include "backoffice/inventory/UntPsImportacionSalidaTraslado.h"

#include "backoffice/core/EstilosGridQt.h"
#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/interchange/UntImportaciones.h"
#include "backoffice/inventory/SalidaTraslado.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "ui_UntImportaciones.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

using namespace datos;

TFrmPsImportacionSalidaTraslado::TFrmPsImportacionSalidaTraslado(TSalidaTraslado& documento, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmImportaciones>()),
      doc_(documento),
      lectura_(DMGlobal(), fb::Transaction::Modo::SoloLectura) {
    ui_->setupUi(this);
    setWindowTitle(QStringLiteral("Importación de Salidas por Traslado "));
    ui_->PnlCalendario->hide();
    QTabWidget* tabs = ui_->PCTransferencias;
    tabs->setTabVisible(tabs->indexOf(ui_->TbsCalendario), false);
    tabs->setCurrentWidget(ui_->TbsDatos);
    DefinirImportacionSalidaTraslado(CdsImportacion);
    // Created before the handler that dereferences it; the check and the lookup of the destination
    // warehouse both read through lectura_.
    catalogo_ = std::make_unique<TCatalogoImportacionBD>(lectura_.Transaccion(), doc_.Almacen);
    CdsImportacion.BeforePost = [this](TDataSet& fila) {
        RevisarFilaSalidaTraslado(
            fila, *catalogo_, [this](qint64 codigo) { return AlmacenEnDirectorio(lectura_.Transaccion(), codigo); });
    };
    CdsImportacion.CreateDataSet();
    ui_->ViewImportacion->SetDataSet(&CdsImportacion);
    ui_->ViewImportacion->SetTextoVacio(QStringLiteral("No hay datos para importar"));
    AplicarHojaEstilos(ui_->ViewImportacion, QStringLiteral("cxEstiloTablaMaestro"));
    EscribirTituloErrores(ui_->ReListaErrores, QStringLiteral("Importación de datos"));
    EscribirTituloErrores(ui_->ReListaErrores, QStringLiteral("Lista de errores"));
    AgregarBlancoErrores(ui_->ReListaErrores);
    connect(ui_->BtBtnAceptar, &QPushButton::clicked, this, &TFrmPsImportacionSalidaTraslado::BtBtnAceptarClick);
    connect(ui_->BtBtnCancelar, &QPushButton::clicked, this, &TFrmPsImportacionSalidaTraslado::BtBtnCancelarClick);
}

TFrmPsImportacionSalidaTraslado::~TFrmPsImportacionSalidaTraslado() {
    // The grid is a child widget, destroyed by the QDialog base after the members, so it must let
    // go of CdsImportacion before that set disappears.
    ui_->ViewImportacion->SetDataSet(nullptr);
    // Released while lectura_, whose transaction it was given, still exists.
    catalogo_.reset();
}

QPushButton* TFrmPsImportacionSalidaTraslado::BtBtnAceptar() const { return ui_->BtBtnAceptar; }
TDBLista* TFrmPsImportacionSalidaTraslado::ViewImportacion() const { return ui_->ViewImportacion; }
QTextEdit* TFrmPsImportacionSalidaTraslado::ReListaErrores() const { return ui_->ReListaErrores; }
QString TFrmPsImportacionSalidaTraslado::TextoErrores() const { return ui_->ReListaErrores->toPlainText(); }

void TFrmPsImportacionSalidaTraslado::BtBtnAceptarClick() {
    if (!leida_)
        Importar();
    else
        Cargar();
}

void TFrmPsImportacionSalidaTraslado::Importar() {
    QString ruta;
    TOrigenImportacion origen = TOrigenImportacion::Texto;
    // A cancelled choice leaves leida_ false, so the next click offers the files again.
    if (!ElegirArchivoImportacion(this, QStringLiteral("SMImport.SMI"), ruta, origen))
        return;
    // Set before the reading: even when it ends in a failure message the button turns to "Cargar",
    // and the rows already read can be loaded. There is no way back to choosing another file in
    // this dialog.
    leida_ = true;
    NumeroLinea = 1;
    // An empty result means no failure. The error callback reads NumeroLinea when it is called,
    // not when it is built, so a message carries the line counter of that moment.
    const QString fallo = LeerArchivoConProgreso(
        this, CdsImportacion, ruta, origen, TFormatosImportacion{}, NumeroLinea,
        [this](const QString& mensaje) { AgregarLineaErrores(ui_->ReListaErrores, NumeroLinea, mensaje); });
    if (!fallo.isEmpty())
        MensajeDlg(fallo, {}, mtError, mbOK);
    AgregarBlancoErrores(ui_->ReListaErrores);
    EscribirTituloErrores(ui_->ReListaErrores, QStringLiteral("Errores generados al guardar la información"));
    AgregarBlancoErrores(ui_->ReListaErrores);
    ui_->BtBtnAceptar->setText(QStringLiteral("Cargar"));
}

void TFrmPsImportacionSalidaTraslado::Cargar() {
    TClientDataSet& c = CdsImportacion;
    auto texto = [&c](const char* n) { return c.FieldByName(QLatin1String(n)).AsString(); };
    auto entero = [&c](const char* n) { return c.FieldByName(QLatin1String(n)).AsLargeInt(); };
    for (c.First(); !c.Eof(); c.Next()) {
        try {
            // Lives for one row. If AgregarLinea raises, it is destroyed before the catch block
            // runs, so the message box opens with this scope on CdsCaptura already ended.
            TActualizacion lote(doc_.CdsCaptura);
            doc_.AgregarLinea(entero("CODIGO"), entero("SUBCODIGO"), texto("NOMBRE"), texto("REFERENCIA"),
                              texto("CODIGO_BARRAS"), c.FieldByName(QStringLiteral("CANTIDAD")).AsFloat(),
                              int(entero("ALMACEN_DESTINO")));
            // Reached only when the line was added. Of five rows with the third refused, one
            // message appears, the last two are still tried and cargadas_ ends at 4.
            ++cargadas_;
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
    }
    // Closes as accepted even if rows were refused or there were none; the caller tells the cases
    // apart by Cargadas().
    accept();
}
