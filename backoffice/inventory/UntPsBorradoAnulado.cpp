/*
 * Confirms and carries out the annulment or deletion of one document, with a typed reason. Aceptar
 * first looks for products that would run short, then asks the user, and only then runs the
 * operation and commits it in datos_, the dialog's own transaction. hecho_ records a completed
 * commit and decides both the dialog result and the return value.
 */
#include "backoffice/inventory/UntPsBorradoAnulado.h"

#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/inventory/CapturaInventario.h"
#include "backoffice/inventory/UntPsListaProductos.h"
#include "common/FncQuorvi.h"
#include "platform/FirebirdComprobaciones.h"
#include "platform/Reloj.h"
#include "ui_UntPsBorradoAnulado.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// The dialog works on its own copies of op and doc, so a caller's later change to its document
// does not reach it.
TFrmPsBorradoAnulado::TFrmPsBorradoAnulado(TOperacionMantenimiento op, const TDocumentoMantenimiento& doc,
                                           QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsBorradoAnulado>()),
      datos_(DMGlobal()),
      op_(op),
      doc_(doc) {
    ui_->setupUi(this);
    ui_->LblDocumento->setText(doc.Documento);
    ui_->LblFecha->setText(doc.Fecha.toString(QStringLiteral("dd/MM/yyyy")));
    ui_->EdtRealizado->setText(UsuarioSystema.Usuario + QStringLiteral(" - ") + UsuarioSystema.Nombre);
    ui_->BtnAceptar->setText(op == TOperacionMantenimiento::Anular ? QStringLiteral("Anular")
                                                                   : QStringLiteral("Borrar"));
    ui_->MemMotivo->installEventFilter(this);
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsBorradoAnulado::Aceptar);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    ui_->MemMotivo->setFocus();
}

TFrmPsBorradoAnulado::~TFrmPsBorradoAnulado() = default;

QLabel* TFrmPsBorradoAnulado::LblDocumento() const { return ui_->LblDocumento; }
QLabel* TFrmPsBorradoAnulado::LblFecha() const { return ui_->LblFecha; }
QLineEdit* TFrmPsBorradoAnulado::EdtRealizado() const { return ui_->EdtRealizado; }
QPlainTextEdit* TFrmPsBorradoAnulado::MemMotivo() const { return ui_->MemMotivo; }
QPushButton* TFrmPsBorradoAnulado::BtnAceptar() const { return ui_->BtnAceptar; }
QPushButton* TFrmPsBorradoAnulado::BtnCancelar() const { return ui_->BtnCancelar; }

bool TFrmPsBorradoAnulado::Aceptar() {
    fb::Transaction& tr = datos_.Transaccion();
    try {
        // The operation starts from what is committed now.
        datos_.Deshacer();
        // The shortage check runs only for class "EB" in a store with ControlExistencia on; any
        // other document goes straight to the question.
        if (doc_.Clase.trimmed() == QLatin1String("EB") && LeerAlmacenInventario(tr).ControlExistencia) {
            QList<TArticuloSinExistencia> faltantes;
            {
                TCursorEspera espera;
                faltantes = FaltantesAlRetirarEntrada(tr, doc_, plataforma::Hoy());
            }
            if (!faltantes.isEmpty()) {
                TFrmPsSinExistencia lista(this);
                lista.Agregar(faltantes);
                lista.exec();
                // Returning without done() leaves the dialog open with the typed reason intact;
                // answering No to the question below does the same.
                return false;
            }
        }
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return false;
    }
    if (MensajeDlg(PreguntaOperacion(op_), {}, mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    try {
        TCursorEspera espera;
        // The question may have stayed on screen for a long time, so the transaction is restarted
        // to drop the view of the data that the shortage check used.
        datos_.Deshacer();
        AnularBorrarDocumento(tr, op_, doc_, ui_->MemMotivo->toPlainText(), UsuarioSystema.Codigo);
        datos_.Confirmar();
        // Set only once Confirmar has returned: if the commit itself throws, hecho_ stays false
        // and the dialog ends as Rejected.
        hecho_ = true;
    } catch (const plataforma::Error& e) {
        // Nothing of the operation stays: the document is as it was.
        try {
            // A rollback that fails as well is swallowed, so that the user sees the first error,
            // the one that explains what went wrong.
            datos_.Deshacer();
        } catch (const plataforma::Error&) {
        }
        // A lock conflict is told apart by the concrete Firebird error type and gets a fixed
        // message; other errors show their own text.
        const auto* f = dynamic_cast<const fb::Error*>(&e);
        MensajeDlg(f && fb::EsBloqueo(*f) ? kMensajeBloqueo : e.Mensaje(), {}, mtError, mbOK);
    }
    done(hecho_ ? QDialog::Accepted : QDialog::Rejected);
    return hecho_;
}

bool TFrmPsBorradoAnulado::eventFilter(QObject* objeto, QEvent* evento) {
    // Escape is caught while the focus is in the reason box, and rejecting from here closes the
    // dialog without running the operation.
    if (objeto == ui_->MemMotivo && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}
