/*
 * Turns a transfer file from another store into one receipt of this store. The constructor lays
 * out the import dataset, hangs the row check on it and then looks up what the receipt needs: the
 * directory, the entry type, the catalog for the checks and the object that writes. The row check
 * and the writing share recepcion_, catalogo_ and grabacion_, so the lookups must succeed before
 * rows are imported or saved. When one fails, Rehusar turns off the accept button and closes the
 * screen.
 */
#include "backoffice/interchange/UntPsImportacionEntradaTraslado.h"

#include "backoffice/core/RutinasCartilla.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"

#include <QPushButton>
#include <QTimer>

using namespace datos;

TFrmPsImportacionEntradaTraslado::TFrmPsImportacionEntradaTraslado(QWidget* padre) : TFrmImportaciones(padre) {
    setWindowTitle(QStringLiteral("Importación entrada por traslado entre almacenes"));
    ArchivoOmision = QStringLiteral("ImportaTraslado.txt");
    GrabacionTodoONada = true;
    DefinirImportacionEntradaTraslado(CdsImportacion);
    // catalogo_ is still null here; the lambda reaches it through this when a row is posted, so no
    // row may be posted before the lookups below have filled it.
    CdsImportacion.BeforePost = [this](TDataSet& fila) { RevisarFilaEntradaTraslado(fila, recepcion_, *catalogo_); };
    CrearConjunto();
    std::vector<TColumna> columnas;
    for (int i = 0; i < CdsImportacion.FieldCount(); ++i) {
        const TField& f = CdsImportacion.Fields(i);
        columnas.push_back(ColumnaDe(f.FieldName(), f.DisplayLabel(), 110, true));
    }
    ViewImportacion()->SetColumnas(columnas);
    try {
        fb::Transaction& tr = Transaccion().Transaccion();
        if (AlmacenesDirectorio(tr) == 0) {
            Rehusar(kMensajeSinDirectorio, mtInformation);
            return;
        }
        recepcion_.Almacen = CodigoAlmacen();
        // Looked up before grabacion_ is built, which takes the type found here.
        recepcion_.Tipo = PrimerTipoEntradaTraslado(tr);
        if (!recepcion_.Tipo.Existe) {
            Rehusar(kMensajeSinTipoEntradaTraslado, mtError, QStringLiteral("Error"));
            return;
        }
        catalogo_ = std::make_unique<TCatalogoImportacionBD>(tr, recepcion_.Almacen);
        grabacion_ = std::make_unique<TGrabacionEntradaTraslado>(tr, recepcion_.Almacen, recepcion_.Tipo.Tipo);
    } catch (const plataforma::Error& e) {
        Rehusar(e.Mensaje(), mtError);
    }
}

TFrmPsImportacionEntradaTraslado::~TFrmPsImportacionEntradaTraslado() {
    // The statements go before the screen's transaction.
    grabacion_.reset();
    catalogo_.reset();
}

void TFrmPsImportacionEntradaTraslado::Rehusar(const QString& mensaje, int tipo, const QString& titulo) {
    disponible_ = false;
    BtBtnAceptar()->setEnabled(false);
    MensajeDlg(mensaje, titulo, tipo, mbOK);
    // Rehusar runs inside the constructor, so the close waits for the event loop, when the object
    // is complete.
    QTimer::singleShot(0, this, &TFrmImportaciones::BtBtnCancelarClick);
}

void TFrmPsImportacionEntradaTraslado::SMIWizardDlgBeforeExecute() {
    TFrmImportaciones::SMIWizardDlgBeforeExecute();
    // recepcion_ outlives a single run, so the value left by an earlier file is cleared first.
    recepcion_.Clase24 = 0;
}

// The transaction passed in goes unused: grabacion_ was built on the screen's transaction in the
// constructor.
void TFrmPsImportacionEntradaTraslado::IniciarGrabacion(TTransaccionPantalla&) { grabacion_->Iniciar(); }

void TFrmPsImportacionEntradaTraslado::GrabarFila(TTransaccionPantalla&) { grabacion_->Grabar(CdsImportacion); }

void TFrmPsImportacionEntradaTraslado::TerminarGrabacion(TTransaccionPantalla&) { grabacion_->Terminar(); }

QString TFrmPsImportacionEntradaTraslado::ClaveFila() {
    return CdsImportacion.FieldByName(QStringLiteral("DOCUMENTO")).AsString();
}
