/*
 * Answers a print request with true, whatever its arguments are.
 */
#include "till/FrmPsEstCaptura.h"

bool TFrmPsEstCaptura::ImprimirDocumento(QChar clase, int electronico, bool soloPdf)
{
    Q_UNUSED(clase);
    Q_UNUSED(electronico);
    Q_UNUSED(soloPdf);
    return true;
}
