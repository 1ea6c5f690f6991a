#pragma once
// The relay's only window: a frameless strip with the status of the one
// request the command line names. It runs that request on its first
// activation and closes, which ends the program.
#include "relay/ServiciosHTTPs.h"

#include <QStringList>
#include <QWidget>

class QLabel;

class TFrmServiciosHTTPs : public QWidget, public TFormaProceso {
    Q_OBJECT

public:
    // argumentos: the command line after the program name, as received.
    explicit TFrmServiciosHTTPs(const QStringList& argumentos, QWidget* parent = nullptr);

    void setEstadoProceso(const QString& pEstado) override;
    void setErrorApp(const QString& pMensaje) override;

    // 0, or kSalidaFallo when the request's call failed.
    int CodigoSalida() const { return FCodigoSalida; }

protected:
    void showEvent(QShowEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    void FormCreate();
    void FormActivate();

    QLabel* PnlDocElectronico = nullptr;
    bool FEjecutar = false;
    QStringList FArgumentos;
    int FCodigoSalida = 0;
};
