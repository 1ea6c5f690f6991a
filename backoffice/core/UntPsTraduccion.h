#pragma once
// The Spanish texts of the library parts of the back office's screens,
// registered once by TraducirRecursos when the frame is made, before any
// grid exists, and kept until the program ends:
//   - Qt's own words (standard buttons, file and colour dialogs, context
//     menus of the editors) through Qt's Spanish translation (QTranslator
//     over qtbase_es.qm of the translations folder);
//   - the words of our own grids, filters, editors, charts, print preview,
//     page set-up and navigation bar: one replacement table keyed by the
//     identity of each library text ("area.text", a second text of the same
//     wording in the same area adds "#2"), looked up with cxGetResourceString.
// A text without a row, and a row that gives back the library's text, show
// as the library has them. Placeholders ("%s", "%d", "%d%%", "#") and
// accelerators ("&") stay in the replacements.
#include <QList>
#include <QString>
#include <QStringView>

#include <initializer_list>

// Registers the table (and Qt's translation, once). No result.
void TraducirRecursos();

// Registers texto as the replacement of the library text identidad; a later
// registration of the same identity changes only the replacement.
void cxSetResourceString(QStringView identidad, const QString& texto);

// The replacement registered for identidad, or textoBiblioteca (the
// library's own wording) when none is.
QString cxGetResourceString(QStringView identidad, const QString& textoBiblioteca);

// The table's library text of identidad (empty when there is no row).
QString TextoBibliotecaRecurso(QStringView identidad);

// Fills the "#" placeholders of texto with the numbers, in order ("Página #
// de # " with 3 and 7 gives "Página 3 de 7 "); a "#" beyond them stays.
QString RellenarNumerales(const QString& texto, std::initializer_list<int> numeros);

// The table's rows, in order.
struct TFilaRecurso {
    QString identidad;
    QString biblioteca;
    QString traduccion;
};
QList<TFilaRecurso> TablaTraduccion();

// How many rows the table registers and how many of them change the text.
int FilasTraduccion();
int FilasTraduccionCambiadas();
