/*
 * Turns a stored layout, or a single click of the designer, into objects on a page. CargarForma
 * sets the page's layout, caption and size, then calls CrearControl for each stored row and fills
 * the columns of each grid. CrearControl goes to DesdeFila for a row or EnPunto for a bare point;
 * both build and set up the object first and let Terminar hand it to the page. Growth figures
 * travel along unchanged, and ArribaConCrecimiento turns them into each stored object's top.
 */
#include "printing/CargadorFormas.h"

#include "printing/UntPsDMImpresion.h"

#include <limits>

namespace impresion {

namespace {

// Grids hold this many rows whatever the layout: more than any page shows.
constexpr int kFilasDetalle = 1000;

const QString kPrimeraColumna = QStringLiteral("Columna1");

// Column row n of the grid: its title, fonts, alignments, width, colours
// and variable (the variable also fills the column's cells).
void AplicarColumna(TImpColumn& c, const ColumnaDetalle& d) {
    c.Title().SetCaption(d.titulo);
    c.SetFont(d.fuente);
    c.Title().SetFont(d.fuenteTitulo);
    c.SetAlignment(d.alineacion);
    c.Title().SetAlignment(d.alineacionTitulo);
    c.SetWidth(d.ancho);
    c.SetVariable(d.variable);
    c.SetColor(d.color);
    c.Title().SetColor(d.colorTitulo);
}

void PrepararDetalle(TObjetoGrid& g) {
    // Needs a grid that already has its first column. For a loaded grid CargarForma later writes
    // the stored caption over this one, so it stays only when no columns are stored.
    g.Rejilla().Columns()[0].Title().SetCaption(kPrimeraColumna);
    g.Rejilla().SetRowCount(kFilasDetalle);
}

// The settings of the object's kind from its row.
void AjustesDeFila(TObjetoEditor& objeto, const ObjetoFormato& fila, const TPaginaFormato& pagina) {
    // The casts below are unchecked: objeto must be of the class NuevoObjeto makes for fila.clase.
    switch (fila.clase) {
    case ClaseObjeto::Texto:
    case ClaseObjeto::Campo: {
        auto& m = static_cast<TObjetoMemo&>(objeto);
        m.SetText(fila.texto);
        m.SetAlignment(fila.alineacion);
        m.SetColor(fila.color);
        m.SetColorPropio(fila.color);
        // A field is a memo too, so it takes the text settings above before its own.
        if (fila.clase == ClaseObjeto::Campo) {
            auto& c = static_cast<TObjetoCampo&>(objeto);
            c.SetVariable(fila.variable);
            c.SetHojaFin(fila.soloHojaFinal);
        }
        break;
    }
    case ClaseObjeto::Detalle: {
        auto& g = static_cast<TObjetoGrid&>(objeto);
        TRejillaImpresion& r = g.Rejilla();
        g.SetTitulos(fila.titulos);
        r.SetDefaultRowHeight(fila.altoRenglon);
        g.SetColor(fila.color);
        g.SetColorPropio(fila.color);
        // Row 0 is the title row and has a height of its own.
        r.SetRowHeights(0, fila.altoTitulo);
        r.SetOpcion(goHorzLine, fila.lineasHorizontales);
        r.SetOpcion(goVertLine, fila.lineasVerticales);
        r.SetOpcion(goFixedHorzLine, fila.lineasHorizontalesTitulo);
        r.SetOpcion(goFixedVertLine, fila.lineasVerticalesTitulo);
        // A row without a print form counts as static.
        g.SetFormaImpresion(fila.formaImpresion.isEmpty() ? kEstatica : fila.formaImpresion);
        g.SetAltoCargado(fila.alto);
        // The number is looked up by the grid's name, so the object must be named before this
        // runs. DesdeFila reads the number afterwards to choose the grown height.
        g.SetNumeroDetalle(quint8(pagina.NumeroDetalle(g.Name())));
        PrepararDetalle(g);
        break;
    }
    case ClaseObjeto::Imagen:
        static_cast<TObjetoImage&>(objeto).SetBmp(fila.imagen);
        objeto.SetColor(kValorCaraBoton);
        break;
    case ClaseObjeto::Marco: objeto.SetColor(kValorCaraBoton); break;
    }
}

// The font settings of the row reach every kind. A grid's row has no font
// name and keeps its row heights where the others keep size and colour; its
// own font is never drawn (its columns draw with theirs).
Fuente FuenteDeFila(const ObjetoFormato& fila) {
    switch (fila.clase) {
    case ClaseObjeto::Texto:
    case ClaseObjeto::Campo: return fila.fuente;
    case ClaseObjeto::Detalle: return Fuente{QString(), fila.altoRenglon, fila.altoTitulo, {}};
    case ClaseObjeto::Imagen:
    case ClaseObjeto::Marco: break;
    }
    return Fuente{};
}

// The page takes ownership here, while the reference stays usable for the caller. The designer is
// told last, when the object is already on the page and current.
TObjetoEditor& Terminar(TPaginaFormato& pagina, std::unique_ptr<TObjetoEditor> nuevo) {
    TObjetoEditor& objeto = pagina.Agregar(std::move(nuevo));
    pagina.SetObjetoActual(&objeto);
    if (TDisenadorPagina* d = pagina.Disenador())
        d->ObjetoCreado(objeto);
    return objeto;
}

TObjetoEditor& DesdeFila(TPaginaFormato& pagina, const ObjetoFormato& fila, int izquierda, int arriba,
                         const TCrecimientoDetalles& crecimiento) {
    std::unique_ptr<TObjetoEditor> nuevo = NuevoObjeto(fila.clase, &pagina);
    TObjetoEditor& objeto = *nuevo;
    // Names are unique within a page: a repeated (or missing) one is replaced.
    const bool usado = fila.nombre.isEmpty() || pagina.FindComponent(fila.nombre) != nullptr;
    objeto.SetName(usado ? pagina.NuevoNombreControl(RaizNombre(fila.clase)) : fila.nombre);
    // Only a frame is left with the page's colour; for the other kinds fila.color is set further
    // down.
    objeto.SetColorPropio(pagina.Color());
    AjustesDeFila(objeto, fila, pagina);

    objeto.SetFont(FuenteDeFila(fila));
    int alto = fila.alto;
    // Grid number 1 takes the first grown height and any other number the second. This must follow
    // AjustesDeFila, which sets the number.
    if (crecimiento.dinamico && fila.clase == ClaseObjeto::Detalle)
        alto = static_cast<const TObjetoGrid&>(objeto).NumeroDetalle() == 1 ? crecimiento.altoCrecido1
                                                                            : crecimiento.altoCrecido2;
    // ArribaConCrecimiento does not look at dinamico, so a static layout must come with zero
    // growth figures to keep its stored tops.
    objeto.SetBounds(izquierda, ArribaConCrecimiento(arriba, fila.clase == ClaseObjeto::Detalle, crecimiento),
                     fila.ancho, alto);
    objeto.SetCongelado(fila.congelado);
    if (fila.clase != ClaseObjeto::Marco) {
        objeto.SetBordes(fila.bordes);
        objeto.SetColorPropio(fila.color);
    }
    return Terminar(pagina, std::move(nuevo));
}

TObjetoEditor& EnPunto(TPaginaFormato& pagina, ClaseObjeto clase, int izquierda, int arriba) {
    std::unique_ptr<TObjetoEditor> nuevo = NuevoObjeto(clase, &pagina);
    TObjetoEditor& objeto = *nuevo;
    objeto.SetName(pagina.NuevoNombreControl(RaizNombre(clase)));
    // Uses the name just given, so it cannot move above SetName.
    if (clase == ClaseObjeto::Texto)
        static_cast<TObjetoEdit&>(objeto).SetText(objeto.Name());
    if (clase == ClaseObjeto::Detalle) {
        auto& g = static_cast<TObjetoGrid&>(objeto);
        g.SetFormaImpresion(kEstatica);
        g.SetTitulos(true);
    }
    objeto.SetFont(FuentePredeterminada());
    objeto.SetColor(pagina.Color());
    objeto.SetColorPropio(pagina.Color());
    objeto.SetBounds(izquierda, arriba, 3, 3);
    objeto.SetCongelado(false);
    objeto.SetBordes(true);
    if (clase == ClaseObjeto::Detalle)
        PrepararDetalle(static_cast<TObjetoGrid&>(objeto));
    return Terminar(pagina, std::move(nuevo));
}

}  // namespace

// Take a first grid at 100, 50 high, grown to 80, and a second at 200, 40 high, grown to 100. The
// second grid moves to 230, an object at 160 moves to 190, and one at 250 moves by 30 + 60 to 340.
// The + 1 lets an object overlap a grid's last pixel row and still count as below it, so one at
// 149 moves too. With a zero second grid, objects below the first fall in the last case and move
// by its growth alone.
int ArribaConCrecimiento(int arriba, bool esDetalle, const TCrecimientoDetalles& c) {
    // 64-bit sums, because adding int positions and heights could overflow.
    const qint64 t = arriba;
    const qint64 fondo1 = qint64(c.arriba1) + c.alto1;
    const qint64 fondo2 = qint64(c.arriba2) + c.alto2;
    const qint64 g1 = qint64(c.altoCrecido1) - c.alto1;
    const qint64 g2 = qint64(c.altoCrecido2) - c.alto2;
    qint64 r = t;
    if (esDetalle)
        r = t + 1 < fondo1 ? t : t + g1;
    else if (t + 1 >= fondo1 && c.arriba2 >= t + 1)
        r = t + g1;
    else if (t + 1 >= fondo1 && t + 1 >= fondo2)
        r = t + g1 + g2;
    // A top that no longer fits an int falls back to the stored one.
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return arriba;
    return int(r);
}

void CargarForma(int codigo, TPaginaFormato& pagina, const TCrecimientoDetalles& crecimiento) {
    // Both checks come before the page is touched, so a failure leaves it as it was.
    if (!DMImpresion)
        throw ErrorImpresion(QStringLiteral("No hay módulo de impresión para leer el formato %1.").arg(codigo));
    Formato formato;
    if (!DMImpresion->LeerFormato(codigo, formato))
        throw ErrorImpresion(QStringLiteral("No existe el formato %1.").arg(codigo));
    CargarForma(formato, pagina, crecimiento);
}

void CargarForma(const Formato& formato, TPaginaFormato& pagina, const TCrecimientoDetalles& crecimiento) {
    // Must come before the objects are made: grids look up their detail number in the loaded
    // layout.
    pagina.SetFormatoCargado(formato);
    pagina.SetCaption(formato.nombre);
    pagina.SetTag(formato.modulo);
    // Both grids' growth: the objects below the second grid move by both,
    // and the page must still hold them.
    qint64 alto = formato.alto;
    // A 500-pixel page whose grids grow by 30 and 60 becomes 590 high.
    if (crecimiento.dinamico)
        alto += qint64(crecimiento.Crecimiento1()) + crecimiento.Crecimiento2();
    // The sum is limited before narrowing, so a huge growth cannot wrap and a negative height
    // becomes 0.
    pagina.SetSize(formato.ancho, int(std::clamp<qint64>(alto, 0, std::numeric_limits<int>::max())));
    for (const ObjetoFormato& fila : formato.objetos) {
        TObjetoEditor& objeto = CrearControl(pagina, fila.clase, fila.izquierda, fila.arriba, &fila, crecimiento);
        if (fila.clase != ClaseObjeto::Detalle)
            continue;
        TRejillaImpresion& r = static_cast<TObjetoGrid&>(objeto).Rejilla();
        for (size_t i = 0; i < fila.columnas.size(); ++i) {
            // The grid already has one column, which takes the first stored one; three stored
            // columns therefore need two insertions.
            if (i > 0)
                r.InsertColumn(int(i));
            AplicarColumna(r.Columns()[int(i)], fila.columnas[i]);
        }
    }
    // Sent once, after all objects and columns exist. The earlier ObjetoCreado for a grid comes
    // before its stored columns are applied.
    if (TDisenadorPagina* d = pagina.Disenador())
        d->CargaTerminada();
}

TObjetoEditor& CrearControl(TPaginaFormato& pagina, ClaseObjeto clase, int izquierda, int arriba,
                            const ObjetoFormato* fila, const TCrecimientoDetalles& crecimiento) {
    // With a row, the row's own kind decides and clase is not consulted.
    if (fila)
        return DesdeFila(pagina, *fila, izquierda, arriba, crecimiento);
    return EnPunto(pagina, clase, izquierda, arriba);
}

}  // namespace impresion
