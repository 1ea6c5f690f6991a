/*
 * Takes one still picture from a camera source and stores it as the customer's photo. Mostrar
 * connects the source and runs the dialog; BtnCapturarClick grabs a frame, saves it in the shared
 * folder, writes the file name into the customer's FOTO and emits FotoTomada, in that order. The
 * source comes from the installed factory or is a TCamaraQt, and the dialog owns it. An instance
 * must be created with new, because closing it, or failing to connect, schedules its own deletion.
 */
#include "till/lists/FrmPsEstCapturarFoto.h"

#include "common/AdquirienteDian.h"
#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "platform/Registro.h"
#include "till/lists/LstClientes.h"
#include "till/login/IngresoCaja.h"
#include "ui_FrmPsEstCapturarFoto.h"

#include <QCamera>
#include <QDir>
#include <QEventLoop>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

// The first video input of the system, previewed in a video widget.
class TCamaraQt : public TFuenteImagen {
public:
    bool Conectar(QWidget* vista) override {
        const QList<QCameraDevice> camaras = QMediaDevices::videoInputs();
        if (camaras.isEmpty())
            return false;
        camara_ = std::make_unique<QCamera>(camaras.first());
        captura_ = std::make_unique<QImageCapture>();
        sesion_.setCamera(camara_.get());
        sesion_.setImageCapture(captura_.get());
        auto* video = new QVideoWidget(vista);
        if (!vista->layout())
            new QVBoxLayout(vista);
        vista->layout()->addWidget(video);
        sesion_.setVideoOutput(video);
        camara_->start();
        return camara_->error() == QCamera::NoError;
    }
    // Turns the asynchronous capture into a plain call: a local event loop runs until a frame, an
    // error or the five second limit ends it. After an error or the limit imagen was never
    // assigned, so the caller gets a null image.
    QImage Capturar() override {
        if (!captura_)
            return {};
        QImage imagen;
        QEventLoop espera;
        QObject::connect(captura_.get(), &QImageCapture::imageCaptured, &espera, [&](int, const QImage& i) {
            imagen = i;
            espera.quit();
        });
        QObject::connect(captura_.get(), &QImageCapture::errorOccurred, &espera, &QEventLoop::quit);
        // A camera that never delivers must not hold the till.
        QTimer::singleShot(5000, &espera, &QEventLoop::quit);
        // A negative id means no capture was started, so waiting would only run into the time
        // limit.
        if (captura_->capture() < 0)
            return {};
        espera.exec();
        return imagen;
    }
    // May run twice, from done() and again from the destructor; the second time the pointers are
    // already null. The session lets go of the camera before the objects it was using are
    // destroyed.
    void Desconectar() override {
        if (camara_)
            camara_->stop();
        sesion_.setCamera(nullptr);
        captura_.reset();
        camara_.reset();
    }

private:
    QMediaCaptureSession sesion_;
    std::unique_ptr<QCamera> camara_;
    std::unique_ptr<QImageCapture> captura_;
};

std::function<std::unique_ptr<TFuenteImagen>()>& Fabrica() {
    static std::function<std::unique_ptr<TFuenteImagen>()> fabrica;
    return fabrica;
}

}  // namespace

void InstalarFuenteImagen(std::function<std::unique_ptr<TFuenteImagen>()> fabrica) { Fabrica() = std::move(fabrica); }

TFrmPsEstCapturarFoto::TFrmPsEstCapturarFoto(datos::TClientDataSet& cliente, QWidget* propietario)
    : QDialog(propietario, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      ui_(std::make_unique<Ui::TFrmPsEstCapturarFoto>()),
      cliente_(cliente) {
    ui_->setupUi(this);
    fuente_ = Fabrica() ? Fabrica()() : std::make_unique<TCamaraQt>();
    connect(ui_->BtnCapturar, &QPushButton::clicked, this, &TFrmPsEstCapturarFoto::BtnCapturarClick);
    connect(ui_->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPsEstCapturarFoto::~TFrmPsEstCapturarFoto() {
    if (fuente_)
        fuente_->Desconectar();
}

void TFrmPsEstCapturarFoto::Mostrar() {
    if (!fuente_->Conectar(ui_->PnlVideo)) {
        MensajeDlg(kMensajeSinCamara, kTituloCaja, mtCustom, mbOK);
        // exec() is not reached here, so done() will not free the dialog and this path must do it.
        deleteLater();
        return;
    }
    servidor_ = plataforma::Registro::Leer(kClaveRegistroCajas, QStringLiteral("Servidor"));
    baseDatosServidor_ = plataforma::Registro::Leer(kClaveRegistroCajas, QStringLiteral("BaseDatosServidor"));
    exec();
}

void TFrmPsEstCapturarFoto::done(int resultado) {
    fuente_->Desconectar();
    QDialog::done(resultado);
    deleteLater();
}

void TFrmPsEstCapturarFoto::BtnCapturarClick() {
    const QImage imagen = fuente_->Capturar();
    // Without a frame the dialog stays open for another try; every later outcome, a failed save
    // included, reaches accept() and closes it.
    if (imagen.isNull()) {
        MensajeDlg(kMensajeSinImagen, kTituloCaja, mtCustom, mbOK);
        return;
    }
    const QString carpeta = CarpetaArchivosCompartidos(servidor_, baseDatosServidor_);
    const QString id = cliente_.FieldByName(QStringLiteral("ID")).AsString();
    if (!QDir(carpeta).exists()) {
        MensajeDlg(QStringLiteral("El directorio ") + carpeta +
                       QStringLiteral(", no existe.\n\nNo es posible almacenar la "
                                      "imagen. Por favor verifique y vuelva a "
                                      "intentarlo."),
                   {}, mtError, mbOK);
    } else if (!IdentificacionParaArchivo(id)) {
        // The file is named after the identification: it must stay in the folder.
        MensajeDlg(kMensajeIdentificacionNoValida, {}, mtError, mbOK);
    } else {
        const QString archivo = QDir(carpeta).filePath(NombreFotoCliente(id));
        if (!imagen.save(archivo, "JPG", 50)) {
            MensajeDlg(QStringLiteral("No se pudo grabar la imagen ") + archivo + u'.', {}, mtError, mbOK);
        } else {
            cliente_.FieldByName(QStringLiteral("FOTO")).SetAsString(NombreFotoCliente(id));
            // The picture is read back from disk, so the customer dialog shows what was stored,
            // after the JPEG compression.
            emit FotoTomada(QImage(archivo));
        }
    }
    accept();
}
