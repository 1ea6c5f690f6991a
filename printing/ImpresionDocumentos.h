#pragma once
// The print entry routines: how screens print a document with a stored
// layout without handling the renderer (printing/UntImpresorFormas.h)
// themselves. ImprimirConFormato prints given data sets, optionally after
// the output dialog; ImprimirDocumentoInventario prints a posted inventory
// document (entries, exits, transfers, counts, cost adjustments) with the
// layout its document type names in LISTA_DOCUMENTOS, building the print
// data sets of the print data module (CdsInvMaestro, CdsInvDetalle) from
// the layout's variables and LLENA_IMP_INVENTARIO.
//
// Every statement runs on the database and transaction of
// DMImpresion->TblFormas, which the program binds first; database errors
// reach the caller.
#include "common/DataSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace impresion {

// Where a document goes, as the output dialog leaves it: continuous forms,
// landscape, destination (kDestinoPantalla, kDestinoArchivo,
// kDestinoImpresora).
struct TSalidaImpresion {
    bool formaContinua = false;
    bool horizontal = false;
    qint16 destino = 2;
};

// The output dialog (the forms library's InstalarSeleccionarImpresora(),
// printing/UntSeleccionarImpresora.h, at start): true when the user
// confirmed it. An empty function removes it.
using TElegirSalida = std::function<bool(TSalidaImpresion&)>;
void InstalarElegirSalida(TElegirSalida elegir);

// Asks where the document goes; false when cancelled, or when the program
// installed no dialog.
bool ElegirSalidaImpresion(TSalidaImpresion& salida);

// Prints with layout formato: without asking, to the current printer with
// continuous forms on, portrait and no customer; asking, where the dialog
// says, with the customer of the master set's field "14" when it has one.
// The document date is fecha, its time now. Returns ImprimirFormato's
// result, false when the dialog was cancelled.
bool ImprimirConFormato(int formato, datos::TDataSet* detalle, datos::TDataSet* maestro, const QDateTime& fecha,
                        datos::TDataSet* segundo, bool preguntar);

// Prints the posted inventory document of the store on that day with the
// layout of its document type, asking for the output. Nothing happens when
// the document is not found; messages for a type without layout and for a
// layout that gives no detail.
void ImprimirDocumentoInventario(const QString& documento, qint32 almacen, const QDate& fecha);

// Builds the two inventory print sets from the variables of layout formato
// (highest number first) and the column list of LLENA_IMP_INVENTARIO ("Cantidad,Codigo_articulo,Consecutivo").
// Each set that has fields is created, the other is left closed and
// empty; the list is empty (and formato emptied) when the layout has no
// detail variable.
void PrepararImpresionInventario(QString& formato, QString& columnas);

// Fills CdsInvMaestro's one row and CdsInvDetalle's lines for the document.
void LlenarImpresionInventario(const QString& documento, qint32 almacen, const QString& columnas, const QDate& fecha);

// Master variables of an inventory layout: 7-11, 24, 410-415, 430, 431,
// 439, 453, 454; detail variables: 400-409, 416-429, 455.
bool EsVariableMaestroInventario(qint32 variable);
bool EsVariableDetalleInventario(qint32 variable);

// VARIABLES.TAM of the variable; 40 without a row (or a size below 1).
int TamanoVariable(qint32 variable);

// Checks that the print data module's statements have a database: raises
// ErrorImpresion while DMImpresion or its TblFormas is unbound.
void EnlazarConsultasImpresion();
// The transaction of the layout tables: started only when it is not
// active (iniciada says whether this call did); ended only by the call that
// started it.
void IniciarTransaccionImpresion(bool& iniciada);
void TerminarTransaccionImpresion(bool iniciada);

}  // namespace impresion
