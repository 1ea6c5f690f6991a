/*
 * Shows a customer's open quotes with their lines and brings the chosen quantities into the
 * current sale. Each showing calls CargarCotizaciones with the filter fields the caller has set,
 * and EnlazarGrillas then ties the two grids to the datasets in datos_. Moving through the quotes
 * moves the master dataset and refilters the lines, where FACTURAR is typed. Aceptar imports them
 * into the capture and closes on success; done detaches the grids and closes the datasets.
 */
#include "till/documents/FrmPsEstCotizaciones.h"

#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "platform/Error.h"
#include "till/capture/PantallaCaptura.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ControlesCaja.h"
#include "till/lists/FrmListaCaja.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmPsEstCotizaciones.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTimer>

using namespace datos;

namespace {

void MostrarError(const QString& texto) { MensajeDlg(texto, kTituloCaja, mtError, mbOK); }

}  // namespace

TFrmPsEstCotizaciones::TFrmPsEstCotizaciones(TCapturaVenta& captura, TPantallaCaptura& pantalla, QWidget* padre)
    : QDialog(padre, Qt::Tool),
      ui_(std::make_unique<Ui::TFrmPsEstCotizaciones>()),
      captura_(captura),
      pantalla_(pantalla),
      modeloMaestro_(new TModeloDataSet(this)),
      modeloDetalle_(new TModeloDataSet(this)) {
    ui_->setupUi(this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstCotizaciones::Aceptar);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    ui_->EdtBuscar->installEventFilter(this);
    // While a cell is being edited the cursor keys do not leave it.
    ui_->VstFacturar->setItemDelegate(new TDelegadoSalidaEnter(ui_->VstFacturar));
}

TFrmPsEstCotizaciones::~TFrmPsEstCotizaciones() = default;

// The caller must set the filter and the search text before showing the dialog, since the load
// happens here.
void TFrmPsEstCotizaciones::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    ui_->RbCedula->setChecked(true);
    ui_->EdtBuscar->setMaxLength(20);
    CargarCotizaciones();
}

// The grids are detached first so that neither reads a dataset while it is reloaded. When the load
// fails or finds nothing they stay detached, and LblVacio says that there is nothing to invoice;
// after an error that text appears as well as the message.
void TFrmPsEstCotizaciones::CargarCotizaciones() {
    ui_->VstCotizaciones->setModel(nullptr);
    ui_->VstFacturar->setModel(nullptr);
    TFiltroCotizaciones filtro;
    filtro.Tipo = TipoFiltro;
    filtro.Numero = NumeroCotizacion;
    filtro.Inicial = FechaInicial;
    filtro.Final = FechaFinal;
    bool cargadas = false;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        cargadas = datos_.CargarCotizaciones(ui_->EdtBuscar->text(), ui_->RbAfiliacion->isChecked() ? 1 : 0, filtro);
    } catch (const plataforma::Error& e) {
        MostrarError(e.Mensaje());
    }
    ui_->LblVacio->setText(cargadas ? QString() : QStringLiteral("No hay Cotizaciones para facturar"));
    if (!cargadas)
        return;
    EnlazarGrillas();
    ui_->VstCotizaciones->setFocus();
}

void TFrmPsEstCotizaciones::EnlazarGrillas() {
    for (const char* n : {"CANTIDAD_SALDO", "FACTURAR"})
        datos_.CdsFacturarDetalle.FieldByName(QString::fromLatin1(n)).SetDisplayFormat(QStringLiteral(",0.000000"));
    // An empty quantity is refused; any other is kept within what is open.
    datos_.CdsFacturarDetalle.FieldByName(QStringLiteral("FACTURAR")).OnSetText = [this](TField& f,
                                                                                         const QString& texto) {
        bool ok = false;
        const double valor = texto.trimmed().toDouble(&ok);
        // Blank text or "abc" stores 0, and the message is shown once the cell's edit is over. A
        // number such as "2.5" goes on to AjustarCantidadFacturar with the CANTIDAD_SALDO of the
        // same row.
        if (texto.trimmed().isEmpty() || !ok) {
            f.SetAsFloat(0);
            QTimer::singleShot(0, this, [] { MostrarError(kSoloNumeros); });
            return;
        }
        f.SetAsFloat(
            AjustarCantidadFacturar(valor, f.DataSet().FieldByName(QStringLiteral("CANTIDAD_SALDO")).AsFloat()));
    };
    modeloMaestro_->SetDataSet(&datos_.CdsFacturarMaestro);
    modeloMaestro_->SetColumnas(
        {ColumnaLista("NUMERO_COTIZACION", "COTIZACIÓN", 110), ColumnaLista("FECHA", "FECHA", 90)});
    ui_->VstCotizaciones->setModel(modeloMaestro_);
    modeloDetalle_->SetDataSet(&datos_.CdsFacturarDetalle);
    modeloDetalle_->SetColumnas({ColumnaLista("TEXTO", "TEXTO", 250), ColumnaLista("CANTIDAD_SALDO", "DISPONIBLE", 110),
                                 ColumnaEditable("FACTURAR", "FACTURAR", 110)});
    ui_->VstFacturar->setModel(modeloDetalle_);
    // setModel gives the view a new selection model, so this connection has to come after it and
    // be made again on each load. The dataset is moved to the chosen row before CotizacionElegida,
    // which filters the lines by the dataset's current quote and not by the grid's.
    connect(ui_->VstCotizaciones->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& actual) {
                if (actual.isValid())
                    datos_.CdsFacturarMaestro.IrAFila(actual.row());
                CotizacionElegida();
            });
    ui_->VstCotizaciones->setCurrentIndex(modeloMaestro_->index(0, 0));
    // The direct call filters the lines for the first quote even if selecting row 0 gave no row
    // change signal.
    CotizacionElegida();
}

void TFrmPsEstCotizaciones::CotizacionElegida() {
    datos_.FiltrarCotizacionActual();
    // Aceptar takes the model off this grid during the import, and without a model there is no
    // cell to select. Column 2 is FACTURAR, the editable one.
    if (ui_->VstFacturar->model())
        ui_->VstFacturar->setCurrentIndex(modeloDetalle_->index(0, 2));
}

// The lines grid is detached during the import so that it does not follow the dataset. The capture
// screen's RecalcularLinea is passed in, so imported lines are computed by the same routine the
// screen offers.
void TFrmPsEstCotizaciones::Aceptar() {
    TCapturaVenta& c = captura_;
    ui_->VstFacturar->setModel(nullptr);
    bool importado = false;
    try {
        importado = datos_.Importar(
            c, [this](const TRecalculoLinea& a) { pantalla_.RecalcularLinea(a); }, c.EsDocumentoElectronico);
    } catch (const plataforma::Error& e) {
        MostrarError(e.Mensaje());
    }
    if (!importado) {
        // A failed or refused import leaves the dialog open for another try, with the lines back
        // in the grid if their dataset is still open.
        if (datos_.CdsFacturarDetalle.Active())
            ui_->VstFacturar->setModel(modeloDetalle_);
        return;
    }
    if (!c.EsDocumentoElectronico)
        pantalla_.MostrarClienteDocumento();
    // A successful import also closes through reject, so the dialog's result does not show that
    // lines were imported.
    reject();
}

// Runs however the dialog is closed. Both grids give up their models before Cerrar closes the
// datasets behind them, and the search text is cleared so that the next showing does not search by
// the previous customer.
void TFrmPsEstCotizaciones::done(int resultado) {
    ui_->EdtBuscar->clear();
    ui_->VstCotizaciones->setModel(nullptr);
    ui_->VstFacturar->setModel(nullptr);
    datos_.Cerrar();
    QDialog::done(resultado);
}

bool TFrmPsEstCotizaciones::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Esc in the search box closes the dialog here and goes no further; other keys follow
        // their normal path.
        if (objeto == ui_->EdtBuscar && tecla->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
