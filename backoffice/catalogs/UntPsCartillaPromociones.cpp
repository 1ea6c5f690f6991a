/*
 * Maintains promotions: a list of them, a detail with the discount or gift and the items it
 * covers, and a separate picker window that supplies those items. The list opens the product,
 * service and classification tables, which the detail then reads for its gift list and for the
 * items' references and barcodes. The items are one dataset filtered by promocionItems_, so a
 * change of promotion has to go through RefrescarItems. The picker reads candidates in its own
 * read-only transaction and hands them over as drag data; a drop on the detail's grid appends them
 * in the screen's transaction and takes them off the picker. On saving, GrabarLaterales derives
 * the promotion's item flags from the items posted.
 */
#include "backoffice/catalogs/UntPsCartillaPromociones.h"

#include "backoffice/core/UntComponentesQuorvi.h"
#include "common/DBLista.h"
#include "common/FncQuorvi.h"
#include "ui_UntPsAplicarPromocion.h"
#include "ui_UntPsDetalleCartillaPromociones.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

using namespace promociones;

namespace {

const QString kCodigo = QStringLiteral("CODIGO");
const QString kTipo = QStringLiteral("TIPO");
// This column name occurs in two tables with different contents: in the promotion it holds one of
// the words below, in APLICAR_PROMOCION the number of a TFuente.
const QString kTipoConcepto = QStringLiteral("TIPO_CONCEPTO");
const QString kCodigoConcepto = QStringLiteral("CODIGO_CONCEPTO");
const QString kSubcodigo = QStringLiteral("SUBCODIGO");
const QString kClasificacionCampo = QStringLiteral("CLASIFICACION");
const QString kConceptoProducto = QStringLiteral("Producto");
const QString kConceptoServicio = QStringLiteral("Servicio");
// This kind and the next are not offered for a new gift; MostrarObsequio adds them to the kinds
// only when the row already holds them.
const QString kConceptoClasificacion = QStringLiteral("Clasificacion");
const QString kConceptoTodos = QStringLiteral("Todos los productos");

// Takes the dataset as const and the row as a number, so the loops that fill the gift list need
// not move the cursor of a table other code shares.
QVariant Valor(const datos::TDataSet& ds, int fila, const char* campo) {
    return ds.ValorRegistro(fila, ds.IndiceCampo(QLatin1String(campo)));
}

}  // namespace

// ---- List ---------------------------------------------------------------------------------------------

TFrmPsCartillaPromociones::TFrmPsCartillaPromociones(QWidget* padre)
    : TFrmPsCartilla(TTablaGlobal::Promocion, QStringLiteral("Promociones"), QStringLiteral("Cartilla de promociones"),
                     padre) {
    // Called from here and not from the base, whose constructor would still resolve virtual calls
    // to its own versions; at this point the overrides below are the ones reached.
    Iniciar();
}

// Counts the three tables in the screen's transaction and lets Prerrequisito turn the counts into
// the answer. The service count is stored in servicios_, so it outlives this call, while the other
// two are used just here.
QString TFrmPsCartillaPromociones::Prerrequisitos() {
    fb::Transaction& tr = Datos().Transaccion();
    const auto contar = [&tr](const char* tabla) {
        return fb::Contar(tr, QStringLiteral("SELECT COUNT(*) REGISTROS FROM %1").arg(QLatin1String(tabla)));
    };
    const int clasificaciones = contar("CLASIFICACION");
    const int productos = contar("PRODUCTO");
    servicios_ = contar("SERVICIO");
    return Prerrequisito(clasificaciones, productos, servicios_);
}

std::vector<datos::TColumna> TFrmPsCartillaPromociones::Columnas() {
    return {Columna(kCodigo, QStringLiteral("CÓDIGO"), 80),
            Columna(QStringLiteral("DESCRIPCION"), QStringLiteral("DESCRIPCIÓN"), 360)};
}

// Runs through the three shared tables and opens those that are still closed. MostrarObsequio and
// the items' calculated fields read them without opening them, so they depend on this step.
void TFrmPsCartillaPromociones::PrepararTabla() {
    // The gift editors' lists and the items' references and barcodes.
    for (TTablaGlobal t : {TTablaGlobal::Producto, TTablaGlobal::Servicio, TTablaGlobal::Clasificacion})
        if (!Datos().Tabla(t).Active())
            Datos().Tabla(t).Open();
}

TFrmPsDetalleCartilla* TFrmPsCartillaPromociones::CrearDetalle() { return new TFrmPsDetalleCartillaPromociones(*this); }

// ---- Detail -------------------------------------------------------------------------------------------

TFrmPsDetalleCartillaPromociones::TFrmPsDetalleCartillaPromociones(TFrmPsCartilla& lista)
    : TFrmPsDetalleCartilla(lista),
      ui_(std::make_unique<Ui::TFrmPsDetalleCartillaPromociones>()) {
    // Creates the designed widgets inside the base's content area; the bindings, rules and filters
    // below take pointers to them, so this has to come first.
    ui_->setupUi(Contenido());
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    Enlace().Edicion(u.EdtCodigo, kCodigo);
    Enlace().Edicion(u.EdtDescripcion, QStringLiteral("DESCRIPCION"));
    Enlace().Fecha(u.DtpFechaInicial, QStringLiteral("FECHA_INICIAL"));
    Enlace().Fecha(u.DtpFechaFinal, QStringLiteral("FECHA_FINAL"));
    // An empty hour (shown blank) is the whole day.
    Enlace().Hora(u.TmeHoraInicial, QStringLiteral("HORA_INICIAL"), true);
    Enlace().Hora(u.TmeHoraFinal, QStringLiteral("HORA_FINAL"), true);
    Enlace().Edicion(u.EdtValor, QStringLiteral("VALOR"));
    Enlace().Casilla(u.ChkTodosProductos, QStringLiteral("APLICAR_PRODUCTOS"));
    Enlace().Casilla(u.ChkTodosServicios, QStringLiteral("APLICAR_SERVICIOS"));
    // The two lists pair up by position: the letter is what TIPO stores, the text what the user
    // reads. MostrarNaturaleza branches on the letters, so a new kind needs an entry in both lists
    // and a branch there.
    LlenarLista(u.CmbTipo, {QStringLiteral("P"), QStringLiteral("V"), QStringLiteral("O"), QStringLiteral("S")},
                {QStringLiteral("Porcentaje"), QStringLiteral("Valor"), QStringLiteral("Obsequio"),
                 QStringLiteral("En el segundo producto")},
                t, kTipo);
    u.CmbTipo->SetMostrarTextoLista(true);
    LlenarLista(u.CmbTipoConcepto, {kConceptoProducto, kConceptoServicio}, {kConceptoProducto, kConceptoServicio}, t,
                kTipoConcepto);
    // Each value has to equal its position, Monday being 0 and Sunday 6: MostrarDias marks by
    // position, while EscribirDias turns the marked values back into numbers.
    u.CmbDias->SetItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                         QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")});
    u.CmbDias->SetItemsLista({QStringLiteral("Lunes"), QStringLiteral("Martes"), QStringLiteral("Miercoles"),
                              QStringLiteral("Jueves"), QStringLiteral("Viernes"), QStringLiteral("Sabado"),
                              QStringLiteral("Domingo")});
    u.CmbDias->TextoSinMarcas = QStringLiteral("No hay dia seleccionado");
    // MostrarDias also changes the marks, from code; EscribirDias tests mostrandoDias_ so that
    // showing a row does not count as an edit.
    u.CmbDias->OnClickCheck = [this](TQVChComboBox&, int) { EscribirDias(); };

    // The entry rules.
    Requeridos({u.EdtDescripcion});
    for (QWidget* w : std::initializer_list<QWidget*>{u.DtpFechaInicial, u.DtpFechaFinal, u.CmbDias, u.TmeHoraInicial,
                                                      u.TmeHoraFinal, u.CmbTipo, u.EdtValor, u.CmbTipoConcepto,
                                                      u.CmbObsequio, u.ChkTodosProductos, u.ChkTodosServicios})
        CadenaEntrada(w, {u.EdtDescripcion});
    ProtegerPestanas(u.PagPromocion, {u.EdtDescripcion});
    SoloDigitos(u.EdtValor);
    // The discount or quantity (NUMERIC(15,6)) pasted below 0 or past its
    // column; empty it stays empty.
    TReglaNumerica valor = ReglaImporte(6);
    valor.vacioNulo = true;
    ValidarNumerico(u.EdtValor, valor);
    for (QComboBox* c : std::initializer_list<QComboBox*>{u.CmbTipo, u.CmbTipoConcepto, u.CmbObsequio})
        DesplegarSoloConFoco(c);
    // Lets eventFilter catch Ctrl+A on the gift list, which empties the gift.
    u.CmbObsequio->installEventFilter(this);
    connect(u.PagPromocion, &QTabWidget::currentChanged, this, &TFrmPsDetalleCartillaPromociones::PagPromocionChange);
    // The activated signal comes from a choice by the user, not from code that sets the index, so
    // showing another row does not clear its gift. The handlers read the kind from the row and not
    // from the combo, so the binding has to have written it before they run.
    connect(u.CmbTipo, &QComboBox::activated, this, &TFrmPsDetalleCartillaPromociones::CmbTipoChange);
    connect(u.CmbTipoConcepto, &QComboBox::activated, this, &TFrmPsDetalleCartillaPromociones::CmbTipoConceptoChange);
    connect(u.CmbObsequio, &QComboBox::activated, this, &TFrmPsDetalleCartillaPromociones::CmbObsequioChange);

    // The items, read in the screen's transaction, filtered to the promotion.
    items_ = std::make_unique<TTablaBD>(Lista().Datos().Transaccion(), QStringLiteral("APLICAR_PROMOCION"));
    // These two fields are not stored in APLICAR_PROMOCION; OnCalcFields below fills them from the
    // product or service the item names.
    items_->AddField(QStringLiteral("REFERENCIA"), datos::ftString, 40, datos::fkCalculated);
    items_->AddField(QStringLiteral("COD_BARRAS"), datos::ftString, 128, datos::fkCalculated);
    // The filter reads promocionItems_ at the time it runs. Assigning that member does not by
    // itself change the rows shown; RefrescarItems refilters after setting it.
    items_->OnFilterRecord = [this](datos::TDataSet& ds, bool& acepta) {
        acepta = ds.FieldByName(QStringLiteral("CODIGO_PROMOCION")).AsInteger() == promocionItems_;
    };
    // Finds the reference and barcode of an item by its kind. The code is kept as text because
    // classifications share the column, so it is converted to a number for products and services.
    // A classification has neither value and shows two blanks.
    items_->OnCalcFields = [this](datos::TDataSet& ds) {
        const int tipo = int(ds.FieldByName(kTipoConcepto).AsInteger());
        const QString codigo = ds.FieldByName(kCodigoConcepto).AsString().trimmed();
        QVariant referencia, barras;
        if (tipo == kProducto) {
            // A lookup of two fields answers with a list, reference first and barcode second.
            // Taking a position from an empty list gives a null variant, which ends up as blank
            // text.
            const QVariant r = Lista()
                                   .Datos()
                                   .Tabla(TTablaGlobal::Producto)
                                   .Lookup(QStringLiteral("CODIGO;SUBCODIGO"),
                                           {codigo.toLongLong(), ds.FieldByName(kSubcodigo).AsInteger()},
                                           QStringLiteral("REFERENCIA;CODIGO_BARRAS"));
            referencia = r.toList().value(0);
            barras = r.toList().value(1);
        } else if (tipo == kServicio) {
            // With one field asked for, the lookup gives the value itself and not a list.
            barras = Lista()
                         .Datos()
                         .Tabla(TTablaGlobal::Servicio)
                         .Lookup(kCodigo, {codigo.toLongLong()}, QStringLiteral("CODIGO_BARRAS"));
        }
        ds.FieldByName(QStringLiteral("REFERENCIA")).SetAsString(referencia.toString());
        ds.FieldByName(QStringLiteral("COD_BARRAS")).SetAsString(barras.toString());
    };
    // Shows the kind's name in place of its stored number; a null kind is shown blank.
    items_->FieldByName(kTipoConcepto).OnGetText = [](datos::TField& f, QString& texto, bool) {
        texto = f.IsNull() ? QString() : NombreConcepto(int(f.AsInteger()));
    };
    items_->SetFiltered(true);
    modeloItems_.SetDataSet(items_.get());
    // The order matters further down: the concept is realigned as column 0 and the points columns
    // are hidden as 4 and 5.
    modeloItems_.SetColumnas(
        {datos::ColumnaDe(kTipoConcepto, QStringLiteral("Concepto"), 100, true),
         datos::ColumnaDe(QStringLiteral("DESCRIPCION"), QStringLiteral("Descripción"), 300, true),
         datos::ColumnaDe(QStringLiteral("COD_BARRAS"), QStringLiteral("Código Barras"), 140, true),
         datos::ColumnaDe(QStringLiteral("REFERENCIA"), QStringLiteral("Referencia"), 120, true),
         datos::ColumnaDe(QStringLiteral("CANTIDAD_VOVIRI"), QStringLiteral("Cantidad puntos"), 100),
         datos::ColumnaDe(QStringLiteral("EQUIVALENCIA_PESOS"), QStringLiteral("Equiv. pesos"), 100)});
    // The field is a number but the cell shows a name, so the column is aligned to the left as
    // text is.
    datos::TColumna concepto = modeloItems_.Columna(0);
    concepto.Alineacion = int(Qt::AlignLeft | Qt::AlignVCenter);
    modeloItems_.CambiarColumna(0, concepto);
    QTableView* g = u.GrdItems;
    g->setModel(&modeloItems_);
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int c = 0; c < int(modeloItems_.Columnas().size()); ++c)
        g->setColumnWidth(c, modeloItems_.Columna(c).Ancho);
    // The points columns stay hidden until the user shows them.
    g->setColumnHidden(4, true);
    g->setColumnHidden(5, true);
    g->installEventFilter(this);
    // In an item view the mouse and drag events over the cells arrive at the viewport, while keys
    // arrive at the view itself. Hence the two event filters, one for Delete and one for the drop.
    g->setAcceptDrops(true);
    g->viewport()->setAcceptDrops(true);
    g->viewport()->installEventFilter(this);
    connect(&modeloItems_, &datos::TModeloDataSet::errorDatos, this,
            [](const QString& mensaje) { MensajeDlg(mensaje, {}, mtError, mbOK); });
    pumItems_ = new QMenu(this);
    connect(pumItems_->addAction(QStringLiteral("Adicionar producto")), &QAction::triggered, this,
            [this] { AdicionarItems(kProducto); });
    connect(pumItems_->addAction(QStringLiteral("Adicionar servicio")), &QAction::triggered, this,
            [this] { AdicionarItems(kServicio); });
    connect(pumItems_->addAction(QStringLiteral("Adicionar clasificación")), &QAction::triggered, this,
            [this] { AdicionarItems(kClasificacion); });
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested point is in viewport coordinates, so it is mapped from the
    // viewport; mapping from the grid would shift the menu by the height of the header.
    connect(g, &QWidget::customContextMenuRequested, this,
            [this, g](const QPoint& punto) { pumItems_->popup(g->viewport()->mapToGlobal(punto)); });

    // The docked detail follows the list's cursor.
    connect(&Lista().Modelo(), &datos::TModeloDataSet::filaActualCambiada, this, [this] {
        if (Tag() == kModoDetalle)
            MostrarFila();
    });
}

// The grid belongs to the widget tree, which Qt destroys after this class's own members. It is
// therefore parted from modeloItems_ first, and the model from its dataset, so neither reaches an
// object already gone. The picker goes before both.
TFrmPsDetalleCartillaPromociones::~TFrmPsDetalleCartillaPromociones() {
    delete selector_;
    ui_->GrdItems->setModel(nullptr);
    modeloItems_.SetDataSet(nullptr);
}

QWidget* TFrmPsDetalleCartillaPromociones::PrimerCampo() { return ui_->EdtDescripcion; }

// Code of the promotion on the current row, or 0 while the table is closed. The cast is needed
// because Tabla() is not const; nothing is changed through it.
qint64 TFrmPsDetalleCartillaPromociones::Promocion() const {
    TTablaBD& t = const_cast<TFrmPsDetalleCartillaPromociones*>(this)->Tabla();
    return t.Active() ? t.FieldByName(kCodigo).AsInteger() : 0;
}

// Both tests are needed: the detail can already be in create or modify mode while the dataset is
// not yet in insert or edit. The methods that change the gift, the days or the items start with
// this check, so they do nothing on a detail that is just being viewed.
bool TFrmPsDetalleCartillaPromociones::Editando() const {
    TTablaBD& t = const_cast<TFrmPsDetalleCartillaPromociones*>(this)->Tabla();
    return (Tag() == kModoCrear || Tag() == kModoModificar) &&
           (t.State() == datos::dsInsert || t.State() == datos::dsEdit);
}

// Shows the row at once and again on the next turn of the event loop. The timer has the detail as
// its context, so a detail destroyed in between receives no call.
void TFrmPsDetalleCartillaPromociones::AplicarModo() {
    MostrarFila();
    // Once the list has started the edit (a new row is made after the show).
    QTimer::singleShot(0, this, [this] { MostrarFila(); });
}

// Brings up to date what the field bindings do not cover: the value's label, the gift list, the
// day marks and the items. With the table closed there is no row to read, and the screen stays as
// it is.
void TFrmPsDetalleCartillaPromociones::MostrarFila() {
    if (!Tabla().Active())
        return;
    MostrarNaturaleza();
    MostrarObsequio();
    MostrarDias();
    RefrescarItems();
}

void TFrmPsDetalleCartillaPromociones::MostrarEditoresObsequio(bool visibles) {
    auto& u = *ui_;
    for (QWidget* w :
         std::initializer_list<QWidget*>{u.LblCmbTipoConcepto, u.CmbTipoConcepto, u.LblCmbObsequio, u.CmbObsequio})
        w->setVisible(visibles);
}

// Hides the gift editors first and shows them again only for "O", so leaving a gift needs no
// branch of its own. "P" and "S" are both percentages. With TIPO empty the percentage label is
// kept but the value cannot be entered until a kind is chosen.
void TFrmPsDetalleCartillaPromociones::MostrarNaturaleza() {
    auto& u = *ui_;
    const QString tipo = Tabla().FieldByName(kTipo).AsString().trimmed();
    MostrarEditoresObsequio(false);
    if (tipo.isEmpty() || tipo == u"P" || tipo == u"S") {
        u.LblEdtValor->setText(QStringLiteral("% Descuento"));
    } else if (tipo == u"V") {
        u.LblEdtValor->setText(QStringLiteral("Vr. Descuento"));
    } else if (tipo == u"O") {
        u.LblEdtValor->setText(QStringLiteral("Cantidad"));
        MostrarEditoresObsequio(true);
    }
    u.EdtValor->setEnabled(!tipo.isEmpty());
}

// Rebuilds the gift list from the table that TIPO_CONCEPTO names and selects the stored gift. Each
// entry carries its key as item data, which CmbObsequioChange writes back: product 12 with subcode
// 3 carries the list {12, 3}, a service its number, a classification its code as text.
void TFrmPsDetalleCartillaPromociones::MostrarObsequio() {
    auto& u = *ui_;
    TTablaBD& t = Tabla();
    const QString concepto = t.FieldByName(kTipoConcepto).AsString().trimmed();
    // Older rows' kinds are shown as they are stored.
    QStringList conceptos{kConceptoProducto, kConceptoServicio};
    if (concepto == kConceptoClasificacion || concepto == kConceptoTodos)
        conceptos << concepto;
    if (u.CmbTipoConcepto->Properties().Items() != conceptos) {
        u.CmbTipoConcepto->Properties().SetItems(conceptos);
        u.CmbTipoConcepto->Properties().SetItemsLista(conceptos);
    }

    QComboBox* c = u.CmbObsequio;
    // Emptying and refilling the combo would otherwise signal index changes that do not come from
    // the user.
    const QSignalBlocker bloqueo(c);
    c->clear();
    int actual = -1;
    TTransaccionPantalla& datos = Lista().Datos();
    if (concepto == kConceptoProducto) {
        u.LblCmbObsequio->setText(QStringLiteral("Producto"));
        const TTablaBD& p = datos.Tabla(TTablaGlobal::Producto);
        const qint64 codigo = t.FieldByName(kCodigoConcepto).AsInteger();
        const qint64 subcodigo = t.FieldByName(kSubcodigo).AsInteger();
        // Tested apart from the numbers, so a row without a gift does not match a product whose
        // code equals the number a null field reads as.
        const bool hay = !t.FieldByName(kCodigoConcepto).IsNull();
        for (int f = 0; f < p.RecordCount(); ++f) {
            const qint64 cf = Valor(p, f, "CODIGO").toLongLong(), sf = Valor(p, f, "SUBCODIGO").toLongLong();
            c->addItem(Valor(p, f, "NOMBRE").toString(), QVariantList{cf, sf});
            // Every row adds one entry, so the row number is also the position in the combo: a
            // gift found on row 2 becomes index 2.
            if (hay && cf == codigo && sf == subcodigo)
                actual = f;
        }
    } else if (concepto == kConceptoServicio) {
        u.LblCmbObsequio->setText(QStringLiteral("Servicio"));
        const TTablaBD& s = datos.Tabla(TTablaGlobal::Servicio);
        const bool hay = !t.FieldByName(kCodigoConcepto).IsNull();
        for (int f = 0; f < s.RecordCount(); ++f) {
            const qint64 cf = Valor(s, f, "CODIGO").toLongLong();
            c->addItem(Valor(s, f, "NOMBRE").toString(), cf);
            if (hay && cf == t.FieldByName(kCodigoConcepto).AsInteger())
                actual = f;
        }
    } else if (concepto == kConceptoClasificacion) {
        u.LblCmbObsequio->setText(QStringLiteral("Clasificación"));
        const TTablaBD& k = datos.Tabla(TTablaGlobal::Clasificacion);
        // A classification gift is kept in its own text field and not in CODIGO_CONCEPTO. Both
        // sides are trimmed, so padding does not prevent the match.
        const QString clasificacion = t.FieldByName(kClasificacionCampo).AsString().trimmed();
        for (int f = 0; f < k.RecordCount(); ++f) {
            const QString cf = Valor(k, f, "CODIGO").toString().trimmed();
            c->addItem(Valor(k, f, "DESCRIPCION").toString(), cf);
            if (!clasificacion.isEmpty() && cf == clasificacion)
                actual = f;
        }
    } else {
        u.LblCmbObsequio->setText(QStringLiteral("Obsequio"));
    }
    // Stays at -1, with nothing selected, when there is no gift or its row is not in the table.
    c->setCurrentIndex(actual);
    c->setEnabled(!concepto.isEmpty() && concepto != kConceptoTodos);
}

// Sets or removes the mark of all seven days, so marks left by the previous row disappear. The
// flag makes EscribirDias ignore marks changed from here.
void TFrmPsDetalleCartillaPromociones::MostrarDias() {
    const QList<int> dias = DiasDeTexto(Tabla().FieldByName(QStringLiteral("DIA_SEMANA")).AsString());
    mostrandoDias_ = true;
    for (int d = 0; d <= 6; ++d)
        ui_->CmbDias->MarcarItem(d, dias.contains(d));
    mostrandoDias_ = false;
}

// Rewrites the whole field from the marks rather than adding or removing one day. With no day
// marked the field becomes null, not an empty text.
void TFrmPsDetalleCartillaPromociones::EscribirDias() {
    if (mostrandoDias_ || !Editando())
        return;
    QList<int> dias;
    for (const QString& d : ui_->CmbDias->ItemsMarcados())
        dias << d.toInt();
    datos::TField& f = Tabla().FieldByName(QStringLiteral("DIA_SEMANA"));
    if (dias.isEmpty())
        f.Clear();
    else
        f.SetAsString(TextoDias(dias));
}

// A change of kind drops the whole gift, its concept included. Going from "O" with product 12 to
// "P" leaves the four fields null, the gift list empty and its editors hidden.
void TFrmPsDetalleCartillaPromociones::CmbTipoChange() {
    if (!Editando())
        return;
    TTablaBD& t = Tabla();
    for (const QString& campo : {kTipoConcepto, kCodigoConcepto, kSubcodigo, kClasificacionCampo})
        t.FieldByName(campo).Clear();
    MostrarObsequio();
    MostrarNaturaleza();
}

// Keeps the concept just chosen and clears only what identified the old gift; the list is then
// refilled from the table of the new concept.
void TFrmPsDetalleCartillaPromociones::CmbTipoConceptoChange() {
    if (!Editando())
        return;
    // The gift of the other kind would name another item.
    TTablaBD& t = Tabla();
    for (const QString& campo : {kCodigoConcepto, kSubcodigo, kClasificacionCampo})
        t.FieldByName(campo).Clear();
    MostrarObsequio();
}

// Writes the key that MostrarObsequio attached to the entry, so the shape of the data must agree
// in both methods. A product fills code and subcode, a service the code with the subcode cleared,
// a classification its own field.
void TFrmPsDetalleCartillaPromociones::CmbObsequioChange(int indice) {
    if (!Editando() || indice < 0)
        return;
    TTablaBD& t = Tabla();
    const QString concepto = t.FieldByName(kTipoConcepto).AsString().trimmed();
    const QVariant dato = ui_->CmbObsequio->itemData(indice);
    if (concepto == kConceptoProducto) {
        t.FieldByName(kCodigoConcepto).SetAsInteger(dato.toList().value(0).toLongLong());
        t.FieldByName(kSubcodigo).SetAsInteger(dato.toList().value(1).toLongLong());
    } else if (concepto == kConceptoServicio) {
        t.FieldByName(kCodigoConcepto).SetAsInteger(dato.toLongLong());
        t.FieldByName(kSubcodigo).Clear();
    } else if (concepto == kConceptoClasificacion) {
        t.FieldByName(kClasificacionCampo).SetAsString(dato.toString());
    }
}

// Removes the gift but keeps its concept, so the list stays filled and another gift can be chosen.
// Reached with Ctrl+A on the combo.
void TFrmPsDetalleCartillaPromociones::LimpiarObsequio() {
    if (!Editando())
        return;
    TTablaBD& t = Tabla();
    for (const QString& campo : {kCodigoConcepto, kSubcodigo, kClasificacionCampo})
        t.FieldByName(campo).Clear();
    const QSignalBlocker bloqueo(ui_->CmbObsequio);
    ui_->CmbObsequio->setCurrentIndex(-1);
}

void TFrmPsDetalleCartillaPromociones::PagPromocionChange() {
    auto& u = *ui_;
    if (u.PagPromocion->currentWidget() == u.TabGeneralidades) {
        // The picker serves the items' sheet, so it goes when the user returns to the general
        // data. selector_ has to read as null once its window is gone, here or by its own closing,
        // since AdicionarItems and SoltarItems test it.
        delete selector_;
        return;
    }
    if (Tag() != kModoDetalle) {
        if (!Lleno(u.EdtDescripcion))
            return;  // the sheets' rule has gone back
        TTablaBD& t = Tabla();
        // Items point to their promotion by code, so a new one needs its code before the first
        // item is added. The null test keeps the code already given when the user leaves the sheet
        // and comes back.
        if (Tag() == kModoCrear && t.State() == datos::dsInsert && t.FieldByName(kCodigo).IsNull()) {
            try {
                t.FieldByName(kCodigo).SetAsInteger(SiguienteCodigo(t.Base(), QStringLiteral("PROMOCION"), kCodigo));
            } catch (const plataforma::Error& e) {
                MostrarError(e);
            }
        }
    }
    RefrescarItems();
}

// Loads the items of the promotion on the current row. A row still under edit is settled first,
// while promocionItems_ still names the promotion it belongs to. An open dataset is both read
// again and refiltered, because the value its filter compares with may have changed.
void TFrmPsDetalleCartillaPromociones::RefrescarItems() {
    TTablaBD& d = *items_;
    try {
        if (d.Active())
            d.CheckBrowseMode();
        promocionItems_ = Promocion();
        if (!d.Active()) {
            d.Open();
        } else {
            d.Refrescar();
            d.Refiltrar();
        }
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// Reads the visible rows, which the filter limits to the promotion in promocionItems_. The
// description is left empty; with the dataset closed the result is empty.
std::vector<TItem> TFrmPsDetalleCartillaPromociones::ItemsActuales() const {
    std::vector<TItem> items;
    const TTablaBD& d = *items_;
    if (!d.Active())
        return items;
    const int tipo = d.IndiceCampo(kTipoConcepto), codigo = d.IndiceCampo(kCodigoConcepto),
              subcodigo = d.IndiceCampo(kSubcodigo);
    for (int f = 0; f < d.FilasVisibles(); ++f)
        items.push_back({d.ValorVisible(f, tipo).toInt(),
                         d.ValorVisible(f, codigo).toString().trimmed(),
                         d.ValorVisible(f, subcodigo).toInt(),
                         {}});
    return items;
}

// Opens the picker on one source, creating it the first time and reusing it while it is open.
// Asking for services when there are none gives a message and no window.
void TFrmPsDetalleCartillaPromociones::AdicionarItems(TFuente fuente) {
    if (!Editando())
        return;
    auto* lista = qobject_cast<TFrmPsCartillaPromociones*>(&Lista());
    if (fuente == kServicio && lista && lista->NumeroServicios() == 0) {
        MensajeDlg(kSinServicios, {}, mtInformation, mbOK);
        return;
    }
    // The picker is told which items the promotion already has, so the items loaded must be those
    // of the current promotion.
    if (promocionItems_ != Promocion())
        RefrescarItems();
    try {
        if (!selector_)
            selector_ = new TFrmPsAplicarPromocion(this);
        selector_->Abrir(fuente, Promocion(), ItemsActuales());
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// Adds the dropped items one by one and stops at the first that cannot be posted, keeping those
// before it. If the third of five fails, two stay in the grid, the picker loses those two and the
// drop still counts as accepted. Returns false when nothing was added.
bool TFrmPsDetalleCartillaPromociones::SoltarItems(const QMimeData& datos) {
    if (!Editando() || !datos.hasFormat(kFormatoItems))
        return false;
    const std::vector<TItem> items = DecodificarItems(datos.data(kFormatoItems));
    if (items.empty())
        return false;
    if (promocionItems_ != Promocion())
        RefrescarItems();
    TTablaBD& d = *items_;
    std::vector<TItem> agregados;
    try {
        d.CheckBrowseMode();
        for (const TItem& i : items) {
            d.Append();
            d.FieldByName(QStringLiteral("CODIGO_PROMOCION")).SetAsInteger(Promocion());
            d.FieldByName(kCodigoConcepto).SetAsString(i.codigo);
            d.FieldByName(kSubcodigo).SetAsInteger(i.subcodigo);
            d.FieldByName(QStringLiteral("DESCRIPCION")).SetAsString(i.descripcion);
            d.FieldByName(kTipoConcepto).SetAsInteger(i.tipo);
            d.FieldByName(QStringLiteral("CANTIDAD_VOVIRI")).SetAsInteger(0);
            // A row that was not posted is discarded, so the dataset does not stay in insert.
            if (!d.Grabar()) {
                d.Cancel();
                break;
            }
            agregados.push_back(i);
        }
    } catch (const plataforma::Error& e) {
        // The exception may have left a row half inserted; cancelling returns the dataset to
        // browse before the message appears.
        if (d.State() != datos::dsBrowse)
            d.Cancel();
        MostrarError(e);
    }
    // Only the items really added leave the picker; the rest stay there to be tried again.
    if (selector_)
        selector_->Quitar(agregados);
    return !agregados.empty();
}

// Deletes the row the grid points at. The delete works on the dataset's own cursor, so that is
// first moved to the grid's current row; with none in the grid, the dataset's current row is
// taken.
void TFrmPsDetalleCartillaPromociones::BorrarItem() {
    TTablaBD& d = *items_;
    if (!Editando() || !d.Active() || d.FilasVisibles() == 0)
        return;
    try {
        d.CheckBrowseMode();
        const QModelIndex i = ui_->GrdItems->currentIndex();
        if (i.isValid())
            d.IrAFila(i.row());
        d.Borrar();
    } catch (const plataforma::Error& e) {
        MostrarError(e);
    }
}

// Completes the promotion's row before it is saved, so the row must still accept changes. A new
// promotion with no value in APLICA_CLIENTES gets "N"; an existing one is left as it is.
void TFrmPsDetalleCartillaPromociones::GrabarLaterales() {
    TTablaBD& t = Tabla();
    if (Tag() == kModoCrear && t.FieldByName(QStringLiteral("APLICA_CLIENTES")).AsString().trimmed().isEmpty())
        t.FieldByName(QStringLiteral("APLICA_CLIENTES")).SetAsString(QStringLiteral("N"));
    // TiposConItems asks the transaction and not this dataset, so an item still under edit has to
    // be settled first to be counted.
    if (items_->Active())
        items_->CheckBrowseMode();
    const std::array<bool, 3> hay = TiposConItems(t.Transaccion(), Promocion());
    // Same order as the answers: product, service, classification. A promotion with products and
    // classifications but no services gets S, N, S. APLICAR_PRODUCTO is a different field from
    // APLICAR_PRODUCTOS, which the tick box writes.
    const char* campos[] = {"APLICAR_PRODUCTO", "APLICAR_SERVICIO", "APLICAR_CLASIFICACION"};
    for (size_t i = 0; i < hay.size(); ++i)
        t.FieldByName(QLatin1String(campos[i])).SetAsString(hay[i] ? QStringLiteral("S") : QStringLiteral("N"));
}

// Returning true ends the event here, so the grid's own drop handling does not run as well. Drags
// are accepted only while editing and only in the picker's format.
bool TFrmPsDetalleCartillaPromociones::eventFilter(QObject* objeto, QEvent* evento) {
    auto& u = *ui_;
    if (objeto == u.GrdItems->viewport()) {
        switch (evento->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // The enter event derives from the move event in Qt, so this cast serves both cases.
            auto* e = static_cast<QDragMoveEvent*>(evento);
            if (Editando() && e->mimeData()->hasFormat(kFormatoItems))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(evento);
            if (SoltarItems(*e->mimeData()))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        default: break;
        }
    }
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (objeto == u.CmbObsequio && tecla->key() == Qt::Key_A && (tecla->modifiers() & Qt::ControlModifier)) {
            LimpiarObsequio();
            return true;
        }
        if (objeto == u.GrdItems && tecla->key() == Qt::Key_Delete) {
            BorrarItem();
            return true;
        }
    }
    return TFrmPsDetalleCartilla::eventFilter(objeto, evento);
}

// ---- Picker -------------------------------------------------------------------------------------------

TFrmPsAplicarPromocion::TFrmPsAplicarPromocion(QWidget* padre)
    : QWidget(padre, Qt::Window),
      ui_(std::make_unique<Ui::TFrmPsAplicarPromocion>()) {
    ui_->setupUi(this);
    // Closing destroys the window, so its rows and transaction last only as long as it is open.
    setAttribute(Qt::WA_DeleteOnClose);
    // A transaction apart from the screen's does not see the items added there and not yet
    // committed, which is why Abrir is given the list of those the promotion has.
    tr_ = DMGlobal().NuevaTransaccion(fb::Transaction::Modo::SoloLectura);
    // Indexed by source minus one, as are filas_ and the pages of PagFuentes; the three sources
    // therefore have to keep the values 1 to 3 in this order.
    const std::vector<datos::TColumna> columnas[3] = {
        {datos::ColumnaDe(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 260, true),
         datos::ColumnaDe(QStringLiteral("UNIDAD"), QStringLiteral("UNIDAD"), 90, true),
         datos::ColumnaDe(QStringLiteral("REFERENCIA"), QStringLiteral("REFERENCIA"), 110, true),
         datos::ColumnaDe(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("CÓDIGO DE BARRAS"), 130, true)},
        {datos::ColumnaDe(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), 320, true),
         datos::ColumnaDe(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("CÓDIGO DE BARRAS"), 160, true)},
        {datos::ColumnaDe(kCodigo, QStringLiteral("CÓDIGO"), 110, true),
         datos::ColumnaDe(QStringLiteral("DESCRIPCION"), QStringLiteral("DESCRIPCION"), 320, true)}};
    for (TFuente f : {kProducto, kServicio, kClasificacion}) {
        datos::TDBLista* g = Grilla(f);
        g->SetDataSet(&Filas(f));
        g->SetColumnas(columnas[f - 1]);
        for (int c = 0; c < int(columnas[f - 1].size()); ++c)
            g->setColumnWidth(c, columnas[f - 1][size_t(c)].Ancho);
        // Several products can be dragged together; services and classifications go one at a time.
        g->setSelectionMode(f == kProducto ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        g->viewport()->installEventFilter(this);
    }
    Grilla(kProducto)->OnTecla = [this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Escape)
            return false;
        close();
        return true;
    };
}

// The grids are child widgets and outlive the members, so they let go of the datasets in filas_
// before those are destroyed.
TFrmPsAplicarPromocion::~TFrmPsAplicarPromocion() {
    for (TFuente f : {kProducto, kServicio, kClasificacion})
        Grilla(f)->SetDataSet(nullptr);
}

datos::TDBLista* TFrmPsAplicarPromocion::Grilla(TFuente fuente) const {
    return fuente == kProducto ? ui_->GrdProductos : fuente == kServicio ? ui_->GrdServicios : ui_->GrdClasificaciones;
}

datos::TClientDataSet& TFrmPsAplicarPromocion::Filas(TFuente fuente) { return filas_[fuente - 1]; }

// Records the source, which selection, dragging and Quitar then work on, and reads its candidates
// again on each call. The read comes before the window is shown, so if it throws, the error
// reaches AdicionarItems without bringing the window forward.
void TFrmPsAplicarPromocion::Abrir(TFuente fuente, qint64 promocion, const std::vector<TItem>& tiene) {
    fuente_ = fuente;
    ui_->PagFuentes->setCurrentIndex(fuente - 1);
    LeerFuente(*tr_, fuente, promocion, tiene, Filas(fuente));
    Grilla(fuente)->clearSelection();
    show();
    raise();
    activateWindow();
    Grilla(fuente)->setFocus();
}

// The selected rows in grid order, since the selection model does not promise one: rows picked as
// 4 and then 1 give 1 and 4. With nothing selected the dataset's current row is used, and a closed
// dataset gives an empty list.
std::vector<TItem> TFrmPsAplicarPromocion::Seleccionados() const {
    datos::TDBLista* g = Grilla(fuente_);
    const datos::TClientDataSet& ds = filas_[fuente_ - 1];
    std::vector<TItem> items;
    if (!ds.Active())
        return items;
    QList<int> filas;
    for (const QModelIndex& i : g->selectionModel()->selectedRows())
        filas << i.row();
    std::sort(filas.begin(), filas.end());
    if (filas.isEmpty() && ds.FilaActual() >= 0)
        filas << ds.FilaActual();
    for (int f : filas)
        items.push_back(ItemDeFila(fuente_, ds, f));
    return items;
}

// Packs the selection in the format SoltarItems reads, and also as plain text with one description
// per line. The caller owns the result until it gives it to a drag.
QMimeData* TFrmPsAplicarPromocion::DatosArrastre() const {
    auto* m = new QMimeData;
    const std::vector<TItem> items = Seleccionados();
    m->setData(kFormatoItems, CodificarItems(items));
    QStringList nombres;
    for (const TItem& i : items)
        nombres << i.descripcion;
    m->setText(nombres.join(QLatin1Char('\n')));
    return m;
}

// Takes items off the candidates. The selection is cleared first because deleting shifts the rows
// below. The search starts again from row 0 for each item and ends at its first match, so no row
// number is used after a delete.
void TFrmPsAplicarPromocion::Quitar(const std::vector<TItem>& items) {
    datos::TClientDataSet& ds = Filas(fuente_);
    if (!ds.Active())
        return;
    Grilla(fuente_)->clearSelection();
    for (const TItem& i : items)
        for (int f = 0; f < ds.FilasVisibles(); ++f)
            if (ItemDeFila(fuente_, ds, f) == i) {
                ds.IrAFila(f);
                ds.Delete();
                break;
            }
}

void TFrmPsAplicarPromocion::Arrastrar() {
    if (Seleccionados().empty())
        return;
    auto* arrastre = new QDrag(Grilla(fuente_));
    arrastre->setMimeData(DatosArrastre());
    // Blocks until the drop is over. SoltarItems runs inside this call and removes the added rows
    // from this picker, so rows read before it may no longer exist afterwards. Qt disposes of the
    // drag object.
    arrastre->exec(Qt::CopyAction);
}

// Tells a click from a drag on the viewport of the three grids; events of other objects go
// straight to the base.
bool TFrmPsAplicarPromocion::eventFilter(QObject* objeto, QEvent* evento) {
    auto* g = qobject_cast<datos::TDBLista*>(objeto->parent());
    if (!g || objeto != g->viewport())
        return QWidget::eventFilter(objeto, evento);
    switch (evento->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(evento);
        if (m->button() != Qt::LeftButton)
            break;
        inicioArrastre_ = m->position().toPoint();
        presionada_ = g->indexAt(inicioArrastre_);
        // A press on a selected row keeps the selection: it may start a drag.
        arrastrando_ = presionada_.isValid() && m->modifiers() == Qt::NoModifier &&
                       g->selectionModel()->isRowSelected(presionada_.row(), {});
        // The view does not see this press, which would reduce a multiple selection to the row
        // under the mouse.
        if (arrastrando_)
            return true;
        break;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(evento);
        // The drag starts once the horizontal and vertical movement together reach Qt's drag
        // distance: with a distance of 10, moving 6 across and 4 down is enough, 5 and 4 is not.
        if (!(m->buttons() & Qt::LeftButton) || !presionada_.isValid() ||
            (m->position().toPoint() - inicioArrastre_).manhattanLength() < QApplication::startDragDistance())
            break;
        // Cleared before the blocking call, because the drag takes the mouse release and the
        // branch below would not get to reset them.
        presionada_ = {};
        arrastrando_ = false;
        Arrastrar();
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The press was kept from the view, so the choice of a single row it would have made is
        // done here on release.
        if (arrastrando_ && presionada_.isValid()) {
            // No drag: the press chooses that row alone.
            g->selectionModel()->setCurrentIndex(presionada_,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            arrastrando_ = false;
            presionada_ = {};
            return true;
        }
        presionada_ = {};
        arrastrando_ = false;
        break;
    default: break;
    }
    return QWidget::eventFilter(objeto, evento);
}
