/*
 * Runs the settings screen for electronic documents: the provider and its connection values, the
 * test or official modes, the folders for XML and PDF copies, and the definitions of each
 * available document. Abrir opens three transactions and loads the widgets; showEvent then
 * connects the mode lists, so that loading them asks nothing. docs_ is the master list and defs_
 * the detail, filtered by the current row of docs_, so a move or reload of docs_ has to be
 * followed by a refilter. Definitions, activation and saving go through the transaction of datos_,
 * which cxLblOkClick confirms; closeEvent releases whatever was not confirmed.
 */
#include "backoffice/einvoicing/UntEInvoicingConfig.h"

#include "backoffice/catalogs/Cajas.h"
#include "backoffice/einvoicing/AcusesRecibo.h"
#include "backoffice/einvoicing/UntEInvoicingDocDefsDetail.h"
#include "common/EstilosEtiqueta.h"
#include "common/FncQuorvi.h"
#include "common/UtilidadesBaseDatos.h"
#include "platform/Error.h"
#include "platform/Reloj.h"
#include "ui_UntEInvoicingConfig.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>

using namespace fel;

namespace {

const QString kModoPruebas = QStringLiteral("Pruebas iniciales");
const QString kModoOficial = QStringLiteral("Facturación oficial");
const QString kDocsVacio = QStringLiteral("<No existen documentos a configurar>");
const QString kDefsVacio = QStringLiteral("<No existen definiciones realizadas al documento>");
// Dynamic property with two uses: on LblEstado it holds kActivo or kInactivo, on the generated
// connection widgets the parameter's code. A widget without the property reads as 0, which is why
// QuitarConexion and cxLblOkClick take only codes above 0.
const char* const kTag = "Tag";

// A class that is neither invoice nor note gives an empty cell instead of a number.
QString TextoClaseDocumento(int clase) {
    return clase == kClaseFactura ? QStringLiteral("Factura de venta")
           : clase == kClaseNota  ? QStringLiteral("Devolución de factura")
                                  : QString();
}

QString TextoClaseDefinicion(int clase) {
    switch (clase) {
    case 1: return QStringLiteral("Factura electrónica");
    case 2: return QStringLiteral("Factura de contingencia");
    case 3: return QStringLiteral("Nota débito electrónica");
    case 4: return QStringLiteral("Nota crédito electrónica");
    default: return {};
    }
}

// The comparison is exact, so the caller trims the field first. A code not listed here is returned
// as it is and stays visible in the grid; "08", for example, shows as "Contingencia DIAN".
QString TextoEstandar(const QString& codigo) {
    if (codigo == u"01")
        return QStringLiteral("Factura electrónica");
    if (codigo == u"20")
        return QStringLiteral("Documento equivalente");
    if (codigo == u"02")
        return QStringLiteral("Devolución factura");
    if (codigo == u"94")
        return QStringLiteral("Nota ajuste crédito");
    if (codigo == u"04" || codigo == u"08")
        return QStringLiteral("Contingencia DIAN");
    if (codigo == u"03" || codigo == u"07")
        return QStringLiteral("Contingencia cliente");
    return codigo;
}

// The grid's columns as wide as the model's columns say, one text line a
// row.
// A read-only column whose numbers show as words, at the left.
datos::TColumna ColumnaTexto(const QString& campo, const QString& titulo, int ancho) {
    datos::TColumna c = datos::ColumnaDe(campo, titulo, ancho, true);
    c.Alineacion = int(Qt::AlignLeft | Qt::AlignVCenter);
    return c;
}

// Widths are set by column position, so the grid must already have its model and the model its
// columns; on a grid without a model the calls have no effect.
void AnchosDeColumnas(QTableView* grilla, const datos::TModeloDataSet& modelo) {
    grilla->setWordWrap(false);
    grilla->verticalHeader()->setDefaultSectionSize(grilla->fontMetrics().height() + 6);
    for (int i = 0; i < int(modelo.Columnas().size()); ++i)
        grilla->setColumnWidth(i, modelo.Columna(i).Ancho);
}

// The text of a list's empty state over its grid.
QLabel* TextoVacio(QTableView* grilla, const QString& texto) {
    // The label is a child of the viewport, so it is drawn over the rows' area and not over the
    // headers. It takes the viewport's size at this moment.
    auto* l = new QLabel(texto, grilla->viewport());
    l->setAlignment(Qt::AlignCenter);
    // Mouse events pass through to the viewport, so the label does not block clicks on an empty
    // list.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->resize(grilla->viewport()->size());
    return l;
}

}  // namespace

// Runs f and turns a plataforma::Error into a message and a false result; exceptions of other
// types pass through. What f did before it threw is not undone here, so callers whose next step
// depends on success test the result.
template <class F>
bool TFrmEInvoicingConfig::Intentar(F&& f) {
    try {
        f();
        return true;
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
        return false;
    }
}

TFrmEInvoicingConfig::TFrmEInvoicingConfig(QWidget* padre)
    : QWidget(padre),
      ui_(std::make_unique<Ui::TFrmEInvoicingConfig>()) {
    ui_->setupUi(this);
    Abrir();
}

TFrmEInvoicingConfig::~TFrmEInvoicingConfig() {
    // The models are detached before the members are destroyed, so that neither still points to a
    // data set that is going away. closeEvent does the same, but the widget can be destroyed
    // without having been closed.
    modeloDocs_.SetDataSet(nullptr);
    modeloDefs_.SetDataSet(nullptr);
}

// Works in a fixed order: signals and menus, then transactions and stored values, then the models
// on the grids. The mode lists stay unconnected until showEvent; connected here, loading an
// official mode would open its confirmation.
void TFrmEInvoicingConfig::Abrir() {
    auto& u = *ui_;
    datos::EstiloEtiqueta(this, u.LblTitulo);
    datos::EstiloEtiquetaAceptar(this, u.cxLblOk);
    datos::EstiloEtiquetaCancelar(this, u.cxLblCancel);
    u.LblTitulo->setText(QStringLiteral(" Parámetros de documentos electrónicos"));
    // These labels serve as buttons. QLabel has no click signal, so eventFilter turns a
    // left-button release on them into a call of the handler.
    u.cxLblOk->installEventFilter(this);
    u.cxLblCancel->installEventFilter(this);
    u.LblEstado->installEventFilter(this);
    u.PgcPaginas->setCurrentIndex(kPaginaGeneral);
    u.CbIntervalo->addItems(kIntervalosAcuses);
    // The order of the items matters: index 0 is testing and 1 official. The stored mode is used
    // directly as the index, and LeerPantalla and ModoCambiado compare against these positions.
    for (QComboBox* c : {u.CbModoFactura, u.CbModoEquivalente})
        c->addItems({kModoPruebas, kModoOficial});
    u.GrpConexion->setVisible(false);
    u.BtnHabilitarUrl->setVisible(false);
    u.CbProveedor->setToolTip(QStringLiteral("Proveedores habilitados"));

    connect(u.ChkCopiarXml, &QCheckBox::toggled, this, [this](bool v) {
        ui_->EdtRutaXml->setEnabled(v);
        ui_->BtnRutaXml->setEnabled(v);
    });
    connect(u.ChkCopiarPdf, &QCheckBox::toggled, this, [this](bool v) {
        ui_->EdtRutaPdf->setEnabled(v);
        ui_->BtnRutaPdf->setEnabled(v);
    });
    connect(u.BtnRutaXml, &QToolButton::clicked, this, [this] { ElegirCarpeta(ui_->EdtRutaXml); });
    connect(u.BtnRutaPdf, &QToolButton::clicked, this, [this] { ElegirCarpeta(ui_->EdtRutaPdf); });
    connect(u.BtnHabilitarUrl, &QToolButton::clicked, this, &TFrmEInvoicingConfig::BtnHabilitarUrlClick);
    connect(u.BtnCrear, &QPushButton::clicked, this, &TFrmEInvoicingConfig::BtnCrearClick);
    connect(u.BtnModificar, &QPushButton::clicked, this, &TFrmEInvoicingConfig::BtnModificarClick);
    connect(u.BtnEliminar, &QPushButton::clicked, this, &TFrmEInvoicingConfig::BtnEliminarClick);

    // The menus of the two lists.
    pumDocumentos_ = new QMenu(this);
    // The 0 and 1 handed to MarcarParaTodos are the values that FDO_MODO_TRANSMISION shows as "En
    // lote" and "En línea".
    QMenu* marcar = pumDocumentos_->addMenu(QStringLiteral("Marcar para todos..."));
    connect(marcar->addAction(QStringLiteral("Transmisión en lote")), &QAction::triggered, this,
            [this] { MarcarParaTodos(0); });
    connect(marcar->addAction(QStringLiteral("Transmisión en línea")), &QAction::triggered, this,
            [this] { MarcarParaTodos(1); });
    connect(u.GrdDocumentos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pumDocumentos_->popup(ui_->GrdDocumentos->viewport()->mapToGlobal(p)); });
    pumDefiniciones_ = new QMenu(this);
    QAction* crear = pumDefiniciones_->addAction(QStringLiteral("Crear"));
    QAction* modificar = pumDefiniciones_->addAction(QStringLiteral("Modificar"));
    QAction* eliminar = pumDefiniciones_->addAction(QStringLiteral("Eliminar"));
    connect(crear, &QAction::triggered, this, &TFrmEInvoicingConfig::BtnCrearClick);
    connect(modificar, &QAction::triggered, this, &TFrmEInvoicingConfig::BtnModificarClick);
    connect(eliminar, &QAction::triggered, this, &TFrmEInvoicingConfig::BtnEliminarClick);
    // Worked out each time the menu opens, because the answer depends on the current definition.
    // In this menu a credit note definition can be deleted but not modified; hay is tested first
    // so that no field is read from an empty list.
    connect(pumDefiniciones_, &QMenu::aboutToShow, this, [this, modificar, eliminar] {
        const bool hay = defs_ && defs_->RecordCount() > 0;
        eliminar->setEnabled(hay);
        modificar->setEnabled(hay && defs_->FieldByName(QStringLiteral("FDO_CLASE")).AsInteger() != kDefNotaCredito);
    });
    connect(u.GrdDefiniciones, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pumDefiniciones_->popup(ui_->GrdDefiniciones->viewport()->mapToGlobal(p)); });

    // An error in this block skips the rest of it while the lines after it still run. The members
    // not reached stay null, which is why the handlers test datos_ and defs_ before using them.
    Intentar([&] {
        datos_ = std::make_unique<TTransaccionPantalla>(DMGlobal());
        lectura_ = std::make_unique<TTransaccionPantalla>(DMGlobal(), fb::Transaction::Modo::SoloLectura);
        // A separate transaction on IBDtbXX, for the providers and the definitions of their
        // connection values. It stays open until the screen closes, since ConstruirConexion reads
        // from it again whenever a provider is activated.
        comun_ = std::make_unique<fb::Transaction>(DMGlobal().IBDtbXX(), fb::Transaction::Modo::SoloLectura);
        comun_->StartTransaction();
        // The provider's code travels as item data, so the rest of the screen finds a provider
        // with findData and not by its position in the list.
        for (const auto& [codigo, nombre] : LeerProveedores(*comun_))
            u.CbProveedor->addItem(nombre, codigo);

        // The definitions of the chosen document, in the write transaction.
        defs_ = std::make_unique<TTablaBD>(datos_->Transaccion(), QStringLiteral("FEL_DOCUMENTOS"),
                                           QStringList{QStringLiteral("FDO_TIPO_DOC"), QStringLiteral("FDO_ITEM"),
                                                       QStringLiteral("FDO_CLASE_FACTURA")});
        // Ties the definitions to the current row of docs_: type, module and invoice class must
        // all match, so a definition of the same type in another module is left out. With docs_
        // closed or empty nothing is accepted, as happens when defs_ is opened below. The filter
        // reads docs_ at the moment it runs, so moving docs_ changes the list only after
        // Refiltrar.
        defs_->OnFilterRecord = [this](datos::TDataSet& ds, bool& acepta) {
            acepta = docs_.Active() && !docs_.IsEmpty() &&
                     ds.FieldByName(QStringLiteral("FDO_TIPO_DOC")).AsString() ==
                         docs_.FieldByName(QStringLiteral("TIPO")).AsString() &&
                     ds.FieldByName(QStringLiteral("FDO_MODULO")).AsInteger() ==
                         docs_.FieldByName(QStringLiteral("MODULO")).AsInteger() &&
                     ds.FieldByName(QStringLiteral("FDO_CLASE_FACTURA")).AsInteger() ==
                         docs_.FieldByName(QStringLiteral("FDO_CLASE_FACTURA")).AsInteger();
        };
        // A new definition takes its starting values from the current row of docs_, so docs_ must
        // be on the right document when the row is inserted.
        defs_->OnNewRecord = [this](datos::TDataSet& ds) {
            IniciarDefinicion(datos_->Transaccion(), ds, docs_.FieldByName(QStringLiteral("TIPO")).AsString(),
                              docs_.FieldByName(QStringLiteral("MODULO")).AsInteger(),
                              docs_.FieldByName(QStringLiteral("CLASE")).AsInteger(),
                              docs_.FieldByName(QStringLiteral("NOMBRE")).AsString(), plataforma::Hoy());
        };
        defs_->FieldByName(QStringLiteral("FDO_ACTIVO")).OnGetText = [](datos::TField& f, QString& t, bool) {
            t = f.IsNull() ? QString() : f.AsInteger() == 1 ? QStringLiteral("Si") : QStringLiteral("No");
        };
        defs_->FieldByName(QStringLiteral("FDO_CLASE")).OnGetText = [](datos::TField& f, QString& t, bool) {
            t = TextoClaseDefinicion(f.AsInteger());
        };
        defs_->FieldByName(QStringLiteral("FDO_ESTANDAR_DIAN")).OnGetText = [](datos::TField& f, QString& t, bool) {
            t = TextoEstandar(f.AsString().trimmed());
        };
        // The date is stored as a day number; zero or less counts as no date and shows an empty
        // cell.
        defs_->FieldByName(QStringLiteral("FDO_FECHA_INI")).OnGetText = [](datos::TField& f, QString& t, bool) {
            t = f.AsInteger() > 0 ? FechaPeriodoTexto(f.AsInteger(), 2) : QString();
        };
        defs_->SetFiltered(true);
        defs_->Open();

        const TParametrosFel p = LeerParametrosActivos(lectura_->Transaccion());
        proveedor_ = p.Proveedor;
        // No widget on this screen shows this value. It is kept in the member so that LeerPantalla
        // can hand it back when the settings are saved.
        contingencia_ = p.Contingencia;
        u.DtpFechaInicio->setDate(p.Inicio.isValid() ? p.Inicio : plataforma::Hoy());
        // An interval that is not in kIntervalosAcuses gives -1, which leaves the list with
        // nothing chosen.
        u.CbIntervalo->setCurrentIndex(int(kIntervalosAcuses.indexOf(p.Intervalo)));
        u.ChkCopiarXml->setChecked(p.CopiarXml);
        u.ChkCopiarPdf->setChecked(p.CopiarPdf);
        u.EdtRutaXml->setText(p.RutaXml);
        u.EdtRutaPdf->setText(p.RutaPdf);
        u.CbModoFactura->setCurrentIndex(p.Modo);
        u.CbModoEquivalente->setCurrentIndex(p.ModoEquivalente);
        // With no active provider the list starts without a choice, even if a provider's code was
        // read, and LblEstadoClick does nothing until one is picked.
        u.CbProveedor->setCurrentIndex(p.Activo ? u.CbProveedor->findData(p.Proveedor) : -1);
        PonerEstado(p.Activo);
        if (p.Activo) {
            LeerListas();
            ConstruirConexion();
        }
    });
    // toggled is emitted only when a box changes. One whose stored value equals its initial state
    // emits nothing, so the path fields and their buttons are set explicitly here.
    u.EdtRutaXml->setEnabled(u.ChkCopiarXml->isChecked());
    u.BtnRutaXml->setEnabled(u.ChkCopiarXml->isChecked());
    u.EdtRutaPdf->setEnabled(u.ChkCopiarPdf->isChecked());
    u.BtnRutaPdf->setEnabled(u.ChkCopiarPdf->isChecked());
    MostrarDocumentos(Estado() == kActivo);
    // activated comes from the user's choice and not from setCurrentIndex, so loading the list
    // above does not run the handler. It also comes when the same item is picked again, a case
    // that CbProveedorChange discards.
    connect(u.CbProveedor, &QComboBox::activated, this, &TFrmEInvoicingConfig::CbProveedorChange);

    // The available documents and the definitions.
    docs_.Name = QStringLiteral("CdsDocs");
    modeloDocs_.SetDataSet(&docs_);
    u.GrdDocumentos->setModel(&modeloDocs_);
    // Repeated here because LeerListas may have run above, before the grid had its model, when
    // there were no columns to size.
    AnchosDeColumnas(u.GrdDocumentos, modeloDocs_);
    u.GrdDocumentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    u.GrdDocumentos->setSelectionMode(QAbstractItemView::SingleSelection);
    u.GrdDocumentos->verticalHeader()->hide();
    // setModel gives the grid a new selection model, so this connection must come after it. Grid
    // rows count from 0 and RecNo from 1: row 0 is record 1. The test for a different record
    // avoids moving docs_ to where it already is; a real move lets AfterScroll refilter the
    // definitions.
    connect(u.GrdDocumentos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                if (i.isValid() && docs_.Active() && docs_.RecNo() != i.row() + 1)
                    docs_.SetRecNo(i.row() + 1);
            });
    modeloDefs_.SetDataSet(defs_.get());
    modeloDefs_.SetColumnas(
        {ColumnaTexto(QStringLiteral("FDO_ACTIVO"), QStringLiteral("Activa"), 50),
         ColumnaTexto(QStringLiteral("FDO_CLASE"), QStringLiteral("Clase"), 150),
         datos::ColumnaDe(QStringLiteral("FDO_ESTANDAR_DIAN"), QStringLiteral("Estándar DIAN "), 150, true),
         datos::ColumnaDe(QStringLiteral("FDO_PREFIJO"), QStringLiteral("Prefijo"), 60, true),
         datos::ColumnaDe(QStringLiteral("FDO_RESOLUCION"), QStringLiteral("No. de formulario"), 120, true),
         datos::ColumnaDe(QStringLiteral("FDO_FECHA_INI"), QStringLiteral("Fecha de expedición"), 130, true),
         datos::ColumnaDe(QStringLiteral("FDO_INI_CONSECUTIVO"), QStringLiteral("Consecutivo inicial"), 130, true),
         datos::ColumnaDe(QStringLiteral("FDO_FIN_CONSECUTIVO"), QStringLiteral("Consecutivo final"), 130, true)});
    u.GrdDefiniciones->setModel(&modeloDefs_);
    u.GrdDefiniciones->setSelectionBehavior(QAbstractItemView::SelectRows);
    u.GrdDefiniciones->setSelectionMode(QAbstractItemView::SingleSelection);
    u.GrdDefiniciones->setEditTriggers(QAbstractItemView::NoEditTriggers);
    u.GrdDefiniciones->verticalHeader()->hide();
    AnchosDeColumnas(u.GrdDefiniciones, modeloDefs_);
    connect(u.GrdDefiniciones->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                if (i.isValid() && defs_ && defs_->Active())
                    defs_->SetRecNo(i.row() + 1);
            });
    auto* docsVacio = TextoVacio(u.GrdDocumentos, kDocsVacio);
    auto* defsVacio = TextoVacio(u.GrdDefiniciones, kDefsVacio);
    docsVacio->setObjectName(QStringLiteral("LblDocsVacio"));
    defsVacio->setObjectName(QStringLiteral("LblDefsVacio"));
    // Keeps the empty-list texts and the two definition buttons in step with the number of rows.
    // It is connected to the reset, insertion and removal of rows in both models, and called once
    // by hand because the first load came before the connections.
    auto vacios = [this, docsVacio, defsVacio] {
        docsVacio->setVisible(modeloDocs_.rowCount() == 0);
        defsVacio->setVisible(modeloDefs_.rowCount() == 0);
        const bool hay = modeloDefs_.rowCount() > 0;
        ui_->BtnEliminar->setEnabled(hay);
        ui_->BtnModificar->setEnabled(hay);
    };
    for (auto* m : {&modeloDocs_, &modeloDefs_}) {
        connect(m, &QAbstractItemModel::modelReset, this, vacios);
        connect(m, &QAbstractItemModel::rowsInserted, this, vacios);
        connect(m, &QAbstractItemModel::rowsRemoved, this, vacios);
    }
    vacios();
}

// The state is kept in the label's property, which PonerEstado writes. LblEstadoClick,
// CbProveedorChange, cxLblOkClick and LeerPantalla decide by it, so a change of state must go
// through PonerEstado.
int TFrmEInvoicingConfig::Estado() const { return ui_->LblEstado->property(kTag).toInt(); }

bool TFrmEInvoicingConfig::PaginaDocumentosVisible() const { return ui_->PgcPaginas->isTabVisible(kPaginaDocumentos); }

// Finds the generated field by its object name, or gives null when there is none;
// ConstruirConexion uses this to reuse a field or create it.
QLineEdit* TFrmEInvoicingConfig::CampoConexion(const QString& nombre) const {
    return ui_->GrpConexion->findChild<QLineEdit*>(QStringLiteral("cxEdt") + nombre);
}

// Changes the label and its stored state but writes nothing to the database, so callers do the
// activation or deactivation first. The underline and the hand cursor appear while inactive, when
// a click on the label has an effect.
void TFrmEInvoicingConfig::PonerEstado(bool activo) {
    QLabel* l = ui_->LblEstado;
    QFont f = l->font();
    f.setUnderline(!activo);
    l->setFont(f);
    if (activo) {
        l->setText(QStringLiteral("Activo"));
        l->setStyleSheet(QStringLiteral("color: rgb(84, 150, 127);"));
        l->setToolTip(QStringLiteral("Proveedor tecnológico activo"));
        l->setCursor(Qt::ArrowCursor);
    } else {
        l->setText(QStringLiteral("Inactivo"));
        l->setStyleSheet(QStringLiteral("color: rgb(229, 0, 126);"));
        l->setToolTip(QStringLiteral("De clic para activar el proveedor tecnológico elegido"));
        l->setCursor(Qt::PointingHandCursor);
    }
    l->setProperty(kTag, activo ? kActivo : kInactivo);
}

void TFrmEInvoicingConfig::MostrarDocumentos(bool mostrar) {
    ui_->PgcPaginas->setTabVisible(kPaginaDocumentos, mostrar);
}

// Reloads docs_ through the write transaction, so it sees the definitions changed on this screen
// and not yet confirmed. The texts of the fields and the columns are set again after each load.
// The current row may change, so callers that need the same document must locate it again.
void TFrmEInvoicingConfig::LeerListas() {
    if (!datos_)
        return;
    Intentar([&] {
        QStringList avisos;
        // Detached during the load, so that moves of docs_ while it is being filled do not
        // refilter the definitions.
        docs_.AfterScroll = nullptr;
        CargarDocumentosDisponibles(datos_->Transaccion(), docs_, &avisos);
        // Null means that the document has no mode to show, and stays distinct from 0, which shows
        // as "En lote".
        docs_.FieldByName(QStringLiteral("FDO_MODO_TRANSMISION")).OnGetText = [](datos::TField& f, QString& t, bool) {
            t = f.IsNull() ? QString() : f.AsInteger() == 1 ? QStringLiteral("En línea") : QStringLiteral("En lote");
        };
        // Takes the word shown or its digit: "En línea" and "1" both store 1. Other text leaves
        // the value as it was.
        docs_.FieldByName(QStringLiteral("FDO_MODO_TRANSMISION")).OnSetText = [](datos::TField& f, const QString& t) {
            // Only a document with an active definition takes a mode.
            if (f.IsNull())
                return;
            if (t == u"En lote" || t == u"0")
                f.SetAsInteger(0);
            else if (t == u"En línea" || t == u"1")
                f.SetAsInteger(1);
        };
        docs_.FieldByName(QStringLiteral("CLASE")).OnGetText = [](datos::TField& f, QString& t, bool) {
            t = TextoClaseDocumento(f.AsInteger());
        };
        docs_.FieldByName(QStringLiteral("MODULO")).OnGetText = [](datos::TField& f, QString& t, bool) {
            t = f.AsInteger() == kModuloAdministrador ? QStringLiteral("Administrador") : QStringLiteral("Caja");
        };
        // The transmission mode is the one column not marked read-only, so it is the one edited in
        // the grid.
        modeloDocs_.SetColumnas(
            {datos::ColumnaDe(QStringLiteral("FDO_MODO_TRANSMISION"), QStringLiteral("Transmisión"), 90),
             datos::ColumnaDe(QStringLiteral("TIPO"), QStringLiteral("Tipo"), 50, true),
             datos::ColumnaDe(QStringLiteral("NOMBRE"), QStringLiteral("Nombre"), 260, true),
             ColumnaTexto(QStringLiteral("CLASE"), QStringLiteral("Clase"), 140),
             ColumnaTexto(QStringLiteral("MODULO"), QStringLiteral("Origen"), 90),
             datos::ColumnaDe(QStringLiteral("CONSECUTIVO"), QStringLiteral("Consecutivo"), 90, true)});
        AnchosDeColumnas(ui_->GrdDocumentos, modeloDocs_);
        for (const QString& aviso : avisos)
            MensajeDlg(aviso, {}, mtWarning, mbOK);
        // AfterScroll is still detached at this point, so the definitions of the first current
        // document have to be brought up explicitly.
        DocumentoElegido();
        // The definitions follow the chosen document.
        docs_.AfterScroll = [this](datos::TDataSet&) {
            if (defs_ && defs_->Active()) {
                defs_->Refiltrar();
                defs_->First();
            }
        };
    });
}

// Does more than the AfterScroll handler: it also calls Refrescar, because it is used after the
// definitions themselves may have changed, not just the chosen document.
void TFrmEInvoicingConfig::DocumentoElegido() {
    if (!defs_ || !defs_->Active())
        return;
    defs_->Refrescar();
    defs_->Refiltrar();
    defs_->First();
}

void TFrmEInvoicingConfig::QuitarConexion() {
    auto& u = *ui_;
    // findChildren returns its own list, so deleting while walking it is valid. The name prefix
    // and a code above 0 pick out the generated rows and leave the form's own address label and
    // field. They are deleted at once, so a later CampoConexion cannot find a field of the
    // previous provider.
    for (QWidget* w : u.GrpConexion->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QString n = w->objectName();
        if ((n.startsWith(u"cxLbl") || n.startsWith(u"cxEdt")) && w->property(kTag).toInt() > 0)
            delete w;
    }
    filasConexion_ = 0;
    u.GrpConexion->resize(u.GrpConexion->width(), kAltoConexion);
}

// Lays out one label and one field for each connection value, below the address. Row n sits n
// times kPasoConexion under EdtUrl, so three definitions place the last row three steps down and
// make the box three steps taller than kAltoConexion. Widgets that already exist under the same
// name are reused, so calling it again does not duplicate rows.
void TFrmEInvoicingConfig::ConstruirConexion() {
    auto& u = *ui_;
    Intentar([&] {
        // This call also fills urlOficial_, which the next statement needs and ModoCambiado uses
        // later, so it has to come first.
        const QList<TDefinicionConexion> definiciones = LeerDefinicionesConexion(*comun_, proveedor_, &urlOficial_);
        u.EdtUrl->setText(DireccionConexion(datos_->Transaccion(), proveedor_, u.CbModoFactura->currentIndex() == 1,
                                            urlOficial_, UrlPruebasDefecto()));
        const QFont fuente(QStringLiteral("Roboto Light"), 10);
        filasConexion_ = 0;
        for (const TDefinicionConexion& d : definiciones) {
            ++filasConexion_;
            const int y = u.EdtUrl->y() + kPasoConexion * filasConexion_;
            auto* etiqueta = u.GrpConexion->findChild<QLabel*>(QStringLiteral("cxLbl") + d.Nombre);
            if (!etiqueta) {
                etiqueta = new QLabel(u.GrpConexion);
                etiqueta->setObjectName(QStringLiteral("cxLbl") + d.Nombre);
            }
            etiqueta->setText(d.Mascara + u':');
            etiqueta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            etiqueta->setGeometry(u.LblUrl->x(), y, u.LblUrl->width(), u.EdtUrl->height());
            etiqueta->setFont(fuente);
            // The code identifies the value when saving: cxLblOkClick reads it from the field to
            // pair it with the text.
            etiqueta->setProperty(kTag, d.Codigo);
            etiqueta->show();
            auto* campo = CampoConexion(d.Nombre);
            if (!campo) {
                campo = new QLineEdit(u.GrpConexion);
                campo->setObjectName(QStringLiteral("cxEdt") + d.Nombre);
            }
            campo->setGeometry(u.EdtUrl->x(), y, u.EdtUrl->width(), u.EdtUrl->height());
            campo->setFont(fuente);
            campo->setProperty(kTag, d.Codigo);
            campo->setMaxLength(256);
            // The password is recognized by its label text, which must match exactly; such a field
            // is masked and left blank, while the others show their stored value.
            const bool clave = d.Mascara == u"Contraseña";
            if (clave) {
                campo->setEchoMode(QLineEdit::Password);
                campo->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
                // The stored password is never shown: untouched, it stays.
                campo->clear();
            } else {
                campo->setText(LeerParametroConexion(proveedor_, d.Codigo, datos_->Transaccion()));
            }
            // Sets the starting point for isModified, by which cxLblOkClick tells a password the
            // user typed from one left alone.
            campo->setModified(false);
            campo->show();
        }
        u.GrpConexion->resize(u.GrpConexion->width(), kAltoConexion + kPasoConexion * filasConexion_);
        u.GrpConexion->setVisible(true);
    });
}

// Activates the chosen provider; it does nothing when one is already active or none is chosen. The
// screen changes only after ActivarProveedor succeeds, and the work is done in the transaction
// that cxLblOkClick confirms.
void TFrmEInvoicingConfig::LblEstadoClick() {
    if (Estado() != kInactivo || ui_->CbProveedor->currentIndex() < 0 || !datos_)
        return;
    // Set before LeerPantalla, which takes the provider from this member and not from the list.
    proveedor_ = qint16(ui_->CbProveedor->currentData().toInt());
    fel::TParametrosFel p = LeerPantalla();
    if (!Intentar([&] { ActivarProveedor(datos_->Transaccion(), p); }))
        return;
    MostrarDocumentos(true);
    PonerEstado(true);
    ConstruirConexion();
    LeerListas();
}

// While inactive, a choice just replaces the provider and reloads the lists; activating it takes a
// click on the state label. While active, a different provider needs confirmation. With provider 3
// active, picking 5 and answering yes leaves proveedor_ at 5, the state inactive and both the
// documents page and the connection box hidden. Answering no puts 3 back in the list.
void TFrmEInvoicingConfig::CbProveedorChange(int indice) {
    auto& u = *ui_;
    if (indice < 0 || !datos_)
        return;
    const qint16 codigo = qint16(u.CbProveedor->itemData(indice).toInt());
    if (proveedor_ == 0 || Estado() == kInactivo) {
        proveedor_ = codigo;
        LeerListas();
        return;
    }
    if (codigo == proveedor_)
        return;
    if (MensajeDlg(kConfirmarCambioProveedor, {}, mtConfirmation, mbYes | mbNo) != mrYes) {
        const QSignalBlocker bloqueo(u.CbProveedor);
        u.CbProveedor->setCurrentIndex(u.CbProveedor->findData(proveedor_));
        return;
    }
    proveedor_ = codigo;
    QuitarConexion();
    if (!Intentar([&] { DesactivarProveedores(datos_->Transaccion()); }))
        return;
    LeerListas();
    PonerEstado(false);
    MostrarDocumentos(false);
    u.GrpConexion->setVisible(false);
}

// Keeps one connection for each mode list. It connects only when there is none, so a change cannot
// run the handler twice, and clears the handle after disconnecting so that the next call can
// connect again.
void TFrmEInvoicingConfig::ConectarModo(QComboBox* lista, void (TFrmEInvoicingConfig::*manejador)(int), bool conectar) {
    QMetaObject::Connection& c = lista == ui_->CbModoFactura ? conModoFactura_ : conModoEquivalente_;
    if (conectar && !c)
        c = connect(lista, &QComboBox::currentIndexChanged, this, manejador);
    else if (!conectar && c) {
        disconnect(c);
        c = {};
    }
}

// Allows the step from testing to official after a confirmation and refuses the way back. Going
// from 1 to 0 restores 1 and shows a message; going from 0 to 1 asks, and an answer other than yes
// restores 0.
void TFrmEInvoicingConfig::ModoCambiado(QComboBox* lista, QComboBox* otra,
                                        void (TFrmEInvoicingConfig::*manejador)(int)) {
    if (lista->currentIndex() == 0) {
        // setCurrentIndex emits currentIndexChanged, so the handler is disconnected while the
        // index is put back. Otherwise restoring 1 would ask for the official confirmation, and
        // restoring 0 further down would be taken as a forbidden return to testing.
        ConectarModo(lista, manejador, false);
        lista->setCurrentIndex(1);
        ConectarModo(lista, manejador, true);
        MensajeDlg(kNoRetornarPruebas, {}, mtInformation, mbOK);
        return;
    }
    if (MensajeDlg(kConfirmarOficial, {}, mtConfirmation, mbYes | mbNo) != mrYes) {
        ConectarModo(lista, manejador, false);
        lista->setCurrentIndex(0);
        ConectarModo(lista, manejador, true);
        return;
    }
    // The official address is put in when the first of the two lists becomes official. If the
    // other already is, the address stays as it stands, including what the user may have typed in
    // it.
    if (otra->currentIndex() == 0)
        ui_->EdtUrl->setText(urlOficial_);
}

void TFrmEInvoicingConfig::CbModoFacturaChange(int) {
    ModoCambiado(ui_->CbModoFactura, ui_->CbModoEquivalente, &TFrmEInvoicingConfig::CbModoFacturaChange);
}

void TFrmEInvoicingConfig::CbModoEquivalenteChange(int) {
    ModoCambiado(ui_->CbModoEquivalente, ui_->CbModoFactura, &TFrmEInvoicingConfig::CbModoEquivalenteChange);
}

// Reopens the address field, which showEvent locks when a mode is already official.
void TFrmEInvoicingConfig::BtnHabilitarUrlClick() {
    ui_->EdtUrl->setEnabled(true);
    ui_->EdtUrl->setFocus();
}

void TFrmEInvoicingConfig::ElegirCarpeta(QLineEdit* ruta) {
    const QString carpeta = QFileDialog::getExistingDirectory(this, kSeleccioneDirectorio, ruta->text());
    // A cancelled dialog returns an empty path, and the folder already written is kept.
    if (!carpeta.isEmpty())
        ruta->setText(carpeta);
}

fel::TParametrosFel TFrmEInvoicingConfig::LeerPantalla() const {
    const auto& u = *ui_;
    fel::TParametrosFel p;
    p.Proveedor = proveedor_;
    p.Activo = Estado() == kActivo;
    p.Inicio = u.DtpFechaInicio->date();
    p.Contingencia = contingencia_;
    p.Intervalo = u.CbIntervalo->currentText();
    p.CopiarXml = u.ChkCopiarXml->isChecked();
    p.RutaXml = u.EdtRutaXml->text();
    p.CopiarPdf = u.ChkCopiarPdf->isChecked();
    p.RutaPdf = u.EdtRutaPdf->text();
    // Only index 1 counts as official; a list with nothing chosen (-1) is read as testing.
    p.Modo = u.CbModoFactura->currentIndex() == 1 ? 1 : 0;
    p.ModoEquivalente = u.CbModoEquivalente->currentIndex() == 1 ? 1 : 0;
    return p;
}

// Saves everything and closes, provided that a provider is active. The address is passed on its
// own, and the loop gathers the generated fields by their code. Saving and confirming share one
// Intentar: if either fails, the message is shown and the screen stays open with what was typed.
void TFrmEInvoicingConfig::cxLblOkClick() {
    if (Estado() != kActivo) {
        MensajeDlg(kDebeActivarProveedor, {}, mtWarning, mbOK);
        return;
    }
    QList<std::pair<qint16, QString>> valores;
    for (QLineEdit* campo : ui_->GrpConexion->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        const int codigo = campo->property(kTag).toInt();
        if (codigo <= 0 || !campo->objectName().startsWith(u"cxEdt"))
            continue;
        // An untouched password keeps the stored one.
        if (campo->echoMode() == QLineEdit::Password && !campo->isModified())
            continue;
        valores.append({qint16(codigo), campo->text()});
    }
    const bool grabado = Intentar([&] {
        GrabarConfiguracion(datos_->Transaccion(), LeerPantalla(), ui_->EdtUrl->text(), valores, docs_);
        datos_->Confirmar();
    });
    if (grabado)
        Cerrar();
}

// Discards nothing by itself: it closes the screen, and closeEvent releases the transactions.
void TFrmEInvoicingConfig::cxLblCancelClick() {
    if (MensajeDlg(kIgnorarCambios, {}, mtConfirmation, mbYes | mbNo) == mrYes)
        Cerrar();
}

void TFrmEInvoicingConfig::BtnCrearClick() {
    if (!datos_ || !docs_.Active() || docs_.IsEmpty())
        return;
    // The values are copied now because LeerListas reloads docs_ further down, and the type and
    // module are needed afterwards to find the same document again.
    const QString tipo = docs_.FieldByName(QStringLiteral("TIPO")).AsString();
    const int modulo = docs_.FieldByName(QStringLiteral("MODULO")).AsInteger();
    const int clase = docs_.FieldByName(QStringLiteral("CLASE")).AsInteger();
    const int claseFactura = docs_.FieldByName(QStringLiteral("FDO_CLASE_FACTURA")).AsInteger();
    const QString nombre = docs_.FieldByName(QStringLiteral("NOMBRE")).AsString();
    if (tipo.trimmed().isEmpty()) {
        MensajeDlg(kTipoVacio, {}, mtWarning, mbOK);
        return;
    }
    Intentar([&] {
        const int activas = DefinicionesActivas(datos_->Transaccion(), tipo, modulo, claseFactura);
        // An invoice may get another definition while one is active, after a confirmation that is
        // skipped when there is none. A note takes a single active definition, so a second one is
        // refused.
        if (clase == kClaseFactura) {
            if (activas == 0 || MensajeDlg(kYaExisteActiva, {}, mtConfirmation, mbYes | mbNo) == mrYes)
                (new TFrmEInvoicingDocDefsDetail(*defs_, datos_->Transaccion(), tipo, TipoDefinicionFactura(nombre),
                                                 modulo, kDefinicionCrear, this))
                    ->exec();
        } else if (clase == kClaseNota) {
            if (activas > 0)
                MensajeDlg(kNotaYaDefinida, {}, mtWarning, mbOK);
            else
                (new TFrmEInvoicingDocDefsDetailNote(*defs_, datos_->Transaccion(), tipo, TipoDefinicionNota(nombre),
                                                     modulo, kDefinicionCrear, this))
                    ->exec();
        }
    });
    LeerListas();
    docs_.Locate(QStringLiteral("TIPO;MODULO"), {tipo, modulo});
    // RecNo counts from 1 and grid rows from 0, so record 5 is row 4.
    ui_->GrdDocumentos->selectRow(docs_.RecNo() - 1);
    DocumentoElegido();
}

// The dialog depends on the class of the document, not on that of the definition. Afterwards just
// the definitions are refreshed; docs_ is not reloaded and keeps its row.
void TFrmEInvoicingConfig::BtnModificarClick() {
    if (!datos_ || !defs_ || defs_->RecordCount() == 0 || docs_.IsEmpty())
        return;
    const QString tipo = docs_.FieldByName(QStringLiteral("TIPO")).AsString();
    const int modulo = docs_.FieldByName(QStringLiteral("MODULO")).AsInteger();
    const QString nombre = docs_.FieldByName(QStringLiteral("NOMBRE")).AsString();
    const bool factura = docs_.FieldByName(QStringLiteral("CLASE")).AsInteger() == kClaseFactura;
    Intentar([&] {
        if (factura)
            (new TFrmEInvoicingDocDefsDetail(*defs_, datos_->Transaccion(), tipo, TipoDefinicionFactura(nombre), modulo,
                                             kDefinicionModificar, this))
                ->exec();
        else
            (new TFrmEInvoicingDocDefsDetailNote(*defs_, datos_->Transaccion(), tipo, TipoDefinicionNota(nombre),
                                                 modulo, kDefinicionModificar, this))
                ->exec();
    });
    DocumentoElegido();
}

// A type already in use is refused before the user is asked anything. The type and module are
// copied before the reload, so that the same document can be selected again. The deletion goes
// through the write transaction and takes effect for good when the settings are accepted.
void TFrmEInvoicingConfig::BtnEliminarClick() {
    if (!datos_ || !defs_ || defs_->RecordCount() == 0)
        return;
    const QString tipo = defs_->FieldByName(QStringLiteral("FDO_TIPO_DOC")).AsString();
    Intentar([&] {
        if (TipoDocumentoUsado(tipo, datos_->Transaccion())) {
            MensajeDlg(kTipoUtilizado, {}, mtWarning, mbOK);
            return;
        }
        if (MensajeDlg(kConfirmarEliminar, {}, mtConfirmation, mbYes | mbNo) != mrYes)
            return;
        const QString docTipo = docs_.FieldByName(QStringLiteral("TIPO")).AsString();
        const int modulo = docs_.FieldByName(QStringLiteral("MODULO")).AsInteger();
        defs_->Delete();
        LeerListas();
        docs_.Locate(QStringLiteral("TIPO;MODULO"), {docTipo, modulo});
        ui_->GrdDocumentos->selectRow(docs_.RecNo() - 1);
        DocumentoElegido();
    });
}

void TFrmEInvoicingConfig::MarcarParaTodos(int modo) { MarcarTransmision(docs_, modo); }

// Inside an MDI area the frame is what must be closed; it closes the widget within it, so
// closeEvent runs in both cases.
void TFrmEInvoicingConfig::Cerrar() {
    if (auto* ventana = qobject_cast<QMdiSubWindow*>(parentWidget()))
        ventana->close();
    else
        close();
}

// A widget can be shown several times, so mostrada_ limits this setup to the first. The mode lists
// are connected here, once Abrir has loaded their values. If either mode is official the address
// is locked and the button that unlocks it appears.
void TFrmEInvoicingConfig::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (mostrada_)
        return;
    mostrada_ = true;
    auto& u = *ui_;
    ConectarModo(u.CbModoFactura, &TFrmEInvoicingConfig::CbModoFacturaChange, true);
    ConectarModo(u.CbModoEquivalente, &TFrmEInvoicingConfig::CbModoEquivalenteChange, true);
    if (u.CbModoFactura->currentIndex() == 1 || u.CbModoEquivalente->currentIndex() == 1) {
        u.EdtUrl->setEnabled(false);
        u.BtnHabilitarUrl->setVisible(true);
    }
    // isVisibleTo tells whether the field would be seen once the screen is shown; it is false
    // while the connection box is hidden, as happens with no active provider.
    if (u.EdtUrl->isEnabled() && u.EdtUrl->isVisibleTo(this))
        u.EdtUrl->setFocus();
}

// cerrada_ makes the release happen once even if the close event comes again. defs_ works on the
// transaction of datos_, so it has to be destroyed before it, and AfterScroll is removed first
// because its handler uses defs_.
void TFrmEInvoicingConfig::closeEvent(QCloseEvent* evento) {
    if (!cerrada_) {
        cerrada_ = true;
        // Everything not accepted goes back: the tables first, then the
        // three transactions.
        modeloDocs_.SetDataSet(nullptr);
        modeloDefs_.SetDataSet(nullptr);
        docs_.AfterScroll = nullptr;
        docs_.Close();
        defs_.reset();
        if (comun_ && comun_->InTransaction())
            comun_->Rollback();
        comun_.reset();
        lectura_.reset();
        datos_.reset();
    }
    QWidget::closeEvent(evento);
}

// Acts on the release of the left button and returns true to consume the event; anything else goes
// on to the base class. The type is checked before the cast, since other events are not
// QMouseEvent.
bool TFrmEInvoicingConfig::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        if (objeto == ui_->cxLblOk) {
            cxLblOkClick();
            return true;
        }
        if (objeto == ui_->cxLblCancel) {
            cxLblCancelClick();
            return true;
        }
        if (objeto == ui_->LblEstado) {
            LblEstadoClick();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
