#pragma once
// What the query screens' window tests share: a picture of a window for a
// person to look at, and the texts a query grid shows in a column.
#include "backoffice/reports/ModeloConsulta.h"
#include "tests/backoffice/core/MarcoPrueba.h"

#include <QStringList>
#include <QWidget>

namespace prueba {

// With QUORVI_CAPTURAS naming a folder, a picture of the window (at
// 1280 x 800) goes there as <nombre>.png.
inline void CapturarConsulta(QWidget* w, const char* nombre) {
    const QString carpeta = qEnvironmentVariable("QUORVI_CAPTURAS");
    if (carpeta.isEmpty())
        return;
    w->resize(1280, 800);
    Esperar();
    w->grab().save(carpeta + u'/' + QLatin1String(nombre) + QStringLiteral(".png"));
}

// The shown texts of a column's data rows, groups opened, in order.
inline QStringList TextosColumna(const TModeloConsulta& m, const char* campo) {
    QStringList s;
    const int c = m.ColumnaDeCampo(QLatin1String(campo));
    const auto recorrer = [&](const QModelIndex& padre, auto&& yo) -> void {
        for (int f = 0; f < m.rowCount(padre); ++f) {
            const QModelIndex i = m.index(f, c, padre);
            if (m.TipoFila(i) == TTipoFilaConsulta::Dato)
                s << i.data().toString();
            yo(m.index(f, 0, padre), yo);
        }
    };
    recorrer({}, recorrer);
    return s;
}

}  // namespace prueba
