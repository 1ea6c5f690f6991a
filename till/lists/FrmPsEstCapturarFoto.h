#pragma once
// TFrmPsEstCapturarFoto, "Capturar imagen": the customer's photo taken with
// the till's first camera and stored as FC<identification>.jpg (JPEG,
// quality 50) in the store's shared files folder (CarpetaArchivosCompartidos
// of till/lists/LstClientes.h, from the till key's Servidor and BaseDatosServidor,
// read on every showing); the customer's FOTO takes the file's name. The
// customer dialog creates one per click and shows it with Mostrar().
//
// The camera stands behind TFuenteImagen: Qt Multimedia's first video input
// by default, a fake one in tests (InstalarFuenteImagen).
#include "common/ClientDataSet.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

namespace Ui {
class TFrmPsEstCapturarFoto;
}

class TFuenteImagen {
public:
    virtual ~TFuenteImagen() = default;
    // Connects to the camera and starts its preview inside vista; false
    // when there is no camera or it cannot be opened.
    virtual bool Conectar(QWidget* vista) = 0;
    // One frame; a null image when none could be grabbed.
    virtual QImage Capturar() = 0;
    // Stops the preview and lets the camera go.
    virtual void Desconectar() = 0;
};
// The source every later photo dialog takes; an empty function gives the
// system's first camera back.
void InstalarFuenteImagen(std::function<std::unique_ptr<TFuenteImagen>()> fabrica);

inline const QString kMensajeSinCamara = QStringLiteral("No se pudo hacer conexión con la cámara.");
inline const QString kMensajeSinImagen = QStringLiteral("No se pudo capturar la imagen.");

class TFrmPsEstCapturarFoto : public QDialog {
    Q_OBJECT
public:
    // cliente: the customer dialog's CdsClientes, in insert or edit.
    TFrmPsEstCapturarFoto(datos::TClientDataSet& cliente, QWidget* propietario);
    ~TFrmPsEstCapturarFoto() override;

    // Connects the camera and shows the dialog modally, or says there is
    // no camera; the dialog frees itself once closed.
    void Mostrar();
    void BtnCapturarClick();

signals:
    // The stored picture, for the customer dialog's page.
    void FotoTomada(const QImage& imagen);

protected:
    void done(int resultado) override;

private:
    std::unique_ptr<Ui::TFrmPsEstCapturarFoto> ui_;
    datos::TClientDataSet& cliente_;
    std::unique_ptr<TFuenteImagen> fuente_;
    QString servidor_, baseDatosServidor_;
};
