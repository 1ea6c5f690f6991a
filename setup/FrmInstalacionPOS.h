#pragma once
// SetupKit's window: the kind of install ("Clase instalación", "Tipo
// instalación"), then its data page (folder, store or till data, the new
// store's two passwords) and the install itself (actualizacion::Instalar).
// Leaving the till sub-page's store code checks the server's store database
// and, for a networked till, lets the user pick a free till
// (TFrmCajasDisponibles), marked installed at once.
//
// Before installing or updating it looks at the engine (MotorFirebird.h):
// engine 1.5 shows the warning panel and installs nothing, engine 2.5 opens
// the conversion window TFrmActualizacionBds_a_FB302 first; then the engine
// files are placed. On a machine where the back office or a till is already
// installed, the window's first display updates them (ActualizacionPrograma.h)
// without asking.
#include "setup/ActualizacionPrograma.h"
#include "setup/Instalador.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;

namespace Ui {
class TFrmInstalacionPOS;
class TFrmCajasDisponibles;
}  // namespace Ui

// "Cajas disponibles para instalación": Enter or a double click chooses the
// current row, "CANCELAR" cancels.
class TFrmCajasDisponibles : public QDialog {
    Q_OBJECT
public:
    TFrmCajasDisponibles(const std::vector<actualizacion::CajaDisponible>& cajas, QWidget* parent = nullptr);
    ~TFrmCajasDisponibles() override;
    // Code of the chosen till; -1 when cancelled.
    int CajaElegida() const { return elegida_; }
    void Elegir(int fila);

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    std::unique_ptr<Ui::TFrmCajasDisponibles> ui_;
    std::vector<actualizacion::CajaDisponible> cajas_;
    int elegida_ = -1;
};

class TFrmInstalacionPOS : public QWidget {
    Q_OBJECT
public:
    // origen: the setup folder with the packages (SetupKit's folder when empty).
    explicit TFrmInstalacionPOS(const QString& origen = {}, QWidget* parent = nullptr);
    ~TFrmInstalacionPOS() override;

    // What the fields say now (codes padded, trailing separators dropped).
    actualizacion::DatosInstalacion Datos() const;

    // Handlers of the buttons.
    void BtnContinuarClick();  // first page → data page
    void BtnCancelarClick();   // ends the program
    bool BtnInstalarClick();   // the install; true when it ended well
    void BtnVolverClick();     // back to the first page

    // Picks one of the free tills: the code, or -1 for cancel. The window
    // TFrmCajasDisponibles unless a test installs its own.
    using ElegirCaja = std::function<int(const std::vector<actualizacion::CajaDisponible>&)>;
    void FijarElegirCaja(ElegirCaja elegir) { elegirCaja_ = std::move(elegir); }

    // The conversion from engine 2.5 with the engine folder read: true when
    // it ended well. The window TFrmActualizacionBds_a_FB302 unless a test
    // installs its own.
    using ConvertirMotor = std::function<bool(const QString& instancia)>;
    void FijarConvertirMotor(ConvertirMotor convertir) { convertirMotor_ = std::move(convertir); }

    // What the install keys said at start.
    const actualizacion::ProgramasInstalados& Instalados() const { return instalados_; }
    // The engine check and the engine files: false when the install or
    // update must not go on (the window closes, or shows the warning panel).
    bool PrepararMotor(bool servidor);
    // The update of the installed programs (run by the first display): true
    // when every installed program was updated.
    bool ActualizarInstalados();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void ClaseCambiada();
    void ActualizarBotones();
    void SalirCodigo(QLineEdit* campo);
    void ComprobarTienda();
    bool EsNumerico(QObject* objeto) const;

    std::unique_ptr<Ui::TFrmInstalacionPOS> ui_;
    QString origen_;
    void AvisarFuentes();

    ElegirCaja elegirCaja_;
    ConvertirMotor convertirMotor_;
    actualizacion::ProgramasInstalados instalados_;
    bool mostrada_ = false;
    QString tiendaComprobada_;
    bool comprobando_ = false;
    bool instalando_ = false;
};
