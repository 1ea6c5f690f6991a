/*
 * Brings one till's day file, opened over the network, into the store, and supplies the till grid
 * and progress run that the screen for local day files uses too. The constructor opens the till
 * table inside datos_ and ties its current row to the grid and the edit boxes; the handlers then
 * work on that row. A run reads the counters, opens IBDatabase1, applies the pending changes and
 * then synchronises, in that order. ModoEdicion switches between editing a till and synchronising
 * it, and grid and boxes follow row changes in browse state only.
 */
#include "backoffice/interchange/UntPsSinCajaAdmin.h"

#include "backoffice/catalogs/UntPsCartilla.h"
#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/inventory/CapturaInventario.h"
#include "platform/Mensajes.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "ui_UntPsSinCajaAdmin.h"

#include <QCoreApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>

namespace {

// Repaints the label and bar between steps of a long run on the window's own thread. Clicks and
// keys stay queued meanwhile, so no handler of the screen can start in the middle of a run.
void Pintar() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

QString Texto(TTablaBD& cajas, const char* campo) {
    return cajas.FieldByName(QLatin1String(campo)).AsString().trimmed();
}

}  // namespace

// The table returned belongs to the transaction placed in datos, so the pointer is good only as
// long as datos keeps that object. A null result does not mean datos is empty: with no tills, or
// after an error in opening the table, the transaction is still there.
TTablaBD* AbrirCajas(std::unique_ptr<TTransaccionPantalla>& datos, const QString& sinCajas) {
    try {
        datos = std::make_unique<TTransaccionPantalla>(DMGlobal());
        TTablaBD& cajas = datos->Tabla(TTablaGlobal::Caja);
        cajas.SetIndexFieldNames(QStringLiteral("CODIGO"));
        if (!cajas.Active())
            cajas.Open();
        if (cajas.RecordCount() > 0)
            return &cajas;
        MensajeDlg(sinCajas, {}, mtInformation, mbOK);
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
    return nullptr;
}

// The lambdas keep references to modelo and cajas, so both must outlive their use by the grid; the
// screens' destructors detach the model for that reason.
void EnlazarGrillaCajas(TGrillaCartilla* grilla, datos::TModeloDataSet& modelo, TTablaBD& cajas) {
    modelo.SetDataSet(&cajas);
    modelo.SetColumnas(
        {datos::ColumnaDe(QStringLiteral("DESCRIPCION"), QStringLiteral("CAJA"), 180, true),
         datos::ColumnaDe(QStringLiteral("DIRECCION_IP"), QStringLiteral("HOST/DIRECCIÓN IP"), 160, true),
         datos::ColumnaDe(QStringLiteral("RUTA_BASE_DATOS"), QStringLiteral("RUTA BASE DE DATOS"), 260, true)});
    grilla->setModel(&modelo);
    for (int c = 0; c < int(modelo.Columnas().size()); ++c)
        grilla->setColumnWidth(c, modelo.Columna(c).Ancho);
    // Matches the start of the till's name in column 0, ignoring case, and gives the first hit
    // from the top: typing "ca" finds "Caja 1" before "Caja 2". With no match the result is -1.
    grilla->BuscarFila = [&modelo](const QString& texto) {
        for (int f = 0; f < modelo.rowCount(); ++f)
            if (modelo.data(modelo.index(f, 0)).toString().startsWith(texto, Qt::CaseInsensitive))
                return f;
        return -1;
    };
    // Connected after setModel, because that call gives the view a new selection model and a
    // connection to the former one would be lost.
    QObject::connect(grilla->selectionModel(), &QItemSelectionModel::currentRowChanged, grilla,
                     [&cajas](const QModelIndex& actual) {
                         // The row comparison ends the echo between grid and table, since each
                         // one's move signals the other. While a row is being edited the table
                         // stays where it is.
                         if (actual.isValid() && actual.row() != cajas.FilaActual() && cajas.State() == datos::dsBrowse)
                             cajas.IrAFila(actual.row());
                     });
    // ... and the grid follows the table (its rows read again after a day).
    const auto seguir = [grilla, &modelo, &cajas] {
        const int fila = cajas.FilaActual();
        if (fila >= 0 && grilla->currentIndex().row() != fila)
            grilla->setCurrentIndex(modelo.index(fila, 0));
    };
    QObject::connect(&modelo, &datos::TModeloDataSet::filaActualCambiada, grilla, seguir);
    QObject::connect(&modelo, &QAbstractItemModel::modelReset, grilla, seguir);
    // The signals are connected by now, so this first selection already passes through them. A
    // current row of -1 becomes row 0.
    if (cajas.RecordCount() > 0)
        grilla->setCurrentIndex(modelo.index(std::max(0, cajas.FilaActual()), 0));
}

// Sets values but not the bar's range, so the caller must have set it to 0-100 before.
void ActualizarConAvance(fb::Database& dia, QProgressBar* barra, QLabel* etiqueta) {
    (void)ActualizarArchivoDia(dia, [&](int porcentaje, const QString& texto) {
        etiqueta->setText(texto);
        barra->setValue(porcentaje);
        Pintar();
    });
}

// Needs dia already open and contadores already read from it. The store side runs in the
// transaction of datos, the same one that holds the till table.
bool SincronizarConAvance(fb::Database& dia, TTransaccionPantalla& datos, qint32 caja, const QString& descripcion,
                          const QDate& fecha, const TContadoresCaja& contadores, QProgressBar* barra, QLabel* etiqueta,
                          const std::function<QString(int)>& texto, QString& error) {
    barra->setRange(0, 100);
    barra->setValue(0);
    etiqueta->setText(QStringLiteral("Sincronizando datos ... Caja ") + descripcion);
    Pintar();
    const bool bien = SincronizarDia(
        dia, datos.Transaccion(), CodigoAlmacen(), caja, fecha, contadores,
        [&](int porcentaje) {
            etiqueta->setText(texto(porcentaje));
            barra->setValue(porcentaje);
            Pintar();
        },
        error);
    // The till's row holds the counters the day brought: an edit of the row
    // must not write the old ones back.
    TTablaBD& cajas = datos.Tabla(TTablaGlobal::Caja);
    // Done before the result is looked at, so the row is read again after a failed day too.
    if (cajas.Active() && cajas.State() == datos::dsBrowse)
        cajas.Refrescar();
    if (!bien)
        return false;
    etiqueta->setText(kProcesoTerminado);
    Pintar();
    return true;
}

TFrmPsSinCajaAdmin::TFrmPsSinCajaAdmin() : QWidget(nullptr), ui_(std::make_unique<Ui::TFrmPsSinCajaAdmin>()) {
    setObjectName(QStringLiteral("TFrmPsSinCajaAdmin"));
    auto& u = *ui_;
    u.setupUi(this);
    auto* menu = new QMenuBar(this);
    mnuModificar_ = menu->addAction(QStringLiteral("Modificar"));
    mnuVerificar_ = menu->addAction(QStringLiteral("Verificar conexión"));
    u.LytSinCaja->setMenuBar(menu);
    connect(mnuModificar_, &QAction::triggered, this, &TFrmPsSinCajaAdmin::MnuModificarClick);
    connect(mnuVerificar_, &QAction::triggered, this, &TFrmPsSinCajaAdmin::MnuVerificarConexionClick);
    connect(u.BtnAceptar, &QPushButton::clicked, this, &TFrmPsSinCajaAdmin::BtnAceptarClick);
    connect(u.BtnCancelar, &QPushButton::clicked, this, &TFrmPsSinCajaAdmin::BtnCancelarClick);
    connect(u.cxChkRetomarDatos, &QCheckBox::clicked, this, &TFrmPsSinCajaAdmin::cxChkRetomarDatosClick);
    connect(u.cxButton1, &QPushButton::clicked, this, &TFrmPsSinCajaAdmin::cxButton1Click);
    u.DtpFecha->setDate(plataforma::Hoy());
    u.PnlFecha->hide();
    u.PnlProgreso->hide();
    cajas_ = AbrirCajas(datos_, kMensajeSinCajasRed);
    rechazada_ = cajas_ == nullptr;
    if (rechazada_) {
        // Closing waits for the event loop: during construction the form has no parent yet, and
        // Cerrar has to find the MDI window it may be placed in.
        QTimer::singleShot(0, this, &TFrmPsSinCajaAdmin::Cerrar);
        return;
    }
    EnlazarGrillaCajas(u.GrdCajas, modelo_, *cajas_);
    // The boxes show the focused till's values.
    connect(&modelo_, &datos::TModeloDataSet::filaActualCambiada, this, [this] {
        if (cajas_->State() == datos::dsBrowse) {
            ui_->EdtDireccionIp->setText(Texto(*cajas_, "DIRECCION_IP"));
            ui_->EdtRutaBaseDatos->setText(Texto(*cajas_, "RUTA_BASE_DATOS"));
        }
    });
    // The grid chose its first row before the connection above existed, so the signal is sent once
    // by hand to fill the boxes.
    emit modelo_.filaActualCambiada(cajas_->FilaActual());
    ModoEdicion(false);
}

// The grid is a child widget and is destroyed by the QWidget base, after modelo_ and datos_ are
// gone. Detaching first keeps it from reaching a dead model, and the model from reaching a dead
// table.
TFrmPsSinCajaAdmin::~TFrmPsSinCajaAdmin() {
    ui_->GrdCajas->setModel(nullptr);
    modelo_.SetDataSet(nullptr);
}

// The edit and date panels share the screen by turns. While editing, the edit panel shows and the
// date is hidden; otherwise the "Retomar datos" box decides: ticked shows the date, unticked shows
// the edit panel, disabled, as a plain display of the till's values.
void TFrmPsSinCajaAdmin::ModoEdicion(bool edicion) {
    auto& u = *ui_;
    u.GrdCajas->setEnabled(!edicion);
    u.PnlEdicion->setEnabled(edicion);
    u.PnlEdicion->setVisible(edicion || !u.cxChkRetomarDatos->isChecked());
    u.BtnAceptar->setVisible(edicion);
    u.BtnCancelar->setVisible(edicion);
    u.PnlSincronizacion->setVisible(!edicion);
    u.PnlFecha->setVisible(!edicion && u.cxChkRetomarDatos->isChecked());
    mnuModificar_->setEnabled(!edicion);
    mnuVerificar_->setEnabled(!edicion);
}

void TFrmPsSinCajaAdmin::MnuModificarClick() {
    if (cajas_->RecordCount() == 0)
        return;
    cajas_->Edit();
    // Filled here because Edit has taken the table out of browse state, where the row signal no
    // longer touches the boxes. That same rule protects what the user types.
    ui_->EdtDireccionIp->setText(Texto(*cajas_, "DIRECCION_IP"));
    ui_->EdtRutaBaseDatos->setText(Texto(*cajas_, "RUTA_BASE_DATOS"));
    ModoEdicion(true);
    ui_->EdtDireccionIp->setFocus();
}

// Both boxes are checked before any field is set, so a missing value leaves the row unchanged and
// still in edit.
void TFrmPsSinCajaAdmin::BtnAceptarClick() {
    auto& u = *ui_;
    const QString host = u.EdtDireccionIp->text().trimmed();
    const QString ruta = u.EdtRutaBaseDatos->text().trimmed();
    if (host.isEmpty()) {
        MensajeDlg(kMensajeSinHost, {}, mtInformation, mbOK);
        u.EdtDireccionIp->setFocus();
        return;
    }
    if (ruta.isEmpty()) {
        MensajeDlg(kMensajeSinRuta, {}, mtInformation, mbOK);
        u.EdtRutaBaseDatos->setFocus();
        return;
    }
    try {
        cajas_->FieldByName(QStringLiteral("DIRECCION_IP")).SetAsString(host);
        cajas_->FieldByName(QStringLiteral("RUTA_BASE_DATOS")).SetAsString(ruta);
        cajas_->Post();
        datos_->Confirmar();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        // Leaves the edit controls and the typed text in place.
        return;
    }
    ModoEdicion(false);
    u.GrdCajas->setFocus();
}

void TFrmPsSinCajaAdmin::BtnCancelarClick() {
    // Cancel comes first so that the boxes are refilled from the restored row and not from the
    // abandoned edit.
    cajas_->Cancel();
    ui_->EdtDireccionIp->setText(Texto(*cajas_, "DIRECCION_IP"));
    ui_->EdtRutaBaseDatos->setText(Texto(*cajas_, "RUTA_BASE_DATOS"));
    ModoEdicion(false);
    ui_->GrdCajas->setFocus();
}

// A date left in the box counts only while the check box is ticked: unticked, or with an invalid
// date, the day is today's.
QDate TFrmPsSinCajaAdmin::DiaArchivo() const {
    const QDate fecha = ui_->DtpFecha->date();
    return ui_->cxChkRetomarDatos->isChecked() && fecha.isValid() ? fecha : plataforma::Hoy();
}

// Reads the current till row, so callers first make sure that there is one.
fb::Conexion TFrmPsSinCajaAdmin::ConexionDia() const {
    return ConexionDiaRed(Texto(*cajas_, "DIRECCION_IP"), Texto(*cajas_, "RUTA_BASE_DATOS"),
                          cajas_->FieldByName(QStringLiteral("CODIGO")).AsInteger(), DiaArchivo());
}

void TFrmPsSinCajaAdmin::MnuVerificarConexionClick() {
    if (cajas_->RecordCount() == 0)
        return;
    TContadoresCaja contadores;
    bool bien = false;
    {
        // The inner block ends the wait cursor before the message box opens.
        TCursorEspera espera;
        bien = LeerContadores(ConexionDia(), contadores);
    }
    MensajeDlg(bien ? kMensajeConexionExitosa : kMensajeConexionFallida, {}, bien ? mtInformation : mtWarning, mbOK);
}

void TFrmPsSinCajaAdmin::cxChkRetomarDatosClick() {
    const bool retomar = ui_->cxChkRetomarDatos->isChecked();
    ui_->PnlFecha->setVisible(retomar);
    ui_->PnlEdicion->setVisible(!retomar);
}

void TFrmPsSinCajaAdmin::cxButton1Click() {
    if (cajas_->RecordCount() == 0)
        return;
    auto& u = *ui_;
    // Till, name, day and connection are taken once, before any progress step lets events run.
    const qint32 caja = cajas_->FieldByName(QStringLiteral("CODIGO")).AsInteger();
    const QString descripcion = Texto(*cajas_, "DESCRIPCION");
    const QDate dia = DiaArchivo();
    const fb::Conexion conexion = ConexionDia();
    auto espera = std::make_unique<TCursorEspera>();
    TContadoresCaja contadores;
    // A till that does not answer at once gets a second try.
    if (!LeerContadores(conexion, contadores, 2)) {
        espera.reset();
        MensajeDlg(MensajeVerifique(descripcion, {kVerificarHost, kVerificarRutaBase}), {}, mtWarning, mbOK);
        // The folder is looked at only after the day file could not be read, and adds a second
        // hint when it does not exist.
        if (!QDir(plataforma::RutaLocal(Texto(*cajas_, "RUTA_BASE_DATOS"))).exists())
            MensajeDlg(MensajeVerifique(descripcion, {kVerificarRutaInstalacion}), {}, mtWarning, mbOK);
        return;
    }
    u.PrgSincronizacion->setRange(0, 100);
    u.PrgSincronizacion->setValue(0);
    u.PnlProgreso->show();
    u.PnlSincronizacion->setEnabled(false);
    // Shared ending of a run that reached the opening of the file, good or bad. It is called
    // before any message, so the box appears with the normal cursor and the file already released.
    const auto terminar = [&] {
        espera.reset();
        u.PnlSincronizacion->setEnabled(true);
        try {
            if (IBDatabase1.Connected())
                IBDatabase1.Close();
        } catch (const fb::Error&) {
            // A connection the server dropped has nothing left to close.
        }
    };
    try {
        // IBDatabase1 is a member and may still be open from earlier use; it must be closed before
        // taking another till's connection.
        if (IBDatabase1.Connected())
            IBDatabase1.Close();
        IBDatabase1.Open(conexion);
        ActualizarConAvance(IBDatabase1, u.PrgSincronizacion, u.LblProgreso);
    } catch (const plataforma::Error& e) {
        terminar();
        u.PnlProgreso->hide();
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        // The form stays open here, so the user can correct the till and try again.
        return;
    }
    QString error;
    const bool bien = SincronizarConAvance(
        IBDatabase1, *datos_, caja, descripcion, dia, contadores, u.PrgSincronizacion, u.LblProgreso,
        [&](int porcentaje) { return TextoAvanceRed(descripcion, porcentaje); }, error);
    terminar();
    if (!bien) {
        MensajeDlg(error, {}, mtInformation, mbOK);
        // Unlike a failure to open the file, a failed synchronisation closes the screen. A good
        // one leaves it open for another till.
        Cerrar();
        return;
    }
    u.PnlProgreso->hide();
    MensajeDlg(kSincronizacionTerminada, {}, mtInformation, mbOK);
}

// Inside an MDI area the frame has to be closed, or it would stay behind empty; the frame then
// closes this widget, which brings control to closeEvent.
void TFrmPsSinCajaAdmin::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

// cerrada_ makes the release happen once even if several close events arrive. cajas_ is null when
// the form was rejected for having no tills.
void TFrmPsSinCajaAdmin::closeEvent(QCloseEvent* evento) {
    if (!cerrada_) {
        cerrada_ = true;
        if (cajas_ && cajas_->Active()) {
            // An unfinished edit is dropped, not posted, before the table closes.
            if (cajas_->State() != datos::dsBrowse)
                cajas_->Cancel();
            cajas_->Close();
        }
        try {
            if (IBDatabase1.Connected())
                IBDatabase1.Close();
        } catch (const fb::Error&) {
            // A connection the server dropped has nothing left to close.
        }
    }
    QWidget::closeEvent(evento);
}
