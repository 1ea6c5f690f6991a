#pragma once
// TFrmPsEstMensajes: the capture screen's notice box, a read-only rich
// text with "  Aceptar  ", created once by the screen and hidden between
// uses.
#include <QDialog>

#include <memory>

namespace Ui {
class TFrmPsEstMensajes;
}

class TFrmPsEstMensajes : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPsEstMensajes(QWidget* padre = nullptr);
    ~TFrmPsEstMensajes() override;
    void FijarTexto(const QString& texto);
    QString Texto() const;

private:
    std::unique_ptr<Ui::TFrmPsEstMensajes> ui_;
};
