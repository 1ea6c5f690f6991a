#pragma once
// The expense concepts of the income statement without widgets: the tree of
// MAYOR_CONCEPTOS under its three fixed concepts (1 "Gastos Operacionales",
// 2 "Gastos de Personal" and 3 "Gastos Generales" under it) and their
// monthly values in DETALLE_CONCEPTOS, kept on the last day of each month.
// Every routine works in the caller's transaction, which the screen commits,
// and raises fb::Error with the engine's message.
#include "backoffice/core/RutinasCartilla.h"
#include "backoffice/reports/ConsultaBase.h"
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QDate>

inline constexpr int kConceptoGastosOperacionales = 1;
inline constexpr int kConceptoGastosPersonal = 2;
inline constexpr int kConceptoGastosGenerales = 3;

inline const QString kPreguntaEliminarConcepto = QStringLiteral(
    "¿Esta seguro que desea eliminar el concepto?.\rRecuerde que tambien se borraran los valores asociados al "
    "concepto.");

// 1, 2 and 3 can be neither deleted nor valued.
bool EsConceptoFijo(int codigo);
// The three fixed rows when MAYOR_CONCEPTOS has none; whether they were written.
bool AsegurarConceptosFijos(fb::Transaction& tr);
// Deletes the concept's values, then the concept. Raises plataforma::Error
// for a fixed concept.
void EliminarConcepto(fb::Transaction& tr, int codigo);

// The day the values of a month are kept on: its last one.
QDate FechaValoresConceptos(int ano, int mes);
// Every concept but the fixed ones with its value of fecha (0 when it has
// none), in code order: MAC_CODIGO, MAC_DESCRIPCION, DEC_VALOR, and
// DEC_LEIDO (the value as read). Makes ds anew.
void LeerValoresConceptos(fb::Transaction& tr, const QDate& fecha, datos::TClientDataSet& ds);
// Writes on fecha each value that differs from the one read, a 0 too (so a
// value typed by mistake can be cleared); a value not changed is not
// written. Raises plataforma::Error, writing nothing, when a value is below
// 0 or a concept is fixed. Gives the values written.
int GrabarValoresConceptos(fb::Transaction& tr, const QDate& fecha, datos::TClientDataSet& ds);
