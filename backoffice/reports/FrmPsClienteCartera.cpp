/*
 * Shows the customers who owe instalments in a grid and opens the collection dialog for the
 * current row. The constructor opens the screen's transaction and fills the list; Enter and a
 * double click both lead to Recaudar, which copies the row into the dialog's data, runs it modally
 * and then reads the list again. The list and the dialog's instalments share the transaction held
 * by datos_, which stays null when it could not be opened, so the methods test it before reading.
 */
#include "backoffice/reports/FrmPsClienteCartera.h"

#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/reports/CarteraClientes.h"
#include "backoffice/reports/CuentasTerceros.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "till/receivables/FrmPsEstRecaudoCartera.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>

#include "ui_FrmPsClienteCartera.h"

TFrmPsClienteCartera* FrmPsClienteCartera = nullptr;

TFrmPsClienteCartera::TFrmPsClienteCartera() : QWidget(nullptr), ui_(std::make_unique<Ui::TFrmPsClienteCartera>()) {
    ui_->setupUi(this);
    FrmPsClienteCartera = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Recaudo cartera"));
    setObjectName(QStringLiteral("TFrmPsClienteCartera"));
    clientes_.Name = QStringLiteral("QryClientes");
    datos::TDBLista* g = ui_->cxGridClientes;
    // Returning true marks the key as handled by the grid's hook; with false, the key is left to
    // the grid's usual handling.
    g->OnTecla = [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            Recaudar();
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            Cerrar();
            return true;
        }
        return false;
    };
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { Recaudar(); });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // If this throws, datos_ stays null and the window remains open without rows: Refrescar
        // then does nothing and Recaudar stops at its check for an inactive list.
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
        Refrescar();
    } catch (const plataforma::Error& e) {
        QApplication::restoreOverrideCursor();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    QApplication::restoreOverrideCursor();
}

TFrmPsClienteCartera::~TFrmPsClienteCartera() {
    // The grid lets go of clientes_ before it closes, because the grid is a child widget and is
    // destroyed after this class's members.
    ui_->cxGridClientes->SetDataSet(nullptr);
    clientes_.Close();
    if (FrmPsClienteCartera == this)
        FrmPsClienteCartera = nullptr;
}

datos::TDBLista* TFrmPsClienteCartera::Grid() const { return ui_->cxGridClientes; }

void TFrmPsClienteCartera::Refrescar() {
    if (!datos_)
        return;
    datos::TDBLista* g = ui_->cxGridClientes;
    // The grid is detached while the rows are replaced and attached again afterwards. If the read
    // throws, it stays detached, and the caller reports the error.
    g->SetDataSet(nullptr);
    LeerClientesCartera(datos_->Transaccion(), clientes_);
    g->SetDataSet(&clientes_);
    g->SetColumnas({datos::ColumnaDe(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 320, true),
                    datos::ColumnaDe(QStringLiteral("IDENTIDAD"), QStringLiteral("IDENTIDAD"), 130, true),
                    datos::ColumnaDe(QStringLiteral("SALDO"), QStringLiteral("SALDO"), 130, true)});
    g->horizontalHeader()->setStretchLastSection(true);
}

void TFrmPsClienteCartera::Recaudar() {
    if (!clientes_.Active() || clientes_.IsEmpty() || clientes_.FilaActual() < 0) {
        MensajeDlg(kMensajeSinClientesSaldo, {}, mtInformation, mbOK);
        return;
    }
    if (!datos_)
        return;
    // Copied before the dialog opens, because Refrescar replaces the rows and the identity is
    // needed afterwards to find the customer again.
    const QString cliente = clientes_.FieldByName(QStringLiteral("IDENTIDAD")).AsString();
    try {
        fb::Transaction& tr = datos_->Transaccion();
        const TAlmacenAbono almacen = LeerAlmacenAbono(tr);
        auto recaudo = std::make_unique<TFrmPsEstRecaudoCartera>(this);
        TRecaudoCartera& r = recaudo->Recaudo();
        r.Modo = u'A';
        r.Cliente = cliente;
        r.NombreCliente = clientes_.FieldByName(QStringLiteral("NOMBRE")).AsString();
        r.Saldo = clientes_.FieldByName(QStringLiteral("SALDO")).AsFloat();
        r.TasaMora = clientes_.FieldByName(QStringLiteral("INTMORA")).AsFloat();
        r.Almacen = almacen.Codigo;
        r.Caja = 0;
        r.Turno = 0;
        r.Usuario = UsuarioSystema.Codigo;
        r.NombreAlmacen = almacen.Descripcion;
        r.Nit = almacen.Nit;
        r.Direccion = almacen.Direccion;
        r.Ciudad = DMGlobal().NombreCiudad(almacen.CodigoCiudad);
        r.Telefonos = almacen.Telefonos;
        r.Formato = almacen.FormatoReciboCartera;
        // The instalments with the late interest due at the clock's date.
        r.CargarCuotas(tr);
        recaudo->Cartera = &tr.DB();
        recaudo->Pagos = &tr.DB();
        recaudo->Transaccion = &tr;
        // Blocks until the dialog closes. Its result is not looked at, so the list is read again
        // after a cancelled collection too; only an error skips that.
        recaudo->exec();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Refrescar();
        clientes_.Locate(QStringLiteral("IDENTIDAD"), {cliente});
    } catch (const plataforma::Error& e) {
        QApplication::restoreOverrideCursor();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TFrmPsClienteCartera::Cerrar() {
    // Inside an MDI area the frame has to be closed, since closing only the inner widget would
    // leave an empty subwindow behind.
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

void TFrmPsClienteCartera::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        Cerrar();
        return;
    }
    QWidget::keyPressEvent(evento);
}
