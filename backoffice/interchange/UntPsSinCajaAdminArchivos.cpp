/*
 * Synchronises day files already lying in the local TSer folder, several days of one till in a
 * run. Focusing a till in the grid empties the day list and enables the button if the folder has
 * files for it; clicking or activating the till lists those files in the tree. The run goes
 * through the ticked nodes, and each file is opened, updated, read for its counters and passed to
 * SincronizarConAvance. A day that fails gives its message and the next one follows; the form
 * closes at the end.
 */
#include "backoffice/interchange/UntPsSinCajaAdminArchivos.h"

#include "backoffice/catalogs/UntPsCartilla.h"
#include "backoffice/interchange/SincronizacionCaja.h"
#include "backoffice/interchange/UntPsSinCajaAdmin.h"
#include "backoffice/inventory/CapturaInventario.h"
#include "common/RutasRegistro.h"
#include "common/UntQvcxDBTreeList.h"
#include "platform/Mensajes.h"
#include "platform/Rutas.h"
#include "ui_UntPsSinCajaAdminArchivos.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

QString TextoTotal(int n) { return QStringLiteral("Total de archivos: ") + QString::number(n); }

// The message of a day whose file could not be opened, brought up to date
// or read; the next day goes on.
QString MensajeArchivoIlegible(const QString& ruta, const QString& texto) {
    return QStringLiteral("No fue posible abrir, actualizar o leer el archivo ") + QFileInfo(ruta).fileName() +
           QStringLiteral(". Descripción del error:(") + texto + u')';
}

}  // namespace

TFrmPsSinCajaAdminArchivos::TFrmPsSinCajaAdminArchivos()
    : QWidget(nullptr),
      ui_(std::make_unique<Ui::TFrmPsSinCajaAdminArchivos>()) {
    setObjectName(QStringLiteral("TFrmPsSinCajaAdminArchivos"));
    auto& u = *ui_;
    u.setupUi(this);
    TQvcxDBTreeList* arbol = u.TrvDias;
    // The tree is built from flat rows: each row's Padre names the Indice of the row above it, and
    // rows whose Padre is -1 are the roots.
    arbol->KeyField = QStringLiteral("Indice");
    arbol->ParentField = QStringLiteral("Padre");
    arbol->RootValue = -1;
    arbol->SetColumnas({{QStringLiteral("Nombre"), QString(), 0}});
    arbol->setHeaderHidden(true);
    arbol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    u.PnlProgreso->hide();
    u.BtnSincronizar->setEnabled(false);
    connect(u.BtnSincronizar, &QPushButton::clicked, this, &TFrmPsSinCajaAdminArchivos::BtnSincronizarClick);
    cajas_ = AbrirCajas(datos_, kMensajeSinCajasArchivos);
    rechazada_ = cajas_ == nullptr;
    if (rechazada_) {
        // Deferred to the event loop because the form has no parent during construction and Cerrar
        // looks for one.
        QTimer::singleShot(0, this, &TFrmPsSinCajaAdminArchivos::Cerrar);
        return;
    }
    carpeta_ = plataforma::Ruta({LeerRutasPos().Programa, u"TSer"});
    // At the start the total covers the whole folder; once a till is clicked it covers that till's
    // files.
    u.LblTotal->setText(TextoTotal(ContarArchivos(carpeta_)));
    CargarArbolDias({}, dias_);
    arbol->SetDataSet(&dias_);
    EnlazarGrillaCajas(u.GrdCajas, modelo_, *cajas_);
    // Must follow EnlazarGrillaCajas, whose setModel creates the selection model used here. The
    // first row was selected before this connection, hence the direct call at the end.
    connect(u.GrdCajas->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmPsSinCajaAdminArchivos::TvCajasFocusedRecordChanged);
    // Mouse and keyboard both list the days. One gesture may raise both signals; the handler
    // rebuilds the list from the start, so a second call gives the same result.
    for (auto senal : {&QAbstractItemView::clicked, &QAbstractItemView::activated})
        connect(u.GrdCajas, senal, this, &TFrmPsSinCajaAdminArchivos::TvCajasCellClick);
    TvCajasFocusedRecordChanged();
}

// Tree and grid are child widgets that outlive the members they read, so they are detached while
// those still exist.
TFrmPsSinCajaAdminArchivos::~TFrmPsSinCajaAdminArchivos() {
    ui_->TrvDias->SetDataSet(nullptr);
    ui_->GrdCajas->setModel(nullptr);
    modelo_.SetDataSet(nullptr);
}

qint32 TFrmPsSinCajaAdminArchivos::CajaActual() const {
    return cajas_->FieldByName(QStringLiteral("CODIGO")).AsInteger();
}

void TFrmPsSinCajaAdminArchivos::TvCajasFocusedRecordChanged() {
    CargarArbolDias({}, dias_);
    ui_->BtnSincronizar->setEnabled(!ArchivosDiaCaja(carpeta_, CajaActual()).isEmpty());
}

// The rows are loaded first, then the tree builds its nodes from them, and only then can the nodes
// be expanded.
void TFrmPsSinCajaAdminArchivos::TvCajasCellClick() {
    const QList<TArchivoDia> archivos = ArchivosDiaCaja(carpeta_, CajaActual());
    CargarArbolDias(archivos, dias_);
    ui_->TrvDias->Cargar();
    ui_->TrvDias->expandAll();
    ui_->LblTotal->setText(TextoTotal(int(archivos.size())));
    ui_->BtnSincronizar->setEnabled(!archivos.isEmpty());
}

void TFrmPsSinCajaAdminArchivos::BtnSincronizarClick() {
    auto& u = *ui_;
    TQvcxDBTreeList* arbol = u.TrvDias;
    const qint32 caja = CajaActual();
    const QString descripcion = cajas_->FieldByName(QStringLiteral("DESCRIPCION")).AsString().trimmed();
    u.BtnSincronizar->setEnabled(false);
    // Keeps the till fixed during the run, since caja and descripcion were read once above.
    // Neither control is enabled again because the form closes at the end.
    u.GrdCajas->setEnabled(false);
    for (QTreeWidgetItem* nodo : arbol->NodosMarcados(true)) {
        const QString ruta = arbol->Valor(nodo, QStringLiteral("Ruta")).toString();
        // The day comes from the node's three numbers, not from the file's name: 2024, 3 and 5
        // give 5 March 2024.
        const QDate dia(arbol->Valor(nodo, QStringLiteral("Ano")).toInt(),
                        arbol->Valor(nodo, QStringLiteral("Mes")).toInt(),
                        arbol->Valor(nodo, QStringLiteral("Dia")).toInt());
        u.PrgSincronizacion->setRange(0, 100);
        u.PrgSincronizacion->setValue(0);
        u.PnlProgreso->show();
        // Local to each turn of the loop, so no connection or counters pass from one day to the
        // next, even after continue.
        fb::Database archivo;
        TContadoresCaja contadores;
        try {
            // Lives inside the try block, so on an error the wait cursor is gone before the
            // handler shows its message.
            TCursorEspera espera;
            archivo.Open(ConexionDiaLocal(ruta));
            ActualizarConAvance(archivo, u.PrgSincronizacion, u.LblProgreso);
            // Read after the pending changes are applied, so the counters come from the file as
            // updated.
            contadores = LeerContadores(archivo);
        } catch (const plataforma::Error& e) {
            MensajeDlg(MensajeArchivoIlegible(ruta, e.Mensaje()), {}, mtError, mbOK);
            continue;
        }
        QString error;
        if (!SincronizarConAvance(
                archivo, *datos_, caja, descripcion, dia, contadores, u.PrgSincronizacion, u.LblProgreso,
                [&](int porcentaje) { return TextoAvanceArchivo(descripcion, dia, porcentaje); }, error))
            MensajeDlg(error, {}, mtInformation, mbOK);
    }
    u.PnlProgreso->hide();
    MensajeDlg(kSincronizacionTerminada, {}, mtInformation, mbOK);
    Cerrar();
}

void TFrmPsSinCajaAdminArchivos::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

void TFrmPsSinCajaAdminArchivos::closeEvent(QCloseEvent* evento) {
    if (!cerrada_) {
        cerrada_ = true;
        // No edit needs cancelling first, because this screen never puts the till table into edit.
        if (cajas_ && cajas_->Active())
            cajas_->Close();
    }
    QWidget::closeEvent(evento);
}
