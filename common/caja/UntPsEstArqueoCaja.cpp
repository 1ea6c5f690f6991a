/*
 * Shows the cash audit and carries what the cashier types into arqueo_, which does the arithmetic
 * and the saving. The first show opens the audit and fills the labels and edits; after that,
 * leaving a denomination edit stores its count, while the grid works directly on the audit's own
 * dataset. The keyboard leads down the eleven edits into the grid and along its rows, and
 * advancing on the last row confirms. Each way out passes through done, which closes the audit.
 */
#include "common/caja/UntPsEstArqueoCaja.h"

#include "common/Formatos.h"
#include "ui_UntPsEstArqueoCaja.h"

#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "common/ModeloDataSet.h"
#include "platform/Error.h"
#include "platform/TeclasVirtuales.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// The differences column in red; a difference of zero is no error and keeps
// the grid's colour.
class TDelegadoDiferencia : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const override {
        // The base call fills opcion->text, so it has to come first. The test compares displayed
        // text, so whatever the cell shows as zero keeps its colour.
        QStyledItemDelegate::initStyleOption(opcion, indice);
        if (opcion->text.trimmed() != FormatearImporte(Moneda()))
            opcion->palette.setColor(QPalette::Text, Qt::red);
    }
};

}  // namespace

TFrmPsEstArqueoCaja::TFrmPsEstArqueoCaja(fb::Database& db, fb::Transaction& tr, QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsEstArqueoCaja>()),
      arqueo_(db, tr),
      modelo_(std::make_unique<datos::TModeloDataSet>()) {
    ui_->setupUi(this);
    // Counts are whole and unsigned, up to twelve digits. An empty edit is also accepted;
    // SalirDenominacion gives it its meaning.
    auto* soloDigitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,12}")), this);
    for (int p = 1; p <= kDenominaciones; ++p) {
        QLineEdit* edit = EditDenominacion(p);
        edit->setValidator(soloDigitos);
        // The filter sees the keys before the edit does, which lets Up, Down and the audit's keys
        // move between fields.
        edit->installEventFilter(this);
    }
    ui_->EdtDen11->clear();

    modelo_->SetDataSet(&arqueo_.CdsArqueo);
    modelo_->SetColumnas({
        {.FieldName = QStringLiteral("NOMBRE"),
         .Titulo = QStringLiteral("MODALIDAD DE PAGO"),
         .Ancho = 150,
         .ReadOnly = true},
        {.FieldName = QStringLiteral("ENCAJA"), .Titulo = QStringLiteral("EN CAJA"), .Ancho = 100, .ReadOnly = true},
        {.FieldName = QStringLiteral("CAJASINBASE"),
         .Titulo = QStringLiteral("CAJA SIN BASE"),
         .Ancho = 100,
         .ReadOnly = true},
        {.FieldName = QStringLiteral("ARQUEO"), .Titulo = QStringLiteral("ARQUEO"), .Ancho = 100},
        {.FieldName = QStringLiteral("DIFERENCIA"),
         .Titulo = QStringLiteral("DIFERENCIA"),
         .Ancho = 100,
         .ReadOnly = true},
    });
    datos::TDBCaptura* grid = ui_->DbgArqueo;
    grid->SetModelo(modelo_.get());
    grid->SetOptions(datos::dgEditing | datos::dgAlwaysShowEditor | datos::dgTitles | datos::dgColLines |
                     datos::dgRowLines | datos::dgAlwaysShowSelection);
    grid->SetAppendRecord(false);
    // A cell is entered with its amount selected, so that the counted amount
    // typed replaces it: after "0.00" a digit would be a third decimal, which
    // the key check refuses.
    grid->SetSeleccionarTexto(true);
    // Column 4, counted from 0, is DIFERENCIA in the list above, so a column added before it
    // shifts this index. The delegate is parented to the grid because a view does not take
    // ownership of its delegate.
    grid->setItemDelegateForColumn(4, new TDelegadoDiferencia(grid));
    grid->OnKeyDown = [this](datos::TDBCaptura&, int& tecla, Qt::KeyboardModifiers mods) { TeclaGrid(tecla, mods); };
    grid->OnKeyPress = [this](datos::TDBCaptura& g, QChar& c) {
        // The minus sign is decided by the row's expected amount alone and returns before the
        // numeric check.
        if (c == u'-') {
            if (!arqueo_.AceptaNegativo())
                c = QChar();
            return;
        }
        // The check receives the place where the character will land and how much text it
        // replaces. With "0.00" fully selected that is position 0 and length 4, so the digit
        // counts as a replacement; without a selection selectionStart is -1 and the cursor
        // position is used.
        if (QLineEdit* editor = g.InplaceEditor(); editor && c != u'\b')
            ValidarTeclaNumerica(
                editor->text(), c,
                qint16(editor->selectionStart() < 0 ? editor->cursorPosition() : editor->selectionStart()),
                qint16(editor->selectedText().size()), 14, 2);
    };
    connect(modelo_.get(), &datos::TModeloDataSet::agregadosCambiados, this, &TFrmPsEstArqueoCaja::MostrarTotales);
    connect(modelo_.get(), &datos::TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, QString(), mtError, mbOK); });
}

// Defined here because the unique_ptr to the Ui class needs the complete type, which
// ui_UntPsEstArqueoCaja.h supplies.
TFrmPsEstArqueoCaja::~TFrmPsEstArqueoCaja() = default;

QLineEdit* TFrmPsEstArqueoCaja::EditDenominacion(int posicion) const {
    // Finds the edit by object name, so the names EdtDen1 to EdtDen11 in the form must match the
    // positions of kDenominaciones; callers use the result without testing it for null.
    return findChild<QLineEdit*>(QStringLiteral("EdtDen%1").arg(posicion));
}

datos::TDBCaptura* TFrmPsEstArqueoCaja::Grid() const { return ui_->DbgArqueo; }

void TFrmPsEstArqueoCaja::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // A dialog gets a show event each time it reappears. Running FormShow again would call Abrir,
    // which clears the counts.
    if (!abierto_) {
        abierto_ = true;
        FormShow();
    }
}

void TFrmPsEstArqueoCaja::FormShow() {
    // Tag stays 0 unless Confirmar saves the audit and sets it to 1.
    Tag = 0;
    try {
        arqueo_.Abrir();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        // The rejection waits for the event loop, since closing from here would happen in the
        // middle of the show event. It still passes through done, and so through Cerrar.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    ui_->LblCajero->setText(arqueo_.NombreCajero);
    ui_->LblCaja->setText(arqueo_.NombreCaja);
    ui_->LblTurno->setText(arqueo_.NombreTurno);
    ui_->LblFecha->setText(arqueo_.TextoFecha());
    ui_->LblHoraInicio->setText(arqueo_.TextoHoraInicio());
    ui_->LblHoraFinal->setText(arqueo_.TextoHoraFinal());
    ui_->LblBase->setText(arqueo_.TextoBase());
    for (int p = 1; p <= kDenominaciones; ++p) {
        const Moneda cantidad = arqueo_.Cantidad(p);
        // A zero in position 11 is shown as an empty edit, which SalirDenominacion reads back as
        // zero; the other positions show their zero.
        EditDenominacion(p)->setText(p == kDenominaciones && cantidad == Moneda() ? QString() : cantidad.ATexto());
        findChild<QLabel*>(QStringLiteral("LblValor%1").arg(p))
            ->setText(QStringLiteral("$") + FormatearImporte(arqueo_.Valor(p)));
    }
    MostrarTotales();
    ui_->EdtDen1->setFocus();
    ui_->EdtDen1->selectAll();
}

// accept, reject and the window's close button all end here, so Cerrar needs no call elsewhere in
// the form.
void TFrmPsEstArqueoCaja::done(int resultado) {
    arqueo_.Cerrar();
    QDialog::done(resultado);
}

bool TFrmPsEstArqueoCaja::EsTecla(const TTeclaArqueo& tecla, QKeyEvent* evento) const {
    // Key code 0 means the function has no key and matches nothing. The modifier must match
    // exactly: a key set as Enter with combinacion 0 does not answer to Ctrl+Enter, whose code is
    // 1.
    return tecla.tecla != 0 && plataforma::TeclaVirtualDe(*evento) == tecla.tecla &&
           plataforma::CombinacionTecla(evento->modifiers()) == tecla.combinacion;
}

void TFrmPsEstArqueoCaja::keyPressEvent(QKeyEvent* evento) {
    // Tested before Esc and Enter are swallowed below, so Esc still closes the dialog when it is
    // the configured closing key.
    if (EsTecla(arqueo_.TeclaCerrar, evento)) {
        reject();
        return;
    }
    // Enter and Esc do not end the dialog by themselves.
    if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(evento);
}

bool TFrmPsEstArqueoCaja::eventFilter(QObject* objeto, QEvent* evento) {
    auto* edit = qobject_cast<QLineEdit*>(objeto);
    int posicion = 0;
    for (int p = 1; edit && p <= kDenominaciones; ++p)
        if (EditDenominacion(p) == edit)
            posicion = p;
    // Position 0 means the object is none of the denomination edits.
    if (posicion == 0)
        return QDialog::eventFilter(objeto, evento);
    // Covers leaving by mouse or Tab. The event then goes on to the edit, which needs it for its
    // own focus handling.
    if (evento->type() == QEvent::FocusOut) {
        SalirDenominacion(posicion);
    } else if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (EsTecla(arqueo_.TeclaCerrar, tecla)) {
            reject();
            return true;
        }
        const bool avanzar = EsTecla(arqueo_.TeclaAvanzar, tecla) || tecla->key() == Qt::Key_Down;
        if (avanzar || tecla->key() == Qt::Key_Up) {
            // Up on position 1 stays on the same edit and causes no focus change, so the count is
            // stored here explicitly. On a real move FocusOut stores the same value a second time,
            // with the same result.
            SalirDenominacion(posicion);
            if (avanzar && posicion == kDenominaciones) {
                ui_->DbgArqueo->setFocus();
                arqueo_.CdsArqueo.First();
            } else {
                QLineEdit* destino = EditDenominacion(avanzar ? posicion + 1 : qMax(1, posicion - 1));
                destino->setFocus();
                destino->selectAll();
            }
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// Turns the edit's text into a count and refreshes what depends on it. Typing 3 in position 1
// stores a count of 3, and its label shows 50000 x 3 = 150000.
void TFrmPsEstArqueoCaja::SalirDenominacion(int posicion) {
    QLineEdit* edit = EditDenominacion(posicion);
    // Positions 1 to 10 show an explicit 0 when left empty; position 11 may stay blank and counts
    // as zero.
    if (edit->text().trimmed().isEmpty() && posicion < kDenominaciones)
        edit->setText(QStringLiteral("0"));
    const QString texto = edit->text().trimmed();
    arqueo_.FijarCantidad(posicion, texto.isEmpty() ? Moneda() : Moneda(texto));
    findChild<QLabel*>(QStringLiteral("LblValor%1").arg(posicion))
        ->setText(QStringLiteral("$") + FormatearImporte(arqueo_.Valor(posicion)));
    MostrarTotales();
}

void TFrmPsEstArqueoCaja::MostrarTotales() {
    ui_->LblTotalBilletes->setText(FormatearImporte(arqueo_.TotalBilletes()));
    ui_->LblTotalMonedas->setText(FormatearImporte(arqueo_.TotalMonedas()));
    ui_->LblTotalEfectivo->setText(arqueo_.TextoTotalEfectivo());
    // The totals above come from the counts alone; those below are dataset aggregates and need it
    // open.
    if (!arqueo_.CdsArqueo.Active())
        return;
    ui_->LblTotalEncaja->setText(FormatearImporte(arqueo_.Total(QStringLiteral("TOTAL_ENCAJA"))));
    ui_->LblTotalArqueo->setText(FormatearImporte(arqueo_.Total(QStringLiteral("TOTAL_ARQUEO"))));
    ui_->LblTotalDiferencia->setText(FormatearImporte(arqueo_.Total(QStringLiteral("TOTAL_DIFERENCIA"))));
    ui_->LblTotalSinBase->setText(FormatearImporte(arqueo_.Total(QStringLiteral("TOTAL_SINBASE"))));
}

// Setting tecla to 0 marks the key as handled, so the grid does not act on it as well. tecla
// arrives as a Qt code and is converted before comparing it with the configured virtual-key codes.
void TFrmPsEstArqueoCaja::TeclaGrid(int& tecla, Qt::KeyboardModifiers mods) {
    datos::TDBCaptura* grid = ui_->DbgArqueo;
    datos::TClientDataSet& cds = arqueo_.CdsArqueo;
    auto es = [&](const TTeclaArqueo& t) {
        return t.tecla != 0 && plataforma::TeclaVirtual(tecla, mods) == t.tecla &&
               plataforma::CombinacionTecla(mods) == t.combinacion;
    };
    // Evaluated before any post or move, so the choice between confirming and advancing rests on
    // the row where the key was pressed. An empty grid has no last row, and no field is read from
    // it.
    const bool enUltima =
        !cds.IsEmpty() && cds.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger() == arqueo_.UltimaModalidad();
    if (es(arqueo_.TeclaCerrar)) {
        tecla = 0;
        reject();
    } else if (es(arqueo_.TeclaCopiar)) {
        tecla = 0;
        // Pending editor text goes to the dataset first, so that it cannot land on top of the
        // copied amount later; the editor is then shown again for the same cell.
        grid->ActualizarDesdeEditor();
        arqueo_.CopiarEnCaja();
        grid->MostrarEditor();
    } else if (es(arqueo_.TeclaAvanzar)) {
        tecla = 0;
        grid->ActualizarDesdeEditor();
        // A row that was not edited has nothing to post.
        if (cds.State() == datos::dsEdit)
            cds.Post();
        if (enUltima)
            Confirmar();
        else
            grid->MoverFilas(1);
    } else if (tecla == Qt::Key_Up && !cds.IsEmpty() &&
               cds.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger() == 1) {
        // Mirrors Down on position 11: from means 1, cash, focus returns to the last denomination
        // edit.
        tecla = 0;
        ui_->EdtDen11->setFocus();
        ui_->EdtDen11->selectAll();
    } else if (tecla == Qt::Key_Down && enUltima) {
        tecla = 0;  // no row is added at the end
    }
}

void TFrmPsEstArqueoCaja::Confirmar() {
    try {
        // False means the cashier answered No to the differences question. Nothing was saved, and
        // the dialog stays open with its counts for correction, as it does after an error.
        if (!arqueo_.Confirmar())
            return;
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), QString(), mtError, mbOK);
        return;
    }
    Tag = 1;
    accept();
}
