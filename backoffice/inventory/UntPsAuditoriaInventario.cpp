/*
 * Shows an audit trail as a read-only grid whose popup can preview or print it. The base widget
 * builds the grid and the popup, and its two subclasses hand Cargar their own reader and columns
 * from their constructors. Cargar fills filas_ in a short transaction, puts modelo_ over it and
 * gives that to the grid, which the preview and print handlers later take their content from. Two
 * constructor flags decide whether Escape closes the screen and whether the popup items need rows.
 */
#include "backoffice/inventory/UntPsAuditoriaInventario.h"

#include "backoffice/core/PreviewBackroom.h"
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/inventory/AuditoriasInventario.h"
#include "common/FncQuorvi.h"
#include "printing/ImpresionGrilla.h"
#include "printing/UntExportarGrilla.h"
#include "ui_UntPsAuditoriaInventario.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>

TFrmPsAuditoriaInventario::TFrmPsAuditoriaInventario(const QString& titulo, bool conEscape, bool itemsConFilas)
    : ui_(std::make_unique<Ui::TFrmPsAuditoriaInventario>()),
      conEscape_(conEscape),
      itemsConFilas_(itemsConFilas) {
    ui_->setupUi(this);
    setWindowTitle(titulo);
    // Closing deletes the widget, so it has to be created on the heap and must not be used once it
    // has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    TGrillaConsulta* g = ui_->ViewAuditoria;
    g->setWordWrap(true);
    g->installEventFilter(this);
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PumAuditoria"));
    mnuVistaPrevia_ =
        popup_->addAction(QStringLiteral("Vista previa"), this, &TFrmPsAuditoriaInventario::MnuVistaPreviaClick);
    mnuImprimir_ = popup_->addAction(QStringLiteral("Imprimir"), this, &TFrmPsAuditoriaInventario::MnuImprimirClick);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this,
            [this, g](const QPoint& p) { popup_->popup(g->viewport()->mapToGlobal(p)); });
}

// modelo_ and filas_ are members and die before the grid, a child widget that QWidget's destructor
// deletes. Detaching them here keeps the grid from reaching a destroyed model.
TFrmPsAuditoriaInventario::~TFrmPsAuditoriaInventario() {
    ui_->ViewAuditoria->setModel(nullptr);
    modelo_.SetDataSet(nullptr);
}

TGrillaConsulta* TFrmPsAuditoriaInventario::ViewAuditoria() const { return ui_->ViewAuditoria; }

void TFrmPsAuditoriaInventario::Cargar(const std::function<void(fb::Transaction&, datos::TClientDataSet&)>& leer,
                                       const std::vector<TColumnaConsulta>& columnas) {
    try {
        // The transaction lasts only for this block, while the rows stay in filas_. After a failed
        // read the method still goes on, so the grid gets its columns and the popup items their
        // state.
        TTransaccionPantalla datos(DMGlobal(), fb::Transaction::Modo::SoloLectura);
        leer(datos.Transaccion(), filas_);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    modelo_.SetColumnas(columnas);
    modelo_.SetDataSet(&filas_);
    ui_->ViewAuditoria->SetModelo(&modelo_);
    ui_->ViewAuditoria->AjustarColumnas();
    // With itemsConFilas_ true and an open but empty filas_, this is false || (true && false), so
    // both items are disabled. With itemsConFilas_ false the first term is already true and the
    // items stay enabled without rows.
    const bool habilitados = !itemsConFilas_ || (filas_.Active() && !filas_.IsEmpty());
    mnuVistaPrevia_->setEnabled(habilitados);
    mnuImprimir_->setEnabled(habilitados);
}

QString TFrmPsAuditoriaInventario::TituloImpresion() const { return DMGlobal().EncabezadoEmpresa(true); }

void TFrmPsAuditoriaInventario::MnuVistaPreviaClick() {
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The wait cursor covers just the building of the pages and is taken off before the
        // preview opens.
        auto paginas = impresion::PaginasDeModelo(OrigenDeGrilla(ui_->ViewAuditoria), TituloImpresion());
        QApplication::restoreOverrideCursor();
        vista_ = PreviewInformesBackroom().Show(paginas, {}, this);
    } catch (const plataforma::Error& e) {
        QApplication::restoreOverrideCursor();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmPsAuditoriaInventario::MnuImprimirClick() {
    try {
        impresion::TImpresora& impresora = impresion::Impresora();
        if (!impresora.MostrarAjustes(this))
            return;
        impresion::ImprimirModelo(impresora, OrigenDeGrilla(ui_->ViewAuditoria), TituloImpresion());
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

void TFrmPsAuditoriaInventario::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

bool TFrmPsAuditoriaInventario::eventFilter(QObject* objeto, QEvent* evento) {
    // The filter sees the key before the grid does. Returning true stops it there, so the grid
    // does not also act on Escape.
    if (conEscape_ && objeto == ui_->ViewAuditoria && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
        Cerrar();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

// ---- The two audits ------------------------------------------------------------------------------

namespace {

// A column that no view shows.
TColumnaConsulta Oculta(const char* campo) {
    TColumnaConsulta c = ColumnaConsulta(campo, campo, false);
    c.Personalizable = false;
    return c;
}

}  // namespace

TFrmPsAuditoriaDocInventario::TFrmPsAuditoriaDocInventario()
    : TFrmPsAuditoriaInventario(kTituloAuditoriaDocumentos, true, true) {
    setObjectName(QStringLiteral("TFrmPsAuditoriaDocInventario"));
    // Titles and field names cross here: the title FECHA shows FECHA_SISTEMA and USUARIO shows
    // NOMBRE, while the fields really called FECHA and USUARIO are among the hidden ones.
    Cargar(&LeerAuditoriaDocumentos,
           {ColumnaConsulta("DOCUMENTO", "DOCUMENTO"), ColumnaConsulta("MOTIVO", "MOTIVO"),
            ColumnaConsulta("FECHA_SISTEMA", "FECHA"), ColumnaConsulta("NOMBRE", "USUARIO"),
            ColumnaConsulta("OPERACION", "ACCIÓN"), Oculta("FECHA"), Oculta("VALOR"), Oculta("USUARIO")});
}

TFrmPsAuditoriaExistencias::TFrmPsAuditoriaExistencias()
    : TFrmPsAuditoriaInventario(kTituloAuditoriaExistencias, false, false) {
    setObjectName(QStringLiteral("TFrmPsAuditoriaExistencias"));
    Cargar(&LeerAuditoriaExistencias, {ColumnaConsulta("BIE_MOTIVO", "MOTIVO"), ColumnaConsulta("BIE_FECHA", "FECHA"),
                                       ColumnaConsulta("NOMBRE", "USUARIO"), ColumnaConsulta("BIE_OPERACION", "ACCION"),
                                       Oculta("BIE_CODIGO"), Oculta("BIE_USUARIO")});
}
