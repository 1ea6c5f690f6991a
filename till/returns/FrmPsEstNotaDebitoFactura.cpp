/*
 * Picks an invoice of a chosen day and loads it into the capture screen as a debit note. Changing
 * the date, by the box or the spin button, leads through ValidarFechaElegida to AbrirFecha, which
 * has nota_ fill the list. A double click then runs the pick: the CUFE, the invoice's lines, the
 * choice among them and the load into captura_. mostrando_ is raised while code sets the date, so
 * that the day is not opened a second time by the date box's callback.
 */
#include "till/returns/FrmPsEstNotaDebitoFactura.h"
#include "common/Formatos.h"
#include "till/einvoice/FrmPsEstCufeFactura.h"
#include "till/returns/FrmPsEstNotaDebitoFacturaDetalle.h"

#include "ui_FrmPsEstNotaDebitoFactura.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "setup/ActualizacionInicio.h"
#include "till/core/CapturaVenta.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/einvoice/LectoresTimbreFE.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>

using datos::TQvFecha;

TFrmPsEstNotaDebitoFactura::TFrmPsEstNotaDebitoFactura(TCapturaVenta& captura, QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstNotaDebitoFactura>()),
      captura_(captura) {
    ui_->setupUi(this);
    nota_.Base.Actualizar = [this](fb::Database& base) { ActualizarBaseDatos(this, base, u'C', QStringLiteral("R")); };
    // Tienda is the connection LeerCufeFactura reads from; while it is null that method returns an
    // empty CUFE, and the cashier is asked for it.
    if (DMPrincipal)
        Tienda = &DMPrincipal->IBDtbAdmin;
    ui_->cxCmbBxDiscrepancy->addItems(MotivosNotaDebito());
    ui_->cxCmbBxDiscrepancy->installEventFilter(this);

    TQvFecha& f = *ui_->QvFecha;
    f.SetEstilo(datos::fqvDiaMesAno);
    f.SetMesesQuorvi(false);
    f.SetElementoActivo(1);
    f.OnChange = [this](TQvFecha&) {
        if (mostrando_)
            return;
        QString mensaje;
        // A refused date comes back with a message and a replacement date; the box is set to the
        // replacement and that day is opened.
        const QDate fecha = ValidarFechaElegida(Fecha(), plataforma::Hoy(), mensaje);
        if (!mensaje.isEmpty()) {
            MensajeDlg(mensaje, {}, mtError, mbOK);
            const QSignalBlocker sinAviso(ui_->QvFecha);
            // OnChange is a plain callback, which QSignalBlocker does not hold back; this flag is
            // what stops SetFecha from entering the handler again.
            mostrando_ = true;
            ui_->QvFecha->SetFecha(FechaAPeriodo(fecha));
            mostrando_ = false;
        }
        AbrirFecha(fecha);
    };
    f.OnKeyDown = [this](TQvFecha&, int& tecla, Qt::KeyboardModifiers) {
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            tecla = 0;
            ui_->cxCmbBxDiscrepancy->setFocus();
        } else if (tecla == Qt::Key_Escape) {
            tecla = 0;
            reject();
        }
    };
    // The spin box serves as a pair of arrows: its value is put back to 0 after each click, so the
    // next one again gives 1 or -1. An upward click arrives as 1, is reset silently and moves the
    // date one day on.
    connect(ui_->cxSpinButton1, &QSpinBox::valueChanged, this, [this](int paso) {
        if (paso == 0)
            return;
        {
            const QSignalBlocker sinAviso(ui_->cxSpinButton1);
            ui_->cxSpinButton1->setValue(0);
        }
        CambiarFecha(paso);
    });
    datos::TDBLista* g = ui_->VstFactura;
    g->SetDataSet(&nota_.Base.CdsFacturas);
    g->installEventFilter(this);
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { VstFacturaDblClick(); });
}

TFrmPsEstNotaDebitoFactura::~TFrmPsEstNotaDebitoFactura() { nota_.Base.Cerrar(); }

TQvFecha& TFrmPsEstNotaDebitoFactura::QvFecha() const { return *ui_->QvFecha; }
QComboBox& TFrmPsEstNotaDebitoFactura::CmbBxDiscrepancy() const { return *ui_->cxCmbBxDiscrepancy; }
datos::TDBLista& TFrmPsEstNotaDebitoFactura::VstFactura() const { return *ui_->VstFactura; }
QStatusBar& TFrmPsEstNotaDebitoFactura::StatusBar() const { return *ui_->StatusBar; }

QDate TFrmPsEstNotaDebitoFactura::Fecha() const { return PeriodoAFecha(ui_->QvFecha->Fecha()); }

void TFrmPsEstNotaDebitoFactura::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

void TFrmPsEstNotaDebitoFactura::FormShow() {
    Tag = 0;
    const QDate hoy = plataforma::Hoy();
    // Setting the range and the date may call OnChange; with the flag up, today's file is opened
    // just once, by the AbrirFecha below.
    mostrando_ = true;
    ui_->QvFecha->EstablecerRango(datos::FechaMinimaQuorvi(), datos::FechaMaximaQuorvi());
    ui_->QvFecha->SetFecha(FechaAPeriodo(hoy));
    mostrando_ = false;
    // In ModoPruebas the day stays at today: both ways of changing it are disabled.
    ui_->QvFecha->setEnabled(!nota_.Base.ModoPruebas);
    ui_->cxSpinButton1->setEnabled(!nota_.Base.ModoPruebas);
    AbrirFecha(hoy);
    ui_->cxCmbBxDiscrepancy->setCurrentIndex(0);
    ui_->VstFactura->setFocus(Qt::OtherFocusReason);
}

// A failed opening is reported and not raised, so the form stays usable: the status line is still
// refreshed, and the columns are set only if the list is active.
void TFrmPsEstNotaDebitoFactura::AbrirFecha(const QDate& fecha) {
    try {
        nota_.AbrirFecha(fecha, &captura_);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    ui_->VstFactura->SetDataSet(&nota_.Base.CdsFacturas);
    std::vector<datos::TColumna> columnas = {
        datos::ColumnaDe(QStringLiteral("NUMERO_FACTURA"), QStringLiteral("FACTURA"), 140, true),
        datos::ColumnaDe(QStringLiteral("TIPO_FACTURA"), QStringLiteral("TIPO FACTURA"), 190, true),
        datos::ColumnaDe(QStringLiteral("FECHA"), QStringLiteral("FECHA"), 90, true),
        datos::ColumnaDe(QStringLiteral("HORA"), QStringLiteral("HORA"), 80, true),
        datos::ColumnaDe(QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE"), 110, true),
        datos::ColumnaDe(QStringLiteral("nombrecompleto"), QStringLiteral("NOMBRE"), 200, true),
        datos::ColumnaDe(QStringLiteral("TOTAL_NETO"), QStringLiteral("TOTAL"), 110, true),
    };
    if (nota_.Base.CdsFacturas.Active()) {
        // Changes only the text shown; the field keeps its stored code, which the handler itself
        // reads through AsString.
        nota_.Base.CdsFacturas.FieldByName(QStringLiteral("TIPO_FACTURA")).OnGetText =
            [](datos::TField& c, QString& texto, bool) { texto = TextoTipoFactura(c.AsString()); };
        nota_.Base.CdsFacturas.FieldByName(QStringLiteral("TOTAL_NETO")).SetDisplayFormat(kMascaraImporte);
        ui_->VstFactura->SetColumnas(columnas);
    }
    ui_->StatusBar->showMessage(nota_.Base.MensajeEstado());
}

// Counts from the date in the box, so -1 on 1 March gives the last day of February. If the new
// date is refused, the replacement from ValidarFechaElegida is shown and opened instead.
void TFrmPsEstNotaDebitoFactura::CambiarFecha(int dias) {
    QString mensaje;
    const QDate fecha = ValidarFechaElegida(Fecha().addDays(dias), plataforma::Hoy(), mensaje);
    if (!mensaje.isEmpty())
        MensajeDlg(mensaje, {}, mtError, mbOK);
    mostrando_ = true;
    ui_->QvFecha->SetFecha(FechaAPeriodo(fecha));
    mostrando_ = false;
    AbrirFecha(fecha);
}

// Looks up the CUFE of the list's current row by trimmed number and day number, in a short
// transaction of its own on Tienda. It needs a row to stand on, which the caller checks with
// HayFacturas; a database error goes up to the caller.
QString TFrmPsEstNotaDebitoFactura::LeerCufeFactura() {
    if (!Tienda)
        return {};
    const datos::TDataSet& f = nota_.Base.CdsFacturas;
    fb::Transaction tr(*Tienda);
    tr.StartTransaction();
    const QString cufe =
        LeerCufe(f.FieldByName(QStringLiteral("NUMERO_FACTURA")).AsString().trimmed(),
                 FechaAPeriodo(f.FieldByName(QStringLiteral("FECHA")).AsDate()), nota_.Base.XMLSend, tr);
    tr.Commit();
    return cufe;
}

// Each step can stop the pick, and until the lines are accepted it returns with Tag and the
// capture screen untouched and the form still open, so another invoice can be tried.
void TFrmPsEstNotaDebitoFactura::VstFacturaDblClick() {
    if (!nota_.HayFacturas()) {
        MensajeDlg(kMensajeNotaDebitoSinFacturas, {}, mtInformation, mbOK);
        return;
    }
    QString cufe;
    try {
        // When BuscarCufe says no, cufe stays empty and the pick goes on without one. Otherwise it
        // is looked up, then asked for, and without it the pick ends.
        if (nota_.BuscarCufe()) {
            cufe = LeerCufeFactura().trimmed();
            if (cufe.isEmpty()) {
                // PedirCufe, like ElegirLineas further down, takes the place of its dialog when
                // set.
                if (PedirCufe) {
                    cufe = PedirCufe();
                } else {
                    TFrmPsEstCufeFactura dialogo(this);
                    if (dialogo.exec() == Accepted)
                        cufe = dialogo.Cufe();
                }
                if (cufe.trimmed().isEmpty()) {
                    MensajeDlg(kMensajeNotaDebitoSinCufe, {}, mtInformation, mbOK);
                    return;
                }
            }
        }
        // Must come before the choice of lines, which works on nota_.CdsLineas itself;
        // CargarEnCaptura later takes the lines from nota_, not from the dialog.
        nota_.CargarLineas();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    bool aceptado = false;
    if (ElegirLineas) {
        aceptado = ElegirLineas(nota_.CdsLineas);
    } else {
        TFrmPsEstNotaDebitoFacturaDetalle detalle(nota_.CdsLineas, this);
        aceptado = detalle.exec() == Accepted;
    }
    if (!aceptado)
        return;
    Tag = 1;
    // Stored before the load, so that nota_ has the reason when it fills the capture. It is the
    // position in the combo, so it depends on the order of MotivosNotaDebito.
    nota_.Motivo = ui_->cxCmbBxDiscrepancy->currentIndex();
    nota_.CargarEnCaptura(captura_, cufe);
    accept();
}

// Enter leads from the date to the reason and from there to the list. Escape closes from all
// three, but only from the list does it set Tag to 2; elsewhere Tag keeps the 0 from FormShow.
bool TFrmPsEstNotaDebitoFactura::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
        if (objeto == ui_->cxCmbBxDiscrepancy) {
            if (enter) {
                ui_->VstFactura->setFocus();
                return true;
            }
            if (tecla == Qt::Key_Escape) {
                reject();
                return true;
            }
        }
        if (objeto == ui_->VstFactura && tecla == Qt::Key_Escape) {
            Tag = 2;
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
