#pragma once
// The application object of the suite's programs with windows. An error that
// escapes an event handler would reach Qt's event loop, which prints one line
// and ends the program with no word to the user; here it is caught where the
// event is delivered, written to standard error, shown in a box and the event
// dropped, and the program goes on.
#include <QApplication>

class TAplicacionQuorvi : public QApplication {
public:
    TAplicacionQuorvi(int& argc, char** argv);

    // Delivers the event; false when its handler raised (the event is dropped).
    bool notify(QObject* receptor, QEvent* evento) override;
};

// The text of the box that reports an error no handler caught.
QString TextoErrorInesperado(const QString& detalle);

// Writes the error to standard error and shows its box (error, Aceptar); a
// second error while that box is open is only written, so that a window that
// raises each time it is painted does not stack boxes.
void InformarErrorInesperado(const QString& detalle, const QObject* receptor = nullptr);
