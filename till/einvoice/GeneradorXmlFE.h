#pragma once
// The e-invoice XML builders: the provider's template (FEL_ARCHIVO of the
// common database) filled from the sale's e-document data sets. The
// template's document element holds a flat list of children; a child whose
// first attribute is QuorviTagType is repeated per line (Detail_Items, with
// its DOB, DA6 and DAD companions), per document tax (Detail_Taxes), per
// instalment (Detail_Fees) and per discount (Detail_Discount), or removed;
// every attribute of every kept child gets its value from AtributosFE.h, in
// attribute order, while the line cursor follows the rules of the walk.
//
// Every build starts from a new TEstadoFE, so no tax, note, currency or
// bookmark of one document reaches the next. Failures (database errors, a
// field a data set lacks, a template that does not parse) raise and end the
// build; the document then holds what was built so far. A missing template
// row, or one whose FEA_TIPO is not 2, leaves the document as it was.
//
// Also here: the finishing steps the stamping routines apply to a built
// invoice or note, and the text sent (the document in its own encoding).
#include "platform/DocumentoXml.h"
#include "platform/Firebird.h"
#include "till/einvoice/EstadoFE.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace datos {
class TClientDataSet;
class TDataSet;
}  // namespace datos

// Adds to an e-document lines set (CdsFATR) the fields the builder reads, in
// this order: CLASE, CODIGO_CONCEPTO, SUBCODIGO, CONSECUTIVO, EXENCION_IVA
// (integers), TEXTO, TIPO_CONSUMO (text 80), TARIFA_IVA, TARIFA_CONSUMO,
// TARIFA_RETEIVA, TARIFA_RETEICA, TARIFA_RETEFUENTE (rates), CANTIDAD,
// VALOR_TOTAL, VALOR_IVA, VALOR_CONSUMO, VALOR_DESCUENTO, DTO_TRAN_ADICIONAL,
// DTO_TOTAL_TRAN, VALOR_RETEIVA, VALOR_RETEICA, VALOR_RETEFUENTE (Moneda).
// The fields the provider's mapping names are the caller's to add.
void AgregarCamposLineasFE(datos::TClientDataSet& lineas);

// The template's tag attribute.
inline const QString kEtiquetaQuorvi = QStringLiteral("QuorviTagType");

// Builds an invoice of any kind into xml: template method 1 for the DIAN
// standards "01", "04", "20", "08", "06", "07", method 2 for the others.
// cuotas and descuentos may be null (no instalments, no discounts).
void GenerarXmlFactura(qint32 proveedor, plataforma::DocumentoXml& xml, datos::TDataSet& maestro,
                       datos::TDataSet& lineas, datos::TDataSet* cuotas, datos::TDataSet* descuentos,
                       qint16 contingencia, const TExportInvoiceData& exportacion, fb::Transaction& estacion,
                       fb::Transaction& comun);
// Builds a credit or debit note: template method 3 for standard "00",
// method 4 for the others; no export data.
void GenerarXmlNota(qint32 proveedor, plataforma::DocumentoXml& xml, datos::TDataSet& maestro, datos::TDataSet& lineas,
                    datos::TDataSet* cuotas, datos::TDataSet* descuentos, qint16 contingencia,
                    const TECreditNoteInfo& notaCredito, fb::Transaction& estacion, fb::Transaction& comun);

// The template method of a build by the master's DIAN standard.
qint16 MetodoPlantillaFactura(const QString& estandar);
qint16 MetodoPlantillaNota(const QString& estandar);

// The tag type of a template child: the value of its first attribute when
// that is QuorviTagType; empty otherwise (also for a child without
// attributes, which is filled like any untagged one).
QString TipoEtiqueta(const plataforma::NodoXml& hijo);

// ---- Steps of the build ---------------------------------------------------------
// padre is the document element, indice the template child's position.
// Each returns how many children stand in the template's place afterwards.

// The item template at indice replaced by the elements of the valid lines:
// per product or service line its item, its taxes (DA6) and its additional
// data (DAD); per text line a DOB. The line taxes are queued in
// estado.ImpuestosLineas. The lines' cursor comes back where it was.
int ExpandirItems(plataforma::NodoXml& padre, int indice, datos::TDataSet& lineas, TEstadoFE& estado);
// The document tax template at indice replaced by one copy per document tax
// (CalcularImpuestosDocumento); none when there is no tax.
int ExpandirImpuestos(plataforma::NodoXml& padre, int indice, datos::TDataSet& lineas, TEstadoFE& estado);
// The document taxes of the product and service lines, grouped by code, rate
// and kind in the order they first appear. The cursor comes back.
void CalcularImpuestosDocumento(datos::TDataSet& lineas, TEstadoFE& estado);
// Adds the tax to the document tax of the same iType, iPercentage and
// iIdentity, or appends it.
void AcumularImpuestoDocumento(TEstadoFE& estado, const TTaxRecord& impuesto);
// The position of that document tax; -1 when none.
int BuscarImpuestoDocumento(const TEstadoFE& estado, const QString& tipo, double porcentaje, const QString& identidad);
// The line's taxes in element order (IVA, consumption, IVA, ICA and income
// withholdings); paraDocumento takes the document's rules (amounts above 0).
TTaxes ImpuestosDeLinea(const datos::TDataSet& lineas, bool paraDocumento);
// The note of the document's class: "Factura de venta" (1, 2), "Nota débito"
// (3), "Nota crédito" (4), empty otherwise; the tag goes.
void PrepararNotas(plataforma::NodoXml& nota, qint32 clase, TEstadoFE& estado);
// The instalment (discount) template at indice serves the first row; a copy
// follows for each later row whose VALOR (IMPORTECD) is above 0. The data
// set ends on its first row.
int ExpandirCuotas(plataforma::NodoXml& padre, int indice, datos::TDataSet& cuotas);
int ExpandirDescuentos(plataforma::NodoXml& padre, int indice, datos::TDataSet& descuentos);

// ---- Finishing and output ---------------------------------------------------------

// The invoice's finishing: for the POS standards "20", "07" and "08" the
// elements IBC, ICV (from the POS data set: PLACACAJA, UBICACIONCAJA, CAJERO,
// TIPOCAJA, CODIGOVENTA) and IFS; for "06" and "07" ED2 (the referenced
// document); then FinalizarNota. Each step re-indents the document.
void FinalizarFactura(plataforma::DocumentoXml& xml, const datos::TDataSet& maestro, const datos::TDataSet& datosCaja);
// Without withholdings nor taxed value (TOTAL_RETEFUENTE, TOTAL_RETEICA,
// TOTAL_RETEIVA and VR_GRABADO all 0) the first E04 of the document element
// and of each of its children go, and the document is re-indented.
void FinalizarNota(plataforma::DocumentoXml& xml, const datos::TDataSet& maestro);

// The text sent and kept in FEL_CONTROL_DOCS.FCD_ENVIO: the document in the
// encoding its declaration names, indented.
QByteArray TextoXml(const plataforma::DocumentoXml& xml);
