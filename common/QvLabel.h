#pragma once
// TQvLabel: a label that tells when the mouse enters and leaves it (the
// calendar's month and year, and the back office's hover captions), and
// when it is pressed or double-clicked. Each crossing of its border fires
// one event: a second entry without a leave between fires nothing.
#include <QLabel>

#include <functional>

namespace datos {

class TQvLabel : public QLabel {
    Q_OBJECT
public:
    explicit TQvLabel(QWidget* padre = nullptr);
    explicit TQvLabel(const QString& texto, QWidget* padre = nullptr);

    using Evento = std::function<void(TQvLabel&)>;
    Evento OnMouseEnter;
    Evento OnMouseLeave;
    std::function<void(TQvLabel&, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseDown;
    std::function<void(TQvLabel&, Qt::MouseButton)> OnDblClick;

protected:
    void enterEvent(QEnterEvent* evento) override;
    void leaveEvent(QEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;

private:
    bool dentro_ = false;
};

}  // namespace datos
