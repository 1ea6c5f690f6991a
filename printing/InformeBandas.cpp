/*
 * Lays out a report made of bands and sends it to a printer, a paged device or a recorded
 * document. Recorrer walks the bands and data sets in units of 1/96 inch, ColocarBanda decides the
 * page breaks, Saltar changes page and Dibujar draws the elements and gathers their texts. Page
 * number, height and canvas are shared state that each walk resets. An output takes three walks,
 * two without a canvas to settle the page count and one that draws, so the AntesDeImprimir
 * callbacks and the data sets' cursors run through all three.
 */
#include "printing/InformeBandas.h"

#include "printing/CodigoBarras.h"
#include "printing/Impresora.h"
#include "printing/PaginasImpresas.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

namespace impresion {

namespace {

constexpr double kUnidadesPorPulgada = 96;

// Rounds to the nearest unit: 10 points are 13.33 units and give 13, 9 points give exactly 12. The
// minimum of 1 keeps a tiny size valid for Qt.
QFont FuenteElemento(const TElementoBanda& e) {
    QFont f(e.familia);
    // Pixel size in report units: the painter's scale takes it to the device.
    f.setPixelSize(std::max(1, int(e.puntos * kUnidadesPorPulgada / 72.0 + 0.5)));
    f.setBold(e.negrita);
    return f;
}

}  // namespace

// Returns the stored element itself, so the caller can go on adjusting it.
TElementoBanda& TBandaInforme::Texto(const QRectF& marco, const QString& texto, Qt::Alignment alineacion, bool negrita,
                                     double puntos) {
    TElementoBanda e;
    e.marco = marco;
    e.texto = texto;
    e.alineacion = alineacion;
    e.negrita = negrita;
    e.puntos = puntos;
    Elementos.push_back(std::move(e));
    return Elementos.back();
}

TElementoBanda& TBandaInforme::Valor(const QRectF& marco, std::function<QString()> valor, Qt::Alignment alineacion,
                                     bool negrita, double puntos) {
    TElementoBanda& e = Texto(marco, {}, alineacion, negrita, puntos);
    // The function is stored, not called, so it can answer for the row current when the band is
    // drawn.
    e.valor = std::move(valor);
    return e;
}

TElementoBanda& TBandaInforme::Linea(double x, double y, double ancho) {
    TElementoBanda e;
    e.clase = TElementoBanda::Clase::Linea;
    // Height 1 is what makes Dibujar draw a line; anything higher becomes a box.
    e.marco = QRectF(x, y, ancho, 1);
    Elementos.push_back(std::move(e));
    return Elementos.back();
}

// A box is a line element with a taller frame, so one of height 1 or less prints as a line.
TElementoBanda& TBandaInforme::Recuadro(const QRectF& marco) {
    TElementoBanda& e = Linea(marco.x(), marco.y(), marco.width());
    e.marco = marco;
    return e;
}

TElementoBanda& TBandaInforme::Barras(const QRectF& marco, std::function<QString()> valor, std::function<int()> tipo,
                                      bool conTexto) {
    TElementoBanda& e = Elementos.emplace_back();
    e.clase = TElementoBanda::Clase::Barras;
    e.marco = marco;
    e.valor = std::move(valor);
    // May be empty: Dibujar then falls back on TipoBarras({}).
    e.simbologia = std::move(tipo);
    e.conTexto = conTexto;
    return e;
}

// Looks through the band's own elements before going down into each child, and gives the first
// match or null. It compares the fixed text, not what a value function would return.
const TElementoBanda* TBandaInforme::Buscar(const QString& texto) const {
    for (const TElementoBanda& e : Elementos)
        if (e.clase == TElementoBanda::Clase::Texto && e.texto == texto)
            return &e;
    for (const TBandaInforme& h : Hijas)
        if (const TElementoBanda* e = h.Buscar(texto))
            return e;
    return nullptr;
}

// Depends on the count Preparar stores after its first walk; during that walk it still reads the
// earlier one.
QString TInformeBandas::EtiquetaPagina() const {
    if (paginas_ <= 1)
        return TextoPaginaUnica;
    return TextoPagina + QString::number(pagina_) + TextoDe + QString::number(paginas_);
}

namespace {

// Visits a band before its children, which are reported as Hija whatever their parent is. A font
// set for Detalle therefore does not reach the detail's children; Hija addresses the children of
// all bands at once.
void VisitarConHijas(ClaseBanda clase, TBandaInforme& banda,
                     const std::function<void(ClaseBanda, TBandaInforme&)>& visitar) {
    visitar(clase, banda);
    for (TBandaInforme& hija : banda.Hijas)
        VisitarConHijas(ClaseBanda::Hija, hija, visitar);
}

}  // namespace

void TInformeBandas::RecorrerBandas(const std::function<void(ClaseBanda, TBandaInforme&)>& visitar) {
    VisitarConHijas(ClaseBanda::Titulo, BandaTitulo, visitar);
    VisitarConHijas(ClaseBanda::EncabezadoPagina, EncabezadoPagina, visitar);
    VisitarConHijas(ClaseBanda::EncabezadoColumnas, EncabezadoColumnas, visitar);
    VisitarConHijas(ClaseBanda::Detalle, Detalle, visitar);
    for (TSubDetalle& s : SubDetalles) {
        VisitarConHijas(ClaseBanda::EncabezadoGrupo, s.Encabezado, visitar);
        VisitarConHijas(ClaseBanda::SubDetalle, s.Detalle, visitar);
        VisitarConHijas(ClaseBanda::PieGrupo, s.Pie, visitar);
    }
    VisitarConHijas(ClaseBanda::Resumen, Resumen, visitar);
    VisitarConHijas(ClaseBanda::PiePagina, PiePagina, visitar);
}

void TInformeBandas::AsignarFuente(ClaseBanda clase, const TFuenteBanda& fuente) {
    RecorrerBandas([&](ClaseBanda c, TBandaInforme& banda) {
        if (c == clase)
            for (TElementoBanda& e : banda.Elementos)
                e.AsignarFuente(fuente);
    });
}

void TInformeBandas::AsignarNegrita(ClaseBanda clase, bool negrita) {
    RecorrerBandas([&](ClaseBanda c, TBandaInforme& banda) {
        if (c == clase)
            for (TElementoBanda& e : banda.Elementos)
                e.negrita = negrita;
    });
}

// The size is in report units, not dots. Afterwards textos_ and colores_ hold what the second walk
// gathered.
int TInformeBandas::Preparar(const QSizeF& tamano) {
    // Once to count the pages, once more so the texts read the count.
    Recorrer(tamano, nullptr);
    paginas_ = pagina_;
    Recorrer(tamano, nullptr);
    return paginas_;
}

// One whole pass over the report; a null lienzo means that nothing is drawn. textos_ and colores_
// start with one list for page 1 and gain another at each page change.
void TInformeBandas::Recorrer(const QSizeF& tamano, Lienzo* lienzo) {
    tamano_ = tamano;
    lienzo_ = lienzo;
    textos_.clear();
    textos_.emplace_back();
    colores_.clear();
    colores_.emplace_back();
    pagina_ = 1;
    y_ = MargenSuperior;
    vacia_ = true;
    // Titles do not count as content by themselves, so a page holding only them is still empty.
    // The page heading is not placed here: it appears from the second page on, through Saltar.
    ColocarBanda(BandaTitulo, true);
    ColocarBanda(EncabezadoColumnas, true);
    auto subdetalles = [this] {
        for (TSubDetalle& s : SubDetalles) {
            // A subdetail without a data set, with a closed one or with no visible rows is skipped
            // whole, unless ImprimirSinFilas keeps its heading and foot.
            const bool filas = s.Datos && s.Datos->Active() && s.Datos->FilasVisibles() > 0;
            if (!filas && !s.ImprimirSinFilas)
                continue;
            ColocarBanda(s.Encabezado);
            if (filas)
                for (s.Datos->First(); !s.Datos->Eof(); s.Datos->Next())
                    ColocarBanda(s.Detalle);
            ColocarBanda(s.Pie);
        }
    };
    // With a data set, the detail and all its subdetails repeat for each row, and a closed set
    // gives none. Without one they are placed once.
    if (Datos) {
        if (Datos->Active())
            for (Datos->First(); !Datos->Eof(); Datos->Next()) {
                ColocarBanda(Detalle);
                subdetalles();
            }
    } else {
        ColocarBanda(Detalle);
        subdetalles();
    }
    ColocarBanda(Resumen);
    CerrarPagina(true);
    // The canvas belongs to the caller and must not be kept after the walk.
    lienzo_ = nullptr;
}

// The callback comes first because it may change whether the band prints, its height or its
// contents. A disabled band takes its children with it.
void TInformeBandas::ColocarBanda(TBandaInforme& banda, bool esTitulo) {
    if (banda.AntesDeImprimir)
        banda.AntesDeImprimir(banda);
    if (!banda.Habilitada)
        return;
    // On a page still empty the forced break is ignored, which avoids a blank page.
    if (banda.NuevaPagina && !vacia_)
        Saltar();
    // The foot's height is kept free. With a page of 1056, a lower margin of 40 and a foot of 20
    // the limit is 996: a band of 30 fits at 966 and moves on at 967.
    const double limite = tamano_.height() - MargenInferior - (PiePagina.Habilitada ? PiePagina.Alto : 0);
    // A band taller than the page is drawn where an empty page begins, since another break would
    // gain no room.
    if (y_ + banda.Alto > limite && !vacia_)
        Saltar();
    Dibujar(banda, y_);
    y_ += banda.Alto;
    if (!esTitulo && banda.Alto > 0)
        vacia_ = false;
    // Each child makes its own room check, so it can land on the page after its parent.
    for (TBandaInforme& hija : banda.Hijas)
        ColocarBanda(hija);
}

// The foot sits at a fixed distance from the bottom, in the room ColocarBanda reserves, however
// full the page is. Its callback runs only if the band is already enabled with some height.
void TInformeBandas::CerrarPagina(bool ultima) {
    if (ultima && !PieEnUltimaPagina)
        return;
    if (PiePagina.Habilitada && PiePagina.Alto > 0) {
        if (PiePagina.AntesDeImprimir)
            PiePagina.AntesDeImprimir(PiePagina);
        Dibujar(PiePagina, tamano_.height() - MargenInferior - PiePagina.Alto);
    }
}

void TInformeBandas::Saltar() {
    // The foot goes first, so that it prints the old page's number and its texts join that page's
    // list.
    CerrarPagina();
    ++pagina_;
    textos_.emplace_back();
    colores_.emplace_back();
    // Counting walks have no canvas, but number their pages just the same.
    if (lienzo_)
        lienzo_->nuevaPagina();
    y_ = MargenSuperior;
    vacia_ = true;
    // A heading of no height is still placed when it has children.
    if (EncabezadoPagina.Habilitada && (EncabezadoPagina.Alto > 0 || !EncabezadoPagina.Hijas.empty()))
        ColocarBanda(EncabezadoPagina, true);
    ColocarBanda(EncabezadoColumnas, true);
}

void TInformeBandas::Dibujar(const TBandaInforme& banda, double y) {
    // The painter is asked for at each band, since a new page may bring another one. Scaling
    // inside save and restore keeps all coordinates in report units and leaves the painter as it
    // was. Without a painter only the texts are gathered.
    QPainter* p = lienzo_ ? lienzo_->pintor() : nullptr;
    if (p) {
        p->save();
        p->scale(lienzo_->escala, lienzo_->escala);
    }
    for (const TElementoBanda& e : banda.Elementos) {
        const QRectF marco = e.marco.translated(MargenIzquierdo, y);
        if (e.clase == TElementoBanda::Clase::Linea) {
            if (p) {
                p->setPen(QPen(Qt::black, 1));
                if (marco.height() > 1) {
                    p->setBrush(Qt::NoBrush);
                    p->drawRect(marco);
                } else {
                    p->drawLine(marco.topLeft(), marco.topRight());
                }
            }
            continue;
        }
        const QString texto = e.Texto();
        // Empty texts are neither drawn nor listed.
        if (texto.isEmpty())
            continue;
        if (e.clase == TElementoBanda::Clase::Barras) {
            // The pages' texts hold the code where it prints under the bars.
            if (e.conTexto)
                textos_.back() << texto;
            if (p)
                DibujarCodigoBarras(*p, marco, texto, e.simbologia ? e.simbologia() : TipoBarras({}), e.conTexto);
            continue;
        }
        textos_.back() << texto;
        colores_.back().push_back(e.color);
        if (p) {
            p->setPen(e.color);
            p->setFont(FuenteElemento(e));
            // Text longer than its frame runs past it instead of being cut.
            p->drawText(marco, int(e.alineacion) | Qt::TextDontClip, texto);
        }
    }
    if (p)
        p->restore();
}

// False without usable measures, before any job starts, and also when a plataforma::Error breaks
// the job, which is then abandoned.
bool TInformeBandas::Imprimir(TImpresora& impresora) {
    const TMedidasImpresora m = impresora.Medidas();
    if (m.puntosPorPulgadaY <= 0 || m.pagina.isEmpty())
        return false;
    // At 600 dots per inch the scale is 6.25, so a page of 4800 by 6000 dots measures 768 by 960
    // units.
    const double escala = m.puntosPorPulgadaY / kUnidadesPorPulgada;
    const QSizeF tamano(m.pagina.width() / escala, m.pagina.height() / escala);
    Preparar(tamano);
    impresora.SetTitulo(Titulo);
    try {
        impresora.IniciarTrabajo();
        Lienzo lienzo{[&impresora] { return impresora.Lienzo(); }, [&impresora] { impresora.NuevaPagina(); }, escala};
        Recorrer(tamano, &lienzo);
        impresora.TerminarTrabajo();
        return true;
    } catch (const plataforma::Error&) {
        impresora.AbortarTrabajo();
        return false;
    }
}

void TInformeBandas::Pintar(QPagedPaintDevice& dispositivo) {
    // Set before measuring, because the device's width and height follow the orientation.
    if (Horizontal)
        dispositivo.setPageOrientation(QPageLayout::Landscape);
    const double escala = dispositivo.logicalDpiY() / kUnidadesPorPulgada;
    const QSizeF tamano(dispositivo.width() / escala, dispositivo.height() / escala);
    Preparar(tamano);
    QPainter pintor(&dispositivo);
    // One painter serves all the pages here; only the device moves on.
    Lienzo lienzo{[&pintor] { return &pintor; }, [&dispositivo] { dispositivo.newPage(); }, escala};
    Recorrer(tamano, &lienzo);
    pintor.end();
}

void TInformeBandas::Grabar(TDocumentoPaginas& documento) {
    documento.Titulo = Titulo;
    documento.NuevoDocumento(Horizontal);
    const TMedidasImpresora m = documento.Medidas();
    const double ppp = m.puntosPorPulgadaY > 0 ? m.puntosPorPulgadaY : kUnidadesPorPulgada;
    const double escala = ppp / kUnidadesPorPulgada;
    // Without a page size it takes 816 by 1056, which at 96 per inch is 8.5 by 11 inches.
    const QSize puntos = m.pagina.isEmpty() ? QSize(816, 1056) : m.pagina;
    const QSizeF tamano(puntos.width() / escala, puntos.height() / escala);
    Preparar(tamano);
    int n = 1;
    // Both functions share n by reference: a new page updates it, and the next band then draws on
    // that page's canvas.
    Lienzo lienzo{[&documento, &n] { return documento.LienzoPagina(n); },
                  [&documento, &n] { n = documento.NuevaPagina(); }, escala};
    Recorrer(tamano, &lienzo);
    documento.TerminarDocumento();
}

}  // namespace impresion
