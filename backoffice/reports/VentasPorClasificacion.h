#pragma once
// The data of "Incremento y rentabilidad" without widgets: the product sales
// of the marked stores by classification (VENTAS_POR_CLASIF) or by product
// (VENTAS_POR_CLASIF_ART) with cost, gross margin, profitability and
// increase, the names of the classification levels the screen offers and
// the filter that keeps one level's codes.
#include "backoffice/catalogs/Clasificaciones.h"
#include "backoffice/reports/ConsultaBase.h"

// The stores reach the procedures as one text of their codes joined with
// "," (ListaCodigos: "-1" when none is marked), the dates as whole days.
// Make ds anew with the procedure's columns (amounts ",0.00", the
// percentages ",0.00;-,0.00"). Raise fb::Error.
void LeerVentasPorClasificacion(fb::Transaction& tr, const QString& almacenes, const QDate& desde, const QDate& hasta,
                                datos::TClientDataSet& ds);
void LeerVentasPorArticulo(fb::Transaction& tr, const QString& almacenes, const QDate& desde, const QDate& hasta,
                           datos::TClientDataSet& ds);
// "Todos", then "Primero" ... "Décimo" up to the structure's levels.
QStringList NivelesClasificacion(int niveles);
// The filter of the codes of exactly level nivel's width ("CODIGO LIKE
// '____'" for level 2 of a 2-2 structure; 2 digits when the structure has no
// such level); empty for level 0 ("Todos").
QString FiltroNivelClasificacion(const TEstructuraClasificacion& estructura, int nivel);
