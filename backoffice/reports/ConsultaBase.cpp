/*
 * Supplies the steps the query screens share: checking and widening a date range, turning marked
 * stores into an SQL condition, and loading a query into an in-memory data set. Store marks pass
 * through CodigosMarcados to become integers, then ListaCodigos and ClausulaAlmacenes make them
 * text for a statement. LeerConsulta builds the fields on the first load and only replaces rows
 * after that, so a data set should stay with one statement shape.
 */
#include "backoffice/reports/ConsultaBase.h"

#include "common/FncQuorvi.h"

#include <algorithm>

// An invalid QDate sorts before every valid one, so the comparison alone would accept an empty
// start date.
bool FechasConsultaValidas(const QDate& desde, const QDate& hasta) {
    return desde.isValid() && hasta.isValid() && desde <= hasta;
}

QDateTime InicioDia(const QDate& dia) { return QDateTime(dia, QTime(0, 0)); }
// Meant for a strict "less than": 31 January gives 1 February 00:00, a moment that already belongs
// to the next day.
QDateTime FinDia(const QDate& dia) { return QDateTime(dia.addDays(1), QTime(0, 0)); }

// The month is not checked here, and the casts to 16 bits would turn a negative number into a
// large one.
TRangoFechas RangoDelMes(int ano, int mes) {
    const auto a = quint16(ano), m = quint16(mes);
    return {PeriodoAFecha(CodificarFechaPeriodo(a, m, 1)),
            PeriodoAFecha(CodificarFechaPeriodo(a, m, DiasPeriodo(a, m)))};
}

// With codigos "5", "3", "8" and marks "2", "0" the result is 5, 8: list order, not code order. A
// mark given twice yields its code twice.
QList<int> CodigosMarcados(const QStringList& codigos, const QStringList& marcados) {
    QList<int> indices;
    for (const QString& m : marcados) {
        bool ok = false;
        const int i = m.trimmed().toInt(&ok);
        if (!ok || i < 0 || i >= codigos.size())
            throw plataforma::Error(QStringLiteral("La lista de almacenes no es válida."));
        indices << i;
    }
    std::sort(indices.begin(), indices.end());
    QList<int> salida;
    for (int i : indices) {
        bool ok = false;
        const int codigo = codigos[i].trimmed().toInt(&ok);
        if (!ok)
            throw plataforma::Error(QStringLiteral("El código de almacén \"%1\" no es válido.").arg(codigos[i]));
        salida << codigo;
    }
    return salida;
}

QString ListaCodigos(const QList<int>& codigos) {
    if (codigos.isEmpty())
        return QStringLiteral("-1");
    QStringList partes;
    for (int c : codigos)
        partes << QString::number(c);
    return partes.join(u',');
}

QString ClausulaAlmacenes(const QList<int>& codigos, const QString& alias) {
    return QStringLiteral("WHERE %1.ALMACEN IN (%2)").arg(alias, ListaCodigos(codigos));
}

void VaciarConsulta(datos::TClientDataSet& ds) {
    if (ds.Active())
        ds.Close();
}

void AplicarMascara(datos::TDataSet& ds, const QStringList& campos, const QString& mascara) {
    if (mascara.isEmpty())
        return;
    for (const QString& c : campos)
        if (datos::TField* f = ds.FindField(c))
            f->SetDisplayFormat(mascara);
}

void LeerConsulta(fb::Query& consulta, datos::TClientDataSet& ds, const std::vector<TCampoCalculado>& calculados,
                  const QString& mascaraNumeros) {
    consulta.ExecQuery();
    if (ds.FieldCount() == 0) {
        for (const fb::DescripcionCampo& c : consulta.Columnas()) {
            int tamano = 0;
            const datos::TFieldType tipo = datos::TipoDeColumna(c, tamano);
            // When two result columns share an alias the first one keeps the field, so a statement
            // must rename a column it wants to keep apart.
            if (ds.FindField(c.alias))
                continue;
            datos::TField& f = ds.AddField(c.alias, tipo, tamano);
            if (tipo == datos::ftFloat || tipo == datos::ftCurrency)
                f.SetDisplayFormat(mascaraNumeros);
        }
        // Calculated fields get no display mask here; the caller sets one after the first load.
        for (const TCampoCalculado& c : calculados)
            ds.AddField(c.Nombre, c.Tipo, c.Tamano, datos::fkCalculated);
    }
    ds.DisableControls();
    try {
        if (ds.Active())
            ds.EmptyDataSet();
        else
            ds.CreateDataSet();
        ds.CargarConsulta(consulta);
        ds.First();
    } catch (...) {
        // Drops the rows read before the failure, so a partial result is never shown as a whole
        // one.
        if (ds.Active())
            ds.EmptyDataSet();
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}
