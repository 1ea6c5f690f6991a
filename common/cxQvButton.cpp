/*
 * Swaps a button's icon as it is enabled, disabled or hovered. Mostrar is the one place that sets
 * the icon and records it in actual_; the setters call it only if their picture suits the present
 * state, and the event handlers call it when that state changes.
 */
#include "common/cxQvButton.h"

#include <QEvent>

namespace datos {

TcxQvButton::TcxQvButton(QWidget* padre) : QPushButton(padre) {}

void TcxQvButton::Mostrar(const QPixmap& imagen) {
    actual_ = imagen;
    setIcon(QIcon(imagen));
    // A null picture clears the icon but keeps the last icon size.
    if (!imagen.isNull())
        setIconSize(imagen.size());
}

void TcxQvButton::SetImageEnable(const QPixmap& imagen) {
    imagenActiva_ = imagen.copy();
    if (isEnabled() && !encima_)
        Mostrar(imagenActiva_);
}

void TcxQvButton::SetImageDisable(const QPixmap& imagen) {
    imagenInactiva_ = imagen.copy();
    if (!isEnabled())
        Mostrar(imagenInactiva_);
}

void TcxQvButton::SetImageOver(const QPixmap& imagen) {
    imagenEncima_ = imagen.copy();
    if (encima_)
        Mostrar(imagenEncima_);
}

void TcxQvButton::enterEvent(QEnterEvent* evento) {
    QPushButton::enterEvent(evento);
    if (encima_)
        return;
    // Qt tells the leave however fast the mouse goes, so there is no
    // tracking to start beyond this.
    ++seguimientos_;
    Mostrar(imagenEncima_);
    repaint();
    if (cambiarCursor_)
        setCursor(Qt::PointingHandCursor);
    encima_ = true;
}

void TcxQvButton::leaveEvent(QEvent* evento) {
    QPushButton::leaveEvent(evento);
    if (!encima_)
        return;
    Mostrar(imagenActiva_);
    update();
    if (cambiarCursor_)
        unsetCursor();
    encima_ = false;
}

void TcxQvButton::changeEvent(QEvent* evento) {
    QPushButton::changeEvent(evento);
    if (evento->type() != QEvent::EnabledChange)
        return;
    // The callback runs before the icon changes, so a picture it replaces is already the one shown
    // below.
    if (OnEnabled)
        OnEnabled(*this);
    Mostrar(isEnabled() ? imagenActiva_ : imagenInactiva_);
}

}  // namespace datos
