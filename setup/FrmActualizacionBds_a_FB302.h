#pragma once
// "Conversión de bases de datos a Firebird 3.0": the window the installer
// opens on a machine with engine 2.5. Its first page warns and asks; on
// "Continuar" it lists the other products' databases beside the installer's
// and runs the four steps of actualizacion::TConversionMotor, marking each
// step and each database's state as it goes. It closes with Accepted only
// when every step ran; "Cancelar", a failed backup or a failed engine step
// close it with Rejected.
#include "setup/ConversionMotor.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TFrmActualizacionBds_a_FB302;
}

class TFrmActualizacionBds_a_FB302 : public QDialog {
    Q_OBJECT
public:
    // origen: the setup folder; instanciaAnterior: the 2.5 engine's folder.
    TFrmActualizacionBds_a_FB302(const QString& origen, const QString& instanciaAnterior, QWidget* parent = nullptr);
    ~TFrmActualizacionBds_a_FB302() override;

    actualizacion::TConversionMotor& Conversion() { return conversion_; }

    // "Continuar": the other products' rows, then the list page, whose
    // display runs the steps (EjecutarPasos, queued).
    void BtnContinuarClick();
    // The steps and the security; closes the window. True when accepted.
    bool EjecutarPasos();
    bool PasoHecho(int paso) const;  // 1..4
    bool Terminado() const { return terminado_; }

private:
    void MostrarLista();
    void MarcarPaso(int paso);
    void Terminar(bool aceptado);

    std::unique_ptr<Ui::TFrmActualizacionBds_a_FB302> ui_;
    actualizacion::TConversionMotor conversion_;
    bool pasos_[4] = {false, false, false, false};
    bool terminado_ = false;
};
