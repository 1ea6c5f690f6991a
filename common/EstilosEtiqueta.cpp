/*
 * Gives dialog labels a common font and colour and, for the Aceptar and Cancelar styles, a second
 * colour while the mouse is over them. The public functions go through Estilo, which sets font and
 * palette and, when it gets a hover colour, installs an Encima event filter. That filter recolours
 * the label on Enter and goes back to kNormal on Leave.
 */
#include "common/EstilosEtiqueta.h"

#include <QEvent>
#include <QLabel>

namespace datos {

namespace {

const QColor kNormal(86, 87, 87);

void Colorear(QLabel* etiqueta, const QColor& color) {
    QPalette p = etiqueta->palette();
    p.setColor(QPalette::WindowText, color);
    etiqueta->setPalette(p);
}

// Colours the label that raised the hover, on behalf of its owner.
class Encima : public QObject {
public:
    Encima(QObject* dueno, const QColor& color) : QObject(dueno), color_(color) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (auto* l = qobject_cast<QLabel*>(objeto)) {
            if (evento->type() == QEvent::Enter)
                Colorear(l, color_);
            else if (evento->type() == QEvent::Leave)
                Colorear(l, kNormal);
        }
        // False passes the event on, so the label still handles it itself.
        return false;
    }

private:
    QColor color_;
};

void Estilo(QObject* dueno, QLabel* etiqueta, const QColor* encima) {
    QFont f = etiqueta->font();
    f.setFamily(QStringLiteral("Roboto Light"));
    f.setPointSize(16);
    etiqueta->setFont(f);
    Colorear(etiqueta, kNormal);
    // Without a dueno the label becomes the filter's parent, so the filter is deleted with it.
    if (encima)
        etiqueta->installEventFilter(new Encima(dueno ? dueno : etiqueta, *encima));
}

}  // namespace

void EstiloEtiquetaAceptar(QObject* dueno, QLabel* etiqueta) {
    const QColor c(84, 150, 127);
    Estilo(dueno, etiqueta, &c);
}

void EstiloEtiquetaCancelar(QObject* dueno, QLabel* etiqueta) {
    const QColor c(229, 0, 126);
    Estilo(dueno, etiqueta, &c);
}

void EstiloEtiqueta(QObject* dueno, QLabel* etiqueta) { Estilo(dueno, etiqueta, nullptr); }

void EstiloEtiquetaTitulo(QObject* dueno, QLabel* etiqueta) {
    Estilo(dueno, etiqueta, nullptr);
    // Must follow Estilo, which has just set kNormal.
    Colorear(etiqueta, QColor(84, 150, 127));
}

}  // namespace datos
