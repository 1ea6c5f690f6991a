#pragma once
// The data of the sales summary by payment mode ("Resumen de movimiento"):
// the eleven data sets the screen TFrmPsConModalidadPago shows, read in
// one read-only transaction, with their calculated fields and display texts.
//
// The payment lines (QryConDetalle) and the invoices (QryConGlobal) cover
// every marked store; the invoice summary, the payment-mode and entity
// analyses and the till, shift and customer-type analyses cover the first
// marked store. The till, shift and customer-type shares are shares of the
// net of the rows they show, so each analysis adds up to 100.
#include "backoffice/reports/ConsultaBase.h"

#include <QDate>
#include <QList>

#include <functional>

// The texts of the coded columns.
// ENTIDAD.TIPO in the payment lines: "Banco", "Entidad de bonos",
// "Administrador de tarjetas", else "(Vacio)".
QString NombreTipoEntidad(const QString& tipo);
// CLASE_TARJETA: "Crédito", "Débito", else "(Vacio)".
QString NombreClaseTarjeta(const QString& clase);
// TIPO_TARJETA in the payment lines ("VISA", "Dinners", ..., "(Vacio)").
QString NombreTipoTarjeta(const QString& tipo);
// TIPO_TARJETA in the card-type analysis ("Visa", "Dinners Club", ..., "Otros Pagos").
QString NombreTipoTarjetaAnalisis(const QString& tipo);
// ENTIDAD.TIPO in the entity analyses: as NombreTipoEntidad, else
// "Crédito personal y efectivo".
QString TipoEntidadAnalisis(const QString& tipo);
// MOVIMIENTOM.ESTADO: 1 "Activo", 2 "En espera", 3 "Anulado", else "(Sin definir)".
QString EstadoFactura(const QVariant& estado);
// CLIENTE.TIPO_CLIENTE of an invoice: "Frecuente", "Ocasional", anything else "Mostrador".
QString TipoCliente(const QString& tipo);
// EXENCION_IVA: "No" when the value starts with "0", "Si" otherwise, empty for none.
QString TextoExencionIva(const QString& valor);
// The customer's bonus discount on an invoice: (bruto + iva) × descuento / 100
// rounded to cents when aPartir <= bruto, else 0.
double DescuentoBono(double bruto, double iva, double descuento, double aPartir);
// valor × 100 / total, 0 when total is 0.
double Porcentaje(double valor, double total);

// The ALMACEN rows a store list offers: codes above 0, in table order.
struct TAlmacenConsulta {
    int codigo = 0;
    QString descripcion;
};
std::vector<TAlmacenConsulta> CargarAlmacenes(fb::Transaction& tr);
// ALMACEN.DATOS_MODALIDAD_PAGO of the store database's own row is "S": the
// entity and operator analyses are offered.
bool ConDatosModalidadPago(fb::Transaction& tr);

struct TParametrosModalidadPago {
    QDate desde;
    QDate hasta;
    QList<int> almacenes;  // the marked stores in list order; the first rules the analyses
};

class TConsultaModalidadPago {
public:
    TConsultaModalidadPago();

    datos::TClientDataSet QryConDetalle;
    datos::TClientDataSet QryConResumen;
    datos::TClientDataSet ibSqlAnalisis;
    datos::TClientDataSet ibqryAnalisisTipo;
    datos::TClientDataSet ibqryAnalisisEntidad;
    datos::TClientDataSet ibqryAnalisisClaseTarjeta;
    datos::TClientDataSet QryConGlobal;
    datos::TClientDataSet ibqryCajas;
    datos::TClientDataSet ibqryTurno;
    datos::TClientDataSet ibqClientes;
    datos::TClientDataSet ibqryResumenGrafico;

    static constexpr int kPasos = 10;
    // Reads every data set but QryConResumen, which keeps its parameters
    // for AbrirResumen. progreso (when set) hears each step done out of
    // kPasos. Raises the engine's fb::Error; what was read before stays.
    void EjecutarConsultas(fb::Transaction& tr, const TParametrosModalidadPago& p,
                           const std::function<void(int paso)>& progreso = {});
    // The invoice summary of the first marked store (the view "Resumen").
    void AbrirResumen(fb::Transaction& tr);
    // ibSqlAnalisis's TOTAL, the base of the entity analyses' shares.
    double TotalAnalisis() const { return totalAnalisis_; }
    // The store the first-store analyses ran for (0 when the procedure gave none).
    int AlmacenAnalisis() const { return almacenAnalisis_; }
    const TParametrosModalidadPago& Parametros() const { return parametros_; }
    void Cerrar();

private:
    void Leer(fb::Transaction& tr, datos::TClientDataSet& ds, const QString& sql, int almacen,
              const std::vector<TCampoCalculado>& calculados, bool procedimiento);
    // The shares of the rows shown: NETO (or VALOR) × 100 / the rows' sum.
    static void Participaciones(datos::TClientDataSet& ds, const QString& valor, double& total);

    TParametrosModalidadPago parametros_;
    double totalAnalisis_ = 0;
    int almacenAnalisis_ = 0;
    double totalCajas_ = 0;
    double totalTurno_ = 0;
    double totalClientes_ = 0;
    double totalGrafico_ = 0;
};
