#pragma once
// PROVISIONAL: the install paths of the back office's registry key, until the
// suite's one reader of them (LeerRutasPos, TRutasPos) is in the tree; this
// file goes then, and the data module includes that one.
#include <QChar>
#include <QString>

struct TRutasPos {
    QString Programa;
    QString Archivos;
    QString ServidorBaseDatos;  // "<server>:<database folder>", the folder alone for the embedded engine
    QString Servidor;
    QString Almacen;
    QChar Tipo;
};

TRutasPos LeerRutasPos();
