/*
 * Replaces the English texts of a component library and of two of Qt's standard buttons with
 * Spanish ones, looked up by identity at run time. TraducirRecursos starts it: it installs the Qt
 * translators, then copies each row of the constant table into a registry shared by the whole
 * process. From then on cxGetResourceString answers from that registry, and falls back to the text
 * its caller passes when the identity is not registered. The button translator asks the same
 * registry. A mutex guards the registry; the table and the index built from it do not change and
 * are read without it.
 */
#include "backoffice/UntPsTraduccion.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QMutex>
#include <QTranslator>

namespace {

// One row of the table. Its members are plain pointers to literals, which lets the whole table be
// constexpr: it is ready before any code runs, so the functions below can read it even while other
// static objects are being built.
struct TFilaTraduccion {
    // The key of the registry, matched exactly, case included. The prefix keeps equal words of
    // different places apart: "editor.Clear" reads Borrar and "color.Clear" reads Transparente. A
    // word met again under the same prefix takes a suffix, as in "filtro.AND#2". Identities must
    // stay unique: of two equal ones, the later row would win both in the registry and in the
    // index.
    const char16_t* identidad;
    // The English original. It cannot serve as a key, because the same text stands in several
    // rows: "Default" is there three times under "grafico" alone.
    const char16_t* biblioteca;
    // Marks inside the text go through as they are. Nothing here fills %s, %d or %%, so a
    // translation has to keep the same ones in the same order as the original. The & marks the
    // accelerator letter and may move, as from "&Apply" to "A&plicar". Blanks at either end count
    // too, since no lookup trims them.
    const char16_t* traduccion;
};

// The replacement table, in registration order: identity, the library's own
// text, the text shown in its place. Rows that would give back the library's
// own text are left out: they change nothing on screen.
constexpr TFilaTraduccion kFilas[] = {
    {u"general.Can't create the registry key: \\%s", u"Can't create the registry key: \\%s", u" No se pudo crear la clave de registro: \\%s"},
    {u"general.Invalid property element: %s", u"Invalid property element: %s", u"Elemento inválido de la característica: %s"},
    {u"general.DetailFilterController not found", u"DetailFilterController not found", u"No se encontró el controlador de filtro del detalle"},
    {u"general.DataController not in GridMode", u"DataController not in GridMode", u"El controlador de datos no está en modo de grilla"},
    {u"filtro.AND", u"AND", u"Y"},
    {u"filtro.OR", u"OR", u"O"},
    {u"filtro.NOT AND", u"NOT AND", u"NO Y"},
    {u"filtro.NOT OR", u"NOT OR", u"NO O"},
    {u"filtro.Filter", u"Filter", u"Filtro"},
    {u"filtro.Add &Condition", u"Add &Condition", u"Agregar &condición"},
    {u"filtro.Add &Group", u"Add &Group", u"Agregar &grupo"},
    {u"filtro.&Remove Row", u"&Remove Row", u"&Eliminar fila"},
    {u"filtro.Clear &All", u"Clear &All", u"Borrar &todo"},
    {u"filtro.press the button to add a new condition", u"press the button to add a new condition", u"presione el botón para agregar una nueva condición"},
    {u"filtro.applies to the following conditions", u"applies to the following conditions", u"se aplica a las siguientes condiciones"},
    {u"filtro.<root>", u"<root>", u"<raíz>"},
    {u"filtro.<empty>", u"<empty>", u"<vacio>"},
    {u"filtro.Can't build filter from source", u"Can't build filter from source", u"No se puede construir el filtro desde el origen"},
    {u"filtro.Custom Filter", u"Custom Filter", u"Filtro personalizado"},
    {u"filtro.Invalid value", u"Invalid value", u"Valor inválido"},
    {u"filtro.Use", u"Use", u"Use"},
    {u"filtro.to represent any single character", u"to represent any single character", u"para representar cualquier carácter"},
    {u"filtro.to represent any series of characters", u"to represent any series of characters", u"para representar cualquier serie de caracteres"},
    {u"filtro.AND#2", u"AND", u"Y"},
    {u"filtro.OR#2", u"OR", u"O"},
    {u"filtro.Show rows where:", u"Show rows where:", u"Mostrar las filas donde:"},
    {u"filtro.Filter builder", u"Filter builder", u"Constructor de filtros"},
    {u"filtro.Open an existing filter", u"Open an existing filter", u"Abrir un filtro existente"},
    {u"filtro.Save the active filter to file", u"Save the active filter to file", u"Guardar el filtro activo en un archivo"},
    {u"filtro.&Save As...", u"&Save As...", u"&Guardar como..."},
    {u"filtro.&Open...", u"&Open...", u"&Abrir..."},
    {u"filtro.&Apply", u"&Apply", u"A&plicar"},
    {u"filtro.OK", u"OK", u"Aceptar"},
    {u"filtro.Cancel", u"Cancel", u"Cancelar"},
    {u"filtro.Filters (*.flt)|*.flt", u"Filters (*.flt)|*.flt", u"Filtros (*.flt)|*.flt"},
    {u"filtro.equals", u"equals", u"Igual a"},
    {u"filtro.does not equal", u"does not equal", u"Diferente de"},
    {u"filtro.is less than", u"is less than", u"Menor a"},
    {u"filtro.is less than or equal to", u"is less than or equal to", u"Menor o igual a"},
    {u"filtro.is greater than", u"is greater than", u"Mayor a"},
    {u"filtro.is greater than or equal to", u"is greater than or equal to", u"Mayor o igual a"},
    {u"filtro.like", u"like", u"Como"},
    {u"filtro.not like", u"not like", u"No como"},
    {u"filtro.between", u"between", u"Entre"},
    {u"filtro.not between", u"not between", u"No entre"},
    {u"filtro.in", u"in", u"En"},
    {u"filtro.not in", u"not in", u"No en"},
    {u"filtro.is yesterday", u"is yesterday", u"Es ayer"},
    {u"filtro.is today", u"is today", u"Es hoy"},
    {u"filtro.is tomorrow", u"is tomorrow", u"Es mañana"},
    {u"filtro.blank", u"blank", u"vacío"},
    {u"filtro.is blank", u"is blank", u"Está vacío"},
    {u"filtro.is not blank", u"is not blank", u"No está vacío"},
    {u"filtro.begins with", u"begins with", u"Comienza con"},
    {u"filtro.does not begin with", u"does not begin with", u"No comienza con"},
    {u"filtro.ends with", u"ends with", u"Termina con"},
    {u"filtro.does not end with", u"does not end with", u"No termina con"},
    {u"filtro.contains", u"contains", u"Contiene"},
    {u"filtro.does not contain", u"does not contain", u"No contiene"},
    {u"filtro.(All)", u"(All)", u"(Todos)"},
    {u"filtro.(Custom...)", u"(Custom...)", u"(Personalizado...)"},
    {u"filtro.(Blanks)", u"(Blanks)", u"(Vacíos)"},
    {u"filtro.(NonBlanks)", u"(NonBlanks)", u"(No vacíos)"},
    {u"editor.True", u"True", u"Verdadero"},
    {u"editor.False", u"False", u"Falso"},
    {u"editor.True#2", u"True", u"Verdadero"},
    {u"editor.False#2", u"False", u"Falso"},
    {u"editor.&OK", u"&OK", u"&Aceptar"},
    {u"editor.&Cancel", u"&Cancel", u"&Cancelar"},
    {u"editor.&Close", u"&Close", u"&Cerrar"},
    {u"editor.Cu&t", u"Cu&t", u"Cor&tar"},
    {u"editor.&Copy", u"&Copy", u"&Copiar"},
    {u"editor.&Paste", u"&Paste", u"&Pegar"},
    {u"editor.&Delete", u"&Delete", u"&Eliminar"},
    {u"editor.&Load...", u"&Load...", u"C&argar..."},
    {u"editor.Save &As...", u"Save &As...", u"Guardar &como..."},
    {u"editor.Today", u"Today", u"Hoy"},
    {u"editor.Clear", u"Clear", u"Borrar"},
    {u"editor.Invalid Date", u"Invalid Date", u"Fecha invalida"},
    {u"fecha.today", u"today", u"hoy"},
    {u"fecha.yesterday", u"yesterday", u"ayer"},
    {u"fecha.tomorrow", u"tomorrow", u"mañana"},
    {u"fecha.Sunday", u"Sunday", u"Domingo"},
    {u"fecha.Monday", u"Monday", u"Lunes"},
    {u"fecha.Tuesday", u"Tuesday", u"Martes"},
    {u"fecha.Wednesday", u"Wednesday", u"Miércoles"},
    {u"fecha.Thursday", u"Thursday", u"Jueves"},
    {u"fecha.Friday", u"Friday", u"Viernes"},
    {u"fecha.Saturday", u"Saturday", u"Sábado"},
    {u"fecha.first", u"first", u"primero"},
    {u"fecha.second", u"second", u"segundo"},
    {u"fecha.third", u"third", u"tercero"},
    {u"fecha.fourth", u"fourth", u"cuarto"},
    {u"fecha.fifth", u"fifth", u"quinto"},
    {u"fecha.sixth", u"sixth", u"sexto"},
    {u"fecha.seventh", u"seventh", u"séptimo"},
    {u"general.The source stream is not assigned", u"The source stream is not assigned", u"The source stream does not assigned"},
    {u"mascara.The '+' quantifier cannot be applied here", u"The '+' quantifier cannot be applied here", u"El cuantificador '+' no se puede aplicar aquí"},
    {u"mascara.The '*' quantifier cannot be applied here", u"The '*' quantifier cannot be applied here", u"El cuantificador '*' no se puede aplicar aquí"},
    {u"mascara.The parameter quantifiers are not supported", u"The parameter quantifiers are not supported", u"Los cuantificadores de parámetro no están soportados"},
    {u"mascara.The starting character of the subrange must be less than the finishing one", u"The starting character of the subrange must be less than the finishing one", u"El carácter inicial del subrango debe ser menor que el final"},
    {u"mascara.The space character is not allowed after '\\'", u"The space character is not allowed after '\\'", u"El carácter de espacio no se permite después de '\\'"},
    {u"mascara.Regular expression is not compiled", u"Regular expression is not compiled", u"La expresión regular no está compilada"},
    {u"editor.The edit value is invalid", u"The edit value is invalid", u"El valor editado es inválido"},
    {u"general.Tabs.Count = 0", u"Tabs.Count = 0", u"Tabs.Count,0"},
    {u"grid.Sort Ascending", u"Sort Ascending", u"Ordenar ascendentemente"},
    {u"grid.Sort Descending", u"Sort Descending", u"Ordenar descendentemente"},
    {u"grid.Clear Sorting", u"Clear Sorting", u"Quitar ordenamiento"},
    {u"grid.Group By This Field", u"Group By This Field", u"Agrupar por este campo"},
    {u"grid.Group By Box", u"Group By Box", u"Habilitar caja de agrupamiento"},
    {u"grid.Alignment", u"Alignment", u"Alineación"},
    {u"grid.Align Left", u"Align Left", u"Alinear a la izquierda"},
    {u"grid.Align Right", u"Align Right", u"Alinear a la derecha"},
    {u"grid.Align Center", u"Align Center", u"Centrar"},
    {u"grid.Remove This Column", u"Remove This Column", u"Quitar esta columna"},
    {u"grid.Field Chooser", u"Field Chooser", u"Campo de seleccción"},
    {u"grid.Best Fit", u"Best Fit", u"Ajuste óptimo"},
    {u"grid.Best Fit (all columns)", u"Best Fit (all columns)", u"Ajuste óptimo (todas las columnas)"},
    {u"grid.Footer", u"Footer", u"Pie"},
    {u"grid.Group Footers", u"Group Footers", u"Pies de grupo"},
    {u"grid.Sum", u"Sum", u"Sumatoria"},
    {u"grid.Min", u"Min", u"Mínimo"},
    {u"grid.Max", u"Max", u"Máximo"},
    {u"grid.Count", u"Count", u"Conteo"},
    {u"grid.Average", u"Average", u"Promedio"},
    {u"grid.None", u"None", u"Ninguno"},
    {u"grid.Confirm", u"Confirm", u"Confirmar"},
    {u"grid.Delete record?", u"Delete record?", u"¿Desea eliminar el registro?"},
    {u"grid.Delete all selected records?", u"Delete all selected records?", u"¿Desea eliminar todos los registros seleccionados?"},
    {u"grid.<Filter is Empty>", u"<Filter is Empty>", u"<El filtro esta vacio>"},
    {u"grid.Customization", u"Customization", u"Personalización"},
    {u"grid.Columns", u"Columns", u"Columnas"},
    {u"grid.Drag a column header here to group by that column", u"Drag a column header here to group by that column", u"Arrastre el título de la columna para agrupar por esta."},
    {u"grid.Customize...", u"Customize...", u"Personalizar..."},
    {u"grid.Bands", u"Bands", u"Bandas"},
    {u"grid.Component does not exist", u"Component does not exist", u"El componente no existe"},
    {u"grid.Import error", u"Import error", u"Error de importación"},
    {u"grid.Grid view does not exist", u"Grid view does not exist", u"La vista de la grilla no existe"},
    {u"grid.Active grid level does not exist", u"Active grid level does not exist", u"El nivel activo de la grilla no existe"},
    {u"grid.Can't create the export output file", u"Can't create the export output file", u"No se puede crear el archivo de exportación"},
    {u"grid.Click here to show/hide/move columns", u"Click here to show/hide/move columns", u"Haga clic aqui para mostrar, ocultar ó mover columnas"},
    {u"grupofecha.Yesterday", u"Yesterday", u"Ayer"},
    {u"grupofecha.Today", u"Today", u"Hoy"},
    {u"grupofecha.Tomorrow", u"Tomorrow", u"Mañana"},
    {u"grupofecha.Last 30 days", u"Last 30 days", u"Los últimos 30 Días"},
    {u"grupofecha.Last 14 days", u"Last 14 days", u"Los últimos 14 Días"},
    {u"grupofecha.Last 7 days", u"Last 7 days", u"Los últimos 7 Días"},
    {u"grupofecha.Next 7 days", u"Next 7 days", u"Los próximos 7 Días"},
    {u"grupofecha.Next 14 days", u"Next 14 days", u"Los próximos 14 Días"},
    {u"grupofecha.Next 30 days", u"Next 30 days", u"Los próximos 30 Días"},
    {u"grupofecha.Last two weeks", u"Last two weeks", u"Las últimas dos semanas"},
    {u"grupofecha.Last week", u"Last week", u"La semana pasada"},
    {u"grupofecha.This week", u"This week", u"Esta semana"},
    {u"grupofecha.Next week", u"Next week", u"La próxima semana"},
    {u"grupofecha.Next two weeks", u"Next two weeks", u"Las próximas dos semanas"},
    {u"grupofecha.Last month", u"Last month", u"El mes pasado"},
    {u"grupofecha.This month", u"This month", u"Este mes"},
    {u"grupofecha.Next month", u"Next month", u"El próximo mes"},
    {u"grupofecha.Last year", u"Last year", u"El año pasado"},
    {u"grupofecha.This year", u"This year", u"Este año"},
    {u"grupofecha.Next year", u"Next year", u"El próximo año"},
    {u"grupofecha.Past", u"Past", u"Pasado"},
    {u"grupofecha.Future", u"Future", u"Futuro"},
    {u"grafico.Data", u"Data", u"Datos"},
    {u"grafico.%s for %s is %s", u"%s for %s is %s", u"%s para %s es %s"},
    {u"grafico.Data Levels:", u"Data Levels:", u"Niveles de datos:"},
    {u"grafico.select value", u"select value", u"seleccione un valor"},
    {u"grafico.Customize Chart", u"Customize Chart", u"Personalizar gráfico"},
    {u"grafico.No diagram", u"No diagram", u"Sin diagrama"},
    {u"grafico.Column diagram", u"Column diagram", u"Diagrama de columnas"},
    {u"grafico.Bar diagram", u"Bar diagram", u"Diagrama de barras"},
    {u"grafico.Line diagram", u"Line diagram", u"Diagrama de líneas"},
    {u"grafico.Area diagram", u"Area diagram", u"Diagrama de áreas"},
    {u"grafico.Pie diagram", u"Pie diagram", u"Diagrama circular"},
    {u"grafico.Sort by:", u"Sort by:", u"Ordenar por:"},
    {u"grafico.<none series>", u"<none series>", u"<sin series>"},
    {u"grafico.Data Groups", u"Data Groups", u"Grupos de datos"},
    {u"grafico.Options", u"Options", u"Opciones"},
    {u"grafico.Legend", u"Legend", u"Leyenda"},
    {u"grafico.Key Border", u"Key Border", u"Borde de la clave"},
    {u"grafico.Position", u"Position", u"Posición"},
    {u"grafico.Default", u"Default", u"Predeterminado"},
    {u"grafico.None", u"None", u"Ninguno"},
    {u"grafico.Left", u"Left", u"Izquierda"},
    {u"grafico.Top", u"Top", u"Arriba"},
    {u"grafico.Right", u"Right", u"Derecha"},
    {u"grafico.Bottom", u"Bottom", u"Abajo"},
    {u"grafico.Alignment", u"Alignment", u"Alineación"},
    {u"grafico.Default#2", u"Default", u"Predeterminado"},
    {u"grafico.Start", u"Start", u"Inicio"},
    {u"grafico.Center", u"Center", u"Centro"},
    {u"grafico.End", u"End", u"Fin"},
    {u"grafico.Orientation", u"Orientation", u"Orientación"},
    {u"grafico.Default#3", u"Default", u"Predeterminado"},
    {u"grafico.Border", u"Border", u"Borde"},
    {u"grafico.Title", u"Title", u"Título"},
    {u"grafico.ToolBox", u"ToolBox", u"Caja de herramientas"},
    {u"grafico.Diagram Selector", u"Diagram Selector", u"Selector de diagrama"},
    {u"grafico.Other", u"Other", u"Otro"},
    {u"grafico.Value Hints", u"Value Hints", u"Sugerencias de valores"},
    {u"impresion.OK", u"OK", u"Aceptar"},
    {u"impresion.&OK", u"&OK", u"&Aceptar"},
    {u"impresion.Cancel", u"Cancel", u"Cancelar"},
    {u"impresion.Close", u"Close", u"Cerrar"},
    {u"impresion.&Apply", u"&Apply", u"A&plicar"},
    {u"impresion.&Help", u"&Help", u"A&yuda"},
    {u"impresion.&Yes", u"&Yes", u"&Si"},
    {u"impresion.&Reset", u"&Reset", u"&Restablecer"},
    {u"impresion.&Add", u"&Add", u"&Agregar"},
    {u"impresion.&Delete...", u"&Delete...", u"&Eliminar..."},
    {u"impresion.&Restore Defaults", u"&Restore Defaults", u"&Restaurar predeterminados"},
    {u"impresion.P&roperties...", u"P&roperties...", u"P&ropiedades..."},
    {u"impresion.&Browse...", u"&Browse...", u"&Examinar..."},
    {u"impresion.Pa&ge Setup...", u"Pa&ge Setup...", u"Con&figurar página..."},
    {u"impresion.Print Pre&view...", u"Print Pre&view...", u"&Vista previa..."},
    {u"impresion.Print...", u"Print...", u"Imprimir..."},
    {u"impresion.&Options...", u"&Options...", u"&Opciones..."},
    {u"impresion.Move &Up", u"Move &Up", u"Mover &Arriva"},
    {u"impresion.Move Dow&n", u"Move Dow&n", u"Mover a&bajo"},
    {u"impresion.&More Colors...", u"&More Colors...", u"&Más colores..."},
    {u"impresion.&None", u"&None", u"&Ninguno"},
    {u"impresion.Report Title", u"Report Title", u"Título del reporte"},
    {u"impresion.&Select All", u"&Select All", u"&Seleccionar todo"},
    {u"impresion.Name", u"Name", u"Nombre"},
    {u"impresion.Description", u"Description", u"Descripción"},
    {u"impresion.Do you want to delete next items: %s ?", u"Do you want to delete next items: %s ?", u"¿Desea eliminar los siguientes elementos: %s ?"},
    {u"impresion.Options", u"Options", u"Opciones"},
    {u"impresion.Fonts", u"Fonts", u"Fuentes"},
    {u"impresion.Font", u"Font", u"Fuente"},
    {u"impresion.Header Font", u"Header Font", u"Fuente del encabezado"},
    {u"impresion.Footer Font", u"Footer Font", u"Fuente del pie"},
    {u"impresion.Colors", u"Colors", u"Colores"},
    {u"impresion.Grid Lines", u"Grid Lines", u"Líneas de la grilla"},
    {u"impresion.Enter file name.", u"Enter file name.", u"Escriba el nombre del archivo."},
    {u"impresion.Black", u"Black", u"Negro"},
    {u"impresion.Red", u"Red", u"Rojo"},
    {u"impresion.Blue", u"Blue", u"Azul"},
    {u"impresion.Green", u"Green", u"Verde"},
    {u"impresion.Yellow", u"Yellow", u"Amarillo"},
    {u"impresion.White", u"White", u"Blanco"},
    {u"impresion.Print", u"Print", u"Imprimir"},
    {u"impresion. Printer ", u" Printer ", u" Impresora "},
    {u"impresion.&Name:", u"&Name:", u"&Nombre:"},
    {u"impresion.Status:", u"Status:", u"Estado:"},
    {u"impresion.Type:", u"Type:", u"Tipo:"},
    {u"impresion.Where:", u"Where:", u"Ubicación:"},
    {u"impresion.Comment:", u"Comment:", u"Comentario:"},
    {u"impresion.Print to &File", u"Print to &File", u"Imprimir a &archivo"},
    {u"impresion. Page range ", u" Page range ", u" Intervalo de páginas "},
    {u"impresion.&All", u"&All", u"&Todas"},
    {u"impresion.Curr&ent Page", u"Curr&ent Page", u"Página a&ctual"},
    {u"impresion.&Selection", u"&Selection", u"&Selección"},
    {u"impresion.&Pages:", u"&Pages:", u"&Páginas:"},
    {u"impresion. Copies ", u" Copies ", u" Copias "},
    {u"impresion.Number of &Copies:", u"Number of &Copies:", u"Número de &copias:"},
    {u"impresion.Colla&te Copies", u"Colla&te Copies", u"Inter&calar copias"},
    {u"impresion.All", u"All", u"Todas"},
    {u"impresion.Page numbers out of range (%d - %d)", u"Page numbers out of range (%d - %d)", u"Números de página fuera de rango (%d - %d)"},
    {u"impresion.Invalid page ranges", u"Invalid page ranges", u"Intervalos de páginas inválidos"},
    {u"impresion.Enter page numbers", u"Enter page numbers", u"Escriba los números de página"},
    {u"impresion.Paused", u"Paused", u"En pausa"},
    {u"impresion.Busy", u"Busy", u"Ocupada"},
    {u"impresion.Not Available", u"Not Available", u"No disponible"},
    {u"impresion.Paper Jam", u"Paper Jam", u"Papel atascado"},
    {u"impresion.Paper Out", u"Paper Out", u"Sin papel"},
    {u"impresion.Printing", u"Printing", u"Imprimiendo"},
    {u"impresion.Left Margin", u"Left Margin", u"Margen izquierdo"},
    {u"impresion.Top Margin", u"Top Margin", u"Margen superior"},
    {u"impresion.Right Margin", u"Right Margin", u"Margen derecho"},
    {u"impresion.Bottom Margin", u"Bottom Margin", u"Margen inferior"},
    {u"impresion.Header", u"Header", u"Encabezado"},
    {u"impresion.Footer", u"Footer", u"Pie de página"},
    {u"impresion.Default", u"Default", u"Predeterminado"},
    {u"impresion.Inches", u"Inches", u"Pulgadas"},
    {u"impresion.Centimeters", u"Centimeters", u"Centímetros"},
    {u"impresion.Millimeters", u"Millimeters", u"Milímetros"},
    {u"impresion.Points", u"Points", u"Puntos"},
    {u"impresion.Print Preview", u"Print Preview", u"Vista previa"},
    {u"impresion.There are no pages to display", u"There are no pages to display", u"No hay páginas para mostrar"},
    {u"impresion.Page Width", u"Page Width", u"Ancho de página"},
    {u"impresion.Whole Page", u"Whole Page", u"Página completa"},
    {u"impresion.Two Pages", u"Two Pages", u"Dos páginas"},
    {u"impresion.Four Pages", u"Four Pages", u"Cuatro páginas"},
    {u"impresion.&File", u"&File", u"&Archivo"},
    {u"impresion.&Print...", u"&Print...", u"&Imprimir..."},
    {u"impresion.Page Set&up...", u"Page Set&up...", u"Con&figurar página..."},
    {u"impresion.&Close", u"&Close", u"&Cerrar"},
    {u"impresion.&Find...", u"&Find...", u"&Buscar..."},
    {u"impresion.Find Ne&xt", u"Find Ne&xt", u"Buscar si&guiente"},
    {u"impresion.&View", u"&View", u"&Ver"},
    {u"impresion.&Margins", u"&Margins", u"&Márgenes"},
    {u"impresion.&Status Bar", u"&Status Bar", u"Barra de &estado"},
    {u"impresion.&First Page", u"&First Page", u"&Primera página"},
    {u"impresion.&Previous Page", u"&Previous Page", u"Página &anterior"},
    {u"impresion.&Next Page", u"&Next Page", u"Página &siguiente"},
    {u"impresion.&Last Page", u"&Last Page", u"Ú&ltima página"},
    {u"impresion.Preview", u"Preview", u"Vista previa"},
    {u"impresion.Print Dialog", u"Print Dialog", u"Diálogo de impresión"},
    {u"impresion.Page Setup", u"Page Setup", u"Configuración de página"},
    {u"impresion.Close Preview", u"Close Preview", u"Cerrar vista previa"},
    {u"impresion.Find", u"Find", u"Buscar"},
    {u"impresion.Find Next", u"Find Next", u"Buscar siguiente"},
    {u"impresion.First Page", u"First Page", u"Primera página"},
    {u"impresion.Previous Page", u"Previous Page", u"Página anterior"},
    {u"impresion.Next Page", u"Next Page", u"Página siguiente"},
    {u"impresion.Last Page", u"Last Page", u"Última página"},
    {u"impresion.Paper Size:", u"Paper Size:", u"Tamaño del papel:"},
    {u"impresion.Ready", u"Ready", u"Listo"},
    {u"impresion.Printing. Completed %d page(s)", u"Printing. Completed %d page(s)", u"Imprimiendo. Completadas %d página(s)"},
    {u"impresion.Generating Report. Completed %d%%", u"Generating Report. Completed %d%%", u"Generando Reporte. Completedo %d%%"},
    {u"impresion. Zoom To ", u" Zoom To ", u" Acercar a "},
    {u"impresion.P&ercent:", u"P&ercent:", u"P&orcentaje:"},
    {u"impresion.&Page", u"&Page", u"&Página"},
    {u"impresion. Paper ", u" Paper ", u" Papel "},
    {u"impresion.&Width:", u"&Width:", u"&Ancho:"},
    {u"impresion.H&eight:", u"H&eight:", u"A&lto:"},
    {u"impresion. Orientation ", u" Orientation ", u" Orientación "},
    {u"impresion.P&ortrait", u"P&ortrait", u"&Vertical"},
    {u"impresion.&Landscape", u"&Landscape", u"&Horizontal"},
    {u"impresion. Print Order ", u" Print Order ", u" Imprimir secciones fuera de rango"},
    {u"impresion.&Top:", u"&Top:", u"&Superior:"},
    {u"impresion.&Left:", u"&Left:", u"&Izquierdo:"},
    {u"impresion.Ri&ght:", u"Ri&ght:", u"&Derecho:"},
    {u"impresion.&Bottom:", u"&Bottom:", u"I&nferior:"},
    {u"impresion.H&eader:", u"H&eader:", u"&Encabezado:"},
    {u"impresion.Foote&r:", u"Foote&r:", u"&Pie:"},
    {u"impresion.Of", u"Of", u"De"},
    {u"impresion.Printed By ", u"Printed By ", u"Impreso Por "},
    {u"impresion.Printed On ", u"Printed On ", u"Impreso En "},
    {u"impresion.Page Number", u"Page Number", u"Número de página"},
    {u"impresion.Total Pages", u"Total Pages", u"Total de páginas"},
    {u"impresion.Page # of Pages #", u"Page # of Pages #", u"Página # de # "},
    {u"impresion.Date and Time", u"Date and Time", u"Fecha y hora"},
    {u"impresion.Date", u"Date", u"Fecha"},
    {u"impresion.Time", u"Time", u"Hora"},
    {u"impresion.User Name", u"User Name", u"Nombre del usuario"},
    {u"impresion.Machine Name", u"Machine Name", u"Nombre del equipo"},
    {u"impresion.January", u"January", u"Enero"},
    {u"impresion.February", u"February", u"Febrero"},
    {u"impresion.March", u"March", u"Marzo"},
    {u"impresion.April", u"April", u"Abril"},
    {u"impresion.May", u"May", u"Mayo"},
    {u"impresion.June", u"June", u"Junio"},
    {u"impresion.July", u"July", u"Julio"},
    {u"impresion.August", u"August", u"Agosto"},
    {u"impresion.September", u"September", u"Septiembre"},
    {u"impresion.October", u"October", u"Octubre"},
    {u"impresion.November", u"November", u"Noviembre"},
    {u"impresion.December", u"December", u"Diciembre"},
    {u"impresion.Press Esc to cancel", u"Press Esc to cancel", u"Presione Esc para cancelar"},
    {u"impresion.Building report - Press Esc to cancel", u"Building report - Press Esc to cancel", u"Construyendo el reporte - Presione Esc para cancelar"},
    {u"impresion.Printing report - Press Esc to cancel", u"Printing report - Press Esc to cancel", u"Imprimiendo el reporte - Presione Esc para cancelar"},
    {u"impresion.There is no picture to display", u"There is no picture to display", u"No hay imagen para mostrar"},
    {u"navegacion.Invalid the TdxNavBarGroupControl parent or group.", u"Invalid the TdxNavBarGroupControl parent or group.", u"El padre o el grupo del TdxNavBarGroupControl no es válido."},
    {u"navegacion.Cannot find view with ID = %d.", u"Cannot find view with ID = %d.", u"No se encuentra la vista con ID = %d."},
    {u"navegacion.ID of view = %d is already exists.", u"ID of view = %d is already exists.", u"La vista con ID = %d ya existe."},
    {u"navegacion.Show &More Buttons", u"Show &More Buttons", u"Mostrar &más botones"},
    {u"navegacion.Show &Fewer Buttons", u"Show &Fewer Buttons", u"Mostrar &menos botones"},
    {u"navegacion.&Add or Remove Buttons", u"&Add or Remove Buttons", u"&Agregar o quitar botones"},
    {u"color.Custom...", u"Custom...", u"Personalizado..."},
    {u"color.Black", u"Black", u"Negro"},
    {u"color.Red", u"Red", u"Rojo"},
    {u"color.Lime", u"Lime", u"Lima"},
    {u"color.Yellow", u"Yellow", u"Amarillo"},
    {u"color.Green", u"Green", u"Verde"},
    {u"color.Teal", u"Teal", u"Verde azulado"},
    {u"color.Aqua", u"Aqua", u"Agua"},
    {u"color.Blue", u"Blue", u"Azul"},
    {u"color.White", u"White", u"Blanco"},
    {u"color.Olive", u"Olive", u"Oliva"},
    {u"color.Money Green", u"Money Green", u"Verde moneda"},
    {u"color.Navy", u"Navy", u"Azul marino"},
    {u"color.Sky Blue", u"Sky Blue", u"Azul cielo"},
    {u"color.Gray", u"Gray", u"Gris"},
    {u"color.Medium Gray", u"Medium Gray", u"Gris medio"},
    {u"color.Silver", u"Silver", u"Plata"},
    {u"color.Maroon", u"Maroon", u"Marrón"},
    {u"color.Purple", u"Purple", u"Púrpura"},
    {u"color.Fuchsia", u"Fuchsia", u"Fucsia"},
    {u"color.Cream", u"Cream", u"Crema"},
    {u"color.Solid", u"Solid", u"Sólido"},
    {u"color.Clear", u"Clear", u"Transparente"},
};

// What the registry holds for one identity. Only cxSetResourceString writes it: the first
// registration fills both members, and later ones change just the replacement.
struct TRecursoRegistrado {
    // Empty for an identity the table does not have, since the index then has no original to give.
    QString biblioteca;
    // The text cxGetResourceString hands out, even when it is empty: what counts is that the
    // identity is registered, not what its text says.
    QString reemplazo;
};

// The lock of the registry. It is a plain, non-recursive mutex, so code that holds it must not
// call cxSetResourceString or cxGetResourceString, or the thread would wait for itself.
QMutex& Cerrojo() {
    // Built at first use, which C++ does once even when several threads arrive together, so a text
    // can be registered at any moment of the start.
    static QMutex m;
    return m;
}

// The replacements in force, by identity. It hands out the hash itself and not a copy, so the
// caller has to hold Cerrojo for as long as it uses the reference or an iterator from it: an
// insert by another thread may move the entries.
QHash<QString, TRecursoRegistrado>& Registrados() {
    // Starts empty. Until TraducirRecursos or a direct cxSetResourceString adds an identity, a
    // lookup of it gives the caller's own text.
    static QHash<QString, TRecursoRegistrado> r;
    return r;
}

// The English text of each row by identity, so that a lookup need not walk the table.
// cxSetResourceString does not touch it, so it still gives the original after a replacement has
// changed.
const QHash<QString, QString>& TextosBiblioteca() {
    // The lambda runs once, at the first call, and the result is const from then on, so it can be
    // read without a lock. It must not take Cerrojo itself, because cxSetResourceString gets here
    // with that lock already held.
    static const QHash<QString, QString> t = [] {
        QHash<QString, QString> h;
        // Given no length, fromUtf16 reads up to the closing zero and makes its own copy of the
        // text. For a repeated key, insert keeps the last value.
        for (const TFilaTraduccion& f : kFilas)
            h.insert(QString::fromUtf16(f.identidad), QString::fromUtf16(f.biblioteca));
        return h;
    }();
    return t;
}

// Qt's standard buttons read as the table's "&OK" and "&Cancel" (with their
// accelerators, which Qt's own words lack); asked before Qt's translation.
class TTraductorBotones : public QTranslator {
public:
    using QTranslator::QTranslator;
    // A QTranslator with no file loaded counts as empty, and for an empty one installTranslator
    // announces no change of language. This one has its texts in the registry instead of a file,
    // so it has to say that it is not empty.
    bool isEmpty() const override { return false; }
    // Answers for two buttons only. A null result means that this translator has no text: Qt then
    // asks the one installed before it and in the end uses the source text. "Save" in the same
    // context gives null, for example, so Qt's own Spanish file gets its turn.
    QString translate(const char* contexto, const char* fuente, const char* desambiguacion, int n) const override {
        Q_UNUSED(desambiguacion);
        Q_UNUSED(n);
        // Qt looks up the labels of its standard dialog buttons under this context. An "OK" asked
        // for under another context is left alone. qstrcmp accepts null pointers, so a null
        // context needs no check of its own.
        if (qstrcmp(contexto, "QPlatformTheme") != 0)
            return {};
        // The fallback is a null string and not the word "OK": while the row is not registered the
        // answer is null, and Qt goes on to its next translator. Giving back the English word
        // would end that search here.
        if (qstrcmp(fuente, "OK") == 0)
            return cxGetResourceString(u"editor.&OK", QString());
        // Gives "&Cancelar" once the table is registered. A later cxSetResourceString on
        // "editor.&Cancel" changes this button too, the next time Qt asks for its label.
        if (qstrcmp(fuente, "Cancel") == 0)
            return cxGetResourceString(u"editor.&Cancel", QString());
        return {};
    }
};

// Qt's Spanish translation of its own widgets and dialogs, installed once.
void InstalarTraduccionQt() {
    // Lasts as long as the process, so calling TraducirRecursos again does not stack a second pair
    // of translators.
    static bool instalada = false;
    // Translators need an application object. Without one the flag stays false, so a later call,
    // made once the application exists, still installs them.
    if (instalada || !QCoreApplication::instance())
        return;
    instalada = true;
    // The application is the parent and deletes the translator at its own end, so nothing here has
    // to keep the pointer.
    auto* qt = new QTranslator(QCoreApplication::instance());
    // Spanish is asked for by name, whatever the language of the machine. The search is in Qt's
    // translations folder, for names such as qtbase_es.qm. When no file loads, the object is
    // deleted at once and Qt's texts other than the two buttons get no Spanish from here.
    if (qt->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // Has to come after qtbase: Qt asks the translator installed last before the others, so in the
    // opposite order the file's words for OK and Cancel would win and the accelerators would be
    // lost. It is installed even when the qtbase file did not load.
    QCoreApplication::installTranslator(new TTraductorBotones(QCoreApplication::instance()));
}

}  // namespace

// Registers or changes the replacement for one identity; the last call wins. Identities outside
// the table are accepted too. A text that cxGetResourceString has already handed out is a copy and
// does not change, so whoever holds it sees the new text only after asking again.
void cxSetResourceString(QStringView identidad, const QString& texto) {
    // Held over the search and the write together. If it were released between them, two threads
    // could both miss the key, and the iterator found could be out of date by the time it is
    // written through.
    QMutexLocker bloqueo(&Cerrojo());
    // The hash is keyed by QString, and the view may point at characters that do not outlive the
    // call, so the key gets its own copy.
    const QString clave = identidad.toString();
    auto it = Registrados().find(clave);
    // Registering "grid.Sum" first with "Sumatoria" and then with "Total" leaves "Sum" as the
    // original and "Total" as the text handed out: the second call takes the other branch and
    // writes the replacement alone.
    if (it == Registrados().end())
        Registrados().insert(clave, {TextosBiblioteca().value(clave), texto});
    else
        it->reemplazo = texto;
}

// The caller passes the library's own text as the fallback: "grid.Sum" with "Sum" gives "Sum"
// before TraducirRecursos and "Sumatoria" after it. An unknown identity raises no error, so a
// mistyped one shows only as a text left in English.
QString cxGetResourceString(QStringView identidad, const QString& textoBiblioteca) {
    // The locker is destroyed after the return value has been made, so the text is copied while
    // the lock is still held. The caller gets its own QString and needs no lock to use it.
    QMutexLocker bloqueo(&Cerrojo());
    // constFind only searches. operator[] would add an empty record for an unknown identity, and
    // the next lookup would take that for a registered empty text.
    const auto it = Registrados().constFind(identidad.toString());
    return it == Registrados().cend() ? textoBiblioteca : it->reemplazo;
}

// Reads the index of the table and not the registry, so replacements do not show here and no lock
// is needed. An identity that the table lacks gives a null string.
QString TextoBibliotecaRecurso(QStringView identidad) { return TextosBiblioteca().value(identidad.toString()); }

// Puts the numbers in the places marked #, from left to right: "Página # de # " with 2 and 5 gives
// "Página 2 de 5 ", with the last blank kept. While numbers remain, each # is taken for a place;
// there is no escape for a literal one.
QString RellenarNumerales(const QString& texto, std::initializer_list<int> numeros) {
    QString resultado;
    // Points at the next number to use, and moves on only when a # takes one.
    auto n = numeros.begin();
    // Walks the given text and not the result, so what has been put in is not looked at again.
    for (const QChar c : texto) {
        // Once the numbers are used up, a # is copied like any other character: "Página # de # "
        // with only 2 gives "Página 2 de # ". The check against the end also keeps the iterator
        // from being read past the list, as with an empty list. Numbers left over are ignored.
        if (c == u'#' && n != numeros.end())
            resultado += QString::number(*n++);
        else
            resultado += c;
    }
    return resultado;
}

// A copy of the table for callers outside, who cannot see this file's row type. It has
// FilasTraduccion() entries in the order of the table. It tells what the table says and not what
// is registered, so a text changed with cxSetResourceString does not appear in it.
QList<TFilaRecurso> TablaTraduccion() {
    QList<TFilaRecurso> tabla;
    // The braces fill the record by position, as identity, library text and translation, so this
    // line depends on the order of the members of TFilaRecurso.
    for (const TFilaTraduccion& f : kFilas)
        tabla.append({QString::fromUtf16(f.identidad), QString::fromUtf16(f.biblioteca), QString::fromUtf16(f.traduccion)});
    return tabla;
}

// Taken from the array itself, so adding or removing a row needs no second edit.
int FilasTraduccion() { return int(std::size(kFilas)); }

// Counts the rows whose two texts differ. "filtro.Use" reads Use on both sides and is not counted,
// so the result is lower than FilasTraduccion().
int FilasTraduccionCambiadas() {
    int n = 0;
    // The views compare characters, where the bare pointers would compare addresses. Each
    // comparison adds 1 when the texts differ and 0 when they are equal. It is exact, so a change
    // of case or of a blank alone counts as a difference.
    for (const TFilaTraduccion& f : kFilas)
        n += QStringView(f.biblioteca) != QStringView(f.traduccion);
    return n;
}

// Meant to run once the application object exists and before windows read their texts. Without an
// application the rows are registered all the same, and Qt's part is left for a later call.
// Calling it again puts each row back to the table's translation, over whatever
// cxSetResourceString had set, and leaves identities outside the table as they were.
void TraducirRecursos() {
    // Called with Cerrojo free, and it has to stay so: installing a translator announces the
    // change of language at once, and a widget that reads its button labels in answer comes back
    // through TTraductorBotones into cxGetResourceString, which takes the lock.
    InstalarTraduccionQt();
    // The lock is taken and freed for each row and not held over the loop, which
    // cxSetResourceString could not bear, as it takes the lock itself. Another thread that asks
    // meanwhile gets the whole old text or the whole new one.
    for (const TFilaTraduccion& f : kFilas)
        cxSetResourceString(QStringView(f.identidad), QString::fromUtf16(f.traduccion));
}
