/*
 * Checks the program's clock, which follows the machine unless a RelojFijo object or the
 * QUORVI_RELOJ variable sets it. LiberarReloj must follow a change of that variable for Ahora and
 * Hoy to take it up.
 */
#include "platform/Reloj.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

namespace {

using namespace plataforma;

TEST(Reloj, SinFijarEsElDeLaMaquina) {
    const QDateTime antes = QDateTime::currentDateTime();
    const QDateTime ahora = Ahora();
    EXPECT_GE(ahora, antes);
    EXPECT_LE(ahora, QDateTime::currentDateTime());
}

TEST(Reloj, CadaCasoFijaSuMomento) {
    const QDateTime casiMedianoche(QDate(2024, 3, 7), QTime(23, 57));
    {
        RelojFijo fijo(casiMedianoche);
        // A clock that kept running would be 20 ms ahead after this.
        QThread::msleep(20);
        EXPECT_EQ(Ahora(), casiMedianoche);
        EXPECT_EQ(Hoy(), QDate(2024, 3, 7));
    }
    EXPECT_GT(Hoy(), QDate(2024, 3, 7));  // given back at the end of the scope
    {
        // With true the clock runs on: 23:59:59.950 plus 120 ms is 00:00:00.070 of the next day.
        RelojFijo corre(QDateTime(QDate(2024, 3, 7), QTime(23, 59, 59, 950)), true);
        QThread::msleep(120);
        EXPECT_EQ(Hoy(), QDate(2024, 3, 8));  // crossed midnight at the real pace
        EXPECT_LT(Ahora(), QDateTime(QDate(2024, 3, 8), QTime(0, 2, 0)));
    }
}

// A whole program started with QUORVI_RELOJ runs on from that moment.
TEST(Reloj, UnProgramaArrancaConElMomentoDelEntorno) {
    qputenv("QUORVI_RELOJ", "2024-03-07T23:57:00");
    // Drops the current setting so that Ahora reads the variable just set.
    LiberarReloj();
    const QDateTime ahora = Ahora();
    qunsetenv("QUORVI_RELOJ");
    LiberarReloj();
    EXPECT_GE(ahora, QDateTime(QDate(2024, 3, 7), QTime(23, 57)));
    EXPECT_LT(ahora, QDateTime(QDate(2024, 3, 7), QTime(23, 58)));
    EXPECT_GT(Hoy(), QDate(2024, 3, 8));
}

}  // namespace
