#pragma once

// The hourglass for the length of a scope (Qt Gui: the user links it).

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

// Sets the wait cursor and puts it back on every way out, or earlier with
// Restaurar (before a message, say); nothing without a graphical application.
class TCursorEspera {
public:
    TCursorEspera() : puesto_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (puesto_)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TCursorEspera() { Restaurar(); }
    TCursorEspera(const TCursorEspera&) = delete;
    TCursorEspera& operator=(const TCursorEspera&) = delete;

    void Restaurar() {
        if (puesto_)
            QGuiApplication::restoreOverrideCursor();
        puesto_ = false;
    }

private:
    bool puesto_;
};
