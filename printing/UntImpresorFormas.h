#pragma once
// The layout renderer: prints one document through its stored layout. The
// layout is loaded onto a page of its own (printing/CargadorFormas.h) with
// the growth of its dynamic detail grids, and that page's objects are
// painted, scaled from design pixels to the device's dots, on the printer
// (printing/Impresora.h), on the pages of the preview
// (printing/PaginasImpresas.h), or on a PDF written with QPdfWriter when the
// program has no printer. No widget is made: the preview's screen, when the
// program installed one, is reached through TVistaPrevia.
//
// The values come from up to three data sets whose fields are named by
// print variable number (the master set's header row, the detail set's
// lines, the second set's taxes or payment means), shaped by the variable's
// VARIABLES row (FormatoVariable). One renderer serves one document: the
// caller sets the dates, calls ImprimirFormato once and frees it.
#include "common/ClientDataSet.h"
#include "common/DataSet.h"
#include "common/UtilidadesBaseDatos.h"
#include "printing/ObjetosFormato.h"
#include "printing/PaginasImpresas.h"

#include <QDateTime>
#include <QHash>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace impresion {

// The customer's notebook balances as of a day (the till's SaldoCliente,
// till/core/ClientesCaja.h), read by print variable 303. The program that prints
// it installs the routine at start; without one, a layout that uses 303
// fails to print.
using TFuncionSaldoCliente = std::function<TSaldoCuaderno(qint32 almacen, const QString& cliente, const QDate& fecha)>;
void InstalarSaldoCliente(TFuncionSaldoCliente funcion);

// The folder a document printed without any printer is written to when its
// caller names none: the program installs its output folder at start (the
// till's, under its install folder); without one, the folder the program runs
// in. The folder is made when missing.
void InstalarCarpetaSalida(const QString& carpeta);
const QString& CarpetaSalida();

// The PDF a document printed without any printer becomes: carpeta + the
// document's name + ".pdf" ("Documento" when unnamed, each character a file
// name cannot hold made '_'), or that name in CarpetaSalida() when carpeta is
// empty.
QString ArchivoSinImpresora(const QString& carpeta, const QString& documento);

// The message of a document that could not be printed.
inline const QString kMensajeFalloImpresion =
    QStringLiteral("Problemas con la impresion. Verifique las variables de impresión");
// What a field the data set lacks prints.
inline const QString kVariableNoDefinida = QStringLiteral("(No Definida)");

// Where the document goes (ImprimirFormato's destino).
enum : qint16 {
    kDestinoSinMensaje = -1,  // the printer, and no failure message
    kDestinoImpresora = 0,
    kDestinoArchivo = 1,   // the preview's save dialog, or files (guardarArchivos)
    kDestinoPantalla = 2,  // the preview shown
};

// The variable whose text is drawn as a QR code.
inline constexpr qint32 kVariableQR = 120;

// The field name of an inventory document's print variable
// ("Codigo_articulo" for 400 ... "Car1".."Car10" for 443..452); empty when
// the number has none.
QString NombreCampoInventario(qint32 variable);

// 15 for vertical and horizontal lines, 3 horizontal only, 12 vertical only.
int MascaraBordes(bool verticales, bool horizontales);

// What the drawing routines share with the designer's test print: the text
// without trailing blanks, the alignment code of DibujarTexto (0 left,
// 1 right, 2 centre), the rectangle between two edges, and the edge that
// follows desde after tamano design pixels at the scale (resto carries the
// fraction truncation leaves to the next edge, so long grids do not drift).
QString DerechaSinBlancos(const QString& texto);
int Alinear(Alineacion alineacion);
QRect DeBordes(int izquierda, int arriba, int derecha, int abajo);
int SiguienteBorde(int desde, int tamano, double escala, double& resto);

class TFrmImpresorFormas {
public:
    TFrmImpresorFormas();
    ~TFrmImpresorFormas();
    TFrmImpresorFormas(const TFrmImpresorFormas&) = delete;
    TFrmImpresorFormas& operator=(const TFrmImpresorFormas&) = delete;

    // Set by the caller before printing. Unset dates stand on the date
    // serial's day zero (30/12/1899), as a document that never set them.
    QDateTime FechaDocumento;  // variables 1-6, 24, 200
    QDateTime HoraDocumento;   // variable 19
    QDateTime Fecha124;        // variable 124
    QDateTime Fecha132;        // variable 132
    QDateTime Fecha133;        // variable 133

    // Renders the layout of code formato with the data sets (segundo null:
    // the detail set serves) to destino. True when the document was
    // produced; false on any failure, after the failure message unless
    // destino is -1. cliente, almacen and fechaCorte feed variables 14 and
    // 303; with a preview destination, guardarArchivos writes JPEG pages of
    // anchoImagen x altoImagen and the PDF carpeta + documento + ".pdf"
    // (carpeta is prefixed as given). A printer destination without any
    // printer writes the PDF ArchivoSinImpresora(carpeta, documento) with
    // QPdfWriter (ArchivoPdf()), its folder made when missing.
    bool ImprimirFormato(int formato, datos::TDataSet* detalle, datos::TDataSet* maestro, datos::TDataSet* segundo,
                         qint16 destino, bool formaContinua, bool horizontal, const QString& cliente, qint32 almacen,
                         const QDateTime& fechaCorte, bool guardarArchivos, const QString& carpeta,
                         const QString& documento, int altoImagen, int anchoImagen);

    // ---- The print variables --------------------------------------------------

    // The customer, store and cut-off date of variables 14 and 303 (set by
    // ImprimirFormato from its arguments).
    void FijarCliente(const QString& cliente, qint32 almacen, const QDateTime& fechaCorte);
    // Reads the VARIABLES rows through the print data module's tables (done
    // by ImprimirFormato; callers of ValorVariable alone call it first).
    void LeerVariables();
    // The text of a variable for the data sets' current rows, formatted.
    // Raises an error (plataforma::Error) where a variable's rule fails.
    QString ValorVariable(qint32 variable, datos::TDataSet* detalle, datos::TDataSet* maestro,
                          datos::TDataSet* segundo);
    // ValorVariable with the renderer's arguments.
    QString Resultado(qint32 variable, datos::TDataSet* detalle, datos::TDataSet* maestro, datos::TDataSet* segundo);
    // Shapes a value of kind 'T' (text), 'V' (amount) or 'F' (date) by the
    // variable's VARIABLES row; a variable without a row keeps its value.
    // Raises ErrorConversion for an amount or date that does not read.
    QString FormatoVariable(const QString& valor, qint32 variable, QChar tipo);
    // The till's currency name (CAJA.NOMBRE_MONEDA of the till key's "Caja");
    // empty without a till install.
    QString NombreMoneda();

    // The variables the last layout used (Consecutivo, Codigo, Contenido,
    // Acumulable, Acumulado, Estado, Tipo, Fin) and its rows per page.
    datos::TClientDataSet ClnVariablesUtilizadas;
    int FilasPorPagina() const { return filasPorPagina_; }
    int NumeroPaginas() const { return paginas_; }
    // Clears Estado and Fin of the accumulable entries, Fin set for codes
    // above 10000 (no entry is accumulable: nothing changes).
    void Acumular();

    // The PDF the last printer destination wrote for lack of a printer.
    const QString& ArchivoPdf() const { return archivoPdf_; }
    // The preview of the renderer (its page store).
    TVistaPrevia& VistaPrevia() { return *vista_; }

    // ---- Drawing, on the current canvas in device dots ----------------------------

    // Wrapped text in the rectangle (alineacion 0 left, 1 right, 2 centre),
    // inset by one scaled pixel when enmarcado.
    void DibujarTexto(QPainter& lienzo, const QString& texto, QRect rect, int alineacion, bool enmarcado);
    // One line, clipped to its rectangle and centred in its height.
    void DibujarLinea(QPainter& lienzo, const QString& texto, const QRect& linea, int alineacion);
    // The edges of mascara: 8 right, 4 left, 2 bottom, 1 top.
    void DibujarBordes(QPainter& lienzo, int mascara, const QRect& rect);
    // A QR code of the text stretched over the rectangle; nothing for a blank text.
    void DibujarQR(QPainter& lienzo, const QString& texto, const QRect& rect);

    // The device's dots per design pixel (set by ImprimirFormato).
    double EscalaX() const { return sx_; }
    double EscalaY() const { return sy_; }
    void SetEscala(double sx, double sy) { sx_ = sx, sy_ = sy; }
    // Makes the font (its size in the device's dots) and its colour the
    // canvas's, and colorFondo the fill of the texts drawn next.
    void UsarFuente(QPainter& lienzo, const Fuente& fuente, qint32 colorFondo);

private:
    struct Variable {
        QString formato;
        int decimales = 0;
        QString contenido;
        QString tipo;
        QString encadenamiento;
        QString formatoTexto;
    };
    struct Datos {
        datos::TDataSet* detalle = nullptr;
        datos::TDataSet* maestro = nullptr;
        datos::TDataSet* segundo = nullptr;
    };
    QString ValorCampo(qint32 variable, datos::TDataSet* ds, QChar tipo, bool enLetras, bool nombreInventario);
    void Imprimir(int formato, const Datos& d, qint16 destino, bool formaContinua, bool horizontal,
                  bool guardarArchivos, const QString& carpeta, const QString& documento, int altoImagen,
                  int anchoImagen);
    void VariablesUtilizadas(const TPaginaFormato& pagina);
    void Registrar(qint32 variable);
    void DibujarPagina(QPainter& lienzo, const TPaginaFormato& pagina, const Datos& d, int pagina_, int total);
    void DibujarDetalle(QPainter& lienzo, const TObjetoGrid& grid, const Datos& d, int primera);
    void PosicionarDetalle(datos::TDataSet* detalle, int primera);
    QRect Escalar(const QRect& r) const;

    QHash<qint32, Variable> variables_;
    bool variablesLeidas_ = false;
    std::optional<QString> moneda_;
    std::unique_ptr<TVistaPrevia> vista_;
    std::vector<datos::TBookmark> marcas_;
    QString cliente_;
    qint32 almacen_ = 0;
    QDateTime fechaCorte_;
    double sx_ = 1;
    double sy_ = 1;
    int registrosDetalle_ = 0;
    int registrosSegundo_ = 0;
    int filasPorPagina_ = 0;
    int paginas_ = 0;
    QColor fondo_;
    QString archivoPdf_;
};

}  // namespace impresion
