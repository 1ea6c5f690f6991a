#pragma once
// TFrmPsEstCierraTurno (unit UntPsEstCierraTurno), "  Cierre de Turno": an
// administrator authorises the closing of the cashier's shift, the held
// invoices are settled, the day goes to the store database with the end of
// the shift (CierreTurno.h), then the sales mails. The capture screen creates
// it, sets Obligatorio, EstadoFinal and the login's data (AsignarDatos),
// shows it modally and reads Tag(): 1 the shift is closed. An administrator
// logged in closes at once (timer) without authorisation.
#include "till/core/UntPsEstFunciones.h"
#include "till/shift/CierreTurno.h"

#include <QDialog>

#include <functional>
#include <memory>

class QKeyEvent;
class QTimer;

namespace Ui {
class TFrmPsEstCierraTurno;
}

// The held-invoice form (TFrmPsEstDocEnEspera) in mode "Eliminar" or
// "Reasignar": its Tag. Until that form is installed the closing stops (0).
using TDocEnEspera = std::function<int(const QString& modo)>;
void InstalarDocEnEspera(TDocEnEspera forma);

// The update of the store database (kind 'S') run before the day is sent:
// ActualizarBaseDatos in the program; tests install their own.
using TActualizacionTienda = std::function<bool(QWidget* propietario)>;
void InstalarActualizacionTienda(TActualizacionTienda actualizar);

class TFrmPsEstCierraTurno : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstCierraTurno(QWidget* propietario = nullptr);
    ~TFrmPsEstCierraTurno() override;

    bool Obligatorio = false;
    QChar EstadoFinal = u'C';
    // The login's user, role and shift, and the store's CONTROL_EXISTENCIA.
    void AsignarDatos(const TDatosCierre& datos);
    int Tag() const { return tag_; }

    void FormShow();
    bool FormKeyDown(QKeyEvent* evento);
    bool EdtNombreKeyDown(QKeyEvent* evento);
    bool EdtNombreExit();
    bool EdtClaveKeyDown(QKeyEvent* evento);
    void MemoEnter();
    void AutorizarCierre();
    // False: the closing stops (silently when the user chose so).
    bool ValidarFacturasEnEspera();
    bool CerrarTurno();
    // The folder the sales file is written to (<Programa>/BaseDeDatos).
    QString CarpetaArchivos;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override;

private:
    qint16 Funcion(QKeyEvent* evento) const;
    void Terminar();

    std::unique_ptr<Ui::TFrmPsEstCierraTurno> ui_;
    QTimer* tmr_;
    TDatosCierre datos_;
    int tag_ = 0;
};
