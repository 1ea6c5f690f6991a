#pragma once
// TGrupoFormatos: the group "Fecha, tiempo y numeros" of the imports' and
// exports' "Formatos" tab (gbFormat): the date order CbFormatoFecha
// ("MDA" ... "MAD"), the one-character boxes EdtSepFecha "/", EdtSepHora
// ":", EdtDecimal ".", EdtMiles "," and EdtMoneda "$", the checks cbDigAnos
// and cbCerosFecha (both on) and, for the exports, spinCantidad
// "Cantidad de decimales:" (0 to 2 unless the screen allows more, 0). The screens connect their handlers
// to the controls and read the values with Formatos().
#include "backoffice/interchange/Exportacion.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class TGrupoFormatos : public QGroupBox {
    Q_OBJECT
public:
    explicit TGrupoFormatos(QWidget* padre = nullptr);

    // Shows "Cantidad de decimales:" (hidden unless asked for).
    void SetConDecimales(bool v);
    // Its highest value (kMaximoDecimalesExportacion unless set).
    void SetMaximoDecimales(int maximo);

    // The controls' values: a box's first character, none when empty.
    TFormatosExportacion Formatos() const;

    QComboBox* CbFormatoFecha() const { return cbFormatoFecha_; }
    QLineEdit* EdtSepFecha() const { return edtSepFecha_; }
    QLineEdit* EdtSepHora() const { return edtSepHora_; }
    QLineEdit* EdtDecimal() const { return edtDecimal_; }
    QLineEdit* EdtMiles() const { return edtMiles_; }
    QLineEdit* EdtMoneda() const { return edtMoneda_; }
    QCheckBox* CbDigAnos() const { return cbDigAnos_; }
    QCheckBox* CbCerosFecha() const { return cbCerosFecha_; }
    QSpinBox* SpinCantidad() const { return spinCantidad_; }

private:
    QComboBox* cbFormatoFecha_;
    QLineEdit* edtSepFecha_;
    QLineEdit* edtSepHora_;
    QLineEdit* edtDecimal_;
    QLineEdit* edtMiles_;
    QLineEdit* edtMoneda_;
    QCheckBox* cbDigAnos_;
    QCheckBox* cbCerosFecha_;
    QLabel* lblCantidad_;
    QSpinBox* spinCantidad_;
};
