#include "backoffice/einvoicing/UntEInvoicingDocDefsDetail.h"

#include "backoffice/einvoicing/ConfiguracionFel.h"
#include "common/EstilosEtiqueta.h"
#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "ui_UntEInvoicingDocDefsDetail.h"
#include "ui_UntEInvoicingDocDefsDetailNote.h"

#include <QMouseEvent>

namespace {

using datos::Campo;

// The list's entry whose data is codigo (none when absent).
void ElegirCodigo(QComboBox* lista, const QString& codigo) { lista->setCurrentIndex(lista->findData(codigo)); }

QDate FechaDeCampo(const datos::TField& campo) {
    const qint32 dia = campo.AsInteger();
    return dia > 0 ? PeriodoAFecha(dia) : QDate();
}

}  // namespace

TFrmDefinicionFel::TFrmDefinicionFel(datos::TDataSet& definiciones, fb::Transaction& tr, const QString& tipo,
                                     int tipoDef, int modulo, int modo, QWidget* padre)
    : QDialog(padre),
      defs_(definiciones),
      tr_(tr),
      tipo_(tipo),
      tipoDef_(tipoDef),
      modulo_(modulo),
      modo_(modo) {
    setAttribute(Qt::WA_DeleteOnClose);
}

void TFrmDefinicionFel::Preparar(QLabel* titulo, QLabel* ok, QLabel* cancelar, QComboBox* estandar, bool nota) {
    ok_ = ok;
    cancelar_ = cancelar;
    estandar_ = estandar;
    datos::EstiloEtiqueta(this, titulo);
    datos::EstiloEtiquetaAceptar(this, ok);
    datos::EstiloEtiquetaCancelar(this, cancelar);
    ok->installEventFilter(this);
    cancelar->installEventFilter(this);
    for (const auto& [codigo, texto] : fel::EstandaresDian(nota, tipoDef_))
        estandar->addItem(texto, codigo);
    if (modo_ == kDefinicionModificar) {
        titulo->setText(QStringLiteral("Modificar la definición"));
        defs_.Edit();
    } else {
        titulo->setText(QStringLiteral("Crear una definición"));
        defs_.Append();
    }
    ElegirCodigo(estandar, Campo(defs_, "FDO_ESTANDAR_DIAN").AsString().trimmed());
}

void TFrmDefinicionFel::cxLblOkClick() {
    if (estandar_->currentIndex() < 0) {
        MensajeDlg(fel::kEstandarRequerido, {}, mtWarning, mbOK);
        estandar_->setFocus();
        return;
    }
    try {
        EscribirFila();
        if (modo_ == kDefinicionCrear)
            AntesDeGrabar();
        defs_.Post();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    terminado_ = true;
    accept();
}

void TFrmDefinicionFel::cxLblCancelClick() { reject(); }

void TFrmDefinicionFel::reject() {
    if (!terminado_) {
        terminado_ = true;
        defs_.Cancel();
    }
    QDialog::reject();
}

bool TFrmDefinicionFel::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        if (objeto == ok_) {
            cxLblOkClick();
            return true;
        }
        if (objeto == cancelar_) {
            cxLblCancelClick();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

TFrmEInvoicingDocDefsDetail::TFrmEInvoicingDocDefsDetail(datos::TDataSet& definiciones, fb::Transaction& tr,
                                                         const QString& tipo, int tipoDef, int modulo, int modo,
                                                         QWidget* padre)
    : TFrmDefinicionFel(definiciones, tr, tipo, tipoDef, modulo, modo, padre),
      ui_(std::make_unique<Ui::TFrmEInvoicingDocDefsDetail>()) {
    auto& u = *ui_;
    u.setupUi(this);
    u.CbClase->addItem(QStringLiteral("Factura electrónica"), QStringLiteral("1"));
    u.CbClase->addItem(QStringLiteral("Factura de contingencia"), QStringLiteral("2"));
    Preparar(u.LblTitulo, u.cxLblOk, u.cxLblCancel, u.CbEstandar, false);
    // The class and the standard are fixed but for the store's and the POS
    // invoices.
    const bool libre = tipoDef == 1 || tipoDef == 2;
    u.CbClase->setEnabled(libre);
    u.CbEstandar->setEnabled(libre);
    ElegirCodigo(u.CbClase, Campo(defs_, "FDO_CLASE").AsString());
    u.EdtResolucion->setText(Campo(defs_, "FDO_RESOLUCION").AsString());
    u.DtpFechaIni->setDate(FechaDeCampo(Campo(defs_, "FDO_FECHA_INI")));
    u.DtpFechaFin->setDate(FechaDeCampo(Campo(defs_, "FDO_FECHA_FIN")));
    u.EdtConsecutivoIni->setText(Campo(defs_, "FDO_INI_CONSECUTIVO").AsString());
    u.EdtConsecutivoFin->setText(Campo(defs_, "FDO_FIN_CONSECUTIVO").AsString());
    u.EdtPrefijo->setText(Campo(defs_, "FDO_PREFIJO").AsString());
    u.EdtResolucion->setMaxLength(100);
    u.EdtConsecutivoIni->setMaxLength(36);
    u.EdtConsecutivoFin->setMaxLength(36);
    u.EdtPrefijo->setMaxLength(10);
    if (modo == kDefinicionModificar) {
        u.CbClase->setEnabled(false);
        u.DtpFechaIni->setEnabled(false);
        u.EdtConsecutivoIni->setEnabled(false);
        u.EdtConsecutivoFin->setEnabled(false);
    }
}

TFrmEInvoicingDocDefsDetail::~TFrmEInvoicingDocDefsDetail() = default;

void TFrmEInvoicingDocDefsDetail::EscribirFila() {
    auto& u = *ui_;
    if (u.CbClase->currentIndex() >= 0)
        Campo(defs_, "FDO_CLASE").SetAsInteger(u.CbClase->currentData().toInt());
    Campo(defs_, "FDO_RESOLUCION").SetAsString(u.EdtResolucion->text());
    if (modo_ == kDefinicionCrear) {
        Campo(defs_, "FDO_FECHA_INI").SetAsInteger(FechaAPeriodo(u.DtpFechaIni->date()));
        Campo(defs_, "FDO_INI_CONSECUTIVO").SetAsString(u.EdtConsecutivoIni->text());
        Campo(defs_, "FDO_FIN_CONSECUTIVO").SetAsString(u.EdtConsecutivoFin->text());
    }
    Campo(defs_, "FDO_FECHA_FIN").SetAsInteger(FechaAPeriodo(u.DtpFechaFin->date()));
    Campo(defs_, "FDO_PREFIJO").SetAsString(u.EdtPrefijo->text());
    Campo(defs_, "FDO_ESTANDAR_DIAN").SetAsString(u.CbEstandar->currentData().toString());
}

void TFrmEInvoicingDocDefsDetail::AntesDeGrabar() {
    fel::DesactivarDefiniciones(tr_, tipo_, modulo_, fel::ClaseFacturaDeTipo(tipoDef_));
}

TFrmEInvoicingDocDefsDetailNote::TFrmEInvoicingDocDefsDetailNote(datos::TDataSet& definiciones, fb::Transaction& tr,
                                                                 const QString& tipo, int tipoDef, int modulo, int modo,
                                                                 QWidget* padre)
    : TFrmDefinicionFel(definiciones, tr, tipo, tipoDef, modulo, modo, padre),
      ui_(std::make_unique<Ui::TFrmEInvoicingDocDefsDetailNote>()) {
    auto& u = *ui_;
    u.setupUi(this);
    Preparar(u.LblTitulo, u.cxLblOk, u.cxLblCancel, u.CbEstandar, true);
    u.LblPregunta->setVisible(modo == kDefinicionCrear);
    u.EdtPrefijo->setMaxLength(10);
    u.EdtPrefijo->setText(Campo(defs_, "FDO_PREFIJO").AsString());
}

TFrmEInvoicingDocDefsDetailNote::~TFrmEInvoicingDocDefsDetailNote() = default;

void TFrmEInvoicingDocDefsDetailNote::EscribirFila() {
    Campo(defs_, "FDO_ESTANDAR_DIAN").SetAsString(ui_->CbEstandar->currentData().toString());
    Campo(defs_, "FDO_PREFIJO").SetAsString(ui_->EdtPrefijo->text());
}
