/*
 * Runs the held-invoices dialog, which behaves according to the value Modo has when it is shown.
 * showEvent arranges the name box and the list for that mode, EjecutarFuncion turns function 12
 * into the matching operation, and the operations do their work through espera_ and leave through
 * done. Tag goes back to 0 on each showing, so the caller reads it after the dialog closes and
 * before showing it again. The dialog is reused, which is why done empties the name box and closes
 * the list.
 */
#include "till/documents/FrmPsEstDocEnEspera.h"

#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "platform/Error.h"
#include "till/core/CapturaVenta.h"
#include "till/core/TeclasFuncion.h"
#include "till/core/UntPsEstDMPrincipal.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmPsEstDocEnEspera.h"

#include <QKeyEvent>
#include <QLineEdit>

TFrmPsEstDocEnEspera* FrmPsEstDocEnEspera = nullptr;

namespace {

void Error(const QString& mensaje) { MensajeDlg(mensaje, QStringLiteral("Error"), mtError, mbOK); }
void Informar(const QString& mensaje) { MensajeDlg(mensaje, kTituloCaja, mtInformation, mbOK); }
bool Confirmar(const QString& mensaje) {
    return MensajeDlg(mensaje, QStringLiteral("Confirmación"), mtConfirmation, mbYes | mbNo) == mrYes;
}

}  // namespace

TFrmPsEstDocEnEspera::TFrmPsEstDocEnEspera(TCapturaVenta& captura, QWidget* padre)
    : TFrmListaCaja(padre),
      ui_(std::make_unique<Ui::TFrmPsEstDocEnEspera>()),
      captura_(captura),
      espera_(RegRutas.Tipo) {
    FrmPsEstDocEnEspera = this;
    ui_->setupUi(this);
    datos::TDBLista* g = ui_->DbtFacturaEnEspera;
    // The list is opened just for binding the grid and its columns, then closed below. Until
    // something loads it again CdsLista is inactive, a state the recall and delete methods test
    // for.
    espera_.HayFacturasEnEspera();
    g->SetDataSet(&espera_.CdsLista);
    g->SetColumnas({ColumnaLista("NUMERO_ESPERA", "NUMEROS DE FACTURA EN ESPERA", 360),
                    ColumnaLista("ALMACEN", "ALMACEN", 0, false), ColumnaLista("NUMERO_FACTURA", "NUMERO", 0, false)});
    espera_.CerrarLista();
    // A double click takes the same route as the confirm key, so in "Eliminar" it leaves the
    // screen rather than deleting the row.
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { EjecutarFuncion(12); });
    PrevisualizarTeclas(g);
    Carga.MantenerCliente = [] { return Confirmar(kPreguntaClienteEspera); };
}

TFrmPsEstDocEnEspera::~TFrmPsEstDocEnEspera() {
    // Only the instance the global points to clears it; destroying an older one must not wipe the
    // pointer to a newer one.
    if (FrmPsEstDocEnEspera == this)
        FrmPsEstDocEnEspera = nullptr;
}

bool TFrmPsEstDocEnEspera::HayFacturasEnEspera() { return espera_.HayFacturasEnEspera(); }

void TFrmPsEstDocEnEspera::showEvent(QShowEvent* evento) {
    TFrmListaCaja::showEvent(evento);
    setWindowTitle(QStringLiteral("Facturas en espera"));
    ui_->LblNombre->setText(QStringLiteral("Número de espera"));
    // Reset before the modes are tested: after a "Reasignar" showing, a leftover true would keep
    // filtering keys while a name is typed in "Enviar".
    codigoCaja_ = false;
    Tag = 0;
    const bool nombre = Modo == QLatin1String("Enviar") || Modo == QLatin1String("Reasignar");
    ui_->PnlNombre->setVisible(nombre);
    ui_->PnlNombre->setEnabled(nombre);
    ui_->DbtFacturaEnEspera->setEnabled(!nombre);
    ui_->DbtFacturaEnEspera->CancelarBusqueda();
    // GuardarEnEspera checks the name against this list, so it is loaded here. For "Traer" and
    // "Eliminar" this method loads nothing, and done closed the list last time, so the caller has
    // to run HayFacturasEnEspera first.
    if (Modo == QLatin1String("Enviar"))
        HayFacturasEnEspera();
    if (Modo == QLatin1String("Eliminar"))
        setWindowTitle(QStringLiteral("Clic ") + NombreTeclaFuncion(19) +
                       QStringLiteral(" para eliminar las facturas"));
    if (Modo == QLatin1String("Reasignar")) {
        codigoCaja_ = true;
        setWindowTitle(QStringLiteral("Indique el código de la caja a transferir"));
        ui_->LblNombre->setText(QStringLiteral("Código de la caja"));
    }
    if (nombre)
        ui_->EdtNombre->setFocus();
    else
        ui_->DbtFacturaEnEspera->setFocus();
}

bool TFrmPsEstDocEnEspera::EjecutarFuncion(qint16 funcion) {
    const bool enNombre = Modo == QLatin1String("Enviar") || Modo == QLatin1String("Reasignar");
    switch (funcion) {
    case 12:
        if (Modo == QLatin1String("Enviar"))
            GuardarEnEspera();
        else if (Modo == QLatin1String("Reasignar"))
            ReasignarFacturas();
        else if (Modo == QLatin1String("Traer"))
            RecuperarEnEspera();
        else if (Modo == QLatin1String("Eliminar"))
            done(Accepted);
        return true;
    case 14: done(Rejected); return true;
    case 19:
        // In the modes with a name box the list is disabled, so the delete function is reported as
        // not handled.
        if (enNombre)
            return false;
        EliminarEnEspera();
        return true;
    default: return false;
    }
}

bool TFrmPsEstDocEnEspera::eventFilter(QObject* objeto, QEvent* evento) {
    if (TFrmListaCaja::eventFilter(objeto, evento))
        return true;
    // A till's code: digits only, through the numeric edits' filter.
    if (codigoCaja_ && objeto == ui_->EdtNombre && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const QString texto = tecla->text();
        // Keys without a single printable character, such as the arrows or Backspace, skip the
        // check and reach the edit.
        if (texto.size() == 1 && texto.at(0).isPrint()) {
            QLineEdit* e = ui_->EdtNombre;
            QChar c = texto.at(0);
            // The position passed is where the new character would land: the start of the
            // selection if there is one, else the cursor. With "34" selected in "12345" it passes
            // 2 and length 2; with the cursor at the end and no selection, 5 and 0. A rejected key
            // comes back as a null c and is swallowed.
            ValidarTeclaNumerica(e->text(), c, qint16(e->hasSelectedText() ? e->selectionStart() : e->cursorPosition()),
                                 qint16(e->selectedText().size()), 14, 2);
            if (c.isNull())
                return true;
        }
    }
    return false;
}

void TFrmPsEstDocEnEspera::GuardarEnEspera() {
    const QString nombre = ui_->EdtNombre->text().trimmed();
    if (nombre.isEmpty()) {
        Error(kMensajeNombreVacio);
        return;
    }
    const QString numero = TFacturasEnEspera::NumeroEspera(nombre);
    if (espera_.ExisteEnLista(numero)) {
        Error(kMensajeNombreExiste + ui_->EdtNombre->text());
        return;
    }
    QString error;
    // A failed save closes the dialog with Tag still 0, whereas an empty or repeated name above
    // leaves it open for another try.
    if (espera_.GuardarEnEspera(captura_, Almacen, numero, error)) {
        Tag = 1;
        done(Accepted);
        return;
    }
    MensajeDlg(kMensajeErrorGuardar + error + u')', QStringLiteral("Error"), mtError, mbOK);
    done(Rejected);
}

void TFrmPsEstDocEnEspera::RecuperarEnEspera() {
    if (!espera_.CdsLista.Active() || espera_.CdsLista.IsEmpty()) {
        Error(kMensajeSinEspera);
        return;
    }
    captura_.UltimoConsecutivoLinea = 0;
    try {
        // Only Recuperada closes the dialog; the other results and a plataforma::Error leave it
        // open with Tag 0, so another invoice can be chosen.
        switch (espera_.RecuperarEnEspera(captura_, Carga)) {
        case TResultadoEspera::Recuperada:
            Tag = 1;
            done(Accepted);
            return;
        case TResultadoEspera::YaLlamada: Informar(kMensajeYaLlamada); return;
        case TResultadoEspera::SinSeleccion: Error(kMensajeSinEspera); return;
        }
    } catch (const plataforma::Error& e) {
        Error(e.Mensaje());
    }
}

void TFrmPsEstDocEnEspera::EliminarEnEspera() {
    if (!espera_.CdsLista.Active() || espera_.CdsLista.IsEmpty())
        return;
    if (!Confirmar(kPreguntaEliminarEspera))
        return;
    try {
        espera_.EliminarEnEspera();
    } catch (const plataforma::Error& e) {
        Error(e.Mensaje());
    }
}

void TFrmPsEstDocEnEspera::ReasignarFacturas() {
    const QString texto = ui_->EdtNombre->text();
    try {
        const qint32 caja = CadenaAEntero(texto);
        // The till is looked up before anything moves, so invoices are not handed to a code that
        // does not exist.
        if (!espera_.ExisteCaja(caja)) {
            ui_->EdtNombre->setFocus();
            Informar(kMensajeCajaNoExiste);
            return;
        }
        espera_.ReasignarCaja(CadenaAEntero(RegRutas.Caja), caja);
    } catch (const plataforma::Error& e) {
        Error(e.Mensaje());
        return;
    }
    Informar(kMensajeReasignadas + texto + u')');
    Tag = 1;
    done(Accepted);
}

void TFrmPsEstDocEnEspera::done(int resultado) {
    // Functions 12 and 14 both end here, so in this mode Tag becomes 1 whichever was pressed. The
    // question comes up only while the open list still has rows; refusing it returns before the
    // cleanup, leaving the list loaded.
    if (Modo == QLatin1String("Eliminar")) {
        Tag = 1;
        if (espera_.CdsLista.Active() && !espera_.CdsLista.IsEmpty() && !Confirmar(kPreguntaSalirEliminar)) {
            Tag = 0;
            return;
        }
    }
    ui_->EdtNombre->clear();
    espera_.CerrarLista();
    TFrmListaCaja::done(resultado);
}
