#pragma once
// What the inventory audits and the reprint read, without their windows
// (backoffice/inventory/UntPsAuditoriasInventario.h): the audit rows of the
// annulled, deleted and modified documents (BORRADO_ANULADO), the log of the
// store's stock-control switch (BITACORA_EXISTENCIAS), and the stored
// documents of a range of days. Every routine reads in the caller's
// transaction and raises fb::Error; a list's fields are made on its first
// read and its rows replaced by each one.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QString>

inline const QString kTituloAuditoriaDocumentos = QStringLiteral("Auditoria de documentos de inventario");
inline const QString kTituloAuditoriaExistencias = QStringLiteral("Auditoria control de existencias");
inline const QString kTituloReimpresion = QStringLiteral("Re-impresión de documentos inventario");

// What an OPERACION code reads as: "Anulado" (A), "Borrado" (B), "Modificado"
// (M); any other code as it is.
QString TextoOperacionDocumento(const QString& codigo);
// What a BIE_OPERACION code reads as: "Activado" (A), "Sincronizado" (S).
QString TextoOperacionExistencias(const QString& codigo);

// The document audit into lista (its fields made on first use, its rows replaced): DOCUMENTO, FECHA,
// VALOR, MOTIVO, USUARIO (code), FECHA_SISTEMA, OPERACION (shown through
// TextoOperacionDocumento) and NOMBRE (the user's login, empty for a user
// no longer in USUARIO, whose rows are listed all the same).
void LeerAuditoriaDocumentos(fb::Transaction& tr, datos::TClientDataSet& lista);
// The stock-control log into lista: BIE_CODIGO, BIE_FECHA, BIE_MOTIVO,
// BIE_USUARIO, BIE_OPERACION (shown through TextoOperacionExistencias) and
// NOMBRE, a deleted user's rows with an empty one.
void LeerAuditoriaExistencias(fb::Transaction& tr, datos::TClientDataSet& lista);

// The stored documents dated desde..hasta, one row per number and date
// (DOCUMENTO, FECHA, VALOR_TOTAL the sum of its lines' values), by number;
// none when desde is after hasta. PrepararDocumentosReimpresion leaves the
// list open and empty with those fields.
void PrepararDocumentosReimpresion(datos::TClientDataSet& lista);
void LeerDocumentosReimpresion(fb::Transaction& tr, const QDate& desde, const QDate& hasta,
                               datos::TClientDataSet& lista);
// "¿Desea realmente imprimir el documento de número <n>?"
QString PreguntaReimpresion(const QString& documento);
