/*
 * Fits inventory documents into the general import screen: the constructor supplies the import
 * set, its row check and its columns, and the overrides hand the start, each row and the end of
 * the writing to grabacion_. The catalogue and the writer share the screen's one transaction, so
 * both must be gone before it. The barcode screen differs in reading into a set of its own,
 * tallying there and filling CdsImportacion once the reading is over.
 */
#include "backoffice/inventory/UntPsImportacionInventario.h"

#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/inventory/CapturaInventario.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "platform/Reloj.h"

#include <QTabWidget>

using namespace datos;

TFrmImportacionInventario::TFrmImportacionInventario(TTipoImportacionInventario tipo, const QString& titulo,
                                                     const QString& archivo, QWidget* padre)
    : TFrmImportaciones(padre),
      tipo_(tipo) {
    setWindowTitle(titulo);
    ArchivoOmision = archivo;
    GrabacionTodoONada = true;
    DefinirImportacionInventario(CdsImportacion, tipo);
    // catalogo_ is still null at this point and is looked up when a row is posted, so no row may
    // be posted before the constructor has created it below. The day is also asked for at each
    // post.
    CdsImportacion.BeforePost = [this](TDataSet& fila) {
        RevisarFilaImportacion(fila, tipo_, *catalogo_, plataforma::Hoy(),
                               [this](const QString& texto) { AgregarLineaError(texto); });
    };
    CrearConjunto();
    std::vector<TColumna> columnas;
    for (const QString& campo : ColumnasImportacionInventario())
        columnas.push_back(ColumnaDe(campo, CdsImportacion.FieldByName(campo).DisplayLabel(), 110, true));
    ViewImportacion()->SetColumnas(columnas);
    // A failure is shown and the screen still opens; almacen_ then keeps its initial 0, the value
    // that the catalogue and the writer receive.
    try {
        almacen_ = CodigoAlmacen();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    fb::Transaction& tr = Transaccion().Transaccion();
    catalogo_ = std::make_unique<TCatalogoImportacionBD>(tr, almacen_);
    grabacion_ = std::make_unique<TGrabacionImportacion>(tr, almacen_, tipo);
}

TFrmImportacionInventario::~TFrmImportacionInventario() {
    // The statements go before the screen's transaction.
    grabacion_.reset();
    catalogo_.reset();
}

QString TFrmImportacionInventario::BuscarDatoArticulo(const QString& columna, qint64 codigo, qint64 subcodigo) {
    return catalogo_->BuscarDatoArticulo(columna, codigo, subcodigo);
}

// The parameter goes unused in these three overrides because grabacion_ was bound to the screen's
// transaction when it was built.
void TFrmImportacionInventario::IniciarGrabacion(TTransaccionPantalla&) { grabacion_->Iniciar(); }

void TFrmImportacionInventario::GrabarFila(TTransaccionPantalla&) { grabacion_->Grabar(CdsImportacion); }

void TFrmImportacionInventario::TerminarGrabacion(TTransaccionPantalla&) { grabacion_->Terminar(); }

QString TFrmImportacionInventario::ClaveFila() {
    return CdsImportacion.FieldByName(QStringLiteral("DOCUMENTO")).AsString();
}

// ---- The four screens ----------------------------------------------------------------------------

TFrmPsImportacionEntradas::TFrmPsImportacionEntradas(QWidget* padre)
    : TFrmImportacionInventario(TTipoImportacionInventario::Entradas,
                                QStringLiteral("Importación de entradas de bodega"),
                                QStringLiteral("ImportaTraslado.txt"), padre) {}

// Offers the same default file name as the entries screen; the type passed is what selects other
// fields, checks and writing.
TFrmPsImportacionAjusteFisico::TFrmPsImportacionAjusteFisico(QWidget* padre)
    : TFrmImportacionInventario(TTipoImportacionInventario::AjusteFisico,
                                QStringLiteral("Importación de ajustes por inventario físico"),
                                QStringLiteral("ImportaTraslado.txt"), padre) {}

TFrmPsImportacionAjusteFisicoAutomatica::TFrmPsImportacionAjusteFisicoAutomatica(QWidget* padre)
    : TFrmImportacionInventario(
          TTipoImportacionInventario::AjusteAutomatico,
          QStringLiteral("Importación de ajustes por inventario físico (Código de barras/cantidad)"),
          QStringLiteral("AjusteAutomatico.txt"), padre) {
    // The file is read with the default formats.
    QTabWidget* tabs = PCTransferencias();
    // The tabs are found by object name, so these names must match the form's. The data tab is
    // made current before the other one is hidden.
    tabs->setCurrentWidget(tabs->findChild<QWidget*>(QStringLiteral("TbsDatos")));
    tabs->setTabVisible(tabs->indexOf(tabs->findChild<QWidget*>(QStringLiteral("TbsCalendario"))), false);
}

TFrmPsImportacionAjusteFisicoXCodBarras::TFrmPsImportacionAjusteFisicoXCodBarras(QWidget* padre)
    : TFrmImportacionInventario(TTipoImportacionInventario::AjustePorBarras,
                                QStringLiteral("Importación de ajustes de inventario físico por código de barras"),
                                QStringLiteral("AjusteAutomaticoBarras.txt"), padre) {
    OrigenesOfrecidos = {TOrigenImportacion::Texto};
    // Called as each line read is about to be posted in the reading set, not in CdsImportacion. A
    // barcode that cannot be counted just adds a line to the error list; the handler raises
    // nothing of its own.
    conteo_.CdsArchivotxt.BeforePost = [this](TDataSet&) {
        if (!conteo_.ContarFila(Catalogo()))
            AgregarLineaError(kMensajeBarrasDesconocido);
    };
}

TFrmPsImportacionAjusteFisicoXCodBarras::~TFrmPsImportacionAjusteFisicoXCodBarras() = default;

void TFrmPsImportacionAjusteFisicoXCodBarras::SMIWizardDlgAfterExecute() {
    TFrmImportacionInventario::SMIWizardDlgAfterExecute();
    if (pasadas_)
        return;
    // Set before the transfer, so the tally is passed on a single time even if the wizard is run
    // again or the transfer raises. Three lines of one barcode and one of another give two import
    // rows, not four.
    pasadas_ = true;
    TCursorEspera espera;
    // Keeps the attached grid from following every appended row. The rows still go through the
    // BeforePost check, and the errors handed to the callback end in the error list.
    CdsImportacion.DisableControls();
    conteo_.PasarAImportacion(CdsImportacion,
                              [this](const plataforma::Error& e) { AgregarLineaError(TextoErrorImportacion(e)); });
    CdsImportacion.EnableControls();
}
