#pragma once
// Whole programs under test: an X server of the test's own for the ones that
// show windows, and the processes a test starts, killed when it ends if they
// still run.
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <vector>

namespace prueba {

// The addresses a screen asked the desktop to open, in place of a browser:
// QDesktopServices::setUrlHandler(scheme, &direcciones, "Abrir").
class Direcciones : public QObject {
    Q_OBJECT
public:
    QStringList abiertas;
public slots:
    void Abrir(const QUrl& url) { abiertas << url.toString(); }
};

// The calculator (quorvicalc) replaced in a program folder by a script that
// writes the arguments it got into a file of the test's folder and keeps
// running until this object goes (three minutes at most), so a caller that
// waited for it would still be waiting.
class CalculadoraPrueba {
public:
    // Fails the test when the script cannot be written.
    CalculadoraPrueba(const QString& carpetaPrograma, const QString& carpetaPrueba);
    // Lets the script end.
    ~CalculadoraPrueba();
    CalculadoraPrueba(const CalculadoraPrueba&) = delete;
    CalculadoraPrueba& operator=(const CalculadoraPrueba&) = delete;
    // The arguments of the start, once it wrote them (empty when no start
    // came within kEsperaMaxima).
    QByteArray Argumentos() const;
    // True once the script has ended: a caller back while it is false did
    // not wait for the calculator.
    bool Terminada() const;

private:
    QString llamada_;
};

class ServidorX {
public:
    ServidorX() = default;
    // Stops the server.
    ~ServidorX();
    ServidorX(const ServidorX&) = delete;
    ServidorX& operator=(const ServidorX&) = delete;

    // Starts Xvfb on the first free display with one screen of that geometry
    // ("800x600x24"); false when it cannot (within kEsperaMaxima).
    bool Iniciar(const QString& geometria = QStringLiteral("800x600x24"));
    // ":<display>".
    const QString& Pantalla() const { return pantalla_; }
    // DISPLAY and QT_QPA_PLATFORM=xcb for the programs drawn on it.
    void Preparar(QProcessEnvironment& entorno) const;
    // The lines xwininfo -root prints with the option (-tree, -children).
    QStringList Ventanas(const QString& opcion) const;

private:
    QProcess x_;
    QString pantalla_;
};

class ProcesosPrueba {
public:
    ProcesosPrueba() = default;
    ~ProcesosPrueba();
    ProcesosPrueba(const ProcesosPrueba&) = delete;
    ProcesosPrueba& operator=(const ProcesosPrueba&) = delete;

    // Starts the program with its standard error forwarded; the process
    // stays this object's. Fails the test when it does not start.
    QProcess& Iniciar(const QString& programa, const QStringList& argumentos, const QProcessEnvironment& entorno);

private:
    std::vector<std::unique_ptr<QProcess>> procesos_;
};

// Waits up to kEsperaMaxima until the process has taken SIGTERM and SIGINT
// over (plataforma::InstalarTerminacion blocks them for its own thread): a
// signal sent before that ends it the default way. False when it did not.
bool EsperarTerminacionInstalada(qint64 pid);

// The lines of a UTF-8 text file, empty ones left out; none when it cannot
// be read.
QStringList LineasArchivo(const QString& ruta);

}  // namespace prueba
