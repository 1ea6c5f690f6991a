#pragma once
// The value of every attribute of an e-invoice: the mapping of the common
// database (FEL_ORG_DATOS: element and attribute to a source of the sale, a
// field, a format and a currency flag), the additional data of the station
// file (FEL_DATOS_ADICIONALES, for the DAD and EAD elements), the seven
// format codes ("001|" to "007|...") and the line-cursor moves that keep one
// walk over the template in step with the sale's lines.
//
// Everything a routine keeps between attributes lives in the build's
// TEstadoFE (EstadoFE.h). Statements are parameterised; the table, key and
// column names that configuration rows give (formats 004 and 005) go in only
// through fb::NombreConfigurado, so a name that is not a plain identifier
// ends the build with its message and nothing runs. Failures (database
// errors, a field the data set lacks, a format code that is not a number, a
// currency value that is not a number) raise and end the build; the stamping
// routine reports them.
#include "till/einvoice/EstadoFE.h"

#include "platform/Firebird.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace datos {
class TDataSet;
}

// What one build reads: the sale's e-document data sets (CdsFAMA, CdsFATR,
// CdsFees, CdsDiscount; instalments and discounts may be absent), the
// records of the capture screen, the contingency flag, the provider, the
// station transaction (settings, lookups of formats 004 and 005, additional
// data) and the common database's (FEL_ORG_DATOS), and the build's state.
struct TDocumentoFE {
    datos::TDataSet& Maestro;
    datos::TDataSet& Lineas;
    datos::TDataSet* Cuotas = nullptr;
    datos::TDataSet* Descuentos = nullptr;
    TExportInvoiceData Exportacion;
    TECreditNoteInfo NotaCredito;
    qint16 Contingencia = 0;  // 1: contingency
    qint32 Proveedor = 0;
    fb::Transaction& Estacion;
    fb::Transaction& Comun;
    TEstadoFE& Estado;
};

// The FEL_ORG_DATOS method of a DIAN standard: 1 for the invoice standards
// ("01", "04", "20", "08", "06", "07"), 2 for "05", 4 for the notes ("02",
// "94", "00"), 0 for any other.
qint16 MetodoMapeo(const QString& estandar);

// The text of attribute number indice (from 0) of elemento: the source its
// mapping names, through the currency conversion and its format, and the
// cursor moves of the lines, instalments and discounts that follow it. No
// mapping gives an empty value (formatted all the same). The station
// transaction is started when it is not active and rolled back afterwards.
QString ValorAtributo(TDocumentoFE& documento, const QString& elemento, const QString& atributo, int indice);

// The text of an attribute of a DAD or EAD element from FEL_DATOS_ADICIONALES
// for (proveedor, metodo, elemento, atributo); empty without a row.
QString ValorDatoAdicional(const QString& elemento, const QString& atributo, qint32 proveedor, qint16 metodo,
                           datos::TDataSet& lineas, datos::TDataSet& maestro, fb::Transaction& estacion,
                           TEstadoFE& estado);

// The value through a format "ccc|pattern": 001 trimmed, 002 a day number as
// a date ("002|YYYY-MM-DD"; empty for 0, empty or negative, "N/A" when it
// does not convert), 003 the absolute number through the mask, or, for a
// pattern led by "L", the amount in words with MonedaDocumento, 004
// BuscarEnTabla, 005 BuscarRelacion, 006 the pattern, 007 the "&"-separated
// formats one after the other; other codes and an empty format give the
// value. Characters below 32 are dropped first, blanks around the result
// last. A code that is not a number raises ErrorConversion.
QString AplicarFormato(const QString& valor, const QString& campo, const QString& formato, qint32 dia,
                       fb::Transaction& estacion, const QString& atributo, TEstadoFE& estado);

// "table;key;column": the column of the first row of the table whose key is
// the value (empty when none). An empty CODIGO_MONEDA gives "COP" and an
// empty FORMA_PAGO "CONTADO" without a statement; a CODIGO_MONEDA result is
// kept as the document's currency.
QString BuscarEnTabla(const QString& valor, const QString& campo, const QString& patron, fb::Transaction& estacion,
                      TEstadoFE& estado);
// The same with "%d" of the table put in as the year of the day number, a
// key "K1&K2" for a value "v1&v2", and the customer's rules for
// CODIGO_TERCERO: NATURALEZA ("0" gives "2", none "1"), CIUDAD (by
// attribute: department, city, their codes, "Pais" "CO") and CLASE or
// TYPE_IDENTIFICATION (the DIAN code of the kind's letter).
QString BuscarRelacion(const QString& valor, const QString& campo, const QString& patron, qint32 dia,
                       const QString& atributo, fb::Transaction& estacion, TEstadoFE& estado);
// The DIAN code of an identification kind by its first letter ("13" for an
// unknown or empty one).
QString CodigoIdentificacionDian(const QString& clase);

// The sum of the ";"-separated fields of the current record (a "-" in front
// subtracts; a piece with QV_VR_RTE_FTE stands for VALOR_RETEFUENTE), in
// Moneda, written with '.' and no thousands separator.
QString SumarCampos(const datos::TDataSet& datos, const QString& lista);
// With esMoneda 1, the number divided by the rate, rounded to six decimals
// (RedondearA -6), in its shortest text; otherwise the text as it is. Raises
// ErrorConversion for a text that is not a number and for a rate of 0.
QString ConvertirMoneda(const QString& texto, qint16 esMoneda, double tasa);

// The document tax at the current index by its key (with no tax there, the
// list empty or the index past its end: "0" for the amounts, the rate and
// the quantities, "T" for iVatRate, empty otherwise; an unknown key: empty).
QString CampoImpuestoDocumento(const TEstadoFE& estado, const QString& clave);
// The head tax of line entry k by its key ("0" for k < 0, an entry without
// taxes or an unknown key).
QString CampoImpuestoLinea(const TEstadoFE& estado, const QString& clave, int k);
// Drops the head tax of line entry k (nothing when it has none).
void QuitarImpuestoLinea(TEstadoFE& estado, int k);
// The position of the first line entry of that CONSECUTIVO; -1 when none.
int IndiceImpuestosLinea(const TEstadoFE& estado, qint32 consecutivo);
// "iIndex": the note index plus one; "iNote": the current note; else empty.
QString ValorNota(const TEstadoFE& estado, const QString& clave);

// The statement of an associated-data code (FEL_DATOS_ADICIONALES with
// FDA_TIPO_DATO 0) for the year and the line's class, with the parameter
// :KEY, or :COD and :SUB; empty for a code without one.
QString ConsultaDatoAsociado(qint32 codigo, quint16 ano, qint32 claseLinea);

// The text without its characters below code 32.
QString QuitarCaracteresControl(const QString& texto);
