/*
 * Shows the documents of one day for picking or ticking, and leaves to the derived screens what a
 * pick and a batch do. A new date, whether from the date box or the spin button, ends in
 * AbrirBaseFecha, which opens that day through base_ and refreshes the status bar and grid. Ticks
 * are kept as "S" or "N" in the MARCA field of CdsFacturas, so the toggles, the grid and
 * RecorrerMarcados work on the same rows. While mostrando_ is true, date changes made by the code
 * itself do not open a file.
 */
#include "till/documents/FrmPsEstDocumentosDia.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "setup/ActualizacionInicio.h"
#include "till/capture/PantallaCaptura.h"
#include "till/core/CapturaVenta.h"
#include "till/documents/FechaDiaForma.h"
#include "till/login/FrmPsEstInicio.h"
#include "ui_FrmPsEstDocumentosDia.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStatusBar>

using namespace datos;

TFrmPsEstDocumentosDia::TFrmPsEstDocumentosDia(TCapturaVenta& captura, TPantallaCaptura& pantalla,
                                               const TOpcionesBaseFecha& opciones, QWidget* padre)
    : TFrmListaCaja(padre),
      captura_(captura),
      pantalla_(pantalla),
      ui_(std::make_unique<Ui::TFrmPsEstDocumentosDia>()),
      base_(opciones) {
    ui_->setupUi(this);
    base_.Actualizar = [this](fb::Database& base) { ActualizarBaseDatos(this, base, u'C', {}); };
    if (FrmPsEstInicio)
        base_.Emisor = FrmPsEstInicio->NitEmpresa;

    TQvFecha& f = *ui_->QvFecha;
    f.SetEstilo(fqvDiaMesAno);
    f.SetMesesQuorvi(false);
    f.SetElementoActivo(1);
    f.OnChange = [this](TQvFecha&) { FechaCambiada(); };
    EnlazarFechaDia(
        f, *ui_->cxSpinButton1, *ui_->cxGrdDocumentos, [this] { done(Rejected); },
        [this](int dias) { CambiarFecha(dias); });

    TDBLista* g = ui_->cxGrdDocumentos;
    g->SetSinBusqueda(QStringLiteral("MARCA"));
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { EjecutarFuncion(12); });
    // Only a click in the tick column flips the tick; a click elsewhere leaves MARCA as it is.
    connect(g, &QAbstractItemView::clicked, this, [this, g](const QModelIndex& indice) {
        if (g->Modelo() && g->Modelo()->Columna(indice.column()).FieldName == QLatin1String("MARCA"))
            AlternarMarca();
    });
    pum_ = new QMenu(this);
    pum_->setObjectName(QStringLiteral("PumImpresion"));
    // Wraps a menu action so that a plataforma::Error ends in a message box; an exception must not
    // escape from a slot into Qt's event loop.
    auto protegido = [this](const std::function<void()>& accion) {
        return [this, accion] {
            try {
                accion();
            } catch (const plataforma::Error& e) {
                MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
            }
        };
    };
    pum_->addAction(QStringLiteral("Marcar Todos Los Documentos"), this, [this] { MarcarTodos(true); });
    pum_->addAction(QStringLiteral("Desmarcar Todos Los Documentos"), this, [this] { MarcarTodos(false); });
    // Created without text because the derived screen names it through Rotular, which finds it by
    // position 2. An action inserted before it would receive the caption instead.
    pum_->addAction(QString(), this, protegido([this] { ProcesarMarcados(); }));
    connect(g, &QWidget::customContextMenuRequested, this,
            [this, g](const QPoint& punto) { pum_->popup(g->viewport()->mapToGlobal(punto)); });
    PrevisualizarTeclas(g);
    // The date box keeps its own Enter and Esc.
    f.Edicion()->removeEventFilter(this);
    f.removeEventFilter(this);
    // Space flips the tick; other keys as the list has them.
    auto tecla = g->OnTecla;
    // The handler in place is copied first and called for other keys; calling g->OnTecla from
    // inside the new one would recurse without end. If there was none, the key is reported as not
    // handled.
    g->OnTecla = [this, tecla](QKeyEvent* e) {
        if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
            AlternarMarca();
            return true;
        }
        return tecla && tecla(e);
    };
}

TFrmPsEstDocumentosDia::~TFrmPsEstDocumentosDia() = default;

TQvFecha& TFrmPsEstDocumentosDia::QvFecha() const { return *ui_->QvFecha; }
TDBLista& TFrmPsEstDocumentosDia::Grilla() const { return *ui_->cxGrdDocumentos; }
QStatusBar& TFrmPsEstDocumentosDia::StatusBar() const { return *ui_->StatusBar; }

QDate TFrmPsEstDocumentosDia::Fecha() const { return PeriodoAFecha(ui_->QvFecha->Fecha()); }

// The window title and menu text change at once, but marca_ is read only when MostrarColumnas
// first builds the columns. Call this before the first showing, or the tick column keeps its
// earlier heading.
void TFrmPsEstDocumentosDia::Rotular(const QString& titulo, const char* marca, const QString& lote) {
    setWindowTitle(titulo);
    marca_ = QString::fromLatin1(marca);
    pum_->actions().at(2)->setText(lote);
}

void TFrmPsEstDocumentosDia::showEvent(QShowEvent* evento) {
    TFrmListaCaja::showEvent(evento);
    Tag = 0;
    const QDate hoy = plataforma::Hoy();
    // Setting the range and date may fire OnChange; the flag keeps FechaCambiada from opening the
    // file, which is opened once, explicitly, below.
    mostrando_ = true;
    ui_->QvFecha->EstablecerRango(FechaMinimaQuorvi(), FechaMaximaQuorvi());
    ui_->QvFecha->SetFecha(FechaAPeriodo(hoy));
    mostrando_ = false;
    base_.CdsFacturas.Close();
    AbrirBaseFecha(hoy);
    ui_->cxGrdDocumentos->setFocus();
}

void TFrmPsEstDocumentosDia::done(int resultado) {
    base_.Cerrar();
    TFrmListaCaja::done(resultado);
}

void TFrmPsEstDocumentosDia::FechaCambiada() {
    if (mostrando_)
        return;
    // When the date is not acceptable, SetFecha fires OnChange and this method runs again with the
    // corrected date, which now compares equal and is opened. The return keeps the outer call from
    // opening a file as well.
    const QDate fecha = FechaDiaValida(Fecha());
    if (fecha != Fecha()) {
        // Back to today, which opens today's file.
        ui_->QvFecha->SetFecha(FechaAPeriodo(fecha));
        return;
    }
    AbrirBaseFecha(fecha);
}

void TFrmPsEstDocumentosDia::CambiarFecha(int dias) {
    // The step crosses month ends: from the 1st, -1 gives the last day of the month before. The
    // result is validated before it reaches the box, and the flag leaves a single opening, the one
    // below.
    const QDate valida = FechaDiaValida(Fecha().addDays(dias));
    mostrando_ = true;
    ui_->QvFecha->SetFecha(FechaAPeriodo(valida));
    mostrando_ = false;
    AbrirBaseFecha(valida);
}

void TFrmPsEstDocumentosDia::AbrirBaseFecha(const QDate& fecha) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every way out, so the override stack stays balanced even if
    // something outside the try throws.
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        base_.AbrirBaseFecha(fecha, &captura_);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    // Runs after a failed opening too, so the status bar and grid reflect the state base_ was left
    // in.
    ui_->StatusBar->showMessage(base_.MensajeEstado());
    MostrarColumnas();
}

void TFrmPsEstDocumentosDia::MostrarColumnas() {
    TClientDataSet& ds = base_.CdsFacturas;
    TDBLista* g = ui_->cxGrdDocumentos;
    // Without fields, as when no file has been opened yet, the FieldByName calls and the sorting
    // below would have nothing to work on.
    if (ds.FieldCount() == 0)
        return;
    // Formats, display texts and columns are set up once, when the grid is not yet bound to this
    // data set; later openings only sort and fit again.
    if (g->DataSet() != &ds) {
        ds.FieldByName(QStringLiteral("TIPO_FACTURA")).OnGetText = [](TField& campo, QString& texto, bool) {
            texto = TextoTipoFactura(campo.AsString());
        };
        // Changes only what is drawn: the field still holds "S" or "N", which is what the toggles
        // and the batch compare.
        ds.FieldByName(QStringLiteral("MARCA")).OnGetText = [](TField& campo, QString& texto, bool) {
            texto = campo.AsString() == QLatin1String("S") ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
        };
        ds.FieldByName(QStringLiteral("TOTAL_NETO")).SetDisplayFormat(QStringLiteral(",0.00;,0.00"));
        ds.FieldByName(QStringLiteral("HORA")).SetDisplayFormat(QStringLiteral("hh:nn:ss"));
        g->SetDataSet(&ds);
        TColumna tipo = ColumnaLista("TIPO_FACTURA", "TIPO FACTURA", 170);
        tipo.Alineacion = int(Qt::AlignLeft | Qt::AlignVCenter);
        TColumna marca = ColumnaLista("MARCA", "", 70);
        marca.Titulo = marca_;
        marca.Alineacion = int(Qt::AlignCenter);
        g->SetColumnas({ColumnaLista("NUMERO_FACTURA", "NÚMERO FACTURA", 130), tipo,
                        ColumnaLista("TOTAL_NETO", "VALOR NETO", 100),
                        ColumnaLista("nombrecompleto", "NOMBRE DEL CLIENTE", 200), ColumnaLista("HORA", "HORA", 80),
                        ColumnaLista("USUARIO", "CAJERO", 90), ColumnaLista("TURNO", "TURNO", 90), marca});
    }
    // The grid shows the numbers descending; the batch walks the list's own
    // order (RecorrerMarcados).
    OrdenarPorNumero(ds, *g);
    if (ds.Active() && !ds.IsEmpty())
        g->resizeColumnsToContents();
    g->viewport()->update();
}

void TFrmPsEstDocumentosDia::MarcarTodos(bool marcar) {
    TClientDataSet& ds = base_.CdsFacturas;
    if (!ds.Active())
        return;
    ds.DisableControls();
    auto fin = qScopeGuard([&ds] { ds.EnableControls(); });
    // The loop leaves the cursor at the end, so the bookmark brings the cashier back to the row
    // that was current, provided it is still valid.
    const TBookmark marcaActual = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        ds.FieldByName(QStringLiteral("MARCA")).SetAsString(marcar ? QStringLiteral("S") : QStringLiteral("N"));
        ds.Post();
    }
    if (ds.BookmarkValid(marcaActual))
        ds.GotoBookmark(marcaActual);
}

void TFrmPsEstDocumentosDia::AlternarMarca() {
    TClientDataSet& ds = base_.CdsFacturas;
    if (!ds.Active() || ds.IsEmpty())
        return;
    TField& f = ds.FieldByName(QStringLiteral("MARCA"));
    ds.Edit();
    // Any value other than "S", an empty one included, becomes "S"; only "S" becomes "N".
    f.SetAsString(f.AsString() == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S"));
    ds.Post();
}

void TFrmPsEstDocumentosDia::CargarDocumento() {
    // base_ receives this screen's Tag and date just before loading, so Tag must already suit the
    // current row. CargarActual sees to that by deriving it from the invoice number first.
    base_.Tag = Tag;
    base_.FechaCaja = Fecha();
    base_.CargarDocumento(captura_);
}

bool TFrmPsEstDocumentosDia::CargarActual(const QString& vacio) {
    TClientDataSet& ds = base_.CdsFacturas;
    if (!ds.Active() || ds.IsEmpty()) {
        MensajeDlg(vacio, {}, mtError, mbOK);
        return false;
    }
    Tag = TagDocumento(ds.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString());
    CargarDocumento();
    return true;
}

// accion works on the current row of CdsFacturas and must leave the cursor there, since Next
// continues from it. If it throws, the remaining ticked rows are not processed, but both guards
// still put the screen back.
void TFrmPsEstDocumentosDia::RecorrerMarcados(const std::function<void()>& accion) {
    TClientDataSet& ds = base_.CdsFacturas;
    if (!ds.Active())
        return;
    TClientDataSet& detalle = captura_.CdsDetalle;
    detalle.DisableControls();
    ds.DisableControls();
    auto fin = qScopeGuard([&] {
        ds.EnableControls();
        detalle.EnableControls();
    });
    // The list's own order (latest first), whatever the grid shows.
    const QString indice = ds.IndexName();
    ds.SetIndexName(QString());
    // Guards run in reverse order of declaration: the index is restored first and the controls are
    // enabled afterwards, so the grid repaints in its own order and not in the batch's.
    auto orden = qScopeGuard([&ds, indice] { ds.SetIndexName(indice); });
    for (ds.First(); !ds.Eof(); ds.Next())
        if (ds.FieldByName(QStringLiteral("MARCA")).AsString() == QLatin1String("S"))
            accion();
}

bool TFrmPsEstDocumentosDia::EjecutarFuncion(qint16 funcion) {
    switch (funcion) {
    // This is reached from a double click as well as from keys, so the error is shown here and the
    // screen stays open; the function counts as handled either way.
    case 12: try { ElegirDocumento();
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        }
        return true;
    case 14: done(Rejected); return true;
    default: return false;
    }
}
