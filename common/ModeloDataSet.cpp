/*
 * Links a data set to Qt views in both directions. Changes in the data set arrive through Enlace,
 * which turns them into the model's row signals or, where they don't fit, into a full reset; edits
 * from views go through setData to the field. The model keeps its own row count, filas_, which
 * must change only between the matching begin and end calls, since views rely on it; Comprobar
 * compares it with the data set's.
 */
#include "common/ModeloDataSet.h"

namespace datos {

// Receives the data set's notices on the model's behalf; being nested and a friend, it may call
// the model's protected begin and end methods.
class TModeloDataSet::Enlace : public TDataLink {
public:
    explicit Enlace(TModeloDataSet& m) : m_(m) {}

protected:
    void ActiveChanged() override { m_.Reiniciar(); }
    void LayoutChanged() override { m_.Reiniciar(); }
    void DataSetChanged() override { m_.Reiniciar(); }
    void RecordInserted(int fila) override {
        // A row equal to filas_ is valid here, as it appends; removing and moving need an existing
        // row.
        if (fila < 0 || fila > m_.filas_)
            return m_.Reiniciar();
        m_.beginInsertRows(QModelIndex(), fila, fila);
        ++m_.filas_;
        m_.endInsertRows();
        m_.Comprobar();
    }
    void RecordRemoved(int fila) override {
        if (fila < 0 || fila >= m_.filas_)
            return m_.Reiniciar();
        m_.beginRemoveRows(QModelIndex(), fila, fila);
        --m_.filas_;
        m_.endRemoveRows();
        m_.Comprobar();
    }
    void RecordMoved(int de, int a) override {
        if (de < 0 || de >= m_.filas_ || a < 0 || a >= m_.filas_)
            return m_.Reiniciar();
        if (de != a) {
            // Qt wants the row before which the moved one lands, counted before the move: from 1
            // to 3 passes 4, from 3 to 1 passes 1. Equal rows are skipped because Qt refuses such
            // a move.
            m_.beginMoveRows(QModelIndex(), de, de, QModelIndex(), a > de ? a + 1 : a);
            m_.endMoveRows();
        }
        // The values may have changed along with the position, so the whole row is announced at
        // its new place.
        RecordChanged(a, nullptr);
    }
    void RecordChanged(int fila, const TField* campo) override {
        if (fila < 0 || fila >= m_.filas_ || m_.columnas_.empty())
            return;
        int primera = 0, ultima = int(m_.columnas_.size()) - 1;
        // Without a field the whole row is announced; a field that has no column here needs no
        // repaint.
        if (campo) {
            const int c = m_.ColumnaDeCampo(campo->FieldName());
            if (c < 0)
                return;
            primera = ultima = c;
        }
        emit m_.dataChanged(m_.index(fila, primera), m_.index(fila, ultima));
    }
    void DataSetScrolled(int, int actual) override { emit m_.filaActualCambiada(actual); }
    void EditingChanged() override {
        m_.Comprobar();
        emit m_.estadoCambiado();
    }
    void AggregatesChanged() override { emit m_.agregadosCambiados(); }
    void UpdateData() override { emit m_.actualizarDatos(); }

private:
    TModeloDataSet& m_;
};

TModeloDataSet::TModeloDataSet(QObject* padre) : QAbstractTableModel(padre), enlace_(std::make_unique<Enlace>(*this)) {}

// Defined here because unique_ptr needs the complete Enlace to delete it.
TModeloDataSet::~TModeloDataSet() = default;

void TModeloDataSet::SetDataSet(TDataSet* ds) { enlace_->SetDataSet(ds); }

TDataSet* TModeloDataSet::DataSet() const { return enlace_->DataSet(); }

void TModeloDataSet::ColumnasAutomaticas() {
    columnas_.clear();
    TDataSet* ds = DataSet();
    if (!ds)
        return;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const TField& f = ds->Fields(i);
        if (!f.Visible())
            continue;
        TColumna c;
        c.FieldName = f.FieldName();
        columnas_.push_back(c);
    }
}

void TModeloDataSet::Reiniciar() {
    // Columns and row count are both replaced inside the reset, so no view sees new columns with
    // old rows. The current row is sent afterwards, when views can already select it.
    beginResetModel();
    if (automaticas_)
        ColumnasAutomaticas();
    TDataSet* ds = DataSet();
    filas_ = ds ? ds->FilasVisibles() : 0;
    endResetModel();
    if (ds)
        emit filaActualCambiada(ds->FilaActual());
}

// A model whose count drifted from its data set's starts again from it.
void TModeloDataSet::Comprobar() {
    TDataSet* ds = DataSet();
    if ((ds ? ds->FilasVisibles() : 0) != filas_)
        Reiniciar();
}

void TModeloDataSet::SetColumnas(const std::vector<TColumna>& columnas) {
    beginResetModel();
    automaticas_ = columnas.empty();
    if (automaticas_)
        ColumnasAutomaticas();
    else
        columnas_ = columnas;
    endResetModel();
    emit columnasCambiadas();
}

int TModeloDataSet::AgregarColumna(const TColumna& columna) {
    // The first column added by hand replaces the automatic ones, so it gets index 0 whatever was
    // shown before.
    if (automaticas_) {
        beginResetModel();
        automaticas_ = false;
        columnas_.clear();
        endResetModel();
    }
    const int n = int(columnas_.size());
    beginInsertColumns(QModelIndex(), n, n);
    columnas_.push_back(columna);
    endInsertColumns();
    emit columnasCambiadas();
    return n;
}

void TModeloDataSet::CambiarColumna(int i, const TColumna& columna) {
    // An index out of range throws here, before anything has changed. Changing one automatic
    // column keeps the others as they are, but they no longer follow the data set's fields.
    columnas_.at(size_t(i)) = columna;
    automaticas_ = false;
    emit headerDataChanged(Qt::Horizontal, i, i);
    if (filas_ > 0)
        emit dataChanged(index(0, i), index(filas_ - 1, i));
    emit columnasCambiadas();
}

TField* TModeloDataSet::CampoDeColumna(int columna) const {
    TDataSet* ds = DataSet();
    if (!ds || columna < 0 || columna >= int(columnas_.size()))
        return nullptr;
    // The field is looked up by name on each call and no pointer is kept, so columns stay valid
    // when the data set is closed or replaced.
    return ds->FindField(columnas_[size_t(columna)].FieldName);
}

int TModeloDataSet::ColumnaDeCampo(const QString& campo) const {
    for (size_t i = 0; i < columnas_.size(); ++i)
        if (columnas_[i].FieldName.compare(campo, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool TModeloDataSet::Editable(int columna) const {
    const TField* f = CampoDeColumna(columna);
    // The test of f comes first: a field found means that the column index is in range.
    return f && !columnas_[size_t(columna)].ReadOnly && !f->ReadOnly() && !f->Calculated() && DataSet()->CanModify();
}

// A table has no child rows, so a valid parent gives 0.
int TModeloDataSet::rowCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : filas_; }

int TModeloDataSet::columnCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : int(columnas_.size()); }

QVariant TModeloDataSet::data(const QModelIndex& indice, int rol) const {
    TField* f = CampoDeColumna(indice.column());
    if (!f || indice.row() < 0 || indice.row() >= filas_)
        return {};
    TDataSet& ds = f->DataSet();
    switch (rol) {
    // An exception must not travel through Qt's painting code: a failing field shows "#error",
    // while an editor would start empty.
    case Qt::DisplayRole: try { return ds.TextoVisible(indice.row(), f->Index(), true);
        } catch (const std::exception&) {
            return QStringLiteral("#error");
        }
    case Qt::EditRole: try { return ds.TextoVisible(indice.row(), f->Index(), false);
        } catch (const std::exception&) {
            return QString();
        }
    case Qt::UserRole: return ds.ValorVisible(indice.row(), f->Index());
    case Qt::TextAlignmentRole: {
        const int a = columnas_[size_t(indice.column())].Alineacion;
        // A column alignment of 0 leaves the choice to the field.
        return a != 0 ? a : f->Alignment();
    }
    default: return {};
    }
}

bool TModeloDataSet::setData(const QModelIndex& indice, const QVariant& valor, int rol) {
    if (rol != Qt::EditRole && rol != Qt::UserRole)
        return false;
    if (!Editable(indice.column()) || indice.row() < 0 || indice.row() >= filas_)
        return false;
    TField* f = CampoDeColumna(indice.column());
    TDataSet& ds = f->DataSet();
    // Cleared only once the cell is known to be editable, so a refusal above keeps the earlier
    // message.
    ultimoError_.clear();
    try {
        // SetText and SetValue write to the current record, so the data set must stand on the
        // edited row before Edit.
        if (ds.FilaActual() != indice.row())
            ds.IrAFila(indice.row());
        ds.Edit();
        if (rol == Qt::EditRole)
            f->SetText(valor.toString());
        else
            f->SetValue(valor);
        if (postar_)
            ds.Post();
        return true;
    } catch (const Abortado&) {
        // A deliberate abort is refused silently, with no message and no errorDatos.
        return false;
    } catch (const plataforma::Error& e) {
        ultimoError_ = e.Mensaje();
    } catch (const std::exception& e) {
        ultimoError_ = QString::fromUtf8(e.what());
    }
    emit errorDatos(ultimoError_);
    return false;
}

QVariant TModeloDataSet::headerData(int seccion, Qt::Orientation orientacion, int rol) const {
    if (orientacion == Qt::Vertical)
        return rol == Qt::DisplayRole ? QVariant(seccion + 1) : QVariant();
    if (seccion < 0 || seccion >= int(columnas_.size()))
        return {};
    const TColumna& c = columnas_[size_t(seccion)];
    switch (rol) {
    case Qt::DisplayRole:
        // The title falls back to the field's label, and to the plain field name when the data set
        // has no such field.
        if (!c.Titulo.isEmpty())
            return c.Titulo;
        if (const TField* f = CampoDeColumna(seccion))
            return f->DisplayLabel();
        return c.FieldName;
    case Qt::TextAlignmentRole: return c.AlineacionTitulo;
    default: return {};
    }
}

Qt::ItemFlags TModeloDataSet::flags(const QModelIndex& indice) const {
    if (!indice.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Editable(indice.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace datos
