#include "printing/Colores.h"

#include <iterator>

namespace impresion {

namespace {

// Windows' default system colours, by index (red, green, blue).
struct Rgb {
    int r, g, b;
};
constexpr Rgb kColoresSistema[] = {
    {200, 200, 200},  //  0 scroll bar
    {0, 0, 0},        //  1 desktop
    {153, 180, 209},  //  2 active caption
    {191, 205, 219},  //  3 inactive caption
    {240, 240, 240},  //  4 menu
    {255, 255, 255},  //  5 window
    {100, 100, 100},  //  6 window frame
    {0, 0, 0},        //  7 menu text
    {0, 0, 0},        //  8 window text
    {0, 0, 0},        //  9 caption text
    {180, 180, 180},  // 10 active border
    {244, 247, 252},  // 11 inactive border
    {171, 171, 171},  // 12 application workspace
    {0, 120, 215},    // 13 highlight
    {255, 255, 255},  // 14 highlight text
    {240, 240, 240},  // 15 button face
    {160, 160, 160},  // 16 button shadow
    {109, 109, 109},  // 17 grey text
    {0, 0, 0},        // 18 button text
    {0, 0, 0},        // 19 inactive caption text
    {255, 255, 255},  // 20 button highlight
    {105, 105, 105},  // 21 3D dark shadow
    {227, 227, 227},  // 22 3D light
    {0, 0, 0},        // 23 tooltip text
    {255, 255, 225},  // 24 tooltip background
    {0, 0, 0},        // 25 (no colour)
    {0, 102, 204},    // 26 hot-tracked item
    {185, 209, 234},  // 27 active caption gradient
    {215, 228, 242},  // 28 inactive caption gradient
    {0, 120, 215},    // 29 menu highlight
    {240, 240, 240},  // 30 menu bar
};

}  // namespace

QColor ColorSistema(int indice) {
    if (indice < 0 || indice >= int(std::size(kColoresSistema)))
        return QColor(0, 0, 0);
    const Rgb& c = kColoresSistema[indice];
    return QColor(c.r, c.g, c.b);
}

QColor ColorDeValor(qint32 valor) {
    if (valor < 0)
        return ColorSistema(valor & 0xFF);
    const quint32 v = quint32(valor);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 ValorDeColor(const QColor& color) {
    const QColor c = color.toRgb();
    return qint32(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
}

}  // namespace impresion
