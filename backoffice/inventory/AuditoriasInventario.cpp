/*
 * Fills the in-memory lists behind the audits and the reprint, all by one route. Preparar builds
 * the fields from a small table on first use and leaves the list open and empty; Leer then runs
 * the query and copies its rows, looking up each column by the list field's name. Each field name
 * in those tables must therefore match a column or alias of its SELECT. Operation codes stay in
 * the list as stored and are turned into words only when the field's text is asked for.
 */
#include "backoffice/inventory/AuditoriasInventario.h"

#include <initializer_list>

using namespace datos;

namespace {

// A field of a list: its display mask, or the text its stored code shows as.
struct TCampoLista {
    // One entry of a field table. Only the name and type are required; a null Formato or Texto
    // leaves the field's normal display.
    const char* Nombre;
    TFieldType Tipo;
    int Tamano = 0;
    const char* Formato = nullptr;
    QString (*Texto)(const QString&) = nullptr;
};

// The list open and empty, its fields made on the first use.
void Preparar(TClientDataSet& lista, std::initializer_list<TCampoLista> campos) {
    // Adding the fields again on a second read would duplicate them. The fields of the first call
    // stay, so a list belongs to one kind of read.
    if (lista.FieldCount() == 0)
        for (const TCampoLista& c : campos) {
            TField& f = lista.AddField(QLatin1String(c.Nombre), c.Tipo, c.Tamano);
            if (c.Formato)
                f.SetDisplayFormat(QLatin1String(c.Formato));
            // The function pointer is copied into the handler, since c goes away with the
            // initializer list while the field lives on.
            if (auto texto = c.Texto)
                f.OnGetText = [texto](TField& campo, QString& salida, bool) { salida = texto(campo.AsString()); };
        }
    if (lista.Active())
        lista.EmptyDataSet();
    else
        lista.CreateDataSet();
}

// The rows of a query into lista's fields, by the columns' names (the
// blobs read as Latin-1 texts).
void Leer(fb::Query& q, TClientDataSet& lista) {
    q.ExecQuery();
    TActualizacion lote(lista);
    for (; !q.Eof(); q.Next()) {
        lista.Append();
        // The loop follows the list's fields and not the query's columns, so an extra column is
        // ignored.
        for (int i = 0; i < lista.FieldCount(); ++i) {
            TField& f = lista.Fields(i);
            const fb::Field v = q.FieldByName(f.FieldName());
            // A null stays null and does not turn into 0 or an empty date.
            if (v.IsNull())
                f.Clear();
            else if (f.DataType() == ftString || f.DataType() == ftMemo)
                f.SetAsString(v.AsString().trimmed());
            else if (f.DataType() == ftDate)
                f.SetAsDate(v.AsDate());
            else if (f.DataType() == ftCurrency)
                f.SetAsCurrency(v.AsMoneda());
            else
                f.SetValue(v.AsVariant());
        }
        lista.Post();
    }
    q.Close();
    lista.First();
}

}  // namespace

// The code is trimmed first because a CHAR column comes padded with blanks. "A" means something
// else in the stock-control log, which is why each log has its own function.
QString TextoOperacionDocumento(const QString& codigo) {
    const QString c = codigo.trimmed();
    if (c == QLatin1String("A"))
        return QStringLiteral("Anulado");
    if (c == QLatin1String("B"))
        return QStringLiteral("Borrado");
    if (c == QLatin1String("M"))
        return QStringLiteral("Modificado");
    return c;
}

QString TextoOperacionExistencias(const QString& codigo) {
    const QString c = codigo.trimmed();
    if (c == QLatin1String("A"))
        return QStringLiteral("Activado");
    if (c == QLatin1String("S"))
        return QStringLiteral("Sincronizado");
    return c;
}

// Both tables have a USUARIO column: the audit's is the user's code and the other the login, so
// the login is read under the alias NOMBRE.
void LeerAuditoriaDocumentos(fb::Transaction& tr, TClientDataSet& lista) {
    Preparar(lista, {{"DOCUMENTO", ftString, 12},
                     {"FECHA", ftDate},
                     {"VALOR", ftCurrency},
                     {"MOTIVO", ftMemo},
                     {"USUARIO", ftInteger},
                     {"FECHA_SISTEMA", ftDate, 0, "dd/mm/yyyy"},
                     {"OPERACION", ftString, 1, nullptr, &TextoOperacionDocumento},
                     {"NOMBRE", ftString, 20}});
    // A user deleted since keeps the rows written in their name.
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT BAN.DOCUMENTO, BAN.FECHA, BAN.VALOR, BAN.MOTIVO, BAN.USUARIO,  "
                               "BAN.FECHA_SISTEMA, BAN.OPERACION, USU.USUARIO  NOMBRE FROM BORRADO_ANULADO BAN LEFT "
                               "JOIN USUARIO USU ON(BAN.USUARIO = USU.CODIGO)"));
    Leer(q, lista);
}

void LeerAuditoriaExistencias(fb::Transaction& tr, TClientDataSet& lista) {
    Preparar(lista, {{"BIE_CODIGO", ftInteger},
                     {"BIE_FECHA", ftDate, 0, "dd/mm/yyyy"},
                     {"BIE_MOTIVO", ftMemo},
                     {"BIE_USUARIO", ftInteger},
                     {"BIE_OPERACION", ftString, 1, nullptr, &TextoOperacionExistencias},
                     {"NOMBRE", ftString, 20}});
    fb::Query q(tr.DB(), tr,
                QStringLiteral("SELECT BIE.BIE_CODIGO, BIE.BIE_FECHA, BIE.BIE_MOTIVO, BIE.BIE_USUARIO,  "
                               "BIE.BIE_OPERACION, USU.USUARIO  NOMBRE FROM BITACORA_EXISTENCIAS BIE LEFT JOIN "
                               "USUARIO USU ON(BIE.BIE_USUARIO = USU.CODIGO)"));
    Leer(q, lista);
}

// Needs no transaction, so the empty columns can be shown before any range has been searched.
void PrepararDocumentosReimpresion(TClientDataSet& lista) {
    Preparar(
        lista,
        {{"DOCUMENTO", ftString, 12}, {"FECHA", ftDate, 0, "dd/mm/yyyy"}, {"VALOR_TOTAL", ftCurrency, 0, ",0.00"}});
}

// Both ends of the range are included. Two lines of 100 and 50 under one number and date give one
// row of 150; the same number on two dates gives two rows.
void LeerDocumentosReimpresion(fb::Transaction& tr, const QDate& desde, const QDate& hasta, TClientDataSet& lista) {
    PrepararDocumentosReimpresion(lista);
    fb::Query q(tr.DB(), tr,
                QStringLiteral("Select t.documento,t.fecha,sum(t.valor_total) valor_total from "
                               "transacciones_inventario t where t.fecha between :fecha_inicial and :fecha_final "
                               "group by t.documento,t.fecha order by t.documento, t.fecha"));
    q.ParamByName(QStringLiteral("fecha_inicial")).SetDate(desde);
    q.ParamByName(QStringLiteral("fecha_final")).SetDate(hasta);
    Leer(q, lista);
}

QString PreguntaReimpresion(const QString& documento) {
    return QStringLiteral("¿Desea realmente imprimir el documento de número ") + documento + u'?';
}
