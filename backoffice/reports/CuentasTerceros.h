#pragma once
// The account queries of customers (CUADERNO_CLIENTES) and suppliers
// (CUADERNO_PROVEEDORES) and the lists of the notebook payment pickers,
// without their windows (TFrmPsConCuaderno, TFrmPsConCuadernoProv,
// TFrmPsEntradaAbonoCuaderno, TFrmPsEntradaAbonoCuadernoP). The balances
// come from the database's notebook procedures (LISTA_TERCEROS,
// ESTADO_DETALLADO_TERCEROS, RESUMEN_TERCEROS, CONSULTA_CUADERNO_CLIENTES,
// CONSULTA_CUADERNO_PROVEEDORES), whose store argument is the text of the
// chosen store codes joined by ",". Everything is read into in-memory data
// sets in the caller's transaction; nothing is written.
#include "backoffice/reports/ConsultaBase.h"

#include <QDate>
#include <QList>
#include <QString>

// The six kinds of the query tree, by their node's number.
enum TTipoConsultaCuaderno : int {
    kEstadoGeneral = 1,    // balances with ageing (main grid)
    kEstadoDetallado = 2,  // balances between the dates (main grid)
    kEstadoCuenta = 3,     // party list, the account statement beside it
    kMovimientos = 4,      // notebook movements (main grid)
    kResumenPeriodos = 5,  // party list, the balance by month beside it
    kHojaVida = 6,         // party list, the record card beside it
};
// The party list with a detail beside it (kinds 3, 5 and 6).
bool ConDetalleTercero(int tipo);

// The record card's texts of the coded columns.
// CLASE: "Cédula de ciudadanía" for C ... "Cédula" for any other or none.
QString TextoClaseIdentificacion(const QString& clase);
// CLASE_DESCUENTO: "Porcentaje", "Valor", "Ninguno".
QString TextoClaseDescuento(const QString& clase);
// SEXO: "Masculino" for M, "Femenino" otherwise.
QString TextoSexo(const QString& sexo);
// ESTADO_CIVIL: "Soltero", "Casado", "Unión Libre", "Divorciado"; empty otherwise.
QString TextoEstadoCivil(const QString& estado);

// The store argument of the notebook procedures: the codes joined by ",";
// an empty text when there is none (the procedures then read no store: they
// refuse anything but digits and commas, so "-1" would be an error).
QString ListaAlmacenesProcedimiento(const QList<int>& almacenes);

struct TParametrosCuaderno {
    QList<int> almacenes;  // the checked stores
    QDate desde, hasta;
};

class TConsultaCuaderno {
public:
    // tercero: 'C' customers, 'P' suppliers.
    explicit TConsultaCuaderno(QChar tercero);
    TConsultaCuaderno(const TConsultaCuaderno&) = delete;
    TConsultaCuaderno& operator=(const TConsultaCuaderno&) = delete;

    QChar Tercero() const { return tercero_; }
    bool Proveedores() const { return tercero_ == u'P'; }

    datos::TClientDataSet QryGeneral;     // kind 1
    datos::TClientDataSet QryDetallado;   // kind 2
    datos::TClientDataSet QryMovimiento;  // kind 4
    datos::TClientDataSet QryTerceros;    // the party list of kinds 3, 5 and 6
    datos::TClientDataSet QryEstado;      // kind 3's statement
    datos::TClientDataSet QryResumen;     // kind 5's balance by month
    datos::TClientDataSet QryHojaVida;    // kind 6's card: CAMPO and VALOR, one row per item

    // The amount columns of each main grid and of each detail.
    static const QStringList kValoresGeneral, kValoresDetallado, kValoresMovimiento, kValoresEstado, kValoresResumen;

    // Every CLIENTE (or PROVEEDOR) row, for the party list. Raises fb::Error.
    void AbrirTerceros(fb::Transaction& tr);
    // The main data of a kind: kinds 1, 2 and 4 read their own data set;
    // kinds 3, 5 and 6 keep the party list (read when still closed) and
    // remember the parameters for CargarDetalleTercero. Raises fb::Error.
    void Consultar(fb::Transaction& tr, int tipo, const TParametrosCuaderno& p);
    // The detail of kinds 3, 5 and 6 for one party with the parameters of
    // the last Consultar; emptied for a party without identification.
    void CargarDetalleTercero(fb::Transaction& tr, int tipo, const QString& tercero);
    // The data set a kind's main grid shows and its detail (null for 1, 2, 4).
    datos::TClientDataSet& Principal(int tipo);
    datos::TClientDataSet* Detalle(int tipo);

    // LISTA_TERCEROS's date of kind 1: "Hasta" for customers, the day after for suppliers.
    QDate FechaEstadoGeneral(const QDate& hasta) const;
    // Kind 5 starts on January 1 of the year of "Desde".
    static QDate InicioResumen(const QDate& desde);

    void Cerrar();

private:
    void LeerCartilla(fb::Transaction& tr, const QString& tercero);
    QChar tercero_;
    TParametrosCuaderno ultimos_;
};

// ---- The payment pickers -------------------------------------------------------

inline const QString kMensajeSinCreditosClientes =
    QStringLiteral("No existen clientes con créditos para realizar recaudo.");
inline const QString kMensajeSinProveedoresRecaudo =
    QStringLiteral("No existen proveedores para realizar recaudo. por favor verifique la cartilla");
inline const QString kMensajeErrorRecaudoClientes = QStringLiteral("Error al entrar al recaudo de clientes.");
inline const QString kMensajeErrorRecaudoProveedores = QStringLiteral("Error al entrar al recaudo de proveedores.");

// What the pickers give the notebook payment form of the store: its row of
// ALMACEN (the database's first) and the print layout of the payment.
struct TAlmacenAbono {
    qint32 Codigo = 0;
    QString Descripcion, Nit, Direccion, CodigoCiudad, Telefonos;
    qint32 FormatoAbono = 0;          // ALMACEN.FORMATO_ABONO (customers)
    qint32 FormatoReciboCartera = 0;  // ALMACEN.FORMATO_RECIBO_CARTERA (collections)
    qint32 FormatoComprobante = 0;    // LISTA_DOCUMENTOS' first "CE" row (suppliers)
};
// Raises fb::Error.
TAlmacenAbono LeerAlmacenAbono(fb::Transaction& tr);

// Whether the notebook of the kind has any row. Raises fb::Error.
bool HayCuadernoTerceros(fb::Transaction& tr, QChar tercero);
// The picker's list: LISTA_TERCEROS(store, the day after hoy, kind) with
// NOMBRE_COMPLETO, IDENTIFICACION and SALDO, customers by name, suppliers by
// balance from the highest. Raises fb::Error.
void LeerTercerosAbono(fb::Transaction& tr, QChar tercero, qint32 almacen, const QDate& hoy, datos::TClientDataSet& ds);
// "SALDO A " and the date as "dd/mmm/yyyy" ("SALDO A 30/JUN/2024").
QString TituloSaldoA(const QDate& fecha);
