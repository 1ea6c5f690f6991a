/*
 * Lists the inventory documents of a date range in a grid and prints the current one again after a
 * confirmation. The base query screen supplies the dates, the button and the transaction; this
 * class fills documentos_ from them, and modelo_ presents that dataset to the grid. Double-click
 * and Enter both end in Reimprimir, which reads number and date back from the dataset row behind
 * the current index. An event filter carries the keyboard path between the fields.
 */
#include "backoffice/inventory/UntPsReimprimir.h"

#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/inventory/AuditoriasInventario.h"
#include "backoffice/inventory/CapturaInventario.h"
#include "common/FncQuorvi.h"
#include "printing/ImpresionDocumentos.h"
#include "ui_UntPsReimprimir.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

TFrmPsReimprimir::TFrmPsReimprimir()
    : TFrmConsultaBase(kTituloReimpresion),
      ui_(std::make_unique<Ui::TFrmPsReimprimir>()) {
    setObjectName(QStringLiteral("TFrmPsReimprimir"));
    // Only a hidden holder for the generated form; adding PnlDocumentos to the base's layout moves
    // that panel out of it.
    partes_ = new QWidget(this);
    partes_->hide();
    ui_->setupUi(partes_);
    PnlContenido()->layout()->addWidget(ui_->PnlDocumentos);
    // Any range is asked: one that ends before it starts finds nothing.
    SetComprobacionFechas(false);
    TGrillaConsulta* g = ui_->GrdDocumentos;
    modelo_.SetColumnas({ColumnaConsulta("DOCUMENTO", "DOCUMENTO", true, "Información general"),
                         ColumnaConsulta("FECHA", "FECHA", true, "Información general"),
                         ColumnaConsulta("VALOR_TOTAL", "VALOR TOTAL", true, "Información general")});
    // A group row reads from its first colon on: the value alone.
    modelo_.TextoGrupo = [](const QString&, const QString& texto) { return texto; };
    PrepararDocumentosReimpresion(documentos_);
    modelo_.SetDataSet(&documentos_);
    g->SetModelo(&modelo_);
    connect(g, &QAbstractItemView::doubleClicked, this, [this] { Reimprimir(); });
    // The dates stay in view after a query (after the base folds them): the
    // next range is asked from the same small window.
    connect(CxBtnConsultar(), &QPushButton::clicked, this, [this] {
        // Qt calls slots in the order they were connected, so this one, connected after the base
        // constructor has run, can undo the folding.
        MostrarPanel(true);
        if (Consultado())
            ui_->GrdDocumentos->setFocus();
    });
    g->installEventFilter(this);
    for (QDateEdit* fecha : {CxFechaInicio(), CxFechaFinal()}) {
        fecha->installEventFilter(this);
        // A key may reach the date field or the line edit inside it, so both are watched.
        if (QLineEdit* e = fecha->findChild<QLineEdit*>())
            e->installEventFilter(this);
    }
}

TFrmPsReimprimir::~TFrmPsReimprimir() {
    // The grid outlives the members, so it drops the model before the model and its dataset are
    // destroyed.
    ui_->GrdDocumentos->setModel(nullptr);
    modelo_.SetDataSet(nullptr);
}

TGrillaConsulta* TFrmPsReimprimir::GrdDocumentos() const { return ui_->GrdDocumentos; }
TGrillaConsulta* TFrmPsReimprimir::GrillaActiva() const { return ui_->GrdDocumentos; }

void TFrmPsReimprimir::EjecutarConsultas(fb::Transaction& tr) {
    LeerDocumentosReimpresion(tr, CxFechaInicio()->date(), CxFechaFinal()->date(), documentos_);
}

void TFrmPsReimprimir::DespuesDeConsultar() {
    ui_->GrdDocumentos->AjustarColumnas();
    ui_->GrdDocumentos->setFocus();
    // With a current row, Enter prints at once; an empty result has no row to select.
    if (modelo_.rowCount() > 0)
        ui_->GrdDocumentos->setCurrentIndex(modelo_.index(0, 0));
}

bool TFrmPsReimprimir::Reimprimir() {
    const int fila = modelo_.FilaDatos(ui_->GrdDocumentos->currentIndex());
    // A negative row means no document stands behind the current index, so nothing is asked.
    if (fila < 0)
        return false;
    const QString documento =
        documentos_.ValorVisible(fila, documentos_.IndiceCampo(QStringLiteral("DOCUMENTO"))).toString();
    const QDate fecha = documentos_.ValorVisible(fila, documentos_.IndiceCampo(QStringLiteral("FECHA"))).toDate();
    // Closing the question counts as a refusal, since only mrYes goes on.
    if (MensajeDlg(PreguntaReimpresion(documento), {}, mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    try {
        TCursorEspera espera;
        impresion::ImprimirDocumentoInventario(documento, CodigoAlmacen(), fecha);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return false;
    }
    return true;
}

bool TFrmPsReimprimir::eventFilter(QObject* objeto, QEvent* evento) {
    // The type is tested before the cast because only a key press is a QKeyEvent. Returning true
    // consumes Enter, so the widget does not act on it as well.
    if (evento->type() == QEvent::KeyPress && EsEnter(static_cast<QKeyEvent*>(evento)->key())) {
        auto enFecha = [objeto](QDateEdit* f) { return objeto == f || objeto == f->findChild<QLineEdit*>(); };
        if (enFecha(CxFechaInicio())) {
            CxFechaFinal()->setFocus();
            return true;
        }
        if (enFecha(CxFechaFinal())) {
            // Only moves the focus; the query waits for the button to be pressed.
            CxBtnConsultar()->setFocus();
            return true;
        }
        if (objeto == ui_->GrdDocumentos) {
            Reimprimir();
            return true;
        }
    }
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape &&
        qobject_cast<QLineEdit*>(objeto)) {
        Cerrar();
        return true;
    }
    return TFrmConsultaBase::eventFilter(objeto, evento);
}

void TFrmPsReimprimir::showEvent(QShowEvent* evento) {
    TFrmConsultaBase::showEvent(evento);
    if (mostrado_)
        return;
    // Set before the window is shown again below, so a nested show event returns early. That
    // second show is needed because changing window flags can hide a window.
    mostrado_ = true;
    // Over the other screens, as the tool it is.
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        ventana->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        ventana->show();
    }
    CxFechaInicio()->setFocus();
}
