#pragma once
// What every query screen of the back office does with its data, without
// widgets: the date range it reads, the list of stores it passes to a
// procedure or an IN (...), and the reading of a query into an in-memory
// data set with the screen's calculated fields.
#include "common/ClientDataSet.h"
#include "platform/Error.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

inline const QString kMensajeFechasConsulta =
    QStringLiteral("La fecha inicial es mayor que la fecha final. Por favor verifique.");

// Whether desde..hasta is a range the screens query (both valid, desde not after hasta).
bool FechasConsultaValidas(const QDate& desde, const QDate& hasta);
// The first and the past-the-last moments of the days desde..hasta: sales
// carry their hour, so the last day ends at the next midnight.
QDateTime InicioDia(const QDate& dia);
QDateTime FinDia(const QDate& dia);

struct TRangoFechas {
    QDate desde;
    QDate hasta;
};
// The first and the last day of a month (1 to 12), through the
// fourteen-period day numbers.
TRangoFechas RangoDelMes(int ano, int mes);

// The store codes of the marked rows of a store check list: for each marked
// index (ascending) the code at that index of codigos. Raises
// plataforma::Error when a code is not a whole number or an index is not one
// of the list's: a code never reaches a statement as text.
QList<int> CodigosMarcados(const QStringList& codigos, const QStringList& marcados);
// "1,3" for the codes 1 and 3; "-1" when there is none (no store matches).
QString ListaCodigos(const QList<int>& codigos);
// "WHERE M.ALMACEN IN (1,3)", with the alias given.
QString ClausulaAlmacenes(const QList<int>& codigos, const QString& alias = QStringLiteral("M"));

// A calculated field of a query's data set.
struct TCampoCalculado {
    QString Nombre;
    datos::TFieldType Tipo = datos::ftString;
    int Tamano = 0;
};

// Runs the query (its parameters already bound) and reads its rows into ds,
// replacing what ds held. The first time ds takes one field per result
// column and then the calculated fields; the display mask mascaraNumeros
// goes to every number held with decimals. The data set's views hear one
// change. Raises the engine's fb::Error (ds is left empty then).
void LeerConsulta(fb::Query& consulta, datos::TClientDataSet& ds, const std::vector<TCampoCalculado>& calculados = {},
                  const QString& mascaraNumeros = QStringLiteral(",0.00"));
// Closes the data set and drops its rows (its fields stay).
void VaciarConsulta(datos::TClientDataSet& ds);
// The display mask onto the named fields the data set has (an empty mask
// changes nothing).
void AplicarMascara(datos::TDataSet& ds, const QStringList& campos, const QString& mascara);
