/*
 * Lists the stores and edits one in a tabbed detail form, along with its payment-means accounts,
 * document counters and the general parameters row. The detail's constructor binds widgets to
 * columns through a naming rule and the column arrays, then connects the rules for leaving editors
 * and changing combos. Those rules read and write the shared datasets, with old field values
 * serving to detect changes or restore rejected counters. On acceptance, ValidarAceptar checks and
 * adjusts the store row, and GrabarLaterales writes the side data through the list's transaction.
 * The form needs the list alive throughout, since its tables and transaction come from there.
 */
#include "backoffice/catalogs/UntPsCartillaAlmacenes.h"

#include "backoffice/catalogs/Almacenes.h"
#include "backoffice/catalogs/Consecutivos.h"
#include "backoffice/catalogs/UntPsMantenimientoConsecutivos.h"
#include "backoffice/core/IngresoUsuario.h"
#include "backoffice/core/UntComponentesQuorvi.h"
#include "backoffice/interchange/UntPsParamTrasferencia.h"
#include "common/FncQuorvi.h"
#include "platform/Reloj.h"
#include "printing/DisenadorFormatos.h"
#include "printing/UntPsDMImpresion.h"
#include "ui_UntPsDetalleCartillaAlmacenes.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// The editors are named after their columns: CONSECUTIVO_FACTURADF_FE is
// EdtConsecutivoFacturadfFe, CONTROL_EXISTENCIA CmbControlExistencia.
QString NombreControl(const char* prefijo, const QString& columna) {
    // Each piece between underscores gets one capital and the rest in lower case, so "Cmb" with
    // CODIGO_FORMA_PAGO_3 gives CmbCodigoFormaPago3. A name without underscores stays one word:
    // CONSECUTIVOXPARTES gives CmbConsecutivoxpartes, with a small x. The result is used in
    // findChild, so a widget must carry exactly this name to be found; the callers skip a column
    // whose widget is not found.
    QString nombre = QLatin1String(prefijo);
    for (const QString& parte : columna.split(u'_', Qt::SkipEmptyParts))
        nombre += parte.left(1).toUpper() + parte.mid(1).toLower();
    return nombre;
}

// The store's line-edit columns, tab by tab.
const char* const kEdiciones[] = {
    "CODIGO", "IDENTIFICACION", "VERIFICACION", "DESCRIPCION", "DIRECCION", "TELEFONOS", "CELULAR",
    "CONSECUTIVO_COTIZACION", "CONSECUTIVO_SEPARACION", "PORCENTAJE_CREE", "RUTA_BACKUP",
    // "Consecutivos"
    "CONSECUTIVO_FACTURA", "RESOLUCION_FACTURA", "PREFIJO_FACTURA", "CONSECUTIVO_FACTURAF", "FECHA_VENCE_FACTURA",
    "CONSECUTIVO_FACTURAD", "RESOLUCION_FACTURAD", "PREFIJO_FACTURAD", "CONSECUTIVO_FACTURADF", "FECHA_VENCE_FACTURAD",
    "AVISO_FIN_CONSECUTIVO",
    // "Consecutivos Contingencia"
    "CONSECUTIVO_FACTURA_FE", "RESOLUCION_FACTURA_FE", "PREFIJO_FACTURA_FE", "CONSECUTIVO_FACTURAF_FE",
    "FECHA_VENCE_FACTURA_FE", "CONSECUTIVO_FACTURAD_FE", "RESOLUCION_FACTURAD_FE", "PREFIJO_FACTURAD_FE",
    "CONSECUTIVO_FACTURADF_FE", "FECHA_VENCE_FACTURAD_FE",
    // "Cuentas contables"
    "CUENTA_INTCTE", "CUENTA_CAR_INTCTE", "CUENTA_INTMORA", "CUENTA_ANTICIPOS", "CUENTA_INTCTE_NIIF",
    "CUENTA_CAR_INTCTE_NIIF", "CUENTA_INTMORA_NIIF", "CUENTA_ANTICIPOS_NIIF", "EN_LINEA_ID", "EN_LINEA_KEY",
    "EN_LINEA_URL",
    // "Redondeo de valores / Decimales"
    "NUMERO_DEC_CANTIDAD", "NUMERO_DEC_VALORES", "NUM_DEC_CANTIDAD_INV", "NUM_DEC_VALORES_INV",
    // "Medios de pago"
    "NOMBRE_FORMA_PAGO_1", "NOMBRE_FORMA_PAGO_2", "NOMBRE_FORMA_PAGO_3", "NOMBRE_FORMA_PAGO_4", "NOMBRE_FORMA_PAGO_5",
    "NOMBRE_FORMA_PAGO_6", "NOMBRE_FORMA_PAGO_7", "NOMBRE_FORMA_PAGO_8"};

// A subset of kEdiciones: these columns are bound there first and get the digits restriction in a
// second pass. An entry here does not bind its editor.
const char* const kSoloDigitos[] = {"IDENTIFICACION",
                                    "VERIFICACION",
                                    "TELEFONOS",
                                    "CELULAR",
                                    "AVISO_FIN_CONSECUTIVO",
                                    "CUENTA_INTCTE",
                                    "CUENTA_CAR_INTCTE",
                                    "CUENTA_INTMORA",
                                    "CUENTA_ANTICIPOS",
                                    "CUENTA_INTCTE_NIIF",
                                    "CUENTA_CAR_INTCTE_NIIF",
                                    "CUENTA_INTMORA_NIIF",
                                    "CUENTA_ANTICIPOS_NIIF"};

// Store columns that hold a yes/no choice. FORMATO_PDF_DISTRIBUIDOR belongs here despite its
// prefix: it takes yes or no, while the columns of kFormatos take the code of a print layout.
const char* const kSiNoColumnas[] = {"OBSERVACIONES_FACTURA", "BUSCAR_PARTE",         "INFO_DOMICILIO",
                                     "SINCRONIZAMD",          "CLIENTE_OBLIGATORIO",  "CONTROL_ENTREGAS",
                                     "ELIMINAR_REGISTRO",     "IMPRESION_LINEA",      "IMPRIME_TICKET",
                                     "APLICA_NIIF",           "CONTROL_EXISTENCIA",   "MANEJA_COMPUESTO",
                                     "ELEGIR_PRECIO",         "CALCULAR_RETENCIONES", "CALCULAR_AUTORRETENCION",
                                     "DATOS_MODALIDAD_PAGO",  "CONSECUTIVOXPARTES",   "CONSECUTIVOXPARTESD",
                                     "CONTINGENCIA_FEP",      "CONTINGENCIA_FEV",     "FORMATO_PDF_DISTRIBUIDOR"};

// Unlike the other column arrays, these name columns of the general parameters table, so their
// combos are bound to Parametros() and their changes are posted by GrabarLaterales, not with the
// store row.
const char* const kRedondeos[] = {"REDONDEO_VENTA",      "REDONDEO_DESCUENTO", "REDONDEO_IVA",
                                  "REDONDEO_CONSUMO",    "REDONDEO_RETEICA",   "REDONDEO_RETEIVA",
                                  "REDONDEO_RETEFUENTE", "REDONDEO_DTOS",      "REDONDEO_CREE"};

// Each of these store columns keeps the numeric code of a print layout. All the combos share the
// one list of codes and names that the constructor reads.
const char* const kFormatos[] = {"FORMATO_IMPRESION",
                                 "FORMATO_ARQUEO",
                                 "FORMATO_BONO",
                                 "FORMATO_DEVOLUCION",
                                 "FORMATO_ABONO",
                                 "FORMATO_RETIRO_PARCIAL",
                                 "FORMATO_IMPRESIOND",
                                 "FORMATO_CONTROL",
                                 "FORMATO_COTIZACION",
                                 "FORMATO_RECIBO_CARTERA",
                                 "FORMATO_SEPARACION_ARTICULOS",
                                 "FORMATO_ANTICIPO_SEPARACION",
                                 "FORMATO_TICKET",
                                 "FORMATO_NOTA_CREDITO"};

// The account cells take digits only.
class DelegadoCuentas : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class picks the editor for the cell; only a line edit gets the validator. The
    // pattern covers the whole text and also matches an empty one, so "1105" is accepted, "11a" is
    // not, and an account can be cleared. The validator has the editor as its parent and is
    // deleted with it.
    QWidget* createEditor(QWidget* padre, const QStyleOptionViewItem& opcion,
                          const QModelIndex& indice) const override {
        QWidget* w = QStyledItemDelegate::createEditor(padre, opcion, indice);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        return w;
    }
};

}  // namespace

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaAlmacenes::TFrmPsCartillaAlmacenes(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Almacen, QStringLiteral("Cartilla de almacenes"),
                     QStringLiteral("Cartilla de almacenes"), padre) {
    // Called from the derived constructor, where virtual calls already reach this class's
    // overrides; during the base constructor they would still resolve to the base versions.
    Iniciar();
    // The store row comes with the database: it is never created nor deleted here.
    for (QAction* a : {MnuInsertar(), MnuBorrar()}) {
        // Both removals are needed: an action that is still attached to the grid can be triggered
        // by its shortcut even when the menu no longer shows it.
        PumDetalle()->removeAction(a);
        Grilla()->removeAction(a);
    }
}

std::vector<datos::TColumna> TFrmPsCartillaAlmacenes::Columnas() {
    return {Columna(QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), 70),
            Columna(QStringLiteral("DESCRIPCION"), QStringLiteral("DESCRIPCIÓN"), 300),
            Columna(QStringLiteral("IDENTIFICACION"), QStringLiteral("IDENTIFICACIÓN"), 140),
            Columna(QStringLiteral("VERIFICACION"), QStringLiteral("D.V."), 40)};
}

// Opens the tables only if they are closed, so one already in use keeps its current row and state.
// AplicarModo later asks the general parameters for their state and row count.
void TFrmPsCartillaAlmacenes::PrepararTabla() {
    for (TTablaGlobal t : {TTablaGlobal::Ciudad, TTablaGlobal::ParametrosGenerales}) {
        TTablaBD& tabla = Datos().Tabla(t);
        if (!tabla.Active())
            tabla.Open();
    }
}

// The detail receives this list by reference and reaches the tables, the connection and the
// transaction through Lista(), so the list has to outlive it.
TFrmPsDetalleCartilla* TFrmPsCartillaAlmacenes::CrearDetalle() { return new TFrmPsDetalleCartillaAlmacenes(*this); }

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaAlmacenes::TFrmPsDetalleCartillaAlmacenes(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaAlmacenes>()) {
    // Must come first: it creates the widgets under Contenido(), which is where the findChild
    // calls below search.
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    connect(u.BtnParametrosAsiento, &QPushButton::clicked, this,
            &TFrmPsDetalleCartillaAlmacenes::BtnParametrosAsientoClick);
    // Line edits and check boxes reach the store row through Enlace(), while combos bind straight
    // to the dataset. That is why code that sets a field calls Enlace().Mostrar() afterwards to
    // refresh the editors.
    TTablaBD& t = Tabla();
    for (const char* c : kEdiciones)
        if (auto* e = Contenido()->findChild<QLineEdit*>(NombreControl("Edt", QLatin1String(c))))
            Enlace().Edicion(e, QLatin1String(c));
    for (const char* c : kSoloDigitos)
        if (auto* e = Contenido()->findChild<QLineEdit*>(NombreControl("Edt", QLatin1String(c))))
            SoloDigitos(e);
    for (const char* c : kSiNoColumnas)
        if (auto* combo = Contenido()->findChild<datos::TcxMaDBComboBox*>(NombreControl("Cmb", QLatin1String(c)))) {
            // The first list holds the codes that are stored and the second the texts that are
            // shown for them. They are paired by position, so both need the same length and order.
            combo->Properties().SetItems(kSiNo);
            combo->Properties().SetItemsLista(kSiNoTexto);
            combo->SetDataBinding(&t, QLatin1String(c));
        }
    Enlace().Casilla(u.ChkDobleFuncion, QStringLiteral("DOBLE_FUNCION"));
    Enlace().Casilla(u.ChkEnLinea, QStringLiteral("EN_LINEA"));
    u.CmbDatosModalidadPago->setEnabled(false);
    // The code identifies the store: Almacen() reads it from the row and the account queries use
    // it as their key. A change typed here would send the account edits to another store.
    u.EdtCodigo->setEnabled(false);
    t.FieldByName(QStringLiteral("PORCENTAJE_CREE")).SetDisplayFormat(QStringLiteral(",0.00"));
    t.FieldByName(QStringLiteral("AVISO_FIN_CONSECUTIVO")).SetDisplayFormat(QStringLiteral(",0"));

    // The roundings of PARAMETROS_GENERALES.
    const QStringList redondeos = {QString::number(kNoRedondear), QString::number(kRedondearAlPeso),
                                   QString::number(kRedondearALaDecena)};
    // Same order as the codes above: the third text, "A la decena", stands for
    // kRedondearALaDecena. A new rounding has to be added at the same position in both lists.
    const QStringList textosRedondeo = {QStringLiteral("No redondear"), QStringLiteral("Al peso"),
                                        QStringLiteral("A la decena")};
    for (const char* c : kRedondeos)
        if (auto* combo = Contenido()->findChild<datos::TcxMaDBComboBox*>(NombreControl("Cmb", QLatin1String(c)))) {
            combo->Properties().SetItems(redondeos);
            combo->Properties().SetItemsLista(textosRedondeo);
            combo->SetDataBinding(&Parametros(), QLatin1String(c));
        }

    // FormCreate: the layouts of the print data module for the fourteen look-ups.
    QStringList codigos, nombres;
    // A failure here is shown and the form still opens, with the layouts read so far. Code and
    // name are appended together, so the two lists stay paired.
    try {
        for (const impresion::EntradaFormato& f : impresion::ListaFormatos()) {
            codigos << QString::number(f.codigo);
            nombres << f.nombre.trimmed();
        }
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
    for (const char* c : kFormatos)
        if (auto* combo = Contenido()->findChild<datos::TcxMaDBComboBox*>(NombreControl("Cmb", QLatin1String(c)))) {
            combo->Properties().SetItems(codigos);
            combo->Properties().SetItemsLista(nombres);
            combo->SetDataBinding(&t, QLatin1String(c));
        }
    ListasBusqueda();
    // Every combo of the screen shows the text of its choice ("Si", "Al peso",
    // the layout's name), not the stored code.
    for (auto* combo : Contenido()->findChildren<datos::TcxMaDBComboBox*>())
        combo->SetMostrarTextoLista(true);

    // The accounts of the payment means.
    cuentas_.AddField(QStringLiteral("MODALIDAD_PAGO"), datos::ftInteger);
    // The field names repeat the select list of LeerCuentas, which fills this dataset.
    // MODALIDAD_PAGO has no grid column, yet it must be loaded because AfterPost uses it as the
    // key of the row to update.
    cuentas_.AddField(QStringLiteral("DESCRIPCION"), datos::ftString, 40);
    cuentas_.AddField(QStringLiteral("CUENTA_CONTABLE"), datos::ftString, 20);
    cuentas_.AddField(QStringLiteral("CUENTA_CONTABLE_NIIF"), datos::ftString, 16);
    cuentas_.CreateDataSet();
    // Saves an account row as soon as it is posted, through the list's transaction and without
    // waiting for "Aceptar". The flag holds this back while LeerCuentas loads rows; otherwise data
    // just read could be written straight back.
    cuentas_.AfterPost = [this](datos::TDataSet& ds) {
        if (leyendoCuentas_)
            return;
        ActualizarCuentasMedioPago(Lista().Datos().Transaccion(), Almacen(),
                                   ds.FieldByName(QStringLiteral("MODALIDAD_PAGO")).AsInteger(),
                                   ds.FieldByName(QStringLiteral("CUENTA_CONTABLE")).AsString(),
                                   ds.FieldByName(QStringLiteral("CUENTA_CONTABLE_NIIF")).AsString());
    };
    modeloCuentas_.SetDataSet(&cuentas_);
    datos::TColumna descripcion, cuenta, niif;
    descripcion.FieldName = QStringLiteral("DESCRIPCION");
    descripcion.Titulo = QStringLiteral("Descripción");
    descripcion.Ancho = 240;
    // The description comes from the joined MODALIDAD_PAGO table and AfterPost does not save it,
    // so an edit here would be lost at the next read.
    descripcion.ReadOnly = true;
    cuenta.FieldName = QStringLiteral("CUENTA_CONTABLE");
    cuenta.Titulo = QStringLiteral("Cuenta contable");
    cuenta.Ancho = 160;
    niif.FieldName = QStringLiteral("CUENTA_CONTABLE_NIIF");
    niif.Titulo = QStringLiteral("Cuenta contable NIIF");
    niif.Ancho = 160;
    modeloCuentas_.SetColumnas({descripcion, cuenta, niif});
    u.GrdCuentas->setModel(&modeloCuentas_);
    // A view does not take ownership of its delegate, so the grid is given as the parent to have
    // the delegate deleted with it.
    u.GrdCuentas->setItemDelegate(new DelegadoCuentas(u.GrdCuentas));
    u.GrdCuentas->verticalHeader()->hide();
    // The limit has to match the three columns passed to SetColumnas.
    for (int c = 0; c < 3; ++c)
        u.GrdCuentas->setColumnWidth(c, modeloCuentas_.Columna(c).Ancho);
    connect(&modeloCuentas_, &datos::TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, {}, mtError, mbOK); });

    // The rules.
    Requeridos({u.EdtIdentificacion, u.EdtDescripcion});
    // Connected after the bindings above, so filling the combos during construction does not run
    // these handlers. AplicarModo brings the screen to its starting state instead.
    connect(u.PgAlmacenes, &QTabWidget::currentChanged, this, &TFrmPsDetalleCartillaAlmacenes::PgAlmacenesChange);
    // currentIndexChanged also fires when code changes the index, so the counters and buttons
    // follow the row being shown as well as a choice made by the user. The same holds for the next
    // two connections.
    connect(u.CmbConsecutivoxpartes, &QComboBox::currentIndexChanged, this,
            &TFrmPsDetalleCartillaAlmacenes::CmbConsecutivoxpartesChange);
    connect(u.CmbConsecutivoxpartesd, &QComboBox::currentIndexChanged, this,
            &TFrmPsDetalleCartillaAlmacenes::CmbConsecutivoxpartesdChange);
    connect(u.CmbEliminarRegistro, &QComboBox::currentIndexChanged, this,
            &TFrmPsDetalleCartillaAlmacenes::CmbEliminarRegistroChange);
    // Only the user's choice (after the combo has written it).
    connect(u.CmbControlExistencia, &QComboBox::activated, this,
            &TFrmPsDetalleCartillaAlmacenes::CmbControlExistenciaChange);
    // Uses activated, which needs a user's choice. With currentIndexChanged, merely showing a
    // store in edit could replace its saved percentage with the activity's current rate.
    connect(u.CmbActividadCree, &QComboBox::activated, this, &TFrmPsDetalleCartillaAlmacenes::ElegirActividad);
    // eventFilter decides whether these two combos may drop down.
    for (QWidget* w : {static_cast<QWidget*>(u.CmbActividadCree), static_cast<QWidget*>(u.CmbCiudad)})
        w->installEventFilter(this);
    // Ties each "Cambiar" button to the document class and numbering it changes; BtnCambiarClick
    // receives the pair and works out the columns from it.
    const std::pair<QPushButton*, std::pair<int, int>> cambiar[] = {
        {u.BtnCambiarPos, {kClasePos, kNumeracionNormal}},
        {u.BtnCambiarVenta, {kClaseVenta, kNumeracionNormal}},
        {u.BtnCambiarPosContingencia, {kClasePos, kNumeracionContingencia}},
        {u.BtnCambiarVentaContingencia, {kClaseVenta, kNumeracionContingencia}}};
    for (const auto& [boton, grupo] : cambiar) {
        boton->setCursor(Qt::PointingHandCursor);
        // The pair is copied into the lambda because the array is local and gone by the time of a
        // click. The named capture also avoids capturing a structured binding directly, which C++
        // before C++20 does not allow.
        connect(boton, &QPushButton::clicked, this, [this, g = grupo] { BtnCambiarClick(g.first, g.second); });
    }
    connect(u.BtnRutaBackup, &QPushButton::clicked, this, &TFrmPsDetalleCartillaAlmacenes::BtnRutaBackupClick);
    // editingFinished also fires when the editor loses the focus, which can happen because the
    // page changes. If another tab is already current, the counter is not checked.
    connect(u.EdtConsecutivoFactura, &QLineEdit::editingFinished, this, [this] {
        if (ui_->PgAlmacenes->currentWidget() == ui_->TabConsecutivos)
            SalirConsecutivoFactura(kClasePos);
    });
    connect(u.EdtConsecutivoFacturad, &QLineEdit::editingFinished, this,
            [this] { SalirConsecutivoFactura(kClaseVenta); });
    connect(u.EdtConsecutivoCotizacion, &QLineEdit::editingFinished, this,
            &TFrmPsDetalleCartillaAlmacenes::SalirConsecutivoCotizacion);
    connect(u.EdtConsecutivoSeparacion, &QLineEdit::editingFinished, this,
            &TFrmPsDetalleCartillaAlmacenes::SalirConsecutivoSeparacion);
    // The numeric editors' rule: decimals 0 to 6 for quantities, 0 to 4 for
    // values; the self-withholding percentage only needs a number.
    const auto decimales = [](int maximo, const QString& mensaje) {
        // The limit is passed both as a number and as text. For quantities maximo is 6, so maximo
        // is 6 and respaldoMayor is "6"; for values both are 4.
        TReglaNumerica r;
        r.vacio = kCampoSoloNumericos;
        r.maximo = maximo;
        r.mensajeMayor = mensaje;
        r.respaldoMayor = QString::number(maximo);
        return r;
    };
    for (QLineEdit* e : {u.EdtNumeroDecCantidad, u.EdtNumDecCantidadInv})
        ValidarNumerico(e, decimales(6, kMaximoDecimalesCantidad));
    for (QLineEdit* e : {u.EdtNumeroDecValores, u.EdtNumDecValoresInv})
        ValidarNumerico(e, decimales(4, kMaximoDecimalesValores));
    TReglaNumerica porcentaje;
    porcentaje.vacio = kCampoAceptaNumericos;
    ValidarNumerico(u.EdtPorcentajeCree, porcentaje);
}

// The members, the account model among them, are destroyed before the QWidget base deletes its
// child widgets, so the grid would outlive its model. It is detached here while both still exist.
TFrmPsDetalleCartillaAlmacenes::~TFrmPsDetalleCartillaAlmacenes() { ui_->GrdCuentas->setModel(nullptr); }

// The table belongs to the data module and is not a copy: the rounding combos, the transfer dialog
// and GrabarLaterales work on this same dataset and its current row.
TTablaBD& TFrmPsDetalleCartillaAlmacenes::Parametros() {
    return Lista().Datos().Tabla(TTablaGlobal::ParametrosGenerales);
}

// Gives 0 when the store table is closed, so no field is read from an inactive dataset.
int TFrmPsDetalleCartillaAlmacenes::Almacen() {
    return Tabla().Active() ? int(Tabla().FieldByName(QStringLiteral("CODIGO")).AsInteger()) : 0;
}

// Looks at the form's mode, not at the dataset. Handlers that set a field of the store row
// directly test the dataset's state instead, since a field can be set only in edit or insert.
bool TFrmPsDetalleCartillaAlmacenes::Editando() { return Tag() == kModoCrear || Tag() == kModoModificar; }

// Opens the look-up tables that are closed and then fills the combos from them, in that order
// because the lists come from their rows. One try covers everything: the first error is shown, the
// remaining combos stay unfilled and the form can still open.
void TFrmPsDetalleCartillaAlmacenes::ListasBusqueda() {
    auto& u = *ui_;
    try {
        for (TTablaGlobal g : {TTablaGlobal::Ciudad, TTablaGlobal::ReteCree, TTablaGlobal::PaymentMeans}) {
            TTablaBD& l = Lista().Datos().Tabla(g);
            if (!l.Active())
                l.Open();
        }
        LlenarCombo(u.CmbCiudad, Lista().Datos().Tabla(TTablaGlobal::Ciudad), QStringLiteral("CIU_CODIGO"),
                    QStringLiteral("CIU_NOMBRE"), Tabla(), QStringLiteral("CIUDAD"));
        LlenarCombo(u.CmbActividadCree, Lista().Datos().Tabla(TTablaGlobal::ReteCree),
                    QStringLiteral("CODIGO_ACT_ECONOMICA"), QStringLiteral("NOMBRE_ACT_ECONOMICA"), Tabla(),
                    QStringLiteral("ACTIVIDAD_CREE"));
        TTablaBD& medios = Lista().Datos().Tabla(TTablaGlobal::PaymentMeans);
        // The eight payment slots offer the same list, but each stores its choice in its own
        // column: for i = 3 the field is CODIGO_FORMA_PAGO_3 and the combo CmbCodigoFormaPago3.
        for (int i = 1; i <= 8; ++i) {
            const QString campo = QStringLiteral("CODIGO_FORMA_PAGO_%1").arg(i);
            if (auto* combo = Contenido()->findChild<datos::TcxMaDBComboBox*>(NombreControl("Cmb", campo)))
                LlenarCombo(combo, medios, QStringLiteral("FPM_CODE"), QStringLiteral("FPM_DESCRIPCION"), Tabla(),
                            campo);
        }
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// The store code comes earlier on the screen but is disabled, so the identification is the first
// field that can take the focus.
QWidget* TFrmPsDetalleCartillaAlmacenes::PrimerCampo() { return ui_->EdtIdentificacion; }

// Brings the form in line with its mode: the general parameters go into edit when the store does,
// then the tabs, counters and dependent controls are set from the current row.
void TFrmPsDetalleCartillaAlmacenes::AplicarModo() {
    auto& u = *ui_;
    if (Editando()) {
        try {
            TTablaBD& p = Parametros();
            // Editing starts only from browse and only with a row present. A dataset already being
            // edited is left alone, and an empty table gets no new row.
            if (p.State() == datos::dsBrowse && p.RecordCount() > 0)
                IniciarEdicion(p, kModoModificar);
        } catch (const plataforma::Error& e) {
            MostrarError(e);
        }
    }
    u.BtnParametrosAsiento->setEnabled(Editando());
    // FormShow's two tab changes, then the states that follow the row.
    u.PgAlmacenes->setCurrentWidget(u.TabParametros);
    // Setting a tab that is already current emits no currentChanged. Passing through TabParametros
    // guarantees at least one change, so PgAlmacenesChange runs and the accounts are read:
    // starting from Generalidades it runs twice, from Parametros once.
    u.PgAlmacenes->setCurrentWidget(u.TabGeneralidades);
    // Called directly because the combos signal nothing when their index stays the same, for
    // instance when the row holds the value already shown.
    CmbConsecutivoxpartesChange();
    CmbConsecutivoxpartesdChange();
    CmbEliminarRegistroChange();
}

// Works on the general parameters rather than the store row. AplicarModo has put them in edit, and
// GrabarLaterales posts them if they are still in edit.
void TFrmPsDetalleCartillaAlmacenes::BtnParametrosAsientoClick() {
    if (!Editando())
        return;
    // The dialog edits this screen's row: the store's "Aceptar" stores it,
    // its "Cancelar" undoes it.
    TFrmPsParamTrasferenciaPosJq d(Parametros(), this);
    d.exec();
}

void TFrmPsDetalleCartillaAlmacenes::closeEvent(QCloseEvent* evento) {
    // FormClose: the look-up tables go with the form.
    if (DMImpresion)
        DMImpresion->TblFormatos.Close();
    // A table that is being edited is left open, so closing the form does not drop its pending
    // change. Ciudad is not closed here: the list opened it in PrepararTabla.
    for (TTablaGlobal g : {TTablaGlobal::ReteCree, TTablaGlobal::PaymentMeans}) {
        TTablaBD& l = Lista().Datos().Tabla(g);
        if (l.Active() && l.State() == datos::dsBrowse)
            l.Close();
    }
    TFrmPsDetalleCartilla::closeEvent(evento);
}

// ---- Tabs and the states that follow the row -------------------------------------------------------------

void TFrmPsDetalleCartillaAlmacenes::LeerCuentas() {
    // Reads the accounts of the current store. The inner join leaves out account rows whose
    // payment means no longer exists in MODALIDAD_PAGO.
    fb::Query q(Lista().Datos().Base(), Lista().Datos().Transaccion(),
                QStringLiteral("SELECT A.MODALIDAD_PAGO, M.DESCRIPCION, A.CUENTA_CONTABLE, A.CUENTA_CONTABLE_NIIF "
                               "FROM ALMACENXMODALIDAD_PAGO A JOIN MODALIDAD_PAGO M ON M.CODIGO = A.MODALIDAD_PAGO "
                               "WHERE A.ALMACEN = :ALMACEN ORDER BY A.MODALIDAD_PAGO"));
    q.ParamByName(QStringLiteral("ALMACEN")) = Almacen();
    q.ExecQuery();
    // While this is true AfterPost returns at once. It has to be lowered on the error path as
    // well: if it stayed up, later account edits would look accepted in the grid but not reach the
    // database.
    leyendoCuentas_ = true;
    try {
        // The load follows an empty dataset, so accounts read earlier do not stay mixed with the
        // new ones.
        cuentas_.EmptyDataSet();
        cuentas_.CargarConsulta(q);
    } catch (...) {
        leyendoCuentas_ = false;
        throw;
    }
    leyendoCuentas_ = false;
    cuentas_.First();
}

// Runs on a change to any tab, not just the accounts one, and rereads the grid. Without an open
// table and a row there is no store to read for.
void TFrmPsDetalleCartillaAlmacenes::PgAlmacenesChange() {
    if (!Tabla().Active() || Tabla().RecordCount() == 0)
        return;
    try {
        // A pending grid edit is written before the grid is read again.
        if (cuentas_.State() != datos::dsBrowse)
            cuentas_.Post();
        // Done before the read so that rows it adds appear in the grid. Outside editing it is
        // skipped, and looking through the tabs writes no rows.
        if (Editando())
            InsertarCuentasMediosPago(Lista().Datos().Transaccion(), Almacen());
        LeerCuentas();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

namespace {

// The counters are typed only under "No"; "Cambiar" shows only under "Si";
// with no value chosen, neither.
void AplicarPorPartes(const datos::TcxMaDBComboBox* porPartes, std::initializer_list<QLineEdit*> contadores,
                      std::initializer_list<QPushButton*> botones) {
    const QString v = porPartes->Valor();
    for (QLineEdit* e : contadores)
        e->setEnabled(v == QLatin1String("N"));
    for (QPushButton* b : botones)
        b->setVisible(v == QLatin1String("S"));
}

}  // namespace

// One choice governs both numberings of this class: "S" locks the normal and the contingency
// counter and shows both "Cambiar" buttons, "N" does the opposite.
void TFrmPsDetalleCartillaAlmacenes::CmbConsecutivoxpartesChange() {
    auto& u = *ui_;
    AplicarPorPartes(u.CmbConsecutivoxpartes, {u.EdtConsecutivoFactura, u.EdtConsecutivoFacturaFe},
                     {u.BtnCambiarPos, u.BtnCambiarPosContingencia});
}

void TFrmPsDetalleCartillaAlmacenes::CmbConsecutivoxpartesdChange() {
    auto& u = *ui_;
    AplicarPorPartes(u.CmbConsecutivoxpartesd, {u.EdtConsecutivoFacturad, u.EdtConsecutivoFacturadFe},
                     {u.BtnCambiarVenta, u.BtnCambiarVentaContingencia});
}

// The check box makes sense only under "S", so any other value hides it and also resets the field;
// otherwise a hidden "S" would be saved. In browse only the visibility changes. The field is
// compared first so that a row already holding "N" is not touched. AplicarModo calls this too, so
// the reset can happen as editing starts.
void TFrmPsDetalleCartillaAlmacenes::CmbEliminarRegistroChange() {
    const bool si = ui_->CmbEliminarRegistro->Valor() == QLatin1String("S");
    ui_->ChkDobleFuncion->setVisible(si);
    TTablaBD& t = Tabla();
    if (!si && (t.State() == datos::dsEdit || t.State() == datos::dsInsert)) {
        datos::TField& doble = t.FieldByName(QStringLiteral("DOBLE_FUNCION"));
        if (doble.AsString() != QLatin1String("N"))
            doble.SetAsString(QStringLiteral("N"));
    }
}

// Turning the control on counts the products with negative stock as of today. With 3 of them, OK
// leaves "S" and sets controlAceptado_, which makes GrabarLaterales write a log entry; Cancel puts
// the field back to "N". With none, nothing is asked and the flag stays as it was.
void TFrmPsDetalleCartillaAlmacenes::CmbControlExistenciaChange() {
    TTablaBD& t = Tabla();
    if (ui_->CmbControlExistencia->Valor() != QLatin1String("S")) {
        controlAceptado_ = false;
        return;
    }
    int negativos = 0;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            negativos = ProductosEnNegativo(Lista().Datos().Transaccion(), plataforma::Hoy());
        } catch (const plataforma::Error&) {
            // The check only warns: a failing query lets the setting stand.
        }
        // Placed after the catch so the cursor is restored both when the query works and when it
        // fails, and before the message box appears.
        QGuiApplication::restoreOverrideCursor();
    }
    if (negativos <= 0)
        return;
    if (MensajeDlg(kExistenciasNegativasControl, {}, mtInformation, mbOK | mbCancel) == mrOk) {
        controlAceptado_ = true;
        return;
    }
    // Only the stock control goes back; the delivery control keeps its value.
    controlAceptado_ = false;
    if (t.State() == datos::dsEdit || t.State() == datos::dsInsert)
        t.FieldByName(QStringLiteral("CONTROL_EXISTENCIA")).SetAsString(QStringLiteral("N"));
}

// ---- Counters -----------------------------------------------------------------------------------------

void TFrmPsDetalleCartillaAlmacenes::BtnCambiarClick(int clase, int contingencia) {
    if (!Editando())
        return;
    if (MensajeDlg(kPreguntaCambiarConsecutivos, {}, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // The module, class and numbering select a group, and the group names its prefix, first and
    // last number columns. Here the cash register is 0.
    const int grupo = GrupoConsecutivo(kModuloAlmacen, 0, clase, contingencia);
    const TGrupoConsecutivo& g = ColumnasGrupo(grupo);
    auto* d = new TFrmPsMantenimientoConsecutivos(Lista().Datos().Transaccion(), this);
    d->Modulo = kModuloAlmacen;
    d->CodigoCaja = 0;
    d->Clase = clase;
    d->Contingencia = contingencia;
    // The editors are found from the group's column names, so one method serves all four buttons.
    // The link goes along because it ties these editors to their fields.
    d->Editores = {Contenido()->findChild<QLineEdit*>(NombreControl("Edt", g.Prefijo)),
                   Contenido()->findChild<QLineEdit*>(NombreControl("Edt", g.Inicial)),
                   Contenido()->findChild<QLineEdit*>(NombreControl("Edt", g.Final)), &Enlace()};
    d->exec();
}

// Undoes a rejected counter: the field returns to its value from before the edit, the editors are
// refreshed and the reason is shown.
void TFrmPsDetalleCartillaAlmacenes::Restaurar(QLineEdit* editor, const QString& mensaje) {
    datos::TField* f = Enlace().CampoDe(editor);
    if (f)
        f->SetValue(f->OldValue());
    Enlace().Mostrar();
    MensajeDlg(mensaje, {}, mtInformation, mbOK);
    // The focus is moved only once control is back in the event loop. The callers run from
    // editingFinished, often while the focus is already passing to another widget, and an
    // immediate setFocus could be overridden. With the editor as context, the call is dropped if
    // the editor is destroyed first.
    QTimer::singleShot(0, editor, [editor] { editor->setFocus(); });
}

// Checks an invoice counter when its editor is left. The class picks the editor, the column group
// and the by-parts combo together; groups 1 and 2 are the normal numberings, so the contingency
// counters do not pass through here.
void TFrmPsDetalleCartillaAlmacenes::SalirConsecutivoFactura(int clase) {
    if (!Editando())
        return;
    auto& u = *ui_;
    QLineEdit* editor = clase == kClasePos ? u.EdtConsecutivoFactura : u.EdtConsecutivoFacturad;
    const TGrupoConsecutivo& g = ColumnasGrupo(clase == kClasePos ? 1 : 2);
    TTablaBD& t = Tabla();
    // Has to come before the check, which reads the new number from the field and not from the
    // editor. OldValue still gives the number from before the edit, so the two can be compared.
    Enlace().Escribir(editor);
    const datos::TField& f = t.FieldByName(g.Inicial);
    const bool porPartes =
        (clase == kClasePos ? u.CmbConsecutivoxpartes : u.CmbConsecutivoxpartesd)->Valor() == QLatin1String("S");
    try {
        const TRechazoConsecutivo r =
            ValidarSalidaConsecutivo(Lista().Datos().Transaccion(), f.OldValue().toString(), f.AsString(),
                                     t.FieldByName(g.Prefijo).AsString(), porPartes, clase);
        if (r != TRechazoConsecutivo::Ninguno)
            Restaurar(editor, MensajeRechazoConsecutivo(r));
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

namespace {

// A quote or layaway counter as a whole number: a text that is no number
// gives 0.
QString ConsecutivoEntero(const QString& texto) {
    const QString t = texto.trimmed();
    // The empty test is needed because all_of is true for an empty range. Only 0 to 9 count, so
    // "-5", "12a" and an empty text take the CadenaAEntero path, while " 120 " is trimmed and goes
    // to NumeroEntero.
    const bool digitos =
        !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return digitos ? NumeroEntero(t) : QString::number(CadenaAEntero(t));
}

}  // namespace

// Shared by the quote and layaway counters: the caller supplies the editor, its column, the
// function that tells whether the number is already used, and the message for that case.
void TFrmPsDetalleCartillaAlmacenes::SalirConsecutivoDocumento(QLineEdit* e, const QString& campo,
                                                               bool (*existe)(fb::Transaction&, const QString&),
                                                               const QString& mensaje) {
    if (!Editando())
        return;
    // An unchanged number is not checked, since it may rightly match a document that exists. With
    // 120 stored, " 120 " counts as unchanged because both sides are trimmed.
    if (e->text().trimmed() == Tabla().FieldByName(campo).OldValue().toString().trimmed())
        return;
    // The text is normalised in the editor first, so that the field and the existence check below
    // work with the same number the user sees.
    e->setText(ConsecutivoEntero(e->text()));
    Enlace().Escribir(e);
    try {
        if (existe(Lista().Datos().Transaccion(), e->text()))
            Restaurar(e, mensaje);
    } catch (const plataforma::Error& error) {
        MostrarError(error);
    }
}

void TFrmPsDetalleCartillaAlmacenes::SalirConsecutivoCotizacion() {
    SalirConsecutivoDocumento(ui_->EdtConsecutivoCotizacion, QStringLiteral("CONSECUTIVO_COTIZACION"),
                              &CotizacionExiste, kConsecutivoCotizacionExiste);
}

void TFrmPsDetalleCartillaAlmacenes::SalirConsecutivoSeparacion() {
    SalirConsecutivoDocumento(ui_->EdtConsecutivoSeparacion, QStringLiteral("CONSECUTIVO_SEPARACION"),
                              &SeparacionExiste, kConsecutivoSeparacionExiste);
}

// ---- Other editors ------------------------------------------------------------------------------------

void TFrmPsDetalleCartillaAlmacenes::ElegirActividad() {
    // Copies the rate of the chosen activity into the percentage. It reads ACTIVIDAD_CREE from the
    // row, so it depends on the combo having stored the choice already. The user can still change
    // the percentage afterwards.
    TTablaBD& t = Tabla();
    if (t.State() != datos::dsEdit && t.State() != datos::dsInsert)
        return;
    const QVariant tarifa =
        Lista()
            .Datos()
            .Tabla(TTablaGlobal::ReteCree)
            .Lookup(QStringLiteral("CODIGO_ACT_ECONOMICA"), {t.FieldByName(QStringLiteral("ACTIVIDAD_CREE")).Value()},
                    QStringLiteral("TARIFA_CREE"));
    t.FieldByName(QStringLiteral("PORCENTAJE_CREE")).SetValue(tarifa);
    // The percentage was set on the field, so its editor has to be refreshed.
    Enlace().Mostrar();
}

void TFrmPsDetalleCartillaAlmacenes::BtnRutaBackupClick() {
    if (!Editando())
        return;
    const QString carpeta = QFileDialog::getExistingDirectory(this, QString(), ui_->EdtRutaBackup->text());
    // An empty result means the dialog was cancelled; the current path is kept.
    if (carpeta.isEmpty())
        return;
    ui_->EdtRutaBackup->setText(carpeta);
    // setText does not emit editingFinished, so the new path is passed to the field explicitly.
    Enlace().Escribir(ui_->EdtRutaBackup);
}

// Returning true swallows the event, and the combo does not open. Events that are not swallowed go
// on to the base filter.
bool TFrmPsDetalleCartillaAlmacenes::eventFilter(QObject* objeto, QEvent* evento) {
    auto& u = *ui_;
    // The ways to open a combo that are watched: a mouse press, F4 and Alt+Down.
    const bool abre =
        evento->type() == QEvent::MouseButtonPress ||
        (evento->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F4 ||
                                                ((static_cast<QKeyEvent*>(evento)->modifiers() & Qt::AltModifier) &&
                                                 static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Down)));
    if (abre && Editando()) {
        if (objeto == u.CmbActividadCree) {
            // The activity needs the store's name and NIT first.
            for (QLineEdit* e : {u.EdtDescripcion, u.EdtIdentificacion})
                if (e->text().trimmed().isEmpty()) {
                    // The page is shown before the focus is set, because a widget on a hidden page
                    // cannot take the focus at once.
                    u.PgAlmacenes->setCurrentWidget(u.TabGeneralidades);
                    e->setFocus();
                    return true;
                }
        } else if (objeto == u.CmbCiudad && evento->type() == QEvent::MouseButtonPress && ciudadPorClic_) {
            // The list drops down only while the editor has the focus: the
            // click that gives it the focus (given before the press arrives)
            // opens nothing.
            ciudadPorClic_ = false;
            return true;
        }
    }
    // Remembers whether the focus came from the mouse. A first click on the unfocused combo raises
    // FocusIn, sets the flag and then has its press swallowed, which clears the flag, so a second
    // click opens the list. After tabbing in, the flag is false and the first click opens it.
    // Losing the focus clears it as well.
    if (objeto == u.CmbCiudad && evento->type() == QEvent::FocusIn)
        ciudadPorClic_ = static_cast<QFocusEvent*>(evento)->reason() == Qt::MouseFocusReason;
    else if (objeto == u.CmbCiudad && evento->type() == QEvent::FocusOut)
        ciudadPorClic_ = false;
    return TFrmPsDetalleCartilla::eventFilter(objeto, evento);
}

// ---- "Aceptar" ----------------------------------------------------------------------------------------

bool TFrmPsDetalleCartillaAlmacenes::ValidarAceptar() {
    TTablaBD& t = Tabla();
    // Runs first because the checks below read the fields, not the editors.
    t.UpdateRecord();
    // Counters may not change while shifts are open. The shifts are looked up only if a counter
    // column differs, so other edits are accepted without that query. Returning false refuses the
    // acceptance.
    if (!ConsecutivosCambiados(t, ColumnasConsecutivosAlmacen()).isEmpty() &&
        HayTurnosAbiertos(Lista().Datos().Base())) {
        MensajeDlg(kTurnosAbiertosConsecutivo, {}, mtInformation, mbOK);
        return false;
    }
    // Without an activity there can be no self-withholding percentage, so a value left from an
    // earlier choice is cleared from both the editor and the field. Null and 0 both count as no
    // activity, and so does a text that is no number, because toLongLong gives 0 for it.
    const QVariant actividad = t.FieldByName(QStringLiteral("ACTIVIDAD_CREE")).Value();
    if (actividad.isNull() || actividad.toLongLong() == 0) {
        ui_->EdtPorcentajeCree->clear();
        t.FieldByName(QStringLiteral("PORCENTAJE_CREE")).Clear();
    }
    return true;
}

// Writes what is stored outside the store row, through the shared transaction; nothing is
// committed here. A pending account edit is posted first so that AfterPost saves it before the
// empty account rows are deleted, and an account just typed is not taken for an empty one.
void TFrmPsDetalleCartillaAlmacenes::GrabarLaterales() {
    fb::Transaction& tr = Lista().Datos().Transaccion();
    TTablaBD& t = Tabla();
    if (cuentas_.State() != datos::dsBrowse)
        cuentas_.Post();
    BorrarCuentasMediosPagoVacias(tr, Almacen());
    TTablaBD& p = Parametros();
    // The general parameters may not be in edit, for instance when AplicarModo found no row, and
    // then there is nothing to post.
    if (p.State() == datos::dsEdit || p.State() == datos::dsInsert)
        p.Post();
    // Written once even when the store row's post fails and "Aceptar" is pressed again.
    if (controlAceptado_ && !bitacoraEscrita_) {
        RegistrarControlExistencias(tr, UsuarioSystema.Codigo, plataforma::Ahora());
        bitacoraEscrita_ = true;
    }
    const datos::TField& porcentaje = t.FieldByName(QStringLiteral("PORCENTAJE_CREE"));
    // Compares with the percentage from before the edit, so OldValue must still hold it. With an
    // activity chosen, a change from 0.40 to 0.55 passes both rates on, while 0.40 left as it was
    // does nothing. A null old value counts as a change and is passed as 0.
    const QVariant anterior = porcentaje.OldValue();
    if (t.FieldByName(QStringLiteral("ACTIVIDAD_CREE")).AsInteger() > 0 && porcentaje.AsFloat() > 0 &&
        (anterior.isNull() || anterior.toDouble() != porcentaje.AsFloat()))
        ActualizarTarifaAutorretencion(tr, anterior.toDouble(), porcentaje.AsFloat());
}
