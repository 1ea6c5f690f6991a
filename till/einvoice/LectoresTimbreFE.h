#pragma once
// What the control log (FEL_CONTROL_DOCS of the station file) tells of a
// stamped document: the CUFE of an invoice or the CUDE of a note, the stamp
// date and the document kind, read from the provider's answer (FCD_RESPUESTA)
// or from the XML sent (FCD_ENVIO), and the text the printed document shows
// as a QR code.
//
// Each routine loads the stored text into the caller's XML document
// (replacing what it held) and reads through the station transaction it is
// given with a query of its own. A missing row, answer, element or approval
// gives an empty text; a sent XML without E01, or with amounts that are not
// numbers, raises ErrorConversion; database errors reach the caller.
#include "platform/DocumentoXml.h"
#include "platform/Firebird.h"

#include <QString>
#include <QtGlobal>

// UUID of CFDTimbre in the approved answer (FCD_APROBADO 1) of the document
// of that day.
QString LeerCufe(const QString& documento, qint32 dia, plataforma::DocumentoXml& xml, fb::Transaction& tr);
QString LeerCude(const QString& documento, qint32 dia, plataforma::DocumentoXml& xml, fb::Transaction& tr);
// FechaTimbrado of CFDTimbre in the approved answer, every "T" a blank
// ("2024-01-31 10:20:30").
QString LeerFechaTimbrado(const QString& documento, qint32 dia, plataforma::DocumentoXml& xml, fb::Transaction& tr);
// TipoDeComprobante of E01 in the XML sent of the first row of that invoice
// number and kind (TIPO_FACTURA), approved or not.
QString LeerTipoComprobante(const QString& numeroFactura, qint32 tipoFactura, plataforma::DocumentoXml& xml,
                            fb::Transaction& tr);

// The QR text of an approved invoice (note): ten lines joined by CR, from
// "NumFac: " to the tax authority's search address of the CUFE (CUDE);
// empty without an approved code. tipoDocumento, modulo and claseFactura
// name the document definition (its prefix), tipoPruebas is the till's test
// kind (kSinPruebas, kPruebasFE, kPruebasFEE), emisor the issuer's
// identification.
QString TextoQrFactura(const QString& documento, qint32 dia, plataforma::DocumentoXml& xml,
                       const QString& tipoDocumento, qint16 claseFactura, qint16 tipoPruebas, qint16 modulo,
                       const QString& emisor, fb::Transaction& tr);
QString TextoQrNota(const QString& documento, qint32 dia, plataforma::DocumentoXml& xml, const QString& tipoDocumento,
                    qint16 claseFactura, qint16 tipoPruebas, qint16 modulo, const QString& emisor, fb::Transaction& tr);

// The tax authority's document-search host: values HostConsultaDian and
// HostConsultaDianPruebas of the till's registry key, read at every call,
// with the defaults below when absent or empty.
inline const QString kValorHostConsultaDian = QStringLiteral("HostConsultaDian");
inline const QString kValorHostConsultaDianPruebas = QStringLiteral("HostConsultaDianPruebas");
inline const QString kHostConsultaDian = QStringLiteral("catalogo-vpfe.dian.gov.co");
inline const QString kHostConsultaDianPruebas = QStringLiteral("catalogo-vpfe-hab.dian.gov.co");
QString HostConsultaDian(bool pruebas);
