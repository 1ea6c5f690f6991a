/*
 * Runs the modal dialog that splits a credit sale into instalments. The entry fields are checked
 * as they are left, BtnCalcularClick hands their values to plan_, and the resulting rows reach the
 * grid through modelo_, whose aggregate signal refreshes the totals. BtnAceptarClick lets plan_
 * judge the rows and closes only if there is no objection. PasosCreditoCaja packs this dialog, the
 * authorisation form and the customer list into hooks for the credit step. Plan().Entrada must be
 * filled before the dialog is shown, because showing it opens the plan.
 */
#include "till/tender/FrmPsEstCredito.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/ModeloDataSet.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ControlesCaja.h"
#include "till/core/FrmPsEstAutorizacionAdmin.h"
#include "till/lists/FrmPsEstLstClientes.h"
#include "ui_FrmPsEstCredito.h"

#include <QKeyEvent>

using namespace datos;

TFrmPsEstCredito::TFrmPsEstCredito(TCapturaVenta& captura, QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstCredito>()),
      plan_(captura),
      modelo_(std::make_unique<TModeloDataSet>()) {
    ui_->setupUi(this);
    setModal(true);
    TDataSet& cuotas = plan_.Cuotas();
    cuotas.FieldByName(QStringLiteral("VR_CUOTA")).SetDisplayFormat(kMascaraImporte);
    cuotas.FieldByName(QStringLiteral("PR_INTCTE")).SetDisplayFormat(QStringLiteral(",0.00000"));
    cuotas.FieldByName(QStringLiteral("VR_INTCTE")).SetDisplayFormat(kMascaraImporte);
    cuotas.FieldByName(QStringLiteral("VR_CUOTA_TOTAL")).SetDisplayFormat(kMascaraImporte);
    modelo_->SetDataSet(&cuotas);
    TDBCaptura* grilla = ui_->GrdCuotas;
    grilla->SetModelo(modelo_.get());
    grilla->SetOptions(dgTitles | dgColLines | dgRowLines | dgAlwaysShowSelection);
    grilla->SetAppendRecord(false);
    ColumnasCuotas(false);
    connect(modelo_.get(), &TModeloDataSet::agregadosCambiados, this, &TFrmPsEstCredito::MostrarTotales);
    connect(modelo_.get(), &TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, QString(), mtError, mbOK); });
    for (QWidget* w : {static_cast<QWidget*>(ui_->CmbTipoCuota), static_cast<QWidget*>(ui_->EdtCuotas),
                       static_cast<QWidget*>(ui_->SpnDias), static_cast<QWidget*>(ui_->DtpPrimerVencimiento)})
        w->installEventFilter(this);
    connect(ui_->CmbTipoCuota, &QComboBox::currentIndexChanged, this, &TFrmPsEstCredito::TipoCuotaCambiado);
    connect(ui_->BtnCalcular, &QPushButton::clicked, this, &TFrmPsEstCredito::BtnCalcularClick);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstCredito::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsEstCredito::BtnCancelarClick);
    // A date picked in the calendar before today becomes today.
    connect(ui_->DtpPrimerVencimiento, &QDateEdit::dateChanged, this, [this](QDate fecha) {
        // setDate emits dateChanged again, now with today, which is not before today, so the
        // handler ends after one extra pass.
        if (fecha < plataforma::Hoy())
            ui_->DtpPrimerVencimiento->setDate(plataforma::Hoy());
    });
}

// The widgets are destroyed with the QDialog base, after modelo_, so the grid must drop its
// pointer to the model here.
TFrmPsEstCredito::~TFrmPsEstCredito() { ui_->GrdCuotas->SetModelo(nullptr); }

// The last argument of ColumnaDe makes a column read-only. With variable true the due date,
// VR_CUOTA and VR_INTCTE open for typing and the editor stays shown; the number, the rate and the
// total remain locked in both types.
void TFrmPsEstCredito::ColumnasCuotas(bool variable) {
    modelo_->SetColumnas({
        ColumnaDe(QStringLiteral("NCUOTA"), QStringLiteral("CUOTA NÚMERO"), 115, true),
        ColumnaDe(QStringLiteral("FECHA_VENCE"), QStringLiteral("FECHA VENCIMIENTO"), 145, !variable),
        ColumnaDe(QStringLiteral("VR_CUOTA"), QStringLiteral("VALOR CUOTA"), 120, !variable),
        ColumnaDe(QStringLiteral("PR_INTCTE"), QStringLiteral("% INTERES CTE."), 115, true),
        ColumnaDe(QStringLiteral("VR_INTCTE"), QStringLiteral("VALOR INTERES CTE."), 145, !variable),
        ColumnaDe(QStringLiteral("VR_CUOTA_TOTAL"), QStringLiteral("VALOR TOTAL"), 120, true),
    });
    ui_->GrdCuotas->SetOptions(
        variable ? (dgEditing | dgAlwaysShowEditor | dgTitles | dgColLines | dgRowLines | dgAlwaysShowSelection)
                 : (dgTitles | dgColLines | dgRowLines | dgAlwaysShowSelection));
}

void TFrmPsEstCredito::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

// Tag returns to 0 first, so closing with Esc or the window button counts as not accepted. If
// Abrir fails, the error is reported and the form is still filled in, with BtnAceptar disabled
// until a calculation yields rows.
void TFrmPsEstCredito::FormShow() {
    Tag = 0;
    ui_->CmbTipoCuota->setCurrentIndex(0);
    try {
        plan_.Abrir();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    const TEntradaFinanciacion& e = plan_.Entrada;
    setWindowTitle(QStringLiteral("Financiación cliente: ") + e.NombreCliente);
    ui_->LblCuotaInicialValor->setText(u'$' + FormatearImporte(e.CuotaInicial));
    ui_->LblValorCreditoValor->setText(u'$' + FormatearImporte(e.ValorFinanciar));
    ui_->LblCalculoValor->setText(plan_.EsTabla() ? QStringLiteral("Tabla") : QStringLiteral("Manual"));
    ui_->LblPorcentajeValor->setText(FormatFloat(QStringLiteral("0,.00"), plan_.PorcentajeInteres.ADouble()));
    ui_->EdtCuotas->setText(QStringLiteral("1"));
    ui_->SpnDias->setValue(30);
    ui_->DtpPrimerVencimiento->setDate(plataforma::Hoy());
    ui_->BtnAceptar->setEnabled(false);
    // Called directly because setCurrentIndex(0) above emits no signal when the index was already
    // 0.
    ColumnasCuotas(false);
    MostrarTotales();
    ui_->CmbTipoCuota->setFocus(Qt::OtherFocusReason);
}

void TFrmPsEstCredito::TipoCuotaCambiado() { ColumnasCuotas(ui_->CmbTipoCuota->currentIndex() == 1); }

// Takes the sums from the dataset's aggregates instead of walking the rows, so it can run on each
// agregadosCambiados signal without moving the current row.
void TFrmPsEstCredito::MostrarTotales() {
    TClientDataSet& cuotas = plan_.Cuotas();
    const auto suma = [&cuotas](const char* agregado) {
        return FormatearImporte(cuotas.AggregateByName(QString::fromLatin1(agregado)).AsFloat());
    };
    ui_->LblValorFinanciacionValor->setText(suma("VRT_INTCTE"));
    ui_->LblValorTotalValor->setText(suma("VRT_TOTAL"));
    ui_->LblSumas->setText(suma("VRT_CUOTA") + QStringLiteral("     ") + suma("VRT_INTCTE") + QStringLiteral("     ") +
                           suma("VRT_TOTAL"));
}

bool TFrmPsEstCredito::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // The field's check runs and writes its value back before the focus moves on. Returning
        // true keeps Enter away from QDialog, which would press its default button.
        if (EsTeclaEnter(tecla)) {
            if (objeto == ui_->EdtCuotas)
                EdtCuotasExit();
            else if (objeto == ui_->SpnDias)
                SpnDiasExit();
            else if (objeto == ui_->DtpPrimerVencimiento)
                DtpPrimerVencimientoExit();
            EnfocarSiguiente(static_cast<QWidget*>(objeto));
            return true;
        }
        // The list takes no typed keys but Backspace and Enter.
        if (objeto == ui_->CmbTipoCuota && !tecla->text().isEmpty() && tecla->key() != Qt::Key_Backspace)
            return true;
    } else if (SalidaPorUsuario(evento)) {
        if (objeto == ui_->EdtCuotas)
            EdtCuotasExit();
        else if (objeto == ui_->SpnDias)
            SpnDiasExit();
        else if (objeto == ui_->DtpPrimerVencimiento)
            DtpPrimerVencimientoExit();
    }
    return QDialog::eventFilter(objeto, evento);
}

// The number ValidarNumeroCuotas leaves in cuotas is written back with or without a message, so
// the field holds a plain integer from here on. It is written before the message box opens, so the
// cashier already sees the new value.
void TFrmPsEstCredito::EdtCuotasExit() {
    int cuotas = 1;
    const QString mensaje = ValidarNumeroCuotas(ui_->EdtCuotas->text(), cuotas);
    ui_->EdtCuotas->setText(QString::number(cuotas));
    if (!mensaje.isEmpty())
        MensajeDlg(mensaje, {}, mtError, mbOK);
}

void TFrmPsEstCredito::SpnDiasExit() {
    int dias = ui_->SpnDias->value();
    const QString mensaje = ValidarDiasCuota(dias);
    ui_->SpnDias->setValue(dias);
    if (!mensaje.isEmpty())
        MensajeDlg(mensaje, {}, mtError, mbOK);
}

void TFrmPsEstCredito::DtpPrimerVencimientoExit() {
    QDate fecha = ui_->DtpPrimerVencimiento->date();
    const QString mensaje = ValidarPrimerVencimiento(fecha);
    ui_->DtpPrimerVencimiento->setDate(fecha);
    if (!mensaje.isEmpty())
        MensajeDlg(mensaje, {}, mtError, mbOK);
}

// Repeats the three checks, since this method can be called without the fields having been left. A
// message from them does not stop the calculation: it goes on with the values they wrote back,
// which is why toInt() needs no check of its own.
void TFrmPsEstCredito::BtnCalcularClick() {
    EdtCuotasExit();
    SpnDiasExit();
    DtpPrimerVencimientoExit();
    try {
        plan_.Calcular(ui_->EdtCuotas->text().toInt(), ui_->SpnDias->value(), ui_->DtpPrimerVencimiento->date());
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    ui_->LblPorcentajeValor->setText(FormatFloat(QStringLiteral("0,.00"), plan_.PorcentajeInteres.ADouble()));
    ui_->BtnAceptar->setEnabled(!plan_.Cuotas().IsEmpty());
    MostrarTotales();
}

// The cell being edited goes into its row first, or Aceptar would judge the plan without the last
// figure typed. A refusal comes either as returned text or as an Error; both end up in mensaje,
// and an empty mensaje means the plan was accepted.
void TFrmPsEstCredito::BtnAceptarClick() {
    ui_->GrdCuotas->ActualizarDesdeEditor();
    QString mensaje;
    try {
        mensaje = plan_.Aceptar();
    } catch (const plataforma::Error& e) {
        mensaje = e.Mensaje();
    }
    if (!mensaje.isEmpty()) {
        MensajeDlg(mensaje, {}, mtError, mbOK);
        return;
    }
    // Set before accept(), because PasosCreditoCaja goes by Tag and not by the result of exec().
    Tag = 1;
    accept();
}

void TFrmPsEstCredito::BtnCancelarClick() {
    Tag = 0;
    reject();
}

// Financiar keeps a reference to captura and the propietario pointer, so both must outlive the
// returned hooks. The authorisation form is looked up once, here, so it must already exist; the
// customer list is looked up at each call of BuscarCodeudor.
TPasosCredito PasosCreditoCaja(TCapturaVenta& captura, QWidget* propietario) {
    TPasosCredito pasos;
    if (FrmPsEstAutorizacionAdmin) {
        FrmPsEstAutorizacionAdmin->Modo = u'M';
        pasos.Autorizacion = FrmPsEstAutorizacionAdmin;
    }
    pasos.Financiar = [&captura, propietario](const TEntradaFinanciacion& entrada) {
        TFrmPsEstCredito dialogo(captura, propietario);
        dialogo.Plan().Entrada = entrada;
        dialogo.exec();
        return dialogo.Tag == 1;
    };
    pasos.BuscarCodeudor = [](TCodeudor& codeudor) {
        TFrmPsEstLstClientes* lista = FrmPsEstLstClientes;
        if (!lista)
            return false;
        lista->NombreEntidad = QStringLiteral("Codeudor");
        lista->exec();
        if (!lista->ClienteSeleccionado)
            return false;
        const auto campo = [lista](const char* nombre) {
            return lista->CdsClientes.FieldByName(QString::fromLatin1(nombre)).AsString();
        };
        // The values go to the members of TCodeudor by position, so this order has to follow its
        // declaration.
        codeudor = {campo("NOMBRE"), campo("ID"), campo("DIRECCION"), campo("TELEFONOS"), campo("CIUDAD")};
        return true;
    };
    return pasos;
}
