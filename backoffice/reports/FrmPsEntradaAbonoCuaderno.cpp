/*
 * Lists the parties with a notebook balance and takes a payment from the chosen one. One class
 * serves customers and suppliers: tercero_, set at construction, picks the titles, messages, order
 * mark and receipt format. Construction prepares the grid and then loads the list, or schedules
 * the screen's own closing when there is nothing to collect. A row opens the payment form on the
 * screen's transaction, and an accepted payment leads to Refrescar and back to the same party.
 */
#include "backoffice/reports/FrmPsEntradaAbonoCuaderno.h"

#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/reports/CuentasTerceros.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "platform/Reloj.h"
#include "till/receivables/FrmPsEstCuadernoAbono.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTimer>

#include "ui_FrmPsEntradaAbonoCuaderno.h"

TFrmPsEntradaAbonoCuaderno* FrmPsEntradaAbonoCuaderno = nullptr;
TFrmPsEntradaAbonoCuadernoP* FrmPsEntradaAbonoCuadernoP = nullptr;

namespace {

// The payment form's keys in the back office: function 12 Enter, 14
// Escape, 15 code 15 with Ctrl.
TTeclasDialogo TeclasAbono() {
    TTeclasDialogo t;
    t.Aceptar = {0, 13};
    t.Cancelar = {0, 27};
    t.ValorCompleto = {1, 15};
    return t;
}

}  // namespace

// The delegated constructor has run completely, list included, before the global pointer is set.
// The supplier screen uses the other constructor directly, so it does not touch this pointer.
TFrmPsEntradaAbonoCuaderno::TFrmPsEntradaAbonoCuaderno()
    : TFrmPsEntradaAbonoCuaderno(u'C', QStringLiteral("Recaudo clientes")) {
    FrmPsEntradaAbonoCuaderno = this;
}

TFrmPsEntradaAbonoCuaderno::TFrmPsEntradaAbonoCuaderno(QChar tercero, const QString& titulo)
    : QWidget(nullptr),
      ui_(std::make_unique<Ui::TFrmPsEntradaAbonoCuaderno>()),
      tercero_(tercero) {
    ui_->setupUi(this);
    // Closing the screen also deletes it, so it must be created with new, and pointers to it end
    // with Cerrar.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(titulo);
    setObjectName(tercero == u'P' ? QStringLiteral("TFrmPsEntradaAbonoCuadernoP")
                                  : QStringLiteral("TFrmPsEntradaAbonoCuaderno"));
    terceros_.Name = QStringLiteral("QryTerceros");
    PrepararGrilla();
    FormCreate();
}

// The grid is a child widget and outlives the member terceros_, so it is detached before the data
// set closes.
TFrmPsEntradaAbonoCuaderno::~TFrmPsEntradaAbonoCuaderno() {
    ui_->cxGridTerceros->SetDataSet(nullptr);
    terceros_.Close();
    if (FrmPsEntradaAbonoCuaderno == this)
        FrmPsEntradaAbonoCuaderno = nullptr;
}

datos::TDBLista* TFrmPsEntradaAbonoCuaderno::Grid() const { return ui_->cxGridTerceros; }

void TFrmPsEntradaAbonoCuaderno::PrepararGrilla() {
    datos::TDBLista* g = ui_->cxGridTerceros;
    g->OnTecla = [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            AbrirAbonoTercero();
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            Cerrar();
            return true;
        }
        return false;
    };
    // The clicked index is not used: the payment form takes the data set's current row, just as
    // with Enter.
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { AbrirAbonoTercero(); });
}

// The wait cursor is a stack in Qt, so the ways out of here restore it once. They do so before a
// message is shown, to keep the hourglass off the dialog. After an error the screen stays open
// with terceros_ closed, which makes AbrirAbonoTercero do nothing.
void TFrmPsEntradaAbonoCuaderno::FormCreate() {
    const QString error = tercero_ == u'P' ? kMensajeErrorRecaudoProveedores : kMensajeErrorRecaudoClientes;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
        if (!HayCuadernoTerceros(datos_->Transaccion(), tercero_)) {
            QApplication::restoreOverrideCursor();
            rechazada_ = true;
            MensajeDlg(tercero_ == u'P' ? kMensajeSinProveedoresRecaudo : kMensajeSinCreditosClientes, {},
                       mtInformation, mbOK);
            // The closing waits for the event loop because the constructor is still running: the
            // screen has no parent yet, and Cerrar looks for the MDI window around it.
            QTimer::singleShot(0, this, &TFrmPsEntradaAbonoCuaderno::Cerrar);
            return;
        }
        Refrescar();
    } catch (const plataforma::Error& e) {
        QApplication::restoreOverrideCursor();
        terceros_.Close();
        MensajeDlg(error + u'\n' + e.Mensaje(), {}, mtInformation, mbOK);
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Does not catch plataforma::Error, so the caller must. The grid is detached while terceros_ is
// refilled and stays detached if the reading fails. The date is taken once, so the balances and
// the title of their column agree even if midnight passes between them.
void TFrmPsEntradaAbonoCuaderno::Refrescar() {
    if (!datos_)
        return;
    datos::TDBLista* g = ui_->cxGridTerceros;
    g->SetDataSet(nullptr);
    const QDate hoy = plataforma::Hoy();
    LeerTercerosAbono(datos_->Transaccion(), tercero_, LeerAlmacenAbono(datos_->Transaccion()).Codigo, hoy, terceros_);
    g->SetDataSet(&terceros_);
    g->SetColumnas(
        {datos::ColumnaDe(QStringLiteral("NOMBRE_COMPLETO"),
                          tercero_ == u'P' ? QStringLiteral("RAZON SOCIAL") : QStringLiteral("NOMBRE COMPLETO"), 300,
                          true),
         datos::ColumnaDe(QStringLiteral("IDENTIFICACION"), QStringLiteral("IDENTIFICACION"), 130, true),
         datos::ColumnaDe(QStringLiteral("SALDO"), TituloSaldoA(hoy), 150, true)});
    g->horizontalHeader()->setStretchLastSection(true);
    if (tercero_ == u'P')
        g->MarcarOrden(QStringLiteral("SALDO"), true);
    else
        g->MarcarOrden(QStringLiteral("NOMBRE_COMPLETO"), false);
}

void TFrmPsEntradaAbonoCuaderno::AbrirAbonoTercero() {
    if (!datos_ || !terceros_.Active() || terceros_.IsEmpty() || terceros_.FilaActual() < 0)
        return;
    // Both values are copied out now because Refrescar refills terceros_, and the identification
    // is needed afterwards to find the party again.
    const QString identificacion = terceros_.FieldByName(QStringLiteral("IDENTIFICACION")).AsString();
    const QString nombre = terceros_.FieldByName(QStringLiteral("NOMBRE_COMPLETO")).AsString();
    bool pagado = false;
    try {
        fb::Transaction& tr = datos_->Transaccion();
        const TAlmacenAbono almacen = LeerAlmacenAbono(tr);
        // The form makes the two payment-detail forms it needs, and frees them with it.
        auto abono = std::make_unique<TFrmPsEstCuadernoAbono>(this);
        TCuadernoAbono& a = abono->Abono();
        a.Modo = u'A';
        a.Tercero = tercero_;
        a.Almacen = almacen.Codigo;
        a.NombreAlmacen = almacen.Descripcion;
        a.Nit = almacen.Nit;
        a.Ciudad = DMGlobal().NombreCiudad(almacen.CodigoCiudad);
        a.Direccion = almacen.Direccion;
        a.Telefonos = almacen.Telefonos;
        a.Caja = 0;
        a.Turno = 0;
        a.Usuario = UsuarioSystema.Codigo;
        a.Identificacion = identificacion;
        a.Nombre = nombre;
        a.FechaDocumento = plataforma::Hoy();
        a.PreguntarImpresora = true;
        a.Formato = tercero_ == u'P' ? almacen.FormatoComprobante : almacen.FormatoAbono;
        a.Linea = -2;
        abono->Transaccion = &tr;
        abono->Segunda = nullptr;
        abono->Teclas = TeclasAbono();
        // The form is modal and is destroyed at the end of this block, before the list is read
        // again. A result other than Accepted leaves the list and its cursor as they were.
        pagado = abono->exec() == QDialog::Accepted;
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    if (!pagado)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A failure here concerns the list alone, since the payment form has already been accepted;
    // hence a separate block with its own message.
    try {
        Refrescar();
        terceros_.Locate(QStringLiteral("IDENTIFICACION"), {identificacion});
    } catch (const plataforma::Error& e) {
        QApplication::restoreOverrideCursor();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    QApplication::restoreOverrideCursor();
    ui_->cxGridTerceros->setFocus(Qt::OtherFocusReason);
}

// Inside an MDI area the surrounding subwindow is closed, which closes this widget with it;
// elsewhere the widget closes itself.
void TFrmPsEntradaAbonoCuaderno::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

void TFrmPsEntradaAbonoCuaderno::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        Cerrar();
        return;
    }
    QWidget::keyPressEvent(evento);
}

TFrmPsEntradaAbonoCuadernoP::TFrmPsEntradaAbonoCuadernoP()
    : TFrmPsEntradaAbonoCuaderno(u'P', QStringLiteral("Elija el proveedor a recaudar con enter")) {
    FrmPsEntradaAbonoCuadernoP = this;
}

// Runs before the base destructor, which then detaches the grid and finds that its own global
// pointer is not this screen.
TFrmPsEntradaAbonoCuadernoP::~TFrmPsEntradaAbonoCuadernoP() {
    if (FrmPsEntradaAbonoCuadernoP == this)
        FrmPsEntradaAbonoCuadernoP = nullptr;
}
