/*
 * Turns a product's code into a barcode painted with QPainter, leaving the encoding to libzint. A
 * table pairs each stored type name with a libzint symbology, and the lookups by name read that
 * table. Checking and drawing both go through Codificar, so a code is judged by the same encoder
 * that later draws it. Codificar hands back an owned symbol whose vector lists the bars and texts,
 * and the drawing scales those into the frame before the symbol is freed.
 */
#include "printing/CodigoBarras.h"

#include <QFont>
#include <QPainter>

#include <memory>

#include <zint.h>

namespace impresion {

namespace {

struct TSimbologia {
    const char* nombre;
    int zint;
};

// In the order of the type numbers.
const TSimbologia kSimbologias[] = {
    {"bcCode_2_5_interleaved", BARCODE_C25INTER},
    {"bcCode_2_5_industrial", BARCODE_C25IND},
    {"bcCode_2_5_matrix", BARCODE_C25STANDARD},
    {"bcCode39", BARCODE_CODE39},
    {"bcCode39Extended", BARCODE_EXCODE39},
    {"bcCode128A", BARCODE_CODE128},
    {"bcCode128B", BARCODE_CODE128B},
    {"bcCode128C", BARCODE_CODE128},
    {"bcCode93", BARCODE_CODE93},
    {"bcCode93Extended", BARCODE_CODE93},
    {"bcCodeMSI", BARCODE_MSI_PLESSEY},
    {"bcCodePostNet", BARCODE_POSTNET},
    {"bcCodeCodabar", BARCODE_CODABAR},
    {"bcCodeEAN8", BARCODE_EANX},
    {"bcCodeEAN13", BARCODE_EANX},
    {"bcCodeUPC_A", BARCODE_UPCA},
    {"bcCodeUPC_E0", BARCODE_UPCE},
    {"bcCodeUPC_E1", BARCODE_UPCE},
    {"bcCodeUPC_Supp2", BARCODE_EANX},
    {"bcCodeUPC_Supp5", BARCODE_EANX},
    {"bcCodeEAN128A", BARCODE_GS1_128},
    {"bcCodeEAN128B", BARCODE_GS1_128},
    {"bcCodeEAN128C", BARCODE_GS1_128},
};

// Frees the symbol through libzint, which also releases the vector lists hanging from it. Pointers
// into those lists are valid just while the TSimbolo lives.
struct TBorrarSimbolo {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using TSimbolo = std::unique_ptr<zint_symbol, TBorrarSimbolo>;

// The code encoded and laid out as vectors; null (and the reason) when
// libzint refuses it.
TSimbolo Codificar(const QString& codigo, int simbologia, bool conTexto, QString* error) {
    TSimbolo s(ZBarcode_Create());
    if (!s) {
        if (error)
            *error = QStringLiteral("sin memoria");
        return nullptr;
    }
    s->symbology = simbologia;
    s->show_hrt = conTexto ? 1 : 0;
    // Height in libzint's own units. The drawing stretches the symbol to its frame, so this sets
    // the proportion of bars to text, not a printed size.
    s->height = 40;
    if (simbologia == BARCODE_GS1_128)
        s->input_mode = GS1_MODE | GS1PARENS_MODE;
    const QByteArray datos = codigo.toLatin1();
    // An empty code skips the encoder and takes an error value, so the test below stops before
    // asking for vectors. Results under ZINT_ERROR are warnings, and the code is accepted with
    // them.
    const int r = codigo.isEmpty() ? ZINT_ERROR_INVALID_DATA
                                   : ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(datos.constData()),
                                                     int(datos.size()));
    if (r >= ZINT_ERROR || ZBarcode_Buffer_Vector(s.get(), 0) >= ZINT_ERROR || !s->vector) {
        if (error)
            *error = codigo.isEmpty() ? QStringLiteral("el código está vacío") : QString::fromLatin1(s->errtxt);
        return nullptr;
    }
    return s;
}

}  // namespace

const QStringList& NombresTipoBarras() {
    static const QStringList nombres = [] {
        QStringList n;
        for (const TSimbologia& s : kSimbologias)
            n << QLatin1String(s.nombre);
        return n;
    }();
    return nombres;
}

// Exact, case-sensitive search. Several names share one symbology (EAN-8, EAN-13 and the two
// supplements give BARCODE_EANX), so the result cannot be turned back into the stored name.
int TipoBarras(const QString& nombre) {
    for (const TSimbologia& s : kSimbologias)
        if (nombre == QLatin1String(s.nombre))
            return s.zint;
    return BARCODE_EANX;
}

QString NombreSimbologia(int simbologia) {
    switch (simbologia) {
    case BARCODE_C25INTER: return QStringLiteral("2 de 5 intercalado");
    case BARCODE_C25IND: return QStringLiteral("2 de 5 industrial");
    case BARCODE_C25STANDARD: return QStringLiteral("2 de 5 matriz");
    case BARCODE_CODE39: return QStringLiteral("Code 39");
    case BARCODE_EXCODE39: return QStringLiteral("Code 39 extendido");
    case BARCODE_CODE128:
    case BARCODE_CODE128B: return QStringLiteral("Code 128");
    case BARCODE_CODE93: return QStringLiteral("Code 93");
    case BARCODE_MSI_PLESSEY: return QStringLiteral("MSI");
    case BARCODE_POSTNET: return QStringLiteral("PostNet");
    case BARCODE_CODABAR: return QStringLiteral("Codabar");
    case BARCODE_UPCA: return QStringLiteral("UPC-A");
    case BARCODE_UPCE: return QStringLiteral("UPC-E");
    case BARCODE_GS1_128: return QStringLiteral("EAN-128");
    default: return QStringLiteral("EAN-13");
    }
}

bool CodigoBarrasValido(const QString& codigo, int simbologia, QString* error) {
    return Codificar(codigo, simbologia, false, error) != nullptr;
}

bool DibujarCodigoBarras(QPainter& pintor, const QRectF& marco, const QString& codigo, int simbologia, bool conTexto) {
    const TSimbolo s = Codificar(codigo, simbologia, conTexto, nullptr);
    if (!s || s->vector->width <= 0 || s->vector->height <= 0)
        return false;
    // Each axis has its own scale, so the symbol fills the frame without keeping its proportions:
    // 100 units across a frame 250 wide give ex = 2.5.
    const double ex = marco.width() / s->vector->width, ey = marco.height() / s->vector->height;
    pintor.save();
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::black);
    for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            pintor.drawRect(QRectF(marco.left() + r->x * ex, marco.top() + r->y * ey, r->width * ex, r->height * ey));
    pintor.setPen(Qt::black);
    for (const zint_vector_string* t = s->vector->strings; t; t = t->next) {
        QFont f(QStringLiteral("Arial"));
        // Qt rejects a pixel size of zero or less, hence the floor of 1 in a very low frame.
        f.setPixelSize(qMax(1, int(t->fsize * ey)));
        pintor.setFont(f);
        const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(t->text), t->length);
        const double x = marco.left() + t->x * ex, y = marco.top() + t->y * ey;
        const double ancho = pintor.fontMetrics().horizontalAdvance(texto);
        // halign 1 starts the text at x, 2 ends it there and any other value centres it. With x =
        // 100 and a text 40 wide, the left edge is 100, 60 or 80.
        const double izquierda = t->halign == 1 ? x : t->halign == 2 ? x - ancho : x - ancho / 2;
        pintor.drawText(QPointF(izquierda, y), texto);
    }
    pintor.restore();
    return true;
}

}  // namespace impresion
