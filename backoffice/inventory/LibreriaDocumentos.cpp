/*
 * Keeps the lines of an inventory document as named drafts in LIB_CAPTURA and loads them back into
 * an editing data set. A draft has no header record: it is the set of rows sharing NOMBRE_LIB,
 * ordered by CODIGO_LIB, which rises across the whole table. GrabarLibreria does not look for an
 * existing name, so ValidarNombreLibreria has to come first or the lines would join the older
 * draft. Loading leaves the draft stored; BorrarLibreria removes it separately. Everything runs in
 * the caller's transaction and nothing here commits. LineasDocumentoInventario reads the lines of
 * a recorded document instead.
 */
#include "backoffice/inventory/LibreriaDocumentos.h"

#include "backoffice/reports/ConsultaBase.h"

#include <QVariantMap>

#include <cmath>
#include <vector>

using namespace datos;

namespace {

// The line's fields a draft keeps, in the insert's order.
const char* const kCamposLinea[] = {"CODIGO",      "SUBCODIGO",   "NOMBRE",   "REFERENCIA",      "CODIGO_BARRAS",
                                    "CONCEPTO",    "CLASE",       "CANTIDAD", "PRECIO_UNITARIO", "COSTO_UNITARIO",
                                    "VALOR_TOTAL", "CONSECUTIVO", "TIPO",     "TARIFA_IVA",      "VALOR_IVA"};

}  // namespace

void ListarLibrerias(fb::Transaction& tr, const QString& clase, TClientDataSet& lista) {
    // The fields are defined only on first use, so the same list can be refilled. Their names
    // match the query's column aliases.
    if (lista.FieldCount() == 0) {
        lista.AddField(QStringLiteral("NOMBRE"), ftString, 60);
        lista.AddField(QStringLiteral("REGISTROS"), ftInteger);
    }
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT NOMBRE_LIB NOMBRE, COUNT(*) REGISTROS FROM LIB_CAPTURA WHERE CLASE_LIB = :CLASE "
                               "GROUP BY NOMBRE_LIB"));
    q.ParamByName(QStringLiteral("CLASE")).SetString(clase);
    LeerConsulta(q, lista);
}

// An empty result means the name can be used. The search has no class filter, so a name taken by a
// draft of another class is refused even though ListarLibrerias would not show it for this one.
QString ValidarNombreLibreria(fb::Transaction& tr, const QString& nombre) {
    if (nombre.trimmed().isEmpty())
        return kMensajeLibreriaVacia;
    fb::Query q(tr.DB(), tr, QStringLiteral("SELECT COUNT(*) QT FROM LIB_CAPTURA WHERE NOMBRE_LIB = :NOM"));
    // Trimmed as GrabarLibreria trims it, so both compare and store the same text.
    q.ParamByName(QStringLiteral("NOM")).SetString(nombre.trimmed());
    q.ExecQuery();
    const bool existe = !q.Eof() && q.FieldByName(QStringLiteral("QT")).AsInteger() > 0;
    q.Close();
    return existe ? kMensajeLibreriaExiste : QString();
}

int GrabarLibreria(fb::Transaction& tr, const QString& nombre, const QString& clase, const TDataSet& lineas) {
    fb::Query maximo(tr.DB(), tr, QStringLiteral("SELECT MAX(CODIGO_LIB) FROM LIB_CAPTURA"));
    maximo.ExecQuery();
    // MAX over an empty table gives one row holding null, which counts as 0, so the first line
    // gets 1. With a highest code of 40, three lines get 41, 42 and 43.
    qint64 codigo = maximo.Eof() || maximo.FieldAt(0).IsNull() ? 0 : maximo.FieldAt(0).AsInt64();
    maximo.Close();
    fb::Query ins(
        tr.DB(), tr,
        QStringLiteral("INSERT INTO LIB_CAPTURA (CODIGO_LIB, CLASE_LIB, NOMBRE_LIB, CODIGO, SUBCODIGO, NOMBRE, "
                       "REFERENCIA, CODIGO_BARRAS, CONCEPTO, CLASE, CANTIDAD, PRECIO_UNITARIO, "
                       "COSTO_UNITARIO, VALOR_TOTAL, CONSECUTIVO, TIPO, TARIFA_IVA, VALOR_IVA) VALUES "
                       "(:CODIGO_LIB, :CLASE_LIB, :NOMBRE_LIB, :CODIGO, :SUBCODIGO, :NOMBRE, :REFERENCIA, "
                       ":CODIGO_BARRAS, :CONCEPTO, :CLASE, :CANTIDAD, :PRECIO_UNITARIO, :COSTO_UNITARIO, "
                       ":VALOR_TOTAL, :CONSECUTIVO, :TIPO, :TARIFA_IVA, :VALOR_IVA)"));
    // Positions are resolved once and run parallel to kCamposLinea; a negative one marks a field
    // that lineas lacks.
    std::vector<int> indices;
    for (const char* campo : kCamposLinea)
        indices.push_back(lineas.IndiceCampo(QLatin1String(campo)));
    const int iCodigo = lineas.IndiceCampo(QStringLiteral("CODIGO"));
    const int iSub = lineas.IndiceCampo(QStringLiteral("SUBCODIGO"));
    int grabadas = 0;
    // Records are read by index, so the data set's current row does not have to move.
    for (int fila = 0; fila < lineas.RecordCount(); ++fila) {
        // Lines without a product, such as a blank one still being typed, are skipped and use up
        // no code. If lineas lacks either field nothing is saved and the result is 0.
        if (iCodigo < 0 || iSub < 0 || lineas.ValorRegistro(fila, iCodigo).toLongLong() == 0 ||
            lineas.ValorRegistro(fila, iSub).toLongLong() == 0)
            continue;
        ins.ParamByName(QStringLiteral("CODIGO_LIB")).SetInteger(++codigo);
        ins.ParamByName(QStringLiteral("CLASE_LIB")).SetString(clase);
        ins.ParamByName(QStringLiteral("NOMBRE_LIB")).SetString(nombre.trimmed());
        for (size_t i = 0; i < indices.size(); ++i) {
            fb::Param p = ins.ParamByName(QLatin1String(kCamposLinea[i]));
            // The statement is reused for each line, so every parameter is assigned each time; a
            // field that lineas lacks is written as null.
            if (indices[i] < 0)
                p.SetNull();
            else
                p = lineas.ValorRegistro(fila, indices[i]);
        }
        ins.ExecQuery();
        ++grabadas;
    }
    return grabadas;
}

int CargarLibreria(fb::Transaction& tr, const QString& nombre, TDataSet& lineas, const TDestinoLibreria& destino) {
    // The whole draft is read and its query closed before lineas is touched, so posting lines
    // never overlaps the open read.
    std::vector<QVariantMap> borrador;
    {
        fb::Query q(tr.DB(), tr,
                    QStringLiteral("SELECT * FROM LIB_CAPTURA WHERE NOMBRE_LIB = :NOM ORDER BY CODIGO_LIB"));
        // The name is used as given, without trimming, so it should be the stored one, as
        // ListarLibrerias returns it.
        q.ParamByName(QStringLiteral("NOM")).SetString(nombre);
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            QVariantMap fila;
            for (const char* campo : kCamposLinea) {
                const fb::Field f = q.FieldByName(QLatin1String(campo));
                fila.insert(QLatin1String(campo), f.IsNull() ? QVariant() : f.AsVariant());
            }
            borrador.push_back(fila);
        }
        q.Close();
    }
    // Fields that lineas does not have are passed over. DOCUMENTO, FECHA, ALMACEN and CANTIDAD do
    // not go through here and are expected to exist.
    auto poner = [&lineas](const char* campo, const QVariant& valor) {
        if (TField* f = lineas.FindField(QLatin1String(campo)))
            f->SetValue(valor);
    };
    for (const QVariantMap& fila : borrador) {
        // A line just inserted and still without a product is filled instead of being left blank
        // above the draft. After the first Post the state is no longer dsInsert, so the following
        // lines are appended.
        const bool enBlanco = lineas.State() == dsInsert &&
                              lineas.FieldByName(QStringLiteral("CODIGO")).AsLargeInt() == 0 &&
                              lineas.FieldByName(QStringLiteral("SUBCODIGO")).AsLargeInt() == 0;
        if (!enBlanco) {
            // A line the user was editing is posted first, so its changes are kept.
            if (lineas.State() == dsEdit || lineas.State() == dsInsert)
                lineas.Post();
            lineas.Append();
        }
        // The draft stores no document, date or warehouse; these come from the document being
        // filled.
        lineas.FieldByName(QStringLiteral("DOCUMENTO")).SetAsString(destino.Documento);
        lineas.FieldByName(QStringLiteral("FECHA")).SetAsDate(destino.Fecha);
        lineas.FieldByName(QStringLiteral("ALMACEN")).SetAsInteger(destino.Almacen);
        // CONSECUTIVO is read from the draft but not copied, and CANTIDAD is handled apart below.
        for (const char* campo :
             {"CODIGO", "SUBCODIGO", "NOMBRE", "REFERENCIA", "CODIGO_BARRAS", "CONCEPTO", "CLASE", "PRECIO_UNITARIO",
              "COSTO_UNITARIO", "VALOR_TOTAL", "TIPO", "TARIFA_IVA", "VALOR_IVA"})
            poner(campo, fila.value(QLatin1String(campo)));
        // The sign is dropped, so a stored -3 loads as 3, while CLASE keeps its stored value. A
        // null or zero quantity leaves the field as the new line had it.
        const double cantidad = fila.value(QStringLiteral("CANTIDAD")).toDouble();
        if (cantidad != 0)
            lineas.FieldByName(QStringLiteral("CANTIDAD")).SetAsFloat(std::fabs(cantidad));
        lineas.Post();
    }
    // Zero when no draft has that name.
    return int(borrador.size());
}

// Removes every line under the name, whatever its class.
void BorrarLibreria(fb::Transaction& tr, const QString& nombre) {
    fb::Query q(tr.DB(), tr, QStringLiteral("DELETE FROM LIB_CAPTURA WHERE NOMBRE_LIB = :NOM"));
    q.ParamByName(QStringLiteral("NOM")).SetString(nombre);
    q.ExecQuery();
}

void LineasDocumentoInventario(fb::Transaction& tr, const QString& documento, const QDate& fecha,
                               TClientDataSet& lineas) {
    // The old fields are cleared so that the columns can come from the query; any field settings
    // the caller made on lineas are lost.
    lineas.Close();
    lineas.ClearFields();
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT * FROM TRANSACCIONES_INVENTARIO WHERE DOCUMENTO = :DOC AND FECHA = :FEC ORDER "
                               "BY CONSECUTIVO"));
    q.ParamByName(QStringLiteral("DOC")).SetString(documento);
    q.ParamByName(QStringLiteral("FEC")).SetDate(fecha);
    q.ExecQuery();
    lineas.CargarConsulta(q);
    q.Close();
    // Leaves the caller on the line with the lowest CONSECUTIVO.
    lineas.First();
}
