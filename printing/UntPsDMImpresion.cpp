#include "printing/UntPsDMImpresion.h"

TDMImpresion* DMImpresion = nullptr;

TDMImpresion::TDMImpresion(QObject* propietario) : QObject(propietario) {}

TDMImpresion::~TDMImpresion() {
    if (DMImpresion == this)
        DMImpresion = nullptr;
}
