#pragma once
// A store database built once per test program from the source tree's
// scripts (queries included) with a few catalog rows, and on top of it one
// data set per test suite, also built once; every test works on a copy.
#include "platform/Firebird.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace consultas {

// A data set: the name of its file and the statements that fill it
// (";"-separated, SET TERM allowed).
struct Conjunto {
    const char* nombre;
    const char* datos;
};

class BaseConsultas : public ::testing::Test {
protected:
    explicit BaseConsultas(const Conjunto& conjunto) : conjunto_(conjunto) {}

    void SetUp() override;
    void TearDown() override;

    void Ejecutar(const QString& sql);
    // Every row as "value|value|...": numbers with at most four decimals
    // and no trailing zeros, dates as yyyy-MM-dd, nulls as "-".
    QStringList Filas(const QString& sql);
    // The first column of the first row as a number (0 when there is none).
    double Numero(const QString& sql);
    // The engine's message of the error the statements (or a select) raise;
    // empty when they run.
    QString Error(const QString& sql);

    fb::Database db_;

private:
    const Conjunto& conjunto_;
};

// The tests of one data set, and their parameterised form.
template <const Conjunto& C>
class Sobre : public BaseConsultas {
protected:
    Sobre() : BaseConsultas(C) {}
};

template <const Conjunto& C, typename Caso>
class SobreCon : public Sobre<C>, public ::testing::WithParamInterface<Caso> {};

// A select and the rows it must give.
struct CasoFilas {
    const char* sql;
    QStringList filas;
};

inline void PrintTo(const CasoFilas& c, std::ostream* os) { *os << c.sql; }

}  // namespace consultas
