#pragma once
// SetupKit's window: the kind of install ("Clase instalación", "Tipo
// instalación"), then its data page (folder, store or till data, the new
// store's two passwords) and the install itself (actualizacion::Instalar).
// Leaving the till sub-page's store code checks the server's store database
// and, for a networked till, lets the user pick a free till
// (TFrmCajasDisponibles), marked installed at once.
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

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void ClaseCambiada();
    void ActualizarBotones();
    void SalirCodigo(QLineEdit* campo);
    void ComprobarTienda();
    bool EsNumerico(QObject* objeto) const;

    std::unique_ptr<Ui::TFrmInstalacionPOS> ui_;
    QString origen_;
    ElegirCaja elegirCaja_;
    QString tiendaComprobada_;
    bool comprobando_ = false;
    bool instalando_ = false;
};
