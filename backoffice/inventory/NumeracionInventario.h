#pragma once
// The numbers of inventory documents: the 12-character number (the type's
// code padded to four, the 8-digit consecutive), the type's consecutive kept
// in LISTA_DOCUMENTOS, the checks that a number is free, and the lock that
// keeps two users finishing documents of one type from storing one number.
// Every routine runs in the caller's transaction (the screen's) and raises
// fb::Error; values are bound.
#include "platform/Firebird.h"

#include <QDate>
#include <QString>

// "EN  00000001": the type left-justified in four characters (a longer code
// is cut) and ConsecutivoDocumento of the consecutive.
QString NumeroDocumentoInventario(const QString& tipo, const QString& consecutivo);
// The consecutive after the one given (read leniently): its number plus one
// as 8 digits; after "99999999" comes "00000000".
QString SiguienteConsecutivo(const QString& consecutivo);

// The header of an inventory document as its capture screen fixes it: the
// store (ALMACEN.CODIGO), the type and its consecutive, the date, the
// concept each line copies and the class (the type's TIPO_DOCUMENTO, each
// line's TIPO).
struct TEncabezadoInventario {
    int Almacen = 0;
    QString Tipo;
    QString Consecutivo;
    QDate Fecha;
    QString Concepto;
    QString Clase;
    QString NumeroDocumento() const { return NumeroDocumentoInventario(Tipo, Consecutivo); }
};

// A row of LISTA_DOCUMENTOS.
struct TTipoDocumentoInventario {
    QString Tipo;
    QString Nombre;
    QString Consecutivo;
    QString Clase;  // TIPO_DOCUMENTO
    bool Automatico = false;
    bool Existe = false;
};
TTipoDocumentoInventario LeerTipoDocumento(fb::Transaction& tr, const QString& tipo);
// The type of the current row of q (a LISTA_DOCUMENTOS row: TIPO, NOMBRE,
// CONSECUTIVO, TIPO_DOCUMENTO, AUTOMATICO); one that does not exist at Eof.
TTipoDocumentoInventario TipoDocumentoDeFila(const fb::Query& q);

// What DocumentoRegistrado found: whether the number is taken (or could not
// be checked) and the message the screen shows then (an error box).
struct TNumeroRegistrado {
    bool Registrado = false;
    QString Mensaje;
};
// Whether the store's lines (almacen: ALMACEN.CODIGO) already use numero,
// with the suggestion built from the highest number of the type. A database
// error counts as taken, with "Ha surgido un error:" and the engine's text.
TNumeroRegistrado DocumentoRegistrado(fb::Transaction& tr, int almacen, const QString& numero);
// The same check for the count and cost adjustments, whose message is
// "El documento '<number>' ya existe. Debe digitar otro consecutivo."
TNumeroRegistrado DocumentoExiste(fb::Transaction& tr, int almacen, const QString& numero);

// Whether any stored line carries numero, leaving out the lines of the
// document being modified (its number and date) when excluido is not empty.
bool ConsecutivoRegistrado(fb::Transaction& tr, const QString& numero, const QString& excluido = {},
                           const QDate& fechaExcluida = {});

// Takes the type's LISTA_DOCUMENTOS row in tr (an update that changes
// nothing), so that the number check and the inserts that follow are the
// only ones for that type until tr commits. A row that another transaction
// holds is tried again for up to esperaSegundos; after that the engine's
// lock conflict is raised (fb::EsBloqueo).
void BloquearNumeracion(fb::Transaction& tr, const QString& tipo, int esperaSegundos = 20);

// Moves the type's consecutive on after a document: the stored one plus one
// for an automatic type, the one typed in the header plus one otherwise.
void IncrementarConsecutivo(fb::Transaction& tr, const QString& tipo, const QString& consecutivoDocumento);

// Moves the type's consecutive on only when the type is automatic (the
// count and cost adjustments): the stored one plus one; a typed number
// leaves the stored one as it was.
void IncrementarConsecutivoAutomatico(fb::Transaction& tr, const QString& tipo);

// How many of the stored lines carry numero (any date, any store).
int LineasConNumero(fb::Transaction& tr, const QString& numero);

// The three-line question of a number found taken as a document is finished.
QString MensajeConsecutivoEnUso();
