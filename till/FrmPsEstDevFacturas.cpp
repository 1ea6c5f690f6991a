/*
 * Collects how an invoice is to be returned and loads that invoice into the capture screen. The
 * constructor ties the loader carga_ to the form's own connection and to the capture's data, and
 * gives it PedirCantidades as the callback for partial quantities. CargarFacturaEnCaptura passes
 * the form's state to carga_, runs Cargar and, on success, shows the resulting labels on the
 * capture screen. The public fields must be set before that call, because carga_ receives them
 * only there.
 */
#include "till/FrmPsEstDevFacturas.h"

#include "common/FncQuorvi.h"
#include "common/forms/UntFechasQuorvi.h"
#include "platform/Reloj.h"
#include "till/FrmPsEstCaptura.h"
#include "till/FrmPsEstDevolucionParcial.h"
#include "ui_FrmPsEstCaptura.h"
#include "ui_FrmPsEstDevFacturas.h"

// The class declares IBDatabase before carga_, so the connection already exists when carga_ is
// given it and is destroyed after it; keep that order.
TFrmPsEstDevFacturas::TFrmPsEstDevFacturas(TFrmPsEstCaptura& captura, QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstDevFacturas>()),
      captura_(captura),
      carga_(IBDatabase, captura.Captura()) {
    ui_->setupUi(this);
    ui_->QvFecha->SetEstilo(datos::fqvDiaMesAno);
    ui_->QvFecha->SetMesesQuorvi(false);
    // Today is read once, so the initial date and the upper end of the range cannot differ if
    // midnight passes in between.
    const qint32 hoy = FechaAPeriodo(plataforma::Hoy());
    ui_->QvFecha->SetFecha(hoy);
    ui_->QvFecha->EstablecerRango(FechaAPeriodo(QDate(2000, 1, 1)), hoy);
    ui_->cxCmbBxDiscrepancy->setCurrentIndex(0);
    carga_.DialogoParcial = [this](datos::TClientDataSet& cds) { return PedirCantidades(cds); };
}

TFrmPsEstDevFacturas::~TFrmPsEstDevFacturas() = default;

datos::TQvFecha& TFrmPsEstDevFacturas::QvFecha() const { return *ui_->QvFecha; }
QComboBox& TFrmPsEstDevFacturas::CmbMotivo() const { return *ui_->cxCmbBxDiscrepancy; }
QDate TFrmPsEstDevFacturas::FechaElegida() const { return PeriodoAFecha(ui_->QvFecha->Fecha()); }
datos::TClientDataSet& TFrmPsEstDevFacturas::CdsDevolucion() { return carga_.CdsDevolucion; }

QString TFrmPsEstDevFacturas::LeerCampoPorCodigo(const QVariant& codigo, const QString& columna,
                                                 const QString& tabla) {
    return carga_.LeerCampoPorCodigo(codigo, columna, tabla);
}

bool TFrmPsEstDevFacturas::PedirCantidades(datos::TClientDataSet& cds) {
    // NotaAjuste is read when the quantities are asked for, so it can still be set after
    // construction.
    std::unique_ptr<TFrmPsEstDevolucionParcial> dialogo =
        NotaAjuste ? std::make_unique<TFrmPsEstNotaParcial>(cds, this)
                   : std::make_unique<TFrmPsEstDevolucionParcial>(cds, this);
    return dialogo->exec() == QDialog::Accepted;
}

void TFrmPsEstDevFacturas::CargarFacturaEnCaptura() {
    Tag = 1;
    carga_.ModoDevolucion = ModoDevolucion;
    carga_.TieneDevParcial = TieneDevParcial;
    carga_.CufeDigitado = CufeDigitado;
    // Reasons count from 1: the first item, index 0, gives 1, and no selection, index -1, gives 0.
    carga_.PosicionMotivo = ui_->cxCmbBxDiscrepancy->currentIndex() + 1;
    carga_.TextoMotivo = ui_->cxCmbBxDiscrepancy->currentText();
    carga_.FechaElegida = FechaElegida();
    carga_.Factura = FacturaEnfocada;
    carga_.NombresFormaPago = DatosAlmacen.NombreFormaPago;
    if (!carga_.Cargar()) {
        Tag = 2;
        return;
    }
    Ui::TFrmPsEstCaptura& c = captura_.Controles();
    c.Label1->setText(carga_.Etiquetas.Documento);
    // An empty label means there is nothing to show, so the capture screen keeps its text; the
    // customer box is disabled only when a customer is put in it.
    if (!carga_.Etiquetas.Vendedor.isEmpty())
        c.LbVendedor->setText(carga_.Etiquetas.Vendedor);
    if (!carga_.Etiquetas.Cliente.isEmpty()) {
        c.EdtCliente->setText(carga_.Etiquetas.Cliente);
        c.EdtCliente->setEnabled(false);
    }
}
