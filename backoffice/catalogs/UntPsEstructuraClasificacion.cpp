/*
 * Edits the levels of the classification code structure in a data-entry grid, holding the work in
 * a screen transaction until it is accepted. The constructor opens the table and wires the grid,
 * and the first show decides whether editing is allowed. Accepting posts the pending row, drops
 * trailing levels without digits and commits; cancelling rolls back, and both finish in Cerrar.
 * Zero-delay timers move messages, closing and focus changes out of the handler that asks for
 * them.
 */
#include "backoffice/catalogs/UntPsEstructuraClasificacion.h"

#include "backoffice/core/EstilosGridQt.h"
#include "backoffice/core/MenuPrincipal.h"
#include "common/DBCaptura.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsEstructuraClasificacion.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {

const QString kDigitos = QStringLiteral("NUMERO_DIGITOS");

}  // namespace

TFrmPsEstructuraClasificacion::TFrmPsEstructuraClasificacion(QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmPsEstructuraClasificacion>()) {
    ui_->setupUi(this);
    setWindowTitle(QStringLiteral("Estructutra clasificación"));
    connect(ui_->cxBtnAceptar, &QPushButton::clicked, this, &TFrmPsEstructuraClasificacion::cxBtnAceptarClick);
    connect(ui_->cxBtnCancelar, &QPushButton::clicked, this, &TFrmPsEstructuraClasificacion::cxBtnCancelarClick);
    datos::TDBCaptura* g = Grilla();
    try {
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
        tabla_ = &datos_->Tabla(TTablaGlobal::Estructura);
        // The order by NIVEL also serves cxBtnAceptarClick, which relies on Last() landing on the
        // highest level.
        tabla_->SetIndexFieldNames(QStringLiteral("NIVEL"));
        tabla_->Open();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        // The close waits for the event loop because the widget is still under construction here.
        QTimer::singleShot(0, this, &TFrmPsEstructuraClasificacion::Cerrar);
        return;
    }
    modelo_.SetDataSet(tabla_);
    datos::TColumna nivel;
    nivel.FieldName = QStringLiteral("NIVEL");
    nivel.Titulo = QStringLiteral("NIVEL");
    nivel.ReadOnly = true;
    nivel.Ancho = 80;
    datos::TColumna digitos;
    digitos.FieldName = kDigitos;
    digitos.Titulo = QStringLiteral("DIGITOS");
    digitos.Ancho = 120;
    modelo_.SetColumnas({nivel, digitos});
    g->SetModelo(&modelo_);
    g->SetOptions(datos::dgEditing | datos::dgAlwaysShowEditor | datos::dgTitles | datos::dgColLines |
                  datos::dgRowLines | datos::dgColumnResize);
    AplicarHojaEstilos(g, QStringLiteral("cxEstiloTablaMaestro"));
    // Digits only.
    g->installEventFilter(this);
    // A refused row reaches the grid from more than one step of the same key:
    // its message is shown once, after the key.
    g->OnError = [this](datos::TDBCaptura&, const QString& mensaje) {
        // Only the first error of a burst starts the timer; a later one just replaces the text, so
        // two errors in one key give one message, the second. The exchange empties the text before
        // the dialog opens, so an error raised meanwhile can start a new timer.
        if (errorPendiente_.isEmpty())
            QTimer::singleShot(0, this, [this] { MensajeDlg(std::exchange(errorPendiente_, {}), {}, mtError, mbOK); });
        errorPendiente_ = mensaje;
    };
    g->OnKeyPress = [](datos::TDBCaptura&, QChar& c) {
        // isDigit also accepts digits of other scripts, hence the bound of 128. Backspace and
        // Enter pass; anything else becomes the null character.
        if (c != u'\b' && c != u'\r' && !(c.isDigit() && c.unicode() < 128))
            c = QChar();
    };
    g->OnKeyDown = [this](datos::TDBCaptura&, int& tecla, Qt::KeyboardModifiers) {
        if (tecla == Qt::Key_Escape) {
            tecla = 0;
            QTimer::singleShot(0, this, &TFrmPsEstructuraClasificacion::Cerrar);
        }
    };
}

// modelo_ is a member and dies before the child grid does, so the grid must release it first.
TFrmPsEstructuraClasificacion::~TFrmPsEstructuraClasificacion() { Grilla()->SetModelo(nullptr); }

datos::TDBCaptura* TFrmPsEstructuraClasificacion::Grilla() const { return ui_->GrdEstructura; }
QPushButton* TFrmPsEstructuraClasificacion::CxBtnAceptar() const { return ui_->cxBtnAceptar; }
QPushButton* TFrmPsEstructuraClasificacion::CxBtnCancelar() const { return ui_->cxBtnCancelar; }

void TFrmPsEstructuraClasificacion::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (mostrado_ || !tabla_)
        return;
    mostrado_ = true;
    // Starting from true makes a failed query count as if products existed: the structure stays
    // locked.
    bool conProductos = true;
    try {
        conProductos = HayProductos(datos_->Transaccion());
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
    if (conProductos) {
        Grilla()->setEnabled(false);
        ui_->cxBtnAceptar->setEnabled(false);
        return;
    }
    Grilla()->setFocus(Qt::OtherFocusReason);
}

bool TFrmPsEstructuraClasificacion::eventFilter(QObject* objeto, QEvent* evento) {
    // The focus that comes with the window's activation does not enter the
    // grid's editor (which starts an empty structure with level 1): it is
    // given again as a plain focus.
    if (objeto == Grilla() && evento->type() == QEvent::FocusIn && !Grilla()->EditorVisible())
        QTimer::singleShot(0, Grilla(), [g = Grilla()] {
            // Focus or editor may have changed before the timer ran, so both are tested again.
            // Focus is cleared first because setFocus does nothing on a widget that already has
            // it.
            if (g->hasFocus() && !g->EditorVisible()) {
                g->clearFocus();
                g->setFocus(Qt::OtherFocusReason);
            }
        });
    return QWidget::eventFilter(objeto, evento);
}

void TFrmPsEstructuraClasificacion::cxBtnAceptarClick() {
    if (!tabla_ || !ui_->cxBtnAceptar->isEnabled())
        return;
    try {
        // The text still in the editor goes into the row first, so that the State and Modified
        // tests below see it.
        Grilla()->ActualizarDesdeEditor();
        // Only a changed row is written: the database refuses any write of a
        // level that has classifications.
        if (tabla_->State() == datos::dsEdit || tabla_->State() == datos::dsInsert) {
            if (!tabla_->Modified())
                tabla_->Cancel();
            else if (!tabla_->Grabar())
                return;
        }
        // The grid writes a level as soon as it adds it: levels left without
        // digits at the end are no levels.
        for (tabla_->Last(); !tabla_->IsEmpty() && tabla_->FieldByName(kDigitos).IsNull(); tabla_->Last())
            tabla_->Delete();
        // By now the last level has digits or the table is empty. With digits 2, 3, null, null the
        // last two rows are gone, while a null followed by a level with digits stays.
        datos_->Confirmar();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return;
    }
    Cerrar();
}

void TFrmPsEstructuraClasificacion::cxBtnCancelarClick() {
    // datos_ is null when the constructor could not create the transaction. A failed rollback is
    // shown, but the form still closes.
    if (datos_)
        try {
            datos_->Deshacer();
        } catch (const plataforma::Error& e) {
            MostrarError(e);
        }
    Cerrar();
}

void TFrmPsEstructuraClasificacion::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}
