#pragma once
// A partial cash withdrawal during a shift (TFrmPsEstRetiroParcial,
// "Retiro Parcial de Valores"), without widgets: the cash each cash payment
// means should hold (TotalArqueoModalidad, plus on a networked till the cash
// of the cashier's "RC" receipts of today in the store database), the
// concepts of CONCEPTOS_RETIRO, the checks before saving, and the save
// (GrabarRetiro) of RETIRO_PARCIALM with its RETIRO_PARCIALD rows in the
// station file, all or nothing. Database errors reach the caller.
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "platform/Firebird.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

inline const QString kRetiroNitVacio = QStringLiteral(
    "Selecciono un concepto cartilla, pero los campos Nit y Beneficiario estan vacios. Por favor revise.");
inline const QString kRetiroSinConcepto = QStringLiteral("No seleccionó un concepto cartilla. Por favor revise.");
inline const QString kRetiroSinValor =
    QStringLiteral("No fue asignado ningún valor de retiro. ¿Desea salir de la opción?");
inline const QString kRetiroUsuarioInvalido = QStringLiteral("Usuario invalido");
inline const QString kRetiroClaveNoValida = QStringLiteral("No digito una contraseña valida. Por favor verifique.");

// "¿Confirma el retiro parcial de $" + the total ("0,.00") + " pesos?".
QString ConfirmacionRetiro(const Moneda& total);
// The concept the name's Ctrl+A or function 12 writes: "Retiro Parcial de
// efectivo " + today (dd/mm/yyyy).
QString ConceptoRetiroDigitado();
// What RETIRO_PARCIALM.CONCEPTO stores: the typed concept when, trimmed, it
// has 9 characters or more; else "Retiro parcial de dinero " + today.
QString TextoConceptoRetiro(const QString& concepto);

// How the concept list and the Nit and Beneficiario edits stand before saving.
enum class TRevisionConcepto { Correcta, FaltanNitBeneficiario, FaltaConcepto };
TRevisionConcepto RevisarConceptoRetiro(const QString& concepto, const QString& nit, const QString& beneficiario);

// The amounts grid of a withdrawal or an income: MODALIDAD_PAGO, NOMBRE,
// CAJA (what the shift holds, "0,.00"), VALOR (typed, "0,.00" shown, "#.##"
// edited) and the aggregate TOTAL_VALOR; indexed on MODALIDAD_PAGO.
void DefinirCdsValoresCaja(datos::TClientDataSet& ds, const QString& nombre);
// Its rows afresh, one per MODALIDAD_PAGO row of the station file among
// modalidades, in code order: CAJA from TotalArqueoModalidad for the shift
// (plus efectivoExtra on means 1), VALOR 0; the cursor on the first row.
// The code of the last row (0 when none). Database errors reach the caller.
qint32 LlenarValoresCaja(datos::TClientDataSet& ds, const QList<qint32>& modalidades, qint32 almacen, qint32 turno,
                         qint32 caja, qint32 cajero, const QDate& fecha, const Moneda& efectivoExtra = {});

// Binds :ALMACEN, :CAJA, :TURNO and :FECHA_HORA, the key the header and
// the rows of a withdrawal or an income share.
void AsignarClaveValoresCaja(fb::Query& q, qint32 almacen, qint32 caja, qint32 turno, const QDateTime& momento);

class TRetiroParcial {
public:
    TRetiroParcial();

    // Inputs, set before Crear: the store (registry), the sale header's till,
    // shift and cashier, the sale date and the registry's Tipo.
    qint32 Almacen = 0, Caja = 0, Turno = 0, Cajero = 0;
    QDate FechaVenta;
    QChar TipoInstalacion = u'C';

    // MODALIDAD_PAGO, NOMBRE, CAJA (available), VALOR (to withdraw) and the
    // aggregate TOTAL_VALOR.
    datos::TClientDataSet CdsRetiroParcial;
    // CONCEPTOS_RETIRO.CRE_DESCRIPCION by CRE_CODIGO.
    QStringList Conceptos;
    qint32 UltimaModalidadRetiro = 0;
    // The administrator who authorises: code and display name.
    qint32 UsuarioRetiro = 0;
    QString NombreAdministrador;

    // The inputs from the sale header maestro (CAJA, TURNO, USUARIO, FECHA),
    // the store code and the Tipo of the till's registry key.
    void PrepararDesdeVenta(const datos::TDataSet& maestro);
    // The rows and the concepts. On a networked till the cash of today's
    // "RC" receipts is read first (the store transaction ended when active).
    void Crear();
    // Sum of CARTERAP.CAP_VRP_EFECTIVO of today's "RC" receipts of this
    // till, shift and cashier in the store database.
    Moneda EfectivoRecibos() const;

    // Leaving a cell: a VALOR above CAJA is refused and becomes CAJA
    // (false then).
    bool LimitarValor();
    Moneda Total() const;

    // Outputs of a saved withdrawal, for the voucher.
    QString NombreConcepto, Nit, Beneficiario, TextoConcepto;
    Moneda TotalRetirado;
    QDateTime Momento;

    // The header and one row per means with a VALOR above 0, at one
    // instant, in one unit of work of the station transaction: either all of
    // it is stored or, on an error, none of it (raised).
    void GrabarRetiro(const QString& concepto, const QString& nombreConcepto, const QString& nit,
                      const QString& beneficiario);
};
