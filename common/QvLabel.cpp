/*
 * Passes a label's mouse events on to optional callbacks, after QLabel's own handling, and uses
 * dentro_ to pair each reported entry with one leave.
 */
#include "common/QvLabel.h"

#include <QMouseEvent>

namespace datos {

TQvLabel::TQvLabel(QWidget* padre) : QLabel(padre) {}

TQvLabel::TQvLabel(const QString& texto, QWidget* padre) : QLabel(texto, padre) {}

void TQvLabel::enterEvent(QEnterEvent* evento) {
    QLabel::enterEvent(evento);
    if (dentro_)
        return;
    // Set before the callback runs, so a further enter event arriving during it is not reported
    // again.
    dentro_ = true;
    if (OnMouseEnter)
        OnMouseEnter(*this);
}

void TQvLabel::leaveEvent(QEvent* evento) {
    QLabel::leaveEvent(evento);
    if (!dentro_)
        return;
    dentro_ = false;
    if (OnMouseLeave)
        OnMouseLeave(*this);
}

void TQvLabel::mousePressEvent(QMouseEvent* evento) {
    QLabel::mousePressEvent(evento);
    if (OnMouseDown)
        OnMouseDown(*this, evento->button(), evento->modifiers(), evento->position().toPoint());
}

void TQvLabel::mouseDoubleClickEvent(QMouseEvent* evento) {
    QLabel::mouseDoubleClickEvent(evento);
    if (OnDblClick)
        OnDblClick(*this, evento->button());
}

}  // namespace datos
