#pragma once
// The data of the VAT-exemption days without their windows: the limit in
// UVT of each product classification (CLASIFICACION_TOPE_UVT), copied onto
// the products of the classification and of all its sub-levels
// (PRODUCTO.TOPE_UVT), and the exemption days (FECHA_EXENCION_IVA). The
// till's line calculation reads them. Database errors reach the caller,
// which rolls its transaction back.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QString>

inline const QString kConsultaTopesUVT = QStringLiteral(
    "SELECT C.CODIGO, C.DESCRIPCION, CT.CTU_TOPE_UVT TOPE "
    "FROM CLASIFICACION C LEFT JOIN CLASIFICACION_TOPE_UVT CT ON (C.CODIGO = CT.CTU_CLASIFICACION)");
inline const QString kFechaExencionExiste = QStringLiteral("La fecha que intenta crear ya existe en la base de datos.");

// CdsClasifiTopes: CODIGO (text 40, required), DESCRIPCION (text 60) and
// TOPE (small integer; a negative limit is stored as 1), shown in code
// order, filled from kConsultaTopesUVT read in tr.
void CargarTopesUVT(fb::Transaction& tr, datos::TClientDataSet& cds);

// Stores the limits of the rows whose TOPE is above 0: the classification's
// row of CLASIFICACION_TOPE_UVT (made when missing) and the TOPE_UVT of every
// product whose classification starts with the code. Shorter codes go
// first, so a sub-level's own limit wins over its parent's whatever the order
// of the rows. Rows with an empty or 0 limit are left out: their stored
// limits stay. Gives the number of limits stored; the caller commits.
int GuardarTopesUVT(fb::Transaction& tr, const datos::TDataSet& cds);

// Whether FECHA_EXENCION_IVA holds the day.
bool ExisteFechaExencion(fb::Transaction& tr, const QDate& fecha);
