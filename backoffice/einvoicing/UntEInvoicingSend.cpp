/*
 * Shows the pending electronic documents on three pages and lets the user tick rows. The page
 * number is the common key: the same index picks the data set, its model, its grid, its popup and
 * its pair of buttons. The constructor wires these first and fills the data sets last, in one
 * read-only transaction that stays open until the window closes. Ticks, made cell by cell or for a
 * whole page, change only the O_SEND field of the in-memory lists. Both labels act through
 * eventFilter and end in Cerrar.
 */
#include "backoffice/einvoicing/UntEInvoicingSend.h"

#include "backoffice/einvoicing/DocumentosElectronicos.h"
#include "backoffice/reports/GrillaConsulta.h"
#include "common/EstilosEtiqueta.h"
#include "common/FncQuorvi.h"
#include "platform/Reloj.h"
#include "till/einvoice/ConfiguracionFE.h"
#include "ui_UntEInvoicingSend.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>

using namespace fel;

TFrmEInvoicingSend::TFrmEInvoicingSend() : QWidget(nullptr), ui_(std::make_unique<Ui::TFrmEInvoicingSend>()) {
    setObjectName(QStringLiteral("TFrmEInvoicingSend"));
    auto& u = *ui_;
    u.setupUi(this);
    datos::EstiloEtiquetaTitulo(this, u.LblTitulo);
    datos::EstiloEtiquetaAceptar(this, u.cxLblOk);
    datos::EstiloEtiquetaCancelar(this, u.cxLblCancel);
    u.LblTitulo->setText(QStringLiteral(" Envío de documentos electrónicos"));
    // The labels get their clicks from eventFilter, so without these two filters neither would
    // react.
    u.cxLblOk->installEventFilter(this);
    u.cxLblCancel->installEventFilter(this);
    u.PgcPendientes->setCurrentIndex(kPaginaSinEnviar);

    for (int p = 0; p < 3; ++p) {
        TModeloConsulta& m = modelos_[size_t(p)];
        // A reference to a member, so the EditarCelda lambda can keep it after this pass of the
        // loop ends.
        datos::TClientDataSet& ds = listas_[size_t(p)];
        TColumnaConsulta enviar = ColumnaConsulta("O_SEND", "Enviar");
        enviar.Casilla = true;
        enviar.Editable = true;
        m.SetColumnas({enviar, ColumnaConsulta("FCD_DOCUMENTO", "Documento"), ColumnaConsulta("FCD_FECHA", "Fecha"),
                       ColumnaConsulta("O_TIME", "Fecha y hora de emisión"),
                       ColumnaConsulta("TIEMPO", "Tiempo transcurrido"), ColumnaConsulta("IDENTIDAD", "Identidad"),
                       ColumnaConsulta("NOMBRE", "Nombre del cliente")});
        m.EditarCelda = [&ds](int fila, const QString& campo, const QVariant& valor) {
            if (campo != u"O_SEND" || fila < 0 || !ds.Active())
                return false;
            // Grid rows count from 0 and records from 1, so row 0 is record 1.
            ds.SetRecNo(fila + 1);
            ds.Edit();
            // Any non-zero value is stored as 1: a check state of 2 (Qt::Checked) becomes 1, and 0
            // stays 0.
            ds.FieldByName(QStringLiteral("O_SEND")).SetAsInteger(valor.toInt() ? 1 : 0);
            ds.Post();
            return true;
        };
        m.SetDataSet(&ds);
        TGrillaConsulta* g = Grilla(p);
        g->SetModelo(&m);
        QMenu* popup = new QMenu(this);
        popup->addAction(QStringLiteral("Marcar todo"), this, [this, p] { Marcar(p, true); });
        popup->addAction(QStringLiteral("Desmarcar todo"), this, [this, p] { Marcar(p, false); });
        popups_[size_t(p)] = popup;
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this,
                [popup, g](const QPoint& punto) { popup->popup(g->viewport()->mapToGlobal(punto)); });
        connect(BtnMarcar(p), &QPushButton::clicked, this, [this, p] { Marcar(p, true); });
        connect(BtnDesmarcar(p), &QPushButton::clicked, this, [this, p] { Marcar(p, false); });
        // One button of each pair is visible at a time; the page starts by offering to mark.
        BtnDesmarcar(p)->hide();
    }

    // An error is shown and the window still opens. If page 1 fails, page 0 keeps its rows and
    // page 2 is not read.
    try {
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal(), fb::Transaction::Modo::SoloLectura);
        fb::Transaction& tr = datos_->Transaccion();
        if (ProveedorActivo(FechaAPeriodo(plataforma::Hoy()), tr) == -1) {
            MensajeDlg(kSinProveedorActivo, {}, mtWarning, mbOK);
            u.cxLblOk->hide();
        } else {
            for (int p = 0; p < 3; ++p)
                LeerDocumentosPendientes(tr, kClases[size_t(p)], listas_[size_t(p)]);
        }
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    for (int p = 0; p < 3; ++p)
        Grilla(p)->AjustarColumnas();
}

// The members, models included, are destroyed before the QWidget base deletes the child grids, so
// each grid must let go of its model first.
TFrmEInvoicingSend::~TFrmEInvoicingSend() {
    for (int p = 0; p < 3; ++p) {
        Grilla(p)->setModel(nullptr);
        modelos_[size_t(p)].SetDataSet(nullptr);
    }
}

TGrillaConsulta* TFrmEInvoicingSend::Grilla(int pagina) const {
    return pagina == kPaginaSinEnviar ? ui_->GrdSinEnviar : pagina == kPaginaLote ? ui_->GrdLote : ui_->GrdContingencia;
}

QPushButton* TFrmEInvoicingSend::BtnMarcar(int pagina) const {
    return pagina == kPaginaSinEnviar ? ui_->BtnMarcarSinEnviar
           : pagina == kPaginaLote    ? ui_->BtnMarcarLote
                                      : ui_->BtnMarcarContingencia;
}

QPushButton* TFrmEInvoicingSend::BtnDesmarcar(int pagina) const {
    return pagina == kPaginaSinEnviar ? ui_->BtnDesmarcarSinEnviar
           : pagina == kPaginaLote    ? ui_->BtnDesmarcarLote
                                      : ui_->BtnDesmarcarContingencia;
}

// The buttons follow the last bulk action, not the single ticks: Marcar(0, true) hides the mark
// button of page 0 and shows its clear button.
void TFrmEInvoicingSend::Marcar(int pagina, bool marcar) {
    MarcarEnvio(listas_[size_t(pagina)], marcar);
    BtnMarcar(pagina)->setVisible(!marcar);
    BtnDesmarcar(pagina)->setVisible(marcar);
}

// The window closes whichever answer is given.
void TFrmEInvoicingSend::cxLblOkClick() {
    if (MensajeDlg(kConfirmarEnvio, {}, mtConfirmation, mbYes | mbNo) == mrYes)
        MensajeDlg(kEnvioDesdeCaja, {}, mtInformation, mbOK);
    Cerrar();
}

void TFrmEInvoicingSend::cxLblCancelClick() { Cerrar(); }

// Inside the MDI area the frame is what must close, or it would stay open and empty; the frame
// then closes this widget.
void TFrmEInvoicingSend::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

// The flag makes the release happen once, even if the widget is closed again before it is
// destroyed.
void TFrmEInvoicingSend::closeEvent(QCloseEvent* evento) {
    if (!cerrada_) {
        cerrada_ = true;
        datos_.reset();
    }
    QWidget::closeEvent(evento);
}

bool TFrmEInvoicingSend::eventFilter(QObject* objeto, QEvent* evento) {
    // The type is tested before the cast, since only mouse events may be read as QMouseEvent.
    // Returning true below keeps the handled release from the label itself.
    if (evento->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        if (objeto == ui_->cxLblOk) {
            cxLblOkClick();
            return true;
        }
        if (objeto == ui_->cxLblCancel) {
            cxLblCancelClick();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
