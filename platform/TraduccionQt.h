#pragma once
// Qt's own words in Spanish: the labels and buttons of its file dialog, the
// editors' context menus, the standard buttons of its button boxes. Every
// program with windows installs it at start.

namespace plataforma {

// Installs Qt's Spanish translation (qtbase_es.qm of Qt's translations
// folder) once per application; without the file Qt's words stay English.
// Needs a QCoreApplication.
void InstalarTraduccionQt();

}  // namespace plataforma
