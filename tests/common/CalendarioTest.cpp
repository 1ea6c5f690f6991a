/*
 * Checks a calendar whose years have fourteen periods: the twelve months plus periods 13 and 14,
 * of 31 days each, placed after December. A date is one day number, counted from 2 on 1 January
 * 1900; the tests encode parts into it, decode it, step it by day, period or year, and format it
 * as text. Parts that name no day encode to 0. Periods 13 and 14 borrow December's days when an
 * ordinary date or a weekday is needed.
 */
#include "common/FncQuorvi.h"

#include <gtest/gtest.h>

namespace {

qint32 Dia(int ano, int periodo, int dia) {
    return CodificarFechaPeriodo(quint16(ano), quint16(periodo), quint16(dia));
}

}  // namespace

// The numbers follow from the 427-day year: 1900 has 365 days plus 62 for periods 13 and 14, so it
// runs from 2 to 428 and 1901 starts at 429.
TEST(Calendario, Codificar) {
    struct {
        int ano, periodo, dia;
        qint32 numero;
    } casos[] = {
        {1900, 1, 1, 2},  {1900, 13, 1, 367}, {1900, 14, 31, 428}, {1901, 1, 1, 429}, {1900, 12, 31, 366},
        {2024, 2, 30, 0}, {2023, 2, 29, 0},   {0, 1, 1, 0},        {10000, 1, 1, 0},  {2000, 15, 1, 0},
        {2000, 0, 1, 0},  {2000, 1, 0, 0},    {2000, 4, 31, 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Dia(c.ano, c.periodo, c.dia), c.numero) << c.ano << "-" << c.periodo << "-" << c.dia;
    EXPECT_NE(Dia(2024, 2, 29), 0);
    EXPECT_EQ(Dia(2024, 3, 1) - Dia(2024, 2, 29), 1);

    EXPECT_TRUE(EsBisiesto(2024));
    EXPECT_TRUE(EsBisiesto(2000));
    EXPECT_FALSE(EsBisiesto(1900));
    EXPECT_FALSE(EsBisiesto(2023));
    EXPECT_EQ(DiasPeriodo(2024, 2), 29);
    EXPECT_EQ(DiasPeriodo(2023, 2), 28);
    EXPECT_EQ(DiasPeriodo(2023, 14), 31);
    EXPECT_EQ(DiasPeriodo(2023, 15), 0);
}

// Number 1 sits just below the first real day and decodes to day 0 of January 1900, while 0 and -5
// are clamped to 1 January 1900.
TEST(Calendario, DecodificarBordes) {
    const std::pair<qint32, PartesFecha> casos[] = {
        {1, {1900, 1, 0}}, {0, {1900, 1, 1}}, {-5, {1900, 1, 1}}, {428, {1900, 14, 31}}, {429, {1901, 1, 1}},
    };
    for (const auto& [numero, partes] : casos) {
        const PartesFecha f = PartesFechaPeriodo(numero);
        EXPECT_EQ(f.ano, partes.ano) << numero;
        EXPECT_EQ(f.periodo, partes.periodo) << numero;
        EXPECT_EQ(f.dia, partes.dia) << numero;
    }
    // Day 0 has no QDate, so number 1 throws; in the other direction an invalid QDate becomes 0.
    EXPECT_THROW(PeriodoAFecha(1), ErrorConversion);
    EXPECT_EQ(PeriodoAFecha(Dia(2023, 13, 5)), QDate(2023, 12, 5));
    EXPECT_EQ(PeriodoAFecha(Dia(2023, 14, 31)), QDate(2023, 12, 31));
    EXPECT_EQ(FechaAPeriodo(QDate()), 0);
}

// Every period day of 1900-9999 decodes to its parts, and every ordinary date
// goes through a day number and back with the weekday of the real calendar.
TEST(Calendario, InversasEnTodoElRango) {
    // Goes up by one for each valid day, so a gap or overlap between periods or years shows as a
    // mismatch with n. FAIL leaves the test at the first one.
    qint32 esperado = 2;
    for (int ano = 1900; ano <= 9999; ++ano)
        for (int periodo = 1; periodo <= 14; ++periodo)
            for (int dia = 1; dia <= DiasPeriodo(quint16(ano), quint16(periodo)); ++dia, ++esperado) {
                const qint32 n = Dia(ano, periodo, dia);
                quint16 a, p, d;
                DecodificarFechaPeriodo(n, a, p, d);
                if (n != esperado || a != ano || p != periodo || d != dia)
                    FAIL() << ano << "-" << periodo << "-" << dia << " -> " << n << " -> " << a << "-" << p << "-" << d;
            }
    for (QDate fecha(1900, 1, 1), fin(9999, 12, 31); fecha <= fin; fecha = fecha.addDays(1)) {
        const qint32 n = FechaAPeriodo(fecha);
        // Qt counts 1 Monday ... 7 Sunday; day numbers 0 Saturday, 1 Sunday ... 6 Friday.
        if (PeriodoAFecha(n) != fecha || DiaSemanaPeriodo(n) != (fecha.dayOfWeek() + 1) % 7)
            FAIL() << qPrintable(fecha.toString(Qt::ISODate)) << " -> " << n;
    }
}

TEST(Calendario, DiaSemana) {
    EXPECT_EQ(DiaSemanaPeriodo(2), 2);
    EXPECT_EQ(DiaSemanaPeriodo(FechaAPeriodo(QDate(2024, 3, 1))), 6);
    EXPECT_EQ(DiaSemanaPeriodo(Dia(2023, 13, 5)), DiaSemanaPeriodo(Dia(2023, 12, 5)));
    EXPECT_EQ(DiaSemanaPeriodo(Dia(2023, 14, 5)), DiaSemanaPeriodo(Dia(2023, 12, 5)));
}

// With twelve periods shown, 31 December 2023 plus a day is 1 January 2024, jumping the 62 numbers
// of periods 13 and 14; with fourteen it is day 1 of period 13. A day past the target period's end
// is cut to its last day, and a day step of 2 leaves the date alone.
TEST(Calendario, Pasos) {
    struct {
        void (*sumar)(qint32&, int, int);
        qint32 desde;
        int paso, mostrados;
        qint32 hasta;
    } casos[] = {
        {SumarDiaPeriodo, Dia(2023, 12, 31), 1, 12, Dia(2024, 1, 1)},
        {SumarDiaPeriodo, Dia(2024, 1, 1), -1, 12, Dia(2023, 12, 31)},
        {SumarDiaPeriodo, Dia(2023, 12, 31), 1, 14, Dia(2023, 13, 1)},
        {SumarDiaPeriodo, Dia(2023, 14, 31), 1, 14, Dia(2024, 1, 1)},
        {SumarDiaPeriodo, Dia(2024, 1, 1), -1, 14, Dia(2023, 14, 31)},
        {SumarDiaPeriodo, Dia(2024, 2, 28), 1, 12, Dia(2024, 2, 29)},
        {SumarDiaPeriodo, Dia(2024, 2, 28), 2, 12, Dia(2024, 2, 28)},
        {SumarPeriodo, Dia(2024, 3, 31), 1, 12, Dia(2024, 4, 30)},
        {SumarPeriodo, Dia(2024, 1, 31), 1, 12, Dia(2024, 2, 29)},
        {SumarPeriodo, Dia(2023, 1, 31), 1, 12, Dia(2023, 2, 28)},
        {SumarPeriodo, Dia(2023, 12, 15), 1, 12, Dia(2024, 1, 15)},
        {SumarPeriodo, Dia(2023, 12, 15), 1, 14, Dia(2023, 13, 15)},
        {SumarPeriodo, Dia(2024, 1, 15), -1, 12, Dia(2023, 12, 15)},
        {SumarPeriodo, Dia(2024, 1, 15), -1, 14, Dia(2023, 14, 15)},
        {SumarPeriodo, Dia(2024, 1, 15), 0, 14, Dia(2024, 1, 15)},
    };
    for (const auto& c : casos) {
        qint32 n = c.desde;
        c.sumar(n, c.paso, c.mostrados);
        EXPECT_EQ(n, c.hasta) << c.desde << " paso " << c.paso << " de " << c.mostrados;
    }
    // The cut day is not remembered: 29 February 2024 becomes 28 February 2025, and a year back
    // gives the 28th. A step of 3 changes nothing.
    qint32 n = Dia(2024, 2, 29);
    SumarAnoPeriodo(n, 1);
    EXPECT_EQ(n, Dia(2025, 2, 28));
    SumarAnoPeriodo(n, -1);
    EXPECT_EQ(n, Dia(2024, 2, 28));
    SumarAnoPeriodo(n, 3);
    EXPECT_EQ(n, Dia(2024, 2, 28));
}

// The width cuts the name or pads it with blanks, and 0 gives it whole. A negative width or a
// period outside 1 to 14 gives an empty string.
TEST(Calendario, NombrePeriodo) {
    struct {
        qint16 periodo, ancho;
        QString nombre;
    } casos[] = {
        {13, 3, "AJU"}, {5, 6, "MAYO  "}, {1, 0, "ENERO"}, {14, 3, "CAN"}, {14, 0, "CANCELACION"},
        {9, 4, "SEPT"}, {0, 3, ""},       {15, 0, ""},     {1, -1, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NombrePeriodo(c.periodo, c.ancho), c.nombre) << c.periodo << "/" << c.ancho;
}

// "mm" is the month unless it follows an hour, so "h:mm" gives 0:00. An am/pm mark turns hour 0
// into 12, but not when it is quoted. A quote left open runs to the end of the format.
TEST(Calendario, FechaPeriodoACadena) {
    const qint32 viernes = Dia(2024, 1, 5);
    const qint32 ajustes = Dia(2023, 13, 5);  // weekday of 5 December 2023, a Tuesday
    struct {
        QString formato;
        qint32 numero;
        QString texto;
    } casos[] = {
        {"dd/mmm/yyyy", viernes, "05/ENE/2024"},
        {"DD/MMM/YYYY", viernes, "05/ENE/2024"},
        {"dd/mmm/yyyy", ajustes, "05/AJU/2023"},
        {"mmm", Dia(2023, 14, 1), "CAN"},
        {"", viernes, "05/01/2024"},
        {"c", viernes, "05/01/2024"},
        {"d/m/yy", viernes, "5/1/24"},
        {"yyy", viernes, "2024"},
        {"mm mmmmm", ajustes, "13 AJUST"},
        {"mmmmm", viernes, "ENERO"},
        {"ddd dddd", viernes, "vie viernes"},
        {"ddd dddd", ajustes, "mar martes"},
        {"aaa aaaa", viernes, "vie viernes"},
        {"ddddd", viernes, "05/01/2024"},
        {"dddddd", viernes, "viernes, 5 de ENER de 2024"},
        {"hh:nn:ss.zzz", viernes, "00:00:00.000"},
        {"h:mm", viernes, "0:00"},
        {"hh am/pm", viernes, "12 am"},
        {"hh AM/PM", viernes, "12 AM"},
        {"h a/p", viernes, "12 a"},
        {"h ampm", viernes, "12 a. m."},
        {"h 'am/pm'", viernes, "0 am/pm"},
        {"t|tt", viernes, "00:00|00:00:00"},
        {"'dd' dd \"mm\" mm", viernes, "dd 05 mm 01"},
        {"'sin cierre", viernes, "sin cierre"},
        {"gg ee|yyyy", viernes, " |2024"},
        {"yyyy-mm-dd", viernes, "2024-01-05"},
        {"dd/mm/yyyy", 1, "00/01/1900"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FechaPeriodoACadena(c.formato, c.numero), c.texto) << qPrintable(c.formato);
    // Output stops at 256 characters, even inside an expanded code: 250 plus the first six letters
    // of "viernes".
    EXPECT_EQ(FechaPeriodoACadena(QString(300, u'x'), viernes), QString(256, u'x'));
    EXPECT_EQ(FechaPeriodoACadena(QString(250, u'x') + QStringLiteral("dddddd"), viernes),
              QString(250, u'x') + QStringLiteral("vierne"));
}
