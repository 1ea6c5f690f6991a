/*
 * Supplies a fixed five-page text and draws it into a paged document, with helpers that reduce
 * extracted text and rendered images to values a test can compare. DibujarPaginas indexes the text
 * by page, so n must not exceed 5.
 */
#include "tests/printing/DocumentoPrueba.h"

#include <QPainter>

namespace prueba {

const std::vector<QStringList>& TextosDocumento() {
    static const std::vector<QStringList> textos = {
        {QStringLiteral("FACTURA DE VENTA 1"), QStringLiteral("Subtotal"), QStringLiteral("TOTAL A PAGAR")},
        {QStringLiteral("Página dos"), QStringLiteral("Hola"), QStringLiteral("mundo")},
        {QStringLiteral("Tercera hoja"), QStringLiteral("Gracias por su compra")},
        {QStringLiteral("Cuarta")},
        {QStringLiteral("Quinta y última")},
    };
    return textos;
}

void DibujarPaginas(impresion::TDocumentoPaginas& documento, int n) {
    for (int i = 0; i < n; ++i) {
        // The first page is already open, so only later pages are requested.
        if (i > 0)
            documento.NuevaPagina();
        QPainter* p = documento.LienzoPagina(i + 1);
        if (!p)
            return;
        int y = 300;
        for (const QString& t : TextosDocumento()[size_t(i)]) {
            // Drawn beside "Hola" to put two texts on one line: y is 800 by then, and 800 - 250 =
            // 550 is the height of "Hola".
            if (t == QStringLiteral("mundo"))
                p->drawText(QPointF(900, y - 250), t);
            else
                p->drawText(QPointF(200, y), t);
            y += 250;
        }
        p->drawRect(QRect(QPoint(20, 20), documento.Medidas().pagina - QSize(40, 40)));
    }
}

QStringList Textos(const std::vector<impresion::TTextoPagina>& textos) {
    QStringList l;
    for (const impresion::TTextoPagina& t : textos)
        l << t.texto;
    return l;
}

int PixelesRojos(const QImage& imagen) {
    int n = 0;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            const QColor c = imagen.pixelColor(x, y);
            // The comparison adds 1 or 0; the margins let softened edges count as red.
            n += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    return n;
}

}  // namespace prueba
