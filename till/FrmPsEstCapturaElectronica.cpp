/*
 * Accepts a call to GenerarRadicarPdf and returns at once, with its nine arguments marked unused
 * and neither document nor screen changed.
 */
#include "till/FrmPsEstCaptura.h"

void TFrmPsEstCaptura::GenerarRadicarPdf(const QString& documento, int fechaPeriodo,
                                         const QString& estandarDian, qint16 soloPdf, int ancho,
                                         int alto, qint16 claseDocumento, int formato, int reservado)
{
    Q_UNUSED(documento);
    Q_UNUSED(fechaPeriodo);
    Q_UNUSED(estandarDian);
    Q_UNUSED(soloPdf);
    Q_UNUSED(ancho);
    Q_UNUSED(alto);
    Q_UNUSED(claseDocumento);
    Q_UNUSED(formato);
    Q_UNUSED(reservado);
}
