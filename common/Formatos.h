#pragma once
// The one formatter of the suite's display and print masks: numbers with the
// FormatFloat mask rules ("#,##0.00", "0,.00", "$0,.00", ",0.00;(,0.00)")
// and dates and times with the FormatDateTime pattern letters ("dd/mmm/yyyy",
// "hh:nn am/pm"). The separators are the suite's fixed settings ('.' decimal,
// ',' thousands, '/' date, ':' time) and the names are fixed Spanish ones:
// no machine's locale ever changes a shown or printed value.
//
// The fourteen-period dates of FechaPeriodoACadena (FncQuorvi.h) go through
// the same pattern rules and the same month names (NombrePeriodo).
#include "common/Moneda.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// ---- Numbers ---------------------------------------------------------------
// Mask rules:
//   0   a digit, or '0' where the value has none
//   #   a digit, or nothing where the value has none
//   .   the first one places the decimal point; later ones are ignored
//   ,   anywhere in the section: thousands separators in the integer part
//   "x" 'x'  text copied without its quotes
//   ;   separates the sections for positive, negative and zero values; an
//       empty or missing negative or zero section takes the positive one,
//       and only then is a "-" put in front of a negative value
//   any other character is copied as it stands ("$", "%", blanks, "E").
// The value is rounded half away from zero at the last decimal place of the
// mask, on its 18 significant digits. A value that rounds to zero is written
// with the zero section (else the positive one) and without a sign. An empty
// mask, or a value with more than 18 integer digits, is written as
// FloatToStr does (15 significant digits). NaN and infinities give "NAN",
// "INF" and "-INF".
QString FormatFloat(const QString& mascara, double valor);

// The mask of an amount shown or printed with two decimals and thousands
// separators ("1,234.50", "-12.00").
inline const QString kMascaraImporte = QStringLiteral(",0.00");
// The amount with kMascaraImporte.
QString FormatearImporte(double valor);
QString FormatearImporte(Moneda valor);

// ---- JSON texts --------------------------------------------------------------

// A JSON string literal: quotes, with escapes for '"', '\' and the control
// characters (\b \f \n \r \t, the others as \u00xx), and for '/' too with
// escaparBarra; other characters stay as they are.
QString CadenaJson(const QString& texto, bool escaparBarra = false);

// Up to 15 significant digits, no thousands separator, '.' decimal point;
// scientific ("1.5E20", "1E-5") below 0.0001 or beyond 15 integer digits.
QString FloatToStr(double valor);

// The process's own number format, set by the programs at start: '.'
// decimal and ',' thousands for what Qt reads and writes by locale (edits,
// spin boxes, validators) and for the C library, whatever the machine's
// regional settings are.
void FijarFormatoNumerico();

// ---- Dates and times -------------------------------------------------------
// Pattern letters, read without regard to case; a run of one letter counts:
//   d dd         day without or with a leading zero
//   ddd dddd     short or long weekday name ("jue", "jueves")
//   ddddd dddddd the short or long date format (below), read with these rules
//   m mm         month; directly after an hour it means minutes
//   mmm mmmm     month name, its first three letters or whole ("MAR", "MARZO")
//   yy yyyy      two-digit or four-digit year
//   h hh         hour; on a 12-hour clock when am/pm, a/p or ampm follows
//                before the next hour
//   n nn s ss    minutes, seconds;  z zzz  milliseconds
//   am/pm a/p    "am"/"pm" or "a"/"p" in the case written in the pattern
//   ampm         "a. m." or "p. m."
//   aaa aaaa     as ddd and dddd
//   c            the short date, then a blank and the long time unless the
//                time is midnight
//   t tt         the short or long time format
//   / :          the date and time separators
//   "x" 'x'      text copied without its quotes; any other character copied
// An empty pattern means "c".
QString FormatDateTime(const QString& patron, const QDateTime& momento);
QString FormatDateTime(const QString& patron, const QDate& fecha);
// A time alone stands on the date serial's day zero, 30 December 1899.
QString FormatDateTime(const QString& patron, const QTime& hora);

// The fixed formats the pattern letters expand to.
inline constexpr char16_t kFormatoFechaCorta[] = u"dd/mm/yyyy";
inline constexpr char16_t kFormatoFechaLarga[] = u"dddd, d' de 'mmmm' de 'yyyy";
inline constexpr char16_t kFormatoHoraCorta[] = u"hh:nn";
inline constexpr char16_t kFormatoHoraLarga[] = u"hh:nn:ss";

// The date in the short date format ("07/03/2024").
QString FechaACadena(const QDate& fecha);
// The time in the long time format ("23:57:00").
QString HoraACadena(const QTime& hora);
// The short date, then a blank and the long time unless it is midnight.
QString FechaHoraACadena(const QDateTime& momento);

namespace formatos_detalle {

// One moment as the pattern rules read it. In the fourteen-period calendar
// mes is the period (1-14).
struct Momento {
    int ano = 1900;
    int mes = 1;
    int dia = 1;
    int diaSemana = 0;  // 0 Sunday ... 6 Saturday
    int hora = 0;
    int minuto = 0;
    int segundo = 0;
    int milisegundo = 0;
};

enum class Calendario {
    Gregoriano,  // mmm: three letters of the name, mmmm and longer: the whole name
    Periodos,    // mmm and longer: NombrePeriodo cut or padded to the run's
                 // length; the text is cut at 256 characters
};

// Nested formats (c, ddddd, dddddd, t, tt) expand two levels deep in both.

QString FormatearMomento(const QString& patron, const Momento& momento, Calendario calendario);

}  // namespace formatos_detalle
