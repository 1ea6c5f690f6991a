#pragma once
// The shared look of the catalog grids and trees (the module's style
// repository): named text styles (cxStlTituloMaestro ...) and the style
// sheets that put them on the parts of a grid (cxEstiloTablaMaestro ...).
// Only the data lives here; backoffice_forms (EstilosGridQt.h) puts a sheet
// on a Qt view.
#include <QString>
#include <QStringList>

// One text style; colours are 0xRRGGBB.
struct TEstiloGrid {
    QString Nombre;
    quint32 Fondo = 0xFFFFFF;
    quint32 Texto = 0x000000;
    QString Fuente = QStringLiteral("Tahoma");
    int Tamano = 8;
    bool Negrita = false;
};

// The style of each part of a grid, by style name.
struct THojaEstilos {
    QString Nombre;
    QString Contenido;    // the rows
    QString Titulo;       // column (and band) titles
    QString Seleccion;    // the selected row
    QString Pie;          // footer with the summaries
    QString BuscarTexto;  // the text found by the incremental search
};

// Raise plataforma::Error for an unknown name.
const TEstiloGrid& EstiloGrid(const QString& nombre);
const THojaEstilos& HojaEstilos(const QString& nombre);

QStringList NombresEstilosGrid();
QStringList NombresHojasEstilos();
