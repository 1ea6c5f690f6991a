#pragma once
// The drafts library of the inventory documents (LIB_CAPTURA), without its
// window (TFrmLibreria, backoffice/inventory/UntLibreria.h): named sets of
// document lines put aside from a capture or from a stored document, and
// brought back into a capture of their class ('E' entry lines, 'S' exit
// lines). Every routine runs in the caller's transaction (the dialog's own)
// and raises fb::Error; values are bound.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QString>

inline const QString kMensajeLibreriaVacia = QStringLiteral("El nombre de la librería no puede estar vacio. Revise.");
inline const QString kMensajeLibreriaExiste = QStringLiteral("El nombre asignado a la librería ya existe. Revise.");

// The drafts of a class into lista (fields made on first use, rows replaced): NOMBRE and
// REGISTROS (its number of lines), by name.
void ListarLibrerias(fb::Transaction& tr, const QString& clase, datos::TClientDataSet& lista);

// Why a name cannot take a new draft: kMensajeLibreriaVacia for a blank one,
// kMensajeLibreriaExiste when a draft of any class has it; empty when it can.
QString ValidarNombreLibreria(fb::Transaction& tr, const QString& nombre);

// The posted lines of lineas (the fields of a TRANSACCIONES_INVENTARIO line,
// by name) stored in order as the draft nombre of the class, numbered on
// from the table's highest CODIGO_LIB; a line without a product is not
// stored, as a document stores none. Returns the number of lines stored.
int GrabarLibreria(fb::Transaction& tr, const QString& nombre, const QString& clase, const datos::TDataSet& lineas);

// Where the lines brought from a draft go: the capture's store, date and number.
struct TDestinoLibreria {
    int Almacen = 0;
    QDate Fecha;
    QString Documento;
};

// The lines of the draft nombre appended to lineas (a capture's line set, its
// new-line defaults and its checks before posting run as for a typed line;
// a line being inserted without a product is filled first), each posted,
// with the destination's store, date and number; a negative quantity comes
// back positive, and a zero one keeps the line's default. The draft stays.
// The draft is read whole before any line is appended, so a failed read
// leaves lineas as it was. Returns the number of lines appended.
int CargarLibreria(fb::Transaction& tr, const QString& nombre, datos::TDataSet& lineas,
                   const TDestinoLibreria& destino);

// Deletes the draft nombre.
void BorrarLibreria(fb::Transaction& tr, const QString& nombre);

// The lines of a stored document (its number on that date) into lineas
// (closed and redefined from the table's columns): what a document sends to
// the library.
void LineasDocumentoInventario(fb::Transaction& tr, const QString& documento, const QDate& fecha,
                               datos::TClientDataSet& lineas);
