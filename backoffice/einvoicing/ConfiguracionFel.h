#pragma once
// The store's electronic-invoicing settings without their widgets
// (TFrmEInvoicingConfig, backoffice/einvoicing/UntEInvoicingConfig.h): the
// provider's parameter row (FEL_PARAMETROS), its activation and the change of
// provider, the connection address and values (FEL_PAR_CONEXION, written
// through GrabarParametroConexion), the documents of the store and of its
// tills that can be electronic (CdsDocs) and the rules of their definitions
// (FEL_DOCUMENTOS): the defaults of a new one, the DIAN standards each kind
// may take and the deactivation of the other definitions.
//
// Everything runs in the caller's transactions (the store's write
// transaction, which only the screen's "  Aceptar  " commits, and the common
// database's for the providers) and raises fb::Error; values are bound.
#include "common/DataSet.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace datos {
class TClientDataSet;
}

namespace fel {

inline const QString kDebeActivarProveedor =
    QStringLiteral("Debe activar el proveedor electrónico seleccionado antes de guardar los cambios.");
inline const QString kConfirmarCambioProveedor = QStringLiteral(
    "Si decide cambiar el proveedor tecnológico deberá realizar la activación y configuración "
    "nuevamente.\r\r¿Desea continuar?");
inline const QString kNoRetornarPruebas = QStringLiteral("No es posible retornar al estado de pruebas.");
inline const QString kConfirmarOficial = QStringLiteral(
    "Si activa la facturación oficial no podrá retornar al estado de pruebas.\r¿Desea activar la facturación "
    "oficial?");
inline const QString kIgnorarCambios = QStringLiteral("¿Desea ignorar los cambios realizados?");
inline const QString kTipoVacio = QStringLiteral(
    "El Tipo del documento esta vacio, no se puede incluir en la definción.\r\rPor favor verifique que el prefijo "
    "de factura este asignado.");
inline const QString kYaExisteActiva = QStringLiteral(
    "Ya existe una definición activa para este documento.\rSi continua desactivará la definición "
    "vigente.\r\r¿Desea continuar?");
inline const QString kNotaYaDefinida = QStringLiteral("El documento ya fue definido como nota crédito electrónica");
inline const QString kTipoUtilizado = QStringLiteral(
    "No es posible eliminar la definición seleccionada debido a que\rel tipo de documento ha sido utilizado en "
    "registros electrónicos.");
inline const QString kConfirmarEliminar = QStringLiteral("¿Desea eliminar la definición del documento seleccionada?");
inline const QString kEstandarRequerido = QStringLiteral(
    "Debe seleccionar el Estandar DIAN que corresponde a la definición del documento. Por favor seleccione el que "
    "corresponda.");
inline const QString kSeleccioneDirectorio = QStringLiteral("Seleccione el directorio deseado");

// The entries of the acknowledgement interval, in minutes.
inline const QStringList kIntervalosAcuses = {QStringLiteral("5"),  QStringLiteral("15"),  QStringLiteral("30"),
                                              QStringLiteral("45"), QStringLiteral("60"),  QStringLiteral("75"),
                                              QStringLiteral("90"), QStringLiteral("105"), QStringLiteral("120")};

// CdsDocs' CLASE and MODULO, and FDO_CLASE of the definitions.
inline constexpr int kClaseFactura = 17;
inline constexpr int kClaseNota = 19;
inline constexpr int kModuloAdministrador = 1;
inline constexpr int kModuloCaja = 2;
inline constexpr int kDefFacturaElectronica = 1;
inline constexpr int kDefContingencia = 2;
inline constexpr int kDefNotaCredito = 4;

// What the screen keeps of a provider's FEL_PARAMETROS row. Modes: 0 initial
// tests, 1 official. Intervalo is the text of FPA_DESCARGA_ACUSES ("5" when
// the column is empty).
struct TParametrosFel {
    qint16 Proveedor = 0;
    bool Activo = false;
    QDate Inicio;
    qint16 Contingencia = 0;
    QString Intervalo = QStringLiteral("5");
    bool CopiarXml = false;
    QString RutaXml;
    bool CopiarPdf = false;
    QString RutaPdf;
    int Modo = 0;
    int ModoEquivalente = 0;
};

// The active row (FPA_ESTADO 1); without one, the defaults above (provider 0,
// inactive). Inicio comes from the 14-period day number.
TParametrosFel LeerParametrosActivos(fb::Transaction& tienda);

// The providers of the common database: (FEP_CODIGO, FEP_NOMBRE).
QList<std::pair<qint16, QString>> LeerProveedores(fb::Transaction& comun);

// Activates p.Proveedor: its row takes FPA_ESTADO 1 with the start date,
// contingency and modes of p; a provider never active gets a new row with an
// interval of 30 minutes and no copies. True when the row was inserted.
bool ActivarProveedor(fb::Transaction& tienda, const TParametrosFel& p);
// Every provider's row inactive (the confirmed change of provider).
void DesactivarProveedores(fb::Transaction& tienda);

// One connection parameter of a provider (common FEL_PAR_CONEXION).
struct TDefinicionConexion {
    qint16 Codigo = 0;
    QString Nombre;   // builds the controls' names
    QString Mascara;  // the caption
};
// The provider's definitions in the order read; url takes FEP_URL.
QList<TDefinicionConexion> LeerDefinicionesConexion(fb::Transaction& comun, qint16 proveedor, QString* url);
// The address the screen shows: the stored parameter -1; else urlOficial
// when the invoice mode is official; else urlPruebas (the installation's
// test address, UrlPruebasDefecto()).
QString DireccionConexion(fb::Transaction& tienda, qint16 proveedor, bool oficial, const QString& urlOficial,
                          const QString& urlPruebas);

// Saves the screen into the store transaction: the provider's row, the
// address (parameter -1) and the connection values (code, text) through
// GrabarParametroConexion, the tills' test flags of an official mode, and
// the transmission mode of every row of documentos (CdsDocs). A refused
// value (a password that cannot be enciphered) raises plataforma::Error with
// its reason and undoes everything this call wrote; the transaction stays
// open and what the screen did before stays in it.
void GrabarConfiguracion(fb::Transaction& tienda, const TParametrosFel& p, const QString& direccion,
                         const QList<std::pair<qint16, QString>>& valores, datos::TDataSet& documentos);

// The note type's rows whose till cannot keep its type in 4 characters give
// this warning (with the till's code), and are listed without a type.
QString AvisoTipoNotaCaja(int caja);

// CdsDocs: the store's and each till's documents (fields TIPO, NOMBRE,
// MODULO, CLASE, CONSECUTIVO, TAMANO_CONSECUTIVO, FDO_MODO_TRANSMISION,
// FDO_CLASE_FACTURA), in the order of the store's rows then till by till.
// avisos takes AvisoTipoNotaCaja of each till listed without note types.
void CargarDocumentosDisponibles(fb::Transaction& tienda, datos::TClientDataSet& docs, QStringList* avisos = nullptr);
// "Marcar para todos...": modo on every row that has a transmission mode.
void MarcarTransmision(datos::TDataSet& docs, int modo);

// The kind the definition dialogs get from a row's name: invoice kinds 1 to
// 6 for CLASE 17, note kinds 1 to 4 for CLASE 19; 0 for another name.
int TipoDefinicionFactura(const QString& nombre);
int TipoDefinicionNota(const QString& nombre);
// FDO_CLASE_FACTURA of an invoice kind: 1 and 2 normal (0), 3 and 4
// contingency (1), 5 and 6 test (2).
int ClaseFacturaDeTipo(int tipo);
// The DIAN standards a kind may take: (code, text), in the list's order.
QList<std::pair<QString, QString>> EstandaresDian(bool nota, int tipo);

// The defaults a new definition takes from its document's CLASE and NOMBRE:
// FDO_CLASE (0 when the name matches no group), FDO_ESTANDAR_DIAN (empty when
// it matches no row of its group) and FDO_CLASE_FACTURA.
struct TDefectosDefinicion {
    int Clase = 0;
    QString Estandar;
    int ClaseFactura = 0;
};
TDefectosDefinicion DefectosDefinicion(int clase, const QString& nombre);
// Fills the definition row being appended (definicion in insert state) for
// the document: type, next FDO_ITEM within the type and invoice class,
// active, origin, online, prefix, the defaults above and, for invoices, the
// dates of hoy as whole days.
void IniciarDefinicion(fb::Transaction& tienda, datos::TDataSet& definicion, const QString& tipo, int modulo, int clase,
                       const QString& nombre, const QDate& hoy);

// Active definitions of the document (type, origin, invoice class).
int DefinicionesActivas(fb::Transaction& tienda, const QString& tipo, int modulo, int claseFactura);
// Every definition of the document inactive (before a new one is posted).
void DesactivarDefiniciones(fb::Transaction& tienda, const QString& tipo, int modulo, int claseFactura);
// Whether the type was used in electronic records: TipoDocumentoUsado
// (backoffice/einvoicing/AcusesRecibo.h).

}  // namespace fel
