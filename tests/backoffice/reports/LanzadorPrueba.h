#pragma once
// The report launcher driven as a user does in the report tests.
#include "backoffice/reports/UntPsReportes.h"
#include "tests/backoffice/core/MarcoPrueba.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace prueba {

// "Aceptar" with the output set to a PDF file at ruta.
inline void AceptarEnPdf(TFrmPsReportes* lanzador, const QString& ruta) {
    H<QComboBox>(lanzador, "cxCbImpresoras")->setCurrentIndex(1);
    H<QLineEdit>(lanzador, "cxEdtRutaArchivo")->setText(ruta);
    lanzador->SetTipoArchivo(1);
    H<QPushButton>(lanzador, "BtnAceptar")->click();
    Esperar();
}

}  // namespace prueba
