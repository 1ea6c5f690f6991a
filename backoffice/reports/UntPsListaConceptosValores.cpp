/*
 * Edits one month of concept values in a grid over an in-memory data set, CdsValores.
 * CargarValores fills it on each show and on Enter in the date edit, and remembers the month in
 * cargada_; edits stay in memory until BtnAceptarClick writes them for that month and commits. The
 * transaction belongs to the screen that opened the dialog, so a commit or rollback here acts on
 * that screen's transaction too.
 */
#include "backoffice/reports/UntPsListaConceptosValores.h"

#include "backoffice/catalogs/UntPsCartilla.h"
#include "backoffice/reports/ConceptosGastos.h"
#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "common/UntFechasQuorvi.h"
#include "platform/Reloj.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "ui_UntPsListaConceptosValores.h"

using namespace datos;

TFrmPsListaConceptosValores::TFrmPsListaConceptosValores(TTransaccionPantalla& datos, QWidget* propietario)
    : QDialog(propietario),
      ui_(std::make_unique<Ui::TFrmPsListaConceptosValores>()),
      datos_(datos) {
    ui_->setupUi(this);
    setModal(true);
    TQvFecha* fecha = ui_->cxFecha;
    fecha->SetEstilo(fqvMesAno);
    fecha->SetMesesQuorvi(false);
    fecha->SetFecha(FechaAPeriodo(plataforma::Hoy()));
    fecha->OnKeyDown = [this](TQvFecha&, int& tecla, Qt::KeyboardModifiers) {
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Clearing the key keeps Enter for loading the month, so it does not go on to the
            // dialog, where it could press a default button.
            tecla = 0;
            CargarValores();
        }
    };

    TDBCaptura* g = ui_->GrdValores;
    g->SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgColLines | dgRowLines | dgAlwaysShowSelection);
    g->SetAppendRecord(false);
    g->SetSeleccionarTexto(true);
    g->OnKeyDown = [this](TDBCaptura&, int& tecla, Qt::KeyboardModifiers) {
        if (tecla == Qt::Key_Escape) {
            tecla = 0;
            // Deferred so that the grid leaves its own key handler before the edit is cancelled
            // and the dialog closes.
            QTimer::singleShot(0, this, &TFrmPsListaConceptosValores::BtnCancelarClick);
        }
    };
    // A key that makes no amount is refused as it is typed.
    g->OnKeyPress = [](TDBCaptura&, QChar& c) {
        // Codes below 32 pass so that control keys such as Backspace still work. The minus passes
        // too: a negative amount is refused later, as a whole text, with its own message.
        if (c.isDigit() || c == u'.' || c == u',' || c == u'-' || c.unicode() < 32)
            return;
        MensajeDlg(TReglaNumerica().vacio, {}, mtError, mbOK);
        c = QChar();
    };
    g->OnError = [](TDBCaptura& grilla, const QString& mensaje) {
        MensajeDlg(mensaje, {}, mtError, mbOK);
        // A refused text leaves the cell as it was.
        if (TField* f = grilla.SelectedField(); f && grilla.InplaceEditor())
            grilla.InplaceEditor()->setText(f->Text());
    };
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsListaConceptosValores::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &TFrmPsListaConceptosValores::BtnCancelarClick);
}

TFrmPsListaConceptosValores::~TFrmPsListaConceptosValores() {
    // The grid is a child widget and outlives the members modelo_ and CdsValores, so the links are
    // cut here, before those are destroyed.
    ui_->GrdValores->SetModelo(nullptr);
    modelo_.SetDataSet(nullptr);
}

TQvFecha* TFrmPsListaConceptosValores::CxFecha() const { return ui_->cxFecha; }
TDBCaptura* TFrmPsListaConceptosValores::GrdValores() const { return ui_->GrdValores; }
QPushButton* TFrmPsListaConceptosValores::BtnAceptar() const { return ui_->BtnAceptar; }
QPushButton* TFrmPsListaConceptosValores::BtnCancelar() const { return ui_->BtnCancelar; }

QDate TFrmPsListaConceptosValores::FechaValores() const {
    const QDate d = PeriodoAFecha(ui_->cxFecha->Fecha());
    return FechaValoresConceptos(d.year(), d.month());
}

void TFrmPsListaConceptosValores::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    CargarValores();
}

void TFrmPsListaConceptosValores::CargarValores() {
    // The grid is detached before the rows are replaced. If the read fails it stays without a
    // model, which is the case BtnAceptarClick tests for.
    ui_->GrdValores->SetModelo(nullptr);
    modelo_.SetDataSet(nullptr);
    try {
        LeerValoresConceptos(datos_.Transaccion(), FechaValores(), CdsValores);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    cargada_ = FechaValores();
    TField& valor = CdsValores.FieldByName(QStringLiteral("DEC_VALOR"));
    valor.SetDisplayFormat(kMascaraImporte);
    valor.SetEditFormat(QStringLiteral("0.00"));
    // "Valor" takes amounts of 0 or more: a refused text keeps the value.
    valor.OnSetText = [](TField& f, const QString& texto) {
        TReglaNumerica regla;
        regla.minimo = 0;
        regla.mensajeMenor = kValorNegativo;
        // Both fallbacks are the field's present text, so neither a bad number nor a negative one
        // replaces the value.
        regla.respaldoMenor = regla.respaldo = f.Text();
        // Commas count as thousands separators: "1,250.50" becomes "1250.50" and is stored as
        // 1250.50.
        const QString limpio = QString(texto).remove(u',').trimmed();
        QString mensaje, queda;
        if (!EvaluarReglaNumerica(limpio, regla, mensaje, queda))
            throw plataforma::Error(mensaje);
        f.SetAsCurrency(Moneda::DesdeDouble(limpio.toDouble()));
    };
    modelo_.SetDataSet(&CdsValores);
    modelo_.SetColumnas({ColumnaDe(QStringLiteral("MAC_DESCRIPCION"), QStringLiteral("Descripción"), 260, true),
                         ColumnaDe(QStringLiteral("DEC_VALOR"), QStringLiteral("Valor"), 130)});
    ui_->GrdValores->SetModelo(&modelo_);
    ui_->GrdValores->setFocus();
}

void TFrmPsListaConceptosValores::BtnAceptarClick() {
    TDBCaptura* g = ui_->GrdValores;
    try {
        if (g->Modelo()) {
            g->ActualizarDesdeEditor();
            // The text still in the cell editor has to reach the field first; if the cell cannot
            // be left, nothing is written and the dialog stays open.
            if (!g->SalirCelda())
                return;
        }
        if (CdsValores.Active() && (CdsValores.State() == dsEdit || CdsValores.State() == dsInsert))
            CdsValores.Post();
        // Uses the loaded month, not the one in the date edit. With March loaded and the edit
        // moved to April without Enter, the amounts are still written to March.
        if (CdsValores.Active())
            GrabarValoresConceptos(datos_.Transaccion(), cargada_, CdsValores);
        datos_.Confirmar();
    } catch (const plataforma::Error& e) {
        datos_.Deshacer();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return;
    }
    accept();
}

void TFrmPsListaConceptosValores::BtnCancelarClick() {
    // Only the row being edited needs cancelling; nothing reaches the database before "Aceptar",
    // so there is no rollback.
    if (CdsValores.Active() && (CdsValores.State() == dsEdit || CdsValores.State() == dsInsert))
        CdsValores.Cancel();
    reject();
}
