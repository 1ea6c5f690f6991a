/*
 * Turns the visible rows of one data set into a two-level tree for Qt views: plain rows, or group
 * rows with their data rows beneath, plus optional footer rows. A change of source, grouping,
 * summaries or footers, and each notice from the data link, goes through Reconstruir, which wraps
 * Leer in a model reset. Leer stores row numbers, captions and group sums, while cell values and
 * the footer are read from the data set on demand. Row numbers are therefore good only until the
 * next reset. Column visibility is separate: it changes no rows and travels through
 * columnasCambiadas.
 */
#include "backoffice/reports/ModeloConsulta.h"

#include "common/Formatos.h"

#include <algorithm>

namespace {

// The number a summary's value holds, for its mask.
double ComoNumero(const QVariant& v) {
    // A Moneda is turned into a double here only for the mask; the sums themselves stay in Moneda.
    if (v.userType() == qMetaTypeId<Moneda>())
        return v.value<Moneda>().ADouble();
    return v.toDouble();
}

bool EsEntero(datos::TFieldType t) { return t == datos::ftSmallint || t == datos::ftInteger || t == datos::ftLargeint; }

// Group values in ascending order: nulls first, numbers by value, the rest
// by their text.
bool Menor(const QVariant& a, const QVariant& b) {
    // Two nulls compare as neither less, so all null values fall into one group, and that group
    // sorts first.
    if (!a.isValid() || !b.isValid())
        return !a.isValid() && b.isValid();
    // One Moneda is enough to compare both sides as Moneda, so a mix of money and plain numbers is
    // still ordered by amount.
    if (a.userType() == qMetaTypeId<Moneda>() || b.userType() == qMetaTypeId<Moneda>())
        return Moneda::DesdeVariant(a) < Moneda::DesdeVariant(b);
    // Values that QVariant cannot order against each other come back Unordered; the text
    // comparison gives them an order, which both the group search and the sort depend on.
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Unordered)
        return a.toString() < b.toString();
    return o == QPartialOrdering::Less;
}

}  // namespace

TColumnaConsulta ColumnaConsulta(const QString& campo, const QString& titulo, bool visible) {
    TColumnaConsulta c;
    c.Campo = campo;
    c.Titulo = titulo;
    c.Visible = visible;
    return c;
}

// The field name is read as Latin-1 and the two captions as UTF-8, so accented letters belong in
// the captions. Only this overload sets a band.
TColumnaConsulta ColumnaConsulta(const char* campo, const char* titulo, bool visible, const char* banda) {
    TColumnaConsulta c = ColumnaConsulta(QLatin1String(campo), QString::fromUtf8(titulo), visible);
    c.Banda = QString::fromUtf8(banda);
    return c;
}

// Every notice of the data set reads it again: the query screens' sets change
// by whole loads only.
class TModeloConsulta::Enlace : public datos::TDataLink {
public:
    // Only the reference is stored, so the link can be built in the model's initializer list,
    // before the other members exist.
    explicit Enlace(TModeloConsulta& m) : m_(m) {}

protected:
    void ActiveChanged() override { m_.Reconstruir(); }
    void LayoutChanged() override { m_.Reconstruir(); }
    void DataSetChanged() override { m_.Reconstruir(); }
    void RecordInserted(int) override { m_.Reconstruir(); }
    void RecordRemoved(int) override { m_.Reconstruir(); }
    void RecordMoved(int, int) override { m_.Reconstruir(); }
    void RecordChanged(int, const datos::TField*) override { m_.Reconstruir(); }

private:
    TModeloConsulta& m_;
};

TModeloConsulta::TModeloConsulta(QObject* padre) : QAbstractItemModel(padre), enlace_(std::make_unique<Enlace>(*this)) {
    // With the title "Caja" and the text "3" the caption is "Caja : 3". A screen may replace the
    // function, but captions are built in Leer, so a replacement shows from the next reading on.
    TextoGrupo = [](const QString& titulo, const QString& texto) { return titulo + QStringLiteral(" : ") + texto; };
}

// The link is detached before the members go, so no notice can reach a model that is being
// destroyed.
TModeloConsulta::~TModeloConsulta() { enlace_->SetDataSet(nullptr); }

// Null both when there is no data set and when it is of another kind; the callers then skip the
// aggregates.
datos::TClientDataSet* TModeloConsulta::Cds() const { return dynamic_cast<datos::TClientDataSet*>(ds_); }

// The aggregates of the previous set are cleared only when the set really changes. ds_ is assigned
// before the link is attached because a notice raised while attaching runs Leer, which reads ds_.
void TModeloConsulta::SetDataSet(datos::TDataSet* ds) {
    if (datos::TClientDataSet* anterior = Cds(); anterior && ds_ != ds)
        anterior->ClearAggregates();
    ds_ = ds;
    enlace_->SetDataSet(ds);
    AjustarAgregados();
    Reconstruir();
}

// Leer is called directly, not through Reconstruir, so that columns and rows change inside a
// single reset. The rows have to be read again because group captions use the column titles. The
// signal comes after the reset, when listeners can already ask for the new columns.
void TModeloConsulta::SetColumnas(const std::vector<TColumnaConsulta>& columnas) {
    beginResetModel();
    columnas_ = columnas;
    Leer();
    endResetModel();
    emit columnasCambiadas();
}

// The comparison ignores case, and if two columns show the same field the first one is found.
int TModeloConsulta::ColumnaDeCampo(const QString& campo) const {
    for (size_t i = 0; i < columnas_.size(); ++i)
        if (columnas_[i].Campo.compare(campo, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TModeloConsulta::SetColumnaVisible(const QString& campo, bool visible) {
    const int c = ColumnaDeCampo(campo);
    if (c < 0 || columnas_[size_t(c)].Visible == visible)
        return;
    // No reset is needed: a hidden column still counts in columnCount and keeps its number, so
    // indexes stay valid and the views only hide or show the section.
    columnas_[size_t(c)].Visible = visible;
    emit columnasCambiadas();
}

void TModeloConsulta::OcultarTodas() {
    for (TColumnaConsulta& c : columnas_)
        c.Visible = false;
    emit columnasCambiadas();
}

bool TModeloConsulta::ColumnaVisible(int columna) const {
    return columna >= 0 && columna < int(columnas_.size()) && columnas_[size_t(columna)].Visible;
}

// A number outside the columns is not blocked, just as it is not visible in ColumnaVisible.
bool TModeloConsulta::ColumnaBloqueada(int columna) const {
    return columna >= 0 && columna < int(columnas_.size()) && !columnas_[size_t(columna)].Visible &&
           !columnas_[size_t(columna)].Personalizable;
}

// The old aggregates are cleared first because AjustarAgregados only adds those whose name is not
// found; without this, summaries no longer wanted would stay in the data set.
void TModeloConsulta::SetResumenesPie(const std::vector<TResumenConsulta>& resumenes) {
    resumenesPie_ = resumenes;
    if (datos::TClientDataSet* cds = Cds())
        cds->ClearAggregates();
    AjustarAgregados();
    Reconstruir();
}

// Group sums are worked out once, in Leer, so new summaries have no values until the rows are read
// again.
void TModeloConsulta::SetResumenesGrupo(const std::vector<TResumenConsulta>& resumenes) {
    resumenesGrupo_ = resumenes;
    Reconstruir();
}

void TModeloConsulta::SetPieVisible(bool v) {
    // An unchanged setting returns early, which spares the views a reset and the loss of their
    // selection and expanded groups.
    if (pie_ == v)
        return;
    pie_ = v;
    Reconstruir();
}

void TModeloConsulta::SetPieGruposVisible(bool v) {
    if (pieGrupos_ == v)
        return;
    pieGrupos_ = v;
    Reconstruir();
}

void TModeloConsulta::SetAgrupacion(const QString& campo) {
    // The check comes before the assignment, so a call that raises leaves the former grouping in
    // place. While the data set has no fields the name is accepted unchecked, and Leer shows plain
    // rows if the field turns out to be missing.
    if (!campo.isEmpty() && ds_ && ds_->FieldCount() > 0)
        ds_->FieldByName(campo);  // raises for a field it lacks
    agrupacion_ = campo;
    Reconstruir();
}

// The name is built from the kind and the upper-case field, so spelling differences lead to the
// same aggregate. Two summaries of the same kind and field share it even when their masks differ.
QString TModeloConsulta::NombreAgregado(const TResumenConsulta& r) const {
    return QStringLiteral("Pie%1%2").arg(r.Tipo == TTipoResumen::Suma ? u'S' : u'C').arg(r.Campo.toUpper());
}

// Can be called repeatedly, as Leer does on each reading, because existing aggregates are skipped.
// That repetition matters when the summaries were set before the data set had fields: the first
// call does nothing and a later one adds them.
void TModeloConsulta::AjustarAgregados() {
    datos::TClientDataSet* cds = Cds();
    if (!cds || cds->FieldCount() == 0)
        return;
    for (const TResumenConsulta& r : resumenesPie_) {
        // FindField is tested first because FieldByName raises for a missing field. A calculated
        // field gets no aggregate; ValorPie then sums it over the visible rows.
        if (!cds->FindField(r.Campo) || cds->FieldByName(r.Campo).Calculated() || cds->FindAggregate(NombreAgregado(r)))
            continue;
        const QString campo = cds->FieldByName(r.Campo).FieldName();
        cds->AddAggregate(
            NombreAgregado(r),
            (r.Tipo == TTipoResumen::Suma ? QStringLiteral("SUM(%1)") : QStringLiteral("COUNT(%1)")).arg(campo));
    }
}

// A notice that arrives while Leer is running is dropped here; otherwise it would open a second
// reset inside the first and empty the lists being filled.
void TModeloConsulta::Reconstruir() {
    if (leyendo_)
        return;
    beginResetModel();
    Leer();
    endResetModel();
}

// Summarizes the given visible rows, in the number type of the field. For the integers 5, null and
// 7 the count is 2 and the sum 12. With no rows the count is 0 but the sum is invalid, which is
// shown as empty text and not as zero.
QVariant TModeloConsulta::Resumir(const std::vector<int>& filas, const TResumenConsulta& r) const {
    const int campo = ds_->IndiceCampo(r.Campo);
    if (campo < 0)
        return {};
    if (r.Tipo == TTipoResumen::Cuenta) {
        qlonglong n = 0;
        for (int f : filas)
            n += ds_->ValorVisible(f, campo).isValid() ? 1 : 0;
        return n;
    }
    if (filas.empty())
        return {};
    const datos::TFieldType tipo = ds_->Fields(campo).DataType();
    // Integers are added as 64-bit numbers, so a total may exceed the range of the field's own
    // type.
    if (EsEntero(tipo)) {
        qlonglong s = 0;
        for (int f : filas)
            s += ds_->ValorVisible(f, campo).toLongLong();
        return s;
    }
    if (tipo == datos::ftCurrency) {
        Moneda s;
        for (int f : filas)
            s += Moneda::DesdeVariant(ds_->ValorVisible(f, campo));
        return QVariant::fromValue(s);
    }
    // Doubles summed in ten-thousandths, as the footer's aggregates sum them
    // in billionths: the group's total then equals the footer's.
    long double s = 0;
    for (int f : filas)
        s += ds_->ValorVisible(f, campo).toDouble();
    return double(s);
}

// Rebuilds either filas_ or grupos_, leaving the other empty; the rest of the class tells the two
// shapes apart by that. The caller must hold the model reset. With no data set, or a closed one,
// both stay empty.
void TModeloConsulta::Leer() {
    leyendo_ = true;
    filas_.clear();
    grupos_.clear();
    if (ds_ && ds_->Active()) {
        AjustarAgregados();
        const int n = ds_->FilasVisibles();
        // A grouping field that the data set does not have gives a negative index and falls back
        // to plain rows.
        const int campo = agrupacion_.isEmpty() ? -1 : ds_->IndiceCampo(agrupacion_);
        if (campo < 0) {
            filas_.reserve(size_t(n));
            for (int f = 0; f < n; ++f)
                filas_.push_back(f);
        } else {
            for (int f = 0; f < n; ++f) {
                QVariant v = ds_->ValorVisible(f, campo);
                // Sales are dated with their hour: a date groups by its day.
                if (v.typeId() == QMetaType::QDateTime)
                    v = v.toDateTime().date();
                // Two values are the same when neither is less than the other, the same rule the
                // sort uses. The search is linear because the groups are still in order of
                // appearance, so its cost grows with rows times groups.
                auto g = std::find_if(grupos_.begin(), grupos_.end(),
                                      [&](const Grupo& x) { return !Menor(x.valor, v) && !Menor(v, x.valor); });
                if (g == grupos_.end()) {
                    const QString texto = v.typeId() == QMetaType::QDate
                                              ? FormatDateTime(QString::fromUtf16(kFormatoFechaCorta), v.toDate())
                                              : ds_->TextoVisible(f, campo, true);
                    grupos_.push_back({v, texto, {}, {}});
                    // push_back may move the groups in memory, so the iterator is taken again
                    // before it is used.
                    g = grupos_.end() - 1;
                }
                g->filas.push_back(f);
            }
            // Whole groups are moved, so the rows inside each one keep the data set's order.
            // Sorting has to wait until all rows are placed.
            std::stable_sort(grupos_.begin(), grupos_.end(),
                             [](const Grupo& a, const Grupo& b) { return Menor(a.valor, b.valor); });
            const int columna = ColumnaDeCampo(agrupacion_);
            const QString titulo = columna >= 0 ? TituloColumna(columna) : ds_->Fields(campo).DisplayLabel();
            for (Grupo& g : grupos_) {
                // Until this point texto holds only the value's text. If TextoGrupo has been
                // emptied, that text alone is the caption.
                g.texto = TextoGrupo ? TextoGrupo(titulo, g.texto) : g.texto;
                // The sums follow the order of resumenesGrupo_; ValorGrupo finds them by that
                // position.
                for (const TResumenConsulta& r : resumenesGrupo_)
                    g.sumas.push_back(Resumir(g.filas, r));
            }
        }
    }
    leyendo_ = false;
}

QString TModeloConsulta::TextoResumen(const TResumenConsulta& r, const QVariant& valor) {
    if (!valor.isValid())
        return {};
    return FormatFloat(r.Formato, ComoNumero(valor));
}

// The first summary of the field decides. Its maintained aggregate is used when there is one,
// otherwise all visible rows are summed on each call. The value is given even while the footer row
// is switched off.
QVariant TModeloConsulta::ValorPie(const QString& campo) const {
    if (!ds_ || !ds_->Active())
        return {};
    for (const TResumenConsulta& r : resumenesPie_) {
        if (r.Campo.compare(campo, Qt::CaseInsensitive) != 0)
            continue;
        if (const datos::TClientDataSet* cds = Cds())
            if (const datos::TAggregate* a = cds->FindAggregate(NombreAgregado(r)))
                return a->Value();
        std::vector<int> todas(size_t(ds_->FilasVisibles()));
        for (size_t i = 0; i < todas.size(); ++i)
            todas[i] = int(i);
        return Resumir(todas, r);
    }
    return {};
}

QString TModeloConsulta::TextoPie(const QString& campo) const {
    // Looks for the first match just as ValorPie does, so the mask and the value come from the
    // same summary.
    for (const TResumenConsulta& r : resumenesPie_)
        if (r.Campo.compare(campo, Qt::CaseInsensitive) == 0)
            return TextoResumen(r, ValorPie(campo));
    return {};
}

// A group number out of range raises std::out_of_range, here and in the other group getters.
QString TModeloConsulta::TextoDeGrupo(int grupo) const { return grupos_.at(size_t(grupo)).texto; }
int TModeloConsulta::FilasDeGrupo(int grupo) const { return int(grupos_.at(size_t(grupo)).filas.size()); }

QVariant TModeloConsulta::ValorGrupo(int grupo, const QString& campo) const {
    const Grupo& g = grupos_.at(size_t(grupo));
    for (size_t i = 0; i < resumenesGrupo_.size(); ++i)
        if (resumenesGrupo_[i].Campo.compare(campo, Qt::CaseInsensitive) == 0)
            return g.sumas.at(i);
    return {};
}

QString TModeloConsulta::TextoPieGrupo(int grupo, const QString& campo) const {
    for (const TResumenConsulta& r : resumenesGrupo_)
        if (r.Campo.compare(campo, Qt::CaseInsensitive) == 0)
            return TextoResumen(r, ValorGrupo(grupo, campo));
    return {};
}

// Three groups with the footer on make 4 top-level rows; the footer is last.
int TModeloConsulta::FilasRaiz() const {
    const int datos = agrupacion_.isEmpty() || grupos_.empty() ? int(filas_.size()) : int(grupos_.size());
    return datos + (pie_ ? 1 : 0);
}

QModelIndex TModeloConsulta::index(int fila, int columna, const QModelIndex& padre) const {
    if (fila < 0 || columna < 0 || columna >= columnCount() || fila >= rowCount(padre))
        return {};
    // The internal id of a group's child is its group's number plus one.
    return createIndex(fila, columna, padre.isValid() ? quintptr(padre.row() + 1) : quintptr(0));
}

QModelIndex TModeloConsulta::parent(const QModelIndex& indice) const {
    if (!indice.isValid() || indice.internalId() == 0)
        return {};
    // For a child of group row 2 the id is 3, and 3 − 1 gives back row 2. Parents are in column 0,
    // the only column under which rowCount reports children.
    return createIndex(int(indice.internalId() - 1), 0, quintptr(0));
}

int TModeloConsulta::rowCount(const QModelIndex& padre) const {
    if (!padre.isValid())
        return FilasRaiz();
    // Children exist only under column 0 of a group row. With two groups, top-level row 2 is the
    // view's footer, and the row check keeps it from being read as a group.
    if (padre.internalId() != 0 || padre.column() != 0 || grupos_.empty() || padre.row() >= int(grupos_.size()))
        return 0;
    return FilasDeGrupo(padre.row()) + (pieGrupos_ ? 1 : 0);
}

int TModeloConsulta::columnCount(const QModelIndex&) const { return int(columnas_.size()); }

// The kind is worked out from the position alone: in a group with 5 data rows, child rows 0 to 4
// are data and row 5 is its footer. At top level, whatever follows the last group or plain row is
// the view's footer.
TTipoFilaConsulta TModeloConsulta::TipoFila(const QModelIndex& indice) const {
    if (!indice.isValid())
        return TTipoFilaConsulta::Dato;
    if (indice.internalId() != 0) {
        const Grupo& g = grupos_.at(size_t(indice.internalId() - 1));
        return indice.row() < int(g.filas.size()) ? TTipoFilaConsulta::Dato : TTipoFilaConsulta::PieGrupo;
    }
    const int datos = grupos_.empty() ? int(filas_.size()) : int(grupos_.size());
    if (indice.row() >= datos)
        return TTipoFilaConsulta::Pie;
    return grupos_.empty() ? TTipoFilaConsulta::Dato : TTipoFilaConsulta::Grupo;
}

// Needs a valid index: TipoFila counts an invalid one as Dato, and its row −1 would then raise in
// at().
int TModeloConsulta::FilaDatos(const QModelIndex& indice) const {
    if (TipoFila(indice) != TTipoFilaConsulta::Dato)
        return -1;
    if (indice.internalId() != 0)
        return grupos_.at(size_t(indice.internalId() - 1)).filas.at(size_t(indice.row()));
    return filas_.at(size_t(indice.row()));
}

QString TModeloConsulta::TituloColumna(int columna) const {
    const TColumnaConsulta& c = columnas_.at(size_t(columna));
    if (!c.Titulo.isEmpty())
        return c.Titulo;
    if (ds_)
        if (const datos::TField* f = ds_->FindField(c.Campo))
            return f->DisplayLabel();
    return c.Campo;
}

// fila is the data set's visible row, not the model's row, which differs under grouping. A column
// whose field is missing from the data set shows as an empty cell.
QVariant TModeloConsulta::ValorDatos(int fila, int columna, int rol) const {
    const int campo = ds_ ? ds_->IndiceCampo(columnas_.at(size_t(columna)).Campo) : -1;
    if (campo < 0)
        return {};
    switch (rol) {
    case Qt::DisplayRole: return ds_->TextoVisible(fila, campo, true);
    case Qt::EditRole:
    case Qt::UserRole: return ds_->ValorVisible(fila, campo);
    case Qt::TextAlignmentRole: return ds_->Fields(campo).Alignment() | Qt::AlignVCenter;
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        return EstiloCelda ? EstiloCelda(fila, columnas_.at(size_t(columna)).Campo, rol) : QVariant();
    case Qt::CheckStateRole:
        if (!columnas_.at(size_t(columna)).Casilla)
            return {};
        // A null value converts to 0, so its box is unchecked.
        return ds_->ValorVisible(fila, campo).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    case RolLongitud: {
        const datos::TField& f = ds_->Fields(campo);
        // Only text fields have a length limit; the others report 0, which means any length.
        return f.DataType() == datos::ftString || f.DataType() == datos::ftFixedChar ? f.Size() : 0;
    }
    default: return {};
    }
}

// Falls back to column 0 when every column is hidden.
int TModeloConsulta::PrimeraVisible() const {
    for (size_t c = 0; c < columnas_.size(); ++c)
        if (columnas_[c].Visible)
            return int(c);
    return 0;
}

int TModeloConsulta::AlineacionResumen(int columna) const {
    // A summary stands as its column's values do (a count under a text column on the left).
    const datos::TField* f = ds_ ? ds_->FindField(columnas_.at(size_t(columna)).Campo) : nullptr;
    return (f ? f->Alignment() : int(Qt::AlignRight)) | Qt::AlignVCenter;
}

QVariant TModeloConsulta::data(const QModelIndex& indice, int rol) const {
    if (!indice.isValid() || !ds_)
        return {};
    const TTipoFilaConsulta tipo = TipoFila(indice);
    // Answered before the kinds are separated, so group and footer cells report it too.
    if (rol == RolTipoFila)
        return int(tipo);
    const QString& campo = columnas_.at(size_t(indice.column())).Campo;
    switch (tipo) {
    case TTipoFilaConsulta::Dato: return ValorDatos(FilaDatos(indice), indice.column(), rol);
    case TTipoFilaConsulta::Grupo:
        // The caption stands in the first column and in the first one shown,
        // so a view or an export that leaves the first column out still has it.
        if ((indice.column() == 0 || indice.column() == PrimeraVisible()) &&
            (rol == Qt::DisplayRole || rol == Qt::EditRole))
            return grupos_.at(size_t(indice.row())).texto;
        return {};
    case TTipoFilaConsulta::PieGrupo: {
        const int g = int(indice.internalId() - 1);
        if (rol == Qt::DisplayRole)
            return TextoPieGrupo(g, campo);
        // The edit role carries the unformatted total, so a reader of the model gets a number and
        // not the masked text.
        if (rol == Qt::EditRole || rol == Qt::UserRole)
            return ValorGrupo(g, campo);
        if (rol == Qt::TextAlignmentRole)
            return AlineacionResumen(indice.column());
        return {};
    }
    case TTipoFilaConsulta::Pie:
        if (rol == Qt::DisplayRole)
            return TextoPie(campo);
        if (rol == Qt::EditRole || rol == Qt::UserRole)
            return ValorPie(campo);
        if (rol == Qt::TextAlignmentRole)
            return AlineacionResumen(indice.column());
        return {};
    }
    return {};
}

QVariant TModeloConsulta::headerData(int seccion, Qt::Orientation orientacion, int rol) const {
    if (orientacion != Qt::Horizontal || seccion < 0 || seccion >= int(columnas_.size()))
        return QAbstractItemModel::headerData(seccion, orientacion, rol);
    if (rol == Qt::DisplayRole)
        return TituloColumna(seccion);
    if (rol == RolBanda)
        return columnas_[size_t(seccion)].Banda;
    if (rol == RolCampo)
        return columnas_[size_t(seccion)].Campo;
    return {};
}

Qt::ItemFlags TModeloConsulta::flags(const QModelIndex& indice) const {
    if (!indice.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TColumnaConsulta& c = columnas_.at(size_t(indice.column()));
    // A check box column gets only the checkable flag, so it is ticked and never typed into. Group
    // and footer rows stay read-only in all columns.
    if (EditarCelda && c.Editable && TipoFila(indice) == TTipoFilaConsulta::Dato)
        f |= c.Casilla ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

bool TModeloConsulta::setData(const QModelIndex& indice, const QVariant& valor, int rol) {
    // flags grants these permissions only when EditarCelda is set, so the calls below need no test
    // of their own. Qt::Checked is stored as 1 and any other state as 0.
    if (rol == Qt::CheckStateRole && (flags(indice) & Qt::ItemIsUserCheckable))
        return EditarCelda(FilaDatos(indice), columnas_.at(size_t(indice.column())).Campo,
                           valor.toInt() == Qt::Checked ? 1 : 0);
    if (rol != Qt::EditRole || !(flags(indice) & Qt::ItemIsEditable))
        return false;
    // The hook writes the data set, whose notice reads the model again.
    return EditarCelda(FilaDatos(indice), columnas_.at(size_t(indice.column())).Campo, valor);
}
