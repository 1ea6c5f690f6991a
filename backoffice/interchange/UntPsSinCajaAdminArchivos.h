#pragma once
// TFrmPsSinCajaAdminArchivos ("Sincronización Caja - Administrador "Sin
// red"", option 5236): the day files copied by hand into the back office's
// TSer folder, synchronised into the store. Choosing a till in the grid
// lists its files as a tree of years, months and days ("Fecha de archivos",
// "Total de archivos: "); "Sincronizar" brings every ticked day in, in the
// tree's order: each file is brought up to the till's last change, its
// counters read and its day copied (backoffice/interchange/SincronizacionCaja.h);
// a day that fails is reported and the next one goes on. Then
// "Sicronización terminada." and the screen closes. With no till it says so
// and closes.
#include "backoffice/core/TransaccionPantalla.h"
#include "common/ClientDataSet.h"
#include "common/ModeloDataSet.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class TGrillaCartilla;
class TQvcxDBTreeList;

namespace Ui {
class TFrmPsSinCajaAdminArchivos;
}

class TFrmPsSinCajaAdminArchivos : public QWidget {
    Q_OBJECT
public:
    TFrmPsSinCajaAdminArchivos();
    ~TFrmPsSinCajaAdminArchivos() override;

    Ui::TFrmPsSinCajaAdminArchivos& Controles() { return *ui_; }
    TTablaBD& Cajas() { return *cajas_; }
    datos::TClientDataSet& Dias() { return dias_; }
    // The TSer folder the files are read from.
    const QString& Carpeta() const { return carpeta_; }
    bool Rechazada() const { return rechazada_; }

    void TvCajasFocusedRecordChanged();
    void TvCajasCellClick();
    void BtnSincronizarClick();
    void Cerrar();

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    qint32 CajaActual() const;

    std::unique_ptr<Ui::TFrmPsSinCajaAdminArchivos> ui_;
    std::unique_ptr<TTransaccionPantalla> datos_;
    TTablaBD* cajas_ = nullptr;
    datos::TModeloDataSet modelo_;
    datos::TClientDataSet dias_;
    QString carpeta_;
    bool rechazada_ = false;
    bool cerrada_ = false;
};
