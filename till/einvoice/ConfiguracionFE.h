#pragma once
// The e-invoicing settings of the till, read from their tables when they are
// needed and never kept: which provider is in force, its copy folders and
// test environment, the document definitions (whether a document is
// electronic, its DIAN standard, prefix, resolution validity and
// transmission mode), the provider's connection parameters, the address of
// its service and the arguments of each of its operations.
//
// Every routine reads through the transaction it is given: the station
// transaction for FEL_PARAMETROS, FEL_DOCUMENTOS, FEL_PAR_CONEXION and CAJA,
// the common database's for FEL_METODOS. Each runs its own parameterised
// statement on the transaction's database and never commits; a missing row
// gives the documented empty value, database errors reach the caller.
// "Today" is the suite's clock (platform/Reloj.h).
#include "common/UtilidadesBaseDatos.h"
#include "platform/Firebird.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// ---- Provider in force (FEL_PARAMETROS) --------------------------------------

// The provider of an active row (FPA_ESTADO 1) in force on the day (day
// number; FPA_FECHA_INICIO on or before it). Of several, the one that
// started last; of those, the lowest code. -1 when none.
qint32 ProveedorActivo(qint32 dia, fb::Transaction& tr);
// FPA_CONTINGENCIA of ProveedorActivo's row for the day; 0 when none.
qint32 ContingenciaProveedor(qint32 dia, fb::Transaction& tr);
// The folder to keep copies of the provider's XML (FPA_RUTA_XML) or of
// filed PDFs (FPA_RUTA_PDF) in, when the provider's active row asks for
// copies (FPA_COPIAR_XML / FPA_COPIAR_PDF 1); empty otherwise, and without an
// active row.
QString RutaCopiaXml(qint32 proveedor, fb::Transaction& tr);
QString RutaCopiaPdf(qint32 proveedor, fb::Transaction& tr);
// The till's e-invoicing test kinds: 0 none, 1 CAJA.PRUEBAS_FE, 2 PRUEBAS_FEE.
enum : qint16 { kSinPruebas = 0, kPruebasFE = 1, kPruebasFEE = 2 };
// True when the provider's active row has FPA_MODO (kind 1) or
// FPA_MODO_EQUIVALENTE (kind 2) at 0, the provider's test environment.
// False for kind 0 (nothing is read), any other mode, and without an active
// row.
bool EsModoPruebas(qint32 proveedor, fb::Transaction& tr, qint16 tipoPruebas);

// ---- Document definitions (FEL_DOCUMENTOS) -------------------------------------
// tipoDocumento is FDO_TIPO_DOC (the till's document prefix code), modulo
// FDO_MODULO and claseFactura FDO_CLASE_FACTURA (0 normal, 1 contingency,
// 2 test), as the caller has them. Only active definitions (FDO_ACTIVO 1)
// count, unless said otherwise.

// An invoice definition (FDO_CLASE 1 or 2) exists.
bool EsFacturaElectronica(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo, qint16 claseFactura);
// A credit-note definition (FDO_CLASE 4) exists.
bool EsNotaCreditoElectronica(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo, qint16 claseFactura);
// A debit-note definition (FDO_CLASE 3) exists, whatever its invoice class.
bool EsNotaDebitoElectronica(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo);
// FDO_ESTANDAR_DIAN and FDO_PREFIJO of the definition; empty when none.
QString ObtenerEstandarDian(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo, qint16 claseFactura);
QString ObtenerPrefijoDocumento(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo, qint16 claseFactura);

// The numbering resolution's validity as calendar dates.
struct TVigencia {
    QDate Inicio;
    QDate Fin;
};
// FDO_FECHA_INI and FDO_FECHA_FIN of the definition; today at both ends when
// there is none (and at an end left empty or 0).
TVigencia VigenciaResolucion(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo, qint16 claseFactura);
// FDO_MODO_TRANSMISION (1: sent right after saving) of the first definition
// of the type and module, active or not, of any invoice class; 0 when none.
qint32 ModoTransmision(const QString& tipoDocumento, fb::Transaction& tr, qint16 modulo);

// ---- Connection parameters and the service address -----------------------------
// LeerParametroConexion and GrabarParametroConexion: common/UtilidadesBaseDatos.h.

// URL_PRUEBAS_FE_DE of this till's own CAJA row when the till is in
// e-invoicing test mode (PRUEBAS_FE or PRUEBAS_FEE "S"); empty otherwise.
// Another till's row of the station file never counts.
QString LeerUrlPruebas(fb::Transaction& tr, qint32 caja);
// The address the provider's service client is pointed at: the till's test
// address when it has one (LeerUrlPruebas), else parameter -1.
QString DireccionServicio(qint32 proveedor, qint32 caja, fb::Transaction& tr);

// ---- Provider operations (FEL_METODOS) ---------------------------------------

// FEL_METODOS codes.
inline constexpr qint16 kMetodoFactura = 1;
inline constexpr qint16 kMetodoOtraFactura = 2;
inline constexpr qint16 kMetodoNotaDebito = 3;
inline constexpr qint16 kMetodoNotaCredito = 4;
// The back office's acknowledgement download (DescargaAcuse).
inline constexpr qint16 kMetodoAcuses = 5;
inline constexpr qint16 kMetodoPdf = 6;
// The method of a send by the document's DIAN standard: 1 for "01", "04",
// "20", "08", "06", "07"; 2 for "05"; 3 for "00"; 4 for "02" and "94"; 0 (no
// method) for any other.
qint16 MetodoEstandarDian(const QString& estandar);

// One FEL_METODOS row.
struct TMetodoProveedor {
    bool Existe = false;
    QString Ruta;        // FEM_RUTA: shown in the PDF filing log only
    QString Parametros;  // FEM_PARAMETROS: the argument template
};
TMetodoProveedor LeerMetodo(qint32 proveedor, qint16 metodo, fb::Transaction& trComun);

// The argument template's entries in order, one per ";"-separated token
// "<#key#>" (a trailing ";" adds none). The send variant knows
//   <#Prm:n#>   connection parameter n (the one character after the colon;
//               another character than a digit raises ErrorConversion)
//   <#Con:text#> the text, at most 10 characters
//   <#Docu#>    documento
// and the PDF variant <#Prm:n#>, <#Docu#>, <#Type#> (tipoDocumento),
// <#Year#> (the year of the day number) and <#PDF#> (an empty entry; the
// file archivoPdf is read into pdf, and a file that cannot be read raises
// plataforma::Error). Any other token gives an empty entry. Parameters are
// read through tr (the station transaction).
QStringList ExpandirParametrosMetodo(const QString& plantilla, qint32 proveedor, const QString& documento,
                                     fb::Transaction& tr);
QStringList ExpandirParametrosMetodoPdf(const QString& plantilla, qint32 proveedor, const QString& documento,
                                        const QString& tipoDocumento, qint32 dia, const QString& archivoPdf,
                                        fb::Transaction& tr, QByteArray* pdf = nullptr);
