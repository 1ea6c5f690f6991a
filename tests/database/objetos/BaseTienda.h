#pragma once
// The shared store database (tests/support/BasesCompartidas.h) with a few
// catalog rows, made once per test program; every test works on its own copy.
#include "platform/Firebird.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace prueba {

// The scripts' folder (database/ of the source tree).
QString CarpetaBaseDatos();

// Runs the fixture's statements (";"-separated, SET TERM allowed).
void EjecutarScript(fb::Database& db, const QString& sql);

class Tienda : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Ejecutar(const QString& sql) { EjecutarScript(db_, sql); }
    QStringList Filas(const QString& sql) { return prueba::Filas(db_, sql); }
    // The first column of the first row, empty when there is none.
    QString Valor(const QString& sql) { return prueba::Valor(db_, sql); }
    // The engine's message of the error the statements (or a select) raise;
    // empty when they run.
    QString Error(const QString& sql);

    fb::Database db_;
    QString carpeta_;
};

template <typename Caso>
class TiendaCon : public Tienda, public ::testing::WithParamInterface<Caso> {};

}  // namespace prueba
