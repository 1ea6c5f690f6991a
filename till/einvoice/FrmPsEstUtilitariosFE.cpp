/*
 * Runs one of seven utilities on the file of a chosen day. Selecting a row only shows its
 * description; the accept label leads to Aceptar, which opens the day, lets Ejecutar dispatch on
 * the row number and closes the connection on leaving. The order of the rows in the form,
 * Descripcion and Ejecutar must therefore agree. The two child dialogs share utilitarios_ and work
 * on the connection Aceptar opened.
 */
#include "till/einvoice/FrmPsEstUtilitariosFE.h"

#include "common/EstilosEtiqueta.h"
#include "common/FncQuorvi.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "till/documents/FechaDiaForma.h"
#include "till/documents/FrmPsEstDocumentosDia.h"
#include "till/einvoice/FrmPsEstDatosConexion.h"
#include "till/einvoice/FrmPsEstDocumentosSinCliente.h"
#include "ui_FrmPsEstUtilitariosFE.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSpinBox>

using datos::TQvFecha;

TFrmPsEstUtilitariosFE::TFrmPsEstUtilitariosFE(QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsEstUtilitariosFE>()) {
    ui_->setupUi(this);
    datos::EstiloEtiquetaAceptar(this, ui_->cxLblOk);
    datos::EstiloEtiqueta(this, ui_->cxLblCancel);
    ui_->cxLblOk->installEventFilter(this);
    ui_->cxLblCancel->installEventFilter(this);
    ui_->RichDescripcion->clear();
    TQvFecha& f = *ui_->QvFecha;
    f.SetEstilo(datos::fqvDiaMesAno);
    f.SetMesesQuorvi(false);
    f.SetElementoActivo(1);
    // SetFecha may fire this handler again; the comparison ends that as soon as FechaDiaValida
    // hands back the date it was given.
    f.OnChange = [this](TQvFecha&) {
        const QDate valida = FechaDiaValida(Fecha());
        if (valida != Fecha())
            SetFecha(valida);
    };
    EnlazarBotonDia(*ui_->cxSpinButton1, [this](int paso) { CambiarFecha(paso); });
    connect(ui_->RgUtilidades, &QListWidget::currentRowChanged, this, [this](int item) { ElegirUtilidad(item); });
}

// Aceptar closes after each run; this also covers a connection opened from outside through
// Utilitarios().
TFrmPsEstUtilitariosFE::~TFrmPsEstUtilitariosFE() { utilitarios_.CerrarConexion(); }

QString TFrmPsEstUtilitariosFE::Descripcion(int item) {
    // Begins with a blank because it is appended directly to a finished sentence.
    static const QString kReenvio = QStringLiteral(
        " Una vez terminado el proceso los documentos estarán disponibles para reenvió en la opción 'Documentos "
        "electrónicos sin enviar'.");
    // One arg() call replaces both places marked %1, so the same name appears as the data and as
    // its list.
    auto cartilla = [](const char* nombre) {
        return QStringLiteral(
                   "Esta utilidad permite actualizar los datos de los %1 trayendo la información de la "
                   "cartilla de %1 del administrador.")
            .arg(QLatin1String(nombre));
    };
    switch (item) {
    case 0:
        return QStringLiteral(
            "Esta utilidad permite cambiar y/o modificar los datos de conexión para facturación "
            "electrónica. Tenga en cuenta que si NO ingresa la información correcta los documentos "
            "electrónicos no podrán ser enviados.");
    case 1: return cartilla("Clientes");
    case 2: return cartilla("Productos");
    case 3: return cartilla("Servicios");
    case 4:
        return QStringLiteral(
                   "Esta utilidad permite reconocer documentos electrónicos que no fueron enviados y que no "
                   "aparecen disponibles para reenvió.") +
               kReenvio;
    case 5:
        return QStringLiteral(
                   "Esta utilidad permite identificar los documentos electrónicos que se registraron sin "
                   "cliente para asignarlo según corresponda.") +
               kReenvio;
    case 6:
        return QStringLiteral(
                   "Esta utilidad permite revisar y solucionar posibles inconvenientes con obsequios en los "
                   "documentos electrónicos.") +
               kReenvio;
    default: return {};
    }
}

void TFrmPsEstUtilitariosFE::ElegirUtilidad(int item) {
    // A call from code only changes the row; the list's signal then enters here again with
    // matching rows and sets the text. From a click the rows match at once.
    if (ui_->RgUtilidades->currentRow() != item) {
        ui_->RgUtilidades->setCurrentRow(item);
        return;
    }
    ui_->RichDescripcion->setPlainText(Descripcion(item));
}

QDate TFrmPsEstUtilitariosFE::Fecha() const { return PeriodoAFecha(ui_->QvFecha->Fecha()); }

void TFrmPsEstUtilitariosFE::SetFecha(const QDate& fecha) { ui_->QvFecha->SetFecha(FechaAPeriodo(fecha)); }

void TFrmPsEstUtilitariosFE::CambiarFecha(int dias) {
    QString mensaje;
    // The returned date is set whether or not there is a message, so a refused step still leaves a
    // valid date in the box.
    const QDate valida = ValidarFechaElegida(Fecha().addDays(dias), plataforma::Hoy(), mensaje);
    if (!mensaje.isEmpty())
        MensajeDlg(mensaje, {}, mtError, mbOK);
    SetFecha(valida);
}

void TFrmPsEstUtilitariosFE::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Read at each showing, so the upper limit follows the current day. The range is set before
    // the date.
    const qint32 hoy = FechaAPeriodo(plataforma::Hoy());
    ui_->QvFecha->EstablecerRango(datos::FechaMinimaQuorvi(), hoy);
    ui_->QvFecha->SetFecha(hoy);
}

bool TFrmPsEstUtilitariosFE::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease) {
        if (objeto == ui_->cxLblOk) {
            Aceptar();
            return true;
        }
        if (objeto == ui_->cxLblCancel) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPsEstUtilitariosFE::Aceptar() {
    const int item = ui_->RgUtilidades->currentRow();
    if (item < 0)
        return;
    TUtilitariosFE& u = utilitarios_;
    // Set up before Abrir, so the connection is also closed when opening fails or an item throws
    // half-way.
    auto cerrar = qScopeGuard([&u] { u.CerrarConexion(); });
    try {
        u.Abrir(Fecha());
        Ejecutar(item);
    } catch (const plataforma::Error& e) {
        // A day without its file fails here on the closed connection.
        if (item != 5)
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmPsEstUtilitariosFE::Ejecutar(int item) {
    TUtilitariosFE& u = utilitarios_;
    switch (item) {
    case 0: {
        // With WA_DeleteOnClose, exec() deletes the dialog as it returns, so d must not be used
        // afterwards. It also blocks, which keeps the connection open while the dialog works.
        auto* d = new TFrmPsEstDatosConexion(u, this);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->exec();
        return;
    }
    case 5: {
        // Loaded before the dialog is built, because its grid is bound to CdsDocumentosSc in the
        // constructor.
        u.CargarDocumentosSinCliente();
        auto* d = new TFrmPsEstDocumentosSinCliente(u, this);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->exec();
        return;
    }
    default: break;
    }
    // Items with a dialog have already returned, so the wait cursor does not cover their windows.
    // After an error it is restored while unwinding, before Aceptar shows the message.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (item >= 1 && item <= 3)
        u.ActualizarCartilla(item);
    else if (item == 4)
        u.ReconocerDocumentos();
    else if (item == 6)
        u.RevisarObsequios();
}
