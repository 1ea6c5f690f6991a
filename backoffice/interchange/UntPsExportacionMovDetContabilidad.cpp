/*
 * Builds the detailed accounting entry of a period into a grid and, on request, posts it online.
 * The constructor opens the parameter dialog, whose acceptance runs Construir; that leaves the
 * entry in asiento_ and the accepted parameters in parametros_ and anio_, which BtnEnLineaClick
 * reads later. FormActivate rereads the online settings and decides whether the posting panel can
 * be used. While a post runs, publicando_ blocks a second one and makes closeEvent ask for a stop,
 * with the real close left to the end of the run.
 */
#include "backoffice/interchange/UntPsExportacionMovDetContabilidad.h"

#include "backoffice/core/UntPsInicio.h"
#include "backoffice/interchange/GrupoFormatos.h"
#include "backoffice/interchange/UntPsParamTrasferencia.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The wait cursor for as long as it lives, let go while a box is shown.
class CursorEspera {
public:
    // Qt keeps override cursors on an application-wide stack, so each construction must be matched
    // by exactly one destruction; a copy would pop twice.
    CursorEspera() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QGuiApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// Takes one wait cursor off the stack while the box is open and puts one back afterwards, so a
// CursorEspera around the call still finds its own entry to pop. With no override cursor set, the
// stack is left alone.
void Mensaje(const QString& texto, int tipo) {
    const bool espera = QGuiApplication::overrideCursor() != nullptr;
    if (espera)
        QGuiApplication::restoreOverrideCursor();
    MensajeDlg(texto, {}, tipo, mbOK);
    if (espera)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

}  // namespace

TFrmPsExportacionMovDetContabilidad::TFrmPsExportacionMovDetContabilidad(QWidget* padre)
    : TFrmExportaciones(padre),
      vstExportacion_(NuevaVista(QStringLiteral("VstExportacion"))),
      pnlMsjEnLinea_(new QFrame(this)),
      btnEnLinea_(new QPushButton(QStringLiteral("En Linea"), pnlMsjEnLinea_)),
      lblMsjEnLinea_(new QLabel(QStringLiteral("Verificando:"), pnlMsjEnLinea_)) {
    setWindowTitle(QStringLiteral("Exportación Detallada de  Contabilidad"));
    ArchivoOmision = QStringLiteral("ContaDetallada.TXT");
    PermitirElegirColumnas = true;
    FormCreate();
    GbFormat()->SetMaximoDecimales(kMaximoDecimalesContables);

    pnlMsjEnLinea_->setObjectName(QStringLiteral("PnlMsjEnLinea"));
    btnEnLinea_->setObjectName(QStringLiteral("BtnEnLinea"));
    btnEnLinea_->setMinimumSize(100, 30);
    btnEnLinea_->setAutoDefault(false);
    lblMsjEnLinea_->setObjectName(QStringLiteral("LblMsjEnLinea"));
    lblMsjEnLinea_->setWordWrap(true);
    lblMsjEnLinea_->setMinimumWidth(260);
    auto* lyt = new QVBoxLayout(pnlMsjEnLinea_);
    lyt->addWidget(btnEnLinea_, 0, Qt::AlignLeft);
    lyt->addWidget(lblMsjEnLinea_);
    lyt->addStretch(1);
    LytOpciones()->addWidget(pnlMsjEnLinea_);
    lblMsjEnLinea_->hide();
    pnlMsjEnLinea_->hide();
    pnlMsjEnLinea_->setEnabled(false);
    connect(btnEnLinea_, &QPushButton::clicked, this, &TFrmPsExportacionMovDetContabilidad::BtnEnLineaClick);

    // The rows come from asiento_ rather than from a query, so the data set's fields are created
    // by hand before columns refer to them.
    TAsientoDetallado::CrearCampos(QryTransferencias);
    SetColumnas(ColumnasAsientoDetallado(), {}, vstExportacion_);
    SetVistaExportada(vstExportacion_);

    bool aplicaNiif = false;
    AbrirParametros([this, &aplicaNiif] {
        fb::Transaction& tr = Transaccion().Transaccion();
        fb::Query q(tr.DB(), tr, QStringLiteral("SELECT FIRST 1 IDENTIFICACION, APLICA_NIIF FROM ALMACEN"));
        q.ExecQuery();
        // With no row in ALMACEN, asiento_ keeps its default and aplicaNiif stays false; otherwise
        // only "S", once trimmed, turns it on.
        if (!q.Eof()) {
            asiento_ = TAsientoDetallado(q.FieldByName(QStringLiteral("IDENTIFICACION")).AsString());
            aplicaNiif = q.FieldByName(QStringLiteral("APLICA_NIIF")).AsString().trimmed() == u"S";
        }
        TFrmPsParamTrasferenciaMovDetContabilidad d(
            aplicaNiif, [this](const TParametrosDetallado& p) { return Construir(p); }, FrmPsInicio);
        d.exec();
        return d.Resultado();
    });
}

TFrmPsExportacionMovDetContabilidad::~TFrmPsExportacionMovDetContabilidad() = default;

// Returns false on failure, leaving parametros_ and anio_ as they were; the messages of the build
// are shown either way.
bool TFrmPsExportacionMovDetContabilidad::Construir(const TParametrosDetallado& p) {
    TFuenteAsientoBD fuente(Transaccion().Transaccion());
    TResultadoDetallado r;
    {
        // The scope ends the wait cursor before the message boxes below open.
        CursorEspera espera;
        r = asiento_.Construir(p, fuente);
    }
    for (const QString& m : r.Mensajes)
        MensajeDlg(m, {}, mtInformation, mbOK);
    if (r.Fallo) {
        // Rows of an earlier build must not stay in the grid after a failed one.
        QryTransferencias.EmptyDataSet();
        return false;
    }
    asiento_.LlenarFilas(QryTransferencias);
    AjustarColumnas();
    parametros_ = p;
    // The year comes from the first day alone: a period starting 2023-12-15 is posted under 2023.
    anio_ = p.Inicial.year();
    return true;
}

// ---- Activation --------------------------------------------------------------------------------

bool TFrmPsExportacionMovDetContabilidad::event(QEvent* evento) {
    if (evento->type() == QEvent::WindowActivate)
        FormActivate();
    return TFrmExportaciones::event(evento);
}

void TFrmPsExportacionMovDetContabilidad::showEvent(QShowEvent* evento) {
    TFrmExportaciones::showEvent(evento);
    // An MDI child hears of its activation from its area.
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()); ventana && !activacionConectada_) {
        if (QMdiArea* area = ventana->mdiArea()) {
            connect(area, &QMdiArea::subWindowActivated, this, [this, ventana](QMdiSubWindow* activa) {
                if (activa == ventana)
                    FormActivate();
            });
            // Keeps repeated shows from connecting twice; it stays false while there is no area,
            // so a later show tries again.
            activacionConectada_ = true;
        }
    }
    FormActivate();
}

void TFrmPsExportacionMovDetContabilidad::FormActivate() {
    try {
        std::unique_ptr<fb::Transaction> tr = DMGlobal().NuevaTransaccion(fb::Transaction::Modo::SoloLectura);
        configuracion_ = LeerConfiguracionEnLinea(*tr);
    } catch (const plataforma::Error&) {
        // Read again at the next activation.
        configuracion_ = {};
    }
    const bool disponible = configuracion_.Disponible();
    pnlMsjEnLinea_->setVisible(disponible);
    pnlMsjEnLinea_->setEnabled(disponible);
    // An activation in the middle of a post must not enable the button again.
    btnEnLinea_->setEnabled(disponible && !publicando_);
}

// ---- The posting ---------------------------------------------------------------------------------

void TFrmPsExportacionMovDetContabilidad::BtnEnLineaClick() {
    if (publicando_)
        return;
    // The settings may have changed since the last activation, so they are read again just before
    // use.
    FormActivate();
    if (!configuracion_.Disponible())
        return;
    // Changed settings make a new connection; the same ones keep its cookies.
    if (!publicacion_ || publicacion_->Configuracion() != configuracion_)
        publicacion_ = std::make_unique<TPublicacionEnLinea>(configuracion_, ajustes_);
    publicando_ = true;
    detener_ = false;
    btnEnLinea_->setEnabled(false);
    BtBtnAceptar()->setEnabled(false);
    lblMsjEnLinea_->show();
    TEventosEnLinea eventos;
    eventos.Progreso = [this](const QString& texto) {
        lblMsjEnLinea_->setText(texto);
        // repaint draws the step at once instead of waiting for the event loop.
        lblMsjEnLinea_->repaint();
    };
    eventos.Aviso = [](const QString& texto) { Mensaje(texto, mtWarning); };
    eventos.Detener = [this] { return detener_; };
    {
        CursorEspera espera;
        try {
            // asiento_ is passed by address, so it must stay unchanged until this returns.
            publicacion_->Ejecutar({&asiento_, anio_, parametros_.Centro, parametros_.CuentaBancaria}, eventos);
        } catch (const plataforma::Error& e) {
            Mensaje(e.Mensaje(), mtError);
        }
    }
    // Cleared before FormActivate, which would otherwise leave the button disabled, and before the
    // deferred close, which closeEvent would otherwise refuse again.
    publicando_ = false;
    BtBtnAceptar()->setEnabled(true);
    FormActivate();
    if (cerrarAlTerminar_)
        BtBtnCancelarClick();
}

void TFrmPsExportacionMovDetContabilidad::closeEvent(QCloseEvent* evento) {
    if (publicando_) {
        // The request under way ends first (its time-out bounds it).
        detener_ = true;
        // BtnEnLineaClick reads this once Ejecutar has returned and closes the screen then.
        cerrarAlTerminar_ = true;
        evento->ignore();
        return;
    }
    TFrmExportaciones::closeEvent(evento);
}
