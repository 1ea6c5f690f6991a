#pragma once
// TcxQvButton: a button that shows one picture while enabled, another while
// disabled and a third while the mouse is over it, optionally with the hand
// cursor. The pictures are copies owned by the button.
#include <QPixmap>
#include <QPushButton>

#include <functional>

namespace datos {

class TcxQvButton : public QPushButton {
    Q_OBJECT
public:
    explicit TcxQvButton(QWidget* padre = nullptr);

    const QPixmap& ImageEnable() const { return imagenActiva_; }
    void SetImageEnable(const QPixmap& imagen);
    const QPixmap& ImageDisable() const { return imagenInactiva_; }
    void SetImageDisable(const QPixmap& imagen);
    const QPixmap& ImageOver() const { return imagenEncima_; }
    void SetImageOver(const QPixmap& imagen);
    bool CursorChange() const { return cambiarCursor_; }
    void SetCursorChange(bool v) { cambiarCursor_ = v; }

    // Enables or disables the button; OnEnabled follows, then the picture of
    // the new state. Qt's setEnabled does the same.
    void SetEnabled(bool v) { setEnabled(v); }
    std::function<void(TcxQvButton&)> OnEnabled;

    // The picture shown now, and how often hovering started.
    const QPixmap& ImagenActual() const { return actual_; }
    bool Encima() const { return encima_; }
    int Seguimientos() const { return seguimientos_; }

protected:
    void enterEvent(QEnterEvent* evento) override;
    void leaveEvent(QEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    void Mostrar(const QPixmap& imagen);

    QPixmap imagenActiva_;
    QPixmap imagenInactiva_;
    QPixmap imagenEncima_;
    QPixmap actual_;
    bool cambiarCursor_ = false;
    bool encima_ = false;
    int seguimientos_ = 0;
};

}  // namespace datos
