/*
 * Records what is handed over of an invoice and offers the receipt for it. The two Mostrar methods
 * set the mode and run the dialog; showEvent then either loads the open sale's lines at once or
 * waits for a search. In the second case the path is BuscarEntregas, VstFacturasDblClick and
 * MostrarLineas, and both modes end in Aceptar, which stores before it prints. The datasets live
 * in datos_, shared by all the steps, and done closes them, so each showing loads its data again.
 */
#include "till/documents/FrmPsEstControlEntregas.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "till/capture/PantallaCaptura.h"
#include "till/core/CapturaVenta.h"
#include "till/core/ControlesCaja.h"
#include "till/core/RegistroCaja.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/documents/DocumentosDia.h"
#include "till/lists/FrmListaCaja.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmPsEstControlEntregas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScopeGuard>
#include <QTimer>

using namespace datos;

// The event filter is put on the search box and the invoice grid alone; the line grid takes its
// key handling from the delegate. modelo_ is owned by the dialog through its Qt parent and is
// reused by each showing.
TFrmPsEstControlEntregas::TFrmPsEstControlEntregas(TCapturaVenta& captura, TPantallaCaptura& pantalla, QWidget* padre)
    : QDialog(padre, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::TFrmPsEstControlEntregas>()),
      captura_(captura),
      pantalla_(pantalla),
      modelo_(new TModeloDataSet(this)) {
    ui_->setupUi(this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsEstControlEntregas::Aceptar);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->VstFacturas, &QAbstractItemView::doubleClicked, this, &TFrmPsEstControlEntregas::VstFacturasDblClick);
    for (QWidget* w : {static_cast<QWidget*>(ui_->EdtBuscar), static_cast<QWidget*>(ui_->VstFacturas)})
        w->installEventFilter(this);
    // While a cell is being edited the cursor keys do not leave it.
    ui_->VstControl->setItemDelegate(new TDelegadoSalidaEnter(ui_->VstControl));
}

TFrmPsEstControlEntregas::~TFrmPsEstControlEntregas() = default;

// ModoEntrega must be set before exec, since showEvent reads it to choose what to load and which
// panels to show.
void TFrmPsEstControlEntregas::MostrarEntregaVenta() {
    datos_.ModoEntrega = 0;
    exec();
}

void TFrmPsEstControlEntregas::MostrarEntregasPosteriores() {
    datos_.ModoEntrega = 1;
    exec();
}

void TFrmPsEstControlEntregas::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // VstFacturasDblClick disables the button for an invoice with nothing pending, and the same
    // dialog can be shown again, so it is enabled anew here.
    ui_->BtnAceptar->setEnabled(true);
    if (datos_.ModoEntrega == 0) {
        datos_.PrepararVenta(captura_);
        MostrarLineas();
    } else {
        ui_->PnlCabecera->show();
        ui_->PnlControl->hide();
        ui_->PnlInfo->hide();
        ui_->RbCedula->setChecked(true);
        ui_->EdtBuscar->setMaxLength(20);
        // As tall as the panels shown.
        resize(width(), sizeHint().height());
        ui_->EdtBuscar->setFocus();
    }
}

// Needs CdsControlDetalle loaded, because it looks up its fields. It runs each time lines are
// shown, after PrepararVenta or CargarFactura, and puts back the model that Aceptar and done take
// off the grid.
void TFrmPsEstControlEntregas::EnlazarLineas() {
    TClientDataSet& d = datos_.CdsControlDetalle;
    for (const char* n : {"CANTIDAD", "ENTREGADA"})
        d.FieldByName(QString::fromLatin1(n)).SetDisplayFormat(QStringLiteral(",0.000000"));
    // What is typed is checked against the CANTIDAD of the same row, and the value stored is the
    // one the check returns, not the raw text. The message waits for the event loop so that its
    // modal box does not open in the middle of the cell's edit; it carries its own copy of the
    // text because r is gone by then.
    d.FieldByName(QStringLiteral("ENTREGADA")).OnSetText = [this](TField& f, const QString& texto) {
        const TEntregaValidada r =
            ValidarCantidadEntregada(texto, f.DataSet().FieldByName(QStringLiteral("CANTIDAD")).AsFloat());
        f.SetAsFloat(r.Valor);
        if (!r.Mensaje.isEmpty())
            QTimer::singleShot(0, this, [m = r.Mensaje] { MensajeDlg(m, kTituloCaja, mtError, mbOK); });
    };
    modelo_->SetDataSet(&d);
    modelo_->SetColumnas({ColumnaLista("TEXTO", "TEXTO", 300), ColumnaLista("CANTIDAD", "CANTIDAD", 110),
                          ColumnaEditable("ENTREGADA", "ENTREGADA", 110)});
    ui_->VstControl->setModel(modelo_);
    // Column 2 is ENTREGADA, the one editable column, so the user can type the first quantity
    // straight away.
    ui_->VstControl->setCurrentIndex(modelo_->index(0, 2));
}

void TFrmPsEstControlEntregas::MostrarLineas() {
    ui_->PnlCabecera->hide();
    ui_->PnlInfo->show();
    ui_->PnlControl->show();
    ui_->Label3->setText(datos_.CdsControlMaestro.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
    ui_->Label4->setText(datos_.CdsControlMaestro.FieldByName(QStringLiteral("NOMBRECOMPLETO")).AsString());
    EnlazarLineas();
    // The labels' new widths, also on the first showing (the panel was laid
    // out with them empty).
    ui_->PnlInfo->layout()->activate();
    resize(width(), sizeHint().height());
    ui_->VstControl->setFocus();
}

// Searches by the text and the kind of number chosen, 1 for RbAfiliacion and 0 otherwise. A
// database error is shown and then treated like an empty result: hay stays false and the focus
// returns to the search box for another try.
void TFrmPsEstControlEntregas::BuscarEntregas() {
    bool hay = false;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        hay = datos_.BuscarEntregas(ui_->EdtBuscar->text(), ui_->RbAfiliacion->isChecked() ? 1 : 0);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
    }
    // The grid is bound on the first search that leaves the dataset open and keeps that binding
    // for later searches; done removes it, so the next showing binds it again. The TIPO_FACTURA
    // text is set after every search, separately from the binding.
    if (datos_.CdsFacturas.Active() && !ui_->VstFacturas->DataSet()) {
        ui_->VstFacturas->SetDataSet(&datos_.CdsFacturas);
        ui_->VstFacturas->SetColumnas({ColumnaLista("NUMERO_FACTURA", "NÚMERO FACTURA", 160),
                                       ColumnaLista("TIPO_FACTURA", "TIPO FACTURA", 200),
                                       ColumnaLista("FECHA", "FECHA FACTURA", 110)});
    }
    if (datos_.CdsFacturas.Active())
        datos_.CdsFacturas.FieldByName(QStringLiteral("TIPO_FACTURA")).OnGetText = [](TField& f, QString& texto, bool) {
            texto = TextoTipoFactura(f.AsString());
        };
    if (hay)
        ui_->VstFacturas->setFocus();
    else
        ui_->EdtBuscar->setFocus();
}

// Reached by double click and, through eventFilter, by Enter on the grid. An empty list is
// answered with a message before the till's kind is looked at; a kind other than 'C' then leaves
// without one.
void TFrmPsEstControlEntregas::VstFacturasDblClick() {
    TClientDataSet& f = datos_.CdsFacturas;
    if (!f.Active() || f.RecordCount() == 0) {
        MensajeDlg(QStringLiteral("No existen facturas sobre las cuales hacer entregas."), kTituloCaja, mtInformation,
                   mbOK);
        ui_->EdtBuscar->setFocus();
        return;
    }
    if (RegRutas.Tipo != u'C')
        return;
    bool pendientes = false;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        pendientes = datos_.CargarFactura(f.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString(),
                                          f.FieldByName(QStringLiteral("TIPO_FACTURA")).AsInteger(), captura_);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
        return;
    }
    MostrarLineas();
    // An invoice with nothing pending is still shown, but it cannot be accepted. This comes after
    // the load, whose result decides it.
    ui_->BtnAceptar->setEnabled(pendientes);
}

void TFrmPsEstControlEntregas::Aceptar() {
    if (RegRutas.Tipo != u'C')
        return;
    // The grid lets go of the dataset before Grabar works on it, so it does not follow the changes
    // row by row.
    ui_->VstControl->setModel(nullptr);
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        datos_.Grabar(plataforma::Hoy());
    } catch (const plataforma::Error& e) {
        // Nothing of the delivery was stored.
        reject();
        MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
        return;
    }
    // The delivery is already stored from here on. A store without a format gets a notice in place
    // of the print question, and the dialog still closes as accepted.
    if (DatosAlmacen.FormatoControl.trimmed().isEmpty()) {
        MensajeDlg(QStringLiteral("No es posible imprimir el control de entregas.\rLige un formato en la cartilla de "
                                  "almacenes del Administrador POS."),
                   kTituloCaja, mtInformation, mbOK);
    } else if (MensajeDlg(QStringLiteral("¿Desea imprimir el control de entregas?."), kTituloCaja, mtConfirmation,
                          mbOK | mbCancel) == mrOk) {
        try {
            datos_.PrepararRecibo();
            // The receipt's header is this delivery's, not the sale's.
            pantalla_.FijarMaestroControlEntregas(&datos_.CdsControlMaestro);
            // The capture screen holds a pointer to this dialog's header dataset while it prints.
            // The guard clears it also when printing raises an error, before the handler below
            // closes that dataset through reject; otherwise the pointer would stay set for later
            // prints.
            auto olvidar = qScopeGuard([this] { pantalla_.FijarMaestroControlEntregas(nullptr); });
            pantalla_.ImprimirDocumentoRecargado(u'E', 0, false);
        } catch (const plataforma::Error& e) {
            reject();
            MensajeDlg(e.Mensaje(), kTituloCaja, mtError, mbOK);
            return;
        }
    }
    accept();
}

// Accept, reject and Esc all pass through here. The grids are detached before Cerrar so that they
// do not read datasets being closed, and the search text is cleared so that it does not carry over
// to the next showing.
void TFrmPsEstControlEntregas::done(int resultado) {
    ui_->EdtBuscar->clear();
    ui_->VstControl->setModel(nullptr);
    ui_->VstFacturas->SetDataSet(nullptr);
    datos_.Cerrar();
    QDialog::done(resultado);
}

bool TFrmPsEstControlEntregas::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        if ((objeto == ui_->EdtBuscar || objeto == ui_->VstFacturas) && tecla->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Returning true keeps Enter from reaching the dialog, where it could press the default
        // button instead of searching. The same holds for Enter on the invoice grid below, which
        // opens the invoice.
        if (objeto == ui_->EdtBuscar && enter) {
            BuscarEntregas();
            return true;
        }
        if (objeto == ui_->VstFacturas && enter) {
            VstFacturasDblClick();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
