#pragma once
// A banded report: bands of fixed height stacked down the page, as the
// suite's printed reports are drawn. The report has a title band (first page
// only), a page header (the other pages), a column header (every page, below
// the title or the page header) and a page footer, a detail band
// printed once per row of its master data set, sub-details over other data
// sets printed after each master row (group header, one detail band per row,
// group footer), and a summary band at the end; every band may carry child
// bands printed right below it. Bands are laid out in report units, 1/96 inch
// (kPixelesPorPulgada), and painted at the device's resolution onto any paint
// device: a printer job (TImpresora), a PDF writer, a printer, or a recorded
// document (TDocumentoPaginas).
//
// A report is laid out twice: Preparar counts the pages (so a label may read
// "Página  1 de 3"), the painting pass draws them. A band's AntesDeImprimir
// runs before it is placed in both passes; it may change the band's texts,
// height or Habilitada, and must do the same thing both times.
#include "common/DataSet.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace impresion {

// The usual band report: a page 720 points wide, rows of 16 points, texts
// set left, right or in the middle, and centred on their row.
inline constexpr double kAnchoInforme = 720;
inline constexpr double kRenglonInforme = 16;
inline constexpr Qt::Alignment kIzquierdaInforme = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment kDerechaInforme = Qt::AlignRight | Qt::AlignVCenter;
inline constexpr Qt::Alignment kCentroInforme = Qt::AlignHCenter | Qt::AlignVCenter;

class TImpresora;
class TDocumentoPaginas;

// The font a report's user chooses for its bands.
struct TFuenteBanda {
    QString familia = QStringLiteral("Arial");
    double puntos = 8;
    bool negrita = false;
};

struct TElementoBanda {
    // Barras: the text's barcode (printing/CodigoBarras.h) filling the
    // frame, in the symbology simbologia gives, the text under the bars with
    // conTexto; a code the symbology refuses prints nothing.
    enum class Clase { Texto, Linea, Barras };
    Clase clase = Clase::Texto;
    std::function<int()> simbologia;
    bool conTexto = true;
    QRectF marco;  // inside the band, report units; a rule is drawn along its top edge (framed when taller than 1)
    QString texto;
    std::function<QString()> valor;  // when set, the text printed instead of texto
    Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter;
    double puntos = 8;  // font size in points
    bool negrita = false;
    QString familia = QStringLiteral("Arial");
    QColor color = Qt::black;  // a band's AntesDeImprimir may change it per row

    QString Texto() const { return valor ? valor() : texto; }
    void AsignarFuente(const TFuenteBanda& fuente) {
        familia = fuente.familia;
        puntos = fuente.puntos;
        negrita = fuente.negrita;
    }
};

class TBandaInforme {
public:
    double Alto = 0;
    bool Habilitada = true;
    // Starts a new page before the band unless the page holds nothing but
    // its title band or page header.
    bool NuevaPagina = false;
    std::vector<TElementoBanda> Elementos;
    std::vector<TBandaInforme> Hijas;
    std::function<void(TBandaInforme&)> AntesDeImprimir;

    TElementoBanda& Texto(const QRectF& marco, const QString& texto,
                          Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter, bool negrita = false,
                          double puntos = 8);
    TElementoBanda& Valor(const QRectF& marco, std::function<QString()> valor,
                          Qt::Alignment alineacion = Qt::AlignRight | Qt::AlignVCenter, bool negrita = false,
                          double puntos = 8);
    // A horizontal rule from x, of ancho, at y.
    TElementoBanda& Linea(double x, double y, double ancho);
    // A frame around marco (a rule whose frame is taller than 1).
    TElementoBanda& Recuadro(const QRectF& marco);
    // A barcode of valor's code in the symbology tipo gives.
    TElementoBanda& Barras(const QRectF& marco, std::function<QString()> valor, std::function<int()> tipo,
                           bool conTexto);
    // The elements whose fixed text is texto (tests, and forms that adjust
    // a label).
    const TElementoBanda* Buscar(const QString& texto) const;
};

// Rows of another data set printed after each master row.
struct TSubDetalle {
    datos::TDataSet* Datos = nullptr;
    TBandaInforme Encabezado;      // group header
    TBandaInforme Detalle;         // once per row
    TBandaInforme Pie;             // group footer
    bool ImprimirSinFilas = true;  // header and footer print over an empty set
};

// The kinds of band, as a report's settings reach them.
enum class ClaseBanda {
    Titulo,
    EncabezadoPagina,
    EncabezadoColumnas,
    PiePagina,
    Detalle,
    EncabezadoGrupo,  // a sub-detail's header
    SubDetalle,       // a sub-detail's row band
    PieGrupo,         // a sub-detail's footer
    Resumen,
    Hija,  // a child band, whatever its parent
};

class TInformeBandas {
public:
    QString Titulo;  // the print job's title
    TBandaInforme BandaTitulo;
    TBandaInforme EncabezadoPagina;    // pages 2 on
    TBandaInforme EncabezadoColumnas;  // every page, below the title or the page header
    TBandaInforme PiePagina;           // bottom of every page
    bool PieEnUltimaPagina = true;
    datos::TDataSet* Datos = nullptr;  // master rows; null: the detail prints once
    TBandaInforme Detalle;
    std::vector<TSubDetalle> SubDetalles;
    TBandaInforme Resumen;
    // Margins around the bands, report units.
    double MargenIzquierdo = 38;
    double MargenSuperior = 38;
    double MargenInferior = 38;
    // Landscape pages: the page's width and height change places where the
    // report is recorded or painted.
    bool Horizontal = false;
    // The page label's texts (EtiquetaPagina).
    QString TextoPaginaUnica = QStringLiteral("Página Única");
    QString TextoPagina = QStringLiteral("Página  ");
    QString TextoDe = QStringLiteral(" de ");

    // Lays the report out on pages of tamano (report units, the printable
    // area) without drawing; the page count.
    int Preparar(const QSizeF& tamano);
    int NumeroPaginas() const { return paginas_; }
    int PaginaActual() const { return pagina_; }
    // TextoPaginaUnica for a one-page report, else TextoPagina + page +
    // TextoDe + count ("Página Única", "Página  2 de 3").
    QString EtiquetaPagina() const;

    // Every band with its kind, children after their parent (Hija).
    void RecorrerBandas(const std::function<void(ClaseBanda, TBandaInforme&)>& visitar);
    // The font over every text of every band of that kind (not their children).
    void AsignarFuente(ClaseBanda clase, const TFuenteBanda& fuente);
    // Bold on or off over every text of every band of that kind.
    void AsignarNegrita(ClaseBanda clase, bool negrita);

    // Prepares and prints through the printer interface as one job, on its
    // printable area. False (and the job abandoned) when the printer fails.
    bool Imprimir(TImpresora& impresora);
    // Prepares and paints onto a paged device (PDF writer, printer); the
    // device's page layout gives the printable area.
    void Pintar(QPagedPaintDevice& dispositivo);
    // Prepares and records into a page document (started afresh with
    // NuevoDocumento, on its measures' printable area) and finishes it.
    void Grabar(TDocumentoPaginas& documento);

    // The page's texts as they were placed in the last pass, in order
    // (tests read the layout without a PDF).
    const std::vector<QStringList>& TextosPaginas() const { return textos_; }
    // The colour of each of those texts, in the same places.
    const std::vector<std::vector<QColor>>& ColoresPaginas() const { return colores_; }

private:
    struct Lienzo {
        std::function<QPainter*()> pintor;
        std::function<void()> nuevaPagina;
        double escala = 1;  // device dots per report unit
    };
    void Recorrer(const QSizeF& tamano, Lienzo* lienzo);
    void ColocarBanda(TBandaInforme& banda, bool esTitulo = false);
    void Saltar();
    void Dibujar(const TBandaInforme& banda, double y);
    void CerrarPagina(bool ultima = false);

    QSizeF tamano_;
    Lienzo* lienzo_ = nullptr;
    double y_ = 0;
    bool vacia_ = true;  // nothing but the title or the page header on the page
    int pagina_ = 0;
    int paginas_ = 0;
    std::vector<QStringList> textos_;
    std::vector<std::vector<QColor>> colores_;
};

}  // namespace impresion
