#include "till/ControlesCaja.h"

#include "common/forms/DBCaptura.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

void HabilitarControles(QWidget* contenedor, bool habilitar, bool enfocarGrilla, datos::TDataSet* maestro) {
    datos::TDBCaptura* grilla = nullptr;
    for (QWidget* hijo : contenedor->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* captura = qobject_cast<datos::TDBCaptura*>(hijo);
        if (captura)
            grilla = captura;
        if (captura || qobject_cast<QLineEdit*>(hijo) || qobject_cast<QTextEdit*>(hijo) ||
            qobject_cast<QPlainTextEdit*>(hijo) || qobject_cast<QPushButton*>(hijo))
            hijo->setEnabled(habilitar);
    }
    if (!habilitar)
        return;
    if (maestro)
        maestro->SetAutoCalcFields(false);
    if (enfocarGrilla && grilla) {
        grilla->setFocus();
        grilla->AvanzarCelda(0);
    }
}
