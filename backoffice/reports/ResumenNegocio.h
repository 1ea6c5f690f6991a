#pragma once
// The data of the business summary ("Resumen Negocio"): for one store and a
// date range, the sales by payment mode and by VAT rate, the sales figures,
// the inventory movement and stock-limit values, the ageing of the customer
// and supplier notebooks, and the five cheque sums, read in one read-only
// transaction. Every figure, the cheque sums included, covers the chosen
// store only (the cheque control screen lists the cheques of every store).
// A run with the same store and dates as the last one reads nothing.
#include "backoffice/reports/ConsultaBase.h"

#include <QDate>
#include <QDateTime>

#include <functional>
#include <vector>

namespace impresion {
class TInformeBandas;
}

// The rate of a VAT group as listed: "19 %", or "Excentos y excluidos" when
// its integer value is 0.
QString NombreTarifa(double tarifa);

struct TParametrosResumen {
    int almacen = 0;
    QDate desde;
    QDate hasta;
    bool operator==(const TParametrosResumen&) const = default;
};

// The cheques (payment mode 4) of the store by deposit date and state.
struct TChequesResumen {
    double porConsignar = 0;         // "C" deposited within the range
    double futurosVencimientos = 0;  // "C" deposited after the range
    double fechasVencidas = 0;       // "C" deposited before the range
    double consignados = 0;          // "S" within the range
    double conDificultades = 0;      // "I" within the range
};

// One figure of the summary: its caption, the name of its label on the
// screen, its value as shown, and whether the screen shows it (the stock
// limits and the sales' donations, payments on account and total are
// printed only).
struct TCifraResumen {
    QString etiqueta;
    QString nombre;
    std::function<QString()> texto;
    bool enPantalla = true;
};

enum class TSeccionResumen { Ventas, Inventario, Topes, Cheques };

// What the printed summary shows beside the data: the dates as
// "dd/mmm/yyyy", the store's one-line heading and the moment it was made.
struct TVariablesResumen {
    QString vFechaInicial;
    QString vFechaFinal;
    QString vAlmacen;
    QDateTime generado;
};

class TResumenNegocio {
public:
    TResumenNegocio();

    datos::TClientDataSet qryModalidadPago;
    datos::TClientDataSet qryResumenVentas;
    datos::TClientDataSet qryTarifasIva;
    datos::TClientDataSet qryInventario;
    datos::TClientDataSet qryTopesInventario;
    datos::TClientDataSet qryInfoClientes;
    datos::TClientDataSet qryInfoProveedores;
    TChequesResumen Cheques;

    static constexpr int kPasos = 7;
    // Reads everything for p, in the summary's order (inventory and stock
    // limits, customers, suppliers, cheques, payment modes, sales, VAT
    // rates), unless p is the last run's; progreso hears each step. True
    // when it read. Raises the engine's fb::Error (the next run reads again).
    bool Consultar(fb::Transaction& tr, const TParametrosResumen& p,
                   const std::function<void(int paso)>& progreso = {});
    // How many runs read (tests, and the screen's skip).
    int Lecturas() const { return lecturas_; }
    bool HayDatos() const { return leido_; }
    const TParametrosResumen& Parametros() const { return ultimo_; }
    void Cerrar();

    // The figures of a section, in the order shown and printed (values of
    // the last run; empty texts before any).
    std::vector<TCifraResumen> Cifras(TSeccionResumen seccion);
    // A cheque sum as the page and the report show it (",0").
    static QString TextoCheque(double valor);

    // Lays the printed summary out on informe (replacing its bands): title
    // "RESUMEN DE NEGOCIO <store>", the sales with the payment modes and the
    // VAT rates, the inventory and stock-limit values, the customers' and
    // suppliers' ageing, the cheque sums and the footer "Informe generado:".
    void ArmarInforme(impresion::TInformeBandas& informe, const TVariablesResumen& v);

private:
    double SumaCheques(fb::Transaction& tr, const QString& condicion, const QString& estado) const;

    TParametrosResumen ultimo_;
    bool leido_ = false;
    int lecturas_ = 0;
};
