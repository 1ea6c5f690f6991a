/*
 * Spreads the amount of one payment mode over several items in a grid. The rows live in
 * distribucion_.CdsPrincipal, and only their value can be typed; leaving a cell with a value opens
 * the details dialog, whose entity and number are then passed to distribucion_. The grid's
 * callbacks post the edit, recalculate Saldo and refresh the labels, in that order, before
 * anything is decided from the balance. abierto_ marks an opened distribution, and listo_ marks
 * the shorter time in which cell events count.
 */
#include "till/tender/FrmPsEstDatosAdicionalesPrincipal.h"

#include "ui_FrmPsEstDatosAdicionalesPrincipal.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/ModeloDataSet.h"
#include "platform/Error.h"
#include "platform/TeclasVirtuales.h"
#include "till/core/ControlesCaja.h"
#include "till/tender/FrmPsEstDatosAdicionales.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

// Without a details dialog from the caller it creates its own, parented to this one and destroyed
// with it; one passed in is not deleted here.
TFrmPsEstDatosAdicionalesPrincipal::TFrmPsEstDatosAdicionalesPrincipal(TFrmPsEstDatosAdicionales* detalles,
                                                                       QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstDatosAdicionalesPrincipal>()),
      modelo_(std::make_unique<datos::TModeloDataSet>()),
      detalles_(detalles ? detalles : new TFrmPsEstDatosAdicionales(this)) {
    ui_->setupUi(this);
    modelo_->SetDataSet(&distribucion_.CdsPrincipal);
    datos::TDBCaptura* grid = ui_->DbgPrincipal;
    grid->SetModelo(modelo_.get());
    grid->SetOptions(datos::dgEditing | datos::dgAlwaysShowEditor | datos::dgTitles | datos::dgColLines |
                     datos::dgRowLines | datos::dgAlwaysShowSelection);
    grid->SetSeleccionarTexto(true);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->OnCellEnter = [this](datos::TDBCaptura&, QPoint) {
        if (!listo_)
            return;
        distribucion_.EntrarCelda();
        MostrarSaldo();
    };
    grid->OnCellExit = [this](datos::TDBCaptura& g, QPoint, bool& aceptar) { SalirCelda(g, aceptar); };
    grid->OnKeyDown = [this](datos::TDBCaptura& g, int& tecla, Qt::KeyboardModifiers mods) {
        TeclaAbajo(g, tecla, mods);
    };
    grid->OnKeyUp = [this](datos::TDBCaptura& g, int& tecla, Qt::KeyboardModifiers mods) {
        TeclaArriba(g, tecla, mods);
    };
    grid->OnKeyPress = FiltrarTeclaImporte;
    connect(modelo_.get(), &datos::TModeloDataSet::agregadosCambiados, this,
            &TFrmPsEstDatosAdicionalesPrincipal::MostrarSaldo);
    connect(modelo_.get(), &datos::TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, QString(), mtError, mbOK); });
}

TFrmPsEstDatosAdicionalesPrincipal::~TFrmPsEstDatosAdicionalesPrincipal() {
    // The grid lets go of the model before the model goes.
    ui_->DbgPrincipal->SetModelo(nullptr);
}

datos::TDBCaptura* TFrmPsEstDatosAdicionalesPrincipal::Grid() const { return ui_->DbgPrincipal; }

void TFrmPsEstDatosAdicionalesPrincipal::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!abierto_)
        FormShow();
}

void TFrmPsEstDatosAdicionalesPrincipal::FormShow() {
    Tag = 0;
    listo_ = false;
    // distribucion_ gets its inputs before it is asked for the title, height and column headings.
    distribucion_.Modalidad = Modalidad;
    distribucion_.ValorModalidad = ValorModalidad;
    distribucion_.DetallesPago = DetallesPago;
    setWindowTitle(distribucion_.Titulo());
    setFixedHeight(distribucion_.Alto());
    auto columna = [](const char* campo, const QString& titulo, int ancho, bool soloLectura) {
        datos::TColumna c;
        c.FieldName = QString::fromLatin1(campo);
        c.Titulo = titulo;
        c.Ancho = ancho;
        c.ReadOnly = soloLectura;
        return c;
    };
    modelo_->SetColumnas({
        columna("ITEM", QStringLiteral("#"), 28, true),
        columna("VALOR", QStringLiteral(" "), 110, false),
        columna("NUMERO_TARJETA", distribucion_.TituloNumero(), 130, true),
        columna("ENTIDAD", distribucion_.TituloEntidad(), 160, true),
    });
    try {
        distribucion_.Abrir();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        // Deferred until the show event is over; abierto_ is still false, so done() writes
        // nothing.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    abierto_ = true;
    ui_->LblADistribuir->setText(FormatFloat(QStringLiteral("$0,.00"), ValorModalidad.ADouble()));
    MostrarSaldo();
    // The grid enters its cell once the window is active, so its editor shows
    // with the text selected.
    QTimer::singleShot(0, this, [this] {
        if (!abierto_)
            return;
        datos::TDBCaptura* grid = ui_->DbgPrincipal;
        // Dropping the focus first makes setFocus a real change even if the grid already had it.
        // listo_ goes up last, so cell events caused by these steps do not open the details
        // dialog.
        grid->clearFocus();
        grid->setFocus(Qt::OtherFocusReason);
        if (QLineEdit* editor = grid->InplaceEditor(); editor && editor->isVisible())
            editor->selectAll();
        listo_ = true;
    });
}

void TFrmPsEstDatosAdicionalesPrincipal::CalcularSaldo() {
    distribucion_.CalcularSaldo();
    MostrarSaldo();
}

void TFrmPsEstDatosAdicionalesPrincipal::MostrarSaldo() {
    const datos::TAggregate& total = distribucion_.CdsPrincipal.AggregateByName(QStringLiteral("TOTAL"));
    ui_->LblDistribuido->setText(FormatFloat(QStringLiteral("$0,.00"), total.AsFloat()));
    ui_->LblSaldo->setText(FormatearImporte(distribucion_.Saldo));
}

// Moves the text of the cell editor into its row and posts it, so that the sums and checks count
// the last figure typed. A row that is in neither edit nor insert state is not posted again.
void TFrmPsEstDatosAdicionalesPrincipal::PostearEdicion() {
    datos::TDBCaptura* grid = ui_->DbgPrincipal;
    grid->ActualizarDesdeEditor();
    if (distribucion_.CdsPrincipal.State() == datos::dsEdit || distribucion_.CdsPrincipal.State() == datos::dsInsert)
        distribucion_.CdsPrincipal.Post();
}

// Leaving is always allowed; the value decides what follows. With ValorModalidad 100, a row of 60
// leaves Saldo 40, opens the details for that item and lets the grid add a row. Leaving that next
// row at 0 keeps Saldo at 40 and turns adding off, so empty rows do not pile up.
void TFrmPsEstDatosAdicionalesPrincipal::SalirCelda(datos::TDBCaptura& grid, bool& aceptar) {
    aceptar = true;
    if (!listo_)
        return;
    PostearEdicion();
    CalcularSaldo();
    grid.SetAppendRecord(true);
    if (distribucion_.ValorActual() != Moneda()) {
        TFrmPsEstDatosAdicionales& d = *detalles_;
        d.Modalidad = Modalidad;
        d.Item = distribucion_.ItemActual();
        d.Titular = Titular;
        d.Teclas = Teclas;
        d.Transaccion = Transaccion;
        d.DetallesPago = DetallesPago;
        d.NombreAlmacen = NombreAlmacen;
        d.NombreEntidadElegida.clear();
        d.NumeroElegido.clear();
        d.exec();
        // Tag of the details dialog is not consulted: whatever entity and number it left are
        // passed on, and both are empty if it failed to open.
        distribucion_.AsignarDetalle(d.NombreEntidadElegida, d.NumeroElegido);
        MostrarSaldo();
    } else if (distribucion_.Saldo != Moneda()) {
        grid.SetAppendRecord(false);
    }
}

void TFrmPsEstDatosAdicionalesPrincipal::TeclaAbajo(datos::TDBCaptura& grid, int& tecla, Qt::KeyboardModifiers mods) {
    if (tecla == Qt::Key_Delete) {
        tecla = 0;
        if (distribucion_.CdsPrincipal.IsEmpty())
            return;
        if (MensajeDlg(kPreguntaEliminarLinea, QString(), mtConfirmation, mbYes | mbNo) != mrYes)
            return;
        // The editor is hidden first, so no text stays open for a row that is being removed.
        grid.OcultarEditor();
        distribucion_.EliminarLinea();
        // The grid always has a row to type in.
        if (distribucion_.CdsPrincipal.IsEmpty()) {
            distribucion_.CdsPrincipal.Append();
            distribucion_.CdsPrincipal.Post();
        }
        MostrarSaldo();
        grid.EntrarCelda();
        return;
    }
    qint16 codigo = 0;
    if (!TeclaFuncion(mods, plataforma::TeclaVirtual(tecla, mods), codigo))
        return;
    if (codigo == 15) {
        tecla = 0;
        PostearEdicion();
        // ValorCompleto runs after the post and the new Saldo, and the labels are refreshed once,
        // when it is done.
        distribucion_.CalcularSaldo();
        distribucion_.ValorCompleto();
        MostrarSaldo();
        grid.MostrarEditor();
    } else if (codigo == 12) {
        PostearEdicion();
        CalcularSaldo();
        // While the distribution cannot be accepted, tecla keeps its value and is left to the
        // grid.
        if (distribucion_.PuedeAceptar()) {
            tecla = 0;
            Tag = 1;
            accept();
        }
    }
}

void TFrmPsEstDatosAdicionalesPrincipal::TeclaArriba(datos::TDBCaptura& grid, int& tecla, Qt::KeyboardModifiers mods) {
    qint16 codigo = 0;
    if (!TeclaFuncion(mods, plataforma::TeclaVirtual(tecla, mods), codigo) || codigo != 14)
        return;
    PostearEdicion();
    CalcularSaldo();
    // Closing is allowed with an amount still to distribute but not with too much: ValorModalidad
    // 100 against rows of 70 and 50 gives Saldo -20, so the message appears and the first row is
    // entered again.
    if (distribucion_.Saldo >= Moneda()) {
        reject();
        return;
    }
    MensajeDlg(kMensajeSobreDistribucion, QString(), mtInformation, mbOK);
    distribucion_.CdsPrincipal.First();
    grid.EntrarCelda();
}

void TFrmPsEstDatosAdicionalesPrincipal::keyPressEvent(QKeyEvent* evento) {
    // Esc and Enter end the dialog only through the bindings.
    if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(evento);
}

// Writes the details after accept() and reject() alike, since Tag is not looked at; function 14
// therefore closes without discarding the rows. listo_ drops before the last post, so a cell exit
// during closing does not open the details dialog. A false result or an error is reported, and the
// dialog still closes.
void TFrmPsEstDatosAdicionalesPrincipal::done(int resultado) {
    if (abierto_) {
        abierto_ = false;
        listo_ = false;
        try {
            PostearEdicion();
            if (!distribucion_.EscribirDetalles())
                MensajeDlg(kMensajeSobreDistribucion, QString(), mtInformation, mbOK);
        } catch (const plataforma::Error& e) {
            MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        }
    }
    QDialog::done(resultado);
}
