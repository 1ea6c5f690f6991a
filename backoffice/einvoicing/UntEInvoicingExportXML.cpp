#include "backoffice/einvoicing/UntEInvoicingExportXML.h"

#include "backoffice/einvoicing/ConfiguracionFel.h"
#include "backoffice/einvoicing/DocumentosElectronicos.h"
#include "common/EstilosEtiqueta.h"
#include "common/FncQuorvi.h"
#include "platform/Reloj.h"
#include "ui_UntEInvoicingExportXML.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTreeView>

using namespace fel;

TFrmEInvoicingExportXML::TFrmEInvoicingExportXML(fb::Transaction& tienda, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmEInvoicingExportXML>()),
      tienda_(tienda) {
    auto& u = *ui_;
    u.setupUi(this);
    setWindowTitle(QStringLiteral("Generar archivos XML de documentos"));
    datos::EstiloEtiquetaTitulo(this, u.LblTitulo);
    datos::EstiloEtiquetaAceptar(this, u.cxLblOk);
    datos::EstiloEtiquetaCancelar(this, u.cxLblCancel);
    u.cxLblOk->installEventFilter(this);
    u.cxLblCancel->installEventFilter(this);

    // The types as a list of two columns.
    auto* tipos = new QStandardItemModel(0, 2, this);
    tipos->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Nombre")});
    auto* vista = new QTreeView(u.CbTipo);
    vista->setRootIsDecorated(false);
    vista->setAllColumnsShowFocus(true);
    u.CbTipo->setModel(tipos);
    u.CbTipo->setView(vista);
    vista->header()->setStretchLastSection(true);
    vista->setMinimumWidth(360);
    try {
        for (const TTipoExportable& t : TiposExportables(tienda_))
            tipos->appendRow({new QStandardItem(t.Tipo), new QStandardItem(t.Nombre)});
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    u.CbTipo->setCurrentIndex(-1);

    // Numbers: digits only; each range's fields while it is specific.
    auto* digitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    u.EdtNumeroDesde->setValidator(digitos);
    u.EdtNumeroHasta->setValidator(digitos);
    auto rangos = [this] {
        const bool numeros = ui_->RbRangoNumeros->isChecked();
        ui_->EdtNumeroDesde->setEnabled(numeros);
        ui_->EdtNumeroHasta->setEnabled(numeros);
        const bool fechas = ui_->RbRangoFechas->isChecked();
        ui_->DtpFechaDesde->setEnabled(fechas);
        ui_->DtpFechaHasta->setEnabled(fechas);
    };
    for (QRadioButton* r : {u.RbTodosNumeros, u.RbRangoNumeros, u.RbTodasFechas, u.RbRangoFechas})
        connect(r, &QRadioButton::toggled, this, rangos);
    rangos();
    u.DtpFechaDesde->setDate(plataforma::Hoy());
    u.DtpFechaHasta->setDate(plataforma::Hoy());
    // One date never passes the other: the other follows it.
    connect(u.DtpFechaDesde, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (d > ui_->DtpFechaHasta->date())
            ui_->DtpFechaHasta->setDate(d);
    });
    connect(u.DtpFechaHasta, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (d < ui_->DtpFechaDesde->date())
            ui_->DtpFechaDesde->setDate(d);
    });
    connect(u.BtnRuta, &QToolButton::clicked, this, &TFrmEInvoicingExportXML::BtnRutaClick);
}

TFrmEInvoicingExportXML::~TFrmEInvoicingExportXML() = default;

QString TFrmEInvoicingExportXML::Tipo() const {
    const int i = ui_->CbTipo->currentIndex();
    return i < 0 ? QString() : ui_->CbTipo->model()->index(i, 0).data().toString();
}

bool TFrmEInvoicingExportXML::ElegirTipo(const QString& tipo) {
    for (int i = 0; i < ui_->CbTipo->count(); ++i)
        if (ui_->CbTipo->model()->index(i, 0).data().toString() == tipo) {
            ui_->CbTipo->setCurrentIndex(i);
            return true;
        }
    return false;
}

void TFrmEInvoicingExportXML::BtnRutaClick() {
    const QString carpeta = QFileDialog::getExistingDirectory(this, kSeleccioneDirectorio, ui_->EdtRuta->text());
    if (!carpeta.isEmpty())
        ui_->EdtRuta->setText(carpeta);
}

void TFrmEInvoicingExportXML::cxLblOkClick() {
    auto& u = *ui_;
    if (Tipo().isEmpty()) {
        MensajeDlg(kDebeSeleccionarTipo, {}, mtWarning, mbOK);
        return;
    }
    if (u.EdtRuta->text().trimmed().isEmpty()) {
        MensajeDlg(kDebeSeleccionarRuta, {}, mtWarning, mbOK);
        return;
    }
    TExportacionXml p;
    p.Tipo = Tipo();
    p.Carpeta = u.EdtRuta->text().trimmed();
    p.RangoNumeros = u.RbRangoNumeros->isChecked();
    p.Desde = u.EdtNumeroDesde->text().toLongLong();
    p.Hasta = u.EdtNumeroHasta->text().toLongLong();
    p.RangoFechas = u.RbRangoFechas->isChecked();
    p.FechaDesde = u.DtpFechaDesde->date();
    p.FechaHasta = u.DtpFechaHasta->date();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    u.PrbExportacion->setRange(0, 0);
    u.PrbExportacion->show();
    bool hecho = true;
    try {
        escritos_ = ExportarXmlEnBloque(tienda_, p, [this](int hechos, int total) {
            ui_->PrbExportacion->setRange(0, total);
            ui_->PrbExportacion->setValue(hechos);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const plataforma::Error& e) {
        hecho = false;
        QApplication::restoreOverrideCursor();
        u.PrbExportacion->hide();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    if (!hecho)
        return;
    QApplication::restoreOverrideCursor();
    u.PrbExportacion->hide();
    MensajeDlg(kGeneracionFinalizada, {}, mtInformation, mbOK);
    accept();
}

bool TFrmEInvoicingExportXML::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        if (objeto == ui_->cxLblOk) {
            cxLblOkClick();
            return true;
        }
        if (objeto == ui_->cxLblCancel) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
