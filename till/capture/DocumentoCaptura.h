#pragma once
// The kind of the open document of the sale-capture screen, without
// widgets: the electronic-document settings of the document
// (ConfigurarDocumentoElectronico) and the counters the document-type
// switches of the screen (TFrmPsEstCaptura::ModoFacturaVenta and the
// others) read when they start a document.
//
// ConfigurarDocumentoElectronico leaves its results in the sale's records:
// TCapturaVenta::EsDocumentoElectronico, InicioResolucion, FinResolucion and
// CdsMaestro.ESTANDARDIAN; the context's sale record (PrefijoDocumento,
// ModuloDocumento 1 store, 2 till, and ClaseDocumento 0 normal, 1
// contingency, 2 test).
#include "till/core/CapturaVenta.h"

#include <QChar>
#include <QString>
#include <QVariant>

struct TCaja;
struct TContextoCaja;

// The e-invoicing test mode of the till caja (the program's DatosCaja when
// none is given): CAJA.PRUEBAS_FE or PRUEBAS_FEE "S".
bool CajaEnPruebasFE(const TCaja& caja);
bool CajaEnPruebasFE();

// clase 'S' a sale, 'D' a return or credit note (CdsMaestro.TIPO_NOTA 1
// return "DEV<till>", 2 adjustment note "NAE<till>", the till's number
// without leading zeros), with the store, till, numbering kind and install
// settings of contexto. Reads the definitions of the station file
// (ConfiguracionFE.h) in the context's IBTranEstacion (started here and
// ended again when it was not active); in test mode only the prefix,
// module, class and EsDocumentoElectronico change.
void ConfigurarDocumentoElectronico(TContextoCaja& contexto, TCapturaVenta& c, QChar clase);

// ---- Counters the switches read ---------------------------------------------------

// "SELECT <columna> CONSECUTIVO FROM ALMACEN" on the store database (the
// first row); columna is one of the store's counter columns named by the
// caller in code. Null when there is no row or no value.
QVariant LeerConsecutivoTienda(const char* columna);
// The e-invoicing test series of this till (station file): PRUEBAS_PREF_FACT_FE
// and PRUEBAS_CONS_INI_FACT_FE with pruebasFE, else those of PRUEBAS_FEE;
// with notas the series of the credit notes (PRUEBAS_PREF_NC_FE and
// PRUEBAS_CONS_INI_NC_FE, or those of PRUEBAS_FEE).
struct TSeriePruebas {
    QString Prefijo;
    qint32 Consecutivo = 0;
};
TSeriePruebas LeerSeriePruebas(bool pruebasFE, bool notas = false);
// CAJA.CONSECUTIVO_FACTURA_FE of the till in the station file; null when none.
QVariant LeerContingenciaCaja(qint32 caja);
