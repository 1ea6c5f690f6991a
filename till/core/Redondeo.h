#pragma once
// Rounding of the till's money amounts to whole pesos or coarser, as the
// store chooses for each class of amount. The class letter picks its code in
// TRedondeo (UntPsEstFunciones.h):
//   V line base, D line discount, I VAT, C consumption tax, R ICA
//   withholding, A VAT withholding, F income withholding, T transaction and
//   total discounts, E CREE self-withholding; any other letter: no rounding.
// The codes: 1 none; 2 the nearest unit; 3 the nearest ten (below 10, the
// unit); 4 the nearest 50 of the whole part (below 10, the unit); 5 the
// nearest thousand (below 100, as code 3); 6 the nearest ten thousand (below
// 1000, as code 4). Any other code is 1. Ties go to the even multiple, and
// a negative amount is rounded as its absolute value and keeps its sign.
#include "till/core/UntPsEstFunciones.h"

#include <QChar>

// By the class's code in DatosRedondeo.
double RedondearValor(QChar clase, double valor);
// By the class's code in redondeo.
double RedondearValor(const TRedondeo& redondeo, QChar clase, double valor);

// One rounding mode (the code less 2), 0 to 4, of a value that is not
// negative; any other mode returns the value unchanged.
double RedondearModo(int modo, double valor);
