/*
 * Builds the product list, its edit form and the dialog that picks the inputs of a kit. The list
 * prepares the product table with display texts, a calculated unit name and a write hook that
 * keeps the photo. The edit form binds its controls to the product row and holds two side
 * datasets, the package and the kit inputs, opened as their tabs are shown. Tag() carries the
 * mode, which the handlers test before they write. Focus and key events pass through eventFilter,
 * which starts the unit and classification checks. A new kit is stored and confirmed before the
 * picker opens.
 */
#include "backoffice/catalogs/UntPsCartillaProductos.h"

#include "backoffice/catalogs/Clasificaciones.h"
#include "backoffice/catalogs/UntPsCartillaServicios.h"
#include "backoffice/catalogs/UntPsEInvoicingProductModifyData.h"
#include "backoffice/core/EstilosGridQt.h"
#include "backoffice/core/UntComponentesQuorvi.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "ui_UntPsDetalleCartillaProductos.h"
#include "ui_UntPsLstProductosKit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The columns the list hides until the user shows them.
const QStringList kColumnasOcultas = {QStringLiteral("REFERENCIA"),   QStringLiteral("TARIFA_IVA"),
                                      QStringLiteral("IVA_INCLUIDO"), QStringLiteral("TIPO"),
                                      QStringLiteral("FACTURABLE"),   QStringLiteral("CODIGO_BARRAS")};

// A flag shown as "Si"/"No" in the grid (editors keep the letters).
void TextoSiNo(datos::TField& f) {
    // When the text is not for display the stored value is handed over untouched, so an editor
    // works with "S" and not "Si". A value other than S or N, the empty one included, is shown as
    // it is.
    f.OnGetText = [](datos::TField& campo, QString& texto, bool mostrar) {
        texto = campo.AsString();
        if (mostrar)
            texto = texto.trimmed() == u"S"   ? QStringLiteral("Si")
                    : texto.trimmed() == u"N" ? QStringLiteral("No")
                                              : texto;
    };
}

// Used by both the kit-input grid and the picker. The width is only carried in the column; each of
// them applies it to its view afterwards.
datos::TColumna ColumnaGrilla(const char* campo, const QString& titulo, int ancho, bool soloLectura) {
    datos::TColumna c;
    c.FieldName = QLatin1String(campo);
    c.Titulo = titulo;
    c.Ancho = ancho;
    c.ReadOnly = soloLectura;
    return c;
}

// Items are the letters the field stores and ItemsLista the texts shown for them, paired by
// position: "S" with "Si", "N" with "No".
void FijarSiNo(datos::TcxMaDBComboBox* combo, datos::TDataSet& ds, const QString& campo) {
    combo->Properties().SetItems({QStringLiteral("S"), QStringLiteral("N")});
    combo->Properties().SetItemsLista({QStringLiteral("Si"), QStringLiteral("No")});
    combo->Properties().SetMostrarTextoLista(true);
    combo->SetDataBinding(&ds, campo);
}

// The kit inputs' cells: the form's rule sees the editor's keys before the
// delegate's own handling (which would leave the cell on Tab).
class TDelegadoInsumo : public QStyledItemDelegate {
public:
    TDelegadoInsumo(std::function<bool(QObject*, QEvent*)> regla, QObject* padre)
        : QStyledItemDelegate(padre),
          regla_(std::move(regla)) {}

protected:
    // A true result from the rule swallows the event, so the cell stays open. On false the Qt
    // delegate gets it and does its usual work, such as writing the cell on Enter.
    bool eventFilter(QObject* editor, QEvent* evento) override {
        return regla_(editor, evento) || QStyledItemDelegate::eventFilter(editor, evento);
    }

private:
    std::function<bool(QObject*, QEvent*)> regla_;
};

}  // namespace

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaProductos::TFrmPsCartillaProductos(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Producto, QStringLiteral("Productos"), QStringLiteral("Cartilla de productos"),
                     padre) {
    // The wait cursor stays on until showEvent removes it, so it covers the whole loading. When
    // the list is Rechazada() it is removed further down, without waiting for a show.
    setCursor(Qt::WaitCursor);
    // Older rows may lack the values the screens and the tills expect; a
    // failure leaves them as they are and the list opens all the same.
    try {
        // Repaired and confirmed ahead of Iniciar, so that the list starts from rows that already
        // carry the values.
        RepararNulosProducto(Datos().Transaccion());
        Datos().Confirmar();
    } catch (const plataforma::Error&) {
        // The rollback can fail as well, for instance with the connection gone. An exception
        // leaving the constructor would mean no list at all, so this one is swallowed too.
        try {
            Datos().Deshacer();
        } catch (const plataforma::Error&) {
        }
    }
    Grilla()->TextoVacio = QStringLiteral("No existen articulos creados");
    Iniciar();
    if (Rechazada())
        unsetCursor();
    // Has to follow Iniciar: MostrarColumna looks the field up in the grid's model and does
    // nothing when the column is not there.
    for (const QString& campo : kColumnasOcultas)
        MostrarColumna(campo, false);
    Grilla()->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grilla()->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            &TFrmPsCartillaProductos::MenuColumnas);
    // Sorted by name: the search by typing goes by name.
    Grilla()->BuscarFila = [this](const QString& texto) {
        // Goes with the NOMBRE index set in PrepararTabla. If the list is ever sorted by another
        // field, change both together.
        return BuscarInicio(Tabla(), QStringLiteral("NOMBRE"), texto);
    };
}

TFrmPsCartillaProductos::~TFrmPsCartillaProductos() = default;

QString TFrmPsCartillaProductos::Prerrequisitos() { return PrerrequisitosProductos(Datos().Transaccion()); }

std::vector<datos::TColumna> TFrmPsCartillaProductos::Columnas() {
    return {Columna(QStringLiteral("CODIGO"), QStringLiteral("CÓDIGO"), 80),
            Columna(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 320),
            Columna(QStringLiteral("UNIDAD"), QStringLiteral("UNIDAD"), 120),
            Columna(QStringLiteral("REFERENCIA"), QStringLiteral("REFERENCIA"), 120),
            Columna(QStringLiteral("TARIFA_IVA"), QStringLiteral("TARIFA IVA"), 80),
            Columna(QStringLiteral("IVA_INCLUIDO"), QStringLiteral("IVA INCLUIDO"), 90),
            Columna(QStringLiteral("TIPO"), QStringLiteral("TIPO"), 70),
            Columna(QStringLiteral("FACTURABLE"), QStringLiteral("FACTURABLE"), 90),
            Columna(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("CÓDIGO DE BARRAS"), 140)};
}

void TFrmPsCartillaProductos::PrepararTabla() {
    TTablaBD& t = Tabla();
    t.SetIndexFieldNames(QStringLiteral("NOMBRE"));
    {
        // The unit names are read once into a map, so that working out UNIDAD for a row needs no
        // query. A unit missing from the map, such as one created after this read, gives an empty
        // name.
        fb::Query q(t.Base(), t.Transaccion(), QStringLiteral("SELECT CODIGO, NOMBRE FROM UNIDAD"));
        q.ExecQuery();
        for (; !q.Eof(); q.Next())
            unidades_.insert(q.FieldAt(0).AsInt64(), q.FieldAt(1).AsString().trimmed());
    }
    // The product table holds only the unit's code, in SUBCODIGO; the name is a calculated field
    // and is not stored. The FindField test keeps a second pass from adding the field twice. A
    // null SUBCODIGO gives an empty name.
    if (!t.FindField(QStringLiteral("UNIDAD"))) {
        t.AddField(QStringLiteral("UNIDAD"), datos::ftString, 60, datos::fkCalculated);
        t.OnCalcFields = [this](datos::TDataSet& ds) {
            const datos::TField& sub = ds.FieldByName(QStringLiteral("SUBCODIGO"));
            ds.FieldByName(QStringLiteral("UNIDAD"))
                .SetAsString(sub.IsNull() ? QString() : unidades_.value(sub.AsInteger()));
        };
    }
    // A null rate is not the same as 0: null is shown as "Excluido", while 0 is shown as a number.
    // For editing, null gives an empty text, which fits the rate's entry rule in ReglasNumericas,
    // where empty is stored as null.
    t.FieldByName(QStringLiteral("TARIFA_IVA")).OnGetText = [](datos::TField& f, QString& texto, bool mostrar) {
        if (mostrar && f.IsNull())
            texto = QStringLiteral("Excluido");
        else
            texto = f.IsNull() ? QString() : f.TextoDe(f.Value());
    };
    TextoSiNo(t.FieldByName(QStringLiteral("IVA_INCLUIDO")));
    TextoSiNo(t.FieldByName(QStringLiteral("FACTURABLE")));
    // Whatever is not K is shown as "Normal", a null or empty kind included.
    t.FieldByName(QStringLiteral("TIPO")).OnGetText = [](datos::TField& f, QString& texto, bool mostrar) {
        texto = f.AsString();
        if (mostrar)
            texto = texto.trimmed() == u"K" ? QStringLiteral("Kit") : QStringLiteral("Normal");
    };
    // Whatever this screen saves keeps the photo stored now.
    auto antes = t.AntesDeEscribir;
    // The hook already in place is copied into the new one and runs first, so its work is kept.
    // ConservarFoto comes last, so the earlier hook cannot change the row after it. Setting
    // AntesDeEscribir without this chaining would drop the earlier hook.
    t.AntesDeEscribir = [antes](TTablaBD& tabla, std::vector<QVariant>& fila, const std::vector<QVariant>* anterior) {
        if (antes)
            antes(tabla, fila, anterior);
        ConservarFoto(tabla, fila, anterior);
    };
}

void TFrmPsCartillaProductos::AgregarOpciones(QMenu& menu) {
    mnuAjustar_ = menu.addAction(QStringLiteral("Ajustar columnas"));
    connect(mnuAjustar_, &QAction::triggered, this, &TFrmPsCartillaProductos::MnuAjustarColumnasClick);
    // The state is worked out each time the menu opens, since MnuDetalle may have been ticked or
    // unticked in between.
    connect(&menu, &QMenu::aboutToShow, this, [this] { mnuAjustar_->setEnabled(!MnuDetalle()->isChecked()); });
    // The bulk e-invoicing items go after this one, behind a separator.
    using facturacion::TCambioFel;
    menu.addSeparator();
    // Builds one menu item for one kind of change. The kind is captured by value because the slot
    // runs long after this method has returned. The action is also kept in mnuFel_ under the
    // number of the enum value, so that array needs a slot for each kind offered here.
    const auto opcion = [this](QMenu& m, TCambioFel cambio) {
        QAction* a = m.addAction(facturacion::DefinicionCambioFel(cambio).item);
        connect(a, &QAction::triggered, this, [this, cambio] { MnuFelClick(cambio); });
        mnuFel_[size_t(cambio)] = a;
    };
    opcion(menu, TCambioFel::Unidad);
    QMenu* estandar = menu.addMenu(QStringLiteral("Modificar Estándar para Facturación"));
    for (TCambioFel cambio :
         {TCambioFel::Adopcion, TCambioFel::Unspsc, TCambioFel::Gtin, TCambioFel::PartidaArancelaria})
        opcion(*estandar, cambio);
}

// Runs one bulk e-invoicing change. First the code list for the kind is chosen; an empty list with
// a message of its own ends the matter there, as the dialog would have nothing to offer. Only when
// the dialog is accepted is the table read again.
void TFrmPsCartillaProductos::MnuFelClick(facturacion::TCambioFel cambio) {
    using facturacion::TCambioFel;
    TDMGlobal& dm = DMGlobal();
    datos::TClientDataSet* codigos = nullptr;
    try {
        switch (cambio) {
        case TCambioFel::Unidad: codigos = &dm.QryUQuantity(); break;
        case TCambioFel::Unspsc: codigos = &dm.QryUnspsc(); break;
        case TCambioFel::Gtin: codigos = &dm.QryGtin(); break;
        case TCambioFel::PartidaArancelaria: codigos = &dm.QryTHeading(); break;
        // This kind has no code list: codigos stays null, the check for an empty list is skipped,
        // and the dialog is given the null pointer.
        case TCambioFel::Adopcion: break;
        }
        const QString& vacio = facturacion::DefinicionCambioFel(cambio).mensajeVacio;
        if (codigos && !vacio.isEmpty() && codigos->IsEmpty()) {
            MensajeDlg(vacio, {}, mtInformation, mbOK);
            return;
        }
        TFrmPsEInvoicingProductModifyData forma(cambio, codigos, this);
        if (forma.exec() != QDialog::Accepted)
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Grilla()->setUpdatesEnabled(false);
        Tabla().Refrescar();
        Grilla()->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    } catch (const plataforma::Error& e) {
        MensajeDlg(e.Mensaje(), {}, mtError, mbOK);
    }
}

// Fits each column to its contents. The stretch is switched off first, because a stretched last
// section takes the space left over and not the width of its text. The MnuDetalle test repeats the
// one that disables the menu item.
void TFrmPsCartillaProductos::MnuAjustarColumnasClick() {
    if (MnuDetalle()->isChecked())
        return;
    Grilla()->horizontalHeader()->setStretchLastSection(false);
    Grilla()->resizeColumnsToContents();
}

// A field without a column in the model gives a negative index and is ignored, so callers need not
// check the name first.
void TFrmPsCartillaProductos::MostrarColumna(const QString& campo, bool visible) {
    const int c = Modelo().ColumnaDeCampo(campo);
    if (c >= 0)
        Grilla()->setColumnHidden(c, !visible);
}

// The leading :: is needed: without it the name would resolve to this method itself and not to the
// free function.
void TFrmPsCartillaProductos::MenuColumnas(const QPoint& punto) { ::MenuColumnas(*Grilla(), punto); }

// A product is identified by code and unit together, so both go into the movement count: code 15
// in unit 1 and code 15 in unit 2 are two products. One movement is enough to refuse.
bool TFrmPsCartillaProductos::PuedeBorrar() {
    TTablaBD& t = Tabla();
    if (MovimientosProducto(t.Transaccion(), t.FieldByName(QStringLiteral("CODIGO")).Value(),
                            t.FieldByName(QStringLiteral("SUBCODIGO")).Value()) > 0) {
        MensajeDlg(kProductoConMovimiento, {}, mtError, mbOK);
        return false;
    }
    return true;
}

// Takes the key from the current row, so it must run while that row is still there. It works in
// the table's transaction and does not confirm, which leaves the balances and the product to be
// confirmed or undone together.
void TFrmPsCartillaProductos::BorrarDependientes() {
    TTablaBD& t = Tabla();
    BorrarSaldosProducto(t.Transaccion(), t.FieldByName(QStringLiteral("CODIGO")).Value(),
                         t.FieldByName(QStringLiteral("SUBCODIGO")).Value());
}

TFrmPsDetalleCartilla* TFrmPsCartillaProductos::CrearDetalle() { return new TFrmPsDetalleCartillaProductos(*this); }

void TFrmPsCartillaProductos::showEvent(QShowEvent* evento) {
    TFrmPsCartilla::showEvent(evento);
    unsetCursor();
}

// Confirms what is open in the list's transaction before closing, except for a list that was
// Rechazada(). A failure is shown but does not stop the window from closing.
void TFrmPsCartillaProductos::closeEvent(QCloseEvent* evento) {
    if (!Rechazada())
        try {
            Datos().Confirmar();
        } catch (const plataforma::Error& e) {
            MostrarError(e);
        }
    TFrmPsCartilla::closeEvent(evento);
}

// ---- Detail -------------------------------------------------------------------------------------------

// Follows the product's row: the tree shows its classification.
class TFrmPsDetalleCartillaProductos::Seguimiento : public datos::TDataLink {
public:
    explicit Seguimiento(TFrmPsDetalleCartillaProductos& d) : d_(d) {}
    // All the events end in MostrarClasificacion, which returns early when the tree already stands
    // on the row's code, so repeated calls cost little.
    void ActiveChanged() override { d_.MostrarClasificacion(); }
    void DataSetChanged() override { d_.MostrarClasificacion(); }
    void DataSetScrolled(int, int) override { d_.MostrarClasificacion(); }
    void EditingChanged() override { d_.MostrarClasificacion(); }
    // A null field means that the record as a whole may have changed, so the tree is checked then
    // too. Changes to fields other than CLASIFICACION are ignored, which spares a pass through the
    // tree for each of them.
    void RecordChanged(int, const datos::TField* campo) override {
        if (!campo || campo->FieldName() == u"CLASIFICACION")
            d_.MostrarClasificacion();
    }

private:
    TFrmPsDetalleCartillaProductos& d_;
};

// The package and the inputs work in the list's transaction, so they are confirmed or undone along
// with the product. enlaceEmpaque_ takes the address of the package's dataset; C++ initialises
// members in the order of their declaration, so empaque_ must stay declared before it.
TFrmPsDetalleCartillaProductos::TFrmPsDetalleCartillaProductos(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaProductos>()),
      empaque_(lista.Datos().Transaccion()),
      insumos_(lista.Datos().Transaccion()),
      enlaceEmpaque_(&empaque_.Datos()) {
    ui_->setupUi(Contenido());
    setMinimumWidth(820);
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    const std::pair<QLineEdit*, const char*> editores[] = {
        {u.EdtCodigo, "CODIGO"},
        {u.EdtNombre, "NOMBRE"},
        {u.EdtReferencia, "REFERENCIA"},
        {u.EdtClasificacion, "CLASIFICACION"},
        {u.EdtCodigoBarras, "CODIGO_BARRAS"},
        {u.EdtUbicacion, "UBICACION"},
        {u.EdtPeso, "PESO"},
        {u.EdtTopeMinimo, "TOPE_MINIMO"},
        {u.EdtTopeMaximo, "TOPE_MAXIMO"},
        {u.EdtPuntoReorden, "PUNTO_REORDEN"},
        {u.EdtTopeUvt, "TOPE_UVT"},
        {u.EdtPrecio1, "PRECIO_UNITARIO"},
        {u.EdtPrecio2, "PRECIO_UNITARIO1"},
        {u.EdtPrecio3, "PRECIO_UNITARIO2"},
        {u.EdtTarifaIva, "TARIFA_IVA"},
        {u.EdtValorConsumo, "VALOR_CONSUMO"},
        {u.EdtDtotranSugerido, "DTOTRAN_SUGERIDO"},
        {u.EdtCuentaIva, "CUENTA_IVA"},
        {u.EdtCuentaConsumo, "CUENTA_CONSUMO"},
        {u.EdtCuentaIvaNiif, "CUENTA_IVA_NIIF"},
        {u.EdtCuentaConsumoNiif, "CUENTA_CONSUMO_NIIF"},
        {u.EdtBrand, "BRAND"},
        {u.EdtModel, "MODEL"},
    };
    for (const auto& [editor, campo] : editores)
        Enlace().Edicion(editor, QLatin1String(campo));
    // Binds EdtCar1 to EdtCar10 to CAR1 to CAR10 and hides them with their labels.
    // PagDetalleChange shows those the classification has a name for. The results of findChild are
    // used unchecked, so the form must keep all ten pairs under exactly these names.
    for (int n = 1; n <= 10; ++n) {
        Enlace().Edicion(Contenido()->findChild<QLineEdit*>(QStringLiteral("EdtCar%1").arg(n)),
                         QStringLiteral("CAR%1").arg(n));
        Contenido()->findChild<QLabel*>(QStringLiteral("LblCar%1").arg(n))->setVisible(false);
        Contenido()->findChild<QLineEdit*>(QStringLiteral("EdtCar%1").arg(n))->setVisible(false);
    }
    Enlace().Casilla(u.ChkSuperarDtotran, QStringLiteral("SUPERAR_DTOTRAN"));

    // The lists.
    {
        // One load serves both unit lists below; they differ in where the choice goes, SUBCODIGO
        // of the product or the package's own dataset.
        fb::Query q(t.Base(), t.Transaccion(), QStringLiteral("SELECT CODIGO, NOMBRE FROM UNIDAD ORDER BY NOMBRE"));
        q.ExecQuery();
        unidades_.CargarConsulta(q);
    }
    for (datos::TcxMaDBComboBox* c : {u.CmbUnidad, u.CmbUnidadEmpaque})
        c->Properties().SetMostrarTextoLista(true);
    LlenarCombo(u.CmbUnidad, unidades_, QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"), t,
                QStringLiteral("SUBCODIGO"));
    LlenarCombo(u.CmbUnidadEmpaque, unidades_, QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"), empaque_.Datos(),
                QStringLiteral("CUE_CODIGO_EMPAQUE"));
    // The package quantity has a link of its own because Enlace() serves the product row, while
    // this field lives in the package's dataset.
    enlaceEmpaque_.Edicion(u.EdtCantidadEmpaque, QStringLiteral("CUE_CANTIDAD_EMPAQUE"));
    u.CmbTipoCodigoBarras->Properties().SetItems(SimbologiasCodigoBarras());
    u.CmbTipoCodigoBarras->Properties().SetItemsLista(TextosSimbologias());
    u.CmbTipoCodigoBarras->Properties().SetMostrarTextoLista(true);
    u.CmbTipoCodigoBarras->SetDataBinding(&t, QStringLiteral("TIPO_CODIGO_BARRAS"));
    // Binds a list with fixed choices; values and texts pair by position. It captures the table by
    // reference and is only called inside this constructor.
    const auto fija = [&t](datos::TcxMaDBComboBox* c, const QStringList& valores, const QStringList& textos,
                           const char* campo) {
        c->Properties().SetItems(valores);
        c->Properties().SetItemsLista(textos);
        c->Properties().SetMostrarTextoLista(true);
        c->SetDataBinding(&t, QLatin1String(campo));
    };
    fija(u.CmbTipo, {QStringLiteral("N"), QStringLiteral("K")}, {QStringLiteral("Normal"), QStringLiteral("Kit")},
         "TIPO");
    fija(u.CmbClaseConsumo, {QStringLiteral("P"), QStringLiteral("V")},
         {QStringLiteral("Porcentaje"), QStringLiteral("Valor")}, "CLASE_CONSUMO");
    fija(u.CmbProductType, {QStringLiteral("999"), QStringLiteral("001"), QStringLiteral("010"), QStringLiteral("020")},
         {QStringLiteral("Adopción del Contribuyente"), QStringLiteral("UNSPSC"), QStringLiteral("GTIN"),
          QStringLiteral("Partidas Arancelarias")},
         "PRODUCT_TYPE");
    const std::pair<datos::TcxMaDBComboBox*, const char*> siNo[] = {
        {u.CmbPesable, "PESABLE"},
        {u.CmbManejaSerial, "MANEJA_SERIAL"},
        {u.CmbEsPropio, "ES_PROPIO"},
        {u.CmbFacturable, "FACTURABLE"},
        {u.CmbIvaIncluido, "IVA_INCLUIDO"},
        {u.CmbIvaIncluido1, "IVA_INCLUIDO1"},
        {u.CmbIvaIncluido2, "IVA_INCLUIDO2"},
        {u.CmbConsumoIncluido, "CONSUMO_INCLUIDO"},
        {u.CmbUtilizaEmpaque, "UTILIZA_EMPAQUE"},
    };
    for (const auto& [combo, campo] : siNo)
        FijarSiNo(combo, t, QLatin1String(campo));
    TDMGlobal& modulo = DMGlobal();
    // GTIN by description.
    datos::TClientDataSet& gtin = modulo.QryGtin();
    // A private copy is sorted by its second column, so the order of the shared dataset in the
    // global module does not change for its other users. The structure must be copied and the
    // dataset created before records can go in. Codes added to the shared dataset later do not
    // appear in this copy.
    gtin_.CopiarEstructura(gtin);
    gtin_.CreateDataSet();
    gtin_.CopiarRegistros(gtin);
    gtin_.SetIndexFieldNames(gtin_.Fields(1).FieldName());
    const std::tuple<datos::TcxMaDBComboBox*, datos::TClientDataSet&, const char*> listas[] = {
        {u.CmbCodeUnit, modulo.QryUQuantity(), "CODE_UNIT"},
        {u.CmbCodeUnspsc, modulo.QryUnspsc(), "CODE_UNSPSC"},
        {u.CmbCodeGtin, gtin_, "CODE_GTIN"},
        {u.CmbCodeTariffHeading, modulo.QryTHeading(), "CODE_TARIFF_HEADING"},
    };
    // The stored code is taken from the first column of each list, whatever its name, and the text
    // from CODE_DESC. The queries behind these lists must therefore keep the code in first place.
    for (const auto& [combo, lista, campo] : listas)
        LlenarCombo(combo, lista, lista.Fields(0).FieldName(), QStringLiteral("CODE_DESC"), t, QLatin1String(campo));

    // The classification tree.
    u.EdtClasificacion->setFocusProxy(u.TrvClasificacion);
    // The tree is filled before Seguimiento is attached, so that the first notice from the table
    // finds nodes to select.
    LlenarArbol();
    seguimiento_ = std::make_unique<Seguimiento>(*this);
    seguimiento_->SetDataSet(&t);
    // Writes the chosen node's code into the row. mostrandoArbol_ is set while code fills or moves
    // the tree; without that test, scrolling to another product could write to its row. Outside
    // insert and edit state nothing is written, since the fields cannot be changed then.
    connect(u.TrvClasificacion, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        TTablaBD& tb = Tabla();
        if (mostrandoArbol_ || !item || (tb.State() != datos::dsInsert && tb.State() != datos::dsEdit))
            return;
        tb.FieldByName(QStringLiteral("CLASIFICACION")).SetAsString(item->data(0, Qt::UserRole).toString());
    });

    // The kit inputs.
    u.GrdInsumos->setModel(&modeloInsumos_);
    u.GrdInsumos->verticalHeader()->hide();
    u.GrdInsumos->horizontalHeader()->setStretchLastSection(true);
    u.GrdInsumos->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    // The grid is the delegate's parent and deletes it. The rule calls back into this form, which
    // is how TeclaCeldaInsumo sees the keys typed in an open cell.
    u.GrdInsumos->setItemDelegate(new TDelegadoInsumo(
        [this](QObject* editor, QEvent* evento) { return TeclaCeldaInsumo(editor, evento); }, u.GrdInsumos));
    u.GrdInsumos->installEventFilter(this);
    u.GrdInsumos->setContextMenuPolicy(Qt::ActionsContextMenu);
    AplicarHojaEstilos(u.GrdInsumos, QStringLiteral("cxEstiloTablaDetalle"));
    mnuAgregar_ = new QAction(QStringLiteral("Agregar Insumos"), u.GrdInsumos);
    u.GrdInsumos->addAction(mnuAgregar_);
    connect(mnuAgregar_, &QAction::triggered, this, &TFrmPsDetalleCartillaProductos::MnuAgregarInsumosClick);
    // Errors from the input rows, such as a refused write, reach the user through this signal as a
    // message.
    connect(&modeloInsumos_, &datos::TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, {}, mtError, mbOK); });
    // An edited cell, a removed row and a reloaded model each change the sum, so all three lead to
    // the total label.
    connect(&modeloInsumos_, &QAbstractItemModel::dataChanged, this,
            &TFrmPsDetalleCartillaProductos::MostrarTotalInsumos);
    connect(&modeloInsumos_, &QAbstractItemModel::rowsRemoved, this,
            &TFrmPsDetalleCartillaProductos::MostrarTotalInsumos);
    connect(&modeloInsumos_, &QAbstractItemModel::modelReset, this,
            &TFrmPsDetalleCartillaProductos::MostrarTotalInsumos);

    // The entry rules.
    Requeridos({u.EdtCodigo, u.CmbUnidad, u.EdtNombre, u.EdtReferencia, u.EdtClasificacion});
    // Each chain names the required fields that come before the control, nearest first. A new
    // required field has to be added to the chains of the controls that follow it.
    CadenaEntrada(u.CmbUnidad, {u.EdtCodigo});
    CadenaEntrada(u.EdtNombre, {u.CmbUnidad, u.EdtCodigo});
    CadenaEntrada(u.EdtReferencia, {u.EdtNombre, u.CmbUnidad, u.EdtCodigo});
    CadenaEntrada(u.TrvClasificacion, {u.EdtReferencia, u.EdtNombre, u.CmbUnidad, u.EdtCodigo});
    for (QWidget* w :
         std::initializer_list<QWidget*>{u.EdtCodigoBarras, u.CmbTipoCodigoBarras, u.CmbTipo, u.CmbPesable,
                                         u.EdtUbicacion, u.EdtPeso, u.CmbManejaSerial, u.CmbEsPropio, u.CmbFacturable,
                                         u.EdtTopeUvt, u.EdtTopeMinimo, u.EdtTopeMaximo, u.EdtPuntoReorden})
        CadenaEntrada(w, {u.EdtClasificacion, u.EdtReferencia, u.EdtNombre, u.CmbUnidad, u.EdtCodigo});
    ProtegerPestanas(u.PagDetalle, {u.EdtCodigo, u.CmbUnidad, u.EdtNombre, u.EdtReferencia, u.EdtClasificacion});
    for (QLineEdit* e : {u.EdtCodigo, u.EdtTopeMinimo, u.EdtTopeMaximo, u.EdtPuntoReorden, u.EdtTopeUvt, u.EdtCuentaIva,
                         u.EdtCuentaConsumo, u.EdtCuentaIvaNiif, u.EdtCuentaConsumoNiif})
        SoloDigitos(e);
    // A code from 1 to 2147483647: never 0, at most ten digits (a larger
    // number is refused by the field).
    u.EdtCodigo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]{0,9}")), u.EdtCodigo));
    ReglasNumericas();
    // Leaving the name blank or the reference empty disables "Aceptar" (the
    // base's check).
    u.CmbUnidad->installEventFilter(this);
    // The tree is watched for two things in eventFilter: losing the focus applies the
    // classification's defaults, and Enter moves on to the barcode.
    u.TrvClasificacion->installEventFilter(this);
    for (QComboBox* c : std::initializer_list<QComboBox*>{u.CmbTipo, u.CmbPesable, u.CmbTipoCodigoBarras, u.CmbEsPropio,
                                                          u.CmbFacturable, u.CmbProductType})
        c->installEventFilter(this);
    connect(u.EdtCodigoBarras, &QLineEdit::editingFinished, this, &TFrmPsDetalleCartillaProductos::CodigoBarrasExit);
    connect(u.CmbUtilizaEmpaque, &QComboBox::activated, this, &TFrmPsDetalleCartillaProductos::UtilizaEmpaqueChange);
    connect(u.CmbClaseConsumo, &QComboBox::activated, this, &TFrmPsDetalleCartillaProductos::ClaseConsumoChange);
    // Follows a change of kind made by the user; AplicarModo sets the same action when a row is
    // loaded.
    connect(u.CmbTipo, &QComboBox::activated, this,
            [this] { mnuAgregar_->setEnabled(Tabla().FieldByName(QStringLiteral("TIPO")).AsString() == u"K"); });
    connect(u.PagDetalle, &QTabWidget::currentChanged, this, &TFrmPsDetalleCartillaProductos::PagDetalleChange);
}

// The grid and the other widgets are deleted by the QWidget destructor, after the members of this
// class are gone. The model is a member, so the grid lets go of it first. The table link goes
// next, because its notices call MostrarClasificacion, which needs ui_.
TFrmPsDetalleCartillaProductos::~TFrmPsDetalleCartillaProductos() {
    ui_->GrdInsumos->setModel(nullptr);
    seguimiento_.reset();
}

void TFrmPsDetalleCartillaProductos::ReglasNumericas() {
    auto& u = *ui_;
    // Prices and the package quantity: empty or not a number gives 0; a
    // price below 0 or past its column is refused too.
    for (QLineEdit* e : {u.EdtPrecio1, u.EdtPrecio2, u.EdtPrecio3})
        ValidarNumerico(e, ReglaPrecio());
    // Handled apart from the prices because the value must go through enlaceEmpaque_ to the
    // package's dataset. A text that is not a number, "abc" or empty, brings the message and
    // becomes 0. In kModoDetalle nothing is checked or written.
    connect(u.EdtCantidadEmpaque, &QLineEdit::editingFinished, this, [this] {
        if (Tag() == kModoDetalle)
            return;
        QLineEdit* e = ui_->EdtCantidadEmpaque;
        if (!LeerNumero(e->text())) {
            MensajeDlg(TReglaNumerica().vacio, {}, mtError, mbOK);
            e->setText(QStringLiteral("0"));
        }
        enlaceEmpaque_.Escribir(e);
    });
    TReglaNumerica tarifa = ReglaPorcentaje(kTarifaSuperior, kTarifaNegativa, TReglaNumerica().vacio);
    // This flag makes an empty rate a null instead of 0, which the list then shows under that
    // word. The suggested discount below does not set it.
    tarifa.vacioNulo = true;  // "Excluido"
    ValidarNumerico(u.EdtTarifaIva, tarifa);
    ValidarNumerico(u.EdtDtotranSugerido, ReglaPorcentaje(kDescuentoMayor, kDescuentoNegativo));
    // The consumption tax's bound follows its class and the first price.
    connect(u.EdtValorConsumo, &QLineEdit::editingFinished, this, [this] {
        if (Tag() == kModoDetalle)
            return;
        // The rule is built anew on each exit, since class and price may have changed meanwhile.
        // With the tax included in the price, class P allows up to 100 and other classes up to
        // PRECIO_UNITARIO: with a price of 5000, a value of 6000 is over and falls back to 0. When
        // the tax is not included, no upper bound is set here.
        TTablaBD& t = Tabla();
        TReglaNumerica r;
        if (t.FieldByName(QStringLiteral("CONSUMO_INCLUIDO")).AsString().trimmed() == u"S") {
            const bool porcentaje = t.FieldByName(QStringLiteral("CLASE_CONSUMO")).AsString().trimmed() == u"P";
            r.maximo = porcentaje ? 100.0 : t.FieldByName(QStringLiteral("PRECIO_UNITARIO")).AsFloat();
            r.mensajeMayor = porcentaje ? kConsumoMayor100 : kConsumoMayorPrecio;
            r.respaldoMayor = QStringLiteral("0");
        }
        AplicarRegla(ui_->EdtValorConsumo, r);
    });
}

// Works in two passes: the first creates an item for each code, the second hangs it under its
// parent, so a child may come before its parent in the list. A node with an empty or unknown
// parent goes to the top level. Codes must be unique, as the map keeps one item per code.
void TFrmPsDetalleCartillaProductos::LlenarArbol() {
    QTreeWidget* arbol = ui_->TrvClasificacion;
    // Clearing and filling can change the tree's current item; the flag keeps that from being
    // taken for a choice by the user.
    mostrandoArbol_ = true;
    arbol->clear();
    QHash<QString, QTreeWidgetItem*> nodos;
    const std::vector<TNodoClasificacion> lista = LeerArbolClasificaciones(Tabla().Transaccion());
    for (const TNodoClasificacion& n : lista) {
        auto* item = new QTreeWidgetItem(QStringList{n.codigo + u' ' + n.descripcion});
        item->setData(0, Qt::UserRole, n.codigo);
        nodos.insert(n.codigo, item);
    }
    for (const TNodoClasificacion& n : lista) {
        QTreeWidgetItem* padre = nodos.value(n.padre);
        if (padre && !n.padre.isEmpty())
            padre->addChild(nodos.value(n.codigo));
        else
            arbol->addTopLevelItem(nodos.value(n.codigo));
    }
    mostrandoArbol_ = false;
}

// Moves the tree to the classification of the current row, and does nothing while the table is
// closed or has no row.
void TFrmPsDetalleCartillaProductos::MostrarClasificacion() {
    TTablaBD& t = Tabla();
    if (!t.Active() || t.FilaActual() < 0)
        return;
    const QString codigo = t.FieldByName(QStringLiteral("CLASIFICACION")).AsString().trimmed();
    QTreeWidget* arbol = ui_->TrvClasificacion;
    QTreeWidgetItem* actual = arbol->currentItem();
    // This also ends the round trip: a click in the tree writes the field, the field's change
    // comes back here, and the code is found to be the same.
    if (actual && actual->data(0, Qt::UserRole).toString() == codigo)
        return;
    mostrandoArbol_ = true;
    // The wildcard with the recursive flag returns the nodes of all levels, so a code is found
    // however deep it lies.
    const auto encontrados = arbol->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
    QTreeWidgetItem* elegido = nullptr;
    for (QTreeWidgetItem* i : encontrados)
        if (i->data(0, Qt::UserRole).toString() == codigo)
            elegido = i;
    // With no match, as for an empty or unknown code, a null current item and the cleared
    // selection keep the tree from still showing the previous product's classification.
    arbol->setCurrentItem(elegido);
    if (!elegido)
        arbol->clearSelection();
    mostrandoArbol_ = false;
}

// BloqueoMovimientos may have disabled the code, and a disabled control cannot take the focus; the
// name is used then.
QWidget* TFrmPsDetalleCartillaProductos::PrimerCampo() {
    return ui_->EdtCodigo->isEnabled() ? static_cast<QWidget*>(ui_->EdtCodigo) : ui_->EdtNombre;
}

// Code and unit form the key under which movements are looked up, so both are locked once there is
// a movement and unlocked when there is none. The result tells AplicarModo whether to stop.
bool TFrmPsDetalleCartillaProductos::BloqueoMovimientos() {
    TTablaBD& t = Tabla();
    const bool movimientos = MovimientosProducto(t.Transaccion(), t.FieldByName(QStringLiteral("CODIGO")).Value(),
                                                 t.FieldByName(QStringLiteral("SUBCODIGO")).Value()) > 0;
    ui_->EdtCodigo->setEnabled(!movimientos);
    ui_->CmbUnidad->setEnabled(!movimientos);
    return movimientos;
}

// Sets the controls for the mode and the current row, so Tag() and the row must both be in place
// before the call. UnidadExit relies on this when it turns a new product into a change of an
// existing one.
void TFrmPsDetalleCartillaProductos::AplicarModo() {
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    const bool kit = t.FieldByName(QStringLiteral("TIPO")).AsString().trimmed() == u"K";
    mnuAgregar_->setEnabled(kit);
    MostrarClasificacion();
    try {
        // A new product has no movements to look for, so this branch ends before that query. The
        // package unit starts without a choice.
        if (Tag() == kModoCrear) {
            u.CmbUnidadEmpaque->setCurrentIndex(-1);
            HabilitarEmpaque();
            return;
        }
        if (Tag() == kModoModificar) {
            // The prices of a kit are not typed: ValidarAceptar stores all three as 0.
            for (QLineEdit* e : {u.EdtPrecio1, u.EdtPrecio2, u.EdtPrecio3})
                e->setEnabled(!kit);
        }
        if (BloqueoMovimientos())
            return;
        HabilitarEmpaque();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// Goes by the field and not by the list, so whoever changes UTILIZA_EMPAQUE in code must set the
// field before calling this.
void TFrmPsDetalleCartillaProductos::HabilitarEmpaque() {
    const bool usa = Tabla().FieldByName(QStringLiteral("UTILIZA_EMPAQUE")).AsString().trimmed() == u"S";
    ui_->CmbUnidadEmpaque->setEnabled(usa);
    ui_->EdtCantidadEmpaque->setEnabled(usa);
}

// With code and unit both given, the key of a new product is complete and can be looked up. If
// that product already exists, the insertion is dropped and the form goes on to modify the stored
// row. In other modes, or with either part missing, nothing happens.
void TFrmPsDetalleCartillaProductos::UnidadExit() {
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    if (Tag() != kModoCrear || t.State() != datos::dsInsert || u.EdtCodigo->text().trimmed().isEmpty() ||
        u.CmbUnidad->currentIndex() < 0)
        return;
    try {
        // The key is copied before Cancel, because the cancelled row takes its field values with
        // it.
        const QVariant codigo = t.FieldByName(QStringLiteral("CODIGO")).Value();
        const QVariant subcodigo = t.FieldByName(QStringLiteral("SUBCODIGO")).Value();
        const QVariant existe =
            fb::Valor(t.Transaccion(),
                      QStringLiteral("SELECT CODIGO FROM PRODUCTO WHERE CODIGO =:CODIGO AND SUBCODIGO =:SUBCODIGO"),
                      {{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("SUBCODIGO"), subcodigo}});
        if (existe.isNull())
            return;
        t.Cancel();
        const QString clave = QStringLiteral("CODIGO;SUBCODIGO");
        // The product can be in the database and yet not in the loaded list, for instance when
        // another user has just created it. The table is then read again and searched a second
        // time.
        if (!t.Locate(clave, {codigo, subcodigo})) {
            t.Refrescar();
            if (!t.Locate(clave, {codigo, subcodigo}))
                return;
        }
        // The order matters: AplicarModo reads the current row and Tag(), so row and mode are
        // switched first. Mostrar then puts the stored values into the editors, and only after
        // that can ComprobarRequeridos judge what they hold.
        t.Edit();
        FijarTag(this, kModoModificar);
        AplicarModo();
        Enlace().Mostrar();
        ComprobarRequeridos();
        // This runs while the unit list is losing the focus; the zero timer lets that change
        // finish before the focus is moved to the name.
        if (!u.EdtCodigo->isEnabled())
            QTimer::singleShot(0, u.EdtNombre, [this] { ui_->EdtNombre->setFocus(); });
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// Checks on leaving the editor that no other product has the barcode. The product's own key goes
// along with the search, which keeps it from being reported against itself. An empty code is not
// looked up.
void TFrmPsDetalleCartillaProductos::CodigoBarrasExit() {
    QLineEdit* e = ui_->EdtCodigoBarras;
    TTablaBD& t = Tabla();
    if ((Tag() != kModoCrear && Tag() != kModoModificar) || e->text().trimmed().isEmpty())
        return;
    try {
        const QVariant nombre =
            ArticuloConCodigoBarras(t.Transaccion(), e->text(), t.FieldByName(QStringLiteral("CODIGO")).Value(),
                                    t.FieldByName(QStringLiteral("SUBCODIGO")).Value());
        if (nombre.isNull())
            return;
        MensajeDlg(kCodigoBarrasAsignado + nombre.toString().trimmed() + u'.', {}, mtError, mbOK);
        // Clearing by code does not emit editingFinished, so the empty text is written to the row
        // explicitly. The focus returns through a zero timer, once the current focus change is
        // over.
        e->clear();
        Enlace().Escribir(e);
        QTimer::singleShot(0, e, [e] { e->setFocus(); });
    } catch (const plataforma::Error& error) {
        MostrarError(error);
    }
}

// Fills the row with the defaults of its classification when the tree loses the focus. While
// modifying this happens even with an empty classification; while creating it waits until there is
// one.
void TFrmPsDetalleCartillaProductos::ClasificacionExit() {
    TTablaBD& t = Tabla();
    const QString clasificacion = t.FieldByName(QStringLiteral("CLASIFICACION")).AsString().trimmed();
    if (t.State() != datos::dsInsert && t.State() != datos::dsEdit)
        return;
    if (Tag() != kModoModificar && !(Tag() == kModoCrear && !clasificacion.isEmpty()))
        return;
    try {
        AplicarDefectosClasificacion(t, LeerDefectosClasificacion(t.Transaccion(), clasificacion));
        // The defaults were set in the row and not in the controls, so the controls are refreshed
        // from it.
        Enlace().Mostrar();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// Reacts to the choice of using a package or not. With "S" the package controls are enabled. Any
// other choice disables them and, on the characteristics tab, asks before the package data is
// removed; away from that tab no question is asked and no data is touched.
void TFrmPsDetalleCartillaProductos::UtilizaEmpaqueChange() {
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    if (Tag() != kModoCrear && Tag() != kModoModificar)
        return;
    datos::TField& usa = t.FieldByName(QStringLiteral("UTILIZA_EMPAQUE"));
    const bool enHoja = u.PagDetalle->currentWidget() == u.TabCaracteristicas;
    try {
        if (usa.AsString().trimmed() == u"S") {
            HabilitarEmpaque();
            if (enHoja)
                u.CmbUnidadEmpaque->setFocus();
            return;
        }
        HabilitarEmpaque();
        if (!enHoja)
            return;
        if (MensajeDlg(kEliminarEmpaque, {}, mtWarning, mbYes | mbNo) == mrYes) {
            usa.SetAsString(QStringLiteral("N"));
            if (empaque_.Abierto())
                empaque_.Eliminar();
        } else {
            // A refusal turns the choice back. The field gets its "S" before HabilitarEmpaque
            // runs, as that method reads the field; called earlier it would leave the controls
            // disabled.
            usa.SetAsString(QStringLiteral("S"));
            empaque_.Descartar();
            HabilitarEmpaque();
        }
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// Changes the label with the class and checks the value already typed against the new bound. A
// value of 5000 under V becomes 0 when the class changes to P, since it is over 100; a value of 19
// stays.
void TFrmPsDetalleCartillaProductos::ClaseConsumoChange() {
    if (Tag() != kModoCrear && Tag() != kModoModificar)
        return;
    TTablaBD& t = Tabla();
    const QString clase = t.FieldByName(QStringLiteral("CLASE_CONSUMO")).AsString().trimmed();
    ui_->LblEdtValorConsumo->setText(TituloImpuestoConsumo(clase));
    datos::TField& valor = t.FieldByName(QStringLiteral("VALOR_CONSUMO"));
    const double maximo = clase == u"P" ? 100.0 : t.FieldByName(QStringLiteral("PRECIO_UNITARIO")).AsFloat();
    if (valor.AsFloat() > maximo)
        valor.SetAsFloat(0);
}

// Loads the data of a tab when it is first needed. While only viewing, just the inputs tab has
// anything to load here.
void TFrmPsDetalleCartillaProductos::PagDetalleChange(int /*indice*/) {
    auto& u = *ui_;
    if (Tag() == kModoDetalle && u.PagDetalle->currentWidget() != u.TabInsumos)
        return;
    TTablaBD& t = Tabla();
    const QVariant codigo = t.FieldByName(QStringLiteral("CODIGO")).Value();
    const QVariant subcodigo = t.FieldByName(QStringLiteral("SUBCODIGO")).Value();
    try {
        if (u.PagDetalle->currentWidget() == u.TabCaracteristicas) {
            // Opened once only: coming back to the tab must not read the package again over
            // changes that are still unsaved.
            if (!empaque_.Abierto() && Tag() != kModoDetalle)
                empaque_.Abrir(codigo, subcodigo);
            if (!caracteristicasLeidas_) {
                // Set before the query, so a query that fails is reported once and not on each
                // visit to the tab.
                caracteristicasLeidas_ = true;
                const TNombresCaracteristicas nombres = LeerCaracteristicas(
                    t.Transaccion(), t.FieldByName(QStringLiteral("CLASIFICACION")).AsString().trimmed());
                // The names count from 0 and the controls from 1: nombres[0] belongs to LblCar1
                // and EdtCar1. A characteristic without a name keeps both hidden.
                for (int n = 1; n <= 10; ++n) {
                    // The column's default is an empty name: no characteristic.
                    const QString nombre = nombres[size_t(n - 1)].toString().trimmed();
                    auto* etiqueta = Contenido()->findChild<QLabel*>(QStringLiteral("LblCar%1").arg(n));
                    etiqueta->setVisible(!nombre.isEmpty());
                    Contenido()
                        ->findChild<QLineEdit*>(QStringLiteral("EdtCar%1").arg(n))
                        ->setVisible(!nombre.isEmpty());
                    if (!nombre.isEmpty())
                        etiqueta->setText(nombre);
                }
            }
        } else if (u.PagDetalle->currentWidget() == u.TabInsumos) {
            AbrirInsumos();
        }
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

void TFrmPsDetalleCartillaProductos::AbrirInsumos() {
    TTablaBD& t = Tabla();
    if (t.FieldByName(QStringLiteral("TIPO")).AsString().trimmed() != u"K") {
        // The model lets go of the dataset before it is closed, so the grid does not ask for rows
        // of a closed dataset. This path is for products that are not kits, whose total is then
        // shown again.
        modeloInsumos_.SetDataSet(nullptr);
        insumos_.Cerrar();
        MostrarTotalInsumos();
        return;
    }
    // Must be read before Abrir: no fields yet means that this is the first opening. The field
    // handlers and formats below are set just that once.
    const bool primera = insumos_.Datos().FieldCount() == 0;
    insumos_.Abrir(t.FieldByName(QStringLiteral("CODIGO")).Value(), t.FieldByName(QStringLiteral("SUBCODIGO")).Value());
    if (primera) {
        datos::TClientDataSet& ds = insumos_.Datos();
        // Makes the handler for a typed cell from one of the two reading functions. The message is
        // shown through a zero timer, so no dialog opens while the grid is still writing the cell,
        // and its text is copied because the reading is gone by then. A text that still gives no
        // number is stored as 1.
        const auto regla = [this](TLecturaNumerica (*leer)(const QString&)) {
            return [this, leer](datos::TField& f, const QString& texto) {
                const TLecturaNumerica l = leer(texto);
                if (!l.mensaje.isEmpty())
                    QTimer::singleShot(0, this, [m = l.mensaje] { MensajeDlg(m, {}, mtError, mbOK); });
                f.SetAsFloat(LeerNumero(l.texto).value_or(1));
            };
        };
        ds.FieldByName(QStringLiteral("CANTIDAD")).OnSetText = regla(&LeerCantidadInsumo);
        ds.FieldByName(QStringLiteral("VALOR")).OnSetText = regla(&LeerPrecioInsumo);
        for (const char* campo : {"CANTIDAD", "VALOR", "VR_TOTAL"})
            ds.FieldByName(QLatin1String(campo)).SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
    modeloInsumos_.SetDataSet(&insumos_.Datos());
    const auto columna = ColumnaGrilla;
    modeloInsumos_.SetColumnas({columna("NOMBRE", QStringLiteral("Nombre"), 260, true),
                                columna("REFERENCIA", QStringLiteral("Referencia"), 120, true),
                                columna("CANTIDAD", QStringLiteral("Cantidad"), 90, false),
                                columna("VALOR", QStringLiteral("Precio Unitario"), 110, false),
                                columna("VR_TOTAL", QStringLiteral("Valor total"), 110, true)});
    // The widths can only be applied after SetColumnas, which defines the columns they belong to.
    for (int c = 0; c < modeloInsumos_.columnCount(); ++c)
        ui_->GrdInsumos->setColumnWidth(c, modeloInsumos_.Columna(c).Ancho);
    // Column 2 is CANTIDAD, after NOMBRE at 0 and REFERENCIA at 1, and is the first one that can
    // be edited. Changing the column order means changing this number.
    if (modeloInsumos_.rowCount() > 0)
        ui_->GrdInsumos->setCurrentIndex(modeloInsumos_.index(0, 2));
    ui_->GrdInsumos->setFocus();
    MostrarTotalInsumos();
}

void TFrmPsDetalleCartillaProductos::MostrarTotalInsumos() {
    ui_->LblTotalInsumos->setText(QStringLiteral("Total: ") + FormatearImporte(insumos_.Total()));
}

// Opens the picker for a kit that is being created or modified. When it is accepted, the inputs
// are read again, which also brings the new rows into the grid and the total.
void TFrmPsDetalleCartillaProductos::MnuAgregarInsumosClick() {
    TTablaBD& t = Tabla();
    if (t.FieldByName(QStringLiteral("TIPO")).AsString().trimmed() != u"K" ||
        (Tag() != kModoCrear && Tag() != kModoModificar))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The picker works in a transaction of its own: the kit must be
        // stored, under its final code, before it opens.
        if (t.State() == datos::dsInsert) {
            // UpdateRecord first brings what is still only in the controls into the row. If Grabar
            // refuses it, the picker does not open. After Confirmar the product is stored for good
            // and a later rollback does not remove it; Edit then puts the row back into a state
            // where the form can go on.
            t.UpdateRecord();
            if (!t.Grabar()) {
                QApplication::restoreOverrideCursor();
                return;
            }
            Lista().Datos().Confirmar();
            t.Edit();
        }
        // An unsaved change in the input grid is written before the inputs are opened again below.
        insumos_.GrabarPendiente();
        TFrmPsLstProductosKit picker(t.Transaccion(), t.FieldByName(QStringLiteral("CODIGO")).Value(),
                                     t.FieldByName(QStringLiteral("SUBCODIGO")).Value(), this);
        // Put back before exec, or the picker would be used under the wait cursor.
        QApplication::restoreOverrideCursor();
        if (picker.exec() == QDialog::Accepted)
            AbrirInsumos();
    } catch (const plataforma::Error& e) {
        // The error can come before or after the cursor was put back, so overrides are removed
        // until none is left.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        MostrarError(e);
    }
}

// Deletes the input under the grid's current cell after a confirmation. It needs an open dataset,
// a current cell and a mode that allows changes.
void TFrmPsDetalleCartillaProductos::BorrarInsumo() {
    datos::TClientDataSet& ds = insumos_.Datos();
    const QModelIndex actual = ui_->GrdInsumos->currentIndex();
    if (!ds.Active() || !actual.isValid() || (Tag() != kModoCrear && Tag() != kModoModificar))
        return;
    if (MensajeDlg(kBorrarInsumo, {}, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    try {
        // The grid's row number is used as the dataset's row, so the dataset is moved there before
        // Delete removes its current record.
        ds.IrAFila(actual.row());
        ds.Delete();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
    MostrarTotalInsumos();
}

bool TFrmPsDetalleCartillaProductos::ValidarAceptar() {
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    // Comes first, so that a quantity or price still being edited in the grid is stored along with
    // the product.
    insumos_.GrabarPendiente();
    const datos::TField& tarifa = t.FieldByName(QStringLiteral("TARIFA_IVA"));
    // A null rate and a rate of 0 are treated alike here. The question is asked only when the
    // price is said to include the tax, and answering yes accepts the product as it is. Otherwise
    // the tab is switched before the focus is set, as an editor on a hidden tab cannot show it.
    if (t.FieldByName(QStringLiteral("IVA_INCLUIDO")).AsString().trimmed() == u"S" &&
        (tarifa.IsNull() || tarifa.AsFloat() == 0) &&
        MensajeDlg(kIvaIncluidoTarifaCero, {}, mtWarning, mbYes | mbNo) != mrYes) {
        u.PagDetalle->setCurrentWidget(u.TabValores);
        u.EdtTarifaIva->setFocus();
        return false;
    }
    // Compared with their old values to see whether the key has changed. If code 12 becomes 15 and
    // 12 has no movements, the balances kept under 12 are deleted. This applies in edit state
    // only, as a new row leaves no key behind.
    const datos::TField& codigo = t.FieldByName(QStringLiteral("CODIGO"));
    const datos::TField& subcodigo = t.FieldByName(QStringLiteral("SUBCODIGO"));
    // The stock balances of a key left behind without movements go with it.
    if (t.State() == datos::dsEdit &&
        (codigo.Value() != codigo.OldValue() || subcodigo.Value() != subcodigo.OldValue()) &&
        MovimientosProducto(t.Transaccion(), codigo.OldValue(), subcodigo.OldValue()) == 0)
        BorrarSaldosProducto(t.Transaccion(), codigo.OldValue(), subcodigo.OldValue());
    // A kit is stored with its three prices at 0, whatever the row held before, for instance from
    // the time when it was a normal product.
    if (t.FieldByName(QStringLiteral("TIPO")).AsString().trimmed() == u"K")
        for (const char* precio : {"PRECIO_UNITARIO", "PRECIO_UNITARIO1", "PRECIO_UNITARIO2"})
            t.FieldByName(QLatin1String(precio)).SetAsFloat(0);
    return true;
}

// The package is written under the key the row has now, which may differ from the one it was
// opened with if code or unit were changed in the form.
void TFrmPsDetalleCartillaProductos::GrabarLaterales() {
    TTablaBD& t = Tabla();
    empaque_.Grabar(t.FieldByName(QStringLiteral("CODIGO")).Value(),
                    t.FieldByName(QStringLiteral("SUBCODIGO")).Value());
}

// Decides on the keys pressed in an open cell, called by the grid's delegate. True swallows the
// key and keeps the cell open; false leaves it to the delegate. Up, Down, Tab and Backtab are
// swallowed with a message.
bool TFrmPsDetalleCartillaProductos::TeclaCeldaInsumo(QObject* /*editor*/, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress)
        return false;
    // A cell being edited is left by Enter only.
    switch (static_cast<QKeyEvent*>(evento)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: MensajeDlg(kSalirEdicion, {}, mtInformation, mbYes); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // After the delegate has written the cell: the next editable cell,
        // the next row's quantity after the price.
        const QModelIndex actual = ui_->GrdInsumos->currentIndex();
        // The position is taken now, while it is still the edited cell, and used once the delegate
        // has finished. With the grid as context, the timer's call is dropped if the grid is gone
        // by then.
        QTimer::singleShot(0, ui_->GrdInsumos, [this, actual] {
            // True when the next column is missing or read-only. From CANTIDAD in column 2 the
            // next, VALOR, is editable, so the same row goes on at column 3. From VALOR the next
            // is VR_TOTAL, read-only, so the move is to CANTIDAD one row down.
            const bool precio =
                actual.column() + 1 >= modeloInsumos_.columnCount() || !modeloInsumos_.Editable(actual.column() + 1);
            const int fila = precio ? actual.row() + 1 : actual.row();
            const int columna =
                precio ? modeloInsumos_.ColumnaDeCampo(QStringLiteral("CANTIDAD")) : actual.column() + 1;
            // Enter on the price of the last row has no next row, and the current cell stays where
            // it is.
            if (fila < modeloInsumos_.rowCount())
                ui_->GrdInsumos->setCurrentIndex(modeloInsumos_.index(fila, columna));
        });
        return false;
    }
    default: return false;
    }
}

bool TFrmPsDetalleCartillaProductos::eventFilter(QObject* objeto, QEvent* evento) {
    auto& u = *ui_;
    // The exit checks do not consume the event; it still passes through the tests below and on to
    // the base class.
    if (evento->type() == QEvent::FocusOut && Tag() != kModoDetalle) {
        if (objeto == u.CmbUnidad)
            UnidadExit();
        else if (objeto == u.TrvClasificacion)
            ClasificacionExit();
    }
    // These lists drop down only once their box has the focus: the click
    // that gives the focus (the focus comes before the press) opens nothing.
    if (objeto == u.CmbTipo || objeto == u.CmbPesable || objeto == u.CmbTipoCodigoBarras || objeto == u.CmbEsPropio ||
        objeto == u.CmbFacturable || objeto == u.CmbProductType) {
        // Remembers which list got the focus by mouse, so that only the press belonging to that
        // click is swallowed and the next one opens the list. Focus by keyboard sets it to null,
        // and then the first click opens the list at once. Losing the focus before a press clears
        // the mark as well.
        if (evento->type() == QEvent::FocusIn)
            enfocadoPorClic_ = static_cast<QFocusEvent*>(evento)->reason() == Qt::MouseFocusReason ? objeto : nullptr;
        else if (evento->type() == QEvent::FocusOut && enfocadoPorClic_ == objeto)
            enfocadoPorClic_ = nullptr;
        else if (evento->type() == QEvent::MouseButtonPress && enfocadoPorClic_ == objeto) {
            enfocadoPorClic_ = nullptr;
            return true;
        }
    }
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Enter in the tree goes to the barcode.
        if (objeto == u.TrvClasificacion && (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)) {
            u.EdtCodigoBarras->setFocus();
            return true;
        }
        // (While a cell is edited its editor has the keys.)
        if (objeto == u.GrdInsumos && tecla->key() == Qt::Key_Delete) {
            // The key is consumed even when BorrarInsumo does nothing, so the grid does not handle
            // it further.
            BorrarInsumo();
            return true;
        }
    }
    // Events not consumed above must reach the base class, whose own checks depend on its filter.
    return TFrmPsDetalleCartilla::eventFilter(objeto, evento);
}

// ---- Kit-input picker ---------------------------------------------------------------------------------

TFrmPsLstProductosKit::TFrmPsLstProductosKit(fb::Transaction& tr, const QVariant& codigoKit,
                                             const QVariant& subcodigoKit, QWidget* padre)
    : QDialog(padre),
      ui_(std::make_unique<Ui::TFrmPsLstProductosKit>()),
      codigoKit_(codigoKit),
      subcodigoKit_(subcodigoKit) {
    ui_->setupUi(this);
    // The candidates are read in the caller's transaction, while BtnAceptarClick inserts through
    // the database itself. They are opened before the grid is attached to their dataset.
    candidatos_.Abrir(tr, codigoKit);
    datos::TDBLista* g = Grilla();
    g->SetDataSet(&candidatos_.Datos());
    g->SetColumnas({ColumnaGrilla("CODIGO", QStringLiteral("CÓDIGO"), 80, true),
                    ColumnaGrilla("NOMBRE", QStringLiteral("PRODUCTO"), 300, true),
                    ColumnaGrilla("REFERENCIA", QStringLiteral("REFERENCIA"), 120, true),
                    ColumnaGrilla("MARCA", QStringLiteral("ASOCIAR"), 70, true)});
    for (int c = 0; c < 4; ++c)
        g->setColumnWidth(c, g->Modelo()->Columna(c).Ancho);
    // The mark column is read-only for the grid's editors; the marks are flipped through the
    // grid's own mark function, as Marcar does.
    g->SetColumnaMarca(QStringLiteral("MARCA"));
    connect(ui_->BtnAceptar, &QPushButton::clicked, this, &TFrmPsLstProductosKit::BtnAceptarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPsLstProductosKit::~TFrmPsLstProductosKit() = default;

datos::TDBLista* TFrmPsLstProductosKit::Grilla() const { return ui_->GrdCandidatos; }

void TFrmPsLstProductosKit::Marcar() { Grilla()->InvertirMarca(); }

// Inserts the marked products as inputs of the kit whose key was given to the constructor. The
// dialog is accepted only after that has worked, because the caller reads the inputs again on
// acceptance. After an error it stays open, so the user can try again or cancel.
void TFrmPsLstProductosKit::BtnAceptarClick() {
    try {
        candidatos_.InsertarMarcados(DMGlobal().IBDtbGlobal(), codigoKit_, subcodigoKit_);
    } catch (const plataforma::Error& e) {
        MostrarError(e);
        return;
    }
    accept();
}
