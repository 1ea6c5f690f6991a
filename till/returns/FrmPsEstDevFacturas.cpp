/*
 * Joins the return screen's widgets to the pick and the load. The date box selects a day file, the
 * grid lists its documents, and function 12 or a double click sends the current row through
 * Devolucion.Elegir and then carga_.Cargar. The pick's results are copied to the screen's own
 * fields and from there to carga_. Tag carries the outcome: 0 on showing, 1 for a load, 2 when the
 * partial dialog is cancelled or function 14 closes the screen. The adjustment-note screen runs
 * the same code with another set of differences.
 */
#include "till/returns/FrmPsEstDevFacturas.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "setup/ActualizacionInicio.h"
#include "till/capture/PantallaCaptura.h"
#include "till/core/CapturaVenta.h"
#include "till/core/FrmPsEstAutorizacionAdmin.h"
#include "till/documents/FechaDiaForma.h"
#include "till/einvoice/FrmPsEstCufeFactura.h"
#include "till/returns/FrmPsEstDevolucionParcial.h"
#include "ui_FrmPsEstDevFacturas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>

using namespace datos;

TFrmPsEstDevFacturas::TFrmPsEstDevFacturas(TCapturaVenta& captura, TPantallaCaptura& pantalla, QWidget* propietario)
    : TFrmPsEstDevFacturas(captura, pantalla, propietario, TDiferenciasDevolucion::Devolucion()) {}

// Members are built in the order of their declaration, and IBDatabase and carga_ both depend on
// the connection inside Devolucion.Dia, so Devolucion must be declared before them.
TFrmPsEstDevFacturas::TFrmPsEstDevFacturas(TCapturaVenta& captura, TPantallaCaptura& pantalla, QWidget* propietario,
                                           const TDiferenciasDevolucion& diferencias)
    : TFrmListaCaja(propietario),
      Devolucion(diferencias, captura),
      IBDatabase(Devolucion.Dia.IBDatabase),
      ui_(std::make_unique<Ui::TFrmPsEstDevFacturas>()),
      captura_(captura),
      pantalla_(pantalla),
      carga_(IBDatabase, captura) {
    ui_->setupUi(this);
    setWindowTitle(diferencias.Titulo);
    ui_->cxCmbBxDiscrepancy->clear();
    ui_->cxCmbBxDiscrepancy->addItems(diferencias.Motivos);
    ui_->QvFecha->SetEstilo(datos::fqvDiaMesAno);
    ui_->QvFecha->SetMesesQuorvi(false);
    const qint32 hoy = FechaAPeriodo(plataforma::Hoy());
    ui_->QvFecha->SetFecha(hoy);
    ui_->QvFecha->EstablecerRango(FechaAPeriodo(QDate(2000, 1, 1)), hoy);
    ui_->cxCmbBxDiscrepancy->setCurrentIndex(0);
    carga_.DialogoParcial = [this](datos::TClientDataSet& cds) { return PedirCantidades(cds); };

    Devolucion.Dia.Actualizar = [this](fb::Database& base) {
        ActualizarBaseDatos(this, base, u'C', QStringLiteral("R"));
    };
    Devolucion.PedirCufe = [this](QString& cufe) {
        TFrmPsEstCufeFactura dialogo(this);
        if (dialogo.exec() != QDialog::Accepted)
            return false;
        cufe = dialogo.Cufe();
        return true;
    };
    // Without the authorisation form the answer is false, and Elegir then refuses a cashier who
    // lacks the right.
    Devolucion.Autorizar = [] { return FrmPsEstAutorizacionAdmin && FrmPsEstAutorizacionAdmin->Autorizar(u'M'); };

    TQvFecha& f = *ui_->QvFecha;
    // Connected only after the first SetFecha above, so building the screen does not open a day
    // file; showEvent does that.
    f.OnChange = [this](TQvFecha&) { FechaCambiada(); };
    EnlazarFechaDia(
        f, *ui_->cxSpinButton1, *ui_->cxCmbBxDiscrepancy, [this] { done(Rejected); },
        [this](int dias) { CambiarFecha(dias); });
    TDBLista* g = ui_->GrdFacturas;
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { EjecutarFuncion(12); });
    PrevisualizarTeclas(g);
    // The date box and the reason box keep their own Enter and Esc.
    f.Edicion()->removeEventFilter(this);
    f.removeEventFilter(this);
}

bool TFrmPsEstDevFacturas::eventFilter(QObject* objeto, QEvent* evento) {
    // In the reason box Enter moves on to the grid and Esc closes the screen. Returning true ends
    // the key there, so neither the box nor the base class handles it again.
    if (objeto == ui_->cxCmbBxDiscrepancy && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            ui_->GrdFacturas->setFocus();
            return true;
        }
        if (tecla == Qt::Key_Escape) {
            done(Rejected);
            return true;
        }
    }
    return TFrmListaCaja::eventFilter(objeto, evento);
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the generated
// header is included in this file.
TFrmPsEstDevFacturas::~TFrmPsEstDevFacturas() = default;

TQvFecha& TFrmPsEstDevFacturas::QvFecha() const { return *ui_->QvFecha; }
QComboBox& TFrmPsEstDevFacturas::CmbMotivo() const { return *ui_->cxCmbBxDiscrepancy; }
TDBLista& TFrmPsEstDevFacturas::Grilla() const { return *ui_->GrdFacturas; }
QLabel& TFrmPsEstDevFacturas::Estado() const { return *ui_->LblEstado; }
QDate TFrmPsEstDevFacturas::FechaElegida() const { return PeriodoAFecha(ui_->QvFecha->Fecha()); }
datos::TClientDataSet& TFrmPsEstDevFacturas::CdsDevolucion() { return carga_.CdsDevolucion; }

QString TFrmPsEstDevFacturas::LeerCampoPorCodigo(const QVariant& codigo, const QString& columna, const QString& tabla) {
    return carga_.LeerCampoPorCodigo(codigo, columna, tabla);
}

// NotaParcial picks the dialog class. Both are run through the base pointer, and anything but
// Accepted makes Cargar give up the load.
bool TFrmPsEstDevFacturas::PedirCantidades(datos::TClientDataSet& cds) {
    std::unique_ptr<TFrmPsEstDevolucionParcial> dialogo = Diferencias().NotaParcial
                                                              ? std::make_unique<TFrmPsEstNotaParcial>(cds, this)
                                                              : std::make_unique<TFrmPsEstDevolucionParcial>(cds, this);
    return dialogo->exec() == QDialog::Accepted;
}

void TFrmPsEstDevFacturas::showEvent(QShowEvent* evento) {
    TFrmListaCaja::showEvent(evento);
    Tag = 0;
    const QDate hoy = plataforma::Hoy();
    // While mostrando_ is set FechaCambiada does nothing, so the file is opened once, by the
    // direct call below. The range is renewed too, because the screen may be shown on a later day
    // than it was built.
    mostrando_ = true;
    ui_->QvFecha->EstablecerRango(FechaAPeriodo(QDate(2000, 1, 1)), FechaAPeriodo(hoy));
    ui_->QvFecha->SetFecha(FechaAPeriodo(hoy));
    mostrando_ = false;
    ui_->QvFecha->setEnabled(!Devolucion.Dia.ModoPruebas);
    AbrirArchivoDelDia(hoy);
    TieneDevParcial = false;
    ui_->cxCmbBxDiscrepancy->setCurrentIndex(0);
    ui_->cxCmbBxDiscrepancy->setVisible(true);
    ui_->LblMotivo->setVisible(true);
    ui_->GrdFacturas->setFocus();
}

// Closes the day's file and the partial rows whichever way the screen ends. FacturaEnfocada is a
// copy and does not depend on the closed list.
void TFrmPsEstDevFacturas::done(int resultado) {
    Devolucion.Dia.Cerrar();
    carga_.CdsDevolucion.Close();
    TieneDevParcial = false;
    TFrmListaCaja::done(resultado);
}

void TFrmPsEstDevFacturas::FechaCambiada() {
    if (mostrando_)
        return;
    const QDate fecha = FechaDiaValida(FechaElegida());
    if (fecha != FechaElegida()) {
        // Back to today, which loads today's file.
        ui_->QvFecha->SetFecha(FechaAPeriodo(fecha));
        // The SetFecha above has already come back through this function with the valid date;
        // going on would open the file twice.
        return;
    }
    AbrirArchivoDelDia(fecha);
}

// Unlike FechaCambiada, this mutes the change event and opens the file itself, so the list is
// reloaded even when the corrected date is the one already shown.
void TFrmPsEstDevFacturas::CambiarFecha(int dias) {
    const QDate valida = FechaDiaValida(FechaElegida().addDays(dias));
    mostrando_ = true;
    ui_->QvFecha->SetFecha(FechaAPeriodo(valida));
    mostrando_ = false;
    AbrirArchivoDelDia(valida);
}

void TFrmPsEstDevFacturas::AbrirArchivoDelDia(const QDate& fecha) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor however the function ends, even through an exception the catch does not
    // take.
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        // A failed opening is reported and not passed on, so the status label and the grid below
        // are still brought up to date.
        Devolucion.Dia.AbrirBaseFecha(fecha, &captura_);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    ui_->LblEstado->setText(Devolucion.Dia.MensajeEstado());
    MostrarColumnas();
}

void TFrmPsEstDevFacturas::MostrarColumnas() {
    TClientDataSet& ds = Devolucion.Dia.CdsFacturas;
    TDBLista* g = ui_->GrdFacturas;
    // A set without fields has no columns to configure; the lookups below need them.
    if (ds.FieldCount() == 0)
        return;
    // Done only the first time: the grid keeps its set and columns, and later days need just the
    // sort and the repaint.
    if (g->DataSet() != &ds) {
        // Changes only the text shown in the grid; FacturaActual still reads the numeric type from
        // the field.
        ds.FieldByName(QStringLiteral("TIPO_FACTURA")).OnGetText = [](TField& campo, QString& texto, bool) {
            texto = TextoTipoFactura(campo.AsString());
        };
        ds.FieldByName(QStringLiteral("HORA")).SetDisplayFormat(QStringLiteral("hh:nn:ss"));
        g->SetDataSet(&ds);
        g->SetColumnas({ColumnaLista("NUMERO_FACTURA", "NUMERO FACTURA", 130),
                        ColumnaLista("TIPO_FACTURA", "TIPO FACTURA", 190),
                        ColumnaLista("nombrecompleto", "NOMBRE DEL CLIENTE", 220), ColumnaLista("HORA", "HORA", 80),
                        ColumnaLista("USUARIO", "CAJERO", 90), ColumnaLista("TURNO", "TURNO", 90)});
    }
    OrdenarPorNumero(ds, *g);
    g->viewport()->update();
}

// False tells the caller that the function was not handled here.
bool TFrmPsEstDevFacturas::EjecutarFuncion(qint16 funcion) {
    if (funcion == 12) {
        ElegirFactura();
        return true;
    }
    if (funcion == 14) {
        Tag = 2;
        done(Rejected);
        return true;
    }
    return false;
}

void TFrmPsEstDevFacturas::ElegirFactura() {
    try {
        // A pick that ends early leaves the screen open, so the cashier can choose another
        // document or date. A read error caught below does the same.
        if (!Devolucion.Elegir(FechaElegida()))
            return;
        ModoDevolucion = Devolucion.ModoDevolucion;
        AbonosDevolver = Devolucion.AbonosDevolver;
        TieneDevParcial = Devolucion.TieneDevParcial;
        CufeDigitado = Devolucion.CufeDigitado;
        FacturaEnfocada = Devolucion.FacturaActual();
        CargarFacturaEnCaptura();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    // Reached after a load and also after a cancelled partial dialog; the second has set Tag to 2
    // and closes the screen as Rejected.
    done(Tag == 1 ? Accepted : Rejected);
}

void TFrmPsEstDevFacturas::CargarFacturaEnCaptura() {
    Tag = 1;
    carga_.ModoDevolucion = ModoDevolucion;
    carga_.TieneDevParcial = TieneDevParcial;
    carga_.CufeDigitado = CufeDigitado;
    // The load counts reasons from 1, the box from 0: "Ajuste de precio" is at index 3 and is
    // passed as 4.
    carga_.PosicionMotivo = ui_->cxCmbBxDiscrepancy->currentIndex() + 1;
    carga_.TextoMotivo = ui_->cxCmbBxDiscrepancy->currentText();
    carga_.FechaElegida = FechaElegida();
    carga_.Factura = FacturaEnfocada;
    carga_.NombresFormaPago = DatosAlmacen.NombreFormaPago;
    // A cancelled partial dialog changes the 1 set above to 2 and leaves before the titles, so the
    // capture screen keeps the ones it had.
    if (!carga_.Cargar()) {
        Tag = 2;
        return;
    }
    captura_.EtiquetaDocumento = Diferencias().Etiqueta;
    pantalla_.MostrarDocumentoCargado(Diferencias().Etiqueta, carga_.Etiquetas.Vendedor, carga_.Etiquetas.Cliente);
}

// Only the texts, the listing, the note type and the partial dialog change; the date, pick and
// load steps are inherited.
TFrmPsEstNotaEquivalente::TFrmPsEstNotaEquivalente(TCapturaVenta& captura, TPantallaCaptura& pantalla,
                                                   QWidget* propietario)
    : TFrmPsEstDevFacturas(captura, pantalla, propietario, TDiferenciasDevolucion::NotaAjuste()) {}
