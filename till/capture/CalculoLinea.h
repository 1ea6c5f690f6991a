#pragma once
// The line engine of the till's documents: every time a line is entered or
// changed, its taxable base, VAT, consumption tax, withholdings, CREE
// self-withholding, share of the transaction discounts and, on the days
// without VAT, its exemption; a kit line is expanded into its components,
// each computed and summed back. The document's VAT-bases set follows the
// lines through AcumularBaseIva, ActualizarBasesLinea and SumarBaseTarifa.
//
// The routines work on the current row of the sale's line sets
// (ConjuntosVenta.h) and tell them apart by their Name: the VAT exemption
// and the returned-exempt rule apply only in "CdsDetalle"; in "CdsKit" the
// income and ICA withholdings stay in the component row and the
// withholding sets are not touched. Amounts are the sets' doubles, rounded
// to cents by RedondearA(-2) and by the store's codes through
// RedondearValor (DatosRedondeo). Database reads (kits only) go through
// DMPrincipal's station statements inside the station transaction pair;
// database errors reach the caller.
#include "common/ClientDataSet.h"
#include "platform/Firebird.h"

#include <QString>
#include <QtGlobal>

// The warning of a line that cannot hold its values (caption "Caja Punto
// de Venta").
inline const QString kValorLineaNoValido = QStringLiteral(
    "El valor NO es válido: \r\nPuede haber digitado un valor muy grande o puede estar digitando doble punto para "
    "incluir decimales. Por favor revise.");

// Computes the current line of linea (put in edit state when browsing). An
// ordinary line is computed, added to bases when acumularBases and its
// IVA_EXCLUIDO is "N", a gift of an electronic invoice (OBSEQUIO_FE "C")
// has its gross, base and total moved to the _OFE fields (OBSEQUIO_FE "S"),
// and the line is posted and left in edit state. A kit line (CLASE 1, TIPO
// "K") gets one CdsKit row per KIT_PLANTILLA component (created on its
// first computation, reused after), each computed, posted and summed into
// the kit line, which is left unposted in edit state.
// maestro gives CAL_RETEICA, CAL_RETEIVA, CAL_RETEFUENTE, VALOR_UVT and
// TIPO_DOC; modoDescuento is the store's DESCUENTOS_AD_IVA ("A" transaction
// discounts on the base, "D" on the total with taxes).
// When the line cannot hold a value (a post refused, a value out of a
// field's range) its changes are cancelled, kValorLineaNoValido is shown
// through MensajeOpciones and the operation is aborted (datos::Abortado).
void CalcularLinea(datos::TClientDataSet& linea, datos::TClientDataSet& kit, datos::TClientDataSet& bases,
                   datos::TDataSet& maestro, datos::TClientDataSet& reteFuente, datos::TClientDataSet& reteIca,
                   datos::TClientDataSet& exencion, bool conRetenciones, bool consumoIncluido, bool ivaIncluido,
                   const QString& modoDescuento, bool acumularBases, bool diaSinIva, bool esElectronico,
                   bool autorretencionCree);

// The tax arithmetic of the current row of linea, which must be in edit or
// insert state (a row with OBSEQUIO_FE "S" is left as it is): VR_BASE,
// VR_IVA, VR_CONSUMO, VR_BRUTO, VR_RETEIVA, VR_RETEFUENTE (in CdsKit; 0
// elsewhere), VR_RETEICA (in CdsKit), VALOR_CREE and, on a VAT-exemption
// day, the exemption fields and the row of exencion. Outside CdsKit the
// line's rows of reteFuente and reteIca get its withholding and total; a
// line marked for a withholding whose row is missing gets one.
void CalcularValoresLinea(datos::TClientDataSet& linea, datos::TClientDataSet& reteFuente,
                          datos::TClientDataSet& reteIca, datos::TClientDataSet& exencion, bool consumoIncluido,
                          bool ivaIncluido, bool autorretencionCree, bool diaSinIva, qint32 valorUvt,
                          const QString& tipoIdentificacion, bool esElectronico);

// Adds the line's VR_BASE and VR_IVA to the bases row of its TF_IVA,
// inserting the row when the rate has none.
void AcumularBaseIva(datos::TClientDataSet& bases, datos::TDataSet& linea);

// "S" adds the line to the bases, any other letter takes it out: a line
// whose TIPO starts with "N" by its own TF_IVA, VR_BASE and VR_IVA, any
// other line (a kit) by each of its CdsKit components. A rate without a
// bases row is left out.
void ActualizarBasesLinea(const QString& signo, datos::TDataSet& linea, datos::TClientDataSet& bases,
                          datos::TClientDataSet& kit);

// Adds ("S") or subtracts (any other letter) base and VAT in the bases row
// of the rate; nothing when the rate has no row.
void SumarBaseTarifa(const QString& signo, datos::TClientDataSet& bases, double valorIva, double tarifa, double base);

// The list price of a kit: the sum of CANTIDAD × VALOR of its KIT_PLANTILLA
// rows, rounded to cents; 0 for a kit without components.
double ValorKit(qint32 codigo, qint32 subcodigo);
// The same through consulta, a query on any station file (or the template)
// within its transaction; its SQL is set here.
double ValorKit(fb::Query& consulta, qint32 codigo, qint32 subcodigo);

// ITEMS_FAC := 1 for a product or service line (CLASE 1 or 2), ITEMS_DEV := 1
// for a negative quantity; other values are left as they are.
void MarcarItemsLinea(datos::TDataSet& linea);

// Inserts the withholding row of the current line into reteFuente (campo
// "VR_RETEFUENTE") or reteIca ("VR_RETEICA"): the line's CODIGO_CONCEPTO,
// SUBCODIGO, CONSECUTIVO, CLASE and CLASIFICACION, TARIFA and BASE (the
// withholding's minimum base) with their texts, the value and VR_TOTAL.
void AgregarFilaRetencion(datos::TClientDataSet& retencion, const QString& campo, const datos::TDataSet& linea,
                          double tarifa, double base, double valor);
