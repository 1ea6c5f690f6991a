#pragma once
// TFrmPsSinCajaAdmin ("Sincronización Caja - Administrador", option 5235):
// a till's day file read over the network from the till's machine and
// synchronised into the store (backoffice/interchange/SincronizacionCaja.h).
// The grid lists the tills (CAJA, HOST/DIRECCIÓN IP, RUTA BASE DE DATOS);
// "Modificar" edits the focused till's host and install folder, "Verificar
// conexión" reads the day file's counters, "Retomar datos" picks an earlier
// day, "Sincronizar" brings today's (or that) day in, its progress on the
// bar. The screen works in a store transaction of its own; with no till it
// says so and closes.
//
// The two synchronisation screens share the grid of tills and the run of one
// day with its progress (AbrirCajas, EnlazarGrillaCajas, SincronizarConAvance).
#include "backoffice/core/TransaccionPantalla.h"
#include "backoffice/interchange/SincronizacionCaja.h"
#include "common/ModeloDataSet.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TGrillaCartilla;

namespace Ui {
class TFrmPsSinCajaAdmin;
}

// The screen's store transaction (made in datos) and its till table, opened
// in code order; null when the screen cannot work: the error shown, or
// sinCajas when the store has no till.
TTablaBD* AbrirCajas(std::unique_ptr<TTransaccionPantalla>& datos, const QString& sinCajas);

// Binds the grid to the till table (its three columns, read only, search by
// typing on the till's name) and keeps the table's row and the grid's
// current one together.
void EnlazarGrillaCajas(TGrillaCartilla* grilla, datos::TModeloDataSet& modelo, TTablaBD& cajas);

// One day of one till into the store (SincronizarDia) with its progress on
// barra and etiqueta: "Sincronizando datos ... Caja " + the till's name
// first, texto(percentage) after each table, kProcesoTerminado at the end;
// the window keeps painting meanwhile. True when the day is in; otherwise
// error holds the message for the user.
bool SincronizarConAvance(fb::Database& dia, TTransaccionPantalla& datos, qint32 caja, const QString& descripcion,
                          const QDate& fecha, const TContadoresCaja& contadores, QProgressBar* barra, QLabel* etiqueta,
                          const std::function<QString(int porcentaje)>& texto, QString& error);

// The pending numbered changes of the till applied to the day file
// (ActualizarArchivoDia), their progress on barra and etiqueta. Raises what
// the update raised.
void ActualizarConAvance(fb::Database& dia, QProgressBar* barra, QLabel* etiqueta);

class TFrmPsSinCajaAdmin : public QWidget {
    Q_OBJECT
public:
    TFrmPsSinCajaAdmin();
    ~TFrmPsSinCajaAdmin() override;

    Ui::TFrmPsSinCajaAdmin& Controles() { return *ui_; }
    TTablaBD& Cajas() { return *cajas_; }
    QAction* MnuModificar() const { return mnuModificar_; }
    QAction* MnuVerificarConexion() const { return mnuVerificar_; }
    // With no till the form is closing itself.
    bool Rechazada() const { return rechazada_; }

    void MnuModificarClick();
    void BtnAceptarClick();
    void BtnCancelarClick();
    void MnuVerificarConexionClick();
    void cxChkRetomarDatosClick();
    void cxButton1Click();
    void Cerrar();

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    // The day of the file: the date box's when "Retomar datos" is ticked.
    QDate DiaArchivo() const;
    fb::Conexion ConexionDia() const;
    void ModoEdicion(bool edicion);

    std::unique_ptr<Ui::TFrmPsSinCajaAdmin> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    TTablaBD* cajas_ = nullptr;
    datos::TModeloDataSet modelo_;
    fb::Database IBDatabase1;
    QAction* mnuModificar_ = nullptr;
    QAction* mnuVerificar_ = nullptr;
    bool rechazada_ = false;
    bool cerrada_ = false;
};
