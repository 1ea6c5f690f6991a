#pragma once
// The suite's plain routines: text and number helpers, the Spanish message
// box, the outside encryption and mail libraries, amounts in words and the
// fourteen-period calendar. Positions are 1-based; the 16- and 8-bit widths
// of positions and counts are part of each routine's contract.
#include "common/Moneda.h"
#include "platform/Error.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>

class QVariant;

// ErrorConversion (a text that is not the number a routine needs) comes with
// Moneda.

// An outside library that lacks the routine it must export.
class ErrorBiblioteca : public plataforma::Error {
public:
    using plataforma::Error::Error;
};

// ---- Text routines (none changes its input) --------------------------------

QString Izquierda(const QString& texto, qint16 cantidad);
QString Derecha(const QString& texto, qint16 cantidad);
// From the position to the end; position 0 or less counts as 1.
QString CopiarDesde(const QString& texto, qint16 posicion);
// First occurrence at or after inicio (0 or less counts as 1); 0 when none.
qint16 PosicionDesde(const QString& texto, const QString& subTexto, qint16 inicio);
// Next field of a separated list; posicion advances past it and becomes -1
// when there are no more fields (and stays -1 on further calls).
QString ExtraerCampo(const QString& texto, const QString& separador, qint16& posicion);
// Replaces the cantidad characters at posicion (1-255) by nuevo.
QString ReemplazarDesde(const QString& texto, const QString& nuevo, quint8 posicion, quint8 cantidad);
// Decimal digits of numero padded with zeros and cut to the rightmost ancho.
QString RellenarCeros(qint32 numero, int ancho);
// The code with the number formed by all its digits increased by one.
// Raises ErrorConversion when those digits exceed 2147483647.
QString IncrementarCodigo(const QString& codigo);

// ---- Number routines -------------------------------------------------------

// Lenient reading of numbers with separators, signs and parentheses; 0 for
// anything that does not convert.
double CadenaANumero(const QString& texto);
// Strict reading of a typed number with the suite's separators: '.' for the
// decimals, ',' for thousands only in groups of three ("1,250.5" is 1250.5;
// "1,5" and "1,2a3" are no number, never 15 or 123), blanks around it
// trimmed; "inf" and "nan" are no number either. ok tells whether it read.
double LeerNumeroTecleado(const QString& texto, bool& ok);
// 0 for a null variant; otherwise its text with ',' read as '.'. Raises
// ErrorConversion for a text that does not convert (an empty one included).
Moneda VariantAMoneda(const QVariant& valor);
// The value rounded to a multiple of 10^digito, ties to even, computed in
// extended precision (digito -2 rounds to cents).
double RedondearA(qint8 digito, double valor);
// Four-decimal fixed point (RedondearA(-4, v)), as documents keep their amounts.
inline double Fijo4(double v) { return RedondearA(-4, v); }
// Integer part plus one when there is a fraction (-1.5 gives 0). Raises
// ErrorConversion when the result does not fit in 32 bits.
qint32 RedondearArriba(double valor);
// Key filter of numeric edits: returns the text the edit must hold before
// the key is applied and sets tecla to the null character when refused.
QString ValidarTeclaNumerica(const QString& texto, QChar& tecla, qint16 inicioSeleccion, qint16 longitudSeleccion,
                             qint16 digitosEnteros, qint16 decimales);

// ---- Small conversions, dates and files ------------------------------------

// The text as a whole number; 0 when it is empty or not one ("12a" gives 0).
qint32 CadenaAEntero(const QString& texto);
// The first character; a blank for an empty text.
QChar PrimerCaracter(const QString& texto);
// dividendo / divisor; 0 when the divisor is 0.
double Dividir(double dividendo, double divisor);
// Compares the numbers formed by all the digits of two codes (the numbers
// IncrementarCodigo advances, of any length): below 0 when a's is smaller, 0
// when equal, above 0 when larger; a code without digits counts as 0. The
// other characters play no part ("FAC9" is below "FAC10").
int CompararCodigos(const QString& a, const QString& b);
// The date alone, at 00:00.
QDateTime SoloFecha(const QDateTime& fecha);
// The clock's time of day (plataforma::Ahora) on the day the platform counts
// as day zero, 30 December 1899: a time without date.
QDateTime HoraActual();
// The whole seconds from inicio to fin, dates included (23:59 to 00:05 of
// the next day is 360); 0 when inicio is later than fin or either is
// invalid, at most the largest qint32.
qint32 DiferenciaSegundos(const QDateTime& inicio, const QDateTime& fin);
// Deletes the file when it exists; nothing otherwise.
void BorrarArchivo(const QString& archivo);

// ---- Message box -----------------------------------------------------------

enum : int { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

enum : quint16 {
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
    mbAll = 1 << 7,
    mbNoToAll = 1 << 8,
    mbYesToAll = 1 << 9,
    mbHelp = 1 << 10,
};

enum : qint16 {
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

// Shows a modal box captioned by its type ("Advertencia", "Error",
// "Información", "Confirmación"); the title is shown only for mtCustom.
// Returns the result code of the pressed button.
qint16 MensajeDlg(const QString& mensaje, const QString& titulo, int tipo, quint16 botones, int contextoAyuda = 0);
// The same box under the caption titulo, each button captioned by etiqueta
// (called with the button's bit and the caption MensajeDlg gives it; empty:
// MensajeDlg's captions). A relabelled button keeps its result code.
qint16 MensajeConEtiquetas(const QString& mensaje, const QString& titulo, int tipo, quint16 botones,
                           const std::function<QString(quint16 boton, const QString& usual)>& etiqueta);
// The error's message in an error box.
void MostrarError(const plataforma::Error& e);

// What the editable grids say when a cell is left otherwise than with Enter.
inline const QString kMensajeSalirEdicion = QStringLiteral("Presione la tecla ENTER para salir del modo edición.");

// ---- Outside libraries, loaded by name on every call -----------------------

// Empty when libZvqEncripta.so is missing; raises ErrorBiblioteca when it
// lacks the export.
QString Encriptar(const QString& texto);
QString DesEncriptar(const QString& texto);
// A password to be stored: Encriptar's text, empty for an empty password,
// to be kept in a place of largoMaximo characters (0: as long as the cipher
// allows). Raises plataforma::Error, naming it by deQue ("del correo", "del
// usuario CAJERO"), with the reason: a character Latin-1 lacks, the text
// longer than the cipher or the place takes (with the longest one allowed),
// the installation's cipher key that cannot be read or made
// (platform/ZvqEncripta/ClaveCifrado.h), or the library missing. A password
// is never stored in the clear.
QString CifrarClave(const QString& clave, const QString& deQue, int largoMaximo = 0);

// Hands one mail to libDllEmail.so; nothing happens when it is missing.
// Raises ErrorBiblioteca when it lacks the export. The six short texts
// are cut to 255 characters. True when the library was found and called
// (whether the mail went out, the library does not tell); false when it is
// missing.
bool EnviarEmailDll(const QString& remitente, const QString& destinatario, const QString& mensaje, const QString& host,
                    const QString& clave, const QString& usuario, qint32 puerto, const QString& texto1,
                    const QString& texto2);

// The signature of the online accounting service's posts: the lower-case
// hexadecimal HMAC-SHA256 of datos under the key written in hexadecimal,
// through getHMACWithHexKey of libSignatureDLL.so, as the library gives it.
// Raises ErrorBiblioteca when the library is missing or lacks the export,
// and plataforma::Error when it gives no signature (a key that is not
// hexadecimal).
QString FirmarConClaveHex(const QByteArray& claveHex, const QByteArray& datos);

namespace fncquorvi_detalle {
// The file name of the outside mail library.
inline constexpr const char* kBibliotecaEmail = "libDllEmail.so";
// The file name of the outside signing library.
inline constexpr const char* kBibliotecaFirma = "libSignatureDLL.so";
QString LlamarFirma(const char* biblioteca, const QByteArray& claveHex, const QByteArray& datos);
// The same calls through a library and export named by the caller.
QString LlamarCifrado(const char* biblioteca, const char* exportacion, const QString& texto);
bool LlamarEmail(const char* biblioteca, const QString& remitente, const QString& destinatario, const QString& mensaje,
                 const QString& host, const QString& clave, const QString& usuario, qint32 puerto,
                 const QString& texto1, const QString& texto2);
}  // namespace fncquorvi_detalle

// ---- Amounts and numbers in Spanish words ----------------------------------

// Upper-case words of a digit text (optionally led by "-"), each followed by
// a blank; empty for "0". Raises ErrorConversion for any other character.
QString NumeroALetras(const QString& digitos);
// Amount with '.' decimals in words, then the currency word and the cents.
// Raises ErrorConversion for an amount that does not convert.
QString ValorEnLetras(const QString& importe, const QString& moneda, const QString& centavos, bool centavosEnLetras);

// ---- Fourteen-period calendar ----------------------------------------------
// Day numbers count like the date serial (2 is 1 January 1900) through years
// of fourteen periods: the twelve months, 13 "AJUSTES" and 14 "CANCELACION".

struct PartesFecha {
    quint16 ano = 1900;
    quint16 periodo = 1;
    quint16 dia = 1;
};

bool EsBisiesto(quint16 ano);
// Days of the period (1-14); 0 outside.
quint16 DiasPeriodo(quint16 ano, quint16 periodo);
// The period's name, padded and cut to ancho when ancho > 0.
QString NombrePeriodo(qint16 periodo, qint16 ancho);
// Sentence case: the text lowered (only A-Z change) and the first letter a-z
// of the text and after every "." raised; other characters (accented letters
// included) neither change nor count as that letter. Blanks are kept; a text
// that is blank once trimmed gives the empty text.
QString TipoOracion(const QString& texto);
// 0 for invalid parts.
qint32 CodificarFechaPeriodo(quint16 ano, quint16 periodo, quint16 dia);
void DecodificarFechaPeriodo(qint32 numero, quint16& ano, quint16& periodo, quint16& dia);
// A period day number as "dd/<middle>/yyyy": the middle part is the period
// number with two digits when ancho is 2, else NombrePeriodo(periodo, ancho)
// (the whole name with 0). Numbers of 0 or less give 1 January 1900.
QString FechaPeriodoTexto(qint32 numero, qint16 ancho);
PartesFecha PartesFechaPeriodo(qint32 numero);
qint32 FechaAPeriodo(const QDate& fecha);
// Periods 13 and 14 become December. Raises ErrorConversion for day 0.
QDate PeriodoAFecha(qint32 numero);
// 0 Saturday, 1 Sunday ... 6 Friday; periods 13 and 14 as December.
int DiaSemanaPeriodo(qint32 numero);
// Steps of +1 or -1 (others do nothing) over the 12 or 14 periods shown.
void SumarDiaPeriodo(qint32& numero, int paso, int periodosMostrados);
void SumarPeriodo(qint32& numero, int paso, int periodosMostrados);
void SumarAnoPeriodo(qint32& numero, int paso);
// Formats a day number with the date-time pattern letters of FormatDateTime
// (Formatos.h); fixed Spanish (Colombia) names and separators, never the
// machine's locale.
QString FechaPeriodoACadena(const QString& formato, qint32 numero);
