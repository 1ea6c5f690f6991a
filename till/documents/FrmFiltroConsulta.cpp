/*
 * Asks for a date range or a quote number and opens the quote screen when the sale's customer has
 * quotes that match. Aceptar builds the filter from the controls, counts the matches, then hands
 * the same filter to the capture screen's quote screen and runs it modally. Every path through
 * Aceptar ends in reject, so the dialog's result does not tell whether quotes were found.
 */
#include "till/documents/FrmFiltroConsulta.h"

#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "till/capture/PantallaCaptura.h"
#include "till/core/CapturaVenta.h"
#include "till/documents/Cotizaciones.h"
#include "till/documents/FrmPsEstCotizaciones.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmFiltroConsulta.h"
#include "ui_FrmPsEstCotizaciones.h"

#include <QApplication>
#include <QRegularExpressionValidator>
#include <QScopeGuard>

TFrmFiltroConsulta::TFrmFiltroConsulta(TCapturaVenta& captura, TPantallaCaptura& pantalla, QWidget* padre)
    : QDialog(padre, Qt::Dialog | Qt::FramelessWindowHint),
      ui_(std::make_unique<Ui::TFrmFiltroConsulta>()),
      captura_(captura),
      pantalla_(pantalla) {
    ui_->setupUi(this);
    // Digits only.
    ui_->cxEdtConsecutivo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui_->cxEdtConsecutivo));
    connect(ui_->cxCmbFiltro, &QComboBox::currentIndexChanged, this, &TFrmFiltroConsulta::FiltroCambiado);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmFiltroConsulta::Aceptar);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    ui_->BtnAceptar->setDefault(true);
}

TFrmFiltroConsulta::~TFrmFiltroConsulta() = default;

// Each showing starts again with the full range and the date filter. The range is set before the
// dates because QDateEdit clamps a date to the range in force. FiltroCambiado is called directly
// because setCurrentIndex(0) emits nothing when the index is already 0, and the panels would keep
// their earlier visibility.
void TFrmFiltroConsulta::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    const QDate hoy = plataforma::Hoy();
    // A date typed outside the range becomes its nearest end.
    for (QDateEdit* e : {ui_->cxDateIni, ui_->cxDateFin})
        e->setDateRange(hoy.addDays(-kDiasFiltroCotizaciones), hoy);
    ui_->cxDateIni->setDate(hoy.addDays(-kDiasFiltroCotizaciones));
    ui_->cxDateFin->setDate(hoy);
    ui_->cxCmbFiltro->setCurrentIndex(0);
    FiltroCambiado(0);
}

void TFrmFiltroConsulta::FiltroCambiado(int indice) {
    ui_->PnlFiltroFecha->setVisible(indice == 0);
    ui_->PnlFiltroDocumento->setVisible(indice == 1);
}

void TFrmFiltroConsulta::Aceptar() {
    const QDate hoy = plataforma::Hoy();
    TFiltroCotizaciones filtro;
    filtro.Tipo = ui_->cxCmbFiltro->currentIndex();
    filtro.Numero = ui_->cxEdtConsecutivo->text().trimmed();
    // The clock is read again on accepting, so a screen left open past midnight passes the new day
    // as the limit and not the one showEvent used. Both dates and the number are filled in
    // whichever panel is visible; Tipo tells which filter was chosen.
    filtro.Inicial = LimitarFechaFiltro(ui_->cxDateIni->date(), hoy, true);
    filtro.Final = LimitarFechaFiltro(ui_->cxDateFin->date(), hoy, false);
    const QString cliente = captura_.CdsMaestro.FieldByName(QStringLiteral("CLIENTE")).AsString();
    int cotizaciones = 0;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard belongs to the try block, so the normal cursor is back before the handler
        // below shows its message.
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        cotizaciones = ContarCotizaciones(cliente, filtro);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
        reject();
        return;
    }
    if (TipoDocumento != 1 || cotizaciones == 0) {
        MensajeDlg(MensajeSinCotizaciones(filtro.Tipo), kTituloCaja, mtInformation, mbOK);
        reject();
        return;
    }
    TFrmPsEstCotizaciones* pantalla = pantalla_.Cotizaciones();
    if (pantalla) {
        if (!cliente.isEmpty())
            pantalla->Controles().EdtBuscar->setText(cliente);
        // The filter has to be in place before exec, because the quote screen loads its quotes in
        // its own showEvent. The customer goes into its search box for the same reason; with no
        // customer on the sale the box is left as it is.
        pantalla->TipoFiltro = filtro.Tipo;
        pantalla->NumeroCotizacion = filtro.Numero;
        pantalla->FechaInicial = filtro.Inicial;
        pantalla->FechaFinal = filtro.Final;
        pantalla->exec();
    }
    reject();
}
