#pragma once
// The customer's fiscal responsibility codes for e-invoicing, as the picker
// TFrmPsCodeResponsibility (common_forms) lists them: the five codes
// unticked, the rule that "R-99-PN" (No aplica - Otros) never stands with
// another code, and the joined text the customer record keeps.
#include "common/ClientDataSet.h"

inline const QString kNoAplicaResponsabilidad = QStringLiteral("R-99-PN");

// CdsCodeResponsibility (MARCA "S"/"N", CODIGO, DESCRIPCION) opened with
// the five codes in their order, every one unticked.
void LlenarResponsabilidades(datos::TClientDataSet& cds);
// Ticks or unticks the current row and applies the rule: R-99-PN ticked
// unticks every other row; any other code changed unticks R-99-PN, which
// becomes the current row. Unticking R-99-PN changes nothing else.
void MarcarResponsabilidad(datos::TClientDataSet& cds, bool marcada);
// CODIGO of every ticked row, in list order, joined with ";" (empty when
// nothing is ticked).
QString CodigosResponsabilidad(datos::TClientDataSet& cds);
// Whether a stored text is one the picker gives: R-99-PN alone, or one or
// more of the other four codes, each once and in list order, joined by ";"
// ("O-13;O-15" is, "O-15;O-13" is not).
bool ResponsabilidadFiscalValida(const QString& codigos);
