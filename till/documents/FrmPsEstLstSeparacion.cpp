/*
 * Looks up a customer's layaways by identification and starts either an advance or an invoice from
 * the result. A search fills CdsSeparacion and NombreCliente, and the two menu actions read both,
 * so they refuse to work until a search has found rows. Each action loads its data from the store
 * database in a short transaction, and opens the next screen only after that transaction has
 * ended. The databases, the capture and the recalculation callback are inputs the owner sets
 * beforehand, and a missing one makes the action return without a message.
 */
#include "till/documents/FrmPsEstLstSeparacion.h"
#include "common/Formatos.h"
#include "till/documents/FrmPsEstFacSeparacion.h"
#include "till/documents/FrmPsEstSeparacion.h"

#include "ui_FrmPsEstLstSeparacion.h"

#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "platform/Error.h"
#include "platform/Reloj.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

TFrmPsEstLstSeparacion::TFrmPsEstLstSeparacion(QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstLstSeparacion>()) {
    ui_->setupUi(this);
    modelo_ = new datos::TModeloDataSet(this);
    // The set has no fields at this point. Buscar hands it to the model again once a search has
    // rebuilt it.
    modelo_->SetDataSet(&CdsSeparacion);
    modelo_->SetColumnas(
        {datos::ColumnaDe(QStringLiteral("SEM_NUMERO_SEPARACION"), QStringLiteral("SEPARACIÓN"), 160, true),
         datos::ColumnaDe(QStringLiteral("SEM_FECHA"), QStringLiteral("FECHA"), 110, true),
         datos::ColumnaDe(QStringLiteral("SEM_TOTAL_NETO"), QStringLiteral("VR. TOTAL"), 140, true)});
    ui_->VstSugeridos->setModel(modelo_);
    ui_->VstSugeridos->verticalHeader()->hide();
    ui_->VstSugeridos->horizontalHeader()->setStretchLastSection(true);
    menu_ = new QMenu(this);
    QAction* abonar = menu_->addAction(QStringLiteral("Abonar a la separación de articulos"));
    QAction* facturar = menu_->addAction(QStringLiteral("Facturar articulos separados"));
    connect(abonar, &QAction::triggered, this, &TFrmPsEstLstSeparacion::MnuAbonarClick);
    connect(facturar, &QAction::triggered, this, &TFrmPsEstLstSeparacion::MnuFacturarClick);
    connect(menu_, &QMenu::aboutToShow, this, &TFrmPsEstLstSeparacion::PumSeparacionPopup);
    // The point comes in viewport coordinates, because the table is a scroll area, so it is mapped
    // from the viewport and not from the table itself.
    connect(ui_->VstSugeridos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menu_->exec(ui_->VstSugeridos->viewport()->mapToGlobal(p)); });
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsEstLstSeparacion::BtnCancelarClick);
    ui_->EdtBuscar->installEventFilter(this);
    ui_->VstSugeridos->installEventFilter(this);
}

TFrmPsEstLstSeparacion::~TFrmPsEstLstSeparacion() = default;

QLineEdit* TFrmPsEstLstSeparacion::EdtBuscar() const { return ui_->EdtBuscar; }
QTableView* TFrmPsEstLstSeparacion::VstSugeridos() const { return ui_->VstSugeridos; }
QMenu* TFrmPsEstLstSeparacion::PumSeparacion() const { return menu_; }

void TFrmPsEstLstSeparacion::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Qt sends a show event every time the dialog becomes visible again. The flag keeps FormShow
    // to the first one.
    if (abierto_)
        return;
    abierto_ = true;
    FormShow();
}

void TFrmPsEstLstSeparacion::FormShow() { ui_->EdtBuscar->setFocus(Qt::OtherFocusReason); }

// With EnRed false, Enter does nothing here, yet eventFilter still consumes the key.
void TFrmPsEstLstSeparacion::EdtBuscarKeyDown(int tecla) {
    if (tecla == Qt::Key_Escape)
        BtnCancelarClick();
    else if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && EnRed)
        Buscar();
}

void TFrmPsEstLstSeparacion::Buscar() {
    if (!Tienda)
        return;
    TBusquedaSeparacion r = TBusquedaSeparacion::NoExiste;
    try {
        // The search runs in its own transaction. An error skips the Commit and leaves through the
        // catch, with the message shown after tr has gone out of scope.
        fb::Transaction tr(*Tienda);
        tr.StartTransaction();
        r = BuscarSeparaciones(ui_->EdtBuscar->text(), CdsSeparacion, tr, &NombreCliente);
        tr.Commit();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        return;
    }
    // Done before the result is checked: BuscarSeparaciones closes the set and drops its fields at
    // the start, so the grid must let go of the previous customer's rows even when nothing is
    // found.
    modelo_->SetDataSet(&CdsSeparacion);
    if (r != TBusquedaSeparacion::Encontrada) {
        ui_->LblNombre->clear();
        MensajeDlg(MensajeBusquedaSeparacion(r), QString(),
                   r == TBusquedaSeparacion::SinIdentidad ? mtError : mtWarning, mbOK);
        return;
    }
    // The fields are built anew by each successful search, so the display format has to be set
    // again every time.
    CdsSeparacion.FieldByName(QStringLiteral("SEM_TOTAL_NETO")).SetDisplayFormat(kMascaraImporte);
    ui_->LblNombre->setText(NombreCliente);
    ui_->VstSugeridos->setFocus(Qt::OtherFocusReason);
    ui_->VstSugeridos->setCurrentIndex(modelo_->index(0, 0));
}

void TFrmPsEstLstSeparacion::BtnCancelarClick() {
    ui_->EdtBuscar->clear();
    reject();
}

// Worked out at each opening of the menu, since a later search can empty the list.
void TFrmPsEstLstSeparacion::PumSeparacionPopup() {
    const bool filas = CdsSeparacion.Active() && !CdsSeparacion.IsEmpty();
    for (QAction* a : menu_->actions())
        a->setEnabled(filas);
}

// MostrarPantalla, when set, replaces exec and supplies the dialog's result.
int TFrmPsEstLstSeparacion::Mostrar(QDialog& pantalla) {
    return MostrarPantalla ? MostrarPantalla(pantalla) : pantalla.exec();
}

// Opens the advance screen for the current layaway. Without a receipt counter in the store nothing
// is loaded, because Grabar could not number the receipt at the end.
void TFrmPsEstLstSeparacion::MnuAbonarClick() {
    if (!CdsSeparacion.Active() || CdsSeparacion.IsEmpty()) {
        MensajeDlg(kMensajeSeparacionListaVacia, QString(), mtError, mbOK);
        return;
    }
    if (!Tienda || !Estacion)
        return;
    TFrmPsEstSeparacion pantalla(this);
    TAbonoSeparacion& abono = pantalla.Abono();
    try {
        fb::Transaction tr(*Tienda);
        tr.StartTransaction();
        const bool recibo = ExisteReciboCaja(tr);
        if (recibo) {
            abono.Datos = Datos;
            abono.Cliente = CdsSeparacion.FieldByName(QStringLiteral("SEM_CLIENTE")).AsString().trimmed();
            abono.NombreCliente = NombreCliente;
            abono.Separacion = CdsSeparacion.FieldByName(QStringLiteral("SEM_NUMERO_SEPARACION")).AsString().trimmed();
            abono.TotalSeparacion = CdsSeparacion.FieldByName(QStringLiteral("SEM_TOTAL_NETO")).AsCurrency();
            abono.Fecha = plataforma::Hoy();
            // CargarLineas filters by Datos.Almacen and Separacion, so both must be assigned
            // before this call.
            abono.CargarLineas(tr);
        }
        // Committed before the message or the screen appears, so no transaction stays open while
        // the user decides.
        tr.Commit();
        if (!recibo) {
            MensajeDlg(kMensajeSeparacionSinRecibo, QString(), mtError, mbOK);
            return;
        }
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        return;
    }
    pantalla.Tienda = Tienda;
    pantalla.Estacion = Estacion;
    Mostrar(pantalla);
}

// Works by customer and not by layaway: only SEM_CLIENTE is taken from the current row, and Cargar
// then gathers the fully paid lines of all that customer's layaways.
void TFrmPsEstLstSeparacion::MnuFacturarClick() {
    if (!CdsSeparacion.Active() || CdsSeparacion.IsEmpty()) {
        MensajeDlg(kMensajeSeparacionListaVacia, QString(), mtError, mbOK);
        return;
    }
    if (!Tienda || !Estacion || !Captura)
        return;
    TFrmPsEstFacSeparacion pantalla(this);
    TFacturaSeparacion& factura = pantalla.Factura();
    factura.Cliente = CdsSeparacion.FieldByName(QStringLiteral("SEM_CLIENTE")).AsString().trimmed();
    factura.NombreCliente = NombreCliente;
    try {
        fb::Transaction tr(*Tienda);
        tr.StartTransaction();
        factura.Cargar(tr);
        tr.Commit();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        return;
    }
    pantalla.Estacion = Estacion;
    pantalla.Captura = Captura;
    pantalla.Recalcular = Recalcular;
    Mostrar(pantalla);
}

// Takes these keys before the dialog's own handling. QDialog would close on Escape without
// clearing the search text, and could press a default button on Enter.
bool TFrmPsEstLstSeparacion::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (objeto == ui_->EdtBuscar &&
            (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Escape)) {
            EdtBuscarKeyDown(tecla);
            return true;
        }
        if (objeto == ui_->VstSugeridos && tecla == Qt::Key_Escape) {
            BtnCancelarClick();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
