#pragma once
// The document types (LISTA_DOCUMENTOS) without their widgets
// (TFrmPsCartillaDocumentos, backoffice/catalogs): the movements that keep a
// type, the accounts a type brings and takes, the one-type classes.
// Everything runs in the caller's transaction (the screen's) and raises
// fb::Error; values are bound.
#include "platform/Firebird.h"

#include <QString>

// How many movements name the type: for the inventory classes (EB, ET, SB,
// ST, IF, AC) TRANSACCIONES_INVENTARIO, for CE CUADERNO_PROVEEDORES, for RC
// CARTERAP, whose document number begins with the type padded to four
// characters; 0 for any other class.
int MovimientosTipoDocumento(fb::Transaction& tr, const QString& tipo, const QString& clase);
// Whether a type other than tipo already belongs to clase.
bool OtroTipoDeClase(fb::Transaction& tr, const QString& clase, const QString& tipo);
// RC and CE: one type each.
bool ClaseDeTipoUnico(const QString& clase);
// The accounts of a new type (CREA_CUENTA_DOCUMENTO).
void CrearCuentasDocumento(fb::Transaction& tr, const QString& tipo);
// The accounts go with a type of class EB or SB whose code is not the
// class's own (the class's own type keeps the class's accounts).
bool BorraCuentasConTipo(const QString& tipo, const QString& clase);
void BorrarCuentasDocumento(fb::Transaction& tr, const QString& tipo);
// The last eight characters of "00000000" followed by the text.
QString ConsecutivoDocumento(const QString& texto);
