#pragma once
// A sale paid wholly or partly on credit (payment means 6, "Crédito"), without
// widgets: the limit and overdue checks with the administrator's override
// (VerificarCupoCredito), the credit step the tender runs when Enter is
// pressed on its credit edit (ProcedimientoCredito), and the financing plan
// behind TFrmPsEstCredito (TPlanFinanciacion), which builds the instalments
// in the capture's CdsCredito.
//
// The customer's financing settings are read from CLIENTE of the station
// file; the rate table FINANCIACION lives in the store database only, so
// credit is for networked tills. Database errors reach the caller.
#include "common/ClientDataSet.h"
#include "common/Moneda.h"
#include "common/UtilidadesBaseDatos.h"

#include <QDate>
#include <QString>

#include <functional>

class TAutorizacionAdmin;
class TCapturaVenta;

// The credit payment means.
inline constexpr int kModalidadCredito = 6;
inline const QString kMensajeCreditoSinRed =
    QStringLiteral("No se puede realizar crédito cuando la caja tiene conexión por archivos.");
inline const QString kMensajeCreditoSuperaFactura =
    QStringLiteral("El valor que intenta enviar a crédito no puede superar el valor total de la factura.");
inline const QString kMensajeCuotasNoSuman = QStringLiteral(
    "No se puede realizar el crédito. El valor total de las cuotas no es igual al valor a financiar.\n"
    "Por favor verifique y vuelva a intentar.");

// The texts of the two prompts of VerificarCupoCredito.
QString MensajeCupoCredito(double cupo);
QString MensajeToleranciaMora(double tolerancia);

// The customer's limit (CUPO_CREDITO of the header maestro, no limit when 0 or
// less) against the pending balance plus credito, then the days overdue
// against TOLERANCIA_MORA (no check when 0 or less): a check that fails asks
// the administrator, whose answer decides; an authorisation of the limit
// skips the overdue check. True when nothing was asked.
bool VerificarCupoCredito(const datos::TDataSet& maestro, const TSaldoCuaderno& saldos, double credito,
                          TAutorizacionAdmin& autorizacion);

// What the credit step hands the financing dialog.
struct TEntradaFinanciacion {
    Moneda ValorFinanciar;  // MODALIDAD6
    Moneda CuotaInicial;    // MODALIDAD1+2+3+4+5+8
    QString NombreCliente;  // NOMBRECOMPLETO
    QString Cliente;        // CLIENTE
};

// The co-signer picked in the customer lookup ("Codeudor").
struct TCodeudor {
    QString Nombre, Identificacion, Direccion, Telefonos;
    QString Ciudad;  // the DANE code of the city
};

// What the credit step asks of the tender; a hook left empty answers "no".
struct TPasosCredito {
    TAutorizacionAdmin* Autorizacion = nullptr;
    // The financing dialog shown with these inputs: true when a plan was accepted.
    std::function<bool(const TEntradaFinanciacion&)> Financiar;
    // The customer lookup shown for the co-signer: true when one was picked.
    std::function<bool(TCodeudor&)> BuscarCodeudor;
    // The tender's LimpiarPagos (with the payments on account).
    std::function<void(bool)> LimpiarPagos;
    // The focus back on the credit edit.
    std::function<void()> EnfocarCredito;
};

// Ok: the sale may be accepted through the credit edit; NoAceptado: it may
// not; Detenido: the Enter action ends here (a message was shown).
enum class TResultadoCredito { Aceptado, NoAceptado, Detenido };

// The credit step of the tender's credit edit on the header maestro:
// limits, the networked till (tipoInstalacion 'C'), a credit above what is
// due (every payment cleared), the co-signer when manejaCodeudor, and the
// financing plan unless creditoConfirmado, which an accepted plan sets.
// detallesPago is the payment-detail set when payment details are captured
// (else null): its credit row takes the amount, and a refused plan leaves it
// one empty row. Messages go through MensajeOpciones.
TResultadoCredito ProcedimientoCredito(datos::TDataSet& maestro, datos::TDataSet* detallesPago,
                                       const TSaldoCuaderno& saldos, QChar tipoInstalacion, bool manejaCodeudor,
                                       bool& creditoConfirmado, const TPasosCredito& pasos);

// ---- The financing plan ---------------------------------------------------------

// The checks of the plan's entry fields: an empty text is
// "En campo solo permite valores numericos"; each answers the message (empty
// when none) and leaves the value the field takes.
QString ValidarNumeroCuotas(const QString& texto, int& cuotas);
QString ValidarDiasCuota(int& dias);
QString ValidarPrimerVencimiento(QDate& fecha);
inline constexpr int kMaximoCuotas = 36;
inline constexpr int kMaximoDiasCuota = 360;

class TPlanFinanciacion {
public:
    // Works on the capture's CdsCredito (open), and sets the capture's
    // financing-plan mark and instalment interval when a plan is accepted.
    // While it lives, a changed capital or interest of a row ("Variable")
    // recomputes the row's total.
    explicit TPlanFinanciacion(TCapturaVenta& captura);
    ~TPlanFinanciacion();
    TPlanFinanciacion(const TPlanFinanciacion&) = delete;
    TPlanFinanciacion& operator=(const TPlanFinanciacion&) = delete;

    TEntradaFinanciacion Entrada;
    // The customer's settings: TIPO_FINANCIACION ("T": the table's rate),
    // the rate column (TASA_FINANCIACION, 0 read as 1) and the rate.
    QString TipoFinanciacion;
    qint16 FormaTabla = 1;
    Moneda PorcentajeInteres;
    Moneda ValorCuotaBase;
    bool EsTabla() const { return TipoFinanciacion == u"T"; }

    // Empties the instalments and reads the customer's settings (station
    // file) and, for the table, the one-instalment rate (store database).
    void Abrir();
    // The instalments of n payments every d days from primera.
    void Calcular(int n, int d, const QDate& primera);
    // Empty when the capital adds up to ValorFinanciar: the mark and the
    // interval (the days of the last calculation) go to the capture.
    // Otherwise kMensajeCuotasNoSuman and nothing changes.
    QString Aceptar();

    // FIN_FORMA_<FormaTabla> of the FINANCIACION row for n instalments; 0
    // without a row.
    Moneda PorcentajeTabla(int n) const;
    datos::TClientDataSet& Cuotas() const;

private:
    TCapturaVenta& captura_;
    int dias_ = 0;
};
