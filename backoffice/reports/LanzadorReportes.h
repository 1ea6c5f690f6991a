#pragma once
// What the report launcher (TFrmPsReportes, backoffice/reports/UntPsReportes.h)
// does without its window: the report form of each option, the parameter
// rows each option lays out, the checks before a report is made, the
// selection lists and the article tree, the settings a report takes from the
// output page (ConfigurarInforme) and the four destinations (EnviarSalida).
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"
#include "printing/InformeBandas.h"
#include "printing/PreviewInformes.h"

#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

class TFrmSendMail;

namespace reportes {

inline const QString kMensajeSinInformacion = QStringLiteral("No hay información en estas fechas.");
inline const QString kMensajeSinDatos = QStringLiteral("No hay datos disponibles para este informe");
inline const QString kMensajeMostrarInvalido =
    QStringLiteral("La seleccción del Parámetro Mostrar NO es valida. Por favor revise.");
inline const QString kMensajeSinPara = QStringLiteral("Debe existir al menos un destinatario para el correo en Para");
inline const QString kMensajeSinRuta = QStringLiteral("Debe seleccionar la ruta y tipo del archivo que se va enviar");
inline const QString kMensajeCorreoFallido = QStringLiteral("No se pudo enviar el correo ");
inline const QString kMensajeCorreoEnviado = QStringLiteral("Informe enviado por Correo electrónico.");
inline const QString kMensajeImpresionFinalizada = QStringLiteral("Impresión finalizada.");
inline const QString kPrefijoTitulo = QStringLiteral("Rerurizuvirez Ozidur ez Arera - Informe ");
inline const QString kFuentePredeterminada = QStringLiteral("MS Sans Serif");

// ---- Options ------------------------------------------------------------------------------

// The report form and its report component of an option.
struct TReporteOpcion {
    int opcion = 0;
    const char* formulario = "";
    const char* componente = "";
};
// The launcher's options in menu order; null for any other number.
const std::vector<TReporteOpcion>& OpcionesReportes();
const TReporteOpcion* ReporteDeOpcion(int opcion);

// MENUPRINCIPAL.NOMBRE_OPCION of an option; empty when none. Raises fb::Error.
QString TextoOpcion(fb::Transaction& tr, int opcion);

// The parameter panel of an option: the ';'-separated layout codes of the
// labels and of the inputs (the n-th code goes to row n), the tabs it shows
// besides the output, the label captions (LbUno .. LbSeis) and each fixed
// list's items, default and, for the check combo, the items checked.
struct TDisposicionReporte {
    QString etiquetas;
    QString entradas;
    bool parametros = true;
    bool articulos = false;  // "Artículos X Clasificación"
    bool seleccion = false;
    QStringList rotulos;              // LbUno .. LbSeis
    std::vector<QStringList> listas;  // cxCbUno .. cxCbCuatro
    std::vector<int> elegidos;        // their selected item
    QStringList marcables;            // cxComboCheckUno
    std::vector<int> marcados;
    QString cajaUno, cajaDos;  // the captions of cxCheckBoxUno and cxCheckBoxDos
    bool cajaUnoMarcada = false, cajaDosMarcada = false;
    int giroMinimo = 0, giroMaximo = 100, giroPaso = 1, giroValor = 0;  // splUno
};
TDisposicionReporte DisposicionOpcion(int opcion);

// Where PosicionarControl puts a control of row fila (from 1): a label at
// left 4, top 25 × fila, width 150; any other control at left 160, top
// 25 × fila − 4 (its own width).
QPoint PosicionControl(bool etiqueta, int fila);
inline constexpr int kAnchoEtiqueta = 150;
// The "RF" row: "hasta" right of cxFechaInicial (its right edge + 3, width
// 34), cxFechaFinal at left 321.
inline constexpr int kIzquierdaFechaFinal = 321;
inline constexpr int kAnchoHasta = 34;

// ---- Checks before a report is made --------------------------------------------------------

// Whether MOVIMIENTOM has rows of the store from primero's midnight to
// before the midnight after ultimo.
bool HayVentas(fb::Transaction& tr, qint32 almacen, const QDate& primero, const QDate& ultimo);
// Whether the shift is in BITACORA_TURNOS for the store and date (351).
bool TurnoRegistrado(fb::Transaction& tr, qint32 almacen, const QDate& fecha, qint32 turno, qint32 caja,
                     qint32 usuario);
// Whether RETIRO_PARCIALM has rows of the store and till with FECHA_HORA
// from primero's start to before the start of the day after ultimo (355).
bool HayRetiros(fb::Transaction& tr, qint32 almacen, qint32 caja, const QDate& primero, const QDate& ultimo);
// 1253's "Mostrar:" (items "Producto", "Referencia", "Código de Barras"):
// "Referencia" and "Código de Barras" together are not valid, nor is
// nothing checked. marcados are the checked indexes.
bool MostrarValido1253(const QStringList& marcados);

// ---- Selection lists and the article tree --------------------------------------------------

// 351: the shifts of the day (Cod_caja, Cod_usuario, Cod_turno, CAJA, TURNO,
// CAJERO); 355: the tills with shifts in the range (CAJA, DESCRIPCION). Not
// filtered by store. Raise fb::Error.
void LeerTurnosDia(fb::Transaction& tr, const QDate& fecha, datos::TClientDataSet& destino);
void LeerCajasRango(fb::Transaction& tr, const QDate& desde, const QDate& hasta, datos::TClientDataSet& destino);
// The classifications, the root "-1" "Todos los articulos" and the
// products ("NOMBRE [unidad]" under their classification), by CODIGO.
// Raises fb::Error.
void LeerArticulosClasificacion(fb::Transaction& tr, datos::TClientDataSet& destino);

// ---- The output page ----------------------------------------------------------------------------

// "Texto (*.txt)", "PDF (*.pdf)", "HTML (*.html)", "Hoja MS Excel (*.xls)",
// "CSV (*.csv)".
const QStringList& TiposArchivo();
// What each type writes: plain text, PDF, HTML, an .xlsx workbook, CSV.
impresion::FormatoInforme FormatoTipoArchivo(int tipo);
// "txt", "pdf", "html", "xlsx", "csv".
QString ExtensionTipoArchivo(int tipo);
// The chosen name with the type's extension after a "." when it has no ".".
QString RutaConExtension(const QString& ruta, int tipo);
// The mail form's types in its save dialog's order: saved report, Excel,
// HTML, plain text, CSV, PDF.
impresion::FormatoInforme FormatoTipoCorreo(int tipo);
// A font size from the font dialog, kept within 4 to 14.
int TamanoFuenteReporte(int puntos);

// What "Caracteristicas" and the menu entry say of a report.
struct TConfiguracion {
    bool horizontal = false;
    bool imprimirTitulos = true;
    impresion::TFuenteBanda fuente{kFuentePredeterminada, 8, false};
    QString textoMenu;
};
// "Rerurizuvirez Ozidur ez Arera - Informe " + the menu entry's text.
QString TituloReporte(const QString& textoMenu);
// The four steps: orientation; the page header off the first page and the
// page footer off the last; the title; the page header only with
// "Imprimir titulos", the font over the texts of the detail, summary,
// sub-detail, column header and child bands, bold in the summary and
// column header.
void ConfigurarInforme(impresion::TInformeBandas& informe, const TConfiguracion& configuracion);

// The frame of the launcher's reports, over ancho report units: the title
// band of page 1 (the store's name, its "Nit: " line and the report's name,
// centred, the page label at the right below them) and the page header of
// the other pages (encabezado centred, the report's name at the left and the
// page label at the right; the report enables it). The page label reads
// "Página Unica" on a one-page report.
void PonerMarcoInforme(impresion::TInformeBandas& informe, const QString& empresa, const QString& nit,
                       const QString& nombre, const QString& encabezado, double ancho);

// A store's name (trimmed) and its NitCompleto, read in tr for a report's
// title; existe false (and both empty) when the store does not exist.
// Raises fb::Error.
struct TEmpresaInforme {
    bool existe = false;
    QString nombre, nit;
};
TEmpresaInforme EmpresaDeAlmacen(fb::Transaction& tr, qint32 almacen);

// ---- Destinations -------------------------------------------------------------------------------

enum class Destino { Pantalla, Archivo, Correo, Impresora };

struct TSalida {
    Destino destino = Destino::Pantalla;
    // "Archivo"
    QString ruta;
    int tipoArchivo = 1;
    // "Correo electrónico"
    QString para, asunto, mensaje, rutaCorreo;
    int tipoCorreo = 0;
    // A printer: its index among impresion::Impresora()'s, "Todo" or the
    // pages desde..hasta, copies.
    int impresora = -1;
    bool todo = true;
    int desde = 0, hasta = 0;
    int copias = 1;
};

enum class Resultado { Hecho, Incompleto, Fallido };

// Records the report into documento and sends it to a file, a mail or a
// printer (not the screen: the window shows it), with the messages of each
// step: file and printer end with "Impresión finalizada.", a mail sent with
// "Informe enviado por Correo electrónico."; a mail without "Para" or path
// gives its warning and Incompleto, one that was not sent (also when the
// settings have no HOST) "No se pudo enviar el correo <para>" and Fallido.
// tr reads the mail settings. Raises what the export or the printing raised.
Resultado EnviarSalida(impresion::TInformeBandas& informe, impresion::TDocumentoPaginas& documento,
                       const TSalida& salida, fb::Transaction& tr, TFrmSendMail& envio);

}  // namespace reportes
