/*
 * Prints a stored layout page by page on a printer, a preview or a PDF. ImprimirFormato is the way
 * in: it keeps the client's data and calls Imprimir, which reads the variables' formats, bookmarks
 * the detail records, loads the layout, picks a canvas and draws each page. Text comes from
 * ValorVariable, which works out dates itself and sends the rest through a table to ValorCampo and
 * FormatoVariable. The drawing methods share the scale, the background colour, the bookmarks and
 * the rows per page, so Imprimir must set these before the first page is drawn.
 */
#include "printing/UntImpresorFormas.h"

#include "common/ClavesRegistro.h"
#include "common/FncQuorvi.h"
#include "common/Formatos.h"
#include "platform/Registro.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "printing/CargadorFormas.h"
#include "printing/Colores.h"
#include "printing/Impresora.h"
#include "printing/UntPsDMImpresion.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <qrencode.h>

#include <array>
#include <cmath>
#include <exception>

namespace impresion {

namespace {

// A static inside a function is built on first use, so a function can be installed at any moment
// of start-up. It stays empty until InstalarSaldoCliente is called, and variable 303 then throws.
TFuncionSaldoCliente& SaldoInstalado() {
    static TFuncionSaldoCliente funcion;
    return funcion;
}

// Built on first use like the function above. While it is empty, ArchivoSinImpresora falls back to
// a bare file name.
QString& CarpetaInstalada() {
    static QString carpeta;
    return carpeta;
}

// Day zero of the serial dates, 30 December 1899. The date fields start here, so a caller that
// leaves FechaDocumento unset gets 1899 from variable 5 and not an invalid date.
const QDateTime& DiaCero() {
    static const QDateTime cero(QDate(1899, 12, 30), QTime(0, 0));
    return cero;
}

// ---- The dispatch table of the variables ----------------------------------------------

enum class Fuente_ : quint8 { Ninguna, Maestro, Detalle, Segundo };

// How ValorCampo is to be called for one variable: the data set to read, the type letter for
// FormatoVariable, whether the amount is spelt in words, and whether the field goes by its
// inventory name and not by its number. The default, Ninguna, makes ValorVariable return an empty
// text.
struct Regla {
    Fuente_ fuente = Fuente_::Ninguna;
    QChar tipo;
    bool enLetras = false;
    bool nombreInventario = false;
};

// One past the highest variable number. ValorVariable checks against it before it indexes the
// table, and the ranges below must stay under it because Poner does not check them.
constexpr int kMaximoVariable = 1000;

using Rangos = std::initializer_list<std::pair<int, int>>;

// Both ends of a range are included, so a single variable is written {21, 21}. A later call
// overwrites an earlier one where ranges meet, so keep the lists disjoint.
void Poner(std::array<Regla, kMaximoVariable>& tabla, Rangos rangos, Regla regla) {
    for (auto [desde, hasta] : rangos)
        for (int v = desde; v <= hasta; ++v)
            tabla[size_t(v)] = regla;
}

// Built once, on the first call, and only read afterwards. A new variable needs an entry here
// unless ValorVariable answers it before it reaches the table; otherwise it prints as nothing.
const std::array<Regla, kMaximoVariable>& TablaVariables() {
    static const std::array<Regla, kMaximoVariable> tabla = [] {
        std::array<Regla, kMaximoVariable> t{};
        const QChar T(u'T'), V(u'V');
        Poner(t, {{7, 18},    {21, 21},   {41, 41},   {68, 70},   {72, 73},   {77, 78},   {82, 82},
                  {96, 96},   {101, 106}, {108, 108}, {111, 114}, {118, 123}, {125, 130}, {201, 202},
                  {410, 413}, {415, 415}, {432, 434}, {436, 437}, {440, 442}, {453, 454}},
              {Fuente_::Maestro, T});
        Poner(t, {{23, 23},   {26, 28},   {30, 31},   {34, 34},   {36, 37},   {40, 40},   {42, 43},
                  {65, 65},   {67, 67},   {71, 71},   {74, 74},   {79, 81},   {89, 91},   {93, 95},
                  {98, 99},   {107, 107}, {109, 109}, {116, 116}, {203, 226}, {230, 231}, {233, 237},
                  {300, 300}, {303, 310}, {312, 312}, {430, 430}, {435, 435}, {438, 439}},
              {Fuente_::Maestro, V});
        // Amounts in words carry type T because the words would fail the number check that type V
        // makes.
        Poner(t, {{38, 38}, {301, 301}, {311, 311}, {313, 313}}, {Fuente_::Maestro, T, true});
        Poner(t, {{45, 48}}, {Fuente_::Segundo, V});
        Poner(t,
              {{49, 50},
               {55, 64},
               {66, 66},
               {75, 76},
               {83, 88},
               {97, 97},
               {110, 110},
               {115, 115},
               {117, 117},
               {131, 131},
               {228, 229},
               {232, 232}},
              {Fuente_::Detalle, V});
        Poner(t, {{51, 54}, {92, 92}, {100, 100}, {227, 227}}, {Fuente_::Detalle, T});
        // From here on the fields go by inventory name: variable 416 reads "Cantidad" and not a
        // field called "416".
        Poner(t, {{400, 400}, {403, 403}, {405, 405}, {416, 421}, {424, 429}}, {Fuente_::Detalle, V, false, true});
        Poner(t, {{401, 402}, {404, 404}, {406, 407}, {409, 409}, {422, 423}, {443, 452}, {455, 455}},
              {Fuente_::Detalle, T, false, true});
        return t;
    }();
    return tabla;
}

// Changes only a to z, 32 code points down ('a' 97 becomes 'A' 65). Accented letters and ñ stay as
// they are, whatever the locale.
QString AsciiMayusculas(QString texto) {
    for (QChar& c : texto)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return texto;
}

QString AsciiMinusculas(QString texto) {
    for (QChar& c : texto)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return texto;
}

}  // namespace

// DibujarTexto measures lines with this, so that a blank at the end of a line does not push it
// over the width and cause a wrap.
QString DerechaSinBlancos(const QString& texto) {
    int n = int(texto.size());
    while (n > 0 && texto.at(n - 1).isSpace())
        --n;
    return texto.left(n);
}

// These numbers are the codes DibujarLinea switches on: 0 left, 1 right, 2 centre. Any other
// alignment counts as left.
int Alinear(Alineacion a) {
    switch (a) {
    case Alineacion::Derecha: return 1;
    case Alineacion::Centro: return 2;
    default: return 0;
    }
}

// Takes the right and bottom edges as exclusive. QRect::right() gives left + width - 1, so this
// code writes left() + width() wherever it needs an edge, and neighbouring rectangles can share
// one.
QRect DeBordes(int izquierda, int arriba, int derecha, int abajo) {
    return QRect(QPoint(izquierda, arriba), QSize(derecha - izquierda, abajo - arriba));
}

// The edge that follows desde after tamano design pixels at the scale; resto
// carries the fraction truncation leaves to the next edge, so that long
// grids do not drift.
int SiguienteBorde(int desde, int tamano, double escala, double& resto) {
    // Two rows of 3 pixels at scale 2.5 measure 7.5 each: the first advances 7 and leaves 0.5, the
    // second advances 8, and the total is 15. Without the carry it would be 14. The caller starts
    // resto at 0 for each run of edges.
    const double medida = tamano * escala + resto;
    resto = medida - std::trunc(medida);
    return desde + int(std::trunc(medida));
}

// Must run before a layout with variable 303 is printed, or that document fails.
void InstalarSaldoCliente(TFuncionSaldoCliente funcion) { SaldoInstalado() = std::move(funcion); }

void InstalarCarpetaSalida(const QString& carpeta) { CarpetaInstalada() = carpeta; }
const QString& CarpetaSalida() { return CarpetaInstalada(); }

// Builds the PDF's name from the document's title: "Factura 10/2" becomes "Factura 10_2.pdf", and
// a blank title becomes "Documento.pdf". A given folder is put in front as it stands, so it has to
// end in its separator. The installed folder is used only when none is given, and with neither the
// file goes to the current folder.
QString ArchivoSinImpresora(const QString& carpeta, const QString& documento) {
    QString nombre = documento.trimmed().isEmpty() ? QStringLiteral("Documento") : documento.trimmed();
    // Control characters and the characters Windows forbids in file names turn into '_'; this also
    // keeps a slash in the title from being read as a folder.
    for (QChar& c : nombre)
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    nombre += QStringLiteral(".pdf");
    if (!carpeta.isEmpty())
        return carpeta + nombre;
    return CarpetaSalida().isEmpty() ? nombre : plataforma::Ruta({CarpetaSalida(), nombre});
}

// Returns an empty text for a number without a name, and ValorCampo then keeps the number itself
// as the field name.
QString NombreCampoInventario(qint32 variable) {
    static const QHash<qint32, QString> nombres = [] {
        QHash<qint32, QString> n{
            {400, QStringLiteral("Codigo_articulo")},
            {401, QStringLiteral("Referencia")},
            {402, QStringLiteral("Nombre_articulo")},
            {403, QStringLiteral("Unidad")},
            {404, QStringLiteral("Sigla_unidad")},
            {405, QStringLiteral("Codigo_clasificacion")},
            {406, QStringLiteral("Nombre_clasificacion")},
            {407, QStringLiteral("Codigo_Barras")},
            {408, QStringLiteral("Tipo_articulo")},
            {409, QStringLiteral("Pesable")},
            {410, QStringLiteral("Tipo")},
            {413, QStringLiteral("Documento")},
            {416, QStringLiteral("Cantidad")},
            {417, QStringLiteral("Precio_Unitario")},
            {418, QStringLiteral("Costo_Unitario")},
            {419, QStringLiteral("Valor_Total")},
            {420, QStringLiteral("Costo_Total")},
            {421, QStringLiteral("Ajuste_Costo")},
            {422, QStringLiteral("Almacen_Destino")},
            {424, QStringLiteral("Tarifa_Iva")},
            {425, QStringLiteral("Tope_minimo")},
            {426, QStringLiteral("Tope_maximo")},
            {427, QStringLiteral("Punto_reorden")},
            {428, QStringLiteral("Conteo")},
            {429, QStringLiteral("Numero_Item")},
            {439, QStringLiteral("Total_Item")},
            {453, QStringLiteral("Identidad_proveedor")},
            {454, QStringLiteral("Nombre_proveedor")},
            {455, QStringLiteral("Tipo_Ajuste_Costo")},
        };
        // Adds variables 443 to 452 as "Car1" to "Car10"; ValorCampo applies the same offset of
        // 442.
        for (int i = 1; i <= 10; ++i)
            n.insert(442 + i, QStringLiteral("Car%1").arg(i));
        return n;
    }();
    return nombres.value(variable);
}

// The mask is a sum of bits read by DibujarBordes: 1 top, 2 bottom, 4 left, 8 right. Horizontal
// lines give 1 + 2 = 3, vertical ones 4 + 8 = 12, both 15.
int MascaraBordes(bool verticales, bool horizontales) {
    if (verticales && horizontales)
        return 15;
    if (horizontales)
        return 3;
    if (verticales)
        return 12;
    return 0;
}

// ---- The canvas of one rendering ------------------------------------------------------

namespace {

// The device the pages go to: the printer's job, the preview's pages, or a
// PDF written for lack of a printer.
class Lienzo {
public:
    // Imprimir holds the canvas through a pointer to this base, so the destructor has to be
    // virtual for the PDF's painter and writer to be released.
    virtual ~Lienzo() = default;
    // Iniciar opens the document with its first page, so NuevaPagina is called only between pages.
    // Either may return a different painter, and the caller must drop the one it had. A run ends
    // with one call to Terminar, or to Abortar after a failure.
    virtual QPainter& Iniciar() = 0;
    virtual QPainter& NuevaPagina() = 0;
    virtual void Terminar() = 0;
    virtual void Abortar() = 0;
    virtual double PuntosX() const = 0;
    virtual double PuntosY() const = 0;
};

// Keeps no state of its own: the job, its painter and its measures live in the shared Impresora(),
// so only one such canvas can be in use at a time.
class LienzoImpresora : public Lienzo {
public:
    QPainter& Iniciar() override { return Impresora().IniciarTrabajo(); }
    QPainter& NuevaPagina() override {
        // The painter is asked for again after the page change and not remembered from Iniciar.
        Impresora().NuevaPagina();
        return *Impresora().Lienzo();
    }
    void Terminar() override { Impresora().TerminarTrabajo(); }
    void Abortar() override { Impresora().AbortarTrabajo(); }
    double PuntosX() const override { return Impresora().Medidas().puntosPorPulgadaX; }
    double PuntosY() const override { return Impresora().Medidas().puntosPorPulgadaY; }
};

// Draws on pages kept by the document, each with its own painter. The document is only referenced
// here and has to outlive the canvas.
class LienzoPrevia : public Lienzo {
public:
    explicit LienzoPrevia(TDocumentoPaginas& d) : doc_(d) {}
    // Pages count from 1. Starting a new document first leaves page 1 ready to be drawn.
    QPainter& Iniciar() override {
        doc_.NuevoDocumento();
        return *doc_.LienzoPagina(1);
    }
    QPainter& NuevaPagina() override { return *doc_.LienzoPagina(doc_.NuevaPagina()); }
    void Terminar() override { doc_.TerminarDocumento(); }
    // A failed preview is closed the same way as a finished one, so no page keeps an open painter.
    void Abortar() override { doc_.TerminarDocumento(); }
    double PuntosX() const override { return doc_.Medidas().puntosPorPulgadaX; }
    double PuntosY() const override { return doc_.Medidas().puntosPorPulgadaY; }

private:
    TDocumentoPaginas& doc_;
};

// Pages of the layout's size, at 600 dots per inch.
class LienzoPdf : public Lienzo {
public:
    LienzoPdf(const QString& archivo, const QString& titulo, QSize disenio) : pdf_(archivo) {
        pdf_.setResolution(kPuntos);
        pdf_.setTitle(titulo);
        // Layout pixels divided by pixels per inch give the paper size in inches. ExactMatch stops
        // Qt from replacing it with a standard size that is close, and the empty margins put the
        // origin at the paper's corner, where the layout's coordinates start.
        const QSizeF pulgadas(double(disenio.width()) / kPixelesPorPulgada,
                              double(disenio.height()) / kPixelesPorPulgada);
        pdf_.setPageLayout(QPageLayout(QPageSize(pulgadas, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                       QPageLayout::Portrait, QMarginsF()));
    }
    QPainter& Iniciar() override {
        // begin fails when the file cannot be opened for writing, for instance in a read-only
        // folder. The exception ends the run through Abortar.
        if (!lienzo_.begin(&pdf_))
            throw ErrorImpresion(QStringLiteral("No se pudo escribir el archivo PDF."));
        return lienzo_;
    }
    // A PDF keeps one painter for the whole document; newPage only moves it to a blank page.
    QPainter& NuevaPagina() override {
        pdf_.newPage();
        return lienzo_;
    }
    void Terminar() override { lienzo_.end(); }
    void Abortar() override {
        // Abortar also runs when begin has failed, and the painter is then not active and has
        // nothing to end.
        if (lienzo_.isActive())
            lienzo_.end();
    }
    double PuntosX() const override { return kPuntos; }
    double PuntosY() const override { return kPuntos; }

private:
    static constexpr int kPuntos = 600;
    // Declared before the painter on purpose: members are destroyed in reverse order, and a
    // painter must be gone before the device it paints on.
    QPdfWriter pdf_;
    QPainter lienzo_;
};

}  // namespace

// ---- The renderer -------------------------------------------------------------------

TFrmImpresorFormas::TFrmImpresorFormas()
    : FechaDocumento(DiaCero()),
      HoraDocumento(DiaCero()),
      Fecha124(DiaCero()),
      Fecha132(DiaCero()),
      Fecha133(DiaCero()),
      vista_(CrearVistaPrevia()) {
    // The columns of the in-memory table that lists the variables a layout uses, one record per
    // variable. They all have to be added before CreateDataSet, which builds the table from them.
    ClnVariablesUtilizadas.AddField(QStringLiteral("Consecutivo"), datos::ftInteger);
    ClnVariablesUtilizadas.AddField(QStringLiteral("Codigo"), datos::ftInteger);
    ClnVariablesUtilizadas.AddField(QStringLiteral("Contenido"), datos::ftString, 250);
    ClnVariablesUtilizadas.AddField(QStringLiteral("Acumulable"), datos::ftBoolean);
    ClnVariablesUtilizadas.AddField(QStringLiteral("Acumulado"), datos::ftCurrency);
    ClnVariablesUtilizadas.AddField(QStringLiteral("Estado"), datos::ftBoolean);
    ClnVariablesUtilizadas.AddField(QStringLiteral("Tipo"), datos::ftString, 1);
    ClnVariablesUtilizadas.AddField(QStringLiteral("Fin"), datos::ftBoolean);
    ClnVariablesUtilizadas.CreateDataSet();
}

TFrmImpresorFormas::~TFrmImpresorFormas() = default;

// Variable 14 prints this client, and variable 303 asks for its balance with the store and the
// cutoff date. ImprimirFormato sets them again on every run.
void TFrmImpresorFormas::FijarCliente(const QString& cliente, qint32 almacen, const QDateTime& fechaCorte) {
    cliente_ = cliente;
    almacen_ = almacen;
    fechaCorte_ = fechaCorte;
}

// Fills the cache that FormatoVariable and Registrar read. Imprimir calls it on every run, so a
// change made in the formats screen shows in the next document.
void TFrmImpresorFormas::LeerVariables() {
    if (!DMImpresion)
        throw ErrorImpresion(QStringLiteral("No hay módulo de impresión."));
    DMImpresion->TblVariable.Open();
    variables_.clear();
    // A code can have several rows. The order by CLASIFICACION together with the check in the loop
    // keeps the one that sorts first; without the order, the row kept would depend on the
    // database.
    fb::Query q(DMImpresion->TblVariable.Database(), DMImpresion->TblVariable.Transaction(),
                QStringLiteral(
                    "SELECT CODIGO, FORMATO, DECIMALES, CONTENIDO, TIPO, ENCADENAMIENTO, FORMATOTEXTO FROM VARIABLES "
                    "ORDER BY CODIGO, CLASIFICACION"));
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const qint32 codigo = q.FieldByName(QStringLiteral("CODIGO")).AsInteger();
        if (variables_.contains(codigo))
            continue;
        // CONTENIDO and ENCADENAMIENTO are kept untrimmed, since they are text to be printed or
        // stored. The other texts are compared with exact codes, and a trailing blank would break
        // the match.
        variables_.insert(codigo, {q.FieldByName(QStringLiteral("FORMATO")).AsString().trimmed(),
                                   q.FieldByName(QStringLiteral("DECIMALES")).AsInteger(),
                                   q.FieldByName(QStringLiteral("CONTENIDO")).AsString(),
                                   q.FieldByName(QStringLiteral("TIPO")).AsString().trimmed(),
                                   q.FieldByName(QStringLiteral("ENCADENAMIENTO")).AsString(),
                                   q.FieldByName(QStringLiteral("FORMATOTEXTO")).AsString().trimmed()});
    }
    variablesLeidas_ = true;
}

// Turns a raw text into its printed form by type: F date, T text, V number. A variable without a
// row in the cache, or any other type, comes back unchanged. A date or number that cannot be read
// throws ErrorConversion, which ends the document.
QString TFrmImpresorFormas::FormatoVariable(const QString& valor, qint32 variable, QChar tipo) {
    const auto it = variables_.constFind(variable);
    if (it == variables_.constEnd())
        return valor;
    const Variable& v = *it;
    if (tipo == u'F') {
        // Callers pass dates as day/month/year, and one or two digits are both read.
        const QDate fecha = QDate::fromString(valor.trimmed(), QStringLiteral("d/M/yyyy"));
        if (!fecha.isValid())
            throw ErrorConversion(QStringLiteral("'%1' no es una fecha válida").arg(valor));
        static const QStringList patrones{QStringLiteral("dd/mm/yy"), QStringLiteral("dd/mm/yyyy"),
                                          QStringLiteral("mm/dd/yy"), QStringLiteral("mm/dd/yyyy"),
                                          QStringLiteral("yy/mm/dd"), QStringLiteral("yyyy/mm/dd")};
        // Formats are the single digits 0 to 5, used as an index into the list: "3" gives
        // mm/dd/yyyy. An empty, longer or higher value gives an index out of range, and the date
        // stays as it came.
        const int f = v.formato.size() == 1 ? v.formato.at(0).unicode() - u'0' : -1;
        return f >= 0 && f < patrones.size() ? FormatDateTime(patrones.at(f), fecha) : valor;
    }
    if (tipo == u'T') {
        // A text's case is FORMATOTEXTO, what the formats screen sets.
        QString texto = valor;
        if (v.formatoTexto == u"1")
            texto = AsciiMayusculas(texto);
        else if (v.formatoTexto == u"2")
            texto = AsciiMinusculas(texto);
        // CONTENIDO is a suffix here: "30" with the content "días" prints "30 días".
        if (!v.contenido.trimmed().isEmpty())
            texto += u' ' + v.contenido;
        return texto;
    }
    if (tipo == u'V') {
        bool ok = false;
        // Reads a point as the decimal mark in every locale and accepts no thousands separators.
        // An empty text fails too, which is why ValorCampo turns one into "0".
        const double numero = valor.trimmed().toDouble(&ok);
        if (!ok)
            throw ErrorConversion(QStringLiteral("'%1' no es un valor numérico válido").arg(valor));
        // Formats 2 to 5 add d decimal places: format 5 with 3 decimals gives ###,###,##0.000. A
        // count of 0 means the format's own default, one place for format 2 and two for the
        // others. A '#' drops a trailing zero and a '0' keeps it.
        const int d = qMax(0, v.decimales);
        QString mascara;
        if (v.formato == u"0")
            mascara = QStringLiteral("###,###,###");
        else if (v.formato == u"1")
            mascara = QStringLiteral("###,###,##0");
        else if (v.formato == u"2")
            mascara = QStringLiteral("###,###,###.") + QString(d == 0 ? 1 : d, u'#');
        else if (v.formato == u"3")
            mascara = QStringLiteral("###,###,###.") + QString(d == 0 ? 2 : d, u'0');
        else if (v.formato == u"4")
            mascara = QStringLiteral("###,###,##0.") + QString(d == 0 ? 2 : d, u'#');
        else if (v.formato == u"5")
            mascara = QStringLiteral("###,###,##0.") + QString(d == 0 ? 2 : d, u'0');
        else
            return valor;
        return FormatFloat(mascara, numero);
    }
    return valor;
}

// Reads the currency name of this machine's till once per run. The result is remembered even when
// it is empty, so a missing till is not looked up again for every amount. ImprimirFormato clears
// it.
QString TFrmImpresorFormas::NombreMoneda() {
    if (moneda_)
        return *moneda_;
    QString nombre;
    plataforma::Registro registro;
    if (registro.ExisteClave(kClaveRegistroCajas) && DMImpresion) {
        const QString caja =
            DesEncriptar(plataforma::Registro::Leer(kClaveRegistroCajas, QStringLiteral("Caja"), QStringLiteral("01")));
        auto q = DMImpresion->Preparar({QStringLiteral("SELECT NOMBRE_MONEDA FROM CAJA WHERE CODIGO = :COD")});
        // A till's code is text in the registry but a number in the table, so "01" looks for 1.
        q->ParamByName(QStringLiteral("COD")).SetInteger(CadenaAEntero(caja.trimmed()));
        q->ExecQuery();
        if (!q->Eof())
            nombre = q->FieldByName(QStringLiteral("NOMBRE_MONEDA")).AsString().trimmed();
    }
    moneda_ = nombre;
    return nombre;
}

// Reads a variable's raw text from its data set and then formats it. The field is normally named
// after the number, so the query has to return a column called "23" for variable 23. The numbered
// cases handle variables that need a lookup or tolerate a missing field.
QString TFrmImpresorFormas::ValorCampo(qint32 variable, datos::TDataSet* ds, QChar tipo, bool enLetras,
                                       bool nombreInventario) {
    QString nombre = QString::number(variable);
    if (nombreInventario) {
        const QString inventario = NombreCampoInventario(variable);
        if (!inventario.isEmpty())
            nombre = inventario;
    }
    // Two ways to reach the field: campo throws when there is no data set, while campoOpcional
    // returns null when the set or the field is missing, so that the case can print a default.
    auto campo = [&]() -> datos::TField& {
        if (!ds)
            throw ErrorImpresion(QStringLiteral("Falta el conjunto de datos de la variable %1").arg(variable));
        return ds->FieldByName(nombre);
    };
    auto campoOpcional = [&]() -> datos::TField* { return ds ? ds->FindField(nombre) : nullptr; };

    QString texto;
    switch (variable) {
    // Adds the verification digit to the client's number: "900123" with digit "4" prints
    // "900123-4". A failed query leaves the number alone and does not end the document.
    case 14: {
        texto = cliente_;
        try {
            auto q = DMImpresion->Preparar(
                {QStringLiteral("SELECT VERIFICACION DV FROM CLIENTE WHERE IDENTIFICACION =:IDCLIENTE")});
            q->ParamByName(QStringLiteral("IDCLIENTE")).SetString(cliente_);
            q->ExecQuery();
            const QString dv = q->Eof() ? QString() : q->FieldByName(QStringLiteral("DV")).AsString().trimmed();
            if (!dv.isEmpty())
                texto = cliente_ + u'-' + dv;
        } catch (const std::exception&) {
            texto = cliente_;
        }
        break;
    }
    // A missing field prints as an empty text here, not as the undefined mark of the general case.
    case 108:
        if (datos::TField* c = campoOpcional())
            texto = c->AsString();
        break;
    // Amounts that not every document has. A missing field or a value that is no amount prints as
    // a zero, which FormatoVariable can still format.
    case 109:
    case 110:
    case 115:
    case 117:
    case 131:
        texto = QStringLiteral("0");
        if (datos::TField* c = campoOpcional()) {
            try {
                texto = c->AsCurrency().ATexto();
            } catch (const std::exception&) {
                texto = QStringLiteral("0");
            }
        }
        break;
    // The field holds a code: 48 and 49 are spelt out, and any other value prints nothing.
    case 128: {
        const QString v = campo().AsString().trimmed();
        if (v == u"48")
            texto = QStringLiteral("Responsable de Impuesto sobre las ventas - IVA");
        else if (v == u"49")
            texto = QStringLiteral("No responsable de IVA");
        break;
    }
    // The balance comes from the installed function and not from the field; the field is read only
    // so that the document fails without its data set.
    case 303: {
        (void)campo();
        const TFuncionSaldoCliente& saldo = SaldoInstalado();
        if (!saldo)
            throw ErrorImpresion(QStringLiteral("No hay consulta del saldo del cliente."));
        // The client may arrive with its verification digit: "900123-4" is cut to "900123" for the
        // query.
        const qsizetype guion = cliente_.indexOf(u'-');
        const QString id = guion < 0 ? cliente_ : cliente_.left(guion);
        // The function receives the day after the cutoff: a cutoff of 30 June is passed as 1 July.
        texto = FloatToStr(saldo(almacen_, id, fechaCorte_.date().addDays(1)).Pendiente);
        break;
    }
    default:
        if (variable >= 443 && variable <= 452) {
            // campo throws when there is no data set, so the lines below never follow a null
            // pointer.
            if (!ds)
                (void)campo();
            const qint32 subcodigo = ds->FieldByName(QStringLiteral("SubCodigo")).AsInteger();
            if (subcodigo != 0) {
                // A column name cannot be a query parameter, so it is joined to the text. It comes
                // only from the number: 445 gives "Car3", and the range check above limits it to
                // Car1 through Car10. An item with subcode 0 is not looked up and prints empty.
                const QString columna = QStringLiteral("Car%1").arg(variable - 442);
                auto q = DMImpresion->Preparar({QStringLiteral("select ") + columna +
                                                QStringLiteral(" from producto where codigo = :cod and "
                                                               "subcodigo = :sub")});
                q->ParamByName(QStringLiteral("cod"))
                    .SetString(ds->FieldByName(QStringLiteral("codigo_concepto")).AsString());
                q->ParamByName(QStringLiteral("sub"))
                    .SetInteger(ds->FieldByName(QStringLiteral("subcodigo")).AsInteger());
                q->ExecQuery();
                if (!q->Eof())
                    texto = q->FieldByName(columna).AsString();
            }
            break;
        }
        // A layout may name a variable its data set lacks. The fixed mark is then returned at
        // once, past FormatoVariable, which would reject it as a number.
        datos::TField* c = campoOpcional();
        if (!c)
            return kVariableNoDefinida;
        texto = c->AsString();
        if (tipo == u'V' && texto.isEmpty())
            texto = QStringLiteral("0");
        if (enLetras) {
            // Without a decimal point the amount loses its minus sign and is spelt as a whole
            // number followed by the currency. With one, ValorEnLetras also receives the name for
            // the cents.
            if (!texto.contains(u'.')) {
                texto.remove(u'-');
                texto = NumeroALetras(texto.trimmed()) + NombreMoneda();
            } else {
                texto = ValorEnLetras(texto.trimmed(), NombreMoneda(), QStringLiteral("CENTAVOS"), true);
            }
        }
        break;
    }
    return FormatoVariable(texto, variable, tipo);
}

// Answers the date and time variables from the public fields and today's date, and leaves the rest
// to the table. The data sets can be null as long as the layout uses no variable that requires
// them.
QString TFrmImpresorFormas::ValorVariable(qint32 variable, datos::TDataSet* detalle, datos::TDataSet* maestro,
                                          datos::TDataSet* segundo) {
    const QDate fecha = FechaDocumento.date();
    switch (variable) {
    case 1: return QString::number(fecha.day());
    case 2: return QString::number(fecha.month());
    case 3: return TDMImpresion::NombreMes(fecha.month());
    case 4: return TDMImpresion::NombreMes(fecha.month()).left(3);
    case 5: return QString::number(fecha.year());
    // The last two digits of a four-digit year: 2024 gives "24".
    case 6: return QString::number(fecha.year()).mid(2, 2);
    case 19: return HoraACadena(HoraDocumento.time());
    // 24 and 200 print the same document date, but each with the format stored under its own
    // number.
    case 24:
    case 200: return FormatoVariable(FechaACadena(fecha), variable, u'F');
    case 25: return FormatoVariable(FechaACadena(plataforma::Hoy()), variable, u'F');
    case 124: return FormatoVariable(FechaACadena(Fecha124.date()), variable, u'F');
    case 132: return FormatoVariable(FechaACadena(Fecha132.date()), variable, u'F');
    case 133: return FormatoVariable(FechaACadena(Fecha133.date()), variable, u'F');
    default: break;
    }
    // Checked before the conversion to size_t, where a negative number would turn into a huge
    // index.
    if (variable < 0 || variable >= kMaximoVariable)
        return {};
    const Regla& r = TablaVariables()[size_t(variable)];
    switch (r.fuente) {
    case Fuente_::Maestro: return ValorCampo(variable, maestro, r.tipo, r.enLetras, r.nombreInventario);
    case Fuente_::Detalle: return ValorCampo(variable, detalle, r.tipo, r.enLetras, r.nombreInventario);
    case Fuente_::Segundo: return ValorCampo(variable, segundo, r.tipo, r.enLetras, r.nombreInventario);
    default: return {};
    }
}

QString TFrmImpresorFormas::Resultado(qint32 variable, datos::TDataSet* detalle, datos::TDataSet* maestro,
                                      datos::TDataSet* segundo) {
    return ValorVariable(variable, detalle, maestro, segundo);
}

// A variable used by several objects gets one record only. One without a stored row is still
// registered, with an empty content and type.
void TFrmImpresorFormas::Registrar(qint32 variable) {
    if (ClnVariablesUtilizadas.Locate(QStringLiteral("Codigo"), {variable}))
        return;
    const Variable v = variables_.value(variable);
    ClnVariablesUtilizadas.Append();
    ClnVariablesUtilizadas.FieldByName(QStringLiteral("Consecutivo"))
        .SetAsInteger(ClnVariablesUtilizadas.RecordCount() + 1);
    ClnVariablesUtilizadas.FieldByName(QStringLiteral("Codigo")).SetAsInteger(variable);
    ClnVariablesUtilizadas.FieldByName(QStringLiteral("Contenido")).SetAsString(v.encadenamiento);
    ClnVariablesUtilizadas.FieldByName(QStringLiteral("Acumulable")).SetAsBoolean(false);
    ClnVariablesUtilizadas.FieldByName(QStringLiteral("Acumulado")).SetAsCurrency(Moneda());
    ClnVariablesUtilizadas.FieldByName(QStringLiteral("Estado")).SetAsBoolean(false);
    ClnVariablesUtilizadas.FieldByName(QStringLiteral("Tipo")).SetAsString(v.tipo);
    ClnVariablesUtilizadas.FieldByName(QStringLiteral("Fin")).SetAsBoolean(false);
    ClnVariablesUtilizadas.Post();
}

// Lists the variables of the fields and of the columns of first-detail grids, and takes the rows
// per page from such a grid. It needs LeerVariables to have run. With several of these grids the
// last one sets the rows per page; with none the count stays as Imprimir left it, 0.
void TFrmImpresorFormas::VariablesUtilizadas(const TPaginaFormato& pagina) {
    for (const auto& o : pagina.Objetos()) {
        if (const auto* campo = dynamic_cast<const TObjetoCampo*>(o.get())) {
            Registrar(campo->Variable());
        } else if (const auto* grid = dynamic_cast<const TObjetoGrid*>(o.get())) {
            if (grid->NumeroDetalle() != 1)
                continue;
            const TRejillaImpresion& r = grid->Rejilla();
            for (int c = 0; c < r.ColCount(); ++c)
                Registrar(r.Columns()[c].Variable());
            const int visibles = r.VisibleRowCount();
            filasPorPagina_ = visibles > 1 ? visibles : 1;
        }
    }
}

// Restarts the flags of the accumulable records: Estado is cleared, and Fin is set when the code
// is above 10000. Each record is edited and posted on its own, and the cursor ends past the last
// one.
void TFrmImpresorFormas::Acumular() {
    for (ClnVariablesUtilizadas.First(); !ClnVariablesUtilizadas.Eof(); ClnVariablesUtilizadas.Next()) {
        if (!ClnVariablesUtilizadas.FieldByName(QStringLiteral("Acumulable")).AsBoolean())
            continue;
        ClnVariablesUtilizadas.Edit();
        ClnVariablesUtilizadas.FieldByName(QStringLiteral("Estado")).SetAsBoolean(false);
        ClnVariablesUtilizadas.FieldByName(QStringLiteral("Fin"))
            .SetAsBoolean(ClnVariablesUtilizadas.FieldByName(QStringLiteral("Codigo")).AsInteger() > 10000);
        ClnVariablesUtilizadas.Post();
    }
}

// ---- Drawing ----------------------------------------------------------------------------

QRect TFrmImpresorFormas::Escalar(const QRect& r) const {
    // Scales the edges and not the sizes, so that objects that touch in the layout still touch on
    // paper. At scale 1.5 an object from 1 to 2 covers 1 to 3, and its neighbour starts at 3.
    // Scaling the width of 1 by itself would give 1 and leave a gap.
    return DeBordes(int(std::trunc(r.left() * sx_)), int(std::trunc(r.top() * sy_)),
                    int(std::trunc((r.left() + r.width()) * sx_)), int(std::trunc((r.top() + r.height()) * sy_)));
}

// Sets the font and pen, and also the background that the text methods fill with, so it has to be
// called before each text whose style differs.
void TFrmImpresorFormas::UsarFuente(QPainter& lienzo, const Fuente& fuente, qint32 colorFondo) {
    QFont f = FuenteQt(fuente);
    // The size in the device's dots, whatever resolution the device reports.
    const double puntos = fuente.tamano > 0 ? fuente.tamano : 8;
    // sy_ times the pixels per inch is the device's resolution, so this is points × dpi / 72: 8
    // points at 600 dpi give 67 dots. The minimum of 1 is there because Qt rejects a pixel size of
    // 0.
    f.setPixelSize(qMax(1, int(std::lround(puntos * sy_ * kPixelesPorPulgada / 72.0))));
    lienzo.setFont(f);
    lienzo.setPen(ColorDeValor(fuente.color));
    fondo_ = ColorDeValor(colorFondo);
}

// Draws one line over its own background, clipped to its rectangle so that a wide text does not
// reach the next cell. An alignment code other than 0, 1 or 2 draws nothing, not even the
// background.
void TFrmImpresorFormas::DibujarLinea(QPainter& lienzo, const QString& texto, const QRect& linea, int alineacion) {
    const QFontMetrics fm(lienzo.font());
    const int ancho = fm.horizontalAdvance(texto);
    int x;
    switch (alineacion) {
    case 0: x = linea.left(); break;
    case 1: x = linea.left() + linea.width() - ancho; break;
    case 2: x = linea.left() + (linea.width() - ancho) / 2; break;
    default: return;
    }
    // Centres the font's height in the line. drawText takes the baseline, hence the ascent added
    // to y below.
    const int y = linea.top() + (linea.height() - fm.height()) / 2;
    lienzo.save();
    lienzo.setClipRect(linea);
    lienzo.fillRect(linea, fondo_);
    if (!texto.isEmpty())
        lienzo.drawText(QPoint(x, y + fm.ascent()), texto);
    lienzo.restore();
}

// Wraps the text by words inside the rectangle and paints the background of what is left below.
// The first line is drawn even if it is taller than the rectangle; later ones only if they fit
// whole, and the rest of the text is cut off.
void TFrmImpresorFormas::DibujarTexto(QPainter& lienzo, const QString& texto, QRect rect, int alineacion,
                                      bool enmarcado) {
    if (enmarcado) {
        // One layout pixel is left free on each side, so that the background does not cover the
        // frame, or the one shared with the neighbouring cell. Below scale 1 it truncates to 0.
        const int dx = int(std::trunc(sx_)), dy = int(std::trunc(sy_));
        rect = DeBordes(rect.left() + dx, rect.top() + dy, rect.left() + rect.width() - dx,
                        rect.top() + rect.height() - dy);
    }
    const QFontMetrics fm(lienzo.font());
    const int alto = fm.height();
    const int fondoRect = rect.top() + rect.height();
    QRect linea(rect.left(), rect.top(), rect.width(), alto);
    QString actual;
    // The position in actual of the last blank where the line may be broken, or -1 when it has
    // none.
    int corte = -1;
    bool detenido = false;
    for (qsizetype i = 0; i < texto.size() && !detenido; ++i) {
        const QChar c = texto.at(i);
        if (c == u'\n' && i > 0 && texto.at(i - 1) == u'\r')
            continue;  // the line feed of a CR LF pair
        const bool salto = c == u'\r' || c == u'\n';
        // Tests the line with the new character before adding it. With room for 8 equal
        // characters, "uno dos tres" overflows at the 't': "uno dos" is drawn, the blank at the
        // break is dropped, and the 't' starts the next line. A word longer than the line has no
        // blank and is split where it overflows.
        if (!salto && fm.horizontalAdvance(DerechaSinBlancos(actual + c)) > rect.width()) {
            if (corte >= 0) {
                DibujarLinea(lienzo, actual.left(corte), linea, alineacion);
                actual = actual.mid(corte + 1);
            } else {
                DibujarLinea(lienzo, actual, linea, alineacion);
                actual.clear();
            }
            corte = -1;
            linea.translate(0, alto);
            if (linea.top() + linea.height() > fondoRect) {
                detenido = true;
                break;
            }
        }
        // Blanks at the start of a line are dropped, so wrapped lines begin at the edge.
        if (c == u' ') {
            if (actual.isEmpty())
                continue;
            corte = int(actual.size());
            actual += c;
        } else if (salto) {
            // A line break is made by filling the line with blanks until it exceeds the width, so
            // that the next visible character wraps at this point. With 60 dots free and blanks of
            // 6, 60 / 6 + 1 = 11 blanks are added.
            const int blanco = qMax(1, fm.horizontalAdvance(u' '));
            const int faltan = (rect.width() - fm.horizontalAdvance(actual)) / blanco + 1;
            if (faltan > 0)
                actual += QString(faltan, u' ');
            corte = int(actual.size());
        } else {
            actual += c;
        }
    }
    // No room was left for another line, so there is neither a last line to draw nor anything
    // below it to paint.
    if (detenido)
        return;
    // A blank text paints the whole rectangle from its top. Otherwise the fill starts below the
    // last line, so as not to cover what has just been drawn.
    const bool blanco = texto.trimmed().isEmpty();
    DibujarLinea(lienzo, actual, linea, alineacion);
    const int desde = blanco ? rect.top() : linea.top() + linea.height();
    if (desde < fondoRect)
        lienzo.fillRect(DeBordes(rect.left(), desde, rect.left() + rect.width(), fondoRect), fondo_);
}

// Draws the sides set in the mask: 1 top, 2 bottom, 4 left, 8 right. It goes after the text, whose
// background would paint over it. Lines stand on the exclusive edges, so two neighbouring cells
// draw their common side in the same place.
void TFrmImpresorFormas::DibujarBordes(QPainter& lienzo, int mascara, const QRect& r) {
    if (mascara == 0)
        return;
    const int derecha = r.left() + r.width(), abajo = r.top() + r.height();
    lienzo.save();
    QPen pluma(Qt::black);
    // One layout pixel wide, but never under one dot, so that borders remain visible at small
    // scales.
    pluma.setWidthF(qMax(1.0, std::trunc(sx_)));
    lienzo.setPen(pluma);
    if (mascara & 8)
        lienzo.drawLine(derecha, r.top(), derecha, abajo);
    if (mascara & 4)
        lienzo.drawLine(r.left(), r.top(), r.left(), abajo);
    if (mascara & 2)
        lienzo.drawLine(r.left(), abajo, derecha, abajo);
    if (mascara & 1)
        lienzo.drawLine(r.left(), r.top(), derecha, r.top());
    lienzo.restore();
}

// Draws the text as a QR code stretched to the rectangle; an empty text draws nothing.
void TFrmImpresorFormas::DibujarQR(QPainter& lienzo, const QString& texto, const QRect& rect) {
    if (texto.trimmed().isEmpty())
        return;
    const QByteArray datos = texto.toUtf8();
    // Version 0 lets the library choose the smallest symbol that holds the text. It returns null
    // when the text is too long, among other failures, and the document then ends.
    QRcode* codigo = QRcode_encodeString8bit(datos.constData(), 0, QR_ECLEVEL_M);
    if (!codigo)
        throw ErrorImpresion(QStringLiteral("No se pudo generar el código QR."));
    const int n = codigo->width;
    // A margin of four modules, as readers expect.
    const int borde = 4;
    // One image pixel per module: a symbol of 21 modules makes an image of 29 with the margin.
    // Filling with 0 first leaves the margin and the light modules white.
    QImage imagen(n + 2 * borde, n + 2 * borde, QImage::Format_Mono);
    imagen.setColor(0, qRgb(255, 255, 255));
    imagen.setColor(1, qRgb(0, 0, 0));
    imagen.fill(0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (codigo->data[y * n + x] & 1)
                imagen.setPixel(x + borde, y + borde, 1);
    // The library allocates the symbol and the caller has to free it; by now all its modules are
    // in the image.
    QRcode_free(codigo);
    lienzo.save();
    // Smoothing would blur the edges of the modules when the small image is enlarged.
    lienzo.setRenderHint(QPainter::SmoothPixmapTransform, false);
    lienzo.drawImage(rect, imagen);
    lienzo.restore();
}

// An index outside the bookmarks goes to the last record. Without a data set or bookmarks the
// cursor does not move.
void TFrmImpresorFormas::PosicionarDetalle(datos::TDataSet* detalle, int indice) {
    if (!detalle || marcas_.empty())
        return;
    if (indice >= 0 && indice < int(marcas_.size()))
        detalle->GotoBookmark(marcas_[size_t(indice)]);
    else
        detalle->GotoBookmark(marcas_.back());
}

// Draws the titles and one page of rows, moving the data sets' cursors as it goes down. primera is
// the index, from 0, of the record in the first row under the titles.
void TFrmImpresorFormas::DibujarDetalle(QPainter& lienzo, const TObjetoGrid& grid, const Datos& d, int primera) {
    const TRejillaImpresion& g = grid.Rejilla();
    const bool deDetalle = grid.NumeroDetalle() == 1;
    const QRect total = Escalar(grid.BoundsRect());
    const int lineaH = g.LineaHorizontal(), lineaV = g.LineaVertical();
    const int filas = g.VisibleRowCount() + g.FixedRows();
    // One column more than those wholly visible, to include the one cut by the grid's edge, but
    // never more than there are.
    const int columnas = qMin(g.FixedCols() + g.VisibleColCount() + 1, g.ColCount());
    int arriba = total.top();
    double resto = 0;
    for (int j = 0; j < filas; ++j) {
        int abajo;
        if (j == filas - 1) {
            // The last row ends at the grid's own edge, whatever the sum of heights gives; the
            // last column does the same below. This keeps the outer frame joined to the cells.
            abajo = total.top() + total.height();
        } else {
            abajo = SiguienteBorde(arriba, g.RowHeights(j) + lineaH, sy_, resto);
        }
        const bool fija = j < g.FixedRows();
        bool conRegistro = false;
        if (!fija) {
            // With 10 rows per page and one title row, row 1 of page 2 gives r = 10 + 1 - 1 = 10,
            // the eleventh record.
            const int r = primera + j - g.FixedRows();
            // Rows past the last record are still drawn, empty, so that the grid keeps its full
            // height.
            conRegistro = r < (deDetalle ? registrosDetalle_ : registrosSegundo_);
            if (conRegistro) {
                // The second detail has no bookmarks and is walked with Next. Under one title row,
                // row 1 shows the record the cursor is already on, so the advance starts at row 2.
                if (j >= 2) {
                    datos::TDataSet* avanza = grid.NumeroDetalle() == 2 ? d.segundo : d.detalle;
                    if (avanza)
                        avanza->Next();
                }
                // Places the detail by record number, which overrides any advance made above and
                // lets several grids draw the same records. A single record needs no move.
                if (d.detalle && registrosDetalle_ > 1) {
                    if (r < int(marcas_.size()))
                        d.detalle->GotoBookmark(marcas_[size_t(r)]);
                    else if (r - 1 >= 0 && r - 1 < int(marcas_.size()))
                        d.detalle->GotoBookmark(marcas_[size_t(r - 1)]);
                }
            }
        }
        int izquierda = total.left();
        double restoC = 0;
        for (int c = 0; c < columnas; ++c) {
            int derecha;
            if (c == columnas - 1) {
                derecha = total.left() + total.width();
            } else {
                derecha = SiguienteBorde(izquierda, g.ColWidths(c) + lineaV, sx_, restoC);
            }
            const QRect celda = DeBordes(izquierda, arriba, derecha, abajo);
            const TImpColumn& col = g.Columns()[c];
            if (fija) {
                UsarFuente(lienzo, col.Title().Font(), col.Title().Color());
                DibujarTexto(lienzo, col.Title().Caption(), celda, Alinear(col.Title().Alignment()), true);
                DibujarBordes(lienzo, MascaraBordes(g.Opcion(goFixedVertLine), g.Opcion(goFixedHorzLine)), celda);
            } else {
                UsarFuente(lienzo, col.Font(), col.Color());
                const QString valor =
                    conRegistro ? Resultado(col.Variable(), d.detalle, d.maestro, d.segundo) : QString();
                DibujarTexto(lienzo, valor, celda, Alinear(col.Alignment()), true);
                DibujarBordes(lienzo, MascaraBordes(g.Opcion(goVertLine), g.Opcion(goHorzLine)), celda);
            }
            izquierda = derecha;
        }
        // Each row starts exactly where the last one ended, as each cell does above, so rounding
        // opens no gaps.
        arriba = abajo;
    }
    if (grid.Bordes())
        DibujarBordes(lienzo, 15, total);
}

void TFrmImpresorFormas::DibujarPagina(QPainter& lienzo, const TPaginaFormato& pagina, const Datos& d, int p,
                                       int total) {
    const int porPagina = qMax(1, filasPorPagina_);
    // Stays 0 on every page when no grid has set the rows per page.
    const int primera = (p - 1) * filasPorPagina_;
    // Pass 1: the detail grids; pass 2: the rest. Each from the top object down.
    for (int i = pagina.ControlCount() - 1; i >= 0; --i)
        if (const auto* grid = dynamic_cast<const TObjetoGrid*>(pagina.Controls(i)); grid && grid->Visible())
            DibujarDetalle(lienzo, *grid, d, primera);
    // Runs after the grids because they leave the detail's cursor on their last row; the fields
    // below set it again for themselves. Objects drawn here also stay on top of the grids.
    for (int i = pagina.ControlCount() - 1; i >= 0; --i) {
        const TObjetoEditor* o = pagina.Controls(i);
        if (!o->Visible())
            continue;
        const QRect r = Escalar(o->BoundsRect());
        if (const auto* texto = dynamic_cast<const TObjetoEdit*>(o)) {
            UsarFuente(lienzo, texto->Font(), texto->Color());
            DibujarTexto(lienzo, texto->Text(), r, Alinear(texto->Alignment()), texto->Bordes());
            if (texto->Bordes())
                DibujarBordes(lienzo, 15, r);
        } else if (const auto* campo = dynamic_cast<const TObjetoCampo*>(o)) {
            // Fields marked for the end, such as totals, come out on the last page only.
            if (campo->HojaFin() && p != total)
                continue;
            if (registrosDetalle_ > 0) {
                // Fields show the page's last record. With 25 records and 10 per page, page 1 goes
                // to index 9, while page 3, where 20 + 10 is past the end, goes to index 24.
                const int primeraCampo = (p - 1) * porPagina;
                PosicionarDetalle(d.detalle, primeraCampo + porPagina < registrosDetalle_ ? primeraCampo + porPagina - 1
                                                                                          : registrosDetalle_ - 1);
            }
            const QString valor = Resultado(campo->Variable(), d.detalle, d.maestro, d.segundo);
            // This variable's value is drawn as a QR code and takes no font, background or frame.
            if (campo->Variable() == kVariableQR) {
                DibujarQR(lienzo, valor, r);
                continue;
            }
            UsarFuente(lienzo, campo->Font(), campo->Color());
            DibujarTexto(lienzo, valor, r, Alinear(campo->Alignment()), campo->Bordes());
            if (campo->Bordes())
                DibujarBordes(lienzo, 15, r);
        } else if (const auto* imagen = dynamic_cast<const TObjetoImage*>(o)) {
            if (!imagen->Picture().isNull())
                lienzo.drawImage(r, imagen->Picture());
            if (imagen->Bordes())
                DibujarBordes(lienzo, 15, r);
        }
    }
}

// ---- ImprimirFormato ---------------------------------------------------------------------

bool TFrmImpresorFormas::ImprimirFormato(int formato, datos::TDataSet* detalle, datos::TDataSet* maestro,
                                         datos::TDataSet* segundo, qint16 destino, bool formaContinua, bool horizontal,
                                         const QString& cliente, qint32 almacen, const QDateTime& fechaCorte,
                                         bool guardarArchivos, const QString& carpeta, const QString& documento,
                                         int altoImagen, int anchoImagen) {
    // Runs one document and reports the result as a bool; no exception from Imprimir leaves this
    // method. Currency and bookmarks are cleared first, since they belong to the previous run and
    // its data set.
    FijarCliente(cliente, almacen, fechaCorte);
    moneda_.reset();
    marcas_.clear();
    bool resultado = true;
    try {
        // Without a second set the detail takes its place, so a second grid shows the detail's
        // records.
        Imprimir(formato, {detalle, maestro, segundo ? segundo : detalle}, destino, formaContinua, horizontal,
                 guardarArchivos, carpeta, documento, altoImagen, anchoImagen);
    } catch (...) {
        // Any failure (a missing field or set, the database, the printer)
        // ends the document.
        resultado = false;
    }
    marcas_.clear();
    // Imprimir opens these tables, and they are closed here after a success and a failure alike.
    if (DMImpresion) {
        DMImpresion->TblFormas.Close();
        DMImpresion->TblFormatos.Close();
        DMImpresion->TblVariable.Close();
    }
    // kDestinoSinMensaje prints like the printer's destination but leaves it to the caller to
    // report a failure.
    if (!resultado && destino != kDestinoSinMensaje)
        MensajeDlg(kMensajeFalloImpresion, QString(), mtError, mbOK);
    return resultado;
}

void TFrmImpresorFormas::Imprimir(int formato, const Datos& d, qint16 destino, bool formaContinua, bool horizontal,
                                  bool guardarArchivos, const QString& carpeta, const QString& documento,
                                  int altoImagen, int anchoImagen) {
    if (!DMImpresion)
        throw ErrorImpresion(QStringLiteral("No hay módulo de impresión."));
    DMImpresion->TblFormatos.Open();
    DMImpresion->TblFormas.Open();
    LeerVariables();
    Formato f;
    if (!DMImpresion->LeerFormato(formato, f))
        throw ErrorImpresion(QStringLiteral("No existe el formato %1").arg(formato));

    // The detail records and their bookmarks.
    registrosDetalle_ = 0;
    if (d.detalle) {
        // Going to the end first makes a data set that fetches as it moves count all its records,
        // not just those read so far.
        d.detalle->Last();
        registrosDetalle_ = d.detalle->RecordCount();
        // Stored in record order, so marcas_[i] is record i, which is what the row and page sums
        // rely on.
        for (d.detalle->First(); !d.detalle->Eof(); d.detalle->Next())
            marcas_.push_back(d.detalle->GetBookmark());
        d.detalle->First();
    }
    registrosSegundo_ = d.segundo ? d.segundo->RecordCount() : 0;
    if (d.segundo)
        d.segundo->First();

    // Dynamic grids grow to hold every record.
    const auto grids = DetallesPorArriba(f);
    TCrecimientoDetalles crecimiento;
    // The first grid decides for the whole layout: if it is dynamic, everything goes on one page.
    if (!grids.empty() && grids[0]->EsDinamica()) {
        crecimiento.dinamico = true;
        auto crecido = [](const ObjetoFormato& g, int registros) {
            const int lineas = g.lineasHorizontales || g.lineasHorizontalesTitulo ? 1 : 0;
            const int titulo = g.titulos ? g.altoTitulo : 0;
            // The height that holds all the records: rows of 15 with a line of 1, 10 records and a
            // title of 20 give 16 × 10 + 20 + 2 = 182.
            return (g.altoRenglon + lineas) * registros + titulo + 2;
        };
        crecimiento.arriba1 = grids[0]->arriba;
        crecimiento.alto1 = grids[0]->alto;
        crecimiento.altoCrecido1 = crecido(*grids[0], registrosDetalle_);
        for (size_t i = 1; i < grids.size(); ++i) {
            crecimiento.arriba2 = grids[i]->arriba;
            crecimiento.alto2 = grids[i]->alto;
            crecimiento.altoCrecido2 = crecido(*grids[i], registrosSegundo_);
        }
    }
    TPaginaFormato pagina;
    CargarForma(f, pagina, crecimiento);
    const bool dinamico = crecimiento.dinamico;

    // A static layout sets the printer's orientation, whatever the destination.
    if (!dinamico) {
        TAjustesImpresora ajustes;
        // The settings are written only when the orientation differs, and before the printer's
        // measures are read further down.
        if (Impresora().LeerAjustes(ajustes) && ajustes.horizontal != horizontal) {
            ajustes.horizontal = horizontal;
            Impresora().AsignarAjustes(ajustes);
        }
    }

    // The canvas.
    std::unique_ptr<Lienzo> lienzo;
    archivoPdf_.clear();
    const bool aImpresora = destino == kDestinoImpresora || destino == kDestinoSinMensaje;
    TDocumentoPaginas& doc = vista_->Documento();
    // The folder and the name are joined as they are, so the folder has to bring its separator.
    // Used for the files saved from the preview.
    const QString base = carpeta + (documento.isEmpty() ? QStringLiteral("Documento") : documento);
    // A machine without printers still produces the document, as a PDF whose path is kept in
    // archivoPdf_.
    if (aImpresora && !Impresora().HayImpresoras()) {
        archivoPdf_ = ArchivoSinImpresora(carpeta, documento);
        const QString destinoPdf = QFileInfo(archivoPdf_).absolutePath();
        // Creates the missing parent folders too, and succeeds when the folder already exists.
        if (!QDir().mkpath(destinoPdf))
            throw ErrorImpresion(
                QStringLiteral("No se pudo crear la carpeta %1.").arg(QDir::toNativeSeparators(destinoPdf)));
        lienzo = std::make_unique<LienzoPdf>(archivoPdf_, documento, QSize(pagina.Width(), pagina.Height()));
    } else if (aImpresora) {
        if (dinamico) {
            doc.AsignarTamanoPagina(pagina.Width(), pagina.Height());
        } else {
            const TMedidasImpresora m = Impresora().Medidas();
            if (formaContinua && m.puntosPorPulgadaY > 0) {
                const double syImpresora = double(m.puntosPorPulgadaY) / kPixelesPorPulgada;
                // The paper's length in tenths of a millimetre, 254 to the inch; the resolution
                // cancels out. A layout 5.5 inches high gives 1397. The extra 0.001 keeps an exact
                // product from being truncated to one unit less.
                AsignarTamanoPapel(int(std::trunc(pagina.Height() * 254.001 * syImpresora / m.puntosPorPulgadaY)));
            }
        }
        Impresora().SetTitulo(documento);
        lienzo = std::make_unique<LienzoImpresora>();
    } else {
        // In the other cases the preview keeps the page size it already has.
        if (dinamico || formaContinua)
            doc.AsignarTamanoPagina(pagina.Width(), pagina.Height());
        doc.Titulo = documento;
        doc.Archivo = documento;
        lienzo = std::make_unique<LienzoPrevia>(doc);
    }

    // Must be reset before VariablesUtilizadas, which sets it only when it finds a first-detail
    // grid; otherwise the previous layout's count would remain.
    filasPorPagina_ = 0;
    ClnVariablesUtilizadas.EmptyDataSet();
    VariablesUtilizadas(pagina);
    // 25 records at 10 rows make 3 pages. A static layout without such a grid divides by 1 and
    // prints a page per record, and one without records has 0 pages. A grown grid holds everything
    // on one page.
    paginas_ = dinamico ? 1 : RedondearArriba(double(registrosDetalle_) / qMax(1, filasPorPagina_));

    const bool previa = !aImpresora;
    // With 0 pages no print job or PDF is started, and the run still counts as a success. A
    // preview is started all the same, so it can be shown with nothing drawn on it.
    if (previa || paginas_ > 0) {
        try {
            QPainter* p = &lienzo->Iniciar();
            // Every drawing method multiplies by these two, so they are set after the canvas has
            // started and before the first page.
            sx_ = lienzo->PuntosX() / kPixelesPorPulgada;
            sy_ = lienzo->PuntosY() / kPixelesPorPulgada;
            for (int n = 1; n <= paginas_; ++n) {
                DibujarPagina(*p, pagina, d, n, paginas_);
                // The page is changed only between pages, which avoids a blank one at the end, and
                // the painter is taken again because it may be a new one.
                if (n < paginas_)
                    p = &lienzo->NuevaPagina();
            }
            lienzo->Terminar();
        } catch (...) {
            // Closes the job or the file before the error goes on to ImprimirFormato, so that no
            // painter is left open.
            lienzo->Abortar();
            throw;
        }
    }

    if (previa) {
        vista_->PageWidthBtnClick();
        if (destino == kDestinoPantalla) {
            doc.Titulo = documento;
            doc.Archivo = documento;
            vista_->ShowModal();
        } else if (guardarArchivos) {
            // Saves the pages without showing them: as images of the given size and as one PDF
            // under the same base name.
            doc.SaveJPG(base, QStringLiteral("jpg"), altoImagen, anchoImagen);
            doc.GuardarPdf(base, base + QStringLiteral(".pdf"));
        } else {
            vista_->SaveBtnClick();
        }
        // Each preview gets a new view, so no page of this document reaches the next. doc and the
        // canvas refer to the old view, and nothing may use them after this line.
        vista_ = CrearVistaPrevia();
    }
}

}  // namespace impresion
