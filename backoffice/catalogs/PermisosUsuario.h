#pragma once
// The menu rights of the users as the users catalog edits them: the view
// PERMISOS_USUARIO (every menu option crossed with every user, MARCA 0 or 1
// by the user's MENUUSR row) and its trigger PERMISOS_USUARIO_AU0 (a MARCA
// changed to 1 or 2 inserts the MENUUSR row, to 0 deletes it). Every store
// the installer builds has both; a store that lost them gets them back from
// the store's own objects script, so there is one definition of each.
#include "platform/Firebird.h"

#include <QStringList>

namespace usuarios {

// The view's and the trigger's statements as "CREATE OR ALTER" statements,
// in that order, from the built-in objects script. Raises plataforma::Error
// when the script lacks them.
QStringList SentenciasVistaPermisos();

// Creates the view and its trigger when the view is missing, each statement
// committed at once (commit-retaining: the screen's transaction stays open).
// Returns whether it created them. A failure rolls the transaction back
// (rollback-retaining) and raises the engine's fb::Error.
bool AsegurarVistaPermisos(fb::Transaction& tr);

}  // namespace usuarios
