#pragma once
// The keyboard side of the sale-capture screen without widgets: which
// function codes a key typed in the capture grid may run for the open
// document, the checks every code passes before it runs, the numbers typed
// into quantities and prices, and the grid's column layout from the
// cashier's rows of CONFIGURACION (store database).
//
// The screen's dispatcher (TFrmPsEstCaptura::EjecutarFuncion) and its grid
// handlers call these; they hold no state.
#include <QString>
#include <QtGlobal>

#include <vector>

// ---- Function codes ------------------------------------------------------------

// Codes 1 to 42; 0 and codes above 42 do nothing.
inline constexpr int kUltimaFuncion = 42;

inline const QString kMensajeCursorFuncion = QStringLiteral(
    "No es posible utilizar las opciones disponibles para la caja estando ubicado en los campo CANTIDAD o "
    "VR.UNIDAD");
inline const QString kMensajeFuncionInactiva =
    QStringLiteral("La función no se encuentra activa. Por favor comuniquese con el administrador.");
inline const QString kMensajeFuncionDevolucion = QStringLiteral("Esta función esta desabilita para las devoluciones.");
// A till connected by file refuses the options and codes that need the
// store database (options 6 to 8, code 38).
inline const QString kMensajeSinRed = QStringLiteral("Esta opción no esta disponible Para caja sin red.");
// What a code answers while its screen or branch is not in this version.
inline const QString kMensajeFuncionNoDisponible = QStringLiteral("Función no disponible en esta versión.");

// The code passes the cursor guard whatever the grid's column (12 and 19;
// 34, the scale's weight, works on the quantity cell itself).
bool FuncionPasaCursor(int codigo);
// The code has an action on the capture screen (1-14, 16, 17, 20-29, 32,
// 34, 35, 37-42); the others do nothing there.
bool FuncionConAccion(int codigo);
// The code is checked against FUNCIONXTECLA.ESTADO before it runs.
bool FuncionRevisaActiva(int codigo);
// The code's ESTADO in the station file's bindings (EstadoFuncion,
// TeclasFuncion.h): true only when it is "A" (a missing row is inactive).
bool FuncionActiva(int codigo);

// What the grid's key filter does with a code for the open document.
enum class TFiltroFuncion {
    Ejecutar,            // the code reaches the dispatcher
    Ignorar,             // blocked by the document's kind, without a message
    RechazarDevolucion,  // kMensajeFuncionDevolucion
};
// While a return is in course only 9, 12, 14 and 25 pass; otherwise the
// caption of the document label (Label1) blocks its set of codes
// ("Devolución", "Cotización", "Separación", "Factura No.", "Nota Débito";
// the sets of the quote, the layaway and the invoice cover codes 0-39 only).
TFiltroFuncion FiltrarFuncionCaptura(int codigo, bool devolucionEnCurso, const QString& etiqueta);

// ---- Numbers typed into CANTIDAD and VR_UNITARIO -------------------------------

enum class TNumeroCaptura {
    Valido,     // the field takes Texto
    NoValido,   // the field keeps its value
    Exponente,  // a capital E: the field becomes 1
};
struct TLecturaNumero {
    TNumeroCaptura Resultado = TNumeroCaptura::NoValido;
    QString Texto;  // the text the field takes when valid
    double Valor = 0;
    QString Mensaje;  // the box to show when not valid
};
// A minus typed into the quantity or price cell, which takes no sign.
inline const QString kMensajeSinNegativos = QStringLiteral(
    "El valor no puede ser negativo. Para devolver productos use la función de devolución. Por favor revise.");
// Whether a minus typed into the cell of campo stays: only in the quantity
// of a returned line (ES_DEVOLUCION "S"), which the cell's exit keeps
// negative; a price or a sold line's quantity takes no sign.
bool AdmiteMenos(const QString& campo, bool lineaDevuelta);
// The largest quantity or amount a line takes, and its decimals: what
// NUMERIC(15,6) holds.
inline constexpr double kMaximoNumeroCaptura = 999999999.999999;
inline constexpr int kDecimalesNumeroCaptura = 6;
// A number with '.' for decimals and ',' for thousands only ("1,250.5"
// gives 1250.5; "1,5" and "1,2a3" are refused, never read as 15 or 123).
// A lower-case exponent is a number ("2e3" gives 2000); a capital E is
// refused with the field set to 1. A value beyond kMaximoNumeroCaptura
// either way, one whose product with otroFactor (the line's price for a
// quantity, its quantity for a price) is, or one with more than
// kDecimalesNumeroCaptura decimals, is refused, the field keeping its value.
TLecturaNumero LeerNumeroCaptura(const QString& texto, double otroFactor = 0);

// ---- Grid layout ------------------------------------------------------------------

// The title of a line field's column and whether it is right-aligned
// (amounts) or centred; an unknown field has an empty, centred title.
struct TTituloColumna {
    QString Titulo;
    bool Derecha = false;
};
TTituloColumna TituloColumnaCaptura(const QString& campo);

// One CONFIGURACION row of the cashier.
struct TFilaConfiguracion {
    int Posicion = 0;
    QString Campo;
    int Tamano = 0;
    bool Visible = false;
};
// The cashier's rows in position order (store database, in a transaction of
// its own when none is active).
std::vector<TFilaConfiguracion> LeerConfiguracionCaptura(qint32 cajero);

struct TColumnaCaptura {
    QString Campo;  // the line field shown (SUBCODIGO shows NOMBRE_UNIDAD)
    int Ancho = 0;
};
// The grid the rows give: the two fixed columns (description, quantity),
// the added ones from index 2, the grid index of VR_UNITARIO, and the
// screen's width (at least 608; a narrower layout widens the description
// to 330).
struct TDisenoGrilla {
    int AnchoDescripcion = 330;
    int AnchoCantidad = 80;
    std::vector<TColumnaCaptura> Columnas;
    int ColumnaPrecio = 2;
    bool ConPrecio = false;  // a VR_UNITARIO column was laid out
    int AnchoTotal = 608;
};
inline constexpr int kAnchoMinimoCaptura = 608;
TDisenoGrilla DisenarGrillaCaptura(const std::vector<TFilaConfiguracion>& filas);
