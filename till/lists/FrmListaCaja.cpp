/*
 * Gives the till's function codes the first turn at the keys of a list. Presses arrive through the
 * event filter, the grid's OnTecla or keyPressEvent, and all three end in Tecla, which asks the
 * derived list's EjecutarFuncion.
 */
#include "till/lists/FrmListaCaja.h"

#include "common/DBLista.h"
#include "till/core/ControlesCaja.h"

#include <QKeyEvent>

datos::TColumna ColumnaLista(const char* campo, const char* titulo, int ancho, bool visible) {
    datos::TColumna c;
    c.FieldName = QString::fromLatin1(campo);
    c.Titulo = QString::fromUtf8(titulo);
    c.Ancho = ancho;
    c.ReadOnly = true;
    c.Visible = visible;
    return c;
}

datos::TColumna ColumnaEditable(const char* campo, const char* titulo, int ancho) {
    datos::TColumna c = ColumnaLista(campo, titulo, ancho);
    c.ReadOnly = false;
    return c;
}

TFrmListaCaja::TFrmListaCaja(QWidget* padre, bool encima)
    : QDialog(padre, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         (encima ? Qt::WindowStaysOnTopHint : Qt::WindowFlags())) {
    setModal(true);
}

void TFrmListaCaja::PrevisualizarTeclas(datos::TDBLista* grilla) {
    // Finds only controls that already exist, so call it after the form is built. The grid is left
    // out because OnTecla hands over its keys.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != grilla && w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
    grilla->OnTecla = [this](QKeyEvent* evento) { return Tecla(evento); };
}

bool TFrmListaCaja::Tecla(QKeyEvent* evento) {
    const qint16 funcion = FuncionTeclaCaja(evento);
    // Code 0 means no function and never reaches EjecutarFuncion.
    return funcion != 0 && EjecutarFuncion(funcion);
}

bool TFrmListaCaja::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && Tecla(static_cast<QKeyEvent*>(evento)))
        return true;
    return QDialog::eventFilter(objeto, evento);
}

void TFrmListaCaja::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        // Accepted even when unused: QDialog would close on Esc and press the default button on
        // Enter.
        if (!Tecla(evento))
            evento->accept();
        return;
    }
    if (!Tecla(evento))
        QDialog::keyPressEvent(evento);
}
