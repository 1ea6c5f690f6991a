/*
 * Runs a stored procedure over a set of stores and a date range and loads its rows into the
 * caller's dataset. The two public readers differ only in their SQL and share Leer. The level
 * names and the level filter count alike, so a position in the name list can serve as nivel.
 */
#include "backoffice/reports/VentasPorClasificacion.h"

#include "platform/LecturaTransaccion.h"

namespace {

// Dates are bound by the last letter of the parameter's name: FECHAI gets desde, FECHAF gets
// hasta. Any other ending also gets hasta.
void Leer(fb::Transaction& tr, const QString& sql, const QString& almacenes, const QDate& desde, const QDate& hasta,
          datos::TClientDataSet& ds) {
    const fb::LecturaEnTransaccion lectura(tr);
    fb::Query q(tr.DB(), tr, sql);
    q.ParamByName(QStringLiteral("ALMACENES")).SetString(almacenes);
    for (const QString& n : q.ParamNames())
        if (n != u"ALMACENES")
            q.ParamByName(n).SetDate(n.endsWith(u'I') ? desde : hasta);
    VaciarConsulta(ds);
    LeerConsulta(q, ds);
    for (const char* c : {"RENTABILIDAD", "INCREMENTO"})
        if (datos::TField* f = ds.FindField(QLatin1String(c)))
            f->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
}

}  // namespace

void LeerVentasPorClasificacion(fb::Transaction& tr, const QString& almacenes, const QDate& desde, const QDate& hasta,
                                datos::TClientDataSet& ds) {
    Leer(tr, QStringLiteral("select * from VENTAS_POR_CLASIF(:ALMACENES, :fi, :ff)"), almacenes, desde, hasta, ds);
}

void LeerVentasPorArticulo(fb::Transaction& tr, const QString& almacenes, const QDate& desde, const QDate& hasta,
                           datos::TClientDataSet& ds) {
    Leer(tr, QStringLiteral("SELECT * FROM VENTAS_POR_CLASIF_ART(:ALMACENES, :FECHAI, :FECHAF)"), almacenes, desde,
         hasta, ds);
}

QStringList NivelesClasificacion(int niveles) {
    static const char* const kNombres[] = {"Primero", "Segundo", "Tercero", "Cuarto", "Quinto",
                                           "Sexto",   "Septimo", "Octavo",  "Noveno", "Décimo"};
    QStringList s{QStringLiteral("Todos")};
    // Stops at ten, the size of kNombres, however deep the structure is.
    for (int i = 0; i < niveles && i < 10; ++i)
        s << QString::fromUtf8(kNombres[i]);
    return s;
}

QString FiltroNivelClasificacion(const TEstructuraClasificacion& estructura, int nivel) {
    if (nivel <= 0)
        return {};
    // Widths add up: with levels of 2 and 3 digits, level 2 gives 5 underscores, each matching one
    // character.
    int ancho = 0;
    if (nivel > estructura.Niveles()) {
        ancho = 2;
    } else {
        for (int i = 0; i < nivel; ++i)
            ancho += estructura.Digitos()[size_t(i)];
    }
    return QStringLiteral("CODIGO LIKE '%1'").arg(QString(ancho, u'_'));
}
