/*
 * Edits one general parameter, VALOR_UVT, and a list of dates, through two tables that share the
 * transaction of datos_. The constructor opens both and ties the date table to the grid through
 * modelo_, keeping the table's cursor on the grid's current row. Dates are committed one at a time
 * by the create and delete handlers, while the value is written only when the screen is accepted.
 * If the tables fail to open, the error is shown and the handlers that change data check for an
 * open table first.
 */
#include "backoffice/interchange/UntPsFechaValorUVT.h"

#include "backoffice/catalogs/UntPsCartilla.h"
#include "backoffice/interchange/TopesUVT.h"
#include "common/EdicionNumerica.h"
#include "common/EstilosEtiqueta.h"
#include "common/FncQuorvi.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Reloj.h"
#include "ui_UntPsFechaValorUVT.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>

namespace {

const QString kValorUvt = QStringLiteral("VALOR_UVT");
const QString kFecha = QStringLiteral("FEI_FECHA");

}  // namespace

TFrmPsFechaValorUVT::TFrmPsFechaValorUVT(QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsFechaValorUVT>()) {
    auto& u = *ui_;
    u.setupUi(this);
    setWindowTitle(QStringLiteral("Fechas y valor UVT"));
    datos::EstiloEtiquetaAceptar(this, u.cxLblOk);
    datos::EstiloEtiquetaCancelar(this, u.cxLblCancel);
    datos::EstiloEtiquetaAceptar(this, u.cxLblCrear);
    datos::EstiloEtiquetaCancelar(this, u.cxLblCancelar);
    // QLabel has no clicked signal, so eventFilter turns the mouse releases on these four into
    // actions.
    for (QLabel* l : {u.cxLblOk, u.cxLblCancel, u.cxLblCrear, u.cxLblCancelar})
        l->installEventFilter(this);
    u.PnlCrearFecha->hide();

    // The UVT in whole pesos, with thousands separators.
    datos::TEdicionNumerica* valor = u.cxDBCurrencyEdit1;
    valor->SetDecimales(0);
    valor->SetDigitosEnteros(9);
    valor->SetMascara(QStringLiteral("#,##0"));
    // textEdited fires for typing but not for text set by code, so loading the value further down
    // leaves valorEditado_ false.
    connect(valor, &QLineEdit::textEdited, this, [this] { valorEditado_ = true; });

    // The day to create: day, month and year, no calendar button.
    datos::TQvFecha* fecha = u.cxFecha;
    fecha->SetEstilo(datos::fqvDiaMesAno);
    fecha->SetMesesQuorvi(false);
    fecha->BotonCalendario()->hide();

    TGrillaCartilla* g = u.VstFechas;
    g->TextoVacio = QStringLiteral("No hay fechas creadas");
    pumFechas_ = new QMenu(this);
    mnuCrear_ = pumFechas_->addAction(QStringLiteral("Crear Fecha"));
    mnuEliminar_ = pumFechas_->addAction(QStringLiteral("Eliminar Fecha"));
    connect(mnuCrear_, &QAction::triggered, this, &TFrmPsFechaValorUVT::MnuCrearClick);
    connect(mnuEliminar_, &QAction::triggered, this, &TFrmPsFechaValorUVT::MnuEliminarClick);
    connect(pumFechas_, &QMenu::aboutToShow, this, &TFrmPsFechaValorUVT::PumFehcasPopup);
    connect(g, &QWidget::customContextMenuRequested, this,
            [this, g](const QPoint& punto) { pumFechas_->popup(g->viewport()->mapToGlobal(punto)); });

    try {
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
        parametros_ = &datos_->Tabla(TTablaGlobal::ParametrosGenerales);
        fechas_ = &datos_->Tabla(TTablaGlobal::FechaExencion);
        fechas_->SetIndexFieldNames(kFecha);
        fechas_->FieldByName(kFecha).SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
        parametros_->Open();
        fechas_->Open();
        valor->SetValor(Moneda::DesdeEscalado(parametros_->FieldByName(kValorUvt).AsInteger(), 0));
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
    if (fechas_ && fechas_->Active()) {
        modelo_.SetDataSet(fechas_);
        modelo_.SetColumnas({datos::ColumnaDe(kFecha, QStringLiteral("FECHA EXENCIÓN IVA"), 380, true)});
        // setModel gives the grid a new selection model, so it must precede the connection below,
        // which would otherwise listen to the old one.
        g->setModel(&modelo_);
        // The grid's cursor is the table's.
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
            // The cursor moves only when the row differs and the table is browsing, so a row being
            // added or edited is not left midway.
            if (i.isValid() && i.row() != fechas_->FilaActual() && fechas_->State() == datos::dsBrowse)
                fechas_->IrAFila(i.row());
        });
        if (fechas_->RecordCount() > 0)
            g->setCurrentIndex(modelo_.index(0, 0));
    }
    PumFehcasPopup();
}

TFrmPsFechaValorUVT::~TFrmPsFechaValorUVT() {
    // The grid, a child widget, outlives the members, so it lets go of modelo_ first; modelo_ then
    // lets go of the table that datos_ holds.
    ui_->VstFechas->setModel(nullptr);
    modelo_.SetDataSet(nullptr);
}

void TFrmPsFechaValorUVT::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // Override cursors stack, so the loop drops them all, however many were set before the screen
    // appeared.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Only the first show sets today's date; later ones keep what was typed.
    if (mostrada_)
        return;
    mostrada_ = true;
    ui_->cxFecha->SetFecha(FechaAPeriodo(plataforma::Hoy()));
}

void TFrmPsFechaValorUVT::PumFehcasPopup() {
    const bool hay = fechas_ && fechas_->Active() && fechas_->RecordCount() > 0;
    mnuEliminar_->setEnabled(hay);
    mnuCrear_->setEnabled(fechas_ && fechas_->Active());
}

void TFrmPsFechaValorUVT::MnuCrearClick() {
    ui_->PnlCrearFecha->show();
    ui_->cxFecha->setFocus();
}

void TFrmPsFechaValorUVT::MnuEliminarClick() {
    PumFehcasPopup();
    if (!mnuEliminar_->isEnabled())
        return;
    // The table deletes its current row, so its cursor is first brought to the row chosen in the
    // grid.
    const QModelIndex actual = ui_->VstFechas->currentIndex();
    if (actual.isValid() && actual.row() != fechas_->FilaActual())
        fechas_->IrAFila(actual.row());
    try {
        if (fechas_->Borrar())
            datos_->Confirmar();
        else
            datos_->Deshacer();
    } catch (const plataforma::Error& e) {
        datos_->Deshacer();
        MostrarError(e);
    }
    PumFehcasPopup();
}

void TFrmPsFechaValorUVT::cxLblCrearClick() {
    if (!fechas_ || !fechas_->Active())
        return;
    try {
        const QDate fecha = PeriodoAFecha(ui_->cxFecha->Fecha());
        // A stored date is refused before a row is added; the panel stays open so another date can
        // be entered.
        if (ExisteFechaExencion(datos_->Transaccion(), fecha)) {
            MensajeDlg(kFechaExencionExiste, {}, mtInformation, mbOK);
            return;
        }
        fechas_->Append();
        fechas_->FieldByName(kFecha).SetAsDate(fecha);
        if (!fechas_->Grabar()) {
            fechas_->Cancel();
            return;
        }
        datos_->Confirmar();
    } catch (const plataforma::Error& e) {
        // The unsaved row is dropped before the transaction is rolled back, and the panel stays
        // open.
        fechas_->Cancel();
        datos_->Deshacer();
        MostrarError(e);
        return;
    }
    ui_->PnlCrearFecha->hide();
    PumFehcasPopup();
}

// The date stays in the field for the next "Crear Fecha".
void TFrmPsFechaValorUVT::cxLblCancelarClick() { ui_->PnlCrearFecha->hide(); }

void TFrmPsFechaValorUVT::cxLblOkClick() {
    // An untouched value is not written, so accepting then just closes the screen.
    if (valorEditado_ && parametros_ && parametros_->Active() && parametros_->RecordCount() > 0) {
        try {
            parametros_->Edit();
            // Scale 0 is used here and when loading, so 47065 pesos are stored as the integer
            // 47065.
            parametros_->FieldByName(kValorUvt).SetAsInteger(ui_->cxDBCurrencyEdit1->Valor().AEscalado(0));
            if (!parametros_->Grabar())
                return;
            datos_->Confirmar();
        } catch (const plataforma::Error& e) {
            parametros_->Cancel();
            MostrarError(e);
            return;
        }
    }
    Cerrar();
}

void TFrmPsFechaValorUVT::cxLblCancelClick() { Cerrar(); }

void TFrmPsFechaValorUVT::Cerrar() {
    // Inside an MDI area the surrounding subwindow is closed, so no empty frame remains.
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

bool TFrmPsFechaValorUVT::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        auto& u = *ui_;
        const std::pair<QObject*, void (TFrmPsFechaValorUVT::*)()> etiquetas[] = {
            {u.cxLblOk, &TFrmPsFechaValorUVT::cxLblOkClick},
            {u.cxLblCancel, &TFrmPsFechaValorUVT::cxLblCancelClick},
            {u.cxLblCrear, &TFrmPsFechaValorUVT::cxLblCrearClick},
            {u.cxLblCancelar, &TFrmPsFechaValorUVT::cxLblCancelarClick},
        };
        for (const auto& [etiqueta, accion] : etiquetas)
            if (objeto == etiqueta) {
                (this->*accion)();
                // The release is consumed, because the action may already have closed the screen.
                return true;
            }
    }
    return QWidget::eventFilter(objeto, evento);
}
