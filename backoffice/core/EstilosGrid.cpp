/*
 * Holds the grid styles and the sheets that combine them as two constant tables, looked up by
 * name. A sheet stores style names, not styles, so a reader first fetches the sheet and then each
 * style it names. The tables are built on first use and live until the program ends, which keeps
 * the returned references valid.
 */
#include "backoffice/core/EstilosGrid.h"

#include "platform/Error.h"

#include <vector>

namespace {

// Font and size are not parameters: each style made here keeps the struct's defaults, Tahoma 8.
TEstiloGrid Estilo(const char* nombre, quint32 fondo, quint32 texto, bool negrita = false) {
    TEstiloGrid e;
    e.Nombre = QLatin1String(nombre);
    e.Fondo = fondo;
    e.Texto = texto;
    e.Negrita = negrita;
    return e;
}

// Master grids in blue, detail grids and trees in green; the capture grids
// keep a pale yellow ground and a selection that does not hide what is typed.
const std::vector<TEstiloGrid>& Estilos() {
    static const std::vector<TEstiloGrid> estilos{
        Estilo("cxStlTituloMaestro", 0x1F4E79, 0xFFFFFF, true),
        Estilo("cxStlContenidoMaestro", 0xFFFFFF, 0x000000),
        Estilo("cxStlContenidoDetalle", 0xF7FBF4, 0x000000),
        Estilo("cxStlTituloDetalle", 0x548235, 0xFFFFFF, true),
        Estilo("cxStlFooterDetalle", 0xE2EFDA, 0x375623, true),
        Estilo("cxStlSeleccionMaestro", 0x9DC3E6, 0x000000),
        Estilo("cxStlSeleccionDetalle", 0xC5E0B4, 0x000000),
        Estilo("cxStlSeleccionBlanco", 0xFFFFFF, 0x000000),
        Estilo("cxStlBuscarTextoMaestro", 0xFFE699, 0x000000, true),
        Estilo("cxStlFooterMaestro", 0xDEEBF7, 0x1F4E79, true),
        Estilo("cxStlContenidoMaestroCaptura", 0xFFFFE1, 0x000000),
    };
    return estilos;
}

// The found-text style is the same for each sheet, so it is fixed here and not passed in.
THojaEstilos Hoja(const char* nombre, const char* contenido, const char* titulo, const char* seleccion,
                  const char* pie) {
    return {QLatin1String(nombre),    QLatin1String(contenido), QLatin1String(titulo),
            QLatin1String(seleccion), QLatin1String(pie),       QStringLiteral("cxStlBuscarTextoMaestro")};
}

// The style names are not checked when the table is built; a misspelt one raises its error only
// when EstiloGrid looks it up.
const std::vector<THojaEstilos>& Hojas() {
    static const std::vector<THojaEstilos> hojas{
        Hoja("cxEstiloTablaMaestro", "cxStlContenidoMaestro", "cxStlTituloMaestro", "cxStlSeleccionMaestro",
             "cxStlFooterMaestro"),
        Hoja("cxEstiloTablaDetalle", "cxStlContenidoDetalle", "cxStlTituloDetalle", "cxStlSeleccionDetalle",
             "cxStlFooterDetalle"),
        Hoja("cxEstiloArbolDetalle", "cxStlContenidoDetalle", "cxStlTituloDetalle", "cxStlSeleccionDetalle",
             "cxStlFooterDetalle"),
        Hoja("cxEstiloArbolMaestro", "cxStlContenidoMaestro", "cxStlTituloMaestro", "cxStlSeleccionMaestro",
             "cxStlFooterMaestro"),
        Hoja("cxEstiloTablaBandasDetalle", "cxStlContenidoDetalle", "cxStlTituloDetalle", "cxStlSeleccionDetalle",
             "cxStlFooterDetalle"),
        Hoja("cxEstiloTablaMaestroCaptura", "cxStlContenidoMaestroCaptura", "cxStlTituloMaestro",
             "cxStlSeleccionBlanco", "cxStlFooterMaestro"),
    };
    return hojas;
}

// The match is exact and case-sensitive, and the first hit wins. The result refers into lista, so
// lista must outlive it; a temporary vector would leave it dangling.
template <typename T>
const T& Buscar(const std::vector<T>& lista, const QString& nombre, const char* clase) {
    for (const T& x : lista)
        if (x.Nombre == nombre)
            return x;
    // The class text carries its own article, so an unknown style X reads "No existe el estilo X."
    throw plataforma::Error(QStringLiteral("No existe %1 %2.").arg(QLatin1String(clase), nombre));
}

// The names come in table order, not sorted.
template <typename T>
QStringList NombresDe(const std::vector<T>& lista) {
    QStringList r;
    for (const T& x : lista)
        r << x.Nombre;
    return r;
}

}  // namespace

const TEstiloGrid& EstiloGrid(const QString& nombre) { return Buscar(Estilos(), nombre, "el estilo"); }
const THojaEstilos& HojaEstilos(const QString& nombre) { return Buscar(Hojas(), nombre, "la hoja de estilos"); }
QStringList NombresEstilosGrid() { return NombresDe(Estilos()); }
QStringList NombresHojasEstilos() { return NombresDe(Hojas()); }
