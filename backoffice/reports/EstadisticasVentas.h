#pragma once
// The sales statistics pivots without widgets: one row per figure (a
// criterion), one column per group or per period, then the total and the
// average of the columns.
//   - "Estadísticas de ventas por caja": the 21 figures of one store's
//     invoices of a date range by shift, till or cashier, read in one
//     statement (LeerEstadisticasPorCaja).
//   - "Estadísticas de ventas por almacén": the 15 figures of the store's
//     invoices of each chosen day, week, fortnight, month or year
//     (LeerEstadisticasPorAlmacen), and the texts of the chosen periods as
//     the screen lists them ("dd/mmm/yyyy", "<start> a <end>", "Enero de
//     2024") read back into their dates.
#include "backoffice/reports/ConsultaBase.h"
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

inline const QString kMensajeSinFechasEstadistica = QStringLiteral("Debe seleccionar una o mas fechas para consultar");
inline const QString kMensajeRangoRepetido = QStringLiteral("Este rango ya existe");

// The tree node that groups the per-till pivot: its number is the node's.
enum class TCriterioEstadistica { Turno = 0, Caja = 1, Cajero = 2 };

// The criteria of each pivot, in display order (21 and 15).
const QStringList& CriteriosPorCaja();
const QStringList& CriteriosPorAlmacen();

// One group of the per-till pivot: its code, the name its column takes, the
// second name (the cashier's surnames; a blank otherwise) and one value per
// criterion of CriteriosPorCaja.
struct TGrupoEstadistica {
    qint64 codigo = 0;
    QString nombre;
    QString nombre2;
    std::vector<double> valores;
};

// The groups of the store's invoices dated desde..hasta (whole days) that
// have their shift-log row, in code order. The shift-log figures (working
// and suspension minutes, suspensions) add each shift-log row of the group
// once, however many invoices it has; the returned-items share compares the
// group's returned items of the range in any store with those of every
// invoice. Raises fb::Error.
std::vector<TGrupoEstadistica> LeerEstadisticasPorCaja(fb::Transaction& tr, TCriterioEstadistica criterio, int almacen,
                                                       const QDate& desde, const QDate& hasta);
// The 15 values of CriteriosPorAlmacen over the store's invoices dated
// desde..hasta (whole days); 0 where there is nothing. Raises fb::Error.
std::vector<double> LeerEstadisticasPorAlmacen(fb::Transaction& tr, int almacen, const QDate& desde,
                                               const QDate& hasta);

// A column of a pivot: its field, its caption and one value per criterion.
struct TColumnaPivote {
    QString campo;
    QString titulo;
    std::vector<double> valores;
};

// Where TOTAL and PROMEDIO stand after the columns.
enum class TOrdenTotales { PromedioTotal, TotalPromedio };

// Makes cds anew: CRITERIO (text, 100), one floating field per column with
// its caption, TOTAL and PROMEDIO in that order; one row per criterion with
// TOTAL the sum of its columns and PROMEDIO that sum over the number of
// columns (0 without columns). Every number shows ",0.00".
void ArmarPivote(datos::TClientDataSet& cds, const QStringList& criterios, const std::vector<TColumnaPivote>& columnas,
                 TOrdenTotales orden);

// ---- The chosen periods ----------------------------------------------------------------------

// The options of "Estadísticas de ventas por almacén", in the radio group's order.
enum class TPeriodoEstadistica { Dias = 0, Semanas, Quincenas, Meses, Anos };

// "dd/mmm/yyyy" through the formatter ("05/MAR/2024").
QString TextoFechaLista(const QDate& fecha);
// The day from the first two characters, the month from the three letters
// after the first "/" ("ENE" ... "DIC" in any case; any other reads as
// January), the year after the second "/". Invalid for a text that holds
// no such date.
QDate LeerFechaLista(const QString& texto);
// "<desde> a <hasta>" with both as TextoFechaLista.
QString TextoRango(const QDate& desde, const QDate& hasta);
// The week from Sunday to Saturday that holds the day.
TRangoFechas SemanaDe(const QDate& dia);
// "Enero de 2024".
QString TextoMes(int ano, int mes);
// The month's name as the period tree shows it ("Enero" ... "Diciembre").
QString NombreMes(int mes);
// The dates an entry of the list stands for: its day, the two dates on
// either side of " a ", or the first and last day of the named month.
TRangoFechas FechasDeEntrada(TPeriodoEstadistica periodo, const QString& texto);
// The caption of an entry's column: a day as "ddd,dd mmm yyyy", any other
// entry its own text.
QString TituloDeEntrada(TPeriodoEstadistica periodo, const QString& texto);

// The period tree (CODIGO 1, 2, 3 ... in insertion order, PADRE -1 for a
// year, TEXTO, FECHAINICIO, FECHAFINAL) from year desde to year hasta: each
// year; under it, for fortnights and months, its twelve months; under each
// month, for fortnights, "Quincena 1" (days 1 to 15) and "Quincena 2" (16
// to the last day). Makes ds anew.
void ArmarArbolPeriodos(datos::TClientDataSet& ds, TPeriodoEstadistica periodo, int desde, int hasta);
// The list entry of a ticked leaf of the tree: the month's name, " de " and
// the year for a month, "<start> a <end>" otherwise.
QString EntradaDeNodo(TPeriodoEstadistica periodo, const QString& texto, const QDate& inicio, const QDate& fin);
// The year of the latest invoice; 0 when there is none. Raises fb::Error.
int AnoUltimaVenta(fb::Transaction& tr);
