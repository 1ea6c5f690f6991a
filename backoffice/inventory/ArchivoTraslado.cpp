/*
 * Writes the lines of a transfer as ';' text and reads such text back, both directions driven by
 * the one field layout so that they cannot drift apart. To write, the dataset is wrapped in a
 * table model whose cells are already the final text, and that model goes to the grid exporter. To
 * read, the file is parsed whole, each row's width is checked and only then are values converted;
 * a bad width or value empties the dataset and raises. The pending-file class adds a second step
 * around the writer: a temporary name first, then a rename or a removal.
 */
#include "backoffice/inventory/ArchivoTraslado.h"

#include "backoffice/interchange/DisenosImportacion.h"
#include "backoffice/interchange/Importacion.h"
#include "common/Formatos.h"
#include "printing/ExportacionGrilla.h"

#include <QAbstractTableModel>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace datos;

namespace {

// The receiving store reads day first with '/', whatever this machine's pattern.
TFormatosImportacion FormatosArchivoTraslado() {
    TFormatosImportacion f;
    f.OrdenFecha = TFormatosImportacion::DMA;
    f.SeparadorFecha = u'/';
    f.Decimal = u'.';
    f.Miles = QChar();
    f.CuatroDigitosAno = true;
    f.CerosFecha = true;
    return f;
}

QString TextoValorTraslado(TFieldType tipo, const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    switch (tipo) {
    case ftString:
    case ftFixedChar:
    case ftMemo: {
        QString texto = v.toString();
        // Each character is replaced one for one, so "a;b" becomes "a b" and a CR LF inside a text
        // becomes two blanks.
        for (QChar& c : texto)
            if (c == u';' || c == u'\r' || c == u'\n')
                c = u' ';
        // The reader trims every value: what is written is what is read back.
        return texto.trimmed();
    }
    case ftSmallint:
    case ftInteger:
    case ftLargeint: return QString::number(v.toLongLong());
    case ftCurrency:
        // A currency may come as a Moneda or as another variant type; both go through Moneda to a
        // double, so the text is the same either way.
        return FloatToStr(v.metaType() == QMetaType::fromType<Moneda>() ? v.value<Moneda>().ADouble()
                                                                        : Moneda::DesdeVariant(v).ADouble());
    case ftFloat: return FloatToStr(v.toDouble());
    case ftDate:
    case ftDateTime: {
        // A time of day is dropped, and an invalid date is written as an empty field.
        const QDate fecha = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        return fecha.isValid() ? fecha.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    default: return v.toString();
    }
}

}  // namespace

void DefinirArchivoTraslado(TClientDataSet& cds) {
    cds.Name = QStringLiteral("CdsExpArchivo");
    DefinirCamposImportacion(cds, DisenoArchivoTraslado());
    cds.CreateDataSet();
}

QString TextoCampoTraslado(const TField& campo) {
    return campo.IsNull() ? QString() : TextoValorTraslado(campo.DataType(), campo.Value());
}

namespace {

// The records as the grid export reads a grid: one row per record, one
// column per field, each cell the text the file writes.
class TModeloArchivoTraslado : public QAbstractTableModel {
public:
    // Field positions are looked up once, here, and not again for each cell. The dataset is held
    // by reference and must outlive the model.
    explicit TModeloArchivoTraslado(const TDataSet& cds) : cds_(cds) {
        for (const TCampoImportacion& c : DisenoArchivoTraslado()) {
            const int i = cds.IndiceCampo(QString::fromLatin1(c.Nombre));
            campos_.push_back(i);
            // A layout field the dataset lacks keeps its column, with -1 as index, and writes
            // empty text; dropping it would shift the fields after it.
            tipos_.push_back(i < 0 ? ftString : cds.Fields(i).DataType());
        }
    }
    int rowCount(const QModelIndex& padre = {}) const override { return padre.isValid() ? 0 : cds_.RecordCount(); }
    int columnCount(const QModelIndex& padre = {}) const override { return padre.isValid() ? 0 : int(campos_.size()); }
    QVariant data(const QModelIndex& i, int rol) const override {
        if (rol != Qt::DisplayRole && rol != Qt::EditRole)
            return {};
        const int campo = campos_[size_t(i.column())];
        return campo < 0 ? QString()
                         : TextoValorTraslado(tipos_[size_t(i.column())], cds_.ValorRegistro(i.row(), campo));
    }

private:
    const TDataSet& cds_;
    std::vector<int> campos_;
    std::vector<TFieldType> tipos_;
};

}  // namespace

void EscribirArchivoTraslado(const TDataSet& cds, const QString& ruta) {
    TModeloArchivoTraslado modelo(cds);
    OrigenExportacion origen;
    origen.modelo = &modelo;
    ExportarModelo(origen, FormatoExportacion::TextoSeparado, ruta);
}

void LeerArchivoTraslado(const QString& ruta, TClientDataSet& cds) {
    const TContenidoImportacion contenido = LeerArchivoImportacion(ruta, TOrigenImportacion::Texto);
    cds.EmptyDataSet();
    // All widths are checked before any value is converted, so a file with one short record loads
    // no rows.
    for (const TFilaImportacion& fila : contenido.Filas)
        if (size_t(fila.Celdas.size()) != kCamposArchivoTraslado)
            throw ErrorLecturaImportacion(ruta, QStringLiteral("la línea %1 tiene %2 campos, no %3")
                                                    .arg(fila.Linea)
                                                    .arg(fila.Celdas.size())
                                                    .arg(kCamposArchivoTraslado));
    QString error;
    int linea = 0;
    int fallida = 0;
    // Only the first message is kept, with the value linea had at that moment; later ones would
    // hide the place where the trouble began.
    const TEventosLectura eventos{[&](const QString& mensaje) {
                                      if (error.isEmpty()) {
                                          error = mensaje;
                                          fallida = linea;
                                      }
                                  },
                                  {}};
    LlenarImportacion(cds, contenido, FormatosArchivoTraslado(), linea, eventos);
    // Rows filled around the failing one are thrown away, so a caller never gets part of a
    // document.
    if (!error.isEmpty()) {
        cds.EmptyDataSet();
        throw ErrorLecturaImportacion(ruta, LineaErrorImportacion(fallida, error));
    }
}

// ---- TArchivoTrasladoPendiente -------------------------------------------------------------------

TArchivoTrasladoPendiente::~TArchivoTrasladoPendiente() { Descartar(); }

QString TArchivoTrasladoPendiente::RutaTemporal() const { return ruta_ + QStringLiteral(".pendiente"); }

void TArchivoTrasladoPendiente::Escribir(const TDataSet& cds, const QString& ruta) {
    // This comes before ruta_ changes, because the temporary name is built from it: afterwards the
    // earlier file could no longer be found.
    Descartar();
    ruta_ = ruta;
    // Set before writing, so that if the export raises, the destructor still removes whatever was
    // left on disk.
    pendiente_ = true;
    EscribirArchivoTraslado(cds, RutaTemporal());
}

void TArchivoTrasladoPendiente::Publicar() {
    if (!pendiente_)
        return;
    // POSIX rename replaces an existing target in one step, where QFile::rename refuses one. On
    // failure pendiente_ stays true: the call can be repeated, or the file discarded.
    if (std::rename(QFile::encodeName(RutaTemporal()).constData(), QFile::encodeName(ruta_).constData()) != 0)
        throw ErrorExportacion(QStringLiteral("No se pudo escribir el archivo %1: %2")
                                   .arg(ruta_, QString::fromLocal8Bit(std::strerror(errno))));
    pendiente_ = false;
}

void TArchivoTrasladoPendiente::Descartar() {
    if (pendiente_)
        QFile::remove(RutaTemporal());
    pendiente_ = false;
}
