/*
 * Finds open quotes by date, and by customer when one is typed, and loads the chosen one into the
 * capture. BuscarDocumentos fills QryDocumento, a double click goes through ElegirDocumento to
 * CargarDocumento, and a successful load sets Tag and accepts the dialog. Errors from the lookups
 * and the load are shown here and leave the screen open for another try. The printing is left to
 * the caller, which can tell from Tag whether there is something to print.
 */
#include "till/documents/FrmPsEstReImpresionDocumentos.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "till/capture/PantallaCaptura.h"
#include "till/core/CapturaVenta.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/documents/Cotizaciones.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmPsEstReImpresionDocumentos.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>

using namespace datos;

TFrmPsEstReImpresionDocumentos::TFrmPsEstReImpresionDocumentos(TCapturaVenta& captura, TPantallaCaptura& pantalla,
                                                               QWidget* padre)
    : QDialog(padre, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFrmPsEstReImpresionDocumentos>()),
      captura_(captura),
      pantalla_(pantalla) {
    ui_->setupUi(this);
    // No kind is chosen at first, and BuscarDocumentos refuses to search until one is.
    ui_->CmbDocumento->setCurrentIndex(-1);
    QryDocumento.AddField(QStringLiteral("DOCUMENTO"), ftString, 40);
    QryDocumento.AddField(QStringLiteral("FECHA"), ftDate);
    // Created empty here, so that the grid has its columns and ElegirDocumento can count rows
    // before the first search.
    QryDocumento.CreateDataSet();
    TColumna documento;
    documento.FieldName = QStringLiteral("DOCUMENTO");
    documento.Titulo = QStringLiteral("DOCUMENTO");
    documento.Ancho = 250;
    documento.ReadOnly = true;
    // Copied from the first column to inherit ReadOnly; only the field, title and width change.
    TColumna fecha = documento;
    fecha.FieldName = QStringLiteral("FECHA");
    fecha.Titulo = QStringLiteral("FECHA");
    fecha.Ancho = 120;
    ui_->VstReImprimir->SetDataSet(&QryDocumento);
    ui_->VstReImprimir->SetColumnas({documento, fecha});
    connect(ui_->BtnBuscar, &QPushButton::clicked, this, &TFrmPsEstReImpresionDocumentos::BuscarDocumentos);
    connect(ui_->VstReImprimir, &QAbstractItemView::doubleClicked, this,
            &TFrmPsEstReImpresionDocumentos::ElegirDocumento);
    connect(ui_->BtnDiaAnterior, &QToolButton::clicked, this,
            [this] { ui_->QvFecha->setDate(ui_->QvFecha->date().addDays(-1)); });
    connect(ui_->BtnDiaSiguiente, &QToolButton::clicked, this,
            [this] { ui_->QvFecha->setDate(ui_->QvFecha->date().addDays(1)); });
    for (QWidget* w : {static_cast<QWidget*>(ui_->CmbDocumento), static_cast<QWidget*>(ui_->EdtBuscar),
                       static_cast<QWidget*>(ui_->QvFecha), static_cast<QWidget*>(ui_->VstReImprimir)})
        w->installEventFilter(this);
}

TFrmPsEstReImpresionDocumentos::~TFrmPsEstReImpresionDocumentos() = default;

void TFrmPsEstReImpresionDocumentos::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Each show puts the date back to today, dropping a date chosen earlier.
    ui_->QvFecha->setDate(plataforma::Hoy());
}

bool TFrmPsEstReImpresionDocumentos::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Enter moves on to the next control, as Tab does. The list is left out, so there the key
        // reaches the table.
        if (objeto != ui_->VstReImprimir && (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsEstReImpresionDocumentos::BuscarDocumentos() {
    if (ui_->CmbDocumento->currentIndex() < 0) {
        MensajeDlg(QStringLiteral("Debe seleccionar el tipo de documento."), kTituloCaja, mtError, mbOK);
        ui_->CmbDocumento->setFocus();
        return;
    }
    // Any other register type ends the search silently and leaves the rows as they were.
    if (RegRutas.Tipo != u'C')
        return;
    const QString cliente = ui_->EdtBuscar->text().trimmed();
    // Emptied before the customer is checked, so a rejected or failed search does not leave the
    // rows of the previous one on screen.
    QryDocumento.EmptyDataSet();
    try {
        if (!cliente.isEmpty() && !ExisteClienteTienda(cliente)) {
            MensajeDlg(kIdentificacionNoExiste, kTituloCaja, mtWarning, mbOK);
            ui_->EdtBuscar->setFocus();
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor when the try block ends, also on an error, so the message
        // boxes below appear with the normal pointer.
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        for (const TCotizacionAbierta& c : BuscarCotizacionesAbiertas(ui_->QvFecha->date(), cliente))
            QryDocumento.AppendRecord({c.Documento, c.Fecha});
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
        return;
    }
    // Appending leaves the last row current; the list should start on the first.
    QryDocumento.First();
    // With no rows, the message and the focus depend on what limited the search: the
    // identification if one was typed, otherwise the date.
    if (QryDocumento.RecordCount() > 0) {
        ui_->VstReImprimir->setFocus();
    } else if (!cliente.isEmpty()) {
        MensajeDlg(QStringLiteral("El número de identificación no tiene cotizaciones."), kTituloCaja, mtWarning, mbOK);
        ui_->EdtBuscar->setFocus();
    } else {
        MensajeDlg(QStringLiteral("En la fecha seleccionada no existen cotizaciones."), kTituloCaja, mtWarning, mbOK);
        ui_->QvFecha->setFocus();
    }
}

void TFrmPsEstReImpresionDocumentos::ElegirDocumento() {
    if (QryDocumento.RecordCount() == 0) {
        MensajeDlg(QStringLiteral("No hay documentos disponibles para reimprimir"), kTituloCaja, mtError, mbOK);
        return;
    }
    CargarDocumento(ui_->CmbDocumento->currentIndex());
}

// Other kinds return without a message and the dialog stays open. The kind is read from the combo
// at the moment of the double click, not at the search.
void TFrmPsEstReImpresionDocumentos::CargarDocumento(int tipo) {
    if (tipo != 0)
        return;
    const QString documento = QryDocumento.FieldByName(QStringLiteral("DOCUMENTO")).AsString();
    try {
        // The callback lets the loader recalculate lines with the capture screen's own routine.
        CargarCotizacion(captura_, documento, ui_->EdtBuscar->text(),
                         [this](const TRecalculoLinea& a) { pantalla_.RecalcularLinea(a); });
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
        return;
    }
    // Reached only after a load without errors, so Tag 1 means the capture holds the quote.
    Tag = 1;
    accept();
}
