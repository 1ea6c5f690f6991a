// Time of the layout renderer against a bare painter: 200 invoices of 40
// lines printed through ImprimirFormato with the distributor invoice layout
// (1004), each to a PDF of its own (no printer: the renderer's QPdfWriter),
// beside the same texts, lines and filled rectangles drawn at the same
// places with a bare QPainter on a QPdfWriter (recorded from one rendering).
//   bench_impresor STORE [INVOICES [LINES]]
// STORE is a store database with the shipped layouts (a copy of the test
// store, build/testbases/*/QVADPS01.PJQ); it is only read. The PDFs go to a
// temporary folder, taken away at the end.
#include "database/UntQuorvi_FB_Utilidades.h"
#include "platform/Firebird.h"
#include "printing/Impresora.h"
#include "printing/UntImpresorFormas.h"
#include "printing/UntPsDMImpresion.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextItem>

#include <chrono>
#include <cstdio>
#include <variant>

using Reloj = std::chrono::steady_clock;

namespace {

// Shared by the recording device and the bare QPdfWriter. Coordinates recorded at this resolution
// are replayed unscaled, so changing it in only one place would shift and resize the bare pages.
constexpr int kPuntos = 600;
const QSize kPagina(4900, 6400);  // letter's printable area at 600 dpi

double Segundos(Reloj::time_point desde) { return std::chrono::duration<double>(Reloj::now() - desde).count(); }

// Each text carries its own font and color, so the replay can set both without tracking the
// painter state of the recording.
struct Texto {
    QFont fuente;
    QColor color;
    QPointF punto;
    QString texto;
};
// Only the width of the pen is kept; the replay draws every line in black.
struct Linea {
    QLineF linea;
    qreal grosor;
};
struct Relleno {
    QRectF rect;
    QBrush brocha;
};
using Operacion = std::variant<Texto, Linea, Relleno>;
using Pagina = std::vector<Operacion>;

// A device that keeps what is drawn on it.
class Grabadora : public QPaintEngine {
public:
    // With AllFeatures, QPainter emulates nothing and passes primitives on in the caller's
    // coordinates. The page list is held by reference: it must outlive the engine and hold at
    // least one page before anything is drawn, since the draw methods append to back().
    explicit Grabadora(std::vector<Pagina>& paginas) : QPaintEngine(AllFeatures), paginas_(paginas) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Draw calls carry no pen or brush, and Qt announces only what changed, so the last value of
    // each is kept here for the operations that follow.
    void updateState(const QPaintEngineState& estado) override {
        if (estado.state() & DirtyPen)
            pluma_ = estado.pen();
        if (estado.state() & DirtyBrush)
            brocha_ = estado.brush();
    }
    // Pixmaps, like polygons below, leave no operation, so the bare painter spends no time on
    // them.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& t) override {
        paginas_.back().push_back(Texto{t.font(), pluma_.color(), p, t.text()});
    }
    void drawLines(const QLineF* lineas, int n) override {
        for (int i = 0; i < n; ++i)
            paginas_.back().push_back(Linea{lineas[i], pluma_.widthF()});
    }
    // Integer coordinates are widened to QLineF, which leaves the replay a single kind of line.
    void drawLines(const QLine* lineas, int n) override {
        for (int i = 0; i < n; ++i)
            paginas_.back().push_back(Linea{QLineF(lineas[i]), pluma_.widthF()});
    }
    // A rectangle is kept as a fill with the current brush; an outline drawn by the pen is not
    // recorded.
    void drawRects(const QRectF* rects, int n) override {
        for (int i = 0; i < n; ++i)
            paginas_.back().push_back(Relleno{rects[i], brocha_});
    }
    void drawRects(const QRect* rects, int n) override {
        for (int i = 0; i < n; ++i)
            paginas_.back().push_back(Relleno{QRectF(rects[i]), brocha_});
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return User; }

private:
    std::vector<Pagina>& paginas_;
    QPen pluma_;
    QBrush brocha_;
};

// The surface the recording painter opens: it has no pixels, only the page measures and the engine
// that takes the operations.
class Hoja : public QPaintDevice {
public:
    explicit Hoja(std::vector<Pagina>& paginas) : motor_(paginas) {}
    QPaintEngine* paintEngine() const override { return &motor_; }

protected:
    // QPainter turns point sizes into pixels by these dpi: a 10-point font at 600 dpi is 10 * 600
    // / 72, about 83 pixels. Metrics not listed, such as the sizes in millimetres, answer 0.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return kPagina.width();
        case PdmHeight: return kPagina.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return kPuntos;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // Mutable because paintEngine() is const in Qt yet must hand out an engine that can be written
    // to.
    mutable Grabadora motor_;
};

// A printer whose pages are kept as drawing operations.
class ImpresoraGrabadora : public impresion::TImpresora {
public:
    QStringList Impresoras() const override { return {QStringLiteral("grabadora")}; }
    int IndicePredeterminada() const override { return 0; }
    int Indice() const override { return 0; }
    void SeleccionarIndice(int) override {}
    bool LeerAjustes(impresion::TAjustesImpresora& a) const override {
        a = ajustes_;
        return true;
    }
    bool AsignarAjustes(const impresion::TAjustesImpresora& a) override {
        ajustes_ = a;
        return true;
    }
    impresion::TMedidasImpresora Medidas() const override {
        // Letter paper at 600 dpi is 8.5 x 11 inches, 5100 x 6600 dots; a 100-dot border on each
        // side leaves the 4900 x 6400 of kPagina.
        return {kPuntos, kPuntos, QSize(5100, 6600), QPoint(100, 100), kPagina};
    }
    int Copias() const override { return 1; }
    void SetCopias(int) override {}
    QString Titulo() const override { return {}; }
    void SetTitulo(const QString&) override {}
    // A job begins with one empty page, which the engine needs before the first operation. The
    // vector is refilled, not replaced, so the engine's reference stays good from one job to the
    // next.
    QPainter& IniciarTrabajo() override {
        paginas.assign(1, {});
        lienzo_.begin(&hoja_);
        return lienzo_;
    }
    QPainter* Lienzo() override { return lienzo_.isActive() ? &lienzo_ : nullptr; }
    // The painter stays open across pages; later operations simply land on the new last page.
    void NuevaPagina() override { paginas.emplace_back(); }
    void TerminarTrabajo() override { lienzo_.end(); }
    void AbortarTrabajo() override { lienzo_.end(); }
    bool Imprimiendo() const override { return lienzo_.isActive(); }

    // Read by main after the job ends, since ending it leaves the pages in place. Declared before
    // hoja_, which takes a reference to it.
    std::vector<Pagina> paginas;

private:
    impresion::TAjustesImpresora ajustes_;
    Hoja hoja_{paginas};
    // Declared after hoja_ so that it is destroyed first: a painter must not outlive its device.
    QPainter lienzo_;
};

// Fills a dataset with text fields only. The fields must exist before CreateDataSet, and each
// record's values go in the order of campos.
void Llenar(datos::TClientDataSet& ds, const QStringList& campos, int filas,
            const std::function<QString(int fila, const QString& campo)>& valor) {
    for (const QString& c : campos)
        ds.AddField(c, datos::ftString, 250);
    ds.CreateDataSet();
    for (int i = 0; i < filas; ++i) {
        QVariantList v;
        for (const QString& c : campos)
            v << valor(i, c);
        ds.AppendRecord(v);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QGuiApplication, which picks its platform plugin on construction; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_impresor TIENDA [FACTURAS [LINEAS]]\n");
        return 2;
    }
    const int facturas = argc > 2 ? std::atoi(argv[2]) : 200;
    const int lineas = argc > 3 ? std::atoi(argv[3]) : 40;
    QTemporaryDir carpeta;

    fb::Database db;
    db.Open(basedatos::ConexionCuenta({}, QString::fromLocal8Bit(argv[1]), QStringLiteral("SYSDBA"), {}, -1));
    fb::Transaction tr(db);
    TDMImpresion dm;
    dm.EnlazarTablas(db, tr);
    DMImpresion = &dm;

    datos::TClientDataSet maestro, detalle;
    // One header record: fields numbered 27 and up get an amount, the rest a text, so "18" holds
    // "TEXTO 18" and "27" holds "1500.50".
    Llenar(maestro, {"7", "8", "9", "10", "11", "14", "15", "16", "17", "18", "27", "28", "30", "31", "36", "38", "41"},
           1, [](int, const QString& c) {
               return c == u"38"        ? QStringLiteral("1500.50")
                      : c.toInt() >= 27 ? QStringLiteral("1500.50")
                                        : QStringLiteral("TEXTO ") + c;
           });
    // Values differ by row: the first line has "ARTICULO DE PRUEBA 1" and 1000.25, the fortieth
    // "ARTICULO DE PRUEBA 40" and 1039.25.
    Llenar(detalle, {"50", "54", "55", "56", "57", "61", "63"}, lineas, [](int i, const QString& c) {
        return c == u"54" ? QStringLiteral("ARTICULO DE PRUEBA %1").arg(i + 1) : QString::number(1000.25 + i);
    });

    // Each call builds a new renderer, so its set-up counts in the time of every invoice. The
    // number goes into the file name; 0 is the recording, 1 onwards the timed ones.
    auto imprimir = [&](int n) {
        impresion::TFrmImpresorFormas r;
        r.FechaDocumento = QDateTime(QDate(2024, 3, 7), QTime(10, 30));
        return r.ImprimirFormato(1004, &detalle, &maestro, nullptr, impresion::kDestinoSinMensaje, false, false,
                                 QStringLiteral("800999"), 1, r.FechaDocumento, false, carpeta.path() + u'/',
                                 QStringLiteral("factura_%1").arg(n), 0, 0);
    };

    // One rendering recorded, for the bare painter.
    auto anterior = impresion::InstalarImpresora(std::make_unique<ImpresoraGrabadora>());
    if (!imprimir(0)) {
        std::fprintf(stderr, "no se pudo imprimir el formato 1004\n");
        return 1;
    }
    // Copied, not referenced, because the recording printer is replaced on the next line. The cast
    // holds because that printer was installed just above.
    const std::vector<Pagina> grabadas = static_cast<ImpresoraGrabadora&>(impresion::Impresora()).paginas;
    impresion::InstalarImpresora(nullptr);  // no printer: the renderer writes PDFs

    const auto t0 = Reloj::now();
    for (int n = 1; n <= facturas; ++n)
        if (!imprimir(n))
            return 1;
    const double renderer = Segundos(t0);

    const auto t1 = Reloj::now();
    size_t operaciones = 0;
    for (int n = 1; n <= facturas; ++n) {
        // Writer and painter live for one invoice; both are destroyed at the end of each turn,
        // painter first, so finishing the PDF falls within the measured time.
        QPdfWriter pdf(carpeta.path() + QStringLiteral("/simple_%1.pdf").arg(n));
        pdf.setResolution(kPuntos);
        // The page is about 8.33 x 10.94 inches, 5000 dots wide at 600 dpi, without margins, so
        // the recorded points need no offset. ExactMatch keeps Qt from swapping in a standard size
        // close to it.
        pdf.setPageLayout(
            QPageLayout(QPageSize(QSizeF(800.0 / 96, 1050.0 / 96), QPageSize::Inch, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF()));
        QPainter p(&pdf);
        // QPdfWriter already starts on a first page, so newPage() is called only between pages;
        // calling it for i = 0 would leave a blank sheet in front.
        for (size_t i = 0; i < grabadas.size(); ++i) {
            if (i > 0)
                pdf.newPage();
            for (const Operacion& op : grabadas[i]) {
                // Adds up over all invoices and is divided by their number when printed: 200
                // invoices of 300 operations count 60,000 and show 300.
                ++operaciones;
                if (const auto* t = std::get_if<Texto>(&op)) {
                    p.setFont(t->fuente);
                    p.setPen(t->color);
                    p.drawText(t->punto, t->texto);
                } else if (const auto* l = std::get_if<Linea>(&op)) {
                    p.setPen(QPen(Qt::black, l->grosor));
                    p.drawLine(l->linea);
                } else if (const auto* r = std::get_if<Relleno>(&op)) {
                    p.fillRect(r->rect, r->brocha);
                }
            }
        }
    }
    const double simple = Segundos(t1);
    impresion::InstalarImpresora(std::move(anterior));
    // dm is local to main, so the global pointer is cleared before dm is destroyed.
    DMImpresion = nullptr;

    std::printf("%d facturas de %d lineas (%zu paginas, %zu operaciones por factura)\n", facturas, lineas,
                grabadas.size(), operaciones / size_t(facturas));
    // The ratio is renderer time over bare time: 3.0 s against 1.5 s prints 2.00, the renderer
    // taking twice as long.
    std::printf("ImprimirFormato a PDF: %.3f s\nQPainter simple:       %.3f s\nrazon: %.2f\n", renderer, simple,
                renderer / simple);
    return 0;
}
