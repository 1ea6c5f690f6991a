#pragma once
// The invoice numbering groups of the store (ALMACEN) and of the tills
// (CAJA), without widgets: what the consecutive dialog
// (TFrmPsMantenimientoConsecutivos, backoffice/catalogs) and the counter editors
// of the store and till details check before a counter, a range or a prefix
// changes.
//
// Six groups, each a prefix, a first (current) and a last number:
//   1 store POS              ALMACEN.PREFIJO_FACTURA     CONSECUTIVO_FACTURA     CONSECUTIVO_FACTURAF
//   2 store sale invoice     ALMACEN.PREFIJO_FACTURAD    CONSECUTIVO_FACTURAD    CONSECUTIVO_FACTURADF
//   3 till POS               CAJA.PREFIJO_FACTURA        CONSECUTIVO_FACTURA     CONSECUTIVO_FACTURAF
//   4 store POS contingency  ALMACEN.PREFIJO_FACTURA_FE  CONSECUTIVO_FACTURA_FE  CONSECUTIVO_FACTURAF_FE
//   5 store sale contingency ALMACEN.PREFIJO_FACTURAD_FE CONSECUTIVO_FACTURAD_FE CONSECUTIVO_FACTURADF_FE
//   6 till POS contingency   CAJA.PREFIJO_FACTURA_FE     CONSECUTIVO_FACTURA_FE  CONSECUTIVO_FACTURAF_FE
// No counter may change while a shift is open or suspended (HayTurnosAbiertos,
// backoffice/core/RutinasCartilla.h): two tills would hand out the same numbers.
//
// For the till detail:
//   - "Cambiar": ask kPreguntaCambiarConsecutivos, then open the dialog with
//     module kModuloCaja, the till's code, class kClasePos and contingency
//     0 or 1, giving it the till's prefix, counter and last-number editors;
//   - the counter's exit: ValidarSalidaConsecutivo with the counter's value
//     when the edit began (TField::OldValue) and MensajeRechazoConsecutivo;
//   - "Aceptar": ConsecutivosCambiados over ColumnasConsecutivosCaja() while
//     HayTurnosAbiertos, refusing with kTurnosAbiertosConsecutivo.
// Every routine reads and writes in the caller's transaction (the screen's,
// so a deactivation is committed or rolled back with the opener's row) and
// raises fb::Error; values are always bound, never pasted.
#include "common/DataSet.h"
#include "platform/Firebird.h"

#include <QString>
#include <QStringList>

#include <vector>

// The dialog's inputs.
enum : int { kModuloAlmacen = 1, kModuloCaja = 2 };
enum : int { kClasePos = 1, kClaseVenta = 2 };
enum : int { kNumeracionNormal = 0, kNumeracionContingencia = 1 };

inline const QString kTurnosAbiertosConsecutivo = QStringLiteral(
    "No es permitido cambiar el consecutivo de factura cuando hay turnos abiertos \ro suspendidos. Cierre dichos "
    "turnos y vuelva a intentar.");
inline const QString kConsecutivoFacturaExiste = QStringLiteral(
    "El consecutivo que esta asignando a la factura ya existe en la base de datos. \r Por favor verifique.");
inline const QString kConsecutivoCotizacionExiste = QStringLiteral(
    "El consecutivo que esta asignando a las cotizaciones ya existe en la base de datos. \r Por favor verifique.");
inline const QString kConsecutivoSeparacionExiste = QStringLiteral(
    "El consecutivo que esta asignando a las separaciones ya existe en la base de datos. \r Por favor verifique.");
inline const QString kPrefijoFacturaExiste =
    QStringLiteral("El prefijo que esta asignando a la factura ya existe en la base de datos. \r Por favor verifique.");
inline const QString kPreguntaCambiarConsecutivos = QStringLiteral("¿Desea cambiar los consecutivos de factura?");
inline const QString kConfirmarCambioConsecutivos = QStringLiteral("¿Esta seguro de cambiar los consecutivos?");
inline const QString kDefinicionActivaEnBlanco = QStringLiteral(
    "El prefijo que intenta dejar en blaco tiene asociada una definicion de documento electrónico Activa.\rSi "
    "continua esta definición quedara Inactiva. ¿Esta seguro de hacer el cambio?");

// A group's table and columns.
struct TGrupoConsecutivo {
    int Numero = 0;
    QString Tabla;    // ALMACEN or CAJA
    QString Prefijo;  // prefix column
    QString Inicial;  // current (first) number
    QString Final;    // last number of the range
};

// The group of the dialog's inputs: 1..6, or 0 for a combination no opener
// passes (a till's sale invoice, an unknown module or class).
int GrupoConsecutivo(int modulo, int caja, int clase, int contingencia);
// Columns of group 1..6 (plataforma::Error for another number).
const TGrupoConsecutivo& ColumnasGrupo(int grupo);
// The groups whose prefix column must not already hold a new prefix of
// grupo, ascending: 1 {2,3,5}, 2 {1,3,4,6}, 3 {1,2,5}, 4 {2,5,6}, 5 {1,3,4,6},
// 6 {2,4,5}.
const std::vector<int>& GruposPrefijoProbados(int grupo);
// The first of GruposPrefijoProbados(grupo) whose column already holds
// prefijo in any row (a till column leaves out till caja when caja > 0); 0
// when none does or prefijo is blank.
int GrupoConPrefijo(fb::Transaction& tr, int grupo, const QString& prefijo, int caja);

// A digit string as a whole number: leading zeros dropped ("0" for zeros
// only), empty for an empty text. Counters hold up to 36 digits, more than
// any integer type.
QString NumeroEntero(const QString& digitos);
// The invoice number a counter gives: the trimmed prefix followed by the
// counter while the class does not number by parts, the counter alone when
// it does.
QString NumeroFacturaConsecutivo(const QString& prefijo, const QString& consecutivo, bool porPartes);
// Whether MOVIMIENTOM holds invoice numero of kind tipo (1 POS, 2 sale).
bool FacturaExiste(fb::Transaction& tr, const QString& numero, int tipo);
// Whether a quote / a layaway of that number exists.
bool CotizacionExiste(fb::Transaction& tr, const QString& numero);
bool SeparacionExiste(fb::Transaction& tr, const QString& numero);

// The active electronic-document definition (FEL_DOCUMENTOS) bound to a
// prefix: clase 1 normal, 2 contingency; modulo 1 store, 2 till.
bool DefinicionElectronicaActiva(fb::Transaction& tr, const QString& prefijo, int claseFel, int modulo);
// Makes that definition inactive (FDO_ACTIVO 0).
void DesactivarDefinicionElectronica(fb::Transaction& tr, const QString& prefijo, int claseFel, int modulo);

// Why a counter editor's new value is refused as it is left.
enum class TRechazoConsecutivo { Ninguno, TurnosAbiertos, Usado };
// The exit rule of an invoice counter (the store's POS and sale counters,
// the till's POS counter): anterior is the value when the edit began. A
// change of a non-empty counter while a shift is open or suspended is
// refused; otherwise a new value that names a stored invoice of kind tipo
// (NumeroFacturaConsecutivo) is. An unchanged or empty counter passes.
TRechazoConsecutivo ValidarSalidaConsecutivo(fb::Transaction& tr, const QString& anterior, const QString& actual,
                                             const QString& prefijo, bool porPartes, int tipo);
// kTurnosAbiertosConsecutivo or kConsecutivoFacturaExiste; empty for Ninguno.
QString MensajeRechazoConsecutivo(TRechazoConsecutivo rechazo);

// Prefix, counter and last number of every group of the store (1, 2, 4, 5)
// and of a till (3, 6).
const QStringList& ColumnasConsecutivosAlmacen();
const QStringList& ColumnasConsecutivosCaja();
// The columns of ds's current row in edit whose value when the edit began
// was not blank and now differs (blanks at the ends do not count).
QStringList ConsecutivosCambiados(const datos::TDataSet& ds, const QStringList& columnas);
