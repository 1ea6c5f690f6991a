#pragma once
// The layout loader: turns a stored layout (printing/FilasFormato.h reads
// its rows) into the objects of a page (printing/ObjetosFormato.h), and
// places single new objects where the designer's user clicks with a tool.
// The designer loads its page with no growth; the renderer loads a page of
// its own for each document with the growth of its dynamic detail grids,
// which moves the objects below a grown grid down and makes the page longer.
#include "printing/ObjetosFormato.h"

namespace impresion {

// How the detail grids of a dynamic layout grow to hold all the document's
// lines: the stored top, stored height and grown height of the first grid
// and of the second one. All zero when nothing grows (the designer, a
// static layout; a layout with one grid has a zero second grid).
struct TCrecimientoDetalles {
    bool dinamico = false;
    int arriba1 = 0;
    int alto1 = 0;
    int altoCrecido1 = 0;
    int arriba2 = 0;
    int alto2 = 0;
    int altoCrecido2 = 0;

    int Crecimiento1() const { return altoCrecido1 - alto1; }
    int Crecimiento2() const { return altoCrecido2 - alto2; }
};

// The top edge an object of a stored top takes on a page that grows:
// - a detail grid moves down by the first grid's growth when its top lies at
//   or below the first grid's stored bottom;
// - another object moves by the first grid's growth when it lies between the
//   first grid's bottom and the second grid's top, by both growths when it
//   lies below both grids, and stays otherwise.
int ArribaConCrecimiento(int arriba, bool esDetalle, const TCrecimientoDetalles& crecimiento);

// Builds the layout of the code onto the page, reading it through the print
// data module's tables (DMImpresion): the page takes the layout's name,
// MODULO and size (a dynamic layout's height grows by both grids' growth)
// and gets one object per object row, each grid with its columns. The page
// should hold no other layout (TPaginaFormato::Limpiar). Raises
// ErrorImpresion when there is no print data module or no layout of that
// code, or when the rows cannot be read as a layout (a column row of an
// object that is not a grid); the page is then left as it was. Raises
// fb::Error when the database fails.
void CargarForma(int codigo, TPaginaFormato& pagina, const TCrecimientoDetalles& crecimiento = {});

// The same from a layout already read.
void CargarForma(const Formato& formato, TPaginaFormato& pagina, const TCrecimientoDetalles& crecimiento = {});

// Creates one object of the kind on the page, from its stored row (fila,
// with the row's left and top) or new at the point (fila null), and makes
// it the page's current object; the page's designer gets it last.
// - From a row: the row's name, or a fresh one when the page already uses
//   it; the properties of the row; the top by ArribaConCrecimiento; a
//   grid's height by its grown height when the layout is dynamic, and its
//   detail number by the loaded layout's stored rows.
// - New: the next free name of the kind; 3 by 3 pixels at the point, in the
//   page's colour, bordered, the default font in the window text colour; a
//   text object shows its name, a grid is static with its title row.
// A new grid's first column is captioned "Columna1"; every grid has 1000
// rows.
TObjetoEditor& CrearControl(TPaginaFormato& pagina, ClaseObjeto clase, int izquierda, int arriba,
                            const ObjetoFormato* fila = nullptr, const TCrecimientoDetalles& crecimiento = {});

}  // namespace impresion
