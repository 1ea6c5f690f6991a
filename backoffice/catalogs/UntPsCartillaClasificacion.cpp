/*
 * Shows the classifications as a list and edits one of them in a tabbed detail, where plain fields
 * are bound to the table row and the inventory accounts sit in a data set of their own behind a
 * grid model. All the detail's work runs in the table's transaction. Leaving the code brings names
 * from the parent classification, showing the inventory sheet adds and reads the account rows, and
 * GrabarLaterales writes what is left on saving. cuentasPreparadas_ joins the last two: whichever
 * comes first adds the new classification's own rows, and AplicarModo clears the flag for the next
 * showing.
 */
#include "backoffice/catalogs/UntPsCartillaClasificacion.h"

#include "backoffice/core/EstilosGridQt.h"
#include "backoffice/core/UntComponentesQuorvi.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsDetalleCartillaClasificacion.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// The account cells of the inventory grid take digits only.
class TDelegadoCuenta : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* padre, const QStyleOptionViewItem& opcion,
                          const QModelIndex& indice) const override {
        QWidget* w = QStyledItemDelegate::createEditor(padre, opcion, indice);
        // The base delegate chooses the editor from the cell's data, so only a line edit gets the
        // limits and another kind of editor is returned unchanged.
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // The limit cuts a longer paste to 16 characters. The pattern also accepts no digits
            // at all, so an account can be emptied again. The validator is a child of the editor
            // and is destroyed with it.
            e->setMaxLength(16);
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        }
        return w;
    }
};

}  // namespace

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaClasificacion::TFrmPsCartillaClasificacion(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Clasificacion, QStringLiteral("Clasificaciones"),
                     QStringLiteral("Cartilla de clasificación"), padre) {
    Iniciar();
}

// A null string lets the list open; otherwise the returned text tells the user what has to be
// defined first.
QString TFrmPsCartillaClasificacion::Prerrequisitos() {
    return HayEstructuraClasificacion(Datos().Transaccion()) ? QString() : kSinEstructura;
}

std::vector<datos::TColumna> TFrmPsCartillaClasificacion::Columnas() {
    return {Columna(QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), 160),
            Columna(QStringLiteral("DESCRIPCION"), QStringLiteral("DESCRIPCIÓN"), 360)};
}

void TFrmPsCartillaClasificacion::PrepararTabla() { Tabla().SetIndexFieldNames(QStringLiteral("CODIGO")); }

TFrmPsDetalleCartilla* TFrmPsCartillaClasificacion::CrearDetalle() {
    return new TFrmPsDetalleCartillaClasificacion(*this);
}

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaClasificacion::TFrmPsDetalleCartillaClasificacion(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaClasificacion>()),
      cuentas_(lista.Datos().Transaccion()) {
    ui_->setupUi(Contenido());
    // Wide enough for its five sheets' titles and the inventory grid's columns.
    setMinimumWidth(780);
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    const std::pair<QLineEdit*, const char*> editores[] = {
        {u.EdtCodigo, "CODIGO"},
        {u.EdtDescripcion, "DESCRIPCION"},
        {u.EdtTarifaIva, "TARIFA_IVA"},
        {u.EdtCuentaVenta, "CUENTA_VENTA"},
        {u.EdtCuentaDescuento, "CUENTA_DESCUENTO"},
        {u.EdtCuentaIva, "CUENTA_IVA"},
        {u.EdtCuentaConsumo, "CUENTA_CONSUMO"},
        {u.EdtCuentaDevolucion, "CUENTA_DEVOLUCION"},
        {u.EdtCuentaVentaNiif, "CUENTA_VENTA_NIIF"},
        {u.EdtCuentaDescuentoNiif, "CUENTA_DESCUENTO_NIIF"},
        {u.EdtCuentaIvaNiif, "CUENTA_IVA_NIIF"},
        {u.EdtCuentaConsumoNiif, "CUENTA_CONSUMO_NIIF"},
        {u.EdtCuentaDevolucionNiif, "CUENTA_DEVOLUCION_NIIF"},
    };
    for (const auto& [editor, campo] : editores)
        Enlace().Edicion(editor, QLatin1String(campo));
    // These editors are found by name, EdtNomCar1 up to the number in kCaracteristicas, and each
    // is tied to the field CampoCaracteristica gives for the same number. The form must keep that
    // naming, because findChild returns null for a name it does not find.
    for (int n = 1; n <= kCaracteristicas; ++n)
        Enlace().Edicion(Contenido()->findChild<QLineEdit*>(QStringLiteral("EdtNomCar%1").arg(n)),
                         CampoCaracteristica(n));

    LlenarRetenciones(t, u.CmbRetefuente, u.CmbReteiva, u.CmbReteica);

    // The inventory accounts.
    u.GrdCuentasInventario->setModel(&modeloCuentas_);
    u.GrdCuentasInventario->setItemDelegate(new TDelegadoCuenta(u.GrdCuentasInventario));
    u.GrdCuentasInventario->verticalHeader()->hide();
    u.GrdCuentasInventario->horizontalHeader()->setStretchLastSection(true);
    u.GrdCuentasInventario->setEditTriggers(QAbstractItemView::AllEditTriggers);
    AplicarHojaEstilos(u.GrdCuentasInventario, QStringLiteral("cxEstiloTablaDetalle"));
    // Edits in the grid reach the data set through the model, outside the try blocks of this
    // class, so their errors are shown from this signal.
    connect(&modeloCuentas_, &datos::TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, {}, mtError, mbOK); });

    // The entry rules.
    Requeridos({u.EdtCodigo, u.EdtDescripcion});
    CadenaEntrada(u.EdtDescripcion, {u.EdtCodigo});
    CadenaEntrada(u.EdtTarifaIva, {u.EdtDescripcion, u.EdtCodigo});
    ProtegerPestanas(u.PagDetalle, {u.EdtCodigo});
    SoloDigitos(u.EdtCodigo);
    for (QLineEdit* e : {u.EdtCuentaVenta, u.EdtCuentaDescuento, u.EdtCuentaIva, u.EdtCuentaConsumo,
                         u.EdtCuentaDevolucion, u.EdtCuentaVentaNiif, u.EdtCuentaDescuentoNiif, u.EdtCuentaIvaNiif,
                         u.EdtCuentaConsumoNiif, u.EdtCuentaDevolucionNiif})
        SoloDigitos(e);
    // Up to three digits, then optionally a point and up to two decimals: 19, 19.5 and 19.25 can
    // be typed, 19.255 and 1900 cannot. The decimal separator is the point whatever the system's
    // locale.
    u.EdtTarifaIva->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,2})?")), this));
    // Needed for the FocusIn test in eventFilter, which looks for a stored classification with the
    // typed code.
    u.EdtDescripcion->installEventFilter(this);
    connect(u.EdtCodigo, &QLineEdit::editingFinished, this,
            &TFrmPsDetalleCartillaClasificacion::CaracteristicasDelPadre);
    connect(u.PagDetalle, &QTabWidget::currentChanged, this, &TFrmPsDetalleCartillaClasificacion::PagDetalleChange);
}

// The model is a member and is destroyed before the form's child widgets. Detaching it here, while
// ui_ still exists, keeps the grid from holding a model that is being torn down.
TFrmPsDetalleCartillaClasificacion::~TFrmPsDetalleCartillaClasificacion() {
    ui_->GrdCuentasInventario->setModel(nullptr);
}

QString TFrmPsDetalleCartillaClasificacion::CodigoTecleado() const { return ui_->EdtCodigo->text().trimmed(); }

// A disabled editor cannot take the focus, so when AplicarModo has locked the code the entry
// starts at the description.
QWidget* TFrmPsDetalleCartillaClasificacion::PrimerCampo() {
    return ui_->EdtCodigo->isEnabled() ? static_cast<QWidget*>(ui_->EdtCodigo) : ui_->EdtDescripcion;
}

// The code is locked only when modifying a classification that is already in use. The question is
// not asked in the other modes, which leave the editor enabled.
void TFrmPsDetalleCartillaClasificacion::AplicarModo() {
    cuentasPreparadas_ = false;
    bool libre = true;
    if (Tag() == kModoModificar)
        libre = !ClasificacionEnUso(Tabla().Transaccion(), Tabla().FieldByName(QStringLiteral("CODIGO")).AsString());
    ui_->EdtCodigo->setEnabled(libre);
}

void TFrmPsDetalleCartillaClasificacion::CaracteristicasDelPadre() {
    TTablaBD& t = Tabla();
    const QString codigo = CodigoTecleado();
    // The editor also reports the end of editing when the focus merely passes through it, so the
    // row is touched only while it is being created or modified and is open for writing.
    if ((Tag() != kModoCrear && Tag() != kModoModificar) || codigo.isEmpty() ||
        (t.State() != datos::dsInsert && t.State() != datos::dsEdit))
        return;
    try {
        fb::Transaction& tr = t.Transaccion();
        const QString padre = PadreExistente(tr, TEstructuraClasificacion::Leer(tr), codigo);
        if (padre.isEmpty())
            return;
        TNombresCaracteristicas nombres;
        // The array counts from 0 and the fields from 1: nombres[0] holds the first
        // characteristic.
        for (int n = 0; n < kCaracteristicas; ++n)
            nombres[size_t(n)] = t.FieldByName(CampoCaracteristica(n + 1)).Value();
        // The work is done on a copy, so when nothing was inherited the row's fields are not
        // written at all.
        if (!HeredarCaracteristicas(nombres, LeerCaracteristicas(tr, padre)))
            return;
        for (int n = 0; n < kCaracteristicas; ++n)
            t.FieldByName(CampoCaracteristica(n + 1)).SetValue(nombres[size_t(n)]);
        Enlace().Mostrar();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

void TFrmPsDetalleCartillaClasificacion::PagDetalleChange(int /*indice*/) {
    auto& u = *ui_;
    // The guard of the first sheet may have sent the page back already.
    if (u.PagDetalle->currentWidget() != u.TabCuentasInventario || Tag() == kModoDetalle)
        return;
    const QString codigo = CodigoTecleado();
    if (codigo.isEmpty())
        return;
    try {
        fb::Transaction& tr = Tabla().Transaccion();
        // The base rows are requested on each showing of the sheet, for new and modified
        // classifications alike, while the classification's own rows are added only on creation
        // and only once.
        AgregarCuentasBase(tr, codigo);
        if (Tag() == kModoCrear && !cuentasPreparadas_) {
            AgregarCuentasPropias(tr, codigo);
            // Set after the call has returned, so a failure leaves the flag down and the rows are
            // tried again on the next showing or on saving.
            cuentasPreparadas_ = true;
        }
        // Read after the additions, so that the grid includes the rows just added. The code is the
        // one typed now, which may differ from that of the previous showing.
        cuentas_.Abrir(codigo);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return;
    }
    modeloCuentas_.SetDataSet(&cuentas_.Datos());
    const auto columna = [](const char* campo, const QString& titulo, int ancho, bool soloLectura) {
        datos::TColumna c;
        c.FieldName = QLatin1String(campo);
        c.Titulo = titulo;
        c.Ancho = ancho;
        c.ReadOnly = soloLectura;
        return c;
    };
    modeloCuentas_.SetColumnas({
        columna("TIPO", QStringLiteral("Tipo"), 50, true),
        columna("NOMBRE", QStringLiteral("Nombre"), 220, true),
        columna("DEBITO", QStringLiteral("Débito"), 110, false),
        columna("CREDITO", QStringLiteral("Crédito"), 110, false),
        columna("DEBITO_NIIF", QStringLiteral("Débito NIIF"), 110, false),
        columna("CREDITO_NIIF", QStringLiteral("Crédito NIIF"), 110, false),
    });
    // The widths go in after SetColumnas, since the grid has no sections to size before the model
    // has columns.
    for (int c = 0; c < modeloCuentas_.columnCount(); ++c)
        u.GrdCuentasInventario->setColumnWidth(c, modeloCuentas_.Columna(c).Ancho);
}

// The code comes from the row and not from the editor, so the accounts are filed under the value
// being stored. Errors are not caught here and reach the caller.
void TFrmPsDetalleCartillaClasificacion::GrabarLaterales() {
    fb::Transaction& tr = Tabla().Transaccion();
    const QString codigo = Tabla().FieldByName(QStringLiteral("CODIGO")).AsString().trimmed();
    // The store's entry and exit types even when the inventory sheet was
    // never opened.
    if (Tag() == kModoCrear && !cuentasPreparadas_) {
        AgregarCuentasPropias(tr, codigo);
        cuentasPreparadas_ = true;
    }
    // The pending edit is written before the empty rows are removed; in the reverse order, a row
    // whose first account was still being typed would be judged without it.
    cuentas_.GrabarPendiente();
    BorrarCuentasVacias(tr, codigo);
}

// The event is never consumed here: after the lookup, or its error message, the base filter still
// receives it.
bool TFrmPsDetalleCartillaClasificacion::eventFilter(QObject* objeto, QEvent* evento) {
    // Entering the description with a stored classification's code typed:
    // that classification is modified.
    if (objeto == ui_->EdtDescripcion && evento->type() == QEvent::FocusIn && Tag() == kModoCrear &&
        !CodigoTecleado().isEmpty()) {
        try {
            IrAClaveExistente(QStringLiteral("CODIGO"), CodigoTecleado());
        } catch (const plataforma::Error& e) {
            MostrarError(e);
        }
    }
    return TFrmPsDetalleCartilla::eventFilter(objeto, evento);
}
