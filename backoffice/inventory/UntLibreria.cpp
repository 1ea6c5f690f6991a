/*
 * Runs the modal window that keeps a capture's lines as a named draft or brings a draft back.
 * EnviarLibreria and TraerLibreria set the mode, the class and one of the two line pointers, read
 * the list and wait in exec(); keys and double-clicks then act on that state, and a step that
 * succeeds ends the wait with accept(). The caller's lines are only pointed to, so they must live
 * until exec() returns. Storing and deleting commit at once, or go through Fallo when they raise
 * an error.
 */
#include "backoffice/inventory/UntLibreria.h"

#include "backoffice/inventory/CapturaInventario.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "platform/FirebirdComprobaciones.h"
#include "ui_UntLibreria.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

using namespace datos;

TFrmLibreria::TFrmLibreria(QWidget* padre, TDMGlobal& modulo)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmLibreria>()),
      datos_(modulo) {
    ui_->setupUi(this);
    // Only the name box and the grid are filtered, so the key rules in eventFilter apply while one
    // of them has the focus.
    ui_->EdtNombre->installEventFilter(this);
    ui_->GrdLibrerias->installEventFilter(this);
    ui_->GrdLibrerias->SetDataSet(&librerias_);
    // In send mode the grid only shows the existing drafts, so a double-click does nothing.
    connect(ui_->GrdLibrerias, &QAbstractItemView::doubleClicked, this, [this] {
        if (!enviar_)
            CargarLibreria(Seleccionada());
    });
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PumLibreria"));
    mnuBorrar_ = popup_->addAction(QStringLiteral("Borrar librería"), this, &TFrmLibreria::BorrarLibreria);
    // Shown beside the item; the key itself is the grid's (eventFilter).
    mnuBorrar_->setShortcut(QKeySequence(Qt::Key_Delete));
    // Checked each time the menu opens, because a deletion can empty the list while the dialog is
    // up.
    connect(popup_, &QMenu::aboutToShow, this, [this] { mnuBorrar_->setEnabled(!librerias_.IsEmpty()); });
    ui_->GrdLibrerias->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the coordinates of the grid's viewport, so it is mapped from there
    // and not from the grid itself.
    connect(ui_->GrdLibrerias, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popup_->popup(ui_->GrdLibrerias->viewport()->mapToGlobal(p)); });
}

TFrmLibreria::~TFrmLibreria() {
    // The grid is a child widget and is destroyed after the members, librerias_ among them, so it
    // must let go of the dataset first.
    ui_->GrdLibrerias->SetDataSet(nullptr);
    // An exception leaving a destructor would end the program, so a failed rollback is swallowed.
    try {
        datos_.Deshacer();
    } catch (const plataforma::Error&) {
    }
}

QLineEdit* TFrmLibreria::EdtNombre() const { return ui_->EdtNombre; }
QWidget* TFrmLibreria::PnlNombre() const { return ui_->PnlNombre; }
TDBLista* TFrmLibreria::GrdLibrerias() const { return ui_->GrdLibrerias; }

bool TFrmLibreria::Listar() {
    try {
        ListarLibrerias(datos_.Transaccion(), clase_, librerias_);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return false;
    }
    ui_->GrdLibrerias->SetColumnas({ColumnaDe(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 300, true),
                                    ColumnaDe(QStringLiteral("REGISTROS"), QStringLiteral("REGISTROS"), 90, true)});
    return true;
}

// With destino_ null, CargarLibreria refuses to run in this mode. The result of Listar is not
// looked at: the dialog opens even if the drafts could not be read.
bool TFrmLibreria::EnviarLibreria(const TDataSet& lineas, const QString& clase) {
    enviar_ = true;
    clase_ = clase;
    origen_ = &lineas;
    destino_ = nullptr;
    ui_->PnlNombre->show();
    ui_->EdtNombre->clear();
    ui_->LblAyuda->setText(QStringLiteral("Escriba el nombre de la librería y presione Enter para guardarla."));
    Listar();
    ui_->EdtNombre->setFocus();
    return exec() == QDialog::Accepted;
}

// The mirror of EnviarLibreria: origen_ is null, so GrabarLibreria refuses, and documento_ keeps
// the document's data for the routine that brings the lines.
bool TFrmLibreria::TraerLibreria(TDataSet& lineas, const QString& clase, int almacen, const QDate& fecha,
                                 const QString& documento) {
    enviar_ = false;
    clase_ = clase;
    origen_ = nullptr;
    destino_ = &lineas;
    documento_ = {almacen, fecha, documento};
    ui_->PnlNombre->hide();
    ui_->LblAyuda->setText(QStringLiteral("Doble clic o Enter trae las líneas de la librería al documento."));
    Listar();
    ui_->GrdLibrerias->setFocus();
    return exec() == QDialog::Accepted;
}

// An empty text means there is no draft to act on; CargarLibreria and BorrarLibreria return false
// on it.
QString TFrmLibreria::Seleccionada() const {
    return librerias_.IsEmpty() ? QString() : librerias_.FieldByName(QStringLiteral("NOMBRE")).AsString();
}

void TFrmLibreria::MostrarError(const plataforma::Error& e) {
    // The duplicate and lock checks need an fb::Error; any other error is shown with its own
    // message.
    const auto* f = dynamic_cast<const fb::Error*>(&e);
    if (f && fb::EsDuplicado(*f))
        MensajeDlg(kMensajeLibreriaSimultanea, {}, mtError, mbOK);
    else if (f && fb::EsBloqueo(*f))
        MensajeDlg(kMensajeBloqueo, {}, mtError, mbOK);
    else
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
}

void TFrmLibreria::Fallo(const plataforma::Error& e) {
    // The rollback comes before the message, so the failed change is not held open while the user
    // reads. An error in the rollback itself is dropped so that the first one is told.
    try {
        datos_.Deshacer();
    } catch (const plataforma::Error&) {
    }
    MostrarError(e);
}

bool TFrmLibreria::GrabarLibreria() {
    if (!origen_)
        return false;
    const QString nombre = ui_->EdtNombre->text();
    try {
        // A refused name is no exception: the reason is shown, the name box gets the focus back
        // and nothing has been written yet.
        const QString motivo = ValidarNombreLibreria(datos_.Transaccion(), nombre);
        if (!motivo.isEmpty()) {
            MensajeDlg(motivo, {}, mtError, mbOK);
            ui_->EdtNombre->setFocus();
            return false;
        }
        // The wait cursor ends with the try block, before the handler shows a message.
        TCursorEspera espera;
        ::GrabarLibreria(datos_.Transaccion(), nombre, clase_, *origen_);
        // The commit comes before accept(), so the dialog reports success only for a draft that is
        // really stored.
        datos_.Confirmar();
    } catch (const plataforma::Error& e) {
        // Nothing of the draft stays; the name and the lines stay to try again.
        Fallo(e);
        ui_->EdtNombre->setFocus();
        return false;
    }
    accept();
    return true;
}

// Nothing is committed here, and a failure is shown through MostrarError, without the rollback
// that Fallo does.
bool TFrmLibreria::CargarLibreria(const QString& nombre) {
    if (!destino_ || nombre.isEmpty())
        return false;
    try {
        TCursorEspera espera;
        ::CargarLibreria(datos_.Transaccion(), nombre, *destino_, documento_);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return false;
    }
    accept();
    return true;
}

bool TFrmLibreria::BorrarLibreria() {
    const QString nombre = Seleccionada();
    if (nombre.isEmpty())
        return false;
    try {
        ::BorrarLibreria(datos_.Transaccion(), nombre);
        datos_.Confirmar();
    } catch (const plataforma::Error& e) {
        Fallo(e);
        return false;
    }
    // The deletion is already committed, so the result stays true even if reading the list again
    // fails.
    Listar();
    return true;
}

bool TFrmLibreria::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (objeto == ui_->EdtNombre && EsEnter(tecla)) {
            GrabarLibreria();
            // Enter is consumed whether or not the draft was stored; passed on, it could press a
            // default button of the dialog.
            return true;
        }
        if (objeto == ui_->GrdLibrerias && tecla == Qt::Key_Delete) {
            BorrarLibreria();
            return true;
        }
        if (objeto == ui_->GrdLibrerias && EsEnter(tecla)) {
            // In send mode Enter on the grid is consumed without effect.
            if (!enviar_)
                CargarLibreria(Seleccionada());
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
