#pragma once
// What the report tests read back: a data set's rows as texts, a PDF's text
// as pdftotext -layout lays it out, line by line, and the golden files (the
// folder ESPERADO_DIR of the test program) a text is compared with, written
// first with QUORVI_GRABAR_ESPERADO set.
#include "common/DataSet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace prueba {

// Each row of ds as its fields' texts joined by "|".
inline QStringList FilasDe(datos::TDataSet& ds, const QStringList& campos) {
    QStringList filas;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList f;
        for (const QString& c : campos)
            f << ds.FieldByName(c).AsString();
        filas << f.join(u'|');
    }
    return filas;
}

inline void CompararConEsperado(const QString& obtenido, const QString& nombre) {
    const QString golden = QStringLiteral(ESPERADO_DIR "/") + nombre;
    if (qEnvironmentVariableIsSet("QUORVI_GRABAR_ESPERADO")) {
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(obtenido.toUtf8());
    }
    QFile f(golden);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(obtenido.toStdString(), QString::fromUtf8(f.readAll()).toStdString()) << nombre.toStdString();
}

// The PDF's non-blank lines, trimmed, each run of blanks inside them cut to two.
inline QStringList LineasPdf(const QString& ruta) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    QStringList lineas;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (!l.trimmed().isEmpty())
            lineas << l.trimmed().replace(QRegularExpression(QStringLiteral("\\s{2,}")), QStringLiteral("  "));
    return lineas;
}

}  // namespace prueba
